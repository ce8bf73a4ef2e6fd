// Windows-1252, the code page of every text stored in the client files.
//
// Record texts stay Windows-1252 bytes throughout the core; these functions
// convert at the edges (the windows, messages on the console).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Unicode code point of a Windows-1252 byte. The five bytes that the
// code page leaves undefined (81, 8D, 8F, 90, 9D) map to the C1 controls of
// the same value, so that every byte survives a round trip.
char32_t AnsiZeichen(unsigned char byte);
// The Windows-1252 byte of a code point, or nullopt when the code page has
// none (and for U+0000, which cannot stand in a zero-terminated field).
std::optional<unsigned char> AnsiByte(char32_t zeichen);

// Windows-1252 bytes to UTF-8.
std::string AnsiNachUtf8(std::string_view ansi);
// UTF-8 to Windows-1252 bytes; nullopt when a character has no byte (or the
// UTF-8 is malformed).
std::optional<std::string> Utf8NachAnsi(std::string_view utf8);

// DOS code page 850, the code page of the older DOS program's files.
//
// The Unicode code point of a DOS byte (bytes below 0x80 are ASCII).
char32_t DosZeichen(unsigned char byte);
// DOS bytes to Windows-1252 bytes; a character that Windows-1252 cannot
// hold (box drawing, dotless i, ...) becomes "?".
std::string DosNachAnsi(std::string_view dos);
