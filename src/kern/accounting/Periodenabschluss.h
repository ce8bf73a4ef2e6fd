// The period lock of the open client: every day up to the lock date is
// closed for good.
//
// The lock date lives in the header (records/Satzarten.h, 0: no lock) and
// only moves forward. Within the closed period no booking is entered,
// changed or deleted (a reversal in the open period is the way to correct
// one), the opening balances stay as they are, a VAT code that a closed
// booking uses keeps its rate, type and account (a new rate is a new code),
// and an account with closed bookings stays. So a recalculation, which
// stays allowed, gives every closed booking the postings it had.
//
// Each rule below is one function, asked by every command that could break
// it (booking/Buchung.h, masterdata/Stammdaten.h and the commands on top of
// them). A rule returns 0 or periodeAbgeschlossen, which it also leaves in
// DmsFehler; PeriodeBefund() then says why in German.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The refusal of the period lock, beside the record file manager's codes
// and those of the booking commands and the masters.
enum : int16_t { periodeAbgeschlossen = 105 };

// The lock date of the open client (a day count), 0 for none.
double Periodenabschluss();
// The day (a day count, its time of day left out) lies in the closed period.
bool PeriodeGesperrt(double tag);
// The first day after the closed period; 0 without a lock.
double ErsterOffenerTag();
// The text of the last refusal (UTF-8).
const std::string& PeriodeBefund();

// A booking entered (alt nullptr), changed or deleted (neu nullptr): the
// journal records before and after (tBuchung::Laenge bytes). Refused when
// either lies in the closed period.
int16_t BuchungPeriodePruefen(const uint8_t* alt, const uint8_t* neu);
// The date key of a reversal of the booking dated schluessel: the booking's
// own day when it is open, else the first open day (key form of the width).
std::string StornoSchluessel(const std::string& schluessel, int breite);

// A record of the account file created (alt nullptr), changed or deleted
// (neu nullptr), tKonto::Laenge bytes each. The three rules of the masters:
// BestandPeriodePruefen: an account whose opening balance would change
// while the opening day lies in the closed period.
int16_t BestandPeriodePruefen(const uint8_t* alt, const uint8_t* neu);
// EroeffnungPeriodePruefen: the client's opening day moved from alt to neu
// (day counts) while either lies in the closed period: the opening
// balances would leave it or come into it.
int16_t EroeffnungPeriodePruefen(double alt, double neu);
// KontoPeriodePruefen: an account deleted (or given another number) that a
// closed booking names as its debit or credit account.
int16_t KontoPeriodePruefen(const uint8_t* alt, const uint8_t* neu);
// MwstPeriodePruefen: a VAT code that a closed booking uses, deleted or
// changed in its code, rate, type or VAT account.
int16_t MwstPeriodePruefen(const uint8_t* alt, const uint8_t* neu);
// All rules that apply to the record's kind (an account or a VAT code).
int16_t StammsatzPeriodePruefen(const uint8_t* alt, const uint8_t* neu);

// The preset of the dialog: the last day of the last quarter that has
// ended before the day heute.
double LetztesQuartalsende(double heute);

// Whether the days up to bis can be closed: 0, or periodeAbgeschlossen
// (PeriodeBefund) unless bis is a valid date after the present lock date.
int16_t PeriodeAbschliessbar(double bis);
// Closes every day up to bis, refused as PeriodeAbschliessbar says. The lock is
// entered in the change log first ("Periode abgeschlossen", the header
// before and after), then the header takes the date and the first bytes
// of the log's chain value at that moment, the lock's own entry (the code
// filed on paper, AbschlussCode), and is flushed. 0 or the code of the step
// that failed, also left in DmsFehler; a failed step leaves the header as
// it was and the entry marked as not carried out.
int16_t PeriodeAbschliessen(double bis);

// The header's chain bytes of the lock as a short code for paper: 16
// hexadecimal digits in groups of four ("1A2B-3C4D-5E6F-7A8B").
std::string AbschlussCode(const std::array<uint8_t, 8>& kette);
// "Periode abgeschlossen bis 31.03.2027, Code 1A2B-3C4D-5E6F-7A8B" for the
// open client; empty without a lock.
std::string AbschlussZeile();
