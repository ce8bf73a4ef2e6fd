/*
 * Converts text between one-byte code pages and Unicode, with a code point as the meeting point of
 * each conversion. AnsiZeichen and DosZeichen turn a byte into its code point; AnsiByte goes the
 * other way for Windows-1252 and is what decides whether a character can be stored. The string
 * functions apply these byte by byte and build a new string. They differ on characters without a
 * byte: Utf8NachAnsi gives up the whole text, DosNachAnsi puts "?" and goes on. The tables are
 * constant, so calls share no changing state.
 */
#include "common/Ansi.h"

namespace {

// Code points of the bytes 0x80 to 0x9F.
const char32_t obererBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte carries the length and the top bits, each following byte six more bits under the
// mark 10: U+20AC becomes E2 82 AC.
void utf8Anhaengen(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t AnsiZeichen(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return obererBlock[byte - 0x80];
    return byte;
}

std::optional<unsigned char> AnsiByte(char32_t zeichen)
{
    if (zeichen == 0)
        return std::nullopt;
    // These ranges have the same value in both codes. 0x80 to 0x9F is left to the table search, so
    // U+0081 is found there but U+0080 gives nullopt.
    if (zeichen < 0x80 || (zeichen >= 0xA0 && zeichen <= 0xFF))
        return static_cast<unsigned char>(zeichen);
    for (int i = 0; i < 32; ++i)
        if (obererBlock[i] == zeichen)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string AnsiNachUtf8(std::string_view ansi)
{
    std::string s;
    s.reserve(ansi.size());
    // The unsigned type matters: where char is signed, bytes from 0x80 on would be negative and
    // miss the table range.
    for (unsigned char b : ansi)
        utf8Anhaengen(s, AnsiZeichen(b));
    return s;
}

std::optional<std::string> Utf8NachAnsi(std::string_view utf8)
{
    std::string s;
    s.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            return std::nullopt;
        }
        // Must come before the loop below, which reads up to n - 1 bytes past i; a sequence cut
        // off at the end is refused here.
        if (i + n > utf8.size())
            return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            auto f = static_cast<unsigned char>(utf8[i + k]);
            if ((f & 0xC0) != 0x80)
                return std::nullopt;
            // For C3 A4, c starts as 3 and becomes 0xC0 | 0x24 = 0xE4.
            c = (c << 6) | (f & 0x3F);
        }
        auto byte = AnsiByte(c);
        if (!byte)
            return std::nullopt;
        s += char(*byte);
        i += n;
    }
    return s;
}

namespace {

// Code points of the DOS bytes 0x80 to 0xFF (code page 850).
const char32_t dosOben[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t DosZeichen(unsigned char byte) { return byte < 0x80 ? byte : dosOben[byte - 0x80]; }

std::string DosNachAnsi(std::string_view dos)
{
    std::string s;
    s.reserve(dos.size());
    // DOS 9F becomes U+0192 and then 83. A zero byte also ends as "?", because AnsiByte refuses
    // U+0000, so the result keeps the input's length.
    for (unsigned char b : dos)
        s += char(AnsiByte(DosZeichen(b)).value_or('?'));
    return s;
}
