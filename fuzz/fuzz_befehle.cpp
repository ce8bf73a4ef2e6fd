// Fuzz target: arbitrary command lines, composed for the screen as
// "fibu --befehle" composes a file (lines that would begin or end another
// output are left out), then the pages of the recorded journal drawn as the
// preview and the printer draw them:
//  - a page looks the same whichever page was shown before it;
//  - printing the page shown and printing the range of that one page draw
//    the same;
//  - the zoom changes, a printout of all pages, and the printout that
//    closes the window.
// The surfaces (Fuzzflaeche.h) check that every position stays on the
// composer's range.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fuzzflaeche.h"
#include "printing/Aufbereiter.h"
#include "printing/Befehle.h"

namespace {

[[noreturn]] void verschieden(const char* was, int32_t seite, const std::vector<std::string>& a,
                              const std::vector<std::string>& b)
{
    std::fprintf(stderr, "fuzz_befehle: %s, Seite %d\n", was, int(seite));
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string& x = i < a.size() ? a[i] : "(nichts)";
        const std::string& y = i < b.size() ? b[i] : "(nichts)";
        if (x != y) {
            std::fprintf(stderr, "  Aufruf %zu: \"%s\" gegen \"%s\"\n", i, x.c_str(), y.c_str());
            break;
        }
    }
    std::abort();
}

std::vector<std::string> mitschreiben(Fuzzflaeche& f, const std::function<void()>& schritt)
{
    f.aufrufe.clear();
    f.notieren = true;
    schritt();
    f.notieren = false;
    return std::move(f.aufrufe);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    Fuzzflaeche vorschau{"Vorschau", 96, 794, 1123};
    Fuzzflaeche temp{"TempPrn", 300, 2400, 3300};
    Fuzzdrucker drucker;
    tAufbereiterUmgebung umgebung;
    umgebung.Vorschau = &vorschau;
    umgebung.TempPrn = &temp;
    umgebung.Drucker = &drucker;
    umgebung.NeuesJournal = [] { return std::make_unique<Fuzzjournal>(); };
    TAufbereiter prn(umgebung);
    prn.Title = "Fuzz";

    prn.BeginOutput(false);
    std::istringstream ein(std::string(reinterpret_cast<const char*>(daten), groesse));
    std::string zeile;
    while (BefehlszeileLesen(ein, zeile)) {
        std::string_view rest;
        const std::string wort = Schluesselwort(zeile, prn.Separator, rest);
        if (wort == "begin" || wort == "end")
            continue;
        prn.Command(zeile);
        // The reports ask for the lines left after their steps.
        prn.LinesLeft();
    }
    prn.EndOutput();

    const int32_t seiten = prn.PageCount;
    std::set<int32_t> auswahl{1, 2, seiten / 2, seiten};
    for (int32_t k : auswahl) {
        if (k < 1 || k > seiten)
            continue;
        prn.SeiteZeigen(1);
        const auto nachErster = mitschreiben(vorschau, [&] { prn.SeiteZeigen(k); });
        prn.SeiteZeigen(seiten);
        const auto nachLetzter = mitschreiben(vorschau, [&] { prn.SeiteZeigen(k); });
        if (nachErster != nachLetzter)
            verschieden("die Seite sieht nach der ersten anders aus als nach der letzten", k, nachErster, nachLetzter);

        const auto gezeigte =
            mitschreiben(drucker.job, [&] { prn.PrintJournal(TAufbereiter::tDruckbereich::AktuelleSeite, 0, 0, 1); });
        const auto bereich =
            mitschreiben(drucker.job, [&] { prn.PrintJournal(TAufbereiter::tDruckbereich::VonBis, k, k, 1); });
        if (gezeigte != bereich)
            verschieden("der Druck der gezeigten Seite und der Druck von ihr bis zu ihr sind verschieden", k, gezeigte,
                        bereich);
    }

    prn.ZoomAnwenden(2.0);
    prn.ZoomAnwenden(0.25);
    prn.ZoomAnwenden(1.0);
    prn.PrintJournal(TAufbereiter::tDruckbereich::Alle, 0, 0, 1);
    prn.PrintJournal(TAufbereiter::tDruckbereich::VonBis, 2, 0, 1);
    prn.AlleSeitenDrucken();
    return 0;
}
