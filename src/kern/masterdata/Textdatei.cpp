/*
 * Keeps lists of strings as text files, going through dateiSys for the file access. Reading
 * gathers the whole file in memory before cutting it into lines, and writing builds the whole
 * content before it opens the file, so both need room for the complete text.
 */
#include "masterdata/Textdatei.h"

#include <fcntl.h>

#include "common/Dateisystem.h"

std::vector<std::string> TextdateiLesen(const std::string& pfad)
{
    std::vector<std::string> zeilen;
    const int fd = dateiSys.open(pfad.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return zeilen;
    // In blocks up to the end; what a read error leaves is what was read.
    std::string inhalt;
    constexpr int64_t block = 65536;
    // A full block means more may follow; a short, empty or failed read ends the loop. 70000 bytes
    // come as 65536 and then 4464.
    for (int64_t n = block; n == block;) {
        const size_t stelle = inhalt.size();
        inhalt.resize(stelle + size_t(block));
        n = GanzLesen(fd, inhalt.data() + stelle, block, int64_t(stelle));
        inhalt.resize(stelle + size_t(n > 0 ? n : 0));
    }
    dateiSys.close(fd);
    size_t von = 0;
    while (von < inhalt.size()) {
        size_t bis = inhalt.find('\n', von);
        if (bis == std::string::npos)
            bis = inhalt.size();
        size_t ende = bis;
        // For an empty line the byte before it belongs to the previous line, or does not exist at
        // the start, hence the test against von.
        if (ende > von && inhalt[ende - 1] == '\r')
            --ende;
        zeilen.push_back(inhalt.substr(von, ende - von));
        von = bis + 1;
    }
    return zeilen;
}

bool TextdateiSchreiben(const std::string& pfad, const std::vector<std::string>& zeilen)
{
    std::string inhalt;
    for (const std::string& z : zeilen) {
        inhalt += z;
        inhalt += "\r\n";
    }
    const int fd = dateiSys.open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool geschrieben = GanzSchreiben(fd, inhalt.data(), int64_t(inhalt.size()), 0);
    // Some file systems tell of a full disk only at the close.
    const bool geschlossen = dateiSys.close(fd) == 0;
    return geschrieben && geschlossen;
}
