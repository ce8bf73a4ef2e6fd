// The account master's rules on an account record: its list line, its
// share of the opening-balance sum, the show and store steps, the locks,
// the match test of its search; and the writes and the deletion of OK and
// "&Löschen" with the opening-balance sum that follows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/Dms.h"
#include "records/Satzarten.h"

// What the edit area of the account master holds. Amounts as the user
// sees them (for Passiv and Ertrag with the sign reversed).
struct tKontoEingabe {
    char Kontoart = kontoart::Konto, Kategorie = kategorie::Aktiv, Kontotyp = kontotyp::Normal;
    std::string Nummer, Synonym, Bezeichnung1, Bezeichnung2;  // Windows-1252
    double Vorjahr = 0, Budget = 0, BudgetZukunft = 0;
};

// The list line "%-10s  %1s %1s %1s %-46.46s %13.2f %s" (Windows-1252).
std::string KontoListenzeile(const tKonto& k);

// The record's share of the opening-balance sum: its opening balance for a
// normal balance-sheet account of kind "1", else 0.
double Eroeffnungsbeitrag(const tKonto& k);

// The store step; aenderung: into the current record (the old opening
// balance is taken out of its current balance first).
void KontoSpeichern(tKonto& k, const tKontoEingabe& e, bool aenderung);

// A normal account with postings or with a current balance other than its
// opening balance, or the collective account: its number and type stay as
// they are, and it cannot be deleted.
bool KontoGesperrt(const tKonto& k);

// The search: every criterion given in the template must hold.
bool KontoPasst(const uint8_t* satz, const uint8_t* vorlage);

// The account master lists the records from the start of the account file
// while their kind is below "C" (the collective account, then the
// accounts): satzDazu, or satzDahinter for the first record after them.
int KontoZugehoerigkeit(const uint8_t* satz);

// The option groups: "Konto-Kategorie" with the items Aktiv, Passiv,
// Aufwand, Ertrag, Hilfskonto for the categories "1" to "4" and "7", and
// "Konto-Art" with normal account, empty line or title, groups A to E for
// the types "1", " ", "A" to "E". The index of the item for a code: a
// category above "4" is a Hilfskonto, one below "1" (an empty buffer) Aktiv;
// a type other than "1" and "A" to "E" is an empty line or title.
char KategorieAusWahl(int index);
int KategorieWahl(char kategorie);
char KontotypAusWahl(int index);
int KontotypWahl(char kontotyp);

// The show step: what the edit area shows of the record in the buffer. A
// record that is no account (kind above "B", a VAT code) is shown as an
// empty one: the buffer becomes zero bytes first. The amounts of the
// categories "2" and "4" with the sign reversed; a record whose type is not
// "1" or whose kind is above "9" shows none (0).
tKontoEingabe KontoAnzeige(uint8_t* puffer);

// The store step on the record's bytes: KontoSpeichern on the record in
// puffer (a cleared buffer for new, duplicated and searched records).
void KontoEintragen(uint8_t* puffer, const tKontoEingabe& e, bool aenderung);

// OK of the account master: e stored into a cleared buffer (neu: new or
// duplicated) or into the current record (a change), and written: inserted
// in key order, or written over the current record, which moves when its
// number changed. summe, the opening-balance sum of the dialog, loses the
// old record's share and gains the new one's when the write succeeded; a
// failed write leaves the sum and the buffer as they were. Returns 0 or
// the record file manager's code.
int16_t KontoSchreiben(tDmsDatei& d, const tKontoEingabe& e, bool neu, double& summe);

// Whether "&Löschen" may delete the current record: dmsOk; for a record
// not stored dmsFehlerVernichten (left in DmsFehler); for an account that
// KontoGesperrt locks (postings, a current balance other than its opening
// balance, the collective account) stammNichtLoeschbar; for one that the
// closed period keeps periodeAbgeschlossen (accounting/Periodenabschluss.h).
int16_t KontoLoeschenPruefen(const uint8_t* satz);

// Deletes the current account (after KontoLoeschenPruefen and the
// question); on success summe loses its share and, when letzter (it was the
// dialog's last record), the buffer is zero bytes.
int16_t KontoLoeschen(tDmsDatei& d, bool letzter, double& summe);

// The template of the account master's search: the criteria of the last
// search, a whole account record, all zero bytes at program start and kept
// while the program runs.
std::vector<uint8_t>& KontoSuchvorlage();
