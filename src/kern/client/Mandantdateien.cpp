#include "client/Mandantdateien.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "client/Mandant.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"

namespace {

const char* const markenKopf = "fibu-wechsel 1";
const char* const markenEnde = "ende";
// A marker is a few lines; anything longer is none of ours.
constexpr size_t markeHoechstens = 4096;

// True when the file is there; false when it is not, or (with fehler set)
// when it cannot be looked at.
bool da(const std::string& pfad, bool& fehler)
{
    struct stat st {};
    if (dateiSys.stat(pfad.c_str(), &st) == 0)
        return true;
    if (errno != ENOENT && errno != ENOTDIR)
        fehler = true;
    return false;
}

// Removes a file that may be missing; false when it is there and stays.
bool weg(const std::string& pfad) { return dateiSys.unlink(pfad.c_str()) == 0 || errno == ENOENT; }

// An extension a marker may name: capital letters and digits, as the
// record files' and the companions' are (no path can be made of it).
bool endungGueltig(const std::string& e)
{
    if (e.empty() || e.size() > 8)
        return false;
    for (char c : e)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string nichtMoeglich(const std::string& kopf, const std::string& was)
{
    return "Die unterbrochene Kopie des Mandanten \"" + kopf + "\" kann nicht abgeschlossen werden: " + was;
}

// Reads the marker. True when it is complete and valid: w holds what it
// names. False for any other content (a marker cut short while it was
// written, or none of ours), with lesefehler set when it could not be read.
bool markeLesen(const std::string& marke, tWechsel& w, bool& lesefehler)
{
    const int fd = dateiSys.open(marke.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) {
        lesefehler = errno != ENOENT && errno != ELOOP;
        return false;
    }
    struct stat st {};
    // One byte more than a marker may hold: a file that grew meanwhile is
    // none of ours either.
    std::string inhalt(markeHoechstens + 1, '\0');
    bool ok = dateiSys.fstat(fd, &st) == 0;
    if (!ok)
        lesefehler = true;
    ok = ok && S_ISREG(st.st_mode) && size_t(st.st_size) <= markeHoechstens;
    if (ok) {
        const int64_t n = GanzLesen(fd, inhalt.data(), int64_t(inhalt.size()), 0);
        if (n < 0)
            lesefehler = true;
        ok = n >= 0 && size_t(n) <= markeHoechstens;
        inhalt.resize(ok ? size_t(n) : 0);
    }
    dateiSys.close(fd);
    if (!ok)
        return false;

    std::vector<std::string> zeilen;
    for (size_t anfang = 0; anfang < inhalt.size();) {
        const size_t ende = inhalt.find('\n', anfang);
        if (ende == std::string::npos)
            return false;  // a last line without its end: cut short
        zeilen.push_back(inhalt.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    if (zeilen.size() < 2 || zeilen.front() != markenKopf || zeilen.back() != markenEnde)
        return false;
    w.Ersetzen.clear();
    w.Entfernen.clear();
    for (size_t i = 1; i + 1 < zeilen.size(); ++i) {
        const std::string& z = zeilen[i];
        const size_t blank = z.find(' ');
        if (blank == std::string::npos)
            return false;
        const std::string wort = z.substr(0, blank), endung = z.substr(blank + 1);
        if (!endungGueltig(endung))
            return false;
        if (wort == "ersetzen")
            w.Ersetzen.push_back(endung);
        else if (wort == "entfernen")
            w.Entfernen.push_back(endung);
        else
            return false;
    }
    return true;
}

// The extensions whose "-neu" files a swap may leave: the record files'
// and the companions'.
std::vector<std::string> alleEndungen(std::span<const tBegleitdatei> begleiter)
{
    std::vector<std::string> endungen(Satzdateiendungen.begin(), Satzdateiendungen.end());
    for (const tBegleitdatei& b : begleiter)
        endungen.push_back(b.Endung);
    return endungen;
}

// Steps 3 and 4 of a decided swap; repeating them after a kill goes on
// where the kill struck. A "-neu" file that the marker does not name is
// none of this swap's, and goes.
bool ausfuehren(const tWechsel& w, std::span<const tBegleitdatei> begleiter, std::string& fehler)
{
    for (const std::string& e : w.Ersetzen) {
        const std::string datei = MandantDateiname(w.Kopf, e), neu = WechselNeuName(datei);
        bool f = false;
        if (!da(neu, f)) {
            if (f) {
                fehler = nichtMoeglich(w.Kopf, "Die Datei \"" + neu + "\" kann nicht geprüft werden.");
                return false;
            }
            continue;  // renamed before
        }
        if (!weg(DmsRueckdatei(datei)) || dateiSys.rename(neu.c_str(), datei.c_str()) != 0) {
            fehler = nichtMoeglich(
                w.Kopf, "Die Datei \"" + datei + "\" kann nicht ersetzt werden (" + std::strerror(errno) + ").");
            return false;
        }
    }
    for (const std::string& e : w.Entfernen) {
        const std::string datei = MandantDateiname(w.Kopf, e);
        if (!weg(DmsRueckdatei(datei)) || !weg(datei)) {
            fehler = nichtMoeglich(
                w.Kopf, "Die Datei \"" + datei + "\" kann nicht entfernt werden (" + std::strerror(errno) + ").");
            return false;
        }
    }
    for (const std::string& e : alleEndungen(begleiter)) {
        const std::string neu = WechselNeuName(MandantDateiname(w.Kopf, e));
        if (!weg(neu)) {
            fehler = nichtMoeglich(
                w.Kopf, "Die Datei \"" + neu + "\" kann nicht entfernt werden (" + std::strerror(errno) + ").");
            return false;
        }
    }
    if (!OrdnerSichern(w.Kopf) || !weg(WechselMarke(w.Kopf)) || !OrdnerSichern(w.Kopf)) {
        fehler = nichtMoeglich(w.Kopf,
                               "Der Ordner kann nicht gesichert werden (" + std::string(std::strerror(errno)) + ").");
        return false;
    }
    return true;
}

// Undoes a swap that was not decided: the "-neu" files and the marker go.
// The "-alt" files of older versions go back to their places when a
// "-neu" file shows that their renaming had not ended.
bool rueckgaengig(const std::string& kopf, std::span<const tBegleitdatei> begleiter, bool markeDa, std::string& fehler)
{
    const std::vector<std::string> endungen = alleEndungen(begleiter);
    bool f = false, neuDa = false, altDa = false;
    for (const std::string& e : endungen)
        neuDa = da(WechselNeuName(MandantDateiname(kopf, e)), f) || neuDa;
    for (const char* e : Satzdateiendungen)
        altDa = da(MandantDateiname(kopf, e) + "-alt", f) || altDa;
    if (f) {
        fehler = nichtMoeglich(kopf, "Die Dateien neben ihm können nicht geprüft werden.");
        return false;
    }
    if (!neuDa && !altDa && !markeDa)
        return true;
    for (const char* e : Satzdateiendungen) {
        const std::string datei = MandantDateiname(kopf, e), alt = datei + "-alt";
        if (!da(alt, f))
            continue;
        // Both names of one file: the rename does nothing, the second name goes.
        if ((neuDa && (!weg(DmsRueckdatei(datei)) || dateiSys.rename(alt.c_str(), datei.c_str()) != 0)) || !weg(alt)) {
            fehler = nichtMoeglich(
                kopf, "Die Datei \"" + alt + "\" kann nicht zurückgelegt werden (" + std::strerror(errno) + ").");
            return false;
        }
    }
    for (const std::string& e : endungen) {
        const std::string neu = WechselNeuName(MandantDateiname(kopf, e));
        if (!weg(neu)) {
            fehler = nichtMoeglich(
                kopf, "Die Datei \"" + neu + "\" kann nicht entfernt werden (" + std::strerror(errno) + ").");
            return false;
        }
    }
    if (!weg(WechselMarke(kopf)) || !OrdnerSichern(kopf)) {
        fehler = nichtMoeglich(kopf,
                               "Die Datei \"" + WechselMarke(kopf) + "\" kann nicht entfernt werden (" +
                                   std::strerror(errno) + ").");
        return false;
    }
    return true;
}

// Writes the marker of w and flushes it and the folder.
bool markeSchreiben(const tWechsel& w)
{
    std::string inhalt = std::string(markenKopf) + "\n";
    for (const std::string& e : w.Ersetzen)
        inhalt += "ersetzen " + e + "\n";
    for (const std::string& e : w.Entfernen)
        inhalt += "entfernen " + e + "\n";
    inhalt += std::string(markenEnde) + "\n";
    const std::string marke = WechselMarke(w.Kopf);
    const mode_t rechte = NeueDateiRechte(marke);
    const int fd =
        dateiSys.open(marke.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, rechte);
    if (fd < 0)
        return false;
    // Should setting the rights fail, the umask's tighter ones do no harm.
    dateiSys.fchmod(fd, rechte);
    bool ok = GanzSchreiben(fd, inhalt.data(), int64_t(inhalt.size()), 0) && dateiSys.fdatasync(fd) == 0;
    const int fehler = errno;
    ok = dateiSys.close(fd) == 0 && ok;
    if (!ok) {
        errno = fehler;
        return false;
    }
    return OrdnerSichern(w.Kopf);
}

}  // namespace

std::string WechselNeuName(const std::string& datei) { return datei + "-neu"; }
std::string WechselMarke(const std::string& kopf) { return MandantDateiname(kopf, "MA") + "-wechsel"; }

tWechselErgebnis WechselAusfuehren(const tWechsel& w, std::string& fehler)
{
    fehler.clear();
    if (!markeSchreiben(w)) {
        const int e = errno;
        fehler = PlatzFehlt(e)
            ? PlatzMeldung(WechselMarke(w.Kopf))
            : "Die Datei \"" + WechselMarke(w.Kopf) + "\" kann nicht geschrieben werden (" + std::strerror(e) + ").";
        // A marker that stays may be complete or not: the next opening
        // finds out, and finds every "-neu" file still there.
        return weg(WechselMarke(w.Kopf)) ? tWechselErgebnis::Unveraendert : tWechselErgebnis::Offen;
    }
    // The companions of this swap: those it names besides the record files.
    std::vector<tBegleitdatei> begleiter;
    for (const auto* liste : {&w.Ersetzen, &w.Entfernen})
        for (const std::string& e : *liste)
            if (std::find(Satzdateiendungen.begin(), Satzdateiendungen.end(), e) == Satzdateiendungen.end())
                begleiter.push_back({e.c_str(), ""});
    if (ausfuehren(w, begleiter, fehler))
        return tWechselErgebnis::Fertig;
    std::string nochmal;
    if (WechselNachholen(w.Kopf, nochmal, begleiter))
        return tWechselErgebnis::Fertig;
    return tWechselErgebnis::Offen;
}

bool WechselNachholen(const std::string& kopf, std::string& fehler, std::span<const tBegleitdatei> begleiter)
{
    fehler.clear();
    const std::string marke = WechselMarke(kopf);
    bool f = false;
    const bool markeDa = da(marke, f);
    if (f) {
        fehler = nichtMoeglich(kopf, "Die Datei \"" + marke + "\" kann nicht geprüft werden.");
        return false;
    }
    tWechsel w;
    w.Kopf = kopf;
    bool lesefehler = false;
    if (markeDa && markeLesen(marke, w, lesefehler))
        return ausfuehren(w, begleiter, fehler);
    if (lesefehler) {
        fehler = nichtMoeglich(kopf, "Die Datei \"" + marke + "\" kann nicht gelesen werden.");
        return false;
    }
    return rueckgaengig(kopf, begleiter, markeDa, fehler);
}
