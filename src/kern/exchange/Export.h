// The export of the chart of accounts: one line per account of the open
// client with the chosen amounts, for a spreadsheet or another program.
//
// The file is text in Windows-1252, each line ended by CR LF, the fields
// joined by the separator (a tab, or a text as typed: one or more visible
// characters, blanks among them, never the decimal separator), without
// quoting: a name that holds the separator is written as it is. Lines are written whole, however long. The first line
// names the columns: "KtoNr", "Bezeichnung", then a pair per chosen amount ("-S" the debit part, "-H" the credit part).
// Then every record of the account file in key order up to the first of the record kinds from 'C' on (the collective
// account, the accounts, titles and groups; no VAT codes).
//
// The amounts are split into a debit part (a positive amount, else 0) and
// a credit part (a negative amount as a positive number, else 0), written
// in the general number format (up to 15 significant digits, the user's
// decimal separator, "0" for zero). A group line gets the debit and the
// credit parts of its members, summed apart; its record is written back
// with the net sums, as every report over the chart does
// (reports/Kontenliste.h). Before the lines are written, each
// classification record (record kind 'A' or 'B') is set to the sums of the
// accounts of kinds '2' and '3' that it classifies and written back. A
// client open for reading only is exported with the same sums, which stay
// in memory: a reader writes nothing (client/Mandantsperre.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// The options of the export.
struct tExportFelder {
    bool Saldo = true;          // "Betrag": the current balance
    bool Vorjahr = false;       // "BetragVJ": the previous-year balance
    bool Budget = false;        // "Budget": the budget of the current year
    bool Zukunft = false;       // "Budget-Zukunft": the budget of the next year
    bool Tab = true;            // a tab between the fields, else Trenner
    std::string Trenner = ";";  // Windows-1252

    std::string Trennzeichen() const { return Tab ? std::string("\t") : Trenner; }
};

// Why the separator of f cannot stand between the fields, as a sentence
// for the user: an empty one, one with a character that cannot be seen (a
// line break, a tab, another control character), one of blanks only, one
// that holds the decimal separator (Dezimaltrenner), which would split the
// amounts. Empty when it may: the tab, or one or more visible characters.
std::string ExportTrennerFehler(const tExportFelder& f);

// An amount in the general number format.
std::string ExportZahl(double wert);

// The header line (without CR LF).
std::string ExportKopf(const tExportFelder& f);

// The line of one account (without CR LF): number, joined name, and the
// debit and credit parts of the chosen amounts. betraege: the five debit
// parts and the five credit parts, in the order opening balance, current
// balance, previous year, budget, next-year budget.
struct tExportBetraege {
    double Soll[5] = {0, 0, 0, 0, 0};
    double Haben[5] = {0, 0, 0, 0, 0};
};
std::string ExportZeile(const tExportFelder& f, const std::string& nummer, const std::string& bezeichnung,
                        const tExportBetraege& b);

// The five sums of each classification record, by its byte position in
// the account file.
using tKlassensummen = std::map<int32_t, std::array<double, 5>>;
// Sets each classification record to the sums of its accounts (into summen)
// and writes it back, unless the client is open for reading only. 0 or the
// record file manager's code.
int16_t KlassierungenSummieren(tKlassensummen& summen);

struct tExportErgebnis {
    // 0: done; else the record file manager's code, or -1 when the text
    // file could not be created or written (nothing is written then, or
    // what was written stays).
    int16_t Fehler = 0;
    std::string Meldung;  // "Export beendet", or the error
    int32_t Zeilen = 0;   // account lines written
};

// Exports the open client's accounts to the text file ziel (replaced when
// it exists), with the progress window. The lines are written into a new
// file beside ziel ("NAME-neu"), flushed to disk and then renamed over
// ziel, so that a kill or a failure leaves ziel as it was or complete; a
// new file gets the rights of a new file of the books, one that replaces
// another the rights of that one (common/Dateien.h). A target that is no
// regular file (a FIFO, a device such as /dev/full, a folder), a folder
// that does not exist, and a separator that ExportTrennerFehler refuses
// are refused before anything is computed or written. A record file error
// while the accounts are loaded or the classifications summed ends the run
// (ziel stays as it was) and is shown; a text file that cannot be created
// or written, and a refused separator, are not shown but returned (the
// caller shows them).
tExportErgebnis KontenExportieren(const std::string& ziel, const tExportFelder& f);
