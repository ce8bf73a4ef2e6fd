// The client master dialog "Stammdaten Mandant": edits the header of the
// open client, or creates a new client when none is open.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TManForm final : public QDialog {
    Q_OBJECT
public:
    explicit TManForm(QWidget* eltern = nullptr);

    QLabel* dateiname;
    QLineEdit *edName, *edOrt, *edPassw, *edDatum, *edDate, *edBeleg;
    // The password typed a second time.
    QLineEdit* edPassw2;
    QToolButton *btDatum, *btDate;
    // Carried through the dialog unseen.
    QLineEdit* edRund;
    QCheckBox *edMwst, *edVjBest;
    QPushButton *OKBtn, *CancelBtn;

    void FormShow();
    void OKBtnClick();
    void btDatumClick(QLineEdit* feld);

    // What the password field shows while the stored password is kept.
    static QString Platzhalter();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    bool neu = false;                 // no client open: OK creates one
    bool passwortBearbeitet = false;  // the user changed the password field
};
