// The amount accumulators that export and the reports use to total the
// amounts of a set of accounts.
#pragma once

// An amount accumulator: debit sum (positive amounts), credit sum (negative
// amounts, as a positive number), total.
class tBetrType {
public:
    double Soll = 0;
    double Haben = 0;
    double Total = 0;
    double Reserve = 0;
    void Nullen() { Soll = Haben = Total = Reserve = 0; }
    void Addieren(double betrag);
};

// The five accumulators: opening balance, current balance, previous-year
// balance, budget, next-year budget. Made by BetraegeErzeugen (the main
// window's creation, or a headless run) and freed by BetraegeFreigeben.
extern tBetrType* cBetrE;
extern tBetrType* cBetrag;
extern tBetrType* cBetrVJ;
extern tBetrType* cBetrB;
extern tBetrType* cBetrBZ;
void BetraegeErzeugen();
void BetraegeFreigeben();
void BetraegeNullen();
// Adds the amounts of the record in account view 0 to 3 to the five
// accumulators.
void BetraegeSammeln(int ansicht);
