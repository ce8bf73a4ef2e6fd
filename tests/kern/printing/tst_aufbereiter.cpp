// The page composer and the command journal: line feeds, page breaks,
// lines left, the journal file and its pages, the preview's page list and
// zoom redraw, printing, cancelling a composition, and every page drawn
// the same whichever way it is reached.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Betrag.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "printing/Befehle.h"
#include "printing/Druckdatei.h"
#include "printing/QtFlaeche.h"
#include "Kernhilfen.h"
#include "Testflaeche.h"

namespace {

QString q(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A composer with fixed-metric surfaces, a 300 dpi printer and the real
// journal file. The preview has 300 dpi too, so that its boxes equal those
// of the recording.
struct Aufbau {
    Testflaeche vorschau, temp;
    Testdrucker drucker;
    tSchrift schrift;
    std::unique_ptr<TAufbereiter> prn;

    Aufbau()
    {
        prn = std::make_unique<TAufbereiter>(
            tAufbereiterUmgebung{&vorschau, &temp, &drucker, [] { return std::make_unique<Journaldatei>(); }});
        prn->FontRef = &schrift;
        prn->Title = "Mero-Daten";
    }

    // A composition of n pages, each with the lines "Seite k", "Zeile 1"
    // and "Zeile 2".
    void seiten(int n)
    {
        prn->BeginOutput(false);
        for (int k = 1; k <= n; ++k) {
            if (k > 1)
                prn->FormFeed();
            prn->Text(10, 50, "Seite " + std::to_string(k));
            for (int z = 1; z <= 2; ++z) {
                prn->NewLine();
                prn->Text(10, 50, "Zeile " + std::to_string(z));
                prn->Amount(100, -30, z * 1000.5);
            }
        }
    }

    QStringList dateiZeilen() const
    {
        QFile f(QString::fromStdString(prn->JournalName()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.back().isEmpty())
            l.removeLast();
        return l;
    }

    QStringList texte(const Testflaeche& f) const
    {
        QStringList l;
        for (const QString& a : f.aufrufe)
            if (a.startsWith(QStringLiteral("Text ")))
                l << a.section(QStringLiteral(": "), 1);
        return l;
    }
};

}  // namespace

class TestAufbereiter : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Dezimaltrenner = '.';
        Tausendertrenner = ",";
    }

    void zeilenvorschuebe();
    void betrag_data();
    void betrag();
    void linesLeft();
    void bottomLine();
    void journalDatei();
    void ohneSeitenvorschub();
    void wiedergabeGleicheBoxen();
    void seitenFinden_data();
    void seitenFinden();
    void zoomNeuZeichnen();
    void journalLoeschen();
    void fortschritt();
    void abbrechen();
    void druckerJob();
    void druckbereich();
    void bildAusDatei();
    void bildNurAusGewoehnlichenDateien_data();
    void bildNurAusGewoehnlichenDateien();
    void flaecheAmRand();
    void seiteGleichAufJedemWeg_data();
    void seiteGleichAufJedemWeg();
    void druckdateiName_data();
    void druckdateiName();
    void druckdatei_data();
    void druckdatei();
};

void TestAufbereiter::zeilenvorschuebe()
{
    Aufbau a;
    TAufbereiter& p = *a.prn;
    p.BeginOutput(false);
    p.PendingLineFeeds = 2;
    p.Text(10, 20, "");
    QCOMPARE(int(p.PendingLineFeeds), 2);
    p.Text(10, 20, "a");
    QCOMPARE(int(p.PendingLineFeeds), 0);
    QCOMPARE(p.TextBox, (tRechteck{119, 45, 356, 65}));  // 3.8 mm = 45
    p.Text(40, 20, "b");
    QCOMPARE(p.TextBox.Oben, 45);
    p.PendingLineFeeds = 1;
    p.NewLine();
    QCOMPARE(int(p.PendingLineFeeds), 0);
    // The pen at 45 device units reads back as 3.9 mm; + 1.9 = 5.8 mm = 69.
    QCOMPARE(a.temp.y, 69);
}

void TestAufbereiter::betrag_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("text");
    QTest::newRow("negativ mit Apostroph") << -1234.5 << "-1'234.50";
    QTest::newRow("null") << 0.0 << "0.00";
    QTest::newRow("Million") << 1234567.891 << "1'234'567.89";
}

void TestAufbereiter::betrag()
{
    QFETCH(double, wert);
    QFETCH(QString, text);
    Tausendertrenner = "'";
    Aufbau a;
    a.prn->BeginOutput(false);
    a.prn->Amount(100, -30, wert);
    QCOMPARE(a.texte(a.temp), QStringList{text});
}

void TestAufbereiter::linesLeft()
{
    // 254 dpi: 1 mm = 10 device units; printable height 287 mm; text height
    // 43 gives a line height of 4.8 mm.
    Aufbau a;
    a.drucker.aufloesung = 254;
    a.drucker.hoehe = 2870;
    a.drucker.messen.texthoehe = 43;
    a.prn->Command("Rand;6;6;6;6");
    a.prn->BeginOutput(false);
    QCOMPARE(a.prn->LineHeight(), 4.8);
    QCOMPARE(a.prn->LinesLeft(), 57);
    a.prn->GoXY(0, 280);
    QCOMPARE(a.prn->LinesLeft(), -1);
}

void TestAufbereiter::bottomLine()
{
    Aufbau a;
    TAufbereiter& p = *a.prn;
    a.drucker.hoehe = 3300;  // 279.4 mm
    p.Command("rand;6;6;6;6");
    p.BeginOutput(false);
    p.PendingLineFeeds = 1;
    p.BottomLine(10, 50, 1);
    QCOMPARE(int(p.PendingLineFeeds), 0);
    // 279.4 - 12 - 1.9 = 265.5, whole part 265.
    p.EndOutput();
    QCOMPARE(a.dateiZeilen().mid(2), (QStringList{"Go;0;265", "L;10;50"}));
}

void TestAufbereiter::journalDatei()
{
    Aufbau a;
    a.seiten(2);
    a.prn->EndOutput();
    QFile f(QString::fromStdString(a.prn->JournalName()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray inhalt = f.readAll();
    QVERIFY(inhalt.startsWith("Go;0;0\r\nFont;Arial;;10\r\nT;10;50;Seite 1\r\nGo;0;1.9\r\n"));
    QCOMPARE(inhalt.count("\r\n"), inhalt.count("\n"));
    QCOMPARE(a.dateiZeilen().count(QStringLiteral("ff")), 1);
    QCOMPARE(int(a.prn->PageCount), 2);
}

void TestAufbereiter::ohneSeitenvorschub()
{
    Aufbau a;
    a.seiten(1);
    QCOMPARE(int(a.prn->PageCount), 1);
    a.prn->EndOutput();
    QCOMPARE(int(a.prn->PageCount), 1);
    QVERIFY(a.prn->Previewing);
    QCOMPARE(q(a.prn->SeitenPanel), QStringLiteral("Seite: 1 von 1"));
}

void TestAufbereiter::wiedergabeGleicheBoxen()
{
    Aufbau a;
    a.seiten(1);
    std::vector<tRechteck> aufgezeichnet = a.temp.boxen;
    a.prn->EndOutput();  // the preview shows page 1 from the journal
    QCOMPARE(a.vorschau.boxen.size(), aufgezeichnet.size());
    for (std::size_t i = 0; i < aufgezeichnet.size(); ++i)
        QCOMPARE(a.vorschau.boxen[i], aufgezeichnet[i]);
    QCOMPARE(a.texte(a.vorschau), a.texte(a.temp));
}

void TestAufbereiter::seitenFinden_data()
{
    QTest::addColumn<int>("seite");
    QTest::addColumn<QStringList>("texte");
    QTest::addColumn<QString>("listenanfang");

    QTest::newRow("erste Seite") << 1 << QStringList{"Seite 1", "Zeile 1", "1,000.50", "Zeile 2", "2,001.00"}
                                 << "Go;0;0";
    QTest::newRow("mittlere Seite") << 2 << QStringList{"Seite 2", "Zeile 1", "1,000.50", "Zeile 2", "2,001.00"}
                                    << "ff";
    QTest::newRow("letzte Seite") << 3 << QStringList{"Seite 3", "Zeile 1", "1,000.50", "Zeile 2", "2,001.00"} << "ff";
}

void TestAufbereiter::seitenFinden()
{
    QFETCH(int, seite);
    QFETCH(QStringList, texte);
    QFETCH(QString, listenanfang);
    Aufbau a;
    a.seiten(3);
    a.prn->EndOutput();
    QCOMPARE(int(a.prn->PageCount), 3);
    QCOMPARE(a.dateiZeilen().count(QStringLiteral("ff")), 2);

    a.vorschau.aufrufe.clear();
    a.prn->SeiteZeigen(seite);
    QCOMPARE(a.texte(a.vorschau), texte);
    // Reading stopped at the "ff" behind the page (the last page has none).
    QCOMPARE(int(a.prn->CurrentPage), std::min(seite + 1, 3));
    QCOMPARE(q(a.prn->Seitenliste().front()), listenanfang);
    QCOMPARE(q(a.prn->SeitenPanel), QStringLiteral("Seite: %1 von 3").arg(seite));
    // The page list holds the page's lines in their recorded form.
    QCOMPARE(q(a.prn->Seitenliste()[1]),
             seite == 1 ? QStringLiteral("Font;Arial;;10") : QStringLiteral("T;10;50;Seite %1").arg(seite));
}

void TestAufbereiter::zoomNeuZeichnen()
{
    Aufbau a;
    a.seiten(3);
    a.prn->EndOutput();
    a.prn->SeiteZeigen(2);
    std::vector<tRechteck> vorher = a.vorschau.boxen;
    std::size_t n = a.vorschau.boxen.size();
    std::string journal = a.prn->JournalName();
    QFile::remove(QString::fromStdString(journal));  // a zoom change must not need the file

    a.vorschau.aufrufe.clear();
    a.prn->ZoomAnwenden(2.0);
    QCOMPARE(int(a.prn->CurrentPage), 2);
    QCOMPARE(a.vorschau.aufrufe.front(), QStringLiteral("Leeren"));
    QCOMPARE(a.texte(a.vorschau), (QStringList{"Seite 2", "Zeile 1", "1,000.50", "Zeile 2", "2,001.00"}));
    QCOMPARE(a.vorschau.ppi, 600);
    // x = 10 mm at 300 dpi and zoom 2: 237 instead of 119.
    QCOMPARE(vorher[n - 5].Links, 119);
    QCOMPARE(a.vorschau.boxen[n].Links, 237);
}

void TestAufbereiter::journalLoeschen()
{
    Aufbau a;
    a.seiten(1);
    a.prn->EndOutput();
    std::string erster = a.prn->JournalName();
    QVERIFY(!erster.empty());
    QVERIFY(QFile::exists(QString::fromStdString(erster)));
    a.prn->BeginOutput(false);  // closes the preview: its journal goes
    QVERIFY(!QFile::exists(QString::fromStdString(erster)));
    a.prn->Text(0, 10, "x");
    a.prn->EndOutput();
    std::string zweiter = a.prn->JournalName();
    QVERIFY(zweiter != erster);
    QCOMPARE(a.dateiZeilen(), (QStringList{"Go;0;0", "Font;Arial;;10", "T;0;10;x"}));
    a.prn->JournalLoeschen();
    QVERIFY(a.prn->JournalName().empty());
    QVERIFY(!QFile::exists(QString::fromStdString(zweiter)));
}

void TestAufbereiter::fortschritt()
{
    Protokollanzeige f(true);
    Aufbau a;
    a.drucker.hoehe = 3300;  // 279.4 mm
    a.prn->BeginOutput(false);
    a.prn->GoXY(0, 12.7);
    a.prn->FormFeed();
    a.prn->EndOutput();
    QCOMPARE(f.aufrufe.mid(0, 4),
             (QStringList{"Starten Ausgabe: Mero-Daten 279 1", "Status Seite 1 wird aufbereitet", "Setzen 12",
                          "Status Seite 2 wird aufbereitet"}));
    QCOMPARE(f.aufrufe.last(), QStringLiteral("Schliessen"));
}

void TestAufbereiter::abbrechen()
{
    Protokollanzeige f(true);
    f.abbrechenNach = 25;
    Aufbau a;
    TAufbereiter& p = *a.prn;
    p.BeginOutput(false);
    int seiten = 0;
    while (!p.Aborted && seiten < 100) {
        ++seiten;
        for (int z = 0; z < 5; ++z) {
            p.Text(10, 50, "Zeile");
            p.NewLine();
        }
        p.FormFeed();
    }
    QVERIFY(p.Aborted);
    QVERIFY(seiten < 100);
    int32_t seite = p.CurrentPage;
    p.FormFeed();
    p.FormFeed();
    QCOMPARE(p.CurrentPage, seite);
    p.Text(10, 50, "nach dem Abbruch");
    p.EndOutput();
    // The pages drawn so far are kept; the preview opens on page 1.
    QStringList zeilen = a.dateiZeilen();
    QVERIFY(!zeilen.contains(QStringLiteral("T;10;50;nach dem Abbruch")));
    QVERIFY(zeilen.count(QStringLiteral("ff")) >= 1);
    QVERIFY(!p.Aborted);
    QVERIFY(p.Previewing);
    QCOMPARE(int(p.SelectedPage), 1);
    QCOMPARE(a.texte(a.vorschau).mid(0, 1), QStringList{"Zeile"});
}

void TestAufbereiter::druckerJob()
{
    Aufbau a;
    TAufbereiter& p = *a.prn;
    p.Command("Rand;6;6;6;6");
    p.BeginOutput(true);
    QVERIFY(p.Printing);
    p.Text(10, 50, "Seite 1");
    p.FormFeed();
    p.Text(10, 50, "Seite 2");
    p.EndOutput();
    // 6 mm at 300 dpi = 71, less the printing offset of 50.
    QCOMPARE(a.drucker.aufrufe, (QStringList{"Beginnen Mero-Daten", "Ursprung 21,21", "Blatt", "Ende"}));
    QCOMPARE(a.texte(a.drucker.job), (QStringList{"Seite 1", "Seite 2"}));
    QVERIFY(p.JournalName().empty());
    QVERIFY(!p.Printing);

    Aufbau b;
    b.drucker.beginnenGelingt = false;
    b.prn->BeginOutput(true);
    QVERIFY(!b.prn->Printing);
    b.prn->Text(10, 50, "x");
    b.prn->EndOutput();
    QCOMPARE(b.drucker.aufrufe, (QStringList{"Beginnen Mero-Daten"}));
    QVERIFY(b.drucker.job.aufrufe.isEmpty());
}

void TestAufbereiter::druckbereich()
{
    // Pages 2 to 3 of a 5-page journal printed from the preview: two sheets.
    struct Vorschaudruck : TAufbereiter {
        using TAufbereiter::TAufbereiter;
        bool gesperrt = false;
        bool DruckAusVorschau() const override { return gesperrt; }
    };
    Aufbau a;
    auto* v = new Vorschaudruck({&a.vorschau, &a.temp, &a.drucker, [] { return std::make_unique<Journaldatei>(); }});
    a.prn.reset(v);
    a.prn->FontRef = &a.schrift;
    a.seiten(5);
    a.prn->EndOutput();
    v->gesperrt = true;
    v->Previewing = false;
    v->BeginOutput(true);
    v->FromPage = 2;
    v->ToPage = 3;
    v->ShowPage();
    QCOMPARE(a.drucker.aufrufe.count(QStringLiteral("Blatt")), 1);
    QCOMPARE(a.texte(a.drucker.job).filter(QStringLiteral("Seite")), (QStringList{"Seite 2", "Seite 3"}));
    QVERIFY(!v->JournalName().empty());
}

void TestAufbereiter::bildAusDatei()
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("rot.png"));
    QImage rot(4, 4, QImage::Format_RGB32);
    rot.fill(Qt::red);
    QVERIFY(rot.save(name));
    QtFlaeche f(300, 300, 200, 200);
    tSchrift s;
    f.SchriftSetzen(s, 300);
    QVERIFY(f.Bild(tRechteck{10, 10, 110, 110}, name.toStdString()));
    QCOMPARE(f.Bildspeicher().pixelColor(50, 50), QColor(Qt::red));
    QCOMPARE(f.Bildspeicher().pixelColor(150, 150), QColor(Qt::white));
    QVERIFY(!f.Bild(tRechteck{10, 10, 110, 110}, dir.filePath(QStringLiteral("fehlt.png")).toStdString()));
    // A text wider than its box is cut at the box edge.
    f.TextImRechteck(tRechteck{0, 150, 20, 190}, 0, 150, "WWWWWWWW");
    bool rechtsLeer = true;
    for (int x = 21; x < 200; ++x)
        for (int y = 150; y < 190; ++y)
            if (f.Bildspeicher().pixelColor(x, y) != QColor(Qt::white))
                rechtsLeer = false;
    QVERIFY(rechtsLeer);
    QVERIFY(f.TextBreite("WWWWWWWW") > 20);
}

void TestAufbereiter::bildNurAusGewoehnlichenDateien_data()
{
    QTest::addColumn<QString>("name");  // in the test folder, or an absolute path
    QTest::addColumn<bool>("gezeichnet");
    QTest::newRow("Datei") << "rot.png" << true;
    QTest::newRow("Verweis auf eine Datei") << "verweis.png" << true;
    QTest::newRow("FIFO") << "rohr.png" << false;
    QTest::newRow("Ordner") << "ordner.png" << false;
    QTest::newRow("Geraet") << "/dev/zero" << false;
}

void TestAufbereiter::bildNurAusGewoehnlichenDateien()
{
    QFETCH(QString, name);
    QFETCH(bool, gezeichnet);
    QTemporaryDir dir;
    QImage rot(4, 4, QImage::Format_RGB32);
    rot.fill(Qt::red);
    QVERIFY(rot.save(dir.filePath(QStringLiteral("rot.png"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("rot.png")), dir.filePath(QStringLiteral("verweis.png"))));
    const QByteArray rohr = QFile::encodeName(dir.filePath(QStringLiteral("rohr.png")));
    QCOMPARE(::mkfifo(rohr.constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner.png")));
    const QString pfad = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);

    // A reader that waits on the pipe is set free after ten seconds by
    // opening its other end, and the test fails: no test hangs.
    std::mutex m;
    std::condition_variable cv;
    bool fertig = false, befreit = false;
    std::thread wache([&] {
        std::unique_lock<std::mutex> sperre(m);
        if (cv.wait_for(sperre, std::chrono::seconds(10), [&] { return fertig; }))
            return;
        befreit = true;
        while (!fertig) {
            const int fd = ::open(rohr.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            cv.wait_for(sperre, std::chrono::milliseconds(100), [&] { return fertig; });
        }
    });
    QtFlaeche f(300, 300, 200, 200);
    const bool ergebnis = f.Bild(tRechteck{10, 10, 110, 110}, pfad.toStdString());
    {
        std::lock_guard<std::mutex> sperre(m);
        fertig = true;
    }
    cv.notify_all();
    wache.join();
    QVERIFY2(!befreit, "Das Bild wartete auf die FIFO.");
    QCOMPARE(ergebnis, gezeichnet);
    QCOMPARE(f.Bildspeicher().pixelColor(50, 50), gezeichnet ? QColor(Qt::red) : QColor(Qt::white));
}

void TestAufbereiter::flaecheAmRand()
{
    // Whatever a caller gives, the Qt surface computes and keeps positions
    // on the device range, and a font taller than a page still measures.
    QtFlaeche f(300, 300, 200, 200);
    tSchrift riesig;
    riesig.Groesse = 32767;
    f.SchriftSetzen(riesig, 2400);
    QVERIFY2(f.TextHoehe("Xy") > 0, qPrintable(QString::number(f.TextHoehe("Xy"))));
    QVERIFY(f.TextBreite("Xy") > 0);
    f.Rechteck(tRechteck{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
    f.Ellipse(tRechteck{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    f.TextImRechteck(tRechteck{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX, "x");
    f.TextAus(INT32_MAX, INT32_MAX, "WWWW");
    int32_t x = 0, y = 0;
    f.StiftPosition(x, y);
    QCOMPARE(x, MaxGeraetestelle);
    QCOMPARE(y, MaxGeraetestelle);
    f.BewegeZu(INT32_MAX, INT32_MIN);
    f.LinieZu(INT32_MIN, INT32_MAX);
    f.StiftPosition(x, y);
    QCOMPARE(x, -MaxGeraetestelle);
    QCOMPARE(y, MaxGeraetestelle);
}

namespace {

// A command file whose page 2 changes font, pen and margins in its middle,
// whose page 3 sets none of them (it draws with what page 2 left), and
// whose page 4 changes them again.
const std::vector<std::string> wechselndeSeiten = {
    "Rand;6;6;6;6",
    "T;10;50;Seite 1",
    "lf",
    "L;10;50",
    "ff",
    "T;10;50;Seite 2 vorher",
    "Font;Times New Roman;B;14",
    "FontC;255",
    "PenC;255",
    "PenPt;3",
    "Rand;10;10;10;10",
    "lf",
    "T;10;50;Seite 2 nachher",
    "L;10;50",
    "ff",
    "T;10;50;Seite 3",
    "lf",
    "L;10;50",
    "TO;20;ohne Kasten",
    "ff",
    "Font;Courier New;I;8",
    "FontC;16711680",
    "PenC;16711680",
    "PenPt;5",
    "Rand;20;20;20;20",
    "T;10;50;Seite 4",
    "L;10;50",
};

// The drawing calls of a surface, page by page: a page ends where the
// marker calls list says ("Blatt" on a printer; the counts noted at each
// "ff" while composing). Pen changes are left out, the pen each call draws
// with is part of the call.
QList<QStringList> seitenweise(const QStringList& aufrufe, const std::vector<qsizetype>& grenzen = {})
{
    QList<QStringList> seiten(1);
    for (qsizetype i = 0; i < aufrufe.size(); ++i) {
        while (std::size_t(seiten.size() - 1) < grenzen.size() && i == grenzen[std::size_t(seiten.size() - 1)])
            seiten.append(QStringList());
        const QString& a = aufrufe[i];
        if (a == QLatin1String("Blatt"))
            seiten.append(QStringList());
        else if (!a.startsWith(QLatin1String("Stift ")) && a != QLatin1String("Leeren"))
            seiten.last() << a;
    }
    return seiten;
}

enum class tWeg { Vorschau, Zoom, Bereich, AlleSeiten, AufEinmal };

}  // namespace

void TestAufbereiter::seiteGleichAufJedemWeg_data()
{
    QTest::addColumn<tWeg>("weg");
    QTest::addColumn<int>("vorher");  // the page shown before
    QTest::addColumn<int>("seite");
    QTest::addColumn<QString>("ursprung");  // on paper: the page's margins
    QTest::newRow("Seite 3 nach Seite 1") << tWeg::Vorschau << 1 << 3 << "";
    QTest::newRow("Seite 3 nach Seite 2") << tWeg::Vorschau << 2 << 3 << "";
    QTest::newRow("Seite 3 nach Seite 4") << tWeg::Vorschau << 4 << 3 << "";
    QTest::newRow("Seite 1 nach Seite 4") << tWeg::Vorschau << 4 << 1 << "";
    QTest::newRow("Seite 2 neu gezeichnet (Zoom)") << tWeg::Zoom << 2 << 2 << "";
    // 10 mm at 300 dpi = 119, less the printing offset of 50; 6 mm = 71.
    QTest::newRow("Seite 3 gedruckt, 3 bis 3") << tWeg::Bereich << 1 << 3 << "69,69";
    QTest::newRow("Seite 1 gedruckt, 1 bis 1") << tWeg::Bereich << 4 << 1 << "21,21";
    QTest::newRow("Seite 3 mit allen Seiten gedruckt") << tWeg::AlleSeiten << 4 << 3 << "69,69";
    QTest::newRow("Seite 3, alle Seiten auf einmal") << tWeg::AufEinmal << 1 << 3 << "69,69";
    QTest::newRow("Seite 1, alle Seiten auf einmal") << tWeg::AufEinmal << 4 << 1 << "21,21";
}

void TestAufbereiter::seiteGleichAufJedemWeg()
{
    QFETCH(tWeg, weg);
    QFETCH(int, vorher);
    QFETCH(int, seite);
    QFETCH(QString, ursprung);
    Aufbau a;
    for (Testflaeche* f : {&a.temp, &a.vorschau, &a.drucker.job})
        f->zustandNotieren = true;
    TAufbereiter& p = *a.prn;
    // What the composition drew is what every page must look like again.
    p.BeginOutput(false);
    std::vector<qsizetype> seitenenden;
    for (const std::string& zeile : wechselndeSeiten) {
        if (zeile == "ff")
            seitenenden.push_back(a.temp.aufrufe.size());
        p.Command(zeile);
    }
    const QList<QStringList> komponiert = seitenweise(a.temp.aufrufe, seitenenden);
    p.EndOutput();
    QCOMPARE(int(p.PageCount), 4);
    QCOMPARE(komponiert.size(), 4);
    // The fixture shows the fault: page 3 draws in page 2's font and pen.
    QVERIFY(komponiert[2][0].contains(QLatin1String("Schrift Times New Roman,B,14,255 @300 | Stift 255,0,3")));
    QVERIFY(komponiert[0][0].contains(QLatin1String("Schrift Arial,,10,0 @300 | Stift 0,0,1")));

    p.SeiteZeigen(vorher);
    a.vorschau.aufrufe.clear();
    a.drucker.job.aufrufe.clear();
    QList<QStringList> gezeichnet;
    switch (weg) {
    case tWeg::Vorschau:
        p.SeiteZeigen(seite);
        gezeichnet = seitenweise(a.vorschau.aufrufe);
        break;
    case tWeg::Zoom:
        p.ZoomAnwenden(1.0);
        gezeichnet = seitenweise(a.vorschau.aufrufe);
        break;
    case tWeg::Bereich:
        p.PrintJournal(TAufbereiter::tDruckbereich::VonBis, seite, seite, 1);
        gezeichnet = seitenweise(a.drucker.job.aufrufe);
        break;
    case tWeg::AlleSeiten:
        p.PrintJournal(TAufbereiter::tDruckbereich::Alle, 0, 0, 1);
        gezeichnet = seitenweise(a.drucker.job.aufrufe).mid(seite - 1);
        break;
    case tWeg::AufEinmal:
        p.AlleSeitenDrucken();
        gezeichnet = seitenweise(a.drucker.job.aufrufe).mid(seite - 1);
        break;
    }
    QVERIFY(!gezeichnet.isEmpty());
    QStringList erwartet = komponiert[seite - 1];
    if (!ursprung.isEmpty())
        for (QString& z : erwartet)
            z += QStringLiteral(" | Ursprung ") + ursprung;
    QCOMPARE(gezeichnet.first(), erwartet);
    if (weg == tWeg::Bereich || weg == tWeg::AlleSeiten) {
        // Back in the preview, the page shown before is drawn as composed.
        QCOMPARE(int(p.SelectedPage), vorher);
        a.vorschau.aufrufe.clear();
        p.RedrawPage();
        QCOMPARE(seitenweise(a.vorschau.aufrufe).first(), komponiert[vorher - 1]);
    }
}

void TestAufbereiter::druckdateiName_data()
{
    QTest::addColumn<QByteArray>("titel");  // Windows-1252
    QTest::addColumn<QString>("name");
    QTest::newRow("Bericht") << QByteArray("Bilanz") << "Bilanz 2027-01-03.pdf";
    QTest::newRow("Umlaut") << QByteArray("Mandant pr\xFC"
                                          "fen")
                            << "Mandant prüfen 2027-01-03.pdf";
    QTest::newRow("in einen anderen Ordner") << QByteArray("../a/b") << "-.-a-b 2027-01-03.pdf";
    QTest::newRow("Zeichen fremder Systeme") << QByteArray("a:b*c?\"d<e>f|g\\h") << "a-b-c--d-e-f-g-h 2027-01-03.pdf";
    QTest::newRow("Steuerzeichen") << QByteArray("a\tb\nc") << "a-b-c 2027-01-03.pdf";
    QTest::newRow("versteckt") << QByteArray(".Bilanz") << "-Bilanz 2027-01-03.pdf";
    QTest::newRow("Leerzeichen aussen") << QByteArray("  Journal ") << "Journal 2027-01-03.pdf";
    QTest::newRow("ohne Titel") << QByteArray("") << "Ausdruck 2027-01-03.pdf";
    QTest::newRow("nur Leerzeichen") << QByteArray("   ") << "Ausdruck 2027-01-03.pdf";
}

void TestAufbereiter::druckdateiName()
{
    // The name a printout into a file is offered under: the title and the
    // day, a name of one file in the folder the user chooses.
    QFETCH(QByteArray, titel);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(DruckdateiName(titel.toStdString(), DatumKodieren(2027, 1, 3))), name);
}

void TestAufbereiter::druckdatei_data()
{
    QTest::addColumn<QString>("ziel");       // in the test's folder; "alt" holds "alter Ausdruck"
    QTest::addColumn<bool>("vollstaendig");  // the printer wrote it whole
    QTest::addColumn<QString>("meldung");    // empty: none
    QTest::addColumn<QByteArray>("danach");  // the target's content afterwards
    QTest::newRow("neue Datei") << "neu" << true << "" << QByteArray("neuer Ausdruck");
    QTest::newRow("ersetzt") << "alt" << true << "" << QByteArray("neuer Ausdruck");
    QTest::newRow("nicht ganz geschrieben")
        << "alt" << false << "Die Datei \"%1\" wurde nicht geschrieben." << QByteArray("alter Ausdruck");
    QTest::newRow("Ziel ist ein Ordner") << "ordner" << true << "Die Datei \"%1\" wurde nicht geschrieben."
                                         << QByteArray();
    QTest::newRow("Ordner fehlt") << "fehlt/neu" << true << "Die Datei \"%1\" kann nicht angelegt werden."
                                  << QByteArray();
}

void TestAufbereiter::druckdatei()
{
    // A printout is written beside its file and takes its name only when
    // it is whole; whatever goes wrong, the folder holds nothing else
    // afterwards and an old file is as it was.
    QFETCH(QString, ziel);
    QFETCH(bool, vollstaendig);
    QFETCH(QString, meldung);
    QFETCH(QByteArray, danach);
    Testordner o;
    QVERIFY(QDir(o.dir.path()).mkdir(QStringLiteral("ordner")));
    {
        QFile alt(o.pfad(QStringLiteral("alt")));
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("alter Ausdruck");
    }
    const QStringList vorher = QDir(o.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const std::string pfad = o.datei(ziel.toStdString());
    SkriptBoxen boxen;
    {
        tDruckdatei d;
        if (d.Anlegen(pfad)) {
            QFile teil(QString::fromStdString(d.Zwischenname()));
            QVERIFY(teil.open(QIODevice::WriteOnly));
            teil.write("neuer Ausdruck");
            teil.close();
            QCOMPARE(d.Uebernehmen(vollstaendig), meldung.isEmpty());
        }
    }
    QCOMPARE(boxen.Protokoll(),
             meldung.isEmpty() ? QString() : QStringLiteral("Fehler: ") + meldung.arg(QString::fromStdString(pfad)));
    QStringList erwartet = vorher;
    if (ziel == QLatin1String("neu") && meldung.isEmpty())
        erwartet << ziel;
    erwartet.sort();
    QCOMPARE(QDir(o.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             erwartet);
    QFile inhalt(QString::fromStdString(pfad));
    if (!danach.isNull()) {
        QVERIFY(inhalt.open(QIODevice::ReadOnly));
        QCOMPARE(inhalt.readAll(), danach);
    }
}

QTEST_MAIN(TestAufbereiter)
#include "tst_aufbereiter.moc"
