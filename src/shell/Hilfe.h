// The help viewer: a window of its own that shows the topics of the
// program's help, German HTML pages built into the program.
#pragma once

#include <QWidget>

#include "shell/Plattform.h"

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

    QTextBrowser* Browser;

private:
    int thema = 0;
};

// Makes the help key (F1) of a window open its help topic.
void HilfeTaste(QWidget* fenster, int thema);

// The one help viewer of the program (made on first use).
THilfe& HilfeFenster();
