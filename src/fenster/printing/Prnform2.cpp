/*
 * The page window of a report: it shows the pages that TAufbereiter draws from its journal, and
 * prints them. The window builds its widgets in code and hands the base class the surfaces to draw
 * on; Bildanzeige then paints the kept image, so a change of page or zoom must be followed by an
 * update. Zoom runs from the list or the scroll bar through ZoomlistChange to ApplyZoom, printing
 * from btPrintClick either straight to all pages or through the range panel to PrintJournal. The
 * journal goes when the window closes, while the window object stays for the next report.
 */
#include "printing/Prnform2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "common/Ansi.h"
#include "printing/Befehle.h"
#include "printing/QtDrucker.h"
#include "printing/QtFlaeche.h"
#include "plattform/Hilfe.h"
#include "plattform/Plattform.h"

namespace {

// Dots per inch of the screen the window opens on.
int bildschirmAufloesung()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const int dpi = s ? int(std::lround(s->logicalDotsPerInchY())) : 0;
    // Without a screen, or with a resolution that rounds to 0, 96 is used, so the surfaces never
    // get a resolution of 0.
    return dpi > 0 ? dpi : 96;
}

// The pictures of the buttons, drawn here: 16 x 16 pixels.
enum class Bildart { Erste, Vorige, Naechste, Letzte, GeheZu, Drucken, Schliessen, Ok };

QIcon knopfbild(Bildart art)
{
    QPixmap bild(16, 16);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blau(0, 0, 128);
    // Fills a triangle 6 wide and 10 high with its left edge at x. For Letzte, x = 4 puts the tip
    // at 10, one pixel before the bar that starts at 11.
    auto dreieck = [&](qreal x, bool rechts) {
        QPainterPath d;
        if (rechts) {
            d.moveTo(x, 3);
            d.lineTo(x + 6, 8);
            d.lineTo(x, 13);
        } else {
            d.moveTo(x + 6, 3);
            d.lineTo(x, 8);
            d.lineTo(x + 6, 13);
        }
        d.closeSubpath();
        p.fillPath(d, blau);
    };
    switch (art) {
    case Bildart::Erste:
        p.fillRect(QRectF(3, 3, 2, 10), blau);
        dreieck(6, false);
        break;
    case Bildart::Vorige: dreieck(5, false); break;
    case Bildart::Naechste: dreieck(5, true); break;
    case Bildart::Letzte:
        dreieck(4, true);
        p.fillRect(QRectF(11, 3, 2, 10), blau);
        break;
    case Bildart::GeheZu:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        // The half coordinates put a pen of width 1 on whole pixels: a line at 1.5 covers 1 to 2.
        // On whole coordinates antialiasing would smear it over two pixels.
        p.drawRect(QRectF(1.5, 1.5, 9, 12));
        dreieck(9, true);
        break;
    case Bildart::Drucken:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        // Painted from back to front: the sheet going in, the grey body, then the sheet coming
        // out, which covers part of the body from 10.5 down.
        p.drawRect(QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(1.5, 7.5, 13, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case Bildart::Schliessen:
        p.setPen(QPen(QColor(160, 0, 0), 2.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Bildart::Ok:
        p.setPen(QPen(QColor(0, 128, 0), 2.5));
        p.drawLine(QPointF(3, 8), QPointF(7, 12));
        p.drawLine(QPointF(7, 12), QPointF(13, 4));
        break;
    }
    return QIcon(bild);
}

QToolButton* knopf(QWidget* eltern, const char* name, const QString& hinweis, Bildart art)
{
    auto* b = new QToolButton(eltern);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hinweis);
    b->setIcon(knopfbild(art));
    b->setAutoRaise(true);
    // A click leaves the focus where it was. btDrOkClick depends on this when it puts the focus
    // back into the panel after printing.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Shows the kept preview image.
class Bildanzeige final : public QWidget {
public:
    Bildanzeige(QWidget* eltern, const QtFlaeche& flaeche) : QWidget(eltern), flaeche_(flaeche) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, flaeche_.Bildspeicher());
    }

private:
    // Only a reference: each paint reads the image as it is at that moment, so new content needs
    // an update() and nothing else.
    const QtFlaeche& flaeche_;
};

// A field that is not a number, or one beyond [min, max], counts as 0.
int32_t zahlOderNull(const QLineEdit* feld, int32_t min, int32_t max)
{
    int64_t w = 0;
    // Both bounds are 32-bit values, so a number that was accepted fits the cast.
    return GanzzahlLesen(feld->text().toStdString(), min, max, w) ? int32_t(w) : 0;
}

}  // namespace

// The drawing surfaces and the printer service that the base class works with. They live in a
// struct of their own on the heap because they must exist before TAufbereiter is constructed, and
// members of TPrn would be made only after it.
struct TPrn::Flaechen {
    // 100 mm x 100 mm at 300 dpi until a composition measures the page.
    QtFlaeche viewer{bildschirmAufloesung(), bildschirmAufloesung(), 378, 378};
    // 100 mm at 300 dpi are 100 / 25.4 * 300 = 1181 dots; the 378 of the viewer are the same
    // length at 96 dpi.
    QtFlaeche tempPrn{300, 300, 1181, 1181, false};
    QtDruckerdienst drucker{Drucker(), true};
    // Hands out plain pointers to the members, so this object must neither move nor go while the
    // base class uses them. Moving the unique_ptr that holds it leaves the addresses as they are.
    tAufbereiterUmgebung umgebung()
    {
        tAufbereiterUmgebung u;
        u.Vorschau = &viewer;
        u.TempPrn = &tempPrn;
        u.Drucker = &drucker;
        u.NeuesJournal = [] { return std::make_unique<Journaldatei>(); };
        return u;
    }
};

// Makes the surfaces first and delegates, so that the base class can already be given pointers to
// them.
TPrn::TPrn() : TPrn(std::make_unique<Flaechen>()) {}

// Bases are initialised before members, so f->umgebung() runs before f is moved into flaechen_.
// viewer_ and tempPrn_ read flaechen_, which therefore has to be declared before them in the
// class.
TPrn::TPrn(std::unique_ptr<Flaechen> f)
    : QMainWindow(nullptr), TAufbereiter(f->umgebung()), flaechen_(std::move(f)), viewer_(&flaechen_->viewer),
      tempPrn_(&flaechen_->tempPrn)
{
    FormCreate();
}

// The body runs before the members are destroyed, so the surfaces still exist while the journal is
// deleted.
TPrn::~TPrn() { JournalLoeschen(); }

void TPrn::DruckdateiVorgeben(const QString& datei) { flaechen_->drucker.DateiVorgeben(datei); }

// Builds the window from top to bottom, then connects the signals, then sets the first zoom. The
// start values are set before the connections are made, so they trigger no handler; ApplyZoom
// comes last because it needs the page widgets.
void TPrn::FormCreate()
{
    setObjectName(QStringLiteral("Prn"));
    setWindowTitle(QStringLiteral("Seitenansicht"));
    setWindowState(Qt::WindowMaximized);
    QFont oberflaeche = font();
    oberflaeche.setPointSize(8);
    oberflaeche.setBold(true);
    // Children made from here on inherit this font; only lbFont sets family and size of its own.
    setFont(oberflaeche);
    const QColor dunkelgrau(64, 64, 64);
    QPalette grau = palette();
    grau.setColor(QPalette::Window, dunkelgrau);

    auto* mitte = new QWidget(this);
    auto* spalte = new QVBoxLayout(mitte);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    setCentralWidget(mitte);

    // Tool bar.
    TopPanel = new QWidget(mitte);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFixedHeight(26);
    auto* leiste = new QHBoxLayout(TopPanel);
    leiste->setContentsMargins(4, 1, 4, 1);
    leiste->setSpacing(2);
    btFirst = knopf(TopPanel, "btFirst", QStringLiteral("erste Seite"), Bildart::Erste);
    btPrior = knopf(TopPanel, "btPrior", QStringLiteral("vorherige Seite"), Bildart::Vorige);
    btNext = knopf(TopPanel, "btNext", QStringLiteral("nächste Seite"), Bildart::Naechste);
    btLast = knopf(TopPanel, "btLast", QStringLiteral("letzte Seite"), Bildart::Letzte);
    btGoTo = knopf(TopPanel, "btGoTo", QStringLiteral("gehe zu Seite..."), Bildart::GeheZu);
    btPrint = knopf(TopPanel, "btPrint", QStringLiteral("Drucken"), Bildart::Drucken);
    btClose = knopf(TopPanel, "btClose", QStringLiteral("Schliessen"), Bildart::Schliessen);
    // The keyboard reaches every button too.
    btFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    btPrior->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    btNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    btLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    btGoTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    btPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QToolButton* b : {btFirst, btPrior, btNext, btLast, btGoTo})
        leiste->addWidget(b);
    leiste->addSpacing(12);
    leiste->addWidget(btPrint);
    leiste->addSpacing(12);
    lbZoom = new QLabel(QStringLiteral("&Zoom:"), TopPanel);
    lbZoom->setObjectName(QStringLiteral("lbZoom"));
    Zoomlist = new QComboBox(TopPanel);
    Zoomlist->setObjectName(QStringLiteral("Zoomlist"));
    // Tab passes the list by, but a click or the accelerator of lbZoom still gives it the focus.
    Zoomlist->setFocusPolicy(Qt::ClickFocus);
    // Entry i stands for 25 + 5 * i percent, so the 26 entries run from 25% to 150%, and index 15
    // is 100%.
    for (int i = 0; i <= 25; ++i)
        Zoomlist->addItem(QStringLiteral("%1%").arg(25 + 5 * i));
    Zoomlist->setCurrentIndex(15);
    lbZoom->setBuddy(Zoomlist);
    ZoomScroll = new QScrollBar(Qt::Horizontal, TopPanel);
    ZoomScroll->setObjectName(QStringLiteral("ZoomScroll"));
    // The same range as the indexes of Zoomlist: ZoomlistChange copies the value of one control
    // straight into the other. A change to the number of entries must be made in both.
    ZoomScroll->setRange(0, 25);
    ZoomScroll->setValue(15);
    ZoomScroll->setPageStep(4);
    ZoomScroll->setSingleStep(1);
    ZoomScroll->setFixedWidth(120);
    leiste->addWidget(lbZoom);
    leiste->addWidget(Zoomlist);
    leiste->addWidget(ZoomScroll);
    leiste->addSpacing(12);
    leiste->addWidget(btClose);
    leiste->addStretch(1);
    // Never shown: the label only carries the font that becomes Standardschrift at the end of this
    // method.
    lbFont = new QLabel(QStringLiteral("Arial 10"), TopPanel);
    lbFont->setObjectName(QStringLiteral("lbFont"));
    lbFont->setFont(QFont(QStringLiteral("Arial"), 10));
    lbFont->hide();
    spalte->addWidget(TopPanel);

    // Print-range panel under the tool bar.
    drPanel = new QFrame(mitte);
    drPanel->setObjectName(QStringLiteral("drPanel"));
    drPanel->setFrameShape(QFrame::Panel);
    drPanel->setFrameShadow(QFrame::Raised);
    auto* dr = new QHBoxLayout(drPanel);
    drSeite = new QGroupBox(QStringLiteral("Druckbereich"), drPanel);
    drSeite->setObjectName(QStringLiteral("drSeite"));
    auto* gruppe = new QVBoxLayout(drSeite);
    rbAlle = new QRadioButton(QStringLiteral("&alle Seiten"), drSeite);
    rbAktuelle = new QRadioButton(QStringLiteral("a&ktuelle Seite"), drSeite);
    rbVonBis = new QRadioButton(QStringLiteral("Seite &von:                bis:"), drSeite);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    rbAktuelle->setObjectName(QStringLiteral("rbAktuelle"));
    rbVonBis->setObjectName(QStringLiteral("rbVonBis"));
    drSeiteGruppe = new QButtonGroup(drSeite);
    // btDrOkClick turns these ids into the print range: 1 is the current page, 2 is from-to, and
    // anything else means all pages.
    drSeiteGruppe->addButton(rbAlle, 0);
    drSeiteGruppe->addButton(rbAktuelle, 1);
    drSeiteGruppe->addButton(rbVonBis, 2);
    rbAlle->setChecked(true);
    // The first page field sits in the gap of the entry's text between
    // "von:" and "bis:", the last one behind it.
    edVonS = new QLineEdit(rbVonBis);
    edVonS->setObjectName(QStringLiteral("edVonS"));
    edBisS = new QLineEdit(drSeite);
    edBisS->setObjectName(QStringLiteral("edBisS"));
    // The taller of the two heights is used for the button and both fields, so that text and
    // fields sit on one line.
    const int feldhoehe = std::max(rbVonBis->sizeHint().height(), edBisS->sizeHint().height());
    rbVonBis->setFixedHeight(feldhoehe);
    for (QLineEdit* e : {edVonS, edBisS})
        e->setFixedSize(40, feldhoehe);
    // The text of a radio button starts behind its indicator and the gap after it. Added to the
    // width of the words before the gap, this gives the place of the field; the words are measured
    // without the "&", which is not drawn.
    const int textanfang = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
        style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    edVonS->move(textanfang + rbVonBis->fontMetrics().horizontalAdvance(QStringLiteral("Seite von: ")), 0);
    gruppe->addWidget(rbAlle);
    gruppe->addWidget(rbAktuelle);
    auto* vonBis = new QHBoxLayout;
    vonBis->addWidget(rbVonBis);
    vonBis->addWidget(edBisS);
    vonBis->addStretch(1);
    gruppe->addLayout(vonBis);
    dr->addWidget(drSeite);
    Label1 = new QLabel(QStringLiteral("Anzahl Ko&pien:"), drPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    edAnzahl = new QLineEdit(QStringLiteral("1"), drPanel);
    edAnzahl->setObjectName(QStringLiteral("edAnzahl"));
    edAnzahl->setFixedWidth(40);
    Label1->setBuddy(edAnzahl);
    // The panel is a small dialog: Enter in any of its fields prints, Esc
    // closes it (eventFilter).
    btDrOk = knopf(drPanel, "btDrOk", QStringLiteral("Drucken (Eingabetaste)"), Bildart::Ok);
    btDrExit = knopf(drPanel, "btDrExit", QStringLiteral("Schliessen (Esc)"), Bildart::Schliessen);
    dr->addWidget(Label1);
    dr->addWidget(edAnzahl);
    dr->addWidget(btDrOk);
    dr->addWidget(btDrExit);
    dr->addStretch(1);
    drPanel->hide();
    spalte->addWidget(drPanel);

    // The page in its scrolling area.
    ScrollBox2 = new QScrollArea(mitte);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setFrameShape(QFrame::NoFrame);
    ScrollBox2->setPalette(grau);
    ScrollBox2->viewport()->setAutoFillBackground(true);
    ScrollBox2->viewport()->setPalette(grau);
    // Made without a parent: ScrollBox2 takes it over in setWidget. Shadow and the page,
    // ScrollBox1, are siblings on it, so that one can lie behind the other.
    Seitenflaeche = new QWidget;
    Seitenflaeche->setObjectName(QStringLiteral("Seitenflaeche"));
    Seitenflaeche->setAutoFillBackground(true);
    Seitenflaeche->setPalette(grau);
    Shadow = new QFrame(Seitenflaeche);
    Shadow->setObjectName(QStringLiteral("Shadow"));
    Shadow->setAutoFillBackground(true);
    QPalette schwarz = Shadow->palette();
    schwarz.setColor(QPalette::Window, Qt::black);
    Shadow->setPalette(schwarz);
    ScrollBox1 = new QWidget(Seitenflaeche);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAutoFillBackground(true);
    QPalette weiss = ScrollBox1->palette();
    weiss.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(weiss);
    ViewerBild = new Bildanzeige(ScrollBox1, *viewer_);
    ViewerBild->setObjectName(QStringLiteral("Viewer"));
    ScrollBox2->setWidget(Seitenflaeche);
    // FormResize works out the size of the area itself; a resizable widget would be fitted by the
    // scroll area instead.
    ScrollBox2->setWidgetResizable(false);
    spalte->addWidget(ScrollBox2, 1);

    // Status bar.
    BottomPanel = new QStatusBar(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setSizeGripEnabled(false);
    SeitenPanelAnzeige = new QLabel(BottomPanel);
    SeitenPanelAnzeige->setObjectName(QStringLiteral("SeitenPanel"));
    DatumPanel = new QLabel(BottomPanel);
    DatumPanel->setObjectName(QStringLiteral("DatumPanel"));
    for (QLabel* l : {SeitenPanelAnzeige, DatumPanel}) {
        l->setFixedWidth(160);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    DatumPanel->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    BottomPanel->addWidget(SeitenPanelAnzeige);
    BottomPanel->addPermanentWidget(DatumPanel);
    setStatusBar(BottomPanel);

    connect(btFirst, &QToolButton::clicked, this, &TPrn::btFirstClick);
    connect(btPrior, &QToolButton::clicked, this, &TPrn::btPriorClick);
    connect(btNext, &QToolButton::clicked, this, &TPrn::btNextClick);
    connect(btLast, &QToolButton::clicked, this, &TPrn::btLastClick);
    connect(btGoTo, &QToolButton::clicked, this, &TPrn::btGoToClick);
    connect(btPrint, &QToolButton::clicked, this, &TPrn::btPrintClick);
    connect(btClose, &QToolButton::clicked, this, &TPrn::btCloseClick);
    connect(btDrOk, &QToolButton::clicked, this, &TPrn::btDrOkClick);
    connect(btDrExit, &QToolButton::clicked, this, &TPrn::btDrExitClick);
    connect(edVonS, &QLineEdit::textChanged, this, &TPrn::edVonSChange);
    connect(edBisS, &QLineEdit::textChanged, this, &TPrn::edVonSChange);
    // The handler is told which control the user moved, so that it sets the other one to match.
    connect(Zoomlist, &QComboBox::currentIndexChanged, this, [this] { ZoomlistChange(tZoomQuelle::Liste); });
    connect(ZoomScroll, &QScrollBar::valueChanged, this, [this] { ZoomlistChange(tZoomQuelle::Balken); });
    // The window outlives the event loop: its journal goes with the program.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { JournalLoeschen(); });
    ScrollBox2->installEventFilter(this);
    Zoomlist->installEventFilter(this);
    ZoomScroll->installEventFilter(this);
    // The filter sees a key before the field does, so Enter and Esc mean the same in each of them.
    for (QWidget* w : druckbereichFelder())
        w->installEventFilter(this);
    HilfeTaste(this, Hilfethema);
    // Boxes and dialogs asked for here belong to this window.
    NebenfensterSetzen(this);

    SeitenPanel.clear();
    // Reports start from the family and size of this label's font, Arial 10.
    const QFont& f = lbFont->font();
    Standardschrift.Name = f.family().toStdString();
    Standardschrift.Groesse = int16_t(f.pointSize());
    // The page panel at 100 % before any composition.
    ApplyZoom(1.0, tZoomQuelle::Fenster);
}

// Brings the list and the scroll bar to the same entry and applies its zoom. For Fenster, when
// neither was moved, the scroll bar's value counts, so the zoom last chosen is kept.
void TPrn::ZoomlistChange(tZoomQuelle quelle)
{
    if (quelle == tZoomQuelle::Liste) {
        // Without the blocker, setting the other control would send its own signal and come back
        // here a second time. The same holds for the list below.
        QSignalBlocker sperre(ZoomScroll);
        ZoomScroll->setValue(Zoomlist->currentIndex());
    } else {
        QSignalBlocker sperre(Zoomlist);
        Zoomlist->setCurrentIndex(ZoomScroll->value());
    }
    // Read only after both controls agree, as the list's text is the source in every case: "85%"
    // gives 85 and then the factor 0.85.
    const QString eintrag = Zoomlist->currentText();
    const int prozent = eintrag.left(eintrag.indexOf(QLatin1Char('%'))).toInt();
    ApplyZoom(prozent / 100.0, quelle);
}

// Fits the page widgets and the surface to the zoomed page, then passes the factor on to the base
// class.
void TPrn::ApplyZoom(double faktor, tZoomQuelle quelle)
{
    // A control that yields the factor already in use changes nothing. A call from the window
    // itself always goes through, because the page size may have changed while the zoom has not.
    if (quelle != tZoomQuelle::Fenster && faktor == Zoom)
        return;
    Shadow->hide();
    Zoom = ZoomX = ZoomY = faktor;
    // Cut to whole pixels, plus 3: a page 794 wide at 25% gives 198.5, so 198 + 3 = 201.
    const int hoehe = int(std::trunc(PageHeightScreen * faktor)) + 3;
    const int breite = int(std::trunc(PageWidthScreen * faktor)) + 3;
    ScrollBox1->resize(breite, hoehe);
    ViewerBild->setGeometry(0, 0, breite, hoehe);
    // The surface gets its new size before ZoomAnwenden is given the factor, and the repaint
    // follows last, so that it shows the result.
    viewer_->GroesseSetzen(breite, hoehe);
    FormResize();
    ZoomAnwenden(faktor);
    ViewerBild->update();
}

// Centres the page in the scroll area and puts the shadow behind it. Runs after each zoom and
// whenever ScrollBox2 changes its size, and goes back to the top left corner each time.
void TPrn::FormResize()
{
    Shadow->hide();
    ScrollBox2->horizontalScrollBar()->setValue(0);
    ScrollBox2->verticalScrollBar()->setValue(0);
    // With an area 1000 wide and a page of 400 this is (1000 - 400 - 10) / 2 = 295. A page larger
    // than the area would give a negative place, which its top left part could not be scrolled to,
    // so it starts at 0.
    const int links = std::max(0, (ScrollBox2->width() - ScrollBox1->width() - 10) / 2);
    const int oben = std::max(0, (ScrollBox2->height() - ScrollBox1->height()) / 2);
    ScrollBox1->move(links, oben);
    // The area under the page grows with it, so that a large page scrolls.
    const QSize sicht = ScrollBox2->viewport()->size();
    // At least as large as the visible part, else the page plus 3 pixels for the shadow: a page
    // 1500 wide at 0 gives 1503, and the scroll bar appears.
    Seitenflaeche->resize(std::max(sicht.width(), links + ScrollBox1->width() + 3),
                          std::max(sicht.height(), oben + ScrollBox1->height() + 3));
    // As large as the page but 3 pixels further right and down, so only a strip at the right and
    // the bottom stays visible; lower() keeps it behind the page.
    Shadow->setGeometry(links + 3, oben + 3, ScrollBox1->width(), ScrollBox1->height());
    Shadow->show();
    Shadow->lower();
}

void TPrn::seiteWechseln(int32_t n)
{
    SeiteZeigen(n);
    // Bildanzeige is not told when its image changes, so the repaint is asked for here.
    ViewerBild->update();
}

void TPrn::btFirstClick()
{
    if (SelectedPage != 1)
        seiteWechseln(1);
}

void TPrn::btPriorClick()
{
    if (SelectedPage > 1)
        seiteWechseln(SelectedPage - 1);
}

void TPrn::btNextClick()
{
    if (SelectedPage < PageCount)
        seiteWechseln(SelectedPage + 1);
}

void TPrn::btLastClick()
{
    // Without any page PageCount is 0, and there is no last page to go to.
    if (SelectedPage != PageCount && PageCount > 0)
        seiteWechseln(PageCount);
}

void TPrn::btGoToClick()
{
    const std::string antwort = Boxen().Eingabe("Zu welcher Seite?", "Bitte Seitenzahl eingeben", "");
    int64_t n = 0;
    // The whole 32-bit range is accepted here, so that a page outside the report is corrected
    // below instead of being refused. In a report of 5 pages, -3 becomes 1 and 99 becomes 5; an
    // answer that is no number changes nothing.
    if (!GanzzahlLesen(antwort, INT32_MIN, INT32_MAX, n))
        return;
    if (n < 1)
        n = 1;
    if (PageCount > 0 && n > PageCount)
        n = PageCount;
    if (n != SelectedPage)
        seiteWechseln(int32_t(n));
}

// The widgets of the panel that can hold the focus, in the order of the panel. FormCreate puts the
// event filter on each, so a new field belongs in this list, or Enter and Esc will not work in it.
std::array<QWidget*, 6> TPrn::druckbereichFelder() const
{
    return {rbAlle, rbAktuelle, rbVonBis, edVonS, edBisS, edAnzahl};
}

void TPrn::druckbereichZu()
{
    // Asked before hiding, because a widget that is hidden loses the focus and the answer would
    // then be lost. A focus elsewhere is left alone.
    const bool fokusDarin = drPanel->isAncestorOf(QApplication::focusWidget());
    drPanel->hide();
    if (fokusDarin)
        ScrollBox2->setFocus(Qt::OtherFocusReason);
}

// PageSelection decides whether the user chooses a range first or the whole report is printed at
// once.
void TPrn::btPrintClick()
{
    if (PageSelection) {
        drPanel->show();
        // The keyboard starts in the panel, on the range chosen.
        if (QAbstractButton* b = drSeiteGruppe->checkedButton())
            b->setFocus(Qt::OtherFocusReason);
    } else {
        AlleSeitenDrucken();
    }
}

// Called between two reports, not after a printout, so printing the same report again finds the
// entries as the user left them.
void TPrn::druckbereichZuruecksetzen()
{
    rbAlle->setChecked(true);
    {
        // Emptying the fields chooses no range.
        const QSignalBlocker von(edVonS), bis(edBisS);
        edVonS->clear();
        edBisS->clear();
    }
    edAnzahl->setText(QStringLiteral("1"));
}

// Reached from the button and, through eventFilter, from Enter in a field. The range is checked
// before anything is printed, and a message leaves the panel open for another try.
void TPrn::btDrOkClick()
{
    const int eintrag = drSeiteGruppe->checkedId();
    const tDruckbereich bereich = eintrag == 1 ? tDruckbereich::AktuelleSeite
        : eintrag == 2                         ? tDruckbereich::VonBis
                                               : tDruckbereich::Alle;
    // Read for every kind of range; empty fields simply give 0 and 0.
    const int32_t von = zahlOderNull(edVonS, INT32_MIN, INT32_MAX), bis = zahlOderNull(edBisS, INT32_MIN, INT32_MAX);
    // A range without a page of the report is said, not printed blank; the
    // panel stays open on the first page.
    if (const std::string fehler = DruckbereichFehler(bereich, von, bis); !fehler.empty()) {
        Boxen().Fehler(fehler);
        edVonS->setFocus(Qt::OtherFocusReason);
        edVonS->selectAll();
        return;
    }
    // The window is disabled while it prints, which takes the focus away:
    // it goes back to the field when the panel stays open (no copies),
    // else to the page.
    QPointer<QWidget> fokus = QApplication::focusWidget();
    // Must be known before PrintJournal, since the focus is gone afterwards. The QPointer becomes
    // null if the widget itself goes meanwhile.
    const bool fokusDarin = fokus && drPanel->isAncestorOf(fokus);
    // Page numbers have 32 bits; the copies are a 16-bit integer.
    PrintJournal(bereich, von, bis, zahlOderNull(edAnzahl, INT16_MIN, INT16_MAX));
    if (fokusDarin) {
        QWidget* ziel = drPanel->isVisible() && fokus ? fokus.data() : ScrollBox2;
        ziel->setFocus(Qt::OtherFocusReason);
    }
    ViewerBild->update();
}

void TPrn::btDrExitClick() { druckbereichZu(); }

// Serves both page fields: whoever types a page number wants that range, so the choice moves to it
// without a click.
void TPrn::edVonSChange()
{
    if (!rbVonBis->isChecked())
        rbVonBis->setChecked(true);
}

void TPrn::btCloseClick() { close(); }

// Puts the window away before the next report. Closing already deletes the journal in closeEvent,
// but a hidden window gets no such event, so the journal is deleted here as well.
void TPrn::FensterSchliessen()
{
    if (isVisible())
        close();
    JournalLoeschen();
    // A new report: its printout starts from all its pages.
    druckbereichZuruecksetzen();
}

void TPrn::DruckbereichVerbergen() { druckbereichZu(); }

void TPrn::VorschauZeigen()
{
    // Fits the window to the page just composed at the zoom in use. Done before showing, so that
    // the window does not appear with the old page size.
    ZoomlistChange(tZoomQuelle::Fenster);
    if (!isVisible()) {
        // Without a window manager a maximised window keeps its size: it
        // takes the screen's free area itself.
        if (const QScreen* s = screen())
            setGeometry(s->availableGeometry());
        showMaximized();
    }
    raise();
    // Also notes this window as the one that wants the keyboard, so that the options dialog, when
    // it closes, passes the keyboard here and not to its opener.
    FensterAktivieren(this);
}

void TPrn::SeitenPanelSetzen(const std::string& text)
{
    // The qualified name calls the base version; without it this method would call itself without
    // end.
    TAufbereiter::SeitenPanelSetzen(text);
    // The text arrives in the ANSI code page, while fromStdString expects UTF-8; umlauts would
    // come out wrong without the conversion.
    SeitenPanelAnzeige->setText(QString::fromStdString(AnsiNachUtf8(text)));
    ViewerBild->update();
}

void TPrn::FensterFreigeben(bool frei) { setEnabled(frei); }

// Every way of closing ends here: the button, Esc and the window's frame. The pages go with the
// journal, but the window is only hidden and Prn() returns the same object again.
void TPrn::closeEvent(QCloseEvent* e)
{
    JournalLoeschen();
    e->accept();
}

void TPrn::showEvent(QShowEvent* e)
{
    // Printing disables the window through FensterFreigeben; one that is shown anew can be used
    // whatever state it was left in.
    setEnabled(true);
    QMainWindow::showEvent(e);
}

// Gets the keys that the focused widget did not use. Esc in a field of the print panel does not
// arrive here, as eventFilter has taken it for the panel.
void TPrn::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

// Watches the scroll area for a new size, the zoom controls for Esc and the panel's fields for
// Enter and Esc. Returning true ends the event there; the resize is only noticed and goes on to
// its widget.
bool TPrn::eventFilter(QObject* o, QEvent* e)
{
    if (o == ScrollBox2 && e->type() == QEvent::Resize)
        FormResize();
    if ((o == Zoomlist || o == ZoomScroll) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (e->type() == QEvent::KeyPress && o->isWidgetType() && drPanel->isAncestorOf(static_cast<QWidget*>(o))) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the number pad carries KeypadModifier, so that one is ignored. With Ctrl, Alt
        // or Shift the key is not taken here.
        const bool ohneZusatz = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (ohneZusatz && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            btDrOkClick();
            return true;
        }
        if (ohneZusatz && k->key() == Qt::Key_Escape) {
            btDrExitClick();
            // Keeps the key from travelling on to keyPressEvent, where it would close the whole
            // window instead of the panel.
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// The one page window, made on first use, so the QApplication must exist by then. It is never
// deleted, which is why FormCreate ties the end of the journal to aboutToQuit instead of leaving
// it to the destructor.
TPrn& Prn()
{
    static TPrn* prn = new TPrn;
    return *prn;
}
