// The special checks of booking dates, accounts and VAT codes against an
// open client: what passes, the normalised text, and the mark on the Tag.
#include <QTest>

#include "Kernhilfen.h"
#include "Stammhilfen.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Sonderpruefung.h"
#include "client/Mandant.h"
#include "common/Datum.h"

namespace {

// Today in the tests: Monday 15 July 2024, 10:30.
constexpr double heuteTest = 739082.4375;
// 31 December 1997 (1 January 1997 = 729025).
constexpr double tag31Dezember1997 = 729389.0;

}  // namespace

// Runs SonderPruefen over tables of inputs and compares validity, returned Tag, text and reason.
// Qt Test calls init() and cleanup() around each data row, so a row starts with a fixed date and
// opens its own client through mandantOeffnen() before it checks. In the tables a negative Tag
// makes the field mandatory, and a failed check moves the Tag 1000 away from zero: 201 becomes
// 1201, -201 becomes -1201.
class TestSonderpruefung : public QObject, private Testplatz {
    Q_OBJECT

private:
    // QVERIFY returns only from this helper: if the client does not open, the test is marked
    // failed but the caller runs on.
    void mandantOeffnen(double abschluss);

private slots:
    void init()
    {
        // Must be set before a row runs: the input "h" is expected to give 15.07.2024, whatever
        // day the tests run on.
        HeuteSetzen(heuteTest);
        anlegen();
    }
    void cleanup()
    {
        HeuteSetzen(0);
        // A text returned here fails the row even if its own comparisons passed.
        QCOMPARE(abbauen(), QString());
    }

    void pruefen_data();
    void pruefen();
    void grund_data();
    void grund();
    void zeichenAusserhalbDerCodepage();
};

// A client opened on 1.1.1997, closed on abschluss (0: not closed), with
// three accounts and two VAT codes.
void TestSonderpruefung::mandantOeffnen(double abschluss) { QVERIFY(stammtest::pruefKundeOeffnen(*ordner, abschluss)); }

// Qt Test finds this table by the suffix _data. The values of a row follow the order of the
// columns, and pruefen() fetches them by the column names, so both must change together.
void TestSonderpruefung::pruefen_data()
{
    QTest::addColumn<double>("abschluss");
    QTest::addColumn<int>("tagVorher");
    QTest::addColumn<QByteArray>("eingabe");  // Windows-1252
    QTest::addColumn<bool>("gueltig");
    // Compared only if the check returns a text; for failing rows and for Tag 0 the value has no
    // effect.
    QTest::addColumn<QByteArray>("erwartet");  // the text shown when valid
    QTest::addColumn<int>("tagNachher");

    // Booking dates; the books open on 1.1.1997.
    QTest::newRow("201 Eroeffnungstag") << 0.0 << 201 << QByteArray("1.1.97") << true << QByteArray("01.01.1997")
                                        << 201;
    QTest::newRow("201 vor der Eroeffnung") << 0.0 << 201 << QByteArray("31.12.1996") << false << QByteArray() << 1201;
    // With abschluss 0 there is no upper bound, so even a date after the fixed today passes.
    QTest::newRow("201 ohne Abschluss jedes spaetere Datum")
        << 0.0 << 201 << QByteArray("15.6.2030") << true << QByteArray("15.06.2030") << 201;
    QTest::newRow("201 heute") << 0.0 << 201 << QByteArray("h") << true << QByteArray("15.07.2024") << 201;
    // The closing day itself still belongs to the year, and commas separate the parts of a date as
    // dots do. The next row, one day later, fails.
    QTest::newRow("201 Abschlusstag") << tag31Dezember1997 << 201 << QByteArray("31,12,1997") << true
                                      << QByteArray("31.12.1997") << 201;
    QTest::newRow("201 nach dem Abschluss")
        << tag31Dezember1997 << 201 << QByteArray("1.1.1998") << false << QByteArray() << 1201;
    QTest::newRow("201 kein Datum") << 0.0 << 201 << QByteArray("32.1.1997") << false << QByteArray() << 1201;
    QTest::newRow("201 leer") << 0.0 << 201 << QByteArray("") << true << QByteArray("") << 201;
    // The same empty input passes under 201 above; only the sign differs.
    QTest::newRow("-201 leer") << 0.0 << -201 << QByteArray("") << false << QByteArray() << -1201;
    // A passed check takes the mark off and keeps the sign: -1201 becomes -201, so the field stays
    // mandatory.
    QTest::newRow("-1201 Marke weg") << 0.0 << -1201 << QByteArray("2.1.1997") << true << QByteArray("02.01.1997")
                                     << -201;

    // Accounts by number or synonym.
    QTest::newRow("202 Nummer") << 0.0 << 202 << QByteArray("1020") << true << QByteArray("1020") << 202;
    QTest::newRow("202 Synonym wird Nummer") << 0.0 << 202 << QByteArray("BANK") << true << QByteArray("1020") << 202;
    // Trailing blanks are dropped before the synonym is looked up.
    QTest::newRow("202 Synonym mit Blanks hinten")
        << 0.0 << 202 << QByteArray("BUERO  ") << true << QByteArray("6000") << 202;
    QTest::newRow("202 unbekannte Nummer") << 0.0 << 202 << QByteArray("9999") << false << QByteArray() << 1202;
    QTest::newRow("202 Synonym in Kleinbuchstaben")
        << 0.0 << 202 << QByteArray("bank") << false << QByteArray() << 1202;
    QTest::newRow("202 Gruppe ist nicht buchbar") << 0.0 << 202 << QByteArray("6") << false << QByteArray() << 1202;
    QTest::newRow("202 MWSt-Code ist kein Konto") << 0.0 << 202 << QByteArray("V76") << false << QByteArray() << 1202;
    QTest::newRow("202 leer ist das Sammelkonto") << 0.0 << 202 << QByteArray("") << true << QByteArray("") << 202;
    QTest::newRow("-202 leer") << 0.0 << -202 << QByteArray("") << false << QByteArray() << -1202;
    QTest::newRow("1202 Marke weg") << 0.0 << 1202 << QByteArray("6000") << true << QByteArray("6000") << 202;
    // All whole thousands go, not just one: 2202 becomes 202, not 1202.
    QTest::newRow("2202 Marke weg") << 0.0 << 2202 << QByteArray("BANK") << true << QByteArray("1020") << 202;

    // VAT codes.
    QTest::newRow("203 Code") << 0.0 << 203 << QByteArray("U76") << true << QByteArray("U76") << 203;
    QTest::newRow("203 leer") << 0.0 << 203 << QByteArray("") << true << QByteArray("") << 203;
    QTest::newRow("203 unbekannter Code") << 0.0 << 203 << QByteArray("X") << false << QByteArray() << 1203;
    // A code must match in full; the beginning of V76 is not enough.
    QTest::newRow("203 Anfang eines Codes") << 0.0 << 203 << QByteArray("V7") << false << QByteArray() << 1203;
    QTest::newRow("203 Konto ist kein Code") << 0.0 << 203 << QByteArray("1020") << false << QByteArray() << 1203;
    // Blanks alone count as empty, which a mandatory field refuses.
    QTest::newRow("-203 nur Blanks") << 0.0 << -203 << QByteArray("  ") << false << QByteArray() << -1203;

    // Exactly 1000 is no mark; other kinds are only mandatory here; Tag 0
    // (and a mark on nothing) is not checked and shows nothing new.
    QTest::newRow("1000 bleibt") << 0.0 << 1000 << QByteArray("x") << true << QByteArray("x") << 1000;
    QTest::newRow("-4 leer") << 0.0 << -4 << QByteArray("") << false << QByteArray() << -1004;
    QTest::newRow("4 Blanks hinten weg") << 0.0 << 4 << QByteArray("Text  ") << true << QByteArray("Text") << 4;
    QTest::newRow("0 ungeprueft") << 0.0 << 0 << QByteArray("9999 ") << true << QByteArray() << 0;
    // Unlike 1000, which stays, -1000 ends as Tag 0 and therefore returns no text.
    QTest::newRow("-1000 wird 0") << 0.0 << -1000 << QByteArray("") << true << QByteArray() << 0;
}

void TestSonderpruefung::pruefen()
{
    QFETCH(double, abschluss);
    QFETCH(int, tagVorher);
    QFETCH(QByteArray, eingabe);
    QFETCH(bool, gueltig);
    QFETCH(QByteArray, erwartet);
    QFETCH(int, tagNachher);

    // The client has to be open first: the date range, the accounts and the VAT codes are checked
    // against it.
    mandantOeffnen(abschluss);
    const tSonderpruefung r = SonderPruefen(eingabe.toStdString(), tagVorher);
    QCOMPARE(r.gueltig, gueltig);
    QCOMPARE(r.tag, tagNachher);
    // A text to show only when the check passed on a Tag other than 0.
    QCOMPARE(r.text.has_value(), gueltig && tagNachher != 0);
    // An empty optional must not be dereferenced, and the comparison above has already settled
    // whether a text is due.
    if (r.text)
        QCOMPARE(QByteArray::fromStdString(*r.text), erwartet);
}

// Why a special check fails, in the words the field shows.
void TestSonderpruefung::grund_data()
{
    QTest::addColumn<double>("abschluss");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("eingabe");  // Windows-1252
    // Empty means the input is valid; grund() derives the expected validity from this, so there is
    // no column for it.
    QTest::addColumn<QString>("grund");

    QTest::newRow("gueltig: kein Grund") << 0.0 << 201 << QByteArray("1.1.97") << "";
    QTest::newRow("vor der Eroeffnung, ohne Abschluss")
        << 0.0 << 201 << QByteArray("31.12.1996") << "Das Datum liegt vor dem Eröffnungsdatum 01.01.1997.";
    // The same date as in the row before, but with a closing date the reason names both ends of
    // the year instead of the opening date alone.
    QTest::newRow("vor der Eroeffnung, mit Abschluss")
        << tag31Dezember1997 << 201 << QByteArray("31.12.1996")
        << "Das Datum liegt nicht im Geschäftsjahr 01.01.1997 – 31.12.1997.";
    QTest::newRow("nach dem Abschluss") << tag31Dezember1997 << -201 << QByteArray("1.1.1998")
                                        << "Das Datum liegt nicht im Geschäftsjahr 01.01.1997 – 31.12.1997.";
    QTest::newRow("kein Datum") << 0.0 << 201 << QByteArray("32.1.1997") << "Kein gültiges Datum.";
    // The blank is reported as an empty field, not as an invalid date, so the mandatory check
    // comes before the date is read.
    QTest::newRow("Datum leer, Pflicht") << 0.0 << -1201 << QByteArray(" ") << "Das Feld darf nicht leer sein.";
    QTest::newRow("unbekanntes Konto") << 0.0 << 202 << QByteArray("9999") << "Konto 9999 gibt es nicht.";
    // The input byte fc is ü in Windows-1252, while the reason is compared as UTF-8. The Tag
    // already carries a mark, yet the field is checked again.
    QTest::newRow("Konto mit Umlaut") << 0.0 << 1202 << QByteArray("B\xfcro") << "Konto Büro gibt es nicht.";
    QTest::newRow("unbekannter Code") << 0.0 << 203 << QByteArray("X") << "MWSt-Code X gibt es nicht.";
    QTest::newRow("Pflichttext leer") << 0.0 << -4 << QByteArray("") << "Das Feld darf nicht leer sein.";
}

void TestSonderpruefung::grund()
{
    QFETCH(double, abschluss);
    QFETCH(int, tag);
    QFETCH(QByteArray, eingabe);
    QFETCH(QString, grund);

    mandantOeffnen(abschluss);
    const tSonderpruefung r = SonderPruefen(eingabe.toStdString(), tag);
    QCOMPARE(r.gueltig, grund.isEmpty());
    // fromStdString decodes UTF-8, so a reason left in Windows-1252 would not match its umlauts.
    QCOMPARE(QString::fromStdString(r.grund), grund);
}

void TestSonderpruefung::zeichenAusserhalbDerCodepage()
{
    // A field with a character that the code page cannot hold gives no text
    // at all: a fault for every checked kind, nothing for Tag 0.
    mandantOeffnen(0);
    // Pairs of Tag before and after. 1203 stays 1203: the old mark is replaced, not added to,
    // which would give 2203.
    const std::pair<int, int> faelle[] = {{202, 1202}, {-201, -1201}, {4, 1004}, {1203, 1203}, {0, 0}};
    for (auto [vorher, nachher] : faelle) {
        // nullopt is not the same as an empty text: under 202 an empty text passes, but this must
        // fail.
        const tSonderpruefung r = SonderPruefen(std::nullopt, vorher);
        QVERIFY2(r.gueltig == (vorher == 0), qPrintable(QString::number(vorher)));
        QCOMPARE(r.tag, nachher);
        QVERIFY(!r.text);
        QCOMPARE(QString::fromStdString(r.grund),
                 vorher == 0 ? QString() : "Das Feld enthält ein Zeichen, das nicht gespeichert werden kann.");
    }
}

// Runs the test slots without creating an application object.
QTEST_APPLESS_MAIN(TestSonderpruefung)
#include "tst_sonderpruefung.moc"
