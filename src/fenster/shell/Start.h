// Start-up of the program.
#pragma once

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

// Loads Qt's German texts, names the application for its settings.
void AnwendungEinrichten(QApplication& app);

// Creates the main window and every other window once, installs the
// platform services and switches the numbered message texts on.
TMainForm* FensterErzeugen();

// The whole program: parses the arguments, starts the windows, runs the
// message loop.
int FibuMain(int argc, char** argv);
