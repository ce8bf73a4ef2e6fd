// The posting rule: what one booking does to the records of its accounts
// and to the client header. Posting (Buchen) applies it to the account
// views of the open client and writes them back; recalculation applies it
// to the account records it holds in memory. Both give the same bytes
// because both run this one function.
//
// Balances are debit-positive: the debit account rises, the credit account
// falls. The VAT part of a booking with a VAT code (accounting/Mwstrechnung)
// then moves between the two accounts of its derived VAT booking.
#pragma once

#include <cstdint>

#include "accounting/Kontentabelle.h"
#include "records/Satzarten.h"

// The account records (tKonto::Laenge bytes each) a booking is applied to.
struct tBuchungskonten {
    uint8_t* Soll = nullptr;   // the debit account
    uint8_t* Haben = nullptr;  // the credit account; Soll itself when one account stands on both sides
    uint8_t* Mwst = nullptr;   // the VAT account; nullptr when no VAT part moves
};

// The VAT part as the derived VAT booking moves it: the part, and that
// booking's debit and credit account fields (feld::buchung::KontoLaenge
// bytes each, as MwstBuchungAus writes them).
struct tMwstBewegung {
    double Anteil = 0;
    const uint8_t* Soll = nullptr;
    const uint8_t* Haben = nullptr;
};

// The steps of the rule. All of it is inline: recalculation applies it to
// every booking of the journal, and a call per booking would cost as much
// as the rule itself.
namespace buchungsregel {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

static_assert(fk::NummerLaenge == fb::KontoLaenge);

inline void addieren(uint8_t* konto, double betrag)
{
    satz::schreibeF64(konto + fk::Saldo, satz::leseF64(konto + fk::Saldo) + betrag);
}

inline void zaehlen(uint8_t* konto, int s)
{
    satz::schreibeI32(konto + fk::Buchungen, satz::leseI32(konto + fk::Buchungen) + s);
}

// The account's number is the text of the account field: both compared up
// to their first zero, within the field. Numbers differ early, so a loop
// over the bytes ends at the first or second one.
inline bool benannt(const uint8_t* konto, const uint8_t* feld)
{
    const uint8_t* nummer = konto + fk::Nummer;
    for (int i = 0; i < fk::NummerLaenge; ++i) {
        if (nummer[i] != feld[i])
            return false;
        if (nummer[i] == 0)
            return true;
    }
    return true;
}

// The category rule of step 1.
inline void bebuchbar(uint8_t* konto)
{
    if (konto[fk::Kategorie] > kategorie::Hilfskonto)
        konto[fk::Kategorie] = kategorie::Hilfskonto;
    konto[fk::Kontotyp] = kontotyp::Normal;
}

// The VAT part w to a record the derived VAT booking names: the hits.
inline int mwstBuchen(uint8_t* konto, const tMwstBewegung& mwst, double w)
{
    int treffer = 0;
    if (benannt(konto, mwst.Soll)) {
        addieren(konto, w);
        ++treffer;
    }
    if (benannt(konto, mwst.Haben)) {
        addieren(konto, -w);
        ++treffer;
    }
    return treffer;
}

inline void sammelrestMerken(const uint8_t* konto)
{
    if (IstSammelkonto(konto))
        Sammelrest = satz::leseF64(konto + fk::Saldo);
}

}  // namespace buchungsregel

// Applies the booking record b with sign s (+1 posts it, -1 takes it
// back) to the records and to the header record kopf, in this order:
//  1. both accounts: a category above Hilfskonto becomes Hilfskonto, the
//     type becomes Normal;
//  2. a = amount x s: the debit account's balance += a, the credit
//     account's -= a; both count s bookings more, the header too;
//  3. w = VAT part x s: every record (debit, credit, VAT account; each
//     record once) whose number is the VAT booking's debit account gets
//     += w, whose number is its credit account -= w; each of these is one
//     hit;
//  4. Sammelrest follows the collective account among the debit and the
//     credit account, and the VAT account when there were two hits;
//  5. with two hits the VAT account counts s bookings more;
//  6. the header's highest booking number and the date of its latest
//     booking rise to the booking's (tag: the day of its date key; 0 when
//     the key is no date, which leaves the header's date).
// Returns the hits of step 3: two for a VAT part between two different
// accounts, and only then does the VAT account's record take the booking
// (and is to be written back).
inline int BuchungAnwenden(const uint8_t* b, double tag, int s, const tBuchungskonten& konten,
                           const tMwstBewegung& mwst, uint8_t* kopf)
{
    using namespace buchungsregel;
    uint8_t* const soll = konten.Soll;
    uint8_t* const haben = konten.Haben;
    uint8_t* const mwstKonto = konten.Mwst;
    bebuchbar(soll);
    bebuchbar(haben);

    const double a = satz::leseF64(b + fb::Betrag) * s;
    addieren(soll, a);
    addieren(haben, -a);
    zaehlen(soll, s);
    zaehlen(haben, s);
    satz::schreibeI32(kopf + fm::Buchungsanzahl, satz::leseI32(kopf + fm::Buchungsanzahl) + s);

    int treffer = 0;
    if (mwst.Anteil != 0 && mwstKonto) {
        const double w = mwst.Anteil * s;
        treffer += mwstBuchen(soll, mwst, w);
        if (haben != soll)
            treffer += mwstBuchen(haben, mwst, w);
        treffer += mwstBuchen(mwstKonto, mwst, w);
    }

    sammelrestMerken(soll);
    sammelrestMerken(haben);
    if (treffer == 2) {
        sammelrestMerken(mwstKonto);
        zaehlen(mwstKonto, s);
    }

    const int32_t nummer = satz::leseI32(b + fb::Nummer);
    if (nummer > satz::leseI32(kopf + fm::Buchungsnummer))
        satz::schreibeI32(kopf + fm::Buchungsnummer, nummer);
    if (tag > 0 && tag > satz::leseF64(kopf + fm::Buchungsdatum))
        satz::schreibeF64(kopf + fm::Buchungsdatum, tag);
    return treffer;
}
