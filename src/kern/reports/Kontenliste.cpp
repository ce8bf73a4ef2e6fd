/*
 * Walks the account file in blocks, sums the accounts under a group line and applies the page rule
 * between lines. A report takes a record from tKontenleser and hands a group with its position to
 * GruppensummenBilden, which reads on from there through the debit view. The sums go into the
 * caller's record and, unless the view is read-only, back to the file.
 */
#include "reports/Kontenliste.h"

#include <cstring>

#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "printing/Aufbereiter.h"
#include "records/Dms.h"
#include "reports/Berichtsrahmen.h"

namespace {

// Records per read: a few pages of the file at a time.
constexpr int32_t Blocksaetze = 256;
constexpr int32_t L = tKonto::Laenge;

// The family of categories whose accounts a group of category k sums; 0
// for a group that sums every account.
char familie(char k)
{
    switch (k) {
    case kategorie::Aktiv:
    case kategorie::Passiv: return kategorie::Aktiv;
    case kategorie::Aufwand:
    case kategorie::Ertrag: return kategorie::Aufwand;
    case kategorie::InvAusgabe:
    case kategorie::InvEinnahme: return kategorie::InvAusgabe;
    default: return 0;
    }
}

}  // namespace

tKontenleser::tKontenleser() : block_(size_t(Blocksaetze) * L) {}

bool tKontenleser::Naechster(tKonto& satz, int32_t& position)
{
    if (ende_)
        return false;
    if (naechster_ >= imBlock_) {
        blockStelle_ += int64_t(imBlock_) * L;
        imBlock_ = DmsSaetzeLesen(KtoDatei[KtoHaupt], blockStelle_, block_.data(), Blocksaetze);
        naechster_ = 0;
        if (imBlock_ <= 0) {
            // Taken before imBlock_ is reset, as only the negative count tells an error from the
            // end of the file.
            fehler_ = imBlock_ < 0;
            imBlock_ = 0;
            ende_ = true;
            return false;
        }
    }
    const uint8_t* s = block_.data() + size_t(naechster_) * L;
    satz = tKonto::Lesen(s);
    position = int32_t(blockStelle_ + int64_t(naechster_) * L);
    letzte_ = position;
    ++naechster_;
    return true;
}

void tKontenleser::Beenden()
{
    if (letzte_ < 0)
        return;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    d.Position = letzte_;
    Dms(dmsAktuell, d);
}

int16_t GruppensummenBilden(tKonto& g, int32_t position)
{
    BetraegeNullen();
    tDmsDatei& sicht = KtoDatei[KtoSoll];
    const char fam = familie(g.Kategorie);
    std::vector<uint8_t> block(size_t(Blocksaetze) * L);
    int64_t stelle = int64_t(position) + L;
    bool weiter = true;
    while (weiter) {
        const int32_t n = DmsSaetzeLesen(sicht, stelle, block.data(), Blocksaetze);
        // A member that cannot be read: the totals are not whole, and the
        // group record keeps the ones it has.
        if (n < 0)
            return DmsMelden();
        if (n == 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* s = block.data() + size_t(i) * L;
            const char art = char(s[feld::konto::Kontoart]);
            const char typ = char(s[feld::konto::Kontotyp]);
            // For a group 'C', the next 'B' or 'C' ends the range, while a 'D' or 'E' lies inside
            // it; the amounts of such a subgroup are passed over below, since its accounts come
            // one by one.
            if (art != g.Kontoart || (IstGruppe(typ) && typ <= g.Kontotyp)) {
                weiter = false;
                break;
            }
            if (typ != kontotyp::Normal && typ != kontotyp::Zwei)
                continue;
            if (fam != 0 && familie(char(s[feld::konto::Kategorie])) != fam)
                continue;
            // BetraegeSammeln is told only the view, so record and position are placed there as if
            // the view had read them.
            std::memcpy(sicht.Puffer, s, L);
            sicht.Position = int32_t(stelle + int64_t(i) * L);
            BetraegeSammeln(KtoSoll);
        }
        stelle += int64_t(n) * L;
        // A short block is taken as the end of the file, which saves another read.
        if (n < Blocksaetze)
            break;
    }
    // Filled before the write, so the caller has the sums even if writing fails.
    g.Bestand = cBetrE->Total;
    g.Saldo = cBetrag->Total;
    g.Vorjahr = cBetrVJ->Total;
    g.Budget = cBetrB->Total;
    g.BudgetZukunft = cBetrBZ->Total;
    // A reader writes nothing: the sums stay in memory.
    if (sicht.NurLesen)
        return dmsOk;
    // The group record is rewritten whole from the bytes on file, with only
    // its five amounts changed.
    if (DmsSaetzeLesen(sicht, position, sicht.Puffer, 1) != 1)
        return DmsMelden();
    satz::schreibeF64(sicht.Puffer + feld::konto::Bestand, g.Bestand);
    satz::schreibeF64(sicht.Puffer + feld::konto::Saldo, g.Saldo);
    satz::schreibeF64(sicht.Puffer + feld::konto::Vorjahr, g.Vorjahr);
    satz::schreibeF64(sicht.Puffer + feld::konto::Budget, g.Budget);
    satz::schreibeF64(sicht.Puffer + feld::konto::BudgetZukunft, g.BudgetZukunft);
    // The loop leaves Position on the last account summed; without this line the group's bytes
    // would be written there.
    sicht.Position = position;
    if (Dms(dmsZurueckschreiben, sicht) != dmsOk)
        return DmsMelden();
    return dmsOk;
}

void KontenzeileBeginnen(tBerichtsrahmen& rahmen, char letzterTyp, char typ)
{
    // The margin of 6 below keeps one group line after another from asking for 8 lines: from 'A'
    // (65) to 'E' (69), 65 < 63 is false.
    const int frei = rahmen.prn.LinesLeft();
    if (frei < 5)
        rahmen.Seitenwechsel();
    else if (int(letzterTyp) < int(typ) - 6 && frei < 8)
        rahmen.Seitenwechsel();
    // Added to the feeds already waiting, not set, so that those are kept.
    if (IstGruppe(typ) && letzterTyp < kontotyp::GruppeA)
        rahmen.prn.PendingLineFeeds = int16_t(rahmen.prn.PendingLineFeeds + 1);
}
