// The dialog "Periode abschliessen" as the user sees it: reached by the
// keyboard from "Extras", its preset the end of the last complete quarter,
// the question that wants "ja", the confirmation with the code and the
// main window's client line afterwards; a declined question and a date
// that does not move the lock forward leave the header as it was. The
// rules of the lock are tested without a window in
// tests/kern/accounting/tst_periodenabschluss.cpp.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Buchungshilfen.h"
#include "Testhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Periodenabschluss.h"
#include "client/Mandant.h"
#include "common/Datum.h"
#include "masterdata/Periodf.h"
#include "records/Satzarten.h"
#include "shell/Main.h"
#include "shell/Start.h"

using namespace buchungstest;

namespace {

// The code as the header on disk holds it, bytes 106 to 113.
QString codeAufPlatte(const std::string& ma)
{
    const std::vector<uint8_t> kopf = DateiLesen(ma);
    QString code;
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && i % 2 == 0)
            code += QLatin1Char('-');
        code += QStringLiteral("%1").arg(kopf[size_t(106 + i)], 2, 16, QLatin1Char('0')).toUpper();
    }
    return code;
}

double abschlussAufPlatte(const std::string& ma)
{
    const std::vector<uint8_t> kopf = DateiLesen(ma);
    double d = 0;
    std::memcpy(&d, kopf.data() + 98, 8);
    return d;
}

}  // namespace

class TestPeriodform : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        BetraegeErzeugen();
    }
    void init()
    {
        HeuteSetzen(DatumKodieren(1997, 5, 15) + 0.5);
        anlegen();
    }
    void cleanup()
    {
        MandantSchliessen();
        const int ohneAntwort = boxen->ohneAntwort;
        QCOMPARE(abbauen(), QString());
        QCOMPARE(ohneAntwort, 0);
    }

    void perTastatur();
    void abgelehnt_data();
    void abgelehnt();
};

// Alt+E, R opens the dialog with the end of March preset; Enter asks,
// "ja" locks, and the confirmation names the code that the header holds
// and the client line shows.
void TestPeriodform::perTastatur()
{
    TMainForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(KundeOeffnen(*ordner, kunde()));
    const std::string ma = Basisname;
    boxen->eingaben = {"Ja"};
    QString vorschlag, bisher;
    imDialog<TPeriodeForm>([&](TPeriodeForm* d) {
        vorschlag = d->edDatum->text();
        bisher = d->lbBisher->text();
        QCOMPARE(QApplication::focusWidget(), d->edDatum);
        QTest::keyClick(d->edDatum, Qt::Key_Return);
    });
    QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(f.mnExtras->isVisible());
    QTest::keyClick(f.mnExtras, Qt::Key_R);
    QTRY_COMPARE(abschlussAufPlatte(ma), DatumKodieren(1997, 3, 31));
    QTRY_VERIFY(!f.PeriodeForm->isVisible());
    QCOMPARE(vorschlag, QStringLiteral("31.03.1997"));
    QCOMPARE(bisher, QStringLiteral("(noch nicht abgeschlossen)"));
    const QString code = codeAufPlatte(ma);
    QVERIFY(code != QStringLiteral("0000-0000-0000-0000"));
    QCOMPARE(boxen->ProtokollAbholen(),
             QStringLiteral(
                 "Eingabe: Holz & Co | Alle Tage bis 31.03.1997 abschliessen?\nBuchungen bis zu diesem Tag können "
                 "danach weder erfasst\nnoch geändert noch gelöscht werden, nur in der offenen Periode "
                 "storniert.\nDer Abschluss lässt sich nicht zurücknehmen.\n(ja eingeben) | nein\n"
                 "Hinweis: Die Periode bis 31.03.1997 ist abgeschlossen.\n\nCode: %1\n\nLegen Sie den "
                 "Code mit der MWST-Abrechnung ab: Eine spätere Änderung der Bücher bis zu diesem Tag "
                 "lässt sich damit nachweisen.")
                 .arg(code));
    QVERIFY2(f.lbMandant->text().contains(QStringLiteral("\nPeriode abgeschlossen bis 31.03.1997, Code ") + code),
             qPrintable(f.lbMandant->text()));
    // Shown again, the dialog names the lock.
    imDialog<TPeriodeForm>([&](TPeriodeForm* d) {
        bisher = d->lbBisher->text();
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    f.PeriodeForm->exec();
    QCOMPARE(bisher, QStringLiteral("31.03.1997"));
}

// What leaves the header as it was: the question declined, a date before
// or on the present lock date (refused before the question).
void TestPeriodform::abgelehnt_data()
{
    QTest::addColumn<double>("bisher");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("gefragt");
    QTest::newRow("nein geantwortet") << 0.0 << "31.03.1997"
                                      << "Eingabe: Holz & Co | Alle Tage bis 31.03.1997 abschliessen?";
    QTest::newRow("vor dem Abschluss")
        << DatumKodieren(1997, 3, 31) << "28.02.1997"
        << "Fehler: Die Periode bis 31.03.1997 ist schon abgeschlossen; ein Abschluss geht nur vorwärts, über diesen "
           "Tag hinaus.";
    QTest::newRow("am Abschlusstag")
        << DatumKodieren(1997, 3, 31) << "31.03.1997"
        << "Fehler: Die Periode bis 31.03.1997 ist schon abgeschlossen; ein Abschluss geht nur vorwärts, über diesen "
           "Tag hinaus.";
}

void TestPeriodform::abgelehnt()
{
    QFETCH(double, bisher);
    QFETCH(QString, datum);
    QFETCH(QString, gefragt);
    QVERIFY(KundeOeffnen(*ordner, kunde(), [bisher](const std::string& b) { WertSetzen(b + ".MA", 98, bisher); }));
    const std::vector<uint8_t> kopf = DateiLesen(Basisname);
    boxen->eingaben = {"nein"};
    TPeriodeForm d;
    const int ergebnis = modalAusfuehren<TPeriodeForm>(&d, [&](TPeriodeForm* p) {
        p->edDatum->selectAll();
        QTest::keyClicks(p->edDatum, datum);
        QTest::mouseClick(p->OKBtn, Qt::LeftButton);
        // The dialog stays for another date.
        QVERIFY(p->isVisible());
        p->reject();
    });
    QCOMPARE(ergebnis, int(QDialog::Rejected));
    const QString gezeigt = boxen->ProtokollAbholen();
    QVERIFY2(gezeigt.startsWith(gefragt), qPrintable(gezeigt));
    QCOMPARE(gezeigt.count(QStringLiteral("\nHinweis: ")), 0);
    QCOMPARE(DateiLesen(Basisname), kopf);
    QCOMPARE(Periodenabschluss(), bisher);
}

QTEST_MAIN(TestPeriodform)
#include "tst_periodform.moc"
