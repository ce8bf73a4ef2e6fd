/*
 * Lets the user settle the source, the target and the export options of one file operation and
 * then runs it. The caller sets Code first; showing the dialog runs FormShow, which asks
 * DateiwahlVorgaben what that code allows and presets paths, buttons and filters from the answer.
 * The two path labels hold the chosen files: the file buttons write them and OKBtnClick reads them
 * back. OK checks the paths, gathers the options and starts the operation; the dialog is accepted
 * only when that reports success.
 */
#include "exchange/Dateiwahlf.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "client/Mandant.h"
#include "common/Meldungen.h"
#include "exchange/Dateioperation.h"
#include "exchange/Export.h"
#include "plattform/Hilfe.h"
#include "plattform/Knoepfe.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"
#include "records/Satzarten.h"

TDateiwahlf::TDateiwahlf(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TDateiwahlf"));
    auto* layout = new QVBoxLayout(this);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(28);
    QFont f = Panel1->font();
    f.setBold(true);
    Panel1->setFont(f);
    layout->addWidget(Panel1);

    auto* dateien = new QGridLayout;
    auto knopf = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons inside a QDialog are autoDefault unless told otherwise, and Enter could
        // then press a file button.
        b->setAutoDefault(false);
        return b;
    };
    auto anzeige = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(360);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    btQuelle = knopf("btQuelle", QStringLiteral("&Quell-Datei"));
    lbQuelle = anzeige("lbQuelle");
    btZiel = knopf("btZiel", QStringLiteral("&Ziel-Datei"));
    lbZiel = anzeige("lbZiel");
    dateien->addWidget(btQuelle, 0, 0);
    dateien->addWidget(lbQuelle, 0, 1);
    dateien->addWidget(btZiel, 1, 0);
    dateien->addWidget(lbZiel, 1, 1);
    dateien->setColumnStretch(1, 1);
    layout->addLayout(dateien);

    // The export options.
    cBetrag = new QGroupBox(QStringLiteral("Felder"), this);
    cBetrag->setObjectName(QStringLiteral("cBetrag"));
    auto* optionen = new QGridLayout(cBetrag);
    auto haken = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, cBetrag);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cBetrE = haken("cBetrE", QStringLiteral("&Aktueller Saldo"));
    cBetrE->setChecked(true);
    cBetrB = haken("cBetrB", QStringLiteral("&Budget-Betrag"));
    cBetrVJ = haken("cBetrVJ", QStringLiteral("&Vorjahres-Saldo"));
    // The mnemonic is K because Z already belongs to btZiel; Qt does not click a button whose
    // mnemonic is ambiguous.
    cBetrBZ = haken("cBetrBZ", QStringLiteral("Budget Zu&kunft"));
    optionen->addWidget(cBetrE, 0, 0);
    optionen->addWidget(cBetrB, 1, 0);
    optionen->addWidget(cBetrVJ, 2, 0);
    optionen->addWidget(cBetrBZ, 3, 0);
    rTab = new QGroupBox(QStringLiteral("Zeichen"), cBetrag);
    rTab->setObjectName(QStringLiteral("rTab"));
    auto* zeichen = new QGridLayout(rTab);
    // Radio buttons with the same parent exclude each other, so rTab as the parent is what links
    // these two. rTabIndex relies on that when it looks at item 1 alone.
    rTabItems[0] = new QRadioButton(QStringLiteral("&Tab"), rTab);
    rTabItems[0]->setObjectName(QStringLiteral("rTab0"));
    rTabItems[1] = new QRadioButton(QStringLiteral(" "), rTab);
    rTabItems[1]->setObjectName(QStringLiteral("rTab1"));
    rTabItems[0]->setChecked(true);
    edTab = new QLineEdit(QStringLiteral(";"), rTab);
    edTab->setObjectName(QStringLiteral("edTab"));
    edTab->setMaximumWidth(60);
    // The filter catches the focus entering the field, the textEdited connection below catches
    // typing while it already has the focus. Either one selects item 1, so a separator being typed
    // is also the one used.
    edTab->installEventFilter(this);
    zeichen->addWidget(rTabItems[0], 0, 0, 1, 2);
    zeichen->addWidget(rTabItems[1], 1, 0);
    zeichen->addWidget(edTab, 1, 1);
    optionen->addWidget(rTab, 0, 1, 4, 1);
    layout->addWidget(cBetrag);

    // This call has to come before the connections below, which use OKBtn and CancelBtn.
    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));

    connect(btQuelle, &QPushButton::clicked, this, &TDateiwahlf::btQuelleClick);
    connect(btZiel, &QPushButton::clicked, this, &TDateiwahlf::btZielClick);
    connect(edTab, &QLineEdit::textEdited, this, &TDateiwahlf::edTabEnter);
    connect(OKBtn, &QPushButton::clicked, this, &TDateiwahlf::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    HilfeTaste(this, 1);
}

int TDateiwahlf::rTabIndex() const { return rTabItems[1]->isChecked() ? 1 : 0; }

QString TDateiwahlf::Filter(int filterIndex)
{
    // A file dialog starts with its first filter: the preset one leads.
    QStringList filter;
    // FilterIndex counts from 1 and i from 0, hence i + 1. With filterIndex 3, entries 1 and 2 are
    // appended, 3 goes to the front and 4 to the end, giving 3, 1, 2, 4. An index outside 1 to 4
    // keeps the order of the table.
    for (int i = 0; i < 4; ++i) {
        const tDateifilter& d = DateiwahlFilter[i];
        const QString endung = QString::fromLatin1(d.Endung);
        const QString eintrag =
            QStringLiteral("%1 (*.%2 *.%3)").arg(QString::fromUtf8(d.Name), endung, endung.toLower());
        if (i + 1 == filterIndex)
            filter.prepend(eintrag);
        else
            filter.append(eintrag);
    }
    return filter.join(QStringLiteral(";;"));
}

void TDateiwahlf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Running FormShow for them would overwrite the files already chosen.
    if (!e->spontaneous())
        FormShow();
}

bool TDateiwahlf::eventFilter(QObject* objekt, QEvent* e)
{
    if (objekt == edTab && e->type() == QEvent::FocusIn)
        edTabEnter();
    return QDialog::eventFilter(objekt, e);
}

void TDateiwahlf::FormShow()
{
    const std::string code = U(Code);
    // ManPuffer is decoded only while a client is open; otherwise the heading stays empty.
    Panel1->setText(MandantOffen() ? AnsiText(tMandant::Lesen(ManPuffer).Name) : QString());
    const tDateiwahlVorgaben v = DateiwahlVorgaben(code, ManDateiname, KtoDateiname);
    lbQuelle->setText(Q(v.Quelle));
    lbZiel->setText(Q(v.Ziel));
    btQuelle->setEnabled(v.QuelleWaehlbar);
    btZiel->setEnabled(v.ZielWaehlbar);
    cBetrag->setVisible(v.Exportfelder);
    // A filter of 0 means there is nothing to preset. The settings then stay as they were, at
    // first filter 1 with an empty extension.
    if (v.OeffnenFilter != 0)
        OpenDialog1 = {v.OeffnenFilter, Q(v.OeffnenEndung)};
    if (v.SpeichernFilter != 0)
        SaveDialog1 = {v.SpeichernFilter, Q(v.SpeichernEndung)};
    // Comes after cBetrag has been shown or hidden, so that the window fits what is left.
    adjustSize();
    // A disabled button cannot take the focus, so it goes to the first file that may be chosen, or
    // to OK when both are fixed.
    if (btQuelle->isEnabled())
        btQuelle->setFocus();
    else if (btZiel->isEnabled())
        btZiel->setFocus();
    else
        OKBtn->setFocus();
}

void TDateiwahlf::btQuelleClick()
{
    if (!Dienste().dateiwahl)
        return;
    // The dialog title is the button's caption without the mnemonic sign: "&Quell-Datei" becomes
    // "Quell-Datei". text() returns a copy, so the button keeps its own.
    const QString name = Dienste().dateiwahl->Oeffnen(this, btQuelle->text().remove(QLatin1Char('&')),
                                                      Filter(OpenDialog1.FilterIndex), OpenDialog1.DefaultExt);
    // An empty name means no file was chosen, and the path shown before stays.
    if (!name.isEmpty())
        lbQuelle->setText(name);
}

void TDateiwahlf::btZielClick()
{
    if (!Dienste().dateiwahl)
        return;
    const QString name = Dienste().dateiwahl->Speichern(this, btZiel->text().remove(QLatin1Char('&')),
                                                        Filter(SaveDialog1.FilterIndex), SaveDialog1.DefaultExt);
    if (!name.isEmpty())
        lbZiel->setText(name);
}

void TDateiwahlf::edTabEnter() { rTabItems[1]->setChecked(true); }

void TDateiwahlf::OKBtnClick()
{
    const std::string code = U(Code), quelle = U(lbQuelle->text()), ziel = U(lbZiel->text());
    const tDateiwahlPruefung p = DateiwahlPruefen(code, quelle, ziel);
    // Fehler stops here with the dialog still open, Frage goes on only after a yes, and any other
    // result goes on without asking.
    if (p.Ergebnis == tDateiwahlPruefung::Fehler) {
        Boxen().Fehler(p.Text);
        return;
    }
    if (p.Ergebnis == tDateiwahlPruefung::Frage && !Boxen().FrageJaNein(p.Text))
        return;
    tExportFelder felder;
    felder.Saldo = cBetrE->isChecked();
    felder.Vorjahr = cBetrVJ->isChecked();
    felder.Budget = cBetrB->isChecked();
    felder.Zukunft = cBetrBZ->isChecked();
    felder.Tab = rTabIndex() == 0;
    if (!felder.Tab) {
        // Trenner is filled only when item 1 is selected. A text that cannot be converted to bytes
        // yields no value and sends the user back to the field.
        const std::optional<std::string> trenner = AnsiBytes(edTab->text());
        if (!trenner) {
            Boxen().Fehler("Das Trennzeichen \"" + U(edTab->text()) +
                           "\" enthält ein Zeichen, das die Buchhaltung "
                           "nicht kennt");
            edTab->setFocus();
            return;
        }
        felder.Trenner = *trenner;
        // The whole of felder is passed, so the options and the separator must be set before this
        // check. An empty answer means there is no objection.
        if (const std::string warum = ExportTrennerFehler(felder); !warum.empty()) {
            Boxen().Fehler(warum);
            edTab->setFocus();
            return;
        }
    }
    try {
        // felder is a local variable, so the pointer is valid only during this call. A result of
        // false keeps the dialog open without a message from here.
        if (!DateioperationAusfuehren(code, quelle, ziel, U(windowTitle()), &felder))
            return;
    } catch (const std::exception& e) {
        // The client copy reports its failures this way; the dialog stays.
        Boxen().Fehler(e.what());
        return;
    }
    accept();
}
