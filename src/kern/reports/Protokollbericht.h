// The change log of the open client ("Pro"): the entries of the period,
// by the time of the change, each with its number, time (local), user,
// program version, operation and the record it names, and below it the
// record's fields before and after (changelog/Protokollfelder.h). A log
// that is damaged prints the entries that can be read and says where the
// reading stopped.
#pragma once

#include <string>

class tBerichtsrahmen;

void ProtokollberichtAusgeben(tBerichtsrahmen& rahmen, const std::string& code);
