// The account master's rules on an account record: the list line, the
// share of the opening-balance sum, the show and store steps with their
// balances, the locks of accounts with postings and the match test of the
// search; and on the account file: new, duplicated and changed accounts
// written, deletions and their refusals, the opening-balance sum that
// follows them, and every failing write.
#include <QTest>

#include <cstring>
#include <map>
#include <string>

#include "Kernhilfen.h"
#include "Stammhilfen.h"
#include "client/Mandant.h"
#include "masterdata/Kontodaten.h"
#include "masterdata/Stammdaten.h"
#include "records/Satzarten.h"

// QTest keeps the cells of a data table as QVariants, so a type used in addColumn and QFETCH has
// to be known to the meta-type system. The macro must stand outside any namespace and ahead of the
// first table that uses the type.
Q_DECLARE_METATYPE(tKonto)
Q_DECLARE_METATYPE(tKontoEingabe)

using namespace stammtest;

namespace {

// The balance comes before the opening balance in the argument list: a call with one number sets
// Saldo and leaves Bestand at 0. Synonym, Vorjahr and the two budgets are not set here; a test
// that needs them assigns them afterwards.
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
    // Going through Lesen gives the fields the values that decoding an empty buffer gives, which
    // need not be what a default-constructed tKonto holds.
    const std::vector<uint8_t> null(tKonto::Laenge, 0);
    return tKonto::Lesen(null.data());
}

// Columns of the expected lines: left-justified (cut to n) and right-justified.
std::string links(std::string s, size_t n)
{
    // resize does both jobs: it pads a short text with blanks and cuts a long one at n. The
    // argument is taken by value because it is changed.
    s.resize(n, ' ');
    return s;
}
// The text must not be longer than n, because n - s.size() is unsigned and would wrap round to a
// huge count. The longest amounts in the tables, such as 9999999.99, take 10 of the 13 places.
std::string rechts(const std::string& s, size_t n) { return std::string(n - s.size(), ' ') + s; }

// Builds the expected line from its columns. The caller passes the kind, category and type as five
// characters with blanks between them, the amount without a sign, and S, H or nothing as the side.
// Without a side the line still ends in the blank before it, so it has 79 characters instead of
// 80.
QByteArray zeile(const std::string& nummer, const std::string& arten, const std::string& name,
                 const std::string& betrag, const std::string& seite)
{
    return QByteArray::fromStdString(links(nummer, 10) + "  " + arten + " " + links(name, 46) + " " +
                                     rechts(betrag, 13) + " " + seite);
}

// Amounts are given as the user types them, so a liability of 1000 is passed as +1000 and the
// store step turns the sign. Number, synonym and names are fixed values that a test overwrites
// where they matter.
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

// The vector starts out zeroed, so two records can be compared byte for byte, including any bytes
// that Schreiben leaves alone.
std::vector<uint8_t> bytesVon(const tKonto& k)
{
    std::vector<uint8_t> b(tKonto::Laenge);
    k.Schreiben(b.data());
    return b;
}

// Record i becomes current, and the edit area shows it.
tKontoEingabe zeigen(int i)
{
    // Records are 192 bytes long and the position is a byte offset, so record 3 starts at 576. The
    // failure is reported through qFail directly because the QVERIFY macros contain a plain
    // return, which does not compile in a function with a result. qFail itself does not leave the
    // function.
    if (StammsatzHolen(konten(), i * 192) != dmsOk)
        QTest::qFail("Der Satz kann nicht gelesen werden.", __FILE__, __LINE__);
    // The display step works on the current buffer itself, not on a copy: for a record that is no
    // account it leaves the buffer empty, and the tests of the VAT code record rely on that.
    return KontoAnzeige(konten().Puffer);
}

// The opening-balance sum of the file, as the dialog adds it up when it
// fills its list.
double summeAufPlatte()
{
    // Adds up the shares from the bytes on disk, independently of the running sum that
    // KontoSchreiben and KontoLoeschen carry along, so that the two can be compared.
    double summe = 0;
    const std::vector<uint8_t> b = DateiLesen(KtoDateiname);
    // Accounts stand before the other records in key order, and their first key byte is below 'C'.
    // The loop can therefore stop at the first byte from 'C' on, such as the 'M' of a VAT code. An
    // incomplete record at the end of the file is not read.
    for (size_t i = 0; i + 192 <= b.size() && b[i] < 'C'; i += 192)
        summe += Eroeffnungsbeitrag(tKonto::Lesen(b.data() + i));
    return summe;
}

// How often each key is in the file.
std::map<QString, int> zaehlen()
{
    // A map is used because an interrupted move may leave a key in the file twice. Calling count()
    // on the result yields 0 or 1, which tells whether a key is there; the number of its records
    // is the mapped value.
    std::map<QString, int> m;
    for (const QString& s : schluessel())
        ++m[s];
    return m;
}

}  // namespace

// The tests fall into two groups. The first calls the rules directly on records built in memory;
// the second opens a client, makes a record current with zeigen(), changes the edit area and
// passes it to KontoSchreiben or KontoLoeschen, then compares return code, buffer, position,
// running sum and file. Both groups share the client opened by init(), and konten() with its
// Puffer and Position is the state that ties the steps together.
class TestKontodaten : public QObject, private Testplatz {
    Q_OBJECT

private:
    // Stands outside the slots because it is a helper. It is void since QVERIFY leaves by a plain
    // return; on a failure that return ends oeffnen() and not the test that called it. Tests call
    // it again when they need another client or a fresh file.
    void oeffnen(const TestKunde& k) { QVERIFY(KundeOeffnen(*ordner, k)); }

private slots:
    // QtTest calls this before each row of a data table as well, so a row does not see the
    // accounts that the row before it wrote or deleted.
    void init()
    {
        anlegen();
        oeffnen(kontenKunde());
    }
    // abbauen() reports a problem as text. Comparing with an empty string instead of testing a
    // flag puts that text into the failure message.
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    // QtTest finds a table by its name: the slot with the suffix _data fills the rows for the slot
    // without it. Renaming one of a pair without the other leaves the test without its rows.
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
    void wahl_data();
    void wahl();
    void fremdeKategorie_data();
    void fremdeKategorie();
    void anzeige_data();
    void anzeige();
    void zugehoerigkeit();

    void neuesKonto_data();
    void neuesKonto();
    void neuesKontoAufDerPlatte();
    void aendern_data();
    void aendern();
    void sammelkontoAufDerPlatte();
    void schluesselAendern_data();
    void schluesselAendern();
    void duplizieren();
    void vorhanden_data();
    void vorhanden();
    void schreibenBeiJedemSchreibfehler_data();
    void schreibenBeiJedemSchreibfehler();
    void loeschen_data();
    void loeschen();
    void letzterDatensatz_data();
    void letzterDatensatz();
    void loeschenBeiJedemSchreibfehler();
    void bilanzsumme();
    void suchvorlageBleibt();
};

void TestKontodaten::listenzeile_data()
{
    // The number after the names in these rows is the balance, which is what the list shows. A
    // positive balance is expected with S, a negative one without its sign and with H.
    QTest::addColumn<tKonto>("k");
    QTest::addColumn<QByteArray>("erwartet");

    QTest::newRow("Soll-Saldo: S") << konto('1', "1000", '1', '1', "Kasse", "", 1234.5)
                                   << zeile("1000", "1 1 1", "Kasse", "1234.50", "S");
    QTest::newRow("Haben-Saldo: ohne Vorzeichen, H") << konto('1', "2000", '2', '1', "Kreditoren", "", -1000)
                                                     << zeile("2000", "1 2 1", "Kreditoren", "1000.00", "H");
    QTest::newRow("Saldo null: keine Seite")
        << konto('1', "3000", '4', '1', "Erl\xf6se", "", 0) << zeile("3000", "1 4 1", "Erl\xf6se", "0.00", "");
    // Rounded to two places, -0.0004 would print as -0.00 and still count as negative. The sign
    // and the side must therefore follow the rounded amount, not the raw one.
    QTest::newRow("fast null: weder Minus noch Seite")
        << konto('1', "3000", '4', '1', "Erl\xf6se", "", -0.0004) << zeile("3000", "1 4 1", "Erl\xf6se", "0.00", "");
    QTest::newRow("ein Rappen") << konto('1', "1010", '1', '1', "Post", "", 0.01)
                                << zeile("1010", "1 1 1", "Post", "0.01", "S");
    QTest::newRow("sieben Stellen") << konto('1', "1020", '1', '1', "Bank", "", -9999999.99)
                                    << zeile("1020", "1 1 1", "Bank", "9999999.99", "H");
    // A title or a group has no balance of its own in the list. The 500 given here must not
    // appear; the same goes for the -80 and 80 of the group rows below.
    QTest::newRow("Titelzeile: 0.00") << konto('1', "10", '1', ' ', "UMLAUFVERM\xd6GEN", "", 500)
                                      << zeile("10", "1 1  ", "UMLAUFVERM\xd6GEN", "0.00", "");
    QTest::newRow("Gruppe: 0.00") << konto('1', "1", '1', 'A', "AKTIVEN", "", -80)
                                  << zeile("1", "1 1 A", "AKTIVEN", "0.00", "");
    QTest::newRow("Gruppe E") << konto('1', "9", '3', 'E', "TOTAL", "", 80) << zeile("9", "1 3 E", "TOTAL", "0.00", "");
    // The kind decides as well as the type: this row has the normal type '1' and a balance of 75,
    // yet shows 0.00 because its kind is a letter. Kinds '2' and '0' in the next rows do show
    // their balance.
    QTest::newRow("Art A ueber 9: 0.00") << konto('A', "900", '1', '1', "Klassierung", "", 75)
                                         << zeile("900", "A 1 1", "Klassierung", "0.00", "");
    QTest::newRow("Art 2 (importiert): mit Saldo")
        << konto('2', "5", '3', '1', "Art 2", "", 75) << zeile("5", "2 3 1", "Art 2", "75.00", "S");
    QTest::newRow("Sammelkonto") << konto('0', "", '7', '1', "Sammelkonto", "", -50)
                                 << zeile("", "0 7 1", "Sammelkonto", "50.00", "H");
    QTest::newRow("zwei Zeilen: mit Blank") << konto('1', "1100", '1', '1', "Debitoren", "Inland", 10)
                                            << zeile("1100", "1 1 1", "Debitoren Inland", "10.00", "S");
    // A hyphen at the end of the first name line marks a divided word: it is dropped and the
    // second line follows directly, so "Bank Konto-" and "korrent" become "Bank Kontokorrent".
    QTest::newRow("Trennstrich: ohne Blank verbunden") << konto('1', "1020", '1', '1', "Bank Konto-", "korrent", 10)
                                                       << zeile("1020", "1 1 1", "Bank Kontokorrent", "10.00", "S");
    // Where the second line begins with a blank, the hyphen is no word division: it stays, and the
    // usual joining blank is added to the one already there, which makes two.
    QTest::newRow("Trennstrich, zweite Zeile mit Blank") << konto('1', "1021", '1', '1', "Bank Konto-", " zwei", 10)
                                                         << zeile("1021", "1 1 1", "Bank Konto-  zwei", "10.00", "S");
    QTest::newRow("Trennstrich, zweite Zeile leer")
        << konto('1', "1022", '1', '1', "Bank Konto-", "", 10) << zeile("1022", "1 1 1", "Bank Konto-", "10.00", "S");
    // The joining blank is put in even when the first line is empty, hence the blank before
    // "Zweite".
    QTest::newRow("nur zweite Zeile") << konto('1', "1023", '1', '1', "", "Zweite", 10)
                                      << zeile("1023", "1 1 1", " Zweite", "10.00", "S");
    // Joined, the two lines have 48 characters: 23, a blank and 24. The column takes 46, so "Ost"
    // is cut to "O". The umlaut counts as one character because the texts are Latin-1; in UTF-8 it
    // would take two bytes and shift the columns.
    QTest::newRow("langer Name auf 46 gekuerzt")
        << konto('1', "3000", '4', '1', "Erl\xf6se aus Warenverkauf", "und Dienstleistungen Ost", -1)
        << zeile("3000", "1 4 1", "Erl\xf6se aus Warenverkauf und Dienstleistungen O", "1.00", "H");
    QTest::newRow("zehnstellige Nummer") << konto('1', "1234567890", '1', '1', "Lang", "", 1)
                                         << zeile("1234567890", "1 1 1", "Lang", "1.00", "S");
    // Kind, category and type are zero bytes here and must come out as blanks. A zero byte inside
    // the line would be invisible in a list but would differ from the expected text.
    QTest::newRow("leerer Puffer") << leer() << zeile("", "     ", "", "0.00", "");
}

void TestKontodaten::listenzeile()
{
    // Both sides are compared as QByteArray so that a failure prints the two lines, with umlauts
    // as escapes.
    QFETCH(tKonto, k);
    QFETCH(QByteArray, erwartet);
    QCOMPARE(QByteArray::fromStdString(KontoListenzeile(k)), erwartet);
}

void TestKontodaten::listenzeileGanz()
{
    // One line written out in full: the columns as the fixed-pitch list shows them.
    const std::string z = KontoListenzeile(konto('1', "2000", '2', '1', "Kreditoren", "", -1000));
    // This literal does not go through zeile(), so an error in the column widths of that helper
    // cannot hide an equal error in the list line.
    QCOMPARE(QByteArray::fromStdString(z),
             QByteArray("2000        1 2 1 Kreditoren                                           1000.00 H"));
    QCOMPARE(z.size(), size_t(10 + 2 + 5 + 1 + 46 + 1 + 13 + 2));
}

void TestKontodaten::eroeffnungsbeitrag_data()
{
    // A share is expected where three things hold together: kind '1', category '1' or '2', and the
    // normal type '1'. It is the opening balance, not the current one: the first row has a balance
    // of 120 and counts 100. The rows that yield 0 break one of the conditions each, and each
    // carries a nonzero Bestand.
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
    // The columns are the record before the store step, the typed values, whether it is a change,
    // and then the stored amounts. Typed amounts have the sign the user sees; stored ones are
    // negative on the credit side.
    QTest::addColumn<tKonto>("vorher");
    QTest::addColumn<tKontoEingabe>("e");
    QTest::addColumn<bool>("aenderung");
    QTest::addColumn<double>("bestand");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("vorjahr");
    QTest::addColumn<double>("budget");
    QTest::addColumn<double>("zukunft");

    QTest::newRow("neues Aktivkonto") << leer() << eingabe('1', '1', 1000) << false << 1000.0 << 1000.0 << 1000.0 << 0.0
                                      << 0.0;
    // Categories '2' and '4' have their typed amounts reversed before they are stored, so 1000,
    // 200 and 300 become -1000, -200 and -300.
    QTest::newRow("neues Passivkonto: alles negativ")
        << leer() << eingabe('2', '1', 1000, 200, 300) << false << -1000.0 << -1000.0 << -1000.0 << -200.0 << -300.0;
    // The typed previous-year balance is stored for every category in this table, but it becomes
    // an opening balance just for normal asset and liability accounts. Here Vorjahr is 1000 while
    // Bestand and Saldo stay 0.
    QTest::newRow("neues Aufwandkonto: Bestand bleibt 0")
        << leer() << eingabe('3', '1', 1000, 200, 300) << false << 0.0 << 0.0 << 1000.0 << 200.0 << 300.0;
    QTest::newRow("neues Ertragskonto: umgekehrt, Bestand 0")
        << leer() << eingabe('4', '1', 1000, 200) << false << 0.0 << 0.0 << -1000.0 << -200.0 << 0.0;
    QTest::newRow("neues Hilfskonto") << leer() << eingabe('7', '1', 50) << false << 0.0 << 0.0 << 50.0 << 0.0 << 0.0;
    QTest::newRow("neue Aktiv-Titelzeile")
        << leer() << eingabe('1', ' ', 50) << false << 0.0 << 0.0 << 50.0 << 0.0 << 0.0;
    QTest::newRow("neue Gruppe") << leer() << eingabe('2', 'B', 50) << false << 0.0 << 0.0 << -50.0 << 0.0 << 0.0;
    QTest::newRow("negativer Vorjahres-Saldo Aktiv")
        << leer() << eingabe('1', '1', -25.5) << false << -25.5 << -25.5 << -25.5 << 0.0 << 0.0;

    // A change replaces the opening balance inside the current one and keeps the movement of the
    // postings: 120 - 100 + 150 = 170.
    QTest::newRow("Aktiv 100 -> 150 nach Buchungen von 20")
        << konto('1', "1000", '1', '1', "Kasse", "", 120, 100, 2) << eingabe('1', '1', 150) << true << 150.0 << 170.0
        << 150.0 << 0.0 << 0.0;
    // The same sum with reversed signs: -150 + 100 - 200 = -250, so the postings still account for
    // -50.
    QTest::newRow("Passiv 100 -> 200 nach Buchungen")
        << konto('1', "2000", '2', '1', "Kredit", "", -150, -100, 1) << eingabe('2', '1', 200) << true << -200.0
        << -250.0 << -200.0 << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Titelzeile: Saldo und Bestand 0")
        << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << eingabe('1', ' ', 100) << true << 0.0 << 0.0 << 100.0
        << 0.0 << 0.0;
    QTest::newRow("Aktiv wird Gruppe") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << eingabe('1', 'C', 0)
                                       << true << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // An expense account has no opening balance, so the old 100 is taken out of 130 and nothing is
    // put in. The 30 that remain are the postings.
    QTest::newRow("Aktiv wird Aufwand: Bestand faellt heraus")
        << konto('1', "1000", '1', '1', "Kasse", "", 130, 100, 3) << eingabe('3', '1', 100) << true << 0.0 << 30.0
        << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aufwand wird Aktiv: Bestand kommt dazu")
        << konto('1', "1000", '3', '1', "Kasse", "", 30, 0, 3) << eingabe('1', '1', 100) << true << 100.0 << 130.0
        << 100.0 << 0.0 << 0.0;
    // The change of category turns the sign of the new opening balance: 130 - 100 - 100 = -70.
    QTest::newRow("Aktiv wird Passiv") << konto('1', "1000", '1', '1', "Kasse", "", 130, 100, 3)
                                       << eingabe('2', '1', 100) << true << -100.0 << -70.0 << -100.0 << 0.0 << 0.0;
    QTest::newRow("Titel wird Aktiv") << konto('1', "1000", '1', ' ', "Kasse", "", 0, 0) << eingabe('1', '1', 100)
                                      << true << 100.0 << 100.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("Aufwand bleibt Aufwand") << konto('1', "4000", '3', '1', "Aufwand", "", 30, 0, 1)
                                            << eingabe('3', '1', 500) << true << 0.0 << 30.0 << 500.0 << 0.0 << 0.0;
    // With the flag false the old opening balance is not taken out: 120 + 150 = 270. A caller that
    // stores a new account must therefore hand over an empty record, or the balance of the old one
    // stays in the result.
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
    // KontoSpeichern changes the record in place. The copy keeps the state before it for the
    // comparison of the posting count below.
    tKonto k = vorher;
    KontoSpeichern(k, e, aenderung);
    // QCOMPARE compares doubles with a relative tolerance. Against an expected 0.0 that tolerance
    // vanishes, so the zeros in the table have to be met exactly.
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
    // Every text starts out different from what is typed, so a field that the store step forgot
    // would show up with its old value.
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
    // The key is the kind followed by the number, "1" and "1001". Both have changed here, so the
    // key of the stored record moves too.
    QCOMPARE(k.Schluessel(), std::string("11001"));
    QCOMPARE(k.Buchungen, 4);
}

void TestKontodaten::sammelkontoNurNamen()
{
    // The collective account takes nothing but its name lines from the edit area. Balance and
    // posting count are set to odd values so that a store step touching them would be noticed.
    tKonto k = tKonto::Sammelkonto();
    k.Saldo = -75.25;
    k.Buchungen = 7;
    const std::vector<uint8_t> vorher = bytesVon(k);
    // The typed values differ from the record in category, type, number, synonym and amounts; the
    // record must ignore them all.
    tKontoEingabe e = eingabe('2', 'A', 999, 5, 6);
    e.Nummer = "4711";
    e.Synonym = "SAM";
    e.Bezeichnung1 = "Sammelkonto";
    e.Bezeichnung2 = "Rest";
    // The rule must hold for a change and for a new record alike, so each pass starts from its own
    // copy.
    for (bool aenderung : {true, false}) {
        tKonto s = k;
        KontoSpeichern(s, e, aenderung);
        std::vector<uint8_t> erwartet = vorher;
        // The second name line starts at byte 52 of the record. The first one already reads
        // "Sammelkonto", so these four bytes are the whole expected difference.
        std::memcpy(erwartet.data() + 52, "Rest", 4);
        QCOMPARE(bytesVon(s), erwartet);
    }
}

void TestKontodaten::gesperrt_data()
{
    // A normal account is locked by postings or by a balance that differs from its opening
    // balance. Titles and groups are not locked by either. The collective account is locked
    // whatever its type.
    QTest::addColumn<tKonto>("k");
    QTest::addColumn<bool>("gesperrt");
    QTest::newRow("ohne Buchungen, Saldo = Bestand") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100) << false;
    QTest::newRow("mit Buchungen") << konto('1', "1000", '1', '1', "Kasse", "", 100, 100, 2) << true;
    QTest::newRow("Saldo ungleich Bestand") << konto('1', "1000", '1', '1', "Kasse", "", 120, 100) << true;
    QTest::newRow("Aufwand mit Saldo ohne Buchungen") << konto('1', "4000", '3', '1', "Aufwand", "", 30, 0) << true;
    // The balances are compared with a tolerance, since sums of doubles seldom meet exactly. A
    // difference of 0.0004 is no movement, the 20 of the row further up is one.
    QTest::newRow("Differenz unter einem Tausendstel")
        << konto('1', "1000", '1', '1', "Kasse", "", 100.0004, 100) << false;
    QTest::newRow("Titelzeile mit Saldo und Buchungen") << konto('1', "10", '1', ' ', "Titel", "", 50, 0, 3) << false;
    QTest::newRow("Gruppe mit Saldo") << konto('1', "1", '1', 'A', "Gruppe", "", 50, 0, 3) << false;
    QTest::newRow("Sammelkonto") << tKonto::Sammelkonto() << true;
    QTest::newRow("Sammelkonto als Titel") << konto('0', "", '7', ' ', "Sammelkonto") << true;
    // The collective account is recognised by its kind '0', not by a number. This account has the
    // number "0" but kind '1', and stays free.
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
        // The template begins as zero bytes, and a field left that way is no criterion: the empty
        // template matches although the record has nonzero amounts. It follows that an amount of 0
        // cannot be searched for.
        tKonto t = leer();
        aendern(t);
        return t;
    };
    QTest::newRow("leere Vorlage") << leer() << true;
    QTest::newRow("Nummer gleich") << v([](tKonto& t) {
        t.Kontoart = '1';
        t.Nummer = "1020";
    }) << true;
    QTest::newRow("Nummer anders") << v([](tKonto& t) {
        t.Kontoart = '1';
        t.Nummer = "1000";
    }) << false;
    // Number and synonym have to match as a whole, and the number together with its kind, as the
    // next row shows. The beginning of a number is not enough, unlike a part of a name.
    QTest::newRow("Nummer nur Anfang") << v([](tKonto& t) {
        t.Kontoart = '1';
        t.Nummer = "102";
    }) << false;
    QTest::newRow("Nummer gleich, Art anders") << v([](tKonto& t) {
        t.Kontoart = '2';
        t.Nummer = "1020";
    }) << false;
    QTest::newRow("Synonym gleich") << v([](tKonto& t) { t.Synonym = "BANK"; }) << true;
    QTest::newRow("Synonym nur Anfang") << v([](tKonto& t) { t.Synonym = "BAN"; }) << false;
    QTest::newRow("Synonym klein") << v([](tKonto& t) { t.Synonym = "bank"; }) << false;
    // Names match on any part, with upper and lower case told apart. Each template line is
    // searched in its own line of the record, so "korr" is found through the second name and not
    // through the first.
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
    // Amounts are compared as they are stored, sign included.
    QTest::newRow("Vorjahr mit Vorzeichen") << v([](tKonto& t) { t.Vorjahr = -250.5; }) << false;
    QTest::newRow("Budget gleich") << v([](tKonto& t) { t.Budget = 1200; }) << true;
    QTest::newRow("Budget anders") << v([](tKonto& t) { t.Budget = 1300; }) << false;
    QTest::newRow("Budget-Zukunft gleich") << v([](tKonto& t) { t.BudgetZukunft = 1400; }) << true;
    QTest::newRow("Budget-Zukunft anders") << v([](tKonto& t) { t.BudgetZukunft = 1; }) << false;
    // The template differs from the record in category, type and status and still matches. These
    // fields, like the balances and the posting count in the next row, take no part in the search.
    QTest::newRow("Kategorie und Typ sind kein Kriterium") << v([](tKonto& t) {
        t.Kategorie = '4';
        t.Kontotyp = 'C';
        t.Status = 3;
    }) << true;
    QTest::newRow("Saldo und Bestand sind kein Kriterium") << v([](tKonto& t) {
        t.Saldo = 1;
        t.Bestand = 2;
        t.Buchungen = 3;
    }) << true;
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
    // The criteria are joined by "and": seven of them match, and the budget of 1401 against 1400
    // is enough to refuse the record.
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
    // The record all templates of the table are held against. Its name lines are kept apart here,
    // hyphen included, so a search works on the stored lines and not on the joined name of the
    // list.
    tKonto k = konto('1', "1020", '1', '1', "Bank Konto-", "korrent W\xe4hrung");
    k.Synonym = "BANK";
    k.Vorjahr = 250.5;
    k.Budget = 1200;
    k.BudgetZukunft = 1400;
    k.Saldo = 300;
    k.Bestand = 250.5;
    // The match test reads raw records as they lie in the file, the record searched first and the
    // template second.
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
    // The same account template is used for the VAT code: "steuer" is found inside "Vorsteuer
    // 7.6%". The second search, for "Umsatz", shows that the record is really compared and not
    // simply let through.
    tKonto t = leer();
    t.Bezeichnung1 = "steuer";
    QVERIFY(KontoPasst(s.data(), bytesVon(t).data()));
    t.Bezeichnung1 = "Umsatz";
    QVERIFY(!KontoPasst(s.data(), bytesVon(t).data()));
}

void TestKontodaten::wahl_data()
{
    // Item numbers follow the order of the dialog: categories '1', '2', '3', '4' and '7' are items
    // 0 to 4; the normal type is item 0, the title item 1, and groups 'A' to 'E' are items 2 to 6.
    QTest::addColumn<char>("kategorie");
    QTest::addColumn<int>("katWahl");
    QTest::addColumn<char>("kontotyp");
    QTest::addColumn<int>("artWahl");
    QTest::addColumn<bool>("umkehrbar");  // the item gives the code back
    QTest::newRow("Aktiv, normal") << '1' << 0 << '1' << 0 << true;
    QTest::newRow("Passiv, Titel") << '2' << 1 << ' ' << 1 << true;
    QTest::newRow("Aufwand, Gruppe A") << '3' << 2 << 'A' << 2 << true;
    QTest::newRow("Ertrag, Gruppe E") << '4' << 3 << 'E' << 6 << true;
    QTest::newRow("Hilfskonto, Gruppe C") << '7' << 4 << 'C' << 4 << true;
    // Codes without an item of their own fall back to one: an unknown category to item 4, an
    // unknown type to item 1, a zero byte to items 0 and 1. The way back then gives another code,
    // for example '8' to 4 to '7', so these rows are not checked in reverse.
    QTest::newRow("Kategorie 8: Hilfskonto") << '8' << 4 << 'B' << 3 << false;
    QTest::newRow("Kategorie 5: Hilfskonto") << '5' << 4 << 'D' << 5 << false;
    QTest::newRow("leerer Puffer: Aktiv, Titel") << '\0' << 0 << '\0' << 1 << false;
    QTest::newRow("Typ F: Titel") << '1' << 0 << 'F' << 1 << false;
}

void TestKontodaten::wahl()
{
    QFETCH(char, kategorie);
    QFETCH(int, katWahl);
    QFETCH(char, kontotyp);
    QFETCH(int, artWahl);
    QFETCH(bool, umkehrbar);
    QCOMPARE(KategorieWahl(kategorie), katWahl);
    QCOMPARE(KontotypWahl(kontotyp), artWahl);
    // The way back is tested just for rows whose two codes both have an item of their own.
    if (umkehrbar) {
        QCOMPARE(KategorieAusWahl(katWahl), kategorie);
        QCOMPARE(KontotypAusWahl(artWahl), kontotyp);
    }
    // No item chosen: Aktiv and a normal account.
    QCOMPARE(KategorieAusWahl(-1), '1');
    QCOMPARE(KontotypAusWahl(-1), '1');
}

void TestKontodaten::fremdeKategorie_data()
{
    QTest::addColumn<char>("kategorie");
    QTest::newRow("5 Inv.Ausg.") << '5';
    QTest::newRow("6 Inv.Ein.") << '6';
    QTest::newRow("8 Reserve") << '8';
}

// A category the dialog does not offer (it comes by import) stands there as
// Hilfskonto: the amounts show as they are stored, without the reversal of
// the even categories, and OK stores them as they were, as Hilfskonto.
void TestKontodaten::fremdeKategorie()
{
    QFETCH(char, kategorie);
    // The values have both signs, and two of the three categories are even. A reversal by "even
    // category" alone would turn 300 into -300 for '6' and '8'.
    tKonto k = konto('1', "8000", kategorie, '1', "Reserve");
    k.Vorjahr = 300;
    k.Budget = -40;
    k.BudgetZukunft = 50;
    std::vector<uint8_t> b = bytesVon(k);
    tKontoEingabe e = KontoAnzeige(b.data());
    QCOMPARE(KategorieWahl(e.Kategorie), 4);
    QCOMPARE(e.Vorjahr, 300.0);
    QCOMPARE(e.Budget, -40.0);
    QCOMPARE(e.BudgetZukunft, 50.0);
    // This is the way through the dialog: the code becomes item 4, and item 4 gives '7'. Because
    // '7' is not reversed either, the amounts survive showing and storing unchanged.
    e.Kategorie = KategorieAusWahl(KategorieWahl(e.Kategorie));
    KontoSpeichern(k, e, true);
    QCOMPARE(k.Kategorie, '7');
    QCOMPARE(k.Vorjahr, 300.0);
    QCOMPARE(k.Budget, -40.0);
    QCOMPARE(k.BudgetZukunft, 50.0);
}

void TestKontodaten::anzeige_data()
{
    // The record index counts from 0 in key order: 0 is the collective account, 1 the group, 2 the
    // title, 3 to 6 are the accounts 1000, 1010, 1020 and 1090, 7 to 10 are 2000, 3000, 4000 and
    // 9000, and 11 is a VAT code. The other tables use the same numbering.
    QTest::addColumn<int>("satz");
    // Number, synonym, names; the three amounts; category and type items.
    QTest::addColumn<QStringList>("texte");
    QTest::addColumn<QList<double>>("betraege");
    QTest::addColumn<QList<int>>("wahl");
    QTest::newRow("Sammelkonto: Hilfskonto")
        << 0 << QStringList({"", "", "Sammelkonto", ""}) << QList<double>({0, 0, 0}) << QList<int>({4, 0});
    QTest::newRow("Gruppe A: keine Beträge")
        << 1 << QStringList({"1", "", "AKTIVEN", ""}) << QList<double>({0, 0, 0}) << QList<int>({0, 2});
    QTest::newRow("Titel: Vorjahr nicht gezeigt")
        << 2 << QStringList({"10", "", QString::fromLatin1("Umlaufverm\xf6gen"), ""}) << QList<double>({0, 0, 0})
        << QList<int>({0, 1});
    QTest::newRow("Aktiv mit Budget") << 3 << QStringList({"1000", "KASSE", "Kasse", ""}) << QList<double>({100, 10, 0})
                                      << QList<int>({0, 0});
    QTest::newRow("leere Beträge") << 4 << QStringList({"1010", "POST", "Postkonto", ""}) << QList<double>({0, 0, 0})
                                   << QList<int>({0, 0});
    QTest::newRow("zwei Namenszeilen") << 5 << QStringList({"1020", "BANK", "Bank Konto-", "korrent"})
                                       << QList<double>({250, 0, 0}) << QList<int>({0, 0});
    // The edit area shows the amounts the way the user types them, so a liability stored with a
    // negative opening balance appears as 350, and a budget against the usual side appears
    // negative.
    QTest::newRow("Passiv: Vorzeichen umgekehrt") << 7 << QStringList({"2000", "KRED", "Kreditoren", ""})
                                                  << QList<double>({350, 400, -450}) << QList<int>({1, 0});
    QTest::newRow("Ertrag") << 8 << QStringList({"3000", "ERL", QString::fromLatin1("Erl\xf6se"), ""})
                            << QList<double>({0, 0, 0}) << QList<int>({3, 0});
    QTest::newRow("Aufwand") << 9 << QStringList({"4000", "", "Warenaufwand", ""}) << QList<double>({0, 0, 0})
                             << QList<int>({2, 0});
    QTest::newRow("Kategorie 8: Hilfskonto")
        << 10 << QStringList({"9000", "", "Steuerreserve", ""}) << QList<double>({0, 0, 0}) << QList<int>({4, 0});
    // A record that is no account is shown as an empty one. Items 0 and 1 are what zero bytes for
    // category and type lead to, as in wahl_data().
    QTest::newRow("MWSt-Code: leer") << 11 << QStringList({"", "", "", ""}) << QList<double>({0, 0, 0})
                                     << QList<int>({0, 1});
}

void TestKontodaten::anzeige()
{
    QFETCH(int, satz);
    QFETCH(QStringList, texte);
    QFETCH(QList<double>, betraege);
    QFETCH(QList<int>, wahl);
    // Replaces the client opened by init(), whose accounts do not serve the budget rows, before
    // the record is shown.
    oeffnen(kontenKundeMitBudget());
    const tKontoEingabe e = zeigen(satz);
    // The texts are Latin-1 bytes; decoding them as UTF-8 would spoil the umlauts of the expected
    // names.
    auto latin = [](const std::string& t) { return QString::fromLatin1(t.c_str()); };
    QCOMPARE(QStringList({latin(e.Nummer), latin(e.Synonym), latin(e.Bezeichnung1), latin(e.Bezeichnung2)}), texte);
    QCOMPARE(QList<double>({e.Vorjahr, e.Budget, e.BudgetZukunft}), betraege);
    QCOMPARE(QList<int>({KategorieWahl(e.Kategorie), KontotypWahl(e.Kontotyp)}), wahl);
    // A record that is no account leaves an empty buffer: it can be
    // neither changed nor deleted.
    QCOMPARE(StammsatzGespeichert(konten().Puffer), satz != 11);
}

void TestKontodaten::zugehoerigkeit()
{
    // Just the first byte of the key decides here, so one zeroed record serves all cases.
    std::vector<uint8_t> s(192, 0);
    for (uint8_t art : {uint8_t('0'), uint8_t('1'), uint8_t('3'), uint8_t('A'), uint8_t('B')}) {
        s[0] = art;
        QCOMPARE(KontoZugehoerigkeit(s.data()), int(satzDazu));
    }
    // The limit lies between 'B' and 'C', the same as in summeAufPlatte(). The byte 0xE4 guards
    // the comparison against signed characters: taken as a signed char it would be negative and
    // fall before the accounts.
    for (uint8_t art : {uint8_t('C'), uint8_t('M'), uint8_t('Z'), uint8_t(0xE4)}) {
        s[0] = art;
        QCOMPARE(KontoZugehoerigkeit(s.data()), int(satzDahinter));
    }
}

void TestKontodaten::neuesKonto_data()
{
    // One row is one kind of new account with the number 1500; the test adds a typed budget of 200
    // to each. The expected amounts follow the rules of speichern_data(), this time read back from
    // the file.
    QTest::addColumn<char>("kat");
    QTest::addColumn<char>("typ");
    QTest::addColumn<double>("eingabe");   // previous-year balance typed
    QTest::addColumn<QString>("kennung");  // kind, category and type stored
    QTest::addColumn<double>("bestand");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("vj");
    QTest::addColumn<double>("budget");
    QTest::addColumn<QByteArray>("zeile");  // amount and side at the end of the list line

    QTest::newRow("Aktiv 1000") << '1' << '1' << 1000.0 << "111" << 1000.0 << 1000.0 << 1000.0 << 200.0
                                << QByteArray("1000.00 S");
    QTest::newRow("Passiv 1000: negativ gespeichert")
        << '2' << '1' << 1000.0 << "121" << -1000.0 << -1000.0 << -1000.0 << -200.0 << QByteArray("1000.00 H");
    QTest::newRow("Aufwand: Bestand bleibt 0")
        << '3' << '1' << 1000.0 << "131" << 0.0 << 0.0 << 1000.0 << 200.0 << QByteArray("0.00 ");
    QTest::newRow("Ertrag: umgekehrt, Bestand 0")
        << '4' << '1' << 1000.0 << "141" << 0.0 << 0.0 << -1000.0 << -200.0 << QByteArray("0.00 ");
    QTest::newRow("Hilfskonto: Kategorie 7")
        << '7' << '1' << 75.0 << "171" << 0.0 << 0.0 << 75.0 << 200.0 << QByteArray("0.00 ");
    QTest::newRow("Titelzeile") << '1' << ' ' << 1000.0 << "11 " << 0.0 << 0.0 << 1000.0 << 200.0
                                << QByteArray("0.00 ");
    QTest::newRow("Gruppe C") << '2' << 'C' << 1000.0 << "12C" << 0.0 << 0.0 << -1000.0 << -200.0
                              << QByteArray("0.00 ");
    QTest::newRow("Dezimalen") << '1' << '1' << 12.5 << "111" << 12.5 << 12.5 << 12.5 << 200.0 << QByteArray("12.50 S");
    // An asset account with a negative typed balance is stored as typed, without reversal, and the
    // list shows it on the H side.
    QTest::newRow("negativer Vorjahres-Saldo Aktiv")
        << '1' << '1' << -80.0 << "111" << -80.0 << -80.0 << -80.0 << 200.0 << QByteArray("80.00 H");
}

void TestKontodaten::neuesKonto()
{
    QFETCH(char, kat);
    QFETCH(char, typ);
    QFETCH(double, eingabe);
    QFETCH(QString, kennung);
    QFETCH(double, bestand);
    QFETCH(double, saldo);
    QFETCH(double, vj);
    QFETCH(double, budget);
    QFETCH(QByteArray, zeile);
    // Makes an existing expense account current first. The new record must not take over anything
    // from that buffer, in particular no balance and no postings.
    zeigen(9);
    // The column variable of the same name hides the helper function, so the call needs the
    // leading colons.
    tKontoEingabe e = ::eingabe(kat, typ, eingabe, 200);
    e.Nummer = "1500";
    e.Synonym = "NEU";
    e.Bezeichnung1 = "Neues Konto";
    e.Bezeichnung2.clear();
    double summe = 0;
    QCOMPARE(KontoSchreiben(konten(), e, true, summe), dmsOk);
    // The record lands at its place in key order and is current.
    QCOMPARE(konten().Position, 7 * 192);
    // The kind is the first character of the expected identification, and together with the number
    // it forms the key to look for.
    const std::string schl = std::string(1, kennung[0].toLatin1()) + "1500";
    QCOMPARE(puffer(), satzAufPlatte(schl));
    const tKonto k = kontoAufPlatte(schl);
    QCOMPARE(QString(QChar(k.Kontoart)) + QChar(k.Kategorie) + QChar(k.Kontotyp), kennung);
    QCOMPARE(k.Status, int16_t(3));
    QCOMPARE(k.Synonym, std::string("NEU"));
    QCOMPARE(k.Bestand, bestand);
    QCOMPARE(k.Saldo, saldo);
    QCOMPARE(k.Vorjahr, vj);
    QCOMPARE(k.Budget, budget);
    QCOMPARE(k.BudgetZukunft, 0.0);
    QCOMPARE(k.Buchungen, 0);
    // The blank in front makes the whole amount count: without it an expected "0.00 " would also
    // fit the end of "1000.00 ".
    QVERIFY2(QByteArray::fromStdString(KontoListenzeile(k)).endsWith(" " + zeile), KontoListenzeile(k).c_str());
    QCOMPARE(schluessel().size(), 13);
    // The opening-balance sum gains the new account's share.
    QCOMPARE(summe, bestand);
    // The file of the test client sums up to 0 before the change: 100 for 1000, 250 for 1020 and
    // -350 for 2000. The new sum is therefore the share of the new account alone.
    QCOMPARE(summeAufPlatte(), bestand);
}

void TestKontodaten::neuesKontoAufDerPlatte()
{
    // The whole file is kept, so that the comparison below also proves that the records before and
    // behind the new one were not touched.
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    tKontoEingabe e = eingabe('2', '1', 1234567.89, 0.5, -3);
    e.Nummer = "1500";
    e.Synonym = "B\xdcRO";
    e.Bezeichnung1 = "B\xfcromaterial-";
    e.Bezeichnung2 = "lager";
    double summe = 0;
    QCOMPARE(KontoSchreiben(konten(), e, true, summe), dmsOk);
    // The new record, byte by byte, between 1090 and 2000.
    const std::vector<uint8_t> r = neuesKontoBytes();
    std::vector<uint8_t> erwartet = vorher;
    // Key "11500" belongs behind "11090" at index 6, so the record goes in at byte 7 * 192 = 1344
    // and the rest moves back by one record.
    erwartet.insert(erwartet.begin() + 7 * 192, r.begin(), r.end());
    QCOMPARE(DateiLesen(KtoDateiname), erwartet);
    QCOMPARE(QByteArray::fromStdString(KontoListenzeile(tKonto::Lesen(r.data()))),
             zeile("1500", "1 2 1", "B\xfcromateriallager", "1234567.89", "H"));
    QCOMPARE(summe, -1234567.89);
}

void TestKontodaten::aendern_data()
{
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("aenderung");     // what the user changes in the edit area
    QTest::addColumn<QList<double>>("danach");  // opening balance, current balance, previous year
    QTest::addColumn<char>("typ");
    QTest::addColumn<double>("summe");  // the change of the opening-balance sum

    // Account 1000 has an opening balance of 100 and a balance of 120. With 150 typed the balance
    // becomes 120 - 100 + 150 = 170, and the sum rises by 50.
    QTest::newRow("mit Buchungen: Vorjahr 100 -> 150, Synonym")
        << 3 << "Vorjahr 150, Synonym BAR" << QList<double>({150, 170, 150}) << '1' << 50.0;
    QTest::newRow("zu Titel: Saldo und Bestand 0") << 5 << "Titel" << QList<double>({0, 0, 250}) << ' ' << -250.0;
    // The opening balance of -350 drops out, which raises the sum by 350 and brings the balance to
    // 0. The previous-year amount is shown as 350 and, since category '3' is not reversed, is now
    // stored as +350.
    QTest::newRow("Passiv wird Aufwand") << 7 << "Aufwand" << QList<double>({0, 0, 350}) << '1' << 350.0;
    QTest::newRow("nur der Name") << 6 << "Name" << QList<double>({0, 40, 0}) << '1' << 0.0;
}

void TestKontodaten::aendern()
{
    QFETCH(int, satz);
    QFETCH(QString, aenderung);
    QFETCH(QList<double>, danach);
    QFETCH(char, typ);
    QFETCH(double, summe);
    tKontoEingabe e = zeigen(satz);
    // Read from the buffer before the write, because KontoSchreiben replaces the current record.
    const tKonto vorher = tKonto::Lesen(konten().Puffer);
    const std::string schl = vorher.Schluessel();
    // The text of a row may name two changes, so these two are looked for inside it; the others
    // stand alone and are compared as a whole.
    if (aenderung.contains(QLatin1String("Vorjahr 150")))
        e.Vorjahr = 150;
    if (aenderung.contains(QLatin1String("BAR")))
        e.Synonym = "BAR";
    if (aenderung == QLatin1String("Titel"))
        e.Kontotyp = ' ';
    if (aenderung == QLatin1String("Aufwand"))
        e.Kategorie = '3';
    if (aenderung == QLatin1String("Name"))
        e.Bezeichnung1 = "Umbenannt";
    // The key prefix comes from the option groups.
    e.Kontoart = '1';
    double s = 0;
    QCOMPARE(KontoSchreiben(konten(), e, false, s), dmsOk);
    QCOMPARE(s, summe);
    QCOMPARE(konten().Position, satz * 192);
    const tKonto k = kontoAufPlatte(schl);
    QCOMPARE(QList<double>({k.Bestand, k.Saldo, k.Vorjahr}), danach);
    QCOMPARE(k.Kontotyp, typ);
    QCOMPARE(k.Buchungen, vorher.Buchungen);
    QCOMPARE(k.Synonym, e.Synonym);
    QCOMPARE(k.Bezeichnung1, e.Bezeichnung1);
    QCOMPARE(summeAufPlatte(), summe);
    // The keys and their order must stay the same, since none of these changes touches the number.
    QCOMPARE(schluessel(), kontenKundeSchluessel);
    // The locks of the change: the account with postings or with a
    // balance of its own keeps number and type.
    QCOMPARE(KontoGesperrt(vorher), satz == 3 || satz == 6);
}

void TestKontodaten::sammelkontoAufDerPlatte()
{
    const std::vector<uint8_t> vorher = satzAufPlatte("0");
    tKontoEingabe e = zeigen(0);
    QVERIFY(KontoGesperrt(tKonto::Lesen(konten().Puffer)));
    // Only the names are taken.
    e.Bezeichnung1 = "Sammelkonto Rest";
    e.Bezeichnung2 = "offen";
    e.Synonym = "SAM";
    e.Vorjahr = 99;
    e.Kategorie = '1';
    e.Kontoart = '1';
    double summe = 0;
    QCOMPARE(KontoSchreiben(konten(), e, false, summe), dmsOk);
    QCOMPARE(summe, 0.0);
    Bytes erwartet(192);
    erwartet.b = vorher;
    // The expected record is the old one with its two name lines replaced. The first line, 26
    // bytes from byte 26, is cleared before the new text goes in, so no remainder of the old name
    // is expected. The typed synonym, amount, category and kind must leave no trace.
    erwartet.text(26, std::string(26, '\0')).text(26, "Sammelkonto Rest").text(52, "offen");
    QCOMPARE(satzAufPlatte("0"), erwartet.b);
    QCOMPARE(schluessel(), kontenKundeSchluessel);
    // It can never be deleted.
    QCOMPARE(KontoLoeschenPruefen(konten().Puffer), stammNichtLoeschbar);
}

void TestKontodaten::schluesselAendern_data()
{
    // The columns are the old index, the new number, the index after the move and the complete key
    // order. The index is counted in the file after the change, with the record already gone from
    // its old place.
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("danach");
    QTest::newRow("nach hinten") << 4 << "3500" << 8
                                 << QStringList({"0", "11", "110", "11000", "11020", "11090", "12000", "13000", "13500",
                                                 "14000", "19000", "MV1"});
    // Keys are ordered as text, not as numbers: "10999" stands before "11" because '0' is less
    // than '1' in the second place.
    QTest::newRow("nach vorne") << 10 << "0999" << 1
                                << QStringList({"0", "10999", "11", "110", "11000", "11010", "11020", "11090", "12000",
                                                "13000", "14000", "MV1"});
    // For the same reason "199" comes after "19000", and it still stays in front of the VAT code.
    QTest::newRow("an den Schluss") << 1 << "99" << 10
                                    << QStringList({"0", "110", "11000", "11010", "11020", "11090", "12000", "13000",
                                                    "14000", "19000", "199", "MV1"});
    // The number changes but the neighbours do not: "11011" fits into the place of "11010".
    QTest::newRow("gleiche Stelle") << 4 << "1011" << 4
                                    << QStringList({"0", "11", "110", "11000", "11011", "11020", "11090", "12000",
                                                    "13000", "14000", "19000", "MV1"});
}

void TestKontodaten::schluesselAendern()
{
    QFETCH(int, satz);
    QFETCH(QString, neu);
    QFETCH(int, index);
    QFETCH(QStringList, danach);
    tKontoEingabe e = zeigen(satz);
    // The name is not changed by the test, so it identifies the moved record at its new place.
    const std::string name = e.Bezeichnung1;
    e.Nummer = neu.toStdString();
    double summe = 0;
    QCOMPARE(KontoSchreiben(konten(), e, false, summe), dmsOk);
    QCOMPARE(schluessel(), danach);
    // The buffer is the moved record, at its new place.
    QCOMPARE(konten().Position, index * 192);
    QCOMPARE(puffer(), satzAufPlatte("1" + neu.toStdString()));
    QCOMPARE(tKonto::Lesen(konten().Puffer).Bezeichnung1, name);
}

void TestKontodaten::duplizieren()
{
    // Account 1000 is the source because it has postings: its balance is 120 with an opening
    // balance of 100, so a copy that took over the balance would be noticed.
    tKontoEingabe e = zeigen(3);
    e.Kontoart = '1';
    e.Nummer = "1001";
    double summe = 0;
    QCOMPARE(KontoSchreiben(konten(), e, true, summe), dmsOk);
    QCOMPARE(konten().Position, 4 * 192);
    // The copy starts without postings; the original stays.
    const tKonto k = kontoAufPlatte("11001");
    QCOMPARE(k.Bestand, 100.0);
    QCOMPARE(k.Saldo, 100.0);
    QCOMPARE(k.Buchungen, 0);
    QCOMPARE(k.Synonym, std::string("KASSE"));
    QCOMPARE(kontoAufPlatte("11000").Saldo, 120.0);
    QCOMPARE(summe, 100.0);
}

void TestKontodaten::vorhanden_data()
{
    // Record 4, account 1010, is current in all rows. A new account may not even use that number,
    // while a change collides just with the numbers of other accounts.
    QTest::addColumn<bool>("neu");
    QTest::addColumn<QString>("nummer");
    QTest::newRow("neue Nummer, die es gibt") << true << "1000";
    QTest::newRow("Dupliz. ohne neue Nummer") << true << "1010";
    QTest::newRow("Aendern auf eine bestehende Nummer") << false << "1020";
    QTest::newRow("Aendern auf eine spätere Nummer") << false << "9000";
}

void TestKontodaten::vorhanden()
{
    QFETCH(bool, neu);
    QFETCH(QString, nummer);
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    tKontoEingabe e = zeigen(4);
    // The buffer after showing. The refusal must leave it like this, although name and amount were
    // typed into the edit area.
    const std::vector<uint8_t> gezeigt = puffer();
    e.Kontoart = '1';
    e.Nummer = nummer.toStdString();
    e.Bezeichnung1 = "Getippt";
    e.Vorjahr = 77;
    // A value other than 0 tells a sum left alone from one that was reset.
    double summe = 12;
    QCOMPARE(KontoSchreiben(konten(), e, neu, summe), dmsFehlerVorhanden);
    QCOMPARE(DmsFehler, dmsFehlerVorhanden);
    // Nothing written, the sum as it was, the current record unchanged.
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(summe, 12.0);
    QCOMPARE(puffer(), gezeigt);
    QCOMPARE(konten().Position, 4 * 192);
}

void TestKontodaten::schreibenBeiJedemSchreibfehler_data()
{
    QTest::addColumn<bool>("neu");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("nummer");
    // The three rows take different ways through the file: a record is inserted, one is moved to
    // another place in the order, and one is rewritten where it stands.
    QTest::newRow("neues Konto") << true << 3 << "1500";
    QTest::newRow("Aendern mit neuer Nummer") << false << 5 << "3500";
    QTest::newRow("Aendern an Ort und Stelle") << false << 5 << "1020";
}

void TestKontodaten::schreibenBeiJedemSchreibfehler()
{
    // The n-th write fails: the result is the error, the buffer and the sum
    // are as they were, and at that moment the file holds every record at
    // least once.
    QFETCH(bool, neu);
    QFETCH(int, satz);
    QFETCH(QString, nummer);
    int fehler = 0;
    // The first pass lets the first write fail, the second pass the second one, and so on, until a
    // pass gets by without reaching the chosen write. The limit of 100 merely keeps the loop from
    // running forever.
    for (int n = 1; n < 100; ++n) {
        // The previous pass may have left the file half rearranged, so each one needs a fresh
        // client.
        oeffnen(kontenKunde());
        tKontoEingabe e = zeigen(satz);
        e.Kontoart = '1';
        e.Nummer = nummer.toStdString();
        // The amount makes sure the sum moves on success: by 999 for the new account, by 999 - 250
        // = 749 for account 1020.
        e.Vorjahr = 999;
        const std::vector<uint8_t> gezeigt = puffer();
        double summe = 0;
        int16_t r;
        bool ausgeloest;
        {
            // The object that makes the write fail lives just in this block, so it is gone when
            // the file is read for the checks below.
            Systemaufrufe s;
            s.pwriteFehlerBei = n;
            r = KontoSchreiben(konten(), e, neu, summe);
            ausgeloest = s.fehlerAusgeloest;
        }
        // The changed account is there under its old or its new number.
        const std::map<QString, int> stand = zaehlen();
        const QString alt = QString::fromStdString(tKonto::Lesen(gezeigt.data()).Schluessel());
        // Every original key must be found, except the old key of a changed account, which may
        // already have given way to the new one. The check after the loop covers that account
        // under either number.
        for (const QString& k : kontenKundeSchluessel)
            if (k != alt || neu)
                QVERIFY2(stand.count(k), qPrintable(k + " fehlt"));
        QVERIFY(stand.count(alt) || stand.count("1" + nummer));
        // The chosen write was never reached, so this call ran to its end. It must report success,
        // and it ends the loop.
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QVERIFY(summe != 0);
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerSchreiben);
        QCOMPARE(summe, 0.0);
        QCOMPARE(puffer(), gezeigt);
    }
    // Without this check the test would pass even if no write had ever been made to fail.
    QVERIFY(fehler > 0);
}

void TestKontodaten::loeschen_data()
{
    // The index of the record to delete is also the position expected afterwards, because the
    // following record moves up into its place.
    QTest::addColumn<int>("satz");
    QTest::addColumn<int>("pruefung");
    QTest::addColumn<QString>("danach");  // key of the record that moved up; empty: nothing deleted
    QTest::addColumn<double>("summe");
    QTest::newRow("Gruppe") << 1 << int(dmsOk) << "110" << 0.0;
    QTest::newRow("Titelzeile") << 2 << int(dmsOk) << "11000" << 0.0;
    QTest::newRow("Konto ohne Buchungen") << 4 << int(dmsOk) << "11020" << 0.0;
    // The account takes its share out of the sum: deleting 250 gives -250, and deleting the -350
    // of the liability in the next row gives +350.
    QTest::newRow("Konto mit Bestand ohne Buchungen") << 5 << int(dmsOk) << "11090" << -250.0;
    QTest::newRow("Passiv mit Bestand") << 7 << int(dmsOk) << "13000" << 350.0;
    QTest::newRow("Konto mit Buchungen") << 3 << int(stammNichtLoeschbar) << "" << 0.0;
    // Account 1090 has a balance of 40 without an opening balance, which locks it even without a
    // posting count.
    QTest::newRow("Saldo ungleich Bestand") << 6 << int(stammNichtLoeschbar) << "" << 0.0;
    QTest::newRow("Sammelkonto") << 0 << int(stammNichtLoeschbar) << "" << 0.0;
    // Showing the VAT code has emptied the buffer, so the refusal is the one for a missing record
    // and not the one for a locked account.
    QTest::newRow("MWSt-Code: leer gezeigt") << 11 << int(dmsFehlerVernichten) << "" << 0.0;
}

void TestKontodaten::loeschen()
{
    QFETCH(int, satz);
    QFETCH(int, pruefung);
    QFETCH(QString, danach);
    QFETCH(double, summe);
    zeigen(satz);
    QCOMPARE(int(KontoLoeschenPruefen(konten().Puffer)), pruefung);
    // For a refused record the test ends here: the check is a step of its own that comes before
    // KontoLoeschen, and the delete is not called.
    if (pruefung != dmsOk)
        return;
    QStringList erwartet = kontenKundeSchluessel;
    erwartet.removeAt(satz);
    double s = 0;
    // The flag is false because another account follows in each of these rows; letzterDatensatz()
    // passes true for the last one.
    QCOMPARE(KontoLoeschen(konten(), false, s), dmsOk);
    QCOMPARE(schluessel(), erwartet);
    // The record that moved up is current.
    QCOMPARE(konten().Position, satz * 192);
    // The key stands at the start of the record and ends with a zero byte, so the buffer can be
    // read as a C string.
    QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(konten().Puffer)), danach);
    QCOMPARE(s, summe);
}

void TestKontodaten::letzterDatensatz_data()
{
    QTest::addColumn<bool>("mitMwst");
    QTest::newRow("vor den MWSt-Codes") << true;
    QTest::newRow("am Ende der Datei") << false;
}

void TestKontodaten::letzterDatensatz()
{
    QFETCH(bool, mitMwst);
    TestKunde k = kontenKunde();
    // Without VAT codes account 9000 is the last record of the file as well, and nothing is left
    // to move up into its place.
    if (!mitMwst)
        k.mwst.clear();
    oeffnen(k);
    zeigen(10);
    double summe = 0;
    // The flag says that no account follows. With VAT codes present a record does move up here,
    // but it must not become the current account.
    QCOMPARE(KontoLoeschen(konten(), true, summe), dmsOk);
    // No account follows: an empty buffer, which can be neither changed
    // nor deleted.
    QCOMPARE(puffer(), std::vector<uint8_t>(192, 0));
    QCOMPARE(StammAendernPruefen(StammsatzGespeichert(konten().Puffer)), dmsFehlerFunktion);
    QCOMPARE(KontoLoeschenPruefen(konten().Puffer), dmsFehlerVernichten);
    // The client has 12 records with the VAT code and 11 without it; one account is gone.
    QCOMPARE(schluessel().size(), mitMwst ? 11 : 10);
    QVERIFY(!schluessel().contains(QStringLiteral("19000")));
}

void TestKontodaten::loeschenBeiJedemSchreibfehler()
{
    // Deleting 1020 (opening balance 250): the n-th write fails; the sum
    // keeps the account's share, and no record is missing at that moment.
    int fehler = 0;
    for (int n = 1; n < 100; ++n) {
        oeffnen(kontenKunde());
        zeigen(5);
        // Starts at the share of the account, so that a completed delete gives 0 and a failed one
        // is recognised by the unchanged 250.
        double summe = 250;
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.pwriteFehlerBei = n;
            r = KontoLoeschen(konten(), false, summe);
            ausgeloest = s.fehlerAusgeloest;
        }
        const std::map<QString, int> stand = zaehlen();
        // Account 1020 may be missing just when the delete went through. After a failed write it
        // has to be found like the others.
        for (const QString& k : kontenKundeSchluessel)
            if (k != QLatin1String("11020") || ausgeloest)
                QVERIFY2(stand.count(k), qPrintable(k + " fehlt"));
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(summe, 0.0);
            QVERIFY(!stand.count(QStringLiteral("11020")));
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerSchreiben);
        QCOMPARE(summe, 250.0);
    }
    QVERIFY(fehler > 0);
}

void TestKontodaten::bilanzsumme()
{
    // The opening-balance sum through new, changed, refused and deleted
    // accounts; it always equals the sum of the file.
    double summe = summeAufPlatte();
    QCOMPARE(summe, 0.0);
    // An asset and a liability of 1000 each: the first raises the sum to 1000, the second is
    // stored as -1000 and brings it back to 0.
    tKontoEingabe aktivum = eingabe('1', '1', 1000);
    aktivum.Nummer = "1050";
    QCOMPARE(KontoSchreiben(konten(), aktivum, true, summe), dmsOk);
    QCOMPARE(summe, 1000.0);
    tKontoEingabe passivum = eingabe('2', '1', 1000);
    passivum.Nummer = "2050";
    QCOMPARE(KontoSchreiben(konten(), passivum, true, summe), dmsOk);
    QCOMPARE(summe, 0.0);
    // A change takes the old opening balance out and the new one in.
    tKontoEingabe e = KontoAnzeige(konten().Puffer);
    // The new liability is still the current record after its write, so it can be changed without
    // being shown again.
    e.Kontoart = '1';
    e.Vorjahr = 400;
    QCOMPARE(KontoSchreiben(konten(), e, false, summe), dmsOk);
    // Starting from 0, the old -1000 goes out and the new -400 comes in: 0 + 1000 - 400 = 600.
    QCOMPARE(summe, 600.0);
    // A failed change leaves the sum as it was.
    e.Nummer = "2000";
    e.Vorjahr = 5000;
    QCOMPARE(KontoSchreiben(konten(), e, false, summe), dmsFehlerVorhanden);
    QCOMPARE(summe, 600.0);
    QCOMPARE(summeAufPlatte(), 600.0);
    // Deleting takes the account's opening balance out.
    zeigen(6);
    // Account 1050 was inserted behind 1020 and so has index 6. The comparison makes sure that the
    // right record is deleted.
    QCOMPARE(tKonto::Lesen(konten().Puffer).Nummer, std::string("1050"));
    QCOMPARE(KontoLoeschen(konten(), false, summe), dmsOk);
    // Without the asset of 1000 the sum is 600 - 1000 = -400, the share of the liability that is
    // left.
    QCOMPARE(summe, -400.0);
    // With 1050 gone, 2050 stands at index 8, right behind 2000. Deleting it takes out the last
    // -400.
    zeigen(8);
    QCOMPARE(tKonto::Lesen(konten().Puffer).Nummer, std::string("2050"));
    QCOMPARE(KontoLoeschen(konten(), false, summe), dmsOk);
    QCOMPARE(summe, 0.0);
    // Both inserted accounts are gone again, and the original keys remain in their order.
    QCOMPARE(schluessel(), kontenKundeSchluessel);
}

void TestKontodaten::suchvorlageBleibt()
{
    // The template is one record, zero bytes until a search stores one,
    // and the same object for as long as the program runs.
    std::vector<uint8_t>& v = KontoSuchvorlage();
    QCOMPARE(v, std::vector<uint8_t>(192, 0));
    // Byte 26 is where the first name line begins. The value is written through the reference and
    // read back through a second call, which a returned copy would not survive.
    v[26] = 'X';
    QCOMPARE(&KontoSuchvorlage(), &v);
    QCOMPARE(KontoSuchvorlage()[26], uint8_t('X'));
    // The template outlives this test, so it is cleared again for whatever uses it next in the
    // same run.
    v.assign(192, 0);
}

// The tests need no application object and no event loop, so the main function is built without
// one. The moc output is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_APPLESS_MAIN(TestKontodaten)
#include "tst_kontodaten.moc"
