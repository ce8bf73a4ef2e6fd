// The account chooser "Kontoauswahl": the grid of the account table
// (accounting/Kontentabelle.h), from which the user picks the account for
// an account field. The callers load the table and may move its selected
// row before; on OK the chosen row is the table's current account.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

// The grid's view of Kontentabelle: one row per account (the table's rows
// 1 to Anzahl), the six columns with their titles; the texts of the three
// data columns under Qt::UserRole only (the grid shows the first three). Read when the chooser opens
// (Auffrischen); rows the table has lost since read as empty.
class TKontenModell final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Auffrischen();
    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

private:
    int zeilen = 0;
};

class TKtowahl final : public QDialog {
    Q_OBJECT
public:
    explicit TKtowahl(QWidget* eltern = nullptr);

    // Shows the table as it is now, with its selected row, modally. True
    // on OK; the chosen row is then the table's current account.
    bool Waehlen();

    // The table row (1 to Anzahl) selected in the grid, 0 for none.
    int32_t GewaehlteZeile() const;

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void ktotabDblClick();

    QTableView* ktotab;
    QListWidget* MwstList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TKontenModell* Modell;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fuellen();
};

// The one account chooser of the program (made on first use).
TKtowahl& Ktowahl();

// Opens the chooser; on OK nummer := the chosen account's number.
bool KontoWaehlen(QString& nummer);

// The chooser for an account field (its button, F4 in it): on OK the
// chosen number goes into the field, which is checked at once
// (FeldNeuPruefen), so that a red mark goes as soon as the account is
// right. True on OK.
bool KontoInFeldWaehlen(QLineEdit* feld);
