// The page-description command language: argument kinds, unit rounding and
// every command with its effect on the drawing and its recorded form.
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

#include <cstring>
#include <sstream>
#include <streambuf>

#include "common/Betrag.h"
#include "printing/Aufbereiter.h"
#include "printing/Befehle.h"
#include "Kernhilfen.h"
#include "Testflaeche.h"

namespace {

// Maps each byte to one QChar without decoding. The size is passed along, so bytes above 127 and
// embedded zero bytes survive into the comparison.
QString q(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A composer recording onto fixed-metric surfaces at 300 dpi, without a
// printer (so 300 dpi and a page of 100 mm by 100 mm).
struct Aufbau {
    Testflaeche vorschau, temp;
    std::vector<std::string> journal;
    tSchrift schrift;
    // Declared last and therefore destroyed first, while the surfaces, the font and the journal it
    // was given pointers to still exist. For the same reason an Aufbau must stay where it was
    // built: the journal lambda holds this.
    std::unique_ptr<TAufbereiter> prn;

    Aufbau()
    {
        vorschau.aufloesungX = vorschau.aufloesungY = 96;
        prn = std::make_unique<TAufbereiter>(tAufbereiterUmgebung{
            &vorschau, &temp, nullptr, [this] { return std::make_unique<Speicherjournal>(&journal); }});
        prn->FontRef = &schrift;
        prn->BeginOutput(false);
        // Drops what BeginOutput itself drew, so that a test sees just the calls of its own
        // commands. The journal keeps its opening lines; aufgezeichnet() steps over them instead.
        temp.aufrufe.clear();
    }
    // Recorded lines behind the opening "Go" and "Font" lines.
    QStringList aufgezeichnet() const
    {
        QStringList l;
        // Index 2 is the first line after "Go;0;0" and "Font;Arial;;10", which journalBeginn()
        // pins down. With a shorter journal the loop does not run and the list is empty.
        for (std::size_t i = 2; i < journal.size(); ++i)
            l << q(journal[i]);
        return l;
    }
};

// A composer with a printer, a progress window and an in-memory journal, for
// lines that try to leave the page: what they record is drawn again in the
// preview, at another zoom and on the printer.
struct Grenzaufbau {
    Testflaeche vorschau, temp;
    Testdrucker drucker;
    Protokollanzeige fortschritt{true};
    std::vector<std::string> journal;
    tSchrift schrift;
    std::unique_ptr<TAufbereiter> prn;

    // Unlike Aufbau, this does not begin the output; the test calls BeginOutput itself and keeps
    // the calls it causes.
    Grenzaufbau()
    {
        prn = std::make_unique<TAufbereiter>(tAufbereiterUmgebung{
            &vorschau, &temp, &drucker, [this] { return std::make_unique<Speicherjournal>(&journal); }});
        prn->FontRef = &schrift;
    }

    // Every device position drawn on a surface or given to the printer,
    // and every progress position, each with the call it comes from.
    struct tZahl {
        // 64 bits wide, so a position that had left the int range would still be read and compared
        // as it stands.
        qint64 wert;
        QString aufruf;
    };
    // Appends to z and leaves its earlier entries alone, so one vector can gather several
    // surfaces. Pen calls are skipped because their numbers are colour, style and width: a colour
    // such as 16711680 would break the position limit without being a position.
    static void zahlen(const QStringList& aufrufe, std::vector<tZahl>& z)
    {
        // The hyphen between two points is read as a sign: "Linie 119,10-591,10" gives 119, 10,
        // -591, 10. That does no harm as long as callers compare magnitudes.
        static const QRegularExpression zahl(QStringLiteral("-?\\d+"));
        for (const QString& a : aufrufe) {
            if (a.startsWith(QStringLiteral("Stift")) || a == QStringLiteral("Leeren"))
                continue;
            // Keeps the part before the first ": ", so "Text 178,0,1123,20 @178,0: Saldo" loses
            // "Saldo" and digits inside a drawn text are not taken for positions.
            const QString teil = a.section(QStringLiteral(": "), 0, 0);  // not the text drawn
            for (auto m = zahl.globalMatch(teil); m.hasNext();)
                z.push_back({m.next().captured().toLongLong(), a});
        }
    }
};

// A stream of n zero bytes without a line end, then the text danach.
class Nullquelle final : public std::streambuf {
public:
    Nullquelle(std::size_t n, std::string danach) : rest_(n), danach_(std::move(danach))
    {
        // Cleared once; underflow() hands out the same block again and again and nothing writes to
        // it in between.
        std::memset(block_, 0, sizeof block_);
    }

protected:
    // Called by the stream whenever the current buffer is used up. It offers the zeros in pieces
    // of up to 65536 bytes, then danach_ once, then end of file on every further call. It returns
    // the next character without consuming it, as streambuf requires.
    int_type underflow() override
    {
        if (rest_ > 0) {
            const std::size_t n = std::min(rest_, sizeof block_);
            rest_ -= n;
            setg(block_, block_, block_ + n);
            // to_int_type keeps a character distinct from eof(); a plain char with the value -1
            // would look like the end of the stream.
            return traits_type::to_int_type(block_[0]);
        }
        // An empty danach_ must be passed over: with an empty buffer set, returning danach_[0]
        // would announce a character that is not there.
        if (!danachGeliefert_ && !danach_.empty()) {
            danachGeliefert_ = true;
            // The stream reads straight from the string's own storage, so danach_ must not change
            // after this.
            setg(danach_.data(), danach_.data(), danach_.data() + danach_.size());
            return traits_type::to_int_type(danach_[0]);
        }
        return traits_type::eof();
    }

private:
    char block_[65536];
    std::size_t rest_;
    std::string danach_;
    bool danachGeliefert_ = false;
};

// Highest resident memory of this process so far, in KiB.
long hoechsterSpeicher()
{
    // ru_maxrss is a high-water mark: it never falls when memory is freed. Only the difference
    // between two readings is useful, and it shows growth beyond the earlier peak. The KiB unit is
    // that of Linux.
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

}  // namespace

// Qt Test runs the private slots in order of declaration. A slot named with the suffix _data fills
// the table for the slot of the same name, which then runs once per row and fetches its columns by
// name and type.
class TestBefehle : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The separators are globals that some
    // tests change, so without this reset a row using the comma would affect the rows after it.
    void init()
    {
        Dezimaltrenner = '.';
        Tausendertrenner = ",";
    }

    void ganzzahl_data();
    void ganzzahl();
    void real_data();
    void real();
    void realText_data();
    void realText();
    void roundAway_data();
    void roundAway();
    void umrechnung();
    void felder();

    void befehl_data();
    void befehl();
    void kommaAlsDezimaltrenner_data();
    void kommaAlsDezimaltrenner();
    void schriftBefehle();
    void langeZeile();
    void journalBeginn();
    void zeilenAusserhalbDerSeite_data();
    void zeilenAusserhalbDerSeite();
    void befehlsdateiZeilen_data();
    void befehlsdateiZeilen();
    void zeileOhneEnde();
};

// The rule behind the rows: leading blanks and one sign are accepted, but the field must be a
// number to its very end. Otherwise the result is 0, not the digits read so far, as "12a" and
// "1.5" show.
void TestBefehle::ganzzahl_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<int>("integer");
    QTest::addColumn<int>("lang");

    QTest::newRow("Ziffern") << "12" << 12 << 12;
    QTest::newRow("Blanks davor") << "  12" << 12 << 12;
    QTest::newRow("Plus") << "+5" << 5 << 5;
    QTest::newRow("Minus") << "-7" << -7 << -7;
    QTest::newRow("Hexadezimal") << "$1F" << 31 << 31;
    QTest::newRow("Hexadezimal klein") << "$ff" << 255 << 255;
    // Hexadecimal is taken as a bit pattern: $FFFF fills 16 bits and becomes -1 as Integer, while
    // Long has room for 65535.
    QTest::newRow("Hexadezimal FFFF") << "$FFFF" << -1 << 65535;
    QTest::newRow("Blank danach") << "12 " << 0 << 0;
    QTest::newRow("Buchstabe danach") << "12a" << 0 << 0;
    QTest::newRow("leer") << "" << 0 << 0;
    QTest::newRow("nur Vorzeichen") << "-" << 0 << 0;
    QTest::newRow("Dollar allein") << "$" << 0 << 0;
    QTest::newRow("Bruch") << "1.5" << 0 << 0;
    QTest::newRow("kleinste 16 Bit") << "-32768" << -32768 << -32768;
    // Decimal is checked against the range instead: 40000 exceeds 32767, so Integer gives 0 and
    // does not wrap to -25536.
    QTest::newRow("groesser als 16 Bit") << "40000" << 0 << 40000;
    QTest::newRow("Farbe Blau") << "16711680" << 0 << 16711680;
}

void TestBefehle::ganzzahl()
{
    QFETCH(QString, feld);
    QFETCH(int, integer);
    QFETCH(int, lang);
    const std::string f = feld.toStdString();
    // Each read consumes a field, so the same text is put in twice, as in "12;12": the first copy
    // is for Integer, the second for Long.
    const std::string zeile = f + ";" + f;
    tArgumente a(zeile, ';');
    QCOMPARE(int(a.Integer()), integer);
    QCOMPARE(int(a.Long()), lang);
}

// The point is accepted under either setting, the comma only while it is the decimal separator. As
// with whole numbers, anything left over behind the number makes the result 0.
void TestBefehle::real_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<char>("trenner");
    QTest::addColumn<double>("wert");

    QTest::newRow("Punkt") << "12.5" << '.' << 12.5;
    QTest::newRow("Komma als Dezimaltrenner") << "12,5" << ',' << 12.5;
    QTest::newRow("Punkt bei Komma") << "12.5" << ',' << 12.5;
    // Gives 0 and not 12: the comma is not skipped and does not end the number early.
    QTest::newRow("Komma bei Punkt") << "12,5" << '.' << 0.0;
    QTest::newRow("Exponent") << "1e2" << '.' << 100.0;
    QTest::newRow("Vorzeichen und Blanks") << "  -0.25" << '.' << -0.25;
    QTest::newRow("Plus") << "+3" << '.' << 3.0;
    QTest::newRow("Text") << "abc" << '.' << 0.0;
    QTest::newRow("Blank danach") << "1.5 " << '.' << 0.0;
    QTest::newRow("leer") << "" << '.' << 0.0;
}

void TestBefehle::real()
{
    QFETCH(QString, feld);
    QFETCH(char, trenner);
    QFETCH(double, wert);
    // Must be set before the field is read, since the parser gets no separator of its own; init()
    // restores the point for the next row.
    Dezimaltrenner = trenner;
    const std::string f = feld.toStdString();
    tArgumente a(f, ';');
    // QCOMPARE allows doubles a tiny relative difference, but that tolerance vanishes at zero, so
    // the rows expecting 0.0 demand exactly 0.
    QCOMPARE(a.Real(), wert);
}

void TestBefehle::realText_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<char>("trenner");
    QTest::addColumn<QString>("text");

    QTest::newRow("ganz") << 20.0 << '.' << "20";
    QTest::newRow("null") << 0.0 << '.' << "0";
    // 1.9 has no exact binary form; it must still come out short, without the digits of the
    // representation error.
    QTest::newRow("Zehntel") << 1.9 << '.' << "1.9";
    QTest::newRow("Komma") << 12.5 << ',' << "12,5";
    QTest::newRow("negativ") << -0.25 << '.' << "-0.25";
    QTest::newRow("Drittel, 15 Stellen") << 1.0 / 3 << '.' << "0.333333333333333";
}

void TestBefehle::realText()
{
    QFETCH(double, wert);
    QFETCH(char, trenner);
    QFETCH(QString, text);
    Dezimaltrenner = trenner;
    QCOMPARE(QString::fromStdString(RealText(wert)), text);
}

// Any real fraction moves the value to the next whole number away from zero, and negative values
// mirror positive ones.
void TestBefehle::roundAway_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<int>("ergebnis");

    QTest::newRow("2.1") << 2.1 << 3;
    QTest::newRow("-2.1") << -2.1 << -3;
    QTest::newRow("2.0") << 2.0 << 2;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("-0.5") << -0.5 << -1;
    // 300 * 10 / 25.4 is 118.11, hence 119. The expected positions in the command tables build on
    // this rounding.
    QTest::newRow("10 mm bei 300 dpi") << 300 * 10 / 25.4 << 119;
    QTest::newRow("-10 mm bei 300 dpi") << -300 * 10 / 25.4 << -119;
    // Mathematically exactly 254. Noise in the last binary digits must not count as a fraction and
    // push the result to 255.
    QTest::newRow("254 aus Rechenfehler") << 25.4 * 300 / 300 * 10 << 254;
}

void TestBefehle::roundAway()
{
    QFETCH(double, wert);
    QFETCH(int, ergebnis);
    QCOMPARE(RoundAway(wert), ergebnis);
}

void TestBefehle::umrechnung()
{
    Aufbau a;
    TAufbereiter& p = *a.prn;
    QCOMPARE(p.MmToDevX(10), 119);
    QCOMPARE(p.MmToDevX(-10), -119);
    // 300 * 20 / 25.4 = 236.2, rounded up to 237.
    QCOMPARE(p.MmToDevY(20), 237);
    // Back to millimetres the result is rounded up to tenths: 20 * 25.4 / 300 = 1.693 gives 1.7.
    QCOMPARE(p.DevToMmY(20), 1.7);
    QCOMPARE(p.DevToMmX(300), 25.4);
    // 20 device units of "Xy" = 1.7 mm; 110 % rounded up to 0.1 mm.
    QCOMPARE(p.LineHeight(), 1.9);
    p.ZoomX = 2.0;
    QCOMPARE(p.MmToDevX(10), 237);
    // At zoom 2 an inch has 600 units: 237 * 25.4 / 600 = 10.03, rounded up to 10.1. Converting
    // there and back is therefore not exact; 10 mm does not return as 10.
    QCOMPARE(p.DevToMmX(237), 10.1);
}

// Reads one line to its end with different methods, because they share one position. An empty
// field between two separators counts as a field of its own, and Rest() takes everything left,
// separators included.
void TestBefehle::felder()
{
    tArgumente a("1;;abc;x;y", ';');
    QCOMPARE(q(std::string(a.Feld())), QStringLiteral("1"));
    QCOMPARE(q(std::string(a.Feld())), QString());
    QCOMPARE(q(a.Wort()), QStringLiteral("abc"));
    QCOMPARE(q(a.Rest()), QStringLiteral("x;y"));
    // Reading past the end is allowed and yields an empty word or 0, so a command with missing
    // arguments still gets defined values.
    QCOMPARE(q(a.Wort()), QString());
    QCOMPARE(int(a.Integer()), 0);

    // Reused by the calls below on purpose: it still holds "1" before the last one, which has no
    // separator and must reset it to empty.
    std::string_view rest;
    QCOMPARE(q(Schluesselwort("TeXt;1;2", ';', rest)), QStringLiteral("text"));
    QCOMPARE(q(std::string(rest)), QStringLiteral("1;2"));
    // Only ASCII letters are lowered. The byte C4, a capital umlaut in Windows-1252, stays as it
    // is while the T behind it becomes t.
    QCOMPARE(q(Schluesselwort("\xC4T;1", ';', rest)), QString::fromLatin1("\xC4t"));
    QCOMPARE(q(Schluesselwort("ff", ';', rest)), QStringLiteral("ff"));
    QVERIFY(rest.empty());
}

// Each row gives the command lines, the calls expected on the recording surface, the journal lines
// and the final pen position. In the first row the box starts at 178 and is 945 wide, so it ends
// at 1123, where the pen is left.
void TestBefehle::befehl_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QStringList>("gezeichnet");
    QTest::addColumn<QStringList>("aufgezeichnet");
    QTest::addColumn<QString>("stift");  // pen position afterwards

    // 300 dpi: 10 mm = 119, 15 mm = 178, 80 mm = 945; text height 20, one
    // character 10 wide, line height 1.9 mm.
    QTest::newRow("Text in der Box") << QStringList{"text;15;80;Saldo"}
                                     << QStringList{"Text 178,0,1123,20 @178,0: Saldo"} << QStringList{"T;15;80;Saldo"}
                                     << "1123,0";
    QTest::newRow("Schluesselwort gross")
        << QStringList{"TEXT;15;80;Saldo"} << QStringList{"Text 178,0,1123,20 @178,0: Saldo"}
        << QStringList{"T;15;80;Saldo"} << "1123,0";
    QTest::newRow("Kurzform t") << QStringList{"t;15;80;Saldo"} << QStringList{"Text 178,0,1123,20 @178,0: Saldo"}
                                << QStringList{"T;15;80;Saldo"} << "1123,0";
    // Blanks around the keyword are not trimmed. The keyword then matches no command, and the line
    // neither draws nor records anything.
    QTest::newRow("Blank vor dem Schluesselwort")
        << QStringList{" text;15;80;Saldo"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("Blank nach dem Schluesselwort")
        << QStringList{"text ;15;80;Saldo"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("Trenner im Text") << QStringList{"text;15;80;a;b"} << QStringList{"Text 178,0,1123,20 @178,0: a;b"}
                                     << QStringList{"T;15;80;a;b"} << "1123,0";
    // Without a text the command does nothing at all: no box, no record, and the pen does not
    // advance.
    QTest::newRow("Text fehlt") << QStringList{"text;15;80"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("Text leer nach Trenner") << QStringList{"text;15;80;"} << QStringList{} << QStringList{} << "0,0";
    // A negative width makes x the right edge: 190 mm = 2245, less 90 mm = 1063, gives the left
    // edge 1182. Eight characters take 80 units, so the text starts at 2165.
    QTest::newRow("rechtsbuendig") << QStringList{"text;190;-90;Seite: 3"}
                                   << QStringList{"Text 1182,0,2245,20 @2165,0: Seite: 3"}
                                   << QStringList{"T;190;-90;Seite: 3"} << "2245,0";
    // Width 0 centres the text on x: 105 mm = 1241, and half of the 50 units of "Titel" is 25,
    // which gives 1216 to 1266.
    QTest::newRow("zentriert") << QStringList{"text;105;0;Titel"} << QStringList{"Text 1216,0,1266,20 @1216,0: Titel"}
                               << QStringList{"T;105;0;Titel"} << "1266,0";
    // The box stays 12 units (1 mm) wide although the text needs 110. The text is passed and
    // recorded whole; the pen stops at the box edge, not behind the text.
    QTest::newRow("Text breiter als die Box")
        << QStringList{"text;0;1;Langer Text"} << QStringList{"Text 0,0,12,20 @0,0: Langer Text"}
        << QStringList{"T;0;1;Langer Text"} << "12,0";
    // The first box ends at 119 + 119 = 238 and the second starts right there. Its 5 mm make 60
    // units, so the pen ends at 298.
    QTest::newRow("negatives x setzt hinter der Box fort")
        << QStringList{"text;10;10;ab", "text;-1;5;cd"}
        << QStringList{"Text 119,0,238,20 @119,0: ab", "Text 238,0,298,20 @238,0: cd"}
        << QStringList{"T;10;10;ab", "T;-1;5;cd"} << "298,0";
    // This command has no box: the pen moves by the width of the text itself, ten characters or
    // 100 units, from 119 to 219.
    QTest::newRow("Textausgabe") << QStringList{"to;10;Hallo;Welt"} << QStringList{"TextAus 119,0: Hallo;Welt"}
                                 << QStringList{"TO;10;Hallo;Welt"} << "219,0";
    // Line feeds are recorded as the absolute position they reach, not as a line count. 1.9 mm is
    // 22.4 units, so the pen lands on 23.
    QTest::newRow("lf;0 ist eine Zeile") << QStringList{"lf;0"} << QStringList{} << QStringList{"Go;0;1.9"} << "0,23";
    // A tiny count is not the same as 0: it gives no movement and no record, while exactly 0 means
    // one full line.
    QTest::newRow("lf;0.04 bewegt nicht") << QStringList{"lf;0.04"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("lf;2 zurueck an x 0") << QStringList{"go;50;0", "lf;2"} << QStringList{}
                                         << QStringList{"Go;50;0", "Go;0;3.8"} << "0,45";
    QTest::newRow("go mit Punkt") << QStringList{"go;12.5;20"} << QStringList{} << QStringList{"Go;12.5;20"}
                                  << "148,237";
    QTest::newRow("goxy") << QStringList{"GoXY;10;10"} << QStringList{} << QStringList{"Go;10;10"} << "119,119";
    // The offset is converted on its own and then added: 119 + 12 = 131, and 2 mm = 24 units back
    // from 119 is 95.
    QTest::newRow("gorel") << QStringList{"go;10;10", "gorel;1;-2"} << QStringList{}
                           << QStringList{"Go;10;10", "GoRel;1;-2"} << "131,95";
    // The second argument is the end position, not a length: 50 mm is 591. The line runs at half
    // the text height, 10 of 20 units, and the pen does not move.
    QTest::newRow("line in der Zeilenmitte")
        << QStringList{"line;10;50"} << QStringList{"Linie 119,10-591,10"} << QStringList{"L;10;50"} << "0,0";
    QTest::newRow("hline 100 Prozent") << QStringList{"hline;10;50;100"} << QStringList{"Linie 119,20-591,20"}
                                       << QStringList{"HLine;10;50;100"} << "0,0";
    // 33 percent of 20 is 6.6, yet the line lies at 6: here the fraction is dropped, unlike in the
    // conversion from millimetres.
    QTest::newRow("hline 33 Prozent") << QStringList{"hline;10;50;33"} << QStringList{"Linie 119,6-591,6"}
                                      << QStringList{"HLine;10;50;33"} << "0,0";
    QTest::newRow("vline") << QStringList{"vline;10;50"} << QStringList{"Linie 119,0-119,10"}
                           << QStringList{"VLine;10;50"} << "0,0";
    QTest::newRow("lineto") << QStringList{"lt;10;10"} << QStringList{"Linie 0,0-119,119"} << QStringList{"LT;10;10"}
                            << "119,119";
    QTest::newRow("linerel") << QStringList{"go;10;10", "linerel;10;-10"} << QStringList{"Linie 119,119-238,0"}
                             << QStringList{"Go;10;10", "LR;10;-10"} << "238,0";
    // Shapes take absolute corners and leave the pen alone. The shape's name is recorded as
    // written, be it short or in capitals.
    QTest::newRow("Rechteck") << QStringList{"draw;Rect;10;10;20;20"} << QStringList{"Rechteck 119,119,237,237"}
                              << QStringList{"Draw;Rect;10;10;20;20"} << "0,0";
    QTest::newRow("Ellipse") << QStringList{"draw;e;10;10;20;20"} << QStringList{"Ellipse 119,119,237,237"}
                             << QStringList{"Draw;e;10;10;20;20"} << "0,0";
    QTest::newRow("Linie als Form") << QStringList{"draw;LINE;10;10;20;20"} << QStringList{"Linie 119,119-237,237"}
                                    << QStringList{"Draw;LINE;10;10;20;20"} << "0,0";
    // Drawn as four separate lines that run round and close at the starting corner, not as a
    // rectangle call.
    QTest::newRow("Kasten") << QStringList{"draw;box;10;10;20;20"}
                            << QStringList{"Linie 119,119-237,119", "Linie 237,119-237,237", "Linie 237,237-119,237",
                                           "Linie 119,237-119,119"}
                            << QStringList{"Draw;box;10;10;20;20"} << "0,0";
    // A known command with an unknown shape draws nothing but is still recorded, in contrast to an
    // unknown keyword further down.
    QTest::newRow("unbekannte Form") << QStringList{"draw;kreis;10;10;20;20"} << QStringList{}
                                     << QStringList{"Draw;kreis;10;10;20;20"} << "0,0";
    QTest::newRow("Bild") << QStringList{"bild;10;10;20;20;vorhanden.png"}
                          << QStringList{"Bild 119,119,237,237 vorhanden.png"}
                          << QStringList{"Bild;10;10;20;20;vorhanden.png"} << "0,0";
    QTest::newRow("Bild fehlt") << QStringList{"bild;10;10;20;20;fehlt.png"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("pens;9 bleibt, wird aufgezeichnet")
        << QStringList{"pens;9"} << QStringList{} << QStringList{"PenS;9"} << "0,0";
    // The three numbers of a pen call are colour, style and width, as this row and the next two
    // show by changing one at a time.
    QTest::newRow("pens;1 Strich") << QStringList{"pens;1"} << QStringList{"Stift 0,1,1"} << QStringList{"PenS;1"}
                                   << "0,0";
    // Recorded in decimal whatever the notation of the input.
    QTest::newRow("penc hexadezimal") << QStringList{"penc;$FF"} << QStringList{"Stift 255,0,1"}
                                      << QStringList{"PenC;255"} << "0,0";
    QTest::newRow("penpt") << QStringList{"penpt;3"} << QStringList{"Stift 0,0,3"} << QStringList{"PenPt;3"} << "0,0";
    // 0.5 mm is 5.9 units, so the pen is 6 wide. The record keeps the millimetres, which do not
    // depend on the resolution.
    QTest::newRow("penmm") << QStringList{"penmm;0.5"} << QStringList{"Stift 0,0,6"} << QStringList{"PenMM;0.5"}
                           << "0,0";
    QTest::newRow("fontsize negativ") << QStringList{"fontsize;-9"} << QStringList{} << QStringList{"FontSize;9"}
                                      << "0,0";
    QTest::newRow("fontsize 0") << QStringList{"fontsize;0"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("fontc") << QStringList{"fontc;65280"} << QStringList{} << QStringList{"FontC;65280"} << "0,0";
    QTest::newRow("font") << QStringList{"font;Arial;bk;12"} << QStringList{} << QStringList{"Font;Arial;BI;12"}
                          << "0,0";
    // An empty name and size 0 mean "keep", but an empty style field means "no styles". The record
    // therefore holds the complete resulting font and does not rely on the line before it.
    QTest::newRow("font loescht Stile") << QStringList{"font;Times New Roman;fusd;14", "font;;;0"} << QStringList{}
                                        << QStringList{"Font;Times New Roman;BUD;14", "Font;Times New Roman;;14"}
                                        << "0,0";
    // The new page starts at the origin, so the pen does not stay at 119,119.
    QTest::newRow("ff") << QStringList{"go;10;10", "FF"} << QStringList{} << QStringList{"Go;10;10", "ff"} << "0,0";
    QTest::newRow("rand wird nicht aufgezeichnet")
        << QStringList{"Rand;6;6;6;6"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("seitesel") << QStringList{"seitesel;1"} << QStringList{} << QStringList{} << "0,0";
    QTest::newRow("unbekannt") << QStringList{"xyz;1;2", "", ";"} << QStringList{} << QStringList{} << "0,0";
    // Recorded lines must be valid commands that record themselves unchanged, since the journal is
    // drawn again from them. The pen goes to 129,0 after "TO", then 119,119, 131,131 and 12,12,
    // and "GoRel" adds 12 each way to give 24,24.
    QTest::newRow("aufgezeichnete Form wieder gelesen")
        << QStringList{"T;15;80;Saldo", "TO;10;x", "L;10;50", "HLine;10;50;100", "VLine;10;50",
                       "LT;10;10",      "LR;1;1",  "Go;1;1",  "GoRel;1;1"}
        << QStringList{"Text 178,0,1123,20 @178,0: Saldo",
                       "TextAus 119,0: x",
                       "Linie 119,10-591,10",
                       "Linie 119,20-591,20",
                       "Linie 119,0-119,10",
                       "Linie 129,0-119,119",
                       "Linie 119,119-131,131"}
        << QStringList{"T;15;80;Saldo", "TO;10;x", "L;10;50", "HLine;10;50;100", "VLine;10;50",
                       "LT;10;10",      "LR;1;1",  "Go;1;1",  "GoRel;1;1"}
        << "24,24";
}

void TestBefehle::befehl()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QStringList, gezeichnet);
    QFETCH(QStringList, aufgezeichnet);
    QFETCH(QString, stift);

    Aufbau a;
    // A row's lines share one composer, so later lines see the pen, font and pen style left by
    // earlier ones; each row starts afresh.
    for (const QString& z : zeilen)
        a.prn->Command(z.toStdString());
    QCOMPARE(a.temp.aufrufe, gezeichnet);
    QCOMPARE(a.aufgezeichnet(), aufgezeichnet);
    QCOMPARE(QStringLiteral("%1,%2").arg(a.temp.x).arg(a.temp.y), stift);
}

// Fields are split at the semicolon, so a comma inside one is free to be the decimal separator.
void TestBefehle::kommaAlsDezimaltrenner_data()
{
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("aufgezeichnet");
    QTest::addColumn<QString>("stift");

    QTest::newRow("go mit Komma") << "go;12,5;20"
                                  << "Go;12,5;20"
                                  << "148,237";
    // Input with a point is accepted too, but the record uses the current separator.
    QTest::newRow("go mit Punkt") << "go;12.5;20"
                                  << "Go;12,5;20"
                                  << "148,237";
    QTest::newRow("gorel mit Komma") << "gorel;0,5;-0,5"
                                     << "GoRel;0,5;-0,5"
                                     << "6,-6";
    QTest::newRow("penmm mit Komma") << "penmm;0,5"
                                     << "PenMM;0,5"
                                     << "0,0";
    // 1.5 lines of 1.9 mm make 2.85 mm, which is recorded without rounding to tenths; 33.7 units
    // become 34.
    QTest::newRow("lf mit Komma") << "lf;1,5"
                                  << "Go;0;2,85"
                                  << "0,34";
}

void TestBefehle::kommaAlsDezimaltrenner()
{
    QFETCH(QString, zeile);
    QFETCH(QString, aufgezeichnet);
    QFETCH(QString, stift);
    Dezimaltrenner = ',';
    Aufbau a;
    a.prn->Command(zeile.toStdString());
    QCOMPARE(a.aufgezeichnet(), QStringList{aufgezeichnet});
    QCOMPARE(QStringLiteral("%1,%2").arg(a.temp.x).arg(a.temp.y), stift);
}

// Checks state that the command table does not show: the caller's font, reached through FontRef,
// and the font on the surface both have to follow each command.
void TestBefehle::schriftBefehle()
{
    Aufbau a;
    TAufbereiter& p = *a.prn;
    p.Command("font;Arial;bk;12");
    QCOMPARE(q(a.schrift.Name), QStringLiteral("Arial"));
    QVERIFY(a.schrift.Fett && a.schrift.Kursiv && !a.schrift.Unterstrichen && !a.schrift.Durchgestrichen);
    QCOMPARE(int(a.schrift.Groesse), 12);
    QCOMPARE(q(a.temp.schrift.Name), QStringLiteral("Arial"));
    QCOMPARE(int(a.temp.schrift.Groesse), 12);
    QCOMPARE(a.temp.ppi, 300);

    p.Command("font;;;0");
    QCOMPARE(q(a.schrift.Name), QStringLiteral("Arial"));
    QVERIFY(!a.schrift.Fett && !a.schrift.Kursiv);
    QCOMPARE(int(a.schrift.Groesse), 12);

    p.SetFontSize(-9);
    QCOMPARE(int(a.schrift.Groesse), 9);
    p.Command("fontc;16711680");
    QCOMPARE(a.temp.schrift.Farbe, 16711680);
    p.Command("pens;2");
    // An unknown style leaves the previous one in force, so the 2 set just before must survive.
    p.Command("pens;9");
    QCOMPARE(int(p.Stift().Stil), 2);

    // Any number other than 0 switches the selection on.
    p.Command("seitesel;5");
    QVERIFY(p.PageSelection);
    p.Command("seitesel;0");
    QVERIFY(!p.PageSelection);
    // The order is left, top, right, bottom; four different values would reveal a swap.
    p.Command("rand;6;7;8;9");
    QCOMPARE(p.MarginLeft, 6);
    QCOMPARE(p.MarginTop, 7);
    QCOMPARE(p.MarginRight, 8);
    QCOMPARE(p.MarginBottom, 9);
}

void TestBefehle::langeZeile()
{
    Aufbau a;
    // The prefix has 8 characters, which makes 308 in all. Cut to 255, the line keeps 247 of the
    // 300 x.
    std::string zeile = "T;0;100;" + std::string(300, 'x');
    a.prn->Command(zeile);
    QCOMPARE(a.journal.back().size(), std::size_t(255));
    QCOMPARE(a.temp.aufrufe.size(), 1);
    QVERIFY(a.temp.aufrufe[0].endsWith(QString(247, 'x')));
}

// Guards the two opening lines that Aufbau::aufgezeichnet() skips by index. If the opening
// changes, that index has to change with it.
void TestBefehle::journalBeginn()
{
    Aufbau a;
    QCOMPARE(a.journal.size(), std::size_t(2));
    QCOMPARE(q(a.journal[0]), QStringLiteral("Go;0;0"));
    QCOMPARE(q(a.journal[1]), QStringLiteral("Font;Arial;;10"));
}

// Each row pushes one value to its extreme and names one resulting call that proves it was
// limited, not wrapped round. Positions in millimetres end at 1e9, device positions at 4194304.
void TestBefehle::zeilenAusserhalbDerSeite_data()
{
    QTest::addColumn<QStringList>("zeilen");
    // A drawing call, printer call, progress call or recorded line that
    // the lines give (300 dpi: the device range ends at 4194304).
    QTest::addColumn<QString>("erwartet");

    // The pen already stands at the limit, so the box of 119 units has no room: left and right
    // edge coincide.
    QTest::newRow("Text hinter einem Go weit rechts")
        << QStringList{"go;1e9;0", "t;-1;10;x"} << "Text 4194304,0,4194304,20 @4194304,0: x";
    QTest::newRow("zentriert weit rechts")
        << QStringList{"go;1e9;0", "t;-1;0;x"} << "Text 4194304,0,4194304,20 @4194304,0: x";
    // The first box ends at -4194304 + 119 = -4194185. The second uses that as its right edge, its
    // left edge is held at the limit, and the 10 units of "y" start at -4194195.
    QTest::newRow("rechtsbuendig hinter einer Box weit links")
        << QStringList{"go;-1e9;0", "t;-1;10;x", "t;-1;-32768;y"} << "Text -4194304,0,-4194185,20 @-4194195,0: y";
    QTest::newRow("kleinster linker Rand") << QStringList{"rand;-2147483648;0;0;0"} << "Ursprung -4194304,-50";
    QTest::newRow("groesste Raender und Fusslinie")
        << QStringList{"rand;2147483647;2147483647;2147483647;2147483647", "bline;0;10;1"}
        << "Linie 0,-4194294-119,-4194294";
    QTest::newRow("go;0;1e308") << QStringList{"go;0;1e308"} << "Setzen 1000000000";
    QTest::newRow("lf riesig") << QStringList{"lf;1e308"} << "Go;0;1e+09";
    // The second feed starts from the limited position, not from 1e308, and therefore reaches the
    // opposite limit instead of cancelling to zero.
    QTest::newRow("lf riesig zurueck") << QStringList{"lf;1e308", "lf;-1e308"} << "Setzen -1000000000";
    // "to" takes a negative x as a position, so -1 mm is -12; only the vertical value comes from
    // the two moves.
    QTest::newRow("gorel zweimal riesig")
        << QStringList{"gorel;1e308;-1e308", "gorel;1e308;-1e308", "to;-1;x"} << "TextAus -12,-4194304: x";
    QTest::newRow("linerel am Rand") << QStringList{"go;1e9;1e9", "lr;32767;32767"}
                                     << "Linie 4194304,4194304-4194304,4194304";
    QTest::newRow("line ganz unten") << QStringList{"go;0;1e9", "line;0;10"} << "Linie 0,4194304-119,4194304";
    QTest::newRow("hline ganz unten") << QStringList{"go;0;1e9", "hline;0;10;32767"} << "Linie 0,4194304-119,4194304";
    QTest::newRow("vline ganz oben") << QStringList{"go;0;-1e9", "vline;0;-32768"} << "Linie 0,-4194304-0,-4194304";
    // Not limited at all: 32768 mm is 387024 units and 32767 mm is 387012, both well inside the
    // device range.
    QTest::newRow("draw ueber den ganzen Bereich")
        << QStringList{"draw;box;-32768;-32768;32767;32767"} << "Linie -387024,-387024-387012,-387024";
    // The sign is dropped, but 32768 does not fit into 16 bits, so the size has to end at 32767
    // and must not turn negative again.
    QTest::newRow("kleinste Schriftgroesse") << QStringList{"fontsize;-32768", "t;0;10;x"} << "FontSize;32767";
    QTest::newRow("penmm riesig") << QStringList{"penmm;1e308", "line;0;10"} << "Stift 0,0,32767";
    QTest::newRow("penmm negativ riesig") << QStringList{"penmm;-1e308", "line;0;10"} << "Stift 0,0,-32768";
}

void TestBefehle::zeilenAusserhalbDerSeite()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QString, erwartet);
    Grenzaufbau a;
    TAufbereiter& p = *a.prn;
    p.BeginOutput(false);
    for (const QString& z : zeilen)
        p.Command(z.toStdString());
    // Copied before the output ends, so that the expected call is looked for among those made
    // while recording, whatever happens to the surface later.
    const QStringList aufgenommen = a.temp.aufrufe;
    QStringList aufgezeichnet;
    for (const std::string& z : a.journal)
        aufgezeichnet << q(z);
    // The recorded lines are drawn again: in the preview, at the smallest
    // zoom and on the printer.
    p.EndOutput();
    p.ZoomAnwenden(0.25);
    p.PrintJournal(TAufbereiter::tDruckbereich::Alle, 0, 0, 1);

    const QStringList alles =
        aufgenommen + a.drucker.aufrufe + a.fortschritt.aufrufe + aufgezeichnet + a.drucker.job.aufrufe;
    // The expected entry must match a whole call, not part of one. On failure the message lists
    // everything collected.
    QVERIFY2(alles.contains(erwartet), qPrintable(alles.join(QLatin1Char('\n'))));

    std::vector<Grenzaufbau::tZahl> stellen;
    // Beyond the one expected call, every surface is checked in full. The last pen position is
    // added by hand because mere moves leave no entry in the call list.
    for (const Testflaeche* f : {&a.temp, &a.vorschau, &a.drucker.job, &a.drucker.messen}) {
        Grenzaufbau::zahlen(f->aufrufe, stellen);
        stellen.push_back({f->x, QStringLiteral("Stift x")});
        stellen.push_back({f->y, QStringLiteral("Stift y")});
    }
    QStringList ursprung;
    // Of the printer's calls only the origin goes into the check, as a device position.
    for (const QString& d : a.drucker.aufrufe)
        if (d.startsWith(QStringLiteral("Ursprung")))
            ursprung << d;
    Grenzaufbau::zahlen(ursprung, stellen);
    for (const Grenzaufbau::tZahl& z : stellen)
        QVERIFY2(std::llabs(z.wert) <= MaxGeraetestelle, qPrintable(z.aufruf));
    // Progress is counted in millimetres, so it has its own limit. The number starts after the 7
    // characters of "Setzen " and is read as a double.
    for (const QString& f : a.fortschritt.aufrufe)
        if (f.startsWith(QStringLiteral("Setzen ")))
            QVERIFY2(std::fabs(f.mid(7).toDouble()) <= MaxMillimeter, qPrintable(f));
    QVERIFY(a.schrift.Groesse > 0);
}

// A line end closes a line and does not open another: a final one adds no empty line, while empty
// lines in between are kept.
void TestBefehle::befehlsdateiZeilen_data()
{
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QStringList>("zeilen");  // Latin-1 for Windows-1252

    QTest::newRow("LF") << QByteArray("ff\nlf;1\n") << QStringList{"ff", "lf;1"};
    QTest::newRow("CR LF") << QByteArray("ff\r\nlf;1\r\n") << QStringList{"ff", "lf;1"};
    QTest::newRow("letzte Zeile ohne Zeilenende") << QByteArray("ff\r\nlf;1") << QStringList{"ff", "lf;1"};
    QTest::newRow("leere Zeilen") << QByteArray("\n\r\nff\n") << QStringList{"", "", "ff"};
    QTest::newRow("leere Datei") << QByteArray() << QStringList{};
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x9Fe"
    // would be read as one number. The euro sign shrinks from three bytes to the single byte 80.
    QTest::newRow("UTF-8 wird Windows-1252") << QByteArray("T;1;2;Gr\xC3\xB6\xC3\x9F"
                                                           "e \xE2\x82\xAC\n")
                                             << QStringList{QString::fromLatin1("T;1;2;Gr\xF6\xDF"
                                                                                "e \x80")};
    // These bytes are not valid UTF-8, so the line is taken as it is and not converted.
    QTest::newRow("Windows-1252 bleibt") << QByteArray("T;1;2;Gr\xF6\xDF"
                                                       "e\n")
                                         << QStringList{QString::fromLatin1("T;1;2;Gr\xF6\xDF"
                                                                            "e")};
    // The prefix takes 6 of the 255 characters, which leaves 249 x. The following line shows that
    // reading resumes behind the line end, not in the cut-off rest.
    QTest::newRow("lange Zeile auf 255 Zeichen")
        << QByteArray("T;0;9;" + QByteArray(300, 'x') + "\nff\n")
        << QStringList{QStringLiteral("T;0;9;") + QString(249, QLatin1Char('x')), QStringLiteral("ff")};
    QTest::newRow("ueberlange Zeile, der Rest uebersprungen")
        << QByteArray(QByteArray(100000, 'x') + "\r\nT;10;20;danach\r\n")
        << QStringList{QString(255, QLatin1Char('x')), QStringLiteral("T;10;20;danach")};
    // Cut inside a character, the kept part ends with the last whole one
    // and still reads as UTF-8.
    QTest::newRow("ueberlange UTF-8-Zeile")
        << QByteArray("T;;" + QByteArray("\xC3\xA4").repeated(2000) + "\nff\n")
        << QStringList{QStringLiteral("T;;") + QString(252, QChar(0xE4)), QStringLiteral("ff")};
    // The length is given explicitly; otherwise the array would end at the zero byte. Reading must
    // not treat that byte as an end either.
    QTest::newRow("Null-Bytes") << QByteArray("T;1;2;a\0b\n", 10) << QStringList{QString::fromLatin1("T;1;2;a\0b", 9)};
}

void TestBefehle::befehlsdateiZeilen()
{
    QFETCH(QByteArray, inhalt);
    QFETCH(QStringList, zeilen);
    std::istringstream ein(inhalt.toStdString());
    QStringList gelesen;
    std::string zeile;
    while (BefehlszeileLesen(ein, zeile))
        gelesen << q(zeile);
    QCOMPARE(gelesen, zeilen);
    // Reading has to stop because the input ran out, not because of a stream error, and asking
    // again must stay false.
    QVERIFY(!ein.bad());
    QVERIFY(!BefehlszeileLesen(ein, zeile));
}

void TestBefehle::zeileOhneEnde()
{
    // 256 MiB of zero bytes without a line end (as from /dev/zero): read
    // in bounded memory, and the line behind them is read whole.
    Nullquelle quelle(std::size_t(256) << 20, "\r\nT;10;20;danach\r\n");
    std::istream ein(&quelle);
    // Taken after the source is built, so its own 64 KiB block is already included in the starting
    // value.
    const long vorher = hoechsterSpeicher();
    std::string zeile;
    // This single call has to run through all the zeros up to the line end, keeping only the first
    // MaxBefehlslaenge of them.
    QVERIFY(BefehlszeileLesen(ein, zeile));
    QCOMPARE(zeile, std::string(MaxBefehlslaenge, '\0'));
    // Allows 16 MiB of growth, a sixteenth of the input: ample for normal variation, but exceeded
    // if the line were collected whole.
    QVERIFY2(hoechsterSpeicher() - vorher < 16 * 1024,
             qPrintable(QStringLiteral("%1 KiB mehr").arg(hoechsterSpeicher() - vorher)));
    QVERIFY(BefehlszeileLesen(ein, zeile));
    QCOMPARE(q(zeile), QStringLiteral("T;10;20;danach"));
    QVERIFY(!BefehlszeileLesen(ein, zeile));
    QVERIFY(!ein.bad());
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so moc's output has to be
// included here, behind the declaration.
QTEST_MAIN(TestBefehle)
#include "tst_befehle.moc"
