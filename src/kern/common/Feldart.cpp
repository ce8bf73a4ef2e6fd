#include "common/Feldart.h"

#include "common/Betrag.h"
#include "common/Datum.h"

namespace {

// The mark of a failed special check lifts a kind above this.
constexpr long long markeAb = 1000;

bool istZiffer(unsigned char c) { return c >= '0' && c <= '9'; }
bool istBuchstabe(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Control characters of Windows-1252: the C0 range, DEL, and the five bytes
// the code page leaves undefined (they stand for the C1 controls).
bool istSteuerzeichen(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d;
}

void blankUeberspringen(const std::string& text, size_t& pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
}

void ziffernUeberspringen(const std::string& text, size_t& pos)
{
    while (pos < text.size() && istZiffer(static_cast<unsigned char>(text[pos])))
        ++pos;
}

void vorzeichenUeberspringen(const std::string& text, size_t& pos)
{
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
}

// Kinds 1 (mitVorzeichen) and 11: blanks, a sign for kind 1, digits.
bool ganzzahlPruefen(const std::string& text, bool mitVorzeichen)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    if (mitVorzeichen)
        vorzeichenUeberspringen(text, pos);
    ziffernUeberspringen(text, pos);
    return pos == text.size();
}

// Kind 2: blanks, sign, digits, then "," (made a ".") or "." and digits.
bool zahlPruefen(std::string& text)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    vorzeichenUeberspringen(text, pos);
    ziffernUeberspringen(text, pos);
    if (pos < text.size() && text[pos] == ',')
        text[pos] = '.';
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        ziffernUeberspringen(text, pos);
    }
    return pos == text.size();
}

// Kind 3: blanks, then letters, digits and "-".
bool kennungPruefen(const std::string& text)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    for (; pos < text.size(); ++pos) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (!istBuchstabe(c) && !istZiffer(c) && c != '-')
            return false;
    }
    return true;
}

bool ohneSteuerzeichen(const std::string& text)
{
    for (char c : text)
        if (istSteuerzeichen(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool nurJaNein(const std::string& text)
{
    return text.find_first_not_of("JN") == std::string::npos;
}

// Kind 12: up to 8 characters before the last "." (the whole text when it
// has none), no blanks.
bool dateinamePruefen(const std::string& text)
{
    if (text.find(' ') != std::string::npos)
        return false;
    size_t punkt = text.rfind('.');
    size_t name = punkt == std::string::npos ? text.size() : punkt;
    return name <= 8;
}

// The kind's rule; true when the text passes it. text is normalised.
bool regelPruefen(std::string& text, long long art)
{
    switch (art) {
    case 1:
        return ganzzahlPruefen(text, true);
    case 11:
        return ganzzahlPruefen(text, false);
    case 2:
        return zahlPruefen(text);
    case 3:
        return kennungPruefen(text);
    case 4:
    case 14:
        return ohneSteuerzeichen(text);
    case 5:
        return DatumPruefen(text, false);
    case 15:
        return DatumPruefen(text, true);
    case 6:
        text = AnsiGross(text);
        return nurJaNein(text);
    case 7:
    case 17:
    case 27:
        return BetragPruefen(text, int(art));
    case 8:
        text = AnsiGross(text);
        return text.find_first_of(". ") == std::string::npos;
    case 9:
        text = AnsiGross(text);
        return true;
    case 12:
        text = AnsiGross(text);
        return dateinamePruefen(text);
    default:
        // Everything else takes any text, the special kinds 201 to 203
        // included: their checks need the open client (FeldSonderPruefen).
        return true;
    }
}

}  // namespace

std::string AnsiGross(std::string text)
{
    for (char& zeichen : text) {
        auto c = static_cast<unsigned char>(zeichen);
        if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7))
            c = static_cast<unsigned char>(c - 0x20);  // also à-þ -> À-Þ, without ÷
        else if (c == 0x9a || c == 0x9c || c == 0x9e)
            c = static_cast<unsigned char>(c - 0x10);  // š œ ž -> Š Œ Ž
        else if (c == 0xff)
            c = 0x9f;  // ÿ -> Ÿ
        zeichen = static_cast<char>(c);
    }
    return text;
}

int FeldartPruefen(std::string& text, int tag)
{
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);

    int fehler = 0;
    long long art = tag;
    if (art < 0) {
        if (text.empty())
            ++fehler;
        art = -art;
    }
    if (!regelPruefen(text, art))
        ++fehler;
    if (art > markeAb)
        ++fehler;
    return fehler;
}
