// Posting in memory: the posting rule (accounting/Buchungsregel.h) applied
// booking after booking to account records that the caller holds, without
// the views of the open client and without a write. Recalculation posts the
// journal this way into the records it holds until the end of its run
// (accounting/Neuberechnung.cpp); the integrity check (shell/Pruefung.cpp)
// posts it into records read from the files it checks and compares them
// with the stored ones. Both ask one poster, so that they cannot disagree.
//
// The poster takes every booking whose accounts are all there, also one
// account on both sides and a VAT account that is one of the booking's own:
// it applies the rule to the held records as posting (Buchen) applies it to
// its views, each view a copy of its own, written back in the order debit,
// credit, VAT account. An account that is missing is the caller's: posting
// creates it, the check holds a new record for it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "accounting/Mwstrechnung.h"
#include "records/Satzarten.h"

namespace nachbuchung {

// An account number or VAT code as it stands in a booking's field: the
// bytes up to the first zero, zero-padded to 16, so that it can be
// compared and hashed without making a string.
struct tFeldSchluessel {
    uint64_t teil[2] = {0, 0};
    // The field of laenge bytes (at most 16) at feld; the 16 bytes from feld
    // on must lie within the record. genutzt: the text's length.
    static tFeldSchluessel aus(const uint8_t* feld, size_t laenge, size_t& genutzt)
    {
        tFeldSchluessel k;
        if constexpr (std::endian::native != std::endian::little) {
            genutzt = 0;
            while (genutzt < laenge && feld[genutzt] != 0)
                ++genutzt;
            std::memcpy(k.teil, feld, genutzt);
            return k;
        }
        // Both halves at once; the bytes behind the field count as zero.
        // The lowest byte flagged by (v - 0x01..) & ~v & 0x80.. is the
        // first zero byte (a borrow only flags bytes above it).
        std::memcpy(k.teil, feld, 16);
        if (laenge < 16)
            k.teil[1] &= laenge <= 8 ? 0 : ~0ull >> (8 * (16 - laenge));
        if (laenge < 8)
            k.teil[0] &= ~0ull >> (8 * (8 - laenge));
        auto nullbytes = [](uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; };
        auto bisNull = [](uint64_t& v, uint64_t null) {
            const int stelle = std::countr_zero(null) / 8;
            v &= stelle == 0 ? 0 : ~0ull >> (64 - 8 * stelle);
            return size_t(stelle);
        };
        if (uint64_t n = nullbytes(k.teil[0])) {
            genutzt = bisNull(k.teil[0], n);
            k.teil[1] = 0;
        } else if (uint64_t m = nullbytes(k.teil[1])) {
            genutzt = std::min(laenge, 8 + bisNull(k.teil[1], m));
        } else {
            genutzt = 16;
        }
        return k;
    }
    bool operator==(const tFeldSchluessel& o) const { return teil[0] == o.teil[0] && teil[1] == o.teil[1]; }
    size_t streuwert() const
    {
        // Account numbers differ in their last digits: the middle bits of
        // a product depend on every bit below them, so they choose the
        // slot. One multiplication on the way to a lookup that every
        // booking makes two or three times.
        const uint64_t h = (teil[0] ^ (teil[1] * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
        return size_t(h >> 29);
    }
};
static_assert(feld::buchung::KontoLaenge <= 16 && feld::buchung::MwstCodeLaenge <= 16);
static_assert(feld::buchung::Haben + 16 <= tBuchung::Laenge && feld::buchung::MwstCode + 16 <= tBuchung::Laenge);

// A small open-addressing table from field keys to numbers.
class tFeldTabelle {
public:
    // The value of the key, or nullptr.
    const int32_t* finden(const tFeldSchluessel& k) const
    {
        if (plaetze.empty())
            return nullptr;
        for (size_t i = k.streuwert() & maske;; i = (i + 1) & maske) {
            const Platz& p = plaetze[i];
            if (!p.belegt)
                return nullptr;
            if (p.schluessel == k)
                return &p.wert;
        }
    }
    void eintragen(const tFeldSchluessel& k, int32_t wert);
    void leeren()
    {
        plaetze.clear();
        anzahl = 0;
        maske = 0;
    }
    size_t groesse() const { return anzahl; }

private:
    struct Platz {
        tFeldSchluessel schluessel;
        int32_t wert = 0;
        bool belegt = false;
    };
    std::vector<Platz> plaetze;
    size_t anzahl = 0, maske = 0;
    void wachsen();
};

}  // namespace nachbuchung

// Where the poster finds the accounts and the VAT codes: rows of account
// records, the lookups of the account table.
class tKontenbestand {
public:
    virtual ~tKontenbestand() = default;
    // The row of the postable account with this number (KontoNachNummer's
    // rule: the first in file order; an empty number is the collective
    // account), or -1.
    virtual int32_t KontoZeile(const std::string& nummer) = 0;
    // The rule of a VAT code, as MwstRegelSuchen gives it.
    virtual tMwstRegel MwstRegel(const std::string& code) = 0;
    // The record held for a row (tKonto::Laenge bytes), or nullptr.
    virtual uint8_t* Satz(int32_t zeile) = 0;
};

class tNachbucher {
public:
    explicit tNachbucher(tKontenbestand& bestand) : bestand_(bestand) {}

    // Forgets every lookup: after the rows of the holdings have changed.
    void Vergessen();

    enum class tFall {
        Gebucht,     // posted
        KontoFehlt,  // the debit or the credit account is not there
        Sonderfall   // a number that fills its whole field, a record not held
    };
    // Posts the booking record b (sign +1) to the held records and to the
    // header record kopf. Anything but Gebucht leaves everything untouched.
    tFall Buchen(const uint8_t* b, uint8_t* kopf);

private:
    // What MwstBuchungBilden and Buchen find for a VAT code.
    struct tMwstAngabe {
        bool gueltig = false;    // a VAT part is split off
        bool nurBuchen = false;  // a VAT account that fills its whole field
        char typ = 0;
        double satz = 0;
        int32_t konto = -1;  // the VAT account's row
        // The VAT account as the derived VAT booking's field holds it.
        std::array<uint8_t, feld::buchung::KontoLaenge> kontoFeld{};
    };
    tKontenbestand& bestand_;
    nachbuchung::tFeldTabelle konten_, codes_;
    std::vector<tMwstAngabe> mwst_;
    // The date field of the last booking, and its day.
    std::array<uint8_t, feld::buchung::DatumLaenge> datumFeld_{};
    bool datumDa_ = false;
    double datum_ = 0;

    // The lookups, remembered by the bytes of the field: every booking
    // asks them, the holdings only the first time.
    int32_t konto(const nachbuchung::tFeldSchluessel& k, size_t laenge, const uint8_t* feld)
    {
        if (const int32_t* i = konten_.finden(k))
            return *i;
        return kontoSuchen(k, laenge, feld);
    }
    const tMwstAngabe& mwstCode(const nachbuchung::tFeldSchluessel& k, size_t laenge, const uint8_t* feld)
    {
        if (const int32_t* i = codes_.finden(k))
            return mwst_[size_t(*i)];
        return mwstCodeSuchen(k, laenge, feld);
    }
    int32_t kontoSuchen(const nachbuchung::tFeldSchluessel& k, size_t laenge, const uint8_t* feld);
    const tMwstAngabe& mwstCodeSuchen(const nachbuchung::tFeldSchluessel& k, size_t laenge, const uint8_t* feld);
};

// The record KontoHolen creates for a missing account: the collective
// account for an empty number, else kind Konto, Status 3, category
// Hilfskonto, type Normal, named "??????".
std::array<uint8_t, tKonto::Laenge> FehlendesKonto(const std::string& nummer);

// What recalculation does to an account record before the first booking is
// posted: a record that is no balance-sheet account loses its opening
// balance, the balance becomes the opening balance, the booking count 0.
// For every record up to the first of a kind above KlasseB.
void KontoZuruecksetzen(uint8_t* konto);

// The same for the header: no bookings, highest number 0, the date of the
// latest booking the opening date.
void KopfZuruecksetzen(uint8_t* kopf);
