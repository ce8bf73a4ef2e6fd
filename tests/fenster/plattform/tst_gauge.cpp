// The progress window: the bar and how often it is redrawn, the range
// following the positions, the button as Cancel and as OK, the close box
// and the keys (also while the caller's modal dialog is under it), and
// the window's kind.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>

#include "common/Fortschritt.h"
#include "plattform/Gauge.h"
#include "shell/Main.h"
#include "shell/Start.h"

namespace {

// Installs a progress window for the free functions of the core and puts
// the previous one back at the end.
class Eingesetzt {
public:
    // Setting a display hands back the one it replaces, so this one call both installs a and saves
    // what the destructor needs.
    explicit Eingesetzt(FortschrittAnzeige* a) : vorher(FortschrittAnzeigeSetzen(a)) {}
    // In the tests an Eingesetzt is declared after its local window and so destroyed before it:
    // the free functions are turned away while that window still exists. This also holds when a
    // failed QCOMPARE returns early.
    ~Eingesetzt() { FortschrittAnzeigeSetzen(vorher); }

private:
    // Not owned, only handed back. It may be null, as it is after imProgrammEingesetzt has left no
    // display installed.
    FortschrittAnzeige* vorher;
};

// Both ends belong to the list if the steps meet them: bereich(100, 10000, 100) gives 100, 200 ...
// 10000, but bereich(0, 10000, 7) stops at 9996. schritt must be positive or the loop makes no
// headway; bis below von gives an empty list.
QList<int> bereich(int von, int bis, int schritt = 1)
{
    QList<int> l;
    for (int i = von; i <= bis; i += schritt)
        l << i;
    return l;
}

// Of the positions 0, schritt, 2 * schritt ... bis: the first one in each
// hundred after the first.
QList<int> ersteJeHundert(int schritt, int bis)
{
    QList<int> l;
    for (int h = 100; h <= bis; h += 100) {
        // Integer division rounds h up to a multiple of schritt: for h = 100 and schritt 7 it is
        // 106 / 7 = 15, times 7 = 105; for h = 200 it is 203. schritt must not exceed 100, or two
        // hundreds could yield the same p.
        int p = (h + schritt - 1) / schritt * schritt;
        // Rounding up can pass the end: with schritt 7 and bis 100 the only candidate is 105,
        // which is not among the positions.
        if (p <= bis)
            l << p;
    }
    return l;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration; a slot ending in _data only
// fills the table for its namesake, which then runs once for each row. Some tests go through the
// free functions and need an Eingesetzt to direct them to their window, others call the methods of
// a TGaugeForm directly. Clicks and keys that must arrive during a run are queued with a timer of
// 0 ms, so they depend on the window handling events inside the run's own calls.
class TestGauge : public QObject {
    Q_OBJECT

private slots:
    void imProgrammEingesetzt();
    void fensterUndStart_data();
    void fensterUndStart();
    void neuzeichnen_data();
    void neuzeichnen();
    void bereichFolgtDerPosition_data();
    void bereichFolgtDerPosition();
    void ohneAbbrechenKnopf();
    void fertigWartetAufOk_data();
    void fertigWartetAufOk();
    void abbrechenMitDerMaus();
    void abbrechenAusModalemDialog();
    void tastenImLaufAusModalemDialog_data();
    void tastenImLaufAusModalemDialog();
    void schliessfeldUndTasten_data();
    void schliessfeldUndTasten();
    void neuerLaufBeginntVonVorn();
    void faelligImTakt_data();
    void faelligImTakt();
};

void TestGauge::imProgrammEingesetzt()
{
    TMainForm* haupt = FensterErzeugen();
    // The installed display can be read only by exchanging it. Null stays installed afterwards, so
    // later tests that use the free functions have to install a window themselves.
    FortschrittAnzeige* eingesetzt = FortschrittAnzeigeSetzen(nullptr);
    QCOMPARE(eingesetzt, static_cast<FortschrittAnzeige*>(&GaugeForm()));
    // Two calls must give the same object, since abbrechenMitDerMaus and the program both rely on
    // one shared window.
    QCOMPARE(&GaugeForm(), &GaugeForm());
    QVERIFY(!GaugeForm().isVisible());
    delete haupt;
}

void TestGauge::fensterUndStart_data()
{
    QTest::addColumn<bool>("abbrechbar");
    QTest::newRow("mit Abbrechen") << true;
    QTest::newRow("ohne Abbrechen") << false;
}

void TestGauge::fensterUndStart()
{
    QFETCH(bool, abbrechbar);
    TGaugeForm f;
    // findChild goes by object name, so these five checks tie the name of each child to the member
    // that points to it.
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("lbTitel")), f.lbTitel);
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("lbStatus")), f.lbStatus);
    QCOMPARE(f.findChild<QProgressBar*>(QStringLiteral("Gauge")), f.Gauge);
    QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("button")), f.button);
    QCOMPARE(f.findChild<QTimer*>(QStringLiteral("Timer")), f.Timer);

    Eingesetzt e(&f);
    // The title goes in as a narrow literal; the comparison with the label further down shows that
    // the umlaut survives the conversion.
    FortschrittStarten("Konten prüfen", 250, abbrechbar);
    QVERIFY(f.isVisible());
    QCOMPARE(f.windowTitle(), QStringLiteral("Infos"));
    QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The window must not be modal itself: it runs beside a caller that may already have a modal
    // dialog open.
    QVERIFY(!f.isModal());
    QCOMPARE(f.windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(f.lbTitel->text(), QStringLiteral("Konten prüfen"));
    QVERIFY(f.lbTitel->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(f.lbStatus->text(), QString());
    QVERIFY(f.lbStatus->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(f.lbStatus->wordWrap());
    QCOMPARE(f.Gauge->minimum(), 0);
    QCOMPARE(f.Gauge->maximum(), 250);
    QCOMPARE(f.Gauge->value(), 0);
    QCOMPARE(f.button->text(), QStringLiteral("Abbruch"));
    // A child counts as visible only while its window is shown, so this check relies on the one
    // for f above.
    QCOMPARE(f.button->isVisible(), abbrechbar);
    // The button has the role of Cancel even while it is hidden, so this holds in both rows.
    QVERIFY(f.IstAbbrechenKnopf());
    QVERIFY(!f.Timer->isActive());
    QVERIFY(!Abgebrochen());

    FortschrittStatus("Journal berechnen");
    QCOMPARE(f.lbStatus->text(), QStringLiteral("Journal berechnen"));
    FortschrittSetzen(100);
    QCOMPARE(f.Gauge->value(), 100);
    FortschrittSchliessen();
    QVERIFY(!f.isVisible());
    QVERIFY(!f.Timer->isActive());
    // An ordinary end of the run is not a cancellation, although the window has gone in both
    // cases.
    QVERIFY(!Abgebrochen());
}

void TestGauge::neuzeichnen_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<int>>("positionen");
    QTest::addColumn<QList<int>>("neugezeichnet");  // the positions that move the bar

    // Up to a maximum of 100 each call redraws, even one that repeats the position, as the row
    // with 7, 7, 7 shows.
    QTest::newRow("Maximum 50: jeder Aufruf") << 50 << bereich(1, 50) << bereich(1, 50);
    QTest::newRow("Maximum 50: dieselbe Position") << 50 << QList<int>{7, 7, 7} << QList<int>{7, 7, 7};
    QTest::newRow("Maximum 100: jeder Aufruf") << 100 << bereich(0, 100) << bereich(0, 100);
    // From 101 on a repeated position is dropped: of 1, 1, 2, 3, 3 only the first 1, the 2 and the
    // first 3 move the bar.
    QTest::newRow("Maximum 101: jede neue Position") << 101 << QList<int>{1, 1, 2, 3, 3} << QList<int>{1, 2, 3};
    // 10000 calls lead to 100 redraws, at 100, 200 ... 10000.
    QTest::newRow("Maximum 10000: jedes Hundert") << 10000 << bereich(1, 10000) << bereich(100, 10000, 100);
    // The positions skip most full hundreds, so the bar moves at the first one past each: 105,
    // 203, 301 and so on. A test for exact multiples of 100 would miss these.
    QTest::newRow("Maximum 10000: in Schritten von 7") << 10000 << bereich(0, 10000, 7) << ersteJeHundert(7, 9996);
    // The start already shows step 0, and 0 to 99 all belong to it.
    QTest::newRow("Maximum 10000: unter dem ersten Hundert") << 10000 << bereich(0, 99) << QList<int>{};
    // What counts is the change of hundred, not the distance: 5000 to 4999 is one position but
    // leaves hundred 50 for 49 and redraws, 4950 stays in 49, 4899 falls into 48, and 5000 returns
    // to 50.
    QTest::newRow("Maximum 10000: rückwärts")
        << 10000 << QList<int>{5000, 4999, 4950, 4899, 5000} << QList<int>{5000, 4999, 4899, 5000};
}

void TestGauge::neuzeichnen()
{
    QFETCH(int, maximum);
    QFETCH(QList<int>, positionen);
    QFETCH(QList<int>, neugezeichnet);
    TGaugeForm f;
    f.FortschrittStarten(QStringLiteral("Konten laden"), maximum, false);
    // Showing the window at the start does not count as a redraw, so zuletzt can begin at 0.
    QCOMPARE(f.Neuzeichnungen(), 0);
    QList<int> bewegt;
    int zuletzt = 0;
    for (int p : positionen) {
        f.FortschrittSetzen(p);
        // A changed counter marks a position that moved the bar. The value is compared only then,
        // because a skipped position is not required to show.
        if (f.Neuzeichnungen() != zuletzt) {
            // One call may redraw once at most; a second redraw would fail here rather than pass
            // as one.
            QCOMPARE(f.Neuzeichnungen(), zuletzt + 1);
            QCOMPARE(f.Gauge->value(), p);
            bewegt << p;
            zuletzt = f.Neuzeichnungen();
        }
    }
    QCOMPARE(bewegt, neugezeichnet);
    // The positions in the table all lie within the range, so none of them may have widened it.
    QCOMPARE(f.Gauge->maximum(), maximum);
}

void TestGauge::bereichFolgtDerPosition_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("neuesMaximum");

    // Each row gives the maximum at the start, one reported position, and the range expected after
    // it. Only the end that was passed may move: 120 lifts 100 to 120, -3 lowers the minimum to -3
    // and leaves the maximum at 50.
    QTest::newRow("120 über dem Maximum 100") << 100 << 120 << 0 << 120;
    QTest::newRow("Maximum 10000 überschritten") << 10000 << 12345 << 0 << 12345;
    QTest::newRow("unter dem Minimum") << 50 << -3 << -3 << 50;
    // A QProgressBar with both ends at 0 shows a busy indicator instead of a value; the first
    // position turns it into the range 0 to 1.
    QTest::newRow("Maximum 0") << 0 << 1 << 0 << 1;
    QTest::newRow("genau das Maximum") << 100 << 100 << 0 << 100;
}

void TestGauge::bereichFolgtDerPosition()
{
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, minimum);
    QFETCH(int, neuesMaximum);
    TGaugeForm f;
    f.FortschrittStarten(QStringLiteral("Importieren"), maximum, false);
    f.FortschrittSetzen(position);
    QCOMPARE(f.Gauge->minimum(), minimum);
    QCOMPARE(f.Gauge->maximum(), neuesMaximum);
    // QProgressBar ignores a value outside its range, so the position arrives here only if the
    // range was widened before the value was set.
    QCOMPARE(f.Gauge->value(), position);
    QCOMPARE(f.Neuzeichnungen(), 1);
}

void TestGauge::ohneAbbrechenKnopf()
{
    TGaugeForm f;
    Eingesetzt e(&f);
    FortschrittStarten("Neu Berechnen", 10, false);
    QVERIFY(!f.button->isVisible());
    for (int32_t p = 1; p <= 10; ++p) {
        // With a maximum of 10 each step redraws, so the close box and Escape are tried at ten
        // different points of the run.
        FortschrittSetzen(p);
        f.close();  // the close box: the run cannot be stopped
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        QVERIFY(!Abgebrochen());
    }
    // After ten refused attempts the window must still obey the program's own call to close.
    FortschrittSchliessen();
    QVERIFY(!f.isVisible());
    QVERIFY(!Abgebrochen());
}

void TestGauge::fertigWartetAufOk_data()
{
    QTest::addColumn<bool>("abbrechbar");
    QTest::newRow("Lauf mit Abbrechen") << true;
    QTest::newRow("Lauf ohne Abbrechen") << false;
}

void TestGauge::fertigWartetAufOk()
{
    QFETCH(bool, abbrechbar);
    TGaugeForm f;
    Eingesetzt e(&f);
    FortschrittStarten("Neu Berechnen", 400, abbrechbar);
    FortschrittStatus("Journal berechnen");
    // Stops well short of 400, so that the full bar checked below can only come from
    // FortschrittFertig.
    FortschrittSetzen(123);
    FortschrittFertig("Neuberechnung beendet");
    QVERIFY(f.isVisible());
    QCOMPARE(f.lbStatus->text(), QStringLiteral("Neuberechnung beendet"));
    QCOMPARE(f.Gauge->value(), 400);
    QCOMPARE(f.button->text(), QStringLiteral("OK"));
    // The button appears even when the run had none, since the user needs it to dismiss the
    // message.
    QVERIFY(f.button->isVisible());
    QVERIFY(!f.IstAbbrechenKnopf());
    QVERIFY(!f.Timer->isActive());

    // As OK the button closes the window, and the click must not be reported afterwards as a
    // cancellation.
    QTest::mouseClick(f.button, Qt::LeftButton);
    QVERIFY(!f.isVisible());
    QVERIFY(!Abgebrochen());
}

void TestGauge::abbrechenMitDerMaus()
{
    // Uses the program's shared window rather than a local one, so the state left behind here
    // stays in it after the test.
    TGaugeForm& f = GaugeForm();
    Eingesetzt e(&f);
    FortschrittStarten("Seiten aufbauen", 1000, true);
    QVERIFY(f.button->isVisible());
    // The click arrives while the run goes on: at its next redraw.
    QTimer::singleShot(0, &f, [&f] {
        // The click goes to the native window, in its coordinates, so Qt has to find the button
        // under the point by itself, as it does for a real mouse.
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, f.button->mapTo(&f, f.button->rect().center()));
    });
    int32_t angehalten = 0;
    // The loop does not return to the event loop, so the queued click can come in only while
    // FortschrittSetzen handles events.
    for (int32_t p = 1; p <= 1000; ++p) {
        FortschrittSetzen(p);
        if (Abgebrochen()) {
            angehalten = p;
            break;
        }
    }
    // With a maximum of 1000 the first redraw comes at position 10; positions 1 to 9 leave the
    // click waiting. A 0 here would mean that the run went through without seeing it.
    QCOMPARE(angehalten, 10);
    // Cancelling hides the window at once, before the run gets to FortschrittSchliessen.
    QVERIFY(!f.isVisible());
    FortschrittSchliessen();
    // Closing keeps the answer, so a caller may still ask after the end whether the run was
    // cancelled.
    QVERIFY(Abgebrochen());
}

void TestGauge::abbrechenAusModalemDialog()
{
    // The callers keep their own window modal during the run; the Cancel
    // button must still take the click.
    TGaugeForm f;
    Eingesetzt e(&f);
    QDialog aufrufer;
    aufrufer.setWindowTitle(QStringLiteral("Drucken"));
    int32_t angehalten = 0;
    // Runs inside exec() below, when the dialog is already shown and modal. Capturing the locals
    // by reference works because exec() returns only after this block has accepted the dialog.
    QTimer::singleShot(0, &aufrufer, [&] {
        FortschrittStarten("Seiten aufbauen", 50, true);
        // Through the window, as the platform delivers a click: a window
        // blocked by the modal caller would not get it.
        QTimer::singleShot(0, &f, [&f] {
            QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, f.button->mapTo(&f, f.button->rect().center()));
        });
        for (int32_t p = 1; p <= 50; ++p) {
            FortschrittSetzen(p);
            if (Abgebrochen()) {
                angehalten = p;
                break;
            }
        }
        FortschrittSchliessen();
        // Ends exec(); without it the test would wait in the dialog's event loop.
        aufrufer.accept();
    });
    aufrufer.exec();
    // With a maximum of 50 each call redraws, so the first step already sees the click, unlike the
    // ten steps in abbrechenMitDerMaus.
    QCOMPARE(angehalten, 1);
    QVERIFY(Abgebrochen());
}

void TestGauge::tastenImLaufAusModalemDialog_data()
{
    QTest::addColumn<bool>("abbrechbar");
    QTest::addColumn<bool>("darunter");  // the window system left the keyboard on the caller
    QTest::addColumn<int>("taste");
    QTest::addColumn<bool>("gehalten");   // a repeat of a key held down
    QTest::addColumn<int>("angehalten");  // the step that saw the key; 0: none

    QTest::newRow("Escape") << true << false << int(Qt::Key_Escape) << false << 1;
    QTest::newRow("Eingabetaste auf Abbruch") << true << false << int(Qt::Key_Return) << false << 1;
    QTest::newRow("Eingabe im Ziffernblock auf Abbruch") << true << false << int(Qt::Key_Enter) << false << 1;
    QTest::newRow("Leertaste auf Abbruch") << true << false << int(Qt::Key_Space) << false << 1;
    // Someone may still hold down the Return that started the run; its repeats must not cancel it,
    // so all 50 steps go through.
    QTest::newRow("Eingabetaste gehalten") << true << false << int(Qt::Key_Return) << true << 0;
    QTest::newRow("Escape im Dialog darunter") << true << true << int(Qt::Key_Escape) << false << 1;
    // Return, the space bar and Alt+O typed at the caller's dialog are swallowed: they neither
    // stop the run nor press anything there. Only Escape carries over to Cancel.
    QTest::newRow("Eingabetaste im Dialog darunter") << true << true << int(Qt::Key_Return) << false << 0;
    QTest::newRow("Leertaste im Dialog darunter") << true << true << int(Qt::Key_Space) << false << 0;
    QTest::newRow("Alt+O des Dialogs darunter") << true << true << int(Qt::Key_O) << false << 0;
    QTest::newRow("Escape ohne Abbrechen") << false << false << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("Escape ohne Abbrechen im Dialog darunter") << false << true << int(Qt::Key_Escape) << false << 0;
}

void TestGauge::tastenImLaufAusModalemDialog()
{
    // A key arrives as the user types it: at the window that has the
    // keyboard. A run that can be cancelled takes it, with the focus on
    // Cancel; where the window system leaves it on the caller's dialog,
    // Escape there is Cancel and no key reaches that dialog (its OK would
    // start the run again). Where the run cannot be cancelled ("Neu
    // Berechnen"), Escape neither stops it nor closes the dialog.
    QFETCH(bool, abbrechbar);
    QFETCH(bool, darunter);
    QFETCH(int, taste);
    QFETCH(bool, gehalten);
    TGaugeForm f;
    Eingesetzt e(&f);
    QDialog aufrufer;
    aufrufer.setWindowTitle(QStringLiteral("Neu Berechnen"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &aufrufer);
    // As the default button, OK would be clicked by a Return that reached the dialog, which is
    // what the counter is there to detect.
    ok->setDefault(true);
    // Counts the clicks on OK and the Alt+O shortcut alike; one of either means that a key got
    // through to the dialog.
    int gedrueckt = 0;
    connect(ok, &QPushButton::clicked, &aufrufer, [&gedrueckt] { ++gedrueckt; });
    // A key of the dialog, as the letter of a button would be.
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), &aufrufer, [&gedrueckt] { ++gedrueckt; });
    int32_t angehalten = 0;
    bool aufruferOffen = false, offen = false, aufAbbruch = false;
    QTimer::singleShot(0, &aufrufer, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&aufrufer));
        FortschrittStarten("Neu Berechnen", 50, abbrechbar);
        // Read right after the start, before the keyboard may be moved back to the caller. It must
        // match abbrechbar: a hidden button cannot take the focus.
        aufAbbruch = QApplication::focusWidget() == f.button;
        if (darunter) {
            aufrufer.activateWindow();
            // The change of focus may take a few rounds of events. Waiting for it before the key
            // is queued makes sure that the key meets the intended window.
            QTRY_COMPARE(QGuiApplication::focusWindow(), aufrufer.windowHandle());
        }
        QTimer::singleShot(0, &f, [&] {
            QWindow* fenster = QGuiApplication::focusWindow();
            QVERIFY(fenster);
            QCOMPARE(fenster, darunter ? aufrufer.windowHandle() : f.windowHandle());
            const Qt::Key k = Qt::Key(taste);
            // keyClick has no way to mark a repeat, so the press is built by hand with the repeat
            // flag set, and no release follows.
            if (gehalten)
                QTest::simulateEvent(fenster, true, k, Qt::NoModifier, QStringLiteral("\r"), true);
            else
                QTest::keyClick(fenster, k, k == Qt::Key_O ? Qt::AltModifier : Qt::NoModifier);
        });
        for (int32_t p = 1; p <= 50; ++p) {
            FortschrittSetzen(p);
            if (Abgebrochen()) {
                angehalten = p;
                break;
            }
        }
        // Both states are saved now, because the two calls below close the window and the dialog
        // whatever the key did.
        aufruferOffen = aufrufer.isVisible();
        offen = f.isVisible();
        FortschrittSchliessen();
        aufrufer.accept();
    });
    // An Escape that reached the dialog would reject it, and exec() would then not return
    // Accepted.
    QCOMPARE(aufrufer.exec(), int(QDialog::Accepted));
    QCOMPARE(aufAbbruch, abbrechbar);
    QTEST(angehalten, "angehalten");
    QCOMPARE(Abgebrochen(), angehalten > 0);
    // Only a cancelled run has closed its window by the time the loop ends.
    QCOMPARE(offen, angehalten == 0);
    QVERIFY(aufruferOffen);
    QCOMPARE(gedrueckt, 0);
}

void TestGauge::schliessfeldUndTasten_data()
{
    QTest::addColumn<bool>("abbrechbar");
    QTest::addColumn<bool>("fertig");
    QTest::addColumn<QString>("wie");
    QTest::addColumn<bool>("offen");
    QTest::addColumn<bool>("abgebrochen");

    QTest::newRow("Schliessfeld im Lauf mit Abbrechen") << true << false << "Schliessfeld" << false << true;
    QTest::newRow("Schliessfeld im Lauf ohne Abbrechen") << false << false << "Schliessfeld" << true << false;
    // The close box, refused during such a run, works again once the run is finished, and without
    // counting as a cancellation.
    QTest::newRow("Schliessfeld nach Fertig") << false << true << "Schliessfeld" << false << false;
    QTest::newRow("Escape im Lauf mit Abbrechen") << true << false << "Escape" << false << true;
    QTest::newRow("Escape im Lauf ohne Abbrechen") << false << false << "Escape" << true << false;
    // The same key that cancels during the run only confirms the message after FortschrittFertig.
    QTest::newRow("Escape nach Fertig") << true << true << "Escape" << false << false;
    QTest::newRow("Eingabe im Lauf mit Abbrechen") << true << false << "Eingabe" << false << true;
    QTest::newRow("Eingabe nach Fertig") << true << true << "Eingabe" << false << false;
    QTest::newRow("Leertaste im Lauf mit Abbrechen") << true << false << "Leertaste" << false << true;
}

void TestGauge::schliessfeldUndTasten()
{
    QFETCH(bool, abbrechbar);
    QFETCH(bool, fertig);
    QFETCH(QString, wie);
    QFETCH(bool, offen);
    QFETCH(bool, abgebrochen);
    TGaugeForm f;
    f.FortschrittStarten(QStringLiteral("Exportieren"), 100, abbrechbar);
    f.FortschrittSetzen(40);
    if (fertig)
        f.FortschrittFertig(QStringLiteral("Export beendet"));
    // Escape and Return are sent to the window as a whole, the space bar straight to the button,
    // which reacts to it as a focused button would.
    if (wie == QLatin1String("Schliessfeld"))
        f.close();
    else if (wie == QLatin1String("Escape"))
        QTest::keyClick(&f, Qt::Key_Escape);
    else if (wie == QLatin1String("Eingabe"))
        QTest::keyClick(&f, Qt::Key_Return);
    else
        QTest::keyClick(f.button, Qt::Key_Space);
    QCOMPARE(f.isVisible(), offen);
    QCOMPARE(f.Abgebrochen(), abgebrochen);
    QVERIFY(!f.Timer->isActive());
}

void TestGauge::neuerLaufBeginntVonVorn()
{
    TGaugeForm f;
    f.FortschrittStarten(QStringLiteral("Importieren"), 100, true);
    f.FortschrittStatus(QStringLiteral("Schreiben"));
    // Stretches the range at both ends, to -7 and then 150, so that the next start has something
    // to undo.
    f.FortschrittSetzen(-7);
    f.FortschrittSetzen(150);
    QTest::mouseClick(f.button, Qt::LeftButton);
    QVERIFY(f.Abgebrochen());

    // Starts over with no FortschrittSchliessen in between: the cancelled state, the texts, the
    // range and the counter must all be reset by the start itself.
    f.FortschrittStarten(QStringLiteral("Exportieren"), 10000, false);
    QVERIFY(f.isVisible());
    QVERIFY(!f.Abgebrochen());
    QCOMPARE(f.lbTitel->text(), QStringLiteral("Exportieren"));
    QCOMPARE(f.lbStatus->text(), QString());
    QCOMPARE(f.Gauge->minimum(), 0);
    QCOMPARE(f.Gauge->maximum(), 10000);
    QCOMPARE(f.Gauge->value(), 0);
    QCOMPARE(f.button->text(), QStringLiteral("Abbruch"));
    QVERIFY(!f.button->isVisible());
    QCOMPARE(f.Neuzeichnungen(), 0);
    // The last shown step starts again at 0: the first hundred shows nothing.
    f.FortschrittSetzen(99);
    QCOMPARE(f.Neuzeichnungen(), 0);
    f.FortschrittSetzen(100);
    QCOMPARE(f.Neuzeichnungen(), 1);
    f.FortschrittSchliessen();
}

void TestGauge::faelligImTakt_data()
{
    QTest::addColumn<QString>("zuletzt");  // what the window was last told
    QTest::addColumn<int>("danach");       // milliseconds later
    QTest::addColumn<bool>("faellig");

    // Right after it saw its events the window wants nothing; a click
    // on Cancel waits no longer than a small part of a second.
    QTest::newRow("gleich nach dem Start") << "Start" << 0 << false;
    // The start handles events itself and begins the interval anew, so a moment later nothing is
    // due.
    QTest::newRow("1 ms nach dem Start") << "Start" << 1 << false;
    // The exact interval is left open: the rows require only that it lies above 1 ms and is
    // reached by 150 ms.
    QTest::newRow("150 ms nach dem Start") << "Start" << 150 << true;
    QTest::newRow("1 ms nach dem Status") << "Status" << 1 << false;
    QTest::newRow("150 ms nach dem Status") << "Status" << 150 << true;
    QTest::newRow("1 ms nach einem neuen Schritt") << "neuer Schritt" << 1 << false;
    QTest::newRow("150 ms nach einem neuen Schritt") << "neuer Schritt" << 150 << true;
    // Not redrawn, the bar saw no events: the next report is still wanted.
    QTest::newRow("1 ms nach demselben Schritt") << "derselbe Schritt" << 1 << true;
}

void TestGauge::faelligImTakt()
{
    QFETCH(QString, zuletzt);
    QFETCH(int, danach);
    QFETCH(bool, faellig);
    using namespace std::chrono_literals;
    TGaugeForm f;
    std::chrono::steady_clock::time_point jetzt{};
    // The window reads the time from jetzt, so the test moves it forward by adding to the variable
    // and need not sleep or depend on the speed of the machine.
    f.UhrSetzen([&jetzt] { return jetzt; });
    f.FortschrittStarten(QStringLiteral("Seiten aufbauen"), 1000, true);
    if (zuletzt != QLatin1String("Start")) {
        f.FortschrittSetzen(500);
        jetzt += 1s;
        // The window must be due before the last report, otherwise a report that resets nothing
        // could not be told from one that does.
        QVERIFY(f.Faellig());
        if (zuletzt == QLatin1String("Status"))
            f.FortschrittStatus(QStringLiteral("Seite 2 wird aufbereitet"));
        else
            f.FortschrittSetzen(zuletzt == QLatin1String("neuer Schritt") ? 600 : 500);
    }
    // Time passes only after the last report, so danach is counted from there.
    jetzt += std::chrono::milliseconds(danach);
    QCOMPARE(f.Faellig(), faellig);
    f.FortschrittSchliessen();
}

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
