// The date picker: where it starts, the title, the steps by button and key,
// today, OK by button, Enter and double-click, Abbruch, and the date field
// that the calendar button fills.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "Testhilfen.h"
#include "common/Datum.h"
#include "masterdata/Kal.h"
#include "shell/Start.h"

namespace {

// Today for every test: Saturday, 15 March 1997, in the afternoon.
const double heute = DatumKodieren(1997, 3, 15) + 0.625;

// QCalendarWidget offers no access to its inner table, so it is looked up as the item view among
// its children. Keys go to this view, mouse clicks to its viewport.
QAbstractItemView* gitter(TKalForm* d) { return d->Kal1->findChild<QAbstractItemView*>(); }

// The cell of day tag of the month shown (days 13 to 22 appear once).
QRect tagesfeld(TKalForm* d, int tag)
{
    QAbstractItemView* v = gitter(d);
    QAbstractItemModel* m = v->model();
    // Row 0 holds the names of the weekdays, so the search starts below it. Cells are compared by
    // their text, and the first match in reading order wins; a day near either end of the month
    // may therefore be found in the neighbouring month's cells.
    for (int r = 1; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == QString::number(tag))
                return v->visualRect(m->index(r, c));
    // An empty rectangle tells the caller that the day was not found; okBehaeltDatum() checks for
    // it before clicking.
    return {};
}

}  // namespace

// The tests work the one picker form that KalForm() hands out, with today fixed to a known day.
// Each prepares a lambda with imDialog, then opens the picker by KalenderOeffnen() or
// DatumsknopfKlick(); the lambda presses the buttons and keys while the picker is up and has to
// end it. KalenderOeffnen() gives the chosen date as a number, or 0 after a cancel. The form lives
// on between tests and keeps its selected date and last results, so a test that depends on the
// starting state sets it first.
class TestKal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        // Today is fixed before the form is first asked for, so that nothing in these tests
        // depends on the real date.
        HeuteSetzen(heute);
        KalForm();
    }
    void cleanupTestCase() { HeuteSetzen(0); }

    void aufbau();
    void startdatum_data();
    void startdatum();
    void keinDatumBleibtStehen_data();
    void keinDatumBleibtStehen();
    void knoepfe_data();
    void knoepfe();
    void tasten_data();
    void tasten();
    void pfeiltastenImMonat();
    void heuteKnopf();
    void okBehaeltDatum_data();
    void okBehaeltDatum();
    void abbruch_data();
    void abbruch();
    void datumsknopf_data();
    void datumsknopf();
};

void TestKal::aufbau()
{
    // The form is examined without being opened; its texts, fonts and flags are there from its
    // construction.
    TKalForm& d = KalForm();
    QCOMPARE(d.windowTitle(), QStringLiteral("Kalender"));
    // Fixed to Sunday, whatever first day the system's locale would give.
    QCOMPARE(d.Kal1->firstDayOfWeek(), Qt::Sunday);
    QVERIFY(d.Label1->font().bold());
    QCOMPARE(d.Label1->font().pointSize(), 13);
    QCOMPARE(d.OKBtn->text(), QStringLiteral("&Ok"));
    QCOMPARE(d.HeuteBtn->text(), QStringLiteral("&Heute"));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("&Abbruch"));
    QVERIFY(d.OKBtn->isDefault());
    // No buttons in the title bar.
    QVERIFY(d.windowFlags() & Qt::CustomizeWindowHint);
    // With CustomizeWindowHint set Qt adds no default title bar hints, so each button or menu
    // would need its own flag. None of them may be set.
    QVERIFY(!(d.windowFlags() &
              (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint |
               Qt::WindowSystemMenuHint)));
    // The names matter beyond this check: knoepfe() finds the step buttons by them.
    for (const char* name :
         {"Label1", "btPriorPg", "btPrior", "btNext", "btNextPg", "Kal1", "OKBtn", "HeuteBtn", "CancelBtn"})
        QVERIFY2(d.findChild<QWidget*>(QLatin1String(name)), name);
}

// Empty or blank text means today. The other rows show the spellings that are read as a date:
// without leading zeros, with a year of two digits, and without dots, where 310897 is split into
// 31, 08 and 97. The years 97 and 98 fall into the 1900s, 00 is 2000, which had a 29 February.
void TestKal::startdatum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("titel");
    QTest::newRow("leer: heute") << "" << QDate(1997, 3, 15) << "März, 1997";
    QTest::newRow("nur Leerzeichen: heute") << "   " << QDate(1997, 3, 15) << "März, 1997";
    QTest::newRow("Datum") << "24.12.2001" << QDate(2001, 12, 24) << "Dezember, 2001";
    QTest::newRow("Januar") << "01.01.1997" << QDate(1997, 1, 1) << "Januar, 1997";
    QTest::newRow("kurz geschrieben") << "5.2.98" << QDate(1998, 2, 5) << "Februar, 1998";
    QTest::newRow("zweistelliges Jahr") << "29.02.00" << QDate(2000, 2, 29) << "Februar, 2000";
    QTest::newRow("ohne Punkte") << "310897" << QDate(1997, 8, 31) << "August, 1997";
}

void TestKal::startdatum()
{
    QFETCH(QString, text);
    QFETCH(QDate, datum);
    QFETCH(QString, titel);
    // Start somewhere else, so that the open has to move.
    KalForm().Kal1->setSelectedDate(QDate(1990, 6, 6));
    QDate gezeigt;
    QString titelGezeigt;
    bool gitterHatFokus = false;
    // Title, date and focus are read while the picker is open, since the focus is gone once OK has
    // closed it.
    imDialog<TKalForm>([&](TKalForm* d) {
        gezeigt = d->Kal1->selectedDate();
        titelGezeigt = d->Label1->text();
        gitterHatFokus = QApplication::focusWidget() == gitter(d);
        d->OKBtn->click();
    });
    const double ergebnis = KalenderOeffnen(text);
    QCOMPARE(gezeigt, datum);
    QCOMPARE(titelGezeigt, titel);
    // The page shown has to follow the selected date, not just the selection itself.
    QCOMPARE(KalForm().Kal1->monthShown(), datum.month());
    QCOMPARE(KalForm().Kal1->yearShown(), datum.year());
    QVERIFY(gitterHatFokus);
    // The result is a whole number of days. The fixed today carries a time of day, 0.625, and the
    // rows that start from today show that this fraction does not get into the result.
    QCOMPARE(ergebnis, DatumKodieren(datum.year(), datum.month(), datum.day()));
}

// Texts that are not dates although some come close: 1900 was no leap year, as it divides by 100
// but not by 400, and "5.3.97x" begins with a valid date but has a rest behind it.
void TestKal::keinDatumBleibtStehen_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("31. April") << "31.04.1997";
    QTest::newRow("29. Februar 1900") << "29.02.1900";
    QTest::newRow("Monat 13") << "01.13.1997";
    QTest::newRow("Buchstaben") << "Ostern";
    QTest::newRow("Rest nach dem Datum") << "5.3.97x";
}

void TestKal::keinDatumBleibtStehen()
{
    QFETCH(QString, text);
    // A first opening, closed with OK, leaves the form on 7 July 2007. That day is neither today
    // nor in any of the rows, so the second opening shows whether the old date stayed.
    imDialog<TKalForm>([](TKalForm* d) { d->OKBtn->click(); });
    QCOMPARE(KalenderOeffnen(QStringLiteral("07.07.2007")), DatumKodieren(2007, 7, 7));
    QDate gezeigt;
    QString titel;
    imDialog<TKalForm>([&](TKalForm* d) {
        gezeigt = d->Kal1->selectedDate();
        titel = d->Label1->text();
        d->CancelBtn->click();
    });
    // The 0 comes from the cancel; that the text was refused shows in the date and title gathered
    // in the lambda.
    QCOMPARE(KalenderOeffnen(text), 0.0);
    QCOMPARE(gezeigt, QDate(2007, 7, 7));
    QCOMPARE(titel, QStringLiteral("Juli, 2007"));
}

void TestKal::knoepfe_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("titel");
    QTest::newRow("voriger Monat") << "btPrior"
                                   << "15.03.1997" << QDate(1997, 2, 15) << "Februar, 1997";
    QTest::newRow("nächster Monat") << "btNext"
                                    << "15.03.1997" << QDate(1997, 4, 15) << "April, 1997";
    QTest::newRow("voriges Jahr") << "btPriorPg"
                                  << "15.03.1997" << QDate(1996, 3, 15) << "März, 1996";
    QTest::newRow("nächstes Jahr") << "btNextPg"
                                   << "15.03.1997" << QDate(1998, 3, 15) << "März, 1998";
    QTest::newRow("über den Jahreswechsel") << "btNext"
                                            << "10.12.1999" << QDate(2000, 1, 10) << "Januar, 2000";
    // A day that the target month lacks becomes that month's last day: 31 January plus a month is
    // 28 February 1997. The next row does the same for a year step from a leap day.
    QTest::newRow("Monatsende") << "btNext"
                                << "31.01.1997" << QDate(1997, 2, 28) << "Februar, 1997";
    QTest::newRow("29. Februar ein Jahr weiter") << "btNextPg"
                                                 << "29.02.1996" << QDate(1997, 2, 28) << "Februar, 1997";
}

void TestKal::knoepfe()
{
    QFETCH(QString, knopf);
    QFETCH(QString, start);
    QFETCH(QDate, datum);
    QFETCH(QString, titel);
    QString titelGezeigt;
    imDialog<TKalForm>([&](TKalForm* d) {
        auto* b = d->findChild<QToolButton*>(knopf);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        // The title is read before OK, so it shows the step itself; the result of the opening then
        // shows that OK returns the date stepped to.
        titelGezeigt = d->Label1->text();
        d->OKBtn->click();
    });
    QCOMPARE(KalenderOeffnen(start), DatumKodieren(datum.year(), datum.month(), datum.day()));
    QCOMPARE(titelGezeigt, titel);
}

// Every row starts from 15 March 1997, and the day stays the 15th. Pos1 and Ende step by a year
// like Umschalt with the Bild keys; they do not go to the first or last day of the month.
void TestKal::tasten_data()
{
    QTest::addColumn<int>("taste");
    QTest::addColumn<int>("umschalt");
    QTest::addColumn<int>("wieOft");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("titel");
    QTest::newRow("Bild ab: nächster Monat") << int(Qt::Key_PageDown) << 0 << 1 << QDate(1997, 4, 15) << "April, 1997";
    QTest::newRow("Bild auf: voriger Monat") << int(Qt::Key_PageUp) << 0 << 1 << QDate(1997, 2, 15) << "Februar, 1997";
    QTest::newRow("Umschalt+Bild ab: gleicher Monat im nächsten Jahr")
        << int(Qt::Key_PageDown) << 1 << 1 << QDate(1998, 3, 15) << "März, 1998";
    QTest::newRow("Umschalt+Bild auf: voriges Jahr")
        << int(Qt::Key_PageUp) << 1 << 1 << QDate(1996, 3, 15) << "März, 1996";
    QTest::newRow("Pos1: voriges Jahr, gleicher Monat")
        << int(Qt::Key_Home) << 0 << 1 << QDate(1996, 3, 15) << "März, 1996";
    QTest::newRow("Ende: nächstes Jahr, gleicher Monat")
        << int(Qt::Key_End) << 0 << 1 << QDate(1998, 3, 15) << "März, 1998";
    // Ten months from March 1997 pass the turn of the year and end in January 1998.
    QTest::newRow("zehnmal Bild ab") << int(Qt::Key_PageDown) << 0 << 10 << QDate(1998, 1, 15) << "Januar, 1998";
    QTest::newRow("dreimal Ende") << int(Qt::Key_End) << 0 << 3 << QDate(2000, 3, 15) << "März, 2000";
}

void TestKal::tasten()
{
    QFETCH(int, taste);
    QFETCH(int, umschalt);
    QFETCH(int, wieOft);
    QFETCH(QDate, datum);
    QFETCH(QString, titel);
    QString titelGezeigt;
    imDialog<TKalForm>([&](TKalForm* d) {
        // The keys go where the user's keys go: to the grid, which has the focus.
        QWidget* ziel = QApplication::focusWidget();
        QCOMPARE(ziel, gitter(d));
        // The keys come one after another on the same grid, so every step starts from the date the
        // one before has reached.
        for (int i = 0; i < wieOft; ++i)
            QTest::keyClick(ziel, Qt::Key(taste), umschalt ? Qt::ShiftModifier : Qt::NoModifier);
        titelGezeigt = d->Label1->text();
        // Enter in the grid has to act as OK; no button is clicked in this test.
        QTest::keyClick(ziel, Qt::Key_Return);
    });
    QCOMPARE(KalenderOeffnen(QStringLiteral("15.03.1997")), DatumKodieren(datum.year(), datum.month(), datum.day()));
    QCOMPARE(titelGezeigt, titel);
}

// The arrows move by a day and by a week: from the 15th, right gives the 16th and down the 23rd.
// Two more steps down go over 30 March to 6 April, and the title has to follow into the new month.
// The cancel at the end makes the opening return 0 although the selection has moved.
void TestKal::pfeiltastenImMonat()
{
    QDate nachRechts, nachUnten, ueberMonatsende;
    imDialog<TKalForm>([&](TKalForm* d) {
        QWidget* ziel = gitter(d);
        QTest::keyClick(ziel, Qt::Key_Right);
        nachRechts = d->Kal1->selectedDate();
        QTest::keyClick(ziel, Qt::Key_Down);
        nachUnten = d->Kal1->selectedDate();
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(ziel, Qt::Key_Down);
        ueberMonatsende = d->Kal1->selectedDate();
        QCOMPARE(d->Label1->text(), QStringLiteral("April, 1997"));
        d->CancelBtn->click();
    });
    QCOMPARE(KalenderOeffnen(QStringLiteral("15.03.1997")), 0.0);
    QCOMPARE(nachRechts, QDate(1997, 3, 16));
    QCOMPARE(nachUnten, QDate(1997, 3, 23));
    QCOMPARE(ueberMonatsende, QDate(1997, 4, 6));
}

void TestKal::heuteKnopf()
{
    QDate gezeigt;
    QString titel;
    imDialog<TKalForm>([&](TKalForm* d) {
        // An accelerator clicks its button after a short delay, as a
        // button shows itself pressed.
        QTest::keyClick(d, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(d->Kal1->selectedDate(), QDate(1997, 3, 15));
        gezeigt = d->Kal1->selectedDate();
        titel = d->Label1->text();
        d->OKBtn->click();
    });
    // Opened on a date in another year, so that only the button can have brought the selection to
    // today.
    QCOMPARE(KalenderOeffnen(QStringLiteral("24.12.2001")), DatumKodieren(1997, 3, 15));
    QCOMPARE(gezeigt, QDate(1997, 3, 15));
    QCOMPARE(titel, QStringLiteral("März, 1997"));
}

void TestKal::okBehaeltDatum_data()
{
    QTest::addColumn<QString>("weg");
    QTest::newRow("Doppelklick auf den Tag") << "doppelklick";
    QTest::newRow("Tag anklicken, Ok") << "ok";
    QTest::newRow("Tag anklicken, Alt+O") << "alt";
    QTest::newRow("Tag anklicken, Enter") << "enter";
}

// Each way picks the 20th after opening on the 5th of the same month. Afterwards the return value
// and all result fields of the form are compared with that day.
void TestKal::okBehaeltDatum()
{
    QFETCH(QString, weg);
    imDialog<TKalForm>([&](TKalForm* d) {
        // An item view takes mouse events in its viewport, and visualRect() gives its rectangle in
        // the viewport's coordinates, so clicks must be sent there and not to the view.
        QWidget* zellen = gitter(d)->viewport();
        const QRect feld = tagesfeld(d, 20);
        QVERIFY(feld.isValid());
        if (weg == QLatin1String("doppelklick")) {
            // As the mouse reports it: a click, then a second press that
            // comes as a double-click.
            QTest::mouseClick(zellen, Qt::LeftButton, Qt::NoModifier, feld.center());
            QTest::mouseDClick(zellen, Qt::LeftButton, Qt::NoModifier, feld.center());
            // The double-click has to close the picker by itself; nothing else in this branch
            // would end it.
            return;
        }
        QTest::mouseClick(zellen, Qt::LeftButton, Qt::NoModifier, feld.center());
        QCOMPARE(d->Kal1->selectedDate(), QDate(1997, 3, 20));
        if (weg == QLatin1String("ok"))
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        else if (weg == QLatin1String("alt")) {
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
            // The accelerator's click comes with a delay, so the test waits for the picker to
            // close instead of checking at once.
            QTRY_VERIFY(!d->isVisible());
        } else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TKalForm& k = KalForm();
    // Cleared first, because the form keeps its last results; the comparison below then proves
    // that this opening has written the field.
    k.Datum = 0;
    const double ergebnis = KalenderOeffnen(QStringLiteral("05.03.1997"));
    QCOMPARE(ergebnis, DatumKodieren(1997, 3, 20));
    QVERIFY(!k.isVisible());
    QCOMPARE(k.Datum, ergebnis);
    QCOMPARE(k.DatumLang, QStringLiteral("20.03.1997"));
    QCOMPARE(k.DatumKurz, QStringLiteral("20.03.97"));
    QCOMPARE(k.Jahr, 1997);
    QCOMPARE(k.Monat, 3);
    QCOMPARE(k.Tag, 20);
}

void TestKal::abbruch_data()
{
    QTest::addColumn<QString>("weg");
    QTest::newRow("Abbruch") << "knopf";
    QTest::newRow("Alt+A") << "alt";
    QTest::newRow("Escape") << "escape";
}

void TestKal::abbruch()
{
    QFETCH(QString, weg);
    // The results of the last OK stay when the picker is cancelled.
    imDialog<TKalForm>([](TKalForm* d) { d->OKBtn->click(); });
    // This leaves 1 August 1997 in the result fields, a date that differs from today and from
    // every date seen in the cancelled opening.
    QCOMPARE(KalenderOeffnen(QStringLiteral("01.08.1997")), DatumKodieren(1997, 8, 1));

    QLineEdit feld;
    QDate gezeigt;
    QString titel;
    imDialog<TKalForm>([&](TKalForm* d) {
        gezeigt = d->Kal1->selectedDate();
        titel = d->Label1->text();
        // Moves the selection to another month first, so that the cancel has a change to discard.
        QTest::keyClick(gitter(d), Qt::Key_PageDown);
        if (weg == QLatin1String("knopf"))
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        else if (weg == QLatin1String("alt")) {
            QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(!d->isVisible());
        } else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    DatumsknopfKlick(&feld);
    QVERIFY(!KalForm().isVisible());
    // Opened from an empty field: this month, today selected.
    QCOMPARE(gezeigt, QDate(1997, 3, 15));
    QCOMPARE(titel, QStringLiteral("März, 1997"));
    // The cancel has to leave both sides alone: the field stays empty, and the form still holds
    // the results of the earlier OK.
    QCOMPARE(feld.text(), QString());
    QCOMPARE(KalForm().DatumLang, QStringLiteral("01.08.1997"));
}

// A date in the field comes back in full spelling, so "1.2.1997" turns into "01.02.1997" even
// though OK is pressed without moving. This is what makes the last row telling: the locked field
// keeps the short spelling, which shows that nothing was written to it.
void TestKal::datumsknopf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("frei");
    QTest::addColumn<QString>("danach");
    QTest::newRow("leeres Feld") << "" << true << "15.03.1997";
    QTest::newRow("Datum im Feld") << "1.2.1997" << true << "01.02.1997";
    QTest::newRow("zweistellig im Feld") << "24.12.01" << true << "24.12.2001";
    QTest::newRow("gesperrtes Feld bleibt") << "1.2.1997" << false << "1.2.1997";
}

void TestKal::datumsknopf()
{
    QFETCH(QString, text);
    QFETCH(bool, frei);
    QFETCH(QString, danach);
    QLineEdit feld(text);
    // Set before the click, since the button's action has to find the field already locked.
    feld.setEnabled(frei);
    imDialog<TKalForm>([](TKalForm* d) { d->OKBtn->click(); });
    DatumsknopfKlick(&feld);
    QCOMPARE(feld.text(), danach);
}

// Supplies main() with an application object, which the widgets need before the first of them is
// made.
QTEST_MAIN(TestKal)
#include "tst_kal.moc"
