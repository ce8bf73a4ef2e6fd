// Buttons that several dialogs share.
#pragma once

class QHBoxLayout;
class QPushButton;
class QString;
class QToolButton;
class QWidget;

// The row "OK" (default button) and "Abbruch" at the right, named OKBtn
// and CancelBtn; the dialog connects them.
QHBoxLayout* OkAbbruchZeile(QWidget* dialog, QPushButton*& ok, QPushButton*& abbruch);

// The small button beside a field that opens its helper (the calendar,
// the account chooser, the standard texts) or fills it in (the automatic
// document number); made beside the field, in the field's parent. It is no
// tab stop: F4 in the field clicks it, as long as it is enabled and shown.
// The tool tip is hinweis with the key, "Kalender (F4)"; the status tip
// hinweis alone. The dialog connects its clicked signal.
QToolButton* Feldknopf(QWidget* feld, const char* name, const QString& hinweis, const QString& text);

// The button beside a date field that opens the calendar: "...", "Kalender".
QToolButton* Datumsknopf(QWidget* feld, const char* name);

// A tool button of a command bar that starts a tool of its own (the
// calculator). text carries its accelerator ("&Rechner"): Alt and the
// letter click it anywhere in its window. No tab stop; the tool tip is
// hinweis with the key, "Taschenrechner (Alt+R)".
QToolButton* Werkzeugknopf(QWidget* eltern, const char* name, const QString& text, const QString& hinweis);
