#include "masterdata/Stammdaten.h"

#include <cstring>
#include <vector>

#include "accounting/Periodenabschluss.h"
#include "client/Mandant.h"
#include "changelog/Protokollfuehrung.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Satzarten.h"

std::string StammText(int16_t code)
{
    switch (code) {
    case stammNichtLoeschbar: return "Datensatz kann nicht gelöscht werden!";
    case stammKennwortFehler: return "Das Passwort kann nicht gespeichert werden (zu wenig Speicher).";
    case protokollGestoert: return ProtokollGestoertText();
    case periodeAbgeschlossen: return PeriodeBefund();
    default: return {};
    }
}

int16_t StammMelden(int16_t code)
{
    if (code == dmsOk)
        return code;
    const std::string text = StammText(code);
    if (!text.empty()) {
        Boxen().Fehler(text);
        return code;
    }
    // DmsMelden takes no argument, so the code has to be in DmsFehler before the call.
    DmsFehler = code;
    return DmsMelden();
}

int16_t StammMelden(int16_t code, tVorgang vorgang, tSatzart art, bool leer, const std::string& suchtext)
{
    if (code == dmsOk)
        return code;
    std::string text = StammText(code);
    if (text.empty()) {
        DmsFehler = code;
        text = VorgangMeldung(code, vorgang, art, leer, suchtext);
    }
    if (!text.empty())
        Boxen().Fehler(text);
    return code;
}

bool StammsatzGespeichert(const uint8_t* satz)
{
    return satz::leseI16(satz + feld::konto::Status) == statusGespeichert;
}

int16_t StammlisteLesen(tDmsDatei& d, const std::string& titel,
                        const std::function<int(const uint8_t*)>& zugehoerigkeit,
                        const std::function<void(const uint8_t*)>& geladen, int32_t& erstePosition)
{
    int16_t r = Dms(dmsGroesse, d);
    // Started even when the size could not be read, so that FortschrittSchliessen below has a
    // window to close on either path.
    FortschrittStarten(titel, d.Dateigroesse, false);
    if (r == dmsOk)
        r = Dms(dmsAnfang, d);
    erstePosition = 0;
    bool erster = true;
    while (r == dmsOk) {
        if (Dms(dmsLesen, d) != dmsOk) {
            // Reading past the last record ends the list; a record that is
            // there and cannot be read is an error.
            if (!DmsDateiende(d))
                r = dmsFehlerLesen;
            break;
        }
        const int z = zugehoerigkeit(d.Puffer);
        if (z == satzDahinter)
            break;
        if (z == satzDavor) {
            // Moved on with each earlier record, so that a run without records still gets a place:
            // with a record length of 100 and the last earlier record at 300 it is 400.
            erstePosition = d.Position + d.Satzlaenge;
        } else {
            if (erster)
                erstePosition = d.Position;
            erster = false;
            geladen(d.Puffer);
        }
        FortschrittSetzen(d.Position);
    }
    FortschrittSchliessen();
    DmsFehler = r;
    return r;
}

int16_t StammsatzHolen(tDmsDatei& d, int32_t position)
{
    d.Position = position;
    return Dms(dmsAktuell, d);
}

void StammsatzAuffrischen(tDmsDatei& d, int32_t position, bool vorhanden)
{
    d.Position = position;
    if (!vorhanden || Dms(dmsAktuell, d) != dmsOk)
        StammpufferLeeren(d);
    DmsFehler = dmsOk;
}

void StammpufferLeeren(tDmsDatei& d) { std::memset(d.Puffer, 0, size_t(d.Satzlaenge)); }

void StammvorlageZeigen(tDmsDatei& d, std::vector<uint8_t>& vorlage)
{
    // Pads a shorter template, such as the empty one before a first search, because the copy below
    // reads a full record length.
    vorlage.resize(size_t(d.Satzlaenge), 0);
    std::memcpy(d.Puffer, vorlage.data(), size_t(d.Satzlaenge));
}

void StammvorlageMerken(const tDmsDatei& d, std::vector<uint8_t>& vorlage)
{
    vorlage.assign(d.Puffer, d.Puffer + d.Satzlaenge);
}

int16_t StammAendernPruefen(bool gespeichert)
{
    if (gespeichert)
        return dmsOk;
    DmsFehler = dmsFehlerFunktion;
    return DmsFehler;
}

int16_t StammLoeschenPruefen(bool gespeichert)
{
    if (gespeichert)
        return dmsOk;
    DmsFehler = dmsFehlerVernichten;
    return DmsFehler;
}

namespace {

// A change of a record of the account file, in the change log before it
// is written (changelog/Protokollfuehrung.h): an account or a VAT code,
// created, changed or deleted. Other record files are not the books'.
int16_t stammProtokoll(const tDmsDatei& d, const uint8_t* alt, const uint8_t* neu)
{
    if (!d.Datei || d.Datei != KtoDatei[KtoHaupt].Datei)
        return dmsOk;
    // A record written as it was changes nothing.
    if (alt && neu && std::memcmp(alt, neu, size_t(d.Satzlaenge)) == 0)
        return dmsOk;
    if (int16_t r = StammsatzPeriodePruefen(alt, neu))
        return r;
    const uint8_t* satz = neu ? neu : alt;
    const bool mwst = satz[feld::konto::Kontoart] == kontoart::MwstCode;
    namespace a = protokollart;
    tProtokolleintrag e;
    e.Art = !alt ? (mwst ? a::MwstAngelegt : a::KontoAngelegt)
        : !neu   ? (mwst ? a::MwstGeloescht : a::KontoGeloescht)
                 : (mwst ? a::MwstGeaendert : a::KontoGeaendert);
    e.Datei = tProtokolldatei::Konten;
    e.Schluessel = satz::leseText(satz, size_t(d.Satzlaenge));
    e.Stelle = alt ? d.Position / d.Satzlaenge : -1;
    if (alt)
        e.Vorher.assign(alt, alt + d.Satzlaenge);
    if (neu)
        e.Nachher.assign(neu, neu + d.Satzlaenge);
    return ProtokollEintragen(std::move(e));
}

// The end of a logged change: carried out, or (r not 0) taken back.
int16_t stammProtokollEnde(const tDmsDatei& d, int16_t r)
{
    if (!d.Datei || d.Datei != KtoDatei[KtoHaupt].Datei)
        return r;
    if (r == dmsOk)
        ProtokollAusgefuehrt();
    else
        ProtokollNichtAusgefuehrt();
    DmsFehler = r;
    return r;
}

}  // namespace

// A master record is stored when it is on disk: after the write the file
// is flushed. When the flush fails, the write is taken back (a new record
// removed, a changed one given its old bytes, a deleted one put back; the
// keys are unique, so it returns to its place), and the flush's code is
// returned and left in DmsFehler.
int16_t StammsatzSchreiben(tDmsDatei& d, bool neu, const uint8_t* vorher)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const int32_t position = d.Position;
    if (int16_t p = stammProtokoll(d, neu ? nullptr : vorher, d.Puffer)) {
        if (vorher)
            std::memcpy(d.Puffer, vorher, size_t(d.Satzlaenge));
        return p;
    }
    int16_t r = Dms(neu ? dmsEinfuegen : dmsAendern, d);
    if (r == dmsOk && (r = Dms(dmsSichern, d)) != dmsOk) {
        if (neu)
            Dms(dmsLoeschen, d);
        else if (vorher) {
            std::memcpy(d.Puffer, vorher, size_t(d.Satzlaenge));
            Dms(dmsAendern, d);
        }
        d.Position = position;
        DmsFehler = r;
    }
    if (r != dmsOk && vorher)
        std::memcpy(d.Puffer, vorher, size_t(d.Satzlaenge));
    return stammProtokollEnde(d, r);
}

int16_t StammsatzLoeschen(tDmsDatei& d, bool letzter)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const std::vector<uint8_t> alt(d.Puffer, d.Puffer + d.Satzlaenge);
    const int32_t position = d.Position;
    if (int16_t p = stammProtokoll(d, alt.data(), nullptr))
        return p;
    int16_t r = Dms(dmsLoeschen, d);
    if (r == dmsOk && (r = Dms(dmsSichern, d)) != dmsOk) {
        std::memcpy(d.Puffer, alt.data(), alt.size());
        d.Position = position;
        Dms(dmsEinfuegen, d);
        d.Position = position;
        DmsFehler = r;
    }
    if (r == dmsOk && letzter)
        StammpufferLeeren(d);
    return stammProtokollEnde(d, r);
}

int16_t StammsatzLoeschenPruefen(const tDmsDatei& d, bool gespeichert)
{
    if (int16_t r = StammLoeschenPruefen(gespeichert))
        return r;
    if (d.Datei && d.Datei == KtoDatei[KtoHaupt].Datei)
        return StammsatzPeriodePruefen(d.Puffer, nullptr);
    return dmsOk;
}

int16_t StammSuchen(tDmsDatei& d, const uint8_t* vorlage, bool weiter,
                    const std::function<bool(const uint8_t*, const uint8_t*)>& passt)
{
    const int32_t merk = d.Position;
    // dmsAktuell leaves the file pointer behind the current record.
    if (!weiter || Dms(dmsAktuell, d) != dmsOk)
        Dms(dmsAnfang, d);
    int16_t r = dmsFehlerNichtGefunden;
    while (true) {
        if (Dms(dmsLesen, d) != dmsOk) {
            if (!DmsDateiende(d))
                r = dmsFehlerLesen;
            break;
        }
        if (passt(d.Puffer, vorlage)) {
            DmsFehler = dmsOk;
            return dmsOk;
        }
    }
    // Has to come before DmsFehler is set, since StammsatzAuffrischen ends by setting it to 0.
    StammsatzAuffrischen(d, merk, true);
    DmsFehler = r;
    return r;
}
