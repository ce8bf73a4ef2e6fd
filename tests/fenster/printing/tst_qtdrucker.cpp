// Composing for the printer on the real Qt printer: a two-page report
// printed to a PDF file, read back with pdfinfo and pdftotext (and drawn
// with pdftoppm); printouts into a file of the user's choice.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QPrinterInfo>

#include <algorithm>

#include "Testhilfen.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "printing/Prnform2.h"
#include "printing/QtDrucker.h"
#include "printing/QtFlaeche.h"

class TestQtDrucker : public QObject {
    Q_OBJECT

private slots:
    void druckMitMetrikDesDruckers();
    void zweiSeitenAlsPdf();
    void bildschirmMitJournal();
    void ohneDruckerInPdfDatei_data();
    void ohneDruckerInPdfDatei();
    void journalDrucken_data();
    void journalDrucken();
    void ersteLinieWieDieAnderen();
    void kopienInEinerDatei();
    void abgebrochenBleibtDieAlteDatei();
};

namespace {

// The printer service of the program on a PDF printer, with every job
// written to a file of its own (job1.pdf, job2.pdf ...).
class JobDateien final : public Druckerdienst {
public:
    JobDateien(QPrinter& drucker, const QString& ordner) : drucker_(drucker), dienst_(drucker), ordner_(ordner) {}
    // One entry per JobBeginnen call, in call order. The name goes in before the service is asked,
    // so a job that fails to begin counts too.
    QStringList dateien;

    bool Querformat() override { return dienst_.Querformat(); }
    bool Aufloesung(int& x, int& y) override { return dienst_.Aufloesung(x, y); }
    bool Seitengroesse(int32_t& b, int32_t& h) override { return dienst_.Seitengroesse(b, h); }
    bool Druckversatz(int32_t& x, int32_t& y) override { return dienst_.Druckversatz(x, y); }
    void UrsprungVerschieben(int32_t x, int32_t y) override { dienst_.UrsprungVerschieben(x, y); }
    bool JobBeginnen(const std::string& titel) override
    {
        // The number comes from the list before the new name is in it: an empty list gives
        // job1.pdf, one entry gives job2.pdf. The name must reach the printer ahead of
        // JobBeginnen, since a QPrinter takes no new output file while it is printing.
        dateien << QDir(ordner_).filePath(QStringLiteral("job%1.pdf").arg(dateien.size() + 1));
        drucker_.setOutputFileName(dateien.constLast());
        return dienst_.JobBeginnen(titel);
    }
    Zeichenflaeche* JobFlaeche() override { return dienst_.JobFlaeche(); }
    bool NeuesBlatt() override { return dienst_.NeuesBlatt(); }
    void JobBeenden() override { dienst_.JobBeenden(); }
    void JobAbbrechen() override { dienst_.JobAbbrechen(); }
    Zeichenflaeche* Messflaeche() override { return dienst_.Messflaeche(); }

private:
    // Held by reference: the caller's printer must outlive this object. dienst_ is built on the
    // same printer, so the file name set here is the one its job writes to.
    QPrinter& drucker_;
    QtDruckerdienst dienst_;
    QString ordner_;
};

// A printer of 300 dpi on A4 that prints into the PDF file datei.
void alsPdf(QPrinter& drucker, const QString& datei)
{
    drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setOutputFileName(datei);
    // At 300 dpi A4 is 210 / 25.4 * 300 = 2480 dots wide and 3508 high, the size the tests give
    // their scratch surface.
    drucker.setResolution(300);
    drucker.setPageSize(QPageSize(QPageSize::A4));
}

// Page 1 of a PDF file drawn in grey at dpi dots per inch (pdftoppm of
// poppler-utils); a null image when it cannot be drawn.
QImage pdfBild(const QString& pdf, int dpi)
{
    QTemporaryDir ordner;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
             ordner.filePath(QStringLiteral("seite"))});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QStringList bilder = QDir(ordner.path()).entryList({QStringLiteral("seite*")});
    return bilder.isEmpty() ? QImage() : QImage(ordner.filePath(bilder.constFirst()));
}

// Five pages "Bericht Seite 1" to "Bericht Seite 5", composed for the screen
// as the report dokument.
void fuenfSeiten(TAufbereiter& p, const std::string& dokument)
{
    p.Dokumentname = dokument;
    p.BeginOutput(false);
    for (int seite = 1; seite <= 5; ++seite) {
        if (seite > 1)
            p.FormFeed();
        p.Text(10, 80, "Bericht Seite " + std::to_string(seite));
    }
    p.EndOutput();
}

// The files of a folder, hidden ones too.
QStringList dateienIn(const QString& ordner) { return QDir(ordner).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The scripted file dialog in place of the program's while it lives.
struct Wahl {
    SkriptDateiwahl wahl;
    Dateiwahl* vorher = Dienste().dateiwahl;
    Wahl() { Dienste().dateiwahl = &wahl; }
    ~Wahl() { Dienste().dateiwahl = vorher; }
};

}  // namespace

void TestQtDrucker::druckMitMetrikDesDruckers()
{
    QPrinter drucker(QPrinter::HighResolution);
    drucker.setResolution(300);
    drucker.setPageSize(QPageSize(QPageSize::A4));
    drucker.setPageOrientation(QPageLayout::Portrait);
    QtDruckerdienst dienst(drucker);
    int x = 0, y = 0;
    QVERIFY(dienst.Aufloesung(x, y));
    QCOMPARE(x, 300);
    int32_t b = 0, h = 0;
    QVERIFY(dienst.Seitengroesse(b, h));
    // A4 is 2480 x 3508 dots at 300 dpi; the printable area lies inside.
    QVERIFY(b > 2000 && b <= 2480);
    QVERIFY(h > 3000 && h <= 3508);
    QVERIFY(!dienst.Querformat());
    // No job has begun here: the service must hand out a surface to measure on before that, with
    // the resolution and width it reports itself.
    Zeichenflaeche* mess = dienst.Messflaeche();
    QVERIFY(mess);
    QCOMPARE(mess->AufloesungX(), 300);
    QCOMPARE(mess->Breite(), b);
    tSchrift arial;
    arial.Groesse = 12;
    mess->SchriftSetzen(arial, 300);
    // A 12-point line is about 50 dots high at 300 dpi.
    QVERIFY(mess->TextHoehe("Hg") > 35 && mess->TextHoehe("Hg") < 75);
    // The orientation changes on the printer after the service was made, so the service has to ask
    // the printer again rather than keep what it found at first.
    drucker.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(dienst.Querformat());
}

void TestQtDrucker::zweiSeitenAlsPdf()
{
    // Declared ahead of the printer so that it is destroyed after it: leaving the test deletes the
    // folder with the PDF once the printer is gone.
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
    QPrinter drucker(QPrinter::HighResolution);
    alsPdf(drucker, pdf);
    QtDruckerdienst dienst(drucker);
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    TAufbereiter p({&vorschau, &scratch, &dienst, [] { return std::make_unique<Journaldatei>(); }});
    p.Command("Rand;6;6;6;6");
    // With true the composer writes straight into a print job, and Printing stays set until
    // EndOutput. The file is read after that, as a PDF is complete when its job has ended.
    p.BeginOutput(true);
    QVERIFY(p.Printing);
    p.Text(10, 50, "Bilanz per 31.12.1997");
    p.FormFeed();
    p.Text(10, 50, "Erfolgsrechnung Seite zwei");
    p.EndOutput();
    QVERIFY(!p.Printing);

    const int n = pdfSeiten(pdf);
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(n, 2);
    const QString inhalt = pdfText(pdf);
    // A null text means the tool gave nothing at all. An empty but non-null text passes here and
    // fails at the next checks, which show what was read.
    QVERIFY2(!inhalt.isNull(), "pdftotext fehlt (Paket poppler-utils)");
    QVERIFY2(inhalt.contains(QLatin1String("Bilanz per 31.12.1997")), qPrintable(inhalt));
    QVERIFY2(inhalt.contains(QLatin1String("Erfolgsrechnung Seite zwei")), qPrintable(inhalt));
}

void TestQtDrucker::bildschirmMitJournal()
{
    // The program's page window: a screen composition recorded in a
    // temporary file of the system's temporary folder, found again by page.
    TPrn& p = Prn();
    p.BeginOutput(false);
    p.Text(10, 50, "Journal Seite eins");
    p.FormFeed();
    p.Text(10, 50, "Journal Seite zwei");
    p.EndOutput();
    const QString name = QString::fromStdString(p.JournalName());
    QVERIFY(!name.isEmpty());
    QVERIFY(QFile::exists(name));
    QVERIFY(name.startsWith(QDir::tempPath()));
    QCOMPARE(int(p.PageCount), 2);
    p.SeiteZeigen(2);
    bool gefunden = false;
    for (const std::string& zeile : p.Seitenliste())
        gefunden |= zeile.find("Journal Seite zwei") != std::string::npos;
    QVERIFY(gefunden);
    p.JournalLoeschen();
    QVERIFY(!QFile::exists(name));
}

void TestQtDrucker::ohneDruckerInPdfDatei_data()
{
    QTest::addColumn<bool>("gewaehlt");
    QTest::newRow("Datei gewählt") << true;
    QTest::newRow("Auswahl abgebrochen") << false;
}

void TestQtDrucker::ohneDruckerInPdfDatei()
{
    QFETCH(bool, gewaehlt);
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("dieses System hat Drucker");
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("gewaehlt.pdf"));
    SkriptDateiwahl wahl;
    wahl.namen.push_back(gewaehlt ? pdf : QString());
    Dateiwahl* vorher = Dienste().dateiwahl;
    Dienste().dateiwahl = &wahl;
    QPrinter drucker(QPrinter::HighResolution);
    QtDruckerdienst dienst(drucker);
    const bool begonnen = dienst.JobBeginnen("Mero-Daten");
    if (begonnen) {
        dienst.JobFlaeche()->TextAus(100, 100, "Ohne Drucker");
        dienst.JobBeenden();
    }
    Dienste().dateiwahl = vorher;
    QCOMPARE(wahl.aufrufe.size(), 1);
    QVERIFY2(wahl.aufrufe[0].contains(QLatin1String("*.pdf")), qPrintable(wahl.aufrufe[0]));
    QCOMPARE(begonnen, gewaehlt);
    QCOMPARE(QFile::exists(pdf), gewaehlt);
    // The printer does not keep the file: the next printout asks again.
    QCOMPARE(drucker.outputFileName(), QString());
    QCOMPARE(dateienIn(ordner.path()), gewaehlt ? QStringList{QStringLiteral("gewaehlt.pdf")} : QStringList());
}

void TestQtDrucker::journalDrucken_data()
{
    QTest::addColumn<int>("bereich");
    QTest::addColumn<int>("von");
    QTest::addColumn<int>("bis");
    QTest::addColumn<int>("kopien");
    QTest::addColumn<int>("gezeigt");
    // Per job, the pages printed ("2,3": page 2 on the first sheet).
    QTest::addColumn<QStringList>("jobs");

    using B = TAufbereiter::tDruckbereich;
    // Each copy is a job of its own, so two copies of pages 2 to 3 give two files of two pages.
    QTest::newRow("Seiten 2 bis 3, zwei Kopien") << int(B::VonBis) << 2 << 3 << 2 << 1 << QStringList{"2,3", "2,3"};
    QTest::newRow("aktuelle Seite") << int(B::AktuelleSeite) << 0 << 0 << 1 << 4 << QStringList{"4"};
    QTest::newRow("alle Seiten") << int(B::Alle) << 2 << 3 << 1 << 2 << QStringList{"1,2,3,4,5"};
    // A 0 leaves that end of the range open: from 0 to 2 prints 1 and 2, from 4 to 0 prints 4 and
    // 5.
    QTest::newRow("von offen") << int(B::VonBis) << 0 << 2 << 1 << 1 << QStringList{"1,2"};
    QTest::newRow("bis offen") << int(B::VonBis) << 4 << 0 << 1 << 1 << QStringList{"4,5"};
    QTest::newRow("letzte Seite allein") << int(B::VonBis) << 5 << 5 << 1 << 1 << QStringList{"5"};
    QTest::newRow("keine Kopie") << int(B::VonBis) << 2 << 3 << 0 << 3 << QStringList{};
    QTest::newRow("negative Kopien") << int(B::Alle) << 0 << 0 << -1 << 2 << QStringList{};
}

void TestQtDrucker::journalDrucken()
{
    QFETCH(int, bereich);
    QFETCH(int, von);
    QFETCH(int, bis);
    QFETCH(int, kopien);
    QFETCH(int, gezeigt);
    QFETCH(QStringList, jobs);

    QTemporaryDir ordner;
    QPrinter drucker(QPrinter::HighResolution);
    alsPdf(drucker, ordner.filePath(QStringLiteral("leer.pdf")));
    JobDateien dienst(drucker, ordner.path());
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    TAufbereiter p({&vorschau, &scratch, &dienst, [] { return std::make_unique<Journaldatei>(); }});
    p.BeginOutput(false);
    for (int seite = 1; seite <= 5; ++seite) {
        if (seite > 1)
            p.FormFeed();
        p.Text(10, 80, "Bericht Seite " + std::to_string(seite));
    }
    p.EndOutput();
    QCOMPARE(int(p.PageCount), 5);
    const std::string journal = p.JournalName();
    p.SeiteZeigen(gezeigt);
    // A copy, taken before printing, to show afterwards that the composer came back to this page
    // with the same content.
    const std::vector<std::string> vorher = p.Seitenliste();

    p.PrintJournal(TAufbereiter::tDruckbereich(bereich), von, bis, kopien);

    // Checked first, as the loop indexes dateien by jobs. With no copies both are empty, the loop
    // does not run and the checks on the preview remain.
    QCOMPARE(dienst.dateien.size(), jobs.size());
    for (int j = 0; j < jobs.size(); ++j) {
        const QStringList seiten = jobs[j].split(QLatin1Char(','));
        const int n = pdfSeiten(dienst.dateien[j]);
        if (n < 0)
            QSKIP("pdfinfo fehlt (Paket poppler-utils)");
        QCOMPARE(n, seiten.size());
        QStringList erwartet;
        for (const QString& s : seiten)
            erwartet << QStringLiteral("Bericht Seite ") + s;
        QCOMPARE(pdfTexte(dienst.dateien[j], true), erwartet);
    }
    // The preview is back on the page shown before, with its journal.
    QVERIFY(p.Previewing);
    QVERIFY(!p.Printing);
    QCOMPARE(int(p.SelectedPage), gezeigt);
    QCOMPARE(int(p.PageCount), 5);
    QCOMPARE(p.JournalName(), journal);
    QCOMPARE(p.Seitenliste(), vorher);
    QCOMPARE(QString::fromStdString(p.SeitenPanel), QStringLiteral("Seite: %1 von 5").arg(gezeigt));
}

void TestQtDrucker::ersteLinieWieDieAnderen()
{
    // Every rule of a page is drawn with the pen in force, the first one
    // (the top rule of every report) as well: the rules of the page look
    // alike, none a paler hairline.
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("linien.pdf"));
    QPrinter drucker(QPrinter::HighResolution);
    alsPdf(drucker, pdf);
    QtDruckerdienst dienst(drucker);
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    TAufbereiter p({&vorschau, &scratch, &dienst, [] { return std::make_unique<Journaldatei>(); }});
    p.BeginOutput(true);
    QVERIFY(p.Printing);
    p.PendingLineFeeds = 2;
    p.Line(15, 190);
    p.NewLine();
    p.Text(15, 40, "Titel");
    p.NewLine();
    p.Line(15, 190);
    p.NewLine();
    p.Line(15, 190);
    p.EndOutput();

    const QImage bild = pdfBild(pdf, 300);
    if (bild.isNull())
        QSKIP("pdftoppm fehlt (Paket poppler-utils)");
    // Down the column at 100 mm, right of the text: each rule a run of
    // rows, with its darkest grey.
    const int x = int(100 / 25.4 * 300);
    struct Lauf {
        int zeilen = 0;
        int dunkelste = 255;
    };
    QList<Lauf> linien;
    bool inLinie = false;
    for (int y = 0; y < bild.height(); ++y) {
        const int grau = qGray(bild.pixel(x, y));
        if (grau < 250) {
            if (!inLinie)
                linien.append(Lauf{});
            linien.last().zeilen++;
            linien.last().dunkelste = std::min(linien.last().dunkelste, grau);
        }
        inLinie = grau < 250;
    }
    QCOMPARE(linien.size(), 3);
    for (int i = 1; i < linien.size(); ++i) {
        QCOMPARE(linien[0].dunkelste, linien[i].dunkelste);
        QCOMPARE(linien[0].zeilen, linien[i].zeilen);
    }
}

void TestQtDrucker::kopienInEinerDatei()
{
    // A printer that prints into a file, as the program's windows use it:
    // the printout asks once for its file, offering the report's title and
    // the day, and its copies follow one another there.
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("kopien.pdf"));
    QPrinter drucker(QPrinter::HighResolution);
    alsPdf(drucker, QString());
    QtDruckerdienst dienst(drucker, true);
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    TAufbereiter p({&vorschau, &scratch, &dienst, [] { return std::make_unique<Journaldatei>(); }});
    HeuteSetzen(DatumKodieren(2027, 1, 3));
    const auto heute = qScopeGuard([] { HeuteSetzen(0); });
    fuenfSeiten(p, "Journal");
    Wahl w;
    w.wahl.namen = {pdf};

    p.PrintJournal(TAufbereiter::tDruckbereich::VonBis, 2, 3, 2);

    QCOMPARE(w.wahl.aufrufe.size(), 1);
    QVERIFY2(w.wahl.aufrufe[0].endsWith(QStringLiteral(" | Journal 2027-01-03.pdf")), qPrintable(w.wahl.aufrufe[0]));
    QCOMPARE(dateienIn(ordner.path()), QStringList{QStringLiteral("kopien.pdf")});
    QCOMPARE(drucker.outputFileName(), QString());
    // Readable as any new file of the user's, though written beside first.
    QFile neu(ordner.filePath(QStringLiteral("neu")));
    QVERIFY(neu.open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(pdf).permissions(), neu.permissions());
    neu.remove();
    const int n = pdfSeiten(pdf);
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(pdfTexte(pdf, true),
             (QStringList{"Bericht Seite 2", "Bericht Seite 3", "Bericht Seite 2", "Bericht Seite 3"}));
    // The next printout asks again.
    w.wahl.namen = {QString()};
    p.PrintJournal(TAufbereiter::tDruckbereich::Alle, 0, 0, 1);
    QCOMPARE(w.wahl.aufrufe.size(), 2);
}

void TestQtDrucker::abgebrochenBleibtDieAlteDatei()
{
    // A printout replaces a file only when it is complete: cancelled half
    // way, it leaves the old file as it was, and nothing beside it.
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
    {
        QFile alt(pdf);
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("der alte Ausdruck");
    }
    QPrinter drucker(QPrinter::HighResolution);
    alsPdf(drucker, QString());
    QtDruckerdienst dienst(drucker, true);
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    TAufbereiter p({&vorschau, &scratch, &dienst, [] { return std::make_unique<Journaldatei>(); }});
    fuenfSeiten(p, "Bilanz");
    Wahl w;
    w.wahl.namen = {pdf};
    SkriptBoxen boxen;
    boxen.antworten = {true};
    {
        Protokollanzeige fortschritt;
        fortschritt.abbrechenNach = 2;
        p.PrintJournal(TAufbereiter::tDruckbereich::Alle, 0, 0, 1);
    }
    QCOMPARE(boxen.Protokoll(), QStringLiteral("JaNein: Die Datei \"%1\" existiert bereits. Ersetzen?").arg(pdf));
    QCOMPARE(dateienIn(ordner.path()), QStringList{QStringLiteral("bericht.pdf")});
    QFile alt(pdf);
    QVERIFY(alt.open(QIODevice::ReadOnly));
    QCOMPARE(alt.readAll(), QByteArray("der alte Ausdruck"));
    QVERIFY(p.Previewing);
}

QTEST_MAIN(TestQtDrucker)
#include "tst_qtdrucker.moc"
