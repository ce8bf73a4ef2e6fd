// The windows of the foundation: the main window's file menu, opening from
// the menu and from the command line, the password dialog, the boxes with
// German buttons, the help viewer and the calculator.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>

#include "Testhilfen.h"
#include "accounting/Neuberechnung.h"
#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/MsgText.h"
#include "records/Kennwort.h"
#include "masterdata/Kal.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "shell/About.h"
#include "plattform/Gauge.h"
#include "plattform/Hilfe.h"
#include "shell/Main.h"
#include "shell/Passw.h"
#include "shell/Pruefung.h"
#include "plattform/Plattform.h"
#include "shell/Start.h"

// Qt Test runs init() before and cleanup() after each test and each data row, so a row starts with
// no client open and an empty file dialog script. The tests drive real windows. File choice, help,
// program start and printer setup go to the four scripted members, whose records the tests then
// compare.
class TestFenster : public QObject {
    Q_OBJECT

private:
    // The names in namen are its answers, and each request is noted in aufrufe. With namen empty
    // it acts like a cancelled dialog, which several tests rely on.
    SkriptDateiwahl dateiwahl;
    SkriptHilfe hilfe;
    // vorhanden lists the programs it pretends are installed, gestartet collects what was started,
    // and startErfolg decides whether a start succeeds. init() resets none of these, so a test
    // that changes them has to prepare and restore them itself.
    SkriptStarter starter;
    // Its call counter runs on through the whole test object. befehleOhneFenster() expects exactly
    // 1, so another test that triggers mnDrucker has to count from the value it finds.
    SkriptDruckerdialog druckerdialog;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startargument_data();
    void startargument();
    void hauptfensterUndMenu_data();
    void hauptfensterUndMenu();
    void hinweiseUndKnoepfe();
    void befehleOhneFenster();
    void buchhaltungLoeschen_data();
    void buchhaltungLoeschen();
    void abweichungAnerkennen_data();
    void abweichungAnerkennen();
    void neuBerechnenMitFortschritt();
    void oeffnenAusDemMenu();
    void oeffnenAbgebrochen();
    void schliessen();
    void oeffnenBeimStart();
    void passwortDialog();
    void passwortDialogBeimOeffnen();
    void beendenSchliesstAlles();
    void boxenMitDeutschenKnoepfen();
    void eingabeboxGibtVorgabeBeiAbbruch();
    void hilfeThemen_data();
    void hilfeThemen();
    void fenstertitel_data();
    void fenstertitel();
    void rechner();
    void meldungstexteNachDemStart();
};

void TestFenster::initTestCase()
{
    AnwendungEinrichten(*qApp);
    FensterErzeugen();  // the main window is made anew in each test below
    ::setenv("FIBU_PASSWORT_SCHLUESSEL", "12345678901", 1);
}

// The services are pointed at the members again before each test, so a replacement made by one
// test does not reach the next. The dialog and help records are emptied because the tests compare
// absolute counts, not differences.
void TestFenster::init()
{
    Dienste().dateiwahl = &dateiwahl;
    Dienste().hilfe = &hilfe;
    Dienste().starter = &starter;
    Dienste().druckerdialog = &druckerdialog;
    // A name left over from an earlier test would let the guard open a client where a test expects
    // the cancelled dialog.
    dateiwahl.namen.clear();
    dateiwahl.aufrufe.clear();
    hilfe.themen.clear();
    hilfe.geschlossen = false;
}

// Qt Test calls this after a failed test too, where a QVERIFY has left the function early and the
// client may still be open. The test's local form, folder and boxes are already destroyed by then.
// Tests that opened nothing come through here as well.
void TestFenster::cleanup() { MandantSchliessen(); }

// The rows fix how a leading slash is read: "/p" and "/" are switches and give no client, while
// "/home/anna/Firma.MA" and "/Firma.MA" are paths and come back unchanged.
void TestFenster::startargument_data()
{
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("mandant");
    QTest::newRow("keine") << QStringList() << QString();
    QTest::newRow("Datei") << QStringList({"Firma.MA"}) << "Firma.MA";
    QTest::newRow("absoluter Pfad") << QStringList({"/home/anna/Firma.MA"}) << "/home/anna/Firma.MA";
    // Like "/p" this has its only slash at the front, so the slash alone must not be enough to
    // make an argument a switch.
    QTest::newRow("Datei im Wurzelordner") << QStringList({"/Firma.MA"}) << "/Firma.MA";
    QTest::newRow("Schalter") << QStringList({"/p"}) << QString();
    QTest::newRow("Schalter allein") << QStringList({"/"}) << QString();
    // A switch in first place is not skipped in favour of the file behind it: the result is empty,
    // not "Firma.MA".
    QTest::newRow("Schalter vor Datei") << QStringList({"/nologo", "Firma.MA"}) << QString();
    QTest::newRow("nur das erste zählt") << QStringList({"A.MA", "B.MA"}) << "A.MA";
}

void TestFenster::startargument()
{
    QFETCH(QStringList, argumente);
    QFETCH(QString, mandant);
    QCOMPARE(StartmandantAus(argumente), mandant);
}

// Each row holds a menu title and its complete list of entries in order, mnemonics included, so
// adding, moving or renaming an entry means changing the row here.
void TestFenster::hauptfensterUndMenu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("eintraege");  // caption, "-" a separator, "(aus)" disabled, "(versteckt)" hidden
    QTest::newRow("Datei") << "&Datei"
                           << QStringList(
                                  {"&Öffnen...", "&Schliessen", "-", "Drucker&einrichtung...", "-", "&Beenden"});
    QTest::newRow("Bearbeiten") << "&Bearbeiten" << QStringList({"&Buchen"});
    QTest::newRow("Stammdaten") << "&Stammdaten" << QStringList({"&Mandantenstamm", "&Kontostamm", "Mwst-&Codes"});
    QTest::newRow("Auswertung") << "&Auswertung"
                                << QStringList({"&Bilanz-Auswertung", "&Erfolgs-Auswertung", "-", "&Journal",
                                                "&Tagesjournal", "-", "&Kontoauszug", "&MWST-Auszug", "-",
                                                "Ä&nderungsprotokoll", "-", "E&xport",
                                                "Konten&plan (aus) (versteckt)"});
    // A submenu is looked up by its own title just like a top menu. The same text also stands as
    // an entry in the row of its parent, "&Auswertung".
    QTest::newRow("Bilanz-Auswertung") << "&Bilanz-Auswertung"
                                       << QStringList(
                                              {"Bi&lanz", "&Bestandesrechnung", "&Zusammenzug Bestandesrechnung"});
    QTest::newRow("Erfolgs-Auswertung") << "&Erfolgs-Auswertung"
                                        << QStringList({"&Erfolgsrechnung", "&Laufende Rechnung",
                                                        "&Zusammenzug Laufende Rechnung", "-", "&Voranschlag",
                                                        "&Budgetvergleich"});
    QTest::newRow("Extras") << "&Extras"
                            << QStringList({"&Konten importieren...", "Kontens&aldo übernehmen...",
                                            "&Vorjahressaldo übertragen...", "&Mandant kopieren...",
                                            "Mandant &sichern...", "Mandant &zurückladen...", "-", "&Neu berechnen",
                                            "Mandant &prüfen...", "A&bweichung anerkennen...",
                                            "Pe&riode abschliessen...", "-", "Neu &eröffnen...",
                                            "Buchhaltung &löschen"});
    QTest::newRow("Hilfe") << "&Hilfe" << QStringList({"&Hilfe", "-", "Inf&o..."});
}

void TestFenster::hauptfensterUndMenu()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, eintraege);
    TMainForm f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Finanz-Buchhaltung"));
    QMenu* m = nullptr;
    // findChildren() searches the whole object tree, so submenus are found as well. Only menu
    // titles are compared, which is why the entry "&Hilfe" inside the menu "&Hilfe" causes no
    // mix-up. With two menus of the same title the last one would win.
    for (QMenu* kandidat : f.findChildren<QMenu*>())
        if (kandidat->title() == menu)
            m = kandidat;
    QVERIFY2(m, qPrintable(menu));
    QStringList ist;
    for (QAction* a : m->actions()) {
        QString t = a->isSeparator() ? QStringLiteral("-") : a->text();
        // The marks are appended in a fixed order, "(aus)" before "(versteckt)", and the expected
        // lists must use the same order, as "Konten&plan (aus) (versteckt)" does.
        if (!a->isSeparator() && !a->isEnabled())
            t += QStringLiteral(" (aus)");
        // Separators are included here: a hidden one would read "- (versteckt)" and no longer
        // match the plain "-".
        if (!a->isVisible())
            t += QStringLiteral(" (versteckt)");
        ist << t;
    }
    QCOMPARE(ist, eintraege);
    // The main bar holds the six menus in order.
    QStringList leiste;
    for (QAction* a : f.menuBar()->actions())
        leiste << a->text();
    QCOMPARE(leiste, QStringList({"&Datei", "&Bearbeiten", "&Stammdaten", "&Auswertung", "&Extras", "&Hilfe"}));
}

void TestFenster::hinweiseUndKnoepfe()
{
    TMainForm f;
    const QList<QPair<QAction*, QString>> hinweise = {{f.mnOeffnen, "Eine Datei öffnen"},
                                                      {f.mnDrucker, "Druckereinrichtung ändern"},
                                                      {f.mnBeenden, "Diese Anwendung beenden"},
                                                      {f.mnBuchen, "Buchungen erfassen/ändern"},
                                                      {f.mnMandant, "Mandantenstamm bewirtschaften"},
                                                      {f.mnKtoStamm, "Kontenstamm bewirtschaften"},
                                                      {f.mnInfo, "Programminformationen anzeigen"}};
    for (const auto& [a, h] : hinweise)
        QCOMPARE(a->statusTip(), h);
    // Beyond the samples above, every named menu command must have some hint. Separators, entries
    // that only open a submenu, and actions whose object name does not start with "mn" are left
    // out.
    for (QAction* a : f.findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu() && !a->text().isEmpty() && a->objectName().startsWith(QLatin1String("mn")))
            QVERIFY2(!a->statusTip().isEmpty(), qPrintable(a->text()));

    const QList<QPair<QToolButton*, QString>> knoepfe = {
        {f.SpeedButton1, "Öffnen"}, {f.SpeedButton2, "Buchen"}, {f.SpeedButton3, "Beenden"}, {f.SpeedButton4, "Info"}};
    for (const auto& [b, tipp] : knoepfe) {
        QCOMPARE(b->toolTip(), tipp);
        QVERIFY(!b->icon().isNull());
    }
    QVERIFY(f.SpeedButton2->isEnabled());
    QVERIFY(f.SpeedButton1->isEnabled());
    QCOMPARE(f.lbTitel->text(), QStringLiteral("Finanz-Buchhaltung"));
    QCOMPARE(f.lbTitel->font().family(), QStringLiteral("Times New Roman"));
    QVERIFY(f.lbTitel->font().bold());
    QVERIFY(!f.Image1->pixmap().isNull());

    // The status line shows the hint of the control under the mouse.
    f.show();
    // The simulated mouse needs a window that is really on screen. The hint arrives through the
    // event loop, hence the QTRY comparisons, which keep processing events until the text matches
    // or the time runs out.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseMove(f.SpeedButton2);
    QTRY_COMPARE(f.StatusLine->currentMessage(), QStringLiteral("Buchungen erfassen/ändern"));
    // Activating the entry in the bar pops the menu up. The item inside is activated only once the
    // popup is exposed, and its hint must then replace that of the button.
    f.menuBar()->setActiveAction(f.mnDatei->menuAction());
    QVERIFY(QTest::qWaitForWindowExposed(f.mnDatei));
    f.mnDatei->setActiveAction(f.mnBeenden);
    QTRY_COMPARE(f.StatusLine->currentMessage(), QStringLiteral("Diese Anwendung beenden"));
    // The popup is closed by hand, since no item was chosen that would close it.
    f.mnDatei->hide();

    // Button 1 opens, button 4 shows the about box.
    f.SpeedButton1->click();
    // The script holds no name, so the dialog counts as cancelled and the click leaves no client
    // open. The one recorded call proves that the button reaches the same file dialog as the menu.
    QCOMPARE(dateiwahl.aufrufe.size(), 1);
    QStringList info;
    // The handler is set up before the click because the about box runs modally: click() returns
    // only after the handler has pressed OK. The texts are collected inside and compared
    // afterwards.
    beimNaechstenDialog<TAboutBox>([&](TAboutBox* d) {
        info << d->windowTitle() << d->Prog->text();
        QVERIFY(!d->ProgramIcon->pixmap().isNull());
        d->OKButton->click();
    });
    f.SpeedButton4->click();
    QCOMPARE(info, QStringList({"Info", "MERO 1.2"}));
    f.hide();
}

void TestFenster::befehleOhneFenster()
{
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    // The guard: no client, the open dialog is cancelled, nothing happens.
    f.mnNeuBer->trigger();
    f.mnLoeschen->trigger();
    // One request from each of the two commands: with no client open, both ask for one first and
    // stop when the dialog gives nothing.
    QCOMPARE(dateiwahl.aufrufe.size(), 2);
    QCOMPARE(boxen.Protokoll(), QString());

    f.mnDrucker->trigger();
    QCOMPARE(druckerdialog.aufrufe, 1);
    QCOMPARE(druckerdialog.drucker, &Drucker());
    f.mnHilfe->trigger();
    f.show();
    // F1 is sent to the window as a key press, so the window has to be shown first, unlike the
    // menu entries, which trigger() reaches directly.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::keyClick(&f, Qt::Key_F1);
    // Topic 1 twice: once from the menu entry, once from F1.
    QCOMPARE(hilfe.themen, std::vector<int>({1, 1}));
    // Still the two calls from above: printer setup and help work without a client and do not pass
    // the guard.
    QCOMPARE(dateiwahl.aufrufe.size(), 2);
    f.hide();
}

void TestFenster::buchhaltungLoeschen_data()
{
    QTest::addColumn<QString>("antwort");  // "<abbruch>": the box is cancelled
    QTest::addColumn<bool>("geloescht");
    // Which answers confirm is the core's rule (tst_mandantdaten).
    QTest::newRow("JA") << "JA" << true;
    QTest::newRow("nein") << "nein" << false;
    QTest::newRow("Abbruch") << "<abbruch>" << false;
}

void TestFenster::buchhaltungLoeschen()
{
    QFETCH(QString, antwort);
    QFETCH(bool, geloescht);
    Testordner o;
    SkriptBoxen boxen;
    // For the cancelled case the script is left without an answer, and the outcome must be the
    // same as for "nein".
    if (antwort != QLatin1String("<abbruch>"))
        boxen.eingaben = {antwort.toStdString()};
    TMainForm f;
    dateiwahl.namen = {QString::fromStdString(MusterkundeBauen(o, "Weg"))};
    f.mnLoeschen->trigger();  // the guard opens the client first
    // A recorded input box reads "Eingabe: title | text | default". The title is the client's
    // name, so the question shows whose books are at stake, and the default is the refusing
    // "nein".
    QCOMPARE(boxen.gezeigt.at(0), std::string("Eingabe: Muster AG | Mandant wirklich löschen?\n(ja eingeben) | nein"));
    // The three files stand or fall together: all gone after "JA", all still there after any other
    // answer in the rows.
    for (const char* e : {"Weg.MA", "Weg.KT", "Weg.JO"})
        QCOMPARE(QFile::exists(o.pfad(QString::fromLatin1(e))), !geloescht);
    if (geloescht) {
        // The size is compared before the second box is read, because a failed QCOMPARE leaves the
        // function and so protects the index below.
        QCOMPARE(boxen.gezeigt.size(), size_t(2));
        QCOMPARE(boxen.gezeigt[1], std::string("Hinweis: Mandant gelöscht!"));
        QVERIFY(!MandantOffen());
    } else {
        QCOMPARE(boxen.gezeigt.size(), size_t(1));
        QVERIFY(MandantOffen());
    }
}

void TestFenster::abweichungAnerkennen_data()
{
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<bool>("anerkannt");
    QTest::newRow("ja") << "ja" << true;
    QTest::newRow("nein") << "nein" << false;
}

// A client whose header names another entry than its log's: the opening says
// so, "Abweichung anerkennen" names the finding in its question and, after
// "ja", is an entry of the log; the check finds nothing afterwards and the
// books go on. Any other answer leaves the files as they were.
void TestFenster::abweichungAnerkennen()
{
    QFETCH(QString, antwort);
    QFETCH(bool, anerkannt);
    Testordner o;
    SkriptBoxen boxen;
    const std::string ma = MusterkundeBauen(o, "Anders");
    Basisname = ma;
    QVERIFY(MandantOeffnen());
    // The books are opened and recalculated once while header and log still agree. The finding
    // expected further down speaks of entry 2, so the log must have got that far before the header
    // is altered.
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    MandantSchliessen();
    // Flipping one bit with XOR changes the byte whatever it holds, for example 0x40 to 0x41 or
    // 0x41 to 0x40, so the header surely differs from the log. The client is closed before this,
    // as the change is made in the file on disk.
    KopfAendern(ma, [](tMandant& m) { m.Protokollkette[0] ^= 1; });
    // Taken after the alteration, these bytes are what a refused question has to leave behind, in
    // the log as well as in the header.
    const std::vector<uint8_t> pr = DateiLesen(ProtokollName(ma)), kopf = DateiLesen(ma);
    // Fetches what the preparation may have recorded, so that gezeigt[0] below is the first box of
    // the menu command.
    boxen.ProtokollAbholen();
    boxen.eingaben = {antwort.toStdString()};
    TMainForm f;
    dateiwahl.namen = {QString::fromStdString(ma)};
    f.mnAbweichung->trigger();  // the guard opens the client first
    // Two boxes in either case, the error on opening and the question. The third, the
    // confirmation, comes only after "ja".
    QVERIFY2(boxen.gezeigt.size() == size_t(anerkannt ? 3 : 2), boxen.gezeigt.front().c_str());
    QVERIFY2(boxen.gezeigt[0].starts_with("Fehler: Der Eintrag 2 des Änderungsprotokolls ist nicht der, den der Kopf"),
             boxen.gezeigt[0].c_str());
    // Only the beginning and the end of the question are compared. The finding between them may
    // vary in its wording without breaking the test.
    QVERIFY2(boxen.gezeigt[1].starts_with("Eingabe: Muster AG | Der Eintrag 2 des Änderungsprotokolls ist nicht "
                                          "der, den der Kopf") &&
                 boxen.gezeigt[1].ends_with("Die Abweichung anerkennen? Die Dateien gelten dann so, wie sie "
                                            "sind, als richtig; das Änderungsprotokoll hält die Anerkennung mit "
                                            "diesem Befund fest.\n(ja eingeben) | nein"),
             boxen.gezeigt[1].c_str());
    const std::vector<uint8_t> danach = DateiLesen(ProtokollName(ma));
    if (!anerkannt) {
        QCOMPARE(danach, pr);
        QCOMPARE(DateiLesen(ma), kopf);
        // The client stays open here and is closed by cleanup().
        return;
    }
    QCOMPARE(boxen.gezeigt[2], std::string("Hinweis: Abweichung anerkannt!"));
    tProtokolleintrag letzter;
    // LetzterEintrag() reads through a callback that gets an offset, a target and a length and
    // returns the number of bytes delivered. Here it is served from the bytes already in memory,
    // so the entry examined belongs to exactly the state read after the command.
    QCOMPARE(LetzterEintrag(
                 [&danach](int64_t stelle, void* ziel, int64_t n) {
                     std::memcpy(ziel, danach.data() + stelle, size_t(n));
                     return n;
                 },
                 int64_t(danach.size()), letzter),
             1);
    QCOMPARE(letzter.Art, uint16_t(protokollart::AbweichungAnerkannt));
    // The acknowledged client must remain usable: recalculating works again, and the check of the
    // closed files then finds them in agreement.
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    MandantSchliessen();
    QCOMPARE(MandantPruefen(ma, false).Code, int(tPruefergebnis::Stimmt));
}

void TestFenster::neuBerechnenMitFortschritt()
{
    Testordner o;
    SkriptBoxen boxen;
    TestKunde k;
    // The stored balances 5 and 7 are wrong on purpose and must not enter the result. The bookings
    // add up to 40 + 2.5 = 42.5, so the bank account goes from its opening 100 to 57.5 and the
    // expense account from 0 to 42.5.
    k.konten = {{"1020", '1', '1', "", "Bank", "", 100, 5}, {"6000", '3', '1', "", "Aufwand", "", 0, 7}};
    k.buchungen = {{"19970105", "6000", "1020", 40, "", "Miete", 1}, {"19970106", "6000", "1020", 2.5, "", "Porto", 2}};
    TMainForm f;
    dateiwahl.namen = {QString::fromStdString(KundeBauen(o, "Neu", k))};
    f.mnNeuBer->trigger();
    auto s = KontenLesen(o.datei("Neu.KT"));
    // The key is the record kind "1" followed by the account number, so account 1020 is found
    // under "11020".
    QCOMPARE(s["11020"].saldo, 57.5);
    QCOMPARE(s["16000"].saldo, 42.5);
    QCOMPARE(s["16000"].buchungen, 2);
    // GaugeForm() hands out the window the command has used. It stays open with its final message
    // until the button is pressed, and pressing it here also keeps it from standing open in the
    // next tests.
    TGaugeForm& g = GaugeForm();
    QVERIFY(g.isVisible());
    QCOMPARE(g.lbTitel->text(), QStringLiteral("Neu Berechnen"));
    QCOMPARE(g.lbStatus->text(), QStringLiteral("Neuberechnung beendet"));
    QCOMPARE(g.button->text(), QStringLiteral("OK"));
    g.button->click();
    QVERIFY(!g.isVisible());
    QCOMPARE(boxen.Protokoll(), QString());
}

void TestFenster::oeffnenAusDemMenu()
{
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    dateiwahl.namen = {QString::fromStdString(MusterkundeBauen(o, "Kunde"))};
    f.mnOeffnen->trigger();
    QVERIFY(MandantOffen());
    QCOMPARE(dateiwahl.aufrufe.size(), 1);
    // The one dialog that also takes a new name (which creates a client).
    QVERIFY(dateiwahl.aufrufe[0].startsWith(QStringLiteral("OeffnenOderNeu: ")));
    QVERIFY(dateiwahl.aufrufe[0].contains(QStringLiteral("*.MA")));
    QVERIFY(dateiwahl.aufrufe[0].endsWith(QStringLiteral("| MA")));
    QVERIFY(f.lbMandant->text().contains(QStringLiteral("Muster AG")));
    QCOMPARE(boxen.Protokoll(), QString());
}

void TestFenster::oeffnenAbgebrochen()
{
    SkriptBoxen boxen;
    TMainForm f;
    f.mnOeffnen->trigger();  // the dialog answers with nothing
    QVERIFY(!MandantOffen());
    // Contrary to its name, notOpenMan() returns true when a client is open at the end, and false
    // here because its own dialog is cancelled too.
    QVERIFY(!f.notOpenMan());
    // One call from the menu entry and one from notOpenMan().
    QCOMPARE(dateiwahl.aufrufe.size(), 2);
    QCOMPARE(boxen.Protokoll(), QString());
}

void TestFenster::schliessen()
{
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    dateiwahl.namen = {QString::fromStdString(MusterkundeBauen(o, "Kunde"))};
    QVERIFY(f.notOpenMan());
    // The first call opens the client through the dialog. The second finds it open and returns
    // true at once, so the count stays at 1.
    QVERIFY(f.notOpenMan());  // open already: no dialog
    QCOMPARE(dateiwahl.aufrufe.size(), 1);
    f.mnSchliessen->trigger();
    QVERIFY(!MandantOffen());
    // Closing has to reach the account and journal files too, not only the client's own.
    QVERIFY(!KtoDatei[KtoHaupt].Offen);
    QVERIFY(!JouDatei[JouHaupt].Offen);
    QCOMPARE(f.lbMandant->text(), QStringLiteral("Kein Mandant geöffnet"));
}

void TestFenster::oeffnenBeimStart()
{
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    // Set before show(), because the first showing is what starts the opening.
    f.Startmandant = QString::fromStdString(MusterkundeBauen(o, "Start"));
    QVERIFY(!MandantOffen());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The client is not expected to be open as soon as show() returns, so the test waits for it
    // while events are processed.
    QTRY_VERIFY(MandantOffen());
    QCOMPARE(QString::fromStdString(ManDateiname), f.Startmandant);
    // Closing the client first makes the second showing meaningful: if it opened Startmandant
    // again, MandantOffen() would be true at the end.
    MandantSchliessen();
    f.hide();
    f.show();  // only the first showing opens it
    // A zero timer set now runs after whatever the showing has queued.
    bool gelaufen = false;
    QTimer::singleShot(0, &f, [&gelaufen] { gelaufen = true; });
    QTRY_VERIFY(gelaufen);
    QVERIFY(!MandantOffen());
}

void TestFenster::passwortDialog()
{
    TPasswort p;
    QCOMPARE(p.windowTitle(), QStringLiteral("Passwort"));
    QCOMPARE(p.Label1->text(), QStringLiteral("Passwort &eingeben:"));
    QCOMPARE(p.edPasswort->echoMode(), QLineEdit::Password);

    beimNaechstenDialog<TPasswort>([](TPasswort* d) {
        // The field must have the focus as soon as the dialog opens, so that the password can be
        // typed without a click.
        QCOMPARE(QApplication::focusWidget(), d->edPasswort);
        QTest::keyClicks(d->edPasswort, QStringLiteral("Geheim"));
        QTest::keyClick(d->edPasswort, Qt::Key_Return);
    });
    QString eingabe;
    QVERIFY(p.Abfragen(eingabe));
    QCOMPARE(eingabe, QStringLiteral("Geheim"));
    QCOMPARE(p.edPasswort->text(), QString());  // nothing stays in the field

    // The second round uses the same dialog object, so an empty field proves that the first
    // password was cleared. Escape must make Abfragen() return false although something was typed.
    beimNaechstenDialog<TPasswort>([](TPasswort* d) {
        QCOMPARE(d->edPasswort->text(), QString());
        QTest::keyClicks(d->edPasswort, QStringLiteral("x"));
        QTest::keyClick(d->edPasswort, Qt::Key_Escape);
    });
    QVERIFY(!p.Abfragen(eingabe));
}

void TestFenster::passwortDialogBeimOeffnen()
{
    Testordner o;
    SkriptBoxen boxen;
    TMainForm f;
    // Stored as Windows-1252 bytes: "Zürich" with 0xFC.
    dateiwahl.namen = {QString::fromStdString(MusterkundeBauen(o, "Geschuetzt", {.hashPasswort = "Z\xfcrich"}))};
    // The first answer is wrong in the capital letter and in the umlaut. The inner handler is set
    // up only after Return, so it waits for the second showing of the dialog and not for the one
    // just answered.
    beimNaechstenDialog<TPasswort>([](TPasswort* d) {
        QTest::keyClicks(d->edPasswort, QStringLiteral("zurich"));
        QTest::keyClick(d->edPasswort, Qt::Key_Return);
        beimNaechstenDialog<TPasswort>([](TPasswort* d2) {
            // insert() puts the text in without simulating keys, so the "ü" does not depend on how
            // a character is mapped to a key.
            d2->edPasswort->insert(QStringLiteral("Zürich"));
            d2->OKBtn->click();
        });
    });
    f.mnOeffnen->trigger();
    QVERIFY(MandantOffen());
    // Exactly one error box, for the one wrong attempt. The right password opens the client
    // without a further message.
    QCOMPARE(boxen.Protokoll(), QStringLiteral("Fehler: Passwort falsch!"));
}

void TestFenster::beendenSchliesstAlles()
{
    Testordner o;
    SkriptBoxen boxen;
    // Created on the heap and deleted at the end of the test: the window must survive its own
    // closing, since isVisible() is still asked afterwards.
    auto* f = new TMainForm;
    f->show();
    dateiwahl.namen = {QString::fromStdString(MusterkundeBauen(o, "Kunde"))};
    f->mnOeffnen->trigger();
    QVERIFY(MandantOffen());
    f->mnBeenden->trigger();
    QVERIFY(!f->isVisible());
    QVERIFY(!MandantOffen());
    QVERIFY(!KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
    // init() has set this to false, so it can only come from this closing.
    QVERIFY(hilfe.geschlossen);
    QCOMPARE(boxen.Protokoll(), QString());
    delete f;
}

void TestFenster::boxenMitDeutschenKnoepfen()
{
    // The real message boxes are tested here, not the recording SkriptBoxen, so each call blocks
    // until the handler prepared before it has pressed a button.
    QtMeldungen qt;
    QStringList knoepfe;
    beimNaechstenDialog<QMessageBox>([&](QMessageBox* m) {
        knoepfe << m->button(QMessageBox::Yes)->text() << m->button(QMessageBox::No)->text();
        knoepfe << m->text() << m->windowTitle();
        m->button(QMessageBox::No)->click();
    });
    QVERIFY(!qt.FrageJaNein("Datei neu eröffnen? (x.JO)"));
    QCOMPARE(knoepfe, QStringList({"&Ja", "&Nein", "Datei neu eröffnen? (x.JO)", "Finanz-Buchhaltung"}));

    knoepfe.clear();
    beimNaechstenDialog<QMessageBox>([&](QMessageBox* m) {
        knoepfe << m->button(QMessageBox::Ok)->text() << m->button(QMessageBox::Cancel)->text();
        m->button(QMessageBox::Ok)->click();
    });
    QVERIFY(qt.FrageOkAbbruch("Datensatz wirklich löschen?"));
    QCOMPARE(knoepfe, QStringList({"OK", "Abbruch"}));

    knoepfe.clear();
    beimNaechstenDialog<QMessageBox>([&](QMessageBox* m) {
        // Icon, number of buttons and text are gathered as strings, so that one comparison covers
        // the whole box: critical icon, a single button, unchanged text.
        knoepfe << QString::number(int(m->icon())) << QString::number(m->buttons().size()) << m->text();
        m->button(QMessageBox::Ok)->click();
    });
    qt.Fehler("DMS: 04, Fehler beim Lesen");
    QCOMPARE(knoepfe, QStringList({QString::number(int(QMessageBox::Critical)), "1", "DMS: 04, Fehler beim Lesen"}));
}

void TestFenster::eingabeboxGibtVorgabeBeiAbbruch()
{
    QtMeldungen qt;
    beimNaechstenDialog<QDialog>([](QDialog* d) {
        auto* feld = d->findChild<QLineEdit*>();
        QCOMPARE(feld->text(), QStringLiteral("nein"));
        // "ja" is typed before cancelling on purpose. The result must still be the default "nein",
        // otherwise a cancelled question could confirm a deletion.
        feld->setText(QStringLiteral("ja"));
        d->reject();
    });
    QCOMPARE(qt.Eingabe("Muster AG", "Mandant wirklich löschen?\n(ja eingeben)", "nein"), std::string("nein"));
    beimNaechstenDialog<QDialog>([](QDialog* d) {
        auto* feld = d->findChild<QLineEdit*>();
        // The field opens filled with "nein". Selecting it first makes the typed text replace the
        // default instead of being added to it.
        feld->selectAll();
        QTest::keyClicks(feld, QStringLiteral("JA"));
        QTest::keyClick(feld, Qt::Key_Return);
    });
    QCOMPARE(qt.Eingabe("Muster AG", "Mandant wirklich löschen?", "nein"), std::string("JA"));
}

void TestFenster::hilfeThemen_data()
{
    QTest::addColumn<int>("thema");
    QTest::addColumn<int>("gezeigt");
    for (int t : {1, 1020, 1030, 1040, 1050, 1060, 1070})
        QTest::addRow("%d", t) << t << t;
    // A number without a page of its own, here 4711, leads to topic 1.
    QTest::newRow("unbekannt") << 4711 << 1;
}

void TestFenster::hilfeThemen()
{
    QFETCH(int, thema);
    QFETCH(int, gezeigt);
    THilfe h;
    h.Thema(thema);
    QCOMPARE(h.AktuellesThema(), gezeigt);
    QVERIFY(h.isVisible());
    QString html = h.Browser->toHtml();
    // A length above 200 characters and a title show that a real page was loaded, without tying
    // the test to its wording.
    QVERIFY(h.Browser->toPlainText().size() > 200);
    QVERIFY(!h.Browser->documentTitle().isEmpty());
    Q_UNUSED(html);
    h.Schliessen();
    QVERIFY(!h.isVisible());
    QCOMPARE(THilfe::Hilfedatei(), QStringLiteral("mero.hlp"));
}

void TestFenster::fenstertitel_data()
{
    QTest::addColumn<QString>("fenster");
    QTest::addColumn<QString>("titel");
    QTest::newRow("Hauptfenster") << "Hauptfenster"
                                  << "Finanz-Buchhaltung";
    QTest::newRow("Info") << "Info"
                          << "Info";
    QTest::newRow("Kalender") << "Kalender"
                              << "Kalender";
    QTest::newRow("Kontoauswahl") << "Kontoauswahl"
                                  << "Kontoauswahl";
    QTest::newRow("Texte anpassen") << "Texte anpassen"
                                    << "Texte anpassen";
    QTest::newRow("Hilfe") << "Hilfe"
                           << "Hilfe - Finanz-Buchhaltung";
    QTest::newRow("Meldung") << "Meldung"
                             << "Finanz-Buchhaltung";
    // This input box is opened with an empty title and must fall back to the name of the main
    // window, as the message box does.
    QTest::newRow("Eingabe ohne Titel") << "Eingabe"
                                        << "Finanz-Buchhaltung";
}

// Each window's title reads exactly as the program gives it, in the window
// system too: Qt appends the application's display name to every title
// that does not end with it, so the program sets none (it stays the bare
// application name).
void TestFenster::fenstertitel()
{
    QFETCH(QString, fenster);
    QFETCH(QString, titel);
    // Qt returns the application name as display name while none is set, so the two being equal
    // shows that the program sets none.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("fibu"));

    TMainForm f;
    QString ist;
    if (fenster == QLatin1String("Hauptfenster")) {
        ist = f.windowTitle();
    } else if (fenster == QLatin1String("Info")) {
        // As with the other modal windows below, the handler comes before the call that opens the
        // window and has to close it again, or that call would not return.
        imDialog<TAboutBox>([&](TAboutBox* d) {
            ist = d->windowTitle();
            QTest::keyClick(d->OKButton, Qt::Key_Return);
        });
        f.mnInfo->trigger();
    } else if (fenster == QLatin1String("Kalender")) {
        imDialog<TKalForm>([&](TKalForm* d) {
            ist = d->windowTitle();
            QTest::keyClick(d->Kal1, Qt::Key_Escape);
        });
        KalenderOeffnen(QString());
    } else if (fenster == QLatin1String("Kontoauswahl")) {
        // The title is read from the window without showing it, so no handler is needed.
        ist = Ktowahl().windowTitle();
    } else if (fenster == QLatin1String("Texte anpassen")) {
        imDialog<TTextListe>([&](TTextListe* d) {
            ist = d->windowTitle();
            QTest::keyClick(d->edText, Qt::Key_Escape);
        });
        QStringList zeilen;
        Textliste().Bearbeiten(QString(), QString(), 42, zeilen);
    } else if (fenster == QLatin1String("Hilfe")) {
        // The help window is not modal: Thema() returns with the window open, and the test closes
        // it itself.
        THilfe h;
        h.Thema(1);
        ist = h.windowTitle();
        h.close();
    } else if (fenster == QLatin1String("Meldung") || fenster == QLatin1String("Eingabe")) {
        QtMeldungen qt;
        imDialog<QDialog>([&](QDialog* d) {
            ist = d->windowTitle();
            d->reject();
        });
        if (fenster == QLatin1String("Meldung"))
            qt.Hinweis("Mandant gelöscht!");
        else
            qt.Eingabe("", "Mandant wirklich löschen?\n(ja eingeben)", "nein");
    }
    QCOMPARE(ist, titel);
}

void TestFenster::rechner()
{
    SkriptBoxen boxen;
    ::unsetenv("FIBU_RECHNER");
    // init() does not clear the starter's lists. The variable FIBU_RECHNER is removed as well, so
    // that the machine's own setting does not decide the first two cases.
    starter.gestartet.clear();
    starter.vorhanden.clear();
    QVERIFY(!RechnerStarten());
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY(boxen.gezeigt[0].find("kein Taschenrechner") != std::string::npos);
    QVERIFY(starter.gestartet.isEmpty());

    // xcalc stands first in this list, yet galculator is started: the order of preference is the
    // program's, not that of the installed programs.
    starter.vorhanden = {QStringLiteral("xcalc"), QStringLiteral("galculator")};
    QVERIFY(RechnerStarten());
    QCOMPARE(starter.gestartet, QStringList({"/usr/bin/galculator"}));

    ::setenv("FIBU_RECHNER", "/opt/rechner/bin/rechne", 1);
    // The variable goes before the installed programs: galculator is still available, but the
    // given path is started.
    QVERIFY(RechnerStarten());
    QCOMPARE(starter.gestartet.last(), QStringLiteral("/opt/rechner/bin/rechne"));
    // A failed start returns false and shows one box that names the program, so the user can see
    // which setting to correct.
    starter.startErfolg = false;
    boxen.gezeigt.clear();
    QVERIFY(!RechnerStarten());
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY(boxen.gezeigt[0].find("/opt/rechner/bin/rechne") != std::string::npos);
    // Put back because the member is shared with the tests that follow. The variable is removed
    // for the same reason.
    starter.startErfolg = true;
    ::unsetenv("FIBU_RECHNER");
}

void TestFenster::meldungstexteNachDemStart()
{
    // After start-up the string table of the program is in force. The
    // texts stand once, built in; the table the program ships replaces
    // none of them.
    QCOMPARE(MsgText(4132), std::string("Falsches Dateiformat!"));
    QCOMPARE(MsgText(213), std::string("13, Ungültige Funktion"));
    QCOMPARE(MsgText(4202), std::string("Datensatz wirklich löschen?"));
    // With a second argument MsgText() returns that text when the table has no entry for the
    // number. Getting "eingebaut" back for each number shows that the loaded table overrides none
    // of them.
    for (int nummer : {200, 201, 205, 213, 4131, 4132, 4201, 4202})
        QCOMPARE(MsgText(nummer, "eingebaut"), std::string("eingebaut"));
}

// The macro creates the QApplication before the test object runs, which is why initTestCase() can
// already use qApp.
QTEST_MAIN(TestFenster)
#include "tst_fenster.moc"
