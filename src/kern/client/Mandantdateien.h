// The files of a client, and the swap that replaces them all at once.
//
// A client is its three record files NAME.MA, NAME.KT and NAME.JO (their
// layouts: records/Satzarten.h) and the files that live beside them:
// the same base name, an extension of their own (Begleitdateien below).
// Copy, backup and restore carry them all, or none.
//
// Not part of a client, and never carried: the rollback file of a record
// file ("NAME.KT-rueck", records/Dms.h), which belongs to one interrupted
// change of that very file; the files of a swap below ("-neu", "-wechsel").
//
// The swap. A copy or a restore replaces the target's files like this:
//  1. Every new file is written whole beside the file it replaces, as
//     "NAME.KT-neu", flushed, and checked as an opening would check it;
//     then the folder is flushed. Nothing of the target has changed.
//  2. The marker "NAME.MA-wechsel" is written beside the header: a line
//     "fibu-wechsel 1", a line "ersetzen KT" for every file to be
//     replaced (the header's last), a line "entfernen PR" for every
//     companion that the source does not have, and the line "ende". It is
//     flushed, and the folder too. From then on the swap is decided.
//  3. For every file named: its rollback file is removed (it belongs to
//     the old file and must never meet the new one), then "-neu" is
//     renamed over the file. Companions named are removed. The folder is
//     flushed.
//  4. The marker is removed, and the folder flushed.
// What a kill or a failure leaves: before the marker is complete, the
// target's files untouched and perhaps some "-neu" files; after, the
// marker with a mix of old and new files and the "-neu" files not yet
// renamed. The next opening of the client and the next copy from or onto
// it (WechselNachholen) put that right before anything else: a complete
// marker is carried out from step 3 on (a "-neu" file that is still there
// is renamed into place, one it does not name removed), anything else is
// undone ("-neu" files and an incomplete marker removed). So after any kill the client's files are,
// once it is opened or copied again, all old or all new.
//
// Older versions of the copy kept the target's old files as "NAME.KT-alt"
// while they renamed, without a marker. Such files are put back when a
// "-neu" file shows that their renaming had not ended, and removed
// otherwise.
//
// Every system call of copy, swap and export goes through the core's
// table dateiSys (common/Dateisystem.h), so that tests can fail or
// interrupt any one of them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

// A file that lives beside a client's record files: the base name of the
// client with the extension Endung (upper case, as MandantDateiname takes
// it; a client chosen as "firma.ma" has it in lower case).
struct tBegleitdatei {
    const char* Endung;
    const char* Inhalt;  // what it holds
};
// The companions that copy, backup and restore carry with the three record
// files: a companion that the source has is copied (and checked by nobody
// but the feature it belongs to), one that only the target has is removed,
// so that the target ends up with what the source has. A feature that
// keeps the books' data beside the client adds its file here; a file that
// belongs to one place and not to the books (a lock's holder note) does
// not. The change log (changelog/Protokoll.h) goes with its files, so
// that a copy's header names the entries of the copy's log.
inline constexpr std::array<tBegleitdatei, 1> Begleitdateien{{{"PR", "das Änderungsprotokoll"}}};

// The extensions of the three record files, in the order the copy reads
// them: header, accounts, journal.
inline constexpr std::array<const char*, 3> Satzdateiendungen = {"MA", "KT", "JO"};

// "NAME.KT" -> "NAME.KT-neu": the new file of a swap beside the one it
// replaces.
std::string WechselNeuName(const std::string& datei);
// The marker of a swap beside the header file kopf: "NAME.MA-wechsel".
std::string WechselMarke(const std::string& kopf);

// One swap of the files of the client whose header file is Kopf.
struct tWechsel {
    std::string Kopf;
    std::vector<std::string> Ersetzen;   // extensions, the header's last
    std::vector<std::string> Entfernen;  // extensions of companions
};

enum class tWechselErgebnis {
    Fertig,        // the new files are in place
    Unveraendert,  // stopped before the marker was written: the target is as it was,
                   // the caller removes the "-neu" files
    Offen          // stopped with the marker there: every file stays as it is, and the
                   // next opening or copy carries the swap out or undoes it
};
// Steps 2 to 4 of the swap; the "-neu" files of Ersetzen are complete,
// flushed and checked. A failure after the marker is complete is met by
// carrying the swap out once more (WechselNachholen); only when that fails
// too is the result Offen. fehler: the reason, when not Fertig.
tWechselErgebnis WechselAusfuehren(const tWechsel& w, std::string& fehler);

// Puts right what an interrupted swap of the client whose header file is
// kopf left behind (see the top of this file); begleiter: the companions
// whose "-neu" files are looked for. True when nothing was left, or it is
// put right; false, with the sentence for the user in fehler, when a step
// fails (the client must not be opened then).
bool WechselNachholen(const std::string& kopf, std::string& fehler,
                      std::span<const tBegleitdatei> begleiter = Begleitdateien);
