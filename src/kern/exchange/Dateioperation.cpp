/*
 * Drives the file operations chosen by a short code: it supplies the defaults for the file
 * selection, checks the chosen pair of names and then runs the import, copy or export. The first
 * letter of the code selects the family, and the full code separates the variants within it.
 * DateioperationAusfuehren repeats none of the checks, so DateiwahlPruefen has to come first.
 */
#include "exchange/Dateioperation.h"

#include <sys/stat.h>

#include "client/Mandant.h"
#include "common/Meldungen.h"
#include "exchange/Export.h"
#include "exchange/Kontenimport.h"
#include "exchange/Mandantkopie.h"

namespace {

// An empty code gives '\0', which matches no family and so falls through to the defaults.
char familie(const std::string& code) { return code.empty() ? '\0' : code[0]; }

bool vorhanden(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

}  // namespace

std::string DateiwahlTitel(const std::string& menuText)
{
    std::string titel;
    // Every "&" and "." is dropped, not just trailing dots: "&Kopieren..." becomes "Kopieren".
    for (char c : menuText)
        if (c != '&' && c != '.')
            titel += c;
    return titel;
}

bool DateioperationBrauchtMandant(const std::string& code) { return code != "MK" && code != "MR"; }

tDateiwahlVorgaben DateiwahlVorgaben(const std::string& code, const std::string& mandantDatei,
                                     const std::string& kontenDatei)
{
    tDateiwahlVorgaben v;
    switch (familie(code)) {
    case 'M':
        v.OeffnenFilter = v.SpeichernFilter = 1;
        v.OeffnenEndung = v.SpeichernEndung = "MA";
        // MK and MB start with the given client file as source, and MB also locks that choice; MR
        // presets it as the target instead.
        if (code == "MK" || code == "MB")
            v.Quelle = mandantDatei;
        if (code == "MR")
            v.Ziel = mandantDatei;
        v.QuelleWaehlbar = code != "MB";
        break;
    case 'K':
        v.OeffnenFilter = v.SpeichernFilter = 2;
        v.OeffnenEndung = v.SpeichernEndung = "KT";
        v.Ziel = kontenDatei;
        v.ZielWaehlbar = false;
        break;
    case 'E':
        v.OeffnenFilter = 2;
        v.OeffnenEndung = "KT";
        v.SpeichernFilter = 4;
        v.SpeichernEndung = "TXT";
        v.Quelle = kontenDatei;
        v.QuelleWaehlbar = false;
        v.Exportfelder = true;
        break;
    default: break;
    }
    return v;
}

bool GleicheDatei(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // A file that cannot be queried counts as different, so a target that does not exist yet
    // passes.
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    // An inode number is unique only within its device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

tDateiwahlPruefung DateiwahlPruefen(const std::string& code, const std::string& quelle, const std::string& ziel)
{
    using P = tDateiwahlPruefung;
    if (quelle.empty())
        return {P::Fehler, "Keine Quelldatei ausgewählt"};
    if (ziel.empty())
        return {P::Fehler, "Keine Zieldatei ausgewählt"};
    // The same file under two names (a relative and an absolute path, a
    // symbolic or a hard link) would be read and written at once. A client
    // copy reads and writes three files: none of them may be one file on
    // both sides.
    bool gleich = quelle == ziel;
    if (!gleich && familie(code) == 'M') {
        for (const char* endung : {"MA", "KT", "JO"})
            gleich = gleich || GleicheDatei(MandantDateiname(quelle, endung), MandantDateiname(ziel, endung));
    } else if (!gleich) {
        gleich = GleicheDatei(quelle, ziel);
    }
    // This has to come before the overwrite question, or a user could agree to overwrite the
    // source itself.
    if (gleich)
        return {P::Fehler, "Quell- und Zieldatei sind gleich"};
    if (familie(code) == 'K' && !vorhanden(quelle))
        return {P::Fehler, "Datei " + quelle + " nicht vorhanden"};
    // A question rather than an error: the caller decides by the answer. Family K is left out
    // because its target is the existing accounts file.
    if ((familie(code) == 'M' || familie(code) == 'E') && vorhanden(ziel))
        return {P::Frage, "Ziel-Datei bereits vorhanden, überschreiben?"};
    return {};
}

bool DateioperationAusfuehren(const std::string& code, const std::string& quelle, const std::string& ziel,
                              const std::string& titel, const tExportFelder* exportFelder)
{
    if (code == "KI") {
        KontenImportieren(quelle, titel);
    } else if (code == "KS" || code == "KV") {
        // KS and KV share one routine and differ only in the flag, which is true for KV.
        SaldenUebernehmen(quelle, code == "KV", titel);
    } else if (familie(code) == 'M') {
        MandantKopieren(quelle, ziel);
        Boxen().Hinweis("Mandant kopiert!");
    } else if (code == "EX") {
        // Without a field selection the export runs with a default-constructed one.
        const tExportErgebnis e = KontenExportieren(ziel, exportFelder ? *exportFelder : tExportFelder{});
        // Only the value -1 shows the message and makes the operation return false.
        if (e.Fehler == -1) {
            Boxen().Fehler(e.Meldung);
            return false;
        }
    }
    return true;
}
