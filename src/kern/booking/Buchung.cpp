#include "booking/Buchung.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "accounting/Buchen.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "accounting/Periodenabschluss.h"
#include "booking/Buchungsdaten.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Feldarten.h"
#include "common/Meldungen.h"
#include "records/Dms.h"

using namespace satz;

namespace {

constexpr int32_t L = tBuchung::Laenge;

tDmsDatei& journal() { return JouDatei[JouHaupt]; }

int16_t ergebnis(int16_t code)
{
    DmsFehler = code;
    return code;
}

tBuchung leererSatz()
{
    const std::array<uint8_t, L> leer{};
    return tBuchung::Lesen(leer.data());
}

void pufferLeeren() { std::memset(journal().Puffer, 0, L); }

// A document number whose value is the next automatic one uses it up.
void belegVerbrauchen(const std::string& beleg)
{
    uint8_t* zaehler = ManPuffer + feld::mandant::Belegnummer;
    const long wert = GanzzahlLesen(beleg);
    if (wert > 0 && wert == leseI32(zaehler))
        schreibeI32(zaehler, int32_t(wert + 1));
}

// The next booking number, counted up in the header.
int32_t buchungsnummerVergeben()
{
    uint8_t* zaehler = ManPuffer + feld::mandant::Buchungsnummer;
    const int32_t nummer = leseI32(zaehler) + 1;
    schreibeI32(zaehler, nummer);
    return nummer;
}

// What a command gives back when a step fails: the header (in its buffer
// and on disk), the current booking and Sammelrest as they were before it.
struct Vorher {
    std::array<uint8_t, L> satz{};
    std::array<uint8_t, tMandant::Laenge> kopf{};
    int32_t position = 0;
    double sammelrest = 0;

    Vorher()
    {
        std::memcpy(satz.data(), journal().Puffer, L);
        std::memcpy(kopf.data(), ManPuffer, kopf.size());
        position = journal().Position;
        sammelrest = Sammelrest;
    }
    void satzZurueck() const
    {
        std::memcpy(journal().Puffer, satz.data(), L);
        journal().Position = position;
    }
    // Returns fehler, the code of the step that failed. The header's
    // fields of the change log name the last change carried out, as the
    // log has it: as before the command, unless a step of it stayed.
    int16_t zurueck(int16_t fehler) const
    {
        std::memcpy(ManPuffer, kopf.data(), kopf.size());
        ProtokollKopfFelderSetzen(ManPuffer);
        Dms(dmsKopfSchreiben, ManDatei);
        satzZurueck();
        Sammelrest = sammelrest;
        return ergebnis(fehler);
    }
};

// The account records that the postings of a command touch (debit, credit
// and VAT account, where they exist), as they are before it. When a later
// step fails, they get these bytes back, to the last bit: posting the other
// way round would bring the balances back only as far as the rounding of
// their sums allows.
class Kontenstand {
public:
    // Reads the records of the bookings' accounts; 0 or the read's code.
    int16_t merken(std::initializer_list<const tBuchung*> buchungen)
    {
        tDmsDatei& k = KtoDatei[KtoHaupt];
        if (int16_t r = Dms(dmsGroesse, k))
            return r;
        groesse = k.Dateigroesse;
        for (const tBuchung* b : buchungen) {
            std::vector<std::string> nummern = {b->Soll, b->Haben};
            if (!b->MwstCode.empty() && MwstNachCode(b->MwstCode) >= 0)
                nummern.push_back(Kontentabelle.MwstKonto);
            for (const std::string& nummer : nummern) {
                if (KontoNachNummer(nummer) < 0)
                    continue;
                const int32_t position = Kontentabelle.Position;
                if (std::any_of(eintraege.begin(), eintraege.end(),
                                [position](const Eintrag& e) { return e.position == position; }))
                    continue;
                Eintrag e{position, {}};
                if (DmsSaetzeLesen(k, position, e.satz.data(), 1) != 1)
                    return dmsFehlerLesen;
                eintraege.push_back(e);
            }
        }
        return dmsOk;
    }
    // Writes the records back. When a posting has created an account (the
    // file has another size, the records stand elsewhere), the postings
    // are taken back by rueckbuchen instead.
    void zurueck(const std::function<void()>& rueckbuchen) const
    {
        tDmsDatei& k = KtoDatei[KtoHaupt];
        if (Dms(dmsGroesse, k) != dmsOk || k.Dateigroesse != groesse) {
            rueckbuchen();
            return;
        }
        for (const Eintrag& e : eintraege) {
            std::memcpy(k.Puffer, e.satz.data(), e.satz.size());
            k.Position = e.position;
            Dms(dmsZurueckschreiben, k);
        }
    }

private:
    struct Eintrag {
        int32_t position;
        std::array<uint8_t, tKonto::Laenge> satz;
    };
    std::vector<Eintrag> eintraege;
    int32_t groesse = 0;
};

// The files that a posting has written, on disk before the journal
// changes. The journal is what recalculation rebuilds every balance and
// counter from; the header's counters hand out the booking and document
// numbers. Flushing the files one after the other at the end would order
// nothing: the system writes dirty pages back whenever it likes, so the
// journal could reach the disk before a header that it depends on. So the
// order comes from the writes: the balances and the header are flushed
// before the journal is written, and the journal after it. After a power
// failure the header's counters are then never behind the journal (no
// number is handed out twice), and the balances differ from the journal
// at most by the booking under way, which a recalculation puts right; a
// booking reported as stored is on disk in all three files.
int16_t postenSichern()
{
    if (int16_t r = Dms(dmsSichern, KtoDatei[KtoHaupt]))
        return r;
    return Dms(dmsSichern, ManDatei);
}

// One change of the journal in the change log (changelog/
// Protokollfuehrung.h): the entry before anything is written, and once the
// journal holds the change, the header brought up with it. A step that
// ends without that (the command took everything back) is marked as not
// carried out; its destructor runs after the command has put the header
// back.
class tProtokollschritt {
public:
    tProtokollschritt() = default;
    tProtokollschritt(const tProtokollschritt&) = delete;
    tProtokollschritt& operator=(const tProtokollschritt&) = delete;
    ~tProtokollschritt()
    {
        if (offen)
            ProtokollNichtAusgefuehrt();
    }
    // alt: the record at byte offset position before (nullptr: none), neu:
    // the record after (nullptr: none); kopfFolgt: a posting writes the
    // header before the journal changes. 0 or the log's code.
    int16_t Eintragen(uint16_t art, const uint8_t* alt, int32_t position, const uint8_t* neu, bool kopfFolgt = true)
    {
        const int16_t r = ProtokollJournalEintragen(art, alt, position, neu, kopfFolgt);
        offen = r == dmsOk;
        return r;
    }
    // The journal holds the change; neu stands at byte offset position.
    void Ausgefuehrt(int32_t position)
    {
        if (!offen)
            return;
        offen = false;
        ProtokollJournalAusgefuehrt(position);
    }

private:
    bool offen = false;
};

// After a change of the journal record failed: a rewrite in place that was
// cut short leaves part of the new values in the old record's place. The
// record manager restores every other failed write itself, so the old
// bytes go back only where the file kept its size and the record differs.
void altenSatzZurueckschreiben(const Vorher& vorher, int32_t anzahl)
{
    tDmsDatei& d = journal();
    if (JournalAnzahl() != anzahl)
        return;
    std::array<uint8_t, L> jetzt{};
    if (DmsSaetzeLesen(d, vorher.position, jetzt.data(), 1) != 1 || jetzt == vorher.satz)
        return;
    vorher.satzZurueck();
    Dms(dmsZurueckschreiben, d);
}

}  // namespace

std::string BuchungsMeldung(int16_t code, tVorgang vorgang, bool leer, const std::string& suchtext)
{
    if (code == buchungKontenGleich)
        return "Konto Soll und Haben sind gleich!";
    if (code == buchungBetrag)
        return std::string("Kein gültiger Betrag: Ein Betrag hat höchstens 11 Stellen vor und 2 nach dem "
                           "Dezimalpunkt (bis ±") +
            BetragGrenzeText + ").";
    if (code == buchenGrenze)
        return GrenzMeldung(GrenzKonto) + " Die Buchung wird nicht gebucht.";
    if (code == protokollGestoert)
        return ProtokollGestoertText();
    if (code == periodeAbgeschlossen)
        return PeriodeBefund();
    if (code == buchungBeschaedigt)
        return BeschaedigtText(JouDateiname,
                               "Satz " + std::to_string(JournalIndex() + 1) + " " +
                                   SatzFehler(tSatzdatei::Journal, journal().Puffer)) +
            " Die Buchung bleibt, wie sie ist.";
    if (code <= 0 || code == dmsAbgelehnt)
        return {};
    return VorgangMeldung(code, vorgang, tSatzart::Buchung, leer, suchtext);
}

int16_t BuchungMelden(int16_t code, tVorgang vorgang, bool leer, const std::string& suchtext)
{
    const std::string text = BuchungsMeldung(code, vorgang, leer, suchtext);
    if (!text.empty())
        Boxen().Fehler(text);
    return code;
}

tBuchung BuchungAusEingabe(const tBuchung& basis, const tBuchungsEingabe& e)
{
    tBuchung b = basis;
    b.Zeitstempel = Heute();
    b.Datum = e.Datum.empty() ? std::string() : DatumWandeln(e.Datum, Datumsbreite);
    b.Beleg = e.Beleg;
    b.MwstCode = e.MwstCode;
    b.Soll = e.Soll;
    b.Haben = e.Haben;
    b.Text = e.Text;
    b.Betrag = e.Betrag.empty() ? 0 : BetragLesen(e.Betrag);
    return b;
}

// An amount as the fields give it: empty (0), or a text that the amount
// rule takes with the digits a stored amount may have; "nan", "inf",
// "1e308" and a number of 400 digits are none.
bool betragGueltig(const std::string& betrag)
{
    std::string t = betrag;
    return t.empty() || BetragPruefen(t, faBetrag, BetragStellenGespeichert);
}

namespace {

// Enters b as a new booking, logged as art: Status 3, the next booking
// number, posted and inserted into the journal in date order, after the
// bookings of the same day. The caller holds the client's write lock and
// has checked b.
int16_t eintragen(tBuchung b, uint16_t art)
{
    tDmsDatei& d = journal();
    const Vorher vorher;
    b.Status = statusGespeichert;
    Kontenstand konten;
    if (int16_t r = konten.merken({&b}))
        return vorher.zurueck(r);
    b.Nummer = buchungsnummerVergeben();
    belegVerbrauchen(b.Beleg);
    b.Schreiben(d.Puffer);
    tProtokollschritt protokoll;
    if (int16_t r = protokoll.Eintragen(art, nullptr, 0, d.Puffer))
        return vorher.zurueck(r);
    if (int16_t r = Buchen(+1))
        return vorher.zurueck(r);
    int16_t r = postenSichern();
    if (r == dmsOk)
        r = Dms(dmsEinfuegen, d);
    if (r != dmsOk) {
        // Not in the journal: not in the balances either.
        konten.zurueck([] { Buchen(-1); });
        return vorher.zurueck(r);
    }
    const int32_t stelle = d.Position;
    if (int16_t f = Dms(dmsSichern, d)) {
        // Not known to be on disk: not stored. Taken out again, and out of
        // the balances; should that fail, it stays in both. Taking out
        // the record just inserted leaves the journal as it was.
        if (Dms(dmsLoeschen, d) != dmsOk) {
            protokoll.Ausgefuehrt(stelle);
            return ergebnis(f);
        }
        b.Schreiben(d.Puffer);
        konten.zurueck([] { Buchen(-1); });
        return vorher.zurueck(f);
    }
    protokoll.Ausgefuehrt(stelle);
    return ergebnis(dmsOk);
}

}  // namespace

int16_t BuchungEingeben(const tBuchungsEingabe& e)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    // The postings and the journal record are one change for the readers.
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return ergebnis(DmsFehler);
    if (!betragGueltig(e.Betrag))
        return ergebnis(buchungBetrag);
    if (e.Soll == e.Haben)
        return ergebnis(buchungKontenGleich);
    const tBuchung b = BuchungAusEingabe(leererSatz(), e);
    std::array<uint8_t, L> satz{};
    b.Schreiben(satz.data());
    if (int16_t r = BuchungPeriodePruefen(nullptr, satz.data()))
        return r;
    return eintragen(b, protokollart::BuchungErfasst);
}

int16_t BuchungStornieren()
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return ergebnis(DmsFehler);
    if (!BuchungGespeichert())
        return ergebnis(dmsFehlerFunktion);
    // Its values are posted the other way round: only a sound record.
    if (!SatzFehler(tSatzdatei::Journal, journal().Puffer).empty())
        return ergebnis(buchungBeschaedigt);
    const tBuchung alt = tBuchung::Lesen(journal().Puffer);
    tBuchung b = alt;
    // A VAT part moves one way between the VAT account and a side of the
    // booking, whichever that side's account is: with debit and credit
    // swapped it would be claimed a second time. Such a booking is
    // reversed on its own sides with the amount negated, which takes the
    // VAT part back to the cent.
    if (MwstRegelSuchen(alt.MwstCode).Gueltig)
        b.Betrag = -alt.Betrag;
    else
        std::swap(b.Soll, b.Haben);
    b.Text = StornoPraefix + alt.Text;
    b.Datum = StornoSchluessel(alt.Datum, Datumsbreite);
    b.Zeitstempel = Heute();
    return eintragen(b, protokollart::BuchungStorniert);
}

int16_t BuchungAendern(const tBuchungsEingabe& e)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return ergebnis(DmsFehler);
    if (!BuchungGespeichert())
        return ergebnis(dmsFehlerFunktion);
    // The old values are taken back from the balances: only a sound record.
    if (!SatzFehler(tSatzdatei::Journal, journal().Puffer).empty())
        return ergebnis(buchungBeschaedigt);
    if (!betragGueltig(e.Betrag))
        return ergebnis(buchungBetrag);
    if (e.Soll == e.Haben)
        return ergebnis(buchungKontenGleich);
    tDmsDatei& d = journal();
    const tBuchung alt = tBuchung::Lesen(d.Puffer);
    const tBuchung b = BuchungAusEingabe(alt, e);
    std::array<uint8_t, L> neuSatz{};
    b.Schreiben(neuSatz.data());
    if (int16_t r = BuchungPeriodePruefen(d.Puffer, neuSatz.data()))
        return r;
    const Vorher vorher;
    const int32_t anzahl = JournalAnzahl();
    Kontenstand konten;
    if (int16_t r = konten.merken({&alt, &b}))
        return vorher.zurueck(r);
    tProtokollschritt protokoll;
    if (int16_t r =
            protokoll.Eintragen(protokollart::BuchungGeaendert, vorher.satz.data(), vorher.position, neuSatz.data()))
        return vorher.zurueck(r);
    // The old values out, the new ones in, then the journal.
    if (int16_t r = Buchen(-1))
        return vorher.zurueck(r);
    belegVerbrauchen(b.Beleg);
    b.Schreiben(d.Puffer);
    if (int16_t r = Buchen(+1)) {
        // The new values could not be posted: the old ones go back in, and
        // the journal stays as it is.
        vorher.satzZurueck();
        konten.zurueck([] { Buchen(+1); });
        return vorher.zurueck(r);
    }
    auto zurueckbuchen = [&konten, &vorher] {
        konten.zurueck([&vorher] {
            Buchen(-1);
            vorher.satzZurueck();
            Buchen(+1);
        });
    };
    int16_t r = postenSichern();
    if (r == dmsOk)
        r = Dms(dmsAendern, d);
    if (r != dmsOk) {
        // The journal still holds the old booking: so do the balances.
        zurueckbuchen();
        altenSatzZurueckschreiben(vorher, anzahl);
        return vorher.zurueck(r);
    }
    protokoll.Ausgefuehrt(d.Position);
    tProtokollschritt zurueckAendern;
    if (int16_t f = Dms(dmsSichern, d)) {
        // Not known to be on disk: the old booking goes back (to the end of
        // its day, when its date was changed), and into the balances; a
        // change of its own in the log, as it may not land where it was.
        if (zurueckAendern.Eintragen(protokollart::BuchungGeaendert, neuSatz.data(), d.Position, vorher.satz.data(),
                                     false) != dmsOk)
            return ergebnis(f);
        std::memcpy(d.Puffer, vorher.satz.data(), L);
        if (Dms(dmsAendern, d) != dmsOk)
            return ergebnis(f);
        zurueckAendern.Ausgefuehrt(d.Position);
        b.Schreiben(d.Puffer);
        zurueckbuchen();
        return vorher.zurueck(f);
    }
    return ergebnis(dmsOk);
}

int16_t BuchungAenderbar()
{
    if (!BuchungGespeichert())
        return ergebnis(dmsFehlerFunktion);
    if (int16_t r = BuchungPeriodePruefen(journal().Puffer, nullptr))
        return r;
    return ergebnis(dmsOk);
}

int16_t BuchungLoeschbar()
{
    if (!BuchungGespeichert())
        return ergebnis(dmsFehlerVernichten);
    // Its values are taken back from the balances: only a sound record.
    if (!SatzFehler(tSatzdatei::Journal, journal().Puffer).empty())
        return ergebnis(buchungBeschaedigt);
    if (int16_t r = BuchungPeriodePruefen(journal().Puffer, nullptr))
        return r;
    return ergebnis(dmsOk);
}

int16_t BuchungLoeschen()
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return ergebnis(DmsFehler);
    if (int16_t r = BuchungLoeschbar())
        return r;
    tDmsDatei& d = journal();
    const Vorher vorher;
    const int32_t anzahl = JournalAnzahl();
    const tBuchung alt = tBuchung::Lesen(d.Puffer);
    Kontenstand konten;
    if (int16_t r = konten.merken({&alt}))
        return vorher.zurueck(r);
    tProtokollschritt protokoll;
    if (int16_t r = protokoll.Eintragen(protokollart::BuchungGeloescht, vorher.satz.data(), vorher.position, nullptr))
        return vorher.zurueck(r);
    if (int16_t r = Buchen(-1))
        return vorher.zurueck(r);
    int16_t r = postenSichern();
    tProtokollschritt wiederEinfuegen;
    if (r == dmsOk) {
        r = Dms(dmsLoeschen, d);
        // Removed, only the record behind it could not be read: deleted.
        if (r != dmsOk && JournalAnzahl() == anzahl - 1)
            r = dmsOk;
        if (r == dmsOk)
            protokoll.Ausgefuehrt(0);
        if (r == dmsOk && (r = Dms(dmsSichern, d)) != dmsOk) {
            // Not known to be gone from the disk: put back (at the end of
            // its day), and into the balances; should that fail, it stays
            // deleted, out of the balances. Put back is entered anew in
            // the log.
            const int16_t f = r;
            if (wiederEinfuegen.Eintragen(protokollart::BuchungErfasst, nullptr, 0, vorher.satz.data(), false) != dmsOk)
                return ergebnis(f);
            vorher.satzZurueck();
            if (Dms(dmsEinfuegen, d) != dmsOk)
                return ergebnis(f);
            wiederEinfuegen.Ausgefuehrt(d.Position);
        }
    }
    if (r != dmsOk) {
        // Still in the journal: back into the balances.
        vorher.satzZurueck();
        konten.zurueck([] { Buchen(+1); });
        return vorher.zurueck(r);
    }
    // The booking that moved up is current; after the last one, the one
    // that is last now. Only an empty journal leaves none.
    const int32_t n = JournalAnzahl();
    if (n == 0) {
        d.Position = 0;
        pufferLeeren();
    } else {
        if (JournalIndex() >= n)
            d.Position = (n - 1) * L;
        if (Dms(dmsAktuell, d) != dmsOk)
            pufferLeeren();
    }
    return ergebnis(dmsOk);
}

bool BuchungGespeichert() { return tBuchung::Lesen(journal().Puffer).Status == statusGespeichert; }

std::vector<uint8_t>& BuchungsSuchvorlage()
{
    static std::vector<uint8_t> vorlage(L, 0);
    return vorlage;
}

int16_t BuchungSuchen(const tBuchungsEingabe& kriterien)
{
    std::vector<uint8_t>& vorlage = BuchungsSuchvorlage();
    vorlage.assign(L, 0);
    tBuchung v = BuchungAusEingabe(leererSatz(), kriterien);
    v.Status = 0;
    v.Schreiben(vorlage.data());
    return BuchungSuchenAb(0);
}

int16_t BuchungSuchenAb(int32_t index)
{
    tDmsDatei& d = journal();
    const int32_t merk = d.Position;
    std::vector<uint8_t> bytes = BuchungsSuchvorlage();
    bytes.resize(L, 0);
    const tBuchung vorlage = tBuchung::Lesen(bytes.data());
    constexpr int32_t block = 4096;
    std::vector<uint8_t> saetze(size_t(block) * L);
    int16_t r = dmsFehlerNichtGefunden;
    for (int64_t stelle = int64_t(std::max(index, 0)) * L;;) {
        const int32_t n = DmsSaetzeLesen(d, stelle, saetze.data(), block);
        if (n < 0) {
            r = dmsFehlerLesen;
            break;
        }
        if (n == 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            if (!BuchungPasst(saetze.data() + size_t(i) * L, vorlage))
                continue;
            d.Position = int32_t(stelle + int64_t(i) * L);
            r = Dms(dmsAktuell, d);
            if (r == dmsOk)
                return ergebnis(dmsOk);
            break;
        }
        if (r != dmsFehlerNichtGefunden)
            break;
        stelle += int64_t(n) * L;
    }
    // The booking current before is current again.
    d.Position = merk;
    JournalNeuLesen();
    return ergebnis(r);
}

int16_t BuchungWeitersuchen() { return BuchungSuchenAb(JournalIndex() + 1); }

int32_t NaechsteBelegnummer() { return leseI32(ManPuffer + feld::mandant::Belegnummer); }

std::string Belegvorschlag()
{
    const int32_t beleg = NaechsteBelegnummer();
    return beleg != 0 ? std::to_string(beleg) : std::string();
}

int16_t JournalOeffnen()
{
    int16_t fehler = dmsOk;
    auto merken = [&fehler](int16_t r) {
        if (r != dmsOk && fehler == dmsOk)
            fehler = r;
    };
    // The end of the journal: its last booking current.
    tDmsDatei& d = journal();
    if (JournalAnzahl() == 0) {
        d.Position = 0;
        pufferLeeren();
    } else if (int16_t r = Dms(dmsLetzter, d)) {
        d.Position = 0;
        pufferLeeren();
        merken(r);
    }
    // The open remainder of a collective booking.
    tDmsDatei& konten = KtoDatei[KtoHaupt];
    Sammelrest = 0;
    if (Dms(dmsGroesse, konten) == dmsOk && konten.Dateigroesse >= tKonto::Laenge) {
        if (int16_t r = Dms(dmsErster, konten))
            merken(r);
        else if (leseText(konten.Puffer + feld::konto::Nummer, feld::konto::NummerLaenge).empty())
            Sammelrest = leseF64(konten.Puffer + feld::konto::Saldo);
    }
    merken(KontenLaden(lademodus::Buchbar));
    return ergebnis(fehler);
}

int32_t JournalAnzahl()
{
    tDmsDatei& d = journal();
    const int16_t fehler = DmsFehler;
    const int32_t n = Dms(dmsGroesse, d) == dmsOk ? d.Dateigroesse / L : 0;
    DmsFehler = fehler;
    return n;
}

int32_t JournalIndex() { return journal().Position / L; }

int16_t JournalGehe(int32_t index)
{
    tDmsDatei& d = journal();
    d.Position = index * L;
    const int16_t r = Dms(dmsAktuell, d);
    if (r != dmsOk)
        pufferLeeren();
    return ergebnis(r);
}

int16_t JournalNeuLesen()
{
    if (JournalAnzahl() == 0) {
        pufferLeeren();
        return ergebnis(dmsOk);
    }
    const int16_t r = Dms(dmsAktuell, journal());
    if (r != dmsOk)
        pufferLeeren();
    return ergebnis(r);
}

int16_t JournalZeilen(int32_t anfang, int32_t anzahl, std::vector<std::string>& zeilen)
{
    zeilen.clear();
    std::vector<uint8_t> saetze(size_t(std::max(anzahl, 0)) * L);
    const int32_t n = DmsSaetzeLesen(JouDatei[JouListe], int64_t(anfang) * L, saetze.data(), anzahl);
    if (n < 0)
        return ergebnis(DmsFehler);
    const double heuteBeginn = std::floor(Heute());
    for (int32_t i = 0; i < n; ++i)
        zeilen.push_back(BuchungsZeile(tBuchung::Lesen(saetze.data() + size_t(i) * L), heuteBeginn));
    return ergebnis(dmsOk);
}

int16_t KontoAnzeige(const std::string& nummer, std::string& name, double& saldo)
{
    if (KontoLaden(KtoHaupt, nummer) < 0)
        return ergebnis(dmsFehlerNichtGefunden);
    if (int16_t r = KtoDatei[KtoHaupt].Ergebnis)
        return ergebnis(r);
    name = Kontentabelle.Name;
    saldo = leseF64(KtoPuffer[KtoHaupt] + feld::konto::Saldo);
    return ergebnis(dmsOk);
}
