/*
 * Builds the buttons that dialogs share; their click handling is left to the caller.
 */
#include "shell/Knoepfe.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

// The row has no parent yet: the caller must add it to a layout, while the buttons already belong
// to the dialog.
QHBoxLayout* OkAbbruchZeile(QWidget* dialog, QPushButton*& ok, QPushButton*& abbruch)
{
    auto* zeile = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    abbruch = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    abbruch->setObjectName(QStringLiteral("CancelBtn"));
    zeile->addStretch();
    zeile->addWidget(ok);
    zeile->addWidget(abbruch);
    return zeile;
}

QToolButton* Datumsknopf(QWidget* eltern, const char* name)
{
    auto* b = new QToolButton(eltern);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Kalender"));
    // A click leaves the focus in the field beside the button, so typing goes on there.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
