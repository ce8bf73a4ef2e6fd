// Dates: the stored day count, the display text "dd.mm.yyyy" ("dd.mm.yy")
// and the journal's key text "yyyymmdd" ("yymmdd").
//
// A day count has 1 January of year 1 as 1.0; its fraction is the time of
// day. Years 1 to 9999 are valid. Texts always use "." between the parts.
#pragma once

#include <string>

// The day count of a date, or 0 when it cannot be encoded (month not 1 to
// 12, day not in the month, year not 1 to 9999).
double DatumKodieren(int jahr, int monat, int tag);
// Year, month and day of a day count; false for a count below 1.
bool DatumDekodieren(double datum, int& jahr, int& monat, int& tag);

// Leap year; a year below 100 is first expanded (0..49 -> 2000..2049,
// 50..99 -> 1950..1999).
bool Schaltjahr(int jahr);
// Days of month (1..12) in year.
int Monatstage(int jahr, int monat);

// Converts between display and key form at width 8 ("dd.mm.yyyy" <->
// "yyyymmdd") or 6 ("dd.mm.yy" <-> "yymmdd"). Empty when the date is invalid.
std::string DatumWandeln(const std::string& text, int breite);

// Normalises an entered date in place ("5.3.97", "050397", "h" ...) and
// writes it back as "dd.mm.yyyy" (vierstellig) or "dd.mm.yy". An empty text
// is accepted unchanged. False for an invalid date.
bool DatumPruefen(std::string& text, bool vierstellig);

// Adds n days ("D","T","d","t"), weeks ("W","w"), months ("M","m") or years
// ("J","Y","j","y"); keeps the time fraction. 0 when the result cannot be
// encoded; any other unit leaves the date unchanged.
double DatumRechnen(double datum, int n, char einheit);

// First (small letter) or last (capital) day of the year ("J","Y"), month
// ("M") or week ("W", weeks from Sunday to Saturday) containing the date;
// other units: the date without its time. 0 on failure.
double Periodengrenze(double datum, char einheit);

// A day count as "dd.mm.yyyy" (vierstellig) or "dd.mm.yy"; empty for an
// invalid count.
std::string DatumText(double datum, bool vierstellig = true);
// A display text "dd.mm.yyyy" / "dd.mm.yy" (as DatumPruefen leaves it) as a
// day count; 0 when it is no valid date. A two-digit year is taken as it
// stands (no century added), like DatumWandeln.
double TextDatum(const std::string& text);
// A journal key as a day count; 0 when it is no valid date. A key of up to
// six characters is "yymmdd" with a two-digit year (0 to 49: 2000 to 2049,
// 50 to 99: 1950 to 1999, as DatumPruefen expands an entered year); a
// longer one is "yyyymmdd" with the year as it stands (0: 2000). Every
// reading of a key as a date goes through here: posting, the reports.
double SchluesselDatum(const std::string& schluessel);
// A day count as key text of width 8 or 6 (the year modulo 100 for 6).
std::string Schluesseldatum(double datum, int breite);

// Weekday of a day count: 1 Sunday ... 7 Saturday.
int Wochentag(double datum);

// Reads an integer from a date part or key: read as a floating-point number
// and truncated; 0 when it cannot be read.
long GanzzahlLesen(const std::string& text);

// Today (day count with time of day) from the system clock, unless a test
// has fixed it with HeuteSetzen (0: the clock again).
double Heute();
void HeuteSetzen(double datum);

// Today's date as display text, computed by TagesdatumSetzen at start-up.
extern std::string Tagesdatum;
void TagesdatumSetzen();
