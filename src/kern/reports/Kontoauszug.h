// The account statements ("Kto"): for every selected account, the bookings
// of the period that touch it (its VAT part included), with the opening
// balance "Bestand", carry-forward lines "Uebertrag" at page ends, the
// sums, the balance and the total. Each statement numbers its pages from 1.
#pragma once

#include <string>

class tBerichtsrahmen;

void KontoauszugAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
