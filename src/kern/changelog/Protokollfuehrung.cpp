#include "changelog/Protokollfuehrung.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include "common/Benutzer.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"

using namespace satz;

namespace {

constexpr int32_t L = tBuchung::Laenge;
using tSatz = std::array<uint8_t, L>;

// How many changes may stand in the log beyond what the header names
// after a kill: the header's own (its header is written before the journal
// changes) and the next one, whose entry was written but not yet its header
// ("Protokoll begonnen" and the first change, when the log begins).
constexpr uint32_t Nachlauf = 2;

std::string zitat(const std::string& s) { return "\"" + s + "\""; }

// A file opened for reading, closed with the last reader of it.
struct tLesedatei {
    int fd = -1;
    ~tLesedatei()
    {
        if (fd >= 0)
            dateiSys.close(fd);
    }
};

tProtokollquelle quelleVon(const std::shared_ptr<tLesedatei>& d)
{
    return [d](int64_t stelle, void* ziel, int64_t n) { return GanzLesen(d->fd, ziel, n, stelle); };
}

// An import or a take-over: many account records in one entry.
bool istKontenlauf(uint16_t art) { return art == protokollart::Kontenimport || art == protokollart::Saldouebernahme; }

bool istBuchungsart(uint16_t art)
{
    namespace a = protokollart;
    return art == a::BuchungErfasst || art == a::BuchungGeaendert || art == a::BuchungGeloescht ||
        art == a::BuchungStorniert;
}

std::string buchungName(const uint8_t* b)
{
    const std::string datum = leseText(b + feld::buchung::Datum, feld::buchung::DatumLaenge);
    const std::string beleg = leseText(b + feld::buchung::Beleg, feld::buchung::BelegLaenge);
    const double tag = SchluesselDatum(datum);
    std::string t = "Buchung vom " + (tag > 0 ? DatumText(tag) : zitat(datum));
    t += beleg.empty() ? ", ohne Beleg" : ", Beleg " + beleg;
    return t;
}
std::string buchungName(const std::vector<uint8_t>& b)
{
    if (b.size() != size_t(L))
        return "Buchung";
    return buchungName(b.data());
}

int schluesselVergleich(const uint8_t* a, const uint8_t* b) { return DmsSchluesselVergleich(a, b, size_t(L)); }

// The index of the journal record whose bytes are satz, found by its key
// (the journal is in key order): -1 when there is none, -2 on a read error.
int64_t satzFinden(const tJournalblockleser& lesen, int64_t anzahl, const uint8_t* satz)
{
    int64_t lo = 0, hi = anzahl;
    tSatz s{};
    while (lo < hi) {
        const int64_t mitte = lo + (hi - lo) / 2;
        if (lesen(mitte, s.data(), 1) != 1)
            return -2;
        if (schluesselVergleich(s.data(), satz) < 0)
            lo = mitte + 1;
        else
            hi = mitte;
    }
    for (int64_t k = lo; k < anzahl; ++k) {
        if (lesen(k, s.data(), 1) != 1)
            return -2;
        if (schluesselVergleich(s.data(), satz) != 0)
            break;
        if (std::memcmp(s.data(), satz, size_t(L)) == 0)
            return k;
    }
    return -1;
}

// The journal rebuilt from the log, from a "Protokoll begonnen" over an
// empty journal on.
class tNachbau {
public:
    bool Aktiv = false;
    std::vector<std::string> Befunde;

    void Beginnen(bool leer)
    {
        Aktiv = leer;
        liste.clear();
        rueck.clear();
    }
    void Eintrag(const tProtokolleintrag& e)
    {
        namespace a = protokollart;
        if (!Aktiv)
            return;
        if (e.Art == a::NichtAusgefuehrt) {
            Zuruecknehmen(e.Bezug);
            return;
        }
        if (e.Art == a::Neueroeffnung) {
            // From an empty journal on: the rebuilt one starts again (and
            // comes back should the re-opening not have been carried out).
            geleert = {e.Nummer, Aktiv, std::move(liste)};
            Aktiv = true;
            liste.clear();
            rueck.clear();
            return;
        }
        if (!istBuchungsart(e.Art))
            return;
        const bool mitAlt = e.Art == a::BuchungGeaendert || e.Art == a::BuchungGeloescht;
        const bool mitNeu = e.Art != a::BuchungGeloescht;
        if ((mitAlt && e.Vorher.size() != size_t(L)) || (mitNeu && e.Nachher.size() != size_t(L))) {
            befund("Eintrag " + std::to_string(e.Nummer) + " des Protokolls nennt keine ganze Buchung.");
            return;
        }
        tSchritt s{e.Nummer, {}, -1, {}, -1};
        if (mitAlt) {
            if (e.Stelle < 0 || e.Stelle >= int64_t(liste.size()) ||
                std::memcmp(liste[size_t(e.Stelle)].data(), e.Vorher.data(), size_t(L)) != 0) {
                befund(buchungName(e.Vorher) + ": im Journal anders als im Protokoll (vor Eintrag " +
                       std::to_string(e.Nummer) + ").");
                Aktiv = false;
                return;
            }
            std::memcpy(s.alt.data(), e.Vorher.data(), size_t(L));
            s.i = e.Stelle;
            liste.erase(liste.begin() + e.Stelle);
        }
        if (mitNeu) {
            std::memcpy(s.neu.data(), e.Nachher.data(), size_t(L));
            // As the record file manager places it: a change that keeps the
            // key stays where it was, anything else lands behind the
            // records of its key.
            if (mitAlt && schluesselVergleich(e.Vorher.data(), e.Nachher.data()) == 0) {
                s.j = s.i;
            } else {
                auto ort = std::upper_bound(liste.begin(), liste.end(), s.neu, [](const tSatz& x, const tSatz& y) {
                    return schluesselVergleich(x.data(), y.data()) < 0;
                });
                s.j = ort - liste.begin();
            }
            liste.insert(liste.begin() + s.j, s.neu);
        }
        rueck.push_back(s);
        if (rueck.size() > Nachlauf + 1)
            rueck.erase(rueck.begin());
    }
    // Entry n did not reach the journal: taken out again (one of the last
    // changes).
    void Zuruecknehmen(uint32_t n)
    {
        if (geleert.nummer == n && n != 0 && liste.empty() && rueck.empty()) {
            Aktiv = geleert.aktiv;
            liste = std::move(geleert.liste);
            geleert = {};
            return;
        }
        if (!rueck.empty() && rueck.back().nummer == n) {
            rueck.back().zuruecknehmen(liste);
            rueck.pop_back();
        }
    }
    // Compares the rebuilt journal with the one in the file.
    void Vergleichen(const tJournalblockleser& lesen, int64_t anzahl)
    {
        if (!Aktiv)
            return;
        tSatz s{}, t{};
        const int64_t n = std::max<int64_t>(anzahl, int64_t(liste.size()));
        for (int64_t k = 0; k < n; ++k) {
            const bool imJournal = k < anzahl;
            if (imJournal && lesen(k, s.data(), 1) != 1)
                return;
            const bool imProtokoll = k < int64_t(liste.size());
            if (imJournal && imProtokoll && s == liste[size_t(k)])
                continue;
            // The first difference, told as what happened to the records.
            const bool naechsterGleich = imJournal && k + 1 < int64_t(liste.size()) && s == liste[size_t(k + 1)];
            bool tNaechster = false;
            if (imProtokoll && k + 1 < anzahl && lesen(k + 1, t.data(), 1) == 1)
                tNaechster = t == liste[size_t(k)];
            if (naechsterGleich && tNaechster)
                befund(buchungName(liste[size_t(k)].data()) + " und " + buchungName(liste[size_t(k + 1)].data()) +
                       ": im Journal vertauscht.");
            else if (naechsterGleich || (!imJournal && imProtokoll))
                befund(buchungName(liste[size_t(k)].data()) + ": im Protokoll, aber nicht im Journal.");
            else if (tNaechster || (imJournal && !imProtokoll))
                befund(buchungName(s.data()) + ": im Journal, aber nicht im Protokoll.");
            else
                befund(buchungName(imProtokoll ? liste[size_t(k)].data() : s.data()) +
                       ": im Journal anders als im Protokoll.");
            return;
        }
    }

private:
    struct tSchritt {
        uint32_t nummer;
        tSatz alt;
        int64_t i;
        tSatz neu;
        int64_t j;
        void zuruecknehmen(std::vector<tSatz>& l) const
        {
            if (j >= 0 && j < int64_t(l.size()))
                l.erase(l.begin() + j);
            if (i >= 0 && i <= int64_t(l.size()))
                l.insert(l.begin() + i, alt);
        }
    };
    std::vector<tSatz> liste;
    std::vector<tSchritt> rueck;
    struct {
        uint32_t nummer = 0;
        bool aktiv = false;
        std::vector<tSatz> liste;
    } geleert;

    void befund(const std::string& t) { Befunde.push_back(t); }
};

// Whether a "Nicht ausgeführt" entry among the entries names entry n.
bool genannt(const std::vector<tProtokolleintrag>& eintraege, uint32_t n)
{
    return std::any_of(eintraege.begin(), eintraege.end(), [n](const tProtokolleintrag& e) {
        return e.Art == protokollart::NichtAusgefuehrt && e.Bezug == n;
    });
}

// The entries behind the header's that stand for a change of the journal
// (and the beginning of the log): not a change that a "Nicht ausgeführt"
// names, nor a change of another file, which leaves the header as it is.
uint32_t offeneAenderungen(const std::vector<tProtokolleintrag>& eintraege)
{
    namespace a = protokollart;
    uint32_t n = 0;
    for (const tProtokolleintrag& e : eintraege)
        if ((istBuchungsart(e.Art) || e.Art == a::Neueroeffnung || e.Art == a::Begonnen) &&
            !genannt(eintraege, e.Nummer))
            ++n;
    return n;
}

}  // namespace

std::string ProtokollName(const std::string& kopfdatei)
{
    size_t trenner = kopfdatei.find_last_of("/\\:");
    size_t anfang = trenner == std::string::npos ? 0 : trenner + 1;
    size_t punkt = kopfdatei.rfind('.');
    std::string stamm = kopfdatei;
    std::string alt;
    if (punkt != std::string::npos && punkt >= anfang) {
        stamm = kopfdatei.substr(0, punkt);
        alt = kopfdatei.substr(punkt + 1);
    }
    return stamm + (alt == "ma" || alt == "kt" || alt == "jo" ? ".pr" : ".PR");
}

bool BestandStand(const tJournalblockleser& konten, const uint8_t* kopf, tDateistand& s)
{
    constexpr int32_t K = tKonto::Laenge, block = 256;
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, s.Hash.size());
    std::vector<uint8_t> b(size_t(block) * K);
    s.Groesse = 0;
    for (int64_t k = 0;;) {
        const int32_t n = konten(k, b.data(), block);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crypto_generichash_update(&st, b.data(), size_t(n) * K);
        s.Groesse += int64_t(n) * K;
        k += n;
    }
    std::array<uint8_t, tMandant::Laenge> m;
    std::memcpy(m.data(), kopf, m.size());
    namespace fm = feld::mandant;
    std::memset(m.data() + fm::Protokollnummer, 0, size_t(fm::ProtokollEnde - fm::Protokollnummer));
    crypto_generichash_update(&st, m.data(), m.size());
    s.Groesse += int64_t(m.size());
    crypto_generichash_final(&st, s.Hash.data(), s.Hash.size());
    return true;
}

tProtokollAnalyse ProtokollAnalysieren(const tProtokollLage& lage, bool nachbilden)
{
    namespace a = protokollart;
    tProtokollAnalyse r;
    const tMandant& kopf = lage.Kopf;
    const uint32_t hseq = kopf.Protokollnummer;
    if (!lage.Vorhanden) {
        if (hseq != 0)
            r.Befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) +
                                " fehlt, obwohl der Kopf des Mandanten "
                                "seinen Eintrag " +
                                std::to_string(hseq) + " nennt.");
        return r;
    }
    r.Protokoll = true;

    // 1. The log from its start: the chain, the entries under way.
    tProtokollleser leser(lage.Quelle, lage.Groesse);
    tNachbau nachbau;
    std::vector<tProtokolleintrag> offen;
    std::optional<tKette> ketteKopf;
    tJournalsumme summeErster;  // the digest that the first entry under way found
    bool logGut = true;
    for (;;) {
        tProtokolleintrag e;
        const auto stand = leser.Naechster(e);
        if (stand == tProtokollleser::tStand::Eintrag) {
            if (e.Nummer == hseq)
                ketteKopf = e.Kette;
            // The header's own entry is under way too: its header is
            // written before the journal changes.
            if (e.Nummer >= hseq) {
                if (offen.empty())
                    summeErster = e.Summe;
                // Bounded: beyond a few open changes the header is no
                // longer the log's, whatever follows.
                if (offeneAenderungen(offen) <= Nachlauf) {
                    if (!istBuchungsart(e.Art) && !istKontenlauf(e.Art)) {
                        e.Vorher.clear();
                        e.Nachher.clear();
                    }
                    offen.push_back(e);
                }
            }
            if (nachbilden) {
                if (e.Art == a::Begonnen) {
                    std::array<tDateistand, 3> s;
                    nachbau.Beginnen(StaendeLesen(e.Zusatz, s) && s[2].Groesse == 0);
                } else if (e.Art == a::AbweichungAnerkannt) {
                    // The journal as it was accepted is where the rebuilt
                    // one starts again.
                    std::array<tDateistand, 3> s;
                    std::string befund;
                    nachbau.Beginnen(AnerkennungLesen(e.Zusatz, s, befund) && s[2].Groesse == 0);
                } else {
                    nachbau.Eintrag(e);
                }
            }
            continue;
        }
        if (stand == tProtokollleser::tStand::Unlesbar) {
            r.Unlesbar = true;
            r.Befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) + " kann nicht gelesen werden.");
            return r;
        }
        if (stand == tProtokollleser::tStand::Beschaedigt) {
            r.Befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) + " ist beschädigt: " + leser.Befund);
            logGut = false;
        }
        if (stand == tProtokollleser::tStand::Rest)
            r.Rest = {leser.Stelle, leser.Rest, {}};
        break;
    }
    r.Nummer = leser.Nummer;
    r.Kette = leser.Kette;
    r.Ende = leser.Stelle;
    if (r.Rest.Laenge > 0) {
        std::vector<uint8_t> b(static_cast<size_t>(r.Rest.Laenge));
        if (lage.Quelle(r.Rest.Anfang, b.data(), r.Rest.Laenge) != r.Rest.Laenge) {
            r.Unlesbar = true;
            r.Befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) + " kann nicht gelesen werden.");
            return r;
        }
        r.Rest.Hash = KetteVon(b.data(), b.size());
    }
    r.Angaben.push_back("Änderungsprotokoll " + zitat(lage.Pfad) + ": " + std::to_string(leser.Nummer) + " Einträge" +
                        (r.Rest.Laenge ? ", am Ende ein unvollständiger Eintrag" : ""));

    // 2. The header against the log's end.
    if (logGut) {
        if (hseq > r.Nummer) {
            r.Befunde.push_back("Das Änderungsprotokoll endet mit Eintrag " + std::to_string(r.Nummer) +
                                ", der Kopf des Mandanten nennt Eintrag " + std::to_string(hseq) +
                                ": Das Protokoll wurde gekürzt.");
            logGut = false;
        } else if (hseq > 0 &&
                   (!ketteKopf ||
                    !std::equal(kopf.Protokollkette.begin(), kopf.Protokollkette.end(), ketteKopf->begin()))) {
            r.Befunde.push_back("Der Eintrag " + std::to_string(hseq) +
                                " des Änderungsprotokolls ist nicht der, den der Kopf des Mandanten nennt.");
            logGut = false;
        } else if (offeneAenderungen(offen) > Nachlauf ||
                   (hseq == 0 && (offen.empty() || offen.front().Art != a::Begonnen))) {
            r.Befunde.push_back(hseq == 0 ? "Der Kopf des Mandanten nennt kein Änderungsprotokoll, " +
                                        zitat(lage.Pfad) + " hat aber " + std::to_string(r.Nummer) + " Einträge."
                                          : "Der Kopf des Mandanten nennt Eintrag " + std::to_string(hseq) +
                                        ", das Änderungsprotokoll endet mit Eintrag " + std::to_string(r.Nummer) + ".");
            logGut = false;
        }
    }

    // 3. The journal against its digest, after the changes under way that
    // reached it.
    int64_t anzahl = 0;
    if (!JournalSummeBerechnen(lage.Journal, r.Summe, anzahl)) {
        r.Unlesbar = true;
        r.Befunde.push_back("Das Journal kann nicht gelesen werden.");
        return r;
    }
    tJournalsumme kopfSumme, erwartet;
    std::memcpy(kopfSumme.Wert.data(), kopf.Journalsumme.data(), kopfSumme.Wert.size());
    // From the digest before the first change under way (the header's
    // own entry), through those that reached the journal.
    erwartet = offen.empty() ? (hseq == 0 ? r.Summe : kopfSumme) : summeErster;
    if (logGut) {
        const tJournalleser einzeln = EinzelLeser(lage.Journal);
        // A change carried out that the header names leaves the header's
        // digest; one it does not name yet follows from the digest before.
        auto kopfsumme = [&](const tProtokolleintrag& e) {
            if (e.Nummer == hseq && hseq > 0)
                erwartet = kopfSumme;
        };
        for (const tProtokolleintrag& e : offen) {
            // A change taken back leaves the digest before it; the header
            // may still hold the one foreseen for it.
            if (genannt(offen, e.Nummer))
                continue;
            // The re-opening empties the journal.
            if (e.Art == a::Neueroeffnung) {
                if (anzahl == 0)
                    erwartet = tJournalsumme{};
                else
                    r.NichtAusgefuehrt.push_back(e.Nummer);
                continue;
            }
            // An acceptance takes the journal as it found it, also when
            // its header did not reach the disk.
            if (e.Art == a::AbweichungAnerkannt) {
                erwartet = e.Summe;
                continue;
            }
            if (!istBuchungsart(e.Art)) {
                // A recalculation that the header does not name yet is
                // carried out when the balances are in the state its entry
                // foresaw; only the log's last entry can have been cut
                // short.
                tDateistand soll, ist;
                if (e.Art == a::Neuberechnung && e.Nummer > hseq && e.Nummer == r.Nummer && lage.Bestand &&
                    StandLesen(e.Zusatz, soll)) {
                    if (!lage.Bestand(ist)) {
                        r.Unlesbar = true;
                        r.Befunde.push_back("Die Kontendatei kann nicht gelesen werden.");
                        return r;
                    }
                    if (!(ist == soll)) {
                        r.NichtAusgefuehrt.push_back(e.Nummer);
                        r.Angaben.push_back("Eintrag " + std::to_string(e.Nummer) +
                                            " des Änderungsprotokolls (Neuberechnung) hat die Konten nicht ganz "
                                            "erreicht: Das Programm endete während der Änderung.");
                        continue;
                    }
                }
                // An import or take-over that the header does not name
                // yet reached the account file when one of the records it
                // changes (not one that stood so before it) is there as it
                // wrote it; one that changes nothing stands.
                constexpr size_t K = tKonto::Laenge;
                if (istKontenlauf(e.Art) && e.Nummer > hseq && e.Nummer == r.Nummer && lage.Konten &&
                    !e.Nachher.empty() && e.Nachher.size() % K == 0) {
                    std::vector<uint8_t> kt;
                    if (!lage.Konten(kt)) {
                        r.Unlesbar = true;
                        r.Befunde.push_back("Die Kontendatei kann nicht gelesen werden.");
                        return r;
                    }
                    std::vector<std::string_view> da;
                    for (size_t i = 0; i + K <= kt.size(); i += K)
                        da.emplace_back(reinterpret_cast<const char*>(kt.data() + i), K);
                    std::sort(da.begin(), da.end());
                    std::vector<std::string_view> vorher;
                    for (size_t i = 0; i + K <= e.Vorher.size(); i += K)
                        vorher.emplace_back(reinterpret_cast<const char*>(e.Vorher.data() + i), K);
                    std::sort(vorher.begin(), vorher.end());
                    bool erreicht = true;
                    for (size_t i = 0; i < e.Nachher.size(); i += K) {
                        const std::string_view satz(reinterpret_cast<const char*>(e.Nachher.data() + i), K);
                        if (std::binary_search(vorher.begin(), vorher.end(), satz))
                            continue;
                        erreicht = std::binary_search(da.begin(), da.end(), satz);
                        if (erreicht)
                            break;
                    }
                    if (!erreicht) {
                        r.NichtAusgefuehrt.push_back(e.Nummer);
                        r.Angaben.push_back("Eintrag " + std::to_string(e.Nummer) + " des Änderungsprotokolls (" +
                                            ProtokollartName(e.Art) +
                                            ") hat die Konten nicht erreicht: Das Programm endete während der "
                                            "Änderung.");
                        continue;
                    }
                }
                kopfsumme(e);
                continue;
            }
            const bool mitAlt = e.Art == a::BuchungGeaendert || e.Art == a::BuchungGeloescht;
            const bool mitNeu = e.Art != a::BuchungGeloescht;
            if ((mitAlt && (e.Vorher.size() != size_t(L) || e.Stelle < 0)) ||
                (mitNeu && e.Nachher.size() != size_t(L))) {
                r.NichtAusgefuehrt.push_back(e.Nummer);
                continue;
            }
            bool ausgefuehrt = false;
            int64_t j = -1;
            if (mitNeu) {
                j = satzFinden(lage.Journal, anzahl, e.Nachher.data());
                if (j == -2) {
                    r.Unlesbar = true;
                    r.Befunde.push_back("Das Journal kann nicht gelesen werden.");
                    return r;
                }
                ausgefuehrt = j >= 0;
            } else {
                tSatz s{};
                const int g = einzeln(e.Stelle, s.data());
                ausgefuehrt = g != 1 || std::memcmp(s.data(), e.Vorher.data(), size_t(L)) != 0;
            }
            if (!ausgefuehrt) {
                r.NichtAusgefuehrt.push_back(e.Nummer);
                r.Angaben.push_back("Eintrag " + std::to_string(e.Nummer) + " des Änderungsprotokolls (" +
                                    ProtokollartName(e.Art) + ", " + buchungName(mitNeu ? e.Nachher : e.Vorher) +
                                    ") hat das Journal nicht erreicht: Das Programm endete während der Änderung.");
                continue;
            }
            if (e.Nummer == hseq && hseq > 0) {
                erwartet = kopfSumme;
                continue;
            }
            if (!SummeNachAenderung(erwartet, mitAlt ? e.Vorher.data() : nullptr, e.Stelle,
                                    mitNeu ? e.Nachher.data() : nullptr, j, einzeln)) {
                r.Unlesbar = true;
                r.Befunde.push_back("Das Journal kann nicht gelesen werden.");
                return r;
            }
        }
    }
    if (!(erwartet == r.Summe))
        r.Befunde.push_back("Das Journal stimmt nicht mit seiner Prüfsumme im Kopf des Mandanten überein: Es wurde "
                            "ausserhalb des Programms verändert.");

    // 4. Where the log reaches back to an empty journal: the bookings
    // that differ.
    if (nachbilden && logGut) {
        for (auto n = r.NichtAusgefuehrt.rbegin(); n != r.NichtAusgefuehrt.rend(); ++n)
            nachbau.Zuruecknehmen(*n);
        nachbau.Vergleichen(lage.Journal, anzahl);
        for (std::string& b : nachbau.Befunde)
            r.Befunde.push_back(std::move(b));
        if (nachbau.Aktiv)
            r.Angaben.push_back("Das Änderungsprotokoll reicht bis zur Eröffnung des Journals zurück.");
    }
    return r;
}

namespace {

// The log of the open client.
struct tOffenesProtokoll {
    tProtokollMandant m;
    bool offen = false;
    bool vorhanden = false;  // the file exists
    int fd = -1;
    int64_t ende = 0;
    uint32_t nummer = 0;
    tKette kette{};
    tJournalsumme summe;      // the journal's digest after the last change carried out
    uint32_t ausstehend = 0;  // the entry of the change under way
    // What the header names: the last entry carried out (behind the log's
    // end by the changes taken back since, and their "Nicht ausgeführt").
    uint32_t kopfNummer = 0;
    tKette kopfKette{};
    // The change of the journal under way: where its new record lands and
    // the digest after it, as foreseen before anything is written; whether
    // the command writes the header after the entry (a posting does).
    bool journalAenderung = false;
    int64_t landung = -1;
    tJournalsumme vorhersage;
    bool kopfFolgt = true;
    std::array<uint8_t, L> altSatz{}, neuSatz{};
    bool mitAlt = false, mitNeu = false;
    int64_t stelle = -1;
    bool nachholen = false;   // the header or the log is behind: put right before the next change
    bool verglichen = false;  // the journal has been compared with its digest since the opening
    // The journal as this program left it (size, change times): another
    // writer shows in them, and the next change compares the journal again.
    struct stat journalStand {};
    std::string befund;

    void schliessen()
    {
        if (fd >= 0)
            dateiSys.close(fd);
        *this = tOffenesProtokoll{};
    }
};
tOffenesProtokoll P;

// The state of the journal file (false: it cannot be looked at).
bool journalStand(struct stat& st)
{
    st = {};
    return P.m.Journal && P.m.Journal->Datei && dateiSys.fstat(P.m.Journal->Datei->fd, &st) == 0;
}

bool gleicherStand(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
        a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
        a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string pfad() { return ProtokollName(P.m.Dateien[0]); }

tJournalblockleser journalLeser(tDmsDatei& d)
{
    return [&d](int64_t satz, uint8_t* ziel, int32_t anzahl) -> int32_t {
        if (satz < 0)
            return 0;
        return DmsSaetzeLesen(d, satz * L, ziel, anzahl);
    };
}

void grund(int fehler)
{
    DmsGrund.Fehler = fehler;
    DmsGrund.Datei = pfad();
}

// The state of a file: its size and hash, read in blocks.
bool dateistand(const std::string& name, tDateistand& s)
{
    const int fd = dateiSys.open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0)
        return false;
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, s.Hash.size());
    std::vector<uint8_t> b(1 << 20);
    int64_t stelle = 0;
    bool gut = true;
    for (;;) {
        const int64_t n = GanzLesen(fd, b.data(), int64_t(b.size()), stelle);
        if (n < 0) {
            gut = false;
            break;
        }
        crypto_generichash_update(&st, b.data(), size_t(n));
        stelle += n;
        if (n < int64_t(b.size()))
            break;
    }
    dateiSys.close(fd);
    crypto_generichash_final(&st, s.Hash.data(), s.Hash.size());
    s.Groesse = stelle;
    return gut;
}

// The state of the balances from the account file as it is on disk and
// the header record kopf.
bool bestandVonDateien(const std::string& konten, const uint8_t* kopf, tDateistand& st)
{
    const int fd = dateiSys.open(konten.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool gut =
        BestandStand([fd](int64_t satz, uint8_t* ziel,
                          int32_t anzahl) { return DmsDateiSaetzeLesen(fd, tKonto::Laenge, satz, ziel, anzahl); },
                     kopf, st);
    dateiSys.close(fd);
    return gut;
}

// The account file's whole records as they are on disk.
bool kontenVonDatei(const std::string& konten, std::vector<uint8_t>& b)
{
    const int fd = dateiSys.open(konten.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return false;
    constexpr int32_t K = tKonto::Laenge, block = 256;
    b.clear();
    bool gut = true;
    for (int64_t k = 0;;) {
        b.resize(size_t(k + block) * K);
        const int32_t n = DmsDateiSaetzeLesen(fd, K, k, b.data() + size_t(k) * K, block);
        if (n <= 0) {
            gut = n == 0;
            b.resize(size_t(k) * K);
            break;
        }
        k += n;
    }
    dateiSys.close(fd);
    return gut;
}

void ergaenzen(tProtokolleintrag& e)
{
    e.Zeit = int64_t(std::time(nullptr));
    if (e.Benutzer.empty())
        e.Benutzer = BenutzerName();
    e.Version = FIBU_VERSION;
}

// Appends the entries (numbered on from the log's last) in one write and
// flushes them. 0 or dmsFehlerSchreiben.
int16_t anhaengen(std::vector<tProtokolleintrag>& eintraege)
{
    std::vector<uint8_t> bytes;
    tKette kette = P.kette;
    uint32_t nummer = P.nummer;
    for (tProtokolleintrag& e : eintraege) {
        e.Nummer = ++nummer;
        ergaenzen(e);
        EintragKodieren(e, kette, bytes);
    }
    if (!GanzSchreiben(P.fd, bytes.data(), int64_t(bytes.size()), P.ende) || dateiSys.fdatasync(P.fd) != 0) {
        grund(errno);
        // Part of it may be there: the next change looks at the log's end
        // again first.
        P.nachholen = true;
        return dmsFehlerSchreiben;
    }
    P.ende += int64_t(bytes.size());
    P.nummer = nummer;
    P.kette = kette;
    return dmsOk;
}

// Makes the log with its first entries: written whole beside its place,
// flushed, then renamed into place, so that a log is never torn at its
// start. 0 or dmsFehlerSchreiben.
int16_t anlegen(std::vector<tProtokolleintrag>& eintraege)
{
    const std::string name = pfad(), neu = name + "-neu";
    std::vector<uint8_t> bytes(ProtokollKennung, ProtokollKennung + ProtokollKennungLaenge);
    tKette kette{};
    uint32_t nummer = 0;
    for (tProtokolleintrag& e : eintraege) {
        e.Nummer = ++nummer;
        ergaenzen(e);
        EintragKodieren(e, kette, bytes);
    }
    const int fd = dateiSys.open(neu.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        grund(errno);
        return dmsFehlerSchreiben;
    }
    dateiSys.fchmod(fd, NeueDateiRechte(name));
    if (!GanzSchreiben(fd, bytes.data(), int64_t(bytes.size()), 0) || dateiSys.fdatasync(fd) != 0 ||
        dateiSys.rename(neu.c_str(), name.c_str()) != 0 || !OrdnerSichern(name)) {
        grund(errno);
        dateiSys.close(fd);
        dateiSys.unlink(neu.c_str());
        return dmsFehlerSchreiben;
    }
    P.fd = fd;
    P.vorhanden = true;
    P.ende = int64_t(bytes.size());
    P.nummer = nummer;
    P.kette = kette;
    return dmsOk;
}

void felderSetzen(uint8_t* k, uint32_t nummer, const tKette& kette, const tJournalsumme& summe)
{
    namespace fm = feld::mandant;
    // A header that names no entry yet stays as a client's without a log.
    if (nummer == 0) {
        std::memset(k + fm::Protokollnummer, 0, size_t(fm::ProtokollEnde - fm::Protokollnummer));
        return;
    }
    schreibeU32(k + fm::Protokollnummer, nummer);
    std::memcpy(k + fm::Protokollkette, kette.data(), fm::ProtokollketteLaenge);
    std::memcpy(k + fm::Journalsumme, summe.Wert.data(), fm::JournalsummeLaenge);
}

// The log's last entry is carried out: the header names it, in its
// buffer and, written, on disk. 0 or the code of the write.
int16_t kopfFelder()
{
    P.kopfNummer = P.nummer;
    P.kopfKette = P.kette;
    felderSetzen(P.m.Kopf->Puffer, P.kopfNummer, P.kopfKette, P.summe);
    const int16_t fehler = DmsFehler;
    const int16_t r = Dms(dmsKopfSchreiben, *P.m.Kopf);
    if (r != dmsOk) {
        P.nachholen = true;
        return r;
    }
    DmsFehler = fehler;
    return dmsOk;
}

// Reads the log and the journal and puts right what a kill left.
void nachholen()
{
    P.nachholen = false;
    struct stat st {};
    if (P.fd < 0 || dateiSys.fstat(P.fd, &st) != 0) {
        P.befund = "Das Änderungsprotokoll " + zitat(pfad()) + " kann nicht gelesen werden.";
        return;
    }
    tProtokollLage lage;
    lage.Pfad = pfad();
    lage.Vorhanden = true;
    const int fd = P.fd;
    lage.Quelle = [fd](int64_t stelle, void* ziel, int64_t n) { return GanzLesen(fd, ziel, n, stelle); };
    lage.Groesse = int64_t(st.st_size);
    lage.Kopf = tMandant::Lesen(P.m.Kopf->Puffer);
    lage.Journal = journalLeser(*P.m.Journal);
    lage.Bestand = [](tDateistand& b) { return bestandVonDateien(P.m.Dateien[1], P.m.Kopf->Puffer, b); };
    lage.Konten = [](std::vector<uint8_t>& b) { return kontenVonDatei(P.m.Dateien[1], b); };
    tProtokollAnalyse a = ProtokollAnalysieren(lage, false);
    if (!a.Befunde.empty()) {
        P.befund = a.Befunde.front();
        return;
    }
    P.nummer = a.Nummer;
    P.kette = a.Kette;
    P.ende = int64_t(st.st_size);
    P.summe = a.Summe;
    P.verglichen = true;
    journalStand(P.journalStand);
    std::vector<tProtokolleintrag> neu;
    if (a.Rest.Laenge > 0) {
        tProtokolleintrag b;
        b.Art = protokollart::Bruchstueck;
        b.Summe = a.Summe;
        b.Zusatz = BruchstueckKodieren(a.Rest);
        neu.push_back(b);
    }
    for (uint32_t n : a.NichtAusgefuehrt) {
        tProtokolleintrag b;
        b.Art = protokollart::NichtAusgefuehrt;
        b.Bezug = n;
        b.Summe = a.Summe;
        neu.push_back(b);
    }
    if (!neu.empty() && anhaengen(neu) != dmsOk)
        return;
    if (kopfFelder() == dmsOk && Dms(dmsSichern, *P.m.Kopf) != dmsOk)
        P.nachholen = true;
}

tJournalsumme kopfSumme()
{
    tJournalsumme s;
    std::memcpy(s.Wert.data(), P.m.Kopf->Puffer + feld::mandant::Journalsumme, s.Wert.size());
    return s;
}

}  // namespace

std::string ProtokollOeffnen(const tProtokollMandant& m)
{
    P.schliessen();
    P.m = m;
    P.offen = true;
    const tMandant kopf = tMandant::Lesen(m.Kopf->Puffer);
    // Until the log says otherwise, the header's fields stay as they are:
    // a command that takes its header back while changes are refused
    // writes them unchanged.
    P.kopfNummer = kopf.Protokollnummer;
    std::copy(kopf.Protokollkette.begin(), kopf.Protokollkette.end(), P.kopfKette.begin());
    P.summe = kopfSumme();
    const std::string name = pfad();
    P.fd = dateiSys.open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
    if (P.fd < 0) {
        if (errno != ENOENT)
            P.befund = "Das Änderungsprotokoll " + zitat(name) + " kann nicht geöffnet werden.";
        else if (kopf.Protokollnummer != 0)
            P.befund = "Das Änderungsprotokoll " + zitat(name) +
                " fehlt, obwohl der Kopf des Mandanten seinen Eintrag " + std::to_string(kopf.Protokollnummer) +
                " nennt.";
        return P.befund;
    }
    P.vorhanden = true;
    struct stat st {};
    if (dateiSys.fstat(P.fd, &st) != 0) {
        P.befund = "Das Änderungsprotokoll " + zitat(name) + " kann nicht gelesen werden.";
        return P.befund;
    }
    P.ende = int64_t(st.st_size);
    // The usual case costs a look at the log's last entry.
    tProtokolleintrag e;
    const int fd = P.fd;
    const int r = LetzterEintrag([fd](int64_t stelle, void* ziel, int64_t n) { return GanzLesen(fd, ziel, n, stelle); },
                                 P.ende, e);
    if (r == 1 && e.Nummer == kopf.Protokollnummer &&
        std::equal(kopf.Protokollkette.begin(), kopf.Protokollkette.end(), e.Kette.begin())) {
        P.nummer = P.kopfNummer = e.Nummer;
        P.kette = P.kopfKette = e.Kette;
        P.summe = kopfSumme();
        return {};
    }
    nachholen();
    return P.befund;
}

int16_t ProtokollAnlegen(const tProtokollMandant& m)
{
    P.schliessen();
    P.m = m;
    P.offen = true;
    if (!ProtokollBeiseite(pfad())) {
        grund(errno);
        return dmsFehlerSchreiben;
    }
    return dmsOk;
}

bool ProtokollBeiseite(const std::string& name)
{
    if (!DateiVorhanden(name))
        return true;
    const std::string alt = name + "-" + std::to_string(int64_t(std::time(nullptr)));
    return dateiSys.rename(name.c_str(), alt.c_str()) == 0;
}

void ProtokollSchliessen() { P.schliessen(); }

const std::string& ProtokollBefund() { return P.befund; }

std::string ProtokollGestoertText()
{
    return P.befund +
        " Änderungen sind gesperrt, bis der Mandant aus einer Sicherung zurückgeladen oder die Abweichung "
        "anerkannt ist (\"Abweichung anerkennen\" unter \"Extras\").";
}

tJournalsumme ProtokollSumme() { return P.summe; }

tKette ProtokollKette() { return P.kette; }

namespace {

// Before a change: what a kill left is put right, and the first change
// after the opening compares the journal with its digest (one read of the
// journal), so that no change goes on from a journal that was changed
// outside the program; the changes after it keep the digest in step. 0 or
// dmsFehlerLesen; a disagreement is left in P.befund. gelesen: the
// journal's digest as the caller has just read it.
int16_t vergleichen(const tJournalsumme* gelesen = nullptr)
{
    if (P.nachholen && P.befund.empty())
        nachholen();
    struct stat jetztStand {};
    if (P.verglichen && (!journalStand(jetztStand) || !gleicherStand(jetztStand, P.journalStand)))
        P.verglichen = false;
    if (P.befund.empty() && P.vorhanden && !P.verglichen) {
        tJournalsumme jetzt;
        int64_t anzahl = 0;
        if (gelesen) {
            jetzt = *gelesen;
        } else if (!JournalSummeBerechnen(journalLeser(*P.m.Journal), jetzt, anzahl)) {
            DmsFehler = dmsFehlerLesen;
            return dmsFehlerLesen;
        }
        // Not the header's digest: a change cut short after the header
        // was written, or a journal changed outside the program. The log
        // tells which.
        if (!(jetzt == P.summe))
            nachholen();
    }
    if (!P.verglichen)
        journalStand(P.journalStand);
    P.verglichen = true;
    return dmsOk;
}

// The state of the three files (header, accounts, journal) as they are.
bool staende(const std::array<std::string, 3>& dateien, std::array<tDateistand, 3>& s)
{
    for (size_t i = 0; i < 3; ++i)
        if (!dateistand(dateien[i], s[i]))
            return false;
    return true;
}

// How far a log reads: its last entry's number and chain value, and a
// fragment at its end to be named (Laenge 0: none).
struct tLogende {
    tProtokollleser::tStand Stand = tProtokollleser::tStand::Ende;
    uint32_t Nummer = 0;
    tKette Kette{};
    tBruchstueck Rest;
};
tLogende logende(int fd, int64_t groesse)
{
    const tProtokollquelle quelle = [fd](int64_t stelle, void* ziel, int64_t n) {
        return GanzLesen(fd, ziel, n, stelle);
    };
    tProtokollleser leser(quelle, groesse);
    tLogende r;
    tProtokolleintrag e;
    while ((r.Stand = leser.Naechster(e)) == tProtokollleser::tStand::Eintrag) {
    }
    r.Nummer = leser.Nummer;
    r.Kette = leser.Kette;
    if (r.Stand == tProtokollleser::tStand::Rest) {
        r.Rest = {leser.Stelle, leser.Rest, {}};
        std::vector<uint8_t> b(static_cast<size_t>(leser.Rest));
        if (quelle(leser.Stelle, b.data(), leser.Rest) != leser.Rest)
            r.Stand = tProtokollleser::tStand::Unlesbar;
        else
            r.Rest.Hash = KetteVon(b.data(), b.size());
    }
    return r;
}

tProtokolleintrag bruchstueckEintrag(const tBruchstueck& rest, const tJournalsumme& summe)
{
    tProtokolleintrag b;
    b.Art = protokollart::Bruchstueck;
    b.Summe = summe;
    b.Zusatz = BruchstueckKodieren(rest);
    return b;
}

}  // namespace

int16_t ProtokollVergleichen(const tJournalsumme* gelesen)
{
    if (!P.offen)
        return dmsOk;
    if (int16_t r = vergleichen(gelesen))
        return r;
    DmsFehler = P.befund.empty() ? int16_t(dmsOk) : int16_t(protokollGestoert);
    return DmsFehler;
}

int16_t ProtokollAbweichungAnerkennen()
{
    if (!P.offen)
        return dmsOk;
    if (int16_t r = vergleichen())
        return r;
    // What the holder sees, or else what the check finds reading the
    // whole log (an entry edited within it, a journal that differs from
    // the one the log rebuilds).
    std::string befund = P.befund;
    if (befund.empty()) {
        std::vector<std::string> befunde, angaben;
        bool unlesbar = false;
        ProtokollPruefen(P.m.Dateien, befunde, angaben, unlesbar);
        if (unlesbar) {
            DmsFehler = dmsFehlerLesen;
            return dmsFehlerLesen;
        }
        for (const std::string& b : befunde)
            befund += (befund.empty() ? "" : " ") + b;
    }
    if (befund.empty())
        return dmsOk;
    // What is accepted: the finding and the files as they are.
    std::array<tDateistand, 3> s;
    tJournalsumme jetzt;
    int64_t anzahl = 0;
    if (!staende(P.m.Dateien, s) || !JournalSummeBerechnen(journalLeser(*P.m.Journal), jetzt, anzahl)) {
        DmsFehler = dmsFehlerLesen;
        return dmsFehlerLesen;
    }
    tProtokolleintrag e;
    e.Art = protokollart::AbweichungAnerkannt;
    e.Summe = jetzt;
    e.Zusatz = AnerkennungKodieren(s, befund);
    std::vector<tProtokolleintrag> eintraege;
    // A log that reads to its end goes on; one that does not is kept aside
    // whole, and a new one begins.
    bool weiter = false;
    struct stat st {};
    if (P.fd >= 0) {
        if (dateiSys.fstat(P.fd, &st) != 0) {
            grund(errno);
            DmsFehler = dmsFehlerLesen;
            return dmsFehlerLesen;
        }
        const tLogende ende = logende(P.fd, int64_t(st.st_size));
        if (ende.Stand == tProtokollleser::tStand::Unlesbar) {
            DmsFehler = dmsFehlerLesen;
            return dmsFehlerLesen;
        }
        weiter = ende.Stand != tProtokollleser::tStand::Beschaedigt;
        if (weiter) {
            P.nummer = ende.Nummer;
            P.kette = ende.Kette;
            P.ende = int64_t(st.st_size);
            if (ende.Rest.Laenge > 0)
                eintraege.push_back(bruchstueckEintrag(ende.Rest, jetzt));
        }
    }
    if (!weiter) {
        if (P.fd >= 0) {
            dateiSys.close(P.fd);
            P.fd = -1;
        }
        P.vorhanden = false;
        if (!ProtokollBeiseite(pfad())) {
            grund(errno);
            DmsFehler = dmsFehlerSchreiben;
            return dmsFehlerSchreiben;
        }
        tProtokolleintrag b;
        b.Art = protokollart::Begonnen;
        b.Summe = jetzt;
        b.Zusatz = StaendeKodieren(s);
        eintraege.push_back(b);
    }
    eintraege.push_back(std::move(e));
    if (int16_t r = weiter ? anhaengen(eintraege) : anlegen(eintraege)) {
        DmsFehler = r;
        return r;
    }
    P.befund.clear();
    P.nachholen = false;
    P.ausstehend = 0;
    P.summe = jetzt;
    P.verglichen = true;
    journalStand(P.journalStand);
    if (int16_t r = kopfFelder())
        return r;
    return Dms(dmsSichern, *P.m.Kopf);
}

int16_t ProtokollNachtragen(const std::array<std::string, 3>& dateien, tProtokolleintrag e)
{
    const std::string name = ProtokollName(dateien[0]);
    auto fehler = [&name](int16_t r) {
        DmsGrund.Fehler = errno;
        DmsGrund.Datei = name;
        DmsFehler = r;
        return r;
    };
    const int fd = dateiSys.open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0 && errno != ENOENT)
        return fehler(dmsFehlerLesen);
    std::vector<tProtokolleintrag> eintraege;
    tKette kette{};
    uint32_t nummer = 0;
    int64_t ende = 0;
    std::vector<uint8_t> bytes;
    if (fd >= 0) {
        struct stat st {};
        if (dateiSys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            dateiSys.close(fd);
            return fehler(dmsFehlerLesen);
        }
        const tLogende l = logende(fd, int64_t(st.st_size));
        if (l.Stand == tProtokollleser::tStand::Unlesbar || l.Stand == tProtokollleser::tStand::Beschaedigt) {
            dateiSys.close(fd);
            DmsFehler =
                l.Stand == tProtokollleser::tStand::Unlesbar ? int16_t(dmsFehlerLesen) : int16_t(protokollGestoert);
            return DmsFehler;
        }
        nummer = l.Nummer;
        kette = l.Kette;
        ende = int64_t(st.st_size);
        // The journal's digest as the header has it.
        std::array<uint8_t, tMandant::Laenge> kopf{};
        const int ma = dateiSys.open(dateien[0].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        const bool gelesen = ma >= 0 && GanzLesen(ma, kopf.data(), int64_t(kopf.size()), 0) == int64_t(kopf.size());
        if (ma >= 0)
            dateiSys.close(ma);
        if (!gelesen) {
            dateiSys.close(fd);
            return fehler(dmsFehlerLesen);
        }
        std::memcpy(e.Summe.Wert.data(), kopf.data() + feld::mandant::Journalsumme, e.Summe.Wert.size());
        if (l.Rest.Laenge > 0)
            eintraege.push_back(bruchstueckEintrag(l.Rest, e.Summe));
    } else {
        // The log begins with the state of the three files.
        tProtokolleintrag b;
        b.Art = protokollart::Begonnen;
        std::array<tDateistand, 3> s;
        if (!staende(dateien, s))
            return fehler(dmsFehlerLesen);
        b.Zusatz = StaendeKodieren(s);
        const int jo = dateiSys.open(dateien[2].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        if (jo < 0)
            return fehler(dmsFehlerLesen);
        int64_t anzahl = 0;
        const bool gut = JournalSummeBerechnen(
            [jo](int64_t satz, uint8_t* ziel, int32_t n) -> int32_t {
                return satz < 0 ? 0 : DmsDateiSaetzeLesen(jo, L, satz, ziel, n);
            },
            b.Summe, anzahl);
        dateiSys.close(jo);
        if (!gut)
            return fehler(dmsFehlerLesen);
        e.Summe = b.Summe;
        eintraege.push_back(b);
        bytes.assign(ProtokollKennung, ProtokollKennung + ProtokollKennungLaenge);
    }
    eintraege.push_back(std::move(e));
    for (tProtokolleintrag& x : eintraege) {
        x.Nummer = ++nummer;
        ergaenzen(x);
        EintragKodieren(x, kette, bytes);
    }
    if (fd >= 0) {
        const bool gut = GanzSchreiben(fd, bytes.data(), int64_t(bytes.size()), ende) && dateiSys.fdatasync(fd) == 0;
        const int grundFehler = errno;
        dateiSys.close(fd);
        errno = grundFehler;
        return gut ? int16_t(dmsOk) : fehler(dmsFehlerSchreiben);
    }
    // A new log is written whole beside its place and then renamed.
    const std::string neu = name + "-neu";
    const int nfd = dateiSys.open(neu.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (nfd < 0)
        return fehler(dmsFehlerSchreiben);
    dateiSys.fchmod(nfd, NeueDateiRechte(name));
    const bool gut = GanzSchreiben(nfd, bytes.data(), int64_t(bytes.size()), 0) && dateiSys.fdatasync(nfd) == 0 &&
        dateiSys.rename(neu.c_str(), name.c_str()) == 0 && OrdnerSichern(name);
    const int grundFehler = errno;
    dateiSys.close(nfd);
    if (!gut) {
        dateiSys.unlink(neu.c_str());
        errno = grundFehler;
        return fehler(dmsFehlerSchreiben);
    }
    return dmsOk;
}

int16_t ProtokollEintragen(tProtokolleintrag e)
{
    if (!P.offen)
        return dmsOk;
    if (int16_t r = vergleichen())
        return r;
    if (!P.befund.empty()) {
        DmsFehler = protokollGestoert;
        return protokollGestoert;
    }
    std::vector<tProtokolleintrag> eintraege;
    if (!P.vorhanden) {
        // The log begins: the state of the three files as they are.
        tProtokolleintrag b;
        b.Art = protokollart::Begonnen;
        std::array<tDateistand, 3> s;
        for (size_t i = 0; i < 3; ++i)
            if (!dateistand(P.m.Dateien[i], s[i])) {
                DmsFehler = dmsFehlerLesen;
                return dmsFehlerLesen;
            }
        b.Zusatz = StaendeKodieren(s);
        int64_t anzahl = 0;
        if (!JournalSummeBerechnen(journalLeser(*P.m.Journal), P.summe, anzahl)) {
            DmsFehler = dmsFehlerLesen;
            return dmsFehlerLesen;
        }
        b.Summe = P.summe;
        eintraege.push_back(b);
    }
    const bool nurBeginn = e.Art == 0;
    if (!nurBeginn) {
        e.Summe = P.summe;
        eintraege.push_back(std::move(e));
    }
    const int16_t r = P.vorhanden ? anhaengen(eintraege) : anlegen(eintraege);
    if (r != dmsOk) {
        DmsFehler = r;
        return r;
    }
    P.ausstehend = P.nummer;
    return dmsOk;
}

namespace {

int32_t journalAnzahl()
{
    tDmsDatei& d = *P.m.Journal;
    const int32_t position = d.Position;
    const int16_t r = Dms(dmsGroesse, d);
    d.Position = position;
    return r == dmsOk ? d.Dateigroesse / L : -1;
}

// Reads record k of the journal without the record at index ohne (-1:
// none) into ziel: 1, 0 past the end, -1 on a read error.
int lesenOhne(int64_t k, int64_t ohne, uint8_t* ziel)
{
    if (k < 0)
        return 0;
    const int32_t r = DmsSaetzeLesen(*P.m.Journal, (ohne >= 0 && k >= ohne ? k + 1 : k) * L, ziel, 1);
    return r < 0 ? -1 : r;
}

}  // namespace

int16_t ProtokollJournalEintragen(uint16_t art, const uint8_t* alt, int32_t position, const uint8_t* neu,
                                  bool kopfFolgt)
{
    if (!P.offen)
        return dmsOk;
    tProtokolleintrag e;
    e.Art = art;
    e.Datei = tProtokolldatei::Journal;
    e.Schluessel = leseText(neu ? neu : alt, feld::buchung::DatumLaenge);
    const int64_t i = alt ? position / L : -1;
    e.Stelle = i;
    if (alt)
        e.Vorher.assign(alt, alt + L);
    if (neu)
        e.Nachher.assign(neu, neu + L);
    // Where the record file manager puts the new record: a change that
    // keeps the key stays in place, anything else lands behind the records
    // of its key (in the journal without the old record).
    const int32_t anzahl = journalAnzahl();
    if (anzahl < 0) {
        DmsFehler = dmsFehlerLesen;
        return dmsFehlerLesen;
    }
    int64_t j = -1;
    if (neu) {
        if (alt && DmsSchluesselVergleich(alt, neu, size_t(L)) == 0) {
            j = i;
        } else {
            int64_t lo = 0, hi = anzahl - (alt ? 1 : 0);
            std::array<uint8_t, L> s{};
            while (lo < hi) {
                const int64_t mitte = lo + (hi - lo) / 2;
                if (lesenOhne(mitte, i, s.data()) != 1) {
                    DmsFehler = dmsFehlerLesen;
                    return dmsFehlerLesen;
                }
                if (DmsSchluesselVergleich(s.data(), neu, size_t(L)) <= 0)
                    lo = mitte + 1;
                else
                    hi = mitte;
            }
            j = lo;
        }
    }
    const int16_t r = ProtokollEintragen(std::move(e));
    if (r != dmsOk || !P.offen)
        return r;
    // The digest after the change, from the journal as it will be.
    tJournalsumme nach = P.summe;
    const tJournalleser nachher = [i, j, neu](int64_t k, uint8_t* ziel) -> int {
        if (k < 0)
            return 0;
        if (neu && k == j) {
            std::memcpy(ziel, neu, size_t(L));
            return 1;
        }
        return lesenOhne(neu && k > j ? k - 1 : k, i, ziel);
    };
    if (!SummeNachAenderung(nach, alt, i, neu, j, nachher)) {
        ProtokollNichtAusgefuehrt();
        DmsFehler = dmsFehlerLesen;
        return dmsFehlerLesen;
    }
    P.journalAenderung = true;
    P.landung = j;
    P.vorhersage = nach;
    P.kopfFolgt = kopfFolgt;
    P.mitAlt = alt != nullptr;
    P.mitNeu = neu != nullptr;
    if (alt)
        std::memcpy(P.altSatz.data(), alt, size_t(L));
    if (neu)
        std::memcpy(P.neuSatz.data(), neu, size_t(L));
    P.stelle = i;
    // The header names the entry from the command's next header write on.
    felderSetzen(P.m.Kopf->Puffer, P.nummer, P.kette, nach);
    return dmsOk;
}

void ProtokollJournalAusgefuehrt(int32_t position)
{
    if (!P.offen || P.ausstehend == 0 || !P.journalAenderung)
        return;
    P.ausstehend = 0;
    P.journalAenderung = false;
    const int64_t j = position / L;
    bool schreiben = !P.kopfFolgt;
    if (P.mitNeu && j != P.landung) {
        // The record landed elsewhere than foreseen (a journal out of key
        // order): the digest from its real neighbours.
        tJournalsumme nach = P.summe;
        if (!SummeNachAenderung(nach, P.mitAlt ? P.altSatz.data() : nullptr, P.stelle, P.neuSatz.data(), j,
                                EinzelLeser(journalLeser(*P.m.Journal)))) {
            P.nachholen = true;
            return;
        }
        P.vorhersage = nach;
        schreiben = true;
    }
    P.summe = P.vorhersage;
    journalStand(P.journalStand);
    if (schreiben) {
        kopfFelder();
    } else {
        P.kopfNummer = P.nummer;
        P.kopfKette = P.kette;
    }
}

void ProtokollKopfFelderSetzen(uint8_t* kopf)
{
    if (P.offen)
        felderSetzen(kopf, P.kopfNummer, P.kopfKette, P.summe);
}

int16_t ProtokollAusgefuehrt(const tJournalsumme* summe)
{
    if (!P.offen || P.ausstehend == 0)
        return dmsOk;
    P.ausstehend = 0;
    // A change that leaves the journal as it is leaves the header too: the
    // next change of the journal (or the next opening) names it with the
    // entries before.
    if (!summe)
        return dmsOk;
    P.summe = *summe;
    journalStand(P.journalStand);
    return kopfFelder();
}

void ProtokollNichtAusgefuehrt()
{
    if (!P.offen || P.ausstehend == 0)
        return;
    const int16_t fehler = DmsFehler;
    const tDmsGrund g = DmsGrund;
    tProtokolleintrag n;
    n.Art = protokollart::NichtAusgefuehrt;
    n.Bezug = P.ausstehend;
    n.Summe = P.summe;
    std::vector<tProtokolleintrag> v{n};
    P.ausstehend = 0;
    P.journalAenderung = false;
    felderSetzen(P.m.Kopf->Puffer, P.kopfNummer, P.kopfKette, P.summe);
    // The header stays as it is: the three files are as before the
    // change. The next change carried out brings its fields up.
    anhaengen(v);
    DmsFehler = fehler;
    DmsGrund = g;
}

void ProtokollPruefen(const std::array<std::string, 3>& dateien, std::vector<std::string>& befunde,
                      std::vector<std::string>& angaben, bool& unlesbar)
{
    tProtokollLage lage;
    lage.Pfad = ProtokollName(dateien[0]);
    auto ma = std::make_shared<tLesedatei>(), pr = std::make_shared<tLesedatei>(), jo = std::make_shared<tLesedatei>();
    ma->fd = dateiSys.open(dateien[0].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    std::array<uint8_t, tMandant::Laenge> kopf{};
    if (ma->fd < 0 || GanzLesen(ma->fd, kopf.data(), int64_t(kopf.size()), 0) != int64_t(kopf.size()))
        return;  // the header's own check says what is wrong with it
    lage.Kopf = tMandant::Lesen(kopf.data());
    pr->fd = dateiSys.open(lage.Pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (pr->fd < 0 && errno != ENOENT) {
        befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) + " kann nicht gelesen werden.");
        unlesbar = true;
        return;
    }
    if (pr->fd >= 0) {
        struct stat st {};
        if (dateiSys.fstat(pr->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            befunde.push_back("Das Änderungsprotokoll " + zitat(lage.Pfad) + " ist keine gewöhnliche Datei.");
            return;
        }
        lage.Vorhanden = true;
        lage.Groesse = int64_t(st.st_size);
        lage.Quelle = quelleVon(pr);
    }
    jo->fd = dateiSys.open(dateien[2].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    lage.Journal = [jo](int64_t satz, uint8_t* ziel, int32_t anzahl) -> int32_t {
        if (jo->fd < 0)
            return 0;
        if (satz < 0)
            return 0;
        return DmsDateiSaetzeLesen(jo->fd, L, satz, ziel, anzahl);
    };
    const std::string konten = dateien[1];
    lage.Bestand = [konten, kopf](tDateistand& st) { return bestandVonDateien(konten, kopf.data(), st); };
    lage.Konten = [konten](std::vector<uint8_t>& b) { return kontenVonDatei(konten, b); };
    tProtokollAnalyse a = ProtokollAnalysieren(lage, true);
    if (!a.Protokoll && a.Befunde.empty())
        return;
    for (std::string& b : a.Befunde)
        befunde.push_back(std::move(b));
    for (std::string& b : a.Angaben)
        angaben.push_back(std::move(b));
    unlesbar = unlesbar || a.Unlesbar;
}
