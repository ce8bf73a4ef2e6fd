// The text rules of the field kinds: what each kind accepts, how it
// normalises the text, mandatory fields, trailing blanks and the mark of a
// failed special check.
#include <QTest>

#include <climits>
#include <string>

#include "common/Datum.h"
#include "common/Feldart.h"

namespace {

// Today in the tests: Monday 15 July 2024, 10:30.
constexpr double heuteTest = 739082.4375;

}  // namespace

// Runs table rows of field texts through FeldartPruefen and FeldartBefund and compares the error
// count, the rewritten text and the reason with the expected ones. Each method with a _data
// partner runs once per row of the table that partner fills, and a failing row does not stop the
// rows after it. The date rows depend on a day set globally, which is set again before each row.
// ZeichenGrund is tested apart, because it takes UTF-8 text while the field texts are Windows-1252
// bytes.
class TestFeldart : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row. Without a fixed day the rows with "h", "5" or "1.2"
    // would give another date every day. The fraction .4375 is 10.5 of 24 hours.
    void init() { HeuteSetzen(heuteTest); }
    // Called after each row, failed ones included, so that the test day does not stay set.
    void cleanup() { HeuteSetzen(0); }

    void feldartPruefen_data();
    void feldartPruefen();
    void befund_data();
    void befund();
    void zeichenGrund();
};

// The sign and the size of the tag carry separate meanings. A negative tag makes the field
// mandatory, and a size above 1000 marks a failed special check. So -1202 is kind 202, mandatory
// and marked.
void TestFeldart::feldartPruefen_data()
{
    // Texts are Windows-1252 bytes.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("text");
    // The text after the call, for failing rows too. Some kinds rewrite even a text they reject:
    // kind 6 turns "x" into "X" and still counts an error.
    QTest::addColumn<QByteArray>("erwartet");
    // A count, not a flag: an empty mandatory field and a failed kind check add up to 2.
    QTest::addColumn<int>("fehler");

    // No check, other kinds, the special kinds outside their special check.
    QTest::newRow("Tag 0 nimmt alles, Blanks hinten weg")
        << 0 << QByteArray("\x01 a.b  ") << QByteArray("\x01 a.b") << 0;
    // The tab at the end stays, as trimming takes blanks and no other white space.
    QTest::newRow("andere Art nimmt alles") << 99 << QByteArray(" a.b, c!\t") << QByteArray(" a.b, c!\t") << 0;
    // The limit of the marks: 1000 itself still passes, while 1004 further down counts an error.
    QTest::newRow("Art 1000 ist noch keine Marke") << 1000 << QByteArray("x") << QByteArray("x") << 0;
    // The one error comes from the empty mandatory field. If 1000 counted as a mark, this would be
    // 2.
    QTest::newRow("-1000 leer") << -1000 << QByteArray("") << QByteArray("") << 1;
    QTest::newRow("201 ohne Sonderpruefung: kein Datum")
        << 201 << QByteArray("kein Datum") << QByteArray("kein Datum") << 0;
    // Kind 15 would turn the same text into "01.02.2024"; here it must stay as typed.
    QTest::newRow("201 wird nicht umgeschrieben") << 201 << QByteArray("1.2") << QByteArray("1.2") << 0;
    QTest::newRow("202 ohne Sonderpruefung: jede Nummer") << 202 << QByteArray("9999 ") << QByteArray("9999") << 0;
    QTest::newRow("203 ohne Sonderpruefung: jeder Code") << 203 << QByteArray("?") << QByteArray("?") << 0;
    // The minus sign works for the special kinds too, although their content is not checked here.
    QTest::newRow("-203 nur Pflicht: leer") << -203 << QByteArray("") << QByteArray("") << 1;
    QTest::newRow("-203 nur Pflicht: Text") << -203 << QByteArray("A 1.") << QByteArray("A 1.") << 0;

    // The mark of a failed special check.
    QTest::newRow("Marke 1202 mit gueltiger Nummer") << 1202 << QByteArray("1020  ") << QByteArray("1020") << 1;
    // The tag is -(1000 + 201). The date is valid and the field is filled, so the error comes from
    // the mark alone.
    QTest::newRow("Marke -1201 mit gueltigem Datum")
        << -1201 << QByteArray("01.01.1997") << QByteArray("01.01.1997") << 1;
    // Without the minus sign the empty text adds nothing, which leaves the mark's one error.
    QTest::newRow("Marke 1203 leer") << 1203 << QByteArray("") << QByteArray("") << 1;
    QTest::newRow("Marke 1004 mit Text") << 1004 << QByteArray("Bern") << QByteArray("Bern") << 1;
    // The mark stops the rewriting of kind 15, so a marked text keeps the form it was typed in.
    // Trailing blanks still go, as the row for 1202 shows.
    QTest::newRow("Marke 1015: Text nicht umgeschrieben") << 1015 << QByteArray("1.2") << QByteArray("1.2") << 1;
    // The blanks are trimmed first, so the field counts as empty: one error for that and one for
    // the mark.
    QTest::newRow("Marke -1202 leer: zwei Fehler") << -1202 << QByteArray("  ") << QByteArray("") << 2;
    // INT_MIN has no positive counterpart in int, so negating it would overflow. The tag must
    // still come out as mandatory and marked, which makes 2.
    QTest::newRow("kleinster Tag leer") << INT_MIN << QByteArray("") << QByteArray("") << 2;

    // Mandatory fields and trailing blanks.
    QTest::newRow("-4 nur Blanks") << -4 << QByteArray("   ") << QByteArray("") << 1;
    QTest::newRow("-4 Text mit Blanks hinten") << -4 << QByteArray("Bern  ") << QByteArray("Bern") << 0;
    // Leading blanks are part of the text and do not make a filled field empty.
    QTest::newRow("-4 Blanks vorn bleiben") << -4 << QByteArray("  Bern") << QByteArray("  Bern") << 0;
    QTest::newRow("4 leer") << 4 << QByteArray("") << QByteArray("") << 0;
    // Kind 27 wants an amount above zero, so an empty text fails there even without the minus
    // sign. The mandatory check adds the second error.
    QTest::newRow("-27 leer und keine Zahl") << -27 << QByteArray("") << QByteArray("") << 2;
    // Kind 15 accepts an empty text, so the mandatory check alone counts here.
    QTest::newRow("-15 leer") << -15 << QByteArray(" ") << QByteArray("") << 1;
    QTest::newRow("-3 leer") << -3 << QByteArray("") << QByteArray("") << 1;
    // The counterpart of the row above: one error again, but from the blank inside and not from an
    // empty field.
    QTest::newRow("-3 falsch, nicht leer") << -3 << QByteArray("A B") << QByteArray("A B") << 1;
    QTest::newRow("-1 Blanks") << -1 << QByteArray("  ") << QByteArray("") << 1;

    // 1: blanks, sign, digits.
    QTest::newRow("1 Ziffern") << 1 << QByteArray("12345") << QByteArray("12345") << 0;
    QTest::newRow("1 Blanks und Minus vorn") << 1 << QByteArray("  -12") << QByteArray("  -12") << 0;
    QTest::newRow("1 Plus") << 1 << QByteArray("+7") << QByteArray("+7") << 0;
    // The digits may be missing altogether, so a text that passes kind 1 need not contain a
    // number.
    QTest::newRow("1 nur Vorzeichen") << 1 << QByteArray("-") << QByteArray("-") << 0;
    QTest::newRow("1 Dezimalpunkt") << 1 << QByteArray("1.5") << QByteArray("1.5") << 1;
    // Only the kinds with decimals turn a comma into a point; here it stays and is an error.
    QTest::newRow("1 Komma bleibt") << 1 << QByteArray("1,5") << QByteArray("1,5") << 1;
    QTest::newRow("1 Blank innen") << 1 << QByteArray("1 2") << QByteArray("1 2") << 1;
    QTest::newRow("1 Minus hinten") << 1 << QByteArray("12-") << QByteArray("12-") << 1;
    QTest::newRow("1 zwei Vorzeichen") << 1 << QByteArray("--1") << QByteArray("--1") << 1;
    // The order is fixed: blanks may stand before the sign but not between sign and digits.
    QTest::newRow("1 Blank nach Vorzeichen") << 1 << QByteArray("- 1") << QByteArray("- 1") << 1;

    // 11: blanks, digits.
    QTest::newRow("11 Belegnummer") << 11 << QByteArray("  0042 ") << QByteArray("  0042") << 0;
    // Kind 11 is kind 1 without the sign; the next row shows that a plus is refused as well.
    QTest::newRow("11 Minus") << 11 << QByteArray("-1") << QByteArray("-1") << 1;
    QTest::newRow("11 Plus") << 11 << QByteArray("+1") << QByteArray("+1") << 1;
    QTest::newRow("11 Buchstabe") << 11 << QByteArray("12a") << QByteArray("12a") << 1;

    // 2: a number with decimal point.
    QTest::newRow("2 Komma wird Punkt") << 2 << QByteArray("12,50") << QByteArray("12.50") << 0;
    QTest::newRow("2 Blanks und Minus") << 2 << QByteArray(" -3.25") << QByteArray(" -3.25") << 0;
    // Digits are needed on neither side of the point: ".5" passes here and "12." two rows below.
    QTest::newRow("2 ohne ganze Stellen") << 2 << QByteArray("+.5") << QByteArray("+.5") << 0;
    // Kind 2 has no limit of digits, unlike the amounts of kind 7 with 7 before the point and 2
    // after it.
    QTest::newRow("2 viele Stellen") << 2 << QByteArray("123456789.12345") << QByteArray("123456789.12345") << 0;
    QTest::newRow("2 Komma am Ende") << 2 << QByteArray("12,") << QByteArray("12.") << 0;
    // Only the first comma is replaced. "1,2,3" becomes "1.2,3", and the comma left over makes it
    // invalid.
    QTest::newRow("2 zweites Komma bleibt") << 2 << QByteArray("1,2,3") << QByteArray("1.2,3") << 1;
    QTest::newRow("2 zwei Punkte") << 2 << QByteArray("1.2.3") << QByteArray("1.2.3") << 1;
    QTest::newRow("2 Exponent") << 2 << QByteArray("1e5") << QByteArray("1e5") << 1;

    // 3: letters, digits and "-".
    QTest::newRow("3 MWSt-Code") << -3 << QByteArray("V76") << QByteArray("V76") << 0;
    QTest::newRow("3 Blanks vorn, Bindestrich") << 3 << QByteArray(" A-1b") << QByteArray(" A-1b") << 0;
    QTest::newRow("3 Blank innen") << 3 << QByteArray("A B") << QByteArray("A B") << 1;
    QTest::newRow("3 Unterstrich") << 3 << QByteArray("A_1") << QByteArray("A_1") << 1;
    // The byte C4 is "Ä" in Windows-1252. Letters here are A to Z and a to z, so a
    // locale-dependent letter test could let it pass wrongly.
    QTest::newRow("3 Umlaut") << 3 << QByteArray("\xc4rger") << QByteArray("\xc4rger") << 1;
    QTest::newRow("3 Punkt") << 3 << QByteArray("a.b") << QByteArray("a.b") << 1;

    // 4, 14: no control characters.
    QTest::newRow("4 Umlaute, Satzzeichen, Euro")
        << 4 << QByteArray("M\xfcller & S\xf6hne, 5% \x80") << QByteArray("M\xfcller & S\xf6hne, 5% \x80") << 0;
    QTest::newRow("4 Blanks hinten weg") << 4 << QByteArray("Z\xfcrich  ") << QByteArray("Z\xfcrich") << 0;
    QTest::newRow("4 Tabulator") << 4 << QByteArray("a\tb") << QByteArray("a\tb") << 1;
    // The line end is not a blank, so it is not trimmed. The field is not empty and has one error,
    // the control character.
    QTest::newRow("-4 Zeilenende") << -4 << QByteArray("a\n") << QByteArray("a\n") << 1;
    QTest::newRow("14 DEL") << 14 << QByteArray("x\x7f") << QByteArray("x\x7f") << 1;
    // Windows-1252 assigns no character to the byte 81, so it is refused like a control character.
    QTest::newRow("14 undefiniertes Byte") << 14 << QByteArray("\x81") << QByteArray("\x81") << 1;
    // The no-break space A0 lies above the control characters and is ordinary text.
    QTest::newRow("14 geschuetztes Blank") << 14 << QByteArray("a\xa0z") << QByteArray("a\xa0z") << 0;

    // 5, 15: dates.
    QTest::newRow("5 zweistellig") << 5 << QByteArray("5.3.97") << QByteArray("05.03.97") << 0;
    // The missing year comes from the test day, 2024. Kind 5 writes it with two digits, kind 15
    // below with four.
    QTest::newRow("5 Tag und Monat") << 5 << QByteArray("1.2") << QByteArray("01.02.24") << 0;
    // The year 00 must be read as 2000, a leap year. Read as 1900, the date would not exist.
    QTest::newRow("5 29.2.00") << 5 << QByteArray("29.2.00") << QByteArray("29.02.00") << 0;
    // An impossible date stays exactly as typed, without added zeros.
    QTest::newRow("5 31.4.97") << 5 << QByteArray("31.4.97") << QByteArray("31.4.97") << 1;
    QTest::newRow("15 Tag und Monat") << 15 << QByteArray("1.2") << QByteArray("01.02.2024") << 0;
    QTest::newRow("15 h ist heute") << 15 << QByteArray("h") << QByteArray("15.07.2024") << 0;
    // A day alone takes month and year from the test day, July 2024.
    QTest::newRow("15 nur Tag") << 15 << QByteArray("5") << QByteArray("05.07.2024") << 0;
    // Six digits without points are split in pairs, 05 03 97, and the year 97 becomes 1997.
    QTest::newRow("15 ohne Punkte") << 15 << QByteArray("050397") << QByteArray("05.03.1997") << 0;
    // Commas count as points. The blank in front disappears because the date is written anew,
    // whereas the other kinds keep leading blanks.
    QTest::newRow("15 Kommas und Blanks") << -15 << QByteArray(" 5,3,97 ") << QByteArray("05.03.1997") << 0;
    QTest::newRow("15 leer") << 15 << QByteArray("") << QByteArray("") << 0;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; the next row has the leap
    // year 2000.
    QTest::newRow("15 29.2.1900") << 15 << QByteArray("29.2.1900") << QByteArray("29.2.1900") << 1;
    QTest::newRow("15 29.2.2000") << 15 << QByteArray("29.2.2000") << QByteArray("29.02.2000") << 0;
    QTest::newRow("15 31.4.1997") << 15 << QByteArray("31.4.1997") << QByteArray("31.4.1997") << 1;
    QTest::newRow("15 Monat 13") << 15 << QByteArray("1.13.1997") << QByteArray("1.13.1997") << 1;
    QTest::newRow("15 Zeichen uebrig") << 15 << QByteArray("5.3.97x") << QByteArray("5.3.97x") << 1;

    // 6: "J" and "N".
    QTest::newRow("6 j wird J") << 6 << QByteArray("j") << QByteArray("J") << 0;
    QTest::newRow("6 N") << 6 << QByteArray("N  ") << QByteArray("N") << 0;
    // The length is not checked: any mix of the two letters passes.
    QTest::newRow("6 mehrere") << 6 << QByteArray("jn") << QByteArray("JN") << 0;
    // Capitals are set whether or not the letter is allowed, so the rejected text comes back
    // changed.
    QTest::newRow("6 anderer Buchstabe") << 6 << QByteArray("x") << QByteArray("X") << 1;
    QTest::newRow("6 Blank vorn") << 6 << QByteArray(" J") << QByteArray(" J") << 1;
    QTest::newRow("6 leer") << 6 << QByteArray("") << QByteArray("") << 0;
    QTest::newRow("-6 leer") << -6 << QByteArray("") << QByteArray("") << 1;

    // 7, 17, 27: amounts.
    QTest::newRow("7 negativ mit Komma") << 7 << QByteArray("-12,50") << QByteArray("-12.50") << 0;
    // Seven digits before the point and two after it are the limit; the next two rows go over it
    // by one digit on either side.
    QTest::newRow("7 groesster Betrag") << 7 << QByteArray("1234567.89") << QByteArray("1234567.89") << 0;
    QTest::newRow("7 acht ganze Stellen") << 7 << QByteArray("12345678") << QByteArray("12345678") << 1;
    QTest::newRow("7 drei Dezimalen") << 7 << QByteArray("1.234") << QByteArray("1.234") << 1;
    QTest::newRow("7 leer") << 7 << QByteArray("") << QByteArray("") << 0;
    // Kind 17 refuses the minus sign but allows a plus sign and zero.
    QTest::newRow("17 Minus") << 17 << QByteArray("-5") << QByteArray("-5") << 1;
    QTest::newRow("17 Plus") << 17 << QByteArray("+5") << QByteArray("+5") << 0;
    QTest::newRow("17 null") << 17 << QByteArray("0.00") << QByteArray("0.00") << 0;
    QTest::newRow("27 12,50") << 27 << QByteArray("12,50  ") << QByteArray("12.50") << 0;
    // Kind 27 is stricter than 17: the amount must be above zero, so neither "0.00" nor an empty
    // text passes.
    QTest::newRow("27 null") << 27 << QByteArray("0.00") << QByteArray("0.00") << 1;
    QTest::newRow("27 Minus") << 27 << QByteArray("-5") << QByteArray("-5") << 1;
    QTest::newRow("27 leer") << 27 << QByteArray("") << QByteArray("") << 1;

    // 8: no "." and no blanks, capitals.
    QTest::newRow("8 Grossbuchstaben") << 8 << QByteArray("abc-1") << QByteArray("ABC-1") << 0;
    // FC becomes DC, so capitals follow the code page and not just ASCII.
    QTest::newRow("8 Umlaut gross") << 8 << QByteArray("m\xfcller") << QByteArray("M\xdcLLER") << 0;
    QTest::newRow("8 Punkt") << 8 << QByteArray("a.b") << QByteArray("A.B") << 1;
    QTest::newRow("8 Blank") << 8 << QByteArray("a b") << QByteArray("A B") << 1;

    // 9: anything, capitals (the whole code page).
    QTest::newRow("9 Satz") << 9 << QByteArray("a.b c,1") << QByteArray("A.B C,1") << 0;
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape \xdf. Windows-1252 has no capital sharp s, so the byte stays.
    QTest::newRow("9 sz bleibt") << 9
                                 << QByteArray("stra\xdf"
                                               "e")
                                 << QByteArray("STRA\xdf"
                                               "E")
                                 << 0;
    // Subtracting hex 20 would not do for the whole code page: FF becomes 9F, and 9A becomes 8A.
    // F7 is the division sign and B5 the micro sign; both stay.
    QTest::newRow("9 Akzente der Codepage") << 9 << QByteArray("\xe0\xe9\xfe\xf7\xff\x9a\x9c\x9e\xb5")
                                            << QByteArray("\xc0\xc9\xde\xf7\x9f\x8a\x8c\x8e\xb5") << 0;

    // 12: file names.
    QTest::newRow("12 Name mit Endung") << 12 << QByteArray("fibu.ma") << QByteArray("FIBU.MA") << 0;
    QTest::newRow("12 acht Zeichen ohne Punkt") << 12 << QByteArray("abcdefgh") << QByteArray("ABCDEFGH") << 0;
    QTest::newRow("12 neun Zeichen ohne Punkt") << 12 << QByteArray("abcdefghi") << QByteArray("ABCDEFGHI") << 1;
    // The limit of eight holds for the part before the point; "abcdefghi" has nine characters.
    QTest::newRow("12 neun Zeichen vor dem Punkt")
        << 12 << QByteArray("abcdefghi.ma") << QByteArray("ABCDEFGHI.MA") << 1;
    // The extension may be longer than three characters.
    QTest::newRow("12 lange Endung") << 12 << QByteArray("abcdefgh.text") << QByteArray("ABCDEFGH.TEXT") << 0;
    // The name before the last point is "a.b", so a point inside the name is allowed.
    QTest::newRow("12 letzter Punkt zaehlt") << 12 << QByteArray("a.b.c") << QByteArray("A.B.C") << 0;
    QTest::newRow("12 Blank innen") << 12 << QByteArray("ab cd.ma") << QByteArray("AB CD.MA") << 1;
    QTest::newRow("12 Blank vorn") << 12 << QByteArray(" a.ma") << QByteArray(" A.MA") << 1;
}

// FeldartPruefen changes the string it is given and returns the count, so both are compared after
// one call. A wrong count ends the row before the text is compared.
void TestFeldart::feldartPruefen()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, erwartet);
    QFETCH(int, fehler);

    std::string t = text.toStdString();
    QCOMPARE(FeldartPruefen(t, tag), fehler);
    QCOMPARE(QByteArray::fromStdString(t), erwartet);
}

// Why a field is invalid, the circumstances of its text (shown by the
// program, the room of its record field), and the counter of kind 11.
void TestFeldart::befund_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("text");
    // True if the program itself showed the text, false if it was typed. This decides how many
    // digits an amount may have.
    QTest::addColumn<bool>("gezeigt");
    // The room in the record field in characters; 0 means no limit.
    QTest::addColumn<int>("platz");
    QTest::addColumn<int>("fehler");
    QTest::addColumn<QString>("grund");

    QTest::newRow("gueltig: kein Grund") << 4 << QByteArray("Bern") << false << 25 << 0 << "";
    QTest::newRow("Pflicht leer") << -4 << QByteArray("  ") << false << 0 << 1 << "Das Feld darf nicht leer sein.";
    // Two errors are counted, but the reason names only the first one, the empty field.
    QTest::newRow("Pflicht leer und kein Betrag: der erste Grund")
        << -27 << QByteArray("") << false << 0 << 2 << "Das Feld darf nicht leer sein.";
    QTest::newRow("Steuerzeichen") << 4 << QByteArray("a\tb") << false << 0 << 1
                                   << "Der Text enthält ein Steuerzeichen.";
    QTest::newRow("Kennung") << 3 << QByteArray("A B") << false << 0 << 1
                             << "Nur Buchstaben (A–Z), Ziffern und „-“ sind erlaubt.";
    QTest::newRow("Datum") << 15 << QByteArray("31.4.1997") << false << 0 << 1 << "Kein gültiges Datum.";
    QTest::newRow("Betrag") << 27 << QByteArray("1x") << false << 0 << 1 << "Kein gültiger Betrag.";
    QTest::newRow("Ja/Nein") << 6 << QByteArray("x") << false << 0 << 1 << "Nur „J“ oder „N“ ist erlaubt.";
    // A marked field gets this general reason, since the tag does not tell why the special check
    // failed.
    QTest::newRow("Marke einer Sonderpruefung")
        << 1202 << QByteArray("9999") << false << 0 << 1 << "Der Eintrag ist ungültig.";

    // Kind 11: the next document number, a 32-bit counter.
    QTest::newRow("11 groesster Zaehler") << 11 << QByteArray("2147483647") << false << 10 << 0 << "";
    // One above 2^31 - 1. The text has ten digits and room for ten, so the value is the reason and
    // not the length.
    QTest::newRow("11 ueber dem Zaehler")
        << 11 << QByteArray("2147483648") << false << 10 << 1 << "Die Zahl ist zu gross: höchstens 2147483647.";
    // The value counts, not the number of digits: ten digits with leading zeros are simply 1.
    QTest::newRow("11 Nullen vorn zaehlen nicht") << 11 << QByteArray(" 0000000001") << false << 0 << 0 << "";
    QTest::newRow("11 Buchstabe") << 11 << QByteArray("1a") << false << 10 << 1 << "Nur Ziffern sind erlaubt.";

    // The room of the record field.
    QTest::newRow("passt genau") << 3 << QByteArray("12345678") << false << 8 << 0 << "";
    // Nine characters for eight places. That the program showed the text itself does not lift this
    // limit.
    QTest::newRow("zu lang fuer den Satz")
        << 3 << QByteArray("123456789") << true << 8 << 1 << "Der Text ist zu lang: höchstens 8 Zeichen.";
    QTest::newRow("ohne Platz keine Grenze") << 4 << QByteArray(60, 'x') << false << 0 << 0 << "";

    // An amount the program showed has the digits of a stored one.
    QTest::newRow("getippt: acht Stellen") << 7 << QByteArray("12345678.90") << false << 0 << 1
                                           << "Kein gültiger Betrag: höchstens 7 Stellen vor dem Dezimalpunkt.";
    // The same text as in the row above, but shown by the program: the limit rises from 7 to 11
    // digits before the point.
    QTest::newRow("gezeigt: acht Stellen") << 7 << QByteArray("12345678.90") << true << 0 << 0 << "";
    // Exactly eleven digits before the point; the minus sign is not counted.
    QTest::newRow("gezeigt: die Grenze") << 7 << QByteArray("-99999999999.99") << true << 0 << 0 << "";
    QTest::newRow("gezeigt: ueber der Grenze") << 7 << QByteArray("100000000000") << true << 0 << 1
                                               << "Kein gültiger Betrag: höchstens 11 Stellen vor dem Dezimalpunkt.";
    // The text being shown widens the digits only; the ban on zero in kind 27 remains.
    QTest::newRow("gezeigt: Null bleibt verboten")
        << 27 << QByteArray("0.00") << true << 0 << 1 << "Der Betrag darf nicht 0 sein.";
}

// Checks count and reason under the row's circumstances, then the count without any.
void TestFeldart::befund()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, text);
    QFETCH(bool, gezeigt);
    QFETCH(int, platz);
    QFETCH(int, fehler);
    QFETCH(QString, grund);

    std::string t = text.toStdString();
    tFeldumstand umstand;
    umstand.Gezeigt = gezeigt;
    // The table holds an int; a negative value would turn into a huge room here, so rows must use
    // 0 or more.
    umstand.Platz = size_t(platz);
    const tFeldbefund b = FeldartBefund(t, tag, umstand);
    QCOMPARE(b.Fehler, fehler);
    QCOMPARE(QString::fromStdString(b.Grund), grund);
    // Without circumstances the count is that of FeldartPruefen.
    std::string ohne = text.toStdString();
    // Each call gets a fresh copy, because FeldartPruefen rewrites its text. With one shared
    // string the second call could see a text already normalised, and the order of the two calls
    // is not fixed.
    std::string auchOhne = text.toStdString();
    // This may differ from the column fehler: "12345678.90" has 0 errors when shown, but 1 in both
    // calls here.
    QCOMPARE(FeldartBefund(ohne, tag).Fehler, FeldartPruefen(auchOhne, tag));
}

// An empty reason means that every character of the text can be stored.
void TestFeldart::zeichenGrund()
{
    // The euro sign and the typographic apostrophe lie outside Latin-1 but are in Windows-1252, so
    // there is nothing to report.
    QCOMPARE(QString::fromStdString(ZeichenGrund("Zürich, 5 € ’")), QString());
    // Both "Ł" and "ź" are missing from the code page; the reason names the first one.
    QCOMPARE(QString::fromStdString(ZeichenGrund("Łódź")),
             QStringLiteral("Das Zeichen „Ł“ kann nicht gespeichert werden."));
    // The narrow no-break space U+202F cannot be stored, unlike the plain no-break space, which is
    // A0 in Windows-1252.
    QCOMPARE(QString::fromStdString(ZeichenGrund("a\u202fb")),
             QStringLiteral("Das Zeichen „\u202f“ kann nicht gespeichert werden."));
}

// No application object is created, so the tests must not rely on an event loop. The moc include
// is needed because the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestFeldart)
#include "tst_feldart.moc"
