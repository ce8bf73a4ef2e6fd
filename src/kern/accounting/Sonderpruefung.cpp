/*
 * Checks one field's text against the open client. SonderPruefen strips the old mark and trailing
 * blanks, then hands the text to the check of its kind, which may rewrite it in place. The account
 * table and the header in ManPuffer must be loaded first, and a successful lookup moves the
 * table's current entry.
 */
#include "accounting/Sonderpruefung.h"

#include <cmath>
#include <cstdlib>

#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "records/Satzarten.h"

namespace {

void blanksEntfernen(std::string& text)
{
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);
}

// A date within the client's books.
bool buchungsdatumPruefen(std::string& text)
{
    if (!DatumPruefen(text, true))
        return false;
    if (text.empty())
        return true;
    // DatumPruefen has written the date with "." between its parts, the
    // separator that TextDatum reads.
    const double datum = TextDatum(text);
    if (datum == 0)
        return false;
    const tMandant kopf = tMandant::Lesen(ManPuffer);
    // Whole days are compared, so an opening date of 45000.5 still admits the day 45000.
    const double tag = std::floor(datum);
    if (tag < std::floor(kopf.Eroeffnungsdatum))
        return false;
    if (kopf.Abschlussdatum > 0 && tag > std::floor(kopf.Abschlussdatum))
        return false;
    return true;
}

// An account number, or a synonym that becomes the number.
bool kontoPruefen(std::string& text)
{
    if (KontoNachNummer(text) >= 0)
        return true;
    // The number goes first: a text that is both one account's number and another's synonym means
    // the number.
    if (KontoNachSynonym(text) < 0)
        return false;
    text = Kontentabelle.Nummer;
    return true;
}

bool mwstCodePruefen(const std::string& text) { return text.empty() || MwstNachCode(text) >= 0; }

}  // namespace

tSonderpruefung SonderPruefen(const std::optional<std::string>& eingabe, int tag)
{
    tSonderpruefung ergebnis;
    ergebnis.tag = OhneSondermarke(tag);
    if (ergebnis.tag == 0)
        return ergebnis;

    bool fehler = !eingabe;
    std::string text = eingabe.value_or(std::string());
    if (eingabe) {
        blanksEntfernen(text);
        if (ergebnis.tag < 0 && text.empty())
            fehler = true;
        switch (std::abs(ergebnis.tag)) {
        case faBuchungsdatum: fehler = !buchungsdatumPruefen(text) || fehler; break;
        // The check runs before fehler is consulted and cannot clear it: an empty mandatory
        // account finds the collective account, yet stays a fault.
        case faKonto: fehler = !kontoPruefen(text) || fehler; break;
        case faMwstCode: fehler = !mwstCodePruefen(text) || fehler; break;
        default: break;
        }
    }

    if (fehler) {
        ergebnis.gueltig = false;
        ergebnis.tag = MitSondermarke(ergebnis.tag);
        return ergebnis;
    }
    ergebnis.text = std::move(text);
    return ergebnis;
}
