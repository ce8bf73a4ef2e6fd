// The file operation dialog: the source and the target file of importing
// accounts, taking over balances, copying, backing up and restoring a
// client, and of the export (with its options). The main window sets the
// operation code and the caption before it shows the dialog.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDateiwahlf final : public QDialog {
    Q_OBJECT
public:
    explicit TDateiwahlf(QWidget* eltern = nullptr);

    // The operation: "KI", "KS", "KV", "MK", "MB", "MR" or "EX".
    QString Code;

    QLabel* Panel1;
    QPushButton* btQuelle;
    QLabel* lbQuelle;
    QPushButton* btZiel;
    QLabel* lbZiel;
    QGroupBox* cBetrag;
    QCheckBox *cBetrE, *cBetrB, *cBetrVJ, *cBetrBZ;
    // The separator: item 0 "Tab", item 1 the text of edTab.
    QGroupBox* rTab;
    QRadioButton* rTabItems[2];
    QLineEdit* edTab;
    QPushButton *OKBtn, *CancelBtn;

    // The settings of the open and the save dialog: filter index (1 to 4)
    // and default extension.
    struct tDateidialog {
        int FilterIndex = 1;
        QString DefaultExt;
    };
    tDateidialog OpenDialog1, SaveDialog1;

    // The selected item of rTab (0 or 1).
    int rTabIndex() const;
    // The filter of a file dialog in Qt's form, the preset filter first.
    static QString Filter(int filterIndex);

    void FormShow();
    void btQuelleClick();
    void btZielClick();
    void edTabEnter();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;
};
