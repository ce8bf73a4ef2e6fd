// The integrity check of a client ("fibu --pruefen KUNDE.MA", "Mandant
// prüfen..." of the main window).
//
// The check reads the three files of a client as they are on disk, as
// one state under a reader's lock (client/Mandantsperre.h: a holder of the
// client waits with its next change until the check is done; the password
// is asked before the lock is taken), and writes none of them: a file that the record file manager would refuse is
// still read, record by record, so that its damage can be told. It opens
// only regular files and never waits on one (a FIFO or a device is
// refused), reads them in blocks of a few thousand records, so that its
// memory stays small whatever the size of the journal, and lists the first thousand
// findings (the rest counted). It finds
//  - the number of records of each file, the journal's date-key width;
//  - every record that the program's commands refuse as damaged, by the
//    same rules (client/Satzpruefung.h): a file that ends with a part of a
//    record, records out of key order, duplicated keys in the account
//    file, records whose texts run past their fields, whose amounts are no
//    numbers, or whose Status is not 3, a missing collective account;
//  - a rollback file left beside a file by an interrupted change;
//  - stored balances and booking counts of the accounts, and the header's
//    counters, against the ones recalculation gives from the journal;
//  - VAT codes whose account is missing, bookings whose accounts or VAT
//    code are missing.
// The journal is read once: while its records are checked, its bookings
// are posted in memory by recalculation's own poster
// (accounting/Nachbuchung.h) to the accounts as recalculation resets them,
// creating in memory what recalculation would create on disk, so that the
// check and recalculation never disagree about the rules. Like every
// recalculation it takes no damaged account file or journal, so then the
// balances are not compared; nor are they for a chart of more accounts
// than the check holds in memory, whose records are checked all the same.
#pragma once

#include <string>
#include <vector>

class TAufbereiter;

struct tPruefergebnis {
    enum : int { Stimmt = 0, Abweichung = 1, Unlesbar = 2 };
    // 0: everything agrees; 1: something differs; 2: a file cannot be
    // read (or the password was not given), nothing more was checked.
    int Code = Stimmt;
    std::string Mandant;               // the header file checked
    std::vector<std::string> Angaben;  // what was found: counts, widths (UTF-8)
    std::vector<std::string> Befunde;  // the differences, one German text each (UTF-8)
    size_t Weitere = 0;                // differences beyond the first thousand, counted only
};

// Checks the client whose header file is basis (any of its three names).
// passwortFragen: a password of the header is asked through the installed
// MandantFenster (three tries), as opening asks it; false for the open
// client, whose password has been given.
tPruefergebnis MandantPruefen(const std::string& basis, bool passwortFragen);

// The result as text lines: a title, the findings, the figures.
std::vector<std::string> PruefberichtZeilen(const tPruefergebnis& e);

// Composes the result as a report for the preview: the report frame of
// the open client (title block "Mandant prüfen", margins, footer with page
// numbers), the lines broken to the page width.
void PruefberichtAusgeben(TAufbereiter& prn, const tPruefergebnis& e);
