// The VAT part of a booking: which VAT codes split one off, how large it is
// and the derived VAT booking that carries it. Posting moves it to the VAT
// account; the journal, the account statements and the VAT statement print
// it. All of them take it from here.
//
// A booking's amount is gross. With a VAT code of type "V" (input tax) the
// part moves from the booking's debit account to the VAT account, with "U"
// (output tax) from the VAT account to the booking's credit account. A code
// of another type, a rate of -100 or a VAT account that is not in the
// account table split nothing off: the booking is posted gross.
#pragma once

#include <cstdint>
#include <string>

#include "common/Betrag.h"
#include "records/Satzarten.h"

// Which way a VAT type moves the VAT part: input tax (mwsttyp::Vorsteuer)
// from the booking's debit account to the VAT account, output tax
// (mwsttyp::Umsatzsteuer) from the VAT account to the booking's credit
// account. Any other type moves nothing.
enum class tMwstRichtung { Keine, Vorsteuer, Umsatzsteuer };
constexpr tMwstRichtung MwstRichtung(char typ)
{
    return typ == mwsttyp::Vorsteuer   ? tMwstRichtung::Vorsteuer
        : typ == mwsttyp::Umsatzsteuer ? tMwstRichtung::Umsatzsteuer
                                       : tMwstRichtung::Keine;
}

// The two accounts of the VAT booking derived from a booking with debit
// account soll and credit account haben, for a code of type typ (one of
// the two VAT types) with VAT account konto: the VAT part is posted to
// Soll and taken from Haben. T is whatever names an account (a text, the
// bytes of an account field).
template <class T> struct tMwstSeiten {
    T Soll;
    T Haben;
};
template <class T> constexpr tMwstSeiten<T> MwstSeiten(char typ, const T& soll, const T& haben, const T& konto)
{
    if (MwstRichtung(typ) == tMwstRichtung::Vorsteuer)
        return {konto, soll};
    return {haben, konto};
}

// Whether a VAT code of type typ and rate satz splits a part off a booking
// whose VAT account is in the account table: only the two VAT types, and
// not at a rate of -100.
constexpr bool MwstTeiltAb(char typ, double satz)
{
    return MwstRichtung(typ) != tMwstRichtung::Keine && 100.0 + satz != 0.0;
}

// What a VAT code means for a booking.
struct tMwstRegel {
    bool Gueltig = false;  // a VAT part is split off
    int16_t Index = -1;    // line of the code in the VAT code list; -1 unknown
    char Typ = 0;          // mwsttyp::Vorsteuer or mwsttyp::Umsatzsteuer
    double Satz = 0;       // rate in percent
    std::string Name;      // the code's name: the text of the VAT booking
    std::string Konto;     // the VAT account
};

// The rule of a VAT code, looked up in the account table (MwstNachCode; the
// VAT account by KontoNachNummer, which moves the table's current entry).
// An empty or unknown code gives a rule that is not valid, Index -1.
tMwstRegel MwstRegelSuchen(const std::string& code);

// The rates of the Swiss VAT in force in a year, in percent: the normal,
// the reduced and the accommodation rate (8.1, 2.6 and 3.8 since 2024;
// before 2001 the rates of 2001).
struct tMwstSaetze {
    double Normal = 0;
    double Reduziert = 0;
    double Beherbergung = 0;
};
tMwstSaetze MwstSaetzeSchweiz(int jahr);

// The VAT part of a gross amount at a rate in percent, rounded to 0.05:
// Runden(anteil, 0.05), which multiplies by 20 and divides by 20 (1 / 0.05
// is 20 exactly as a double). Inline, since recalculation asks it for every
// booking.
inline double MwstAnteil(double betrag, double satz) { return GanzRunden(betrag * satz / (100.0 + satz) * 20) / 20; }

// Fills the derived VAT booking mwst (a journal record, tBuchung::Laenge
// bytes) from the booking record buchung under the rule of its code: date,
// status, number, time stamp, document and VAT code of the booking, the
// code's name as text, the two accounts and the VAT part. All zero bytes
// when the rule is not valid.
void MwstBuchungAus(const uint8_t* buchung, const tMwstRegel& regel, uint8_t* mwst);
