#include "common/Feldart.h"

#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"

namespace {

bool istZiffer(unsigned char c) { return c >= '0' && c <= '9'; }
bool istBuchstabe(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Control characters of Windows-1252: the C0 range, DEL, and the five bytes
// the code page leaves undefined (they stand for the C1 controls).
bool istSteuerzeichen(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d;
}

void blankUeberspringen(const std::string& text, size_t& pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
}

void ziffernUeberspringen(const std::string& text, size_t& pos)
{
    while (pos < text.size() && istZiffer(static_cast<unsigned char>(text[pos])))
        ++pos;
}

void vorzeichenUeberspringen(const std::string& text, size_t& pos)
{
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
}

// faGanzzahl (mitVorzeichen) and faZiffern: blanks, a sign for faGanzzahl, digits.
bool ganzzahlPruefen(const std::string& text, bool mitVorzeichen)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    if (mitVorzeichen)
        vorzeichenUeberspringen(text, pos);
    ziffernUeberspringen(text, pos);
    return pos == text.size();
}

// faZahl: blanks, sign, digits, then "," (made a ".") or "." and digits.
bool zahlPruefen(std::string& text)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    vorzeichenUeberspringen(text, pos);
    ziffernUeberspringen(text, pos);
    if (pos < text.size() && text[pos] == ',')
        text[pos] = '.';
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        ziffernUeberspringen(text, pos);
    }
    return pos == text.size();
}

// faKennung: blanks, then letters, digits and "-".
bool kennungPruefen(const std::string& text)
{
    size_t pos = 0;
    blankUeberspringen(text, pos);
    for (; pos < text.size(); ++pos) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (!istBuchstabe(c) && !istZiffer(c) && c != '-')
            return false;
    }
    return true;
}

bool ohneSteuerzeichen(const std::string& text)
{
    for (char c : text)
        if (istSteuerzeichen(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool nurJaNein(const std::string& text) { return text.find_first_not_of("JN") == std::string::npos; }

// faDateiname: up to 8 characters before the last "." (the whole text when it
// has none), no blanks.
bool dateinamePruefen(const std::string& text)
{
    if (text.find(' ') != std::string::npos)
        return false;
    size_t punkt = text.rfind('.');
    size_t name = punkt == std::string::npos ? text.size() : punkt;
    return name <= 8;
}

// faZiffern: the digits (blanks before them) give a value that a 32-bit
// counter holds.
bool zaehlerPasst(const std::string& text)
{
    long long wert = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        wert = wert * 10 + (c - '0');
        if (wert > ZaehlerHoechstwert)
            return false;
    }
    return true;
}

// The kind's rule; true when the text passes it. text is normalised; on a
// fault grund says why.
bool regelPruefen(std::string& text, long long art, const tFeldumstand& umstand, std::string& grund)
{
    auto ergebnis = [&grund](bool gut, const char* warum) {
        if (!gut)
            grund = warum;
        return gut;
    };
    switch (art) {
    case faGanzzahl: return ergebnis(ganzzahlPruefen(text, true), "Nur Ziffern und ein Vorzeichen sind erlaubt.");
    case faZiffern:
        if (!ganzzahlPruefen(text, false))
            return ergebnis(false, "Nur Ziffern sind erlaubt.");
        return ergebnis(zaehlerPasst(text), "Die Zahl ist zu gross: höchstens 2147483647.");
    case faZahl: return ergebnis(zahlPruefen(text), "Keine gültige Zahl.");
    case faKennung:
        return ergebnis(kennungPruefen(text), "Nur Buchstaben (A–Z), Ziffern und \u201e-\u201c sind erlaubt.");
    case faText:
    case faText2: return ergebnis(ohneSteuerzeichen(text), "Der Text enthält ein Steuerzeichen.");
    case faDatumKurz: return ergebnis(DatumPruefen(text, false), "Kein gültiges Datum.");
    case faDatum: return ergebnis(DatumPruefen(text, true), "Kein gültiges Datum.");
    case faJaNein:
        text = AnsiGross(text);
        return ergebnis(nurJaNein(text), "Nur \u201eJ\u201c oder \u201eN\u201c ist erlaubt.");
    case faBetrag:
    case faBetragPositiv:
    case faBetragNichtNull:
        return BetragPruefen(text, int(art), umstand.Gezeigt ? BetragStellenGespeichert : BetragStellen, grund);
    case faOhnePunkt:
        text = AnsiGross(text);
        return ergebnis(text.find_first_of(". ") == std::string::npos, "Punkt und Leerzeichen sind nicht erlaubt.");
    case faGross: text = AnsiGross(text); return true;
    case faDateiname:
        text = AnsiGross(text);
        return ergebnis(dateinamePruefen(text),
                        "Kein gültiger Dateiname: keine Leerzeichen, höchstens 8 Zeichen vor dem Punkt.");
    default:
        // Everything else takes any text, the special kinds faBuchungsdatum,
        // faKonto and faMwstCode included: their checks need the open client
        // (SonderPruefen, accounting/Sonderpruefung.h).
        return true;
    }
}

}  // namespace

std::string AnsiGross(std::string text)
{
    for (char& zeichen : text) {
        auto c = static_cast<unsigned char>(zeichen);
        if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7))
            c = static_cast<unsigned char>(c - 0x20);  // also à-þ -> À-Þ, without ÷
        else if (c == 0x9a || c == 0x9c || c == 0x9e)
            c = static_cast<unsigned char>(c - 0x10);  // š œ ž -> Š Œ Ž
        else if (c == 0xff)
            c = 0x9f;  // ÿ -> Ÿ
        zeichen = static_cast<char>(c);
    }
    return text;
}

int FeldartPruefen(std::string& text, int tag) { return FeldartBefund(text, tag).Fehler; }

tFeldbefund FeldartBefund(std::string& text, int tag, const tFeldumstand& umstand)
{
    size_t ende = text.find_last_not_of(' ');
    text.erase(ende == std::string::npos ? 0 : ende + 1);

    tFeldbefund befund;
    // The first fault found is the one the user is told.
    auto fehler = [&befund](std::string grund) {
        if (befund.Fehler++ == 0)
            befund.Grund = std::move(grund);
    };
    long long art = tag;
    if (art < 0) {
        if (text.empty())
            fehler("Das Feld darf nicht leer sein.");
        art = -art;
    }
    if (umstand.Platz > 0 && text.size() > umstand.Platz)
        fehler("Der Text ist zu lang: höchstens " + std::to_string(umstand.Platz) + " Zeichen.");
    std::string grund;
    if (!regelPruefen(text, art, umstand, grund))
        fehler(grund);
    if (art > Sondermarke)
        fehler("Der Eintrag ist ungültig.");
    return befund;
}

std::string ZeichenGrund(const std::string& utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        const std::string zeichen = utf8.substr(i, n);
        if (!Utf8NachAnsi(zeichen))
            return "Das Zeichen \u201e" + zeichen + "\u201c kann nicht gespeichert werden.";
        i += n;
    }
    return {};
}
