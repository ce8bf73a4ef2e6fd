// The client master's rules: storing the header from the dialog "Stammdaten
// Mandant" (which also creates a new client), the answer that confirms a
// destructive command, and "Buchhaltung löschen".
#pragma once

#include <cstdint>
#include <string>

// What the client master's edit area holds (texts Windows-1252).
struct tMandantEingabe {
    std::string Name, Ort;
    // The password field was changed (a new client always takes it).
    bool KennwortGeaendert = false;
    std::string Kennwort;
    // The password typed a second time, where it is set.
    std::string KennwortWiederholung;
    double Eroeffnungsdatum = 0, Abschlussdatum = 0;  // 0: none
    int32_t Belegnummer = 0;
    int16_t Rundung = 0;
    bool MwstPflichtig = false, VorjahrAlsBestand = false;
};

// OK of the client master. With a client open, its header takes e (format
// number 3, the password only when it was changed: empty removes it) and
// is written; the booking counters and the date of the latest booking stay.
// With none open, a new client is created under Basisname: a header of
// zero bytes takes e, its date of the latest booking is the opening date,
// and the three files are made with the collective account (MandantAnlegen;
// the client is open afterwards). Returns 0, stammKennwortFehler when the
// password could not be hashed (nothing written), periodeAbgeschlossen
// when the opening date would move into or out of the closed period
// (accounting/Periodenabschluss.h), or the record file manager's code.
int16_t MandantStammSpeichern(const tMandantEingabe& e);

// A password is typed twice where it is set (a new client's, or a changed
// one): the text of the error box when the two entries differ, else empty
// (also when the password stays as it was).
std::string KennwortWiederholungFehler(const tMandantEingabe& e);

// The answer that confirms "Buchhaltung wirklich neu eröffnen?" and
// "Mandant wirklich löschen?": "ja" in any mix of small and capital letters,
// nothing before or after it.
bool JaEingegeben(const std::string& antwort);

// "Buchhaltung löschen": the open client's three files are closed and
// erased. Errors of the erasing are not for the user (the client is gone
// either way): DmsFehler is 0 afterwards; the first error is returned.
int16_t MandantLoeschen();
