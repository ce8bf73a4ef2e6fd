/*
 * Converts texts one character at a time, one byte to one QChar.
 */
#include "plattform/Texte.h"

#include "common/Ansi.h"

QString AnsiText(const std::string& ansi)
{
    QString s;
    s.reserve(qsizetype(ansi.size()));
    // Unsigned, so that bytes from 128 up do not turn negative.
    for (unsigned char b : ansi)
        s += QChar(char16_t(AnsiZeichen(b)));
    return s;
}

std::optional<std::string> AnsiBytes(const QString& text)
{
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Half of a character beyond 16 bits.
        if (c.isSurrogate())
            return std::nullopt;
        auto b = AnsiByte(char32_t(c.unicode()));
        if (!b)
            return std::nullopt;
        s += char(*b);
    }
    return s;
}
