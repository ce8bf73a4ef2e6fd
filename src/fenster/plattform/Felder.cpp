#include "plattform/Felder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QList>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>
#include <QValidator>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "accounting/Sonderpruefung.h"
#include "common/Feldarten.h"
#include "common/Feldart.h"
#include "plattform/Texte.h"

namespace {

const char* const tagName = "Tag";
// The field's palette before its first colour change: its normal colours.
const char* const normalName = "FeldNormalfarben";
// The bytes of the record field behind a field.
const char* const platzName = "Feldplatz";
// Why the field is invalid; and why its last special check failed.
const char* const grundName = "Feldgrund";
const char* const sondergrundName = "FeldSondergrund";
// The hint line of a window, and the field whose reason it shows.
const char* const hinweisName = "lbHinweis";
const char* const hinweisFeldName = "HinweisFeld";

const QColor rot(255, 0, 0);
const QColor schwarz(0, 0, 0);
const QColor grau(128, 128, 128);

const QPalette::ColorGroup gruppen[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The line edit that holds the field's text; nullptr for other widgets.
QLineEdit* editTeil(QWidget* w)
{
    if (!IstFeld(w))
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

// The field a widget belongs to: the combo box for its own line edit.
QWidget* feldVon(QWidget* w)
{
    if (w && !IstFeld(w) && IstFeld(w->parentWidget()))
        return w->parentWidget();
    return w;
}

// Visible and enabled, also in a form that is not shown yet.
bool sichtbarUndFrei(const QWidget* feld) { return feld->isEnabled() && feld->isVisibleTo(feld->window()); }

QPalette normalfarben(const QWidget* feld)
{
    QVariant gemerkt = feld->property(normalName);
    return gemerkt.isValid() ? gemerkt.value<QPalette>() : feld->palette();
}

// Sets one role in every colour group; remembers the normal colours the
// first time the palette changes. farbe empty: the normal colour.
void farbeSetzen(QWidget* feld, QPalette::ColorRole rolle, const std::optional<QColor>& farbe)
{
    const QPalette normal = normalfarben(feld);
    QPalette p = feld->palette();
    for (QPalette::ColorGroup g : gruppen)
        p.setColor(g, rolle, farbe.value_or(normal.color(g, rolle)));
    if (p == feld->palette())
        return;
    if (!feld->property(normalName).isValid())
        feld->setProperty(normalName, QVariant::fromValue(normal));
    feld->setPalette(p);
}

void hintergrundSetzen(QWidget* feld, bool ungueltig)
{
    farbeSetzen(feld, QPalette::Base, ungueltig ? std::optional<QColor>(rot) : std::nullopt);
}

// Writes a text into the field only when it differs; a cursor at the end
// stays at the end, one inside the text stays where it was. A text the user
// typed stays typed when it is normalised.
void textSetzen(QLineEdit* edit, const QString& neu)
{
    if (edit->text() == neu)
        return;
    const int cursor = edit->cursorPosition();
    const bool amEnde = cursor >= edit->displayText().size();
    const bool getippt = edit->isModified();
    edit->setText(neu);
    edit->setModified(getippt);
    const int laenge = int(edit->displayText().size());
    edit->setCursorPosition(amEnde ? laenge : std::min(cursor, laenge));
}

// The typing limit of a field's line edit. The program's setText runs the
// validator while the line edit counts as unmodified (its undo history has
// just been cleared); an edit of the user runs it after the edit was
// recorded, so the line edit counts as modified. A text longer than the
// limit is taken from the program; an edit may keep or shorten such a text
// but not make it longer than the limit and the text before. A refused edit
// is undone by the line edit.
class Tippgrenze final : public QValidator {
public:
    Tippgrenze(QLineEdit* feld, int grenze) : QValidator(feld), edit(feld), laenge(grenze) {}
    void LaengeSetzen(int l) { laenge = l; }
    int Laenge() const { return laenge; }

    State validate(QString& text, int&) const override
    {
        const int n = int(text.size());
        if (laenge > 0 && n > laenge && edit->isModified() && n > bisher)
            return Invalid;
        bisher = n;
        return Acceptable;
    }

private:
    QLineEdit* edit;
    int laenge;
    mutable int bisher = 0;  // the length of the text last taken
};

Tippgrenze* tippgrenze(const QWidget* feld)
{
    QLineEdit* edit = editTeil(const_cast<QWidget*>(feld));
    return edit ? dynamic_cast<Tippgrenze*>(const_cast<QValidator*>(edit->validator())) : nullptr;
}

// The hint line of the field's window.
QLabel* hinweiszeile(const QWidget* feld)
{
    QWidget* fenster = feld->window();
    return fenster ? fenster->findChild<QLabel*>(QString::fromLatin1(hinweisName)) : nullptr;
}

// Shows the field's reason on its window's hint line; an empty reason
// takes the field's own off the line.
void hinweisZeigen(QWidget* feld, const QString& grund)
{
    QLabel* zeile = hinweiszeile(feld);
    if (!zeile)
        return;
    QObject* zeigt = zeile->property(hinweisFeldName).value<QObject*>();
    if (grund.isEmpty()) {
        if (zeigt == feld) {
            zeile->clear();
            zeile->setProperty(hinweisFeldName, QVariant());
        }
        return;
    }
    zeile->setText(grund);
    zeile->setProperty(hinweisFeldName, QVariant::fromValue<QObject*>(feld));
}

// The field's reason: its tool tip and the hint line.
void grundSetzen(QWidget* feld, const QString& grund)
{
    if (feld->property(grundName).toString() != grund) {
        feld->setProperty(grundName, grund);
        feld->setToolTip(grund);
    }
    hinweisZeigen(feld, grund);
}

// The fields of a form; a field given as the form stands for itself.
QList<QWidget*> felderVon(QWidget* form)
{
    if (IstFeld(form))
        return {form};
    QList<QWidget*> felder = form->findChildren<QWidget*>();
    felder.removeIf([](QWidget* w) { return !IstFeld(w); });
    return felder;
}

// Selects the text of an edit field when the focus comes to it (see
// FeldauswahlEinrichten). A field remembers whether it lost the focus
// because its window was left: then the window's return gives the focus
// back, and the field keeps its cursor.
class Feldauswahl final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
            return false;
        QLineEdit* edit = textteil(objekt);
        if (!edit)
            return false;
        const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
        if (e->type() == QEvent::FocusOut) {
            edit->setProperty(verlassenName, grund == Qt::ActiveWindowFocusReason);
            return false;
        }
        const bool zurueck = edit->property(verlassenName).toBool();
        edit->setProperty(verlassenName, false);
        // An invalid field tells again why, when the user comes to it.
        if (QWidget* feld = feldVon(edit); IstFeld(feld) && !Feldgrund(feld).isEmpty())
            hinweisZeigen(feld, Feldgrund(feld));
        switch (grund) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            if (objekt == edit && !edit->inputMask().isEmpty()) {
                // A masked field that takes the focus from the keyboard
                // puts its cursor on the mask's first blank; it gets the
                // focus as from the program instead, which keeps the
                // selection.
                QFocusEvent programm(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(edit, &programm);
                return true;
            }
            edit->selectAll();
            break;
        case Qt::OtherFocusReason: edit->selectAll(); break;
        case Qt::ActiveWindowFocusReason:
            // The program gave the focus while the window was inactive.
            if (!zurueck)
                edit->selectAll();
            break;
        default:
            // A mouse click, a closed popup or menu: the cursor stays.
            break;
        }
        return false;
    }

private:
    static constexpr const char* verlassenName = "FeldFensterVerlassen";

    // The line edit of an edit field: a line edit of its own or the edit
    // part of an editable combo box; not the edit part of a spin box.
    static QLineEdit* textteil(QObject* objekt)
    {
        if (auto* box = qobject_cast<QComboBox*>(objekt))
            return box->isEditable() ? box->lineEdit() : nullptr;
        auto* edit = qobject_cast<QLineEdit*>(objekt);
        if (edit && qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            return nullptr;
        return edit;
    }
};

}  // namespace

int Tag(const QWidget* w) { return w ? w->property(tagName).toInt() : 0; }

void TagSetzen(QWidget* w, int tag) { w->setProperty(tagName, tag); }

bool IstFeld(const QWidget* w)
{
    if (auto* box = qobject_cast<const QComboBox*>(w))
        return box->isEditable();
    auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit)
        return false;
    // The edit part of a combo or spin box belongs to that box.
    const QWidget* eltern = edit->parentWidget();
    return !qobject_cast<const QComboBox*>(eltern) && !qobject_cast<const QAbstractSpinBox*>(eltern);
}

bool FeldPruefen(QWidget* feld)
{
    QLineEdit* edit = editTeil(feld);
    if (!edit)
        return false;
    const int tag = Tag(feld);
    if (tag == faKeine || !sichtbarUndFrei(feld)) {
        hintergrundSetzen(feld, false);
        grundSetzen(feld, QString());
        return false;
    }
    bool ungueltig = true;
    QString grund;
    if (std::optional<std::string> text = AnsiBytes(edit->text())) {
        tFeldumstand umstand;
        umstand.Gezeigt = !edit->isModified();
        umstand.Platz = size_t(std::max(0, Feldplatz(feld)));
        const tFeldbefund befund = FeldartBefund(*text, tag, umstand);
        ungueltig = befund.Fehler != 0;
        textSetzen(edit, AnsiText(*text));
        grund = Q(befund.Grund);
        const QString sondergrund = feld->property(sondergrundName).toString();
        if (ungueltig && OhneSondermarke(tag) != tag && !sondergrund.isEmpty())
            grund = sondergrund;
    } else {
        grund = Q(ZeichenGrund(U(edit->text())));
    }
    hintergrundSetzen(feld, ungueltig);
    grundSetzen(feld, ungueltig ? grund : QString());
    return ungueltig;
}

int FelderPruefen(QWidget* form)
{
    int ungueltig = 0;
    QWidget* erstes = nullptr;
    for (QWidget* w : felderVon(form))
        if (FeldPruefen(w)) {
            ++ungueltig;
            if (!erstes)
                erstes = w;
        }
    // The first in the tab order: the one the user comes to first.
    if (ungueltig > 1 && !IstFeld(form)) {
        for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (IstFeld(w) && form->isAncestorOf(w) && !Feldgrund(w).isEmpty()) {
                erstes = w;
                break;
            }
    }
    if (erstes)
        hinweisZeigen(erstes, Feldgrund(erstes));
    return ungueltig;
}

bool FeldSonderPruefen(QWidget* feld)
{
    QLineEdit* edit = editTeil(feld);
    if (!edit)
        return false;
    const std::optional<std::string> text = AnsiBytes(edit->text());
    const tSonderpruefung ergebnis = SonderPruefen(text, Tag(feld));
    TagSetzen(feld, ergebnis.tag);
    QString grund;
    if (!ergebnis.gueltig)
        grund = text ? Q(ergebnis.grund) : Q(ZeichenGrund(U(edit->text())));
    feld->setProperty(sondergrundName, grund);
    if (ergebnis.text)
        textSetzen(edit, AnsiText(*ergebnis.text));
    return !ergebnis.gueltig;
}

bool FeldNeuPruefen(QWidget* feld)
{
    switch (std::abs(OhneSondermarke(Tag(feld)))) {
    case faBuchungsdatum:
    case faKonto:
    case faMwstCode: FeldSonderPruefen(feld); break;
    default: break;
    }
    return FeldPruefen(feld);
}

void FelderFreigeben(QWidget* form, bool an)
{
    for (QWidget* w : felderVon(form)) {
        if (editTeil(w)->isReadOnly())
            continue;
        w->setEnabled(an);
        farbeSetzen(w, QPalette::Text, an ? schwarz : grau);
        if (!an) {
            hintergrundSetzen(w, false);
            grundSetzen(w, QString());
        }
    }
}

void TipplaengeSetzen(QWidget* feld, int laenge)
{
    QLineEdit* edit = editTeil(feld);
    if (!edit)
        return;
    // The line edit's own maximum would cut what the program sets.
    edit->setMaxLength(32767);
    if (auto* grenze = dynamic_cast<Tippgrenze*>(const_cast<QValidator*>(edit->validator()))) {
        grenze->LaengeSetzen(laenge);
        return;
    }
    edit->setValidator(new Tippgrenze(edit, laenge));
}

int Tipplaenge(const QWidget* feld)
{
    const Tippgrenze* grenze = tippgrenze(feld);
    return grenze ? grenze->Laenge() : 0;
}

void FeldplatzSetzen(QWidget* feld, int platz) { feld->setProperty(platzName, platz); }

int Feldplatz(const QWidget* feld) { return feld->property(platzName).toInt(); }

QLabel* Hinweiszeile(QWidget* eltern)
{
    auto* zeile = new QLabel(eltern);
    zeile->setObjectName(QString::fromLatin1(hinweisName));
    zeile->setTextFormat(Qt::PlainText);
    zeile->setIndent(8);
    // A long reason neither widens nor grows the window.
    zeile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    zeile->setMinimumWidth(0);
    return zeile;
}

QStatusBar* Hinweisleiste(QWidget* dialog)
{
    auto* leiste = new QStatusBar(dialog);
    leiste->setSizeGripEnabled(false);
    leiste->addWidget(Hinweiszeile(leiste), 1);
    return leiste;
}

QString Feldgrund(const QWidget* feld) { return feld ? feld->property(grundName).toString() : QString(); }

void NaechstesFeld(QWidget* form, QWidget* aktuell)
{
    aktuell = feldVon(aktuell);
    // The form's widgets in the order of the focus chain, from the form on.
    std::vector<QWidget*> kette;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w))
            kette.push_back(w);
    auto hier = std::find(kette.begin(), kette.end(), aktuell);
    if (hier == kette.end())
        return;
    for (auto w = hier + 1; w != kette.end(); ++w) {
        if (IstFeld(*w) && sichtbarUndFrei(*w)) {
            (*w)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QLineEdit* Eingabefeld(QWidget* eltern, const char* name, int tag, int laenge, int platz)
{
    auto* e = new QLineEdit(eltern);
    e->setObjectName(QString::fromLatin1(name));
    TagSetzen(e, tag);
    TipplaengeSetzen(e, laenge);
    FeldplatzSetzen(e, platz < 0 ? laenge : platz);
    return e;
}

QComboBox* Auswahlfeld(QWidget* eltern, const char* name, int tag, int laenge, int platz)
{
    auto* c = new QComboBox(eltern);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // An editable box completes typed text from its list; a text that the
    // user did not type must not go into a record.
    c->setCompleter(nullptr);
    TagSetzen(c, tag);
    TipplaengeSetzen(c, laenge);
    FeldplatzSetzen(c, platz < 0 ? laenge : platz);
    return c;
}

void FeldauswahlEinrichten(QApplication& app)
{
    const QString name = QStringLiteral("Feldauswahl");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new Feldauswahl(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}
