#include "printing/Druckdatei.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "common/Ansi.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"
#include "common/Meldungen.h"

namespace {

std::string zweistellig(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The name part of a path.
std::string nameVon(const std::string& pfad)
{
    const auto schnitt = pfad.rfind('/');
    return schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
}

}  // namespace

std::string DruckdateiName(const std::string& dokument, double datum)
{
    std::string titel;
    for (char c : AnsiNachUtf8(dokument)) {
        const auto b = static_cast<unsigned char>(c);
        const bool verboten = b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|';
        titel += verboten ? '-' : c;
    }
    // No leading or trailing blanks, and no hidden file.
    const auto anfang = titel.find_first_not_of(' ');
    titel =
        anfang == std::string::npos ? std::string() : titel.substr(anfang, titel.find_last_not_of(' ') - anfang + 1);
    if (!titel.empty() && titel.front() == '.')
        titel.front() = '-';
    if (titel.empty())
        titel = "Ausdruck";
    int jahr = 0, monat = 0, tag = 0;
    if (DatumDekodieren(datum, jahr, monat, tag))
        titel += " " + std::to_string(jahr) + "-" + zweistellig(monat) + "-" + zweistellig(tag);
    return titel + ".pdf";
}

bool DruckdateiErsetzen(const std::string& datei)
{
    struct stat st {};
    if (dateiSys.stat(datei.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    return Boxen().FrageJaNein("Die Datei \"" + datei + "\" existiert bereits. Ersetzen?");
}

bool tDruckdatei::Anlegen(const std::string& ziel)
{
    Verwerfen();
    // A hidden name beside the target, so that the rename at the end stays
    // on one file system.
    std::string muster = OrdnerVon(ziel) + "/." + nameVon(ziel) + ".XXXXXX";
    std::vector<char> name(muster.begin(), muster.end());
    name.push_back('\0');
    const int fd = dateiSys.mkostemp(name.data(), 0);
    if (fd < 0) {
        Boxen().Fehler("Die Datei \"" + ziel + "\" kann nicht angelegt werden.");
        return false;
    }
    // The printout gets the rights of the file it replaces, or those of
    // any new file (mkostemp makes it readable by its owner only).
    struct stat alt {};
    mode_t rechte = 0;
    if (dateiSys.stat(ziel.c_str(), &alt) == 0) {
        rechte = alt.st_mode & 07777;
    } else {
        const mode_t maske = ::umask(0);
        ::umask(maske);
        rechte = 0666 & ~maske;
    }
    dateiSys.fchmod(fd, rechte);
    dateiSys.close(fd);
    ziel_ = ziel;
    zwischen_ = name.data();
    return true;
}

bool tDruckdatei::Uebernehmen(bool vollstaendig)
{
    if (zwischen_.empty())
        return false;
    if (!vollstaendig || dateiSys.rename(zwischen_.c_str(), ziel_.c_str()) != 0) {
        Verwerfen();
        Boxen().Fehler("Die Datei \"" + ziel_ + "\" wurde nicht geschrieben.");
        return false;
    }
    zwischen_.clear();
    return true;
}

void tDruckdatei::Verwerfen()
{
    if (!zwischen_.empty())
        dateiSys.unlink(zwischen_.c_str());
    zwischen_.clear();
}
