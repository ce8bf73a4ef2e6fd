/*
 * Keeps five running totals behind global pointers that stay null until first needed; a new total
 * starts with BetraegeNullen, followed by one BetraegeSammeln per account.
 */
#include "accounting/Betraege.h"

#include "records/Satzarten.h"
#include "client/Mandant.h"

tBetrType* cBetrE = nullptr;
tBetrType* cBetrag = nullptr;
tBetrType* cBetrVJ = nullptr;
tBetrType* cBetrB = nullptr;
tBetrType* cBetrBZ = nullptr;

void tBetrType::Addieren(double betrag)
{
    // An amount of -30 raises Haben by 30 and lowers Total by 30.
    if (betrag > 0)
        Soll += betrag;
    else if (betrag < 0)
        Haben -= betrag;
    Total += betrag;
}

void BetraegeErzeugen()
{
    // Existing accumulators keep their sums, so repeated calls are harmless.
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ})
        if (!*b)
            *b = new tBetrType;
}

void BetraegeFreigeben()
{
    for (tBetrType** b : {&cBetrE, &cBetrag, &cBetrVJ, &cBetrB, &cBetrBZ}) {
        delete *b;
        *b = nullptr;
    }
}

void BetraegeNullen()
{
    BetraegeErzeugen();
    for (tBetrType* b : {cBetrE, cBetrag, cBetrVJ, cBetrB, cBetrBZ})
        b->Nullen();
}

void BetraegeSammeln(int ansicht)
{
    BetraegeErzeugen();
    // Reads no file: the caller must have loaded the record into this view's buffer.
    tKonto k = tKonto::Lesen(KtoDatei[ansicht].Puffer);
    cBetrE->Addieren(k.Bestand);
    cBetrag->Addieren(k.Saldo);
    cBetrVJ->Addieren(k.Vorjahr);
    cBetrB->Addieren(k.Budget);
    cBetrBZ->Addieren(k.BudgetZukunft);
}
