// Programs at once on one client, hammered for a while (a minute unless
// told otherwise). A child of this program holds a demo client and books
// without a pause, through the core as the booking window does, noting
// every booking it has stored and how long it took (the waits for the
// readers included). Meanwhile this program runs the real program's
// commands on the same client, one after the other, round and round:
//   fibu --bericht bil Demo.MA --befehle-aus bil.txt   a reader: ends with 0
//   fibu --export Demo.MA konten.txt                   a reader: the debit and
//                                                      credit columns balance
//   fibu --pruefen Demo.MA                             a reader: finds nothing
//   fibu --neu-berechnen Demo.MA                       a writer: refused, naming
//                                                      the holder
// At the end it prints what it found: the bookings confirmed, found once,
// lost and doubled in the journal; for each command its runs, how many
// ended as they must, and their times; the bookings' times; then a check,
// a recalculation and a check again, without the child.
//
//   gleichzeitig_bench FIBU [SEKUNDEN] [ORDNER]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accounting/Betraege.h"
#include "booking/Buchung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "records/Satzarten.h"

namespace {

using Uhr = std::chrono::steady_clock;

double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string lesen(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Lauf {
    int code = -1;
    std::string aus, fehler;
    double dauer = 0;  // ms
};

// Runs the program with its output into files of the folder.
Lauf laufen(const std::string& programm, const std::vector<std::string>& argumente, const std::string& ordner)
{
    const std::string aus = ordner + "/lauf.aus", fehler = ordner + "/lauf.fehler";
    const auto t0 = Uhr::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int a = ::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int f = ::open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int n = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(n, 0);
        ::dup2(a, 1);
        ::dup2(f, 2);
        std::vector<char*> argv{const_cast<char*>(programm.c_str())};
        for (const std::string& s : argumente)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        ::execv(programm.c_str(), argv.data());
        ::_exit(127);
    }
    Lauf l;
    int status = 0;
    ::waitpid(pid, &status, 0);
    l.dauer = ms(Uhr::now() - t0);
    l.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    l.aus = lesen(aus);
    l.fehler = lesen(fehler);
    return l;
}

// The child: holds the client and books until the time is up; each stored
// booking as a line "NUMMER MIKROSEKUNDEN" in the file notiz.
int buchen(const std::string& ma, const std::string& notiz, double sekunden)
{
    ProgrammnameSetzen("gleichzeitig_bench (Buchungen)");
    BetraegeErzeugen();
    Basisname = ma;
    if (!MandantOeffnen(tZugriff::Schreiben) || JournalOeffnen() != dmsOk)
        return 1;
    const int fd = ::open(notiz.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    const auto ende = Uhr::now() + std::chrono::duration<double>(sekunden);
    for (int i = 1; Uhr::now() < ende; ++i) {
        tBuchungsEingabe e;
        char datum[16];
        std::snprintf(datum, sizeof datum, "%02d.%02d.%04d", 1 + i % 28, 1 + i % 12, 2026);
        e.Datum = datum;
        e.Soll = i % 2 ? "1000" : "1020";
        e.Haben = "3000";
        e.Betrag = std::to_string(1 + i % 997) + ".25";
        e.Text = "Hammer " + std::to_string(i);
        const auto t0 = Uhr::now();
        if (BuchungEingeben(e) != dmsOk)
            return 2;
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(Uhr::now() - t0).count();
        const std::string z =
            std::to_string(tBuchung::Lesen(JouDatei[JouHaupt].Puffer).Nummer) + " " + std::to_string(us) + "\n";
        if (::write(fd, z.data(), z.size()) != ssize_t(z.size()))
            return 3;
    }
    ::close(fd);
    MandantSchliessen();
    return 0;
}

// The numbers of the account file's group records (Kontotyp 'A' to 'E').
std::set<std::string> gruppen(const std::string& kt)
{
    const std::string b = lesen(kt);
    std::set<std::string> g;
    for (size_t i = 0; i + tKonto::Laenge <= b.size(); i += tKonto::Laenge)
        if (b[i + feld::konto::Kontotyp] >= 'A' && b[i + feld::konto::Kontotyp] <= 'E')
            g.insert(std::string(b.c_str() + i + feld::konto::Nummer));
    return g;
}

// Debit minus credit of the balance columns over every account but the
// groups: 0 when the export saw whole bookings only.
double exportSumme(const std::string& datei, const std::set<std::string>& gruppe)
{
    std::istringstream f(lesen(datei));
    std::string z;
    std::getline(f, z);
    double summe = 0;
    while (std::getline(f, z)) {
        std::vector<std::string> felder;
        std::istringstream zs(z);
        for (std::string t; std::getline(zs, t, '\t');)
            felder.push_back(t);
        if (felder.size() >= 4 && !gruppe.count(felder[0]))
            summe += std::atof(felder[2].c_str()) - std::atof(felder[3].c_str());
    }
    return summe;
}

struct Befehl {
    Befehl(const char* n, std::vector<std::string> a) : name(n), argumente(std::move(a)) {}
    const char* name;
    std::vector<std::string> argumente;
    int laeufe = 0, gut = 0;
    double zeit = 0, laengste = 0;
    std::string ersterFehler;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: gleichzeitig_bench FIBU [SEKUNDEN] [ORDNER]\n");
        return 2;
    }
    const std::string fibu = argv[1];
    const double sekunden = argc > 2 ? std::atof(argv[2]) : 60.0;
    std::string ordner = argc > 3 ? argv[3] : std::string();
    if (ordner.empty()) {
        char vorlage[] = "/tmp/gleichzeitig-XXXXXX";
        if (!::mkdtemp(vorlage))
            return 2;
        ordner = vorlage;
    }
    const std::string ma = ordner + "/Demo.MA";
    const Lauf demo = laufen(fibu, {"--demo", ordner, "--buchungen", "2000", "--ueberschreiben"}, ordner);
    if (demo.code != 0) {
        std::fprintf(stderr, "Demo-Mandant nicht angelegt: %s%s", demo.aus.c_str(), demo.fehler.c_str());
        return 2;
    }
    const size_t vorher = lesen(ordner + "/Demo.JO").size() / tBuchung::Laenge;
    const std::set<std::string> gruppe = gruppen(ordner + "/Demo.KT");
    const std::string notiz = ordner + "/gebucht.txt";

    const pid_t kind = ::fork();
    if (kind == 0)
        ::_exit(buchen(ma, notiz, sekunden));
    // The child holds the client before the first command runs.
    for (int i = 0; i < 500 && lesen(ordner + "/Demo.SP").empty(); ++i)
        ::usleep(10000);

    std::vector<Befehl> befehle = {
        {"--bericht bil", {"--bericht", "bil", ma, "--befehle-aus", ordner + "/bil.txt"}},
        {"--export", {"--export", ma, ordner + "/konten.txt"}},
        {"--pruefen", {"--pruefen", ma}},
        {"--neu-berechnen", {"--neu-berechnen", ma}},
    };
    bool laeuft = true;
    for (size_t i = 0; laeuft; ++i) {
        Befehl& b = befehle[i % befehle.size()];
        const Lauf l = laufen(fibu, b.argumente, ordner);
        int status = 0;
        laeuft = ::waitpid(kind, &status, WNOHANG) == 0;
        if (!laeuft && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            std::fprintf(stderr, "Der buchende Prozess endete mit %d.\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return 1;
        }
        bool gut = false;
        if (b.argumente[0] == "--neu-berechnen")
            gut = l.code == 1 && l.fehler.find(" ist von ") != std::string::npos;
        else if (b.argumente[0] == "--export")
            gut = l.code == 0 && std::abs(exportSumme(ordner + "/konten.txt", gruppe)) < 0.005;
        else if (b.argumente[0] == "--pruefen")
            gut = l.code == 0 && l.aus.find("Keine Abweichungen gefunden") != std::string::npos;
        else
            gut = l.code == 0;
        // A writer that ran after the child let the client go is not counted.
        if (!laeuft && b.argumente[0] == "--neu-berechnen")
            continue;
        ++b.laeufe;
        b.gut += gut;
        b.zeit += l.dauer;
        b.laengste = std::max(b.laengste, l.dauer);
        if (!gut && b.ersterFehler.empty())
            b.ersterFehler = "Ende " + std::to_string(l.code) + ": " + l.aus.substr(0, 300) + l.fehler.substr(0, 300);
    }

    // The bookings confirmed, and the journal.
    std::map<int, int> bestaetigt;
    std::vector<double> zeiten;
    {
        std::istringstream f(lesen(notiz));
        int nummer;
        long long us;
        while (f >> nummer >> us) {
            ++bestaetigt[nummer];
            zeiten.push_back(double(us) / 1000);
        }
    }
    std::map<int, int> imJournal;
    const std::string jo = lesen(ordner + "/Demo.JO");
    for (size_t i = 0; i + tBuchung::Laenge <= jo.size(); i += tBuchung::Laenge) {
        int32_t n;
        std::memcpy(&n, jo.data() + i + feld::buchung::Nummer, 4);
        ++imJournal[n];
    }
    int einmal = 0, verloren = 0, doppelt = 0;
    for (const auto& [nummer, anzahl] : bestaetigt) {
        const int da = imJournal.count(nummer) ? imJournal[nummer] : 0;
        einmal += da == 1 && anzahl == 1;
        verloren += da == 0;
        doppelt += da > 1 || anzahl > 1;
    }
    std::sort(zeiten.begin(), zeiten.end());
    const auto anteil = [&zeiten](double p) {
        return zeiten.empty() ? 0.0 : zeiten[size_t(p * double(zeiten.size() - 1))];
    };

    std::printf("Gleichzeitig auf einem Mandanten (%s), %.0f s\n", ma.c_str(), sekunden);
    std::printf("  Buchungen bestätigt: %zu, im Journal genau einmal: %d, verloren: %d, doppelt: %d\n",
                bestaetigt.size(), einmal, verloren, doppelt);
    std::printf("  Journal: %zu Sätze, davor %zu, erwartet %zu\n", jo.size() / tBuchung::Laenge, vorher,
                vorher + bestaetigt.size());
    std::printf("  Dauer einer Buchung (mit dem Warten auf die Leser): Median %.2f ms, 99%% %.1f ms, längste %.1f ms\n",
                anteil(0.5), anteil(0.99), zeiten.empty() ? 0.0 : zeiten.back());
    for (const Befehl& b : befehle) {
        std::printf("  fibu %-15s %4d Läufe, %4d wie verlangt, Mittel %.0f ms, längster %.0f ms\n", b.name, b.laeufe,
                    b.gut, b.laeufe ? b.zeit / b.laeufe : 0.0, b.laengste);
        if (!b.ersterFehler.empty())
            std::printf("    erster Fehler: %s\n", b.ersterFehler.c_str());
    }
    const Lauf p1 = laufen(fibu, {"--pruefen", ma}, ordner);
    const Lauf n = laufen(fibu, {"--neu-berechnen", ma}, ordner);
    const Lauf p2 = laufen(fibu, {"--pruefen", ma}, ordner);
    std::printf("  danach allein: --pruefen Ende %d, --neu-berechnen Ende %d, --pruefen Ende %d\n", p1.code, n.code,
                p2.code);
    const bool alles = verloren == 0 && doppelt == 0 && p1.code == 0 && n.code == 0 && p2.code == 0 &&
        std::all_of(befehle.begin(), befehle.end(), [](const Befehl& b) { return b.gut == b.laeufe; });
    std::printf("%s\n",
                alles ? "Nichts verloren, nichts doppelt, jeder Leser sah ganze Buchungen." : "FEHLER: siehe oben.");
    return alles ? 0 : 1;
}
