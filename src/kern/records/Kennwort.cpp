#include "records/Kennwort.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const char* const standardSchluessel = "FiBu*1997#K";

bool sodiumBereit()
{
    static const bool bereit = sodium_init() >= 0;
    return bereit;
}

bool feldLeer(const std::array<uint8_t, 12>& feld)
{
    return std::all_of(feld.begin(), feld.end(), [](uint8_t b) { return b == 0; });
}

bool hashBerechnen(const std::string& passwort, const tKennwort& k, std::array<uint8_t, 32>& hash)
{
    if (!sodiumBereit())
        return false;
    return crypto_pwhash(hash.data(), hash.size(), passwort.data(), passwort.size(), k.Salz.data(), k.Opslimit,
                         size_t(k.MemlimitKiB) * 1024u, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

std::string Verschluesselungsschluessel()
{
    const char* wert = std::getenv("FIBU_PASSWORT_SCHLUESSEL");
    if (wert && std::strlen(wert) == 11)
        return wert;
    return standardSchluessel;
}

std::string PasswortEntschluesseln(const std::array<uint8_t, 12>& feld, const std::string& schluessel)
{
    char text[13] = {};
    for (size_t i = 0; i < 12; ++i)
        text[i] = char(feld[i] ^ uint8_t(schluessel.size() == 11 ? schluessel[i % 11] : 0));
    return std::string(text);
}

namespace {
// The password of an older header: empty when the field is zero (written by
// this program) or holds the scramble of an empty password (twelve zero
// bytes once unscrambled); nullopt when it is not zero and unscrambles to a
// text that ends at its first byte with further bytes behind it, a password
// that no entry matches.
std::optional<std::string> altesPasswort(const tMandant& m, const std::string& schluessel)
{
    if (feldLeer(m.Passwortfeld))
        return std::string();
    std::string text = PasswortEntschluesseln(m.Passwortfeld, schluessel);
    if (!text.empty())
        return text;
    std::array<uint8_t, 12> klar{};
    for (size_t i = 0; i < 12; ++i)
        klar[i] = uint8_t(m.Passwortfeld[i] ^ uint8_t(schluessel.size() == 11 ? schluessel[i % 11] : 0));
    if (feldLeer(klar))
        return std::string();
    return std::nullopt;
}
}  // namespace

bool KennwortLesbar(const tKennwort& k)
{
    if (k.Verfahren != kennwortArgon2id)
        return true;
    return k.Opslimit >= crypto_pwhash_OPSLIMIT_MIN && k.Opslimit <= KennwortHoechstDurchgaenge &&
        k.MemlimitKiB >= crypto_pwhash_MEMLIMIT_MIN / 1024 && k.MemlimitKiB <= KennwortHoechstSpeicherKiB;
}

bool KennwortGesetzt(const tMandant& m, const std::string& schluessel)
{
    if (m.Kennwort.Verfahren != kennwortKeines)
        return true;
    const auto alt = altesPasswort(m, schluessel);
    return !alt || !alt->empty();
}

bool KennwortSetzen(tMandant& m, const std::string& passwort)
{
    m.Passwortfeld.fill(0);
    m.Kennwort = tKennwort{};
    if (passwort.empty())
        return true;
    tKennwort k;
    k.Verfahren = kennwortArgon2id;
    k.Opslimit = uint32_t(crypto_pwhash_OPSLIMIT_INTERACTIVE);
    k.MemlimitKiB = uint32_t(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
    if (!sodiumBereit())
        return false;
    randombytes_buf(k.Salz.data(), k.Salz.size());
    if (!hashBerechnen(passwort, k, k.Hash))
        return false;
    m.Kennwort = k;
    return true;
}

bool KennwortPruefen(const tMandant& m, const std::string& eingabe, const std::string& schluessel)
{
    switch (m.Kennwort.Verfahren) {
    case kennwortKeines: {
        const auto alt = altesPasswort(m, schluessel);
        return alt && *alt == eingabe;
    }
    case kennwortArgon2id: {
        // Limits beyond what this program writes come from a damaged header;
        // refuse them instead of spending minutes and gigabytes.
        if (!KennwortLesbar(m.Kennwort))
            return false;
        std::array<uint8_t, 32> hash{};
        if (!hashBerechnen(eingabe, m.Kennwort, hash))
            return false;
        return sodium_memcmp(hash.data(), m.Kennwort.Hash.data(), hash.size()) == 0;
    }
    default: return false;
    }
}

bool KennwortErneuern(tMandant& m, const std::string& schluessel)
{
    if (m.Kennwort.Verfahren != kennwortKeines || feldLeer(m.Passwortfeld))
        return true;
    const auto alt = altesPasswort(m, schluessel);
    if (!alt)
        return true;  // matches no entry: kept, never turned into "no password"
    return KennwortSetzen(m, *alt);
}
