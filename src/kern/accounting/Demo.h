// A demo client: the books of a small Swiss trading firm with a chart of
// accounts (title and group lines, Aktiv, Passiv, Aufwand, Ertrag, the
// collective account), three VAT codes and a year of bookings, every one
// posted through Buchen so that the balances are right.
#pragma once

#include <cstdint>
#include <string>

struct tDemoVorgaben {
    int32_t buchungen = 400;      // bookings over the year
    int32_t konten = 0;           // accounts in all; 0: the chart as it stands (about 60)
    int jahr = 0;                 // the accounting year; 0: the current year
    uint32_t saat = 1997;         // seed of the chosen amounts and accounts
    bool ueberschreiben = false;  // an existing Demo.MA, .KT or .JO may be replaced
};

// The first of "Demo.MA", "Demo.KT", "Demo.JO" that exists in the folder
// (its path), or an empty text when none does.
std::string DemoVorhanden(const std::string& ordner);

// Creates the demo client "Demo.MA", "Demo.KT", "Demo.JO" in the folder
// (made when missing, with the folders above it) and leaves it open. The
// header's next automatic document number follows the last one that the
// bookings use. Refuses when one of the three files exists, unless
// ueberschreiben is set, and a demo client that another program holds
// (client/Mandantsperre.h) even then. The files are built under other names and take
// the place of the old ones only when complete and flushed; a creation that
// fails leaves the old files as they were and nothing of its own, unless it
// fails while it replaces them, once the old header is gone: then the new
// client stays ready beside them, and the next creation puts it in place
// (as after a creation that was cut short). A full disk is told as such,
// naming the file of the demo client. Returns an empty text, or a German
// message saying what failed.
std::string DemoAnlegen(const std::string& ordner, const tDemoVorgaben& vorgaben);
