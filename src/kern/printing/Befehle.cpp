/*
 * Turns lines of a command file into a keyword and typed arguments, and turns numbers back into
 * recorded text. A line is read and brought to its final encoding and length, then split at its
 * first separator; the remainder goes to a tArgumente, which hands out fields from the front.
 * Fields and remainders are views into the caller's line, so that string must outlive them
 * unchanged. Numeric fields pass through the two strict parsers, whose failures become 0 in
 * tArgumente.
 */
#include "printing/Befehle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <optional>

#include "common/Ansi.h"
#include "common/Betrag.h"

std::string KleinAscii(std::string_view s)
{
    std::string t(s);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return t;
}

// On failure wert keeps its old value.
bool GanzzahlLesen(std::string_view feld, int64_t min, int64_t max, int64_t& wert)
{
    std::size_t i = 0;
    while (i < feld.size() && feld[i] == ' ')
        ++i;
    bool negativ = false;
    if (i < feld.size() && (feld[i] == '+' || feld[i] == '-')) {
        negativ = feld[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < feld.size() && feld[i] == '$') {
        hex = true;
        ++i;
    }
    if (i == feld.size())
        return false;
    uint64_t v = 0;
    // Decimal "-32768" needs one more than max; hexadecimal may use the full unsigned width, 65535
    // for a 16-bit max.
    const uint64_t grenze = hex ? uint64_t(max) * 2 + 1 : uint64_t(max) + (negativ ? 1 : 0);
    for (; i < feld.size(); ++i) {
        char c = feld[i];
        int ziffer;
        if (c >= '0' && c <= '9')
            ziffer = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            ziffer = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            ziffer = c - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + uint64_t(ziffer);
        // Checked after each digit, so for 16- and 32-bit ranges v cannot overflow however long
        // the field is.
        if (v > grenze)
            return false;
    }
    int64_t w;
    // For 16 bits "$8000" gives 32768 - 65535 - 1 = -32768.
    if (hex && v > uint64_t(max))
        w = int64_t(v) - int64_t(grenze) - 1;
    else
        w = int64_t(v);
    if (negativ)
        w = -w;
    // Still needed after the digit check: "-$8000" becomes +32768 here and is refused.
    if (w < min || w > max)
        return false;
    wert = w;
    return true;
}

bool RealLesen(std::string_view feld, double& wert)
{
    std::string t(feld);
    // A field written with "." stays readable too, since only the user's separator is replaced.
    if (Dezimaltrenner != '.')
        for (char& c : t)
            if (c == Dezimaltrenner)
                c = '.';
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    if (i < t.size() && t[i] == '+')
        ++i;
    if (i == t.size() || t[i] == ' ')
        return false;
    // from_chars takes no "+" but a "-"; "+-1" must stay bad.
    if (i > 0 && t[i - 1] == '+' && t[i] == '-')
        return false;
    double v = 0;
    auto [ende, fehler] = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
    // from_chars stops quietly at the first unusable character and accepts "inf" and "nan", hence
    // the end and finiteness checks.
    if (fehler != std::errc() || ende != t.data() + t.size() || !std::isfinite(v))
        return false;
    wert = v;
    return true;
}

std::string RealText(double v)
{
    char puffer[64];
    // The shortest text that reads back; beyond 15 significant digits the
    // value is written with 15.
    auto r = std::to_chars(puffer, puffer + sizeof puffer, v, std::chars_format::general);
    int stellen = 0;
    bool fuehrend = true;
    // Counts from the first nonzero digit and stops at the exponent: 0.30000000000000004 has 17
    // digits and is rewritten as 0.3.
    for (char* c = puffer; c != r.ptr && *c != 'e'; ++c) {
        if (*c < '0' || *c > '9')
            continue;
        if (*c != '0')
            fuehrend = false;
        if (!fuehrend)
            ++stellen;
    }
    if (stellen > 15)
        r = std::to_chars(puffer, puffer + sizeof puffer, v, std::chars_format::general, 15);
    std::string t(puffer, r.ptr);
    if (Dezimaltrenner != '.')
        for (char& c : t)
            if (c == '.')
                c = Dezimaltrenner;
    return t;
}

bool BefehlszeileLesen(std::istream& ein, std::string& zeile)
{
    zeile.clear();
    char puffer[MaxBefehlsdateizeile + 1];
    ein.getline(puffer, sizeof puffer);
    const std::streamsize n = ein.gcount();
    if (ein.bad())
        return false;
    bool gekappt = false;
    std::size_t laenge = std::size_t(n);
    if (ein.fail()) {
        if (n == 0)
            return false;  // the end of the input
        if (!ein.eof()) {
            // Longer than the buffer: the rest of the line is skipped.
            gekappt = true;
            // The fail bit must be cleared first, because ignore extracts nothing from a failed
            // stream.
            ein.clear();
            ein.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            if (ein.bad())
                return false;
        }
    } else if (!ein.eof()) {
        --laenge;  // the line end counted by gcount
    }
    zeile.assign(puffer, laenge);
    if (gekappt) {
        // Cut behind a whole UTF-8 character, so that the kept part still
        // reads as UTF-8.
        std::size_t ende = zeile.size();
        std::size_t k = ende;
        // Steps back over at most three continuation bytes to the lead byte. A tail E2 82 has two
        // of the three bytes E2 calls for, so both are dropped.
        while (k > 0 && ende - k < 3 && (uint8_t(zeile[k - 1]) & 0xC0) == 0x80)
            --k;
        if (k > 0 && uint8_t(zeile[k - 1]) >= 0xC0) {
            const uint8_t f = uint8_t(zeile[k - 1]);
            const std::size_t braucht = f >= 0xF0 ? 4 : f >= 0xE0 ? 3 : 2;
            if (ende - (k - 1) < braucht)
                zeile.resize(k - 1);
        }
    }
    if (!zeile.empty() && zeile.back() == '\r')
        zeile.pop_back();
    if (std::optional<std::string> ansi = Utf8NachAnsi(zeile))
        zeile = std::move(*ansi);
    // Cut only after the conversion, so that the limit counts Windows-1252 characters, not UTF-8
    // bytes.
    if (zeile.size() > MaxBefehlslaenge)
        zeile.resize(MaxBefehlslaenge);
    return true;
}

// "a;;b" yields "a", an empty field, then "b".
std::string_view tArgumente::Feld()
{
    std::size_t p = rest_.find(sep_);
    std::string_view feld;
    if (p == std::string_view::npos) {
        feld = rest_;
        rest_ = {};
    } else {
        feld = rest_.substr(0, p);
        rest_.remove_prefix(p + 1);
    }
    return feld;
}

// The field is consumed even when it is bad, so later arguments keep their places; "40000" is out
// of range and gives 0.
int16_t tArgumente::Integer()
{
    int64_t w = 0;
    return GanzzahlLesen(Feld(), INT16_MIN, INT16_MAX, w) ? int16_t(w) : 0;
}

int32_t tArgumente::Long()
{
    int64_t w = 0;
    return GanzzahlLesen(Feld(), INT32_MIN, INT32_MAX, w) ? int32_t(w) : 0;
}

double tArgumente::Real()
{
    double w = 0;
    return RealLesen(Feld(), w) ? w : 0.0;
}

std::string tArgumente::Rest()
{
    std::string r(rest_);
    rest_ = {};
    return r;
}

// With ";" as separator, "Text;a;b" returns "text" and leaves "a;b" in rest; without a separator
// rest is empty.
std::string Schluesselwort(std::string_view zeile, char separator, std::string_view& rest)
{
    std::size_t p = zeile.find(separator);
    if (p == std::string_view::npos) {
        rest = {};
        return KleinAscii(zeile);
    }
    rest = zeile.substr(p + 1);
    return KleinAscii(zeile.substr(0, p));
}
