// The edit fields of the dialogs: the field kind in their Tag, the check
// when a field is left and when a dialog is confirmed, the red mark of an
// invalid field, the switch that enables or disables all fields of a form
// and the Enter-key advance to the next field; the selection of a field's
// text when the focus comes to it.
//
// A field is a QLineEdit (masked and password fields included) or an
// editable QComboBox; the line edits inside combo and spin boxes are parts
// of those, not fields of their own. The Tag is the dynamic property "Tag"
// (int, 0 when absent); its kinds and text rules are those of FeldartPruefen
// (common/Feldart.h). The functions that take a form work on its fields;
// given a single field, on that one. Colours go through the field's palette (Base for the
// background, Text for the text), so they work with every style.
#pragma once

class QApplication;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QString;
class QWidget;

// A new edit field with its object name, Tag, the characters that may be
// typed into it (laenge, TipplaengeSetzen) and the bytes that its record
// field holds (platz, FeldplatzSetzen): -1 as many as may be typed, 0 no
// bound (a number, a date).
QLineEdit* Eingabefeld(QWidget* eltern, const char* name, int tag, int laenge, int platz = -1);

// A new editable combo box as a field: its list offers texts, the field
// holds what the user typed. Nothing typed is completed from the list, and
// Enter adds nothing to it. laenge and platz as for Eingabefeld.
QComboBox* Auswahlfeld(QWidget* eltern, const char* name, int tag, int laenge, int platz = -1);

// Typing makes the field's text at most laenge characters long (0: no
// limit). The field never cuts a text that the program puts into it: a
// longer one (a stored value, a proposed number) is shown whole, and the
// user may shorten it but not lengthen it. An edit that would go beyond
// the limit (a key, a paste) is refused as a whole.
void TipplaengeSetzen(QWidget* feld, int laenge);
int Tipplaenge(const QWidget* feld);
// The bytes that the record field behind the field holds (0: no bound): a
// longer text is a fault of the field (FeldPruefen), since storing it
// would cut it.
void FeldplatzSetzen(QWidget* feld, int platz);
int Feldplatz(const QWidget* feld);

// The line of a window that tells why a field is invalid, named
// "lbHinweis": made in eltern, placed by the window (the record browsers
// carry it in their status bar, the other dialogs at their foot). A field
// that turns invalid shows its reason there and as its tool tip; when the
// focus comes to an invalid field its reason is shown again; a field that
// becomes valid (or is disabled) loses its tool tip, and its reason leaves
// the line.
QLabel* Hinweiszeile(QWidget* eltern);
// A status bar at the foot of a dialog that has none, holding its
// Hinweiszeile; the dialog adds it to its layout.
QStatusBar* Hinweisleiste(QWidget* dialog);
// Why the field is invalid (its last check), empty when it is not.
QString Feldgrund(const QWidget* feld);

// Every edit field of the application (line edits and the edit part of
// editable combo boxes, whoever made them) selects its whole text when the
// focus comes to it from the keyboard (Tab, Shift+Tab, a label's Alt key)
// or from the program, also while its window was inactive; typing then
// replaces the text. A mouse click places the cursor, and a field that had
// the focus when its window was left keeps its cursor when the window is
// active again (after a box or a helper window). Installed once, at start.
void FeldauswahlEinrichten(QApplication& app);

// The Tag of a widget; 0 when it has none.
int Tag(const QWidget* w);
void TagSetzen(QWidget* w, int tag);

// True for the widgets that the functions below treat as fields.
bool IstFeld(const QWidget* w);

// Checks a field (the plausifeld handlers call it with the field that lost
// the focus). A hidden or disabled field, a field with Tag 0 and a widget
// that is no field are not checked: normal background, valid. Otherwise the
// text is tested by its Tag (FeldartBefund, common/Feldart.h) and the
// normalised text written back (only when it changed); an invalid field
// gets a red background and its reason (Hinweiszeile), a valid one the
// normal background. A text that the user has not changed since the program
// put it there counts as a stored value shown (tFeldumstand::Gezeigt), and
// the field's Feldplatz bounds its length. A character that Windows-1252
// cannot hold makes the field invalid and leaves its text as typed. A field
// marked by a failed special check gives that check's reason. True when
// invalid.
bool FeldPruefen(QWidget* feld);

// FeldPruefen on every field of the form; the number of invalid ones. The
// reason of the first invalid field (in the focus chain) is the one shown.
int FelderPruefen(QWidget* form);

// The special checks that need the open client (SonderPruefen,
// accounting/Sonderpruefung.h): a booking date inside the books
// (faBuchungsdatum), an account number or synonym, a synonym replaced by the
// number (faKonto), an empty text or a VAT code (faMwstCode); a negative Tag
// also makes an empty text a fault. The field gets the Tag that the check
// gives back: without an earlier mark, and marked on a fault (202 -> 1202,
// -201 -> -1201), so that FeldPruefen finds the field invalid until this
// check passes again; otherwise the normalised text is written back. A
// character that Windows-1252 cannot hold is a fault. The colour and the
// reason shown are left to the FeldPruefen that follows. True when invalid.
bool FeldSonderPruefen(QWidget* feld);

// A text the program put into the field on the user's behalf (a date picked
// in the calendar, an account picked in the chooser) is checked at once,
// so that a red mark goes as soon as the text is right: the special check
// first when the field's kind is one of them (faBuchungsdatum, faKonto,
// faMwstCode), then FeldPruefen. True when invalid.
bool FeldNeuPruefen(QWidget* feld);

// Enables (an) or disables every field of the form; read-only fields are
// left alone. Enabled fields get black text; disabled ones grey text and
// the normal background (a red mark disappears).
void FelderFreigeben(QWidget* form, bool an);

// Gives the focus to the next visible, enabled field of the form after
// aktuell in the focus chain (the tab order); nothing after it: nothing
// happens.
void NaechstesFeld(QWidget* form, QWidget* aktuell);
