#include "common/Feldart.h"

#include "common/Betrag.h"
#include "common/Datum.h"

namespace {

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

// faGanzzahl (mitVorzeichen) and faZiffern: blanks, a sign for faGanzzahl, digits.
bool ganzzahlPruefen(const std::string& text, bool mitVorzeichen)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    if (mitVorzeichen)
        vorzeichenUeberspringen(text, pos);
    ziffernUeberspringen(text, pos);
    return pos == text.size();
}

// faZahl: blanks, sign, digits, then "," (made a ".") or "." and digits.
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

// faKennung: blanks, then letters, digits and "-".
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

bool nurJaNein(const std::string& text) { return text.find_first_not_of("JN") == std::string::npos; }

// faDateiname: up to 8 characters before the last "." (the whole text when it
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
    case faGanzzahl: return ganzzahlPruefen(text, true);
    case faZiffern: return ganzzahlPruefen(text, false);
    case faZahl: return zahlPruefen(text);
    case faKennung: return kennungPruefen(text);
    case faText:
    case faText2: return ohneSteuerzeichen(text);
    case faDatumKurz: return DatumPruefen(text, false);
    case faDatum: return DatumPruefen(text, true);
    case faJaNein: text = AnsiGross(text); return nurJaNein(text);
    case faBetrag:
    case faBetragPositiv:
    case faBetragNichtNull: return BetragPruefen(text, int(art));
    case faOhnePunkt: text = AnsiGross(text); return text.find_first_of(". ") == std::string::npos;
    case faGross: text = AnsiGross(text); return true;
    case faDateiname: text = AnsiGross(text); return dateinamePruefen(text);
    default:
        // Everything else takes any text, the special kinds faBuchungsdatum,
        // faKonto and faMwstCode included: their checks need the open client
        // (SonderPruefen, accounting/Sonderpruefung.h).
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
    if (art > Sondermarke)
        ++fehler;
    return fehler;
}
