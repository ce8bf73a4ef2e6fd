/*
 * Asks for a password in a modal dialog that its owner keeps and reuses. Abfragen() therefore
 * empties the field before showing it and again once the entry is copied out.
 */
#include "shell/Passw.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plattform/Knoepfe.h"

TPasswort::TPasswort(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TPasswort"));
    setWindowTitle(QStringLiteral("Passwort"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Passwort &eingeben:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edPasswort = new QLineEdit(this);
    edPasswort->setObjectName(QStringLiteral("edPasswort"));
    edPasswort->setEchoMode(QLineEdit::Password);
    edPasswort->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edPasswort->setMaxLength(12);
    Label1->setBuddy(edPasswort);
    layout->addWidget(Label1);
    layout->addWidget(edPasswort);
    layout->addLayout(OkAbbruchZeile(this, OKBtn, CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(280);
}

void TPasswort::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Without this, a reused dialog could open with the focus still on the button pressed last
    // time.
    edPasswort->setFocus();
}

bool TPasswort::Abfragen(QString& eingabe)
{
    edPasswort->clear();
    bool ok = exec() == QDialog::Accepted;
    // The text is copied after a cancel too, so callers must go by the return value.
    eingabe = edPasswort->text();
    edPasswort->clear();
    return ok;
}
