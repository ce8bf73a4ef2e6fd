// The text rules of the field kinds: what an edit field accepts by the kind
// in its Tag, and how its text is normalised.
//
// The absolute value of a Tag is the kind; a negative Tag makes the field
// mandatory (an empty text is a fault), 0 means no check. The kinds:
//
//   1       optional leading blanks, optional "+" or "-", digits
//   11      optional leading blanks, digits, a value of at most
//           ZaehlerHoechstwert (a 32-bit counter)
//   2       optional leading blanks and sign, digits, optional decimal
//           point and digits; a "," after the integer digits becomes "."
//   3       optional leading blanks, then letters A-Z, a-z, digits and "-"
//   4, 14   any text without control characters
//   5, 15   a date (DatumPruefen), written as "dd.mm.yy" / "dd.mm.yyyy"
//   6       "J" and "N" only, turned to capitals
//   7       an amount (BetragPruefen), sign allowed
//   17      an amount without "-"
//   27      an amount without "-" that is not 0
//   8       no "." and no blanks, turned to capitals
//   9       anything, turned to capitals
//   12      a file name: no blanks, at most 8 characters before the last
//           "." (so a "." is needed when it is longer), turned to capitals
//   other   anything; this includes 201, 202 and 203, whose real checks
//           (booking date, account, VAT code) need the open client and are
//           made by SonderPruefen (accounting/Sonderpruefung.h)
//
// Trailing blanks are removed for every kind. A kind above 1000 is the mark
// of a failed special check and always a fault, whatever the text.
#pragma once

#include <string>

#include "common/Feldarten.h"

// The mark of a failed special check: the Tag is moved this far away from
// zero (202 -> 1202, -201 -> -1201), which makes the field a fault for
// FeldartPruefen until the special check passes again.
constexpr int Sondermarke = 1000;
// The Tag without the mark of an earlier check: any Tag other than exactly
// 1000 becomes Tag % 1000 (the remainder keeps the sign).
constexpr int OhneSondermarke(int tag) { return tag == Sondermarke ? tag : tag % Sondermarke; }
// The Tag with the mark of a failed check; tag has no mark.
constexpr int MitSondermarke(int tag) { return tag < 0 ? tag - Sondermarke : tag + Sondermarke; }

// Tests text (Windows-1252 bytes, normalised in place) against the kind of
// tag. Returns the number of faults found: 0 valid, 1 for one fault, 2 when
// a mandatory field is empty and the text is malformed as well (and one
// more when the field also carries the mark above 1000).
int FeldartPruefen(std::string& text, int tag);

// What a field check knows besides the text and the Tag.
struct tFeldumstand {
    // The text is the one the program put into the field (a stored value
    // shown), not typed: the limits of typing give way to those of the
    // record. An amount may then have the integer digits of a stored one
    // (BetragStellenGespeichert instead of BetragStellen).
    bool Gezeigt = false;
    // The most bytes the record's field holds (its length without the
    // terminating zero); a longer text is a fault, since storing it would
    // cut it. 0: no such bound (a number, a date).
    size_t Platz = 0;
};

// FeldartPruefen with the circumstances of the field, and why it failed.
struct tFeldbefund {
    int Fehler = 0;     // as FeldartPruefen returns it
    std::string Grund;  // UTF-8, a sentence for the user; empty when valid
};
tFeldbefund FeldartBefund(std::string& text, int tag, const tFeldumstand& umstand = {});

// The largest value of a 32-bit counter, the most that a field of kind
// faZiffern (the next document number) takes.
constexpr long long ZaehlerHoechstwert = 2147483647;

// Why a text (UTF-8) cannot go into a record: its first character that
// Windows-1252 has no byte for, named ("Das Zeichen „ł“ kann nicht
// gespeichert werden."); empty when every character has one.
std::string ZeichenGrund(const std::string& utf8);

// Windows-1252 text in capitals: a-z and the accented small letters of the
// code page (à-þ, š, œ, ž, ÿ); "ß", "µ" and all other bytes stay.
std::string AnsiGross(std::string text);
