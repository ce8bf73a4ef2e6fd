// Who works in a client: its holder, and the locks of the open client.
//
// The program that opens a client to work in it holds it: the holder's
// lock on the header file (records/Sperre.h), and a note beside it that
// names the holder for the messages of the others, "NAME.SP" (the
// extension SperrvermerkEndung): user, machine, program, process and the
// time it took the client. The note is written once the lock is taken and
// removed before it is let go. A killed holder leaves it behind; it counts
// only while the lock is held, and the next holder writes it anew. It is
// no data of the books, and copy, backup and restore do not carry it.
//
// Every program that would write a client held by another one refuses it
// with HalterText ("Der Mandant "X.MA" ist von BENUTZER auf RECHNER seit
// 09:14 geöffnet."): recalculation, copy and restore onto it, the demo
// client replaced, the window program's opening for work. The window
// program offers to open it for reading only; reports, export and the
// integrity check always read only. A reader takes the operation lock
// shared for each read (a whole report, an export, the check), so that it
// never sees a change of the holder half done, and writes nothing: no
// group totals, no rollback file put back.
#pragma once

#include <optional>
#include <string>

#include "records/Sperre.h"

// The extension of the holder's note.
inline constexpr const char SperrvermerkEndung[] = "SP";

// The holder's note of the client whose header file is kopfdatei.
std::string SperrvermerkName(const std::string& kopfdatei);

// The program named in the notes this program writes ("fibu --neu-berechnen",
// "Finanz-Buchhaltung (Fenster)"); "fibu" until it is set.
void ProgrammnameSetzen(const std::string& name);

// Why the client whose header file is kopfdatei cannot be taken, when
// another program holds it: "Der Mandant "X.MA" ist von BENUTZER auf
// RECHNER seit 09:14 geöffnet." (the date before the time when it was
// taken on another day), from its note; without a readable note "Der
// Mandant "X.MA" ist von einem anderen Programm geöffnet.". UTF-8.
std::string HalterText(const std::string& kopfdatei);
// The program and process the note names ("fibu --neu-berechnen,
// Prozess 4711"), or empty.
std::string HalterProgramm(const std::string& kopfdatei);

// The locks of one client, taken by this program.
class tMandantsperre {
public:
    ~tMandantsperre();

    // Takes the client whose header file is kopfdatei to write in it (the
    // header made when anlegen and it is missing): the lock, then the
    // note. False when another program holds it (Ergebnis Vergeben) or it
    // cannot be locked (Fehler); Meldung says why, for the user.
    bool Halten(const std::string& kopfdatei, bool anlegen = false);
    // Opens it as a reader. False when the header cannot be opened.
    bool Lesen(const std::string& kopfdatei);
    // The note removed (by the holder), then every lock let go.
    void Freigeben();

    tDmsSperre Sperre;
    tDmsSperre::tHalten Ergebnis = tDmsSperre::tHalten::Ok;
    std::string Meldung;

private:
    std::string kopf_;
};

// The locks of the open client: held while it is open for writing, a
// reader's while it is open for reading only.
extern tMandantsperre Mandantsperre;

// One operation on the open client, as one step for the other programs:
// a write of the holder (schreiben) takes the operation lock exclusively,
// a read of a reader shared; the others take nothing (nor does anything
// when no client is open, or the blocks are not the open client's). A
// reader's outermost read reads the header afresh into ManPuffer, whose
// counters and dates the holder moves on.
class tMandantVorgang {
public:
    explicit tMandantVorgang(bool schreiben);
    // False when the lock could not be taken (DmsFehler is then 5 for a
    // write, 4 for a read).
    bool Ok() const { return vorgang_.Ok(); }

private:
    tSperrvorgang vorgang_;
};

// A read of the client whose header file is kopfdatei, for as long as it
// lives: the open client's through its own locks (as tMandantVorgang),
// any other's through a reader's lock of its own. A header that cannot be
// opened is read without a lock.
class tMandantLesen {
public:
    explicit tMandantLesen(const std::string& kopfdatei);
    ~tMandantLesen();

private:
    std::optional<tMandantVorgang> offen_;
    tDmsSperre eigene_;
    bool genommen_ = false;
};
