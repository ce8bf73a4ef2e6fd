#include "accounting/Neuberechnung.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Buchungsregel.h"
#include "accounting/Kontenspeicher.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"

using namespace satz;

tKontenspeicher Kontenspeicher;

uint8_t* tKontenspeicher::Finden(int32_t position)
{
    size_t i = size_t(position / tKonto::Laenge);
    return i < Eintraege.size() && Eintraege[i].Da ? Eintraege[i].Satz.data() : nullptr;
}

uint8_t* tKontenspeicher::Halten(int32_t position, const uint8_t* satz)
{
    size_t i = size_t(position / tKonto::Laenge);
    if (i >= Eintraege.size())
        Eintraege.resize(i + 1);
    tEintrag& e = Eintraege[i];
    std::memcpy(e.Satz.data(), satz, tKonto::Laenge);
    e.Vorher = e.Satz;
    e.Da = true;
    return e.Satz.data();
}

void tKontenspeicher::Einschieben(int32_t position, const uint8_t* satz)
{
    size_t i = size_t(position / tKonto::Laenge);
    if (i > Eintraege.size())
        Eintraege.resize(i);
    tEintrag e;
    std::memcpy(e.Satz.data(), satz, tKonto::Laenge);
    e.Vorher = e.Satz;
    e.Da = true;
    Eintraege.insert(Eintraege.begin() + long(i), e);
}

namespace {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

std::string text(const uint8_t* satz, int stelle, size_t laenge) { return leseText(satz + stelle, laenge); }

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
// third one; for them this poster applies the posting rule to the held
// records directly, without Buchen's views and copies, with the lookups of
// account numbers and VAT codes remembered by the bytes of their fields.
// Every other booking (an account to be created, one account on two sides
// or as the VAT account, a number that fills its whole field) goes through
// Buchen itself, where each view is a copy of its own; an account created
// there moves the records behind it, and what is remembered is forgotten.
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

        tMwstBewegung bewegung;
        if (kMwst) {
            const tMwstSeiten<const uint8_t*> seiten =
                MwstSeiten<const uint8_t*>(code->typ, b + fb::Soll, b + fb::Haben, code->kontoFeld.data());
            bewegung = {v, seiten.Soll, seiten.Haben};
        }
        if (!datumDa || std::memcmp(datumFeld.data(), b + fb::Datum, fb::DatumLaenge) != 0) {
            std::memcpy(datumFeld.data(), b + fb::Datum, fb::DatumLaenge);
            datumDa = true;
            datum = SchluesselDatum(text(b, fb::Datum, fb::DatumLaenge));
        }
        BuchungAnwenden(b, datum, +1, {kSoll, kHaben, kMwst}, bewegung, ManPuffer);
        return true;
    }

private:
    // What MwstBuchungBilden and Buchen find for a VAT code.
    struct tMwstAngabe {
        bool gueltig = false;    // a VAT part is split off
        bool nurBuchen = false;  // the booking goes through Buchen
        char typ = 0;
        double satz = 0;
        int32_t konto = -1;  // the VAT account's row index in the store
        // The VAT account as the derived VAT booking's field holds it.
        std::array<uint8_t, fb::KontoLaenge> kontoFeld{};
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
        if (i < 0 || size_t(i) >= Kontenspeicher.Eintraege.size() || !Kontenspeicher.Eintraege[size_t(i)].Da)
            return nullptr;
        return Kontenspeicher.Eintraege[size_t(i)].Satz.data();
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
            schreibeText(m.kontoFeld.data(), m.kontoFeld.size(), regel.Konto);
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
    AngelegteVergessen();
    Kontenspeicher.Leeren();
    auto abbrechen = [&](int16_t fehler, size_t zurueckschreiben, bool kopf) {
        Kontenspeicher.Aktiv = false;
        for (size_t i = 0; i < zurueckschreiben && i < Kontenspeicher.Eintraege.size(); ++i) {
            if (!Kontenspeicher.Eintraege[i].Da)
                continue;
            std::memcpy(konten.Puffer, Kontenspeicher.Eintraege[i].Vorher.data(), tKonto::Laenge);
            konten.Position = int32_t(i) * tKonto::Laenge;
            Dms(dmsZurueckschreiben, konten);
        }
        std::memcpy(ManPuffer, kopfVorher.data(), kopfVorher.size());
        if (kopf) {
            ManDatei.Position = 0;
            Dms(dmsZurueckschreiben, ManDatei);
        }
        Kontenspeicher.Leeren();
        AngelegteEntfernen(0);
        KontenLaden(lademodus::Buchbar);
        FortschrittSchliessen();
        DmsFehler = fehler;
        return fehler;
    };

    FortschrittStatus("Konten laden");
    if (int16_t r = KontenLaden(lademodus::Buchbar))
        return abbrechen(r, 0, false);
    if (int16_t r = fehlendeMwstKontenAnlegen())
        return abbrechen(r, 0, false);

    FortschrittStatus("Konten initialisieren");
    if (int16_t r = Dms(dmsAnfang, konten))
        return abbrechen(r, 0, false);
    int16_t gelesen;
    while ((gelesen = Dms(dmsLesen, konten)) == dmsOk) {
        if (konten.Puffer[fk::Kontoart] > kontoart::KlasseB)
            break;
        uint8_t* k = Kontenspeicher.Halten(konten.Position, konten.Puffer);
        if (!IstBilanzkonto(char(k[fk::Kategorie]), char(k[fk::Kontotyp])))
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
    Kontenspeicher.Aktiv = true;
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
        const size_t vorher = AngelegteKonten();
        const int16_t r = Buchen(+1);
        if (AngelegteKonten() != vorher)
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
    Kontenspeicher.Aktiv = false;

    // No balance leaves the bound of the books: checked before anything is
    // written back.
    for (const auto& eintrag : Kontenspeicher.Eintraege) {
        if (!eintrag.Da || BetragImRahmen(leseF64(eintrag.Satz.data() + fk::Saldo)))
            continue;
        const std::string konto = text(eintrag.Satz.data(), fk::Nummer, fk::NummerLaenge);
        abbrechen(dmsAbgelehnt, 0, false);
        Boxen().Fehler(GrenzMeldung(konto) + " Die Saldi werden nicht neu berechnet.");
        return dmsAbgelehnt;
    }

    // The held records back to disk, in file order, then the header; each
    // file is flushed before the run counts as done, the accounts first, so
    // that a header on disk with the new counts has its balances there too.
    for (size_t i = 0; i < Kontenspeicher.Eintraege.size(); ++i) {
        if (!Kontenspeicher.Eintraege[i].Da)
            continue;
        std::memcpy(konten.Puffer, Kontenspeicher.Eintraege[i].Satz.data(), tKonto::Laenge);
        konten.Position = int32_t(i) * tKonto::Laenge;
        if (int16_t r = Dms(dmsZurueckschreiben, konten))
            return abbrechen(r, i + 1, false);
    }
    if (int16_t r = Dms(dmsSichern, konten))
        return abbrechen(r, Kontenspeicher.Eintraege.size(), false);
    ManDatei.Position = 0;
    KopfErneuern();
    if (int16_t r = Dms(dmsZurueckschreiben, ManDatei))
        return abbrechen(r, Kontenspeicher.Eintraege.size(), true);
    if (int16_t r = Dms(dmsSichern, ManDatei))
        return abbrechen(r, Kontenspeicher.Eintraege.size(), true);
    Kontenspeicher.Leeren();
    AngelegteVergessen();

    // The balances on disk are complete; a table that cannot be read
    // again is reported all the same.
    const int16_t fehler = KontenLaden(lademodus::Buchbar);
    if (fehler != dmsOk) {
        FortschrittSchliessen();
        DmsFehler = fehler;
        return fehler;
    }
    FortschrittFertig("Neuberechnung beendet");
    DmsFehler = dmsOk;
    return dmsOk;
}
