/*
 * Lays out the running account and the budget comparison as printed tables of the expense and
 * income accounts. Both reports set the shared period, install their column headings in the frame,
 * print the title block and then read the accounts one after another, printing a row for an
 * account and computing a group's sums when its row comes up. The running account also adds up
 * three expense and income pairs along the way and closes with a balance and a total. The
 * comparison keeps no sums. Headings have to be installed before the title block, and the
 * composition is ended last.
 */
#include "reports/Laufend.h"

#include <algorithm>
#include <cstdio>

#include "accounting/Betraege.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Kontenliste.h"

namespace {

// The three column pairs of the running account: the current amount (or
// next year's budget), the budget, the previous year. Pair i has its
// expense column at 90 + 40 i mm and its income column 20 mm further right.
constexpr int Paare = 3;
// For i = 2 the pair stands at 170 and 190. Neighbouring columns are 20 apart, 1 more than
// Spaltenbreite, so adjacent amounts keep a gap.
int32_t aufwandSpalte(int i) { return 90 + 40 * i; }
int32_t ertragSpalte(int i) { return 110 + 40 * i; }
constexpr int32_t Spaltenbreite = 19;

// Expense and income sums of the three pairs: the report's totals, or the
// sums of one group.
struct tPaarsummen {
    double Aufwand[Paare] = {0, 0, 0};
    double Ertrag[Paare] = {0, 0, 0};

    // A debit amount adds to the expense sum, a credit amount (turned
    // positive) to the income sum.
    void Addieren(int i, double betrag)
    {
        // An amount of -250 raises the income sum by 250, so both sums stay positive or zero. A
        // zero changes neither.
        if (betrag > 0)
            Aufwand[i] += betrag;
        else if (betrag < 0)
            Ertrag[i] -= betrag;
    }
    // Income minus expense.
    double Saldo(int i) const { return Ertrag[i] - Aufwand[i]; }
};

// The common start of the four reports: the period from the opening date
// to the latest booking.
void periodeSetzen(const tMandant& m)
{
    // Writes the shared selection and period text, so a caller runs this before it composes the
    // title block.
    Berichtsauswahl.VonDatum = Schluesseldatum(m.Eroeffnungsdatum, Datumsbreite);
    Berichtsauswahl.BisDatum = Schluesseldatum(m.Buchungsdatum, Datumsbreite);
    Periodentext = DatumText(m.Eroeffnungsdatum) + " - " + DatumText(m.Buchungsdatum);
}

// The reports read the expense and income accounts only.
bool erfolgskonto(const tKonto& k) { return IstErfolgskategorie(k.Kategorie); }

std::string jahrText(int jahr)
{
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%04d", jahr);
    return puffer;
}

// The six sums of a pair table in their columns.
void summenZeigen(tBerichtsrahmen& rahmen, const tPaarsummen& s)
{
    for (int i = 0; i < Paare; ++i) {
        rahmen.RechtsBetrag(aufwandSpalte(i), Spaltenbreite, s.Aufwand[i]);
        rahmen.RechtsBetrag(ertragSpalte(i), Spaltenbreite, s.Ertrag[i]);
    }
}

// The balance line on the next line: per pair income minus expense, a
// surplus of income under "Aufwand", a surplus of expense under "Ertrag".
void saldozeile(tBerichtsrahmen& rahmen, const tPaarsummen& s)
{
    // Ends the line the caller has left open. After a line that is already ended, this leaves an
    // empty line above the balance.
    rahmen.Zeilenende();
    rahmen.prn.Text(32, 30, "Saldo");
    for (int i = 0; i < Paare; ++i) {
        const double saldo = s.Saldo(i);
        // With income 500 and expense 400 the balance of 100 goes under "Aufwand", which brings
        // both columns to 500. The IstNull test keeps a tiny negative rounding remainder from
        // counting as a surplus of expense.
        if (saldo >= 0 || IstNull(saldo))
            rahmen.RechtsBetrag(aufwandSpalte(i), Spaltenbreite, saldo);
        else
            rahmen.RechtsBetrag(ertragSpalte(i), Spaltenbreite, -saldo);
    }
}

}  // namespace

bool AufwandSeite(double betrag, char kategorie)
{
    if (betrag > 0)
        return true;
    if (betrag < 0)
        return false;
    // Only a zero gets here; its sign says nothing, so the category decides the side.
    return !VorzeichenUmgekehrt(kategorie);
}

double AbweichungProzent(double betrag, double budget)
{
    const double abweichung = betrag - budget;
    // Tested before the budget: amount and budget both zero give 0, not 100. An amount of 1200
    // against a budget of 1000 gives 200 / 1000 * 100 = 20.
    if (IstNull(abweichung))
        return 0;
    if (IstNull(budget))
        return 100;
    return abweichung / budget * 100;
}

void LaufendeRechnungAusgeben(tBerichtsrahmen& rahmen, const std::string& code)
{
    TAufbereiter& prn = rahmen.prn;
    const tMandant m = tMandant::Lesen(ManPuffer);
    // The second character of the code picks the variant; a shorter code gives the plain running
    // account.
    const bool zusammenzug = code.size() > 1 && code[1] == 'Z';
    const bool voranschlag = code.size() > 1 && code[1] == 'V';
    periodeSetzen(m);
    int jahr = 0, monat = 0, tag = 0;
    DatumDekodieren(m.Buchungsdatum, jahr, monat, tag);
    rahmen.Grundgroesse = 8;
    // The headings capture jahr and voranschlag by reference, so they may be composed only while
    // this function runs. With a latest booking in 2023 the pairs are headed 2023, 2023 and 2022,
    // or 2024, 2023 and 2022 for the coming budget.
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(95 + QuerVersatz, 0,
                 (voranschlag ? "Voranschlag " + jahrText(jahr + 1) : "Rechnung " + jahrText(jahr)));
        prn.Text(135 + QuerVersatz, 0, "Voranschlag " + jahrText(jahr));
        prn.Text(175 + QuerVersatz, 0, "Rechnung " + jahrText(jahr - 1));
        rahmen.Zeilenende();
        for (int i = 0; i < Paare; ++i) {
            rahmen.RechtsText(aufwandSpalte(i), Spaltenbreite, "Aufwand");
            rahmen.RechtsText(ertragSpalte(i), Spaltenbreite, "Ertrag");
        }
    };
    rahmen.Titelblock();

    tPaarsummen summen;
    char letzterTyp = kontotyp::Titel;
    tKontenleser leser;
    tKonto k;
    int32_t position = 0;
    // Cancelling ends the loop before another account is read, but the reader is still closed and
    // the report still ended below.
    while (!BerichtAbbrechen(prn) && leser.Naechster(k, position)) {
        // Stopping here instead of skipping relies on the accounts arriving in ascending order of
        // Kontoart.
        if (k.Kontoart > kontoart::Konto2)
            break;
        if (!erfolgskonto(k))
            continue;
        const double betraege[Paare] = {voranschlag ? k.BudgetZukunft : k.Saldo, k.Budget, k.Vorjahr};
        // Groups stay out of the totals, since they repeat the amounts of their accounts. The
        // adding comes before the summary's skip below, so the summary's total still covers the
        // accounts it does not print.
        if (k.Kontotyp == kontotyp::Normal || k.Kontotyp == kontotyp::Zwei)
            for (int i = 0; i < Paare; ++i)
                summen.Addieren(i, betraege[i]);
        if (zusammenzug && k.Kontotyp != kontotyp::GruppeA)
            continue;
        KontenzeileBeginnen(rahmen, letzterTyp, k.Kontotyp);
        if (k.Kontotyp == kontotyp::Titel) {
            prn.Text(15, 100, KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2));
            rahmen.Zeilenende();
            letzterTyp = k.Kontotyp;
            continue;
        }
        prn.Text(15, 19, k.Nummer);
        // Portrait has no room for the whole name: its second line goes
        // below the first.
        if (prn.Landscape)
            prn.Text(32, 38 + QuerVersatz, KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2));
        else
            prn.Text(32, 38, k.Bezeichnung1);
        tPaarsummen gruppe;
        if (IstGruppe(k.Kontotyp)) {
            // Has to run before the column sums are read. A group shows both its debit and its
            // credit sum, whereas a single account fills one side of each pair.
            GruppensummenBilden(k, position);
            const tBetrType* spalten[Paare] = {voranschlag ? cBetrBZ : cBetrag, cBetrB, cBetrVJ};
            for (int i = 0; i < Paare; ++i) {
                gruppe.Aufwand[i] = spalten[i]->Soll;
                gruppe.Ertrag[i] = spalten[i]->Haben;
            }
            summenZeigen(rahmen, gruppe);
        } else {
            for (int i = 0; i < Paare; ++i) {
                if (AufwandSeite(betraege[i], k.Kategorie))
                    rahmen.RechtsBetrag(aufwandSpalte(i), Spaltenbreite, betraege[i]);
                else
                    rahmen.RechtsBetrag(ertragSpalte(i), Spaltenbreite, -betraege[i]);
            }
        }
        rahmen.Zeilenende();
        if (!prn.Landscape && !k.Bezeichnung2.empty()) {
            prn.Text(32, 38, k.Bezeichnung2);
            rahmen.Zeilenende();
        }
        if (zusammenzug) {
            saldozeile(rahmen, gruppe);
            prn.NewLine();
            prn.NewLine();
        }
        letzterTyp = k.Kontotyp;
    }
    leser.Beenden();

    rahmen.SeitenwechselBei(10);
    rahmen.Linie();
    rahmen.Zeilenende();
    bool ausgeglichen = true;
    for (int i = 0; i < Paare; ++i)
        ausgeglichen = ausgeglichen && IstNull(summen.Saldo(i));
    // The sums and the balance line appear when at least one pair is out of balance. The summary
    // leaves them out, having printed a balance under each group.
    if (!zusammenzug && !ausgeglichen) {
        summenZeigen(rahmen, summen);
        saldozeile(rahmen, summen);
        rahmen.Zeilenende();
        rahmen.Linie();
        rahmen.Zeilenende();
    }
    prn.Text(32, 38, "Total");
    for (int i = 0; i < Paare; ++i) {
        // The larger side is the total of both columns, because the balance line makes up the
        // difference on the smaller one: 400 and 500 both close at 500.
        const double total = std::max(summen.Aufwand[i], summen.Ertrag[i]);
        rahmen.RechtsBetrag(aufwandSpalte(i), Spaltenbreite, total);
        rahmen.RechtsBetrag(ertragSpalte(i), Spaltenbreite, total);
    }
    rahmen.Zeilenende();
    rahmen.Linie();
    rahmen.Berichtsende();
}

void BudgetvergleichAusgeben(tBerichtsrahmen& rahmen, const std::string&)
{
    TAufbereiter& prn = rahmen.prn;
    const tMandant m = tMandant::Lesen(ManPuffer);
    periodeSetzen(m);
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(15, 20, "Konto Nr.");
        prn.Text(35, 80, "Bezeichnung");
        rahmen.RechtsText(115, 24, "Betrag");
        rahmen.RechtsText(140, 24, "Budget");
        rahmen.RechtsText(165, 24, "Abweichung");
        rahmen.RechtsText(190, 24, "Abweich. %");
    };
    rahmen.Titelblock();

    char letzterTyp = kontotyp::Titel;
    tKontenleser leser;
    tKonto k;
    int32_t position = 0;
    while (!BerichtAbbrechen(prn) && leser.Naechster(k, position)) {
        if (k.Kontoart > kontoart::Konto2)
            break;
        if (!erfolgskonto(k))
            continue;
        KontenzeileBeginnen(rahmen, letzterTyp, k.Kontotyp);
        const std::string name = KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2);
        if (k.Kontotyp == kontotyp::Titel) {
            prn.Text(15, 100, name);
        } else {
            // A group compares the net sums of its accounts.
            if (IstGruppe(k.Kontotyp))
                GruppensummenBilden(k, position);
            // Turns income positive in amount and budget alike: a stored -500 against -450 becomes
            // 500 against 450, a deviation of 50. The group sums must be formed before k.Saldo and
            // k.Budget are read.
            const double vorzeichen = VorzeichenUmgekehrt(k.Kategorie) ? -1 : 1;
            const double betrag = vorzeichen * k.Saldo;
            const double budget = vorzeichen * k.Budget;
            const std::string prozent = BetragListe(AbweichungProzent(betrag, budget)) + "%";
            prn.Text(15, 20, k.Nummer);
            prn.Text(35, 80 + QuerVersatz, name);
            rahmen.RechtsBetrag(115, 24, betrag);
            rahmen.RechtsBetrag(140, 24, budget);
            rahmen.RechtsBetrag(165, 24, betrag - budget);
            // If the conversion yields no value, the unconverted text is printed.
            rahmen.RechtsText(190, 24, Utf8NachAnsi(prozent).value_or(prozent));
        }
        rahmen.Zeilenende();
        letzterTyp = k.Kontotyp;
    }
    leser.Beenden();

    rahmen.Linie();
    rahmen.Berichtsende();
}
