/*
 * Posts bookings from the journal into the account records and the header, and can rebuild the
 * balances from the journal. Buchen takes the booking in the main journal buffer, derives its VAT
 * part into a second buffer, fetches the accounts, changes their records and writes them back with
 * the header. NeuBerechnen resets the balances and runs the same Buchen over the journal, while
 * kontoLesen, kontoSchreiben and kopfSchreiben divert its file access to memory. The steps share
 * the journal, account and header buffers and the account table, whose current entry a lookup
 * changes, so their order matters.
 */
#include "accounting/Buchen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "shell/Mandant.h"

using namespace satz;

// Null until BetraegeErzeugen runs and again after BetraegeFreigeben; BetraegeNullen and
// BetraegeSammeln create them first.
tBetrType* cBetrE = nullptr;
tBetrType* cBetrag = nullptr;
tBetrType* cBetrVJ = nullptr;
tBetrType* cBetrB = nullptr;
tBetrType* cBetrBZ = nullptr;

namespace {

// Offsets of the fields that posting changes.
constexpr int kontoKategorie = 15, kontoTyp = 16, kontoNummer = 1, kontoBestand = 94, kontoSaldo = 102,
              kontoBuchungen = 154;
// Byte offsets into the raw booking. A 16-bit value other than zero at buchungFlag makes the
// recalculation skip the booking.
constexpr int buchungDatum = 0, buchungNummer = 16, buchungSoll = 28, buchungHaben = 39, buchungBeleg = 50,
              buchungBetrag = 59, buchungMwst = 102, buchungText = 117, buchungFlag = 14;
constexpr int kopfBuchungsdatum = 90, kopfEroeffnung = 74, kopfNummer = 114, kopfAnzahl = 122;

// During recalculation the account records touched are held here, by
// their position, and written once at the end; the header stays in its
// buffer until then.
struct Zwischenspeicher {
    // Set by NeuBerechnen for the journal run. While it is set, accounts are read and written here
    // and kopfSchreiben writes nothing.
    bool aktiv = false;
    // By record number (position / record length); da marks the held ones.
    std::vector<std::array<uint8_t, tKonto::Laenge>> konten;
    // konten grows up to the highest record number touched and so has gaps; the mark tells a held
    // record from a gap.
    std::vector<uint8_t> da;
    // Buchen compares this before and after fetching the credit account to see whether records
    // have moved. leeren leaves it alone, because KontoHolen empties the store just before it
    // counts.
    int32_t angelegt = 0;  // accounts created by KontoHolen

    uint8_t* finden(int32_t position)
    {
        size_t i = size_t(position / tKonto::Laenge);
        return i < da.size() && da[i] ? konten[i].data() : nullptr;
    }
    // Marks the record as held before it has contents, so the caller must copy a full record in at
    // once. Growing konten can move the records: a pointer from an earlier finden or platz must
    // not be kept across this call.
    uint8_t* platz(int32_t position)
    {
        size_t i = size_t(position / tKonto::Laenge);
        if (i >= da.size()) {
            konten.resize(i + 1);
            da.resize(i + 1, 0);
        }
        da[i] = 1;
        return konten[i].data();
    }
    void leeren()
    {
        konten.clear();
        da.clear();
    }
} speicher;

// Fills the view's buffer from the store if the record is held there, otherwise from the file.
// Position is set either way, because kontoSchreiben takes its target from it.
int16_t kontoLesen(int ansicht, int32_t position)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (speicher.aktiv) {
        if (const uint8_t* satz = speicher.finden(position)) {
            std::memcpy(d.Puffer, satz, tKonto::Laenge);
            d.Position = position;
            return dmsOk;
        }
    }
    d.Position = position;
    int16_t r = Dms(dmsAktuell, d);
    // The first read during recalculation puts the record in the store, where later bookings find
    // it with the postings made so far. A failed read must not mark it as held, or speicherLeeren
    // would write whatever the buffer contained.
    if (r == dmsOk && speicher.aktiv)
        std::memcpy(speicher.platz(position), d.Puffer, tKonto::Laenge);
    return r;
}

// Needs a kontoLesen on the same view before it. During recalculation it reports success; disk
// errors then come up in speicherLeeren.
int16_t kontoSchreiben(int ansicht)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (speicher.aktiv) {
        std::memcpy(speicher.platz(d.Position), d.Puffer, tKonto::Laenge);
        return dmsOk;
    }
    return Dms(dmsZurueckschreiben, d);
}

// Writes the held account records back, in file order.
int16_t speicherLeeren()
{
    // The first error is kept and the loop goes on, so that one failed record does not hold back
    // the others. The store is emptied in either case.
    int16_t fehler = dmsOk;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    for (size_t i = 0; i < speicher.da.size(); ++i) {
        if (!speicher.da[i])
            continue;
        // This overwrites the main view's buffer and position, so KontoHolen fills in a new
        // account only after this has run.
        std::memcpy(d.Puffer, speicher.konten[i].data(), tKonto::Laenge);
        d.Position = int32_t(i) * tKonto::Laenge;
        if (int16_t r = Dms(dmsZurueckschreiben, d); r != dmsOk && fehler == dmsOk)
            fehler = r;
    }
    speicher.leeren();
    return fehler;
}

// An older header's scrambled password becomes its hash at the first write.
void kopfErneuern()
{
    // A header with another kind at byte 144, or with twelve zero bytes from 61 to 72, is left as
    // it is.
    bool alt = ManPuffer[144] == kennwortKeines &&
               std::any_of(ManPuffer + 61, ManPuffer + 73, [](uint8_t b) { return b != 0; });
    if (!alt)
        return;
    tMandant m = tMandant::Lesen(ManPuffer);
    if (KennwortErneuern(m, Verschluesselungsschluessel()))
        m.Schreiben(ManPuffer);
}

// During recalculation this reports success without writing; NeuBerechnen renews and writes the
// header itself after the journal.
int16_t kopfSchreiben()
{
    if (speicher.aktiv)
        return dmsOk;
    kopfErneuern();
    return Dms(dmsKopfSchreiben, ManDatei);
}

// The date of a journal key as a day count (0 when it is none). A key of
// six digits has a two-digit year: 0 to 49 are 2000 to 2049, 50 to 99 are
// 1950 to 1999.
double schluesselAlsDatum(const std::string& schluessel)
{
    // Keys of digits only are read directly; anything else goes the long way.
    const bool ziffern = (schluessel.size() == 6 || schluessel.size() == 8) &&
                         std::all_of(schluessel.begin(), schluessel.end(), [](char c) { return c >= '0' && c <= '9'; });
    long n = 0;
    if (ziffern) {
        for (char c : schluessel)
            n = n * 10 + (c - '0');
    } else {
        // A key that is no date gives 0, which keeps Buchen from changing the header's latest
        // date.
        if (DatumWandeln(schluessel, Datumsbreite).empty())
            return 0;
        n = GanzzahlLesen(schluessel);
    }
    // 240315 splits into day 15, month 3 and year 24, which becomes 2024; 751231 becomes 1975. An
    // eight-digit key keeps its year, except that year 0 is read as 2000.
    int tag = int(n % 100), monat = int((n / 100) % 100);
    int jahr = int(n / 10000);
    if (schluessel.size() <= 6)
        jahr += jahr < 50 ? 2000 : 1900;
    else if (jahr == 0)
        jahr = 2000;
    return DatumKodieren(jahr, monat, tag);
}

std::string text(const uint8_t* satz, int stelle, size_t laenge) { return leseText(satz + stelle, laenge); }

void saldoAendern(uint8_t* konto, double betrag)
{
    schreibeF64(konto + kontoSaldo, leseF64(konto + kontoSaldo) + betrag);
}

// s is the sign given to Buchen, so -1 takes back what +1 counted.
void zaehlen(uint8_t* konto, int s)
{
    schreibeI32(konto + kontoBuchungen, leseI32(konto + kontoBuchungen) + s);
}

}  // namespace

// Soll and Haben both grow upwards and Total is their difference: from zero, adding 100 and then
// -30 gives Soll 100, Haben 30 and Total 70.
void tBetrType::Addieren(double betrag)
{
    if (betrag > 0)
        Soll += betrag;
    else if (betrag < 0)
        Haben -= betrag;
    Total += betrag;
}

// Creates just the totals that are still null, so sums already collected survive another call.
void BetraegeErzeugen()
{
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ})
        if (!*b)
            *b = new tBetrType;
}

void BetraegeFreigeben()
{
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ}) {
        delete *b;
        *b = nullptr;
    }
}

void BetraegeNullen()
{
    BetraegeErzeugen();
    for (tBetrType* b : {cBetrE, cBetrag, cBetrVJ, cBetrB, cBetrBZ})
        b->Nullen();
}

// Takes the account from the view's buffer, which the caller fills first. The sums run on until
// BetraegeNullen or BetraegeFreigeben.
void BetraegeSammeln(int ansicht)
{
    BetraegeErzeugen();
    tKonto k = tKonto::Lesen(KtoDatei[ansicht].Puffer);
    cBetrE->Addieren(k.Bestand);
    cBetrag->Addieren(k.Saldo);
    cBetrVJ->Addieren(k.Vorjahr);
    cBetrB->Addieren(k.Budget);
    cBetrBZ->Addieren(k.BudgetZukunft);
}

// Clears the VAT buffer before anything else, so that an early return leaves the amount at 0,
// which Buchen takes as no VAT to post.
void MwstBuchungBilden()
{
    const uint8_t* b = JouPuffer[JouHaupt];
    uint8_t* m = JouPuffer[JouMwst];
    std::memset(m, 0, tBuchung::Laenge);
    const std::string code = text(b, buchungMwst, 15);
    if (code.empty() || MwstNachCode(code) < 0)
        return;
    const tKontentabelle& t = Kontentabelle;
    // Copies, because KontoNachNummer below searches the same table for the VAT account.
    const std::string mwstKonto = t.MwstKonto;
    const std::string mwstName = t.MwstName;
    const char typ = t.MwstTyp;
    const double satz = t.MwstSatz;
    // Only to an existing VAT account, and only for the two VAT types;
    // otherwise the booking is posted gross.
    if ((typ != 'V' && typ != 'U') || 100.0 + satz == 0.0 || KontoNachNummer(mwstKonto) < 0)
        return;
    const double betrag = leseF64(b + buchungBetrag);
    // The amount includes the VAT, hence the division by 100 plus the rate: 108.00 at 8 percent
    // gives 108 * 8 / 108 = 8.00.
    const double anteil = Runden(betrag * satz / (100.0 + satz), 0.05);

    // Fields not copied here, such as the one at buchungFlag, stay zero from the clearing.
    std::memcpy(m + buchungDatum, b + buchungDatum, 12);
    std::memcpy(m + 12, b + 12, 2);                // status
    std::memcpy(m + buchungNummer, b + buchungNummer, 4);
    std::memcpy(m + 20, b + 20, 8);                // entry time
    std::memcpy(m + buchungBeleg, b + buchungBeleg, 9);
    std::memcpy(m + buchungMwst, b + buchungMwst, 15);
    schreibeText(m + buchungText, 55, mwstName);
    // Type V takes the VAT out of the debit account: with 108.00 at 8 percent, Buchen first debits
    // it with 108.00, then credits 8.00, leaving 100.00 there and 8.00 on the VAT account. Type U
    // debits the credit account and credits the VAT account instead.
    if (typ == 'V') {
        schreibeText(m + buchungSoll, 11, mwstKonto);
        schreibeText(m + buchungHaben, 11, text(b, buchungSoll, 11));
    } else {
        schreibeText(m + buchungSoll, 11, text(b, buchungHaben, 11));
        schreibeText(m + buchungHaben, 11, mwstKonto);
    }
    schreibeF64(m + buchungBetrag, anteil);
}

// Returns the account's position and creates the account when it is missing; -1 means that this
// failed. An empty number stands for the collective account.
int32_t KontoHolen(const std::string& nummer)
{
    if (speicher.aktiv) {
        if (KontoNachNummer(nummer) >= 0)
            return Kontentabelle.Position;
    } else if (KontoLaden(KtoHaupt, nummer) >= 0) {
        return Kontentabelle.Position;
    }
    // A new account moves the records behind it: what is held goes to disk
    // first.
    if (speicher.aktiv && speicherLeeren() != dmsOk)
        return -1;
    tKonto neu = nummer.empty() ? tKonto::Sammelkonto() : tKonto{};
    if (!nummer.empty()) {
        // Category 7 and type 1 are also what step 4 of Buchen leaves, so the first posting does
        // not change them.
        neu.Kontoart = '1';
        neu.Nummer = nummer;
        neu.Status = 3;
        neu.Kategorie = '7';
        neu.Kontotyp = '1';
        neu.Bezeichnung1 = "??????";
    }
    neu.Schreiben(KtoPuffer[KtoHaupt]);
    if (Dms(dmsEinfuegen, KtoDatei[KtoHaupt]) != dmsOk)
        return -1;
    ++speicher.angelegt;
    // The insert has shifted records, so the table is loaded again before the new position is
    // looked up. Positions taken earlier may no longer hold.
    KontenLaden('1');
    if (KontoNachNummer(nummer) < 0)
        return -1;
    return Kontentabelle.Position;
}

// Posts with s = +1 and takes a posting back with s = -1. Returns the first error; the early
// returns come before a balance has been changed.
int16_t Buchen(int s)
{
    int16_t fehler = dmsOk;
    auto merken = [&fehler](int16_t r) {
        if (r != dmsOk && fehler == dmsOk)
            fehler = r;
    };

    // 1. The VAT part.
    MwstBuchungBilden();
    const uint8_t* b = JouPuffer[JouHaupt];
    const uint8_t* mb = JouPuffer[JouMwst];
    const double v = leseF64(mb + buchungBetrag);
    const std::string soll = text(b, buchungSoll, 11);
    const std::string haben = text(b, buchungHaben, 11);

    // 2. Both accounts, created when missing; their positions as the table
    // gives them after both (a new account moves the others).
    int32_t posSoll = KontoHolen(soll);
    // Taken between the two calls: posSoll was looked up after its own account was created, so
    // just a creation by the second call can outdate it.
    const int32_t angelegt = speicher.angelegt;
    const int32_t posHaben = posSoll < 0 ? -1 : KontoHolen(haben);
    // A failed lookup can leave DmsFehler at dmsOk; a write error then stands in, so that the
    // caller does not see success.
    if (posSoll < 0 || posHaben < 0)
        return DmsFehler != dmsOk ? DmsFehler : int16_t(dmsFehlerSchreiben);
    if (speicher.angelegt != angelegt) {
        // The credit account was made: the debit account may have moved.
        if (KontoNachNummer(soll) < 0)
            return dmsFehlerNichtGefunden;
        posSoll = Kontentabelle.Position;
    }
    merken(kontoLesen(KtoSoll, posSoll));
    uint8_t* kSoll = KtoPuffer[KtoSoll];
    // A booking with one account on both sides works on one record.
    const bool gleich = posSoll == posHaben;
    // Two copies of one record would overwrite each other's change in step 8.
    if (!gleich)
        merken(kontoLesen(KtoHaben, posHaben));
    uint8_t* kHaben = gleich ? kSoll : KtoPuffer[KtoHaben];
    if (fehler != dmsOk)
        return fehler;

    // 3. The VAT account.
    uint8_t* kMwst = KtoPuffer[KtoMwst];
    bool mwstGelesen = false;
    if (v != 0) {
        const std::string konto = Kontentabelle.MwstKonto;
        if (KontoNachNummer(konto) >= 0)
            mwstGelesen = kontoLesen(KtoMwst, Kontentabelle.Position) == dmsOk;
    }

    // 4. Postings lower the category to 7 at most and make the type 1.
    for (uint8_t* k : {kSoll, kHaben}) {
        if (k[kontoKategorie] > '7')
            k[kontoKategorie] = '7';
        k[kontoTyp] = '1';
    }

    // 5. The amount.
    const double a = leseF64(b + buchungBetrag) * s;
    // An amount of 50 raises the debit balance by 50 and lowers the credit balance by 50. With one
    // account on both sides the balance stays, but its booking count rises by 2.
    saldoAendern(kSoll, a);
    saldoAendern(kHaben, -a);
    zaehlen(kSoll, s);
    zaehlen(kHaben, s);
    schreibeI32(ManPuffer + kopfAnzahl, leseI32(ManPuffer + kopfAnzahl) + s);

    // 6. The VAT part, to every view that the derived booking names.
    int m = 0;
    // m counts the matches between the views and the two sides of the VAT booking.
    if (v != 0 && mwstGelesen) {
        const double w = v * s;
        const std::string mSoll = text(mb, buchungSoll, 11);
        const std::string mHaben = text(mb, buchungHaben, 11);
        std::vector<uint8_t*> ansichten = {kSoll};
        if (!gleich)
            ansichten.push_back(kHaben);
        ansichten.push_back(kMwst);
        for (uint8_t* k : ansichten) {
            const std::string nummer = text(k, kontoNummer, 11);
            if (nummer == mSoll) {
                saldoAendern(k, w);
                ++m;
            }
            if (nummer == mHaben) {
                saldoAendern(k, -w);
                ++m;
            }
        }
    }

    // 7. The open remainder of a collective booking.
    auto sammelrestMerken = [](const uint8_t* k) {
        // Another account leaves Sammelrest as it was. This runs after step 6, so the remainder
        // includes the VAT part.
        if (text(k, 0, 12) == "0")
            Sammelrest = leseF64(k + kontoSaldo);
    };
    sammelrestMerken(kSoll);
    sammelrestMerken(kHaben);
    if (m == 2)
        sammelrestMerken(kMwst);

    // 8. Write back.
    merken(kontoSchreiben(KtoSoll));
    if (!gleich)
        merken(kontoSchreiben(KtoHaben));
    // m is 2 when the VAT account is a third record. If it is also the debit or credit account, it
    // sits in two views and m passes 2: as the credit account with type V it gives 1 + 1 + 1 = 3.
    // Its change is then in that side's view already, and writing kMwst would overwrite the gross
    // posting.
    if (m == 2) {
        zaehlen(kMwst, s);
        merken(kontoSchreiben(KtoMwst));
    }

    // 9. The header: highest booking number and latest booking date.
    schreibeI32(ManPuffer + kopfNummer, std::max(leseI32(ManPuffer + kopfNummer), leseI32(b + buchungNummer)));
    // Number and date can rise here but not fall, so taking back the latest booking leaves them;
    // NeuBerechnen resets both before it posts.
    const double datum = schluesselAlsDatum(text(b, buchungDatum, 12));
    if (datum > 0 && datum > leseF64(ManPuffer + kopfBuchungsdatum))
        schreibeF64(ManPuffer + kopfBuchungsdatum, datum);
    merken(kopfSchreiben());
    return fehler;
}

int16_t NeuBerechnen()
{
    tDmsDatei& konten = KtoDatei[KtoHaupt];
    if (int16_t r = Dms(dmsAnfang, konten))
        return r;
    FortschrittStarten("Neu Berechnen", leseI32(ManPuffer + kopfAnzahl), false);

    FortschrittStatus("Konten laden");
    KontenLaden('1');

    FortschrittStatus("Konten initialisieren");
    if (int16_t r = Dms(dmsAnfang, konten)) {
        FortschrittSchliessen();
        return r;
    }
    while (Dms(dmsLesen, konten) == dmsOk) {
        uint8_t* k = konten.Puffer;
        // Relies on the file's order: records whose first byte sorts after 'B' come behind the
        // accounts.
        if (k[0] > 'B')
            break;
        // These accounts keep their opening value, the others begin at zero. The balance starts
        // from it and the journal is added on top.
        const bool bilanzkonto = (k[kontoKategorie] == '1' || k[kontoKategorie] == '2') && k[kontoTyp] == '1';
        if (!bilanzkonto)
            schreibeF64(k + kontoBestand, 0);
        std::memcpy(k + kontoSaldo, k + kontoBestand, 8);
        schreibeI32(k + kontoBuchungen, 0);
        if (int16_t r = Dms(dmsZurueckschreiben, konten)) {
            FortschrittSchliessen();
            return r;
        }
    }
    KontenLaden('1');

    schreibeI32(ManPuffer + kopfAnzahl, 0);
    schreibeI32(ManPuffer + kopfNummer, 0);
    // Starting from this date means that a booking dated earlier does not change the latest
    // booking date.
    std::memcpy(ManPuffer + kopfBuchungsdatum, ManPuffer + kopfEroeffnung, 8);

    FortschrittStatus("Journal berechnen");
    int16_t fehler = dmsOk;
    // Must come after the reset above, since the store takes its records from the file at first
    // use.
    speicher.aktiv = true;
    speicher.leeren();
    tDmsDatei& journal = JouDatei[JouHaupt];
    constexpr int32_t block = 4096;
    std::vector<uint8_t> saetze(size_t(block) * tBuchung::Laenge);
    for (int64_t stelle = 0;;) {
        int32_t n = DmsSaetzeLesen(journal, stelle, saetze.data(), block);
        if (n < 0) {
            fehler = DmsFehler;
            break;
        }
        if (n == 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            // Buchen finds its booking in the main journal buffer, so the record has to be copied
            // there first.
            std::memcpy(JouPuffer[JouHaupt], saetze.data() + size_t(i) * tBuchung::Laenge, tBuchung::Laenge);
            if (leseI16(JouPuffer[JouHaupt] + buchungFlag) != 0)
                continue;
            if (int16_t r = Buchen(+1); r != dmsOk && fehler == dmsOk)
                fehler = r;
            FortschrittSetzen(leseI32(ManPuffer + kopfAnzahl));
        }
        // Moves on by the records actually read, so a short block needs no special case.
        stelle += int64_t(n) * tBuchung::Laenge;
    }
    speicher.aktiv = false;
    // The held accounts are written even when a booking failed; the earlier error is the one
    // returned.
    if (int16_t r = speicherLeeren(); r != dmsOk && fehler == dmsOk)
        fehler = r;

    ManDatei.Position = 0;
    kopfErneuern();
    if (int16_t r = Dms(dmsZurueckschreiben, ManDatei); r != dmsOk && fehler == dmsOk)
        fehler = r;
    KontenLaden('1');
    FortschrittFertig("Neuberechnung beendet");
    // Later calls may have changed DmsFehler, so the first error is put back for callers that read
    // it.
    DmsFehler = fehler;
    return fehler;
}
