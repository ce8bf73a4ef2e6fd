// What the fuzz targets of the exchange functions share: boxes without a
// window, whole files read and written, a scratch folder of the target's
// own (in /dev/shm when there is one, else TMPDIR or /tmp).
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Meldungen.h"
#include "records/Satzarten.h"

namespace fuzzhilfen {

// Every question is answered No; FIBU_FUZZ_LAUT=1 shows the texts.
class StilleBoxen final : public Meldungen {
public:
    void Fehler(const std::string& text) override { zeigen("Fehler", text); }
    void Hinweis(const std::string& text) override { zeigen("Hinweis", text); }
    bool FrageJaNein(const std::string& text) override
    {
        zeigen("JaNein", text);
        return false;
    }
    bool FrageOkAbbruch(const std::string& text) override
    {
        zeigen("OkAbbruch", text);
        return false;
    }
    std::string Eingabe(const std::string&, const std::string& frage, const std::string& vorgabe) override
    {
        zeigen("Eingabe", frage);
        return vorgabe;
    }

private:
    static void zeigen(const char* art, const std::string& text)
    {
        if (std::getenv("FIBU_FUZZ_LAUT"))
            std::fprintf(stderr, "%s: %s\n", art, text.c_str());
    }
};

// The file's bytes; an empty text when it is missing.
inline std::string DateiLesen(const std::string& pfad)
{
    std::string s;
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return s;
    char puffer[65536];
    for (ssize_t n; (n = ::read(fd, puffer, sizeof puffer)) > 0;)
        s.append(puffer, size_t(n));
    ::close(fd);
    return s;
}

inline bool DateiDa(const std::string& pfad) { return ::access(pfad.c_str(), F_OK) == 0; }

// Writes the file anew; a failure ends the target (the harness is broken).
inline void DateiSchreiben(const std::string& pfad, const std::string& inhalt)
{
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(pfad.c_str());
        std::abort();
    }
    for (size_t geschrieben = 0; geschrieben < inhalt.size();) {
        const ssize_t n = ::write(fd, inhalt.data() + geschrieben, inhalt.size() - geschrieben);
        if (n <= 0) {
            std::perror(pfad.c_str());
            std::abort();
        }
        geschrieben += size_t(n);
    }
    ::close(fd);
}

// A new folder "fibu-fuzz-NAME-XXXXXX" with a "tmp" folder inside, which
// becomes TMPDIR (the integrity check makes its copies there).
inline std::string OrdnerAnlegen(const char* name)
{
    struct stat st {};
    const char* tmp = std::getenv("TMPDIR");
    const std::string wurzel = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0
        ? "/dev/shm"
        : (tmp ? tmp : "/tmp");
    std::string vorlage = wurzel + "/fibu-fuzz-" + name + "-XXXXXX";
    if (!::mkdtemp(vorlage.data())) {
        std::perror(vorlage.c_str());
        std::abort();
    }
    const std::string innen = vorlage + "/tmp";
    ::mkdir(innen.c_str(), 0700);
    ::setenv("TMPDIR", innen.c_str(), 1);
    return vorlage;
}

// Removes the folder with everything in it.
inline void OrdnerEntfernen(const std::string& ordner)
{
    ::nftw(
        ordner.c_str(), [](const char* pfad, const struct stat*, int, struct FTW*) { return ::remove(pfad); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// A header file's bytes without the change log's fields (the number and
// chain value of its last entry and the journal's digest): every logged
// change moves them on, also one that leaves the books as they were; the
// log's own target and tests hold them.
inline std::string OhneProtokollfelder(std::string ma)
{
    namespace fm = feld::mandant;
    if (ma.size() >= size_t(fm::ProtokollEnde))
        ma.replace(size_t(fm::Protokollnummer), size_t(fm::ProtokollEnde - fm::Protokollnummer),
                   size_t(fm::ProtokollEnde - fm::Protokollnummer), '\0');
    return ma;
}

}  // namespace fuzzhilfen
