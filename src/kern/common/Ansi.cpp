#include "common/Ansi.h"

namespace {

// Code points of the bytes 0x80 to 0x9F.
const char32_t obererBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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
        if (i + n > utf8.size())
            return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            auto f = static_cast<unsigned char>(utf8[i + k]);
            if ((f & 0xC0) != 0x80)
                return std::nullopt;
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
