// The report code and title, and the selection the options dialog (or the
// command line) takes over for a report.
//
// Which fields a code shows is its row's (reports/Berichtstabelle.cpp): the
// dialog shows and hides its controls by it, and BerichtAuswahlUebernehmen
// reads only the fields it shows, so a field hidden for a code never leaks
// a value into its report.
#include <cmath>
#include <string>

#include "client/Mandant.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "common/Feldarten.h"
#include "common/MsgText.h"
#include "masterdata/Neueroeffnung.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"

std::string Berichtscode;
std::string Berichtstitel;
tBerichtAuswahl Berichtsauswahl;

namespace {

// The lengths the dialog's fields allow.
constexpr size_t KontoLaenge = 10;
constexpr size_t TextLaenge = 25;

std::string Gekuerzt(const std::string& text, size_t laenge)
{
    return text.size() > laenge ? text.substr(0, laenge) : text;
}

// The period taken over last, and the client it belongs to: its header
// file and its opening date.
struct tGemerkterZeitraum {
    bool Gesetzt = false;
    std::string Mandant;
    double Eroeffnung = 0;
    tBerichtszeitraum Zeitraum;
};
tGemerkterZeitraum gemerkt;

bool vomOffenenMandanten(const tGemerkterZeitraum& z, const tMandant& m)
{
    return z.Gesetzt && z.Mandant == ManDateiname && z.Eroeffnung == m.Eroeffnungsdatum;
}

// A checked display date "dd.mm.yyyy" in the key form of the open client's
// journal; empty stays empty.
std::string Schluessel(const std::string& datum)
{
    if (datum.empty())
        return {};
    return Schluesseldatum(TextDatum(datum), Datumsbreite == 6 ? 6 : 8);
}

}  // namespace

tBerichtszeitraum BerichtszeitraumVorgabe()
{
    const tMandant m = tMandant::Lesen(ManPuffer);
    if (vomOffenenMandanten(gemerkt, m))
        return gemerkt.Zeitraum;
    // Another client: nothing of the last one's period leaks into its reports.
    gemerkt = {};
    tBerichtszeitraum z;
    if (m.Eroeffnungsdatum >= 1)
        z.Von = DatumText(std::floor(m.Eroeffnungsdatum));
    const double ende = m.Abschlussdatum >= 1 ? m.Abschlussdatum : NeuesEroeffnungsdatum(m.Eroeffnungsdatum) - 1;
    if (ende >= 1)
        z.Bis = DatumText(std::floor(ende));
    return z;
}

std::string BerichtszeitraumText(const std::string& von, const std::string& bis)
{
    const tMandant m = tMandant::Lesen(ManPuffer);
    auto datum = [](std::string text, double leer) {
        if (text.empty())
            return leer >= 1 ? DatumText(std::floor(leer)) : std::string();
        DatumPruefen(text, true);
        return text;
    };
    return "Zeitraum: " + datum(von, m.Eroeffnungsdatum) + " – " + datum(bis, m.Buchungsdatum);
}

int BerichtAuswahlUebernehmen(const std::string& code, const tBerichtEingaben& eingaben, std::string& meldung)
{
    meldung.clear();
    Berichtsauswahl = tBerichtAuswahl{};

    const bool auswahl = BerichtMitAuswahl(code);
    std::string von = eingaben.VonDatum;
    std::string bis = eingaben.BisDatum;
    std::string text = Gekuerzt(eingaben.NurText, TextLaenge);
    if (auswahl) {
        if (FeldartPruefen(von, faDatum) != 0)
            return 1;
        if (FeldartPruefen(bis, faDatum) != 0)
            return 2;
        if (BerichtMitTextfilter(code) && FeldartPruefen(text, faText) != 0)
            return 3;

        Berichtsauswahl.VonDatum = Schluessel(von);
        Berichtsauswahl.BisDatum = Schluessel(bis);
        if (BerichtMitKontoauswahl(code)) {
            Berichtsauswahl.VonKonto = Gekuerzt(eingaben.VonKonto, KontoLaenge);
            Berichtsauswahl.BisKonto = Gekuerzt(eingaben.BisKonto, KontoLaenge);
            Berichtsauswahl.Kategorie = eingaben.Kategorie >= 0 && eingaben.Kategorie <= 3 ? eingaben.Kategorie : 0;
        }
        if (BerichtMitTextfilter(code))
            Berichtsauswahl.NurText = text;
    }
    Berichtsauswahl.Ausgabe = eingaben.Drucker;
    Berichtsauswahl.Quer = eingaben.Quer;

    if (!Berichtsauswahl.BisDatum.empty() && Berichtsauswahl.VonDatum > Berichtsauswahl.BisDatum) {
        meldung = MsgText(4131);
        return -1;
    }
    if (auswahl)
        gemerkt = {true, ManDateiname, tMandant::Lesen(ManPuffer).Eroeffnungsdatum, {von, bis}};
    return 0;
}
