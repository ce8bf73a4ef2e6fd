// The VAT statement ("Mws"): for every VAT code of the client, the gross
// turnover booked with it in the period and the VAT it contains, as input
// tax or output tax, with the two totals.
#pragma once

#include <string>

class tBerichtsrahmen;

void MwstauszugAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
