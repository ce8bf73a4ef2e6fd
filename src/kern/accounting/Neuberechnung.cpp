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
#include "accounting/Nachbuchung.h"
#include "changelog/Protokollfuehrung.h"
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

// The records recalculation holds, as the poster finds them: rows are the
// records' numbers in the account file, found through the account table.
class tGehalteneKonten : public tKontenbestand {
public:
    int32_t KontoZeile(const std::string& nummer) override
    {
        return KontoNachNummer(nummer) >= 0 ? Kontentabelle.Position / tKonto::Laenge : -1;
    }
    tMwstRegel MwstRegel(const std::string& code) override { return MwstRegelSuchen(code); }
    uint8_t* Satz(int32_t zeile) override
    {
        if (zeile < 0 || size_t(zeile) >= Kontenspeicher.Eintraege.size() ||
            !Kontenspeicher.Eintraege[size_t(zeile)].Da)
            return nullptr;
        return Kontenspeicher.Eintraege[size_t(zeile)].Satz.data();
    }
};

// A VAT code whose account is missing posts its bookings gross, until a
// booking names that account and so creates it: the bookings after it
// would carry their VAT part and those before it not, and the next run,
// which finds the account from the start, would post them all with it.
// Such accounts are therefore created before the first booking is posted,
// so that one run gives what every later run gives. Other missing accounts
// change nothing of what is posted and are created when they are met.
std::set<std::string> fehlendeMwstKonten()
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
    return fehlend;
}

int16_t mwstKontenAnlegen(std::set<std::string> fehlend)
{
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

// Whether Buchen would create an account for the booking b.
bool legtKontoAn(const uint8_t* b)
{
    return KontoNachNummer(text(b, fb::Soll, fb::KontoLaenge)) < 0 ||
        KontoNachNummer(text(b, fb::Haben, fb::KontoLaenge)) < 0;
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
    // Damaged records are refused before a single balance is written: the
    // account file here, the journal block by block as it is posted into
    // the records held in memory.
    if (int16_t r = NeuberechnungPruefen(tSatzdatei::Konten))
        return r;
    // No recalculation goes on from a journal that disagrees with its
    // digest: the balances would be based on changes that nobody logged.
    // A disagreement known already refuses it now; the journal itself is
    // compared as it is read for the posting, before the first write.
    auto gestoert = [](int16_t r) {
        FortschrittSchliessen();
        if (r != protokollGestoert)
            return r;
        Boxen().Fehler(ProtokollGestoertText() + " Die Saldi werden nicht neu berechnet.");
        DmsFehler = dmsAbgelehnt;
        return int16_t(dmsAbgelehnt);
    };
    if (!ProtokollBefund().empty())
        return gestoert(protokollGestoert);

    // Nothing reaches the disk before the whole journal is posted: a run
    // that fails leaves the files as they were. The accounts it created go
    // again, the records it wrote back get their old bytes.
    std::array<uint8_t, tMandant::Laenge> kopfVorher;
    std::memcpy(kopfVorher.data(), ManPuffer, kopfVorher.size());
    AngelegteVergessen();
    Kontenspeicher.Leeren();
    auto abbrechen = [&](int16_t fehler, size_t zurueckschreiben, bool kopf) {
        // A run entered in the change log is taken back there too.
        ProtokollNichtAusgefuehrt();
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
    // The accounts created before the first booking is posted are written
    // at once: the journal is checked as a whole before them.
    tDmsDatei& journal = JouDatei[JouHaupt];
    bool journalGeprueft = false;
    if (const std::set<std::string> fehlend = fehlendeMwstKonten(); !fehlend.empty()) {
        if (int16_t r = NeuberechnungPruefen(tSatzdatei::Journal)) {
            abbrechen(r, 0, false);
            return r;
        }
        if (int16_t r = ProtokollVergleichen()) {
            abbrechen(r, 0, false);
            return gestoert(r);
        }
        journalGeprueft = true;
        if (int16_t r = mwstKontenAnlegen(fehlend))
            return abbrechen(r, 0, false);
    }

    FortschrittStatus("Konten initialisieren");
    if (int16_t r = Dms(dmsAnfang, konten))
        return abbrechen(r, 0, false);
    int16_t gelesen;
    while ((gelesen = Dms(dmsLesen, konten)) == dmsOk) {
        if (konten.Puffer[fk::Kontoart] > kontoart::KlasseB)
            break;
        KontoZuruecksetzen(Kontenspeicher.Halten(konten.Position, konten.Puffer));
    }
    if (gelesen != dmsOk && !DmsDateiende(konten))
        return abbrechen(gelesen, 0, false);
    KopfZuruecksetzen(ManPuffer);

    FortschrittStatus("Journal berechnen");
    Kontenspeicher.Aktiv = true;
    tDmsDatei groesse = journal;
    if (!journalGeprueft)
        if (int16_t r = Dms(dmsGroesse, groesse))
            return abbrechen(r, 0, false);
    constexpr int32_t block = 1024;
    std::vector<uint8_t> saetze(size_t(block) * tBuchung::Laenge);
    // Each booking is posted when the next one to post is found, so that
    // the last one goes through Buchen: the buffers, the views and the
    // current entries of the table are then as posting it leaves them.
    tGehalteneKonten gehalten;
    tNachbucher nachbucher(gehalten);
    std::array<uint8_t, tBuchung::Laenge> vorgemerkt, zuletzt;
    const uint8_t* offen = nullptr;  // the booking still to post
    bool gelesenEtwas = false;
    auto langsamBuchen = [&](const uint8_t* b) {
        std::memcpy(JouPuffer[JouHaupt], b, tBuchung::Laenge);
        const size_t vorher = AngelegteKonten();
        const int16_t r = Buchen(+1);
        if (AngelegteKonten() != vorher)
            nachbucher.Vergessen();
        return r;
    };
    // The journal is checked in the blocks it is posted from. A booking for
    // which Buchen would create an account, a write to the account file, is
    // put off with every booking after it until the check has seen the
    // last record; from there the journal is read a second time.
    tSatzpruefung pruefung(tSatzdatei::Journal);
    // The journal's digest, summed on the first reading.
    tJournalsummierer journalSumme;
    int64_t aufgeschoben = -1;  // the byte offset of the first booking put off
    int64_t offenStelle = 0;
    // The journal from byte offset ab to its end; false when it ended the
    // run (its code in lauf).
    int16_t lauf = dmsOk;
    auto lesen = [&](int64_t ab, bool pruefen) {
        for (int64_t stelle = ab;;) {
            const int32_t n = DmsSaetzeLesen(journal, stelle, saetze.data(), block);
            if (n < 0) {
                lauf = abbrechen(DmsFehler, 0, false);
                return false;
            }
            if (n == 0)
                return true;
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* b = saetze.data() + size_t(i) * tBuchung::Laenge;
                if (pruefen) {
                    journalSumme.Satz(b);
                    pruefung.Satz(b);
                    if (!pruefung.Befunde.empty()) {
                        const std::string befund = pruefung.Befunde.front();
                        abbrechen(dmsAbgelehnt, 0, false);
                        lauf = NeuberechnungAbweisen(journal.Dateiname, befund);
                        return false;
                    }
                }
                if (aufgeschoben >= 0 || leseI16(b + fb::Buchungsflag) != 0)
                    continue;
                if (offen) {
                    if (nachbucher.Buchen(offen, ManPuffer) != tNachbucher::tFall::Gebucht) {
                        if (pruefen && legtKontoAn(offen)) {
                            aufgeschoben = offenStelle;
                            offen = nullptr;
                            continue;
                        }
                        if (int16_t r = langsamBuchen(offen)) {
                            lauf = abbrechen(r, 0, false);
                            return false;
                        }
                    }
                    FortschrittSetzen(leseI32(ManPuffer + fm::Buchungsanzahl));
                }
                offen = b;
                offenStelle = stelle + int64_t(i) * tBuchung::Laenge;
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
    };
    if (!lesen(0, !journalGeprueft))
        return lauf;
    if (!journalGeprueft) {
        pruefung.Ende(groesse.Dateigroesse);
        if (!pruefung.Befunde.empty()) {
            const std::string befund = pruefung.Befunde.front();
            abbrechen(dmsAbgelehnt, 0, false);
            return NeuberechnungAbweisen(journal.Dateiname, befund);
        }
        if (int16_t r = ProtokollVergleichen(&journalSumme.Summe())) {
            abbrechen(r, 0, false);
            return gestoert(r);
        }
    }
    if (aufgeschoben >= 0) {
        const int64_t ab = aufgeschoben;
        aufgeschoben = -1;
        if (!lesen(ab, false))
            return lauf;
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

    // The run in the change log before its first write, with the state it
    // leaves the balances in: the account file with the held records, and
    // the header.
    KopfErneuern();
    {
        tDateistand nachher;
        const bool bestandGelesen = BestandStand(
            [datei = &konten](int64_t satz, uint8_t* ziel, int32_t anzahl) -> int32_t {
                const int32_t n = DmsSaetzeLesen(*datei, satz * tKonto::Laenge, ziel, anzahl);
                for (int32_t i = 0; i < n; ++i) {
                    const size_t k = size_t(satz + i);
                    if (k < Kontenspeicher.Eintraege.size() && Kontenspeicher.Eintraege[k].Da)
                        std::memcpy(ziel + size_t(i) * tKonto::Laenge, Kontenspeicher.Eintraege[k].Satz.data(),
                                    tKonto::Laenge);
                }
                return n;
            },
            ManPuffer, nachher);
        if (!bestandGelesen)
            return abbrechen(dmsFehlerLesen, 0, false);
        tProtokolleintrag eintrag;
        eintrag.Art = protokollart::Neuberechnung;
        eintrag.Datei = tProtokolldatei::Konten;
        eintrag.Zusatz = StandKodieren(nachher);
        if (int16_t r = ProtokollEintragen(std::move(eintrag))) {
            if (r != protokollGestoert)
                return abbrechen(r, 0, false);
            abbrechen(dmsAbgelehnt, 0, false);
            Boxen().Fehler(ProtokollGestoertText() + " Die Saldi werden nicht neu berechnet.");
            return dmsAbgelehnt;
        }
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
    if (int16_t r = Dms(dmsZurueckschreiben, ManDatei))
        return abbrechen(r, Kontenspeicher.Eintraege.size(), true);
    if (int16_t r = Dms(dmsSichern, ManDatei))
        return abbrechen(r, Kontenspeicher.Eintraege.size(), true);
    // The header on disk: the run is carried out, and the header names
    // its entry (the journal's digest stays).
    const tJournalsumme summe = ProtokollSumme();
    if (ProtokollAusgefuehrt(&summe) == dmsOk)
        Dms(dmsSichern, ManDatei);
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
