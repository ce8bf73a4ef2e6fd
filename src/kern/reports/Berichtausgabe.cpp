// The start of every report and the dispatch to its generator.
#include <iterator>

#include "accounting/Kontentabelle.h"
#include "client/Mandantsperre.h"
#include "client/Mandant.h"
#include "client/Satzpruefung.h"
#include "common/Meldungen.h"
#include "records/Dmsmeldung.h"
#include "printing/Aufbereiter.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Bilanz.h"
#include "reports/Journal.h"
#include "reports/Kontoauszug.h"
#include "reports/Laufend.h"
#include "reports/Mwstauszug.h"

const tBerichtsmenue Berichtsmenue[13] = {
    {"mnBil", "Bi&lanz", "bil"},
    {"mnBestR", "&Bestandesrechnung", "100"},
    {"mnBestZu", "&Zusammenzug Bestandesrechnung", "1Z0"},
    {"mnEr", "&Erfolgsrechnung", "er"},
    {"mnLaufR", "&Laufende Rechnung", "200"},
    {"mnLaufZu", "&Zusammenzug Laufende Rechnung", "2Z0"},
    {"mnLaufVor", "&Voranschlag", "2V0"},
    {"mnLaufBudVer", "&Budgetvergleich", "2BV"},
    {"mnJou", "&Journal", "Jou"},
    {"mnTagJou", "&Tagesjournal", "JTg"},
    {"mnKonto", "&Kontoauszug", "Kto"},
    {"mnMwstAus", "&MWST-Auszug", "Mws"},
    {"mnKPlan", "Konten&plan", "KPl"},
};

namespace {

using tGenerator = void (*)(tBerichtsrahmen&, const std::string&);

// The generator of a code, chosen by its first character; null when the
// code has none.
tGenerator generatorVon(const std::string& code)
{
    if (code.empty())
        return nullptr;
    switch (code[0]) {
    case '1': return BestandesrechnungAusgeben;
    case '2': return code.size() > 1 && code[1] == 'B' ? BudgetvergleichAusgeben : LaufendeRechnungAusgeben;
    case 'b':
    case 'e': return BilanzAusgeben;
    case 'J': return JournalAusgeben;
    case 'M': return MwstauszugAusgeben;
    case 'K': return code == "Kto" ? KontoauszugAusgeben : nullptr;
    default: return nullptr;
    }
}

}  // namespace

std::string BerichtTitelVon(const std::string& code)
{
    for (const tBerichtsmenue& m : Berichtsmenue) {
        if (code != m.Code)
            continue;
        std::string titel;
        for (const char* p = m.Text; *p; ++p)
            if (*p != '&')
                titel += *p;
        return titel;
    }
    return {};
}

bool BerichtVorhanden(const std::string& code)
{
    for (const tBerichtsmenue& m : Berichtsmenue)
        if (code == m.Code)
            return generatorVon(code) != nullptr;
    return false;
}

int16_t BerichtAusgeben(TAufbereiter& prn, tSchrift& schrift)
{
    const std::string code = Berichtscode;
    const tGenerator generator = BerichtVorhanden(code) ? generatorVon(code) : nullptr;
    if (!generator)
        return dmsOk;
    if (code[0] == 'K' || code[0] == 'M' || code[0] == 'J') {
        std::string befund;
        if (const int16_t r = OffeneSaetzePruefen(tSatzdatei::Journal, JouDatei[JouHaupt], befund)) {
            Boxen().Fehler(DmsMeldung(r, JouDateiname) + " Die Auswertung wird nicht erstellt.");
            return r;
        }
        if (!befund.empty()) {
            Boxen().Fehler(BeschaedigtText(JouDateiname, befund) + " Die Auswertung wird nicht erstellt.");
            return dmsAbgelehnt;
        }
    }
    prn.Title = "Mero-Daten";
    prn.Dokumentname = Berichtstitel;
    if (code[0] == 'K' || code[0] == 'M' || code[0] == 'J')
        KontenLaden('1');
    prn.FontRef = &schrift;
    prn.BeginOutput(Berichtsauswahl.Ausgabe);
    // The whole report is one read for the holder of the client: it never
    // sees a booking half posted (the printer and its file were chosen
    // before, so that no dialog waits under the lock).
    const tMandantVorgang lesen(false);
    prn.Command("Rand;6;6;6;6");
    prn.PageSelection = true;
    QuerVersatz = prn.Landscape ? 80 : 0;
    AuszugVersatz = prn.Landscape ? 55 : 0;
    Periodentext.clear();
    tBerichtsrahmen rahmen(prn, schrift);
    generator(rahmen, code);
    return dmsOk;
}
