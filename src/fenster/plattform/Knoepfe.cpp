/*
 * Builds the buttons that dialogs share, with their names, texts and tips set in one place.
 * Feldknopf and Werkzeugknopf both go through werkzeug; they differ in where the key comes from:
 * Feldknopf adds a shortcut to the field, Werkzeugknopf relies on the accelerator in the button's
 * text.
 */
#include "plattform/Knoepfe.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QString>
#include <QToolButton>

namespace {

// The key of the buttons beside the fields.
const QKeySequence feldtaste(Qt::Key_F4);

QString mitTaste(const QString& hinweis, const QKeySequence& taste)
{
    return QStringLiteral("%1 (%2)").arg(hinweis, taste.toString(QKeySequence::NativeText));
}

QToolButton* werkzeug(QWidget* eltern, const char* name, const QString& text, const QString& hinweis,
                      const QKeySequence& taste)
{
    auto* b = new QToolButton(eltern);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(mitTaste(hinweis, taste));
    b->setStatusTip(hinweis);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// The dialog is the parent of both buttons, but the layout has no parent until the caller adds it
// to one.
QHBoxLayout* OkAbbruchZeile(QWidget* dialog, QPushButton*& ok, QPushButton*& abbruch)
{
    auto* zeile = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    abbruch = new QPushButton(QStringLiteral("Abbruch"), dialog);
    abbruch->setObjectName(QStringLiteral("CancelBtn"));
    zeile->addStretch();
    zeile->addWidget(ok);
    zeile->addWidget(abbruch);
    return zeile;
}

QToolButton* Feldknopf(QWidget* feld, const char* name, const QString& hinweis, const QString& text)
{
    QToolButton* b = werkzeug(feld->parentWidget(), name, text, hinweis, feldtaste);
    // In the field and in its parts (the edit part of a combo box).
    auto* taste = new QShortcut(feldtaste, feld);
    // The key counts only while the focus is in feld or its children, so several fields of one
    // window can each have F4.
    taste->setContext(Qt::WidgetWithChildrenShortcut);
    // With b as context the connection ends when b is deleted, so the lambda never meets a dead
    // button.
    QObject::connect(taste, &QShortcut::activated, b, [b] {
        if (b->isEnabled() && b->isVisible())
            b->click();
    });
    return b;
}

QToolButton* Datumsknopf(QWidget* feld, const char* name)
{
    return Feldknopf(feld, name, QStringLiteral("Kalender"), QStringLiteral("..."));
}

QToolButton* Werkzeugknopf(QWidget* eltern, const char* name, const QString& text, const QString& hinweis)
{
    // The key goes into the tool tip only; the button takes its accelerator from the text itself.
    return werkzeug(eltern, name, text, hinweis, QKeySequence::mnemonic(text));
}
