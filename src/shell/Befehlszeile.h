// The uses of the program without windows:
//   fibu --neu-berechnen KUNDE.MA    rebuild every balance from the journal
//   fibu --demo ORDNER [--buchungen N] [--konten N]
//                                    create a demo client
//   fibu --help
#pragma once

// Runs a command-line use when the arguments ask for one and sets exitcode;
// false when the arguments ask for the windows.
bool BefehlszeileAusfuehren(int argc, char** argv, int& exitcode);
