// The uses of the program without windows:
//   fibu --neu-berechnen KUNDE.MA    rebuild every balance from the journal
//   fibu --pruefen KUNDE.MA          check the three files, writing nothing
//                                    (exit 0: all agree, 1: differences,
//                                    2: a file cannot be read)
//   fibu --demo ORDNER [--buchungen N] [--konten N] [--ueberschreiben]
//                                    create a demo client
//   fibu --kopieren QUELLE.MA ZIEL.MA [--ueberschreiben]
//                                    copy, back up or restore a client
//   fibu --export KUNDE.MA DATEI.TXT [--felder saldo,vorjahr,budget,zukunft]
//        [--trenner TEXT]           export the accounts as a text file
//   fibu --version
//   fibu --help
// and the arguments of the uses that need the composer of the windows:
//   fibu --befehle DATEI [--drucken] [--pdf DATEI]
//                                    compose a file of command lines and
//                                    show it in the preview (or print it)
//   fibu --bericht CODE KUNDE.MA [--von DATUM] [--bis DATUM]
//        [--konto-von NR] [--konto-bis NR] [--kategorie 0-3] [--text TEXT]
//        [--quer] [--schrift NAME,GROESSE]
//        (--pdf DATEI | --drucken | --befehle-aus DATEI)
//                                    run a report with the checks of the
//                                    options dialog, into a PDF file, on
//                                    the printer, or as its command lines
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "reports/Bericht.h"
#include "shell/Optionen.h"

// Runs a command-line use when the arguments ask for one and sets exitcode;
// false when the arguments ask for the windows.
bool BefehlszeileAusfuehren(int argc, char** argv, int& exitcode);

// The arguments of "fibu --befehle DATEI [--drucken] [--pdf DATEI]".
// --pdf prints into that PDF file (and implies --drucken).
struct tBefehlsdateiAufruf {
    std::string datei;
    bool drucken = false;
    std::string pdf;
};

enum class tBefehlsdateiArt {
    Keiner,        // the arguments do not ask for it
    Befehlsdatei,  // aufruf is filled
    Fehler,        // asked for with wrong arguments: message shown, exit code 2
};
tBefehlsdateiArt BefehlsdateiAufrufLesen(int argc, char** argv, tBefehlsdateiAufruf& aufruf);

// Opens the command file of "fibu --befehle" for reading: a regular file
// only, opened without blocking, so that a FIFO or a device (which would
// never end) is refused at once, like a folder (common/Dateien.h). nullptr
// with the sentence for the user in fehler.
std::unique_ptr<std::istream> BefehlsdateiOeffnen(const std::string& datei, std::string& fehler);

// The commands of the program with their options, as --help and the
// manual page name them.
std::span<const tBefehlsform> Befehlsformen();
// The text of fibu --help.
std::string Hilfetext();

// "fibu: text" on standard error; returns code.
int BefehlszeileFehler(const std::string& text, int code);

// The program's version ("1.2"): the project version of the build, shown by
// fibu --version and the about box.
const char* Programmversion();

// The arguments of "fibu --bericht". Texts are Windows-1252 as the dialog's
// fields hold them.
struct tBerichtAufruf {
    std::string code;
    std::string datei;
    tBerichtEingaben eingaben;  // Drucker is set for --pdf and --drucken
    std::string schriftName;    // empty: the composer's font
    int16_t schriftGroesse = 0;
    enum class tZiel { Pdf, Drucker, Befehle };
    tZiel ziel = tZiel::Pdf;
    std::string zieldatei;  // of --pdf and --befehle-aus
};

enum class tBerichtArt {
    Keiner,   // the arguments do not ask for it
    Bericht,  // aufruf is filled
    Fehler,   // asked for with wrong arguments: message shown, exit code 2
};
// Reads the arguments: a code with a generator, the client, each option
// once with its value, only the options of the fields the options dialog
// shows for the code, exactly one output; an output file in a folder that
// exists.
tBerichtArt BerichtAufrufLesen(int argc, char** argv, tBerichtAufruf& aufruf);

// Opens the client of the call (a password is read from standard input),
// sets the report code and title and takes the entries over with the
// checks of the options dialog. 0 when the report can run (the client is
// open then); otherwise the message is shown, nothing is left open, and
// the exit code is returned (1: the client was not opened, 2: an entry is
// wrong).
int BerichtVorbereiten(const tBerichtAufruf& aufruf);
// Closes the client after the report.
void BerichtBeenden();

// The same for the uses that need nothing of the windows (--help,
// --neu-berechnen, --pruefen, --demo, by the first argument), run by the
// program before anything of the windows is loaded; false for every other
// call, which goes to the windowed program as it is.
bool BefehlszeileOhneFenster(int argc, char** argv, int& exitcode);
