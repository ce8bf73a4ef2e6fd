// The booking window's rules on a booking record, without a window: the
// line of the journal list, the match test of the search and the texts of
// the balance panels.
#include <QTest>

#include <array>

#include <string>
#include <vector>

#include "booking/Buchungsdaten.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Satzarten.h"

namespace {

// Both helpers pass the length explicitly, so a zero byte inside a text would not end the copy
// early. Comparing as QByteArray also lets a failing QCOMPARE print both values.
QByteArray B(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string S(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data, calls that first to fill
// the table, then runs the slot once per row. spalten has no table and runs once.
class TestBuchungsdaten : public QObject {
    Q_OBJECT

private slots:
    // Dezimaltrenner is shared global state that some rows switch to a comma. Qt calls init and
    // cleanup around every row, and cleanup runs even when a QCOMPARE has left the test early, so
    // no row inherits the separator of the one before.
    void init() { Dezimaltrenner = '.'; }
    void cleanup() { Dezimaltrenner = '.'; }
    void listenzeile_data();
    void listenzeile();
    void spalten();
    void kleinbuchstaben_data();
    void kleinbuchstaben();
    void passt_data();
    void passt();
    void saldotexte_data();
    void saldotexte();
};

void TestBuchungsdaten::listenzeile_data()
{
    // The start of "today" for the mark: 22.12.2026, 00:00.
    const double heute = DatumKodieren(2026, 12, 22);
    // Column names and types must agree exactly with the QFETCH lines in listenzeile, because Qt
    // looks them up by name at run time and not when compiling.
    QTest::addColumn<QByteArray>("datum");
    QTest::addColumn<int>("nummer");
    QTest::addColumn<double>("zeit");
    QTest::addColumn<QByteArray>("beleg");
    QTest::addColumn<QByteArray>("soll");
    QTest::addColumn<QByteArray>("haben");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QByteArray>("zeile");
    QTest::addColumn<char>("trenner");  // the user's decimal separator

    // Time stamps count in days, so adding 0.25 means 06:00 on the same day. The star takes the
    // place of the leading blank, so nothing behind it moves.
    QTest::newRow("heute gebucht: Stern")
        << QByteArray("19970105") << 12 << heute + 0.25 << QByteArray("A-1") << QByteArray("6000") << QByteArray("1020")
        << QByteArray("Miete Januar") << 120.0
        << QByteArray("*12     05.01.97 A-1    6000      /1020       Miete Januar                     120.00") << '.';
    QTest::newRow("gestern gebucht: kein Stern")
        << QByteArray("19970105") << 12 << heute - 0.5 << QByteArray("A-1") << QByteArray("6000") << QByteArray("1020")
        << QByteArray("Miete Januar") << 120.0
        << QByteArray(" 12     05.01.97 A-1    6000      /1020       Miete Januar                     120.00") << '.';
    // The comparison with the start of the day is strict: a stamp equal to midnight gets no star,
    // while the next row, one second (1/86400 day) later, does.
    QTest::newRow("genau um Mitternacht: kein Stern")
        << QByteArray("19970105") << 12 << heute << QByteArray("A-1") << QByteArray("6000") << QByteArray("1020")
        << QByteArray("Miete Januar") << 120.0
        << QByteArray(" 12     05.01.97 A-1    6000      /1020       Miete Januar                     120.00") << '.';
    QTest::newRow("eine Sekunde nach Mitternacht: Stern")
        << QByteArray("19970105") << 12 << heute + 1.0 / 86400 << QByteArray("A-1") << QByteArray("6000")
        << QByteArray("1020") << QByteArray("Miete Januar") << 120.0
        << QByteArray("*12     05.01.97 A-1    6000      /1020       Miete Januar                     120.00") << '.';
    // Empty fields are filled with blanks to their full width and the slash stays, so the columns
    // after them keep their place. A stamp of 0.0 lies before today and gives no star.
    QTest::newRow("ohne Zeitstempel, Soll leer (Sammelkonto)")
        << QByteArray("19970105") << 3 << 0.0 << QByteArray() << QByteArray() << QByteArray("3000")
        << QByteArray("Einnahme") << 500.0
        << QByteArray(" 3      05.01.97                  /3000       Einnahme                         500.00") << '.';
    // Date keys come with a four-digit or a two-digit year: 991231 is shown as 31.12.99, just as
    // 19970105 is shown as 05.01.97. A zero amount is printed as 0.00 and not left blank.
    QTest::newRow("sechsstelliger Schlüssel, Haben leer, Betrag null")
        << QByteArray("991231") << 7 << 0.0 << QByteArray() << QByteArray("1000") << QByteArray()
        << QByteArray("Verteilung") << 0.0
        << QByteArray(" 7      31.12.99        1000      /           Verteilung                         0.00") << '.';
    QTest::newRow("Text nach 25 Zeichen abgeschnitten")
        << QByteArray("19970301") << 8 << 0.0 << QByteArray("100") << QByteArray("4000") << QByteArray("2000")
        << QByteArray("Rechnung Nr. 4711 der Firma Holzbau AG") << 45.5
        << QByteArray(" 8      01.03.97 100    4000      /2000       Rechnung Nr. 4711 der Fir         45.50") << '.';
    // A seven-digit number fills its field and touches the date without a gap. That is expected,
    // as there is no separating blank between these two columns.
    QTest::newRow("alle Felder voll")
        << QByteArray("19970228") << 1234567 << 0.0 << QByteArray("999999") << QByteArray("1234567890")
        << QByteArray("0987654321") << QByteArray("x") << 9999999.99
        << QByteArray(" 123456728.02.97 999999 1234567890/0987654321 x                            9999999.99") << '.';
    // The text stays in Windows-1252, where the umlaut is one byte and takes one column. As UTF-8
    // it would take two bytes, and padding by bytes would shift the amount.
    QTest::newRow("Windows-1252-Text bleibt Bytes")
        << QByteArray("19970215") << 4 << 0.0 << QByteArray() << QByteArray("6000") << QByteArray("1000")
        << QByteArray("B\xfc"
                      "romaterial")
        << 45.5
        << QByteArray(" 4      15.02.97        6000      /1000       B\xfc"
                      "romaterial                      45.50")
        << '.';
    // Only the amount follows the user's separator; the date keeps its periods. There is no
    // thousands separator either, so 1234.5 becomes 1234,50.
    QTest::newRow("Komma als Dezimaltrenner, nur im Betrag")
        << QByteArray("19970105") << 12 << 0.0 << QByteArray("A-1") << QByteArray("6000") << QByteArray("1020")
        << QByteArray("Miete Januar") << 1234.5
        << QByteArray(" 12     05.01.97 A-1    6000      /1020       Miete Januar                    1234,50") << ',';
}

void TestBuchungsdaten::listenzeile()
{
    QFETCH(QByteArray, datum);
    QFETCH(int, nummer);
    QFETCH(double, zeit);
    QFETCH(QByteArray, beleg);
    QFETCH(QByteArray, soll);
    QFETCH(QByteArray, haben);
    QFETCH(QByteArray, text);
    QFETCH(double, betrag);
    QFETCH(QByteArray, zeile);
    QFETCH(char, trenner);
    // This must come after init, which has just set the period, and before BuchungsZeile formats
    // the amount.
    Dezimaltrenner = trenner;
    tBuchung b;
    b.Datum = S(datum);
    b.Nummer = nummer;
    b.Zeitstempel = zeit;
    b.Beleg = S(beleg);
    b.Soll = S(soll);
    b.Haben = S(haben);
    b.Text = S(text);
    b.Betrag = betrag;
    // The day is passed in as a fixed value, so the result does not depend on when the test runs.
    // It must stay the same day as heute in listenzeile_data, or the star rows fail.
    QCOMPARE(B(BuchungsZeile(b, DatumKodieren(2026, 12, 22))), zeile);
}

void TestBuchungsdaten::kleinbuchstaben_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("klein");
    QTest::newRow("ASCII") << QByteArray("Kunde MEIER 4711-x") << QByteArray("kunde meier 4711-x");
    // Capital umlauts lie 0x20 below their small forms, for example 0xC4 and 0xE4. Letters that
    // are already small stay as they are.
    QTest::newRow("Umlaute") << QByteArray("\xc4\xd6\xdc \xe4\xf6\xfc") << QByteArray("\xe4\xf6\xfc \xe4\xf6\xfc");
    QTest::newRow("Akzente") << QByteArray("\xc0\xc9\xce\xd1\xd8\xde") << QByteArray("\xe0\xe9\xee\xf1\xf8\xfe");
    // 0xD7 lies in the middle of the accented capitals but is no letter. Adding 0x20 to the whole
    // range would turn the multiplication sign into the division sign 0xF7.
    QTest::newRow("Mal-Zeichen und sz bleiben") << QByteArray("\xd7\xdf\xf7") << QByteArray("\xd7\xdf\xf7");
    // These four do not follow the 0x20 distance: three move by 0x10, such as 0x8A to 0x9A, and
    // 0x9F goes to 0xFF. They need a rule of their own.
    QTest::newRow("S, OE, Z mit Haken, Y mit Punkten")
        << QByteArray("\x8a\x8c\x8e\x9f") << QByteArray("\x9a\x9c\x9e\xff");
    // These are the direct neighbours of A to Z and a to z, which catch a range check that is off
    // by one.
    QTest::newRow("Zeichen vor A und nach Z") << QByteArray("@[`{") << QByteArray("@[`{");
    QTest::newRow("leer") << QByteArray() << QByteArray();
}

void TestBuchungsdaten::kleinbuchstaben()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, klein);
    QCOMPARE(B(AnsiKlein(S(text))), klein);
}

void TestBuchungsdaten::passt_data()
{
    // The booking: 10.03.1997, 6000 / 1020, document "A-17", code "V1",
    // 250.00 (its text is given by the row).
    QTest::addColumn<QByteArray>("buchungstext");
    QTest::addColumn<QByteArray>("datum");
    QTest::addColumn<QByteArray>("soll");
    QTest::addColumn<QByteArray>("haben");
    QTest::addColumn<QByteArray>("beleg");
    QTest::addColumn<QByteArray>("mwst");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("betrag");
    QTest::addColumn<bool>("passt");
    const QByteArray t("Barverkauf an Kunde MEIER");
    const QByteArray n;
    // The typed parameters turn string literals into QByteArray and the plain 0 into double.
    // Streamed directly into the row, they would have another type than the column and Qt would
    // stop the test.
    auto zeile = [&](const char* name, QByteArray text, QByteArray datum, QByteArray soll, QByteArray haben,
                     QByteArray beleg, QByteArray mwst, QByteArray suchtext, double betrag, bool passt) {
        QTest::newRow(name) << text << datum << soll << haben << beleg << mwst << suchtext << betrag << passt;
    };
    zeile("leere Vorlage passt immer", t, n, n, n, n, n, n, 0, true);
    // The date is a lower bound, not an equality: 19970301 finds the booking of 19970310, but
    // 19970311 no longer does.
    zeile("Datum früher", t, "19970301", n, n, n, n, n, 0, true);
    zeile("Datum gleich", t, "19970310", n, n, n, n, n, 0, true);
    zeile("Datum später", t, "19970311", n, n, n, n, n, 0, false);
    zeile("Soll gleich", t, n, "6000", n, n, n, n, 0, true);
    zeile("Soll anders", t, n, "6001", n, n, n, n, 0, false);
    // Accounts and document numbers are compared whole, so 60 does not find 6000. The document
    // number also respects case, unlike the text below.
    zeile("Soll nur der Anfang", t, n, "60", n, n, n, n, 0, false);
    zeile("Haben gleich", t, n, n, "1020", n, n, n, 0, true);
    zeile("Haben anders", t, n, n, "1000", n, n, n, 0, false);
    zeile("Beleg gleich", t, n, n, n, "A-17", n, n, 0, true);
    zeile("Beleg in anderer Schreibweise", t, n, n, n, "a-17", n, n, 0, false);
    zeile("Beleg nur der Anfang", t, n, n, n, "A-1", n, n, 0, false);
    zeile("MWSt-Code gleich", t, n, n, n, n, "V1", n, 0, true);
    zeile("MWSt-Code anders", t, n, n, n, n, "V2", n, 0, false);
    // The text matches anywhere within the booking text, and case is ignored on both sides.
    zeile("Text klein, am Ende", t, n, n, n, n, n, "meier", 0, true);
    zeile("Text klein, in der Mitte", t, n, n, n, n, n, "an kunde", 0, true);
    zeile("Text gross, am Anfang", t, n, n, n, n, n, "BAR", 0, true);
    zeile("Text ganz, gemischt", t, n, n, n, n, n, "bARVERKAUF AN kUNDE meier", 0, true);
    zeile("Text fehlt", t, n, n, n, n, n, "huber", 0, false);
    zeile("Text länger als der Buchungstext", t, n, n, n, n, n, "barverkauf an kunde meier!", 0, false);
    zeile("Umlaut klein findet Umlaut gross", "B\xdcROMATERIAL", n, n, n, n, n, "b\xfcro", 0, true);
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // letter e is one.
    zeile("ss findet kein sz",
          "Stra\xdf"
          "e",
          n, n, n, n, n, "strasse", 0, false);
    // In the template an amount of 0 or below means any amount, as the rows with 0 and -5.0 show.
    // Only a positive amount is compared.
    zeile("Betrag gleich", t, n, n, n, n, n, n, 250.0, true);
    zeile("Betrag anders", t, n, n, n, n, n, n, 250.01, false);
    zeile("Betrag negativ heisst beliebig", t, n, n, n, n, n, n, -5.0, true);
    zeile("alles gleich", t, "19970310", "6000", "1020", "A-17", "V1", "kunde", 250.0, true);
    // All filled fields must match together; here and in the next row a single differing field is
    // enough to reject the booking.
    zeile("alles gleich bis auf den Betrag", t, "19970310", "6000", "1020", "A-17", "V1", "kunde", 25.0, false);
    zeile("alles gleich bis auf das Haben", t, "19970310", "6000", "1000", "A-17", "V1", "kunde", 250.0, false);
}

void TestBuchungsdaten::passt()
{
    QFETCH(QByteArray, buchungstext);
    QFETCH(QByteArray, datum);
    QFETCH(QByteArray, soll);
    QFETCH(QByteArray, haben);
    QFETCH(QByteArray, beleg);
    QFETCH(QByteArray, mwst);
    QFETCH(QByteArray, text);
    QFETCH(double, betrag);
    QFETCH(bool, passt);
    tBuchung b;
    b.Datum = "19970310";
    b.Nummer = 5;
    b.Soll = "6000";
    b.Haben = "1020";
    b.Beleg = "A-17";
    b.MwstCode = "V1";
    b.Text = S(buchungstext);
    b.Betrag = 250.0;
    // The search template is an ordinary tBuchung whose empty fields set no condition.
    tBuchung v;
    v.Status = 0;
    v.Datum = S(datum);
    v.Soll = S(soll);
    v.Haben = S(haben);
    v.Beleg = S(beleg);
    v.MwstCode = S(mwst);
    v.Text = S(text);
    v.Betrag = betrag;
    QCOMPARE(BuchungPasst(b, v), passt);
    // The search asks the same of the stored record.
    std::array<uint8_t, tBuchung::Laenge> satz{};
    b.Schreiben(satz.data());
    QCOMPARE(BuchungPasst(satz.data(), v), passt);
}

// The columns of a line begin where the list's titles stand: every field
// at its column, also with every field full.
void TestBuchungsdaten::spalten()
{
    tBuchung b;
    b.Datum = "19970228";
    b.Nummer = 1234567;
    b.Beleg = "999999";
    b.Soll = "1234567890";
    b.Haben = "0987654321";
    b.Text = "Rechnung Nr. 4711 der Firma Holzbau AG";
    b.Betrag = 9999999.99;
    const std::string zeile = BuchungsZeile(b, 0);
    // The 85 bytes are 8 for mark and number, 8 date, 6 document, 10 and 10 accounts, 25 text and
    // 13 amount, plus four blanks and the slash. Checking the length first also keeps substr below
    // from throwing on a line that is too short.
    QCOMPARE(zeile.size(), size_t(85));
    // The first entry includes the blank of the mark, and the last one the three blanks that
    // right-align the amount in its 13 columns.
    const std::vector<std::string> felder = {
        " 1234567", "28.02.97", "999999", "1234567890", "0987654321", "Rechnung Nr. 4711 der Fir", "   9999999.99"};
    for (size_t i = 0; i < felder.size(); ++i)
        QCOMPARE(B(zeile.substr(size_t(BuchungsSpalten[i]), felder[i].size())), B(felder[i]));
}

void TestBuchungsdaten::saldotexte_data()
{
    QTest::addColumn<double>("betrag");
    QTest::addColumn<char>("trenner");
    QTest::addColumn<QByteArray>("saldo");  // an account panel
    QTest::addColumn<QByteArray>("rest");   // the collective booking's panel
    QTest::newRow("Soll") << 5000.0 << '.' << QByteArray("5000.00 S") << QByteArray("5000.00 S");
    QTest::newRow("Haben") << -300.0 << '.' << QByteArray("300.00 H") << QByteArray("300.00 H");
    // An account balance of zero shows two blanks instead of a side, so the text keeps its width.
    // The collective rest always names a side, and zero counts as S.
    QTest::newRow("null: ohne Seite, der Rest im Soll") << 0.0 << '.' << QByteArray("0.00  ") << QByteArray("0.00 S");
    // -0.0004 is printed as 0.00. The account panel then drops the side, while the rest still
    // shows H from the sign of the unrounded amount.
    QTest::newRow("fast null im Haben") << -0.0004 << '.' << QByteArray("0.00  ") << QByteArray("0.00 H");
    QTest::newRow("gerundet") << 42.505 << '.' << QByteArray("42.51 S") << QByteArray("42.51 S");
    QTest::newRow("Komma als Dezimaltrenner") << 12.5 << ',' << QByteArray("12,50 S") << QByteArray("12,50 S");
}

void TestBuchungsdaten::saldotexte()
{
    QFETCH(double, betrag);
    QFETCH(char, trenner);
    QFETCH(QByteArray, saldo);
    QFETCH(QByteArray, rest);
    // Both texts read this global, so it has to be set before either call.
    Dezimaltrenner = trenner;
    QCOMPARE(B(KontoSaldoText(betrag)), saldo);
    QCOMPARE(B(SammelrestText(betrag)), rest);
}

// No application object is created, which is enough here because the tests use neither events nor
// windows. The moc file is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_APPLESS_MAIN(TestBuchungsdaten)
#include "tst_buchungsdaten.moc"
