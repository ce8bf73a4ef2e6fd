/*
 * Shows the global account table in a modal dialog and hands the picked account back through that
 * same table. Waehlen refreshes the model, selects the table's current row and runs the dialog; OK
 * passes the selected row to KontoAusZeile, after which the callers read Kontentabelle.Nummer. The
 * model copies no cells: it keeps a row count and reads the texts from Kontentabelle on demand.
 * Grid rows count from 0 and table rows from 1, because row 0 of Zellen holds the titles. The
 * table must therefore be loaded before the chooser is opened.
 */
#include "masterdata/Ktowahlf.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "accounting/Kontentabelle.h"
#include "plattform/Felder.h"
#include "plattform/Hilfe.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"

namespace {

constexpr int spalten = int(tKontentabelle::Spaltenbreiten.size());
constexpr int sichtbareSpalten = 3;
constexpr int zeilenhoehe = 18;

}  // namespace

// The reset makes attached views drop their selection and current index, so fuellen has to select
// a row again afterwards.
void TKontenModell::Auffrischen()
{
    beginResetModel();
    // A negative count is taken as an empty table, since a row count below zero is not valid for a
    // model.
    zeilen = std::max(0, Kontentabelle.Anzahl);
    endResetModel();
}

// A valid parent means a cell is asked for children. A flat table has none, so the answer is 0,
// likewise for the columns.
int TKontenModell::rowCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : zeilen; }

int TKontenModell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : spalten; }

QVariant TKontenModell::data(const QModelIndex& index, int rolle) const
{
    if (!index.isValid() || (rolle != Qt::DisplayRole && rolle != Qt::UserRole))
        return {};
    // The three data columns (position, class characters) are the
    // program's, not the user's: they hold their text under UserRole, show
    // nothing and are hidden in the grid.
    if (rolle == Qt::DisplayRole && index.column() >= sichtbareSpalten)
        return QString();
    // Skips the title row: grid row 0 reads Zellen[1], grid row 4 reads Zellen[5].
    const size_t zeile = size_t(index.row()) + 1;
    // The row count dates from the last Auffrischen, while Zellen may have shrunk since. If it now
    // has 6 entries, grid rows from 5 on give an empty text instead of reading past the end.
    if (zeile >= Kontentabelle.Zellen.size())
        return QString();
    return AnsiText(Kontentabelle.Zellen[zeile][size_t(index.column())]);
}

QVariant TKontenModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const
{
    if (rolle != Qt::DisplayRole || richtung != Qt::Horizontal || abschnitt < 0 || abschnitt >= spalten)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    static const char* const titel[spalten] = {"Nummer", "Synonym", "Bezeichnung", "", "", ""};
    // The loaded table's own titles win; the fixed ones serve while Zellen is still empty.
    if (!Kontentabelle.Zellen.empty())
        return AnsiText(Kontentabelle.Zellen[0][size_t(abschnitt)]);
    return QString::fromLatin1(titel[abschnitt]);
}

TKtowahl::TKtowahl(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TKtowahl"));
    setWindowTitle(QStringLiteral("Kontoauswahl"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Modell = new TKontenModell(this);
    ktotab = new QTableView(this);
    ktotab->setObjectName(QStringLiteral("ktotab"));
    ktotab->setModel(Modell);
    ktotab->setSelectionBehavior(QAbstractItemView::SelectRows);
    ktotab->setSelectionMode(QAbstractItemView::SingleSelection);
    ktotab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ktotab->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ktotab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ktotab->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ktotab->setWordWrap(false);
    ktotab->setTextElideMode(Qt::ElideNone);
    ktotab->setCornerButtonEnabled(false);
    ktotab->setTabKeyNavigation(false);
    QHeaderView* senkrecht = ktotab->verticalHeader();
    senkrecht->hide();
    // The minimum goes down first, because a larger minimum from the style would otherwise hold
    // the rows above the 18 pixels set next.
    senkrecht->setMinimumSectionSize(zeilenhoehe);
    senkrecht->setDefaultSectionSize(zeilenhoehe);
    senkrecht->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* waagrecht = ktotab->horizontalHeader();
    waagrecht->setHighlightSections(false);
    waagrecht->setSectionsClickable(false);
    waagrecht->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    waagrecht->setMinimumSectionSize(1);
    int breite = 0;
    // Hidden columns get their width too, but only the visible ones count towards breite, from
    // which the fixed width of the grid is worked out.
    for (int s = 0; s < spalten; ++s) {
        waagrecht->resizeSection(s, tKontentabelle::Spaltenbreiten[size_t(s)]);
        // The user sees number, synonym and name; the record position and
        // the class characters are the program's and stay hidden.
        if (s >= sichtbareSpalten)
            ktotab->setColumnHidden(s, true);
        else
            breite += tKontentabelle::Spaltenbreiten[size_t(s)];
    }
    // The user can no longer drag the columns, so their sum keeps matching the fixed width of the
    // grid, which has no horizontal scroll bar.
    waagrecht->setSectionResizeMode(QHeaderView::Fixed);
    waagrecht->setStretchLastSection(false);
    // Exactly the columns, the scroll bar and the frame; about 16 rows.
    ktotab->setFixedWidth(breite + ktotab->verticalScrollBar()->sizeHint().width() + 2 * ktotab->frameWidth());
    ktotab->setMinimumHeight(waagrecht->sizeHint().height() + 16 * zeilenhoehe + 2 * ktotab->frameWidth());

    MwstList = new QListWidget(this);
    MwstList->setObjectName(QStringLiteral("MwstList"));
    MwstList->hide();

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Return presses OK and so takes the selected row without the mouse.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ktotab, 1);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(OKBtn);
    knoepfe->addWidget(CancelBtn);
    layout->addLayout(knoepfe);

    connect(OKBtn, &QPushButton::clicked, this, &TKtowahl::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ktotab, &QTableView::doubleClicked, this, &TKtowahl::ktotabDblClick);
    HilfeTaste(this, 1025);
}

// Brings grid and VAT list up to the present state of Kontentabelle. The model is refreshed first,
// since its reset would discard a selection made earlier.
void TKtowahl::fuellen()
{
    Modell->Auffrischen();
    MwstList->clear();
    for (const std::string& zeile : Kontentabelle.MwstListe)
        MwstList->addItem(AnsiText(zeile));
    // A selection outside 1 to Anzahl falls back to the first account. With 5 accounts, Auswahl 3
    // marks grid row 2, while Auswahl 7 becomes 1 and marks grid row 0. An empty table also gives
    // 1, which the row count test below then skips.
    const int32_t auswahl =
        Kontentabelle.Auswahl >= 1 && Kontentabelle.Auswahl <= Kontentabelle.Anzahl ? Kontentabelle.Auswahl : 1;
    if (Modell->rowCount() > 0) {
        const QModelIndex index = Modell->index(auswahl - 1, 0);
        ktotab->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool TKtowahl::Waehlen()
{
    // Has to come before exec: showing the window scrolls to the current row, which must be set by
    // then.
    fuellen();
    const Besitz besitz(this);
    return exec() == QDialog::Accepted;
}

int32_t TKtowahl::GewaehlteZeile() const
{
    const QModelIndexList gewaehlt = ktotab->selectionModel()->selectedRows();
    if (gewaehlt.isEmpty())
        return 0;
    // Turns the grid row back into a table row: grid row 2 becomes 3, leaving 0 free to mean no
    // selection.
    return gewaehlt.constFirst().row() + 1;
}

void TKtowahl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKtowahl::FormShow()
{
    ktotab->setFocus();
    // Scrolling waits until the window is shown, when the grid has its real size and can centre
    // the row.
    if (ktotab->currentIndex().isValid())
        ktotab->scrollTo(ktotab->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TKtowahl::OKBtnClick()
{
    const int32_t zeile = GewaehlteZeile();
    if (zeile < 1) {
        // An empty table: there is nothing to take.
        reject();
        return;
    }
    // Must precede accept: once exec returns, KontoWaehlen reads the number of the account set
    // here.
    KontoAusZeile(zeile);
    accept();
}

void TKtowahl::ktotabDblClick() { OKBtnClick(); }

TKtowahl& Ktowahl()
{
    // Created at the first call, which needs a running QApplication, and never deleted, so no
    // widget is destroyed after the application object has gone. Having no parent, it is not tied
    // to the life of another window.
    static TKtowahl* fenster = new TKtowahl;
    return *fenster;
}

// On cancel nummer keeps its old value.
bool KontoWaehlen(QString& nummer)
{
    if (!Ktowahl().Waehlen())
        return false;
    nummer = AnsiText(Kontentabelle.Nummer);
    return true;
}

// On cancel the field keeps its text and is not checked again.
bool KontoInFeldWaehlen(QLineEdit* feld)
{
    QString nummer;
    if (!KontoWaehlen(nummer))
        return false;
    feld->setText(nummer);
    FeldNeuPruefen(feld);
    return true;
}
