/*
 * Turns the state of a record browser dialog into lists, numbers and text that a test can compare.
 * The dialog is only read, never changed. browserZustand takes the mode from the edit field, holds
 * the other controls against that mode and gathers the names of those that do not fit, so one
 * comparison shows them together.
 */
#include "Browserhilfen.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "masterdata/Browser.h"

namespace stammtest {

QStringList liste(const TBrowserForm* d)
{
    QStringList l;
    for (int i = 0; i < d->AusBild->count(); ++i)
        l << d->AusBild->item(i)->text();
    return l;
}

int gewaehlt(const TBrowserForm* d)
{
    const QList<QListWidgetItem*> s = d->AusBild->selectedItems();
    if (s.isEmpty())
        return d->AusBild->currentRow() < 0 ? -1 : -2;
    const int zeile = d->AusBild->row(s.first());
    return zeile == d->AusBild->currentRow() ? zeile : -3;
}

QString browserZustand(const TBrowserForm* d, const QWidget* editfeld, const QList<QWidget*>& imEdit,
                       const QList<QWidget*>& nurImEdit)
{
    const bool edit = editfeld->isEnabled();
    QStringList falsch;
    auto soll = [&](const QWidget* w, bool an) {
        if (w->isEnabled() != an)
            falsch << w->objectName() + (an ? " gesperrt" : " frei");
    };
    for (const QWidget* w : imEdit)
        soll(w, edit);
    soll(d->AusBild, !edit);
    // Hidden commands are left out, so a dialog that does not offer one is not reported for it.
    for (const QPushButton* b : {d->bteing, d->btaend, d->btdupl, d->btloe, d->btsuch, d->btweiters})
        if (!b->isHidden())
            soll(b, !edit);
    soll(d->btZurueck, true);
    if (!edit) {
        for (const QWidget* w : nurImEdit)
            soll(w, false);
        if (!d->lbTitel->text().isEmpty())
            falsch << "lbTitel " + d->lbTitel->text();
    }
    // A state in which everything fits gets no parenthesis, so in Browse it equals plain "Browse".
    QString s = edit ? "Edit " + d->lbTitel->text() : QStringLiteral("Browse");
    if (!falsch.isEmpty())
        s += " (" + falsch.join(QStringLiteral(", ")) + ")";
    return s;
}

}  // namespace stammtest
