// "Mandant prüfen..." of the main window: the check of the open client
// composed as pages in the page window, from where it can be printed.
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "Testhilfen.h"
#include "common/Ansi.h"
#include "printing/Prnform2.h"
#include "shell/Main.h"
#include "shell/Start.h"

namespace {

// One booking between two accounts; balances and counters agree.
TestKunde kunde()
{
    TestKunde k;
    k.konten = {EinKonto("1000", '1', "Kasse", 100, 1), EinKonto("2000", '2', "Bank", -100, 1)};
    k.buchungen = {EineBuchung("1000", "2000", 100, "Einlage", 1)};
    return k;
}

// The texts of the page shown, from its page list (Windows-1252 there).
QStringList seitentexte()
{
    QStringList texte;
    for (const std::string& zeile : Prn().Seitenliste())
        if (zeile.rfind("T;", 0) == 0)
            texte << QString::fromStdString(AnsiNachUtf8(zeile.substr(zeile.find(';', zeile.find(';', 2) + 1) + 1)));
    return texte;
}

}  // namespace

class TestPruefen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void menuZeigtErgebnis_data();
    void menuZeigtErgebnis();
};

void TestPruefen::initTestCase()
{
    AnwendungEinrichten(*qApp);
    delete FensterErzeugen();  // the page window and the services; a main window of its own per test
}

void TestPruefen::cleanup()
{
    Prn().close();
    MandantSchliessen();
}

void TestPruefen::menuZeigtErgebnis_data()
{
    QTest::addColumn<Dateiaenderung>("pflanzen");
    QTest::addColumn<QStringList>("befunde");
    QTest::newRow("sauber") << Dateiaenderung() << QStringList({"Keine Abweichungen gefunden."});
    QTest::newRow("Saldo von Hand geändert")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".KT", 192 + 102, 120.0); })
        << QStringList(
               {"1 Abweichung:", "Konto \"1000\" Kasse: gespeicherter Saldo 120.00 S, aus dem Journal 100.00 S."});
}

void TestPruefen::menuZeigtErgebnis()
{
    QFETCH(Dateiaenderung, pflanzen);
    QFETCH(QStringList, befunde);
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(KundeOeffnen(o, kunde(), pflanzen));
    const Mandantdateien vorher = DateienLesen();

    // Alt+E opens "Extras", P chooses "Mandant prüfen...".
    QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(f.mnExtras->isVisible());
    QTest::keyClick(f.mnExtras, Qt::Key_P);
    QTRY_VERIFY(Prn().isVisible());

    // The report frame: the title block, then the check, then the footer
    // with its page number.
    const QStringList texte = seitentexte();
    QCOMPARE(texte.value(0), QStringLiteral("Mandant prüfen"));
    QVERIFY2(texte.value(1).startsWith(QStringLiteral("Test AG, ")), qPrintable(texte.join('\n')));
    QCOMPARE(texte.value(2), QStringLiteral("Prüfung des Mandanten \"%1\"").arg(o.pfad("Kunde.MA")));
    QVERIFY2(texte.contains(QStringLiteral("Mandant: Test AG")), qPrintable(texte.join('\n')));
    QCOMPARE(texte.mid(texte.size() - 2 - befunde.size(), befunde.size()), befunde);
    QCOMPARE(texte.last(), QStringLiteral("Seite: 1"));
    QCOMPARE(Prn().PageCount, 1);
    QCOMPARE(Prn().findChild<QLabel*>(QStringLiteral("SeitenPanel"))->text(), QStringLiteral("Seite: 1 von 1"));
    QCOMPARE(boxen.Protokoll(), QString());
    // Nothing written; the client stays open.
    QVERIFY(MandantOffen());
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
}

QTEST_MAIN(TestPruefen)
#include "tst_pruefen.moc"
