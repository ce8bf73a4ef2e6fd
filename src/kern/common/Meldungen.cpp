/*
 * Holds the message box implementation in use and a console fallback that answers at once without
 * reading input. The pointer starts at the fallback and BoxenSetzen never leaves it null, so Boxen
 * can dereference it unchecked.
 */
#include "common/Meldungen.h"

#include <cstdio>

namespace {

class KonsolenMeldungen final : public Meldungen {
public:
    void Fehler(const std::string& text) override { std::fprintf(stderr, "Fehler: %s\n", text.c_str()); }
    void Hinweis(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool FrageJaNein(const std::string& text) override
    {
        std::fprintf(stderr, "%s (Nein)\n", text.c_str());
        return false;
    }
    bool FrageOkAbbruch(const std::string& text) override
    {
        std::fprintf(stderr, "%s (Abbrechen)\n", text.c_str());
        return false;
    }
    std::string Eingabe(const std::string&, const std::string&, const std::string& vorgabe) override { return vorgabe; }
};

KonsolenMeldungen konsole;
Meldungen* aktuell = &konsole;

}  // namespace

Meldungen& Boxen() { return *aktuell; }

Meldungen* BoxenSetzen(Meldungen* m)
{
    Meldungen* vorher = aktuell;
    aktuell = m ? m : &konsole;
    // The fallback is reported as nullptr, and passing that back to BoxenSetzen selects it again.
    return vorher == &konsole ? nullptr : vorher;
}
