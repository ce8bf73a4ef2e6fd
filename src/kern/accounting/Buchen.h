// Posting: every booking moves its amount between two accounts the moment
// it is stored, changed or deleted, with its VAT part, and a posting that
// fails is taken back whole.
//
// What a booking does to its accounts is the posting rule
// (accounting/Buchungsregel.h), its VAT part the VAT rule
// (accounting/Mwstrechnung.h). An empty account number is the collective
// account. Posting works on the views of the open client: the journal's
// primary buffer holds the booking, its VAT view the derived VAT booking,
// account views 1 to 3 the debit, credit and VAT account.
#pragma once

#include <cstdint>
#include <string>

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
