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
#include <set>
#include <unordered_map>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "accounting/Nachbuchung.h"
#include "changelog/Protokollfuehrung.h"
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
// Accounts and VAT codes held with their records to recalculate the
// balances (under 300 bytes each); beyond them the balances are not
// compared.
constexpr size_t HoechstGehalten = 100'000;
// Account numbers and VAT codes of the bookings whose lookup is
// remembered.
constexpr size_t HoechstBekannt = 65'536;

std::string zitat(const std::string& s) { return "\"" + s + "\""; }
// Record texts are in the ANSI code page while the messages are UTF-8, so they are converted
// before they enter a message.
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
    // An account record without a number is the collective account; its name fields are not looked
    // at.
    const std::string nummer = leseText(k + fk::Nummer, fk::NummerLaenge);
    if (nummer.empty())
        return "Sammelkonto";
    const std::string name = KontoBezeichnung(leseText(k + fk::Bezeichnung1, fk::BezeichnungLaenge),
                                              leseText(k + fk::Bezeichnung2, fk::BezeichnungLaenge));
    return "Konto " + zitat(u8(nummer)) + (name.empty() ? std::string() : " " + u8(name));
}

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

// The accounts and VAT codes as recalculation would find them, held for
// the poster: the postable accounts of the account file with their
// balances reset as recalculation resets them, in file order, and behind
// them the accounts recalculation would create.
class tPruefbestand : public tKontenbestand {
public:
    std::vector<std::array<uint8_t, tKonto::Laenge>> saetze;

    int32_t KontoZeile(const std::string& nummer) override
    {
        const auto it = zeilen.find(nummer);
        return it == zeilen.end() ? -1 : it->second;
    }
    tMwstRegel MwstRegel(const std::string& code) override
    {
        tMwstRegel r;
        const auto it = codes.find(code);
        if (code.empty() || it == codes.end())
            return r;
        const tMwstCode& c = it->second;
        r.Typ = c.MwstTyp;
        r.Satz = c.Satz;
        r.Name = c.Bezeichnung;
        r.Konto = c.Konto;
        r.Gueltig = MwstTeiltAb(r.Typ, r.Satz) && KontoZeile(r.Konto) >= 0;
        return r;
    }
    uint8_t* Satz(int32_t zeile) override
    {
        return zeile >= 0 && size_t(zeile) < saetze.size() ? saetze[size_t(zeile)].data() : nullptr;
    }

    // Holds a record of the account file (postable or a VAT code), or one
    // recalculation would create; false when the holdings are full.
    bool halten(const uint8_t* k)
    {
        if (saetze.size() + codes.size() >= HoechstGehalten)
            return false;
        if (k[fk::Kontoart] == kontoart::MwstCode) {
            const tMwstCode c = tMwstCode::Lesen(k);
            codes.emplace(c.Code, c);
            return true;
        }
        saetze.emplace_back();
        std::memcpy(saetze.back().data(), k, tKonto::Laenge);
        KontoZuruecksetzen(saetze.back().data());
        // The first in file order is the one the table finds.
        zeilen.emplace(leseText(k + fk::Nummer, fk::NummerLaenge), int32_t(saetze.size() - 1));
        return true;
    }
    void leeren()
    {
        saetze.clear();
        zeilen.clear();
        codes.clear();
    }

private:
    std::unordered_map<std::string, int32_t> zeilen;
    std::unordered_map<std::string, tMwstCode> codes;
};

// Whether a record is a postable account (the account table's rows).
bool buchbar(const uint8_t* k)
{
    return k[fk::Kontoart] >= kontoart::Sammelkonto && k[fk::Kontoart] <= kontoart::KontoBis &&
        k[fk::Kontotyp] == kontotyp::Normal;
}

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
        // The poster follows the collective account in Sammelrest, which
        // belongs to the open client.
        const double sammelrest = Sammelrest;
        if (dateienOeffnen() && kopfPruefen() && kontendateiPruefen()) {
            mwstKontenPruefen();
            if (journalPruefen()) {
                protokollPruefen();
                saldenVergleichen();
            }
        }
        Sammelrest = sammelrest;
        return p.e;
    }

private:
    tPruefer p;
    tDatei ma, kt, jo;
    std::optional<tMandant> kopf;
    std::array<uint8_t, tMandant::Laenge> kopfSatz{};
    std::vector<tNummer> konten;  // postable accounts, the collective account
    std::vector<tNummer> codes;   // the VAT codes
    bool zuViele = false, sammelkonto = false;
    bool ktBeschaedigt = false, joBeschaedigt = false;
    int breite = 0;

    // What the bookings name, looked up once for each field's bytes (a
    // table of a bounded size; beyond it every booking looks up itself).
    nachbuchung::tFeldTabelle kontoDa, codeDa;

    // The balances recalculated in memory while the journal is checked.
    tPruefbestand bestand;
    tNachbucher nachbucher{bestand};
    std::array<uint8_t, tMandant::Laenge> kopfNeu{};
    bool buchen = false;   // bookings are posted
    bool zuGross = false;  // more accounts than the check holds
    std::string nichtNeu;  // why recalculation would fail, for the finding
    // VAT accounts that are missing: recalculation creates those a booking
    // names before it posts the first booking.
    std::set<std::string> fehlendeMwst, vorweg;
    // Kind-Konto records that are no postable accounts: creating an
    // account of the number fails on their key.
    std::vector<tNummer> belegt;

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
                std::memcpy(kopfSatz.data(), f.satz(), kopfSatz.size());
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
                zuGross = zuGross || !bestand.halten(k);
                continue;
            }
            ++kontoAnzahl;
            if (k[fk::Kontoart] == kontoart::Sammelkonto)
                sammelkonto = true;
            if (buchbar(k)) {
                if (konten.size() < HoechstNummern)
                    konten.push_back(nummerVon(k + fk::Nummer, fk::NummerLaenge));
                else
                    zuViele = true;
                zuGross = zuGross || !bestand.halten(k);
            } else if (k[fk::Kontoart] == kontoart::Konto && belegt.size() < HoechstNummern) {
                belegt.push_back(nummerVon(k + fk::Nummer, fk::NummerLaenge));
            }
        }
        if (f.fehler())
            return unlesbar(kt);
        pruefung.Ende(kt.groesse);
        p.uebernehmen(kt, pruefung);
        ktBeschaedigt = p.gefunden();
        sortieren(konten);
        sortieren(belegt);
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
            if (bestand.KontoZeile(konto.data()) < 0)
                fehlendeMwst.insert(konto.data());
        }
        for (const auto& m : mwst)
            codes.push_back(m.first);
        mwst.clear();
        mwst.shrink_to_fit();
        sortieren(codes);
        // The journal is posted while it is checked, from a header and
        // accounts as recalculation resets them.
        buchen = kopf && !zuViele && !zuGross && !ktBeschaedigt;
        kopfNeu = kopfSatz;
        KopfZuruecksetzen(kopfNeu.data());
    }

    // 5. The journal: its records, bookings on missing accounts or with a
    // missing VAT code; the bookings posted to the accounts held.
    bool journalPruefen()
    {
        int64_t ausgenommen = 0;
        tSatzpruefung pruefung(tSatzdatei::Journal);
        tSatzfolge f(jo);
        for (; f.satz(); f.weiter()) {
            const uint8_t* b = f.satz();
            const bool gut = pruefung.Satz(b);
            // No booking is posted from a damaged journal.
            buchen = buchen && pruefung.Befunde.empty();
            if (pruefung.Befunde.size() >= HoechstBefunde)
                p.uebernehmen(jo, pruefung);
            if (!gut)
                continue;
            if (breite == 0)
                breite = int(leseText(b + fb::Datum, fb::DatumLaenge).size());
            const bool ausgenommenB = leseI16(b + fb::Buchungsflag) != 0;
            if (ausgenommenB)
                ++ausgenommen;
            if (!zuViele)
                buchungNachschlagen(b, f.index());
            if (buchen && !ausgenommenB)
                buchungBuchen(b, f.index());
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
        if (buchen && !vorweg.empty() && !joBeschaedigt)
            return nochmalsBuchen();
        return true;
    }

    // Whether an account number or VAT code field (laenge bytes) names one
    // of the sorted numbers.
    bool nachschlagen(nachbuchung::tFeldTabelle& bekannt, const std::vector<tNummer>& sortiert, const uint8_t* feld,
                      size_t laenge)
    {
        size_t genutzt;
        const nachbuchung::tFeldSchluessel k = nachbuchung::tFeldSchluessel::aus(feld, laenge, genutzt);
        if (const int32_t* da = bekannt.finden(k))
            return *da != 0;
        const bool da = enthalten(sortiert, nummerVon(feld, int(laenge)));
        if (bekannt.groesse() < HoechstBekannt)
            bekannt.eintragen(k, da ? 1 : 0);
        return da;
    }

    // The accounts and the VAT code a booking names, as posting looks them up.
    void buchungNachschlagen(const uint8_t* b, int64_t index)
    {
        auto buchung = [&] {
            return "Buchung Nr. " + std::to_string(leseI32(b + fb::Nummer)) + " vom " +
                DatumText(SchluesselDatum(leseText(b + fb::Datum, fb::DatumLaenge))) + " (Satz " +
                std::to_string(index + 1) + " des Journals): ";
        };
        for (auto [seite, stelle] : {std::pair{"Soll", fb::Soll}, std::pair{"Haben", fb::Haben}}) {
            const bool leer = b[stelle] == 0;
            if (leer ? sammelkonto : nachschlagen(kontoDa, konten, b + stelle, fb::KontoLaenge))
                continue;
            const std::string konto = leseText(b + stelle, fb::KontoLaenge);
            p.befund(
                buchung() +
                (leer ? std::string("Das Sammelkonto") : std::string("Das ") + seite + "konto " + zitat(u8(konto))) +
                " fehlt.");
        }
        if (b[fb::MwstCode] != 0 && !nachschlagen(codeDa, codes, b + fb::MwstCode, fb::MwstCodeLaenge))
            p.befund(buchung() + "Der Mwst-Code " + zitat(u8(leseText(b + fb::MwstCode, fb::MwstCodeLaenge))) +
                     " fehlt; die Buchung ist ohne Mwst-Anteil gebucht.");
    }

    // Posts a booking as recalculation posts it; an account it names that
    // is missing is created in memory as recalculation creates it on disk.
    void buchungBuchen(const uint8_t* b, int64_t index)
    {
        tNachbucher::tFall fall = nachbucher.Buchen(b, kopfNeu.data());
        if (fall == tNachbucher::tFall::KontoFehlt) {
            for (int stelle : {fb::Soll, fb::Haben}) {
                const std::string nummer = leseText(b + stelle, fb::KontoLaenge);
                if (bestand.KontoZeile(nummer) >= 0)
                    continue;
                if (fehlendeMwst.count(nummer)) {
                    // Created before the first booking: posted again.
                    vorweg.insert(nummer);
                    continue;
                }
                if (enthalten(belegt, nummerVon(nummer))) {
                    nichtNeu = "DMS: " + DmsText(dmsFehlerVorhanden);
                    buchen = false;
                    return;
                }
                const std::array<uint8_t, tKonto::Laenge> neu = FehlendesKonto(nummer);
                if (!bestand.halten(neu.data())) {
                    zuGross = true;
                    buchen = false;
                    return;
                }
            }
            if (!vorweg.empty())
                return;
            nachbucher.Vergessen();
            fall = nachbucher.Buchen(b, kopfNeu.data());
        }
        if (fall != tNachbucher::tFall::Gebucht) {
            nichtNeu = "Satz " + std::to_string(index + 1) + " des Journals";
            buchen = false;
        }
    }

    // A VAT account that a booking names and that is missing makes every
    // booking with its code carry a VAT part: the journal is posted once
    // more, with those accounts there from the start.
    bool nochmalsBuchen()
    {
        bestand.leeren();
        tSatzfolge k(kt);
        for (; k.satz(); k.weiter())
            if (buchbar(k.satz()) || k.satz()[fk::Kontoart] == kontoart::MwstCode)
                bestand.halten(k.satz());
        if (k.fehler())
            return unlesbar(kt);
        for (const std::string& nummer : vorweg)
            bestand.halten(FehlendesKonto(nummer).data());
        fehlendeMwst.clear();
        vorweg.clear();
        nachbucher.Vergessen();
        kopfNeu = kopfSatz;
        KopfZuruecksetzen(kopfNeu.data());
        tSatzfolge f(jo);
        for (; f.satz() && buchen; f.weiter())
            if (leseI16(f.satz() + fb::Buchungsflag) == 0)
                buchungBuchen(f.satz(), f.index());
        if (f.fehler())
            return unlesbar(jo);
        return true;
    }

    // 5a. The change log: its chain, the header's fields of it, the
    // journal against its digest (changelog/Protokollfuehrung.h).
    void protokollPruefen()
    {
        std::vector<std::string> befunde;
        bool nichtLesbar = false;
        ProtokollPruefen({ma.name, kt.name, jo.name}, befunde, p.e.Angaben, nichtLesbar);
        for (const std::string& b : befunde)
            p.befund(b);
        if (nichtLesbar)
            p.e.Code = tPruefergebnis::Unlesbar;
    }

    // 6. Stored balances and counters against the recalculated ones. The
    // recalculation takes no damaged file.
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
        if (zuGross) {
            p.e.Angaben.push_back("Die Saldi werden nicht verglichen: Die Prüfung hält höchstens " +
                                  std::to_string(HoechstGehalten) + " Konten und Mwst-Codes im Speicher.");
            return;
        }
        if (!nichtNeu.empty()) {
            p.befund("Die Saldi konnten nicht aus dem Journal neu berechnet werden (" + nichtNeu + ").");
            return;
        }
        // Recalculation refuses a balance beyond the bound of the books.
        for (const auto& k : bestand.saetze)
            if (!BetragImRahmen(leseF64(k.data() + fk::Saldo))) {
                p.befund("Die Saldi konnten nicht aus dem Journal neu berechnet werden: " +
                         GrenzMeldung(leseText(k.data() + fk::Nummer, fk::NummerLaenge)));
                return;
            }
        if (!kontenVergleichen())
            return;
        kopfVergleichen(tMandant::Lesen(kopfNeu.data()));
    }

    // The stored accounts in file order against the held ones, which hold
    // the postable accounts in the same order.
    bool kontenVergleichen()
    {
        int64_t verglichen = 0;
        size_t zeile = 0;
        tSatzfolge gespeichert(kt);
        for (; gespeichert.satz(); gespeichert.weiter()) {
            const uint8_t* k = gespeichert.satz();
            // Title lines carry nothing, and a group record holds the total
            // of its members that the last report computed, not postings:
            // only the accounts that bookings reach are compared.
            if (k[fk::Kontoart] == kontoart::MwstCode || k[fk::Kontotyp] != kontotyp::Normal)
                continue;
            std::array<uint8_t, tKonto::Laenge> zurueckgesetzt;
            const uint8_t* n = k;
            if (buchbar(k)) {
                if (zeile >= bestand.saetze.size())
                    break;
                n = bestand.saetze[zeile++].data();
            } else if (k[fk::Kontoart] <= kontoart::KlasseB) {
                // Classification records are reset and take no booking.
                std::memcpy(zurueckgesetzt.data(), k, zurueckgesetzt.size());
                KontoZuruecksetzen(zurueckgesetzt.data());
                n = zurueckgesetzt.data();
            }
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
        if (gespeichert.fehler())
            return unlesbar(kt);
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
