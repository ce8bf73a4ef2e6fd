/*
 * Loads the chart of accounts from the account file into one shared in-memory table and answers
 * lookups from it. KontenLaden must run first: it fills the rows, the indexes by number and
 * synonym, and the VAT list. A successful lookup copies its row into the table's current entry,
 * which callers then read, so the next lookup overwrites it. Rows keep the byte positions found
 * while loading, and KontoLaden uses them to fetch the full record; inserting a record into the
 * file makes them stale until the next load.
 */
#include "accounting/Kontentabelle.h"

#include <charconv>

#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"

tKontentabelle Kontentabelle;
double Sammelrest = 0;

namespace {

const tKontentabelle::tZeile titelzeile = {"Nummer", "Synonym", "Bezeichnung", "", "", ""};

// to_chars writes the shortest text that reads back as the same double, whatever the locale, so a
// VAT rate survives its stay in MwstListe unchanged.
std::string zahlText(double wert)
{
    char puffer[64];
    auto [ende, ec] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    return ec == std::errc() ? std::string(puffer, ende) : std::string("0");
}

double zahlLesen(const std::string& text)
{
    double wert = 0;
    std::from_chars(text.data(), text.data() + text.size(), wert);
    return wert;
}

// Decides by load mode whether an account gets a row. Any mode not caught by the first two tests
// keeps only normal accounts from the collective account up to KontoBis, so title and class lines
// drop out.
bool aufnehmen(char modus, char art, char typ)
{
    if (modus == lademodus::MitKlassen)
        return art <= kontoart::KlasseB && (typ == kontotyp::Normal || typ == kontotyp::Zwei);
    if (modus > kontoart::KlasseB)  // lademodus::Alle, as every mode above 'B'
        return true;
    return art >= kontoart::Sammelkonto && art <= kontoart::KontoBis && typ == kontotyp::Normal;
}

// Fills the current entry from row z.
void eintragFuellen(int32_t z)
{
    tKontentabelle& t = Kontentabelle;
    const auto& zeile = t.Zellen[size_t(z)];
    t.Zeile = z;
    t.Nummer = zeile[0];
    t.Synonym = zeile[1];
    // The entry holds at most 25 characters of the name; the cell keeps the full text.
    t.Name.assign(zeile[2], 0, 25);
    t.Position = t.Positionen[size_t(z)];
    t.Art = zeile[4].size() > 0 ? zeile[4][0] : 0;
    t.Kategorie = zeile[4].size() > 1 ? zeile[4][1] : 0;
    t.Typ = zeile[4].size() > 2 ? zeile[4][2] : 0;
}

// Returns the row, or -1 with the current entry left untouched. Among rows with equal text the
// current one wins, otherwise the first loaded, as emplace keeps the first.
int32_t suchen(size_t spalte, const std::string& text, const std::unordered_map<std::string, int32_t>& index)
{
    tKontentabelle& t = Kontentabelle;
    // The row found last is tried first.
    if (t.Zeile >= 1 && t.Zeile <= t.Anzahl && t.Zellen[size_t(t.Zeile)][spalte] == text) {
        eintragFuellen(t.Zeile);
        return t.Zeile;
    }
    auto it = index.find(text);
    if (it == index.end())
        return -1;
    eintragFuellen(it->second);
    t.Auswahl = it->second;
    return it->second;
}

}  // namespace

// Joins a word split by a hyphen: "Waren-" and "lager" give "Warenlager". If the second line
// begins with a space, the hyphen stays.
std::string KontoBezeichnung(const std::string& zeile1, const std::string& zeile2)
{
    if (!zeile1.empty() && zeile1.back() == '-' && !zeile2.empty() && zeile2.front() != ' ')
        return zeile1.substr(0, zeile1.size() - 1) + zeile2;
    if (!zeile2.empty())
        return zeile1 + " " + zeile2;
    return zeile1;
}

int16_t KontenLaden(char modus)
{
    // One read of the account file for the holder of the client.
    const tMandantVorgang lesen(false);
    tKontentabelle& t = Kontentabelle;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    // Row 0 is the title and row 1 exists even when no account is loaded, so account rows count
    // from 1.
    t.Zellen.assign(2, tKontentabelle::tZeile{});
    t.Positionen.assign(2, 0);
    t.Zellen[0] = titelzeile;
    t.MwstListe.clear();
    t.nachNummer.clear();
    t.nachSynonym.clear();
    // Row 0 switches off the shortcut in suchen until a new entry is filled.
    t.Zeile = 0;
    t.Anzahl = 0;
    t.Auswahl = 0;

    int32_t zeilen = 0;
    int16_t ergebnis = Dms(dmsAnfang, d);
    int32_t gelesen = 0;  // records read, VAT codes included
    while (ergebnis == dmsOk && (ergebnis = Dms(dmsLesen, d)) == dmsOk) {
        ++gelesen;
        const uint8_t* s = d.Puffer;
        if (s[feld::mwst::Kontoart] == kontoart::MwstCode) {
            tMwstCode c = tMwstCode::Lesen(s);
            t.MwstListe.push_back(c.Code + '\t' + c.MwstTyp + '\t' + c.Bezeichnung + '\t' + zahlText(c.Satz) + '\t' +
                                  c.Konto);
            continue;
        }
        tKonto k = tKonto::Lesen(s);
        if (!aufnehmen(modus, k.Kontoart, k.Kontotyp))
            continue;
        ++zeilen;
        if (size_t(zeilen) >= t.Zellen.size()) {
            t.Zellen.resize(size_t(zeilen) + 1);
            t.Positionen.resize(size_t(zeilen) + 1);
        }
        t.Positionen[size_t(zeilen)] = d.Position;
        // Cell 4 packs class, category and type in the order in which eintragFuellen picks them
        // apart.
        t.Zellen[size_t(zeilen)] = {k.Nummer,
                                    k.Synonym,
                                    KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2),
                                    std::to_string(d.Position),
                                    std::string{k.Kontoart, k.Kategorie, k.Kontotyp},
                                    ""};
        t.nachNummer.emplace(k.Nummer, zeilen);
        if (!k.Synonym.empty())
            t.nachSynonym.emplace(k.Synonym, zeilen);
        if (k.IstSammelkonto())
            Sammelrest = k.Saldo;
    }
    t.Anzahl = zeilen;
    // Reading past the last record is how loading ends; a record that is
    // there and cannot be read is an error.
    if (ergebnis == dmsFehlerLesen && DmsDateiende(d))
        ergebnis = dmsOk;
    // The primary block holds a valid record afterwards (the file always
    // has the collective account).
    if (int16_t r = Dms(dmsErster, d); r != dmsOk && ergebnis == dmsOk && gelesen > 0)
        ergebnis = r;
    DmsFehler = ergebnis;
    return ergebnis;
}

int32_t KontoNachNummer(const std::string& nummer) { return suchen(0, nummer, Kontentabelle.nachNummer); }

int32_t KontoNachSynonym(const std::string& synonym)
{
    // Without this test an empty text would match a current row that has no synonym.
    if (synonym.empty())
        return -1;
    return suchen(1, synonym, Kontentabelle.nachSynonym);
}

// A row outside 1 to Anzahl leaves entry and selection as they were.
void KontoAusZeile(int32_t zeile)
{
    if (zeile < 1 || zeile > Kontentabelle.Anzahl)
        return;
    eintragFuellen(zeile);
    Kontentabelle.Auswahl = zeile;
}

int16_t MwstNachCode(const std::string& code)
{
    tKontentabelle& t = Kontentabelle;
    // The tab closes the code, so searching for "1" does not match "10".
    const std::string anfang = code + '\t';
    for (size_t i = 0; i < t.MwstListe.size(); ++i) {
        const std::string& zeile = t.MwstListe[i];
        if (zeile.compare(0, anfang.size(), anfang) != 0)
            continue;
        std::array<std::string, 5> feld;
        size_t von = 0;
        for (size_t f = 0; f < 5; ++f) {
            // The first four fields end at a tab; the fifth takes the rest.
            size_t bis = f < 4 ? zeile.find('\t', von) : std::string::npos;
            feld[f] = zeile.substr(von, bis == std::string::npos ? std::string::npos : bis - von);
            von = bis == std::string::npos ? zeile.size() : bis + 1;
        }
        t.MwstIndex = int16_t(i);
        t.MwstCode = feld[0];
        t.MwstTyp = feld[1].empty() ? 0 : feld[1][0];
        t.MwstName = feld[2];
        t.MwstSatz = zahlLesen(feld[3]);
        t.MwstKonto = feld[4];
        return t.MwstIndex;
    }
    // A miss clears the fields, so the rate and account of an earlier code cannot linger.
    t.MwstIndex = -1;
    t.MwstCode.clear();
    t.MwstTyp = 0;
    t.MwstName.clear();
    t.MwstSatz = 0;
    t.MwstKonto.clear();
    return -1;
}

std::vector<std::string> MwstCodesAuflisten()
{
    std::vector<std::string> codes;
    for (const std::string& zeile : Kontentabelle.MwstListe)
        codes.push_back(zeile.substr(0, zeile.find('\t')));
    return codes;
}

int32_t KontoLaden(int ansicht, const std::string& nummer)
{
    int32_t zeile = KontoNachNummer(nummer);
    if (zeile < 0)
        return -1;
    tDmsDatei& d = KtoDatei[ansicht];
    // The lookup above has just set Position to this account's record.
    d.Position = Kontentabelle.Position;
    Dms(dmsAktuell, d);
    return zeile;
}
