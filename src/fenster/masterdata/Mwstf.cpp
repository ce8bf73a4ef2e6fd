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

#include <cstdio>
#include <cstring>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "plattform/Felder.h"
#include "common/MsgText.h"
#include "masterdata/Ktowahlf.h"
#include "records/Dms.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "client/Mandant.h"
#include "plattform/Texte.h"

std::string MwstListenzeile(const tMwstCode& c)
{
    char zeile[128];
    std::snprintf(zeile, sizeof zeile, "%-4s  %c %-25.25s %5.2f  %-10.10s", c.Code.c_str(), c.MwstTyp ? c.MwstTyp : ' ',
                  c.Bezeichnung.c_str(), c.Satz, c.Konto.c_str());
    return zeile;
}

namespace {

}  // namespace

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
    edKey = Eingabefeld(Eingabe, "edKey", -3, 3);
    QFont fett = edKey->font();
    fett.setBold(true);
    edKey->setFont(fett);
    // A text (kind 4), so that a character outside Windows-1252 marks it.
    edBez = Eingabefeld(Eingabe, "edBez", 4, 25);
    edBetra = Eingabefeld(Eingabe, "edBetra", 17, 5);
    edBetra->setAlignment(Qt::AlignRight);
    edKonto = Eingabefeld(Eingabe, "edKonto", 202, 10);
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
    for (const QString& t : {QStringLiteral("&Vorsteuer"), QStringLiteral("&Umsatzsteuer")}) {
        auto* r = new QRadioButton(t, MwstTyp);
        MwstTypWahl->addButton(r, i++);
        l->addWidget(r);
    }
    MwstTypWahl->button(0)->setChecked(true);
    raster->addWidget(MwstTyp, 0, 2, 4, 1);
    setTabOrder(edKey, edBez);
    setTabOrder(edBez, edBetra);
    setTabOrder(edBetra, edKonto);
    connect(SpeedButton3, &QToolButton::clicked, this, &TMwstForm::SpeedButton3Click);
    Fertigstellen();
    HilfeTaste(this, 1050);
    resize(640, 480);
}

tDmsDatei& TMwstForm::Datei() { return KtoDatei[KtoHaupt]; }
int32_t TMwstForm::Satzlaenge() const { return tMwstCode::Laenge; }

void TMwstForm::VorFuellen()
{
    // The account check and the chooser see the current accounts.
    KontenLaden('1');
}

int TMwstForm::Zugehoerigkeit(const uint8_t* satz) const
{
    if (satz[0] < 'M')
        return 0;
    return satz[0] == 'M' ? 1 : 2;
}

QString TMwstForm::Zeile(const uint8_t* satz) const { return AnsiText(MwstListenzeile(tMwstCode::Lesen(satz))); }

void TMwstForm::Anzeigen()
{
    const uint8_t* puffer = Datei().Puffer;
    const tMwstCode c = tMwstCode::Lesen(puffer);
    const bool leer = puffer[0] != 'M';
    edKey->setText(leer ? QString() : AnsiText(c.Code));
    edBez->setText(leer ? QString() : AnsiText(c.Bezeichnung));
    edBetra->setText(leer ? QString() : Q(BetragFeld(c.Satz)));
    edKonto->setText(leer ? QString() : AnsiText(c.Konto));
    MwstTypWahl->button(!leer && c.MwstTyp == 'U' ? 1 : 0)->setChecked(true);
}

void TMwstForm::Speichern(bool neu)
{
    uint8_t* puffer = Datei().Puffer;
    if (neu)
        std::memset(puffer, 0, tMwstCode::Laenge);
    tMwstCode c;
    c.Status = 3;
    c.MwstTyp = MwstTypWahl->checkedId() == 1 ? 'U' : 'V';
    c.Code = AnsiBytes(edKey->text()).value_or(std::string());
    c.Bezeichnung = AnsiBytes(edBez->text()).value_or(std::string());
    c.Satz = edBetra->text().isEmpty() ? 0 : BetragLesen(U(edBetra->text()));
    c.Konto = AnsiBytes(edKonto->text()).value_or(std::string());
    c.Schreiben(puffer);
}

void TMwstForm::Vorbereiten()
{
    // The VAT account is resolved (a synonym becomes its number) before
    // all fields are checked.
    FeldSonderPruefen(edKonto);
}

QWidget* TMwstForm::Editfeld() const { return edBez; }
QWidget* TMwstForm::Schluesselfeld() const { return edKey; }
void TMwstForm::Pflicht(bool pflicht) { TagSetzen(edKey, pflicht ? -3 : 3); }
void TMwstForm::OptionenFreigeben(bool an)
{
    MwstTyp->setEnabled(an);
    SpeedButton3->setEnabled(an);
}

void TMwstForm::Leeren()
{
    for (QLineEdit* e : {edKey, edBez, edBetra, edKonto})
        e->clear();
}

bool TMwstForm::Gespeichert() const
{
    return satz::leseI16(const_cast<TMwstForm*>(this)->Datei().Puffer + 13) == 3;
}

std::string TMwstForm::Loeschfrage() const { return MsgText(4202, "Datensatz wirklich löschen?"); }
std::string TMwstForm::Weiterfrage() const { return "Datensatz eingefügt. Weiter?"; }

void TMwstForm::SpeedButton3Click()
{
    if (!edKonto->isEnabled())
        return;
    QString nummer;
    if (KontoWaehlen(nummer))
        edKonto->setText(nummer);
}
