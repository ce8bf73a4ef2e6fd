#include "masterdata/Mandantdaten.h"

#include "client/Mandant.h"
#include "masterdata/Stammdaten.h"
#include "records/Dms.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

int16_t MandantStammSpeichern(const tMandantEingabe& e)
{
    const bool neu = !MandantOffen();
    tMandant m = neu ? tMandant{} : tMandant::Lesen(ManPuffer);
    m.Formatnummer = 3;
    m.Name = e.Name;
    m.Ort = e.Ort;
    if ((neu || e.KennwortGeaendert) && !KennwortSetzen(m, e.Kennwort))
        return stammKennwortFehler;
    m.Eroeffnungsdatum = e.Eroeffnungsdatum;
    if (neu)
        m.Buchungsdatum = m.Eroeffnungsdatum;
    m.Abschlussdatum = e.Abschlussdatum;
    m.Belegnummer = e.Belegnummer;
    m.Rundung = e.Rundung;
    m.MwstPflichtig = e.MwstPflichtig ? 1 : 0;
    m.VorjahrAlsBestand = e.VorjahrAlsBestand ? 1 : 0;
    // A new client: the three files, the collective account and the header.
    return neu ? MandantAnlegen(m) : MandantKopfSchreiben(m);
}

bool JaEingegeben(const std::string& antwort)
{
    return antwort.size() == 2 && (antwort[0] == 'j' || antwort[0] == 'J') && (antwort[1] == 'a' || antwort[1] == 'A');
}

int16_t MandantLoeschen()
{
    int16_t erster = dmsOk;
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]}) {
        const int16_t r = Dms(dmsVernichten, *d);
        if (erster == dmsOk)
            erster = r;
    }
    DmsFehler = dmsOk;
    return erster;
}
