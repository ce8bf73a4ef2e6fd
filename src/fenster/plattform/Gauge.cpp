#include "plattform/Gauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TGaugeForm::TGaugeForm(QWidget* eltern)
    : QDialog(eltern, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TGaugeForm"));
    setWindowTitle(QStringLiteral("Infos"));
    setModal(false);
    // Closing this window must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lbTitel = new QLabel(this);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    lbTitel->setAlignment(Qt::AlignCenter);
    QFont fett = lbTitel->font();
    fett.setBold(true);
    lbTitel->setFont(fett);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->setWordWrap(true);
    lbStatus->setFixedWidth(300);
    // One line stays free for the status, so the window keeps its height.
    lbStatus->setMinimumHeight(lbStatus->fontMetrics().lineSpacing());
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setAlignment(Qt::AlignCenter);
    Gauge->setFixedWidth(300);
    QPalette blau = Gauge->palette();
    blau.setColor(QPalette::Highlight, QColor(0, 0, 255));
    blau.setColor(QPalette::HighlightedText, Qt::white);
    Gauge->setPalette(blau);
    button = new QPushButton(this);
    button->setObjectName(QStringLiteral("button"));
    QSizePolicy platz = button->sizePolicy();
    platz.setRetainSizeWhenHidden(true);
    button->setSizePolicy(platz);
    connect(button, &QPushButton::clicked, this, &TGaugeForm::buttonClick);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    UhrSetzen(nullptr);

    layout->addWidget(lbTitel);
    layout->addWidget(lbStatus);
    layout->addSpacing(4);
    layout->addWidget(Gauge);
    layout->addSpacing(4);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(button);
    knoepfe->addStretch();
    layout->addLayout(knoepfe);

    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    knopfSetzen(false, true);
    // The keys of the windows under this one during a run (eventFilter).
    qApp->installEventFilter(this);
}

void TGaugeForm::knopfSetzen(bool abbrechen, bool sichtbar)
{
    abbrechenKnopf = abbrechen;
    button->setText(abbrechen ? QStringLiteral("Abbruch") : QStringLiteral("OK"));
    // Enter confirms OK anywhere in the window; it presses Cancel only
    // where Cancel has the focus, as it has from the start of a run.
    button->setAutoDefault(true);
    button->setDefault(!abbrechen);
    button->setVisible(sichtbar);
}

void TGaugeForm::FortschrittStarten(const QString& titel, int32_t maximum, bool abbrechbar)
{
    lbTitel->setText(titel);
    Gauge->setRange(0, maximum);
    Gauge->setValue(0);
    faktor = 1;
    letzterSchritt = 0;
    abgebrochen = false;
    neuzeichnungen = 0;
    knopfSetzen(true, abbrechbar);
    lbStatus->clear();
    Timer->stop();
    unterlage = QApplication::activeModalWidget();
    if (!isVisible())
        ueberDemModalenFenster();
    show();
    raise();
    // The user who started a run that can be cancelled has the keyboard
    // here: on the dialog underneath Escape would close that dialog and
    // leave the run going.
    if (abbrechbar) {
        activateWindow();
        button->setFocus(Qt::OtherFocusReason);
    }
    ereignisseVerarbeiten();
}

void TGaugeForm::UhrSetzen(tUhr neu)
{
    uhr = neu ? std::move(neu) : tUhr([] { return std::chrono::steady_clock::now(); });
}

bool TGaugeForm::Faellig() const { return uhr() - verarbeitet >= Takt; }

void TGaugeForm::ereignisseVerarbeiten()
{
    QCoreApplication::processEvents();
    verarbeitet = uhr();
}

void TGaugeForm::ueberDemModalenFenster()
{
    // The callers keep their own dialog modal during a run. A modal dialog
    // blocks every window that does not belong to it, and this one would
    // take no click on Cancel; so it belongs to the modal dialog for the run.
    create();
    QWidget* modal = QApplication::activeModalWidget();
    windowHandle()->setTransientParent(modal && modal != this ? modal->windowHandle() : nullptr);
}

void TGaugeForm::FortschrittStatus(const QString& text)
{
    lbStatus->setText(text);
    ereignisseVerarbeiten();
}

void TGaugeForm::FortschrittSetzen(int32_t position)
{
    const int64_t umfang = int64_t(Gauge->maximum()) * faktor;
    if (umfang > 100) {
        const int32_t schritt = int32_t(position / (umfang / 100));
        if (schritt == letzterSchritt)
            return;
        letzterSchritt = schritt;
    }
    if (position > Gauge->maximum())
        Gauge->setMaximum(position);
    if (position < Gauge->minimum())
        Gauge->setMinimum(position);
    Gauge->setValue(position);
    ++neuzeichnungen;
    // So that a click on Cancel is seen while the run goes on.
    if (abbrechenKnopf)
        ereignisseVerarbeiten();
}

void TGaugeForm::FortschrittFertig(const QString& text)
{
    Timer->stop();
    FortschrittStatus(text);
    Gauge->setValue(Gauge->maximum());
    knopfSetzen(false, true);
    button->setFocus();
}

void TGaugeForm::FortschrittSchliessen()
{
    Timer->stop();
    hide();
}

void TGaugeForm::buttonClick()
{
    if (abbrechenKnopf)
        abgebrochen = true;
    Timer->stop();
    hide();
}

void TGaugeForm::reject()
{
    if (button->isVisible())
        buttonClick();
}

void TGaugeForm::closeEvent(QCloseEvent* e)
{
    // The close box of the title bar. The program itself closes the window
    // with hide(), so this is always the user. During a run it counts as
    // Cancel when Cancel is offered; a run without Cancel cannot be stopped
    // and closes the window itself when it is done, so the window stays.
    // After FortschrittFertig it acts like OK.
    if (isVisible() && abbrechenKnopf && !button->isVisible()) {
        e->ignore();
        return;
    }
    if (isVisible() && abbrechenKnopf)
        abgebrochen = true;
    Timer->stop();
    e->accept();
}

bool TGaugeForm::eventFilter(QObject* objekt, QEvent* e)
{
    const QEvent::Type art = e->type();
    if ((art != QEvent::KeyPress && art != QEvent::ShortcutOverride) || !abbrechenKnopf || !isVisible() ||
        !objekt->isWidgetType())
        return QDialog::eventFilter(objekt, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool eingabe = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (static_cast<QWidget*>(objekt)->window() == this) {
        // The Enter that confirmed the caller's dialog and started the
        // run, held down, repeats here: it is no Cancel.
        if (art == QEvent::KeyPress && eingabe && k->isAutoRepeat()) {
            e->accept();
            return true;
        }
        return QDialog::eventFilter(objekt, e);
    }
    // A box the run asks takes its keys.
    if (QApplication::activeModalWidget() != unterlage)
        return QDialog::eventFilter(objekt, e);
    const bool escape = k->matches(QKeySequence::Cancel);
    if (!escape && !button->isVisible())
        return QDialog::eventFilter(objekt, e);
    // Taken here: a shortcut of the window underneath does not fire, and
    // the key press that follows comes here too.
    e->accept();
    if (art == QEvent::KeyPress && escape && button->isVisible())
        buttonClick();
    return true;
}

void TGaugeForm::Starten(const std::string& titel, int32_t maximum, bool abbrechbar)
{
    FortschrittStarten(QString::fromStdString(titel), maximum, abbrechbar);
}

void TGaugeForm::Status(const std::string& text) { FortschrittStatus(QString::fromStdString(text)); }

void TGaugeForm::Setzen(int32_t position) { FortschrittSetzen(position); }

void TGaugeForm::Fertig(const std::string& text) { FortschrittFertig(QString::fromStdString(text)); }

void TGaugeForm::Schliessen() { FortschrittSchliessen(); }

TGaugeForm& GaugeForm()
{
    static TGaugeForm* fenster = new TGaugeForm;
    return *fenster;
}
