// The help viewer: a window of its own that shows the topics of the
// program's help, German HTML pages built into the program.
//
// Each time a topic is asked for, the window belongs to the window that
// asked (Besitzerfenster: the modal dialog in front, else the main window):
// it opens beside that window, takes the keyboard and is not blocked by
// it, so it can be scrolled, its links followed and it closed while the
// dialog stays open; closed, it gives the keyboard back. When its owner is
// hidden, it belongs to the window below.
#pragma once

#include <QPointer>
#include <QWidget>

#include "plattform/Plattform.h"

class QTextBrowser;

class THilfe final : public QWidget, public Hilfe {
    Q_OBJECT
public:
    explicit THilfe(QWidget* eltern = nullptr);
    // Shows topic nummer (an unknown topic shows the overview, topic 1).
    void Thema(int nummer) override;
    void Schliessen() override;
    // The topic shown last.
    int AktuellesThema() const { return thema; }
    // The name under which the program refers to its help.
    static QString Hilfedatei() { return QStringLiteral("mero.hlp"); }
    // The resource path of a topic's page, or empty when there is none.
    static QString Seite(int nummer);

    // The window the help belongs to now (null: none).
    QWidget* Besitzer() const { return besitzer; }

    QTextBrowser* Browser;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void hideEvent(QHideEvent* e) override;

private:
    void besitzerSetzen(QWidget* fenster);
    // Places the window beside its owner rather than over it.
    void nebenDenBesitzer();
    int thema = 0;
    QPointer<QWidget> besitzer;
};

// Makes the help key (F1) of a window open its help topic.
void HilfeTaste(QWidget* fenster, int thema);

// The one help viewer of the program (made on first use).
THilfe& HilfeFenster();
