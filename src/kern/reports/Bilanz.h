// The balance sheet and income statement ("bil", "er") and the stock
// accounts ("100", "1Z0"): the accounts of the open client read straight
// from the account file in key order, with their balances, the group lines
// with the totals of the accounts they head, and the report's totals.
#pragma once

#include <string>

class tBerichtsrahmen;

// Balance sheet ("bil": Aktiv and Passiv accounts, per the latest booking
// date) or income statement ("er": Aufwand and Ertrag, from the opening to
// the latest booking date): each balance in a debit or a credit column,
// the two totals, the balancing line "Saldo" and the line "Total". Composes
// into the started composition of rahmen and ends it.
void BilanzAusgeben(tBerichtsrahmen& rahmen, const std::string& code);

// Stock accounts ("100"; "1Z0" prints the group lines only): opening
// balance, balance and their change, Passiv accounts with the sign turned,
// an increase under "Zuwachs", a decrease under "Abgang"; the totals of all
// accounts in the line "Saldo".
void BestandesrechnungAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
