/*
 * Builds the main window and carries a client through opening, display and closing. The window
 * registers itself as the MandantFenster, through which the client code asks for a password or
 * reports a missing header file. The menu commands and the start-up client put a path into the
 * shared Basisname and call MandantOeffnen; MandantAnzeigen then redraws the label from the shared
 * client state.
 */
#include "shell/Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QStatusBar>
#include <QVBoxLayout>

#include "accounting/Buchen.h"
#include "common/Meldungen.h"
#include "records/Dms.h"
#include "shell/Passw.h"
#include "shell/Plattform.h"
#include "shell/Texte.h"

QString MandantFilter() { return QStringLiteral("Mandant (*.MA *.ma)"); }

TMainForm::TMainForm(QWidget* eltern) : QMainWindow(eltern)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Finanz-Buchhaltung"));

    mnDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnDatei->setObjectName(QStringLiteral("mnDatei"));
    mnOeffnen = mnDatei->addAction(QStringLiteral("&Öffnen..."));
    mnOeffnen->setObjectName(QStringLiteral("mnOeffnen"));
    mnOeffnen->setStatusTip(QStringLiteral("Eine Datei öffnen"));
    mnSchliessen = mnDatei->addAction(QStringLiteral("&Schliessen"));
    mnSchliessen->setObjectName(QStringLiteral("mnSchliessen"));
    mnDatei->addSeparator();
    mnBeenden = mnDatei->addAction(QStringLiteral("&Beenden"));
    mnBeenden->setObjectName(QStringLiteral("mnBeenden"));
    mnBeenden->setStatusTip(QStringLiteral("Diese Anwendung beenden"));
    connect(mnOeffnen, &QAction::triggered, this, &TMainForm::mnOeffnenClick);
    connect(mnSchliessen, &QAction::triggered, this, &TMainForm::mnSchliessenClick);
    connect(mnBeenden, &QAction::triggered, this, &TMainForm::mnBeendenClick);

    auto* mitte = new QWidget(this);
    auto* layout = new QVBoxLayout(mitte);
    lbTitel = new QLabel(QStringLiteral("Finanz-Buchhaltung"), mitte);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    QFont f(QStringLiteral("Times New Roman"), 28, QFont::Bold);
    lbTitel->setFont(f);
    lbTitel->setAlignment(Qt::AlignCenter);
    lbMandant = new QLabel(mitte);
    lbMandant->setObjectName(QStringLiteral("lbMandant"));
    lbMandant->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(lbTitel);
    layout->addWidget(lbMandant);
    layout->addStretch();
    setCentralWidget(mitte);

    StatusLine = statusBar();
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    resize(640, 420);

    Passwort = new TPasswort(this);
    FormCreate();
}

// Undoes FormCreate: the registration must go, or the client code would keep a pointer to a
// destroyed window.
TMainForm::~TMainForm()
{
    MandantFensterSetzen(nullptr);
    BetraegeFreigeben();
}

// Runs at the end of the constructor, because MandantAnzeigen writes to lbMandant, which must
// exist by then.
void TMainForm::FormCreate()
{
    BetraegeErzeugen();
    SteuerbloeckeEinrichten();
    MandantFensterSetzen(this);
    MandantAnzeigen();
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A show event comes again whenever the window is hidden and shown; centring and opening the
    // start-up client happen at the first one alone.
    if (!gezeigt) {
        gezeigt = true;
        if (QScreen* bildschirm = screen()) {
            QRect frei = bildschirm->availableGeometry();
            // rect() starts at 0,0, so the difference is the new top left corner: in a free area
            // of 1920 x 1080 at the origin, (959,539) - (319,209) puts a 640 x 420 window at
            // (640,330).
            move(frei.center() - rect().center());
        }
        // Once the window has been drawn, so that a password dialog does
        // not stand in front of an empty screen.
        QTimer::singleShot(0, this, &TMainForm::FormShow);
    }
}

void TMainForm::FormShow()
{
    if (Startmandant.isEmpty())
        return;
    Basisname = U(Startmandant);
    MandantOeffnen();
    // Refreshed whatever the outcome, since the label follows MandantOffen() and not the attempt
    // to open.
    MandantAnzeigen();
}

void TMainForm::MandantAnzeigen()
{
    if (!MandantOffen()) {
        lbMandant->setText(QStringLiteral("Kein Mandant geöffnet"));
        return;
    }
    // ManPuffer is read only after the check above, as it is taken to hold a client's header while
    // one is open.
    tMandant m = tMandant::Lesen(ManPuffer);
    QString name = AnsiText(m.Name);
    lbMandant->setText(QStringLiteral("Mandant: %1\n%2").arg(name.isEmpty() ? QStringLiteral("(ohne Namen)") : name,
                                                                Q(ManDateiname)));
}

void TMainForm::mnOeffnenClick()
{
    QString datei = Dienste().dateiwahl->Oeffnen(this, QStringLiteral("Mandant öffnen"), MandantFilter(),
                                                 QStringLiteral("MA"));
    // An empty name means that the dialog was cancelled: Basisname and a client already open stay
    // as they are.
    if (!datei.isEmpty()) {
        Basisname = U(datei);
        MandantOeffnen();
    }
    MandantAnzeigen();
}

void TMainForm::mnSchliessenClick()
{
    MandantSchliessen();
    MandantAnzeigen();
}

// Despite its name, true means that a client is open; false is left when the dialog was cancelled
// or the opening failed.
bool TMainForm::notOpenMan()
{
    if (!MandantOffen())
        mnOeffnenClick();
    return MandantOffen();
}

void TMainForm::mnBeendenClick() { close(); }

void TMainForm::closeEvent(QCloseEvent* e)
{
    // A window can receive more than one close event; the flag keeps the client from being closed
    // and errors from being reported twice.
    if (!beendet) {
        beendet = true;
        MandantSchliessen();
        DmsMelden();
        // The help viewer is a top-level window of its own; left open, it would keep Qt from
        // ending the event loop with the last window.
        if (Dienste().hilfe)
            Dienste().hilfe->Schliessen();
    }
    e->accept();
}

// On cancel it returns false and leaves eingabe untouched, so a caller can tell that from an empty
// password.
bool TMainForm::PasswortAbfragen(std::string& eingabe)
{
    QString text;
    if (!Passwort->Abfragen(text))
        return false;
    // A character that no stored password can hold: the entry matches none.
    eingabe = AnsiBytes(text).value_or(std::string(1, '\0'));
    return true;
}

// Reports the missing file and creates nothing.
void TMainForm::MandantNeuAnlegen()
{
    Boxen().Fehler("Die Mandantendatei \"" + ManDateiname +
                   "\" existiert nicht. Es wurde nichts angelegt.");
}
