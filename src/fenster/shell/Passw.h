// The password dialog shown when a protected client is opened.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswort final : public QDialog {
    Q_OBJECT
public:
    explicit TPasswort(QWidget* eltern = nullptr);

    // Clears the field and shows the dialog modally; true for OK, with the
    // entry in eingabe.
    bool Abfragen(QString& eingabe);

    QLabel* Label1;
    QLineEdit* edPasswort;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;
};
