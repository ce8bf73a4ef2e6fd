/*
 * Formats a booking as a line of fixed columns and tests bookings against a search pattern, using
 * a lower-casing for ANSI text so that the text search ignores case.
 */
#include "booking/Buchungsdaten.h"

#include <cstdio>

#include "common/Datum.h"

std::string BuchungsZeile(const tBuchung& b, double heuteBeginn)
{
    char zeile[192];
    // The text is cut at 25 characters so that the amount keeps its column.
    std::snprintf(zeile, sizeof zeile, "%s%-7d%-8s %-6s %-10s/%-10s %-25.25s %13.2f", b.Zeitstempel > heuteBeginn ? "*" : " ",
                  int(b.Nummer), DatumWandeln(b.Datum, 6).c_str(), b.Beleg.c_str(), b.Soll.c_str(), b.Haben.c_str(),
                  b.Text.c_str(), b.Betrag);
    return zeile;
}

std::string AnsiKlein(std::string text)
{
    for (char& c : text) {
        auto b = static_cast<unsigned char>(c);
        // 0xD7 is the multiplication sign and has no lower case.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            c = char(b + 0x20);
        else if (b == 0x8A || b == 0x8C || b == 0x8E)  // Š Œ Ž
            c = char(b + 0x10);
        else if (b == 0x9F)  // Ÿ
            c = char(0xFF);
    }
    return text;
}

bool BuchungPasst(const tBuchung& b, const tBuchung& v)
{
    // An empty pattern field matches anything. The date is a lower bound, so later days match too.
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
    if (!v.Text.empty() && AnsiKlein(b.Text).find(AnsiKlein(v.Text)) == std::string::npos)
        return false;
    // An amount of 0 in the pattern is not compared.
    if (v.Betrag > 0 && b.Betrag != v.Betrag)
        return false;
    return true;
}
