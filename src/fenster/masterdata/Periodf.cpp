/*
 * Lets the user close the books up to a date for good. Each time the program shows the dialog,
 * FormShow loads the client's name, the date closed so far and a suggested new date. Leaving the
 * date field checks it, and OKBtnClick checks it again, tests whether that date can be closed,
 * asks, closes and shows the resulting code, in that order. A step that fails or is refused
 * returns early and leaves the dialog open.
 */
#include "masterdata/Periodf.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "accounting/Periodenabschluss.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "common/Meldungen.h"
#include "masterdata/Kal.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Knoepfe.h"
#include "plattform/Texte.h"
#include "records/Satzarten.h"

TPeriodeForm::TPeriodeForm(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TPeriodeForm"));
    setWindowTitle(QStringLiteral("Periode abschliessen"));
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QLabel(
        QStringLiteral("Achtung: Die Buchungen bis zum Abschluss lassen sich danach nicht mehr ändern!"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    QFont f = Panel1->font();
    f.setBold(true);
    Panel1->setFont(f);
    layout->addWidget(Panel1);

    auto* raster = new QGridLayout;
    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbBisher = new QLabel(this);
    lbBisher->setObjectName(QStringLiteral("lbBisher"));
    edDatum = Eingabefeld(this, "edDatum", Pflicht(faDatum), 10);
    // Without this filter eventFilter would not see the field lose the focus, and a bad date would
    // be marked only on OK.
    edDatum->installEventFilter(this);
    btDatum = Datumsknopf(edDatum, "btDatum");
    raster->addWidget(new QLabel(QStringLiteral("Mandant:"), this), 0, 0);
    raster->addWidget(lbName, 0, 1, 1, 2);
    raster->addWidget(new QLabel(QStringLiteral("Bisher abgeschlossen bis:"), this), 1, 0);
    raster->addWidget(lbBisher, 1, 1, 1, 2);
    auto* beschriftung = new QLabel(QStringLiteral("&Abschliessen bis:"), this);
    beschriftung->setBuddy(edDatum);
    raster->addWidget(beschriftung, 2, 0);
    raster->addWidget(edDatum, 2, 1);
    raster->addWidget(btDatum, 2, 2);
    layout->addLayout(raster);

    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));
    layout->addWidget(Hinweisleiste(this));

    connect(OKBtn, &QPushButton::clicked, this, &TPeriodeForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDatum, &QToolButton::clicked, this, [this] { DatumsknopfKlick(edDatum); });
    setMinimumWidth(440);
}

void TPeriodeForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a minimised window being restored;
    // filling the fields again then would overwrite a date already typed.
    if (!e->spontaneous())
        FormShow();
}

bool TPeriodeForm::eventFilter(QObject* objekt, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && objekt == edDatum)
        FeldPruefen(edDatum);
    return QDialog::eventFilter(objekt, e);
}

void TPeriodeForm::FormShow()
{
    lbName->setText(AnsiText(tMandant::Lesen(ManPuffer).Name));
    const double bisher = Periodenabschluss();
    lbBisher->setText(bisher > 0 ? Q(DatumText(bisher)) : QStringLiteral("(noch nicht abgeschlossen)"));
    // Heute may carry a fraction of a day, which floor drops: 45800.6 becomes 45800.
    const double vorschlag = LetztesQuartalsende(std::floor(Heute()));
    edDatum->setText(vorschlag > 0 ? Q(DatumText(vorschlag)) : QString());
    FelderFreigeben(this, true);
    edDatum->setFocus();
    edDatum->selectAll();
}

void TPeriodeForm::OKBtnClick()
{
    // FelderPruefen may write a normalised date back into the field, so the text is read only
    // after it.
    if (FelderPruefen(this) != 0)
        return;
    const double bis = TextDatum(U(edDatum->text()));
    // Tested before the question, so that nobody types ja for a date that is refused.
    if (StammMelden(PeriodeAbschliessbar(bis)) != dmsOk)
        return;
    const std::string tag = DatumText(bis);
    const std::string name = AnsiNachUtf8(tMandant::Lesen(ManPuffer).Name);
    const std::string frage = "Alle Tage bis " + tag +
        " abschliessen?\nBuchungen bis zu diesem Tag können danach weder erfasst\nnoch geändert noch gelöscht "
        "werden, nur in der offenen Periode storniert.\nDer Abschluss lässt sich nicht zurücknehmen.\n(ja eingeben)";
    if (!JaEingegeben(Boxen().Eingabe(name, frage, "nein")))
        return;
    // The test above does not replace this check: the closing itself can still report an error,
    // and then no code is shown.
    if (StammMelden(PeriodeAbschliessen(bis)) != dmsOk)
        return;
    // ManPuffer is read anew after the closing, so the code is formed from Abschlusskette as it
    // stands now.
    Boxen().Hinweis("Die Periode bis " + tag +
                    " ist abgeschlossen.\n\nCode: " + AbschlussCode(tMandant::Lesen(ManPuffer).Abschlusskette) +
                    "\n\nLegen Sie den Code mit der MWST-Abrechnung ab: Eine spätere Änderung der Bücher bis zu "
                    "diesem Tag lässt sich damit nachweisen.");
    accept();
}
