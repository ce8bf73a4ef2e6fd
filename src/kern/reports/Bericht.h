// Reports: the report code and title, the selection of the options dialog,
// the report start and the dispatch to the generators.
//
// The menu handler sets Berichtscode and Berichtstitel; the options dialog
// (or fibu --bericht) fills a tBerichtEingaben from its fields, takes it
// over with AuswahlUebernehmen and runs BerichtAusgeben on the composer.
#pragma once
#include <cstdint>
#include <string>

class TAufbereiter;
struct tSchrift;

// The report code (up to 6 characters) and the report title (the menu
// caption without its '&', Windows-1252) of the report chosen last.
extern std::string Berichtscode;
extern std::string Berichtstitel;

// The selection parameters, cleared at every confirmation. Dates are in key
// form (as in the journal); texts are Windows-1252 as typed.
struct tBerichtAuswahl {
    std::string VonDatum;
    std::string BisDatum;
    std::string VonKonto;
    std::string BisKonto;
    int Kategorie = 0;  // 0 alle, 1 Bilanz-, 2 Erfolgs-, 3 Hilfskonten
    std::string NurText;
    bool Ausgabe = false;  // true: printer
    bool Quer = false;     // landscape
};
extern tBerichtAuswahl Berichtsauswahl;

// What the dialog's fields (or the command line) hold, as typed.
struct tBerichtEingaben {
    std::string VonDatum;  // edvonDat, for example "01.01.2025" or empty
    std::string BisDatum;  // edbisdat
    std::string VonKonto;  // edVonKonto
    std::string BisKonto;  // edBisKonto
    int Kategorie = 0;     // edKat item index
    std::string NurText;   // ednurtext
    bool Drucker = false;  // Ausgabe: "Drucker"
    bool Quer = false;     // DruckFormat: "Quer"
};

// Which fields of the options dialog a code shows.
bool BerichtMitAuswahl(const std::string& code);       // the selection panel: 'J', 'K', 'M'
bool BerichtMitKontoauswahl(const std::string& code);  // account bounds and category: "Kto"
bool BerichtMitTextfilter(const std::string& code);    // the text filter: with the panel, not 'M'

// True when a generator for the code exists (the menu enables its item).
bool BerichtVorhanden(const std::string& code);

// The items of the report menu "&Auswertung": the item's name, its caption
// (with the '&' of its accelerator) and the report code. "KPl" is never
// shown and has no report.
struct tBerichtsmenue {
    const char* Name;
    const char* Text;
    const char* Code;
};
extern const tBerichtsmenue Berichtsmenue[13];
// The report title of a code: the caption of its menu item without the
// '&' (Windows-1252); empty for a code that is not in the menu.
std::string BerichtTitelVon(const std::string& code);

// The period of the options dialog's date fields, as display dates
// "dd.mm.yyyy" (empty: none).
struct tBerichtszeitraum {
    std::string Von, Bis;
};
// The period the options dialog presets for the open client: within one
// client the period of the report last taken over (BerichtAuswahlUebernehmen
// with the date fields shown) stays, for a set of reports on one period.
// A client opened since (another header file, or the same books opened for
// a new year: another opening date) forgets it and gets its own year: the
// opening date to the closing date, or without one to the day before the
// next year's opening date (masterdata/Neueroeffnung.h).
tBerichtszeitraum BerichtszeitraumVorgabe();
// The period as the options dialog states it above its fields, as the
// reports take it: "Zeitraum: 01.01.2027 – 31.12.2027", an empty from date
// standing for the opening date and an empty to date for the date of the
// latest booking; a date being typed stands as typed. UTF-8.
std::string BerichtszeitraumText(const std::string& von, const std::string& bis);

// Takes the typed entries over into Berichtsauswahl for the code: clears
// it, validates the fields shown for the code by their field kinds, fills
// the dates in key form, the bounds, the category and the text filter.
// Returns 0, or the index (1-based: 1 von, 2 bis, 3 Text) of the first
// field that fails; a from date after the to date gives -1 and meldung
// "Von-Datum ist grösser als Bis-Datum". Taken over with the date fields,
// the two dates are the open client's period from now on
// (BerichtszeitraumVorgabe).
int BerichtAuswahlUebernehmen(const std::string& code, const tBerichtEingaben& eingaben, std::string& meldung);

// The report start and the generator chosen by Berichtscode, on the open
// client, with the report font schrift: title "Mero-Daten", BeginOutput on
// the device of Berichtsauswahl.Ausgabe, margins, page selection, offsets,
// the report, the footer, EndOutput. A report that reads the journal first
// checks it by the record rules, as recalculation and the integrity check
// do: a damaged journal is shown in an error box (the file, the record,
// what is wrong, "Die Auswertung wird nicht erstellt.") and nothing is
// composed (dmsAbgelehnt; a journal that cannot be read: dmsFehlerLesen,
// shown too). 0 when the report was composed.
int16_t BerichtAusgeben(TAufbereiter& prn, tSchrift& schrift);
