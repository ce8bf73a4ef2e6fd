/*
 * Prints two reports over the chart of accounts, each in one walk through the account file. Both
 * take their dates from the client record, fill the shared Berichtsauswahl and Periodentext and
 * install the column headings before the title block starts. The loop drops other categories, lets
 * KontenzeileBeginnen decide on page and spacing, and has GruppensummenBilden sum a group by
 * reading ahead. The reader keeps its own place, so reading ahead does not disturb the walk.
 */
#include "reports/Bilanz.h"

#include <algorithm>

#include "accounting/Betraege.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Kontenliste.h"

void BilanzAusgeben(tBerichtsrahmen& rahmen, const std::string& code)
{
    TAufbereiter& prn = rahmen.prn;
    const tMandant m = tMandant::Lesen(ManPuffer);
    // Any code that does not start with 'b', an empty one included, prints the income statement.
    const bool bilanz = !code.empty() && code[0] == 'b';
    Berichtsauswahl.VonDatum = Schluesseldatum(m.Eroeffnungsdatum, Datumsbreite);
    Berichtsauswahl.BisDatum = Schluesseldatum(m.Buchungsdatum, Datumsbreite);
    Periodentext = bilanz ? "per " + DatumText(m.Buchungsdatum)
                          : DatumText(m.Eroeffnungsdatum) + " - " + DatumText(m.Buchungsdatum);
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(15, 20, "Konto Nr.");
        prn.Text(35, 80, "Bezeichnung");
        rahmen.RechtsText(165, 24, "Soll");
        rahmen.RechtsText(190, 24, "Haben");
    };
    rahmen.Titelblock();

    double sollTotal = 0, habenTotal = 0;
    char letzterTyp = kontotyp::Titel;
    tKontenleser leser;
    tKonto k;
    int32_t position = 0;
    while (!BerichtAbbrechen(prn) && leser.Naechster(k, position)) {
        // Relies on the record kinds ascending in the file: the first kind beyond Konto2 ends the
        // walk.
        if (k.Kontoart > kontoart::Konto2)
            break;
        const bool passt = bilanz ? IstBilanzkategorie(k.Kategorie) : IstErfolgskategorie(k.Kategorie);
        if (!passt)
            continue;
        KontenzeileBeginnen(rahmen, letzterTyp, k.Kontotyp);
        const std::string name = KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2);
        if (k.Kontotyp == kontotyp::Titel) {
            prn.Text(15, 100, name);
        } else {
            double soll = 0, haben = 0;
            if (IstGruppe(k.Kontotyp)) {
                // Empties and refills the shared accumulators, so cBetrag has to be read before
                // the next group is summed. A group takes both columns from there, while an
                // account fills one by its sign: a balance of -250 gives soll 0 and haben 250.
                GruppensummenBilden(k, position);
                soll = cBetrag->Soll;
                haben = cBetrag->Haben;
            } else {
                soll = k.Saldo > 0 ? k.Saldo : 0;
                haben = k.Saldo < 0 ? -k.Saldo : 0;
            }
            // Group amounts repeat accounts that follow them; adding them would count those twice.
            if (k.Kontotyp == kontotyp::Normal) {
                sollTotal += soll;
                habenTotal += haben;
            }
            prn.Text(15, 20, k.Nummer);
            prn.Text(35, 100 + QuerVersatz, name);
            rahmen.RechtsBetrag(165, 24, soll);
            rahmen.RechtsBetrag(190, 24, haben);
        }
        rahmen.Zeilenende();
        // Set only after a printed line, so skipped records do not affect the spacing.
        letzterTyp = k.Kontotyp;
    }
    leser.Beenden();

    rahmen.SeitenwechselBei(10);
    rahmen.Linie();
    rahmen.Zeilenende();
    rahmen.RechtsBetrag(165, 24, sollTotal);
    rahmen.RechtsBetrag(190, 24, habenTotal);
    rahmen.Zeilenende();
    prn.Text(35, 80, "Saldo");
    // The difference goes into the smaller column and brings it up to the larger total: with 1000
    // in Soll and 1200 in Haben, saldo is -200, 200 is printed under Soll and Total shows 1200
    // twice.
    const double saldo = sollTotal - habenTotal;
    if (saldo < 0)
        rahmen.RechtsBetrag(165, 24, -saldo);
    else
        rahmen.RechtsBetrag(190, 24, saldo);
    rahmen.Zeilenende();
    rahmen.Linie();
    rahmen.Zeilenende();
    prn.Text(35, 80, "Total");
    const double total = std::max(sollTotal, habenTotal);
    rahmen.RechtsBetrag(165, 24, total);
    rahmen.RechtsBetrag(190, 24, total);
    rahmen.Zeilenende();
    rahmen.Doppellinie();
    rahmen.Berichtsende();
}

void BestandesrechnungAusgeben(tBerichtsrahmen& rahmen, const std::string& code)
{
    TAufbereiter& prn = rahmen.prn;
    const tMandant m = tMandant::Lesen(ManPuffer);
    const bool nurGruppen = code.size() > 1 && code[1] == 'Z';
    Berichtsauswahl.BisDatum = Schluesseldatum(m.Buchungsdatum, Datumsbreite);
    Periodentext = "per " + DatumText(m.Buchungsdatum);
    rahmen.Spaltenkoepfe = [&] {
        rahmen.RechtsText(100, 49, "Bestand per");
        rahmen.RechtsText(122, 21, DatumText(m.Eroeffnungsdatum));
        rahmen.RechtsText(144, 21, DatumText(m.Buchungsdatum));
        rahmen.RechtsText(190, 43, "V e r \xE4 n d e r u n g");
        rahmen.Zeilenende();
        rahmen.RechtsText(122, 21, "Aktiven");
        rahmen.RechtsText(144, 21, "Aktiven");
        rahmen.RechtsText(168, 21, "Zuwachs");
        rahmen.RechtsText(190, 21, "Abgang");
    };
    rahmen.Titelblock();

    double bestandTotal = 0, saldoTotal = 0;
    char letzterTyp = kontotyp::Titel;
    tKontenleser leser;
    tKonto k;
    int32_t position = 0;
    while (!BerichtAbbrechen(prn) && leser.Naechster(k, position)) {
        if (k.Kontoart > kontoart::Konto)
            break;
        if (!IstBilanzkategorie(k.Kategorie))
            continue;
        // Summed ahead of the group filter, so that "1Z0" gets the same totals as "100". The signs
        // stay as stored here; only the printed lines turn them.
        if (k.Kontotyp == kontotyp::Normal) {
            bestandTotal += k.Bestand;
            saldoTotal += k.Saldo;
        }
        if (nurGruppen && !IstGruppe(k.Kontotyp))
            continue;
        KontenzeileBeginnen(rahmen, letzterTyp, k.Kontotyp);
        const std::string name = KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2);
        if (k.Kontotyp == kontotyp::Titel) {
            prn.Text(15, 100, name);
        } else {
            // Must come before the amounts are used: it replaces Bestand and Saldo in k by the
            // sums of the members.
            if (IstGruppe(k.Kontotyp))
                GruppensummenBilden(k, position);
            // With the sign turned, a Bestand of -500 and a Saldo of -700 print as 500 and 700,
            // and the change of 200 goes under Zuwachs.
            const double vorzeichen = VorzeichenUmgekehrt(k.Kategorie) ? -1 : 1;
            const double anfang = vorzeichen * k.Bestand;
            const double ende = vorzeichen * k.Saldo;
            const double veraenderung = ende - anfang;
            prn.Text(15, 19, k.Nummer);
            prn.Text(34, 66 + QuerVersatz, name);
            rahmen.RechtsBetrag(122, 21, anfang);
            rahmen.RechtsBetrag(144, 21, ende);
            // IstNull keeps a tiny negative rounding remainder out of the Abgang column.
            if (veraenderung >= 0 || IstNull(veraenderung))
                rahmen.RechtsBetrag(168, 21, veraenderung);
            else
                rahmen.RechtsBetrag(190, 21, -veraenderung);
        }
        rahmen.Zeilenende();
        letzterTyp = k.Kontotyp;
    }
    leser.Beenden();

    // When both totals count as zero, the Saldo line is left out together with its rule.
    if (!IstNull(bestandTotal) || !IstNull(saldoTotal)) {
        rahmen.SeitenwechselBei(10);
        prn.Text(34, 50, "Saldo");
        rahmen.RechtsBetrag(122, 21, bestandTotal);
        rahmen.RechtsBetrag(144, 21, saldoTotal);
        rahmen.Zeilenende();
        rahmen.Linie();
        rahmen.Zeilenende();
    }
    rahmen.Berichtsende();
}
