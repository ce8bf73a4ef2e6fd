// Fuzz target: the reader of the change log (changelog/Protokoll.h) and
// the analysis that the check and the opening run over it
// (changelog/Protokollfuehrung.h).
//
// The input's first byte chooses the header's entry number (0: the log's
// last entry as read, 1: none, else the byte's value less 2), the rest is
// the log file. The journal is three fixed bookings. What must hold:
//  - Reading never crashes, and ends: every entry has the next number, and
//    a damaged log ends with a finding in words.
//  - A log read to its end without a fragment has its last entry found
//    from the end as well (the opening's shortcut), with the same number
//    and chain value.
//  - The analysis (with the rebuilt journal) never crashes, and every
//    finding is a sentence.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "records/Satzarten.h"

namespace {

constexpr int32_t L = tBuchung::Laenge;

std::vector<uint8_t> journal()
{
    std::vector<uint8_t> j;
    for (int i = 1; i <= 3; ++i) {
        tBuchung b;
        b.Datum = "2027031" + std::to_string(i);
        b.Nummer = i;
        b.Soll = "1000";
        b.Haben = "3000";
        b.Beleg = std::to_string(40 + i);
        b.Betrag = 10.0 * i;
        b.Text = "Miete";
        std::vector<uint8_t> s(L);
        b.Schreiben(s.data());
        j.insert(j.end(), s.begin(), s.end());
    }
    return j;
}

void pruefen(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    if (groesse < 1)
        return 0;
    const uint8_t wahl = daten[0];
    const std::vector<uint8_t> log(daten + 1, daten + groesse);
    const tProtokollquelle quelle = [&log](int64_t stelle, void* ziel, int64_t n) -> int64_t {
        if (stelle < 0 || n < 0 || stelle > int64_t(log.size()))
            return -1;
        const int64_t k = std::min<int64_t>(n, int64_t(log.size()) - stelle);
        std::memcpy(ziel, log.data() + stelle, size_t(k));
        return k;
    };

    tProtokollleser leser(quelle, int64_t(log.size()));
    tProtokolleintrag e;
    uint32_t nummer = 0;
    tProtokollleser::tStand stand;
    while ((stand = leser.Naechster(e)) == tProtokollleser::tStand::Eintrag) {
        pruefen(e.Nummer == nummer + 1);
        nummer = e.Nummer;
        pruefen(!ProtokollartName(e.Art).empty());
    }
    pruefen(stand != tProtokollleser::tStand::Unlesbar);
    if (stand == tProtokollleser::tStand::Beschaedigt)
        pruefen(!leser.Befund.empty());
    if (stand == tProtokollleser::tStand::Ende && nummer > 0) {
        tProtokolleintrag letzter;
        pruefen(LetzterEintrag(quelle, int64_t(log.size()), letzter) == 1);
        pruefen(letzter.Nummer == nummer && letzter.Kette == leser.Kette);
    }

    static const std::vector<uint8_t> jo = journal();
    tProtokollLage lage;
    lage.Pfad = "F.PR";
    lage.Vorhanden = true;
    lage.Quelle = quelle;
    lage.Groesse = int64_t(log.size());
    lage.Kopf.Protokollnummer = wahl == 0 ? leser.Nummer : wahl == 1 ? 0 : uint32_t(wahl - 2);
    std::copy(leser.Kette.begin(), leser.Kette.begin() + 16, lage.Kopf.Protokollkette.begin());
    lage.Journal = [](int64_t satz, uint8_t* ziel, int32_t anzahl) -> int32_t {
        const int64_t n = int64_t(jo.size()) / L;
        if (satz < 0 || satz >= n)
            return 0;
        const int32_t k = int32_t(std::min<int64_t>(anzahl, n - satz));
        std::memcpy(ziel, jo.data() + satz * L, size_t(k) * L);
        return k;
    };
    const tProtokollAnalyse a = ProtokollAnalysieren(lage, true);
    for (const std::string& b : a.Befunde)
        pruefen(b.size() > 10 && b.back() == '.');
    return 0;
}
