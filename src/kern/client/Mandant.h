// The open client: its names, its control blocks and their further views,
// the width of its date keys; opening and closing it.
//
// Exactly one client is open at a time. The header file X.MA, the account
// file X.KT and the journal X.JO each have one control block; the account
// block and the journal block have three further views each, copies that
// share the open file but keep their own buffer and position. Opening fails
// as a whole: when one file cannot be taken, the others are closed again.
#pragma once

#include <cstdint>
#include <string>

#include "records/Dms.h"
#include "records/Satzarten.h"

// Views of the account file: the primary block, then posting's views of
// the debit, credit and VAT account.
enum : int { KtoHaupt = 0, KtoSoll = 1, KtoHaben = 2, KtoMwst = 3 };
// Views of the journal: the primary block, the derived VAT booking, the
// booking window's list, one spare.
enum : int { JouHaupt = 0, JouMwst = 1, JouListe = 2, JouReserve = 3 };

extern std::string Basisname;  // the chosen header file
extern std::string ManDateiname, KtoDateiname, JouDateiname;
extern tDmsDatei ManDatei;
extern tDmsDatei KtoDatei[4];
extern tDmsDatei JouDatei[4];
extern uint8_t ManPuffer[tMandant::Laenge];
extern uint8_t KtoPuffer[6][tKonto::Laenge];
extern uint8_t JouPuffer[4][tBuchung::Laenge];
extern int Datumsbreite;          // 6 or 8 digits in the journal's date keys
extern std::string Datumsmuster;  // "yymmdd" or "yyyymmdd"

// True while the header file's block is open.
bool MandantOffen();

// What opening a client needs from the windows.
class MandantFenster {
public:
    virtual ~MandantFenster() = default;
    // Shows the password dialog once; false when the user cancelled.
    // The entry comes as Windows-1252 bytes (nullopt-free: an entry that the
    // code page cannot hold is passed as a text that matches no password).
    virtual bool PasswortAbfragen(std::string& eingabe) = 0;
    // The header file does not exist: lets the user create the client
    // (whose password, just set, is not asked for when it opens).
    virtual void MandantNeuAnlegen() = 0;
};
// Installs the windows (nullptr: headless, no password entry, no new client).
void MandantFensterSetzen(MandantFenster* f);

// The name of a client file: the extension of basis (the part after the
// last '.' behind the last '/', '\' or ':') replaced by endung ("MA", "KT",
// "JO"), or endung appended when basis has none. A client chosen as
// "firma.ma" (or ".kt", ".jo") keeps lower-case extensions, so that on a
// file system that tells the cases apart it finds its own files.
std::string MandantDateiname(const std::string& basis, const std::string& endung);

// Clears the control blocks and their buffers and points them at the names.
void SteuerbloeckeEinrichten();

// How a client is opened (client/Mandantsperre.h).
enum class tZugriff {
    // To work in it: this program holds it. A client that another program
    // holds, or whose files cannot be written, is refused with the reason.
    Schreiben,
    // For reports, export and the check: for reading only. Nothing is
    // written, not even a rollback file put back; the files may be
    // write-protected or on read-only media.
    Lesen,
    // The window program: to work in it; a client held by another program,
    // or whose files cannot be written, is offered for reading only (a
    // question, Yes: opened as for Lesen).
    Anbieten,
};

// Opens the client named by Basisname. True when it is open afterwards.
// A swap of its files that a copy or restore left unfinished is completed
// or undone first (client/Mandantdateien.h), by a holder only; a reader
// refuses such a client.
// Every record of the header file and the account file is checked first
// (client/Satzpruefung.h), before either is opened for writing (after the
// rollback of an interrupted change, when one lies beside the file): a
// damaged file is refused with its finding, and nothing is written.
bool MandantOeffnen(tZugriff zugriff = tZugriff::Schreiben);

// True while the open client is open for reading only.
bool MandantNurLesen();
// The sentence that a change of a client open for reading only is refused
// with.
std::string NurLesenText();
// 0 when the open client may be written; for a client open for reading
// only shows NurLesenText in an error box and returns dmsAbgelehnt (also
// left in DmsFehler), which DmsMelden does not show again. Every command
// that changes the books asks it first.
int16_t NurLesenAbweisen();
// Closes the three files, each only if open.
void MandantSchliessen();

// Copies the account and journal blocks into their three further views.
void SichtenEinrichten();

// Creates the client named by Basisname: the three files (emptied when
// they exist), the header record from kopf (format number 3), the
// collective account; the client is open afterwards, held by this program.
// Returns 0 or the record file manager's code (the files are closed again
// then); dmsAbgelehnt, with the holder's sentence shown, when another
// program holds a client of that name, which stays as it is.
int16_t MandantAnlegen(tMandant& kopf);

// Checks the header's password with up to three entries.
bool PasswortPruefen(const tMandant& m);

// True when the header is of the format this program reads: format number
// 3 and a password method it knows. Opening refuses any other with
// "Falsches Dateiformat!".
bool KopfformatBekannt(const tMandant& m);

// Why the password hash of the header file datei is refused (its limits
// are above what the program accepts), for a header that is not
// KennwortLesbar.
std::string KennwortUnlesbarText(const std::string& datei, const tKennwort& k);

// Writes the header record (record 0 of X.MA) from m; an old scrambled
// password is replaced by its hash first.
int16_t MandantKopfSchreiben(tMandant& m);
