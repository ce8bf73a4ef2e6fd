// Start-up of the program.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QApplication;
class TMainForm;

// The client named by the arguments (without the program name), or empty.
// The first argument names it; an argument that begins with "/" and
// contains no further "/" nor a "." ("/p", "/nologo") is a switch of an
// older command line and is ignored, while an absolute path such as
// "/home/anna/Firma.MA" names the client.
QString StartmandantAus(const QStringList& argumente);

// The locale of every date, month and day name and separator that the
// program shows: a German one (de_CH, de_DE, de_AT ...) as the session has
// it; any other (C, en_US ...) gives Swiss German, so that no English date
// stands beside the German texts.
QLocale ProgrammLocale(const QLocale& system);

// Loads Qt's German texts, names the application for its settings, makes
// ProgrammLocale of the session's locale the default and takes the
// separators of amounts and the report footer's date and time from it.
void AnwendungEinrichten(QApplication& app);

// Creates the main window and every other window once, installs the
// platform services and switches the numbered message texts on.
TMainForm* FensterErzeugen();

// The whole program: parses the arguments, starts the windows, runs the
// message loop.
int FibuMain(int argc, char** argv);
