// The SZDD format written out plainly, as the fuzz target's yardstick for
// the expansion and as the seed generator's compressor:
//
//   bytes 0..7    the mark "SZDD" 88 F0 27 33
//   byte 8        the mode, 'A'
//   byte 9        the missing last character of the file name
//   bytes 10..13  the expanded length, little-endian
//   then LZSS data: a flag byte, its bits from the lowest up, for each of
//   the next eight items: 1 a literal byte, 0 a reference of two bytes
//   (position in a ring of 4096 bytes: the low byte and the high nibble of
//   the second; length: its low nibble + 3). The ring starts filled with
//   spaces, writing at 4096 - 16. Data that ends inside an item ends the
//   output there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace szdd {

constexpr size_t Kopflaenge = 14;
constexpr size_t Ring = 4096, RingStart = Ring - 16, MinTreffer = 3, MaxTreffer = 18;

inline uint32_t KopfLaenge(const std::string& datei)
{
    uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i)
        n |= uint32_t(uint8_t(datei[10 + i])) << (8 * i);
    return n;
}

// True when the header can be read: the mark, mode 'A', the length.
inline bool KopfGueltig(const std::string& datei)
{
    static const char mark[] = "SZDD\x88\xF0\x27\x33";
    return datei.size() >= Kopflaenge && datei.compare(0, 8, mark, 8) == 0 && datei[8] == 'A';
}

// The bytes the data of a file with a valid header expand to (all of them,
// whatever the header announces).
inline std::string Entpacken(const std::string& datei)
{
    std::string aus;
    uint8_t ring[Ring];
    std::fill(ring, ring + Ring, uint8_t(' '));
    size_t pos = RingStart;
    size_t i = Kopflaenge;
    while (i < datei.size()) {
        const uint8_t flags = uint8_t(datei[i++]);
        for (int bit = 0; bit < 8; ++bit) {
            if (flags & (1u << bit)) {
                if (i >= datei.size())
                    return aus;
                const uint8_t c = uint8_t(datei[i++]);
                aus.push_back(char(c));
                ring[pos] = c;
                pos = (pos + 1) % Ring;
            } else {
                if (i + 1 >= datei.size())
                    return aus;
                const uint8_t a = uint8_t(datei[i]), b = uint8_t(datei[i + 1]);
                i += 2;
                size_t von = size_t(a) | (size_t(b & 0xF0) << 4);
                const size_t n = size_t(b & 0x0F) + MinTreffer;
                for (size_t k = 0; k < n; ++k) {
                    const uint8_t c = ring[von];
                    aus.push_back(char(c));
                    ring[pos] = c;
                    pos = (pos + 1) % Ring;
                    von = (von + 1) % Ring;
                }
            }
        }
    }
    return aus;
}

// A valid SZDD file of text, compressed greedily (references only into
// what was written, not into the spaces the ring starts with); laenge is
// the length the header announces.
inline std::string Packen(const std::string& text, uint32_t laenge, char fehlend = '_')
{
    std::string s("SZDD\x88\xF0\x27\x33"
                  "A",
                  9);
    s.push_back(fehlend);
    for (int i = 0; i < 4; ++i)
        s.push_back(char((laenge >> (8 * i)) & 0xFF));
    size_t i = 0;
    while (i < text.size()) {
        const size_t flagStelle = s.size();
        s.push_back(0);
        uint8_t flags = 0;
        for (int bit = 0; bit < 8 && i < text.size(); ++bit) {
            size_t besteLaenge = 0, besteStelle = 0;
            const size_t anfang = i > Ring - MaxTreffer ? i - (Ring - MaxTreffer) : 0;
            for (size_t j = anfang; j < i; ++j) {
                size_t n = 0;
                while (n < MaxTreffer && i + n < text.size() && text[j + n] == text[i + n])
                    ++n;
                if (n > besteLaenge) {
                    besteLaenge = n;
                    besteStelle = j;
                }
            }
            if (besteLaenge >= MinTreffer) {
                const size_t r = (RingStart + besteStelle) % Ring;
                s.push_back(char(r & 0xFF));
                s.push_back(char(((r >> 4) & 0xF0) | (besteLaenge - MinTreffer)));
                i += besteLaenge;
            } else {
                flags = uint8_t(flags | (1u << bit));
                s.push_back(text[i++]);
            }
        }
        s[flagStelle] = char(flags);
    }
    return s;
}

inline std::string Packen(const std::string& text) { return Packen(text, uint32_t(text.size())); }

}  // namespace szdd
