/*
 * Shows the built-in help pages in one window of its own. Thema gets the resource path of a topic
 * from Seite, loads the page and brings the window to the front; the F1 shortcuts reach it through
 * the installed service.
 */
#include "shell/Hilfe.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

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
    // Thema loads pages with setSource, which fills the browser's history, so this also steps back
    // across topics opened with F1.
    connect(zurueck, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);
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
    // Recorded after the fallback, so an unknown number counts as topic 1, the page really shown.
    thema = nummer;
    // ":/hilfe/3.html" becomes the URL "qrc:/hilfe/3.html"; QFile takes the first form, the
    // browser's source the second.
    Browser->setSource(QUrl(QStringLiteral("qrc") + pfad));
    show();
    raise();
    activateWindow();
}

void THilfe::Schliessen() { close(); }

void HilfeTaste(QWidget* fenster, int thema)
{
    auto* taste = new QShortcut(QKeySequence::HelpContents, fenster);
    taste->setContext(Qt::WindowShortcut);
    // The viewer is looked up at each key press, so one installed later is used; with none the key
    // does nothing.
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
