// A second program for the tests of programs at once on one client: it
// opens the client to work in it, as the booking window does, and books.
//
//   fibu_buchungshelfer KUNDE.MA ANZAHL [--halten] [--pause MS] [--wechseln]
//
// It prints "gehalten" once it holds the client, then for every booking
// that BuchungEingeben confirms "gebucht NUMMER" (the booking number), each
// line flushed at once, and "fertig" after the last one. With --halten it
// keeps the client open until its standard input ends; with --pause it
// waits MS milliseconds after each booking, as a user between two. Booking i (1 to
// ANZAHL) goes from account 1000 to account 3000 with the amount i.00, on a
// day of 1997 and with the text "Helfer i". Exit 0; 1 when the client was
// not opened (the reason on standard error); 2 when a booking was refused.
// With --wechseln every second booking is followed by a change of the
// booking just entered (another day, the text "Geändert i"), printed as
// "geaendert NUMMER", and every fourth by its deletion ("geloescht
// NUMMER").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "accounting/Betraege.h"
#include "booking/Buchung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "records/Satzarten.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("Aufruf: fibu_buchungshelfer KUNDE.MA ANZAHL [--halten] [--pause MS]\n", stderr);
        return 1;
    }
    const int anzahl = std::atoi(argv[2]);
    bool halten = false, wechseln = false;
    int pause = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--halten")
            halten = true;
        else if (a == "--wechseln")
            wechseln = true;
        else if (a == "--pause" && i + 1 < argc)
            pause = std::atoi(argv[++i]);
    }
    ProgrammnameSetzen("fibu_buchungshelfer");
    BetraegeErzeugen();
    Basisname = argv[1];
    if (!MandantOeffnen(tZugriff::Schreiben)) {
        std::fprintf(stderr, "fibu_buchungshelfer: Der Mandant \"%s\" wurde nicht geöffnet.\n", argv[1]);
        return 1;
    }
    std::printf("gehalten\n");
    std::fflush(stdout);
    if (JournalOeffnen() != dmsOk)
        return 2;
    for (int i = 1; i <= anzahl; ++i) {
        tBuchungsEingabe e;
        char datum[16];
        std::snprintf(datum, sizeof datum, "%02d.%02d.1997", 1 + i % 28, 1 + i % 12);
        e.Datum = datum;
        e.Soll = "1000";
        e.Haben = "3000";
        e.Betrag = std::to_string(i) + ".00";
        e.Text = "Helfer " + std::to_string(i);
        if (const int16_t r = BuchungEingeben(e); r != dmsOk) {
            std::fprintf(stderr, "fibu_buchungshelfer: Buchung %d abgelehnt (%d)\n", i, int(r));
            return 2;
        }
        const int nummer = int(tBuchung::Lesen(JouDatei[JouHaupt].Puffer).Nummer);
        std::printf("gebucht %d\n", nummer);
        std::fflush(stdout);
        if (wechseln && i % 2 == 0) {
            std::snprintf(datum, sizeof datum, "%02d.%02d.1997", 1 + (i * 7) % 28, 1 + (i * 5) % 12);
            e.Datum = datum;
            e.Text = "Geändert " + std::to_string(i);
            if (const int16_t r = BuchungAendern(e); r != dmsOk) {
                std::fprintf(stderr, "fibu_buchungshelfer: Änderung %d abgelehnt (%d)\n", i, int(r));
                return 2;
            }
            std::printf("geaendert %d\n", nummer);
            std::fflush(stdout);
        }
        if (wechseln && i % 4 == 0) {
            if (const int16_t r = BuchungLoeschen(); r != dmsOk) {
                std::fprintf(stderr, "fibu_buchungshelfer: Löschen %d abgelehnt (%d)\n", i, int(r));
                return 2;
            }
            std::printf("geloescht %d\n", nummer);
            std::fflush(stdout);
        }
        if (pause > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    std::printf("fertig\n");
    std::fflush(stdout);
    if (halten) {
        std::string zeile;
        while (std::getline(std::cin, zeile)) {
        }
    }
    MandantSchliessen();
    BetraegeFreigeben();
    return 0;
}
