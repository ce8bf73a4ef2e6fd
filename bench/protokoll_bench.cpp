// Benchmark of what guards the books, at 1,000,000 bookings: the journal
// checked against its digest (one read, one hash per record and its
// neighbour) beside a recalculation of the same client, and the chain of
// a change log of as many entries checked from its start (one read of the
// log, one BLAKE2b-256 per entry) beside reading the log and hashing its
// bytes once.
//
//   protokoll_bench [ORDNER [BUCHUNGEN]]
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "accounting/Neuberechnung.h"
#include "changelog/Journalsumme.h"
#include "changelog/Protokoll.h"
#include "client/Mandant.h"
#include "common/Dateisystem.h"
#include "records/Satzarten.h"

namespace {

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

tProtokollquelle dateiquelle(int fd)
{
    return [fd](int64_t stelle, void* ziel, int64_t n) { return GanzLesen(fd, ziel, n, stelle); };
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string ordner = argc > 1 ? argv[1] : "/tmp/fibu_protokoll_bench";
    tDemoVorgaben v;
    v.buchungen = argc > 2 ? std::atoi(argv[2]) : 1000000;
    v.konten = 300;
    v.jahr = 2026;
    v.ueberschreiben = true;
    BetraegeErzeugen();
    std::printf("Demo-Mandant: %d Buchungen in %s\n", v.buchungen, ordner.c_str());
    if (const std::string f = DemoAnlegen(ordner, v); !f.empty()) {
        std::fprintf(stderr, "%s\n", f.c_str());
        return 1;
    }

    // The journal against its digest, beside a recalculation.
    double t0 = jetzt();
    if (NeuBerechnen() != dmsOk) {
        std::fprintf(stderr, "Neuberechnung fehlgeschlagen\n");
        return 1;
    }
    const double neu = jetzt() - t0;
    tDmsDatei& jo = JouDatei[JouHaupt];
    const tJournalblockleser lesen = [&jo](int64_t satz, uint8_t* ziel, int32_t anzahl) -> int32_t {
        return DmsSaetzeLesen(jo, satz * tBuchung::Laenge, ziel, anzahl);
    };
    tJournalsumme summe;
    int64_t anzahl = 0;
    t0 = jetzt();
    if (!JournalSummeBerechnen(lesen, summe, anzahl)) {
        std::fprintf(stderr, "Journal nicht lesbar\n");
        return 1;
    }
    const double pruefsumme = jetzt() - t0;
    std::printf("Neu berechnen                          %8.3f s\n", neu);
    std::printf("Journal gegen seine Prüfsumme (%lld)  %8.3f s  (%.2fx der Neuberechnung, Ziel <= 1.5)\n",
                static_cast<long long>(anzahl), pruefsumme, pruefsumme / neu);

    // A log of one entry per booking ("Buchung erfasst" with its record),
    // built here, then its chain checked from the start.
    std::vector<uint8_t> satz(tBuchung::Laenge);
    std::vector<uint8_t> log(ProtokollKennung, ProtokollKennung + ProtokollKennungLaenge);
    tKette kette{};
    for (int64_t i = 0; i < anzahl; ++i) {
        if (lesen(i, satz.data(), 1) != 1)
            return 1;
        tProtokolleintrag e;
        e.Nummer = uint32_t(i + 1);
        e.Zeit = 1767225600 + i;
        e.Benutzer = "buchhaltung";
        e.Version = FIBU_VERSION;
        e.Art = protokollart::BuchungErfasst;
        e.Datei = tProtokolldatei::Journal;
        e.Schluessel.assign(reinterpret_cast<const char*>(satz.data()), 8);
        e.Nachher = satz;
        EintragKodieren(e, kette, log);
    }
    const std::string pfad = ordner + "/Demo.PR";
    {
        const int fd = ::open(pfad.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || !GanzSchreiben(fd, log.data(), int64_t(log.size()), 0))
            return 1;
        ::close(fd);
    }
    const int fd = ::open(pfad.c_str(), O_RDONLY);
    t0 = jetzt();
    tProtokollleser leser(dateiquelle(fd), int64_t(log.size()));
    tProtokolleintrag e;
    int64_t eintraege = 0;
    while (leser.Naechster(e) == tProtokollleser::tStand::Eintrag)
        ++eintraege;
    const double kettenpruefung = jetzt() - t0;
    std::vector<uint8_t> puffer(1 << 20);
    t0 = jetzt();
    tKette h{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, h.size());
    for (int64_t s = 0;; s += int64_t(puffer.size())) {
        const int64_t n = GanzLesen(fd, puffer.data(), int64_t(puffer.size()), s);
        if (n <= 0)
            break;
        crypto_generichash_update(&st, puffer.data(), size_t(n));
    }
    crypto_generichash_final(&st, h.data(), h.size());
    const double lesenUndHash = jetzt() - t0;
    ::close(fd);
    std::printf("Protokoll: %lld Einträge, %.1f MB\n", static_cast<long long>(eintraege), double(log.size()) / 1e6);
    std::printf("Kette geprüft                          %8.3f s  (%.0f MB/s)\n", kettenpruefung,
                double(log.size()) / 1e6 / kettenpruefung);
    std::printf("Protokoll lesen und einmal hashen      %8.3f s  (%.0f MB/s)\n", lesenUndHash,
                double(log.size()) / 1e6 / lesenUndHash);
    MandantSchliessen();
    BetraegeFreigeben();
    return 0;
}
