// The platform services of the windows, each behind a small interface.
//
// The program installs the Qt implementations at start-up (PlattformQt);
// tests install scripted ones so that no test waits on a modal dialog.
// The message boxes of the core are the Meldungen interface
// (common/Meldungen.h); QtMeldungen here shows them as Qt boxes.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "common/Meldungen.h"

class QPrinter;

// Open and save dialogs. filter in Qt form ("Mandant (*.MA *.ma)"),
// endung the default extension without dot. An empty result: cancelled.
// Oeffnen offers only files that exist (the source of an import, a
// take-over, a restore); OeffnenOderNeu, the dialog that opens a client,
// also takes a new name, which creates one. Each dialog starts in the
// folder where the user last chose a file of its kind (the kind: the
// default extension; clients to open are a kind of their own), else in
// the open client's folder (client/Startordner.h).
// vorgabe: the file the save dialog starts with: a name alone in the
// folder the dialog starts in, a path in its own folder (empty: none). The
// save dialog never asks itself whether an existing file may be replaced:
// its callers ask that, in their own words.
class Dateiwahl {
public:
    virtual ~Dateiwahl() = default;
    virtual QString Oeffnen(QWidget* eltern, const QString& titel, const QString& filter, const QString& endung) = 0;
    virtual QString OeffnenOderNeu(QWidget* eltern, const QString& titel, const QString& filter,
                                   const QString& endung) = 0;
    virtual QString Speichern(QWidget* eltern, const QString& titel, const QString& filter, const QString& endung,
                              const QString& vorgabe = QString()) = 0;
};

// The help viewer: the topics of the program's own help ("mero.hlp").
class Hilfe {
public:
    virtual ~Hilfe() = default;
    virtual void Thema(int nummer) = 0;
    virtual void Schliessen() = 0;
};

// Starting another program without waiting for it.
class Programmstarter {
public:
    virtual ~Programmstarter() = default;
    virtual bool Starten(const QString& programm, const QStringList& argumente) = 0;
    // The full path of a program found on PATH, or empty.
    virtual QString Finden(const QString& programm) = 0;
};

// The printer set-up dialog on the program's printer.
class Druckerdialog {
public:
    virtual ~Druckerdialog() = default;
    // True when the user confirmed; the settings are then in drucker.
    virtual bool Einrichten(QWidget* eltern, QPrinter& drucker) = 0;
};

struct Plattform {
    Dateiwahl* dateiwahl = nullptr;
    Hilfe* hilfe = nullptr;
    Programmstarter* starter = nullptr;
    Druckerdialog* druckerdialog = nullptr;
};

// The program's one printer object (made on first use).
QPrinter& Drucker();

// The services in use (set by PlattformQt or by a test).
Plattform& Dienste();

// Installs the Qt implementations of the services and the message boxes;
// the help viewer, a window of its own, is installed by the start-up.
void PlattformQt();

// The main window of the program: set by the main window when it is made
// (and cleared when it goes); null while there is none.
void HauptfensterSetzen(QWidget* fenster);
void HauptfensterEntfernen(QWidget* fenster);
QWidget* Hauptfenster();

// A window of its own beside the main window, not modal, from which the
// user opens boxes and dialogs (the page window "Seitenansicht").
void NebenfensterSetzen(QWidget* fenster);

// The window that a box or helper window appearing now belongs to: the
// modal dialog in front, else the main window or a window set with
// NebenfensterSetzen while it is the active one, else the main window (null
// when there is none). Such a window is shown over its owner, is not
// blocked by it, and closing it never ends the program.
QWidget* Besitzerfenster();

// Brings fenster to the front and gives it the keyboard.
void FensterAktivieren(QWidget* fenster);

// When a box or dialog closes, the keyboard goes back where it was: to the
// window that opened it, or to a window that was brought to the front
// while it was open (the page window of a report run from a dialog). Without
// this no window is active after a box on some systems, and keys go
// nowhere. PlattformQt sets it up for the program.
void RueckkehrEinrichten();

// While it lives, a helper dialog that is made once and reused (the
// calendar, the account chooser, the text list) is a child window of
// Besitzerfenster(), so that it opens centred over the window that asked
// for it; afterwards it is on its own again, so that no owner takes it
// along when it goes.
class Besitz {
public:
    explicit Besitz(QWidget* fenster);
    ~Besitz();
    Besitz(const Besitz&) = delete;
    Besitz& operator=(const Besitz&) = delete;

private:
    QPointer<QWidget> fenster_;
};

// Message boxes as Qt boxes, captioned with the program's name, each
// belonging to Besitzerfenster().
class QtMeldungen final : public Meldungen {
public:
    void Fehler(const std::string& text) override;
    void Hinweis(const std::string& text) override;
    bool FrageJaNein(const std::string& text) override;
    bool FrageOkAbbruch(const std::string& text) override;
    std::string Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe) override;
};

// Starts the calculator: the program in the setting "Rechner" (or the
// environment variable FIBU_RECHNER), else the first common calculator
// found. Shows an error box when there is none or it does not start.
bool RechnerStarten();
// The calculators tried, in this order, when no setting names one.
QStringList BekannteRechner();
