// Buttons that several dialogs share.
#pragma once

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

// The row "OK" (default button) and "Abbrechen" at the right, named OKBtn
// and CancelBtn; the dialog connects them.
QHBoxLayout* OkAbbruchZeile(QWidget* dialog, QPushButton*& ok, QPushButton*& abbruch);

// The small button beside a date field that opens the calendar.
QToolButton* Datumsknopf(QWidget* eltern, const char* name);
