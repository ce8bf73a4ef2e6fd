// The digest of a journal, kept in the header (records/Satzarten.h) and
// brought up to date by every logged change without reading the journal.
//
// The digest is the sum, modulo 2^128, of one term per record: a 128-bit
// hash (XXH3) of the record together with the record before it (the first
// record's term has a mark of its own instead). XXH3 is no cryptographic
// hash: it is fast enough that the check reads a journal of a million
// bookings against its digest in about the time a recalculation takes,
// and it finds every change made without it in mind; what a forger who
// knows it could craft, the chained log (BLAKE2b) and the journal rebuilt
// from it find. Because every term
// ties a record to its neighbour, the sum changes with a changed byte, an
// added or removed record, and with two records swapped, though a sum does
// not depend on the order of its terms. A change touches at most the terms
// of the records beside it, so it is brought into the sum in a few steps:
// an insertion of X between A and B takes the term (A,B) out and adds
// (A,X) and (X,B); a deletion is the reverse, a change in place the two
// one after the other, and a move (a changed date) a deletion at the old
// place and an insertion at the new one, which is how the record file
// manager moves a record (records/Dms.h). The journal is kept in key
// order and equal keys in the order of insertion, so after a change the
// neighbours of a record are read from the file itself.
//
//
// Whoever can run the program's own steps can compute the digest anew;
// against that stand the chained change log and its value filed on paper.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct tJournalsumme {
    std::array<uint8_t, 16> Wert{};

    void Plus(const tJournalsumme& t);
    void Minus(const tJournalsumme& t);
    // The first bytes of the value as hex digits, for messages.
    std::string Text() const;
    friend bool operator==(const tJournalsumme&, const tJournalsumme&) = default;
};

// The term of the journal record satz (tBuchung::Laenge bytes) with the
// record before it (nullptr: satz is the first record).
tJournalsumme Paarglied(const uint8_t* vorher, const uint8_t* satz);

// Sums a whole journal record by record, in file order.
class tJournalsummierer {
public:
    void Satz(const uint8_t* satz);
    const tJournalsumme& Summe() const { return summe; }

private:
    tJournalsumme summe;
    std::array<uint8_t, 172> letzter{};
    bool erster = true;
};

// Reads record k of the journal as it is after a change into ziel: 1 read,
// 0 there is none (k is past the end, or negative), -1 a read error.
using tJournalleser = std::function<int(int64_t k, uint8_t* ziel)>;

// Brings the digest s of a journal up to date with one change: alt, the
// record that stood at index i before (nullptr: none, an insertion), and
// neu, the record that stands at index j after (nullptr: none, a
// deletion); both for a change, also when it moved the record. lesen gives
// the records after the change. False when a neighbour could not be read
// (s is then unchanged).
bool SummeNachAenderung(tJournalsumme& s, const uint8_t* alt, int64_t i, const uint8_t* neu, int64_t j,
                        const tJournalleser& lesen);

// Reads up to anzahl journal records from record index satz on into ziel:
// the number read, 0 at the end, -1 on a read error.
using tJournalblockleser = std::function<int32_t(int64_t satz, uint8_t* ziel, int32_t anzahl)>;

// The one-record reader of SummeNachAenderung over a block reader.
tJournalleser EinzelLeser(const tJournalblockleser& lesen);

// The digest of a whole journal, read in blocks; anzahl: its records.
// False on a read error.
bool JournalSummeBerechnen(const tJournalblockleser& lesen, tJournalsumme& summe, int64_t& anzahl);
