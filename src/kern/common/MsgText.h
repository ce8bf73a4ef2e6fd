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

// The numbered texts as the program has them built in, each in one place:
// 200 (the creation prompt), 201 to 213 (the record file manager's texts
// for its codes 1 to 13), 4131, 4132, 4201, 4202. Empty for any other
// number.
std::string_view EingebauterText(int nummer);
// MsgText with the built-in text of the number.
std::string MsgText(int nummer);

// Replaces the string table (number -> UTF-8 text).
void MsgTextTabelleSetzen(std::map<int, std::string> tabelle);
// Reads a table of lines "number<TAB>text"; blank lines and lines starting
// with '#' are skipped. Returns the entries read.
std::map<int, std::string> MsgTextTabelleLesen(std::string_view inhalt);
// Switches the table on (true) or off (false, the state at program start).
void MsgTextAktivieren(bool an);
