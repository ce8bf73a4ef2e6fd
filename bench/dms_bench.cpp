// Benchmark of the record file manager on a journal of 100,000 bookings.
//
// Prints, per operation: the time, the system calls made, and the ratio to
// its baseline: a pread + pwrite of one record for appending, one read and
// one write of the whole journal for insertions and deletions in the middle.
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
    long preads = 0, pwrites = 0;
} zaehler;

double jetzt()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void zaehlenEinschalten()
{
    dmsSys.pread = [](int fd, void* b, size_t n, off_t s) {
        ++zaehler.preads;
        return DmsSystemStandard().pread(fd, b, n, s);
    };
    dmsSys.pwrite = [](int fd, const void* b, size_t n, off_t s) {
        ++zaehler.pwrites;
        return DmsSystemStandard().pwrite(fd, b, n, s);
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
    double anhaengen = (jetzt() - t0) / anzahl;
    double anhaengenReads = double(zaehler.preads) / anzahl, anhaengenWrites = double(zaehler.pwrites) / anzahl;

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

    // 1,000 insertions at random dates.
    const int mitte = 1000;
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < mitte; ++i) {
        buchungFuellen(puffer, schluessel(int(zufall() % unsigned(tageProJahr))), anzahl + i);
        pruefen(Dms(dmsEinfuegen, d) == 0, "einfügen");
    }
    double einfuegen = (jetzt() - t0) / mitte;
    double einfuegenReads = double(zaehler.preads) / mitte, einfuegenWrites = double(zaehler.pwrites) / mitte;

    // 1,000 deletions at random positions.
    zaehler = {};
    t0 = jetzt();
    for (int i = 0; i < mitte; ++i) {
        pruefen(Dms(dmsGroesse, d) == 0, "Grösse");
        d.Position = int32_t(zufall() % unsigned(d.Dateigroesse / L)) * L;
        pruefen(Dms(dmsLoeschen, d) == 0, "löschen");
    }
    double loeschen = (jetzt() - t0) / mitte;
    double loeschenReads = double(zaehler.preads) / mitte, loeschenWrites = double(zaehler.pwrites) / mitte;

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
    std::printf("%-34s %12s %8s %8s %10s %7s\n", "Vorgang", "je Vorgang", "preads", "pwrites", "Verhältnis", "Ziel");
    std::printf("%-34s %9.3f µs %8.2f %8.2f %9.2fx %7s\n", "anhängen in Datumsfolge", anhaengen * 1e6, anhaengenReads,
                anhaengenWrites, anhaengen / paar, "<= 4");
    std::printf("%-34s %9.3f ms %8.2f %8.2f %9.2fx %7s\n", "einfügen, zufälliges Datum", einfuegen * 1e3,
                einfuegenReads, einfuegenWrites, einfuegen / kopieZeit, "<= 3");
    std::printf("%-34s %9.3f ms %8.2f %8.2f %9.2fx %7s\n", "löschen, zufällige Position", loeschen * 1e3, loeschenReads,
                loeschenWrites, loeschen / kopieZeit, "<= 3");
    bool erreicht = anhaengen / paar <= 4 && einfuegen / kopieZeit <= 3 && loeschen / kopieZeit <= 3;
    std::printf("\nZiele %s.\n", erreicht ? "erreicht" : "NICHT erreicht");
    return erreicht ? 0 : 1;
}
