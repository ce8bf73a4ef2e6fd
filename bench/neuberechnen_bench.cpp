// Benchmark of "Neu berechnen" on demo clients of 100,000 and 1,000,000
// bookings (300 accounts), measured as whole processes:
//   fibu --neu-berechnen Demo.MA
//   fibu --pruefen Demo.MA         (the check of its result)
//   ledger -f Demo.ledger bal      (the same bookings as a ledger journal)
//   cat Demo.JO                    (reading the journal once)
//   fibu --help                    (starting the program)
// with the peak memory of the recalculation, the share of flushing the
// account file and the header (dmsSichern), and the cost of one posting.
//
// Before every run of fibu the balances, booking counts and the header's
// counters are spoilt on disk (outside the timing), so that every run
// rebuilds them all; after it the three files must be byte for byte those
// of the demo client as it was posted booking by booking (the header and
// the account file compared byte for byte, the journal, which is not
// written, by its size and checksum).
//
//   neuberechnen_bench FIBU [ORDNER] [LAEUFE]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "records/Satzarten.h"

namespace {

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Lauf {
    double sekunden = 0;
    long speicherKB = 0;  // peak resident memory of the process
};

// Runs a command (its output to /dev/null) and returns its time and peak
// memory.
Lauf laufen(const std::vector<std::string>& befehl)
{
    std::vector<char*> argv;
    for (const auto& s : befehl)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    double t0 = jetzt();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage nutzung{};
    ::wait4(pid, &status, 0, &nutzung);
    Lauf l{jetzt() - t0, nutzung.ru_maxrss};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "Fehler: %s endete mit %d\n", befehl[0].c_str(), WEXITSTATUS(status));
        std::exit(1);
    }
    return l;
}

// Median, smallest and largest of n runs (after one to warm the caches);
// vorher runs before each of them, outside the timing, nachher after.
struct Messung {
    double median = 0, min = 0, max = 0;
    long speicherKB = 0;  // the largest peak
};
Messung messen(const std::vector<std::string>& befehl, int n, const std::function<void()>& vorher = {},
               const std::function<void()>& nachher = {})
{
    std::vector<double> zeiten;
    Messung m;
    for (int i = 0; i <= n; ++i) {
        if (vorher)
            vorher();
        Lauf l = laufen(befehl);
        if (nachher)
            nachher();
        if (i == 0)
            continue;
        zeiten.push_back(l.sekunden);
        m.speicherKB = std::max(m.speicherKB, l.speicherKB);
    }
    std::sort(zeiten.begin(), zeiten.end());
    m.median = zeiten[zeiten.size() / 2];
    m.min = zeiten.front();
    m.max = zeiten.back();
    return m;
}

// Commands measured in turns, one run of each per round (the first round
// warms the caches), so that a slower spell of the machine weighs on all
// of them alike: the paired figures of each command.
struct Befehl {
    std::vector<std::string> argumente;
    std::function<void()> vorher, nachher;
};
std::vector<Messung> abwechselnd(const std::vector<Befehl>& befehle, int n)
{
    std::vector<std::vector<double>> zeiten(befehle.size());
    std::vector<Messung> m(befehle.size());
    for (int i = 0; i <= n; ++i)
        for (size_t b = 0; b < befehle.size(); ++b) {
            if (befehle[b].vorher)
                befehle[b].vorher();
            Lauf l = laufen(befehle[b].argumente);
            if (befehle[b].nachher)
                befehle[b].nachher();
            if (i == 0)
                continue;
            zeiten[b].push_back(l.sekunden);
            m[b].speicherKB = std::max(m[b].speicherKB, l.speicherKB);
        }
    for (size_t b = 0; b < befehle.size(); ++b) {
        std::sort(zeiten[b].begin(), zeiten[b].end());
        m[b].median = zeiten[b][zeiten[b].size() / 2];
        m[b].min = zeiten[b].front();
        m[b].max = zeiten[b].back();
    }
    return m;
}

std::vector<uint8_t> dateiLesen(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A checksum (FNV-1a, 64 bits) and the size of a file, read in blocks, for
// the journal, which is too large to be held beside the measured runs: their
// peak memory would count it.
std::pair<uint64_t, int64_t> pruefsumme(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    std::vector<char> block(1 << 20);
    uint64_t h = 0xcbf29ce484222325ull;
    int64_t groesse = 0;
    while (f.read(block.data(), std::streamsize(block.size())) || f.gcount() > 0) {
        for (std::streamsize i = 0; i < f.gcount(); ++i)
            h = (h ^ uint8_t(block[size_t(i)])) * 0x100000001b3ull;
        groesse += f.gcount();
    }
    return {h, groesse};
}

std::string konto(const std::string& nummer) { return nummer.empty() ? "Sammelkonto" : "Konto:" + nummer; }

// The journal of the open client as a ledger file: every booking with its
// VAT part as postings.
void ledgerSchreiben(const std::string& pfad)
{
    std::ofstream f(pfad);
    Dms(dmsAnfang, JouDatei[JouHaupt]);
    char zeile[256];
    while (Dms(dmsLesen, JouDatei[JouHaupt]) == dmsOk) {
        tBuchung b = tBuchung::Lesen(JouPuffer[JouHaupt]);
        MwstBuchungBilden();
        tBuchung m = tBuchung::Lesen(JouPuffer[JouMwst]);
        std::snprintf(zeile, sizeof zeile, "%.4s/%.2s/%.2s Buchung %d\n", b.Datum.c_str(), b.Datum.c_str() + 4,
                      b.Datum.c_str() + 6, int(b.Nummer));
        f << zeile;
        std::snprintf(zeile, sizeof zeile, "    %-20s  %.2f\n    %-20s  %.2f\n", konto(b.Soll).c_str(), b.Betrag,
                      konto(b.Haben).c_str(), -b.Betrag);
        f << zeile;
        if (m.Betrag != 0) {
            std::snprintf(zeile, sizeof zeile, "    %-20s  %.2f\n    %-20s  %.2f\n", konto(m.Soll).c_str(), m.Betrag,
                          konto(m.Haben).c_str(), -m.Betrag);
            f << zeile;
        }
        f << '\n';
    }
}

// Spoils every account's balance and booking count and the header's
// counters on disk, as a crash of an older program might have left them.
void verderben(const std::string& basis)
{
    int fd = ::open((basis + ".KT").c_str(), O_RDWR);
    uint8_t satz[tKonto::Laenge];
    for (off_t stelle = 0; ::pread(fd, satz, sizeof satz, stelle) == ssize_t(sizeof satz); stelle += sizeof satz) {
        if (satz[0] > 'B')
            break;
        satz::schreibeF64(satz + feld::konto::Saldo, 4711.11);
        satz::schreibeI32(satz + feld::konto::Buchungen, 42);
        ::pwrite(fd, satz, sizeof satz, stelle);
    }
    ::close(fd);
    fd = ::open((basis + ".MA").c_str(), O_RDWR);
    uint8_t kopf[tMandant::Laenge];
    ::pread(fd, kopf, sizeof kopf, 0);
    satz::schreibeI32(kopf + feld::mandant::Buchungsanzahl, 0);
    satz::schreibeI32(kopf + feld::mandant::Buchungsnummer, 0);
    satz::schreibeF64(kopf + feld::mandant::Buchungsdatum, 0);
    ::pwrite(fd, kopf, sizeof kopf, 0);
    ::close(fd);
}

// The cost of flushing the account file and the header after they were
// rewritten, as the end of a recalculation does: median of n, in seconds.
double sichernMessen(const std::string& ma, int n)
{
    Basisname = ma;
    if (!MandantOeffnen()) {
        std::fprintf(stderr, "Fehler: %s nicht geöffnet\n", ma.c_str());
        std::exit(1);
    }
    std::vector<double> zeiten;
    for (int i = 0; i < n; ++i) {
        tDmsDatei& k = KtoDatei[KtoHaupt];
        Dms(dmsAnfang, k);
        while (Dms(dmsLesen, k) == dmsOk)
            Dms(dmsZurueckschreiben, k);
        ManDatei.Position = 0;
        Dms(dmsAktuell, ManDatei);
        Dms(dmsZurueckschreiben, ManDatei);
        const double t0 = jetzt();
        Dms(dmsSichern, k);
        Dms(dmsSichern, ManDatei);
        zeiten.push_back(jetzt() - t0);
    }
    MandantSchliessen();
    std::sort(zeiten.begin(), zeiten.end());
    return zeiten[zeiten.size() / 2];
}

struct Ergebnis {
    int buchungen = 0;
    Messung neu, pruefen, ledger, cat;
    double sichern = 0;
    bool gleich = true;
};

void zeigen(const char* was, const Messung& m)
{
    std::printf("  %-24s %9.1f ms  (%.1f bis %.1f)\n", was, m.median * 1e3, m.min * 1e3, m.max * 1e3);
}

Ergebnis messenBei(const std::string& fibu, const std::string& ordner, int buchungen, int laeufe)
{
    Ergebnis e;
    e.buchungen = buchungen;
    tDemoVorgaben v;
    v.buchungen = buchungen;
    v.konten = 300;
    v.jahr = 2026;
    v.ueberschreiben = true;  // the measuring client is made afresh at each run
    std::printf("\nDemo-Mandant: %d Buchungen, %d Konten in %s\n", v.buchungen, v.konten, ordner.c_str());
    std::string fehler = DemoAnlegen(ordner, v);
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        std::exit(1);
    }
    int mitMwst = 0, gesamt = 0;
    Dms(dmsAnfang, JouDatei[JouHaupt]);
    while (Dms(dmsLesen, JouDatei[JouHaupt]) == dmsOk) {
        ++gesamt;
        mitMwst += JouPuffer[JouHaupt][feld::buchung::MwstCode] != 0;
    }
    KontenLaden('1');
    std::printf("  davon mit MWST: %.1f %%, Konten im Kontenplan: %d\n", 100.0 * mitMwst / std::max(gesamt, 1),
                int(Kontentabelle.Anzahl));
    const std::string ledgerDatei = ordner + "/Demo.ledger";
    ledgerSchreiben(ledgerDatei);
    MandantSchliessen();

    // Posted booking by booking: what every recalculation must give.
    const std::string basis = ordner + "/Demo";
    const auto ma = dateiLesen(basis + ".MA"), kt = dateiLesen(basis + ".KT");
    const auto jo = pruefsumme(basis + ".JO");
    auto vergleichen = [&] {
        if (dateiLesen(basis + ".MA") != ma || dateiLesen(basis + ".KT") != kt)
            e.gleich = false;
    };
    // Recalculation, the check of its result (which must find nothing:
    // a finding ends the benchmark) and reading the journal, in turns.
    const std::vector<Messung> paar =
        abwechselnd({{{fibu, "--neu-berechnen", basis + ".MA"}, [&] { verderben(basis); }, vergleichen},
                     {{fibu, "--pruefen", basis + ".MA"}, {}, {}},
                     {{"cat", basis + ".JO"}, {}, {}}},
                    laeufe);
    e.neu = paar[0];
    e.pruefen = paar[1];
    e.cat = paar[2];
    if (pruefsumme(basis + ".JO") != jo)
        e.gleich = false;
    e.ledger = messen({"ledger", "-f", ledgerDatei, "bal"}, laeufe);
    e.sichern = sichernMessen(basis + ".MA", laeufe);

    zeigen("fibu --neu-berechnen", e.neu);
    zeigen("fibu --pruefen", e.pruefen);
    zeigen("ledger bal", e.ledger);
    zeigen("cat Journal", e.cat);
    std::printf("  davon Sichern (2 x fdatasync) %5.1f ms; ohne Sichern etwa %.1f ms\n", e.sichern * 1e3,
                (e.neu.median - e.sichern) * 1e3);
    std::printf("  Spitzenspeicher fibu      %9.1f MB\n", double(e.neu.speicherKB) / 1024);
    std::printf("  Spitzenspeicher Prüfung   %9.1f MB\n", double(e.pruefen.speicherKB) / 1024);
    std::printf("  Ergebnis wie einzeln gebucht: %s\n", e.gleich ? "ja, Byte für Byte" : "NEIN");
    return e;
}

bool ziel(const char* text, double wert, const char* vergleich, double grenze, bool erreicht)
{
    std::printf("  %-44s %8.1f %s %-6g %s\n", text, wert, vergleich, grenze, erreicht ? "erreicht" : "NICHT erreicht");
    return erreicht;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: neuberechnen_bench FIBU [ORDNER] [LAEUFE]\n");
        return 2;
    }
    const std::string fibu = argv[1];
    const std::string ordner = argc > 2 ? argv[2] : "/tmp/fibu_bench";
    const int laeufe = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    BetraegeErzeugen();

    // One posting on an open client: post and take back a booking.
    {
        tDemoVorgaben v;
        v.buchungen = 100000;
        v.konten = 300;
        v.jahr = 2026;
        v.ueberschreiben = true;
        if (std::string f = DemoAnlegen(ordner + "/buchen", v); !f.empty()) {
            std::fprintf(stderr, "%s\n", f.c_str());
            return 1;
        }
    }
    KontenLaden('1');
    tBuchung b;
    b.Datum = "20261231";
    b.Nummer = 999999;
    b.Soll = "6500";
    b.Haben = "1020";
    b.Betrag = 107.60;
    b.MwstCode = "V76";
    const int paare = 5000;
    double t0 = jetzt();
    for (int i = 0; i < paare; ++i) {
        b.Schreiben(JouPuffer[JouHaupt]);
        Buchen(+1);
        b.Schreiben(JouPuffer[JouHaupt]);
        Buchen(-1);
    }
    const double buchen = (jetzt() - t0) / (2 * paare);
    MandantSchliessen();

    std::printf("Median aus %d Läufen (ganze Prozesse; in Klammern der schnellste und der langsamste)\n", laeufe);
    const Messung hilfe = messen({fibu, "--help"}, laeufe);
    zeigen("fibu --help (Start)", hilfe);
    std::printf("  ein Buchen                %9.2f µs\n", buchen * 1e6);
    const Ergebnis klein = messenBei(fibu, ordner + "/100000", 100000, laeufe);
    const Ergebnis gross = messenBei(fibu, ordner + "/1000000", 1000000, laeufe);

    std::printf("\nZiele:\n");
    bool alle = true;
    alle &= ziel("1.000.000 Buchungen: ledger bal / fibu", gross.ledger.median / gross.neu.median, ">=", 50,
                 gross.ledger.median / gross.neu.median >= 50);
    alle &= ziel("1.000.000 Buchungen: fibu / cat", gross.neu.median / gross.cat.median, "<=", 2.5,
                 gross.neu.median / gross.cat.median <= 2.5);
    alle &= ziel("1.000.000 Buchungen: Prüfung / Neu berechnen", gross.pruefen.median / gross.neu.median, "<=", 1.5,
                 gross.pruefen.median / gross.neu.median <= 1.5);
    alle &= ziel("1.000.000 Buchungen: Spitzenspeicher Prüfung (MB)", double(gross.pruefen.speicherKB) / 1024, "<=", 64,
                 gross.pruefen.speicherKB <= 64 * 1024);
    alle &= ziel("100.000 Buchungen: ledger bal / fibu", klein.ledger.median / klein.neu.median, ">=", 40,
                 klein.ledger.median / klein.neu.median >= 40);
    alle &= ziel("1.000.000 Buchungen: Spitzenspeicher (MB)", double(gross.neu.speicherKB) / 1024, "<=", 50,
                 gross.neu.speicherKB <= 50 * 1024);
    alle &= ziel("Ergebnis Byte für Byte wie einzeln gebucht", klein.gleich && gross.gleich, "==", 1,
                 klein.gleich && gross.gleich);
    std::printf("Ziele %s.\n", alle ? "erreicht" : "NICHT erreicht");
    BetraegeFreigeben();
    return alle ? 0 : 1;
}
