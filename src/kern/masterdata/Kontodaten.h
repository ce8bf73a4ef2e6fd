// The account master's rules on an account record: its list line, its
// share of the opening-balance sum, the store step, the locks and the
// match test of its search.
#pragma once

#include <string>

#include "records/Satzarten.h"

// What the edit area of the account master holds. Amounts as the user
// sees them (for Passiv and Ertrag with the sign reversed).
struct tKontoEingabe {
    char Kontoart = '1', Kategorie = '1', Kontotyp = '1';
    std::string Nummer, Synonym, Bezeichnung1, Bezeichnung2;  // Windows-1252
    double Vorjahr = 0, Budget = 0, BudgetZukunft = 0;
};

// The list line "%-10s  %1s %1s %1s %-46.46s %13.2f %s" (Windows-1252).
std::string KontoListenzeile(const tKonto& k);

// The record's share of the opening-balance sum: its opening balance for a
// normal balance-sheet account of kind "1", else 0.
double Eroeffnungsbeitrag(const tKonto& k);

// Categories "2" and "4" show and take their amounts with the sign reversed.
bool VorzeichenUmkehren(char kategorie);

// The store step; aenderung: into the current record (the old opening
// balance is taken out of its current balance first).
void KontoSpeichern(tKonto& k, const tKontoEingabe& e, bool aenderung);

// A normal account with postings or with a current balance other than its
// opening balance, or the collective account: its number and type stay as
// they are, and it cannot be deleted.
bool KontoGesperrt(const tKonto& k);

// The search: every criterion given in the template must hold.
bool KontoPasst(const uint8_t* satz, const uint8_t* vorlage);
