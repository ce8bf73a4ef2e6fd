// The reports on the expense and income accounts that set the year against
// its budget and the year before: the running account ("200"), its summary
// of the level-A groups ("2Z0"), the budget of the coming year ("2V0") and
// the budget comparison ("2BV").
//
// Amounts are stored debit-positive. In the running account every amount
// stands on one side of its column pair: a debit amount under "Aufwand", a
// credit amount turned positive under "Ertrag"; a zero goes where the
// account's category normally books.
#pragma once

#include <string>

class tBerichtsrahmen;

// Running account ("200"; "2Z0" prints only the level-A groups, each with
// its balance line; "2V0" shows next year's budget in the first column
// pair): per account the current amount, the budget and the previous year,
// each in an expense and an income column, then the sums, the balance line
// "Saldo" and the line "Total". Composes into the started composition of
// rahmen and ends it.
void LaufendeRechnungAusgeben(tBerichtsrahmen& rahmen, const std::string& code);

// Budget comparison ("2BV"): per account its amount and budget (income
// turned positive), the deviation and the deviation in percent of the
// budget; no totals.
void BudgetvergleichAusgeben(tBerichtsrahmen& rahmen, const std::string& code);

// True when an amount of an account of category kategorie stands on the
// expense side: a debit amount, or zero in a category with an odd code, one
// whose amounts are not shown with the sign reversed.
bool AufwandSeite(double betrag, char kategorie);

// The deviation of betrag from budget in percent of the budget; 100 when
// the budget is zero, 0 when there is no deviation.
double AbweichungProzent(double betrag, double budget);
