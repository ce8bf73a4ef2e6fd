// Reading another client's account file into the open client: the chart of
// accounts (also from files of the older DOS program) and the balances.
//
// The source is read through a control block of its own. Before anything is
// written to the open client, the whole source is checked: it must be a
// whole number of records of one layout, every record an account, a VAT
// code or a classification record with a key. A source that fails the
// check (a header file, a journal, a cut file) changes nothing. Errors of
// the record file manager end a run with a message that names the file and
// tells what was done up to then; a finished run names its counts in the
// progress window's closing text. The open client's account file is flushed
// to disk before a run reports that it has finished.
#pragma once

#include <cstdint>
#include <string>

// The layout of an account file's records.
enum class tKontenLayout {
    Keines,   // neither: not an account file
    Aktuell,  // tKonto and tMwstCode, 192 bytes, status 3
    Dos,      // the DOS program's, 132 bytes, layout mark 7 at byte 12
};

// The DOS layout: record length, the field offsets that are read.
namespace dosfeld {
constexpr int Laenge = 132, Schluessel = 0, SchluesselLaenge = 11, Byte11 = 11, Marke = 12, Kategorie = 13,
              Kontotyp = 14, Bezeichnung1 = 32, Bezeichnung2 = 58, BezeichnungLaenge = 26;
constexpr uint8_t MarkeWert = 7;
}  // namespace dosfeld

// The layout of one record of n bytes (n at least 132 for the DOS layout,
// at least 192 for the current one; a shorter record is in neither). A
// current record has status 3 and a key; a DOS record has the mark 7 at
// byte 12, a status word other than 3 and a key.
tKontenLayout KontenLayout(const uint8_t* satz, size_t n);

// A DOS account type in the current coding: "2" title (blank), "3" to "5"
// group totals "A" to "C"; every other value unchanged.
char DosKontotyp(char typ);

// The current-layout record (192 bytes) that the import inserts for a
// source record: key, status, category, type, synonym and both name lines,
// for a VAT code also the rate; every amount and counter zero. A DOS record
// gets status 3, its byte 11 at byte 12, the recoded type and its name
// lines (at most 25 characters each) in Windows-1252; no synonym.
void ImportSatz(const uint8_t* quelle, tKontenLayout layout, uint8_t* ziel);

// What a run did.
struct tAustauschErgebnis {
    // 0 when the run went through; else the record file manager's code of
    // the step that failed, or -1 when the source was refused.
    int16_t Fehler = 0;
    std::string Meldung;     // the closing text, or the error shown
    int32_t Eingefuegt = 0;  // import: records inserted
    int32_t Vorhanden = 0;   // import: skipped, the key is there already
    int32_t Geaendert = 0;   // take-over: accounts changed
    int32_t Fehlend = 0;     // take-over: source accounts the client does not have
};

// "KI": inserts the source's accounts and VAT codes into the open client's
// account file, with all amounts 0; keys it has already are skipped. titel
// is the progress window's title.
tAustauschErgebnis KontenImportieren(const std::string& quelle, const std::string& titel);

// "KS" (vorjahr false): each account's previous-year balance := the current
// balance of the source's account with the same key; "KV" (vorjahr true):
// := the source's previous-year balance. A balance-sheet account (category
// "1" or "2", type "1") also gets it as its opening balance, its current
// balance moving by the difference. Accounts the client lacks are skipped;
// the VAT codes end the run. A DOS file is refused: it holds no balances.
tAustauschErgebnis SaldenUebernehmen(const std::string& quelle, bool vorjahr, const std::string& titel);
