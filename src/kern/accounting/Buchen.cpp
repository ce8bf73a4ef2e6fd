#include "accounting/Buchen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <vector>

#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"

using namespace satz;

tBetrType* cBetrE = nullptr;
tBetrType* cBetrag = nullptr;
tBetrType* cBetrVJ = nullptr;
tBetrType* cBetrB = nullptr;
tBetrType* cBetrBZ = nullptr;

namespace {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

using tKontoSatz = std::array<uint8_t, tKonto::Laenge>;

// During recalculation every account record is held here, by its record
// number, and only written when the whole journal has been posted; the
// header stays in its buffer until then. A record keeps the bytes it has on
// disk beside its new ones, so that a failed write-back can be undone.
struct Zwischenspeicher {
    struct Eintrag {
        tKontoSatz satz{}, vorher{};
        bool da = false;
    };
    bool aktiv = false;
    std::vector<Eintrag> eintraege;

    uint8_t* finden(int32_t position)
    {
        size_t i = size_t(position / tKonto::Laenge);
        return i < eintraege.size() && eintraege[i].da ? eintraege[i].satz.data() : nullptr;
    }
    // Holds the record as it was read from disk.
    uint8_t* halten(int32_t position, const uint8_t* satz)
    {
        size_t i = size_t(position / tKonto::Laenge);
        if (i >= eintraege.size())
            eintraege.resize(i + 1);
        Eintrag& e = eintraege[i];
        std::memcpy(e.satz.data(), satz, tKonto::Laenge);
        e.vorher = e.satz;
        e.da = true;
        return e.satz.data();
    }
    // A record inserted into the file at position: the ones behind it
    // move one slot on, as they did on disk.
    void einschieben(int32_t position, const uint8_t* satz)
    {
        size_t i = size_t(position / tKonto::Laenge);
        if (i > eintraege.size())
            eintraege.resize(i);
        Eintrag e;
        std::memcpy(e.satz.data(), satz, tKonto::Laenge);
        e.vorher = e.satz;
        e.da = true;
        eintraege.insert(eintraege.begin() + long(i), e);
    }
    void leeren() { eintraege.clear(); }
} speicher;

// Keys of the accounts that KontoHolen has created, in order, so that a
// posting or a recalculation that fails can remove them again.
std::vector<std::string> angelegt;

int16_t kontoLesen(int ansicht, int32_t position)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (speicher.aktiv) {
        if (const uint8_t* satz = speicher.finden(position)) {
            std::memcpy(d.Puffer, satz, tKonto::Laenge);
            d.Position = position;
            return dmsOk;
        }
    }
    d.Position = position;
    int16_t r = Dms(dmsAktuell, d);
    if (r == dmsOk && speicher.aktiv)
        speicher.halten(position, d.Puffer);
    return r;
}

int16_t kontoSchreiben(int ansicht)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (speicher.aktiv) {
        if (uint8_t* satz = speicher.finden(d.Position)) {
            std::memcpy(satz, d.Puffer, tKonto::Laenge);
            return dmsOk;
        }
        speicher.halten(d.Position, d.Puffer);
        return dmsOk;
    }
    return Dms(dmsZurueckschreiben, d);
}

// Removes the accounts created since the first ab of the list, the last
// one first, and reloads the account table. Returns the first code that
// failed.
int16_t angelegteEntfernen(size_t ab)
{
    if (angelegt.size() <= ab)
        return dmsOk;
    int16_t fehler = dmsOk;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    while (angelegt.size() > ab) {
        const std::string schluessel = angelegt.back();
        angelegt.pop_back();
        std::memset(d.Puffer, 0, tKonto::Laenge);
        std::memcpy(d.Puffer, schluessel.data(), std::min(schluessel.size(), size_t(tKonto::Laenge - 1)));
        int16_t r = Dms(dmsSuchen, d);
        if (r == dmsOk)
            r = Dms(dmsLoeschen, d);
        if (r != dmsOk && fehler == dmsOk)
            fehler = r;
    }
    if (int16_t r = KontenLaden('1'); r != dmsOk && fehler == dmsOk)
        fehler = r;
    return fehler;
}

// An older header's scrambled password becomes its hash at the first write.
void kopfErneuern()
{
    bool alt = ManPuffer[fm::KennwortVerfahren] == kennwortKeines &&
        std::any_of(ManPuffer + fm::Passwortfeld, ManPuffer + fm::Passwortfeld + fm::PasswortfeldLaenge,
                    [](uint8_t b) { return b != 0; });
    if (!alt)
        return;
    tMandant m = tMandant::Lesen(ManPuffer);
    if (KennwortErneuern(m, Verschluesselungsschluessel()))
        m.Schreiben(ManPuffer);
}

int16_t kopfSchreiben()
{
    kopfErneuern();
    return Dms(dmsKopfSchreiben, ManDatei);
}

std::string text(const uint8_t* satz, int stelle, size_t laenge) { return leseText(satz + stelle, laenge); }

void saldoAendern(uint8_t* konto, double betrag)
{
    schreibeF64(konto + fk::Saldo, leseF64(konto + fk::Saldo) + betrag);
}

void zaehlen(uint8_t* konto, int s) { schreibeI32(konto + fk::Buchungen, leseI32(konto + fk::Buchungen) + s); }

// An account number or VAT code as it stands in a booking's field: the
// bytes up to the first zero, zero-padded to 16, so that it can be
// compared and hashed without making a string.
struct tFeldSchluessel {
    uint64_t teil[2] = {0, 0};
    // The field of laenge bytes (at most 16) at feld; the 16 bytes from feld
    // on must lie within the record. genutzt: the text's length.
    static tFeldSchluessel aus(const uint8_t* feld, size_t laenge, size_t& genutzt)
    {
        tFeldSchluessel k;
        if constexpr (std::endian::native != std::endian::little) {
            genutzt = 0;
            while (genutzt < laenge && feld[genutzt] != 0)
                ++genutzt;
            std::memcpy(k.teil, feld, genutzt);
            return k;
        }
        // Both halves at once; the bytes behind the field count as zero.
        // The lowest byte flagged by (v - 0x01..) & ~v & 0x80.. is the
        // first zero byte (a borrow only flags bytes above it).
        std::memcpy(k.teil, feld, 16);
        if (laenge < 16)
            k.teil[1] &= laenge <= 8 ? 0 : ~0ull >> (8 * (16 - laenge));
        if (laenge < 8)
            k.teil[0] &= ~0ull >> (8 * (8 - laenge));
        auto nullbytes = [](uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; };
        auto bisNull = [](uint64_t& v, uint64_t null) {
            const int stelle = std::countr_zero(null) / 8;
            v &= stelle == 0 ? 0 : ~0ull >> (64 - 8 * stelle);
            return size_t(stelle);
        };
        if (uint64_t n = nullbytes(k.teil[0])) {
            genutzt = bisNull(k.teil[0], n);
            k.teil[1] = 0;
        } else if (uint64_t m = nullbytes(k.teil[1])) {
            genutzt = std::min(laenge, 8 + bisNull(k.teil[1], m));
        } else {
            genutzt = 16;
        }
        return k;
    }
    bool operator==(const tFeldSchluessel& o) const { return teil[0] == o.teil[0] && teil[1] == o.teil[1]; }
    size_t streuwert() const
    {
        // Account numbers differ in their last digits: every bit of both
        // halves must reach the low bits that choose the slot.
        uint64_t h = teil[0] ^ (teil[1] * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return size_t(h);
    }
};
static_assert(fb::KontoLaenge <= 16 && fb::MwstCodeLaenge <= 16);
static_assert(fb::Haben + 16 <= tBuchung::Laenge && fb::MwstCode + 16 <= tBuchung::Laenge);

// A small open-addressing table from field keys to numbers.
class tFeldTabelle {
public:
    // The value of the key, or nullptr.
    const int32_t* finden(const tFeldSchluessel& k) const
    {
        if (plaetze.empty())
            return nullptr;
        for (size_t i = k.streuwert() & maske;; i = (i + 1) & maske) {
            const Platz& p = plaetze[i];
            if (!p.belegt)
                return nullptr;
            if (p.schluessel == k)
                return &p.wert;
        }
    }
    void eintragen(const tFeldSchluessel& k, int32_t wert)
    {
        if (2 * (anzahl + 1) > plaetze.size())
            wachsen();
        for (size_t i = k.streuwert() & maske;; i = (i + 1) & maske) {
            Platz& p = plaetze[i];
            if (!p.belegt) {
                p = {k, wert, true};
                ++anzahl;
                return;
            }
            if (p.schluessel == k) {
                p.wert = wert;
                return;
            }
        }
    }
    void leeren()
    {
        plaetze.clear();
        anzahl = 0;
        maske = 0;
    }

private:
    struct Platz {
        tFeldSchluessel schluessel;
        int32_t wert = 0;
        bool belegt = false;
    };
    std::vector<Platz> plaetze;
    size_t anzahl = 0, maske = 0;

    void wachsen()
    {
        std::vector<Platz> alt;
        alt.swap(plaetze);
        plaetze.assign(std::max<size_t>(64, alt.size() * 2), Platz{});
        maske = plaetze.size() - 1;
        anzahl = 0;
        for (const Platz& p : alt)
            if (p.belegt)
                eintragen(p.schluessel, p.wert);
    }
};

// Recalculation posts each booking to the records held in the store. Most
// bookings name two different existing accounts and, with a VAT part, a
// third one; for them Buchen's steps reduce to a few additions on the held
// records, which this poster does directly, with the lookups of account
// numbers and VAT codes remembered by the bytes of their fields. The
// operations and their order on every record are Buchen's, so the bytes
// come out the same. Every other booking (an account to be created, one
// account on two sides, a number that fills its whole field) goes through
// Buchen itself; an account created there moves the records behind it,
// and what is remembered is forgotten.
class tNachbucher {
public:
    void vergessen()
    {
        konten.leeren();
        codes.leeren();
        mwst.clear();
        datumDa = false;
    }

    // Posts the booking b (s = +1) when it is one of the simple kind;
    // false leaves everything untouched.
    bool buchen(const uint8_t* b)
    {
        size_t lSoll, lHaben, lCode;
        const tFeldSchluessel soll = tFeldSchluessel::aus(b + fb::Soll, fb::KontoLaenge, lSoll);
        const tFeldSchluessel haben = tFeldSchluessel::aus(b + fb::Haben, fb::KontoLaenge, lHaben);
        // A number that fills its field does not fit the derived VAT
        // booking's field; Buchen compares the two as they are.
        if (lSoll >= fb::KontoLaenge || lHaben >= fb::KontoLaenge)
            return false;
        uint8_t* kSoll = satzVon(konto(soll, lSoll, b + fb::Soll));
        uint8_t* kHaben = satzVon(konto(haben, lHaben, b + fb::Haben));
        if (!kSoll || !kHaben || kSoll == kHaben)
            return false;

        const double betrag = leseF64(b + fb::Betrag);
        const tMwstAngabe* code = nullptr;
        double v = 0;
        if (b[fb::MwstCode] != 0) {
            const tFeldSchluessel k = tFeldSchluessel::aus(b + fb::MwstCode, fb::MwstCodeLaenge, lCode);
            code = mwstCode(k, lCode, b + fb::MwstCode);
            if (!code || code->nurBuchen)
                return false;
            if (code->gueltig)
                v = MwstAnteil(betrag, code->satz);
        }
        uint8_t* kMwst = nullptr;
        if (v != 0) {
            kMwst = satzVon(code->konto);
            if (!kMwst || kMwst == kSoll || kMwst == kHaben)
                return false;
        }

        for (uint8_t* k : {kSoll, kHaben}) {
            if (k[fk::Kategorie] > '7')
                k[fk::Kategorie] = '7';
            k[fk::Kontotyp] = '1';
        }
        const double a = betrag * 1;
        addieren(kSoll, a);
        addieren(kHaben, -a);
        zaehlenPlus(kSoll, 1);
        zaehlenPlus(kHaben, 1);
        schreibeI32(ManPuffer + fm::Buchungsanzahl, leseI32(ManPuffer + fm::Buchungsanzahl) + 1);
        if (kMwst) {
            // Three different accounts: input tax moves the part from the
            // debit account to the VAT account, output tax from the VAT
            // account to the credit account.
            const double w = v * 1;
            if (code->typ == 'V') {
                addieren(kSoll, -w);
                addieren(kMwst, w);
            } else {
                addieren(kHaben, w);
                addieren(kMwst, -w);
            }
        }
        for (const uint8_t* k : {kSoll, kHaben, kMwst})
            if (k && k[fk::Kontoart] == '0' && k[fk::Nummer] == 0)
                Sammelrest = leseF64(k + fk::Saldo);
        if (kMwst)
            zaehlenPlus(kMwst, 1);

        const int32_t nummer = leseI32(b + fb::Nummer);
        if (nummer > leseI32(ManPuffer + fm::Buchungsnummer))
            schreibeI32(ManPuffer + fm::Buchungsnummer, nummer);
        if (!datumDa || std::memcmp(datumFeld.data(), b + fb::Datum, fb::DatumLaenge) != 0) {
            std::memcpy(datumFeld.data(), b + fb::Datum, fb::DatumLaenge);
            datumDa = true;
            datum = SchluesselDatum(text(b, fb::Datum, fb::DatumLaenge));
        }
        if (datum > 0 && datum > leseF64(ManPuffer + fm::Buchungsdatum))
            schreibeF64(ManPuffer + fm::Buchungsdatum, datum);
        return true;
    }

private:
    static void addieren(uint8_t* konto, double betrag)
    {
        schreibeF64(konto + fk::Saldo, leseF64(konto + fk::Saldo) + betrag);
    }
    static void zaehlenPlus(uint8_t* konto, int s)
    {
        schreibeI32(konto + fk::Buchungen, leseI32(konto + fk::Buchungen) + s);
    }

    // What MwstBuchungBilden and Buchen find for a VAT code.
    struct tMwstAngabe {
        bool gueltig = false;    // a VAT part is split off
        bool nurBuchen = false;  // the booking goes through Buchen
        char typ = 0;
        double satz = 0;
        int32_t konto = -1;  // the VAT account's row index in the store
    };
    tFeldTabelle konten, codes;
    std::vector<tMwstAngabe> mwst;
    // The date field of the last booking, and its day.
    std::array<uint8_t, fb::DatumLaenge> datumFeld{};
    bool datumDa = false;
    double datum = 0;

    // The store index of an account number, -1 when it is not in the table.
    int32_t konto(const tFeldSchluessel& k, size_t laenge, const uint8_t* feld)
    {
        if (const int32_t* i = konten.finden(k))
            return *i;
        const std::string nummer(reinterpret_cast<const char*>(feld), laenge);
        const int32_t i = KontoNachNummer(nummer) >= 0 ? Kontentabelle.Position / tKonto::Laenge : -1;
        konten.eintragen(k, i);
        return i;
    }

    static uint8_t* satzVon(int32_t i)
    {
        if (i < 0 || size_t(i) >= speicher.eintraege.size() || !speicher.eintraege[size_t(i)].da)
            return nullptr;
        return speicher.eintraege[size_t(i)].satz.data();
    }

    const tMwstAngabe* mwstCode(const tFeldSchluessel& k, size_t laenge, const uint8_t* feld)
    {
        if (const int32_t* i = codes.finden(k))
            return &mwst[size_t(*i)];
        tMwstAngabe m;
        const std::string code(reinterpret_cast<const char*>(feld), laenge);
        const tMwstRegel regel = MwstRegelSuchen(code);
        m.typ = regel.Typ;
        m.satz = regel.Satz;
        if (regel.Gueltig && KontoNachNummer(regel.Konto) >= 0) {
            m.gueltig = true;
            m.konto = Kontentabelle.Position / tKonto::Laenge;
            // The derived booking holds at most KontoLaenge - 1 bytes.
            m.nurBuchen = regel.Konto.size() >= size_t(fb::KontoLaenge);
        }
        codes.eintragen(k, int32_t(mwst.size()));
        mwst.push_back(m);
        return &mwst.back();
    }
};

// A VAT code whose account is missing posts its bookings gross, until a
// booking names that account and so creates it: the bookings after it
// would carry their VAT part and those before it not, and the next run,
// which finds the account from the start, would post them all with it.
// Such accounts are therefore created before the first booking is posted,
// so that one run gives what every later run gives. Other missing accounts
// change nothing of what is posted and are created when they are met.
int16_t fehlendeMwstKontenAnlegen()
{
    std::set<std::string> fehlend;
    for (const std::string& zeile : Kontentabelle.MwstListe) {
        const size_t tab = zeile.rfind('\t');
        if (tab == std::string::npos)
            continue;
        const std::string konto = zeile.substr(tab + 1);
        if (KontoNachNummer(konto) < 0)
            fehlend.insert(konto);
    }
    if (fehlend.empty())
        return dmsOk;
    tDmsDatei& journal = JouDatei[JouHaupt];
    constexpr int32_t block = 4096;
    std::vector<uint8_t> saetze(size_t(block) * tBuchung::Laenge);
    for (int64_t stelle = 0; !fehlend.empty();) {
        const int32_t n = DmsSaetzeLesen(journal, stelle, saetze.data(), block);
        if (n < 0)
            return DmsFehler;
        if (n == 0)
            break;
        for (int32_t i = 0; i < n && !fehlend.empty(); ++i) {
            const uint8_t* b = saetze.data() + size_t(i) * tBuchung::Laenge;
            if (leseI16(b + fb::Buchungsflag) != 0)
                continue;
            for (int stelleKonto : {fb::Soll, fb::Haben}) {
                const std::string nummer = text(b, stelleKonto, fb::KontoLaenge);
                if (fehlend.erase(nummer) && KontoHolen(nummer) < 0)
                    return DmsFehler != dmsOk ? DmsFehler : int16_t(dmsFehlerSchreiben);
            }
        }
        stelle += int64_t(n) * tBuchung::Laenge;
    }
    return dmsOk;
}

}  // namespace

void tBetrType::Addieren(double betrag)
{
    if (betrag > 0)
        Soll += betrag;
    else if (betrag < 0)
        Haben -= betrag;
    Total += betrag;
}

void BetraegeErzeugen()
{
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ})
        if (!*b)
            *b = new tBetrType;
}

void BetraegeFreigeben()
{
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ}) {
        delete *b;
        *b = nullptr;
    }
}

void BetraegeNullen()
{
    BetraegeErzeugen();
    for (tBetrType* b : {cBetrE, cBetrag, cBetrVJ, cBetrB, cBetrBZ})
        b->Nullen();
}

void BetraegeSammeln(int ansicht)
{
    BetraegeErzeugen();
    tKonto k = tKonto::Lesen(KtoDatei[ansicht].Puffer);
    cBetrE->Addieren(k.Bestand);
    cBetrag->Addieren(k.Saldo);
    cBetrVJ->Addieren(k.Vorjahr);
    cBetrB->Addieren(k.Budget);
    cBetrBZ->Addieren(k.BudgetZukunft);
}

void MwstBuchungBilden()
{
    const uint8_t* b = JouPuffer[JouHaupt];
    MwstBuchungAus(b, MwstRegelSuchen(text(b, fb::MwstCode, fb::MwstCodeLaenge)), JouPuffer[JouMwst]);
}

int32_t KontoHolen(const std::string& nummer)
{
    if (speicher.aktiv) {
        if (KontoNachNummer(nummer) >= 0)
            return Kontentabelle.Position;
    } else if (KontoLaden(KtoHaupt, nummer) >= 0) {
        return KtoDatei[KtoHaupt].Ergebnis == dmsOk ? Kontentabelle.Position : -1;
    }
    tKonto neu = nummer.empty() ? tKonto::Sammelkonto() : tKonto{};
    if (!nummer.empty()) {
        neu.Kontoart = '1';
        neu.Nummer = nummer;
        neu.Status = 3;
        neu.Kategorie = '7';
        neu.Kontotyp = '1';
        neu.Bezeichnung1 = "??????";
    }
    tKontoSatz satz{};
    neu.Schreiben(satz.data());
    std::memcpy(KtoPuffer[KtoHaupt], satz.data(), satz.size());
    if (Dms(dmsEinfuegen, KtoDatei[KtoHaupt]) != dmsOk)
        return -1;
    angelegt.push_back(neu.Schluessel());
    // The records behind the new one have moved on disk; what is held
    // moves with them.
    if (speicher.aktiv)
        speicher.einschieben(KtoDatei[KtoHaupt].Position, satz.data());
    if (KontenLaden('1') != dmsOk)
        return -1;
    if (KontoNachNummer(nummer) < 0) {
        DmsFehler = dmsFehlerNichtGefunden;
        return -1;
    }
    return Kontentabelle.Position;
}

int16_t Buchen(int s)
{
    // A posting is whole or not at all: when a read or a write fails, every
    // record it has written gets its old bytes back (the one whose write
    // failed too, as part of it may have landed), the accounts it created
    // go again, and the header buffer and Sammelrest are as before.
    const size_t angelegtVorher = angelegt.size();
    const double sammelrestVorher = Sammelrest;
    std::array<uint8_t, tMandant::Laenge> kopfVorher;
    std::memcpy(kopfVorher.data(), ManPuffer, kopfVorher.size());
    struct Geschrieben {
        int ansicht;
        int32_t position;
        tKontoSatz vorher;
    };
    std::vector<Geschrieben> geschrieben;
    bool kopfGeschrieben = false;
    auto zuruecknehmen = [&](int16_t fehler) {
        for (auto it = geschrieben.rbegin(); it != geschrieben.rend(); ++it) {
            tDmsDatei& d = KtoDatei[it->ansicht];
            std::memcpy(d.Puffer, it->vorher.data(), tKonto::Laenge);
            d.Position = it->position;
            kontoSchreiben(it->ansicht);
        }
        std::memcpy(ManPuffer, kopfVorher.data(), kopfVorher.size());
        if (kopfGeschrieben)
            Dms(dmsKopfSchreiben, ManDatei);
        // During recalculation the run removes what it created.
        if (!speicher.aktiv)
            angelegteEntfernen(angelegtVorher);
        Sammelrest = sammelrestVorher;
        DmsFehler = fehler;
        return fehler;
    };
    auto fehlerOder = [](int16_t ersatz) { return DmsFehler != dmsOk ? DmsFehler : ersatz; };

    // 1. The VAT part.
    MwstBuchungBilden();
    const uint8_t* b = JouPuffer[JouHaupt];
    const uint8_t* mb = JouPuffer[JouMwst];
    const double v = leseF64(mb + fb::Betrag);
    const std::string soll = text(b, fb::Soll, fb::KontoLaenge);
    const std::string haben = text(b, fb::Haben, fb::KontoLaenge);

    // 2. Both accounts, created when missing; their positions as the table
    // gives them after both (a new account moves the others).
    int32_t posSoll = KontoHolen(soll);
    if (posSoll < 0)
        return zuruecknehmen(fehlerOder(dmsFehlerSchreiben));
    const size_t nachSoll = angelegt.size();
    const int32_t posHaben = KontoHolen(haben);
    if (posHaben < 0)
        return zuruecknehmen(fehlerOder(dmsFehlerSchreiben));
    if (angelegt.size() != nachSoll) {
        // The credit account was made: the debit account may have moved.
        if (KontoNachNummer(soll) < 0)
            return zuruecknehmen(dmsFehlerNichtGefunden);
        posSoll = Kontentabelle.Position;
    }
    if (int16_t r = kontoLesen(KtoSoll, posSoll))
        return zuruecknehmen(r);
    uint8_t* kSoll = KtoPuffer[KtoSoll];
    // A booking with one account on both sides works on one record.
    const bool gleich = posSoll == posHaben;
    if (!gleich)
        if (int16_t r = kontoLesen(KtoHaben, posHaben))
            return zuruecknehmen(r);
    uint8_t* kHaben = gleich ? kSoll : KtoPuffer[KtoHaben];

    // 3. The VAT account.
    uint8_t* kMwst = KtoPuffer[KtoMwst];
    bool mwstGelesen = false;
    if (v != 0) {
        const std::string konto = Kontentabelle.MwstKonto;
        if (KontoNachNummer(konto) >= 0) {
            if (int16_t r = kontoLesen(KtoMwst, Kontentabelle.Position))
                return zuruecknehmen(r);
            mwstGelesen = true;
        }
    }
    auto vorher = [](int ansicht) {
        Geschrieben g{ansicht, KtoDatei[ansicht].Position, {}};
        std::memcpy(g.vorher.data(), KtoPuffer[ansicht], tKonto::Laenge);
        return g;
    };
    const Geschrieben vorherSoll = vorher(KtoSoll), vorherHaben = vorher(KtoHaben), vorherMwst = vorher(KtoMwst);

    // 4. Postings lower the category to 7 at most and make the type 1.
    for (uint8_t* k : {kSoll, kHaben}) {
        if (k[fk::Kategorie] > '7')
            k[fk::Kategorie] = '7';
        k[fk::Kontotyp] = '1';
    }

    // 5. The amount.
    const double a = leseF64(b + fb::Betrag) * s;
    saldoAendern(kSoll, a);
    saldoAendern(kHaben, -a);
    zaehlen(kSoll, s);
    zaehlen(kHaben, s);
    schreibeI32(ManPuffer + fm::Buchungsanzahl, leseI32(ManPuffer + fm::Buchungsanzahl) + s);

    // 6. The VAT part, to every view that the derived booking names.
    int m = 0;
    if (v != 0 && mwstGelesen) {
        const double w = v * s;
        const std::string mSoll = text(mb, fb::Soll, fb::KontoLaenge);
        const std::string mHaben = text(mb, fb::Haben, fb::KontoLaenge);
        std::vector<uint8_t*> ansichten = {kSoll};
        if (!gleich)
            ansichten.push_back(kHaben);
        ansichten.push_back(kMwst);
        for (uint8_t* k : ansichten) {
            const std::string nummer = text(k, fk::Nummer, fk::NummerLaenge);
            if (nummer == mSoll) {
                saldoAendern(k, w);
                ++m;
            }
            if (nummer == mHaben) {
                saldoAendern(k, -w);
                ++m;
            }
        }
    }

    // The bound of the books (not while a recalculation posts: there only
    // the final balances count).
    if (!speicher.aktiv) {
        std::vector<const uint8_t*> konten = {kSoll, kHaben};
        if (m > 0)
            konten.push_back(kMwst);
        for (const uint8_t* k : konten)
            if (!BetragImRahmen(leseF64(k + fk::Saldo))) {
                GrenzKonto = text(k, fk::Nummer, fk::NummerLaenge);
                // The buffers as they were read.
                std::memcpy(kSoll, vorherSoll.vorher.data(), tKonto::Laenge);
                if (!gleich)
                    std::memcpy(kHaben, vorherHaben.vorher.data(), tKonto::Laenge);
                if (mwstGelesen)
                    std::memcpy(kMwst, vorherMwst.vorher.data(), tKonto::Laenge);
                return zuruecknehmen(buchenGrenze);
            }
    }

    // 7. The open remainder of a collective booking.
    auto sammelrestMerken = [](const uint8_t* k) {
        // The collective account: kind '0' and no number.
        if (k[fk::Kontoart] == '0' && k[fk::Nummer] == 0)
            Sammelrest = leseF64(k + fk::Saldo);
    };
    sammelrestMerken(kSoll);
    sammelrestMerken(kHaben);
    if (m == 2)
        sammelrestMerken(kMwst);

    // 8. Write back.
    geschrieben.push_back(vorherSoll);
    if (int16_t r = kontoSchreiben(KtoSoll))
        return zuruecknehmen(r);
    if (!gleich) {
        geschrieben.push_back(vorherHaben);
        if (int16_t r = kontoSchreiben(KtoHaben))
            return zuruecknehmen(r);
    }
    if (m == 2) {
        zaehlen(kMwst, s);
        geschrieben.push_back(vorherMwst);
        if (int16_t r = kontoSchreiben(KtoMwst))
            return zuruecknehmen(r);
    }

    // 9. The header: highest booking number and latest booking date.
    schreibeI32(ManPuffer + fm::Buchungsnummer,
                std::max(leseI32(ManPuffer + fm::Buchungsnummer), leseI32(b + fb::Nummer)));
    const double datum = SchluesselDatum(text(b, fb::Datum, fb::DatumLaenge));
    if (datum > 0 && datum > leseF64(ManPuffer + fm::Buchungsdatum))
        schreibeF64(ManPuffer + fm::Buchungsdatum, datum);
    if (!speicher.aktiv) {
        kopfGeschrieben = true;
        if (int16_t r = kopfSchreiben())
            return zuruecknehmen(r);
    }
    DmsFehler = dmsOk;
    return dmsOk;
}

std::string GrenzKonto;

std::string GrenzMeldung(const std::string& konto)
{
    return std::string(konto.empty() ? "Der Saldo des Sammelkontos"
                                     : "Der Saldo des Kontos \"" + AnsiNachUtf8(konto) + "\"") +
        " läge ausserhalb von ±" + BetragGrenzeText + ".";
}

int16_t NeuBerechnen()
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    // The whole run is one change for the readers of the client: they see
    // the balances before it or after it.
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return DmsFehler;
    tDmsDatei& konten = KtoDatei[KtoHaupt];
    if (int16_t r = Dms(dmsAnfang, konten))
        return r;
    FortschrittStarten("Neu Berechnen", leseI32(ManPuffer + fm::Buchungsanzahl), false);
    // Damaged records are refused before a single balance is reset.
    if (int16_t r = NeuberechnungPruefen())
        return r;

    // Nothing reaches the disk before the whole journal is posted: a run
    // that fails leaves the files as they were. The accounts it created go
    // again, the records it wrote back get their old bytes.
    std::array<uint8_t, tMandant::Laenge> kopfVorher;
    std::memcpy(kopfVorher.data(), ManPuffer, kopfVorher.size());
    angelegt.clear();
    speicher.leeren();
    auto abbrechen = [&](int16_t fehler, size_t zurueckschreiben, bool kopf) {
        speicher.aktiv = false;
        for (size_t i = 0; i < zurueckschreiben && i < speicher.eintraege.size(); ++i) {
            if (!speicher.eintraege[i].da)
                continue;
            std::memcpy(konten.Puffer, speicher.eintraege[i].vorher.data(), tKonto::Laenge);
            konten.Position = int32_t(i) * tKonto::Laenge;
            Dms(dmsZurueckschreiben, konten);
        }
        std::memcpy(ManPuffer, kopfVorher.data(), kopfVorher.size());
        if (kopf) {
            ManDatei.Position = 0;
            Dms(dmsZurueckschreiben, ManDatei);
        }
        speicher.leeren();
        angelegteEntfernen(0);
        KontenLaden('1');
        FortschrittSchliessen();
        DmsFehler = fehler;
        return fehler;
    };

    FortschrittStatus("Konten laden");
    if (int16_t r = KontenLaden('1'))
        return abbrechen(r, 0, false);
    if (int16_t r = fehlendeMwstKontenAnlegen())
        return abbrechen(r, 0, false);

    FortschrittStatus("Konten initialisieren");
    if (int16_t r = Dms(dmsAnfang, konten))
        return abbrechen(r, 0, false);
    int16_t gelesen;
    while ((gelesen = Dms(dmsLesen, konten)) == dmsOk) {
        if (konten.Puffer[fk::Kontoart] > 'B')
            break;
        uint8_t* k = speicher.halten(konten.Position, konten.Puffer);
        const bool bilanzkonto = (k[fk::Kategorie] == '1' || k[fk::Kategorie] == '2') && k[fk::Kontotyp] == '1';
        if (!bilanzkonto)
            schreibeF64(k + fk::Bestand, 0);
        std::memcpy(k + fk::Saldo, k + fk::Bestand, sizeof(double));
        schreibeI32(k + fk::Buchungen, 0);
    }
    if (gelesen != dmsOk && !DmsDateiende(konten))
        return abbrechen(gelesen, 0, false);

    schreibeI32(ManPuffer + fm::Buchungsanzahl, 0);
    schreibeI32(ManPuffer + fm::Buchungsnummer, 0);
    std::memcpy(ManPuffer + fm::Buchungsdatum, ManPuffer + fm::Eroeffnungsdatum, sizeof(double));

    FortschrittStatus("Journal berechnen");
    speicher.aktiv = true;
    tDmsDatei& journal = JouDatei[JouHaupt];
    constexpr int32_t block = 4096;
    std::vector<uint8_t> saetze(size_t(block) * tBuchung::Laenge);
    // Each booking is posted when the next one to post is found, so that
    // the last one goes through Buchen: the buffers, the views and the
    // current entries of the table are then as posting it leaves them.
    tNachbucher nachbucher;
    nachbucher.vergessen();
    std::array<uint8_t, tBuchung::Laenge> vorgemerkt, zuletzt;
    const uint8_t* offen = nullptr;  // the booking still to post
    bool gelesenEtwas = false;
    auto langsamBuchen = [&](const uint8_t* b) {
        std::memcpy(JouPuffer[JouHaupt], b, tBuchung::Laenge);
        const size_t vorher = angelegt.size();
        const int16_t r = Buchen(+1);
        if (angelegt.size() != vorher)
            nachbucher.vergessen();
        return r;
    };
    for (int64_t stelle = 0;;) {
        int32_t n = DmsSaetzeLesen(journal, stelle, saetze.data(), block);
        if (n < 0)
            return abbrechen(DmsFehler, 0, false);
        if (n == 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* b = saetze.data() + size_t(i) * tBuchung::Laenge;
            if (leseI16(b + fb::Buchungsflag) != 0)
                continue;
            if (offen) {
                if (!nachbucher.buchen(offen))
                    if (int16_t r = langsamBuchen(offen))
                        return abbrechen(r, 0, false);
                FortschrittSetzen(leseI32(ManPuffer + fm::Buchungsanzahl));
            }
            offen = b;
        }
        // The next block is read over this one.
        if (offen && offen != vorgemerkt.data()) {
            std::memcpy(vorgemerkt.data(), offen, tBuchung::Laenge);
            offen = vorgemerkt.data();
        }
        std::memcpy(zuletzt.data(), saetze.data() + size_t(n - 1) * tBuchung::Laenge, tBuchung::Laenge);
        gelesenEtwas = true;
        stelle += int64_t(n) * tBuchung::Laenge;
    }
    if (offen) {
        if (int16_t r = langsamBuchen(offen))
            return abbrechen(r, 0, false);
        FortschrittSetzen(leseI32(ManPuffer + fm::Buchungsanzahl));
    }
    // The journal buffer holds the last record read, as after reading the
    // journal one by one.
    if (gelesenEtwas)
        std::memcpy(JouPuffer[JouHaupt], zuletzt.data(), tBuchung::Laenge);
    speicher.aktiv = false;

    // No balance leaves the bound of the books: checked before anything is
    // written back.
    for (const auto& eintrag : speicher.eintraege) {
        if (!eintrag.da || BetragImRahmen(leseF64(eintrag.satz.data() + fk::Saldo)))
            continue;
        const std::string konto = text(eintrag.satz.data(), fk::Nummer, fk::NummerLaenge);
        abbrechen(dmsAbgelehnt, 0, false);
        Boxen().Fehler(GrenzMeldung(konto) + " Die Saldi werden nicht neu berechnet.");
        return dmsAbgelehnt;
    }

    // The held records back to disk, in file order, then the header; each
    // file is flushed before the run counts as done, the accounts first, so
    // that a header on disk with the new counts has its balances there too.
    for (size_t i = 0; i < speicher.eintraege.size(); ++i) {
        if (!speicher.eintraege[i].da)
            continue;
        std::memcpy(konten.Puffer, speicher.eintraege[i].satz.data(), tKonto::Laenge);
        konten.Position = int32_t(i) * tKonto::Laenge;
        if (int16_t r = Dms(dmsZurueckschreiben, konten))
            return abbrechen(r, i + 1, false);
    }
    if (int16_t r = Dms(dmsSichern, konten))
        return abbrechen(r, speicher.eintraege.size(), false);
    ManDatei.Position = 0;
    kopfErneuern();
    if (int16_t r = Dms(dmsZurueckschreiben, ManDatei))
        return abbrechen(r, speicher.eintraege.size(), true);
    if (int16_t r = Dms(dmsSichern, ManDatei))
        return abbrechen(r, speicher.eintraege.size(), true);
    speicher.leeren();
    angelegt.clear();

    // The balances on disk are complete; a table that cannot be read
    // again is reported all the same.
    const int16_t fehler = KontenLaden('1');
    if (fehler != dmsOk) {
        FortschrittSchliessen();
        DmsFehler = fehler;
        return fehler;
    }
    FortschrittFertig("Neuberechnung beendet");
    DmsFehler = dmsOk;
    return dmsOk;
}
