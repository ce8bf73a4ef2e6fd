// The boxes through which the program tells and asks the user things.
//
// The core reaches the user only through this interface; the windows install
// the Qt implementation at start-up, tests a scripted one. Texts are UTF-8.
#pragma once

#include <string>

class Meldungen {
public:
    virtual ~Meldungen() = default;
    // Error box: error icon, one OK button.
    virtual void Fehler(const std::string& text) = 0;
    // Plain message box, one OK button.
    virtual void Hinweis(const std::string& text) = 0;
    // Confirmation box with Yes and No; true for Yes.
    virtual bool FrageJaNein(const std::string& text) = 0;
    // Confirmation box with OK and Cancel (deletions); true for OK.
    virtual bool FrageOkAbbruch(const std::string& text) = 0;
    // Input box with caption, prompt and preset text; Cancel returns the preset.
    virtual std::string Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe) = 0;
};

// The boxes in use. Without an installed implementation, messages go to
// standard error and every question is answered No (headless use).
Meldungen& Boxen();
// Installs m (nullptr: back to the headless one); returns the previous one.
Meldungen* BoxenSetzen(Meldungen* m);
