#include "records/Dmsmeldung.h"

#include <cerrno>

#include "records/Dms.h"

namespace {

// The sentences of the codes 1 to 13; "%" stands where the file's name goes.
const char* const saetze[14] = {
    "",
    "Die Datei% ist nicht vorhanden.",
    "Die Datei% ist nicht vorhanden.",
    "Die Datei% kann nicht geöffnet werden.",
    "Die Datei% konnte nicht gelesen werden.",
    "Die Datei% konnte nicht geschrieben werden; vielleicht ist der Datenträger voll.",
    "Das ist bereits der erste Eintrag.",
    "Das ist bereits der letzte Eintrag.",
    "Der gesuchte Eintrag wurde nicht gefunden.",
    "Diesen Eintrag gibt es bereits.",
    "Die Datei% konnte nicht geschlossen werden.",
    "In der Datei% wurde die gesuchte Stelle nicht erreicht.",
    "Der Eintrag konnte nicht gelöscht werden.",
    "Das ist hier nicht möglich.",
};

// The words of a kind of record by case: "Keine Buchung", "Es gibt noch
// keine Buchung", "Keine weitere Buchung", "Diese Buchung gibt es bereits".
struct tWoerter {
    const char* kein;      // nominative: Keine Buchung / Kein Konto / Kein Mwst-Code
    const char* keinen;    // accusative: keine Buchung / kein Konto / keinen Mwst-Code
    const char* weiterer;  // Keine weitere Buchung / Kein weiteres Konto / Kein weiterer Mwst-Code
    const char* diesen;    // Diese Buchung / Dieses Konto / Diesen Mwst-Code
    const char* gewaehlt;  // Keine gespeicherte Buchung / Kein gespeichertes Konto / ...
};

tWoerter woerter(tSatzart art)
{
    switch (art) {
    case tSatzart::Buchung:
        return {"Keine Buchung", "keine Buchung", "Keine weitere Buchung", "Diese Buchung",
                "Keine gespeicherte Buchung"};
    case tSatzart::Konto:
        return {"Kein Konto", "kein Konto", "Kein weiteres Konto", "Dieses Konto", "Kein gespeichertes Konto"};
    case tSatzart::MwstCode:
        return {"Kein Mwst-Code", "keinen Mwst-Code", "Kein weiterer Mwst-Code", "Diesen Mwst-Code",
                "Kein gespeicherter Mwst-Code"};
    }
    return {"Kein Eintrag", "keinen Eintrag", "Kein weiterer Eintrag", "Diesen Eintrag", "Kein gespeicherter Eintrag"};
}

}  // namespace

std::string DmsMeldung(int16_t code, const std::string& datei)
{
    if (code <= 0 || code == dmsAbgelehnt)
        return {};
    if (code > dmsFehlerFunktion)
        return "Ein unerwarteter Fehler ist aufgetreten. (DMS: " + std::to_string(code) + ")";
    // A write that failed because the disk is full says so, with its file.
    if (code == dmsFehlerSchreiben && PlatzFehlt(DmsGrund.Fehler))
        return PlatzMeldung(datei.empty() ? DmsGrund.Datei : datei) + " (DMS: " + DmsText(code) + ")";
    std::string satz = saetze[code];
    if (const size_t stelle = satz.find('%'); stelle != std::string::npos)
        satz.replace(stelle, 1, datei.empty() ? std::string() : " \"" + datei + "\"");
    return satz + " (DMS: " + DmsText(code) + ")";
}

bool PlatzFehlt(int fehler) { return fehler == ENOSPC || fehler == EDQUOT; }

std::string PlatzMeldung(const std::string& datei)
{
    return "Auf dem Datenträger ist kein Platz mehr: Die Datei \"" + datei + "\" konnte nicht geschrieben werden.";
}

std::string VorgangMeldung(int16_t code, tVorgang vorgang, tSatzart art, bool dateiLeer, const std::string& suchtext)
{
    const tWoerter w = woerter(art);
    const bool nichtsDa = (vorgang == tVorgang::Aendern && code == dmsFehlerFunktion) ||
        (vorgang == tVorgang::Loeschen && code == dmsFehlerVernichten);
    if (nichtsDa)
        return dateiLeer ? std::string("Es gibt noch ") + w.keinen + "." : std::string(w.gewaehlt) + " ausgewählt.";
    if ((vorgang == tVorgang::Suchen || vorgang == tVorgang::Weitersuchen) && code == dmsFehlerNichtGefunden) {
        const std::string wer = vorgang == tVorgang::Weitersuchen ? w.weiterer : w.kein;
        if (suchtext.empty())
            return wer + " gefunden.";
        return wer + " enthält \u201E" + suchtext + "\u201C.";
    }
    if (vorgang == tVorgang::Speichern && code == dmsFehlerVorhanden)
        return std::string(w.diesen) + " gibt es bereits.";
    return DmsMeldung(code);
}
