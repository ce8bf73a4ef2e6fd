#include "plattform/Hilfe.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

THilfe::THilfe(QWidget* eltern) : QWidget(eltern, Qt::Window)
{
    setObjectName(QStringLiteral("THilfe"));
    setWindowTitle(QStringLiteral("Hilfe - Finanz-Buchhaltung"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setSearchPaths({QStringLiteral(":/hilfe")});
    Browser->setOpenExternalLinks(false);
    layout->addWidget(Browser);
    auto* knoepfe = new QHBoxLayout;
    auto* inhalt = new QPushButton(QStringLiteral("&Inhalt"), this);
    auto* zurueck = new QPushButton(QStringLiteral("&Zurück"), this);
    auto* schliessen = new QPushButton(QStringLiteral("&Schliessen"), this);
    knoepfe->addWidget(inhalt);
    knoepfe->addWidget(zurueck);
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);
    connect(inhalt, &QPushButton::clicked, this, [this] { Thema(1); });
    connect(zurueck, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Closing the help never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

QString THilfe::Seite(int nummer)
{
    QString pfad = QStringLiteral(":/hilfe/%1.html").arg(nummer);
    return QFile::exists(pfad) ? pfad : QString();
}

void THilfe::Thema(int nummer)
{
    QString pfad = Seite(nummer);
    if (pfad.isEmpty()) {
        nummer = 1;
        pfad = Seite(1);
    }
    thema = nummer;
    besitzerSetzen(Besitzerfenster());
    Browser->setSource(QUrl(QStringLiteral("qrc") + pfad));
    if (!isVisible())
        nebenDenBesitzer();
    show();
    raise();
    // Asked for directly: a window counts as active while its owner is,
    // so activateWindow() would leave the keyboard with the owner.
    if (QWindow* fenster = windowHandle())
        fenster->requestActivate();
    Browser->setFocus();
}

void THilfe::besitzerSetzen(QWidget* fenster)
{
    if (fenster)
        fenster = fenster->window();
    if (fenster == this)
        fenster = nullptr;
    if (besitzer != fenster) {
        if (besitzer)
            besitzer->removeEventFilter(this);
        besitzer = fenster;
        if (besitzer)
            besitzer->installEventFilter(this);
    }
    // The owner as Qt's modality knows it: a window that belongs to the
    // modal dialog (its transient child) is not blocked by it. It stays a
    // window of its own for the window manager, so the user can bring
    // either the help or the dialog to the front.
    create();
    if (QWindow* eigen = windowHandle())
        eigen->setTransientParent(besitzer ? besitzer->windowHandle() : nullptr);
}

bool THilfe::eventFilter(QObject* objekt, QEvent* ereignis)
{
    // The owner goes away (its dialog closed): the help belongs to the
    // window that opened that dialog, else to the main window.
    if (objekt == besitzer && ereignis->type() == QEvent::Hide && !ereignis->spontaneous()) {
        QWidget* unter = besitzer->parentWidget() ? besitzer->parentWidget()->window() : Hauptfenster();
        QWidget* neu = unter && unter != besitzer ? unter : nullptr;
        besitzer->removeEventFilter(this);
        besitzer = neu;
        if (besitzer)
            besitzer->installEventFilter(this);
        if (windowHandle())
            windowHandle()->setTransientParent(besitzer ? besitzer->windowHandle() : nullptr);
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void THilfe::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Closed while it had the keyboard: the keyboard goes back to the
    // window that asked for the help.
    if (!e->spontaneous() && besitzer && besitzer->isVisible() && besitzer->windowHandle() &&
        QGuiApplication::focusWindow() == windowHandle())
        besitzer->windowHandle()->requestActivate();
}

void THilfe::nebenDenBesitzer()
{
    if (!besitzer || !besitzer->isVisible() || !besitzer->screen())
        return;
    const QRect frei = besitzer->screen()->availableGeometry();
    const QRect dort = besitzer->frameGeometry();
    const QSize groesse = frameGeometry().size();
    const int abstand = 8;
    // On the side with more room; where neither has room enough, it
    // covers as little of its owner as the screen allows.
    const int rechts = frei.right() - dort.right();
    const int links = dort.left() - frei.left();
    int x = rechts >= links ? dort.right() + abstand : dort.left() - abstand - groesse.width();
    x = std::clamp(x, frei.left(), std::max(frei.left(), frei.right() - groesse.width()));
    const int y = std::clamp(dort.top(), frei.top(), std::max(frei.top(), frei.bottom() - groesse.height()));
    move(x, y);
}

void THilfe::Schliessen() { close(); }

void HilfeTaste(QWidget* fenster, int thema)
{
    auto* taste = new QShortcut(QKeySequence::HelpContents, fenster);
    taste->setContext(Qt::WindowShortcut);
    QObject::connect(taste, &QShortcut::activated, fenster, [thema] {
        if (Dienste().hilfe)
            Dienste().hilfe->Thema(thema);
    });
}

THilfe& HilfeFenster()
{
    static THilfe* fenster = new THilfe;
    return *fenster;
}
