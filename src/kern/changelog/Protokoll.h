// The change log of a client: the file NAME.PR beside its three record
// files, and its entries.
//
// Every change to the books appends an entry before the change is
// written; nothing in the program rewrites or shortens the file. The file
// begins with the line "fibu-protokoll 1" and then holds the entries back
// to back, each framed so that it can be read from either end:
//
//   "FPE1"                 4 bytes, the mark of an entry
//   length of the body     u32
//   body                   the fields below
//   chain value            32 bytes: BLAKE2b-256 over the chain value of
//                          the entry before (32 zero bytes for the first),
//                          the mark, the length and the body
//   length of the entry    u32: 4 + 4 + body + 32 + 4
//
// The body (little-endian; a text is a u16 length and its bytes, a byte
// string a u32 length and its bytes): the entry's number (u32, the first
// is 1, each one more), the time (i64, seconds since 1970, UTC), the
// operating-system user (text), the program's version (text), the
// operation (u16, protokollart), the file of the record (u8,
// tProtokolldatei), the record's key (text), its index in the file before
// the change (i64, -1 for none), the record's bytes before and after the
// change (byte strings, empty for none), the journal's digest before the
// change (16 bytes, changelog/Journalsumme.h), the number of the entry
// that this one names (u32, 0 for none) and what the operation adds (byte
// string: the state of the files for "Protokoll begonnen", a digest of the
// result for an operation that changes many records, the fragment for
// "Bruchstück").
//
// A kill while an entry is written leaves a fragment at the end of the
// file. It is not cut off: the next holder appends a "Bruchstück" entry
// that names the fragment's length and hash, and the reader skips exactly
// that many bytes before it, so the fragment stays visible and nothing can
// hide behind it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "changelog/Journalsumme.h"

// The operations of the log. The values are in the files: never change
// or reuse one.
namespace protokollart {
enum : uint16_t {
    Begonnen = 1,
    BuchungErfasst = 2,
    BuchungGeaendert = 3,
    BuchungGeloescht = 4,
    BuchungStorniert = 5,
    KontoAngelegt = 6,
    KontoGeaendert = 7,
    KontoGeloescht = 8,
    MwstAngelegt = 9,
    MwstGeaendert = 10,
    MwstGeloescht = 11,
    MandantGeaendert = 12,
    Neuberechnung = 13,
    Neueroeffnung = 14,
    Kontenimport = 15,
    Saldouebernahme = 16,
    Wiederherstellung = 17,
    PeriodeAbgeschlossen = 18,
    NichtAusgefuehrt = 19,
    AbweichungAnerkannt = 20,
    Bruchstueck = 21,
};
}  // namespace protokollart

// The German name of an operation for the report ("Buchung erfasst");
// "Unbekannter Vorgang N" for a code this program does not know.
std::string ProtokollartName(uint16_t art);

// The file a record of an entry belongs to.
enum class tProtokolldatei : uint8_t { Keine = 0, Kopf = 1, Konten = 2, Journal = 3 };

using tKette = std::array<uint8_t, 32>;

struct tProtokolleintrag {
    uint32_t Nummer = 0;
    int64_t Zeit = 0;  // seconds since 1970, UTC
    std::string Benutzer;
    std::string Version;
    uint16_t Art = 0;  // protokollart
    tProtokolldatei Datei = tProtokolldatei::Keine;
    std::string Schluessel;  // the record's key (bytes as in the file)
    int64_t Stelle = -1;     // the record's index before the change; -1: none
    std::vector<uint8_t> Vorher, Nachher;
    tJournalsumme Summe;  // the journal's digest before the change
    uint32_t Bezug = 0;   // the entry this one names; 0: none
    std::vector<uint8_t> Zusatz;

    // Filled by the reader: where the entry lies and its chain value.
    int64_t Anfang = 0, Laenge = 0;
    tKette Kette{};
};

// The first line of every log.
inline constexpr char ProtokollKennung[] = "fibu-protokoll 1\n";
inline constexpr int64_t ProtokollKennungLaenge = sizeof ProtokollKennung - 1;
// The largest body an entry may have (a bigger length is damage).
inline constexpr uint32_t ProtokollHoechsteLaenge = 1u << 26;

// Appends the bytes of e to ziel, chained from kette, which becomes e's
// chain value.
void EintragKodieren(const tProtokolleintrag& e, tKette& kette, std::vector<uint8_t>& ziel);

// The state of a file as "Protokoll begonnen" fixes it: size and
// BLAKE2b-256 of its bytes.
struct tDateistand {
    int64_t Groesse = 0;
    tKette Hash{};
    friend bool operator==(const tDateistand&, const tDateistand&) = default;
};
// The Zusatz of "Protokoll begonnen": the header file, the account file,
// the journal, in that order.
std::vector<uint8_t> StaendeKodieren(const std::array<tDateistand, 3>& s);
bool StaendeLesen(const std::vector<uint8_t>& zusatz, std::array<tDateistand, 3>& s);
// The Zusatz of an operation that rewrites the balances (recalculation):
// the state it leaves the account file's records and the header record in
// (the header without its log fields), one size and hash over both.
std::vector<uint8_t> StandKodieren(const tDateistand& s);
bool StandLesen(const std::vector<uint8_t>& zusatz, tDateistand& s);
// The Zusatz of "Abweichung anerkannt": the state of the three files it
// accepts (as for "Protokoll begonnen") and the finding's text (UTF-8).
std::vector<uint8_t> AnerkennungKodieren(const std::array<tDateistand, 3>& s, const std::string& befund);
bool AnerkennungLesen(const std::vector<uint8_t>& zusatz, std::array<tDateistand, 3>& s, std::string& befund);
// The Zusatz of "Wiederherstellung": the log that the restore replaced,
// kept beside the client under Name, with its last entry's number and
// chain value (Name empty: the client had no log).
struct tErsetztesProtokoll {
    std::string Name;
    uint32_t Nummer = 0;
    tKette Kette{};
};
std::vector<uint8_t> ErsetztKodieren(const tErsetztesProtokoll& p);
bool ErsetztLesen(const std::vector<uint8_t>& zusatz, tErsetztesProtokoll& p);
// The Zusatz of "Bruchstück": the fragment's offset, length and hash.
struct tBruchstueck {
    int64_t Anfang = 0, Laenge = 0;
    tKette Hash{};
};
std::vector<uint8_t> BruchstueckKodieren(const tBruchstueck& b);
bool BruchstueckLesen(const std::vector<uint8_t>& zusatz, tBruchstueck& b);

// BLAKE2b-256 of a byte range.
tKette KetteVon(const uint8_t* daten, size_t n);

// Reads n bytes from offset stelle into ziel: the number read (fewer at
// the end), -1 on an error.
using tProtokollquelle = std::function<int64_t(int64_t stelle, void* ziel, int64_t n)>;

// Reads a log from its start, entry by entry, checking the chain.
class tProtokollleser {
public:
    tProtokollleser(tProtokollquelle quelle, int64_t groesse);

    enum class tStand {
        Eintrag,      // e holds the next entry
        Ende,         // the log ends after the last entry
        Rest,         // the log ends with a fragment not yet named (Rest bytes)
        Beschaedigt,  // Befund says what and where
        Unlesbar,     // a read failed
    };
    tStand Naechster(tProtokolleintrag& e);

    tKette Kette{};       // chain value after the last entry read
    uint32_t Nummer = 0;  // number of the last entry read
    int64_t Stelle = 0;   // offset behind the last entry read
    int64_t Rest = 0;     // for tStand::Rest: the fragment's length
    std::string Befund;   // for tStand::Beschaedigt (UTF-8)

private:
    bool holen(int64_t stelle, int64_t n, const uint8_t*& p);
    // 1: an entry at stelle chained from kette (e filled), 0: none, -1: read error.
    int eintragBei(int64_t stelle, const tKette& vorher, tProtokolleintrag& e);

    tProtokollquelle quelle;
    int64_t groesse;
    bool begonnen = false;
    std::vector<uint8_t> puffer;
    int64_t pufferAnfang = 0;
};

// The last entry of a log, read from its end without reading the log
// (its chain value checked against the entry before it). 1: found, 0: the
// log holds no entry, -1: the end is no whole entry (a fragment or damage:
// read the log from its start), -2: a read error.
int LetzterEintrag(const tProtokollquelle& quelle, int64_t groesse, tProtokolleintrag& e);
