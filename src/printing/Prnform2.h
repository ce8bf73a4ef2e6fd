// The program's one page window "Seitenansicht" as far as composing goes:
// the composer on the Qt surfaces (the preview image, the scratch surface
// measured with the printer's metrics, the program's printer) and the
// command journal in a temporary file. The preview and print window around
// it follows.
#pragma once

#include <memory>

#include "printing/Aufbereiter.h"

class QtDruckerdienst;
class QtFlaeche;

class TPrn final : public TAufbereiter {
public:
    TPrn();
    ~TPrn() override;

    // The preview image (Viewer) and the scratch surface (TempPrn).
    QtFlaeche& Viewer() { return *viewer_; }
    QtFlaeche& TempPrnFlaeche() { return *tempPrn_; }

private:
    struct Flaechen;
    TPrn(std::unique_ptr<Flaechen> f);
    std::unique_ptr<Flaechen> flaechen_;
    QtFlaeche* viewer_;
    QtFlaeche* tempPrn_;
};

// The one page window of the program (made at start-up).
TPrn& Prn();
