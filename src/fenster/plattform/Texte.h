// Texts at the window edge: record texts are Windows-1252 bytes, windows
// show QString. These two functions are the only way between them.
#pragma once

#include <QString>

#include <optional>
#include <string>

// Windows-1252 bytes as a QString.
QString AnsiText(const std::string& ansi);
// A QString as Windows-1252 bytes; nullopt when a character has no byte in
// the code page (the field is then invalid).
std::optional<std::string> AnsiBytes(const QString& text);

// Program texts (UTF-8 std::string) as QString and back.
inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string U(const QString& text) { return text.toStdString(); }
