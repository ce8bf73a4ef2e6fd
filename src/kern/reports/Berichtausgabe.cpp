// The start of every report and the dispatch to its generator (the row of
// its code in Berichte).
#include "accounting/Kontentabelle.h"
#include "client/Mandantsperre.h"
#include "client/Mandant.h"
#include "client/Satzpruefung.h"
#include "common/Meldungen.h"
#include "records/Dmsmeldung.h"
#include "printing/Aufbereiter.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

int16_t BerichtAusgeben(TAufbereiter& prn, tSchrift& schrift)
{
    const std::string code = Berichtscode;
    const tBericht* bericht = BerichtVon(code);
    if (!bericht || !bericht->Generator)
        return dmsOk;
    if (bericht->LiestJournal) {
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
    if (bericht->LiestJournal)
        KontenLaden(lademodus::Buchbar);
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
    bericht->Generator(rahmen, code);
    return dmsOk;
}
