/*
 * Turns account records into the values of the edit dialog and back, and writes, deletes and
 * matches them. KontoAnzeige fills the input from a record buffer; KontoSchreiben brings it back
 * through KontoEintragen and KontoSpeichern and stores the record. Writing and deleting work on
 * the record that the file's buffer holds, so it must be loaded before. Both also carry the
 * caller's sum of opening balances along, and only when the step succeeded.
 */
#include "masterdata/Kontodaten.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "accounting/Kontentabelle.h"
#include "accounting/Periodenabschluss.h"
#include "common/Betrag.h"
#include "masterdata/Stammdaten.h"

namespace {

// What the dialog offers, in the order of its boxes.
constexpr char kategorien[] = {kategorie::Aktiv, kategorie::Passiv, kategorie::Aufwand, kategorie::Ertrag,
                               kategorie::Hilfskonto};
// KontotypWahl computes a group's index as 2 plus its distance from GruppeA, so the groups must
// stay in sequence from index 2 on.
constexpr char typen[] = {kontotyp::Normal,  kontotyp::Titel,   kontotyp::GruppeA, kontotyp::GruppeB,
                          kontotyp::GruppeC, kontotyp::GruppeD, kontotyp::GruppeE};

// The sign of the amounts in the edit area for an account of category k.
double vorzeichen(char k) { return VorzeichenUmgekehrt(k) ? -1.0 : 1.0; }

}  // namespace

std::string KontoListenzeile(const tKonto& k)
{
    double betrag = k.Saldo;
    if (k.Kontotyp != kontotyp::Normal || k.Kontoart > kontoart::KontoBis)
        betrag = 0;
    const char* seite = IstNull(betrag) ? "" : betrag > 0 ? "S" : "H";
    if (IstNull(betrag))
        betrag = 0;
    char zeile[160];
    // The amount stands without its sign, which the side replaces: a balance of -1250.5 is listed
    // as 1250.50 H. Names are cut at 46 bytes.
    std::snprintf(zeile, sizeof zeile, "%-10s  %c %c %c %-46.46s %13.2f %s", k.Nummer.c_str(),
                  k.Kontoart ? k.Kontoart : ' ', k.Kategorie ? k.Kategorie : ' ', k.Kontotyp ? k.Kontotyp : ' ',
                  KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2).c_str(), std::fabs(betrag), seite);
    return zeile;
}

double Eroeffnungsbeitrag(const tKonto& k)
{
    // Anything but a balance-sheet account counts 0, so callers can add and subtract the result
    // without asking for the kind.
    return k.Kontoart == kontoart::Konto && IstBilanzkonto(k.Kategorie, k.Kontotyp) ? k.Bestand : 0.0;
}

void KontoSpeichern(tKonto& k, const tKontoEingabe& e, bool aenderung)
{
    // The collective account keeps everything but its name.
    if (k.IstSammelkonto()) {
        k.Bezeichnung1 = e.Bezeichnung1;
        k.Bezeichnung2 = e.Bezeichnung2;
        return;
    }
    // Kept before the input overwrites them: whether the old opening balance is part of Saldo
    // depends on the old category and type.
    const char alteKategorie = k.Kategorie, alterTyp = k.Kontotyp;
    k.Status = statusGespeichert;
    k.Kontoart = e.Kontoart;
    k.Kategorie = e.Kategorie;
    k.Kontotyp = e.Kontotyp;
    k.Nummer = e.Nummer;
    k.Synonym = e.Synonym;
    k.Bezeichnung1 = e.Bezeichnung1;
    k.Bezeichnung2 = e.Bezeichnung2;
    const double vz = vorzeichen(k.Kategorie);
    k.Vorjahr = e.Vorjahr * vz;
    k.Budget = e.Budget * vz;
    k.BudgetZukunft = e.BudgetZukunft * vz;
    // Saldo contains the opening balance, so the old one goes out before the new one comes in:
    // Saldo 500 with Bestand 200 and a new Vorjahr of 300 gives 300, then 600. The movements of
    // 300 survive the change.
    if (aenderung && IstBilanzkonto(alteKategorie, alterTyp))
        k.Saldo -= k.Bestand;
    if (k.Kontotyp != kontotyp::Normal)
        k.Saldo = 0;
    if (IstBilanzkonto(k.Kategorie, k.Kontotyp)) {
        k.Bestand = k.Vorjahr;
        k.Saldo += k.Bestand;
    } else {
        k.Bestand = 0;
    }
}

bool KontoGesperrt(const tKonto& k)
{
    if (k.IstSammelkonto())
        return true;
    // A balance that is only the opening balance does not lock: Saldo 200 with Bestand 200 is
    // free, Saldo 250 is locked.
    return k.Kontotyp == kontotyp::Normal && (k.Buchungen != 0 || !IstNull(k.Saldo - k.Bestand));
}

bool KontoPasst(const uint8_t* satz, const uint8_t* vorlage)
{
    // Empty or zero template fields set no condition. Number and synonym must match whole, names
    // need only contain the text, and amounts are compared exactly, in the sign of the record.
    const tKonto s = tKonto::Lesen(satz);
    const tKonto v = tKonto::Lesen(vorlage);
    // The key: the kind and the number.
    constexpr size_t schluessel = feld::konto::Nummer + feld::konto::NummerLaenge;
    if (!v.Nummer.empty() && satz::leseText(satz, schluessel) != satz::leseText(vorlage, schluessel))
        return false;
    if (!v.Synonym.empty() && s.Synonym != v.Synonym)
        return false;
    if (!v.Bezeichnung1.empty() && s.Bezeichnung1.find(v.Bezeichnung1) == std::string::npos)
        return false;
    if (!v.Bezeichnung2.empty() && s.Bezeichnung2.find(v.Bezeichnung2) == std::string::npos)
        return false;
    if (v.Vorjahr != 0 && s.Vorjahr != v.Vorjahr)
        return false;
    if (v.Budget != 0 && s.Budget != v.Budget)
        return false;
    if (v.BudgetZukunft != 0 && s.BudgetZukunft != v.BudgetZukunft)
        return false;
    return true;
}

int KontoZugehoerigkeit(const uint8_t* satz)
{
    return satz[feld::konto::Kontoart] <= kontoart::KlasseB ? satzDazu : satzDahinter;
}

char KategorieAusWahl(int index) { return index >= 0 && index < 5 ? kategorien[index] : kategorien[0]; }

int KategorieWahl(char k)
{
    // The subtraction needs the codes from Aktiv to Ertrag to be consecutive and in the order of
    // kategorien.
    if (k >= kategorie::Aktiv && k <= kategorie::Ertrag)
        return k - kategorie::Aktiv;
    return k > kategorie::Ertrag ? 4 : 0;
}

char KontotypAusWahl(int index) { return index >= 0 && index < 7 ? typen[index] : typen[0]; }

int KontotypWahl(char typ)
{
    if (typ == kontotyp::Normal)
        return 0;
    if (IstGruppe(typ))
        return 2 + (typ - kontotyp::GruppeA);
    return 1;
}

tKontoEingabe KontoAnzeige(uint8_t* puffer)
{
    // Clears the caller's buffer itself, not a copy, so a record of a later kind is gone from it
    // afterwards.
    if (puffer[feld::konto::Kontoart] > kontoart::KlasseB)
        std::memset(puffer, 0, tKonto::Laenge);
    const tKonto k = tKonto::Lesen(puffer);
    tKontoEingabe e;
    e.Kontoart = k.Kontoart;
    e.Kategorie = k.Kategorie;
    e.Kontotyp = k.Kontotyp;
    e.Nummer = k.Nummer;
    e.Synonym = k.Synonym;
    e.Bezeichnung1 = k.Bezeichnung1;
    e.Bezeichnung2 = k.Bezeichnung2;
    if (k.Kontotyp == kontotyp::Normal && k.Kontoart <= kontoart::KontoBis) {
        // With the sign of the category the dialog shows: one it does not
        // offer stands there as Hilfskonto, and is stored so.
        const double vz = vorzeichen(KategorieAusWahl(KategorieWahl(k.Kategorie)));
        // KontoSpeichern multiplies by the same factor again: a stored -300 in a reversed category
        // shows as 300 and returns as -300.
        e.Vorjahr = k.Vorjahr * vz;
        e.Budget = k.Budget * vz;
        e.BudgetZukunft = k.BudgetZukunft * vz;
    }
    return e;
}

void KontoEintragen(uint8_t* puffer, const tKontoEingabe& e, bool aenderung)
{
    // Read first, so that what the input does not carry, such as the count in Buchungen, is kept.
    tKonto k = tKonto::Lesen(puffer);
    KontoSpeichern(k, e, aenderung);
    k.Schreiben(puffer);
}

int16_t KontoSchreiben(tDmsDatei& d, const tKontoEingabe& e, bool neu, double& summe)
{
    // Copied before KontoEintragen overwrites the buffer, because StammsatzSchreiben is given the
    // former record too.
    const std::vector<uint8_t> vorher(d.Puffer, d.Puffer + tKonto::Laenge);
    const double alt = neu ? 0.0 : Eroeffnungsbeitrag(tKonto::Lesen(d.Puffer));
    if (neu)
        StammpufferLeeren(d);
    KontoEintragen(d.Puffer, e, !neu);
    const int16_t r = StammsatzSchreiben(d, neu, vorher.data());
    if (r == dmsOk) {
        // Old share out, new share in: with a sum of 1000, a change from 200 to 300 gives 1100.
        summe -= alt;
        summe += Eroeffnungsbeitrag(tKonto::Lesen(d.Puffer));
    }
    return r;
}

int16_t KontoLoeschenPruefen(const uint8_t* satz)
{
    if (int16_t r = StammLoeschenPruefen(StammsatzGespeichert(satz)))
        return r;
    if (KontoGesperrt(tKonto::Lesen(satz)))
        return stammNichtLoeschbar;
    return StammsatzPeriodePruefen(satz, nullptr);
}

int16_t KontoLoeschen(tDmsDatei& d, bool letzter, double& summe)
{
    // Taken before the deletion, so that it does not depend on what the buffer holds afterwards.
    const double beitrag = Eroeffnungsbeitrag(tKonto::Lesen(d.Puffer));
    const int16_t r = StammsatzLoeschen(d, letzter);
    if (r == dmsOk)
        summe -= beitrag;
    return r;
}

std::vector<uint8_t>& KontoSuchvorlage()
{
    // One template for the whole run, handed out by reference: what a caller writes into it is
    // still there at the next call.
    static std::vector<uint8_t> vorlage(tKonto::Laenge, 0);
    return vorlage;
}
