// The file operations of the "&Extras" and "&Auswertung" menus: importing
// accounts, taking over balances, copying, backing up and restoring a
// client, exporting the accounts. One dialog serves them all; an operation
// code of two letters tells which, and its row in Dateioperationen what
// the menu item, the dialog and its checks are: the account files of "K"
// (the open client's account file the fixed target), the client files of
// "M" (the three files of a client), the export "E" (the open client's
// account file the fixed source).
#pragma once

#include <span>
#include <string>

struct tExportFelder;

// The operation codes.
namespace dateicode {
inline constexpr char KontenImportieren[] = "KI";
inline constexpr char KontensaldoUebernehmen[] = "KS";
inline constexpr char VorjahressaldoUebertragen[] = "KV";
inline constexpr char MandantKopieren[] = "MK";
inline constexpr char MandantSichern[] = "MB";
inline constexpr char MandantZurueckladen[] = "MR";
inline constexpr char Exportieren[] = "EX";
}  // namespace dateicode

// The file dialogs' filter: index 1 client header files, 2 account files,
// 3 journals, 4 text files.
struct tDateifilter {
    const char* Name;
    const char* Endung;
};
inline constexpr tDateifilter DateiwahlFilter[4] = {
    {"Mandantendatei", "MA"}, {"Kontendaten", "KT"}, {"Journaldaten", "JO"}, {"Textdatei", "TXT"}};

// The menu an operation's item stands in.
enum class tDateimenue { Extras, Auswertung };

// The name a file of the dialog starts with: none, the header file of the
// open client (or of the one last chosen), or its account file.
enum class tDateivorgabe { Keine, Mandant, Konten };

// What an operation runs on: the checked names, the dialog's title (shown
// by the progress window) and the export's options (nullptr: the current
// balance, a tab).
struct tDateiauftrag {
    const std::string& Quelle;
    const std::string& Ziel;
    const std::string& Titel;
    const tExportFelder* Exportfelder;
};

// One file operation, as the menu, the dialog and its checks know it.
// Texts are UTF-8.
struct tDateioperation {
    const char* Code;     // two letters
    const char* Name;     // the menu item's name (objectName), e.g. "mnKtImp"
    const char* Text;     // its caption, with the '&' of its accelerator
    const char* Hinweis;  // its hint in the status line
    tDateimenue Menue;
    bool TrennerDavor;    // a separator line stands before the item
    bool BrauchtMandant;  // a client must be open (the open dialog comes first)
    bool AendertMandant;  // it changes the open client: refused while it is open for reading only
    tDateivorgabe Quelle, Ziel;
    bool QuelleWaehlbar, ZielWaehlbar;
    // The filter index (DateiwahlFilter, 1 to 4) of the open and of the
    // save dialog; the default extension is the filter's.
    int OeffnenFilter, SpeichernFilter;
    bool Exportfelder;  // the export's options are shown
    // Source and target are clients: none of their three files may be one
    // file on both sides.
    bool Mandantdateien;
    bool QuelleMussDasein;  // a source that does not exist is refused
    bool ZielFragen;        // an existing target is replaced only after a question
    // Runs the operation; false when the dialog is to stay open.
    bool (*Ausfuehren)(const tDateiauftrag& auftrag);
};
// Every file operation, in the order of the menus.
extern const std::span<const tDateioperation> Dateioperationen;
// The row of a code; nullptr for a code that is not in the table.
const tDateioperation* DateioperationVon(const std::string& code);

// The dialog's title for a menu item: its caption without "&" and ".".
std::string DateiwahlTitel(const std::string& menuText);

// True when the operation needs an open client (all but "MK" and "MR").
bool DateioperationBrauchtMandant(const std::string& code);

// How the dialog presets itself for an operation.
struct tDateiwahlVorgaben {
    std::string Quelle, Ziel;  // the names shown at the start (empty: none)
    bool QuelleWaehlbar = true, ZielWaehlbar = true;
    bool Exportfelder = false;  // the export options are shown
    // Filter index (1 to 4, 0: left as it is) and default extension of the
    // open and the save dialog.
    int OeffnenFilter = 0, SpeichernFilter = 0;
    std::string OeffnenEndung, SpeichernEndung;
};
// mandantDatei: the header file of the open client, or of the one last
// chosen (empty: none); kontenDatei: its account file.
tDateiwahlVorgaben DateiwahlVorgaben(const std::string& code, const std::string& mandantDatei,
                                     const std::string& kontenDatei);

// What the dialog's OK finds.
struct tDateiwahlPruefung {
    enum Art { Ok, Fehler, Frage };
    Art Ergebnis = Ok;
    std::string Text;  // the error, or the question to be answered Yes
};
// The checks of OK, in their order: a source, a target, source and target
// not the same file (neither by name nor, through another name, by device
// and inode; for the client files each of the three), a source that exists
// where the operation needs it (the account files), and for an existing
// target that the operation replaces the question whether to overwrite it.
tDateiwahlPruefung DateiwahlPruefen(const std::string& code, const std::string& quelle, const std::string& ziel);

// True when both names denote one existing file (same device and inode).
bool GleicheDatei(const std::string& a, const std::string& b);

// Runs the operation of the code on the checked names (its row's
// Ausfuehren); titel is the dialog's title, shown by the progress window;
// export: the options of the export (nullptr: the current balance, a tab).
// The client copy ends with "Mandant kopiert!" and throws tKopierfehler on
// a failure (exchange/Mandantkopie.h). False when the dialog is to stay open: a
// failure that the user can mend by another choice (a text file of the
// export that cannot be written, shown here).
bool DateioperationAusfuehren(const std::string& code, const std::string& quelle, const std::string& ziel,
                              const std::string& titel, const tExportFelder* exportFelder = nullptr);
