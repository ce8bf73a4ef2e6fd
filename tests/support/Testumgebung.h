// The home of a test program. Every test program links this in: before its
// main runs, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR (mode 0700) point into a fresh, empty folder of its own,
// and the program's own settings from the caller's environment (FIBU_...)
// are gone, so that nothing of the machine's user (settings, standard
// texts, caches) reaches a test and no test writes into the user's home.
// Programs that a test starts inherit the same environment. The folder is
// removed when the program ends.
#pragma once

#include <string>

// The fresh folder (holding "heim" and "laufzeit").
const std::string& TestumgebungOrdner();
