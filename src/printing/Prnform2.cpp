/*
 * Binds the page composer to its Qt surfaces and printer, and hands out the one shared instance
 * through Prn().
 */
#include "printing/Prnform2.h"

#include "printing/QtDrucker.h"
#include "printing/QtFlaeche.h"
#include "shell/Plattform.h"

struct TPrn::Flaechen {
    // 100 mm x 100 mm at 300 dpi until a composition measures the page.
    QtFlaeche viewer{96, 96, 378, 378};
    QtFlaeche tempPrn{300, 300, 1181, 1181, false};
    QtDruckerdienst drucker{Drucker()};
    tAufbereiterUmgebung umgebung() 
    {
        tAufbereiterUmgebung u;
        u.Vorschau = &viewer;
        u.TempPrn = &tempPrn;
        u.Drucker = &drucker;
        u.NeuesJournal = [] { return std::make_unique<Journaldatei>(); };
        return u;
    }
};

TPrn::TPrn() : TPrn(std::make_unique<Flaechen>()) {}

// The base takes its pointers from f before the move empties it; the surfaces stay where they are
// on the heap, so those pointers remain valid.
TPrn::TPrn(std::unique_ptr<Flaechen> f)
    : TAufbereiter(f->umgebung()), flaechen_(std::move(f)), viewer_(&flaechen_->viewer),
      tempPrn_(&flaechen_->tempPrn)
{
}

TPrn::~TPrn() { JournalLoeschen(); }

TPrn& Prn()
{
    static TPrn* prn = new TPrn;
    return *prn;
}
