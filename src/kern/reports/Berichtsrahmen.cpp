/*
 * Draws what surrounds a report's body and places its right-hand columns. A generator first sets
 * Periodentext and its heading callbacks, calls Titelblock once and then writes its lines.
 * SeitenwechselBei, called before a block of lines, runs footer, form feed and title block when
 * space is short, so the callbacks run again on each new page. Berichtsende writes the last footer
 * and ends the output, so nothing may be composed after it.
 */
#include "reports/Berichtsrahmen.h"

#include <ctime>

#include "client/Mandant.h"
#include "printing/Aufbereiter.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"

int32_t QuerVersatz = 0;
int32_t AuszugVersatz = 0;
std::string Periodentext;

namespace {

std::string ortszeit(std::chrono::system_clock::time_point t, const char* format)
{
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    char puffer[32];
    // strftime returns the number of characters written, or 0 when the result does not fit in the
    // buffer, which gives an empty string.
    return std::string(puffer, std::strftime(puffer, sizeof puffer, format, &tm));
}

}  // namespace

tZeitformat KurzesDatum = [](std::chrono::system_clock::time_point t) { return ortszeit(t, "%d.%m.%Y"); };
tZeitformat KurzeZeit = [](std::chrono::system_clock::time_point t) { return ortszeit(t, "%H:%M"); };

bool BerichtAbbrechen(const TAufbereiter& prn)
{
    // With SelectedPage 3, pages 1 to 3 are composed and reading stops once CurrentPage is 4; 0
    // sets no limit.
    return prn.Aborted || (prn.SelectedPage > 0 && prn.SelectedPage < prn.CurrentPage);
}

void tBerichtsrahmen::Linie() { prn.Line(15, Rechts()); }

void tBerichtsrahmen::RechtsText(int32_t x, int32_t breite, const std::string& text)
{
    // The negative width asks for right alignment at x; in landscape a column ending at 165 ends
    // at 245.
    prn.Text(x + QuerVersatz, -breite, text);
}

void tBerichtsrahmen::RechtsBetrag(int32_t x, int32_t breite, double wert)
{
    prn.Amount(x + QuerVersatz, -breite, wert);
}

// Assigned, not added: two calls with no output between them still leave one line feed pending.
void tBerichtsrahmen::Zeilenende() { prn.PendingLineFeeds = 1; }

void tBerichtsrahmen::Titelblock()
{
    // Replaces the whole block, Spaltenkoepfe included, so a heading of this kind must write its
    // own column titles.
    if (EigenerKopf) {
        EigenerKopf();
        return;
    }
    const tMandant m = tMandant::Lesen(ManPuffer);
    prn.SetFont(schrift);
    prn.SetFontSize(9);
    prn.PendingLineFeeds = 2;
    Linie();
    prn.NewLine();
    prn.SetFontSize(12);
    prn.Text(15, 90, Berichtstitel);
    prn.Text(Rechts(), -80, Periodentext);
    prn.PendingLineFeeds = 1;
    prn.Text(15, Mandantbreite, m.Name + ", " + m.Ort);
    prn.NewLine();
    prn.SetFontSize(Grundgroesse);
    Linie();
    prn.NewLine();
    if (Spaltenkoepfe)
        Spaltenkoepfe();
    prn.PendingLineFeeds = 1;
    Linie();
    prn.PendingLineFeeds = 1;
}

void tBerichtsrahmen::Seitenfuss()
{
    prn.SetFontSize(7);
    prn.BottomLine(15, Rechts(), 1);
    prn.NewLine();
    if (fussText_.empty() || fussZeit_ != prn.StartTime) {
        fussZeit_ = prn.StartTime;
        fussText_ = KurzesDatum(prn.StartTime) + "/ " + KurzeZeit(prn.StartTime);
    }
    prn.Text(15, 80, fussText_);
    const int32_t seite = Seitennummer ? Seitennummer() : prn.CurrentPage;
    prn.Text(Rechts(), -90, "Seite: " + std::to_string(seite));
}

void tBerichtsrahmen::Seitenwechsel()
{
    Seitenfuss();
    prn.FormFeed();
    Titelblock();
}

void tBerichtsrahmen::SeitenwechselBei(int n)
{
    // With n = 5, five lines left stay on the page and four cause the change.
    if (prn.LinesLeft() < n)
        Seitenwechsel();
}

void tBerichtsrahmen::Berichtsende()
{
    Seitenfuss();
    prn.EndOutput();
}

void tBerichtsrahmen::Doppellinie()
{
    // The two moves cancel each other out, so the second rule is drawn at the line's original
    // height.
    prn.GoRel(0, -1);
    Linie();
    prn.GoRel(0, 1);
    Linie();
}
