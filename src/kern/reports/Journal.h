// The journal reports: the journal ("Jou") and the day journal ("JTg"),
// and what the reports over the journal share: the block reader, the
// period, the text filter, the short date and the VAT rules of the codes.
//
// The journal is in date order, so a report stops reading at the first
// booking after its to date; bookings before the from date are skipped
// (the account statements count them into the opening balance).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "accounting/Mwstrechnung.h"
#include "records/Satzarten.h"

class tBerichtsrahmen;

// Reads the journal of the open client from its first record on, in
// blocks, without moving the primary block's place while it reads; a read
// error ends the walk like the end of the file.
class tJournalleser {
public:
    tJournalleser();
    // The next record (tBuchung::Laenge bytes, valid until the next call),
    // or nullptr at the end.
    const uint8_t* Naechster();
    // The records handed out so far.
    int64_t Gelesen() const { return gelesen_; }
    // Leaves the primary journal block on the record read last, as a walk
    // with dmsLesen would.
    void Beenden();

private:
    std::vector<uint8_t> block_;
    int64_t blockStelle_ = 0;
    int32_t imBlock_ = 0;
    int32_t naechster_ = 0;
    int64_t gelesen_ = 0;
    bool ende_ = false;
};

// Completes the date range of Berichtsauswahl (an empty from date: the
// client's opening date, an empty to date: the date of its latest booking,
// in key form) and sets the period text "von - bis".
void JournalperiodeSetzen();

// Where a booking's date lies against the period from von to bis (date
// keys; an empty bound is open), compared as texts: before the period, in
// it, or after it. The journal holds runs of the same date, so a record
// whose date field has the bytes of the one before it gets the same answer
// without a comparison.
class tPeriodenfilter {
public:
    enum tLage { Vorher, Drin, Danach };
    tPeriodenfilter(const std::string& von, const std::string& bis) : von_(von), bis_(bis) {}
    tLage Lage(const uint8_t* buchung)
    {
        static_assert(feldLaenge == 12);
        uint64_t vorne;
        uint32_t hinten;
        std::memcpy(&vorne, buchung, 8);
        std::memcpy(&hinten, buchung + 8, 4);
        if (!bekannt_ || vorne != vorne_ || hinten != hinten_) {
            bekannt_ = true;
            vorne_ = vorne;
            hinten_ = hinten;
            lage_ = vergleichen(buchung);
        }
        return lage_;
    }

private:
    static constexpr size_t feldLaenge = 12;  // the date field at the record's start
    tLage vergleichen(const uint8_t* buchung) const;
    std::string von_, bis_;
    bool bekannt_ = false;
    uint64_t vorne_ = 0;
    uint32_t hinten_ = 0;
    tLage lage_ = Drin;
};

// The text filter: a booking passes when the filter is empty or occurs in
// its text, letters compared without regard to case.
class tTextfilter {
public:
    explicit tTextfilter(const std::string& filter);
    bool Leer() const { return filter_.empty(); }
    bool Passt(const uint8_t* buchung) const;

private:
    std::string filter_;
};

// A booking's date key as "dd.mm.yy"; the last key is remembered, since
// the journal holds runs of the same date.
class tKurzdatum {
public:
    const std::string& Text(const uint8_t* buchung);

private:
    std::string schluessel_, text_;
};

// The VAT rule of each code that the bookings carry, looked up once per
// report in the account table loaded for it.
class tMwstRegeln {
public:
    const tMwstRegel& Regel(const uint8_t* buchung)
    {
        static_assert(feld::buchung::MwstCodeLaenge == 15);
        const uint8_t* feld = buchung + feld::buchung::MwstCode;
        uint64_t vorne, hinten;
        std::memcpy(&vorne, feld, 8);
        std::memcpy(&hinten, feld + 7, 8);
        for (const tFeld& f : felder_)
            if (f.vorne == vorne && f.hinten == hinten)
                return *f.regel;
        return nachschlagen(feld, vorne, hinten);
    }

private:
    const tMwstRegel& nachschlagen(const uint8_t* feld, uint64_t vorne, uint64_t hinten);
    std::unordered_map<std::string, tMwstRegel> regeln_;
    // The code fields asked about first, as they stand, with their rules:
    // a client has a handful of codes, and most bookings find theirs here.
    // A field is compared as two words of 8 bytes that overlap in the
    // middle: bytes 0 to 7 and 7 to 14.
    struct tFeld {
        uint64_t vorne = 0, hinten = 0;
        const tMwstRegel* regel = nullptr;
    };
    std::vector<tFeld> felder_;
};

// A text field of a record as it stands, up to its first zero byte.
inline std::string_view Feldtext(const uint8_t* feld, size_t laenge)
{
    const void* null = std::memchr(feld, 0, laenge);
    return {reinterpret_cast<const char*>(feld), null ? size_t(static_cast<const uint8_t*>(null) - feld) : laenge};
}

// The fields of a booking record that the reports print and compare.
struct tBuchungsfelder {
    std::string Datum, Soll, Haben, Text;
    double Betrag = 0;
    void Lesen(const uint8_t* buchung);
};

// "Jou" and "JTg".
void JournalAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
