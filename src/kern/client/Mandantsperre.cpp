#include "client/Mandantsperre.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "client/Mandant.h"
#include "common/Benutzer.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "records/Dms.h"

tMandantsperre Mandantsperre;

namespace {

std::string programmname = "fibu";

std::string zitat(const std::string& s) { return "\"" + s + "\""; }

std::string benutzer() { return BenutzerName(); }

std::string rechner()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0])
        return name;
    return "unbekannt";
}

// A value of the note: printable, on one line.
std::string zeile(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    return s.substr(0, 200);
}

// The note's lines "Name=Wert", read without waiting and at most a few
// kilobytes; empty when there is none or it cannot be read.
std::map<std::string, std::string> vermerkLesen(const std::string& kopfdatei)
{
    std::map<std::string, std::string> werte;
    const int fd = dateiSys.open(SperrvermerkName(kopfdatei).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return werte;
    struct stat st {};
    std::string text(4096, '\0');
    int64_t n = -1;
    if (dateiSys.fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = GanzLesen(fd, text.data(), int64_t(text.size()), 0);
    dateiSys.close(fd);
    if (n <= 0)
        return werte;
    text.resize(size_t(n));
    for (size_t anfang = 0; anfang < text.size();) {
        size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos)
            ende = text.size();
        const std::string z = text.substr(anfang, ende - anfang);
        if (const size_t gleich = z.find('='); gleich != std::string::npos)
            werte[z.substr(0, gleich)] = z.substr(gleich + 1);
        anfang = ende + 1;
    }
    return werte;
}

// The note of a holder that has the lock: one that is missing or not yet
// whole, or one that a killed holder of this machine left (its process is
// gone), is the note of a holder that has just taken the client and is
// writing its own; it is read again for a moment, then given up (nothing).
std::map<std::string, std::string> halterVermerk(const std::string& kopfdatei)
{
    for (int versuch = 0; versuch < 50; ++versuch) {
        std::map<std::string, std::string> v = vermerkLesen(kopfdatei);
        const bool ganz = v.count("Benutzer") && v.count("Rechner") && v.count("Seit");
        const bool verwaist = ganz && v["Rechner"] == rechner() && v.count("Prozess") &&
            ::kill(pid_t(std::atol(v["Prozess"].c_str())), 0) != 0 && errno == ESRCH;
        if (ganz && !verwaist)
            return v;
        ::usleep(10000);
    }
    return {};
}

}  // namespace

std::string SperrvermerkName(const std::string& kopfdatei) { return MandantDateiname(kopfdatei, SperrvermerkEndung); }

void ProgrammnameSetzen(const std::string& name) { programmname = name; }

std::string HalterText(const std::string& kopfdatei)
{
    const std::map<std::string, std::string> v = halterVermerk(kopfdatei);
    const auto wert = [&v](const char* name) {
        const auto i = v.find(name);
        return i == v.end() ? std::string() : i->second;
    };
    const std::string wer = wert("Benutzer"), wo = wert("Rechner");
    if (wer.empty() || wo.empty())
        return "Der Mandant " + zitat(kopfdatei) + " ist von einem anderen Programm geöffnet.";
    std::string seit;
    const std::string seitText = wert("Seit");
    char* ende = nullptr;
    const long long sekunden = std::strtoll(seitText.c_str(), &ende, 10);
    if (ende && *ende == 0 && sekunden > 0) {
        const time_t t = time_t(sekunden), jetzt = ::time(nullptr);
        tm damals{}, heute{};
        if (::localtime_r(&t, &damals) && ::localtime_r(&jetzt, &heute)) {
            char puffer[32];
            const bool gleicherTag = damals.tm_year == heute.tm_year && damals.tm_yday == heute.tm_yday;
            std::strftime(puffer, sizeof puffer, gleicherTag ? "%H:%M" : "%d.%m.%Y %H:%M", &damals);
            seit = std::string(" seit ") + puffer;
        }
    }
    return "Der Mandant " + zitat(kopfdatei) + " ist von " + wer + " auf " + wo + seit + " geöffnet.";
}

std::string HalterProgramm(const std::string& kopfdatei)
{
    const std::map<std::string, std::string> v = halterVermerk(kopfdatei);
    const auto programm = v.find("Programm"), prozess = v.find("Prozess");
    if (programm == v.end())
        return {};
    return programm->second + (prozess == v.end() ? std::string() : ", Prozess " + prozess->second);
}

tMandantsperre::~tMandantsperre() { Freigeben(); }

bool tMandantsperre::Halten(const std::string& kopfdatei, bool anlegen)
{
    Freigeben();
    Meldung.clear();
    Ergebnis = Sperre.Halten(kopfdatei, anlegen, NeueDateiRechte(kopfdatei));
    if (Ergebnis == tDmsSperre::tHalten::Vergeben) {
        Meldung = HalterText(kopfdatei);
        return false;
    }
    if (Ergebnis == tDmsSperre::tHalten::Fehler) {
        const int e = Sperre.Fehlernummer;
        Meldung = e == EACCES || e == EPERM || e == EROFS
            ? "Die Datei " + zitat(kopfdatei) +
                " kann nicht zum Lesen und Schreiben geöffnet werden (schreibgeschützt oder keine Berechtigung)."
            : "Der Mandant " + zitat(kopfdatei) + " kann nicht für dieses Programm gesperrt werden (" +
                std::strerror(e) + "); ohne Sperre könnte ein zweites Programm ihn zugleich ändern.";
        return false;
    }
    kopf_ = kopfdatei;
    // The note, for the messages of the others: written whole under a
    // second name and renamed over one left behind, so that it is read
    // whole or not at all (only the holder writes it, so the second name
    // is its own; one a killed holder left is written over). Not being able
    // to write it takes nothing from the lock: the others are told "von
    // einem anderen Programm".
    const std::string vermerk = SperrvermerkName(kopfdatei);
    const std::string neu = vermerk + "-neu";
    const mode_t rechte = NeueDateiRechte(vermerk);
    const int fd = dateiSys.open(neu.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, rechte);
    if (fd >= 0) {
        dateiSys.fchmod(fd, rechte);
        const std::string text = "Benutzer=" + zeile(benutzer()) + "\nRechner=" + zeile(rechner()) +
            "\nProgramm=" + zeile(programmname) + "\nProzess=" + std::to_string(::getpid()) +
            "\nSeit=" + std::to_string(static_cast<long long>(::time(nullptr))) + "\n";
        const bool ganz = GanzSchreiben(fd, text.data(), int64_t(text.size()), 0);
        dateiSys.close(fd);
        if (!ganz || dateiSys.rename(neu.c_str(), vermerk.c_str()) != 0)
            dateiSys.unlink(neu.c_str());
    }
    return true;
}

bool tMandantsperre::Lesen(const std::string& kopfdatei)
{
    Freigeben();
    Meldung.clear();
    return Sperre.Lesen(kopfdatei);
}

void tMandantsperre::Freigeben()
{
    // Removed while the lock is still held: a note removed later could be
    // the next holder's.
    if (Sperre.Haelt() && !kopf_.empty())
        dateiSys.unlink(SperrvermerkName(kopf_).c_str());
    kopf_.clear();
    Sperre.Freigeben();
}

tMandantVorgang::tMandantVorgang(bool schreiben)
    : vorgang_(ManDatei.Offen && ManDatei.Datei ? ManDatei.Datei->Sperre : nullptr, schreiben)
{
    if (!vorgang_.Ok()) {
        DmsFehler = schreiben ? dmsFehlerSchreiben : dmsFehlerLesen;
        return;
    }
    if (vorgang_.Genommen() && !schreiben && ManDatei.NurLesen && ManDatei.Datei->Sperre->Tiefe() == 1) {
        const int16_t fehler = DmsFehler;
        DmsSaetzeLesen(ManDatei, 0, ManPuffer, 1);
        DmsFehler = fehler;
    }
}

tMandantLesen::tMandantLesen(const std::string& kopfdatei)
{
    if (ManDatei.Offen && ManDatei.Datei && ManDatei.Datei->Sperre && ManDatei.Datei->Sperre->Ist(kopfdatei)) {
        offen_.emplace(false);
        return;
    }
    if (eigene_.Lesen(kopfdatei))
        eigene_.Beginnen(false, genommen_);
}

tMandantLesen::~tMandantLesen()
{
    if (genommen_)
        eigene_.Beenden();
}
