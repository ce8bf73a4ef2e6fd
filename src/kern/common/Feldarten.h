// The field kinds of the edit fields, by name (their rules: Feldart.h).
#pragma once

// The kinds by name. A field's Tag is its kind, or Pflicht(kind) for a
// mandatory field.
enum Feldart : int {
    faKeine = 0,             // no check
    faGanzzahl = 1,          // digits, sign allowed
    faZiffern = 11,          // digits only
    faZahl = 2,              // digits with a decimal part, sign allowed
    faKennung = 3,           // letters, digits and "-"
    faText = 4,              // any text without control characters
    faText2 = 14,            // the same rule as faText
    faDatumKurz = 5,         // date "dd.mm.yy"
    faDatum = 15,            // date "dd.mm.yyyy"
    faJaNein = 6,            // "J" or "N"
    faBetrag = 7,            // amount, sign allowed
    faBetragPositiv = 17,    // amount without "-"
    faBetragNichtNull = 27,  // amount without "-", not 0
    faOhnePunkt = 8,         // no "." and no blanks, capitals
    faGross = 9,             // anything, capitals
    faDateiname = 12,        // a short file name, capitals
    faBuchungsdatum = 201,   // a date inside the client's accounting period
    faKonto = 202,           // an account number or synonym
    faMwstCode = 203,        // a VAT code of the client
};

// The Tag of a mandatory field of kind art.
constexpr int Pflicht(Feldart art) { return -int(art); }
// The Tag of a field of kind art, mandatory when pflicht is set.
constexpr int Pflicht(Feldart art, bool pflicht) { return pflicht ? -int(art) : int(art); }
