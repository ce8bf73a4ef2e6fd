// Fuzz target: an arbitrary file (SZDD-compressed or not) copied as one
// file of a client by the client copy (MandantKopieren), which expands an
// SZDD file on the way (SzddExpandieren through libmspack). The input is
// the source's account file; its header file and journal are small fixed
// files. The target client exists with other contents.
//  - A copy that refuses leaves the target's three files as they were and
//    nothing of its own ("-neu", "-alt") beside them.
//  - A file without the SZDD mark is copied byte for byte, and never
//    refused.
//  - An SZDD file that is taken yields exactly the length its header
//    announces, and the bytes that the format, written out plainly in
//    Szdd.h, gives; one whose header is valid and whose data give that
//    length is taken.
// The source's files stay as they were.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Fuzzhilfen.h"
#include "Szdd.h"
#include "exchange/Expansion.h"
#include "exchange/Mandantkopie.h"

using namespace fuzzhilfen;

namespace {

std::string ordner;
const std::string kopfQuelle = "Kopf der Quelle\n", journalQuelle = "Journal der Quelle\n";
const std::string alt[3] = {"alter Kopf", "alte Konten", "altes Journal"};
constexpr const char* endungen[3] = {"MA", "KT", "JO"};

int ohneSync(int) { return 0; }

std::string quelle(int i) { return ordner + "/Q." + endungen[i]; }
std::string ziel(int i) { return ordner + "/Z." + endungen[i]; }

[[noreturn]] void verletzt(const std::string& was, const std::string& fehler = {})
{
    std::fprintf(stderr, "fuzz_expansion: %s\n", was.c_str());
    if (!fehler.empty())
        std::fprintf(stderr, "  Fehler der Kopie: %s\n", fehler.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ordner = OrdnerAnlegen("expansion");
    kopierSys.fdatasync = ohneSync;
    kopierSys.fsync = ohneSync;
    std::atexit([] { OrdnerEntfernen(ordner); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const std::string eingabe(reinterpret_cast<const char*>(daten), groesse);
    DateiSchreiben(quelle(0), kopfQuelle);
    DateiSchreiben(quelle(1), eingabe);
    DateiSchreiben(quelle(2), journalQuelle);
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

    for (int i = 0; i < 3; ++i) {
        if (DateiDa(KopieNeuName(ziel(i))) || DateiDa(KopieAltName(ziel(i))))
            verletzt(std::string("neben Z.") + endungen[i] + " blieb eine Datei der Kopie liegen", fehler);
    }
    if (DateiLesen(quelle(0)) != kopfQuelle || DateiLesen(quelle(1)) != eingabe ||
        DateiLesen(quelle(2)) != journalQuelle)
        verletzt("die Kopie hat die Quelle verändert", fehler);

    const bool istSzdd = IstSzdd(daten, groesse);
    const bool kopfGueltig = szdd::KopfGueltig(eingabe);
    const std::string erwartet = istSzdd ? (kopfGueltig ? szdd::Entpacken(eingabe) : std::string()) : eingabe;
    const bool nehmbar = !istSzdd || (kopfGueltig && erwartet.size() == szdd::KopfLaenge(eingabe));

    if (!genommen) {
        for (int i = 0; i < 3; ++i)
            if (DateiLesen(ziel(i)) != alt[i])
                verletzt(std::string("eine Kopie, die fehlschlug, hat Z.") + endungen[i] + " verändert", fehler);
        if (nehmbar)
            verletzt(istSzdd ? "eine gültige SZDD-Datei wurde abgelehnt" : "eine Kopie ohne Expansion schlug fehl",
                     fehler);
        return 0;
    }
    if (DateiLesen(ziel(0)) != kopfQuelle || DateiLesen(ziel(2)) != journalQuelle)
        verletzt("Kopf oder Journal wurden nicht Byte für Byte kopiert");
    const std::string kopie = DateiLesen(ziel(1));
    if (!istSzdd && kopie != eingabe)
        verletzt("eine Datei ohne SZDD-Kennung wurde nicht Byte für Byte kopiert");
    if (istSzdd && !kopfGueltig)
        verletzt("eine SZDD-Datei mit unlesbarem Kopf wurde genommen");
    if (istSzdd && kopie.size() != szdd::KopfLaenge(eingabe))
        verletzt("die Expansion ergab " + std::to_string(kopie.size()) + " statt " +
                 std::to_string(szdd::KopfLaenge(eingabe)) + " Bytes");
    if (istSzdd && kopie != erwartet)
        verletzt("die Expansion ergab andere Bytes als das Format sagt");
    return 0;
}
