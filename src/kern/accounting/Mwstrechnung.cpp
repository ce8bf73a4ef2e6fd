/*
 * Turns a VAT code into a rule, and the rule into a second journal record that carries only the
 * VAT part. MwstRegelSuchen copies the code's entry out of the shared account table;
 * MwstBuchungAus then works from the booking and that rule alone. The Swiss rates are a separate
 * lookup by year.
 */
#include "accounting/Mwstrechnung.h"

#include <cstring>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "records/Satzarten.h"

namespace fb = feld::buchung;
using namespace satz;

tMwstRegel MwstRegelSuchen(const std::string& code)
{
    tMwstRegel r;
    if (code.empty() || MwstNachCode(code) < 0)
        return r;
    const tKontentabelle& t = Kontentabelle;
    // Set even when nothing is split off, so -1 marks only an empty or unknown code.
    r.Index = t.MwstIndex;
    r.Typ = t.MwstTyp;
    r.Satz = t.MwstSatz;
    r.Name = t.MwstName;
    r.Konto = t.MwstKonto;
    // Only to an existing VAT account, and only for the two VAT types.
    r.Gueltig = MwstTeiltAb(r.Typ, r.Satz) && KontoNachNummer(r.Konto) >= 0;
    return r;
}

void MwstBuchungAus(const uint8_t* b, const tMwstRegel& r, uint8_t* m)
{
    std::memset(m, 0, tBuchung::Laenge);
    if (!r.Gueltig)
        return;
    std::memcpy(m + fb::Datum, b + fb::Datum, fb::DatumLaenge);
    std::memcpy(m + fb::Status, b + fb::Status, sizeof(int16_t));
    std::memcpy(m + fb::Nummer, b + fb::Nummer, sizeof(int32_t));
    std::memcpy(m + fb::Zeitstempel, b + fb::Zeitstempel, sizeof(double));
    std::memcpy(m + fb::Beleg, b + fb::Beleg, fb::BelegLaenge);
    std::memcpy(m + fb::MwstCode, b + fb::MwstCode, fb::MwstCodeLaenge);
    schreibeText(m + fb::Text, fb::TextLaenge, r.Name);
    // Type V with debit 4000, credit 1020 and VAT account 1170 gives debit 1170, credit 4000.
    const tMwstSeiten<std::string> seiten =
        MwstSeiten(r.Typ, leseText(b + fb::Soll, fb::KontoLaenge), leseText(b + fb::Haben, fb::KontoLaenge), r.Konto);
    schreibeText(m + fb::Soll, fb::KontoLaenge, seiten.Soll);
    schreibeText(m + fb::Haben, fb::KontoLaenge, seiten.Haben);
    // 100.00 at 8.1 percent: 810 / 108.1 = 7.493, rounded to 7.50.
    schreibeF64(m + fb::Betrag, MwstAnteil(leseF64(b + fb::Betrag), r.Satz));
}

tMwstSaetze MwstSaetzeSchweiz(int jahr)
{
    // Newest first: 2019 fails this test and takes the next row.
    if (jahr >= 2024)
        return {8.1, 2.6, 3.8};
    if (jahr >= 2018)
        return {7.7, 2.5, 3.7};
    if (jahr >= 2011)
        return {8.0, 2.5, 3.8};
    return {7.6, 2.4, 3.6};
}
