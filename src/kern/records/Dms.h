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
// between two pages of memory, a power failure anywhere. Therefore no
// operation overwrites bytes that are on disk nowhere else:
//  - An insertion in the middle, the deletion of any record but the last,
//    and a change of a record's key that moves it (dmsEinfuegen,
//    dmsLoeschen, dmsAendern, dmsUmsortieren) first copy every byte they
//    will change, with its offset and the file's old size, into the
//    rollback file "NAME-rueck" beside the record file "NAME" (the header,
//    with the lengths and a checksum, written last), and flush it (and,
//    the first time, the folder). Only then do the records move, in blocks:
//    an insertion grows the file by one record, moves the later records
//    one slot towards the end from the last block backwards and writes the
//    new record into the slot made free; a deletion moves the later records
//    one slot towards the start and then cuts the file by one record; a key
//    change moves only the records between the old and the new place, one
//    slot each, writes the record into the slot made free and keeps the
//    size. Then the record file is flushed, and only then the rollback
//    file's header zeroed (voided) and that flushed as well.
//  - dmsAendern that keeps the key, and a key change that keeps the
//    record's neighbours, rewrite the record in place: one write when the
//    record lies within one page, under the rollback file as above when it
//    crosses a page boundary.
//  - An append (dmsEinfuegen at the end, dmsAnhaengen) overwrites nothing
//    and is not flushed. When the new record crosses a page boundary, the
//    rollback file first names the old size and the new record, the file
//    grows by one record, then the record is written and the rollback
//    file voided. That rollback file is not flushed either: it guards
//    against a kill, which leaves the page cache as it was; until the
//    caller's dmsSichern, a power failure can leave the appended slot
//    empty (zero bytes) or without the record.
//  - dmsSchreiben, dmsKopfSchreiben and dmsZurueckschreiben write one
//    record where the caller says: one write when it lies within one page;
//    across a page boundary, its old bytes (as far as they lie within the
//    file) and the file's old size go to the rollback file first, then the
//    record is written and the rollback file voided. Nothing of it is
//    flushed, so that recalculation and posting, which rewrite balances
//    often, stay cheap: it guards against a kill; until the caller's
//    dmsSichern, a power failure can leave such a record part old, part
//    new. Before any of these writes, and before the cut of the last
//    record, the voiding of an append's rollback file is flushed once, so
//    that no opening finds that append's slot changed and cuts it off.
//  - dmsLeeren and the cut of the last record are single truncations,
//    whole or not done, and not flushed either.
//  - dmsSichern flushes the record file (fdatasync), unless nothing was
//    written to it since its last flush, and then, when an append or a
//    write in place has voided the rollback file without a flush since,
//    the rollback file. A write that a dmsSichern returning 0
//    followed is on disk, and no opening takes it back.
//  - Opening a record file (dmsOeffnen, dmsOeffnenFragen) looks for its
//    rollback file before anything else. A complete one is put back: the
//    file gets its old size and the kept bytes return to their places (an
//    append is cut off unless its slot holds the whole new record); the
//    file is flushed, the rollback file voided, flushed and removed. One
//    that is not complete (a void header, a wrong checksum, fewer bytes
//    than its header names) belongs to an operation that had not begun to
//    change the record file, or that was done; it is removed. A complete
//    rollback file that cannot be read keeps the record file closed (3).
//    dmsNeu, and a creation by dmsOeffnenFragen, remove one left behind.
//  - The rollback file stays open from the first operation that needs it
//    until the record file is closed (each operation writes over it, so
//    its blocks are not allocated anew), and dmsSchliessen removes it.
//  - A batch (tDmsStapel) takes many insertions, or many writes in
//    place, and writes them in large blocks, as steps. A step begins with
//    a rollback file that keeps every byte the step will change (none
//    when it only appends: then it names the old size alone) and is
//    flushed (and, the first time, the folder); then come the writes, in
//    blocks of a megabyte; at its end the record file is flushed, and
//    only then the rollback file voided and that flushed as well. Records
//    that all land behind the last one, in the order taken, are appended
//    as they come, a megabyte at a time, within one step that lasts until
//    the batch is finished; any other batch is held until it is finished
//    and then written as one step, unless it grows beyond 64 MB, when
//    what it holds is written as a step of its own. A kill during a step,
//    or a power failure, takes the whole step back at the next opening
//    (the file gets its old size and the kept bytes), and a reader sees
//    the file as before the step.
//  So after a kill at any moment of any operation, or a power failure
//  during a moving one, once the file is opened again, every record that
//  was there before the operation, or after it, is there exactly once,
//  the file is a whole number of records in key order, and no record is
//  torn. A moving operation that returned 0 is on disk, and no opening
//  takes it back; the other writes are, once dmsSichern has returned 0.
//  - When a write, a read or a flush fails, the operation is taken back
//    through its rollback file before it returns its code (4 or 5): the
//    file is as it was. Should taking it back fail too, the rollback file
//    stays, and the next operation on the file, or the next opening, puts
//    the file right before anything else (and fails while it cannot).
//
// Rights. A record file made by dmsNeu (or by dmsOeffnenFragen) gets the
// rights of a new file of the books (common/Dateien.h: 0600, 0660 in a
// folder set up for a group); one that existed and is emptied keeps its
// own. A rollback file gets the rights of its record file, so that whoever
// may open the record file may put it right.
//
// Other programs. A record file belongs to a client, and a client has one
// writer, its holder (records/Sperre.h). A block opened with NurLesen is
// a reader's: the file is opened for reading only (so a write-protected
// file, or one on read-only media, can be read), no write operation is
// done on it (5, nothing written; 12 for dmsVernichten), and a rollback
// file beside it is never put back nor removed. A complete one is read
// over the record file instead: the reader sees the file as it was before
// the operation that was cut short (the old size, the kept bytes in their
// places; an append that left its whole record counts as done), which is
// the file that the next holder's opening makes of it. When the opener
// gives the file the locks of its client (tDmsOffeneDatei::Sperre), every
// write operation of the holder takes the operation lock exclusively, and
// every operation of a reader takes it shared, unless an enclosing
// operation of the caller holds it already; a reader looks for a complete
// rollback file again at every operation lock it takes anew. So a reader
// never sees an operation of the holder half done, and only the holder
// ever changes the file.
//
// Every system call goes through the core's table dateiSys
// (common/Dateisystem.h), so that tests can fail any single call and count
// the calls that an operation makes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/Dateisystem.h"

class tDmsSperre;
class tDmsStapel;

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
    bool Ungesichert = false;       // the record file was written since its last flush
    bool RueckImOrdner = false;     // its folder entry has been flushed
    bool RueckUngesichert = false;  // an append voided it without a flush
    // A guarded write in place voided it without a flush (dmsSichern
    // flushes it).
    bool VorOrtUngesichert = false;
    // A failed operation could not be taken back: its rollback file is put
    // back before the next operation.
    bool Rueckstand = false;
    // The locks of the client the file belongs to, set by the opener after
    // the opening (null: none).
    tDmsSperre* Sperre = nullptr;
    // A reader's file: the complete rollback file read over it (UeberFd -1:
    // none), the bytes it keeps, the file's size before its operation; the
    // Stand of Sperre when it was last looked for.
    int UeberFd = -1;
    int64_t UeberAnfang = 0, UeberLaenge = 0, UeberGroesse = 0;
    uint64_t UeberStand = 0;
    // The batch open on the file (tDmsStapel), or null.
    tDmsStapel* Stapel = nullptr;
    ~tDmsOffeneDatei();
};

struct tDmsDatei {
    std::shared_ptr<tDmsOffeneDatei> Datei;  // the open file (shared by copies)
    uint8_t* Puffer = nullptr;               // L bytes, owned by the caller
    std::string Dateiname;                   // path of the file
    int32_t Satzlaenge = 0;                  // L, at most 65535
    int32_t Position = 0;                    // byte offset of the current record
    int32_t Dateigroesse = 0;                // file size, filled by dmsGroesse
    int16_t Eindeutig = 0;                   // non-zero: no duplicate keys
    bool NurLesen = false;                   // a reader's block (see the top), set before opening
    bool Offen = false;                      // the file is open
    int16_t Ergebnis = 0;                    // result of the last operation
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
    dmsOeffnen = 11,
    dmsOeffnenGleich = 12,  // the same as dmsOeffnen
    dmsOeffnenFragen = 13,
    dmsNeu = 14,
    dmsNeuGleich = 15,  // the same as dmsNeu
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
    dmsSichern = 60,  // flush the file's data to disk (fdatasync)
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

// Why the last operation that gave 5 failed: the errno of its first write,
// flush or cut of a file that failed (0: none, the operation was refused;
// ENOSPC or EDQUOT: the disk is full, records/Dmsmeldung.h says so), and
// the name of the block's file. Kept through the operations that follow
// (a caller that takes a change back after a failure, then gives its
// code 5): read it while DmsFehler is 5.
struct tDmsGrund {
    int Fehler = 0;
    std::string Datei;
};
extern tDmsGrund DmsGrund;

int16_t Dms(int16_t Code, tDmsDatei& Datei);

// Shows the sentence of DmsFehler with its code (records/Dmsmeldung.h) in
// an error box when DmsFehler is above 0 and not 27; returns DmsFehler
// unchanged.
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

// The same for a file that the record file manager has not opened (fd,
// records of laenge bytes), from record satz on, through GanzLesen: the
// number of whole records read, 0 at the end, -1 on a read error.
int32_t DmsDateiSaetzeLesen(int fd, int32_t laenge, int64_t satz, uint8_t* ziel, int32_t anzahl);

// The rollback file of a record file: its name with "-rueck" appended
// ("KUNDE.JO" -> "KUNDE.JO-rueck").
std::string DmsRueckdatei(const std::string& datei);

// Compares two zero-terminated keys of at most n bytes each.
int DmsSchluesselVergleich(const uint8_t* a, const uint8_t* b, size_t n);

// A batch of insertions or of writes in place on one open record file,
// written in large blocks (see the top). The records taken are inserted
// as dmsEinfuegen would insert them one after the other (after those with
// an equal key, a key that is there refused with 9 on a file of unique
// keys) and written in place as dmsZurueckschreiben would write them. What
// is taken is written when the batch is finished (Abschliessen), or in
// parts on the way, as steps; each step is whole or, after a kill or a
// failure, not there at all. Until it is written, what a batch holds is
// not seen by the reads of the file; every other operation that writes
// the file (or flushes or closes it) finishes the batch first. A batch
// that is not finished when it ends takes back the step it has begun and
// drops what it holds: the file is as after its last finished step.
// Insertions and writes in place are not mixed: the one finishes the
// batch of the other first. One batch per open file (a second one gives
// 13); Position and the buffer of the block stay as they are. Each call
// returns a result code and leaves it in DmsFehler and in the block's
// Ergebnis (5 with its reason in DmsGrund).
class tDmsStapel {
public:
    explicit tDmsStapel(tDmsDatei& datei);
    ~tDmsStapel();
    tDmsStapel(const tDmsStapel&) = delete;
    tDmsStapel& operator=(const tDmsStapel&) = delete;

    // Takes the record satz (L bytes) for insertion in key order. 9 when
    // the block asks for unique keys and the key is in the file or the
    // batch already (nothing is taken); else 0, or the code of a step
    // that failed on the way (4, 5; 13 on a closed block).
    int16_t Einfuegen(const uint8_t* satz);
    // Takes the record satz to be written at the byte offset stelle (a
    // multiple of L within the file as it is written); a later one for
    // the same place replaces it. 0, 13 for another offset, or the code
    // of a step that failed on the way.
    int16_t Ersetzen(int64_t stelle, const uint8_t* satz);
    // Writes what the batch holds and flushes the file. 0 or the code.
    int16_t Abschliessen();
    // The records taken by earlier calls that the last call took back
    // when it failed (those written since the last finished step and those
    // held); 0 after a call that did not fail so.
    int32_t Zurueckgenommen() const;

    struct tZustand;

private:
    std::unique_ptr<tZustand> z_;
    friend int16_t Dms(int16_t Code, tDmsDatei& Datei);
};
