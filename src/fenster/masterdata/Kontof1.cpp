/*
 * Supplies the account-specific part of the record browser: the edit fields, their traffic with
 * the record buffer, and the calls into the account functions that check, write and delete.
 * Anzeigen unpacks the buffer into the widgets. On the way back Vorbereiten first takes the option
 * choices into art, kat and typ, then Eintrag gathers these and the field texts for Speichern or
 * Schreiben. Beside the records runs summe, the total of the opening balances, which Geladen
 * builds up while the list fills and which is shown again after each write or deletion.
 */
#include "masterdata/Kontof1.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Feldart.h"
#include "common/MsgText.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Texte.h"
#include "records/Satzarten.h"

namespace {

// The account number: kind 203 has no content check of its own, the
// number is only required (except while searching).
constexpr int nummerTag(bool pflicht) { return Pflicht(faMwstCode, pflicht); }

// Builds a box of radio buttons whose ids are the positions in eintraege, counted from 0. The
// callers translate these ids to and from stored codes, so changing the order of the entries
// changes what a choice means. The button group belongs to the box and is handed back through
// wahl.
QGroupBox* gruppe(QWidget* eltern, const char* name, const QString& titel, const QStringList& eintraege,
                  QButtonGroup*& wahl)
{
    auto* g = new QGroupBox(titel, eltern);
    g->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(g);
    l->setSpacing(2);
    wahl = new QButtonGroup(g);
    for (int i = 0; i < eintraege.size(); ++i) {
        auto* r = new QRadioButton(eintraege[i], g);
        wahl->addButton(r, i);
        l->addWidget(r);
    }
    // One button is checked from the start, so checkedId() always names an entry. The list must
    // hold at least one, or button(0) would be null.
    wahl->button(0)->setChecked(true);
    return g;
}

QString summenText(double summe) { return QStringLiteral("Anfangsbestand-Saldo:  ") + Q(BetragListe(summe)); }

double betragAusFeld(const QLineEdit* e)
{
    // An empty field counts as 0 without being parsed.
    return e->text().isEmpty() ? 0 : BetragLesen(AnsiBytes(e->text()).value_or(std::string()));
}

}  // namespace

TKontoForm::TKontoForm(QWidget* eltern) : TBrowserForm(eltern, true)
{
    setObjectName(QStringLiteral("TKontoForm"));
    setWindowTitle(QStringLiteral("Stammdaten Konto"));
    auto* raster = new QGridLayout(Eingabe);
    raster->setContentsMargins(0, 0, 0, 0);
    auto beschriftung = [this](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, Eingabe);
        // The buddy makes the letter after "&" in the label move the focus to the field.
        l->setBuddy(w);
        return l;
    };
    // Typing takes the master's 8 characters; the record holds 10, as an
    // import may bring them, and such a number is shown and kept whole.
    edKey = Eingabefeld(Eingabe, "edKey", nummerTag(true), 8, feld::konto::NummerLaenge - 1);
    QFont fett = edKey->font();
    fett.setBold(true);
    edKey->setFont(fett);
    edSynonym = Eingabefeld(Eingabe, "edSynonym", faText, 6, feld::konto::SynonymLaenge - 1);
    // The names are texts: a character that Windows-1252 cannot hold marks
    // the field instead of losing the name when it is stored.
    edBez = Eingabefeld(Eingabe, "edBez", faText, 25, feld::konto::BezeichnungLaenge - 1);
    edBez2 = Eingabefeld(Eingabe, "edBez2", faText, 25, feld::konto::BezeichnungLaenge - 1);
    edBetrVj = Eingabefeld(Eingabe, "edBetrVj", faBetrag, 13, 0);
    edBetrb = Eingabefeld(Eingabe, "edBetrb", faBetrag, 13, 0);
    edBetrbz = Eingabefeld(Eingabe, "edBetrbz", faBetrag, 13, 0);
    for (QLineEdit* e : {edBetrVj, edBetrb, edBetrbz})
        e->setAlignment(Qt::AlignRight);
    raster->addWidget(beschriftung(QStringLiteral("&Kontonummer"), edKey), 0, 0);
    raster->addWidget(edKey, 0, 1);
    raster->addWidget(beschriftung(QStringLiteral("S&ynonym"), edSynonym), 1, 0);
    raster->addWidget(edSynonym, 1, 1);
    raster->addWidget(beschriftung(QStringLiteral("&Bezeichnung"), edBez), 2, 0);
    raster->addWidget(edBez, 2, 1);
    raster->addWidget(edBez2, 3, 1);
    raster->addWidget(beschriftung(QStringLiteral("&Vorjahres-Saldo"), edBetrVj), 4, 0);
    raster->addWidget(edBetrVj, 4, 1);
    raster->addWidget(beschriftung(QStringLiteral("Budget-Ak&tuell"), edBetrb), 5, 0);
    raster->addWidget(edBetrb, 5, 1);
    raster->addWidget(beschriftung(QStringLiteral("Budget-Z&ukunft"), edBetrbz), 6, 0);
    raster->addWidget(edBetrbz, 6, 1);
    // Each letter once in the dialog, the command bar's included: the
    // group kinds are reached through "K&onto-Art" and the arrows.
    KtoKat = gruppe(Eingabe, "KtoKat", QStringLiteral("Konto-Kategorie"),
                    {QStringLiteral("Akt&iv"), QStringLiteral("&Passiv"), QStringLiteral("Au&fwand"),
                     QStringLiteral("Ertra&g"), QStringLiteral("&Hilfskonto")},
                    KtoKatWahl);
    KtoArt = gruppe(Eingabe, "KtoArt", QStringLiteral("K&onto-Art"),
                    {QStringLiteral("&normales Konto"), QStringLiteral("Lee&r /Titel"), QStringLiteral("Gruppe A"),
                     QStringLiteral("Gruppe B"), QStringLiteral("Gruppe C"), QStringLiteral("Gruppe D"),
                     QStringLiteral("Gruppe E")},
                    KtoArtWahl);
    // The groups stand beside the seven field rows 0 to 6, and the sum panel lies below in row 7
    // across all four columns. Another field row means changing both spans and the panel's row.
    raster->addWidget(KtoKat, 0, 2, 7, 1);
    raster->addWidget(KtoArt, 0, 3, 7, 1);
    lbBilSal = new QLabel(Eingabe);
    lbBilSal->setObjectName(QStringLiteral("lbBilSal"));
    // A label does not paint its own background by default; without this the yellow set below
    // would not show.
    lbBilSal->setAutoFillBackground(true);
    QPalette gelb = lbBilSal->palette();
    gelb.setColor(QPalette::Window, QColor(255, 255, 0));
    lbBilSal->setPalette(gelb);
    lbBilSal->setMargin(4);
    // The panel keeps its room while hidden: the list above it keeps its
    // height, and its top line stays where it is when the sum comes or goes.
    QSizePolicy platz = lbBilSal->sizePolicy();
    platz.setRetainSizeWhenHidden(true);
    lbBilSal->setSizePolicy(platz);
    // The text is set although the panel starts hidden, because the room kept for it is measured
    // from its contents.
    lbBilSal->setText(summenText(0));
    lbBilSal->hide();
    raster->addWidget(lbBilSal, 7, 0, 1, 4);
    setTabOrder(edKey, edSynonym);
    setTabOrder(edSynonym, edBez);
    setTabOrder(edBez, edBez2);
    setTabOrder(edBez2, edBetrVj);
    setTabOrder(edBetrVj, edBetrb);
    setTabOrder(edBetrb, edBetrbz);
    // Has to follow the creation of the fields and groups, since it works on the finished edit
    // area.
    Fertigstellen();
    HilfeTaste(this, 1040);
    resize(820, 600);
}

// The methods below reach the record through this one, so showing, storing, checking and deleting
// all work on the same control block and its buffer.
tDmsDatei& TKontoForm::Datei() { return KtoDatei[KtoHaupt]; }
int32_t TKontoForm::Satzlaenge() const { return tKonto::Laenge; }

int TKontoForm::Zugehoerigkeit(const uint8_t* satz) const { return KontoZugehoerigkeit(satz); }

QString TKontoForm::Zeile(const uint8_t* satz) const { return AnsiText(KontoListenzeile(tKonto::Lesen(satz))); }

// Adds one contribution per record read, so the total is ready with the list and needs no second
// pass over the file.
void TKontoForm::Geladen(const uint8_t* satz) { summe += Eroeffnungsbeitrag(tKonto::Lesen(satz)); }

void TKontoForm::SummeAnzeigen()
{
    lbBilSal->setText(summenText(summe));
    // The panel appears only while the opening balances do not cancel out: 500.00 against -500.00
    // hides it. IstNull is asked instead of comparing with 0, since sums in binary floating point
    // can leave a tiny rest (0.1 + 0.2 - 0.3 is not exactly 0).
    lbBilSal->setVisible(!IstNull(summe));
}

void TKontoForm::Anzeigen()
{
    const tKontoEingabe k = KontoAnzeige(Datei().Puffer);
    edKey->setText(AnsiText(k.Nummer));
    edSynonym->setText(AnsiText(k.Synonym));
    edBez->setText(AnsiText(k.Bezeichnung1));
    edBez2->setText(AnsiText(k.Bezeichnung2));
    edBetrVj->setText(Q(BetragFeld(k.Vorjahr)));
    edBetrb->setText(Q(BetragFeld(k.Budget)));
    edBetrbz->setText(Q(BetragFeld(k.BudgetZukunft)));
    // The stored code is turned into a button id first. The result must be an id given out in
    // gruppe, as button() returns null for others.
    KtoKatWahl->button(KategorieWahl(k.Kategorie))->setChecked(true);
    KtoArtWahl->button(KontotypWahl(k.Kontotyp))->setChecked(true);
}

// Must run before Eintrag, which reads art, kat and typ and not the option buttons. A choice made
// after this call has no effect on the entry until it runs again.
void TKontoForm::Vorbereiten()
{
    art = kontoart::Konto;
    kat = KategorieAusWahl(KtoKatWahl->checkedId());
    typ = KontotypAusWahl(KtoArtWahl->checkedId());
    // The mark of an earlier check goes; the number is required unless searching.
    TagSetzen(edKey, nummerTag(Modus() != 'S'));
}

tKontoEingabe TKontoForm::Eintrag() const
{
    tKontoEingabe e;
    e.Kontoart = art;
    e.Kategorie = kat;
    e.Kontotyp = typ;
    // Text that cannot be converted to the record's character set gives no value and enters the
    // record as an empty string.
    e.Nummer = AnsiBytes(edKey->text()).value_or(std::string());
    e.Synonym = AnsiBytes(edSynonym->text()).value_or(std::string());
    e.Bezeichnung1 = AnsiBytes(edBez->text()).value_or(std::string());
    e.Bezeichnung2 = AnsiBytes(edBez2->text()).value_or(std::string());
    e.Vorjahr = betragAusFeld(edBetrVj);
    e.Budget = betragAusFeld(edBetrb);
    e.BudgetZukunft = betragAusFeld(edBetrbz);
    return e;
}

// The flag is turned round for KontoEintragen: false for a fresh record (new, duplicate, search),
// true when the current one is changed.
void TKontoForm::Speichern(bool neu) { KontoEintragen(Datei().Puffer, Eintrag(), !neu); }

// Replaces the default store-then-write: the entry goes to KontoSchreiben directly, without
// Speichern, together with the running total. The panel is refreshed whatever the result code, and
// the code is passed on for the caller to show.
int16_t TKontoForm::Schreiben(bool neu)
{
    const int16_t r = KontoSchreiben(Datei(), Eintrag(), neu, summe);
    SummeAnzeigen();
    return r;
}

QWidget* TKontoForm::Editfeld() const { return edBez; }
QWidget* TKontoForm::Schluesselfeld() const { return edKey; }

// Only the account number is ever mandatory here, so it is the only field whose tag changes; a
// search may leave it empty.
void TKontoForm::Pflicht(bool pflicht) { TagSetzen(edKey, nummerTag(pflicht)); }

// Switches both groups together. AendernBeginnt may lock KtoArt again for a single record, so it
// has to run after this.
void TKontoForm::OptionenFreigeben(bool an)
{
    KtoKat->setEnabled(an);
    KtoArt->setEnabled(an);
}

// Clears the text fields only. The option groups keep their choice, so a new account starts with
// the category and type last shown.
void TKontoForm::Leeren()
{
    for (QLineEdit* e : {edKey, edSynonym, edBez, edBez2, edBetrVj, edBetrb, edBetrbz})
        e->clear();
}

// Datei() is not const, so the cast is needed to reach the buffer from this const method.
bool TKontoForm::Gespeichert() const { return StammsatzGespeichert(const_cast<TKontoForm*>(this)->Datei().Puffer); }

bool TKontoForm::Passt(const uint8_t* satz, const uint8_t* vorlage) const { return KontoPasst(satz, vorlage); }

std::vector<uint8_t>& TKontoForm::Suchvorlage() { return KontoSuchvorlage(); }

std::string TKontoForm::Weiterfrage() const { return MsgText(4201); }

int16_t TKontoForm::LoeschenPruefen() { return KontoLoeschenPruefen(Datei().Puffer); }

// Works like Schreiben: the total goes along and the panel is refreshed afterwards, so it
// disappears if the deleted account was the one that kept the total from zero.
int16_t TKontoForm::Loeschen(bool letzter)
{
    const int16_t r = KontoLoeschen(Datei(), letzter, summe);
    SummeAnzeigen();
    return r;
}

void TKontoForm::AendernBeginnt()
{
    // Number and type of a locked account stay as they are.
    if (KontoGesperrt(tKonto::Lesen(Datei().Puffer))) {
        // Comes after Edit has enabled the fields, and takes back just the number and the type;
        // names and amounts stay open.
        FelderFreigeben(edKey, false);
        KtoArt->setEnabled(false);
        // A disabled field cannot hold the focus, so typing starts in the first name field.
        edBez->setFocus();
    }
}
