/*
 * Names the effective user from the password database, the environment or the bare number,
 * whichever answers first.
 */
#include "common/Benutzer.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string BenutzerName()
{
    std::vector<char> puffer(16384);
    passwd pw{}, *gefunden = nullptr;
    // getpwuid_r also returns 0 when no entry exists; gefunden is then null.
    if (::getpwuid_r(::geteuid(), &pw, puffer.data(), puffer.size(), &gefunden) == 0 && gefunden && pw.pw_name &&
        *pw.pw_name)
        return pw.pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(name); v && *v)
            return v;
    return "Benutzer " + std::to_string(::geteuid());
}
