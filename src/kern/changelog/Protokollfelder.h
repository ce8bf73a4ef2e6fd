// What an entry of the change log says, in readable form: the record it
// names and the record's fields before and after the change, for the
// report of the log.
//
// A record is told by its length and the file it belongs to: a booking
// (172 bytes), an account or a VAT code (192 bytes, told apart by the
// record's kind) or the client master (240 bytes). A change shows only the
// fields that differ; an entry or a deletion (one side empty) shows all.
#pragma once

#include <string>
#include <vector>

#include "changelog/Protokoll.h"

// One field of a record: its German name and its value before and after
// the change (empty where that side has none). Windows-1252.
struct tProtokollfeld {
    std::string Name, Vorher, Nachher;
};

// The record an entry names, as a bookkeeper would call it ("Buchung vom
// 12.03.2027, Beleg 41", "Konto 1000", "Mwst-Code V76", "Mandantenstamm");
// for "Nicht ausgeführt" the entry it names ("zu Eintrag 5"), for
// "Bruchstück" the bytes it names. Empty when the entry names no record.
// Windows-1252.
std::string ProtokollSatzText(const tProtokolleintrag& e);

// The fields of the entry's record before and after, in record order:
// those that differ for a change, all for an entry or a deletion; for
// "Protokoll begonnen" the size of each of the three files.
std::vector<tProtokollfeld> ProtokollFelder(const tProtokolleintrag& e);
