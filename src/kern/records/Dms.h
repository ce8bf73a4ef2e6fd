// Record file manager.
//
// A record file is a plain byte file of fixed-length records (length L),
// back to back, with no header. Record n starts at byte n * L; the file size
// is a multiple of L. The key of a record is the zero-terminated byte string
// at its start; the file is kept in ascending key order (unsigned bytes, a
// proper prefix sorts first). Records with equal keys follow one another in
// the order in which they were inserted, unless the block asks for unique
// keys.
//
// Everything is reached through Dms(code, block). Each call returns a result
// code and leaves it in DmsFehler and in the block's Ergebnis; nothing is
// shown to the user except the creation question of dmsOeffnenFragen.
// DmsMelden shows the last error.
//
// What a crash leaves behind. A write can end part-way: a kill ends it
// between two pages of memory, a power failure anywhere. So no operation
// overwrites a record whose bytes are on disk nowhere else:
//  - Insertion in the middle, deletion of any record but the last, and a
//    key change that moves the record (dmsEinfuegen, dmsLoeschen,
//    dmsAendern, dmsUmsortieren) first write every byte they will change,
//    with its offset and the old file size, into one rollback file
//    "NAME-rueck" beside the record file "NAME" (header written last, with
//    the lengths and a checksum), and flush it and the folder. Then they
//    move the records in blocks (insertion: the file grows by one record
//    first, the later records move one slot towards the end from the last
//    block backwards, the new record is written last; deletion: the later
//    records move one slot towards the start, then the file is cut; a key
//    change moves only the records between the old and the new place and
//    keeps the size). Then they flush the record file and void the
//    rollback file's header (flushed as well) before they remove it.
//  - A record that a change rewrites in place (dmsAendern, or a key change
//    that keeps the record's neighbours) is guarded the same way when it
//    crosses a page boundary; within one page it is a single write.
//  - An append (dmsEinfuegen at the end, dmsAnhaengen) overwrites nothing.
//    When it crosses a page boundary, an unflushed rollback file names the
//    old size and the new record, and the file grows by the record before
//    the record is written.
//  - Opening a record file (dmsOeffnen, dmsOeffnenFragen) puts a complete
//    rollback file back before anything else: the kept bytes return to
//    their place and the file to its old size (an append slot that does not
//    hold the new record is cut off), the file is flushed, the rollback
//    file voided and removed. A rollback file that is not complete was cut
//    short before its operation changed the record file, and is removed.
//    dmsNeu and a creation by dmsOeffnenFragen remove one left behind.
//  So after a crash at any moment and the next opening, every record that
//  was there before the operation, or after it, is there exactly once, the
//  file is a whole number of records in key order, and no record is torn.
//  An operation that returns 0 is on disk (moves) or in the system's cache
//  (single writes); a rollback file never takes it back.
//  - When a write, a read or a flush fails, the operation is taken back
//    through its rollback file before it returns its code: the file is as
//    it was. Should taking it back fail as well, the rollback file stays and
//    the next operation on the file, or the next opening, puts it back
//    before anything else (and fails while it cannot).
//  - dmsSchreiben, dmsKopfSchreiben and dmsZurueckschreiben write one
//    record in place, without a rollback file: a kill during one that
//    crosses a page boundary can leave that record part old, part new.
//    dmsLeeren and the cut of the last record are single truncations.
//
// Every system call goes through the table dmsSys, so that tests can fail
// any single call and count the calls that an operation makes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

// The open operating-system file behind one or more control blocks. Copies
// of a control block share it, and with it the file pointer that dmsLesen,
// dmsSchreiben and dmsLeeren use.
struct tDmsOffeneDatei {
    int fd = -1;
    int64_t Zeiger = 0;  // the shared file pointer (byte offset)
    // The rollback file, open from the first operation that needs it until
    // the record file is closed.
    int RueckFd = -1;
    std::string RueckPfad;
    bool RueckImOrdner = false;     // its folder entry has been flushed
    bool RueckUngesichert = false;  // an append voided it without a flush
    // A failed operation could not be taken back: its rollback file is put
    // back before the next operation.
    bool Rueckstand = false;
    ~tDmsOffeneDatei();
};

struct tDmsDatei {
    std::shared_ptr<tDmsOffeneDatei> Datei;  // the open file (shared by copies)
    uint8_t* Puffer = nullptr;                // L bytes, owned by the caller
    std::string Dateiname;                    // path of the file
    int32_t Satzlaenge = 0;                   // L, at most 65535
    int32_t Position = 0;                     // byte offset of the current record
    int32_t Dateigroesse = 0;                 // file size, filled by dmsGroesse
    int16_t Eindeutig = 0;                    // non-zero: no duplicate keys
    bool Offen = false;                       // the file is open
    int16_t Ergebnis = 0;                     // result of the last operation
};

// Operation codes.
enum : int16_t {
    dmsInit = 0,
    dmsLesen = 2,
    dmsSchreiben = 3,
    dmsLoeschen = 4,
    dmsAnfang = 5,
    dmsSchliessen = 6,
    dmsVernichten = 7,
    dmsOeffnen = 11,  // 12 does the same
    dmsOeffnenFragen = 13,
    dmsNeu = 14,  // 15 does the same
    dmsErster = 21,
    dmsAktuell = 22,
    dmsNaechster = 23,
    dmsVoriger = 24,
    dmsLetzter = 25,
    dmsSuchenAb = 26,
    dmsSuchen = 27,
    dmsSuchenWeiter = 28,
    dmsKopfSchreiben = 31,
    dmsZurueckschreiben = 32,
    dmsEinfuegen = 33,
    dmsUmsortieren = 34,
    dmsAnhaengen = 35,
    dmsAendern = 36,
    dmsLeeren = 49,
    dmsPositionieren = 51,
    dmsGroesse = 59,
};

// Result codes.
enum : int16_t {
    dmsOk = 0,
    dmsFehlerNichtVorhanden = 2,
    dmsFehlerOeffnen = 3,
    dmsFehlerLesen = 4,
    dmsFehlerSchreiben = 5,
    dmsFehlerErster = 6,
    dmsFehlerLetzter = 7,
    dmsFehlerNichtGefunden = 8,
    dmsFehlerVorhanden = 9,
    dmsFehlerSchliessen = 10,
    dmsFehlerPositionieren = 11,
    dmsFehlerVernichten = 12,
    dmsFehlerFunktion = 13,
    dmsAbgelehnt = 27,  // the user declined to create the file; never shown
};

extern int16_t DmsFehler;

int16_t Dms(int16_t Code, tDmsDatei& Datei);

// Shows "DMS: " and the text of DmsFehler in an error box when DmsFehler is
// above 0 and not 27; returns DmsFehler unchanged.
int16_t DmsMelden();

// The text of a result code (0: the creation prompt), through MsgText with
// number 200 + code. Codes without a text give an empty string.
std::string DmsText(int code);

// After a dmsLesen that failed: true when the shared file pointer stands
// at the end of the file (no whole record left behind it), so that a walk
// through the file has simply ended; false when a record that is there
// could not be read, which is a read error and must be reported as such.
// Changes neither DmsFehler nor the block.
bool DmsDateiende(const tDmsDatei& Datei);

// Reads up to anzahl whole records from the record at byte offset stelle
// into ziel (anzahl x L bytes), for runs that walk a whole file; does not
// move Position or the shared file pointer. Returns the number of records
// read (0 at the end), or -1 on an error (DmsFehler 4).
int32_t DmsSaetzeLesen(tDmsDatei& Datei, int64_t stelle, uint8_t* ziel, int32_t anzahl);

// The rollback file of a record file: its name with "-rueck" appended
// ("KUNDE.JO" -> "KUNDE.JO-rueck").
std::string DmsRueckdatei(const std::string& datei);

// Compares two zero-terminated keys of at most n bytes each.
int DmsSchluesselVergleich(const uint8_t* a, const uint8_t* b, size_t n);

// The system calls of the record file manager.
struct tDmsSystem {
    int (*open)(const char* pfad, int flags, mode_t modus);
    int (*close)(int fd);
    ssize_t (*pread)(int fd, void* puffer, size_t n, off_t stelle);
    ssize_t (*pwrite)(int fd, const void* puffer, size_t n, off_t stelle);
    int (*ftruncate)(int fd, off_t laenge);
    int (*fstat)(int fd, struct stat* st);
    int (*unlink)(const char* pfad);
    int (*stat)(const char* pfad, struct stat* st);
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);  // for folders
    int (*sync_file_range)(int fd, off_t stelle, off_t n, unsigned int art);
};

extern tDmsSystem dmsSys;
// The table as it is at program start (the real calls).
const tDmsSystem& DmsSystemStandard();
