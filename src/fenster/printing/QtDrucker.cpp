/*
 * Puts a composer's drawing onto a QPrinter in two nested brackets. AusdruckBeginnen and
 * AusdruckBeenden enclose a whole printout and settle its output file, while JobBeginnen and
 * JobBeenden enclose one copy and its painter. Between them the caller draws on JobFlaeche and
 * calls NeuesBlatt for further sheets. The flags ausdruck_, eigenerAusdruck_ and abgebrochen_
 * carry the state from one call to the next and decide who ends the painter and what becomes of
 * the file.
 */
#include "printing/QtDrucker.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/Datum.h"
#include "plattform/Plattform.h"
#include "plattform/Texte.h"
#include "printing/Druckdatei.h"

QtDruckerdienst::QtDruckerdienst(QPrinter& drucker, bool dateiFragen) : drucker_(drucker), dateiFragen_(dateiFragen) {}

QtDruckerdienst::~QtDruckerdienst()
{
    // The painter works on drucker_, which is only a reference, so the printer must outlive this
    // object.
    malerBeenden();
    datei_.reset();
}

void QtDruckerdienst::DateiVorgeben(const QString& datei)
{
    dateiFragen_ = datei.isEmpty();
    if (datei.isEmpty())
        return;
    drucker_.setOutputFormat(QPrinter::PdfFormat);
    drucker_.setOutputFileName(datei);
}

bool QtDruckerdienst::Querformat() { return drucker_.pageLayout().orientation() == QPageLayout::Landscape; }

bool QtDruckerdienst::Aufloesung(int& x, int& y)
{
    const int dpi = drucker_.resolution();
    if (dpi <= 0)
        return false;
    // QPrinter has one resolution for both axes; Messflaeche relies on this and compares x alone.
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

bool QtDruckerdienst::Druckversatz(int32_t& x, int32_t& y)
{
    // The corner of the printable area, counted in device pixels from the paper's edge: at 600 dpi
    // a left margin of half an inch gives x = 300.
    const QRect r = drucker_.pageLayout().paintRectPixels(drucker_.resolution());
    x = r.left();
    y = r.top();
    return true;
}

void QtDruckerdienst::UrsprungVerschieben(int32_t x, int32_t y)
{
    // Kept as well as applied, because JobBeginnen sets it again on each new painter or further
    // copy.
    ursprungX_ = x;
    ursprungY_ = y;
    if (maler_ && maler_->isActive()) {
        // Without the reset the shifts would add up: 10 and then 20 would give 30 instead of 20.
        maler_->resetTransform();
        maler_->translate(x, y);
    }
}

bool QtDruckerdienst::inDatei() const
{
    // Without any printer of the system Qt makes the printer a PDF printer.
    return drucker_.outputFormat() == QPrinter::PdfFormat || QPrinterInfo::availablePrinters().isEmpty();
}

bool QtDruckerdienst::AusdruckBeginnen(const std::string& dokument)
{
    ausdruck_ = true;
    abgebrochen_ = false;
    if (!inDatei() || !(dateiFragen_ || drucker_.outputFileName().isEmpty()))
        return true;
    Dateiwahl* wahl = Dienste().dateiwahl;
    // The name alone: the dialog opens in the folder of PDF files used last.
    QString vorgabe = Q(DruckdateiName(dokument, Heute()));
    QString ziel;
    while (true) {
        // Without a dialog service the name stays empty and counts as cancelled, so the printout
        // does not begin.
        ziel = wahl ? wahl->Speichern(nullptr, QStringLiteral("Drucken in eine PDF-Datei"),
                                      QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"), vorgabe)
                    : QString();
        if (ziel.isEmpty()) {
            ausdruck_ = false;
            return false;
        }
        ziel = QFileInfo(ziel).absoluteFilePath();
        if (DruckdateiErsetzen(U(ziel)))
            break;
        // Not this file: the dialog again, on the name chosen.
        vorgabe = ziel;
    }
    auto datei = std::make_unique<tDruckdatei>();
    if (!datei->Anlegen(U(ziel))) {
        ausdruck_ = false;
        return false;
    }
    // AusdruckBeenden puts this name back. Otherwise the temporary name would pass for a file set
    // on the printer, and with dateiFragen_ false the next printout would not ask.
    vorherigeDatei_ = drucker_.outputFileName();
    drucker_.setOutputFormat(QPrinter::PdfFormat);
    drucker_.setOutputFileName(Q(datei->Zwischenname()));
    datei_ = std::move(datei);
    return true;
}

bool QtDruckerdienst::malerBeenden()
{
    // The surface draws through the raw pointer of maler_, so it goes before the painter.
    flaeche_.reset();
    bool ganz = true;
    if (maler_ && maler_->isActive())
        ganz = maler_->end();
    maler_.reset();
    return ganz;
}

void QtDruckerdienst::AusdruckBeenden()
{
    // The painter must end first: only then is the output written out, and its result goes to
    // Uebernehmen.
    const bool ganz = malerBeenden();
    if (datei_) {
        // A printout the user cancelled goes without a word.
        if (abgebrochen_)
            datei_->Verwerfen();
        else
            datei_->Uebernehmen(ganz);
        datei_.reset();
        drucker_.setOutputFileName(vorherigeDatei_);
    }
    ausdruck_ = false;
    abgebrochen_ = false;
}

bool QtDruckerdienst::JobBeginnen(const std::string& titel)
{
    // A job without a printout (a caller that knows none) is its own.
    if (!ausdruck_) {
        if (!AusdruckBeginnen(titel))
            return false;
        eigenerAusdruck_ = true;
    }
    // A further copy into the file of the printout: the next sheet of it.
    if (datei_ && maler_ && maler_->isActive()) {
        // Painter and surface stay in use, so three copies into a chosen file are one run of the
        // painter; without datei_ they are three separate jobs.
        if (!drucker_.newPage())
            return false;
        maler_->resetTransform();
        maler_->translate(ursprungX_, ursprungY_);
        return true;
    }
    drucker_.setDocName(QString::fromStdString(titel));
    // The painter draws in device pixels from the printable area's corner.
    drucker_.setFullPage(false);
    maler_ = std::make_unique<QPainter>();
    if (!maler_->begin(&drucker_)) {
        maler_.reset();
        if (eigenerAusdruck_) {
            eigenerAusdruck_ = false;
            AusdruckBeenden();
        }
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
    // Here the job is the whole printout, so AusdruckBeenden ends the painter and also settles the
    // file.
    if (eigenerAusdruck_) {
        eigenerAusdruck_ = false;
        AusdruckBeenden();
        return;
    }
    // The file of a printout stays open for its further copies.
    if (datei_ && !abgebrochen_)
        return;
    malerBeenden();
}

void QtDruckerdienst::JobAbbrechen()
{
    abgebrochen_ = true;
    drucker_.abort();
    // In a job that opened its own printout the painter is left to JobBeenden, which must still
    // follow to clear the flags and discard the file.
    if (!eigenerAusdruck_)
        malerBeenden();
}

Zeichenflaeche* QtDruckerdienst::Messflaeche()
{
    int dpiX = 0, dpiY = 0;
    int32_t b = 0, h = 0;
    if (!Aufloesung(dpiX, dpiY) || !Seitengroesse(b, h))
        return nullptr;
    // Made anew only when resolution or printable area has changed; a pointer handed out earlier
    // is then no longer valid.
    if (!mess_ || mess_->AufloesungX() != dpiX || mess_->Breite() != b || mess_->Hoehe() != h)
        mess_ = std::make_unique<QtFlaeche>(dpiX, dpiY, b, h, false);
    return mess_.get();
}
