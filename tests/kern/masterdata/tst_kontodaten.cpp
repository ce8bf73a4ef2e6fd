// The account master's rules on an account record: the list line, the
// share of the opening-balance sum, the store step with its balances, the
// locks of accounts with postings and the match test of the search.
#include <QTest>

#include <cstring>
#include <string>

#include "Testhilfen.h"
#include "masterdata/Kontodaten.h"
#include "records/Satzarten.h"

Q_DECLARE_METATYPE(tKonto)
Q_DECLARE_METATYPE(tKontoEingabe)

namespace {

tKonto konto(char art, const std::string& nummer, char kategorie, char typ, const std::string& name1,
             const std::string& name2 = {}, double saldo = 0, double bestand = 0, int32_t buchungen = 0)
{
    tKonto k;
    k.Kontoart = art;
    k.Nummer = nummer;
    k.Status = 3;
    k.Kategorie = kategorie;
    k.Kontotyp = typ;
    k.Bezeichnung1 = name1;
    k.Bezeichnung2 = name2;
    k.Saldo = saldo;
    k.Bestand = bestand;
    k.Buchungen = buchungen;
    return k;
}

// A record of zero bytes, as the store step finds it for a new record.
tKonto leer()
{
    const std::vector<uint8_t> null(tKonto::Laenge, 0);
    return tKonto::Lesen(null.data());
}

// Columns of the expected lines: left-justified (cut to n) and right-justified.
std::string links(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}
std::string rechts(const std::string& s, size_t n) { return std::string(n - s.size(), ' ') + s; }

QByteArray zeile(const std::string& nummer, const std::string& arten, const std::string& name,
                 const std::string& betrag, const std::string& seite)
{
    return QByteArray::fromStdString(links(nummer, 10) + "  " + arten + " " + links(name, 46) + " " +
                                     rechts(betrag, 13) + " " + seite);
}

tKontoEingabe eingabe(char kategorie, char typ, double vorjahr, double budget = 0, double zukunft = 0)
{
    tKontoEingabe e;
    e.Kontoart = '1';
    e.Kategorie = kategorie;
    e.Kontotyp = typ;
    e.Nummer = "1000";
    e.Synonym = "KASSE";
    e.Bezeichnung1 = "Kasse";
    e.Bezeichnung2 = "Hauptkasse";
    e.Vorjahr = vorjahr;
    e.Budget = budget;
    e.BudgetZukunft = zukunft;
    return e;
}

std::vector<uint8_t> bytesVon(const tKonto& k)
{
    std::vector<uint8_t> b(tKonto::Laenge);
    k.Schreiben(b.data());
    return b;
}

}  // namespace

class TestKontodaten : public QObject {
    Q_OBJECT

private slots:
    void listenzeile_data();
    void listenzeile();
    void listenzeileGanz();
    void eroeffnungsbeitrag_data();
    void eroeffnungsbeitrag();
    void speichern_data();
    void speichern();
    void speichernUebernimmtFelder();
    void sammelkontoNurNamen();
    void gesperrt_data();
    void gesperrt();
    void passt_data();
    void passt();
    void musterNichtKontoPasst();
};

void TestKontodaten::listenzeile_data()
{
    QTest::addColumn<tKonto>("k");
    QTest::addColumn<QByteArray>("erwartet");

    QTest::newRow("Soll-Saldo: S") << konto('1', "1000", '1', '1', "Kasse", "", 1234.5)
                                   << zeile("1000", "1 1 1", "Kasse", "1234.50", "S");
    QTest::newRow("Haben-Saldo: ohne Vorzeichen, H")
        << konto('1', "2000", '2', '1', "Kreditoren", "", -1000) << zeile("2000", "1 2 1", "Kreditoren", "1000.00", "H");
    QTest::newRow("Saldo null: keine Seite") << konto('1', "3000", '4', '1', "Erl\xf6se", "", 0)
                                             << zeile("3000", "1 4 1", "Erl\xf6se", "0.00", "");
    QTest::newRow("fast null: weder Minus noch Seite")
        << konto('1', "3000", '4', '1', "Erl\xf6se", "", -0.0004) << zeile("3000", "1 4 1", "Erl\xf6se", "0.00", "");
    QTest::newRow("ein Rappen") << konto('1', "1010", '1', '1', "Post", "", 0.01) << zeile("1010", "1 1 1", "Post", "0.01", "S");
    QTest::newRow("sieben Stellen") << konto('1', "1020", '1', '1', "Bank", "", -9999999.99)
                                    << zeile("1020", "1 1 1", "Bank", "9999999.99", "H");
    QTest::newRow("Titelzeile: 0.00") << konto('1', "10", '1', ' ', "UMLAUFVERM\xd6GEN", "", 500)
                                      << zeile("10", "1 1  ", "UMLAUFVERM\xd6GEN", "0.00", "");
    QTest::newRow("Gruppe: 0.00") << konto('1', "1", '1', 'A', "AKTIVEN", "", -80) << zeile("1", "1 1 A", "AKTIVEN", "0.00", "");
    QTest::newRow("Gruppe E") << konto('1', "9", '3', 'E', "TOTAL", "", 80) << zeile("9", "1 3 E", "TOTAL", "0.00", "");
    QTest::newRow("Art A ueber 9: 0.00") << konto('A', "900", '1', '1', "Klassierung", "", 75)
                                         << zeile("900", "A 1 1", "Klassierung", "0.00", "");
    QTest::newRow("Art 2 (importiert): mit Saldo")
        << konto('2', "5", '3', '1', "Art 2", "", 75) << zeile("5", "2 3 1", "Art 2", "75.00", "S");
    QTest::newRow("Sammelkonto") << konto('0', "", '7', '1', "Sammelkonto", "", -50)
                                 << zeile("", "0 7 1", "Sammelkonto", "50.00", "H");
    QTest::newRow("zwei Zeilen: mit Blank") << konto('1', "1100", '1', '1', "Debitoren", "Inland", 10)
                                            << zeile("1100", "1 1 1", "Debitoren Inland", "10.00", "S");
    QTest::newRow("Trennstrich: ohne Blank verbunden")
        << konto('1', "1020", '1', '1', "Bank Konto-", "korrent", 10) << zeile("1020", "1 1 1", "Bank Kontokorrent", "10.00", "S");
    QTest::newRow("Trennstrich, zweite Zeile mit Blank")
        << konto('1', "1021", '1', '1', "Bank Konto-", " zwei", 10) << zeile("1021", "1 1 1", "Bank Konto-  zwei", "10.00", "S");
    QTest::newRow("Trennstrich, zweite Zeile leer")
        << konto('1', "1022", '1', '1', "Bank Konto-", "", 10) << zeile("1022", "1 1 1", "Bank Konto-", "10.00", "S");
    QTest::newRow("nur zweite Zeile") << konto('1', "1023", '1', '1', "", "Zweite", 10)
                                      << zeile("1023", "1 1 1", " Zweite", "10.00", "S");
    QTest::newRow("langer Name auf 46 gekuerzt")
        << konto('1', "3000", '4', '1', "Erl\xf6se aus Warenverkauf", "und Dienstleistungen Ost", -1)
        << zeile("3000", "1 4 1", "Erl\xf6se aus Warenverkauf und Dienstleistungen O", "1.00", "H");
    QTest::newRow("zehnstellige Nummer") << konto('1', "1234567890", '1', '1', "Lang", "", 1)
                                         << zeile("1234567890", "1 1 1", "Lang", "1.00", "S");
    QTest::newRow("leerer Puffer") << leer() << zeile("", "     ", "", "0.00", "");
}

void TestKontodaten::listenzeile()
{
    QFETCH(tKonto, k);
    QFETCH(QByteArray, erwartet);
    QCOMPARE(QByteArray::fromStdString(KontoListenzeile(k)), erwartet);
}

void TestKontodaten::listenzeileGanz()
{
    // One line written out in full: the columns as the fixed-pitch list shows them.
    const std::string z = KontoListenzeile(konto('1', "2000", '2', '1', "Kreditoren", "", -1000));
    QCOMPARE(QByteArray::fromStdString(z),
             QByteArray("2000        1 2 1 Kreditoren                                           1000.00 H"));
    QCOMPARE(z.size(), size_t(10 + 2 + 5 + 1 + 46 + 1 + 13 + 2));
}

void TestKontodaten::eroeffnungsbeitrag_data()
{
    QTest::addColumn<tKonto>("k");
    QTest::addColumn<double>("beitrag");
    QTest::newRow("Aktiv") << konto('1', "1000", '1', '1', "Kasse", "", 120, 100) << 100.0;
    QTest::newRow("Passiv") << konto('1', "2000", '2', '1', "Kredit", "", -150, -100) << -100.0;
    QTest::newRow("Aufwand") << konto('1', "4000", '3', '1', "Aufwand", "", 30, 30) << 0.0;
    QTest::newRow("Ertrag") << konto('1', "3000", '4', '1', "Ertrag", "", -30, -30) << 0.0;
    QTest::newRow("Hilfskonto") << konto('1', "9000", '7', '1', "Hilf", "", 30, 30) << 0.0;
    QTest::newRow("Aktiv-Titel") << konto('1', "10", '1', ' ', "Titel", "", 0, 50) << 0.0;
    QTest::newRow("Aktiv-Gruppe") << konto('1', "1", '1', 'A', "Gruppe", "", 0, 50) << 0.0;
    QTest::newRow("Art 2") << konto('2', "1000", '1', '1', "Import", "", 0, 50) << 0.0;
    QTest::newRow("Sammelkonto") << konto('0', "", '1', '1', "Sammelkonto", "", 0, 50) << 0.0;
}

void TestKontodaten::eroeffnungsbeitrag()
{
    QFETCH(tKonto, k);
    QFETCH(double, beitrag);
    QCOMPARE(Eroeffnungsbeitrag(k), beitrag);
}

void TestKontodaten::speichern_data()
{
    QTest::addColumn<tKonto>("vorher");
    QTest::addColumn<tKontoEingabe>("e");
    QTest::addColumn<bool>("aenderung");
    QTest::addColumn<double>("bestand");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("vorjahr");
    QTest::addColumn<double>("budget");
    QTest::addColumn<double>("zukunft");

    QTest::newRow("neues Aktivkonto") << leer() << eingabe('1', '1', 1000) << false << 1000.0 << 1000.0 << 1000.0
                                      << 0.0 << 0.0;
    QTest::newRow("neues Passivkonto: alles negativ")
        << leer() << eingabe('2', '1', 1000, 200, 300) << false << -1000.0 << -1000.0 << -1000.0 << -200.0 << -300.0;
    QTest::newRow("neues Aufwandkonto: Bestand bleibt 0")
        << leer() << eingabe('3', '1', 1000, 200, 300) << false << 0.0 << 0.0 << 1000.0 << 200.0 << 300.0;
    QTest::newRow("neues Ertragskonto: umgekehrt, Bestand 0")
        << leer() << eingabe('4', '1', 1000, 200) << false << 0.0 << 0.0 << -1000.0 << -200.0 << 0.0;
    QTest::newRow("neues Hilfskonto") << leer() << eingabe('7', '1', 50) << false << 0.0 << 0.0 << 50.0 << 0.0 << 0.0;
    QTest::newRow("neue Aktiv-Titelzeile") << leer() << eingabe('1', ' ', 50) << false << 0.0 << 0.0 << 50.0 << 0.0
                                           << 0.0;
    QTest::newRow("neue Gruppe") << leer() << eingabe('2', 'B', 50) << false << 0.0 << 0.0 << -50.0 << 0.0 << 0.0;
    QTest::newRow("negativer Vorjahres-Saldo Aktiv")
        << leer() << eingabe('1', '1', -25.5) << false << -25.5 << -25.5 << -25.5 << 0.0 << 0.0;

    QTest::newRow("Aktiv 100 -> 150 nach Buchungen von 20")
        << konto('1', "1000", '1', '1', "Kasse", "", 120, 100, 2) << eingabe('1', '1', 150) << true << 150.0 << 170.0
        << 150.0 << 0.0 << 0.0;
    QTest::newRow("Passiv 100 -> 200 nach Buchungen")
        << konto('1', "2000", '2', '1', "Kredit", "", -150, -100, 1) << eingabe('2', '1', 200) << true << -200.0
        << -250.0 << -200.0 << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Titelzeile: Saldo und Bestand 0")
        << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << eingabe('1', ' ', 100) << true << 0.0 << 0.0
        << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Gruppe") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << eingabe('1', 'C', 0)
                                       << true << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Aufwand: Bestand faellt heraus")
        << konto('1', "1000", '1', '1', "Kasse", "", 130, 100, 3) << eingabe('3', '1', 100) << true << 0.0 << 30.0
        << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aufwand wird Aktiv: Bestand kommt dazu")
        << konto('1', "1000", '3', '1', "Kasse", "", 30, 0, 3) << eingabe('1', '1', 100) << true << 100.0 << 130.0
        << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Passiv") << konto('1', "1000", '1', '1', "Kasse", "", 130, 100, 3)
                                       << eingabe('2', '1', 100) << true << -100.0 << -70.0 << -100.0 << 0.0 << 0.0;
    QTest::newRow("Titel wird Aktiv") << konto('1', "1000", '1', ' ', "Kasse", "", 0, 0) << eingabe('1', '1', 100)
                                      << true << 100.0 << 100.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aufwand bleibt Aufwand") << konto('1', "4000", '3', '1', "Aufwand", "", 30, 0, 1)
                                            << eingabe('3', '1', 500) << true << 0.0 << 30.0 << 500.0 << 0.0 << 0.0;
    QTest::newRow("neu ueber altem Puffer zaehlt nicht als Aenderung")
        << konto('1', "1000", '1', '1', "Kasse", "", 120, 100, 2) << eingabe('1', '1', 150) << false << 150.0 << 270.0
        << 150.0 << 0.0 << 0.0;
}

void TestKontodaten::speichern()
{
    QFETCH(tKonto, vorher);
    QFETCH(tKontoEingabe, e);
    QFETCH(bool, aenderung);
    QFETCH(double, bestand);
    QFETCH(double, saldo);
    QFETCH(double, vorjahr);
    QFETCH(double, budget);
    QFETCH(double, zukunft);
    tKonto k = vorher;
    KontoSpeichern(k, e, aenderung);
    QCOMPARE(k.Bestand, bestand);
    QCOMPARE(k.Saldo, saldo);
    QCOMPARE(k.Vorjahr, vorjahr);
    QCOMPARE(k.Budget, budget);
    QCOMPARE(k.BudgetZukunft, zukunft);
    // Posting keeps its count; the rest comes from the edit area.
    QCOMPARE(k.Buchungen, vorher.Buchungen);
    QCOMPARE(k.Status, int16_t(3));
    QCOMPARE(k.Kontoart, '1');
    QCOMPARE(k.Kategorie, e.Kategorie);
    QCOMPARE(k.Kontotyp, e.Kontotyp);
}

void TestKontodaten::speichernUebernimmtFelder()
{
    // An imported account of kind "2" becomes kind "1" with the typed texts.
    tKonto k = konto('2', "1000", '5', '1', "Alt", "Name", 10, 10, 4);
    k.Synonym = "ALT";
    tKontoEingabe e = eingabe('1', '1', 10);
    e.Nummer = "1001";
    e.Synonym = "NEU";
    e.Bezeichnung1 = "Neu-";
    e.Bezeichnung2 = "name";
    KontoSpeichern(k, e, true);
    QCOMPARE(k.Kontoart, '1');
    QCOMPARE(k.Nummer, std::string("1001"));
    QCOMPARE(k.Synonym, std::string("NEU"));
    QCOMPARE(k.Bezeichnung1, std::string("Neu-"));
    QCOMPARE(k.Bezeichnung2, std::string("name"));
    QCOMPARE(k.Schluessel(), std::string("11001"));
    QCOMPARE(k.Buchungen, 4);
}

void TestKontodaten::sammelkontoNurNamen()
{
    tKonto k = tKonto::Sammelkonto();
    k.Saldo = -75.25;
    k.Buchungen = 7;
    const std::vector<uint8_t> vorher = bytesVon(k);
    tKontoEingabe e = eingabe('2', 'A', 999, 5, 6);
    e.Nummer = "4711";
    e.Synonym = "SAM";
    e.Bezeichnung1 = "Sammelkonto";
    e.Bezeichnung2 = "Rest";
    for (bool aenderung : {true, false}) {
        tKonto s = k;
        KontoSpeichern(s, e, aenderung);
        std::vector<uint8_t> erwartet = vorher;
        std::memcpy(erwartet.data() + 52, "Rest", 4);
        QCOMPARE(bytesVon(s), erwartet);
    }
}

void TestKontodaten::gesperrt_data()
{
    QTest::addColumn<tKonto>("k");
    QTest::addColumn<bool>("gesperrt");
    QTest::newRow("ohne Buchungen, Saldo = Bestand") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << false;
    QTest::newRow("mit Buchungen") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100, 2) << true;
    QTest::newRow("Saldo ungleich Bestand") << konto('1', "1000", '1', '1', "Kasse", "", 120, 100) << true;
    QTest::newRow("Aufwand mit Saldo ohne Buchungen") << konto('1', "4000", '3', '1', "Aufwand", "", 30, 0) << true;
    QTest::newRow("Differenz unter einem Tausendstel")
        << konto('1', "1000", '1', '1', "Kasse", "", 100.0004, 100) << false;
    QTest::newRow("Titelzeile mit Saldo und Buchungen") << konto('1', "10", '1', ' ', "Titel", "", 50, 0, 3) << false;
    QTest::newRow("Gruppe mit Saldo") << konto('1', "1", '1', 'A', "Gruppe", "", 50, 0, 3) << false;
    QTest::newRow("Sammelkonto") << tKonto::Sammelkonto() << true;
    QTest::newRow("Sammelkonto als Titel") << konto('0', "", '7', ' ', "Sammelkonto") << true;
    QTest::newRow("Konto mit Nummer 0") << konto('1', "0", '1', '1', "Null") << false;
}

void TestKontodaten::gesperrt()
{
    QFETCH(tKonto, k);
    QFETCH(bool, gesperrt);
    QCOMPARE(KontoGesperrt(k), gesperrt);
}

void TestKontodaten::passt_data()
{
    QTest::addColumn<tKonto>("vorlage");
    QTest::addColumn<bool>("passt");

    // The record searched: see passt().
    auto v = [](auto aendern) {
        tKonto t = leer();
        aendern(t);
        return t;
    };
    QTest::newRow("leere Vorlage") << leer() << true;
    QTest::newRow("Nummer gleich") << v([](tKonto& t) { t.Kontoart = '1'; t.Nummer = "1020"; }) << true;
    QTest::newRow("Nummer anders") << v([](tKonto& t) { t.Kontoart = '1'; t.Nummer = "1000"; }) << false;
    QTest::newRow("Nummer nur Anfang") << v([](tKonto& t) { t.Kontoart = '1'; t.Nummer = "102"; }) << false;
    QTest::newRow("Nummer gleich, Art anders") << v([](tKonto& t) { t.Kontoart = '2'; t.Nummer = "1020"; }) << false;
    QTest::newRow("Synonym gleich") << v([](tKonto& t) { t.Synonym = "BANK"; }) << true;
    QTest::newRow("Synonym nur Anfang") << v([](tKonto& t) { t.Synonym = "BAN"; }) << false;
    QTest::newRow("Synonym klein") << v([](tKonto& t) { t.Synonym = "bank"; }) << false;
    QTest::newRow("Namensteil") << v([](tKonto& t) { t.Bezeichnung1 = "onto"; }) << true;
    QTest::newRow("ganzer Name") << v([](tKonto& t) { t.Bezeichnung1 = "Bank Konto-"; }) << true;
    QTest::newRow("Namensteil andere Gross/klein") << v([](tKonto& t) { t.Bezeichnung1 = "bank"; }) << false;
    QTest::newRow("Namensteil nur in zweiter Zeile") << v([](tKonto& t) { t.Bezeichnung1 = "korr"; }) << false;
    QTest::newRow("zweite Zeile") << v([](tKonto& t) { t.Bezeichnung2 = "korr"; }) << true;
    QTest::newRow("zweite Zeile fehlt") << v([](tKonto& t) { t.Bezeichnung2 = "Bank"; }) << false;
    QTest::newRow("Umlaut") << v([](tKonto& t) { t.Bezeichnung2 = "W\xe4hr"; }) << true;
    QTest::newRow("Umlaut gross") << v([](tKonto& t) { t.Bezeichnung2 = "W\xc4HR"; }) << false;
    QTest::newRow("Vorjahr gleich") << v([](tKonto& t) { t.Vorjahr = 250.5; }) << true;
    QTest::newRow("Vorjahr anders") << v([](tKonto& t) { t.Vorjahr = 250; }) << false;
    QTest::newRow("Vorjahr mit Vorzeichen") << v([](tKonto& t) { t.Vorjahr = -250.5; }) << false;
    QTest::newRow("Budget gleich") << v([](tKonto& t) { t.Budget = 1200; }) << true;
    QTest::newRow("Budget anders") << v([](tKonto& t) { t.Budget = 1300; }) << false;
    QTest::newRow("Budget-Zukunft gleich") << v([](tKonto& t) { t.BudgetZukunft = 1400; }) << true;
    QTest::newRow("Budget-Zukunft anders") << v([](tKonto& t) { t.BudgetZukunft = 1; }) << false;
    QTest::newRow("Kategorie und Typ sind kein Kriterium")
        << v([](tKonto& t) { t.Kategorie = '4'; t.Kontotyp = 'C'; t.Status = 3; }) << true;
    QTest::newRow("Saldo und Bestand sind kein Kriterium")
        << v([](tKonto& t) { t.Saldo = 1; t.Bestand = 2; t.Buchungen = 3; }) << true;
    QTest::newRow("alle Kriterien") << v([](tKonto& t) {
        t.Kontoart = '1';
        t.Nummer = "1020";
        t.Synonym = "BANK";
        t.Bezeichnung1 = "Bank";
        t.Bezeichnung2 = "korrent";
        t.Vorjahr = 250.5;
        t.Budget = 1200;
        t.BudgetZukunft = 1400;
    }) << true;
    QTest::newRow("alle bis auf eines") << v([](tKonto& t) {
        t.Kontoart = '1';
        t.Nummer = "1020";
        t.Synonym = "BANK";
        t.Bezeichnung1 = "Bank";
        t.Bezeichnung2 = "korrent";
        t.Vorjahr = 250.5;
        t.Budget = 1200;
        t.BudgetZukunft = 1401;
    }) << false;
}

void TestKontodaten::passt()
{
    QFETCH(tKonto, vorlage);
    QFETCH(bool, passt);
    tKonto k = konto('1', "1020", '1', '1', "Bank Konto-", "korrent W\xe4hrung");
    k.Synonym = "BANK";
    k.Vorjahr = 250.5;
    k.Budget = 1200;
    k.BudgetZukunft = 1400;
    k.Saldo = 300;
    k.Bestand = 250.5;
    const std::vector<uint8_t> s = bytesVon(k), t = bytesVon(vorlage);
    QCOMPARE(KontoPasst(s.data(), t.data()), passt);
}

void TestKontodaten::musterNichtKontoPasst()
{
    // VAT codes are searched too: their name stands where an account's
    // first name line does.
    tMwstCode c;
    c.Code = "V76";
    c.Bezeichnung = "Vorsteuer 7.6%";
    c.Konto = "1170";
    c.Satz = 7.6;
    std::vector<uint8_t> s(tMwstCode::Laenge);
    c.Schreiben(s.data());
    tKonto t = leer();
    t.Bezeichnung1 = "steuer";
    QVERIFY(KontoPasst(s.data(), bytesVon(t).data()));
    t.Bezeichnung1 = "Umsatz";
    QVERIFY(!KontoPasst(s.data(), bytesVon(t).data()));
}

QTEST_APPLESS_MAIN(TestKontodaten)
#include "tst_kontodaten.moc"
