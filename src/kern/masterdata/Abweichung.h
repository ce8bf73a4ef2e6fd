// "Abweichung anerkennen": the way on, besides a restore, for a client
// whose change log disagrees with its files (changelog/Protokollfuehrung.h).
#pragma once

#include <cstdint>
#include <string>

// What the open client's log and files disagree in, as the check finds it
// (empty: nothing), for the question before the acceptance.
std::string AbweichungBefund();

// The question that names what the acceptance means; the answer "ja"
// confirms it (JaEingegeben).
std::string AbweichungFrage(const std::string& befund);

// Accepts the disagreement with the files as they are: logged as an entry
// "Abweichung anerkannt" that names the finding and the state of the three
// files, the header's log fields are based on the files, and changes go on.
// 0 (also when there is nothing to accept), or the code of the step that
// failed, also in DmsFehler (nothing of the header changed then).
int16_t AbweichungAnerkennen();
