// The uses of the program without windows:
//   fibu --neu-berechnen KUNDE.MA    rebuild every balance from the journal
//   fibu --pruefen KUNDE.MA          check the three files, writing nothing
//                                    (exit 0: all agree, 1: differences,
//                                    2: a file cannot be read)
//   fibu --demo ORDNER [--buchungen N] [--konten N] [--ueberschreiben]
//                                    create a demo client
//   fibu --help
// and the arguments of the one use that needs the windows:
//   fibu --befehle DATEI [--drucken] [--pdf DATEI]
//                                    compose a file of command lines and
//                                    show it in the preview (or print it)
#pragma once

#include <string>
#include <vector>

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

// "fibu: text" on standard error; returns code.
int BefehlszeileFehler(const std::string& text, int code);
