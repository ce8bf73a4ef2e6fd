// Locks between the programs that open one client.
//
// A client has one writer: the program that holds it. Holding is an
// exclusive lock on one byte of the client's header file (HalterStelle,
// far behind its one record; the locks are advisory and never hinder a
// read or a write) of the kind that belongs to the open file description
// (fcntl F_OFD_SETLK). The system drops such a lock when the description
// is closed, and so when the program ends, however it ends: a killed
// program leaves no stale lock behind. Taking it never waits; a client
// held by another program is refused. Every other program opens the
// client for reading only.
//
// The operation lock, on the byte after it (VorgangStelle), keeps the
// readers from ever seeing a change half done: the holder takes it
// exclusively for each write (a single operation of the record file
// manager, or a whole change such as a booking with its postings and its
// journal record), a reader takes it shared for each read (an operation,
// or a whole report). It waits while another program has it the other way
// round; a reader that waits gets its turn before the holder's next write
// (it registers on a third byte, AnmeldungStelle, while it waits, and the
// holder lets registered readers go first). Locks of one open file
// description never conflict with each other, so a program takes all of its locks on a client through one
// description (one tDmsSperre); operations nest, and only the outermost
// one takes and releases the lock.
//
// A reader may thus rely on this: while it has the operation lock, no
// write of the holder is under way, and a rollback file beside a record
// file that is complete (records/Dms.h) belongs to an operation that was
// cut short (its holder killed, or the taking back of a failed write that
// failed too). The reader reads as if that operation had not happened and
// leaves the rollback file to the next holder, which puts it back.
//
// Every system call goes through the core's table dateiSys
// (common/Dateisystem.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class tDmsSperre {
public:
    // The bytes of the header file that carry the locks.
    static constexpr off_t HalterStelle = 0x7FFFFFF0;
    static constexpr off_t VorgangStelle = HalterStelle + 1;
    static constexpr off_t AnmeldungStelle = HalterStelle + 2;

    enum class tHalten {
        Ok,        // held by this program now
        Vergeben,  // another program holds it
        Fehler     // it could not be opened or locked (Fehlernummer)
    };

    tDmsSperre() = default;
    ~tDmsSperre();
    tDmsSperre(const tDmsSperre&) = delete;
    tDmsSperre& operator=(const tDmsSperre&) = delete;

    // Opens the header file datei for reading and writing (anlegen: made
    // with the rights mode when it is missing; only a regular file, opened
    // without waiting) and takes the holder's lock without waiting. A file replaced under its name meanwhile (a copy
    // renames a new header into place) is opened again, so that the lock
    // is on the file that the name names. Nothing is held unless Ok.
    tHalten Halten(const std::string& datei, bool anlegen = false, mode_t rechte = 0600);
    // Opens the header file datei for reading, as a reader: no lock is
    // taken until an operation begins. False when it cannot be opened
    // (Fehlernummer).
    bool Lesen(const std::string& datei);
    // Closes the file: every lock taken through it is gone.
    void Freigeben();

    bool Offen() const { return fd_ >= 0; }
    // True for the holder, false for a reader.
    bool Haelt() const { return halter_; }
    // True when the open file is the one that datei names now (the same
    // device and inode).
    bool Ist(const std::string& datei) const;

    // Begins an operation: a write of the holder takes the operation lock
    // exclusively, a read of a reader shared (each waiting as long as the
    // other kind is held); a read of the holder and a write of a reader
    // take nothing. genommen tells whether Beenden must follow. False when
    // the lock could not be taken (Fehlernummer); nothing is taken then.
    bool Beginnen(bool schreiben, bool& genommen);
    void Beenden();
    // The number of operations begun outermost so far: a reader looks
    // again at what may have changed since (the rollback files) when it
    // has moved on.
    uint64_t Stand() const { return stand_; }
    // The operations begun and not yet ended.
    int Tiefe() const { return tiefe_; }

    // The errno of the last failure.
    int Fehlernummer = 0;

private:
    bool sperren(off_t stelle, short art, bool warten);
    bool regulaer() const;
    int fd_ = -1;
    bool halter_ = false;
    int tiefe_ = 0;
    uint64_t stand_ = 0;
};

// One operation on the locks of s (none when s is null or not open), for
// as long as it lives.
class tSperrvorgang {
public:
    tSperrvorgang(tDmsSperre* s, bool schreiben);
    ~tSperrvorgang();
    tSperrvorgang(const tSperrvorgang&) = delete;
    tSperrvorgang& operator=(const tSperrvorgang&) = delete;
    // False when the lock could not be taken.
    bool Ok() const { return ok_; }
    // True when this operation took a lock (Beenden follows).
    bool Genommen() const { return genommen_; }

private:
    tDmsSperre* s_;
    bool genommen_ = false;
    bool ok_ = true;
};
