// Progress of long runs (loading lists, recalculation, import, export,
// composing report pages).
//
// The core reports through these functions; the windows install the
// progress window (TGaugeForm) as the implementation. Without one, the
// calls do nothing and Abgebrochen stays false (headless use, tests).
#pragma once

#include <cstdint>
#include <string>

class FortschrittAnzeige {
public:
    virtual ~FortschrittAnzeige() = default;
    virtual void Starten(const std::string& titel, int32_t maximum, bool abbrechbar) = 0;
    virtual void Status(const std::string& text) = 0;
    virtual void Setzen(int32_t position) = 0;
    virtual void Fertig(const std::string& text) = 0;
    virtual void Schliessen() = 0;
    virtual bool Abgebrochen() const = 0;
};

// Installs the implementation (nullptr: none); returns the previous one.
FortschrittAnzeige* FortschrittAnzeigeSetzen(FortschrittAnzeige* a);

void FortschrittStarten(const std::string& titel, int32_t maximum, bool abbrechbar);
void FortschrittStatus(const std::string& text);
void FortschrittSetzen(int32_t position);
void FortschrittFertig(const std::string& text);
void FortschrittSchliessen();
// True when the user pressed Cancel during the current run.
bool Abgebrochen();
