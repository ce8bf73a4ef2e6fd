// Benchmark of "Neu berechnen" on a demo client of 100,000 bookings and
// 300 accounts, measured as whole processes:
//   fibu --neu-berechnen Demo.MA
//   ledger -f Demo.ledger bal      (the same bookings as a ledger journal)
//   cat Demo.JO                    (reading the journal once)
// and the cost of one posting (Buchen) on that client.
//
//   neuberechnen_bench FIBU [ORDNER] [BUCHUNGEN] [KONTEN]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "accounting/Kontentabelle.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"

namespace {

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs a command (its output to /dev/null) and returns the seconds it took.
double laufen(const std::vector<std::string>& befehl)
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
    ::waitpid(pid, &status, 0);
    double t = jetzt() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "Fehler: %s endete mit %d\n", befehl[0].c_str(), WEXITSTATUS(status));
        std::exit(1);
    }
    return t;
}

// The median of n runs.
double messen(const std::vector<std::string>& befehl, int n)
{
    std::vector<double> zeiten;
    laufen(befehl);  // warm the caches
    for (int i = 0; i < n; ++i)
        zeiten.push_back(laufen(befehl));
    std::sort(zeiten.begin(), zeiten.end());
    return zeiten[zeiten.size() / 2];
}

std::string konto(const std::string& nummer) { return nummer.empty() ? "Sammelkonto" : "Konto:" + nummer; }

// The journal as a ledger file: every booking with its VAT part as postings.
void ledgerSchreiben(const std::string& pfad)
{
    std::ofstream f(pfad);
    std::vector<uint8_t> satz(tBuchung::Laenge);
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: neuberechnen_bench FIBU [ORDNER] [BUCHUNGEN] [KONTEN]\n");
        return 2;
    }
    const std::string fibu = argv[1];
    const std::string ordner = argc > 2 ? argv[2] : "/tmp/fibu_bench";
    tDemoVorgaben v;
    v.buchungen = argc > 3 ? std::atoi(argv[3]) : 100000;
    v.konten = argc > 4 ? std::atoi(argv[4]) : 300;
    v.jahr = 2026;
    v.ueberschreiben = true;  // the measuring client is made afresh at each run

    BetraegeErzeugen();
    std::printf("Demo-Mandant: %d Buchungen, %d Konten in %s\n", v.buchungen, v.konten, ordner.c_str());
    std::string fehler = DemoAnlegen(ordner, v);
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        return 1;
    }
    int mitMwst = 0, gesamt = 0;
    Dms(dmsAnfang, JouDatei[JouHaupt]);
    while (Dms(dmsLesen, JouDatei[JouHaupt]) == dmsOk) {
        ++gesamt;
        mitMwst += JouPuffer[JouHaupt][102] != 0;
    }
    KontenLaden('1');
    std::printf("  davon mit MWST: %.1f %%, Konten im Kontenplan: %d\n", 100.0 * mitMwst / std::max(gesamt, 1),
                int(Kontentabelle.Anzahl));
    const std::string ledgerDatei = ordner + "/Demo.ledger";
    ledgerSchreiben(ledgerDatei);

    // One posting on the open client: post and take back a booking.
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

    const std::string ma = ordner + "/Demo.MA";
    const int n = 7;
    const double neu = messen({fibu, "--neu-berechnen", ma}, n);
    const double ledger = messen({"ledger", "-f", ledgerDatei, "bal"}, n);
    const double cat = messen({"cat", ordner + "/Demo.JO"}, n);
    const double hilfe = messen({fibu, "--help"}, n);

    std::printf("\nMedian aus %d Läufen (ganze Prozesse):\n", n);
    std::printf("  fibu --neu-berechnen   %8.1f ms\n", neu * 1e3);
    std::printf("  ledger bal             %8.1f ms\n", ledger * 1e3);
    std::printf("  cat Journal            %8.1f ms\n", cat * 1e3);
    std::printf("  fibu --help (Start)    %8.1f ms\n", hilfe * 1e3);
    std::printf("  ein Buchen             %8.2f µs\n\n", buchen * 1e6);
    std::printf("ledger / fibu:  %6.1fx  (Ziel >= 10)\n", ledger / neu);
    std::printf("fibu / cat:     %6.1fx  (Ziel <= 20)\n", neu / cat);
    bool erreicht = ledger / neu >= 10 && neu / cat <= 20;
    std::printf("Ziele %s.\n", erreicht ? "erreicht" : "NICHT erreicht");
    BetraegeFreigeben();
    return erreicht ? 0 : 1;
}
