// The VAT code master's rules on a VAT code: which records of the account
// file it lists, the list line, the show and store steps, and the write of
// OK. The VAT codes are the records of kind "M", behind all accounts.
#pragma once

#include <cstdint>
#include <string>

#include "records/Dms.h"
#include "records/Satzarten.h"

// The list line "%-4s  %1s %-25.25s %5.2f  %-10.10s" of a VAT code
// (Windows-1252): code, type, name, rate, VAT account.
std::string MwstListenzeile(const tMwstCode& c);

// The dialog's run: records below "M" come before it, those of kind "M"
// belong to it, the first one above "M" ends it (tZugehoerigkeit).
int MwstZugehoerigkeit(const uint8_t* satz);

// The show step: the VAT code in the buffer; a record of another kind (an
// empty buffer) shows as an empty code of type "V".
tMwstCode MwstAnzeige(const uint8_t* puffer);

// The store step on the record's bytes: Status 3, kind "M", type "U" for
// output tax and "V" otherwise, the blank type byte, code, name, rate and
// VAT account from e; every other byte zero.
void MwstEintragen(uint8_t* puffer, const tMwstCode& e);

// OK of the VAT code master: e stored and written, inserted as a new
// record (neu: new or duplicated) or over the current record, which moves
// when its code changed. A failed write leaves the buffer as it was.
// Returns 0 or the record file manager's code ("09" for a code that exists).
int16_t MwstSchreiben(tDmsDatei& d, const tMwstCode& e, bool neu);
