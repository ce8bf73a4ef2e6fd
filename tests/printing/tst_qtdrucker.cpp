// Composing for the printer on the real Qt printer: a two-page report
// printed to a PDF file, read back with pdfinfo and pdftotext.
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "printing/Aufbereiter.h"
#include "printing/Prnform2.h"
#include "printing/QtDrucker.h"
#include "printing/QtFlaeche.h"

// Works with a real QPrinter: first the sizes and metrics the printer service reports, then a
// whole print run into a PDF, and last the program's own composer recording for the screen.
class TestQtDrucker : public QObject {
    Q_OBJECT

private slots:
    void druckMitMetrikDesDruckers();
    void zweiSeitenAlsPdf();
    void bildschirmMitJournal();
};

void TestQtDrucker::druckMitMetrikDesDruckers()
{
    QPrinter drucker(QPrinter::HighResolution);
    // The resolution is set by hand because the numbers below hold for 300 dpi only: A4 is 210 mm
    // wide, and 210 / 25.4 * 300 gives 2480.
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
    Zeichenflaeche* mess = dienst.Messflaeche();
    QVERIFY(mess);
    QCOMPARE(mess->AufloesungX(), 300);
    QCOMPARE(mess->Breite(), b);
    tSchrift arial;
    arial.Groesse = 12;
    mess->SchriftSetzen(arial, 300);
    // A 12-point line is about 50 dots high at 300 dpi.
    QVERIFY(mess->TextHoehe("Hg") > 35 && mess->TextHoehe("Hg") < 75);
    // The service was built while the printer was upright, so this shows that it follows a later
    // change instead of keeping its first answer.
    drucker.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(dienst.Querformat());
}

void TestQtDrucker::zweiSeitenAlsPdf()
{
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
    QPrinter drucker(QPrinter::HighResolution);
    drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setOutputFileName(pdf);
    drucker.setResolution(300);
    drucker.setPageSize(QPageSize(QPageSize::A4));
    QtDruckerdienst dienst(drucker);
    QtFlaeche vorschau(96, 96, 800, 1100);
    QtFlaeche scratch(300, 300, 2480, 3508, false);
    tAufbereiterUmgebung u;
    // The composer is given the addresses of these surfaces and of the service, so they are
    // declared before it and destroyed after it.
    u.Vorschau = &vorschau;
    u.TempPrn = &scratch;
    u.Drucker = &dienst;
    u.NeuesJournal = [] { return std::make_unique<Journaldatei>(); };
    TAufbereiter p(u);
    p.Command("Rand;6;6;6;6");
    p.BeginOutput(true);
    QVERIFY(p.Printing);
    p.Text(10, 50, "Bilanz per 31.12.1997");
    p.FormFeed();
    p.Text(10, 50, "Erfolgsrechnung Seite zwei");
    // The output has to be ended first: a PDF is complete only once its printing is finished, and
    // the tools below read the file from disk.
    p.EndOutput();
    QVERIFY(!p.Printing);

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // A missing tool skips the rest instead of failing it; the checks of the print run above still
    // had to hold.
    if (!info.waitForStarted())
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QVERIFY(info.waitForFinished());
    const QString ausgabe = QString::fromUtf8(info.readAllStandardOutput());
    // The word boundary keeps a count such as 20 from passing as 2.
    QVERIFY2(ausgabe.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(ausgabe));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString inhalt = QString::fromUtf8(text.readAllStandardOutput());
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
    // A copy of the name, so that the file can still be looked for after the journal is deleted.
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

// QPrinter and the fonts need a GUI application object, so a main with only a core application
// will not do here.
QTEST_MAIN(TestQtDrucker)
#include "tst_qtdrucker.moc"
