// The reports: one row each, from which the menu "&Auswertung", the options
// dialog, fibu --bericht and its help take what they show.
#include "common/Ansi.h"
#include "reports/Bericht.h"
#include "reports/Bilanz.h"
#include "reports/Journal.h"
#include "reports/Kontoauszug.h"
#include "reports/Laufend.h"
#include "reports/Mwstauszug.h"
#include "reports/Protokollbericht.h"

namespace {

using M = tAuswertungsmenue;

// Rows stand in menu order, and variants such as "100" and "1Z0" share a generator that tells them
// apart by the code it is passed. A row with bfKonten or bfText needs bfZeitraum too:
// BerichtAuswahlUebernehmen reads accounts and text only inside its branch for the period.
constexpr tBericht tabelle[] = {
    // Code, item, caption, hint, menu, separator before, fields, reads the journal, generator
    {"bil", "mnBil", "Bi&lanz", "Die Bilanz ausgeben", M::Bilanz, false, 0, false, BilanzAusgeben},
    {"100", "mnBestR", "&Bestandesrechnung", "Die Bestandesrechnung ausgeben", M::Bilanz, false, 0, false,
     BestandesrechnungAusgeben},
    {"1Z0", "mnBestZu", "&Zusammenzug Bestandesrechnung", "Den Zusammenzug der Bestandesrechnung ausgeben", M::Bilanz,
     false, 0, false, BestandesrechnungAusgeben},
    {"er", "mnEr", "&Erfolgsrechnung", "Die Erfolgsrechnung ausgeben", M::Erfolg, false, 0, false, BilanzAusgeben},
    {"200", "mnLaufR", "&Laufende Rechnung", "Die laufende Rechnung mit Budget und Vorjahr ausgeben", M::Erfolg, false,
     0, false, LaufendeRechnungAusgeben},
    {"2Z0", "mnLaufZu", "&Zusammenzug Laufende Rechnung", "Den Zusammenzug der laufenden Rechnung ausgeben", M::Erfolg,
     false, 0, false, LaufendeRechnungAusgeben},
    {"2V0", "mnLaufVor", "&Voranschlag", "Den Voranschlag ausgeben", M::Erfolg, true, 0, false,
     LaufendeRechnungAusgeben},
    {"2BV", "mnLaufBudVer", "&Budgetvergleich", "Den Budgetvergleich ausgeben", M::Erfolg, false, 0, false,
     BudgetvergleichAusgeben},
    {"Jou", "mnJou", "&Journal", "Das Journal ausgeben", M::Auswertung, true, bfZeitraum | bfText, true,
     JournalAusgeben},
    {"JTg", "mnTagJou", "&Tagesjournal", "Das Tagesjournal ausgeben", M::Auswertung, false, bfZeitraum | bfText, true,
     JournalAusgeben},
    {"Kto", "mnKonto", "&Kontoauszug", "Kontoauszüge ausgeben", M::Auswertung, true, bfZeitraum | bfKonten | bfText,
     true, KontoauszugAusgeben},
    {"Mws", "mnMwstAus", "&MWST-Auszug", "Den MWST-Auszug ausgeben", M::Auswertung, false, bfZeitraum, true,
     MwstauszugAusgeben},
    // The chart of accounts has no report yet; its dialog would show the
    // selection and the text filter.
    {"KPl", "mnKPlan", "Konten&plan", "Den Kontenplan ausgeben", M::Auswertung, false, bfZeitraum | bfText, true,
     nullptr},
    {"Pro", "mnProtokoll", "Ä&nderungsprotokoll", "Das Änderungsprotokoll ausgeben", M::Auswertung, true, bfZeitraum,
     false, ProtokollberichtAusgeben},
};

bool mitFeld(const std::string& code, unsigned feld)
{
    const tBericht* b = BerichtVon(code);
    // "Kto" carries 1 | 2 | 4 = 7, so bfKonten (2) matches; "Mws" carries only 1, so bfText (4)
    // gives 0 and false.
    return b && (b->Felder & feld) != 0;
}

}  // namespace

// A view of the static array, not a copy: its length follows the rows, and pointers into it stay
// valid until the program ends.
const std::span<const tBericht> Berichte(tabelle);

// Compares the whole code and its case, so "jou" does not find "Jou". If two rows had one code,
// the first would win.
const tBericht* BerichtVon(const std::string& code)
{
    for (const tBericht& b : Berichte)
        if (code == b.Code)
            return &b;
    return nullptr;
}

bool BerichtMitAuswahl(const std::string& code) { return mitFeld(code, bfZeitraum); }

// Asked by BerichtAuswahlUebernehmen only once BerichtMitAuswahl has said true.
bool BerichtMitKontoauswahl(const std::string& code) { return mitFeld(code, bfKonten); }

bool BerichtMitTextfilter(const std::string& code) { return mitFeld(code, bfText); }

bool BerichtVorhanden(const std::string& code)
{
    const tBericht* b = BerichtVon(code);
    // A row alone is not enough: "KPl" has its fields but a null generator, so this is false, and
    // BerichtAusgeben returns before composing anything.
    return b && b->Generator;
}

std::string BerichtTitelVon(const std::string& code)
{
    const tBericht* b = BerichtVon(code);
    if (!b)
        return {};
    std::string titel;
    // Dropping single bytes is sound in UTF-8, where '&' is never part of a longer character:
    // "Ä&nderungsprotokoll" becomes "Änderungsprotokoll".
    for (const char* p = b->Text; *p; ++p)
        if (*p != '&')
            titel += *p;
    // A caption that cannot be converted gives an empty title, the same result as an unknown code.
    return Utf8NachAnsi(titel).value_or(std::string());
}
