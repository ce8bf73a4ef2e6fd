// The client's password.
//
// The header keeps a salted Argon2id hash of the password (tKennwort, from
// offset 144); the 12-byte password field at offset 61 stays zero. Headers
// from older writers carry the password scrambled in that field instead
// (each byte xor character i mod 11 of an 11-character key) and scheme 0;
// such a password is checked by unscrambling it, and the next header write
// replaces it by the hash (KennwortErneuern).
#pragma once

#include <string>

#include "records/Satzarten.h"

// The 11-character scramble key of older headers: the environment variable
// FIBU_PASSWORT_SCHLUESSEL when it holds exactly 11 characters, else the
// program's default.
std::string Verschluesselungsschluessel();

// The password of an older header, unscrambled (empty: none).
std::string PasswortEntschluesseln(const std::array<uint8_t, 12>& feld, const std::string& schluessel);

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
// header is written. Does nothing for a header without one.
bool KennwortErneuern(tMandant& m, const std::string& schluessel);
