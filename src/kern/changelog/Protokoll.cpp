/*
 * Writes and reads a change log: a leading identifier, then entries whose hash covers their own
 * bytes and the hash of the entry before. EintragKodieren appends an entry and moves the caller's
 * chain value on, so entries must be encoded in the order they are stored. tProtokollleser checks
 * the log forwards and carries chain, number and position from call to call, while LetzterEintrag
 * checks just the last entry, from the end of the file. Both parse the body with the same
 * bounds-checked reader, whose field order must match the encoder's. The small encode and read
 * pairs between them handle the contents of an entry's Zusatz.
 */
#include "changelog/Protokoll.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "records/Satzarten.h"

using namespace satz;

namespace {

constexpr uint8_t marke[4] = {'F', 'P', 'E', '1'};
// In stored order: mark, body length, body, chain hash, total length. A body of 100 bytes thus
// makes an entry of 144, with the hash at offset 108 and the total length at 140. The total stands
// last so that LetzterEintrag can find the start of an entry from its end.
constexpr int64_t rahmen = 4 + 4 + 32 + 4;  // everything of an entry but its body

// The number writers put the lowest byte first by shifting, so the stored form does not depend on
// the machine's byte order.
void u16(std::vector<uint8_t>& z, uint16_t v)
{
    z.push_back(uint8_t(v));
    z.push_back(uint8_t(v >> 8));
}
void u32(std::vector<uint8_t>& z, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        z.push_back(uint8_t(v >> (8 * i)));
}
void i64(std::vector<uint8_t>& z, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        z.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}
// The length has 16 bits, so a longer text is cut to its first 65535 bytes; length and bytes then
// still agree.
void text(std::vector<uint8_t>& z, const std::string& t)
{
    const size_t n = std::min<size_t>(t.size(), 0xFFFF);
    u16(z, uint16_t(n));
    z.insert(z.end(), t.begin(), t.begin() + ptrdiff_t(n));
}
void bytes(std::vector<uint8_t>& z, const std::vector<uint8_t>& b)
{
    u32(z, uint32_t(b.size()));
    z.insert(z.end(), b.begin(), b.end());
}

// Reads the fields of a body; every read past its end fails the whole.
struct tZerleger {
    // i never exceeds n, so the subtraction n - i in nimm cannot wrap. After the first failure gut
    // stays false and later reads give zeros or empty values, which lets callers read every field
    // and test gut once at the end.
    const uint8_t* p;
    size_t n, i = 0;
    bool gut = true;

    const uint8_t* nimm(size_t k)
    {
        if (!gut || n - i < k) {
            gut = false;
            return nullptr;
        }
        const uint8_t* q = p + i;
        i += k;
        return q;
    }
    uint16_t u16()
    {
        const uint8_t* q = nimm(2);
        return q ? uint16_t(q[0] | (q[1] << 8)) : 0;
    }
    uint32_t u32()
    {
        const uint8_t* q = nimm(4);
        return q ? leseU32(q) : 0;
    }
    int64_t i64()
    {
        const uint8_t* q = nimm(8);
        uint64_t v = 0;
        if (q)
            for (int k = 7; k >= 0; --k)
                v = (v << 8) | q[k];
        return int64_t(v);
    }
    // When the length itself cannot be read, k is 0, but nimm still returns nullptr because gut is
    // already false.
    std::string text()
    {
        const size_t k = u16();
        const uint8_t* q = nimm(k);
        return q ? std::string(reinterpret_cast<const char*>(q), k) : std::string();
    }
    // The stored length is checked against the bytes left before the vector is built, so a wrong
    // length fails instead of causing a huge allocation.
    std::vector<uint8_t> bytes()
    {
        const size_t k = u32();
        const uint8_t* q = nimm(k);
        return q ? std::vector<uint8_t>(q, q + k) : std::vector<uint8_t>();
    }
};

// Unkeyed BLAKE2b over the previous chain value followed by the entry from its mark to the end of
// its body. A changed byte in an earlier entry therefore also breaks the link to the entries after
// it.
tKette ketteUeber(const tKette& vorher, const uint8_t* eintrag, size_t n)
{
    tKette k{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, k.size());
    crypto_generichash_update(&st, vorher.data(), vorher.size());
    crypto_generichash_update(&st, eintrag, n);
    crypto_generichash_final(&st, k.data(), k.size());
    return k;
}

// The body must be used up exactly: leftover bytes fail it just as missing ones do. On failure e
// may be partly filled, so callers pass an entry they can throw away.
bool koerperLesen(const uint8_t* p, size_t n, tProtokolleintrag& e)
{
    tZerleger z{p, n};
    e.Nummer = z.u32();
    e.Zeit = z.i64();
    e.Benutzer = z.text();
    e.Version = z.text();
    e.Art = z.u16();
    const uint8_t* datei = z.nimm(1);
    // A number above Journal is not cast to the enum; e gets Keine and the body is then failed.
    e.Datei = datei && *datei <= uint8_t(tProtokolldatei::Journal) ? tProtokolldatei(*datei) : tProtokolldatei::Keine;
    if (datei && *datei > uint8_t(tProtokolldatei::Journal))
        z.gut = false;
    e.Schluessel = z.text();
    e.Stelle = z.i64();
    e.Vorher = z.bytes();
    e.Nachher = z.bytes();
    if (const uint8_t* s = z.nimm(e.Summe.Wert.size()))
        std::memcpy(e.Summe.Wert.data(), s, e.Summe.Wert.size());
    e.Bezug = z.u32();
    e.Zusatz = z.bytes();
    return z.gut && z.i == n;
}

std::string ganzzahl(int64_t v) { return std::to_string(v); }

}  // namespace

std::string ProtokollartName(uint16_t art)
{
    namespace a = protokollart;
    switch (art) {
    case a::Begonnen: return "Protokoll begonnen";
    case a::BuchungErfasst: return "Buchung erfasst";
    case a::BuchungGeaendert: return "Buchung geändert";
    case a::BuchungGeloescht: return "Buchung gelöscht";
    case a::BuchungStorniert: return "Buchung storniert";
    case a::KontoAngelegt: return "Konto angelegt";
    case a::KontoGeaendert: return "Konto geändert";
    case a::KontoGeloescht: return "Konto gelöscht";
    case a::MwstAngelegt: return "Mwst-Code angelegt";
    case a::MwstGeaendert: return "Mwst-Code geändert";
    case a::MwstGeloescht: return "Mwst-Code gelöscht";
    case a::MandantGeaendert: return "Mandant geändert";
    case a::Neuberechnung: return "Neuberechnung";
    case a::Neueroeffnung: return "Neueröffnung";
    case a::Kontenimport: return "Kontenimport";
    case a::Saldouebernahme: return "Saldoübernahme";
    case a::Wiederherstellung: return "Wiederherstellung";
    case a::PeriodeAbgeschlossen: return "Periode abgeschlossen";
    case a::NichtAusgefuehrt: return "Nicht ausgeführt";
    case a::AbweichungAnerkannt: return "Abweichung anerkannt";
    case a::Bruchstueck: return "Bruchstück";
    // An unlisted number still gives a text that shows it, so such an entry can be displayed.
    default: return "Unbekannter Vorgang " + std::to_string(art);
    }
}

// On entry kette must be the chain value of the entry before; on return it is that of the new one.
// The order of the fields is the file format and has to stay in step with koerperLesen.
void EintragKodieren(const tProtokolleintrag& e, tKette& kette, std::vector<uint8_t>& ziel)
{
    std::vector<uint8_t> b;
    u32(b, e.Nummer);
    i64(b, e.Zeit);
    text(b, e.Benutzer);
    text(b, e.Version);
    u16(b, e.Art);
    b.push_back(uint8_t(e.Datei));
    text(b, e.Schluessel);
    i64(b, e.Stelle);
    bytes(b, e.Vorher);
    bytes(b, e.Nachher);
    b.insert(b.end(), e.Summe.Wert.begin(), e.Summe.Wert.end());
    u32(b, e.Bezug);
    bytes(b, e.Zusatz);

    // ziel may already hold earlier entries; hash and total length count from here, not from the
    // start of the buffer.
    const size_t anfang = ziel.size();
    ziel.insert(ziel.end(), marke, marke + 4);
    u32(ziel, uint32_t(b.size()));
    ziel.insert(ziel.end(), b.begin(), b.end());
    kette = ketteUeber(kette, ziel.data() + anfang, ziel.size() - anfang);
    ziel.insert(ziel.end(), kette.begin(), kette.end());
    // The size is taken before these four bytes are appended, hence the + 4: with a body of 100
    // bytes, 140 are there and 144 is written.
    u32(ziel, uint32_t(ziel.size() - anfang + 4));
}

// A plain hash of the bytes with no previous value mixed in, unlike ketteUeber. The reader
// compares a fragment's bytes with its naming entry through this.
tKette KetteVon(const uint8_t* daten, size_t n)
{
    tKette k{};
    crypto_generichash(k.data(), k.size(), daten, n, nullptr, 0);
    return k;
}

std::vector<uint8_t> StaendeKodieren(const std::array<tDateistand, 3>& s)
{
    std::vector<uint8_t> z;
    for (const tDateistand& d : s) {
        i64(z, d.Groesse);
        z.insert(z.end(), d.Hash.begin(), d.Hash.end());
    }
    return z;
}

// Succeeds only when the three states fill zusatz exactly. On false, s may already be partly
// overwritten.
bool StaendeLesen(const std::vector<uint8_t>& zusatz, std::array<tDateistand, 3>& s)
{
    tZerleger z{zusatz.data(), zusatz.size()};
    for (tDateistand& d : s) {
        d.Groesse = z.i64();
        if (const uint8_t* h = z.nimm(d.Hash.size()))
            std::memcpy(d.Hash.data(), h, d.Hash.size());
    }
    return z.gut && z.i == zusatz.size();
}

std::vector<uint8_t> StandKodieren(const tDateistand& s)
{
    std::vector<uint8_t> z;
    i64(z, s.Groesse);
    z.insert(z.end(), s.Hash.begin(), s.Hash.end());
    return z;
}

bool StandLesen(const std::vector<uint8_t>& zusatz, tDateistand& s)
{
    tZerleger z{zusatz.data(), zusatz.size()};
    s.Groesse = z.i64();
    if (const uint8_t* h = z.nimm(s.Hash.size()))
        std::memcpy(s.Hash.data(), h, s.Hash.size());
    return z.gut && z.i == zusatz.size();
}

// The finding goes last without a length of its own; since the states before it have a fixed size,
// it is simply all that remains.
std::vector<uint8_t> AnerkennungKodieren(const std::array<tDateistand, 3>& s, const std::string& befund)
{
    std::vector<uint8_t> z = StaendeKodieren(s);
    z.insert(z.end(), befund.begin(), befund.end());
    return z;
}

bool AnerkennungLesen(const std::vector<uint8_t>& zusatz, std::array<tDateistand, 3>& s, std::string& befund)
{
    // Encodes s just to learn the size of three states; the values s holds at this point do not
    // matter.
    const size_t staende = StaendeKodieren(s).size();
    if (zusatz.size() < staende)
        return false;
    befund.assign(zusatz.begin() + long(staende), zusatz.end());
    return StaendeLesen(std::vector<uint8_t>(zusatz.begin(), zusatz.begin() + long(staende)), s);
}

std::vector<uint8_t> ErsetztKodieren(const tErsetztesProtokoll& p)
{
    std::vector<uint8_t> z;
    u32(z, p.Nummer);
    z.insert(z.end(), p.Kette.begin(), p.Kette.end());
    text(z, p.Name);
    return z;
}

bool ErsetztLesen(const std::vector<uint8_t>& zusatz, tErsetztesProtokoll& p)
{
    tZerleger z{zusatz.data(), zusatz.size()};
    p.Nummer = z.u32();
    if (const uint8_t* h = z.nimm(p.Kette.size()))
        std::memcpy(p.Kette.data(), h, p.Kette.size());
    p.Name = z.text();
    return z.gut && z.i == zusatz.size();
}

std::vector<uint8_t> BruchstueckKodieren(const tBruchstueck& b)
{
    std::vector<uint8_t> z;
    i64(z, b.Anfang);
    i64(z, b.Laenge);
    z.insert(z.end(), b.Hash.begin(), b.Hash.end());
    return z;
}

// Beyond the exact size, a fragment must start at zero or later and hold at least one byte.
bool BruchstueckLesen(const std::vector<uint8_t>& zusatz, tBruchstueck& b)
{
    tZerleger z{zusatz.data(), zusatz.size()};
    b.Anfang = z.i64();
    b.Laenge = z.i64();
    if (const uint8_t* h = z.nimm(b.Hash.size()))
        std::memcpy(b.Hash.data(), h, b.Hash.size());
    return z.gut && z.i == zusatz.size() && b.Anfang >= 0 && b.Laenge > 0;
}

tProtokollleser::tProtokollleser(tProtokollquelle q, int64_t g) : quelle(std::move(q)), groesse(g) {}

// Gives a pointer to n bytes at stelle through a sliding buffer. The pointer is good only until
// the next call, which may refill the buffer. False means a range outside the file or a failed
// read.
bool tProtokollleser::holen(int64_t stelle, int64_t n, const uint8_t*& p)
{
    if (stelle < 0 || n < 0 || stelle + n > groesse)
        return false;
    if (stelle < pufferAnfang || stelle + n > pufferAnfang + int64_t(puffer.size())) {
        // Reads at least 1 MiB ahead, or up to the end of the file, so that small entries in
        // sequence share one read; a larger request is read whole.
        const int64_t k = std::min(groesse - stelle, std::max<int64_t>(n, 1 << 20));
        puffer.resize(size_t(k));
        if (quelle(stelle, puffer.data(), k) != k) {
            // A short read may have overwritten part of the buffer, so it is emptied and no later
            // call takes its bytes for valid ones.
            puffer.clear();
            pufferAnfang = 0;
            p = nullptr;
            return false;
        }
        pufferAnfang = stelle;
    }
    p = puffer.data() + (stelle - pufferAnfang);
    return true;
}

// Returns 1 for a valid entry that chains from vorher, 0 when there is none at stelle, -1 on a
// read error. e is set only on 1, and the reader's chain, number and position are left alone, so
// it can also be used to try out places.
int tProtokollleser::eintragBei(int64_t stelle, const tKette& vorher, tProtokolleintrag& e)
{
    const uint8_t* p = nullptr;
    if (groesse - stelle < rahmen)
        return 0;
    if (!holen(stelle, 8, p))
        return -1;
    if (std::memcmp(p, marke, 4) != 0)
        return 0;
    const uint32_t koerper = leseU32(p + 4);
    // The length is tested before the whole entry is fetched, so random bytes in that field count
    // as "no entry" and not as a read error.
    if (koerper > ProtokollHoechsteLaenge || groesse - stelle < rahmen + int64_t(koerper))
        return 0;
    const int64_t laenge = rahmen + koerper;
    // Fetched again from the start of the entry, because this call may refill the buffer and leave
    // the earlier p invalid.
    if (!holen(stelle, laenge, p))
        return -1;
    if (leseU32(p + laenge - 4) != uint32_t(laenge))
        return 0;
    const tKette k = ketteUeber(vorher, p, size_t(8 + koerper));
    if (std::memcmp(k.data(), p + 8 + koerper, k.size()) != 0)
        return 0;
    tProtokolleintrag neu;
    if (!koerperLesen(p + 8, koerper, neu))
        return 0;
    neu.Anfang = stelle;
    neu.Laenge = laenge;
    neu.Kette = k;
    e = std::move(neu);
    return 1;
}

// Kette, Nummer and Stelle move past an entry only when Eintrag is returned, and together, as the
// next call checks against all three.
tProtokollleser::tStand tProtokollleser::Naechster(tProtokolleintrag& e)
{
    const uint8_t* p = nullptr;
    if (!begonnen) {
        begonnen = true;
        if (groesse < ProtokollKennungLaenge) {
            Befund = "Das Protokoll ist kürzer als seine Kennung.";
            return tStand::Beschaedigt;
        }
        if (!holen(0, ProtokollKennungLaenge, p))
            return tStand::Unlesbar;
        if (std::memcmp(p, ProtokollKennung, size_t(ProtokollKennungLaenge)) != 0) {
            Befund = "Das Protokoll beginnt nicht mit seiner Kennung.";
            return tStand::Beschaedigt;
        }
        Stelle = ProtokollKennungLaenge;
    }
    if (Stelle == groesse)
        return tStand::Ende;
    const int r = eintragBei(Stelle, Kette, e);
    if (r < 0)
        return tStand::Unlesbar;
    if (r == 0) {
        // No entry here: a fragment, named by a "Bruchstück" entry behind
        // it that chains from the entry before it; or one not yet named at
        // the end; or damage.
        const int64_t rest = groesse - Stelle;
        // A fragment may be shorter than the mark itself, so only the bytes present are compared:
        // a rest of two bytes counts when it equals the first two of the mark.
        const int64_t vorne = std::min<int64_t>(rest, 4);
        if (!holen(Stelle, vorne, p))
            return tStand::Unlesbar;
        const bool bruchAnfang = std::memcmp(p, marke, size_t(vorne)) == 0;
        if (bruchAnfang) {
            // Tries each later position, since the fragment's own length field cannot be relied
            // on. The naming entry must chain from the last good entry and state exactly this gap:
            // for a fragment at 1000 and an entry at 1030, Anfang 1000 and Laenge 30. A candidate
            // that does not fit is passed over, as the mark can also occur inside data.
            for (int64_t s = Stelle + 1; s + rahmen <= groesse; ++s) {
                if (!holen(s, 4, p))
                    return tStand::Unlesbar;
                if (std::memcmp(p, marke, 4) != 0)
                    continue;
                tProtokolleintrag b;
                const int rb = eintragBei(s, Kette, b);
                if (rb < 0)
                    return tStand::Unlesbar;
                tBruchstueck bs;
                if (rb == 0 || b.Art != protokollart::Bruchstueck || !BruchstueckLesen(b.Zusatz, bs) ||
                    bs.Anfang != Stelle || bs.Laenge != s - Stelle)
                    continue;
                if (!holen(Stelle, bs.Laenge, p))
                    return tStand::Unlesbar;
                if (KetteVon(p, size_t(bs.Laenge)) != bs.Hash)
                    continue;
                if (b.Nummer != Nummer + 1) {
                    Befund = "Eintrag " + ganzzahl(b.Nummer) + " folgt auf Eintrag " + ganzzahl(Nummer) + ".";
                    return tStand::Beschaedigt;
                }
                Kette = b.Kette;
                Nummer = b.Nummer;
                Stelle = b.Anfang + b.Laenge;
                e = std::move(b);
                return tStand::Eintrag;
            }
            // A fragment at the end: shorter than the entry it begins.
            bool kuerzer = rest < 8;
            // Below 8 bytes the length field is incomplete. Otherwise the rest must be shorter
            // than the entry announces: with a body length of 100, a rest of 90 bytes is a
            // fragment, while 144 or more is a full entry that failed its checks, and so damage.
            if (!kuerzer) {
                if (!holen(Stelle, 8, p))
                    return tStand::Unlesbar;
                const uint32_t koerper = leseU32(p + 4);
                kuerzer = koerper <= ProtokollHoechsteLaenge && rest < rahmen + int64_t(koerper);
            }
            if (kuerzer) {
                Rest = rest;
                return tStand::Rest;
            }
        }
        Befund = "Das Protokoll ist nach Eintrag " + ganzzahl(Nummer) + " (ab Byte " + ganzzahl(Stelle) +
            ") beschädigt oder verändert.";
        return tStand::Beschaedigt;
    }
    // The chain already matched here; this check catches a gap or repetition in the numbering
    // itself.
    if (e.Nummer != Nummer + 1) {
        Befund = "Eintrag " + ganzzahl(e.Nummer) + " folgt auf Eintrag " + ganzzahl(Nummer) + ".";
        return tStand::Beschaedigt;
    }
    Kette = e.Kette;
    Nummer = e.Nummer;
    Stelle = e.Anfang + e.Laenge;
    return tStand::Eintrag;
}

// Returns 1 with the entry, 0 for a log that holds just its identifier, -1 when the end is no
// valid entry, -2 on a read error. Earlier entries are not verified; of them only the stored chain
// value that the last one builds on is read.
int LetzterEintrag(const tProtokollquelle& quelle, int64_t groesse, tProtokolleintrag& e)
{
    if (groesse <= ProtokollKennungLaenge)
        return groesse == ProtokollKennungLaenge ? 0 : -1;
    uint8_t t[4];
    if (quelle(groesse - 4, t, 4) != 4)
        return -2;
    const int64_t laenge = leseU32(t);
    // The lower bound also guarantees that the fixed offsets used below lie inside the buffer; the
    // upper one keeps the entry from reaching into the identifier.
    if (laenge < rahmen || laenge > groesse - ProtokollKennungLaenge)
        return -1;
    const int64_t anfang = groesse - laenge;
    std::vector<uint8_t> b(static_cast<size_t>(laenge));
    if (quelle(anfang, b.data(), laenge) != laenge)
        return -2;
    if (std::memcmp(b.data(), marke, 4) != 0 || rahmen + int64_t(leseU32(b.data() + 4)) != laenge)
        return -1;
    tProtokolleintrag neu;
    if (!koerperLesen(b.data() + 8, size_t(laenge - rahmen), neu))
        return -1;
    // The entry before: right before this one, or before the fragment
    // that a "Bruchstück" entry names.
    int64_t vorEnde = anfang;
    tBruchstueck bs;
    if (neu.Art == protokollart::Bruchstueck) {
        if (!BruchstueckLesen(neu.Zusatz, bs) || bs.Anfang + bs.Laenge != anfang)
            return -1;
        // The fragment is not part of the chain, so the previous chain value is looked for in
        // front of it.
        vorEnde = bs.Anfang;
    }
    // Stays as initialised when the entry follows the identifier directly, as there is no earlier
    // chain value to read.
    tKette vorher{};
    if (vorEnde > ProtokollKennungLaenge) {
        if (vorEnde - ProtokollKennungLaenge < rahmen)
            return -1;
        // An entry ends with 32 bytes of chain and 4 of length, so its chain value begins 36 bytes
        // before its end.
        if (quelle(vorEnde - 36, vorher.data(), 32) != 32)
            return -2;
    } else if (vorEnde < ProtokollKennungLaenge) {
        return -1;
    }
    const tKette k = ketteUeber(vorher, b.data(), size_t(laenge - 36));
    if (std::memcmp(k.data(), b.data() + laenge - 36, 32) != 0)
        return -1;
    neu.Anfang = anfang;
    neu.Laenge = laenge;
    neu.Kette = k;
    e = std::move(neu);
    return 1;
}
