#include "common/Datum.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/Betrag.h"

std::string Tagesdatum;

namespace {

// Day count of 31 December 9999, the last date that can be encoded.
constexpr double letzterTag = 3652059.0;

const int tageImMonat[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Fixed by HeuteSetzen; 0: the system clock.
double festesHeute = 0;

// Days before 1 January of the year (year 1: none).
long tageVorJahr(long jahr)
{
    long j = jahr - 1;
    return j * 365 + j / 4 - j / 100 + j / 400;
}

// Year, month and day as "dd.mm.yyyy" or "dd.mm.yy".
std::string anzeigeText(int jahr, int monat, int tag, bool vierstellig)
{
    char puffer[16];
    if (vierstellig)
        std::snprintf(puffer, sizeof puffer, "%02d.%02d.%04d", tag, monat, jahr);
    else
        std::snprintf(puffer, sizeof puffer, "%02d.%02d.%02d", tag, monat, jahr % 100);
    return puffer;
}

// Year, month and day as "yyyymmdd" (8) or "yymmdd" (6).
std::string schluesselText(int jahr, int monat, int tag, int breite)
{
    char puffer[16];
    if (breite == 6)
        std::snprintf(puffer, sizeof puffer, "%02d%02d%02d", jahr % 100, monat, tag);
    else
        std::snprintf(puffer, sizeof puffer, "%04d%02d%02d", jahr, monat, tag);
    return puffer;
}

// Day, month and year of a key number yyyymmdd (or yymmdd); a year of 0
// stands for 2000.
void schluesselZerlegen(long n, int& jahr, int& monat, int& tag)
{
    tag = int(n % 100);
    monat = int((n / 100) % 100);
    long j = n / 10000;
    if (j == 0)
        j = 2000;
    jahr = j > 99999 ? 99999 : int(j);
}

// The year window of two-digit years: 0 to 49 are 2000 to 2049, 50 to 99
// are 1950 to 1999.
int jahrhundertErgaenzen(int jahr)
{
    if (jahr >= 0 && jahr < 50)
        return jahr + 2000;
    if (jahr >= 50 && jahr < 100)
        return jahr + 1900;
    return jahr;
}

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// Reads up to maxZiffern digits at pos; anzahl says how many were there.
int ziffernLesen(const std::string& text, size_t& pos, int maxZiffern, int& anzahl)
{
    int wert = 0;
    anzahl = 0;
    while (anzahl < maxZiffern && pos < text.size() && istZiffer(text[pos])) {
        wert = wert * 10 + (text[pos] - '0');
        ++pos;
        ++anzahl;
    }
    return wert;
}

bool istHeuteZeichen(char c) { return c == '#' || c == '*' || c == '?' || c == 'H' || c == 'h'; }

}  // namespace

double DatumKodieren(int jahr, int monat, int tag)
{
    if (jahr < 1 || jahr > 9999 || monat < 1 || monat > 12)
        return 0;
    if (tag < 1 || tag > Monatstage(jahr, monat))
        return 0;
    long tageImJahr = tag;
    for (int m = 1; m < monat; ++m)
        tageImJahr += Monatstage(jahr, m);
    return double(tageVorJahr(jahr) + tageImJahr);
}

bool DatumDekodieren(double datum, int& jahr, int& monat, int& tag)
{
    // Also refuses NaN and counts beyond the year 9999.
    if (!(datum >= 1.0 && datum < letzterTag + 1.0))
        return false;
    long n = long(std::floor(datum)) - 1;  // days since 1 January of year 1
    // Gregorian cycles: 400 years = 146097 days, 100 years = 36524 days
    // (the last of four centuries has one more), 4 years = 1461 days.
    long j400 = n / 146097;
    n %= 146097;
    long j100 = n / 36524;
    if (j100 == 4)
        j100 = 3;
    n -= j100 * 36524;
    long j4 = n / 1461;
    n %= 1461;
    long j1 = n / 365;
    if (j1 == 4)
        j1 = 3;
    n -= j1 * 365;
    jahr = int(j400 * 400 + j100 * 100 + j4 * 4 + j1 + 1);
    monat = 1;
    while (n >= Monatstage(jahr, monat)) {
        n -= Monatstage(jahr, monat);
        ++monat;
    }
    tag = int(n + 1);
    return true;
}

bool Schaltjahr(int jahr)
{
    jahr = jahrhundertErgaenzen(jahr);
    return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
}

int Monatstage(int jahr, int monat)
{
    if (monat < 1 || monat > 12)
        return 0;
    if (monat == 2 && Schaltjahr(jahr))
        return 29;
    return tageImMonat[monat - 1];
}

std::string DatumWandeln(const std::string& text, int breite)
{
    if (text.size() <= 2)
        return {};
    if (text.size() >= 6 && text[2] == '.' && text[5] == '.') {
        // Display form "dd.mm.yyyy" to key form.
        int tag = int(GanzzahlLesen(text.substr(0, 2)));
        int monat = int(GanzzahlLesen(text.substr(3, 2)));
        long j = GanzzahlLesen(text.substr(6));
        if (j == 0)
            j = 2000;
        int jahr = j < 0 || j > 99999 ? 0 : int(j);
        if (DatumKodieren(jahr, monat, tag) == 0)
            return {};
        return schluesselText(jahr, monat, tag, breite);
    }
    // Key form "yyyymmdd" to display form.
    int jahr, monat, tag;
    schluesselZerlegen(GanzzahlLesen(text), jahr, monat, tag);
    if (DatumKodieren(jahr, monat, tag) == 0)
        return {};
    return anzeigeText(jahr, monat, tag, breite != 6);
}

bool DatumPruefen(std::string& text, bool vierstellig)
{
    // 1., 2.: trailing blanks, "," for ".".
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);
    for (char& c : text)
        if (c == ',')
            c = '.';
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos)
        return true;

    // 3. Day, month and year, each with or without "." behind it.
    int anzahl = 0;
    int tag = ziffernLesen(text, pos, 2, anzahl);
    if (pos < text.size() && text[pos] == '.')
        ++pos;
    int monat = ziffernLesen(text, pos, 2, anzahl);
    if (pos < text.size() && text[pos] == '.')
        ++pos;
    int jahr = ziffernLesen(text, pos, 4, anzahl);
    bool ohneJahr = anzahl == 0;

    // 4., 5.: today, or the missing parts from today.
    int heuteJahr = 0, heuteMonat = 0, heuteTag = 0;
    DatumDekodieren(Heute(), heuteJahr, heuteMonat, heuteTag);
    if (pos < text.size() && istHeuteZeichen(text[pos])) {
        jahr = heuteJahr;
        monat = heuteMonat;
        tag = heuteTag;
        ohneJahr = false;
        ++pos;
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    }
    if (monat == 0)
        monat = heuteMonat;
    if (ohneJahr)
        jahr = heuteJahr;

    // 6. Century.
    if (vierstellig) {
        jahr = jahrhundertErgaenzen(jahr);
    } else {
        jahr %= 100;
    }

    // 7. Validity (February by Schaltjahr, which expands two-digit years).
    if (tag <= 0 || monat < 1 || monat > 12 || tag > Monatstage(jahr, monat) || pos != text.size())
        return false;

    // 8.
    text = anzeigeText(jahr, monat, tag, vierstellig);
    return true;
}

double DatumRechnen(double datum, int n, char einheit)
{
    int jahr, monat, tag;
    long neuesJahr = 0;
    switch (einheit) {
    case 'D':
    case 'T':
    case 'd':
    case 't':
    case 'W':
    case 'w': {
        double tage = (einheit == 'W' || einheit == 'w') ? 7.0 * n : double(n);
        double ergebnis = datum + tage;
        if (!DatumDekodieren(datum, jahr, monat, tag) || !DatumDekodieren(ergebnis, jahr, monat, tag))
            return 0;
        return ergebnis;
    }
    case 'J':
    case 'Y':
    case 'j':
    case 'y':
        if (!DatumDekodieren(datum, jahr, monat, tag))
            return 0;
        neuesJahr = long(jahr) + n;
        break;
    case 'M':
    case 'm':
        if (!DatumDekodieren(datum, jahr, monat, tag))
            return 0;
        // Both parts truncate towards zero; the month then borrows or
        // carries a year.
        neuesJahr = long(jahr) + n / 12;
        monat += n % 12;
        if (monat <= 0) {
            monat += 12;
            --neuesJahr;
        } else if (monat > 12) {
            monat -= 12;
            ++neuesJahr;
        }
        break;
    default: return datum;
    }
    if (neuesJahr < 1 || neuesJahr > 9999)
        return 0;
    double ergebnis = DatumKodieren(int(neuesJahr), monat, tag);
    if (ergebnis == 0)
        return 0;
    return ergebnis + (datum - std::floor(datum));
}

double Periodengrenze(double datum, char einheit)
{
    int jahr, monat, tag;
    if (!DatumDekodieren(datum, jahr, monat, tag))
        return 0;
    double tagOhneZeit = std::floor(datum);
    double ergebnis = tagOhneZeit;
    switch (einheit) {
    case 'J':
    case 'Y': ergebnis = DatumKodieren(jahr, 12, 31); break;
    case 'j':
    case 'y': ergebnis = DatumKodieren(jahr, 1, 1); break;
    case 'M': ergebnis = DatumKodieren(jahr, monat, Monatstage(jahr, monat)); break;
    case 'm': ergebnis = DatumKodieren(jahr, monat, 1); break;
    case 'W': ergebnis = tagOhneZeit + 7 - Wochentag(datum); break;
    case 'w': ergebnis = tagOhneZeit - Wochentag(datum) + 1; break;
    default: break;
    }
    // The week around 1 January of year 1 or 31 December 9999 may leave the
    // encodable range.
    if (!DatumDekodieren(ergebnis, jahr, monat, tag))
        return 0;
    return ergebnis;
}

std::string DatumText(double datum, bool vierstellig)
{
    int jahr, monat, tag;
    if (!DatumDekodieren(datum, jahr, monat, tag))
        return {};
    return anzeigeText(jahr, monat, tag, vierstellig);
}

double TextDatum(const std::string& text)
{
    // "d.m.y" with 1 or 2 digits for day and month and 1 to 4 for the year;
    // blanks around it are allowed, nothing else.
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos)
        return 0;
    int anzahl = 0;
    int tag = ziffernLesen(text, pos, 2, anzahl);
    if (anzahl == 0 || pos >= text.size() || text[pos] != '.')
        return 0;
    ++pos;
    int monat = ziffernLesen(text, pos, 2, anzahl);
    if (anzahl == 0 || pos >= text.size() || text[pos] != '.')
        return 0;
    ++pos;
    int jahr = ziffernLesen(text, pos, 4, anzahl);
    if (anzahl == 0 || text.find_first_not_of(' ', pos) != std::string::npos)
        return 0;
    // As in DatumWandeln: the year as it stands, 0 for 2000.
    if (jahr == 0)
        jahr = 2000;
    return DatumKodieren(jahr, monat, tag);
}

double SchluesselDatum(const std::string& schluessel)
{
    int jahr, monat, tag;
    const long n = GanzzahlLesen(schluessel);
    if (n <= 0)
        return 0;
    schluesselZerlegen(n, jahr, monat, tag);
    if (schluessel.size() <= 6)
        jahr = jahrhundertErgaenzen(int(n / 10000));
    return DatumKodieren(jahr, monat, tag);
}

std::string Schluesseldatum(double datum, int breite)
{
    int jahr, monat, tag;
    if (!DatumDekodieren(datum, jahr, monat, tag))
        return {};
    return schluesselText(jahr, monat, tag, breite);
}

int Wochentag(double datum)
{
    // 1 January of year 1 (day 1) was a Monday.
    long n = long(std::floor(datum)) % 7;
    if (n < 0)
        n += 7;
    return int(n) + 1;
}

long GanzzahlLesen(const std::string& text)
{
    double wert = 0;
    if (!ZahlLesen(text, wert))
        return 0;
    wert = std::trunc(wert);
    // Beyond the range of long the text cannot be read as an integer.
    if (wert >= 9.2e18 || wert <= -9.2e18)
        return 0;
    return long(wert);
}

double Heute()
{
    if (festesHeute != 0)
        return festesHeute;
    using namespace std::chrono;
    auto jetzt = system_clock::now();
    time_t sekunden = system_clock::to_time_t(jetzt);
    // to_time_t may round; the fraction of the second comes from the rest.
    auto rest = jetzt - system_clock::from_time_t(sekunden);
    double bruchteil = duration<double>(rest).count();
    if (bruchteil < 0) {
        --sekunden;
        bruchteil += 1.0;
    }
    struct tm ortszeit {};
    if (!localtime_r(&sekunden, &ortszeit))
        return 0;
    double tag = DatumKodieren(ortszeit.tm_year + 1900, ortszeit.tm_mon + 1, ortszeit.tm_mday);
    double sekundenImTag = ortszeit.tm_hour * 3600.0 + ortszeit.tm_min * 60.0 + ortszeit.tm_sec + bruchteil;
    // A leap second (tm_sec 60) must not reach the next day.
    double zeit = sekundenImTag / 86400.0;
    if (zeit >= 1.0)
        zeit = std::nextafter(1.0, 0.0);
    return tag + zeit;
}

void HeuteSetzen(double datum) { festesHeute = datum; }

void TagesdatumSetzen() { Tagesdatum = DatumText(Heute()); }
