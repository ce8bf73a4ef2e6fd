#include "shell/Pruefung.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "accounting/Buchen.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "client/Satzpruefung.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "records/Dms.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

using namespace satz;

namespace {

// Whether a rollback file holds a change (it begins with its mark).
bool rueckVoll(const std::string& pfad)
{
    char marke[8] = {};
    FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f)
        return true;
    const size_t n = std::fread(marke, 1, sizeof marke, f);
    std::fclose(f);
    return n == sizeof marke && std::memcmp(marke, "FIBURUCK", 8) == 0;
}

}  // namespace

namespace {

namespace fk = feld::konto;
namespace fw = feld::mwst;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

// The largest file the record file manager can address.
constexpr int64_t Groesstmoeglich = int64_t(INT32_MAX);

struct tDatei {
    std::string name;
    int32_t laenge = 0;
    std::vector<uint8_t> bytes;
    size_t anzahl() const { return bytes.size() / size_t(laenge); }
    const uint8_t* satz(size_t i) const { return bytes.data() + i * size_t(laenge); }
};

std::string zitat(const std::string& s) { return "\"" + s + "\""; }
std::string u8(const std::string& ansi) { return AnsiNachUtf8(ansi); }

// Reads a whole file without opening it for writing; an error text, or
// empty.
std::string lesen(tDatei& d)
{
    const std::string fehler = "Die Datei " + zitat(d.name) + " kann nicht gelesen werden";
    struct stat st {};
    if (::stat(d.name.c_str(), &st) != 0)
        return fehler + " (sie fehlt).";
    if (!S_ISREG(st.st_mode))
        return fehler + " (sie ist keine gewöhnliche Datei).";
    if (st.st_size > Groesstmoeglich)
        return fehler + " (sie ist grösser als 2 GiB).";
    int fd = ::open(d.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fehler + " (keine Berechtigung).";
    d.bytes.resize(size_t(st.st_size));
    size_t gelesen = 0;
    while (gelesen < d.bytes.size()) {
        ssize_t n = ::pread(fd, d.bytes.data() + gelesen, d.bytes.size() - gelesen, off_t(gelesen));
        if (n <= 0)
            break;
        gelesen += size_t(n);
    }
    ::close(fd);
    if (gelesen != d.bytes.size())
        return fehler + ".";
    return {};
}

class tPruefer {
public:
    tPruefergebnis e;

    void befund(const std::string& text)
    {
        e.Befunde.push_back(text);
        if (e.Code == tPruefergebnis::Stimmt)
            e.Code = tPruefergebnis::Abweichung;
    }
    void beschaedigt(const tDatei& d, const std::string& text) { befund(BeschaedigtText(d.name, text)); }

    // The records of a file by the rules every command applies to them.
    // Returns, per record, whether it can be taken; beschaedigt tells
    // whether anything was found.
    std::vector<bool> saetzePruefen(const tDatei& d, tSatzdatei art, bool& beschaedigt)
    {
        tSatzpruefung p(art);
        std::vector<bool> gut(d.anzahl(), true);
        for (size_t i = 0; i < d.anzahl(); ++i)
            gut[i] = p.Satz(d.satz(i));
        p.Ende(int64_t(d.bytes.size()));
        for (const std::string& b : p.Befunde)
            this->beschaedigt(d, b);
        beschaedigt = !p.Befunde.empty();
        return gut;
    }

    void rueckdateiPruefen(const tDatei& d)
    {
        struct stat st {};
        const std::string rueck = DmsRueckdatei(d.name);
        // A voided rollback file (its header zeroed) is what a program
        // killed while the client was open leaves: nothing to put back.
        if (::stat(rueck.c_str(), &st) == 0 && rueckVoll(rueck))
            befund("Neben der Datei " + zitat(d.name) + " liegt die Rücksicherung " + zitat(rueck) +
                   " einer unterbrochenen Änderung; das nächste Öffnen spielt sie zurück oder entfernt sie.");
    }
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

bool schreiben(const std::string& pfad, const uint8_t* p, size_t n)
{
    int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t geschrieben = 0;
    while (geschrieben < n) {
        ssize_t w = ::write(fd, p + geschrieben, n - geschrieben);
        if (w <= 0)
            break;
        geschrieben += size_t(w);
    }
    return ::close(fd) == 0 && geschrieben == n;
}

struct tNeuBerechnet {
    std::vector<uint8_t> kopf;
    std::vector<uint8_t> konten;
};

// Recalculates the client on copies of its whole records in a temporary
// folder. The text of what failed, or empty.
std::string neuBerechnen(const tDatei& ma, const tDatei& kt, const tDatei& jo, int breite, tNeuBerechnet& ergebnis)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string vorlage = std::string(tmp && *tmp ? tmp : "/tmp") + "/fibu-pruefen-XXXXXX";
    if (!::mkdtemp(vorlage.data()))
        return "kein temporärer Ordner";
    const std::string ordner = vorlage;
    const std::string basis = ordner + "/P.MA";
    std::string fehler;
    {
        tSicherung sicherung;
        Basisname = basis;
        ManDateiname = MandantDateiname(basis, "MA");
        KtoDateiname = MandantDateiname(basis, "KT");
        JouDateiname = MandantDateiname(basis, "JO");
        for (auto [name, d] :
             {std::pair{ManDateiname, &ma}, std::pair{KtoDateiname, &kt}, std::pair{JouDateiname, &jo}})
            if (fehler.empty() && !schreiben(name, d->bytes.data(), d->anzahl() * size_t(d->laenge)))
                fehler = "die Kopie in " + zitat(ordner) + " wurde nicht geschrieben";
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
            if (int16_t r = NeuBerechnen(); r != dmsOk)
                fehler = "DMS: " + DmsText(r);
        if (fehler.empty())
            ergebnis.kopf.assign(ManPuffer, ManPuffer + tMandant::Laenge);
        for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
            if (d->Offen)
                Dms(dmsSchliessen, *d);
    }
    if (fehler.empty()) {
        tDatei kopie{ordner + "/P.KT", tKonto::Laenge, {}};
        if (!lesen(kopie).empty())
            fehler = "die Kopie wurde nicht gelesen";
        ergebnis.konten = std::move(kopie.bytes);
    }
    for (const char* endung : {"MA", "KT", "JO"}) {
        const std::string name = ordner + "/P." + endung;
        ::unlink(DmsRueckdatei(name).c_str());
        ::unlink(name.c_str());
    }
    ::rmdir(ordner.c_str());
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

}  // namespace

tPruefergebnis MandantPruefen(const std::string& basis, bool passwortFragen)
{
    tPruefer p;
    tDatei ma{MandantDateiname(basis, "MA"), tMandant::Laenge, {}};
    tDatei kt{MandantDateiname(basis, "KT"), tKonto::Laenge, {}};
    tDatei jo{MandantDateiname(basis, "JO"), tBuchung::Laenge, {}};
    p.e.Mandant = ma.name;

    // 1. The three files, read whole; one that cannot be read ends the check.
    for (tDatei* d : {&ma, &kt, &jo})
        if (std::string f = lesen(*d); !f.empty()) {
            p.e.Befunde.push_back(f);
            p.e.Code = tPruefergebnis::Unlesbar;
        }
    if (p.e.Code == tPruefergebnis::Unlesbar)
        return p.e;

    // 2. The header, and its password.
    std::optional<tMandant> kopf;
    bool kopfBeschaedigt = false;
    const std::vector<bool> maGut = p.saetzePruefen(ma, tSatzdatei::Kopf, kopfBeschaedigt);
    if (ma.anzahl() > 0) {
        kopf = tMandant::Lesen(ma.satz(0));
        // A hash with limits beyond what is accepted is damage, not a
        // password to ask for.
        if (passwortFragen && kopf->Formatnummer == 3 && kopf->Kennwort.Verfahren <= kennwortArgon2id &&
            !KennwortLesbar(kopf->Kennwort)) {
            p.e.Befunde.assign(1, KennwortUnlesbarText(ma.name, kopf->Kennwort) + " Der Mandant wird nicht geprüft.");
            p.e.Code = tPruefergebnis::Unlesbar;
            return p.e;
        }
        if (passwortFragen && kopf->Formatnummer == 3 && !PasswortPruefen(*kopf)) {
            p.e.Befunde.assign(
                1, "Der Mandant " + zitat(ma.name) + " wurde nicht geprüft: Das Passwort wurde nicht bestätigt.");
            p.e.Code = tPruefergebnis::Unlesbar;
            return p.e;
        }
        p.e.Angaben.push_back("Mandant: " + u8(kopf->Name));
        if (!maGut[0]) {
            kopf.reset();
        } else if (kopf->Formatnummer != 3) {
            p.beschaedigt(ma, "Sie hat das Dateiformat " + std::to_string(kopf->Formatnummer) + " statt 3.");
            kopf.reset();
        }
    }
    for (const tDatei* d : {&ma, &kt, &jo})
        p.rueckdateiPruefen(*d);

    // 3. The records of the account file and the journal.
    bool ktBeschaedigt = false, joBeschaedigt = false;
    const std::vector<bool> ktGut = p.saetzePruefen(kt, tSatzdatei::Konten, ktBeschaedigt);
    const std::vector<bool> joGut = p.saetzePruefen(jo, tSatzdatei::Journal, joBeschaedigt);

    // The accounts and VAT codes by number, as posting finds them.
    std::map<std::string, size_t> konten;  // number -> record (postable accounts, collective account)
    std::set<std::string> kontoNummern;    // every account number
    size_t kontoAnzahl = 0, mwstAnzahl = 0;
    for (size_t i = 0; i < kt.anzahl(); ++i) {
        if (!ktGut[i])
            continue;
        const uint8_t* k = kt.satz(i);
        if (k[fk::Kontoart] == 'M') {
            ++mwstAnzahl;
            continue;
        }
        ++kontoAnzahl;
        const std::string nummer = leseText(k + fk::Nummer, fk::NummerLaenge);
        kontoNummern.insert(nummer);
        if (k[fk::Kontotyp] == '1' && k[fk::Kontoart] <= '9')
            konten.emplace(nummer, i);
    }
    bool sammelkonto = false;
    for (size_t i = 0; i < kt.anzahl(); ++i)
        if (ktGut[i] && kt.satz(i)[fk::Kontoart] == '0')
            sammelkonto = true;
    p.e.Angaben.push_back("Kontendatei " + zitat(kt.name) + ": " + std::to_string(kt.anzahl()) + " Sätze, " +
                          std::to_string(kontoAnzahl) + " Konten, " + std::to_string(mwstAnzahl) + " Mwst-Codes");

    // 4. VAT codes whose account is missing.
    for (size_t i = 0; i < kt.anzahl(); ++i) {
        const uint8_t* k = kt.satz(i);
        if (!ktGut[i] || k[fk::Kontoart] != 'M')
            continue;
        const std::string code = u8(leseText(k + fw::Code, fw::CodeLaenge));
        const std::string konto = leseText(k + fw::Konto, fw::KontoLaenge);
        if (konto.empty())
            p.befund("Der Mwst-Code " + zitat(code) + " nennt kein Mwst-Konto.");
        else if (!konten.count(konto))
            p.befund("Das Mwst-Konto " + zitat(u8(konto)) + " des Mwst-Codes " + zitat(code) + " fehlt.");
    }

    // 5. The journal: its date-key width, bookings on missing accounts.
    int breite = 0;
    size_t ausgenommen = 0;
    for (size_t i = 0; i < jo.anzahl(); ++i) {
        if (!joGut[i])
            continue;
        const uint8_t* b = jo.satz(i);
        const std::string datum = leseText(b + fb::Datum, fb::DatumLaenge);
        const std::string satz = "Satz " + std::to_string(i + 1);
        if (breite == 0)
            breite = int(datum.size());
        else if (int(datum.size()) != breite)
            p.beschaedigt(jo,
                          satz + " hat einen Datumsschlüssel mit " + std::to_string(datum.size()) +
                              " Stellen, das Journal " + std::to_string(breite) + " Stellen.");
        if (leseI16(b + fb::Buchungsflag) != 0)
            ++ausgenommen;
        const std::string buchung = "Buchung Nr. " + std::to_string(leseI32(b + fb::Nummer)) + " vom " +
            DatumText(SchluesselDatum(datum)) + " (" + satz + " des Journals): ";
        for (auto [seite, stelle] : {std::pair{"Soll", fb::Soll}, std::pair{"Haben", fb::Haben}}) {
            const std::string konto = leseText(b + stelle, fb::KontoLaenge);
            if (konto.empty() ? !sammelkonto : !konten.count(konto))
                p.befund(buchung +
                         (konto.empty() ? std::string("Das Sammelkonto")
                                        : std::string("Das ") + seite + "konto " + zitat(u8(konto))) +
                         " fehlt.");
        }
    }
    if (breite == 0)
        breite = 8;
    std::string joAngabe = "Journal " + zitat(jo.name) + ": " + std::to_string(jo.anzahl()) + " Buchungen";
    if (ausgenommen)
        joAngabe += ", davon " + std::to_string(ausgenommen) + " von der Neuberechnung ausgenommen";
    p.e.Angaben.push_back(joAngabe);
    p.e.Angaben.push_back("Datumsschlüssel des Journals: " + std::to_string(breite) + " Stellen (" +
                          (breite == 6 ? "yymmdd" : "yyyymmdd") + ")");

    // 6. Stored balances and counters against the recalculated ones. The
    // recalculation takes no damaged file, not even a copy.
    if (!kopf)
        return p.e;
    if (ktBeschaedigt || joBeschaedigt) {
        p.befund("Die Saldi wurden nicht aus dem Journal neu berechnet, weil " +
                 std::string(ktBeschaedigt && joBeschaedigt ? "die Kontendatei und das Journal beschädigt sind."
                                 : ktBeschaedigt            ? "die Kontendatei beschädigt ist."
                                                            : "das Journal beschädigt ist."));
        return p.e;
    }
    tNeuBerechnet neu;
    if (std::string f = neuBerechnen(ma, kt, jo, breite, neu); !f.empty()) {
        p.befund("Die Saldi konnten nicht aus dem Journal neu berechnet werden (" + f + ").");
        return p.e;
    }
    std::map<std::string, const uint8_t*> neuNachSchluessel;
    for (size_t i = 0; i + tKonto::Laenge <= neu.konten.size(); i += tKonto::Laenge)
        neuNachSchluessel.emplace(leseText(neu.konten.data() + i, tKonto::Laenge), neu.konten.data() + i);
    size_t verglichen = 0;
    for (size_t i = 0; i < kt.anzahl(); ++i) {
        const uint8_t* k = kt.satz(i);
        // Title lines carry nothing, and a group record holds the total of
        // its members that the last report computed, not postings: only the
        // accounts that bookings reach are compared.
        if (!ktGut[i] || k[fk::Kontoart] == 'M' || k[fk::Kontotyp] != '1')
            continue;
        auto it = neuNachSchluessel.find(leseText(k, tKonto::Laenge));
        if (it == neuNachSchluessel.end())
            continue;
        ++verglichen;
        const std::string name = kontoName(k);
        const double gespeichert = leseF64(k + fk::Saldo), berechnet = leseF64(it->second + fk::Saldo);
        if (!IstNull(gespeichert - berechnet))
            p.befund(name + ": gespeicherter Saldo " + saldoText(gespeichert) + ", aus dem Journal " +
                     saldoText(berechnet) + ".");
        const int32_t gezaehlt = leseI32(k + fk::Buchungen), gebucht = leseI32(it->second + fk::Buchungen);
        if (gezaehlt != gebucht)
            p.befund(name + ": " + std::to_string(gezaehlt) + " Buchungen gespeichert, aus dem Journal " +
                     std::to_string(gebucht) + ".");
    }
    p.e.Angaben.push_back("Saldi verglichen: " + std::to_string(verglichen) + " Konten");
    const tMandant berechnet = tMandant::Lesen(neu.kopf.data());
    if (kopf->Buchungsanzahl != berechnet.Buchungsanzahl)
        p.befund("Kopf: Anzahl der Buchungen " + std::to_string(kopf->Buchungsanzahl) + ", aus dem Journal " +
                 std::to_string(berechnet.Buchungsanzahl) + ".");
    // The highest booking number and the date of the last booking only
    // rise: deleting the newest booking leaves them where they were, so
    // that no number is handed out twice. Below the journal's they are a
    // fault, at or above it not.
    if (kopf->Buchungsnummer < berechnet.Buchungsnummer)
        p.befund("Kopf: höchste Buchungsnummer " + std::to_string(kopf->Buchungsnummer) + ", aus dem Journal " +
                 std::to_string(berechnet.Buchungsnummer) + ".");
    if (!(kopf->Buchungsdatum >= berechnet.Buchungsdatum) &&
        !(std::isnan(kopf->Buchungsdatum) && std::isnan(berechnet.Buchungsdatum)))
        p.befund("Kopf: Datum der letzten Buchung " + DatumText(kopf->Buchungsdatum) + ", aus dem Journal " +
                 DatumText(berechnet.Buchungsdatum) + ".");
    return p.e;
}

std::vector<std::string> PruefberichtZeilen(const tPruefergebnis& e)
{
    std::vector<std::string> z;
    z.push_back("Prüfung des Mandanten " + zitat(e.Mandant));
    for (const std::string& a : e.Angaben)
        z.push_back(a);
    if (e.Code == tPruefergebnis::Stimmt)
        z.push_back("Keine Abweichungen gefunden.");
    else if (e.Code == tPruefergebnis::Abweichung)
        z.push_back(std::to_string(e.Befunde.size()) + (e.Befunde.size() == 1 ? " Abweichung:" : " Abweichungen:"));
    for (const std::string& b : e.Befunde)
        z.push_back(b);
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
