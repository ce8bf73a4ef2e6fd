#include "masterdata/Neueroeffnung.h"

#include <cstring>

#include "changelog/Protokollfuehrung.h"
#include "common/Datum.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"

using namespace satz;

double NeuesEroeffnungsdatum(double eroeffnung)
{
    int jahr = 0, monat = 0, tag = 0;
    if (!DatumDekodieren(eroeffnung, jahr, monat, tag))
        return 0;
    return DatumKodieren(jahr + 1, 1, 1);
}

int16_t BuchhaltungNeuEroeffnen(double eroeffnung, double abschluss, int32_t belegnummer)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    // One change for the readers of the client.
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return DmsFehler;
    // In the change log first, with the closed year's figures; the journal
    // is compared with its digest before it is emptied.
    tProtokolleintrag eintrag;
    eintrag.Art = protokollart::Neueroeffnung;
    eintrag.Datei = tProtokolldatei::Journal;
    eintrag.Vorher.assign(ManPuffer, ManPuffer + tMandant::Laenge);
    if (int16_t r = ProtokollEintragen(std::move(eintrag)))
        return r;
    auto nichtAusgefuehrt = [](int16_t r) {
        ProtokollNichtAusgefuehrt();
        DmsFehler = r;
        return r;
    };
    // The header.
    tMandant kopf = tMandant::Lesen(ManPuffer);
    kopf.Formatnummer = tMandant::Format;
    kopf.Eroeffnungsdatum = eroeffnung;
    kopf.Abschlussdatum = abschluss;
    kopf.Belegnummer = belegnummer;
    kopf.Buchungsdatum = eroeffnung;
    kopf.Buchungsnummer = 0;
    kopf.Buchungsanzahl = 0;
    kopf.Reserve126 = 0;
    if (int16_t r = MandantKopfSchreiben(kopf))
        return nichtAusgefuehrt(r);

    // The journal is emptied.
    tDmsDatei& journal = JouDatei[JouHaupt];
    if (int16_t r = Dms(dmsAnfang, journal))
        return nichtAusgefuehrt(r);
    if (int16_t r = Dms(dmsLeeren, journal))
        return nichtAusgefuehrt(r);
    const tJournalsumme leer{};
    if (int16_t r = ProtokollAusgefuehrt(&leer))
        return r;

    // The accounts carry their balances into the new year. Their other
    // bytes stay as they are.
    namespace k = feld::konto;
    tDmsDatei& konten = KtoDatei[KtoHaupt];
    if (int16_t r = Dms(dmsAnfang, konten))
        return r;
    // The records changed are written as one batch.
    tDmsStapel stapel(konten);
    while (true) {
        if (Dms(dmsLesen, konten) != dmsOk) {
            // Reading past the last record ends the run; a record that is
            // there and cannot be read stops it with the error, those
            // before it written.
            if (DmsDateiende(konten))
                break;
            if (int16_t r = stapel.Abschliessen())
                return r;
            DmsFehler = dmsFehlerLesen;
            return DmsFehler;
        }
        uint8_t* s = konten.Puffer;
        if (s[k::Kontoart] > kontoart::KlasseB)
            break;
        const double saldo = leseF64(s + k::Saldo);
        const bool bilanzkonto = IstBilanzkonto(char(s[k::Kategorie]), char(s[k::Kontotyp]));
        std::memcpy(s + k::Budget, s + k::BudgetZukunft, 8);  // budget := next-year budget
        schreibeF64(s + k::Vorjahr, saldo);
        schreibeF64(s + k::Bestand, bilanzkonto ? saldo : 0.0);
        std::memcpy(s + k::Saldo, s + k::Bestand, 8);  // current balance := opening balance
        schreibeI32(s + k::Buchungen, 0);
        if (int16_t r = stapel.Ersetzen(konten.Position, s))
            return r;
    }
    if (int16_t r = stapel.Abschliessen())
        return r;
    // On disk before the new year counts as begun, flushed once at the end.
    // The three files change one after the other and are not replaced as
    // one (the backup before a re-opening is what a failure in the middle
    // falls back on); the header, which names the year, goes last.
    for (tDmsDatei* d : {&konten, &journal, &ManDatei})
        if (int16_t r = Dms(dmsSichern, *d))
            return r;
    DmsFehler = dmsOk;
    return dmsOk;
}
