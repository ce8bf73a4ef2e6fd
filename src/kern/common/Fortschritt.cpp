/*
 * Forwards progress reports to one installed display through a file-local pointer, which is tested
 * for null before each call through it.
 */
#include "common/Fortschritt.h"

namespace {
// Not owned: nothing here deletes it, so the display must outlive its installation.
FortschrittAnzeige* anzeige = nullptr;
}

FortschrittAnzeige* FortschrittAnzeigeSetzen(FortschrittAnzeige* a)
{
    FortschrittAnzeige* vorher = anzeige;
    anzeige = a;
    return vorher;
}

void FortschrittStarten(const std::string& titel, int32_t maximum, bool abbrechbar)
{
    if (anzeige)
        anzeige->Starten(titel, maximum, abbrechbar);
}

void FortschrittStatus(const std::string& text)
{
    if (anzeige)
        anzeige->Status(text);
}

void FortschrittSetzen(int32_t position)
{
    if (anzeige)
        anzeige->Setzen(position);
}

void FortschrittFertig(const std::string& text)
{
    if (anzeige)
        anzeige->Fertig(text);
}

void FortschrittSchliessen()
{
    if (anzeige)
        anzeige->Schliessen();
}

bool Abgebrochen() { return anzeige && anzeige->Abgebrochen(); }

// The null test must stay left of &&, which then skips the call through the pointer.
bool FortschrittFaellig() { return anzeige && anzeige->Faellig(); }
