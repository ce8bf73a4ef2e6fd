#include "masterdata/Kontof1.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

#include "common/Betrag.h"
#include "plattform/Felder.h"
#include "common/Meldungen.h"
#include "common/MsgText.h"
#include "masterdata/Kontodaten.h"
#include "records/Dms.h"
#include "plattform/Hilfe.h"
#include "client/Mandant.h"
#include "plattform/Texte.h"

namespace {

const char kategorien[] = {'1', '2', '3', '4', '7'};
const char typen[] = {'1', ' ', 'A', 'B', 'C', 'D', 'E'};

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
    wahl->button(0)->setChecked(true);
    return g;
}

QString summenText(double summe) { return QStringLiteral("Anfangsbestand-Saldo:  ") + Q(BetragListe(summe)); }

double betragAusFeld(const QLineEdit* e) { return e->text().isEmpty() ? 0 : BetragLesen(U(e->text())); }

}  // namespace

TKontoForm::TKontoForm(QWidget* eltern) : TBrowserForm(eltern, true)
{
    setObjectName(QStringLiteral("TKontoForm"));
    setWindowTitle(QStringLiteral("Stammdaten Konto"));
    auto* raster = new QGridLayout(Eingabe);
    raster->setContentsMargins(0, 0, 0, 0);
    auto beschriftung = [this](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, Eingabe);
        l->setBuddy(w);
        return l;
    };
    edKey = Eingabefeld(Eingabe, "edKey", -203, 8);
    QFont fett = edKey->font();
    fett.setBold(true);
    edKey->setFont(fett);
    edSynonym = Eingabefeld(Eingabe, "edSynonym", 4, 6);
    // The names are texts (kind 4): a character that Windows-1252 cannot
    // hold marks the field instead of losing the name when it is stored.
    edBez = Eingabefeld(Eingabe, "edBez", 4, 25);
    edBez2 = Eingabefeld(Eingabe, "edBez2", 4, 25);
    edBetrVj = Eingabefeld(Eingabe, "edBetrVj", 7, 13);
    edBetrb = Eingabefeld(Eingabe, "edBetrb", 7, 13);
    edBetrbz = Eingabefeld(Eingabe, "edBetrbz", 7, 13);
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
    KtoKat = gruppe(Eingabe, "KtoKat", QStringLiteral("Konto-Kategorie"),
                    {QStringLiteral("&Aktiv"), QStringLiteral("&Passiv"), QStringLiteral("Auf&wand"),
                     QStringLiteral("&Ertrag"), QStringLiteral("&Hilfskonto")},
                    KtoKatWahl);
    KtoArt = gruppe(Eingabe, "KtoArt", QStringLiteral("Konto-Art"),
                    {QStringLiteral("&normales Konto"), QStringLiteral("&Leer /Titel"), QStringLiteral("Gruppe A"),
                     QStringLiteral("Gruppe B"), QStringLiteral("Gruppe C"), QStringLiteral("Gruppe D"),
                     QStringLiteral("Gruppe E")},
                    KtoArtWahl);
    raster->addWidget(KtoKat, 0, 2, 7, 1);
    raster->addWidget(KtoArt, 0, 3, 7, 1);
    lbBilSal = new QLabel(Eingabe);
    lbBilSal->setObjectName(QStringLiteral("lbBilSal"));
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
    lbBilSal->setText(summenText(0));
    lbBilSal->hide();
    raster->addWidget(lbBilSal, 7, 0, 1, 4);
    setTabOrder(edKey, edSynonym);
    setTabOrder(edSynonym, edBez);
    setTabOrder(edBez, edBez2);
    setTabOrder(edBez2, edBetrVj);
    setTabOrder(edBetrVj, edBetrb);
    setTabOrder(edBetrb, edBetrbz);
    Fertigstellen();
    HilfeTaste(this, 1040);
    resize(820, 600);
}

tDmsDatei& TKontoForm::Datei() { return KtoDatei[KtoHaupt]; }
int32_t TKontoForm::Satzlaenge() const { return tKonto::Laenge; }

int TKontoForm::Zugehoerigkeit(const uint8_t* satz) const { return satz[0] < 'C' ? 1 : 2; }

QString TKontoForm::Zeile(const uint8_t* satz) const { return AnsiText(KontoListenzeile(tKonto::Lesen(satz))); }

void TKontoForm::Geladen(const uint8_t* satz) { summe += Eroeffnungsbeitrag(tKonto::Lesen(satz)); }

void TKontoForm::SummeAnzeigen()
{
    lbBilSal->setText(summenText(summe));
    lbBilSal->setVisible(!IstNull(summe));
}

void TKontoForm::Anzeigen()
{
    uint8_t* puffer = Datei().Puffer;
    if (puffer[0] > 'B')
        std::memset(puffer, 0, tKonto::Laenge);
    const tKonto k = tKonto::Lesen(puffer);
    edKey->setText(AnsiText(k.Nummer));
    edSynonym->setText(AnsiText(k.Synonym));
    edBez->setText(AnsiText(k.Bezeichnung1));
    edBez2->setText(AnsiText(k.Bezeichnung2));
    const double vz = VorzeichenUmkehren(k.Kategorie) ? -1.0 : 1.0;
    const bool betraege = k.Kontotyp == '1' && k.Kontoart <= '9';
    edBetrVj->setText(betraege ? Q(BetragFeld(k.Vorjahr * vz)) : QString());
    edBetrb->setText(betraege ? Q(BetragFeld(k.Budget * vz)) : QString());
    edBetrbz->setText(betraege ? Q(BetragFeld(k.BudgetZukunft * vz)) : QString());
    int kat = 0;
    if (k.Kategorie >= '1' && k.Kategorie <= '4')
        kat = k.Kategorie - '1';
    else if (k.Kategorie > '4')
        kat = 4;
    KtoKatWahl->button(kat)->setChecked(true);
    int typ = 1;
    if (k.Kontotyp == '1')
        typ = 0;
    else if (k.Kontotyp >= 'A' && k.Kontotyp <= 'E')
        typ = 2 + (k.Kontotyp - 'A');
    KtoArtWahl->button(typ)->setChecked(true);
}

void TKontoForm::Vorbereiten()
{
    kontoart = '1';
    kategorie = kategorien[std::max(0, KtoKatWahl->checkedId())];
    kontotyp = typen[std::max(0, KtoArtWahl->checkedId())];
    // The mark of an earlier check goes; the number is required unless searching.
    TagSetzen(edKey, Modus() == 'S' ? 203 : -203);
}

void TKontoForm::Speichern(bool neu)
{
    uint8_t* puffer = Datei().Puffer;
    tKonto k = tKonto::Lesen(puffer);
    if (neu) {
        k = tKonto::Lesen(std::vector<uint8_t>(tKonto::Laenge, 0).data());
    }
    tKontoEingabe e;
    e.Kontoart = kontoart;
    e.Kategorie = kategorie;
    e.Kontotyp = kontotyp;
    e.Nummer = AnsiBytes(edKey->text()).value_or(std::string());
    e.Synonym = AnsiBytes(edSynonym->text()).value_or(std::string());
    e.Bezeichnung1 = AnsiBytes(edBez->text()).value_or(std::string());
    e.Bezeichnung2 = AnsiBytes(edBez2->text()).value_or(std::string());
    e.Vorjahr = betragAusFeld(edBetrVj);
    e.Budget = betragAusFeld(edBetrb);
    e.BudgetZukunft = betragAusFeld(edBetrbz);
    KontoSpeichern(k, e, !neu);
    k.Schreiben(puffer);
}

QWidget* TKontoForm::Editfeld() const { return edBez; }
QWidget* TKontoForm::Schluesselfeld() const { return edKey; }

void TKontoForm::Pflicht(bool pflicht) { TagSetzen(edKey, pflicht ? -203 : 203); }

void TKontoForm::OptionenFreigeben(bool an)
{
    KtoKat->setEnabled(an);
    KtoArt->setEnabled(an);
}

void TKontoForm::Leeren()
{
    for (QLineEdit* e : {edKey, edSynonym, edBez, edBez2, edBetrVj, edBetrb, edBetrbz})
        e->clear();
}

bool TKontoForm::Gespeichert() const
{
    return satz::leseI16(const_cast<TKontoForm*>(this)->Datei().Puffer + 13) == 3;
}

bool TKontoForm::Passt(const uint8_t* satz, const uint8_t* vorlage) const { return KontoPasst(satz, vorlage); }

std::vector<uint8_t>& TKontoForm::Suchvorlage()
{
    static std::vector<uint8_t> vorlage(tKonto::Laenge, 0);
    return vorlage;
}

std::string TKontoForm::Weiterfrage() const { return MsgText(4201, "Konto eingefügt. Weiter?"); }

bool TKontoForm::LoeschenErlaubt()
{
    if (KontoGesperrt(tKonto::Lesen(Datei().Puffer))) {
        Boxen().Fehler("Datensatz kann nicht gelöscht werden!");
        return false;
    }
    return true;
}

void TKontoForm::AendernBeginnt()
{
    const tKonto k = tKonto::Lesen(Datei().Puffer);
    altBeitrag = Eroeffnungsbeitrag(k);
    if (KontoGesperrt(k)) {
        FelderFreigeben(edKey, false);
        KtoArt->setEnabled(false);
        edBez->setFocus();
    }
}

void TKontoForm::VorSchreiben()
{
    if (Modus() == 'A')
        summe -= altBeitrag;
}

void TKontoForm::NachSchreiben(bool erfolg)
{
    if (erfolg)
        summe += Eroeffnungsbeitrag(tKonto::Lesen(Datei().Puffer));
    else if (Modus() == 'A')
        summe += altBeitrag;
    SummeAnzeigen();
}

void TKontoForm::VorLoeschen()
{
    altBeitrag = Eroeffnungsbeitrag(tKonto::Lesen(Datei().Puffer));
    summe -= altBeitrag;
}

void TKontoForm::NachLoeschen(bool erfolg)
{
    if (!erfolg)
        summe += altBeitrag;
    SummeAnzeigen();
}
