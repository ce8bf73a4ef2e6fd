/*
 * Drives a dialog that lists the records of one file and edits the current one below the list;
 * derived forms supply the file, the fields and the line texts through virtual methods. The file's
 * Position and Puffer are the current record, and a list row is its distance from erstePosition in
 * record lengths, so every insertion or removal must keep rows and file in step. The dialog is
 * either browsing or editing, which ImEdit reads from the enabled state of Editfeld. A command
 * enters the edit state through editBeginnen with a letter in modus, OKBtnClick acts on that
 * letter, and editBeenden returns to browsing. A derived form creates its fields inside Eingabe
 * before it calls Fertigstellen.
 */
#include "masterdata/Browser.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "client/Mandant.h"
#include "common/Datum.h"
#include "common/Meldungen.h"
#include "common/MsgText.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Texte.h"
#include "records/Dms.h"
#include "records/Satzarten.h"

namespace {

QPushButton* befehl(QWidget* eltern, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, eltern);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from pressing a command through QDialog's default button handling; the event
    // filter decides what Enter does.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TBrowserForm::TBrowserForm(QWidget* eltern, bool suche) : QDialog(eltern), mitSuche(suche)
{
    auto* layout = new QVBoxLayout(this);
    auto* leiste = new QHBoxLayout;
    bteing = befehl(this, "bteing", QStringLiteral("&Eingabe"));
    btaend = befehl(this, "btaend", QStringLiteral("&Aendern"));
    btdupl = befehl(this, "btdupl", QStringLiteral("&Dupliz."));
    btloe = befehl(this, "btloe", QStringLiteral("&Löschen"));
    btsuch = befehl(this, "btsuch", QStringLiteral("&Suchen"));
    btweiters = befehl(this, "btweiters", QStringLiteral("&Weiters."));
    btZurueck = befehl(this, "btZurueck", QStringLiteral("&Zurück"));
    for (QPushButton* b : {bteing, btaend, btdupl, btloe, btsuch, btweiters})
        leiste->addWidget(b);
    leiste->addStretch();
    leiste->addWidget(btZurueck);
    btsuch->setVisible(mitSuche);
    btweiters->setVisible(mitSuche);
    layout->addLayout(leiste);

    AusBild = new QListWidget(this);
    AusBild->setObjectName(QStringLiteral("AusBild"));
    QFont fest(QStringLiteral("Courier New"));
    // If Courier New is not installed, Qt picks another typewriter font, so that the characters
    // keep one width.
    fest.setStyleHint(QFont::TypeWriter);
    fest.setPixelSize(12);
    AusBild->setFont(fest);
    AusBild->setSelectionMode(QAbstractItemView::SingleSelection);
    AusBild->setUniformItemSizes(true);
    AusBild->setMinimumHeight(14 * 12);
    layout->addWidget(AusBild, 1);

    Eingabe = new QWidget(this);
    Eingabe->setObjectName(QStringLiteral("Eingabe"));
    layout->addWidget(Eingabe);

    auto* unten = new QHBoxLayout;
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    unten->addStretch();
    unten->addWidget(OKBtn);
    unten->addWidget(CancelBtn);
    layout->addLayout(unten);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    lbTitel = new QLabel(status);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    lbDatum = new QLabel(status);
    lbDatum->setObjectName(QStringLiteral("lbDatum"));
    lbHinweis = Hinweiszeile(status);
    status->addWidget(lbTitel);
    status->addWidget(lbHinweis, 1);
    status->addPermanentWidget(lbDatum);
    layout->addWidget(status);

    // FormCreate: the start-up date in the status bar.
    lbDatum->setText(Q(Tagesdatum));

    // Connecting to a virtual method calls the override of the derived form, so a form that
    // replaces btloeClick, for instance, needs no connection of its own.
    connect(bteing, &QPushButton::clicked, this, &TBrowserForm::bteingClick);
    connect(btaend, &QPushButton::clicked, this, &TBrowserForm::btaendClick);
    connect(btdupl, &QPushButton::clicked, this, &TBrowserForm::btduplClick);
    connect(btloe, &QPushButton::clicked, this, &TBrowserForm::btloeClick);
    connect(btsuch, &QPushButton::clicked, this, &TBrowserForm::btsuchClick);
    connect(btweiters, &QPushButton::clicked, this, &TBrowserForm::btweitersClick);
    connect(btZurueck, &QPushButton::clicked, this, &TBrowserForm::btZurueckClick);
    connect(OKBtn, &QPushButton::clicked, this, &TBrowserForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TBrowserForm::CancelBtnClick);
    connect(AusBild, &QListWidget::itemClicked, this, &TBrowserForm::AusBildClick);
    // Covers moving through the list with the keys, which sends no itemClicked. The focus test
    // leaves out row changes made while the user is elsewhere, and the edit state must not load
    // another record over the input.
    connect(AusBild, &QListWidget::currentRowChanged, this, [this](int) {
        if (!ImEdit() && AusBild->hasFocus())
            AusBildClick();
    });
    connect(AusBild, &QListWidget::itemDoubleClicked, this, &TBrowserForm::btaendClick);
    // Enter on a focused OK or Abbruch presses it, as Space does.
    OKBtn->installEventFilter(this);
    CancelBtn->installEventFilter(this);
}

void TBrowserForm::Fertigstellen()
{
    // plausifeld: every field checks itself when it loses the focus; the
    // fields and the option buttons also take Enter (eventFilter).
    for (QWidget* w : Eingabe->findChildren<QWidget*>())
        if (IstFeld(w) || qobject_cast<QRadioButton*>(w))
            w->installEventFilter(this);
    // OK and Abbruch follow the edit area in the tab order, so that Tab
    // from the last field reaches OK before the command bar and "&Zurück".
    QWidget* letztes = nullptr;
    // The focus chain is circular, so the walk ends back at this dialog. The last match is the
    // final tab stop inside the edit area; widgets with a focus proxy are skipped because the
    // proxy takes the focus.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (Eingabe->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            letztes = w;
    if (letztes) {
        setTabOrder(letztes, OKBtn);
        setTabOrder(OKBtn, CancelBtn);
    }
}

bool TBrowserForm::eventFilter(QObject* objekt, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(objekt);
    if (w && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The Enter key of the number pad carries KeypadModifier, so that one is allowed. Enter
        // with Ctrl, Shift or Alt is not treated here.
        const bool enter =
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & ~Qt::KeypadModifier);
        if (enter && (w == OKBtn || w == CancelBtn)) {
            if (w->isEnabled())
                static_cast<QPushButton*>(w)->click();
            return true;
        }
        // In Edit, Enter moves on to the next field; in the last field (and
        // on the option buttons after it) it confirms as OK does.
        if (enter && ImEdit() && Eingabe->isAncestorOf(w) && w->isEnabled()) {
            // NaechstesFeld reports nothing back, so an unchanged focus widget is the sign that
            // there was no further field. An option button never moves on and therefore confirms
            // at once.
            QWidget* vorher = focusWidget();
            if (IstFeld(w))
                NaechstesFeld(Eingabe, w);
            if (focusWidget() == vorher) {
                // The focus has not left the last field, so the FocusOut check below has not run
                // for it and is made here.
                if (IstFeld(w))
                    FeldPruefen(w);
                OKBtnClick();
            }
            return true;
        }
    }
    // A field that loses the focus because it was just disabled, as in editBeenden, is not
    // checked.
    if (e->type() == QEvent::FocusOut)
        if (w && IstFeld(w) && w->isEnabled())
            FeldPruefen(w);
    return QDialog::eventFilter(objekt, e);
}

bool TBrowserForm::ImEdit() const { return Editfeld()->isEnabled(); }

int TBrowserForm::Index() const
{
    // Datei() is not const; the cast lets this const method read the position.
    tDmsDatei& d = const_cast<TBrowserForm*>(this)->Datei();
    int32_t l = Satzlaenge();
    // Must come before the division, which rounds towards zero: with erstePosition 100 and length
    // 50, Position 60 would give -40 / 50 = 0 and pass for the first row. Position 200 gives row
    // 2, and a row beyond the list gives -1.
    if (d.Position < erstePosition)
        return -1;
    int i = int((d.Position - erstePosition) / l);
    return i < AusBild->count() ? i : -1;
}

void TBrowserForm::ZeileWaehlen(int index)
{
    // Without the blocker, selecting a row in the focused list would run AusBildClick and read the
    // record again.
    QSignalBlocker sperre(AusBild);
    if (index >= 0 && index < AusBild->count())
        AusBild->setCurrentRow(index);
    else
        AusBild->setCurrentRow(-1);
}

void TBrowserForm::ListeFuellen()
{
    AusBild->clear();
    QStringList zeilen;
    const int16_t r = StammlisteLesen(
        Datei(), U(Ladetext()), [this](const uint8_t* satz) { return Zugehoerigkeit(satz); },
        [&](const uint8_t* satz) {
            zeilen << Zeile(satz);
            Geladen(satz);
        },
        erstePosition);
    // A read error shows the records before it, and is reported.
    AusBild->addItems(zeilen);
    // Reported only once the lines are in the list; DmsFehler is then reset so that the error does
    // not linger into later calls.
    StammMelden(r);
    DmsFehler = dmsOk;
}

void TBrowserForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TBrowserForm::FormShow()
{
    VorFuellen();
    ListeFuellen();
    NachFuellen();
    // The list is read first because its count tells whether there is a first record to fetch. On
    // an empty list, ZeileWaehlen(0) selects nothing.
    StammsatzAuffrischen(Datei(), erstePosition, AusBild->count() > 0);
    ZeileWaehlen(0);
    Anzeigen();
    editBeenden();
    setWindowTitle(Praefix() + AnsiText(tMandant::Lesen(ManPuffer).Name));
}

void TBrowserForm::AusBildClick()
{
    int i = AusBild->currentRow();
    if (i < 0 || ImEdit())
        return;
    // The reverse of Index(): with erstePosition 100 and length 50, row 2 is read at position 200.
    StammMelden(StammsatzHolen(Datei(), erstePosition + int32_t(i) * Satzlaenge()));
    Anzeigen();
}

void TBrowserForm::befehleFreigeben(bool an)
{
    // The list is locked together with the commands, so the current record cannot change under an
    // edit. btZurueck stays enabled.
    for (QWidget* w : {static_cast<QWidget*>(AusBild), static_cast<QWidget*>(bteing), static_cast<QWidget*>(btsuch),
                       static_cast<QWidget*>(btweiters), static_cast<QWidget*>(btaend), static_cast<QWidget*>(btloe),
                       static_cast<QWidget*>(btdupl)})
        w->setEnabled(an);
}

void TBrowserForm::editBeginnen(char m, QPushButton* knopf)
{
    modus = m;
    // The fields must be enabled before the setFocus below, since a disabled widget does not take
    // the focus.
    FelderFreigeben(Eingabe, true);
    OptionenFreigeben(true);
    befehleFreigeben(false);
    // Only a search runs with Pflicht off; editBeenden turns it on again.
    Pflicht(m != 'S');
    lbTitel->setText(knopf->text().remove(QLatin1Char('&')));
    Schluesselfeld()->setFocus();
}

void TBrowserForm::editBeenden()
{
    FelderFreigeben(Eingabe, false);
    OptionenFreigeben(false);
    befehleFreigeben(true);
    lbTitel->clear();
    Pflicht(true);
    // Works only after befehleFreigeben(true), which enables the list again.
    AusBild->setFocus();
}

void TBrowserForm::bteingClick()
{
    if (ImEdit())
        return;
    editBeginnen('E', bteing);
    Leeren();
    Schluesselfeld()->setFocus();
}

void TBrowserForm::btaendClick()
{
    if (ImEdit())
        return;
    if (Melden(AendernPruefen(), tVorgang::Aendern) != dmsOk)
        return;
    editBeginnen('A', btaend);
    AendernBeginnt();
}

void TBrowserForm::btduplClick()
{
    if (ImEdit())
        return;
    // The fields are not cleared, so the record on display is the starting point; OKBtnClick
    // treats 'D' as a new record.
    editBeginnen('D', btdupl);
}

void TBrowserForm::btloeClick()
{
    if (ImEdit())
        return;
    if (Melden(LoeschenPruefen(), tVorgang::Loeschen) != dmsOk)
        return;
    if (!Boxen().FrageOkAbbruch(Loeschfrage()))
        return;
    // The record that moves up stands at the same index; after the last
    // record of the dialog there is none.
    const int index = Index();
    if (StammMelden(Loeschen(index < 0 || index + 1 >= AusBild->count())) != dmsOk)
        return;
    if (index >= 0) {
        // Taking the current line moves the list's current row; that move
        // must not read a record (the file has already lost this one).
        QSignalBlocker sperre(AusBild);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete AusBild->takeItem(index);
    }
    ZeileWaehlen(index < AusBild->count() ? index : -1);
    Anzeigen();
}

void TBrowserForm::btsuchClick()
{
    if (ImEdit() || !mitSuche)
        return;
    // The previous template is put on display before the edit state begins, so that a search can
    // be repeated with small changes.
    StammvorlageZeigen(Datei(), Suchvorlage());
    Anzeigen();
    editBeginnen('S', btsuch);
}

void TBrowserForm::btweitersClick()
{
    if (ImEdit() || !mitSuche)
        return;
    Suchen(true);
    Anzeigen();
    ZeileWaehlen(Index());
}

void TBrowserForm::btZurueckClick() { done(QDialog::Rejected); }

void TBrowserForm::reject()
{
    // Escape and the window's close button act as Abbruch.
    CancelBtnClick();
}

void TBrowserForm::CancelBtnClick()
{
    if (!ImEdit()) {
        // done() and not reject(), because reject() is overridden to call this method and would
        // recurse without end.
        done(QDialog::Rejected);
        return;
    }
    editBeenden();
    // Gets the current record back before it is displayed, so that the abandoned input or search
    // template disappears from the fields.
    StammsatzAuffrischen(Datei(), Datei().Position, Index() >= 0);
    Anzeigen();
    ZeileWaehlen(Index());
}

bool TBrowserForm::Passt(const uint8_t*, const uint8_t*) const { return true; }

std::vector<uint8_t>& TBrowserForm::Suchvorlage()
{
    // Forms that do not override this share the one vector, which lasts until the program ends.
    static std::vector<uint8_t> vorlage;
    return vorlage;
}

std::string TBrowserForm::Loeschfrage() const { return MsgText(4202); }

int16_t TBrowserForm::Schreiben(bool neu)
{
    tDmsDatei& d = Datei();
    // Copied first, because the next steps overwrite the buffer and StammsatzSchreiben needs the
    // earlier contents. A new record starts from a cleared buffer so that nothing of the displayed
    // one carries over; in a change, bytes that Speichern does not store keep their values.
    const std::vector<uint8_t> vorher(d.Puffer, d.Puffer + Satzlaenge());
    if (neu)
        StammpufferLeeren(d);
    Speichern(neu);
    return StammsatzSchreiben(d, neu, vorher.data());
}

int16_t TBrowserForm::AendernPruefen() { return StammAendernPruefen(Gespeichert()); }

int16_t TBrowserForm::LoeschenPruefen() { return StammsatzLoeschenPruefen(Datei(), Gespeichert()); }

int16_t TBrowserForm::Loeschen(bool letzter) { return StammsatzLoeschen(Datei(), letzter); }

void TBrowserForm::Suchen(bool weiter)
{
    // Works on a copy, brought to the full record length with zeros, so the comparison can read a
    // whole record even when the template is still empty. The stored template stays unchanged.
    std::vector<uint8_t> vorlage = Suchvorlage();
    vorlage.resize(size_t(Satzlaenge()), 0);
    Melden(StammSuchen(Datei(), vorlage.data(), weiter,
                       [this](const uint8_t* satz, const uint8_t* v) { return Passt(satz, v); }),
           weiter ? tVorgang::Weitersuchen : tVorgang::Suchen);
    DmsFehler = dmsOk;
}

int16_t TBrowserForm::Melden(int16_t code, tVorgang vorgang)
{
    return StammMelden(code, vorgang, Satzart(), AusBild->count() == 0, U(Suchtext));
}

QString TBrowserForm::Feldtexte() const
{
    QStringList texte;
    // The fields of the edit area in their tab order.
    for (QWidget* w = Eingabe->nextInFocusChain(); w != Eingabe; w = w->nextInFocusChain()) {
        // The chain also runs through widgets outside Eingabe, which are skipped. Disabled fields
        // do not count either, so this must be called before editBeenden.
        if (!Eingabe->isAncestorOf(w) || !IstFeld(w) || !w->isEnabled() || !w->isVisibleTo(this))
            continue;
        const auto* box = qobject_cast<const QComboBox*>(w);
        // A field that is not a combo box is taken for a QLineEdit without a check, so IstFeld
        // must accept no other kind. Repeated texts appear once: "Bank", "", "Bank", "100" gives
        // "Bank, 100".
        const QString text = (box ? box->currentText() : static_cast<const QLineEdit*>(w)->text()).trimmed();
        if (!text.isEmpty() && !texte.contains(text))
            texte << text;
    }
    return texte.join(QStringLiteral(", "));
}

void TBrowserForm::OKBtnClick()
{
    if (!ImEdit())
        return;
    // Runs before the check, so that the check sees the prepared values. If a field fails, the
    // edit state and the input remain.
    Vorbereiten();
    if (FelderPruefen(Eingabe) != 0)
        return;
    tDmsDatei& d = Datei();
    const int32_t l = Satzlaenge();
    if (modus == 'S') {
        // The template: the edit area stored into a cleared buffer.
        StammpufferLeeren(d);
        Speichern(true);
        StammvorlageMerken(d, Suchvorlage());
        // Set before Suchen, whose message uses it through Melden.
        Suchtext = Feldtexte();
        Suchen(false);
        editBeenden();
        Anzeigen();
        ZeileWaehlen(Index());
        return;
    }
    if (modus != 'E' && modus != 'D' && modus != 'A')
        return;
    const bool neu = modus != 'A';
    // Remembered before the write, which can leave Position at another place. If the write fails,
    // the method returns in the edit state with the input kept.
    const int alt = Index();
    if (Melden(Schreiben(neu), tVorgang::Speichern) != dmsOk)
        return;
    // The record's line at its index after the write.
    const int32_t index = (d.Position - erstePosition) / l;
    if (neu) {
        // A new record may lie outside the range shown, and then gets no row. The position is
        // tested as well because the division can turn a slightly smaller position into index 0.
        // An index equal to count() appends.
        if (d.Position >= erstePosition && index <= AusBild->count())
            AusBild->insertItem(int(index), Zeile(d.Puffer));
    } else {
        if (alt >= 0)
            delete AusBild->takeItem(alt);
        AusBild->insertItem(int(index), Zeile(d.Puffer));
    }
    ZeileWaehlen(Index());
    if (modus == 'E') {
        if (Boxen().FrageJaNein(Weiterfrage())) {
            modus = 0;
            // Needed before bteingClick, which does nothing while the dialog is editing. Only 'E'
            // offers another round; a duplicate or a change returns to browsing.
            editBeenden();
            bteingClick();
            Schluesselfeld()->setFocus();
            return;
        }
    }
    editBeenden();
    Anzeigen();
}
