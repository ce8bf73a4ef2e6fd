/*
 * Turns an entry of the change log into text for the report: one phrase that names what the entry
 * is about, and a list of fields with their values before and after. Both public functions
 * classify the entry's raw bytes with satzart and then decode them through the record types. For
 * the list, the kind selects a table of fields, and each field is turned into text on both sides
 * and compared as text. Nothing is kept between calls.
 */
#include "changelog/Protokollfelder.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Satzarten.h"

using namespace satz;

namespace {

// The program's own texts are UTF-8 in the source; the report's are
// Windows-1252.
std::string ansi(const std::string& utf8) { return Utf8NachAnsi(utf8).value_or(utf8); }

// A day number of zero or less gives an empty text, and ProtokollFelder drops a field that is
// empty on both sides, so an unset date gets no row.
std::string datum(double tag) { return tag > 0 ? DatumText(tag) : std::string(); }

// A booking holds its date as key text. A key that yields no day is shown as it stands, so the
// reader still sees what the record contains.
std::string schluesselDatum(const std::string& schluessel)
{
    const double tag = SchluesselDatum(schluessel);
    return tag > 0 ? DatumText(tag) : schluessel;
}

std::string betrag(double wert) { return ansi(BetragListe(wert)); }

// Any value but zero reads as "ja". The text is never empty, so a flag that is off still gets its
// row when only one side of the record exists.
std::string janein(int16_t wert) { return wert ? "ja" : "nein"; }

std::string kategorieText(char k)
{
    switch (k) {
    case kategorie::Aktiv: return "Aktiv";
    case kategorie::Passiv: return "Passiv";
    case kategorie::Aufwand: return "Aufwand";
    case kategorie::Ertrag: return "Ertrag";
    case kategorie::Hilfskonto: return "Hilfskonto";
    // A letter outside the known categories is shown itself rather than hidden.
    default: return std::string(1, k);
    }
}

std::string kontotypText(char t)
{
    if (t == kontotyp::Normal)
        return "Konto";
    if (t == kontotyp::Titel)
        return "Titel";
    // The letter stays in the text, so a change from one group type to another still differs in
    // the comparison.
    if (IstGruppe(t))
        return std::string("Gruppe ") + t;
    return std::string(1, t);
}

std::string mwsttypText(char t)
{
    if (t == mwsttyp::Vorsteuer)
        return "Vorsteuer";
    if (t == mwsttyp::Umsatzsteuer)
        return "Umsatzsteuer";
    return std::string(1, t);
}

enum class tSatzart { Keine, Buchung, Konto, Mwst, Mandant };

// The length decides, so an entry with two account records (2 x 192 = 384 bytes) comes out as
// Keine. Empty bytes do too, which keeps b[0] from being read unless a whole record is there.
tSatzart satzart(const std::vector<uint8_t>& b)
{
    switch (b.size()) {
    case size_t(tBuchung::Laenge): return tSatzart::Buchung;
    case size_t(tKonto::Laenge): return b[0] == uint8_t(kontoart::MwstCode) ? tSatzart::Mwst : tSatzart::Konto;
    case size_t(tMandant::Laenge): return tSatzart::Mandant;
    default: return tSatzart::Keine;
    }
}

// The record an entry speaks of: its state after the change, or before
// for a deletion.
const std::vector<uint8_t>& satzVon(const tProtokolleintrag& e) { return e.Nachher.empty() ? e.Vorher : e.Nachher; }

// A field: its name and its text in a record.
struct tFeldart {
    const char* Name;  // UTF-8
    // Receives a bare pointer without a length: the caller must have made sure that a whole record
    // of the table's kind lies behind it.
    std::function<std::string(const uint8_t*)> Text;
};

// The order here is the order of the report's rows. A field added to the table is compared and
// shown without further changes.
std::vector<tFeldart> buchungsfelder()
{
    return {
        {"Nummer", [](const uint8_t* s) { return std::to_string(tBuchung::Lesen(s).Nummer); }},
        {"Datum", [](const uint8_t* s) { return schluesselDatum(tBuchung::Lesen(s).Datum); }},
        {"Beleg", [](const uint8_t* s) { return tBuchung::Lesen(s).Beleg; }},
        {"Soll", [](const uint8_t* s) { return tBuchung::Lesen(s).Soll; }},
        {"Haben", [](const uint8_t* s) { return tBuchung::Lesen(s).Haben; }},
        {"Betrag", [](const uint8_t* s) { return betrag(tBuchung::Lesen(s).Betrag); }},
        {"Mwst-Code", [](const uint8_t* s) { return tBuchung::Lesen(s).MwstCode; }},
        {"Text", [](const uint8_t* s) { return tBuchung::Lesen(s).Text; }},
    };
}

std::vector<tFeldart> kontofelder()
{
    return {
        {"Nummer", [](const uint8_t* s) { return tKonto::Lesen(s).Nummer; }},
        {"Kategorie", [](const uint8_t* s) { return kategorieText(tKonto::Lesen(s).Kategorie); }},
        {"Kontotyp", [](const uint8_t* s) { return kontotypText(tKonto::Lesen(s).Kontotyp); }},
        {"Synonym", [](const uint8_t* s) { return tKonto::Lesen(s).Synonym; }},
        {"Bezeichnung 1", [](const uint8_t* s) { return tKonto::Lesen(s).Bezeichnung1; }},
        {"Bezeichnung 2", [](const uint8_t* s) { return tKonto::Lesen(s).Bezeichnung2; }},
        {"Bestand", [](const uint8_t* s) { return betrag(tKonto::Lesen(s).Bestand); }},
        {"Saldo", [](const uint8_t* s) { return betrag(tKonto::Lesen(s).Saldo); }},
        {"Vorjahr", [](const uint8_t* s) { return betrag(tKonto::Lesen(s).Vorjahr); }},
        {"Budget", [](const uint8_t* s) { return betrag(tKonto::Lesen(s).Budget); }},
        {"Budget Zukunft", [](const uint8_t* s) { return betrag(tKonto::Lesen(s).BudgetZukunft); }},
    };
}

// The rate always carries " %", so its row appears for a new or deleted code even when the rate is
// zero.
std::vector<tFeldart> mwstfelder()
{
    return {
        {"Code", [](const uint8_t* s) { return tMwstCode::Lesen(s).Code; }},
        {"Typ", [](const uint8_t* s) { return mwsttypText(tMwstCode::Lesen(s).MwstTyp); }},
        {"Bezeichnung", [](const uint8_t* s) { return tMwstCode::Lesen(s).Bezeichnung; }},
        {"Konto", [](const uint8_t* s) { return tMwstCode::Lesen(s).Konto; }},
        {"Satz", [](const uint8_t* s) { return betrag(tMwstCode::Lesen(s).Satz) + " %"; }},
    };
}

// Whether a password is set: the method of the new kind, or the scrambled
// field of older writers.
bool mitKennwort(const uint8_t* s)
{
    const tMandant m = tMandant::Lesen(s);
    return m.Kennwort.Verfahren != kennwortKeines ||
        std::any_of(m.Passwortfeld.begin(), m.Passwortfeld.end(), [](uint8_t b) { return b != 0; });
}

// The client master's fields that its dialog and the re-opening change;
// the counters the program keeps and the log's own fields stay out.
std::vector<tFeldart> mandantfelder()
{
    // The password appears only as "gesetzt" or "keines"; nothing of its stored bytes reaches the
    // report.
    return {
        {"Name", [](const uint8_t* s) { return tMandant::Lesen(s).Name; }},
        {"Ort", [](const uint8_t* s) { return tMandant::Lesen(s).Ort; }},
        {"Eröffnungsdatum", [](const uint8_t* s) { return datum(tMandant::Lesen(s).Eroeffnungsdatum); }},
        {"Abschlussdatum", [](const uint8_t* s) { return datum(tMandant::Lesen(s).Abschlussdatum); }},
        {"Letzte Buchung", [](const uint8_t* s) { return datum(tMandant::Lesen(s).Buchungsdatum); }},
        {"Abgeschlossen bis", [](const uint8_t* s) { return datum(tMandant::Lesen(s).Periodenabschluss); }},
        {"Belegnummer", [](const uint8_t* s) { return std::to_string(tMandant::Lesen(s).Belegnummer); }},
        {"MWST-pflichtig", [](const uint8_t* s) { return janein(tMandant::Lesen(s).MwstPflichtig); }},
        {"Vorjahr als Bestand", [](const uint8_t* s) { return janein(tMandant::Lesen(s).VorjahrAlsBestand); }},
        {"Rundung", [](const uint8_t* s) { return std::to_string(tMandant::Lesen(s).Rundung); }},
        {"Kennwort", [](const uint8_t* s) { return std::string(mitKennwort(s) ? "gesetzt" : "keines"); }},
    };
}

// Compares the stored bytes of both password areas, because the field's text cannot tell one
// password from another. Both pointers must lead to whole client master records.
bool kennwortGeaendert(const uint8_t* a, const uint8_t* b)
{
    namespace f = feld::mandant;
    return std::memcmp(a + f::Passwortfeld, b + f::Passwortfeld, f::PasswortfeldLaenge) != 0 ||
        std::memcmp(a + f::KennwortVerfahren, b + f::KennwortVerfahren, f::KennwortEnde - f::KennwortVerfahren) != 0;
}

std::string bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " Byte" : " Bytes"); }

}  // namespace

std::string ProtokollSatzText(const tProtokolleintrag& e)
{
    namespace a = protokollart;
    // Comes before the look at the records because a fragment is described by Zusatz alone: length
    // 57 at offset 1200 gives "57 Bytes ab Stelle 1200". A Zusatz that cannot be decoded gives an
    // empty text.
    if (e.Art == a::Bruchstueck) {
        tBruchstueck b;
        if (!BruchstueckLesen(e.Zusatz, b))
            return {};
        return bytes(b.Laenge) + " ab Stelle " + std::to_string(b.Anfang);
    }
    const std::vector<uint8_t>& s = satzVon(e);
    switch (satzart(s)) {
    case tSatzart::Buchung: {
        const tBuchung b = tBuchung::Lesen(s.data());
        return "Buchung vom " + schluesselDatum(b.Datum) + (b.Beleg.empty() ? ", ohne Beleg" : ", Beleg " + b.Beleg);
    }
    case tSatzart::Konto: {
        const tKonto k = tKonto::Lesen(s.data());
        return k.IstSammelkonto() ? "Sammelkonto" : "Konto " + k.Nummer;
    }
    case tSatzart::Mwst: return "Mwst-Code " + tMwstCode::Lesen(s.data()).Code;
    case tSatzart::Mandant: return "Mandantenstamm";
    case tSatzart::Keine: break;
    }
    // Reached only when the bytes are no single known record. The entry referred to comes first;
    // without one the key is all that is left, and it may be empty.
    if (e.Bezug != 0)
        return "zu Eintrag " + std::to_string(e.Bezug);
    return e.Schluessel;
}

std::vector<tProtokollfeld> ProtokollFelder(const tProtokolleintrag& e)
{
    std::vector<tProtokollfeld> felder;
    if (e.Art == protokollart::Begonnen) {
        std::array<tDateistand, 3> s;
        if (!StaendeLesen(e.Zusatz, s))
            return felder;
        // The names follow the order in which StaendeKodieren stores the states. The sizes go into
        // the "after" column, since the log has nothing earlier to compare with.
        const char* namen[] = {"Kopfdatei", "Kontendatei", "Journal"};
        for (size_t i = 0; i < s.size(); ++i)
            felder.push_back({namen[i], {}, bytes(s[i].Groesse)});
        return felder;
    }
    const tSatzart art = satzart(satzVon(e));
    // Both sides must be records of the same kind; anything else is
    // bytes the report cannot name field by field.
    const bool vorher = !e.Vorher.empty(), nachher = !e.Nachher.empty();
    // This check must stay ahead of the field functions, which read a fixed record length from a
    // bare pointer. A 192-byte Vorher beside a 172-byte Nachher, for example, gives an empty list.
    if (art == tSatzart::Keine || (vorher && satzart(e.Vorher) != art) || (nachher && satzart(e.Nachher) != art))
        return felder;
    std::vector<tFeldart> arten;
    switch (art) {
    case tSatzart::Buchung: arten = buchungsfelder(); break;
    case tSatzart::Konto: arten = kontofelder(); break;
    case tSatzart::Mwst: arten = mwstfelder(); break;
    case tSatzart::Mandant: arten = mandantfelder(); break;
    // Cannot occur here, as Keine has already returned above.
    case tSatzart::Keine: break;
    }
    for (const tFeldart& f : arten) {
        // The names stay UTF-8 in the tables and are converted only here, so the comparison with
        // "Kennwort" below works on the unconverted name. A missing side becomes an empty text.
        tProtokollfeld feld{ansi(f.Name), vorher ? f.Text(e.Vorher.data()) : std::string(),
                            nachher ? f.Text(e.Nachher.data()) : std::string()};
        // Applies to new and deleted records as well: a booking without a VAT code gets no
        // "Mwst-Code" row.
        if (feld.Vorher.empty() && feld.Nachher.empty())
            continue;
        // The texts are compared, not the bytes, so a difference that the formatting does not show
        // gives no row. If only the amount goes from 100 to 120, "Betrag" is the single row.
        if (vorher && nachher && feld.Vorher == feld.Nachher) {
            // A new password reads as "gesetzt" on both sides.
            if (art != tSatzart::Mandant || std::strcmp(f.Name, "Kennwort") != 0 ||
                !kennwortGeaendert(e.Vorher.data(), e.Nachher.data()))
                continue;
            // The row then reads "gesetzt" before and "geändert" after. Setting a first password
            // or removing one does not come here, because "keines" and "gesetzt" already differ.
            feld.Nachher = ansi("geändert");
        }
        felder.push_back(std::move(feld));
    }
    return felder;
}
