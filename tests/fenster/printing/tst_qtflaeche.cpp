// The Qt drawing surface and the journal file where they keep what they
// measured or wrote: widths and heights after font changes, a scratch
// surface that draws nothing yet places texts as a drawing one does, and a
// journal whose lines are written in blocks.
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <string>
#include <vector>

#include "printing/Aufbereiter.h"
#include "printing/QtFlaeche.h"

namespace {

tSchrift schrift(const char* name, int groesse, bool fett = false, bool kursiv = false)
{
    tSchrift s;
    s.Name = name;
    s.Groesse = int16_t(groesse);
    s.Fett = fett;
    s.Kursiv = kursiv;
    return s;
}

// The font the surface is to use, made here on its own.
QFont qfont(const tSchrift& s, int ppi)
{
    QFont f(QString::fromLatin1(s.Name.c_str()));
    f.setBold(s.Fett);
    f.setItalic(s.Kursiv);
    f.setPixelSize(qRound(s.Groesse * ppi / 72.0));
    return f;
}

}  // namespace

Q_DECLARE_METATYPE(tSchrift)

class TestQtFlaeche : public QObject {
    Q_OBJECT

private slots:
    void schriftwechsel_data();
    void schriftwechsel();
    void texteInWindows1252_data();
    void texteInWindows1252();
    void messflaecheSetztTexteWieEineZeichnende();
    void journalInBloecken();
};

void TestQtFlaeche::schriftwechsel_data()
{
    QTest::addColumn<tSchrift>("erste");
    QTest::addColumn<tSchrift>("zweite");
    QTest::newRow("größer") << schrift("Arial", 10) << schrift("Arial", 20);
    QTest::newRow("fett") << schrift("Arial", 10) << schrift("Arial", 10, true);
    QTest::newRow("kursiv fett") << schrift("Times New Roman", 12) << schrift("Times New Roman", 12, true, true);
    QTest::newRow("andere Schrift") << schrift("Arial", 10) << schrift("Courier New", 10);
}

// Each text is measured with the font set last, also when the same text
// was measured with another font before, and again after going back.
void TestQtFlaeche::schriftwechsel()
{
    QFETCH(tSchrift, erste);
    QFETCH(tSchrift, zweite);
    const int ppi = 300;
    const std::string text = "Buchungstext 1.234,56 WWW";
    const QFontMetrics m1(qfont(erste, ppi)), m2(qfont(zweite, ppi));
    const int b1 = m1.horizontalAdvance(QString::fromStdString(text));
    const int b2 = m2.horizontalAdvance(QString::fromStdString(text));
    QVERIFY(b1 != b2);

    QtFlaeche f(ppi, ppi, 2480, 3508, false);
    for (int runde = 1; runde <= 2; ++runde) {
        f.SchriftSetzen(erste, ppi);
        QCOMPARE(f.TextBreite(text), b1);
        QCOMPARE(f.TextBreite(text), b1);
        QCOMPARE(f.TextHoehe(text), m1.height());
        f.SchriftSetzen(zweite, ppi);
        QCOMPARE(f.TextBreite(text), b2);
        QCOMPARE(f.TextHoehe(text), m2.height());
    }
    // The same font at another resolution is another font.
    f.SchriftSetzen(erste, 2 * ppi);
    QCOMPARE(f.TextBreite(text), QFontMetrics(qfont(erste, 2 * ppi)).horizontalAdvance(QString::fromStdString(text)));
}

void TestQtFlaeche::texteInWindows1252_data()
{
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("text");
    QTest::newRow("leer") << QByteArray() << QString();
    QTest::newRow("Umlaute") << QByteArray("Gr\xFC\xDF"
                                           "e \xC4rger")
                             << QStringLiteral("Grüße Ärger");
    QTest::newRow("Euro und Gedankenstrich") << QByteArray("\x80 12 \x96 3") << QStringLiteral("€ 12 – 3");
}

// Texts are Windows-1252 bytes: "\xC4" is "Ä".
void TestQtFlaeche::texteInWindows1252()
{
    QFETCH(QByteArray, ansi);
    QFETCH(QString, text);
    const tSchrift s = schrift("Arial", 10);
    QtFlaeche f(300, 300, 2480, 3508, false);
    f.SchriftSetzen(s, 300);
    const int erwartet = QFontMetrics(qfont(s, 300)).horizontalAdvance(text);
    const std::string bytes = ansi.toStdString();
    QCOMPARE(f.TextBreite(bytes), erwartet);
    QCOMPARE(f.TextBreite(bytes), erwartet);
}

// A screen composition measures on a scratch surface that draws nothing;
// where the composer puts boxes and the pen must not depend on that.
void TestQtFlaeche::messflaecheSetztTexteWieEineZeichnende()
{
    struct tStand {
        tRechteck box;
        int32_t x, y;
        bool operator==(const tStand&) const = default;
    };
    auto aufbereiten = [](bool zeichnend, std::vector<tStand>& staende) {
        QtFlaeche vorschau(96, 96, 794, 1123);
        QtFlaeche temp(300, 300, 2480, 3508, zeichnend);
        QCOMPARE(temp.Zeichnet(), zeichnend);
        tAufbereiterUmgebung u{&vorschau, &temp, nullptr, [] { return std::make_unique<Journaldatei>(); }};
        TAufbereiter prn(u);
        prn.BeginOutput(false);
        auto merken = [&] {
            prn.UpdatePosition();
            staende.push_back({prn.TextBox, prn.PosX, prn.PosY});
        };
        prn.Text(105, 0,
                 "Mittig \xFC"
                 "ber der Seite");  // centred: its width places the box
        merken();
        prn.Text(-1, 30, "am Stift");  // starts where the centred one ended
        merken();
        prn.NewLine();
        prn.Text(150, -20, "1.234,56");
        merken();
        prn.Text(-1, -20, "99,00");  // ends where the previous box ended
        merken();
        prn.Command("Font;Courier New;B;14");
        prn.Text(-1, 0, "WWW");
        merken();
        prn.PlainText(20, "ohne Rahmen");
        merken();
        prn.EndOutput();
    };
    std::vector<tStand> gezeichnet, gemessen;
    aufbereiten(true, gezeichnet);
    aufbereiten(false, gemessen);
    QCOMPARE(gemessen.size(), gezeichnet.size());
    for (std::size_t i = 0; i < gezeichnet.size(); ++i) {
        QVERIFY2(gemessen[i] == gezeichnet[i], qPrintable(QStringLiteral("Schritt %1").arg(i + 1)));
    }
    // A centred text ends at its width, not at a box edge.
    QVERIFY(gezeichnet[0].box.Rechts != gezeichnet[0].box.Links);

    // Nothing reaches the scratch surface's image.
    QtFlaeche temp(300, 300, 2480, 3508, false);
    temp.SchriftSetzen(schrift("Arial", 200), 300);
    temp.TextImRechteck({0, 0, 1, 1}, 0, 0, "XXXX");
    temp.LinieZu(10, 10);
    temp.TextAus(0, 0, "XXXX");
    QCOMPARE(temp.Bildspeicher().pixelColor(0, 0), QColor(Qt::white));
    int32_t x = 0, y = 0;
    temp.StiftPosition(x, y);
    QCOMPARE(x, temp.TextBreite("XXXX"));
}

// Lines written in blocks read back whole from any recorded offset, before
// and after more lines were written behind a reading.
void TestQtFlaeche::journalInBloecken()
{
    Journaldatei j;
    QVERIFY(j.Anlegen());
    std::vector<int64_t> stellen;
    std::vector<std::string> zeilen;
    auto schreiben = [&](int von, int bis) {
        for (int i = von; i < bis; ++i) {
            stellen.push_back(j.Groesse());
            zeilen.push_back("T;10;50;Zeile " + std::to_string(i) + std::string(std::size_t(i % 70), 'x'));
            QVERIFY(j.Schreiben(zeilen.back()));
        }
    };
    schreiben(0, 5000);  // far more than one block
    for (int k : {0, 1, 1637, 4999}) {
        QVERIFY(j.LesenAb(stellen[std::size_t(k)]));
        std::string z;
        QVERIFY(j.ZeileLesen(z));
        QCOMPARE(z, zeilen[std::size_t(k)]);
    }
    QCOMPARE(QFileInfo(QString::fromStdString(j.Name())).size(), j.Groesse());
    schreiben(5000, 5003);
    QVERIFY(j.LesenAb(stellen[4999]));
    std::string z;
    for (int k = 4999; k < 5003; ++k) {
        QVERIFY(j.ZeileLesen(z));
        QCOMPARE(z, zeilen[std::size_t(k)]);
    }
    QVERIFY(!j.ZeileLesen(z));
    j.Loeschen();
}

QTEST_MAIN(TestQtFlaeche)
#include "tst_qtflaeche.moc"
