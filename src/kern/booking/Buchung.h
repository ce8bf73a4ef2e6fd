// The bookings of the open client's journal: entering, changing, deleting
// and searching a booking, and the journal as the booking window walks
// through it.
//
// The current booking is the journal's primary block (JouDatei[JouHaupt]):
// its Position (the record's byte offset) and its buffer. A command leaves
// the booking it has written or found current.
//
// A command that writes posts first (Buchen: +1 for the new values, -1 for
// the old ones) and then writes the journal. When a step fails, everything
// before it is taken back: the account records it posted to get their old
// bytes back (the posting is reversed instead when it created an account),
// the journal record is as it was, the header (its counters, in the buffer
// and on disk), Sammelrest and the current booking are as they were before
// the command; so the files are as before, and the balances always match
// the journal. A command returns 0 or the first code that
// failed, which is also left in DmsFehler: a record file manager code, or
// one of the refusals below. A refusal changes nothing.
//
// The header's counters: a new booking gets the highest booking number + 1
// (the header counts it up). A document number whose value is the next
// automatic document number uses that number up (the header counts it up,
// also for a change); a document number typed otherwise leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/Dmsmeldung.h"
#include "records/Satzarten.h"

// A booking as the user typed it, Windows-1252 bytes as the field checks
// leave them.
struct tBuchungsEingabe {
    std::string Datum;     // "dd.mm.yyyy" or "dd.mm.yy"; empty: none (search only)
    std::string Beleg;     // document number
    std::string MwstCode;  // empty: none
    std::string Soll;      // account number; empty: the collective account
    std::string Haben;
    std::string Betrag;  // with the user's decimal separator; empty: 0
    std::string Text;
};

// Refusals, beside the record file manager's codes.
enum : int16_t {
    buchungKontenGleich = 100,  // debit and credit account are the same (both empty too)
    buchungBeschaedigt = 101,   // the current booking's record is damaged: it is not taken back
    // 102 is posting's: a balance would leave the bound (accounting/Buchen.h)
    buchungBetrag = 103,  // the amount is no amount, or beyond ±BetragGrenze
};

// The text of a result for the user: the refusal's text, or the sentence
// of the record file manager's code for what was asked (VorgangMeldung,
// records/Dmsmeldung.h: leer, the journal is empty; suchtext, the criteria
// of the search as typed); empty for 0 and for a declined creation.
std::string BuchungsMeldung(int16_t code, tVorgang vorgang = tVorgang::Sonstiges, bool leer = false,
                            const std::string& suchtext = {});
// Shows the text of a result in an error box, unless it is empty; returns
// the code.
int16_t BuchungMelden(int16_t code, tVorgang vorgang = tVorgang::Sonstiges, bool leer = false,
                      const std::string& suchtext = {});

// The record that the fields describe: basis (the stored booking for a
// change, an empty record for a new booking or a search) with the typed
// values, the date in key form of the journal's width, the time stamp now.
// Changes no counter.
tBuchung BuchungAusEingabe(const tBuchung& basis, const tBuchungsEingabe& e);

// Enters a new booking (also a duplicate): Status 3, the next booking
// number, posted and inserted into the journal in date order, after the
// bookings of the same day. periodeAbgeschlossen for a date in the closed
// period.
int16_t BuchungEingeben(const tBuchungsEingabe& e);
// Reverses the current booking: enters its reverse as a new booking
// (debit and credit swapped, the same amount, VAT code and document
// number, the text StornoPraefix + its text, cut to the field as entry
// cuts), dated on the booking's day when that is open, else on the first
// open day (accounting/Periodenabschluss.h); logged as a reversal. A
// booking whose VAT code splits a part off keeps its sides and gets the
// amount negated instead, so that the VAT part goes back too. Both
// bookings stay; the reversal is current afterwards. dmsFehlerFunktion
// when the current booking is not a stored one, buchungBeschaedigt when
// its record is damaged.
int16_t BuchungStornieren();
inline constexpr char StornoPraefix[] = "Storno: ";
// Changes the current booking to the typed values, keeping its number and
// Status: the old values are taken back, the new ones posted, the record
// rewritten (moved when its date changed). dmsFehlerFunktion when the
// current booking is not a stored one, buchungBeschaedigt when its record
// is damaged, periodeAbgeschlossen when the old or the new date lies in
// the closed period.
int16_t BuchungAendern(const tBuchungsEingabe& e);
// Deletes the current booking: taken back and removed from the journal.
// The booking that took its place is current then; after the last one,
// the one that is last now; in an empty journal none (an empty buffer at
// position 0). Refused as BuchungLoeschbar says.
int16_t BuchungLoeschen();
// 0 when the current booking may be changed (it is a stored one), else
// dmsFehlerFunktion, or periodeAbgeschlossen when it lies in the closed
// period; so that Edit begins only when it may.
int16_t BuchungAenderbar();
// 0 when the current booking may be deleted (it is a stored one), else
// dmsFehlerVernichten, buchungBeschaedigt when its record is damaged, or
// periodeAbgeschlossen when it lies in the closed period; so that the
// question comes only when it may.
int16_t BuchungLoeschbar();

// The current booking is a stored one (Status 3).
bool BuchungGespeichert();

// The search template: a whole booking record holding the last criteria,
// empty fields meaning "any" (see BuchungPasst). It lives as long as the
// program and starts empty.
std::vector<uint8_t>& BuchungsSuchvorlage();
// Makes the criteria the template and searches from the start.
int16_t BuchungSuchen(const tBuchungsEingabe& kriterien);
// Searches with the template from record index on; the first booking that
// matches becomes current. When none does (dmsFehlerNichtGefunden) or the
// journal cannot be read, the booking current before is current again.
int16_t BuchungSuchenAb(int32_t index);
// Goes on after the current booking.
int16_t BuchungWeitersuchen();

// The header's next automatic document number, and the proposal for a new
// entry ("" when the number is 0).
int32_t NaechsteBelegnummer();
std::string Belegvorschlag();

// The journal view.
//
// Prepares the journal for the booking window: the last booking current
// (an empty buffer at position 0 when there is none), Sammelrest from the
// collective account (the first record of the account file, when its
// number is empty; 0 otherwise), the account table loaded with the
// postable accounts. Every step is done; returns 0 or the first code that
// failed.
int16_t JournalOeffnen();
// The records in the journal.
int32_t JournalAnzahl();
// The record number of the current booking.
int32_t JournalIndex();
// Makes record index current; an empty buffer when it cannot be read.
int16_t JournalGehe(int32_t index);
// Reads the current booking again (an empty buffer in an empty journal or
// when it cannot be read).
int16_t JournalNeuLesen();
// The list lines (BuchungsZeile) of up to anzahl records from record anfang
// on, read through the list's view, so that the current booking stays.
int16_t JournalZeilen(int32_t anfang, int32_t anzahl, std::vector<std::string>& zeilen);

// The name and current balance of an account for the panels beside the
// account fields (an empty number: the collective account).
// dmsFehlerNichtGefunden when there is no such account.
int16_t KontoAnzeige(const std::string& nummer, std::string& name, double& saldo);
