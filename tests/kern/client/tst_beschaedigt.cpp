// Damaged clients are refused before anything is written to them, and the
// demo client never replaces a client unasked nor half.
#include <QDir>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>

#include "Kernhilfen.h"
#include "Mandanthilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Demo.h"
#include "booking/Buchung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "records/Kennwort.h"

namespace {

const std::string schluessel = "Ab3-Cd4-Ef5";

// What a file holds, compared by its bytes (not its time stamps), without
// reading gigabytes: its size, the blocks it takes on disk, all its bytes
// when small, else its first and last MiB (a sparse file takes a block
// more wherever anything is written into it).
struct Abbild {
    // A missing file must differ from an empty one, which has size 0; otherwise a deleted file
    // could pass for a truncated one.
    int64_t groesse = -1;  // -1: missing
    int64_t bloecke = 0;
    std::vector<uint8_t> anfang, ende;
    // Compares all four members, so two missing files are equal and a change in disk blocks alone
    // already counts as a difference.
    bool operator==(const Abbild&) const = default;
};

Abbild abbild(const std::string& pfad)
{
    Abbild a;
    // The braces zero the structure. ::stat follows links, so for a link the size and bytes are
    // those of its target.
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0)
        return a;
    a.groesse = st.st_size;
    a.bloecke = st.st_blocks;
    const int64_t mib = 1 << 20;
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    auto lesen = [fd](int64_t stelle, int64_t n) {
        // A negative length would become a huge size_t, hence the bound at 0.
        std::vector<uint8_t> b(size_t(std::max<int64_t>(n, 0)));
        if (fd >= 0 && n > 0)
            b.resize(size_t(std::max<ssize_t>(::pread(fd, b.data(), b.size(), off_t(stelle)), 0)));
        return b;
    };
    // Up to 16 MiB the file is read whole and ende stays empty. Above that the first and last MiB
    // cannot overlap, and a change between them shows only in the block count.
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
        // The holder's note comes with the opening and goes with the
        // closing: no file of the books (client/Mandantsperre.h).
        if (!n.endsWith(QStringLiteral(".") + QLatin1String(SperrvermerkEndung)))
            m[n.toStdString()] = abbild(ordner + "/" + n.toStdString());
    return m;
}
std::map<std::string, Abbild> ordnerAbbild(const Testordner& o) { return ordnerAbbild(o.dir.path().toStdString()); }

QString namen(const std::map<std::string, Abbild>& m)
{
    // The map is sorted by name, so two equal folders give the same text, and a failed comparison
    // shows which file is extra, missing or of another size.
    QStringList l;
    for (const auto& [name, a] : m)
        l << QString::fromStdString(name) + " (" + QString::number(a.groesse) + ")";
    return l.join(", ");
}

void vergleichen(const std::map<std::string, Abbild>& ist, const std::map<std::string, Abbild>& soll)
{
    // Names and sizes come first: when they agree, ist.at below cannot throw. A failed check
    // leaves only this function, so a caller that must stop has to ask QTest::currentTestFailed().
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
    explicit Stoerung(int64_t nummer)
    {
        echt = dateiSys;
        zaehler = 0;
        fehlerBei = nummer;
        ausgeloest = false;
        dateiSys.open = [](const char* p, int f, mode_t m) { return faellt() ? -1 : echt.open(p, f, m); };
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
            return faellt() ? -1 : echt.pwrite(fd, b, n, s);
        };
        dateiSys.ftruncate = [](int fd, off_t l) { return faellt() ? -1 : echt.ftruncate(fd, l); };
        dateiSys.fdatasync = [](int fd) { return faellt() ? -1 : echt.fdatasync(fd); };
        dateiSys.fsync = [](int fd) { return faellt() ? -1 : echt.fsync(fd); };
    }
    ~Stoerung() { dateiSys = echt; }
    Stoerung(const Stoerung&) = delete;
    Stoerung& operator=(const Stoerung&) = delete;

    static inline tDateisystem echt{};
    static inline int64_t zaehler = 0, fehlerBei = 0;
    static inline bool ausgeloest = false;
    static inline std::function<void()> beimFehler;  // runs at the moment of the fault

private:
    static bool faellt()
    {
        // The count goes on after the fault, so exactly one call fails and later ones succeed
        // again. With n = 3 calls 1 and 2 pass, 3 fails, and 4 onward pass, including those that
        // clean up.
        if (++zaehler != fehlerBei)
            return false;
        ausgeloest = true;
        if (beimFehler)
            beimFehler();
        // Set last, because the hook makes system calls of its own that may change errno. The code
        // under test then sees a full disk.
        errno = ENOSPC;
        return true;
    }
};

// The client of the record checks. Account file: the collective account,
// "1000", "3000", the VAT code "V1" (records 1 to 4); journal: bookings of
// 5 January and 10 February 1997 (records 1 and 2).
TestKunde satzKunde()
{
    TestKunde k;
    k.konten = {EinKonto("1000", '1', "Kasse", 30, 2), EinKonto("3000", '4', "Ertrag", -30, 2)};
    k.mwst = {{"V1", 'V', "Vorsteuer", 8.0, "1000"}};
    TestBuchung b1 = EineBuchung("1000", "3000", 10, "Erste", 1), b2 = EineBuchung("1000", "3000", 20, "Zweite", 2);
    // The journal is ordered by date, so the first booking has to carry the earlier one; swapping
    // the two records later gives a journal out of order.
    b1.datum = "19970105";
    b2.datum = "19970210";
    k.buchungen = {b1, b2};
    return k;
}

// Changes the bytes of record satz (0-based) of a file of records of laenge.
void satzAendern(const std::string& pfad, int satz, int laenge, const std::function<void(uint8_t*)>& f)
{
    // The whole file is read, changed and written back, so its length stays. The record has to
    // exist; there is no range check. Records count from 0 here, but from 1 in the messages: 1
    // here is "Satz 2" there.
    std::vector<uint8_t> b = DateiLesen(pfad);
    f(b.data() + size_t(satz) * size_t(laenge));
    DateiSchreiben(pfad, b);
}

// Amounts lie at offsets such as 59 that are not aligned for a double, so the bytes are copied
// instead of written through a double pointer.
void doppelSetzen(uint8_t* p, double wert) { std::memcpy(p, &wert, sizeof wert); }

// The file replaced by a link to a text file of n records' length.
void textVerweis(const std::string& pfad, size_t laenge, size_t n)
{
    std::string text;
    // Lines of 23 bytes are added until the length is reached, then the rest is cut: for two
    // account records 17 lines make 391 bytes, cut to 384. A whole number of records gets past a
    // check of the length, so only the contents can give it away.
    while (text.size() < laenge * n)
        text += "Kunde;1000;Kasse;30.00\n";
    text.resize(laenge * n);
    const std::string ziel = pfad + ".txt";
    DateiSchreiben(ziel, std::vector<uint8_t>(text.begin(), text.end()));
    ::unlink(pfad.c_str());
    // symlink does not replace an existing file, so the original is unlinked first. The target
    // lies in the same folder, and the folder comparison covers it as well.
    QCOMPARE(::symlink(ziel.c_str(), pfad.c_str()), 0);
}

tDemoVorgaben demo(int buchungen, bool ueberschreiben = false)
{
    tDemoVorgaben v;
    // The number of bookings fixes the size of the journal, 172 bytes each; the tests tell an old
    // client from a new one by it.
    v.buchungen = buchungen;
    v.jahr = 2026;
    v.ueberschreiben = ueberschreiben;
    return v;
}

}  // namespace

// Every row gets a fresh window with its own scripted passwords and a folder of its own, while the
// open client itself is global state that cleanup has to close.
class TestBeschaedigt : public QObject {
    Q_OBJECT

private:
    SkriptMandantfenster* fenster = nullptr;

private slots:
    // The key is set before any client is opened, replacing one from the caller's environment. The
    // programs started in befehlszeile inherit it.
    void initTestCase()
    {
        ::setenv("FIBU_PASSWORT_SCHLUESSEL", schluessel.c_str(), 1);
        BetraegeErzeugen();
    }
    void init() { fenster = new SkriptMandantfenster; }
    void cleanup()
    {
        // The client is closed while the window still exists, and only then is the window deleted.
        // Closing is needed even after a failed row, or the next one would start with open files.
        MandantSchliessen();
        delete fenster;
    }

    void beschaedigterMandant_data();
    void beschaedigterMandant();
    void beschaedigteSaetze_data();
    void beschaedigteSaetze();
    void beschaedigtNebenRuecksicherung();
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
    // The damage is a short script: "KT gross" or "MA leer" changes the size of that file, two
    // numbers are the passes and KiB of the password hash, and "altes Feld" is the old password
    // field.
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
    // 262145 KiB is one more than 256 MiB (262144 KiB), the highest memory accepted. Nine passes
    // in the row before are likewise one too many.
    QTest::newRow("256 MiB und 1 KiB") << "2 262145" << hash << 1 << 0;
    QTest::newRow("64 Durchgänge über 4 GiB") << "64 4194304" << hash << 1 << 0;
    QTest::newRow("keine Durchgänge") << "0 65536" << hash << 1 << 0;
    // The one row where the damage cannot be told from a wrong entry: the password is asked for
    // three times, and each attempt ends with a box.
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
    // The trailing dot lets the two letters of the damage row be appended directly as the
    // extension.
    const std::string basis = o.datei("Kunde.");
    // A password as a hash: a header that opens without asking is caught.
    // The hash itself is never computed: the right entry is not needed.
    std::vector<uint8_t> kopf = DateiLesen(ma);
    Bytes h(0);
    h.b = kopf;
    // The hash lies in the header from offset 144: one byte for the method, four each for passes
    // and KiB, then 48 bytes up to 200. The values set here are within the limits; a row replaces
    // them below.
    h.byte(144, kennwortArgon2id).i32(145, 2).i32(149, 65536);
    // Filler for those 48 bytes. The file is refused for its limits before they could matter.
    for (int i = 153; i < 201; ++i)
        h.byte(size_t(i), uint8_t(i * 7));
    const QStringList teile = schaden.split(' ');
    if (schaden == "altes Feld") {
        // The first byte unscrambles to zero, the rest to other bytes: what a
        // header scrambled with another key shows.
        h.byte(144, 0).i32(145, 0).i32(149, 0);
        auto feld = Verwuerfelt("Geheimnis", schluessel);
        // A stored byte equal to the key's byte unscrambles to zero, so the text seems to end at
        // once although more bytes follow. Taken as empty, the field would open without a
        // password.
        feld[0] = uint8_t(schluessel[0]);
        for (size_t i = 0; i < 12; ++i)
            h.byte(61 + i, feld[i]);
        // Tried in turn: no entry, the true password, and the password without the first letter
        // that was overwritten. None may open the client.
        fenster->passwoerter = {"", "Geheimnis", "eheimnis"};
    } else if (teile.size() == 2 && teile[1] != "leer" && teile[1] != "gross") {
        h.i32(145, teile[0].toInt()).i32(149, teile[1].toInt());
        // The right kind of answer lies ready, but abfragen must stay 0: the limits are checked
        // before the user is asked.
        fenster->passwoerter = {"Geheim"};
    }
    DateiSchreiben(ma, h.b);
    if (teile.size() == 2 && (teile[1] == "leer" || teile[1] == "gross")) {
        const std::string pfad = basis + teile[0].toStdString();
        // The enlarged files keep a whole number of records, so only the size is at fault. For the
        // header: 2147483647 / 240 gives 8947848, plus one and times 240 is 2147483760, just above
        // 2 GiB.
        const int laenge = teile[0] == "MA" ? 240 : teile[0] == "KT" ? 192 : 172;
        // The smallest whole number of records above 2 GiB, as a sparse file.
        const off_t groesse = teile[1] == "leer" ? 0 : off_t((int64_t(INT32_MAX) / laenge + 1) * laenge);
        // Growing a file this way leaves a hole that takes no disk space; any write into it would
        // show in the block count.
        QCOMPARE(::truncate(pfad.c_str(), groesse), 0);
        meldung = "Die Datei \"" + QString::fromStdString(pfad) + "\" " + meldung;
    } else if (teile[0] != "altes") {
        meldung = "Die Datei \"" + QString::fromStdString(ma) + "\" " + meldung;
    }
    // Taken after the damage and before the opening, so that every later difference comes from the
    // opening.
    const auto vorher = ordnerAbbild(o);

    QVERIFY(!MandantOeffnen());
    // A refusal may come after some of the three files were opened; none may be left open.
    QVERIFY(!ManDatei.Offen && !KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
    QCOMPARE(int(b.gezeigt.size()), boxen);
    // Only the beginning is compared, as the message goes on with the size or the limits that were
    // found.
    for (const std::string& g : b.gezeigt)
        QVERIFY2(QString::fromStdString(g).startsWith("Fehler: " + meldung), g.c_str());
    QCOMPARE(fenster->abfragen, abfragen);
    vergleichen(ordnerAbbild(o), vorher);
}

void TestBeschaedigt::beschaedigteSaetze_data()
{
    QTest::addColumn<Dateiaenderung>("schaden");  // on the path without extension
    QTest::addColumn<QString>("vorgang");         // oeffnen, [offen] neuberechnen, aendern, loeschen
    QTest::addColumn<QString>("datei");           // the file named: MA, KT, JO
    QTest::addColumn<QString>("befund");          // after "ist beschädigt: "
    constexpr int K = 192, J = 172;
    const double nan = std::nan(""), unendlich = HUGE_VAL;
    auto kt = [](int satz, std::function<void(uint8_t*)> f) {
        return Dateiaenderung([=](const std::string& b) { satzAendern(b + ".KT", satz, K, f); });
    };
    auto jo = [](int satz, std::function<void(uint8_t*)> f) {
        return Dateiaenderung([=](const std::string& b) { satzAendern(b + ".JO", satz, J, f); });
    };
    const QString zuLang = "Satz 1 ist unlesbar (ein Text reicht über sein Feld hinaus).";

    // Opening checks the header and the whole account file.
    QTest::newRow("Kontodatei: Verweis auf eine Textdatei")
        << Dateiaenderung([](const std::string& b) { textVerweis(b + ".KT", K, 2); }) << "oeffnen"
        << "KT" << zuLang;
    QTest::newRow("Kontodatei leer") << Dateiaenderung([](const std::string& b) { DateiSchreiben(b + ".KT", {}); })
                                     << "oeffnen"
                                     << "KT"
                                     << "Sie enthält keinen Satz, auch nicht das Sammelkonto.";
    QTest::newRow("Kontodatei voller Nullen")
        << Dateiaenderung([](const std::string& b) { DateiSchreiben(b + ".KT", std::vector<uint8_t>(4 * K, 0)); })
        << "oeffnen"
        << "KT"
        << "Satz 1 ist unlesbar (unbekannte Satzart).";
    QTest::newRow("Saldo keine Zahl") << kt(1, [=](uint8_t* s) { doppelSetzen(s + 102, nan); }) << "oeffnen"
                                      << "KT"
                                      << "Satz 2 ist unlesbar (ein Betrag ist keine gültige Zahl).";
    QTest::newRow("Budget unendlich") << kt(2, [=](uint8_t* s) { doppelSetzen(s + 118, -unendlich); }) << "oeffnen"
                                      << "KT"
                                      << "Satz 3 ist unlesbar (ein Betrag ist keine gültige Zahl).";
    QTest::newRow("Saldo über der Grenze der Bücher")
        << kt(1, [=](uint8_t* s) { doppelSetzen(s + 102, 1e12); }) << "oeffnen"
        << "KT"
        << "Satz 2 hat einen Betrag ausserhalb von ±99'999'999'999.99.";
    QTest::newRow("Mwst-Satz unendlich") << kt(3, [=](uint8_t* s) { doppelSetzen(s + 94, unendlich); }) << "oeffnen"
                                         << "KT"
                                         << "Satz 4 ist unlesbar (der Mwst-Satz ist keine gültige Zahl).";
    QTest::newRow("Kontonummer ohne Nullbyte") << kt(1, [](uint8_t* s) { std::memset(s + 1, '1', 11); }) << "oeffnen"
                                               << "KT"
                                               << "Satz 2 ist unlesbar (ein Text reicht über sein Feld hinaus).";
    QTest::newRow("Konto ohne Status 3") << kt(2, [](uint8_t* s) { s[13] = 1; }) << "oeffnen"
                                         << "KT"
                                         << "Satz 3 hat den Status 1 statt 3.";
    QTest::newRow("Sammelkonto mit Nummer") << kt(0, [](uint8_t* s) { s[1] = '0'; }) << "oeffnen"
                                            << "KT"
                                            << "Satz 1 ist kein gültiges Sammelkonto (es trägt die Nummer \"0\").";
    QTest::newRow("Sammelkonto als Titel") << kt(0, [](uint8_t* s) { s[16] = ' '; }) << "oeffnen"
                                           << "KT"
                                           << "Satz 1 ist kein gültiges Sammelkonto (Kontotyp \" \" statt \"1\").";
    QTest::newRow("Sammelkonto fehlt") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> d = DateiLesen(b + ".KT");
        DateiSchreiben(b + ".KT", std::vector<uint8_t>(d.begin() + K, d.end()));
    }) << "oeffnen"
                                       << "KT"
                                       << "Das Sammelkonto fehlt: Satz 1 hat den Schlüssel \"11000\".";
    QTest::newRow("Konten ausser Reihenfolge") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> d = DateiLesen(b + ".KT");
        std::swap_ranges(d.begin() + K, d.begin() + 2 * K, d.begin() + 2 * K);
        DateiSchreiben(b + ".KT", d);
    }) << "oeffnen"
                                               << "KT"
                                               << "Satz 3 steht nicht in der Reihenfolge der Schlüssel (\"11000\" "
                                                  "nach \"13000\").";
    QTest::newRow("Konto doppelt") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> d = DateiLesen(b + ".KT");
        d.insert(d.begin() + 2 * K, d.begin() + K, d.begin() + 2 * K);
        DateiSchreiben(b + ".KT", d);
    }) << "oeffnen"
                                   << "KT"
                                   << "Satz 3 hat denselben Schlüssel \"11000\" wie Satz 2.";
    QTest::newRow("Kopf: Name ohne Nullbyte") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".MA", 0, 240, [](uint8_t* s) { std::memset(s + 4, 'N', 31); });
    }) << "oeffnen"
                                              << "MA" << zuLang;
    QTest::newRow("Kopf: Eröffnungsdatum keine Zahl") << Dateiaenderung([=](const std::string& b) {
        satzAendern(b + ".MA", 0, 240, [=](uint8_t* s) { doppelSetzen(s + 74, nan); });
    }) << "oeffnen"
                                                      << "MA"
                                                      << "Satz 1 ist unlesbar (ein Datum ist keine gültige Zahl).";
    QTest::newRow("Kopf mit zwei Sätzen") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> d = DateiLesen(b + ".MA");
        d.insert(d.end(), d.begin(), d.end());
        DateiSchreiben(b + ".MA", d);
    }) << "oeffnen"
                                          << "MA"
                                          << "Sie enthält 480 Bytes statt eines Kopfsatzes von 240 Bytes.";

    // Recalculation checks the whole journal before it resets a balance.
    QTest::newRow("Journal: Betrag keine Zahl")
        << jo(0, [=](uint8_t* s) { doppelSetzen(s + 59, nan); }) << "neuberechnen"
        << "JO"
        << "Satz 1 ist unlesbar (der Betrag ist keine gültige Zahl).";
    QTest::newRow("Journal: Betrag unendlich")
        << jo(1, [=](uint8_t* s) { doppelSetzen(s + 59, unendlich); }) << "neuberechnen"
        << "JO"
        << "Satz 2 ist unlesbar (der Betrag ist keine gültige Zahl).";
    QTest::newRow("Journal: Betrag 1e300") << jo(1, [=](uint8_t* s) { doppelSetzen(s + 59, 1e300); }) << "neuberechnen"
                                           << "JO"
                                           << "Satz 2 hat einen Betrag ausserhalb von ±99'999'999'999.99.";
    QTest::newRow("Journal: Status 0") << jo(1, [](uint8_t* s) { s[12] = 0; }) << "neuberechnen"
                                       << "JO"
                                       << "Satz 2 hat den Status 0 statt 3.";
    QTest::newRow("Journal ausser Reihenfolge") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> d = DateiLesen(b + ".JO");
        std::swap_ranges(d.begin(), d.begin() + J, d.begin() + J);
        DateiSchreiben(b + ".JO", d);
    }) << "neuberechnen"
                                                << "JO"
                                                << "Satz 2 steht nicht in der Reihenfolge der Schlüssel "
                                                   "(\"19970105\" nach \"19970210\").";
    // The first record decides the width of the journal's date keys.
    QTest::newRow("Journal: Datumsschlüssel verschieden lang")
        << jo(0, [](uint8_t* s) { std::memcpy(s, "010105\0\0", 8); }) << "neuberechnen"
        << "JO"
        << "Satz 2 hat einen Datumsschlüssel mit 8 Stellen, das Journal 6 Stellen.";
    QTest::newRow("Journal: kein Datum") << jo(1, [](uint8_t* s) { std::memcpy(s, "19971340", 8); }) << "neuberechnen"
                                         << "JO"
                                         << "Satz 2 ist unlesbar (das Datum \"19971340\" ist kein gültiger "
                                            "Datumsschlüssel).";
    QTest::newRow("Journal: Verweis auf eine Textdatei")
        << Dateiaenderung([](const std::string& b) { textVerweis(b + ".JO", J, 3); }) << "neuberechnen"
        << "JO" << zuLang;
    // (The account file changed by another program while the client is open.)
    QTest::newRow("Kontodatei beim Neuberechnen")
        << kt(1, [=](uint8_t* s) { doppelSetzen(s + 110, nan); }) << "offen neuberechnen"
        << "KT"
        << "Satz 2 ist unlesbar (ein Betrag ist keine gültige Zahl).";

    // A change or deletion takes the old booking back: only a sound one.
    QTest::newRow("Buchung ändern: Betrag keine Zahl")
        << jo(0, [=](uint8_t* s) { doppelSetzen(s + 59, nan); }) << "aendern"
        << "JO"
        << "Satz 1 ist unlesbar (der Betrag ist keine gültige Zahl).";
    QTest::newRow("Buchung löschen: Text ohne Nullbyte")
        << jo(0, [](uint8_t* s) { std::memset(s + 117, 'T', 55); }) << "loeschen"
        << "JO"
        << "Satz 1 ist unlesbar (ein Text reicht über sein Feld hinaus).";
}

// Each damaged record is refused with the file, the record and what is
// wrong with it, before anything is written: every file keeps its bytes.
void TestBeschaedigt::beschaedigteSaetze()
{
    QFETCH(Dateiaenderung, schaden);
    QFETCH(QString, vorgang);
    QFETCH(QString, datei);
    QFETCH(QString, befund);
    Testordner o;
    Basisname = KundeBauen(o, "Kunde", satzKunde());
    const std::string basis = o.datei("Kunde");
    SkriptBoxen b;
    // "offen": the damage comes while the client is open.
    const bool offen = vorgang.startsWith("offen ");
    if (offen) {
        QVERIFY(MandantOeffnen());
        // Takes off the six characters of "offen ", so that the comparison of the operation below
        // works for both kinds of row.
        vorgang.remove(0, 6);
    }
    // The damage comes before the snapshot: it is the damaged folder that must stay unchanged.
    schaden(basis);
    const auto vorher = ordnerAbbild(o);
    // The protocol is compared as a whole below, so a second box or a further word in the message
    // fails the row.
    const QString anfang =
        "Fehler: Die Datei \"" + QString::fromStdString(basis) + "." + datei + "\" ist beschädigt: " + befund;

    if (vorgang == "oeffnen") {
        QVERIFY(!MandantOeffnen());
        QVERIFY(!ManDatei.Offen && !KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
        QCOMPARE(b.Protokoll(), anfang + " Der Mandant wird nicht geöffnet.");
    } else if (vorgang == "neuberechnen") {
        // The order matters: a client already open is not opened a second time.
        QVERIFY2(offen || MandantOeffnen(), qPrintable(b.Protokoll()));
        // The display has to exist before the recalculation in order to record its calls. The last
        // one must be the closing, or a refusal would leave the progress window standing.
        Protokollanzeige anzeige;
        QCOMPARE(NeuBerechnen(), int16_t(dmsAbgelehnt));
        QCOMPARE(DmsFehler, int16_t(dmsAbgelehnt));
        QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Schliessen"));
        DmsMelden();  // told once, not again as "DMS: "
        QCOMPARE(b.Protokoll(), anfang + " Die Saldi werden nicht neu berechnet.");
    } else {
        QVERIFY2(MandantOeffnen(), qPrintable(b.Protokoll()));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        // Both operations work on the current record of the journal, so the first booking, the
        // damaged one, is made current first.
        QCOMPARE(JournalGehe(0), int16_t(dmsOk));
        int16_t r;
        if (vorgang == "aendern") {
            // This input is sound in itself: the refusal can only come from the old booking, whose
            // amounts would have to be taken back.
            tBuchungsEingabe e;
            e.Datum = "05.01.1997";
            e.Soll = "1000";
            e.Haben = "3000";
            e.Betrag = "99";
            r = BuchungAendern(e);
        } else {
            // The damage is reported by the question before the deletion, and the deletion refuses
            // on its own as well, should a caller not ask first.
            QCOMPARE(BuchungLoeschbar(), int16_t(buchungBeschaedigt));
            r = BuchungLoeschen();
        }
        QCOMPARE(r, int16_t(buchungBeschaedigt));
        // The operation just returns the code; the box appears only with this call.
        BuchungMelden(r);
        QCOMPARE(b.Protokoll(), anfang + " Die Buchung bleibt, wie sie ist.");
    }
    // Closed before the comparison, so that anything written on closing would be found too.
    MandantSchliessen();
    vergleichen(ordnerAbbild(o), vorher);
}

// A file with a rollback file beside it is checked as the rollback leaves
// it: here one that does not hold a complete change, which opening removes;
// the damaged account file itself stays as it is.
void TestBeschaedigt::beschaedigtNebenRuecksicherung()
{
    Testordner o;
    Basisname = KundeBauen(o, "Kunde", satzKunde());
    const std::string kt = o.datei("Kunde.KT");
    satzAendern(kt, 1, 192, [](uint8_t* s) { doppelSetzen(s + 102, std::nan("")); });
    // 64 zero bytes are no complete change, so nothing is rolled back from it.
    DateiSchreiben(DmsRueckdatei(kt), std::vector<uint8_t>(64, 0));
    auto vorher = ordnerAbbild(o);
    // The expected folder is the one before, less the rollback file: its removal is the one change
    // allowed.
    vorher.erase("Kunde.KT-rueck");
    SkriptBoxen b;
    QVERIFY(!MandantOeffnen());
    QVERIFY(!ManDatei.Offen && !KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
    QCOMPARE(b.Protokoll(),
             "Fehler: Die Datei \"" + QString::fromStdString(kt) +
                 "\" ist beschädigt: Satz 2 ist unlesbar (ein Betrag ist keine gültige Zahl). Der "
                 "Mandant wird nicht geöffnet.");
    vergleichen(ordnerAbbild(o), vorher);

    // The sound client opens and recalculates without a word.
    satzAendern(kt, 1, 192, [](uint8_t* s) { doppelSetzen(s + 102, 30); });
    QVERIFY(MandantOeffnen());
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    // The one box is the refusal from before; the opening and the recalculation of the repaired
    // client have added none.
    QCOMPARE(int(b.gezeigt.size()), 1);
}

void TestBeschaedigt::hashGrenzen_data()
{
    QTest::addColumn<uint>("durchgaenge");
    QTest::addColumn<uint>("speicherKiB");
    QTest::addColumn<bool>("lesbar");
    QTest::newRow("wie geschrieben") << 2u << 65536u << true;
    // Both limits still count as readable: 8 passes and 262144 KiB. One more of either is refused
    // in the rows below, even when the other value is allowed.
    QTest::newRow("höchste") << 8u << 262144u << true;
    QTest::newRow("kleinste") << 1u << 8u << true;
    QTest::newRow("ein Durchgang zu viel") << 9u << 65536u << false;
    QTest::newRow("ein KiB zu viel") << 8u << 262145u << false;
    QTest::newRow("kein Durchgang") << 0u << 65536u << false;
    QTest::newRow("zu wenig Speicher") << 2u << 7u << false;
    // Read as signed, these would be -1 and slip under an upper limit; the comparison has to be
    // unsigned.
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
    // The record takes a copy, so changing k further down does not touch it.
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
    // The length is given because a scrambled field may contain zero bytes.
    auto f = [](const std::vector<uint8_t>& a) { return QByteArray(reinterpret_cast<const char*>(a.data()), 12); };
    auto andererSchluessel = Verwuerfelt("Geheimnis", schluessel);
    // Here the first byte unscrambles to zero while the others still hold parts of a password.
    andererSchluessel[0] = uint8_t(schluessel[0]);
    auto nurErstesNull = Verwuerfelt("", schluessel);
    // One bit in the last byte sets this field apart from the scramble of an empty password. A
    // check that stops at the first zero would take the two for the same.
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
    // Exactly the entry named in the row may pass. "-" is not among the three, so for those rows
    // all of them must fail.
    for (const char* e : {"", "Geheimnis", "eheimnis"})
        QCOMPARE(KennwortPruefen(m, e, schluessel), passt.toStdString() == e);

    // The renewal works on a copy, so the old field is still there to compare with.
    tMandant erneuert = m;
    // Success is also reported when the field cannot be converted and is kept.
    QVERIFY(KennwortErneuern(erneuert, schluessel));
    QCOMPARE(KennwortGesetzt(erneuert, schluessel), gesetzt);
    for (const char* e : {"", "Geheimnis", "eheimnis"})
        QCOMPARE(KennwortPruefen(erneuert, e, schluessel), passt.toStdString() == e);
    // With no entry known that fits, there is nothing to make a hash from: the twelve bytes stay
    // and no method is entered.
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
    // Three bytes are no valid file of any kind. That the name exists is enough to refuse, and
    // each of the three files counts alone.
    DateiSchreiben(pfad, {1, 2, 3});
    const auto vorher = ordnerAbbild(o);
    const std::string ordner = o.dir.path().toStdString();
    QCOMPARE(DemoVorhanden(ordner), pfad);
    QCOMPARE(DemoAnlegen(ordner, demo(5)),
             "Die Datei \"" + pfad + "\" existiert bereits; der Demo-Mandant wird nicht angelegt.");
    QVERIFY(!MandantOffen());
    vergleichen(ordnerAbbild(o), vorher);
    // The reason comes back as text and no box appears, so the command line can print it.
    QCOMPARE(b.Protokoll(), QString());
}

void TestBeschaedigt::demoUeberschreiben()
{
    Testordner o;
    SkriptBoxen b;
    const std::string ordner = o.dir.path().toStdString();
    QCOMPARE(DemoAnlegen(ordner, demo(30)), std::string());
    // A successful creation leaves the new client open; it is closed here so that the files can be
    // read and replaced.
    MandantSchliessen();
    QCOMPARE(DateiLesen(o.datei("Demo.JO")).size(), size_t(30 * 172));
    // A rollback file of the old journal must not land on the new one.
    DateiSchreiben(o.datei("Demo.JO-rueck"), std::vector<uint8_t>(600, 0x55));

    QCOMPARE(DemoAnlegen(ordner, demo(5, true)), std::string());
    QVERIFY(MandantOffen());
    // The open client must carry the final names, not those of files that were used while it was
    // being built.
    QCOMPARE(ManDateiname, o.datei("Demo.MA"));
    QCOMPARE(JouDateiname, o.datei("Demo.JO"));
    MandantSchliessen();
    // The exact list shows that neither the old rollback file nor anything temporary is left.
    QCOMPARE(QDir(o.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Demo.JO", "Demo.KT", "Demo.MA"}));
    QCOMPARE(DateiLesen(o.datei("Demo.JO")).size(), size_t(5 * 172));
    // The next document number follows the last booking: five bookings give 6.
    QCOMPARE(tMandant::Lesen(DateiLesen(o.datei("Demo.MA")).data()).Belegnummer, 6);
    Basisname = o.datei("Demo.MA");
    // Opening again from disk puts the new files through the checks for damaged records.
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
    // The demo writes its records in batches: a few dozen calls, most of
    // which a creation cannot do without.
    QVERIFY(fehlgeschlagen > 30);
}

void TestBeschaedigt::befehlszeile()
{
    Testordner o;
    // Returns the exit code. -99 for a program that did not finish and -98 for a crash cannot be
    // confused with the 0 and 1 expected below.
    auto lauf = [](const QStringList& argumente, QByteArray* fehler = nullptr) {
        QProcess p;
        p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
        // With its input closed, a program that asks a question gets the end of input at once and
        // does not wait for an answer.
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
    // The refusal also has to name the option that allows the replacement.
    QVERIFY2(fehler.contains("existiert bereits") && fehler.contains("--ueberschreiben"), fehler.constData());
    vergleichen(ordnerAbbild(d.toStdString()), vorher);
    QCOMPARE(lauf({"--demo", d, "--ueberschreiben", "--buchungen", "3"}, &fehler), 0);
    QCOMPARE(DateiLesen(o.datei("d/Demo.JO")).size(), size_t(3 * 172));
    QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden), QStringList({"Demo.JO", "Demo.KT", "Demo.MA"}));

    // A damaged journal is refused before anything is written.
    const auto ganz = ordnerAbbild(d.toStdString());
    // Only the status byte of the second booking changes; length and order stay as they were.
    satzAendern(o.datei("d/Demo.JO"), 1, 172, [](uint8_t* s) { s[12] = 7; });
    const auto beschaedigt = ordnerAbbild(d.toStdString());
    QCOMPARE(lauf({"--neu-berechnen", o.pfad("d/Demo.MA")}, &fehler), 1);
    QVERIFY2(fehler.contains("Demo.JO\" ist beschädigt: Satz 2 hat den Status 7 statt 3.") &&
                 fehler.contains("Die Saldi wurden nicht neu berechnet."),
             fehler.constData());
    vergleichen(ordnerAbbild(d.toStdString()), beschaedigt);
    // Proves that the snapshot notices this one byte; otherwise the comparison before it would say
    // nothing.
    QVERIFY(!(beschaedigt == ganz));
    // The journal is mended so that the next refusal can only come from the header.
    satzAendern(o.datei("d/Demo.JO"), 1, 172, [](uint8_t* s) { s[12] = 3; });

    // An emptied header is refused, not filled with zeros.
    QCOMPARE(::truncate(o.datei("d/Demo.MA").c_str(), 0), 0);
    QCOMPARE(lauf({"--neu-berechnen", o.pfad("d/Demo.MA")}, &fehler), 1);
    QVERIFY2(fehler.contains("ist leer"), fehler.constData());
    // Still empty: the refused run must not have written a header of its own.
    QCOMPARE(DateiLesen(o.datei("d/Demo.MA")).size(), size_t(0));
}

QTEST_APPLESS_MAIN(TestBeschaedigt)
#include "tst_beschaedigt.moc"
