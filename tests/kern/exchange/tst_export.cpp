// The export of the chart of accounts, without a window: the whole text
// file for the cases of a table (columns, separators, names, parts, groups,
// classifications, long lines, the decimal separator), the group records
// written back, the progress, and a file that cannot be made.
#include <QTest>

#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "accounting/Buchen.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "exchange/Dateioperation.h"
#include "exchange/Export.h"

Q_DECLARE_METATYPE(tExportFelder)
Q_DECLARE_METATYPE(std::vector<TestKonto>)

namespace {

QByteArray zeilen(const QList<QByteArray>& z) { return z.join("\r\n") + "\r\n"; }

tExportFelder mitTrenner(const std::string& trenner)
{
    tExportFelder f;
    f.Tab = false;
    f.Trenner = trenner;
    return f;
}
tExportFelder alleVier(const std::string& trenner = {})
{
    tExportFelder f = trenner.empty() ? tExportFelder{} : mitTrenner(trenner);
    f.Vorjahr = f.Budget = f.Zukunft = true;
    return f;
}

TestKonto konto(const std::string& nummer, char kategorie, const std::string& name, double saldo, char typ = '1',
                char art = '1')
{
    TestKonto k = EinKonto(nummer, kategorie, name, saldo, 0);
    k.typ = typ;
    k.art = art;
    return k;
}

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
        abbauen();
    }

    void exportieren_data();
    void exportieren();
    void gruppeZurueckgeschrieben();
    void fortschritt();
    void zielNichtAnzulegen();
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
    QTest::newRow("leerer Trenner") << std::vector{konto("1000", '1', "Kasse", 2)} << mitTrenner("") << '.'
                                    << zeilen({"KtoNrBezeichnungBetrag-SBetrag-H", "Sammelkonto00", "1000Kasse20"});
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
    kunde.mwst = {{"V1", 'V', "Vorsteuer", 7.7, "1170"}};
    QVERIFY(KundeOeffnen(*ordner, kunde));
    Dezimaltrenner = dezimal;
    const std::string ziel = ordner->datei("Konten.txt");
    DateiSchreiben(ziel, std::vector<uint8_t>(1000, 'x'));  // replaced
    QVERIFY(DateioperationAusfuehren("EX", KtoDateiname, ziel, "Export", &felder));
    const std::vector<uint8_t> geschrieben = DateiLesen(ziel);
    const QByteArray ist(reinterpret_cast<const char*>(geschrieben.data()), qsizetype(geschrieben.size()));
    QCOMPARE(ist, datei);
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
    QCOMPARE(e.Zeilen, 4);
    const auto stand = KontenLesen(KtoDateiname);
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
    const std::string ziel = ordner->datei("fehlt/k.txt");
    const tExportFelder f;
    QVERIFY(!DateioperationAusfuehren("EX", KtoDateiname, ziel, "Export", &f));
    QCOMPARE(boxen->ProtokollAbholen(),
             QString::fromStdString("Fehler: Die Datei \"" + ziel + "\" kann nicht angelegt werden."));
    QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Schliessen"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
