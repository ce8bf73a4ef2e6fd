// The records of a client's three files.
//
// X.MA holds one tMandant (240 bytes), X.KT the collective account, the
// accounts and the VAT codes (192 bytes each, unique keys), X.JO the
// bookings in date order (172 bytes). All numbers are little-endian, amounts
// and dates 8-byte IEEE doubles (a date counts days from 1 January of year 1
// = 1.0), texts are Windows-1252 bytes, zero-terminated in fixed fields;
// reserved bytes are zero.
//
// Each record type has Lesen (decode from its bytes) and Schreiben (encode
// into its bytes, every byte of the record written). Texts longer than their
// field are cut so that the terminating zero always fits, except for the
// 12-byte password field, which older writers fill completely.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

// The one-byte codes of the records. Their values are the bytes the files
// hold (peers and older programs read them), fixed by the static_asserts
// below; code compares and writes them by these names only.

// Kontoart: the kind of an account-file record, the first byte of its key.
// Keys sort as text, so the kinds come in this order: the collective
// account, the accounts, the classification records, the VAT codes. A
// walk in key order that wants accounts stops at the first kind above
// KlasseB.
namespace kontoart {
constexpr char Sammelkonto = '0';             // the collective account, key "0"
constexpr char Konto = '1';                   // an account as the account master makes it
constexpr char Konto2 = '2', Konto3 = '3';    // accounts of further kinds, by import
constexpr char KontoBis = '9';                // the kinds up to '9' are accounts
constexpr char KlasseA = 'A', KlasseB = 'B';  // classification records, by import
constexpr char MwstCode = 'M';                // a VAT code (tMwstCode)
}  // namespace kontoart

// Kategorie of an account. The account master offers Aktiv to Ertrag and
// Hilfskonto; the others come by import. A posting lowers any category
// above Hilfskonto to Hilfskonto.
namespace kategorie {
constexpr char Aktiv = '1', Passiv = '2', Aufwand = '3', Ertrag = '4', InvAusgabe = '5', InvEinnahme = '6',
               Hilfskonto = '7', Reserve = '8';
}  // namespace kategorie

// Kontotyp of an account record.
namespace kontotyp {
constexpr char Normal = '1';  // the only type that takes postings and balances
constexpr char Titel = ' ';   // a title or an empty line
constexpr char Zwei = '2';    // older files' type 2: read with the normal accounts
constexpr char GruppeA = 'A', GruppeB = 'B', GruppeC = 'C', GruppeD = 'D',
               GruppeE = 'E';  // group totals, A the highest level
}  // namespace kontotyp

// The type of a VAT code.
namespace mwsttyp {
constexpr char Vorsteuer = 'V', Umsatzsteuer = 'U';
}  // namespace mwsttyp

// Status of a record: every stored record has 3; a buffer that holds no
// stored record has 0.
constexpr int16_t statusGespeichert = 3;

static_assert(kontoart::Sammelkonto == '0' && kontoart::Konto == '1' && kontoart::Konto2 == '2' &&
              kontoart::Konto3 == '3' && kontoart::KontoBis == '9' && kontoart::KlasseA == 'A' &&
              kontoart::KlasseB == 'B' && kontoart::MwstCode == 'M');
static_assert(kontoart::Sammelkonto < kontoart::Konto && kontoart::KontoBis < kontoart::KlasseA &&
                  kontoart::KlasseB < kontoart::MwstCode,
              "the kinds sort as the readers of the account file expect");
static_assert(kategorie::Aktiv == '1' && kategorie::Passiv == '2' && kategorie::Aufwand == '3' &&
              kategorie::Ertrag == '4' && kategorie::InvAusgabe == '5' && kategorie::InvEinnahme == '6' &&
              kategorie::Hilfskonto == '7' && kategorie::Reserve == '8');
static_assert(kontotyp::Normal == '1' && kontotyp::Titel == ' ' && kontotyp::Zwei == '2' && kontotyp::GruppeA == 'A' &&
              kontotyp::GruppeB == 'B' && kontotyp::GruppeC == 'C' && kontotyp::GruppeD == 'D' &&
              kontotyp::GruppeE == 'E');
static_assert(mwsttyp::Vorsteuer == 'V' && mwsttyp::Umsatzsteuer == 'U');
static_assert(statusGespeichert == 3);

// A category of the balance sheet (Aktiv, Passiv) or of the income
// statement (Aufwand, Ertrag).
constexpr bool IstBilanzkategorie(char k) { return k == kategorie::Aktiv || k == kategorie::Passiv; }
constexpr bool IstErfolgskategorie(char k) { return k == kategorie::Aufwand || k == kategorie::Ertrag; }
// A balance-sheet account: its opening balance is the previous year's
// balance; every other account opens at 0.
constexpr bool IstBilanzkonto(char k, char typ) { return IstBilanzkategorie(k) && typ == kontotyp::Normal; }
// The categories with an even code (Passiv, Ertrag, Inv.Ein., Reserve):
// their amounts are stored debit-positive like all others, but shown and
// entered with the sign reversed, so that their usual credit amounts read
// as positive numbers.
constexpr bool VorzeichenUmgekehrt(char k)
{
    return k == kategorie::Passiv || k == kategorie::Ertrag || k == kategorie::InvEinnahme || k == kategorie::Reserve;
}
// A group total line (types A to E).
constexpr bool IstGruppe(char typ) { return typ >= kontotyp::GruppeA && typ <= kontotyp::GruppeE; }

// The password of a client, stored as a salted slow hash (Argon2id) in the
// reserved area of the header from offset 144.
struct tKennwort {
    uint8_t Verfahren = 0;  // 0 none, 1 Argon2id
    uint32_t Opslimit = 0;
    uint32_t MemlimitKiB = 0;
    std::array<uint8_t, 16> Salz{};
    std::array<uint8_t, 32> Hash{};
};

enum : uint8_t { kennwortKeines = 0, kennwortArgon2id = 1 };

struct tMandant {
    static constexpr int Laenge = 240;
    // The format number of this layout; opening refuses any other.
    static constexpr int16_t Format = 3;

    int16_t Formatnummer = Format;           // 2
    std::string Name;                        // 4, 31 bytes
    std::string Ort;                         // 35, 26 bytes: postal code and town
    std::array<uint8_t, 12> Passwortfeld{};  // 61: scrambled password of older writers
    double Eroeffnungsdatum = 0;             // 74
    double Abschlussdatum = 0;               // 82
    double Buchungsdatum = 0;                // 90: date of the latest booking posted
    // The period lock: every day up to this date is closed (0: none), and
    // the first 8 bytes of the chain value of the lock's own entry in the
    // change log, its code on paper (accounting/Periodenabschluss.h).
    double Periodenabschluss = 0;             // 98
    std::array<uint8_t, 8> Abschlusskette{};  // 106
    int32_t Buchungsnummer = 0;               // 114: highest booking number issued
    int32_t Belegnummer = 0;                  // 118: next automatic document number
    int32_t Buchungsanzahl = 0;               // 122: number of bookings posted
    double Reserve126 = 0;                    // 126
    int16_t MwstPflichtig = 0;                // 136
    int16_t VorjahrAlsBestand = 0;            // 140
    int16_t Rundung = 0;                      // 142
    tKennwort Kennwort;                       // 144..200
    // The change log's place (changelog/Protokoll.h): all zero for a
    // client without a log (so every older header reads as one).
    uint32_t Protokollnummer = 0;              // 201: number of the log's last entry carried out
    std::array<uint8_t, 16> Protokollkette{};  // 205: first 16 bytes of that entry's chain value
    std::array<uint8_t, 16> Journalsumme{};    // 221: the journal's digest after that entry

    static tMandant Lesen(const uint8_t* satz);
    void Schreiben(uint8_t* satz) const;
};

struct tKonto {
    static constexpr int Laenge = 192;

    char Kontoart = kontoart::Konto;         // 0 (kontoart)
    std::string Nummer;                      // 1, 11 bytes (up to 10 characters)
    int16_t Status = 0;                      // 13: statusGespeichert for a stored record
    char Kategorie = kategorie::Hilfskonto;  // 15
    char Kontotyp = kontotyp::Normal;        // 16
    std::string Synonym;                     // 17, 9 bytes (up to 6 characters)
    std::string Bezeichnung1;                // 26, 26 bytes
    std::string Bezeichnung2;                // 52, 26 bytes
    double Bestand = 0;                      // 94: opening balance
    double Saldo = 0;                        // 102: current balance
    double Vorjahr = 0;                      // 110: previous-year balance
    double Budget = 0;                       // 118: budget of the current year
    double BudgetZukunft = 0;                // 126: budget of the next year
    int32_t Buchungen = 0;                   // 154: bookings posted to the account

    // The key: the record kind followed by the number.
    std::string Schluessel() const { return std::string(1, Kontoart) + Nummer; }
    // The collective account: kind Sammelkonto and no number.
    bool IstSammelkonto() const { return Kontoart == kontoart::Sammelkonto && Nummer.empty(); }

    static tKonto Lesen(const uint8_t* satz);
    void Schreiben(uint8_t* satz) const;
    // The collective account of a new client.
    static tKonto Sammelkonto();
};

struct tMwstCode {
    static constexpr int Laenge = 192;

    std::string Code;                    // 1, 11 bytes (up to 3 characters); the key is "M" + Code
    int16_t Status = statusGespeichert;  // 13
    char MwstTyp = mwsttyp::Vorsteuer;   // 15 (mwsttyp)
    std::string Bezeichnung;             // 26, 26 bytes
    std::string Konto;                   // 52, 26 bytes: VAT account number (up to 10 characters)
    double Satz = 0;                     // 94: rate in percent

    std::string Schluessel() const { return std::string(1, kontoart::MwstCode) + Code; }

    static tMwstCode Lesen(const uint8_t* satz);
    void Schreiben(uint8_t* satz) const;
};

struct tBuchung {
    static constexpr int Laenge = 172;

    std::string Datum;                   // 0, 12 bytes: date in key form ("yyyymmdd" or "yymmdd")
    int16_t Status = statusGespeichert;  // 12
    int16_t Buchungsflag = 0;            // 14: non-zero leaves the booking out of recalculation
    int32_t Nummer = 0;                  // 16: booking number
    double Zeitstempel = 0;              // 20: date and time of the last store
    std::string Soll;                    // 28, 11 bytes: debit account (empty: collective account)
    std::string Haben;                   // 39, 11 bytes: credit account (empty: collective account)
    std::string Beleg;                   // 50, 9 bytes (up to 6 characters)
    double Betrag = 0;                   // 59: amount (gross when a VAT code is set)
    std::string MwstCode;                // 102, 15 bytes (up to 3 characters)
    std::string Text;                    // 117, 55 bytes (up to 42 characters)

    static tBuchung Lesen(const uint8_t* satz);
    void Schreiben(uint8_t* satz) const;
};

// The byte offsets of the fields (and the lengths of the text fields), the
// one place that names them: every reader and writer of the records uses
// these.
namespace feld {
namespace mandant {
constexpr int Formatnummer = 2, Name = 4, NameLaenge = 31, Ort = 35, OrtLaenge = 26, Passwortfeld = 61,
              PasswortfeldLaenge = 12, Eroeffnungsdatum = 74, Abschlussdatum = 82, Buchungsdatum = 90,
              Periodenabschluss = 98, Abschlusskette = 106, AbschlussketteLaenge = 8, Buchungsnummer = 114,
              Belegnummer = 118, Buchungsanzahl = 122, Reserve126 = 126, MwstPflichtig = 136, VorjahrAlsBestand = 140,
              Rundung = 142, KennwortVerfahren = 144, KennwortOpslimit = 145, KennwortMemlimit = 149,
              KennwortSalz = 153, KennwortSalzLaenge = 16, KennwortHash = 169, KennwortHashLaenge = 32,
              KennwortEnde = 201, Protokollnummer = 201, Protokollkette = 205, ProtokollketteLaenge = 16,
              Journalsumme = 221, JournalsummeLaenge = 16, ProtokollEnde = 237;
}  // namespace mandant
namespace konto {
constexpr int Kontoart = 0, Nummer = 1, NummerLaenge = 11, Status = 13, Kategorie = 15, Kontotyp = 16, Synonym = 17,
              SynonymLaenge = 9, Bezeichnung1 = 26, Bezeichnung2 = 52, BezeichnungLaenge = 26, Bestand = 94,
              Saldo = 102, Vorjahr = 110, Budget = 118, BudgetZukunft = 126, Buchungen = 154;
}  // namespace konto
namespace mwst {
constexpr int Kontoart = 0, Code = 1, CodeLaenge = 11, Status = 13, MwstTyp = 15, Kontotyp = 16, Bezeichnung = 26,
              BezeichnungLaenge = 26, Konto = 52, KontoLaenge = 26, Satz = 94;
}  // namespace mwst
namespace buchung {
constexpr int Datum = 0, DatumLaenge = 12, Status = 12, Buchungsflag = 14, Nummer = 16, Zeitstempel = 20, Soll = 28,
              Haben = 39, KontoLaenge = 11, Beleg = 50, BelegLaenge = 9, Betrag = 59, MwstCode = 102,
              MwstCodeLaenge = 15, Text = 117, TextLaenge = 55;
}  // namespace buchung
}  // namespace feld

static_assert(feld::mandant::KennwortSalz + feld::mandant::KennwortSalzLaenge == feld::mandant::KennwortHash);
static_assert(feld::mandant::KennwortHash + feld::mandant::KennwortHashLaenge == feld::mandant::KennwortEnde);
static_assert(feld::mandant::KennwortSalzLaenge == sizeof(tKennwort::Salz));
static_assert(feld::mandant::KennwortHashLaenge == sizeof(tKennwort::Hash));
static_assert(feld::mandant::KennwortEnde <= tMandant::Laenge);
// The header's reserved area after the password belongs to the change log,
// from its start: the number of the last entry carried out (u32), the
// start of its chain value, the journal's digest. Bytes 237 to 239 stay
// free.
static_assert(feld::mandant::Protokollnummer == feld::mandant::KennwortEnde);
static_assert(feld::mandant::Protokollnummer + 4 == feld::mandant::Protokollkette);
static_assert(feld::mandant::Protokollkette + feld::mandant::ProtokollketteLaenge == feld::mandant::Journalsumme);
static_assert(feld::mandant::Journalsumme + feld::mandant::JournalsummeLaenge == feld::mandant::ProtokollEnde);
static_assert(feld::mandant::ProtokollEnde <= tMandant::Laenge);
static_assert(feld::mandant::ProtokollketteLaenge == sizeof(tMandant::Protokollkette));
static_assert(feld::mandant::JournalsummeLaenge == sizeof(tMandant::Journalsumme));
// The period lock in the 16 reserved bytes after the date of the latest
// booking: the lock date (an 8-byte date like the header's other dates, 0
// for none, as every older header has it) and the start of the chain value
// of the lock's entry in the change log (all zero without a lock).
static_assert(feld::mandant::Buchungsdatum + 8 == feld::mandant::Periodenabschluss);
static_assert(feld::mandant::Periodenabschluss + 8 == feld::mandant::Abschlusskette);
static_assert(feld::mandant::Abschlusskette + feld::mandant::AbschlussketteLaenge == feld::mandant::Buchungsnummer);
static_assert(feld::mandant::AbschlussketteLaenge == sizeof(tMandant::Abschlusskette));
static_assert(feld::mandant::Name + feld::mandant::NameLaenge == feld::mandant::Ort);
static_assert(feld::mandant::Ort + feld::mandant::OrtLaenge == feld::mandant::Passwortfeld);
static_assert(feld::mandant::PasswortfeldLaenge == sizeof(tMandant::Passwortfeld));
static_assert(feld::mandant::Passwortfeld + feld::mandant::PasswortfeldLaenge <= feld::mandant::Eroeffnungsdatum);
static_assert(feld::konto::Nummer + feld::konto::NummerLaenge <= feld::konto::Status);
static_assert(feld::konto::Synonym + feld::konto::SynonymLaenge == feld::konto::Bezeichnung1);
static_assert(feld::konto::Bezeichnung2 + feld::konto::BezeichnungLaenge <= feld::konto::Bestand);
static_assert(feld::konto::Buchungen + 4 <= tKonto::Laenge);
static_assert(feld::mwst::Konto + feld::mwst::KontoLaenge <= feld::mwst::Satz);
static_assert(feld::mwst::Satz + 8 <= tMwstCode::Laenge);
static_assert(feld::buchung::Soll + feld::buchung::KontoLaenge == feld::buchung::Haben);
static_assert(feld::buchung::Haben + feld::buchung::KontoLaenge == feld::buchung::Beleg);
static_assert(feld::buchung::Beleg + feld::buchung::BelegLaenge == feld::buchung::Betrag);
static_assert(feld::buchung::MwstCode + feld::buchung::MwstCodeLaenge == feld::buchung::Text);
static_assert(feld::buchung::Text + feld::buchung::TextLaenge == tBuchung::Laenge);
static_assert(feld::mwst::Kontoart == feld::konto::Kontoart && feld::mwst::Kontotyp == feld::konto::Kontotyp,
              "VAT codes share the kind and type bytes of the account records");

// The collective account's record: kind Sammelkonto and no number.
inline bool IstSammelkonto(const uint8_t* konto)
{
    return konto[feld::konto::Kontoart] == kontoart::Sammelkonto && konto[feld::konto::Nummer] == 0;
}

// Little-endian field access, for the record codecs and their callers.
// Inline: recalculation and the reports call them once per record field.
namespace satz {
inline uint32_t leseU32(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int16_t leseI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline int32_t leseI32(const uint8_t* p) { return int32_t(leseU32(p)); }
inline double leseF64(const uint8_t* p)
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
inline void schreibeI16(uint8_t* p, int16_t v)
{
    auto u = uint16_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
}
inline void schreibeU32(uint8_t* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
}
inline void schreibeI32(uint8_t* p, int32_t v) { schreibeU32(p, uint32_t(v)); }
inline void schreibeF64(uint8_t* p, double v)
{
    auto u = std::bit_cast<uint64_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = uint8_t(u >> (8 * i));
    }
}
// A zero-terminated text of at most n bytes.
std::string leseText(const uint8_t* p, size_t n);
// Writes at most n - 1 bytes of text and zero-fills the rest of the field.
void schreibeText(uint8_t* p, size_t n, const std::string& text);
}  // namespace satz
