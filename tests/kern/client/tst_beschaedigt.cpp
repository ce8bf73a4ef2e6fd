// Damaged clients are refused before anything is written to them, and the
// demo client never replaces a client unasked nor half.
#include <QDir>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "Kernhilfen.h"
#include "Mandanthilfen.h"
#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "records/Kennwort.h"

namespace {

const std::string schluessel = "Ab3-Cd4-Ef5";

// What a file holds, compared by its bytes (not its time stamps), without
// reading gigabytes: its size, the blocks it takes on disk, all its bytes
// when small, else its first and last MiB (a sparse file takes a block
// more wherever anything is written into it).
struct Abbild {
    int64_t groesse = -1;  // -1: missing
    int64_t bloecke = 0;
    std::vector<uint8_t> anfang, ende;
    bool operator==(const Abbild&) const = default;
};

Abbild abbild(const std::string& pfad)
{
    Abbild a;
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0)
        return a;
    a.groesse = st.st_size;
    a.bloecke = st.st_blocks;
    const int64_t mib = 1 << 20;
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    auto lesen = [fd](int64_t stelle, int64_t n) {
        std::vector<uint8_t> b(size_t(std::max<int64_t>(n, 0)));
        if (fd >= 0 && n > 0)
            b.resize(size_t(std::max<ssize_t>(::pread(fd, b.data(), b.size(), off_t(stelle)), 0)));
        return b;
    };
    if (a.groesse <= 16 * mib) {
        a.anfang = lesen(0, a.groesse);
    } else {
        a.anfang = lesen(0, mib);
        a.ende = lesen(a.groesse - mib, mib);
    }
    if (fd >= 0)
        ::close(fd);
    return a;
}

// Every file of a folder by name.
std::map<std::string, Abbild> ordnerAbbild(const std::string& ordner)
{
    std::map<std::string, Abbild> m;
    for (const QString& n : QDir(QString::fromStdString(ordner)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        m[n.toStdString()] = abbild(ordner + "/" + n.toStdString());
    return m;
}
std::map<std::string, Abbild> ordnerAbbild(const Testordner& o) { return ordnerAbbild(o.dir.path().toStdString()); }

QString namen(const std::map<std::string, Abbild>& m)
{
    QStringList l;
    for (const auto& [name, a] : m)
        l << QString::fromStdString(name) + " (" + QString::number(a.groesse) + ")";
    return l.join(", ");
}

void vergleichen(const std::map<std::string, Abbild>& ist, const std::map<std::string, Abbild>& soll)
{
    QCOMPARE(namen(ist), namen(soll));
    for (const auto& [name, a] : soll) {
        const Abbild& b = ist.at(name);
        QVERIFY2(b.bloecke == a.bloecke, name.c_str());
        QVERIFY2(b.anfang == a.anfang, name.c_str());
        QVERIFY2(b.ende == a.ende, name.c_str());
    }
}

// Fails the n-th call of the record file manager that opens, writes, cuts
// or flushes a file (1 = the next), through its table of system calls.
class Stoerung {
public:
    explicit Stoerung(int64_t n)
    {
        echt = dmsSys;
        zaehler = 0;
        fehlerBei = n;
        ausgeloest = false;
        dmsSys.open = [](const char* p, int f, mode_t m) { return faellt() ? -1 : echt.open(p, f, m); };
        dmsSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
            return faellt() ? -1 : echt.pwrite(fd, b, n, s);
        };
        dmsSys.ftruncate = [](int fd, off_t l) { return faellt() ? -1 : echt.ftruncate(fd, l); };
        dmsSys.fdatasync = [](int fd) { return faellt() ? -1 : echt.fdatasync(fd); };
        dmsSys.fsync = [](int fd) { return faellt() ? -1 : echt.fsync(fd); };
    }
    ~Stoerung() { dmsSys = echt; }
    Stoerung(const Stoerung&) = delete;
    Stoerung& operator=(const Stoerung&) = delete;

    static inline tDmsSystem echt{};
    static inline int64_t zaehler = 0, fehlerBei = 0;
    static inline bool ausgeloest = false;
    static inline std::function<void()> beimFehler;  // runs at the moment of the fault

private:
    static bool faellt()
    {
        if (++zaehler != fehlerBei)
            return false;
        ausgeloest = true;
        if (beimFehler)
            beimFehler();
        errno = ENOSPC;
        return true;
    }
};

tDemoVorgaben demo(int buchungen, bool ueberschreiben = false)
{
    tDemoVorgaben v;
    v.buchungen = buchungen;
    v.jahr = 2026;
    v.ueberschreiben = ueberschreiben;
    return v;
}

}  // namespace

class TestBeschaedigt : public QObject {
    Q_OBJECT

private:
    SkriptMandantfenster* fenster = nullptr;

private slots:
    void initTestCase()
    {
        ::setenv("FIBU_PASSWORT_SCHLUESSEL", schluessel.c_str(), 1);
        BetraegeErzeugen();
    }
    void init() { fenster = new SkriptMandantfenster; }
    void cleanup()
    {
        MandantSchliessen();
        delete fenster;
    }

    void beschaedigterMandant_data();
    void beschaedigterMandant();
    void hashGrenzen_data();
    void hashGrenzen();
    void altesPasswortfeld_data();
    void altesPasswortfeld();
    void demoVorhanden_data();
    void demoVorhanden();
    void demoUeberschreiben();
    void demoFehlerUnterwegs();
    void befehlszeile();
};

void TestBeschaedigt::beschaedigterMandant_data()
{
    QTest::addColumn<QString>("schaden");
    QTest::addColumn<QString>("meldung");  // part of each box shown
    QTest::addColumn<int>("boxen");
    QTest::addColumn<int>("abfragen");  // password dialogs
    const QString gross = "ist beschädigt: Sie ist mit";
    const QString hash = "ist beschädigt: Ihr Passwort-Hash verlangt";
    QTest::newRow("leerer Kopf") << "MA leer"
                                 << "ist beschädigt: Sie ist leer" << 1 << 0;
    QTest::newRow("Kopf über 2 GiB") << "MA gross" << gross << 1 << 0;
    QTest::newRow("Kontodatei über 2 GiB") << "KT gross" << gross << 1 << 0;
    QTest::newRow("Journal über 2 GiB") << "JO gross" << gross << 1 << 0;
    QTest::newRow("9 Durchgänge") << "9 65536" << hash << 1 << 0;
    QTest::newRow("256 MiB und 1 KiB") << "2 262145" << hash << 1 << 0;
    QTest::newRow("64 Durchgänge über 4 GiB") << "64 4194304" << hash << 1 << 0;
    QTest::newRow("keine Durchgänge") << "0 65536" << hash << 1 << 0;
    QTest::newRow("altes Feld entschlüsselt leer") << "altes Feld"
                                                   << "Passwort falsch!" << 3 << 3;
}

// Each damaged client is refused with a German message naming the file,
// before a password is asked for where the damage is in the file itself,
// and no byte of any file changes.
void TestBeschaedigt::beschaedigterMandant()
{
    QFETCH(QString, schaden);
    QFETCH(QString, meldung);
    QFETCH(int, boxen);
    QFETCH(int, abfragen);
    Testordner o;
    SkriptBoxen b;
    TestKunde k;
    for (const char* nummer : {"1000", "3000"}) {
        TestKonto konto;
        konto.nummer = nummer;
        k.konten.push_back(konto);
    }
    TestBuchung buchung;
    buchung.datum = "19970105";
    buchung.soll = "1000";
    buchung.haben = "3000";
    buchung.betrag = 50;
    buchung.nummer = 1;
    k.buchungen = {buchung};
    Basisname = KundeBauen(o, "Kunde", k);
    const std::string ma = Basisname;
    const std::string basis = o.datei("Kunde.");
    // A password as a hash: a header that opens without asking is caught.
    // The hash itself is never computed: the right entry is not needed.
    std::vector<uint8_t> kopf = DateiLesen(ma);
    Bytes h(0);
    h.b = kopf;
    h.byte(144, kennwortArgon2id).i32(145, 2).i32(149, 65536);
    for (int i = 153; i < 201; ++i)
        h.byte(size_t(i), uint8_t(i * 7));
    const QStringList teile = schaden.split(' ');
    if (schaden == "altes Feld") {
        // The first byte unscrambles to zero, the rest to other bytes: what a
        // header scrambled with another key shows.
        h.byte(144, 0).i32(145, 0).i32(149, 0);
        auto feld = Verwuerfelt("Geheimnis", schluessel);
        feld[0] = uint8_t(schluessel[0]);
        for (size_t i = 0; i < 12; ++i)
            h.byte(61 + i, feld[i]);
        fenster->passwoerter = {"", "Geheimnis", "eheimnis"};
    } else if (teile.size() == 2 && teile[1] != "leer" && teile[1] != "gross") {
        h.i32(145, teile[0].toInt()).i32(149, teile[1].toInt());
        fenster->passwoerter = {"Geheim"};
    }
    DateiSchreiben(ma, h.b);
    if (teile.size() == 2 && (teile[1] == "leer" || teile[1] == "gross")) {
        const std::string pfad = basis + teile[0].toStdString();
        const int laenge = teile[0] == "MA" ? 240 : teile[0] == "KT" ? 192 : 172;
        // The smallest whole number of records above 2 GiB, as a sparse file.
        const off_t groesse = teile[1] == "leer" ? 0 : off_t((int64_t(INT32_MAX) / laenge + 1) * laenge);
        QCOMPARE(::truncate(pfad.c_str(), groesse), 0);
        meldung = "Die Datei \"" + QString::fromStdString(pfad) + "\" " + meldung;
    } else if (teile[0] != "altes") {
        meldung = "Die Datei \"" + QString::fromStdString(ma) + "\" " + meldung;
    }
    const auto vorher = ordnerAbbild(o);

    QVERIFY(!MandantOeffnen());
    QVERIFY(!ManDatei.Offen && !KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
    QCOMPARE(int(b.gezeigt.size()), boxen);
    for (const std::string& g : b.gezeigt)
        QVERIFY2(QString::fromStdString(g).startsWith("Fehler: " + meldung), g.c_str());
    QCOMPARE(fenster->abfragen, abfragen);
    vergleichen(ordnerAbbild(o), vorher);
}

void TestBeschaedigt::hashGrenzen_data()
{
    QTest::addColumn<uint>("durchgaenge");
    QTest::addColumn<uint>("speicherKiB");
    QTest::addColumn<bool>("lesbar");
    QTest::newRow("wie geschrieben") << 2u << 65536u << true;
    QTest::newRow("höchste") << 8u << 262144u << true;
    QTest::newRow("kleinste") << 1u << 8u << true;
    QTest::newRow("ein Durchgang zu viel") << 9u << 65536u << false;
    QTest::newRow("ein KiB zu viel") << 8u << 262145u << false;
    QTest::newRow("kein Durchgang") << 0u << 65536u << false;
    QTest::newRow("zu wenig Speicher") << 2u << 7u << false;
    QTest::newRow("grösste Zahlen") << 0xFFFFFFFFu << 0xFFFFFFFFu << false;
}

void TestBeschaedigt::hashGrenzen()
{
    QFETCH(uint, durchgaenge);
    QFETCH(uint, speicherKiB);
    QFETCH(bool, lesbar);
    tKennwort k;
    k.Verfahren = kennwortArgon2id;
    k.Opslimit = durchgaenge;
    k.MemlimitKiB = speicherKiB;
    QCOMPARE(KennwortLesbar(k), lesbar);
    // Beyond them no entry is ever hashed, not even the right one.
    tMandant m;
    m.Kennwort = k;
    if (!lesbar)
        QVERIFY(!KennwortPruefen(m, "", schluessel));
    // Without a hash the limits do not count.
    k.Verfahren = kennwortKeines;
    QVERIFY(KennwortLesbar(k));
}

void TestBeschaedigt::altesPasswortfeld_data()
{
    QTest::addColumn<QByteArray>("feld");  // 12 bytes at offset 61
    QTest::addColumn<bool>("gesetzt");
    QTest::addColumn<QString>("passt");  // the entry that opens; "-": none
    auto f = [](const std::vector<uint8_t>& a) { return QByteArray(reinterpret_cast<const char*>(a.data()), 12); };
    auto andererSchluessel = Verwuerfelt("Geheimnis", schluessel);
    andererSchluessel[0] = uint8_t(schluessel[0]);
    auto nurErstesNull = Verwuerfelt("", schluessel);
    nurErstesNull[11] ^= 0x20;
    QTest::newRow("leeres Passwort, wie ältere Programme es speichern")
        << f(Verwuerfelt("", schluessel)) << false << "";
    QTest::newRow("Passwort") << f(Verwuerfelt("Geheimnis", schluessel)) << true << "Geheimnis";
    QTest::newRow("erstes Zeichen passt zum Schlüssel") << f(andererSchluessel) << true << "-";
    QTest::newRow("nur das letzte Byte nicht leer") << f(nurErstesNull) << true << "-";
}

// An old field that unscrambles to an empty text but is not the scramble
// of an empty password matches no entry, and a header write keeps it
// instead of dropping the password.
void TestBeschaedigt::altesPasswortfeld()
{
    QFETCH(QByteArray, feld);
    QFETCH(bool, gesetzt);
    QFETCH(QString, passt);
    tMandant m;
    std::memcpy(m.Passwortfeld.data(), feld.constData(), 12);
    QCOMPARE(KennwortGesetzt(m, schluessel), gesetzt);
    for (const char* e : {"", "Geheimnis", "eheimnis"})
        QCOMPARE(KennwortPruefen(m, e, schluessel), passt.toStdString() == e);

    tMandant erneuert = m;
    QVERIFY(KennwortErneuern(erneuert, schluessel));
    QCOMPARE(KennwortGesetzt(erneuert, schluessel), gesetzt);
    for (const char* e : {"", "Geheimnis", "eheimnis"})
        QCOMPARE(KennwortPruefen(erneuert, e, schluessel), passt.toStdString() == e);
    if (passt == "-") {
        QCOMPARE(erneuert.Passwortfeld, m.Passwortfeld);
        QCOMPARE(erneuert.Kennwort.Verfahren, uint8_t(kennwortKeines));
    }
}

void TestBeschaedigt::demoVorhanden_data()
{
    QTest::addColumn<QString>("datei");
    QTest::newRow("Kopf") << "Demo.MA";
    QTest::newRow("Kontodatei") << "Demo.KT";
    QTest::newRow("Journal") << "Demo.JO";
}

void TestBeschaedigt::demoVorhanden()
{
    QFETCH(QString, datei);
    Testordner o;
    SkriptBoxen b;
    const std::string pfad = o.datei(datei.toStdString());
    DateiSchreiben(pfad, {1, 2, 3});
    const auto vorher = ordnerAbbild(o);
    const std::string ordner = o.dir.path().toStdString();
    QCOMPARE(DemoVorhanden(ordner), pfad);
    QCOMPARE(DemoAnlegen(ordner, demo(5)),
             "Die Datei \"" + pfad + "\" existiert bereits; der Demo-Mandant wird nicht angelegt.");
    QVERIFY(!MandantOffen());
    vergleichen(ordnerAbbild(o), vorher);
    QCOMPARE(b.Protokoll(), QString());
}

void TestBeschaedigt::demoUeberschreiben()
{
    Testordner o;
    SkriptBoxen b;
    const std::string ordner = o.dir.path().toStdString();
    QCOMPARE(DemoAnlegen(ordner, demo(30)), std::string());
    MandantSchliessen();
    QCOMPARE(DateiLesen(o.datei("Demo.JO")).size(), size_t(30 * 172));
    // A rollback file of the old journal must not land on the new one.
    DateiSchreiben(o.datei("Demo.JO-rueck"), std::vector<uint8_t>(600, 0x55));

    QCOMPARE(DemoAnlegen(ordner, demo(5, true)), std::string());
    QVERIFY(MandantOffen());
    QCOMPARE(ManDateiname, o.datei("Demo.MA"));
    QCOMPARE(JouDateiname, o.datei("Demo.JO"));
    MandantSchliessen();
    QCOMPARE(QDir(o.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Demo.JO", "Demo.KT", "Demo.MA"}));
    QCOMPARE(DateiLesen(o.datei("Demo.JO")).size(), size_t(5 * 172));
    QCOMPARE(tMandant::Lesen(DateiLesen(o.datei("Demo.MA")).data()).Belegnummer, 6);
    Basisname = o.datei("Demo.MA");
    QVERIFY(MandantOeffnen());
    QCOMPARE(b.Protokoll(), QString());
}

// A creation that fails at any opening, write, cut or flush leaves the old
// client byte for byte and nothing of its own; one that succeeds, or fails
// only when the finished client is opened again, leaves the new client whole.
void TestBeschaedigt::demoFehlerUnterwegs()
{
    Testordner o;
    const std::string ordner = o.dir.path().toStdString();
    {
        SkriptBoxen b;
        QCOMPARE(DemoAnlegen(ordner, demo(12)), std::string());
        MandantSchliessen();
    }
    const auto alt = ordnerAbbild(o);
    // The client's own three files, as they stand at the moment of a fault:
    // the old ones, or (once they are moved into place) the new ones whole.
    auto mandant = [&] {
        std::map<std::string, Abbild> m;
        for (const char* e : {"Demo.MA", "Demo.KT", "Demo.JO"})
            m[e] = abbild(o.datei(e));
        return m;
    };
    bool zwischendurchHeil = true;
    Stoerung::beimFehler = [&] {
        const auto m = mandant();
        const bool neu = m.at("Demo.JO").groesse == 4 * 172 && m.at("Demo.MA").groesse == 240;
        if (m != alt && !neu)
            zwischendurchHeil = false;
    };
    int fehlgeschlagen = 0;
    for (int64_t n = 1;; ++n) {
        SkriptBoxen b;
        std::string meldung;
        bool ausgeloest = false;
        {
            Stoerung s(n);
            meldung = DemoAnlegen(ordner, demo(4, true));
            ausgeloest = Stoerung::ausgeloest;
        }
        QVERIFY2(zwischendurchHeil, qPrintable(QString::number(n)));
        MandantSchliessen();
        const auto jetzt = ordnerAbbild(o);
        if (meldung.empty() || meldung.find("wurde angelegt") != std::string::npos) {
            // The new client, whole, in place of the old one.
            QVERIFY2(jetzt.size() == 3, qPrintable(QString::number(n) + ": " + namen(jetzt)));
            QVERIFY2(jetzt.at("Demo.JO").groesse == 4 * 172, qPrintable(QString::number(n)));
            QCOMPARE(jetzt.at("Demo.MA").groesse, int64_t(240));
            QCOMPARE(tMandant::Lesen(jetzt.at("Demo.MA").anfang.data()).Buchungsanzahl, 4);
            if (!ausgeloest)
                break;
            // Back to the old client for the next fault.
            for (const auto& [name, a] : alt)
                DateiSchreiben(o.datei(name), a.anfang);
        } else {
            ++fehlgeschlagen;
            QVERIFY2(ausgeloest, meldung.c_str());
            vergleichen(jetzt, alt);
            if (QTest::currentTestFailed()) {
                qWarning("Fehler beim %lld. Aufruf: %s", static_cast<long long>(n), meldung.c_str());
                return;
            }
        }
    }
    Stoerung::beimFehler = nullptr;
    qInfo("%d von %lld Fehlern liessen den alten Mandanten stehen", fehlgeschlagen,
          static_cast<long long>(Stoerung::zaehler));
    QVERIFY(fehlgeschlagen > 100);
}

void TestBeschaedigt::befehlszeile()
{
    Testordner o;
    auto lauf = [](const QStringList& argumente, QByteArray* fehler = nullptr) {
        QProcess p;
        p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -99;
        if (fehler)
            *fehler = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98;
    };
    const QString d = o.pfad("d");
    QByteArray fehler;
    QCOMPARE(lauf({"--demo", d, "--buchungen", "6"}), 0);
    const auto vorher = ordnerAbbild(d.toStdString());
    QCOMPARE(lauf({"--demo", d, "--buchungen", "3"}, &fehler), 1);
    QVERIFY2(fehler.contains("existiert bereits") && fehler.contains("--ueberschreiben"), fehler.constData());
    vergleichen(ordnerAbbild(d.toStdString()), vorher);
    QCOMPARE(lauf({"--demo", d, "--ueberschreiben", "--buchungen", "3"}, &fehler), 0);
    QCOMPARE(DateiLesen(o.datei("d/Demo.JO")).size(), size_t(3 * 172));
    QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden), QStringList({"Demo.JO", "Demo.KT", "Demo.MA"}));

    // An emptied header is refused, not filled with zeros.
    QCOMPARE(::truncate(o.datei("d/Demo.MA").c_str(), 0), 0);
    QCOMPARE(lauf({"--neu-berechnen", o.pfad("d/Demo.MA")}, &fehler), 1);
    QVERIFY2(fehler.contains("ist leer"), fehler.constData());
    QCOMPARE(DateiLesen(o.datei("d/Demo.MA")).size(), size_t(0));
}

QTEST_APPLESS_MAIN(TestBeschaedigt)
#include "tst_beschaedigt.moc"
