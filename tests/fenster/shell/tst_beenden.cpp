// The program ends only through "&Beenden" or by closing the main window.
// While the main window is hidden behind a modal dialog (the booking window,
// a master dialog), every helper window and box that appears belongs to that
// dialog, and answering or closing it leaves the program running. The help
// window asked for from a modal dialog can be used while the dialog stays
// open. Everything runs inside the application's own event loop, as in the
// program, with the program's windows and the Qt boxes.
#include <QApplication>
#include <QCalendarWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QStandardPaths>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "booking/Buchen1.h"
#include "masterdata/Kal.h"
#include "masterdata/Kontof1.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "plattform/Hilfe.h"
#include "shell/Main.h"
#include "client/Mandant.h"
#include "plattform/Plattform.h"
#include "shell/Start.h"

namespace {

TestKunde kunde()
{
    TestKunde k;
    k.konten = {{"1000", '1', '1', "KASSE", "Kasse", "", 0, 100},
                {"1020", '1', '1', "BANK", "Bank", "", 0, 200},
                {"6000", '3', '1', "", "Raumaufwand", "", 0, 0}};
    k.buchungen = {{"19970105", "6000", "1020", 40, "", "Miete", 1}};
    return k;
}

// Sees the application's quit request (the event that ends its loop).
class Quitwaechter final : public QObject {
public:
    int quits = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == qApp && e->type() == QEvent::Quit)
            ++quits;
        return false;
    }
};

// The window a window belongs to as the window system sees it.
QWindow* besitzerVon(QWidget* w) { return w->windowHandle() ? w->windowHandle()->transientParent() : nullptr; }

}  // namespace

class TestBeenden : public QObject {
    Q_OBJECT

private:
    TMainForm* haupt = nullptr;
    SkriptDateiwahl dateiwahl;
    QTemporaryDir* heim = nullptr;

    void mandantOeffnen(const Testordner& o) { QVERIFY(KundeOeffnen(o, kunde())); }

    // Runs schritt in the modal dialog that the menu command befehl opens
    // from the main window, inside the application's loop; afterwards the
    // dialog is closed and the loop ended. True when the loop ended
    // through that and nothing else.
    bool imModalenDialog(const QString& befehl, std::function<void(QDialog*)> schritt, int& quits);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hilfsfensterUndBoxenBeendenNichts_data();
    void hilfsfensterUndBoxenBeendenNichts();
    void beendenUndSchliessfeldBeendenDasProgramm_data();
    void beendenUndSchliessfeldBeendenDasProgramm();
    void hilfeAusModalemDialog_data();
    void hilfeAusModalemDialog();
    void hilfsfensterUeberlebenIhrenBesitzer();
};

void TestBeenden::initTestCase()
{
    heim = new QTemporaryDir;
    QVERIFY(heim->isValid());
    qputenv("HOME", QFile::encodeName(heim->path()));
    QStandardPaths::setTestModeEnabled(true);
    AnwendungEinrichten(*qApp);
    haupt = FensterErzeugen();
    QVERIFY(haupt);
}

void TestBeenden::cleanupTestCase()
{
    delete haupt;
    delete heim;
}

void TestBeenden::init()
{
    Dienste().dateiwahl = &dateiwahl;
    haupt->show();
    QVERIFY(QTest::qWaitForWindowExposed(haupt));
}

void TestBeenden::cleanup()
{
    MandantSchliessen();
    HilfeFenster().hide();
}

bool TestBeenden::imModalenDialog(const QString& befehl, std::function<void(QDialog*)> schritt, int& quits)
{
    QAction* menu = haupt->findChild<QAction*>(befehl);
    if (!menu)
        return false;
    Quitwaechter waechter;
    qApp->installEventFilter(&waechter);
    bool eigenesEnde = false;
    bool schrittGelaufen = false;
    beimNaechstenDialog<QDialog>([&](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        schritt(d);
        schrittGelaufen = true;
        if (d->isVisible())
            d->reject();
    });
    QTimer::singleShot(0, qApp, [&] {
        menu->trigger();  // hides the main window and runs the dialog
        eigenesEnde = true;
        QCoreApplication::exit(7);
    });
    // A safety net: no test waits forever on a window left open.
    QTimer notbremse;
    notbremse.setSingleShot(true);
    QObject::connect(&notbremse, &QTimer::timeout, qApp, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
        QCoreApplication::exit(99);
    });
    notbremse.start(20000);
    const int ergebnis = QCoreApplication::exec();
    qApp->removeEventFilter(&waechter);
    quits = waechter.quits;
    return ergebnis == 7 && eigenesEnde && schrittGelaufen;
}

void TestBeenden::hilfsfensterUndBoxenBeendenNichts_data()
{
    QTest::addColumn<QString>("befehl");  // the menu command that opens the modal dialog
    QTest::addColumn<QString>("fenster");

    QTest::newRow("Kalender mit Escape") << "mnBuchen"
                                         << "Kalender Escape";
    QTest::newRow("Kalender mit OK") << "mnBuchen"
                                     << "Kalender OK";
    QTest::newRow("Kontoauswahl") << "mnBuchen"
                                  << "Kontoauswahl";
    QTest::newRow("Textliste") << "mnBuchen"
                               << "Textliste";
    QTest::newRow("Hilfe") << "mnKtoStamm"
                           << "Hilfe";
    QTest::newRow("Meldung") << "mnKtoStamm"
                             << "Fehler";
    QTest::newRow("Hinweis") << "mnMwst"
                             << "Hinweis";
    QTest::newRow("Frage mit Ja") << "mnBuchen"
                                  << "Frage Ja";
    QTest::newRow("Frage mit Nein") << "mnKtoStamm"
                                    << "Frage Nein";
    QTest::newRow("Löschfrage mit OK") << "mnKtoStamm"
                                       << "OkAbbruch";
    QTest::newRow("Eingabe") << "mnBuchen"
                             << "Eingabe";
}

// Each helper window and box appears while the main window is hidden, a
// modal dialog is open and no window of the program is active, and is
// answered with the keyboard. It belongs to the modal dialog, and after it
// is gone the dialog, the main window's client and the program are still
// there.
void TestBeenden::hilfsfensterUndBoxenBeendenNichts()
{
    QFETCH(QString, befehl);
    QFETCH(QString, fenster);
    Testordner o;
    mandantOeffnen(o);

    QPointer<QDialog> modal;
    QWindow* besitzer = nullptr;
    QString gezeigt, antwort;
    bool hauptVersteckt = false, keinesAktiv = false, dialogDanach = false, mandantDanach = false;
    bool hauptDanachVersteckt = false;
    int quits = -1;

    auto keinFensterAktiv = [&] {
        QApplication::setActiveWindow(nullptr);
        keinesAktiv = QApplication::activeWindow() == nullptr;
    };
    // Answers the box in front with a key once it is active.
    auto boxBeantworten = [&](int taste) {
        beimNaechstenDialog<QDialog>(
            [&, taste](QDialog* box) {
                QVERIFY(QTest::qWaitForWindowActive(box));
                besitzer = besitzerVon(box);
                gezeigt = box->windowTitle();
                if (auto* m = qobject_cast<QMessageBox*>(box))
                    gezeigt += QStringLiteral(" | ") + m->text();
                if (auto* feld = box->findChild<QLineEdit*>()) {
                    feld->selectAll();
                    QTest::keyClicks(feld, QStringLiteral("nein"));
                }
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(taste));
            },
            modal);
    };

    const bool sauber = imModalenDialog(
        befehl,
        [&](QDialog* d) {
            modal = d;
            hauptVersteckt = !haupt->isVisible();
            keinFensterAktiv();
            if (fenster.startsWith(QLatin1String("Kalender"))) {
                const bool ok = fenster.endsWith(QLatin1String("OK"));
                beimNaechstenDialog<TKalForm>([&, ok](TKalForm* k) {
                    QVERIFY(QTest::qWaitForWindowActive(k));
                    besitzer = besitzerVon(k);
                    gezeigt = k->windowTitle();
                    QTest::keyClick(k->Kal1, ok ? Qt::Key_Return : Qt::Key_Escape);
                });
                antwort = QString::number(KalenderOeffnen(QStringLiteral("05.03.1997")));
            } else if (fenster == QLatin1String("Kontoauswahl")) {
                KontenLaden('1');
                beimNaechstenDialog<TKtowahl>([&](TKtowahl* k) {
                    QVERIFY(QTest::qWaitForWindowActive(k));
                    besitzer = besitzerVon(k);
                    gezeigt = k->windowTitle();
                    QTest::keyClick(k->ktotab, Qt::Key_Down);
                    QTest::keyClick(k->ktotab, Qt::Key_Return);
                });
                QString nummer;
                KontoWaehlen(nummer);
                antwort = nummer;
            } else if (fenster == QLatin1String("Textliste")) {
                beimNaechstenDialog<TTextListe>([&](TTextListe* t) {
                    QVERIFY(QTest::qWaitForWindowActive(t));
                    besitzer = besitzerVon(t);
                    gezeigt = t->windowTitle();
                    QTest::keyClick(t->edText, Qt::Key_Escape);
                });
                QStringList texte{QStringLiteral("Miete")};
                antwort = Textliste().Bearbeiten(QStringLiteral("Vorgabetext erfassen"), QString(), 42, texte)
                    ? QStringLiteral("gespeichert")
                    : QStringLiteral("abgebrochen");
            } else if (fenster == QLatin1String("Hilfe")) {
                QTest::keyClick(d, Qt::Key_F1);
                THilfe& h = HilfeFenster();
                if (QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == h.windowHandle(); })) {
                    besitzer = besitzerVon(&h);
                    gezeigt = QString::number(h.AktuellesThema());
                    QTest::keyClick(h.windowHandle(), Qt::Key_Escape);
                }
                // A help window that took no key is closed all the same.
                antwort = h.isVisible() ? QStringLiteral("offen") : QStringLiteral("geschlossen");
                h.close();
            } else if (fenster == QLatin1String("Fehler")) {
                boxBeantworten(Qt::Key_Return);
                Boxen().Fehler("Datensatz kann nicht gelöscht werden!");
            } else if (fenster == QLatin1String("Hinweis")) {
                boxBeantworten(Qt::Key_Return);
                Boxen().Hinweis("Konto eingefügt.");
            } else if (fenster.startsWith(QLatin1String("Frage"))) {
                const bool ja = fenster.endsWith(QLatin1String("Ja"));
                boxBeantworten(ja ? Qt::Key_Return : Qt::Key_Escape);
                antwort = Boxen().FrageJaNein("Eingabe gebucht.   Weitere Buchung?") ? QStringLiteral("Ja")
                                                                                     : QStringLiteral("Nein");
            } else if (fenster == QLatin1String("OkAbbruch")) {
                boxBeantworten(Qt::Key_Return);
                antwort = Boxen().FrageOkAbbruch("Datensatz wirklich löschen?") ? QStringLiteral("OK")
                                                                                : QStringLiteral("Abbruch");
            } else if (fenster == QLatin1String("Eingabe")) {
                boxBeantworten(Qt::Key_Return);
                antwort = QString::fromStdString(
                    Boxen().Eingabe("Muster AG", "Mandant wirklich löschen?\n(ja eingeben)", "ja"));
            }
            // Whatever the closing asked of the application happens now.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            dialogDanach = d->isVisible();
            mandantDanach = MandantOffen();
            hauptDanachVersteckt = !haupt->isVisible();
        },
        quits);

    QVERIFY(modal);
    QVERIFY(hauptVersteckt);
    QVERIFY(keinesAktiv);
    QVERIFY2(!gezeigt.isEmpty(), "Das Fenster erschien nicht.");
    QCOMPARE(quits, 0);
    QVERIFY2(dialogDanach, "Der Dialog wurde geschlossen.");
    QVERIFY(mandantDanach);
    QVERIFY(hauptDanachVersteckt);
    QVERIFY2(sauber, "Die Ereignisschleife des Programms endete vorzeitig.");
    QCOMPARE(besitzer, modal->windowHandle());
    // Back in the main window, which is shown again.
    QVERIFY(haupt->isVisible());
    QVERIFY(MandantOffen());

    const QMap<QString, QString> erwartet = {
        {"Kalender Escape", "Kalender"},
        {"Kalender OK", "Kalender"},
        {"Kontoauswahl", "Kontoauswahl"},
        {"Textliste", "Vorgabetext erfassen"},
        {"Hilfe", "1040"},
        {"Fehler", "Finanz-Buchhaltung | Datensatz kann nicht gelöscht werden!"},
        {"Hinweis", "Finanz-Buchhaltung | Konto eingefügt."},
        {"Frage Ja", "Finanz-Buchhaltung | Eingabe gebucht.   Weitere Buchung?"},
        {"Frage Nein", "Finanz-Buchhaltung | Eingabe gebucht.   Weitere Buchung?"},
        {"OkAbbruch", "Finanz-Buchhaltung | Datensatz wirklich löschen?"},
        {"Eingabe", "Muster AG"},
    };
    QCOMPARE(gezeigt, erwartet.value(fenster));
    const QMap<QString, QString> antworten = {
        {"Kalender Escape", "0"}, {"Kalender OK", "729088"},  // 5.3.1997
        {"Kontoauswahl", "1000"}, {"Textliste", "abgebrochen"}, {"Hilfe", "geschlossen"}, {"Frage Ja", "Ja"},
        {"Frage Nein", "Nein"},   {"OkAbbruch", "OK"},          {"Eingabe", "nein"},
    };
    QCOMPARE(antwort, antworten.value(fenster));
}

void TestBeenden::beendenUndSchliessfeldBeendenDasProgramm_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("&Beenden") << true;
    QTest::newRow("Schliessfeld") << false;
}

// The two ways out end the application's loop; the client is closed.
void TestBeenden::beendenUndSchliessfeldBeendenDasProgramm()
{
    QFETCH(bool, menu);
    // The program's only main window: the one of the other tests is away.
    haupt->hide();
    TMainForm* f = FensterErzeugen();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    Testordner o;
    mandantOeffnen(o);
    QTimer::singleShot(0, qApp, [&] {
        if (menu)
            f->mnBeenden->trigger();
        else
            f->close();
    });
    QTimer notbremse;
    notbremse.setSingleShot(true);
    QObject::connect(&notbremse, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    notbremse.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!f->isVisible());
    QVERIFY(!MandantOffen());
    delete f;
}

void TestBeenden::hilfeAusModalemDialog_data()
{
    QTest::addColumn<QString>("befehl");
    QTest::addColumn<int>("thema");
    QTest::addColumn<bool>("schonOffen");  // the help was opened from the main window before
    QTest::newRow("Buchen") << "mnBuchen" << 1020 << false;
    QTest::newRow("Kontostamm") << "mnKtoStamm" << 1040 << false;
    QTest::newRow("Mwst-Codes") << "mnMwst" << 1050 << false;
    QTest::newRow("Buchen, Hilfe schon offen") << "mnBuchen" << 1020 << true;
}

// F1 in a modal dialog shows its topic in a help window that takes the
// keyboard while the dialog stays open: it scrolls, follows a link and
// closes; the dialog is still open, modal and in front of the main window.
void TestBeenden::hilfeAusModalemDialog()
{
    QFETCH(QString, befehl);
    QFETCH(int, thema);
    QFETCH(bool, schonOffen);
    Testordner o;
    mandantOeffnen(o);
    THilfe& h = HilfeFenster();
    h.resize(420, 200);  // small enough that the page scrolls
    if (schonOffen) {
        // Open before the dialog: the dialog's modality blocks it until
        // the dialog asks for it.
        QVERIFY(QTest::qWaitForWindowActive(haupt));
        QTest::keyClick(haupt, Qt::Key_F1);
        QVERIFY(h.isVisible());
        QCOMPARE(h.Besitzer(), haupt);
    }

    int gezeigt = 0, quits = -1;
    bool aktiv = false, gehoert = false, geschlossen = false, dialogOffen = false, dialogModal = false;
    bool wiederGezeigt = false, verweis = false, zurueck = false;
    int vorher = -1, nachher = -1, ende = -1;
    const bool sauber = imModalenDialog(
        befehl,
        [&](QDialog* d) {
            QTest::keyClick(d, Qt::Key_F1);
            // The help window has the keyboard, not only its owner.
            aktiv = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == h.windowHandle(); });
            gezeigt = h.AktuellesThema();
            gehoert = besitzerVon(&h) == d->windowHandle();
            // Keys as the window system delivers them: a window blocked by
            // the modal dialog would not get them.
            QScrollBar* leiste = h.Browser->verticalScrollBar();
            vorher = leiste->value();
            QTest::keyClick(h.windowHandle(), Qt::Key_PageDown);
            nachher = leiste->value();
            QTest::keyClick(h.windowHandle(), Qt::Key_End);
            ende = leiste->value() == leiste->maximum() ? 1 : 0;
            // Tab goes to the first link of the page, Enter follows it.
            const QUrl seite = h.Browser->source();
            QTest::keyClick(h.windowHandle(), Qt::Key_Home);
            QTest::keyClick(h.windowHandle(), Qt::Key_Tab);
            QTest::keyClick(h.windowHandle(), Qt::Key_Return);
            verweis = h.Browser->source() != seite && !h.Browser->toPlainText().isEmpty();
            QTest::keyClick(h.windowHandle(), Qt::Key_Escape);
            geschlossen = !h.isVisible();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            dialogOffen = d->isVisible();
            dialogModal = QApplication::activeModalWidget() == d;
            // The keyboard is back with the dialog.
            zurueck = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == d->windowHandle(); });
            // Asked for again, it comes back on the same topic.
            QTest::keyClick(d, Qt::Key_F1);
            wiederGezeigt = h.isVisible() && h.AktuellesThema() == thema;
            // The help stays open when the dialog closes.
        },
        quits);
    // Its dialog gone, the help belongs to the main window, shown again.
    QVERIFY(h.isVisible());
    QCOMPARE(h.Besitzer(), haupt);
    QCOMPARE(besitzerVon(&h), haupt->windowHandle());
    h.close();
    QVERIFY(aktiv);
    QCOMPARE(gezeigt, thema);
    QCOMPARE(vorher, 0);
    QVERIFY2(nachher > 0, "Die Hilfe liess sich nicht blättern.");
    QCOMPARE(ende, 1);
    QVERIFY2(verweis, "Die Hilfe folgte keinem Verweis.");
    QVERIFY2(geschlossen, "Die Hilfe liess sich nicht schliessen.");
    QVERIFY(dialogOffen);
    QVERIFY(dialogModal);
    QVERIFY(zurueck);
    QVERIFY(wiederGezeigt);
    QCOMPARE(quits, 0);
    QVERIFY(sauber);
    QVERIFY(gehoert);
}

// The helper windows are made once; a dialog that opened one and is then
// destroyed (in the program none is, in tests many are) takes none along.
void TestBeenden::hilfsfensterUeberlebenIhrenBesitzer()
{
    Testordner o;
    mandantOeffnen(o);
    QCOMPARE(KontenLaden('1'), dmsOk);
    QPointer<QWidget> kalender = &KalForm(), auswahl = &Ktowahl(), texte = &Textliste(), hilfe = &HilfeFenster();
    QStringList besitzer;
    {
        QDialog eigen(haupt);
        eigen.setObjectName(QStringLiteral("eigen"));
        auto name = [](QWidget* w) {
            return w->parentWidget() ? w->parentWidget()->objectName() : QStringLiteral("-");
        };
        beimNaechstenDialog<QDialog>([&](QDialog* d) {
            beimNaechstenDialog<TKalForm>([&](TKalForm* k) {
                besitzer << name(k);
                QTest::keyClick(k->Kal1, Qt::Key_Escape);
            });
            KalenderOeffnen(QString());
            beimNaechstenDialog<TKtowahl>([&](TKtowahl* k) {
                besitzer << name(k);
                QTest::keyClick(k->ktotab, Qt::Key_Escape);
            });
            QString nummer;
            KontoWaehlen(nummer);
            beimNaechstenDialog<TTextListe>([&](TTextListe* t) {
                besitzer << name(t);
                QTest::keyClick(t->edText, Qt::Key_Escape);
            });
            QStringList zeilen;
            Textliste().Bearbeiten(QString(), QString(), 42, zeilen);
            HilfeFenster().Thema(1);
            besitzer << (HilfeFenster().Besitzer() == d ? QStringLiteral("eigen") : QStringLiteral("?"));
            d->reject();
        });
        eigen.exec();
    }
    QCOMPARE(besitzer, QStringList({"eigen", "eigen", "eigen", "eigen"}));
    QVERIFY(kalender && auswahl && texte && hilfe);
    QCOMPARE(KalForm().parentWidget(), nullptr);
    QCOMPARE(Ktowahl().parentWidget(), nullptr);
    QCOMPARE(Textliste().parentWidget(), nullptr);
    // The help, left open, went over to the window below the dialog.
    QVERIFY(HilfeFenster().isVisible());
    QCOMPARE(HilfeFenster().Besitzer(), haupt);
    HilfeFenster().close();
}

QTEST_MAIN(TestBeenden)
#include "tst_beenden.moc"
