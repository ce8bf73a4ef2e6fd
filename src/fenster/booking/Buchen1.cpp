/*
 * Lets the user browse, search, enter, change, delete and reverse the bookings of the journal. The
 * list holds only the twelve lines from listenanfang on, which follows the scroll bar; the current
 * booking lies in the journal file's Puffer, and Anzeigen fills the fields from there. A command
 * first moves or changes the record through the journal functions, then brings fields, list and
 * selection back in step with Anzeigen and synchronisieren or inSicht. While the form is in Edit,
 * browsing is held back, and OK hands the typed values on according to Modus.
 */
#include "booking/Buchen1.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

#include "accounting/Kontentabelle.h"
#include "booking/Buchung.h"
#include "booking/Buchungsdaten.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "common/Meldungen.h"
#include "common/MsgText.h"
#include "masterdata/Kal.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"
#include "records/Dms.h"

namespace {

constexpr int zeilen = 12;  // lines of the list

// Gives the text of a line edit or a combo box alike; for another kind of widget, or none, it is
// empty.
QString text(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return {};
}

// A text that AnsiBytes cannot convert comes out as an empty string, so to the booking functions
// it looks like a field left blank.
std::string ansi(const QWidget* w) { return AnsiBytes(text(w)).value_or(std::string()); }

}  // namespace

TBuchForm::TBuchForm(QWidget* eltern) : TBrowserForm(eltern, true)
{
    setObjectName(QStringLiteral("TBuchForm"));
    setWindowTitle(QStringLiteral("Buchung"));
    auto* haupt = static_cast<QVBoxLayout*>(layout());

    // The calculator button in the command bar, and behind "&Löschen" the
    // reversal, the way to correct a booking of a closed period.
    SpeedButton6 = Werkzeugknopf(this, "SpeedButton6", QStringLiteral("&Rechner"), QStringLiteral("Taschenrechner"));
    btstorno = new QPushButton(QStringLiteral("S&tornieren"), this);
    btstorno->setObjectName(QStringLiteral("btstorno"));
    btstorno->setAutoDefault(false);
    btstorno->setToolTip(QStringLiteral("Die Gegenbuchung der gewählten Buchung erfassen"));
    // The command bar is the first item of the base form's layout. The positions are looked up at
    // each insertion, since the first one shifts the buttons behind it. The calculator goes before
    // the item that precedes btZurueck, not directly before btZurueck.
    if (auto* leiste = qobject_cast<QHBoxLayout*>(haupt->itemAt(0)->layout())) {
        leiste->insertWidget(leiste->indexOf(btloe) + 1, btstorno);
        leiste->insertWidget(leiste->indexOf(btZurueck) - 1, SpeedButton6);
    }

    // The list: a column header, twelve lines, the scroll bar beside them.
    const int index = haupt->indexOf(AusBild);
    haupt->removeWidget(AusBild);
    auto* listenbereich = new QWidget(this);
    auto* raster = new QGridLayout(listenbereich);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setSpacing(0);
    Header1 = new QHeaderView(Qt::Horizontal, listenbereich);
    Header1->setObjectName(QStringLiteral("Header1"));
    // The model has no rows and serves only to give the header its titles. Its seven columns have
    // to match BuchungsSpalten, by which kopfAusrichten sizes the sections.
    auto* titel = new QStandardItemModel(0, 7, Header1);
    const QStringList spalten = {QStringLiteral(" Nummer"),      QStringLiteral("Datum   "),
                                 QStringLiteral("Beleg "),       QStringLiteral("Soll     "),
                                 QStringLiteral("Haben     "),   QStringLiteral("Text                     "),
                                 QStringLiteral("       Betrag")};
    titel->setHorizontalHeaderLabels(spalten);
    Header1->setModel(titel);
    // The user cannot drag the sections: their widths are computed from the character columns of
    // the list, and a moved border would part the titles from their columns.
    Header1->setSectionResizeMode(QHeaderView::Fixed);
    Header1->setSectionsClickable(false);
    Header1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Header1->setFont(AusBild->font());
    Header1->setFixedHeight(QFontMetrics(AusBild->font()).height() + 8);
    // The list's own bars stay off, because the list never holds more than the visible lines;
    // BildScroll runs over the whole journal instead.
    AusBild->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AusBild->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Counts 14 pixels for a line: 12 * 14 = 168, plus the frame above and below and 2 to spare.
    // Another line height or another value of zeilen has to agree with this, or lines are cut off.
    AusBild->setFixedHeight(zeilen * 14 + 2 * AusBild->frameWidth() + 2);
    AusBild->setMinimumWidth(625);
    BildScroll = new QScrollBar(Qt::Vertical, listenbereich);
    BildScroll->setObjectName(QStringLiteral("BildScroll"));
    BildScroll->setPageStep(zeilen);
    BildScroll->setRange(0, 0);
    // The bar takes no focus, so the arrow and page keys keep going to the list, where eventFilter
    // handles them.
    BildScroll->setFocusPolicy(Qt::NoFocus);
    raster->addWidget(Header1, 0, 0);
    raster->addWidget(AusBild, 1, 0);
    raster->addWidget(BildScroll, 1, 1);
    listenbereich->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    haupt->insertWidget(index, listenbereich);

    // The edit area.
    auto* e = new QGridLayout(Eingabe);
    e->setContentsMargins(0, 6, 0, 0);
    auto beschriftung = [this](const QString& t, QWidget* w) {
        auto* l = new QLabel(t, Eingabe);
        l->setBuddy(w);
        return l;
    };
    auto mitKnopf = [](QWidget* w, QToolButton* b) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w);
        h->addWidget(b);
        return h;
    };
    // The two label pointers are passed by reference, so the call fills the form's members. The
    // name on the left takes the spare width and the amount stays at the right edge.
    auto panel = [this](const char* name, QLabel*& links, QLabel*& rechts, const char* n1, const char* n2) {
        auto* f = new QFrame(Eingabe);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Sunken);
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(4, 1, 4, 1);
        links = new QLabel(f);
        links->setObjectName(QString::fromLatin1(n1));
        rechts = new QLabel(f);
        rechts->setObjectName(QString::fromLatin1(n2));
        rechts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(links, 1);
        h->addWidget(rechts);
        return f;
    };
    // The leading :: is needed: inside the class the plain name means the member Pflicht(bool),
    // which switches the fields and returns nothing.
    edKey = Eingabefeld(Eingabe, "edKey", ::Pflicht(faBuchungsdatum), 10);
    QFont fett = edKey->font();
    fett.setBold(true);
    edKey->setFont(fett);
    SpeedButton1 = Feldknopf(edKey, "SpeedButton1", QStringLiteral("Datum auswählen"), QStringLiteral("..."));
    // The document number takes 6 typed characters and is shown whole as
    // the journal holds it (8) or as the header's counter proposes it (up
    // to 10 digits, which the field then refuses as too long to store).
    edBel = Eingabefeld(Eingabe, "edBel", faKennung, 6, feld::buchung::BelegLaenge - 1);
    SpeedButton2 = Feldknopf(edBel, "SpeedButton2", QStringLiteral("automatische Belegnummer"), QStringLiteral("#"));
    edMwstC = Auswahlfeld(Eingabe, "edMwstC", faMwstCode, 3, feld::buchung::MwstCodeLaenge - 1);
    lbMwstC = new QLabel(QStringLiteral("&MWSt-Code"), Eingabe);
    lbMwstC->setObjectName(QStringLiteral("lbMwstC"));
    lbMwstC->setBuddy(edMwstC);
    edSKonto = Eingabefeld(Eingabe, "edSKonto", faKonto, 10, feld::buchung::KontoLaenge - 1);
    SpeedButton3 = Feldknopf(edSKonto, "SpeedButton3", QStringLiteral("Konto auswählen"), QStringLiteral("..."));
    edHKonto = Eingabefeld(Eingabe, "edHKonto", faKonto, 10, feld::buchung::KontoLaenge - 1);
    SpeedButton4 = Feldknopf(edHKonto, "SpeedButton4", QStringLiteral("Konto auswählen"), QStringLiteral("..."));
    edBetrag = Eingabefeld(Eingabe, "edBetrag", faBetragNichtNull, 13, 0);
    edBetrag->setAlignment(Qt::AlignRight);
    // F4 in the text edits the standard texts; Alt+Down opens their list.
    // 42 characters typed; the journal holds 54, and an imported text of
    // that length is shown and kept whole.
    edText = Auswahlfeld(Eingabe, "edText", ::Pflicht(faText), 42, feld::buchung::TextLaenge - 1);
    SpeedButton5 = Feldknopf(edText, "SpeedButton5", QStringLiteral("Vorgabetext erfassen"), QStringLiteral("..."));
    QFrame* sollPanel = panel("SollPanel", lbSKonto, lbSSaldo, "lbSKonto", "lbSSaldo");
    QFrame* habenPanel = panel("HabenPanel", lbHKonto, lbHSaldo, "lbHKonto", "lbHSaldo");
    Sammelpanel = panel("Sammelpanel", lbSammel, lbSammelBetr, "lbSammel", "lbSammelBetr");
    Sammelpanel->setAutoFillBackground(true);
    QPalette gelb = Sammelpanel->palette();
    gelb.setColor(QPalette::Window, QColor(255, 255, 0));
    Sammelpanel->setPalette(gelb);
    // Hidden until restAnzeigen finds an open remainder.
    Sammelpanel->hide();

    // The labels' letters differ from the command bar's ("&Dupliz.",
    // "&Suchen"): a letter taken twice would do neither.
    e->addWidget(beschriftung(QStringLiteral("Dat&um"), edKey), 0, 0);
    e->addLayout(mitKnopf(edKey, SpeedButton1), 0, 1);
    e->addWidget(beschriftung(QStringLiteral("&Beleg"), edBel), 0, 2);
    e->addLayout(mitKnopf(edBel, SpeedButton2), 0, 3);
    e->addWidget(lbMwstC, 0, 4);
    e->addWidget(edMwstC, 0, 5);
    e->addWidget(beschriftung(QStringLiteral("S&oll-Konto"), edSKonto), 1, 0);
    e->addLayout(mitKnopf(edSKonto, SpeedButton3), 1, 1);
    e->addWidget(sollPanel, 1, 2, 1, 4);
    e->addWidget(beschriftung(QStringLiteral("&Haben-Konto"), edHKonto), 2, 0);
    e->addLayout(mitKnopf(edHKonto, SpeedButton4), 2, 1);
    e->addWidget(habenPanel, 2, 2, 1, 4);
    e->addWidget(beschriftung(QStringLiteral("Betra&g"), edBetrag), 3, 0);
    e->addWidget(edBetrag, 3, 1);
    e->addWidget(Sammelpanel, 3, 2, 1, 4);
    e->addWidget(beschriftung(QStringLiteral("Te&xt"), edText), 4, 0);
    e->addLayout(mitKnopf(edText, SpeedButton5), 4, 1, 1, 5);
    e->setColumnStretch(1, 1);
    e->setColumnStretch(5, 1);
    // The tab order runs through the seven fields in the order of entry and ends in the text,
    // where Enter confirms the booking.
    setTabOrder(edKey, edBel);
    setTabOrder(edBel, edMwstC);
    setTabOrder(edMwstC, edSKonto);
    setTabOrder(edSKonto, edHKonto);
    setTabOrder(edHKonto, edBetrag);
    setTabOrder(edBetrag, edText);
    kopfAusrichten();
    Fertigstellen();
    // In an editable combo box the inner line edit gets the keys and the focus events, so the
    // filter must sit there; eventFilter then goes from it back to the combo box.
    for (QComboBox* c : {edMwstC, edText})
        c->lineEdit()->installEventFilter(this);
    AusBild->installEventFilter(this);

    // From here on a change of the bar's value reloads the list through BildScrollChange. Code
    // that sets the bar and refills the list itself blocks the signal, or the work would be done
    // twice and the current booking could move.
    connect(BildScroll, &QScrollBar::valueChanged, this, &TBuchForm::BildScrollChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TBuchForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TBuchForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(edSKonto); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton3Click(edHKonto); });
    connect(SpeedButton5, &QToolButton::clicked, this, &TBuchForm::SpeedButton5Click);
    // F4 works through the button's click, so it does nothing while SpeedButton5 is disabled.
    textTaste = new QShortcut(QKeySequence(Qt::Key_F4), this);
    textTaste->setContext(Qt::WindowShortcut);
    connect(textTaste, &QShortcut::activated, SpeedButton5, &QToolButton::click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TBuchForm::SpeedButton6Click);
    connect(btstorno, &QPushButton::clicked, this, &TBuchForm::btstornoClick);

    // The standard texts.
    edText->addItems(TextdateiLaden(QStringLiteral("Vorgtext.txt")));
    edText->model()->sort(0);
    HilfeTaste(this, 1020);
    resize(std::max(760, sizeHint().width()), sizeHint().height());
}

tDmsDatei& TBuchForm::Datei() { return JouDatei[JouHaupt]; }

// floor drops the time of day, so the line is built against the whole day.
QString TBuchForm::Zeile(const uint8_t* satz) const
{
    return AnsiText(BuchungsZeile(tBuchung::Lesen(satz), std::floor(Heute())));
}

int32_t TBuchForm::anzahl() const { return JournalAnzahl(); }

int32_t TBuchForm::aktuell() const { return JournalIndex(); }

// Fits the bar to the number of bookings: 40 give the range 0 to 28, 12 or fewer give 0 to 0. A
// smaller range can pull the bar's value down, so listenanfang is read back from it. The signal is
// blocked; refilling the list is left to the caller.
void TBuchForm::bereichSetzen()
{
    QSignalBlocker sperre(BildScroll);
    BildScroll->setRange(0, std::max(0, anzahl() - zeilen));
    listenanfang = BildScroll->value();
}

// Replaces all lines of the list and returns the code of the read, which the caller reports.
// Clearing also loses the selected row, so a call of ZeileWaehlen has to follow at some point.
int16_t TBuchForm::listeFuellen()
{
    QSignalBlocker sperre(AusBild);
    AusBild->clear();
    std::vector<std::string> zeilentexte;
    const int16_t r = JournalZeilen(listenanfang, zeilen, zeilentexte);
    QStringList texte;
    for (const std::string& t : zeilentexte)
        texte << AnsiText(t);
    AusBild->addItems(texte);
    return r;
}

// Scrolls no further than needed to show the current booking: with listenanfang 0 and booking 15
// the start becomes 15 - 11 = 4 and the booking stands in the last line. The list is read again
// only if the start moved or the list is empty, so after a change to the records inSicht is the
// one to call.
void TBuchForm::synchronisieren()
{
    const int32_t i = aktuell();
    int32_t start = listenanfang;
    if (start > i)
        start = i;
    if (start + zeilen - 1 < i)
        start = i - (zeilen - 1);
    // Relies on the bar's range fitting the journal; it is not renewed here.
    start = std::clamp(start, 0, BildScroll->maximum());
    if (start != listenanfang || AusBild->count() == 0) {
        QSignalBlocker sperre(BildScroll);
        BildScroll->setValue(start);
        listenanfang = start;
        BuchungMelden(listeFuellen());
    }
    // An empty journal has no line to select, hence -1.
    ZeileWaehlen(anzahl() > 0 ? int(i - listenanfang) : -1);
}

// For use after a booking was stored, deleted or reversed. The range is renewed because the count
// may differ, and the list is read again even if the start stays, because the lines' contents may
// have changed.
void TBuchForm::inSicht()
{
    bereichSetzen();
    const int32_t i = aktuell();
    int32_t start = listenanfang;
    if (i < start)
        start = i;
    else if (i >= start + zeilen)
        start = i - (zeilen - 1);
    start = std::clamp(start, 0, BildScroll->maximum());
    {
        QSignalBlocker sperre(BildScroll);
        BildScroll->setValue(start);
    }
    listenanfang = start;
    BuchungMelden(listeFuellen());
    ZeileWaehlen(int(i - listenanfang));
}

void TBuchForm::kopfAusrichten()
{
    // The list draws a line from the item's left edge plus the margin of
    // the item views' text (the style's focus frame margin and one pixel),
    // each character as wide as the next; the header draws a title from its
    // section's left edge plus the label margin. A section begins where its
    // title's first character then stands over the column's first character,
    // and the last one reaches the list's right edge.
    const double zeichen = QFontMetricsF(AusBild->font()).horizontalAdvance(QLatin1Char('0'));
    const double anfang =
        AusBild->frameWidth() + AusBild->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AusBild) + 1;
    QStyleOptionHeader option;
    option.initFrom(Header1);
    option.rect = QRect(0, 0, 400, Header1->height());
    // The label margin is measured on a made-up section 400 pixels wide, as the real widths are
    // only computed below.
    const int rand = Header1->style()->subElementRect(QStyle::SE_HeaderLabel, &option, Header1).left();
    std::array<int, BuchungsSpalten.size() + 1> grenzen{};
    // Each border is rounded from its absolute position, so rounding errors do not add up from
    // column to column. With anfang 3, a column at character 9, 7 pixels a character and a margin
    // of 4 it is 3 + 63 - 4 = 62.
    for (size_t i = 0; i < BuchungsSpalten.size(); ++i)
        grenzen[i] = int(std::lround(anfang + BuchungsSpalten[i] * zeichen)) - rand;
    // The last border depends on the width of the list, which is why eventFilter calls this again
    // on every resize.
    grenzen.back() = AusBild->width();
    // The first title stands over the first column as well: the sections
    // start that far in.
    Header1->setOffset(-grenzen[0]);
    for (size_t i = 0; i < BuchungsSpalten.size(); ++i)
        Header1->resizeSection(int(i), std::max(1, grenzen[i + 1] - grenzen[i]));
}

// Scrolling takes the current booking along: if it leaves the view, the nearest visible line
// becomes current, so the fields always belong to a line that can be seen.
void TBuchForm::BildScrollChange(int wert)
{
    listenanfang = wert;
    const int32_t i = aktuell();
    const int32_t n = anzahl();
    int16_t fehler = dmsOk;
    if (n > 0 && (i < wert || i >= wert + zeilen)) {
        const int32_t zeile = std::clamp(i - wert, 0, std::min(zeilen, n - wert) - 1);
        fehler = JournalGehe(wert + zeile);
        Anzeigen();
    }
    // The list is refilled in any case, but its code counts only if moving went well: the first
    // error is the one reported.
    if (int16_t r = listeFuellen(); fehler == dmsOk)
        fehler = r;
    BuchungMelden(fehler);
    ZeileWaehlen(int(aktuell() - listenanfang));
    if (AusBild->isEnabled())
        AusBild->setFocus();
}

// Home and End move the current booking, and the view follows. The other keys move only the view,
// and BildScrollChange then picks the current booking.
void TBuchForm::listenTaste(int taste)
{
    if (taste == Qt::Key_Home || taste == Qt::Key_End) {
        // The first or the last booking of the journal becomes current.
        const int32_t n = anzahl();
        if (n == 0)
            return;
        const int16_t r = JournalGehe(taste == Qt::Key_Home ? 0 : n - 1);
        Anzeigen();
        synchronisieren();
        BuchungMelden(r);
        return;
    }
    int ziel = listenanfang;
    const int zeile = AusBild->currentRow();
    switch (taste) {
    case Qt::Key_PageUp: ziel -= zeilen; break;
    case Qt::Key_PageDown: ziel += zeilen; break;
    case Qt::Key_Up:
        if (zeile == 0)
            --ziel;
        break;
    case Qt::Key_Down:
        if (zeile == zeilen - 1)
            ++ziel;
        break;
    default: break;
    }
    // Near the end a page is shortened: of 40 bookings, start 20 plus 12 gives 32, clamped to 28.
    // If booking 25 was current, it falls out of view and booking 28 takes its place.
    ziel = std::clamp(ziel, 0, BildScroll->maximum());
    if (ziel != listenanfang)
        BildScroll->setValue(ziel);
}

void TBuchForm::FormShow()
{
    // The end of the journal is in view, its last booking current; the
    // open remainder of a collective booking and the account table are
    // loaded. What cannot be read is reported once the window stands.
    int16_t fehler = JournalOeffnen();
    {
        QSignalBlocker sperre(BildScroll);
        BildScroll->setRange(0, std::max(0, anzahl() - zeilen));
        BildScroll->setValue(BildScroll->maximum());
    }
    listenanfang = BildScroll->value();
    if (int16_t r = listeFuellen(); fehler == dmsOk)
        fehler = r;
    synchronisieren();
    // Cleared first, so that showing the window again does not list the codes twice. Filling the
    // box can change its edit text, so Anzeigen has to come after it.
    edMwstC->clear();
    for (const std::string& code : MwstCodesAuflisten())
        edMwstC->addItem(AnsiText(code));
    Anzeigen();
    editBeenden();
    setWindowTitle(Praefix() + AnsiText(tMandant::Lesen(ManPuffer).Name));
    BuchungMelden(fehler);
}

void TBuchForm::AusBildClick()
{
    // Row -1 means that nothing is selected. In Edit a click is ignored, so that the buffer and
    // the typed fields are not replaced by another booking.
    const int zeile = AusBild->currentRow();
    if (zeile < 0 || ImEdit())
        return;
    const int16_t r = JournalGehe(listenanfang + zeile);
    Anzeigen();
    BuchungMelden(r);
}

void TBuchForm::kontoAnzeigen(QLineEdit* f, QLabel* name, QLabel* saldo)
{
    // An account that is not there leaves the panel as it was.
    std::string kontoname;
    double betrag = 0;
    const int16_t r = KontoAnzeige(ansi(f), kontoname, betrag);
    if (r == dmsOk) {
        name->setText(AnsiText(kontoname));
        saldo->setText(AnsiText(KontoSaldoText(betrag)));
    } else if (r != dmsFehlerNichtGefunden) {
        BuchungMelden(r);
    }
}

// Shows the open remainder of a collective booking, kept in Sammelrest, and hides the panel once
// it is zero.
void TBuchForm::restAnzeigen()
{
    if (IstNull(Sammelrest)) {
        Sammelpanel->hide();
        return;
    }
    lbSammel->setText(QStringLiteral("Restbetrag/Sammelbuchung:"));
    lbSammelBetr->setText(AnsiText(SammelrestText(Sammelrest)));
    Sammelpanel->show();
}

// Overwrites whatever is typed in the fields with the booking in the buffer, so it must not run
// while an entry is still wanted. The account panels come after the fields, since kontoAnzeigen
// reads the numbers from them.
void TBuchForm::Anzeigen()
{
    const tBuchung b = tBuchung::Lesen(JouDatei[JouHaupt].Puffer);
    edKey->setText(Q(DatumWandeln(b.Datum, Datumsbreite)));
    edBel->setText(AnsiText(b.Beleg));
    edMwstC->setEditText(AnsiText(b.MwstCode));
    edSKonto->setText(AnsiText(b.Soll));
    edHKonto->setText(AnsiText(b.Haben));
    edText->setEditText(AnsiText(b.Text));
    edBetrag->setText(Q(BetragFeld(b.Betrag)));
    kontoAnzeigen(edSKonto, lbSKonto, lbSSaldo);
    kontoAnzeigen(edHKonto, lbHKonto, lbHSaldo);
    restAnzeigen();
}

tBuchungsEingabe TBuchForm::eingabe() const
{
    // The values are matched by position, so their order has to stay that of tBuchungsEingabe.
    return {ansi(edKey), ansi(edBel), ansi(edMwstC), ansi(edSKonto), ansi(edHKonto), ansi(edBetrag), ansi(edText)};
}

void TBuchForm::Speichern(bool neu)
{
    // The typed values into the buffer; OK stores a booking through the
    // booking commands, which also count the header's numbers.
    uint8_t* puffer = JouDatei[JouHaupt].Puffer;
    // A new booking starts from a zeroed record, a change from the one in the buffer, so that what
    // the window does not show is carried over.
    const std::array<uint8_t, tBuchung::Laenge> leer{};
    BuchungAusEingabe(tBuchung::Lesen(neu ? leer.data() : puffer), eingabe()).Schreiben(puffer);
}

QWidget* TBuchForm::Editfeld() const { return edKey; }
QWidget* TBuchForm::Schluesselfeld() const { return edKey; }

// Changes the checks of date, text and amount only; document number, VAT code and accounts keep
// theirs in both states.
void TBuchForm::Pflicht(bool pflicht)
{
    TagSetzen(edKey, ::Pflicht(faBuchungsdatum, pflicht));
    TagSetzen(edText, ::Pflicht(faText, pflicht));
    TagSetzen(edBetrag, pflicht ? faBetragNichtNull : faBetragPositiv);
}

void TBuchForm::OptionenFreigeben(bool an)
{
    // The standard texts can be kept while browsing too: their button
    // fills no field.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        b->setEnabled(an);
}

void TBuchForm::befehleFreigeben(bool an)
{
    TBrowserForm::befehleFreigeben(an);
    // The constructor makes textTaste only after Fertigstellen, so these two pointers are tested
    // in case the call comes before they are set.
    if (btstorno)
        btstorno->setEnabled(an);
    BildScroll->setEnabled(an);
    if (textTaste)
        textTaste->setEnabled(an);
}

void TBuchForm::Leeren()
{
    // Date and accounts stay, for a series of bookings on one day.
    edBel->setText(AnsiText(Belegvorschlag()));
    edMwstC->setEditText(QString());
    edText->setEditText(QString());
    edBetrag->clear();
}

bool TBuchForm::Gespeichert() const { return BuchungGespeichert(); }

// Makes the special checks of these fields once more for OK, which may come without the cursor
// having left the field; otherwise eventFilter makes them on leaving.
void TBuchForm::Vorbereiten()
{
    for (QWidget* w : {static_cast<QWidget*>(edKey), static_cast<QWidget*>(edSKonto), static_cast<QWidget*>(edHKonto),
                       static_cast<QWidget*>(edMwstC)})
        FeldSonderPruefen(w);
}

std::vector<uint8_t>& TBuchForm::Suchvorlage() { return BuchungsSuchvorlage(); }

// A new search begins at record 0, a continued one goes on by BuchungWeitersuchen. Neither
// refreshes the window here; btweitersClick does that afterwards.
void TBuchForm::Suchen(bool weiter)
{
    Melden(weiter ? BuchungWeitersuchen() : BuchungSuchenAb(0), weiter ? tVorgang::Weitersuchen : tVorgang::Suchen);
}

// Adds to the code what the message may need, whether the journal is empty and the text searched
// for, and returns the result so that callers can stop on anything but dmsOk.
int16_t TBuchForm::Melden(int16_t code, tVorgang vorgang)
{
    return BuchungMelden(code, vorgang, JournalAnzahl() == 0, U(Suchtext));
}

void TBuchForm::btweitersClick()
{
    if (ImEdit())
        return;
    Suchen(true);
    Anzeigen();
    synchronisieren();
}

void TBuchForm::OKBtnClick()
{
    if (!ImEdit())
        return;
    // The special checks come before the general one, as on leaving a field. If a field fails,
    // nothing is stored and the form stays in Edit.
    Vorbereiten();
    if (FelderPruefen(Eingabe) != 0)
        return;
    int16_t r = dmsOk;
    // 'A' changes the current booking, while 'E' and 'D' both store a new one. 'S' stores nothing:
    // it searches with the typed values and leaves Edit whatever the outcome.
    switch (Modus()) {
    case 'A': r = BuchungAendern(eingabe()); break;
    case 'E':
    case 'D': r = BuchungEingeben(eingabe()); break;
    case 'S':
        // Kept in the member before the search, because the message of a later continued search
        // names it too.
        Suchtext = Feldtexte();
        Melden(BuchungSuchen(eingabe()), tVorgang::Suchen);
        editBeenden();
        Anzeigen();
        synchronisieren();
        return;
    default: return;
    }
    // A booking that was not stored leaves the window in Edit, the fields
    // as typed.
    if (Melden(r, tVorgang::Speichern) != dmsOk)
        return;
    // The list is brought up to date before the question, so the stored booking is already in view
    // when the user decides whether to enter another.
    inSicht();
    if (Modus() == 'E' && Boxen().FrageJaNein(Weiterfrage())) {
        editBeenden();
        bteingClick();
        // The next entry keeps the accounts, but the booking just stored may have changed their
        // balances and the open remainder. Anzeigen would not do here, as it would fill the fields
        // with the stored booking again.
        kontoAnzeigen(edSKonto, lbSKonto, lbSSaldo);
        kontoAnzeigen(edHKonto, lbHKonto, lbHSaldo);
        restAnzeigen();
        edKey->setFocus();
        return;
    }
    editBeenden();
    Anzeigen();
}

void TBuchForm::btloeClick()
{
    // Whether the booking can be deleted is settled first, so the user is not asked to confirm
    // something that is then refused.
    if (ImEdit() || Melden(BuchungLoeschbar(), tVorgang::Loeschen) != dmsOk)
        return;
    if (!Boxen().FrageOkAbbruch(MsgText(4202)))
        return;
    if (BuchungMelden(BuchungLoeschen()) == dmsOk)
        inSicht();
    // Runs after a failed deletion as well, so that the fields show what the buffer now holds.
    Anzeigen();
}

void TBuchForm::btstornoClick()
{
    // Only a stored booking can be reversed.
    if (ImEdit() || !BuchungGespeichert())
        return;
    const tBuchung b = tBuchung::Lesen(JouDatei[JouHaupt].Puffer);
    // The question is built in UTF-8, so the document number is converted from the journal's ANSI
    // text; without a number its part of the sentence is left out.
    const std::string frage = "Die Buchung vom " + DatumWandeln(b.Datum, Datumsbreite) +
        (b.Beleg.empty() ? std::string() : ", Beleg " + AnsiNachUtf8(b.Beleg)) +
        " stornieren?\nDie Gegenbuchung wird erfasst, beide Buchungen bleiben.";
    if (!Boxen().FrageJaNein(frage))
        return;
    if (BuchungMelden(BuchungStornieren()) == dmsOk)
        inSicht();
    Anzeigen();
}

// Closes the window while browsing; in Edit it only drops the entry. The journal record is then
// read again, because the buffer may hold changed values, and only after that are the fields
// filled from it.
void TBuchForm::CancelBtnClick()
{
    if (!ImEdit()) {
        done(QDialog::Rejected);
        return;
    }
    editBeenden();
    const int16_t r = JournalNeuLesen();
    Anzeigen();
    synchronisieren();
    BuchungMelden(r);
}

bool TBuchForm::eventFilter(QObject* objekt, QEvent* e)
{
    // Does not end the handling: the event passes on below, and the list still gets it.
    if (objekt == AusBild &&
        (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
        kopfAusrichten();
    if (objekt == AusBild && e->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent*>(e)->key();
        const int zeile = AusBild->currentRow();
        if (taste == Qt::Key_PageUp || taste == Qt::Key_PageDown || taste == Qt::Key_Home || taste == Qt::Key_End) {
            listenTaste(taste);
            // The key ends here; otherwise the list would also move its own selection within the
            // twelve lines.
            return true;
        }
        // At the edge the list scrolls by one under the selection; the key
        // then goes on to the list, which moves to the next booking.
        if ((taste == Qt::Key_Up && zeile == 0) || (taste == Qt::Key_Down && zeile == zeilen - 1))
            listenTaste(taste);
        return false;
    }
    // The field behind a combo box's line edit.
    QWidget* w = qobject_cast<QWidget*>(objekt);
    // Goes from the inner line edit to its combo box, since the checks and comparisons below are
    // made with the field as a whole.
    if (w && qobject_cast<QComboBox*>(w->parentWidget()) && !IstFeld(w))
        w = w->parentWidget();
    if (!w || !Eingabe->isAncestorOf(w) || !IstFeld(w))
        return TBrowserForm::eventFilter(objekt, e);
    if (e->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent*>(e)->key();
        if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
            // Enter moves on; in the text it confirms.
            if (w == edText) {
                // Enter does not take the focus away, so the check usually made on leaving has to
                // be called here before OK.
                FeldPruefen(edText);
                OKBtnClick();
            } else {
                NaechstesFeld(Eingabe, w);
            }
            // Taken out of circulation, as a dialog would otherwise answer Enter by pressing its
            // default button.
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && w->isEnabled()) {
        // The order matters: special check, general check, and only then the account panel, which
        // reads the number from the checked field.
        if (w == edKey || w == edSKonto || w == edHKonto || w == edMwstC)
            FeldSonderPruefen(w);
        FeldPruefen(w);
        if (w == edSKonto)
            kontoAnzeigen(edSKonto, lbSKonto, lbSSaldo);
        if (w == edHKonto)
            kontoAnzeigen(edHKonto, lbHKonto, lbHSaldo);
        // The event is passed on, because the field itself has to learn that it lost the focus.
        return false;
    }
    return false;
}

void TBuchForm::SpeedButton1Click()
{
    if (edKey->isEnabled())
        DatumsknopfKlick(edKey);
}

void TBuchForm::SpeedButton2Click()
{
    if (edBel->isEnabled())
        edBel->setText(QString::number(NaechsteBelegnummer()));
}

void TBuchForm::SpeedButton3Click(QLineEdit* f)
{
    // edSKonto stands for both account fields here. Which one is filled depends on f, and with it
    // the pair of labels to renew.
    if (!edSKonto->isEnabled())
        return;
    // If the typed number is not in the table, the selection is set back to the first entry.
    if (KontoNachNummer(ansi(f)) < 0)
        Kontentabelle.Auswahl = 0;
    if (KontoInFeldWaehlen(f))
        kontoAnzeigen(f, f == edSKonto ? lbSKonto : lbHKonto, f == edSKonto ? lbSSaldo : lbHSaldo);
}

void TBuchForm::SpeedButton5Click()
{
    QStringList texte;
    for (int i = 0; i < edText->count(); ++i)
        texte << edText->itemText(i);
    // Clearing the list would lose the text typed so far, so it is kept and put back. If the
    // editor is cancelled, list and text stay untouched.
    const QString jetzt = edText->currentText();
    if (Textliste().Bearbeiten(QStringLiteral("Vorgabetext erfassen"), QStringLiteral("Vorgtext.txt"), 42, texte)) {
        edText->clear();
        edText->addItems(texte);
        edText->setEditText(jetzt);
    }
}

void TBuchForm::SpeedButton6Click() { RechnerStarten(); }
