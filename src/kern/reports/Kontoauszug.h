// The account statements ("Kto"): for every selected account, the bookings
// of the period that touch it (its VAT part included), with the opening
// balance "Bestand", carry-forward lines "Uebertrag" at page ends, the
// sums, the balance and the total. Each statement numbers its pages from 1.
#pragma once

#include <cstddef>
#include <string>

class tBerichtsrahmen;

// The statements of several accounts are composed from one read of the
// journal: the bookings of each account are kept in memory up to this many
// bytes in all, beyond that in a scratch file.
extern size_t KontoauszugPuffergrenze;

void KontoauszugAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
