// Numbered message texts.
//
// MsgText(nummer, text) gives the built-in text until the string table has
// been switched on (after start-up has created every window); from then on a
// non-empty entry of the table with the number's absolute value replaces it.
#pragma once

#include <map>
#include <string>
#include <string_view>

std::string MsgText(int nummer, std::string_view eingebaut);

// Replaces the string table (number -> UTF-8 text).
void MsgTextTabelleSetzen(std::map<int, std::string> tabelle);
// Reads a table of lines "number<TAB>text"; blank lines and lines starting
// with '#' are skipped. Returns the entries read.
std::map<int, std::string> MsgTextTabelleLesen(std::string_view inhalt);
// Switches the table on (true) or off (false, the state at program start).
void MsgTextAktivieren(bool an);
