// The dialog "Periode abschliessen": closes every day up to a date for
// good, after a question that wants "ja" typed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TPeriodeForm final : public QDialog {
    Q_OBJECT
public:
    explicit TPeriodeForm(QWidget* eltern = nullptr);

    QLabel* Panel1;
    QLabel *lbName, *lbBisher;
    QLineEdit* edDatum;
    QToolButton* btDatum;
    QPushButton *OKBtn, *CancelBtn;

    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;
};
