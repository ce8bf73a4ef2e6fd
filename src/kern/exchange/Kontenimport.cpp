#include "exchange/Kontenimport.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Periodenabschluss.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "client/Satzpruefung.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Sperre.h"
#include "exchange/Dateioperation.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"
#include "records/Satzarten.h"

using namespace satz;
namespace k = feld::konto;

namespace {

constexpr const char* nichtsGeaendert = "Es wurde nichts geändert.";

std::string zitat(const std::string& s) { return "\"" + s + "\""; }

std::string anzahl(int32_t n, const char* einzahl, const char* mehrzahl)
{
    return std::to_string(n) + " " + (n == 1 ? einzahl : mehrzahl);
}

// The record file manager's message for the last error, naming the file.
std::string dmsMeldung(int16_t code, const std::string& datei) { return DmsMeldung(code, datei); }

// The key must not be empty and must end within its field, so that reading it as text can't run on
// into the next field.
bool hatSchluessel(const uint8_t* satz, size_t feldlaenge)
{
    return satz[0] != 0 && std::memchr(satz, 0, feldlaenge) != nullptr;
}

// What a file that is no account file seems to be, for the message.
std::string wasSonst(const uint8_t* satz, int32_t groesse)
{
    if (groesse == tMandant::Laenge && satz[0] == 0 && satz[1] == 0 &&
        leseI16(satz + feld::mandant::Formatnummer) == tMandant::Format)
        return " Sie ist ein Mandantenstamm (.MA).";
    if (groesse >= tBuchung::Laenge && groesse % tBuchung::Laenge == 0 &&
        leseI16(satz + feld::buchung::Status) == statusGespeichert)
        return " Sie ist ein Journal (.JO).";
    return {};
}

// The source of a run: its own control block and buffer.
struct tQuelle {
    std::vector<uint8_t> puffer = std::vector<uint8_t>(tKonto::Laenge, 0);
    // A reader's lock of the client the source belongs to, when it has a
    // header: each read waits while its holder writes.
    tDmsSperre sperre;
    tDmsDatei d;
    tKontenLayout layout = tKontenLayout::Keines;
    int32_t groesse = 0;

    // Closes the source on the early returns; the runs close it themselves when they succeed.
    ~tQuelle()
    {
        if (d.Offen)
            Dms(dmsSchliessen, d);
    }
};

// Opens the source and checks all of it. Returns an empty text, or the
// message why it is refused (code: the record file manager's result or -1).
std::string quelleOeffnen(const std::string& name, tQuelle& q, int16_t& code)
{
    code = -1;
    if (!MandantOffen())
        return "Kein Mandant geöffnet.";
    if (MandantNurLesen())
        return NurLesenText();
    if (GleicheDatei(name, KtoDatei[KtoHaupt].Dateiname))
        return "Quell- und Zieldatei sind gleich";
    q.d.Dateiname = name;
    q.d.Puffer = q.puffer.data();
    q.d.Satzlaenge = tKonto::Laenge;
    // A source that is there but cannot be read as a file (a FIFO, which
    // would hold the opening, a device, a folder, one without the right to
    // read it) is refused for what it is; the record file manager would
    // call every refusal "nicht vorhanden".
    std::string grund;
    const int probe = GewoehnlicheDateiOeffnen(name, grund);
    if (probe >= 0)
        dateiSys.close(probe);
    else if (struct stat st{}; dateiSys.lstat(name.c_str(), &st) == 0)
        return grund;
    // The source is only read: a write-protected file, or one on read-only
    // media, serves as well.
    q.d.NurLesen = true;
    if (int16_t r = Dms(dmsOeffnen, q.d)) {
        code = r;
        return dmsMeldung(r, name);
    }
    if (q.sperre.Lesen(MandantDateiname(name, "MA")))
        q.d.Datei->Sperre = &q.sperre;
    if (int16_t r = Dms(dmsGroesse, q.d)) {
        code = r;
        return dmsMeldung(r, name);
    }
    q.groesse = q.d.Dateigroesse;
    if (q.groesse == 0)
        return "Die Datei " + zitat(name) + " ist leer und enthält keine Konten.";

    // The layout of the first record decides the record length.
    std::vector<uint8_t> anfang(tKonto::Laenge, 0);
    const int32_t n = DmsSaetzeLesen(q.d, 0, anfang.data(), 1) == 1 ? tKonto::Laenge : 0;
    if (n == 0 && DmsFehler != dmsOk) {
        code = DmsFehler;
        return dmsMeldung(DmsFehler, name);
    }
    if (n == 0) {
        // Shorter than one current record: perhaps one DOS record.
        q.d.Satzlaenge = dosfeld::Laenge;
        if (DmsSaetzeLesen(q.d, 0, anfang.data(), 1) < 0) {
            code = DmsFehler;
            return dmsMeldung(DmsFehler, name);
        }
    }
    q.layout = KontenLayout(anfang.data(), size_t(q.groesse < tKonto::Laenge ? q.groesse : tKonto::Laenge));
    if (q.layout == tKontenLayout::Keines)
        return "Die Datei " + zitat(name) +
            " ist keine Kontendatei: Ihr erster Satz ist weder ein Konto noch ein MWST-Code." +
            wasSonst(anfang.data(), q.groesse);
    const int32_t l = q.layout == tKontenLayout::Dos ? dosfeld::Laenge : tKonto::Laenge;
    q.d.Satzlaenge = l;
    if (q.groesse % l != 0)
        return "Die Datei " + zitat(name) + " ist beschädigt: Ihre Grösse (" + std::to_string(q.groesse) +
            " Bytes) ist kein Vielfaches der Satzlänge von " + std::to_string(l) + " Bytes.";

    // A file of the current layout meets the rules of every account file
    // (finite amounts, texts that end in their fields, keys in order).
    if (q.layout == tKontenLayout::Aktuell) {
        std::string befund;
        if (int16_t r = OffeneSaetzePruefen(tSatzdatei::Konten, q.d, befund)) {
            code = r;
            return dmsMeldung(r, name);
        }
        if (!befund.empty())
            return BeschaedigtText(name, befund);
    }

    // Every record in that layout; a DOS record also as it will be stored
    // (its key may name a kind the account file does not hold). One that
    // names the collective account is skipped as a known key.
    constexpr int32_t block = 256;
    std::vector<uint8_t> saetze(size_t(block) * size_t(l));
    std::vector<uint8_t> umgesetzt(tKonto::Laenge);
    for (int64_t stelle = 0; stelle < q.groesse;) {
        const int32_t gelesen = DmsSaetzeLesen(q.d, stelle, saetze.data(), block);
        if (gelesen <= 0) {
            code = gelesen < 0 ? DmsFehler : int16_t(dmsFehlerLesen);
            return dmsMeldung(code, name);
        }
        for (int32_t i = 0; i < gelesen; ++i, stelle += l) {
            const uint8_t* s = saetze.data() + size_t(i) * size_t(l);
            const std::string satz =
                "Ihr Satz " + std::to_string(stelle / l + 1) + " (ab Byte " + std::to_string(stelle) + ") ";
            if (KontenLayout(s, size_t(l)) != q.layout)
                return BeschaedigtText(name, satz + "ist weder ein Konto noch ein MWST-Code.");
            if (q.layout != tKontenLayout::Dos)
                continue;
            ImportSatz(s, q.layout, umgesetzt.data());
            const bool sammelkonto = IstSammelkonto(umgesetzt.data());
            if (std::string fehler = SatzFehler(tSatzdatei::Konten, umgesetzt.data()); !fehler.empty() && !sammelkonto)
                return BeschaedigtText(name, satz + fehler);
        }
    }
    code = dmsOk;
    return {};
}

// Ends a run that failed: the source is closed, what was written is
// flushed, the progress window closes, the error box tells what happened.
tAustauschErgebnis fehlschlag(tAustauschErgebnis e, int16_t code, const std::string& meldung, const std::string& bisher)
{
    // The code is passed in because this call can change DmsFehler. The source itself is closed
    // when the caller's tQuelle goes out of scope.
    Dms(dmsSichern, KtoDatei[KtoHaupt]);
    FortschrittSchliessen();
    e.Fehler = code;
    e.Meldung = meldung + "\n" + bisher;
    Boxen().Fehler(e.Meldung);
    // Shown now; not pending any more.
    DmsFehler = dmsOk;
    return e;
}

// For refusals before the run starts: nothing has been written and no progress window is open, so
// there is nothing to flush or close.
tAustauschErgebnis abgelehnt(int16_t code, const std::string& meldung)
{
    tAustauschErgebnis e;
    e.Fehler = code;
    e.Meldung = meldung + "\n" + nichtsGeaendert;
    Boxen().Fehler(e.Meldung);
    return e;
}

std::string importZahlen(const tAustauschErgebnis& e)
{
    return anzahl(e.Eingefuegt, "Datensatz", "Datensätze") + " eingefügt, " +
        anzahl(e.Vorhanden, "Datensatz", "Datensätze") + " übersprungen (bereits vorhanden)";
}

std::string uebernahmeZahlen(const tAustauschErgebnis& e)
{
    return anzahl(e.Geaendert, "Konto", "Konten") + " geändert, " + anzahl(e.Fehlend, "Konto", "Konten") +
        " übersprungen (im Mandanten nicht vorhanden)";
}

// A run is one entry of the change log, written before its first
// record: the records it writes and those of the same keys that the
// client has (which the take-over replaces and the import skips) as far as
// they are small, and always a hash over the records written. False, with
// the refusal shown and returned in e, when the entry cannot be written.
constexpr size_t protokollSaetze = 1 << 20;

bool protokollieren(uint16_t art, const std::string& quelle, const std::vector<uint8_t>& vorher,
                    const std::vector<uint8_t>& nachher, tAustauschErgebnis& e)
{
    if (nachher.empty())
        return true;
    tProtokolleintrag eintrag;
    eintrag.Art = art;
    eintrag.Datei = tProtokolldatei::Konten;
    eintrag.Schluessel = quelle;
    if (vorher.size() + nachher.size() <= protokollSaetze) {
        eintrag.Vorher = vorher;
        eintrag.Nachher = nachher;
    }
    eintrag.Zusatz = StandKodieren({int64_t(nachher.size()), KetteVon(nachher.data(), nachher.size())});
    const int16_t r = ProtokollEintragen(std::move(eintrag));
    if (r == dmsOk)
        return true;
    FortschrittSchliessen();
    e = abgelehnt(r, r == protokollGestoert ? ProtokollGestoertText() : dmsMeldung(r, ProtokollName(ManDateiname)));
    return false;
}

// The run's entry carried out, when any record of it reached the file:
// the header names it (the journal's digest stays), so that the next
// opening knows it is done.
void protokollEnde(bool geschrieben)
{
    if (!geschrieben) {
        ProtokollNichtAusgefuehrt();
        return;
    }
    const tJournalsumme summe = ProtokollSumme();
    ProtokollAusgefuehrt(&summe);
}

}  // namespace

tKontenLayout KontenLayout(const uint8_t* satz, size_t n)
{
    if (n >= size_t(tKonto::Laenge) && leseI16(satz + k::Status) == statusGespeichert &&
        hatSchluessel(satz, k::Status - 1))
        return tKontenLayout::Aktuell;
    if (n >= size_t(dosfeld::Laenge) && satz[dosfeld::Marke] == dosfeld::MarkeWert &&
        leseI16(satz + k::Status) != statusGespeichert && hatSchluessel(satz, dosfeld::SchluesselLaenge))
        return tKontenLayout::Dos;
    return tKontenLayout::Keines;
}

char DosKontotyp(char typ)
{
    // The DOS layout's own codes on the left.
    switch (typ) {
    case '2': return kontotyp::Titel;
    case '3': return kontotyp::GruppeA;
    case '4': return kontotyp::GruppeB;
    case '5': return kontotyp::GruppeC;
    default: return typ;
    }
}

void ImportSatz(const uint8_t* quelle, tKontenLayout layout, uint8_t* ziel)
{
    std::memset(ziel, 0, tKonto::Laenge);
    if (layout == tKontenLayout::Dos) {
        namespace d = dosfeld;
        schreibeText(ziel, k::Nummer + k::NummerLaenge, leseText(quelle + d::Schluessel, d::SchluesselLaenge));
        ziel[12] = quelle[d::Byte11];
        schreibeI16(ziel + k::Status, statusGespeichert);
        ziel[k::Kategorie] = quelle[d::Kategorie];
        ziel[k::Kontotyp] = uint8_t(DosKontotyp(char(quelle[d::Kontotyp])));
        for (auto [von, nach] :
             {std::pair{d::Bezeichnung1, k::Bezeichnung1}, std::pair{d::Bezeichnung2, k::Bezeichnung2}})
            schreibeText(ziel + nach, k::BezeichnungLaenge,
                         DosNachAnsi(leseText(quelle + von, d::BezeichnungLaenge - 1)));
        return;
    }
    schreibeText(ziel, k::Nummer + k::NummerLaenge, leseText(quelle, k::Nummer + k::NummerLaenge));
    schreibeI16(ziel + k::Status, leseI16(quelle + k::Status));
    ziel[k::Kategorie] = quelle[k::Kategorie];
    ziel[k::Kontotyp] = quelle[k::Kontotyp];
    schreibeText(ziel + k::Synonym, k::SynonymLaenge, leseText(quelle + k::Synonym, k::SynonymLaenge));
    schreibeText(ziel + k::Bezeichnung1, k::BezeichnungLaenge,
                 leseText(quelle + k::Bezeichnung1, k::BezeichnungLaenge));
    schreibeText(ziel + k::Bezeichnung2, k::BezeichnungLaenge,
                 leseText(quelle + k::Bezeichnung2, k::BezeichnungLaenge));
    if (quelle[k::Kontoart] == kontoart::MwstCode)
        std::memcpy(ziel + feld::mwst::Satz, quelle + feld::mwst::Satz, 8);
}

tAustauschErgebnis KontenImportieren(const std::string& quelle, const std::string& titel)
{
    tQuelle q;
    int16_t code = 0;
    if (std::string warum = quelleOeffnen(quelle, q, code); !warum.empty())
        return abgelehnt(code, warum);

    tAustauschErgebnis e;
    tDmsDatei& ziel = KtoDatei[KtoHaupt];
    FortschrittStarten(titel, q.groesse, false);
    FortschrittStatus("Konten einfügen");
    if (q.layout == tKontenLayout::Dos)
        FortschrittStatus("Konten von Dos konvertieren");
    const std::string bisher = "Bis dahin: ";
    // The source is read whole first, so that the run's entry in the change
    // log names its records; a source that fails on the way gives what was
    // read before.
    std::vector<uint8_t> saetze;
    int16_t quellCode = Dms(dmsAnfang, q.d);
    while (quellCode == dmsOk) {
        if (Dms(dmsLesen, q.d) != dmsOk) {
            if (!DmsDateiende(q.d))
                quellCode = dmsFehlerLesen;
            break;
        }
        const size_t n = saetze.size();
        saetze.resize(n + tKonto::Laenge);
        ImportSatz(q.puffer.data(), q.layout, saetze.data() + n);
        FortschrittSetzen(q.d.Position);
    }
    Dms(dmsSchliessen, q.d);
    // The records of the keys that the client has already, which the
    // import skips: the entry names them beside the imported ones.
    std::vector<uint8_t> vorhanden;
    {
        tDmsDatei suche = ziel;
        std::vector<uint8_t> puffer(tKonto::Laenge);
        suche.Puffer = puffer.data();
        for (size_t i = 0; i < saetze.size(); i += tKonto::Laenge) {
            std::memcpy(puffer.data(), saetze.data() + i, tKonto::Laenge);
            if (Dms(dmsSuchen, suche) == dmsOk)
                vorhanden.insert(vorhanden.end(), puffer.begin(), puffer.end());
        }
        DmsFehler = dmsOk;
    }
    if (!protokollieren(protokollart::Kontenimport, quelle, vorhanden, saetze, e))
        return e;
    // The records go in as one batch; a run that fails writes what it has
    // before it tells what it did.
    tDmsStapel stapel(ziel);
    auto zielFehler = [&](int16_t r) {
        e.Eingefuegt -= stapel.Zurueckgenommen();
        protokollEnde(e.Eingefuegt > 0);
        return fehlschlag(e, r, dmsMeldung(r, ziel.Dateiname), bisher + importZahlen(e) + ".");
    };
    for (size_t i = 0; i < saetze.size(); i += tKonto::Laenge) {
        std::memcpy(ziel.Puffer, saetze.data() + i, tKonto::Laenge);
        const int16_t r = stapel.Einfuegen(ziel.Puffer);
        if (r == dmsFehlerVorhanden)
            ++e.Vorhanden;
        else if (r != dmsOk)
            return zielFehler(r);
        else
            ++e.Eingefuegt;
    }
    if (int16_t r = stapel.Abschliessen())
        return zielFehler(r);
    if (!saetze.empty())
        protokollEnde(e.Eingefuegt > 0);
    if (quellCode != dmsOk)
        return fehlschlag(e, quellCode, dmsMeldung(quellCode, quelle), bisher + importZahlen(e) + ".");
    if (int16_t r = Dms(dmsSichern, ziel))
        return fehlschlag(e, r, dmsMeldung(r, ziel.Dateiname), importZahlen(e) + ", aber nicht sicher gespeichert.");
    e.Meldung = "Konten eingefügt: " + importZahlen(e) + ".";
    DmsFehler = dmsOk;
    FortschrittFertig(e.Meldung);
    return e;
}

namespace {

// What the take-over writes into an account of the client: the source's
// balance (or its previous year's) as the previous year's balance, and for
// a balance-sheet account as its opening balance, the current balance
// moved with it.
void saldoUebernehmen(const uint8_t* s, uint8_t* z, bool vorjahr)
{
    const double neu = leseF64(s + (vorjahr ? k::Vorjahr : k::Saldo));
    schreibeF64(z + k::Vorjahr, neu);
    if (IstBilanzkonto(char(z[k::Kategorie]), char(z[k::Kontotyp]))) {
        schreibeF64(z + k::Saldo, leseF64(z + k::Saldo) - leseF64(z + k::Bestand) + neu);
        schreibeF64(z + k::Bestand, neu);
    }
}

// Goes through the take-over without writing: the sentence of the first
// account whose balance would leave the bound of the books, or whose
// opening balance a closed period keeps (accounting/Periodenabschluss.h),
// or empty. The
// source is left at its start, the client's current record as it was.
std::string saldenGrenzePruefen(tQuelle& q, bool vorjahr)
{
    tDmsDatei& ziel = KtoDatei[KtoHaupt];
    tDmsDatei suche = ziel;
    std::vector<uint8_t> puffer(tKonto::Laenge);
    suche.Puffer = puffer.data();
    std::string befund;
    if (Dms(dmsAnfang, q.d) != dmsOk)
        return {};
    while (befund.empty() && Dms(dmsLesen, q.d) == dmsOk) {
        const uint8_t* s = q.puffer.data();
        if (leseI16(s + k::Status) != statusGespeichert || s[k::Kontoart] > kontoart::KlasseB)
            break;
        std::memset(puffer.data(), 0, puffer.size());
        schreibeText(puffer.data(), k::Nummer + k::NummerLaenge, leseText(s, k::Nummer + k::NummerLaenge));
        if (Dms(dmsSuchen, suche) != dmsOk)
            continue;
        const std::vector<uint8_t> alt = puffer;
        saldoUebernehmen(s, puffer.data(), vorjahr);
        for (int stelle : {k::Vorjahr, k::Saldo, k::Bestand})
            if (!BetragImRahmen(leseF64(puffer.data() + stelle)))
                befund = GrenzMeldung(leseText(puffer.data() + k::Nummer, k::NummerLaenge));
        // An opening balance of a closed period stays.
        if (befund.empty() && BestandPeriodePruefen(alt.data(), puffer.data()) != dmsOk)
            befund = PeriodeBefund();
    }
    Dms(dmsAnfang, q.d);
    DmsFehler = dmsOk;
    return befund;
}

}  // namespace

tAustauschErgebnis SaldenUebernehmen(const std::string& quelle, bool vorjahr, const std::string& titel)
{
    tQuelle q;
    int16_t code = 0;
    if (std::string warum = quelleOeffnen(quelle, q, code); !warum.empty())
        return abgelehnt(code, warum);
    if (q.layout == tKontenLayout::Dos)
        return abgelehnt(
            -1, "Die Datei " + zitat(quelle) + " ist eine Kontendatei des DOS-Programms und enthält keine Salden.");

    tAustauschErgebnis e;
    tDmsDatei& ziel = KtoDatei[KtoHaupt];
    // The balances after the take-over stay within the bound of the books:
    // found out before the first account is written.
    const std::string grenze = saldenGrenzePruefen(q, vorjahr);
    if (!grenze.empty()) {
        Dms(dmsSchliessen, q.d);
        return abgelehnt(-1, grenze);
    }
    FortschrittStarten(titel, q.groesse, false);
    FortschrittStatus("Konten bearbeiten");
    const std::string bisher = "Bis dahin: ";
    // The source is read whole first, so that the run's entry in the change
    // log names the accounts before and after; a read that fails on the
    // way gives what was read before.
    std::vector<uint8_t> vorher, nachher;
    std::vector<int32_t> stellen;
    int16_t quellCode = Dms(dmsAnfang, q.d), zielCode = dmsOk;
    while (quellCode == dmsOk) {
        if (Dms(dmsLesen, q.d) != dmsOk) {
            if (!DmsDateiende(q.d))
                quellCode = dmsFehlerLesen;
            break;
        }
        const uint8_t* s = q.puffer.data();
        // The collective account and the accounts; the VAT codes follow.
        if (leseI16(s + k::Status) != statusGespeichert || s[k::Kontoart] > kontoart::KlasseB)
            break;
        uint8_t* z = ziel.Puffer;
        std::memset(z, 0, tKonto::Laenge);
        schreibeText(z, k::Nummer + k::NummerLaenge, leseText(s, k::Nummer + k::NummerLaenge));
        const int16_t gesucht = Dms(dmsSuchen, ziel);
        if (gesucht == dmsFehlerNichtGefunden) {
            ++e.Fehlend;
            FortschrittSetzen(q.d.Position);
            continue;
        }
        if (gesucht != dmsOk) {
            zielCode = gesucht;
            break;
        }
        // The search reads the record as it is on disk: a key that the
        // source names twice is taken over as its last, which is what
        // taking both over one after the other gives.
        vorher.insert(vorher.end(), z, z + tKonto::Laenge);
        saldoUebernehmen(s, z, vorjahr);
        nachher.insert(nachher.end(), z, z + tKonto::Laenge);
        stellen.push_back(ziel.Position);
        FortschrittSetzen(q.d.Position);
    }
    Dms(dmsSchliessen, q.d);
    if (!protokollieren(protokollart::Saldouebernahme, quelle, vorher, nachher, e))
        return e;
    // The accounts are written as one batch; a run that fails writes what
    // it has before it tells what it did.
    tDmsStapel stapel(ziel);
    auto zielFehler = [&](int16_t r) {
        e.Geaendert -= stapel.Zurueckgenommen();
        protokollEnde(e.Geaendert > 0);
        return fehlschlag(e, r, dmsMeldung(r, ziel.Dateiname), bisher + uebernahmeZahlen(e) + ".");
    };
    for (size_t i = 0; i < stellen.size(); ++i) {
        if (int16_t r = stapel.Ersetzen(stellen[i], nachher.data() + i * tKonto::Laenge))
            return zielFehler(r);
        ++e.Geaendert;
    }
    if (int16_t r = stapel.Abschliessen())
        return zielFehler(r);
    if (!nachher.empty())
        protokollEnde(e.Geaendert > 0);
    if (zielCode != dmsOk)
        return fehlschlag(e, zielCode, dmsMeldung(zielCode, ziel.Dateiname), bisher + uebernahmeZahlen(e) + ".");
    if (quellCode != dmsOk)
        return fehlschlag(e, quellCode, dmsMeldung(quellCode, quelle), bisher + uebernahmeZahlen(e) + ".");
    if (int16_t r = Dms(dmsSichern, ziel))
        return fehlschlag(e, r, dmsMeldung(r, ziel.Dateiname),
                          uebernahmeZahlen(e) + ", aber nicht sicher gespeichert.");
    e.Meldung = "Betrag aktualisiert: " + uebernahmeZahlen(e) + ".";
    DmsFehler = dmsOk;
    FortschrittFertig(e.Meldung);
    return e;
}
