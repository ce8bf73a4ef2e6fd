/*
 * Composes a report in millimetres on a drawing surface and keeps the output steps as text command
 * lines in a journal. BeginOutput chooses printer or screen composition, the report then calls the
 * output methods and FormFeed, and EndOutput closes the job or turns to the preview. Preview and
 * printouts from it read the journal back through Command, which calls the same output methods on
 * another surface. Resolution, zoom, current page and page range are shared by these paths:
 * resolution and zoom must be set before a surface gets its font, the range before the journal is
 * replayed.
 */
#include "printing/Aufbereiter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Fortschritt.h"
#include "printing/Befehle.h"

namespace {

// One value per action, not per word: "t" and "text" both lead to text, "go" and "goxy" to goxy.
enum class Bef {
    ff,
    lf,
    text,
    textout,
    line,
    bline,
    hline,
    vline,
    goxy,
    gorel,
    lineto,
    linerel,
    draw,
    bild,
    rand,
    font,
    fontsize,
    fontc,
    penc,
    pens,
    penpt,
    penmm,
    begin,
    end,
    seitesel
};

// Built once on the first call. The keys are lower case although recorded lines write "HLine" or
// "PenMM", so a word is found only in lower case. A new command needs its key here and its case in
// Command.
const std::unordered_map<std::string, Bef>& befehle()
{
    static const std::unordered_map<std::string, Bef> tabelle = {
        {"ff", Bef::ff},           {"lf", Bef::lf},           {"text", Bef::text},         {"t", Bef::text},
        {"textout", Bef::textout}, {"to", Bef::textout},      {"line", Bef::line},         {"l", Bef::line},
        {"bline", Bef::bline},     {"hline", Bef::hline},     {"vline", Bef::vline},       {"goxy", Bef::goxy},
        {"go", Bef::goxy},         {"gorel", Bef::gorel},     {"lt", Bef::lineto},         {"lineto", Bef::lineto},
        {"lr", Bef::linerel},      {"linerel", Bef::linerel}, {"draw", Bef::draw},         {"bild", Bef::bild},
        {"rand", Bef::rand},       {"font", Bef::font},       {"fontsize", Bef::fontsize}, {"fontc", Bef::fontc},
        {"penc", Bef::penc},       {"pens", Bef::pens},       {"penpt", Bef::penpt},       {"penmm", Bef::penmm},
        {"begin", Bef::begin},     {"end", Bef::end},         {"seitesel", Bef::seitesel},
    };
    return tabelle;
}

std::string zahl(int64_t v) { return std::to_string(v); }

// These are letters the font command understands when the line is replayed. A plain font gives an
// empty string, which switches the styles off there.
std::string stilBuchstaben(const tSchrift& s)
{
    std::string t;
    if (s.Fett)
        t += 'B';
    if (s.Kursiv)
        t += 'I';
    if (s.Unterstrichen)
        t += 'U';
    if (s.Durchgestrichen)
        t += 'D';
    return t;
}

// Font of s points at ppi pixels per inch: the resolution times the zoom,
// rounded to the nearest whole number, ties to even.
int ppiVon(int aufloesung, double zoom) { return GanzerTeil(std::nearbyint(aufloesung * zoom)); }

}  // namespace

// Assumes an A4 sheet, 210 by 297 mm, until PreparePreview works out the real size; at 96 pixels
// per inch the width is about 794. The preview surface is used at once, so it must exist by now.
TAufbereiter::TAufbereiter(const tAufbereiterUmgebung& umgebung) : umgebung_(umgebung)
{
    Surface = umgebung_.Vorschau;
    ResolutionX = Surface->AufloesungX();
    ResolutionY = Surface->AufloesungY();
    PageWidthScreen = 210.0 * ResolutionX / 25.4;
    PageHeightScreen = 297.0 * ResolutionY / 25.4;
}

// The journal belongs to this object and is deleted with it.
TAufbereiter::~TAufbereiter() { JournalLoeschen(); }

// Millimetres to device units: 25.4 mm at 300 pixels per inch give 300, at zoom 0.5 they give 150.
// The result is kept on the device's range by Geraetestelle.
int32_t TAufbereiter::mmRechnen(double mm, int aufloesung, double zoom)
{
    return Geraetestelle(RoundAway(aufloesung * mm / 25.4 * zoom));
}

// The way back, rounded to tenths of a millimetre: 118 units at 300 pixels per inch are 9.99 mm
// and come out as 10.0. Resolution and zoom are divisors and must not be 0.
double TAufbereiter::geraetRechnen(int32_t d, int aufloesung, double zoom)
{
    return RoundAway(25.4 * d / aufloesung / zoom * 10) / 10.0;
}

// Chooses the surface on which line heights are measured. During a print job that is the job's own
// surface, in the preview the window's.
Zeichenflaeche* TAufbereiter::messflaeche()
{
    // A screen composition breaks its lines and pages as the printer will.
    if (Previewing)
        return umgebung_.Vorschau;
    if (!Printing && umgebung_.Drucker) {
        seitenmassHolen();
        if (seitenmass_.Mess)
            return seitenmass_.Mess;
    }
    return Surface;
}

// Asks the printer once and keeps the answer. Gueltig is set before the questions, so a missing
// printer or an unknown size is remembered too and not asked for again. The reset also drops the
// line height kept in the same structure.
void TAufbereiter::seitenmassHolen()
{
    if (seitenmass_.Gueltig)
        return;
    seitenmass_ = {};
    seitenmass_.Gueltig = true;
    if (Druckerdienst* d = umgebung_.Drucker) {
        seitenmass_.Seitengroesse = d->Seitengroesse(seitenmass_.Breite, seitenmass_.Hoehe);
        seitenmass_.Mess = d->Messflaeche();
    }
}

// Line spacing in millimetres: the text height plus a tenth, rounded to tenths. A height of 4.0 mm
// gives 44 / 10 = 4.4 mm.
double TAufbereiter::LineHeight()
{
    Zeichenflaeche* m = messflaeche();
    tSeitenmass& s = seitenmass_;
    // The kept height holds only for the same surface, font, resolution and zoom. schriftStand_ is
    // raised whenever a font is applied, so a font changed in place is noticed as well.
    if (s.Zeile && s.ZeileFlaeche == m && s.ZeileSchrift == schriftStand_ && s.ZeileAufloesung == ResolutionY &&
        s.ZeileZoom == ZoomY)
        return s.Zeilenhoehe;
    int32_t h = m->TextHoehe("Xy");
    const double hoehe = RoundAway(DevToMmY(h) * 11) / 10.0;
    // Kept only for the page whose measure is known: a new page measures
    // afresh.
    if (s.Gueltig) {
        s.Zeile = true;
        s.ZeileFlaeche = m;
        s.ZeileSchrift = schriftStand_;
        s.ZeileAufloesung = ResolutionY;
        s.ZeileZoom = ZoomY;
        s.Zeilenhoehe = hoehe;
    }
    return hoehe;
}

// Text height in device units on the current surface, the measure by which the ruled lines are
// placed.
int32_t TAufbereiter::th() { return Surface->TextHoehe("X"); }

void TAufbereiter::feldAnhaengen(int32_t v)
{
    // The longest value, "-2147483648", has 11 characters, so to_chars cannot run out of room and
    // its error code needs no check.
    char puffer[16];
    auto r = std::to_chars(puffer, puffer + sizeof puffer, v);
    zeile_.append(puffer, r.ptr);
}

void TAufbereiter::feldAnhaengen(double v) { zeile_ += RealText(v); }

void TAufbereiter::feldAnhaengen(std::string_view v) { zeile_ += v; }

// Takes a finished command line into the journal during composition, and into the page list for
// the page shown. Replaying, printing and an aborted run add nothing.
void TAufbereiter::aufzeichnen(const std::string& zeile)
{
    if (Replaying || Printing || Aborted)
        return;
    if (Recording) {
        // The journal is created with the first line to be recorded. Its page index then starts
        // with page 1 at offset 0, since no "ff" opens that page.
        if (!journal_ && umgebung_.NeuesJournal) {
            journal_ = umgebung_.NeuesJournal();
            seiten_.clear();
            if (journal_ && !journal_->Anlegen())
                journal_.reset();
            if (journal_)
                seiten_.push_back({0, zustand()});
        }
        if (journal_) {
            // Taken before writing, so the index points at the start of the "ff" line itself;
            // ShowPage begins reading there.
            int64_t stelle = journal_->Groesse();
            // Only lines that reached the file go into the page index; a
            // page starts with the state the one before it ended with.
            if (journal_->Schreiben(zeile) && zeile == "ff")
                seiten_.push_back({stelle, zustand()});
        }
    }
    if (AddToPageList && CurrentPage == SelectedPage)
        seitenliste_.push_back(zeile);
}

// What a page takes over from the one before it. It is copied, so later changes to the font or pen
// do not reach the index.
TAufbereiter::tSeitenzustand TAufbereiter::zustand() const
{
    tSeitenzustand z;
    z.Schrift = FontRef ? *FontRef : Standardschrift;
    z.Stift = stift_;
    z.RandLinks = MarginLeft;
    z.RandOben = MarginTop;
    z.RandRechts = MarginRight;
    z.RandUnten = MarginBottom;
    return z;
}

// A bound of 0 or less is open: from 3 to 0 draws page 3 and everything after it. Outside preview
// and printing the answer is false.
bool TAufbereiter::seiteWirdGezeichnet(int32_t seite) const
{
    if (Previewing)
        return seite == SelectedPage;
    if (Printing)
        return (FromPage <= 0 || seite >= FromPage) && (ToPage <= 0 || seite <= ToPage);
    return false;
}

// Puts font, pen and margins back to what they were when the page began, so a page can be drawn
// without replaying those before it. It sets the surface directly instead of using SetFont, which
// would add a line to the page list.
void TAufbereiter::seiteEinrichten(int32_t seite)
{
    // Pages count from 1, the index from 0. A page without an entry leaves the present state as it
    // is.
    if (seite < 1 || std::size_t(seite) > seiten_.size())
        return;
    const tSeitenzustand& z = seiten_[std::size_t(seite - 1)].Zustand;
    if (!FontRef)
        FontRef = &Standardschrift;
    *FontRef = z.Schrift;
    ++schriftStand_;
    Surface->SchriftSetzen(*FontRef, ppiVon(ResolutionY, ZoomY));
    stift_ = z.Stift;
    Surface->StiftSetzen(stift_);
    // On paper the margins move the sheet's origin: only a change does.
    if (z.RandLinks != MarginLeft || z.RandOben != MarginTop || z.RandRechts != MarginRight ||
        z.RandUnten != MarginBottom)
        Margins(z.RandLinks, z.RandOben, z.RandRechts, z.RandUnten);
}

// A different surface does not have the current pen and font, so both are set again. ResolutionY
// and ZoomY must already be those of the new surface, as the font size depends on them.
void TAufbereiter::flaecheSetzen(Zeichenflaeche* f)
{
    Surface = f ? f : umgebung_.Vorschau;
    Surface->StiftSetzen(stift_);
    ++schriftStand_;
    if (FontRef)
        Surface->SchriftSetzen(*FontRef, ppiVon(ResolutionY, ZoomY));
}

// Needs FontRef to be set. During composition the printer's measuring surface gets the same font,
// otherwise LineHeight would measure with an old one.
void TAufbereiter::schriftAnwenden()
{
    ++schriftStand_;
    Surface->SchriftSetzen(*FontRef, ppiVon(ResolutionY, ZoomY));
    if (Recording && umgebung_.Drucker) {
        seitenmassHolen();
        if (Zeichenflaeche* m = seitenmass_.Mess)
            m->SchriftSetzen(*FontRef, ppiVon(ResolutionY, 1.0));
    }
}

// Carries out one command line, from the journal or the page list. Words that are not in the table
// are ignored.
void TAufbereiter::Command(const std::string& ganzeZeile)
{
    std::string_view zeile(ganzeZeile);
    if (zeile.size() > MaxBefehlslaenge)
        zeile = zeile.substr(0, MaxBefehlslaenge);
    std::string_view rest;
    std::string wort = Schluesselwort(zeile, Separator, rest);
    // Handled before the page filters: skipped pages must still be counted, or the wanted page
    // would never be reached.
    if (wort == "ff") {
        FormFeed();
        return;
    }
    if (Previewing && CurrentPage != SelectedPage)
        return;
    if (Printing && ((FromPage > 0 && CurrentPage < FromPage) || (ToPage > 0 && CurrentPage > ToPage)))
        return;
    auto it = befehle().find(wort);
    if (it == befehle().end())
        return;
    tArgumente a(rest, Separator);
    switch (it->second) {
    case Bef::ff: break;
    case Bef::lf: {
        // A count of 0 is taken as one line.
        double n = a.Real();
        LineFeed(n == 0 ? 1 : n);
        break;
    }
    case Bef::text: {
        // Here and in the other cases the arguments are read one by one, with only the last inside
        // the call. C++ leaves the order of evaluating call arguments open, and each read takes
        // the next field.
        int16_t x = a.Integer();
        int16_t w = a.Integer();
        Text(x, w, a.Rest());
        break;
    }
    case Bef::textout: {
        int16_t x = a.Integer();
        PlainText(x, a.Rest());
        break;
    }
    case Bef::line: {
        int16_t x1 = a.Integer();
        Line(x1, a.Integer());
        break;
    }
    case Bef::bline: {
        int16_t x1 = a.Integer();
        int16_t x2 = a.Integer();
        BottomLine(x1, x2, a.Integer());
        break;
    }
    case Bef::hline: {
        int16_t x1 = a.Integer();
        int16_t x2 = a.Integer();
        HLine(x1, x2, a.Integer());
        break;
    }
    case Bef::vline: {
        int16_t x = a.Integer();
        VLine(x, a.Integer());
        break;
    }
    case Bef::goxy: {
        double x = a.Real();
        GoXY(x, a.Real());
        break;
    }
    case Bef::gorel: {
        double dx = a.Real();
        GoRel(dx, a.Real());
        break;
    }
    case Bef::lineto: {
        int16_t x = a.Integer();
        LineToXY(x, a.Integer());
        break;
    }
    case Bef::linerel: {
        int16_t dx = a.Integer();
        LineRel(dx, a.Integer());
        break;
    }
    case Bef::draw: {
        std::string form = a.Wort();
        int16_t l = a.Integer();
        int16_t t = a.Integer();
        int16_t r = a.Integer();
        Draw(form, l, t, r, a.Integer());
        break;
    }
    case Bef::bild: {
        int16_t l = a.Integer();
        int16_t t = a.Integer();
        int16_t r = a.Integer();
        int16_t b = a.Integer();
        Picture(l, t, r, b, a.Wort());
        break;
    }
    case Bef::rand: {
        int32_t l = a.Long();
        int32_t t = a.Long();
        int32_t r = a.Long();
        Margins(l, t, r, a.Long());
        break;
    }
    case Bef::font: {
        std::string name = a.Wort();
        std::string stile = a.Wort();
        int16_t groesse = a.Integer();
        if (!FontRef)
            FontRef = &Standardschrift;
        // Changes the font object in place, even when it is one handed to SetFont by a caller.
        tSchrift& f = *FontRef;
        if (!name.empty())
            f.Name = name;
        // The style letters replace the old styles completely. "BU" leaves bold and underlined and
        // clears italic and struck out, while an empty name or a size of 0 keeps the present
        // value.
        f.Fett = f.Kursiv = f.Unterstrichen = f.Durchgestrichen = false;
        for (char c : stile) {
            char g = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
            if (g == 'B' || g == 'F')
                f.Fett = true;
            else if (g == 'I' || g == 'K')
                f.Kursiv = true;
            else if (g == 'U')
                f.Unterstrichen = true;
            else if (g == 'D' || g == 'S')
                f.Durchgestrichen = true;
        }
        if (groesse != 0)
            f.Groesse = groesse;
        SetFont(f);
        break;
    }
    case Bef::fontsize: SetFontSize(a.Integer()); break;
    case Bef::fontc: SetFontColor(a.Long()); break;
    case Bef::penc: SetPenColor(a.Long()); break;
    case Bef::pens: SetPenStyle(a.Integer()); break;
    case Bef::penpt: SetPenWidth(a.Integer()); break;
    case Bef::penmm: SetPenWidthMM(a.Real()); break;
    case Bef::begin: BeginOutput(a.Integer() != 0); break;
    case Bef::end: EndOutput(); break;
    case Bef::seitesel: PageSelection = a.Long() != 0; break;
    }
}

// Besides answering, this picks up a cancel request: Aborted then stays set until BeginOutput or
// PreparePreview clears it. Bounds of 0 do not filter, so from 3 to 5 skips pages 2 and 6, and 0
// to 0 skips none.
bool TAufbereiter::PageSkipped()
{
    if ((Printing || Recording) && Abgebrochen())
        Aborted = true;
    return Aborted || (SelectedPage > 0 && CurrentPage != SelectedPage) || (FromPage > 0 && CurrentPage < FromPage) ||
        (ToPage > 0 && CurrentPage > ToPage);
}

// The surface holds the true pen position, because Text moves the pen without touching PosX and
// PosY. Methods that start from these fields call this first.
void TAufbereiter::UpdatePosition()
{
    Surface->StiftPosition(PosX, PosY);
    PosXmm = DevToMmX(PosX);
    PosYmm = DevToMmY(PosY);
}

// Page size in device units: the window's in the preview, otherwise the printer's. Without either,
// a page of 100 by 100 mm is assumed.
void TAufbereiter::MeasurePage()
{
    if (Previewing) {
        PageWidthDev = umgebung_.Vorschau->Breite();
        PageHeightDev = umgebung_.Vorschau->Hoehe();
        return;
    }
    if (umgebung_.Drucker) {
        seitenmassHolen();
        if (seitenmass_.Seitengroesse) {
            PageWidthDev = seitenmass_.Breite;
            PageHeightDev = seitenmass_.Hoehe;
            return;
        }
    }
    PageWidthDev = MmToDevX(100);
    PageHeightDev = MmToDevY(100);
}

// Carries out line feeds put off until the next output. A count such as 0.04 rounds to nothing in
// LineFeed, which then returns without clearing it, so it is cleared here.
void TAufbereiter::zeilenvorschub()
{
    if (PendingLineFeeds != 0)
        LineFeed(PendingLineFeeds);
    PendingLineFeeds = 0;
}

// The sign of w chooses the box: positive starts at x with width w, 0 centres the text on x,
// negative ends at x with width -w. A negative x continues from the pen, or for the right-aligned
// box from the last TextBox. An empty text does nothing and leaves pending line feeds waiting.
void TAufbereiter::Text(int32_t x, int32_t w, const std::string& s)
{
    if (s.empty())
        return;
    zeilenvorschub();
    int32_t px, py;
    Surface->StiftPosition(px, py);
    TextX = x;
    TextW = w;
    PendingText = s;
    // Every edge is computed in 64 bits and kept on the device's range.
    tRechteck box{Geraetestelle(px), Geraetestelle(py), Geraetestelle(px), Geraetestelle(py)};
    // The width of the text places a centred box; a box of the other kinds
    // needs it only to draw the text in (measuring is what a line costs).
    int64_t breite = 0;
    if (w > 0) {
        Alignment = 0;
        if (x >= 0)
            box.Links = MmToDevX(x);
        box.Rechts = Geraetestelle(int64_t(box.Links) + MmToDevX(w));
    } else if (w == 0) {
        Alignment = 1;
        breite = Surface->TextBreite(s);
        // With the centre at 1000 and a text 200 wide, tw is 201 and the box starts at 900. Its
        // right edge is first 1101 and becomes 1100 once the extra unit is dropped below.
        const int64_t tw = breite + 1;
        if (x >= 0)
            box.Links = Geraetestelle(MmToDevX(x) - tw / 2);
        box.Rechts = Geraetestelle(box.Links + tw);
    } else {
        Alignment = 2;
        // With a negative x the box ends where the previous one ended.
        box.Rechts = x >= 0 ? MmToDevX(x) : Geraetestelle(TextBox.Rechts);
        box.Links = Geraetestelle(int64_t(box.Rechts) - MmToDevX(-double(w)));
    }
    box.Unten = Geraetestelle(int64_t(box.Oben) + Surface->TextHoehe(s));
    if (Alignment == 1)
        box.Rechts = Geraetestelle(box.Links + breite);
    TextBox = box;
    // Even on a skipped page the box is kept and the pen moved, so a following text with a
    // negative x finds its place.
    if (PageSkipped()) {
        Surface->BewegeZu(box.Rechts, box.Oben);
        return;
    }
    if (Surface->Zeichnet()) {
        // A right-aligned text is measured only when it is really drawn. If it is wider than its
        // box, it starts to the left of it.
        const int32_t start = Alignment == 2 ? Geraetestelle(box.Rechts - int64_t(Surface->TextBreite(s))) : box.Links;
        Surface->TextImRechteck(box, start, box.Oben, s);
    }
    // The pen goes to the upper right corner, not below the box, so the next text can stand on the
    // same line.
    Surface->BewegeZu(box.Rechts, box.Oben);
    befehlAufzeichnen("T", x, w, std::string_view(s));
}

// The amount is recorded as finished text, so a replay does not format it again. If the conversion
// to Windows-1252 fails, the text goes out unconverted.
void TAufbereiter::Amount(int32_t x, int32_t w, double wert)
{
    std::string utf8 = BetragListe(wert);
    // Plain ASCII is the same in Windows-1252.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 1 && uint8_t(c) < 0x80; }))
        Text(x, w, utf8);
    else
        Text(x, w, Utf8NachAnsi(utf8).value_or(utf8));
}

// Writes at the height of the pen. Unlike Text it neither carries out pending line feeds nor
// changes TextBox.
void TAufbereiter::PlainText(int32_t x, const std::string& s)
{
    if (PageSkipped())
        return;
    UpdatePosition();
    Surface->TextAus(MmToDevX(x), PosY, s);
    befehlAufzeichnen("TO", x, std::string_view(s));
}

// Rules a line through the middle of the current text line: with a text height of 40 it lies 20
// units below the pen. The pen is put back afterwards, so the line does not disturb the text
// around it.
void TAufbereiter::Line(int32_t x1, int32_t x2)
{
    zeilenvorschub();
    if (PageSkipped())
        return;
    UpdatePosition();
    int32_t y = Geraetestelle(int64_t(PosY) + th() / 2);
    Surface->BewegeZu(MmToDevX(x1), y);
    Surface->LinieZu(MmToDevX(x2), y);
    Surface->BewegeZu(PosX, PosY);
    befehlAufzeichnen("L", x1, x2);
}

// Like Line, but p gives the depth as a percentage of the text height: at a height of 40, p = 100
// lies 40 units below the pen and p = 50 lies 20. The product is formed in 64 bits because p can
// be large.
void TAufbereiter::HLine(int32_t x1, int32_t x2, int32_t p)
{
    zeilenvorschub();
    if (PageSkipped())
        return;
    UpdatePosition();
    int32_t y = Geraetestelle(PosY + int64_t(th()) * p / 100);
    Surface->BewegeZu(MmToDevX(x1), y);
    Surface->LinieZu(MmToDevX(x2), y);
    Surface->BewegeZu(PosX, PosY);
    befehlAufzeichnen("HLine", x1, x2, p);
}

// Runs from the height of the pen down by p percent of the text height, or upwards when p is
// negative.
void TAufbereiter::VLine(int32_t x, int32_t p)
{
    zeilenvorschub();
    if (PageSkipped())
        return;
    UpdatePosition();
    int32_t dx = MmToDevX(x);
    Surface->BewegeZu(dx, PosY);
    Surface->LinieZu(dx, Geraetestelle(PosY + int64_t(th()) * p / 100));
    Surface->BewegeZu(PosX, PosY);
    befehlAufzeichnen("VLine", x, p);
}

// Leaves room for n lines above the bottom margin. On a 297 mm page with margins of 10 and 10 and
// n = 3 lines of 4.4 mm, 263.8 is cut to 263 mm. It is recorded through GoXY and Line, not as a
// command of its own.
void TAufbereiter::BottomLine(int32_t x1, int32_t x2, int32_t n)
{
    MeasurePage();
    double y = std::trunc(DevToMmY(PageHeightDev) - MarginTop - MarginBottom - LineHeight() * n);
    GoXY(0, y);
    // Otherwise Line would carry out the pending feeds and leave the height just reached.
    PendingLineFeeds = 0;
    Line(x1, x2);
}

// Draws from wherever the pen stands and does not put it back, so successive calls join into one
// path.
void TAufbereiter::LineToXY(int32_t x, int32_t y)
{
    if (PageSkipped())
        return;
    Surface->LinieZu(MmToDevX(x), MmToDevY(y));
    befehlAufzeichnen("LT", x, y);
}

void TAufbereiter::LineRel(int32_t dx, int32_t dy)
{
    if (PageSkipped())
        return;
    UpdatePosition();
    Surface->LinieZu(Geraetestelle(int64_t(PosX) + MmToDevX(dx)), Geraetestelle(int64_t(PosY) + MmToDevY(dy)));
    befehlAufzeichnen("LR", dx, dy);
}

// The corners are absolute positions in millimetres. A form is known by its word or first letter
// in either case, "elipse" spelled just so; any other draws nothing but is still recorded.
void TAufbereiter::Draw(const std::string& form, int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (PageSkipped())
        return;
    UpdatePosition();
    tRechteck d{MmToDevX(l), MmToDevY(t), MmToDevX(r), MmToDevY(b)};
    Surface->BewegeZu(d.Links, d.Oben);
    std::string f = KleinAscii(form);
    if (f == "line" || f == "l") {
        Surface->LinieZu(d.Rechts, d.Unten);
    } else if (f == "elipse" || f == "e") {
        Surface->Ellipse(d);
    } else if (f == "rect" || f == "r") {
        Surface->Rechteck(d);
    } else if (f == "box" || f == "b") {
        // The outline is made of four lines, from the upper left corner round and back to it.
        Surface->LinieZu(d.Rechts, d.Oben);
        Surface->LinieZu(d.Rechts, d.Unten);
        Surface->LinieZu(d.Links, d.Unten);
        Surface->LinieZu(d.Links, d.Oben);
    }
    Surface->BewegeZu(PosX, PosY);
    befehlAufzeichnen("Draw", std::string_view(form), l, t, r, b);
}

void TAufbereiter::Picture(int32_t l, int32_t t, int32_t r, int32_t b, const std::string& datei)
{
    if (PageSkipped())
        return;
    UpdatePosition();
    tRechteck d{MmToDevX(l), MmToDevY(t), MmToDevX(r), MmToDevY(b)};
    bool gezeichnet = Surface->Bild(d, datei);
    Surface->BewegeZu(PosX, PosY);
    // A picture that could not be drawn is left out of the journal as well.
    if (!gezeichnet)
        return;
    befehlAufzeichnen("Bild", l, t, r, b, std::string_view(datei));
}

// Margins are not written as a command line; they travel with the page's state in the index and
// are set again by seiteEinrichten.
void TAufbereiter::Margins(int32_t l, int32_t t, int32_t r, int32_t b)
{
    seitenmassVergessen();
    MarginLeft = l;
    MarginTop = t;
    MarginRight = r;
    MarginBottom = b;
    // A sheet has one origin: a page is printed with the margins last set
    // while it was composed (its layout used them), else those it took over.
    if (Recording && journal_ && !seiten_.empty()) {
        tSeitenzustand& z = seiten_.back().Zustand;
        z.RandLinks = l;
        z.RandOben = t;
        z.RandRechts = r;
        z.RandUnten = b;
    }
    // Only a print job or a composition with a printer moves the origin. The printer's own offset
    // is taken off: a margin of 118 units and an offset of 50 shift it by 68.
    if (!(Printing || Recording) || !umgebung_.Drucker)
        return;
    int32_t vx, vy;
    if (umgebung_.Drucker->Druckversatz(vx, vy))
        umgebung_.Drucker->UrsprungVerschieben(Geraetestelle(int64_t(MmToDevX(l)) - vx),
                                               Geraetestelle(int64_t(MmToDevY(t)) - vy));
}

void TAufbereiter::LineFeed(double n)
{
    // Feeds count in tenths of a line, with ties to even in the default rounding mode: 1.25
    // becomes 1.2, and 0.04 becomes 0 and moves nothing. A negative count goes up.
    double zehntel = std::nearbyint(n * 10) / 10;
    if (zehntel == 0)
        return;
    UpdatePosition();
    GoXY(0, PosYmm + LineHeight() * zehntel);
    PendingLineFeeds = 0;
}

// Moves to a place on the page in millimetres. The values rounded by Millimeter are used for the
// move and the record alike, so a replay reaches the same place.
void TAufbereiter::GoXY(double x, double y)
{
    x = Millimeter(x);
    y = Millimeter(y);
    Surface->BewegeZu(MmToDevX(x), MmToDevY(y));
    Surface->StiftPosition(PosX, PosY);
    PosXmm = x;
    PosYmm = y;
    // A report moves down line by line, far more often than anyone sees:
    // the progress window is told when it wants to show something new.
    if (fortschrittOffen_ && FortschrittFaellig()) {
        FortschrittSetzen(GanzerTeil(y));
        if (CurrentPage != gezeigteSeite_)
            seiteMelden();
    }
    befehlAufzeichnen("Go", x, y);
}

void TAufbereiter::GoRel(double dx, double dy)
{
    dx = Millimeter(dx);
    dy = Millimeter(dy);
    UpdatePosition();
    Surface->BewegeZu(Geraetestelle(int64_t(PosX) + MmToDevX(dx)), Geraetestelle(int64_t(PosY) + MmToDevY(dy)));
    UpdatePosition();
    befehlAufzeichnen("GoRel", dx, dy);
}

// Closes the current page and opens the next. The order matters: the sheet is changed while
// CurrentPage is still the old page, then the page is counted, set up and recorded.
void TAufbereiter::FormFeed()
{
    seitenmassVergessen();
    // No sheet follows the last page of the range. From 2 to 4, new sheets come after pages 2 and
    // 3, but not after the skipped page 1 or after page 4.
    if (Printing && !PageSkipped() && (ToPage == 0 || CurrentPage < ToPage) && umgebung_.Drucker)
        umgebung_.Drucker->NeuesBlatt();
    TextBox = {};
    PosXmm = PosYmm = 0;
    PosX = PosY = 0;
    Surface->BewegeZu(0, 0);
    // A cancel request counts here too: a report that only breaks pages
    // must stop counting them as well.
    if ((Printing || Recording) && Abgebrochen())
        Aborted = true;
    if (Aborted)
        return;
    if (CurrentPage < INT32_MAX)
        ++CurrentPage;
    if (Recording)
        PageCount = CurrentPage;
    // Comes after the new sheet, because setting the margins can move the origin of the sheet.
    if (journalLesen_ && seiteWirdGezeichnet(CurrentPage))
        seiteEinrichten(CurrentPage);
    UpdateStatus();
    // Recorded only after counting, so the line becomes the first entry in the list of the page it
    // opens.
    aufzeichnen("ff");
}

// Whole lines between the pen and the bottom margin: 46 mm at 4.4 mm a line are 10. A line height
// of 0 would divide by zero and gives 0 lines instead.
int TAufbereiter::LinesLeft()
{
    UpdatePosition();
    MeasurePage();
    double lh = LineHeight();
    if (lh <= 0)
        return 0;
    const double frei = DevToMmY(Geraetestelle(int64_t(PageHeightDev) - PosY)) - MarginTop - MarginBottom;
    return GanzerTeil(frei / lh);
}

// Keeps a pointer to the caller's font, which must live as long as it is in use; later size and
// colour changes are written into it. The recorded line has no colour: that comes with FontC or
// the page's state.
void TAufbereiter::SetFont(tSchrift& schrift)
{
    FontRef = &schrift;
    schriftAnwenden();
    SetFontSize(0);
    befehlAufzeichnen("Font", std::string_view(schrift.Name), std::string_view(stilBuchstaben(schrift)),
                      int32_t(schrift.Groesse));
}

// 0 keeps the size and only applies the font again, which is needed after a change of zoom;
// nothing is recorded then.
void TAufbereiter::SetFontSize(int32_t n)
{
    if (!FontRef)
        FontRef = &Standardschrift;
    // The sign is dropped, so -12 means 12, and larger values stop at 32767. Taking the amount in
    // 64 bits keeps the smallest int32_t from overflowing.
    if (n != 0)
        FontRef->Groesse = int16_t(std::min<int64_t>(std::abs(int64_t(n)), INT16_MAX));
    schriftAnwenden();
    if (n != 0)
        befehlAufzeichnen("FontSize", int32_t(FontRef->Groesse));
}

void TAufbereiter::SetFontColor(int32_t farbe)
{
    if (!FontRef)
        FontRef = &Standardschrift;
    FontRef->Farbe = farbe;
    schriftAnwenden();
    befehlAufzeichnen("FontC", farbe);
}

void TAufbereiter::SetPenColor(int32_t farbe)
{
    stift_.Farbe = farbe;
    Surface->StiftSetzen(stift_);
    befehlAufzeichnen("PenC", farbe);
}

void TAufbereiter::SetPenStyle(int32_t stil)
{
    // A style outside the range leaves the pen as it is. The line is recorded all the same and has
    // no more effect on replay.
    if (stil >= StiftDurchgezogen && stil <= StiftInnen) {
        stift_.Stil = int16_t(stil);
        Surface->StiftSetzen(stift_);
    }
    befehlAufzeichnen("PenS", stil);
}

void TAufbereiter::SetPenWidth(int32_t breite)
{
    stift_.Breite = int16_t(std::clamp<int32_t>(breite, INT16_MIN, INT16_MAX));
    Surface->StiftSetzen(stift_);
    befehlAufzeichnen("PenPt", breite);
}

// Converted with the current vertical resolution and zoom: 0.5 mm at 300 pixels per inch are 6
// units. The record keeps millimetres, so a replay converts them anew for its own surface.
void TAufbereiter::SetPenWidthMM(double mm)
{
    stift_.Breite = int16_t(std::clamp<int32_t>(MmToDevY(mm), INT16_MIN, INT16_MAX));
    Surface->StiftSetzen(stift_);
    befehlAufzeichnen("PenMM", mm);
}

void TAufbereiter::UpdateStatus()
{
    if (Previewing)
        SeitenPanelSetzen("Seite: " + zahl(SelectedPage) + " von " + zahl(PageCount));
    // BeginOutput sets gezeigteSeite_ to 0, so the first message appears without waiting until one
    // is due.
    if (fortschrittOffen_ && (gezeigteSeite_ == 0 || FortschrittFaellig()))
        seiteMelden();
}

// With the progress window open, one call in 128 passes the mask. It also lets a cancel take
// effect while records are read and nothing is being output.
void TAufbereiter::Zwischenstand()
{
    // A record is read in well under a microsecond: asking the display
    // every time would cost more than the reading.
    if (!fortschrittOffen_ || (++zwischenstaende_ & 127) != 0 || !FortschrittFaellig())
        return;
    seiteMelden();
    if ((Printing || Recording) && Abgebrochen())
        Aborted = true;
}

void TAufbereiter::seiteMelden()
{
    gezeigteSeite_ = CurrentPage;
    FortschrittStatus("Seite " + zahl(CurrentPage) + " wird aufbereitet");
}

// Resets page, range and flags before starting the job or the composition, so a caller who wants a
// page range must set it afterwards. If the printer job does not start, Printing is false on
// return.
void TAufbereiter::BeginOutput(bool toPrinter)
{
    seitenmassVergessen();
    // A printout from the preview keeps its window and document name. For a new report,
    // Dokumentname serves once and is cleared, and without it the title is used.
    if (!DruckAusVorschau()) {
        FensterSchliessen();
        dokument_ = Dokumentname.empty() ? Title : Dokumentname;
        Dokumentname.clear();
    }
    Printing = toPrinter;
    Recording = false;
    Previewing = false;
    Replaying = false;
    StartTime = std::chrono::system_clock::now();
    CurrentPage = 1;
    SelectedPage = 0;
    PageCount = 0;
    FromPage = 0;
    ToPage = 0;
    Aborted = false;
    DruckbereichVerbergen();
    Landscape = umgebung_.Drucker && umgebung_.Drucker->Querformat();
    if (!FontRef)
        FontRef = &Standardschrift;
    if (toPrinter)
        StartPrinterJob();
    else
        StartScreenComposition();
    // Must follow the start of the job or composition, which sets surface, resolution and zoom. In
    // a composition this also brings the font into the journal.
    SetFont(*FontRef);
    MeasurePage();
    ClearPage();
    // The progress range is the page height in millimetres, matching the y that GoXY reports.
    FortschrittStarten("Ausgabe: " + AnsiNachUtf8(Title), GanzerTeil(DevToMmY(PageHeightDev)), true);
    fortschrittOffen_ = true;
    gezeigteSeite_ = 0;
    UpdateStatus();
}

// Ends a job, a composition or a replay. After an abort the job is first cancelled and then ended
// as well; the printout is closed here only if this job opened it.
void TAufbereiter::EndOutput()
{
    seitenmassVergessen();
    if (Printing && umgebung_.Drucker) {
        if (Aborted)
            umgebung_.Drucker->JobAbbrechen();
        umgebung_.Drucker->JobBeenden();
        if (eigenerAusdruck_) {
            eigenerAusdruck_ = false;
            ausdruckBeenden();
        }
    }
    if (fortschrittOffen_) {
        FortschrittSchliessen();
        fortschrittOffen_ = false;
    }
    UpdateStatus();
    Printing = false;
    flaecheSetzen(umgebung_.Vorschau);
    if (Recording) {
        // Cleared first because ShowPage calls EndOutput again; that inner call then finds nothing
        // recorded and the recursion stops.
        Recording = false;
        PreparePreview();
        ShowPage();
    }
}

// Opens printout, job and surface in this order. Whatever fails, the steps already taken are
// undone and Printing goes back to false, which is how callers learn of it.
void TAufbereiter::StartPrinterJob()
{
    seitenmassVergessen();
    Printing = true;
    Druckerdienst* d = umgebung_.Drucker;
    // A report printed at once is a printout of its own; from the preview
    // the printout is open already.
    auto misslungen = [this] {
        Printing = false;
        if (eigenerAusdruck_) {
            eigenerAusdruck_ = false;
            ausdruckBeenden();
        }
        flaecheSetzen(umgebung_.Vorschau);
    };
    if (d && !ausdruckOffen_) {
        if (!ausdruckBeginnen()) {
            misslungen();
            return;
        }
        eigenerAusdruck_ = true;
    }
    if (!d || !d->JobBeginnen(Title)) {
        misslungen();
        return;
    }
    int rx = 0, ry = 0;
    // The job is already running here, so it is cancelled before giving up. Resolutions of 0 are
    // refused because later conversions divide by them.
    if (!d->JobFlaeche() || !d->Aufloesung(rx, ry) || rx <= 0 || ry <= 0) {
        d->JobAbbrechen();
        misslungen();
        return;
    }
    ResolutionX = PrinterResolutionX = rx;
    ResolutionY = PrinterResolutionY = ry;
    ZoomX = ZoomY = 1.0;
    flaecheSetzen(d->JobFlaeche());
    // The values are unchanged, but the call sets the origin for the new job.
    Margins(MarginLeft, MarginTop, MarginRight, MarginBottom);
    GoXY(0, 0);
}

// Composes in the printer's resolution at zoom 1, so that lines and pages break as on paper;
// without a usable printer 300 pixels per inch are taken.
void TAufbereiter::StartScreenComposition()
{
    seitenmassVergessen();
    Recording = true;
    int rx = 0, ry = 0;
    if (!umgebung_.Drucker || !umgebung_.Drucker->Aufloesung(rx, ry) || rx <= 0 || ry <= 0)
        rx = ry = 300;
    ResolutionX = PrinterResolutionX = rx;
    ResolutionY = PrinterResolutionY = ry;
    ZoomX = ZoomY = 1.0;
    flaecheSetzen(umgebung_.TempPrn);
    // This first recorded line creates the journal and the entry for page 1, in which the Margins
    // call below then notes its values.
    GoXY(0, 0);
    CurrentPage = 1;
    PageCount = 1;
    Margins(MarginLeft, MarginTop, MarginRight, MarginBottom);
}

// Goes to page 1 without a range and switches to the window. A caller who wants another page sets
// SelectedPage afterwards and calls ShowPage.
void TAufbereiter::PreparePreview()
{
    seitenmassVergessen();
    SelectedPage = 1;
    CurrentPage = 1;
    FromPage = 0;
    ToPage = 0;
    Previewing = true;
    Aborted = false;
    FensterFreigeben(true);
    ResolutionX = umgebung_.Vorschau->AufloesungX();
    ResolutionY = umgebung_.Vorschau->AufloesungY();
    int32_t pb = 0, ph = 0;
    if (!umgebung_.Drucker || !umgebung_.Drucker->Seitengroesse(pb, ph)) {
        pb = RoundAway(PrinterResolutionX * 100.0 / 25.4);
        ph = RoundAway(PrinterResolutionY * 100.0 / 25.4);
    }
    if (PrinterResolutionX > 0 && PrinterResolutionY > 0) {
        // Scales the printed page to the screen: 2480 units at 300 pixels per inch become 793.6 at
        // 96.
        PageWidthScreen = double(pb) * ResolutionX / PrinterResolutionX;
        PageHeightScreen = double(ph) * ResolutionY / PrinterResolutionY;
    }
    // Resolution and zoom are in place before flaecheSetzen, which sizes the font by them.
    ZoomX = ZoomY = Zoom;
    flaecheSetzen(umgebung_.Vorschau);
    Replaying = false;
    ClearPage();
    VorschauZeigen();
}

// Replays the journal for the selected page in the preview, or for the page range when printing.
// It finishes with EndOutput, so when printing it also completes the job.
void TAufbereiter::ShowPage()
{
    if (!journal_)
        return;
    // Start at the "ff" line that opens the wanted page: the page filter
    // would ignore every line before it anyway.
    int32_t ziel = SelectedPage > 0 ? SelectedPage : FromPage;
    int64_t stelle = 0;
    int32_t seite = 1;
    // For page 3 the entry with index 2 is used and counting starts at 2, because the "ff" read
    // first raises it to 3. Pages 0 and 1 and those without an entry are read from the beginning.
    if (ziel >= 2 && std::size_t(ziel - 1) < seiten_.size()) {
        stelle = seiten_[std::size_t(ziel - 1)].Stelle;
        seite = ziel - 1;
    }
    if (journal_->LesenAb(stelle)) {
        CurrentPage = seite;
        // Every page drawn starts with its own state: page 1 here, each
        // later one at the "ff" that opens it (FormFeed).
        journalLesen_ = true;
        if (stelle == 0 && seiteWirdGezeichnet(1))
            seiteEinrichten(1);
        std::string zeile;
        while (journal_->ZeileLesen(zeile)) {
            Command(zeile);
            // The range is left only when the "ff" after its last page has been read, so that page
            // is complete.
            if ((SelectedPage > 0 && CurrentPage > SelectedPage) || (ToPage > 0 && CurrentPage > ToPage) || Aborted)
                break;
        }
        journalLesen_ = false;
    }
    EndOutput();
}

// In the preview the page list is emptied too, since the following replay fills it again and would
// otherwise double it.
void TAufbereiter::ClearPage()
{
    if (Previewing) {
        umgebung_.Vorschau->Leeren();
        seitenliste_.clear();
        CurrentPage = 1;
    }
    TextBox = {};
    PosXmm = PosYmm = 0;
    PosX = PosY = 0;
    Surface->BewegeZu(0, 0);
    PendingLineFeeds = 0;
}

// Draws the current page from the list in memory without reading the journal. Replaying keeps the
// commands from adding themselves to the list that is being walked.
void TAufbereiter::RedrawPage()
{
    Replaying = true;
    // Command ignores lines in the preview unless both page numbers agree.
    CurrentPage = SelectedPage;
    seiteEinrichten(SelectedPage);
    umgebung_.Vorschau->Leeren();
    TextBox = {};
    GoXY(0, 0);
    // The first entry is left out: it is the "ff" that opened the page, which would count on to
    // the next one, or on page 1 the move to the origin already made above.
    for (std::size_t i = 1; i < seitenliste_.size(); ++i)
        Command(seitenliste_[i]);
    Replaying = false;
}

void TAufbereiter::SeiteZeigen(int32_t n)
{
    SelectedPage = n;
    ClearPage();
    ShowPage();
    UpdateStatus();
}

// The factor must not be 0, as positions are divided by it. The font is applied at the new zoom
// before the page is drawn again.
void TAufbereiter::ZoomAnwenden(double faktor)
{
    Zoom = ZoomX = ZoomY = faktor;
    SetFontSize(0);
    RedrawPage();
}

bool TAufbereiter::ausdruckBeginnen()
{
    // Without a printer there is nothing to open: its job fails to start.
    if (!umgebung_.Drucker)
        return true;
    ausdruckOffen_ = umgebung_.Drucker->AusdruckBeginnen(dokument_);
    return ausdruckOffen_;
}

// Does nothing when no printout is open, so the different ways out may call it freely. An open
// printout implies that there is a printer.
void TAufbereiter::ausdruckBeenden()
{
    if (!ausdruckOffen_)
        return;
    ausdruckOffen_ = false;
    umgebung_.Drucker->AusdruckBeenden();
}

// An empty result means the range can be printed. With 5 pages, from 6 and from 4 to 2 give a
// message, while 2 to 9 passes; bounds of 0 are open.
std::string TAufbereiter::DruckbereichFehler(tDruckbereich bereich, int32_t von, int32_t bis) const
{
    if (bereich != tDruckbereich::VonBis)
        return {};
    if (von > 0 && PageCount > 0 && von > PageCount)
        return "Die Auswertung hat nur " + (PageCount == 1 ? std::string("eine Seite") : zahl(PageCount) + " Seiten") +
            "; ab Seite " + zahl(von) + " gibt es nichts zu drucken.";
    if (von > 0 && bis > 0 && von > bis)
        return "Von Seite " + zahl(von) + " bis Seite " + zahl(bis) +
            " gibt es nichts zu drucken: die erste Seite des Bereichs liegt nach der letzten.";
    return {};
}

// One printout holds all copies, each as a job of its own: BeginOutput starts it and ShowPage
// replays the pages and ends it. With 0 copies nothing is printed and the preview is only built
// again.
void TAufbereiter::PrintJournal(tDruckbereich bereich, int32_t von, int32_t bis, int kopien)
{
    if (bereich == tDruckbereich::Alle)
        von = bis = 0;
    else if (bereich == tDruckbereich::AktuelleSeite)
        von = bis = SelectedPage;
    if (!DruckbereichFehler(bereich, von, bis).empty())
        return;
    // The printout begins while the window can still own a dialog (the
    // file of a printout into a file); cancelled, the preview stays as it is.
    const bool drucken = kopien > 0;
    if (drucken && !ausdruckBeginnen())
        return;
    FensterFreigeben(false);
    Previewing = false;
    // BeginOutput and PreparePreview overwrite the page shown, and BeginOutput the page count, so
    // both are put back after printing.
    const int32_t gezeigt = SelectedPage;
    const int32_t seiten = PageCount;
    druckAusVorschau_ = true;
    for (int kopie = 1; kopie <= kopien; ++kopie) {
        BeginOutput(true);
        if (!Printing) {
            // The job did not start: no further copies are tried.
            EndOutput();
            break;
        }
        // Set only now, because BeginOutput clears the range.
        FromPage = von;
        ToPage = bis;
        ShowPage();
        // EndOutput has already run inside ShowPage but leaves Aborted set, so a cancel also stops
        // the remaining copies.
        if (Aborted)
            break;
    }
    druckAusVorschau_ = false;
    PreparePreview();
    SelectedPage = gezeigt;
    PageCount = seiten;
    ShowPage();
    if (drucken)
        ausdruckBeenden();
}

// Prints the whole report once, with the open range left by BeginOutput. Afterwards the window is
// closed; only if the job does not start is the preview built again.
void TAufbereiter::AlleSeitenDrucken()
{
    if (!ausdruckBeginnen())
        return;
    FensterFreigeben(false);
    Previewing = false;
    const int32_t gezeigt = SelectedPage;
    const int32_t seiten = PageCount;
    druckAusVorschau_ = true;
    BeginOutput(true);
    if (!Printing) {
        // The job did not start: the preview stays, the report is kept.
        EndOutput();
        druckAusVorschau_ = false;
        PreparePreview();
        SelectedPage = gezeigt;
        PageCount = seiten;
        ShowPage();
        ausdruckBeenden();
        return;
    }
    ShowPage();
    druckAusVorschau_ = false;
    ausdruckBeenden();
    FensterSchliessen();
}

// The index goes with the journal, since its offsets are valid only in that file.
void TAufbereiter::JournalLoeschen()
{
    if (journal_) {
        journal_->Loeschen();
        journal_.reset();
    }
    seiten_.clear();
}

std::string TAufbereiter::JournalName() const { return journal_ ? journal_->Name() : std::string(); }
