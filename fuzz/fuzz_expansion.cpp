// Fuzz target: the readers of the client copy.
//
// An input that begins with "fibu-wechsel" is the marker of an interrupted
// swap (client/Mandantdateien.h), laid beside a target client whose new
// files wait beside its old ones; WechselNachholen, what the next opening
// does, must put it right:
//  - it succeeds, and no marker and no "-neu" file is left;
//  - each of the three files is then its old or its new contents, nothing
//    else, and no file of another name appears (the marker names no path).
//
// Any other input is the account file of a source client (its header and
// journal are small valid files) that the client copy (MandantKopieren)
// restores over a target client, expanding it when it is SZDD-compressed
// (SzddExpandieren through libmspack):
//  - A copy that refuses leaves the target's three files as they were and
//    nothing of its own ("-neu", the marker) beside them.
//  - The copy takes exactly the files that an opening takes: a file
//    without the SZDD mark, or an SZDD file whose header is valid and whose
//    data give the announced length, is taken when its bytes (expanded:
//    the bytes that the format, written out plainly in Szdd.h, gives) pass
//    the checks of an account file (client/Satzpruefung.h); a client so
//    copied opens.
// The source's files stay as they were.

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "Fuzzhilfen.h"
#include "Szdd.h"
#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "client/Mandantdateien.h"
#include "client/Satzpruefung.h"
#include "exchange/Expansion.h"
#include "exchange/Mandantkopie.h"
#include "records/Satzarten.h"

using namespace fuzzhilfen;

namespace {

std::string ordner;
StilleBoxen boxen;
std::string kopfQuelle, kopfAlt;
const std::string journalQuelle, kontenAlt = "alte Konten", journalAlt = "altes Journal";
constexpr const char* endungen[3] = {"MA", "KT", "JO"};
const std::string kontenNeu = "neue Konten";

int ohneSync(int) { return 0; }

std::string quelle(int i) { return ordner + "/Q." + endungen[i]; }
std::string ziel(int i) { return ordner + "/Z." + endungen[i]; }

// A header record of a client without a password.
std::string kopf(const char* name)
{
    tMandant m;
    m.Name = name;
    m.Ort = "3011 Bern";
    m.Eroeffnungsdatum = 739252;
    std::string b(tMandant::Laenge, '\0');
    m.Schreiben(reinterpret_cast<uint8_t*>(b.data()));
    return b;
}

[[noreturn]] void verletzt(const std::string& was, const std::string& fehler = {})
{
    std::fprintf(stderr, "fuzz_expansion: %s\n", was.c_str());
    if (!fehler.empty())
        std::fprintf(stderr, "  Meldung: %s\n", fehler.c_str());
    std::abort();
}

std::set<std::string> namen()
{
    std::set<std::string> n;
    if (DIR* d = ::opendir(ordner.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                n.insert(e->d_name);
        ::closedir(d);
    }
    return n;
}

// True when the bytes pass the checks of an account file.
bool kontenTauglich(const std::string& konten)
{
    if (!DateigroesseBefund(tSatzdatei::Konten, int64_t(konten.size())).empty())
        return false;
    std::string befund;
    const int16_t r = SaetzePruefen(
        tSatzdatei::Konten, int64_t(konten.size()),
        [&konten](int64_t stelle, uint8_t* z, int32_t anzahl) -> int32_t {
            const int64_t rest = (int64_t(konten.size()) - stelle) / tKonto::Laenge;
            const int32_t n = int32_t(std::min<int64_t>(anzahl, std::max<int64_t>(rest, 0)));
            std::memcpy(z, konten.data() + stelle, size_t(n) * tKonto::Laenge);
            return n;
        },
        befund);
    return r == 0 && befund.empty();
}

void markeNachholen(const std::string& marke)
{
    const std::string alt[3] = {kopfAlt, kontenAlt, journalAlt};
    const std::string neu[3] = {kopfQuelle, kontenNeu, journalQuelle};
    for (int i = 0; i < 3; ++i) {
        DateiSchreiben(ziel(i), alt[i]);
        DateiSchreiben(WechselNeuName(ziel(i)), neu[i]);
    }
    DateiSchreiben(WechselMarke(ziel(0)), marke);
    std::string fehler;
    if (!WechselNachholen(ziel(0), fehler))
        verletzt("eine Marke wurde nicht nachgeholt", fehler);
    if (std::getenv("FIBU_FUZZ_LAUT"))
        std::fprintf(stderr, "nachgeholt\n");
    std::set<std::string> erwartet;
    for (int i = 0; i < 3; ++i) {
        erwartet.insert(std::string("Z.") + endungen[i]);
        const std::string jetzt = DateiLesen(ziel(i));
        if (jetzt != alt[i] && jetzt != neu[i])
            verletzt(std::string("Z.") + endungen[i] + " ist weder alt noch neu");
    }
    if (namen() != erwartet)
        verletzt("neben dem Mandanten blieb eine Datei liegen oder kam eine hinzu");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ordner = OrdnerAnlegen("expansion");
    kopfQuelle = kopf("Quelle AG");
    kopfAlt = kopf("Alt AG");
    dateiSys.fdatasync = ohneSync;
    dateiSys.fsync = ohneSync;
    BoxenSetzen(&boxen);
    BetraegeErzeugen();
    std::atexit([] { OrdnerEntfernen(ordner); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const std::string eingabe(reinterpret_cast<const char*>(daten), groesse);
    for (const std::string& n : namen())
        std::remove((ordner + "/" + n).c_str());
    if (eingabe.rfind("fibu-wechsel", 0) == 0) {
        markeNachholen(eingabe);
        return 0;
    }
    DateiSchreiben(quelle(0), kopfQuelle);
    DateiSchreiben(quelle(1), eingabe);
    DateiSchreiben(quelle(2), journalQuelle);
    const std::string alt[3] = {kopfAlt, kontenAlt, journalAlt};
    for (int i = 0; i < 3; ++i)
        DateiSchreiben(ziel(i), alt[i]);

    std::string fehler;
    bool genommen = false;
    try {
        MandantKopieren(quelle(0), ziel(0));
        genommen = true;
    } catch (const tKopierfehler& f) {
        fehler = f.what();
    } catch (const std::exception& f) {
        verletzt(std::string("die Kopie warf eine andere Ausnahme: ") + f.what());
    }
    if (std::getenv("FIBU_FUZZ_LAUT"))
        std::fprintf(stderr, "%s\n", genommen ? "kopiert" : fehler.c_str());

    for (int i = 0; i < 3; ++i)
        if (DateiDa(KopieNeuName(ziel(i))))
            verletzt(std::string("neben Z.") + endungen[i] + " blieb eine Datei der Kopie liegen", fehler);
    if (DateiDa(WechselMarke(ziel(0))))
        verletzt("die Marke der Kopie blieb liegen", fehler);
    if (DateiLesen(quelle(0)) != kopfQuelle || DateiLesen(quelle(1)) != eingabe ||
        DateiLesen(quelle(2)) != journalQuelle)
        verletzt("die Kopie hat die Quelle verändert", fehler);

    const bool istSzdd = IstSzdd(daten, groesse);
    const bool kopfGueltig = szdd::KopfGueltig(eingabe);
    const std::string erwartet = istSzdd ? (kopfGueltig ? szdd::Entpacken(eingabe) : std::string()) : eingabe;
    const bool entpackbar = !istSzdd || (kopfGueltig && erwartet.size() == szdd::KopfLaenge(eingabe));
    const bool nehmbar = entpackbar && kontenTauglich(erwartet);

    if (!genommen) {
        for (int i = 0; i < 3; ++i)
            if (DateiLesen(ziel(i)) != alt[i])
                verletzt(std::string("eine Kopie, die fehlschlug, hat Z.") + endungen[i] + " verändert", fehler);
        if (nehmbar)
            verletzt(istSzdd ? "eine gültige SZDD-Datei mit tauglichen Konten wurde abgelehnt"
                             : "taugliche Konten wurden nicht kopiert",
                     fehler);
        return 0;
    }
    if (!nehmbar)
        verletzt(!entpackbar ? "eine SZDD-Datei, die das Format nicht ergibt, wurde genommen"
                             : "Konten, die die Prüfung ablehnt, wurden genommen");
    if (DateiLesen(ziel(0)) != kopfQuelle || DateiLesen(ziel(2)) != journalQuelle)
        verletzt("Kopf oder Journal wurden nicht Byte für Byte kopiert");
    if (DateiLesen(ziel(1)) != erwartet)
        verletzt(istSzdd ? "die Expansion ergab andere Bytes als das Format sagt"
                         : "eine Datei ohne SZDD-Kennung wurde nicht Byte für Byte kopiert");
    Basisname = ziel(0);
    if (!MandantOeffnen())
        verletzt("der kopierte Mandant lässt sich nicht öffnen");
    MandantSchliessen();
    return 0;
}
