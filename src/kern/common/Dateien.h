// What the core asks of a file before it writes or reads one: the rights a
// new file gets, and that a file it reads or replaces is a regular file.
//
// Rights. The books hold salaries and balances: every file the core makes
// for a client (the three record files, the rollback files, the files of a
// copy, the export, the marker of a swap) is readable and writable by its
// owner only (0600). A folder set up for a group of users, one with the
// set-group-ID bit (chmod g+s), makes its new files belong to the folder's
// group; there they get 0660, so that the group can work in them. The
// rights are set with fchmod after the file is made, whatever the umask
// says. A file that replaces another one (a copy, a restore, an export over
// an existing file) takes the rights of the one it replaces instead.
//
// Regular files. A FIFO blocks its reader until someone writes, a device
// like /dev/zero never ends, a folder cannot be read as a file: a file the
// core reads as a whole (a client file to be copied, a command file) or
// replaces (an export) must be a regular file. Such files are opened with
// O_NONBLOCK, so that a FIFO does not block the opening itself, and their
// kind is checked with fstat before the first byte is read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The rights of a new file at the path datei (its folder decides): 0600,
// or 0660 when the folder has the set-group-ID bit.
mode_t NeueDateiRechte(const std::string& datei);

// The rights of a file that replaces one with the rights alt (st_mode):
// its permission bits (without set-ID and sticky bits).
inline mode_t ErsatzRechte(mode_t alt) { return alt & 0777; }

// Why a file of the kind modus (st_mode) is not a regular file, as the
// end of a sentence that begins with the file's name: "ist ein Ordner.",
// "ist eine benannte Pipe (FIFO).", "ist ein Gerät.", "ist ein Socket.";
// empty for a regular file.
std::string KeineGewoehnlicheDatei(mode_t modus);

// Opens datei for reading without blocking and checks that it is a regular
// file. Returns the descriptor (O_NONBLOCK is cleared again), or -1 with
// the reason in grund: the file's name and what is wrong, in a sentence
// ("Die Datei "X" ist eine benannte Pipe (FIFO)." or "Die Datei "X" kann
// nicht gelesen werden (keine Berechtigung).").
int GewoehnlicheDateiOeffnen(const std::string& datei, std::string& grund);
