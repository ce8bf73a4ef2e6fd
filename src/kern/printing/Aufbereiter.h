// The page composer: every report draws through it. It executes command
// lines (Befehle.h) on the current drawing surface and, while composing for
// the screen, records each drawing step in the command journal, from which
// the preview draws any page again.
//
// The page window TPrn holds the composer; what the composer needs of the
// window (closing it, showing it, its page panel) are the virtual hooks
// below. Modes: idle, recording (screen composition onto the scratch
// surface TempPrn, measured as the printer), printing (a printer job),
// previewing (the preview image draws one page of the journal) and
// replaying (the shown page redrawn from the page list).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printing/Zeichenflaeche.h"

struct tComposerState {
    bool Printing = false;
    bool Recording = false;
    bool Previewing = false;
    bool Replaying = false;
    bool Aborted = false;
    bool PageSelection = false;
    bool Landscape = false;
    bool AddToPageList = true;
    // Pages are counted in 32 bits: a report may have more than 32,767.
    int32_t CurrentPage = 0;
    int32_t SelectedPage = 0;
    int32_t FromPage = 0;
    int32_t ToPage = 0;
    int32_t PageCount = 0;
    int16_t PendingLineFeeds = 0;
    std::string Title;
    // What is composed, as a printout into a file is offered to be named
    // (Windows-1252; the report start sets the report's title). Taken by
    // the next composition's BeginOutput, which then empties it; without
    // one, a printout is named after Title.
    std::string Dokumentname;
    std::chrono::system_clock::time_point StartTime{};
    char Separator = ';';
    tSchrift* FontRef = nullptr;
    Zeichenflaeche* Surface = nullptr;
    int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int ResolutionX = 96, ResolutionY = 96;
    int PrinterResolutionX = 0, PrinterResolutionY = 0;
    double Zoom = 1.0, ZoomX = 1.0, ZoomY = 1.0;
    double PageWidthScreen = 0, PageHeightScreen = 0;
    int32_t PageWidthDev = 0, PageHeightDev = 0;
    int32_t PosX = 0, PosY = 0;
    double PosXmm = 0, PosYmm = 0;
    tRechteck TextBox;
    int32_t TextX = 0, TextW = 0;
    int16_t Alignment = 0;  // 0 box, 1 centred, 2 right
    std::string PendingText;
};

// The platform the composer draws on. Vorschau and TempPrn are required;
// without a printer (null) the printer counts as one that cannot be asked.
struct tAufbereiterUmgebung {
    Zeichenflaeche* Vorschau = nullptr;  // the preview image (Viewer)
    Zeichenflaeche* TempPrn = nullptr;   // scratch surface of screen compositions
    Druckerdienst* Drucker = nullptr;
    std::function<std::unique_ptr<Befehlsjournal>()> NeuesJournal;
};

class TAufbereiter : public tComposerState {
public:
    explicit TAufbereiter(const tAufbereiterUmgebung& umgebung);
    virtual ~TAufbereiter();
    TAufbereiter(const TAufbereiter&) = delete;
    TAufbereiter& operator=(const TAufbereiter&) = delete;

    // Default composition font (the hidden label "Arial 10" of the window).
    tSchrift Standardschrift;

    // Unit conversions with the resolution and zoom in force; device units
    // stay within MaxGeraetestelle of the origin (Befehle.h).
    int32_t MmToDevX(double mm) const { return mmNachGeraet(mm, ResolutionX, ZoomX, mmTabelleX_); }
    int32_t MmToDevY(double mm) const { return mmNachGeraet(mm, ResolutionY, ZoomY, mmTabelleY_); }
    double DevToMmX(int32_t d) const { return geraetNachMm(d, ResolutionX, ZoomX, letzteX_); }
    double DevToMmY(int32_t d) const { return geraetNachMm(d, ResolutionY, ZoomY, letzteY_); }
    double LineHeight();

    // One command line.
    void Command(const std::string& zeile);

    // Operations of the reports.
    void BeginOutput(bool toPrinter);
    void EndOutput();
    void Text(int32_t x, int32_t w, const std::string& s);
    void Text(int32_t x, int32_t w, const char* s) { Text(x, w, std::string(s ? s : "")); }
    void Amount(int32_t x, int32_t w, double wert);
    void PlainText(int32_t x, const std::string& s);
    void Line(int32_t x1, int32_t x2);
    void BottomLine(int32_t x1, int32_t x2, int32_t n);
    void HLine(int32_t x1, int32_t x2, int32_t p);
    void VLine(int32_t x, int32_t p);
    void LineToXY(int32_t x, int32_t y);
    void LineRel(int32_t dx, int32_t dy);
    void Draw(const std::string& form, int32_t l, int32_t t, int32_t r, int32_t b);
    void Picture(int32_t l, int32_t t, int32_t r, int32_t b, const std::string& datei);
    void Margins(int32_t l, int32_t t, int32_t r, int32_t b);
    void NewLine() { LineFeed(1); }
    void LineFeed(double n);
    void GoXY(double x, double y);
    void GoRel(double dx, double dy);
    void FormFeed();
    int LinesLeft();
    void SetFont(tSchrift& schrift);
    void SetFontSize(int32_t n);
    void SetFontColor(int32_t farbe);
    void SetPenColor(int32_t farbe);
    void SetPenStyle(int32_t stil);
    void SetPenWidth(int32_t breite);
    void SetPenWidthMM(double mm);
    void UpdateStatus();
    // For a report that reads long without drawing (a pass over the journal
    // before its first line, bookings its filter leaves out), once per
    // record: the progress window shows the page again and sees its events
    // when it wants to, and a cancel there stops the report (Aborted).
    void Zwischenstand();
    void UpdatePosition();
    void MeasurePage();
    bool PageSkipped();

    // Journal and page store. Every page drawn from the journal (shown,
    // redrawn at another zoom, printed alone, in a range or with all the
    // others) starts with the font, pen and margins it started with in the
    // composition, so it looks the same whichever way it is reached.
    void ShowPage();
    void ClearPage();
    void RedrawPage();
    // Shows page n in the preview (the window's page navigation).
    void SeiteZeigen(int32_t n);
    // Zoom change of the preview: new scaling, page redrawn from the list.
    void ZoomAnwenden(double faktor);
    void PreparePreview();
    void StartPrinterJob();
    void StartScreenComposition();
    // Printing pages of the journal from the preview: all pages, the page
    // shown or the pages von to bis (0 leaves that side open), in kopien
    // copies, each copy its own printer job; 0 or fewer copies print
    // nothing. The preview returns to the page shown before.
    enum class tDruckbereich { Alle, AktuelleSeite, VonBis };
    // A range that holds no page of the composition (it begins after the
    // last page, or ends before it begins) prints nothing: not even a blank
    // sheet. PrintJournal refuses it as DruckbereichFehler says why
    // (UTF-8; empty for a range that holds a page).
    void PrintJournal(tDruckbereich bereich, int32_t von, int32_t bis, int kopien);
    std::string DruckbereichFehler(tDruckbereich bereich, int32_t von, int32_t bis) const;
    // Printing all pages at once, then closing the page window (which
    // deletes the journal). A job that does not start leaves the preview
    // as it was.
    void AlleSeitenDrucken();
    // Closes and deletes the journal (page window closing).
    void JournalLoeschen();
    // Name of the journal file; empty when there is none.
    std::string JournalName() const;
    // Lines of the shown page (the hidden list ListBox of the window).
    const std::vector<std::string>& Seitenliste() const { return seitenliste_; }
    // The current pen of the surfaces.
    const tStift& Stift() const { return stift_; }

protected:
    // Hooks of the page window. FensterSchliessen by default deletes the
    // journal, as closing the window does.
    virtual void FensterSchliessen() { JournalLoeschen(); }
    // True while a printout from the preview runs (the window is disabled).
    virtual bool DruckAusVorschau() const { return druckAusVorschau_; }
    // Enables or disables the page window (disabled while printing from it).
    virtual void FensterFreigeben(bool) {}
    virtual void DruckbereichVerbergen() {}
    virtual void VorschauZeigen() {}
    virtual void SeitenPanelSetzen(const std::string& text) { SeitenPanel = text; }

public:
    // Text of the page panel (when no window shows it).
    std::string SeitenPanel;

private:
    void aufzeichnen(const std::string& zeile);
    // Records the command wort with its fields (integers, reals in their
    // recorded text, texts), built in one buffer that keeps its memory.
    template <class... Felder> void befehlAufzeichnen(std::string_view wort, const Felder&... felder)
    {
        zeile_.assign(wort);
        ((zeile_ += Separator, feldAnhaengen(felder)), ...);
        aufzeichnen(zeile_);
    }
    void feldAnhaengen(int32_t v);
    void feldAnhaengen(double v);
    void feldAnhaengen(std::string_view v);
    void zeilenvorschub();
    // The printer's page size and measuring surface, asked once per page:
    // asking a printer driver costs more than placing a line.
    void seitenmassHolen();
    void seitenmassVergessen() { seitenmass_ = {}; }
    void flaecheSetzen(Zeichenflaeche* f);
    void schriftAnwenden();
    Zeichenflaeche* messflaeche();
    int32_t th();

    // What a page takes over from the composition before it: the font, the
    // pen and the margins. Drawn alone from the journal, a page would start
    // with whatever the page drawn before it left behind; so every page
    // keeps its own start in the page index and is drawn from there.
    struct tSeitenzustand {
        tSchrift Schrift;
        tStift Stift;
        int32_t RandLinks = 0, RandOben = 0, RandRechts = 0, RandUnten = 0;
    };
    // One entry per page of the journal: entry k is page k + 1, with the
    // offset of the line that opens it (0 for page 1, else its "ff").
    struct tSeiteneintrag {
        int64_t Stelle = 0;
        tSeitenzustand Zustand;
    };
    tSeitenzustand zustand() const;
    // Puts the drawing state of page seite back in force (nothing for a
    // page the index does not know).
    void seiteEinrichten(int32_t seite);
    // True when page seite is drawn by the journal being read (the page
    // shown, or a page inside the print range).
    bool seiteWirdGezeichnet(int32_t seite) const;

    // The conversions of the whole millimetres a report places its columns
    // at, for the resolution and zoom they were computed for; and the last
    // device position converted back. Every line converts the same few
    // values again and again.
    struct tMmTabelle {
        int Aufloesung = 0;
        double Zoom = 0;
        int32_t Wert[256] = {};
    };
    struct tLetzteStelle {
        bool Gueltig = false;
        int Aufloesung = 0;
        double Zoom = 0;
        int32_t Stelle = 0;
        double Mm = 0;
    };
    mutable tMmTabelle mmTabelleX_, mmTabelleY_;
    mutable tLetzteStelle letzteX_, letzteY_;
    static int32_t mmRechnen(double mm, int aufloesung, double zoom);
    static double geraetRechnen(int32_t d, int aufloesung, double zoom);
    static int32_t mmNachGeraet(double mm, int aufloesung, double zoom, tMmTabelle& t)
    {
        if (mm >= 0 && mm < 256) {
            const int i = int(mm);
            if (i == mm) {
                if (t.Aufloesung != aufloesung || t.Zoom != zoom) {
                    for (int k = 0; k < 256; ++k)
                        t.Wert[k] = mmRechnen(k, aufloesung, zoom);
                    t.Aufloesung = aufloesung;
                    t.Zoom = zoom;
                }
                return t.Wert[i];
            }
        }
        return mmRechnen(mm, aufloesung, zoom);
    }
    static double geraetNachMm(int32_t d, int aufloesung, double zoom, tLetzteStelle& l)
    {
        if (!l.Gueltig || l.Stelle != d || l.Aufloesung != aufloesung || l.Zoom != zoom)
            l = {true, aufloesung, zoom, d, geraetRechnen(d, aufloesung, zoom)};
        return l.Mm;
    }

    struct tSeitenmass {
        bool Gueltig = false;
        bool Seitengroesse = false;  // the printer told its page size
        int32_t Breite = 0, Hoehe = 0;
        Zeichenflaeche* Mess = nullptr;
        // Line height of the font in force (valid while Zeile is set).
        bool Zeile = false;
        Zeichenflaeche* ZeileFlaeche = nullptr;
        uint64_t ZeileSchrift = 0;
        int ZeileAufloesung = 0;
        double ZeileZoom = 0, Zeilenhoehe = 0;
    };
    tSeitenmass seitenmass_;
    // Counts the fonts set on a surface: a line height measured under an
    // older count is measured again.
    uint64_t schriftStand_ = 0;
    tAufbereiterUmgebung umgebung_;
    std::unique_ptr<Befehlsjournal> journal_;
    std::vector<tSeiteneintrag> seiten_;
    // ShowPage is reading the journal.
    bool journalLesen_ = false;
    std::vector<std::string> seitenliste_;
    std::string zeile_;  // the command line being recorded
    tStift stift_;
    bool fortschrittOffen_ = false;
    // The page the progress window names ("Seite 3 wird aufbereitet"); 0
    // before the first.
    int32_t gezeigteSeite_ = 0;
    void seiteMelden();
    // Calls of Zwischenstand; the display is asked at every 128th.
    uint32_t zwischenstaende_ = 0;
    bool druckAusVorschau_ = false;
    // The name of the composition shown or printed (Dokumentname or Title
    // at its start).
    std::string dokument_;
    // A printout of the printer service is open (AusdruckBeginnen), and it
    // was opened by StartPrinterJob for a report printed at once.
    bool ausdruckOffen_ = false;
    bool eigenerAusdruck_ = false;
    bool ausdruckBeginnen();
    void ausdruckBeenden();
};
