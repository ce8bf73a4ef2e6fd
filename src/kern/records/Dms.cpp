#include "records/Dms.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "common/Meldungen.h"
#include "common/MsgText.h"

int16_t DmsFehler = 0;

namespace {

const tDmsSystem standardSystem = {
    [](const char* p, int f, mode_t m) { return ::open(p, f, m); },
    [](int fd) { return ::close(fd); },
    [](int fd, void* b, size_t n, off_t s) { return ::pread(fd, b, n, s); },
    [](int fd, const void* b, size_t n, off_t s) { return ::pwrite(fd, b, n, s); },
    [](int fd, off_t l) { return ::ftruncate(fd, l); },
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* p) { return ::unlink(p); },
    [](const char* p, struct stat* st) { return ::stat(p, st); },
};

// Texts of the result codes; index 0 is the creation prompt.
const char* const dmsTexte[14] = {
    "Datei neu eröffnen?",
    "01, Datei nicht vorhanden, soll sie neu eröffnet werden?",
    "02, Datei nicht vorhanden",
    "03, Datei kann nicht geöffnet werden",
    "04, Fehler beim Lesen",
    "05, Fehler beim Schreiben",
    "06, Erster Datensatz erreicht",
    "07, Letzter Datensatz erreicht",
    "08, Datensatz nicht gefunden",
    "09, Datensatz bereits vorhanden",
    "10, Fehler beim schliessen der Datei",
    "11, Fehler beim Positionieren",
    "12, Fehler beim Löschen",
    "13, Ungültige Funktion",
};

// Largest block moved by one read and one write when records shift.
constexpr int64_t blockBytes = 1 << 20;

int fdVon(const tDmsDatei& d) { return d.Datei ? d.Datei->fd : -1; }

// Reads n bytes at offset; returns the number of bytes read (short at the
// end of the file), or -1 on an error.
int64_t lesenGanz(int fd, void* ziel, int64_t n, int64_t stelle)
{
    auto* p = static_cast<uint8_t*>(ziel);
    int64_t gelesen = 0;
    while (gelesen < n) {
        ssize_t r = dmsSys.pread(fd, p + gelesen, size_t(n - gelesen), off_t(stelle + gelesen));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        gelesen += r;
    }
    return gelesen;
}

// Writes n bytes at offset; true when all of them were written.
bool schreibenGanz(int fd, const void* quelle, int64_t n, int64_t stelle)
{
    const auto* p = static_cast<const uint8_t*>(quelle);
    int64_t geschrieben = 0;
    while (geschrieben < n) {
        ssize_t r = dmsSys.pwrite(fd, p + geschrieben, size_t(n - geschrieben), off_t(stelle + geschrieben));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return false;
        geschrieben += r;
    }
    return true;
}

// File size in bytes, or -1.
int64_t groesseVon(int fd)
{
    struct stat st {};
    if (fd < 0 || dmsSys.fstat(fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int vergleich(const uint8_t* a, const uint8_t* b, int32_t l)
{
    return DmsSchluesselVergleich(a, b, size_t(l));
}

// Reads the record at offset into ziel and moves the shared file pointer
// behind it. Returns false on a short read.
bool satzLesen(tDmsDatei& d, int64_t stelle, uint8_t* ziel)
{
    int64_t r = lesenGanz(fdVon(d), ziel, d.Satzlaenge, stelle);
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

// Moves the records in [von, frei) one slot towards the end, from the last
// one backwards, in blocks; the slot at frei holds nothing that is not on
// disk elsewhere (or lies beyond the end of the file).
int16_t nachHinten(tDmsDatei& d, int64_t von, int64_t frei)
{
    const int32_t l = d.Satzlaenge;
    const int64_t block = blockGroesse(l);
    std::vector<uint8_t> puffer(size_t(std::min(block, std::max<int64_t>(frei - von, 0))));
    for (int64_t ende = frei; ende > von;) {
        const int64_t anfang = std::max(von, ende - block);
        const int64_t n = ende - anfang;
        if (lesenGanz(fdVon(d), puffer.data(), n, anfang) != n)
            return dmsFehlerLesen;
        if (!schreibenGanz(fdVon(d), puffer.data(), n, anfang + l))
            return dmsFehlerSchreiben;
        ende = anfang;
    }
    return dmsOk;
}

// Removes the record at stelle: moves the later records one slot towards
// the start, from the first one forwards, then truncates by one record.
// When a write fails, the block is written back where it came from and the
// records already moved go back up, with the removed record in its place
// again, so that the file is as it was. (Should that repair fail too, the
// file holds one record twice, next to itself; none is missing.)
int16_t satzEntfernen(tDmsDatei& d, int64_t stelle, int64_t groesse)
{
    const int32_t l = d.Satzlaenge;
    const int fd = fdVon(d);
    const int64_t block = blockGroesse(l);
    std::vector<uint8_t> entfernt(static_cast<size_t>(l));
    if (lesenGanz(fd, entfernt.data(), l, stelle) != l)
        return dmsFehlerLesen;
    // Slots [stelle, frei) hold records moved down; the slot frei is free.
    auto zurueck = [&](int64_t frei) {
        if (nachHinten(d, stelle, frei) == dmsOk)
            schreibenGanz(fd, entfernt.data(), l, stelle);
    };
    std::vector<uint8_t> puffer(size_t(std::min(block, std::max<int64_t>(groesse - stelle - l, 0))));
    for (int64_t von = stelle + l; von < groesse;) {
        int64_t n = std::min(block, groesse - von);
        if (lesenGanz(fd, puffer.data(), n, von) != n) {
            zurueck(von - l);
            return dmsFehlerLesen;
        }
        if (!schreibenGanz(fd, puffer.data(), n, von - l)) {
            if (schreibenGanz(fd, puffer.data(), n, von))
                zurueck(von - l);
            return dmsFehlerSchreiben;
        }
        von += n;
    }
    if (dmsSys.ftruncate(fd, off_t(groesse - l)) != 0) {
        zurueck(groesse - l);
        return dmsFehlerSchreiben;
    }
    d.Datei->Zeiger = groesse - l;
    return dmsOk;
}

// The file as the insertion algorithm sees it: all records, or all but the
// one at offset ohne (when a record is being moved to a new key).
struct Ansicht {
    tDmsDatei& d;
    int64_t ohne;    // physical offset of the left-out record, or -1
    int64_t groesse; // size of the file as seen

    int64_t physisch(int64_t stelle) const { return ohne >= 0 && stelle >= ohne ? stelle + d.Satzlaenge : stelle; }

    // Reads n bytes of whole records from offset stelle of the view.
    bool lesen(int64_t stelle, uint8_t* ziel, int64_t n) const
    {
        if (ohne >= 0 && stelle < ohne && stelle + n > ohne) {
            int64_t vorn = ohne - stelle;
            return lesenGanz(fdVon(d), ziel, vorn, stelle) == vorn &&
                   lesenGanz(fdVon(d), ziel + vorn, n - vorn, ohne + d.Satzlaenge) == n - vorn;
        }
        return lesenGanz(fdVon(d), ziel, n, physisch(stelle)) == n;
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

// Inserts satz at the physical offset stelle of a file of the given size.
//
// The file first grows by a copy of its last record; then the records from
// stelle on move one slot towards the end, block by block from the last
// one backwards, and the new record is written last. Until that last
// write, the file holds every record, one of them twice. When a write
// fails, the block is written back where it came from and the doubled
// record is removed again, so that the file is as it was.
int16_t einfuegenBei(tDmsDatei& d, int64_t stelle, int64_t groesse, const uint8_t* satz)
{
    const int32_t l = d.Satzlaenge;
    const int fd = fdVon(d);
    if (stelle >= groesse) {
        if (!satzSchreiben(d, groesse, satz)) {
            dmsSys.ftruncate(fd, off_t(groesse));
            return dmsFehlerSchreiben;
        }
        return dmsOk;
    }
    // The record that stands at ende, kept for the repair of a failed write.
    std::vector<uint8_t> obenSatz(static_cast<size_t>(l));
    int64_t ende = groesse - l;
    if (lesenGanz(fd, obenSatz.data(), l, ende) != l)
        return dmsFehlerLesen;
    if (!schreibenGanz(fd, obenSatz.data(), l, groesse)) {
        dmsSys.ftruncate(fd, off_t(groesse));
        return dmsFehlerSchreiben;
    }
    // From here on the slot ende holds a record that is also at ende + l.
    auto zurueck = [&](int16_t fehler) {
        schreibenGanz(fd, obenSatz.data(), l, ende);
        satzEntfernen(d, ende, groesse + l);
        return fehler;
    };
    const int64_t block = blockGroesse(l);
    std::vector<uint8_t> puffer(size_t(std::min(block, ende - stelle)) + size_t(l));
    while (ende > stelle) {
        int64_t anfang = std::max(stelle, ende - block);
        int64_t n = ende - anfang;
        if (lesenGanz(fd, puffer.data(), n, anfang) != n)
            return zurueck(dmsFehlerLesen);
        if (!schreibenGanz(fd, puffer.data(), n, anfang + l)) {
            std::memcpy(puffer.data() + n, obenSatz.data(), size_t(l));
            schreibenGanz(fd, puffer.data(), n + l, anfang);
            satzEntfernen(d, ende, groesse + l);
            return dmsFehlerSchreiben;
        }
        std::memcpy(obenSatz.data(), puffer.data(), size_t(l));
        ende = anfang;
    }
    if (!satzSchreiben(d, stelle, satz))
        return zurueck(dmsFehlerSchreiben);
    return dmsOk;
}

bool passtIn32(int64_t groesse) { return groesse >= 0 && groesse <= INT32_MAX; }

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

// Moves the record at Position to the place of its (changed) key: the new
// version is inserted first, then the old one removed, so the record is on
// disk at every moment. The result is the file that deleting and then
// inserting would give.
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
    if (landung == alt) {
        // Same neighbours: rewrite in place.
        if (!satzSchreiben(d, alt, carry.data()))
            return dmsFehlerSchreiben;
        return dmsOk;
    }
    int64_t neu = landung < alt ? landung : landung + l;  // physical slot of the new version
    if (int16_t r = einfuegenBei(d, neu, groesse, carry.data()))
        return r;
    int64_t altJetzt = landung < alt ? alt + l : alt;
    if (int16_t r = satzEntfernen(d, altJetzt, groesse + l)) {
        // The old version stays: the new one goes again.
        satzEntfernen(d, neu, groesse + l);
        return r;
    }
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
    if (int16_t r = satzEntfernen(d, d.Position, groesse))
        return r;
    if (int64_t(d.Position) + l <= groesse - l) {
        if (!satzLesen(d, d.Position, d.Puffer))
            return dmsFehlerLesen;
    } else {
        std::memset(d.Puffer, 0, size_t(l));
    }
    return dmsOk;
}

// Sequential search from record 0 (or from ab) for the first record whose
// key is not less than (gleich: equal to) the key in the buffer.
int16_t suchen(tDmsDatei& d, bool gleich, int64_t ab)
{
    const int32_t l = d.Satzlaenge;
    int64_t groesse = groesseVon(fdVon(d));
    if (groesse < 0)
        return dmsFehlerLesen;
    std::vector<uint8_t> schluessel(d.Puffer, d.Puffer + l);
    const int64_t block = blockGroesse(l);
    int64_t schritt = std::min<int64_t>(block, 16 * int64_t(l));
    std::vector<uint8_t> puffer;
    for (int64_t cur = ab; cur + l <= groesse;) {
        int64_t n = std::min(schritt, (groesse - cur) / l * l);
        puffer.resize(size_t(n));
        if (lesenGanz(fdVon(d), puffer.data(), n, cur) != n)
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
    int fd = dmsSys.open(d.Dateiname.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return fehler;
    struct stat st {};
    if (dmsSys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        dmsSys.close(fd);
        return fehler;
    }
    d.Datei = std::make_shared<tDmsOffeneDatei>();
    d.Datei->fd = fd;
    d.Position = 0;
    d.Offen = true;
    return dmsOk;
}

int16_t schliessen(tDmsDatei& d)
{
    int16_t r = dmsOk;
    if (d.Offen && d.Datei && d.Datei->fd >= 0) {
        if (dmsSys.close(d.Datei->fd) != 0)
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
    if (dmsSys.stat(name.c_str(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

bool brauchtSaetze(int16_t code)
{
    switch (code) {
    case dmsInit: case dmsSchliessen: case dmsVernichten: case 11: case 12: case 13: case 14: case 15:
    case dmsAnfang: case dmsPositionieren: case dmsGroesse:
        return false;
    default:
        return true;
    }
}

int16_t ausfuehren(int16_t code, tDmsDatei& d)
{
    if (brauchtSaetze(code) && (d.Satzlaenge <= 0 || d.Puffer == nullptr))
        return dmsFehlerFunktion;
    const int32_t l = d.Satzlaenge;
    switch (code) {
    case dmsInit:
        d = tDmsDatei{};
        return dmsOk;
    case dmsLesen: {
        int64_t stelle = d.Datei->Zeiger;
        if (!satzLesen(d, stelle, d.Puffer))
            return dmsFehlerLesen;
        d.Position = int32_t(stelle);
        return dmsOk;
    }
    case dmsSchreiben:
        return satzSchreiben(d, d.Datei->Zeiger, d.Puffer) ? dmsOk : dmsFehlerSchreiben;
    case dmsLoeschen:
        return loeschen(d);
    case dmsAnfang:
        if (fdVon(d) < 0)
            return dmsFehlerPositionieren;
        d.Datei->Zeiger = 0;
        return dmsOk;
    case dmsSchliessen:
        return schliessen(d);
    case dmsVernichten: {
        int16_t r = schliessen(d);
        if (dmsSys.unlink(d.Dateiname.c_str()) != 0)
            return dmsFehlerVernichten;
        return r;
    }
    case 11:
    case 12:
        if (d.Offen)
            return dmsOk;
        return oeffnen(d, O_RDWR, dmsFehlerNichtVorhanden);
    case dmsOeffnenFragen:
        if (d.Offen)
            return dmsOk;
        if (!dateiVorhanden(d.Dateiname)) {
            std::string frage = MsgText(200, dmsTexte[0]) + " (" + d.Dateiname + ")";
            if (!Boxen().FrageJaNein(frage))
                return dmsAbgelehnt;
            return oeffnen(d, O_RDWR | O_CREAT | O_TRUNC, dmsFehlerOeffnen);
        }
        return oeffnen(d, O_RDWR, dmsFehlerOeffnen);
    case 14:
    case 15:
        if (d.Offen)
            return dmsOk;
        return oeffnen(d, O_RDWR | O_CREAT | O_TRUNC, dmsFehlerOeffnen);
    case dmsErster:
        if (!satzLesen(d, 0, d.Puffer))
            return dmsFehlerLesen;
        d.Position = 0;
        return dmsOk;
    case dmsAktuell:
        return satzLesen(d, d.Position, d.Puffer) ? dmsOk : dmsFehlerLesen;
    case dmsNaechster: {
        int64_t groesse = groesseVon(fdVon(d));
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
        int64_t groesse = groesseVon(fdVon(d));
        if (groesse < l)
            return dmsFehlerLesen;
        int64_t stelle = groesse - l;
        if (!satzLesen(d, stelle, d.Puffer))
            return dmsFehlerLesen;
        d.Position = int32_t(stelle);
        return dmsOk;
    }
    case dmsSuchenAb:
        return suchen(d, false, 0);
    case dmsSuchen:
        return suchen(d, true, 0);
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
    case dmsKopfSchreiben:
        return satzSchreiben(d, 0, d.Puffer) ? dmsOk : dmsFehlerSchreiben;
    case dmsZurueckschreiben:
        return satzSchreiben(d, d.Position, d.Puffer) ? dmsOk : dmsFehlerSchreiben;
    case dmsEinfuegen:
        return einfuegen(d);
    case dmsUmsortieren:
        return umsortieren(d);
    case dmsAnhaengen: {
        int64_t groesse = groesseVon(fdVon(d));
        if (groesse < 0 || !passtIn32(groesse + l))
            return dmsFehlerSchreiben;
        return satzSchreiben(d, groesse, d.Puffer) ? dmsOk : dmsFehlerSchreiben;
    }
    case dmsAendern: {
        std::vector<uint8_t> gespeichert(static_cast<size_t>(l));
        if (lesenGanz(fdVon(d), gespeichert.data(), l, d.Position) != l)
            return dmsFehlerLesen;
        if (vergleich(gespeichert.data(), d.Puffer, l) == 0)
            return satzSchreiben(d, d.Position, d.Puffer) ? dmsOk : dmsFehlerSchreiben;
        return umsortieren(d);
    }
    case dmsLeeren:
        if (dmsSys.ftruncate(fdVon(d), off_t(d.Datei->Zeiger)) != 0)
            return dmsFehlerSchreiben;
        std::memset(d.Puffer, 0, size_t(l));
        return dmsOk;
    case dmsPositionieren:
        if (fdVon(d) < 0)
            return dmsFehlerPositionieren;
        d.Datei->Zeiger = d.Position;
        return dmsOk;
    case dmsGroesse: {
        int64_t groesse = groesseVon(fdVon(d));
        if (!passtIn32(groesse))
            return dmsFehlerLesen;
        d.Dateigroesse = int32_t(groesse);
        return dmsOk;
    }
    default:
        return dmsFehlerFunktion;
    }
}

}  // namespace

tDmsSystem dmsSys = standardSystem;

const tDmsSystem& DmsSystemStandard() { return standardSystem; }

tDmsOffeneDatei::~tDmsOffeneDatei()
{
    if (fd >= 0)
        dmsSys.close(fd);
}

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
    const int klasse = Code < 10 ? Code : Code / 10;
    int16_t r;
    if (klasse >= 2 && klasse <= 5 && !Datei.Offen) {
        r = dmsFehlerFunktion;
    } else {
        if (Datei.Position < 0)
            Datei.Position = 0;
        r = ausfuehren(Code, Datei);
    }
    DmsFehler = r;
    Datei.Ergebnis = r;
    return r;
}

bool DmsDateiende(const tDmsDatei& Datei)
{
    if (!Datei.Offen || !Datei.Datei || Datei.Satzlaenge <= 0)
        return false;
    const int64_t groesse = groesseVon(fdVon(Datei));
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
    int64_t r = lesenGanz(fdVon(Datei), ziel, int64_t(anzahl) * l, stelle);
    if (r < 0) {
        DmsFehler = dmsFehlerLesen;
        return -1;
    }
    return int32_t(r / l);
}

std::string DmsText(int code)
{
    if (code < 0 || code > 13)
        return {};
    return MsgText(200 + code, dmsTexte[code]);
}

int16_t DmsMelden()
{
    if (DmsFehler > 0 && DmsFehler != dmsAbgelehnt)
        Boxen().Fehler("DMS: " + DmsText(DmsFehler));
    return DmsFehler;
}
