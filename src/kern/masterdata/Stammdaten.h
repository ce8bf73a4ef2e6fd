// The record browser's work on its record file, for the account and VAT
// code masters (and the booking window, which builds on the same dialog):
// which records a dialog lists, the current record, the writes of OK and
// "&Löschen", the search with a template, and how their results are shown.
//
// A dialog's records are one run of the file in key order; line i of its
// list shows the record at the run's first position + i x record length.
// The current record is the block's Position and buffer. Every function
// returns the record file manager's code (or one of the masters' own codes
// below) and shows nothing; the window shows it with StammMelden.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/Dms.h"
#include "records/Dmsmeldung.h"

// Where a record stands to a dialog's run while its list fills.
enum tZugehoerigkeit : int {
    satzDavor = 0,     // before the run: the run starts behind it
    satzDazu = 1,      // one of the dialog's records
    satzDahinter = 2,  // after the run: the list is complete
};

// The masters' own result codes, above those of the record file manager.
enum : int16_t {
    stammNichtLoeschbar = 101,  // the dialog does not delete this record
    stammKennwortFehler = 102,  // the password could not be hashed
};

// The text of one of the masters' own codes; empty for any other code.
std::string StammText(int16_t code);

// Shows a result: one of the masters' own codes with its text in an error
// box, any other code above 0 as DmsMelden shows it (the code is left in
// DmsFehler). 0 shows nothing. Returns the code.
int16_t StammMelden(int16_t code);
// The same in a dialog of records of the kind art, for what the user asked
// (vorgang): the record file manager's codes as VorgangMeldung
// (records/Dmsmeldung.h) says them; leer, the dialog has no records;
// suchtext, the criteria of the search as typed (UTF-8).
int16_t StammMelden(int16_t code, tVorgang vorgang, tSatzart art, bool leer, const std::string& suchtext = {});

// A record of the account file (an account or a VAT code) that has been
// stored: its Status is 3. An empty buffer is none.
bool StammsatzGespeichert(const uint8_t* satz);

// Fills a dialog's list: reads the file from its start under the progress
// window (titel, the file size in bytes as maximum, no Cancel), passes
// every record of the run to geladen and sets erstePosition to where the
// run starts. Reading ends at the first record after the run or at the end
// of the file (dmsOk). A record that is there and cannot be read ends it
// with dmsFehlerLesen; the records before it have been passed. The result
// is left in DmsFehler.
int16_t StammlisteLesen(tDmsDatei& d, const std::string& titel,
                        const std::function<int(const uint8_t*)>& zugehoerigkeit,
                        const std::function<void(const uint8_t*)>& geladen, int32_t& erstePosition);

// A click on a list line: the record at position becomes current.
int16_t StammsatzHolen(tDmsDatei& d, int32_t position);

// After show and Abbruch: the record at position becomes current again;
// when the dialog has none there (vorhanden false) or it cannot be read,
// the buffer is zero bytes and the edit area shows empty fields. There is
// nothing to report: DmsFehler is 0 afterwards.
void StammsatzAuffrischen(tDmsDatei& d, int32_t position, bool vorhanden);

// The buffer as zero bytes: the cleared record that a new, duplicated or
// searched record is stored into.
void StammpufferLeeren(tDmsDatei& d);

// The search template, a whole record (zero bytes where it was shorter):
// into the buffer, so that the edit area shows the criteria of the last
// search ("&Suchen"), and from the buffer, which the store step filled
// from the edit area (OK while searching).
void StammvorlageZeigen(tDmsDatei& d, std::vector<uint8_t>& vorlage);
void StammvorlageMerken(const tDmsDatei& d, std::vector<uint8_t>& vorlage);

// "&Aendern" and "&Löschen" take a stored record only: dmsOk, or for a
// record that is not stored dmsFehlerFunktion ("&Aendern") and
// dmsFehlerVernichten ("&Löschen"), left in DmsFehler.
int16_t StammAendernPruefen(bool gespeichert);
int16_t StammLoeschenPruefen(bool gespeichert);
// "&Löschen" of the current record of d: StammLoeschenPruefen, and for a
// record of the account file the rules of the closed period
// (accounting/Periodenabschluss.h), so that the question comes only when
// the record may go.
int16_t StammsatzLoeschenPruefen(const tDmsDatei& d, bool gespeichert);

// OK of a new or duplicated record (neu) or of a change: the buffer, which
// the dialog's store step has filled, is inserted in key order or written
// over the current record (which moves when its key changed). A record of
// the account file that the closed period keeps is refused
// (periodeAbgeschlossen), as it is by StammsatzLoeschen. Position is
// the record's place afterwards. A write that fails puts the buffer back
// as it was before the store step (vorher, record length bytes; nullptr:
// leave it), so that a second OK starts from the stored record again.
int16_t StammsatzSchreiben(tDmsDatei& d, bool neu, const uint8_t* vorher = nullptr);

// Deletes the current record; the record that moves up is current. When
// letzter (the dialog's last record is deleted) no record of the dialog
// follows, and the buffer is zero bytes.
int16_t StammsatzLoeschen(tDmsDatei& d, bool letzter);

// The search: from the first record (weiter: from the record after the
// current one, or from the first when the current one cannot be read) to
// the first record that passt(record, vorlage) accepts, which becomes
// current (dmsOk). None up to the end of the file: dmsFehlerNichtGefunden;
// a record that cannot be read: dmsFehlerLesen; in both cases the record
// that was current is current again (zero bytes when it cannot be read).
// The result is left in DmsFehler.
int16_t StammSuchen(tDmsDatei& d, const uint8_t* vorlage, bool weiter,
                    const std::function<bool(const uint8_t*, const uint8_t*)>& passt);
