// Amounts: entry rules, rounding and the display patterns.
#pragma once

#include <string>

// Tests an entered amount in place (field kinds faBetrag, faBetragPositiv,
// faBetragNichtNull): at most 7 integer and 2 decimal digits, "," after the
// integer digits becomes ".", a leading "+" always, a leading "-" only for
// faBetrag; faBetragNichtNull also refuses a value of 0. Trailing blanks are
// removed.
bool BetragPruefen(std::string& text, int art);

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

// Reads an amount: the user's decimal separator (when it is not ".") is
// replaced by ".", then the text is read; 0 when it cannot be read.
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
