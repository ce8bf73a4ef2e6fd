/*
 * Chooses the rights of new files and opens files for reading only when they are regular, reaching
 * the disk through dateiSys. GewoehnlicheDateiOeffnen opens first and judges the open descriptor
 * afterwards, taking its wording from KeineGewoehnlicheDatei, where an empty text means a regular
 * file.
 */
#include "common/Dateien.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "common/Dateisystem.h"

mode_t NeueDateiRechte(const std::string& datei)
{
    struct stat st {};
    // A folder that cannot be examined falls through to the narrower 0600.
    if (dateiSys.stat(OrdnerVon(datei).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID))
        return 0660;
    return 0600;
}

std::string KeineGewoehnlicheDatei(mode_t modus)
{
    if (S_ISREG(modus))
        return {};
    if (S_ISDIR(modus))
        return "ist ein Ordner.";
    if (S_ISFIFO(modus))
        return "ist eine benannte Pipe (FIFO).";
    if (S_ISCHR(modus) || S_ISBLK(modus))
        return "ist ein Gerät.";
    if (S_ISSOCK(modus))
        return "ist ein Socket.";
    return "ist keine gewöhnliche Datei.";
}

int GewoehnlicheDateiOeffnen(const std::string& datei, std::string& grund)
{
    grund.clear();
    const std::string name = "Die Datei \"" + datei + "\" ";
    const int fd = dateiSys.open(datei.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        // Saved before the message is built, since string allocation may change errno.
        const int e = errno;
        grund = name +
            (e == ENOENT || e == ENOTDIR     ? "ist nicht vorhanden."
                 : e == EACCES || e == EPERM ? "kann nicht gelesen werden (keine Berechtigung)."
                                             : "kann nicht geöffnet werden (" + std::string(std::strerror(e)) + ").");
        return -1;
    }
    struct stat st {};
    // Examines the file already open, so renaming the path meanwhile cannot change the answer.
    if (dateiSys.fstat(fd, &st) != 0) {
        grund = name + "kann nicht geöffnet werden (" + std::strerror(errno) + ").";
        dateiSys.close(fd);
        return -1;
    }
    if (const std::string art = KeineGewoehnlicheDatei(st.st_mode); !art.empty()) {
        grund = name + art;
        dateiSys.close(fd);
        return -1;
    }
    const int flags = dateiSys.fcntlFlags(fd, F_GETFL, 0);
    // Clears only O_NONBLOCK and keeps the other status flags.
    if (flags >= 0)
        dateiSys.fcntlFlags(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
