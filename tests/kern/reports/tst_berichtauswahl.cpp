// Taking the options dialog's entries over for a report: which fields a
// code shows, the checks of the shown fields, the dates in key form and the
// order of the two dates; the period the dialog presets for a client and
// states above its fields.
#include <QTest>

#include <string>

#include "client/Mandant.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"

namespace {

// The open client as the header buffer and the file name tell it.
void kopfSetzen(const std::string& datei, double eroeffnung, double abschluss, double buchung = 0)
{
    // Fills a local record and writes it into the global ManPuffer, then sets ManDateiname, so no
    // file is opened or read. A date of 0 stands for a date the client does not have, as the rows
    // without closing date use it.
    tMandant m;
    m.Formatnummer = 3;
    m.Eroeffnungsdatum = eroeffnung;
    m.Abschlussdatum = abschluss;
    m.Buchungsdatum = buchung;
    m.Schreiben(ManPuffer);
    ManDateiname = datei;
}

// Joins both dates with one blank, so a period without dates reads " " and not "". The rows that
// expect no preset therefore compare with a single blank.
QString zeitraum(const tBerichtszeitraum& z) { return QString::fromStdString(z.Von + " " + z.Bis); }

// Today in the tests: Monday 15 July 2024.
constexpr double heuteTest = 739082.4375;

// Expected message for result -1. The literal is compared as a QString, so its umlaut has to stay
// UTF-8 in this source, unlike the typed entries below, which are Windows-1252 bytes.
const char* const falscheFolge = "Von-Datum ist grösser als Bis-Datum";

}  // namespace

// Runs the selection functions against global state: the header buffer, the client's file name,
// the date width, the fixed day and Berichtsauswahl. QTest pairs each slot with the function of
// the same name ending in _data and calls it once per row, with init before and cleanup after each
// row, so a row can change these globals without affecting the next one.
class TestBerichtauswahl : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Fixes the day, because entries without a year take theirs from it: "1.2" becomes
        // 20240201 only while today lies in 2024. The fraction .4375 is 10:30 in the morning.
        HeuteSetzen(heuteTest);
        // Eight digits give keys such as 20240201. Rows that need six digits override this in the
        // test body, after init has run.
        Datumsbreite = 8;
        Berichtsauswahl = {};
    }
    // QTest calls this after a failed check too, so a row that stops early still leaves the width
    // at 8 and no client set.
    void cleanup()
    {
        HeuteSetzen(0);
        Datumsbreite = 8;
        kopfSetzen("", 0, 0);
    }

    void felderDesCodes_data();
    void felderDesCodes();
    void uebernehmen_data();
    void uebernehmen();
    void alteAuswahlGeloescht();
    void jahrDesMandanten_data();
    void jahrDesMandanten();
    void zeitraumBleibtImMandanten_data();
    void zeitraumBleibtImMandanten();
    void zeitraumText_data();
    void zeitraumText();
};

// The code alone decides which fields appear. The rows pin exact spelling: "Jou" shows the fields
// and "jou" does not, and the account range belongs to "Kto" but not to "KPl", although both begin
// with K.
void TestBerichtauswahl::felderDesCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("auswahl");
    QTest::addColumn<bool>("konten");
    QTest::addColumn<bool>("text");

    QTest::newRow("Bilanz") << "bil" << false << false << false;
    QTest::newRow("Erfolgsrechnung") << "er" << false << false << false;
    QTest::newRow("Bestandesrechnung") << "100" << false << false << false;
    QTest::newRow("Budgetvergleich") << "2BV" << false << false << false;
    QTest::newRow("Journal") << "Jou" << true << false << true;
    QTest::newRow("Tagesjournal") << "JTg" << true << false << true;
    QTest::newRow("Kontoauszug") << "Kto" << true << true << true;
    QTest::newRow("anderer K-Code: ohne Konten") << "KPl" << true << false << true;
    QTest::newRow("MWST-Auszug: ohne Text") << "Mws" << true << false << false;
    QTest::newRow("leerer Code") << "" << false << false << false;
    QTest::newRow("kleines j zaehlt nicht") << "jou" << false << false << false;
}

void TestBerichtauswahl::felderDesCodes()
{
    QFETCH(QString, code);
    const std::string c = code.toStdString();
    // QTEST compares with the named column of the current row, so a new row needs no change here.
    QTEST(BerichtMitAuswahl(c), "auswahl");
    QTEST(BerichtMitKontoauswahl(c), "konten");
    QTEST(BerichtMitTextfilter(c), "text");
}

void TestBerichtauswahl::uebernehmen_data()
{
    // Entries as typed (Windows-1252) and what the report gets from them.
    QTest::addColumn<QString>("code");
    // Value for Datumsbreite, the number of digits in a date key.
    QTest::addColumn<int>("breite");
    QTest::addColumn<QByteArray>("von");
    QTest::addColumn<QByteArray>("bis");
    QTest::addColumn<QByteArray>("text");
    // 0 means taken over and -1 means the from date lies after the to date. A positive number
    // names the refused field: 1 from date, 2 to date, 3 text.
    QTest::addColumn<int>("ergebnis");
    // This column and the next two are compared only when the result is 0 or -1. In rows with a
    // refused field they are empty fillers.
    QTest::addColumn<QByteArray>("vonSchluessel");
    QTest::addColumn<QByteArray>("bisSchluessel");
    QTest::addColumn<QByteArray>("nurText");
    QTest::addColumn<QString>("meldung");

    QTest::newRow("beide leer") << "Jou" << 8 << QByteArray() << QByteArray() << QByteArray() << 0 << QByteArray()
                                << QByteArray() << QByteArray() << "";
    // An empty bound leaves that side open and skips the order check. A plain text comparison
    // would refuse this row, since "20241231" is greater than "".
    QTest::newRow("von ohne bis angenommen") << "Jou" << 8 << QByteArray("31.12.2024") << QByteArray() << QByteArray()
                                             << 0 << QByteArray("20241231") << QByteArray() << QByteArray() << "";
    QTest::newRow("leeres von mit bis angenommen")
        << "Jou" << 8 << QByteArray() << QByteArray("1.1.1990") << QByteArray() << 0 << QByteArray()
        << QByteArray("19900101") << QByteArray() << "";
    // Day and month are enough: with today in July 2024, "1.2" and "3.4" become 20240201 and
    // 20240403.
    QTest::newRow("kurzes Datum, Jahr von heute")
        << "Kto" << 8 << QByteArray("1.2") << QByteArray("3.4") << QByteArray() << 0 << QByteArray("20240201")
        << QByteArray("20240403") << QByteArray() << "";
    // Only a from date greater than the to date is refused, so a period of a single day passes.
    QTest::newRow("gleiche Daten") << "Mws" << 8 << QByteArray("01.03.2024") << QByteArray("01.03.2024") << QByteArray()
                                   << 0 << QByteArray("20240301") << QByteArray("20240301") << QByteArray() << "";
    QTest::newRow("Schluessel mit sechs Stellen")
        << "Jou" << 6 << QByteArray("1.1.1997") << QByteArray("31.12.1997") << QByteArray() << 0 << QByteArray("970101")
        << QByteArray("971231") << QByteArray() << "";
    // A wrong order is found after both dates have been converted, so the keys are already in the
    // selection although the result is -1.
    QTest::newRow("von nach bis") << "Jou" << 8 << QByteArray("02.01.2024") << QByteArray("01.01.2024") << QByteArray()
                                  << -1 << QByteArray("20240102") << QByteArray("20240101") << QByteArray()
                                  << falscheFolge;
    // The keys are compared as texts: in six digits "99..." comes after "01...".
    QTest::newRow("Jahrhundertwechsel sechsstellig wie Schluessel")
        << "Jou" << 6 << QByteArray("31.12.1999") << QByteArray("1.1.2001") << QByteArray() << -1
        << QByteArray("991231") << QByteArray("010101") << QByteArray() << falscheFolge;
    // 31 February is refused as a date, not moved into March. The valid to date does not matter,
    // as the result names the from date.
    QTest::newRow("von ungueltig") << "Jou" << 8 << QByteArray("31.02.2024") << QByteArray("1.1.2024") << QByteArray()
                                   << 1 << QByteArray() << QByteArray() << QByteArray() << "";
    QTest::newRow("bis ungueltig") << "Kto" << 8 << QByteArray("1.1.2024") << QByteArray("gestern") << QByteArray() << 2
                                   << QByteArray() << QByteArray() << QByteArray() << "";
    QTest::newRow("Text mit Steuerzeichen") << "Jou" << 8 << QByteArray() << QByteArray() << QByteArray("Miete\tMai")
                                            << 3 << QByteArray() << QByteArray() << QByteArray() << "";
    // The byte 0xFC counts as a printable character, unlike the tab in the row before, and the two
    // blanks at the end are dropped: six bytes go in, four come out.
    QTest::newRow("Text mit Umlaut und Blanks hinten")
        << "Kto" << 8 << QByteArray() << QByteArray() << QByteArray("B\xfcro  ") << 0 << QByteArray() << QByteArray()
        << QByteArray("B\xfcro") << "";
    QTest::newRow("MWST-Auszug: Text nicht geprueft, nicht genommen")
        << "Mws" << 8 << QByteArray() << QByteArray() << QByteArray("a\tb") << 0 << QByteArray() << QByteArray()
        << QByteArray() << "";
    // Each of these entries would fail for "Jou". Since "bil" shows none of the fields, the result
    // is 0 and the keys and text stay empty.
    QTest::newRow("Bilanz: Felder nicht geprueft, nicht genommen")
        << "bil" << 8 << QByteArray("kein Datum") << QByteArray("1.1.2000") << QByteArray("x\ty") << 0 << QByteArray()
        << QByteArray() << QByteArray() << "";
    // The dates are in the wrong order, yet no -1 comes back, because a code without date fields
    // does not compare them.
    QTest::newRow("Bestandesrechnung: keine Datumsfolge")
        << "100" << 8 << QByteArray("1.1.2025") << QByteArray("1.1.2000") << QByteArray() << 0 << QByteArray()
        << QByteArray() << QByteArray() << "";
}

void TestBerichtauswahl::uebernehmen()
{
    QFETCH(QString, code);
    QFETCH(int, breite);
    QFETCH(QByteArray, von);
    QFETCH(QByteArray, bis);
    QFETCH(QByteArray, text);
    Datumsbreite = breite;

    tBerichtEingaben e;
    e.VonDatum = von.toStdString();
    e.BisDatum = bis.toStdString();
    e.NurText = text.toStdString();
    // The account entries are the same in every row, so the checks at the end show whether the
    // code decides about them and not whether something was typed.
    e.VonKonto = "1000";
    e.BisKonto = "1999";
    e.Kategorie = 2;
    e.Drucker = true;
    e.Quer = true;
    // Starts with an old text to show that the call replaces it: the rows without a message expect
    // "", also when a field is refused.
    std::string meldung = "alt";
    const int ergebnis = BerichtAuswahlUebernehmen(code.toStdString(), e, meldung);

    QTEST(ergebnis, "ergebnis");
    QTEST(QString::fromStdString(meldung), "meldung");
    // Tests for greater than 0 and not for unequal 0, so the rows with -1 go on and have their
    // keys, accounts and device compared as well.
    if (ergebnis > 0)
        return;  // a refused field: nothing further is taken
    QTEST(QByteArray::fromStdString(Berichtsauswahl.VonDatum), "vonSchluessel");
    QTEST(QByteArray::fromStdString(Berichtsauswahl.BisDatum), "bisSchluessel");
    QTEST(QByteArray::fromStdString(Berichtsauswahl.NurText), "nurText");
    // The account range only for the account statements.
    const bool konten = code == "Kto";
    QCOMPARE(Berichtsauswahl.VonKonto, konten ? std::string("1000") : std::string());
    QCOMPARE(Berichtsauswahl.BisKonto, konten ? std::string("1999") : std::string());
    QCOMPARE(Berichtsauswahl.Kategorie, konten ? 2 : 0);
    // Device and orientation for every code.
    QVERIFY(Berichtsauswahl.Ausgabe);
    QVERIFY(Berichtsauswahl.Quer);
}

// The three calls build on each other without a reset in between: the first fills the selection,
// and the second and third must find none of it left.
void TestBerichtauswahl::alteAuswahlGeloescht()
{
    // Every confirmation starts from an empty selection, also when a field
    // is refused, and the bounds and the text are cut to the fields' lengths.
    tBerichtEingaben e;
    e.VonDatum = "1.1.2024";
    // 14 characters, of which the first 10 are kept; the text below is cut from 30 to 25.
    e.VonKonto = "12345678901234";
    e.NurText = std::string(30, 'x');
    // The category 7 comes back as 0, whereas uebernehmen sees 2 kept for the same code.
    e.Kategorie = 7;
    e.Drucker = true;
    std::string meldung;
    QCOMPARE(BerichtAuswahlUebernehmen("Kto", e, meldung), 0);
    QCOMPARE(Berichtsauswahl.VonKonto, std::string("1234567890"));
    QCOMPARE(Berichtsauswahl.NurText, std::string(25, 'x'));
    QCOMPARE(Berichtsauswahl.Kategorie, 0);

    // The other entries stay valid, so only the to date is refused. The from date and account
    // taken over by the first call must be gone all the same.
    e.BisDatum = "32.1.2024";
    QCOMPARE(BerichtAuswahlUebernehmen("Kto", e, meldung), 2);
    QCOMPARE(Berichtsauswahl.VonDatum, std::string());
    QCOMPARE(Berichtsauswahl.VonKonto, std::string());
    QVERIFY(!Berichtsauswahl.Ausgabe);

    QCOMPARE(BerichtAuswahlUebernehmen("bil", tBerichtEingaben{}, meldung), 0);
    QCOMPARE(Berichtsauswahl.NurText, std::string());
    QVERIFY(!Berichtsauswahl.Quer);
}

// A client without a period of its own yet: its year.
void TestBerichtauswahl::jahrDesMandanten_data()
{
    QTest::addColumn<double>("eroeffnung");
    QTest::addColumn<double>("abschluss");
    QTest::addColumn<QString>("zeitraum");
    QTest::newRow("Eröffnung und Abschluss")
        << DatumKodieren(2027, 1, 1) << DatumKodieren(2027, 12, 31) << "01.01.2027 31.12.2027";
    QTest::newRow("langes erstes Jahr") << DatumKodieren(2026, 7, 1) << DatumKodieren(2027, 12, 31)
                                        << "01.07.2026 31.12.2027";
    QTest::newRow("ohne Abschluss: bis zum Jahresende") << DatumKodieren(2027, 1, 1) << 0.0 << "01.01.2027 31.12.2027";
    QTest::newRow("ohne Abschluss, Eröffnung im Juni") << DatumKodieren(1997, 6, 30) << 0.0 << "30.06.1997 31.12.1997";
    // The time of day must be cut off, not rounded: 31.12.2027 plus 0.75 rounded to whole days
    // would give 01.01.2028.
    QTest::newRow("Datum mit Uhrzeit") << DatumKodieren(2027, 1, 1) + 0.5 << DatumKodieren(2027, 12, 31) + 0.75
                                       << "01.01.2027 31.12.2027";
    QTest::newRow("ohne Daten") << 0.0 << 0.0 << " ";
}

void TestBerichtauswahl::jahrDesMandanten()
{
    QFETCH(double, eroeffnung);
    QFETCH(double, abschluss);
    // No test takes a period over under this file name, so the preset has to come from the two
    // dates in the header.
    kopfSetzen("/daten/Jahr.MA", eroeffnung, abschluss);
    QTEST(zeitraum(BerichtszeitraumVorgabe()), "zeitraum");
}

// The period taken over with a journal stays for the next report of the
// same client; a client opened since (another file, or a new year of the
// same one) presets its own year; a report without date fields leaves the
// period as it was.
void TestBerichtauswahl::zeitraumBleibtImMandanten_data()
{
    QTest::addColumn<QString>("danach");   // the client when the dialog opens next (its period is checked)
    QTest::addColumn<QString>("zweiter");  // the code of a report taken over in between, or empty
    QTest::addColumn<QString>("zeitraum");
    QTest::newRow("derselbe Mandant") << "derselbe"
                                      << ""
                                      << "01.02.2027 28.02.2027";
    QTest::newRow("derselbe, nach einer Bilanz") << "derselbe"
                                                 << "bil"
                                                 << "01.02.2027 28.02.2027";
    // Empty dates are taken over like any others: they replace February, and the preset is then
    // empty instead of falling back to the client's year.
    QTest::newRow("derselbe, nach einem Kontoauszug ohne Daten") << "derselbe"
                                                                 << "Kto"
                                                                 << " ";
    QTest::newRow("anderer Mandant") << "anderer"
                                     << ""
                                     << "01.01.2025 31.12.2025";
    QTest::newRow("derselbe, neu eröffnet") << "neues Jahr"
                                            << ""
                                            << "01.01.2028 31.12.2028";
    QTest::newRow("anderer, dann wieder derselbe") << "zurueck"
                                                   << ""
                                                   << "01.01.2027 31.12.2027";
}

void TestBerichtauswahl::zeitraumBleibtImMandanten()
{
    QFETCH(QString, danach);
    QFETCH(QString, zweiter);
    // The client has to be set before the report is taken over, because the period is kept for the
    // client open at that moment.
    kopfSetzen("/daten/Firma.MA", DatumKodieren(2027, 1, 1), DatumKodieren(2027, 12, 31));
    tBerichtEingaben e;
    e.VonDatum = "1.2.2027";
    e.BisDatum = "28.2.27";
    std::string meldung;
    QCOMPARE(BerichtAuswahlUebernehmen("Jou", e, meldung), 0);
    if (!zweiter.isEmpty())
        QCOMPARE(BerichtAuswahlUebernehmen(zweiter.toStdString(), tBerichtEingaben{}, meldung), 0);
    // The other client has no closing date, so its preset runs from the opening to the end of that
    // year, 31.12.2025.
    if (danach == QLatin1String("anderer") || danach == QLatin1String("zurueck"))
        kopfSetzen("/daten/Verein.MA", DatumKodieren(2025, 1, 1), 0);
    // Only one period is remembered. After the preset was asked for with the other client open,
    // the return to the first file with unchanged dates gives the full year 2027 and not February.
    if (danach == QLatin1String("zurueck")) {
        QCOMPARE(zeitraum(BerichtszeitraumVorgabe()), QStringLiteral("01.01.2025 31.12.2025"));
        kopfSetzen("/daten/Firma.MA", DatumKodieren(2027, 1, 1), DatumKodieren(2027, 12, 31));
    }
    // The file name stays the same and only the opening date moves to 2028, so the name alone does
    // not identify the client.
    if (danach == QLatin1String("neues Jahr"))
        kopfSetzen("/daten/Firma.MA", DatumKodieren(2028, 1, 1), 0);
    QTEST(zeitraum(BerichtszeitraumVorgabe()), "zeitraum");
}

// An empty field is stated as the date that stands in for it, a typed date is written out in full,
// and text that is no date appears unchanged.
void TestBerichtauswahl::zeitraumText_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("text");
    QTest::newRow("beide Daten") << "01.02.2027"
                                 << "28.02.2027"
                                 << "Zeitraum: 01.02.2027 – 28.02.2027";
    QTest::newRow("wie getippt, ausgeschrieben") << "1.2.27"
                                                 << "28.2.2027"
                                                 << "Zeitraum: 01.02.2027 – 28.02.2027";
    QTest::newRow("ohne Von: Eröffnung") << ""
                                         << "28.02.2027"
                                         << "Zeitraum: 01.01.2027 – 28.02.2027";
    QTest::newRow("ohne Bis: letzte Buchung") << "01.02.2027"
                                              << ""
                                              << "Zeitraum: 01.02.2027 – 15.05.2027";
    QTest::newRow("kein Datum: wie getippt") << "Ende Mai"
                                             << ""
                                             << "Zeitraum: Ende Mai – 15.05.2027";
}

void TestBerichtauswahl::zeitraumText()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    // Opening, closing and last booking are three different dates, so the text shows which one was
    // used: an empty to date must give 15.05.2027, not the closing date 31.12.2027.
    kopfSetzen("/daten/Firma.MA", DatumKodieren(2027, 1, 1), DatumKodieren(2027, 12, 31), DatumKodieren(2027, 5, 15));
    QTEST(QString::fromStdString(BerichtszeitraumText(von.toStdString(), bis.toStdString())), "text");
}

// Runs without a GUI application object. The .moc file has to be included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestBerichtauswahl)
#include "tst_berichtauswahl.moc"
