// Helpers of the tests of the record browsers (the account and VAT code
// masters, the booking window): the list as it stands, its selected line,
// and the state of the dialog with the controls that do not fit it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TBrowserForm;

namespace stammtest {

// The lines of the list.
QStringList liste(const TBrowserForm* d);

// The selected line, which is also the current one; -1 for none (nothing
// selected and no current line), -2 for a current line without selection,
// -3 when selection and current line differ.
int gewaehlt(const TBrowserForm* d);

// "Browse" or "Edit <mode caption>" (the dialog is in Edit while editfeld is
// enabled), followed by the controls that do not fit the state: the list
// and the commands (those shown) are enabled exactly in Browse, imEdit
// exactly in Edit, nurImEdit are disabled in Browse (and left to the test
// in Edit), "&Zurück" is always enabled, and the caption is empty in Browse.
QString browserZustand(const TBrowserForm* d, const QWidget* editfeld, const QList<QWidget*>& imEdit,
                       const QList<QWidget*>& nurImEdit = {});

}  // namespace stammtest
