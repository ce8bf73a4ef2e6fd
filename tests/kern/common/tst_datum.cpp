// Dates and amounts: day counts, the display and key texts, date entry and
// arithmetic, amount entry, rounding and the display patterns.
#include <QDateTime>
#include <QTest>

#include <cmath>

#include "common/Betrag.h"
#include "common/Datum.h"

namespace {

// Day counts of known dates (1 January of year 1 = 1).
constexpr double tag1Januar1997 = 729025.0;
// Last day of a leap year that ends a 400-year cycle: 2000 * 365 = 730000 days plus 485 leap days
// (500 - 20 + 5) gives 730485.
constexpr double tag31Dezember2000 = 730485.0;
// Upper end of the valid range: 9999 * 365 = 3649635 plus 2424 leap days gives 3652059. The next
// count, 3652060, has to be refused wherever a date is decoded or computed.
constexpr double tag31Dezember9999 = 3652059.0;

// Today in the tests: Monday 15 July 2024, 10:30.
constexpr double heuteTest = 739082.4375;

// Short form for expected values in the tables. DatumKodieren answers 0 for an impossible date, so
// a mistyped date here silently turns into the value that other rows use for "invalid"; check new
// rows for that. The third parameter hides the function's own name inside the body.
double tag(int jahr, int monat, int tag) { return DatumKodieren(jahr, monat, tag); }

// Exact text of a double, so that QCOMPARE shows the last digit.
QString genau(double wert) { return QString::number(wert, 'g', 17); }

// Decodes the bytes as UTF-8. Text held in Windows-1252 must not go through here, which is why the
// group separator test compares QByteArray values instead.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The separators before the windows take them from the system locale.
void standardTrenner()
{
    // Both separators are process-wide variables that the amount functions read at the time of the
    // call, so a test that changes them affects whatever runs next until they are put back.
    Dezimaltrenner = '.';
    Tausendertrenner = std::string(1, ',');
}

}  // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
// "_data", which fills the table of rows. The test slot runs once per row, with init() before and
// cleanup() after it, while the table itself is built before init(). Tables must therefore not
// depend on the fixed day or the separators. The shared state is outside the class: the day set by
// HeuteSetzen, Tagesdatum and the two separators.
class TestDatum : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kodieren_data();
    void kodieren();
    void nichtKodierbar_data();
    void nichtKodierbar();
    void alleTageHinUndZurueck();
    void dekodierenUngueltig_data();
    void dekodierenUngueltig();
    void schaltjahr_data();
    void schaltjahr();
    void monatstage_data();
    void monatstage();
    void wochentag_data();
    void wochentag();

    void datumTexte_data();
    void datumTexte();
    void texteLesen_data();
    void texteLesen();
    void schluesselDatum_data();
    void schluesselDatum();
    void datumWandeln_data();
    void datumWandeln();
    void datumPruefen_data();
    void datumPruefen();

    void datumRechnen_data();
    void datumRechnen();
    void periodengrenze_data();
    void periodengrenze();

    void ganzzahlLesen_data();
    void ganzzahlLesen();
    void heuteFest();
    void heuteVonDerUhr();

    void betragPruefen_data();
    void betragPruefen();
    void betragMitGruppen_data();
    void betragMitGruppen();
    void betragGrund_data();
    void betragGrund();
    void runden_data();
    void runden();
    void istNull_data();
    void istNull();
    void aufrunden_data();
    void aufrunden();
    void betragLesen_data();
    void betragLesen();
    void betragAnzeigen_data();
    void betragAnzeigen();
};

// Gives each row the same starting point: a fixed day, so that completed dates are predictable,
// and known separators, so that results do not vary with the machine's locale.
void TestDatum::init()
{
    HeuteSetzen(heuteTest);
    standardTrenner();
}

// Runs also when a comparison has failed and left the test early, so restoring the globals belongs
// here and not at the end of the individual tests.
void TestDatum::cleanup()
{
    // 0 removes the fixed day; after that Heute() follows the clock again, which heuteVonDerUhr
    // relies on.
    HeuteSetzen(0);
    standardTrenner();
}

// ---------------------------------------------------------------- day count

void TestDatum::kodieren_data()
{
    // The column name must equal the variable name in QFETCH, and the type must match exactly what
    // the rows stream in. An int literal in a double column, 1 instead of 1.0, stops the run
    // instead of being converted.
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("tagImMonat");
    QTest::addColumn<double>("zahl");
    QTest::newRow("1. Januar des Jahres 1") << 1 << 1 << 1 << 1.0;
    QTest::newRow("31. Dezember des Jahres 1") << 1 << 12 << 31 << 365.0;
    // The first day of Unix time, a useful anchor against other libraries: 1969 * 365 = 718685
    // plus 477 leap days is 719162 full days before it, so the day itself is 719163.
    QTest::newRow("1. Januar 1970") << 1970 << 1 << 1 << 719163.0;
    QTest::newRow("1. Januar 1997") << 1997 << 1 << 1 << tag1Januar1997;
    // 1 January 2000 has count 730120; 31 days of January and 28 more lead to 730179. The row
    // fails if 2000 is treated like an ordinary century year.
    QTest::newRow("Schalttag 2000") << 2000 << 2 << 29 << 730179.0;
    QTest::newRow("31. Dezember 2000") << 2000 << 12 << 31 << tag31Dezember2000;
    QTest::newRow("15. Juli 2024") << 2024 << 7 << 15 << 739082.0;
    QTest::newRow("31. Dezember 9999") << 9999 << 12 << 31 << tag31Dezember9999;
}

// Checks both directions with one table: the date must give the count, and the count must give the
// date. QCOMPARE on doubles allows a tiny relative difference, far smaller than one day at these
// magnitudes.
void TestDatum::kodieren()
{
    QFETCH(int, jahr);
    QFETCH(int, monat);
    QFETCH(int, tagImMonat);
    QFETCH(double, zahl);
    QCOMPARE(DatumKodieren(jahr, monat, tagImMonat), zahl);

    // Back again, also with a time of day.
    for (double zeit : {0.0, 0.5, 0.999}) {
        // The zeros cannot pass for a result, because no valid date has a year, month or day of 0.
        // Outputs that were left untouched would therefore fail the comparisons below. With 0.999
        // added the day must still be the same, so the fraction has to be cut off and not rounded.
        int j = 0, m = 0, t = 0;
        QVERIFY(DatumDekodieren(zahl + zeit, j, m, t));
        QCOMPARE(j, jahr);
        QCOMPARE(m, monat);
        QCOMPARE(t, tagImMonat);
    }
}

// Each row breaks one limit: year 1 to 9999, month 1 to 12, day 1 to the length of the month. The
// last rows need the calendar as well, since 29 February is missing in 1900 (divisible by 100 but
// not by 400) and in 1997.
void TestDatum::nichtKodierbar_data()
{
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("tagImMonat");
    // Year 0 is refused here, although Schaltjahr and the text readers take 0 as 2000. The encoder
    // works on the literal year; resolving short years is up to its callers.
    QTest::newRow("Jahr 0") << 0 << 1 << 1;
    QTest::newRow("Jahr 10000") << 10000 << 1 << 1;
    QTest::newRow("Monat 0") << 1997 << 0 << 1;
    QTest::newRow("Monat 13") << 1997 << 13 << 1;
    QTest::newRow("Tag 0") << 1997 << 1 << 0;
    QTest::newRow("31. April") << 1997 << 4 << 31;
    QTest::newRow("Schalttag 1900") << 1900 << 2 << 29;
    QTest::newRow("Schalttag 1997") << 1997 << 2 << 29;
}

// 0 is the shared mark for "no date", which works because valid counts start at 1. Comparing a
// double with 0.0 leaves QCOMPARE no tolerance, so the result must be exactly 0.
void TestDatum::nichtKodierbar()
{
    QFETCH(int, jahr);
    QFETCH(int, monat);
    QFETCH(int, tagImMonat);
    QCOMPARE(DatumKodieren(jahr, monat, tagImMonat), 0.0);
}

// Walks a calendar of its own (j, m, t) beside the day count, so that an error which DatumKodieren
// and DatumDekodieren share cannot cancel itself out in the round trip.
void TestDatum::alleTageHinUndZurueck()
{
    // Every day from 1 January 1 to 31 December 9999 follows its
    // predecessor in the calendar and encodes back to its count.
    const int laengen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Deliberately computes the leap year itself and does not call Schaltjahr or Monatstage: the
    // check is only worth something if it stays independent of the functions under test.
    auto laenge = [&](int jahr, int monat) {
        bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
        return laengen[monat - 1] + (monat == 2 && schalt ? 1 : 0);
    };
    int j = 1, m = 1, t = 1;
    // A double as loop counter is harmless here, because whole numbers of this size and steps of 1
    // are held exactly. The upper bound is included.
    for (double zahl = 1; zahl <= tag31Dezember9999; ++zahl) {
        int jahr = 0, monat = 0, tagImMonat = 0;
        QVERIFY(DatumDekodieren(zahl, jahr, monat, tagImMonat));
        // A plain comparison with QFAIL keeps the loop of some 3.65 million days quick and builds
        // the message only on failure; the message shows the count, the decoded date and the
        // expected one.
        if (jahr != j || monat != m || tagImMonat != t)
            QFAIL(qPrintable(QStringLiteral("%1: %2.%3.%4 statt %5.%6.%7")
                                 .arg(zahl)
                                 .arg(tagImMonat)
                                 .arg(monat)
                                 .arg(jahr)
                                 .arg(t)
                                 .arg(m)
                                 .arg(j)));
        // Compared with != and so without the tolerance QCOMPARE has for doubles.
        if (DatumKodieren(jahr, monat, tagImMonat) != zahl)
            QFAIL(qPrintable(QStringLiteral("%1 kodiert nicht zurück").arg(zahl)));
        // Moves the reference calendar on after the checks. The length is taken for the old month,
        // before m changes: after 28 February 2000 t becomes 29 and stays, after 28 February 1900
        // the 29 exceeds 28 and leads to 1 March.
        if (++t > laenge(j, m)) {
            t = 1;
            if (++m > 12) {
                m = 1;
                ++j;
            }
        }
    }
    // After 31 December 9999 the last step rolls over to 1 January 10000. Any other year means
    // that the number of days walked does not match the calendar, for instance because the upper
    // bound was changed.
    QCOMPARE(j, 10000);
}

// Values without a calendar day: everything below 1, everything from the day after 31 December
// 9999, and NaN.
void TestDatum::dekodierenUngueltig_data()
{
    QTest::addColumn<double>("zahl");
    QTest::newRow("nicht gesetzt") << 0.0;
    // A time without a day: the whole part is 0 and so lies below the first valid count.
    QTest::newRow("nur Uhrzeit") << 0.75;
    QTest::newRow("negativ") << -5.0;
    QTest::newRow("nach dem Jahr 9999") << tag31Dezember9999 + 1;
    // NAN is a float constant and the column holds doubles, hence the conversion. Every ordering
    // comparison with NaN is false, so a range check written as "below the minimum or above the
    // maximum" would let it through.
    QTest::newRow("keine Zahl") << double(NAN);
}

// Only the return value is checked. What the three output variables hold after a refusal is not
// fixed by this test, so callers should look at the return value first.
void TestDatum::dekodierenUngueltig()
{
    QFETCH(double, zahl);
    int j = 0, m = 0, t = 0;
    QVERIFY(!DatumDekodieren(zahl, j, m, t));
}

// Full years follow the Gregorian rule: 1900 and 2100 are divisible by 100 but not by 400 and are
// no leap years, 2000 and 2400 are. The label names the case, the bool holds the expectation.
void TestDatum::schaltjahr_data()
{
    QTest::addColumn<int>("jahr");
    QTest::addColumn<bool>("schalt");
    QTest::newRow("Schaltjahr 1996") << 1996 << true;
    QTest::newRow("kein Schaltjahr 1997") << 1997 << false;
    QTest::newRow("Schaltjahr 1900") << 1900 << false;
    QTest::newRow("Schaltjahr 2000") << 2000 << true;
    QTest::newRow("Schaltjahr 2100") << 2100 << false;
    QTest::newRow("Schaltjahr 2400") << 2400 << true;
    // Years below 100 are first placed in a century, 00 to 49 in the 2000s and 50 to 99 in the
    // 1900s, and only then tested. So 0 becomes 2000, which is divisible by 400.
    QTest::newRow("zweistellig 00 ist 2000") << 0 << true;
    QTest::newRow("zweistellig 96 ist 1996") << 96 << true;
    QTest::newRow("zweistellig 49 ist 2049") << 49 << false;
    QTest::newRow("zweistellig 48 ist 2048") << 48 << true;
    QTest::newRow("zweistellig 50 ist 1950") << 50 << false;
}

void TestDatum::schaltjahr()
{
    QFETCH(int, jahr);
    QFETCH(bool, schalt);
    QCOMPARE(Schaltjahr(jahr), schalt);
}

// February shows that the length depends on the year: 28 days in 1900 and 1997, 29 in 2000.
void TestDatum::monatstage_data()
{
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("tage");
    QTest::newRow("Januar") << 1997 << 1 << 31;
    QTest::newRow("Februar 1997") << 1997 << 2 << 28;
    QTest::newRow("Februar 1900") << 1900 << 2 << 28;
    QTest::newRow("Februar 2000") << 2000 << 2 << 29;
    QTest::newRow("April") << 1997 << 4 << 30;
    QTest::newRow("September") << 1997 << 9 << 30;
    QTest::newRow("Dezember") << 1997 << 12 << 31;
    // A month outside the year gives 0 days. A caller that checks a day against this length thus
    // refuses the date without testing the month separately.
    QTest::newRow("Monat 13") << 1997 << 13 << 0;
}

void TestDatum::monatstage()
{
    QFETCH(int, jahr);
    QFETCH(int, monat);
    QFETCH(int, tage);
    QCOMPARE(Monatstage(jahr, monat), tage);
}

// The numbering starts with Sunday = 1 and ends with Saturday = 7. The expected values equal the
// count modulo 7, plus 1: for 729025 the remainder is 3, which gives 4, Wednesday; for 7 it is 0,
// which gives 1, Sunday.
void TestDatum::wochentag_data()
{
    QTest::addColumn<double>("datum");
    QTest::addColumn<int>("wochentag");
    QTest::newRow("Montag 1. Januar 1") << 1.0 << 2;
    QTest::newRow("Samstag 6. Januar 1") << 6.0 << 7;
    QTest::newRow("Sonntag 7. Januar 1") << 7.0 << 1;
    QTest::newRow("Mittwoch 1. Januar 1997") << tag1Januar1997 << 4;
    QTest::newRow("Dienstag Schalttag 2000") << 730179.0 << 3;
    // 730485 is divisible by 7, so this is a Sunday. The added 0.9 must not push it into Monday,
    // which rounding the count would do.
    QTest::newRow("Sonntag 31. Dezember 2000 abends") << tag31Dezember2000 + 0.9 << 1;
    QTest::newRow("Freitag 31. Dezember 9999") << tag31Dezember9999 << 6;
}

void TestDatum::wochentag()
{
    QFETCH(double, datum);
    QFETCH(int, wochentag);
    QCOMPARE(Wochentag(datum), wochentag);
}

// ------------------------------------------------------------------- texts

void TestDatum::datumTexte_data()
{
    QTest::addColumn<double>("datum");
    QTest::addColumn<QString>("anzeige");
    QTest::addColumn<QString>("anzeigeKurz");
    QTest::addColumn<QString>("schluessel");
    QTest::addColumn<QString>("schluesselKurz");
    QTest::newRow("15. März 1997") << 729098.0 << "15.03.1997"
                                   << "15.03.97"
                                   << "19970315"
                                   << "970315";
    // Same texts as in the row before, because the time of day (0.75 is 18:00) must not show in
    // any of them.
    QTest::newRow("mit Uhrzeit") << 729098.75 << "15.03.1997"
                                 << "15.03.97"
                                 << "19970315"
                                 << "970315";
    QTest::newRow("1. Januar 2000") << 730120.0 << "01.01.2000"
                                    << "01.01.00"
                                    << "20000101"
                                    << "000101";
    // The year is filled up with zeros to its full width. Without them the keys would have the
    // wrong length and could not be read back.
    QTest::newRow("Jahr 1") << 1.0 << "01.01.0001"
                            << "01.01.01"
                            << "00010101"
                            << "010101";
    QTest::newRow("31. Dezember 9999") << tag31Dezember9999 << "31.12.9999"
                                       << "31.12.99"
                                       << "99991231"
                                       << "991231";
}

// Writes the four texts and then reads back the two full ones. The short forms are left out of the
// way back because they have lost the century: "01.01.01" stands for year 1 in one row and would
// suit 2001 just as well.
void TestDatum::datumTexte()
{
    QFETCH(double, datum);
    QFETCH(QString, anzeige);
    QFETCH(QString, anzeigeKurz);
    QFETCH(QString, schluessel);
    QFETCH(QString, schluesselKurz);
    QCOMPARE(q(DatumText(datum)), anzeige);
    QCOMPARE(q(DatumText(datum, false)), anzeigeKurz);
    QCOMPARE(q(Schluesseldatum(datum, 8)), schluessel);
    QCOMPARE(q(Schluesseldatum(datum, 6)), schluesselKurz);

    // Read back: the full forms give the day (without time).
    QCOMPARE(TextDatum(anzeige.toStdString()), std::floor(datum));
    // The key holds no time, so the way back ends at the whole count: 729098.75 comes back as
    // 729098.
    QCOMPARE(SchluesselDatum(schluessel.toStdString()), std::floor(datum));
}

// Feeds the same text to both readers. Each accepts only its own form and answers 0 to the
// other's, so at most one of the two expected columns differs from 0 in a row.
void TestDatum::texteLesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ausText");
    QTest::addColumn<double>("ausSchluessel");
    // A two-digit year stands as it is; only 00 means 2000.
    QTest::newRow("zweistelliges Jahr ohne Jahrhundert") << "15.03.97" << tag(97, 3, 15) << 0.0;
    QTest::newRow("Jahr 00 ist 2000") << "15.03.00" << tag(2000, 3, 15) << 0.0;
    // The two readers differ in the century: SchluesselDatum places a six-digit key's 97 in 1997,
    // whereas TextDatum leaves "15.03.97" in the year 97. Swapping one for the other moves a date
    // by 1900 years.
    QTest::newRow("kurzer Schlüssel mit Jahrhundert") << "970315" << 0.0 << tag(1997, 3, 15);
    QTest::newRow("kurzer Schlüssel Jahr 00") << "000315" << 0.0 << tag(2000, 3, 15);
    QTest::newRow("31. April") << "31.04.1997" << 0.0 << 0.0;
    QTest::newRow("Schlüssel 31. April") << "19970431" << 0.0 << 0.0;
    QTest::newRow("Schalttag 1900") << "29.02.1900" << 0.0 << 0.0;
    // Year 0 alone would be read as 2000, but month 0 and day 0 make the key invalid, so a key of
    // zeros can stand for "no date".
    QTest::newRow("acht Nullen") << "00000000" << 0.0 << 0.0;
    QTest::newRow("leer") << "" << 0.0 << 0.0;
    QTest::newRow("Buchstaben") << "ab.cd.efgh" << 0.0 << 0.0;
    // The whole text has to be used up. A valid date at the start does not count if something
    // follows it.
    QTest::newRow("Zeichen übrig") << "15.03.1997x" << 0.0 << 0.0;
}

void TestDatum::texteLesen()
{
    QFETCH(QString, text);
    QFETCH(double, ausText);
    QFETCH(double, ausSchluessel);
    QCOMPARE(TextDatum(text.toStdString()), ausText);
    QCOMPARE(SchluesselDatum(text.toStdString()), ausSchluessel);
}

// The length of the key decides how its year is read: six digits go through the century window,
// eight digits stand as written except for year 0.
void TestDatum::schluesselDatum_data()
{
    QTest::addColumn<QString>("schluessel");
    QTest::addColumn<double>("datum");
    // Six digits: the two-digit year in the window of date entry.
    QTest::newRow("970315 ist 1997") << "970315" << tag(1997, 3, 15);
    QTest::newRow("050315 ist 2005") << "050315" << tag(2005, 3, 15);
    QTest::newRow("000101 ist 2000") << "000101" << tag(2000, 1, 1);
    // Together with the next row this pins the edge of the window: 49 is the last year of the
    // 2000s, 50 the first of the 1900s.
    QTest::newRow("491231 ist 2049") << "491231" << tag(2049, 12, 31);
    QTest::newRow("500101 ist 1950") << "500101" << tag(1950, 1, 1);
    QTest::newRow("991231 ist 1999") << "991231" << tag(1999, 12, 31);
    QTest::newRow("Schalttag 000229") << "000229" << tag(2000, 2, 29);
    // The leap day is checked after the century is settled: 97 becomes 1997, which has no 29
    // February.
    QTest::newRow("kein Schalttag 970229") << "970229" << 0.0;
    QTest::newRow("Monat 13 kurz") << "971301" << 0.0;
    QTest::newRow("Tag 0 kurz") << "970300" << 0.0;
    // Eight digits: the year as it stands.
    QTest::newRow("19970315") << "19970315" << tag(1997, 3, 15);
    QTest::newRow("20050315") << "20050315" << tag(2005, 3, 15);
    QTest::newRow("20491231") << "20491231" << tag(2049, 12, 31);
    QTest::newRow("19500101") << "19500101" << tag(1950, 1, 1);
    // Eight digits state the century, so 0097 is not moved to 1997. DatumPruefen treats a typed
    // 0097 differently and turns it into 1997.
    QTest::newRow("langer Schlüssel Jahr 97 bleibt 97") << "00970315" << tag(97, 3, 15);
    QTest::newRow("langer Schlüssel Jahr 0 ist 2000") << "00000315" << tag(2000, 3, 15);
    QTest::newRow("99991231") << "99991231" << tag31Dezember9999;
    QTest::newRow("Schalttag 1900") << "19000229" << 0.0;
    QTest::newRow("acht Nullen") << "00000000" << 0.0;
    QTest::newRow("sechs Nullen") << "000000" << 0.0;
    QTest::newRow("Buchstabe im Schlüssel") << "97031x" << 0.0;
    QTest::newRow("leer") << "" << 0.0;
}

void TestDatum::schluesselDatum()
{
    QFETCH(QString, schluessel);
    QFETCH(double, datum);
    QCOMPARE(SchluesselDatum(schluessel.toStdString()), datum);
    // Invalid keys have no date to compare, and for eight digits the year follows other rules, so
    // the cross-check with date entry is limited to valid six-digit keys. For "970315" the pieces
    // are day "15", month "03" and year "97", joined to "15.03.97".
    if (datum != 0 && schluessel.size() == 6) {
        // The same date typed as "dd.mm.yy" gets the same century.
        std::string eingabe =
            (schluessel.mid(4, 2) + "." + schluessel.mid(2, 2) + "." + schluessel.left(2)).toStdString();
        // DatumPruefen rewrites its argument: "15.03.97" becomes "15.03.1997". The comparison that
        // follows uses this changed text, so the call has to come first.
        QVERIFY(DatumPruefen(eingabe, true));
        QCOMPARE(q(eingabe), q(DatumText(datum)));
        // And back to the key of its width.
        QCOMPARE(q(Schluesseldatum(datum, 6)), schluessel);
    }
}

// The form of the text decides the direction, display to key or key to display. The width
// describes the result: 8 for a four-digit year, 6 for a two-digit one. What is not a date gives
// an empty text.
void TestDatum::datumWandeln_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("breite");
    QTest::addColumn<QString>("ergebnis");
    QTest::newRow("Anzeige nach Schlüssel") << "15.03.1997" << 8 << "19970315";
    QTest::newRow("Schlüssel nach Anzeige") << "19970315" << 8 << "15.03.1997";
    QTest::newRow("kurzer Schlüssel nach kurzer Anzeige") << "970315" << 6 << "15.03.97";
    QTest::newRow("kurze Anzeige nach kurzem Schlüssel") << "15.03.97" << 6 << "970315";
    QTest::newRow("volle Anzeige nach kurzem Schlüssel") << "15.03.1997" << 6 << "970315";
    // Going to the short width drops the first two digits of the year: 1997 becomes 97. The
    // century cannot be recovered from the result.
    QTest::newRow("langer Schlüssel nach kurzer Anzeige") << "19970315" << 6 << "15.03.97";
    QTest::newRow("Anzeige Jahr 00 wird 2000") << "15.03.00" << 8 << "20000315";
    QTest::newRow("Schlüssel Jahr 00 wird 2000") << "000315" << 8 << "15.03.2000";
    // Widening does not guess a century: 97 is filled up to 0097. Only 00 is replaced, by 2000, as
    // the two rows above show.
    QTest::newRow("kein Jahrhundert zur Anzeige") << "15.03.97" << 8 << "00970315";
    // Unlike SchluesselDatum, which reads the same six digits as 1997, the conversion keeps the
    // year 97. Where the century matters, the key has to go through SchluesselDatum and DatumText.
    QTest::newRow("kein Jahrhundert zum Schlüssel") << "970315" << 8 << "15.03.0097";
    QTest::newRow("Schalttag 2000") << "20000229" << 8 << "29.02.2000";
    QTest::newRow("acht Nullen") << "00000000" << 8 << "";
    QTest::newRow("Schalttag 1900") << "19000229" << 8 << "";
    QTest::newRow("31. April") << "31.04.1997" << 8 << "";
    QTest::newRow("Monat 13") << "19971301" << 8 << "";
    // Nine characters fit neither key width, so a five-digit year is refused and not cut down to
    // eight digits.
    QTest::newRow("Jahr 10000") << "100000101" << 8 << "";
    QTest::newRow("Buchstaben in der Anzeige") << "ab.cd.efgh" << 8 << "";
    QTest::newRow("Buchstaben im Schlüssel") << "1997031x" << 8 << "";
    QTest::newRow("zwei Zeichen") << "15" << 8 << "";
    QTest::newRow("leer") << "" << 6 << "";
}

void TestDatum::datumWandeln()
{
    QFETCH(QString, text);
    QFETCH(int, breite);
    QFETCH(QString, ergebnis);
    QCOMPARE(q(DatumWandeln(text.toStdString(), breite)), ergebnis);
}

// Covers what a user may type: short and full forms, missing parts, the characters for today, the
// century window and refused input. The flag selects a four-digit or a two-digit year in the
// normalised text.
void TestDatum::datumPruefen_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("vierstellig");
    QTest::addColumn<bool>("gueltig");
    QTest::addColumn<QString>("ergebnis");  // only for a valid date

    // Forms of the same date.
    QTest::newRow("Kurzform mit Punkten") << "5.3.97" << true << true << "05.03.1997";
    QTest::newRow("volle Form") << "05.03.1997" << true << true << "05.03.1997";
    // Without separators the text is split by position: two digits for the day, two for the month,
    // the rest for the year.
    QTest::newRow("ohne Trenner") << "050397" << true << true << "05.03.1997";
    QTest::newRow("ohne Trenner vierstellig") << "05031997" << true << true << "05.03.1997";
    QTest::newRow("Komma als Trenner") << "5,3,97" << true << true << "05.03.1997";
    QTest::newRow("Leerzeichen vorn und hinten") << "  5.3.97   " << true << true << "05.03.1997";
    // The day takes at most two digits, so "123" is split into day 12 and month 3. The missing
    // year comes from the fixed day, which gives 12.03.2024.
    QTest::newRow("Tag höchstens zweistellig") << "123" << true << true << "12.03.2024";

    // Missing parts come from today (15.07.2024).
    QTest::newRow("nur Tag") << "5" << true << true << "05.07.2024";
    QTest::newRow("Tag und Monat") << "5.3" << true << true << "05.03.2024";
    QTest::newRow("Tag und Monat mit Punkt") << "1.2." << true << true << "01.02.2024";
    // Month 00 counts as not entered and is filled with July from the fixed day. Day 0 gets no
    // such treatment and is refused further down.
    QTest::newRow("Monat 00 wie fehlend") << "5.00.97" << true << true << "05.07.1997";
    QTest::newRow("heute mit h") << "h" << true << true << "15.07.2024";
    QTest::newRow("heute mit H") << "H" << true << true << "15.07.2024";
    QTest::newRow("heute mit #") << "#" << true << true << "15.07.2024";
    QTest::newRow("heute mit *") << "*" << true << true << "15.07.2024";
    QTest::newRow("heute mit ?") << "?" << true << true << "15.07.2024";
    QTest::newRow("heute mit Leerzeichen") << "  h  " << true << true << "15.07.2024";
    // The character for today at the end overrides what was typed before it, so a prefilled field
    // need not be cleared first. If anything other than blanks follows it, as in "hx", the entry
    // is refused.
    QTest::newRow("heute ersetzt eingegebenes Datum") << "3.4.98h" << true << true << "15.07.2024";
    QTest::newRow("heute mit Rest") << "hx" << true << false << "";

    // Century of the four-digit form.
    QTest::newRow("Jahr 00 wird 2000") << "1.1.00" << true << true << "01.01.2000";
    QTest::newRow("Jahr 49 wird 2049") << "1.1.49" << true << true << "01.01.2049";
    QTest::newRow("Jahr 50 wird 1950") << "1.1.50" << true << true << "01.01.1950";
    // The window goes by the value of the year and not by the number of digits typed: 0097 is 97
    // and becomes 1997. At 100 and above the year stays, so 500 is written as 0500.
    QTest::newRow("Jahr 0097 wird 1997") << "1.1.0097" << true << true << "01.01.1997";
    QTest::newRow("dreistelliges Jahr") << "1.1.500" << true << true << "01.01.0500";

    // Leap days and invalid dates.
    QTest::newRow("Schalttag 1900") << "29.2.1900" << true << false << "";
    QTest::newRow("Schalttag 2000") << "29.2.2000" << true << true << "29.02.2000";
    // The century must be settled before the day is checked. 00 means 2000, a leap year, while a
    // check against year 0 or 1900 would depend on a different rule.
    QTest::newRow("Schalttag 00") << "29.2.00" << true << true << "29.02.2000";
    QTest::newRow("Schalttag 1997") << "29.2.1997" << true << false << "";
    QTest::newRow("31. April") << "31.4.1997" << true << false << "";
    QTest::newRow("Monat 13") << "1.13.1997" << true << false << "";
    QTest::newRow("Tag 0") << "0.3.1997" << true << false << "";
    // Separators alone are no entry. At least the day has to be there, as only month and year are
    // completed from today.
    QTest::newRow("nur Punkte") << ".." << true << false << "";
    QTest::newRow("Zeichen übrig") << "5.3.97x" << true << false << "";
    QTest::newRow("fünfstelliges Jahr") << "1.1.19970" << true << false << "";
    QTest::newRow("Leerzeichen im Datum") << "5. 3.97" << true << false << "";
    QTest::newRow("Bindestrich als Trenner") << "5-3-97" << true << false << "";

    // Empty is left to the field.
    QTest::newRow("leer") << "" << true << true << "";
    // Blanks are reduced to an empty text, which counts as valid here; whether a date is required
    // is a separate question.
    QTest::newRow("nur Leerzeichen") << "   " << true << true << "";

    // Two-digit form: the year modulo 100.
    QTest::newRow("zweistellig aus vierstelligem Jahr") << "5.3.1997" << false << true << "05.03.97";
    QTest::newRow("zweistellig Kurzform") << "5.3.97" << false << true << "05.03.97";
    QTest::newRow("zweistellig ohne Jahr") << "5.3" << false << true << "05.03.24";
    QTest::newRow("zweistellig heute") << "h" << false << true << "15.07.24";
    QTest::newRow("zweistellig Schalttag 00") << "29.2.00" << false << true << "29.02.00";
    QTest::newRow("zweistellig Schalttag 1996") << "29.2.1996" << false << true << "29.02.96";
    QTest::newRow("zweistellig Schalttag 97") << "29.2.97" << false << false << "";
    // 1900 modulo 100 is 00, which counts as the leap year 2000.
    QTest::newRow("zweistellig 29.2.1900 wird 29.02.00") << "29.2.1900" << false << true << "29.02.00";
    QTest::newRow("zweistellig 31. April") << "31.4.97" << false << false << "";
}

// The text is input and output at once. For refused input only the return value is checked, so
// nothing is fixed about the text that is left then.
void TestDatum::datumPruefen()
{
    QFETCH(QString, eingabe);
    QFETCH(bool, vierstellig);
    QFETCH(bool, gueltig);
    QFETCH(QString, ergebnis);
    std::string text = eingabe.toStdString();
    QCOMPARE(DatumPruefen(text, vierstellig), gueltig);
    if (gueltig) {
        QCOMPARE(q(text), ergebnis);
        // A normalised date stays as it is.
        QVERIFY(DatumPruefen(text, vierstellig));
        // A second check must not change the text again, because a field may be checked
        // repeatedly. The output thus always has to be valid input: "05.03.97" in the two-digit
        // form must come back as "05.03.97".
        QCOMPARE(q(text), ergebnis);
    }
}

// -------------------------------------------------------------- arithmetic

void TestDatum::datumRechnen_data()
{
    QTest::addColumn<double>("datum");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("ergebnis");  // with the same time of day

    // Six days lead from 25 to 31 December, the remaining four to 4 January.
    QTest::newRow("10 Tage über Jahreswechsel") << tag(1997, 12, 25) << 10 << "D" << tag(1998, 1, 4);
    QTest::newRow("Tage mit T") << tag(1997, 12, 25) << 10 << "T" << tag(1998, 1, 4);
    QTest::newRow("Tage mit d") << tag(1997, 12, 25) << 10 << "d" << tag(1998, 1, 4);
    QTest::newRow("Tage mit t") << tag(1997, 12, 25) << 10 << "t" << tag(1998, 1, 4);
    QTest::newRow("ein Tag zurück auf Schalttag") << tag(2000, 3, 1) << -1 << "D" << tag(2000, 2, 29);
    QTest::newRow("zwei Wochen") << tag(1997, 2, 20) << 2 << "W" << tag(1997, 3, 6);
    QTest::newRow("eine Woche zurück mit w") << tag(1997, 3, 6) << -1 << "w" << tag(1997, 2, 27);
    QTest::newRow("ein Monat") << tag(1997, 1, 15) << 1 << "M" << tag(1997, 2, 15);
    // 31 February does not exist, and the result is 0 instead of the last day of the month.
    // Callers that want a month end have to ask for it, for instance through Periodengrenze.
    QTest::newRow("31. Januar plus 1 Monat") << tag(1997, 1, 31) << 1 << "M" << 0.0;
    QTest::newRow("31. März plus 1 Monat") << tag(1997, 3, 31) << 1 << "m" << 0.0;
    QTest::newRow("ein Monat zurück über Jahreswechsel") << tag(1997, 1, 15) << -1 << "m" << tag(1996, 12, 15);
    // Month steps have to carry into the year more than once if needed: December 1997 plus 12
    // months is December 1998, one more is January 1999.
    QTest::newRow("13 Monate") << tag(1997, 12, 15) << 13 << "M" << tag(1999, 1, 15);
    QTest::newRow("12 Monate") << tag(1997, 3, 15) << 12 << "M" << tag(1998, 3, 15);
    // Going back needs the same carry for negative month numbers: 3 - 14 = -11, and -11 + 12 = 1,
    // so January of the year before, 1996.
    QTest::newRow("14 Monate zurück") << tag(1997, 3, 15) << -14 << "M" << tag(1996, 1, 15);
    QTest::newRow("3 Monate zurück") << tag(1997, 2, 15) << -3 << "M" << tag(1996, 11, 15);
    QTest::newRow("drei Jahre") << tag(1997, 3, 15) << 3 << "J" << tag(2000, 3, 15);
    QTest::newRow("Jahre mit Y") << tag(1997, 3, 15) << 3 << "Y" << tag(2000, 3, 15);
    QTest::newRow("Jahre mit j") << tag(1997, 3, 15) << -2 << "j" << tag(1995, 3, 15);
    QTest::newRow("Jahre mit y") << tag(1997, 3, 15) << 1 << "y" << tag(1998, 3, 15);
    // 2001 has no 29 February, so this gives 0, while four years on, in 2004, the day exists
    // again.
    QTest::newRow("Schalttag plus 1 Jahr") << tag(2000, 2, 29) << 1 << "J" << 0.0;
    QTest::newRow("Schalttag plus 4 Jahre") << tag(2000, 2, 29) << 4 << "J" << tag(2004, 2, 29);
    // Count 1 minus 1 is 0, which is at the same time the mark for an invalid date. Results beyond
    // the year 9999 have to be turned into 0 explicitly.
    QTest::newRow("vor das Jahr 1") << tag(1, 1, 1) << -1 << "D" << 0.0;
    QTest::newRow("nach dem Jahr 9999") << tag(9999, 6, 1) << 1 << "J" << 0.0;
    QTest::newRow("Monate nach dem Jahr 9999") << tag(9999, 12, 1) << 1 << "M" << 0.0;
    QTest::newRow("ungültiges Datum") << 0.0 << 1 << "M" << 0.0;
}

// Each valid result is checked twice, without and with a time of day.
void TestDatum::datumRechnen()
{
    QFETCH(double, datum);
    QFETCH(int, n);
    QFETCH(QString, einheit);
    QFETCH(double, ergebnis);
    // Takes the first character, so the unit column must not be empty.
    const char e = einheit.toLatin1().at(0);
    QCOMPARE(DatumRechnen(datum, n, e), ergebnis);
    // The time of day has to survive the arithmetic; 0.25 stands for 06:00. Rows with result 0 are
    // left out, since an invalid date stays 0 and does not become 0.25.
    if (ergebnis != 0)
        QCOMPARE(DatumRechnen(datum + 0.25, n, e), ergebnis + 0.25);
}

// The case of the letter selects the edge: upper case gives the last day of the period, lower case
// the first. The result is a whole day, so the time in the input is lost.
void TestDatum::periodengrenze_data()
{
    QTest::addColumn<double>("datum");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("ergebnis");

    // Wednesday 14 May 1997, in the afternoon.
    const double mi = tag(1997, 5, 14) + 0.6;
    QTest::newRow("Jahresende mit J") << mi << "J" << tag(1997, 12, 31);
    QTest::newRow("Jahresende mit Y") << mi << "Y" << tag(1997, 12, 31);
    QTest::newRow("Jahresanfang mit j") << mi << "j" << tag(1997, 1, 1);
    QTest::newRow("Jahresanfang mit y") << mi << "y" << tag(1997, 1, 1);
    QTest::newRow("Monatsende") << mi << "M" << tag(1997, 5, 31);
    QTest::newRow("Monatsanfang") << mi << "m" << tag(1997, 5, 1);
    QTest::newRow("Monatsende April") << tag(1997, 4, 3) << "M" << tag(1997, 4, 30);
    // The month end follows the leap year rule too: 28 February in 1900, and 29 February in 2000
    // in the next row.
    QTest::newRow("Monatsende Februar 1900") << tag(1900, 2, 10) << "M" << tag(1900, 2, 28);
    QTest::newRow("Monatsende Februar 2000") << tag(2000, 2, 10) << "M" << tag(2000, 2, 29);
    // Weeks run from Sunday to Saturday. For Wednesday 14 May 1997 that means Sunday 11 May to
    // Saturday 17 May.
    QTest::newRow("Wochenende am Samstag") << mi << "W" << tag(1997, 5, 17);
    QTest::newRow("Wochenanfang am Sonntag") << mi << "w" << tag(1997, 5, 11);
    // A day that already is the edge stays put. An offset of a full week would be the typical
    // mistake here and in the next row.
    QTest::newRow("Sonntag beginnt seine Woche") << tag(1997, 5, 11) << "w" << tag(1997, 5, 11);
    QTest::newRow("Samstag beendet seine Woche") << tag(1997, 5, 17) << "W" << tag(1997, 5, 17);
    QTest::newRow("Woche über Jahreswechsel") << tag(1997, 12, 31) << "W" << tag(1998, 1, 3);
    // An unknown unit is no error: the day comes back without its time.
    QTest::newRow("andere Einheit ohne Uhrzeit") << mi << "x" << tag(1997, 5, 14);
    // 1 January of year 1 is a Monday, so its week would begin on count 0, outside the range. The
    // next row is the counterpart: 31 December 9999 is a Friday, and the Saturday after it,
    // 3652060, no longer exists.
    QTest::newRow("Woche vor dem Jahr 1") << tag(1, 1, 1) << "w" << 0.0;
    QTest::newRow("Woche nach dem Jahr 9999") << tag31Dezember9999 << "W" << 0.0;
    QTest::newRow("ungültiges Datum") << 0.0 << "M" << 0.0;
}

void TestDatum::periodengrenze()
{
    QFETCH(double, datum);
    QFETCH(QString, einheit);
    QFETCH(double, ergebnis);
    QCOMPARE(Periodengrenze(datum, einheit.toLatin1().at(0)), ergebnis);
}

// ------------------------------------------------------- numbers and today

void TestDatum::ganzzahlLesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("zahl");
    QTest::newRow("Ziffern") << "19970315" << 19970315LL;
    // Leading zeros must not switch to octal reading; keys and years contain them regularly.
    QTest::newRow("führende Nullen") << "0097" << 97LL;
    QTest::newRow("Bruch abgeschnitten") << "12.9" << 12LL;
    // Cut towards zero: -12.9 gives -12, whereas rounding down would give -13.
    QTest::newRow("negativer Bruch abgeschnitten") << "-12.9" << -12LL;
    QTest::newRow("mit Plus") << "+12" << 12LL;
    QTest::newRow("Exponent") << "1e3" << 1000LL;
    QTest::newRow("Leerzeichen") << " 7 " << 7LL;
    QTest::newRow("leer") << "" << 0LL;
    QTest::newRow("Buchstaben") << "abc" << 0LL;
    // Trailing characters make the whole text invalid; the 12 at the start is not returned. The
    // comma in the next row is such a character as well, because only the point separates the
    // fraction.
    QTest::newRow("Zeichen übrig") << "12a" << 0LL;
    QTest::newRow("Komma") << "12,5" << 0LL;
}

void TestDatum::ganzzahlLesen()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, zahl);
    // QCOMPARE wants the same type on both sides, so the result is converted to the type of the
    // column.
    QCOMPARE(qlonglong(GanzzahlLesen(text.toStdString())), zahl);
}

// Shows that a fixed day reaches the three places that use it: Heute(), Tagesdatum and the
// character for today in date entry.
void TestDatum::heuteFest()
{
    QCOMPARE(Heute(), heuteTest);
    // Tagesdatum is a stored text that this call fills from the current day, so the call must come
    // before the comparison.
    TagesdatumSetzen();
    QCOMPARE(q(Tagesdatum), QStringLiteral("15.07.2024"));

    // Moves the fixed day within the test. The entry "h" must pick up the new one, and the added
    // time of day must not appear in the date.
    HeuteSetzen(tag(2000, 2, 29) + 0.1);
    std::string text = "h";
    QVERIFY(DatumPruefen(text, true));
    QCOMPARE(q(text), QStringLiteral("29.02.2000"));
}

// The clock cannot be predicted, so its value is enclosed between two readings taken by Qt just
// before and just after the call. Their order around Heute() is what makes the limits valid.
void TestDatum::heuteVonDerUhr()
{
    // init() has set a fixed day; without this line Heute() would not look at the clock.
    HeuteSetzen(0);
    const QDateTime vorher = QDateTime::currentDateTime();
    const double heute = Heute();
    const QDateTime nachher = QDateTime::currentDateTime();

    // The date is the local one; the fraction the local time of day.
    const QString text = q(DatumText(heute));
    // Midnight may pass between the readings, so the date of either one is accepted.
    QVERIFY2(text == vorher.toString(QStringLiteral("dd.MM.yyyy")) ||
                 text == nachher.toString(QStringLiteral("dd.MM.yyyy")),
             qPrintable(text));
    // Across midnight the fraction would start again near 0 and the limits would not hold, so the
    // time is checked only if both readings fall on one day. 86400000 is the number of
    // milliseconds in a day; the tolerance of 1e-6 days, about 86 ms, absorbs rounding in the
    // fraction of a large count.
    if (vorher.date() == nachher.date()) {
        const double zeit = heute - std::floor(heute);
        QVERIFY(zeit >= vorher.time().msecsSinceStartOfDay() / 86400000.0 - 1e-6);
        QVERIFY(zeit <= nachher.time().msecsSinceStartOfDay() / 86400000.0 + 1e-6);
    }

    TagesdatumSetzen();
    QVERIFY2(q(Tagesdatum) == text || q(Tagesdatum) == nachher.toString(QStringLiteral("dd.MM.yyyy")),
             Tagesdatum.c_str());
}

// ----------------------------------------------------------------- amounts

void TestDatum::betragPruefen_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<int>("art");
    QTest::addColumn<bool>("gueltig");
    QTest::addColumn<QString>("ergebnis");  // only for a valid amount

    QTest::newRow("sieben Stellen mit Rappen") << "1234567.89" << 7 << true << "1234567.89";
    QTest::newRow("acht Stellen") << "12345678" << 7 << false << "";
    QTest::newRow("acht Stellen Art 17") << "12345678" << 17 << false << "";
    QTest::newRow("ganze Zahl") << "250" << 17 << true << "250";
    // A comma is rewritten as a point in the text itself, so later readers see one notation only.
    QTest::newRow("Komma als Dezimalpunkt") << "1,5" << 7 << true << "1.5";
    QTest::newRow("Komma mit Rappen") << "12,50" << 27 << true << "12.50";
    // Either side of the decimal point may be missing, and nothing is filled in: ".5" and "5."
    // stay as typed.
    QTest::newRow("nur Dezimalen") << ".5" << 27 << true << ".5";
    QTest::newRow("Punkt ohne Dezimalen") << "5." << 17 << true << "5.";
    QTest::newRow("drei Dezimalen") << "1.234" << 7 << false << "";
    QTest::newRow("Komma und Punkt") << "1,.5" << 7 << false << "";
    QTest::newRow("zwei Punkte") << "1..5" << 7 << false << "";
    QTest::newRow("Komma nach Dezimalen") << "1.5," << 7 << false << "";
    QTest::newRow("Buchstabe") << "12a" << 7 << false << "";
    QTest::newRow("Leerzeichen in der Zahl") << "12 5" << 7 << false << "";
    QTest::newRow("Leerzeichen hinten entfernt") << "12.5   " << 17 << true << "12.5";
    // Leading blanks are accepted but kept, while trailing ones are removed in the row before.
    // Code that compares or measures the text afterwards has to expect them.
    QTest::newRow("Leerzeichen vorn bleiben") << "  12.5" << 17 << true << "  12.5";

    // Signs.
    QTest::newRow("Minus bei Art 7") << "-5" << 7 << true << "-5";
    QTest::newRow("Minus mit Komma bei Art 7") << "-5,25" << 7 << true << "-5.25";
    QTest::newRow("Minus bei Art 17") << "-5" << 17 << false << "";
    QTest::newRow("Minus bei Art 27") << "-5" << 27 << false << "";
    QTest::newRow("Plus bei Art 7") << "+5" << 7 << true << "+5";
    QTest::newRow("Plus bei Art 17") << "+5" << 17 << true << "+5";
    QTest::newRow("Plus bei Art 27") << "+5" << 27 << true << "+5";
    QTest::newRow("zwei Vorzeichen") << "+-5" << 7 << false << "";

    // Zero and empty.
    QTest::newRow("Null bei Art 7") << "0.00" << 7 << true << "0.00";
    QTest::newRow("Null bei Art 17") << "0.00" << 17 << true << "0.00";
    // For kind 27 the value counts and not the spelling: "0.00" and "0,0" are refused, 0.01 is the
    // smallest amount that passes.
    QTest::newRow("Null bei Art 27") << "0.00" << 27 << false << "";
    QTest::newRow("Null mit Komma bei Art 27") << "0,0" << 27 << false << "";
    QTest::newRow("ein Rappen bei Art 27") << "0,01" << 27 << true << "0.01";
    QTest::newRow("leer bei Art 7") << "" << 7 << true << "";
    QTest::newRow("leer bei Art 17") << "   " << 17 << true << "";
    // An empty text is fine for kinds 7 and 17 but not for 27, where it could not stand for an
    // amount above zero. A sign without digits is refused there too.
    QTest::newRow("leer bei Art 27") << "" << 27 << false << "";
    QTest::newRow("nur Plus bei Art 27") << "+" << 27 << false << "";
}

// As in date entry the text is changed in place, and its content is compared only where the amount
// was accepted.
void TestDatum::betragPruefen()
{
    QFETCH(QString, eingabe);
    QFETCH(int, art);
    QFETCH(bool, gueltig);
    QFETCH(QString, ergebnis);
    std::string text = eingabe.toStdString();
    QCOMPARE(BetragPruefen(text, art), gueltig);
    if (gueltig)
        QCOMPARE(q(text), ergebnis);
}

// Group separators in amounts: the apostrophe, the right single quote
// (Windows-1252 0x92, as the reports print it) and the user's own, between
// two digits of the integer part wherever the groups fall; the digits
// counted without them, and the text read back as it was taken.
void TestDatum::betragMitGruppen_data()
{
    QTest::addColumn<QString>("eigener");     // Tausendertrenner, UTF-8
    QTest::addColumn<QByteArray>("eingabe");  // Windows-1252
    QTest::addColumn<int>("art");
    QTest::addColumn<QByteArray>("ergebnis");  // empty: refused
    QTest::addColumn<double>("wert");

    const QString ch = QStringLiteral("\u2019");
    QTest::newRow("Apostroph") << ch << QByteArray("1'250.50") << 27 << QByteArray("1250.50") << 1250.5;
    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // written in one piece, \x92250 would be a single, far too large character code.
    QTest::newRow("rechtes Anfuehrungszeichen") << ch
                                                << QByteArray("1\x92"
                                                              "250.50")
                                                << 27 << QByteArray("1250.50") << 1250.5;
    QTest::newRow("Apostroph, Komma als Dezimalpunkt")
        << ch << QByteArray("1'250,50") << 7 << QByteArray("1250.50") << 1250.5;
    // The separators only need a digit on each side; groups of three are not required, so
    // "12'50.5" is read as 1250.5.
    QTest::newRow("Gruppen beliebig gesetzt") << ch << QByteArray("12'50.5") << 17 << QByteArray("1250.5") << 1250.5;
    QTest::newRow("zwischen jeder Ziffer") << ch << QByteArray("1'2'3") << 7 << QByteArray("123") << 123.0;
    QTest::newRow("sieben Ziffern mit Trennern")
        << ch << QByteArray("1'234'567.89") << 27 << QByteArray("1234567.89") << 1234567.89;
    // Separators do not count as digits: the row before has seven digits and passes, this one has
    // eight and is refused.
    QTest::newRow("acht Ziffern mit Trennern") << ch << QByteArray("12'345'678") << 7 << QByteArray() << 0.0;
    QTest::newRow("Minus mit Trenner") << ch << QByteArray("-1'250") << 7 << QByteArray("-1250") << -1250.0;
    QTest::newRow("Plus mit Trenner") << ch << QByteArray("+1'250") << 27 << QByteArray("+1250") << 1250.0;
    QTest::newRow("Blanks vorn bleiben") << ch << QByteArray("  1'250") << 17 << QByteArray("  1250") << 1250.0;
    QTest::newRow("Null mit Trenner bei Art 17") << ch << QByteArray("0'000") << 17 << QByteArray("0000") << 0.0;
    QTest::newRow("Trenner vorn") << ch << QByteArray("'125") << 7 << QByteArray() << 0.0;
    QTest::newRow("Trenner nach dem Vorzeichen") << ch << QByteArray("-'125") << 7 << QByteArray() << 0.0;
    QTest::newRow("Trenner hinten") << ch << QByteArray("125'") << 7 << QByteArray() << 0.0;
    QTest::newRow("Trenner vor dem Dezimalpunkt") << ch << QByteArray("125'.50") << 7 << QByteArray() << 0.0;
    QTest::newRow("zwei Trenner") << ch << QByteArray("1''250") << 7 << QByteArray() << 0.0;
    QTest::newRow("Trenner in den Dezimalen") << ch << QByteArray("1.2'5") << 7 << QByteArray() << 0.0;
    QTest::newRow("Gravis ist kein Trenner") << ch << QByteArray("1`250") << 7 << QByteArray() << 0.0;
    QTest::newRow("Akut ist kein Trenner") << ch
                                           << QByteArray("1\xb4"
                                                         "250")
                                           << 7 << QByteArray() << 0.0;
    // A blank counts only if it is the user's own separator, which here is the right single quote.
    QTest::newRow("Blank ist in de_CH kein Trenner") << ch << QByteArray("1 250") << 7 << QByteArray() << 0.0;

    // The user's own separator.
    const QString de = QStringLiteral(".");
    // The points are group separators because a decimal comma follows them. After removing them
    // and rewriting the comma, "1.250.000,50" becomes "1250000.50".
    QTest::newRow("de_DE Punkte vor dem Dezimalkomma")
        << de << QByteArray("1.250.000,50") << 27 << QByteArray("1250000.50") << 1250000.5;
    QTest::newRow("de_DE Apostroph auch") << de << QByteArray("1'250,50") << 27 << QByteArray("1250.50") << 1250.5;
    // Without a comma after it the point is the decimal point, even where the user's separator is
    // a point. This keeps amounts written back by BetragPruefen readable on a second pass.
    QTest::newRow("de_DE Punkt allein ist der Dezimalpunkt")
        << de << QByteArray("12.50") << 27 << QByteArray("12.50") << 12.5;
    // Follows from the same rule: "1.250" is 1 with three decimals and is refused. Taking it as
    // 1250 would make the value depend on how many digits follow the point.
    QTest::newRow("de_DE 1.250 ohne Komma: drei Dezimalen") << de << QByteArray("1.250") << 27 << QByteArray() << 0.0;
    QTest::newRow("de_DE Punkt nach dem Dezimalkomma") << de << QByteArray("1,5.0") << 7 << QByteArray() << 0.0;
    QTest::newRow("de_AT geschuetztes Blank") << QStringLiteral("\u00a0")
                                              << QByteArray("1\xa0"
                                                            "250,50")
                                              << 27 << QByteArray("1250.50") << 1250.5;
    QTest::newRow("Komma als eigener Trenner vor dem Punkt")
        << QStringLiteral(",") << QByteArray("1,250.50") << 27 << QByteArray("1250.50") << 1250.5;
    // The same distinction for a comma: in the row above a point follows, so it separates groups;
    // here nothing follows, so it marks the decimals.
    QTest::newRow("Komma als eigener Trenner allein ist der Dezimalpunkt")
        << QStringLiteral(",") << QByteArray("1,50") << 27 << QByteArray("1.50") << 1.5;
    // U+202F has no counterpart in Windows-1252, so it cannot occur in the entry. Such a setting
    // must not disturb the apostrophe, which works regardless.
    QTest::newRow("eigener Trenner ohne Byte der Codepage")
        << QStringLiteral("\u202f") << QByteArray("1'250") << 27 << QByteArray("1250") << 1250.0;
}

// Checks acceptance, the rewritten text and the value read from both spellings. Everything is
// compared as bytes, because the entry is in Windows-1252 and 0x92 alone is not valid UTF-8.
void TestDatum::betragMitGruppen()
{
    QFETCH(QString, eigener);
    QFETCH(QByteArray, eingabe);
    QFETCH(int, art);
    QFETCH(QByteArray, ergebnis);
    QFETCH(double, wert);
    // Only the group separator changes; Dezimaltrenner stays at the point from init(). The rows
    // with a decimal comma thus also show that the decimal mark is found from the text.
    Tausendertrenner = eigener.toStdString();
    std::string text = eingabe.toStdString();
    // An empty expected text marks refusal, so this table cannot express an entry that is valid
    // and empty; such cases belong in betragPruefen_data.
    QCOMPARE(BetragPruefen(text, art), !ergebnis.isEmpty());
    if (ergebnis.isEmpty()) {
        // A refused entry has to come back byte for byte, without separators already removed, so
        // that the user can correct what was typed.
        QCOMPARE(QByteArray::fromStdString(text), eingabe);
        return;
    }
    QCOMPARE(QByteArray::fromStdString(text), ergebnis);
    // What the field took is read as the amount it stands for, as typed
    // and as written back.
    QCOMPARE(BetragLesen(eingabe.toStdString()), wert);
    QCOMPARE(BetragLesen(text), wert);
}

// Why an amount is refused, and the digits of a stored amount.
void TestDatum::betragGrund_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("stellen");
    QTest::addColumn<QString>("grund");  // empty: valid

    QTest::newRow("gueltig") << "12.50" << 27 << 7 << "";
    QTest::newRow("Buchstabe") << "12a" << 7 << 7 << "Kein gültiger Betrag.";
    QTest::newRow("negativ bei Art 17") << "-5" << 17 << 7 << "Der Betrag darf nicht negativ sein.";
    QTest::newRow("acht Stellen") << "12345678" << 7 << 7
                                  << "Kein gültiger Betrag: höchstens 7 Stellen vor dem Dezimalpunkt.";
    QTest::newRow("drei Dezimalen") << "1.234" << 7 << 7
                                    << "Kein gültiger Betrag: höchstens 2 Stellen nach dem Dezimalpunkt.";
    QTest::newRow("null bei Art 27") << "0.00" << 27 << 7 << "Der Betrag darf nicht 0 sein.";
    QTest::newRow("leer bei Art 27") << "" << 27 << 7 << "Bitte einen Betrag eingeben.";
    // Stored amounts may have eleven digits before the point where entry allows seven. The sign
    // and the decimals do not count, so this is the largest size that passes; the limit in the
    // message follows the parameter.
    QTest::newRow("gespeichert: elf Stellen") << "-99999999999.99" << 7 << 11 << "";
    QTest::newRow("gespeichert: zwoelf Stellen")
        << "100000000000" << 7 << 11 << "Kein gültiger Betrag: höchstens 11 Stellen vor dem Dezimalpunkt.";
}

void TestDatum::betragGrund()
{
    QFETCH(QString, eingabe);
    QFETCH(int, art);
    QFETCH(int, stellen);
    QFETCH(QString, grund);
    std::string text = eingabe.toStdString();
    std::string warum;
    // One text column covers both results: no message means accepted. The messages contain umlauts
    // and are compared as UTF-8.
    QCOMPARE(BetragPruefen(text, art, stellen, warum), grund.isEmpty());
    QCOMPARE(q(warum), grund);
}

// The value is divided by the step, rounded to a whole number with halves going to the even one,
// and multiplied back: 2.33 / 0.05 = 46.6 gives 47 and 2.35, while 2.325 / 0.05 = 46.5 gives 46
// and 2.30.
void TestDatum::runden_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<double>("schritt");
    QTest::addColumn<double>("ergebnis");

    // On 0.05, as the VAT part of a booking.
    QTest::newRow("2.33 auf 0.05") << 2.33 << 0.05 << 2.35;
    QTest::newRow("2.32 auf 0.05") << 2.32 << 0.05 << 2.30;
    QTest::newRow("Hälfte 2.325 auf 0.05 zur geraden") << 2.325 << 0.05 << 2.30;
    QTest::newRow("Hälfte 2.375 auf 0.05 zur geraden") << 2.375 << 0.05 << 2.40;
    QTest::newRow("negativ auf 0.05") << -2.33 << 0.05 << -2.35;

    // Step 0 rounds to cents.
    QTest::newRow("Schritt 0 abrunden") << 1.234 << 0.0 << 1.23;
    QTest::newRow("Schritt 0 aufrunden") << 1.236 << 0.0 << 1.24;
    QTest::newRow("Schritt 0 wie 0.01") << 1.236 << 0.01 << 1.24;
    QTest::newRow("Schritt 0 drei Rappen") << 0.03 << 0.0 << 0.03;
    QTest::newRow("Hälfte 0.125 zur geraden") << 0.125 << 0.0 << 0.12;
    QTest::newRow("Hälfte 0.135 zur geraden") << 0.135 << 0.0 << 0.14;
    QTest::newRow("Hälfte -0.125 zur geraden") << -0.125 << 0.0 << -0.12;
    // This row and the next two limit how generously a half may be recognised: 12.50001 cents is
    // already more than a half and goes up to 13, although 12.5 exactly would go to the even 12.
    QTest::newRow("knapp über der Hälfte") << 0.1250001 << 0.0 << 0.13;
    QTest::newRow("knapp unter der Hälfte") << 0.1249999 << 0.0 << 0.12;
    QTest::newRow("knapp über der Hälfte bei tausend") << 1000.0050001 << 0.0 << 1000.01;

    // Decimal halves that binary doubles hold only approximately.
    QTest::newRow("1.005 binär knapp darunter") << 1.005 << 0.0 << 1.00;
    // 1.015 is stored slightly below the half. Rounding the stored value plainly would give 1.01;
    // recognised as the half 101.5 it goes to the even 102, so 1.02.
    QTest::newRow("1.015 binär knapp darunter") << 1.015 << 0.0 << 1.02;
    QTest::newRow("2.675 binär knapp darunter") << 2.675 << 0.0 << 2.68;
    QTest::newRow("-1.005") << -1.005 << 0.0 << -1.00;
    QTest::newRow("Summe 0.1 plus 0.2") << 0.1 + 0.2 << 0.0 << 0.30;
    QTest::newRow("grosser Betrag") << 9999999.99 << 0.0 << 9999999.99;
    // The tolerance has to fit large amounts as well: 123456788.5 cents is a half and goes to the
    // even 88, while 123456788.51 in the next row must go up.
    QTest::newRow("grosser Betrag Hälfte zur geraden") << 1234567.885 << 0.0 << 1234567.88;
    QTest::newRow("grosser Betrag knapp neben der Hälfte") << 1234567.8851 << 0.0 << 1234567.89;

    // Other steps.
    QTest::newRow("Schritt 1 Hälfte 2.5") << 2.5 << 1.0 << 2.0;
    QTest::newRow("Schritt 1 Hälfte 3.5") << 3.5 << 1.0 << 4.0;
    QTest::newRow("Schritt 0.5") << 1.26 << 0.5 << 1.5;
    // Even refers to the number of steps and not to the last digit: 15 is 1.5 steps and goes to 2,
    // 25 is 2.5 steps and also goes to 2, so both give 20.
    QTest::newRow("Schritt 10 Hälfte 15") << 15.0 << 10.0 << 20.0;
    QTest::newRow("Schritt 10 Hälfte 25") << 25.0 << 10.0 << 20.0;
    QTest::newRow("Schritt 0.2") << 0.33 << 0.2 << 0.4;
    QTest::newRow("Null") << 0.0 << 0.05 << 0.0;
}

// QCOMPARE on doubles would accept a small deviation. Comparing the texts with 17 digits, which
// identify a double uniquely, also catches a wrong last bit such as 0.30000000000000004 for 0.3.
void TestDatum::runden()
{
    QFETCH(double, wert);
    QFETCH(double, schritt);
    QFETCH(double, ergebnis);
    // Exactly the double of the decimal result, to the last bit.
    QCOMPARE(genau(Runden(wert, schritt)), genau(ergebnis));
}

// An amount counts as zero if its absolute value is below 0.001. The limit itself no longer does,
// and one cent is well above it.
void TestDatum::istNull_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<bool>("null");
    QTest::newRow("Null") << 0.0 << true;
    QTest::newRow("knapp unter 0.001") << 0.00099 << true;
    QTest::newRow("knapp über -0.001") << -0.00099 << true;
    // The sum leaves about 5.6e-17 instead of 0. Comparing totals with == 0 would miss such a
    // balanced sum, which is what the threshold is there for.
    QTest::newRow("Rest einer Summe") << (0.1 + 0.2 - 0.3) << true;
    QTest::newRow("0.001") << 0.001 << false;
    QTest::newRow("-0.001") << -0.001 << false;
    QTest::newRow("ein Rappen") << 0.01 << false;
    QTest::newRow("minus ein Rappen") << -0.01 << false;
}

void TestDatum::istNull()
{
    QFETCH(double, wert);
    QFETCH(bool, null);
    QCOMPARE(IstNull(wert), null);
}

// Rounds to the next whole number away from zero, so negative values go down: -2.1 gives -3. Plain
// ceil would give -2. Whole numbers stay.
void TestDatum::aufrunden_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<double>("ergebnis");
    QTest::newRow("2.1") << 2.1 << 3.0;
    QTest::newRow("-2.1") << -2.1 << -3.0;
    QTest::newRow("2.0 bleibt") << 2.0 << 2.0;
    QTest::newRow("-2.0 bleibt") << -2.0 << -2.0;
    QTest::newRow("2.9") << 2.9 << 3.0;
    QTest::newRow("kleiner Bruch") << 0.001 << 1.0;
    QTest::newRow("negativer kleiner Bruch") << -0.5 << -1.0;
    QTest::newRow("Null") << 0.0 << 0.0;
}

void TestDatum::aufrunden()
{
    QFETCH(double, wert);
    QFETCH(double, ergebnis);
    QCOMPARE(Aufrunden(wert), ergebnis);
}

// The reader accepts point and comma as decimal mark whatever the setting and ignores group
// separators. Anything that is not wholly a number gives 0, so callers cannot tell unreadable text
// from a zero amount.
void TestDatum::betragLesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trenner");
    QTest::addColumn<double>("wert");
    QTest::newRow("Punkt") << "12.50"
                           << "." << 12.5;
    QTest::newRow("negativ") << "-3.25"
                             << "." << -3.25;
    QTest::newRow("mit Plus") << "+7"
                              << "." << 7.0;
    QTest::newRow("Leerzeichen") << "  4.5 "
                                 << "." << 4.5;
    QTest::newRow("Komma als Dezimaltrenner") << "12,50"
                                              << "," << 12.5;
    QTest::newRow("Punkt bei Komma als Dezimaltrenner") << "12.50"
                                                        << "," << 12.5;
    // What an amount field takes is read as it takes it.
    QTest::newRow("Komma bei Punkt als Dezimaltrenner") << "12,50"
                                                        << "." << 12.5;
    QTest::newRow("Tausendertrenner") << "1'234.50"
                                      << "." << 1234.5;
    // Reading has no limit of seven digits; stored amounts with eleven must come through complete.
    QTest::newRow("elf Stellen eines gespeicherten Betrags") << "-99999999999.99"
                                                             << "." << -99999999999.99;
    QTest::newRow("leer") << ""
                          << "." << 0.0;
    QTest::newRow("Buchstaben") << "abc"
                                << "." << 0.0;
    QTest::newRow("Zeichen übrig") << "12.5x"
                                   << "." << 0.0;
    // Common number parsers accept "inf" as a value. It has to be refused here, since an infinite
    // amount would spoil every sum it enters.
    QTest::newRow("unendlich") << "inf"
                               << "." << 0.0;
}

void TestDatum::betragLesen()
{
    QFETCH(QString, text);
    QFETCH(QString, trenner);
    QFETCH(double, wert);
    // Tausendertrenner stays at the comma from init(). "12,50" must nevertheless give 12.5,
    // because no decimal point follows the comma.
    Dezimaltrenner = trenner.toLatin1().at(0);
    QCOMPARE(BetragLesen(text.toStdString()), wert);
}

// Three displays of one value: the entry field without grouping and blank for zero, the list with
// grouping, and the balance without a sign but with its side, S for positive and H for negative.
void TestDatum::betragAnzeigen_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("dezimal");
    QTest::addColumn<QString>("tausender");
    QTest::addColumn<QString>("feld");   // "0.00;;#"
    QTest::addColumn<QString>("liste");  // "#,##0.00"
    QTest::addColumn<QString>("saldo");  // with side

    // A zero balance has no side; two blanks take the place of " S" or " H", so that the figures
    // stay aligned in a column.
    QTest::newRow("Null") << 0.0 << "."
                          << ","
                          << ""
                          << "0.00"
                          << "0.00  ";
    QTest::newRow("positiv") << 1234.5 << "."
                             << ","
                             << "1234.50"
                             << "1,234.50"
                             << "1,234.50 S";
    QTest::newRow("negativ") << -1234.5 << "."
                             << ","
                             << "-1234.50"
                             << "-1,234.50"
                             << "1,234.50 H";
    QTest::newRow("Millionen") << 1234567.89 << "."
                               << ","
                               << "1234567.89"
                               << "1,234,567.89"
                               << "1,234,567.89 S";
    // The first value that needs a group separator; the next row, 999.99, is the largest one with
    // two decimals that does not.
    QTest::newRow("genau tausend") << 1000.0 << "."
                                   << ","
                                   << "1000.00"
                                   << "1,000.00"
                                   << "1,000.00 S";
    QTest::newRow("unter tausend") << 999.99 << "."
                                   << ","
                                   << "999.99"
                                   << "999.99"
                                   << "999.99 S";
    QTest::newRow("Rappen") << 0.05 << "."
                            << ","
                            << "0.05"
                            << "0.05"
                            << "0.05 S";
    QTest::newRow("negative Rappen") << -0.05 << "."
                                     << ","
                                     << "-0.05"
                                     << "-0.05"
                                     << "0.05 H";
    // 0.0004 lies below the 0.001 at which IstNull draws the line, so the balance shows no side
    // although the value is not exactly 0.
    QTest::newRow("fast Null") << 0.0004 << "."
                               << ","
                               << ""
                               << "0.00"
                               << "0.00  ";
    QTest::newRow("fast Null negativ") << -0.0004 << "."
                                       << ","
                                       << ""
                                       << "0.00"
                                       << "0.00  ";
    // Rounds to 0.00 (no "-0.00"), but is no zero balance.
    QTest::newRow("unter einem halben Rappen negativ") << -0.004 << "."
                                                       << ","
                                                       << ""
                                                       << "0.00"
                                                       << "0.00 H";

    // Rounded to the cent like Runden.
    QTest::newRow("Hälfte zur geraden") << 0.125 << "."
                                        << ","
                                        << "0.12"
                                        << "0.12"
                                        << "0.12 S";
    QTest::newRow("1.005 zur geraden") << 1.005 << "."
                                       << ","
                                       << "1.00"
                                       << "1.00"
                                       << "1.00 S";
    QTest::newRow("2.675 zur geraden") << 2.675 << "."
                                       << ","
                                       << "2.68"
                                       << "2.68"
                                       << "2.68 S";
    // Rounding has to come before grouping: 999.995 is 99999.5 cents and goes to the even 100000.
    // Grouping the unrounded integer part 999 first would lose the separator in "1,000.00".
    QTest::newRow("Übertrag in die Tausender") << 999.995 << "."
                                               << ","
                                               << "1000.00"
                                               << "1,000.00"
                                               << "1,000.00 S";

    // The user's separators.
    QTest::newRow("Apostroph als Tausendertrenner") << -1234.5 << "."
                                                    << "'"
                                                    << "-1234.50"
                                                    << "-1'234.50"
                                                    << "1'234.50 H";
    QTest::newRow("Komma als Dezimaltrenner") << 1234567.891 << ","
                                              << "."
                                              << "1234567,89"
                                              << "1.234.567,89"
                                              << "1.234.567,89 S";
    // An empty group separator switches grouping off; the digits then follow each other directly.
    QTest::newRow("ohne Tausendertrenner") << 1234567.89 << "."
                                           << ""
                                           << "1234567.89"
                                           << "1234567.89"
                                           << "1234567.89 S";
    // The separator takes several bytes in UTF-8, which is why Tausendertrenner is a string and
    // must be inserted as a whole, while the decimal mark is a single character.
    QTest::newRow("schmales Leerzeichen als Tausendertrenner")
        << -9876543.21 << "," << QStringLiteral("\u202f") << "-9876543,21" << QStringLiteral("-9\u202f876\u202f543,21")
        << QStringLiteral("9\u202f876\u202f543,21 H");
}

// Sets both separators before any display function is called, since these read the globals on each
// call. cleanup() puts them back after the row.
void TestDatum::betragAnzeigen()
{
    QFETCH(double, wert);
    QFETCH(QString, dezimal);
    QFETCH(QString, tausender);
    QFETCH(QString, feld);
    QFETCH(QString, liste);
    QFETCH(QString, saldo);
    Dezimaltrenner = dezimal.toLatin1().at(0);
    Tausendertrenner = tausender.toStdString();
    QCOMPARE(q(BetragFeld(wert)), feld);
    QCOMPARE(q(BetragListe(wert)), liste);
    QCOMPARE(q(SaldoMitSeite(wert)), saldo);
}

// Supplies main() without creating an application object, which suffices because nothing here
// needs an event loop. The moc output is included afterwards because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestDatum)
#include "tst_datum.moc"
