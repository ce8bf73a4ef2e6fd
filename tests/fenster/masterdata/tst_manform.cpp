// The client master dialog and the re-opening of the books as the user
// sees them: a new client made through the dialog, the header of an open
// client edited, the password kept, removed or replaced through its field,
// the date buttons and keys, and a new year opened after the question.
// What is stored and carried over is tested without a window in
// tests/kern/masterdata/tst_mandantdaten.cpp.
#include <QApplication>
#include <QTimer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "common/Datum.h"
#include "masterdata/Kal.h"
#include "masterdata/Manform1.h"
#include "masterdata/Neueroeffnung.h"
#include "masterdata/Neuform1.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "shell/Main.h"
#include "client/Mandant.h"
#include "shell/Passw.h"
#include "shell/Start.h"

using namespace stammtest;

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. The main window is built once and shared, while
// each test makes its own folder and boxes. A dialog runs modally inside a menu trigger, so the
// steps to take in it are registered before the trigger. What the dialog showed is mostly
// collected in locals and compared once the trigger has returned.
class TestManform : public QObject {
    Q_OBJECT

private:
    // Both are handed to Dienste() by address in initTestCase, so they are members and outlive the
    // single tests. A test that opens a client through the menu fills dateiwahl.namen first.
    SkriptDateiwahl dateiwahl;
    SkriptHilfe hilfe;
    TMainForm* haupt = nullptr;

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        haupt = FensterErzeugen();
        Dienste().dateiwahl = &dateiwahl;
        Dienste().hilfe = &hilfe;
        // A fixed today makes the results repeatable: in kalendertaste the calendar of an empty
        // date field has to start on 22.12.2026.
        HeuteSetzen(DatumKodieren(2026, 12, 22));
    }
    void cleanupTestCase() { delete haupt; }
    // Qt Test calls this after each test and after each data row, also when it failed, so a client
    // left open does not reach the next one.
    void cleanup() { MandantSchliessen(); }

    void neuerMandant();
    void neuerMandantMitFehlern();
    void stammdatenBearbeiten_data();
    void stammdatenBearbeiten();
    void datumsknoepfe_data();
    void datumsknoepfe();
    void kalendertaste_data();
    void kalendertaste();
    void vorschlagNeueroeffnung_data();
    void vorschlagNeueroeffnung();
    void neuEroeffnen_data();
    void neuEroeffnen();
    void neuEroeffnenLesefehler();
    void grundInDerStatuszeile();
};

// The chosen file does not exist yet, so the open command brings up the master dialog. After OK
// and the confirmed question the client is open, and the header is read back from disk rather than
// from the program's memory.
void TestManform::neuerMandant()
{
    Testordner o;
    SkriptBoxen boxen;
    boxen.antworten = {true};  // "Alle Angaben korrekt?"
    const std::string ma = o.datei("Neu.MA");
    QStringList gesehen;
    beimNaechstenDialog<TManForm>([&](TManForm* d) {
        // The dialog must already know the chosen path, and the opening date must be editable
        // ("1"), which it is not for a client that is already open.
        gesehen << d->windowTitle() << d->dateiname->text() << QString::number(d->edDatum->isEnabled());
        tippen(d->edName, QStringLiteral("Müller Holzbau GmbH"));
        tippen(d->edOrt, QStringLiteral("3600 Thun"));
        tippen(d->edDatum, QStringLiteral("1.1.97"));
        tippen(d->edBeleg, QStringLiteral("100"));
        d->OKBtn->setFocus();
        d->OKBtn->click();
    });
    dateiwahl.namen = {QString::fromStdString(ma)};
    haupt->mnOeffnen->trigger();
    QCOMPARE(gesehen, QStringList({"Stammdaten Mandant", QString::fromStdString(ma), "1"}));
    QCOMPARE(boxen.Protokoll(), QStringLiteral("JaNein: Alle Angaben korrekt?"));
    QVERIFY(MandantOffen());
    QVERIFY(KtoDatei[KtoHaupt].Offen && JouDatei[JouHaupt].Offen);

    // What the fields held, in the new header.
    const tMandant m = tMandant::Lesen(DateiLesen(o.datei("Neu.MA")).data());
    // The dialog works in Unicode, the file in a single-byte code page: ü is the one byte FC. The
    // hex escape ends at the first character that is no hex digit, here the l, so a following
    // letter from a to f would have to be split off.
    QCOMPARE(m.Name, std::string("M\xfcller Holzbau GmbH"));
    QCOMPARE(m.Ort, std::string("3600 Thun"));
    // The short year 97 was read as 1997. The day number counts 1.1.0001 as day 1: 719163 for
    // 1.1.1970, plus 27 years of 365 days and 7 leap days, gives 729025.
    QCOMPARE(m.Eroeffnungsdatum, 729025.0);
    QCOMPARE(m.Belegnummer, 100);
    // A new account file starts with exactly one record of 192 bytes.
    QCOMPARE(DateiLesen(o.datei("Neu.KT")).size(), size_t(192));
}

// Walks one dialog through its refusals in turn: missing fields, an impossible date, differing
// passwords and the question answered with no. It must stay open after each of them, and the last
// OK creates the client.
void TestManform::neuerMandantMitFehlern()
{
    Testordner o;
    SkriptBoxen boxen;
    // Answers are used up by questions, not by error boxes: the false goes to the first "Alle
    // Angaben korrekt?", although the password error was shown before it, and the true to the
    // second.
    boxen.antworten = {false, true};
    const std::string ma = o.datei("Fehler.MA");
    // A failing check inside the handler returns from the lambda only, and a handler that is never
    // called fails nothing by itself. The 1 set just before the last OK proves that the handler
    // ran through.
    int schritt = 0;
    beimNaechstenDialog<TManForm>([&](TManForm* d) {
        // Name and opening date missing: OK does nothing but mark them.
        tippen(d->edOrt, QStringLiteral("   "));
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxen.gezeigt.size(), size_t(0));
        QCOMPARE(d->edName->palette().color(QPalette::Base), QColor(255, 0, 0));
        // The field holds three blanks, which count as missing just like the untouched name and
        // date.
        QCOMPARE(d->edOrt->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(d->edDatum->palette().color(QPalette::Base), QColor(255, 0, 0));
        // A password typed now is hashed.
        tippen(d->edName, QStringLiteral("Neu AG"));
        tippen(d->edOrt, QStringLiteral("Bern"));
        // The entry has the right form but names no real day, since April ends on the 30th. OK has
        // to refuse it like a missing date.
        tippen(d->edDatum, QStringLiteral("31.4.1997"));
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        tippen(d->edDatum, QStringLiteral("1.4.1997"));
        // The password is typed twice; two entries that differ are refused
        // before the question, and the second is typed again.
        tippen(d->edPassw, QStringLiteral("Sesam"));
        tippen(d->edPassw2, QStringLiteral("Sesan"));
        d->OKBtn->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxen.ProtokollAbholen(),
                 QStringLiteral("Fehler: Die beiden Eingaben des Passworts stimmen nicht überein. Bitte geben Sie "
                                "es zweimal gleich ein."));
        // After the refusal the repetition is emptied and has the focus, while the first entry
        // stays. Typing the second field alone is therefore enough for the next OK.
        QCOMPARE(d->edPassw2->text(), QString());
        QCOMPARE(QApplication::focusWidget(), d->edPassw2);
        tippen(d->edPassw2, QStringLiteral("Sesam"));
        d->OKBtn->click();  // "Nein" to the question: stays
        QVERIFY(d->isVisible());
        // The client file must not appear before the question has been answered with yes.
        QVERIFY(!QFile::exists(QString::fromStdString(ma)));
        schritt = 1;
        d->OKBtn->click();
    });
    // The password just set is not asked for when the new client opens.
    bool gefragt = false;
    // The password dialog would block the trigger for good, as nobody answers it. The timer also
    // fires in the event loop of a modal dialog, so it can note the dialog and reject it, and the
    // test then fails instead of hanging.
    QTimer wache;
    wache.setInterval(10);
    connect(&wache, &QTimer::timeout, this, [&gefragt] {
        if (auto* p = qobject_cast<TPasswort*>(QApplication::activeModalWidget())) {
            gefragt = true;
            p->reject();
        }
    });
    wache.start();
    dateiwahl.namen = {QString::fromStdString(ma)};
    haupt->mnOeffnen->trigger();
    wache.stop();
    QCOMPARE(schritt, 1);
    QVERIFY(!gefragt);
    QVERIFY(MandantOffen());
    tMandant m = tMandant::Lesen(DateiLesen(ma).data());
    // The typed password is checked through KennwortPruefen with the program's key, because the
    // header holds a hash and not the text.
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(1));
    QVERIFY(KennwortPruefen(m, "Sesam", Verschluesselungsschluessel()));
    QCOMPARE(m.Eroeffnungsdatum, DatumKodieren(1997, 4, 1));

    // Cancelling the dialog for another new client creates nothing.
    MandantSchliessen();
    // Nothing may be left on disk after Abbruch, neither the header file nor the account file.
    beimNaechstenDialog<TManForm>([](TManForm* d) { d->CancelBtn->click(); });
    dateiwahl.namen = {QString::fromStdString(o.datei("Nichts.MA"))};
    haupt->mnOeffnen->trigger();
    QVERIFY(!MandantOffen());
    QVERIFY(!QFile::exists(QString::fromStdString(o.datei("Nichts.MA"))));
    QVERIFY(!QFile::exists(QString::fromStdString(o.datei("Nichts.KT"))));
}

void TestManform::stammdatenBearbeiten_data()
{
    QTest::addColumn<QString>("passwort");      // typed into the field; "=" leaves the placeholder
    QTest::addColumn<QString>("wiederholung");  // typed first into the second field ("=": the same)
    QTest::addColumn<QString>("gilt");          // the password afterwards, "-" for none
    QTest::newRow("unverändert") << "="
                                 << "="
                                 << "alt";
    QTest::newRow("geleert") << ""
                             << "="
                             << "-";
    QTest::newRow("neu") << "Neu123"
                         << "="
                         << "Neu123";
    // The repetition has two digits swapped, so the first OK is refused. The test then repeats
    // Neu123 correctly, and that is the password that must be valid.
    QTest::newRow("neu, erst falsch wiederholt") << "Neu123"
                                                 << "Neu132"
                                                 << "Neu123";
}

// Opens a client that has a password, edits its header through the dialog and reads it back.
// Fields that were not touched must come through the saving unchanged, whatever happens to the
// password.
void TestManform::stammdatenBearbeiten()
{
    QFETCH(QString, passwort);
    QFETCH(QString, wiederholung);
    QFETCH(QString, gilt);
    Testordner o;
    SkriptBoxen boxen;
    boxen.antworten = {true};
    const std::string ma = KundeBauen(o, "Stamm", jahresKunde());
    // The header is changed on disk before the client is opened, so that opening asks for "alt"
    // and the dialog shows these values. Belegnummer, Rundung and MwstPflichtig are compared again
    // after saving.
    KopfAendern(ma, [](tMandant& m) {
        KennwortSetzen(m, "alt");
        m.Belegnummer = 17;
        m.Rundung = 5;
        m.MwstPflichtig = 1;
        m.Abschlussdatum = DatumKodieren(1997, 12, 31);
    });
    const auto kennwortVorher = tMandant::Lesen(DateiLesen(ma).data()).Kennwort;
    beimNaechstenDialog<TPasswort>([](TPasswort* p) {
        p->edPasswort->insert(QStringLiteral("alt"));
        p->OKBtn->click();
    });
    dateiwahl.namen = {QString::fromStdString(ma)};
    haupt->mnOeffnen->trigger();
    QVERIFY(MandantOffen());

    QStringList gesehen;
    QString fehler;
    beimNaechstenDialog<TManForm>([&](TManForm* d) {
        // Expected are the name, both dates and the document number, then the flags: 0 for the
        // locked opening date, 1 and 1 for the placeholder in both password fields, and 1 for the
        // ticked VAT box.
        gesehen << d->edName->text() << d->edDatum->text() << d->edDate->text() << d->edBeleg->text()
                << QString::number(d->edDatum->isEnabled())
                << QString::number(d->edPassw->text() == TManForm::Platzhalter())
                << QString::number(d->edPassw2->text() == TManForm::Platzhalter())
                << QString::number(d->edMwst->isChecked());
        QVERIFY(!d->edPassw->text().contains(QLatin1String("alt")));
        tippen(d->edOrt, QStringLiteral("8000 Zürich"));
        if (passwort != QLatin1String("=")) {
            d->edPassw->setFocus();
            d->edPassw->selectAll();
            // Real key presses change the field as a user would. In the row "geleert" passwort is
            // empty, so keyClicks sends nothing and the Delete key alone is the change that
            // removes the password.
            QTest::keyClick(d->edPassw, Qt::Key_Delete);
            QTest::keyClicks(d->edPassw, passwort);
            // Changed, the password wants its repetition afresh.
            QCOMPARE(d->edPassw2->text(), QString());
            tippen(d->edPassw2, wiederholung == QLatin1String("=") ? passwort : wiederholung);
        }
        d->OKBtn->click();
        // The dialog is still open here when the repetition was wrong. The error text is fetched
        // and the right password typed into the second field, which the refusal had emptied.
        if (d->isVisible()) {
            fehler = boxen.ProtokollAbholen();
            tippen(d->edPassw2, passwort);
            d->OKBtn->click();
        }
    });
    haupt->mnMandant->trigger();
    QCOMPARE(gesehen, QStringList({"Alt & Co", "01.01.1997", "31.12.1997", "17", "0", "1", "1", "1"}));
    // The error must come in the row with a wrong repetition and in no other. There fehler stays
    // empty, and startsWith gives false.
    QCOMPARE(fehler.startsWith(QLatin1String("Fehler: Die beiden Eingaben des Passworts")),
             wiederholung != QLatin1String("="));
    QVERIFY(haupt->isVisible());

    tMandant m = tMandant::Lesen(DateiLesen(ma).data());
    QCOMPARE(m.Ort, std::string("8000 Z\xfcrich"));
    QCOMPARE(m.Eroeffnungsdatum, 729025.0);
    QCOMPARE(m.Belegnummer, 17);
    QCOMPARE(m.Rundung, int16_t(5));
    QCOMPARE(m.MwstPflichtig, int16_t(1));
    QCOMPARE(m.Buchungsanzahl, 2);  // untouched
    const std::string schluessel = Verschluesselungsschluessel();
    if (gilt == QLatin1String("-")) {
        QVERIFY(!KennwortGesetzt(m, schluessel));
    } else {
        QVERIFY(KennwortPruefen(m, gilt.toStdString(), schluessel));
        if (passwort == QLatin1String("="))
            QCOMPARE(m.Kennwort.Hash, kennwortVorher.Hash);  // the very same hash
    }
}

// The expected string has one digit per control, in the order of the loop in datumsknoepfe: 1 for
// enabled, 0 for disabled.
void TestManform::datumsknoepfe_data()
{
    QTest::addColumn<bool>("offen");        // the dialog edits an open client
    QTest::addColumn<QString>("erwartet");  // enabled: edDatum btDatum edDate btDate
    QTest::newRow("neuer Mandant") << false << "1 1 1 1";
    QTest::newRow("offener Mandant: Eröffnungsdatum gesperrt") << true << "0 0 1 1";
}

void TestManform::datumsknoepfe()
{
    QFETCH(bool, offen);
    QFETCH(QString, erwartet);
    Testordner o;
    SkriptBoxen boxen;
    const std::string ma = offen ? KundeBauen(o, "Stamm", jahresKunde()) : o.datei("Neu.MA");
    dateiwahl.namen = {QString::fromStdString(ma)};
    QString gesehen;
    // The handler waits for the next TManForm, whichever command shows it. For a new client that
    // is mnOeffnen itself; an existing one opens without this dialog, and mnMandant shows it.
    beimNaechstenDialog<TManForm>([&](TManForm* d) {
        QStringList frei;
        // The casts give the fields and buttons one common type, which the braced list needs for
        // the loop to deduce it.
        for (QWidget* w : {static_cast<QWidget*>(d->edDatum), static_cast<QWidget*>(d->btDatum),
                           static_cast<QWidget*>(d->edDate), static_cast<QWidget*>(d->btDate)})
            frei << QString::number(w->isEnabled());
        gesehen = frei.join(QLatin1Char(' '));
        d->CancelBtn->click();
    });
    haupt->mnOeffnen->trigger();
    if (offen) {
        QVERIFY(MandantOffen());
        haupt->mnMandant->trigger();
    }
    QCOMPARE(gesehen, erwartet);
    QCOMPARE(boxen.Protokoll(), QString());
}

// F4 in a date field opens the calendar on the field's date (today when it
// is empty); the day taken goes into the field. The field is reached by
// its label's Alt key.
void TestManform::kalendertaste_data()
{
    QTest::addColumn<QString>("dialog");  // "neu", "Mandant" (an open client) or "Neueröffnung"
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("start");  // the calendar's first day
    QTest::newRow("neuer Mandant: Eröffnungsdatum") << "neu"
                                                    << "edDatum"
                                                    << "btDatum"
                                                    << "22.12.2026";
    QTest::newRow("neuer Mandant: Abschlussdatum") << "neu"
                                                   << "edDate"
                                                   << "btDate"
                                                   << "22.12.2026";
    // This date comes from the closing date that kalendertaste writes into the header before
    // opening. The rows with 22.12.2026 have an empty field and fall back on today.
    QTest::newRow("offener Mandant: Abschlussdatum") << "Mandant"
                                                     << "edDate"
                                                     << "btDate"
                                                     << "31.12.1997";
    QTest::newRow("Neueröffnung: Eröffnungsdatum") << QStringLiteral("Neueröffnung") << "edDatum"
                                                   << "btDatum"
                                                   << "01.01.1998";
    QTest::newRow("Neueröffnung: Abschlussdatum") << QStringLiteral("Neueröffnung") << "edDate"
                                                  << "btDate"
                                                  << "22.12.2026";
}

// The same steps serve the master dialog and the re-opening, so the dialog is taken as a plain
// QDialog and its controls are found by object name.
void TestManform::kalendertaste()
{
    QFETCH(QString, dialog);
    QFETCH(QString, feld);
    QFETCH(QString, knopf);
    QFETCH(QString, start);
    Testordner o;
    SkriptBoxen boxen;
    const bool neu = dialog == QLatin1String("neu");
    const std::string ma = neu ? o.datei("Neu.MA") : KundeBauen(o, "Stamm", jahresKunde());
    if (dialog == QLatin1String("Mandant"))
        KopfAendern(ma, [](tMandant& m) { m.Abschlussdatum = DatumKodieren(1997, 12, 31); });
    QString gesehen, danach, tipp;
    imDialog<QDialog>([&](QDialog* d) {
        auto* f = d->findChild<QLineEdit*>(feld);
        QVERIFY(f);
        tipp = d->findChild<QToolButton*>(knopf)->toolTip();
        // The focus may arrive a moment after the dialog is shown. Without the wait the Alt key
        // could go to a widget outside the dialog.
        QTRY_VERIFY(d->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), feld == QLatin1String("edDate") ? Qt::Key_A : Qt::Key_E,
                        Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), f);
        // Registered before F4 is pressed, because the calendar is modal and keyClick returns only
        // after it has closed.
        beimNaechstenDialog<TKalForm>([&](TKalForm* k) {
            gesehen = k->Kal1->selectedDate().toString(QStringLiteral("dd.MM.yyyy"));
            // 30.06.1998 is none of the start dates in the rows, so finding it in the field proves
            // that the chosen day was taken over.
            k->Kal1->setSelectedDate(QDate(1998, 6, 30));
            k->OKBtn->click();
        });
        QTest::keyClick(f, Qt::Key_F4);
        danach = f->text();
        d->reject();
    });
    if (dialog == QStringLiteral("Neueröffnung")) {
        Basisname = ma;
        QVERIFY(MandantOeffnen());
        haupt->mnNeuEr->trigger();
    } else {
        dateiwahl.namen = {QString::fromStdString(ma)};
        haupt->mnOeffnen->trigger();
        if (!neu) {
            QVERIFY(MandantOffen());
            haupt->mnMandant->trigger();
        }
    }
    QCOMPARE(tipp, QStringLiteral("Kalender (F4)"));
    QCOMPARE(gesehen, start);
    QCOMPARE(danach, QStringLiteral("30.06.1998"));
    QCOMPARE(boxen.Protokoll(), QString());
}

void TestManform::vorschlagNeueroeffnung_data()
{
    QTest::addColumn<double>("eroeffnung");
    QTest::addColumn<QString>("vorschlag");
    // The proposal is the first of January of the following year and not one year after the old
    // opening date, which would be 30.06.1998. A stored 0 means no date and gives an empty field.
    QTest::newRow("30. Juni") << DatumKodieren(1997, 6, 30) << "01.01.1998";
    QTest::newRow("kein Datum") << 0.0 << "";
}

void TestManform::vorschlagNeueroeffnung()
{
    QFETCH(double, eroeffnung);
    QFETCH(QString, vorschlag);
    Testordner o;
    SkriptBoxen boxen;
    TestKunde k = jahresKunde();
    k.eroeffnung = eroeffnung;
    Basisname = KundeBauen(o, "Vorschlag", k);
    QVERIFY(MandantOeffnen());
    QString gesehen;
    beimNaechstenDialog<TNeuForm>([&](TNeuForm* d) {
        gesehen = d->edDatum->text();
        QCOMPARE(d->Panel1->text(), QStringLiteral("Achtung: Die alten Buchungen werden gelöscht!"));
        QCOMPARE(d->lbName->text(), QStringLiteral("Alt & Co"));
        d->CancelBtn->click();
    });
    haupt->mnNeuEr->trigger();
    QCOMPARE(gesehen, vorschlag);
}

void TestManform::neuEroeffnen_data()
{
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<bool>("eroeffnet");
    // The capital letters show that the case of the typed ja does not matter.
    QTest::newRow("JA") << "JA" << true;
    QTest::newRow("nein") << "nein" << false;
}

// Runs the re-opening once with the confirmation and once with the refusal. Refused, the account
// file must keep its bytes and the journal its two records of 172 bytes, 344 in all.
void TestManform::neuEroeffnen()
{
    QFETCH(QString, antwort);
    QFETCH(bool, eroeffnet);
    Testordner o;
    SkriptBoxen boxen;
    boxen.eingaben = {antwort.toStdString()};
    const std::string ma = KundeBauen(o, "Jahr", jahresKunde());
    const auto ktVorher = DateiLesen(o.datei("Jahr.KT"));
    Basisname = ma;
    QVERIFY(MandantOeffnen());
    beimNaechstenDialog<TNeuForm>([&](TNeuForm* d) {
        tippen(d->edDate, QStringLiteral("31.12.98"));
        tippen(d->edBeleg, QStringLiteral("1"));
        d->OKBtn->click();
        // After a refused confirmation the dialog is still open and has to be cancelled, or the
        // trigger would not return. After a successful re-opening it closes by itself.
        if (!eroeffnet)
            d->CancelBtn->click();
    });
    haupt->mnNeuEr->trigger();
    // The closing "nein" stands there in the row "JA" as well, so it belongs to the box and is not
    // the answer given.
    QCOMPARE(boxen.gezeigt.at(0),
             std::string("Eingabe: Alt & Co | Buchhaltung wirklich neu eröffnen?\n(ja eingeben) | nein"));
    if (!eroeffnet) {
        QCOMPARE(boxen.gezeigt.size(), size_t(1));
        QCOMPARE(DateiLesen(o.datei("Jahr.KT")), ktVorher);
        QCOMPARE(DateiLesen(o.datei("Jahr.JO")).size(), size_t(2 * 172));
        return;
    }
    QCOMPARE(boxen.gezeigt.at(1), std::string("Hinweis: Neueröffnung durchgeführt!"));
    QCOMPARE(boxen.gezeigt.size(), size_t(2));
    // The fields went into the new year: its dates and document number;
    // the journal is empty.
    QCOMPARE(DateiLesen(o.datei("Jahr.JO")).size(), size_t(0));
    tMandant m = tMandant::Lesen(DateiLesen(ma).data());
    // The opening date was not typed: it is the proposal that follows from 1.1.1997. The closing
    // date was typed with the short year 98.
    QCOMPARE(m.Eroeffnungsdatum, DatumKodieren(1998, 1, 1));
    QCOMPARE(m.Abschlussdatum, DatumKodieren(1998, 12, 31));
    QCOMPARE(m.Belegnummer, 1);
    QCOMPARE(KontenLesen(o.datei("Jahr.KT"))["11000"].buchungen, 0);
}

void TestManform::neuEroeffnenLesefehler()
{
    // The third account cannot be read: the error is shown, the dialog
    // stays open, and there is no message of success.
    Testordner o;
    SkriptBoxen boxen;
    boxen.eingaben = {"ja"};
    Basisname = KundeBauen(o, "Jahr", jahresKunde());
    QVERIFY(MandantOeffnen());
    // Created after the client has been opened, and the failing read is set relative to the count
    // so far: with 5 reads done, the 8th would fail. The reads made while the dialog was being
    // built therefore do not shift the point of failure.
    Systemaufrufe s;
    bool offen = false;
    imDialog<TNeuForm>([&](TNeuForm* d) {
        s.preadFehlerBei = s.preads + 3;
        d->OKBtn->click();
        // The state is noted before the dialog is cancelled, since afterwards it is closed in
        // either case.
        offen = d->isVisible();
        d->CancelBtn->click();
    });
    haupt->mnNeuEr->trigger();
    QVERIFY(s.fehlerAusgeloest);
    QVERIFY(offen);
    QCOMPARE(boxen.Protokoll(),
             QStringLiteral("Eingabe: Alt & Co | Buchhaltung wirklich neu eröffnen?\n(ja eingeben) | nein\n"
                            "Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
}

// The client master has a status line at its foot: a red field says why
// there, also on OK, and a corrected one takes its reason away.
void TestManform::grundInDerStatuszeile()
{
    Testordner o;
    SkriptBoxen boxen;
    QVERIFY(KundeOeffnen(o, jahresKunde()));
    TManForm form;
    QStringList gesehen;
    modalAusfuehren(&form, [&](TManForm* d) {
        auto* zeile = d->findChild<QLabel*>(QStringLiteral("lbHinweis"));
        QVERIFY(zeile);
        // One more than 2147483647, the largest signed 32-bit number. Tab then leaves the field,
        // and the reason must stand both in the status line and in the field's tooltip.
        tippen(d->edBeleg, QStringLiteral("2147483648"));
        QTest::keyClick(d->edBeleg, Qt::Key_Tab);
        gesehen << zeile->text() << d->edBeleg->toolTip();
        tippen(d->edName, QString());
        d->OKBtn->click();
        // The document number is still too large here, but after OK the line gives the reason of
        // the emptied name.
        gesehen << zeile->text();
        tippen(d->edName, QStringLiteral("Neu AG"));
        tippen(d->edBeleg, QStringLiteral("2147483647"));
        QTest::keyClick(d->edBeleg, Qt::Key_Tab);
        gesehen << zeile->text() << d->edBeleg->toolTip();
        d->reject();
    });
    const QString zuGross = QStringLiteral("Die Zahl ist zu gross: höchstens 2147483647.");
    QCOMPARE(gesehen, QStringList({zuGross, zuGross, QStringLiteral("Das Feld darf nicht leer sein."), "", ""}));
    // No question while a field is invalid.
    QCOMPARE(boxen.Protokoll(), QString());
}

// The macro supplies main() with the QApplication that initTestCase uses as qApp. As the Q_OBJECT
// class is declared in a .cpp file, its moc output has to be included below it.
QTEST_MAIN(TestManform)
#include "tst_manform.moc"
