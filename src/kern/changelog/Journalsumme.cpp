#include "changelog/Journalsumme.h"

#include <xxhash.h>

#include <cstring>
#include <optional>
#include <vector>

#include "records/Satzarten.h"

namespace {

constexpr size_t L = tBuchung::Laenge;
static_assert(L == sizeof(std::array<uint8_t, 172>));

// The first record's term and a pair's term are hashed under marks of
// their own, so that neither can stand for the other.
constexpr uint8_t markeErster = 1, markePaar = 2;

}  // namespace

void tJournalsumme::Plus(const tJournalsumme& t)
{
    unsigned uebertrag = 0;
    for (size_t i = 0; i < Wert.size(); ++i) {
        const unsigned s = unsigned(Wert[i]) + t.Wert[i] + uebertrag;
        Wert[i] = uint8_t(s);
        uebertrag = s >> 8;
    }
}

void tJournalsumme::Minus(const tJournalsumme& t)
{
    int borgen = 0;
    for (size_t i = 0; i < Wert.size(); ++i) {
        const int d = int(Wert[i]) - int(t.Wert[i]) - borgen;
        Wert[i] = uint8_t(d & 0xFF);
        borgen = d < 0 ? 1 : 0;
    }
}

std::string tJournalsumme::Text() const
{
    static const char ziffern[] = "0123456789abcdef";
    std::string t;
    for (size_t i = 0; i < 8; ++i) {
        t += ziffern[Wert[i] >> 4];
        t += ziffern[Wert[i] & 15];
    }
    return t;
}

tJournalsumme Paarglied(const uint8_t* vorher, const uint8_t* satz)
{
    // The mark, the record before (when there is one) and the record, one
    // after the other in one buffer.
    uint8_t puffer[1 + 2 * L];
    size_t n = 0;
    puffer[n++] = vorher ? markePaar : markeErster;
    if (vorher) {
        std::memcpy(puffer + n, vorher, L);
        n += L;
    }
    std::memcpy(puffer + n, satz, L);
    n += L;
    const XXH128_hash_t h = XXH3_128bits(puffer, n);
    tJournalsumme t;
    for (int i = 0; i < 8; ++i) {
        t.Wert[size_t(i)] = uint8_t(h.low64 >> (8 * i));
        t.Wert[size_t(8 + i)] = uint8_t(h.high64 >> (8 * i));
    }
    return t;
}

void tJournalsummierer::Satz(const uint8_t* satz)
{
    summe.Plus(Paarglied(erster ? nullptr : letzter.data(), satz));
    std::memcpy(letzter.data(), satz, L);
    erster = false;
}

bool SummeNachAenderung(tJournalsumme& s, const uint8_t* alt, int64_t i, const uint8_t* neu, int64_t j,
                        const tJournalleser& lesen)
{
    // M is the journal without the new record: the records after the
    // change with the one at j left out. The old record stood in M at i,
    // the new one lands in M at j.
    using tSatz = std::array<uint8_t, L>;
    bool fehler = false;
    auto ausM = [&](int64_t k) -> std::optional<tSatz> {
        if (k < 0)
            return std::nullopt;
        tSatz satz{};
        const int r = lesen(neu && k >= j ? k + 1 : k, satz.data());
        if (r < 0)
            fehler = true;
        if (r != 1)
            return std::nullopt;
        return satz;
    };
    tJournalsumme t = s;
    auto glied = [](const std::optional<tSatz>& v, const uint8_t* satz) {
        return Paarglied(v ? v->data() : nullptr, satz);
    };
    if (alt) {
        const auto v = ausM(i - 1), n = ausM(i);
        if (n)
            t.Plus(glied(v, n->data()));
        t.Minus(glied(v, alt));
        if (n)
            t.Minus(Paarglied(alt, n->data()));
    }
    if (neu) {
        const auto v = ausM(j - 1), n = ausM(j);
        if (n)
            t.Minus(glied(v, n->data()));
        t.Plus(glied(v, neu));
        if (n)
            t.Plus(Paarglied(neu, n->data()));
    }
    if (fehler)
        return false;
    s = t;
    return true;
}

tJournalleser EinzelLeser(const tJournalblockleser& lesen)
{
    return [lesen](int64_t k, uint8_t* ziel) -> int {
        if (k < 0)
            return 0;
        const int32_t r = lesen(k, ziel, 1);
        return r < 0 ? -1 : r == 1 ? 1 : 0;
    };
}

bool JournalSummeBerechnen(const tJournalblockleser& lesen, tJournalsumme& summe, int64_t& anzahl)
{
    constexpr int32_t block = 4096;
    std::vector<uint8_t> puffer(size_t(block) * L);
    tJournalsummierer s;
    anzahl = 0;
    for (;;) {
        const int32_t r = lesen(anzahl, puffer.data(), block);
        if (r < 0)
            return false;
        if (r == 0)
            break;
        for (int32_t i = 0; i < r; ++i)
            s.Satz(puffer.data() + size_t(i) * L);
        anzahl += r;
    }
    summe = s.Summe();
    return true;
}
