#include "reports/Mwstauszug.h"

#include <cstdio>
#include <vector>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "printing/Aufbereiter.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Journal.h"

namespace fb = feld::buchung;
using namespace satz;

namespace {

// A rate as the general number format shows it: up to 15 significant
// digits, no trailing zeros, the user's decimal separator.
std::string satzText(double satz)
{
    // A rate of 8.0 becomes "8", and 2.5 becomes "2,5" when the separator is a comma. The longest
    // output of this format fits the buffer easily.
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%.15g", satz);
    std::string s = puffer;
    for (char& c : s)
        if (c == '.')
            c = Dezimaltrenner;
    return s;
}

}  // namespace

void MwstauszugAusgeben(tBerichtsrahmen& rahmen, const std::string&)
{
    TAufbereiter& prn = rahmen.prn;
    JournalperiodeSetzen();
    rahmen.Mandantbreite = 175;
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(15, 10, "Code");
        prn.Text(25, 10, "Kat.");
        prn.Text(35, 45, "Bezeichnung");
        prn.Text(80, 20, "Konto");
        rahmen.RechtsText(115, 15, "Satz");
        rahmen.RechtsText(140, 24, "Umsatz");
        rahmen.RechtsText(165, 24, "Vorsteuer");
        rahmen.RechtsText(190, 24, "Steuer");
    };
    rahmen.Titelblock();

    // Turnover and tax by the position of the code in the list: every
    // code of the list has its place, however many there are.
    const size_t codes = Kontentabelle.MwstListe.size();
    std::vector<double> umsatz(codes, 0.0), steuer(codes, 0.0);
    tPeriodenfilter periode(Berichtsauswahl.VonDatum, Berichtsauswahl.BisDatum);
    tMwstRegeln regeln;
    tJournalleser leser;
    while (!BerichtAbbrechen(prn)) {
        const uint8_t* satz = leser.Naechster();
        if (!satz)
            break;
        prn.Zwischenstand();
        const tPeriodenfilter::tLage lage = periode.Lage(satz);
        if (lage == tPeriodenfilter::Vorher)
            continue;
        if (lage == tPeriodenfilter::Danach)
            break;
        if (satz[fb::MwstCode] == 0)
            continue;
        const tMwstRegel& regel = regeln.Regel(satz);
        if (regel.Index < 0 || size_t(regel.Index) >= codes)
            continue;
        const double betrag = leseF64(satz + fb::Betrag);
        umsatz[size_t(regel.Index)] += betrag;
        // The VAT part of the booking's VAT line: none when the code's
        // account is gone (the line then shows it and counts nothing).
        if (regel.Gueltig)
            steuer[size_t(regel.Index)] += MwstAnteil(betrag, regel.Satz);
    }
    leser.Beenden();

    double vorsteuer = 0, ausgangssteuer = 0;
    for (size_t i = 0; i < codes && !BerichtAbbrechen(prn); ++i) {
        const std::string& zeile = Kontentabelle.MwstListe[i];
        const std::string code = zeile.substr(0, zeile.find('\t'));
        const tMwstRegel r = MwstRegelSuchen(code);
        rahmen.SeitenwechselBei(5);
        prn.Text(15, 10, code);
        prn.Text(25, 10, r.Typ ? std::string(1, r.Typ) : std::string());
        prn.Text(35, 44, r.Name);
        prn.Text(80, 20, r.Konto);
        if (KontoNachNummer(r.Konto) < 0) {
            rahmen.RechtsText(190, 90, "*** Konto fehlt! ***");
        } else {
            rahmen.RechtsText(115, 15, satzText(r.Satz) + "%");
            rahmen.RechtsBetrag(140, 24, umsatz[i]);
            // The tax stands in the column of the way the VAT rule moves it.
            switch (MwstRichtung(r.Typ)) {
            case tMwstRichtung::Vorsteuer:
                rahmen.RechtsBetrag(165, 24, steuer[i]);
                vorsteuer += steuer[i];
                break;
            case tMwstRichtung::Umsatzsteuer:
                rahmen.RechtsBetrag(190, 24, steuer[i]);
                ausgangssteuer += steuer[i];
                break;
            case tMwstRichtung::Keine: break;
            }
        }
        rahmen.Zeilenende();
    }

    rahmen.SeitenwechselBei(10);
    rahmen.Linie();
    rahmen.Zeilenende();
    prn.Text(35, 45, "Total");
    rahmen.RechtsBetrag(165, 24, vorsteuer);
    rahmen.RechtsBetrag(190, 24, ausgangssteuer);
    rahmen.Zeilenende();
    rahmen.Doppellinie();
    rahmen.Berichtsende();
}
