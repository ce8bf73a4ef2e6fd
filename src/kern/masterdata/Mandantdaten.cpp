#include "masterdata/Mandantdaten.h"

#include <array>
#include <cstring>

#include "accounting/Periodenabschluss.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/Dateisystem.h"
#include "masterdata/Stammdaten.h"
#include "records/Dms.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

int16_t MandantStammSpeichern(const tMandantEingabe& e)
{
    const bool neu = !MandantOffen();
    tMandant m = neu ? tMandant{} : tMandant::Lesen(ManPuffer);
    m.Formatnummer = tMandant::Format;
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
    if (neu) {
        // A new client: the three files, the collective account and the
        // header, on disk with their names before it counts as made. Should
        // a flush fail, the client is open all the same, and OK again
        // writes and flushes its header.
        if (int16_t r = MandantAnlegen(m))
            return r;
        for (tDmsDatei* d : {&KtoDatei[KtoHaupt], &JouDatei[JouHaupt], &ManDatei})
            if (int16_t r = Dms(dmsSichern, *d))
                return r;
        if (!OrdnerSichern(ManDateiname)) {
            DmsFehler = dmsFehlerSchreiben;
            return DmsFehler;
        }
        return dmsOk;
    }
    if (int16_t r = NurLesenAbweisen())
        return r;
    if (int16_t r = EroeffnungPeriodePruefen(tMandant::Lesen(ManPuffer).Eroeffnungsdatum, m.Eroeffnungsdatum))
        return r;
    // The header, on disk before it counts as stored; when the flush fails,
    // the old header goes back.
    std::array<uint8_t, tMandant::Laenge> alt;
    std::memcpy(alt.data(), ManPuffer, alt.size());
    // In the change log first, with the header before and after.
    tProtokolleintrag eintrag;
    eintrag.Art = protokollart::MandantGeaendert;
    eintrag.Datei = tProtokolldatei::Kopf;
    eintrag.Stelle = 0;
    eintrag.Vorher.assign(alt.begin(), alt.end());
    eintrag.Nachher.resize(tMandant::Laenge);
    m.Schreiben(eintrag.Nachher.data());
    const bool gleich = eintrag.Vorher == eintrag.Nachher;
    if (int16_t r = gleich ? int16_t(dmsOk) : ProtokollEintragen(std::move(eintrag)))
        return r;
    int16_t r = MandantKopfSchreiben(m);
    if (r == dmsOk && (r = Dms(dmsSichern, ManDatei)) != dmsOk) {
        std::memcpy(ManPuffer, alt.data(), alt.size());
        Dms(dmsKopfSchreiben, ManDatei);
        DmsFehler = r;
    }
    if (gleich)
        return r;
    if (r == dmsOk) {
        ProtokollAusgefuehrt();
    } else {
        ProtokollNichtAusgefuehrt();
        DmsFehler = r;
    }
    return r;
}

std::string KennwortWiederholungFehler(const tMandantEingabe& e)
{
    if ((!MandantOffen() || e.KennwortGeaendert) && e.Kennwort != e.KennwortWiederholung)
        return "Die beiden Eingaben des Passworts stimmen nicht überein. Bitte geben Sie es zweimal gleich ein.";
    return {};
}

bool JaEingegeben(const std::string& antwort)
{
    return antwort.size() == 2 && (antwort[0] == 'j' || antwort[0] == 'J') && (antwort[1] == 'a' || antwort[1] == 'A');
}

int16_t MandantLoeschen()
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    int16_t erster = dmsOk;
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]}) {
        const int16_t r = Dms(dmsVernichten, *d);
        if (erster == dmsOk)
            erster = r;
    }
    // The client is let go, and its holder's note goes with it.
    MandantSchliessen();
    DmsFehler = dmsOk;
    return erster;
}
