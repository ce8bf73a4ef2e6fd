#include "client/Startordner.h"

#include <filesystem>
#include <system_error>

namespace {

bool istOrdner(const std::filesystem::path& p)
{
    std::error_code fehler;
    return !p.empty() && std::filesystem::is_directory(p, fehler);
}

}  // namespace

std::string Startordner(const std::string& zuletzt, const std::string& mandantDatei, const std::string& heim)
{
    namespace fs = std::filesystem;
    if (istOrdner(zuletzt))
        return zuletzt;
    if (!mandantDatei.empty()) {
        std::error_code fehler;
        const fs::path ordner = fs::absolute(fs::path(mandantDatei), fehler).parent_path();
        if (!fehler && istOrdner(ordner))
            return ordner.lexically_normal().string();
    }
    return heim;
}
