// The options of a command line, read by getopt_long for every command
// alike, so that the same mistake gives the same sentence in every one:
//   unbekannte Option "--farbig"             an option the command has not
//                                            (also a shortened name)
//   "--pdf" ist doppelt angegeben            an option given twice
//   "--pdf" verlangt eine Datei              a value missing, or a value
//                                            that is an option itself
//                                            ("--pdf --quer"; "--pdf=--quer"
//                                            takes it)
//   "--quer" verlangt keinen Wert            a switch given "=WERT"
//   "--export" verlangt einen Mandanten und eine Datei
//                                            too few or too many arguments
//   "--version" kennt keine weiteren Argumente
//                                            an argument to a command that
//                                            takes none
// The caller adds " (siehe fibu --help)". A value the command finds wrong
// later takes the option's sentence too (WertFalsch). Arguments and options
// may stand in any order; "--" ends the options.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// One option of a command.
struct tOption {
    const char* Name;  // without "--", e.g. "pdf"
    // What its value is, as the sentence "verlangt ..." names it ("eine
    // Datei"); nullptr: a switch without a value.
    const char* Wert;
};

// A command: its first argument, what it takes after it and its options.
struct tBefehlsform {
    const char* Name;  // "--export"
    const char* Kurz;  // another name of it ("-h"), or nullptr
    // Its arguments as the sentence "verlangt ..." names them ("einen
    // Mandanten und eine Datei"); nullptr for a command without any.
    const char* Argumente;
    size_t Mindestens, Hoechstens;  // how many arguments it takes
    std::span<const tOption> Optionen;
};

// What a call holds: its arguments and its options in their order, each
// with its value (empty for a switch).
struct tAufrufwerte {
    std::vector<std::string> Argumente;
    std::vector<std::pair<const tOption*, std::string>> Optionen;
    bool hat(const char* name) const;
    // The value of an option given (empty when it is not).
    std::string wert(const char* name) const;
};

// Reads argv[erstes] to argv[argc - 1] as the form says. Returns the
// sentence of the first mistake (empty when there is none).
std::string OptionenLesen(const tBefehlsform& form, int argc, char** argv, int erstes, tAufrufwerte& werte);

// The sentence of an option whose value is missing or wrong: "\"--pdf\"
// verlangt eine Datei".
std::string WertFalsch(const tOption& option);
