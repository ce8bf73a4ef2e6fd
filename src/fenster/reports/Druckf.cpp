/*
 * Builds and runs the modal options dialog that leads from a chosen report to its output. The
 * constructor makes the widgets once; each showing then passes through showEvent to FormShow,
 * which fits title, period, orientation and visible fields to the report code set beforehand.
 * Every change of a radio button ends in AusgSelekt, which redraws both picture buttons, so the
 * pictures hold no state of their own. OK works in two passes through the same handler: the first
 * checks the fields and hands them to the report core, the second composes the report and closes
 * the dialog. The orientation is shared with the printer object, read from it on showing and
 * written back on OK.
 */
#include "reports/Druckf.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "client/Mandant.h"
#include "common/Feldarten.h"
#include "common/Meldungen.h"
#include "masterdata/Kal.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"
#include "printing/Prnform2.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Druckbilder.h"

namespace {

// Both the icon size of the picture buttons and the side of the pixmaps drawn for them in
// AusgSelekt; as one value serves both, a button does not have to scale its picture.
constexpr int Bildseite = 32;

QToolButton* bildknopf(QWidget* eltern, const char* name, const QString& hinweis)
{
    auto* b = new QToolButton(eltern);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(Bildseite, Bildseite));
    b->setToolTip(hinweis);
    b->setStatusTip(hinweis);
    b->setAutoRaise(true);
    // As the picture buttons of the toolkit: the mouse's way to switch;
    // the keyboard takes the radio buttons beside it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QRadioButton* wahl(QWidget* eltern, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, eltern);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// One character outside the code page makes the whole text come back empty, which the caller
// cannot tell from an empty field. Where that difference matters, as in btnFontClick, AnsiBytes is
// called directly.
std::string ansi(const QString& text) { return AnsiBytes(text).value_or(std::string()); }

}  // namespace

TDruckf::TDruckf(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TDruckf"));
    setWindowTitle(QStringLiteral("Ausgabe"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // The window follows the size hint of its contents and cannot be resized by hand. That is what
    // lets it shrink or grow when FormShow hides or shows the panel and its rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);

    // The title panel.
    lbDruckListe = new QLabel(this);
    lbDruckListe->setObjectName(QStringLiteral("lbDruckListe"));
    QFont titel(QStringLiteral("Arial"));
    titel.setPixelSize(19);
    titel.setBold(true);
    lbDruckListe->setFont(titel);
    lbDruckListe->setAlignment(Qt::AlignCenter);
    lbDruckListe->setFrameShape(QFrame::StyledPanel);
    lbDruckListe->setFrameShadow(QFrame::Sunken);
    lbDruckListe->setMinimumHeight(44);
    lbDruckListe->setMargin(6);
    layout->addWidget(lbDruckListe);
    lbZeitraum = new QLabel(this);
    lbZeitraum->setObjectName(QStringLiteral("lbZeitraum"));
    QFont zeitraum = lbZeitraum->font();
    zeitraum.setBold(true);
    zeitraum.setPointSizeF(zeitraum.pointSizeF() * 1.25);
    lbZeitraum->setFont(zeitraum);
    lbZeitraum->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbZeitraum);

    // The picture and the selection panel share one place: one of them is
    // shown.
    auto* mitte = new QGridLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Berichtsbild(176, 132));
    Image1->setAlignment(Qt::AlignCenter);
    mitte->addWidget(Image1, 0, 0);

    Panel1 = new QGroupBox(QStringLiteral("Auswahl"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* raster = new QGridLayout(Panel1);
    raster->setHorizontalSpacing(6);
    raster->setVerticalSpacing(8);
    // The buddy receives the focus when the letter after & in the text is pressed with Alt. The
    // pointer is taken at the call, so a field has to be created before its label.
    auto label = [this](const char* name, const QString& text, QWidget* feld) {
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(feld);
        return l;
    };
    // The event filter is what brings a field to plausifeld when it loses the focus; an input made
    // without this helper, such as the combo box edKat, gets no check on leaving it.
    auto feld = [this](const char* name, int tag, int laenge) {
        QLineEdit* e = Eingabefeld(Panel1, name, tag, laenge);
        e->installEventFilter(this);
        return e;
    };
    // Measured with the dialog's own font: a full date such as 31.12.2000 has ten characters, the
    // sample has eleven, and 16 pixels come on top. The account fields take the same width so that
    // the columns line up.
    const int feldbreite = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    edvonDat = feld("edvonDat", faDatum, 10);
    edvonDat->setFixedWidth(feldbreite);
    btVon = Datumsknopf(edvonDat, "btVon");
    edbisdat = feld("edbisdat", faDatum, 10);
    edbisdat->setFixedWidth(feldbreite);
    BtBis = Datumsknopf(edbisdat, "BtBis");
    lbVonDat = label("lbVonDat", QStringLiteral("Datum &von:"), edvonDat);
    lbBisDat = label("lbBisDat", QStringLiteral("&bis:"), edbisdat);
    edVonKonto = feld("edVonKonto", faKeine, 10);
    edVonKonto->setFixedWidth(feldbreite);
    edBisKonto = feld("edBisKonto", faKeine, 10);
    edBisKonto->setFixedWidth(feldbreite);
    lbVonKonto = label("lbVonKonto", QStringLiteral("&Konto von:"), edVonKonto);
    lbBisKonto = label("lbBisKonto", QStringLiteral("b&is:"), edBisKonto);
    edKat = new QComboBox(Panel1);
    edKat->setObjectName(QStringLiteral("edKat"));
    // The order of the entries counts: OKBtnClick hands on the index as Kategorie, so "alle
    // Kategorien" is 0 and "Hilfskonten" is 3. A new entry in between would shift the numbers
    // after it.
    edKat->addItems({QStringLiteral("alle Kategorien"), QStringLiteral("Bilanzkonten"), QStringLiteral("Erfolgskonten"),
                     QStringLiteral("Hilfskonten")});
    lbKat = label("lbKat", QStringLiteral("Ka&tegorie:"), edKat);
    ednurtext = feld("ednurtext", faText, 25);
    lbNurText = label("lbNurText", QStringLiteral("&Nur mit Text:"), ednurtext);

    raster->addWidget(lbVonDat, 0, 0);
    raster->addWidget(edvonDat, 0, 1);
    raster->addWidget(btVon, 0, 2);
    raster->addItem(new QSpacerItem(16, 0), 0, 3);
    raster->addWidget(lbBisDat, 0, 4);
    raster->addWidget(edbisdat, 0, 5);
    raster->addWidget(BtBis, 0, 6);
    raster->addWidget(lbVonKonto, 1, 0);
    raster->addWidget(edVonKonto, 1, 1);
    raster->addWidget(lbBisKonto, 1, 4);
    raster->addWidget(edBisKonto, 1, 5);
    raster->addWidget(lbKat, 2, 0);
    raster->addWidget(edKat, 2, 1, 1, 6);
    raster->addWidget(lbNurText, 3, 0);
    raster->addWidget(ednurtext, 3, 1, 1, 6);
    raster->setColumnStretch(6, 1);
    mitte->addWidget(Panel1, 0, 0);
    layout->addLayout(mitte);

    // Output and orientation, each with its picture, and beside them the
    // font and the printer.
    auto* unten = new QHBoxLayout;
    Ausgabe = new QGroupBox(QStringLiteral("&Ausgabe"), this);
    Ausgabe->setObjectName(QStringLiteral("Ausgabe"));
    rbBildschirm = wahl(Ausgabe, "rbBildschirm", QStringLiteral("Bildschirm"));
    rbDrucker = wahl(Ausgabe, "rbDrucker", QStringLiteral("Drucker"));
    // The group gives one signal for both buttons. The ids play no part in the handler below,
    // which reads the state from the buttons themselves.
    AusgabeGruppe = new QButtonGroup(this);
    AusgabeGruppe->addButton(rbBildschirm, 0);
    AusgabeGruppe->addButton(rbDrucker, 1);
    // Checked before the signals are connected, so no picture is drawn yet; the call of AusgSelekt
    // at the end of the constructor does that.
    rbBildschirm->setChecked(true);
    AusgBild = bildknopf(Ausgabe, "AusgBild", QStringLiteral("Bildschirm oder Drucker"));
    auto* ausgabeLayout = new QGridLayout(Ausgabe);
    ausgabeLayout->addWidget(rbBildschirm, 0, 0);
    ausgabeLayout->addWidget(rbDrucker, 1, 0);
    ausgabeLayout->addWidget(AusgBild, 0, 1, 2, 1, Qt::AlignCenter);
    ausgabeLayout->setColumnStretch(0, 1);

    DruckFormat = new QGroupBox(QStringLiteral("&Format"), this);
    DruckFormat->setObjectName(QStringLiteral("DruckFormat"));
    rbHoch = wahl(DruckFormat, "rbHoch", QStringLiteral("Hoch"));
    rbQuer = wahl(DruckFormat, "rbQuer", QStringLiteral("Quer"));
    DruckFormatGruppe = new QButtonGroup(this);
    DruckFormatGruppe->addButton(rbHoch, 0);
    DruckFormatGruppe->addButton(rbQuer, 1);
    rbHoch->setChecked(true);
    Druckbild = bildknopf(DruckFormat, "Druckbild", QStringLiteral("Hochformat oder Querformat"));
    auto* formatLayout = new QGridLayout(DruckFormat);
    formatLayout->addWidget(rbHoch, 0, 0);
    formatLayout->addWidget(rbQuer, 1, 0);
    formatLayout->addWidget(Druckbild, 0, 1, 2, 1, Qt::AlignCenter);
    formatLayout->setColumnStretch(0, 1);

    auto* knoepfe = new QVBoxLayout;
    btnFont = new QPushButton(QStringLiteral("&Schrift auswählen..."), this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnFont->setAutoDefault(false);
    btnDrucker = new QPushButton(QStringLiteral("&Drucker einrichten..."), this);
    btnDrucker->setObjectName(QStringLiteral("btnDrucker"));
    btnDrucker->setAutoDefault(false);
    knoepfe->addWidget(btnFont);
    knoepfe->addWidget(btnDrucker);
    knoepfe->addStretch();

    unten->addWidget(Ausgabe, 1);
    unten->addWidget(DruckFormat, 1);
    unten->addSpacing(6);
    unten->addLayout(knoepfe);
    layout->addLayout(unten);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    layout->addWidget(linie);
    // Fills OKBtn and CancelBtn, which are used from here on; the lines that set them up or
    // connect them must stay below.
    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));
    layout->addWidget(Hinweisleiste(this));
    // Enter in a field confirms; the other buttons take it only with the focus.
    CancelBtn->setAutoDefault(false);

    // Made once and kept as a child, so that btnFontClick can run it again and again; the current
    // font is set anew before each run.
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog);
    FontDialog1->setOption(QFontDialog::ScalableFonts);

    connect(OKBtn, &QPushButton::clicked, this, &TDruckf::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TDruckf::CancelBtnClick);
    connect(edvonDat, &QLineEdit::textChanged, this, &TDruckf::ZeitraumZeigen);
    connect(edbisdat, &QLineEdit::textChanged, this, &TDruckf::ZeitraumZeigen);
    connect(btVon, &QToolButton::clicked, this, &TDruckf::btVonClick);
    connect(BtBis, &QToolButton::clicked, this, &TDruckf::BtBisClick);
    connect(AusgBild, &QToolButton::clicked, this, &TDruckf::AusgBildClick);
    connect(Druckbild, &QToolButton::clicked, this, &TDruckf::DruckbildClick);
    connect(btnFont, &QPushButton::clicked, this, &TDruckf::btnFontClick);
    connect(btnDrucker, &QPushButton::clicked, this, &TDruckf::btnDruckerClick);
    // A switch toggles two buttons, one off and one on. Reacting only to the one that goes on
    // draws the pictures once per switch.
    connect(AusgabeGruppe, &QButtonGroup::idToggled, this, [this](int, bool an) {
        if (an)
            AusgSelekt();
    });
    connect(DruckFormatGruppe, &QButtonGroup::idToggled, this, [this](int, bool an) {
        if (an)
            AusgSelekt();
    });
    HilfeTaste(this, 1060);
    AusgSelekt();
}

void TDruckf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would overwrite the dates the user has already typed.
    if (!e->spontaneous())
        FormShow();
}

bool TDruckf::eventFilter(QObject* objekt, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        if (auto* w = qobject_cast<QLineEdit*>(objekt))
            plausifeld(w);
    // The event is only watched, not consumed: the field still has to handle its own loss of
    // focus.
    return QDialog::eventFilter(objekt, e);
}

void TDruckf::plausifeld(QWidget* feld)
{
    // Without the selection panel the fields have nothing to say for the report. The panel also
    // counts as not visible once the dialog itself is hidden, so closing it starts no check.
    if (Panel1->isVisible())
        FeldPruefen(feld);
}

// Sets all that depends on the report, so Berichtscode and Berichtstitel must be in place before
// the dialog is shown. The output choice is not touched and stays as last made in this dialog
// object, while the orientation is taken from the printer each time.
void TDruckf::FormShow()
{
    // The flag is still set from the last report that ran. Left so, the first click of OK would
    // run the report without reading the fields.
    bestaetigt = false;
    const tMandant m = tMandant::Lesen(ManPuffer);
    setWindowTitle(QStringLiteral("Ausgabe: ") + AnsiText(m.Name));
    lbDruckListe->setText(AnsiText(Berichtstitel));
    formatVomDrucker();
    AusgSelekt();

    const bool auswahl = BerichtMitAuswahl(Berichtscode);
    const bool konten = BerichtMitKontoauswahl(Berichtscode);
    const bool text = BerichtMitTextfilter(Berichtscode);
    Panel1->setVisible(auswahl);
    Image1->setVisible(!auswahl);
    lbZeitraum->setVisible(auswahl);
    if (auswahl) {
        // The last period within one client; another client's own year.
        const tBerichtszeitraum z = BerichtszeitraumVorgabe();
        edvonDat->setText(Q(z.Von));
        edbisdat->setText(Q(z.Bis));
        // setText sends textChanged only when the text differs from the old one, so the period
        // line is set here without relying on that signal.
        ZeitraumZeigen();
    }
    // These widgets lie inside Panel1, so their own visibility only matters when the panel is
    // shown. Hidden fields keep their text, and OKBtnClick passes it on with the rest, together
    // with the report code.
    for (QWidget* w :
         {static_cast<QWidget*>(lbVonKonto), static_cast<QWidget*>(edVonKonto), static_cast<QWidget*>(lbBisKonto),
          static_cast<QWidget*>(edBisKonto), static_cast<QWidget*>(lbKat), static_cast<QWidget*>(edKat)})
        w->setVisible(konten);
    lbNurText->setVisible(text);
    ednurtext->setVisible(text);
    // No red mark left from the last report.
    FelderFreigeben(this, true);
    // Without the panel there is no field to fill in, so OK takes the focus and Enter confirms at
    // once.
    if (auswahl)
        edvonDat->setFocus();
    else
        OKBtn->setFocus();
}

// Runs at every change of either date field, so the texts handed over may be empty or half typed.
void TDruckf::ZeitraumZeigen()
{
    lbZeitraum->setText(Q(BerichtszeitraumText(ansi(edvonDat->text()), ansi(edbisdat->text()))));
}

// Checking a button that is already checked sends no signal; only a real change of orientation
// reaches AusgSelekt through the group.
void TDruckf::formatVomDrucker()
{
    const bool quer = Drucker().pageLayout().orientation() == QPageLayout::Landscape;
    (quer ? rbQuer : rbHoch)->setChecked(true);
}

void TDruckf::AusgSelekt()
{
    AusgBild->setIcon(QIcon(rbDrucker->isChecked() ? Druckerbild(Bildseite) : Bildschirmbild(Bildseite)));
    Druckbild->setIcon(QIcon(rbQuer->isChecked() ? Querbild(Bildseite) : Hochbild(Bildseite)));
}

// A checked radio button of an exclusive group cannot be switched off directly, so the other one
// is checked instead. The group clears the first, and its signal brings AusgSelekt to change the
// picture.
void TDruckf::AusgBildClick() { (rbDrucker->isChecked() ? rbBildschirm : rbDrucker)->setChecked(true); }

void TDruckf::DruckbildClick() { (rbQuer->isChecked() ? rbHoch : rbQuer)->setChecked(true); }

void TDruckf::btVonClick() { DatumsknopfKlick(edvonDat); }

void TDruckf::BtBisClick() { DatumsknopfKlick(edbisdat); }

void TDruckf::btnFontClick()
{
    Berichtsschrift.Groesse = 9;
    QFont f(AnsiText(Berichtsschrift.Name), Berichtsschrift.Groesse);
    f.setBold(Berichtsschrift.Fett);
    f.setItalic(Berichtsschrift.Kursiv);
    f.setUnderline(Berichtsschrift.Unterstrichen);
    f.setStrikeOut(Berichtsschrift.Durchgestrichen);
    // The dialog lists the installed families: it shows the one that the
    // report's font name stands for ("Arial" is drawn with Liberation Sans).
    const QString familie = QFontInfo(f).family();
    f.setFamily(familie);
    FontDialog1->setCurrentFont(f);
    if (FontDialog1->exec() != QDialog::Accepted)
        return;
    const QFont neu = FontDialog1->selectedFont();
    // An unchanged family leaves the stored name alone. With "Arial" shown as Liberation Sans, a
    // mere change to bold therefore keeps "Arial" as the report's font name.
    if (neu.family() != familie) {
        // A family whose name the code page cannot hold cannot be named in
        // a report's command lines: the report keeps its font then.
        const std::optional<std::string> name = AnsiBytes(neu.family());
        if (!name || name->empty())
            return;
        Berichtsschrift.Name = *name;
    }
    // pointSize() is -1 for a font whose size was given in pixels; 9 points stand in then.
    Berichtsschrift.Groesse = int16_t(neu.pointSize() > 0 ? neu.pointSize() : 9);
    Berichtsschrift.Fett = neu.bold();
    Berichtsschrift.Kursiv = neu.italic();
    Berichtsschrift.Unterstrichen = neu.underline();
    Berichtsschrift.Durchgestrichen = neu.strikeOut();
}

void TDruckf::btnDruckerClick()
{
    if (Dienste().druckerdialog)
        Dienste().druckerdialog->Einrichten(this, Drucker());
    // The printer dialog may have turned the page, so the radio buttons are set again from the
    // printer's layout.
    formatVomDrucker();
}

void TDruckf::OKBtnClick()
{
    if (bestaetigt) {
        // The second click: the entries are taken, the report runs.
        BerichtAusgeben(Prn(), Berichtsschrift);
        accept();
        return;
    }
    // A field that fails keeps the dialog open, with nothing handed to the report core yet.
    if (FelderPruefen(this) != 0)
        return;
    tBerichtEingaben e;
    e.VonDatum = ansi(edvonDat->text());
    e.BisDatum = ansi(edbisdat->text());
    e.VonKonto = ansi(edVonKonto->text());
    e.BisKonto = ansi(edBisKonto->text());
    e.Kategorie = edKat->currentIndex();
    e.NurText = ansi(ednurtext->text());
    e.Drucker = rbDrucker->isChecked();
    e.Quer = rbQuer->isChecked();
    std::string meldung;
    const int fehler = BerichtAuswahlUebernehmen(Berichtscode, e, meldung);
    // Set before the second pass, so that the report is composed with the printer already in the
    // chosen orientation. The next FormShow reads the same value back.
    Drucker().setPageOrientation(e.Quer ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The sign tells the kind of result: a positive number names a field, 1 the from date, 2 the
    // to date and any other the text filter; a negative one comes with a message to show; 0 lets
    // the report run.
    if (fehler > 0) {
        // The fields passed their checks above; the core's own check is
        // the same, so this is only a guard.
        QLineEdit* feld = fehler == 1 ? edvonDat : fehler == 2 ? edbisdat : ednurtext;
        feld->setFocus();
        return;
    }
    if (fehler < 0) {
        Boxen().Fehler(meldung);
        return;
    }
    // The flag must be set before the click. click() calls this handler again at once, and without
    // the flag that call would check and click anew without end. The report has run and the dialog
    // is accepted by the time click() returns.
    bestaetigt = true;
    OKBtn->click();
}

void TDruckf::CancelBtnClick() { reject(); }
