// The account master "Stammdaten Konto" as the user sees it: the list and
// the current account, new, change, duplicate, delete, search and
// continued search with their states, focus and keys, the locks of
// accounts with postings, the boxes of the refusals and of read errors,
// the opening-balance panel, and the list kept in step with the account
// file after every write. The dialog is opened modally, as the main window
// opens it, and driven through its buttons and keys. The rules behind it
// (what is stored, refused and found) are tested without a window in
// tests/kern/masterdata.
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "Browserhilfen.h"
#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "plattform/Felder.h"
#include "masterdata/Kontodaten.h"
#include "masterdata/Kontof1.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "plattform/Texte.h"

using namespace stammtest;

namespace {

// "Browse" or "Edit <mode caption>", followed by the controls that do not
// fit the state. edKey and KtoArt are left to the tests (locked in a change).
QString zustand(TKontoForm* d)
{
    // A misfitting control is appended to the text, so comparing with the bare "Browse" or "Edit
    // Eingabe" also checks that the listed controls are locked or free as the state demands.
    return browserZustand(d, d->edBez, {d->edSynonym, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz, d->KtoKat},
                          {d->edKey, d->KtoArt});
}

// The edit area: the seven fields, then the indexes of category and type.
QStringList felder(TKontoForm* d)
{
    // The result has nine entries: seven texts, then two button ids. The collective account, for
    // example, gives two empty strings, "Sammelkonto", four empty strings, "4" and "0". The ids
    // are the same indexes that the tests pass to button().
    QStringList l;
    for (QLineEdit* e : {d->edKey, d->edSynonym, d->edBez, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz})
        l << e->text();
    l << QString::number(d->KtoKatWahl->checkedId()) << QString::number(d->KtoArtWahl->checkedId());
    return l;
}

// The list lines of the accounts in the account file on disk.
QStringList dateiZeilen()
{
    // Rebuilding the lines from the bytes on disk gives the tests a reference that does not depend
    // on the widget, so a list that missed a write differs from it.
    QStringList l;
    const std::vector<uint8_t> b = DateiLesen(KtoDateiname);
    // Records are 192 bytes long, and the loop condition keeps a read from running past the last
    // full one. Only records whose first byte lies below 'C' become lines: of the twelve records
    // of the usual test client, the one with key "MV1" starts with 'M' and is left out, which
    // leaves eleven.
    for (size_t i = 0; i + 192 <= b.size(); i += 192)
        if (b[i] < 'C')
            l << AnsiText(KontoListenzeile(tKonto::Lesen(b.data() + i)));
    return l;
}

// A list line by its columns: number, kind/category/type, name, amount, side.
QString zeileText(const QString& nummer, const QString& arten, const QString& name, const QString& betrag,
                  const QString& seite)
{
    // The number is padded to 10 and followed by two blanks, so the kind starts at column 12;
    // tests that check the start of a line pad to 12 for that reason. The name is padded or cut to
    // 46 characters, and the amount is right-aligned in 13. A title has a blank type, hence arten
    // such as "1 1  ".
    return nummer.leftJustified(10) + "  " + arten + " " + name.leftJustified(46, QLatin1Char(' '), true) + " " +
        betrag.rightJustified(13) + " " + seite;
}

// The two blanks after the colon belong to the text of the panel; the tests append the formatted
// sum directly.
const QString saldoText = QStringLiteral("Anfangsbestand-Saldo:  ");

}  // namespace

// One form object serves all test functions, while init opens a client anew before each function
// and each data row. What the form itself remembers, such as the search template, therefore
// carries over from one test to the next, and tests that depend on it must set it first. Most
// checks run in a lambda passed to imDialog, because visibility and focus mean something only
// while the dialog is open.
class TestKontoform : public QObject, private Testplatz {
    Q_OBJECT

private:
    // Records the help topics asked for. Dienste() holds a bare pointer to this member from
    // initTestCase until cleanupTestCase.
    SkriptHilfe hilfe;
    // Created once in initTestCase and deleted in cleanupTestCase; imDialog opens this same object
    // again and again.
    TKontoForm* form = nullptr;

    // Also called from within a test to replace the client that init has opened. It must then run
    // before imDialog, since the dialog fills its list from the account file when it opens.
    void oeffnen(const TestKunde& k, const std::function<void(const std::string&)>& vorher = {})
    {
        QVERIFY(KundeOeffnen(*ordner, k, vorher));
    }

    // Opens the dialog modally, as the main window does, and runs schritte
    // in it; returns the dialog's result.
    int imDialog(const std::function<void(TKontoForm*)>& schritte) { return modalAusfuehren(form, schritte); }

    // "&Eingabe", the fields typed, the category and type chosen, OK.
    static void eingeben(TKontoForm* d, const QString& nummer, const QString& name, int kat, int art,
                         const QString& vorjahr, const QString& budget = {}, const QString& synonym = {})
    {
        // Eingabe empties the fields but leaves the option groups as they were, so category and
        // type are always clicked here. The second name and the future budget are not typed and
        // stay empty. A successful OK asks "Weiter?", so the caller sets boxen->antworten
        // beforehand when the answer matters.
        klicken(d->bteing);
        tippen(d->edKey, nummer);
        tippen(d->edSynonym, synonym);
        tippen(d->edBez, name);
        tippen(d->edBetrVj, vorjahr);
        tippen(d->edBetrb, budget);
        klicken(d->KtoKatWahl->button(kat));
        klicken(d->KtoArtWahl->button(art));
        klicken(d->OKBtn);
    }

private slots:
    // Date and separators are fixed before any test runs, because expected texts such as
    // "22.12.2026" and "1,000.00" depend on them. A test that changes a separator has to put it
    // back.
    void initTestCase()
    {
        HeuteSetzen(DatumKodieren(2026, 12, 22));
        TagesdatumSetzen();
        Dezimaltrenner = '.';
        Tausendertrenner = ",";
        Dienste().hilfe = &hilfe;
        form = new TKontoForm;
    }
    // The help pointer is cleared because it refers to a member of this object and would dangle
    // once the object is gone.
    void cleanupTestCase()
    {
        delete form;
        Dienste().hilfe = nullptr;
    }
    // QTest calls this before every test function and again for every data row, so a row never
    // sees the accounts written by the one before it.
    void init()
    {
        anlegen();
        oeffnen(kontenKunde());
    }
    void cleanup() { abbauen(); }

    void aufbau();
    void anzeigen();
    void zeileZeigen_data();
    void zeileZeigen();
    void tastaturImListe();
    void neuesKonto_data();
    void neuesKonto();
    void neuesKontoAufDerPlatte();
    void weiterJa();
    void bilanzsumme();
    void bilanzsummeBeimOeffnen();
    void aendernMitBuchungen();
    void aendernZuTitel();
    void schluesselAendern_data();
    void schluesselAendern();
    void sammelkonto();
    void duplizieren();
    void vorhanden_data();
    void vorhanden();
    void loeschen_data();
    void loeschen();
    void letzterDatensatz_data();
    void letzterDatensatz();
    void leereDatei();
    void ungueltig_data();
    void ungueltig();
    void feldVerlassen();
    void abbruch_data();
    void abbruch();
    void okImBrowse();
    void zurueck();
    void suchen_data();
    void suchen();
    void suchenZeigtVorlage();
    void tastenkuerzel_data();
    void tastenkuerzel();
    void listeNurZeilenweise();
    void enterBestaetigt_data();
    void enterBestaetigt();
    void tabErreichtOk();
    void listeBleibtStehen();
    void lesefehlerBeimFuellen();
    void lesefehlerBeimSuchen();
    void hilfetaste();
};

// Checks the fixed properties of the form without opening it: tags, input lengths, captions and
// the list's settings.
void TestKontoform::aufbau()
{
    // The sign carries the mandatory mark: the number has -203 here and 203 while a search is
    // being typed, when it may stay empty. suchenZeigtVorlage checks the switch in both
    // directions.
    QCOMPARE(Tag(form->edKey), -203);
    for (QLineEdit* e : {form->edSynonym, form->edBez, form->edBez2})
        QCOMPARE(Tag(e), 4);
    for (QLineEdit* e : {form->edBetrVj, form->edBetrb, form->edBetrbz})
        QCOMPARE(Tag(e), 7);
    QList<int> laengen;
    for (QLineEdit* e :
         {form->edKey, form->edSynonym, form->edBez, form->edBez2, form->edBetrVj, form->edBetrb, form->edBetrbz})
        laengen << Tipplaenge(e);
    // In the order of the loop above: number 8, synonym 6, two names of 25 each, three amounts of
    // 13.
    QCOMPARE(laengen, QList<int>({8, 6, 25, 25, 13, 13, 13}));
    QVERIFY(form->edKey->font().bold());
    QStringList kat, art;
    for (QAbstractButton* b : form->KtoKatWahl->buttons())
        kat << b->text();
    for (QAbstractButton* b : form->KtoArtWahl->buttons())
        art << b->text();
    // The ampersands define the Alt keys that tastenkuerzel presses, so changing a caption can
    // break a shortcut. The order matters too, since the tests address the categories by index,
    // for example 1 for Passiv and 4 for Hilfskonto.
    QCOMPARE(kat, QStringList({"Akt&iv", "&Passiv", "Au&fwand", "Ertra&g", "&Hilfskonto"}));
    QCOMPARE(
        art,
        QStringList({"&normales Konto", "Lee&r /Titel", "Gruppe A", "Gruppe B", "Gruppe C", "Gruppe D", "Gruppe E"}));
    QStringList knoepfe;
    for (QPushButton* b : {form->bteing, form->btaend, form->btdupl, form->btloe, form->btsuch, form->btweiters,
                           form->btZurueck, form->OKBtn, form->CancelBtn})
        knoepfe << b->objectName() + "=" + b->text();
    // The object names are compared along with the captions because several data-driven tests look
    // up a button by its name with findChild.
    QCOMPARE(knoepfe,
             QStringList({"bteing=&Eingabe", "btaend=&Aendern", "btdupl=&Dupliz.", "btloe=&Löschen", "btsuch=&Suchen",
                          "btweiters=&Weiters.", "btZurueck=&Zurück", "OKBtn=OK", "CancelBtn=Abbruch"}));
    QCOMPARE(form->AusBild->selectionMode(), QAbstractItemView::SingleSelection);
    // The columns of a list line are made with padding blanks, so they line up only in a font of
    // fixed width.
    QVERIFY(QFontInfo(form->AusBild->font()).fixedPitch());
}

// Opens the dialog on the standard client and checks the complete first picture: title, date, list
// lines, current record, focus and the progress window shown while loading.
void TestKontoform::anzeigen()
{
    // Must exist before the dialog opens, because loading the list is what it records.
    Protokollanzeige fortschritt;
    imDialog([&](TKontoForm* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Stammdaten Konto: Holz & Co"));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->lbDatum->text(), QStringLiteral("22.12.2026"));
        QVERIFY(d->lbTitel->text().isEmpty());
        // The collective account and the accounts; the VAT code is no line.
        QCOMPARE(d->AusBild->count(), 11);
        QCOMPARE(liste(d), dateiZeilen());
        // The collective account is stored with category '7', which the option group shows as
        // index 4, and it has an empty number.
        QCOMPARE(d->AusBild->item(0)->text(), zeileText("", "0 7 1", "Sammelkonto", "0.00", ""));
        // An asset's positive balance stands on side S. The line for 3000 below shows the opposite
        // side H, and a zero amount has no side at all.
        QCOMPARE(d->AusBild->item(5)->text(), zeileText("1020", "1 1 1", "Bank Kontokorrent", "250.00", "S"));
        QCOMPARE(d->AusBild->item(8)->text(), zeileText("3000", "1 4 1", "Erlöse", "500.00", "H"));
        QCOMPARE(d->AusBild->item(2)->text(), zeileText("10", "1 1  ", "Umlaufvermögen", "0.00", ""));
        // Line 0 and the collective account are current.
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(felder(d), QStringList({"", "", "Sammelkonto", "", "", "", "", "4", "0"}));
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
        // isHidden tells that the label itself was hidden. A negated isVisible would also hold if
        // merely the surrounding dialog were not shown.
        QVERIFY(d->lbBilSal->isHidden());
        QVERIFY(d->isVisible());
    });
    // The size given to the progress window is that of the whole file: 12 records of 192 bytes are
    // 2304, including the VAT code that gets no line.
    QCOMPARE(fortschritt.aufrufe, QStringList({"Starten Konten laden 2304 0", "Schliessen"}));
    // At least one progress step for each of the eleven listed accounts; the exact number is left
    // open.
    QVERIFY(fortschritt.setzen >= 11);
    QCOMPARE(boxen->Protokoll(), QString());
}

// Each row names a list line and the nine values that felder must return after a click on it.
void TestKontoform::zeileZeigen_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QStringList>("erwartet");
    QTest::newRow("Sammelkonto: Hilfskonto") << 0 << QStringList({"", "", "Sammelkonto", "", "", "", "", "4", "0"});
    QTest::newRow("Titel: Vorjahr nicht gezeigt")
        << 2 << QStringList({"10", "", "Umlaufvermögen", "", "", "", "", "0", "1"});
    // The budget columns tell this client from the standard one, in which account 1000 shows no
    // budget.
    QTest::newRow("Aktiv mit Budget") << 3
                                      << QStringList({"1000", "KASSE", "Kasse", "", "100.00", "10.00", "", "0", "0"});
    QTest::newRow("leere Beträge leer") << 4 << QStringList({"1010", "POST", "Postkonto", "", "", "", "", "0", "0"});
    // For a liability the edit area shows the stored amount with its sign turned: a stored balance
    // of -350 appears as 350.00. A negative text such as -450.00 therefore stands for a positive
    // stored value.
    QTest::newRow("Passiv: Vorzeichen umgekehrt")
        << 7 << QStringList({"2000", "KRED", "Kreditoren", "", "350.00", "400.00", "-450.00", "1", "0"});
    QTest::newRow("Ertrag mit Umlaut") << 8 << QStringList({"3000", "ERL", "Erlöse", "", "", "", "", "3", "0"});
}

// Clicks one line and checks that the selection, the edit area and the record buffer all move to
// the same account.
void TestKontoform::zeileZeigen()
{
    QFETCH(int, zeile);
    QFETCH(QStringList, erwartet);
    // Replaces the client from init with one whose accounts carry budgets.
    oeffnen(kontenKundeMitBudget());
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, zeile);
        QCOMPARE(gewaehlt(d), zeile);
        QCOMPARE(felder(d), erwartet);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The buffer is the current record: a change starts from it.
        QCOMPARE(KtoDatei[KtoHaupt].Position, zeile * 192);
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

// Moves through the list with the keyboard and starts a change by double-click, checking that the
// edit area follows the current line.
void TestKontoform::tastaturImListe()
{
    imDialog([&](TKontoForm* d) {
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(d->AusBild, Qt::Key_Down);
        QCOMPARE(gewaehlt(d), 3);
        QCOMPARE(d->edKey->text(), QStringLiteral("1000"));
        QTest::keyClick(d->AusBild, Qt::Key_End);
        QCOMPARE(d->edKey->text(), QStringLiteral("9000"));
        QTest::keyClick(d->AusBild, Qt::Key_Home);
        QCOMPARE(d->edBez->text(), QStringLiteral("Sammelkonto"));
        // A double-click on a line changes that account.
        QListWidgetItem* item = d->AusBild->item(7);
        const QPoint punkt = d->AusBild->visualItemRect(item).center();
        QTest::mouseClick(d->AusBild->viewport(), Qt::LeftButton, Qt::NoModifier, punkt);
        QTest::mouseDClick(d->AusBild->viewport(), Qt::LeftButton, Qt::NoModifier, punkt);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        QCOMPARE(d->edKey->text(), QStringLiteral("2000"));
        // The focus lands in the number because 2000 has it unlocked; with a locked number it
        // would go to the first name, as aendernMitBuchungen shows.
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        // In Edit, Abbruch just ends the change. The dialog stays open, which the visibility check
        // below confirms.
        klicken(d->CancelBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QVERIFY(d->isVisible());
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

// Each row gives the input and all its visible and stored results. The budget typed is always 200,
// so the sign of the stored budget shows whether the category turns signs.
void TestKontoform::neuesKonto_data()
{
    QTest::addColumn<int>("kat");
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("vorjahr");
    QTest::addColumn<QString>("zeile");    // amount and side at the end of the list line
    QTest::addColumn<QString>("gezeigt");  // edBetrVj and edBetrb afterwards
    QTest::addColumn<QString>("kennung");  // kind, category and type stored
    // Compared exactly with the doubles in the file.
    QTest::addColumn<double>("vj");        // the amounts as read from the fields
    QTest::addColumn<double>("budget");
    QTest::addColumn<QString>("summe");  // lbBilSal; empty: hidden

    QTest::newRow("Aktiv 1000") << 0 << 0 << "1000"
                                << "1000.00 S"
                                << "1000.00|200.00"
                                << "111" << 1000.0 << 200.0 << "Anfangsbestand-Saldo:  1,000.00";
    // The typed 1000 is stored as -1000 and shown again as 1000.00, with H in the list. The
    // opening sum receives the stored sign and becomes -1,000.00.
    QTest::newRow("Passiv 1000: negativ gespeichert")
        << 1 << 0 << "1000"
        << "1000.00 H"
        << "1000.00|200.00"
        << "121" << -1000.0 << -200.0 << "Anfangsbestand-Saldo:  -1,000.00";
    // Option index 4 is stored as category '7', not '5'. The amounts keep their sign and are
    // stored, but neither the balance in the list nor the opening sum takes them in.
    QTest::newRow("Hilfskonto: Kategorie 7") << 4 << 0 << "75"
                                             << "0.00 "
                                             << "75.00|200.00"
                                             << "171" << 75.0 << 200.0 << "";
    // Type index 1 is stored as a blank. The amounts still reach the record (1000 and 200),
    // although the fields and the list line no longer show them.
    QTest::newRow("Titelzeile: keine Beträge gezeigt") << 0 << 1 << "1000"
                                                       << "0.00 "
                                                       << "|"
                                                       << "11 " << 1000.0 << 200.0 << "";
    // Type index 4 is stored as 'C'. Like a title, a group shows no amounts and leaves the opening
    // sum alone, while the sign is still turned for the category Passiv.
    QTest::newRow("Gruppe C") << 1 << 4 << "1000"
                              << "0.00 "
                              << "|"
                              << "12C" << -1000.0 << -200.0 << "";
    // A comma is accepted as decimal sign even though the decimal separator is set to a point; the
    // field shows a point after saving.
    QTest::newRow("Komma als Dezimalzeichen") << 0 << 0 << "12,5"
                                              << "12.50 S"
                                              << "12.50|200.00"
                                              << "111" << 12.5 << 200.0 << "Anfangsbestand-Saldo:  12.50";
    // A negative asset balance moves to side H in the list, shown there without its sign, and
    // enters the opening sum as -80.
    QTest::newRow("negativer Vorjahres-Saldo Aktiv") << 0 << 0 << "-80"
                                                     << "80.00 H"
                                                     << "-80.00|200.00"
                                                     << "111" << -80.0 << 200.0 << "Anfangsbestand-Saldo:  -80.00";
}

// Creates account 1500 from the values of one row, then compares the list, the edit area, the
// opening-balance panel and the record on disk.
void TestKontoform::neuesKonto()
{
    QFETCH(int, kat);
    QFETCH(int, art);
    QFETCH(QString, vorjahr);
    QFETCH(QString, zeile);
    QFETCH(QString, gezeigt);
    QFETCH(QString, kennung);
    QFETCH(double, vj);
    QFETCH(double, budget);
    QFETCH(QString, summe);
    boxen->antworten = {false};  // "Konto eingefügt. Weiter?"
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 9);
        klicken(d->bteing);
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        QVERIFY(d->edKey->isEnabled() && d->KtoArt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        // Every field empty; the option groups keep their setting.
        QCOMPARE(felder(d), QStringList({"", "", "", "", "", "", "", "2", "0"}));
        eingeben(d, "1500", "Neues Konto", kat, art, vorjahr, "200", "NEU");
        QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Konto eingefügt. Weiter?"));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The line lands at its index in key order and is selected.
        QCOMPARE(d->AusBild->count(), 12);
        QCOMPARE(gewaehlt(d), 7);
        // Twelve characters of number and padding come before the kind; the three characters of
        // kennung then follow, separated by blanks.
        QVERIFY2(d->AusBild->item(7)->text().startsWith(QStringLiteral("1500        ") + kennung[0] + " " + kennung[1] +
                                                        " " + kennung[2] + " Neues Konto "),
                 qPrintable(d->AusBild->item(7)->text()));
        QVERIFY2(d->AusBild->item(7)->text().endsWith(" " + zeile), qPrintable(d->AusBild->item(7)->text()));
        QCOMPARE(liste(d), dateiZeilen());
        // The edit area shows the stored record.
        QCOMPARE(d->edKey->text(), QStringLiteral("1500"));
        QCOMPARE(d->edBetrVj->text() + "|" + d->edBetrb->text(), gezeigt);
        // This has to be read while the dialog is open, since a child widget never counts as
        // visible in a closed window.
        QCOMPARE(d->lbBilSal->isVisible(), !summe.isEmpty());
        if (!summe.isEmpty())
            QCOMPARE(d->lbBilSal->text(), summe);
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
    });
    // What the fields and option groups held went into the record.
    const tKonto k = kontoAufPlatte(std::string(1, kennung[0].toLatin1()) + "1500");
    // The key on disk begins with the kind, so account 1500 is read back as "11500"; its three
    // codes are joined here in the order of kennung.
    QCOMPARE(QString(QChar(k.Kontoart)) + QChar(k.Kategorie) + QChar(k.Kontotyp), kennung);
    QCOMPARE(k.Synonym, std::string("NEU"));
    QCOMPARE(k.Vorjahr, vj);
    QCOMPARE(k.Budget, budget);
    // Twelve records existed before, the VAT code included, so the file must now hold thirteen.
    QCOMPARE(schluessel().size(), 13);
}

// Fills all seven fields and compares the whole account file with the expected bytes, so damage to
// a neighbouring record would show up as well.
void TestKontoform::neuesKontoAufDerPlatte()
{
    boxen->antworten = {false};
    // Read before the dialog opens; the expected file is built from these bytes.
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TKontoForm* d) {
        klicken(d->bteing);
        tippen(d->edKey, QStringLiteral("1500"));
        tippen(d->edSynonym, QStringLiteral("BÜRO"));
        tippen(d->edBez, QStringLiteral("Büromaterial-"));
        tippen(d->edBez2, QStringLiteral("lager"));
        tippen(d->edBetrVj, QStringLiteral("1234567.89"));
        tippen(d->edBetrb, QStringLiteral("0.5"));
        tippen(d->edBetrbz, QStringLiteral("-3"));
        // Category Passiv turns the sign of the typed balance, so the line shows 1234567.89 on
        // side H.
        klicken(d->KtoKatWahl->button(1));
        klicken(d->OKBtn);
        // A hyphen at the end of the first name joins the two parts: "Büromaterial-" and "lager"
        // become "Büromateriallager" in the list, while the fields keep them apart. The list
        // writes no thousands separator.
        QCOMPARE(d->AusBild->item(7)->text(), zeileText("1500", "1 2 1", "Büromateriallager", "1234567.89", "H"));
        QCOMPARE(felder(d),
                 QStringList({"1500", "BÜRO", "Büromaterial-", "lager", "1234567.89", "0.50", "-3.00", "1", "0"}));
    });
    // The new record, byte by byte, between 1090 and 2000.
    const std::vector<uint8_t> r = neuesKontoBytes();
    std::vector<uint8_t> erwartet = vorher;
    // Seven records come before 1500, so the new one starts at byte 7 * 192 = 1344 and everything
    // behind it moves back by 192 bytes.
    erwartet.insert(erwartet.begin() + 7 * 192, r.begin(), r.end());
    QCOMPARE(DateiLesen(KtoDateiname), erwartet);
}

// Answers the question after an insert with yes and enters a second account without another click
// on Eingabe.
void TestKontoform::weiterJa()
{
    // The answers are used in order: yes after 1500 keeps the form in Edit, no after 1600 returns
    // to Browse.
    boxen->antworten = {true, false};
    imDialog([&](TKontoForm* d) {
        eingeben(d, "1500", "Erstes", 1, 0, "10");
        // Yes: a new record again, the fields empty, the category kept.
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        QCOMPARE(d->Modus(), 'E');
        QCOMPARE(felder(d), QStringList({"", "", "", "", "", "", "", "1", "0"}));
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        // The line of the first account is already in the list while the second one is being
        // typed.
        QCOMPARE(d->AusBild->item(7)->text().left(4), QStringLiteral("1500"));
        tippen(d->edKey, QStringLiteral("1600"));
        tippen(d->edBez, QStringLiteral("Zweites"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 13);
        QCOMPARE(gewaehlt(d), 8);
        QCOMPARE(d->edBez->text(), QStringLiteral("Zweites"));
        QCOMPARE(liste(d), dateiZeilen());
        // Only 1500 has a balance: 10 typed under Passiv counts as -10. The second account has no
        // amount and adds nothing.
        QCOMPARE(d->lbBilSal->text(), saldoText + "-10.00");
    });
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Konto eingefügt. Weiter?\nJaNein: Konto eingefügt. Weiter?"));
    QCOMPARE(kontoAufPlatte("11500").Bestand, -10.0);
    // The category was not clicked for 1600; the '2' shows that the setting kept from the first
    // account was stored.
    QCOMPARE(kontoAufPlatte("11600").Kategorie, '2');
}

// Follows the opening sum through insert, change, refused change and delete. The panel is visible
// exactly when the sum is not zero, and the steps depend on each other, so their order must be
// kept.
void TestKontoform::bilanzsumme()
{
    // Four questions take the four answers in order: two times "Weiter?" with no, then two
    // deletions confirmed. The refusal in between is a plain message and uses none.
    boxen->antworten = {false, false, true, true};
    imDialog([&](TKontoForm* d) {
        QVERIFY(d->lbBilSal->isHidden());
        eingeben(d, "1050", "Aktivum", 0, 0, "1000");
        QVERIFY(d->lbBilSal->isVisible());
        QCOMPARE(d->lbBilSal->text(), saldoText + "1,000.00");
        QCOMPARE(d->Anfangsbestand(), 1000.0);
        // The liability counts as -1000 and balances the 1000 of account 1050, so the panel
        // disappears.
        eingeben(d, "2050", "Passivum", 1, 0, "1000");
        QVERIFY(d->lbBilSal->isHidden());
        QCOMPARE(d->Anfangsbestand(), 0.0);
        // A change takes the old opening balance out and the new one in.
        QCOMPARE(d->edKey->text(), QStringLiteral("2050"));
        klicken(d->btaend);
        // The old -1000 is taken out and -400 put in: 0 + 1000 - 400 = 600.
        tippen(d->edBetrVj, QStringLiteral("400"));
        klicken(d->OKBtn);
        QCOMPARE(d->lbBilSal->text(), saldoText + "600.00");
        QVERIFY(d->lbBilSal->isVisible());
        // A failed change leaves the sum as it was.
        klicken(d->btaend);
        // Account 2000 exists, so OK is refused and the 5000 typed below must not reach the sum.
        tippen(d->edKey, QStringLiteral("2000"));
        tippen(d->edBetrVj, QStringLiteral("5000"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        QCOMPARE(d->lbBilSal->text(), saldoText + "600.00");
        klicken(d->CancelBtn);
        QCOMPARE(d->edBetrVj->text(), QStringLiteral("400.00"));
        // Deleting takes the account's opening balance out.
        zeileKlicken(d->AusBild, 6);
        QCOMPARE(d->edKey->text(), QStringLiteral("1050"));
        klicken(d->btloe);
        // 600 less the 1000 of account 1050 gives -400, which is what 2050 still contributes.
        QCOMPARE(d->lbBilSal->text(), saldoText + "-400.00");
        zeileKlicken(d->AusBild, 8);
        QCOMPARE(d->edKey->text(), QStringLiteral("2050"));
        klicken(d->btloe);
        QVERIFY(d->lbBilSal->isHidden());
        QCOMPARE(d->Anfangsbestand(), 0.0);
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("JaNein: Konto eingefügt. Weiter?\n"
                            "JaNein: Konto eingefügt. Weiter?\n"
                            "Fehler: Dieses Konto gibt es bereits.\n"
                            "OkAbbruch: Datensatz wirklich löschen?\n"
                            "OkAbbruch: Datensatz wirklich löschen?"));
    // Both added accounts are gone, so the file again holds the twelve keys it started with.
    QCOMPARE(
        schluessel(),
        QStringList({"0", "11", "110", "11000", "11010", "11020", "11090", "12000", "13000", "14000", "19000", "MV1"}));
}

// Checks the sum computed while the list is loaded, in particular which accounts are left out of
// it, and its formatting with thousands separators.
void TestKontoform::bilanzsummeBeimOeffnen()
{
    TestKunde k = kontenKunde();
    k.konten[6].bestand = -50;  // 2000: 100 + 250 - 50 = 300 too much
    // Together with the 300 from above this gives 1,234,867.50. The three accounts added below
    // carry 99 each, which would be visible in the sum if one of them were counted.
    k.konten.push_back({"1001", '1', '1', "", "Kasse 2", "", 1234567.5, 1234567.5});
    k.konten.push_back({"1002", '1', ' ', "", "Titel", "", 99, 0});           // a title takes no part
    k.konten.push_back({"1003", '3', '1', "", "Aufwand", "", 99, 99});        // nor does an expense
    k.konten.push_back({"1004", '1', '1', "", "Art 2", "", 99, 99, 0, '2'});  // nor an account of kind 2
    oeffnen(k);
    imDialog([&](TKontoForm* d) {
        QVERIFY(d->lbBilSal->isVisible());
        QCOMPARE(d->lbBilSal->text(), saldoText + "1,234,867.50");
        QCOMPARE(d->lbBilSal->palette().color(QPalette::Window), QColor(255, 255, 0));
    });
    // The separators of the user.
    Tausendertrenner = "'";
    // Opening the dialog again formats the sum with the separator set at that moment.
    imDialog([&](TKontoForm* d) { QCOMPARE(d->lbBilSal->text(), saldoText + "1'234'867.50"); });
    // The separator is global, so later tests would otherwise expect the wrong texts. A failed
    // comparison above leaves merely the lambda, and this line still runs.
    Tausendertrenner = ",";
}

// Changes an account that has postings: number and type are locked, the rest can be edited, and
// the postings must survive the change.
void TestKontoform::aendernMitBuchungen()
{
    const tKonto vorher = kontoAufPlatte("11000");
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 3);
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        // Number and type stay; category, names, synonym and amounts can change.
        QVERIFY(!d->edKey->isEnabled());
        QVERIFY(!d->KtoArt->isEnabled());
        QVERIFY(d->KtoKat->isEnabled());
        // With the number locked, the focus goes to the first name instead.
        QCOMPARE(QApplication::focusWidget(), d->edBez);
        tippen(d->edBetrVj, QStringLiteral("150"));
        tippen(d->edSynonym, QStringLiteral("BAR"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(gewaehlt(d), 3);
        QCOMPARE(d->AusBild->count(), 11);
        // The balance exceeds the typed opening amount by 20.00, the part that comes from
        // postings: raising the opening amount from 100 to 150 raises the balance by the same 50.
        QCOMPARE(d->AusBild->item(3)->text(), zeileText("1000", "1 1 1", "Kasse", "170.00", "S"));
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(felder(d), QStringList({"1000", "BAR", "Kasse", "", "150.00", "", "", "0", "0"}));
        // The opening sum was balanced before, so it now shows exactly the difference of 150 -
        // 100.
        QCOMPARE(d->lbBilSal->text(), saldoText + "50.00");
        // The next change of another account has its own locks.
        zeileKlicken(d->AusBild, 4);
        klicken(d->btaend);
        QVERIFY(d->edKey->isEnabled());
        QVERIFY(d->KtoArt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        klicken(d->CancelBtn);
    });
    QCOMPARE(boxen->Protokoll(), QString());
    // A change rewrites the whole record, so the posting data is compared with the copy taken
    // before the dialog opened.
    QCOMPARE(kontoAufPlatte("11000").Buchungen, vorher.Buchungen);
}

// Turns an account without postings into a title and checks that its amounts vanish from the list,
// the fields and the opening sum.
void TestKontoform::aendernZuTitel()
{
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        klicken(d->btaend);
        QVERIFY(d->edKey->isEnabled());
        QVERIFY(d->KtoArt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        klicken(d->KtoArtWahl->button(1));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->item(5)->text(), zeileText("1020", "1 1  ", "Bank Kontokorrent", "0.00", ""));
        QCOMPARE(felder(d), QStringList({"1020", "BANK", "Bank Konto-", "korrent", "", "", "", "0", "1"}));
        // Account 1020 opened with 250. Without it the formerly balanced sum falls to -250.00.
        QCOMPARE(d->lbBilSal->text(), saldoText + "-250.00");
        QVERIFY(d->lbBilSal->isVisible());
        QCOMPARE(liste(d), dateiZeilen());
    });
}

// One row moves an account towards the end and one towards the start, because removing the old
// line shifts the target index in only one of the two directions.
void TestKontoform::schluesselAendern_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("danach");
    QTest::newRow("nach hinten") << 4 << "3500" << 8
                                 << QStringList({"0", "11", "110", "11000", "11020", "11090", "12000", "13000", "13500",
                                                 "14000", "19000", "MV1"});
    // Keys are ordered as text: "10999" comes before "11" because '0' is less than '1'. Account
    // 0999 therefore stands right after the collective account, ahead of group 1.
    QTest::newRow("nach vorne") << 10 << "0999" << 1
                                << QStringList({"0", "10999", "11", "110", "11000", "11010", "11020", "11090", "12000",
                                                "13000", "14000", "MV1"});
}

// Gives an account a new number, which moves its record in the file and its line in the list to a
// new place.
void TestKontoform::schluesselAendern()
{
    QFETCH(int, zeile);
    QFETCH(QString, neu);
    QFETCH(int, index);
    QFETCH(QStringList, danach);
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, zeile);
        const QString name = d->edBez->text();
        klicken(d->btaend);
        tippen(d->edKey, neu);
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 11);
        QCOMPARE(gewaehlt(d), index);
        // Checks the padded number and the kind that follows it; the rest of the line is covered
        // by the comparison with the file.
        QVERIFY(d->AusBild->item(index)->text().startsWith(neu.leftJustified(12) + "1 "));
        QCOMPARE(d->edKey->text(), neu);
        QCOMPARE(d->edBez->text(), name);
        QCOMPARE(liste(d), dateiZeilen());
        // The buffer is the moved record: a click elsewhere and back shows it again.
        QCOMPARE(KtoDatei[KtoHaupt].Position, index * 192);
    });
    QCOMPARE(boxen->Protokoll(), QString());
    QCOMPARE(schluessel(), danach);
}

// The collective account can be changed, but number and type are locked and the amounts and
// category typed are not taken over. Deleting it is refused.
void TestKontoform::sammelkonto()
{
    imDialog([&](TKontoForm* d) {
        QCOMPARE(gewaehlt(d), 0);
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        QVERIFY(!d->edKey->isEnabled());
        QVERIFY(!d->KtoArt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->edBez);
        // Only the names are taken.
        tippen(d->edBez, QStringLiteral("Sammelkonto Rest"));
        tippen(d->edBez2, QStringLiteral("offen"));
        tippen(d->edSynonym, QStringLiteral("SAM"));
        tippen(d->edBetrVj, QStringLiteral("99"));
        // The category group is free here, yet the click has no lasting effect: afterwards index 4
        // is shown again and the opening sum stays balanced.
        klicken(d->KtoKatWahl->button(0));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), QStringList({"", "", "Sammelkonto Rest", "offen", "", "", "", "4", "0"}));
        QCOMPARE(d->AusBild->item(0)->text(), dateiZeilen().at(0));
        QVERIFY(d->lbBilSal->isHidden());
        // It can never be deleted.
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 11);
    });
    // The refusal comes at once, without the question whether to delete.
    QCOMPARE(boxen->Protokoll(), QStringLiteral("Fehler: Datensatz kann nicht gelöscht werden!"));
    QCOMPARE(schluessel().size(), 12);
}

// Copies account 1000 under a new number. The locks that postings put on a change do not apply,
// since the copy is a record of its own.
void TestKontoform::duplizieren()
{
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 3);
        klicken(d->btdupl);
        QCOMPARE(zustand(d), QStringLiteral("Edit Dupliz."));
        // The fields keep the values; the number is free even for an account with postings.
        QCOMPARE(felder(d), QStringList({"1000", "KASSE", "Kasse", "", "100.00", "", "", "0", "0"}));
        QVERIFY(d->edKey->isEnabled());
        QVERIFY(d->KtoArt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        tippen(d->edKey, QStringLiteral("1001"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(gewaehlt(d), 4);
        QCOMPARE(d->AusBild->count(), 12);
        // The copy starts at its opening amount of 100.00; the postings of the original are not
        // part of its balance.
        QCOMPARE(d->AusBild->item(4)->text(), zeileText("1001", "1 1 1", "Kasse", "100.00", "S"));
        QCOMPARE(liste(d), dateiZeilen());
        // The copied opening balance counts a second time, so the balanced sum becomes 100.00.
        QCOMPARE(d->lbBilSal->text(), saldoText + "100.00");
    });
    // No question after a duplicate.
    QCOMPARE(boxen->Protokoll(), QString());
    QCOMPARE(kontoAufPlatte("11001").Synonym, std::string("KASSE"));
}

void TestKontoform::vorhanden_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("modus");
    QTest::newRow("Eingabe einer bestehenden Nummer") << "bteing"
                                                      << "1000"
                                                      << "Eingabe";
    // Dupliz. takes over the number of the original, so confirming without a new one collides with
    // the original itself.
    QTest::newRow("Dupliz. ohne neue Nummer") << "btdupl"
                                              << "1010"
                                              << "Dupliz.";
    QTest::newRow("Aendern auf eine bestehende Nummer") << "btaend"
                                                        << "1020"
                                                        << "Aendern";
}

// Provokes the refusal, then checks that the typed values stay for correction, that neither list
// nor file has changed, and that Abbruch restores the stored record.
void TestKontoform::vorhanden()
{
    QFETCH(QString, knopf);
    QFETCH(QString, nummer);
    QFETCH(QString, modus);
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 4);
        // Taken before the edit starts, to compare with the fields after Abbruch and with the list
        // after the refusal.
        const QStringList gespeichert = felder(d);
        const QStringList zeilen = liste(d);
        // The row gives the object name of the button.
        klicken(d->findChild<QPushButton*>(knopf));
        tippen(d->edKey, nummer);
        tippen(d->edBez, QStringLiteral("Getippt"));
        tippen(d->edBetrVj, QStringLiteral("77"));
        klicken(d->OKBtn);
        QCOMPARE(boxen->Protokoll(), QStringLiteral("Fehler: Dieses Konto gibt es bereits."));
        // Still in Edit with the typed values; nothing written.
        QCOMPARE(zustand(d), "Edit " + modus);
        QCOMPARE(d->edKey->text(), nummer);
        QCOMPARE(d->edBez->text(), QStringLiteral("Getippt"));
        QCOMPARE(d->edBetrVj->text(), QStringLiteral("77"));
        QCOMPARE(liste(d), zeilen);
        QVERIFY(d->lbBilSal->isHidden());
        // Abbruch brings back the current record as stored.
        klicken(d->CancelBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), gespeichert);
        QCOMPARE(gewaehlt(d), 4);
        QVERIFY(d->isVisible());
    });
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

// Covers a confirmed deletion, a declined one and a refused one.
void TestKontoform::loeschen_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<bool>("antwort");
    QTest::addColumn<QString>("meldungen");
    QTest::addColumn<QString>("geloescht");  // key gone from the file; empty: nothing deleted
    QTest::addColumn<QString>("danach");     // edKey afterwards

    const QString frage = QStringLiteral("OkAbbruch: Datensatz wirklich löschen?");
    const QString nein = QStringLiteral("Fehler: Datensatz kann nicht gelöscht werden!");
    // The key consists of the kind and the number, so group 1 has the key "11". Account 10 moves
    // up to its line.
    QTest::newRow("Gruppe") << 1 << true << frage << "11"
                            << "10";
    QTest::newRow("Konto ohne Buchungen") << 4 << true << frage << "11010"
                                          << "1020";
    QTest::newRow("Abbrechen") << 4 << false << frage << ""
                               << "1010";
    // Account 1000 has postings: the refusal appears instead of the question, so the prepared
    // answer is not used.
    QTest::newRow("Konto mit Buchungen") << 3 << true << nein << ""
                                         << "1000";
}

// Deletes the account on the given line and checks that the line at that index becomes current,
// whichever record now stands there.
void TestKontoform::loeschen()
{
    QFETCH(int, zeile);
    QFETCH(bool, antwort);
    QFETCH(QString, meldungen);
    QFETCH(QString, geloescht);
    QFETCH(QString, danach);
    boxen->antworten = {antwort};
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    const QStringList vorherSchluessel = schluessel();
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, zeile);
        klicken(d->btloe);
        QCOMPARE(boxen->Protokoll(), meldungen);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), geloescht.isEmpty() ? 11 : 10);
        // The line at the same index, the record that moved up, is current.
        QCOMPARE(gewaehlt(d), zeile);
        QCOMPARE(d->edKey->text(), danach);
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(KtoDatei[KtoHaupt].Position, zeile * 192);
    });
    if (geloescht.isEmpty()) {
        QCOMPARE(DateiLesen(KtoDateiname), vorher);
    } else {
        QStringList erwartet = vorherSchluessel;
        // Exactly this one key may be missing, which also checks the order of the rest.
        erwartet.removeOne(geloescht);
        QCOMPARE(schluessel(), erwartet);
    }
}

// Behind the last account there may be a VAT code or nothing at all. Both must end in the same
// empty display.
void TestKontoform::letzterDatensatz_data()
{
    QTest::addColumn<bool>("mitMwst");
    QTest::newRow("vor den MWSt-Codes") << true;
    QTest::newRow("am Ende der Datei") << false;
}

// Deletes the last listed account, so that no line can move up, and then tries commands on the
// empty buffer.
void TestKontoform::letzterDatensatz()
{
    QFETCH(bool, mitMwst);
    TestKunde k = kontenKunde();
    if (!mitMwst)
        k.mwst.clear();
    oeffnen(k);
    boxen->antworten = {true};
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 10);
        QCOMPARE(d->edKey->text(), QStringLiteral("9000"));
        klicken(d->btloe);
        QCOMPARE(d->AusBild->count(), 10);
        // No record follows: empty fields and no selected line.
        QCOMPARE(gewaehlt(d), -1);
        // An empty buffer shows category index 0 and type index 1, as it does with an empty file
        // in leereDatei.
        QCOMPARE(felder(d), QStringList({"", "", "", "", "", "", "", "0", "1"}));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The empty buffer can be neither changed nor deleted.
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 10);
        // A click on a line makes it current again.
        zeileKlicken(d->AusBild, 9);
        QCOMPARE(d->edKey->text(), QStringLiteral("4000"));
    });
    // The question appears once. The other two boxes are the refusals of Aendern and Löschen,
    // worded differently from those for a file without accounts.
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("OkAbbruch: Datensatz wirklich löschen?\n"
                            "Fehler: Kein gespeichertes Konto ausgewählt.\n"
                            "Fehler: Kein gespeichertes Konto ausgewählt."));
    // Twelve records less one with the VAT code, eleven less one without it.
    QCOMPARE(schluessel().size(), mitMwst ? 11 : 10);
    QVERIFY(!schluessel().contains(QStringLiteral("19000")));
}

// Runs the commands on a file without records and then enters the first account.
void TestKontoform::leereDatei()
{
    // An account file without any record, not even the collective account.
    oeffnen(TestKunde{}, OhneKonten);
    // Needed for the single insert at the end; the three refusals before it are messages without a
    // choice.
    boxen->antworten = {false};
    imDialog([&](TKontoForm* d) {
        QCOMPARE(d->AusBild->count(), 0);
        QCOMPARE(gewaehlt(d), -1);
        QCOMPARE(felder(d), QStringList({"", "", "", "", "", "", "", "0", "1"}));
        klicken(d->btaend);
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // Continuing a search finds nothing.
        klicken(d->btweiters);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The first account lands at line 0.
        eingeben(d, "1000", "Kasse", 0, 0, "5");
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(d->AusBild->count(), 1);
        QCOMPARE(gewaehlt(d), 0);
        // The sum starts at zero without accounts, so the 5 of the new asset stands in it alone.
        QCOMPARE(d->lbBilSal->text(), saldoText + "5.00");
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Es gibt noch kein Konto.\n"
                            "Fehler: Es gibt noch kein Konto.\n"
                            "Fehler: Kein weiteres Konto gefunden.\n"
                            "JaNein: Konto eingefügt. Weiter?"));
    QCOMPARE(schluessel(), QStringList({"11000"}));
}

// Each row puts one unacceptable text into one field; the remaining input is valid.
void TestKontoform::ungueltig_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::newRow("Nummer leer") << "edKey"
                                 << "";
    // Blanks count as no number, and the field is emptied when it is checked.
    QTest::newRow("Nummer nur Blanks") << "edKey"
                                       << "   ";
    QTest::newRow("drei Dezimalen") << "edBetrVj"
                                    << "1.234";
    // Eight digits before the point are one too many; neuesKontoAufDerPlatte stores 1234567.89
    // with seven.
    QTest::newRow("acht Stellen") << "edBetrVj"
                                  << "12345678";
    QTest::newRow("Buchstaben im Betrag") << "edBetrb"
                                          << "12a";
    QTest::newRow("zwei Vorzeichen") << "edBetrbz"
                                     << "--5";
    // The Greek letter has no code in Windows-1252, so the text is refused rather than stored
    // altered.
    QTest::newRow("Name ausserhalb Windows-1252") << "edBez"
                                                  << "Ωmega";
    QTest::newRow("Synonym ausserhalb Windows-1252") << "edSynonym"
                                                     << "Ω";
}

// Confirms one invalid field, checks that it turns red and nothing is inserted, then corrects it
// and confirms again.
void TestKontoform::ungueltig()
{
    QFETCH(QString, feld);
    QFETCH(QString, text);
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TKontoForm* d) {
        klicken(d->bteing);
        tippen(d->edKey, QStringLiteral("1500"));
        tippen(d->edBez, QStringLiteral("Neu"));
        auto* e = d->findChild<QLineEdit*>(feld);
        // Typed after the valid number and name, so for the rows on those two fields it replaces
        // the good value.
        tippen(e, text);
        klicken(d->OKBtn);
        QVERIFY(rot(e));
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        // A refused text stays as typed so that the user can correct it; only pure blanks are
        // reduced to an empty field.
        QCOMPARE(e->text(), text.trimmed().isEmpty() ? QString() : text);
        QCOMPARE(d->AusBild->count(), 11);
        // Corrected, the account is written; the red mark goes.
        tippen(e, feld == QLatin1String("edKey") ? QStringLiteral("1500") : QStringLiteral("1"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QVERIFY(!rot(e));
        QCOMPARE(d->AusBild->count(), 12);
    });
    // The refusal opened no box. The one entry belongs to the insert after the correction.
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Konto eingefügt. Weiter?"));
    // Exactly one record was added, although OK was pressed twice.
    QCOMPARE(DateiLesen(KtoDateiname).size(), vorher.size() + 192);
}

// Checks a field when the focus leaves it, before OK is pressed.
void TestKontoform::feldVerlassen()
{
    imDialog([&](TKontoForm* d) {
        klicken(d->bteing);
        tippen(d->edBetrVj, QStringLiteral("12,5"));
        QTest::keyClick(d->edBetrVj, Qt::Key_Tab);
        // Leaving the field replaces the comma but does not pad the decimals; the form 12.50
        // appears once the record has been saved and shown.
        QCOMPARE(d->edBetrVj->text(), QStringLiteral("12.5"));
        QVERIFY(!rot(d->edBetrVj));
        // Three decimals are refused, so the field turns red at once.
        tippen(d->edBetrb, QStringLiteral("1.234"));
        QTest::keyClick(d->edBetrb, Qt::Key_Tab);
        QVERIFY(rot(d->edBetrb));
        // Leaving Edit takes the mark away.
        klicken(d->CancelBtn);
        QVERIFY(!rot(d->edBetrb));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

// Pairs the two ways of cancelling with the commands that lead into Edit.
void TestKontoform::abbruch_data()
{
    QTest::addColumn<QString>("weg");
    QTest::addColumn<QString>("knopf");
    QTest::newRow("Abbruch nach Aendern") << "knopf"
                                          << "btaend";
    QTest::newRow("Escape nach Aendern") << "escape"
                                         << "btaend";
    QTest::newRow("Abbruch nach Eingabe") << "knopf"
                                          << "bteing";
    QTest::newRow("Escape nach Dupliz.") << "escape"
                                         << "btdupl";
    QTest::newRow("Abbruch nach Suchen") << "knopf"
                                         << "btsuch";
}

// The same key or button has two meanings: in Edit it drops the input and returns to Browse, in
// Browse it closes the dialog. Both are tried in turn.
void TestKontoform::abbruch()
{
    QFETCH(QString, weg);
    QFETCH(QString, knopf);
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    // Escape is sent to whichever widget has the focus, because that is where a real key press
    // would arrive.
    auto abbrechen = [&](TKontoForm* d) {
        if (weg == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            klicken(d->CancelBtn);
    };
    bool offen = false;
    const int ergebnis = imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        const QStringList gespeichert = felder(d);
        klicken(d->findChild<QPushButton*>(knopf));
        QVERIFY(zustand(d).startsWith(QStringLiteral("Edit ")));
        tippen(d->edBez, QStringLiteral("Anders"));
        tippen(d->edBetrVj, QStringLiteral("999"));
        klicken(d->KtoKatWahl->button(3));
        klicken(d->KtoArtWahl->button(5));
        // In Edit: back to the stored values, the dialog stays open.
        abbrechen(d);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), gespeichert);
        QCOMPARE(gewaehlt(d), 5);
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
        QVERIFY(d->isVisible());
        // In Browse: the dialog closes.
        abbrechen(d);
        // Read inside the lambda, directly after the second cancel, and checked once the modal run
        // is over.
        offen = d->isVisible();
    });
    QVERIFY(!offen);
    QCOMPARE(ergebnis, int(QDialog::Rejected));
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(boxen->Protokoll(), QString());
}

// OK has nothing to confirm in Browse. Neither a click nor the space bar, which presses a focused
// button in Qt, may close the dialog or write.
void TestKontoform::okImBrowse()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        const QStringList gezeigt = felder(d);
        klicken(d->OKBtn);
        QTest::keyClick(d->OKBtn, Qt::Key_Space);
        QVERIFY(d->isVisible());
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), gezeigt);
        QCOMPARE(gewaehlt(d), 5);
    });
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(boxen->Protokoll(), QString());
}

// Leaves the dialog straight from an unfinished change and opens it again to see that the typed
// text was not kept.
void TestKontoform::zurueck()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    // Starts as true, so the check below fails if the lambda ends before reading the real state.
    bool offen = true;
    int ergebnis = imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        klicken(d->btaend);
        tippen(d->edBez, QStringLiteral("Verworfen"));
        QVERIFY(d->btZurueck->isEnabled());
        // Unlike Abbruch, this button closes the dialog even in Edit, with no stop in Browse and
        // no question.
        klicken(d->btZurueck);
        offen = d->isVisible();
    });
    QVERIFY(!offen);
    QCOMPARE(ergebnis, int(QDialog::Rejected));
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    // Opened again: browsing from line 0, the edit dropped.
    ergebnis = imDialog([&](TKontoForm* d) {
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(d->edBez->text(), QStringLiteral("Sammelkonto"));
        QCOMPARE(liste(d), dateiZeilen());
        klicken(d->btZurueck);
        offen = d->isVisible();
    });
    QVERIFY(!offen);
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestKontoform::suchen_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kat");
    // What is shown after OK and after each "&Weiters.": "edKey@selected line".
    QTest::addColumn<QStringList>("treffer");
    // In the order in which the boxes appear; the prefix "Fehler: " is added by the test.
    QTest::addColumn<QStringList>("meldungen");  // the boxes of the searches without a hit

    // Builds the one message expected when a continued search finds nothing more, with the search
    // text in German quotation marks.
    auto weiter = [](const char* t) {
        return QStringList{QStringLiteral("Kein weiteres Konto enthält \u201E%1\u201C.").arg(QString::fromUtf8(t))};
    };
    // The first entry is the result of OK, the second the state after one unsuccessful
    // continuation, which keeps the hit. Account 2000 is a liability but is found with category 0,
    // so the category does not restrict the search.
    QTest::newRow("Nummer") << "edKey"
                            << "2000" << 0 << QStringList({"2000@7", "2000@7"}) << weiter("2000");
    QTest::newRow("Namensteil") << "edBez"
                                << "onto" << 0 << QStringList({"@0", "1010@4", "1020@5", "1020@5"}) << weiter("onto");
    QTest::newRow("Namensteil mit Gross/klein")
        << "edBez"
        << "kasse" << 0 << QStringList({"10@2", "10@2"})
        << (QStringList{QStringLiteral("Kein Konto enthält \u201Ekasse\u201C.")} + weiter("kasse"));
    QTest::newRow("Namensteil mit Umlaut") << "edBez"
                                           << "Erlö" << 0 << QStringList({"3000@8", "3000@8"}) << weiter("Erlö");
    // With category Passiv chosen, the typed 350 matches the stored -350. The category is needed
    // here for the sign.
    QTest::newRow("Vorjahres-Saldo Passiv") << "edBetrVj"
                                            << "350" << 1 << QStringList({"2000@7", "2000@7"}) << weiter("350");
    // Without criteria every record matches, so the continuations step through the file one record
    // at a time.
    QTest::newRow("leere Vorlage: jeder Datensatz") << "edKey"
                                                    << "" << 0 << QStringList({"@0", "1@1", "10@2"}) << QStringList();
    // After 9000 the search reaches the VAT code, which has no list line: the number is empty and
    // the selection -1. The following attempt finds nothing and keeps that state.
    QTest::newRow("Treffer auf MWSt-Code: leer gezeigt")
        << "edBez"
        << "euer" << 0 << QStringList({"9000@10", "@-1", "@-1"}) << weiter("euer");
}

// Runs a new search and as many continuations as the row expects, recording after each step the
// number shown and the selected line.
void TestKontoform::suchen()
{
    QFETCH(QString, feld);
    QFETCH(QString, text);
    QFETCH(int, kat);
    QFETCH(QStringList, treffer);
    QFETCH(QStringList, meldungen);
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    // Joins number and line, for example "1010@4", or "@-1" for a hit without a line.
    auto gezeigt = [](TKontoForm* d) { return d->edKey->text() + "@" + QString::number(gewaehlt(d)); };
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 2);
        klicken(d->btsuch);
        QCOMPARE(zustand(d), QStringLiteral("Edit Suchen"));
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        // The criteria of the last search are offered; this one starts afresh.
        for (QLineEdit* e : {d->edKey, d->edSynonym, d->edBez, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz})
            tippen(e, QString());
        klicken(d->KtoKatWahl->button(kat));
        // Typed after all fields have been emptied, so it is the only criterion.
        tippen(d->findChild<QLineEdit*>(feld), text);
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QVERIFY(!rot(d->edKey));
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
        QStringList gefunden{gezeigt(d)};
        // The first result came from OK, so the count begins at 1: four expected entries mean
        // three clicks on Weiters.
        for (int i = 1; i < treffer.size(); ++i) {
            klicken(d->btweiters);
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            gefunden << gezeigt(d);
        }
        QCOMPARE(gefunden, treffer);
        // The line and the current record agree.
        if (gewaehlt(d) >= 0)
            QCOMPARE(KtoDatei[KtoHaupt].Position, gewaehlt(d) * 192);
    });
    QStringList erwartet;
    for (const QString& m : meldungen)
        erwartet << "Fehler: " + m;
    QCOMPARE(boxen->Protokoll(), erwartet.join(QLatin1Char('\n')));
    // Searching uses the same fields as a change, so the file is compared to prove that nothing
    // was saved.
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

// The search template belongs to the form, not to one opening of it, and serves both a continued
// search and the next new one.
void TestKontoform::suchenZeigtVorlage()
{
    imDialog([&](TKontoForm* d) {
        klicken(d->btsuch);
        // Earlier tests share the form and may have left criteria behind, so all fields are
        // cleared first.
        for (QLineEdit* e : {d->edKey, d->edSynonym, d->edBez, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz})
            tippen(e, QString());
        tippen(d->edSynonym, QStringLiteral("BANK"));
        tippen(d->edBez, QStringLiteral("Bank"));
        klicken(d->OKBtn);
        QCOMPARE(d->edKey->text(), QStringLiteral("1020"));
    });
    // The template outlives the dialog: opened again, "&Weiters." and
    // "&Suchen" use it.
    imDialog([&](TKontoForm* d) {
        QCOMPARE(gewaehlt(d), 0);
        klicken(d->btweiters);
        QCOMPARE(d->edKey->text(), QStringLiteral("1020"));
        QCOMPARE(gewaehlt(d), 5);
        klicken(d->btsuch);
        QCOMPARE(zustand(d), QStringLiteral("Edit Suchen"));
        // Just the seven texts are compared; the option groups are cut off.
        QCOMPARE(felder(d).mid(0, 7), QStringList({"", "BANK", "Bank", "", "", "", ""}));
        // The number is optional while searching.
        QCOMPARE(Tag(d->edKey), 203);
        // Leaving the empty number checks it, and with the positive tag it must not turn red.
        QTest::keyClick(d->edKey, Qt::Key_Tab);
        QVERIFY(!rot(d->edKey));
        // Abbruch: the current record again, the number mandatory again.
        klicken(d->CancelBtn);
        QCOMPARE(d->edKey->text(), QStringLiteral("1020"));
        QCOMPARE(Tag(d->edKey), -203);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestKontoform::tastenkuerzel_data()
{
    QTest::addColumn<QString>("vorher");  // button clicked first, if any
    // Qt's key codes for letters equal their capital ASCII codes, so the character can be cast to
    // Qt::Key directly.
    QTest::addColumn<char>("taste");      // with Alt
    // The first word decides what stand() reports: a state, "zu" for closed, a category or type
    // index, the group with the focus, or the focused field.
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Alt+E: Eingabe") << "" << 'E' << "Edit Eingabe";
    QTest::newRow("Alt+A: Aendern") << "" << 'A' << "Edit Aendern";
    QTest::newRow("Alt+D: Dupliz.") << "" << 'D' << "Edit Dupliz.";
    QTest::newRow("Alt+S: Suchen") << "" << 'S' << "Edit Suchen";
    QTest::newRow("Alt+W: Weiters.") << "" << 'W' << "Browse 1090@6 6";
    QTest::newRow("Alt+L: Löschen") << "" << 'L' << "Browse 1020@4 4";
    QTest::newRow("Alt+Z: Zurück") << "" << 'Z' << "zu";
    QTest::newRow("im Edit Alt+P: Passiv") << "bteing" << 'P' << "Kategorie 1";
    QTest::newRow("im Edit Alt+F: Aufwand") << "bteing" << 'F' << "Kategorie 2";
    QTest::newRow("im Edit Alt+G: Ertrag") << "bteing" << 'G' << "Kategorie 3";
    QTest::newRow("im Edit Alt+H: Hilfskonto") << "bteing" << 'H' << "Kategorie 4";
    QTest::newRow("im Edit Alt+R: Leer /Titel") << "bteing" << 'R' << "Art 1";
    QTest::newRow("im Edit Alt+O: Konto-Art") << "bteing" << 'O' << "Gruppe KtoArt";
    QTest::newRow("im Edit Alt+B: Bezeichnung") << "bteing" << 'B' << "Fokus edBez";
    QTest::newRow("im Edit Alt+Y: Synonym") << "bteing" << 'Y' << "Fokus edSynonym";
    QTest::newRow("im Edit Alt+V: Vorjahres-Saldo") << "bteing" << 'V' << "Fokus edBetrVj";
    QTest::newRow("im Edit Alt+T: Budget-Aktuell") << "bteing" << 'T' << "Fokus edBetrb";
    QTest::newRow("im Edit Alt+U: Budget-Zukunft") << "bteing" << 'U' << "Fokus edBetrbz";
    QTest::newRow("im Edit Alt+K: Kontonummer") << "btdupl" << 'K' << "Fokus edKey";
    QTest::newRow("im Edit Alt+N: normales Konto") << "btaend" << 'N' << "Art 0";
    QTest::newRow("im Edit Alt+Z: Zurück") << "bteing" << 'Z' << "zu";
}

// Presses Alt with one letter in the prepared state and waits until the expected effect can be
// seen.
void TestKontoform::tastenkuerzel()
{
    QFETCH(QString, vorher);
    QFETCH(char, taste);
    QFETCH(QString, erwartet);
    // Suchen: a template that finds 1090 ("Transit") from line 5 on.
    boxen->antworten = {taste == 'L'};
    QString ergebnis;
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        if (taste == 'W') {
            klicken(d->btsuch);
            for (QLineEdit* e : {d->edKey, d->edSynonym, d->edBez, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz})
                tippen(e, QString());
            tippen(d->edBez, QStringLiteral("Trans"));
            klicken(d->OKBtn);
            zeileKlicken(d->AusBild, 5);
        }
        if (taste == 'L')
            zeileKlicken(d->AusBild, 4);
        if (!vorher.isEmpty())
            klicken(d->findChild<QPushButton*>(vorher));
        // The focus is moved to a field that no row expects. Otherwise Alt+K could pass merely
        // because the number has the focus from the start.
        if (erwartet.startsWith(QLatin1String("Fokus")))
            d->edBez2->setFocus();
        // Visibility is asked first, because after Alt+Z the dialog has closed and its other
        // values no longer matter.
        auto stand = [&]() -> QString {
            if (!d->isVisible())
                return QStringLiteral("zu");
            if (vorher.isEmpty() && zustand(d) == QLatin1String("Browse"))
                // The shown record, its line, and the current record behind them.
                return zustand(d) + " " + d->edKey->text() + "@" + QString::number(gewaehlt(d)) + " " +
                    QString::number(KtoDatei[KtoHaupt].Position / 192);
            if (vorher.isEmpty())
                return zustand(d);
            if (erwartet.startsWith(QLatin1String("Kategorie")))
                return "Kategorie " + QString::number(d->KtoKatWahl->checkedId());
            if (erwartet.startsWith(QLatin1String("Art")))
                return "Art " + QString::number(d->KtoArtWahl->checkedId());
            if (erwartet.startsWith(QLatin1String("Gruppe")))
                return "Gruppe " + QApplication::focusWidget()->parentWidget()->objectName();
            return "Fokus " + QApplication::focusWidget()->objectName();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(taste), Qt::AltModifier);
        // A button's accelerator clicks it after a short animation.
        QTRY_COMPARE(stand(), erwartet);
        // Copied out so that the result is also compared after the dialog has gone. If the wait
        // above fails, the string stays empty and the last check fails too.
        ergebnis = stand();
    });
    QCOMPARE(ergebnis, erwartet);
}

void TestKontoform::listeNurZeilenweise()
{
    // After show the list is never filled again: every write edits its own
    // line, and the lines of the other records stay the same items.
    Protokollanzeige fortschritt;
    // The insert takes the first answer and the deletion the second; the change in between asks
    // nothing.
    boxen->antworten = {false, true};
    imDialog([&](TKontoForm* d) {
        // The item pointers are kept for comparison: refilling the list would create new items
        // even if the texts came out the same.
        QListWidgetItem* erste = d->AusBild->item(0);
        QListWidgetItem* letzte = d->AusBild->item(10);
        // Insert, change of number and deletion follow on the same account, so the list ends with
        // its original eleven lines and the last one back at index 10.
        eingeben(d, "1500", "Neu", 0, 0, "1");
        klicken(d->btaend);
        tippen(d->edKey, QStringLiteral("1501"));
        klicken(d->OKBtn);
        klicken(d->btloe);
        QCOMPARE(d->AusBild->item(0), erste);
        QCOMPARE(d->AusBild->item(10), letzte);
        QCOMPARE(d->AusBild->count(), 11);
        QCOMPARE(liste(d), dateiZeilen());
    });
    // The progress window appeared once, for the opening. A second loading run would add further
    // entries.
    QCOMPARE(fortschritt.aufrufe, QStringList({"Starten Konten laden 2304 0", "Schliessen"}));
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("JaNein: Konto eingefügt. Weiter?\nOkAbbruch: Datensatz wirklich löschen?"));
}

// Enter confirms in the last field and on the option groups, but in the earlier fields it moves on
// to the next one. Escape discards the input.
void TestKontoform::enterBestaetigt_data()
{
    QTest::addColumn<QString>("knopf");  // the command that starts the edit
    QTest::addColumn<QString>("feld");   // where the key is pressed
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("erwartet");  // "neu", "geändert", "verworfen" or "Fokus <field>"
    QTest::newRow("Eingabe: Enter im letzten Feld") << "bteing"
                                                    << "edBetrbz" << int(Qt::Key_Return) << "neu";
    QTest::newRow("Eingabe: Enter des Ziffernblocks") << "bteing"
                                                      << "edBetrbz" << int(Qt::Key_Enter) << "neu";
    // The key is pressed on the checked radio button of the group.
    QTest::newRow("Eingabe: Enter auf der Konto-Art") << "bteing"
                                                      << "KtoArt" << int(Qt::Key_Return) << "neu";
    QTest::newRow("Aendern: Enter im letzten Feld") << "btaend"
                                                    << "edBetrbz" << int(Qt::Key_Return) << "geändert";
    QTest::newRow("Eingabe: Enter in der Kontonummer geht weiter")
        << "bteing"
        << "edKey" << int(Qt::Key_Return) << "Fokus edSynonym";
    QTest::newRow("Aendern: Enter im Vorjahres-Saldo geht weiter")
        << "btaend"
        << "edBetrVj" << int(Qt::Key_Return) << "Fokus edBetrb";
    QTest::newRow("Aendern: Escape verwirft") << "btaend"
                                              << "edBetrbz" << int(Qt::Key_Escape) << "verworfen";
}

// Starts an edit, types, presses one key on the given control and compares the state and the
// account file right away, without a click on OK.
void TestKontoform::enterBestaetigt()
{
    QFETCH(QString, knopf);
    QFETCH(QString, feld);
    QFETCH(int, taste);
    QFETCH(QString, erwartet);
    boxen->antworten = {false};  // "Konto eingefügt. Weiter?"
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    const bool neu = knopf == QLatin1String("bteing");
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);  // 1020 Bank
        klicken(d->findChild<QPushButton*>(knopf));
        if (neu)
            tippen(d->edKey, QStringLiteral("1500"));
        // Typed in every row, so that a wrongly confirmed edit would be noticed in the file.
        tippen(d->edBez, QStringLiteral("Per Enter"));
        tippen(d->edBetrbz, QStringLiteral("75"));
        // KtoArt names a group box, so the key goes to its checked button; the other names lead to
        // the field itself.
        QWidget* ziel = feld == QLatin1String("KtoArt") ? d->KtoArtWahl->checkedButton() : d->findChild<QWidget*>(feld);
        ziel->setFocus();
        QTest::keyClick(ziel, Qt::Key(taste));
        // The account file at this moment, with the dialog still open.
        if (erwartet == QLatin1String("neu")) {
            QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Konto eingefügt. Weiter?"));
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(schluessel().size(), 13);
            const tKonto k = kontoAufPlatte("11500");
            QCOMPARE(k.Status, int16_t(3));
            QCOMPARE(k.Bezeichnung1, std::string("Per Enter"));
            QCOMPARE(k.BudgetZukunft, 75.0);
            QCOMPARE(gewaehlt(d), 7);
            QCOMPARE(liste(d), dateiZeilen());
        } else if (erwartet == QStringLiteral("geändert")) {
            // A change is saved without a question, unlike an insert.
            QCOMPARE(boxen->Protokoll(), QString());
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(schluessel().size(), 12);
            const tKonto k = kontoAufPlatte("11020");
            QCOMPARE(k.Bezeichnung1, std::string("Per Enter"));
            // The second name and the balance were not touched, so they must have been carried
            // over from the old record.
            QCOMPARE(k.Bezeichnung2, std::string("korrent"));
            QCOMPARE(k.BudgetZukunft, 75.0);
            QCOMPARE(k.Bestand, 250.0);
            QCOMPARE(gewaehlt(d), 5);
            QCOMPARE(liste(d), dateiZeilen());
        } else if (erwartet == QLatin1String("verworfen")) {
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(d->edBez->text(), QStringLiteral("Bank Konto-"));
            QCOMPARE(DateiLesen(KtoDateiname), vorher);
            QVERIFY(d->isVisible());
        } else {
            QCOMPARE(zustand(d), neu ? QStringLiteral("Edit Eingabe") : QStringLiteral("Edit Aendern"));
            QCOMPARE("Fokus " + QApplication::focusWidget()->objectName(), erwartet);
            // Moving to the next field must not write anything yet.
            QCOMPARE(DateiLesen(KtoDateiname), vorher);
        }
    });
    if (!erwartet.startsWith(QLatin1String("neu")))
        QCOMPARE(boxen->Protokoll(), QString());
}

// Checks that a user without a mouse can get from the last field to OK, and that Enter on it
// saves.
void TestKontoform::tabErreichtOk()
{
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 5);
        klicken(d->btaend);
        tippen(d->edBez, QStringLiteral("Per Tab"));
        // In the focus chain the first button after the last field is OK,
        // then Abbruch; "&Zurück" comes later.
        const QStringList knoepfe = knoepfeNach(d->edBetrbz);
        QCOMPARE(knoepfe.mid(0, 2), QStringList({"OKBtn", "CancelBtn"}));
        // Zurück discards the edit, so it must not lie between the last field and OK.
        QVERIFY(knoepfe.indexOf(QStringLiteral("btZurueck")) > 1);
        // Real Tab presses from the last field: the option groups, then OK.
        const QStringList weg = tabBis(d->edBetrbz, d->OKBtn, d->btZurueck);
        QVERIFY2(QApplication::focusWidget() == d->OKBtn, qPrintable(weg.join(QStringLiteral(", "))));
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        // Enter on the focused OK confirms.
        QTest::keyClick(d->OKBtn, Qt::Key_Return);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(kontoAufPlatte("11020").Bezeichnung1, std::string("Per Tab"));
        QCOMPARE(liste(d), dateiZeilen());
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

// Showing or hiding the panel must not change the height of the list or scroll it, even when the
// list stands at its very end.
void TestKontoform::listeBleibtStehen()
{
    // Enough accounts that the list scrolls. 2000 Kreditoren opens at 450
    // instead of 350, so the panel shows the sum at first. The list stands
    // at its end, where a change of its height moves its top line.
    TestKunde k = kontenKunde();
    // The opening sum becomes 100 + 250 - 450 = -100.
    k.konten[6].bestand = k.konten[6].saldo = k.konten[6].vorjahr = -450;
    for (int i = 0; i < 30; ++i)
        k.konten.push_back({std::to_string(1100 + i), '1', '1', "", "Konto " + std::to_string(i), "", 0, 0});
    oeffnen(k);
    imDialog([&](TKontoForm* d) {
        // Pending events are delivered first, since Qt applies layout changes through posted
        // events and an earlier measurement would show the old geometry. The state consists of the
        // topmost visible line and the height.
        auto stand = [d] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return QStringLiteral("Zeile %1, %2 Pixel")
                .arg(d->AusBild->indexAt(QPoint(2, 2)).row())
                .arg(d->AusBild->height());
        };
        QCOMPARE(d->AusBild->count(), 41);
        QVERIFY(d->lbBilSal->isVisible());
        QTest::keyClick(d->AusBild, Qt::Key_End);
        // Guards the test itself: if everything fitted into the window, the comparison below would
        // prove nothing.
        QVERIFY2(d->AusBild->indexAt(QPoint(2, 2)).row() > 0, "Die Liste rollt nicht.");
        zeileKlicken(d->AusBild, 37);
        QCOMPARE(d->edKey->text(), QStringLiteral("2000"));
        const QString anfang = stand();
        // 350 balances the sum (the panel goes), 450 again does not (it comes).
        QStringList verlauf;
        // The first pass hides the panel and the second brings it back, so both directions are
        // measured.
        for (const QString& betrag : {QStringLiteral("350"), QStringLiteral("450")}) {
            klicken(d->btaend);
            tippen(d->edBetrVj, betrag);
            klicken(d->OKBtn);
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(d->lbBilSal->isVisible(), betrag == QLatin1String("450"));
            // The field shows the liability with its sign turned, so 350 must be stored as -350.
            QCOMPARE(kontoAufPlatte("12000").Bestand, -betrag.toDouble());
            QCOMPARE(gewaehlt(d), 37);
            verlauf << stand();
        }
        // Both measurements must equal the one taken before the first change, in line and in
        // pixels.
        QCOMPARE(verlauf, QStringList({anfang, anfang}));
    });
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestKontoform::lesefehlerBeimFuellen()
{
    // The fifth account cannot be read: the list shows the four before it,
    // the error is reported once the progress window has closed, and the
    // dialog works on.
    Protokollanzeige fortschritt;
    Systemaufrufe s;
    // Set before the dialog opens, so the count runs from the first read of the loading.
    s.preadFehlerBei = 5;
    boxen->antworten = {false};
    imDialog([&](TKontoForm* d) {
        // Makes sure the fault really occurred; otherwise the remaining checks would describe a
        // normal opening.
        QVERIFY(s.fehlerAusgeloest);
        QCOMPARE(boxen->Protokoll(),
                 QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
        QCOMPARE(fortschritt.aufrufe, QStringList({"Starten Konten laden 2304 0", "Schliessen"}));
        QCOMPARE(liste(d), dateiZeilen().mid(0, 4));
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(d->edBez->text(), QStringLiteral("Sammelkonto"));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // A click reads the record again, which shows that the account file is still usable after
        // the error.
        zeileKlicken(d->AusBild, 3);
        QCOMPARE(d->edKey->text(), QStringLiteral("1000"));
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
}

void TestKontoform::lesefehlerBeimSuchen()
{
    // A record that cannot be read while searching is a read error, not
    // the end of the file: it is reported, and the record current before
    // the search is shown again.
    Systemaufrufe s;
    imDialog([&](TKontoForm* d) {
        zeileKlicken(d->AusBild, 2);
        klicken(d->btsuch);
        for (QLineEdit* e : {d->edKey, d->edSynonym, d->edBez, d->edBez2, d->edBetrVj, d->edBetrb, d->edBetrbz})
            tippen(e, QString());
        tippen(d->edBez, QStringLiteral("Steuer"));
        // Counted from the reads done so far and set just before OK, so the fourth read of the
        // search fails and not one made while the dialog opened.
        s.preadFehlerBei = s.preads + 4;
        klicken(d->OKBtn);
        QVERIFY(s.fehlerAusgeloest);
        QCOMPARE(boxen->Protokoll(),
                 QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->edKey->text(), QStringLiteral("10"));
        QCOMPARE(gewaehlt(d), 2);
        // Without the fault, "&Weiters." finds it.
        klicken(d->btweiters);
        QCOMPARE(d->edKey->text(), QStringLiteral("9000"));
        QCOMPARE(gewaehlt(d), 10);
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
}

// F1 in the list asks for exactly one help topic.
void TestKontoform::hilfetaste()
{
    // The recorder is shared by all tests, so topics asked for earlier are removed first.
    hilfe.themen.clear();
    imDialog([&](TKontoForm* d) { QTest::keyClick(d->AusBild, Qt::Key_F1); });
    QCOMPARE(hilfe.themen, std::vector<int>({1040}));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestKontoform)
#include "tst_kontoform.moc"
