// The edit fields of a dialog: the check when a field is left, the written
// back text and the red mark, counting invalid fields on OK, enabling and
// disabling all fields, Enter to the next field, the special checks of
// booking dates, accounts and VAT codes against an open client, and the
// text selected when the focus comes to a field.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "common/Datum.h"
#include "plattform/Felder.h"
#include "masterdata/Manform1.h"
#include "masterdata/Mwstf.h"
#include "client/Mandant.h"
#include "plattform/Plattform.h"

namespace {

// Today in the tests: Monday 15 July 2024, 10:30.
constexpr double heuteTest = 739082.4375;
// 31 December 1997 (1 January 1997 = 729025).
constexpr double tag31Dezember1997 = 729389.0;

// The dialog's own background, so that "normal" is not the style's white.
const QColor formularBasis(250, 250, 210);
// The comparisons are exact, so this must be the very colour that the field check sets.
const QColor fehlerRot(255, 0, 0);
// Text colours that FelderFreigeben gives to enabled fields (black) and disabled ones (grey).
const QColor schwarz(0, 0, 0);
const QColor grau(128, 128, 128);

// A dialog made like the program's: fields with Tags, plausifeld on leaving
// a field (the special check first for edSonder, as the booking window does
// for its date and account fields), Enter to the next field, and an OK that
// closes only when no field is invalid.
class Testformular final : public QDialog {
    Q_OBJECT
public:
    Testformular()
    {
        setObjectName("Testformular");
        QPalette p = palette();
        p.setColor(QPalette::Base, formularBasis);
        setPalette(p);

        // Made in another order than the tab order below, so that only the
        // focus chain decides which field comes next.
        edSonder = feld("edSonder", 202);
        edOhne = feld("edOhne", 0);
        edMaske = feld("edMaske", 11);
        edMaske->setInputMask("99999");
        edPassw = feld("edPassw", 4);
        edPassw->setEchoMode(QLineEdit::Password);
        edNurLesen = feld("edNurLesen", 4);
        edNurLesen->setReadOnly(true);
        edVersteckt = feld("edVersteckt", -4);
        edVersteckt->hide();
        edAus = feld("edAus", -4);
        edAus->setEnabled(false);
        cbCode = new QComboBox(this);
        cbCode->setObjectName("cbCode");
        cbCode->setEditable(true);
        cbCode->addItems({"V76", "U76"});
        TagSetzen(cbCode, -3);
        cbCode->installEventFilter(this);
        cbAuswahl = new QComboBox(this);
        cbAuswahl->setObjectName("cbAuswahl");
        cbAuswahl->addItems({"Aktiv", "Passiv"});
        btKalender = new QPushButton("...", this);
        btKalender->setObjectName("btKalender");
        edBetrag = feld("edBetrag", 27);
        edDatum = feld("edDatum", -15);
        edKey = feld("edKey", -3);
        edName = feld("edName", -4);
        OKBtn = new QPushButton("OK", this);
        OKBtn->setObjectName("OKBtn");
        OKBtn->setAutoDefault(false);
        connect(OKBtn, &QPushButton::clicked, this, &Testformular::OKBtnClick);

        const QList<QWidget*> reihe = {edName,      edKey,      edDatum, edBetrag, btKalender, cbAuswahl, cbCode, edAus,
                                       edVersteckt, edNurLesen, edPassw, edMaske,  edOhne,     edSonder,  OKBtn};
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : reihe)
            layout->addWidget(w);
        lbHinweis = Hinweiszeile(this);
        layout->addWidget(lbHinweis);
        for (qsizetype i = 1; i < reihe.size(); ++i)
            setTabOrder(reihe[i - 1], reihe[i]);

        // Valid contents: a fresh form has no invalid field.
        edName->setText("Test AG");
        edKey->setText("V76");
        edDatum->setText("01.01.1997");
        edBetrag->setText("1.00");
        cbCode->setCurrentIndex(0);
        edNurLesen->setText("fest");
    }

    QLineEdit *edName, *edKey, *edDatum, *edBetrag, *edAus, *edVersteckt, *edNurLesen, *edPassw, *edMaske, *edOhne,
        *edSonder;
    QComboBox *cbCode, *cbAuswahl;
    QPushButton *btKalender, *OKBtn;
    QLabel* lbHinweis;

    // The order matters. The special check sets or removes the mark in the Tag, and FeldPruefen
    // then judges by that mark and colours the field. The other way round the colour would follow
    // the previous input.
    void plausifeld(QWidget* feld)
    {
        if (feld == edSonder)
            FeldSonderPruefen(feld);
        FeldPruefen(feld);
    }

    // Checks all fields again and not only the one left last, because texts set by the program
    // have never been through FocusOut.
    void OKBtnClick()
    {
        if (FelderPruefen(this) == 0)
            accept();
    }

protected:
    // FocusOut is checked and then passed on, because the widget still has to handle it itself.
    // Enter is consumed even when there is no next field, so it never reaches the dialog, where it
    // would press a default button.
    bool eventFilter(QObject* objekt, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(objekt);
        if (e->type() == QEvent::FocusOut)
            plausifeld(w);
        if (e->type() == QEvent::KeyPress) {
            const int taste = static_cast<QKeyEvent*>(e)->key();
            // Key_Return is the main key, Key_Enter the one on the number pad.
            if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
                NaechstesFeld(this, w);
                return true;
            }
        }
        return QDialog::eventFilter(objekt, e);
    }

private:
    // Gives every field what the tests rely on: the object name by which the data rows find it,
    // the Tag that selects its check, and the event filter that runs the check on leaving.
    QLineEdit* feld(const char* name, int tag)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        TagSetzen(e, tag);
        e->installEventFilter(this);
        return e;
    }
};

// Types like the user: QTest::keyClicks takes ASCII only, so the other
// characters come as key events that carry their text.
void tippen(QWidget* feld, const QString& eingabe)
{
    for (QChar c : eingabe) {
        if (c.unicode() < 128)
            QTest::keyClicks(feld, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, feld, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// QComboBox::clear() would throw away the entries of the list, so for a box only the edit text is
// emptied.
void leeren(QWidget* feld)
{
    if (auto* box = qobject_cast<QComboBox*>(feld))
        box->setEditText(QString());
    else
        qobject_cast<QLineEdit*>(feld)->clear();
}

// Asks for the colour in the widget's current state, so for a disabled field this is the colour of
// the Disabled group.
QColor hintergrund(const QWidget* feld) { return feld->palette().color(QPalette::Base); }

QColor schrift(const QWidget* feld) { return feld->palette().color(QPalette::Text); }

}  // namespace

class TestFelder : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Testformular> form;
    std::unique_ptr<Testordner> ordner;
    std::unique_ptr<SkriptBoxen> boxen;
    // A QVERIFY that fails inside mandantOeffnen only leaves that helper. The flag lets the test
    // check for itself that the client is open and stop if it is not.
    bool geoeffnet = false;

    // Returns null for an unknown name, which the tests check before using the field.
    QWidget* feld(const QString& name) { return form->findChild<QWidget*>(name); }
    // Types the text into the field (emptied first) and leaves it with Tab.
    void eingebenUndVerlassen(QWidget* feld, const QString& eingabe);
    // Opens a client with accounts and VAT codes; abschluss 0: no closing date.
    void mandantOeffnen(double abschluss = 0);

private slots:
    // Set up once on the application and not per form, so it covers the program's own dialogs in
    // auswahlInDialogen as well.
    void initTestCase() { FeldauswahlEinrichten(*qApp); }
    void init();
    void cleanup();

    void verlassen_data();
    void verlassen();
    void rotVerschwindetNachKorrektur();
    void textNurBeiAenderungGeschrieben_data();
    void textNurBeiAenderungGeschrieben();
    void felderZaehlen();
    void felderFreigeben();
    void naechstesFeld_data();
    void naechstesFeld();
    void sonderPruefung_data();
    void sonderPruefung();
    void markeBleibtBisZurNaechstenSonderpruefung();
    void okErstNachKorrektur();
    void tipplaengeSchneidetNicht_data();
    void tipplaengeSchneidetNicht();
    void grundInTippUndHinweis();
    void grundDerSonderpruefung();
    void gezeigterBetrag();
    void zuLangFuerDenSatz();
    void auswahlBeiFokus_data();
    void auswahlBeiFokus();
    void auswahlInDialogen_data();
    void auswahlInDialogen();
    void eingabeboxErsetztVorgabe();
};

void TestFelder::init()
{
    geoeffnet = false;
    // The day is fixed before anything is checked, because dates are completed from it: "1.2"
    // becomes 01.02.2024, and "h" becomes 15.07.2024.
    HeuteSetzen(heuteTest);
    form = std::make_unique<Testformular>();
    form->show();
    // Focus events reach a field only in the active window. Without this wait the checks on
    // leaving a field might not run.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// Takes things down in reverse: first the form that checks against the client, then the client,
// last the folder it was opened from. In between, the tests that opened a client must not have
// caused a single message box.
void TestFelder::cleanup()
{
    form.reset();
    if (MandantOffen())
        MandantSchliessen();
    if (boxen)
        QCOMPARE(boxen->Protokoll(), QString());
    boxen.reset();
    ordner.reset();
    HeuteSetzen(0);
}

void TestFelder::eingebenUndVerlassen(QWidget* feld, const QString& eingabe)
{
    feld->setFocus();
    QCOMPARE(fokusfeld(), feld);
    leeren(feld);
    tippen(feld, eingabe);
    // Makes sure the whole input arrived as typed before leaving the field may rewrite it, so a
    // typing problem is not mistaken for a wrong check.
    QCOMPARE(feldtext(feld), eingabe);
    // Tab moves the focus, FocusOut runs plausifeld through the event filter, and all of it is
    // done when keyClick returns.
    QTest::keyClick(feld, Qt::Key_Tab);
    QVERIFY(fokusfeld() != feld);
}

// The scripted boxes are in place before the client is opened, so a message during opening would
// show up in cleanup(). abschluss is a day number like heuteTest.
void TestFelder::mandantOeffnen(double abschluss)
{
    boxen = std::make_unique<SkriptBoxen>();
    ordner = std::make_unique<Testordner>();
    QVERIFY(stammtest::pruefKundeOeffnen(*ordner, abschluss));
    geoeffnet = true;
}

void TestFelder::verlassen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("erwartet");
    QTest::addColumn<bool>("ungueltig");

    QTest::newRow("Datum 1.2 wird ergaenzt") << "edDatum"
                                             << "1.2"
                                             << "01.02.2024" << false;
    QTest::newRow("Datum h ist heute") << "edDatum"
                                       << "h"
                                       << "15.07.2024" << false;
    // April has 30 days. An invalid date stays exactly as typed, so that the user can correct it.
    QTest::newRow("Datum 31.4.1997") << "edDatum"
                                     << "31.4.1997"
                                     << "31.4.1997" << true;
    QTest::newRow("Pflichtdatum leer") << "edDatum"
                                       << ""
                                       << "" << true;
    QTest::newRow("Betrag 12,50") << "edBetrag"
                                  << "12,50"
                                  << "12.50" << false;
    // For this field an amount must be greater than zero; zero and negative amounts both turn it
    // red.
    QTest::newRow("Betrag null") << "edBetrag"
                                 << "0"
                                 << "0" << true;
    QTest::newRow("Betrag negativ") << "edBetrag"
                                    << "-5"
                                    << "-5" << true;
    // Trailing blanks are cut off first, so nothing remains and the mandatory field is empty. The
    // empty text is written back although it is invalid.
    QTest::newRow("Pflichttext nur Blanks") << "edName"
                                            << "   "
                                            << "" << true;
    // "ü" and "€" both have a byte in Windows-1252, so only the blanks at the end go.
    QTest::newRow("Text mit Blanks hinten") << "edName"
                                            << "M\u00fcller \u20ac  "
                                            << "M\u00fcller \u20ac" << false;
    // With a character outside Windows-1252 the text is not touched at all: even the blanks at the
    // end remain.
    QTest::newRow("Zeichen ausserhalb Windows-1252") << "edName"
                                                     << "\u0141\u00f3d\u017a  "
                                                     << "\u0141\u00f3d\u017a  " << true;
    QTest::newRow("Code mit Blank") << "edKey"
                                    << "A B"
                                    << "A B" << true;
    // The same check as for edKey, here through the edit text of a box: a hyphen is allowed in a
    // code, a dot, as in the next row, is not.
    QTest::newRow("Combo-Box gueltig, Blanks hinten") << "cbCode"
                                                      << "X-1  "
                                                      << "X-1" << false;
    QTest::newRow("Combo-Box ungueltig") << "cbCode"
                                         << "A.B"
                                         << "A.B" << true;
    QTest::newRow("Combo-Box mit \u0141") << "cbCode"
                                          << "\u0141"
                                          << "\u0141" << true;
    // Trimming applies to passwords too, so blanks typed at the end do not become part of them.
    QTest::newRow("Kennwortfeld mit Blanks hinten") << "edPassw"
                                                    << "geheim  "
                                                    << "geheim" << false;
    QTest::newRow("Kennwortfeld mit \u0141") << "edPassw"
                                             << "\u0141x"
                                             << "\u0141x" << true;
    QTest::newRow("Maskenfeld") << "edMaske"
                                << "123"
                                << "123" << false;
    QTest::newRow("Feld ohne Tag") << "edOhne"
                                   << "\u0141  "
                                   << "\u0141  " << false;
}

void TestFelder::verlassen()
{
    QFETCH(QString, name);
    QFETCH(QString, eingabe);
    QFETCH(QString, erwartet);
    QFETCH(bool, ungueltig);

    QWidget* f = feld(name);
    QVERIFY(f);
    eingebenUndVerlassen(f, eingabe);
    QCOMPARE(feldtext(f), erwartet);
    QCOMPARE(hintergrund(f), ungueltig ? fehlerRot : formularBasis);
    // All other fields of a fresh form are valid, so the count is exactly that of the field under
    // test.
    QCOMPARE(FelderPruefen(form.get()), ungueltig ? 1 : 0);
}

void TestFelder::rotVerschwindetNachKorrektur()
{
    eingebenUndVerlassen(form->edBetrag, "0,00");
    // The text is put into its normal form even though the amount is invalid: the comma becomes a
    // point, and the field is red all the same.
    QCOMPARE(form->edBetrag->text(), QString("0.00"));
    QCOMPARE(hintergrund(form->edBetrag), fehlerRot);
    // The colour is the field's own: its neighbours keep theirs.
    QCOMPARE(hintergrund(form->edDatum), formularBasis);

    eingebenUndVerlassen(form->edBetrag, "7,5");
    // Only the decimal sign changes. The amount is not filled up to two decimals.
    QCOMPARE(form->edBetrag->text(), QString("7.5"));
    QCOMPARE(hintergrund(form->edBetrag), formularBasis);
}

void TestFelder::textNurBeiAenderungGeschrieben_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<int>("cursorVorher");
    QTest::addColumn<QString>("erwartet");
    QTest::addColumn<int>("cursorNachher");
    QTest::addColumn<bool>("umgeschrieben");

    QTest::newRow("unveraendert, Cursor innen") << "Bern" << 2 << "Bern" << 2 << false;
    QTest::newRow("unveraendert, Cursor am Anfang") << "Bern" << 0 << "Bern" << 0 << false;
    // The cursor stays where it was unless the text has become shorter than that: from 7 it moves
    // to 4, the new end, while in the next row position 2 is kept.
    QTest::newRow("Blanks weg, Cursor am Ende") << "Bern   " << 7 << "Bern" << 4 << true;
    QTest::newRow("Blanks weg, Cursor innen") << "Bern   " << 2 << "Bern" << 2 << true;
    QTest::newRow("Cursor in den weggefallenen Blanks") << "Bern   " << 5 << "Bern" << 4 << true;
}

void TestFelder::textNurBeiAenderungGeschrieben()
{
    QFETCH(QString, eingabe);
    QFETCH(int, cursorVorher);
    QFETCH(QString, erwartet);
    QFETCH(int, cursorNachher);
    QFETCH(bool, umgeschrieben);

    QLineEdit* f = form->edName;
    f->setFocus();
    f->clear();
    // Typed and not set, because setText would leave no undo history and the check at the end
    // would have nothing to measure.
    QTest::keyClicks(f, eingabe);
    f->setCursorPosition(cursorVorher);
    // Precondition for the last comparison: only if undo is available here does its absence later
    // prove that the text was rewritten.
    QVERIFY(f->isUndoAvailable());

    // As the OK handler does it while the field still has the focus.
    QCOMPARE(FeldPruefen(f), false);
    QCOMPARE(f->text(), erwartet);
    QCOMPARE(f->cursorPosition(), cursorNachher);
    // Setting the text ends the field's undo history; an unchanged text
    // keeps it.
    QCOMPARE(f->isUndoAvailable(), !umgeschrieben);
}

void TestFelder::felderZaehlen()
{
    QCOMPARE(FelderPruefen(form.get()), 0);

    // Hidden, disabled and untagged fields with texts that would fail.
    form->edVersteckt->setText("\t");
    form->edAus->setText("\t");
    form->edOhne->setText("\t");
    form->edBetrag->setText("0");
    form->edKey->setText("A B");
    // A comma also separates day and month. The field is valid and so is not among the two counted
    // below.
    form->edDatum->setText("1,2");
    // Only edBetrag and edKey count. The tabs in the hidden, the disabled and the untagged field
    // are passed over.
    QCOMPARE(FelderPruefen(form.get()), 2);
    QCOMPARE(hintergrund(form->edBetrag), fehlerRot);
    QCOMPARE(hintergrund(form->edKey), fehlerRot);
    QCOMPARE(hintergrund(form->edAus), formularBasis);
    // A disabled field is not only left out of the count, its text is not normalised either.
    QCOMPARE(form->edAus->text(), QString("\t"));
    // Valid fields are normalised on the way.
    QCOMPARE(form->edDatum->text(), QString("01.02.2024"));

    // Enabled, the field counts; disabled again, it neither counts nor
    // stays red.
    form->edAus->setEnabled(true);
    QCOMPARE(FelderPruefen(form.get()), 3);
    QCOMPARE(hintergrund(form->edAus), fehlerRot);
    form->edAus->setEnabled(false);
    // The pass also removes the red of a field it skips; otherwise the mark from the time it was
    // enabled would remain.
    QCOMPARE(FelderPruefen(form.get()), 2);
    QCOMPARE(hintergrund(form->edAus), formularBasis);

    // A field given as the form is counted alone.
    QCOMPARE(FelderPruefen(form->edKey), 1);
    // The argument may be a field itself, and then its neighbours play no part: edBetrag is still
    // invalid, but edName alone gives 0.
    QCOMPARE(FelderPruefen(form->edName), 0);
}

void TestFelder::felderFreigeben()
{
    form->edBetrag->setText("0");
    QCOMPARE(FeldPruefen(form->edBetrag), true);
    // A copy from before the switch, to show that a read-only field is not recoloured in either
    // direction.
    const QPalette nurLesen = form->edNurLesen->palette();
    // Includes the untagged, the hidden and the already disabled field: the switch goes by the
    // kind of widget, not by Tag or visibility.
    const QList<QWidget*> felder = {form->edName, form->edKey,    form->edDatum,    form->edBetrag,
                                    form->cbCode, form->edAus,    form->edPassw,    form->edMaske,
                                    form->edOhne, form->edSonder, form->edVersteckt};

    FelderFreigeben(form.get(), false);
    for (QWidget* f : felder) {
        QVERIFY2(!f->isEnabled(), qPrintable(f->objectName()));
        QCOMPARE(schrift(f), grau);
        QCOMPARE(f->palette().color(QPalette::Disabled, QPalette::Text), grau);
        // Disabling also takes away the red that edBetrag had from the check above.
        QCOMPARE(hintergrund(f), formularBasis);
    }
    // Read-only fields, buttons and plain selection boxes are no business
    // of the switch.
    QVERIFY(form->edNurLesen->isEnabled());
    QCOMPARE(form->edNurLesen->palette(), nurLesen);
    QVERIFY(form->cbAuswahl->isEnabled());
    QVERIFY(form->OKBtn->isEnabled());
    // The amount is still "0", but disabled fields are not checked.
    QCOMPARE(FelderPruefen(form.get()), 0);

    // The switch does not remember earlier states: edAus, disabled since the form was made, is
    // enabled with the rest.
    FelderFreigeben(form.get(), true);
    for (QWidget* f : felder) {
        QVERIFY2(f->isEnabled(), qPrintable(f->objectName()));
        QCOMPARE(schrift(f), schwarz);
        // Enabling alone brings no red back. It returns with the next check, as the comparisons
        // further down show.
        QCOMPARE(hintergrund(f), formularBasis);
    }
    QCOMPARE(form->edNurLesen->palette(), nurLesen);
    // The invalid amount is found again, and so is the empty mandatory
    // field that was disabled before.
    QCOMPARE(FelderPruefen(form.get()), 2);
    QCOMPARE(hintergrund(form->edBetrag), fehlerRot);
    QCOMPARE(hintergrund(form->edAus), fehlerRot);

    // A single field given as the form.
    FelderFreigeben(form->edDatum, false);
    QVERIFY(!form->edDatum->isEnabled());
    QCOMPARE(schrift(form->edDatum), grau);
    QVERIFY(form->edName->isEnabled());
    QCOMPARE(schrift(form->edName), schwarz);
}

void TestFelder::naechstesFeld_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("nach");

    QTest::newRow("in der Tab-Reihenfolge, nicht der Erzeugung") << "edName"
                                                                 << "edKey";
    // Three steps on in the tab order: the button and the non-editable box are no input fields and
    // are passed over.
    QTest::newRow("ueber Knopf und Auswahlbox zur Combo-Box") << "edBetrag"
                                                              << "cbCode";
    // The disabled and the hidden field are skipped, the read-only one is not.
    QTest::newRow("von der Combo-Box ueber gesperrtes und verstecktes Feld") << "cbCode"
                                                                             << "edNurLesen";
    QTest::newRow("Kennwort- zum Maskenfeld") << "edPassw"
                                              << "edMaske";
    QTest::newRow("zum Feld ohne Tag") << "edMaske"
                                       << "edOhne";
    // There is no wrap to the first field and no jump to OK, which is next in the tab order. The
    // focus simply stays.
    QTest::newRow("letztes Feld: nichts geschieht") << "edSonder"
                                                    << "edSonder";
}

void TestFelder::naechstesFeld()
{
    QFETCH(QString, von);
    QFETCH(QString, nach);

    QWidget* start = feld(von);
    QVERIFY(start);
    start->setFocus();
    QCOMPARE(fokusfeld(), start);
    QTest::keyClick(start, Qt::Key_Return);
    QCOMPARE(fokusfeld()->objectName(), nach);
    // Enter must not have closed the form, in the last field either.
    QVERIFY(form->isVisible());
}

void TestFelder::sonderPruefung_data()
{
    QTest::addColumn<double>("abschluss");
    QTest::addColumn<int>("tagVorher");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("erwartet");
    QTest::addColumn<bool>("ungueltig");
    QTest::addColumn<int>("tagNachher");

    // The rules are the core's (tst_sonderpruefung); here what the field
    // shows of them: the normalised text written back, the text left as
    // typed and red on a fault, the Tag marked and unmarked.
    QTest::newRow("201 Eroeffnungstag") << 0.0 << 201 << "1.1.97"
                                        << "01.01.1997" << false << 201;
    // The day after the closing date is refused. The text is left as typed, not turned into
    // 01.01.1998, and the mark adds 1000 to the Tag: 201 becomes 1201.
    QTest::newRow("201 nach dem Abschluss") << tag31Dezember1997 << 201 << "1.1.1998"
                                            << "1.1.1998" << true << 1201;
    // The field accepts an account's synonym and replaces it by the number, here "BANK" by "1020".
    QTest::newRow("202 Synonym wird Nummer") << 0.0 << 202 << "BANK"
                                             << "1020" << false << 202;
    QTest::newRow("202 Synonym mit Blanks hinten") << 0.0 << 202 << "BUERO  "
                                                   << "6000" << false << 202;
    QTest::newRow("202 unbekannte Nummer") << 0.0 << 202 << "9999"
                                           << "9999" << true << 1202;
    // Starts out marked, as after a refused input. A valid account takes the mark away, and 1202
    // becomes 202 again.
    QTest::newRow("1202 Marke weg") << 0.0 << 1202 << "6000"
                                    << "6000" << false << 202;
    QTest::newRow("202 Zeichen ausserhalb Windows-1252") << 0.0 << 202 << "\u0141"
                                                         << "\u0141" << true << 1202;
    QTest::newRow("203 unbekannter Code") << 0.0 << 203 << "X"
                                          << "X" << true << 1203;
    // The mark keeps the sign: -203 becomes -1203, so the field is still mandatory while it is
    // marked.
    QTest::newRow("-203 nur Blanks") << 0.0 << -203 << "  "
                                     << "" << true << -1203;
}

void TestFelder::sonderPruefung()
{
    QFETCH(double, abschluss);
    QFETCH(int, tagVorher);
    QFETCH(QString, eingabe);
    QFETCH(QString, erwartet);
    QFETCH(bool, ungueltig);
    QFETCH(int, tagNachher);

    mandantOeffnen(abschluss);
    QVERIFY(geoeffnet);
    QLineEdit* f = form->edSonder;
    // edSonder is the one field for which plausifeld runs the special check, so the rows change
    // its Tag and not the field.
    TagSetzen(f, tagVorher);
    eingebenUndVerlassen(f, eingabe);
    QCOMPARE(f->text(), erwartet);
    QCOMPARE(Tag(f), tagNachher);
    QCOMPARE(hintergrund(f), ungueltig ? fehlerRot : formularBasis);
    // The mark alone makes the plain check fail, which is how a fault found by the special check
    // also blocks OK.
    QCOMPARE(FelderPruefen(form.get()), ungueltig ? 1 : 0);
}

void TestFelder::markeBleibtBisZurNaechstenSonderpruefung()
{
    mandantOeffnen();
    QVERIFY(geoeffnet);
    QLineEdit* f = form->edSonder;
    eingebenUndVerlassen(f, "9999");
    QCOMPARE(Tag(f), 1202);
    QCOMPARE(hintergrund(f), fehlerRot);

    // Corrected, but not left yet: the plain check still finds the mark.
    f->setFocus();
    f->clear();
    QTest::keyClicks(f, "BANK");
    // "BANK" would be accepted, but FeldPruefen sees only the mark 1202. It neither looks up the
    // account nor replaces the text, so the field stays red until the special check runs.
    QCOMPARE(FeldPruefen(f), true);
    QCOMPARE(FelderPruefen(form.get()), 1);
    QCOMPARE(hintergrund(f), fehlerRot);
    QCOMPARE(f->text(), QString("BANK"));

    // Leaving it runs the special check.
    QTest::keyClick(f, Qt::Key_Tab);
    // Leaving runs both checks in order: the special one removes the mark and writes the number,
    // then the plain one finds the field valid and clears the red.
    QCOMPARE(Tag(f), 202);
    QCOMPARE(f->text(), QString("1020"));
    QCOMPARE(hintergrund(f), formularBasis);
    QCOMPARE(FelderPruefen(form.get()), 0);
}

void TestFelder::okErstNachKorrektur()
{
    mandantOeffnen();
    QVERIFY(geoeffnet);
    eingebenUndVerlassen(form->edSonder, "9999");
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    QVERIFY(form->isVisible());
    // Rejected is also the result a dialog starts with, so together with the form still being
    // visible this says that accept() was not called.
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QCOMPARE(hintergrund(form->edSonder), fehlerRot);

    eingebenUndVerlassen(form->edSonder, "BUERO");
    QCOMPARE(form->edSonder->text(), QString("6000"));
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

// Typing stops at the field's limit; what the program puts in stays whole.
void TestFelder::tipplaengeSchneidetNicht_data()
{
    QTest::addColumn<bool>("auswahl");  // an editable combo box, else a line edit
    QTest::newRow("Eingabefeld") << false;
    QTest::newRow("Auswahlfeld") << true;
}

void TestFelder::tipplaengeSchneidetNicht()
{
    QFETCH(bool, auswahl);
    QWidget* f = auswahl ? static_cast<QWidget*>(Auswahlfeld(form.get(), "cbLang", 4, 8, 10))
                         : static_cast<QWidget*>(Eingabefeld(form.get(), "edLang", 4, 8, 10));
    QCOMPARE(Tipplaenge(f), 8);
    QCOMPARE(Feldplatz(f), 10);
    QLineEdit* e = auswahl ? static_cast<QComboBox*>(f)->lineEdit() : static_cast<QLineEdit*>(f);
    f->show();
    e->setFocus();
    auto zeigen = [&](const QString& t) {
        if (auswahl)
            static_cast<QComboBox*>(f)->setEditText(t);
        else
            e->setText(t);
    };

    // Ten characters from the program: all of them shown.
    zeigen("1234567890");
    QCOMPARE(feldtext(f), QString("1234567890"));
    e->end(false);
    QTest::keyClick(e, Qt::Key_X);
    QCOMPARE(feldtext(f), QString("1234567890"));
    // Shorter is fine, longer again is not.
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(feldtext(f), QString("123456789"));
    QTest::keyClick(e, Qt::Key_X);
    QCOMPARE(feldtext(f), QString("123456789"));
    // A character replaced keeps the length.
    e->setSelection(0, 1);
    QTest::keyClick(e, Qt::Key_A);
    QCOMPARE(feldtext(f), QString("a23456789"));
    // Typed anew: eight characters.
    e->selectAll();
    QTest::keyClicks(e, "abcdefghij");
    QCOMPARE(feldtext(f), QString("abcdefgh"));
    // A paste beyond the limit is refused as a whole.
    e->clear();
    e->insert("0123456789");
    QCOMPARE(feldtext(f), QString());
    e->insert("01234567");
    QCOMPARE(feldtext(f), QString("01234567"));
    delete f;
}

// An invalid field says why in its tool tip and on the window's hint
// line; a valid or disabled one says nothing.
void TestFelder::grundInTippUndHinweis()
{
    QLabel* zeile = form->lbHinweis;
    QCOMPARE(zeile->objectName(), QString("lbHinweis"));
    eingebenUndVerlassen(form->edBetrag, "0,00");
    const QString null = QStringLiteral("Der Betrag darf nicht 0 sein.");
    QCOMPARE(form->edBetrag->toolTip(), null);
    QCOMPARE(Feldgrund(form->edBetrag), null);
    QCOMPARE(zeile->text(), null);
    eingebenUndVerlassen(form->edBetrag, "7,5");
    QCOMPARE(form->edBetrag->toolTip(), QString());
    QCOMPARE(zeile->text(), QString());

    // OK with two invalid fields: the first in the tab order is named.
    form->edBetrag->setText("x");
    form->edKey->setText("A B");
    QCOMPARE(FelderPruefen(form.get()), 2);
    QCOMPARE(zeile->text(), QStringLiteral("Nur Buchstaben (A–Z), Ziffern und „-“ sind erlaubt."));
    QCOMPARE(form->edBetrag->toolTip(), QStringLiteral("Kein gültiger Betrag."));
    // Coming to the other one names it.
    form->edBetrag->setFocus(Qt::TabFocusReason);
    QCOMPARE(zeile->text(), QStringLiteral("Kein gültiger Betrag."));
    // A valid field leaves the line as it is; the next invalid one names
    // itself.
    form->edName->setFocus(Qt::TabFocusReason);
    QCOMPARE(zeile->text(), QStringLiteral("Kein gültiger Betrag."));
    QTest::keyClick(form->edName, Qt::Key_Tab);
    QCOMPARE(fokusfeld(), form->edKey);
    QCOMPARE(zeile->text(), QStringLiteral("Nur Buchstaben (A–Z), Ziffern und „-“ sind erlaubt."));
    // A character that no record can hold.
    eingebenUndVerlassen(form->edName, QStringLiteral("Łódź"));
    QCOMPARE(form->edName->toolTip(), QStringLiteral("Das Zeichen „Ł“ kann nicht gespeichert werden."));
    // The line names the field the focus came to, edKey.
    QCOMPARE(zeile->text(), form->edKey->toolTip());

    // Disabled, the fields lose their reasons.
    FelderFreigeben(form.get(), false);
    for (QWidget* f : {static_cast<QWidget*>(form->edBetrag), static_cast<QWidget*>(form->edKey),
                       static_cast<QWidget*>(form->edName)})
        QCOMPARE(f->toolTip(), QString());
    QCOMPARE(zeile->text(), QString());
}

// A field marked by a special check gives that check's reason until the
// check passes; one checked anew at once loses it at once.
void TestFelder::grundDerSonderpruefung()
{
    mandantOeffnen();
    QVERIFY(geoeffnet);
    QLineEdit* f = form->edSonder;
    eingebenUndVerlassen(f, "9999");
    const QString fehlt = QStringLiteral("Konto 9999 gibt es nicht.");
    QCOMPARE(f->toolTip(), fehlt);
    QCOMPARE(form->lbHinweis->text(), fehlt);
    QCOMPARE(FeldPruefen(f), true);
    QCOMPARE(f->toolTip(), fehlt);

    // As after a pick in the chooser.
    f->setText("1020");
    QCOMPARE(FeldNeuPruefen(f), false);
    QCOMPARE(hintergrund(f), formularBasis);
    QCOMPARE(Tag(f), 202);
    QCOMPARE(f->toolTip(), QString());
    QCOMPARE(form->lbHinweis->text(), QString());
    // A plain kind is checked by FeldPruefen alone.
    form->edDatum->setText("31.4.1997");
    QCOMPARE(FeldNeuPruefen(form->edDatum), true);
    QCOMPARE(form->edDatum->toolTip(), QStringLiteral("Kein gültiges Datum."));
}

// The program's text stands for a stored amount: it may have the integer
// digits a record holds. A typed one may not, also after its normalisation.
void TestFelder::gezeigterBetrag()
{
    QLineEdit* f = form->edBetrag;
    f->setText("12345678.90");
    QCOMPARE(FeldPruefen(f), false);
    QCOMPARE(f->text(), QString("12345678.90"));

    eingebenUndVerlassen(f, "12345678.90");
    QCOMPARE(hintergrund(f), fehlerRot);
    QCOMPARE(f->toolTip(), QStringLiteral("Kein gültiger Betrag: höchstens 7 Stellen vor dem Dezimalpunkt."));

    // Written back normalised, the typed text stays typed.
    eingebenUndVerlassen(f, "1'250,50");
    QCOMPARE(f->text(), QString("1250.50"));
    QVERIFY(f->isModified());
    QCOMPARE(hintergrund(f), formularBasis);
}

// A text longer than the record field holds is refused, never cut.
void TestFelder::zuLangFuerDenSatz()
{
    FeldplatzSetzen(form->edKey, 8);
    form->edKey->setText("1234567890");
    QCOMPARE(FeldPruefen(form->edKey), true);
    QCOMPARE(form->edKey->text(), QString("1234567890"));
    QCOMPARE(form->edKey->toolTip(), QStringLiteral("Der Text ist zu lang: höchstens 8 Zeichen."));
    form->edKey->setText("12345678");
    QCOMPARE(FeldPruefen(form->edKey), false);
}

void TestFelder::auswahlBeiFokus_data()
{
    QTest::addColumn<QString>("weg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ausgewaehlt");  // the whole text selected, else nothing
    QTest::newRow("Tab") << "Tab"
                         << "edKey" << true;
    QTest::newRow("Umschalt+Tab") << "Backtab"
                                  << "edKey" << true;
    QTest::newRow("Enter zum nächsten Feld") << "Enter"
                                             << "edKey" << true;
    QTest::newRow("vom Programm") << "Programm"
                                  << "edKey" << true;
    // The focus moves to the field while another window is active, so the field receives it only
    // when the form becomes active again.
    QTest::newRow("vom Programm, Fenster inaktiv") << "inaktiv"
                                                   << "edKey" << true;
    QTest::newRow("Combo-Box mit Tab") << "Tab"
                                       << "cbCode" << true;
    QTest::newRow("Combo-Box vom Programm") << "Programm"
                                            << "cbCode" << true;
    QTest::newRow("Maskenfeld mit Tab") << "Tab"
                                        << "edMaske" << true;
    // A click is meant to place the cursor, so nothing is selected.
    QTest::newRow("Mausklick") << "Maus"
                               << "edKey" << false;
    // The field had the focus before the window was left. Selecting its text now would lose the
    // user's cursor position.
    QTest::newRow("zurück ins Fenster") << "zurueck"
                                        << "edKey" << false;
    QTest::newRow("Combo-Box: zurück ins Fenster") << "zurueck"
                                                   << "cbCode" << false;
}

void TestFelder::auswahlBeiFokus()
{
    QFETCH(QString, weg);
    QFETCH(QString, name);
    QFETCH(bool, ausgewaehlt);
    QWidget* f = feld(name);
    auto* box = qobject_cast<QComboBox*>(f);
    // For a box the text, selection and cursor are those of its inner line edit, while the focus
    // belongs to the box itself.
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(f);
    // This field is empty in a fresh form, and an empty text could not show whether it was
    // selected.
    form->edMaske->setText("12345");
    const QString inhalt = edit->text();
    QVERIFY(!inhalt.isEmpty());
    // The field before and the one after it in the tab order.
    const QList<QWidget*> reihe = {form->edName,    form->edKey,   form->edDatum, form->edBetrag,    form->btKalender,
                                   form->cbAuswahl, form->cbCode,  form->edAus,   form->edVersteckt, form->edNurLesen,
                                   form->edPassw,   form->edMaske, form->edOhne};
    // The list runs one widget beyond the tested fields at both ends, so the index is valid in
    // either direction.
    QWidget* vorher = reihe[reihe.indexOf(f) - 1];
    QWidget* nachher = reihe[reihe.indexOf(f) + 1];
    QWidget anderes;
    anderes.show();

    if (weg == "Tab" || weg == "Enter") {
        vorher->setFocus();
        QTest::keyClick(QApplication::focusWidget(), weg == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
    } else if (weg == "Backtab") {
        nachher->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (weg == "Programm") {
        f->setFocus();
    } else if (weg == "inaktiv") {
        anderes.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&anderes));
        f->setFocus();
        // In an inactive window setFocus only notes the field as the next one to get the focus.
        // The real FocusIn comes with activateWindow below.
        QVERIFY(!edit->hasFocus());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    } else if (weg == "Maus") {
        vorher->setFocus();
        // Two pixels from the left edge, so the cursor lands before the first character.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), 0);
    } else if (weg == "zurueck") {
        // The cursor is placed after the first character; the user goes to
        // another window and comes back.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setCursorPosition(1);
        anderes.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&anderes));
        QVERIFY(!edit->hasFocus());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Window activation brings the focus here just as in the inactive case, but the field had
        // it before, so the cursor must still stand where it was.
        QCOMPARE(edit->cursorPosition(), 1);
    }
    QCOMPARE(fokusfeld(), f);
    QCOMPARE(edit->selectedText(), ausgewaehlt ? inhalt : QString());
    // Typing replaces a selected text and adds to one that is not.
    QTest::keyClicks(QApplication::focusWidget(), "9");
    // One comparison serves both cases: a selected "V76" becomes "9", while after the mouse click
    // at the start it becomes "9V76", which differs from "9".
    QCOMPARE(edit->text() == "9", ausgewaehlt);
}

// The fields of the program's dialogs select their text as they get the
// focus, also a box's input field.
void TestFelder::auswahlInDialogen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("weg");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::newRow("Stammdaten Mandant: Name beim Öffnen") << "TManForm"
                                                          << ""
                                                          << "edName"
                                                          << "Test AG";
    QTest::newRow("Stammdaten Mandant: Umschalt+Tab in Name") << "TManForm"
                                                              << "Backtab"
                                                              << "edName"
                                                              << "Test AG";
    // The row has no key to press: the focus comes to the code through the Aendern button, which
    // the test clicks for this dialog.
    QTest::newRow("Stammdaten MWSt: Code bei Aendern") << "TMwstForm"
                                                       << ""
                                                       << "edKey"
                                                       << "U76";
    QTest::newRow("Stammdaten MWSt: Tab in Bezeichnung") << "TMwstForm"
                                                         << "Tab"
                                                         << "edBez"
                                                         << "Umsatzsteuer 7.6%";
}

void TestFelder::auswahlInDialogen()
{
    QFETCH(QString, dialog);
    QFETCH(QString, weg);
    QFETCH(QString, feld);
    QFETCH(QString, text);
    mandantOeffnen();
    // The test form from init() is closed first so that it does not compete for the focus.
    // cleanup() copes with the form being gone already.
    form.reset();
    std::unique_ptr<QDialog> d;
    if (dialog == "TManForm")
        d = std::make_unique<TManForm>();
    else
        d = std::make_unique<TMwstForm>();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // Only the VAT dialog has this button. For the client dialog the cast gives null and the step
    // is left out.
    if (auto* m = qobject_cast<TMwstForm*>(d.get()))
        klicken(m->btaend);
    auto* f = d->findChild<QLineEdit*>(feld);
    QVERIFY(f);
    if (weg == "Tab") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (weg == "Backtab") {
        // Moves away first, because the field has the focus from the start. Only a return by
        // Backtab shows that the selection is made anew.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(QApplication::focusWidget(), f);
    QCOMPARE(f->text(), text);
    QCOMPARE(f->selectedText(), text);
}

// The answer typed into an input box replaces its preset.
void TestFelder::eingabeboxErsetztVorgabe()
{
    QtMeldungen qt;
    imDialog<QInputDialog>([](QInputDialog* d) {
        QTest::keyClicks(QApplication::focusWidget(), "ja");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(qt.Eingabe("Test AG", "Buchhaltung wirklich neu eröffnen?\n(ja eingeben)", "nein"), std::string("ja"));
}

QTEST_MAIN(TestFelder)
#include "tst_felder.moc"
