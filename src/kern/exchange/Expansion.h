// The file expansion service of the client copy: a file compressed by the
// old DOS and Windows compression tool (the SZDD format: the mark "SZDD"
// 88 F0 27 33, the mode 'A', the missing last character of the name, the
// expanded length as 4 bytes little-endian, then LZSS data) is expanded
// while it is copied. The format is read by libmspack; this header keeps
// it out of sight, and the bytes travel through two streams of the
// caller's, so that the copy's own system calls (and their faults) apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint8_t SzddKennung[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

// True when the n bytes at the start of a file carry the SZDD mark.
bool IstSzdd(const uint8_t* anfang, size_t n);

// A file as the expansion reads or writes it.
class tDatenstrom {
public:
    virtual ~tDatenstrom() = default;
    // Up to n bytes: the number read, 0 at the end, -1 on an error.
    virtual int64_t Lesen(void* puffer, size_t n) = 0;
    // All n bytes; false on an error.
    virtual bool Schreiben(const void* puffer, size_t n) = 0;
    // To byte stelle from the start; false on an error.
    virtual bool Springen(int64_t stelle) = 0;
    virtual int64_t Stelle() const = 0;
};

struct tExpansion {
    enum Art {
        Ok,
        Lesefehler,     // the source could not be read
        Schreibfehler,  // the target could not be written
        Beschaedigt,    // not expandable: a cut header, an unknown mode, more data than announced
        Unvollstaendig  // the data ends before the announced length
    };
    Art Ergebnis = Ok;
    int64_t Laenge = 0;  // bytes written
    std::string Grund;   // for the user, when not Ok
};

// Expands the SZDD file quelle (read from its start) into ziel; ziel then
// holds exactly the announced length of bytes, or the result says why not.
// A header that announces more than hoechstens bytes is refused as damaged
// before anything is written. The expanded bytes reach ziel in blocks of
// 64 KiB (the decoder hands them over one by one).
tExpansion SzddExpandieren(tDatenstrom& quelle, tDatenstrom& ziel, int64_t hoechstens = INT64_MAX);
