// The dialog "Buchhaltung neu eröffnen": starts a new accounting year.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TNeuForm final : public QDialog {
    Q_OBJECT
public:
    explicit TNeuForm(QWidget* eltern = nullptr);

    QLabel* Panel1;
    // Labels and not edit fields: the client's identity is shown so the user can check it, but it
    // cannot be changed here.
    QLabel *dateiname, *lbName, *lbOrt;
    QLineEdit *edDatum, *edDate, *edBeleg;
    QToolButton *btDatum, *btDate;
    QPushButton *OKBtn, *CancelBtn;

    // Discards earlier entries and loads the header again, so it must not run while the user is
    // typing.
    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;
};
