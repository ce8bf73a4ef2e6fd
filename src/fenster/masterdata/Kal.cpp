/*
 * Implements a modal month-grid date picker and the step that puts a picked day into a text field.
 * Arrow buttons, paging keys and "Heute" all end in gehe, which moves selection, page and title
 * together; a click on a day changes the grid's selection directly. OK copies the selection into
 * the public result fields, and Oeffnen returns the day count from there. Day counts and QDate are
 * converted at the edges, with 0 and an invalid QDate both standing for "no date". One dialog
 * serves all openings, so the grid's position and the last result outlive each of them.
 */
#include "masterdata/Kal.h"

#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/Datum.h"
#include "plattform/Felder.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"

namespace {

// A count that cannot be decoded gives an invalid QDate, which gehe ignores, so the grid then
// stays where it is.
QDate alsQDate(double datum)
{
    int jahr = 0, monat = 0, tag = 0;
    if (!DatumDekodieren(datum, jahr, monat, tag))
        return {};
    return QDate(jahr, monat, tag);
}

double alsTageszahl(const QDate& datum)
{
    if (!datum.isValid())
        return 0;
    return DatumKodieren(datum.year(), datum.month(), datum.day());
}

// A date text as the date fields accept it ("5.3.97", "05.03.1997",
// "050397" ...), as a day count; 0 when it names no date.
double textLesen(const QString& text)
{
    std::string s = U(text);
    // Passing the check is not enough: an empty text is turned away separately, so TextDatum only
    // gets text that passed and has content.
    if (!DatumPruefen(s, true) || s.empty())
        return 0;
    return TextDatum(s);
}

QToolButton* kleinerKnopf(QWidget* eltern, const char* name, const QString& text, const QString& hinweis)
{
    auto* b = new QToolButton(eltern);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hinweis);
    // Like the small buttons of a toolbar: clicked, never focused, so the
    // keys stay with the grid.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setFixedSize(24, 24);
    return b;
}

}  // namespace

// These flags leave a title bar without a close button; the dialog is left through its buttons or
// the keyboard.
TKalForm::TKalForm(QWidget* eltern) : QDialog(eltern, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TKalForm"));
    setWindowTitle(QStringLiteral("Kalender"));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* kopf = new QHBoxLayout;
    btPriorPg =
        kleinerKnopf(this, "btPriorPg", QStringLiteral("«"), QStringLiteral("Voriges Jahr (Umschalt+Bild ↑, Pos1)"));
    btPrior = kleinerKnopf(this, "btPrior", QStringLiteral("‹"), QStringLiteral("Voriger Monat (Bild ↑)"));
    btNext = kleinerKnopf(this, "btNext", QStringLiteral("›"), QStringLiteral("Nächster Monat (Bild ↓)"));
    btNextPg =
        kleinerKnopf(this, "btNextPg", QStringLiteral("»"), QStringLiteral("Nächstes Jahr (Umschalt+Bild ↓, Ende)"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titel = Label1->font();
    titel.setPointSize(13);
    titel.setBold(true);
    Label1->setFont(titel);
    kopf->addWidget(btPriorPg);
    kopf->addWidget(btPrior);
    kopf->addWidget(Label1, 1);
    kopf->addWidget(btNext);
    kopf->addWidget(btNextPg);
    layout->addLayout(kopf);

    Kal1 = new QCalendarWidget(this);
    Kal1->setObjectName(QStringLiteral("Kal1"));
    Kal1->setLocale(QLocale());  // the program's locale
    // The week starts on Sunday whatever the locale prefers. This comes after setLocale, since a
    // change of locale sets the first weekday again.
    Kal1->setFirstDayOfWeek(Qt::Sunday);
    // The row of buttons around Label1 takes the place of the built-in navigation bar.
    Kal1->setNavigationBarVisible(false);
    Kal1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Kal1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    Kal1->setGridVisible(true);
    // Day counts run from year 1 to 9999.
    Kal1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    Kal1->setMinimumSize(280, 180);
    layout->addWidget(Kal1);

    auto* knoepfe = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&Ok"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    HeuteBtn = new QPushButton(QStringLiteral("&Heute"), this);
    HeuteBtn->setObjectName(QStringLiteral("HeuteBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    knoepfe->addWidget(OKBtn);
    knoepfe->addWidget(HeuteBtn);
    knoepfe->addWidget(CancelBtn);
    layout->addLayout(knoepfe);

    connect(btPriorPg, &QToolButton::clicked, this, &TKalForm::btPriorPgClick);
    connect(btPrior, &QToolButton::clicked, this, &TKalForm::btPriorClick);
    connect(btNext, &QToolButton::clicked, this, &TKalForm::btNextClick);
    connect(btNextPg, &QToolButton::clicked, this, &TKalForm::btNextPgClick);
    connect(HeuteBtn, &QPushButton::clicked, this, &TKalForm::HeuteBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TKalForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TKalForm::CancelBtnClick);
    // Double-click on a day (and Enter in the grid).
    connect(Kal1, &QCalendarWidget::activated, this, &TKalForm::Kal1DblClick);
    // The grid can turn the page by itself, for example when the arrow keys cross the end of a
    // month; the title follows through this signal.
    connect(Kal1, &QCalendarWidget::currentPageChanged, this, &TKalForm::titelSetzen);

    // The form sees every key first: the grid and its parts included.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    setTabOrder(Kal1, OKBtn);
    setTabOrder(OKBtn, HeuteBtn);
    setTabOrder(HeuteBtn, CancelBtn);

    gehe(alsQDate(Heute()));
    // gehe sets the title too, but returns early on an invalid date; this call makes sure there is
    // one.
    titelSetzen();
}

// A text that names no date leaves the grid on the day of the previous use. After Abbruch the
// fields still hold the last pick, which is why 0 is returned then and not Datum.
double TKalForm::Oeffnen(const QString& datumText)
{
    if (datumText.trimmed().isEmpty()) {
        gehe(alsQDate(Heute()));
    } else {
        const double datum = textLesen(datumText);
        if (datum > 0)
            gehe(alsQDate(datum));
    }
    const Besitz besitz(this);
    return exec() == QDialog::Accepted ? Datum : 0;
}

void TKalForm::gehe(const QDate& datum)
{
    if (!datum.isValid())
        return;
    Kal1->setSelectedDate(datum);
    // The selection is read back because the calendar limits it to its date range: one year on
    // from 5 March 9999 becomes 31 December 9999. Setting the page as well brings the month back
    // into view when the day was already selected but another page was showing.
    Kal1->setCurrentPage(Kal1->selectedDate().year(), Kal1->selectedDate().month());
    titelSetzen();
}

void TKalForm::titelSetzen()
{
    // Taken from the page shown, not from the selected day, as the two can differ.
    Label1->setText(Kal1->locale().standaloneMonthName(Kal1->monthShown(), QLocale::LongFormat) + QStringLiteral(", ") +
                    QString::number(Kal1->yearShown()));
}

void TKalForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKalForm::FormShow()
{
    titelSetzen();
    // The dialog is reused, so the focus may still be on the button that closed it last time; each
    // showing starts in the grid.
    Kal1->setFocus();
}

// The steps keep the day of the month where the month has it, else they
// take the month's last day (31 March - 1 month = 28 or 29 February).
void TKalForm::btPriorPgClick() { gehe(Kal1->selectedDate().addYears(-1)); }

// The step counts from the selected day, not from the page shown.
void TKalForm::btPriorClick() { gehe(Kal1->selectedDate().addMonths(-1)); }

void TKalForm::btNextClick() { gehe(Kal1->selectedDate().addMonths(1)); }

void TKalForm::btNextPgClick() { gehe(Kal1->selectedDate().addYears(1)); }

void TKalForm::HeuteBtnClick() { gehe(alsQDate(Heute())); }

// The result fields must be filled before accept(), because Oeffnen reads Datum as soon as exec
// returns. For 5 March 1997 they become "05.03.1997", "05.03.97", 1997, 3 and 5.
void TKalForm::OKBtnClick()
{
    const QDate d = Kal1->selectedDate();
    Datum = alsTageszahl(d);
    DatumLang = Q(DatumText(Datum, true));
    DatumKurz = Q(DatumText(Datum, false));
    Jahr = d.year();
    Monat = d.month();
    Tag = d.day();
    accept();
}

void TKalForm::CancelBtnClick() { reject(); }

// The date carried by the signal is not used; OKBtnClick reads the selection, which is on that day
// already.
void TKalForm::Kal1DblClick() { OKBtnClick(); }

bool TKalForm::tasteNehmen(int taste, Qt::KeyboardModifiers mods)
{
    // Keys of the number pad carry this extra modifier; without removing it they would fail the
    // test below. Combinations with Ctrl or Alt are left to the normal handling.
    mods &= ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    const bool umschalt = mods == Qt::ShiftModifier;
    switch (taste) {
    case Qt::Key_PageUp: umschalt ? btPriorPgClick() : btPriorClick(); return true;
    case Qt::Key_PageDown: umschalt ? btNextPgClick() : btNextClick(); return true;
    // Home and End step by a year with or without Shift; only the page keys tell the two apart.
    case Qt::Key_Home: btPriorPgClick(); return true;
    case Qt::Key_End: btNextPgClick(); return true;
    default: return false;
    }
}

// Returning true swallows the key, so the grid does not also apply its own meaning of the paging
// keys, Home and End.
bool TKalForm::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (tasteNehmen(taste->key(), taste->modifiers()))
            return true;
    }
    return QDialog::eventFilter(objekt, ereignis);
}

TKalForm& KalForm()
{
    // Held by pointer, so no destructor runs at program exit, when the QApplication may already be
    // gone. The first call needs an existing QApplication.
    static TKalForm* fenster = new TKalForm;
    return *fenster;
}

double KalenderOeffnen(const QString& datumText) { return KalForm().Oeffnen(datumText); }

void DatumsknopfKlick(QLineEdit* feld)
{
    // Abbruch gives 0 and leaves the field's text and mark alone. With a disabled field the
    // calendar can still be looked at, but the pick is dropped.
    const double datum = KalenderOeffnen(feld->text());
    if (datum > 0 && feld->isEnabled()) {
        feld->setText(Q(DatumText(datum, true)));
        // A picked date is checked at once: a red mark goes with it.
        FeldNeuPruefen(feld);
    }
}
