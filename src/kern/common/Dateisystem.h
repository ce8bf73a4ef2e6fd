// The core's one door to the disk.
//
// Every system call of the core that touches a file or a folder goes
// through the table dateiSys: the record files and their rollback files,
// the locks between programs and the holder's note, the files of a copy
// and its swap, the export, the scratch file of the account statements,
// the copies of the check, the demo client, the standard texts, the
// printout's file beside its target. A test replaces single entries to
// fail the n-th call of an operation (and checks the files after each),
// to count the calls, or to leave out the flushes (a fuzz run, a
// benchmark); DateisystemStandard() gives the real calls back.
//
// The windows keep their own files (settings, the PDF that the printer
// writes) through Qt; what they read or write of the books goes through
// the core, and so through this table.
//
// Two helpers do what every reader and writer needs: GanzLesen reads a
// range whole, GanzSchreiben writes one whole, each call after call and
// again after a signal. Both read and write at a byte offset (pread,
// pwrite) and leave the file's own pointer alone, so that blocks that
// share an open file never disturb one another.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

struct tDateisystem {
    int (*open)(const char* pfad, int flags, mode_t modus);
    int (*close)(int fd);
    ssize_t (*pread)(int fd, void* puffer, size_t n, off_t stelle);
    ssize_t (*pwrite)(int fd, const void* puffer, size_t n, off_t stelle);
    int (*ftruncate)(int fd, off_t laenge);
    int (*fstat)(int fd, struct stat* st);
    int (*stat)(const char* pfad, struct stat* st);
    int (*lstat)(const char* pfad, struct stat* st);
    int (*access)(const char* pfad, int art);
    int (*unlink)(const char* pfad);
    int (*rename)(const char* von, const char* nach);
    int (*mkdir)(const char* pfad, mode_t modus);
    int (*rmdir)(const char* pfad);
    char* (*mkdtemp)(char* muster);                   // a new folder, "...XXXXXX" filled in
    int (*mkostemp)(char* muster, int flags);         // a new file, "...XXXXXX" filled in
    char* (*realpath)(const char* pfad, char* ziel);  // ziel: PATH_MAX bytes
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);  // for folders
    int (*sync_file_range)(int fd, off_t stelle, off_t n, unsigned int art);
    int (*fchmod)(int fd, mode_t modus);  // the rights of a file made (common/Dateien.h)
    int (*fchown)(int fd, uid_t besitzer, gid_t gruppe);
    int (*fcntl)(int fd, int befehl, struct flock* sperre);  // the locks between programs (records/Sperre.h)
    int (*fcntlFlags)(int fd, int befehl, int flags);        // F_GETFL, F_SETFL
};

extern tDateisystem dateiSys;
// The table as it is at program start (the real calls).
const tDateisystem& DateisystemStandard();

// Reads n bytes from byte stelle of the open file fd into ziel, until all
// are read or the file ends. Returns the number read (fewer at the end of
// the file), or -1 on an error (errno says which).
int64_t GanzLesen(int fd, void* ziel, int64_t n, int64_t stelle);

// Writes the n bytes of quelle at byte stelle of the open file fd. True
// when all of them are written; false on an error (errno says which: a
// full disk is ENOSPC, a used-up quota EDQUOT).
bool GanzSchreiben(int fd, const void* quelle, int64_t n, int64_t stelle);

// The folder part of a path ("." for a bare name, "/" for a file in the
// root).
std::string OrdnerVon(const std::string& pfad);

// Flushes the entries of the folder that holds the file datei (fsync of
// the folder), so that a file made, renamed or removed there stays so
// after a power failure. False when that fails (errno says why).
bool OrdnerSichern(const std::string& datei);

// Whether something is there under the name (stat succeeds).
bool DateiVorhanden(const std::string& pfad);

// Whether the name is a folder (following a symbolic link).
bool IstOrdner(const std::string& pfad);

// Makes the folder ordner and every missing folder above it (the rights
// 0777 less the umask, as mkdir -p). True when it is a folder afterwards.
bool OrdnerAnlegen(const std::string& ordner);
