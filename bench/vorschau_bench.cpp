// Every report composed through the window against the same report from
// the command line, on demo clients of 20,000, 100,000 and 1,000,000
// bookings (300 accounts, made by `fibu --demo`):
//
//   window:        the main window opened on the client, the report's menu
//                  item, OK in the options dialog "Ausgabe" (screen), until
//                  the page window shows page 1: the page window TPrn, the
//                  progress window and the dialog as the program has them,
//                  on the off-screen platform (QT_QPA_PLATFORM names another);
//   command line:  fibu --bericht CODE Demo.MA --befehle-aus F, the whole
//                  process, with the period the dialog proposed.
//
// Each is a process of its own, so that the peak memory of each is its own.
// The figures are the medians of the runs, window and command line taking
// turns; the ratio is window / command line, and the goal is at most 1.5.
// The command lines of the window's composition must be those of the
// command line (the time in the page footers aside). For the journal of
// 20,000 bookings the same report printed into a PDF file is shown too.
// "Pause" is the longest the window went without processing its events
// between OK and page 1 (the longest a click on "Abbruch" would wait); the
// goal is at most 200 ms.
//
//   vorschau_bench [ORDNER [BUCHUNGEN,BUCHUNGEN,...]]
//
// VORSCHAU_BENCH_NUR=CODE,CODE runs only these report codes;
// VORSCHAU_BENCH_RUNDEN=N (default 3) runs each N times;
// VORSCHAU_BENCH_VORHANDEN=1 takes demo clients already in ORDNER/N.
//
// The program runs itself with "--fenster CODE MANDANT.MA [KOPIE]" for the
// window path: it prints the period of the dialog, then the milliseconds
// from OK to page 1 shown, the pages and the pause, and copies the command
// journal to KOPIE.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/Mandant.h"
#include "printing/Prnform2.h"
#include "reports/Bericht.h"
#include "reports/Druckf.h"
#include "shell/Main.h"
#include "shell/Start.h"

namespace {

// --- The window path, in a process of its own --------------------------

int fensterLauf(int argc, char** argv)
{
    const std::string code = argv[2], mandant = argv[3], kopie = argc > 4 ? argv[4] : "";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    TMainForm* haupt = FensterErzeugen();
    haupt->Startmandant = QString::fromStdString(mandant);
    haupt->show();
    QApplication::processEvents();
    const tBericht* bericht = BerichtVon(code);
    QAction* eintrag = bericht ? haupt->findChild<QAction*>(QLatin1String(bericht->Name)) : nullptr;
    if (!MandantOffen() || !eintrag) {
        std::fprintf(stderr, "%s: der Mandant %s oder der Bericht %s fehlt\n", argv[0], mandant.c_str(), code.c_str());
        return 1;
    }
    double ms = -1, pause = 0;
    // In the dialog's own loop, as the user meets it: the screen, the
    // period proposed, OK; the clock runs until page 1 is on the screen.
    QTimer::singleShot(0, haupt, [&] {
        TDruckf* d = haupt->Druckf;
        d->rbBildschirm->setChecked(true);
        std::printf("ZEITRAUM %s|%s\n", d->edvonDat->text().toUtf8().constData(),
                    d->edbisdat->text().toUtf8().constData());
        std::fflush(stdout);
        QElapsedTimer uhr;
        // A timer of no interval runs whenever the events are processed:
        // the longest time between two of its runs is the longest a click
        // on "Abbruch" waits to be seen.
        QTimer ereignisse;
        ereignisse.setInterval(0);
        qint64 zuletzt = 0;
        QObject::connect(&ereignisse, &QTimer::timeout, [&] {
            const qint64 t = uhr.nsecsElapsed();
            pause = std::max(pause, double(t - zuletzt) / 1e6);
            zuletzt = t;
        });
        uhr.start();
        ereignisse.start();
        d->OKBtn->click();
        QApplication::processEvents();
        if (Prn().isVisible() && Prn().SelectedPage == 1)
            ms = double(uhr.nsecsElapsed()) / 1e6;
        ereignisse.stop();
    });
    eintrag->trigger();
    TPrn& prn = Prn();
    if (ms < 0) {
        std::fprintf(stderr, "%s: die Seitenansicht zeigt Seite 1 nicht\n", argv[0]);
        return 1;
    }
    std::printf("ERGEBNIS %.3f %d %.3f\n", ms, prn.PageCount, pause);
    if (!kopie.empty()) {
        std::error_code f;
        std::filesystem::copy_file(prn.JournalName(), kopie, std::filesystem::copy_options::overwrite_existing, f);
        if (f)
            return 1;
    }
    prn.close();
    MandantSchliessen();
    delete haupt;
    return 0;
}

// --- The comparison --------------------------------------------------------

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct tProzess {
    double ms = 0;
    long spitzeKB = 0;
    std::string ausgabe;  // standard output
    bool ok = false;
};

// Runs a program (its standard error dropped, its standard input empty)
// and returns its wall time, peak memory and standard output.
tProzess laufen(const std::vector<std::string>& befehl)
{
    std::vector<char*> argv;
    for (const auto& s : befehl)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    char muster[] = "/tmp/vorschau_bench_ausgabeXXXXXX";
    const int aus = ::mkstemp(muster);
    std::fflush(stdout);
    const double t0 = jetzt();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int leer = ::open("/dev/null", O_RDWR);
        ::dup2(leer, 0);
        ::dup2(aus, 1);
        ::dup2(leer, 2);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage nutzung{};
    ::wait4(pid, &status, 0, &nutzung);
    tProzess p;
    p.ms = (jetzt() - t0) * 1000;
    p.spitzeKB = nutzung.ru_maxrss;
    p.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream ein(muster);
    std::stringstream s;
    s << ein.rdbuf();
    p.ausgabe = s.str();
    ::close(aus);
    ::unlink(muster);
    return p;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The lines of two command journals that differ, other than the time of
// day in a page footer ("T;15;80;03.01.27/ 09:51").
long abweichungen(const std::string& a, const std::string& b)
{
    std::ifstream x(a), y(b);
    if (!x || !y)
        return -1;
    std::string l, r;
    long n = 0;
    while (true) {
        const bool hatL = bool(std::getline(x, l)), hatR = bool(std::getline(y, r));
        if (!hatL || !hatR)
            return n + (hatL != hatR ? 1 : 0);
        if (l != r && !(l.rfind("T;15;80;", 0) == 0 && r.rfind("T;15;80;", 0) == 0 && l.size() == r.size()))
            ++n;
    }
}

struct tZeile {
    int buchungen = 0;
    std::string code;
    int seiten = 0;
    double fenster = 0, befehlszeile = 0, pdf = -1;
    double pause = 0;  // the longest the window went without its events, ms
    long spitzeFenster = 0, spitzeBefehlszeile = 0;
    long abweichend = 0;
};

std::vector<std::string> liste(const std::string& text)
{
    std::vector<std::string> teile;
    std::stringstream s(text);
    for (std::string t; std::getline(s, t, ',');)
        if (!t.empty())
            teile.push_back(t);
    return teile;
}

int vergleichen(int argc, char** argv)
{
    const std::string selbst = std::filesystem::canonical("/proc/self/exe").string();
    const std::string fibu = FIBU_PROGRAMM;
    const std::string ordner = argc > 1 ? argv[1] : "/tmp/fibu_vorschau_bench";
    std::vector<int> groessen;
    for (const std::string& t : liste(argc > 2 ? argv[2] : "20000,100000,1000000"))
        groessen.push_back(std::atoi(t.c_str()));
    const std::vector<std::string> nur = liste(qEnvironmentVariable("VORSCHAU_BENCH_NUR").toStdString());
    const int runden = std::max(
        1,
        qEnvironmentVariableIsSet("VORSCHAU_BENCH_RUNDEN") ? qEnvironmentVariableIntValue("VORSCHAU_BENCH_RUNDEN") : 3);
    const bool vorhanden = qEnvironmentVariableIntValue("VORSCHAU_BENCH_VORHANDEN") == 1;
    std::printf("Plattform der Fenster: %s; %d Läufe je Bericht (Median)\n",
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(),
                runden);

    std::vector<tZeile> zeilen;
    for (int n : groessen) {
        const std::string dir = ordner + "/" + std::to_string(n), ma = dir + "/Demo.MA";
        std::filesystem::create_directories(dir);
        if (!vorhanden || !std::filesystem::exists(ma)) {
            std::printf("Demo-Mandant: %d Buchungen, 300 Konten in %s\n", n, dir.c_str());
            if (!laufen({fibu, "--demo", dir, "--buchungen", std::to_string(n), "--konten", "300", "--ueberschreiben"})
                     .ok) {
                std::fprintf(stderr, "Der Demo-Mandant in %s wurde nicht angelegt.\n", dir.c_str());
                return 1;
            }
        }
        const std::string kopie = dir + "/fenster.txt", befehle = dir + "/befehle.txt";
        for (const tBericht& b : Berichte) {
            if (!b.Generator || (!nur.empty() && std::find(nur.begin(), nur.end(), b.Code) == nur.end()))
                continue;
            // The journal of 20,000 bookings is a row of its own; the
            // other reports run on the larger clients.
            if (n < 100000 && std::string(b.Code) != "Jou")
                continue;
            tZeile z;
            z.buchungen = n;
            z.code = b.Code;
            std::vector<double> fenster, befehlszeile;
            for (int r = 0; r < runden; ++r) {
                const tProzess f = laufen({selbst, "--fenster", b.Code, ma, kopie});
                char von[64] = "", bis[64] = "";
                double ms = -1, pause = 0;
                int seiten = 0;
                std::istringstream aus(f.ausgabe);
                for (std::string l; std::getline(aus, l);) {
                    if (l.rfind("ZEITRAUM ", 0) == 0) {
                        const std::string zeitraum = l.substr(9);
                        const size_t strich = zeitraum.find('|');
                        std::snprintf(von, sizeof von, "%s", zeitraum.substr(0, strich).c_str());
                        std::snprintf(bis, sizeof bis, "%s", zeitraum.substr(strich + 1).c_str());
                    }
                    std::sscanf(l.c_str(), "ERGEBNIS %lf %d %lf", &ms, &seiten, &pause);
                }
                if (!f.ok || ms < 0) {
                    std::fprintf(stderr, "Der Bericht %s durch das Fenster misslang (%d Buchungen).\n", b.Code, n);
                    return 1;
                }
                std::vector<std::string> aufruf = {fibu, "--bericht", b.Code, ma, "--befehle-aus", befehle};
                if (b.Felder & bfZeitraum) {
                    for (const auto& [option, datum] : {std::pair{"--von", von}, std::pair{"--bis", bis}})
                        if (*datum) {
                            aufruf.push_back(option);
                            aufruf.push_back(datum);
                        }
                }
                const tProzess c = laufen(aufruf);
                if (!c.ok) {
                    std::fprintf(stderr, "fibu --bericht %s misslang (%d Buchungen).\n", b.Code, n);
                    return 1;
                }
                fenster.push_back(ms);
                befehlszeile.push_back(c.ms);
                z.seiten = seiten;
                z.pause = std::max(z.pause, pause);
                z.spitzeFenster = std::max(z.spitzeFenster, f.spitzeKB);
                z.spitzeBefehlszeile = std::max(z.spitzeBefehlszeile, c.spitzeKB);
                if (r == runden - 1) {
                    z.abweichend = abweichungen(kopie, befehle);
                    if (n < 100000) {
                        aufruf[4] = "--pdf";
                        aufruf[5] = dir + "/bericht.pdf";
                        z.pdf = laufen(aufruf).ms;
                    }
                }
            }
            z.fenster = median(fenster);
            z.befehlszeile = median(befehlszeile);
            zeilen.push_back(z);
            std::printf("  %7d %-4s %6d Seiten: Fenster %9.1f ms, Befehlszeile %9.1f ms\n", n, b.Code, z.seiten,
                        z.fenster, z.befehlszeile);
            std::fflush(stdout);
        }
        std::filesystem::remove(kopie);
        std::filesystem::remove(befehle);
    }

    std::printf("\n%9s %-5s %7s %12s %15s %10s %13s %19s %9s %9s\n", "Buchungen", "Code", "Seiten", "Fenster ms",
                "Befehlszeile ms", "Verhältnis", "Fenster MB", "Befehlszeile MB", "Pause ms", "Befehle");
    bool alle = true;
    for (const tZeile& z : zeilen) {
        const double verhaeltnis = z.fenster / z.befehlszeile;
        alle = alle && verhaeltnis <= 1.5 && z.abweichend == 0 && z.pause <= 200;
        std::printf("%9d %-5s %7d %12.1f %15.1f %9.2fx %13.1f %19.1f %9.1f %9s\n", z.buchungen, z.code.c_str(),
                    z.seiten, z.fenster, z.befehlszeile, verhaeltnis, double(z.spitzeFenster) / 1024,
                    double(z.spitzeBefehlszeile) / 1024, z.pause,
                    z.abweichend == 0 ? "gleich" : (std::to_string(z.abweichend) + " anders").c_str());
        if (z.pdf >= 0)
            std::printf("%9s %-5s %7s %12s %15.1f  (dieselbe Auswertung als PDF: fibu --bericht ... --pdf)\n", "", "",
                        "", "", z.pdf);
    }
    std::printf("\nZiel: Fenster höchstens 1.5 mal die Befehlszeile, dieselben Befehlszeilen, Pause höchstens "
                "200 ms: %s\n",
                alle ? "erreicht" : "NICHT erreicht");
    return alle ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--fenster") == 0)
        return fensterLauf(argc, argv);
    return vergleichen(argc, argv);
}
