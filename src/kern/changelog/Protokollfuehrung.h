// The change log of the open client, and what it guards.
//
// The holder of a client keeps its log NAME.PR (changelog/Protokoll.h)
// and, in the header's reserved bytes (records/Satzarten.h), the number
// and chain value of the log's last entry carried out and the journal's
// digest after it (changelog/Journalsumme.h). A change goes like this:
//  1. ProtokollEintragen writes the entry (the record's key, its bytes
//     before and after, the journal's digest before) at the end of the
//     log and flushes it; a client without a log begins it first with a
//     "Protokoll begonnen" entry that fixes the state of its three files.
//  2. The change is written to the files.
//  3. ProtokollAusgefuehrt puts the entry's number, its chain value and
//     the journal's new digest into the header and writes it; or, when the
//     change was taken back, ProtokollNichtAusgefuehrt appends a "Nicht
//     ausgeführt" entry that names it.
// The header's number below the log's last therefore means: a change was
// under way when the program ended. The next opening by a holder
// (ProtokollOeffnen) looks which of those changes reached the journal,
// appends "Nicht ausgeführt" for the others and a "Bruchstück" entry for
// a torn last entry, and brings the header up; the check reads the same
// state without writing (ProtokollAnalysieren). Anything else that does
// not agree, a log cut, edited or missing, header fields zeroed, a
// journal that differs from its digest, is a finding: the check reports
// it, and every logged change of the holder is refused with it, so that
// no change re-bases the digest on a journal changed outside the program.
//
// Every file access goes through the core's table dateiSys
// (common/Dateisystem.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "changelog/Protokoll.h"
#include "records/Dms.h"
#include "records/Satzarten.h"

// The change log's refusal, beside the record file manager's codes:
// ProtokollBefund() says why.
enum : int16_t { protokollGestoert = 104 };

// The log's name beside the header file ("KUNDE.MA" -> "KUNDE.PR").
std::string ProtokollName(const std::string& kopfdatei);

// What the log of the open client works on: the header's block (its
// buffer holds the header record), the journal's primary block, the
// three files' names (header, accounts, journal).
struct tProtokollMandant {
    tDmsDatei* Kopf = nullptr;
    tDmsDatei* Journal = nullptr;
    std::array<std::string, 3> Dateien;
};

// After the holder has opened the client: reads the end of the log and
// puts right what a kill left (see the top). Returns the finding that
// refuses every change (also ProtokollBefund()), or an empty text.
std::string ProtokollOeffnen(const tProtokollMandant& m);
// A new client: its log begins with its first change, with "Protokoll
// begonnen" over its empty files, so that it reaches back to the client's
// creation. A log of an earlier client of that name stays beside it as
// "NAME.PR-" and the time. 0 or dmsFehlerSchreiben.
int16_t ProtokollAnlegen(const tProtokollMandant& m);
// The log file name of an earlier client, which a new client of that name
// replaces, is that client's: it stays beside the new one, whole, as
// "NAME.PR-" and the time (see ProtokollAnlegen). False when it cannot be
// moved (errno tells why).
bool ProtokollBeiseite(const std::string& name);
// The client is closed.
void ProtokollSchliessen();

// Before an operation that reads much before its first write: compares
// the journal with its digest now (as the first change after the opening
// does). gelesen: the digest of the whole journal as the operation has
// just read it (tJournalsummierer), so that the journal is not read once
// more; nullptr: read here. 0, protokollGestoert (ProtokollBefund() says
// why) or dmsFehlerLesen; nothing is written.
int16_t ProtokollVergleichen(const tJournalsumme* gelesen = nullptr);

// Why changes are refused (empty: they are not).
const std::string& ProtokollBefund();
// The sentence for a refused change: the finding and the way on.
std::string ProtokollGestoertText();
// The journal's digest as the files have it now.
tJournalsumme ProtokollSumme();
// The chain value of the log's last entry (all zero without a log).
tKette ProtokollKette();

// Step 1 for entry e (Art, Datei, Schluessel, Stelle, Vorher, Nachher,
// Zusatz, Bezug filled in; the rest is the log's). 0, protokollGestoert,
// or dmsFehlerSchreiben (DmsGrund names the log) when it could not be
// written; nothing has been changed then.
int16_t ProtokollEintragen(tProtokolleintrag e);
// Step 1 for a change of one journal record: alt, the record at byte
// offset position before (nullptr: an insertion), neu, the record after
// (nullptr: a deletion). Foresees where the record file manager puts neu
// and the journal's digest after the change, and puts the entry's number,
// chain value and that digest into the header's buffer, so that the
// command's own header write (the posting's, flushed before the journal
// changes) carries them; kopfFolgt false: the command writes no header
// after this, ProtokollJournalAusgefuehrt writes it. 0 or a code as
// ProtokollEintragen.
int16_t ProtokollJournalEintragen(uint16_t art, const uint8_t* alt, int32_t position, const uint8_t* neu,
                                  bool kopfFolgt = true);
// Step 3: the journal holds the change, neu at byte offset position.
void ProtokollJournalAusgefuehrt(int32_t position);
// Puts the fields of the last change carried out into a header buffer:
// for a command that takes its header back.
void ProtokollKopfFelderSetzen(uint8_t* kopf);
// Step 3 after a change that leaves the journal as it is, or, with summe,
// after one that leaves it with that digest (an emptied journal: all zero).
int16_t ProtokollAusgefuehrt(const tJournalsumme* summe = nullptr);
// Step 3 when the change was taken back (nothing of it is in the files).
void ProtokollNichtAusgefuehrt();

// "Abweichung anerkennen": the finding that refuses every change is
// accepted with the files as they are. An "Abweichung anerkannt" entry
// names the finding and the state of the three files; the header's log
// fields and the journal's digest are based on the files as they are, and
// changes go on. A log that cannot be read to its end (edited, torn in its
// middle) is moved aside as "NAME.PR-" and the time, and a new log begins
// with the entry. 0 (also when there is nothing to accept), dmsFehlerLesen
// or dmsFehlerSchreiben (DmsGrund names the file).
int16_t ProtokollAbweichungAnerkennen();

// The state of the balances as StandKodieren names it: the account file's
// records (read by konten from record k on, as a block reader: the number
// read, 0 at the end, -1 on an error) and the header record kopf without
// its log fields. False on a read error.
bool BestandStand(const tJournalblockleser& konten, const uint8_t* kopf, tDateistand& s);

// An entry appended to the log of a client that this program does not
// hold open (its files named: header, accounts, journal), for a restore:
// the log read to its end, a fragment there named first; a client without
// a log begins one with "Protokoll begonnen". The header stays as it is
// (the entry changes none of the three files). 0, dmsFehlerLesen,
// dmsFehlerSchreiben, or protokollGestoert for a log that is damaged
// (nothing written then).
int16_t ProtokollNachtragen(const std::array<std::string, 3>& dateien, tProtokolleintrag e);

// What the check and the opening read of a client's log.
struct tProtokollLage {
    std::string Pfad;        // NAME.PR
    bool Vorhanden = false;  // the file is there
    tProtokollquelle Quelle;
    int64_t Groesse = 0;
    tMandant Kopf;
    tJournalblockleser Journal;
    // The state of the balances now (BestandStand); empty: not looked at.
    std::function<bool(tDateistand&)> Bestand;
    // The account file's records now (whole records); empty: not looked at.
    std::function<bool(std::vector<uint8_t>&)> Konten;
};

struct tProtokollAnalyse {
    std::vector<std::string> Befunde;  // German, UTF-8
    std::vector<std::string> Angaben;
    bool Unlesbar = false;   // a file could not be read
    bool Protokoll = false;  // the client has a log
    uint32_t Nummer = 0;     // the log's last entry
    tKette Kette{};
    int64_t Ende = 0;                        // offset behind it
    tBruchstueck Rest;                       // a fragment at the end, not yet named (Laenge 0: none)
    std::vector<uint32_t> NichtAusgefuehrt;  // entries under way whose change is not in the files
    tJournalsumme Summe;                     // the journal's digest
};
// Reads the whole log and the journal and compares them with the header.
// nachbilden: where the log reaches back to an empty journal, rebuilds
// the journal from the log and names the bookings that differ.
tProtokollAnalyse ProtokollAnalysieren(const tProtokollLage& lage, bool nachbilden);

// The check of a client's log beside the other checks: the log, the
// header and the journal of the client whose files are named (header,
// accounts, journal), read without writing. Findings and figures are
// appended.
void ProtokollPruefen(const std::array<std::string, 3>& dateien, std::vector<std::string>& befunde,
                      std::vector<std::string>& angaben, bool& unlesbar);
