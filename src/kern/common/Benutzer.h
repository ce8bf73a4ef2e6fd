// The operating-system user the program runs as, by name: the holder's
// note of a client (client/Mandantsperre.h) and the change log
// (changelog/Protokoll.h) name who worked in the books.
#pragma once

#include <string>

// The name of the effective user (getpwuid), else USER or LOGNAME, else
// "Benutzer" and the number.
std::string BenutzerName();
