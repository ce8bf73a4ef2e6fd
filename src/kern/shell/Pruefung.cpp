#include "shell/Pruefung.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "accounting/Neuberechnung.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

using namespace satz;

namespace {

namespace fk = feld::konto;
namespace fw = feld::mwst;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

// The largest file the record file manager can address.
constexpr int64_t Groesstmoeglich = int64_t(INT32_MAX);
// Records read at once: under a megabyte, whatever the size of the file.
constexpr int32_t Blocksaetze = 4096;
// Findings listed; more are counted.
constexpr size_t HoechstBefunde = 1000;
// Account numbers and VAT codes kept to look up what bookings name (12
// and 24 bytes each); a larger chart is not compared.
constexpr size_t HoechstNummern = 2'000'000;

std::string zitat(const std::string& s) { return "\"" + s + "\""; }
std::string u8(const std::string& ansi) { return AnsiNachUtf8(ansi); }

// A file of the client, opened for reading only and without waiting: a
// FIFO, a device or a folder under its name is no file of records, and
// nothing is read from it.
class tDatei {
public:
    tDatei(std::string n, int32_t l) : name(std::move(n)), laenge(l) {}
    ~tDatei()
    {
        if (fd >= 0)
            dateiSys.close(fd);
    }
    tDatei(const tDatei&) = delete;
    tDatei& operator=(const tDatei&) = delete;

    const std::string name;
    const int32_t laenge;
    int fd = -1;
    int64_t groesse = 0;

    int64_t anzahl() const { return groesse / laenge; }

    // The text of why it cannot be read, or empty.
    std::string oeffnen()
    {
        const std::string fehler = "Die Datei " + zitat(name) + " kann nicht gelesen werden";
        fd = dateiSys.open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0)
            return fehler +
                (errno == ENOENT || errno == ENOTDIR ? " (sie fehlt)."
                     : errno == EACCES               ? " (keine Berechtigung)."
                                                     : ".");
        struct stat st {};
        if (dateiSys.fstat(fd, &st) != 0)
            return fehler + ".";
        if (!S_ISREG(st.st_mode))
            return fehler + " (sie ist keine gewöhnliche Datei).";
        if (st.st_size > Groesstmoeglich)
            return fehler + " (sie ist grösser als 2 GiB).";
        groesse = int64_t(st.st_size);
        return {};
    }

    // Reads up to n records from record i on into ziel; the number read,
    // -1 on a read error.
    int32_t lesen(int64_t i, uint8_t* ziel, int32_t n) const { return DmsDateiSaetzeLesen(fd, laenge, i, ziel, n); }
};

// The records of a file one after the other, read in blocks.
class tSatzfolge {
public:
    explicit tSatzfolge(const tDatei& d) : d_(d), block_(size_t(Blocksaetze) * size_t(d.laenge)) { nachladen(); }
    // The current record, or null after the last (or at a read error).
    const uint8_t* satz() const
    {
        return stelle_ < im_ ? block_.data() + size_t(stelle_) * size_t(d_.laenge) : nullptr;
    }
    int64_t index() const { return anfang_ + stelle_; }
    bool fehler() const { return fehler_; }
    void weiter()
    {
        if (++stelle_ >= im_)
            nachladen(anfang_ + im_);
    }

private:
    void nachladen(int64_t ab = 0)
    {
        anfang_ = ab;
        stelle_ = 0;
        im_ = 0;
        const int64_t rest = d_.anzahl() - ab;
        if (rest <= 0)
            return;
        const int32_t n = d_.lesen(ab, block_.data(), int32_t(std::min<int64_t>(rest, Blocksaetze)));
        if (n <= 0)
            fehler_ = true;
        else
            im_ = n;
    }
    const tDatei& d_;
    std::vector<uint8_t> block_;
    int64_t anfang_ = 0;
    int32_t stelle_ = 0, im_ = 0;
    bool fehler_ = false;
};

// An account number or VAT code as a fixed field, for sorted lookups.
using tNummer = std::array<char, 12>;
tNummer nummerVon(const uint8_t* text, int laenge)
{
    tNummer n{};
    std::memcpy(n.data(), text, size_t(std::min<int>(laenge, int(n.size()) - 1)));
    n.back() = 0;
    return n;
}
tNummer nummerVon(const std::string& text)
{
    tNummer n{};
    std::memcpy(n.data(), text.data(), std::min(text.size(), n.size() - 1));
    return n;
}
bool enthalten(const std::vector<tNummer>& sortiert, const tNummer& n)
{
    return std::binary_search(sortiert.begin(), sortiert.end(), n,
                              [](const tNummer& a, const tNummer& b) { return std::strcmp(a.data(), b.data()) < 0; });
}
void sortieren(std::vector<tNummer>& v)
{
    std::sort(v.begin(), v.end(),
              [](const tNummer& a, const tNummer& b) { return std::strcmp(a.data(), b.data()) < 0; });
}

class tPruefer {
public:
    tPruefergebnis e;

    void befund(const std::string& text)
    {
        if (e.Befunde.size() < HoechstBefunde)
            e.Befunde.push_back(text);
        else
            ++e.Weitere;
        if (e.Code == tPruefergebnis::Stimmt)
            e.Code = tPruefergebnis::Abweichung;
    }
    void beschaedigt(const tDatei& d, const std::string& text) { befund(BeschaedigtText(d.name, text)); }

    // The findings of a file's check so far, taken over.
    void uebernehmen(const tDatei& d, tSatzpruefung& p)
    {
        for (const std::string& b : p.Befunde)
            beschaedigt(d, b);
        gefunden_ = gefunden_ || !p.Befunde.empty();
        p.Befunde.clear();
    }
    // Whether uebernehmen has taken any since the last call.
    bool gefunden()
    {
        const bool g = gefunden_;
        gefunden_ = false;
        return g;
    }

    void rueckdateiPruefen(const tDatei& d)
    {
        const std::string rueck = DmsRueckdatei(d.name);
        const int fd = dateiSys.open(rueck.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                befund("Neben der Datei " + zitat(d.name) + " liegt die Rücksicherung " + zitat(rueck) +
                       ", die nicht gelesen werden kann.");
            return;
        }
        struct stat st {};
        char marke[8] = {};
        int64_t n = -1;
        const bool datei = dateiSys.fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (datei)
            n = GanzLesen(fd, marke, sizeof marke, 0);
        dateiSys.close(fd);
        if (!datei) {
            befund("Neben der Datei " + zitat(d.name) + " liegt unter dem Namen der Rücksicherung " + zitat(rueck) +
                   " keine gewöhnliche Datei.");
            return;
        }
        // A voided rollback file (its header zeroed) is what a program
        // killed while the client was open leaves: nothing to put back.
        if (n != int64_t(sizeof marke) || std::memcmp(marke, "FIBURUCK", 8) == 0)
            befund("Neben der Datei " + zitat(d.name) + " liegt die Rücksicherung " + zitat(rueck) +
                   " einer unterbrochenen Änderung; das nächste Öffnen spielt sie zurück oder entfernt sie.");
    }

private:
    bool gefunden_ = false;
};

// The state of the open client, kept aside while the recalculation runs on
// the copies.
struct tSicherung {
    std::string basis = Basisname, man = ManDateiname, kto = KtoDateiname, jou = JouDateiname;
    tDmsDatei manDatei = ManDatei;
    std::array<tDmsDatei, 4> ktoDatei{KtoDatei[0], KtoDatei[1], KtoDatei[2], KtoDatei[3]};
    std::array<tDmsDatei, 4> jouDatei{JouDatei[0], JouDatei[1], JouDatei[2], JouDatei[3]};
    std::vector<uint8_t> manPuffer{ManPuffer, ManPuffer + sizeof ManPuffer};
    std::vector<uint8_t> ktoPuffer{&KtoPuffer[0][0], &KtoPuffer[0][0] + sizeof KtoPuffer};
    std::vector<uint8_t> jouPuffer{&JouPuffer[0][0], &JouPuffer[0][0] + sizeof JouPuffer};
    int breite = Datumsbreite;
    std::string muster = Datumsmuster;
    tKontentabelle tabelle = Kontentabelle;
    double sammelrest = Sammelrest;
    int16_t fehler = DmsFehler;

    ~tSicherung()
    {
        Basisname = basis;
        ManDateiname = man;
        KtoDateiname = kto;
        JouDateiname = jou;
        ManDatei = manDatei;
        for (int i = 0; i < 4; ++i) {
            KtoDatei[i] = ktoDatei[size_t(i)];
            JouDatei[i] = jouDatei[size_t(i)];
        }
        std::memcpy(ManPuffer, manPuffer.data(), manPuffer.size());
        std::memcpy(&KtoPuffer[0][0], ktoPuffer.data(), ktoPuffer.size());
        std::memcpy(&JouPuffer[0][0], jouPuffer.data(), jouPuffer.size());
        Datumsbreite = breite;
        Datumsmuster = muster;
        Kontentabelle = tabelle;
        Sammelrest = sammelrest;
        DmsFehler = fehler;
    }
};

// Copies the whole records of a file into a new file; false on an error
// (voll: a write found the disk full).
bool kopieren(const tDatei& d, const std::string& pfad, bool& voll)
{
    const int fd = dateiSys.open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<uint8_t> block(size_t(Blocksaetze) * size_t(d.laenge));
    bool ok = true;
    for (int64_t i = 0; ok && i < d.anzahl();) {
        const int32_t n = d.lesen(i, block.data(), int32_t(std::min<int64_t>(Blocksaetze, d.anzahl() - i)));
        ok = n > 0;
        if (ok && !GanzSchreiben(fd, block.data(), int64_t(n) * d.laenge, i * d.laenge)) {
            voll = PlatzFehlt(errno);
            ok = false;
        }
        i += n;
    }
    if (dateiSys.close(fd) != 0) {
        voll = voll || PlatzFehlt(errno);
        return false;
    }
    return ok;
}

// The recalculated client, in a temporary folder that goes with it.
struct tNeuBerechnet {
    std::string ordner;
    std::vector<uint8_t> kopf;
    // The file of the copy that could not be written because the disk is
    // full (empty: none).
    std::string voll;
    ~tNeuBerechnet()
    {
        if (ordner.empty())
            return;
        for (const char* endung : {"MA", "KT", "JO"}) {
            const std::string name = ordner + "/P." + endung;
            dateiSys.unlink(DmsRueckdatei(name).c_str());
            dateiSys.unlink(name.c_str());
        }
        dateiSys.rmdir(ordner.c_str());
    }
};

// Recalculates the client on copies of its whole records in a temporary
// folder. The text of what failed, or empty.
std::string neuBerechnen(const tDatei& ma, const tDatei& kt, const tDatei& jo, int breite, tNeuBerechnet& ergebnis)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string vorlage = std::string(tmp && *tmp ? tmp : "/tmp") + "/fibu-pruefen-XXXXXX";
    if (!dateiSys.mkdtemp(vorlage.data()))
        return "kein temporärer Ordner";
    ergebnis.ordner = vorlage;
    const std::string basis = ergebnis.ordner + "/P.MA";
    std::string fehler;
    tSicherung sicherung;
    Basisname = basis;
    ManDateiname = MandantDateiname(basis, "MA");
    KtoDateiname = MandantDateiname(basis, "KT");
    JouDateiname = MandantDateiname(basis, "JO");
    for (auto [name, d] : {std::pair{ManDateiname, &ma}, std::pair{KtoDateiname, &kt}, std::pair{JouDateiname, &jo}}) {
        bool voll = false;
        if (fehler.empty() && !kopieren(*d, name, voll)) {
            fehler = "die Kopie in " + zitat(ergebnis.ordner) + " wurde nicht geschrieben";
            if (voll)
                ergebnis.voll = name;
        }
    }
    SteuerbloeckeEinrichten();
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
        if (fehler.empty() && Dms(dmsOeffnen, *d) != dmsOk)
            fehler = "die Kopie wurde nicht geöffnet";
    if (fehler.empty()) {
        SichtenEinrichten();
        Datumsbreite = breite;
        Datumsmuster = breite == 6 ? "yymmdd" : "yyyymmdd";
        if (Dms(dmsErster, ManDatei) != dmsOk)
            fehler = "DMS: " + DmsText(DmsFehler);
    }
    if (fehler.empty())
        if (int16_t r = NeuBerechnen(); r != dmsOk) {
            fehler = "DMS: " + DmsText(r);
            if (r == dmsFehlerSchreiben && PlatzFehlt(DmsGrund.Fehler))
                ergebnis.voll = DmsGrund.Datei;
        }
    if (fehler.empty())
        ergebnis.kopf.assign(ManPuffer, ManPuffer + tMandant::Laenge);
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
        if (d->Offen)
            Dms(dmsSchliessen, *d);
    return fehler;
}

// A balance as the reports print it, with its side letter; a zero balance
// has none ("0.00").
std::string saldoText(double wert)
{
    std::string text = SaldoMitSeite(wert);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// "Konto "1000" Kasse", or "Sammelkonto".
std::string kontoName(const uint8_t* k)
{
    const std::string nummer = leseText(k + fk::Nummer, fk::NummerLaenge);
    if (nummer.empty())
        return "Sammelkonto";
    const std::string name = KontoBezeichnung(leseText(k + fk::Bezeichnung1, fk::BezeichnungLaenge),
                                              leseText(k + fk::Bezeichnung2, fk::BezeichnungLaenge));
    return "Konto " + zitat(u8(nummer)) + (name.empty() ? std::string() : " " + u8(name));
}

// The key of an account record (kind and number) as a text.
std::string schluessel(const uint8_t* k) { return leseText(k, tKonto::Laenge); }

}  // namespace

namespace {

// The password of the header, asked as opening asks it, before the check
// takes its lock: the holder of the client does not wait on the user. A
// hash with limits beyond what is accepted is damage, not a password to ask
// for. The result when the check ends here; nothing when it goes on (also
// for a header that cannot be read: the check tells why).
std::optional<tPruefergebnis> passwortPruefen(const std::string& basis)
{
    tDatei ma(MandantDateiname(basis, "MA"), tMandant::Laenge);
    std::array<uint8_t, tMandant::Laenge> erster{};
    if (!ma.oeffnen().empty() || ma.anzahl() < 1 || ma.lesen(0, erster.data(), 1) != 1)
        return std::nullopt;
    const tMandant kopf = tMandant::Lesen(erster.data());
    if (kopf.Formatnummer != tMandant::Format)
        return std::nullopt;
    tPruefergebnis e;
    e.Mandant = ma.name;
    e.Code = tPruefergebnis::Unlesbar;
    if (kopf.Kennwort.Verfahren <= kennwortArgon2id && !KennwortLesbar(kopf.Kennwort)) {
        e.Befunde.assign(1, KennwortUnlesbarText(ma.name, kopf.Kennwort) + " Der Mandant wird nicht geprüft.");
        return e;
    }
    if (!PasswortPruefen(kopf)) {
        e.Befunde.assign(1,
                         "Der Mandant " + zitat(ma.name) + " wurde nicht geprüft: Das Passwort wurde nicht bestätigt.");
        return e;
    }
    return std::nullopt;
}

tPruefergebnis pruefen(const std::string& basis);

}  // namespace

tPruefergebnis MandantPruefen(const std::string& basis, bool passwortFragen)
{
    if (passwortFragen)
        if (std::optional<tPruefergebnis> e = passwortPruefen(basis))
            return *e;
    // The three files are read as one state: a holder of the client waits
    // with its next change until the check is done, and a reader of it
    // never writes.
    const tMandantLesen lesen(MandantDateiname(basis, "MA"));
    return pruefen(basis);
}

namespace {

// The check of one client, step by step; each step that finds a file it
// cannot read ends the check (false), with that file's finding alone.
class tPruefung {
public:
    explicit tPruefung(const std::string& basis)
        : ma(MandantDateiname(basis, "MA"), tMandant::Laenge), kt(MandantDateiname(basis, "KT"), tKonto::Laenge),
          jo(MandantDateiname(basis, "JO"), tBuchung::Laenge)
    {
        p.e.Mandant = ma.name;
    }

    tPruefergebnis Ausfuehren()
    {
        if (dateienOeffnen() && kopfPruefen() && kontendateiPruefen()) {
            mwstKontenPruefen();
            if (journalPruefen())
                saldenVergleichen();
        }
        return p.e;
    }

private:
    tPruefer p;
    tDatei ma, kt, jo;
    std::optional<tMandant> kopf;
    std::vector<tNummer> konten;  // postable accounts, the collective account
    std::vector<tNummer> codes;   // the VAT codes
    bool zuViele = false, sammelkonto = false;
    bool ktBeschaedigt = false, joBeschaedigt = false;
    int breite = 0;

    bool unlesbar(const tDatei& d)
    {
        p.e.Befunde.assign(1, "Die Datei " + zitat(d.name) + " kann nicht gelesen werden.");
        p.e.Weitere = 0;
        p.e.Code = tPruefergebnis::Unlesbar;
        return false;
    }

    // 1. The three files, opened for reading.
    bool dateienOeffnen()
    {
        for (tDatei* d : {&ma, &kt, &jo})
            if (std::string f = d->oeffnen(); !f.empty()) {
                p.e.Befunde.push_back(f);
                p.e.Code = tPruefergebnis::Unlesbar;
            }
        return p.e.Code != tPruefergebnis::Unlesbar;
    }

    // 2. The header; the rollback files beside the three.
    bool kopfPruefen()
    {
        bool ersterGut = false;
        tSatzpruefung pruefung(tSatzdatei::Kopf);
        tSatzfolge f(ma);
        for (; f.satz(); f.weiter()) {
            const bool gut = pruefung.Satz(f.satz());
            if (f.index() == 0) {
                ersterGut = gut;
                kopf = tMandant::Lesen(f.satz());
            }
            if (pruefung.Befunde.size() >= HoechstBefunde)
                p.uebernehmen(ma, pruefung);
        }
        if (f.fehler())
            return unlesbar(ma);
        pruefung.Ende(ma.groesse);
        p.uebernehmen(ma, pruefung);
        if (kopf) {
            p.e.Angaben.push_back("Mandant: " + u8(kopf->Name));
            if (!ersterGut) {
                kopf.reset();
            } else if (kopf->Formatnummer != tMandant::Format) {
                p.beschaedigt(ma,
                              "Sie hat das Dateiformat " + std::to_string(kopf->Formatnummer) + " statt " +
                                  std::to_string(tMandant::Format) + ".");
                kopf.reset();
            }
        }
        for (const tDatei* d : {&ma, &kt, &jo})
            p.rueckdateiPruefen(*d);
        return true;
    }

    // 3. The account file: its records by the rules every command applies
    // to them; the accounts and VAT codes by number, as posting finds them.
    bool kontendateiPruefen()
    {
        int64_t kontoAnzahl = 0, mwstAnzahl = 0;
        tSatzpruefung pruefung(tSatzdatei::Konten);
        tSatzfolge f(kt);
        for (; f.satz(); f.weiter()) {
            const uint8_t* k = f.satz();
            const bool gut = pruefung.Satz(k);
            if (pruefung.Befunde.size() >= HoechstBefunde)
                p.uebernehmen(kt, pruefung);
            if (!gut)
                continue;
            if (k[fk::Kontoart] == kontoart::MwstCode) {
                ++mwstAnzahl;
                if (mwst.size() < HoechstNummern)
                    mwst.emplace_back(nummerVon(k + fw::Code, fw::CodeLaenge),
                                      nummerVon(k + fw::Konto, fw::KontoLaenge));
                else
                    zuViele = true;
                continue;
            }
            ++kontoAnzahl;
            if (k[fk::Kontoart] == kontoart::Sammelkonto)
                sammelkonto = true;
            if (k[fk::Kontotyp] == kontotyp::Normal && k[fk::Kontoart] <= kontoart::KontoBis) {
                if (konten.size() < HoechstNummern)
                    konten.push_back(nummerVon(k + fk::Nummer, fk::NummerLaenge));
                else
                    zuViele = true;
            }
        }
        if (f.fehler())
            return unlesbar(kt);
        pruefung.Ende(kt.groesse);
        p.uebernehmen(kt, pruefung);
        ktBeschaedigt = p.gefunden();
        sortieren(konten);
        p.e.Angaben.push_back("Kontendatei " + zitat(kt.name) + ": " + std::to_string(kt.anzahl()) + " Sätze, " +
                              std::to_string(kontoAnzahl) + " Konten, " + std::to_string(mwstAnzahl) + " Mwst-Codes");
        if (zuViele)
            p.e.Angaben.push_back("Die Kontendatei hat mehr als " + std::to_string(HoechstNummern) +
                                  " Konten oder Mwst-Codes: Was die Buchungen nennen, wird nicht nachgeschlagen, und "
                                  "die Saldi werden nicht verglichen.");
        return true;
    }

    // 4. VAT codes whose account is missing.
    std::vector<std::pair<tNummer, tNummer>> mwst;  // VAT code, its account (until step 4)
    void mwstKontenPruefen()
    {
        for (const auto& [code, konto] : mwst) {
            if (zuViele)
                break;
            if (konto[0] == 0)
                p.befund("Der Mwst-Code " + zitat(u8(code.data())) + " nennt kein Mwst-Konto.");
            else if (!enthalten(konten, konto))
                p.befund("Das Mwst-Konto " + zitat(u8(konto.data())) + " des Mwst-Codes " + zitat(u8(code.data())) +
                         " fehlt.");
        }
        for (const auto& m : mwst)
            codes.push_back(m.first);
        mwst.clear();
        mwst.shrink_to_fit();
        sortieren(codes);
    }

    // 5. The journal: its records, bookings on missing accounts or with a
    // missing VAT code.
    bool journalPruefen()
    {
        int64_t ausgenommen = 0;
        tSatzpruefung pruefung(tSatzdatei::Journal);
        tSatzfolge f(jo);
        for (; f.satz(); f.weiter()) {
            const uint8_t* b = f.satz();
            const bool gut = pruefung.Satz(b);
            if (pruefung.Befunde.size() >= HoechstBefunde)
                p.uebernehmen(jo, pruefung);
            if (!gut)
                continue;
            const std::string datum = leseText(b + fb::Datum, fb::DatumLaenge);
            if (breite == 0)
                breite = int(datum.size());
            if (leseI16(b + fb::Buchungsflag) != 0)
                ++ausgenommen;
            if (!zuViele)
                buchungNachschlagen(b, datum, f.index());
        }
        if (f.fehler())
            return unlesbar(jo);
        pruefung.Ende(jo.groesse);
        p.uebernehmen(jo, pruefung);
        joBeschaedigt = p.gefunden();
        if (breite == 0)
            breite = 8;
        std::string joAngabe = "Journal " + zitat(jo.name) + ": " + std::to_string(jo.anzahl()) + " Buchungen";
        if (ausgenommen)
            joAngabe += ", davon " + std::to_string(ausgenommen) + " von der Neuberechnung ausgenommen";
        p.e.Angaben.push_back(joAngabe);
        p.e.Angaben.push_back("Datumsschlüssel des Journals: " + std::to_string(breite) + " Stellen (" +
                              (breite == 6 ? "yymmdd" : "yyyymmdd") + ")");
        return true;
    }

    // The accounts and the VAT code a booking names, as posting looks them up.
    void buchungNachschlagen(const uint8_t* b, const std::string& datum, int64_t index)
    {
        auto buchung = [&] {
            return "Buchung Nr. " + std::to_string(leseI32(b + fb::Nummer)) + " vom " +
                DatumText(SchluesselDatum(datum)) + " (Satz " + std::to_string(index + 1) + " des Journals): ";
        };
        for (auto [seite, stelle] : {std::pair{"Soll", fb::Soll}, std::pair{"Haben", fb::Haben}}) {
            const std::string konto = leseText(b + stelle, fb::KontoLaenge);
            if (konto.empty() ? !sammelkonto : !enthalten(konten, nummerVon(konto)))
                p.befund(buchung() +
                         (konto.empty() ? std::string("Das Sammelkonto")
                                        : std::string("Das ") + seite + "konto " + zitat(u8(konto))) +
                         " fehlt.");
        }
        const std::string code = leseText(b + fb::MwstCode, fb::MwstCodeLaenge);
        if (!code.empty() && !enthalten(codes, nummerVon(code)))
            p.befund(buchung() + "Der Mwst-Code " + zitat(u8(code)) +
                     " fehlt; die Buchung ist ohne Mwst-Anteil gebucht.");
    }

    // 6. Stored balances and counters against the recalculated ones. The
    // recalculation takes no damaged file, not even a copy.
    void saldenVergleichen()
    {
        if (!kopf || zuViele)
            return;
        if (ktBeschaedigt || joBeschaedigt) {
            p.befund("Die Saldi wurden nicht aus dem Journal neu berechnet, weil " +
                     std::string(ktBeschaedigt && joBeschaedigt ? "die Kontendatei und das Journal beschädigt sind."
                                     : ktBeschaedigt            ? "die Kontendatei beschädigt ist."
                                                                : "das Journal beschädigt ist."));
            return;
        }
        konten.clear();
        konten.shrink_to_fit();
        codes.clear();
        codes.shrink_to_fit();
        tNeuBerechnet neu;
        if (std::string f = neuBerechnen(ma, kt, jo, breite, neu); !f.empty()) {
            p.befund(neu.voll.empty()
                         ? "Die Saldi konnten nicht aus dem Journal neu berechnet werden (" + f + ")."
                         : "Die Saldi konnten nicht aus dem Journal neu berechnet werden. " + PlatzMeldung(neu.voll));
            return;
        }
        tDatei neuKt(neu.ordner + "/P.KT", tKonto::Laenge);
        if (!neuKt.oeffnen().empty()) {
            p.befund("Die Saldi konnten nicht aus dem Journal neu berechnet werden (die Kopie wurde nicht gelesen).");
            return;
        }
        if (!kontenVergleichen(neuKt))
            return;
        kopfVergleichen(tMandant::Lesen(neu.kopf.data()));
    }

    // Both files in key order: the recalculated one holds every stored
    // record and the accounts that recalculation created.
    bool kontenVergleichen(const tDatei& neuKt)
    {
        int64_t verglichen = 0;
        tSatzfolge gespeichert(kt), berechnet(neuKt);
        for (; gespeichert.satz(); gespeichert.weiter()) {
            const uint8_t* k = gespeichert.satz();
            // Title lines carry nothing, and a group record holds the total
            // of its members that the last report computed, not postings:
            // only the accounts that bookings reach are compared.
            if (k[fk::Kontoart] == kontoart::MwstCode || k[fk::Kontotyp] != kontotyp::Normal)
                continue;
            const std::string s = schluessel(k);
            while (berechnet.satz() && schluessel(berechnet.satz()) < s)
                berechnet.weiter();
            if (!berechnet.satz() || schluessel(berechnet.satz()) != s)
                continue;
            const uint8_t* n = berechnet.satz();
            ++verglichen;
            const double alt = leseF64(k + fk::Saldo), neuSaldo = leseF64(n + fk::Saldo);
            if (!IstNull(alt - neuSaldo))
                p.befund(kontoName(k) + ": gespeicherter Saldo " + saldoText(alt) + ", aus dem Journal " +
                         saldoText(neuSaldo) + ".");
            const int32_t gezaehlt = leseI32(k + fk::Buchungen), gebucht = leseI32(n + fk::Buchungen);
            if (gezaehlt != gebucht)
                p.befund(kontoName(k) + ": " + std::to_string(gezaehlt) + " Buchungen gespeichert, aus dem Journal " +
                         std::to_string(gebucht) + ".");
        }
        if (gespeichert.fehler() || berechnet.fehler())
            return unlesbar(gespeichert.fehler() ? kt : neuKt);
        p.e.Angaben.push_back("Saldi verglichen: " + std::to_string(verglichen) + " Konten");
        return true;
    }

    void kopfVergleichen(const tMandant& nachher)
    {
        if (kopf->Buchungsanzahl != nachher.Buchungsanzahl)
            p.befund("Kopf: Anzahl der Buchungen " + std::to_string(kopf->Buchungsanzahl) + ", aus dem Journal " +
                     std::to_string(nachher.Buchungsanzahl) + ".");
        // The highest booking number and the date of the last booking only
        // rise: deleting the newest booking leaves them where they were, so
        // that no number is handed out twice. Below the journal's they are
        // a fault, at or above it not.
        if (kopf->Buchungsnummer < nachher.Buchungsnummer)
            p.befund("Kopf: höchste Buchungsnummer " + std::to_string(kopf->Buchungsnummer) + ", aus dem Journal " +
                     std::to_string(nachher.Buchungsnummer) + ".");
        if (!(kopf->Buchungsdatum >= nachher.Buchungsdatum) &&
            !(std::isnan(kopf->Buchungsdatum) && std::isnan(nachher.Buchungsdatum)))
            p.befund("Kopf: Datum der letzten Buchung " + DatumText(kopf->Buchungsdatum) + ", aus dem Journal " +
                     DatumText(nachher.Buchungsdatum) + ".");
    }
};

tPruefergebnis pruefen(const std::string& basis) { return tPruefung(basis).Ausfuehren(); }

}  // namespace

std::vector<std::string> PruefberichtZeilen(const tPruefergebnis& e)
{
    std::vector<std::string> z;
    z.push_back("Prüfung des Mandanten " + zitat(e.Mandant));
    for (const std::string& a : e.Angaben)
        z.push_back(a);
    if (e.Code == tPruefergebnis::Stimmt)
        z.push_back("Keine Abweichungen gefunden.");
    else if (e.Code == tPruefergebnis::Abweichung) {
        const size_t alle = e.Befunde.size() + e.Weitere;
        z.push_back(std::to_string(alle) + (alle == 1 ? " Abweichung:" : " Abweichungen:"));
    }
    for (const std::string& b : e.Befunde)
        z.push_back(b);
    if (e.Weitere > 0)
        z.push_back("... und " + std::to_string(e.Weitere) + " weitere, die hier nicht aufgeführt sind.");
    return z;
}

namespace {

// The lines of the check broken at blanks into pieces of at most breite
// characters (a word longer than that is cut).
std::vector<std::string> umbrechen(const std::string& zeile, size_t breite)
{
    std::vector<std::string> teile;
    std::string rest = zeile;
    while (rest.size() > breite) {
        size_t bruch = rest.rfind(' ', breite);
        if (bruch == std::string::npos || bruch == 0)
            bruch = breite;
        teile.push_back(rest.substr(0, bruch));
        rest.erase(0, rest[bruch] == ' ' ? bruch + 1 : bruch);
    }
    teile.push_back(rest);
    return teile;
}

// The font of the check's pages; the composer keeps a reference to it
// while the preview shows them.
tSchrift pruefSchrift;

}  // namespace

void PruefberichtAusgeben(TAufbereiter& prn, const tPruefergebnis& e)
{
    // The title of the report frame, for this composition only.
    const std::string titel = Berichtstitel;
    Berichtstitel = Utf8NachAnsi("Mandant prüfen").value_or(std::string());
    prn.Title = Berichtstitel;
    pruefSchrift = tSchrift{};
    pruefSchrift.Groesse = 9;
    prn.FontRef = &pruefSchrift;
    prn.BeginOutput(false);
    prn.Command("Rand;6;6;6;6");
    QuerVersatz = prn.Landscape ? 80 : 0;
    AuszugVersatz = 0;
    Periodentext.clear();
    const std::vector<std::string> zeilen = PruefberichtZeilen(e);
    // Texts the code page cannot hold (a file name) keep their bytes.
    auto ansi = [](const std::string& z) { return Utf8NachAnsi(z).value_or(z); };
    tBerichtsrahmen rahmen(prn, pruefSchrift);
    // The client checked stands where a report has its column headings,
    // on every page.
    rahmen.Spaltenkoepfe = [&] { prn.Text(15, rahmen.Rechts() - 15, ansi(zeilen[0])); };
    rahmen.Titelblock();
    // About 95 characters of the 9-point font fill the 175 mm of a
    // portrait line; landscape has 80 mm more.
    const size_t breite = prn.Landscape ? 138 : 95;
    for (size_t i = 1; i < zeilen.size() && !prn.Aborted; ++i) {
        for (const std::string& teil : umbrechen(ansi(zeilen[i]), breite)) {
            rahmen.SeitenwechselBei(3);
            prn.Text(15, rahmen.Rechts() - 15, teil);
            prn.NewLine();
        }
        // The figures stand apart from what was found.
        if (i == e.Angaben.size())
            prn.NewLine();
    }
    rahmen.Berichtsende();
    Berichtstitel = titel;
}
