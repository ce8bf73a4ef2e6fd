#include "accounting/Demo.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Kontenspeicher.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "changelog/Protokollfuehrung.h"
#include "common/Betrag.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"

namespace {

struct Konto {
    const char* nummer;
    const char* synonym;
    const char* name;
    char kategorie;
    char typ;        // Kontotyp
    double bestand;  // opening balance (debit-positive)
    double budget;   // budget of the year (debit-positive)
};

// The chart of a small trading firm. In key order ("1" + number as text).
const Konto kontenplan[] = {
    {"1", "", "AKTIVEN", kategorie::Aktiv, kontotyp::GruppeA, 0, 0},
    {"10", "", "Umlaufsvermögen", kategorie::Aktiv, kontotyp::GruppeB, 0, 0},
    {"1000", "KASSE", "Kasse", kategorie::Aktiv, kontotyp::Normal, 2500, 0},
    {"1010", "POST", "Postkonto", kategorie::Aktiv, kontotyp::Normal, 8400, 0},
    {"1020", "BANK", "Bank Kontokorrent", kategorie::Aktiv, kontotyp::Normal, 42600, 0},
    {"1100", "DEB", "Debitoren", kategorie::Aktiv, kontotyp::Normal, 18300, 0},
    {"1170", "VST", "Vorsteuer MWST", kategorie::Aktiv, kontotyp::Normal, 0, 0},
    {"1200", "WAREN", "Warenvorrat", kategorie::Aktiv, kontotyp::Normal, 36000, 0},
    {"1300", "ARA", "Aktive Rechnungsab-", kategorie::Aktiv, kontotyp::Normal, 1200, 0},
    {"14", "", "Anlagevermögen", kategorie::Aktiv, kontotyp::GruppeB, 0, 0},
    {"1500", "MASCH", "Maschinen und Geräte", kategorie::Aktiv, kontotyp::Normal, 24000, 0},
    {"1510", "MOBIL", "Mobiliar und Einrich-", kategorie::Aktiv, kontotyp::Normal, 15500, 0},
    {"1530", "AUTO", "Fahrzeuge", kategorie::Aktiv, kontotyp::Normal, 31000, 0},
    {"2", "", "PASSIVEN", kategorie::Passiv, kontotyp::GruppeA, 0, 0},
    {"20", "", "Kurzfristiges Fremd-", kategorie::Passiv, kontotyp::GruppeB, 0, 0},
    {"2000", "KRED", "Kreditoren", kategorie::Passiv, kontotyp::Normal, -21400, 0},
    {"2200", "MWST", "Umsatzsteuer MWST", kategorie::Passiv, kontotyp::Normal, -4300, 0},
    {"2270", "SOZ", "Sozialversicherungen", kategorie::Passiv, kontotyp::Normal, -2800, 0},
    {"2300", "PRA", "Passive Rechnungsab-", kategorie::Passiv, kontotyp::Normal, -1500, 0},
    {"24", "", "Langfristiges Fremd-", kategorie::Passiv, kontotyp::GruppeB, 0, 0},
    {"2400", "DARL", "Bankdarlehen", kategorie::Passiv, kontotyp::Normal, -60000, 0},
    {"28", "", "Eigenkapital", kategorie::Passiv, kontotyp::GruppeB, 0, 0},
    {"2800", "EK", "Aktienkapital", kategorie::Passiv, kontotyp::Normal, -80000, 0},
    {"2900", "RES", "Gesetzliche Reserven", kategorie::Passiv, kontotyp::Normal, -6000, 0},
    {"2990", "GV", "Gewinnvortrag", kategorie::Passiv, kontotyp::Normal, -3500, 0},
    {"3", "", "BETRIEBSERTRAG", kategorie::Ertrag, kontotyp::GruppeA, 0, 0},
    {"3000", "ERL", "Warenerlöse", kategorie::Ertrag, kontotyp::Normal, 0, -420000},
    {"3200", "DL", "Dienstleistungserlöse", kategorie::Ertrag, kontotyp::Normal, 0, -85000},
    {"3800", "RAB", "Rabatte und Skonti", kategorie::Ertrag, kontotyp::Normal, 0, 6000},
    {"3999", "", "", kategorie::Ertrag, kontotyp::Titel, 0, 0},
    {"4", "", "WARENAUFWAND", kategorie::Aufwand, kontotyp::GruppeA, 0, 0},
    {"4000", "WARE", "Warenaufwand", kategorie::Aufwand, kontotyp::Normal, 0, 250000},
    {"4900", "BEZ", "Bezugskosten", kategorie::Aufwand, kontotyp::Normal, 0, 4000},
    {"5", "", "PERSONALAUFWAND", kategorie::Aufwand, kontotyp::GruppeA, 0, 0},
    {"5000", "LOHN", "Löhne und Gehälter", kategorie::Aufwand, kontotyp::Normal, 0, 150000},
    {"5700", "AHV", "Sozialversicherungsauf-", kategorie::Aufwand, kontotyp::Normal, 0, 21000},
    {"5800", "PERS", "Übriger Personalaufwand", kategorie::Aufwand, kontotyp::Normal, 0, 3000},
    {"6", "", "ÜBRIGER BETRIEBSAUFWAND", kategorie::Aufwand, kontotyp::GruppeA, 0, 0},
    {"60", "", "Raum und Unterhalt", kategorie::Aufwand, kontotyp::GruppeB, 0, 0},
    {"6000", "MIETE", "Mietaufwand", kategorie::Aufwand, kontotyp::Normal, 0, 36000},
    {"6100", "UNT", "Unterhalt, Reparaturen", kategorie::Aufwand, kontotyp::Normal, 0, 5000},
    {"62", "", "Fahrzeuge", kategorie::Aufwand, kontotyp::GruppeB, 0, 0},
    {"6200", "FZ", "Fahrzeugaufwand", kategorie::Aufwand, kontotyp::Normal, 0, 9000},
    {"63", "", "Verwaltung", kategorie::Aufwand, kontotyp::GruppeB, 0, 0},
    {"6300", "VERS", "Versicherungen", kategorie::Aufwand, kontotyp::Normal, 0, 4200},
    {"6400", "ENER", "Energie und Entsorgung", kategorie::Aufwand, kontotyp::Normal, 0, 3600},
    {"6500", "BUERO", "Büromaterial und Drucksa-", kategorie::Aufwand, kontotyp::Normal, 0, 4000},
    {"6510", "TEL", "Telefon und Internet", kategorie::Aufwand, kontotyp::Normal, 0, 2400},
    {"6600", "WERB", "Werbung", kategorie::Aufwand, kontotyp::Normal, 0, 8000},
    {"68", "", "Abschreibungen, Zinsen", kategorie::Aufwand, kontotyp::GruppeB, 0, 0},
    {"6800", "ABS", "Abschreibungen", kategorie::Aufwand, kontotyp::Normal, 0, 14000},
    {"6900", "ZINS", "Zinsaufwand", kategorie::Aufwand, kontotyp::Normal, 0, 2400},
    {"8", "", "AUSSERORDENTLICHES", kategorie::Aufwand, kontotyp::GruppeA, 0, 0},
    {"8000", "AO", "Ausserordentlicher Auf-", kategorie::Aufwand, kontotyp::Normal, 0, 0},
    {"9", "", "ABSCHLUSS", kategorie::Hilfskonto, kontotyp::GruppeA, 0, 0},
    {"9100", "EB", "Eröffnungsbilanz", kategorie::Hilfskonto, kontotyp::Normal, 0, 0},
    {"9200", "ER", "Erfolgsrechnung", kategorie::Hilfskonto, kontotyp::Normal, 0, 0},
};

// Second name lines of the names broken with "-" above: a name line holds
// 25 characters.
const char* zweiteZeile(const char* nummer)
{
    if (!std::strcmp(nummer, "1300") || !std::strcmp(nummer, "2300"))
        return "grenzung";
    if (!std::strcmp(nummer, "5700") || !std::strcmp(nummer, "8000"))
        return "wand";
    if (!std::strcmp(nummer, "6500"))
        return "chen";
    if (!std::strcmp(nummer, "1510"))
        return "tungen";
    if (!std::strcmp(nummer, "20") || !std::strcmp(nummer, "24"))
        return "kapital";
    return "";
}

// The VAT codes of the demo: input tax at the normal rate, output tax at
// the normal, the reduced and the accommodation rate, with the rates in
// force in the demo's year; named by type and rate ("U81" for 8.1 %).
enum tSatzart { normal, reduziert, beherbergung };
struct Mwst {
    char typ;
    tSatzart art;
    const char* name;
    const char* konto;
};
const Mwst mwstArten[] = {
    {mwsttyp::Vorsteuer, normal, "Vorsteuer", "1170"},
    {mwsttyp::Umsatzsteuer, normal, "Umsatzsteuer", "2200"},
    {mwsttyp::Umsatzsteuer, reduziert, "Umsatzsteuer", "2200"},
    {mwsttyp::Umsatzsteuer, beherbergung, "Umsatzsteuer", "2200"},
};

double satzVon(const tMwstSaetze& s, tSatzart art)
{
    return art == normal ? s.Normal : art == reduziert ? s.Reduziert : s.Beherbergung;
}

// "U81" for output tax at 8.1 %.
std::string mwstCode(char typ, double satz)
{
    return std::string(1, typ) + std::to_string(int(std::lround(satz * 10)));
}

// "8.1%".
std::string satzText(double satz)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", satz);
    return text;
}

// Windows-1252 bytes of a text written here in UTF-8 (umlauts only).
std::string ansi(const char* utf8)
{
    std::string s;
    for (const char* p = utf8; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == 0xC3 && p[1]) {
            s += char(static_cast<unsigned char>(p[1]) + 0x40);
            ++p;
        } else {
            s += char(c);
        }
    }
    return s;
}

int16_t kontoEinfuegen(tDmsStapel& konten, const tKonto& k)
{
    k.Schreiben(KtoPuffer[KtoHaupt]);
    return konten.Einfuegen(KtoPuffer[KtoHaupt]);
}

// While the bookings are posted, the account records are held in memory
// (accounting/Kontenspeicher.h); let go however the posting ends.
struct tGehalteneKonten {
    tGehalteneKonten()
    {
        Kontenspeicher.Leeren();
        Kontenspeicher.Aktiv = true;
        Kontenspeicher.Grenze = true;
    }
    ~tGehalteneKonten()
    {
        Kontenspeicher.Aktiv = false;
        Kontenspeicher.Grenze = false;
        Kontenspeicher.Leeren();
    }
    tGehalteneKonten(const tGehalteneKonten&) = delete;
    tGehalteneKonten& operator=(const tGehalteneKonten&) = delete;
};

struct Vorgang {
    const char* soll;
    const char* haben;
    char mwst;  // the VAT type with the rate of art, 0 without VAT
    tSatzart art;
    const char* text;
    double von, bis;  // range of the amount
    int gewicht;
};

// The everyday bookings and their share; those with a VAT code make up a
// fifth of all.
const Vorgang vorgaenge[] = {
    {"1000", "3000", mwsttyp::Umsatzsteuer, normal, "Barverkauf", 20, 600, 6},
    {"1000", "3000", mwsttyp::Umsatzsteuer, reduziert, "Barverkauf Lebensmittel", 10, 300, 2},
    {"1100", "3000", mwsttyp::Umsatzsteuer, normal, "Rechnung Kunde", 500, 9000, 6},
    {"1100", "3200", mwsttyp::Umsatzsteuer, normal, "Dienstleistung Kunde", 150, 2500, 2},
    {"4000", "2000", mwsttyp::Vorsteuer, normal, "Wareneinkauf", 300, 6000, 3},
    {"6500", "1000", mwsttyp::Vorsteuer, normal, "Büromaterial", 15, 250, 1},
    {"1020", "1100", 0, normal, "Zahlung Kunde", 100, 2800, 16},
    {"2000", "1020", 0, normal, "Zahlung Lieferant", 80, 1300, 14},
    {"1000", "1020", 0, normal, "Bargeldbezug", 200, 1500, 6},
    {"1020", "1000", 0, normal, "Einzahlung Kasse", 200, 1500, 6},
    {"6200", "1000", 0, normal, "Benzin", 40, 140, 8},
    {"6400", "1010", 0, normal, "Strom", 120, 480, 4},
    {"6510", "1010", 0, normal, "Telefon", 60, 220, 4},
    {"4900", "1000", 0, normal, "Fracht", 20, 180, 5},
    {"3800", "1100", 0, normal, "Skonto Kunde", 5, 90, 4},
    {"6100", "1020", 0, normal, "Reparatur", 80, 900, 3},
    {"6600", "1020", 0, normal, "Inserat", 150, 1200, 2},
    {"6300", "1020", 0, normal, "Versicherungsprämie", 300, 1800, 1},
    {"6900", "1020", 0, normal, "Zinsen Darlehen", 300, 700, 1},
    {"1010", "1100", 0, normal, "Zahlung Kunde Post", 100, 2500, 2},
};

// The cash account, and what it always keeps at least after a payment:
// a payment that would take it lower is preceded by a withdrawal from the
// bank.
const char* const kasse = "1000";
constexpr double kassenReserve = 200;

// After an operation of the record file manager that failed because the
// disk is full: the sentence that says so, naming the file of the demo
// client whose file under construction could not be written (the folder's
// Demo.KT for its .Demo-im-Aufbau.KT). Empty after any other failure.
std::string platzFehlt(const std::string& ordner)
{
    if (DmsFehler != dmsFehlerSchreiben || !PlatzFehlt(DmsGrund.Fehler))
        return {};
    const size_t punkt = DmsGrund.Datei.rfind('.');
    const std::string endung = punkt == std::string::npos ? "MA" : DmsGrund.Datei.substr(punkt + 1);
    return PlatzMeldung(MandantDateiname(ordner + "/Demo.MA", endung)) + " Der Demo-Mandant wird nicht angelegt.";
}

// The accounts, VAT codes and bookings of the demo, into the open client
// (in the folder ordner). Returns an empty text or the message.
std::string befuellen(const std::string& ordner, const tDemoVorgaben& vorgaben, double eroeffnung)
{
    auto fehler = [&ordner](const char* was) {
        if (std::string voll = platzFehlt(ordner); !voll.empty())
            return voll;
        return std::string(was) + " (DMS: " + DmsText(DmsFehler) + ")";
    };

    // The chart and the VAT codes go in as one batch, in key order.
    std::optional<tDmsStapel> stapel(std::in_place, KtoDatei[KtoHaupt]);
    tDmsStapel& konten = *stapel;
    for (const Konto& k : kontenplan) {
        tKonto r;
        r.Kontoart = kontoart::Konto;
        r.Nummer = k.nummer;
        r.Status = statusGespeichert;
        r.Kategorie = k.kategorie;
        r.Kontotyp = k.typ;
        r.Synonym = k.synonym;
        r.Bezeichnung1 = ansi(k.name);
        r.Bezeichnung2 = ansi(zweiteZeile(k.nummer));
        r.Bestand = k.bestand;
        r.Saldo = k.bestand;
        r.Vorjahr = k.bestand;
        r.Budget = k.budget;
        r.BudgetZukunft = Runden(k.budget * 1.03, 100);
        if (kontoEinfuegen(konten, r) != dmsOk)
            return fehler("Konto kann nicht angelegt werden");
    }
    // More accounts, when asked for: one per customer, in the 1100 range.
    const int32_t vorhanden = int32_t(sizeof kontenplan / sizeof kontenplan[0]);
    for (int32_t i = 0; vorgaben.konten > 0 && i < vorgaben.konten - vorhanden - 1; ++i) {
        tKonto r;
        r.Kontoart = kontoart::Konto;
        char nummer[16];
        std::snprintf(nummer, sizeof nummer, "11%04d", int(i + 1));
        r.Nummer = nummer;
        r.Status = statusGespeichert;
        r.Kategorie = kategorie::Aktiv;
        r.Kontotyp = kontotyp::Normal;
        r.Bezeichnung1 = "Debitor " + std::to_string(i + 1);
        if (kontoEinfuegen(konten, r) != dmsOk)
            return fehler("Konto kann nicht angelegt werden");
    }
    int jahr = 0, monat = 0, tag = 0;
    DatumDekodieren(eroeffnung, jahr, monat, tag);
    const tMwstSaetze saetze = MwstSaetzeSchweiz(jahr);
    for (const Mwst& m : mwstArten) {
        const double satz = satzVon(saetze, m.art);
        tMwstCode c;
        c.Code = mwstCode(m.typ, satz);
        c.MwstTyp = m.typ;
        c.Bezeichnung = std::string(m.name) + " " + satzText(satz);
        c.Satz = satz;
        c.Konto = m.konto;
        c.Schreiben(KtoPuffer[KtoHaupt]);
        if (konten.Einfuegen(KtoPuffer[KtoHaupt]) != dmsOk)
            return fehler("MWST-Code kann nicht angelegt werden");
    }
    if (konten.Abschliessen() != dmsOk)
        return fehler("Konto kann nicht angelegt werden");
    stapel.reset();
    // Posting looks the accounts and VAT codes up in the table: one that
    // cannot be read whole would post the bookings wrong.
    if (KontenLaden(lademodus::Buchbar) != dmsOk)
        return fehler("Der Kontenplan kann nicht gelesen werden");

    // The bookings, in date order, each posted before it is stored: posted
    // into the account records held in memory and into the header buffer,
    // and stored through a batch of the journal, so that a booking costs no
    // system call. The records and the header are written once all are
    // posted, with the bytes that posting and storing each booking on its
    // own would leave.
    const tGehalteneKonten gehalten;
    tDmsStapel journal(JouDatei[JouHaupt]);
    bool gebucht = false;
    std::mt19937 zufall(vorgaben.saat);
    std::vector<const Vorgang*> auswahl;
    for (const Vorgang& v : vorgaenge)
        for (int i = 0; i < v.gewicht; ++i)
            auswahl.push_back(&v);
    const int32_t n = std::max<int32_t>(0, vorgaben.buchungen);
    const bool mitKunden = vorgaben.konten > vorhanden + 1;
    // The bookings run from the opening to the end of the year, but never
    // past today: a year under way has its bookings up to today.
    const double letzterTag = std::max(eroeffnung, std::min(DatumKodieren(jahr, 12, 31), std::floor(Heute())));
    const double tage = letzterTag - eroeffnung + 1;
    double kassenstand = 0;
    for (const Konto& k : kontenplan)
        if (!std::strcmp(k.nummer, kasse))
            kassenstand = k.bestand;
    int32_t i = 0;
    int lohnMonat = 0;
    auto buchen = [&](double datum, double stempel, const std::string& soll, const std::string& haben,
                      const std::string& mwst, const std::string& text, double betrag) -> bool {
        tBuchung b;
        b.Datum = Schluesseldatum(datum, Datumsbreite);
        b.Status = statusGespeichert;
        b.Nummer = satz::leseI32(ManPuffer + feld::mandant::Buchungsnummer) + 1;
        b.Zeitstempel = stempel;
        b.Soll = soll;
        b.Haben = haben;
        // Each booking uses up the next automatic document number, as one
        // entered in the booking window does; Buchen writes the header.
        const int32_t beleg = satz::leseI32(ManPuffer + feld::mandant::Belegnummer);
        b.Beleg = std::to_string(beleg);
        satz::schreibeI32(ManPuffer + feld::mandant::Belegnummer, beleg + 1);
        b.Betrag = betrag;
        b.MwstCode = mwst;
        b.Text = ansi(text.c_str());
        b.Schreiben(JouPuffer[JouHaupt]);
        if (Buchen(+1) != dmsOk)
            return false;
        gebucht = true;
        // The cash account moves by the gross amount on either side.
        if (soll == kasse)
            kassenstand += betrag;
        if (haben == kasse)
            kassenstand -= betrag;
        // Buchen has moved the header on; the journal takes the booking.
        return journal.Einfuegen(JouPuffer[JouHaupt]) == dmsOk;
    };
    while (i < n) {
        // Spread evenly over the days; each booking typed on its day
        // between 8 and 18 o'clock, in the order of the journal.
        const double lage = double(i) * tage / double(n);
        const double datum = eroeffnung + std::floor(lage);
        const double stempel = datum + (8 + 10 * (lage - std::floor(lage))) / 24;
        int m = 0, t = 0, j = 0;
        DatumDekodieren(datum, j, m, t);
        std::uniform_real_distribution<double> anteil(0, 1);
        // On the 25th of a month: the wages as a collective booking in three
        // parts (the collective account's remainder returns to 0).
        if (t >= 25 && m != lohnMonat && i + 3 <= n) {
            lohnMonat = m;
            // Wages grow with the firm's turnover, that is with the bookings.
            const double umfang = std::max(1.0, n / 400.0);
            double brutto = Runden((2400 + anteil(zufall) * 400) * umfang, 0.05);
            double sozial = Runden(brutto * 0.128, 0.05);
            if (!buchen(datum, stempel, "5000", "", "", "Löhne " + std::to_string(m) + "/" + std::to_string(j),
                        brutto) ||
                !buchen(datum, stempel, "", "1020", "", "Lohnzahlungen", brutto - sozial) ||
                !buchen(datum, stempel, "", "2270", "", "Abzüge Sozialversicherungen", sozial))
                return fehler("Buchung kann nicht gespeichert werden");
            i += 3;
            continue;
        }
        const Vorgang& v = *auswahl[zufall() % auswahl.size()];
        double betrag = Runden(v.von + anteil(zufall) * (v.bis - v.von), 0.05);
        std::string soll = v.soll, haben = v.haben, text = v.text;
        std::string mwst = v.mwst ? mwstCode(v.mwst, satzVon(saetze, v.art)) : std::string();
        if (haben == kasse && kassenstand - betrag < kassenReserve) {
            // Not enough cash: money is drawn from the bank first.
            soll = kasse;
            haben = "1020";
            mwst.clear();
            text = "Bargeldbezug";
            betrag = std::ceil((betrag + kassenReserve - kassenstand) / 500) * 500;
        }
        if (mitKunden && (soll == "1100" || haben == "1100")) {
            char nummer[16];
            std::snprintf(nummer, sizeof nummer, "11%04d",
                          int(zufall() % unsigned(vorgaben.konten - vorhanden - 1)) + 1);
            (soll == "1100" ? soll : haben) = nummer;
        }
        if (!buchen(datum, stempel, soll, haben, mwst, text, betrag))
            return fehler("Buchung kann nicht gespeichert werden");
        ++i;
    }
    if (journal.Abschliessen() != dmsOk)
        return fehler("Buchung kann nicht gespeichert werden");
    // The accounts the bookings changed, and the header.
    Kontenspeicher.Aktiv = false;
    tDmsStapel salden(KtoDatei[KtoHaupt]);
    for (size_t k = 0; k < Kontenspeicher.Eintraege.size(); ++k) {
        const auto& e = Kontenspeicher.Eintraege[k];
        if (e.Da && e.Satz != e.Vorher && salden.Ersetzen(int64_t(k) * tKonto::Laenge, e.Satz.data()) != dmsOk)
            return fehler("Buchung kann nicht gespeichert werden");
    }
    if (salden.Abschliessen() != dmsOk)
        return fehler("Buchung kann nicht gespeichert werden");
    if (gebucht) {
        KopfErneuern();
        if (Dms(dmsKopfSchreiben, ManDatei) != dmsOk)
            return fehler("Buchung kann nicht gespeichert werden");
    }
    return {};
}

const char* const endungen[] = {"KT", "JO", "MA"};  // the header last: it makes the client

// The names of a creation. The client is built as ".Demo-im-Aufbau"; once
// it is complete and on disk, its header is renamed ".Demo-bereit.MA": from
// then on the new client counts as made, and the files are moved into
// place, the header last. A creation that is cut short while building
// leaves only files under the first name, which the next one removes; one
// cut short while moving leaves the ready header, and the next creation
// finishes the move before anything else.
std::string bauName(const std::string& ordner) { return ordner + "/.Demo-im-Aufbau.MA"; }
std::string bereitName(const std::string& ordner) { return ordner + "/.Demo-bereit.MA"; }

// Removes the files of a client under construction and their rollback
// files (what a creation that failed or was killed left behind).
void bauDateienEntfernen(const std::string& basis)
{
    for (const char* e : endungen) {
        const std::string name = MandantDateiname(basis, e);
        dateiSys.unlink(name.c_str());
        dateiSys.unlink(DmsRueckdatei(name).c_str());
    }
}

// Moves one file of the new client into place. A rollback file of the old
// file would be put back onto the new one at its next opening: it goes
// first.
bool verschieben(const std::string& von, const std::string& nach)
{
    dateiSys.unlink(DmsRueckdatei(nach).c_str());
    return dateiSys.rename(von.c_str(), nach.c_str()) == 0;
}

// Moves the ready client into place: the account file and the journal
// (those already moved are not there any more), then the header. False
// when a rename fails.
bool einsetzen(const std::string& ordner)
{
    const std::string bau = bauName(ordner), ziel = ordner + "/Demo.MA";
    for (const char* e : {"KT", "JO"}) {
        const std::string von = MandantDateiname(bau, e);
        if (DateiVorhanden(von)) {
            if (!verschieben(von, MandantDateiname(ziel, e)))
                return false;
        } else if (errno != ENOENT) {
            return false;  // moved before or not: that cannot be told
        }
    }
    // The log of the client replaced stays that client's: the new one
    // begins its own.
    if (!ProtokollBeiseite(ProtokollName(ziel)))
        return false;
    if (!verschieben(bereitName(ordner), ziel))
        return false;
    // Should flushing the folder fail, only the names wait in the
    // system's cache.
    OrdnerSichern(ziel);
    return true;
}

}  // namespace

std::string DemoVorhanden(const std::string& ordner)
{
    for (const char* e : {"MA", "KT", "JO"}) {
        const std::string name = MandantDateiname(ordner + "/Demo.MA", e);
        if (DateiVorhanden(name))
            return name;
    }
    return {};
}

std::string DemoAnlegen(const std::string& ordner, const tDemoVorgaben& vorgaben)
{
    // The folder is made with every missing folder above it (a fresh
    // account has no ~/.local/share yet).
    if (!OrdnerAnlegen(ordner))
        return "Der Ordner \"" + ordner + "\" kann nicht angelegt werden.";

    // A demo client that another program works in is neither replaced nor
    // finished: this program holds it until the new one is in place.
    const std::string ziel = ordner + "/Demo.MA";
    if (Mandantsperre.Sperre.Ist(ziel))
        MandantSchliessen();
    tMandantsperre zielsperre;
    if (DateiVorhanden(ziel) && (vorgaben.ueberschreiben || DateiVorhanden(bereitName(ordner))) &&
        !zielsperre.Halten(ziel))
        return zielsperre.Meldung + " Der Demo-Mandant wird nicht angelegt.";

    // A creation that was cut short while moving its files is finished
    // first: that client is made.
    if (DateiVorhanden(bereitName(ordner))) {
        MandantSchliessen();
        if (!einsetzen(ordner))
            return "Der Demo-Mandant \"" + ziel + "\" kann nicht fertig angelegt werden.";
    }
    if (!vorgaben.ueberschreiben)
        if (const std::string vorhanden = DemoVorhanden(ordner); !vorhanden.empty())
            return "Die Datei \"" + vorhanden + "\" existiert bereits; der Demo-Mandant wird nicht angelegt.";

    int jahr = vorgaben.jahr;
    if (jahr <= 0) {
        int m = 0, t = 0;
        DatumDekodieren(Heute(), jahr, m, t);
    }
    const double eroeffnung = DatumKodieren(jahr, 1, 1);

    // The client is built under names of its own beside the old files, and
    // moved into place only when it is complete and on disk: a creation
    // that fails part-way leaves the old files as they were.
    MandantSchliessen();
    const std::string bau = bauName(ordner);
    bauDateienEntfernen(bau);
    auto abbrechen = [&](const std::string& meldung) {
        MandantSchliessen();
        bauDateienEntfernen(bau);
        return meldung;
    };

    tMandant kopf;
    kopf.Name = ansi("Muster Handels AG");
    kopf.Ort = ansi("3011 Bern");
    kopf.Eroeffnungsdatum = eroeffnung;
    kopf.Abschlussdatum = DatumKodieren(jahr, 12, 31);
    kopf.Buchungsdatum = eroeffnung;
    kopf.Belegnummer = 1;
    kopf.MwstPflichtig = 1;
    Basisname = bau;
    if (MandantAnlegen(kopf) != dmsOk) {
        if (std::string voll = platzFehlt(ordner); !voll.empty())
            return abbrechen(voll);
        return abbrechen("Der Demo-Mandant \"" + ziel + "\" kann nicht angelegt werden (DMS: " + DmsText(DmsFehler) +
                         ").");
    }
    std::string meldung;
    {
        // One change: the operation lock taken once, not for each write.
        const tMandantVorgang schreiben(true);
        meldung = schreiben.Ok() ? befuellen(ordner, vorgaben, eroeffnung)
                                 : "Der Demo-Mandant \"" + ziel + "\" kann nicht angelegt werden.";
    }
    if (!meldung.empty())
        return abbrechen(meldung);

    // On disk before the names change.
    for (tDmsDatei* d : {&KtoDatei[KtoHaupt], &JouDatei[JouHaupt], &ManDatei})
        if (Dms(dmsSichern, *d) != dmsOk) {
            if (std::string voll = platzFehlt(ordner); !voll.empty())
                return abbrechen(voll);
            return abbrechen("Der Demo-Mandant \"" + ziel + "\" kann nicht gesichert werden.");
        }
    MandantSchliessen();
    if (!OrdnerSichern(bau))
        return abbrechen("Der Demo-Mandant \"" + ziel + "\" kann nicht gesichert werden.");

    // Ready: the header under its second name. Then into place; an old
    // header goes first, so that it never stands beside new files.
    if (!verschieben(bau, bereitName(ordner)))
        return abbrechen("Der Demo-Mandant \"" + ziel + "\" kann nicht angelegt werden.");
    if (vorgaben.ueberschreiben) {
        dateiSys.unlink(ziel.c_str());
        dateiSys.unlink(DmsRueckdatei(ziel).c_str());
    }
    if (!einsetzen(ordner)) {
        // Where there was no client, none is left half in place.
        if (!vorgaben.ueberschreiben) {
            for (const char* e : endungen)
                dateiSys.unlink(MandantDateiname(ziel, e).c_str());
            dateiSys.unlink(bereitName(ordner).c_str());
            return abbrechen("Die Dateien des Demo-Mandanten \"" + ziel +
                             "\" können nicht ersetzt werden; der Demo-Mandant ist nicht angelegt.");
        }
        // The old header is gone, and some of the new files may be in
        // place: the new client stays made, and the next creation puts the
        // rest of it in place, as after a creation that was cut short.
        MandantSchliessen();
        return "Die Dateien des Demo-Mandanten \"" + ziel +
            "\" können nicht alle ersetzt werden; das nächste Anlegen des Demo-Mandanten setzt sie ein.";
    }

    // The old client's lock let go (its note removed) before the new one
    // is taken.
    zielsperre.Freigeben();
    Basisname = ziel;
    if (!MandantOeffnen())
        return "Der Demo-Mandant \"" + ziel + "\" wurde angelegt, kann aber nicht geöffnet werden.";
    return {};
}
