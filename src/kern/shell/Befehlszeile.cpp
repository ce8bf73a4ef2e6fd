#include "shell/Befehlszeile.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "common/Ansi.h"
#include "common/Meldungen.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "shell/Pruefung.h"

namespace {

const char* const hilfetext =
    "Aufruf: fibu [MANDANT.MA]\n"
    "        fibu --neu-berechnen MANDANT.MA\n"
    "        fibu --pruefen MANDANT.MA\n"
    "        fibu --demo ORDNER [--buchungen N] [--konten N] [--ueberschreiben]\n"
    "        fibu --befehle DATEI [--drucken] [--pdf DATEI]\n"
    "\n"
    "Finanz-Buchhaltung: doppelte Buchhaltung für eine Person oder eine kleine Firma.\n"
    "Ohne Option startet das Programm mit seinem Fenster und öffnet MANDANT.MA.\n"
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
    "  --pdf DATEI                 sie in die PDF-Datei DATEI drucken\n"
    "  --help                      diese Hilfe zeigen\n";

// Asks for the password on the terminal without echo (or reads a line
// from standard input when it is no terminal).
class KonsolenFenster final : public MandantFenster {
public:
    bool PasswortAbfragen(std::string& eingabe) override
    {
        const bool terminal = ::isatty(STDIN_FILENO);
        termios alt{};
        if (terminal) {
            std::fputs("Passwort: ", stderr);
            std::fflush(stderr);
            ::tcgetattr(STDIN_FILENO, &alt);
            termios ohneEcho = alt;
            ohneEcho.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &ohneEcho);
        }
        std::string zeile;
        bool gelesen = bool(std::getline(std::cin, zeile));
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &alt);
            std::fputs("\n", stderr);
        }
        if (!gelesen)
            return false;
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        // A character that no stored password can hold matches none.
        eingabe = Utf8NachAnsi(zeile).value_or(std::string(1, '\0'));
        return true;
    }
    void MandantNeuAnlegen() override
    {
        Boxen().Fehler("Die Mandantendatei \"" + ManDateiname + "\" existiert nicht.");
    }
};

int fehler(const std::string& text, int code = 1)
{
    std::fprintf(stderr, "fibu: %s\n", text.c_str());
    return code;
}

bool zahl(const std::string& text, int32_t& wert)
{
    char* ende = nullptr;
    long v = std::strtol(text.c_str(), &ende, 10);
    if (text.empty() || *ende != 0 || v < 0 || v > 10000000)
        return false;
    wert = int32_t(v);
    return true;
}

int neuBerechnen(const std::string& datei)
{
    KonsolenFenster fenster;
    MandantFensterSetzen(&fenster);
    BetraegeErzeugen();
    Basisname = datei;
    if (!MandantOeffnen()) {
        MandantFensterSetzen(nullptr);
        return fehler("Der Mandant \"" + datei + "\" wurde nicht geöffnet.");
    }
    int16_t r = NeuBerechnen();
    tMandant m = tMandant::Lesen(ManPuffer);
    MandantSchliessen();
    MandantFensterSetzen(nullptr);
    BetraegeFreigeben();
    if (r != dmsOk)
        return fehler("Neuberechnung fehlgeschlagen: DMS: " + DmsText(r));
    std::printf("Neuberechnung beendet: %s, %d Buchungen.\n", AnsiNachUtf8(m.Name).c_str(), int(m.Buchungsanzahl));
    return 0;
}

// Checks the client and prints the report; the exit code is the check's.
int pruefen(const std::string& datei)
{
    KonsolenFenster fenster;
    MandantFensterSetzen(&fenster);
    const tPruefergebnis e = MandantPruefen(datei, true);
    MandantFensterSetzen(nullptr);
    for (const std::string& zeile : PruefberichtZeilen(e))
        std::printf("%s\n", zeile.c_str());
    std::fflush(stdout);
    return e.Code;
}

int demo(const std::string& ordner, const tDemoVorgaben& vorgaben)
{
    BetraegeErzeugen();
    std::string meldung = DemoAnlegen(ordner, vorgaben);
    std::string datei = ManDateiname;
    tMandant m = tMandant::Lesen(ManPuffer);
    MandantSchliessen();
    BetraegeFreigeben();
    if (!meldung.empty()) {
        if (!vorgaben.ueberschreiben && !DemoVorhanden(ordner).empty())
            meldung += " Mit --ueberschreiben werden die vorhandenen Dateien ersetzt.";
        return fehler(meldung);
    }
    std::printf("Demo-Mandant angelegt: %s (%d Buchungen)\n", datei.c_str(), int(m.Buchungsanzahl));
    return 0;
}

}  // namespace

bool BefehlszeileAusfuehren(int argc, char** argv, int& exitcode)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    bool option = false;
    for (const std::string& s : a)
        if (s.rfind("--", 0) == 0 || s == "-h")
            option = true;
    if (!option)
        return false;

    if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
        std::fputs(hilfetext, stdout);
        exitcode = 0;
        return true;
    }
    if (a.size() == 2 && a[0] == "--neu-berechnen") {
        exitcode = neuBerechnen(a[1]);
        return true;
    }
    if (a.size() == 2 && a[0] == "--pruefen") {
        exitcode = pruefen(a[1]);
        return true;
    }
    if (a.size() >= 2 && a[0] == "--demo" && a[1].rfind("--", 0) != 0) {
        tDemoVorgaben vorgaben;
        for (size_t i = 2; i < a.size(); i += 2) {
            if (a[i] == "--ueberschreiben") {  // a flag without a value
                vorgaben.ueberschreiben = true;
                i -= 1;
                continue;
            }
            int32_t* ziel = a[i] == "--buchungen" ? &vorgaben.buchungen
                : a[i] == "--konten"              ? &vorgaben.konten
                                                  : nullptr;
            if (!ziel) {
                exitcode = fehler("unbekannte Option \"" + a[i] + "\" (siehe fibu --help)", 2);
                return true;
            }
            if (i + 1 >= a.size() || !zahl(a[i + 1], *ziel)) {
                exitcode = fehler("\"" + a[i] + "\" verlangt eine Anzahl (siehe fibu --help)", 2);
                return true;
            }
        }
        exitcode = demo(a[1], vorgaben);
        return true;
    }
    exitcode = fehler("unverständlicher Aufruf (siehe fibu --help)", 2);
    return true;
}

tBefehlsdateiArt BefehlsdateiAufrufLesen(int argc, char** argv, tBefehlsdateiAufruf& aufruf)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty() || a[0] != "--befehle")
        return tBefehlsdateiArt::Keiner;
    if (a.size() < 2 || a[1].rfind("--", 0) == 0) {
        fehler("\"--befehle\" verlangt eine Datei (siehe fibu --help)", 2);
        return tBefehlsdateiArt::Fehler;
    }
    aufruf = {};
    aufruf.datei = a[1];
    for (size_t i = 2; i < a.size(); ++i) {
        if (a[i] == "--drucken") {
            aufruf.drucken = true;
        } else if (a[i] == "--pdf") {
            if (i + 1 >= a.size() || a[i + 1].rfind("--", 0) == 0) {
                fehler("\"--pdf\" verlangt eine Datei (siehe fibu --help)", 2);
                return tBefehlsdateiArt::Fehler;
            }
            aufruf.pdf = a[++i];
            aufruf.drucken = true;
        } else {
            fehler("unbekannte Option \"" + a[i] + "\" (siehe fibu --help)", 2);
            return tBefehlsdateiArt::Fehler;
        }
    }
    return tBefehlsdateiArt::Befehlsdatei;
}

int BefehlszeileFehler(const std::string& text, int code) { return fehler(text, code); }
