// Opening a new accounting year in the same files.
#pragma once

#include <cstdint>
#include <string>

// Starts a new year: the header gets the new dates and document number and
// loses its booking counters, the journal is emptied, and every account
// (kinds below "C": the collective account and all accounts; VAT codes stay
// as they are) carries its balance into the previous-year balance and, for
// balance-sheet accounts, into the opening balance; the next-year budget
// becomes the current one. Returns 0 or the record file manager's code of
// the step that failed, also left in DmsFehler (what was written before it
// stays written); an account record that cannot be read stops the run
// with dmsFehlerLesen, while the end of the file ends it.
int16_t BuchhaltungNeuEroeffnen(double eroeffnung, double abschluss, int32_t belegnummer);

// 1 January of the year after the given opening date (0 when none).
double NeuesEroeffnungsdatum(double eroeffnung);
