// The printer service on the program's one QPrinter: its orientation,
// resolution, printable area and offset, print jobs drawn with a QPainter,
// and a scratch surface measured with the printer's metrics. A system
// without printers prints into a PDF file that the user chooses (the save
// dialog of Dienste()).
#pragma once

#include <memory>

#include "printing/QtFlaeche.h"

class QPainter;
class QPrinter;

class QtDruckerdienst final : public Druckerdienst {
public:
    // drucker: the printer set up by the user (usually Drucker()).
    explicit QtDruckerdienst(QPrinter& drucker);
    ~QtDruckerdienst() override;

    bool Querformat() override;
    bool Aufloesung(int& x, int& y) override;
    bool Seitengroesse(int32_t& breite, int32_t& hoehe) override;
    bool Druckversatz(int32_t& x, int32_t& y) override;
    void UrsprungVerschieben(int32_t x, int32_t y) override;
    bool JobBeginnen(const std::string& titel) override;
    Zeichenflaeche* JobFlaeche() override { return flaeche_.get(); }
    bool NeuesBlatt() override;
    void JobBeenden() override;
    void JobAbbrechen() override;
    Zeichenflaeche* Messflaeche() override;

private:
    QPrinter& drucker_;
    std::unique_ptr<QPainter> maler_;
    std::unique_ptr<QtFlaeche> flaeche_;
    std::unique_ptr<QtFlaeche> mess_;
    int32_t ursprungX_ = 0, ursprungY_ = 0;
};
