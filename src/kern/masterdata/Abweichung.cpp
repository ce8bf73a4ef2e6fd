/*
 * Finds where the open client's change log and files disagree, words the question for the user and
 * carries out the acceptance, which takes no finding from the caller and refuses before any write
 * when the client may only be read.
 */
#include "masterdata/Abweichung.h"

#include <vector>

#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "records/Dms.h"

std::string AbweichungBefund()
{
    if (!MandantOffen())
        return {};
    // A finding ProtokollBefund already has is the whole answer; the check over the three files
    // then does not run.
    if (!ProtokollBefund().empty())
        return ProtokollBefund();
    std::vector<std::string> befunde, angaben;
    bool unlesbar = false;
    ProtokollPruefen({ManDateiname, KtoDateiname, JouDateiname}, befunde, angaben, unlesbar);
    std::string t;
    for (const std::string& b : befunde)
        t += (t.empty() ? "" : "\n") + b;
    return t;
}

std::string AbweichungFrage(const std::string& befund)
{
    return befund +
        "\n\nDie Abweichung anerkennen? Die Dateien gelten dann so, wie sie sind, als richtig; das "
        "Änderungsprotokoll hält die Anerkennung mit diesem Befund fest.\n(ja eingeben)";
}

int16_t AbweichungAnerkennen()
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return DmsFehler;
    const int16_t r = ProtokollAbweichungAnerkennen();
    // Set on success too, so that DmsFehler and the result agree.
    DmsFehler = r;
    return r;
}
