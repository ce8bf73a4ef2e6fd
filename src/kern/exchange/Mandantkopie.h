// Copying a client: its three files (.MA, .KT, .JO) from one base name to
// another, for "Mandant kopieren", "Mandant sichern" and "Mandant
// zurückladen" alike. A source compressed in the SZDD format is expanded on
// the way (exchange/Expansion.h); any other file is copied byte for byte.
//
// What a failure leaves behind. The three files are first copied into new
// files beside the target ("NAME.KT-neu"), each flushed to disk; only when
// all three are complete do they replace the target's files, by renaming,
// the header file last, and the folder is flushed. The target's old files
// stay reachable under a second name ("NAME.KT-alt", a hard link) until
// then, so that a failure of any step up to the flush of the folder puts
// them back. A failure therefore leaves the target as it was and removes
// the unfinished files. (A power failure between the renames can leave
// the new account file or journal beside the old header; the header, whose
// name the user chose, goes last.)
//
// A rollback file of the record file manager beside a target file belongs
// to the old file: it is put back (the old file opened and closed) before
// the copy starts, so that no later opening applies it to the new file.
//
// This is the one place where the core raises an error: a failure throws
// tKopierfehler with the text for the user, naming the file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <stdexcept>
#include <string>

// The system calls of the copy, one table, so that tests can fail any one.
struct tKopierSystem {
    int (*open)(const char* pfad, int flags, mode_t modus);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* puffer, size_t n);
    ssize_t (*write)(int fd, const void* puffer, size_t n);
    off_t (*lseek)(int fd, off_t stelle, int art);
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);  // for the folder
    int (*rename)(const char* von, const char* nach);
    int (*link)(const char* von, const char* nach);
    int (*unlink)(const char* pfad);
    int (*stat)(const char* pfad, struct stat* st);
};
extern tKopierSystem kopierSys;
const tKopierSystem& KopierSystemStandard();

class tKopierfehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The texts of the three failures of a file copy.
std::string QuelleFehlerText(const std::string& quelle);  // "Fehler beim Öffnen der Quelldatei \"...\""
std::string ZielFehlerText(const std::string& ziel);      // "Fehler beim Öffnen der Zeildatei \"...\""
std::string KopierFehlerText(const std::string& quelle);  // "Fehler beim Kopieren der Datei \"...\""

// Copies the file quelle into the new file ziel (created or emptied),
// expanding an SZDD file, and flushes it. zielName is the path that a
// failure to open ziel names. Throws tKopierfehler; ziel may then hold a
// part of the copy (the caller removes it).
void DateiKopieren(const std::string& quelle, const std::string& ziel, const std::string& zielName);

// Copies the client whose header file is quelle to the one whose header
// file is ziel (names of any length; the extensions are replaced as for
// opening a client). The open client is closed first when it is the
// target (any of its three files), and stays closed. Throws tKopierfehler.
void MandantKopieren(const std::string& quelle, const std::string& ziel);

// The names beside a target file: the new copy and the kept old file.
std::string KopieNeuName(const std::string& datei);
std::string KopieAltName(const std::string& datei);
