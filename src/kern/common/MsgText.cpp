/*
 * Looks up message texts in a replaceable table and parses that table from text. Parsing only
 * returns a map; it takes effect once it has been set and the switch is on.
 */
#include "common/MsgText.h"

#include <charconv>
#include <cstdlib>

namespace {
std::map<int, std::string> tabelle;
bool aktiv = false;
}  // namespace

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
        // A last line without a line break ends the loop by leaving the rest empty.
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
        // The number must fill everything before the tab, so "12a" or a value too large for int
        // drops the line.
        if (ec != std::errc() || p != zeile.data() + tab)
            continue;
        // A repeated number keeps its last text; further tabs stay in the text.
        ergebnis[nummer] = std::string(zeile.substr(tab + 1));
    }
    return ergebnis;
}

void MsgTextAktivieren(bool an) { aktiv = an; }
