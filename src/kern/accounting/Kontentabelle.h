// The account table of the open client: a grid of the accounts, the list of
// VAT codes, and the current entry that the last successful lookup filled.
//
// The grid is what the account chooser shows: row 0 holds the titles, rows
// 1 to Anzahl the accounts in file order (ascending by key). Column 3 holds
// the record's byte position in the account file, valid until the next
// insertion or deletion there; every module that changes the account file
// reloads the table before its next lookup.
//
// Lookups give the first row in file order whose cell equals the text
// exactly (case-sensitive); a lookup of the row found last costs one
// comparison. Behind the scan stands an index of first occurrences, so that
// large charts of accounts cost no more than small ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct tKontentabelle {
    // The grid: columns "Nummer", "Synonym", "Bezeichnung", position, class
    // characters (kind, category, type), empty.
    using tZeile = std::array<std::string, 6>;
    std::vector<tZeile> Zellen;
    // Widths of the six columns in the chooser.
    static constexpr std::array<int, 6> Spaltenbreiten = {75, 72, 342, 11, 12, 10};

    // The VAT code list: "code<TAB>type<TAB>name<TAB>rate<TAB>account".
    std::vector<std::string> MwstListe;

    // The current entry.
    int32_t Zeile = 0;    // current row
    int32_t Anzahl = 0;   // account rows loaded
    int32_t Auswahl = 0;  // row selected in the grid (columns 0 to 2)
    std::string Nummer, Synonym, Name;
    int32_t Position = 0;
    char Art = 0, Kategorie = 0, Typ = 0;

    int16_t MwstIndex = -1;
    std::string MwstCode;
    char MwstTyp = 0;
    std::string MwstName;
    double MwstSatz = 0;
    std::string MwstKonto;

    // Column 3 as numbers, by row.
    std::vector<int32_t> Positionen;
    // Index: first row of each number and synonym.
    std::unordered_map<std::string, int32_t> nachNummer, nachSynonym;
};

extern tKontentabelle Kontentabelle;

// Open remainder of a collective booking: the collective account's current
// balance while the table is loaded.
extern double Sammelrest;

// The full name of an account from its two name lines: a word split with
// "-" at the end of line 1 is joined, otherwise a blank separates them.
std::string KontoBezeichnung(const std::string& zeile1, const std::string& zeile2);

// The filter modes of KontenLaden, the bytes the callers pass.
namespace lademodus {
// Postable accounts: kinds Sammelkonto to KontoBis of type Normal, the
// collective account included.
constexpr char Buchbar = '1';
// Kinds up to KlasseB of type Normal or Zwei.
constexpr char MitKlassen = 'A';
// Every record that is not a VAT code (so does any mode above 'B').
constexpr char Alle = 'Z';
}  // namespace lademodus

// Fills the table from the account file, taking the records that the
// filter mode modus takes. Returns 0 when the file was read to its end; a
// record inside the file that cannot be read ends the loading with its code
// (4), left in DmsFehler too, and the rows read before it stay.
int16_t KontenLaden(char modus);

// The row of an account number or synonym, or -1. On success the row is
// the current row and fills the current entry; on failure the entry is
// left as it was. An empty synonym is never found; an empty number finds
// the collective account.
int32_t KontoNachNummer(const std::string& nummer);
int32_t KontoNachSynonym(const std::string& synonym);

// Takes row zeile (1 to Anzahl) as a successful lookup does: it becomes
// the current and the selected row and fills the current entry. Any other
// row changes nothing.
void KontoAusZeile(int32_t zeile);

// The line index of a VAT code, or -1; fills the current VAT entry (cleared
// on failure). The code must be followed by a tab in the line, so "1" does
// not find "10".
int16_t MwstNachCode(const std::string& code);

// The codes of all VAT lines, in list order (for the booking window's box).
std::vector<std::string> MwstCodesAuflisten();

// Looks the number up and reads its record into account view 0 to 3
// (Position set, dmsAktuell). Returns the row or -1.
int32_t KontoLaden(int ansicht, const std::string& nummer);
