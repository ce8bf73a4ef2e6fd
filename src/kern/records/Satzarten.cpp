#include "records/Satzarten.h"

#include <bit>
#include <cstring>

namespace satz {

int16_t leseI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

uint32_t leseU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t leseI32(const uint8_t* p) { return int32_t(leseU32(p)); }

double leseF64(const uint8_t* p)
{
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 8);
    } else {
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];
    }
    return std::bit_cast<double>(v);
}

void schreibeI16(uint8_t* p, int16_t v)
{
    auto u = uint16_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
}

void schreibeU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void schreibeI32(uint8_t* p, int32_t v) { schreibeU32(p, uint32_t(v)); }

void schreibeF64(uint8_t* p, double v)
{
    auto u = std::bit_cast<uint64_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = uint8_t(u >> (8 * i));
    }
}

std::string leseText(const uint8_t* p, size_t n)
{
    size_t l = 0;
    while (l < n && p[l] != 0)
        ++l;
    return std::string(reinterpret_cast<const char*>(p), l);
}

void schreibeText(uint8_t* p, size_t n, const std::string& text)
{
    size_t l = std::min(text.size(), n - 1);
    std::memcpy(p, text.data(), l);
    std::memset(p + l, 0, n - l);
}

}  // namespace satz

using namespace satz;

tMandant tMandant::Lesen(const uint8_t* s)
{
    tMandant m;
    m.Formatnummer = leseI16(s + 2);
    m.Name = leseText(s + 4, 31);
    m.Ort = leseText(s + 35, 26);
    std::memcpy(m.Passwortfeld.data(), s + 61, 12);
    m.Eroeffnungsdatum = leseF64(s + 74);
    m.Abschlussdatum = leseF64(s + 82);
    m.Buchungsdatum = leseF64(s + 90);
    m.Buchungsnummer = leseI32(s + 114);
    m.Belegnummer = leseI32(s + 118);
    m.Buchungsanzahl = leseI32(s + 122);
    m.Reserve126 = leseF64(s + 126);
    m.MwstPflichtig = leseI16(s + 136);
    m.VorjahrAlsBestand = leseI16(s + 140);
    m.Rundung = leseI16(s + 142);
    m.Kennwort.Verfahren = s[144];
    m.Kennwort.Opslimit = leseU32(s + 145);
    m.Kennwort.MemlimitKiB = leseU32(s + 149);
    std::memcpy(m.Kennwort.Salz.data(), s + 153, 16);
    std::memcpy(m.Kennwort.Hash.data(), s + 169, 32);
    return m;
}

void tMandant::Schreiben(uint8_t* s) const
{
    std::memset(s, 0, Laenge);
    schreibeI16(s + 2, Formatnummer);
    schreibeText(s + 4, 31, Name);
    schreibeText(s + 35, 26, Ort);
    std::memcpy(s + 61, Passwortfeld.data(), 12);
    schreibeF64(s + 74, Eroeffnungsdatum);
    schreibeF64(s + 82, Abschlussdatum);
    schreibeF64(s + 90, Buchungsdatum);
    schreibeI32(s + 114, Buchungsnummer);
    schreibeI32(s + 118, Belegnummer);
    schreibeI32(s + 122, Buchungsanzahl);
    schreibeF64(s + 126, Reserve126);
    schreibeI16(s + 136, MwstPflichtig);
    schreibeI16(s + 140, VorjahrAlsBestand);
    schreibeI16(s + 142, Rundung);
    s[144] = Kennwort.Verfahren;
    schreibeU32(s + 145, Kennwort.Opslimit);
    schreibeU32(s + 149, Kennwort.MemlimitKiB);
    std::memcpy(s + 153, Kennwort.Salz.data(), 16);
    std::memcpy(s + 169, Kennwort.Hash.data(), 32);
}

tKonto tKonto::Lesen(const uint8_t* s)
{
    tKonto k;
    k.Kontoart = char(s[0]);
    k.Nummer = leseText(s + 1, 11);
    k.Status = leseI16(s + 13);
    k.Kategorie = char(s[15]);
    k.Kontotyp = char(s[16]);
    k.Synonym = leseText(s + 17, 9);
    k.Bezeichnung1 = leseText(s + 26, 26);
    k.Bezeichnung2 = leseText(s + 52, 26);
    k.Bestand = leseF64(s + 94);
    k.Saldo = leseF64(s + 102);
    k.Vorjahr = leseF64(s + 110);
    k.Budget = leseF64(s + 118);
    k.BudgetZukunft = leseF64(s + 126);
    k.Buchungen = leseI32(s + 154);
    return k;
}

void tKonto::Schreiben(uint8_t* s) const
{
    std::memset(s, 0, Laenge);
    s[0] = uint8_t(Kontoart);
    schreibeText(s + 1, 11, Nummer);
    schreibeI16(s + 13, Status);
    s[15] = uint8_t(Kategorie);
    s[16] = uint8_t(Kontotyp);
    schreibeText(s + 17, 9, Synonym);
    schreibeText(s + 26, 26, Bezeichnung1);
    schreibeText(s + 52, 26, Bezeichnung2);
    schreibeF64(s + 94, Bestand);
    schreibeF64(s + 102, Saldo);
    schreibeF64(s + 110, Vorjahr);
    schreibeF64(s + 118, Budget);
    schreibeF64(s + 126, BudgetZukunft);
    schreibeI32(s + 154, Buchungen);
}

tKonto tKonto::Sammelkonto()
{
    tKonto k;
    k.Kontoart = '0';
    k.Status = 3;
    k.Kategorie = '7';
    k.Kontotyp = '1';
    k.Bezeichnung1 = "Sammelkonto";
    return k;
}

tMwstCode tMwstCode::Lesen(const uint8_t* s)
{
    tMwstCode c;
    c.Code = leseText(s + 1, 11);
    c.Status = leseI16(s + 13);
    c.MwstTyp = char(s[15]);
    c.Bezeichnung = leseText(s + 26, 26);
    c.Konto = leseText(s + 52, 26);
    c.Satz = leseF64(s + 94);
    return c;
}

void tMwstCode::Schreiben(uint8_t* s) const
{
    std::memset(s, 0, Laenge);
    s[0] = 'M';
    schreibeText(s + 1, 11, Code);
    schreibeI16(s + 13, Status);
    s[15] = uint8_t(MwstTyp);
    s[16] = ' ';
    schreibeText(s + 26, 26, Bezeichnung);
    schreibeText(s + 52, 26, Konto);
    schreibeF64(s + 94, Satz);
}

tBuchung tBuchung::Lesen(const uint8_t* s)
{
    tBuchung b;
    b.Datum = leseText(s, 12);
    b.Status = leseI16(s + 12);
    b.Buchungsflag = leseI16(s + 14);
    b.Nummer = leseI32(s + 16);
    b.Zeitstempel = leseF64(s + 20);
    b.Soll = leseText(s + 28, 11);
    b.Haben = leseText(s + 39, 11);
    b.Beleg = leseText(s + 50, 9);
    b.Betrag = leseF64(s + 59);
    b.MwstCode = leseText(s + 102, 15);
    b.Text = leseText(s + 117, 55);
    return b;
}

void tBuchung::Schreiben(uint8_t* s) const
{
    std::memset(s, 0, Laenge);
    schreibeText(s, 12, Datum);
    schreibeI16(s + 12, Status);
    schreibeI16(s + 14, Buchungsflag);
    schreibeI32(s + 16, Nummer);
    schreibeF64(s + 20, Zeitstempel);
    schreibeText(s + 28, 11, Soll);
    schreibeText(s + 39, 11, Haben);
    schreibeText(s + 50, 9, Beleg);
    schreibeF64(s + 59, Betrag);
    schreibeText(s + 102, 15, MwstCode);
    schreibeText(s + 117, 55, Text);
}
