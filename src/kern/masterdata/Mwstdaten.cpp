/*
 * Converts VAT codes between record bytes, list line and edit values; a store fills the file's
 * buffer before StammsatzSchreiben logs, writes and flushes it.
 */
#include "masterdata/Mwstdaten.h"

#include <cstdio>
#include <vector>

#include "masterdata/Stammdaten.h"

std::string MwstListenzeile(const tMwstCode& c)
{
    char zeile[128];
    // A zero type byte prints as a blank, because %c would otherwise end the string right there.
    std::snprintf(zeile, sizeof zeile, "%-4s  %c %-25.25s %5.2f  %-10.10s", c.Code.c_str(), c.MwstTyp ? c.MwstTyp : ' ',
                  c.Bezeichnung.c_str(), c.Satz, c.Konto.c_str());
    return zeile;
}

int MwstZugehoerigkeit(const uint8_t* satz)
{
    const uint8_t art = satz[feld::mwst::Kontoart];
    if (art < kontoart::MwstCode)
        return satzDavor;
    return art == kontoart::MwstCode ? satzDazu : satzDahinter;
}

tMwstCode MwstAnzeige(const uint8_t* puffer)
{
    if (puffer[feld::mwst::Kontoart] != kontoart::MwstCode)
        return tMwstCode{};
    return tMwstCode::Lesen(puffer);
}

void MwstEintragen(uint8_t* puffer, const tMwstCode& e)
{
    tMwstCode c = e;
    c.Status = statusGespeichert;
    c.MwstTyp = e.MwstTyp == mwsttyp::Umsatzsteuer ? mwsttyp::Umsatzsteuer : mwsttyp::Vorsteuer;
    c.Schreiben(puffer);
}

int16_t MwstSchreiben(tDmsDatei& d, const tMwstCode& e, bool neu)
{
    // Taken before the buffer is overwritten: StammsatzSchreiben logs it as a change's old record
    // and restores it when the write fails.
    const std::vector<uint8_t> vorher(d.Puffer, d.Puffer + tMwstCode::Laenge);
    if (neu)
        StammpufferLeeren(d);
    MwstEintragen(d.Puffer, e);
    return StammsatzSchreiben(d, neu, vorher.data());
}
