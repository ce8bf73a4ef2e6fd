// Reports: the report code and title, the selection of the options dialog,
// the report start and the dispatch to the generators.
//
// The menu handler sets Berichtscode and Berichtstitel; the options dialog
// (or fibu --bericht) fills a tBerichtEingaben from its fields, takes it
// over with AuswahlUebernehmen and runs BerichtAusgeben on the composer.
#pragma once
#include <cstdint>
#include <span>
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

// The fields of the options dialog that a report shows besides the device,
// the orientation and the font (which every report has), and with them the
// options of fibu --bericht that fill them.
enum tBerichtsfeld : unsigned {
    bfZeitraum = 1,  // edvonDat, edbisdat: the selection panel (--von, --bis)
    bfKonten = 2,    // edVonKonto, edBisKonto, edKat (--konto-von, --konto-bis, --kategorie)
    bfText = 4,      // ednurtext (--text)
};

// Where a report's item stands: in the submenu "&Bilanz-Auswertung" or
// "&Erfolgs-Auswertung", or in "&Auswertung" itself.
enum class tAuswertungsmenue { Bilanz, Erfolg, Auswertung };

class tBerichtsrahmen;
// A report generator: composes the report of the code (the variants of
// one generator differ by it) in the frame.
using tBerichtsgenerator = void (*)(tBerichtsrahmen& rahmen, const std::string& code);

// One report, as the menu, the options dialog, fibu --bericht and its help
// know it. A new report is its generator and one row of Berichte
// (reports/Berichtstabelle.cpp). Texts are UTF-8.
struct tBericht {
    const char* Code;     // up to 6 characters
    const char* Name;     // the menu item's name (objectName), e.g. "mnBil"
    const char* Text;     // its caption, with the '&' of its accelerator
    const char* Hinweis;  // its hint in the status line
    tAuswertungsmenue Menue;
    bool TrennerDavor;  // a separator line stands before the item
    unsigned Felder;    // the tBerichtsfeld it shows
    // It reads the journal: the journal is checked first (a damaged one
    // refuses the report) and the account table is loaded.
    bool LiestJournal;
    tBerichtsgenerator Generator;  // nullptr: no report yet, the item stays hidden
};
// Every report, in the order of the menu.
extern const std::span<const tBericht> Berichte;
// The row of a code; nullptr for a code that is not in the table.
const tBericht* BerichtVon(const std::string& code);

// Which fields of the options dialog a code shows (false for a code that
// is not in the table).
bool BerichtMitAuswahl(const std::string& code);       // the selection panel: bfZeitraum
bool BerichtMitKontoauswahl(const std::string& code);  // account bounds and category: bfKonten
bool BerichtMitTextfilter(const std::string& code);    // the text filter: bfText

// True when a generator for the code exists (the menu enables its item).
bool BerichtVorhanden(const std::string& code);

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
