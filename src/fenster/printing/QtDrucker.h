// The printer service on the program's one QPrinter: its orientation,
// resolution, printable area and offset, print jobs drawn with a QPainter,
// and a scratch surface measured with the printer's metrics.
//
// A printer that prints into a file (a system without printers, where Qt
// prints PDF, or a printer set up to print into a file) asks for the file
// of every printout, with the save dialog of Dienste(), offering the
// document's name and the day (in the folder the dialog starts in: the one
// of the PDF file saved last); the copies of a printout follow one another
// in its file. The printout is written beside
// the file and replaces it only when it is complete.
#pragma once

#include <QString>

#include <memory>

#include "printing/QtFlaeche.h"

class QPainter;
class QPrinter;
class tDruckdatei;

class QtDruckerdienst final : public Druckerdienst {
public:
    // drucker: the printer set up by the user (usually Drucker()).
    // dateiFragen: every printout into a file asks for its file (the
    // program's windows); otherwise a file set on the printer is printed
    // into without a question, and only a printer without one asks.
    explicit QtDruckerdienst(QPrinter& drucker, bool dateiFragen = false);
    ~QtDruckerdienst() override;

    // Every printout goes into the PDF file datei without a question (the
    // commands without windows); an empty name: each printout asks again.
    void DateiVorgeben(const QString& datei);

    bool Querformat() override;
    bool Aufloesung(int& x, int& y) override;
    bool Seitengroesse(int32_t& breite, int32_t& hoehe) override;
    bool Druckversatz(int32_t& x, int32_t& y) override;
    void UrsprungVerschieben(int32_t x, int32_t y) override;
    bool AusdruckBeginnen(const std::string& dokument) override;
    void AusdruckBeenden() override;
    bool JobBeginnen(const std::string& titel) override;
    Zeichenflaeche* JobFlaeche() override { return flaeche_.get(); }
    bool NeuesBlatt() override;
    void JobBeenden() override;
    void JobAbbrechen() override;
    Zeichenflaeche* Messflaeche() override;

private:
    // The printer prints into a file.
    bool inDatei() const;
    // Ends the painter; false when the printout did not reach its device.
    bool malerBeenden();

    QPrinter& drucker_;
    bool dateiFragen_;
    std::unique_ptr<QPainter> maler_;
    std::unique_ptr<QtFlaeche> flaeche_;
    std::unique_ptr<QtFlaeche> mess_;
    int32_t ursprungX_ = 0, ursprungY_ = 0;
    // Within a printout; opened by JobBeginnen itself (a job without one).
    bool ausdruck_ = false;
    bool eigenerAusdruck_ = false;
    bool abgebrochen_ = false;
    // The file of a printout asked for, and the printer's file before it.
    std::unique_ptr<tDruckdatei> datei_;
    QString vorherigeDatei_;
};
