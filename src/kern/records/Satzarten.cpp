#include "records/Satzarten.h"

#include <bit>
#include <cstring>

namespace satz {

// Stops at the first zero byte or after n bytes, so a field filled to its end without a terminator
// is still read within its bounds. Bytes behind the first zero are ignored: "AB", zero, "C" in a
// 4-byte field gives "AB".
std::string leseText(const uint8_t* p, size_t n)
{
    size_t l = 0;
    while (l < n && p[l] != 0)
        ++l;
    return std::string(reinterpret_cast<const char*>(p), l);
}

// Needs n of at least 1, because n - 1 is unsigned and would wrap at 0.
void schreibeText(uint8_t* p, size_t n, const std::string& text)
{
    // One byte is held back for the terminator: 40 characters for a 31-byte field leave 30 text
    // bytes and one zero, while 3 characters in a 9-byte field are followed by six zeros.
    size_t l = std::min(text.size(), n - 1);
    std::memcpy(p, text.data(), l);
    std::memset(p + l, 0, n - l);
}

}  // namespace satz

using namespace satz;

tMandant tMandant::Lesen(const uint8_t* s)
{
    namespace f = feld::mandant;
    tMandant m;
    m.Formatnummer = leseI16(s + f::Formatnummer);
    m.Name = leseText(s + f::Name, f::NameLaenge);
    m.Ort = leseText(s + f::Ort, f::OrtLaenge);
    std::memcpy(m.Passwortfeld.data(), s + f::Passwortfeld, f::PasswortfeldLaenge);
    m.Eroeffnungsdatum = leseF64(s + f::Eroeffnungsdatum);
    m.Abschlussdatum = leseF64(s + f::Abschlussdatum);
    m.Buchungsdatum = leseF64(s + f::Buchungsdatum);
    m.Periodenabschluss = leseF64(s + f::Periodenabschluss);
    std::memcpy(m.Abschlusskette.data(), s + f::Abschlusskette, f::AbschlussketteLaenge);
    m.Buchungsnummer = leseI32(s + f::Buchungsnummer);
    m.Belegnummer = leseI32(s + f::Belegnummer);
    m.Buchungsanzahl = leseI32(s + f::Buchungsanzahl);
    m.Reserve126 = leseF64(s + f::Reserve126);
    m.MwstPflichtig = leseI16(s + f::MwstPflichtig);
    m.VorjahrAlsBestand = leseI16(s + f::VorjahrAlsBestand);
    m.Rundung = leseI16(s + f::Rundung);
    m.Kennwort.Verfahren = s[f::KennwortVerfahren];
    m.Kennwort.Opslimit = leseU32(s + f::KennwortOpslimit);
    m.Kennwort.MemlimitKiB = leseU32(s + f::KennwortMemlimit);
    std::memcpy(m.Kennwort.Salz.data(), s + f::KennwortSalz, f::KennwortSalzLaenge);
    std::memcpy(m.Kennwort.Hash.data(), s + f::KennwortHash, f::KennwortHashLaenge);
    m.Protokollnummer = leseU32(s + f::Protokollnummer);
    std::memcpy(m.Protokollkette.data(), s + f::Protokollkette, f::ProtokollketteLaenge);
    std::memcpy(m.Journalsumme.data(), s + f::Journalsumme, f::JournalsummeLaenge);
    return m;
}

void tMandant::Schreiben(uint8_t* s) const
{
    namespace f = feld::mandant;
    std::memset(s, 0, Laenge);
    schreibeI16(s + f::Formatnummer, Formatnummer);
    schreibeText(s + f::Name, f::NameLaenge, Name);
    schreibeText(s + f::Ort, f::OrtLaenge, Ort);
    std::memcpy(s + f::Passwortfeld, Passwortfeld.data(), f::PasswortfeldLaenge);
    schreibeF64(s + f::Eroeffnungsdatum, Eroeffnungsdatum);
    schreibeF64(s + f::Abschlussdatum, Abschlussdatum);
    schreibeF64(s + f::Buchungsdatum, Buchungsdatum);
    schreibeF64(s + f::Periodenabschluss, Periodenabschluss);
    std::memcpy(s + f::Abschlusskette, Abschlusskette.data(), f::AbschlussketteLaenge);
    schreibeI32(s + f::Buchungsnummer, Buchungsnummer);
    schreibeI32(s + f::Belegnummer, Belegnummer);
    schreibeI32(s + f::Buchungsanzahl, Buchungsanzahl);
    schreibeF64(s + f::Reserve126, Reserve126);
    schreibeI16(s + f::MwstPflichtig, MwstPflichtig);
    schreibeI16(s + f::VorjahrAlsBestand, VorjahrAlsBestand);
    schreibeI16(s + f::Rundung, Rundung);
    s[f::KennwortVerfahren] = Kennwort.Verfahren;
    schreibeU32(s + f::KennwortOpslimit, Kennwort.Opslimit);
    schreibeU32(s + f::KennwortMemlimit, Kennwort.MemlimitKiB);
    std::memcpy(s + f::KennwortSalz, Kennwort.Salz.data(), f::KennwortSalzLaenge);
    std::memcpy(s + f::KennwortHash, Kennwort.Hash.data(), f::KennwortHashLaenge);
    schreibeU32(s + f::Protokollnummer, Protokollnummer);
    std::memcpy(s + f::Protokollkette, Protokollkette.data(), f::ProtokollketteLaenge);
    std::memcpy(s + f::Journalsumme, Journalsumme.data(), f::JournalsummeLaenge);
}

tKonto tKonto::Lesen(const uint8_t* s)
{
    namespace f = feld::konto;
    tKonto k;
    k.Kontoart = char(s[f::Kontoart]);
    k.Nummer = leseText(s + f::Nummer, f::NummerLaenge);
    k.Status = leseI16(s + f::Status);
    k.Kategorie = char(s[f::Kategorie]);
    k.Kontotyp = char(s[f::Kontotyp]);
    k.Synonym = leseText(s + f::Synonym, f::SynonymLaenge);
    k.Bezeichnung1 = leseText(s + f::Bezeichnung1, f::BezeichnungLaenge);
    k.Bezeichnung2 = leseText(s + f::Bezeichnung2, f::BezeichnungLaenge);
    k.Bestand = leseF64(s + f::Bestand);
    k.Saldo = leseF64(s + f::Saldo);
    k.Vorjahr = leseF64(s + f::Vorjahr);
    k.Budget = leseF64(s + f::Budget);
    k.BudgetZukunft = leseF64(s + f::BudgetZukunft);
    k.Buchungen = leseI32(s + f::Buchungen);
    return k;
}

void tKonto::Schreiben(uint8_t* s) const
{
    namespace f = feld::konto;
    std::memset(s, 0, Laenge);
    s[f::Kontoart] = uint8_t(Kontoart);
    // A number over 10 characters is cut here, but Schluessel() still uses the full member, so the
    // object's key would then differ from the stored one.
    schreibeText(s + f::Nummer, f::NummerLaenge, Nummer);
    schreibeI16(s + f::Status, Status);
    s[f::Kategorie] = uint8_t(Kategorie);
    s[f::Kontotyp] = uint8_t(Kontotyp);
    schreibeText(s + f::Synonym, f::SynonymLaenge, Synonym);
    schreibeText(s + f::Bezeichnung1, f::BezeichnungLaenge, Bezeichnung1);
    schreibeText(s + f::Bezeichnung2, f::BezeichnungLaenge, Bezeichnung2);
    schreibeF64(s + f::Bestand, Bestand);
    schreibeF64(s + f::Saldo, Saldo);
    schreibeF64(s + f::Vorjahr, Vorjahr);
    schreibeF64(s + f::Budget, Budget);
    schreibeF64(s + f::BudgetZukunft, BudgetZukunft);
    schreibeI32(s + f::Buchungen, Buchungen);
}

tKonto tKonto::Sammelkonto()
{
    tKonto k;
    k.Kontoart = kontoart::Sammelkonto;
    k.Status = statusGespeichert;
    k.Kategorie = kategorie::Hilfskonto;
    k.Kontotyp = kontotyp::Normal;
    k.Bezeichnung1 = "Sammelkonto";
    return k;
}

// Does not look at the kind byte, so the caller must already know that this is a VAT record.
// Accounts have the same length and overlapping offsets: tKonto::Lesen would return the VAT
// account number as Bezeichnung2 and the rate as Bestand.
tMwstCode tMwstCode::Lesen(const uint8_t* s)
{
    namespace f = feld::mwst;
    tMwstCode c;
    c.Code = leseText(s + f::Code, f::CodeLaenge);
    c.Status = leseI16(s + f::Status);
    c.MwstTyp = char(s[f::MwstTyp]);
    c.Bezeichnung = leseText(s + f::Bezeichnung, f::BezeichnungLaenge);
    c.Konto = leseText(s + f::Konto, f::KontoLaenge);
    c.Satz = leseF64(s + f::Satz);
    return c;
}

void tMwstCode::Schreiben(uint8_t* s) const
{
    namespace f = feld::mwst;
    std::memset(s, 0, Laenge);
    s[f::Kontoart] = kontoart::MwstCode;
    schreibeText(s + f::Code, f::CodeLaenge, Code);
    schreibeI16(s + f::Status, Status);
    s[f::MwstTyp] = uint8_t(MwstTyp);
    s[f::Kontotyp] = kontotyp::Titel;  // blank, as in a title line
    schreibeText(s + f::Bezeichnung, f::BezeichnungLaenge, Bezeichnung);
    schreibeText(s + f::Konto, f::KontoLaenge, Konto);
    schreibeF64(s + f::Satz, Satz);
}

tBuchung tBuchung::Lesen(const uint8_t* s)
{
    namespace f = feld::buchung;
    tBuchung b;
    b.Datum = leseText(s + f::Datum, f::DatumLaenge);
    b.Status = leseI16(s + f::Status);
    b.Buchungsflag = leseI16(s + f::Buchungsflag);
    b.Nummer = leseI32(s + f::Nummer);
    b.Zeitstempel = leseF64(s + f::Zeitstempel);
    // An empty text, here or in Haben, stands for the collective account and is passed on as it
    // is; putting in a real account is left to the caller.
    b.Soll = leseText(s + f::Soll, f::KontoLaenge);
    b.Haben = leseText(s + f::Haben, f::KontoLaenge);
    b.Beleg = leseText(s + f::Beleg, f::BelegLaenge);
    b.Betrag = leseF64(s + f::Betrag);
    b.MwstCode = leseText(s + f::MwstCode, f::MwstCodeLaenge);
    b.Text = leseText(s + f::Text, f::TextLaenge);
    return b;
}

void tBuchung::Schreiben(uint8_t* s) const
{
    namespace f = feld::buchung;
    std::memset(s, 0, Laenge);
    schreibeText(s + f::Datum, f::DatumLaenge, Datum);
    schreibeI16(s + f::Status, Status);
    schreibeI16(s + f::Buchungsflag, Buchungsflag);
    schreibeI32(s + f::Nummer, Nummer);
    schreibeF64(s + f::Zeitstempel, Zeitstempel);
    schreibeText(s + f::Soll, f::KontoLaenge, Soll);
    schreibeText(s + f::Haben, f::KontoLaenge, Haben);
    schreibeText(s + f::Beleg, f::BelegLaenge, Beleg);
    schreibeF64(s + f::Betrag, Betrag);
    schreibeText(s + f::MwstCode, f::MwstCodeLaenge, MwstCode);
    // This field ends exactly at the record's last byte (117 + 55 = 172), so its zero fill would
    // run past the buffer if TextLaenge grew without Laenge.
    schreibeText(s + f::Text, f::TextLaenge, Text);
}
