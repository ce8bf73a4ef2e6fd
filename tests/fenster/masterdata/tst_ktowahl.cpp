// The account chooser: the grid shows the account table as loaded, starts
// on the table's selected row, and OK, Enter or a double-click make the
// chosen row the current account as a lookup would.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "masterdata/Ktowahlf.h"
#include "client/Mandant.h"
#include "plattform/Hilfe.h"
#include "plattform/Plattform.h"

namespace {

// Builds the client that init() opens for each test. In mode '1' the grid leaves out accounts 1
// and 1100, so the rows expected later are 1 for the collective account, 2 for 1000, 3 for 1020, 4
// for 3000 and 5 for 4000. Adding or reordering accounts here shifts the row numbers written into
// most of the tests.
TestKunde kunde()
{
    TestKunde k;
    // Account texts are Latin-1 bytes, hence \xf6 for the umlaut. A hex escape swallows every hex
    // digit that follows it; here the s ends it. The name of 3000 is given in two parts, which the
    // grid shows joined by a space.
    k.konten = {
        {"1", '1', 'A', "", "AKTIVEN", "", 0, 0},
        {"1000", '1', '1', "KASSE", "Kasse", "", 0, 0},
        {"1020", '1', '1', "BANK", "Bank Konto-", "korrent", 0, 0},
        {"1100", '1', '2', "DEB", "Debitoren", "", 0, 0},
        {"3000", '4', '1', "ERL", "Erl\xf6se aus Warenverkauf", "und Dienstleistungen", 0, 0},
        {"4000", '5', '1', "", "Warenaufwand", "", 0, 0},
    };
    k.mwst = {{"1", 'V', "Vorsteuer", 7.6, "1170"}, {"2", 'U', "Umsatzsteuer", 7.6, "2200"}};
    return k;
}

// The grid's texts of a row: as shown, and the data of every column.
QStringList zeile(TKtowahl* d, int r, int rolle = Qt::DisplayRole)
{
    // r counts from 0 as the model does, so row 4 of the account table is r = 3. A cell with no
    // data for the role gives an empty string, so the list keeps one entry per column and can be
    // compared as a whole.
    QStringList l;
    for (int c = 0; c < d->ktotab->model()->columnCount(); ++c)
        l << d->ktotab->model()->index(r, c).data(rolle).toString();
    return l;
}

// A snapshot of the current account, with the texts held as std::string. The defaulted comparison
// covers all nine fields, so two snapshots are equal only if row, selection, position, texts and
// class characters agree.
struct Eintrag {
    int32_t zeile, auswahl, position;
    std::string nummer, synonym, name;
    char art, kategorie, typ;
    bool operator==(const Eintrag&) const = default;
};

// Copies the fields out of the global Kontentabelle. Later lookups overwrite that table, so a test
// must take its snapshot before the next lookup and can then compare old and new.
Eintrag eintrag()
{
    const tKontentabelle& t = Kontentabelle;
    return {t.Zeile, t.Auswahl, t.Position, t.Nummer, t.Synonym, t.Name, t.Art, t.Kategorie, t.Typ};
}

// QCOMPARE finds this overload through the namespace of Eintrag and prints its text when two
// snapshots differ. The result is a heap string that QTest frees. The account texts are converted
// from Latin-1 so that umlauts stay readable.
char* toString(const Eintrag& e)
{
    return QTest::toString(QStringLiteral("Zeile %1, Auswahl %2, Position %3, %4 / %5 / %6 / %7%8%9")
                               .arg(e.zeile)
                               .arg(e.auswahl)
                               .arg(e.position)
                               .arg(QString::fromLatin1(e.nummer.c_str()), QString::fromLatin1(e.synonym.c_str()),
                                    QString::fromLatin1(e.name.c_str()))
                               .arg(QChar(e.art))
                               .arg(QChar(e.kategorie))
                               .arg(QChar(e.typ)));
}

}  // namespace

// Most tests follow one pattern: imDialog is given a callback, then KontoWaehlen opens the chooser
// and returns once the callback has closed it. The callback therefore has to be handed over first,
// and it has to end the dialog by a button or key. Values seen in the open form go into captured
// locals and are mostly compared after KontoWaehlen has returned.
class TestKtowahl : public QObject, private Testplatz {
    Q_OBJECT

private:
    // The client must be open before its accounts can be loaded. Tests that need other accounts
    // call this again on top of the client from init().
    void oeffnen(const TestKunde& k)
    {
        QVERIFY(KundeOeffnen(*ordner, k));
        QCOMPARE(KontenLaden('1'), int16_t(0));
    }

private slots:
    // Runs once before the first init(), so Ktowahl() is called while this class has not loaded
    // any accounts yet.
    void initTestCase() { Ktowahl(); }
    // QTest calls this before each test function and again for each data row, so a selection moved
    // by one row does not carry over to the next.
    void init()
    {
        anlegen();
        oeffnen(kunde());
    }
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void aufbau();
    void zeigtDieTabelle();
    void startZeile_data();
    void startZeile();
    void waehlen_data();
    void waehlen();
    void abbrechen_data();
    void abbrechen();
    void neuGeladeneTabelle();
    void leereTabelle();
    void vieleKonten();
    void hilfeUndNummernsuche();
};

// Checks the fixed properties of the form without opening it, so no callback is needed.
void TestKtowahl::aufbau()
{
    TKtowahl& d = Ktowahl();
    QCOMPARE(d.windowTitle(), QStringLiteral("Kontoauswahl"));
    QTableView* t = d.ktotab;
    QCOMPARE(t->model()->columnCount(), 6);
    QList<int> breiten;
    for (int c = 0; c < 6; ++c)
        breiten << t->columnWidth(c);
    // The grid shows number, synonym and name; the three data columns
    // (position, class characters) are not shown, not even as empty
    // narrow columns.
    QCOMPARE(breiten, QList<int>({75, 72, 342, 0, 0, 0}));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(t->isColumnHidden(c), c >= 3);
    QCOMPARE(t->verticalHeader()->defaultSectionSize(), 18);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(d.OKBtn->isDefault());
    QVERIFY(d.MwstList->isHidden());
}

void TestKtowahl::zeigtDieTabelle()
{
    QStringList titel, erste, dritte, gezeigt, sichtbar;
    int zeilen = 0, hoehe = 0, rechterRand = 0, sichtbareBreite = 0;
    QStringList mwst;
    imDialog<TKtowahl>([&](TKtowahl* d) {
        for (int c = 0; c < 6; ++c)
            titel << d->ktotab->model()->headerData(c, Qt::Horizontal).toString();
        zeilen = d->ktotab->model()->rowCount();
        erste = zeile(d, 0, Qt::UserRole);
        dritte = zeile(d, 3, Qt::UserRole);
        gezeigt = zeile(d, 3);
        hoehe = d->ktotab->rowHeight(2);
        // What the user sees of the grid: the titles of the columns shown
        // and where the last one ends.
        QHeaderView* kopf = d->ktotab->horizontalHeader();
        for (int c = 0; c < 6; ++c)
            if (!kopf->isSectionHidden(c) && kopf->sectionSize(c) > 0)
                sichtbar << d->ktotab->model()->headerData(c, Qt::Horizontal).toString();
        // The viewport excludes the scroll bar. If the name column ends exactly at the viewport's
        // width, there is neither a gap beside it nor a need to scroll sideways.
        rechterRand = kopf->sectionViewportPosition(2) + kopf->sectionSize(2);
        sichtbareBreite = d->ktotab->viewport()->width();
        // MwstList is hidden but still filled: one line per VAT entry, its fields separated by
        // tabs.
        for (int i = 0; i < d->MwstList->count(); ++i)
            mwst << d->MwstList->item(i)->text();
        d->CancelBtn->click();
    });
    QString nummer;
    QVERIFY(!KontoWaehlen(nummer));
    QCOMPARE(titel, QStringList({"Nummer", "Synonym", "Bezeichnung", "", "", ""}));
    QCOMPARE(sichtbar, QStringList({"Nummer", "Synonym", "Bezeichnung"}));
    // The name column fills the grid to its scroll bar.
    QCOMPARE(rechterRand, sichtbareBreite);
    // Mode 1: the collective account and the postable accounts.
    QCOMPARE(zeilen, 5);
    // The collective account comes first, with an empty number and position 0.
    QCOMPARE(erste, QStringList({"", "", "Sammelkonto", "0", "071", ""}));
    QCOMPARE(dritte,
             QStringList(
                 {"3000", "ERL", "Erlöse aus Warenverkauf und Dienstleistungen", QString::number(5 * 192), "141", ""}));
    // The narrow data columns show nothing.
    QCOMPARE(gezeigt, QStringList({"3000", "ERL", "Erlöse aus Warenverkauf und Dienstleistungen", "", "", ""}));
    QCOMPARE(hoehe, 18);
    QCOMPARE(mwst, QStringList({"1\tV\tVorsteuer\t7.6\t1170", "2\tU\tUmsatzsteuer\t7.6\t2200"}));
}

void TestKtowahl::startZeile_data()
{
    QTest::addColumn<QString>("gesucht");
    QTest::addColumn<int>("zeile");
    QTest::newRow("nichts gesucht: erste Zeile") << "" << 1;
    QTest::newRow("nach Nummer gesucht") << "3000" << 4;
    QTest::newRow("nach Synonym gesucht") << "BANK" << 3;
    QTest::newRow("letzte Zeile") << "4000" << 5;
}

// An empty search text leaves the selection as loading set it. Otherwise the number is tried first
// and the synonym only if that finds nothing: "3000" is found as a number, "BANK" only by the
// second lookup, giving row 3.
void TestKtowahl::startZeile()
{
    QFETCH(QString, gesucht);
    QFETCH(int, zeile);
    // The booking window moves the selection to the account typed before.
    if (!gesucht.isEmpty())
        QVERIFY(KontoNachNummer(gesucht.toStdString()) > 0 || KontoNachSynonym(gesucht.toStdString()) > 0);
    // -1 is no valid row, so a callback that never ran cannot pass for a result.
    int gewaehlt = -1;
    bool fokus = false;
    imDialog<TKtowahl>([&](TKtowahl* d) {
        gewaehlt = d->GewaehlteZeile();
        // Focus has to be read while the chooser is open, since closing it moves the focus away.
        fokus = QApplication::focusWidget() == d->ktotab;
        d->CancelBtn->click();
    });
    QString nummer;
    QVERIFY(!KontoWaehlen(nummer));
    QCOMPARE(gewaehlt, zeile);
    QVERIFY(fokus);
}

void TestKtowahl::waehlen_data()
{
    QTest::addColumn<QString>("weg");
    QTest::newRow("Zeile anklicken, OK") << "ok";
    QTest::newRow("Pfeiltaste, Enter") << "enter";
    QTest::newRow("Doppelklick") << "doppelklick";
}

void TestKtowahl::waehlen()
{
    QFETCH(QString, weg);
    // Fixes the starting row at 2, which the keyboard case relies on: two presses of Down lead to
    // row 4.
    KontoNachNummer("1000");
    imDialog<TKtowahl>([&](TKtowahl* d) {
        QTableView* t = d->ktotab;
        // The model counts from 0, so index 3 is row 4, account 3000. visualRect gives viewport
        // coordinates, which is why the clicks go to the viewport and not to the table itself.
        const QPoint punkt = t->visualRect(t->model()->index(3, 2)).center();
        if (weg == QLatin1String("ok")) {
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, punkt);
            QCOMPARE(d->GewaehlteZeile(), 4);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        } else if (weg == QLatin1String("enter")) {
            QTest::keyClick(t, Qt::Key_Down);
            QTest::keyClick(t, Qt::Key_Down);
            QCOMPARE(d->GewaehlteZeile(), 4);
            QTest::keyClick(t, Qt::Key_Return);
        } else {
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, punkt);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, punkt);
        }
    });
    QString nummer;
    QVERIFY(KontoWaehlen(nummer));
    QCOMPARE(nummer, QStringLiteral("3000"));
    QVERIFY(!Ktowahl().isVisible());
    const Eintrag gewaehlt = eintrag();
    QCOMPARE(gewaehlt.zeile, 4);
    QCOMPARE(gewaehlt.auswahl, 4);
    QCOMPARE(gewaehlt.name, std::string("Erl\xf6se aus Warenverkauf u"));  // cut to 25
    // 960. The position follows the client's full account list, where 3000 stands fifth, and not
    // the grid, where it is in row 4.
    QCOMPARE(gewaehlt.position, 5 * 192);
    QCOMPARE(gewaehlt.typ, '1');
    // Exactly what the lookup of that number fills in.
    KontoNachNummer("1000");
    QCOMPARE(KontoNachNummer("3000"), 4);
    QCOMPARE(eintrag(), gewaehlt);
}

void TestKtowahl::abbrechen_data()
{
    QTest::addColumn<QString>("weg");
    QTest::newRow("Abbrechen") << "knopf";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Tab zu Abbrechen, Enter") << "tab";
}

// Down moves the grid from row 3 to row 4 before each way of cancelling, so the test shows that a
// moved selection alone does not touch the current account.
void TestKtowahl::abbrechen()
{
    QFETCH(QString, weg);
    QCOMPARE(KontoNachNummer("1020"), 3);
    const Eintrag vorher = eintrag();
    imDialog<TKtowahl>([&](TKtowahl* d) {
        QTest::keyClick(d->ktotab, Qt::Key_Down);
        if (weg == QLatin1String("escape")) {
            QTest::keyClick(d->ktotab, Qt::Key_Escape);
        } else if (weg == QLatin1String("tab")) {
            // Enter presses the button that has the focus, not OK.
            QTest::keyClick(d->ktotab, Qt::Key_Tab);
            // The second Tab goes to whichever widget the first one reached, as a real key press
            // would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d->CancelBtn);
            QTest::keyClick(d->CancelBtn, Qt::Key_Return);
        } else {
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        }
    });
    // A preset text shows that cancelling leaves the caller's variable alone; an empty one could
    // not tell untouched from cleared.
    QString nummer = QStringLiteral("unverändert");
    QVERIFY(!KontoWaehlen(nummer));
    QCOMPARE(nummer, QStringLiteral("unverändert"));
    QCOMPARE(eintrag(), vorher);
}

void TestKtowahl::neuGeladeneTabelle()
{
    QString nummer;
    imDialog<TKtowahl>([](TKtowahl* d) { d->OKBtn->click(); });
    QVERIFY(KontoWaehlen(nummer));
    QCOMPARE(nummer, QString());  // the collective account, first row

    // Another client: the chooser shows the table as it is now.
    TestKunde k;
    k.konten = {{"2000", '2', '1', "KRED", "Kreditoren", "", 0, 0}, {"2100", '2', '1', "", "Darlehen", "", 0, 0}};
    oeffnen(k);
    QCOMPARE(KontoNachNummer("2100"), 3);
    int zeilen = 0;
    QStringList letzte;
    imDialog<TKtowahl>([&](TKtowahl* d) {
        zeilen = d->ktotab->model()->rowCount();
        letzte = zeile(d, 2);
        // This client has no VAT entries, while the one shown just before had two. A count of 0
        // proves that the old lines were removed.
        QCOMPARE(d->MwstList->count(), 0);
        // Enter without moving takes the starting row, row 3 from the lookup of 2100.
        QTest::keyClick(d->ktotab, Qt::Key_Return);
    });
    QVERIFY(KontoWaehlen(nummer));
    QCOMPARE(zeilen, 3);
    QCOMPARE(letzte.mid(0, 3), QStringList({"2100", "", "Darlehen"}));
    QCOMPARE(nummer, QStringLiteral("2100"));
}

// Without accounts even the collective account is missing, so the table has no rows at all and OK
// behaves like cancelling: false, and nummer unchanged.
void TestKtowahl::leereTabelle()
{
    QVERIFY(KundeOeffnen(*ordner, TestKunde{}, OhneKonten, "Leer"));
    KontenLaden('1');
    QCOMPARE(Kontentabelle.Anzahl, 0);
    int zeilen = -1;
    imDialog<TKtowahl>([&](TKtowahl* d) {
        zeilen = d->ktotab->model()->rowCount();
        d->OKBtn->click();
    });
    // Nothing to choose: OK takes no account.
    QString nummer = QStringLiteral("x");
    QVERIFY(!KontoWaehlen(nummer));
    QCOMPARE(zeilen, 0);
    QCOMPARE(nummer, QStringLiteral("x"));
}

// 5000 accounts plus the collective account make 5001 rows. Number 104000 is i = 4000; counting
// from 1 and after the collective account, that is row 4002, or 4001 in the model.
void TestKtowahl::vieleKonten()
{
    TestKunde k;
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(100000 + i);
        k.konten.push_back({n, '1', '1', "S" + std::to_string(i), "Konto " + n, "", 0, 0});
    }
    oeffnen(k);
    QCOMPARE(Kontentabelle.Anzahl, 5001);
    QCOMPARE(KontoNachNummer("104000"), 4002);
    bool sichtbar = false;
    int zeilen = 0;
    imDialog<TKtowahl>([&](TKtowahl* d) {
        QTableView* t = d->ktotab;
        // Row count and visibility are read before Ctrl+End, which moves the current row to the
        // last account, 104999.
        zeilen = t->model()->rowCount();
        // The selected row is scrolled into view.
        sichtbar = t->viewport()->rect().contains(t->visualRect(t->currentIndex()));
        QCOMPARE(t->currentIndex().row(), 4001);
        QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(t, Qt::Key_Return);
    });
    QString nummer;
    QVERIFY(KontoWaehlen(nummer));
    QCOMPARE(zeilen, 5001);
    QVERIFY(sichtbar);
    QCOMPARE(nummer, QStringLiteral("104999"));
    QCOMPARE(Kontentabelle.Zeile, 5001);
    QCOMPARE(Kontentabelle.Synonym, std::string("S4999"));
}

// F1 opens the chooser's own help topic while the chooser stays open;
// the first digits of a number go to the first account they begin, as the
// help says.
void TestKtowahl::hilfeUndNummernsuche()
{
    // Makes sure the help really has a page for the topic that F1 is expected to ask for.
    QVERIFY(!THilfe::Seite(1025).isEmpty());
    SkriptHilfe hilfe;
    // The scripted help is a local object, so the previous pointer is kept and put back once the
    // chooser has closed.
    Hilfe* vorher = Dienste().hilfe;
    Dienste().hilfe = &hilfe;
    bool offen = false;
    int zeile = 0;
    KontoNachNummer("1000");
    imDialog<TKtowahl>([&](TKtowahl* d) {
        QTest::keyClick(d->ktotab, Qt::Key_F1);
        // Read after F1 and before Escape; any later and the chooser would be closed anyway.
        offen = d->isVisible();
        QTest::keyClicks(d->ktotab, QStringLiteral("11"));
        zeile = d->GewaehlteZeile();
        QTest::keyClick(d->ktotab, Qt::Key_Escape);
    });
    QString nummer;
    QVERIFY(!KontoWaehlen(nummer));
    Dienste().hilfe = vorher;
    QCOMPARE(hilfe.themen, std::vector<int>({1025}));
    QVERIFY(offen);
    QCOMPARE(zeile, 3);  // 1100 Debitoren
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in a
// .cpp file, so its moc output has to be included here after the class.
QTEST_MAIN(TestKtowahl)
#include "tst_ktowahl.moc"
