/*
 * Runs the calls of fibu that need no window and reads the calls of the two that do. befehlVon
 * looks up the first argument in the table formen, OptionenLesen splits the rest into names and
 * options, and BefehlszeileAusfuehren hands them to one function per command, which prints its
 * result and returns the exit code. For --bericht and --befehle the reading functions only fill a
 * structure for the caller; BerichtVorbereiten then opens the client and BerichtBeenden has to
 * close it. The commands share the globals of the open client (Basisname, ManPuffer,
 * ManDateiname), the separators and the registered MandantFenster, so the order of setting,
 * opening, reading and closing matters.
 */
#include "shell/Befehlszeile.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Demo.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/Meldungen.h"
#include "records/Dmsmeldung.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "exchange/Dateioperation.h"
#include "exchange/Export.h"
#include "exchange/Mandantkopie.h"
#include "shell/Optionen.h"
#include "shell/Pruefung.h"

namespace {

// The help of fibu --help: the text before the reports, the reports and
// their options from the table of the reports, the text after them.
const char* const hilfeAnfang =
    "Aufruf: fibu [MANDANT.MA]\n"
    "        fibu --neu-berechnen MANDANT.MA\n"
    "        fibu --pruefen MANDANT.MA\n"
    "        fibu --demo ORDNER [--buchungen N] [--konten N] [--ueberschreiben]\n"
    "        fibu --befehle DATEI [--drucken] [--pdf DATEI]\n"
    "        fibu --bericht CODE MANDANT.MA [--von DATUM] [--bis DATUM] [--konto-von NR]\n"
    "             [--konto-bis NR] [--kategorie 0-3] [--text TEXT] [--quer]\n"
    "             [--schrift NAME,GRÖSSE] (--pdf DATEI | --drucken | --befehle-aus DATEI)\n"
    "        fibu --kopieren QUELLE.MA ZIEL.MA [--ueberschreiben]\n"
    "        fibu --export MANDANT.MA DATEI.TXT [--felder saldo,vorjahr,budget,zukunft]\n"
    "             [--trenner TEXT]\n"
    "        fibu --version\n"
    "\n"
    "Finanz-Buchhaltung: doppelte Buchhaltung für eine Person oder eine kleine Firma.\n"
    "Ohne Option startet das Programm mit seinem Fenster und öffnet MANDANT.MA.\n"
    "Nach dem Aufruf stehen Namen und Optionen in beliebiger Folge, jede Option\n"
    "höchstens einmal; ein Wert folgt als nächstes Argument oder nach \"=\"\n"
    "(--pdf=DATEI), nach \"--\" allein ist jedes Argument ein Name.\n"
    "\n"
    "  --neu-berechnen MANDANT.MA  alle Saldi aus dem Journal neu berechnen, ohne Fenster;\n"
    "                              ein Passwort wird von der Standardeingabe gelesen\n"
    "  --pruefen MANDANT.MA        die drei Dateien des Mandanten prüfen, ohne zu schreiben:\n"
    "                              Sätze, Schlüssel, Saldi und Zähler gegen das Journal;\n"
    "                              Ende 0: alles stimmt, 1: Abweichungen, 2: nicht lesbar\n"
    "  --demo ORDNER               einen Demo-Mandanten Demo.MA im ORDNER anlegen\n"
    "  --buchungen N               mit N Buchungen über ein Jahr (Vorgabe 400)\n"
    "  --konten N                  mit insgesamt etwa N Konten (Vorgabe: der Kontenplan)\n"
    "  --ueberschreiben            einen vorhandenen Demo-Mandanten im ORDNER ersetzen\n"
    "  --befehle DATEI             eine Datei mit Befehlszeilen der Seitenbeschreibung\n"
    "                              aufbereiten und in der Seitenansicht zeigen\n"
    "  --drucken                   sie statt dessen auf dem Drucker ausgeben\n"
    "  --pdf DATEI                 sie in die PDF-Datei DATEI drucken\n";

// Goes on with the options of --bericht right after the entries that hilfetext generates. Its
// descriptions are aligned by hand to column 30 and have to move together with Hilfespalte.
const char* const hilfeEnde =
    "  --quer                      im Querformat\n"
    "  --schrift NAME,GRÖSSE       in dieser Schrift, z.B. Arial,9\n"
    "  --pdf DATEI                 in die PDF-Datei DATEI drucken\n"
    "  --drucken                   auf dem eingerichteten Drucker drucken\n"
    "  --befehle-aus DATEI         die Befehlszeilen der Seitenbeschreibung in DATEI schreiben\n"
    "                              (so, wie fibu --befehle sie liest)\n"
    "  --kopieren QUELLE.MA ZIEL.MA\n"
    "                              den Mandanten (.MA, .KT, .JO) kopieren, sichern oder\n"
    "                              zurückladen; mit SZDD komprimierte Dateien werden entpackt.\n"
    "                              Ein vorhandener Ziel-Mandant wird nur mit --ueberschreiben\n"
    "                              ersetzt; bei einem Fehler bleibt er, wie er war\n"
    "  --export MANDANT.MA DATEI.TXT\n"
    "                              die Konten als Textdatei (Windows-1252, CR LF) ausgeben;\n"
    "                              eine vorhandene DATEI.TXT wird ersetzt; ein Passwort wird\n"
    "                              von der Standardeingabe gelesen\n"
    "  --felder LISTE              die Beträge, durch Kommas getrennt: saldo (Vorgabe),\n"
    "                              vorjahr, budget, zukunft\n"
    "  --trenner TEXT              die Felder durch TEXT trennen (Vorgabe: ein Tabulator):\n"
    "                              sichtbare Zeichen, nicht das Dezimalzeichen\n"
    "  --version                   die Version des Programms zeigen\n"
    "  --help                      diese Hilfe zeigen\n"
    "\n"
    "Dateien (die Ordner folgen XDG_CONFIG_HOME und XDG_DATA_HOME; ohne sie gelten\n"
    "~/.config und ~/.local/share):\n"
    "  ~/.config/Finanz-Buchhaltung/fibu.conf      Einstellungen (z.B. Rechner=PROGRAMM)\n"
    "  ~/.local/share/Finanz-Buchhaltung/fibu/     eigene Daten: die Vorgabetexte\n"
    "                                              Vorgtext.txt\n"
    "Die Mandanten liegen, wo der Benutzer sie anlegt: NAME.MA, NAME.KT, NAME.JO.\n";

// The width of a line of the help, and the column of the descriptions.
constexpr size_t Hilfebreite = 89;
// Counted from 0: two spaces, the name and the padding fill columns 0 to 29, and the description
// starts at 30, as in the two fixed texts.
constexpr size_t Hilfespalte = 30;

// Counts characters, not bytes: continuation bytes of UTF-8 (10xxxxxx) are skipped, so "ö" with
// its two bytes counts 1. With size() the lines with umlauts would break too early and the column
// would shift.
size_t zeichen(const std::string& utf8)
{
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// An entry of the help: the name of the option at the left, its
// description from the column on, broken between the pieces (each one is
// kept whole) so that no line is wider than the help.
std::string hilfeEintrag(const std::string& name, const std::vector<std::string>& stuecke)
{
    std::string text = "  " + name;
    size_t breite = zeichen(text);
    const std::string einzug(Hilfespalte, ' ');
    // At least one space must remain between name and description. "--bericht CODE MANDANT.MA"
    // takes 27 columns with its indent and gets 3 spaces; the long entry that starts with
    // "--konto-von NR" does not fit, so its description begins on the next line.
    if (breite + 1 > Hilfespalte) {
        text += "\n" + einzug;
    } else {
        text += std::string(Hilfespalte - breite, ' ');
    }
    breite = Hilfespalte;
    bool erstes = true;
    for (const std::string& s : stuecke) {
        // The 1 is the space before the piece; a line that ends exactly at 89 still fits. The
        // first piece is set without a test, since a break there would leave an empty line, and a
        // piece wider than the 59 columns available is not cut but runs over.
        if (!erstes && breite + 1 + zeichen(s) > Hilfebreite) {
            text += "\n" + einzug;
            breite = Hilfespalte;
        } else if (!erstes) {
            text += ' ';
            ++breite;
        }
        text += s;
        breite += zeichen(s);
        erstes = false;
    }
    return text + "\n";
}

// The words of a text, each one a piece.
std::vector<std::string> woerter(const std::string& text)
{
    // Splits at each single space: two spaces in a row give an empty piece, a space at the end
    // gives none, and an empty text gives an empty list.
    std::vector<std::string> w;
    size_t anfang = 0;
    while (anfang < text.size()) {
        const size_t leer = text.find(' ', anfang);
        w.push_back(text.substr(anfang, leer == std::string::npos ? std::string::npos : leer - anfang));
        if (leer == std::string::npos)
            break;
        anfang = leer + 1;
    }
    return w;
}

// The titles of the reports that show the field, "(Journal, Kontoauszug)".
std::vector<std::string> berichteMit(unsigned feld)
{
    // Each title is one piece with its comma, so the line break in hilfeEintrag cannot tear a
    // title of several words apart. Reports without a Generator are left out, as they are in the
    // list of codes.
    std::vector<std::string> titel;
    for (const tBericht& b : Berichte)
        if (b.Generator && (b.Felder & feld))
            titel.push_back(AnsiNachUtf8(BerichtTitelVon(b.Code)) + ",");
    // The bracket opens in the first piece, and the comma of the last one is overwritten by the
    // closing bracket; with a single title both happen in the same piece. Without a title the list
    // stays empty and no brackets appear.
    if (!titel.empty()) {
        titel.front() = "(" + titel.front();
        titel.back().back() = ')';
    }
    return titel;
}

std::string hilfetext()
{
    // The entries between the fixed texts come from the table Berichte, so a new report with a
    // Generator shows up in the help without a change here.
    std::string text = hilfeAnfang;
    std::vector<std::string> bericht =
        woerter("eine Auswertung ohne Fenster ausgeben, mit den Prüfungen des Dialogs \"Ausgabe\"; ein Passwort wird "
                "von der Standardeingabe gelesen. CODE:");
    std::vector<std::string> codes;
    for (const tBericht& b : Berichte)
        if (b.Generator)
            codes.push_back(std::string(b.Code) + " " + AnsiNachUtf8(BerichtTitelVon(b.Code)) + ",");
    // Removes the comma after the last title. This needs at least one report with a Generator in
    // the table, because back() of an empty vector is undefined.
    codes.back().pop_back();
    // Code and title form one piece each, so a line never ends between a code and its title.
    bericht.insert(bericht.end(), codes.begin(), codes.end());
    text += hilfeEintrag("--bericht CODE MANDANT.MA", bericht);
    auto mit = [](std::vector<std::string> w, unsigned feld) {
        const std::vector<std::string> b = berichteMit(feld);
        w.insert(w.end(), b.begin(), b.end());
        return w;
    };
    text += hilfeEintrag("--von DATUM, --bis DATUM", mit(woerter("Datumsbereich, z.B. 01.01.2025"), bfZeitraum));
    text += hilfeEintrag(
        "--konto-von NR, --konto-bis NR, --kategorie 0-3",
        mit({"Konten", "und", "Kategorie:", "0 alle,", "1 Bilanz-,", "2 Erfolgs-,", "3 Hilfskonten"}, bfKonten));
    text += hilfeEintrag("--text TEXT", mit(woerter("nur Buchungen mit diesem Text"), bfText));
    return text + hilfeEnde;
}

// Asks for the password on the terminal without echo (or reads a line
// from standard input when it is no terminal).
class KonsolenFenster final : public MandantFenster {
public:
    bool PasswortAbfragen(std::string& eingabe) override
    {
        // Decides once for both ends of the dialog: prompt, echo and closing line feed belong to a
        // terminal only, while a password from a pipe is read silently.
        const bool terminal = ::isatty(STDIN_FILENO);
        termios alt{};
        if (terminal) {
            // The prompt goes to stderr so that redirected standard output holds the result of the
            // command alone.
            std::fputs("Passwort: ", stderr);
            std::fflush(stderr);
            ::tcgetattr(STDIN_FILENO, &alt);
            // The old settings stay in alt and are put back below before the result of the reading
            // is looked at, so the echo also returns when the input ended without a line.
            termios ohneEcho = alt;
            ohneEcho.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &ohneEcho);
        }
        std::string zeile;
        // Fails only when the input ends before any character; a last line without a line feed
        // still counts, and an empty line is an empty password, not a refusal.
        bool gelesen = bool(std::getline(std::cin, zeile));
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &alt);
            // The Enter of the user was not echoed, so the cursor is still behind the prompt.
            std::fputs("\n", stderr);
        }
        if (!gelesen)
            return false;
        // A line piped from a file with CR LF ends keeps its CR after getline, and the password
        // would not match with it.
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        // A character that no stored password can hold matches none.
        eingabe = Utf8NachAnsi(zeile).value_or(std::string(1, '\0'));
        return true;
    }
    void MandantNeuAnlegen() override
    {
        // Only reports the missing file; a command of the console does not create a client in its
        // place.
        Boxen().Fehler("Die Mandantendatei \"" + ManDateiname + "\" existiert nicht.");
    }
};

// Hands the code back so that a caller can print and leave in one statement. 1 stands for work
// that failed, 2 for a call that cannot be carried out as given.
int fehler(const std::string& text, int code = 1)
{
    std::fprintf(stderr, "fibu: %s\n", text.c_str());
    return code;
}

// Takes whole numbers from 0 to 10000000 and leaves wert untouched on failure, so a default in it
// survives.
bool zahl(const std::string& text, int32_t& wert)
{
    char* ende = nullptr;
    long v = std::strtol(text.c_str(), &ende, 10);
    // The empty text needs its own test, since strtol leaves ende on the terminating zero there as
    // well. "12x" fails because ende stops at the x, and a number too large for long comes back as
    // the largest or smallest long and falls out of the range.
    if (text.empty() || *ende != 0 || v < 0 || v > 10000000)
        return false;
    wert = int32_t(v);
    return true;
}

// A wrong call: the sentence and the way to the help; exit code 2.
int aufrufFehler(const std::string& text) { return fehler(text + " (siehe fibu --help)", 2); }

// A value that holds a character the books cannot hold (Windows-1252).
std::string zeichenFehler(const std::string& option, const std::string& wert)
{
    return "\"" + option + "\": \"" + wert + "\" enthält ein Zeichen, das die Buchhaltung nicht kennt";
}

// The commands and their options, read alike by OptionenLesen.
constexpr tOption demoOptionen[] = {
    {"buchungen", "eine Anzahl"}, {"konten", "eine Anzahl"}, {"ueberschreiben", nullptr}};
constexpr tOption kopierOptionen[] = {{"ueberschreiben", nullptr}};
// exportieren compares only with "trenner" and reads the value of the other option as the list of
// fields; a third option needs a branch of its own there.
constexpr tOption exportOptionen[] = {
    {"felder", "eine Liste aus saldo, vorjahr, budget und zukunft, jedes höchstens einmal, z.B. saldo,vorjahr"},
    {"trenner", "ein Trennzeichen"}};
constexpr tOption befehlsdateiOptionen[] = {{"drucken", nullptr}, {"pdf", "eine Datei"}};
// The names are compared as text in berichtsfeld and BerichtAufrufLesen. The last branch there
// takes what is left as an output file, which today is "pdf" and "befehle-aus", so a new option
// has to be handled before it.
constexpr tOption berichtOptionen[] = {{"von", "ein Datum"},
                                       {"bis", "ein Datum"},
                                       {"konto-von", "eine Kontonummer"},
                                       {"konto-bis", "eine Kontonummer"},
                                       {"kategorie", "0, 1, 2 oder 3"},
                                       {"text", "einen Text"},
                                       {"quer", nullptr},
                                       {"schrift", "NAME,GRÖSSE, z.B. Arial,9"},
                                       {"pdf", "eine Datei"},
                                       {"drucken", nullptr},
                                       {"befehle-aus", "eine Datei"}};

// The values are the indexes into formen, and ist relies on it: bDemo is 4 and "--demo" is the
// fifth row. A command has to be added at the same place in both.
enum tBefehl { bHilfe, bVersion, bNeuBerechnen, bPruefen, bDemo, bKopieren, bExport, bBefehlsdatei, bBericht };
constexpr tBefehlsform formen[] = {
    {"--help", "-h", nullptr, 0, 0, {}},
    {"--version", nullptr, nullptr, 0, 0, {}},
    {"--neu-berechnen", nullptr, "einen Mandanten", 1, 1, {}},
    {"--pruefen", nullptr, "einen Mandanten", 1, 1, {}},
    {"--demo", nullptr, "einen Ordner", 1, 1, demoOptionen},
    {"--kopieren", nullptr, "eine Quelle und ein Ziel", 2, 2, kopierOptionen},
    {"--export", nullptr, "einen Mandanten und eine Datei", 2, 2, exportOptionen},
    {"--befehle", nullptr, "eine Datei", 1, 1, befehlsdateiOptionen},
    {"--bericht", nullptr, "einen Bericht und einen Mandanten", 2, 2, berichtOptionen},
};
// The call of the windows: a client to open, and no option.
constexpr tBefehlsform fensterform = {"fibu", nullptr, nullptr, 0, SIZE_MAX, {}};

// The command that the first argument names; nullptr for the call of the
// windows.
const tBefehlsform* befehlVon(int argc, char** argv)
{
    if (argc < 2)
        return nullptr;
    // Only the first argument is looked at, so "fibu X.MA --pruefen" names no command and counts
    // as a call of the windows. The loop goes by reference because ist compares the address in the
    // table; a pointer to a copy would match nothing.
    for (const tBefehlsform& f : formen)
        if (std::strcmp(argv[1], f.Name) == 0 || (f.Kurz && std::strcmp(argv[1], f.Kurz) == 0))
            return &f;
    return nullptr;
}

// A nullptr from befehlVon equals no entry, so callers may ask without testing the form first.
bool ist(const tBefehlsform* form, tBefehl befehl) { return form == &formen[befehl]; }

// The field of the options dialog that an option of fibu --bericht fills;
// 0 for one that every report takes.
unsigned berichtsfeld(const std::string& option)
{
    // Expects the name as it stands in the table, without the leading "--".
    if (option == "von" || option == "bis")
        return bfZeitraum;
    if (option == "konto-von" || option == "konto-bis" || option == "kategorie")
        return bfKonten;
    return option == "text" ? unsigned(bfText) : 0u;
}

// Opens for writing, unlike the export and the reports, because the new balances go into the files
// of the client.
int neuBerechnen(const std::string& datei)
{
    KonsolenFenster fenster;
    // Has to be set before the opening, which asks for the password through it. The window is a
    // local object, so the pointer is taken back on each way out of the function.
    MandantFensterSetzen(&fenster);
    BetraegeErzeugen();
    Basisname = datei;
    if (!MandantOeffnen()) {
        MandantFensterSetzen(nullptr);
        return fehler("Der Mandant \"" + datei + "\" wurde nicht geöffnet.");
    }
    int16_t r = NeuBerechnen();
    // Taken after the recalculation and before the closing, while the buffer still holds the open
    // client; the name and the number of postings are printed from it at the end.
    tMandant m = tMandant::Lesen(ManPuffer);
    MandantSchliessen();
    MandantFensterSetzen(nullptr);
    BetraegeFreigeben();
    if (r == dmsAbgelehnt)  // refused, and the reason shown
        return fehler("Die Saldi wurden nicht neu berechnet.");
    if (r != dmsOk)
        return fehler("Neuberechnung fehlgeschlagen: " + DmsMeldung(r));
    std::printf("Neuberechnung beendet: %s, %d Buchungen.\n", AnsiNachUtf8(m.Name).c_str(), int(m.Buchungsanzahl));
    return 0;
}

// The separators of the windows, from the session's locale: a German
// session's own, otherwise Swiss German (as the windows' locale gives them).
struct tTrenner {
    char dezimal;
    const char* tausender;  // UTF-8
};
// Examples: "de_DE.UTF-8" gives "," and ".", "de_CH.UTF-8" gives "." and the typographic
// apostrophe, "de_AT" gives "," and a no-break space, and "en_US.UTF-8" or no setting at all gives
// the Swiss pair.
tTrenner sitzungsTrenner()
{
    std::string ort;
    // The order is the precedence POSIX gives these variables: the first one that is set and not
    // empty decides, and the others are not looked at.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            ort = v;
            break;
        }
    // The character after "de" must end the language part, so that a longer language code that
    // merely begins with these letters is not taken for German.
    const bool deutsch =
        ort.rfind("de", 0) == 0 && (ort.size() == 2 || ort[2] == '_' || ort[2] == '.' || ort[2] == '@');
    if (!deutsch || ort.rfind("de_CH", 0) == 0 || ort.rfind("de_LI", 0) == 0)
        return {'.', "\u2019"};
    if (ort.rfind("de_AT", 0) == 0)
        return {',', "\u00a0"};
    return {',', "."};
}
char sitzungsDezimaltrenner() { return sitzungsTrenner().dezimal; }

// Checks the client and prints the report; the exit code is the check's.
int pruefen(const std::string& datei)
{
    // Its figures as the reports print them.
    const tTrenner trenner = sitzungsTrenner();
    Dezimaltrenner = trenner.dezimal;
    Tausendertrenner = trenner.tausender;
    KonsolenFenster fenster;
    MandantFensterSetzen(&fenster);
    const tPruefergebnis e = MandantPruefen(datei, true);
    // The lines below are built from the result e alone, so the window can go first.
    MandantFensterSetzen(nullptr);
    for (const std::string& zeile : PruefberichtZeilen(e))
        std::printf("%s\n", zeile.c_str());
    std::fflush(stdout);
    return e.Code;
}

int kopieren(const tAufrufwerte& w)
{
    // fibu --kopieren QUELLE ZIEL [--ueberschreiben]
    const bool ueberschreiben = w.hat("ueberschreiben");
    const std::vector<std::string>& namen = w.Argumente;
    // The same check as for the file dialog. Where the dialog would ask whether to replace the
    // target (Frage), the option --ueberschreiben is the answer here; without it the copy ends
    // with 1, while a pair of names that is refused outright ends with 2.
    const tDateiwahlPruefung p = DateiwahlPruefen(dateicode::MandantKopieren, namen[0], namen[1]);
    if (p.Ergebnis == tDateiwahlPruefung::Fehler)
        return fehler(p.Text, 2);
    if (p.Ergebnis == tDateiwahlPruefung::Frage && !ueberschreiben)
        return fehler("Die Zieldatei \"" + namen[1] +
                      "\" ist bereits vorhanden; mit --ueberschreiben wird sie ersetzt.");
    try {
        // Reports failure by exception, so the message of success below is reached only after a
        // complete copy.
        MandantKopieren(namen[0], namen[1]);
    } catch (const tKopierfehler& e) {
        return fehler(std::string(e.what()) + "\nDer Mandant wurde nicht kopiert.");
    }
    std::printf("Mandant kopiert: %s -> %s\n", namen[0].c_str(), namen[1].c_str());
    return 0;
}

int exportieren(const tAufrufwerte& w)
{
    // fibu --export KUNDE.MA DATEI.TXT [--felder LISTE] [--trenner TEXT]
    tExportFelder f;
    // Options are read completely before a client is touched, so a wrong value costs no password
    // and leaves the target as it was.
    for (const auto& [o, wert] : w.Optionen) {
        if (std::strcmp(o->Name, "trenner") == 0) {
            const std::optional<std::string> t = Utf8NachAnsi(wert);
            if (!t)
                return aufrufFehler(zeichenFehler("--trenner", wert));
            f.Tab = false;
            f.Trenner = *t;
            continue;
        }
        // A given list replaces the default instead of adding to it: "vorjahr,budget" exports
        // without the balance. Clearing Saldo also lets "saldo" in the list pass the test for
        // duplicates.
        f.Saldo = false;
        size_t anfang = 0;
        while (true) {
            const size_t komma = wert.find(',', anfang);
            const std::string feld =
                wert.substr(anfang, komma == std::string::npos ? std::string::npos : komma - anfang);
            bool* ziel = feld == "saldo" ? &f.Saldo
                : feld == "vorjahr"      ? &f.Vorjahr
                : feld == "budget"       ? &f.Budget
                : feld == "zukunft"      ? &f.Zukunft
                                         : nullptr;
            // An unknown name and a repeated one end alike, since the flag is already set the
            // second time. "saldo," fails too: after the comma an empty name is left, which
            // matches no field.
            if (!ziel || *ziel)
                return aufrufFehler(WertFalsch(*o));
            *ziel = true;
            if (komma == std::string::npos)
                break;
            anfang = komma + 1;
        }
    }
    const std::vector<std::string>& namen = w.Argumente;
    // The separator against the decimal separator of the figures.
    Dezimaltrenner = sitzungsDezimaltrenner();
    // Only possible after the loop and after setting Dezimaltrenner, because the separator is
    // judged against the decimal character of this session.
    if (const std::string t = ExportTrennerFehler(f); !t.empty())
        return fehler("\"--trenner\": " + t, 2);
    const std::string& datei = namen[0];
    const std::string& ziel = namen[1];
    // The target is replaced when it exists, so it must not be one of the three files of the
    // client itself. Comparing the names needs no file on the disk; GleicheDatei is asked when the
    // spelling differs.
    for (const char* endung : {"MA", "KT", "JO"})
        if (ziel == MandantDateiname(datei, endung) || GleicheDatei(ziel, MandantDateiname(datei, endung)))
            return fehler("Quell- und Zieldatei sind gleich", 2);

    KonsolenFenster fenster;
    MandantFensterSetzen(&fenster);
    BetraegeErzeugen();
    Basisname = datei;
    // The export reads only: the client may be held by another program,
    // write-protected or on read-only media.
    const bool offen = MandantOeffnen(tZugriff::Lesen);
    // Withdrawn before the result is tested, so both ways leave no pointer to the local window
    // behind.
    MandantFensterSetzen(nullptr);
    if (!offen) {
        BetraegeFreigeben();
        return fehler("Der Mandant \"" + datei + "\" wurde nicht geöffnet.");
    }
    // Set again after the opening, so that the figures are written with the character the
    // separator was checked against, whatever the opening did to the global.
    Dezimaltrenner = sitzungsDezimaltrenner();
    const tExportErgebnis e = KontenExportieren(ziel, f);
    MandantSchliessen();
    BetraegeFreigeben();
    // -1 brings its own sentence in Meldung; any other value than 0 means that the output broke
    // off, and Zeilen tells how many accounts were written. The client is already closed here, so
    // each return is free to leave.
    if (e.Fehler == -1)
        return fehler(e.Meldung);
    if (e.Fehler != 0)
        return fehler("Der Export ist nicht vollständig (" + std::to_string(e.Zeilen) + " Konten geschrieben).");
    std::printf("Export beendet: %d Konten in %s\n", int(e.Zeilen), ziel.c_str());
    return 0;
}

int demo(const std::string& ordner, const tDemoVorgaben& vorgaben)
{
    BetraegeErzeugen();
    std::string meldung = DemoAnlegen(ordner, vorgaben);
    // Name and record are copied out before MandantSchliessen; the closing happens whether or not
    // DemoAnlegen succeeded, and its message is looked at only afterwards.
    std::string datei = ManDateiname;
    tMandant m = tMandant::Lesen(ManPuffer);
    MandantSchliessen();
    BetraegeFreigeben();
    if (!meldung.empty()) {
        // The hint makes sense only where files of an earlier demo stand in the way, not for
        // another failure such as one in a folder without them.
        if (!vorgaben.ueberschreiben && !DemoVorhanden(ordner).empty())
            meldung += " Mit --ueberschreiben werden die vorhandenen Dateien ersetzt.";
        return fehler(meldung);
    }
    std::printf("Demo-Mandant angelegt: %s (%d Buchungen)\n", datei.c_str(), int(m.Buchungsanzahl));
    return 0;
}

}  // namespace

// True means the call is dealt with and exitcode is set; false means the windows have to take
// over, and exitcode is then unchanged.
bool BefehlszeileAusfuehren(int argc, char** argv, int& exitcode)
{
    const tBefehlsform* form = befehlVon(argc, argv);
    if (!form) {
        // The call of the windows takes a client and no option.
        bool option = false;
        // Without anything that looks like an option the arguments are left to the windows unread.
        // A call such as "fibu -- X.MA" is read below, found correct and passed on as well.
        for (int i = 1; i < argc; ++i)
            option = option || std::strncmp(argv[i], "--", 2) == 0 || std::strcmp(argv[i], "-h") == 0;
        tAufrufwerte w;
        const std::string f = option ? OptionenLesen(fensterform, argc, argv, 1, w) : std::string();
        if (f.empty())
            return false;
        exitcode = aufrufFehler(f);
        return true;
    }
    // The program with windows runs these (BerichtAufrufLesen,
    // BefehlsdateiAufrufLesen).
    if (ist(form, bBericht) || ist(form, bBefehlsdatei))
        return false;
    // The holder's note of a client this command takes names it.
    ProgrammnameSetzen("fibu " + std::string(argv[1]));
    // Reading starts at 2 because argv[1] is the command itself; the call of the windows above
    // starts at 1.
    tAufrufwerte w;
    if (const std::string f = OptionenLesen(*form, argc, argv, 2, w); !f.empty()) {
        exitcode = aufrufFehler(f);
        return true;
    }
    if (ist(form, bHilfe)) {
        std::fputs(hilfetext().c_str(), stdout);
        exitcode = 0;
    } else if (ist(form, bVersion)) {
        std::printf("fibu (Finanz-Buchhaltung) %s\n", Programmversion());
        exitcode = 0;
    } else if (ist(form, bNeuBerechnen)) {
        exitcode = neuBerechnen(w.Argumente[0]);
    } else if (ist(form, bPruefen)) {
        exitcode = pruefen(w.Argumente[0]);
    } else if (ist(form, bDemo)) {
        tDemoVorgaben vorgaben;
        for (const auto& [o, wert] : w.Optionen) {
            // For "ueberschreiben" there is no number to fill, so the pointer is null and the loop
            // passes over it; it is fetched with hat below.
            int32_t* ziel = std::strcmp(o->Name, "buchungen") == 0 ? &vorgaben.buchungen
                : std::strcmp(o->Name, "konten") == 0              ? &vorgaben.konten
                                                                   : nullptr;
            if (ziel && !zahl(wert, *ziel)) {
                exitcode = aufrufFehler(WertFalsch(*o));
                return true;
            }
        }
        vorgaben.ueberschreiben = w.hat("ueberschreiben");
        exitcode = demo(w.Argumente[0], vorgaben);
    } else if (ist(form, bKopieren)) {
        exitcode = kopieren(w);
    } else {
        // Export is what remains after the branches above and the two commands returned early, so
        // a new command needs its branch before this one.
        exitcode = exportieren(w);
    }
    return true;
}

// Refers to the constant table itself, so the span stays valid for the whole run.
std::span<const tBefehlsform> Befehlsformen() { return formen; }

std::string Hilfetext() { return hilfetext(); }

tBefehlsdateiArt BefehlsdateiAufrufLesen(int argc, char** argv, tBefehlsdateiAufruf& aufruf)
{
    const tBefehlsform* form = befehlVon(argc, argv);
    // Also the way out when no command was given at all, since form is nullptr then.
    if (!ist(form, bBefehlsdatei))
        return tBefehlsdateiArt::Keiner;
    tAufrufwerte w;
    if (const std::string f = OptionenLesen(*form, argc, argv, 2, w); !f.empty()) {
        // Only prints here; the exit code it returns is dropped, and the caller learns of the
        // failure from the value Fehler.
        aufrufFehler(f);
        return tBefehlsdateiArt::Fehler;
    }
    // Emptied only once the options are read, so a refused call leaves the structure of the caller
    // as it was.
    aufruf = {};
    aufruf.datei = w.Argumente[0];
    aufruf.pdf = w.wert("pdf");
    // Naming a PDF file already means printing, so --pdf alone sets drucken too.
    aufruf.drucken = w.hat("drucken") || w.hat("pdf");
    return tBefehlsdateiArt::Befehlsdatei;
}

namespace {

// The bytes of an open file as a stream, read in blocks; owns the file.
class tDateipuffer final : public std::streambuf {
public:
    explicit tDateipuffer(int fd) : fd_(fd) {}
    ~tDateipuffer() override { dateiSys.close(fd_); }
    // A second copy would close the same descriptor again.
    tDateipuffer(const tDateipuffer&) = delete;
    tDateipuffer& operator=(const tDateipuffer&) = delete;

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // Reads at an offset the buffer keeps itself, which advances only by the bytes received; a
        // failed block therefore does not move it.
        const int64_t n = GanzLesen(fd_, puffer_, sizeof puffer_, stelle_);
        if (n < 0)
            throw std::ios_base::failure("Lesefehler");  // the stream turns it into badbit
        if (n == 0)
            return traits_type::eof();
        stelle_ += n;
        // The characters lie in puffer_ and are overwritten by the next block. The value returned
        // goes through to_int_type, so a byte 0xFF is not mistaken for the end of the file.
        setg(puffer_, puffer_, puffer_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    int64_t stelle_ = 0;
    char puffer_[65536];
};

class tDateistrom final : public std::istream {
public:
    // The base class is built before puffer_, so it cannot be given the buffer yet and starts with
    // none. rdbuf attaches it afterwards and also clears the badbit that a stream without a buffer
    // begins with.
    explicit tDateistrom(int fd) : std::istream(nullptr), puffer_(fd) { rdbuf(&puffer_); }

private:
    tDateipuffer puffer_;
};

}  // namespace

// On failure returns nullptr with the reason in fehler, a parameter that hides the function of the
// same name here. On success the text is emptied and the stream owns the descriptor, closing it
// when it is destroyed.
std::unique_ptr<std::istream> BefehlsdateiOeffnen(const std::string& datei, std::string& fehler)
{
    const int fd = GewoehnlicheDateiOeffnen(datei, fehler);
    if (fd < 0)
        return nullptr;
    fehler.clear();
    return std::make_unique<tDateistrom>(fd);
}

int BefehlszeileFehler(const std::string& text, int code) { return fehler(text, code); }

const char* Programmversion() { return FIBU_VERSION; }

namespace {

// A file that can be made: its folder exists, and it is no folder itself.
bool zieldateiMoeglich(const std::string& datei)
{
    const std::filesystem::path p(datei);
    // A path that ends in "/" has no file name and is refused like an existing folder.
    if (p.filename().empty() || IstOrdner(datei))
        return false;
    const std::filesystem::path ordner = p.parent_path();
    // A bare name has no folder part and is meant for the current directory. Whether writing is
    // permitted there is not tested.
    return ordner.empty() || IstOrdner(ordner.string());
}

}  // namespace

tBerichtArt BerichtAufrufLesen(int argc, char** argv, tBerichtAufruf& aufruf)
{
    const tBefehlsform* form = befehlVon(argc, argv);
    if (!ist(form, bBericht))
        return tBerichtArt::Keiner;
    auto falsch = [](const std::string& text) {
        aufrufFehler(text);
        return tBerichtArt::Fehler;
    };
    tAufrufwerte w;
    if (const std::string f = OptionenLesen(*form, argc, argv, 2, w); !f.empty())
        return falsch(f);
    aufruf = {};
    aufruf.code = w.Argumente[0];
    aufruf.datei = w.Argumente[1];
    const std::string& code = aufruf.code;
    // Must come before BerichtVon, whose result is dereferenced at once.
    if (!BerichtVorhanden(code))
        return falsch("unbekannter Bericht \"" + code + "\"");
    const tBericht& bericht = *BerichtVon(code);
    tBerichtEingaben& e = aufruf.eingaben;
    // Counts the outputs asked for; --drucken, --pdf and --befehle-aus each add one.
    int ausgaben = 0;
    for (const auto& [option, roh] : w.Optionen) {
        const std::string o = "--" + std::string(option->Name);
        if (o == "--quer") {
            e.Quer = true;
            continue;
        }
        if (o == "--drucken") {
            aufruf.ziel = tBerichtAufruf::tZiel::Drucker;
            ++ausgaben;
            continue;
        }
        // The values for the books are stored in Windows-1252 from here on, whereas messages and
        // the output file use roh as it was typed.
        const std::optional<std::string> wert = Utf8NachAnsi(roh);
        if (!wert)
            return falsch(zeichenFehler(o, roh));
        // Only the fields that the options dialog shows for the code.
        if (const unsigned feld = berichtsfeld(option->Name); feld && !(bericht.Felder & feld))
            return falsch("der Bericht \"" + code + "\" kennt \"" + o + "\" nicht");
        if (o == "--von") {
            e.VonDatum = *wert;
        } else if (o == "--bis") {
            e.BisDatum = *wert;
        } else if (o == "--konto-von") {
            e.VonKonto = *wert;
        } else if (o == "--konto-bis") {
            e.BisKonto = *wert;
        } else if (o == "--text") {
            e.NurText = *wert;
        } else if (o == "--kategorie") {
            // Exactly one digit, so "03" is refused as well as "4"; the distance from '0' is then
            // the number.
            if (wert->size() != 1 || (*wert)[0] < '0' || (*wert)[0] > '3')
                return falsch(WertFalsch(*option));
            e.Kategorie = (*wert)[0] - '0';
        } else if (o == "--schrift") {
            // The last comma separates the size, so a font name may contain commas itself.
            // "Arial,9" gives komma 5, the name "Arial" and size 9; a missing name, a size of 0
            // and one above 200 are refused.
            const size_t komma = wert->rfind(',');
            int32_t groesse = 0;
            if (komma == std::string::npos || komma == 0 || !zahl(wert->substr(komma + 1), groesse) || groesse < 1 ||
                groesse > 200)
                return falsch(WertFalsch(*option));
            aufruf.schriftName = wert->substr(0, komma);
            aufruf.schriftGroesse = int16_t(groesse);
        } else {
            if (!zieldateiMoeglich(roh))
                return falsch("\"" + o + "\": die Datei \"" + roh + "\" kann nicht angelegt werden");
            aufruf.ziel = o == "--pdf" ? tBerichtAufruf::tZiel::Pdf : tBerichtAufruf::tZiel::Befehle;
            aufruf.zieldatei = roh;
            ++ausgaben;
        }
    }
    // None is as wrong as two: "--pdf a.pdf --drucken" counts 2, and the target would otherwise
    // depend on which option came last.
    if (ausgaben != 1)
        return falsch("\"--bericht\" verlangt genau eine Ausgabe: --pdf DATEI, --drucken oder --befehle-aus DATEI");
    // True for the PDF file as well as for the printer; only the file of command lines does
    // without.
    e.Drucker = aufruf.ziel != tBerichtAufruf::tZiel::Befehle;
    return tBerichtArt::Bericht;
}

// On 0 the client stays open and the amounts stay allocated for the report, and the caller has to
// end with BerichtBeenden. On any other value everything is released again and the number is the
// exit code.
int BerichtVorbereiten(const tBerichtAufruf& aufruf)
{
    KonsolenFenster fenster;
    MandantFensterSetzen(&fenster);
    BetraegeErzeugen();
    Basisname = aufruf.datei;
    // A report reads only (client/Mandantsperre.h).
    const bool offen = MandantOeffnen(tZugriff::Lesen);
    MandantFensterSetzen(nullptr);
    if (!offen) {
        BetraegeFreigeben();
        return fehler("Der Mandant \"" + aufruf.datei + "\" wurde nicht geöffnet.");
    }
    // Code and title are globals and are set before the selection is taken over and the report is
    // composed.
    Berichtscode = aufruf.code;
    Berichtstitel = BerichtTitelVon(aufruf.code);
    std::string meldung;
    const int r = BerichtAuswahlUebernehmen(aufruf.code, aufruf.eingaben, meldung);
    if (r == 0)
        return 0;
    // Runs before the message is built, which needs only the values in aufruf and none of the open
    // client.
    BerichtBeenden();
    if (r > 0) {
        const tBerichtEingaben& e = aufruf.eingaben;
        // 1 and 2 are the two dates and a greater number is the text; for a negative result the
        // sentence that BerichtAuswahlUebernehmen put into meldung is printed unchanged.
        const std::string feld = r == 1 ? "--von" : r == 2 ? "--bis" : "--text";
        // The inputs are in Windows-1252 since BerichtAufrufLesen and go back to UTF-8 for the
        // terminal.
        const std::string& wert = r == 1 ? e.VonDatum : r == 2 ? e.BisDatum : e.NurText;
        meldung = "Ungültige Eingabe bei " + feld + ": \"" + AnsiNachUtf8(wert) + "\"";
    }
    return fehler(meldung, 2);
}

void BerichtBeenden()
{
    // The reverse of the order in BerichtVorbereiten: the client is closed while the amounts still
    // exist, as in the other commands.
    MandantSchliessen();
    BetraegeFreigeben();
}

bool BefehlszeileOhneFenster(int argc, char** argv, int& exitcode)
{
    // Every command but the two that compose pages through the windows.
    const tBefehlsform* form = befehlVon(argc, argv);
    // A call without a command also returns false here, even with a wrong option; the complaint
    // about that option comes only from BefehlszeileAusfuehren when it is called directly.
    if (!form || ist(form, bBericht) || ist(form, bBefehlsdatei))
        return false;
    return BefehlszeileAusfuehren(argc, argv, exitcode);
}
