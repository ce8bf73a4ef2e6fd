/*
 * Edits the header of the open client in a modal dialog, or collects the data for a new one. Each
 * showing fills the fields from ManPuffer or, with no client open, from an empty tMandant. Fields
 * are checked one by one as they lose the focus and together on OK, which then gathers them in a
 * tMandantEingabe and passes it to MandantStammSpeichern. The password is not loaded into the
 * dialog: a placeholder stands in for it, and passwortBearbeitet records whether the user has
 * typed over it.
 */
#include "masterdata/Manform1.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "common/Meldungen.h"
#include "masterdata/Kal.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "plattform/Texte.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

// Eight bullets whatever the real password is, so its length does not show.
QString TManForm::Platzhalter() { return QString(8, QChar(0x2022)); }

TManForm::TManForm(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TManForm"));
    setWindowTitle(QStringLiteral("Stammdaten Mandant"));
    auto* layout = new QVBoxLayout(this);
    auto* raster = new QGridLayout;
    int zeile = 0;
    // Adds one labelled row and moves the shared row counter on. The buddy makes the letter after
    // & in the label jump to the field.
    auto reihe = [&](const QString& text, QWidget* w, QWidget* knopf = nullptr) {
        auto* l = new QLabel(text, this);
        l->setBuddy(w);
        raster->addWidget(l, zeile, 0);
        raster->addWidget(w, zeile, 1);
        if (knopf)
            raster->addWidget(knopf, zeile, 2);
        ++zeile;
    };
    dateiname = new QLabel(this);
    dateiname->setObjectName(QStringLiteral("dateiname"));
    dateiname->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reihe(QStringLiteral("Datei:"), dateiname);
    edName = Eingabefeld(this, "edName", Pflicht(faText), 30);
    reihe(QStringLiteral("&Name, Vorname oder Firma:"), edName);
    edOrt = Eingabefeld(this, "edOrt", Pflicht(faText), 25);
    reihe(QStringLiteral("&PLZ, Ort:"), edOrt);
    edPassw = Eingabefeld(this, "edPassw", faText, 12);
    edPassw->setEchoMode(QLineEdit::Password);
    reihe(QStringLiteral("Pass&wort:"), edPassw);
    edPassw2 = Eingabefeld(this, "edPassw2", faText, 12);
    edPassw2->setEchoMode(QLineEdit::Password);
    reihe(QStringLiteral("Passwort wiede&rholen:"), edPassw2);
    edDatum = Eingabefeld(this, "edDatum", Pflicht(faDatum), 10);
    btDatum = Datumsknopf(edDatum, "btDatum");
    reihe(QStringLiteral("&Eröffnungsdatum:"), edDatum, btDatum);
    edDate = Eingabefeld(this, "edDate", faDatum, 10);
    btDate = Datumsknopf(edDate, "btDate");
    reihe(QStringLiteral("&Abschlussdatum:"), edDate, btDate);
    // The header's counter has 32 bits: every value it holds fits.
    edBeleg = Eingabefeld(this, "edBeleg", faZiffern, 10);
    reihe(QStringLiteral("Nächste autom. &Belegnummer:"), edBeleg);
    layout->addLayout(raster);

    // Header fields that no one else reads: carried through unseen.
    edRund = Eingabefeld(this, "edRund", faBetragPositiv, 10);
    // Hidden, yet filled by FormShow and read back by OKBtnClick, so the stored values go through
    // the dialog without the user seeing them.
    edRund->hide();
    edMwst = new QCheckBox(QStringLiteral("MWST-Pflichtig:"), this);
    edMwst->setObjectName(QStringLiteral("edMwst"));
    edMwst->hide();
    edVjBest = new QCheckBox(QStringLiteral("Vorjahres-Saldo als Bestand übernehmen:"), this);
    edVjBest->setObjectName(QStringLiteral("edVjBest"));
    edVjBest->hide();

    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));
    layout->addWidget(Hinweisleiste(this));

    // Without the filter these fields would be checked on OK only. The hidden edRund never gets
    // the focus and is left out.
    for (QLineEdit* e : {edName, edOrt, edPassw, edPassw2, edDatum, edDate, edBeleg})
        e->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, &TManForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDatum, &QToolButton::clicked, this, [this] { btDatumClick(edDatum); });
    connect(btDate, &QToolButton::clicked, this, [this] { btDatumClick(edDate); });
    // A password changed is typed again in the second field.
    connect(edPassw, &QLineEdit::textEdited, this, [this] {
        // Only the first edit empties the repetition, which until then holds the placeholder;
        // later edits leave what was typed there. FormShow does not set this off, because
        // textEdited is not sent for setText.
        if (!passwortBearbeitet)
            edPassw2->clear();
        passwortBearbeitet = true;
    });
    HilfeTaste(this, 1030);
    setMinimumWidth(480);
}

void TManForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Filling the fields then would overwrite what the user has typed.
    if (!e->spontaneous())
        FormShow();
}

bool TManForm::eventFilter(QObject* objekt, QEvent* e)
{
    // plausifeld: every field is checked when it loses the focus.
    if (e->type() == QEvent::FocusOut)
        if (auto* w = qobject_cast<QLineEdit*>(objekt))
            FeldPruefen(w);
    // The event is passed on after the check, so the field still handles its loss of focus itself.
    return QDialog::eventFilter(objekt, e);
}

// Starts each showing afresh, so input from an earlier, cancelled showing does not remain.
void TManForm::FormShow()
{
    neu = !MandantOffen();
    // With no client open an empty record is used, since ManPuffer then holds no header to edit.
    const tMandant m = neu ? tMandant{} : tMandant::Lesen(ManPuffer);
    dateiname->setText(Q(ManDateiname));
    edName->setText(AnsiText(m.Name));
    edOrt->setText(AnsiText(m.Ort));
    // The password itself is not stored: a placeholder stands for it.
    passwortBearbeitet = false;
    // The placeholder appears only if the open client has a password; otherwise the field stays
    // empty, so the user can see that none is set.
    edPassw->setText(!neu && KennwortGesetzt(m, Verschluesselungsschluessel()) ? Platzhalter() : QString());
    edPassw2->setText(edPassw->text());
    // A date of 0 stands for no date and leaves the field empty; OKBtnClick turns an empty field
    // back into 0.
    edDatum->setText(m.Eroeffnungsdatum > 0 ? Q(DatumText(m.Eroeffnungsdatum)) : QString());
    edDate->setText(m.Abschlussdatum > 0 ? Q(DatumText(m.Abschlussdatum)) : QString());
    edBeleg->setText(m.Belegnummer != 0 ? QString::number(m.Belegnummer) : QString());
    edRund->setText(Q(BetragFeld(m.Rundung)));
    edMwst->setChecked(m.MwstPflichtig != 0);
    edVjBest->setChecked(m.VorjahrAlsBestand != 0);
    // Releases all fields first, because the opening date may still be locked from an earlier
    // showing; the lock is then set again if a client is open.
    FelderFreigeben(this, true);
    // The opening date of existing books is changed by re-opening only.
    if (!neu)
        FelderFreigeben(edDatum, false);
    // A date button works exactly while its field does.
    btDatum->setEnabled(edDatum->isEnabled());
    btDate->setEnabled(edDate->isEnabled());
    edName->setFocus();
}

void TManForm::btDatumClick(QLineEdit* feld)
{
    if (feld->isEnabled())
        DatumsknopfKlick(feld);
}

// Each failed step returns with the dialog still open and the input kept, so the user can correct
// it and press OK again.
void TManForm::OKBtnClick()
{
    if (FelderPruefen(this) != 0)
        return;
    tMandantEingabe e;
    // If the field was not touched, Kennwort below receives the placeholder text. This flag is
    // what tells it apart from a real password.
    e.KennwortGeaendert = passwortBearbeitet;
    e.Kennwort = AnsiBytes(edPassw->text()).value_or(std::string());
    e.KennwortWiederholung = AnsiBytes(edPassw2->text()).value_or(std::string());
    if (const std::string fehler = KennwortWiederholungFehler(e); !fehler.empty()) {
        Boxen().Fehler(fehler);
        // Only the repetition is emptied; the first entry stays, so the user needs to retype just
        // the one.
        edPassw2->clear();
        edPassw2->setFocus();
        return;
    }
    if (!Boxen().FrageJaNein("Alle Angaben korrekt?"))
        return;

    e.Name = AnsiBytes(edName->text()).value_or(std::string());
    e.Ort = AnsiBytes(edOrt->text()).value_or(std::string());
    e.Eroeffnungsdatum = edDatum->text().isEmpty() ? 0 : TextDatum(U(edDatum->text()));
    e.Abschlussdatum = edDate->text().isEmpty() ? 0 : TextDatum(U(edDate->text()));
    e.Belegnummer = int32_t(GanzzahlLesen(U(edBeleg->text())));
    e.Rundung = int16_t(GanzzahlLesen(U(edRund->text())));
    e.MwstPflichtig = edMwst->isChecked();
    e.VorjahrAlsBestand = edVjBest->isChecked();
    // No client open: the client is created (and open afterwards).
    if (StammMelden(MandantStammSpeichern(e)) != dmsOk)
        return;
    // Reached only after saving has returned dmsOk, so an accepted dialog means stored data.
    accept();
}
