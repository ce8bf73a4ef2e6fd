// The main window: menu, button bar, title and status line; opens and
// closes clients and starts every command.
#pragma once

#include <QMainWindow>

#include "client/Mandant.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class TAboutBox;
class TBuchForm;
class TKontoForm;
class TManForm;
class TMwstForm;
class TDateiwahlf;
class TDruckf;
class TNeuForm;
class TPeriodeForm;
class TPasswort;

class TMainForm final : public QMainWindow, public MandantFenster {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* eltern = nullptr);
    ~TMainForm() override;

    // The client named on the command line, opened when the window is
    // first shown (empty: none).
    QString Startmandant;

    // Commands.
    void mnOeffnenClick();
    void mnSchliessenClick();
    void mnDruckerClick();
    void mnBeendenClick();
    void mnNeuBerClick();
    void mnPruefenClick();
    void mnAbweichungClick();
    void mnLoeschenClick();
    void mnHilfeClick();
    void mnMandantClick();
    void mnBuchenClick();
    void mnKtoStammClick();
    void mnMwstClick();
    void mnNeuErClick();
    void mnPeriodeClick();
    void mnInfoClick();
    // A report item of "&Auswertung": the options dialog for the code.
    void Auswertung(const std::string& code);
    // The seven file operation items: the file operation dialog with code.
    void DateiMan(QAction* item, const QString& code);
    // Makes sure a client is open (shows the open dialog when none is);
    // true when one is open afterwards.
    bool notOpenMan();

    // MandantFenster
    bool PasswortAbfragen(std::string& eingabe) override;
    void MandantNeuAnlegen() override;

    // The menus and their items.
    QMenu *mnDatei, *mnBearbeiten, *mnStammdaten, *mnAuswertung, *mnBilanzAusw, *mnErfolgAusw, *mnExtras, *mnHilfeMenu;
    QAction *mnOeffnen, *mnSchliessen, *mnDrucker, *mnBeenden;
    QAction* mnBuchen;
    QAction *mnMandant, *mnKtoStamm, *mnMwst;
    QAction *mnBil, *mnBestR, *mnBestZu, *mnEr, *mnLaufR, *mnLaufZu, *mnLaufVor, *mnLaufBudVer;
    QAction *mnJou, *mnTagJou, *mnKonto, *mnMwstAus, *mnExport, *mnKPlan;
    QAction *mnKtImp, *mnKtSal, *mnVjSal, *mnManKop, *mnBak, *mnRest, *mnNeuBer, *mnPruefen, *mnAbweichung, *mnPeriode,
        *mnNeuEr, *mnLoeschen;
    QAction *mnHilfe, *mnInfo;

    // The button bar: open, book, exit, information.
    QToolBar* ButtonBar;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;

    QLabel* lbTitel;
    QLabel* Image1;
    QLabel* lbMandant;
    QStatusBar* StatusLine;
    TPasswort* Passwort;
    TAboutBox* AboutBox;
    TManForm* ManForm;
    TNeuForm* NeuForm;
    TPeriodeForm* PeriodeForm;
    TKontoForm* KontoForm;
    TBuchForm* BuchForm;
    TMwstForm* MwstForm;
    TDruckf* Druckf;
    TDateiwahlf* Dateiwahlf;

signals:
    // The window was closed ("&Beenden" or its close box): the program ends.
    void Geschlossen();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void MandantAnzeigen();
    QAction* eintrag(QMenu* menu, const char* name, const QString& text, const QString& hinweis);
    bool gezeigt = false;
    bool beendet = false;
};

// The dialog filter and default extension of the client header file.
QString MandantFilter();
