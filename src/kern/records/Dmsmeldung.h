// What the bookkeeper reads when a record operation fails: a sentence that
// says what happened, and for the faults that support needs to know, the
// record file manager's code and text in brackets behind it
// ("Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)").
#pragma once

#include <cstdint>
#include <string>

// The sentence of a result code of the record file manager, with its code
// in brackets; datei (UTF-8), when given, names the file in the sentence.
// A write that failed because the disk is full (DmsGrund) says so, with
// the file it could not write ("Auf dem Datenträger ist kein Platz mehr:
// Die Datei "…" konnte nicht geschrieben werden.").
// Empty for 0 and for a declined creation.
std::string DmsMeldung(int16_t code, const std::string& datei = {});

// Whether the system's error fehler (an errno) says that the disk is full:
// no room left on it (ENOSPC) or the user's quota used up (EDQUOT).
bool PlatzFehlt(int fehler);

// The sentence of a file (UTF-8) that could not be written whole because
// the disk is full: "Auf dem Datenträger ist kein Platz mehr: Die Datei
// "X" konnte nicht geschrieben werden."
std::string PlatzMeldung(const std::string& datei);

// What a dialog of records works on, for its sentences.
enum class tSatzart { Buchung, Konto, MwstCode };

// What the user asked for when the result came.
enum class tVorgang {
    Sonstiges,     // reading, listing, any other step
    Aendern,       // change (and duplicate) of the current record
    Loeschen,      // deletion of the current record
    Speichern,     // a new or changed record written
    Suchen,        // a search from the start
    Weitersuchen,  // a search on from the current record
};

// The sentence of a result in a dialog of records: a change or deletion
// with nothing to change ("Es gibt noch keine Buchung." in an empty file,
// else "Keine gespeicherte Buchung ausgewählt."), a search without a hit ("Keine Buchung
// enthält „Miete“.", "Keine weitere Buchung enthält „Miete“.", without
// criteria "Keine Buchung gefunden."), a record that is there already
// ("Dieses Konto gibt es bereits."); any other code as DmsMeldung says it.
// suchtext: the criteria of the search as the user typed them (UTF-8).
std::string VorgangMeldung(int16_t code, tVorgang vorgang, tSatzart art, bool dateiLeer,
                           const std::string& suchtext = {});
