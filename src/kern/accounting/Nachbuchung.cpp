/*
 * Posts bookings into account records held in memory and remembers what it looked up on the way.
 * Buchen turns the account and code fields into keys, asks the holdings only for keys its two hash
 * tables lack, and hands the records to BuchungAnwenden. Remembered rows go stale when the
 * holdings change, so Vergessen must then run before the next booking. The reset functions prepare
 * accounts and header before a journal is posted anew.
 */
#include "accounting/Nachbuchung.h"

#include <algorithm>

#include "accounting/Buchungsregel.h"
#include "common/Datum.h"

using namespace satz;

namespace {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

}  // namespace

namespace nachbuchung {

void tFeldTabelle::eintragen(const tFeldSchluessel& k, int32_t wert)
{
    // Keeps at least half the slots free, which is what ends the probe loops here and in finden.
    // With 64 slots the 33rd key gives 66 > 64 and doubles the table; an empty table grows on its
    // first key.
    if (2 * (anzahl + 1) > plaetze.size())
        wachsen();
    for (size_t i = k.streuwert() & maske;; i = (i + 1) & maske) {
        Platz& p = plaetze[i];
        if (!p.belegt) {
            p = {k, wert, true};
            ++anzahl;
            return;
        }
        if (p.schluessel == k) {
            p.wert = wert;
            return;
        }
    }
}

void tFeldTabelle::wachsen()
{
    std::vector<Platz> alt;
    alt.swap(plaetze);
    // The size stays a power of two, so that size - 1 works as a bit mask for the slot.
    plaetze.assign(std::max<size_t>(64, alt.size() * 2), Platz{});
    maske = plaetze.size() - 1;
    // eintragen counts the moved keys again. It cannot grow the table in turn, since the old keys
    // fill at most a quarter of the new slots.
    anzahl = 0;
    for (const Platz& p : alt)
        if (p.belegt)
            eintragen(p.schluessel, p.wert);
}

}  // namespace nachbuchung

using nachbuchung::tFeldSchluessel;

// codes_ holds indexes into mwst_, so the two are emptied together.
void tNachbucher::Vergessen()
{
    konten_.leeren();
    codes_.leeren();
    mwst_.clear();
    datumDa_ = false;
}

// A missing account is remembered too, as -1: once it has been created, it is found only after
// Vergessen.
int32_t tNachbucher::kontoSuchen(const tFeldSchluessel& k, size_t laenge, const uint8_t* feld)
{
    const int32_t i = bestand_.KontoZeile(std::string(reinterpret_cast<const char*>(feld), laenge));
    konten_.eintragen(k, i);
    return i;
}

// Codes that split nothing off are remembered as well. The reference returned points into mwst_
// and holds only until the next new code is appended.
const tNachbucher::tMwstAngabe& tNachbucher::mwstCodeSuchen(const tFeldSchluessel& k, size_t laenge,
                                                            const uint8_t* feld)
{
    tMwstAngabe m;
    const tMwstRegel regel = bestand_.MwstRegel(std::string(reinterpret_cast<const char*>(feld), laenge));
    m.typ = regel.Typ;
    m.satz = regel.Satz;
    if (regel.Gueltig) {
        m.konto = bestand_.KontoZeile(regel.Konto);
        if (m.konto >= 0) {
            m.gueltig = true;
            schreibeText(m.kontoFeld.data(), m.kontoFeld.size(), regel.Konto);
            // The derived booking holds at most KontoLaenge - 1 bytes.
            m.nurBuchen = regel.Konto.size() >= size_t(fb::KontoLaenge);
        }
    }
    codes_.eintragen(k, int32_t(mwst_.size()));
    mwst_.push_back(m);
    return mwst_.back();
}

// Every way out other than Gebucht lies before the first write to a record or the header, so the
// caller can post the same booking another way. The record pointers must stay valid through the
// later calls to bestand_ in here.
tNachbucher::tFall tNachbucher::Buchen(const uint8_t* b, uint8_t* kopf)
{
    size_t lSoll, lHaben, lCode;
    const tFeldSchluessel soll = tFeldSchluessel::aus(b + fb::Soll, fb::KontoLaenge, lSoll);
    const tFeldSchluessel haben = tFeldSchluessel::aus(b + fb::Haben, fb::KontoLaenge, lHaben);
    // A number that fills its field does not fit the derived VAT booking's
    // field; Buchen compares the two as they are.
    if (lSoll >= fb::KontoLaenge || lHaben >= fb::KontoLaenge)
        return tFall::Sonderfall;
    const int32_t zSoll = konto(soll, lSoll, b + fb::Soll);
    const int32_t zHaben = haben == soll ? zSoll : konto(haben, lHaben, b + fb::Haben);
    if (zSoll < 0 || zHaben < 0)
        return tFall::KontoFehlt;
    uint8_t* kSoll = bestand_.Satz(zSoll);
    // One account on both sides is one record.
    uint8_t* kHaben = zHaben == zSoll ? kSoll : bestand_.Satz(zHaben);
    if (!kSoll || !kHaben)
        return tFall::Sonderfall;

    const tMwstAngabe* code = nullptr;
    double v = 0;
    if (b[fb::MwstCode] != 0) {
        const tFeldSchluessel k = tFeldSchluessel::aus(b + fb::MwstCode, fb::MwstCodeLaenge, lCode);
        code = &mwstCode(k, lCode, b + fb::MwstCode);
        if (code->nurBuchen)
            return tFall::Sonderfall;
        if (code->gueltig)
            v = MwstAnteil(leseF64(b + fb::Betrag), code->satz);
    }
    uint8_t* kMwst = nullptr;
    tMwstBewegung bewegung;
    // A part that rounds to zero, such as 0.30 at 8.1 percent (0.022), needs no VAT account
    // record.
    if (v != 0) {
        kMwst = bestand_.Satz(code->konto);
        if (!kMwst)
            return tFall::Sonderfall;
        const tMwstSeiten<const uint8_t*> seiten =
            MwstSeiten<const uint8_t*>(code->typ, b + fb::Soll, b + fb::Haben, code->kontoFeld.data());
        bewegung = {v, seiten.Soll, seiten.Haben};
    }
    // Bookings in a row with the same date convert it once. datumDa_ keeps an all-zero date field
    // from matching the initial zeros.
    if (!datumDa_ || std::memcmp(datumFeld_.data(), b + fb::Datum, fb::DatumLaenge) != 0) {
        std::memcpy(datumFeld_.data(), b + fb::Datum, fb::DatumLaenge);
        datumDa_ = true;
        datum_ = SchluesselDatum(leseText(b + fb::Datum, fb::DatumLaenge));
    }
    // A VAT account that is one of the booking's own accounts is, as in
    // Buchen, a view of its own: a copy of the record before the booking,
    // which replaces the record when it took the VAT part.
    if (kMwst && (kMwst == kSoll || kMwst == kHaben)) {
        std::array<uint8_t, tKonto::Laenge> kopie;
        std::memcpy(kopie.data(), kMwst, kopie.size());
        if (BuchungAnwenden(b, datum_, +1, {kSoll, kHaben, kopie.data()}, bewegung, kopf) == 2)
            std::memcpy(kMwst, kopie.data(), kopie.size());
        return tFall::Gebucht;
    }
    BuchungAnwenden(b, datum_, +1, {kSoll, kHaben, kMwst}, bewegung, kopf);
    return tFall::Gebucht;
}

std::array<uint8_t, tKonto::Laenge> FehlendesKonto(const std::string& nummer)
{
    tKonto neu = nummer.empty() ? tKonto::Sammelkonto() : tKonto{};
    if (!nummer.empty()) {
        neu.Kontoart = kontoart::Konto;
        neu.Nummer = nummer;
        neu.Status = statusGespeichert;
        neu.Kategorie = kategorie::Hilfskonto;
        neu.Kontotyp = kontotyp::Normal;
        neu.Bezeichnung1 = "??????";
    }
    std::array<uint8_t, tKonto::Laenge> satz{};
    neu.Schreiben(satz.data());
    return satz;
}

// The opening balance is settled first because the balance is copied from it. With opening 500 and
// balance 730, a balance-sheet account ends at 500 and 500, any other at 0 and 0.
void KontoZuruecksetzen(uint8_t* k)
{
    if (!IstBilanzkonto(char(k[fk::Kategorie]), char(k[fk::Kontotyp])))
        schreibeF64(k + fk::Bestand, 0);
    std::memcpy(k + fk::Saldo, k + fk::Bestand, sizeof(double));
    schreibeI32(k + fk::Buchungen, 0);
}

// Must come before the first booking, as Buchen posts into this same header record.
void KopfZuruecksetzen(uint8_t* kopf)
{
    schreibeI32(kopf + fm::Buchungsanzahl, 0);
    schreibeI32(kopf + fm::Buchungsnummer, 0);
    std::memcpy(kopf + fm::Buchungsdatum, kopf + fm::Eroeffnungsdatum, sizeof(double));
}
