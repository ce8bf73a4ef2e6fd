// The VAT code master "Stammdaten MWSt" as the user sees it: the codes at
// the end of the account file, new, change, duplicate and delete with
// their states, focus and keys, the account field with its synonym and the
// account chooser, the checks of rate and account, the boxes of refusals
// and read errors, and the list kept in step with the account file after
// every write. The dialog is opened modally, as the main window opens it,
// and driven through its buttons and keys. The rules behind it are tested
// without a window in tests/kern/masterdata.
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "Browserhilfen.h"
#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "plattform/Felder.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Mwstdaten.h"
#include "masterdata/Mwstf.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "plattform/Texte.h"

using namespace stammtest;

namespace {

// "Browse" or "Edit <mode caption>", followed by the controls that do not
// fit the state.
QString zustand(TMwstForm* d)
{
    // The listed controls are the ones to be usable in Edit only. One in the wrong state is
    // appended to the result, so comparing with plain "Browse" or "Edit Eingabe" also checks that
    // each of them is enabled or disabled as it should be.
    return browserZustand(d, d->edBez, {d->edKey, d->edBetra, d->edKonto, d->MwstTyp, d->SpeedButton3});
}

// The edit area: code, name, rate, account, the VAT type's index.
QStringList felder(TMwstForm* d)
{
    // The texts are taken as they stand in the fields. A rate just typed therefore reads "9", and
    // one shown from a stored record "7.60". The index is 0 for Vorsteuer and 1 for Umsatzsteuer,
    // or V and U in the record.
    return {d->edKey->text(), d->edBez->text(), d->edBetra->text(), d->edKonto->text(),
            QString::number(d->MwstTypWahl->checkedId())};
}

// A list line by its columns.
QString zeileText(const QString& code, char typ, const QString& name, double satz, const QString& konto)
{
    // The widths add up to 51 characters: code 4, two blanks, type 1, blank, name 25, blank, rate
    // 5, two blanks, account 10. Name and account are cut when they are too long, so "Vorsteuer
    // Investitionen 7.6%" ends in "Investitionen 7". The code is padded but not cut.
    return code.leftJustified(4) + "  " + QChar(typ) + " " + name.leftJustified(25, QLatin1Char(' '), true) + " " +
        QString::number(satz, 'f', 2).rightJustified(5) + "  " + konto.leftJustified(10, QLatin1Char(' '), true);
}

// The lines of the VAT codes on disk.
QStringList dateiZeilen()
{
    // Reads the file afresh, past the dialog and its buffers. Comparing this with liste(d) shows
    // that the list on screen agrees with what was really written.
    QStringList l;
    const std::vector<uint8_t> b = DateiLesen(KtoDateiname);
    // A record has 192 bytes and its first byte is the kind, M for a VAT code. The condition
    // leaves out a rest shorter than a record, so Lesen never reads past the end of the buffer.
    for (size_t i = 0; i + 192 <= b.size(); i += 192)
        if (b[i] == 'M')
            l << AnsiText(MwstListenzeile(tMwstCode::Lesen(b.data() + i)));
    return l;
}

}  // namespace

// One dialog object serves all tests and is run modally anew in each, while init() gives every
// test and every data row a freshly built client. Tests change records through the dialog and then
// compare three things: the list, the fields and the file on disk. The box answers have to be set
// before the dialog runs, and the box log is read as one text with a line for each box.
class TestMwstform : public QObject, private Testplatz {
    Q_OBJECT

private:
    SkriptHilfe hilfe;
    TMwstForm* form = nullptr;

    // A failing QVERIFY leaves only this helper, and the caller goes on. Tests that need another
    // client call it a second time, after init() has already opened the usual one.
    void oeffnen(const TestKunde& k) { QVERIFY(KundeOeffnen(*ordner, k)); }

    // Opens the dialog modally, as the main window does, and runs schritte
    // in it; returns the dialog's result.
    int imDialog(const std::function<void(TMwstForm*)>& schritte) { return modalAusfuehren(form, schritte); }

    // "&Eingabe", the fields typed, the type chosen, OK.
    static void eingeben(TMwstForm* d, const QString& code, const QString& name, const QString& satz,
                         const QString& konto, int typ)
    {
        // The input command comes first, since the fields can be used in Edit only. When OK is
        // refused the dialog stays in Edit with the typed texts, which the tests of wrong entries
        // build on.
        klicken(d->bteing);
        tippen(d->edKey, code);
        tippen(d->edBez, name);
        tippen(d->edBetra, satz);
        tippen(d->edKonto, konto);
        klicken(d->MwstTypWahl->button(typ));
        klicken(d->OKBtn);
    }

private slots:
    void initTestCase()
    {
        // The fixed date comes before TagesdatumSetzen, and the dialog has to show it as
        // 22.12.2026.
        HeuteSetzen(DatumKodieren(2026, 12, 22));
        TagesdatumSetzen();
        // The separators are program-wide settings. They are fixed here because the expected
        // texts, such as "7.60", are written with a point.
        Dezimaltrenner = '.';
        Tausendertrenner = ",";
        Dienste().hilfe = &hilfe;
        form = new TMwstForm;
        Ktowahl();
    }
    void cleanupTestCase()
    {
        delete form;
        // The service must not keep the address of hilfe, which is a member and ends with this
        // test object.
        Dienste().hilfe = nullptr;
    }
    void init()
    {
        // The folder has to be there first, because oeffnen() builds the client in *ordner.
        anlegen();
        oeffnen(mwstKunde());
    }
    void cleanup() { abbauen(); }

    void aufbau();
    void anzeigen();
    void ohneCodes();
    void neuerCode_data();
    void neuerCode();
    void weiterJa();
    void konto_data();
    void konto();
    void unbekanntesKonto_data();
    void unbekanntesKonto();
    void kontentabelleNeuGeladen();
    void kontentabelleLesefehler();
    void satz_data();
    void satz();
    void nameAusserhalbWindows1252();
    void aendern_data();
    void aendern();
    void duplizieren();
    void vorhanden();
    void loeschen_data();
    void loeschen();
    void letztenLoeschen();
    void abbruch();
    void okImBrowse();
    void kontoWaehlen_data();
    void kontoWaehlen();
    void kontoWaehlenNurImEdit();
    void tastenkuerzel_data();
    void tastenkuerzel();
    void enterBestaetigt_data();
    void enterBestaetigt();
    void tabErreichtOk();
    void hilfetaste();
};

// Checks the dialog as it was built, before it is ever shown: tags, input lengths, hidden buttons
// and captions.
void TestMwstform::aufbau()
{
    QCOMPARE(Tag(form->edKey), -3);
    QCOMPARE(Tag(form->edBez), 4);
    QCOMPARE(Tag(form->edBetra), 17);
    QCOMPARE(Tag(form->edKonto), 202);
    QList<int> laengen;
    // The name is limited to 25 characters, the width of its list column. The rate takes 5, which
    // is just enough for 99.99, and the account 10.
    for (QLineEdit* e : {form->edKey, form->edBez, form->edBetra, form->edKonto})
        laengen << Tipplaenge(e);
    QCOMPARE(laengen, QList<int>({3, 25, 5, 10}));
    QVERIFY(form->edKey->font().bold());
    // isHidden is asked because the dialog is not on screen. isVisible would be false for each of
    // its buttons and prove nothing.
    QVERIFY(form->btsuch->isHidden());
    QVERIFY(form->btweiters->isHidden());
    QStringList typen;
    // The ampersand that marks the Alt key is part of the caption and is removed before the
    // comparison.
    for (QAbstractButton* b : form->MwstTypWahl->buttons())
        typen << b->text().remove(QLatin1Char('&'));
    QCOMPARE(typen, QStringList({"Vorsteuer", "Umsatzsteuer"}));
    QCOMPARE(form->MwstTyp->title(), QStringLiteral("MWSt-Kategorie"));
    QCOMPARE(form->SpeedButton3->toolTip(), QStringLiteral("Konto auswählen (F4)"));
}

// Follows the dialog from opening to a change of line. List, fields and the file position have to
// move together, because the commands act on the current record.
void TestMwstform::anzeigen()
{
    Protokollanzeige fortschritt;
    // The account table of another moment: the dialog loads it afresh.
    KontenLaden('Z');
    imDialog([&](TMwstForm* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Stammdaten MWSt: Holz & Co"));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->lbDatum->text(), QStringLiteral("22.12.2026"));
        QCOMPARE(liste(d),
                 QStringList({zeileText("U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"),
                              zeileText("V24", 'V', "Vorsteuer 2.4%", 2.4, "1170"),
                              zeileText("V76", 'V', "Vorsteuer Investitionen 7.6%", 7.6, "1170")}));
        // The same line written out in full, so that a mistake in zeileText itself would show. The
        // name is cut after its 25th character, the 7.
        QCOMPARE(d->AusBild->item(2)->text(), QStringLiteral("V76   V Vorsteuer Investitionen 7  7.60  1170      "));
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(felder(d), QStringList({"U76", "Umsatzsteuer 7.6%", "7.60", "2200", "1"}));
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst);
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
        zeileKlicken(d->AusBild, 1);
        QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst + 192);
    });
    // 2304 is the size of the account file, 12 records of 192 bytes: eight before the codes, the
    // three codes and the last record of kind Z.
    QCOMPARE(fortschritt.aufrufe, QStringList({"Starten Code laden 2304 0", "Schliessen"}));
    // The accounts that take postings, and the collective account.
    QCOMPARE(Kontentabelle.Anzahl, 6);
    QCOMPARE(boxen->Protokoll(), QString());
}

// A client without any code: the dialog must open empty, refuse to change or delete, and still
// take the first new code.
void TestMwstform::ohneCodes()
{
    TestKunde k = mwstKunde();
    k.mwst.clear();
    oeffnen(k);
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        QCOMPARE(d->AusBild->count(), 0);
        QCOMPARE(gewaehlt(d), -1);
        QCOMPARE(felder(d), QStringList({"", "", "", "", "0"}));
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // Neither command may enter Edit or ask to delete. Each shows its own error box, which
        // leaves the one prepared answer for the question after the insertion.
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The first code lands at line 0, before the record of kind "Z".
        eingeben(d, "V80", "Vorsteuer 8%", "8", "1170", 0);
        QCOMPARE(liste(d), QStringList({zeileText("V80", 'V', "Vorsteuer 8%", 8, "1170")}));
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst);
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Es gibt noch keinen Mwst-Code.\n"
                            "Fehler: Es gibt noch keinen Mwst-Code.\n"
                            "JaNein: Datensatz eingefügt. Weiter?"));
    // The keys are the kind followed by the code or number, in file order. The first eight are
    // skipped, and the new code has to stand before Z1.
    QCOMPARE(schluessel().mid(8), QStringList({"MV80", "Z1"}));
    QCOMPARE(satzAufPlatte("MV80"), MwstBytes("V80", 'V', "Vorsteuer 8%", 8, "1170"));
}

void TestMwstform::neuerCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("typ");
    QTest::addColumn<int>("index");
    QTest::newRow("vor allen: Zeile 0") << "A1" << 0 << 0;
    QTest::newRow("dazwischen, Umsatzsteuer") << "V50" << 1 << 2;
    QTest::newRow("nach allen") << "Z-9" << 0 << 3;
}

// Inserts one code and checks that the new line becomes the current one, wherever it lands in the
// order.
void TestMwstform::neuerCode()
{
    QFETCH(QString, code);
    QFETCH(int, typ);
    QFETCH(int, index);
    boxen->antworten = {false};
    const char t = typ == 1 ? 'U' : 'V';
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 2);
        klicken(d->bteing);
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        // The fields are emptied; the type keeps its selection.
        QCOMPARE(felder(d), QStringList({"", "", "", "", "0"}));
        tippen(d->edKey, code);
        tippen(d->edBez, QStringLiteral("Bürosteuer"));
        // A decimal comma is accepted too. Shown again from the stored record, the rate reads
        // 8.10.
        tippen(d->edBetra, QStringLiteral("8,1"));
        tippen(d->edKonto, QStringLiteral("2200"));
        klicken(d->MwstTypWahl->button(typ));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 4);
        QCOMPARE(gewaehlt(d), index);
        QCOMPARE(d->AusBild->item(index)->text(), zeileText(code, t, "Bürosteuer", 8.1, "2200"));
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(felder(d), QStringList({code, "Bürosteuer", "8.10", "2200", QString::number(typ)}));
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst + index * 192);
        QCOMPARE(QApplication::focusWidget(), d->AusBild);
    });
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Datensatz eingefügt. Weiter?"));
    // The whole record is compared byte by byte, with ü as the one byte FC of the file's code
    // page.
    QCOMPARE(satzAufPlatte("M" + code.toStdString()), MwstBytes(code.toStdString(), t, "B\xfcrosteuer", 8.1, "2200"));
    QCOMPARE(schluessel().size(), 13);
    QCOMPARE(schluessel().last(), QStringLiteral("Z1"));
}

// Answering the question with yes starts the next input at once. The first code is stored and
// listed by then, the fields are empty and the type is kept.
void TestMwstform::weiterJa()
{
    boxen->antworten = {true, false};
    imDialog([&](TMwstForm* d) {
        eingeben(d, "A1", "Erster", "1", "2200", 1);
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        // The 1 is Umsatzsteuer from the entry before. The second code does not choose a type and
        // is stored as U for that reason.
        QCOMPARE(felder(d), QStringList({"", "", "", "", "1"}));
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        QCOMPARE(d->AusBild->count(), 4);
        tippen(d->edKey, QStringLiteral("A2"));
        tippen(d->edBez, QStringLiteral("Zweiter"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 5);
        QCOMPARE(gewaehlt(d), 1);
        QCOMPARE(felder(d), QStringList({"A2", "Zweiter", "", "", "1"}));
        QCOMPARE(liste(d), dateiZeilen());
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("JaNein: Datensatz eingefügt. Weiter?\nJaNein: Datensatz eingefügt. Weiter?"));
    // An empty rate is 0, an empty account the collective account.
    QCOMPARE(satzAufPlatte("MA2"), MwstBytes("A2", 'U', "Zweiter", 0, ""));
}

void TestMwstform::konto_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("gespeichert");
    // A synonym is only a way of typing: the field shows the account number after OK, and the
    // number is what the record holds.
    QTest::newRow("Synonym wird Nummer") << "VST"
                                         << "1170";
    QTest::newRow("Synonym mit Umlaut-Konto") << "ERL"
                                              << "3000";
    QTest::newRow("Nummer") << "2200"
                            << "2200";
    QTest::newRow("leer: Sammelkonto") << ""
                                       << "";
    // The two blanks at the end are dropped, or the stored account would differ from 1000.
    QTest::newRow("Blanks am Ende") << "1000  "
                                    << "1000";
}

// Each row enters the code K1, which sorts before U76, and compares the account shown, the list
// and the stored record.
void TestMwstform::konto()
{
    QFETCH(QString, getippt);
    QFETCH(QString, gespeichert);
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        eingeben(d, "K1", "Konto", "1", getippt, 0);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->edKonto->text(), gespeichert);
        QVERIFY(!rot(d->edKonto));
        QCOMPARE(liste(d), dateiZeilen());
    });
    QCOMPARE(satzAufPlatte("MK1"), MwstBytes("K1", 'V', "Konto", 1, gespeichert.toStdString()));
}

void TestMwstform::unbekanntesKonto_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::newRow("keine solche Nummer") << "9999";
    // Account 1 exists but takes no postings, so a VAT code cannot use it. It is refused just like
    // a number that does not exist.
    QTest::newRow("Gruppe nimmt keine Buchungen") << "1";
    // VST is a synonym and vst is not: upper and lower case count.
    QTest::newRow("Synonym in anderer Schreibung") << "vst";
    QTest::newRow("Klassierung") << "900";
}

// An account that cannot be used marks its field red and leaves the dialog in Edit with the typed
// text. Nothing reaches the file until the entry has been corrected.
void TestMwstform::unbekanntesKonto()
{
    QFETCH(QString, getippt);
    boxen->antworten = {false};
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TMwstForm* d) {
        eingeben(d, "K1", "Konto", "1", getippt, 0);
        QVERIFY(rot(d->edKonto));
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        QCOMPARE(d->edKonto->text(), getippt);
        QCOMPARE(d->AusBild->count(), 3);
        QCOMPARE(DateiLesen(KtoDateiname), vorher);
        // Still red when the field is left; corrected, OK takes it.
        QTest::keyClick(d->edKonto, Qt::Key_Tab);
        QVERIFY(rot(d->edKonto));
        tippen(d->edKonto, QStringLiteral("UST"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QVERIFY(!rot(d->edKonto));
        QCOMPARE(d->edKonto->text(), QStringLiteral("2200"));
    });
    // The refusal is shown by the red field alone. The log therefore holds nothing but the
    // question after the corrected entry.
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Datensatz eingefügt. Weiter?"));
    QCOMPARE(satzAufPlatte("MK1"), MwstBytes("K1", 'V', "Konto", 1, "2200"));
}

// The synonym NEU exists in the second client only. It can be resolved only if the dialog loads
// the account table for the client that is open now.
void TestMwstform::kontentabelleNeuGeladen()
{
    // The table still holds another client's accounts when the dialog opens.
    KontenLaden('1');
    TestKunde k = mwstKunde();
    k.konten.push_back({"3333", '1', '1', "NEU", "Neues Konto", "", 0, 0});
    oeffnen(k);
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        eingeben(d, "K1", "Konto", "1", "NEU", 0);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->edKonto->text(), QStringLiteral("3333"));
        // The extra account moves the codes back by one record, from 8 * 192 to 9 * 192 = 1728. K1
        // is the first of them.
        QCOMPARE(KtoDatei[KtoHaupt].Position, 9 * 192);
        QCOMPARE(gewaehlt(d), 0);
    });
}

void TestMwstform::kontentabelleLesefehler()
{
    // The account table cannot be loaded when the dialog opens: the error
    // is reported; the list fills all the same.
    Systemaufrufe s;
    // The very first read after this point fails, and that is the one for the account table.
    s.preadFehlerBei = 1;
    imDialog([&](TMwstForm* d) {
        QVERIFY(s.fehlerAusgeloest);
        QCOMPARE(boxen->Protokoll(),
                 QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(gewaehlt(d), 0);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    // The log is compared a second time after closing: the error must have been reported once and
    // not again.
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
}

// In the rows that are refused the last column is not used; its 0.0 merely fills the place.
void TestMwstform::satz_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<bool>("gueltig");
    QTest::addColumn<double>("gespeichert");
    QTest::newRow("mit Minus") << "-7.6" << false << 0.0;
    // Two decimals are the limit, and a third is refused rather than rounded to 7.67.
    QTest::newRow("drei Dezimalen") << "7.666" << false << 0.0;
    QTest::newRow("Buchstabe") << "7a" << false << 0.0;
    QTest::newRow("zwei Punkte") << "7.6.1" << false << 0.0;
    QTest::newRow("mit Plus") << "+7.6" << true << 7.6;
    QTest::newRow("Komma") << "8,1" << true << 8.1;
    QTest::newRow("leer: 0") << "" << true << 0.0;
    QTest::newRow("ganze Zahl") << "25" << true << 25.0;
    // The largest rate that fits the five characters of the field.
    QTest::newRow("fünf Stellen") << "99.99" << true << 99.99;
}

void TestMwstform::satz()
{
    QFETCH(QString, getippt);
    QFETCH(bool, gueltig);
    QFETCH(double, gespeichert);
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        eingeben(d, "S1", "Satz", getippt, "1170", 0);
        QCOMPARE(rot(d->edBetra), !gueltig);
        QCOMPARE(zustand(d), gueltig ? QStringLiteral("Browse") : QStringLiteral("Edit Eingabe"));
        QCOMPARE(d->AusBild->count(), gueltig ? 4 : 3);
        if (gueltig)
            QCOMPARE(d->AusBild->item(0)->text(), zeileText("S1", 'V', "Satz", gespeichert, "1170"));
    });
    if (gueltig)
        QCOMPARE(satzAufPlatte("MS1"), MwstBytes("S1", 'V', "Satz", gespeichert, "1170"));
    else
        QVERIFY(satzAufPlatte("MS1").empty());
}

// Omega has no place in Windows-1252. The entry must be refused with the text left as typed, so
// that the user can correct it.
void TestMwstform::nameAusserhalbWindows1252()
{
    // A character that the file's code page cannot hold marks the field;
    // the name is never stored empty or with "?".
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        eingeben(d, "W1", "Ωmega 5%", "5", "1170", 0);
        QVERIFY(rot(d->edBez));
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        QCOMPARE(d->edBez->text(), QStringLiteral("Ωmega 5%"));
        // The dash and the euro sign are outside ASCII as well but do exist in the code page, as
        // the bytes 96 and 80. Checking against plain ASCII would wrongly refuse them.
        tippen(d->edBez, QStringLiteral("Omega 5% – €"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Datensatz eingefügt. Weiter?"));
    QCOMPARE(satzAufPlatte("MW1"), MwstBytes("W1", 'V', "Omega 5% \x96 \x80", 5, "1170"));
}

void TestMwstform::aendern_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("codes");  // the keys of the VAT codes afterwards
    QTest::newRow("gleicher Code") << 1 << "V24" << 1 << QStringList({"MU76", "MV24", "MV76"});
    QTest::newRow("Code nach vorne") << 2 << "A76" << 0 << QStringList({"MA76", "MU76", "MV24"});
}

// Changes every field of a code, the key included. The old key must be gone afterwards, and list,
// selection and file position must follow the record to its new place.
void TestMwstform::aendern()
{
    QFETCH(int, zeile);
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(QStringList, codes);
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, zeile);
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        // No locks: the code can change too.
        QCOMPARE(QApplication::focusWidget(), d->edKey);
        tippen(d->edKey, code);
        tippen(d->edBez, QStringLiteral("Geändert"));
        tippen(d->edBetra, QStringLiteral("8.1"));
        // KASSE is a synonym, so the record and the list have to show 1000.
        tippen(d->edKonto, QStringLiteral("KASSE"));
        klicken(d->MwstTypWahl->button(1));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), 3);
        QCOMPARE(gewaehlt(d), index);
        QCOMPARE(d->AusBild->item(index)->text(), zeileText(code, 'U', "Geändert", 8.1, "1000"));
        QCOMPARE(liste(d), dateiZeilen());
        QCOMPARE(felder(d), QStringList({code, "Geändert", "8.10", "1000", "1"}));
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst + index * 192);
    });
    // A change asks nothing, neither before nor after. The question whether to go on belongs to
    // the input command.
    QCOMPARE(boxen->Protokoll(), QString());
    QCOMPARE(schluessel().mid(8, 3), codes);
    QCOMPARE(satzAufPlatte("M" + code.toStdString()), MwstBytes(code.toStdString(), 'U', "Ge\xe4ndert", 8.1, "1000"));
}

void TestMwstform::duplizieren()
{
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 0);
        klicken(d->btdupl);
        QCOMPARE(zustand(d), QStringLiteral("Edit Dupliz."));
        QCOMPARE(felder(d), QStringList({"U76", "Umsatzsteuer 7.6%", "7.60", "2200", "1"}));
        tippen(d->edKey, QStringLiteral("U80"));
        tippen(d->edBetra, QStringLiteral("8"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(gewaehlt(d), 1);
        QCOMPARE(liste(d), dateiZeilen());
    });
    QCOMPARE(boxen->Protokoll(), QString());
    QCOMPARE(satzAufPlatte("MU80"), MwstBytes("U80", 'U', "Umsatzsteuer 7.6%", 8, "2200"));
}

// A code may exist once only. The refusal is the same for a new code and for a change of key, and
// neither may alter the file.
void TestMwstform::vorhanden()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 1);
        eingeben(d, "V76", "Doppelt", "9", "2200", 1);
        QCOMPARE(boxen->Protokoll(), QStringLiteral("Fehler: Diesen Mwst-Code gibt es bereits."));
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        // The fields still hold the rejected entry as it was typed, with the rate "9" and not
        // "9.00".
        QCOMPARE(felder(d), QStringList({"V76", "Doppelt", "9", "2200", "1"}));
        QCOMPARE(d->AusBild->count(), 3);
        // Changing a code into an existing one is refused the same way.
        klicken(d->CancelBtn);
        // Abbruch brings back V24, the line that was current before the input, and not the V76
        // that caused the refusal.
        QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
        klicken(d->btaend);
        tippen(d->edKey, QStringLiteral("U76"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Edit Aendern"));
        klicken(d->CancelBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
        QCOMPARE(gewaehlt(d), 1);
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("Fehler: Diesen Mwst-Code gibt es bereits.\n"
                            "Fehler: Diesen Mwst-Code gibt es bereits."));
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

void TestMwstform::loeschen_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<bool>("antwort");
    QTest::addColumn<QStringList>("danach");  // the fields afterwards
    QTest::newRow("mittlerer Code") << 1 << true
                                    << QStringList({"V76", "Vorsteuer Investitionen 7", "7.60", "1170", "0"});
    QTest::newRow("Abbrechen") << 1 << false << QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"});
}

// The line number stays the same with either answer. What changes is the record on it: the next
// code after a deletion, the old one after Abbrechen.
void TestMwstform::loeschen()
{
    QFETCH(int, zeile);
    QFETCH(bool, antwort);
    QFETCH(QStringList, danach);
    // A booking still carries the code: deleting it is allowed all the same.
    TestKunde k = mwstKunde();
    k.buchungen = {{"19970110", "6000", "1000", 107.6, "V76", "Ware", 1}};
    oeffnen(k);
    boxen->antworten = {antwort};
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, zeile);
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(d->AusBild->count(), antwort ? 2 : 3);
        QCOMPARE(gewaehlt(d), zeile);
        QCOMPARE(felder(d), danach);
        QCOMPARE(liste(d), dateiZeilen());
        // Position 1728 in both rows, as the following record has taken the place of the deleted
        // one.
        QCOMPARE(KtoDatei[KtoHaupt].Position, ersteMwst + zeile * 192);
    });
    QCOMPARE(boxen->Protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    if (antwort)
        QCOMPARE(DateiLesen(KtoDateiname).size(), vorher.size() - 192);
    else
        QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

// Deletes the codes one by one, beginning with the last, to reach the two states without a current
// code: none selected, and none left at all.
void TestMwstform::letztenLoeschen()
{
    // Three answers for three questions. The two refusals among the five boxes are error messages
    // and take none.
    boxen->antworten = {true, true, true};
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 2);
        klicken(d->btloe);
        // Only the record of kind "Z" follows: empty fields, no line.
        QCOMPARE(gewaehlt(d), -1);
        QCOMPARE(felder(d), QStringList({"", "", "", "", "0"}));
        // There are still two codes but none is selected, so the message differs from the one for
        // an empty list.
        klicken(d->btaend);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        zeileKlicken(d->AusBild, 0);
        klicken(d->btloe);
        QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
        klicken(d->btloe);
        QCOMPARE(d->AusBild->count(), 0);
        QCOMPARE(gewaehlt(d), -1);
        QCOMPARE(felder(d), QStringList({"", "", "", "", "0"}));
        klicken(d->btloe);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("OkAbbruch: Datensatz wirklich löschen?\n"
                            "Fehler: Kein gespeicherter Mwst-Code ausgewählt.\n"
                            "OkAbbruch: Datensatz wirklich löschen?\n"
                            "OkAbbruch: Datensatz wirklich löschen?\n"
                            "Fehler: Es gibt noch keinen Mwst-Code."));
    // The record of kind Z is not a VAT code and has to survive all the deletions.
    QCOMPARE(schluessel().mid(8), QStringList({"Z1"}));
}

// Abbruch has two meanings: in Edit it drops the entry and returns to Browse, in Browse it closes
// the dialog. The file must be untouched at the end.
void TestMwstform::abbruch()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    bool offen = true;
    const int ergebnis = imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 1);
        klicken(d->btaend);
        tippen(d->edBez, QStringLiteral("Verworfen"));
        tippen(d->edBetra, QStringLiteral("1"));
        tippen(d->edKonto, QStringLiteral("9999"));
        klicken(d->MwstTypWahl->button(1));
        // OK is refused because of account 9999, so Abbruch finds a field marked red and has to
        // clear the mark together with the text.
        klicken(d->OKBtn);
        QVERIFY(rot(d->edKonto));
        // Abbruch in Edit: the stored values, the marks gone.
        klicken(d->CancelBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
        QVERIFY(!rot(d->edKonto));
        QVERIFY(d->isVisible());
        // Escape in Edit is Abbruch too.
        klicken(d->bteing);
        tippen(d->edKey, QStringLiteral("Q"));
        QTest::keyClick(d->edKey, Qt::Key_Escape);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The unfinished input is dropped, and the fields show V24 again, the current line before
        // it.
        QCOMPARE(felder(d).at(0), QStringLiteral("V24"));
        QVERIFY(d->isVisible());
        // Abbruch in Browse closes.
        klicken(d->CancelBtn);
        offen = d->isVisible();
    });
    QVERIFY(!offen);
    // exec ends with Rejected, even though the dialog closed from Browse with nothing left to
    // discard.
    QCOMPARE(ergebnis, int(QDialog::Rejected));
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(boxen->Protokoll(), QString());
}

// In Browse there is nothing to confirm: OK must neither close the dialog nor write, and the
// selection stays.
void TestMwstform::okImBrowse()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 2);
        klicken(d->OKBtn);
        QVERIFY(d->isVisible());
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        QCOMPARE(gewaehlt(d), 2);
        QCOMPARE(felder(d).at(0), QStringLiteral("V76"));
    });
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestMwstform::kontoWaehlen_data()
{
    QTest::addColumn<bool>("bestaetigen");
    QTest::addColumn<QString>("danach");
    QTest::addColumn<bool>("taste");       // F4 in the account field instead of the button
    QTest::addColumn<QString>("eingabe");  // typed first; "9999" left red
    QTest::newRow("OK") << true << "2200" << false << "VST";
    QTest::newRow("Abbrechen") << false << "VST" << false << "VST";
    QTest::newRow("F4 im Kontofeld, OK") << true << "2200" << true << "VST";
    QTest::newRow("F4 im roten Kontofeld, OK: nicht mehr rot") << true << "2200" << true << "9999";
}

// Picks an account in the chooser, by button or by F4, and then stores the code. After Abbrechen
// the typed text stays as it was, and OK still resolves VST to 1170.
void TestMwstform::kontoWaehlen()
{
    QFETCH(bool, bestaetigen);
    QFETCH(QString, danach);
    QFETCH(bool, taste);
    QFETCH(QString, eingabe);
    boxen->antworten = {false};
    int gewaehlteZeilen = -1;
    imDialog([&](TMwstForm* d) {
        klicken(d->bteing);
        tippen(d->edKey, QStringLiteral("K1"));
        tippen(d->edKonto, eingabe);
        // An OK that is refused marks the field and gives the reason in the status line. The focus
        // is then set on the account field again, since the F4 press needs it there.
        if (eingabe == QLatin1String("9999")) {
            d->OKBtn->click();
            QVERIFY(rot(d->edKonto));
            QCOMPARE(d->lbHinweis->text(), QStringLiteral("Konto 9999 gibt es nicht."));
            d->edKonto->setFocus();
        }
        // Registered before the chooser is opened, because it is modal: neither the key press nor
        // the click returns before it has closed.
        beimNaechstenDialog<TKtowahl>([&](TKtowahl* w) {
            gewaehlteZeilen = w->ktotab->model()->rowCount();
            QAbstractItemModel* m = w->ktotab->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                // The account number is taken from the user data of column 0, so the search does
                // not depend on how the number is displayed.
                if (m->index(r, 0).data(Qt::UserRole).toString() == QLatin1String("2200")) {
                    QTableView* t = w->ktotab;
                    // Mouse positions in a table count from its viewport, and visualRect gives the
                    // cell in the same coordinates. A click on any cell would do, here the one in
                    // column 2.
                    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      t->visualRect(m->index(r, 2)).center());
                }
            }
            klicken(bestaetigen ? w->OKBtn : w->CancelBtn);
        });
        if (taste) {
            QCOMPARE(QApplication::focusWidget(), d->edKonto);
            QTest::keyClick(d->edKonto, Qt::Key_F4);
        } else {
            klicken(d->SpeedButton3);
        }
        QVERIFY(!Ktowahl().isVisible());
        QCOMPARE(d->edKonto->text(), danach);
        // The account picked is checked at once.
        QVERIFY(!rot(d->edKonto));
        QCOMPARE(d->lbHinweis->text(), QString());
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        klicken(d->OKBtn);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
    });
    // The chooser shows the accounts that take postings and the collective account.
    QCOMPARE(gewaehlteZeilen, 6);
    // The type stays as the first code showed it.
    QCOMPARE(satzAufPlatte("MK1"), MwstBytes("K1", 'U', "", 0, bestaetigen ? "2200" : "1170"));
}

// Browsing must not open the chooser. The disabled button is one barrier, and the handler behind
// it has to hold on its own when it is called directly.
void TestMwstform::kontoWaehlenNurImEdit()
{
    bool geoeffnet = false, geschaut = false;
    imDialog([&](TMwstForm* d) {
        QVERIFY(!d->SpeedButton3->isEnabled());
        // Even called directly, it opens nothing while browsing; a chooser
        // that did open would be closed by this timer.
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget() == &Ktowahl()) {
                geoeffnet = true;
                Ktowahl().reject();
            }
            geschaut = true;
        });
        d->SpeedButton3Click();
        // The timer's lambda refers to the locals, so it has to have run before the test goes on
        // and they end.
        QTRY_VERIFY(geschaut);
        QCOMPARE(d->edKonto->text(), QStringLiteral("2200"));
    });
    QVERIFY(!geoeffnet);
}

void TestMwstform::tastenkuerzel_data()
{
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<char>("taste");
    // The expected text depends on the key: the state alone, the state with "code@line record",
    // "zu" for a closed dialog, "Typ" with the index, or "Fokus" with the field's name.
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Alt+E: Eingabe") << "" << 'E' << "Edit Eingabe";
    QTest::newRow("Alt+A: Aendern") << "" << 'A' << "Edit Aendern";
    QTest::newRow("Alt+D: Dupliz.") << "" << 'D' << "Edit Dupliz.";
    QTest::newRow("Alt+L: Löschen") << "" << 'L' << "Browse V76@1 1";
    QTest::newRow("Alt+Z: Zurück") << "" << 'Z' << "zu";
    QTest::newRow("im Edit Alt+U: Umsatzsteuer") << "bteing" << 'U' << "Typ 1";
    QTest::newRow("im Edit Alt+K: MWSt-Konto") << "bteing" << 'K' << "Fokus edKonto";
    QTest::newRow("im Edit Alt+S: MWSt-Satz") << "bteing" << 'S' << "Fokus edBetra";
    // Zurück closes the dialog even from Edit, where Abbruch would only go back to Browse.
    QTest::newRow("im Edit Alt+Z: Zurück") << "bteing" << 'Z' << "zu";
}

void TestMwstform::tastenkuerzel()
{
    QFETCH(QString, vorher);
    QFETCH(char, taste);
    QFETCH(QString, erwartet);
    // Only the delete key should meet a question that is to be confirmed, so the answer is yes for
    // L and no for the others.
    boxen->antworten = {taste == 'L'};
    QString ergebnis;
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 1);
        if (!vorher.isEmpty())
            klicken(d->findChild<QPushButton*>(vorher));
        // The focus starts in the name field, which is none of the targets. Arriving at the
        // account or the rate is then due to the key.
        if (erwartet.startsWith(QLatin1String("Fokus")))
            d->edBez->setFocus();
        // Evaluated again and again by QTRY_COMPARE until it matches. Whether the dialog is still
        // open is asked first, as the other answers make sense for an open dialog only.
        auto stand = [&]() -> QString {
            if (!d->isVisible())
                return QStringLiteral("zu");
            if (vorher.isEmpty() && zustand(d) == QLatin1String("Browse"))
                return zustand(d) + " " + d->edKey->text() + "@" + QString::number(gewaehlt(d)) + " " +
                    QString::number((KtoDatei[KtoHaupt].Position - ersteMwst) / 192);
            if (vorher.isEmpty())
                return zustand(d);
            if (erwartet.startsWith(QLatin1String("Typ")))
                return "Typ " + QString::number(d->MwstTypWahl->checkedId());
            return "Fokus " + QApplication::focusWidget()->objectName();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(taste), Qt::AltModifier);
        // A button's accelerator clicks it after a short animation.
        QTRY_COMPARE(stand(), erwartet);
        // Kept for the comparison after the dialog. If the wait fails or the handler never runs,
        // ergebnis stays empty and the last check fails too.
        ergebnis = stand();
    });
    QCOMPARE(ergebnis, erwartet);
}

// Return confirms from the last field and from the VAT category, while in an earlier field it
// moves on to the next one.
void TestMwstform::enterBestaetigt_data()
{
    QTest::addColumn<QString>("knopf");  // the command that starts the edit
    QTest::addColumn<QString>("feld");   // where the key is pressed
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("erwartet");  // "neu", "geändert", "verworfen" or "Fokus <field>"
    QTest::newRow("Eingabe: Enter im letzten Feld") << "bteing"
                                                    << "edKonto" << int(Qt::Key_Return) << "neu";
    // Qt reports the Enter key of the number pad as Key_Enter and the large one as Key_Return, so
    // both need a row.
    QTest::newRow("Eingabe: Enter des Ziffernblocks") << "bteing"
                                                      << "edKonto" << int(Qt::Key_Enter) << "neu";
    QTest::newRow("Eingabe: Enter auf der MWSt-Kategorie") << "bteing"
                                                           << "MwstTyp" << int(Qt::Key_Return) << "neu";
    QTest::newRow("Aendern: Enter im letzten Feld") << "btaend"
                                                    << "edKonto" << int(Qt::Key_Return) << "geändert";
    QTest::newRow("Eingabe: Enter im Code geht weiter") << "bteing"
                                                        << "edKey" << int(Qt::Key_Return) << "Fokus edBez";
    QTest::newRow("Aendern: Enter im Satz geht weiter") << "btaend"
                                                        << "edBetra" << int(Qt::Key_Return) << "Fokus edKonto";
    QTest::newRow("Aendern: Escape verwirft") << "btaend"
                                              << "edKonto" << int(Qt::Key_Escape) << "verworfen";
}

// Fills an entry, presses one key in one place and looks at the dialog and the file while the
// dialog is still open. That way a write made only on closing would not go unnoticed.
void TestMwstform::enterBestaetigt()
{
    QFETCH(QString, knopf);
    QFETCH(QString, feld);
    QFETCH(int, taste);
    QFETCH(QString, erwartet);
    boxen->antworten = {false};  // "Datensatz eingefügt. Weiter?"
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    const bool neu = knopf == QLatin1String("bteing");
    imDialog([&](TMwstForm* d) {
        zeileKlicken(d->AusBild, 1);  // V24
        klicken(d->findChild<QPushButton*>(knopf));
        // A new code needs a key of its own, V50. When changing, the field keeps V24.
        if (neu)
            tippen(d->edKey, QStringLiteral("V50"));
        tippen(d->edBez, QStringLiteral("Per Enter"));
        tippen(d->edBetra, QStringLiteral("5"));
        // The synonym of 2200, resolved when the entry is confirmed.
        tippen(d->edKonto, QStringLiteral("UST"));
        // MwstTyp is the frame around the types. The key has to go to the radio button that is
        // chosen in it.
        QWidget* ziel =
            feld == QLatin1String("MwstTyp") ? d->MwstTypWahl->checkedButton() : d->findChild<QWidget*>(feld);
        ziel->setFocus();
        QTest::keyClick(ziel, Qt::Key(taste));
        // The account file at this moment, with the dialog still open.
        if (erwartet == QLatin1String("neu")) {
            QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Datensatz eingefügt. Weiter?"));
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(schluessel().size(), 13);
            QCOMPARE(satzAufPlatte("MV50"), MwstBytes("V50", 'V', "Per Enter", 5, "2200"));
            QCOMPARE(gewaehlt(d), 2);
            QCOMPARE(liste(d), dateiZeilen());
        } else if (erwartet == QStringLiteral("geändert")) {
            QCOMPARE(boxen->Protokoll(), QString());
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(schluessel().size(), 12);
            QCOMPARE(satzAufPlatte("MV24"), MwstBytes("V24", 'V', "Per Enter", 5, "2200"));
            QCOMPARE(gewaehlt(d), 1);
            QCOMPARE(liste(d), dateiZeilen());
        } else if (erwartet == QLatin1String("verworfen")) {
            QCOMPARE(zustand(d), QStringLiteral("Browse"));
            QCOMPARE(felder(d), QStringList({"V24", "Vorsteuer 2.4%", "2.40", "1170", "0"}));
            QCOMPARE(DateiLesen(KtoDateiname), vorher);
            QVERIFY(d->isVisible());
        } else {
            // Moving on must neither store the entry nor leave Edit: the name of the focused field
            // tells where the key led, and the file is unchanged.
            QCOMPARE(zustand(d), neu ? QStringLiteral("Edit Eingabe") : QStringLiteral("Edit Aendern"));
            QCOMPARE("Fokus " + QApplication::focusWidget()->objectName(), erwartet);
            QCOMPARE(DateiLesen(KtoDateiname), vorher);
        }
    });
    if (erwartet != QLatin1String("neu"))
        QCOMPARE(boxen->Protokoll(), QString());
}

// Enters a code by keyboard alone, from the last field to OK. The order is checked twice, in the
// focus chain and with real Tab presses.
void TestMwstform::tabErreichtOk()
{
    boxen->antworten = {false};
    imDialog([&](TMwstForm* d) {
        klicken(d->bteing);
        tippen(d->edKey, QStringLiteral("T1"));
        tippen(d->edBez, QStringLiteral("Per Tab"));
        // In the focus chain the first button after the last field is OK,
        // then Abbruch; "&Zurück" comes later.
        const QStringList knoepfe = knoepfeNach(d->edKonto);
        QCOMPARE(knoepfe.mid(0, 2), QStringList({"OKBtn", "CancelBtn"}));
        // indexOf gives -1 for a missing button, so the comparison demands both that btZurueck is
        // in the chain and that it comes after OK and Abbruch.
        QVERIFY(knoepfe.indexOf(QStringLiteral("btZurueck")) > 1);
        // Real Tab presses from the last field: the VAT type, then OK.
        const QStringList weg = tabBis(d->edKonto, d->OKBtn, d->btZurueck);
        QVERIFY2(QApplication::focusWidget() == d->OKBtn, qPrintable(weg.join(QStringLiteral(", "))));
        QCOMPARE(zustand(d), QStringLiteral("Edit Eingabe"));
        // Enter on the focused OK confirms.
        QTest::keyClick(d->OKBtn, Qt::Key_Return);
        QCOMPARE(zustand(d), QStringLiteral("Browse"));
        // The type kept from U76, the current code before "&Eingabe".
        QCOMPARE(satzAufPlatte("MT1"), MwstBytes("T1", 'U', "Per Tab", 0, ""));
        QCOMPARE(liste(d), dateiZeilen());
    });
    QCOMPARE(boxen->Protokoll(), QStringLiteral("JaNein: Datensatz eingefügt. Weiter?"));
}

void TestMwstform::hilfetaste()
{
    // hilfe is shared by all tests, so topics recorded earlier have to go first. Afterwards the
    // list must hold exactly one call, with the topic 1050.
    hilfe.themen.clear();
    imDialog([&](TMwstForm* d) { QTest::keyClick(d->AusBild, Qt::Key_F1); });
    QCOMPARE(hilfe.themen, std::vector<int>({1050}));
}

// As in every test with its class in the .cpp file, the moc output follows the class, and the
// macro supplies main() with a QApplication for the widgets.
QTEST_MAIN(TestMwstform)
#include "tst_mwstform.moc"
