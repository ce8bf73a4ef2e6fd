/*
 * Walks the client's journal block by block and prints it, and holds helpers that the account
 * statements use as well. JournalperiodeSetzen has to run first, as it completes the bounds that
 * the report then copies. Each record passes the text filter, the period and, for the day journal,
 * the timestamp test; what remains is printed, and its VAT code may yield a second line from a
 * booking built in memory. The helpers work on raw record bytes, which must be used before the
 * reader moves on.
 */
#include "reports/Journal.h"

#include <cmath>
#include <cstring>

#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "printing/Aufbereiter.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

namespace fb = feld::buchung;
using namespace satz;

namespace {

// Records per read: a few pages of the file at a time.
constexpr int32_t Blocksaetze = 512;
constexpr int32_t L = tBuchung::Laenge;

}  // namespace

tJournalleser::tJournalleser() : block_(size_t(Blocksaetze) * L) {}

const uint8_t* tJournalleser::Naechster()
{
    if (ende_)
        return nullptr;
    if (naechster_ >= imBlock_) {
        // imBlock_ still counts the previous block: 0 before the first read, so the walk starts at
        // offset 0, and 512 after a full one. A short block does not end the walk; the read after
        // it returns 0 and does.
        blockStelle_ += int64_t(imBlock_) * L;
        imBlock_ = DmsSaetzeLesen(JouDatei[JouHaupt], blockStelle_, block_.data(), Blocksaetze);
        naechster_ = 0;
        if (imBlock_ <= 0) {
            imBlock_ = 0;
            ende_ = true;
            return nullptr;
        }
    }
    ++gelesen_;
    return block_.data() + size_t(naechster_++) * L;
}

void tJournalleser::Beenden()
{
    // With no record read, the primary block stays where it was. Otherwise Position is the start
    // of the last record handed out: after 3 records, 2 * L.
    if (gelesen_ == 0)
        return;
    tDmsDatei& d = JouDatei[JouHaupt];
    d.Position = int32_t((gelesen_ - 1) * L);
    Dms(dmsAktuell, d);
}

void JournalperiodeSetzen()
{
    const tMandant m = tMandant::Lesen(ManPuffer);
    // Any width other than 6 is treated as 8.
    const int breite = Datumsbreite == 6 ? 6 : 8;
    tBerichtAuswahl& a = Berichtsauswahl;
    if (a.VonDatum.empty())
        a.VonDatum = Schluesseldatum(m.Eroeffnungsdatum, breite);
    if (a.BisDatum.empty())
        a.BisDatum = Schluesseldatum(m.Buchungsdatum, breite);
    Periodentext = DatumText(SchluesselDatum(a.VonDatum)) + " - " + DatumText(SchluesselDatum(a.BisDatum));
}

tPeriodenfilter::tLage tPeriodenfilter::vergleichen(const uint8_t* b) const
{
    // Lage compares the first 12 bytes of the record as raw words, which is right only while the
    // date field is exactly those bytes.
    static_assert(fb::Datum == 0 && fb::DatumLaenge == int(feldLaenge));
    const std::string_view datum = Feldtext(b + fb::Datum, fb::DatumLaenge);
    // Both bounds belong to the period: a date equal to von_ or bis_ is Drin.
    if (!von_.empty() && std::string_view(von_) > datum)
        return Vorher;
    if (!bis_.empty() && datum > std::string_view(bis_))
        return Danach;
    return Drin;
}

tTextfilter::tTextfilter(const std::string& filter) : filter_(AnsiGross(filter)) {}

bool tTextfilter::Passt(const uint8_t* b) const
{
    if (filter_.empty())
        return true;
    return AnsiGross(leseText(b + fb::Text, fb::TextLaenge)).find(filter_) != std::string::npos;
}

const std::string& tKurzdatum::Text(const uint8_t* b)
{
    const std::string_view schluessel = Feldtext(b + fb::Datum, fb::DatumLaenge);
    // The test for an empty text_ covers the first call, when an empty key would equal the initial
    // schluessel_ and get no text.
    if (schluessel != schluessel_ || text_.empty()) {
        schluessel_.assign(schluessel);
        text_ = DatumText(SchluesselDatum(schluessel_), false);
    }
    return text_;
}

const tMwstRegel& tMwstRegeln::nachschlagen(const uint8_t* feld, uint64_t vorne, uint64_t hinten)
{
    const std::string code(Feldtext(feld, fb::MwstCodeLaenge));
    auto i = regeln_.find(code);
    if (i == regeln_.end())
        i = regeln_.emplace(code, MwstRegelSuchen(code)).first;
    // The stored pointers stay good while regeln_ grows, because an unordered_map does not move
    // its elements. The limit of 16 bounds the linear search in Regel; further fields go through
    // the map each time.
    if (felder_.size() < 16) {
        tFeld f;
        f.vorne = vorne;
        f.hinten = hinten;
        f.regel = &i->second;
        felder_.push_back(f);
    }
    return i->second;
}

void tBuchungsfelder::Lesen(const uint8_t* b)
{
    // Assigned in place: the fields keep their memory from booking to booking.
    Datum.assign(Feldtext(b + fb::Datum, fb::DatumLaenge));
    Soll.assign(Feldtext(b + fb::Soll, fb::KontoLaenge));
    Haben.assign(Feldtext(b + fb::Haben, fb::KontoLaenge));
    Text.assign(Feldtext(b + fb::Text, fb::TextLaenge));
    Betrag = leseF64(b + fb::Betrag);
}

void JournalAusgeben(tBerichtsrahmen& rahmen, const std::string& code)
{
    TAufbereiter& prn = rahmen.prn;
    const bool nurHeute = code.size() > 1 && code[1] == 'T';
    JournalperiodeSetzen();
    rahmen.Mandantbreite = 175;
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(15, 10, "Nr.");
        prn.Text(27, 15, "Datum");
        prn.Text(42, 15, "Beleg");
        prn.Text(57, 18, "Soll");
        prn.Text(78, 18, "Haben");
        prn.Text(103, -10, "Mwst");
        prn.Text(104, 61, "Text");
        rahmen.RechtsText(190, 24, "Betrag");
    };
    rahmen.Titelblock();

    const std::string von = Berichtsauswahl.VonDatum;
    const std::string bis = Berichtsauswahl.BisDatum;
    const tTextfilter filter(Berichtsauswahl.NurText);
    // Cut to the whole number: if Heute() gives 45000.6, a booking stamped 45000.2 still passes.
    const double heute = std::floor(Heute());
    tJournalleser leser;
    tKurzdatum datum;
    tMwstRegeln regeln;
    tBuchungsfelder b, m;
    uint8_t mwst[tBuchung::Laenge];
    while (!BerichtAbbrechen(prn)) {
        const uint8_t* satz = leser.Naechster();
        if (!satz)
            break;
        // The bookings the filter or the period leave out draw nothing.
        prn.Zwischenstand();
        // Asked once for the booking and its VAT line together.
        rahmen.SeitenwechselBei(5);
        if (!filter.Passt(satz))
            continue;
        b.Lesen(satz);
        if (!von.empty() && von > b.Datum)
            continue;
        if (!bis.empty() && b.Datum > bis)
            break;
        if (nurHeute && leseF64(satz + fb::Zeitstempel) < heute)
            continue;

        prn.Text(15, 10, std::to_string(leseI32(satz + fb::Nummer)));
        prn.Text(27, 15, datum.Text(satz));
        prn.Text(42, 14, leseText(satz + fb::Beleg, fb::BelegLaenge));
        prn.Text(57, 18, b.Soll);
        prn.Text(76, 2, "/");
        prn.Text(78, 18, b.Haben);
        prn.Text(96, 8, leseText(satz + fb::MwstCode, fb::MwstCodeLaenge));
        prn.Text(104, 61 + QuerVersatz, b.Text);
        rahmen.RechtsBetrag(190, 24, b.Betrag);
        rahmen.Zeilenende();

        const tMwstRegel& regel = regeln.Regel(satz);
        // The booking is already printed, so this leaves out its VAT line only.
        if (!regel.Gueltig)
            continue;
        // The VAT line is built as a complete record in mwst, so tBuchungsfelder reads it like one
        // from the file.
        MwstBuchungAus(satz, regel, mwst);
        m.Lesen(mwst);
        if (IstNull(m.Betrag))
            continue;
        prn.Text(57, 18, m.Soll);
        prn.Text(76, 2, "/");
        prn.Text(78, 18, m.Haben);
        prn.Text(104, 61 + QuerVersatz, m.Text);
        rahmen.RechtsBetrag(190, 24, m.Betrag);
        rahmen.Zeilenende();
    }
    leser.Beenden();

    // The closing rule is drawn only with more than 8 lines left; the line end and the end of the
    // report follow either way.
    if (prn.LinesLeft() > 8)
        rahmen.Linie();
    rahmen.Zeilenende();
    rahmen.Berichtsende();
}
