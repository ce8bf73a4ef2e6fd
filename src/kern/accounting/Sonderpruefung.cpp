/*
 * Checks a field's text against the open client and returns the cleaned text, or a marked Tag with
 * the reason. SonderPruefen picks the check by the absolute value of the Tag, whose sign says
 * whether the field is mandatory. The date and account checks rewrite the text in place, and that
 * form is handed back on success. The date limits come from the header in ManPuffer, accounts and
 * codes from the account table.
 */
#include "accounting/Sonderpruefung.h"

#include <cmath>
#include <cstdlib>

#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "records/Satzarten.h"

namespace {

// Text made up only of blanks becomes empty, which the mandatory check relies on; leading blanks
// stay.
void blanksEntfernen(std::string& text)
{
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);
}

// A date within the client's books; grund says why not.
bool buchungsdatumPruefen(std::string& text, std::string& grund)
{
    if (!DatumPruefen(text, true)) {
        grund = "Kein gültiges Datum.";
        return false;
    }
    // An empty date passes here, as only SonderPruefen knows whether the field is mandatory.
    if (text.empty())
        return true;
    // DatumPruefen has written the date with "." between its parts, the
    // separator that TextDatum reads.
    const double datum = TextDatum(text);
    if (datum == 0) {
        grund = "Kein gültiges Datum.";
        return false;
    }
    const tMandant kopf = tMandant::Lesen(ManPuffer);
    const double tag = std::floor(datum);
    const bool mitAbschluss = kopf.Abschlussdatum > 0;
    // Whole days are compared, so the opening and the closing day both belong to the range.
    if (tag >= std::floor(kopf.Eroeffnungsdatum) && (!mitAbschluss || tag <= std::floor(kopf.Abschlussdatum)))
        return true;
    const std::string von = AnsiNachUtf8(DatumText(kopf.Eroeffnungsdatum));
    if (mitAbschluss)
        grund = "Das Datum liegt nicht im Geschäftsjahr " + von + " \u2013 " +
            AnsiNachUtf8(DatumText(kopf.Abschlussdatum)) + ".";
    else
        grund = "Das Datum liegt vor dem Eröffnungsdatum " + von + ".";
    return false;
}

// An account number, or a synonym that becomes the number.
bool kontoPruefen(std::string& text, std::string& grund)
{
    // The number is tried first, so a text that is both a number and a synonym stands as the
    // number.
    if (KontoNachNummer(text) >= 0)
        return true;
    if (KontoNachSynonym(text) < 0) {
        grund = "Konto " + AnsiNachUtf8(text) + " gibt es nicht.";
        return false;
    }
    // The synonym search leaves the account it found in Kontentabelle, from which the number is
    // taken.
    text = Kontentabelle.Nummer;
    return true;
}

bool mwstCodePruefen(const std::string& text, std::string& grund)
{
    if (text.empty() || MwstNachCode(text) >= 0)
        return true;
    grund = "MWSt-Code " + AnsiNachUtf8(text) + " gibt es nicht.";
    return false;
}

}  // namespace

tSonderpruefung SonderPruefen(const std::optional<std::string>& eingabe, int tag)
{
    tSonderpruefung ergebnis;
    ergebnis.tag = OhneSondermarke(tag);
    if (ergebnis.tag == 0)
        return ergebnis;

    bool fehler = !eingabe;
    if (!eingabe)
        ergebnis.grund = "Das Feld enthält ein Zeichen, das nicht gespeichert werden kann.";
    std::string text = eingabe.value_or(std::string());
    if (eingabe) {
        blanksEntfernen(text);
        std::string grund;
        if (ergebnis.tag < 0 && text.empty()) {
            fehler = true;
            grund = "Das Feld darf nicht leer sein.";
        }
        std::string regel;
        switch (std::abs(ergebnis.tag)) {
        // The check stands left of the || so that it runs even when fehler is already set, and a
        // check that passes does not clear the earlier fault.
        case faBuchungsdatum: fehler = !buchungsdatumPruefen(text, regel) || fehler; break;
        case faKonto: fehler = !kontoPruefen(text, regel) || fehler; break;
        case faMwstCode: fehler = !mwstCodePruefen(text, regel) || fehler; break;
        default: break;
        }
        // The message for an empty mandatory field takes precedence over the one from the check.
        ergebnis.grund = grund.empty() ? regel : grund;
    }

    // On a fault text stays unset, so the caller gets no replacement for what was typed.
    if (fehler) {
        ergebnis.gueltig = false;
        ergebnis.tag = MitSondermarke(ergebnis.tag);
        return ergebnis;
    }
    ergebnis.text = std::move(text);
    return ergebnis;
}
