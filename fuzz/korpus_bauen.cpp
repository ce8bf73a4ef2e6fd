// Builds the seed clients of fuzz_mandant: small demo clients (8- and
// 6-digit date keys, with and without a password) and damaged variants of
// them, each framed as Rahmen.h says, one file per case.
//
//   korpus_bauen ORDNER    writes ORDNER/NAME for every case
//
// The demo client is made by the program's own creation (DemoAnlegen) with
// a fixed year and seed, so the seeds come out the same on every run.

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Rahmen.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

namespace {

namespace fm = feld::mandant;
namespace fk = feld::konto;
namespace fw = feld::mwst;
namespace fb = feld::buchung;

// Returns the bytes unchanged, since binary mode translates no line ends. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string lesen(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Record i counts from 0, so with records of 100 bytes index 3 starts at byte 300. Nothing is
// checked against the size: the caller keeps i below datei.size() / laenge. The pointer writes
// straight into the string and is void once the string is resized or replaced.
uint8_t* satzBei(std::string& datei, size_t laenge, size_t i)
{
    return reinterpret_cast<uint8_t*>(datei.data()) + i * laenge;
}

// Keeps of the chart what the bookings need: the collective account, the
// VAT codes and their accounts, the accounts booked on, the title and group
// lines. The small seeds run faster; the balances stay right, since an
// account left out was booked on by none.
void kontenKuerzen(Rahmen& r)
{
    // The set is complete before a record is dropped: first both sides of the bookings, then the
    // VAT codes' accounts. The last loop looks the postable accounts up in it.
    std::set<std::string> gebraucht;
    for (size_t i = 0; i < r.jo.size() / tBuchung::Laenge; ++i) {
        const uint8_t* b = satzBei(r.jo, tBuchung::Laenge, i);
        gebraucht.insert(satz::leseText(b + fb::Soll, fb::KontoLaenge));
        gebraucht.insert(satz::leseText(b + fb::Haben, fb::KontoLaenge));
    }
    // VAT codes lie in the same file as the accounts, marked by Kontoart 'M', and each names an
    // account of its own. No booking has to name that account directly, so the journal pass alone
    // could miss it.
    for (size_t i = 0; i < r.kt.size() / tKonto::Laenge; ++i) {
        const uint8_t* k = satzBei(r.kt, tKonto::Laenge, i);
        if (k[fk::Kontoart] == 'M')
            gebraucht.insert(satz::leseText(k + fw::Konto, fw::KontoLaenge));
    }
    std::string kt;
    for (size_t i = 0; i < r.kt.size() / tKonto::Laenge; ++i) {
        const uint8_t* k = satzBei(r.kt, tKonto::Laenge, i);
        // Only a record of Kontotyp '1' that is neither the collective account ('0') nor a VAT
        // code ('M') can be dropped; the others are kept without a look at the set.
        const bool postbar = k[fk::Kontotyp] == '1' && k[fk::Kontoart] != '0' && k[fk::Kontoart] != 'M';
        if (!postbar || gebraucht.count(satz::leseText(k + fk::Nummer, fk::NummerLaenge)))
            kt.append(r.kt, i * tKonto::Laenge, size_t(tKonto::Laenge));
    }
    r.kt = kt;
}

// Creates a demo client in that folder and returns its three files with the chart trimmed and the
// times fixed. The trimming touches only the strings in memory. A failed creation ends the program
// with code 1, so callers have no error to test.
Rahmen demo(const std::string& ordner, int32_t buchungen, int32_t konten)
{
    tDemoVorgaben v;
    v.buchungen = buchungen;
    v.konten = konten;
    v.jahr = 2024;
    v.saat = 1997;
    v.ueberschreiben = true;
    BetraegeErzeugen();
    const std::string fehler = DemoAnlegen(ordner, v);
    // Closing and freeing come before the test of the error text, so both also happen after a
    // failed creation, and the files are read back only once the client is closed.
    MandantSchliessen();
    BetraegeFreigeben();
    if (!fehler.empty()) {
        std::fprintf(stderr, "korpus_bauen: %s\n", fehler.c_str());
        std::exit(1);
    }
    Rahmen r;
    r.ma = lesen(ordner + "/Demo.MA");
    r.kt = lesen(ordner + "/Demo.KT");
    r.jo = lesen(ordner + "/Demo.JO");
    kontenKuerzen(r);
    // The time of entry is the clock's; a fixed one keeps the seeds the same.
    for (size_t i = 0; i < r.jo.size() / tBuchung::Laenge; ++i)
        satz::schreibeF64(satzBei(r.jo, tBuchung::Laenge, i) + fb::Zeitstempel, 739252.5);
    return r;
}

// A header with the password "geheim" (or another) hashed with the least
// limits, so that fuzz_mandant checks it cheaply.
void hashSetzen(std::string& ma, const std::string& passwort)
{
    // The header is decoded, its password fields are changed and the whole record is written back,
    // so a case that damages single header bytes has to do so afterwards.
    tMandant m = tMandant::Lesen(satzBei(ma, tMandant::Laenge, 0));
    if (!KennwortSetzen(m, passwort))
        std::exit(1);
    // A fixed salt keeps the seeds the same on every run.
    for (size_t i = 0; i < m.Kennwort.Salz.size(); ++i)
        m.Kennwort.Salz[i] = uint8_t(i * 17 + 3);
    // The header keeps the memory limit in KiB while libsodium takes bytes: its least limit of
    // 8192 is stored as 8 and multiplied back to 8192 below. The hash is computed last, from the
    // very salt and limits the header stores, or the right password would not match it.
    m.Kennwort.Opslimit = uint32_t(crypto_pwhash_OPSLIMIT_MIN);
    m.Kennwort.MemlimitKiB = uint32_t(crypto_pwhash_MEMLIMIT_MIN / 1024);
    if (crypto_pwhash(m.Kennwort.Hash.data(), m.Kennwort.Hash.size(), passwort.data(), passwort.size(),
                      m.Kennwort.Salz.data(), m.Kennwort.Opslimit, size_t(m.Kennwort.MemlimitKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        std::exit(1);
    m.Schreiben(satzBei(ma, tMandant::Laenge, 0));
}

// The journal with 6-digit date keys ("yymmdd"), as older clients have it.
void sechsstellig(std::string& jo)
{
    for (size_t i = 0; i < jo.size() / tBuchung::Laenge; ++i) {
        uint8_t* b = satzBei(jo, tBuchung::Laenge, i);
        // A key of eight characters loses its century: "20240315" becomes "240315". A key of
        // another length is written back as it was, so a second run changes nothing.
        const std::string d = satz::leseText(b + fb::Datum, fb::DatumLaenge);
        satz::schreibeText(b + fb::Datum, fb::DatumLaenge, d.size() == 8 ? d.substr(2) : d);
    }
}

// The first account record (not the collective account, not a VAT code).
size_t erstesKonto(const std::string& kt)
{
    // Tests Kontoart only, whatever the Kontotyp. The result is a record index, not a byte offset,
    // so callers multiply it by tKonto::Laenge or pass it to satzBei.
    for (size_t i = 0; i < kt.size() / tKonto::Laenge; ++i) {
        const uint8_t k = uint8_t(kt[i * tKonto::Laenge + fk::Kontoart]);
        if (k != '0' && k != 'M')
            return i;
    }
    return 0;
}

// Index of the first record of kind 'M'. Without one the result is 0, also a valid index, so the
// cases built on it need a chart that holds a VAT code.
size_t ersterMwstCode(const std::string& kt)
{
    for (size_t i = 0; i < kt.size() / tKonto::Laenge; ++i)
        if (kt[i * tKonto::Laenge + fk::Kontoart] == 'M')
            return i;
    return 0;
}

// One seed: the name becomes the file name in the target folder, and aendern changes in place the
// copy of the base client it is handed.
struct Fall {
    const char* name;
    std::function<void(Rahmen&)> aendern;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: korpus_bauen ORDNER\n");
        return 2;
    }
    const std::string ziel = argv[1];
    // mkdtemp writes the final name over the X's, hence a writable array and not a pointer to a
    // literal.
    char vorlage[] = "/tmp/fibu-korpus-XXXXXX";
    if (!::mkdtemp(vorlage))
        return 1;
    const std::string arbeit = vorlage;
    // The cases address journal records up to index 7, so the small client must have at least
    // eight bookings; they also swap the first account with the record behind it.
    const Rahmen klein = demo(arbeit + "/klein", 12, 8);
    const Rahmen mittel = demo(arbeit + "/mittel", 40, 20);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double unendlich = std::numeric_limits<double>::infinity();
    const std::vector<Fall> faelle = {
        {"demo_klein", [](Rahmen&) {}},
        {"demo_mittel", [](Rahmen&) {}},
        {"datum_sechsstellig", [](Rahmen& r) { sechsstellig(r.jo); }},
        {"passwort_hash", [](Rahmen& r) { hashSetzen(r.ma, "geheim"); }},
        {"passwort_hash_falsch", [](Rahmen& r) { hashSetzen(r.ma, "anders"); }},
        {"passwort_hash_grenzen",
         [](Rahmen& r) {
             // hashSetzen rewrites the whole header record, so the raw limit goes in after it. One
             // more than KennwortHoechstDurchgaenge is the smallest count beyond that bound.
             hashSetzen(r.ma, "geheim");
             satz::schreibeU32(satzBei(r.ma, tMandant::Laenge, 0) + fm::KennwortOpslimit,
                               KennwortHoechstDurchgaenge + 1);
         }},
        {"passwort_alt",
         [](Rahmen& r) {
             const std::string s = Verschluesselungsschluessel();
             const std::string p = "geheim";
             uint8_t* f = satzBei(r.ma, tMandant::Laenge, 0) + fm::Passwortfeld;
             // The field is the text padded with zeros and XORed with the repeated key. Zero XORed
             // with a key byte gives that key byte, so from index 6 on, behind "geheim", the field
             // holds bare key bytes.
             for (size_t i = 0; i < size_t(fm::PasswortfeldLaenge); ++i)
                 f[i] = uint8_t((i < p.size() ? p[i] : 0) ^ s[i % s.size()]);
         }},
        {"passwort_alt_leer",
         [](Rahmen& r) {
             // The first byte equals the key's: unscrambles to an empty text
             // with further bytes behind it.
             const std::string s = Verschluesselungsschluessel();
             uint8_t* f = satzBei(r.ma, tMandant::Laenge, 0) + fm::Passwortfeld;
             f[0] = uint8_t(s[0]);
             f[1] = uint8_t('x' ^ s[1]);
         }},
        {"kopf_leer", [](Rahmen& r) { r.ma.clear(); }},
        {"kopf_kurz", [](Rahmen& r) { r.ma.resize(100); }},
        {"kopf_doppelt", [](Rahmen& r) { r.ma += r.ma; }},
        {"kopf_format", [](Rahmen& r) { satz::schreibeI16(satzBei(r.ma, tMandant::Laenge, 0) + fm::Formatnummer, 2); }},
        {"kopf_zaehler",
         [](Rahmen& r) { satz::schreibeI32(satzBei(r.ma, tMandant::Laenge, 0) + fm::Buchungsanzahl, -7); }},
        {"konten_leer", [](Rahmen& r) { r.kt.clear(); }},
        {"konten_ohne_sammelkonto", [](Rahmen& r) { r.kt.erase(0, size_t(tKonto::Laenge)); }},
        {"konten_abgeschnitten", [](Rahmen& r) { r.kt.resize(r.kt.size() - 50); }},
        {"konten_doppelt",
         [](Rahmen& r) {
             const size_t i = erstesKonto(r.kt);
             r.kt.insert(i * tKonto::Laenge, r.kt.substr(i * tKonto::Laenge, size_t(tKonto::Laenge)));
         }},
        {"konten_unsortiert",
         [](Rahmen& r) {
             // Both records are copied out before either is written back; otherwise the first
             // replace would destroy the record the second one needs.
             const size_t i = erstesKonto(r.kt);
             std::string a = r.kt.substr(i * tKonto::Laenge, size_t(tKonto::Laenge));
             std::string b = r.kt.substr((i + 1) * tKonto::Laenge, size_t(tKonto::Laenge));
             r.kt.replace(i * tKonto::Laenge, size_t(tKonto::Laenge), b);
             r.kt.replace((i + 1) * tKonto::Laenge, size_t(tKonto::Laenge), a);
         }},
        {"konto_nummer_ohne_null",
         [](Rahmen& r) {
             std::memset(satzBei(r.kt, tKonto::Laenge, erstesKonto(r.kt)) + fk::Nummer, '9', size_t(fk::NummerLaenge));
         }},
        {"konto_status",
         [](Rahmen& r) { satz::schreibeI16(satzBei(r.kt, tKonto::Laenge, erstesKonto(r.kt)) + fk::Status, 2); }},
        {"konto_saldo_nan",
         [nan](Rahmen& r) { satz::schreibeF64(satzBei(r.kt, tKonto::Laenge, erstesKonto(r.kt)) + fk::Saldo, nan); }},
        {"konto_bestand_unendlich",
         [unendlich](Rahmen& r) {
             satz::schreibeF64(satzBei(r.kt, tKonto::Laenge, erstesKonto(r.kt)) + fk::Bestand, unendlich);
         }},
        {"mwst_satz_nan",
         [nan](Rahmen& r) { satz::schreibeF64(satzBei(r.kt, tKonto::Laenge, ersterMwstCode(r.kt)) + fw::Satz, nan); }},
        {"mwst_konto_fehlt",
         [](Rahmen& r) {
             satz::schreibeText(satzBei(r.kt, tKonto::Laenge, ersterMwstCode(r.kt)) + fw::Konto, fw::KontoLaenge,
                                "987654");
         }},
        {"journal_leer", [](Rahmen& r) { r.jo.clear(); }},
        {"journal_abgeschnitten", [](Rahmen& r) { r.jo.resize(r.jo.size() - 100); }},
        {"journal_unsortiert",
         [](Rahmen& r) {
             // Moving the first booking to the end keeps the number of records and their contents;
             // only the order is disturbed.
             std::string a = r.jo.substr(0, size_t(tBuchung::Laenge));
             r.jo.erase(0, size_t(tBuchung::Laenge));
             r.jo += a;
         }},
        {"buchung_betrag_nan",
         [nan](Rahmen& r) { satz::schreibeF64(satzBei(r.jo, tBuchung::Laenge, 1) + fb::Betrag, nan); }},
        {"buchung_betrag_gross",
         [](Rahmen& r) { satz::schreibeF64(satzBei(r.jo, tBuchung::Laenge, 1) + fb::Betrag, 1e300); }},
        {"buchung_konto_fehlt",
         [](Rahmen& r) {
             satz::schreibeText(satzBei(r.jo, tBuchung::Laenge, 2) + fb::Soll, fb::KontoLaenge, "8888");
             satz::schreibeText(satzBei(r.jo, tBuchung::Laenge, 3) + fb::Haben, fb::KontoLaenge, "");
         }},
        {"buchung_mwst_unbekannt",
         [](Rahmen& r) {
             satz::schreibeText(satzBei(r.jo, tBuchung::Laenge, 4) + fb::MwstCode, fb::MwstCodeLaenge, "ZZ");
         }},
        {"buchung_text_ohne_null",
         [](Rahmen& r) { std::memset(satzBei(r.jo, tBuchung::Laenge, 5) + fb::Text, 'x', size_t(fb::TextLaenge)); }},
        {"buchung_storniert",
         [](Rahmen& r) { satz::schreibeI16(satzBei(r.jo, tBuchung::Laenge, 6) + fb::Buchungsflag, 1); }},
        {"buchung_status", [](Rahmen& r) { satz::schreibeI16(satzBei(r.jo, tBuchung::Laenge, 7) + fb::Status, 0); }},
        {"mwst_konto_spaeter_angelegt",
         [](Rahmen& r) {
             // The VAT account of a code used early is missing; a later
             // booking names it and so creates it during recalculation.
             std::string code;
             for (size_t i = 0; code.empty() && i < r.jo.size() / tBuchung::Laenge; ++i)
                 code = satz::leseText(satzBei(r.jo, tBuchung::Laenge, i) + fb::MwstCode, fb::MwstCodeLaenge);
             for (size_t i = 0; i < r.kt.size() / tKonto::Laenge; ++i) {
                 uint8_t* m = satzBei(r.kt, tKonto::Laenge, i);
                 if (m[fw::Kontoart] == 'M' && satz::leseText(m + fw::Code, fw::CodeLaenge) == code)
                     satz::schreibeText(m + fw::Konto, fw::KontoLaenge, "2299");
             }
             // The index is unsigned, so the journal must hold at least one record here: 0 - 1
             // would wrap to a huge index.
             const size_t letzte = r.jo.size() / tBuchung::Laenge - 1;
             satz::schreibeText(satzBei(r.jo, tBuchung::Laenge, letzte) + fb::Haben, fb::KontoLaenge, "2299");
         }},
        {"alles_leer",
         [](Rahmen& r) {
             r.ma.clear();
             r.kt.clear();
             r.jo.clear();
         }},
    };

    ::mkdir(ziel.c_str(), 0755);
    for (const Fall& f : faelle) {
        // Each case gets a fresh copy, so its changes do not carry over to the next seed. Every
        // case but demo_mittel starts from the small client.
        Rahmen r = std::string(f.name) == "demo_mittel" ? mittel : klein;
        f.aendern(r);
        std::ofstream aus(ziel + "/" + f.name, std::ios::binary | std::ios::trunc);
        const std::string s = r.schreiben();
        aus.write(s.data(), std::streamsize(s.size()));
        if (!aus) {
            std::fprintf(stderr, "korpus_bauen: %s/%s nicht geschrieben\n", ziel.c_str(), f.name);
            return 1;
        }
    }
    // rmdir takes only an empty folder, so the three files go first, then their folder, and the
    // common working folder last.
    for (const char* teil : {"/klein", "/mittel"}) {
        for (const char* e : {"/Demo.MA", "/Demo.KT", "/Demo.JO"})
            ::unlink((arbeit + teil + e).c_str());
        ::rmdir((arbeit + teil).c_str());
    }
    ::rmdir(arbeit.c_str());
    std::printf("%zu Fälle in %s\n", faelle.size(), ziel.c_str());
    return 0;
}
