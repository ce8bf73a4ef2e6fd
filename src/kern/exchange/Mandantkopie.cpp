/*
 * Replaces a client's three files in two stages, so that a failure before the end can be undone.
 * MandantKopieren closes the open client if it is the target and settles old rollback files, then
 * lets DateiKopieren write each source into a new file beside its target. Next the old files get a
 * second name and the new ones are renamed over them. A tZielwechsel records how far each file has
 * come, and its destructor undoes exactly those steps when an exception leaves the function. File
 * access goes through the table kopierSys, except for one fstat on the source.
 */
#include "exchange/Mandantkopie.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "client/Mandant.h"
#include "exchange/Dateioperation.h"
#include "exchange/Expansion.h"
#include "records/Dms.h"
#include "records/Satzarten.h"

namespace {

int sysOpen(const char* pfad, int flags, mode_t modus) { return ::open(pfad, flags, modus); }

const tKopierSystem standard = {sysOpen, ::close,  ::read, ::write,  ::lseek, ::fdatasync,
                                ::fsync, ::rename, ::link, ::unlink, ::stat};

std::string zitiert(const char* text, const std::string& pfad) { return std::string(text) + " \"" + pfad + "\""; }

// True when the file is there, false when it is not; a file that cannot be
// looked at ends the copy with the text of fehlertext.
bool vorhanden(const std::string& pfad, const std::string& fehlertext)
{
    struct stat st {};
    if (kopierSys.stat(pfad.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw tKopierfehler(fehlertext);
}

// An open file of the copy, closed when it goes.
class tFd {
public:
    explicit tFd(int fd) : fd_(fd) {}
    ~tFd()
    {
        if (fd_ >= 0)
            kopierSys.close(fd_);
    }
    // Two owners of one descriptor would close it twice, the second time perhaps hitting a file
    // opened in between under the same number.
    tFd(const tFd&) = delete;
    tFd& operator=(const tFd&) = delete;
    int fd() const { return fd_; }
    // Closes now; false when the close reports an error.
    bool schliessen()
    {
        const int r = kopierSys.close(fd_);
        // Keeps the destructor from closing the number again, also when the close reported an
        // error.
        fd_ = -1;
        return r == 0;
    }

private:
    int fd_;
};

// A file as a stream of the expansion, through the copy's system calls.
class tFdStrom final : public tDatenstrom {
public:
    explicit tFdStrom(int fd) : fd_(fd) {}
    int64_t Lesen(void* puffer, size_t n) override
    {
        // May deliver fewer bytes than asked for; 0 is the end of the file, a negative value an
        // error. A read interrupted by a signal is repeated.
        ssize_t r;
        do
            r = kopierSys.read(fd_, puffer, n);
        while (r < 0 && errno == EINTR);
        if (r > 0)
            stelle_ += r;
        return r;
    }
    bool Schreiben(const void* puffer, size_t n) override
    {
        const auto* p = static_cast<const uint8_t*>(puffer);
        // A write may take only a part: of 100 bytes with 60 accepted, the next round sends the
        // remaining 40. A result of 0 counts as a failure, since repeating it could loop forever.
        while (n > 0) {
            const ssize_t r = kopierSys.write(fd_, p, n);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
            stelle_ += r;
        }
        return true;
    }
    bool Springen(int64_t stelle) override
    {
        if (kopierSys.lseek(fd_, off_t(stelle), SEEK_SET) != off_t(stelle))
            return false;
        stelle_ = stelle;
        return true;
    }
    int64_t Stelle() const override { return stelle_; }

private:
    int fd_;
    int64_t stelle_ = 0;
};

// Flushes the entries of the folder that holds datei.
bool ordnerSichern(const std::string& datei)
{
    const size_t schnitt = datei.rfind('/');
    // "/a/b.MA" gives "/a", "/b.MA" gives "/", and a bare "b.MA" the current folder.
    const std::string ordner = schnitt == std::string::npos ? "." : schnitt == 0 ? "/" : datei.substr(0, schnitt);
    const int fd = kopierSys.open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = kopierSys.fsync(fd) == 0;
    // The close stands first so that it also runs after a failed flush.
    return kopierSys.close(fd) == 0 && ok;
}

// Both tables and the arrays in tZielwechsel share one index: 0 header, 1 account file, 2 journal.
// The renaming order in MandantKopieren relies on it.
constexpr std::array<const char*, 3> endungen = {"MA", "KT", "JO"};
constexpr std::array<int32_t, 3> satzlaengen = {tMandant::Laenge, tKonto::Laenge, tBuchung::Laenge};

// True when a file of the open client is one of the target's.
bool zielIstOffen(const std::array<std::string, 3>& ziel)
{
    if (!MandantOffen())
        return false;
    const std::array<const std::string*, 3> offen = {&ManDateiname, &KtoDateiname, &JouDateiname};
    // Names alone are not enough, since one file can be reached by different paths; hence the
    // second test on each pair.
    for (const std::string* o : offen)
        for (const std::string& z : ziel)
            if (*o == z || GleicheDatei(*o, z))
                return true;
    return false;
}

// Puts back an interrupted change of an old target file (its rollback
// file), so that the rollback cannot meet the new file.
void rueckstandBereinigen(const std::string& datei, int32_t satzlaenge)
{
    const std::string rueck = DmsRueckdatei(datei);
    const std::string fehlertext = ZielFehlerText(datei);
    if (!vorhanden(rueck, fehlertext))
        return;
    if (vorhanden(datei, fehlertext)) {
        // The control block only points to this buffer, so it must live until the file is closed.
        std::vector<uint8_t> puffer(size_t(satzlaenge), 0);
        tDmsDatei d;
        d.Dateiname = datei;
        d.Puffer = puffer.data();
        d.Satzlaenge = satzlaenge;
        if (Dms(dmsOeffnen, d) != dmsOk)
            throw tKopierfehler(ZielFehlerText(datei));
        Dms(dmsSchliessen, d);
        DmsFehler = dmsOk;
    }
    // Looked for again, because opening and closing may have removed it already. Without a data
    // file there is nothing to put back, and the rollback file is just deleted.
    if (vorhanden(rueck, fehlertext) && kopierSys.unlink(rueck.c_str()) != 0)
        throw tKopierfehler(ZielFehlerText(datei));
}

// The target's files on the way: the new copies, the kept old files.
struct tZielwechsel {
    // Keine: there was no old file. Gehalten: it is reachable under its second name.
    // NichtGehalten: it exists, but no second name could be made.
    enum Alt { Keine, Gehalten, NichtGehalten };
    std::array<std::string, 3> ziel;
    std::array<bool, 3> neuDa{};
    std::array<Alt, 3> alt{Keine, Keine, Keine};
    std::array<bool, 3> ersetzt{};
    bool fertig = false;

    // Puts back what was replaced and removes what was made.
    ~tZielwechsel()
    {
        if (fertig)
            return;
        for (size_t i = 0; i < 3; ++i) {
            // A replaced file gets its old content back by renaming; where none existed before,
            // the new file is deleted. With NichtGehalten the new file stays, as deleting it would
            // leave the client with neither.
            if (ersetzt[i]) {
                if (alt[i] == Gehalten)
                    kopierSys.rename(KopieAltName(ziel[i]).c_str(), ziel[i].c_str());
                else if (alt[i] == Keine)
                    kopierSys.unlink(ziel[i].c_str());
            } else if (alt[i] == Gehalten) {
                // The target's name still leads to the old file, so only the second name goes.
                // Renaming would not help: between two links to the same file it does nothing and
                // leaves both.
                kopierSys.unlink(KopieAltName(ziel[i]).c_str());
            }
            if (neuDa[i] && !ersetzt[i])
                kopierSys.unlink(KopieNeuName(ziel[i]).c_str());
        }
        ordnerSichern(ziel[0]);
    }
};

}  // namespace

// A changeable copy of the table; the standard entries stay available for restoring it.
tKopierSystem kopierSys = standard;
const tKopierSystem& KopierSystemStandard() { return standard; }

std::string QuelleFehlerText(const std::string& quelle) { return zitiert("Fehler beim Öffnen der Quelldatei", quelle); }
std::string ZielFehlerText(const std::string& ziel) { return zitiert("Fehler beim Öffnen der Zeildatei", ziel); }
std::string KopierFehlerText(const std::string& quelle) { return zitiert("Fehler beim Kopieren der Datei", quelle); }

std::string KopieNeuName(const std::string& datei) { return datei + "-neu"; }
std::string KopieAltName(const std::string& datei) { return datei + "-alt"; }

void DateiKopieren(const std::string& quelle, const std::string& ziel, const std::string& zielName)
{
    tFd q(kopierSys.open(quelle.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (q.fd() < 0)
        throw tKopierfehler(QuelleFehlerText(quelle));
    struct stat st {};
    // A folder can be opened for reading and would fail only at the first read, with the text for
    // a copying error instead of the one for opening.
    if (::fstat(q.fd(), &st) == 0 && S_ISDIR(st.st_mode))
        throw tKopierfehler(QuelleFehlerText(quelle));
    // Opened after the source, so a missing source creates no target. A leftover file is emptied;
    // a symbolic link under this name makes the open fail instead of being followed.
    tFd z(kopierSys.open(ziel.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (z.fd() < 0)
        throw tKopierfehler(ZielFehlerText(zielName));
    tFdStrom ein(q.fd()), aus(z.fd());

    // The start decides: an SZDD file is expanded, any other copied.
    std::vector<uint8_t> puffer(size_t(1) << 16);
    size_t anfang = 0;
    // A read may return less than the signature's length, so it is gathered in a loop. A shorter
    // file ends the loop early, and the test gets the number of bytes really read.
    while (anfang < sizeof SzddKennung) {
        const int64_t r = ein.Lesen(puffer.data() + anfang, sizeof SzddKennung - anfang);
        if (r < 0)
            throw tKopierfehler(KopierFehlerText(quelle));
        if (r == 0)
            break;
        anfang += size_t(r);
    }
    if (IstSzdd(puffer.data(), anfang)) {
        const tExpansion e = SzddExpandieren(ein, aus);
        if (e.Ergebnis != tExpansion::Ok)
            throw tKopierfehler(KopierFehlerText(quelle) + "\n" + e.Grund);
    } else {
        // The bytes read for the test belong to the file and go out first. For an empty file this
        // writes nothing and succeeds.
        if (!aus.Schreiben(puffer.data(), anfang))
            throw tKopierfehler(KopierFehlerText(quelle));
        while (true) {
            const int64_t r = ein.Lesen(puffer.data(), puffer.size());
            if (r < 0)
                throw tKopierfehler(KopierFehlerText(quelle));
            if (r == 0)
                break;
            if (!aus.Schreiben(puffer.data(), size_t(r)))
                throw tKopierfehler(KopierFehlerText(quelle));
        }
    }
    // The flush needs the open descriptor, so it precedes the close. The close is checked too,
    // since a write error may surface only there.
    if (kopierSys.fdatasync(z.fd()) != 0 || !z.schliessen())
        throw tKopierfehler(KopierFehlerText(quelle));
}

void MandantKopieren(const std::string& quelle, const std::string& ziel)
{
    std::array<std::string, 3> q, z;
    for (size_t i = 0; i < 3; ++i) {
        q[i] = MandantDateiname(quelle, endungen[i]);
        z[i] = MandantDateiname(ziel, endungen[i]);
    }
    if (zielIstOffen(z))
        MandantSchliessen();
    // Done for all three files before the first copy, while there is nothing yet to undo.
    for (size_t i = 0; i < 3; ++i)
        rueckstandBereinigen(z[i], satzlaengen[i]);

    tZielwechsel w;
    w.ziel = z;
    for (size_t i = 0; i < 3; ++i) {
        // Set before the copy starts, so that a half-written file is removed as well.
        w.neuDa[i] = true;
        DateiKopieren(q[i], KopieNeuName(z[i]), z[i]);
    }
    // The old files under a second name, to be put back on a failure.
    for (size_t i = 0; i < 3; ++i) {
        if (!vorhanden(z[i], ZielFehlerText(z[i])))
            continue;
        const std::string alt = KopieAltName(z[i]);
        // A second name left by an interrupted run would make the link fail, because link does not
        // overwrite.
        if (vorhanden(alt, ZielFehlerText(z[i])) && kopierSys.unlink(alt.c_str()) != 0)
            throw tKopierfehler(ZielFehlerText(z[i]));
        if (kopierSys.link(z[i].c_str(), alt.c_str()) == 0) {
            w.alt[i] = tZielwechsel::Gehalten;
        } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
            // A file system without hard links: replaced without a way back.
            w.alt[i] = tZielwechsel::NichtGehalten;
        } else {
            throw tKopierfehler(ZielFehlerText(z[i]));
        }
    }
    // The account file and the journal, then the header.
    for (size_t i : {size_t(1), size_t(2), size_t(0)}) {
        if (kopierSys.rename(KopieNeuName(z[i]).c_str(), z[i].c_str()) != 0)
            throw tKopierfehler(KopierFehlerText(q[i]));
        w.ersetzt[i] = true;
    }
    // Still before fertig is set: if the folder cannot be flushed, the old files are put back.
    if (!ordnerSichern(z[0]))
        throw tKopierfehler(KopierFehlerText(q[0]));
    // From here on the new files stand. Errors in the tidying below are ignored; a second name
    // left behind is removed by the next copy to this target.
    w.fertig = true;
    for (size_t i = 0; i < 3; ++i)
        if (w.alt[i] == tZielwechsel::Gehalten)
            kopierSys.unlink(KopieAltName(z[i]).c_str());
    ordnerSichern(z[0]);
}
