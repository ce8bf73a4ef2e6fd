// The three files of a client packed into one fuzz input, and unpacked:
//
//   byte 0        options (Rahmen::HashWieGegeben, further bits unused)
//   bytes 1..4    length of X.MA, little-endian
//   bytes 5..8    length of X.KT, little-endian
//   then the bytes of X.MA, of X.KT, and the rest is X.JO.
//
// A length beyond what is left is cut to it, so every input of nine bytes
// or more is a client; a shorter one is none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

struct Rahmen {
    // The header's password hash is checked with the limits it names (up to
    // 8 passes over 256 MiB: a second or more per try). Without this bit a
    // hash whose limits the program accepts is checked with the least ones
    // libsodium knows, so that most inputs take microseconds.
    static constexpr uint8_t HashWieGegeben = 1;
    static constexpr std::size_t Kopflaenge = 9;

    uint8_t optionen = 0;
    std::string ma, kt, jo;

    bool lesen(const uint8_t* d, std::size_t n)
    {
        if (n < Kopflaenge)
            return false;
        optionen = d[0];
        auto laenge = [d](std::size_t i) {
            return std::size_t(d[i]) | std::size_t(d[i + 1]) << 8 | std::size_t(d[i + 2]) << 16 |
                std::size_t(d[i + 3]) << 24;
        };
        const char* p = reinterpret_cast<const char*>(d) + Kopflaenge;
        std::size_t rest = n - Kopflaenge;
        const std::size_t lm = std::min(laenge(1), rest);
        ma.assign(p, lm);
        p += lm;
        rest -= lm;
        const std::size_t lk = std::min(laenge(5), rest);
        kt.assign(p, lk);
        p += lk;
        rest -= lk;
        jo.assign(p, rest);
        return true;
    }

    std::string schreiben() const
    {
        std::string s(Kopflaenge, '\0');
        s[0] = char(optionen);
        for (int i = 0; i < 4; ++i) {
            s[std::size_t(1 + i)] = char((ma.size() >> (8 * i)) & 0xFF);
            s[std::size_t(5 + i)] = char((kt.size() >> (8 * i)) & 0xFF);
        }
        return s + ma + kt + jo;
    }
};
