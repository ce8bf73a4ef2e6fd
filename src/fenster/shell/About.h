// The about box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* eltern = nullptr);

    // All set in the constructor; as children of the dialog they are deleted by Qt.
    QLabel* ProgramIcon;
    QLabel* Prog;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
};
