/*
 * Finds a numbered text in two layers: an array built into the program and, above it, a map that
 * can be exchanged at run time. MsgTextTabelleLesen parses such a map, MsgTextTabelleSetzen
 * installs it, and the switch, which installing does not touch, decides whether lookups consult
 * it. Map and switch are shared by every caller.
 */
#include "common/MsgText.h"

#include <charconv>
#include <cstdlib>

namespace {
std::map<int, std::string> tabelle;
bool aktiv = false;
}  // namespace

std::string_view EingebauterText(int nummer)
{
    struct tText {
        int nummer;
        const char* text;
    };
    static constexpr tText texte[] = {
        {200, "Datei neu eröffnen?"},
        {201, "01, Datei nicht vorhanden, soll sie neu eröffnet werden?"},
        {202, "02, Datei nicht vorhanden"},
        {203, "03, Datei kann nicht geöffnet werden"},
        {204, "04, Fehler beim Lesen"},
        {205, "05, Fehler beim Schreiben"},
        {206, "06, Erster Datensatz erreicht"},
        {207, "07, Letzter Datensatz erreicht"},
        {208, "08, Datensatz nicht gefunden"},
        {209, "09, Datensatz bereits vorhanden"},
        {210, "10, Fehler beim schliessen der Datei"},
        {211, "11, Fehler beim Positionieren"},
        {212, "12, Fehler beim Löschen"},
        {213, "13, Ungültige Funktion"},
        {4131, "Von-Datum ist grösser als Bis-Datum"},
        {4132, "Falsches Dateiformat!"},
        {4201, "Konto eingefügt. Weiter?"},
        {4202, "Datensatz wirklich löschen?"},
    };
    // The sign is dropped: -4131 finds the text of 4131.
    for (const tText& t : texte)
        if (t.nummer == std::abs(nummer))
            return t.text;
    return {};
}

std::string MsgText(int nummer) { return MsgText(nummer, EingebauterText(nummer)); }

std::string MsgText(int nummer, std::string_view eingebaut)
{
    if (aktiv) {
        auto it = tabelle.find(std::abs(nummer));
        if (it != tabelle.end() && !it->second.empty())
            return it->second;
    }
    return std::string(eingebaut);
}

void MsgTextTabelleSetzen(std::map<int, std::string> neu) { tabelle = std::move(neu); }

std::map<int, std::string> MsgTextTabelleLesen(std::string_view inhalt)
{
    std::map<int, std::string> ergebnis;
    while (!inhalt.empty()) {
        size_t ende = inhalt.find('\n');
        std::string_view zeile = inhalt.substr(0, ende);
        // The last line may lack a newline. Without this case npos + 1 would wrap to 0, substr
        // would return the same text again and the loop would not end.
        inhalt = ende == std::string_view::npos ? std::string_view() : inhalt.substr(ende + 1);
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.remove_suffix(1);
        if (zeile.empty() || zeile.front() == '#')
            continue;
        size_t tab = zeile.find('\t');
        if (tab == std::string_view::npos)
            continue;
        int nummer = 0;
        auto [p, ec] = std::from_chars(zeile.data(), zeile.data() + tab, nummer);
        // The number must fill the field up to the tab: "12a" stops at the a, and an empty field
        // or a value too large for int sets ec.
        if (ec != std::errc() || p != zeile.data() + tab)
            continue;
        // Only the first tab separates, later ones belong to the text; a repeated number keeps its
        // last line.
        ergebnis[nummer] = std::string(zeile.substr(tab + 1));
    }
    return ergebnis;
}

void MsgTextAktivieren(bool an) { aktiv = an; }
