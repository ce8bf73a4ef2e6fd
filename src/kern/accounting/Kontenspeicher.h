// What posting (Buchen.cpp) and recalculation (Neuberechnung.cpp) share
// behind their headers: the account records a recalculation holds, the
// accounts posting has created, the renewal of an older header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/Satzarten.h"

using tKontoSatz = std::array<uint8_t, tKonto::Laenge>;

// During recalculation every account record is held here, by its record
// number, and only written when the whole journal has been posted; the
// header stays in its buffer until then. The demo client posts its
// bookings the same way. A record keeps the bytes it has on disk beside its
// new ones, so that a failed write-back can be undone. While Aktiv, posting
// reads and writes the records here, checks no bound (unless Grenze) and
// writes no header.
struct tKontenspeicher {
    struct tEintrag {
        tKontoSatz Satz{}, Vorher{};
        bool Da = false;
    };
    bool Aktiv = false;
    bool Grenze = false;  // posting refuses a balance beyond the bound of the books
    std::vector<tEintrag> Eintraege;

    // The record held at a byte position, or nullptr.
    uint8_t* Finden(int32_t position);
    // Holds the record as it was read from disk.
    uint8_t* Halten(int32_t position, const uint8_t* satz);
    // A record inserted into the file at position: the ones behind it
    // move one slot on, as they did on disk.
    void Einschieben(int32_t position, const uint8_t* satz);
    void Leeren() { Eintraege.clear(); }
};
extern tKontenspeicher Kontenspeicher;

// The accounts KontoHolen has created, counted since AngelegteVergessen.
// AngelegteEntfernen removes those after the first ab, the last one
// first, reloads the account table and returns the first code that
// failed.
size_t AngelegteKonten();
int16_t AngelegteEntfernen(size_t ab);
void AngelegteVergessen();

// An older header's scrambled password becomes its hash at the first
// write: called on the header buffer before it is written.
void KopfErneuern();
