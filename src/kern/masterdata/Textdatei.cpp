/*
 * Reads and writes text lists as whole files in binary mode, so that the line ends are handled
 * here and not by the C or C++ library.
 */
#include "masterdata/Textdatei.h"

#include <cstdio>
#include <fstream>
#include <iterator>

std::vector<std::string> TextdateiLesen(const std::string& pfad)
{
    std::vector<std::string> zeilen;
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei)
        return zeilen;
    const std::string inhalt((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    size_t von = 0;
    while (von < inhalt.size()) {
        size_t bis = inhalt.find('\n', von);
        if (bis == std::string::npos)
            bis = inhalt.size();
        size_t ende = bis;
        // The check against von keeps an empty line from reaching back into the one before.
        // "a\r\nb" gives bis 2 and ende 1, so "a" is kept and the next line starts at 3.
        if (ende > von && inhalt[ende - 1] == '\r')
            --ende;
        zeilen.push_back(inhalt.substr(von, ende - von));
        // Without a last LF this passes the end of the text and stops the loop.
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
    std::FILE* datei = std::fopen(pfad.c_str(), "wb");
    if (!datei)
        return false;
    const bool geschrieben = std::fwrite(inhalt.data(), 1, inhalt.size(), datei) == inhalt.size();
    // A full disk may show only when the buffer is flushed.
    const bool geschlossen = std::fclose(datei) == 0;
    return geschrieben && geschlossen;
}
