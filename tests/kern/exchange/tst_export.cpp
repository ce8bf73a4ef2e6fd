// The export of the chart of accounts, without a window: the whole text
// file for the cases of a table (columns, separators, names, parts, groups,
// classifications, long lines, the decimal separator), the group records
// written back, the progress, a file that cannot be made; separators and
// targets that are refused before anything is written; a kill at every
// step leaving the old file or the new one; the rights of the file.
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "exchange/Dateioperation.h"
#include "exchange/Export.h"
#include "exchange/Mandantkopie.h"

// Builds small clients on disk, exports their accounts and compares the resulting text byte for
// byte with literals. The table rows supply accounts, options, a decimal separator and the
// expected text; one common body opens the client and runs the export through the same operation
// call a dialog result would use. Two further tests call the export directly to see its counters,
// the stored records and the progress calls. The decimal separator is a global shared by all
// tests, so it has to be set before a run and reset after it.
Q_DECLARE_METATYPE(tExportFelder)
Q_DECLARE_METATYPE(std::vector<TestKonto>)

namespace {

// Joins with CR LF and adds one more at the end, so every expected text demands a closed last
// line.
QByteArray zeilen(const QList<QByteArray>& z) { return z.join("\r\n") + "\r\n"; }

// Switches Tab off along with setting the separator; the rows that use this expect no tabs, even
// when the separator is empty.
tExportFelder mitTrenner(const std::string& trenner)
{
    tExportFelder f;
    f.Tab = false;
    f.Trenner = trenner;
    return f;
}
// An empty argument keeps the default options, whose rows expect tabs, so this helper cannot ask
// for an empty separator. Saldo is left at its default, which the expected Betrag columns show to
// be on.
tExportFelder alleVier(const std::string& trenner = {})
{
    tExportFelder f = trenner.empty() ? tExportFelder{} : mitTrenner(trenner);
    f.Vorjahr = f.Budget = f.Zukunft = true;
    return f;
}

// The defaults give an ordinary account; the group rows pass 'A' or 'B' as typ, the classification
// row passes '2', '3' or 'A' as art.
TestKonto konto(const std::string& nummer, char kategorie, const std::string& name, double saldo, char typ = '1',
                char art = '1')
{
    TestKonto k = EinKonto(nummer, kategorie, name, saldo, 0);
    k.typ = typ;
    k.art = art;
    return k;
}

// A client whose group record holds 0 while its members sum to 70: an
// export that reaches the group writes 70 back.
TestKunde mitGruppe()
{
    TestKunde kunde;
    kunde.konten = {konto("1", '1', "AKTIVEN", 0, 'A'), konto("100", '1', "Kasse", 100),
                    konto("110", '1', "Bank", -30)};
    return kunde;
}

QByteArray inhalt(const std::string& pfad)
{
    const std::vector<uint8_t> b = DateiLesen(pfad);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// The files of a folder (names), sorted.
QStringList dateien(const std::string& ordner)
{
    QStringList r;
    for (const auto& e : std::filesystem::directory_iterator(ordner))
        r << QString::fromStdString(e.path().filename().string());
    r.sort();
    return r;
}

// Kills the process before the n-th system call of the text file.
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
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t o) { return vielleicht(), s.pwrite(fd, b, n, o); };
        dateiSys.fdatasync = [](int fd) { return vielleicht(), s.fdatasync(fd); };
        dateiSys.fsync = [](int fd) { return vielleicht(), s.fsync(fd); };
        dateiSys.rename = [](const char* a, const char* b) { return vielleicht(), s.rename(a, b); };
        dateiSys.stat = [](const char* p, struct stat* st) { return vielleicht(), s.stat(p, st); };
        dateiSys.fstat = [](int fd, struct stat* st) { return vielleicht(), s.fstat(fd, st); };
        dateiSys.fchmod = [](int fd, mode_t m) { return vielleicht(), s.fchmod(fd, m); };
        dateiSys.fchown = [](int fd, uid_t u, gid_t g) { return vielleicht(), s.fchown(fd, u, g); };
    }
};

}  // namespace

class TestExport : public QObject, Testplatz {
    Q_OBJECT
private slots:
    void initTestCase() { BetraegeErzeugen(); }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init() { anlegen(); }
    void cleanup()
    {
        Dezimaltrenner = '.';
        dateiSys = DateisystemStandard();
        abbauen();
    }

    void exportieren_data();
    void exportieren();
    void gruppeZurueckgeschrieben();
    void fortschritt();
    void zielNichtAnzulegen();
    void trennerAbgelehnt_data();
    void trennerAbgelehnt();
    void zielAbgelehnt_data();
    void zielAbgelehnt();
    void getoetetBeiJedemAufruf();
    void fehlerBeiJedemAufruf_data();
    void fehlerBeiJedemAufruf();
    void rechte();
};

void TestExport::exportieren_data()
{
    QTest::addColumn<std::vector<TestKonto>>("konten");
    QTest::addColumn<tExportFelder>("felder");
    QTest::addColumn<char>("dezimal");
    QTest::addColumn<QByteArray>("datei");

    const QByteArray kopf = "KtoNr\tBezeichnung\tBetrag-S\tBetrag-H";
    QTest::newRow("Tab und aktueller Saldo") << std::vector{konto("1000", '1', "Kasse", 250.5)} << tExportFelder{}
                                             << '.' << zeilen({kopf, "\tSammelkonto\t0\t0", "1000\tKasse\t250.5\t0"});
    QTest::newRow("Passiv") << std::vector{konto("2000", '2', "Kreditoren", -800)} << tExportFelder{} << '.'
                            << zeilen({kopf, "\tSammelkonto\t0\t0", "2000\tKreditoren\t0\t800"});
    TestKonto vier = konto("1000", '1', "Kasse", 10);
    vier.vorjahr = -20;
    vier.budget = 30.25;
    vier.budgetZukunft = -0.5;
    vier.bestand = 99;  // not exported
    QTest::newRow("alle vier Beträge")
        << std::vector{vier} << alleVier() << '.'
        << zeilen({"KtoNr\tBezeichnung\tBetrag-S\tBetrag-H\tBetragVJ-S\tBetragVJ-H\tBudget-S\tBudget-H\t"
                   "Budget-Zukunft-S\tBudget-Zukunft-H",
                   "\tSammelkonto\t0\t0\t0\t0\t0\t0\t0\t0", "1000\tKasse\t10\t0\t0\t20\t30.25\t0\t0\t0.5"});
    // Sums of binary fractions leave residues below the cent: the export
    // rounds to the cent before the general format.
    QTest::newRow("Rest unter einem Rappen")
        << std::vector{konto("1000", '1', "Kasse", 1.13686837721616e-13), konto("1020", '1', "Bank", 0.1 + 0.2),
                       konto("2000", '2', "Kreditoren", -(1250.5 + 1e-9))}
        << tExportFelder{} << '.'
        << zeilen(
               {kopf, "\tSammelkonto\t0\t0", "1000\tKasse\t0\t0", "1020\tBank\t0.3\t0", "2000\tKreditoren\t0\t1250.5"});
    tExportFelder nurBudget;
    nurBudget.Saldo = false;
    nurBudget.Budget = true;
    QTest::newRow("nur Budget") << std::vector{vier} << nurBudget << '.'
                                << zeilen({"KtoNr\tBezeichnung\tBudget-S\tBudget-H", "\tSammelkonto\t0\t0",
                                           "1000\tKasse\t30.25\t0"});
    QTest::newRow("Trenner Strichpunkt und Leerzeichen")
        << std::vector{konto("1000", '1', "Kasse", 1.5)} << mitTrenner("; ") << '.'
        << zeilen({"KtoNr; Bezeichnung; Betrag-S; Betrag-H", "; Sammelkonto; 0; 0", "1000; Kasse; 1.5; 0"});
    QTest::newRow("Trenner im Namen") << std::vector{konto("1000", '1', "Kasse;Bank", 3)} << mitTrenner(";") << '.'
                                      << zeilen({"KtoNr;Bezeichnung;Betrag-S;Betrag-H", ";Sammelkonto;0;0",
                                                 "1000;Kasse;Bank;3;0"});
    TestKonto zweiZeilen = konto("1020", '1', "Bank Konto-", 0);
    zweiZeilen.name2 = "korrent";
    TestKonto mitBlank = konto("1030", '1', "Bank", 0);
    mitBlank.name2 = "Zürich";
    QTest::newRow("Namen aus zwei Zeilen, Windows-1252")
        << std::vector{zweiZeilen, mitBlank, konto("3000", '4', "Erl\xf6se", -0.05)} << tExportFelder{} << '.'
        << zeilen({kopf, "\tSammelkonto\t0\t0", "1020\tBank Kontokorrent\t0\t0", "1030\tBank Zürich\t0\t0",
                   "3000\tErl\xf6se\t0\t0.05"});
    QTest::newRow("Dezimalkomma") << std::vector{konto("1000", '1', "Kasse", 1250.5)} << mitTrenner(";") << ','
                                  << zeilen({"KtoNr;Bezeichnung;Betrag-S;Betrag-H", ";Sammelkonto;0;0",
                                             "1000;Kasse;1250,5;0"});
    // A group sums the parts apart; a group of the next level (B) ends at
    // the next group of its level or a higher one.
    QTest::newRow("Gruppe") << std::vector{konto("1", '1', "AKTIVEN", 0, 'A'),    konto("10", '1', "Kasse", 0, 'B'),
                                           konto("100", '1', "Kasse Haupt", 100), konto("11", '1', "Bank", 0, 'B'),
                                           konto("110", '1', "Bank Zins", -30),   konto("2", '2', "PASSIVEN", 0, 'A'),
                                           konto("200", '2', "Kredit", -5)}
                            << tExportFelder{} << '.'
                            << zeilen({kopf, "\tSammelkonto\t0\t0", "1\tAKTIVEN\t100\t30", "10\tKasse\t100\t0",
                                       "100\tKasse Haupt\t100\t0", "11\tBank\t0\t30", "110\tBank Zins\t0\t30",
                                       "2\tPASSIVEN\t0\t5", "200\tKredit\t0\t5"});
    // A classification record takes the accounts of kinds 2 and 3 whose
    // number holds "." and its number from the fourth character on.
    QTest::newRow("Klassierung")
        << std::vector{konto("100.1", '1', "Kasse", 5, '1', '2'), konto("200.1", '2', "Bank", 7, '1', '2'),
                       konto("30.1", '3', "zu früh", 1000, '1', '3'), konto("300.2", '3', "andere", 2000, '1', '3'),
                       konto("1", '1', "Klasse eins", 0, '1', 'A')}
        << tExportFelder{} << '.'
        << zeilen({kopf, "\tSammelkonto\t0\t0", "100.1\tKasse\t5\t0", "200.1\tBank\t7\t0", "30.1\tzu früh\t1000\t0",
                   "300.2\tandere\t2000\t0", "1\tKlasse eins\t12\t0"});

    // More than 255 characters: written whole.
    const std::string t(30, '|');
    const QByteArray tq = QByteArray::fromStdString(t);
    QList<QByteArray> k = {"KtoNr",      "Bezeichnung", "Betrag-S", "Betrag-H",         "BetragVJ-S",
                           "BetragVJ-H", "Budget-S",    "Budget-H", "Budget-Zukunft-S", "Budget-Zukunft-H"};
    QList<QByteArray> z = {"1000", "Kasse", "10", "0", "0", "20", "30.25", "0", "0", "0.5"};
    QTest::newRow("Zeile über 255 Zeichen") << std::vector{vier} << alleVier(t) << '.'
                                            << zeilen({k.join(tq),
                                                       "" + tq + "Sammelkonto" + tq + "0" + tq + "0" + tq + "0" + tq +
                                                           "0" + tq + "0" + tq + "0" + tq + "0" + tq + "0",
                                                       z.join(tq)});
}

void TestExport::exportieren()
{
    QFETCH(std::vector<TestKonto>, konten);
    QFETCH(tExportFelder, felder);
    QFETCH(char, dezimal);
    QFETCH(QByteArray, datei);
    TestKunde kunde;
    kunde.konten = konten;
    // The account file also holds a VAT code in every case, yet no row expects a line for it: the
    // export must pass over such records.
    kunde.mwst = {{"V1", 'V', "Vorsteuer", 7.7, "1170"}};
    QVERIFY(KundeOeffnen(*ordner, kunde));
    Dezimaltrenner = dezimal;
    const std::string ziel = ordner->datei("Konten.txt");
    // Longer than every expected text (the longest, with the 30-character separator, has 960
    // bytes), so a target overwritten but not cut would still end in x.
    DateiSchreiben(ziel, std::vector<uint8_t>(1000, 'x'));  // replaced
    QVERIFY(DateioperationAusfuehren("EX", KtoDateiname, ziel, "Export", &felder));
    const std::vector<uint8_t> geschrieben = DateiLesen(ziel);
    // Compared as raw bytes, so line ends and single-byte umlauts count too.
    const QByteArray ist(reinterpret_cast<const char*>(geschrieben.data()), qsizetype(geschrieben.size()));
    QCOMPARE(ist, datei);
    // A successful export must not raise a message box.
    QCOMPARE(boxen->ProtokollAbholen(), QString());
}

// The group record holds the net sums afterwards, as the account master
// shows them; the accounts keep theirs.
void TestExport::gruppeZurueckgeschrieben()
{
    TestKunde kunde;
    kunde.konten = {konto("1", '1', "AKTIVEN", 0, 'A'), konto("100", '1', "Kasse", 100),
                    konto("110", '1', "Bank", -30)};
    QVERIFY(KundeOeffnen(*ordner, kunde));
    const tExportErgebnis e = KontenExportieren(ordner->datei("k.txt"), tExportFelder{});
    QCOMPARE(e.Fehler, int16_t(0));
    // The collective account and the three listed records; the header line is not counted.
    QCOMPARE(e.Zeilen, 4);
    const auto stand = KontenLesen(KtoDateiname);
    // The keys are the digit 1 followed by the account number, so "11" is group 1. Its balance is
    // 100 - 30 = 70, while the text shows such parts separately.
    QCOMPARE(stand.at("11").saldo, 70.0);
    QCOMPARE(stand.at("1100").saldo, 100.0);
    QCOMPARE(stand.at("1110").saldo, -30.0);
}

void TestExport::fortschritt()
{
    TestKunde kunde;
    kunde.konten = {konto("1000", '1', "Kasse", 1), konto("1010", '1', "Bank", 2)};
    QVERIFY(KundeOeffnen(*ordner, kunde));
    Protokollanzeige anzeige(true);
    const tExportErgebnis e = KontenExportieren(ordner->datei("k.txt"), tExportFelder{});
    QCOMPARE(e.Meldung, std::string("Export beendet"));
    // 576 is three records of 192 bytes: the collective account and the two listed. Setzen reports
    // where each record starts, so it stops at 384 and Fertig follows.
    QCOMPARE(anzeige.aufrufe,
             QStringList({"Starten Exportieren 576 0", "Status Konten laden", "Status Berechnen", "Status Schreiben",
                          "Setzen 0", "Setzen 192", "Setzen 384", "Fertig Export beendet"}));
}

// A text file that cannot be made: the error, the dialog stays open, and
// the progress window is closed.
void TestExport::zielNichtAnzulegen()
{
    TestKunde kunde;
    kunde.konten = {konto("1000", '1', "Kasse", 1)};
    QVERIFY(KundeOeffnen(*ordner, kunde));
    Protokollanzeige anzeige;
    // The folder "fehlt" is never created, which is what makes the target impossible to open.
    const std::string ziel = ordner->datei("fehlt/k.txt");
    const tExportFelder f;
    QVERIFY(!DateioperationAusfuehren("EX", KtoDateiname, ziel, "Export", &f));
    QCOMPARE(boxen->ProtokollAbholen(),
             QString::fromStdString("Fehler: Die Datei \"" + ziel + "\" kann nicht angelegt werden."));
    // The last call must be Schliessen, since a Fertig here would announce a finished export.
    QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Schliessen"));
}

void TestExport::trennerAbgelehnt_data()
{
    QTest::addColumn<QByteArray>("trenner");
    QTest::addColumn<char>("dezimal");
    QTest::addColumn<QString>("grund");  // part of the message

    QTest::newRow("leer") << QByteArray("") << '.' << "ist leer";
    QTest::newRow("Zeilenumbruch") << QByteArray("\n") << '.' << "keinen Zeilenumbruch";
    QTest::newRow("Strichpunkt und Wagenrücklauf") << QByteArray(";\r") << '.' << "keinen Zeilenumbruch";
    QTest::newRow("Tabulator im Text") << QByteArray("\t") << '.' << "keinen Tabulator";
    QTest::newRow("weiches Trennzeichen") << QByteArray("\xad") << '.' << "unsichtbares Zeichen";
    QTest::newRow("nur ein Leerzeichen") << QByteArray(" ") << '.' << "nicht nur aus Leerzeichen";
    QTest::newRow("geschütztes Leerzeichen") << QByteArray("\xa0\xa0") << '.' << "nicht nur aus Leerzeichen";
    QTest::newRow("Dezimalpunkt") << QByteArray(".") << '.' << "Dezimalzeichen \".\"";
    QTest::newRow("Dezimalkomma im Trenner") << QByteArray(";,") << ',' << "Dezimalzeichen \",\"";
}

// A separator that would not separate, or not be seen, is refused through
// the operation of the dialog: the dialog stays open, and neither the text
// file nor the account file is written.
void TestExport::trennerAbgelehnt()
{
    QFETCH(QByteArray, trenner);
    QFETCH(char, dezimal);
    QFETCH(QString, grund);
    QVERIFY(KundeOeffnen(*ordner, mitGruppe()));
    Dezimaltrenner = dezimal;
    const QByteArray konten = inhalt(KtoDateiname);
    const std::string ziel = ordner->datei("Konten.txt");
    const tExportFelder f = mitTrenner(trenner.toStdString());
    QVERIFY(!DateioperationAusfuehren("EX", KtoDateiname, ziel, "Export", &f));
    const QString box = boxen->ProtokollAbholen();
    QVERIFY2(box.startsWith(QLatin1String("Fehler: Das Trennzeichen")) && box.contains(grund), qPrintable(box));
    QVERIFY(!std::filesystem::exists(ziel));
    QCOMPARE(inhalt(KtoDateiname), konten);
    // The separators that stand, for comparison.
    for (const char* gut : {";", "; ", " | ", "\xa7"}) {
        tExportFelder g = mitTrenner(gut);
        QCOMPARE(QString::fromStdString(ExportTrennerFehler(g)), QString());
    }
}

void TestExport::zielAbgelehnt_data()
{
    QTest::addColumn<QString>("ziel");   // under the test's folder, or an absolute path
    QTest::addColumn<QString>("grund");  // part of the message

    QTest::newRow("volles Gerät") << "/dev/full"
                                  << "\"/dev/full\" ist ein Gerät. Der Export schreibt nur in gewöhnliche Dateien.";
    QTest::newRow("FIFO") << "fifo.txt"
                          << "ist eine benannte Pipe (FIFO).";
    QTest::newRow("Ordner") << "ordner.txt"
                            << "ist ein Ordner.";
    QTest::newRow("Ordner fehlt") << "fehlt/k.txt"
                                  << "kann nicht angelegt werden.";
}

// A target that cannot take the export is refused before anything is
// computed: the account file stays byte for byte (its group record is not
// written back), a FIFO does not stop the run, and nothing is left beside.
void TestExport::zielAbgelehnt()
{
    QFETCH(QString, ziel);
    QFETCH(QString, grund);
    QVERIFY(KundeOeffnen(*ordner, mitGruppe()));
    QCOMPARE(::mkfifo(ordner->datei("fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(ordner->datei("ordner.txt"));
    const QStringList vorher = dateien(ordner->datei(""));
    const QByteArray konten = inhalt(KtoDateiname);
    const std::string pfad = ziel.startsWith(QLatin1Char('/')) ? ziel.toStdString() : ordner->datei(ziel.toStdString());
    Protokollanzeige anzeige;
    const tExportErgebnis e = KontenExportieren(pfad, tExportFelder{});
    QCOMPARE(e.Fehler, int16_t(-1));
    QVERIFY2(QString::fromStdString(e.Meldung).contains(grund), e.Meldung.c_str());
    QCOMPARE(inhalt(KtoDateiname), konten);
    QCOMPARE(dateien(ordner->datei("")), vorher);
    QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Schliessen"));
}

// An export over an existing file, killed before its n-th system call,
// n = 1, 2, ... until it runs through: the file holds its old text or the
// whole new one, never a part.
void TestExport::getoetetBeiJedemAufruf()
{
    QVERIFY(KundeOeffnen(*ordner, mitGruppe()));
    const std::string ziel = ordner->datei("k.txt");
    const QByteArray alt = "alter Export\r\n";
    QVERIFY(KontenExportieren(ziel, tExportFelder{}).Fehler == 0);
    const QByteArray neu = inhalt(ziel);
    int64_t n = 1;
    int getoetet = 0;
    for (;; ++n) {
        QVERIFY2(n < 1000, "kein Ende");
        DateiSchreiben(ziel, std::vector<uint8_t>(alt.begin(), alt.end()));
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            Toeten::installieren(n);
            ::_exit(KontenExportieren(ziel, tExportFelder{}).Fehler == 0 ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        const QByteArray fall = "Aufruf " + QByteArray::number(n);
        const QByteArray jetzt = inhalt(ziel);
        if (WIFEXITED(status)) {
            QVERIFY2(WEXITSTATUS(status) == 0, fall);
            QCOMPARE(jetzt, neu);
            break;
        }
        ++getoetet;
        QVERIFY2(jetzt == alt || jetzt == neu, fall + ": " + jetzt + " statt " + neu);
    }
    QVERIFY(getoetet >= 5);
}

void TestExport::fehlerBeiJedemAufruf_data()
{
    QTest::addColumn<int>("fehler");
    QTest::newRow("Ein-/Ausgabefehler") << EIO;
    QTest::newRow("Datenträger voll") << ENOSPC;
}

// The export with its n-th system call failing, n = 1, 2, ... until it
// runs through: the target holds the old text or the whole new one, the
// account file is as before or as a whole export leaves it (the group
// total written back), nothing is left beside them, and a failure is
// told; a full disk under the text file is told as such, naming it.
void TestExport::fehlerBeiJedemAufruf()
{
    QFETCH(int, fehler);
    const std::string ziel = ordner->datei("k.txt");
    const QByteArray alt = "alter Export\r\n";
    auto vorbereiten = [&] {
        DateiSchreiben(ziel, std::vector<uint8_t>(alt.begin(), alt.end()));
        return KundeOeffnen(*ordner, mitGruppe());
    };
    QVERIFY(vorbereiten());
    const QByteArray ktVorher = inhalt(KtoDateiname);
    QCOMPARE(KontenExportieren(ziel, tExportFelder{}).Fehler, int16_t(0));
    const QByteArray neu = inhalt(ziel), ktNachher = inhalt(KtoDateiname);
    QVERIFY(ktNachher != ktVorher);
    MandantSchliessen();
    const QStringList dateienVorher = dateien(ordner->datei(""));
    int fehlschlaege = 0, voll = 0;
    for (int64_t n = 1;; ++n) {
        QVERIFY2(n < 2000, "kein Ende");
        QVERIFY(vorbereiten());
        boxen->ProtokollAbholen();
        tExportErgebnis e;
        std::string welcher, pfad;
        bool ausgeloest = false;
        {
            Aufruffehler f(n, fehler);
            e = KontenExportieren(ziel, tExportFelder{});
            ausgeloest = f.ausgeloest;
            welcher = f.welcher;
            pfad = f.welcherPfad;
        }
        const QByteArray fall = QByteArray::number(n) + " " + QByteArray::fromStdString(welcher + " " + pfad);
        // The account file as the next opening finds it.
        const std::string basis = Basisname;
        MandantSchliessen();
        Basisname = basis;
        QVERIFY2(MandantOeffnen(), fall);
        const QByteArray jetzt = inhalt(ziel), kt = inhalt(KtoDateiname);
        MandantSchliessen();
        if (!ausgeloest) {
            QCOMPARE(e.Fehler, int16_t(0));
            QCOMPARE(jetzt, neu);
            QCOMPARE(kt, ktNachher);
            QCOMPARE(dateien(ordner->datei("")), dateienVorher);
            break;
        }
        QVERIFY2(jetzt == alt || jetzt == neu, fall + ": " + jetzt + " statt " + neu);
        QVERIFY2(kt == ktVorher || kt == ktNachher, fall);
        // Only a removal that failed leaves its file behind.
        if (welcher != "unlink")
            QVERIFY2(dateien(ordner->datei("")) == dateienVorher,
                     fall + ": " + dateien(ordner->datei("")).join(' ').toUtf8());
        if (e.Fehler == 0)
            continue;  // a failure that the export could do without
        ++fehlschlaege;
        QVERIFY2(!e.Meldung.empty(), fall);
        const bool text = pfad.rfind(ziel + "-neu", 0) == 0 && (welcher == "pwrite" || welcher == "fdatasync");
        if (fehler == ENOSPC && text) {
            ++voll;
            QCOMPARE(QString::fromStdString(e.Meldung),
                     QStringLiteral("Auf dem Datenträger ist kein Platz mehr: Die Datei \"%1\" konnte nicht "
                                    "geschrieben werden.")
                         .arg(QString::fromStdString(ziel)));
        }
    }
    QVERIFY(fehlschlaege >= 10);
    QCOMPARE(voll > 0, fehler == ENOSPC);
}

// With the umask of most systems (022), a new export is readable by its
// owner only; one that replaces a file keeps that file's rights.
void TestExport::rechte()
{
    QVERIFY(KundeOeffnen(*ordner, mitGruppe()));
    const mode_t maske = ::umask(022);
    const std::string neu = ordner->datei("neu.txt"), alt = ordner->datei("alt.txt");
    DateiSchreiben(alt, {'x'});
    QCOMPARE(::chmod(alt.c_str(), 0640), 0);
    for (const std::string& ziel : {neu, alt})
        QCOMPARE(KontenExportieren(ziel, tExportFelder{}).Fehler, int16_t(0));
    ::umask(maske);
    struct stat st {};
    QCOMPARE(::stat(neu.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(alt.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0640));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
