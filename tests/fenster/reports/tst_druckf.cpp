// The report options dialog as the user sees it: the fields each report
// shows, OK refused for a wrong date and for dates in the wrong order, the
// orientation and the output by key and by picture, the font kept for later
// reports, the printer set-up, Escape, and the report items of the menu.
// What the entries become is tested without a window in
// tests/kern/reports/tst_berichtauswahl.cpp.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <fstream>

#include "Testhilfen.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Datum.h"
#include "plattform/Felder.h"
#include "plattform/Gauge.h"
#include "plattform/Plattform.h"
#include "printing/Befehle.h"
#include "printing/Prnform2.h"
#include "reports/Bericht.h"
#include "reports/Druckbilder.h"
#include "reports/Druckf.h"
#include "shell/Main.h"
#include "shell/Start.h"

namespace {

// A printer set-up that turns the printer as a user would in its dialog.
class DrehenderDruckerdialog final : public Druckerdialog {
public:
    // Read afresh on each call, so a test can change it between two set-ups and get one
    // orientation after the other, as druckerEinrichten does.
    QPageLayout::Orientation richtung = QPageLayout::Landscape;
    int aufrufe = 0;
    // Shows no window and ignores the parent, so a test does not block here. The true it returns
    // reports a confirmed set-up; aufrufe lets the test wait for the call.
    bool Einrichten(QWidget*, QPrinter& d) override
    {
        ++aufrufe;
        d.setPageOrientation(richtung);
        return true;
    }
};

// The name is Windows-1252: \xfc is the ü, and the l after it ends the escape because it is no hex
// digit. felderJeBericht expects "Müller AG" in the window title. The balances of 150 and -150
// agree with the single booking of 150 from account 1000 to 2000.
TestKunde kunde()
{
    TestKunde k;
    k.name = "M\xfcller AG";
    k.konten = {EinKonto("1000", '1', "Kasse", 150, 1), EinKonto("2000", '2', "Kapital", -150, 1)};
    k.buchungen = {EineBuchung("1000", "2000", 150, "Einlage", 1)};
    return k;
}

// Stands in for the menu when a test opens the dialog itself. Code and title are set together,
// since the title is derived from the code and a stale one would show in the dialog.
void setzeCode(const std::string& code)
{
    Berichtscode = code;
    Berichtstitel = BerichtTitelVon(code);
}

void taste(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, k, mods); }

}  // namespace

// One main window and one options dialog serve all the tests, so entries, the chosen font and the
// page window outlive a single test. init puts back what the tests rely on; a test that needs
// more, such as the default font, resets it itself. Most tests hand modalAusfuehren or imDialog a
// function that acts on the dialog while it is open, and check the outcome once it has closed.
class TestDruckf : public QObject, public Testplatz {
    Q_OBJECT

private:
    // These three are handed to Dienste() by address in initTestCase, so they are members: they
    // must live as long as the main window may call them.
    SkriptDateiwahl dateiwahl;
    SkriptHilfe hilfe;
    DrehenderDruckerdialog druckerdialog;
    TMainForm* haupt = nullptr;
    // Taken from the main window and not deleted here; after cleanupTestCase has deleted haupt, it
    // must not be used.
    TDruckf* d = nullptr;

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        haupt = FensterErzeugen();
        Dienste().dateiwahl = &dateiwahl;
        Dienste().hilfe = &hilfe;
        Dienste().druckerdialog = &druckerdialog;
        // Today is pinned to 30 June 2025, so that no result depends on the day the tests run.
        HeuteSetzen(DatumKodieren(2025, 6, 30));
        d = haupt->Druckf;
    }
    void cleanupTestCase()
    {
        HeuteSetzen(0);
        delete haupt;
    }
    // Qt Test calls this before every test function and again before every data row, so each row
    // starts with a freshly opened client, an upright printer, empty entries and the screen as
    // output.
    void init()
    {
        anlegen();
        QVERIFY(KundeOeffnen(*ordner, kunde()));
        Drucker().setPageOrientation(QPageLayout::Portrait);
        // The tests take an empty title as proof that no report was composed. The page window
        // outlives a test, so the title of the previous report has to go first.
        Prn().Title.clear();
        for (QLineEdit* f : {d->edvonDat, d->edbisdat, d->edVonKonto, d->edBisKonto, d->ednurtext})
            f->clear();
        d->rbBildschirm->setChecked(true);
    }
    // Qt Test also calls this after a failed test, so a page window left open by a failure does
    // not reach into the next one.
    void cleanup()
    {
        Prn().close();
        abbauen();
    }

    void aufbau();
    void felderJeBericht_data();
    void felderJeBericht();
    void tabulator();
    void falschesDatum_data();
    void falschesDatum();
    void vonNachBis();
    void zeitraumJeMandant();
    void querMitTasten();
    void formatVomDrucker();
    void bildknoepfe();
    void schriftBleibt();
    void druckerEinrichten();
    void menue_data();
    void menue();
    void menueOhneMandant();
    void abbruchWaehrendDerAufbereitung_data();
    void abbruchWaehrendDerAufbereitung();
    void abbruchDesDrucksAusDerSeitenansicht_data();
    void abbruchDesDrucksAusDerSeitenansicht();
};

// Checks the dialog as built, without opening it; whatever depends on the report is left to
// felderJeBericht.
void TestDruckf::aufbau()
{
    QCOMPARE(d->lbDruckListe->font().pixelSize(), 19);
    QVERIFY(d->lbDruckListe->font().bold());
    // The names are looked up as object names among all descendants. The name is also the failure
    // message, so the log says which one is absent.
    for (const char* name :
         {"lbDruckListe", "Image1",     "Panel1",     "edvonDat",  "edbisdat",  "btVon",      "BtBis",
          "edVonKonto",   "edBisKonto", "edKat",      "ednurtext", "Ausgabe",   "AusgBild",   "DruckFormat",
          "Druckbild",    "btnFont",    "btnDrucker", "OKBtn",     "CancelBtn", "FontDialog1"})
        QVERIFY2(d->findChild<QObject*>(QLatin1String(name)), name);
    // The letters after the ampersands are the accelerators other tests press: Alt+S in
    // schriftBleibt and Alt+D in druckerEinrichten. A changed caption breaks those tests too.
    QCOMPARE(d->btnFont->text(), QStringLiteral("&Schrift auswählen..."));
    QCOMPARE(d->btnDrucker->text(), QStringLiteral("&Drucker einrichten..."));
    // The four captions are joined so that one comparison covers both pairs of choices, in the
    // order screen, printer, upright, landscape.
    QCOMPARE(d->rbBildschirm->text() + d->rbDrucker->text() + d->rbHoch->text() + d->rbQuer->text(),
             QStringLiteral("BildschirmDruckerHochQuer"));
    QStringList kategorien;
    for (int i = 0; i < d->edKat->count(); ++i)
        kategorien << d->edKat->itemText(i);
    QCOMPARE(kategorien, QStringList({"alle Kategorien", "Bilanzkonten", "Erfolgskonten", "Hilfskonten"}));
    // Lengths and field kinds of the entries.
    QCOMPARE(Tipplaenge(d->edvonDat), 10);
    QCOMPARE(Tipplaenge(d->edbisdat), 10);
    QCOMPARE(Tipplaenge(d->edVonKonto), 10);
    QCOMPARE(Tipplaenge(d->ednurtext), 25);
    QCOMPARE(Tag(d->edvonDat), 15);
    QCOMPARE(Tag(d->edbisdat), 15);
    QCOMPARE(Tag(d->edVonKonto), 0);
    QCOMPARE(Tag(d->ednurtext), 4);
    QVERIFY(d->OKBtn->isDefault());
}

// panel stands for the group with the two dates, konten for the account range and the category,
// text for the text filter. The last two are true only in rows where panel is true, as those
// fields are expected only along with the dates.
void TestDruckf::felderJeBericht_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("konten");
    QTest::addColumn<bool>("text");

    QTest::newRow("Bilanz: Bild statt Auswahl") << "bil"
                                                << "Bilanz" << false << false << false;
    QTest::newRow("Bestandesrechnung") << "1Z0"
                                       << "Zusammenzug Bestandesrechnung" << false << false << false;
    QTest::newRow("Kontoauszug: alle Felder") << "Kto"
                                              << "Kontoauszug" << true << true << true;
    QTest::newRow("Journal: ohne Konten") << "Jou"
                                          << "Journal" << true << false << true;
    QTest::newRow("MWST-Auszug: ohne Text") << "Mws"
                                            << "MWST-Auszug" << true << false << false;
    QTest::newRow("Änderungsprotokoll: nur der Zeitraum") << "Pro"
                                                          << "Änderungsprotokoll" << true << false << false;
}

void TestDruckf::felderJeBericht()
{
    QFETCH(QString, code);
    QFETCH(bool, panel);
    QFETCH(bool, konten);
    QFETCH(bool, text);
    setzeCode(code.toStdString());
    // A marker that no entry here produces: if Escape took the entries over, the text filter would
    // replace it and the check at the end would fail.
    Berichtsauswahl.NurText = "vorher";
    QWidget* fokus = nullptr;
    const int ergebnis = modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Ausgabe: Müller AG"));
        // QTEST compares with the column of that name in the current row, which is why titel is
        // not fetched above.
        QTEST(f->lbDruckListe->text(), "titel");
        QCOMPARE(f->Panel1->isVisible(), panel);
        // The picture fills the place of the fields: exactly one of the two is to be visible.
        QCOMPARE(f->Image1->isVisible(), !panel);
        QCOMPARE(f->edvonDat->isVisible(), panel);
        QCOMPARE(f->btVon->isVisible(), panel);
        QCOMPARE(f->edbisdat->isVisible(), panel);
        QCOMPARE(f->edVonKonto->isVisible(), konten);
        QCOMPARE(f->edBisKonto->isVisible(), konten);
        QCOMPARE(f->edKat->isVisible(), konten);
        QCOMPARE(f->ednurtext->isVisible(), text);
        // The focus has to be noted before Escape, because closing the dialog moves it elsewhere.
        // The key goes to the focused widget, as a user's key would.
        fokus = QApplication::focusWidget();
        taste(fokus, Qt::Key_Escape);
    });
    QCOMPARE(ergebnis, int(QDialog::Rejected));
    // With date fields the user starts in the first of them, without them on OK, so that Enter
    // suffices. The casts give both branches of the conditional one pointer type.
    QCOMPARE(fokus, panel ? static_cast<QWidget*>(d->edvonDat) : static_cast<QWidget*>(d->OKBtn));
    // Escape made no report and took nothing over.
    QCOMPARE(Berichtsauswahl.NurText, std::string("vorher"));
    QVERIFY(Prn().Title.empty());
}

void TestDruckf::tabulator()
{
    // Tab goes through the fields as they stand, then the choices and the
    // buttons; the picture and calendar buttons are left to the mouse and F4.
    setzeCode("Kto");
    QStringList weg;
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        weg = tabBis(f->edvonDat, f->CancelBtn, f->lbDruckListe);
        taste(f->CancelBtn, Qt::Key_Escape);
    });
    // Each pair of radio buttons is a single tab stop, at its checked button. rbBildschirm and
    // rbHoch stand here because init chose the screen and an upright printer; rbDrucker and rbQuer
    // are reached with the arrow keys.
    QCOMPARE(weg,
             QStringList({"edbisdat", "edVonKonto", "edBisKonto", "edKat", "ednurtext", "rbBildschirm", "rbHoch",
                          "btnFont", "btnDrucker", "OKBtn", "CancelBtn"}));
}

// rotesFeld is the object name of the entry that has to turn red. In the second row the first date
// is valid, so the mark must land on the second field and not simply on the first one.
void TestDruckf::falschesDatum_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("rotesFeld");

    QTest::newRow("31. Februar") << "31.2.2025"
                                 << ""
                                 << "edvonDat";
    QTest::newRow("Monat 13") << "1.1.2025"
                              << "1.13.2025"
                              << "edbisdat";
    QTest::newRow("kein Datum") << "Ende Mai"
                                << "31.5.2025"
                                << "edvonDat";
}

// Enter in the second date field acts as OK and has to be refused. The findings are stored and
// checked only after Escape: a failing check inside the function would return from it before the
// dialog is closed.
void TestDruckf::falschesDatum()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, rotesFeld);
    setzeCode("Kto");
    bool offen = false, markiert = false;
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        tippen(f->edvonDat, von);
        tippen(f->edbisdat, bis);
        taste(f->edbisdat, Qt::Key_Return);
        offen = f->isVisible();
        markiert = rot(f->findChild<QWidget*>(rotesFeld));
        taste(f->edbisdat, Qt::Key_Escape);
    });
    QVERIFY(offen);
    QVERIFY(markiert);
    QVERIFY(Prn().Title.empty());
    // A date that cannot be read is reported by the red field alone. A message box is expected
    // only for dates in the wrong order, see vonNachBis.
    QCOMPARE(boxen->Protokoll(), QString());
}

// Both dates are valid by themselves here, with the end one day before the start: 2.1.2025 to
// 1.1.2025. That gets past the check of the single fields and reaches the comparison of the two.
void TestDruckf::vonNachBis()
{
    setzeCode("Jou");
    bool offen = false;
    QString boxenImDialog;
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        // Typed short on purpose: leaving the field has to pad day and month and turn the year 25
        // into 2025.
        tippen(f->edvonDat, QStringLiteral("2.1.25"));
        taste(f->edvonDat, Qt::Key_Tab);
        // Left, the field shows the date in full.
        QCOMPARE(f->edvonDat->text(), QStringLiteral("02.01.2025"));
        tippen(f->edbisdat, QStringLiteral("1.1.2025"));
        taste(f->edbisdat, Qt::Key_Return);
        offen = f->isVisible();
        // Fetched before Escape, so the message is known to come from Enter and not from closing
        // the dialog.
        boxenImDialog = boxen->ProtokollAbholen();
        taste(f->edbisdat, Qt::Key_Escape);
    });
    QVERIFY(offen);
    QCOMPARE(boxenImDialog, QStringLiteral("Fehler: Von-Datum ist grösser als Bis-Datum"));
    QVERIFY(Prn().Title.empty());
}

// The period of the dates stands under the title. Within one client the
// period of the last report stays; a client opened since presets its own
// year, whatever the last one's was.
void TestDruckf::zeitraumJeMandant()
{
    // Opens the dialog for a report and returns the dates and the period line as they stood on
    // opening, read before schritte runs. The result is therefore the preset, not what the steps
    // type. Steps that are passed in must close the dialog themselves; without any, Escape does.
    auto zeigen = [this](const std::string& code, const std::function<void(TDruckf*)>& schritte = {}) {
        setzeCode(code);
        QString gesehen;
        modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
            QVERIFY(f->lbZeitraum->isVisible());
            gesehen = f->edvonDat->text() + " " + f->edbisdat->text() + " | " + f->lbZeitraum->text();
            if (schritte)
                schritte(f);
            else
                taste(f, Qt::Key_Escape);
        });
        return gesehen;
    };
    // The client of init: opened on 1.1.1997, without a closing date.
    QCOMPARE(zeigen("Jou",
                    [](TDruckf* f) {
                        tippen(f->edvonDat, QStringLiteral("1.2.1997"));
                        // The line follows the typing at once: only the first date has changed, so
                        // the end is still 31.12.1997.
                        QCOMPARE(f->lbZeitraum->text(), QStringLiteral("Zeitraum: 01.02.1997 – 31.12.1997"));
                        tippen(f->edbisdat, QStringLiteral("28.2.1997"));
                        taste(f->edbisdat, Qt::Key_Return);
                    }),
             QStringLiteral("01.01.1997 31.12.1997 | Zeitraum: 01.01.1997 – 31.12.1997"));
    // Enter accepted the dialog, so the journal is composed and its page window appears. It is
    // closed again before the next dialog opens.
    QTRY_VERIFY(Prn().isVisible());
    Prn().close();
    // A different report, the same client: February 1997 is kept although it was entered for the
    // journal.
    QCOMPARE(zeigen("Kto"), QStringLiteral("01.02.1997 28.02.1997 | Zeitraum: 01.02.1997 – 28.02.1997"));

    TestKunde zweiter = kunde();
    zweiter.name = "Verein";
    zweiter.eroeffnung = DatumKodieren(2025, 1, 1);
    // The second client gets its own base name, so both lie side by side in the folder. The
    // function passed in writes 30.6.2025 into its .MA file, and the preset checked next ends on
    // that day.
    QVERIFY(KundeOeffnen(
        *ordner, zweiter, [](const std::string& basis) { WertSetzen(basis + ".MA", 82, DatumKodieren(2025, 6, 30)); },
        "Verein"));
    QCOMPARE(zeigen("Jou"), QStringLiteral("01.01.2025 30.06.2025 | Zeitraum: 01.01.2025 – 30.06.2025"));
    // Opening the first client again is enough to drop the period: the full year 1997 is back,
    // neither the February entered earlier nor the year of the other client.
    QVERIFY(KundeOeffnen(*ordner, kunde()));
    QCOMPARE(zeigen("Mws"), QStringLiteral("01.01.1997 31.12.1997 | Zeitraum: 01.01.1997 – 31.12.1997"));
    // Without the date fields, no period is stated.
    setzeCode("bil");
    modalAusfuehren<TDruckf>(d, [](TDruckf* f) {
        QVERIFY(!f->lbZeitraum->isVisible());
        taste(f, Qt::Key_Escape);
    });
}

void TestDruckf::querMitTasten()
{
    // "Quer" chosen with the keys turns the printer, and the report is
    // composed in landscape for the screen.
    setzeCode("bil");
    const int ergebnis = modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        QVERIFY(f->rbHoch->isChecked());
        // Alt+F reaches the pair of format buttons and lands on the checked one. From there Down
        // moves to the next button and checks it too, and Enter presses the default button, OK.
        taste(f, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), f->rbHoch);
        taste(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(f->rbQuer->isChecked());
        taste(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(ergebnis, int(QDialog::Accepted));
    // OK has to carry the choice to three places: the printer, the selection the reports read, and
    // the composed report. Ausgabe stays false because the screen was left chosen.
    QCOMPARE(Drucker().pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(Berichtsauswahl.Quer);
    QVERIFY(!Berichtsauswahl.Ausgabe);
    QCOMPARE(Prn().Title, std::string("Mero-Daten"));
    QVERIFY(Prn().Landscape);
    QTRY_VERIFY(Prn().isVisible());
}

void TestDruckf::formatVomDrucker()
{
    // On showing, the orientation is taken from the printer, whatever was
    // chosen last time.
    setzeCode("bil");
    // Both directions are run, and before each the opposite button is checked, so the dialog has
    // to change the choice actively. querGezeigt starts with the wrong value as well: if the
    // dialog never opened, the comparison would fail.
    for (auto [richtung, quer] : {std::pair{QPageLayout::Landscape, true}, std::pair{QPageLayout::Portrait, false}}) {
        Drucker().setPageOrientation(richtung);
        (quer ? d->rbHoch : d->rbQuer)->setChecked(true);
        bool querGezeigt = !quer;
        modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
            querGezeigt = f->rbQuer->isChecked();
            f->CancelBtn->click();
        });
        QCOMPARE(querGezeigt, quer);
    }
}

void TestDruckf::bildknoepfe()
{
    // A click on a picture switches the choice; the pictures follow the
    // choice, however it was made.
    setzeCode("bil");
    // Icons cannot be compared directly, so both sides are rendered at 32 pixels and compared as
    // images.
    auto bild = [](QToolButton* b) { return b->icon().pixmap(32).toImage(); };
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        QCOMPARE(bild(f->AusgBild), Bildschirmbild(32).toImage());
        QCOMPARE(bild(f->Druckbild), Hochbild(32).toImage());
        // Two clicks on the same picture go to the printer and back to the screen, which shows
        // that a click switches over and does not just select one side.
        QTest::mouseClick(f->AusgBild, Qt::LeftButton);
        QVERIFY(f->rbDrucker->isChecked());
        QCOMPARE(bild(f->AusgBild), Druckerbild(32).toImage());
        QTest::mouseClick(f->AusgBild, Qt::LeftButton);
        QVERIFY(f->rbBildschirm->isChecked());
        QTest::mouseClick(f->Druckbild, Qt::LeftButton);
        QVERIFY(f->rbQuer->isChecked());
        QCOMPARE(bild(f->Druckbild), Querbild(32).toImage());
        // Here the radio button is clicked and not the picture, and the picture has to follow all
        // the same.
        klicken(f->rbHoch);
        QCOMPARE(bild(f->Druckbild), Hochbild(32).toImage());
        f->CancelBtn->click();
    });
    QVERIFY(Prn().Title.empty());
}

void TestDruckf::schriftBleibt()
{
    setzeCode("bil");
    // The dialog keeps the font between tests, so it is set back to the default by hand; otherwise
    // the first font dialog could open with a font from elsewhere.
    d->Berichtsschrift = tSchrift{};
    QFont vorgabe, zweiteVorgabe;
    int schriftdialoge = 0;
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        // Set up before the key is pressed, because the font dialog runs modally and its answer
        // has to be waiting when it opens. schriftdialoge counts on through all three rounds, so
        // the waits are for 1, 2 and 3.
        imDialog<QFontDialog>([&](QFontDialog* fd) {
            vorgabe = fd->currentFont();
            ++schriftdialoge;
            QFont neu(QStringLiteral("Liberation Serif"), 12);
            neu.setBold(true);
            fd->setCurrentFont(neu);
            fd->accept();
        });
        taste(f, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(schriftdialoge, 1);
        f->CancelBtn->click();
    });
    // Arial as the family that stands for it.
    QCOMPARE(vorgabe.family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    QCOMPARE(vorgabe.pointSize(), 9);
    QCOMPARE(d->Berichtsschrift.Name, std::string("Liberation Serif"));
    QCOMPARE(d->Berichtsschrift.Groesse, int16_t(12));
    QVERIFY(d->Berichtsschrift.Fett);

    // The next report starts from the chosen font, again at 9 points.
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        imDialog<QFontDialog>([&](QFontDialog* fd) {
            zweiteVorgabe = fd->currentFont();
            ++schriftdialoge;
            fd->reject();
        });
        taste(f, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(schriftdialoge, 2);
        f->CancelBtn->click();
    });
    QCOMPARE(zweiteVorgabe.family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(zweiteVorgabe.pointSize(), 9);
    QVERIFY(zweiteVorgabe.bold());
    // The second dialog was rejected: the name is unchanged, but the 12 points of the first round
    // have become the 9 that the dialog opened with.
    QCOMPARE(d->Berichtsschrift.Name, std::string("Liberation Serif"));
    QCOMPARE(d->Berichtsschrift.Groesse, int16_t(9));

    // Confirmed unchanged, the font keeps its name: Arial stays Arial.
    d->Berichtsschrift = tSchrift{};
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        imDialog<QFontDialog>([&](QFontDialog* fd) {
            ++schriftdialoge;
            fd->accept();
        });
        taste(f, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(schriftdialoge, 3);
        f->CancelBtn->click();
    });
    // The dialog offered the substitute family, yet an unchanged confirmation must not write that
    // name into the report font.
    QCOMPARE(d->Berichtsschrift.Name, std::string("Arial"));
    QCOMPARE(d->Berichtsschrift.Groesse, int16_t(9));
}

void TestDruckf::druckerEinrichten()
{
    setzeCode("Jou");
    druckerdialog.aufrufe = 0;
    bool querDanach = false, hochDanach = false;
    // The set-up is reached once by accelerator and once by click, with opposite orientations.
    // After the second the buttons must have turned back, so a dialog that only ever switched to
    // landscape would fail.
    modalAusfuehren<TDruckf>(d, [&](TDruckf* f) {
        druckerdialog.richtung = QPageLayout::Landscape;
        // The accelerator clicks the button as a short animation.
        taste(f->edvonDat, Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(druckerdialog.aufrufe, 1);
        querDanach = f->rbQuer->isChecked();
        druckerdialog.richtung = QPageLayout::Portrait;
        // click() runs the set-up before it returns, so the result can be read at once, without
        // the wait the accelerator needs.
        f->btnDrucker->click();
        hochDanach = f->rbHoch->isChecked();
        f->CancelBtn->click();
    });
    QCOMPARE(druckerdialog.aufrufe, 2);
    QVERIFY(querDanach);
    QVERIFY(hochDanach);
}

// name is the object name of the menu action, code what it has to put into Berichtscode, and titel
// the heading the dialog has to show, in UTF-8.
void TestDruckf::menue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("titel");

    QTest::newRow("Bilanz") << "mnBil"
                            << "bil"
                            << "Bilanz";
    QTest::newRow("Bestandesrechnung") << "mnBestR"
                                       << "100"
                                       << "Bestandesrechnung";
    QTest::newRow("Zusammenzug Bestandesrechnung") << "mnBestZu"
                                                   << "1Z0"
                                                   << "Zusammenzug Bestandesrechnung";
    QTest::newRow("Erfolgsrechnung") << "mnEr"
                                     << "er"
                                     << "Erfolgsrechnung";
    QTest::newRow("Laufende Rechnung") << "mnLaufR"
                                       << "200"
                                       << "Laufende Rechnung";
    QTest::newRow("Zusammenzug Laufende Rechnung") << "mnLaufZu"
                                                   << "2Z0"
                                                   << "Zusammenzug Laufende Rechnung";
    QTest::newRow("Voranschlag") << "mnLaufVor"
                                 << "2V0"
                                 << "Voranschlag";
    QTest::newRow("Budgetvergleich") << "mnLaufBudVer"
                                     << "2BV"
                                     << "Budgetvergleich";
    QTest::newRow("Journal") << "mnJou"
                             << "Jou"
                             << "Journal";
    QTest::newRow("Tagesjournal") << "mnTagJou"
                                  << "JTg"
                                  << "Tagesjournal";
    QTest::newRow("Kontoauszug") << "mnKonto"
                                 << "Kto"
                                 << "Kontoauszug";
    QTest::newRow("MWST-Auszug") << "mnMwstAus"
                                 << "Mws"
                                 << "MWST-Auszug";
    QTest::newRow("Änderungsprotokoll") << "mnProtokoll"
                                        << "Pro"
                                        << "Änderungsprotokoll";
}

void TestDruckf::menue()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, titel);
    auto* item = haupt->findChild<QAction*>(name);
    QVERIFY(item);
    // The item is there as soon as its report is.
    QCOMPARE(item->isEnabled(), BerichtVorhanden(code.toStdString()));
    // The comparison above would also pass if no report existed and all items were disabled. These
    // four are therefore required to be there.
    if (QStringList({"bil", "er", "100", "1Z0"}).contains(code))
        QVERIFY(item->isEnabled());
    QVERIFY(!haupt->mnKPlan->isVisible());

    // A marker that is no code of the table. A disabled action ignores trigger(), so the marker
    // must survive; an enabled one has to overwrite it.
    Berichtscode = "alt";
    if (!item->isEnabled()) {
        item->trigger();
        QCOMPARE(Berichtscode, std::string("alt"));
        return;
    }
    QString gezeigt;
    // The handler comes before trigger(), which returns only when the modal dialog has been
    // closed.
    imDialog<TDruckf>([&](TDruckf* f) {
        gezeigt = f->lbDruckListe->text();
        taste(f, Qt::Key_Escape);
    });
    item->trigger();
    QCOMPARE(QString::fromStdString(Berichtscode), code);
    QCOMPARE(gezeigt, titel);
    // The title is Windows-1252, as the reports print it.
    QCOMPARE(QString::fromStdString(AnsiNachUtf8(Berichtstitel)), titel);
}

void TestDruckf::menueOhneMandant()
{
    // Without a client the open dialog comes first; cancelled, nothing
    // else happens. Opened, the options follow.
    MandantSchliessen();
    const std::string ma = ordner->datei("Kunde.MA");
    dateiwahl.aufrufe.clear();
    // An empty file name is how the scripted file dialog reports that the user cancelled.
    dateiwahl.namen = {QString()};
    Berichtscode = "alt";
    bool gezeigt = false;
    // Set up once for both attempts: it must stay unused when the file choice is cancelled and
    // fire when the second attempt opens the client. gezeigt therefore has to be false after the
    // first trigger and true after the second.
    beimNaechstenDialog<TDruckf>([&](TDruckf* f) {
        gezeigt = true;
        f->reject();
    });
    haupt->mnBil->trigger();
    QCOMPARE(dateiwahl.aufrufe.size(), 1);
    QVERIFY(!gezeigt);
    // The report code is not touched before a client is open, so a cancelled choice leaves the
    // previous one standing.
    QCOMPARE(Berichtscode, std::string("alt"));

    dateiwahl.namen = {QString::fromStdString(ma)};
    haupt->mnBil->trigger();
    QVERIFY(MandantOffen());
    QVERIFY(gezeigt);
    QCOMPARE(Berichtscode, std::string("bil"));
}

// Mouse and keys are tried on the screen run; the printout and the case with the keyboard on the
// dialog are tried with Escape, alone and combined.
void TestDruckf::abbruchWaehrendDerAufbereitung_data()
{
    QTest::addColumn<QString>("wie");  // "Maus" or the key
    QTest::addColumn<bool>("drucker");
    QTest::addColumn<bool>("darunter");  // the window system left the keyboard on the dialog

    QTest::newRow("Mausklick auf Abbruch") << "Maus" << false << false;
    QTest::newRow("Escape") << "Escape" << false << false;
    QTest::newRow("Eingabetaste auf Abbruch") << "Eingabe" << false << false;
    QTest::newRow("Leertaste auf Abbruch") << "Leertaste" << false << false;
    QTest::newRow("Escape im Dialog darunter") << "Escape" << false << true;
    QTest::newRow("Escape beim Drucken") << "Escape" << true << false;
    QTest::newRow("Escape im Dialog darunter beim Drucken") << "Escape" << true << true;
}

void TestDruckf::abbruchWaehrendDerAufbereitung()
{
    // The journal of a demo client through the dialog, cancelled while it
    // is composed: by a click on "Abbruch", or by a key where the user's
    // key arrives, at the window that has the keyboard. The progress
    // window's clock moves a millisecond each time it is read: once for
    // each line the composer moves to, once each time the window sees its
    // events. The cancel waits at most one turn of the window, and not a
    // line is composed after it: the journal ends with the step that saw
    // it, the preview shows the pages so far and has the keyboard. A
    // printout stops on the page it was on. The dialog under the run never
    // sees the key: it would close and leave the run going.
    QFETCH(QString, wie);
    QFETCH(bool, drucker);
    QFETCH(bool, darunter);
    using namespace std::chrono_literals;
    MandantSchliessen();
    tDemoVorgaben vorgaben;
    // Enough bookings that the clock is read well over 2000 times and the cancel falls in the
    // middle of the run.
    vorgaben.buchungen = 3000;
    QCOMPARE(DemoAnlegen(ordner->datei(""), vorgaben), std::string());
    dateiwahl.namen = {QString::fromStdString(ordner->datei("Journal.pdf"))};
    TGaugeForm& gauge = GaugeForm();
    std::chrono::steady_clock::time_point jetzt{};
    int gelesen = 0, geklickt = 0, gesehen = 0;
    int32_t seite = 0;
    double zeile = 0;
    QWindow* tastatur = nullptr;
    // The clock doubles as the trigger. At reading 2000 it only queues the cancel; the timer fires
    // when the progress window next lets events through, which is how a real click would arrive.
    // geklickt is the reading at which the user acts, gesehen the one at which the event is
    // delivered.
    gauge.UhrSetzen([&] {
        if (++gelesen == 2000) {
            geklickt = gelesen;
            QTimer::singleShot(0, &gauge, [&] {
                // Page and position are noted before the input is sent. They are the yardstick for
                // the checks at the end, since nothing may be composed beyond them.
                gesehen = gelesen;
                seite = Prn().CurrentPage;
                zeile = Prn().PosYmm;
                if (darunter) {
                    d->activateWindow();
                    QTRY_COMPARE(QGuiApplication::focusWindow(), d->windowHandle());
                }
                tastatur = QGuiApplication::focusWindow();
                if (wie == QLatin1String("Maus"))
                    QTest::mouseClick(gauge.windowHandle(), Qt::LeftButton, {},
                                      gauge.button->mapTo(&gauge, gauge.button->rect().center()));
                else
                    QTest::keyClick(tastatur,
                                    wie == QLatin1String("Escape")        ? Qt::Key_Escape
                                        : wie == QLatin1String("Eingabe") ? Qt::Key_Return
                                                                          : Qt::Key_Space);
            });
        }
        // Time moves by the reading alone, so the run behaves alike on fast and slow machines, and
        // a difference of readings is a number of milliseconds.
        return jetzt += 1ms;
    });
    imDialog<TDruckf>([&](TDruckf* f) {
        f->rbDrucker->setChecked(drucker);
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
    });
    // Returns only when the dialog has been confirmed and the cancelled run is over, so the checks
    // below see the final state.
    haupt->mnJou->trigger();
    // The clock function refers to local variables of this test, so it has to be taken out before
    // they go out of scope. It comes before the checks because a failing one returns at once.
    gauge.UhrSetzen(nullptr);
    QVERIFY(gesehen > 0);
    // One reading is one millisecond: queued at 2000 and seen at 2010 would be a wait of 10 ms.
    // Allowed is one Takt plus one reading. The check before it makes sure that the timer fired at
    // all.
    QVERIFY2(gesehen - geklickt <= TGaugeForm::Takt / 1ms + 1, qPrintable(QString::number(gesehen - geklickt)));
    // Proves that the input went where the row says, above all that the dialog really had the
    // keyboard in the cases named darunter.
    QCOMPARE(tastatur, darunter ? d->windowHandle() : gauge.windowHandle());
    QVERIFY(!d->isVisible());
    QVERIFY(!gauge.isVisible());
    // A cancelled printout shows no page window and is marked as aborted. CurrentPage must still
    // be the page noted at the cancel.
    if (drucker) {
        QVERIFY(!Prn().isVisible());
        QVERIFY(Prn().Aborted);
        QCOMPARE(Prn().CurrentPage, seite);
        return;
    }
    QVERIFY(Prn().isVisible());
    QCOMPARE(Prn().SelectedPage, 1);
    QCOMPARE(Prn().PageCount, seite);
    // The journal file records the steps of the composer, and its last line tells where it
    // stopped. Anything from a carriage return on is cut off; a line without one is kept whole.
    std::ifstream journal(Prn().JournalName());
    std::string letzte;
    for (std::string z; std::getline(journal, z);)
        letzte = z.substr(0, z.find('\r'));
    // At position 0 a new page has just begun, so the last step is the page feed, "ff". Otherwise
    // it is the move to the noted line, "Go;0;" followed by its position. Any further entry would
    // mean that composing went on after the cancel.
    QCOMPARE(letzte, zeile == 0 ? std::string("ff") : "Go;0;" + RealText(zeile));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&Prn()));
}

void TestDruckf::abbruchDesDrucksAusDerSeitenansicht_data()
{
    QTest::addColumn<QString>("wie");
    QTest::addColumn<bool>("darunter");  // the window system left the keyboard on the page window

    QTest::newRow("Mausklick auf Abbruch") << "Maus" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("Escape in der Seitenansicht darunter") << "Escape" << true;
}

// The clock is exchanged only after the journal has been composed, so the readings counted here
// belong to the printout alone.
void TestDruckf::abbruchDesDrucksAusDerSeitenansicht()
{
    // The journal composed for the screen, then printed from the page
    // window (its print panel, Enter) and cancelled on a page of the
    // printout: no later page is printed, and the page window, disabled
    // while it printed, is back as it was, with the keyboard. Escape there
    // is Abbruch, not the key that closes the page window.
    QFETCH(QString, wie);
    QFETCH(bool, darunter);
    MandantSchliessen();
    tDemoVorgaben vorgaben;
    vorgaben.buchungen = 3000;
    QCOMPARE(DemoAnlegen(ordner->datei(""), vorgaben), std::string());
    imDialog<TDruckf>([&](TDruckf* f) { QTest::mouseClick(f->OKBtn, Qt::LeftButton); });
    haupt->mnJou->trigger();
    TPrn& prn = Prn();
    QVERIFY(prn.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&prn));
    // Any page but the first will do: the check at the end shows that printing did not move the
    // selection.
    prn.SeiteZeigen(3);
    const int32_t seiten = prn.PageCount;
    // Makes sure that the printout is long enough for the cancel to fall between its first and
    // last page.
    QVERIFY(seiten > 20);
    dateiwahl.namen = {QString::fromStdString(ordner->datei("Journal.pdf"))};

    TGaugeForm& gauge = GaugeForm();
    int gelesen = 0;
    int32_t seite = 0, spaeteste = 0;
    QWindow* tastatur = nullptr;
    std::chrono::steady_clock::time_point jetzt{};
    gauge.UhrSetzen([&] {
        using namespace std::chrono_literals;
        // From the moment the cancel page is known, this keeps the highest page seen while
        // printing. Cancelled on page 7, a start of page 8 would leave 8 here and fail the
        // comparison with seite.
        if (seite > 0 && prn.Printing)
            spaeteste = std::max(spaeteste, prn.CurrentPage);
        if (++gelesen == 500)
            QTimer::singleShot(0, &gauge, [&] {
                // Set before the input is sent, since a value above 0 is what makes the clock
                // function start watching for later pages.
                seite = prn.CurrentPage;
                if (darunter) {
                    prn.activateWindow();
                    QTRY_COMPARE(QGuiApplication::focusWindow(), prn.windowHandle());
                }
                tastatur = QGuiApplication::focusWindow();
                if (wie == QLatin1String("Maus"))
                    QTest::mouseClick(gauge.windowHandle(), Qt::LeftButton, {},
                                      gauge.button->mapTo(&gauge, gauge.button->rect().center()));
                else
                    QTest::keyClick(tastatur, Qt::Key_Escape);
            });
        return jetzt += 1ms;
    });
    prn.btPrint->click();
    QVERIFY(prn.drPanel->isVisible());
    // The whole printout, cancel included, runs within this key click. That is why the clock can
    // be removed on the next line and the results checked without waiting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    gauge.UhrSetzen(nullptr);
    // The cancel has to hit the middle of the run. On the last page the check that no later page
    // is printed would prove nothing.
    QVERIFY(seite > 1);
    QVERIFY(seite < seiten);
    QCOMPARE(tastatur, darunter ? prn.windowHandle() : gauge.windowHandle());
    QCOMPARE(spaeteste, seite);
    QVERIFY(!gauge.isVisible());
    QVERIFY(prn.isVisible());
    QVERIFY(prn.isEnabled());
    QCOMPARE(prn.SelectedPage, 3);
    // The composed pages belong to the page window and must all still be there, although the
    // printout stopped early.
    QCOMPARE(prn.PageCount, seiten);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&prn));
}

// Supplies main() with the QApplication that initTestCase sets up through qApp. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDruckf)
#include "tst_druckf.moc"
