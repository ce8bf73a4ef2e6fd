// Amounts: entry rules, rounding and the display patterns.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

// The integer digits of an amount: as many as may be typed, and as many as
// a stored amount may have (the bound of 99'999'999'999.99, which a double
// holds to the cent).
constexpr int BetragStellen = 7;
constexpr int BetragStellenGespeichert = 11;

// The largest amount the books hold, typed, imported, computed or read:
// every balance stays within plus or minus this, and nothing becomes NaN
// or infinite.
constexpr double BetragGrenze = 99'999'999'999.99;
// Finite and within ±BetragGrenze (to the cent).
bool BetragImRahmen(double wert);
// "99'999'999'999.99", for the messages.
extern const char* const BetragGrenzeText;

// Tests an amount in place (field kinds faBetrag, faBetragPositiv,
// faBetragNichtNull; text in Windows-1252 bytes). Trailing blanks are
// removed, leading blanks stay. A leading "+" is taken always, a leading "-"
// only for faBetrag. Then at most `stellen` integer digits, an optional
// decimal point ("." or ",") and at most 2 decimal digits; nothing else may
// follow. faBetragNichtNull also refuses an empty text and a value of 0.
//
// Group separators may stand between two digits of the integer part,
// wherever the groups fall ("1'250.50", "12'50", "1'2'3"): the apostrophe,
// the right single quote (as the reports print it) and the user's own
// separator (Tausendertrenner). When that one is "." or "," it is a group
// separator only in a text that also has the other one as its decimal
// point ("1.250,50" with ".", "1,250.50" with ","); alone it stays the
// decimal point. Digits are counted without the separators.
//
// A valid text is written back normalised: group separators removed, the
// decimal point a "." (so that BetragLesen reads it whatever the user's
// separators); so is a 0 that faBetragNichtNull refuses. Any other invalid
// text stays as it was.
bool BetragPruefen(std::string& text, int art, int stellen = BetragStellen);
// The same; on a fault grund tells the user why, in a sentence (UTF-8):
// "Kein gültiger Betrag.", "Der Betrag darf nicht negativ sein." ...
bool BetragPruefen(std::string& text, int art, int stellen, std::string& grund);

// Rounds q to an integer, exact halves to the even one.
//
// Amounts are decimal, doubles are binary: 1.005 is stored as
// 1.00499999999999989..., and 1.005 / 0.01 gives 100.49999999999999. What
// the bookkeeper typed (or what a VAT computation meant) is the decimal
// half, so a q that lies within a tiny tolerance of n + 0.5 counts as that
// exact half and goes to the even integer: 1.005 -> 1.00, 1.015 -> 1.02,
// 2.675 -> 2.68, 0.125 -> 0.12, just as the decimal values would.
//
// The tolerance is 1e-12 relative to q, a few thousand units in the last
// place of a double: far above the error of a typed amount or of a few
// sums and products, and far below any fraction that matters (for
// 9'999'999.99 in cents, q is 1e9 and the tolerance 0.001 of a cent). It is
// capped at 0.001 of a step, so even very large values are never pulled to
// a half from further away. A coarser relative tolerance such as 1e-9 would
// reach a whole step for amounts of ten million in cents.
inline double GanzRunden(double q)
{
    // From 2^52 on every double is an integer already.
    if (!std::isfinite(q) || std::fabs(q) >= 4503599627370496.0)
        return q;
    double unten = std::floor(q);
    double abstand = q - unten - 0.5;  // exact: q and floor(q) are close
    double toleranz = std::min(1e-3, 1e-12 * std::max(1.0, std::fabs(q)));
    if (std::fabs(abstand) <= toleranz)
        return std::fmod(unten, 2.0) == 0 ? unten : unten + 1;
    return abstand < 0 ? unten : unten + 1;
}

// step x (value / step rounded to the nearest integer, exact halves to
// even); a step of 0 means 0.01.
double Runden(double wert, double schritt);
// -0.001 < value < 0.001.
bool IstNull(double wert);
// The integer part, one step away from zero when a fraction exists.
double Aufrunden(double wert);

// Reads a number with "." as decimal point, whatever the C locale says:
// blanks around it, an optional sign, digits with an optional fraction and
// exponent. False (and wert unchanged) when anything else is in the text or
// the number is not finite.
bool ZahlLesen(const std::string& text, double& wert);

// Reads an amount: a text that BetragPruefen takes (for any kind, with the
// digits of a stored amount) is read as it normalises it, group separators
// and "," included; otherwise the user's decimal separator (when it is not
// ".") is replaced by ".", then the text is read. 0 when it cannot be read.
double BetragLesen(const std::string& text);

// The user's separators (from the system locale; set at start-up).
extern char Dezimaltrenner;
extern std::string Tausendertrenner;  // UTF-8, may be empty or several bytes

// "0.00;;#": two decimals with the user's decimal separator, "-" for
// negative values, empty for zero (a value that rounds to 0.00).
std::string BetragFeld(double wert);
// "#,##0.00" with the user's separators: thousands grouped.
std::string BetragListe(double wert);
// Balance with side: absolute value as "#,##0.00", a blank, then "S" (debit,
// positive), "H" (credit, negative) or a blank for zero.
std::string SaldoMitSeite(double wert);
