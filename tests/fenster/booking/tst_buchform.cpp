// The booking window: bookings typed with the keyboard, the fields, panels
// and list through entries, changes, duplicates, deletions and searches,
// the refusals and field faults, the scrolling list and its column titles,
// the proposed document number, a typed date and text taken as typed, the
// keys of the buttons beside the fields and of the calculator, and what
// the window shows when a write or a read fails. The rules of the bookings
// themselves (journal, balances, header, every fault) are tested on the
// booking commands, in tests/kern/booking/tst_buchung.cpp.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <optional>

#include "Buchungshilfen.h"
#include "Testhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Periodenabschluss.h"
#include "booking/Buchen1.h"
#include "booking/Buchungsdaten.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "masterdata/Kal.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "client/Mandant.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"
#include "shell/Start.h"

using namespace buchungstest;

namespace {

// The box of a write that failed because the disk is full.
QString voll(const std::string& datei)
{
    return QStringLiteral("Fehler: Auf dem Datenträger ist kein Platz mehr: Die Datei \"%1\" konnte nicht geschrieben "
                          "werden. (DMS: 05, Fehler beim Schreiben)")
        .arg(QString::fromStdString(datei));
}

QWidget* fokus() { return QApplication::focusWidget(); }

// The widget that takes the keys of a field.
QWidget* eingabeteil(QWidget* feld)
{
    if (auto* c = qobject_cast<QComboBox*>(feld))
        return c->lineEdit();
    return feld;
}

// Types text into the widget with the focus: ASCII as key clicks, other
// characters as key events that carry their text.
void tippen(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = fokus();
        QVERIFY(w);
        zeichenTippen(w, c);
    }
}

void taste(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = fokus();
    QVERIFY(w);
    QTest::keyClick(w, k, m);
}

// Replaces the text of the focused field as a user does: select all, type.
void ersetzen(const QString& text)
{
    taste(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        taste(Qt::Key_Delete);
    else
        tippen(text);
}

// The first and the last column of the image, within the rectangle, with
// a dark pixel (text); -1 when there is none.
int ersteTinte(const QImage& bild, const QRect& r)
{
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(bild.pixel(x, y)) < 100)
                return x;
    return -1;
}
int letzteTinte(const QImage& bild, const QRect& r)
{
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(bild.pixel(x, y)) < 100)
                return x;
    return -1;
}

// What a booking typed through the fields holds; nullopt leaves a field
// as it is.
struct Eingabe {
    std::optional<QString> datum = {}, beleg = {}, mwst = {}, soll = {}, haben = {}, betrag = {}, text = {};
};

}  // namespace

class TestBuchform : public QObject, private Testplatz {
    Q_OBJECT

private:
    TBuchForm* form = nullptr;
    std::string ma, kt, jo;
    double jetzt = 0;

    // Builds the client with the next automatic document number, opens it
    // and shows the window.
    void oeffnen(const TestKunde& k, int32_t belegnummer = 100);
    void zeigen();
    void schliessen();
    std::map<std::string, KontoStand> stand() { return KontenLesen(kt); }
    QList<QWidget*> felder() const
    {
        return {form->edKey, form->edBel, form->edMwstC, form->edSKonto, form->edHKonto, form->edBetrag, form->edText};
    }
    // Clicks into the field and replaces its text.
    void setzen(QWidget* feld, const QString& text)
    {
        QTest::mouseClick(eingabeteil(feld), Qt::LeftButton);
        QCOMPARE(fokusfeld(), feld);
        ersetzen(text);
    }
    // Types a booking from edKey on, Enter after every field; the Enter in
    // edText confirms.
    void kette(const Eingabe& e);
    void zeileKlicken(int zeile) { ::zeileKlicken(form->AusBild, zeile); }
    // The booking shown: its text and its line in the list.
    void istAktuell(const QString& text, int zeile)
    {
        QCOMPARE(form->edText->currentText(), text);
        QCOMPARE(form->AusBild->currentRow(), zeile);
    }
    // After a modal dialog the window is active again.
    void wiederAktiv()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    QString protokoll() { return boxen->ProtokollAbholen(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buchungMitTastatur();
    void vorsteuer();
    void sammelbuchung_data();
    void sammelbuchung();
    void gebuchtIstAufPlatte();
    void datumAendernVerschiebt_data();
    void datumAendernVerschiebt();
    void aendern_data();
    void aendern();
    void duplizieren();
    void loeschen();
    void stornieren_data();
    void stornieren();
    void letzteLoeschen();
    void loeschenVerkleinertBereich();
    void ungespeicherterSatz();
    void einzigeLoeschen();
    void suchenText_data();
    void suchenText();
    void suchenDatum_data();
    void suchenDatum();
    void leeresJournal();
    void kontenGleich_data();
    void kontenGleich();
    void feldfehler_data();
    void feldfehler();
    void schweizerBetrag_data();
    void schweizerBetrag();
    void kontoauswahlNimmtRotWeg();
    void belegnummerGanz();
    void maximalLaengen_data();
    void maximalLaengen();
    void kontoPanel_data();
    void kontoPanel();
    void rollbereich_data();
    void rollbereich();
    void pfeiltasten();
    void blaettern();
    void zeileUndRollbalken();
    void belegnummer_data();
    void belegnummer();
    void sternMarke();
    void abbrechen();
    void kurzesDatum();
    void kommaAlsDezimaltrenner();
    void modalGeoeffnet();
    void tastenkuerzel();
    void hilfsknoepfe();
    void vorgabetexteBeimBlaettern_data();
    void vorgabetexteBeimBlaettern();
    void offenerRestBeimOeffnen();
    void lesefehlerBeimOeffnen();
    void suchenRolltListe();
    void journalFehlerEingabe_data();
    void journalFehlerEingabe();
    void journalFehlerAendern_data();
    void journalFehlerAendern();
    void journalFehlerLoeschen();
    void getipptesDatum_data();
    void getipptesDatum();
    void feldtaste_data();
    void feldtaste();
    void rechnertaste_data();
    void rechnertaste();
    void textWieGetippt_data();
    void textWieGetippt();
    void kopfUeberSpalten_data();
    void kopfUeberSpalten();
    void kopfBisRand();
};

void TestBuchform::initTestCase()
{
    AnwendungEinrichten(*qApp);
    jetzt = DatumKodieren(2026, 12, 22) + 10.0 / 24;
    HeuteSetzen(jetzt);
    TagesdatumSetzen();
    Dezimaltrenner = '.';
    Tausendertrenner = "'";
    BetraegeErzeugen();
}

void TestBuchform::init()
{
    HeuteSetzen(jetzt);
    anlegen();
}

void TestBuchform::cleanup()
{
    schliessen();
    const int ohneAntwort = boxen->ohneAntwort;
    QCOMPARE(abbauen(), QString());
    QCOMPARE(ohneAntwort, 0);
}

void TestBuchform::oeffnen(const TestKunde& k, int32_t belegnummer)
{
    QVERIFY(kundeMitBelegnummer(*ordner, k, belegnummer));
    ma = Basisname;
    kt = ordner->datei("Kunde.KT");
    jo = ordner->datei("Kunde.JO");
    zeigen();
}

void TestBuchform::zeigen()
{
    form = new TBuchForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TestBuchform::schliessen()
{
    delete form;
    form = nullptr;
    MandantSchliessen();
}

void TestBuchform::kette(const Eingabe& e)
{
    const std::optional<QString> werte[] = {e.datum, e.beleg, e.mwst, e.soll, e.haben, e.betrag, e.text};
    const QList<QWidget*> f = felder();
    for (int i = 0; i < f.size(); ++i) {
        QCOMPARE(fokusfeld(), f[i]);
        if (werte[i])
            ersetzen(*werte[i]);
        // Enter of the main keys and of the keypad alike.
        taste(i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        if (i + 1 < f.size())
            QCOMPARE(fokusfeld(), f[i + 1]);
    }
}

// A booking typed from the first field to the last, Enter moving on and
// the Enter in the text confirming.
void TestBuchform::buchungMitTastatur()
{
    oeffnen(kunde());
    const auto vorher = stand();
    QCOMPARE(form->windowTitle(), QStringLiteral("Buchung: Holz & Co"));
    QCOMPARE(form->lbDatum->text(), QStringLiteral("22.12.2026"));
    // The end of the journal is in view, its last booking current.
    QCOMPARE(form->AusBild->count(), 5);
    istAktuell(QStringLiteral("Zahlung Kunde Huber"), 4);
    QVERIFY(!form->edKey->isEnabled());
    QCOMPARE(form->AusBild->currentItem()->text(),
             QStringLiteral(" 5      01.03.97        1020      /3000       Zahlung Kunde Huber              999.95"));

    klicken(form->bteing);
    QVERIFY(form->edKey->isEnabled());
    QVERIFY(!form->AusBild->isEnabled());
    QVERIFY(!form->bteing->isEnabled());
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
    // Date and accounts stay, the rest is emptied, the document number proposed.
    QCOMPARE(form->edKey->text(), QStringLiteral("01.03.1997"));
    QCOMPARE(form->edSKonto->text(), QStringLiteral("1020"));
    QCOMPARE(form->edHKonto->text(), QStringLiteral("3000"));
    QCOMPARE(form->edBel->text(), QStringLiteral("100"));
    QCOMPARE(form->edBetrag->text(), QString());
    QCOMPARE(form->edText->currentText(), QString());
    QCOMPARE(form->edMwstC->currentText(), QString());

    boxen->antworten = {false};
    kette({.datum = "10.1.97", .soll = "KASSE", .betrag = "85,40", .text = QStringLiteral("Barverkauf Müller")});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));

    // Back in Browse, the new booking shown and selected.
    QVERIFY(!form->edKey->isEnabled());
    QVERIFY(form->AusBild->isEnabled());
    QCOMPARE(form->lbTitel->text(), QString());
    QCOMPARE(fokus(), form->AusBild);
    QCOMPARE(form->edKey->text(), QStringLiteral("10.01.1997"));
    QCOMPARE(form->edSKonto->text(), QStringLiteral("1000"));
    QCOMPARE(form->edBetrag->text(), QStringLiteral("85.40"));
    istAktuell(QStringLiteral("Barverkauf Müller"), 3);
    QCOMPARE(form->AusBild->count(), 6);
    QCOMPARE(form->AusBild->item(3)->text(),
             QStringLiteral("*6      10.01.97 100    1000      /3000       Barverkauf Müller                 85.40"));

    // Stored as typed, after the other two bookings of that day.
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 6, 4, 5}));
    QCOMPARE(B(j[3].text), QByteArray("Barverkauf M\xfcller"));
    QCOMPARE(j[3].betrag, 85.40);
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"11000", 85.40, 1}, {"13000", -85.40, 1}}));
}

void TestBuchform::vorsteuer()
{
    oeffnen(kunde());
    // The box offers the client's VAT codes.
    QCOMPARE(form->edMwstC->count(), 1);
    QCOMPARE(form->edMwstC->itemText(0), QStringLiteral("V1"));
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "20.3.1997", .mwst = "V1", .soll = "6000", .haben = "BANK", .betrag = "107.60", .text = "Drucker"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    // The synonym stored as its number; the panels show the net expense
    // and the bank after the gross amount.
    QCOMPARE(JournalLesen(jo)[5].haben, std::string("1020"));
    QCOMPARE(form->edMwstC->currentText(), QStringLiteral("V1"));
    QCOMPARE(form->lbSSaldo->text(), QStringLiteral("100.00 S"));
    QCOMPARE(form->lbHSaldo->text(), QStringLiteral("4892.40 S"));
}

void TestBuchform::sammelbuchung_data()
{
    // Three bookings: the total of 500, then its parts of 300 and 200; an
    // empty side is the collective account.
    QTest::addColumn<QStringList>("konten");  // soll/haben of each booking
    QTest::addColumn<QStringList>("rest");    // the rest panel after the first two
    QTest::newRow("Soll leer, Teile mit leerem Haben")
        << QStringList{"", "1020", "6000", "", "4000", ""} << QStringList{"500.00 S", "200.00 S"};
    QTest::newRow("Haben leer, Teile mit leerem Soll")
        << QStringList{"1020", "", "", "3000", "", "2000"} << QStringList{"500.00 H", "200.00 H"};
}

void TestBuchform::sammelbuchung()
{
    QFETCH(QStringList, konten);
    QFETCH(QStringList, rest);
    oeffnen(kunde());
    QVERIFY(!form->Sammelpanel->isVisible());

    klicken(form->bteing);
    boxen->antworten = {true};
    kette({.datum = "1.4.97", .soll = konten[0], .haben = konten[1], .betrag = "500", .text = "Rechnung total"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(form->Sammelpanel->isVisible());
    QCOMPARE(form->lbSammel->text(), QStringLiteral("Restbetrag/Sammelbuchung:"));
    QCOMPARE(form->lbSammelBetr->text(), rest[0]);
    // The next entry: date and accounts kept, the next document number.
    QVERIFY(form->edKey->isEnabled());
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
    QCOMPARE(fokus(), form->edKey);
    QCOMPARE(form->edKey->text(), QStringLiteral("01.04.1997"));
    QCOMPARE(form->edSKonto->text(), konten[0]);
    QCOMPARE(form->edHKonto->text(), konten[1]);
    QCOMPARE(form->edBel->text(), QStringLiteral("101"));
    QCOMPARE(form->edBetrag->text(), QString());
    QCOMPARE(form->edText->currentText(), QString());

    boxen->antworten = {true};
    kette({.soll = konten[2], .haben = konten[3], .betrag = "300", .text = "Teil eins"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(form->Sammelpanel->isVisible());
    QCOMPARE(form->lbSammelBetr->text(), rest[1]);
    QCOMPARE(form->edKey->text(), QStringLiteral("01.04.1997"));
    QCOMPARE(form->edSKonto->text(), konten[2]);
    QCOMPARE(form->edHKonto->text(), konten[3]);
    QCOMPARE(form->edBel->text(), QStringLiteral("102"));

    boxen->antworten = {false};
    kette({.soll = konten[4], .haben = konten[5], .betrag = "200", .text = "Teil zwei"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(!form->Sammelpanel->isVisible());
    QCOMPARE(nummern(JournalLesen(jo)), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));

    // Shown again, the window finds no open rest.
    form->hide();
    form->show();
    QVERIFY(!form->Sammelpanel->isVisible());
}

// What the window has confirmed is on disk while it stays open.
void TestBuchform::gebuchtIstAufPlatte()
{
    oeffnen(kunde());
    const auto vorher = stand();
    klicken(form->bteing);
    boxen->antworten = {true};
    kette({.datum = "5.3.97", .soll = "4000", .haben = "", .betrag = "60", .text = "Offen"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(form->edKey->isEnabled());  // ready for the next one

    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(j[5].datum, std::string("19970305"));
    QCOMPARE(j[5].haben, std::string());
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"14000", 60, 1}, {"0", -60, 1}}));
    QCOMPARE(KopfLesen(ma).anzahl, 6);
    QCOMPARE(form->lbSammelBetr->text(), QStringLiteral("60.00 H"));
    // The panels show the new balances for the next entry.
    QCOMPARE(form->lbSKonto->text(), QStringLiteral("Warenaufwand"));
    QCOMPARE(form->lbSSaldo->text(), QStringLiteral("60.00 S"));
    QCOMPARE(form->lbHKonto->text(), QStringLiteral("Sammelkonto"));
    QCOMPARE(form->lbHSaldo->text(), QStringLiteral("60.00 H"));

    // A second one, confirmed with the OK button.
    boxen->antworten = {false};
    setzen(form->edSKonto, "");
    setzen(form->edHKonto, "4000");
    setzen(form->edBetrag, "60");
    setzen(form->edText, "Ausgleich");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(JournalLesen(jo).size(), size_t(7));
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"14000", 0, 2}, {"0", 0, 2}}));
    QVERIFY(!form->Sammelpanel->isVisible());
}

void TestBuchform::datumAendernVerschiebt_data()
{
    QTest::addColumn<int>("zeile");    // the line clicked after Home, -1: the booking shown at the end
    QTest::addColumn<int>("buchung");  // the booking changed
    QTest::addColumn<QString>("datum");
    QTest::addColumn<int>("index");   // its record afterwards
    QTest::addColumn<int>("anfang");  // the list start afterwards
    QTest::newRow("nach vorn, Liste folgt nach oben") << -1 << 30 << "2.1.97" << 2 << 2;
    QTest::newRow("nach hinten, Liste folgt nach unten") << 0 << 1 << "31.1.97" << 29 << 18;
    QTest::newRow("gleicher Tag: hinter die anderen") << 4 << 5 << "7.1.97" << 6 << 0;
}

// A new date moves the booking; the list follows it.
void TestBuchform::datumAendernVerschiebt()
{
    QFETCH(int, zeile);
    QFETCH(int, buchung);
    QFETCH(QString, datum);
    QFETCH(int, index);
    QFETCH(int, anfang);
    oeffnen(kundeMit(30));
    QCOMPARE(form->Listenanfang(), 18);
    if (zeile >= 0) {
        taste(Qt::Key_Home);
        zeileKlicken(zeile);
    }
    QCOMPARE(form->edText->currentText(), QStringLiteral("Buchung %1").arg(buchung));

    klicken(form->btaend);
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Aendern"));
    QCOMPARE(fokus(), form->edKey);
    setzen(form->edKey, datum);
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());  // no question after a change
    QVERIFY(!form->edKey->isEnabled());

    const auto j = JournalLesen(jo);
    QList<int> erwartet;
    for (int i = 1; i <= 30; ++i)
        if (i != buchung)
            erwartet << i;
    erwartet.insert(index, buchung);
    QCOMPARE(nummern(j), erwartet);

    // The list shows it at its new place.
    QCOMPARE(form->Listenanfang(), anfang);
    QCOMPARE(form->BildScroll->value(), anfang);
    istAktuell(QStringLiteral("Buchung %1").arg(buchung), index - anfang);
    QVERIFY(form->AusBild->currentItem()->text().startsWith(QStringLiteral("*%1 ").arg(buchung)));
    QCOMPARE(form->AusBild->count(), 12);
    for (int i = 0; i < 12; ++i)
        QVERIFY(
            form->AusBild->item(i)->text().startsWith(QStringLiteral("%1%2 ")
                                                          .arg(QLatin1Char(erwartet[anfang + i] == buchung ? '*' : ' '))
                                                          .arg(erwartet[anfang + i])));
}

void TestBuchform::aendern_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("angezeigt");
    QTest::addColumn<QString>("aenderungen");
    // Booking 5: 01.03.1997, 1020 / 3000, 999.95.
    QTest::newRow("Betrag") << "edBetrag"
                            << "1000"
                            << "1000.00"
                            << "1020 0.05 0; 3000 -0.05 0";
    QTest::newRow("Sollkonto als Synonym") << "edSKonto"
                                           << "KASSE"
                                           << "1000"
                                           << "1020 -999.95 -1; 1000 999.95 1";
    QTest::newRow("Habenkonto leer") << "edHKonto"
                                     << ""
                                     << ""
                                     << "3000 999.95 -1; Sammel -999.95 1";
}

void TestBuchform::aendern()
{
    QFETCH(QString, feld);
    QFETCH(QString, text);
    QFETCH(QString, angezeigt);
    QFETCH(QString, aenderungen);
    oeffnen(kunde());
    const auto vorher = stand();
    klicken(form->btaend);
    auto* w = form->findChild<QWidget*>(feld);
    QVERIFY(w);
    setzen(w, text);
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QVERIFY(!form->edKey->isEnabled());
    QCOMPARE(feldtext(w), angezeigt);
    // The change is posted, the booking keeps its number and its line.
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(staende(stand()), staendeMit(vorher, aenderungenAus(aenderungen)));
    QVERIFY(form->AusBild->item(4)->text().startsWith(QStringLiteral("*5      01.03.97")));
    QCOMPARE(form->AusBild->currentRow(), 4);
}

void TestBuchform::duplizieren()
{
    oeffnen(kunde());
    zeileKlicken(1);
    istAktuell(QStringLiteral("Barverkauf an Kunde MEIER"), 1);
    klicken(form->btdupl);
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Dupliz."));
    // The fields keep the booking's values.
    QCOMPARE(form->edKey->text(), QStringLiteral("10.01.1997"));
    QCOMPARE(form->edBetrag->text(), QStringLiteral("250.00"));
    setzen(form->edKey, "15.2.97");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QVERIFY(!form->edKey->isEnabled());

    // A new booking after the one of the same day, the original untouched.
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 4, 6, 5}));
    QCOMPARE(j[1].zeit, 0.0);
    istAktuell(QStringLiteral("Barverkauf an Kunde MEIER"), 4);
    QCOMPARE(form->edKey->text(), QStringLiteral("15.02.1997"));
}

void TestBuchform::loeschen()
{
    oeffnen(kunde());
    const auto vorher = stand();
    zeileKlicken(1);
    istAktuell(QStringLiteral("Barverkauf an Kunde MEIER"), 1);

    // Cancel keeps it.
    boxen->antworten = {false};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(JournalLesen(jo).size(), size_t(5));
    QCOMPARE(staende(stand()), staende(vorher));

    boxen->antworten = {true};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(nummern(JournalLesen(jo)), QList<int>({1, 3, 4, 5}));
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"11000", -250, -1}, {"13000", 250, -1}}));
    // The booking that moved up is shown.
    QCOMPARE(form->AusBild->count(), 4);
    istAktuell(QStringLiteral("Ware von Lieferant"), 1);
    QCOMPARE(form->edSKonto->text(), QStringLiteral("4000"));
    QVERIFY(!form->edKey->isEnabled());
}

// "S&tornieren" enters the reverse of the current booking after a
// question, on its own day in an open period and on the first open day
// after a lock; both bookings stay in the list and the reversal is
// current. A locked booking is neither deleted nor changed: the box names
// the lock.
void TestBuchform::stornieren_data()
{
    QTest::addColumn<double>("bis");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QList<int>>("nummern");
    QTest::newRow("offene Periode") << 0.0 << "10.01.1997" << QList<int>({1, 2, 3, 6, 4, 5});
    QTest::newRow("abgeschlossene Periode")
        << DatumKodieren(1997, 2, 20) << "21.02.1997" << QList<int>({1, 2, 3, 4, 6, 5});
}

void TestBuchform::stornieren()
{
    QFETCH(double, bis);
    QFETCH(QString, datum);
    QFETCH(QList<int>, nummern);
    QVERIFY(kundeMitBelegnummer(*ordner, kunde(), 100));
    kt = ordner->datei("Kunde.KT");
    jo = ordner->datei("Kunde.JO");
    if (bis > 0)
        QCOMPARE(PeriodeAbschliessen(bis), int16_t(dmsOk));
    zeigen();
    const auto vorher = stand();
    zeileKlicken(1);
    istAktuell(QStringLiteral("Barverkauf an Kunde MEIER"), 1);
    if (bis > 0) {
        klicken(form->btloe);
        QCOMPARE(protokoll(),
                 QStringLiteral("Fehler: Die Periode bis 20.02.1997 ist abgeschlossen; Buchungen bis zu "
                                "diesem Tag können nicht mehr erfasst, geändert oder gelöscht werden. "
                                "Eine Buchung darin wird mit „Stornieren“ in der offenen Periode "
                                "berichtigt."));
        QCOMPARE(JournalLesen(jo).size(), size_t(5));
        // Nor is it changed: the window stays in Browse.
        klicken(form->btaend);
        QVERIFY(protokoll().startsWith(QStringLiteral("Fehler: Die Periode bis 20.02.1997 ist abgeschlossen; ")));
        QVERIFY(!form->edKey->isEnabled());
    }
    const QString frage = QStringLiteral("JaNein: Die Buchung vom 10.01.1997 stornieren?\nDie Gegenbuchung wird "
                                         "erfasst, beide Buchungen bleiben.");
    // No keeps it as it is.
    boxen->antworten = {false};
    klicken(form->btstorno);
    QCOMPARE(protokoll(), frage);
    QCOMPARE(JournalLesen(jo).size(), size_t(5));

    boxen->antworten = {true};
    klicken(form->btstorno);
    QCOMPARE(protokoll(), frage);
    const std::vector<Satz> j = JournalLesen(jo);
    QCOMPARE(buchungstest::nummern(j), nummern);
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"11000", -250, 1}, {"13000", 250, 1}}));
    // The reversal is current, shown and selected, beside the booking.
    const int stelle = int(nummern.indexOf(6));
    QCOMPARE(form->AusBild->count(), 6);
    istAktuell(QStringLiteral("Storno: Barverkauf an Kunde MEIER"), stelle);
    QCOMPARE(form->edKey->text(), datum);
    QCOMPARE(form->edSKonto->text(), QStringLiteral("3000"));
    QCOMPARE(form->edHKonto->text(), QStringLiteral("1000"));
    QCOMPARE(form->edBetrag->text(), QStringLiteral("250.00"));
    QVERIFY(form->AusBild->item(1)->text().contains(QStringLiteral("Barverkauf an Kunde MEIER")));
    QVERIFY(!form->edKey->isEnabled());
    QVERIFY(form->btstorno->isEnabled());
}

// The last booking of the journal: empty fields, no line selected.
void TestBuchform::letzteLoeschen()
{
    oeffnen(kunde());
    istAktuell(QStringLiteral("Zahlung Kunde Huber"), 4);
    boxen->antworten = {true};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(nummern(JournalLesen(jo)), QList<int>({1, 2, 3, 4}));
    QCOMPARE(form->AusBild->count(), 4);
    // The booking now last is current, shown and selected.
    istAktuell(QStringLiteral("B\u00dcROMATERIAL"), 3);
    QCOMPARE(form->edKey->text(), QStringLiteral("15.02.1997"));
    QCOMPARE(JouDatei[JouHaupt].Position, 3 * 172);
    // The focus coming back to the list keeps it (a list without a current
    // line would make its first line current).
    form->AusBild->setFocus(Qt::TabFocusReason);
    istAktuell(QStringLiteral("B\u00dcROMATERIAL"), 3);
    // It can be changed at once.
    klicken(form->btaend);
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Aendern"));
    taste(Qt::Key_Escape);
    // Closed and opened again, the window shows it as the end of the journal.
    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    istAktuell(QStringLiteral("B\u00dcROMATERIAL"), 3);
}

void TestBuchform::einzigeLoeschen()
{
    oeffnen(kundeMit(1));
    istAktuell(QStringLiteral("Buchung 1"), 0);
    boxen->antworten = {true};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(DateiLesen(jo).size(), size_t(0));
    QCOMPARE(form->AusBild->count(), 0);
    QCOMPARE(form->BildScroll->maximum(), 0);
    for (QWidget* f : felder())
        QCOMPARE(feldtext(f), QString());
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Es gibt noch keine Buchung."));
}

void TestBuchform::suchenText_data()
{
    QTest::addColumn<QString>("suchtext");
    QTest::addColumn<QList<int>>("gefunden");  // booking numbers, in order
    QTest::newRow("klein, zweimal in der Mitte") << "kunde" << QList<int>{2, 5};
    QTest::newRow("Umlaut klein findet Umlaut gross") << QStringLiteral("büro") << QList<int>{4};
    QTest::newRow("nichts") << "rechnung" << QList<int>{};
}

void TestBuchform::suchenText()
{
    QFETCH(QString, suchtext);
    QFETCH(QList<int>, gefunden);
    oeffnen(kunde());
    const auto jVorher = DateiLesen(jo);
    const QStringList texte = {"Miete Januar", "Barverkauf an Kunde MEIER", "Ware von Lieferant",
                               QStringLiteral("BÜROMATERIAL"), "Zahlung Kunde Huber"};
    // From the first booking, so that "nothing found" has one to go back to.
    zeileKlicken(0);
    klicken(form->btsuch);
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Suchen"));
    QVERIFY(form->edKey->isEnabled());
    for (QWidget* f : felder())
        setzen(f, QString());
    setzen(form->edText, suchtext);
    klicken(form->OKBtn);
    QVERIFY(!form->edKey->isEnabled());
    if (gefunden.isEmpty()) {
        QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine Buchung enthält \u201E%1\u201C.").arg(suchtext));
        istAktuell(texte[0], 0);
    } else {
        QCOMPARE(protokoll(), QString());
        istAktuell(texte[gefunden[0] - 1], gefunden[0] - 1);
        for (int i = 1; i < gefunden.size(); ++i) {
            klicken(form->btweiters);
            QCOMPARE(protokoll(), QString());
            istAktuell(texte[gefunden[i] - 1], gefunden[i] - 1);
        }
        // At the end: not found, the booking found last stays current.
        klicken(form->btweiters);
        QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine weitere Buchung enthält \u201E%1\u201C.").arg(suchtext));
        istAktuell(texte[gefunden.last() - 1], gefunden.last() - 1);
    }
    // "&Suchen" again shows the criteria of this search.
    klicken(form->btsuch);
    QCOMPARE(form->edText->currentText(), suchtext);
    QCOMPARE(form->edKey->text(), QString());
    klicken(form->CancelBtn);
    QVERIFY(!form->edKey->isEnabled());
    QVERIFY(!form->edText->currentText().isEmpty());
    // Searching writes nothing.
    QCOMPARE(DateiLesen(jo), jVorher);
}

void TestBuchform::suchenDatum_data()
{
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QList<int>>("gefunden");
    // The criteria that the message names: as the fields hold them after
    // their check (the date in full, a synonym as the account's number).
    QTest::addColumn<QString>("kriterien");
    QTest::newRow("Tag ohne Buchung, kurz getippt: ab dem nächsten") << "11.1.97"
                                                                     << ""
                                                                     << "" << QList<int>{4, 5} << "11.01.1997";
    QTest::newRow("nach dem letzten") << "02.03.1997"
                                      << ""
                                      << "" << QList<int>{} << "02.03.1997";
    QTest::newRow("Sollkonto als Synonym") << ""
                                           << "BUERO"
                                           << "" << QList<int>{1, 4} << "6000";
    QTest::newRow("Betrag") << ""
                            << ""
                            << "80" << QList<int>{3} << "80";
}

void TestBuchform::suchenDatum()
{
    QFETCH(QString, datum);
    QFETCH(QString, soll);
    QFETCH(QString, betrag);
    QFETCH(QList<int>, gefunden);
    QFETCH(QString, kriterien);
    oeffnen(kunde());
    const QStringList texte = {"Miete Januar", "Barverkauf an Kunde MEIER", "Ware von Lieferant",
                               QStringLiteral("BÜROMATERIAL"), "Zahlung Kunde Huber"};
    klicken(form->btsuch);
    for (QWidget* f : felder())
        setzen(f, QString());
    setzen(form->edKey, datum);
    setzen(form->edSKonto, soll);
    setzen(form->edBetrag, betrag);
    klicken(form->OKBtn);
    QVERIFY(!form->edKey->isEnabled());
    int letzte = 5;  // the booking current before
    if (gefunden.isEmpty()) {
        QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine Buchung enthält \u201E%1\u201C.").arg(kriterien));
    } else {
        for (int i = 0; i < gefunden.size(); ++i) {
            if (i > 0)
                klicken(form->btweiters);
            QCOMPARE(protokoll(), QString());
            istAktuell(texte[gefunden[i] - 1], gefunden[i] - 1);
        }
        letzte = gefunden.last();
        klicken(form->btweiters);
        QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine weitere Buchung enthält \u201E%1\u201C.").arg(kriterien));
    }
    istAktuell(texte[letzte - 1], letzte - 1);
}

void TestBuchform::leeresJournal()
{
    oeffnen(kundeMit(0));
    QCOMPARE(form->BildScroll->maximum(), 0);
    QCOMPARE(form->BildScroll->value(), 0);
    QCOMPARE(form->AusBild->count(), 0);
    QCOMPARE(form->AusBild->currentRow(), -1);
    for (QWidget* f : felder())
        QCOMPARE(feldtext(f), QString());
    klicken(form->btaend);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Es gibt noch keine Buchung."));
    QVERIFY(!form->edKey->isEnabled());
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Es gibt noch keine Buchung."));
    QVERIFY(!form->edKey->isEnabled());
    klicken(form->btweiters);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine weitere Buchung gefunden."));

    // The first booking.
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "2.1.97", .soll = "6000", .haben = "1000", .betrag = "12.5", .text = "Erste"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(JournalLesen(jo).size(), size_t(1));
    QCOMPARE(JournalLesen(jo)[0].nummer, 1);
    QCOMPARE(form->AusBild->count(), 1);
    istAktuell(QStringLiteral("Erste"), 0);
}

void TestBuchform::kontenGleich_data()
{
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("haben");
    QTest::newRow("beide leer") << ""
                                << "";
    QTest::newRow("Synonym und Nummer") << "BUERO"
                                        << "6000";
}

void TestBuchform::kontenGleich()
{
    QFETCH(QString, soll);
    QFETCH(QString, haben);
    oeffnen(kunde());
    const auto vorher = DateiLesen(kt);
    const auto jVorher = DateiLesen(jo);
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "2.2.97", .soll = soll, .haben = haben, .betrag = "10", .text = "Gleich"});
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Konto Soll und Haben sind gleich!"));
    boxen->antworten.clear();
    QVERIFY(form->edKey->isEnabled());
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
    QCOMPARE(form->edText->currentText(), QStringLiteral("Gleich"));
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(DateiLesen(kt), vorher);
    // Corrected, the same entry is booked.
    setzen(form->edHKonto, "1020");
    boxen->antworten = {false};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(nummern(JournalLesen(jo)), QList<int>({1, 2, 3, 6, 4, 5}));
}

void TestBuchform::feldfehler_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grund");  // in the status bar and the tool tip
    QTest::newRow("unbekanntes Sollkonto") << "edSKonto"
                                           << "9999"
                                           << "Konto 9999 gibt es nicht.";
    QTest::newRow("unbekanntes Habenkonto") << "edHKonto"
                                            << "XYZ"
                                            << "Konto XYZ gibt es nicht.";
    QTest::newRow("Datum vor der Eröffnung") << "edKey"
                                             << "31.12.1996"
                                             << "Das Datum liegt vor dem Eröffnungsdatum 01.01.1997.";
    QTest::newRow("ungültiges Datum") << "edKey"
                                      << "30.2.97"
                                      << "Kein gültiges Datum.";
    QTest::newRow("Datum leer") << "edKey"
                                << ""
                                << "Das Feld darf nicht leer sein.";
    QTest::newRow("unbekannter MWSt-Code") << "edMwstC"
                                           << "X9"
                                           << "MWSt-Code X9 gibt es nicht.";
    QTest::newRow("Betrag null") << "edBetrag"
                                 << "0"
                                 << "Der Betrag darf nicht 0 sein.";
    QTest::newRow("Betrag negativ") << "edBetrag"
                                    << "-5"
                                    << "Der Betrag darf nicht negativ sein.";
    QTest::newRow("Betrag leer") << "edBetrag"
                                 << ""
                                 << "Bitte einen Betrag eingeben.";
    QTest::newRow("Betrag mit acht Stellen") << "edBetrag"
                                             << "12345678"
                                             << "Kein gültiger Betrag: höchstens 7 Stellen vor dem Dezimalpunkt.";
    QTest::newRow("Betrag mit zwei Trennern nacheinander") << "edBetrag"
                                                           << "1''250"
                                                           << "Kein gültiger Betrag.";
    QTest::newRow("Text leer") << "edText"
                               << ""
                               << "Das Feld darf nicht leer sein.";
    QTest::newRow("Text mit Zeichen ausserhalb Windows-1252")
        << "edText" << QStringLiteral("Ω-Test") << QStringLiteral("Das Zeichen „Ω“ kann nicht gespeichert werden.");
    QTest::newRow("Beleg mit Leerzeichen") << "edBel"
                                           << "A 1"
                                           << "Nur Buchstaben (A–Z), Ziffern und „-“ sind erlaubt.";
}

// A field that breaks its rule turns red when it is left; OK does nothing.
void TestBuchform::feldfehler()
{
    QFETCH(QString, feld);
    QFETCH(QString, text);
    QFETCH(QString, grund);
    oeffnen(kunde());
    const auto vorher = DateiLesen(kt);
    const auto jVorher = DateiLesen(jo);
    klicken(form->bteing);
    setzen(form->edKey, "15.1.97");
    setzen(form->edSKonto, "6000");
    setzen(form->edHKonto, "1020");
    setzen(form->edBetrag, "10");
    setzen(form->edText, "Fehler");
    auto* w = form->findChild<QWidget*>(feld);
    QVERIFY(w);
    setzen(w, text);
    QVERIFY(!rot(w));
    taste(Qt::Key_Tab);
    QVERIFY(fokusfeld() != w);
    QVERIFY(rot(w));
    // Why, where the user looks.
    QCOMPARE(form->lbHinweis->text(), grund);
    QCOMPARE(w->toolTip(), grund);
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QVERIFY(rot(w));
    QCOMPARE(form->lbHinweis->text(), grund);
    QVERIFY(form->edKey->isEnabled());
    for (QWidget* f : felder())
        if (f != w)
            QVERIFY2(!rot(f), qPrintable(f->objectName()));
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(DateiLesen(kt), vorher);  // no account "??????" made
    // Corrected, it is booked.
    setzen(w,
           feld == "edKey"          ? "15.1.97"
               : feld == "edBetrag" ? "10"
               : feld == "edText"   ? "Fehler"
               : feld == "edSKonto" ? "6000"
               : feld == "edHKonto" ? "1020"
                                    : "");
    boxen->antworten = {false};
    klicken(form->OKBtn);
    QVERIFY(!rot(w));
    QCOMPARE(w->toolTip(), QString());
    QCOMPARE(form->lbHinweis->text(), QString());
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(JournalLesen(jo).size(), size_t(6));
}

void TestBuchform::schweizerBetrag_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<double>("betrag");
    QTest::newRow("Apostroph") << "1'250.50" << 1250.5;
    QTest::newRow("rechtes Anführungszeichen, wie gedruckt") << QStringLiteral("1’250.50") << 1250.5;
    QTest::newRow("Gruppen beliebig gesetzt") << "12'50.50" << 1250.5;
    QTest::newRow("sieben Stellen mit Komma") << "1'234'567,89" << 1234567.89;
}

// An amount with group separators, typed as the reports print it, is
// booked; the field shows it as stored.
void TestBuchform::schweizerBetrag()
{
    QFETCH(QString, eingabe);
    QFETCH(double, betrag);
    oeffnen(kunde());
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "15.1.97", .soll = "6000", .haben = "1020", .betrag = eingabe, .text = "Schweizer Betrag"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const auto j = JournalLesen(jo);
    QCOMPARE(j.size(), size_t(6));
    const auto neu = std::find_if(j.begin(), j.end(), [](const Satz& s) { return s.text == "Schweizer Betrag"; });
    QVERIFY(neu != j.end());
    QCOMPARE(neu->betrag, betrag);
    QCOMPARE(form->edBetrag->text(), Q(BetragFeld(betrag)));
}

// An account picked in the chooser (F4) takes the red mark away at once;
// the field needs not be left first.
void TestBuchform::kontoauswahlNimmtRotWeg()
{
    oeffnen(kunde());
    klicken(form->bteing);
    setzen(form->edSKonto, "9999");
    taste(Qt::Key_Tab);
    QVERIFY(rot(form->edSKonto));
    QCOMPARE(form->lbHinweis->text(), QStringLiteral("Konto 9999 gibt es nicht."));
    QTest::mouseClick(form->edSKonto, Qt::LeftButton);
    QCOMPARE(fokusfeld(), form->edSKonto);
    beimNaechstenDialog<TKtowahl>([&](TKtowahl* d) {
        QAbstractItemModel* m = d->ktotab->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QLatin1String("6000"))
                QTest::mouseClick(d->ktotab->viewport(), Qt::LeftButton, {},
                                  d->ktotab->visualRect(m->index(r, 2)).center());
        QTest::keyClick(d->ktotab, Qt::Key_Return);
        if (d->isVisible())
            d->OKBtn->click();
    });
    taste(Qt::Key_F4);
    wiederAktiv();
    QCOMPARE(form->edSKonto->text(), QStringLiteral("6000"));
    QCOMPARE(fokusfeld(), form->edSKonto);
    QVERIFY(!rot(form->edSKonto));
    QCOMPARE(form->edSKonto->toolTip(), QString());
    QCOMPARE(form->lbHinweis->text(), QString());
    QCOMPARE(form->lbSKonto->text(), QStringLiteral("Büro"));
    klicken(form->CancelBtn);
}

// The proposed document number is shown whole, as the header's counter
// has it; one longer than the journal's field holds is refused, not cut.
void TestBuchform::belegnummerGanz()
{
    oeffnen(kunde(), 123456789);
    klicken(form->bteing);
    QCOMPARE(form->edBel->text(), QStringLiteral("123456789"));
    setzen(form->edBetrag, "10");
    setzen(form->edText, "Lang");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QVERIFY(rot(form->edBel));
    QCOMPARE(form->lbHinweis->text(), QStringLiteral("Der Text ist zu lang: höchstens 8 Zeichen."));
    QCOMPARE(JournalLesen(jo).size(), size_t(5));
    klicken(form->CancelBtn);
    schliessen();

    // Eight digits fit and are used up.
    oeffnen(kunde(), 99999999);
    klicken(form->bteing);
    QCOMPARE(form->edBel->text(), QStringLiteral("99999999"));
    setzen(form->edBetrag, "10");
    setzen(form->edText, "Acht");
    boxen->antworten = {false};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(JournalLesen(jo).back().beleg, std::string("99999999"));
    int32_t naechste = 0;
    std::memcpy(&naechste, DateiLesen(ma).data() + 118, 4);
    QCOMPARE(naechste, 100000000);
}

void TestBuchform::kontoPanel_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saldo");
    QTest::newRow("Soll-Saldo") << "1020"
                                << "1020"
                                << "Bank"
                                << "5000.00 S";
    QTest::newRow("Haben-Saldo") << "2000"
                                 << "2000"
                                 << "Kreditoren"
                                 << "300.00 H";
    QTest::newRow("Saldo null") << "3000"
                                << "3000" << QStringLiteral("Erlöse") << "0.00  ";
    QTest::newRow("Synonym") << "KASSE"
                             << "1000"
                             << "Kasse"
                             << "500.00 S";
    QTest::newRow("leer: Sammelkonto") << ""
                                       << ""
                                       << "Sammelkonto"
                                       << "0.00  ";
}

void TestBuchform::kontoPanel()
{
    QFETCH(QString, eingabe);
    QFETCH(QString, nummer);
    QFETCH(QString, name);
    QFETCH(QString, saldo);
    oeffnen(kunde());
    // Booking 5 is shown: 1020 / 3000.
    QCOMPARE(form->lbSKonto->text(), QStringLiteral("Bank"));
    QCOMPARE(form->lbSSaldo->text(), QStringLiteral("5000.00 S"));
    QCOMPARE(form->lbHKonto->text(), QStringLiteral("Erlöse"));
    klicken(form->bteing);
    for (QWidget* f : {static_cast<QWidget*>(form->edSKonto), static_cast<QWidget*>(form->edHKonto)}) {
        QLabel* n = f == form->edSKonto ? form->lbSKonto : form->lbHKonto;
        QLabel* s = f == form->edSKonto ? form->lbSSaldo : form->lbHSaldo;
        setzen(f, "4000");
        taste(Qt::Key_Tab);
        QCOMPARE(n->text(), QStringLiteral("Warenaufwand"));
        setzen(f, eingabe);
        taste(Qt::Key_Tab);
        QCOMPARE(feldtext(f), nummer);
        QCOMPARE(n->text(), name);
        QCOMPARE(s->text(), saldo);
        // An unknown account leaves the panel as it was.
        setzen(f, "9999");
        taste(Qt::Key_Tab);
        QVERIFY(rot(f));
        QCOMPARE(n->text(), name);
        QCOMPARE(s->text(), saldo);
    }
}

void TestBuchform::rollbereich_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("maximum");
    QTest::newRow("eine") << 1 << 0;
    QTest::newRow("zwölf") << 12 << 0;
    QTest::newRow("dreizehn") << 13 << 1;
    QTest::newRow("dreissig") << 30 << 18;
}

// The list shows the end of the journal, twelve lines at most.
void TestBuchform::rollbereich()
{
    QFETCH(int, anzahl);
    QFETCH(int, maximum);
    oeffnen(kundeMit(anzahl));
    QCOMPARE(form->BildScroll->maximum(), maximum);
    QCOMPARE(form->BildScroll->value(), maximum);
    QCOMPARE(form->BildScroll->pageStep(), 12);
    QCOMPARE(form->Listenanfang(), maximum);
    QCOMPARE(form->AusBild->count(), std::min(anzahl, 12));
    istAktuell(QStringLiteral("Buchung %1").arg(anzahl), anzahl - 1 - maximum);
    for (int i = 0; i < form->AusBild->count(); ++i)
        QVERIFY(form->AusBild->item(i)->text().startsWith(QStringLiteral(" %1 ").arg(maximum + i + 1)));
    // A new booking at the end: the range grows and the list follows.
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "31.1.97", .betrag = "1", .text = "Neu"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const int neuMax = std::max(0, anzahl + 1 - 12);
    QCOMPARE(form->BildScroll->maximum(), neuMax);
    QCOMPARE(form->Listenanfang(), neuMax);
    istAktuell(QStringLiteral("Neu"), anzahl - neuMax);
}

void TestBuchform::pfeiltasten()
{
    oeffnen(kundeMit(13));
    QCOMPARE(form->Listenanfang(), 1);
    istAktuell(QStringLiteral("Buchung 13"), 11);
    QCOMPARE(fokus(), form->AusBild);

    // Home: the first booking of the journal is current, End the last.
    taste(Qt::Key_Home);
    QCOMPARE(form->Listenanfang(), 0);
    QCOMPARE(form->BildScroll->value(), 0);
    istAktuell(QStringLiteral("Buchung 1"), 0);
    QCOMPARE(form->edBetrag->text(), QStringLiteral("10.00"));
    QVERIFY(form->AusBild->item(0)->text().startsWith(QStringLiteral(" 1 ")));
    taste(Qt::Key_End);
    QCOMPARE(form->Listenanfang(), 1);
    istAktuell(QStringLiteral("Buchung 13"), 11);
    QCOMPARE(form->edBetrag->text(), QStringLiteral("130.00"));
    taste(Qt::Key_Home);
    istAktuell(QStringLiteral("Buchung 1"), 0);

    // Down inside the list moves the line, not the list.
    for (int zeile = 1; zeile <= 11; ++zeile) {
        taste(Qt::Key_Down);
        QCOMPARE(form->Listenanfang(), 0);
        istAktuell(QStringLiteral("Buchung %1").arg(zeile + 1), zeile);
    }

    // Down on the twelfth line scrolls by one, to the next booking.
    taste(Qt::Key_Down);
    QCOMPARE(form->Listenanfang(), 1);
    QCOMPARE(form->BildScroll->value(), 1);
    istAktuell(QStringLiteral("Buchung 13"), 11);
    QVERIFY(form->AusBild->item(0)->text().startsWith(QStringLiteral(" 2 ")));
    // At the end of the journal it does nothing.
    taste(Qt::Key_Down);
    QCOMPARE(form->Listenanfang(), 1);
    istAktuell(QStringLiteral("Buchung 13"), 11);

    // Up inside the list moves the line, not the list.
    for (int zeile = 10; zeile >= 0; --zeile) {
        taste(Qt::Key_Up);
        QCOMPARE(form->Listenanfang(), 1);
        istAktuell(QStringLiteral("Buchung %1").arg(zeile + 2), zeile);
    }
    // Up on the first line scrolls back by one.
    taste(Qt::Key_Up);
    QCOMPARE(form->Listenanfang(), 0);
    istAktuell(QStringLiteral("Buchung 1"), 0);
    taste(Qt::Key_Up);
    QCOMPARE(form->Listenanfang(), 0);
    istAktuell(QStringLiteral("Buchung 1"), 0);
    // Down inside the list does not scroll.
    taste(Qt::Key_Down);
    QCOMPARE(form->Listenanfang(), 0);
    istAktuell(QStringLiteral("Buchung 2"), 1);
}

void TestBuchform::blaettern()
{
    oeffnen(kundeMit(30));
    struct Schritt {
        Qt::Key taste;
        int anfang;
        int buchung;  // current afterwards
    };
    // Start: list from record 18, booking 30 on the last line.
    const Schritt schritte[] = {
        {Qt::Key_PageUp, 6, 18},                              // the booking fell out below: the last line's
        {Qt::Key_PageUp, 0, 12},    {Qt::Key_PageUp, 0, 12},  // no change at the start
        {Qt::Key_PageDown, 12, 13},                           // out above: the first line's
        {Qt::Key_PageDown, 18, 19},                           // clamped at the maximum
        {Qt::Key_PageDown, 18, 19}, {Qt::Key_Home, 0, 1},     // the first booking
        {Qt::Key_PageDown, 12, 13}, {Qt::Key_End, 18, 30},    // the last booking
        {Qt::Key_End, 18, 30},      {Qt::Key_Home, 0, 1},
    };
    for (const Schritt& s : schritte) {
        taste(s.taste);
        QCOMPARE(form->Listenanfang(), s.anfang);
        QCOMPARE(form->BildScroll->value(), s.anfang);
        istAktuell(QStringLiteral("Buchung %1").arg(s.buchung), s.buchung - 1 - s.anfang);
        QCOMPARE(form->AusBild->count(), 12);
        QVERIFY(form->AusBild->item(0)->text().startsWith(QStringLiteral(" %1 ").arg(s.anfang + 1)));
        QCOMPARE(fokus(), form->AusBild);
    }
}

// A click on a line, and the scroll bar moved by the user.
void TestBuchform::zeileUndRollbalken()
{
    oeffnen(kundeMit(30));
    zeileKlicken(4);
    istAktuell(QStringLiteral("Buchung 23"), 4);
    QCOMPARE(form->edBetrag->text(), QStringLiteral("230.00"));
    // Within view the booking stays current.
    form->BildScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(form->Listenanfang(), 17);
    istAktuell(QStringLiteral("Buchung 23"), 5);
    form->BildScroll->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(form->Listenanfang(), 5);
    istAktuell(QStringLiteral("Buchung 17"), 11);
    form->BildScroll->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(form->Listenanfang(), 0);
    istAktuell(QStringLiteral("Buchung 12"), 11);
    // A double click changes the booking.
    const QPoint punkt = form->AusBild->visualItemRect(form->AusBild->item(2)).center();
    QTest::mouseClick(form->AusBild->viewport(), Qt::LeftButton, {}, punkt);
    QTest::mouseDClick(form->AusBild->viewport(), Qt::LeftButton, {}, punkt);
    QVERIFY(form->edKey->isEnabled());
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Aendern"));
    QCOMPARE(form->edText->currentText(), QStringLiteral("Buchung 3"));
    QVERIFY(!form->BildScroll->isEnabled());
    klicken(form->CancelBtn);
    QVERIFY(form->BildScroll->isEnabled());
}

void TestBuchform::belegnummer_data()
{
    QTest::addColumn<int>("zaehler");      // next automatic number before
    QTest::addColumn<QString>("eingabe");  // "=": untouched, "#": 77 then SpeedButton2
    QTest::addColumn<QString>("beleg");    // stored
    QTest::addColumn<int>("danach");       // next automatic number after
    QTest::newRow("Vorschlag unverändert") << 100 << "="
                                           << "100" << 101;
    QTest::newRow("andere Nummer getippt") << 100 << "77"
                                           << "77" << 100;
    QTest::newRow("Vorschlag mit Knopf") << 100 << "#"
                                         << "100" << 101;
    QTest::newRow("ohne Zähler") << 0 << "="
                                 << "" << 0;
}

void TestBuchform::belegnummer()
{
    QFETCH(int, zaehler);
    QFETCH(QString, eingabe);
    QFETCH(QString, beleg);
    QFETCH(int, danach);
    oeffnen(kunde(), zaehler);
    klicken(form->bteing);
    QCOMPARE(form->edBel->text(), zaehler ? QString::number(zaehler) : QString());
    if (eingabe == "#") {
        setzen(form->edBel, "77");
        klicken(form->SpeedButton2);
        QCOMPARE(form->edBel->text(), QStringLiteral("100"));
    } else if (eingabe != "=") {
        setzen(form->edBel, eingabe);
    }
    setzen(form->edBetrag, "5");
    setzen(form->edText, "Beleg");
    boxen->antworten = {true};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(QString::fromStdString(JournalLesen(jo)[5].beleg), beleg);
    QCOMPARE(KopfLesen(ma).beleg, danach);
    // The next entry proposes the counter.
    QCOMPARE(form->edBel->text(), danach ? QString::number(danach) : QString());
    klicken(form->CancelBtn);
    QVERIFY(!form->edKey->isEnabled());
    klicken(form->bteing);
    QCOMPARE(form->edBel->text(), danach ? QString::number(danach) : QString());
    klicken(form->CancelBtn);
    // A change that keeps the stored number leaves the counter.
    klicken(form->btaend);
    setzen(form->edBetrag, "6");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QCOMPARE(KopfLesen(ma).beleg, danach);
}

// A booking entered today carries '*' in its line; after midnight not.
void TestBuchform::sternMarke()
{
    oeffnen(kunde());
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "1.3.97", .betrag = "7", .text = "Heute"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(form->AusBild->item(5)->text().startsWith(QStringLiteral("*6 ")));
    QVERIFY(form->AusBild->item(4)->text().startsWith(QStringLiteral(" 5 ")));
    form->hide();
    HeuteSetzen(DatumKodieren(2026, 12, 23) + 1.0 / 24);
    form->show();
    QVERIFY(form->AusBild->item(5)->text().startsWith(QStringLiteral(" 6 ")));
}

void TestBuchform::abbrechen()
{
    oeffnen(kunde());
    const auto jVorher = DateiLesen(jo);
    const auto kVorher = DateiLesen(kt);
    klicken(form->btaend);
    setzen(form->edBetrag, "1");
    setzen(form->edText, "Verworfen");
    klicken(form->CancelBtn);
    QVERIFY(!form->edKey->isEnabled());
    QCOMPARE(form->edBetrag->text(), QStringLiteral("999.95"));
    istAktuell(QStringLiteral("Zahlung Kunde Huber"), 4);
    // Escape in Edit acts as Abbruch and leaves the window open.
    klicken(form->bteing);
    setzen(form->edText, "Weg");
    taste(Qt::Key_Escape);
    QVERIFY(form->isVisible());
    QVERIFY(!form->edKey->isEnabled());
    istAktuell(QStringLiteral("Zahlung Kunde Huber"), 4);
    // OK in Browse does nothing.
    klicken(form->OKBtn);
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(DateiLesen(kt), kVorher);
    // Abbruch in Browse closes the window.
    klicken(form->CancelBtn);
    QVERIFY(!form->isVisible());
}

// A journal with six-digit date keys.
void TestBuchform::kurzesDatum()
{
    TestKunde k = kunde();
    for (TestBuchung& b : k.buchungen)
        b.datum = b.datum.substr(2);
    oeffnen(k);
    QCOMPARE(form->edKey->text(), QStringLiteral("01.03.97"));
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "10.1.1997", .soll = "6000", .haben = "1000", .betrag = "3", .text = "Kurz"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 6, 4, 5}));
    QCOMPARE(j[3].datum, std::string("970110"));
    QCOMPARE(form->edKey->text(), QStringLiteral("10.01.97"));
    QVERIFY(form->AusBild->item(3)->text().startsWith(QStringLiteral("*6      10.01.97")));
}

// With a comma as the user's decimal separator: fields, panels and list.
void TestBuchform::kommaAlsDezimaltrenner()
{
    struct Zurueck {
        ~Zurueck() { Dezimaltrenner = '.'; }
    } zurueck;
    Dezimaltrenner = ',';
    oeffnen(kunde());
    QCOMPARE(form->edBetrag->text(), QStringLiteral("999,95"));
    QCOMPARE(form->lbSSaldo->text(), QStringLiteral("5000,00 S"));
    QVERIFY(form->AusBild->item(4)->text().endsWith(QStringLiteral("       999,95")));
    QVERIFY(form->AusBild->item(4)->text().startsWith(QStringLiteral(" 5      01.03.97")));

    klicken(form->btaend);
    setzen(form->edBetrag, "1000,5");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QCOMPARE(JournalLesen(jo)[4].betrag, 1000.5);
    QCOMPARE(form->edBetrag->text(), QStringLiteral("1000,50"));
    QVERIFY(form->AusBild->item(4)->text().endsWith(QStringLiteral("      1000,50")));

    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "2.3.97", .soll = "", .haben = "1020", .betrag = "12,5", .text = "Rest"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QCOMPARE(JournalLesen(jo)[5].betrag, 12.5);
    QCOMPARE(form->lbSammelBetr->text(), QStringLiteral("12,50 S"));
}

// Opened as the main window does it, with exec().
void TestBuchform::modalGeoeffnet()
{
    QVERIFY(KundeOeffnen(*ordner, kunde()));
    jo = ordner->datei("Kunde.JO");
    TBuchForm fenster;
    SkriptHilfe hilfe;
    Hilfe* vorher = Dienste().hilfe;
    Dienste().hilfe = &hilfe;
    QStringList gesehen;
    beimNaechstenDialog<TBuchForm>([&](TBuchForm* f) {
        gesehen << f->windowTitle() << f->edText->currentText() << QString::number(f->AusBild->count());
        // F1 opens the window's help topic.
        QTest::keyClick(f->AusBild, Qt::Key_F1);
        QTest::mouseClick(f->btZurueck, Qt::LeftButton);
    });
    QCOMPARE(fenster.exec(), int(QDialog::Rejected));
    Dienste().hilfe = vorher;
    QCOMPARE(gesehen, QStringList({"Buchung: Holz & Co", "Zahlung Kunde Huber", "5"}));
    QCOMPARE(hilfe.themen, std::vector<int>({1020}));

    // "&Zurück" in Edit drops what was typed and closes.
    const auto jVorher = DateiLesen(jo);
    beimNaechstenDialog<TBuchForm>([&](TBuchForm* f) {
        QTest::mouseClick(f->bteing, Qt::LeftButton);
        f->edBetrag->setText(QStringLiteral("5"));
        f->edText->setEditText(QStringLiteral("Nie gebucht"));
        QVERIFY(f->btZurueck->isEnabled());
        QTest::mouseClick(f->btZurueck, Qt::LeftButton);
    });
    QCOMPARE(fenster.exec(), int(QDialog::Rejected));
    QCOMPARE(DateiLesen(jo), jVorher);
    // Shown again, it is in Browse at the end of the journal.
    beimNaechstenDialog<TBuchForm>([&](TBuchForm* f) {
        gesehen = QStringList{QString::number(f->edKey->isEnabled()), f->edText->currentText()};
        QTest::mouseClick(f->btZurueck, Qt::LeftButton);
    });
    fenster.exec();
    QCOMPARE(gesehen, QStringList({"0", "Zahlung Kunde Huber"}));
}

// The accelerators of the buttons and of the field labels, each letter
// taken once.
void TestBuchform::tastenkuerzel()
{
    oeffnen(kunde());
    // A button's accelerator clicks it after a short animation: each step
    // waits for what the click does.
    auto alt = [this](Qt::Key k) { QTest::keyClick(fokus() ? fokus() : form, k, Qt::AltModifier); };
    alt(Qt::Key_E);
    QTRY_COMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
    QCOMPARE(fokusfeld(), form->edKey);
    alt(Qt::Key_O);
    QTRY_COMPARE(fokusfeld(), form->edSKonto);
    alt(Qt::Key_H);
    QTRY_COMPARE(fokusfeld(), form->edHKonto);
    alt(Qt::Key_G);
    QTRY_COMPARE(fokusfeld(), form->edBetrag);
    alt(Qt::Key_X);
    QTRY_COMPARE(fokusfeld(), form->edText);
    alt(Qt::Key_M);
    QTRY_COMPARE(fokusfeld(), form->edMwstC);
    alt(Qt::Key_B);
    QTRY_COMPARE(fokusfeld(), form->edBel);
    alt(Qt::Key_U);
    QTRY_COMPARE(fokusfeld(), form->edKey);
    taste(Qt::Key_Escape);
    QCOMPARE(form->lbTitel->text(), QString());

    alt(Qt::Key_S);
    QTRY_COMPARE(form->lbTitel->text(), QStringLiteral("Suchen"));
    taste(Qt::Key_Escape);
    alt(Qt::Key_D);
    QTRY_COMPARE(form->lbTitel->text(), QStringLiteral("Dupliz."));
    taste(Qt::Key_Escape);
    alt(Qt::Key_A);
    QTRY_COMPARE(form->lbTitel->text(), QStringLiteral("Aendern"));
    taste(Qt::Key_Escape);
    QVERIFY(!form->edKey->isEnabled());
    boxen->antworten = {false};
    alt(Qt::Key_L);
    QTRY_COMPARE(boxen->Protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    boxen->gezeigt.clear();
    boxen->antworten = {false};
    alt(Qt::Key_T);
    QTRY_VERIFY(boxen->Protokoll().startsWith(QStringLiteral("JaNein: Die Buchung vom ")));
    boxen->gezeigt.clear();
    alt(Qt::Key_W);
    QTRY_COMPARE(boxen->Protokoll(), QStringLiteral("Fehler: Keine weitere Buchung gefunden."));
    boxen->gezeigt.clear();
    alt(Qt::Key_Z);
    QTRY_VERIFY(!form->isVisible());
}

// The standard texts are kept while browsing too: their button, or F4 in
// the list, opens them; what is saved is offered at once, and the window
// stays in Browse with the keyboard in the list.
void TestBuchform::vorgabetexteBeimBlaettern_data()
{
    QTest::addColumn<bool>("mitTaste");
    QTest::newRow("Knopf neben dem Text") << false;
    QTest::newRow("F4 in der Liste") << true;
}

void TestBuchform::vorgabetexteBeimBlaettern()
{
    QFETCH(bool, mitTaste);
    oeffnen(kunde());
    QCOMPARE(fokus(), form->AusBild);
    QString titel;
    imDialog<TTextListe>([&titel](TTextListe* t) {
        titel = t->windowTitle();
        tippen(t->edText, QStringLiteral("Miete Juni"));
        klicken(t->btEinfuegen);
        klicken(t->OKBtn);
    });
    if (mitTaste)
        taste(Qt::Key_F4);
    else
        klicken(form->SpeedButton5);
    QTRY_COMPARE(titel, QStringLiteral("Vorgabetext erfassen"));
    wiederAktiv();
    QVERIFY(form->edText->findText(QStringLiteral("Miete Juni")) >= 0);
    QVERIFY(!form->edKey->isEnabled());
    QVERIFY(form->bteing->isEnabled());
    QTRY_COMPARE(fokus(), form->AusBild);
}

// The calendar and the account chooser beside the fields.
void TestBuchform::hilfsknoepfe()
{
    oeffnen(kunde());
    // In Browse they do nothing (but the standard texts, which fill no field).
    for (QToolButton* b : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3, form->SpeedButton4})
        QVERIFY(!b->isEnabled());
    QVERIFY(form->SpeedButton5->isEnabled());
    klicken(form->bteing);
    for (QToolButton* b :
         {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3, form->SpeedButton4, form->SpeedButton5})
        QVERIFY(b->isEnabled());

    // The calendar opens on the field's date; the day picked replaces it.
    QDate gezeigt;
    beimNaechstenDialog<TKalForm>([&](TKalForm* k) {
        gezeigt = k->Kal1->selectedDate();
        k->Kal1->setSelectedDate(QDate(1997, 3, 14));
        QTest::mouseClick(k->OKBtn, Qt::LeftButton);
    });
    klicken(form->SpeedButton1);
    wiederAktiv();
    QCOMPARE(gezeigt, QDate(1997, 3, 1));
    QCOMPARE(form->edKey->text(), QStringLiteral("14.03.1997"));

    // The chooser starts on the field's account; the one chosen goes in.
    QString start;
    beimNaechstenDialog<TKtowahl>([&](TKtowahl* d) {
        QAbstractItemModel* m = d->ktotab->model();
        start = m->index(d->GewaehlteZeile() - 1, 0).data().toString();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QLatin1String("6000"))
                QTest::mouseClick(d->ktotab->viewport(), Qt::LeftButton, {},
                                  d->ktotab->visualRect(m->index(r, 2)).center());
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    klicken(form->SpeedButton3);
    wiederAktiv();
    QCOMPARE(start, QStringLiteral("1020"));
    QCOMPARE(form->edSKonto->text(), QStringLiteral("6000"));
    QCOMPARE(form->lbSKonto->text(), QStringLiteral("Büro"));
    QCOMPARE(form->lbSSaldo->text(), QStringLiteral("0.00  "));
    // Cancelled, the credit field stays.
    beimNaechstenDialog<TKtowahl>([&](TKtowahl* d) {
        start = d->ktotab->model()->index(d->GewaehlteZeile() - 1, 0).data().toString();
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    klicken(form->SpeedButton4);
    wiederAktiv();
    QCOMPARE(start, QStringLiteral("3000"));
    QCOMPARE(form->edHKonto->text(), QStringLiteral("3000"));

    // The document number button after a typed number.
    setzen(form->edBel, "9");
    klicken(form->SpeedButton2);
    QCOMPARE(form->edBel->text(), QStringLiteral("100"));

    setzen(form->edBetrag, "20");
    setzen(form->edText, "Hilfsknoepfe");
    boxen->antworten = {false};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const Satz s = JournalLesen(jo)[5];
    QCOMPARE(s.datum, std::string("19970314"));
    QCOMPARE(s.soll, std::string("6000"));
    QCOMPARE(s.haben, std::string("3000"));
    QCOMPARE(s.beleg, std::string("100"));
}

// A collective booking left open shows its rest when the window opens.
void TestBuchform::offenerRestBeimOeffnen()
{
    TestKunde k = kunde();
    k.sammelsaldo = -42.5;
    oeffnen(k);
    QVERIFY(form->Sammelpanel->isVisible());
    QCOMPARE(form->lbSammel->text(), QStringLiteral("Restbetrag/Sammelbuchung:"));
    QCOMPARE(form->lbSammelBetr->text(), QStringLiteral("42.50 H"));
    // The part that closes it.
    klicken(form->bteing);
    boxen->antworten = {false};
    kette({.datum = "2.3.97", .soll = "", .haben = "3000", .betrag = "42.50", .text = "Rest"});
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    QVERIFY(!form->Sammelpanel->isVisible());
    QCOMPARE(stand()["0"].saldo, 0.0);
}

// Whatever read fails while the window opens (the last booking, the list,
// the collective account, the account table, the panels), it is reported
// once the window stands, in Browse; a failed read that costs nothing (the
// one at the end of the account file) shows nothing.
void TestBuchform::lesefehlerBeimOeffnen()
{
    auto bild = [this] {
        QStringList b;
        for (int i = 0; i < form->AusBild->count(); ++i)
            b << form->AusBild->item(i)->text();
        for (QWidget* f : felder())
            b << feldtext(f);
        for (QLabel* l : {form->lbSKonto, form->lbSSaldo, form->lbHKonto, form->lbHSaldo})
            b << l->text();
        b << QString::number(form->edMwstC->count()) << QString::number(Kontentabelle.Anzahl);
        return b;
    };
    oeffnen(kunde());
    const QStringList richtig = bild();
    const int konten = Kontentabelle.Anzahl;
    schliessen();
    bool ohneFehler = false;
    int gemeldet = 0, tabelleKurz = 0;
    for (int n = 1; !ohneFehler && n < 100; ++n) {
        QVERIFY(MandantOeffnen());
        form = new TBuchForm;
        {
            Systemaufrufe sys;
            sys.preadFehlerBei = n;
            form->show();
            QVERIFY(QTest::qWaitForWindowActive(form));
            ohneFehler = !sys.fehlerAusgeloest;
        }
        const QString beiFehler = QStringLiteral("Lesefehler %1").arg(n);
        QVERIFY2(!form->edKey->isEnabled(), qPrintable(beiFehler));
        QCOMPARE(form->windowTitle(), QStringLiteral("Buchung: Holz & Co"));
        const QString p = protokoll();
        if (p.isEmpty()) {
            QVERIFY2(bild() == richtig, qPrintable(beiFehler + QStringLiteral(" nicht gemeldet")));
        } else {
            QVERIFY2(!ohneFehler, qPrintable(p));
            QCOMPARE(p, QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
            ++gemeldet;
            if (Kontentabelle.Anzahl < konten)
                ++tabelleKurz;
        }
        schliessen();
    }
    QVERIFY(ohneFehler);
    QVERIFY(gemeldet > 0);
    // The account table that could not be loaded whole is among them.
    QVERIFY(tabelleKurz > 0);
}

// What the search finds is brought into view.
void TestBuchform::suchenRolltListe()
{
    oeffnen(kundeMit(30));
    klicken(form->btsuch);
    for (QWidget* f : felder())
        setzen(f, QString());
    setzen(form->edText, "buchung 1");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QCOMPARE(form->Listenanfang(), 0);
    istAktuell(QStringLiteral("Buchung 1"), 0);
    for (int n = 10; n <= 19; ++n) {
        klicken(form->btweiters);
        QCOMPARE(protokoll(), QString());
        QCOMPARE(form->edText->currentText(), QStringLiteral("Buchung %1").arg(n));
    }
    QCOMPARE(form->Listenanfang(), 7);
    istAktuell(QStringLiteral("Buchung 19"), 11);
    klicken(form->btweiters);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine weitere Buchung enthält \u201Ebuchung 1\u201C."));
    istAktuell(QStringLiteral("Buchung 19"), 11);
    QCOMPARE(form->Listenanfang(), 7);
    // "&Weiters." goes on after the booking current now.
    zeileKlicken(3);
    istAktuell(QStringLiteral("Buchung 11"), 3);
    klicken(form->btweiters);
    istAktuell(QStringLiteral("Buchung 12"), 4);
}

// An entry that cannot be stored (the posting's first write to the account
// file, or the journal's first write, fails): reported, the window stays in
// Edit with the typed values, the list as it was; confirmed again once the
// disk takes it, the entry is booked once. Every other fault of an entry is
// tested on the booking commands.
void TestBuchform::journalFehlerEingabe_data()
{
    QTest::addColumn<bool>("journal");  // the journal's write fails, else the account file's
    QTest::newRow("Journal") << true;
    QTest::newRow("Kontodatei") << false;
}

void TestBuchform::journalFehlerEingabe()
{
    QFETCH(bool, journal);
    oeffnen(kunde());
    const auto vorher = stand();
    const auto jVorher = DateiLesen(jo);
    const auto kopfVorher = DateiLesen(ma);
    klicken(form->bteing);
    Systemaufrufe sys;
    sys.pwriteFehlerNurFd = journal ? JouDatei[JouHaupt].Datei->fd : KtoDatei[KtoHaupt].Datei->fd;
    sys.pwriteFehlerBei = 1;
    kette({.datum = "10.1.97", .soll = "6000", .haben = "1020", .betrag = "50", .text = "Fehlertest"});
    QVERIFY(sys.fehlerAusgeloest);
    QCOMPARE(protokoll(), voll(journal ? jo : kt));
    QVERIFY(form->edKey->isEnabled());
    QCOMPARE(form->Modus(), 'E');
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
    QCOMPARE(form->edKey->text(), QStringLiteral("10.01.1997"));
    QCOMPARE(form->edSKonto->text(), QStringLiteral("6000"));
    QCOMPARE(form->edBetrag->text(), QStringLiteral("50"));
    QCOMPARE(form->edText->currentText(), QStringLiteral("Fehlertest"));
    QCOMPARE(form->edBel->text(), QStringLiteral("100"));
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(staende(stand()), staende(vorher));
    QCOMPARE(DateiLesen(ma), kopfVorher);
    QCOMPARE(form->AusBild->count(), 5);

    // Once the disk takes it, the same entry is booked once.
    sys.pwriteFehlerBei = 0;
    boxen->antworten = {false};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 6, 4, 5}));
    QCOMPARE(j[3].beleg, std::string("100"));
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"16000", 50, 1}, {"11020", -50, 1}}));
    QCOMPARE(KopfLesen(ma).beleg, 101);
    QCOMPARE(form->AusBild->count(), 6);
    istAktuell(QStringLiteral("Fehlertest"), 3);
}

void TestBuchform::journalFehlerAendern_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("aenderungen");
    QTest::addColumn<QList<int>>("reihenfolge");
    QTest::addColumn<bool>("journal");   // the journal's write fails, else the account file's
    QTest::addColumn<int>("fehlerBei");  // that file's write that fails
    QTest::newRow("Betrag, an Ort und Stelle") << "edBetrag"
                                               << "1000"
                                               << "1020 0.05 0; 3000 -0.05 0" << QList<int>{1, 2, 3, 4, 5} << true << 1;
    QTest::newRow("Konto") << "edSKonto"
                           << "1000"
                           << "1020 -999.95 -1; 1000 999.95 1" << QList<int>{1, 2, 3, 4, 5} << true << 1;
    QTest::newRow("Datum, verschoben") << "edKey"
                                       << "2.1.97"
                                       << "" << QList<int>{5, 1, 2, 3, 4} << true << 1;
    // The old values are taken back (1020 and 3000 written), the new ones
    // cannot be posted (1000).
    QTest::newRow("Konto, die neuen Werte nicht gebucht")
        << "edSKonto"
        << "1000"
        << "1020 -999.95 -1; 1000 999.95 1" << QList<int>{1, 2, 3, 4, 5} << false << 3;
}

// A change that cannot be stored (its journal update, or the posting of
// the new values after the old ones were taken back): the old posting is
// back, the window stays in Edit.
void TestBuchform::journalFehlerAendern()
{
    QFETCH(QString, feld);
    QFETCH(QString, text);
    QFETCH(QString, aenderungen);
    QFETCH(QList<int>, reihenfolge);
    QFETCH(bool, journal);
    QFETCH(int, fehlerBei);
    oeffnen(kunde());
    const auto vorher = stand();
    const auto jVorher = DateiLesen(jo);
    const auto kopfVorher = DateiLesen(ma);
    klicken(form->btaend);
    auto* w = form->findChild<QWidget*>(feld);
    setzen(w, text);
    Systemaufrufe sys;
    sys.pwriteFehlerNurFd = journal ? JouDatei[JouHaupt].Datei->fd : KtoDatei[KtoHaupt].Datei->fd;
    sys.pwriteFehlerBei = fehlerBei;
    klicken(form->OKBtn);
    QVERIFY(sys.fehlerAusgeloest);
    QCOMPARE(protokoll(), voll(journal ? jo : kt));
    QVERIFY(form->edKey->isEnabled());
    QCOMPARE(form->Modus(), 'A');
    QCOMPARE(form->lbTitel->text(), QStringLiteral("Aendern"));
    QCOMPARE(feldtext(w), feld == "edKey" ? QStringLiteral("02.01.1997") : text);
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(staende(stand()), staende(vorher));
    QCOMPARE(DateiLesen(ma), kopfVorher);

    // Confirmed again, the change is posted once.
    sys.pwriteFehlerBei = 0;
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QVERIFY(!form->edKey->isEnabled());
    QCOMPARE(nummern(JournalLesen(jo)), reihenfolge);
    QCOMPARE(staende(stand()), staendeMit(vorher, aenderungenAus(aenderungen)));
    QCOMPARE(KopfLesen(ma).anzahl, 5);

    // Abbruch after a failed change restores the stored booking, and
    // changing it again posts from there.
    klicken(form->btaend);
    setzen(form->edBetrag, "1");
    sys.pwriteFehlerBei = fehlerBei;
    sys.pwritesFd = 0;
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), voll(journal ? jo : kt));
    klicken(form->CancelBtn);
    QCOMPARE(form->edBetrag->text(), feld == "edBetrag" ? QStringLiteral("1000.00") : QStringLiteral("999.95"));
    sys.pwriteFehlerBei = 0;
    klicken(form->btaend);
    setzen(form->edText, "Nachher");
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    QCOMPARE(staende(stand()), staendeMit(vorher, aenderungenAus(aenderungen)));
}

// A journal delete that fails after the posting was taken back.
void TestBuchform::journalFehlerLoeschen()
{
    oeffnen(kunde());
    const auto vorher = stand();
    const auto jVorher = DateiLesen(jo);
    zeileKlicken(1);
    Systemaufrufe sys;
    sys.pwriteFehlerNurFd = JouDatei[JouHaupt].Datei->fd;
    sys.pwriteFehlerBei = 1;
    boxen->antworten = {true};
    klicken(form->btloe);
    QVERIFY(sys.fehlerAusgeloest);
    QCOMPARE(protokoll(), "OkAbbruch: Datensatz wirklich löschen?\n" + voll(jo));
    QCOMPARE(DateiLesen(jo), jVorher);
    QCOMPARE(staende(stand()), staende(vorher));
    QCOMPARE(KopfLesen(ma).anzahl, 5);
    QCOMPARE(form->AusBild->count(), 5);
    istAktuell(QStringLiteral("Barverkauf an Kunde MEIER"), 1);
    QVERIFY(!form->edKey->isEnabled());

    // Again without the fault: deleted, the balances back.
    sys.pwriteFehlerBei = 0;
    boxen->antworten = {true};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(nummern(JournalLesen(jo)), QList<int>({1, 3, 4, 5}));
    QCOMPARE(staende(stand()), staendeMit(vorher, {{"11000", -250, -1}, {"13000", 250, -1}}));
}

// A delete that shortens the journal to twelve: the list no longer scrolls.
void TestBuchform::loeschenVerkleinertBereich()
{
    oeffnen(kundeMit(13));
    QCOMPARE(form->BildScroll->maximum(), 1);
    zeileKlicken(5);
    istAktuell(QStringLiteral("Buchung 7"), 5);
    boxen->antworten = {true};
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("OkAbbruch: Datensatz wirklich löschen?"));
    QCOMPARE(form->BildScroll->maximum(), 0);
    QCOMPARE(form->Listenanfang(), 0);
    QCOMPARE(form->AusBild->count(), 12);
    istAktuell(QStringLiteral("Buchung 8"), 6);
    QVERIFY(form->AusBild->item(0)->text().startsWith(QStringLiteral(" 1 ")));
}

// A record whose Status is not 3 can be neither changed nor deleted.
void TestBuchform::ungespeicherterSatz()
{
    TestKunde k = kunde();
    k.buchungen[2].status = 1;
    const std::vector<uint8_t> b = JournalBytes(k.buchungen);
    oeffnen(k, 0);
    const auto kVorher = DateiLesen(kt);
    zeileKlicken(2);
    istAktuell(QStringLiteral("Ware von Lieferant"), 2);
    klicken(form->btaend);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine gespeicherte Buchung ausgewählt."));
    QVERIFY(!form->edKey->isEnabled());
    klicken(form->btloe);
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Keine gespeicherte Buchung ausgewählt."));
    QCOMPARE(DateiLesen(jo), b);
    QCOMPARE(DateiLesen(kt), kVorher);
    // A duplicate of it is a booking of its own.
    klicken(form->btdupl);
    boxen->antworten = {};
    klicken(form->OKBtn);
    QCOMPARE(protokoll(), QString());
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 6, 4, 5}));
    QCOMPARE(j[3].status, int16_t(3));
}

void TestBuchform::maximalLaengen_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<int>("laenge");
    QTest::newRow("Datum") << "edKey" << 10;
    QTest::newRow("Beleg") << "edBel" << 6;
    QTest::newRow("MWSt-Code") << "edMwstC" << 3;
    QTest::newRow("Soll-Konto") << "edSKonto" << 10;
    QTest::newRow("Haben-Konto") << "edHKonto" << 10;
    QTest::newRow("Betrag") << "edBetrag" << 13;
    QTest::newRow("Text") << "edText" << 42;
}

// A field takes no more characters than its record field holds.
void TestBuchform::maximalLaengen()
{
    QFETCH(QString, feld);
    QFETCH(int, laenge);
    oeffnen(kunde());
    klicken(form->bteing);
    auto* w = form->findChild<QWidget*>(feld);
    QVERIFY(w);
    setzen(w, QString(laenge + 5, QLatin1Char('7')));
    QCOMPARE(feldtext(w), QString(laenge, QLatin1Char('7')));
    klicken(form->CancelBtn);
}

// The date field holds the date of the booking shown when an entry or a
// change begins; a date typed at once replaces it (the field's text is
// selected), and the booking is posted on the typed date. After "Weitere
// Buchung?" the box is a real one, answered with the keyboard: the window
// gets the focus back from it.
void TestBuchform::getipptesDatum_data()
{
    QTest::addColumn<QString>("weg");
    QTest::addColumn<QString>("vorher");  // the date in the field
    QTest::addColumn<int>("nummer");      // the booking that gets the typed date
    QTest::addColumn<int>("anzahl");      // bookings in the journal afterwards
    QTest::newRow("Eingabe") << "Eingabe"
                             << "01.03.1997" << 6 << 6;
    QTest::newRow("Weitere Buchung? Ja") << "Weitere"
                                         << "10.01.1997" << 7 << 7;
    QTest::newRow("Aendern") << "Aendern"
                             << "10.01.1997" << 2 << 5;
}

void TestBuchform::getipptesDatum()
{
    QFETCH(QString, weg);
    QFETCH(QString, vorher);
    QFETCH(int, nummer);
    QFETCH(int, anzahl);
    oeffnen(kunde());
    QtMeldungen echteBoxen;
    Meldungen* skript = nullptr;
    if (weg == QLatin1String("Aendern")) {
        zeileKlicken(1);
        klicken(form->btaend);
    } else {
        klicken(form->bteing);
    }
    if (weg == QLatin1String("Weitere")) {
        skript = BoxenSetzen(&echteBoxen);
        imDialog<QMessageBox>([](QMessageBox* m) {
            QCOMPARE(m->text(), QStringLiteral("Eingabe gebucht.   Weitere Buchung?"));
            QTest::keyClick(m, Qt::Key_Return);  // "Ja", the default button
        });
        kette({.datum = "10.1.97", .betrag = "5", .text = "Erste"});
        // The program has put the focus into the date field while the box
        // was in front; the window gets it back when it is active again.
        QCOMPARE(form->lbTitel->text(), QStringLiteral("Eingabe"));
        wiederAktiv();
    }
    QTRY_COMPARE(fokus(), form->edKey);
    QCOMPARE(form->edKey->text(), vorher);
    QCOMPARE(form->edKey->selectedText(), vorher);
    tippen(QStringLiteral("15.2.97"));
    QCOMPARE(form->edKey->text(), QStringLiteral("15.2.97"));

    if (weg == QLatin1String("Weitere")) {
        imDialog<QMessageBox>([](QMessageBox* m) { QTest::keyClick(m, Qt::Key_Escape); });  // "Nein"
        kette({.betrag = "7", .text = "Zweite"});
        BoxenSetzen(skript);
    } else if (weg == QLatin1String("Eingabe")) {
        boxen->antworten = {false};
        kette({.betrag = "7", .text = "Neu"});
        QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    } else {
        kette({});
    }
    QVERIFY(!form->edKey->isEnabled());
    QCOMPARE(form->edKey->text(), QStringLiteral("15.02.1997"));
    const auto j = JournalLesen(jo);
    QCOMPARE(j.size(), size_t(anzahl));
    QStringList datum;
    for (const Satz& b : j)
        if (b.nummer == nummer)
            datum << QString::fromStdString(b.datum);
    QCOMPARE(datum, QStringList({"19970215"}));
    if (weg == QLatin1String("Weitere"))
        QCOMPARE(j[3].datum + " " + j[3].text, std::string("19970110 Erste"));
}

// F4 in a field clicks the button beside it; the tool tips name the key.
void TestBuchform::feldtaste_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("tipp");
    QTest::addColumn<QString>("erwartet");  // the helper opened, on what
    QTest::newRow("Datum: Kalender") << "edKey"
                                     << "SpeedButton1"
                                     << "Datum auswählen (F4)"
                                     << "TKalForm 01.03.1997";
    QTest::newRow("Beleg: automatische Nummer") << "edBel"
                                                << "SpeedButton2"
                                                << "automatische Belegnummer (F4)"
                                                << "edBel 100";
    QTest::newRow("Soll-Konto: Kontoauswahl") << "edSKonto"
                                              << "SpeedButton3"
                                              << "Konto auswählen (F4)"
                                              << "TKtowahl 1020";
    QTest::newRow("Haben-Konto: Kontoauswahl") << "edHKonto"
                                               << "SpeedButton4"
                                               << "Konto auswählen (F4)"
                                               << "TKtowahl 3000";
    QTest::newRow("Text: Vorgabetexte") << "edText"
                                        << "SpeedButton5"
                                        << "Vorgabetext erfassen (F4)"
                                        << "TTextListe Vorgabetext erfassen";
}

void TestBuchform::feldtaste()
{
    QFETCH(QString, feld);
    QFETCH(QString, knopf);
    QFETCH(QString, tipp);
    QFETCH(QString, erwartet);
    oeffnen(kunde());
    auto* f = form->findChild<QWidget*>(feld);
    auto* b = form->findChild<QToolButton*>(knopf);
    QVERIFY(f && b);
    QCOMPARE(b->toolTip(), tipp);
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    klicken(form->bteing);
    setzen(f, feld == QLatin1String("edBel") ? QStringLiteral("9") : feldtext(f));
    QString gesehen;
    if (feld != QLatin1String("edBel")) {
        imDialog<QDialog>([&](QDialog* d) {
            gesehen = d->objectName() + " ";
            if (auto* k = qobject_cast<TKalForm*>(d))
                gesehen += k->Kal1->selectedDate().toString(QStringLiteral("dd.MM.yyyy"));
            if (auto* w = qobject_cast<TKtowahl*>(d))
                gesehen += w->ktotab->model()->index(w->GewaehlteZeile() - 1, 0).data().toString();
            if (qobject_cast<TTextListe*>(d))
                gesehen += d->windowTitle();
            d->reject();
        });
    }
    taste(Qt::Key_F4);
    if (feld == QLatin1String("edBel"))
        gesehen = feld + " " + form->edBel->text();
    QTRY_COMPARE(gesehen, erwartet);
    wiederAktiv();
    // The entry goes on in the field.
    QCOMPARE(fokusfeld(), f);
    QVERIFY(form->edKey->isEnabled());
}

// Alt+R starts the calculator, in Browse and in Edit, and types nothing.
void TestBuchform::rechnertaste_data()
{
    QTest::addColumn<bool>("imEdit");
    QTest::newRow("in der Liste") << false;
    QTest::newRow("im Feld Betrag") << true;
}

void TestBuchform::rechnertaste()
{
    QFETCH(bool, imEdit);
    oeffnen(kunde());
    SkriptStarter starter;
    Programmstarter* vorher = Dienste().starter;
    Dienste().starter = &starter;
    const QByteArray rechnerVorher = qgetenv("FIBU_RECHNER");
    qputenv("FIBU_RECHNER", "testrechner");
    QCOMPARE(form->SpeedButton6->toolTip(), QStringLiteral("Taschenrechner (Alt+R)"));
    if (imEdit) {
        klicken(form->bteing);
        setzen(form->edBetrag, QStringLiteral("12"));
    }
    QCOMPARE(fokus(), imEdit ? static_cast<QWidget*>(form->edBetrag) : form->AusBild);
    taste(Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(starter.gestartet, QStringList({"testrechner"}));
    QCOMPARE(form->edBetrag->text(), imEdit ? QStringLiteral("12") : QStringLiteral("999.95"));
    QCOMPARE(form->edKey->isEnabled(), imEdit);
    Dienste().starter = vorher;
    if (rechnerVorher.isNull())
        qunsetenv("FIBU_RECHNER");
    else
        qputenv("FIBU_RECHNER", rechnerVorher);
}

// The booking text is what was typed: the standard texts are offered in
// the field's list, nothing typed is completed from them.
void TestBuchform::textWieGetippt_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<int>("pfeilAb");  // Down keys after typing: the list's next text
    QTest::addColumn<QString>("text");
    QTest::newRow("Anfang eines Vorgabetextes") << "Miete" << 0 << "Miete";
    QTest::newRow("klein geschrieben") << QStringLiteral("miete geschäft") << 0 << QStringLiteral("miete geschäft");
    QTest::newRow("ein Buchstabe") << "B" << 0 << "B";
    QTest::newRow("Vorgabetext mit Pfeil ab gewählt") << "" << 2 << QStringLiteral("Miete Geschäft");
}

void TestBuchform::textWieGetippt()
{
    QFETCH(QString, getippt);
    QFETCH(int, pfeilAb);
    QFETCH(QString, text);
    oeffnen(kunde());
    form->edText->clear();
    form->edText->addItems({QStringLiteral("Büromaterial"), QStringLiteral("Miete Geschäft")});
    klicken(form->bteing);
    setzen(form->edBetrag, QStringLiteral("12"));
    QTest::mouseClick(form->edText->lineEdit(), Qt::LeftButton);
    QCOMPARE(fokusfeld(), form->edText);
    tippen(getippt);
    QCOMPARE(form->edText->currentText(), getippt);
    QVERIFY(!form->edText->lineEdit()->hasSelectedText());
    for (int i = 0; i < pfeilAb; ++i)
        taste(Qt::Key_Down);
    QCOMPARE(form->edText->currentText(), text);
    boxen->antworten = {false};
    taste(Qt::Key_Return);
    QCOMPARE(protokoll(), QStringLiteral("JaNein: Eingabe gebucht.   Weitere Buchung?"));
    const auto j = JournalLesen(jo);
    QCOMPARE(j.size(), size_t(6));
    QCOMPARE(j[5].nummer, 6);
    QCOMPARE(QString::fromLatin1(B(j[5].text)), text);
}

// Each column title stands over its column: the title's first letter
// where the column's first character is drawn (the fixture's values begin
// with the titles' letters where the column can hold a letter), the end
// of "Betrag" where the amount ends.
void TestBuchform::kopfUeberSpalten_data()
{
    QTest::addColumn<int>("spalte");
    QTest::newRow("Nummer") << 0;
    QTest::newRow("Datum") << 1;
    QTest::newRow("Beleg") << 2;
    QTest::newRow("Soll") << 3;
    QTest::newRow("Text") << 5;
    QTest::newRow("Betrag") << 6;
}

void TestBuchform::kopfUeberSpalten()
{
    QFETCH(int, spalte);
    TestKunde k = kunde();
    // The first line is not the current one (the current line is drawn in
    // the highlight colours).
    k.buchungen = {{"19970105", "S1", "1020", 1234.50, "", "Telefon", 1},
                   {"19970106", "6000", "1020", 1, "", "Zweite", 2}};
    k.buchungen[0].beleg = "B1";
    oeffnen(k, 0);
    QCOMPARE(form->AusBild->item(0)->text(),
             QStringLiteral(" 1      05.01.97 B1     S1        /1020       Telefon                         1234.50"));

    QWidget* bereich = form->Header1->parentWidget();
    const QImage bild = bereich->grab().toImage();
    const QRect kopf = form->Header1->geometry();
    const QRect erste = form->AusBild->visualItemRect(form->AusBild->item(0));
    const QRect zeile(form->AusBild->viewport()->mapTo(bereich, erste.topLeft()), erste.size());
    const int links = kopf.left() + form->Header1->sectionViewportPosition(spalte);
    const QRect titel(links + 1, kopf.top() + 2, form->Header1->sectionSize(spalte) - 2, kopf.height() - 4);
    if (spalte == 6) {
        // Right-aligned: the title ends where the amount ends.
        const int ende = letzteTinte(bild, titel);
        QVERIFY(ende > 0);
        QVERIFY2(qAbs(letzteTinte(bild, zeile) - ende) <= 1,
                 qPrintable(QStringLiteral("Titel bis %1, Betrag bis %2").arg(ende).arg(letzteTinte(bild, zeile))));
        return;
    }
    const int anfang = ersteTinte(bild, titel);
    QVERIFY(anfang > 0);
    // The column's first character: the first ink from just before the
    // title on, with nothing drawn in the gap before it.
    const QRect luecke(anfang - 4, zeile.top(), 3, zeile.height());
    QCOMPARE(ersteTinte(bild, luecke), -1);
    const int text = ersteTinte(bild, QRect(anfang - 1, zeile.top(), 40, zeile.height()));
    QVERIFY2(qAbs(text - anfang) <= 1, qPrintable(QStringLiteral("Titel ab %1, Spalte ab %2").arg(anfang).arg(text)));
}

// The header is as wide as the list, also in a wider window.
void TestBuchform::kopfBisRand()
{
    oeffnen(kunde());
    for (int breiter : {0, 150}) {
        form->resize(form->width() + breiter, form->height());
        QTRY_COMPARE(form->AusBild->width(), form->Header1->width());
        QCOMPARE(form->Header1->x(), form->AusBild->x());
        QHeaderView* h = form->Header1;
        QCOMPARE(h->count(), 7);
        for (int i = 1; i < h->count(); ++i)
            QCOMPARE(h->sectionViewportPosition(i), h->sectionViewportPosition(i - 1) + h->sectionSize(i - 1));
        QVERIFY(h->sectionViewportPosition(0) >= 0);
        QCOMPARE(h->sectionViewportPosition(6) + h->sectionSize(6), form->AusBild->width());
    }
}

QTEST_MAIN(TestBuchform)
#include "tst_buchform.moc"
