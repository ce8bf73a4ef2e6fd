#include "records/Sperre.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/Dateisystem.h"

namespace {

bool gleicheDatei(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

tDmsSperre::~tDmsSperre() { Freigeben(); }

bool tDmsSperre::regulaer() const
{
    struct stat st {};
    return dateiSys.fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

bool tDmsSperre::sperren(off_t stelle, short art, bool warten)
{
    struct flock l {};
    l.l_type = art;
    l.l_whence = SEEK_SET;
    l.l_start = stelle;
    l.l_len = 1;
    while (dateiSys.fcntl(fd_, warten ? F_OFD_SETLKW : F_OFD_SETLK, &l) != 0) {
        if (errno == EINTR)
            continue;
        Fehlernummer = errno;
        return false;
    }
    return true;
}

tDmsSperre::tHalten tDmsSperre::Halten(const std::string& datei, bool anlegen, mode_t rechte)
{
    Freigeben();
    // A copy that renames a new header into place between the opening and
    // the lock leaves the lock on the old file: then once more.
    for (int versuch = 0; versuch < 8; ++versuch) {
        int fd = -1;
        if (anlegen) {
            fd = dateiSys.open(datei.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, rechte);
            if (fd >= 0)
                dateiSys.fchmod(fd, rechte);
            else if (errno != EEXIST) {
                Fehlernummer = errno;
                return tHalten::Fehler;
            }
        }
        if (fd < 0)
            fd = dateiSys.open(datei.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) {
            Fehlernummer = errno;
            return tHalten::Fehler;
        }
        fd_ = fd;
        if (!regulaer()) {
            Freigeben();
            Fehlernummer = EINVAL;
            return tHalten::Fehler;
        }
        if (!sperren(HalterStelle, F_WRLCK, false)) {
            const int e = Fehlernummer;
            Freigeben();
            Fehlernummer = e;
            return e == EAGAIN || e == EACCES ? tHalten::Vergeben : tHalten::Fehler;
        }
        struct stat offen {
        }, name{};
        const bool nameDa = dateiSys.stat(datei.c_str(), &name) == 0;
        const bool weg = !nameDa && errno == ENOENT;
        if (nameDa && dateiSys.fstat(fd_, &offen) == 0 && gleicheDatei(offen, name)) {
            halter_ = true;
            return tHalten::Ok;
        }
        Freigeben();
        if (weg && !anlegen) {
            Fehlernummer = ENOENT;
            return tHalten::Fehler;
        }
    }
    Fehlernummer = EAGAIN;
    return tHalten::Fehler;
}

bool tDmsSperre::Lesen(const std::string& datei)
{
    Freigeben();
    // Without waiting: a FIFO under the name would block the opening.
    fd_ = dateiSys.open(datei.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd_ < 0) {
        Fehlernummer = errno;
        return false;
    }
    if (!regulaer()) {
        Freigeben();
        Fehlernummer = EINVAL;
        return false;
    }
    return true;
}

void tDmsSperre::Freigeben()
{
    if (fd_ >= 0)
        dateiSys.close(fd_);
    fd_ = -1;
    halter_ = false;
    tiefe_ = 0;
}

bool tDmsSperre::Ist(const std::string& datei) const
{
    struct stat offen {
    }, name{};
    return fd_ >= 0 && dateiSys.fstat(fd_, &offen) == 0 && dateiSys.stat(datei.c_str(), &name) == 0 &&
        gleicheDatei(offen, name);
}

bool tDmsSperre::Beginnen(bool schreiben, bool& genommen)
{
    genommen = false;
    if (fd_ < 0 || schreiben != halter_)
        return true;
    if (tiefe_ == 0) {
        // The turn of a reader that waits comes before the holder's next
        // write: a reader is registered (shared, on AnmeldungStelle) while
        // it waits for the operation lock, and the holder waits for no
        // reader to be registered before it asks for its own. Without it, a
        // holder that writes again and again would take the lock back each
        // time before the waiting reader wakes up.
        if (halter_) {
            if (!sperren(AnmeldungStelle, F_WRLCK, true))
                return false;
            sperren(AnmeldungStelle, F_UNLCK, false);
            if (!sperren(VorgangStelle, F_WRLCK, true))
                return false;
        } else {
            if (!sperren(AnmeldungStelle, F_RDLCK, true))
                return false;
            const bool ok = sperren(VorgangStelle, F_RDLCK, true);
            const int fehler = Fehlernummer;
            sperren(AnmeldungStelle, F_UNLCK, false);
            Fehlernummer = fehler;
            if (!ok)
                return false;
        }
        ++stand_;
    }
    ++tiefe_;
    genommen = true;
    return true;
}

void tDmsSperre::Beenden()
{
    if (tiefe_ <= 0)
        return;
    if (--tiefe_ == 0)
        sperren(VorgangStelle, F_UNLCK, false);
}

tSperrvorgang::tSperrvorgang(tDmsSperre* s, bool schreiben) : s_(s)
{
    if (s_)
        ok_ = s_->Beginnen(schreiben, genommen_);
}

tSperrvorgang::~tSperrvorgang()
{
    if (genommen_)
        s_->Beenden();
}
