// fibu. The uses without windows run here, in a program of the core alone,
// so that they start without loading the windowing libraries (their
// loading costs more than a recalculation of 100,000 bookings). Every
// other call becomes the windowed program fibu-fenster (exec, the same
// process), which lies beside this one in the build and in
// libexec/fibu when installed.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/Befehlszeile.h"

namespace {

std::string fensterprogramm()
{
    char pfad[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", pfad, sizeof pfad - 1);
    if (n <= 0)
        return "fibu-fenster";
    std::string ordner(pfad, size_t(n));
    ordner.erase(ordner.rfind('/') + 1);
    for (const char* name : {"fibu-fenster", "../libexec/fibu/fibu-fenster"})
        if (::access((ordner + name).c_str(), X_OK) == 0)
            return ordner + name;
    return ordner + "fibu-fenster";
}

}  // namespace

int main(int argc, char** argv)
{
    int exitcode = 0;
    if (BefehlszeileOhneFenster(argc, argv, exitcode))
        return exitcode;
    const std::string programm = fensterprogramm();
    ::execv(programm.c_str(), argv);
    return BefehlszeileFehler("Das Programm \"" + programm + "\" kann nicht gestartet werden: " + std::strerror(errno),
                              127);
}
