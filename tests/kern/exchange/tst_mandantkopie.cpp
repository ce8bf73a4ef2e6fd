// Copying a client without a window: the three files equal byte for byte,
// over the open client, from a source without a journal, into a folder
// that does not exist, through a long path; SZDD files expanded to their
// exact bytes (in large blocks) and damaged ones refused; hostile sources
// (devices, FIFOs, folders, random and damaged files) refused with the
// target as it was; a failure at every system call of the copy, and a kill
// before every one, leaving the target all old or all new; what an
// interrupted swap left put right by the next opening; the files beside a
// client carried; the rights of the files made.
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "client/Mandantdateien.h"
#include "exchange/Dateioperation.h"
#include "exchange/Expansion.h"
#include "exchange/Mandantkopie.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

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

// The files of a folder other than the clients' own (the three record
// files and the companion PR of the tests): what a copy left.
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
            !name.endsWith(QLatin1String(".JO"), Qt::CaseInsensitive) &&
            !name.endsWith(QLatin1String(".PR"), Qt::CaseInsensitive))
            r << name;
    }
    r.sort();
    return r;
}

// Random bytes, the same on every run.
Bytefolge zufall(size_t n, unsigned saat)
{
    std::mt19937 z(saat);
    Bytefolge b(n);
    for (uint8_t& c : b)
        c = uint8_t(z());
    return b;
}

// A change of a client's files, given the path of its header file.
using Quellaenderung = Dateiaenderung;

std::string datei(const std::string& kopf, const char* endung) { return MandantDateiname(kopf, endung); }

Quellaenderung ersetzt(const char* endung, const Bytefolge& inhalt)
{
    return [=](const std::string& kopf) { DateiSchreiben(datei(kopf, endung), inhalt); };
}

// The files of the client kopf, the companion PR with them when it is there.
struct Stand {
    QByteArray ma, kt, jo, pr;
    bool prDa = false;
    bool operator==(const Stand& a) const
    {
        return ma == a.ma && kt == a.kt && jo == a.jo && prDa == a.prDa && pr == a.pr;
    }
};
Stand standVon(const std::string& kopf)
{
    Stand s;
    s.ma = qb(DateiLesen(datei(kopf, "MA")));
    s.kt = qb(DateiLesen(datei(kopf, "KT")));
    s.jo = qb(DateiLesen(datei(kopf, "JO")));
    s.prDa = vorhanden(datei(kopf, "PR"));
    if (s.prDa)
        s.pr = qb(DateiLesen(datei(kopf, "PR")));
    return s;
}
void standSchreiben(const std::string& kopf, const Stand& s)
{
    DateiSchreiben(datei(kopf, "MA"), vb(s.ma));
    DateiSchreiben(datei(kopf, "KT"), vb(s.kt));
    DateiSchreiben(datei(kopf, "JO"), vb(s.jo));
    std::filesystem::remove(datei(kopf, "PR"));
    if (s.prDa)
        DateiSchreiben(datei(kopf, "PR"), vb(s.pr));
}

// A companion for the tests: the client's files know none yet.
constexpr tBegleitdatei protokoll[] = {{"PR", "Protokoll der Änderungen"}};

mode_t rechteVon(const std::string& pfad)
{
    struct stat st {};
    return ::stat(pfad.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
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
        const tDateisystem& s = DateisystemStandard();
        static tDateisystem standard = s;
        standard = s;
        dateiSys.open = [](const char* p, int f, mode_t m) { return fehlt() ? -1 : standard.open(p, f, m); };
        dateiSys.close = [](int fd) {
            if (fehlt()) {
                standard.close(fd);
                return -1;
            }
            return standard.close(fd);
        };
        dateiSys.pread = [](int fd, void* b, size_t n, off_t o) {
            return fehlt() ? ssize_t(-1) : standard.pread(fd, b, n, o);
        };
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t o) {
            return fehlt() ? ssize_t(-1) : standard.pwrite(fd, b, n, o);
        };
        dateiSys.fdatasync = [](int fd) { return fehlt() ? -1 : standard.fdatasync(fd); };
        dateiSys.fsync = [](int fd) { return fehlt() ? -1 : standard.fsync(fd); };
        dateiSys.rename = [](const char* a, const char* b) {
            if (fehlt())
                return -1;
            const int r = standard.rename(a, b);
            umbenannt = umbenannt || r == 0;
            return r;
        };
        dateiSys.unlink = [](const char* p) { return fehlt() ? -1 : standard.unlink(p); };
        dateiSys.stat = [](const char* p, struct stat* st) { return fehlt() ? -1 : standard.stat(p, st); };
        dateiSys.fstat = [](int fd, struct stat* st) { return fehlt() ? -1 : standard.fstat(fd, st); };
        dateiSys.fchmod = [](int fd, mode_t m) { return fehlt() ? -1 : standard.fchmod(fd, m); };
        dateiSys.fchown = [](int fd, uid_t u, gid_t g) { return fehlt() ? -1 : standard.fchown(fd, u, g); };
    }
    static void zuruecksetzen(int64_t n)
    {
        aufrufe = 0;
        fehlerBei = n;
        ausgeloest = umbenannt = false;
    }
};

// Kills the process before the n-th system call of the copy (in a child
// of the test).
struct Toeten {
    static inline int64_t aufrufe = 0, bei = 0;
    static void vielleicht()
    {
        if (++aufrufe == bei)
            ::kill(::getpid(), SIGKILL);
    }
    static void installieren(int64_t nummer)
    {
        aufrufe = 0;
        bei = nummer;
        static tDateisystem s;
        s = DateisystemStandard();
        dateiSys.open = [](const char* p, int f, mode_t m) { return vielleicht(), s.open(p, f, m); };
        dateiSys.close = [](int fd) { return vielleicht(), s.close(fd); };
        dateiSys.pread = [](int fd, void* b, size_t n, off_t o) { return vielleicht(), s.pread(fd, b, n, o); };
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t o) { return vielleicht(), s.pwrite(fd, b, n, o); };
        dateiSys.fdatasync = [](int fd) { return vielleicht(), s.fdatasync(fd); };
        dateiSys.fsync = [](int fd) { return vielleicht(), s.fsync(fd); };
        dateiSys.rename = [](const char* a, const char* b) { return vielleicht(), s.rename(a, b); };
        dateiSys.unlink = [](const char* p) { return vielleicht(), s.unlink(p); };
        dateiSys.stat = [](const char* p, struct stat* st) { return vielleicht(), s.stat(p, st); };
        dateiSys.fstat = [](int fd, struct stat* st) { return vielleicht(), s.fstat(fd, st); };
        dateiSys.fchmod = [](int fd, mode_t m) { return vielleicht(), s.fchmod(fd, m); };
        dateiSys.fchown = [](int fd, uid_t u, gid_t g) { return vielleicht(), s.fchown(fd, u, g); };
    }
};

// The write calls of the copy, counted.
struct Schreibzaehler {
    static inline int64_t aufrufe = 0;
    static void installieren()
    {
        aufrufe = 0;
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t o) {
            ++aufrufe;
            return DateisystemStandard().pwrite(fd, b, n, o);
        };
    }
};

}  // namespace

class TestMandantkopie : public QObject, Testplatz {
    Q_OBJECT
private slots:
    void initTestCase() { BetraegeErzeugen(); }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init() { anlegen(); }
    void cleanup()
    {
        dateiSys = DateisystemStandard();
        abbauen();
    }

    void kopieren_data();
    void kopieren();
    void expandieren_data();
    void expandieren();
    void szddAbgelehnt_data();
    void szddAbgelehnt();
    void fehlerBeiJedemAufruf();
    void datentraegerVoll_data();
    void datentraegerVoll();
    void expansionInBloecken();
    void feindlicheQuelle_data();
    void feindlicheQuelle();
    void getoetetBeiJedemAufruf_data();
    void getoetetBeiJedemAufruf();
    void liegengebliebenes_data();
    void liegengebliebenes();
    void begleitdateien_data();
    void begleitdateien();
    void rechte_data();
    void rechte();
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
            dateiSys = DateisystemStandard();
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

void TestMandantkopie::datentraegerVoll_data()
{
    QTest::addColumn<QString>("datei");    // the file whose first write finds the disk full
    QTest::addColumn<bool>("gepackt");     // the source's account file is SZDD-compressed
    QTest::addColumn<QString>("genannt");  // the file the sentence names
    QTest::addColumn<int>("fehler");
    QTest::newRow("Kopf") << "Kunde.MA-neu" << false << "Kunde.MA" << ENOSPC;
    QTest::newRow("Journal") << "Kunde.JO-neu" << false << "Kunde.JO" << ENOSPC;
    QTest::newRow("Journal, Kontingent erschöpft") << "Kunde.JO-neu" << false << "Kunde.JO" << EDQUOT;
    QTest::newRow("Kontendatei entpackt") << "Kunde.KT-neu" << true << "Kunde.KT" << ENOSPC;
    QTest::newRow("Marke des Wechsels") << "Kunde.MA-wechsel" << false << "Kunde.MA-wechsel" << ENOSPC;
}

// A copy whose writes find the disk full (or the user's quota used up)
// says so, naming the target's file, and leaves the target as it was and
// nothing beside it.
void TestMandantkopie::datentraegerVoll()
{
    QFETCH(QString, datei);
    QFETCH(bool, gepackt);
    QFETCH(QString, genannt);
    QFETCH(int, fehler);
    Testordner bau;
    const std::string quelle = KundeBauen(bau, "Sich", sicherung());
    if (gepackt)
        DateiSchreiben(bau.datei("Sich.KT"), vb(nurLiterale(lesen(quelle).kt)));
    const std::string ziel = KundeBauen(*ordner, "Kunde", alterKunde());
    const Kundendateien alt = lesen(ziel);
    const std::string voll = ordner->datei(datei.toStdString());
    QString geworfen;
    {
        Aufruffehler f(1, fehler);
        f.zaehlt = [&voll](const char* name, int fd, const std::string&) {
            return std::string(name) == "pwrite" && Aufruffehler::PfadVon(fd) == voll;
        };
        try {
            MandantKopieren(quelle, ziel);
        } catch (const tKopierfehler& e) {
            geworfen = QString::fromStdString(e.what());
        }
        QVERIFY(f.ausgeloest);
    }
    QCOMPARE(geworfen.section('\n', 1),
             QStringLiteral("Auf dem Datenträger ist kein Platz mehr: Die Datei \"%1\" konnte nicht geschrieben "
                            "werden.")
                 .arg(ordner->pfad(genannt)));
    const Kundendateien jetzt = lesen(ziel);
    QVERIFY(jetzt.ma == alt.ma && jetzt.kt == alt.kt && jetzt.jo == alt.jo);
    QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
}

// An SZDD file of 300 kB, which the decoder hands over a byte at a time,
// reaches the target in a few large writes.
void TestMandantkopie::expansionInBloecken()
{
    QByteArray inhalt;
    for (int i = 0; i < 300000; ++i)
        inhalt += char('A' + i % 23);
    const std::string quelle = ordner->datei("q.bin"), ziel = ordner->datei("z.bin");
    DateiSchreiben(quelle, vb(nurLiterale(inhalt)));
    Schreibzaehler::installieren();
    DateiKopieren(quelle, ziel, ziel);
    QCOMPARE(qb(DateiLesen(ziel)), inhalt);
    QVERIFY2(Schreibzaehler::aufrufe <= 8, qPrintable(QString::number(Schreibzaehler::aufrufe)));
}

void TestMandantkopie::feindlicheQuelle_data()
{
    QTest::addColumn<Quellaenderung>("aenderung");
    QTest::addColumn<QString>("datei");  // the source file the error names
    QTest::addColumn<QString>("grund");  // part of the error's second line

    auto verweis = [](const char* endung, const char* auf) {
        return Quellaenderung([=](const std::string& kopf) {
            std::filesystem::remove(datei(kopf, endung));
            std::filesystem::create_symlink(auf, datei(kopf, endung));
        });
    };
    QTest::newRow("Journal verweist auf /dev/zero") << verweis("JO", "/dev/zero") << "JO"
                                                    << "ist ein Gerät.";
    QTest::newRow("Konten verweisen auf /dev/null") << verweis("KT", "/dev/null") << "KT"
                                                    << "ist ein Gerät.";
    QTest::newRow("Konten als FIFO") << Quellaenderung([](const std::string& kopf) {
        std::filesystem::remove(datei(kopf, "KT"));
        QCOMPARE(::mkfifo(datei(kopf, "KT").c_str(), 0600), 0);
    }) << "KT"
                                     << "ist eine benannte Pipe (FIFO).";
    QTest::newRow("Kopf als Ordner") << Quellaenderung([](const std::string& kopf) {
        std::filesystem::remove(datei(kopf, "MA"));
        std::filesystem::create_directory(datei(kopf, "MA"));
    }) << "MA"
                                     << "ist ein Ordner.";
    Bytefolge fremd = zufall(240, 1);
    fremd[2] = 7;
    fremd[3] = 0;
    QTest::newRow("Kopf aus Zufallsbytes") << ersetzt("MA", fremd) << "MA"
                                           << "Falsches Dateiformat!";
    QTest::newRow("Kopf leer") << ersetzt("MA", {}) << "MA"
                               << "ist leer";
    QTest::newRow("zwei Kopfsätze") << Quellaenderung([](const std::string& kopf) {
        Bytefolge b = DateiLesen(datei(kopf, "MA"));
        b.insert(b.end(), b.begin(), b.end());
        DateiSchreiben(datei(kopf, "MA"), b);
    }) << "MA"
                                    << "statt eines Kopfsatzes";
    QTest::newRow("Passwort-Hash über den Grenzen") << Quellaenderung([](const std::string& kopf) {
        KopfAendern(datei(kopf, "MA"), [](tMandant& m) {
            m.Kennwort.Verfahren = kennwortArgon2id;
            m.Kennwort.Opslimit = 4000000000u;
            m.Kennwort.MemlimitKiB = 4000000000u;
        });
    }) << "MA"
                                                    << "Passwort-Hash verlangt";
    QTest::newRow("Konten aus Zufallsbytes") << ersetzt("KT", zufall(5 * 192, 2)) << "KT"
                                             << "ist beschädigt";
    QTest::newRow("Konten ohne Sammelkonto") << ersetzt("KT", KontoBytes(EinKonto("1000", '1', "Kasse", 1, 0))) << "KT"
                                             << "Das Sammelkonto fehlt";
    QTest::newRow("Journal aus Zufallsbytes") << ersetzt("JO", zufall(3 * 172, 3)) << "JO"
                                              << "ist beschädigt";
    QTest::newRow("Journal mit halbem Satz") << Quellaenderung([](const std::string& kopf) {
        Bytefolge b = DateiLesen(datei(kopf, "JO"));
        b.resize(b.size() + 80, 0);
        DateiSchreiben(datei(kopf, "JO"), b);
    }) << "JO"
                                             << "kein Vielfaches der Satzlänge";
    QTest::newRow("Journal über 2 GiB") << Quellaenderung([](const std::string& kopf) {
        QCOMPARE(::truncate(datei(kopf, "JO").c_str(), off_t(1) << 31), 0);
    }) << "JO"
                                        << "grösser als die 2 GiB";
    QTest::newRow("gepackte Konten aus Zufallsdaten") << ersetzt("KT", vb(nurLiterale(qb(zufall(5 * 192, 4))))) << "KT"
                                                      << "ist beschädigt";
    QTest::newRow("gepackte Konten nennen 4 GiB") << ersetzt("KT", vb(Szdd(0xFFFFFFFFu).lit("abc").bytes())) << "KT"
                                                  << "4294967295 Bytes";
}

// Each hostile source is refused, without blocking and without copying
// without end, before the target is touched: its files stay byte for byte,
// nothing stays beside them, and the client still opens.
void TestMandantkopie::feindlicheQuelle()
{
    QFETCH(Quellaenderung, aenderung);
    QFETCH(QString, datei);
    QFETCH(QString, grund);
    Testordner bau;
    const std::string quelle = KundeBauen(bau, "Sich", sicherung());
    aenderung(quelle);
    const std::string ziel = KundeBauen(*ordner, "Kunde", alterKunde());
    const Kundendateien vorher = lesen(ziel);
    QString geworfen;
    try {
        MandantKopieren(quelle, ziel);
    } catch (const tKopierfehler& e) {
        geworfen = QString::fromStdString(e.what());
    }
    const QString name = QString::fromStdString(::datei(quelle, datei.toLatin1().constData()));
    QVERIFY2(geworfen.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1Char('"') + name + QLatin1Char('"')),
             qPrintable(geworfen));
    QVERIFY2(geworfen.section(QLatin1Char('\n'), 1).contains(grund), qPrintable(geworfen));
    const Kundendateien nachher = lesen(ziel);
    QCOMPARE(nachher.ma, vorher.ma);
    QCOMPARE(nachher.kt, vorher.kt);
    QCOMPARE(nachher.jo, vorher.jo);
    QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
    Basisname = ziel;
    QVERIFY(MandantOeffnen());
}

void TestMandantkopie::getoetetBeiJedemAufruf_data()
{
    QTest::addColumn<QString>("danach");  // "öffnen", "kopieren": what puts it right
    QTest::addColumn<bool>("gepackt");    // the source's account file in SZDD
    QTest::addColumn<bool>("begleiter");  // with the companion PR on both sides

    QTest::newRow("wieder geöffnet") << "öffnen" << false << false;
    QTest::newRow("noch einmal kopiert") << "kopieren" << false << false;
    QTest::newRow("gepackte Sicherung") << "öffnen" << true << false;
    QTest::newRow("mit Begleitdatei") << "kopieren" << false << true;
}

// A restore over a client, killed before its n-th system call, n = 1, 2,
// ... until it runs through. At the moment of the kill the target's files
// are all old or all new unless the swap was decided (its marker is
// there); once it is opened or copied again they are all old or all new,
// and nothing stays beside them.
void TestMandantkopie::getoetetBeiJedemAufruf()
{
    QFETCH(QString, danach);
    QFETCH(bool, gepackt);
    QFETCH(bool, begleiter);
    const std::span<const tBegleitdatei> b = begleiter ? std::span<const tBegleitdatei>(protokoll) : Begleitdateien;
    Testordner bau;
    const std::string quelle = KundeBauen(bau, "Sich", sicherung());
    const std::string ziel = KundeBauen(*ordner, "Kunde", alterKunde());
    if (begleiter) {
        DateiSchreiben(datei(quelle, "PR"), vb("neues Protokoll"));
        DateiSchreiben(datei(ziel, "PR"), vb("altes Protokoll"));
    }
    const Stand neu = standVon(quelle), alt = standVon(ziel);
    if (gepackt)
        DateiSchreiben(datei(quelle, "KT"), vb(nurLiterale(neu.kt)));

    int64_t n = 1;
    int getoetet = 0, entschieden = 0;
    for (;; ++n) {
        QVERIFY2(n < 5000, "kein Ende");
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            Toeten::installieren(n);
            try {
                MandantKopieren(quelle, ziel, b);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        const QByteArray fall = "Aufruf " + QByteArray::number(n);
        if (WIFEXITED(status)) {
            QVERIFY2(WEXITSTATUS(status) == 0, fall + ": die Kopie schlug fehl");
            QVERIFY2(standVon(ziel) == neu, fall);
            QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
            break;
        }
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, fall);
        ++getoetet;
        const bool markeDa = vorhanden(WechselMarke(ziel));
        entschieden += markeDa;
        const Stand moment = standVon(ziel);
        if (!markeDa)
            QVERIFY2(moment == alt || moment == neu, fall + ": ohne Marke alte und neue Dateien gemischt");

        if (danach == QLatin1String("öffnen")) {
            Basisname = ziel;
            QVERIFY2(MandantOeffnen(), fall + " " + boxen->ProtokollAbholen().toUtf8());
            MandantSchliessen();
            const Stand jetzt = standVon(ziel);
            QVERIFY2(jetzt == alt || jetzt == neu, fall + ": alte und neue Dateien gemischt");
        } else {
            MandantKopieren(quelle, ziel, b);
            QVERIFY2(standVon(ziel) == neu, fall);
        }
        QVERIFY2(fremdeDateien(ordner->datei("")).isEmpty(),
                 fall + " " + fremdeDateien(ordner->datei("")).join(QLatin1Char(' ')).toUtf8());
        standSchreiben(ziel, alt);
    }
    // Killed before the marker and while it stood.
    QVERIFY(getoetet > 20);
    QVERIFY(entschieden > 0);
}

// What an interrupted swap leaves beside the target, with the contents of
// the old client (alt) and the new one (neu), and which of the two the
// next opening makes of it.
struct Liegengeblieben {
    std::string kopf;
    Kundendateien alt, neu;
    std::string d(const char* endung) const { return datei(kopf, endung); }
    void neuDaneben(const char* endung, const QByteArray& inhalt) const
    {
        DateiSchreiben(WechselNeuName(d(endung)), vb(inhalt));
    }
    void marke(const QByteArray& inhalt) const { DateiSchreiben(WechselMarke(kopf), vb(inhalt)); }
};
using Liegenlassen = std::function<void(const Liegengeblieben&)>;
Q_DECLARE_METATYPE(Liegenlassen)

void TestMandantkopie::liegengebliebenes_data()
{
    QTest::addColumn<Liegenlassen>("liegen");
    QTest::addColumn<bool>("neu");  // the opening makes the new client of it, else the old one

    QTest::newRow("Kopie vor der Marke") << Liegenlassen([](const Liegengeblieben& l) {
        l.neuDaneben("KT", l.neu.kt);
        l.neuDaneben("MA", l.neu.ma.left(100));
    }) << false;
    QTest::newRow("Marke ohne Ende") << Liegenlassen([](const Liegengeblieben& l) {
        l.neuDaneben("KT", l.neu.kt);
        l.neuDaneben("JO", l.neu.jo);
        l.neuDaneben("MA", l.neu.ma);
        l.marke("fibu-wechsel 1\nersetzen KT\nersetzen JO\nerse");
    }) << false;
    QTest::newRow("fremde Marke") << Liegenlassen([](const Liegengeblieben& l) {
        l.neuDaneben("KT", l.neu.kt);
        l.marke("fibu-wechsel 1\nersetzen ../../KT\nende\n");
    }) << false;
    QTest::newRow("Marke, Konten schon ersetzt") << Liegenlassen([](const Liegengeblieben& l) {
        DateiSchreiben(l.d("KT"), vb(l.neu.kt));
        l.neuDaneben("JO", l.neu.jo);
        l.neuDaneben("MA", l.neu.ma);
        l.marke("fibu-wechsel 1\nersetzen KT\nersetzen JO\nersetzen MA\nende\n");
    }) << true;
    QTest::newRow("Marke, alles ersetzt") << Liegenlassen([](const Liegengeblieben& l) {
        DateiSchreiben(l.d("KT"), vb(l.neu.kt));
        DateiSchreiben(l.d("JO"), vb(l.neu.jo));
        DateiSchreiben(l.d("MA"), vb(l.neu.ma));
        l.marke("fibu-wechsel 1\nersetzen KT\nersetzen JO\nersetzen MA\nende\n");
    }) << true;
    // An older copy kept the old files under "-alt" and had no marker.
    QTest::newRow("ältere Kopie zwischen den Umbenennungen") << Liegenlassen([](const Liegengeblieben& l) {
        for (const char* e : {"KT", "JO", "MA"})
            std::filesystem::create_hard_link(l.d(e), l.d(e) + "-alt");
        std::filesystem::remove(l.d("KT"));
        DateiSchreiben(l.d("KT"), vb(l.neu.kt));
        l.neuDaneben("JO", l.neu.jo);
        l.neuDaneben("MA", l.neu.ma);
    }) << false;
    QTest::newRow("ältere Kopie nach den Umbenennungen") << Liegenlassen([](const Liegengeblieben& l) {
        for (const char* e : {"KT", "JO"}) {
            std::filesystem::rename(l.d(e), l.d(e) + "-alt");
            DateiSchreiben(l.d(e), vb(e == std::string("KT") ? l.neu.kt : l.neu.jo));
        }
        std::filesystem::remove(l.d("MA"));
        DateiSchreiben(l.d("MA"), vb(l.neu.ma));
    }) << true;
}

void TestMandantkopie::liegengebliebenes()
{
    QFETCH(Liegenlassen, liegen);
    QFETCH(bool, neu);
    Testordner bau;
    Liegengeblieben l;
    l.neu = lesen(KundeBauen(bau, "Sich", sicherung()));
    l.kopf = KundeBauen(*ordner, "Kunde", alterKunde());
    l.alt = lesen(l.kopf);
    liegen(l);
    Basisname = l.kopf;
    QVERIFY2(MandantOeffnen(), qPrintable(boxen->ProtokollAbholen()));
    MandantSchliessen();
    const Kundendateien jetzt = lesen(l.kopf);
    const Kundendateien& soll = neu ? l.neu : l.alt;
    QCOMPARE(jetzt.ma, soll.ma);
    QCOMPARE(jetzt.kt, soll.kt);
    QCOMPARE(jetzt.jo, soll.jo);
    QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
}

void TestMandantkopie::begleitdateien_data()
{
    QTest::addColumn<QString>("quelle");  // the source's PR: its text, "" none, "FIFO"
    QTest::addColumn<QString>("ziel");    // the target's PR before
    QTest::addColumn<QString>("danach");  // the target's PR after ("" none), or the error's part

    QTest::newRow("nur die Quelle hat sie") << "neu"
                                            << ""
                                            << "neu";
    QTest::newRow("beide haben sie") << "neu"
                                     << "alt"
                                     << "neu";
    QTest::newRow("nur das Ziel hat sie") << ""
                                          << "alt"
                                          << "";
    QTest::newRow("sie ist eine FIFO") << "FIFO"
                                       << "alt"
                                       << "ist eine benannte Pipe (FIFO).";
}

// A file beside the client goes with it, or from the target when the
// source has none, in the same swap as the three record files.
void TestMandantkopie::begleitdateien()
{
    QFETCH(QString, quelle);
    QFETCH(QString, ziel);
    QFETCH(QString, danach);
    Testordner bau;
    const std::string q = KundeBauen(bau, "Sich", sicherung());
    const std::string z = KundeBauen(*ordner, "Kunde", alterKunde());
    if (quelle == QLatin1String("FIFO"))
        QCOMPARE(::mkfifo(datei(q, "PR").c_str(), 0600), 0);
    else if (!quelle.isEmpty())
        DateiSchreiben(datei(q, "PR"), vb(quelle.toUtf8()));
    if (!ziel.isEmpty())
        DateiSchreiben(datei(z, "PR"), vb(ziel.toUtf8()));
    const Stand vorher = standVon(z);
    QString geworfen;
    try {
        MandantKopieren(q, z, protokoll);
    } catch (const tKopierfehler& e) {
        geworfen = QString::fromStdString(e.what());
    }
    if (quelle == QLatin1String("FIFO")) {
        QVERIFY2(geworfen.contains(danach), qPrintable(geworfen));
        QVERIFY(standVon(z) == vorher);
    } else {
        QCOMPARE(geworfen, QString());
        const Stand jetzt = standVon(z);
        QCOMPARE(jetzt.kt, qb(DateiLesen(datei(q, "KT"))));
        QCOMPARE(jetzt.prDa, !danach.isEmpty());
        QCOMPARE(jetzt.pr, danach.toUtf8());
    }
    QCOMPARE(fremdeDateien(ordner->datei("")), QStringList());
}

void TestMandantkopie::rechte_data()
{
    QTest::addColumn<bool>("gruppe");  // the folder is set up for a group (set-group-ID)
    QTest::addColumn<int>("rechte");

    QTest::newRow("eigener Ordner") << false << 0600;
    QTest::newRow("Ordner einer Gruppe") << true << 0660;
}

// With the umask of most systems (022), the files of the books are made
// for their owner only, or for the group of a folder set up for one,
// whoever makes them: the record file manager (a new client and its
// rollback file), the copy, the demo. A copy over existing files keeps
// their rights.
void TestMandantkopie::rechte()
{
    QFETCH(bool, gruppe);
    QFETCH(int, rechte);
    const mode_t maske = ::umask(022);
    const std::string buecher = ordner->datei("buecher");
    std::filesystem::create_directory(buecher);
    if (gruppe)
        QCOMPARE(::chmod(buecher.c_str(), 02770), 0);
    auto pruefen = [&](const std::string& kopf, int soll, const char* was) {
        for (const char* e : {"MA", "KT", "JO"})
            QVERIFY2(rechteVon(datei(kopf, e)) == mode_t(soll),
                     qPrintable(QStringLiteral("%1 %2: %3 statt %4")
                                    .arg(QLatin1String(was), QLatin1String(e))
                                    .arg(rechteVon(datei(kopf, e)), 0, 8)
                                    .arg(soll, 0, 8)));
    };

    Basisname = buecher + "/Neu.MA";
    tMandant kopf;
    kopf.Name = "Neu AG";
    QCOMPARE(MandantAnlegen(kopf), int16_t(dmsOk));
    pruefen(Basisname, rechte, "neu angelegt");
    // An account inserted before another one goes through the rollback file.
    for (const char* nummer : {"2000", "1000"}) {
        const std::vector<uint8_t> k = KontoBytes(EinKonto(nummer, '1', "Konto", 0, 0));
        std::memcpy(KtoDatei[KtoHaupt].Puffer, k.data(), k.size());
        QCOMPARE(Dms(dmsEinfuegen, KtoDatei[KtoHaupt]), int16_t(dmsOk));
    }
    QCOMPARE(rechteVon(DmsRueckdatei(KtoDateiname)), mode_t(rechte));
    MandantSchliessen();

    MandantKopieren(buecher + "/Neu.MA", buecher + "/Kopie.MA");
    pruefen(buecher + "/Kopie.MA", rechte, "kopiert");
    for (const char* e : {"MA", "KT", "JO"})
        QCOMPARE(::chmod(datei(buecher + "/Kopie.MA", e).c_str(), 0640), 0);
    MandantKopieren(buecher + "/Neu.MA", buecher + "/Kopie.MA");
    pruefen(buecher + "/Kopie.MA", 0640, "über eigene Rechte kopiert");

    tDemoVorgaben v;
    v.buchungen = 5;
    v.jahr = 2024;
    QCOMPARE(QString::fromStdString(DemoAnlegen(buecher, v)), QString());
    MandantSchliessen();
    pruefen(buecher + "/Demo.MA", rechte, "Demo");
    ::umask(maske);
}

QTEST_GUILESS_MAIN(TestMandantkopie)
#include "tst_mandantkopie.moc"
