/*
 * Builds the private home of a test program while its static objects are constructed, and takes it
 * down when they are destroyed. One Umgebung object does both: it creates the folders first and
 * then points the variables at them. A step that fails ends the program with exit code 99 before a
 * test can run in the wrong home.
 */
#include "Testumgebung.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void abbrechen(const std::string& was)
{
    std::fprintf(stderr, "Testumgebung: %s: %s\n", was.c_str(), std::strerror(errno));
    // Ends at once without destructors, so folders already made stay behind.
    std::_Exit(99);
}

void ordnerAnlegen(const std::string& pfad, mode_t modus)
{
    if (::mkdir(pfad.c_str(), modus) != 0)
        abbrechen("mkdir " + pfad);
    // Without the umask, so that the runtime folder is exactly 0700.
    if (::chmod(pfad.c_str(), modus) != 0)
        abbrechen("chmod " + pfad);
}

void setzen(const char* name, const std::string& wert)
{
    if (::setenv(name, wert.c_str(), 1) != 0)
        abbrechen(std::string("setenv ") + name);
}

struct Umgebung {
    std::string ordner;
    pid_t eigentuemer = ::getpid();

    Umgebung()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string muster =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/fibu-" + program_invocation_short_name + "-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer with
        // a closing zero.
        std::vector<char> puffer(muster.begin(), muster.end());
        puffer.push_back('\0');
        if (!::mkdtemp(puffer.data()))
            abbrechen("mkdtemp " + muster);
        ordner = puffer.data();

        const std::string heim = ordner + "/heim";
        // Parents come first, as mkdir makes only one level.
        ordnerAnlegen(heim, 0700);
        ordnerAnlegen(heim + "/.config", 0700);
        ordnerAnlegen(heim + "/.local", 0700);
        ordnerAnlegen(heim + "/.local/share", 0700);
        ordnerAnlegen(heim + "/.cache", 0700);
        ordnerAnlegen(ordner + "/laufzeit", 0700);
        setzen("HOME", heim);
        setzen("XDG_CONFIG_HOME", heim + "/.config");
        setzen("XDG_DATA_HOME", heim + "/.local/share");
        setzen("XDG_CACHE_HOME", heim + "/.cache");
        setzen("XDG_RUNTIME_DIR", ordner + "/laufzeit");

        // Names are collected first, because unsetenv changes environ and a walk over it could
        // skip entries.
        std::vector<std::string> eigene;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "FIBU_", 5) == 0)
                eigene.emplace_back(*e, std::strcspn(*e, "="));
        for (const std::string& name : eigene)
            ::unsetenv(name.c_str());
    }

    ~Umgebung()
    {
        // Not in a child that a test forked and that ends without exec.
        if (::getpid() != eigentuemer)
            return;
        std::error_code fehler;
        // With the error code, a failed removal is ignored and does not throw out of the
        // destructor.
        std::filesystem::remove_all(ordner, fehler);
    }
};

Umgebung& umgebung()
{
    // Built on first use, so static initialisers elsewhere that ask for the folder earlier get a
    // finished one.
    static Umgebung u;
    return u;
}

// Made before main, so before any QApplication reads the environment.
const Umgebung& vorMain = umgebung();

}  // namespace

const std::string& TestumgebungOrdner() { return umgebung().ordner; }
