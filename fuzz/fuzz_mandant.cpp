// Fuzz target: a client from three arbitrary files (the framing of
// Rahmen.h), taken through the paths of the program that read them:
//  1. the integrity check of the files as they are (MandantPruefen, with
//     the password asked as the command line asks it);
//  2. opening it as the program does (MandantOeffnen);
//  3. recalculation (NeuBerechnen). A run that fails must leave the three
//     files as they were; one that succeeds, repeated, must change nothing;
//  4. the integrity check of the open client, then closing it.
// The files live in a folder of the target's own (in /dev/shm when there is
// one), rewritten for every input; flushing to disk is left out, it only
// costs time here.
//
// Environment: FIBU_FUZZ_LAUT=1 shows the boxes and the check's reports on
// standard error; FIBU_FUZZ_OHNE_VERGLEICH=1 leaves out the comparison of
// the repeated recalculation, so that a session can look past a known
// finding of it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Fuzzhilfen.h"
#include "Rahmen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "client/Mandant.h"
#include "common/Meldungen.h"
#include "records/Dms.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "shell/Pruefung.h"

namespace {

bool laut = false;
bool vergleichen = true;

// The password dialog: the first entry is "geheim", the second cancels.
class Passwortfenster final : public MandantFenster {
public:
    bool PasswortAbfragen(std::string& eingabe) override
    {
        if (gefragt++ > 0)
            return false;
        eingabe = "geheim";
        return true;
    }
    void MandantNeuAnlegen() override {}

private:
    int gefragt = 0;
};

fuzzhilfen::StilleBoxen boxen;
std::string ordner;
std::string basis;

int ohneSync(int) { return 0; }
int ohneSyncBereich(int, off_t, off_t, unsigned int) { return 0; }

struct Dateien {
    std::string ma, kt, jo;
    bool operator==(const Dateien&) const = default;
};
Dateien dateien()
{
    using fuzzhilfen::DateiLesen;
    // The books, without the log's own fields in the header.
    return {fuzzhilfen::OhneProtokollfelder(DateiLesen(ordner + "/X.MA")), DateiLesen(ordner + "/X.KT"),
            DateiLesen(ordner + "/X.JO")};
}

// Where two states of the files differ: the first differing byte of each
// file that changed, with its record and the offset in the record.
void unterschiede(const Dateien& a, const Dateien& b)
{
    auto datei = [](const char* name, const std::string& x, const std::string& y, size_t laenge) {
        if (x == y)
            return;
        size_t i = 0;
        while (i < x.size() && i < y.size() && x[i] == y[i])
            ++i;
        std::fprintf(stderr, "  X.%s: %zu statt %zu Bytes, erstes anderes Byte %zu (Satz %zu, Stelle %zu)\n", name,
                     y.size(), x.size(), i, i / laenge, i % laenge);
    };
    datei("MA", a.ma, b.ma, tMandant::Laenge);
    datei("KT", a.kt, b.kt, tKonto::Laenge);
    // Each account record that changed, by key, with its figures.
    for (size_t i = 0; i + tKonto::Laenge <= a.kt.size() && i + tKonto::Laenge <= b.kt.size(); i += tKonto::Laenge) {
        if (a.kt.compare(i, tKonto::Laenge, b.kt, i, tKonto::Laenge) == 0)
            continue;
        for (const std::string* kt : {&a.kt, &b.kt}) {
            const auto* k = reinterpret_cast<const uint8_t*>(kt->data() + i);
            std::fprintf(stderr, "    Satz %zu \"%s\": Bestand %.17g, Saldo %.17g, %d Buchungen\n", i / tKonto::Laenge,
                         satz::leseText(k, feld::konto::Nummer + feld::konto::NummerLaenge).c_str(),
                         satz::leseF64(k + feld::konto::Bestand), satz::leseF64(k + feld::konto::Saldo),
                         int(satz::leseI32(k + feld::konto::Buchungen)));
        }
    }
    datei("JO", a.jo, b.jo, tBuchung::Laenge);
}

[[noreturn]] void verletzt(const char* was, int16_t code, const Dateien& vorher, const Dateien& nachher)
{
    std::fprintf(stderr, "fuzz_mandant: %s (Ergebnis %d)\n", was, int(code));
    unterschiede(vorher, nachher);
    std::abort();
}

// Lowers the limits of a password hash that the program accepts to the
// least ones, so that checking an entry is cheap; a header whose limits the
// program refuses stays as it is.
void HashVerbilligen(std::string& ma)
{
    namespace fm = feld::mandant;
    if (ma.size() < size_t(tMandant::Laenge))
        return;
    tMandant m = tMandant::Lesen(reinterpret_cast<const uint8_t*>(ma.data()));
    if (m.Kennwort.Verfahren != kennwortArgon2id || !KennwortLesbar(m.Kennwort))
        return;
    const uint32_t durchgaenge = 1, speicherKiB = 8;
    static_assert(fm::KennwortMemlimit == fm::KennwortOpslimit + 4);
    for (int i = 0; i < 4; ++i) {
        ma[size_t(fm::KennwortOpslimit + i)] = char((durchgaenge >> (8 * i)) & 0xFF);
        ma[size_t(fm::KennwortMemlimit + i)] = char((speicherKiB >> (8 * i)) & 0xFF);
    }
}

void berichten(const char* titel, const tPruefergebnis& e)
{
    if (!laut)
        return;
    std::fprintf(stderr, "== %s (Ende %d)\n", titel, e.Code);
    for (const std::string& z : PruefberichtZeilen(e))
        std::fprintf(stderr, "   %s\n", z.c_str());
}

void aufraeumen()
{
    for (const char* e : {"MA", "KT", "JO"}) {
        ::unlink((ordner + "/X." + e).c_str());
        ::unlink((ordner + "/X." + e + "-rueck").c_str());
    }
    // The change log the last input's recalculation began: the next input
    // is a client of its own.
    ::unlink((ordner + "/X.PR").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    laut = std::getenv("FIBU_FUZZ_LAUT") != nullptr;
    vergleichen = std::getenv("FIBU_FUZZ_OHNE_VERGLEICH") == nullptr;
    // The integrity check makes its copies in the folder too.
    ordner = fuzzhilfen::OrdnerAnlegen("mandant");
    basis = ordner + "/X.MA";
    dateiSys.fdatasync = ohneSync;
    dateiSys.fsync = ohneSync;
    dateiSys.sync_file_range = ohneSyncBereich;
    BoxenSetzen(&boxen);
    BetraegeErzeugen();
    // The folder goes when the fuzzer ends (libFuzzer leaves through exit).
    std::atexit([] {
        aufraeumen();
        ::rmdir((ordner + "/tmp").c_str());
        ::rmdir(ordner.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    Rahmen r;
    if (!r.lesen(daten, groesse))
        return 0;
    if (!(r.optionen & Rahmen::HashWieGegeben))
        HashVerbilligen(r.ma);
    aufraeumen();
    fuzzhilfen::DateiSchreiben(ordner + "/X.MA", r.ma);
    fuzzhilfen::DateiSchreiben(ordner + "/X.KT", r.kt);
    fuzzhilfen::DateiSchreiben(ordner + "/X.JO", r.jo);

    {
        Passwortfenster fenster;
        MandantFensterSetzen(&fenster);
        berichten("Prüfung der Dateien", MandantPruefen(basis, true));
        MandantFensterSetzen(nullptr);
    }

    Passwortfenster fenster;
    MandantFensterSetzen(&fenster);
    Basisname = basis;
    if (MandantOeffnen()) {
        const Dateien vorher = dateien();
        const int16_t erste = NeuBerechnen();
        if (erste != dmsOk) {
            if (const Dateien nachher = dateien(); nachher != vorher)
                verletzt("eine Neuberechnung, die fehlschlug, hat die Dateien verändert", erste, vorher, nachher);
        } else {
            const Dateien berechnet = dateien();
            const int16_t zweite = NeuBerechnen();
            const Dateien nachher = dateien();
            if (zweite != dmsOk && vergleichen)
                verletzt("die zweite Neuberechnung schlug fehl", zweite, berechnet, nachher);
            if (nachher != berechnet && vergleichen)
                verletzt("die zweite Neuberechnung hat die Dateien verändert", zweite, berechnet, nachher);
        }
        berichten("Prüfung nach der Neuberechnung", MandantPruefen(basis, false));
    } else if (laut) {
        std::fprintf(stderr, "Der Mandant wurde nicht geöffnet.\n");
    }
    MandantSchliessen();
    MandantFensterSetzen(nullptr);
    return 0;
}
