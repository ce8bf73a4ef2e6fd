/*
 * Runs print jobs on one QPrinter and answers questions about its page. Orientation, resolution
 * and printable area are read from the printer at each call, so a changed setup shows at the next
 * question. JobBeginnen settles the output, starts a painter and wraps it in a drawing surface;
 * JobBeenden or JobAbbrechen takes both down again. Messflaeche gives a surface of the same
 * resolution and size that measures without printing.
 */
#include "printing/QtDrucker.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "plattform/Plattform.h"

QtDruckerdienst::QtDruckerdienst(QPrinter& drucker) : drucker_(drucker) {}

QtDruckerdienst::~QtDruckerdienst()
{
    if (maler_ && maler_->isActive())
        maler_->end();
}

bool QtDruckerdienst::Querformat() { return drucker_.pageLayout().orientation() == QPageLayout::Landscape; }

bool QtDruckerdienst::Aufloesung(int& x, int& y)
{
    const int dpi = drucker_.resolution();
    if (dpi <= 0)
        return false;
    x = y = dpi;
    return true;
}

bool QtDruckerdienst::Seitengroesse(int32_t& breite, int32_t& hoehe)
{
    const QRect r = drucker_.pageLayout().paintRectPixels(drucker_.resolution());
    if (r.isEmpty())
        return false;
    breite = r.width();
    hoehe = r.height();
    return true;
}

// The offset is the corner of the printable area on the paper: a left margin of one inch at 600
// dpi gives x = 600.
bool QtDruckerdienst::Druckversatz(int32_t& x, int32_t& y)
{
    const QRect r = drucker_.pageLayout().paintRectPixels(drucker_.resolution());
    x = r.left();
    y = r.top();
    return true;
}

// The origin is kept for the next job and also applied to a running one. Resetting first makes the
// shift absolute; otherwise repeated calls would add up.
void QtDruckerdienst::UrsprungVerschieben(int32_t x, int32_t y)
{
    ursprungX_ = x;
    ursprungY_ = y;
    if (maler_ && maler_->isActive()) {
        maler_->resetTransform();
        maler_->translate(x, y);
    }
}

bool QtDruckerdienst::JobBeginnen(const std::string& titel)
{
    // Without any printer of the system (Qt then makes the printer a PDF
    // printer without a file) the output goes to a PDF file of the user's
    // choice; the printer keeps printing there afterwards.
    if (drucker_.outputFileName().isEmpty() &&
        (drucker_.outputFormat() == QPrinter::PdfFormat || QPrinterInfo::availablePrinters().isEmpty())) {
        Dateiwahl* wahl = Dienste().dateiwahl;
        const QString datei = wahl ? wahl->Speichern(nullptr, QStringLiteral("Drucken in eine PDF-Datei"),
                                                     QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"))
                                   : QString();
        // A cancelled dialog ends here, before the printer's settings are touched.
        if (datei.isEmpty())
            return false;
        drucker_.setOutputFormat(QPrinter::PdfFormat);
        drucker_.setOutputFileName(datei);
    }
    drucker_.setDocName(QString::fromStdString(titel));
    // The painter draws in device pixels from the printable area's corner.
    drucker_.setFullPage(false);
    maler_ = std::make_unique<QPainter>();
    if (!maler_->begin(&drucker_)) {
        maler_.reset();
        return false;
    }
    maler_->translate(ursprungX_, ursprungY_);
    int dpiX = 0, dpiY = 0;
    Aufloesung(dpiX, dpiY);
    int32_t b = 0, h = 0;
    Seitengroesse(b, h);
    flaeche_ = std::make_unique<QtFlaeche>(maler_.get(), dpiX, dpiY, b, h);
    return true;
}

bool QtDruckerdienst::NeuesBlatt() { return drucker_.newPage(); }

void QtDruckerdienst::JobBeenden()
{
    // The surface goes first because it draws through the raw pointer to this painter.
    flaeche_.reset();
    if (maler_ && maler_->isActive())
        maler_->end();
    maler_.reset();
}

void QtDruckerdienst::JobAbbrechen()
{
    // Aborting has to precede JobBeenden, whose end() would complete the job.
    drucker_.abort();
    JobBeenden();
}

Zeichenflaeche* QtDruckerdienst::Messflaeche()
{
    int dpiX = 0, dpiY = 0;
    int32_t b = 0, h = 0;
    if (!Aufloesung(dpiX, dpiY) || !Seitengroesse(b, h))
        return nullptr;
    // The surface is kept until resolution or size changes; a rebuild invalidates the pointer
    // returned earlier.
    if (!mess_ || mess_->AufloesungX() != dpiX || mess_->Breite() != b || mess_->Hoehe() != h)
        mess_ = std::make_unique<QtFlaeche>(dpiX, dpiY, b, h, false);
    return mess_.get();
}
