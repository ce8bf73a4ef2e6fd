#include "masterdata/Neueroeffnung.h"

#include <cstring>

#include "common/Datum.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"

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
    // The header.
    tMandant kopf = tMandant::Lesen(ManPuffer);
    kopf.Formatnummer = 3;
    kopf.Eroeffnungsdatum = eroeffnung;
    kopf.Abschlussdatum = abschluss;
    kopf.Belegnummer = belegnummer;
    kopf.Buchungsdatum = eroeffnung;
    kopf.Buchungsnummer = 0;
    kopf.Buchungsanzahl = 0;
    kopf.Reserve126 = 0;
    if (int16_t r = MandantKopfSchreiben(kopf))
        return r;

    // The journal is emptied.
    tDmsDatei& journal = JouDatei[JouHaupt];
    if (int16_t r = Dms(dmsAnfang, journal))
        return r;
    if (int16_t r = Dms(dmsLeeren, journal))
        return r;

    // The accounts carry their balances into the new year.
    tDmsDatei& konten = KtoDatei[KtoHaupt];
    if (int16_t r = Dms(dmsAnfang, konten))
        return r;
    while (Dms(dmsLesen, konten) == dmsOk) {
        uint8_t* k = konten.Puffer;
        if (k[0] >= 'C')
            break;
        const double saldo = leseF64(k + 102);
        const bool bilanzkonto = (k[15] == '1' || k[15] == '2') && k[16] == '1';
        std::memcpy(k + 118, k + 126, 8);  // budget := next-year budget
        schreibeF64(k + 110, saldo);        // previous-year balance
        schreibeF64(k + 94, bilanzkonto ? saldo : 0.0);
        std::memcpy(k + 102, k + 94, 8);    // current balance := opening balance
        schreibeI32(k + 154, 0);
        if (int16_t r = Dms(dmsZurueckschreiben, konten))
            return r;
    }
    DmsFehler = dmsOk;
    return dmsOk;
}
