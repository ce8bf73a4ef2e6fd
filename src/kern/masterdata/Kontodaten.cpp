/*
 * Converts between account records and the edit area, and keeps three amounts in step: an
 * account's opening balance, its current balance and the dialog's opening-balance sum.
 * KontoAnzeige turns a record into input values; KontoEintragen brings them back through
 * KontoSpeichern, which applies the reverse sign change. KontoSchreiben and KontoLoeschen wrap the
 * file operations and correct the sum only after these succeed, taking the old share from the
 * buffer before it changes. KontoLoeschenPruefen has to be asked before KontoLoeschen, which does
 * not test the locks itself.
 */
#include "masterdata/Kontodaten.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "masterdata/Stammdaten.h"

namespace {

bool bilanz(char kategorie, char typ) { return (kategorie == '1' || kategorie == '2') && typ == '1'; }

// In the order of the option groups' items; the index functions below depend on these positions.
constexpr char kategorien[] = {'1', '2', '3', '4', '7'};
constexpr char typen[] = {'1', ' ', 'A', 'B', 'C', 'D', 'E'};

}  // namespace

bool VorzeichenUmkehren(char kategorie) { return kategorie == '2' || kategorie == '4'; }

std::string KontoListenzeile(const tKonto& k)
{
    double betrag = k.Saldo;
    if (k.Kontotyp != '1' || k.Kontoart > '9')
        betrag = 0;
    // The amount is printed without its sign, which moves into the letter: -250 appears as 250
    // with "H". Zero gets no letter.
    const char* seite = IstNull(betrag) ? "" : betrag > 0 ? "S" : "H";
    if (IstNull(betrag))
        betrag = 0;
    char zeile[160];
    // An unset code is replaced by a blank, because a zero byte printed with %c would end the line
    // there.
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
    // Kept before the new values overwrite them: whether the old opening balance is part of the
    // current balance depends on the old codes.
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
    // Must run before Bestand is overwritten. With opening balance 100, current balance 150 and a
    // new previous-year balance of 130, the balance drops to 50, the postings alone, and then
    // rises to 180. Changed to category "3" instead, the account keeps 50 and its opening balance
    // becomes 0.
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
    // The counter is tested as well because postings can cancel out: 50 debit and 50 credit leave
    // no difference, yet the account is in use.
    return k.Kontotyp == '1' && (k.Buchungen != 0 || !IstNull(k.Saldo - k.Bestand));
}

// An empty text or a zero amount in the template is no criterion, so zero itself cannot be
// searched for. Names match on any part, case-sensitively; synonym and amounts must be equal, the
// amounts in their stored sign.
bool KontoPasst(const uint8_t* satz, const uint8_t* vorlage)
{
    const tKonto s = tKonto::Lesen(satz);
    const tKonto v = tKonto::Lesen(vorlage);
    // The key: the kind and the number.
    constexpr size_t schluessel = feld::konto::Nummer + feld::konto::NummerLaenge;
    // The kind is part of the comparison only when a number is given.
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

int KontoZugehoerigkeit(const uint8_t* satz) { return satz[feld::konto::Kontoart] < 'C' ? satzDazu : satzDahinter; }

char KategorieAusWahl(int index) { return index >= 0 && index < 5 ? kategorien[index] : kategorien[0]; }

int KategorieWahl(char kategorie)
{
    if (kategorie >= '1' && kategorie <= '4')
        return kategorie - '1';
    // Categories without an item of their own do not survive a round trip: "5" gives index 4,
    // which KategorieAusWahl turns into "7".
    return kategorie > '4' ? 4 : 0;
}

char KontotypAusWahl(int index) { return index >= 0 && index < 7 ? typen[index] : typen[0]; }

int KontotypWahl(char kontotyp)
{
    if (kontotyp == '1')
        return 0;
    if (kontotyp >= 'A' && kontotyp <= 'E')
        return 2 + (kontotyp - 'A');
    return 1;
}

tKontoEingabe KontoAnzeige(uint8_t* puffer)
{
    if (puffer[feld::konto::Kontoart] > 'B')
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
    if (k.Kontotyp == '1' && k.Kontoart <= '9') {
        // The same factor as in KontoSpeichern, so a round trip keeps the amount: -100 in category
        // "2" is shown as 100 and stored as -100 again.
        const double vz = VorzeichenUmkehren(k.Kategorie) ? -1.0 : 1.0;
        e.Vorjahr = k.Vorjahr * vz;
        e.Budget = k.Budget * vz;
        e.BudgetZukunft = k.BudgetZukunft * vz;
    }
    return e;
}

void KontoEintragen(uint8_t* puffer, const tKontoEingabe& e, bool aenderung)
{
    // Starts from the existing record, so that values the input lacks, such as the posting
    // counter, are carried over.
    tKonto k = tKonto::Lesen(puffer);
    KontoSpeichern(k, e, aenderung);
    k.Schreiben(puffer);
}

int16_t KontoSchreiben(tDmsDatei& d, const tKontoEingabe& e, bool neu, double& summe)
{
    const std::vector<uint8_t> vorher(d.Puffer, d.Puffer + tKonto::Laenge);
    // A duplicated record's original stays in the file, so a new record takes nothing out of the
    // sum.
    const double alt = neu ? 0.0 : Eroeffnungsbeitrag(tKonto::Lesen(d.Puffer));
    if (neu)
        StammpufferLeeren(d);
    KontoEintragen(d.Puffer, e, !neu);
    const int16_t r = StammsatzSchreiben(d, neu, vorher.data());
    if (r == dmsOk) {
        // An opening balance changed from 100 to 130 moves a sum of 500 to 530.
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
    return dmsOk;
}

int16_t KontoLoeschen(tDmsDatei& d, bool letzter, double& summe)
{
    // Read first, since the deletion can clear the buffer.
    const double beitrag = Eroeffnungsbeitrag(tKonto::Lesen(d.Puffer));
    const int16_t r = StammsatzLoeschen(d, letzter);
    if (r == dmsOk)
        summe -= beitrag;
    return r;
}

std::vector<uint8_t>& KontoSuchvorlage()
{
    static std::vector<uint8_t> vorlage(tKonto::Laenge, 0);
    return vorlage;
}
