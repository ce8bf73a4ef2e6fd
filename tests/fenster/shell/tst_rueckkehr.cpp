// Where the keyboard is after a box or a dialog: in the window that opened
// it. The program's own boxes and dialogs (not scripted ones), opened from
// the main window and from a dialog of it; "Mandant zurückladen" with its
// closing box, after which the main window takes Alt+B again; the page
// window closed with Esc.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "client/Mandant.h"
#include "exchange/Dateiwahlf.h"
#include "exchange/Mandantkopie.h"
#include "printing/Prnform2.h"
#include "shell/Main.h"
#include "shell/Start.h"

using namespace stammtest;

class TestRueckkehr : public QObject {
    Q_OBJECT

private:
    SkriptDateiwahl dateiwahl;
    TMainForm* haupt = nullptr;

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        // The program's windows and services, its boxes among them.
        haupt = FensterErzeugen();
        Dienste().dateiwahl = &dateiwahl;
        haupt->show();
        QVERIFY(QTest::qWaitForWindowActive(haupt));
    }
    void cleanupTestCase() { delete haupt; }
    void cleanup()
    {
        MandantSchliessen();
        dateiwahl.namen.clear();
        dateiwahl.aufrufe.clear();
    }

    void nachJederBox_data();
    void nachJederBox();
    void nachDemZurueckladen();
    void nachDerSeitenansicht();
};

void TestRueckkehr::nachJederBox_data()
{
    QTest::addColumn<QString>("box");
    for (const char* b : {"Fehler", "Hinweis", "FrageJaNein", "FrageOkAbbruch", "Eingabe"})
        QTest::newRow(b) << QString::fromLatin1(b);
}

void TestRueckkehr::nachJederBox()
{
    // A box of the main window, then one of a dialog of it: after each,
    // the window that opened it is active; after the dialog, the main
    // window.
    QFETCH(QString, box);
    auto zeigen = [&box] {
        const std::string text = "Eine Meldung";
        if (box == QLatin1String("Fehler"))
            Boxen().Fehler(text);
        else if (box == QLatin1String("Hinweis"))
            Boxen().Hinweis(text);
        else if (box == QLatin1String("FrageJaNein"))
            Boxen().FrageJaNein(text);
        else if (box == QLatin1String("FrageOkAbbruch"))
            Boxen().FrageOkAbbruch(text);
        else
            Boxen().Eingabe("Eine Frage", text, "");
    };
    auto beantworten = [](QWidget* ausser) {
        beimNaechstenDialog<QDialog>(
            [](QDialog* d) {
                QVERIFY(QTest::qWaitForWindowActive(d));
                QTest::keyClick(d, Qt::Key_Escape);
            },
            ausser);
    };

    beantworten(nullptr);
    zeigen();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(haupt));

    QDialog dialog(haupt);
    auto* feld = new QLineEdit(&dialog);
    int ergebnis = modalAusfuehren<QDialog>(&dialog, [&](QDialog* d) {
        beantworten(d);
        zeigen();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(d));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(feld));
        d->accept();
    });
    QCOMPARE(ergebnis, int(QDialog::Accepted));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(haupt));
}

void TestRueckkehr::nachDemZurueckladen()
{
    // A backed-up client restored under a new name: the file operation
    // dialog, its closing box "Mandant kopiert!", and then the main window
    // has the keyboard: Alt+B opens "Bearbeiten".
    Testordner o;
    const std::string gesichert = KundeBauen(o, "Gesichert", kontenKunde());
    const QString ziel = o.pfad(QStringLiteral("Zurueck.MA"));
    dateiwahl.namen = {QString::fromStdString(gesichert), ziel};
    QStringList boxen;
    imDialog<TDateiwahlf>([&boxen](TDateiwahlf* d) {
        QCOMPARE(d->Code, QStringLiteral("MR"));
        d->btQuelleClick();
        d->btZielClick();
        beimNaechstenDialog<QMessageBox>([&boxen](QMessageBox* m) {
            QVERIFY(QTest::qWaitForWindowActive(m));
            boxen << m->text();
            QTest::keyClick(m, Qt::Key_Return);
        });
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    haupt->findChild<QAction*>(QStringLiteral("mnRest"))->trigger();
    QCOMPARE(boxen, QStringList{QStringLiteral("Mandant kopiert!")});
    QVERIFY(QFile::exists(ziel));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(haupt));

    QTest::keyClick(haupt, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(menue->title(), QStringLiteral("&Bearbeiten"));
    menue->close();
}

void TestRueckkehr::nachDerSeitenansicht()
{
    // The page window takes the keyboard when a composition ends; closed
    // with Esc, it gives it back to the main window.
    TPrn& p = Prn();
    p.BeginOutput(false);
    p.Text(10, 80, "Eine Seite");
    p.EndOutput();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&p));
    QTest::keyClick(&p, Qt::Key_Escape);
    QVERIFY(!p.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(haupt));
}

QTEST_MAIN(TestRueckkehr)
#include "tst_rueckkehr.moc"
