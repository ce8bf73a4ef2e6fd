/*
 * Edits the VAT codes, which lie in the same file as the accounts. The base form calls the
 * overrides: VorFuellen loads the accounts needed for checking and choosing, Zugehoerigkeit and
 * Zeile serve the list, and Anzeigen moves a record from the file buffer into the fields. Eintrag
 * goes the other way and builds a record from the fields, for both Speichern and Schreiben. The
 * category is held in a button group whose ids 0 and 1 link the two directions.
 */
#include "masterdata/Mwstf.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Feldart.h"
#include "common/MsgText.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "plattform/Texte.h"
#include "records/Satzarten.h"

TMwstForm::TMwstForm(QWidget* eltern) : TBrowserForm(eltern, false)
{
    setObjectName(QStringLiteral("TMwstForm"));
    setWindowTitle(QStringLiteral("Stammdaten MWSt"));
    auto* raster = new QGridLayout(Eingabe);
    raster->setContentsMargins(0, 0, 0, 0);
    auto beschriftung = [this](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, Eingabe);
        l->setBuddy(w);
        return l;
    };
    // The leading :: is needed: inside the class, Pflicht means the member that switches the
    // mandatory state, not the global function that makes the tag.
    edKey = Eingabefeld(Eingabe, "edKey", ::Pflicht(faKennung), 3, feld::mwst::CodeLaenge - 1);
    QFont fett = edKey->font();
    fett.setBold(true);
    edKey->setFont(fett);
    // A text, so that a character outside Windows-1252 marks it.
    edBez = Eingabefeld(Eingabe, "edBez", faText, 25, feld::mwst::BezeichnungLaenge - 1);
    edBetra = Eingabefeld(Eingabe, "edBetra", faBetragPositiv, 5, 0);
    edBetra->setAlignment(Qt::AlignRight);
    edKonto = Eingabefeld(Eingabe, "edKonto", faKonto, 10, feld::mwst::KontoLaenge - 1);
    SpeedButton3 = Feldknopf(edKonto, "SpeedButton3", QStringLiteral("Konto auswählen"), QStringLiteral("..."));
    raster->addWidget(beschriftung(QStringLiteral("MWSt-&Code"), edKey), 0, 0);
    raster->addWidget(edKey, 0, 1);
    raster->addWidget(beschriftung(QStringLiteral("&Bezeichnung"), edBez), 1, 0);
    raster->addWidget(edBez, 1, 1);
    raster->addWidget(beschriftung(QStringLiteral("MWSt-&Satz"), edBetra), 2, 0);
    raster->addWidget(edBetra, 2, 1);
    raster->addWidget(beschriftung(QStringLiteral("MWSt-&Konto"), edKonto), 3, 0);
    auto* kontozeile = new QHBoxLayout;
    kontozeile->addWidget(edKonto);
    kontozeile->addWidget(SpeedButton3);
    raster->addLayout(kontozeile, 3, 1);
    MwstTyp = new QGroupBox(QStringLiteral("MWSt-Kategorie"), Eingabe);
    MwstTyp->setObjectName(QStringLiteral("MwstTyp"));
    auto* l = new QVBoxLayout(MwstTyp);
    MwstTypWahl = new QButtonGroup(MwstTyp);
    int i = 0;
    // The order sets the ids: Vorsteuer gets 0 and Umsatzsteuer 1. Anzeigen and Eintrag rely on
    // these numbers, so a change of order here has to be made there too.
    for (const QString& t : {QStringLiteral("&Vorsteuer"), QStringLiteral("&Umsatzsteuer")}) {
        auto* r = new QRadioButton(t, MwstTyp);
        MwstTypWahl->addButton(r, i++);
        l->addWidget(r);
    }
    // One button is checked from the start, so the group has a valid id even before a record is
    // shown.
    MwstTypWahl->button(0)->setChecked(true);
    raster->addWidget(MwstTyp, 0, 2, 4, 1);
    setTabOrder(edKey, edBez);
    setTabOrder(edBez, edBetra);
    setTabOrder(edBetra, edKonto);
    connect(SpeedButton3, &QToolButton::clicked, this, &TMwstForm::SpeedButton3Click);
    // Comes after the fields have been built and put in tab order.
    Fertigstellen();
    HilfeTaste(this, 1050);
    resize(640, 480);
}

// The main account file, so its Puffer is shared with other code that works on that file.
tDmsDatei& TMwstForm::Datei() { return KtoDatei[KtoHaupt]; }
int32_t TMwstForm::Satzlaenge() const { return tMwstCode::Laenge; }

void TMwstForm::VorFuellen()
{
    // The account check and the chooser see the current accounts; an
    // account file that cannot be read is reported.
    StammMelden(KontenLaden(lademodus::Buchbar));
    // The failure has been reported by now. Clearing it keeps an unreadable account list from
    // counting as an error of the VAT codes, which can still be listed.
    DmsFehler = dmsOk;
}

int TMwstForm::Zugehoerigkeit(const uint8_t* satz) const { return MwstZugehoerigkeit(satz); }

QString TMwstForm::Zeile(const uint8_t* satz) const { return AnsiText(MwstListenzeile(tMwstCode::Lesen(satz))); }

void TMwstForm::Anzeigen()
{
    const tMwstCode c = MwstAnzeige(Datei().Puffer);
    edKey->setText(AnsiText(c.Code));
    edBez->setText(AnsiText(c.Bezeichnung));
    edBetra->setText(Q(BetragFeld(c.Satz)));
    edKonto->setText(AnsiText(c.Konto));
    // A type other than Umsatzsteuer shows as Vorsteuer, so one of the two buttons is always
    // checked.
    MwstTypWahl->button(c.MwstTyp == mwsttyp::Umsatzsteuer ? 1 : 0)->setChecked(true);
}

// Reads the fields anew at each call and changes neither the form nor the file buffer.
tMwstCode TMwstForm::Eintrag() const
{
    tMwstCode c;
    c.MwstTyp = MwstTypWahl->checkedId() == 1 ? mwsttyp::Umsatzsteuer : mwsttyp::Vorsteuer;
    // AnsiBytes has no result for text it cannot convert; an empty string then takes its place.
    c.Code = AnsiBytes(edKey->text()).value_or(std::string());
    c.Bezeichnung = AnsiBytes(edBez->text()).value_or(std::string());
    // An empty rate counts as 0 and is not passed to BetragLesen.
    c.Satz = edBetra->text().isEmpty() ? 0 : BetragLesen(AnsiBytes(edBetra->text()).value_or(std::string()));
    c.Konto = AnsiBytes(edKonto->text()).value_or(std::string());
    return c;
}

// Fills the file buffer only and treats new and existing codes alike; writing to the file is left
// to Schreiben, where the difference matters.
void TMwstForm::Speichern(bool) { MwstEintragen(Datei().Puffer, Eintrag()); }

int16_t TMwstForm::Schreiben(bool neu) { return MwstSchreiben(Datei(), Eintrag(), neu); }

void TMwstForm::Vorbereiten()
{
    // The VAT account is resolved (a synonym becomes its number) before
    // all fields are checked.
    FeldSonderPruefen(edKonto);
}

QWidget* TMwstForm::Editfeld() const { return edBez; }
QWidget* TMwstForm::Schluesselfeld() const { return edKey; }
// Switches the key's tag between mandatory and optional while its field kind stays the same.
void TMwstForm::Pflicht(bool pflicht) { TagSetzen(edKey, ::Pflicht(faKennung, pflicht)); }
void TMwstForm::OptionenFreigeben(bool an)
{
    // Radio buttons follow their group box, so one call covers both of them.
    MwstTyp->setEnabled(an);
    SpeedButton3->setEnabled(an);
}

void TMwstForm::Leeren()
{
    // The category is not reset: after an Umsatzsteuer code, the cleared form still has
    // Umsatzsteuer checked.
    for (QLineEdit* e : {edKey, edBez, edBetra, edKonto})
        e->clear();
}

// The cast is needed because Datei is not const; the buffer is only looked at here.
bool TMwstForm::Gespeichert() const { return StammsatzGespeichert(const_cast<TMwstForm*>(this)->Datei().Puffer); }

std::string TMwstForm::Loeschfrage() const { return MsgText(4202); }
std::string TMwstForm::Weiterfrage() const { return "Datensatz eingefügt. Weiter?"; }

void TMwstForm::SpeedButton3Click()
{
    // A locked account field must not be changed through the chooser either.
    if (edKonto->isEnabled())
        KontoInFeldWaehlen(edKonto);
}
