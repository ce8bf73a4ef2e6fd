#include "booking/Buchungsdaten.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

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
constexpr char kleinBerechnet(unsigned char b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return char(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E)  // Š Œ Ž
        return char(b + 0x10);
    if (b == 0x9F)  // Ÿ
        return char(0xFF);
    return char(b);
}

// The same as a table: the search looks up every character of every
// booking's text.
constexpr std::array<char, 256> kleinTabelle = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = kleinBerechnet(static_cast<unsigned char>(b));
    return t;
}();

char klein(char c) { return kleinTabelle[static_cast<unsigned char>(c)]; }

// teil occurs in text, letters compared in small letters; no copies, as
// the search runs this on every booking of the journal.
bool enthaeltKlein(std::string_view text, std::string_view teil)
{
    if (teil.size() > text.size())
        return false;
    if (teil.empty())
        return true;
    const char erstes = klein(teil[0]);
    for (size_t i = 0; i + teil.size() <= text.size(); ++i) {
        if (klein(text[i]) != erstes)
            continue;
        size_t j = 1;
        while (j < teil.size() && klein(text[i + j]) == klein(teil[j]))
            ++j;
        if (j == teil.size())
            return true;
    }
    return false;
}

// The rule of BuchungPasst over a booking given by its fields:
// text(stelle, laenge) gives the text of the record field at stelle (only
// those the template names are asked for), betrag() the amount.
template <class tText, class tBetrag> bool passt(const tBuchung& v, tText text, tBetrag betrag)
{
    namespace fb = feld::buchung;
    if (!v.Datum.empty() && text(fb::Datum, fb::DatumLaenge) < v.Datum)
        return false;
    if (!v.Soll.empty() && text(fb::Soll, fb::KontoLaenge) != v.Soll)
        return false;
    if (!v.Beleg.empty() && text(fb::Beleg, fb::BelegLaenge) != v.Beleg)
        return false;
    if (!v.MwstCode.empty() && text(fb::MwstCode, fb::MwstCodeLaenge) != v.MwstCode)
        return false;
    if (!v.Haben.empty() && text(fb::Haben, fb::KontoLaenge) != v.Haben)
        return false;
    if (!v.Text.empty() && !enthaeltKlein(text(fb::Text, fb::TextLaenge), v.Text))
        return false;
    if (v.Betrag > 0 && betrag() != v.Betrag)
        return false;
    return true;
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
    auto text = [&b](int stelle, int) -> std::string_view {
        namespace fb = feld::buchung;
        switch (stelle) {
        case fb::Datum: return b.Datum;
        case fb::Soll: return b.Soll;
        case fb::Haben: return b.Haben;
        case fb::Beleg: return b.Beleg;
        case fb::MwstCode: return b.MwstCode;
        default: return b.Text;
        }
    };
    return passt(v, text, [&b] { return b.Betrag; });
}

bool BuchungPasst(const uint8_t* satz, const tBuchung& v)
{
    // A field's bytes up to its first zero, within the field, as
    // tBuchung::Lesen reads them.
    auto text = [satz](int stelle, int laenge) {
        const char* p = reinterpret_cast<const char*>(satz + stelle);
        return std::string_view(p, ::strnlen(p, size_t(laenge)));
    };
    return passt(v, text, [satz] { return satz::leseF64(satz + feld::buchung::Betrag); });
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
