/*
 * Judges the records of a client's header, account and journal files and words what is wrong as
 * German sentences. A record passes through mangel, which picks the checks for its file and gives
 * the first fault as a tMangel; mangelText then makes the sentence from that value and the
 * record's bytes. tSatzpruefung adds what one record cannot show: numbering, key order,
 * duplicates, the journal's date width and the file's size. SaetzePruefen drives it block by block
 * through a reader function, so that closed files and open control blocks share one loop. Return
 * codes tell whether reading worked, while damage is told by a filled befund.
 */
#include "client/Satzpruefung.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Satzarten.h"

using namespace satz;

namespace {

namespace fm = feld::mandant;
namespace fk = feld::konto;
namespace fw = feld::mwst;
namespace fb = feld::buchung;

std::string zitat(const std::string& ansi) { return "\"" + AnsiNachUtf8(ansi) + "\""; }

// A text field holds its terminating zero (as a rule its last byte, the
// field being zero-padded).
bool beendet(const uint8_t* satz, int stelle, int laenge)
{
    // A zero anywhere in the field is enough: with laenge 4 the bytes 'A', 0, 'x', 'y' fail the
    // look at the last byte but pass through memchr, so stray bytes behind the end are no fault.
    return satz[stelle + laenge - 1] == 0 || std::memchr(satz + stelle, 0, size_t(laenge)) != nullptr;
}

bool beendet(const uint8_t* satz, std::initializer_list<std::pair<int, int>> felder)
{
    for (auto [stelle, laenge] : felder)
        if (!beendet(satz, stelle, laenge))
            return false;
    return true;
}

bool endlich(const uint8_t* satz, std::initializer_list<int> stellen)
{
    for (int s : stellen)
        if (!std::isfinite(leseF64(satz + s)))
            return false;
    return true;
}

// Amounts: finite, and within the bound of the books.
bool imRahmen(const uint8_t* satz, std::initializer_list<int> stellen)
{
    // Callers run endlich on the same fields first, so that a value that is no number is reported
    // as such and not as an amount out of bounds.
    for (int s : stellen)
        if (!BetragImRahmen(leseF64(satz + s)))
            return false;
    return true;
}

// What can be wrong with a record by itself.
enum class tMangel {
    Keiner,
    Satzart,
    Text,
    Betrag,
    Grenze,
    MwstSatz,
    Datum,
    Zeitstempel,
    Kopfdatum,
    Status,
    SammelNummer,
    SammelTyp
};

// The record kinds of the account file: digits and capital letters ("0"
// the collective account, "1" to "3" accounts, "A" and "B" classification
// records, "M" the VAT codes; other kinds, which every run stops before or
// filters out, keep the account layout).
bool bekannteArt(uint8_t art)
{
    return (art >= kontoart::Sammelkonto && art <= kontoart::KontoBis) || (art >= 'A' && art <= 'Z');
}

// Gives the first fault only, so the order of the checks decides which message the user sees. The
// kind comes first because it selects the layout by which the remaining bytes are read.
tMangel kontoMangel(const uint8_t* k)
{
    const uint8_t art = k[fk::Kontoart];
    if (!bekannteArt(art))
        return tMangel::Satzart;
    // A VAT code has its own fields, so it is judged here completely and returns; the account
    // checks below would read its bytes by the wrong offsets.
    if (art == kontoart::MwstCode) {
        if (!beendet(
                k,
                {{fw::Code, fw::CodeLaenge}, {fw::Bezeichnung, fw::BezeichnungLaenge}, {fw::Konto, fw::KontoLaenge}}))
            return tMangel::Text;
        if (!endlich(k, {fw::Satz}))
            return tMangel::MwstSatz;
        return leseI16(k + fw::Status) == statusGespeichert ? tMangel::Keiner : tMangel::Status;
    }
    if (!beendet(k,
                 {{fk::Nummer, fk::NummerLaenge},
                  {fk::Synonym, fk::SynonymLaenge},
                  {fk::Bezeichnung1, fk::BezeichnungLaenge},
                  {fk::Bezeichnung2, fk::BezeichnungLaenge}}))
        return tMangel::Text;
    if (!endlich(k, {fk::Bestand, fk::Saldo, fk::Vorjahr, fk::Budget, fk::BudgetZukunft}))
        return tMangel::Betrag;
    if (!imRahmen(k, {fk::Bestand, fk::Saldo, fk::Vorjahr, fk::Budget, fk::BudgetZukunft}))
        return tMangel::Grenze;
    if (leseI16(k + fk::Status) != statusGespeichert)
        return tMangel::Status;
    // Kind 0 is the collective account's alone: no number, and postable.
    if (art == kontoart::Sammelkonto && k[fk::Nummer] != 0)
        return tMangel::SammelNummer;
    if (art == kontoart::Sammelkonto && k[fk::Kontotyp] != kontotyp::Normal)
        return tMangel::SammelTyp;
    return tMangel::Keiner;
}

// A date key: 6 or 8 digits that name a date.
bool datumsschluessel(const uint8_t* b)
{
    const std::string datum = leseText(b + fb::Datum, fb::DatumLaenge);
    if (datum.size() != 6 && datum.size() != 8)
        return false;
    // The length alone would let signs or blanks through to SchluesselDatum; with this loop it
    // gets nothing but digits.
    for (char c : datum)
        if (c < '0' || c > '9')
            return false;
    return SchluesselDatum(datum) > 0;
}

// With datumGeprueft the caller vouches that these date bytes have already passed, and only the
// date check is skipped. The texts are checked first, which also guarantees a zero within the date
// field; tSatzpruefung::Satz relies on that when it takes the key's length with strlen.
tMangel buchungMangel(const uint8_t* b, bool datumGeprueft)
{
    if (!beendet(b,
                 {{fb::Datum, fb::DatumLaenge},
                  {fb::Soll, fb::KontoLaenge},
                  {fb::Haben, fb::KontoLaenge},
                  {fb::Beleg, fb::BelegLaenge},
                  {fb::MwstCode, fb::MwstCodeLaenge},
                  {fb::Text, fb::TextLaenge}}))
        return tMangel::Text;
    if (!datumGeprueft && !datumsschluessel(b))
        return tMangel::Datum;
    if (!endlich(b, {fb::Betrag}))
        return tMangel::Betrag;
    if (!imRahmen(b, {fb::Betrag}))
        return tMangel::Grenze;
    if (!endlich(b, {fb::Zeitstempel}))
        return tMangel::Zeitstempel;
    return leseI16(b + fb::Status) == statusGespeichert ? tMangel::Keiner : tMangel::Status;
}

// The header has no check of a status, so tMangel::Status cannot come from here.
tMangel kopfMangel(const uint8_t* m)
{
    // A header of another format is not read by this layout (opening
    // refuses it for its format).
    if (leseI16(m + fm::Formatnummer) != tMandant::Format)
        return tMangel::Keiner;
    if (!beendet(m, {{fm::Name, fm::NameLaenge}, {fm::Ort, fm::OrtLaenge}}))
        return tMangel::Text;
    if (!endlich(m, {fm::Eroeffnungsdatum, fm::Abschlussdatum, fm::Buchungsdatum}))
        return tMangel::Kopfdatum;
    return tMangel::Keiner;
}

tMangel mangel(tSatzdatei art, const uint8_t* satz, bool datumGeprueft)
{
    switch (art) {
    case tSatzdatei::Kopf: return kopfMangel(satz);
    case tSatzdatei::Konten: return kontoMangel(satz);
    case tSatzdatei::Journal: return buchungMangel(satz, datumGeprueft);
    }
    return tMangel::Keiner;
}

// The rest of the sentence "Satz N ..." that tells the fault.
std::string mangelText(tMangel m, tSatzdatei art, const uint8_t* s)
{
    // Header records never reach the Status case, so the second choice serves the account file
    // alone.
    const int statusStelle = art == tSatzdatei::Journal ? fb::Status : fk::Status;
    switch (m) {
    case tMangel::Keiner: return {};
    case tMangel::Satzart: return "ist unlesbar (unbekannte Satzart).";
    case tMangel::Text: return "ist unlesbar (ein Text reicht über sein Feld hinaus).";
    case tMangel::Betrag:
        return art == tSatzdatei::Journal ? "ist unlesbar (der Betrag ist keine gültige Zahl)."
                                          : "ist unlesbar (ein Betrag ist keine gültige Zahl).";
    case tMangel::Grenze: return std::string("hat einen Betrag ausserhalb von ±") + BetragGrenzeText + ".";
    case tMangel::MwstSatz: return "ist unlesbar (der Mwst-Satz ist keine gültige Zahl).";
    case tMangel::Datum:
        // The key can be quoted as text because buchungMangel reports an unterminated field before
        // it looks at the date.
        return "ist unlesbar (das Datum " + zitat(leseText(s + fb::Datum, fb::DatumLaenge)) +
            " ist kein gültiger Datumsschlüssel).";
    case tMangel::Zeitstempel: return "ist unlesbar (der Zeitstempel ist keine gültige Zahl).";
    case tMangel::Kopfdatum: return "ist unlesbar (ein Datum ist keine gültige Zahl).";
    case tMangel::Status:
        return "hat den Status " + std::to_string(leseI16(s + statusStelle)) + " statt " +
            std::to_string(statusGespeichert) + ".";
    case tMangel::SammelNummer:
        return "ist kein gültiges Sammelkonto (es trägt die Nummer " +
            zitat(leseText(s + fk::Nummer, fk::NummerLaenge)) + ").";
    // The expected type is written out in this message, so a change of kontotyp::Normal has to be
    // made here too.
    case tMangel::SammelTyp:
        return "ist kein gültiges Sammelkonto (Kontotyp " + zitat(std::string(1, char(s[fk::Kontotyp]))) +
            " statt \"1\").";
    }
    return {};
}

}  // namespace

// The length is used as a divisor in the size checks and in DateiSaetzePruefen, so a new kind of
// file needs its case here; the 0 at the end would make them divide by zero.
int32_t Satzlaenge(tSatzdatei art)
{
    switch (art) {
    case tSatzdatei::Kopf: return tMandant::Laenge;
    case tSatzdatei::Konten: return tKonto::Laenge;
    case tSatzdatei::Journal: return tBuchung::Laenge;
    }
    return 0;
}

// A single record has no predecessor whose date could be trusted, so its date key is checked in
// full.
std::string SatzFehler(tSatzdatei art, const uint8_t* satz) { return mangelText(mangel(art, satz, false), art, satz); }

std::string BeschaedigtText(const std::string& datei, const std::string& befund)
{
    return "Die Datei \"" + datei + "\" ist beschädigt: " + befund;
}

std::string DateigroesseBefund(tSatzdatei art, int64_t bytes)
{
    const int32_t laenge = Satzlaenge(art);
    if (bytes > HoechsteDateigroesse)
        return "Sie ist mit " + std::to_string(bytes) +
            " Bytes grösser als die 2 GiB, die eine Datei des Mandanten haben kann.";
    // Zero bytes are a multiple of any length, so the empty header needs its own test before the
    // next one. An empty account file gets no finding here; tSatzpruefung::Ende reports it. An
    // empty journal is accepted by both.
    if (art == tSatzdatei::Kopf && bytes == 0)
        return "Sie ist leer und enthält keinen Mandantenstamm.";
    if (bytes % laenge != 0)
        return "Ihre Grösse (" + std::to_string(bytes) + " Bytes) ist kein Vielfaches der Satzlänge von " +
            std::to_string(laenge) + " Bytes.";
    return {};
}

tSatzpruefung::tSatzpruefung(tSatzdatei a) : art(a), laenge(Satzlaenge(a)) {}

bool tSatzpruefung::Satz(const uint8_t* s)
{
    // Counted before the check, so that a faulty record keeps its place and the numbers in the
    // messages start at 1.
    ++Anzahl;
    auto satz = [this] { return "Satz " + std::to_string(Anzahl) + " "; };
    // Bookings of one day follow one another: a date key found valid
    // needs no second look.
    const bool datumGeprueft =
        art == tSatzdatei::Journal && datumBekannt && std::memcmp(gutesDatum, s + fb::Datum, fb::DatumLaenge) == 0;
    if (const tMangel m = mangel(art, s, datumGeprueft); m != tMangel::Keiner) {
        Befunde.push_back(satz() + mangelText(m, art, s));
        // A faulty record still becomes the predecessor for the key order, while gutesDatum keeps
        // the last valid day. Clearing vorherGut keeps the two apart: after a valid booking of day
        // A and a faulty one of a later day B, a valid booking of day A is found with
        // datumGeprueft true, yet it is compared with B and reported as out of order.
        std::memcpy(vorher, s, size_t(laenge));
        vorherDa = true;
        vorherGut = false;
        return false;
    }
    if (art == tSatzdatei::Journal) {
        std::memcpy(gutesDatum, s + fb::Datum, fb::DatumLaenge);
        datumBekannt = true;
        // The first record decides whether the keys have 6 or 8 digits (a
        // key seen just before has the width it had).
        const size_t stellen = datumGeprueft ? breite : std::strlen(reinterpret_cast<const char*>(s + fb::Datum));
        // Zero means that no booking has passed yet, so a faulty first record leaves the width to
        // the next good one. The width then stays: after a 6-digit key, one with 8 digits is a
        // finding and breite remains 6.
        if (breite == 0)
            breite = stellen;
        else if (stellen != breite)
            Befunde.push_back(satz() + "hat einen Datumsschlüssel mit " + std::to_string(stellen) +
                              " Stellen, das Journal " + std::to_string(breite) + " Stellen.");
    }
    if (art == tSatzdatei::Konten && Anzahl == 1 && s[fk::Kontoart] != kontoart::Sammelkonto)
        Befunde.push_back("Das Sammelkonto fehlt: Satz 1 hat den Schlüssel " + zitat(leseText(s, size_t(laenge))) +
                          ".");
    // A booking on the day of the valid booking before it has that one's
    // key: nothing to compare, nothing to keep.
    if (datumGeprueft && vorherGut)
        return true;
    // Equal keys are a fault in the account file only, since a journal may hold several bookings
    // of one day. The header has a single record and nothing to compare.
    if (art != tSatzdatei::Kopf && vorherDa) {
        const int v = DmsSchluesselVergleich(vorher, s, size_t(laenge));
        if (v > 0)
            Befunde.push_back(satz() + "steht nicht in der Reihenfolge der Schlüssel (" +
                              zitat(leseText(s, size_t(laenge))) + " nach " + zitat(leseText(vorher, size_t(laenge))) +
                              ").");
        else if (v == 0 && art == tSatzdatei::Konten)
            Befunde.push_back(satz() + "hat denselben Schlüssel " + zitat(leseText(s, size_t(laenge))) + " wie Satz " +
                              std::to_string(Anzahl - 1) + ".");
    }
    std::memcpy(vorher, s, size_t(laenge));
    vorherDa = true;
    // Set for the journal alone, where gutesDatum now holds this record's day; the early return
    // above depends on both belonging to the same booking.
    vorherGut = art == tSatzdatei::Journal;
    return true;
}

void tSatzpruefung::Ende(int64_t bytes)
{
    // The header is measured against exactly one record, so two whole records are a finding
    // although their size is a multiple of the length.
    if (art == tSatzdatei::Kopf) {
        if (bytes < laenge)
            Befunde.push_back("Sie enthält keinen Kopfsatz.");
        else if (bytes != laenge)
            Befunde.push_back("Sie enthält " + std::to_string(bytes) + " Bytes statt eines Kopfsatzes von " +
                              std::to_string(laenge) + " Bytes.");
        return;
    }
    // A torn tail is seen from the size, not from the records: with bytes = 2 * laenge + 10 the
    // sentence names 10 bytes. An account file of just 10 bytes gets this finding and the next
    // one.
    if (int64_t rest = bytes % laenge)
        Befunde.push_back("Sie endet mit einem unvollständigen Satz (" + std::to_string(rest) + " Bytes).");
    if (art == tSatzdatei::Konten && bytes < laenge)
        Befunde.push_back("Sie enthält keinen Satz, auch nicht das Sammelkonto.");
}

int16_t SaetzePruefen(tSatzdatei art, int64_t bytes, const tSatzleser& lesen, std::string& befund)
{
    befund.clear();
    const int32_t laenge = Satzlaenge(art);
    // Blocks that stay in the processor's cache between reading and
    // checking them.
    constexpr int32_t block = 512;
    std::vector<uint8_t> saetze(size_t(block) * size_t(laenge));
    tSatzpruefung p(art);
    for (int64_t stelle = 0;;) {
        // A short block does not end the loop; only 0 does, and the offset moves on by the records
        // really read.
        const int32_t n = lesen(stelle, saetze.data(), block);
        if (n < 0)
            return dmsFehlerLesen;
        if (n == 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            p.Satz(saetze.data() + size_t(i) * size_t(laenge));
            // Befunde is asked instead of the result of Satz, which is true for a record out of
            // order or with a duplicate key.
            if (!p.Befunde.empty()) {
                befund = p.Befunde.front();
                // The reading succeeded, so the code is dmsOk even for a damaged file; callers
                // must look at befund as well.
                return dmsOk;
            }
        }
        stelle += int64_t(n) * laenge;
    }
    p.Ende(bytes);
    if (!p.Befunde.empty())
        befund = p.Befunde.front();
    return dmsOk;
}

int16_t DateiSaetzePruefen(tSatzdatei art, const std::string& datei, std::string& befund)
{
    befund.clear();
    // Without waiting: a FIFO or a device under the name is no file of
    // records.
    const int fd = dateiSys.open(datei.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    // A missing file counts as having no fault, with befund empty; whoever needs the file to exist
    // must test that separately.
    if (fd < 0)
        return errno == ENOENT ? dmsOk : dmsFehlerLesen;
    struct stat st {};
    if (dateiSys.fstat(fd, &st) != 0) {
        dateiSys.close(fd);
        return dmsFehlerLesen;
    }
    if (!S_ISREG(st.st_mode)) {
        dateiSys.close(fd);
        befund = "Sie ist keine gewöhnliche Datei.";
        return dmsOk;
    }
    const int32_t laenge = Satzlaenge(art);
    const int16_t r = SaetzePruefen(
        art, int64_t(st.st_size),
        [fd, laenge](int64_t stelle, uint8_t* ziel, int32_t anzahl) {
            // SaetzePruefen counts in bytes, this reader in records. The division leaves no
            // remainder because stelle grows by whole records: after a full first block it is 512
            // * laenge, which gives record 512.
            return DmsDateiSaetzeLesen(fd, laenge, stelle / laenge, ziel, anzahl);
        },
        befund);
    dateiSys.close(fd);
    return r;
}

int16_t OffeneSaetzePruefen(tSatzdatei art, tDmsDatei& datei, std::string& befund)
{
    befund.clear();
    // The size is asked for through a copy of the control block, so that the answer is written
    // there and the caller's block keeps its fields.
    tDmsDatei groesse = datei;
    if (int16_t r = Dms(dmsGroesse, groesse))
        return r;
    return SaetzePruefen(
        art, groesse.Dateigroesse,
        [&datei](int64_t stelle, uint8_t* ziel, int32_t anzahl) { return DmsSaetzeLesen(datei, stelle, ziel, anzahl); },
        befund);
}

int16_t NeuberechnungAbweisen(const std::string& datei, const std::string& befund)
{
    // Closed before the error box is shown, so that the box does not appear over a running
    // progress window.
    FortschrittSchliessen();
    Boxen().Fehler(BeschaedigtText(datei, befund) + " Die Saldi werden nicht neu berechnet.");
    DmsFehler = dmsAbgelehnt;
    return dmsAbgelehnt;
}

int16_t NeuberechnungPruefen(tSatzdatei art)
{
    // Any value but Journal selects the account file, so this is to be called with Konten or
    // Journal; Kopf would judge account records by the header's layout.
    tDmsDatei& datei = art == tSatzdatei::Journal ? JouDatei[JouHaupt] : KtoDatei[KtoHaupt];
    std::string befund;
    // A read error is passed on through DmsFehler without a box, whereas a damaged file is shown
    // by NeuberechnungAbweisen. Both give a code other than 0, so the caller can stop on either.
    if (int16_t r = OffeneSaetzePruefen(art, datei, befund)) {
        FortschrittSchliessen();
        DmsFehler = r;
        return r;
    }
    if (!befund.empty())
        return NeuberechnungAbweisen(datei.Dateiname, befund);
    DmsFehler = dmsOk;
    return dmsOk;
}

// Satz copies a whole record of laenge bytes into vorher, so a longer layout needs that array
// enlarged together with this bound.
static_assert(tMandant::Laenge <= 240 && tKonto::Laenge <= 240 && tBuchung::Laenge <= 240,
              "tSatzpruefung keeps the record before in 240 bytes");
