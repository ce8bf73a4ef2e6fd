/*
 * Builds the main window and routes its commands to dialogs and accounting functions. The
 * constructor creates the menus, partly from the tables Berichte and Dateioperationen, then the
 * buttons, the centre panel and the dialogs, which later commands reuse. A command that needs a
 * client first calls notOpenMan(), one that changes the client also calls NurLesenAbweisen(), and
 * MandantAnzeigen() then refreshes the label and the enabled items where needed. Basisname,
 * ManPuffer, Berichtscode and Berichtstitel are shared variables that carry data between these
 * handlers and the code they call. The window also registers itself for the password and
 * new-client callbacks.
 */
#include "shell/Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Periodenabschluss.h"
#include "common/Ansi.h"
#include "common/Meldungen.h"
#include "masterdata/Abweichung.h"
#include "masterdata/Mandantdaten.h"
#include "records/Dms.h"
#include "booking/Buchen1.h"
#include "masterdata/Kontof1.h"
#include "masterdata/Manform1.h"
#include "masterdata/Mwstf.h"
#include "masterdata/Neuform1.h"
#include "masterdata/Periodf.h"
#include "exchange/Dateioperation.h"
#include "exchange/Dateiwahlf.h"
#include "printing/Prnform2.h"
#include "reports/Bericht.h"
#include "reports/Druckf.h"
#include "shell/About.h"
#include "plattform/Bild.h"
#include "plattform/Hilfe.h"
#include "shell/Passw.h"
#include "shell/Pruefung.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"

// Both spellings of the extension are listed because file name patterns are case-sensitive on some
// systems.
QString MandantFilter() { return QStringLiteral("Mandant (*.MA *.ma)"); }

// The object name matters beyond this call: the constructor and MandantAnzeigen() find the items
// of the tables again by it. The menu becomes the owner of the action, so a recursive findChild()
// from the window reaches it.
QAction* TMainForm::eintrag(QMenu* menu, const char* name, const QString& text, const QString& hinweis)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setStatusTip(hinweis);
    return a;
}

// The order matters: the submenus must exist before the table rows are added, the items before the
// buttons that mirror them, and everything before FormCreate().
TMainForm::TMainForm(QWidget* eltern) : QMainWindow(eltern)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Finanz-Buchhaltung"));
    setWindowIcon(QIcon(Firmenbild(64, 45)));
    // setWindowFlags() replaces the whole set, so each title bar button that is wanted has to be
    // named.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QMenuBar* leiste = menuBar();

    mnDatei = leiste->addMenu(QStringLiteral("&Datei"));
    mnDatei->setObjectName(QStringLiteral("mnDatei"));
    mnOeffnen = eintrag(mnDatei, "mnOeffnen", QStringLiteral("&Öffnen..."), QStringLiteral("Eine Datei öffnen"));
    mnSchliessen = eintrag(mnDatei, "mnSchliessen", QStringLiteral("&Schliessen"),
                           QStringLiteral("Den geöffneten Mandanten schliessen"));
    mnDatei->addSeparator();
    mnDrucker = eintrag(mnDatei, "mnDrucker", QStringLiteral("Drucker&einrichtung..."),
                        QStringLiteral("Druckereinrichtung ändern"));
    mnDatei->addSeparator();
    mnBeenden = eintrag(mnDatei, "mnBeenden", QStringLiteral("&Beenden"), QStringLiteral("Diese Anwendung beenden"));

    mnBearbeiten = leiste->addMenu(QStringLiteral("&Bearbeiten"));
    mnBearbeiten->setObjectName(QStringLiteral("mnBearbeiten"));
    mnBuchen =
        eintrag(mnBearbeiten, "mnBuchen", QStringLiteral("&Buchen"), QStringLiteral("Buchungen erfassen/ändern"));

    mnStammdaten = leiste->addMenu(QStringLiteral("&Stammdaten"));
    mnStammdaten->setObjectName(QStringLiteral("mnStammdaten"));
    mnMandant = eintrag(mnStammdaten, "mnMandant", QStringLiteral("&Mandantenstamm"),
                        QStringLiteral("Mandantenstamm bewirtschaften"));
    mnKtoStamm = eintrag(mnStammdaten, "mnKtoStamm", QStringLiteral("&Kontostamm"),
                         QStringLiteral("Kontenstamm bewirtschaften"));
    mnMwst =
        eintrag(mnStammdaten, "mnMwst", QStringLiteral("Mwst-&Codes"), QStringLiteral("MWST-Codes bewirtschaften"));

    mnAuswertung = leiste->addMenu(QStringLiteral("&Auswertung"));
    mnAuswertung->setObjectName(QStringLiteral("mnAuswertung"));
    mnBilanzAusw = mnAuswertung->addMenu(QStringLiteral("&Bilanz-Auswertung"));
    mnBilanzAusw->setObjectName(QStringLiteral("mnBilanzAusw"));
    mnErfolgAusw = mnAuswertung->addMenu(QStringLiteral("&Erfolgs-Auswertung"));
    mnErfolgAusw->setObjectName(QStringLiteral("mnErfolgAusw"));
    mnExtras = leiste->addMenu(QStringLiteral("&Extras"));
    mnExtras->setObjectName(QStringLiteral("mnExtras"));
    // The reports and the file operations, from their tables: each item
    // with its code. A report item whose report is not there yet stays
    // hidden and disabled, after the others.
    auto bericht = [this](const tBericht& b) {
        // A row whose menu is neither Bilanz nor Erfolg goes directly into the "&Auswertung" menu.
        QMenu* menu = b.Menue == tAuswertungsmenue::Bilanz ? mnBilanzAusw
            : b.Menue == tAuswertungsmenue::Erfolg         ? mnErfolgAusw
                                                           : mnAuswertung;
        if (b.TrennerDavor)
            menu->addSeparator();
        // The row's Name becomes the object name. The member lookup after the connects must use
        // exactly the same name, otherwise that member is left null.
        QAction* a = eintrag(menu, b.Name, QString::fromUtf8(b.Text), QString::fromUtf8(b.Hinweis));
        // The early return also leaves the item unconnected. It still exists under its name, so
        // the member lookup finds it like the others.
        if (!b.Generator) {
            a->setVisible(false);
            a->setEnabled(false);
            return;
        }
        // The code is captured as a string of its own because the lambda runs long after the loop
        // and its reference b are gone.
        connect(a, &QAction::triggered, this, [this, code = std::string(b.Code)] { Auswertung(code); });
    };
    auto dateioperation = [this](const tDateioperation& d, tDateimenue wo) {
        // The table is walked once for each menu, and this test passes over the rows of the other
        // one. Within a menu the rows keep their table order.
        if (d.Menue != wo)
            return;
        QMenu* menu = wo == tDateimenue::Extras ? mnExtras : mnAuswertung;
        if (d.TrennerDavor)
            menu->addSeparator();
        QAction* a = eintrag(menu, d.Name, QString::fromUtf8(d.Text), QString::fromUtf8(d.Hinweis));
        // The action is passed along with the code because DateiMan() takes the dialog's caption
        // from its text.
        connect(a, &QAction::triggered, this, [this, a, code = QString::fromLatin1(d.Code)] { DateiMan(a, code); });
    };
    // The order of these four loops is the order of the items. In "&Auswertung", for example, the
    // file operations stand after the reports that have a generator and before the hidden ones,
    // although both kinds of report come from the same table.
    for (const tBericht& b : Berichte)
        if (b.Generator)
            bericht(b);
    for (const tDateioperation& d : Dateioperationen)
        dateioperation(d, tDateimenue::Auswertung);
    for (const tBericht& b : Berichte)
        if (!b.Generator)
            bericht(b);
    for (const tDateioperation& d : Dateioperationen)
        dateioperation(d, tDateimenue::Extras);
    mnExtras->addSeparator();
    mnNeuBer = eintrag(mnExtras, "mnNeuBer", QStringLiteral("&Neu berechnen"),
                       QStringLiteral("Alle Saldi aus dem Journal neu berechnen"));
    mnPruefen = eintrag(mnExtras, "mnPruefen", QStringLiteral("Mandant &prüfen..."),
                        QStringLiteral("Die Dateien des Mandanten prüfen, ohne etwas zu ändern"));
    mnAbweichung = eintrag(mnExtras, "mnAbweichung", QStringLiteral("A&bweichung anerkennen..."),
                           QStringLiteral("Eine Abweichung zwischen Änderungsprotokoll und Dateien anerkennen"));
    // The accelerator "P" belongs to "Mandant &prüfen..." above.
    mnPeriode = eintrag(mnExtras, "mnPeriode", QStringLiteral("Pe&riode abschliessen..."),
                        QStringLiteral("Alle Tage bis zu einem Datum abschliessen"));
    mnExtras->addSeparator();
    mnNeuEr = eintrag(mnExtras, "mnNeuEr", QStringLiteral("Neu &eröffnen..."),
                      QStringLiteral("Ein neues Buchhaltungsjahr eröffnen"));
    mnLoeschen = eintrag(mnExtras, "mnLoeschen", QStringLiteral("Buchhaltung &löschen"),
                         QStringLiteral("Den Mandanten mit allen Dateien löschen"));

    mnHilfeMenu = leiste->addMenu(QStringLiteral("&Hilfe"));
    mnHilfeMenu->setObjectName(QStringLiteral("mnHilfeMenu"));
    mnHilfe = eintrag(mnHilfeMenu, "mnHilfe", QStringLiteral("&Hilfe"), QStringLiteral("Die Hilfe anzeigen"));
    mnHilfeMenu->addSeparator();
    mnInfo =
        eintrag(mnHilfeMenu, "mnInfo", QStringLiteral("Inf&o..."), QStringLiteral("Programminformationen anzeigen"));

    connect(mnOeffnen, &QAction::triggered, this, &TMainForm::mnOeffnenClick);
    connect(mnSchliessen, &QAction::triggered, this, &TMainForm::mnSchliessenClick);
    connect(mnDrucker, &QAction::triggered, this, &TMainForm::mnDruckerClick);
    connect(mnBeenden, &QAction::triggered, this, &TMainForm::mnBeendenClick);
    connect(mnNeuBer, &QAction::triggered, this, &TMainForm::mnNeuBerClick);
    connect(mnPruefen, &QAction::triggered, this, &TMainForm::mnPruefenClick);
    connect(mnAbweichung, &QAction::triggered, this, &TMainForm::mnAbweichungClick);
    connect(mnLoeschen, &QAction::triggered, this, &TMainForm::mnLoeschenClick);
    connect(mnHilfe, &QAction::triggered, this, &TMainForm::mnHilfeClick);
    connect(mnMandant, &QAction::triggered, this, &TMainForm::mnMandantClick);
    connect(mnNeuEr, &QAction::triggered, this, &TMainForm::mnNeuErClick);
    connect(mnPeriode, &QAction::triggered, this, &TMainForm::mnPeriodeClick);
    connect(mnKtoStamm, &QAction::triggered, this, &TMainForm::mnKtoStammClick);
    connect(mnBuchen, &QAction::triggered, this, &TMainForm::mnBuchenClick);
    connect(mnMwst, &QAction::triggered, this, &TMainForm::mnMwstClick);
    connect(mnInfo, &QAction::triggered, this, &TMainForm::mnInfoClick);
    // The items of the tables under their members.
    for (auto [glied, name] : {std::pair{&TMainForm::mnBil, "mnBil"}, {&TMainForm::mnBestR, "mnBestR"},
                               {&TMainForm::mnBestZu, "mnBestZu"},    {&TMainForm::mnEr, "mnEr"},
                               {&TMainForm::mnLaufR, "mnLaufR"},      {&TMainForm::mnLaufZu, "mnLaufZu"},
                               {&TMainForm::mnLaufVor, "mnLaufVor"},  {&TMainForm::mnLaufBudVer, "mnLaufBudVer"},
                               {&TMainForm::mnJou, "mnJou"},          {&TMainForm::mnTagJou, "mnTagJou"},
                               {&TMainForm::mnKonto, "mnKonto"},      {&TMainForm::mnMwstAus, "mnMwstAus"},
                               {&TMainForm::mnKPlan, "mnKPlan"},      {&TMainForm::mnExport, "mnExport"},
                               {&TMainForm::mnKtImp, "mnKtImp"},      {&TMainForm::mnKtSal, "mnKtSal"},
                               {&TMainForm::mnVjSal, "mnVjSal"},      {&TMainForm::mnManKop, "mnManKop"},
                               {&TMainForm::mnBak, "mnBak"},          {&TMainForm::mnRest, "mnRest"}})
        this->*glied = findChild<QAction*>(QLatin1String(name));

    // The button bar.
    ButtonBar = addToolBar(QStringLiteral("Knöpfe"));
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setMovable(false);
    ButtonBar->setIconSize(QSize(24, 24));
    // A button is only a second handle on a menu action: it takes over status tip and enabled
    // state, and a click triggers the action, so menu and button share one handler.
    auto knopf = [this](const char* name, QStyle::StandardPixmap bild, const QString& tipp, QAction* befehl) {
        auto* b = new QToolButton(ButtonBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(bild));
        b->setToolTip(tipp);
        b->setStatusTip(befehl->statusTip());
        b->setAutoRaise(true);
        // The initial state is copied here because the signal connected below reports only later
        // changes.
        b->setEnabled(befehl->isEnabled());
        connect(b, &QToolButton::clicked, befehl, &QAction::trigger);
        // When MandantAnzeigen() disables mnBuchen for a read-only client, for example, the action
        // emits changed and SpeedButton2 turns grey as well.
        connect(befehl, &QAction::changed, b, [b, befehl] { b->setEnabled(befehl->isEnabled()); });
        ButtonBar->addWidget(b);
        return b;
    };
    SpeedButton1 = knopf("SpeedButton1", QStyle::SP_DialogOpenButton, QStringLiteral("Öffnen"), mnOeffnen);
    SpeedButton2 = knopf("SpeedButton2", QStyle::SP_FileDialogDetailedView, QStringLiteral("Buchen"), mnBuchen);
    SpeedButton3 = knopf("SpeedButton3", QStyle::SP_DialogCloseButton, QStringLiteral("Beenden"), mnBeenden);
    SpeedButton4 = knopf("SpeedButton4", QStyle::SP_MessageBoxInformation, QStringLiteral("Info"), mnInfo);

    // The centre panel.
    auto* mitte = new QFrame(this);
    mitte->setObjectName(QStringLiteral("Panel1"));
    mitte->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(mitte);
    lbTitel = new QLabel(QStringLiteral("Finanz-Buchhaltung"), mitte);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    QFont f(QStringLiteral("Times New Roman"), 30, QFont::Bold);
    lbTitel->setFont(f);
    lbTitel->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel(mitte);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Firmenbild(240, 168));
    Image1->setAlignment(Qt::AlignCenter);
    lbMandant = new QLabel(mitte);
    lbMandant->setObjectName(QStringLiteral("lbMandant"));
    lbMandant->setAlignment(Qt::AlignCenter);
    // This stretch and the one at the end share the spare height, which keeps title, picture and
    // client label vertically centred.
    layout->addStretch();
    layout->addWidget(lbTitel);
    layout->addSpacing(12);
    layout->addWidget(Image1);
    layout->addSpacing(12);
    layout->addWidget(lbMandant);
    layout->addStretch();
    setCentralWidget(mitte);

    StatusLine = statusBar();
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    resize(720, 520);

    // The dialogs are created once and belong to this window. Because the handlers show the same
    // objects again and again, values set in a dialog for one command persist until they are
    // overwritten.
    Passwort = new TPasswort(this);
    AboutBox = new TAboutBox(this);
    ManForm = new TManForm(this);
    NeuForm = new TNeuForm(this);
    PeriodeForm = new TPeriodeForm(this);
    KontoForm = new TKontoForm(this);
    BuchForm = new TBuchForm(this);
    MwstForm = new TMwstForm(this);
    Druckf = new TDruckf(this);
    Dateiwahlf = new TDateiwahlf(this);
    HilfeTaste(this, 1);
    // Withdrawn again in the destructor.
    HauptfensterSetzen(this);
    // Must come last: it ends in MandantAnzeigen(), which uses the actions and lbMandant.
    FormCreate();
}

// Withdraws the registrations made during construction, so that nobody keeps a pointer to a window
// that is gone. The child dialogs still exist while this body runs; Qt deletes them afterwards,
// that is, after BetraegeFreigeben().
TMainForm::~TMainForm()
{
    HauptfensterEntfernen(this);
    MandantFensterSetzen(nullptr);
    BetraegeFreigeben();
}

// Sets up the shared state the commands rely on. No client is opened yet, because Startmandant is
// assigned only after the constructor has returned; FormShow() takes care of it.
void TMainForm::FormCreate()
{
    BetraegeErzeugen();
    SteuerbloeckeEinrichten();
    MandantFensterSetzen(this);
    MandantAnzeigen();
}

// The commands that hide the window behind a dialog show it again afterwards, and each time this
// event arrives. The flag gezeigt limits centring and opening the start client to the first time;
// without it, the start client would be opened again after such a dialog.
void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!gezeigt) {
        gezeigt = true;
        if (QScreen* bildschirm = screen()) {
            QRect frei = bildschirm->availableGeometry();
            // move() takes the top left corner, so half the window's size is subtracted from the
            // screen's centre. With 1920 x 1040 available at the origin and a window of 720 x 520,
            // this is (959, 519) - (359, 259) = (600, 260).
            move(frei.center() - rect().center());
        }
        // Once the window has been drawn, so that a password dialog does
        // not stand in front of an empty screen.
        QTimer::singleShot(0, this, &TMainForm::FormShow);
    }
}

// Runs once from the event loop. The display is refreshed whether or not the opening succeeded,
// since MandantAnzeigen() goes by the actual state and not by a result.
void TMainForm::FormShow()
{
    if (Startmandant.isEmpty())
        return;
    Basisname = U(Startmandant);
    MandantOeffnen(tZugriff::Anbieten);
    MandantAnzeigen();
}

// Derives label and enabled items from the current state alone, so it can be called at any time
// after construction and has to be called after whatever may open, close or change the client.
void TMainForm::MandantAnzeigen()
{
    // A client open for reading only (another program holds it, or its
    // files cannot be written): the commands that change the books are off.
    const bool nurLesen = MandantNurLesen();
    // Only read-only access decides here, not whether a client is open: the handlers behind these
    // items ask for one themselves through notOpenMan(). Opening, closing, checking and the
    // reports are not in the list and stay usable.
    for (QAction* a : {mnBuchen, mnMandant, mnKtoStamm, mnMwst, mnNeuBer, mnAbweichung, mnPeriode, mnNeuEr, mnLoeschen})
        a->setEnabled(!nurLesen);
    // The item found is used without a null test, so each row with AendertMandant needs an item
    // that the constructor created under the same name.
    for (const tDateioperation& d : Dateioperationen)
        if (d.AendertMandant)
            findChild<QAction*>(QLatin1String(d.Name))->setEnabled(!nurLesen);
    // ManPuffer is read only past this point, when a client is open.
    if (!MandantOffen()) {
        lbMandant->setText(QStringLiteral("Kein Mandant geöffnet"));
        return;
    }
    tMandant m = tMandant::Lesen(ManPuffer);
    QString name = AnsiText(m.Name);
    const std::string abschluss = AbschlussZeile();
    // The text has two to four lines: name, file, then the closing line and the read-only note if
    // they apply. Both values go into one arg() call, which replaces in a single pass, so a client
    // named "A %2" is shown literally.
    lbMandant->setText(
        QStringLiteral("Mandant: %1\n%2").arg(name.isEmpty() ? QStringLiteral("(ohne Namen)") : name, Q(ManDateiname)) +
        (abschluss.empty() ? QString() : QStringLiteral("\n") + Q(abschluss)) +
        (nurLesen ? QStringLiteral("\nNur zum Lesen geöffnet") : QString()));
}

void TMainForm::mnOeffnenClick()
{
    QString datei = Dienste().dateiwahl->OeffnenOderNeu(this, QStringLiteral("Mandant öffnen"), MandantFilter(),
                                                        QStringLiteral("MA"));
    // With an empty path, Basisname and the client that is open stay as they are.
    if (!datei.isEmpty()) {
        Basisname = U(datei);
        MandantOeffnen(tZugriff::Anbieten);
    }
    MandantAnzeigen();
}

void TMainForm::mnSchliessenClick()
{
    MandantSchliessen();
    MandantAnzeigen();
}

void TMainForm::mnDruckerClick()
{
    // The printer dialog is an optional service; without it the command does nothing.
    if (Dienste().druckerdialog)
        Dienste().druckerdialog->Einrichten(this, Drucker());
}

// Despite its name, true means that a client is open and the command may go on. The state is asked
// again after the dialog because the user may have cancelled or the opening may have failed.
bool TMainForm::notOpenMan()
{
    if (!MandantOffen())
        mnOeffnenClick();
    return MandantOffen();
}

// Goes through closeEvent(), so the menu item and the close box share the same cleanup.
void TMainForm::mnBeendenClick() { close(); }

void TMainForm::mnNeuBerClick()
{
    // The order of the two tests matters. If no client is open, notOpenMan() may open one that
    // another program holds; only then can NurLesenAbweisen() see that it is read-only. The
    // enabled state of the menu item cannot replace this test, as it was set before the opening.
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    NeuBerechnen();
    DmsMelden();
}

// The check of the open client, composed as pages in the page window, so
// that it can be printed from there. Its password was given at opening.
void TMainForm::mnPruefenClick()
{
    // There is no read-only test, since the check changes nothing.
    if (!notOpenMan())
        return;
    PruefberichtAusgeben(Prn(), MandantPruefen(Basisname, false));
}

// "Abweichung anerkennen": the disagreement that the check finds between
// the change log and the files, named in the question; after "ja" it is an
// entry of the log, and changes go on.
void TMainForm::mnAbweichungClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    const std::string befund = AbweichungBefund();
    if (befund.empty()) {
        Boxen().Hinweis("Das Änderungsprotokoll stimmt mit den Dateien überein: Es gibt keine Abweichung "
                        "anzuerkennen.");
        return;
    }
    const std::string name = AnsiNachUtf8(tMandant::Lesen(ManPuffer).Name);
    // The box is preset with "nein", so confirming it unchanged leaves the log as it was.
    if (!JaEingegeben(Boxen().Eingabe(name, AbweichungFrage(befund), "nein")))
        return;
    // The success message appears only for dmsOk; any other result is left to DmsMelden().
    if (AbweichungAnerkennen() != dmsOk) {
        DmsMelden();
        return;
    }
    Boxen().Hinweis("Abweichung anerkannt!");
}

void TMainForm::mnLoeschenClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    // The name is read before the deletion, while the client is still open, to head the question.
    const std::string name = AnsiNachUtf8(tMandant::Lesen(ManPuffer).Name);
    const std::string antwort = Boxen().Eingabe(name, "Mandant wirklich löschen?\n(ja eingeben)", "nein");
    if (!JaEingegeben(antwort))
        return;
    // Errors of the erasing are not reported; the client is gone either way.
    MandantLoeschen();
    Boxen().Hinweis("Mandant gelöscht!");
    MandantAnzeigen();
}

void TMainForm::mnHilfeClick()
{
    if (Dienste().hilfe)
        Dienste().hilfe->Thema(1);
}

void TMainForm::mnInfoClick() { AboutBox->exec(); }

// The window is hidden while the modal dialog runs and comes back afterwards. The label is
// refreshed because the client's name, which it shows, may have been edited.
void TMainForm::mnMandantClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    hide();
    ManForm->exec();
    show();
    MandantAnzeigen();
}

void TMainForm::mnBuchenClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    // Hiding the window does not end the program: quitting on the last closed window is switched
    // off at startup, and only closeEvent() emits the signal that ends it.
    hide();
    BuchForm->exec();
    show();
}

void TMainForm::mnKtoStammClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    hide();
    KontoForm->exec();
    show();
}

void TMainForm::mnMwstClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    hide();
    MwstForm->exec();
    show();
}

// The file operations of "&Extras" and "E&xport": the file operation dialog
// with the item's code and, as its caption, the item's without "&" and ".".
void TMainForm::DateiMan(QAction* item, const QString& code)
{
    // A code without a table row gives null, and the command ends silently. Rows without
    // BrauchtMandant run even when no client is open, and nobody is asked to open one.
    const tDateioperation* d = DateioperationVon(U(code));
    if (!d || (d->BrauchtMandant && !notOpenMan()))
        return;
    // Import and take-over change the open client.
    if (d->AendertMandant && NurLesenAbweisen())
        return;
    Dateiwahlf->setWindowTitle(Q(DateiwahlTitel(U(item->text()))));
    // The dialog is shared by all file operations, so the code must be set before exec();
    // otherwise the one from the previous operation would still apply.
    Dateiwahlf->Code = code;
    Dateiwahlf->exec();
    MandantAnzeigen();
}

// The items of "&Auswertung": the report code and title, then the options
// dialog, which composes the report.
void TMainForm::Auswertung(const std::string& code)
{
    // Reports are allowed for a read-only client, so only an open one is required.
    if (!notOpenMan())
        return;
    // Code and title are handed over through shared variables and must be set before the options
    // dialog runs, as exec() takes no arguments.
    Berichtscode = code;
    Berichtstitel = BerichtTitelVon(code);
    Druckf->exec();
}

void TMainForm::mnNeuErClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    NeuForm->exec();
    MandantAnzeigen();
}

void TMainForm::mnPeriodeClick()
{
    if (!notOpenMan() || NurLesenAbweisen())
        return;
    PeriodeForm->exec();
    // The label contains the closing line, which the dialog may have changed.
    MandantAnzeigen();
}

// The cleanup runs once even if the window receives several close events. The flag is set before
// the work starts, so that an event arriving during a message from DmsMelden() does not close the
// client a second time. Geschlossen is emitted each time, and the startup code leaves the event
// loop on it.
void TMainForm::closeEvent(QCloseEvent* e)
{
    if (!beendet) {
        beendet = true;
        MandantSchliessen();
        DmsMelden();
        if (Dienste().hilfe)
            Dienste().hilfe->Schliessen();
    }
    e->accept();
    emit Geschlossen();
}

// False means cancelled, and eingabe is then left untouched. An entry that cannot be converted
// still returns true: it counts as given, not as cancelled.
bool TMainForm::PasswortAbfragen(std::string& eingabe)
{
    QString text;
    if (!Passwort->Abfragen(text))
        return false;
    // A character that no stored password can hold: the entry matches none.
    eingabe = AnsiBytes(text).value_or(std::string(1, '\0'));
    return true;
}

// The visibility is noted before hiding, so that a window that was already hidden is not brought
// up by this call. Nothing is returned; whether a client was created shows only in the shared
// client state.
void TMainForm::MandantNeuAnlegen()
{
    // A header file that does not exist: the client master dialog creates
    // the client (its OK leaves the new header file open).
    const bool sichtbar = isVisible();
    hide();
    ManForm->exec();
    if (sichtbar)
        show();
}
