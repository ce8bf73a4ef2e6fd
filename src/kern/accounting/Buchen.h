// Posting: every booking moves its amount between two accounts the moment
// it is stored, changed or deleted, with its VAT part; recalculation builds
// every balance anew from the journal; the amount accumulators.
//
// Balances are debit-positive: the debit account rises, the credit account
// falls. A booking's amount is gross when it carries a VAT code; its VAT
// part (amount x rate / (100 + rate), rounded to 0.05) then moves from the
// expense account to the VAT account (input tax, "V") or from the VAT
// account to the revenue account (output tax, "U"). An empty account number
// is the collective account. Posting works on the views of the open client:
// the journal's primary buffer holds the booking, its VAT view the derived
// VAT booking, account views 1 to 3 the debit, credit and VAT account.
#pragma once

#include <cstdint>
#include <string>

// An amount accumulator: debit sum (positive amounts), credit sum (negative
// amounts, as a positive number), total.
class tBetrType {
public:
    double Soll = 0;
    double Haben = 0;
    double Total = 0;
    double Reserve = 0;
    void Nullen() { Soll = Haben = Total = Reserve = 0; }
    void Addieren(double betrag);
};

// The five accumulators: opening balance, current balance, previous-year
// balance, budget, next-year budget. Made by BetraegeErzeugen (the main
// window's creation, or a headless run) and freed by BetraegeFreigeben.
extern tBetrType* cBetrE;
extern tBetrType* cBetrag;
extern tBetrType* cBetrVJ;
extern tBetrType* cBetrB;
extern tBetrType* cBetrBZ;
void BetraegeErzeugen();
void BetraegeFreigeben();
void BetraegeNullen();
// Adds the amounts of the record in account view 0 to 3 to the five
// accumulators.
void BetraegeSammeln(int ansicht);

// Fills the journal's VAT view with the VAT booking derived from the
// booking in the journal buffer; all zero bytes when the booking has no VAT
// part (no code, an unknown code, or a code whose VAT account is gone).
void MwstBuchungBilden();

// The record position of an account, created as "??????" in category 7
// when missing (the account table is then reloaded). -1 when the account
// could not be read, created or found again; DmsFehler holds the code.
int32_t KontoHolen(const std::string& nummer);

// Posts the booking in the journal buffer (s = +1) or takes it back
// (s = -1). Returns 0, or the first record file manager code that failed
// (also left in DmsFehler). A posting that fails leaves nothing behind:
// the account records it wrote get their old bytes back, the accounts it
// created are removed, the header (on disk and in its buffer) and
// Sammelrest are as before, so the balances still match the journal.
// A posting that would take a balance outside ±BetragGrenze
// (common/Betrag.h) is refused with buchenGrenze before anything is
// written; GrenzKonto then holds the account's number ("" for the
// collective account) and GrenzMeldung the sentence for the user.
int16_t Buchen(int s);
enum : int16_t { buchenGrenze = 102 };
extern std::string GrenzKonto;
std::string GrenzMeldung(const std::string& konto);

// Rebuilds every balance, booking count and the header's counters from the
// journal. Returns 0 or the record file manager's code (also in DmsFehler).
// The new balances are written only when the whole journal has been
// posted; at the first error (a record of the account file or the journal
// that cannot be read, a write that fails) it stops, and the files are as
// they were before. A balance that would end outside ±BetragGrenze is
// shown with GrenzMeldung and refused before anything is written
// (dmsAbgelehnt).
int16_t NeuBerechnen();
