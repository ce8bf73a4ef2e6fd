// Copying a client without a window: the three files equal byte for byte,
// over the open client, from a source without a journal, into a folder
// that does not exist, through a long path; SZDD files expanded to their
// exact bytes and damaged ones refused; a failure at every system call of
// the copy leaving the target as it was.
#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "client/Mandant.h"
#include "exchange/Dateioperation.h"
#include "exchange/Expansion.h"
#include "exchange/Mandantkopie.h"

namespace {

using Bytefolge = std::vector<uint8_t>;

QByteArray qb(const Bytefolge& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }
Bytefolge vb(const QByteArray& a) { return Bytefolge(a.begin(), a.end()); }

// An SZDD file built by hand: the header with the announced length, then
// groups of a flag byte (bit i set: item i is a literal byte) and up to
// eight items; a back reference is two bytes, the window position (12 bits)
// and the length - 3 (4 bits).
class Szdd {
public:
    explicit Szdd(uint32_t laenge, char modus = 'A')
    {
        for (uint8_t b : SzddKennung)
            kopf_.push_back(b);
        kopf_.push_back(uint8_t(modus));
        kopf_.push_back('_');
        for (int i = 0; i < 4; ++i)
            kopf_.push_back(uint8_t(laenge >> (8 * i)));
    }
    Szdd& lit(const std::string& s)
    {
        for (char c : s) {
            element();
            daten_[flag_] |= uint8_t(1u << anzahl_++);
            daten_.push_back(uint8_t(c));
        }
        return *this;
    }
    Szdd& ref(int position, int laenge)
    {
        element();
        ++anzahl_;
        daten_.push_back(uint8_t(position & 0xFF));
        daten_.push_back(uint8_t(((position >> 4) & 0xF0) | (laenge - 3)));
        return *this;
    }
    // A flag byte whose items the file does not hold any more.
    Szdd& offeneGruppe(uint8_t flags)
    {
        daten_.push_back(flags);
        anzahl_ = 8;
        return *this;
    }
    Szdd& roh(const std::string& s)
    {
        daten_.insert(daten_.end(), s.begin(), s.end());
        return *this;
    }
    QByteArray bytes() const { return qb(kopf_) + qb(daten_); }

private:
    void element()
    {
        if (anzahl_ == 8 || daten_.empty()) {
            flag_ = daten_.size();
            daten_.push_back(0);
            anzahl_ = 0;
        }
    }
    Bytefolge kopf_, daten_;
    size_t flag_ = 0;
    int anzahl_ = 8;
};

// Literals only, in groups of eight.
QByteArray nurLiterale(const QByteArray& inhalt)
{
    Szdd s(uint32_t(inhalt.size()));
    s.lit(inhalt.toStdString());
    return s.bytes();
}

TestKunde alterKunde()
{
    TestKunde k;
    k.name = "Alt AG";
    k.konten = {EinKonto("1000", '1', "Kasse", 40, 1)};
    k.buchungen = {EineBuchung("1000", "", 40, "Einlage", 1)};
    return k;
}
TestKunde sicherung()
{
    TestKunde k;
    k.name = "Sicherung GmbH";
    k.konten = {EinKonto("1000", '1', "Kasse", 250.5, 2), EinKonto("2000", '2', "Kreditoren", -250.5, 2)};
    k.buchungen = {EineBuchung("1000", "2000", 200, "Kauf", 1), EineBuchung("1000", "2000", 50.5, "Kauf", 2)};
    return k;
}

struct Kundendateien {
    QByteArray ma, kt, jo;
};
Kundendateien lesen(const std::string& basis)
{
    return {qb(DateiLesen(MandantDateiname(basis, "MA"))), qb(DateiLesen(MandantDateiname(basis, "KT"))),
            qb(DateiLesen(MandantDateiname(basis, "JO")))};
}
bool vorhanden(const std::string& pfad) { return std::filesystem::exists(pfad); }

// The files of a folder other than the clients' own: what a copy left.
QStringList fremdeDateien(const std::string& ordner)
{
    QStringList r;
    std::error_code f;
    for (const auto& e : std::filesystem::directory_iterator(ordner, f)) {
        if (e.is_directory())
            continue;
        const std::string n = e.path().filename().string();
        const QString name = QString::fromStdString(n);
        if (!name.endsWith(QLatin1String(".MA"), Qt::CaseInsensitive) &&
            !name.endsWith(QLatin1String(".KT"), Qt::CaseInsensitive) &&
            !name.endsWith(QLatin1String(".JO"), Qt::CaseInsensitive))
            r << name;
    }
    r.sort();
    return r;
}

// The copy's system calls, counted; the n-th fails with EIO. At the moment
// of the failure, before any file was renamed into place, the target's
// files are checked against their old contents.
struct Kopierfehler {
    static inline int64_t aufrufe = 0, fehlerBei = 0;
    static inline bool ausgeloest = false, umbenannt = false;
    static inline std::string zielBasis;
    static inline Kundendateien alt;
    static inline QStringList momentFehler;

    static bool fehlt()
    {
        if (++aufrufe != fehlerBei)
            return false;
        ausgeloest = true;
        if (!umbenannt) {
            const Kundendateien jetzt = lesen(zielBasis);
            if (jetzt.ma != alt.ma || jetzt.kt != alt.kt || jetzt.jo != alt.jo)
                momentFehler << QStringLiteral("Aufruf %1: Ziel schon verändert").arg(aufrufe);
        }
        errno = EIO;
        return true;
    }
    static void installieren()
    {
        const tKopierSystem& s = KopierSystemStandard();
        static tKopierSystem standard = s;
        standard = s;
        kopierSys.open = [](const char* p, int f, mode_t m) { return fehlt() ? -1 : standard.open(p, f, m); };
        kopierSys.close = [](int fd) {
            if (fehlt()) {
                standard.close(fd);
                return -1;
            }
            return standard.close(fd);
        };
        kopierSys.read = [](int fd, void* b, size_t n) { return fehlt() ? ssize_t(-1) : standard.read(fd, b, n); };
        kopierSys.write = [](int fd, const void* b, size_t n) {
            return fehlt() ? ssize_t(-1) : standard.write(fd, b, n);
        };
        kopierSys.lseek = [](int fd, off_t s, int a) { return fehlt() ? off_t(-1) : standard.lseek(fd, s, a); };
        kopierSys.fdatasync = [](int fd) { return fehlt() ? -1 : standard.fdatasync(fd); };
        kopierSys.fsync = [](int fd) { return fehlt() ? -1 : standard.fsync(fd); };
        kopierSys.rename = [](const char* a, const char* b) {
            if (fehlt())
                return -1;
            const int r = standard.rename(a, b);
            umbenannt = umbenannt || r == 0;
            return r;
        };
        kopierSys.link = [](const char* a, const char* b) { return fehlt() ? -1 : standard.link(a, b); };
        kopierSys.unlink = [](const char* p) { return fehlt() ? -1 : standard.unlink(p); };
        kopierSys.stat = [](const char* p, struct stat* st) { return fehlt() ? -1 : standard.stat(p, st); };
    }
    static void zuruecksetzen(int64_t n)
    {
        aufrufe = 0;
        fehlerBei = n;
        ausgeloest = umbenannt = false;
    }
};

}  // namespace

class TestMandantkopie : public QObject, Testplatz {
    Q_OBJECT
private slots:
    void init() { anlegen(); }
    void cleanup()
    {
        kopierSys = KopierSystemStandard();
        abbauen();
    }

    void kopieren_data();
    void kopieren();
    void expandieren_data();
    void expandieren();
    void szddAbgelehnt_data();
    void szddAbgelehnt();
    void fehlerBeiJedemAufruf();
};

void TestMandantkopie::kopieren_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ohneJournal");
    QTest::addColumn<QString>("ziel");  // the target's header, under the test folder
    QTest::addColumn<bool>("zielOffen");
    QTest::addColumn<QString>("fehler");  // the error's file (empty: none), under the test folder

    const QString lang = QStringLiteral("ein/recht/langer/Ordnername/damit/der/Pfad/sicher/über/79/Zeichen/hinaus/"
                                        "reicht/Mandant mit Leerzeichen.MA");
    QTest::newRow("in einen anderen Ordner") << "MK" << false << "ziel/Neu.MA" << false << "";
    QTest::newRow("Sicherung über den offenen Mandanten") << "MR" << false << "Kunde.MA" << true << "";
    QTest::newRow("Sicherung ohne Journal") << "MR" << true << "Kunde.MA" << true << "quelle/Sich.JO";
    QTest::newRow("Zielordner fehlt") << "MK" << false << "fehlt/Neu.MA" << false << "fehlt/Neu.MA";
    QTest::newRow("Pfad über 79 Zeichen") << "MB" << false << lang << false << "";
    QTest::newRow("kleine Endungen") << "MK" << false << "ziel/neu.ma" << false << "";
}

// The copy through the operation of the file dialog: the three files equal
// the source, or, on a failure, the error names the file and the target is
// as it was, without files left beside it.
void TestMandantkopie::kopieren()
{
    QFETCH(QString, code);
    QFETCH(bool, ohneJournal);
    QFETCH(QString, ziel);
    QFETCH(bool, zielOffen);
    QFETCH(QString, fehler);
    const std::string wurzel = ordner->datei("") + "/";
    std::filesystem::create_directories(wurzel + "quelle");
    std::filesystem::create_directories(wurzel + "ziel");
    std::filesystem::create_directories(std::filesystem::path(wurzel + ziel.toStdString()).parent_path());
    if (ziel.contains(QLatin1String("fehlt")))
        std::filesystem::remove_all(wurzel + "fehlt");

    const std::string quelle = wurzel + "quelle/Sich.MA";
    {
        Testordner bau;
        KundeBauen(bau, "Sich", sicherung());
        for (const char* e : {"MA", "KT", "JO"})
            if (!(ohneJournal && std::string(e) == "JO"))
                std::filesystem::copy_file(bau.datei(std::string("Sich.") + e), wurzel + "quelle/Sich." + e);
    }
    const Kundendateien quelldateien = lesen(quelle);
    const std::string zielpfad = wurzel + ziel.toStdString();
    if (zielOffen)
        QVERIFY(KundeOeffnen(*ordner, alterKunde()));
    QCOMPARE(MandantOffen(), zielOffen);
    const Kundendateien vorher = lesen(zielpfad);

    QString geworfen;
    try {
        QVERIFY(DateioperationAusfuehren(code.toStdString(), quelle, zielpfad, "Mandant kopieren"));
    } catch (const tKopierfehler& e) {
        geworfen = QString::fromStdString(e.what());
    }
    QVERIFY(!MandantOffen());
    const Kundendateien nachher = lesen(zielpfad);
    const std::string zielordner = std::filesystem::path(zielpfad).parent_path().string();
    if (fehler.isEmpty()) {
        QCOMPARE(geworfen, QString());
        QCOMPARE(boxen->ProtokollAbholen(), QStringLiteral("Hinweis: Mandant kopiert!"));
        QCOMPARE(nachher.ma, quelldateien.ma);
        QCOMPARE(nachher.kt, quelldateien.kt);
        QCOMPARE(nachher.jo, quelldateien.jo);
    } else {
        const std::string datei = wurzel + fehler.toStdString();
        const QString erwartet = QString::fromStdString(fehler.endsWith(QLatin1String(".JO")) ? QuelleFehlerText(datei)
                                                                                              : ZielFehlerText(datei));
        QCOMPARE(geworfen, erwartet);
        QCOMPARE(boxen->ProtokollAbholen(), QString());
        QCOMPARE(nachher.ma, vorher.ma);
        QCOMPARE(nachher.kt, vorher.kt);
        QCOMPARE(nachher.jo, vorher.jo);
        QCOMPARE(vorhanden(zielordner), !ziel.contains(QLatin1String("fehlt")));
    }
    if (vorhanden(zielordner))
        QCOMPARE(fremdeDateien(zielordner), QStringList());
    if (zielOffen && fehler.isEmpty()) {
        // Opened again, the client is the backup.
        Basisname = zielpfad;
        QVERIFY(MandantOeffnen());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(ManPuffer) + 4, 14), QByteArray("Sicherung GmbH"));
    }
}

void TestMandantkopie::expandieren_data()
{
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QByteArray>("inhalt");

    QTest::newRow("nur Literale") << Szdd(8).lit("ABCDEFGH").bytes() << QByteArray("ABCDEFGH");
    // The window starts at 4096 - 16; a reference may overlap what it copies.
    QTest::newRow("Rückverweise") << Szdd(16).lit("abc").ref(4080, 9).lit("X").ref(4082, 3).bytes()
                                  << QByteArray("abcabcabcabcXcab");
    QTest::newRow("Rückverweis auf das leere Fenster") << Szdd(6).ref(0, 4).lit("ab").bytes() << QByteArray("    ab");
    QTest::newRow("Ende mitten in einer Gruppe")
        << Szdd(11).lit("12345678").offeneGruppe(0xFF).roh("9AB").bytes() << QByteArray("123456789AB");
    QByteArray lang;
    for (int i = 0; i < 10000; ++i)
        lang += char(i % 251);
    QTest::newRow("mehr als ein Fenster") << nurLiterale(lang) << lang;
    QTest::newRow("leer") << Szdd(0).bytes() << QByteArray();
    // Only the whole mark makes an SZDD file; anything else is copied.
    QTest::newRow("halbe Kennung") << QByteArray("SZDD\x88\xF0\x27\x34rest") << QByteArray("SZDD\x88\xF0\x27\x34rest");
    QTest::newRow("kurze Datei") << QByteArray("SZ") << QByteArray("SZ");
}

void TestMandantkopie::expandieren()
{
    QFETCH(QByteArray, datei);
    QFETCH(QByteArray, inhalt);
    const std::string quelle = ordner->datei("q.bin"), ziel = ordner->datei("z.bin");
    DateiSchreiben(quelle, vb(datei));
    DateiKopieren(quelle, ziel, ziel);
    QCOMPARE(qb(DateiLesen(ziel)), inhalt);
}

void TestMandantkopie::szddAbgelehnt_data()
{
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QString>("grund");

    QTest::newRow("abgeschnitten") << Szdd(12).lit("abc").bytes() << "unvollständig";
    QTest::newRow("Kopf unvollständig") << Szdd(3).bytes().left(10) << "beschädigt";
    QTest::newRow("unbekannte Kompression") << Szdd(3, 'B').lit("abc").bytes() << "beschädigt";
    QTest::newRow("mehr Daten als angekündigt") << Szdd(3).lit("abcdefgh").bytes() << "beschädigt";
}

// Refused with the copy's error and the reason, and the client the file
// was to replace stays as it was.
void TestMandantkopie::szddAbgelehnt()
{
    QFETCH(QByteArray, datei);
    QFETCH(QString, grund);
    Testordner bau;
    const std::string quelle = KundeBauen(bau, "Sich", sicherung());
    DateiSchreiben(bau.datei("Sich.KT"), vb(datei));
    const std::string ziel = KundeBauen(*ordner, "Kunde", alterKunde());
    const Kundendateien vorher = lesen(ziel);
    QString geworfen;
    try {
        MandantKopieren(quelle, ziel);
    } catch (const tKopierfehler& e) {
        geworfen = QString::fromStdString(e.what());
    }
    const QStringList zeilen = geworfen.split(QLatin1Char('\n'));
    QCOMPARE(zeilen.size(), 2);
    QCOMPARE(zeilen[0], QString::fromStdString(KopierFehlerText(bau.datei("Sich.KT"))));
    QVERIFY2(zeilen[1].contains(grund), qPrintable(zeilen[1]));
    const Kundendateien nachher = lesen(ziel);
    QCOMPARE(nachher.ma, vorher.ma);
    QCOMPARE(nachher.kt, vorher.kt);
    QCOMPARE(nachher.jo, vorher.jo);
    QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
}

// A backup whose account file is compressed restored over a client, the
// n-th system call failing, n = 1, 2, ... until the copy runs through: each
// failure leaves the client as it was and nothing beside it; the copy that
// runs through gives the backup.
void TestMandantkopie::fehlerBeiJedemAufruf()
{
    Testordner bau;
    const std::string quelle = KundeBauen(bau, "Sich", sicherung());
    const Kundendateien sich = lesen(quelle);
    DateiSchreiben(bau.datei("Sich.KT"), vb(nurLiterale(sich.kt)));
    const std::string ziel = KundeBauen(*ordner, "Kunde", alterKunde());
    const Kundendateien alt = lesen(ziel);
    Kopierfehler::zielBasis = ziel;
    Kopierfehler::alt = alt;
    Kopierfehler::momentFehler.clear();
    Kopierfehler::installieren();
    int64_t n = 1;
    for (;; ++n) {
        QVERIFY2(n < 10000, "kein Ende");
        Kopierfehler::zuruecksetzen(n);
        bool fehlgeschlagen = false;
        try {
            MandantKopieren(quelle, ziel);
        } catch (const tKopierfehler&) {
            fehlgeschlagen = true;
        }
        const Kundendateien jetzt = lesen(ziel);
        const QByteArray fall = QByteArray::number(n);
        if (!Kopierfehler::ausgeloest) {
            QVERIFY(!fehlgeschlagen);
            QCOMPARE(jetzt.ma, sich.ma);
            QCOMPARE(jetzt.kt, sich.kt);
            QCOMPARE(jetzt.jo, sich.jo);
            break;
        }
        if (fehlgeschlagen) {
            QVERIFY2(jetzt.ma == alt.ma && jetzt.kt == alt.kt && jetzt.jo == alt.jo, fall);
            QVERIFY2(fremdeDateien(ordner->datei("")).isEmpty(),
                     fall + " " + fremdeDateien(ordner->datei("")).join(QLatin1Char(' ')).toUtf8());
        } else {
            // A failure after the files were in place (removing the old
            // files' second names): the copy holds.
            QVERIFY2(jetzt.ma == sich.ma && jetzt.kt == sich.kt && jetzt.jo == sich.jo, fall);
            // Back to the old client for the next round.
            kopierSys = KopierSystemStandard();
            for (const QString& rest : fremdeDateien(ordner->datei("")))
                std::filesystem::remove(ordner->datei(rest.toStdString()));
            DateiSchreiben(ordner->datei("Kunde.MA"), vb(alt.ma));
            DateiSchreiben(ordner->datei("Kunde.KT"), vb(alt.kt));
            DateiSchreiben(ordner->datei("Kunde.JO"), vb(alt.jo));
            Kopierfehler::installieren();
        }
    }
    QCOMPARE(Kopierfehler::momentFehler, QStringList());
}

QTEST_GUILESS_MAIN(TestMandantkopie)
#include "tst_mandantkopie.moc"
