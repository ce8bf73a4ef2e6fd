// The file operation dialog as the user sees it: which menu items start
// it, its presets per item, choosing the source and running the import and
// the balance take-over from the keyboard, the checks that keep it open,
// the overwrite question, and the separator field of the export. What the
// runs write is tested without a window in tests/kern/exchange/.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>

#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "client/Mandant.h"
#include "exchange/Dateiwahlf.h"
#include "plattform/Gauge.h"
#include "shell/Main.h"
#include "shell/Start.h"

using namespace stammtest;

class TestDateiwahlf : public QObject {
    Q_OBJECT

private:
    // Fill namen before the source or target button is pressed; aufrufe then holds one text per
    // chooser call, oldest first. It is a member because the application keeps a pointer to it for
    // the whole run.
    SkriptDateiwahl dateiwahl;
    // Created in initTestCase() and deleted in cleanupTestCase(); the tests in between only borrow
    // it.
    TMainForm* haupt = nullptr;

    // The name is the object name of the menu action. findChild gives null for an unknown name and
    // the callers use the result unchecked, so a renamed action has to be renamed here too.
    QAction* item(const QString& name) { return haupt->findChild<QAction*>(name); }

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        haupt = FensterErzeugen();
        Dienste().dateiwahl = &dateiwahl;
        haupt->show();
        // Focus and key events need a window that is really on screen, so no test starts before
        // that.
        QVERIFY(QTest::qWaitForWindowExposed(haupt));
    }
    void cleanupTestCase() { delete haupt; }
    // Qt Test calls this after every test function and after every data row, also after a failed
    // one. Without it an open client, a visible progress window or old chooser calls would reach
    // the next row, and checks such as aufrufe.value(0) would look at the wrong call.
    void cleanup()
    {
        GaugeForm().FortschrittSchliessen();
        MandantSchliessen();
        dateiwahl.namen.clear();
        dateiwahl.aufrufe.clear();
    }

    void menue();
    void vorgaben_data();
    void vorgaben();
    void importUndUebernahme();
    void pruefungenLassenOffen();
    void ueberschreiben_data();
    void ueberschreiben();
    void trennzeichen();
    void exportOptionen();
};

void TestDateiwahlf::menue()
{
    // No client is open at this point, so the items have to be usable without one.
    for (const char* name : {"mnKtImp", "mnKtSal", "mnVjSal", "mnManKop", "mnBak", "mnRest", "mnExport"})
        QVERIFY2(item(QString::fromLatin1(name))->isEnabled(), name);
}

// Each row names a menu item, its operation code and the six texts that vorgaben() gathers, in the
// same order. The fifth lists the file buttons that are enabled, the sixth tells whether the
// amount options are visible.
void TestDateiwahlf::vorgaben_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("offen");            // a client is open
    QTest::addColumn<QStringList>("erwartet");  // caption, name, source, target, changeable, options shown
    // The rows are built before any test folder exists, so paths are written as marks and replaced
    // in vorgaben().
    const QString ma = QStringLiteral("%MA"), kt = QStringLiteral("%KT");
    QTest::newRow("KI") << "mnKtImp"
                        << "KI" << true
                        << QStringList{"Konten importieren", "Holz & Co", "", kt, "Quelle", "ohne Felder"};
    QTest::newRow("KS") << "mnKtSal"
                        << "KS" << true
                        << QStringList{"Kontensaldo übernehmen", "Holz & Co", "", kt, "Quelle", "ohne Felder"};
    QTest::newRow("KV") << "mnVjSal"
                        << "KV" << true
                        << QStringList{"Vorjahressaldo übertragen", "Holz & Co", "", kt, "Quelle", "ohne Felder"};
    QTest::newRow("MK") << "mnManKop"
                        << "MK" << true
                        << QStringList{"Mandant kopieren", "Holz & Co", ma, "", "Quelle Ziel", "ohne Felder"};
    // With no client open the name is empty, yet the source is still the file of the client chosen
    // last.
    QTest::newRow("MK ohne Mandant") << "mnManKop"
                                     << "MK" << false
                                     << QStringList{"Mandant kopieren", "", ma, "", "Quelle Ziel", "ohne Felder"};
    QTest::newRow("MB") << "mnBak"
                        << "MB" << true << QStringList{"Mandant sichern", "Holz & Co", ma, "", "Ziel", "ohne Felder"};
    QTest::newRow("MR ohne Mandant") << "mnRest"
                                     << "MR" << false
                                     << QStringList{"Mandant zurückladen", "", "", ma, "Quelle Ziel", "ohne Felder"};
    QTest::newRow("EX") << "mnExport"
                        << "EX" << true << QStringList{"Export", "Holz & Co", kt, "", "Ziel", "Felder"};
}

void TestDateiwahlf::vorgaben()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, offen);
    QFETCH(QStringList, erwartet);
    Testordner o;
    SkriptBoxen boxen;
    // The client last chosen stays the preset of the client copies.
    QVERIFY(KundeOeffnen(o, kontenKunde()));
    if (!offen)
        MandantSchliessen();
    QStringList gesehen;
    // The lambda fills gesehen by reference; the comparison comes after the dialog has closed, so
    // a wrong preset does not end the lambda before Escape.
    imDialog<TDateiwahlf>([&](TDateiwahlf* d) {
        // A disabled button leaves an empty string, so joining gives "Quelle " or " Ziel" with a
        // stray blank; trimmed() removes it, and only two enabled buttons give "Quelle Ziel".
        QString waehlbar = QStringList{d->btQuelle->isEnabled() ? "Quelle" : "", d->btZiel->isEnabled() ? "Ziel" : ""}
                               .join(' ')
                               .trimmed();
        gesehen << d->windowTitle() << d->Panel1->text() << d->lbQuelle->text() << d->lbZiel->text() << waehlbar
                << (d->cBetrag->isVisible() ? "Felder" : "ohne Felder");
        QCOMPARE(d->Code, code);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // An item may be disabled in the state a row sets up. The handler is then called directly with
    // the same action and code, so the presets are checked either way.
    QAction* a = item(name);
    if (a->isEnabled())
        a->trigger();
    else
        haupt->DateiMan(a, code);
    // The loop variable is a reference, so the marks are replaced in the list itself: "%KT"
    // becomes the path of Kunde.KT in this row's folder.
    for (QString& e : erwartet)
        e.replace(QLatin1String("%MA"), o.pfad("Kunde.MA")).replace(QLatin1String("%KT"), o.pfad("Kunde.KT"));
    QCOMPARE(gesehen, erwartet);
    QCOMPARE(boxen.Protokoll(), QString());
}

// A new client gets the chart of accounts of another one and then its
// balances, all from the keyboard.
void TestDateiwahlf::importUndUebernahme()
{
    Testordner o;
    SkriptBoxen boxen;
    KundeBauen(o, "Alt", kontenKunde());
    const QString quelleKt = o.pfad("Alt.KT");
    QVERIFY(KundeOeffnen(o, TestKunde{}, {}, "Neu"));

    // The order matters: the balance take-over skips accounts that the client does not have, so
    // the accounts must be imported first. Both passes read the same source file.
    for (const char* menu : {"mnKtImp", "mnKtSal"}) {
        dateiwahl.namen = {quelleKt};
        imDialog<TDateiwahlf>([quelleKt](TDateiwahlf* d) {
            // The source button has the focus from the start, so Space opens the chooser without
            // any Tab. Return on that same button then has to start the run.
            QCOMPARE(QApplication::focusWidget(), d->btQuelle);
            QTest::keyClick(d->btQuelle, Qt::Key_Space);
            QCOMPARE(d->lbQuelle->text(), quelleKt);
            QTest::keyClick(d->btQuelle, Qt::Key_Return);
        });
        item(QString::fromLatin1(menu))->trigger();
    }
    QCOMPARE(boxen.Protokoll(), QString());
    // Only the first chooser call, that of the account import, is compared in full. value(0) gives
    // an empty string if there was no call, so the test fails instead of reading past the list.
    QCOMPARE(dateiwahl.aufrufe.value(0),
             QStringLiteral("Oeffnen: Quell-Datei | Kontendaten (*.KT *.kt);;Mandantendatei (*.MA *.ma);;"
                            "Journaldaten (*.JO *.jo);;Textdatei (*.TXT *.txt) | KT"));
    // The progress window shows the closing text of the take-over.
    QVERIFY(GaugeForm().isVisible());
    QCOMPARE(GaugeForm().windowTitle(), QStringLiteral("Infos"));
    QCOMPARE(GaugeForm().lbTitel->text(), QStringLiteral("Kontensaldo übernehmen"));
    QCOMPARE(GaugeForm().lbStatus->text(),
             QStringLiteral("Betrag aktualisiert: 11 Konten geändert, 0 Konten übersprungen (im Mandanten nicht "
                            "vorhanden)."));
    // Every account of the old client, its balance as the previous year's
    // and, on balance-sheet accounts, as the opening balance.
    const auto konten = KontenLesen(o.datei("Neu.KT"));
    // size() is unsigned and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(int(konten.size()), 12);
    QCOMPARE(konten.at("11000").name, std::string("Kasse"));
    QCOMPARE(konten.at("11000").bestand, 120.0);
    QCOMPARE(konten.at("11000").saldo, 120.0);
    QCOMPARE(konten.at("14000").bestand, 0.0);
    QCOMPARE(konten.at("14000").buchungen, 0);
}

// One dialog goes through three refused attempts in a row: no source, source equal to target,
// source missing. Every OK must leave it visible, and the log is fetched after each one so that
// the next comparison sees only its own message.
void TestDateiwahlf::pruefungenLassenOffen()
{
    Testordner o;
    SkriptBoxen boxen;
    QVERIFY(KundeOeffnen(o, kontenKunde()));
    // Snapshot of the client's files, compared at the end to show that the refused attempts wrote
    // nothing.
    const Mandantdateien vorher = DateienLesen();
    const QString fehlt = o.pfad("Fehlt.KT");
    imDialog<TDateiwahlf>([&](TDateiwahlf* d) {
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxen.ProtokollAbholen(), QStringLiteral("Fehler: Keine Quelldatei ausgewählt"));
        // The target of this operation is preset to Kunde.KT, so picking that file as the source
        // makes both equal.
        dateiwahl.namen = {o.pfad("Kunde.KT")};
        QTest::keyClick(d->btQuelle, Qt::Key_Space);
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxen.ProtokollAbholen(), QStringLiteral("Fehler: Quell- und Zieldatei sind gleich"));
        dateiwahl.namen = {fehlt};
        QTest::keyClick(d->btQuelle, Qt::Key_Space);
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxen.ProtokollAbholen(), "Fehler: Datei " + fehlt + " nicht vorhanden");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    item(QStringLiteral("mnVjSal"))->trigger();
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QVERIFY(!GaugeForm().isVisible());
}

void TestDateiwahlf::ueberschreiben_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ja");
    QTest::newRow("MK, Nein") << "MK" << false;
    QTest::newRow("MK, Ja") << "MK" << true;
    QTest::newRow("EX, Nein") << "EX" << false;
    QTest::newRow("EX, Ja") << "EX" << true;
}

// A target that exists: only Yes lets the dialog go on.
void TestDateiwahlf::ueberschreiben()
{
    QFETCH(QString, code);
    QFETCH(bool, ja);
    Testordner o;
    SkriptBoxen boxen;
    // The answer has to be in place before OK is clicked, because the question comes up during the
    // click.
    boxen.antworten = {ja};
    QVERIFY(KundeOeffnen(o, kontenKunde()));
    const QString ziel = o.pfad(code == "MK" ? "Alt.MA" : "Liste.TXT");
    // One byte is enough: the question depends on the target existing, not on what it contains.
    DateiSchreiben(ziel.toStdString(), {'x'});
    bool offen = false;
    beimNaechstenDialog<TDateiwahlf>([&](TDateiwahlf* d) {
        dateiwahl.namen = {ziel};
        QTest::keyClick(d->btZiel, Qt::Key_Space);
        d->OKBtn->click();
        // Noted before reject(), which closes the dialog that "Nein" has left open.
        offen = d->isVisible();
        d->reject();
    });
    haupt->DateiMan(item(code == "MK" ? "mnManKop" : "mnExport"), code);
    QCOMPARE(offen, !ja);
    const QString frage = QStringLiteral("JaNein: Ziel-Datei bereits vorhanden, überschreiben?");
    // Only the row "MK, Ja" expects a second line, the notice after the copy; the other three end
    // with the question alone.
    QCOMPARE(boxen.Protokoll(), code == "MK" && ja ? frage + QStringLiteral("\nHinweis: Mandant kopiert!") : frage);
    // section() keeps what stands before the first " | ", that is the kind of chooser and its
    // title. The bar in the next check makes sure that the expected filter is the first one
    // offered.
    QCOMPARE(dateiwahl.aufrufe.value(0).section(QLatin1String(" | "), 0, 0), QStringLiteral("Speichern: Ziel-Datei"));
    QVERIFY(dateiwahl.aufrufe.value(0).contains(code == "MK" ? "| Mandantendatei (*.MA *.ma);;" : "| Textdatei"));
}

// The separator of the export: entering the field chooses it.
void TestDateiwahlf::trennzeichen()
{
    Testordner o;
    SkriptBoxen boxen;
    QVERIFY(KundeOeffnen(o, kontenKunde()));
    QStringList gesehen;
    imDialog<TDateiwahlf>([&](TDateiwahlf* d) {
        // The four amount boxes are packed into one number, one bit each. The expected "1" means
        // that cBetrE alone is ticked; cBetrE with cBetrVJ would give 5.
        gesehen << QString::number(d->rTabIndex()) << d->edTab->text()
                << QString::number(d->cBetrE->isChecked() + 2 * d->cBetrB->isChecked() + 4 * d->cBetrVJ->isChecked() +
                                   8 * d->cBetrBZ->isChecked());
        // Tab through the options to the field (which selects its text).
        tabBis(d->btZiel, d->edTab, d->OKBtn);
        gesehen << QApplication::focusWidget()->objectName() << QString::number(d->rTabIndex());
        // The first choice is set again while the focus stays in the field, so the index can only
        // return to 1 through the typing. The typed "|" replaces the preset ";" because the
        // field's text was still selected.
        d->rTabItems[0]->setChecked(true);
        QTest::keyClicks(d->edTab, QStringLiteral("|"));
        gesehen << QString::number(d->rTabIndex()) << d->edTab->text();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    haupt->DateiMan(item(QStringLiteral("mnExport")), QStringLiteral("EX"));
    QCOMPARE(gesehen, QStringList({"0", ";", "1", "edTab", "1", "1", "|"}));
}

// The export takes the ticked amounts and the typed separator.
void TestDateiwahlf::exportOptionen()
{
    Testordner o;
    SkriptBoxen boxen;
    QVERIFY(KundeOeffnen(o, kontenKunde()));
    const QString ziel = o.pfad(QStringLiteral("Liste.TXT"));
    beimNaechstenDialog<TDateiwahlf>([&](TDateiwahlf* d) {
        dateiwahl.namen = {ziel};
        QTest::keyClick(d->btZiel, Qt::Key_Space);
        // cBetrE is ticked when the dialog opens, so Space clears it, while the next line ticks
        // cBetrVJ. That leaves only the BetragVJ columns in the header.
        QTest::keyClick(d->cBetrE, Qt::Key_Space);
        QTest::keyClick(d->cBetrVJ, Qt::Key_Space);
        // Without the selection the typed text would be added to the preset ";".
        d->edTab->selectAll();
        QTest::keyClicks(d->edTab, QStringLiteral("; "));
        d->OKBtn->click();
    });
    haupt->DateiMan(item(QStringLiteral("mnExport")), QStringLiteral("EX"));
    QFile datei(ziel);
    // Opened without the text flag, so the line end arrives as written and "\r\n" can be checked.
    // The blank after each semicolon shows that the separator is used with both its characters.
    QVERIFY(datei.open(QIODevice::ReadOnly));
    QCOMPARE(datei.readLine(), QByteArray("KtoNr; Bezeichnung; BetragVJ-S; BetragVJ-H\r\n"));
    QCOMPARE(boxen.Protokoll(), QString());
}

// Supplies main() with an application object. The moc file is included below because the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDateiwahlf)
#include "tst_dateiwahlf.moc"
