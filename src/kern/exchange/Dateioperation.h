// The file operations of the "&Extras" and "&Export" menus: importing
// accounts, taking over balances, copying, backing up and restoring a
// client, exporting the accounts. One dialog serves them all; an operation
// code of two letters tells which. Its first letter is the family that
// decides the presets: "K" account files (the open client's account file is
// the fixed target), "M" client files (the three files of a client), "E"
// the export (the open client's account file is the fixed source).
#pragma once

#include <string>

struct tExportFelder;

// The operations.
inline constexpr const char* const DateioperationCodes[] = {"KI", "KS", "KV", "MK", "MB", "MR", "EX"};

// The dialog's title for a menu item: its caption without "&" and ".".
std::string DateiwahlTitel(const std::string& menuText);

// True when the operation needs an open client (all but "MK" and "MR").
bool DateioperationBrauchtMandant(const std::string& code);

// The file dialogs' filter: index 1 client header files, 2 account files,
// 3 journals, 4 text files.
struct tDateifilter {
    const char* Name;
    const char* Endung;
};
inline constexpr tDateifilter DateiwahlFilter[4] = {
    {"Mandantendatei", "MA"}, {"Kontendaten", "KT"}, {"Journaldaten", "JO"}, {"Textdatei", "TXT"}};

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
// and inode; for the client files each of the three), an account file
// source that exists, and for a target of the client-file family or the
// export that exists already the question whether to overwrite it.
tDateiwahlPruefung DateiwahlPruefen(const std::string& code, const std::string& quelle, const std::string& ziel);

// True when both names denote one existing file (same device and inode).
bool GleicheDatei(const std::string& a, const std::string& b);

// Runs the operation of the code on the checked names; titel is the
// dialog's title, shown by the progress window; export: the options of the
// export (nullptr: the current balance, a tab). The client copy ends with
// "Mandant kopiert!" and throws tKopierfehler on a failure
// (exchange/Mandantkopie.h). False when the dialog is to stay open: a
// failure that the user can mend by another choice (a text file of the
// export that cannot be written, shown here).
bool DateioperationAusfuehren(const std::string& code, const std::string& quelle, const std::string& ziel,
                              const std::string& titel, const tExportFelder* exportFelder = nullptr);
