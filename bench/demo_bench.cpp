// Benchmark of the bulk writes: "fibu --demo ORDNER --buchungen N" as a
// process of its own, at 100,000 and 1,000,000 bookings, beside
// "fibu --neu-berechnen" of the client it made (which reads the journal
// once and writes only the accounts and the header); each the median of
// several paired runs, with its user and system time and peak memory.
// The demo writes every record through the record file manager's batches
// (records/Dms.h), so that its time is that of posting the bookings and
// of the disk, not of one system call per record.
//
//   demo_bench [ORDNER [LAEUFE]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Lauf {
    double zeit = 0, benutzer = 0, system = 0;  // seconds
    long speicher = 0;                          // peak resident memory, KB
    int code = -1;
};

// Runs the program with the arguments, its output thrown away.
Lauf laufen(const std::vector<std::string>& argumente)
{
    std::vector<char*> argv;
    for (const std::string& a : argumente)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // What is printed so far, not a second time from the child.
    std::fflush(stdout);
    const auto beginn = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "r", stdin) == nullptr)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Lauf l;
    int status = 0;
    struct rusage ru {};
    if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid)
        return l;
    l.zeit = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    l.benutzer = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
    l.system = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
    l.speicher = ru.ru_maxrss;
    l.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return l;
}

Lauf median(std::vector<Lauf> l)
{
    std::sort(l.begin(), l.end(), [](const Lauf& a, const Lauf& b) { return a.zeit < b.zeit; });
    return l[l.size() / 2];
}

void zeile(const char* was, const Lauf& l)
{
    std::printf("  %-24s %8.3f s  (Benutzer %6.3f s, System %6.3f s, Speicher %7ld KB)\n", was, l.zeit, l.benutzer,
                l.system, l.speicher);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string ordner = argc > 1 ? argv[1] : "/tmp/fibu-demo-bench";
    const int laeufe = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string fibu = FIBU_PROGRAMM;
    bool erreicht = true;
    for (int buchungen : {100000, 1000000}) {
        std::vector<Lauf> demo, neu;
        for (int i = 0; i < laeufe; ++i) {
            const Lauf d =
                laufen({fibu, "--demo", ordner, "--buchungen", std::to_string(buchungen), "--ueberschreiben"});
            const Lauf n = laufen({fibu, "--neu-berechnen", ordner + "/Demo.MA"});
            if (d.code != 0 || n.code != 0) {
                std::fprintf(stderr, "Fehler: fibu endete mit %d und %d\n", d.code, n.code);
                return 1;
            }
            demo.push_back(d);
            neu.push_back(n);
        }
        const Lauf d = median(demo), n = median(neu);
        std::printf("%d Buchungen, Median aus %d Läufen:\n", buchungen, laeufe);
        zeile("fibu --demo", d);
        zeile("fibu --neu-berechnen", n);
        std::printf("  Demo / Neu berechnen: %.1fx\n\n", d.zeit / n.zeit);
        if (buchungen == 1000000) {
            std::printf("Ziel: --demo mit 1000000 Buchungen in höchstens 1.5 s: %s\n",
                        d.zeit <= 1.5 ? "erreicht" : "NICHT erreicht");
            erreicht = d.zeit <= 1.5;
        }
    }
    return erreicht ? 0 : 1;
}
