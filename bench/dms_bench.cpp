// Benchmark of the record file manager on a journal of 100,000 bookings.
//
// Prints, per operation: the time, the system calls made, the flushes
// (fdatasync of a file, fsync of the folder) and the time spent in them,
// and the ratio to its baseline: a pread + pwrite of one record for
// appending and for rewriting a record in place, one read and one write of
// the whole journal (without a flush) for insertions, key changes and
// deletions in the middle.
//
//   dms_bench [folder] [records]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/Dms.h"

namespace {

constexpr int L = 172;

struct Zaehler {
    long preads = 0, pwrites = 0, flushes = 0;
    double flush = 0;  // seconds in the flushes
} zaehler;

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Time and calls per operation of a run of n operations since t0.
struct Ergebnis {
    double zeit, preads, pwrites, flushes, flush;
};
Ergebnis ergebnis(double t0, int n)
{
    return {(jetzt() - t0) / n, double(zaehler.preads) / n, double(zaehler.pwrites) / n, double(zaehler.flushes) / n,
            zaehler.flush / n};
}

void zaehlenEinschalten()
{
    dateiSys.pread = [](int fd, void* b, size_t n, off_t s) {
        ++zaehler.preads;
        return DateisystemStandard().pread(fd, b, n, s);
    };
    dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) {
        ++zaehler.pwrites;
        return DateisystemStandard().pwrite(fd, b, n, s);
    };
    dateiSys.fdatasync = [](int fd) {
        ++zaehler.flushes;
        double t = jetzt();
        int r = DateisystemStandard().fdatasync(fd);
        zaehler.flush += jetzt() - t;
        return r;
    };
    dateiSys.fsync = [](int fd) {
        ++zaehler.flushes;
        double t = jetzt();
        int r = DateisystemStandard().fsync(fd);
        zaehler.flush += jetzt() - t;
        return r;
    };
}

// Booking key of day d (0 ...) of the years from 1997 on, 8 digits.
std::string schluessel(int tag)
{
    static const int monatstage[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int jahr = 1997 + tag / 365;
    tag %= 365;
    int monat = 0;
    while (tag >= monatstage[monat]) {
        tag -= monatstage[monat];
        ++monat;
    }
    char s[40];
    std::snprintf(s, sizeof s, "%04d%02d%02d", jahr, monat + 1, tag + 1);
    return s;
}

void buchungFuellen(uint8_t* p, const std::string& key, int nummer)
{
    std::memset(p, 0, L);
    std::memcpy(p, key.data(), key.size());
    p[12] = 3;
    std::memcpy(p + 16, &nummer, 4);
    std::snprintf(reinterpret_cast<char*>(p + 117), 43, "Buchung Nr. %d", nummer);
}

void pruefen(bool ok, const char* was)
{
    if (!ok) {
        std::fprintf(stderr, "Fehler: %s (DmsFehler %d)\n", was, DmsFehler);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string ordner = argc > 1 ? argv[1] : "/tmp";
    const int anzahl = argc > 2 ? std::atoi(argv[2]) : 100000;
    const std::string pfad = ordner + "/dms_bench.JO";
    const std::string kopie = ordner + "/dms_bench_kopie.JO";
    zaehlenEinschalten();

    uint8_t puffer[L];
    tDmsDatei d;
    Dms(dmsInit, d);
    d.Dateiname = pfad;
    d.Puffer = puffer;
    d.Satzlaenge = L;
    pruefen(Dms(dmsNeu, d) == 0, "Journal anlegen");

    std::printf("Journal: %d Buchungen zu %d Bytes (%s)\n\n", anzahl, L, pfad.c_str());

    // Appending in date order.
    const int tageProJahr = 365;
    zaehler = {};
    double t0 = jetzt();
    for (int i = 0; i < anzahl; ++i) {
        buchungFuellen(puffer, schluessel(int(int64_t(i) * tageProJahr / anzahl)), i);
        pruefen(Dms(dmsEinfuegen, d) == 0, "anhängen");
    }
    const Ergebnis anhaengen = ergebnis(t0, anzahl);

    // Baseline: one pread + pwrite of one record at random places.
    int fd = ::open(pfad.c_str(), O_RDWR);
    std::mt19937 zufall(4711);
    const int paare = 100000;
    t0 = jetzt();
    for (int i = 0; i < paare; ++i) {
        off_t stelle = off_t(zufall() % unsigned(anzahl)) * L;
        uint8_t satz[L];
        if (::pread(fd, satz, L, stelle) != L || ::pwrite(fd, satz, L, stelle) != L)
            pruefen(false, "Grundlinie Satz");
    }
    double paar = (jetzt() - t0) / paare;

    // Baseline: the whole journal copied once with one read and one write.
    std::vector<uint8_t> alles(size_t(anzahl) * L);
    int ziel = ::open(kopie.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const int kopien = 20;
    t0 = jetzt();
    for (int i = 0; i < kopien; ++i) {
        if (::pread(fd, alles.data(), alles.size(), 0) != ssize_t(alles.size()) ||
            ::pwrite(ziel, alles.data(), alles.size(), 0) != ssize_t(alles.size()))
            pruefen(false, "Grundlinie Kopie");
    }
    double kopieZeit = (jetzt() - t0) / kopien;
    ::close(ziel);
    ::unlink(kopie.c_str());
    ::close(fd);

    // 100,000 records rewritten in place at random positions (those that
    // cross a page boundary under the rollback file).
    const int vorOrt = 100000;
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < vorOrt; ++i) {
        d.Position = int32_t(zufall() % unsigned(anzahl)) * L;
        buchungFuellen(puffer, schluessel(int(int64_t(d.Position / L) * tageProJahr / anzahl)), d.Position / L);
        pruefen(Dms(dmsZurueckschreiben, d) == 0, "zurückschreiben");
    }
    const Ergebnis zurueckschreiben = ergebnis(t0, vorOrt);
    zaehler = {};
    t0 = jetzt();
    pruefen(Dms(dmsSichern, d) == 0, "sichern");
    const Ergebnis sichern = ergebnis(t0, 1);

    // 1,000 insertions at random dates.
    const int mitte = 1000;
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < mitte; ++i) {
        buchungFuellen(puffer, schluessel(int(zufall() % unsigned(tageProJahr))), anzahl + i);
        pruefen(Dms(dmsEinfuegen, d) == 0, "einfügen");
    }
    const Ergebnis einfuegen = ergebnis(t0, mitte);

    // 1,000 key changes: a booking at a random position gets a random date.
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < mitte; ++i) {
        pruefen(Dms(dmsGroesse, d) == 0, "Grösse");
        d.Position = int32_t(zufall() % unsigned(d.Dateigroesse / L)) * L;
        pruefen(Dms(dmsAktuell, d) == 0, "lesen");
        const std::string key = schluessel(int(zufall() % unsigned(tageProJahr)));
        std::memset(puffer, 0, 12);
        std::memcpy(puffer, key.data(), key.size());
        pruefen(Dms(dmsAendern, d) == 0, "ändern");
    }
    const Ergebnis aendern = ergebnis(t0, mitte);

    // 1,000 deletions at random positions.
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < mitte; ++i) {
        pruefen(Dms(dmsGroesse, d) == 0, "Grösse");
        d.Position = int32_t(zufall() % unsigned(d.Dateigroesse / L)) * L;
        pruefen(Dms(dmsLoeschen, d) == 0, "löschen");
    }
    const Ergebnis loeschen = ergebnis(t0, mitte);

    // The file is still in key order and has its records.
    Dms(dmsGroesse, d);
    pruefen(d.Dateigroesse == anzahl * L, "Anzahl nach Einfügen und Löschen");
    {
        std::vector<uint8_t> b(size_t(d.Dateigroesse));
        int f = ::open(pfad.c_str(), O_RDONLY);
        pruefen(::pread(f, b.data(), b.size(), 0) == ssize_t(b.size()), "lesen");
        ::close(f);
        for (size_t i = L; i < b.size(); i += L)
            pruefen(DmsSchluesselVergleich(&b[i - L], &b[i], L) <= 0, "Schlüsselfolge");
    }
    Dms(dmsVernichten, d);

    std::printf("Grundlinie: pread+pwrite eines Satzes        %10.3f µs\n", paar * 1e6);
    std::printf("Grundlinie: ganzes Journal lesen+schreiben    %10.3f ms\n\n", kopieZeit * 1e3);
    std::printf("%-34s %12s %8s %8s %8s %12s %10s %7s\n", "Vorgang", "je Vorgang", "preads", "pwrites", "Flushes",
                "davon Flush", "Verhältnis", "Ziel");
    auto zeile = [](const char* was, const Ergebnis& e, double grundlinie, bool mikro, double grenze) {
        const double f = mikro ? 1e6 : 1e3;
        const char* einheit = mikro ? "µs" : "ms";
        std::printf("%-34s %9.3f %s %8.2f %8.2f %8.2f %9.3f %s %9.2fx %6s%g\n", was, e.zeit * f, einheit, e.preads,
                    e.pwrites, e.flushes, e.flush * f, einheit, e.zeit / grundlinie, "<= ", grenze);
        return e.zeit / grundlinie <= grenze;
    };
    bool erreicht = zeile("anhängen in Datumsfolge", anhaengen, paar, true, 4);
    erreicht = zeile("zurückschreiben an Ort und Stelle", zurueckschreiben, paar, true, 4) && erreicht;
    std::printf("%-34s %9.3f ms (einmal nach dem Zurückschreiben)\n", "sichern (dmsSichern)", sichern.zeit * 1e3);
    erreicht = zeile("einfügen, zufälliges Datum", einfuegen, kopieZeit, false, 3) && erreicht;
    erreicht = zeile("ändern, zufälliges neues Datum", aendern, kopieZeit, false, 3) && erreicht;
    erreicht = zeile("löschen, zufällige Position", loeschen, kopieZeit, false, 3) && erreicht;
    std::printf("\nZiele %s.\n", erreicht ? "erreicht" : "NICHT erreicht");
    return erreicht ? 0 : 1;
}
