// Text list files: the standard texts of the entry windows ("Vorgtext.txt").
//
// One text per line, Windows-1252 bytes as the program keeps all texts,
// every line ended by CR LF, the lines in the order of the sorted list.
#pragma once

#include <string>
#include <vector>

// The lines of a text list file, without their line ends. A missing or
// unreadable file gives no lines. A lone LF also ends a line; the end of
// the last line needs no line end.
std::vector<std::string> TextdateiLesen(const std::string& pfad);

// Writes the lines, each ended by CR LF, in the order given, replacing the
// file. False when the file cannot be written completely.
bool TextdateiSchreiben(const std::string& pfad, const std::vector<std::string>& zeilen);
