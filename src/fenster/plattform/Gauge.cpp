#include "plattform/Gauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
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
}

void TGaugeForm::knopfSetzen(bool abbrechen, bool sichtbar)
{
    abbrechenKnopf = abbrechen;
    button->setText(abbrechen ? QStringLiteral("Abbruch") : QStringLiteral("OK"));
    // Enter confirms OK; a run is only cancelled on purpose (click, Space
    // or Escape).
    button->setAutoDefault(!abbrechen);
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
    if (!isVisible())
        ueberDemModalenFenster();
    show();
    raise();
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
