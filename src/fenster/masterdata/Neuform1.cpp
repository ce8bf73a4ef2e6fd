/*
 * Re-opens the books of the open client with a new opening date, closing date and voucher number.
 * Showing the dialog fills it from the client header in ManPuffer and proposes the next opening
 * date. OK checks the fields, asks for a typed confirmation and only then calls
 * BuchhaltungNeuEroeffnen, as this deletes the old bookings. A client must be open beforehand,
 * because the header is read without a test for it.
 */
#include "masterdata/Neuform1.h"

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
#include "common/Ansi.h"
#include "common/Datum.h"
#include "common/Feldart.h"
#include "common/Meldungen.h"
#include "masterdata/Kal.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Neueroeffnung.h"
#include "masterdata/Stammdaten.h"
#include "plattform/Felder.h"
#include "plattform/Knoepfe.h"
#include "plattform/Texte.h"
#include "records/Satzarten.h"

TNeuForm::TNeuForm(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TNeuForm"));
    setWindowTitle(QStringLiteral("Buchhaltung neu eröffnen"));
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral("Achtung: Die alten Buchungen werden gelöscht!"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    // A label does not paint its background by default; without this the red of the palette would
    // not appear.
    Panel1->setAutoFillBackground(true);
    QPalette rot = Panel1->palette();
    rot.setColor(QPalette::Window, QColor(255, 0, 0));
    rot.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(rot);
    QFont f(QStringLiteral("Arial"), 13, QFont::Bold);
    Panel1->setFont(f);
    Panel1->setMinimumHeight(40);
    layout->addWidget(Panel1);

    auto* raster = new QGridLayout;
    int zeile = 0;
    // Places label, field and optional button in one grid row; zeile is captured by reference and
    // so moves on with each call.
    auto reihe = [&](const QString& text, QWidget* w, QWidget* knopf = nullptr) {
        auto* l = new QLabel(text, this);
        l->setBuddy(w);
        raster->addWidget(l, zeile, 0);
        raster->addWidget(w, zeile, 1);
        if (knopf)
            raster->addWidget(knopf, zeile, 2);
        ++zeile;
    };
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Installs the event filter along with creating the field, so a field made here is also
    // checked when it loses the focus.
    auto feld = [this](const char* name, int tag, int laenge) {
        QLineEdit* e = Eingabefeld(this, name, tag, laenge);
        e->installEventFilter(this);
        return e;
    };
    dateiname = label("dateiname");
    reihe(QStringLiteral("Datei:"), dateiname);
    lbName = label("lbName");
    reihe(QStringLiteral("Name, Vorname oder Firma:"), lbName);
    lbOrt = label("lbOrt");
    reihe(QStringLiteral("PLZ, Ort:"), lbOrt);
    edDatum = feld("edDatum", Pflicht(faDatum), 10);
    btDatum = Datumsknopf(edDatum, "btDatum");
    reihe(QStringLiteral("&Eröffnungsdatum:"), edDatum, btDatum);
    edDate = feld("edDate", faDatum, 10);
    btDate = Datumsknopf(edDate, "btDate");
    reihe(QStringLiteral("&Abschlussdatum:"), edDate, btDate);
    // The header's counter has 32 bits: every value it holds fits.
    edBeleg = feld("edBeleg", faZiffern, 10);
    reihe(QStringLiteral("Nächste autom. &Belegnummer:"), edBeleg);
    layout->addLayout(raster);

    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));
    layout->addWidget(Hinweisleiste(this));

    connect(OKBtn, &QPushButton::clicked, this, &TNeuForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDatum, &QToolButton::clicked, this, [this] { DatumsknopfKlick(edDatum); });
    connect(btDate, &QToolButton::clicked, this, [this] { DatumsknopfKlick(edDate); });
    setMinimumWidth(480);
}

void TNeuForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Restoring a minimised window also sends a show event. It is skipped, as refilling would
    // throw away dates already typed.
    if (!e->spontaneous())
        FormShow();
}

bool TNeuForm::eventFilter(QObject* objekt, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        if (auto* w = qobject_cast<QLineEdit*>(objekt))
            FeldPruefen(w);
    // The check does not swallow the event; the field goes on to process it.
    return QDialog::eventFilter(objekt, e);
}

// Name and place appear in labels, as they cannot be changed here; the three input fields start
// again at each showing.
void TNeuForm::FormShow()
{
    const tMandant m = tMandant::Lesen(ManPuffer);
    dateiname->setText(Q(ManDateiname));
    lbName->setText(AnsiText(m.Name));
    lbOrt->setText(AnsiText(m.Ort));
    // The proposal is derived from the present opening date. A result of 0 or less means there is
    // none, and the mandatory field is left for the user to fill.
    const double neu = NeuesEroeffnungsdatum(m.Eroeffnungsdatum);
    edDatum->setText(neu > 0 ? Q(DatumText(neu)) : QString());
    // The old closing date is not carried over, since it belongs to the period being ended.
    edDate->clear();
    // The voucher counter continues from the stored value unless the user changes it; 0 shows as
    // an empty field.
    edBeleg->setText(m.Belegnummer != 0 ? QString::number(m.Belegnummer) : QString());
    FelderFreigeben(this, true);
    edDatum->setFocus();
}

void TNeuForm::OKBtnClick()
{
    // Comes before the question, so the user is not asked to confirm input that would be turned
    // down anyway.
    if (FelderPruefen(this) != 0)
        return;
    const std::string name = AnsiNachUtf8(tMandant::Lesen(ManPuffer).Name);
    // The answer is preset to "nein", so pressing Return by habit does not start the deletion. The
    // client's name goes along, letting the user see whose books are meant.
    const std::string antwort = Boxen().Eingabe(name, "Buchhaltung wirklich neu eröffnen?\n(ja eingeben)", "nein");
    if (!JaEingegeben(antwort))
        return;
    // An empty field gives 0, the value for no date, and TextDatum is not called.
    const double eroeffnung = edDatum->text().isEmpty() ? 0 : TextDatum(U(edDatum->text()));
    const double abschluss = edDate->text().isEmpty() ? 0 : TextDatum(U(edDate->text()));
    if (StammMelden(BuchhaltungNeuEroeffnen(eroeffnung, abschluss, int32_t(GanzzahlLesen(U(edBeleg->text()))))) !=
        dmsOk)
        return;
    // Appears only after dmsOk; on an error the dialog stays open with its input for another
    // attempt.
    Boxen().Hinweis("Neueröffnung durchgeführt!");
    accept();
}
