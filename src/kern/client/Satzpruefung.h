// The rules that the records of a client's three files must meet before a
// command takes them, and the check of whole files by these rules.
//
// A record is taken when its kind belongs to its file, its Status is 3
// (where the layout has one), its texts end with a zero byte within their
// fields and its amounts, rates and dates are finite numbers; a journal
// record's date key is a date of 6 or 8 digits, as many as the first
// record's (which decides the journal's width). A file is taken when it is a
// whole number of such records in ascending key order, with unique keys in
// the account file; the account file begins with the collective account
// (kind "0", no number, type "1"), the header file holds exactly its one
// record.
//
// Opening a client checks the header file and the account file completely
// before anything is opened for writing; recalculation checks the account
// file and the whole journal before it writes a single balance; a change
// or deletion of a booking checks the record it takes back; the integrity
// check reports every finding of all three files. A damaged file is
// refused with "Die Datei "NAME" ist beschädigt: Satz N ..." and not
// written to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/Dms.h"

// The three files of a client.
enum class tSatzdatei { Kopf, Konten, Journal };

// The record length of a file.
int32_t Satzlaenge(tSatzdatei art);

// What is wrong with one record by itself, as the rest of a sentence that
// begins with "Satz N ": "ist unlesbar (ein Betrag ist keine Zahl)." or "hat
// den Status 0 statt 3."; empty when nothing is. Texts are UTF-8.
std::string SatzFehler(tSatzdatei art, const uint8_t* satz);

// The text of a finding in a file: "Die Datei "NAME" ist beschädigt: " and
// the finding.
std::string BeschaedigtText(const std::string& datei, const std::string& befund);

// The largest client file: the record file manager's positions and sizes
// are 32-bit byte offsets.
inline constexpr int64_t HoechsteDateigroesse = 2147483647;

// What a client file of bytes bytes lacks as a whole, before a record of
// it is read: it is larger than HoechsteDateigroesse, a header file is
// empty, or the size is no multiple of the record length. A finding (the
// rest of BeschaedigtText's sentence), or empty.
std::string DateigroesseBefund(tSatzdatei art, int64_t bytes);

// Checks the records of one file in file order, one record at a time, so
// that a long file can be read in blocks. Every finding is a sentence
// ("Satz 3 hat den Status 0 statt 3.") in Befunde.
class tSatzpruefung {
public:
    explicit tSatzpruefung(tSatzdatei art);

    // The next record (record Anzahl + 1 of the file). False when it
    // cannot be taken by itself (unreadable or not stored); a record out
    // of order or with a duplicate key can still be read.
    bool Satz(const uint8_t* satz);
    // After the last record: bytes is the file's size. Adds what the file
    // as a whole lacks (a torn last record, the collective account, the
    // header record).
    void Ende(int64_t bytes);

    std::vector<std::string> Befunde;
    int64_t Anzahl = 0;  // records seen

private:
    tSatzdatei art;
    int32_t laenge;
    uint8_t vorher[240] = {};  // the record before, for the key order
    bool vorherDa = false;
    // The record before is a booking without a fault, of the day in
    // gutesDatum.
    bool vorherGut = false;
    uint8_t gutesDatum[12] = {};  // the journal's last date key found valid
    bool datumBekannt = false;
    size_t breite = 0;  // the journal's date-key width: the first record's
};

// Reads up to anzahl records from byte offset stelle into ziel; returns
// the number read, 0 at the end, -1 on a read error.
using tSatzleser = std::function<int32_t(int64_t stelle, uint8_t* ziel, int32_t anzahl)>;

// Checks a whole file through lesen, in blocks of many records, and stops
// at its first finding. Returns 0 and leaves befund empty when the file may
// be taken; 0 with the first finding in befund when it is damaged;
// dmsFehlerLesen when it cannot be read.
int16_t SaetzePruefen(tSatzdatei art, int64_t bytes, const tSatzleser& lesen, std::string& befund);

// The same for a file that is not open, read without opening it for
// writing. Returns 0 (befund empty: sound, or the file does not exist) or
// dmsFehlerLesen.
int16_t DateiSaetzePruefen(tSatzdatei art, const std::string& datei, std::string& befund);

// The same for a file open in a control block, read through the record
// file manager; its position and buffer stay as they are.
int16_t OffeneSaetzePruefen(tSatzdatei art, tDmsDatei& datei, std::string& befund);

// A recalculation's check of the open client's account file or journal
// as a whole, inside its progress window. A damaged file closes the
// progress window, is shown in an error box (NeuberechnungAbweisen) and
// gives dmsAbgelehnt, which DmsMelden does not show again; a file that
// cannot be read closes the window and gives dmsFehlerLesen. 0 when it may
// be taken. DmsFehler holds the result.
int16_t NeuberechnungPruefen(tSatzdatei art);

// The refusal of a damaged file by a recalculation: closes the progress
// window, shows the file, the finding (the rest of BeschaedigtText's
// sentence) and "Die Saldi werden nicht neu berechnet." in an error box,
// and gives dmsAbgelehnt (also in DmsFehler).
int16_t NeuberechnungAbweisen(const std::string& datei, const std::string& befund);
