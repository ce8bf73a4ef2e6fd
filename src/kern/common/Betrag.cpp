#include "common/Betrag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/Ansi.h"
#include "common/Feldarten.h"

char Dezimaltrenner = '.';
const char* const BetragGrenzeText = "99'999'999'999.99";

bool BetragImRahmen(double wert) { return std::isfinite(wert) && std::fabs(wert) < BetragGrenze + 0.005; }
std::string Tausendertrenner = ",";

namespace {

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// The digits of the value in cents, rounded as Runden(wert, 0) rounds,
// without sign and with at least three digits ("005" for 0.05); negativ
// tells whether the rounded value is below zero. A value that is not
// finite counts as 0.
std::string centZiffern(double wert, bool& negativ)
{
    double cent = std::isfinite(wert) ? GanzRunden(wert * 100) : 0;
    if (!std::isfinite(cent))
        cent = 0;
    negativ = cent < 0;
    char puffer[400];  // the largest double has 309 digits
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(cent), std::chars_format::fixed, 0);
    std::string ziffern = fehler == std::errc() ? std::string(puffer, ende) : std::string("0");
    if (ziffern.size() < 3)
        ziffern.insert(0, 3 - ziffern.size(), '0');
    return ziffern;
}

bool nurNullen(const std::string& ziffern) { return ziffern.find_first_not_of('0') == std::string::npos; }

}  // namespace

namespace {

// The faults of an amount text, in the order they are found.
enum class Betragfehler { keiner, negativ, stellen, dezimalen, fehlt, null, sonst };

// The byte of the user's group separator in Windows-1252; 0 when there is
// none or the code page has no single byte for it.
char eigenerTrenner()
{
    const std::optional<std::string> t = Utf8NachAnsi(Tausendertrenner);
    return t && t->size() == 1 ? (*t)[0] : 0;
}

// A group separator in this text: the apostrophe, the right single quote,
// the user's own. The user's "." or "," only when the text has the other
// one (its decimal point) as well.
bool istGruppentrenner(char c, const std::string& text, char eigener)
{
    if (c == '\'' || c == '\x92')
        return true;
    if (c != eigener || c == 0)
        return false;
    if (c == '.')
        return text.find(',') != std::string::npos;
    if (c == ',')
        return text.find('.') != std::string::npos;
    return true;
}

// Reads the text as an amount of the kind; on success ergebnis is the
// normalised text. Trailing blanks are expected to be gone.
Betragfehler betragZerlegen(const std::string& text, int art, int stellen, std::string& ergebnis)
{
    const char eigener = eigenerTrenner();
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos)
        pos = text.size();
    ergebnis = text.substr(0, pos);
    const size_t anfang = pos;

    if (pos < text.size() && text[pos] == '-' && art != faBetrag)
        return Betragfehler::negativ;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ergebnis += text[pos++];
    int ganze = 0;
    while (pos < text.size()) {
        if (istZiffer(text[pos])) {
            ergebnis += text[pos++];
            ++ganze;
        } else if (ganze > 0 && pos + 1 < text.size() && istZiffer(text[pos + 1]) &&
                   istGruppentrenner(text[pos], text, eigener)) {
            ++pos;  // between two digits: dropped
        } else {
            break;
        }
    }
    if (ganze > stellen)
        return Betragfehler::stellen;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ergebnis += '.';
        ++pos;
        int dezimalen = 0;
        while (pos < text.size() && istZiffer(text[pos])) {
            ergebnis += text[pos++];
            ++dezimalen;
        }
        if (dezimalen > 2)
            return Betragfehler::dezimalen;
    }
    if (pos != text.size())
        return Betragfehler::sonst;

    if (art == faBetragNichtNull) {
        // An empty text, a lone sign or point is no number either.
        double wert = 0;
        if (pos == anfang)
            return Betragfehler::fehlt;
        if (!ZahlLesen(ergebnis.substr(anfang), wert))
            return Betragfehler::sonst;
        if (wert == 0)
            return Betragfehler::null;
    }
    return Betragfehler::keiner;
}

std::string betragGrund(Betragfehler f, int stellen)
{
    switch (f) {
    case Betragfehler::keiner: return {};
    case Betragfehler::negativ: return "Der Betrag darf nicht negativ sein.";
    case Betragfehler::stellen:
        return "Kein gültiger Betrag: höchstens " + std::to_string(stellen) + " Stellen vor dem Dezimalpunkt.";
    case Betragfehler::dezimalen: return "Kein gültiger Betrag: höchstens 2 Stellen nach dem Dezimalpunkt.";
    case Betragfehler::fehlt: return "Bitte einen Betrag eingeben.";
    case Betragfehler::null: return "Der Betrag darf nicht 0 sein.";
    case Betragfehler::sonst: break;
    }
    return "Kein gültiger Betrag.";
}

}  // namespace

bool BetragPruefen(std::string& text, int art, int stellen, std::string& grund)
{
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);
    std::string ergebnis;
    const Betragfehler f = betragZerlegen(text, art, stellen, ergebnis);
    grund = betragGrund(f, stellen);
    // A well-formed 0 that the kind refuses is written as the number it is.
    if (f == Betragfehler::keiner || f == Betragfehler::null)
        text = std::move(ergebnis);
    return f == Betragfehler::keiner;
}

bool BetragPruefen(std::string& text, int art, int stellen)
{
    std::string grund;
    return BetragPruefen(text, art, stellen, grund);
}

double Runden(double wert, double schritt)
{
    if (schritt == 0)
        schritt = 0.01;
    // For the usual steps 0.01, 0.05, 0.1, 0.5 and 1 (the inverse of an
    // integer n) multiply and divide by n: k / n is the double nearest to the
    // decimal result (47 / 20 is the double of 2.35, 47 * 0.05 is a little
    // above it).
    double kehrwert = 1.0 / schritt;
    double n = std::round(kehrwert);
    if (n >= 1 && std::fabs(kehrwert - n) <= 1e-9 * n)
        return GanzRunden(wert * n) / n;
    return GanzRunden(wert / schritt) * schritt;
}

bool IstNull(double wert) { return wert > -0.001 && wert < 0.001; }

double Aufrunden(double wert)
{
    double ganz = std::trunc(wert);
    if (ganz == wert)
        return ganz;
    return wert > 0 ? ganz + 1 : ganz - 1;
}

bool ZahlLesen(const std::string& text, double& wert)
{
    // std::from_chars does not look at the C locale, which Qt sets from the
    // environment (strtod would expect "," under a German locale).
    size_t anfang = text.find_first_not_of(' ');
    if (anfang == std::string::npos)
        return false;
    size_t ende = text.find_last_not_of(' ') + 1;
    const char* p = text.data() + anfang;
    const char* e = text.data() + ende;
    if (*p == '+' && e - p > 1 && p[1] != '-' && p[1] != '+')
        ++p;
    double gelesen = 0;
    auto [rest, fehler] = std::from_chars(p, e, gelesen, std::chars_format::general);
    if (fehler != std::errc() || rest != e || !std::isfinite(gelesen))
        return false;
    wert = gelesen;
    return true;
}

double BetragLesen(const std::string& text)
{
    std::string t = text;
    // What an amount field takes is read as the field normalises it.
    if (BetragPruefen(t, faBetrag, BetragStellenGespeichert)) {
        double wert = 0;
        return ZahlLesen(t, wert) ? wert : 0;
    }
    t = text;
    if (Dezimaltrenner != '.')
        std::replace(t.begin(), t.end(), Dezimaltrenner, '.');
    double wert = 0;
    if (!ZahlLesen(t, wert))
        return 0;
    return wert;
}

std::string BetragFeld(double wert)
{
    bool negativ = false;
    std::string ziffern = centZiffern(wert, negativ);
    if (nurNullen(ziffern))
        return {};
    size_t komma = ziffern.size() - 2;
    std::string text = negativ ? "-" : "";
    text += ziffern.substr(0, komma);
    text += Dezimaltrenner;
    text += ziffern.substr(komma);
    return text;
}

std::string BetragListe(double wert)
{
    bool negativ = false;
    std::string ziffern = centZiffern(wert, negativ);
    size_t komma = ziffern.size() - 2;
    std::string text = negativ && !nurNullen(ziffern) ? "-" : "";
    for (size_t i = 0; i < komma; ++i) {
        if (i > 0 && (komma - i) % 3 == 0)
            text += Tausendertrenner;
        text += ziffern[i];
    }
    text += Dezimaltrenner;
    text += ziffern.substr(komma);
    return text;
}

std::string SaldoMitSeite(double wert)
{
    const char* seite = IstNull(wert) ? " " : wert > 0 ? "S" : "H";
    return BetragListe(std::fabs(wert)) + " " + seite;
}
