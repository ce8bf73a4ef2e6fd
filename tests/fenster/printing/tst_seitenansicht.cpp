// The page window "Seitenansicht": a five-page composition on the
// program's printer (a PDF printer with a printable area of 8 x 11 inches
// at 300 dpi), paged, zoomed, jumped in and printed through its controls
// and its keys; every printout asks for its PDF file (a scripted file
// dialog); the boxes and dialogs it opens belong to it.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Testhilfen.h"
#include "common/Datum.h"
#include "plattform/Hilfe.h"
#include "plattform/Texte.h"
#include "printing/Druckdatei.h"
#include "printing/Prnform2.h"
#include "printing/QtFlaeche.h"
#include "plattform/Plattform.h"

// Drives the one page window that Prn() hands out, shared by all tests here, and finds its
// controls by object name. Before each test init() clears the old printout and lays in scripted
// answers for the file dialog; the test then composes a report with aufbereiten(), works the
// controls and compares the page number, the page list of the preview and the text of the PDF
// file. Since window, printer and services outlive a single test, what a test changes in the
// print-range fields, the zoom or the services has to be put back, or a later test starts from it.
class TestSeitenansicht : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once, init() and cleanup() around
    // each test and each data row. A slot ending in _data fills the rows for the slot of the same
    // name without the ending, so the two must be renamed together.
    void initTestCase();
    void init();
    void cleanup();
    void fensterNachDerAufbereitung();
    void seitenpanel_data();
    void seitenpanel();
    void zoomlisteUndBalkenImGleichschritt_data();
    void zoomlisteUndBalkenImGleichschritt();
    void blaettern_data();
    void blaettern();
    void geheZuSeite_data();
    void geheZuSeite();
    void escapeSchliesst_data();
    void escapeSchliesst();
    void vonBisWaehltDenBereich();
    void keineKopieDrucktNichts();
    void bereichDrucken();
    void druckbereichMitTasten_data();
    void druckbereichMitTasten();
    void alleSeitenDrucken();
    void druckNichtBegonnen_data();
    void druckNichtBegonnen();
    void schmalesFenster();
    void vierzigtausendSeiten();
    void jederAusdruckFragtNachSeinerDatei();
    void druckbereichJedesBerichts();
    void bereichOhneSeite_data();
    void bereichOhneSeite();
    void dialogeGehoerenDerSeitenansicht();
    void hilfeTaste();

private:
    // Composes pages 1 to n, each with the text "Bericht Seite k", as the
    // report dokument.
    void aufbereiten(int seiten = 5, bool seitenwahl = true, const std::string& dokument = "Bericht");
    // Looks a control up by object name and type. A missing one ends the whole run through qFatal,
    // so callers use the result without a null check; QVERIFY would not do here, because it leaves
    // the function with a plain return and this one has to return a pointer.
    template <typename T> T* kind(const char* name)
    {
        T* w = Prn().findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("Steuerelement %s fehlt", name);
        return w;
    }
    // The same path for the whole run. As init() deletes the file first, finding it later proves
    // that the current test has printed.
    QString pdf() const { return ordner_.filePath(QStringLiteral("druck.pdf")); }
    // Lives as long as the test object and removes the folder with its files when that goes.
    QTemporaryDir ordner_;
    // The file dialog of the printouts: each one answers pdf().
    SkriptDateiwahl wahl_;
};

namespace {

// The texts of the page shown, from its page list.
QStringList vorschauTexte()
{
    QStringList texte;
    // Only lines starting with "T;" carry text; rfind with position 0 is a test of the prefix. The
    // text begins behind the third semicolon: in "T;10;80;Bericht Seite 1" the semicolons stand at
    // 1, 4 and 7, so the text is taken from 8. Later semicolons stay part of the text.
    for (const std::string& zeile : Prn().Seitenliste())
        if (zeile.rfind("T;", 0) == 0)
            texte << QString::fromStdString(zeile.substr(zeile.find(';', zeile.find(';', 2) + 1) + 1));
    return texte;
}

}  // namespace

// Sets up the shared printer for all tests. A failed check here makes Qt Test skip the test
// functions, so a screen with another resolution is reported once instead of as many wrong sizes.
void TestSeitenansicht::initTestCase()
{
    QPrinter& drucker = Drucker();
    drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setResolution(300);
    drucker.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch, QStringLiteral("8 x 11")));
    // Without margins the printable area is the whole sheet, 2400 x 3300 dots at 300 dpi. The page
    // sizes expected in seitenpanel_data() and schmalesFenster() rest on this.
    drucker.setPageMargins(QMarginsF(0, 0, 0, 0));
    drucker.setPageOrientation(QPageLayout::Portrait);
    QCOMPARE(Prn().windowTitle(), QStringLiteral("Seitenansicht"));
    // The sizes below are those of a 96 dpi screen.
    QCOMPARE(Prn().Viewer().AufloesungX(), 96);
}

// Gives each test and each row the same start: no PDF file, a printer without an output file, so
// that a printout has to ask for one, and empty records of the file dialog.
void TestSeitenansicht::init()
{
    QFile::remove(pdf());
    Drucker().setOutputFileName(QString());
    // Three answers are ready, so a printout that wrongly asks more than once still gets a file
    // and shows up in the number of calls.
    wahl_.namen.assign(3, pdf());
    wahl_.aufrufe.clear();
    wahl_.eltern.clear();
    // The services keep a pointer to the member, so whoever swaps the dialog during a test has to
    // put this one back.
    Dienste().dateiwahl = &wahl_;
    Prn().resize(1200, 900);
}

// Runs after a failed or skipped test too, so the next one does not find the window still open.
void TestSeitenansicht::cleanup() { Prn().close(); }

// Composes for the preview only; nothing reaches the printer until a test presses a print control.
// The report's title is set first, since the name offered for the PDF file is built from it.
void TestSeitenansicht::aufbereiten(int seiten, bool seitenwahl, const std::string& dokument)
{
    TPrn& p = Prn();
    p.Dokumentname = dokument;
    p.BeginOutput(false);
    // Decides what btPrint does later: with 1 it opens the print-range panel, with 0 it prints all
    // pages at once and closes the window, as alleSeitenDrucken() checks.
    p.Command(seitenwahl ? "seitesel;1" : "seitesel;0");
    for (int k = 1; k <= seiten; ++k) {
        // Page feeds stand between the pages only, four for five pages. The page counts expected
        // by the tests, such as "Seite: 1 von 5", depend on that.
        if (k > 1)
            p.FormFeed();
        p.Text(10, 80, "Bericht Seite " + std::to_string(k));
    }
    p.EndOutput();
}

// Nothing in the test shows the window, so the end of the composition alone has to bring it up,
// maximised, on page 1 and with the print-range panel closed.
void TestSeitenansicht::fensterNachDerAufbereitung()
{
    aufbereiten();
    TPrn& p = Prn();
    QVERIFY(p.isVisible());
    QVERIFY(p.isEnabled());
    QVERIFY(p.windowState() & Qt::WindowMaximized);
    QCOMPARE(kind<QLabel>("SeitenPanel")->text(), QStringLiteral("Seite: 1 von 5"));
    // Expected in the short format of the current locale, so the check does not depend on the
    // language of the system.
    QCOMPARE(kind<QLabel>("DatumPanel")->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 1")});
    QCOMPARE(kind<QLabel>("lbZoom")->buddy(), kind<QComboBox>("Zoomlist"));
    // The zoom list is no stop of the Tab key; its label names it as buddy, which is where a
    // label's shortcut sends the keyboard.
    QVERIFY(!(kind<QComboBox>("Zoomlist")->focusPolicy() & Qt::TabFocus));
    QVERIFY(!kind<QFrame>("drPanel")->isVisible());
    const QStringList hinweise{"erste Seite",      "vorherige Seite", "nächste Seite", "letzte Seite",
                               "gehe zu Seite...", "Drucken",         "Schliessen"};
    // Runs parallel to hinweise: a button and its tool tip share the index, so an entry added to
    // one list has to be added at the same place in the other.
    const char* knoepfe[] = {"btFirst", "btPrior", "btNext", "btLast", "btGoTo", "btPrint", "btClose"};
    for (int i = 0; i < hinweise.size(); ++i) {
        QCOMPARE(kind<QToolButton>(knoepfe[i])->toolTip(), hinweise[i]);
        QVERIFY(!kind<QToolButton>(knoepfe[i])->icon().isNull());
    }
    // Something is drawn on the page image.
    const QImage& bild = p.Viewer().Bildspeicher();
    // Stands in the condition of both loops, so the search ends at the first pixel that is not
    // white instead of walking the whole image.
    bool gezeichnet = false;
    for (int y = 0; y < bild.height() && !gezeichnet; ++y)
        for (int x = 0; x < bild.width() && !gezeichnet; ++x)
            gezeichnet = bild.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(gezeichnet);
}

// Expected size in pixels: inches times 96 dpi times zoom, plus 3. For 100 % that is 8 * 96 + 3 =
// 771 by 11 * 96 + 3 = 1059; for 50 % it is 384 + 3 = 387 by 528 + 3 = 531. The first column is
// the index in the zoom list.
void TestSeitenansicht::seitenpanel_data()
{
    QTest::addColumn<int>("eintrag");
    QTest::addColumn<QSize>("groesse");
    QTest::newRow("100%") << 15 << QSize(771, 1059);
    QTest::newRow("50%") << 5 << QSize(387, 531);
    QTest::newRow("25%") << 0 << QSize(195, 267);
    QTest::newRow("150%") << 25 << QSize(1155, 1587);
}

void TestSeitenansicht::seitenpanel()
{
    QFETCH(int, eintrag);
    QFETCH(QSize, groesse);
    aufbereiten();
    kind<QComboBox>("Zoomlist")->setCurrentIndex(eintrag);
    // The frame, the widget in it and the drawing surface have to agree on the size; with only one
    // of them zoomed the page would be cut off or leave a blank border.
    QCOMPARE(kind<QWidget>("ScrollBox1")->size(), groesse);
    QCOMPARE(kind<QWidget>("Viewer")->size(), groesse);
    QCOMPARE(QSize(Prn().Viewer().Breite(), Prn().Viewer().Hoehe()), groesse);
    auto* schatten = kind<QFrame>("Shadow");
    QVERIFY(schatten->isVisible());
    // The shadow is as large as the page and lies 3 pixels to the right and below, so it has to
    // follow each change of zoom.
    QCOMPARE(schatten->geometry(), kind<QWidget>("ScrollBox1")->geometry().translated(3, 3));
    // The page is drawn again at the new size: its text still shows.
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 1")});
    // The image is reset to 100 % for the next test.
    kind<QComboBox>("Zoomlist")->setCurrentIndex(15);
}

// List and bar share one position, from 0 to 25, in steps of 5 % starting at 25 %: position 7 is
// 25 + 7 * 5 = 60 %, position 25 is 150 %. No row uses 15, the 100 % the tests leave behind,
// because setting a control to the value it has already signals no change.
void TestSeitenansicht::zoomlisteUndBalkenImGleichschritt_data()
{
    QTest::addColumn<bool>("ueberListe");
    QTest::addColumn<int>("stellung");
    QTest::addColumn<QString>("eintrag");
    QTest::addColumn<double>("zoom");
    QTest::newRow("150% in der Liste") << true << 25 << "150%" << 1.5;
    QTest::newRow("Balken auf 0") << false << 0 << "25%" << 0.25;
    QTest::newRow("Balken auf 7") << false << 7 << "60%" << 0.6;
    QTest::newRow("75% in der Liste") << true << 10 << "75%" << 0.75;
}

void TestSeitenansicht::zoomlisteUndBalkenImGleichschritt()
{
    QFETCH(bool, ueberListe);
    QFETCH(int, stellung);
    QFETCH(QString, eintrag);
    QFETCH(double, zoom);
    aufbereiten();
    auto* liste = kind<QComboBox>("Zoomlist");
    auto* balken = kind<QScrollBar>("ZoomScroll");
    QCOMPARE(liste->count(), 26);
    QCOMPARE(balken->minimum(), 0);
    QCOMPARE(balken->maximum(), 25);
    QCOMPARE(balken->pageStep(), 4);
    // Only one of the two controls is moved; the checks below then read both, so each direction of
    // the coupling is covered by some row.
    if (ueberListe)
        liste->setCurrentIndex(liste->findText(eintrag));
    else
        balken->setValue(stellung);
    QCOMPARE(balken->value(), stellung);
    QCOMPARE(liste->currentText(), eintrag);
    // QCOMPARE allows doubles a tiny relative difference, so a zoom of 0.6 may come out of a
    // calculation.
    QCOMPARE(Prn().Zoom, zoom);
    QCOMPARE(Prn().ZoomY, zoom);
    // Moves the bar in the rows that used the list as well, and leaves the window at 100 % for the
    // tests that count on that size.
    balken->setValue(15);
    QCOMPARE(liste->currentText(), QStringLiteral("100%"));
}

// At either end of the report the buttons stay where they are and do not wrap round: "previous" on
// page 1 stays on 1, "next" on page 5 stays on 5.
void TestSeitenansicht::blaettern_data()
{
    QTest::addColumn<int>("vorher");
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<int>("nachher");
    QTest::newRow("erste auf Seite 1") << 1 << "btFirst" << 1;
    QTest::newRow("vorherige auf Seite 1") << 1 << "btPrior" << 1;
    QTest::newRow("erste von Seite 4") << 4 << "btFirst" << 1;
    QTest::newRow("vorherige von Seite 4") << 4 << "btPrior" << 3;
    QTest::newRow("nächste von Seite 1") << 1 << "btNext" << 2;
    QTest::newRow("nächste auf der letzten") << 5 << "btNext" << 5;
    QTest::newRow("letzte von Seite 2") << 2 << "btLast" << 5;
    QTest::newRow("letzte auf der letzten") << 5 << "btLast" << 5;
}

void TestSeitenansicht::blaettern()
{
    QFETCH(int, vorher);
    QFETCH(QString, knopf);
    QFETCH(int, nachher);
    aufbereiten();
    Prn().SeiteZeigen(vorher);
    QTest::mouseClick(kind<QToolButton>(qPrintable(knopf)), Qt::LeftButton);
    // Number, label and page content are checked separately, since a label could move on while the
    // old page is still drawn.
    QCOMPARE(int(Prn().SelectedPage), nachher);
    QCOMPARE(kind<QLabel>("SeitenPanel")->text(), QStringLiteral("Seite: %1 von 5").arg(nachher));
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite %1").arg(nachher)});
}

// Whole numbers outside the report are pulled to its nearest end: 0 and -4 give page 1, 99 gives
// page 5. Anything that is not a whole number, "4x" included, leaves the page as it was.
void TestSeitenansicht::geheZuSeite_data()
{
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<int>("seite");
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0 wird 1") << "0" << 1;
    QTest::newRow("negativ wird 1") << "-4" << 1;
    QTest::newRow("99 wird die letzte") << "99" << 5;
    QTest::newRow("Buchstaben") << "abc" << 2;
    QTest::newRow("leer") << "" << 2;
    QTest::newRow("Zahl mit Rest") << "4x" << 2;
}

void TestSeitenansicht::geheZuSeite()
{
    QFETCH(QString, antwort);
    QFETCH(int, seite);
    aufbereiten();
    // Starting on page 2 keeps the outcomes apart: a refused entry stays on 2, while one pulled
    // into range lands on 1 or 5.
    Prn().SeiteZeigen(2);
    SkriptBoxen boxen;
    // Has to be in place before the click, because the box is opened and answered while the click
    // is being handled.
    boxen.eingaben.push_back(antwort.toStdString());
    QTest::mouseClick(kind<QToolButton>("btGoTo"), Qt::LeftButton);
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY2(QString::fromStdString(boxen.gezeigt[0]).contains(QLatin1String("Bitte Seitenzahl eingeben")),
             qPrintable(boxen.Protokoll()));
    QCOMPARE(int(Prn().SelectedPage), seite);
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite %1").arg(seite)});
}

// The column names the control that gets the Esc key, empty for the window itself. The row btClose
// is the exception: there the button is clicked, with the same result expected.
void TestSeitenansicht::escapeSchliesst_data()
{
    QTest::addColumn<QString>("wo");
    QTest::newRow("Fenster") << "";
    QTest::newRow("Zoomliste") << "Zoomlist";
    QTest::newRow("Zoombalken") << "ZoomScroll";
    QTest::newRow("Schliessen-Knopf") << "btClose";
}

void TestSeitenansicht::escapeSchliesst()
{
    QFETCH(QString, wo);
    aufbereiten();
    // Read before closing, because the window forgets the name of its journal when it closes and
    // the file could not be looked for afterwards.
    const QString journal = QString::fromStdString(Prn().JournalName());
    QVERIFY(QFile::exists(journal));
    if (wo == QLatin1String("btClose"))
        QTest::mouseClick(kind<QToolButton>("btClose"), Qt::LeftButton);
    else
        QTest::keyClick(wo.isEmpty() ? static_cast<QWidget*>(&Prn()) : kind<QWidget>(qPrintable(wo)), Qt::Key_Escape);
    QVERIFY(!Prn().isVisible());
    QVERIFY(!QFile::exists(journal));
    QVERIFY(Prn().JournalName().empty());
}

void TestSeitenansicht::vonBisWaehltDenBereich()
{
    aufbereiten();
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QVERIFY(kind<QFrame>("drPanel")->isVisible());
    auto* gruppe = kind<QGroupBox>("drSeite");
    QCOMPARE(gruppe->title(), QStringLiteral("Druckbereich"));
    // findChildren lists the buttons in the order they were added to the group: 0 is all pages, 1
    // the current page, 2 from-to. Other tests take index 0 for "alle Seiten" on the same ground.
    const auto knoepfe = gruppe->findChildren<QRadioButton*>();
    QCOMPARE(knoepfe.size(), 3);
    QVERIFY(knoepfe[0]->isChecked());
    QCOMPARE(knoepfe[0]->text(), QStringLiteral("&alle Seiten"));
    QCOMPARE(kind<QLineEdit>("edAnzahl")->text(), QStringLiteral("1"));
    QTest::keyClicks(kind<QLineEdit>("edVonS"), QStringLiteral("2"));
    QVERIFY(knoepfe[2]->isChecked());
    // Moves the choice away again, so that typing in "bis:" has something to switch; otherwise the
    // second check would pass on the work of the first.
    knoepfe[1]->setChecked(true);
    QTest::keyClicks(kind<QLineEdit>("edBisS"), QStringLiteral("3"));
    QVERIFY(knoepfe[2]->isChecked());
    QTest::mouseClick(kind<QToolButton>("btDrExit"), Qt::LeftButton);
    QVERIFY(!kind<QFrame>("drPanel")->isVisible());
    // The fields are emptied first and the range is chosen last, so that a change in a field
    // cannot switch the choice back to from-to.
    kind<QLineEdit>("edVonS")->clear();
    kind<QLineEdit>("edBisS")->clear();
    knoepfe[0]->setChecked(true);
}

// Zero copies and an entry that is no number both print nothing and leave the panel open. Page 3
// is shown beforehand because a preview thrown back to page 1 would otherwise go unnoticed.
void TestSeitenansicht::keineKopieDrucktNichts()
{
    aufbereiten();
    Prn().SeiteZeigen(3);
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    auto* anzahl = kind<QLineEdit>("edAnzahl");
    anzahl->setText(QStringLiteral("0"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    QVERIFY(!QFile::exists(pdf()));
    QVERIFY(kind<QFrame>("drPanel")->isVisible());
    QVERIFY(Prn().isEnabled());
    QCOMPARE(int(Prn().SelectedPage), 3);
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 3")});
    anzahl->setText(QStringLiteral("viele"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    QVERIFY(!QFile::exists(pdf()));
    anzahl->setText(QStringLiteral("1"));
}

void TestSeitenansicht::bereichDrucken()
{
    aufbereiten();
    // Page 4 lies outside the range printed, so finding it again afterwards shows that the preview
    // was restored and did not just stop at the last page printed.
    Prn().SeiteZeigen(4);
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    // Typing chooses the from-to range by itself, as vonBisWaehltDenBereich() checks, so no radio
    // button is clicked here.
    QTest::keyClicks(kind<QLineEdit>("edVonS"), QStringLiteral("2"));
    QTest::keyClicks(kind<QLineEdit>("edBisS"), QStringLiteral("3"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    // A negative count means that the page count could not be read because pdfinfo is not
    // installed; that skips the test instead of failing it.
    const int n = pdfSeiten(pdf());
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(n, 2);
    QCOMPARE(pdfTexte(pdf()), (QStringList{QStringLiteral("Bericht Seite 2"), QStringLiteral("Bericht Seite 3")}));
    // Back on the page shown before; the panel was closed by the printout.
    QVERIFY(Prn().isVisible());
    QVERIFY(Prn().isEnabled());
    QVERIFY(!kind<QFrame>("drPanel")->isVisible());
    QCOMPARE(int(Prn().SelectedPage), 4);
    QCOMPARE(kind<QLabel>("SeitenPanel")->text(), QStringLiteral("Seite: 4 von 5"));
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 4")});
    // The same text as the preview shows for those pages.
    QStringList vorschau;
    for (int k : {2, 3}) {
        // Leaves page 4, so this comparison has to come after the checks of the restored page.
        Prn().SeiteZeigen(k);
        vorschau << vorschauTexte();
    }
    QCOMPARE(pdfTexte(pdf()), vorschau);
    kind<QLineEdit>("edVonS")->clear();
    kind<QLineEdit>("edBisS")->clear();
    kind<QGroupBox>("drSeite")->findChildren<QRadioButton*>()[0]->setChecked(true);
}

// An empty "feld" means that the key goes to the radio buttons, before any Tab. An open end prints
// to the last page: "4" with nothing in "bis:" gives pages 4 and 5. The Esc rows fill in fields as
// well, to show that what was typed is dropped without printing.
void TestSeitenansicht::druckbereichMitTasten_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<bool>("aktuelleSeite");  // Down arrow on "alle Seiten"
    QTest::addColumn<QString>("feld");        // where the last key goes
    QTest::addColumn<int>("taste");
    QTest::addColumn<QStringList>("gedruckt");  // empty: nothing printed
    const QStringList zweiBisDrei{"Bericht Seite 2", "Bericht Seite 3"};
    QTest::newRow("Eingabetaste in bis:") << "2"
                                          << "3" << false << "edBisS" << int(Qt::Key_Return) << zweiBisDrei;
    QTest::newRow("Eingabetaste in von:")
        << "4"
        << "" << false << "edVonS" << int(Qt::Key_Return) << QStringList{"Bericht Seite 4", "Bericht Seite 5"};
    QTest::newRow("Enter des Ziffernblocks in Anzahl Kopien")
        << "2"
        << "3" << false << "edAnzahl" << int(Qt::Key_Enter) << zweiBisDrei;
    QTest::newRow("Eingabetaste auf aktuelle Seite")
        << ""
        << "" << true << "" << int(Qt::Key_Return) << QStringList{"Bericht Seite 4"};
    QTest::newRow("Esc in von:") << "2"
                                 << "" << false << "edVonS" << int(Qt::Key_Escape) << QStringList();
    QTest::newRow("Esc in Anzahl Kopien") << "2"
                                          << "3" << false << "edAnzahl" << int(Qt::Key_Escape) << QStringList();
    QTest::newRow("Esc auf alle Seiten") << ""
                                         << "" << false << "" << int(Qt::Key_Escape) << QStringList();
}

void TestSeitenansicht::druckbereichMitTasten()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(bool, aktuelleSeite);
    QFETCH(QString, feld);
    QFETCH(int, taste);
    QFETCH(QStringList, gedruckt);
    auto* alle = kind<QGroupBox>("drSeite")->findChildren<QRadioButton*>()[0];
    // The panel as it opens first; put back so, whatever this row leaves.
    auto zuruecksetzen = [this, alle] {
        kind<QLineEdit>("edVonS")->clear();
        kind<QLineEdit>("edBisS")->clear();
        alle->setChecked(true);
    };
    zuruecksetzen();
    // Runs on each way out of the test, also when a failed check or a skip returns early, so no
    // row hands its entries on to the next.
    const auto danach = qScopeGuard(zuruecksetzen);
    aufbereiten();
    TPrn& p = Prn();
    p.SeiteZeigen(4);
    // Without an active window the application has no focus widget, and the steps below send their
    // keys to exactly that.
    QVERIFY(QTest::qWaitForWindowActive(&p));
    const QString journal = QString::fromStdString(p.JournalName());
    QCOMPARE(kind<QToolButton>("btDrOk")->toolTip(), QStringLiteral("Drucken (Eingabetaste)"));
    QCOMPARE(kind<QToolButton>("btDrExit")->toolTip(), QStringLiteral("Schliessen (Esc)"));

    // Ctrl+P opens the panel (the button's animated click) with the
    // keyboard on the range chosen.
    QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
    // The animated click is released by a timer a moment after the key, so the panel is waited for
    // and not checked at once.
    QTRY_VERIFY(kind<QFrame>("drPanel")->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(alle));
    // In a group of radio buttons the arrow key moves the focus and the choice together, here from
    // "alle Seiten" to the current page.
    if (aktuelleSeite)
        QTest::keyClick(alle, Qt::Key_Down);
    // Tab leads from the range to the fields: "von:", "bis:", copies.
    const QStringList felder{"", "edVonS", "edBisS", "edAnzahl"};
    // The first entry stands for the radio buttons, where the focus already is, so it takes no
    // Tab. For "edBisS" the walk is: nothing, Tab and "2" in "von:", Tab and "3" in "bis:", then
    // stop.
    for (const QString& f : felder) {
        if (!f.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), f);
        }
        const QString text = f == QLatin1String("edVonS") ? von : f == QLatin1String("edBisS") ? bis : QString();
        if (!text.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), text);
        // Stops after the text has been typed, so the focus is still in the field that is to
        // receive the last key.
        if (f == feld)
            break;
    }
    // The scripted file dialog answers at once and the printout runs inside this call, which is
    // why the checks below need no waiting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(taste));

    // Either way the panel is closed, the preview shows page 4 again.
    QVERIFY(!kind<QFrame>("drPanel")->isVisible());
    QVERIFY(p.isVisible());
    QVERIFY(p.isEnabled());
    QVERIFY(QFile::exists(journal));
    QCOMPARE(int(p.SelectedPage), 4);
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 4")});
    if (gedruckt.isEmpty()) {
        // The first Esc closed the panel only; window and journal were still there above.
        QVERIFY(!QFile::exists(pdf()));
        // The next Esc closes the window.
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!p.isVisible());
        QVERIFY(!QFile::exists(journal));
    } else {
        const int n = pdfSeiten(pdf());
        if (n < 0)
            QSKIP("pdfinfo fehlt (Paket poppler-utils)");
        QCOMPARE(n, int(gedruckt.size()));
        QCOMPARE(pdfTexte(pdf()), gedruckt);
    }
}

// Without page selection the print button prints the whole report, then closes the window and
// deletes the journal. The name of the journal is therefore taken before the click.
void TestSeitenansicht::alleSeitenDrucken()
{
    aufbereiten(5, false);
    const QString journal = QString::fromStdString(Prn().JournalName());
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QVERIFY(!kind<QFrame>("drPanel")->isVisible());
    QVERIFY(!Prn().isVisible());
    QVERIFY(!QFile::exists(journal));
    const int n = pdfSeiten(pdf());
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(n, 5);
    QCOMPARE(pdfTexte(pdf()).constLast(), QStringLiteral("Bericht Seite 5"));
}

void TestSeitenansicht::druckNichtBegonnen_data()
{
    QTest::addColumn<bool>("seitenwahl");
    QTest::newRow("alle Seiten auf einmal") << false;
    QTest::newRow("Bereich, zwei Kopien") << true;
}

void TestSeitenansicht::druckNichtBegonnen()
{
    // A printer without an output file asks for a PDF file; the user
    // cancels, so no job starts.
    QFETCH(bool, seitenwahl);
    aufbereiten(5, seitenwahl);
    Prn().SeiteZeigen(3);
    const QString journal = QString::fromStdString(Prn().JournalName());
    // With no answer left the scripted dialog acts like a user who cancels.
    wahl_.namen.clear();
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    if (seitenwahl) {
        kind<QLineEdit>("edAnzahl")->setText(QStringLiteral("2"));
        QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
        // Put back before the first check, since a failing check leaves the test at once and would
        // keep the 2 in the field.
        kind<QLineEdit>("edAnzahl")->setText(QStringLiteral("1"));
    }
    // Asked once for both copies.
    QCOMPARE(wahl_.aufrufe.size(), 1);
    QVERIFY(!QFile::exists(pdf()));
    // A printout that did not start must not cost the user the report: window, journal and page 3
    // stay, also in the row without page selection, where a finished printout closes the window.
    QVERIFY(Prn().isVisible());
    QVERIFY(Prn().isEnabled());
    QVERIFY(QFile::exists(journal));
    QCOMPARE(int(Prn().SelectedPage), 3);
    QCOMPARE(int(Prn().PageCount), 5);
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 3")});
}

void TestSeitenansicht::schmalesFenster()
{
    aufbereiten();
    // The composition leaves the window maximised; it has to be back to normal before the sizes
    // set here can count.
    Prn().showNormal();
    Prn().resize(500, 400);
    QCoreApplication::processEvents();
    // Called by hand after the pending events, so that the page is placed for the final size of
    // the window.
    Prn().FormResize();
    // The page is 771 pixels wide and does not fit into 500, so it starts at the left edge;
    // centring it would give a negative position that scrolling cannot reach.
    QCOMPARE(kind<QWidget>("ScrollBox1")->pos(), QPoint(0, 0));
    Prn().resize(1200, 1200);
    QCoreApplication::processEvents();
    Prn().FormResize();
    auto* bereich = kind<QScrollArea>("ScrollBox2");
    // In a wide window the page is centred, with 10 pixels taken off the free width first. A
    // scroll area 1200 wide would give (1200 - 771 - 10) / 2 = 209.
    QCOMPARE(kind<QWidget>("ScrollBox1")->x(), (bereich->width() - 771 - 10) / 2);
}

void TestSeitenansicht::vierzigtausendSeiten()
{
    // Pages are counted past 32,767, each reachable and printable.
    aufbereiten(40000);
    auto* panel = kind<QLabel>("SeitenPanel");
    QCOMPARE(panel->text(), QStringLiteral("Seite: 1 von 40000"));
    QTest::mouseClick(kind<QToolButton>("btLast"), Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("Seite: 40000 von 40000"));
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 40000")});
    QTest::mouseClick(kind<QToolButton>("btPrior"), Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("Seite: 39999 von 40000"));
    QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 39999")});
    {
        SkriptBoxen boxen;
        // The first number that no longer fits into a signed 16-bit integer.
        boxen.eingaben.push_back("32768");
        QTest::mouseClick(kind<QToolButton>("btGoTo"), Qt::LeftButton);
        QCOMPARE(panel->text(), QStringLiteral("Seite: 32768 von 40000"));
        QCOMPARE(vorschauTexte(), QStringList{QStringLiteral("Bericht Seite 32768")});
    }
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QTest::keyClicks(kind<QLineEdit>("edVonS"), QStringLiteral("39999"));
    QTest::keyClicks(kind<QLineEdit>("edBisS"), QStringLiteral("40000"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    // The panel is put back before the PDF file is read, because a missing pdfinfo ends the test
    // there.
    kind<QLineEdit>("edVonS")->clear();
    kind<QLineEdit>("edBisS")->clear();
    kind<QGroupBox>("drSeite")->findChildren<QRadioButton*>()[0]->setChecked(true);
    // The range printed was 39999 to 40000, so the preview had to find its way back to a page
    // number above the 16-bit limit too.
    QCOMPARE(panel->text(), QStringLiteral("Seite: 32768 von 40000"));
    const int n = pdfSeiten(pdf());
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(n, 2);
    QCOMPARE(pdfTexte(pdf()),
             (QStringList{QStringLiteral("Bericht Seite 39999"), QStringLiteral("Bericht Seite 40000")}));
}

void TestSeitenansicht::jederAusdruckFragtNachSeinerDatei()
{
    // Two reports printed one after the other, as a user does it with the
    // keyboard: each printout asks for its file, offering the report's
    // title and the day; an existing file is replaced only when the user
    // agrees.
    HeuteSetzen(DatumKodieren(2027, 1, 3));
    // Gives the program its real date back however the test ends; the day is set fixed only so
    // that the file names offered can be compared literally.
    const auto heute = qScopeGuard([] { HeuteSetzen(0); });
    const QString journal = ordner_.filePath(QStringLiteral("journal.pdf"));
    const QString bilanz = ordner_.filePath(QStringLiteral("bilanz.pdf"));
    // The fixed beginning of a recorded call of the file dialog; what follows it is the name or
    // path offered.
    const QString frage = QStringLiteral("Speichern: Drucken in eine PDF-Datei | PDF-Dateien (*.pdf) | pdf | ");
    SkriptBoxen boxen;
    TPrn& p = Prn();
    // Prints the current report by keyboard. With an empty "von" the range is left alone and
    // Return goes to the focused radio button, which prints all pages.
    auto drucken = [this, &p](const QString& von, const QString& bis) {
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(kind<QFrame>("drPanel")->isVisible());
        QTRY_VERIFY(QApplication::focusWidget());
        if (!von.isEmpty()) {
            QTest::keyClicks(kind<QLineEdit>("edVonS"), von);
            QTest::keyClicks(kind<QLineEdit>("edBisS"), bis);
            // Keys sent straight to a widget do not move the focus, so the field gets it here;
            // otherwise Return would go to whatever control had it before.
            kind<QLineEdit>("edBisS")->setFocus();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    aufbereiten(5, true, "Journal");
    wahl_.namen = {journal};
    drucken(QStringLiteral("2"), QStringLiteral("3"));
    QCOMPARE(wahl_.aufrufe, QStringList{frage + QStringLiteral("Journal 2027-01-03.pdf")});
    // The file did not exist yet, so there was no question about replacing it.
    QCOMPARE(boxen.Protokoll(), QString());

    // The balance sheet into the same file: the user says no and takes
    // another one.
    aufbereiten(1, true, "Bilanz");
    // Two answers for one printout: the first file exists and the user declines to replace it, so
    // the dialog comes again and gets the second.
    wahl_.namen = {journal, bilanz};
    boxen.antworten = {false};
    drucken(QString(), QString());
    // The first entry belongs to the journal. The second dialog of this printout offers the path
    // just declined and not the report's title again.
    QCOMPARE(wahl_.aufrufe.mid(1), (QStringList{frage + QStringLiteral("Bilanz 2027-01-03.pdf"), frage + journal}));
    QCOMPARE(boxen.ProtokollAbholen(),
             QStringLiteral("JaNein: Die Datei \"%1\" existiert bereits. Ersetzen?").arg(journal));
    if (pdfSeiten(journal) < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    // Still the two pages of the journal: the declined file was left alone.
    QCOMPARE(pdfSeiten(journal), 2);
    QCOMPARE(pdfSeiten(bilanz), 1);

    // Once more, and this time the user replaces the journal's file.
    aufbereiten(1, true, "Bilanz");
    wahl_.namen = {journal};
    boxen.antworten = {true};
    drucken(QString(), QString());
    // One dialog for the journal, two for the declined attempt, one for this printout.
    QCOMPARE(wahl_.aufrufe.size(), 4);
    QCOMPARE(boxen.ProtokollAbholen(),
             QStringLiteral("JaNein: Die Datei \"%1\" existiert bereits. Ersetzen?").arg(journal));
    // One page where there were two before shows that the file really was replaced.
    QCOMPARE(pdfSeiten(journal), 1);
    // Hidden files are listed too, so a temporary file left beside the printouts would be noticed.
    QCOMPARE(QDir(ordner_.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bilanz.pdf"), QStringLiteral("journal.pdf")}));
}

void TestSeitenansicht::druckbereichJedesBerichts()
{
    // Whatever the report before was printed with, the print-range panel
    // of a new report starts at "alle Seiten" and one copy.
    aufbereiten();
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QTest::keyClicks(kind<QLineEdit>("edVonS"), QStringLiteral("2"));
    QTest::keyClicks(kind<QLineEdit>("edBisS"), QStringLiteral("3"));
    // Zero copies print nothing, so the panel keeps its changed range and fields, and the new
    // report meets them as they are.
    kind<QLineEdit>("edAnzahl")->setText(QStringLiteral("0"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    // Makes sure there is something to reset; if "alle Seiten" were still chosen here, the checks
    // below would prove nothing.
    QVERIFY(kind<QRadioButton>("rbVonBis")->isChecked());

    aufbereiten(1, true, "Bilanz");
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QVERIFY(kind<QRadioButton>("rbAlle")->isChecked());
    QCOMPARE(kind<QLineEdit>("edVonS")->text(), QString());
    QCOMPARE(kind<QLineEdit>("edBisS")->text(), QString());
    QCOMPARE(kind<QLineEdit>("edAnzahl")->text(), QStringLiteral("1"));
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    const int n = pdfSeiten(pdf());
    if (n < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(n, 1);
}

// Only a range that holds no page at all is refused. One that reaches past the end is cut: 4 to 9
// of five pages prints 4 and 5, and an empty "von:" starts at page 1. The message differs for a
// report of a single page.
void TestSeitenansicht::bereichOhneSeite_data()
{
    QTest::addColumn<int>("seiten");
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("meldung");       // empty: printed
    QTest::addColumn<QStringList>("gedruckt");  // the pages printed
    QTest::newRow("2 bis 3 einer Seite") << 1 << "2"
                                         << "3"
                                         << "Die Auswertung hat nur eine Seite; ab Seite 2 gibt es nichts zu drucken."
                                         << QStringList();
    QTest::newRow("ab 7 von fünf Seiten")
        << 5 << "7"
        << ""
        << "Die Auswertung hat nur 5 Seiten; ab Seite 7 gibt es nichts zu drucken." << QStringList();
    QTest::newRow("von nach bis") << 5 << "3"
                                  << "2"
                                  << "Von Seite 3 bis Seite 2 gibt es nichts zu drucken: die erste Seite des "
                                     "Bereichs liegt nach der letzten."
                                  << QStringList();
    QTest::newRow("bis über die letzte Seite") << 5 << "4"
                                               << "9"
                                               << "" << QStringList{"Bericht Seite 4", "Bericht Seite 5"};
    QTest::newRow("nur bis") << 5 << ""
                             << "2"
                             << "" << QStringList{"Bericht Seite 1", "Bericht Seite 2"};
    QTest::newRow("eine Seite, 1 bis 1") << 1 << "1"
                                         << "1"
                                         << "" << QStringList{"Bericht Seite 1"};
}

void TestSeitenansicht::bereichOhneSeite()
{
    // A range without a page of the report is refused with the reason,
    // never printed as a blank sheet; the panel stays open on "von:".
    QFETCH(int, seiten);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, meldung);
    QFETCH(QStringList, gedruckt);
    aufbereiten(seiten);
    QVERIFY(QTest::qWaitForWindowActive(&Prn()));
    SkriptBoxen boxen;
    QTest::mouseClick(kind<QToolButton>("btPrint"), Qt::LeftButton);
    QTest::keyClicks(kind<QLineEdit>("edVonS"), von);
    QTest::keyClicks(kind<QLineEdit>("edBisS"), bis);
    // Holds for all rows, because each fills at least one of the two fields; typing an empty text
    // sends no key.
    QVERIFY(kind<QRadioButton>("rbVonBis")->isChecked());
    QTest::mouseClick(kind<QToolButton>("btDrOk"), Qt::LeftButton);
    if (!meldung.isEmpty()) {
        QCOMPARE(boxen.Protokoll(), QStringLiteral("Fehler: ") + meldung);
        // The range is checked before the file dialog opens, so the user is not asked for a file
        // that would never be written.
        QCOMPARE(wahl_.aufrufe, QStringList());
        QVERIFY(!QFile::exists(pdf()));
        QVERIFY(kind<QFrame>("drPanel")->isVisible());
        // The keyboard stands where the mistake can be corrected right away. This needs the active
        // window waited for above.
        QCOMPARE(QApplication::focusWidget(), kind<QWidget>("edVonS"));
        return;
    }
    QCOMPARE(boxen.Protokoll(), QString());
    if (pdfSeiten(pdf()) < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    QCOMPARE(pdfTexte(pdf()), gedruckt);
}

void TestSeitenansicht::dialogeGehoerenDerSeitenansicht()
{
    // The program's own boxes and dialogs, opened from the page window by
    // the keyboard: they belong to it, not to the main window behind it,
    // and when they close the page window has the keyboard again.
    Meldungen* boxenVorher = BoxenSetzen(nullptr);
    // BoxenSetzen() returns the boxes in force so far. Setting none and putting them straight back
    // is how the test learns which ones to restore at the end.
    BoxenSetzen(boxenVorher);
    // From here on real Qt dialogs open instead of the scripted ones, so each has to be answered
    // by a function set up before the key that opens it.
    PlattformQt();
    QMainWindow haupt;
    HauptfensterSetzen(&haupt);
    // Declared after haupt and so run before haupt is destroyed; the program does not keep a
    // pointer to a main window that is gone. It also puts the scripted boxes and file dialog back
    // for the following tests.
    const auto danach = qScopeGuard([this, boxenVorher, &haupt] {
        HauptfensterEntfernen(&haupt);
        BoxenSetzen(boxenVorher);
        Dienste().dateiwahl = &wahl_;
    });
    haupt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&haupt));
    aufbereiten();
    TPrn& p = Prn();
    QVERIFY(QTest::qWaitForWindowActive(&p));

    // Done twice, so that the second round starts from a window that has already got the keyboard
    // back from a dialog.
    for (const char* seite : {"3", "5"}) {
        QPointer<QWidget> besitzer;
        // Set up before the key is sent, because a modal dialog holds up the caller until it is
        // closed.
        beimNaechstenDialog<QInputDialog>([&besitzer, seite](QInputDialog* d) {
            // The parent may be a control inside the page window, so its top-level window is
            // compared. A dialog without a parent leaves the pointer null and fails the check
            // below.
            besitzer = d->parentWidget() ? d->parentWidget()->window() : nullptr;
            d->setTextValue(QLatin1String(seite));
            d->accept();
        });
        QTest::keyClick(&p, Qt::Key_G, Qt::ControlModifier);
        // Waits, as the shortcut may act through an animated click, and the page changes only
        // after the dialog has been accepted.
        QTRY_COMPARE(int(p.SelectedPage), QByteArray(seite).toInt());
        QCOMPARE(besitzer.data(), static_cast<QWidget*>(&p));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&p));
    }

    // The file dialog of a printout, twice: the second one offers the
    // report's name in the folder of the first.
    for (const QString& datei : {pdf(), ordner_.filePath(QStringLiteral("zwei.pdf"))}) {
        QPointer<QWidget> besitzer;
        QString vorgabe;
        beimNaechstenDialog<QFileDialog>([&besitzer, &vorgabe, datei](QFileDialog* d) {
            besitzer = d->parentWidget() ? d->parentWidget()->window() : nullptr;
            // Read before selectFile() overwrites the selection; value(0) gives an empty text if
            // nothing is offered.
            vorgabe = d->selectedFiles().value(0);
            d->selectFile(datei);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(kind<QFrame>("drPanel")->isVisible());
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(QFile::exists(datei));
        QCOMPARE(besitzer.data(), static_cast<QWidget*>(&p));
        // The date is not fixed in this test, so the expected name is built with the program's own
        // function and the current day.
        const QString name = Q(DruckdateiName("Bericht", Heute()));
        // For the first printout the folder is up to the system, so only the end of the path is
        // compared. The second has to offer the folder just used, which makes the whole path
        // known.
        if (datei == pdf())
            QVERIFY2(vorgabe.endsWith(QLatin1Char('/') + name), qPrintable(vorgabe));
        else
            QCOMPARE(vorgabe, ordner_.filePath(name));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&p));
        QVERIFY(p.isEnabled());
    }
}

void TestSeitenansicht::hilfeTaste()
{
    // F1 in the page window shows its help topic.
    SkriptHilfe hilfe;
    Hilfe* vorher = Dienste().hilfe;
    Dienste().hilfe = &hilfe;
    // Runs before hilfe is destroyed, since locals go in reverse order, so the services do not
    // keep a pointer to it.
    const auto danach = qScopeGuard([vorher] { Dienste().hilfe = vorher; });
    aufbereiten();
    QVERIFY(QTest::qWaitForWindowActive(&Prn()));
    QTest::keyClick(&Prn(), Qt::Key_F1);
    // Compares the whole list, so a second call for one key press would fail as well.
    QCOMPARE(hilfe.themen, std::vector<int>{TPrn::Hilfethema});
    // The topic number alone would not help the user: the program's help has to hold a page for
    // it.
    QVERIFY(!THilfe::Seite(TPrn::Hilfethema).isEmpty());
}

// Creates the application object before the test object, which widgets need. The .moc file is
// included below because a class with Q_OBJECT in a source file needs its generated code in the
// same file.
QTEST_MAIN(TestSeitenansicht)
#include "tst_seitenansicht.moc"
