#include "booking/Buchungsdaten.h"

#include <cmath>
#include <cstdio>

#include "common/Betrag.h"
#include "common/Datum.h"

std::string BuchungsZeile(const tBuchung& b, double heuteBeginn)
{
    // The amount with the user's decimal separator, as in the fields and
    // the panels of the window.
    char betrag[64];
    std::snprintf(betrag, sizeof betrag, "%13.2f", b.Betrag);
    for (char* p = betrag; *p; ++p)
        if (*p == '.')
            *p = Dezimaltrenner;
    char zeile[256];
    std::snprintf(zeile, sizeof zeile, "%s%-7d%-8s %-6s %-10s/%-10s %-25.25s %s",
                  b.Zeitstempel > heuteBeginn ? "*" : " ", int(b.Nummer), DatumWandeln(b.Datum, 6).c_str(),
                  b.Beleg.c_str(), b.Soll.c_str(), b.Haben.c_str(), b.Text.c_str(), betrag);
    return zeile;
}

namespace {

// "." as the user's decimal separator.
std::string trenner(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = Dezimaltrenner;
    return text;
}

// One Windows-1252 character in small letters.
char klein(char c)
{
    auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return char(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E)  // Š Œ Ž
        return char(b + 0x10);
    if (b == 0x9F)  // Ÿ
        return char(0xFF);
    return c;
}

// teil occurs in text, letters compared in small letters; no copies, as
// the search runs this on every booking of the journal.
bool enthaeltKlein(const std::string& text, const std::string& teil)
{
    if (teil.size() > text.size())
        return false;
    for (size_t i = 0; i + teil.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < teil.size() && klein(text[i + j]) == klein(teil[j]))
            ++j;
        if (j == teil.size())
            return true;
    }
    return false;
}

}  // namespace

std::string AnsiKlein(std::string text)
{
    for (char& c : text)
        c = klein(c);
    return text;
}

bool BuchungPasst(const tBuchung& b, const tBuchung& v)
{
    if (!v.Datum.empty() && b.Datum < v.Datum)
        return false;
    if (!v.Soll.empty() && b.Soll != v.Soll)
        return false;
    if (!v.Beleg.empty() && b.Beleg != v.Beleg)
        return false;
    if (!v.MwstCode.empty() && b.MwstCode != v.MwstCode)
        return false;
    if (!v.Haben.empty() && b.Haben != v.Haben)
        return false;
    if (!v.Text.empty() && !enthaeltKlein(b.Text, v.Text))
        return false;
    if (v.Betrag > 0 && b.Betrag != v.Betrag)
        return false;
    return true;
}

std::string KontoSaldoText(double saldo)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", std::fabs(saldo), IstNull(saldo) ? " " : saldo > 0 ? "S" : "H");
    return trenner(text);
}

std::string SammelrestText(double rest)
{
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f %s", std::fabs(rest), rest >= 0 ? "S" : "H");
    return trenner(text);
}
