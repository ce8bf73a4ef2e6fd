// The client's password.
//
// The header keeps a salted Argon2id hash of the password (tKennwort, from
// offset 144); the 12-byte password field at offset 61 stays zero. Headers
// from older writers carry the password scrambled in that field instead
// (each byte xor character i mod 11 of an 11-character key) and scheme 0;
// such a password is checked by unscrambling it, and the next header write
// replaces it by the hash (KennwortErneuern). Opening asks for every such
// password, so the hash is only ever made of one that the user typed.
//
// An old field that unscrambles to twelve zero bytes is the empty password
// as older writers stored it. A field that is not zero and unscrambles to a
// text that ends at once but has further bytes (another key, a damaged
// header) is a password that no entry matches: it is neither skipped nor
// removed.
#pragma once

#include <cstdint>
#include <string>

#include "records/Satzarten.h"

// The 11-character scramble key of older headers: the environment variable
// FIBU_PASSWORT_SCHLUESSEL when it holds exactly 11 characters, else the
// program's default.
std::string Verschluesselungsschluessel();

// The password of an older header, unscrambled (empty: none).
std::string PasswortEntschluesseln(const std::array<uint8_t, 12>& feld, const std::string& schluessel);

// The highest limits of the hash that a header may demand, a little above
// what this program writes (2 passes over 64 MiB). A header beyond them is
// damaged: checking an entry against it could take minutes and gigabytes.
constexpr uint32_t KennwortHoechstDurchgaenge = 8;
constexpr uint32_t KennwortHoechstSpeicherKiB = 256u * 1024;

// True when the header's password entry can be checked: no hash, or an
// Argon2id hash within the limits above (and libsodium's least ones).
bool KennwortLesbar(const tKennwort& k);

// True when opening the client needs a password.
bool KennwortGesetzt(const tMandant& m, const std::string& schluessel);

// Sets the password (Windows-1252 bytes): empty removes it, anything else is
// hashed with a new salt. Clears the old scrambled field. False when the hash
// could not be computed (out of memory).
bool KennwortSetzen(tMandant& m, const std::string& passwort);

// Checks an entered password (Windows-1252 bytes) against the header: the
// hash, or for an older header the unscrambled text (exact, case-sensitive).
bool KennwortPruefen(const tMandant& m, const std::string& eingabe, const std::string& schluessel);

// Replaces a scrambled password of an older header by its hash, before the
// header is written; the scramble of an empty password becomes none. Does
// nothing for a header without one, and leaves a field that no entry
// matches as it is.
bool KennwortErneuern(tMandant& m, const std::string& schluessel);
