// Builds the seeds of fuzz_kontenimport (korpus/kontenimport) and
// fuzz_expansion (korpus/expansion: SZDD files, account files, markers of
// a swap), one file per case:
//
//   korpus_austausch KONTENORDNER EXPANSIONSORDNER
//
// The account files of the current layout come from the demo client
// (DemoAnlegen, a fixed year and seeds); the DOS records and the SZDD
// files are built byte by byte (Szdd.h), so the seeds come out the same on
// every run.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fuzzhilfen.h"
#include "Szdd.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "records/Satzarten.h"

namespace {

namespace fk = feld::konto;

using Faelle = std::vector<std::pair<std::string, std::string>>;

// The account file of a demo client of that many accounts and that seed.
std::string demoKonten(const std::string& ordner, int32_t konten, uint32_t saat)
{
    tDemoVorgaben v;
    v.buchungen = 12;
    v.konten = konten;
    v.jahr = 2024;
    v.saat = saat;
    v.ueberschreiben = true;
    BetraegeErzeugen();
    const std::string fehler = DemoAnlegen(ordner, v);
    MandantSchliessen();
    BetraegeFreigeben();
    if (!fehler.empty()) {
        std::fprintf(stderr, "korpus_austausch: %s\n", fehler.c_str());
        std::exit(1);
    }
    return fuzzhilfen::DateiLesen(ordner + "/Demo.KT");
}

// A record of the DOS program (132 bytes): key, byte 11, the mark 7,
// category, type, two name lines in its code page.
std::string dosSatz(const std::string& schluessel, char byte11, char kategorie, char typ, const std::string& name1,
                    const std::string& name2)
{
    std::string r(132, '\0');
    r.replace(0, schluessel.size(), schluessel);
    r[11] = byte11;
    r[12] = 7;
    r[13] = kategorie;
    r[14] = typ;
    r.replace(32, name1.size(), name1);
    r.replace(58, name2.size(), name2);
    return r;
}

Faelle kontenFaelle(const std::string& arbeit)
{
    const std::string gleich = demoKonten(arbeit + "/gleich", 10, 1997);
    const std::string mehr = demoKonten(arbeit + "/mehr", 24, 2001);
    const std::string dos = dosSatz("A1", 0, '1', '5', "Gruppe C", "") + dosSatz("11000", 0, '1', '1', "Kasse", "") +
        dosSatz("11020", '*', '1', '2', "Aktiven", "Titel") +
        dosSatz("13000", 0, '3', '3', "Aufw\x84nde \xc4\xcd", "") +
        dosSatz("14000", 0, '4', '4', "\x9c Ertr\x84ge", "Zeile zwei") +
        dosSatz("16000", 0, '7', '1', "1234567890123456789012345\x99", "");
    // The time of entry is the clock's; a fixed one keeps the seed the same.
    std::string journal = fuzzhilfen::DateiLesen(arbeit + "/mehr/Demo.JO");
    for (size_t i = 0; i + tBuchung::Laenge <= journal.size(); i += tBuchung::Laenge)
        satz::schreibeF64(reinterpret_cast<uint8_t*>(journal.data() + i + feld::buchung::Zeitstempel), 739252.5);
    auto satz = [](std::string s, size_t i) { return s.substr(i * tKonto::Laenge, size_t(tKonto::Laenge)); };

    std::string unsortiert = mehr;
    unsortiert.replace(2 * tKonto::Laenge, size_t(tKonto::Laenge), satz(mehr, 3));
    unsortiert.replace(3 * tKonto::Laenge, size_t(tKonto::Laenge), satz(mehr, 2));
    std::string status = mehr;
    status[size_t(2 * tKonto::Laenge + fk::Status)] = 0;
    std::string ohneNull = mehr;
    ohneNull.replace(size_t(2 * tKonto::Laenge + fk::Bezeichnung1), size_t(fk::BezeichnungLaenge),
                     std::string(size_t(fk::BezeichnungLaenge), 'x'));
    std::string dosOhneMarke = dos;
    dosOhneMarke[132 + 12] = 0;

    return {
        {"aktuell_gleich", gleich},
        {"aktuell_mehr", mehr},
        {"aktuell_ein_satz", satz(mehr, 1)},
        {"aktuell_unsortiert", unsortiert},
        {"aktuell_status", status},
        {"aktuell_text_ohne_null", ohneNull},
        {"aktuell_abgeschnitten", mehr.substr(0, mehr.size() - 50)},
        {"aktuell_dann_dos", satz(mehr, 1) + dosSatz("11000", 0, '1', '1', "Kasse", "") + std::string(60, '\0')},
        {"dos_klein", dos},
        {"dos_ein_satz", dosSatz("11000", 0, '1', '1', "Kasse", "")},
        {"dos_ohne_marke", dosOhneMarke},
        {"dos_abgeschnitten", dos.substr(0, dos.size() - 7)},
        {"journal", journal},
        {"kopf", fuzzhilfen::DateiLesen(arbeit + "/mehr/Demo.MA")},
        {"leer", ""},
    };
}

// demo: an account file of a demo client, which the copy takes.
Faelle expansionsFaelle(const std::string& demo)
{
    const std::string text = "Konto 1000 Kasse\nKonto 1010 Post\nKonto 1020 Bank\nKonto 1100 Debitoren\n";
    std::string lang;
    for (int i = 0; i < 300; ++i)
        lang += "Buchung " + std::to_string(i % 17) + " Soll 1000 Haben 3200 Betrag " + std::to_string(i * 7) + "\n";
    const std::string gepackt = szdd::Packen(text);
    // Five spaces out of the ring as it starts: a reference to position 0.
    std::string ring = szdd::Packen("", 7);
    ring += std::string("\x06\x00\x02\x41\x42", 5);
    std::string modus = gepackt;
    modus[8] = 'B';
    return {
        {"nur_literale", szdd::Packen("abcdefgh")},
        {"verweise", gepackt},
        {"verweise_lang", szdd::Packen(lang)},
        {"verweis_in_leeren_ring", ring},
        {"laenge_null", szdd::Packen("", 0)},
        {"abgeschnitten", gepackt.substr(0, gepackt.size() - 9)},
        {"kopf_nennt_mehr", szdd::Packen(text, uint32_t(text.size() + 40))},
        {"kopf_nennt_weniger", szdd::Packen(text, uint32_t(text.size() - 5))},
        {"kopf_abgeschnitten", gepackt.substr(0, 11)},
        {"modus_unbekannt", modus},
        {"kennung_halb", gepackt.substr(0, 6)},
        {"ohne_kennung", text},
        {"leer", ""},
        {"konten", demo},
        {"konten_gepackt", szdd::Packen(demo)},
        {"konten_gepackt_abgeschnitten", szdd::Packen(demo).substr(0, szdd::Packen(demo).size() / 2)},
        // Markers of an interrupted swap beside the target.
        {"marke", "fibu-wechsel 1\nersetzen KT\nersetzen JO\nersetzen MA\nende\n"},
        {"marke_ohne_ende", "fibu-wechsel 1\nersetzen KT\nerset"},
        {"marke_fremd", "fibu-wechsel 1\nentfernen ../KT\nende\n"},
    };
}

bool schreiben(const std::string& ordner, const Faelle& faelle)
{
    ::mkdir(ordner.c_str(), 0755);
    for (const auto& [name, inhalt] : faelle) {
        std::ofstream aus(ordner + "/" + name, std::ios::binary | std::ios::trunc);
        aus.write(inhalt.data(), std::streamsize(inhalt.size()));
        if (!aus) {
            std::fprintf(stderr, "korpus_austausch: %s/%s nicht geschrieben\n", ordner.c_str(), name.c_str());
            return false;
        }
    }
    std::printf("%zu Fälle in %s\n", faelle.size(), ordner.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: korpus_austausch KONTENORDNER EXPANSIONSORDNER\n");
        return 2;
    }
    // The packer is checked against the plain expansion before its files count.
    for (const std::string t : {"abcabcabcabcabc", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "x"})
        if (szdd::Entpacken(szdd::Packen(t)) != t) {
            std::fprintf(stderr, "korpus_austausch: Packen und Entpacken stimmen nicht überein\n");
            return 1;
        }
    char vorlage[] = "/tmp/fibu-korpus-XXXXXX";
    if (!::mkdtemp(vorlage))
        return 1;
    const std::string arbeit = vorlage;
    const Faelle konten = kontenFaelle(arbeit);
    const std::string demo = demoKonten(arbeit + "/expansion", 6, 2024);
    fuzzhilfen::OrdnerEntfernen(arbeit);
    return schreiben(argv[1], konten) && schreiben(argv[2], expansionsFaelle(demo)) ? 0 : 1;
}
