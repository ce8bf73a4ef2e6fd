#include "records/Dms.h"
#include "records/Dmsmeldung.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/Meldungen.h"
#include "common/MsgText.h"
#include "records/Sperre.h"

int16_t DmsFehler = 0;

namespace {

// Largest block moved by one read and one write when records shift.
constexpr int64_t blockBytes = 1 << 20;

int fdVon(const tDmsDatei& d) { return d.Datei ? d.Datei->fd : -1; }

// The reason of the first write, flush or cut of the current operation
// that failed (errno), for DmsGrund.
int schreibgrund = 0;

bool gescheitert()
{
    if (schreibgrund == 0)
        schreibgrund = errno;
    return false;
}

// Writes n bytes at offset; true when all of them were written.
bool schreibenGanz(int fd, const void* quelle, int64_t n, int64_t stelle)
{
    return GanzSchreiben(fd, quelle, n, stelle) || gescheitert();
}

// fdatasync and ftruncate, their failures noted.
int datenSichern(int fd) { return dateiSys.fdatasync(fd) == 0 || gescheitert() ? 0 : -1; }
int laengeSetzen(int fd, off_t laenge) { return dateiSys.ftruncate(fd, laenge) == 0 || gescheitert() ? 0 : -1; }

// File size in bytes, or -1.
int64_t groesseVon(int fd)
{
    struct stat st {};
    if (fd < 0 || dateiSys.fstat(fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int vergleich(const uint8_t* a, const uint8_t* b, int32_t l) { return DmsSchluesselVergleich(a, b, size_t(l)); }

// The file as its block sees it: for a reader with a complete rollback file
// beside it, the file before the operation that was cut short; else the
// file itself. Its size (-1 on an error), and n bytes read from stelle
// (the number read, short at its end, or -1).
int64_t sichtGroesse(const tDmsDatei& d);
int64_t sichtLesen(const tDmsDatei& d, void* ziel, int64_t n, int64_t stelle);

// Reads the record at offset into ziel and moves the shared file pointer
// behind it. Returns false on a short read.
bool satzLesen(tDmsDatei& d, int64_t stelle, uint8_t* ziel)
{
    int64_t r = sichtLesen(d, ziel, d.Satzlaenge, stelle);
    if (r > 0)
        d.Datei->Zeiger = stelle + r;
    return r == d.Satzlaenge;
}

bool satzSchreiben(tDmsDatei& d, int64_t stelle, const uint8_t* quelle)
{
    if (!schreibenGanz(fdVon(d), quelle, d.Satzlaenge, stelle))
        return false;
    d.Datei->Zeiger = stelle + d.Satzlaenge;
    return true;
}

int64_t blockGroesse(int32_t l) { return std::max<int64_t>(l, blockBytes / l * l); }

bool passtIn32(int64_t groesse) { return groesse >= 0 && groesse <= INT32_MAX; }

// Whether the l bytes at stelle lie in more than one page of memory. A kill
// ends a write only between two pages: a write within one page is whole or
// not there.
bool ueberSeiten(int64_t stelle, int32_t l)
{
    static const int64_t seite = [] {
        long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? int64_t(s) : int64_t(4096);
    }();
    return stelle / seite != (stelle + l - 1) / seite;
}

// Starts writing n bytes at stelle to the disk without waiting, so that the
// flush that follows finds most of them there (a hint: its result does not
// matter).
void vorausSchreiben(int fd, int64_t stelle, int64_t n)
{
    dateiSys.sync_file_range(fd, off_t(stelle), off_t(n), SYNC_FILE_RANGE_WRITE);
}

// ---------------------------------------------------------------------------
// The rollback file, "NAME-rueck" beside the record file "NAME".
//
//   0  8 bytes  "FIBURUCK"
//   8  int32    kind: 1 the bytes of a range kept, 2 a record being appended
//  12  int32    record length
//  16  int64    offset of the range (kind 2: the old size)
//  24  int64    size of the record file before the operation
//  32  int64    number of bytes that follow the header
//  40  uint64   checksum of bytes 0 to 39 and of the bytes that follow
//  48  zero up to 64, then the kept bytes (kind 2: the new record)
//
// All numbers little-endian. A rollback file is complete when it holds at
// least 64 plus the number at 32 bytes (more are left from an earlier,
// longer operation) and the checksum matches; a write cut short or torn,
// or a header not yet written, never gives a complete one. The file stays
// open while its record file is open, each operation writes over it, and
// zeroes its header (voids it) when done; closing removes it.

constexpr int64_t rueckKopf = 64;
constexpr uint8_t rueckKennung[8] = {'F', 'I', 'B', 'U', 'R', 'U', 'C', 'K'};
enum : int32_t { rueckBereich = 1, rueckAnhang = 2 };

uint64_t lies64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

void schreibe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

int32_t lies32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void schreibe32(uint8_t* p, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The checksum. The bytes are read as little-endian 64-bit words (the last
// one filled up with zeros); word i goes into lane i mod 4, each lane
// starting from the FNV offset basis xor its number: a = rotl((a xor w) *
// FNV prime, 31). The result mixes lanes 1, 2, 3 into lane 0 the same way.
class Pruefsumme {
public:
    void dazu(const uint8_t* p, size_t n)
    {
        while (n > 0 && (rest > 0 || naechste != 0 || n < 32)) {
            teil[rest++] = *p++;
            --n;
            if (rest == 8) {
                wort(lies64(teil));
                rest = 0;
            }
        }
        for (; n >= 32; p += 32, n -= 32) {
            a[0] = schritt(a[0], lies64(p));
            a[1] = schritt(a[1], lies64(p + 8));
            a[2] = schritt(a[2], lies64(p + 16));
            a[3] = schritt(a[3], lies64(p + 24));
        }
        if (n > 0)
            dazu(p, n);
    }
    uint64_t wert() const
    {
        uint64_t b[4] = {a[0], a[1], a[2], a[3]};
        if (rest > 0) {
            uint8_t letztes[8] = {};
            std::memcpy(letztes, teil, rest);
            b[naechste] = schritt(b[naechste], lies64(letztes));
        }
        return schritt(schritt(schritt(b[0], b[1]), b[2]), b[3]);
    }

private:
    static uint64_t schritt(uint64_t h, uint64_t w)
    {
        h = (h ^ w) * 0x100000001b3ULL;
        return (h << 31) | (h >> 33);
    }
    void wort(uint64_t w)
    {
        a[naechste] = schritt(a[naechste], w);
        naechste = (naechste + 1) % 4;
    }
    uint64_t a[4] = {0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL ^ 1, 0xcbf29ce484222325ULL ^ 2,
                     0xcbf29ce484222325ULL ^ 3};
    uint8_t teil[8] = {};
    size_t rest = 0;      // bytes in teil
    size_t naechste = 0;  // lane of the next word
};

struct Rueckdatei {
    int fd = -1;  // the open rollback file (not owned)
    int32_t art = 0;
    int32_t satzlaenge = 0;
    int64_t anfang = 0;   // where the kept bytes go back
    int64_t groesse = 0;  // size of the record file before the operation
    int64_t laenge = 0;   // bytes after the header
    uint8_t kopf[rueckKopf] = {};
};

const uint8_t leererKopf[rueckKopf] = {};

// The rollback file of an open record file: made at its first use, kept
// open (its blocks used again by every operation) until the record file is
// closed. One that was removed meanwhile (by the close of another control
// block on the same file) is made again. Returns its descriptor, or -1.
int rueckBereit(tDmsDatei& d)
{
    tDmsOffeneDatei& o = *d.Datei;
    if (o.RueckFd >= 0) {
        struct stat st {};
        if (dateiSys.fstat(o.RueckFd, &st) == 0 && st.st_nlink > 0)
            return o.RueckFd;
        dateiSys.close(o.RueckFd);
        o.RueckFd = -1;
    }
    o.RueckPfad = DmsRueckdatei(d.Dateiname);
    // The rights of its record file, whatever the umask takes away.
    struct stat datei {};
    const mode_t rechte = dateiSys.fstat(o.fd, &datei) == 0 ? ErsatzRechte(datei.st_mode) : 0600;
    o.RueckFd = dateiSys.open(o.RueckPfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, rechte);
    if (o.RueckFd >= 0)
        dateiSys.fchmod(o.RueckFd, rechte);
    o.RueckImOrdner = false;
    return o.RueckFd;
}

// An append's rollback file is voided without a flush. Before a write that
// could give the appended slot other bytes, the voiding is flushed, so that
// a power failure cannot bring back a rollback file that cuts off a record
// written later.
bool rueckVoidGesichert(tDmsDatei& d)
{
    tDmsOffeneDatei& o = *d.Datei;
    if (!o.RueckUngesichert)
        return true;
    if (o.RueckFd >= 0 && datenSichern(o.RueckFd) != 0)
        return false;
    o.RueckUngesichert = false;
    return true;
}

// Fills in the header of r (checksum at 40 left to the caller).
void kopfFuellen(Rueckdatei& r)
{
    std::memset(r.kopf, 0, sizeof r.kopf);
    std::memcpy(r.kopf, rueckKennung, sizeof rueckKennung);
    schreibe32(r.kopf + 8, r.art);
    schreibe32(r.kopf + 12, r.satzlaenge);
    schreibe64(r.kopf + 16, uint64_t(r.anfang));
    schreibe64(r.kopf + 24, uint64_t(r.groesse));
    schreibe64(r.kopf + 32, uint64_t(r.laenge));
}

// Writes the rollback file of an operation that changes the bytes
// [anfang, ende) of the record file (rueckBereich: they are kept) or that
// appends satz at groesse (rueckAnhang). With sichern the rollback file
// (and, once, its folder entry) is flushed before this returns: only then
// may the record file change. On failure the record file is untouched and
// the header void again.
int16_t rueckAnlegen(tDmsDatei& d, Rueckdatei& r, int32_t art, int64_t anfang, int64_t ende, int64_t groesse,
                     const uint8_t* satz, bool sichern)
{
    const int32_t l = d.Satzlaenge;
    r.art = art;
    r.satzlaenge = l;
    r.anfang = anfang;
    r.groesse = groesse;
    r.laenge = art == rueckBereich ? ende - anfang : l;
    kopfFuellen(r);
    r.fd = rueckBereit(d);
    if (r.fd < 0)
        return dmsFehlerSchreiben;
    Pruefsumme summe;
    summe.dazu(r.kopf, 40);
    int16_t fehler = dmsOk;
    if (art == rueckBereich) {
        // The kept bytes first, the header last.
        std::vector<uint8_t> puffer(size_t(std::min(blockGroesse(l), r.laenge)));
        for (int64_t i = 0; i < r.laenge && fehler == dmsOk;) {
            const int64_t n = std::min(int64_t(puffer.size()), r.laenge - i);
            if (GanzLesen(fdVon(d), puffer.data(), n, anfang + i) != n)
                fehler = dmsFehlerLesen;
            else if (!schreibenGanz(r.fd, puffer.data(), n, rueckKopf + i))
                fehler = dmsFehlerSchreiben;
            else if (sichern)
                vorausSchreiben(r.fd, rueckKopf + i, n);
            summe.dazu(puffer.data(), size_t(n));
            i += n;
        }
        if (fehler == dmsOk) {
            schreibe64(r.kopf + 40, summe.wert());
            if (!schreibenGanz(r.fd, r.kopf, rueckKopf, 0))
                fehler = dmsFehlerSchreiben;
        }
    } else {
        // Header and record in one write: a part of it fails the checksum.
        summe.dazu(satz, size_t(l));
        schreibe64(r.kopf + 40, summe.wert());
        std::vector<uint8_t> alles(r.kopf, r.kopf + rueckKopf);
        alles.insert(alles.end(), satz, satz + l);
        if (!schreibenGanz(r.fd, alles.data(), int64_t(alles.size()), 0))
            fehler = dmsFehlerSchreiben;
    }
    if (fehler == dmsOk && sichern) {
        if (datenSichern(r.fd) != 0)
            fehler = dmsFehlerSchreiben;
        else if (!d.Datei->RueckImOrdner && !(d.Datei->RueckImOrdner = OrdnerSichern(d.Dateiname) || gescheitert()))
            fehler = dmsFehlerSchreiben;
        else
            d.Datei->RueckUngesichert = d.Datei->VorOrtUngesichert = false;  // a flushed header replaces the void one
    }
    // A complete header that cannot be voided again is put back (to no
    // effect: the record file is untouched) before anything else.
    if (fehler != dmsOk && !schreibenGanz(r.fd, leererKopf, rueckKopf, 0))
        d.Datei->Rueckstand = true;
    return fehler;
}

// Puts the record file (fd) back as it was before the operation of r: the
// kept bytes back in their place and the old size. An append is cut off
// when it failed (fehlgeschlagen); found at an opening, only when its slot
// does not hold the whole new record (a whole one may have been reported
// as stored). Then flushes the file. Returns a result code.
int16_t rueckAnwenden(int fd, const Rueckdatei& r, bool fehlgeschlagen)
{
    const int32_t l = r.satzlaenge;
    if (r.art == rueckAnhang) {
        const int64_t g = groesseVon(fd);
        if (g < 0)
            return dmsFehlerLesen;
        if (g != r.groesse + l)
            return dmsOk;  // not begun (or another size since: nothing of it left)
        if (!fehlgeschlagen) {
            std::vector<uint8_t> neu(static_cast<size_t>(l)), da(static_cast<size_t>(l));
            if (GanzLesen(r.fd, neu.data(), l, rueckKopf) != l || GanzLesen(fd, da.data(), l, r.groesse) != l)
                return dmsFehlerLesen;
            if (neu == da)
                return dmsOk;  // the record is whole: the append is done
        }
        if (laengeSetzen(fd, off_t(r.groesse)) != 0)
            return dmsFehlerSchreiben;
    } else {
        if (laengeSetzen(fd, off_t(r.groesse)) != 0)
            return dmsFehlerSchreiben;
        std::vector<uint8_t> puffer(size_t(std::min(blockGroesse(l), r.laenge)));
        for (int64_t i = 0; i < r.laenge;) {
            const int64_t n = std::min(int64_t(puffer.size()), r.laenge - i);
            if (GanzLesen(r.fd, puffer.data(), n, rueckKopf + i) != n)
                return dmsFehlerLesen;
            if (!schreibenGanz(fd, puffer.data(), n, r.anfang + i))
                return dmsFehlerSchreiben;
            i += n;
        }
    }
    return datenSichern(fd) == 0 ? dmsOk : dmsFehlerSchreiben;
}

// Voids the rollback file's header once the operation is done (or taken
// back) and the record file is on disk; with sichern the voiding is flushed,
// so that no later opening can take the operation back. When that fails the
// header is written again and 5 returned.
int16_t rueckAufgeben(Rueckdatei& r, bool sichern)
{
    if (!schreibenGanz(r.fd, leererKopf, rueckKopf, 0) || (sichern && datenSichern(r.fd) != 0)) {
        schreibenGanz(r.fd, r.kopf, rueckKopf, 0);
        return dmsFehlerSchreiben;
    }
    return dmsOk;
}

// Takes a failed operation back through its rollback file. Should that
// fail too, the rollback file stays, and the next operation on the file or
// the next opening tries again before anything else.
void rueckZurueckspielen(tDmsDatei& d, Rueckdatei& r)
{
    if (rueckAnwenden(fdVon(d), r, true) == dmsOk && rueckAufgeben(r, r.art == rueckBereich) == dmsOk) {
        if (r.art == rueckAnhang)
            d.Datei->RueckUngesichert = true;
        return;
    }
    d.Datei->Rueckstand = true;
}

enum class Rueckzustand { vollstaendig, unvollstaendig, unlesbar };

// Reads and checks the header and the checksum of an open rollback file.
// Bytes behind the kept ones (left by an earlier, longer operation) do not
// count.
Rueckzustand rueckLesen(Rueckdatei& r)
{
    const int64_t g = groesseVon(r.fd);
    if (g < 0)
        return Rueckzustand::unlesbar;
    const int64_t k = GanzLesen(r.fd, r.kopf, rueckKopf, 0);
    if (k < 0)
        return Rueckzustand::unlesbar;
    if (k != rueckKopf || std::memcmp(r.kopf, rueckKennung, sizeof rueckKennung) != 0)
        return Rueckzustand::unvollstaendig;
    r.art = lies32(r.kopf + 8);
    r.satzlaenge = lies32(r.kopf + 12);
    r.anfang = int64_t(lies64(r.kopf + 16));
    r.groesse = int64_t(lies64(r.kopf + 24));
    r.laenge = int64_t(lies64(r.kopf + 32));
    bool passend = r.satzlaenge > 0 && r.satzlaenge <= 65535 && r.laenge >= 0 && r.laenge <= g - rueckKopf &&
        passtIn32(r.groesse) && r.anfang >= 0;
    if (r.art == rueckBereich)
        passend = passend && r.anfang <= r.groesse && r.laenge <= r.groesse - r.anfang;
    else
        passend = passend && r.art == rueckAnhang && r.anfang == r.groesse && r.laenge == r.satzlaenge;
    if (!passend)
        return Rueckzustand::unvollstaendig;
    Pruefsumme summe;
    summe.dazu(r.kopf, 40);
    std::vector<uint8_t> puffer(size_t(std::min(blockBytes, r.laenge)));
    for (int64_t i = 0; i < r.laenge;) {
        const int64_t n = std::min(int64_t(puffer.size()), r.laenge - i);
        if (GanzLesen(r.fd, puffer.data(), n, rueckKopf + i) != n)
            return Rueckzustand::unlesbar;
        summe.dazu(puffer.data(), size_t(n));
        i += n;
    }
    return summe.wert() == lies64(r.kopf + 40) ? Rueckzustand::vollstaendig : Rueckzustand::unvollstaendig;
}

// Looks for the rollback file of an open record file: a complete one is
// put back, then voided; the rollback file is then removed. Returns a
// result code; on failure a complete rollback file stays for the next try.
int16_t rueckNachholen(tDmsDatei& d)
{
    tDmsOffeneDatei& o = *d.Datei;
    const std::string pfad = DmsRueckdatei(d.Dateiname);
    Rueckdatei r;
    r.fd = dateiSys.open(pfad.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (r.fd < 0)
        return errno == ENOENT ? dmsOk : dmsFehlerLesen;
    int16_t fehler = dmsOk;
    switch (rueckLesen(r)) {
    case Rueckzustand::unvollstaendig: break;  // its operation had not begun to change the record file, or was done
    case Rueckzustand::unlesbar: fehler = dmsFehlerLesen; break;
    case Rueckzustand::vollstaendig:
        fehler = rueckAnwenden(fdVon(d), r, false);
        if (fehler == dmsOk)
            fehler = rueckAufgeben(r, true);
        if (fehler == dmsOk)
            o.RueckUngesichert = o.VorOrtUngesichert = false;
        break;
    }
    dateiSys.close(r.fd);
    if (fehler != dmsOk)
        return fehler;
    o.Rueckstand = false;
    if (o.RueckFd < 0)
        dateiSys.unlink(pfad.c_str());  // a void one left behind: made again when needed
    return dmsOk;
}

// A reader's view of the rollback file beside its record file: a complete
// one is kept open and read over the record file (sichtLesen); any other
// is passed over, and nothing of it is ever changed. Returns a result code;
// a rollback file that cannot be read gives 4.
int16_t ueberlagerungSuchen(tDmsDatei& d)
{
    tDmsOffeneDatei& o = *d.Datei;
    if (o.UeberFd >= 0)
        dateiSys.close(o.UeberFd);
    o.UeberFd = -1;
    Rueckdatei r;
    r.fd = dateiSys.open(DmsRueckdatei(d.Dateiname).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (r.fd < 0)
        return errno == ENOENT ? dmsOk : dmsFehlerLesen;
    struct stat st {};
    Rueckzustand z = Rueckzustand::unlesbar;
    if (dateiSys.fstat(r.fd, &st) == 0 && S_ISREG(st.st_mode))
        z = rueckLesen(r);
    bool behalten = false;
    if (z == Rueckzustand::vollstaendig) {
        const int32_t l = r.satzlaenge;
        const int64_t g = groesseVon(o.fd);
        if (g < 0) {
            z = Rueckzustand::unlesbar;
        } else if (r.art == rueckBereich) {
            behalten = true;
        } else if (g == r.groesse + l) {
            // An append: done when its slot holds the whole new record.
            std::vector<uint8_t> neu(static_cast<size_t>(l)), da(static_cast<size_t>(l));
            if (GanzLesen(r.fd, neu.data(), l, rueckKopf) != l || GanzLesen(o.fd, da.data(), l, r.groesse) != l)
                z = Rueckzustand::unlesbar;
            else
                behalten = neu != da;
            r.laenge = 0;  // the file ends before the slot; nothing kept to read
        }
    }
    if (!behalten) {
        dateiSys.close(r.fd);
        return z == Rueckzustand::unlesbar ? dmsFehlerLesen : dmsOk;
    }
    o.UeberFd = r.fd;
    o.UeberAnfang = r.anfang;
    o.UeberLaenge = r.laenge;
    o.UeberGroesse = r.groesse;
    return dmsOk;
}

int64_t sichtGroesse(const tDmsDatei& d)
{
    const int64_t g = groesseVon(fdVon(d));
    if (g < 0 || !d.Datei || d.Datei->UeberFd < 0)
        return g;
    return d.Datei->UeberGroesse;
}

int64_t sichtLesen(const tDmsDatei& d, void* ziel, int64_t n, int64_t stelle)
{
    const tDmsOffeneDatei* o = d.Datei.get();
    if (!o || o->UeberFd < 0)
        return GanzLesen(fdVon(d), ziel, n, stelle);
    // The old size; the kept bytes from the rollback file, the others from
    // the record file (zero where it has become shorter, as putting the
    // rollback file back would leave them).
    n = std::max<int64_t>(0, std::min(n, o->UeberGroesse - stelle));
    auto* p = static_cast<uint8_t*>(ziel);
    const int64_t kAnfang = o->UeberAnfang, kEnde = o->UeberAnfang + o->UeberLaenge;
    for (int64_t i = 0; i < n;) {
        const int64_t s = stelle + i;
        if (s >= kAnfang && s < kEnde) {
            const int64_t m = std::min(n - i, kEnde - s);
            if (GanzLesen(o->UeberFd, p + i, m, rueckKopf + (s - kAnfang)) != m)
                return -1;
            i += m;
            continue;
        }
        const int64_t m = std::min(n - i, s < kAnfang ? kAnfang - s : n - i);
        const int64_t r = GanzLesen(o->fd, p + i, m, s);
        if (r < 0)
            return -1;
        std::memset(p + i + r, 0, size_t(m - r));
        i += m;
    }
    return n;
}

// A file that is made empty loses a rollback file left beside it.
bool rueckVerwerfen(const std::string& datei)
{
    if (dateiSys.unlink(DmsRueckdatei(datei).c_str()) == 0)
        return OrdnerSichern(datei);
    return errno == ENOENT;
}

// Changes the bytes [anfang, ende) of the file (groesse bytes long) through
// aendern under a rollback file that keeps them: the rollback file is on
// disk before the first byte changes, and the changed file is on disk
// before the rollback file is voided. When aendern or a flush fails, the
// file is put back as it was.
template <typename Aenderung>
int16_t geschuetzt(tDmsDatei& d, int64_t anfang, int64_t ende, int64_t groesse, Aenderung aendern)
{
    Rueckdatei r;
    if (int16_t fehler = rueckAnlegen(d, r, rueckBereich, anfang, ende, groesse, nullptr, true))
        return fehler;
    int16_t fehler = aendern();
    if (fehler == dmsOk && datenSichern(fdVon(d)) != 0)
        fehler = dmsFehlerSchreiben;
    if (fehler == dmsOk)
        fehler = rueckAufgeben(r, true);
    if (fehler != dmsOk) {
        rueckZurueckspielen(d, r);
        return fehler;
    }
    // The flush took every earlier write of the file along.
    d.Datei->Ungesichert = false;
    return dmsOk;
}

// ---------------------------------------------------------------------------

// Moves the records in [von, bis) one slot towards the end, in blocks from
// the last one backwards.
int16_t nachHinten(tDmsDatei& d, int64_t von, int64_t bis)
{
    const int32_t l = d.Satzlaenge;
    const int64_t block = blockGroesse(l);
    std::vector<uint8_t> puffer(size_t(std::min(block, std::max<int64_t>(bis - von, 0))));
    for (int64_t ende = bis; ende > von;) {
        const int64_t anfang = std::max(von, ende - block);
        const int64_t n = ende - anfang;
        if (GanzLesen(fdVon(d), puffer.data(), n, anfang) != n)
            return dmsFehlerLesen;
        if (!schreibenGanz(fdVon(d), puffer.data(), n, anfang + l))
            return dmsFehlerSchreiben;
        vorausSchreiben(fdVon(d), anfang + l, n);
        ende = anfang;
    }
    return dmsOk;
}

// Moves the records in [von, bis) one slot towards the start, in blocks
// from the first one forwards.
int16_t nachVorne(tDmsDatei& d, int64_t von, int64_t bis)
{
    const int32_t l = d.Satzlaenge;
    const int64_t block = blockGroesse(l);
    std::vector<uint8_t> puffer(size_t(std::min(block, std::max<int64_t>(bis - von, 0))));
    for (int64_t anfang = von; anfang < bis;) {
        const int64_t n = std::min(block, bis - anfang);
        if (GanzLesen(fdVon(d), puffer.data(), n, anfang) != n)
            return dmsFehlerLesen;
        if (!schreibenGanz(fdVon(d), puffer.data(), n, anfang - l))
            return dmsFehlerSchreiben;
        // Not the last block: the cut of a deletion that follows would wait
        // for its last page to reach the disk.
        if (anfang + n < bis)
            vorausSchreiben(fdVon(d), anfang - l, n);
        anfang += n;
    }
    return dmsOk;
}

// A record written where the caller says (dmsSchreiben, dmsKopfSchreiben,
// dmsZurueckschreiben, and a rewrite within one page); first the voiding of
// an append's rollback file is flushed, if that is still to do. Within one
// page it is one write, which a kill cannot tear. Across a page boundary its
// old bytes (those within the file) and the old size go to the rollback
// file first, which is voided again after the write. None of this is
// flushed: a kill leaves the page cache as it was, so the rollback file
// guards against it, and these writes stay cheap (recalculation and posting
// rewrite balances often); dmsSichern makes them durable.
int16_t vorOrtSchreiben(tDmsDatei& d, int64_t stelle, const uint8_t* satz)
{
    if (!rueckVoidGesichert(d))
        return dmsFehlerSchreiben;
    const int32_t l = d.Satzlaenge;
    if (!ueberSeiten(stelle, l))
        return satzSchreiben(d, stelle, satz) ? dmsOk : dmsFehlerSchreiben;
    const int64_t groesse = groesseVon(fdVon(d));
    if (groesse < 0)
        return dmsFehlerSchreiben;
    Rueckdatei r;
    if (int16_t fehler = rueckAnlegen(d, r, rueckBereich, std::min(stelle, groesse), std::min(stelle + l, groesse),
                                      groesse, nullptr, false))
        return fehler;
    int16_t fehler = satzSchreiben(d, stelle, satz) ? dmsOk : dmsFehlerSchreiben;
    if (fehler == dmsOk)
        fehler = rueckAufgeben(r, false);
    if (fehler != dmsOk) {
        rueckZurueckspielen(d, r);
        return fehler;
    }
    d.Datei->VorOrtUngesichert = true;
    return dmsOk;
}

// Flushes the record file, when it was written since its last flush (a
// moving operation flushes it itself), then, when a write since voided
// the rollback file without flushing it, the rollback file: after that no
// opening can take back a write that came before. The record file goes
// first, so that a power failure between the two finds either both on disk
// or a complete rollback file that puts the guarded record back whole.
int16_t sichern(tDmsDatei& d)
{
    if (fdVon(d) < 0)
        return dmsFehlerSchreiben;
    tDmsOffeneDatei& o = *d.Datei;
    // A failed operation that could not be taken back is put right first.
    if (o.Rueckstand)
        if (int16_t r = rueckNachholen(d))
            return r;
    if (o.Ungesichert && datenSichern(o.fd) != 0)
        return dmsFehlerSchreiben;
    o.Ungesichert = false;
    if (o.RueckUngesichert || o.VorOrtUngesichert) {
        if (o.RueckFd >= 0 && datenSichern(o.RueckFd) != 0)
            return dmsFehlerSchreiben;
        o.RueckUngesichert = false;
        o.VorOrtUngesichert = false;
    }
    return dmsOk;
}

// Writes satz over the record at stelle: one write when it lies within one
// page, under a rollback file when it does not.
int16_t ersetzen(tDmsDatei& d, int64_t stelle, const uint8_t* satz)
{
    if (!ueberSeiten(stelle, d.Satzlaenge))
        return vorOrtSchreiben(d, stelle, satz);
    const int64_t groesse = groesseVon(fdVon(d));
    if (groesse < stelle + d.Satzlaenge)
        return dmsFehlerLesen;
    return geschuetzt(d, stelle, stelle + d.Satzlaenge, groesse,
                      [&] { return satzSchreiben(d, stelle, satz) ? dmsOk : dmsFehlerSchreiben; });
}

// Appends satz at the end (groesse). The write overwrites nothing; where it
// crosses a page boundary, a kill could leave part of it, so the file is
// first grown by the record and an (unflushed) rollback file names the old
// size and the new record: an opening that finds the slot not holding it
// cuts the slot off again.
int16_t anhaengen(tDmsDatei& d, int64_t groesse, const uint8_t* satz)
{
    const int32_t l = d.Satzlaenge;
    const int fd = fdVon(d);
    if (!ueberSeiten(groesse, l)) {
        if (!satzSchreiben(d, groesse, satz)) {
            laengeSetzen(fd, off_t(groesse));
            return dmsFehlerSchreiben;
        }
        return dmsOk;
    }
    Rueckdatei r;
    if (int16_t fehler = rueckAnlegen(d, r, rueckAnhang, groesse, groesse, groesse, satz, false))
        return fehler;
    int16_t fehler = dmsFehlerSchreiben;
    if (laengeSetzen(fd, off_t(groesse + l)) == 0 && satzSchreiben(d, groesse, satz))
        fehler = rueckAufgeben(r, false);
    if (fehler != dmsOk)
        rueckZurueckspielen(d, r);
    else
        d.Datei->RueckUngesichert = true;
    return fehler;
}

// Removes the record at stelle from a file of the given size: the later
// records move one slot towards the start, then the file is cut by one
// record.
int16_t satzEntfernen(tDmsDatei& d, int64_t stelle, int64_t groesse)
{
    const int32_t l = d.Satzlaenge;
    const int fd = fdVon(d);
    auto abschneiden = [&]() -> int16_t {
        if (laengeSetzen(fd, off_t(groesse - l)) != 0)
            return dmsFehlerSchreiben;
        d.Datei->Zeiger = groesse - l;
        return dmsOk;
    };
    if (stelle + l >= groesse)  // the last record: only the cut, which is whole or not done
        return rueckVoidGesichert(d) ? abschneiden() : int16_t(dmsFehlerSchreiben);
    return geschuetzt(d, stelle, groesse, groesse, [&]() -> int16_t {
        if (int16_t r = nachVorne(d, stelle + l, groesse))
            return r;
        return abschneiden();
    });
}

// The file as the insertion algorithm sees it: all records, or all but the
// one at offset ohne (when a record is being moved to a new key).
struct Ansicht {
    tDmsDatei& d;
    int64_t ohne;     // physical offset of the left-out record, or -1
    int64_t groesse;  // size of the file as seen

    int64_t physisch(int64_t stelle) const { return ohne >= 0 && stelle >= ohne ? stelle + d.Satzlaenge : stelle; }

    // Reads n bytes of whole records from offset stelle of the view.
    bool lesen(int64_t stelle, uint8_t* ziel, int64_t n) const
    {
        if (ohne >= 0 && stelle < ohne && stelle + n > ohne) {
            int64_t vorn = ohne - stelle;
            return GanzLesen(fdVon(d), ziel, vorn, stelle) == vorn &&
                GanzLesen(fdVon(d), ziel + vorn, n - vorn, ohne + d.Satzlaenge) == n - vorn;
        }
        return GanzLesen(fdVon(d), ziel, n, physisch(stelle)) == n;
    }
};

// Finds where a record with the key of carry lands: the probes of step 4,
// then the scan from their start up to the first record whose key is greater.
// Returns a result code; on success landung is the offset in the view.
int16_t landungSuchen(const Ansicht& a, int32_t position, const uint8_t* carry, int64_t& landung)
{
    const int32_t l = a.d.Satzlaenge;
    const int64_t groesse = a.groesse;
    const int64_t last = groesse - l;
    const int64_t mid = ((groesse / l) / 2) * l;
    int64_t pos = position;
    if (pos >= groesse || pos % l != 0)
        pos = 0;
    const int64_t hi = std::max(pos, mid);
    const int64_t lo = std::min(pos, mid);

    std::vector<uint8_t> probe(static_cast<size_t>(l));
    bool probeGueltig = false;  // probe holds the record at start
    int64_t start = last;
    if (last > 0) {
        if (!a.lesen(last, probe.data(), l))
            return dmsFehlerLesen;
        probeGueltig = true;
        if (vergleich(probe.data(), carry, l) > 0) {
            start = hi;
            probeGueltig = false;
            if (hi > 0) {
                if (!a.lesen(hi, probe.data(), l))
                    return dmsFehlerLesen;
                probeGueltig = true;
                if (vergleich(probe.data(), carry, l) > 0) {
                    start = lo;
                    probeGueltig = false;
                    if (lo > 0) {
                        if (!a.lesen(lo, probe.data(), l))
                            return dmsFehlerLesen;
                        probeGueltig = true;
                        if (vergleich(probe.data(), carry, l) > 0) {
                            start = 0;
                            probeGueltig = false;
                        }
                    }
                }
            }
        }
    }
    if (start < 0)
        start = 0;

    // Scan. The probe already read the record at start, if any.
    auto pruefen = [&](const uint8_t* satz, int64_t cur, bool& fertig) -> int16_t {
        int c = vergleich(satz, carry, l);
        if (a.d.Eindeutig && c == 0)
            return dmsFehlerVorhanden;
        if (c > 0) {
            landung = cur;
            fertig = true;
        }
        return dmsOk;
    };
    bool fertig = false;
    int64_t cur = start;
    if (probeGueltig && cur < groesse) {
        if (int16_t r = pruefen(probe.data(), cur, fertig))
            return r;
        if (fertig)
            return dmsOk;
        cur += l;
    }
    const int64_t block = blockGroesse(l);
    int64_t schritt = std::min<int64_t>(block, 16 * int64_t(l));
    std::vector<uint8_t> puffer;
    while (cur < groesse) {
        int64_t n = std::min(schritt, groesse - cur);
        puffer.resize(size_t(n));
        if (!a.lesen(cur, puffer.data(), n))
            return dmsFehlerLesen;
        for (int64_t i = 0; i < n; i += l) {
            if (int16_t r = pruefen(puffer.data() + i, cur + i, fertig))
                return r;
            if (fertig)
                return dmsOk;
        }
        cur += n;
        schritt = std::min(block, schritt * 2);
    }
    landung = groesse;
    return dmsOk;
}

// Inserts satz at the physical offset stelle of a file of the given size:
// the file grows by one record, the records from stelle on move one slot
// towards the end, the new record is written into the slot made free.
int16_t einfuegenBei(tDmsDatei& d, int64_t stelle, int64_t groesse, const uint8_t* satz)
{
    if (stelle >= groesse)
        return anhaengen(d, groesse, satz);
    return geschuetzt(d, stelle, groesse, groesse, [&]() -> int16_t {
        if (laengeSetzen(fdVon(d), off_t(groesse + d.Satzlaenge)) != 0)
            return dmsFehlerSchreiben;
        if (int16_t r = nachHinten(d, stelle, groesse))
            return r;
        return satzSchreiben(d, stelle, satz) ? dmsOk : dmsFehlerSchreiben;
    });
}

int16_t einfuegen(tDmsDatei& d)
{
    const int32_t l = d.Satzlaenge;
    int64_t groesse = groesseVon(fdVon(d));
    if (groesse < 0 || groesse % l != 0 || !passtIn32(groesse + l))
        return dmsFehlerSchreiben;
    std::vector<uint8_t> carry(d.Puffer, d.Puffer + l);
    Ansicht a{d, -1, groesse};
    int64_t landung = 0;
    if (int16_t r = landungSuchen(a, d.Position, carry.data(), landung))
        return r;
    if (int16_t r = einfuegenBei(d, landung, groesse, carry.data()))
        return r;
    d.Position = int32_t(landung);
    return dmsOk;
}

// Moves the record at Position to the place of its (changed) key. Only the
// records between its old and its new place move, one slot each; the file
// keeps its size. The result is the file that deleting and then inserting
// would give.
int16_t umsortieren(tDmsDatei& d)
{
    const int32_t l = d.Satzlaenge;
    int64_t groesse = groesseVon(fdVon(d));
    const int64_t alt = d.Position;
    if (groesse < 0 || groesse % l != 0 || !passtIn32(groesse + l))
        return dmsFehlerSchreiben;
    if (alt % l != 0 || alt + l > groesse)
        return dmsFehlerLesen;
    std::vector<uint8_t> carry(d.Puffer, d.Puffer + l);
    Ansicht a{d, alt, groesse - l};
    int64_t landung = 0;  // offset in the file without the old record
    if (int16_t r = landungSuchen(a, d.Position, carry.data(), landung))
        return r;
    const uint8_t* neu = carry.data();
    int16_t r;
    if (landung == alt) {
        // Same neighbours: rewritten in place.
        r = ersetzen(d, alt, neu);
    } else if (landung < alt) {
        // The records from the new place up to the old one move on by one.
        r = geschuetzt(d, landung, alt + l, groesse, [&]() -> int16_t {
            if (int16_t e = nachHinten(d, landung, alt))
                return e;
            return satzSchreiben(d, landung, neu) ? dmsOk : dmsFehlerSchreiben;
        });
    } else {
        // The records after the old place up to the new one move back by one.
        r = geschuetzt(d, alt, landung + l, groesse, [&]() -> int16_t {
            if (int16_t e = nachVorne(d, alt + l, landung + l))
                return e;
            return satzSchreiben(d, landung, neu) ? dmsOk : dmsFehlerSchreiben;
        });
    }
    if (r != dmsOk)
        return r;
    d.Position = int32_t(landung);
    return dmsOk;
}

int16_t loeschen(tDmsDatei& d)
{
    const int32_t l = d.Satzlaenge;
    int64_t groesse = groesseVon(fdVon(d));
    if (groesse < 0 || groesse % l != 0)
        return dmsFehlerLesen;
    if (d.Position % l != 0 || int64_t(d.Position) + l > groesse)
        return dmsFehlerLesen;
    // The record that then stands at Position is read first, from its
    // place behind: a read that fails leaves the file as it is.
    std::vector<uint8_t> folgender(static_cast<size_t>(l), 0);
    const bool hatFolgenden = int64_t(d.Position) + 2 * int64_t(l) <= groesse;
    if (hatFolgenden && GanzLesen(fdVon(d), folgender.data(), l, int64_t(d.Position) + l) != l)
        return dmsFehlerLesen;
    if (int16_t r = satzEntfernen(d, d.Position, groesse))
        return r;
    std::memcpy(d.Puffer, folgender.data(), size_t(l));
    if (hatFolgenden)
        d.Datei->Zeiger = int64_t(d.Position) + l;
    return dmsOk;
}

// Sequential search from record 0 (or from ab) for the first record whose
// key is not less than (gleich: equal to) the key in the buffer.
int16_t suchen(tDmsDatei& d, bool gleich, int64_t ab)
{
    const int32_t l = d.Satzlaenge;
    int64_t groesse = sichtGroesse(d);
    if (groesse < 0)
        return dmsFehlerLesen;
    std::vector<uint8_t> schluessel(d.Puffer, d.Puffer + l);
    const int64_t block = blockGroesse(l);
    int64_t schritt = std::min<int64_t>(block, 16 * int64_t(l));
    std::vector<uint8_t> puffer;
    for (int64_t cur = ab; cur + l <= groesse;) {
        int64_t n = std::min(schritt, (groesse - cur) / l * l);
        puffer.resize(size_t(n));
        if (sichtLesen(d, puffer.data(), n, cur) != n)
            return dmsFehlerLesen;
        for (int64_t i = 0; i < n; i += l) {
            int c = vergleich(puffer.data() + i, schluessel.data(), l);
            if (c < 0)
                continue;
            if (gleich && c != 0)
                return dmsFehlerNichtGefunden;
            std::memcpy(d.Puffer, puffer.data() + i, size_t(l));
            d.Position = int32_t(cur + i);
            d.Datei->Zeiger = cur + i + l;
            return dmsOk;
        }
        cur += n;
        schritt = std::min(block, schritt * 2);
    }
    return dmsFehlerNichtGefunden;
}

int16_t oeffnen(tDmsDatei& d, int flags, int16_t fehler)
{
    // A file made here gets the rights of a new file of the books, whatever
    // the umask takes away; one that is there keeps its own.
    struct stat vorher {};
    const bool neu = (flags & O_CREAT) && dateiSys.stat(d.Dateiname.c_str(), &vorher) != 0 && errno == ENOENT;
    const mode_t rechte = NeueDateiRechte(d.Dateiname);
    int fd = dateiSys.open(d.Dateiname.c_str(), flags | O_CLOEXEC, rechte);
    if (fd < 0)
        return fehler;
    struct stat st {};
    if (dateiSys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        dateiSys.close(fd);
        return fehler;
    }
    if (neu)
        dateiSys.fchmod(fd, rechte);
    d.Datei = std::make_shared<tDmsOffeneDatei>();
    d.Datei->fd = fd;
    d.Position = 0;
    d.Offen = true;
    return dmsOk;
}

int16_t schliessen(tDmsDatei& d);

// Opens an existing record file; a rollback file found beside it is put
// back first. A file that cannot be put right is not opened (3). A reader's
// is opened for reading only and reads over a complete rollback file
// instead.
int16_t vorhandeneOeffnen(tDmsDatei& d, int16_t fehler)
{
    // For reading only without waiting: a FIFO under the name would block
    // the opening itself (it is refused as no regular file).
    if (int16_t r = oeffnen(d, d.NurLesen ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_RDWR, fehler))
        return r;
    if (d.NurLesen) {
        d.Datei->UeberStand = d.Datei->Sperre ? d.Datei->Sperre->Stand() : 0;
        if (ueberlagerungSuchen(d) != dmsOk) {
            schliessen(d);
            return dmsFehlerOeffnen;
        }
        return dmsOk;
    }
    if (rueckNachholen(d) != dmsOk) {
        schliessen(d);
        return dmsFehlerOeffnen;
    }
    return dmsOk;
}

// Creates a record file, or empties an existing one, and removes a
// rollback file left beside it.
int16_t neuOeffnen(tDmsDatei& d)
{
    if (int16_t r = oeffnen(d, O_RDWR | O_CREAT, dmsFehlerOeffnen))
        return r;
    if (!rueckVerwerfen(d.Dateiname) || laengeSetzen(fdVon(d), 0) != 0) {
        schliessen(d);
        return dmsFehlerOeffnen;
    }
    d.Datei->Ungesichert = true;
    return dmsOk;
}

// Closes the rollback file of a record file and removes it, unless a
// failed operation still needs it.
void rueckSchliessen(tDmsOffeneDatei& o)
{
    if (o.RueckFd < 0)
        return;
    dateiSys.close(o.RueckFd);
    o.RueckFd = -1;
    if (!o.Rueckstand)
        dateiSys.unlink(o.RueckPfad.c_str());
}

int16_t schliessen(tDmsDatei& d)
{
    int16_t r = dmsOk;
    if (d.Datei) {
        rueckSchliessen(*d.Datei);
        if (d.Datei->UeberFd >= 0)
            dateiSys.close(d.Datei->UeberFd);
        d.Datei->UeberFd = -1;
    }
    if (d.Offen && d.Datei && d.Datei->fd >= 0) {
        if (dateiSys.close(d.Datei->fd) != 0)
            r = dmsFehlerSchliessen;
        d.Datei->fd = -1;
    }
    d.Datei.reset();
    d.Offen = false;
    return r;
}

bool dateiVorhanden(const std::string& name)
{
    struct stat st {};
    if (dateiSys.stat(name.c_str(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

// The class of an operation code: the code below 10, else its tens.
// Classes 2 to 5 (codes 2 to 5 and 20 to 59) work on the records of an
// open file; class 6 closes it (6) or flushes it (60).
int klasseVon(int16_t code) { return code < 10 ? code : code / 10; }
bool mitSaetzen(int klasse) { return klasse >= 2 && klasse <= 5; }

bool brauchtSaetze(int16_t code)
{
    switch (code) {
    case dmsInit:
    case dmsSchliessen:
    case dmsVernichten:
    case dmsOeffnen:
    case dmsOeffnenGleich:
    case dmsOeffnenFragen:
    case dmsNeu:
    case dmsNeuGleich:
    case dmsAnfang:
    case dmsPositionieren:
    case dmsGroesse:
    case dmsSichern: return false;
    default: return true;
    }
}

// The operations that may write the record file.
bool schreibend(int16_t code)
{
    switch (code) {
    case dmsSchreiben:
    case dmsLoeschen:
    case dmsKopfSchreiben:
    case dmsZurueckschreiben:
    case dmsEinfuegen:
    case dmsUmsortieren:
    case dmsAnhaengen:
    case dmsAendern:
    case dmsLeeren: return true;
    default: return false;
    }
}

// The operations that read the file's records or size.
bool liest(int16_t code)
{
    switch (code) {
    case dmsLesen:
    case dmsErster:
    case dmsAktuell:
    case dmsNaechster:
    case dmsVoriger:
    case dmsLetzter:
    case dmsSuchenAb:
    case dmsSuchen:
    case dmsSuchenWeiter:
    case dmsGroesse: return true;
    default: return false;
    }
}

// Whether an operation on a file with the locks of its client takes the
// operation lock, and of which kind: every read of a reader (shared), every
// write of the holder and the putting back of an operation that could not
// be taken back (exclusive).
tDmsSperre* vorgangssperre(int16_t code, const tDmsDatei& d, bool& schreiben)
{
    schreiben = false;
    if (!d.Offen || !d.Datei || !d.Datei->Sperre)
        return nullptr;
    if (d.NurLesen)
        return liest(code) ? d.Datei->Sperre : nullptr;
    schreiben = true;
    const int klasse = klasseVon(code);
    const bool nachholen = d.Datei->Rueckstand && (mitSaetzen(klasse) || klasse == klasseVon(dmsSichern));
    return schreibend(code) || nachholen ? d.Datei->Sperre : nullptr;
}

// A reader under an operation lock taken anew looks for a complete rollback
// file again: the holder that left it may be gone, or a new one may have
// put it back.
int16_t sichtAuffrischen(tDmsDatei& d)
{
    tDmsOffeneDatei& o = *d.Datei;
    if (!d.NurLesen || !o.Sperre || o.UeberStand == o.Sperre->Stand())
        return dmsOk;
    o.UeberStand = o.Sperre->Stand();
    return ueberlagerungSuchen(d);
}

int16_t ausfuehren(int16_t code, tDmsDatei& d)
{
    if (brauchtSaetze(code) && (d.Satzlaenge <= 0 || d.Puffer == nullptr))
        return dmsFehlerFunktion;
    const int32_t l = d.Satzlaenge;
    // A reader's file is never written, made, emptied or erased.
    if (d.NurLesen && (schreibend(code) || code == dmsNeu || code == dmsNeuGleich || code == dmsVernichten))
        return code == dmsVernichten ? dmsFehlerVernichten : schreibend(code) ? dmsFehlerSchreiben : dmsFehlerOeffnen;
    if (schreibend(code) && d.Datei)
        d.Datei->Ungesichert = true;
    switch (code) {
    case dmsInit: d = tDmsDatei{}; return dmsOk;
    case dmsLesen: {
        int64_t stelle = d.Datei->Zeiger;
        if (!satzLesen(d, stelle, d.Puffer))
            return dmsFehlerLesen;
        d.Position = int32_t(stelle);
        return dmsOk;
    }
    case dmsSchreiben: return vorOrtSchreiben(d, d.Datei->Zeiger, d.Puffer);
    case dmsLoeschen: return loeschen(d);
    case dmsAnfang:
        if (fdVon(d) < 0)
            return dmsFehlerPositionieren;
        d.Datei->Zeiger = 0;
        return dmsOk;
    case dmsSchliessen: return schliessen(d);
    case dmsVernichten: {
        int16_t r = schliessen(d);
        if (dateiSys.unlink(d.Dateiname.c_str()) != 0)
            return dmsFehlerVernichten;
        dateiSys.unlink(DmsRueckdatei(d.Dateiname).c_str());
        return r;
    }
    case dmsOeffnen:
    case dmsOeffnenGleich:
        if (d.Offen)
            return dmsOk;
        return vorhandeneOeffnen(d, dmsFehlerNichtVorhanden);
    case dmsOeffnenFragen:
        if (d.Offen)
            return dmsOk;
        if (!dateiVorhanden(d.Dateiname)) {
            if (d.NurLesen)
                return dmsFehlerNichtVorhanden;
            std::string frage = MsgText(200) + " (" + d.Dateiname + ")";
            if (!Boxen().FrageJaNein(frage))
                return dmsAbgelehnt;
            return neuOeffnen(d);
        }
        return vorhandeneOeffnen(d, dmsFehlerOeffnen);
    case dmsNeu:
    case dmsNeuGleich:
        if (d.Offen)
            return dmsOk;
        return neuOeffnen(d);
    case dmsErster:
        if (!satzLesen(d, 0, d.Puffer))
            return dmsFehlerLesen;
        d.Position = 0;
        return dmsOk;
    case dmsAktuell: return satzLesen(d, d.Position, d.Puffer) ? dmsOk : dmsFehlerLesen;
    case dmsNaechster: {
        int64_t groesse = sichtGroesse(d);
        int64_t naechste = int64_t(d.Position) + l;
        if (groesse < 0 || naechste >= groesse)
            return dmsFehlerLetzter;
        std::vector<uint8_t> satz(static_cast<size_t>(l));
        if (!satzLesen(d, naechste, satz.data()))
            return dmsFehlerLetzter;
        std::memcpy(d.Puffer, satz.data(), size_t(l));
        d.Position = int32_t(naechste);
        return dmsOk;
    }
    case dmsVoriger: {
        int64_t vorige = int64_t(d.Position) - l;
        if (vorige < 0)
            return dmsFehlerErster;
        std::vector<uint8_t> satz(static_cast<size_t>(l));
        if (!satzLesen(d, vorige, satz.data()))
            return dmsFehlerLesen;
        std::memcpy(d.Puffer, satz.data(), size_t(l));
        d.Position = int32_t(vorige);
        return dmsOk;
    }
    case dmsLetzter: {
        int64_t groesse = sichtGroesse(d);
        if (groesse < l)
            return dmsFehlerLesen;
        int64_t stelle = groesse - l;
        if (!satzLesen(d, stelle, d.Puffer))
            return dmsFehlerLesen;
        d.Position = int32_t(stelle);
        return dmsOk;
    }
    case dmsSuchenAb: return suchen(d, false, 0);
    case dmsSuchen: return suchen(d, true, 0);
    case dmsSuchenWeiter: {
        // The next record after Position with the buffer's key.
        int64_t ab = (int64_t(d.Position) / l + 1) * l;
        std::vector<uint8_t> alt(d.Puffer, d.Puffer + l);
        int32_t altPos = d.Position;
        int16_t r = suchen(d, true, ab);
        if (r != dmsOk) {
            std::memcpy(d.Puffer, alt.data(), size_t(l));
            d.Position = altPos;
        }
        return r;
    }
    case dmsKopfSchreiben: return vorOrtSchreiben(d, 0, d.Puffer);
    case dmsZurueckschreiben: return vorOrtSchreiben(d, d.Position, d.Puffer);
    case dmsEinfuegen: return einfuegen(d);
    case dmsUmsortieren: return umsortieren(d);
    case dmsAnhaengen: {
        int64_t groesse = groesseVon(fdVon(d));
        if (groesse < 0 || !passtIn32(groesse + l))
            return dmsFehlerSchreiben;
        return anhaengen(d, groesse, d.Puffer);
    }
    case dmsAendern: {
        std::vector<uint8_t> gespeichert(static_cast<size_t>(l));
        if (GanzLesen(fdVon(d), gespeichert.data(), l, d.Position) != l)
            return dmsFehlerLesen;
        if (vergleich(gespeichert.data(), d.Puffer, l) == 0)
            return ersetzen(d, d.Position, d.Puffer);
        return umsortieren(d);
    }
    case dmsLeeren:
        if (!rueckVoidGesichert(d) || laengeSetzen(fdVon(d), off_t(d.Datei->Zeiger)) != 0)
            return dmsFehlerSchreiben;
        std::memset(d.Puffer, 0, size_t(l));
        return dmsOk;
    case dmsPositionieren:
        if (fdVon(d) < 0)
            return dmsFehlerPositionieren;
        d.Datei->Zeiger = d.Position;
        return dmsOk;
    case dmsSichern: return sichern(d);
    case dmsGroesse: {
        int64_t groesse = sichtGroesse(d);
        if (!passtIn32(groesse))
            return dmsFehlerLesen;
        d.Dateigroesse = int32_t(groesse);
        return dmsOk;
    }
    default: return dmsFehlerFunktion;
    }
}

}  // namespace

tDmsGrund DmsGrund;

// ---------------------------------------------------------------------------
// Batches.

namespace {

// What a batch holds before it writes it in parts: beyond this, insertions
// that land before the end, and writes in place, are written as a step.
constexpr int64_t stapelGrenze = int64_t(64) << 20;

std::string schluesselVon(const uint8_t* satz, int32_t l)
{
    const void* null = std::memchr(satz, 0, size_t(l));
    return std::string(reinterpret_cast<const char*>(satz),
                       null ? size_t(static_cast<const uint8_t*>(null) - satz) : size_t(l));
}

}  // namespace

struct tDmsStapel::tZustand {
    tDmsDatei* d = nullptr;
    std::shared_ptr<tDmsOffeneDatei> o;
    bool gueltig = false;
    int32_t l = 0;

    // Insertions held, in the order taken, and whether all of them land
    // behind the last record of the file, in that order (then letzter is
    // the last of them, or of the file: letzterDa).
    std::vector<uint8_t> neu;
    bool angehaengt = true;
    bool letzterBekannt = false, letzterDa = false;
    std::vector<uint8_t> letzter;
    // The keys of the file and of the batch, for a file of unique keys.
    bool schluesselGeladen = false;
    std::unordered_set<std::string> schluessel;
    // Writes in place held, by offset.
    std::map<int64_t, std::vector<uint8_t>> ersetzt;

    // The step under way: its rollback file, the end of the file.
    bool schritt = false;
    Rueckdatei r;
    int64_t ende = 0;
    int32_t imSchritt = 0;  // records of the batch written in it
    int32_t zurueckgenommen = 0;

    int fd() const { return o ? o->fd : -1; }
    int32_t gehalten() const { return int32_t(neu.size() / size_t(l)) + int32_t(ersetzt.size()); }

    // Drops what is held and takes the step back (the file as before it).
    void verwerfen()
    {
        zurueckgenommen = gehalten() + imSchritt;
        neu.clear();
        ersetzt.clear();
        if (schritt && d->Datei == o)
            rueckZurueckspielen(*d, r);
        schritt = false;
        imSchritt = 0;
        letzterBekannt = false;
        schluesselGeladen = false;
        schluessel.clear();
        angehaengt = true;
    }
    int16_t gescheitertMit(int16_t fehler)
    {
        verwerfen();
        return fehler;
    }

    // The size of the file as written, or -1.
    int64_t groesse() const { return schritt ? ende : groesseVon(fd()); }

    // Begins a step that changes the bytes [anfang, g) of the file of size
    // g (none: anfang = g).
    int16_t schrittBeginnen(int64_t anfang, int64_t bis, int64_t g)
    {
        if (o->Rueckstand)
            if (int16_t e = rueckNachholen(*d))
                return e;
        if (int16_t e = rueckAnlegen(*d, r, rueckBereich, anfang, bis, g, nullptr, true))
            return e;
        schritt = true;
        ende = g;
        imSchritt = 0;
        o->Ungesichert = true;
        return dmsOk;
    }

    // Ends the step: the file flushed, then the rollback file voided.
    int16_t schrittBeenden()
    {
        if (!schritt)
            return dmsOk;
        if (datenSichern(fd()) != 0 || rueckAufgeben(r, true) != dmsOk)
            return gescheitertMit(dmsFehlerSchreiben);
        schritt = false;
        imSchritt = 0;
        o->Ungesichert = false;
        return dmsOk;
    }

    // Writes n bytes at stelle within the step.
    bool schreiben(const uint8_t* p, int64_t n, int64_t stelle)
    {
        if (!schreibenGanz(fd(), p, n, stelle))
            return false;
        vorausSchreiben(fd(), stelle, n);
        return true;
    }

    // The insertions held, all behind the end: appended within the step
    // (begun when there is none).
    int16_t anhaengenSchreiben()
    {
        const int64_t n = int64_t(neu.size());
        if (!schritt) {
            const int64_t g = groesseVon(fd());
            if (g < 0 || g % l != 0)
                return gescheitertMit(dmsFehlerSchreiben);
            if (int16_t e = schrittBeginnen(g, g, g))
                return gescheitertMit(e);
        }
        if (!passtIn32(ende + n))
            return gescheitertMit(dmsFehlerSchreiben);
        if (!schreiben(neu.data(), n, ende))
            return gescheitertMit(dmsFehlerSchreiben);
        ende += n;
        imSchritt += int32_t(n / l);
        neu.clear();
        return dmsOk;
    }

    // Offset of the first record of the file (g bytes) whose key is
    // greater than that of satz, or -1 on a read error.
    int64_t obereGrenze(const uint8_t* satz, int64_t g)
    {
        std::vector<uint8_t> probe(static_cast<size_t>(l));
        int64_t lo = 0, hi = g / l;
        while (lo < hi) {
            const int64_t mitte = lo + (hi - lo) / 2;
            if (GanzLesen(fd(), probe.data(), l, mitte * l) != l)
                return -1;
            if (vergleich(probe.data(), satz, l) <= 0)
                lo = mitte + 1;
            else
                hi = mitte;
        }
        return lo * l;
    }

    // The insertions held, landing anywhere: one step that keeps the file
    // from where the first of them lands and writes the records from there
    // anew, the kept ones (read back from the rollback file) and the new
    // ones merged in key order.
    int16_t einfuegenSchreiben()
    {
        if (int16_t e = schrittBeenden())
            return e;
        const int64_t g = groesseVon(fd());
        const size_t n = neu.size() / size_t(l);
        if (g < 0 || g % l != 0 || !passtIn32(g + int64_t(neu.size())))
            return gescheitertMit(dmsFehlerSchreiben);
        std::vector<uint32_t> folge(n);
        for (size_t i = 0; i < n; ++i)
            folge[i] = uint32_t(i);
        auto satz = [&](uint32_t i) { return neu.data() + size_t(i) * size_t(l); };
        std::stable_sort(folge.begin(), folge.end(),
                         [&](uint32_t a, uint32_t b) { return vergleich(satz(a), satz(b), l) < 0; });
        const int64_t anfang = obereGrenze(satz(folge.front()), g);
        if (anfang < 0)
            return gescheitertMit(dmsFehlerLesen);
        if (int16_t e = schrittBeginnen(anfang, g, g))
            return gescheitertMit(e);

        const int64_t block = blockGroesse(l);
        std::vector<uint8_t> ein, aus;
        aus.reserve(size_t(block));
        int64_t gelesen = 0, imEin = 0;  // kept bytes read, and used of ein
        int64_t stelle = anfang;
        bool fehler = false;
        int16_t code = dmsFehlerSchreiben;
        auto alt = [&]() -> const uint8_t* {
            if (imEin < int64_t(ein.size()))
                return ein.data() + imEin;
            const int64_t m = std::min(block, (g - anfang) - gelesen);
            if (m <= 0)
                return nullptr;
            ein.resize(size_t(m));
            if (GanzLesen(r.fd, ein.data(), m, rueckKopf + gelesen) != m) {
                fehler = true;
                code = dmsFehlerLesen;
                return nullptr;
            }
            gelesen += m;
            imEin = 0;
            return ein.data();
        };
        auto ausgeben = [&](const uint8_t* p) {
            aus.insert(aus.end(), p, p + l);
            if (int64_t(aus.size()) >= block) {
                if (!schreiben(aus.data(), int64_t(aus.size()), stelle))
                    fehler = true;
                stelle += int64_t(aus.size());
                aus.clear();
            }
        };
        for (size_t k = 0; k < n && !fehler; ++k) {
            const uint8_t* s = satz(folge[k]);
            for (const uint8_t* a; !fehler && (a = alt()) && vergleich(a, s, l) <= 0; imEin += l)
                ausgeben(a);
            if (!fehler)
                ausgeben(s);
        }
        for (const uint8_t* a; !fehler && (a = alt()); imEin += l)
            ausgeben(a);
        if (!fehler && !aus.empty() && !schreiben(aus.data(), int64_t(aus.size()), stelle))
            fehler = true;
        if (fehler)
            return gescheitertMit(code);
        ende = g + int64_t(neu.size());
        imSchritt += int32_t(n);
        neu.clear();
        letzterBekannt = false;
        angehaengt = true;
        return dmsOk;
    }

    // The writes in place held: one step that keeps the bytes from the
    // first to the last of them; then each block of that range that holds
    // some of them is written at once, its other records as kept.
    int16_t ersetzenSchreiben()
    {
        if (int16_t e = schrittBeenden())
            return e;
        const int64_t g = groesseVon(fd());
        const int64_t von = ersetzt.begin()->first, bis = ersetzt.rbegin()->first + l;
        if (g < 0 || bis > g)
            return gescheitertMit(dmsFehlerSchreiben);
        if (int16_t e = schrittBeginnen(von, bis, g))
            return gescheitertMit(e);
        const int64_t block = blockGroesse(l);
        std::vector<uint8_t> aus;
        for (auto it = ersetzt.begin(); it != ersetzt.end();) {
            const int64_t anfang = von + (it->first - von) / block * block;
            const int64_t n = std::min(block, bis - anfang);
            aus.resize(size_t(n));
            if (GanzLesen(r.fd, aus.data(), n, rueckKopf + (anfang - von)) != n)
                return gescheitertMit(dmsFehlerLesen);
            for (; it != ersetzt.end() && it->first < anfang + n; ++it)
                std::memcpy(aus.data() + (it->first - anfang), it->second.data(), size_t(l));
            if (!schreiben(aus.data(), n, anfang))
                return gescheitertMit(dmsFehlerSchreiben);
        }
        imSchritt += int32_t(ersetzt.size());
        ersetzt.clear();
        return dmsOk;
    }

    // Writes what is held and ends the step.
    int16_t abschliessen()
    {
        int16_t e = dmsOk;
        if (!ersetzt.empty())
            e = ersetzenSchreiben();
        else if (!neu.empty())
            e = angehaengt ? anhaengenSchreiben() : einfuegenSchreiben();
        if (e != dmsOk)
            return e;
        return schrittBeenden();
    }

    // The last record of the file as written, into letzter.
    int16_t letzterLaden()
    {
        const int64_t g = groesse();
        if (g < 0)
            return dmsFehlerLesen;
        letzter.assign(size_t(l), 0);
        letzterDa = g >= l;
        if (letzterDa && GanzLesen(fd(), letzter.data(), l, g - l) != l)
            return dmsFehlerLesen;
        letzterBekannt = true;
        return dmsOk;
    }

    // The keys of the file as written, for a file of unique keys.
    int16_t schluesselLaden()
    {
        const int64_t g = groesse();
        if (g < 0)
            return dmsFehlerLesen;
        schluessel.clear();
        const int64_t block = blockGroesse(l);
        std::vector<uint8_t> puffer;
        for (int64_t stelle = 0; stelle + l <= g;) {
            const int64_t m = std::min(block, (g - stelle) / l * l);
            puffer.resize(size_t(m));
            if (GanzLesen(fd(), puffer.data(), m, stelle) != m)
                return dmsFehlerLesen;
            for (int64_t i = 0; i < m; i += l)
                schluessel.insert(schluesselVon(puffer.data() + i, l));
            stelle += m;
        }
        // And those held.
        for (size_t i = 0; i < neu.size(); i += size_t(l))
            schluessel.insert(schluesselVon(neu.data() + i, l));
        schluesselGeladen = true;
        return dmsOk;
    }

    int16_t einfuegen(const uint8_t* satz)
    {
        if (!ersetzt.empty())
            if (int16_t e = abschliessen())
                return e;
        const std::string schl = d->Eindeutig ? schluesselVon(satz, l) : std::string();
        if (d->Eindeutig) {
            if (!schluesselGeladen)
                if (int16_t e = schluesselLaden())
                    return e;
            if (schluessel.count(schl))
                return dmsFehlerVorhanden;
        }
        if (angehaengt && !letzterBekannt)
            if (int16_t e = letzterLaden())
                return e;
        if (d->Eindeutig)
            schluessel.insert(schl);
        if (angehaengt) {
            if (letzterDa && vergleich(satz, letzter.data(), l) < 0) {
                angehaengt = false;
            } else {
                std::memcpy(letzter.data(), satz, size_t(l));
                letzterDa = true;
            }
        }
        neu.insert(neu.end(), satz, satz + l);
        if (angehaengt && int64_t(neu.size()) >= blockGroesse(l))
            return anhaengenSchreiben();
        if (!angehaengt && int64_t(neu.size()) >= stapelGrenze)
            return einfuegenSchreiben();
        return dmsOk;
    }

    int16_t ersetzen(int64_t stelle, const uint8_t* satz)
    {
        if (stelle < 0 || stelle % l != 0)
            return dmsFehlerFunktion;
        if (!neu.empty() || schritt)
            if (int16_t e = abschliessen())
                return e;
        ersetzt[stelle].assign(satz, satz + l);
        if (int64_t(ersetzt.size()) * l >= stapelGrenze)
            return abschliessen();
        return dmsOk;
    }
};

namespace {

// A call of a batch: the operation lock of the holder, a file that cannot
// take writes refused, the result in DmsFehler and the block.
template <typename Aufruf> int16_t stapelAufruf(tDmsStapel::tZustand& z, Aufruf aufruf)
{
    DmsFehler = dmsOk;
    schreibgrund = 0;
    // Taken back by a failure: the records of the calls before this one.
    const int32_t vorher = z.gehalten() + z.imSchritt;
    z.zurueckgenommen = 0;
    int16_t r;
    if (!z.gueltig || z.fd() < 0 || !z.d->Offen || z.d->Satzlaenge != z.l) {
        r = dmsFehlerFunktion;
    } else if (z.d->NurLesen) {
        r = dmsFehlerSchreiben;
    } else {
        const tSperrvorgang vorgang(z.o->Sperre, true);
        r = vorgang.Ok() ? aufruf() : int16_t(dmsFehlerSchreiben);
    }
    z.zurueckgenommen = std::min(z.zurueckgenommen, vorher);
    DmsFehler = r;
    z.d->Ergebnis = r;
    if (r == dmsFehlerSchreiben) {
        DmsGrund.Fehler = schreibgrund;
        DmsGrund.Datei = z.d->Dateiname;
    }
    return r;
}

}  // namespace

tDmsStapel::tDmsStapel(tDmsDatei& datei) : z_(std::make_unique<tZustand>())
{
    z_->d = &datei;
    z_->o = datei.Datei;
    z_->l = datei.Satzlaenge;
    z_->gueltig = datei.Offen && z_->o && z_->o->fd >= 0 && z_->l > 0 && !z_->o->Stapel;
    if (z_->gueltig)
        z_->o->Stapel = this;
}

tDmsStapel::~tDmsStapel()
{
    if (!z_->gueltig)
        return;
    if (z_->fd() >= 0 && (z_->schritt || z_->gehalten() > 0)) {
        const tSperrvorgang vorgang(z_->o->Sperre, true);
        z_->verwerfen();
    }
    z_->o->Stapel = nullptr;
}

int16_t tDmsStapel::Einfuegen(const uint8_t* satz)
{
    return stapelAufruf(*z_, [&] { return z_->einfuegen(satz); });
}

int16_t tDmsStapel::Ersetzen(int64_t stelle, const uint8_t* satz)
{
    return stapelAufruf(*z_, [&] { return z_->ersetzen(stelle, satz); });
}

int16_t tDmsStapel::Abschliessen()
{
    return stapelAufruf(*z_, [&] { return z_->abschliessen(); });
}

int32_t tDmsStapel::Zurueckgenommen() const { return z_->zurueckgenommen; }

tDmsOffeneDatei::~tDmsOffeneDatei()
{
    rueckSchliessen(*this);
    if (UeberFd >= 0)
        dateiSys.close(UeberFd);
    if (fd >= 0)
        dateiSys.close(fd);
}

std::string DmsRueckdatei(const std::string& datei) { return datei + "-rueck"; }

int DmsSchluesselVergleich(const uint8_t* a, const uint8_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int16_t Dms(int16_t Code, tDmsDatei& Datei)
{
    DmsFehler = dmsOk;
    schreibgrund = 0;
    const int klasse = klasseVon(Code);
    int16_t r;
    bool schreiben = false;
    tDmsSperre* sperre = vorgangssperre(Code, Datei, schreiben);
    const tSperrvorgang vorgang(sperre, schreiben);
    if (mitSaetzen(klasse) && !Datei.Offen) {
        r = dmsFehlerFunktion;
    } else if (!vorgang.Ok()) {
        r = schreiben ? dmsFehlerSchreiben : dmsFehlerLesen;
    } else if (sperre && !schreiben && (r = sichtAuffrischen(Datei)) != dmsOk) {
        // A rollback file that cannot be read: nothing is read.
    } else if (mitSaetzen(klasse) && Datei.Datei && Datei.Datei->Rueckstand && (r = rueckNachholen(Datei)) != dmsOk) {
        // A failed operation could not be taken back; nothing else is done
        // to the file before that succeeds.
    } else {
        // A batch open on the file is finished before the file is written,
        // flushed or closed otherwise.
        int16_t stapel = dmsOk;
        if (Datei.Datei && Datei.Datei->Stapel &&
            (schreibend(Code) || Code == dmsSichern || Code == dmsSchliessen || Code == dmsVernichten)) {
            const tSperrvorgang stapelVorgang(Datei.Datei->Sperre, true);
            stapel = stapelVorgang.Ok() ? Datei.Datei->Stapel->z_->abschliessen() : int16_t(dmsFehlerSchreiben);
        }
        if (stapel != dmsOk && Code != dmsSchliessen && Code != dmsVernichten) {
            r = stapel;
        } else {
            if (Datei.Position < 0)
                Datei.Position = 0;
            r = ausfuehren(Code, Datei);
            if (stapel != dmsOk)
                r = stapel;
        }
    }
    DmsFehler = r;
    Datei.Ergebnis = r;
    if (r == dmsFehlerSchreiben) {
        DmsGrund.Fehler = schreibgrund;
        DmsGrund.Datei = Datei.Dateiname;
    }
    return r;
}

bool DmsDateiende(const tDmsDatei& Datei)
{
    if (!Datei.Offen || !Datei.Datei || Datei.Satzlaenge <= 0)
        return false;
    const int64_t groesse = sichtGroesse(Datei);
    return groesse >= 0 && Datei.Datei->Zeiger + Datei.Satzlaenge > groesse;
}

int32_t DmsSaetzeLesen(tDmsDatei& Datei, int64_t stelle, uint8_t* ziel, int32_t anzahl)
{
    DmsFehler = dmsOk;
    const int32_t l = Datei.Satzlaenge;
    if (!Datei.Offen || l <= 0 || anzahl < 0) {
        DmsFehler = dmsFehlerFunktion;
        return -1;
    }
    bool schreiben = false;
    tDmsSperre* sperre =
        vorgangssperre(Datei.Datei && Datei.Datei->Rueckstand ? dmsZurueckschreiben : dmsLesen, Datei, schreiben);
    const tSperrvorgang vorgang(sperre, schreiben);
    if (!vorgang.Ok()) {
        DmsFehler = schreiben ? dmsFehlerSchreiben : dmsFehlerLesen;
        return -1;
    }
    if (sperre && !schreiben && (DmsFehler = sichtAuffrischen(Datei)) != dmsOk)
        return -1;
    if (Datei.Datei && Datei.Datei->Rueckstand && (DmsFehler = rueckNachholen(Datei)) != dmsOk)
        return -1;
    int64_t r = sichtLesen(Datei, ziel, int64_t(anzahl) * l, stelle);
    if (r < 0) {
        DmsFehler = dmsFehlerLesen;
        return -1;
    }
    return int32_t(r / l);
}

int32_t DmsDateiSaetzeLesen(int fd, int32_t laenge, int64_t satz, uint8_t* ziel, int32_t anzahl)
{
    if (laenge <= 0 || anzahl < 0)
        return -1;
    const int64_t r = GanzLesen(fd, ziel, int64_t(anzahl) * laenge, satz * laenge);
    return r < 0 ? -1 : int32_t(r / laenge);
}

std::string DmsText(int code)
{
    if (code < 0 || code > dmsFehlerFunktion)
        return {};
    return MsgText(200 + code);
}

int16_t DmsMelden()
{
    if (const std::string text = DmsMeldung(DmsFehler); !text.empty())
        Boxen().Fehler(text);
    return DmsFehler;
}
