#include "masterdata/Kontodaten.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"

namespace {
bool bilanz(char kategorie, char typ) { return (kategorie == '1' || kategorie == '2') && typ == '1'; }
}  // namespace

bool VorzeichenUmkehren(char kategorie) { return kategorie == '2' || kategorie == '4'; }

std::string KontoListenzeile(const tKonto& k)
{
    double betrag = k.Saldo;
    if (k.Kontotyp != '1' || k.Kontoart > '9')
        betrag = 0;
    const char* seite = IstNull(betrag) ? "" : betrag > 0 ? "S" : "H";
    if (IstNull(betrag))
        betrag = 0;
    char zeile[160];
    std::snprintf(zeile, sizeof zeile, "%-10s  %c %c %c %-46.46s %13.2f %s", k.Nummer.c_str(),
                  k.Kontoart ? k.Kontoart : ' ', k.Kategorie ? k.Kategorie : ' ', k.Kontotyp ? k.Kontotyp : ' ',
                  KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2).c_str(), std::fabs(betrag), seite);
    return zeile;
}

double Eroeffnungsbeitrag(const tKonto& k)
{
    return k.Kontoart == '1' && bilanz(k.Kategorie, k.Kontotyp) ? k.Bestand : 0.0;
}

void KontoSpeichern(tKonto& k, const tKontoEingabe& e, bool aenderung)
{
    // The collective account keeps everything but its name.
    if (k.Kontoart == '0' && k.Nummer.empty()) {
        k.Bezeichnung1 = e.Bezeichnung1;
        k.Bezeichnung2 = e.Bezeichnung2;
        return;
    }
    const char alteKategorie = k.Kategorie, alterTyp = k.Kontotyp;
    k.Status = 3;
    k.Kontoart = e.Kontoart;
    k.Kategorie = e.Kategorie;
    k.Kontotyp = e.Kontotyp;
    k.Nummer = e.Nummer;
    k.Synonym = e.Synonym;
    k.Bezeichnung1 = e.Bezeichnung1;
    k.Bezeichnung2 = e.Bezeichnung2;
    const double vz = VorzeichenUmkehren(k.Kategorie) ? -1.0 : 1.0;
    k.Vorjahr = e.Vorjahr * vz;
    k.Budget = e.Budget * vz;
    k.BudgetZukunft = e.BudgetZukunft * vz;
    if (aenderung && bilanz(alteKategorie, alterTyp))
        k.Saldo -= k.Bestand;
    if (k.Kontotyp != '1')
        k.Saldo = 0;
    if (bilanz(k.Kategorie, k.Kontotyp)) {
        k.Bestand = k.Vorjahr;
        k.Saldo += k.Bestand;
    } else {
        k.Bestand = 0;
    }
}

bool KontoGesperrt(const tKonto& k)
{
    if (k.Kontoart == '0' && k.Nummer.empty())
        return true;
    return k.Kontotyp == '1' && (k.Buchungen != 0 || !IstNull(k.Saldo - k.Bestand));
}

bool KontoPasst(const uint8_t* satz, const uint8_t* vorlage)
{
    const tKonto s = tKonto::Lesen(satz);
    const tKonto v = tKonto::Lesen(vorlage);
    if (!v.Nummer.empty() && satz::leseText(satz, 12) != satz::leseText(vorlage, 12))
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
