/*
 * Drives the choosing, checking and running of file operations from one constant table, in which
 * each row ends with a pointer to the function that does the work. A dialog takes its presets from
 * DateiwahlVorgaben, has the chosen names judged by DateiwahlPruefen and then calls
 * DateioperationAusfuehren, which checks nothing itself. All three find their row through
 * DateioperationVon, and each has its own answer to an unknown code.
 */
#include "exchange/Dateioperation.h"

#include <sys/stat.h>

#include "client/Mandant.h"
#include "common/Dateisystem.h"
#include "common/Meldungen.h"
#include "exchange/Export.h"
#include "exchange/Kontenimport.h"
#include "exchange/Mandantkopie.h"

namespace {

// The target name is not passed on: this operation works on the open client, whose account file
// the dialog shows as a fixed target.
bool importieren(const tDateiauftrag& a)
{
    KontenImportieren(a.Quelle, a.Titel);
    return true;
}

bool saldenUebernehmen(const tDateiauftrag& a)
{
    SaldenUebernehmen(a.Quelle, false, a.Titel);
    return true;
}

bool vorjahrUebertragen(const tDateiauftrag& a)
{
    // The flag is all that separates this from saldenUebernehmen.
    SaldenUebernehmen(a.Quelle, true, a.Titel);
    return true;
}

bool kopieren(const tDateiauftrag& a)
{
    // A failed copy leaves by an exception, so the notice appears only after a success.
    MandantKopieren(a.Quelle, a.Ziel);
    Boxen().Hinweis("Mandant kopiert!");
    return true;
}

bool zurueckladen(const tDateiauftrag& a)
{
    MandantZurueckladen(a.Quelle, a.Ziel);
    Boxen().Hinweis("Mandant kopiert!");
    return true;
}

bool exportieren(const tDateiauftrag& a)
{
    const tExportErgebnis e = KontenExportieren(a.Ziel, a.Exportfelder ? *a.Exportfelder : tExportFelder{});
    // Only -1 marks a message that KontenExportieren has not shown, such as a bad separator or an
    // unwritable target; the user can choose again, so the dialog stays open. Failures with other
    // codes were already shown during the export and close it.
    if (e.Fehler == -1) {
        Boxen().Fehler(e.Meldung);
        return false;
    }
    return true;
}

using M = tDateimenue;
using V = tDateivorgabe;

// The fields are filled by position, so a new column must go into every row at the same place.
// Copying and backing up share one function; their rows differ in whether the source can be
// changed and a client must be open.
constexpr tDateioperation tabelle[] = {
    // Code, item, caption, hint, menu, separator before, needs a client,
    // changes it, source, target, source and target changeable, open and
    // save filter, export options, client files, source must exist,
    // question before replacing, operation
    {dateicode::KontenImportieren, "mnKtImp", "&Konten importieren...", "Konten aus einem anderen Mandanten übernehmen",
     M::Extras, false, true, true, V::Keine, V::Konten, true, false, 2, 2, false, false, true, false, importieren},
    {dateicode::KontensaldoUebernehmen, "mnKtSal", "Kontens&aldo übernehmen...",
     "Kontensaldi aus einem anderen Mandanten übernehmen", M::Extras, false, true, true, V::Keine, V::Konten, true,
     false, 2, 2, false, false, true, false, saldenUebernehmen},
    {dateicode::VorjahressaldoUebertragen, "mnVjSal", "&Vorjahressaldo übertragen...",
     "Vorjahressaldi aus einem anderen Mandanten übertragen", M::Extras, false, true, true, V::Keine, V::Konten, true,
     false, 2, 2, false, false, true, false, vorjahrUebertragen},
    {dateicode::MandantKopieren, "mnManKop", "&Mandant kopieren...", "Einen Mandanten kopieren", M::Extras, false,
     false, false, V::Mandant, V::Keine, true, true, 1, 1, false, true, false, true, kopieren},
    {dateicode::MandantSichern, "mnBak", "Mandant &sichern...", "Den Mandanten sichern", M::Extras, false, true, false,
     V::Mandant, V::Keine, false, true, 1, 1, false, true, false, true, kopieren},
    {dateicode::MandantZurueckladen, "mnRest", "Mandant &zurückladen...", "Einen gesicherten Mandanten zurückladen",
     M::Extras, false, false, false, V::Keine, V::Mandant, true, true, 1, 1, false, true, false, true, zurueckladen},
    {dateicode::Exportieren, "mnExport", "E&xport", "Die Konten als Textdatei exportieren", M::Auswertung, true, true,
     false, V::Konten, V::Keine, false, true, 2, 4, true, false, false, true, exportieren},
};

std::string vorgabe(tDateivorgabe v, const std::string& mandantDatei, const std::string& kontenDatei)
{
    return v == V::Mandant ? mandantDatei : v == V::Konten ? kontenDatei : std::string();
}

}  // namespace

// The array is local to this file; the span is how other files reach it, and pointers to its rows
// stay valid for the whole run.
const std::span<const tDateioperation> Dateioperationen(tabelle);

const tDateioperation* DateioperationVon(const std::string& code)
{
    for (const tDateioperation& d : Dateioperationen)
        if (code == d.Code)
            return &d;
    return nullptr;
}

// "&Konten importieren..." becomes "Konten importieren". Going byte by byte is harmless to UTF-8,
// since no byte of a multi-byte character equals '&' or '.'.
std::string DateiwahlTitel(const std::string& menuText)
{
    std::string titel;
    for (char c : menuText)
        if (c != '&' && c != '.')
            titel += c;
    return titel;
}

bool DateioperationBrauchtMandant(const std::string& code)
{
    const tDateioperation* d = DateioperationVon(code);
    // An unknown code counts as needing a client.
    return !d || d->BrauchtMandant;
}

tDateiwahlVorgaben DateiwahlVorgaben(const std::string& code, const std::string& mandantDatei,
                                     const std::string& kontenDatei)
{
    tDateiwahlVorgaben v;
    const tDateioperation* d = DateioperationVon(code);
    if (!d)
        return v;
    v.Quelle = vorgabe(d->Quelle, mandantDatei, kontenDatei);
    v.Ziel = vorgabe(d->Ziel, mandantDatei, kontenDatei);
    v.QuelleWaehlbar = d->QuelleWaehlbar;
    v.ZielWaehlbar = d->ZielWaehlbar;
    v.Exportfelder = d->Exportfelder;
    v.OeffnenFilter = d->OeffnenFilter;
    v.SpeichernFilter = d->SpeichernFilter;
    // Filter numbers start at 1, the array at 0: filter 4 reads element 3, "TXT". A row with
    // filter 0 would read before the array.
    v.OeffnenEndung = DateiwahlFilter[d->OeffnenFilter - 1].Endung;
    v.SpeichernEndung = DateiwahlFilter[d->SpeichernFilter - 1].Endung;
    return v;
}

bool GleicheDatei(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // stat follows symbolic links, so a link and its target compare equal. If either file is
    // missing the answer is false, as for a target yet to be created.
    if (dateiSys.stat(a.c_str(), &sa) != 0 || dateiSys.stat(b.c_str(), &sb) != 0)
        return false;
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
    const tDateioperation* d = DateioperationVon(code);
    // Equal names are caught here even if the file does not exist, where GleicheDatei would say
    // false.
    bool gleich = quelle == ziel;
    if (!gleich && d && d->Mandantdateien) {
        // The files are compared in pairs of the same kind, MA with MA and so on; one shared pair
        // is enough to refuse, even if the other two differ.
        for (const char* endung : {"MA", "KT", "JO"})
            gleich = gleich || GleicheDatei(MandantDateiname(quelle, endung), MandantDateiname(ziel, endung));
    } else if (!gleich) {
        gleich = GleicheDatei(quelle, ziel);
    }
    if (gleich)
        return {P::Fehler, "Quell- und Zieldatei sind gleich"};
    if (d && d->QuelleMussDasein && !DateiVorhanden(quelle))
        return {P::Fehler, "Datei " + quelle + " nicht vorhanden"};
    // The question is only handed back; asking it and acting on the answer is up to the caller.
    if (d && d->ZielFragen && DateiVorhanden(ziel))
        return {P::Frage, "Ziel-Datei bereits vorhanden, überschreiben?"};
    return {};
}

bool DateioperationAusfuehren(const std::string& code, const std::string& quelle, const std::string& ziel,
                              const std::string& titel, const tExportFelder* exportFelder)
{
    const tDateioperation* d = DateioperationVon(code);
    // An unknown code does nothing and returns true, so the dialog closes. The order holds
    // references to the arguments and lives only for this call, so an operation must not keep it.
    return !d || d->Ausfuehren({quelle, ziel, titel, exportFelder});
}
