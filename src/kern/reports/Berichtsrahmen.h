// The page frame that every report shares: the title block at the top of
// each page, the page footer, the page change and the end of a report.
//
// Positions are millimetres from the left margin. The right-hand columns of
// a report are laid out for portrait; in landscape every one of them moves
// by QuerVersatz (80 mm), so that the page's extra width goes to the names.
// The account statements move their amount columns by AuszugVersatz
// instead (55 mm in landscape).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class TAufbereiter;
struct tSchrift;

// The offsets of the report being composed, set at its start.
extern int32_t QuerVersatz;
extern int32_t AuszugVersatz;
// Printed at the right of the title block ("per 31.12.2025"); emptied at
// the start of every report and set by its generator (Windows-1252).
extern std::string Periodentext;

// The moment a composition began in the user's short date and time formats
// (Windows-1252), for the page footer. The windows install the platform's
// formats; without them "dd.mm.yyyy" and "hh:mm" of the local time.
using tZeitformat = std::function<std::string(std::chrono::system_clock::time_point)>;
extern tZeitformat KurzesDatum;
extern tZeitformat KurzeZeit;

// True when the report must stop reading: the user cancelled, or a page
// range was asked for and the page being produced lies after it.
bool BerichtAbbrechen(const TAufbereiter& prn);

class tBerichtsrahmen {
public:
    tBerichtsrahmen(TAufbereiter& aufbereiter, tSchrift& berichtsschrift) : prn(aufbereiter), schrift(berichtsschrift)
    {
    }

    TAufbereiter& prn;
    tSchrift& schrift;

    // The report's column headings, written after the title block's rule.
    std::function<void()> Spaltenkoepfe;
    // Font size of the page body (8 in the running account report).
    int32_t Grundgroesse = 9;
    // Box of the client line (175 mm in the VAT statement).
    int32_t Mandantbreite = 150;
    // A heading of its own in place of the title block (the account
    // statements); the footer and the page change stay the same.
    std::function<void()> EigenerKopf;
    // The page number in the footer; CurrentPage unless set.
    std::function<int32_t()> Seitennummer;

    // The right end of the rule: 190 mm plus the landscape offset.
    int32_t Rechts() const { return 190 + QuerVersatz; }
    // A rule across the page on the current line.
    void Linie();
    // A text or amount in a right-hand column: right-aligned, ending at x
    // plus the landscape offset, in a box of breite mm.
    void RechtsText(int32_t x, int32_t breite, const std::string& text);
    void RechtsBetrag(int32_t x, int32_t breite, double wert);
    // Ends the line: the next output begins on the following one.
    void Zeilenende();

    // Title block and column headings at the top of a page.
    void Titelblock();
    // Footer at the bottom of the page: rule, date and time of the start,
    // page number.
    void Seitenfuss();
    // Footer, page break, title block.
    void Seitenwechsel();
    // A page change when fewer than n lines are left on the page.
    void SeitenwechselBei(int n);
    // Footer and the end of the composition.
    void Berichtsende();
    // Two rules 1 mm apart on the current line.
    void Doppellinie();

private:
    // The footer's date and time of the start, made once per start: every
    // page shows the same.
    std::chrono::system_clock::time_point fussZeit_{};
    std::string fussText_;
};
