// The booking window's rules on a booking record: its list line, the match
// test of the search, and the texts of the balance panels.
#pragma once

#include <array>
#include <string>

#include "records/Satzarten.h"

// "%s%-7d%-8s %-6s %-10s/%-10s %-25.25s %13.2f": '*' for a booking stored
// today (time stamp after heuteBeginn, the start of today), the number,
// the date as "dd.mm.yy", document, debit and credit account, text, amount
// (with the user's decimal separator, Dezimaltrenner).
std::string BuchungsZeile(const tBuchung& b, double heuteBeginn);

// The characters of such a line at which its columns begin, under the
// column titles of the list: mark and number, date, document, debit
// account, credit account (after the '/'), text, amount (its field of 13).
inline constexpr std::array<int, 7> BuchungsSpalten = {0, 8, 17, 24, 35, 46, 72};

// Windows-1252 text in small letters (ASCII and the accented capitals).
std::string AnsiKlein(std::string text);

// A booking matches the template when every criterion given holds: a date
// key on or after the template's, equal debit account, document, VAT code
// and credit account, the text anywhere in the booking's text regardless
// of letter case, and the amount when the template's is above zero.
bool BuchungPasst(const tBuchung& b, const tBuchung& vorlage);
// The same for a journal record as stored (tBuchung::Laenge bytes), without
// decoding it: the search asks it for every booking.
bool BuchungPasst(const uint8_t* satz, const tBuchung& vorlage);

// A balance for the account panels: the absolute value with two decimals
// and the user's decimal separator, a blank, and the side: "S" above zero,
// "H" below, a blank for zero (IstNull).
std::string KontoSaldoText(double saldo);

// The open remainder of a collective booking, "%3.2f %s": the absolute
// value and "S" for a value of zero or more, "H" below zero.
std::string SammelrestText(double rest);
