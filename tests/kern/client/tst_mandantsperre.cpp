// One writer per client, readers that never write, in one process: a
// second lock of the client's header (tMandantsperre "andere") stands for
// another program, since the locks of two open descriptions of a file
// conflict as those of two programs do.
//  - The holder's note and the sentence that names it.
//  - Opening a held client: refused to work in, offered for reading only.
//  - Every command that changes the books refused on a client open for
//    reading only, the files untouched.
//  - A reader's group and classification totals stay in memory.
//  - A client on read-only media opens for reading.
//  - The operation lock: a booking is one exclusive operation of the
//    holder, an export one shared operation of a reader.
#include <QFile>
#include <QSysInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <set>
#include <thread>

#include "Kernhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "booking/Buchung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "exchange/Export.h"
#include "exchange/Kontenimport.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Neueroeffnung.h"
#include "masterdata/Stammdaten.h"
#include "records/Sperre.h"

namespace {

// A client with a group line whose stored sums are stale (0), two accounts
// below it and a classification record of kind 'A' over account 1000.1
// (of kind '2').
TestKunde kunde()
{
    TestKunde k;
    TestKonto gruppe = EinKonto("100", '1', "Umlaufvermoegen", 0, 0);
    gruppe.typ = 'A';
    TestKonto klasse = EinKonto("1", '1', "Klasse eins", 0, 0);
    klasse.art = 'A';
    TestKonto mitKlasse = EinKonto("1000.1", '1', "Kasse klassiert", 40, 1);
    mitKlasse.art = '2';
    k.konten = {gruppe,
                EinKonto("1000", '1', "Kasse", 250, 1),
                EinKonto("1020", '1', "Bank", -30, 1),
                EinKonto("3000", '4', "Ertrag", -220, 1),
                klasse,
                mitKlasse};
    k.buchungen = {EineBuchung("1000", "3000", 250, "Verkauf", 1), EineBuchung("3000", "1020", 30, "Gebühr", 2)};
    return k;
}

struct Dateien {
    std::vector<uint8_t> ma, kt, jo;
    bool operator==(const Dateien&) const = default;
};
Dateien lesen(const std::string& ma)
{
    return {DateiLesen(MandantDateiname(ma, "MA")), DateiLesen(MandantDateiname(ma, "KT")),
            DateiLesen(MandantDateiname(ma, "JO"))};
}

// Whether another description than the probe's holds the operation lock
// of the header kopf, and of which kind: F_WRLCK, F_RDLCK or F_UNLCK.
short vorgangssperre(int probe)
{
    for (short art : {short(F_RDLCK), short(F_WRLCK)}) {
        struct flock l {};
        l.l_type = art;
        l.l_whence = SEEK_SET;
        l.l_start = tDmsSperre::VorgangStelle;
        l.l_len = 1;
        if (::fcntl(probe, F_OFD_GETLK, &l) != 0)
            return -1;
        if (l.l_type != F_UNLCK)
            return l.l_type;
    }
    return F_UNLCK;
}

// The kinds of operation lock that other descriptions held at each read
// or write of the record file manager, while it lives.
class Sperrbeobachter {
public:
    explicit Sperrbeobachter(const std::string& kopf) : probe(::open(kopf.c_str(), O_RDONLY | O_CLOEXEC))
    {
        aktiv = this;
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) {
            aktiv->beiSchreiben.insert(vorgangssperre(aktiv->probe));
            return DateisystemStandard().pwrite(fd, b, n, s);
        };
        dateiSys.pread = [](int fd, void* b, size_t n, off_t s) {
            aktiv->beiLesen.insert(vorgangssperre(aktiv->probe));
            return DateisystemStandard().pread(fd, b, n, s);
        };
    }
    ~Sperrbeobachter()
    {
        dateiSys = DateisystemStandard();
        ::close(probe);
        aktiv = nullptr;
    }
    static Sperrbeobachter* aktiv;
    int probe;
    std::set<short> beiSchreiben, beiLesen;
};
Sperrbeobachter* Sperrbeobachter::aktiv = nullptr;

std::string zeit(const char* muster, time_t t)
{
    tm z{};
    ::localtime_r(&t, &z);
    char puffer[32];
    std::strftime(puffer, sizeof puffer, muster, &z);
    return puffer;
}

}  // namespace

Q_DECLARE_METATYPE(tZugriff)
Q_DECLARE_METATYPE(std::function<int16_t()>)

class TestMandantsperre : public QObject, public Testplatz {
    Q_OBJECT

private slots:
    void init() { anlegen(); }
    void cleanup()
    {
        MandantSchliessen();
        abbauen();
    }
    void vermerk();
    void halterText_data();
    void halterText();
    void gehaltenOeffnen_data();
    void gehaltenOeffnen();
    void nurLesenAbgewiesen_data();
    void nurLesenAbgewiesen();
    void leserSummenImSpeicher();
    void schreibgeschuetzt_data();
    void schreibgeschuetzt();
    void vorgaenge();
    void leserVorDemNaechstenSchreiben();
};

// The holder writes its note beside the client when it takes it and
// removes it when it lets it go; the note has the rights of a new file of
// the books.
void TestMandantsperre::vermerk()
{
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    const std::string vermerk = ordner->datei("Kunde.SP");
    QCOMPARE(SperrvermerkName(Basisname), vermerk);
    ProgrammnameSetzen("tst_mandantsperre");
    const time_t vorher = ::time(nullptr);
    QVERIFY(MandantOeffnen());
    const std::vector<uint8_t> b = DateiLesen(vermerk);
    const std::string text(b.begin(), b.end());
    QVERIFY2(text.find("\nProgramm=tst_mandantsperre\nProzess=" + std::to_string(::getpid()) + "\nSeit=") !=
                 std::string::npos,
             text.c_str());
    const long long seit = std::stoll(text.substr(text.find("Seit=") + 5));
    QVERIFY(seit >= vorher && seit <= ::time(nullptr));
    struct stat st {};
    QCOMPARE(::stat(vermerk.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // Another program is told who holds it.
    tMandantsperre andere;
    QVERIFY(!andere.Halten(Basisname));
    QCOMPARE(andere.Ergebnis, tDmsSperre::tHalten::Vergeben);
    QCOMPARE(andere.Meldung, HalterText(Basisname));
    QVERIFY(andere.Meldung.find(" seit " + zeit("%H:%M", time_t(seit)) + " geöffnet.") != std::string::npos);
    MandantSchliessen();
    QVERIFY(!QFile::exists(QString::fromStdString(vermerk)));
    QVERIFY(andere.Halten(Basisname));
}

void TestMandantsperre::halterText_data()
{
    QTest::addColumn<QByteArray>("vermerk");  // the note's bytes; "-": none
    QTest::addColumn<QString>("erwartet");    // after the client's name in quotes
    const time_t jetzt = ::time(nullptr);
    tm frueher{};
    frueher.tm_year = 2020 - 1900;
    frueher.tm_mon = 0;
    frueher.tm_mday = 2;
    frueher.tm_hour = 9;
    frueher.tm_min = 14;
    frueher.tm_isdst = -1;
    const time_t damals = ::mktime(&frueher);
    const QByteArray anna = "Benutzer=anna\nRechner=buero-pc\nProgramm=fibu --neu-berechnen\nProzess=1\nSeit=";
    QTest::newRow("heute") << anna + QByteArray::number(qint64(jetzt)) +
            "\n" << QString::fromStdString(" ist von anna auf buero-pc seit " + zeit("%H:%M", jetzt) + " geöffnet.");
    QTest::newRow("an einem anderen Tag") << anna + QByteArray::number(qint64(damals)) +
            "\n" << QStringLiteral(" ist von anna auf buero-pc seit 02.01.2020 09:14 geöffnet.");
    QTest::newRow("ohne Vermerk") << QByteArray("-") << QStringLiteral(" ist von einem anderen Programm geöffnet.");
    QTest::newRow("Vermerk ohne Rechner")
        << QByteArray("Benutzer=anna\nSeit=1\n") << QStringLiteral(" ist von einem anderen Programm geöffnet.");
    QTest::newRow("Vermerk eines getöteten Programms hier") << QByteArray("Benutzer=anna\nRechner=") +
            QSysInfo::machineHostName().toUtf8() +
            "\nProzess=999999999\nSeit=1\n" << QStringLiteral(" ist von einem anderen Programm geöffnet.");
}

void TestMandantsperre::halterText()
{
    QFETCH(QByteArray, vermerk);
    QFETCH(QString, erwartet);
    const std::string kopf = KundeBauen(*ordner, "Kunde", kunde());
    if (vermerk != "-")
        DateiSchreiben(SperrvermerkName(kopf), std::vector<uint8_t>(vermerk.begin(), vermerk.end()));
    QCOMPARE(QString::fromStdString(HalterText(kopf)),
             "Der Mandant \"" + QString::fromStdString(kopf) + "\"" + erwartet);
}

void TestMandantsperre::gehaltenOeffnen_data()
{
    QTest::addColumn<tZugriff>("zugriff");
    QTest::addColumn<bool>("antwort");       // to the offer to open it for reading only
    QTest::addColumn<bool>("offen");         // open afterwards (for reading only)
    QTest::addColumn<QString>("meldungen");  // the boxes, %H the holder's sentence
    QTest::newRow("zum Arbeiten") << tZugriff::Schreiben << false << false << QStringLiteral("Fehler: %H");
    QTest::newRow("Fenster, Nein") << tZugriff::Anbieten << false << false
                                   << QStringLiteral("JaNein: %H (tst_mandantsperre-andere, Prozess %P)\n\nDen "
                                                     "Mandanten nur zum Lesen öffnen? Auswertungen, Export und "
                                                     "Prüfen sind dann möglich, Buchungen und andere Änderungen "
                                                     "nicht.");
    QTest::newRow("Fenster, Ja") << tZugriff::Anbieten << true << true
                                 << QStringLiteral("JaNein: %H (tst_mandantsperre-andere, Prozess %P)\n\nDen "
                                                   "Mandanten nur zum Lesen öffnen? Auswertungen, Export und "
                                                   "Prüfen sind dann möglich, Buchungen und andere Änderungen "
                                                   "nicht.");
    QTest::newRow("zum Lesen") << tZugriff::Lesen << false << true << QString();
}

void TestMandantsperre::gehaltenOeffnen()
{
    QFETCH(tZugriff, zugriff);
    QFETCH(bool, antwort);
    QFETCH(bool, offen);
    QFETCH(QString, meldungen);
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    tMandantsperre andere;
    ProgrammnameSetzen("tst_mandantsperre-andere");
    QVERIFY(andere.Halten(Basisname));
    ProgrammnameSetzen("fibu");
    const Dateien vorher = lesen(Basisname);
    boxen->antworten = {antwort};
    QCOMPARE(MandantOeffnen(zugriff), offen);
    QCOMPARE(MandantNurLesen(), offen);
    QCOMPARE(boxen->ProtokollAbholen(),
             QString(meldungen)
                 .replace(QStringLiteral("%H"), QString::fromStdString(HalterText(Basisname)))
                 .replace(QStringLiteral("%P"), QString::number(::getpid())));
    if (offen) {
        QCOMPARE(tMandant::Lesen(ManPuffer).Name, std::string("Test AG"));
        QCOMPARE(Dms(dmsErster, JouDatei[JouHaupt]), dmsOk);
    }
    MandantSchliessen();
    QVERIFY(lesen(Basisname) == vorher);
    // The holder's note stays: the reader let go of nothing but its own.
    QVERIFY(QFile::exists(QString::fromStdString(SperrvermerkName(Basisname))));
}

void TestMandantsperre::nurLesenAbgewiesen_data()
{
    QTest::addColumn<std::function<int16_t()>>("befehl");
    const auto buchen = [] {
        tBuchungsEingabe e;
        e.Datum = "05.01.1997";
        e.Soll = "1000";
        e.Haben = "3000";
        e.Betrag = "10.00";
        return BuchungEingeben(e);
    };
    QTest::newRow("Buchung eingeben") << std::function<int16_t()>(buchen);
    QTest::newRow("Buchung ändern") << std::function<int16_t()>([] {
        JournalOeffnen();
        tBuchungsEingabe e;
        e.Datum = "05.01.1997";
        e.Soll = "1020";
        e.Haben = "3000";
        e.Betrag = "1.00";
        return BuchungAendern(e);
    });
    QTest::newRow("Buchung löschen") << std::function<int16_t()>([] {
        JournalOeffnen();
        return BuchungLoeschen();
    });
    QTest::newRow("Neu berechnen") << std::function<int16_t()>([] { return NeuBerechnen(); });
    QTest::newRow("Neu eröffnen") << std::function<int16_t()>(
        [] { return BuchhaltungNeuEroeffnen(729390.0, 729754.0, 1); });
    QTest::newRow("Mandantenstamm") << std::function<int16_t()>([] {
        tMandantEingabe e;
        e.Name = "Anders AG";
        return MandantStammSpeichern(e);
    });
    QTest::newRow("Konto speichern") << std::function<int16_t()>([] {
        std::memset(KtoDatei[KtoHaupt].Puffer, 0, tKonto::Laenge);
        std::memcpy(KtoDatei[KtoHaupt].Puffer, "12000", 5);
        return StammsatzSchreiben(KtoDatei[KtoHaupt], true);
    });
    QTest::newRow("Konto löschen") << std::function<int16_t()>([] {
        Dms(dmsErster, KtoDatei[KtoHaupt]);
        return StammsatzLoeschen(KtoDatei[KtoHaupt], false);
    });
    QTest::newRow("Konten importieren") << std::function<int16_t()>(
        [] { return KontenImportieren(MandantDateiname(Basisname, "KT") + "-quelle", "Konten importieren").Fehler; });
    QTest::newRow("Saldo übernehmen") << std::function<int16_t()>([] {
        return SaldenUebernehmen(MandantDateiname(Basisname, "KT") + "-quelle", false, "Kontensaldo übernehmen").Fehler;
    });
    QTest::newRow("Buchhaltung löschen") << std::function<int16_t()>([] { return MandantLoeschen(); });
}

void TestMandantsperre::nurLesenAbgewiesen()
{
    QFETCH(std::function<int16_t()>, befehl);
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    const std::string kt = MandantDateiname(Basisname, "KT");
    DateiSchreiben(kt + "-quelle", DateiLesen(kt));
    tMandantsperre andere;
    QVERIFY(andere.Halten(Basisname));
    BetraegeErzeugen();
    QVERIFY(MandantOeffnen(tZugriff::Lesen));
    QVERIFY(MandantNurLesen());
    const Dateien vorher = lesen(Basisname);
    boxen->ProtokollAbholen();
    const int16_t r = befehl();
    QVERIFY(r != dmsOk);
    const QString gezeigt = boxen->ProtokollAbholen();
    QVERIFY2(gezeigt.startsWith("Fehler: " + QString::fromStdString(NurLesenText())), qPrintable(gezeigt));
    QCOMPARE(gezeigt.count(QStringLiteral("Fehler: ")), 1);
    QVERIFY(lesen(Basisname) == vorher);
    QVERIFY(!QFile::exists(QString::fromStdString(DmsRueckdatei(kt))));
    BetraegeFreigeben();
}

// A reader's export has the group and classification sums of the holder's,
// and the account file stays as it was; the holder's writes them back.
void TestMandantsperre::leserSummenImSpeicher()
{
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    const std::string kt = MandantDateiname(Basisname, "KT");
    const std::vector<uint8_t> vorher = DateiLesen(kt);
    BetraegeErzeugen();
    // The export's lines; empty when it failed.
    auto exportieren = [this](const std::string& datei) {
        tExportFelder f;
        if (KontenExportieren(ordner->datei(datei), f).Fehler != 0)
            return std::string();
        const std::vector<uint8_t> b = DateiLesen(ordner->datei(datei));
        return std::string(b.begin(), b.end());
    };
    std::string leser;
    {
        tMandantsperre andere;
        QVERIFY(andere.Halten(Basisname));
        QVERIFY(MandantOeffnen(tZugriff::Lesen));
        boxen->ProtokollAbholen();
        leser = exportieren("leser.txt");
        MandantSchliessen();
    }
    // Nothing written, nothing tried (a write the record file manager
    // refused would be told).
    QCOMPARE(boxen->ProtokollAbholen(), QString());
    QVERIFY(DateiLesen(kt) == vorher);
    QVERIFY2(leser.find("100\tUmlaufvermoegen\t250\t30\r\n") != std::string::npos, leser.c_str());
    QVERIFY2(leser.find("1\tKlasse eins\t40\t0\r\n") != std::string::npos, leser.c_str());
    QVERIFY(MandantOeffnen());
    QCOMPARE(exportieren("halter.txt"), leser);
    MandantSchliessen();
    QVERIFY(DateiLesen(kt) != vorher);
    BetraegeFreigeben();
}

void TestMandantsperre::schreibgeschuetzt_data()
{
    QTest::addColumn<tZugriff>("zugriff");
    QTest::addColumn<bool>("offen");
    QTest::addColumn<QString>("meldungen");  // %K: the header file
    const QString warum =
        QStringLiteral("Die Datei \"%K\" kann nicht zum Lesen und Schreiben geöffnet werden (schreibgeschützt oder "
                       "keine Berechtigung).");
    QTest::newRow("zum Arbeiten") << tZugriff::Schreiben << false << "Fehler: " + warum;
    QTest::newRow("Fenster") << tZugriff::Anbieten << true
                             << "JaNein: " + warum +
            QStringLiteral("\n\nDen Mandanten nur zum Lesen öffnen? Auswertungen, Export und Prüfen sind dann "
                           "möglich, Buchungen und andere Änderungen nicht.");
    QTest::newRow("zum Lesen") << tZugriff::Lesen << true << QString();
}

// A client on read-only media (no file of it opens for writing): read only.
void TestMandantsperre::schreibgeschuetzt()
{
    QFETCH(tZugriff, zugriff);
    QFETCH(bool, offen);
    QFETCH(QString, meldungen);
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    const Dateien vorher = lesen(Basisname);
    Systemaufrufe sys;
    sys.schreibenVerweigert = ordner->datei("Kunde");
    boxen->antworten = {true};
    BetraegeErzeugen();
    QCOMPARE(MandantOeffnen(zugriff), offen);
    QCOMPARE(boxen->ProtokollAbholen(), QString(meldungen).replace("%K", QString::fromStdString(Basisname)));
    if (offen) {
        QVERIFY(MandantNurLesen());
        tExportFelder f;
        QCOMPARE(KontenExportieren(ordner->datei("konten.txt"), f).Fehler, int16_t(0));
    }
    MandantSchliessen();
    BetraegeFreigeben();
    QVERIFY(lesen(Basisname) == vorher);
}

// A booking is one exclusive operation of the holder: at each of its
// writes the lock is held, and it is taken once. An export of a reader is
// one shared operation. Outside them nothing is held.
void TestMandantsperre::vorgaenge()
{
    Basisname = KundeBauen(*ordner, "Kunde", kunde());
    BetraegeErzeugen();
    QVERIFY(MandantOeffnen());
    QCOMPARE(JournalOeffnen(), dmsOk);
    {
        const uint64_t stand = Mandantsperre.Sperre.Stand();
        Sperrbeobachter b(Basisname);
        QCOMPARE(vorgangssperre(b.probe), short(F_UNLCK));
        tBuchungsEingabe e;
        e.Datum = "06.01.1997";
        e.Soll = "1000";
        e.Haben = "3000";
        e.Betrag = "12.50";
        QCOMPARE(BuchungEingeben(e), dmsOk);
        QCOMPARE(b.beiSchreiben, std::set<short>{F_WRLCK});
        QCOMPARE(Mandantsperre.Sperre.Stand(), stand + 1);
        QCOMPARE(vorgangssperre(b.probe), short(F_UNLCK));
    }
    MandantSchliessen();

    tMandantsperre andere;
    QVERIFY(andere.Halten(Basisname));
    QVERIFY(MandantOeffnen(tZugriff::Lesen));
    {
        const uint64_t stand = Mandantsperre.Sperre.Stand();
        Sperrbeobachter b(Basisname);
        tExportFelder f;
        QCOMPARE(KontenExportieren(ordner->datei("konten.txt"), f).Fehler, int16_t(0));
        QCOMPARE(b.beiLesen, std::set<short>{F_RDLCK});
        QCOMPARE(Mandantsperre.Sperre.Stand(), stand + 1);
        QCOMPARE(vorgangssperre(b.probe), short(F_UNLCK));
    }
    BetraegeFreigeben();
}

// A reader that waits while the holder writes gets its turn before the
// holder's next write, however quickly that follows: the holder's next
// operation waits until the reader has read.
void TestMandantsperre::leserVorDemNaechstenSchreiben()
{
    const std::string kopf = KundeBauen(*ordner, "Kunde", kunde());
    tDmsSperre halter, leser;
    QCOMPARE(halter.Halten(kopf), tDmsSperre::tHalten::Ok);
    QVERIFY(leser.Lesen(kopf));
    bool genommen = false;
    QVERIFY(halter.Beginnen(true, genommen) && genommen);
    std::atomic<bool> gelesen{false};
    std::thread t([&] {
        bool n = false;
        if (leser.Beginnen(false, n) && n) {
            gelesen = true;
            leser.Beenden();
        }
    });
    // The reader waits, registered.
    const int probe = ::open(kopf.c_str(), O_RDONLY | O_CLOEXEC);
    auto angemeldet = [probe] {
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = tDmsSperre::AnmeldungStelle;
        l.l_len = 1;
        return ::fcntl(probe, F_OFD_GETLK, &l) == 0 && l.l_type == F_RDLCK;
    };
    QTRY_VERIFY(angemeldet());
    QVERIFY(!gelesen);
    halter.Beenden();
    QVERIFY(halter.Beginnen(true, genommen) && genommen);
    QVERIFY(gelesen);
    halter.Beenden();
    t.join();
    ::close(probe);
}

QTEST_GUILESS_MAIN(TestMandantsperre)
#include "tst_mandantsperre.moc"
