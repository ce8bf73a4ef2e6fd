// "Neu berechnen": every balance, booking count and the header's counters
// built anew from the journal, by the posting rule (accounting/Buchungsregel)
// applied to account records held in memory (accounting/Nachbuchung). The
// journal is read once, checked in the blocks it is posted from.
#pragma once

#include <cstdint>

// Rebuilds every balance, booking count and the header's counters from the
// journal. Returns 0 or the record file manager's code (also in DmsFehler).
// The new balances are written only when the whole journal has been
// posted; at the first error (a record of the account file or the journal
// that cannot be read, a write that fails) it stops, and the files are as
// they were before. A balance that would end outside ±BetragGrenze is
// shown with GrenzMeldung and refused before anything is written
// (dmsAbgelehnt).
int16_t NeuBerechnen();
