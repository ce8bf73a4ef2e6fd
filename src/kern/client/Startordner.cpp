/*
 * Tries the candidates in order, testing the first two with IstOrdner.
 */
#include "client/Startordner.h"

#include <filesystem>
#include <system_error>

#include "common/Dateisystem.h"

std::string Startordner(const std::string& zuletzt, const std::string& mandantDatei, const std::string& heim)
{
    namespace fs = std::filesystem;
    if (IstOrdner(zuletzt))
        return zuletzt;
    if (!mandantDatei.empty()) {
        std::error_code fehler;
        // Made absolute first, because a bare file name such as "a.dat" has an empty parent path.
        const fs::path ordner = fs::absolute(fs::path(mandantDatei), fehler).parent_path();
        if (!fehler && IstOrdner(ordner.string()))
            return ordner.lexically_normal().string();
    }
    return heim;
}
