/*
 * Carries the core's file system calls through the replaceable table dateiSys, which starts as a
 * copy of the real calls. The helpers go through that table too, so a replaced entry also changes
 * what they do. GanzLesen and GanzSchreiben repeat partial transfers until the range is done,
 * while the folder helpers build on OrdnerVon and IstOrdner.
 */
#include "common/Dateisystem.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Entries are matched to the fields of tDateisystem by position, so both must keep the same order.
// Neighbours of the same type, such as fdatasync and fsync, could be swapped without a compile
// error.
const tDateisystem standardSystem = {
    [](const char* p, int f, mode_t m) { return ::open(p, f, m); },
    [](int fd) { return ::close(fd); },
    [](int fd, void* b, size_t n, off_t s) { return ::pread(fd, b, n, s); },
    [](int fd, const void* b, size_t n, off_t s) { return ::pwrite(fd, b, n, s); },
    [](int fd, off_t l) { return ::ftruncate(fd, l); },
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* p, struct stat* st) { return ::stat(p, st); },
    [](const char* p, struct stat* st) { return ::lstat(p, st); },
    [](const char* p, int a) { return ::access(p, a); },
    [](const char* p) { return ::unlink(p); },
    [](const char* von, const char* nach) { return ::rename(von, nach); },
    [](const char* p, mode_t m) { return ::mkdir(p, m); },
    [](const char* p) { return ::rmdir(p); },
    [](char* muster) { return ::mkdtemp(muster); },
    [](char* muster, int f) { return ::mkostemp(muster, f); },
    [](const char* p, char* ziel) { return ::realpath(p, ziel); },
    [](int fd) { return ::fdatasync(fd); },
    [](int fd) { return ::fsync(fd); },
    [](int fd, off_t stelle, off_t n, unsigned int art) { return ::sync_file_range(fd, stelle, n, art); },
    [](int fd, mode_t m) { return ::fchmod(fd, m); },
    [](int fd, uid_t u, gid_t g) { return ::fchown(fd, u, g); },
    [](int fd, int befehl, struct flock* l) { return ::fcntl(fd, befehl, l); },
    [](int fd, int befehl, int flags) { return ::fcntl(fd, befehl, flags); },
};

}  // namespace

// Being a copy, it can be changed entry by entry while standardSystem stays intact for restoring.
tDateisystem dateiSys = standardSystem;

const tDateisystem& DateisystemStandard() { return standardSystem; }

int64_t GanzLesen(int fd, void* ziel, int64_t n, int64_t stelle)
{
    auto* p = static_cast<uint8_t*>(ziel);
    int64_t gelesen = 0;
    while (gelesen < n) {
        // After a short read the rest is requested: if 100 of 300 bytes at offset 50 arrive, the
        // next call asks for 200 at offset 150.
        const ssize_t r = dateiSys.pread(fd, p + gelesen, size_t(n - gelesen), off_t(stelle + gelesen));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // At the end of the file the count so far is returned, so a caller needing all n bytes
        // must compare.
        if (r == 0)
            break;
        gelesen += r;
    }
    return gelesen;
}

bool GanzSchreiben(int fd, const void* quelle, int64_t n, int64_t stelle)
{
    const auto* p = static_cast<const uint8_t*>(quelle);
    int64_t geschrieben = 0;
    while (geschrieben < n) {
        const ssize_t r = dateiSys.pwrite(fd, p + geschrieben, size_t(n - geschrieben), off_t(stelle + geschrieben));
        if (r < 0) {
            // A signal came before anything was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0) {
            // Nothing taken and no reason given: the disk takes no more.
            errno = ENOSPC;
            return false;
        }
        geschrieben += r;
    }
    return true;
}

std::string OrdnerVon(const std::string& pfad)
{
    const size_t schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos)
        return ".";
    // "a/b.dat" gives "a", while "/b.dat" keeps its slash, as an empty string would not name the
    // root.
    return schnitt == 0 ? "/" : pfad.substr(0, schnitt);
}

bool OrdnerSichern(const std::string& datei)
{
    const int fd = dateiSys.open(OrdnerVon(datei).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = dateiSys.fsync(fd) == 0;
    // Kept across the close, which could overwrite the reason fsync failed.
    const int fehler = errno;
    // Closing a folder loses nothing: what counts is the flush.
    dateiSys.close(fd);
    errno = fehler;
    return ok;
}

bool DateiVorhanden(const std::string& pfad)
{
    struct stat st {};
    return dateiSys.stat(pfad.c_str(), &st) == 0;
}

bool IstOrdner(const std::string& pfad)
{
    struct stat st {};
    return !pfad.empty() && dateiSys.stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OrdnerAnlegen(const std::string& ordner)
{
    if (ordner.empty())
        return false;
    if (IstOrdner(ordner))
        return true;
    // From the top down: every folder on the way that is missing.
    for (size_t schnitt = ordner.find('/', 1);; schnitt = ordner.find('/', schnitt + 1)) {
        // "a/b/c" yields "a", "a/b" and, once no slash is left, the whole path. The search starts
        // at index 1, so a leading slash never gives an empty part.
        const std::string teil = ordner.substr(0, schnitt);
        // Parts ending in a slash, from "a//b" or "a/b/", are skipped because the part before was
        // already handled. EEXIST is tolerated since another program may have made the folder
        // meanwhile; if a file has the name, the final IstOrdner returns false.
        if (!teil.empty() && teil.back() != '/' && !IstOrdner(teil) && dateiSys.mkdir(teil.c_str(), 0777) != 0 &&
            errno != EEXIST)
            return false;
        if (schnitt == std::string::npos)
            break;
    }
    return IstOrdner(ordner);
}
