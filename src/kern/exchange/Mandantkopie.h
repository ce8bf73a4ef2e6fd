// Copying a client: its three files (.MA, .KT, .JO) and the files that
// live beside them (client/Mandantdateien.h) from one base name to another,
// for "Mandant kopieren", "Mandant sichern" and "Mandant zurückladen"
// alike. A source compressed in the SZDD format is expanded on the way
// (exchange/Expansion.h); any other file is copied byte for byte.
//
// The source is trusted with nothing. Each of its files must be a regular
// file (a link to /dev/zero, a FIFO, a device or a folder is refused, and
// opened without blocking so that a FIFO cannot stop the copy), at most
// 2 GiB large, expanded to at most 2 GiB. What is copied (after the
// expansion) must pass the checks of an opening (client/Satzpruefung.h:
// the size, every record of the three files, the header's format and
// password method): a damaged or random file is refused before anything of
// the target changes.
//
// What a failure leaves behind. The new files are written beside the
// target's ("NAME.KT-neu"), flushed and checked, and then swapped in with a
// marker (client/Mandantdateien.h), so that after a failure, or a kill at
// any moment, the target's files are all old or all new once the client is
// opened (or copied) again. A failure before the swap is decided removes
// the new files and leaves the target as it was. A swap interrupted by an
// earlier kill is put right before the copy starts, at the source and at
// the target. The rollback files of the target's old files go with them.
//
// Rights. A target file that existed keeps its rights (and, where the
// system allows it, its group); a new one gets those of a new file of the
// books (common/Dateien.h).
//
// This is the one place where the core raises an error: a failure throws
// tKopierfehler with the text for the user, naming the file.
#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "client/Mandantdateien.h"

class tKopierfehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The texts of the three failures of a file copy.
std::string QuelleFehlerText(const std::string& quelle);  // "Fehler beim Öffnen der Quelldatei \"...\""
std::string ZielFehlerText(const std::string& ziel);      // "Fehler beim Öffnen der Zieldatei \"...\""
std::string KopierFehlerText(const std::string& quelle);  // "Fehler beim Kopieren der Datei \"...\""

// Copies the file quelle into the new file ziel (created or emptied, with
// the rights rechte), expanding an SZDD file, and flushes it. The source
// must be a regular file of at most 2 GiB, its expansion at most 2 GiB.
// zielName is the path that a failure to open ziel names. Throws
// tKopierfehler; ziel may then hold a part of the copy (the caller removes
// it).
void DateiKopieren(const std::string& quelle, const std::string& ziel, const std::string& zielName,
                   mode_t rechte = 0600);

// Copies the client whose header file is quelle to the one whose header
// file is ziel (names of any length; the extensions are replaced as for
// opening a client), with the companions begleiter. The open client is
// closed first when it is the target (any of its three files), and stays
// closed. A target that another program holds is refused with its
// holder's sentence (client/Mandantsperre.h); otherwise this program holds
// it, and the new header as well, until the swap is done, and reads the
// source under a reader's lock. Throws tKopierfehler.
void MandantKopieren(const std::string& quelle, const std::string& ziel,
                     std::span<const tBegleitdatei> begleiter = Begleitdateien);

// "Mandant zurückladen": MandantKopieren from the backup quelle to the
// client ziel, and the restore is logged. A log of the client that the
// backup's replaces is kept beside it first, as "NAME.PR-" and the time
// (flushed before the swap); the restored log is continued with a
// "Wiederherstellung" entry that names the replaced log's last entry and
// chain value (a backup without a log begins one). Throws tKopierfehler.
void MandantZurueckladen(const std::string& quelle, const std::string& ziel);

// The name beside a target file under which its new copy is written.
inline std::string KopieNeuName(const std::string& datei) { return WechselNeuName(datei); }
