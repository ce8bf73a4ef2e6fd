// The special checks of the field kinds that need the open client: a
// booking date inside its books, an account of its table, one of its VAT
// codes (faBuchungsdatum, faKonto, faMwstCode of common/Feldart.h).
//
// A failed check marks the field's Tag (MitSondermarke), so that the plain
// check of the field kinds (FeldartPruefen) finds the field invalid until
// this check passes again; a check that passes takes an earlier mark off.
#pragma once

#include <optional>
#include <string>

struct tSonderpruefung {
    bool gueltig = true;
    int tag = 0;                      // the field's Tag afterwards
    std::optional<std::string> text;  // the normalised text to show; none on a fault or for Tag 0
    std::string grund;                // on a fault: why, a sentence for the user (UTF-8)
};

// Checks the text of a field (Windows-1252 bytes; none when the field holds
// a character that the code page cannot hold, which is a fault) by its Tag:
// 1. The Tag loses an earlier mark (OhneSondermarke); Tag 0 is not checked.
// 2. Trailing blanks are removed; with a negative Tag an empty text is a
//    fault.
// 3. faBuchungsdatum: as faDatum (DatumPruefen, four-digit year); a date
//    that is given must lie on or after the opening date and, when a
//    closing date is set, on or before the closing date (header in
//    ManPuffer).
// 4. faKonto: an account number of the account table, or a synonym, which
//    becomes the account's number; an empty text finds the collective
//    account.
// 5. faMwstCode: empty, or a VAT code of the account table.
// Other kinds are only checked for being mandatory. On a fault the Tag comes
// back marked, and grund names the fault: "Kein gültiges Datum.", "Das
// Datum liegt nicht im Geschäftsjahr 01.01.2027 – 31.12.2027." (before the
// opening date without a closing date: "Das Datum liegt vor dem
// Eröffnungsdatum 01.01.2027."), "Konto 9999 gibt es nicht.", "MWSt-Code X
// gibt es nicht.", "Das Feld darf nicht leer sein.", and for a character
// that the code page cannot hold "Das Feld enthält ein Zeichen, das nicht
// gespeichert werden kann.".
tSonderpruefung SonderPruefen(const std::optional<std::string>& text, int tag);
