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
    // True when the display wants to be told again. A caller that could
    // report far more often than anyone can see (every line of a report)
    // asks first and leaves the report out when it is not wanted; by
    // default every one is.
    virtual bool Faellig() const { return true; }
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
// True when the installed display wants the next report (false without
// one): see FortschrittAnzeige::Faellig.
bool FortschrittFaellig();
