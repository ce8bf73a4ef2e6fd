// Fuzz target: an arbitrary file imported as a chart of accounts ("KI")
// into a small valid client, through the function the import dialog calls
// (KontenImportieren). The file is taken as it is: its first record's
// layout (the current one, or the DOS program's with its mark at byte 12)
// decides how the rest is read.
//  - A run that refuses the file or fails leaves the client's three files
//    byte for byte as they were, and no rollback file beside them.
//  - A run that goes through accounts for every source record (inserted or
//    skipped), grows the account file by the records inserted and leaves
//    the header file and the journal as they were.
//  - Either way the client passes the integrity check (MandantPruefen):
//    every record valid, keys in order, balances as recalculation gives
//    them. A VAT code naming an account the client lacks is the source's
//    content, not damage, and is let through.
// The client is the demo client (a fixed year and seed), made once; its
// files are written afresh for every input.
//
// Environment: FIBU_FUZZ_LAUT=1 shows the boxes and the check's report.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Fuzzhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "exchange/Kontenimport.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "shell/Pruefung.h"

using namespace fuzzhilfen;

namespace {

StilleBoxen boxen;
std::string ordner, basis, quelle;

struct Dateien {
    std::string ma, kt, jo;
    bool rueckstand = false;
    bool operator==(const Dateien&) const = default;
};
Dateien vorlage;

Dateien dateien()
{
    // The books, without the log's own fields in the header.
    Dateien d{OhneProtokollfelder(DateiLesen(ordner + "/X.MA")), DateiLesen(ordner + "/X.KT"),
              DateiLesen(ordner + "/X.JO")};
    for (const char* e : {"MA", "KT", "JO"})
        d.rueckstand = d.rueckstand || DateiDa(DmsRueckdatei(ordner + "/X." + e));
    return d;
}

int ohneSync(int) { return 0; }
int ohneSyncBereich(int, off_t, off_t, unsigned int) { return 0; }

void berichten(const tPruefergebnis& p)
{
    for (const std::string& z : PruefberichtZeilen(p))
        std::fprintf(stderr, "   %s\n", z.c_str());
}

[[noreturn]] void verletzt(const std::string& was, const tAustauschErgebnis& e)
{
    std::fprintf(stderr, "fuzz_kontenimport: %s\n  Ergebnis %d, %d eingefügt, %d vorhanden: %s\n", was.c_str(),
                 int(e.Fehler), int(e.Eingefuegt), int(e.Vorhanden), e.Meldung.c_str());
    std::abort();
}

// Findings that an import may leave: a VAT code of the source whose
// account the client lacks.
bool hingenommen(const std::string& befund)
{
    return befund.starts_with("Der Mwst-Code ") || befund.starts_with("Das Mwst-Konto ");
}

// Keeps of the demo chart what the bookings and VAT codes need, so that a
// chart of accounts imported into it brings new keys as well as known ones.
std::string kontenKuerzen(const std::string& kt)
{
    namespace fk = feld::konto;
    const size_t l = size_t(tKonto::Laenge);
    std::set<std::string> mwstKonten;
    for (size_t i = 0; i + l <= kt.size(); i += l)
        if (kt[i + fk::Kontoart] == 'M')
            mwstKonten.insert(satz::leseText(reinterpret_cast<const uint8_t*>(kt.data() + i + feld::mwst::Konto),
                                             feld::mwst::KontoLaenge));
    std::string kurz;
    for (size_t i = 0; i + l <= kt.size(); i += l) {
        const auto* k = reinterpret_cast<const uint8_t*>(kt.data() + i);
        const bool postbar = k[fk::Kontotyp] == '1' && k[fk::Kontoart] != '0' && k[fk::Kontoart] != 'M';
        const bool gebraucht = satz::leseI32(k + fk::Buchungen) != 0 ||
            mwstKonten.count(satz::leseText(k + fk::Nummer, fk::NummerLaenge)) != 0;
        if (!postbar || gebraucht)
            kurz.append(kt, i, l);
    }
    return kurz;
}

void schreibenVorlage()
{
    for (const char* e : {"MA", "KT", "JO"})
        ::unlink(DmsRueckdatei(ordner + "/X." + e).c_str());
    // The client as it was before the first import, without the change log
    // an import begins.
    ::unlink((ordner + "/X.PR").c_str());
    DateiSchreiben(ordner + "/X.MA", vorlage.ma);
    DateiSchreiben(ordner + "/X.KT", vorlage.kt);
    DateiSchreiben(ordner + "/X.JO", vorlage.jo);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ordner = OrdnerAnlegen("kontenimport");
    basis = ordner + "/X.MA";
    quelle = ordner + "/Q.KT";
    dateiSys.fdatasync = ohneSync;
    dateiSys.fsync = ohneSync;
    dateiSys.sync_file_range = ohneSyncBereich;
    BoxenSetzen(&boxen);
    BetraegeErzeugen();

    tDemoVorgaben v;
    v.buchungen = 12;
    v.konten = 10;
    v.jahr = 2024;
    v.saat = 1997;
    if (const std::string fehler = DemoAnlegen(ordner + "/demo", v); !fehler.empty()) {
        std::fprintf(stderr, "fuzz_kontenimport: %s\n", fehler.c_str());
        std::abort();
    }
    MandantSchliessen();
    vorlage = {DateiLesen(ordner + "/demo/Demo.MA"), kontenKuerzen(DateiLesen(ordner + "/demo/Demo.KT")),
               DateiLesen(ordner + "/demo/Demo.JO")};
    schreibenVorlage();
    // The client itself must pass, or every finding would be its own.
    if (const tPruefergebnis p = MandantPruefen(basis, false); p.Code != tPruefergebnis::Stimmt) {
        std::fprintf(stderr, "fuzz_kontenimport: der Demo-Mandant besteht die Prüfung nicht\n");
        berichten(p);
        std::abort();
    }
    std::atexit([] { OrdnerEntfernen(ordner); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    schreibenVorlage();
    DateiSchreiben(quelle, std::string(reinterpret_cast<const char*>(daten), groesse));
    Basisname = basis;
    if (!MandantOeffnen()) {
        std::fprintf(stderr, "fuzz_kontenimport: der Demo-Mandant lässt sich nicht öffnen\n");
        std::abort();
    }
    const tAustauschErgebnis e = KontenImportieren(quelle, "Konten importieren");
    const Dateien offen = dateien();
    MandantSchliessen();
    const Dateien nachher = dateien();
    if (std::getenv("FIBU_FUZZ_LAUT"))
        std::fprintf(stderr, "Ergebnis %d: %s\n", int(e.Fehler), e.Meldung.c_str());

    if (e.Fehler != 0) {
        if (offen != vorlage)
            verletzt("ein Import, der fehlschlug, hat die Dateien verändert", e);
        if (nachher != vorlage)
            verletzt("ein Import, der fehlschlug, hat beim Schliessen die Dateien verändert", e);
        return 0;
    }

    const tKontenLayout layout = KontenLayout(daten, groesse);
    const size_t laenge = layout == tKontenLayout::Dos ? size_t(dosfeld::Laenge) : size_t(tKonto::Laenge);
    if (layout == tKontenLayout::Keines || groesse % laenge != 0)
        verletzt("eine Datei ohne Konten oder mit einem angeschnittenen Satz wurde importiert", e);
    if (size_t(e.Eingefuegt) + size_t(e.Vorhanden) != groesse / laenge)
        verletzt("nicht jeder Satz der Quelle wurde eingefügt oder übersprungen", e);
    if (nachher.ma != vorlage.ma || nachher.jo != vorlage.jo || nachher.rueckstand)
        verletzt("der Import hat den Kopf oder das Journal verändert oder eine Rücksicherung hinterlassen", e);
    if (nachher.kt.size() != vorlage.kt.size() + size_t(e.Eingefuegt) * size_t(tKonto::Laenge))
        verletzt("die Kontendatei ist nicht um die eingefügten Sätze gewachsen", e);

    const tPruefergebnis p = MandantPruefen(basis, false);
    if (std::getenv("FIBU_FUZZ_LAUT"))
        berichten(p);
    if (p.Code == tPruefergebnis::Unlesbar)
        verletzt("der Mandant ist nach dem Import unlesbar", e);
    for (const std::string& b : p.Befunde)
        if (!hingenommen(b)) {
            berichten(p);
            verletzt("der Mandant besteht nach dem Import die Prüfung nicht: " + b, e);
        }
    return 0;
}
