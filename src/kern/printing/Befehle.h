// The page-description command language: one command line names one drawing
// step, its fields separated by the composer's separator (";").
//
// This file holds what does not draw: taking the keyword and the arguments
// from a line, reading the argument kinds, the recorded text of numbers and
// the rounding of the unit conversions. The commands themselves are carried
// out by the composer (Aufbereiter.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Longest command line; a longer line is cut to this length.
constexpr std::size_t MaxBefehlslaenge = 255;

// Cuts v to a whole number and, when a fraction was cut, goes one step away
// from zero: 2.1 gives 3, -2.1 gives -3, 2.0 gives 2. Fractions smaller than
// 1e-9 count as none, so that 254.00000000000003 (25.4 * 300 / 300 * 10 in
// binary) stays 254.
// Not a number gives 0; values beyond the 32-bit range give its ends.
// Inline: the composer rounds several times for every line it places.
inline int32_t RoundAway(double v)
{
    if (std::isnan(v))
        return 0;
    double ganz = std::trunc(v);
    double rest = v - ganz;
    if (std::fabs(rest) > 1e-9)
        ganz += v >= 0 ? 1.0 : -1.0;
    if (ganz > INT32_MAX)
        return INT32_MAX;
    if (ganz < INT32_MIN)
        return INT32_MIN;
    return int32_t(ganz);
}

// Device positions and distances are kept within MaxGeraetestelle of the
// origin: far beyond any page (355 m at 300 dpi, 44 m at 2400 dpi), so that
// a position plus a distance plus a text width never leaves 32 bits and a
// surface can draw with them.
constexpr int32_t MaxGeraetestelle = 1 << 22;
inline int32_t Geraetestelle(int64_t v) { return int32_t(std::clamp<int64_t>(v, -MaxGeraetestelle, MaxGeraetestelle)); }
// Positions in millimetres are kept within MaxMillimeter of the origin (a
// position that is not a number becomes 0), so that every step computed
// from them stays a finite number and converts to an integer.
constexpr double MaxMillimeter = 1e9;
inline double Millimeter(double mm) { return std::isnan(mm) ? 0.0 : std::clamp(mm, -MaxMillimeter, MaxMillimeter); }
// The whole part of v (cut toward zero), limited to the 32-bit range; not
// a number gives 0.
inline int32_t GanzerTeil(double v)
{
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// ASCII letters A to Z to lower case; every other byte unchanged.
std::string KleinAscii(std::string_view s);

// Integer field: optional blanks, optional sign, decimal digits or "$" with
// hexadecimal digits, nothing after them. False for a bad field or a value
// outside [min, max]; hexadecimal values up to 2 * max + 1 wrap to negative
// as the hexadecimal form of the two's complement (so "$FFFF" is -1 as a
// 16-bit integer).
bool GanzzahlLesen(std::string_view feld, int64_t min, int64_t max, int64_t& wert);

// Real field: every user's decimal separator becomes "." first; then
// optional blanks, sign, digits with an optional fraction and exponent,
// nothing after them. False for a bad field.
bool RealLesen(std::string_view feld, double& wert);

// Recorded text of a real: the shortest general form with up to 15
// significant digits that reads back to the same value, with the user's
// decimal separator.
std::string RealText(double v);

// Reads the next line of a command file from ein into zeile, without its
// line end (LF, or CR LF). Lines in UTF-8 become Windows-1252 where they
// can, others stay as they are; a line is cut to MaxBefehlslaenge
// characters. Of a longer line only the first MaxBefehlsdateizeile bytes
// are kept in memory, the rest is skipped as it is read, so that no input
// (a file without line ends, a device) fills the memory. False at the end
// of the input or on a read error (ein.bad()).
constexpr std::size_t MaxBefehlsdateizeile = 4 * MaxBefehlslaenge;
bool BefehlszeileLesen(std::istream& ein, std::string& zeile);

// The arguments of one command line, taken from the front.
class tArgumente {
public:
    tArgumente(std::string_view rest, char separator) : rest_(rest), sep_(separator) {}

    // The next field; removes it and the separator behind it. Without a
    // separator the whole rest is the field. Empty when nothing is left.
    std::string_view Feld();
    int16_t Integer();  // 0 for a bad or empty field
    int32_t Long();     // 0 for a bad or empty field
    double Real();      // 0 for a bad or empty field
    std::string Wort() { return std::string(Feld()); }
    // The rest of the line unchanged (it may hold the separator).
    std::string Rest();

private:
    std::string_view rest_;
    char sep_;
};

// Splits a line into its keyword (lower-cased, not trimmed) and the rest
// behind the first separator.
std::string Schluesselwort(std::string_view zeile, char separator, std::string_view& rest);
