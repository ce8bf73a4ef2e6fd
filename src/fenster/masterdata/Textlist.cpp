/*
 * Edits a sorted list of texts in a modal dialog and saves it to a text file. Bearbeiten stores
 * the caller's settings, fills Liste and runs the dialog; the insert, change and delete handlers
 * then alter only Liste and note it in Geaendert. Nothing reaches the file before speichern, which
 * runs on OKBtn or when the user answers yes to the question on cancelling. The functions at the
 * end choose the paths: a bare name is saved in the user's data folder, and reading prefers that
 * file to the one beside the program.
 */
#include "masterdata/Textlist.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <vector>

#include "common/Meldungen.h"
#include "masterdata/Textdatei.h"
#include "plattform/Felder.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"

namespace {

// A line of the list, sorted as a reader expects: by German collation,
// capitals and small letters together ("Übertrag" beside "Umbuchung").
class Textzeile final : public QListWidgetItem {
public:
    explicit Textzeile(const QString& text) : QListWidgetItem(text) {}
    bool operator<(const QListWidgetItem& andere) const override
    {
        static const QCollator sortierung = [] {
            QCollator c{QLocale(QLocale::German)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        const QString a = text(), b = andere.text();
        // "Miete" and "miete" compare as 0, so a < b decides by character code: M is 77, m is 109,
        // and "Miete" comes first.
        const int v = sortierung.compare(a, b);
        // Equal for the reader ("Miete", "miete"): a fixed order all the same.
        return v != 0 ? v < 0 : a < b;
    }
};

}  // namespace

TTextListe::TTextListe(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TTextListe"));
    setWindowTitle(QStringLiteral("Texte anpassen"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBox1 = new QGroupBox(QStringLiteral("Text eingeben:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edText = new QLineEdit(GroupBox1);
    edText->setObjectName(QStringLiteral("edText"));
    Liste = new QListWidget(GroupBox1);
    Liste->setObjectName(QStringLiteral("Liste"));
    Liste->setSortingEnabled(true);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    Liste->setUniformItemSizes(true);
    auto* gruppe = new QVBoxLayout(GroupBox1);
    gruppe->addWidget(edText);
    gruppe->addWidget(Liste, 1);

    btEinfuegen = new QPushButton(QStringLiteral("&Einfügen"), this);
    btEinfuegen->setObjectName(QStringLiteral("btEinfuegen"));
    // Enter in edText inserts the text instead of saving and closing the dialog.
    btEinfuegen->setDefault(true);
    btnAendern = new QPushButton(QStringLiteral("&Aendern"), this);
    btnAendern->setObjectName(QStringLiteral("btnAendern"));
    btDelete = new QPushButton(QStringLiteral("&Löschen"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    OKBtn = new QPushButton(QStringLiteral("&Speichern"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* knoepfe = new QVBoxLayout;
    knoepfe->addSpacing(GroupBox1->fontMetrics().height());
    knoepfe->addWidget(btEinfuegen);
    knoepfe->addWidget(btnAendern);
    knoepfe->addWidget(btDelete);
    knoepfe->addStretch();
    knoepfe->addWidget(OKBtn);
    knoepfe->addWidget(CancelBtn);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(knoepfe);

    setTabOrder(edText, Liste);
    setTabOrder(Liste, btEinfuegen);
    setTabOrder(btEinfuegen, btnAendern);
    setTabOrder(btnAendern, btDelete);
    setTabOrder(btDelete, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    // Fires for mouse and keyboard alike; handlers that alter the list block it, or ListeClick
    // could refill edText.
    connect(Liste, &QListWidget::itemSelectionChanged, this, &TTextListe::ListeClick);
    connect(btEinfuegen, &QPushButton::clicked, this, &TTextListe::btEinfuegenClick);
    connect(btnAendern, &QPushButton::clicked, this, &TTextListe::btnAendernClick);
    connect(btDelete, &QPushButton::clicked, this, &TTextListe::btDeleteClick);
    connect(OKBtn, &QPushButton::clicked, this, &TTextListe::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TTextListe::CancelBtnClick);
    // A mark for an untakeable character goes once the text is edited.
    connect(edText, &QLineEdit::textEdited, this, [this] { edText->setPalette(QPalette()); });

    // Room for a booking text of 42 characters and a dozen lines.
    const QFontMetrics fm = edText->fontMetrics();
    // Four characters more than the 42 are allowed for: with an x 7 pixels wide, 7 * 46 + 24 gives
    // 346.
    GroupBox1->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('x')) * 46 + 24);
    Liste->setMinimumHeight(fm.lineSpacing() * 12);
}

bool TTextListe::Bearbeiten(const QString& titel, const QString& datei, int maxLaenge, QStringList& zeilen)
{
    Titel = titel;
    Dateiname = datei;
    MaxLaenge = maxLaenge;
    {
        // The inner block ends the muting before exec, otherwise a selected line would not get
        // into edText.
        const QSignalBlocker stumm(Liste);
        Liste->clear();
        // Empty and repeated lines are dropped: "Miete", "", "miete", "Miete" leaves "Miete" and
        // "miete".
        for (const QString& z : zeilen)
            if (!z.isEmpty() && !enthaelt(z))
                Liste->addItem(new Textzeile(z));
    }
    edText->clear();
    edText->setPalette(QPalette());
    const Besitz besitz(this);
    // Cancelling and then choosing to save also ends as Accepted, so zeilen is taken over in that
    // case too.
    if (exec() != QDialog::Accepted)
        return false;
    zeilen = Zeilen();
    return true;
}

QStringList TTextListe::Zeilen() const
{
    QStringList zeilen;
    zeilen.reserve(Liste->count());
    for (int i = 0; i < Liste->count(); ++i)
        zeilen << Liste->item(i)->text();
    return zeilen;
}

void TTextListe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TTextListe::FormShow()
{
    Geaendert = false;
    // Typing is limited, a longer line of the file taken into the field
    // stays whole.
    TipplaengeSetzen(edText, MaxLaenge > 0 ? MaxLaenge : 0);
    if (!Titel.isEmpty())
        setWindowTitle(Titel);
    edText->setFocus();
}

void TTextListe::ListeClick()
{
    const QList<QListWidgetItem*> gewaehlt = Liste->selectedItems();
    if (gewaehlt.isEmpty())
        return;
    edText->setText(gewaehlt.constFirst()->text());
    // setText does not emit textEdited, so the red mark has to be cleared here.
    edText->setPalette(QPalette());
}

bool TTextListe::enthaelt(const QString& text) const
{
    for (int i = 0; i < Liste->count(); ++i)
        if (Liste->item(i)->text() == text)
            return true;
    return false;
}

// Callers check enthaelt first and set Geaendert themselves; Liste sorts the line in and owns it.
void TTextListe::hinzufuegen(const QString& text)
{
    const QSignalBlocker stumm(Liste);
    Liste->addItem(new Textzeile(text));
}

bool TTextListe::textGueltig()
{
    if (AnsiBytes(edText->text()))
        return true;
    // A character the text file cannot hold: the field turns red and
    // keeps the text, so the user can correct it.
    QPalette rot = edText->palette();
    rot.setColor(QPalette::Base, QColor(255, 0, 0));
    edText->setPalette(rot);
    edText->setFocus();
    return false;
}

void TTextListe::eingabeFertig()
{
    edText->clear();
    edText->setPalette(QPalette());
    edText->setFocus();
}

void TTextListe::btEinfuegenClick()
{
    const QString text = edText->text();
    if (!text.isEmpty()) {
        if (!textGueltig())
            return;
        // A text already listed is no error: the field is cleared and Geaendert stays as it was.
        if (!enthaelt(text)) {
            hinzufuegen(text);
            Geaendert = true;
        }
    }
    eingabeFertig();
}

void TTextListe::btnAendernClick()
{
    const QString text = edText->text();
    if (!text.isEmpty()) {
        // Checked before the old line is taken out, so a refused text costs no line.
        if (!textGueltig())
            return;
        // With nothing selected the text is simply added. A selected line goes before enthaelt
        // looks, so changing "Miete" into "Miete" takes it out and puts it back instead of losing
        // it.
        const QList<QListWidgetItem*> gewaehlt = Liste->selectedItems();
        const QSignalBlocker stumm(Liste);
        if (!gewaehlt.isEmpty())
            delete Liste->takeItem(Liste->row(gewaehlt.constFirst()));
        // A line is in the list once, even when changed into another one.
        if (!enthaelt(text))
            hinzufuegen(text);
        Liste->clearSelection();
        Geaendert = true;
    }
    eingabeFertig();
}

void TTextListe::btDeleteClick()
{
    const QList<QListWidgetItem*> gewaehlt = Liste->selectedItems();
    if (!gewaehlt.isEmpty()) {
        const QSignalBlocker stumm(Liste);
        // takeItem hands the item over to the caller, who must delete it.
        delete Liste->takeItem(Liste->row(gewaehlt.constFirst()));
        // Removing the current row makes the view select a neighbour; left selected, the next
        // change would replace a line the user did not pick.
        Liste->clearSelection();
        Geaendert = true;
    }
    eingabeFertig();
}

void TTextListe::speichern()
{
    if (!Dateiname.isEmpty()) {
        std::vector<std::string> zeilen;
        bool ok = true;
        // All lines are converted before the file is touched, so one line with an untakeable
        // character, which a caller may have passed in, leaves the file as it was.
        for (const QString& z : Zeilen()) {
            std::optional<std::string> bytes = AnsiBytes(z);
            if (!bytes) {
                ok = false;
                break;
            }
            zeilen.push_back(*bytes);
        }
        // An absolute path is used as given; any other name goes through Textdateipfad, which also
        // makes the folder.
        const QString pfad = QFileInfo(Dateiname).isAbsolute() ? Dateiname : Textdateipfad(Dateiname);
        if (!ok || !TextdateiSchreiben(QFile::encodeName(pfad).toStdString(), zeilen))
            Boxen().Fehler("Datei kann nicht gesichert werden!");
    }
    Geaendert = false;
}

void TTextListe::OKBtnClick()
{
    speichern();
    accept();
}

void TTextListe::CancelBtnClick()
{
    if (Geaendert && Boxen().FrageJaNein("Aenderung noch nicht gespeichert!\nJetzt speichern?")) {
        OKBtnClick();
        return;
    }
    // Called on the base class, because this class's own reject leads back here and would recurse
    // without end.
    QDialog::reject();
}

void TTextListe::reject() { CancelBtnClick(); }

TTextListe& Textliste()
{
    // No parent and no delete: a static object would be destroyed after main, when QApplication
    // may already be gone.
    static TTextListe* fenster = new TTextListe;
    return *fenster;
}

QString Textdateipfad(const QString& name)
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(ordner);
    return QDir(ordner).filePath(name);
}

QString TextdateiZumLesen(const QString& name)
{
    // An existing user file counts even when it is empty, so a cleared list does not bring the
    // preset back.
    const QString eigene = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
    if (QFileInfo::exists(eigene))
        return eigene;
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QStringList TextdateiLaden(const QString& name)
{
    QStringList zeilen;
    // Keeps the file's order and repeats; Bearbeiten sorts the lines and drops the repeats.
    for (const std::string& z : TextdateiLesen(QFile::encodeName(TextdateiZumLesen(name)).toStdString()))
        if (!z.empty())
            zeilen << AnsiText(z);
    return zeilen;
}
