// The main window: menu, title and status line; opens and closes clients.
#pragma once

#include <QMainWindow>

#include "shell/Mandant.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TPasswort;

class TMainForm final : public QMainWindow, public MandantFenster {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* eltern = nullptr);
    ~TMainForm() override;

    // The client named on the command line, opened when the window is
    // first shown (empty: none).
    QString Startmandant;

    // Menu commands.
    void mnOeffnenClick();
    void mnSchliessenClick();
    void mnBeendenClick();
    // Makes sure a client is open (shows the open dialog when none is);
    // true when one is open afterwards.
    bool notOpenMan();

    // MandantFenster
    bool PasswortAbfragen(std::string& eingabe) override;
    void MandantNeuAnlegen() override;

    QMenu* mnDatei;
    QAction* mnOeffnen;
    QAction* mnSchliessen;
    QAction* mnBeenden;
    QLabel* lbTitel;
    QLabel* lbMandant;
    QStatusBar* StatusLine;
    TPasswort* Passwort;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void MandantAnzeigen();
    bool gezeigt = false;
    bool beendet = false;
};

// The dialog filter and default extension of the client header file.
QString MandantFilter();
