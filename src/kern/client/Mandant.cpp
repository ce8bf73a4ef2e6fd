#include "client/Mandant.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "changelog/Protokollfuehrung.h"
#include "client/Mandantdateien.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"
#include "common/Dateisystem.h"
#include "common/Meldungen.h"
#include "common/MsgText.h"
#include "records/Kennwort.h"

std::string Basisname;
std::string ManDateiname, KtoDateiname, JouDateiname;
tDmsDatei ManDatei;
tDmsDatei KtoDatei[4];
tDmsDatei JouDatei[4];
uint8_t ManPuffer[tMandant::Laenge];
uint8_t KtoPuffer[6][tKonto::Laenge];
uint8_t JouPuffer[4][tBuchung::Laenge];
int Datumsbreite = 8;
std::string Datumsmuster = "yyyymmdd";

namespace {

class OhneFenster final : public MandantFenster {
public:
    bool PasswortAbfragen(std::string&) override { return false; }
    void MandantNeuAnlegen() override { Boxen().Fehler("Der Mandant \"" + ManDateiname + "\" existiert nicht."); }
};

OhneFenster ohneFenster;
MandantFenster* fenster = &ohneFenster;

tProtokollMandant protokollMandant()
{
    return {&ManDatei, &JouDatei[JouHaupt], {ManDateiname, KtoDateiname, JouDateiname}};
}

void alleSchliessen()
{
    ProtokollSchliessen();
    Dms(dmsSchliessen, ManDatei);
    Dms(dmsSchliessen, KtoDatei[KtoHaupt]);
    Dms(dmsSchliessen, JouDatei[JouHaupt]);
    Mandantsperre.Freigeben();
}

// The three files of the open client take its locks.
void sperreZuweisen()
{
    if (!Mandantsperre.Sperre.Offen())
        return;
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
        if (d->Datei)
            d->Datei->Sperre = &Mandantsperre.Sperre;
}

// Checks a client file before it is opened. Returns the message for the
// user, or an empty text when the file may be opened (or does not exist).
// A header file must hold its record: an empty one is refused as damaged,
// not taken as a client without name and password.
std::string dateiPruefen(const std::string& name, tSatzdatei art, bool schreiben)
{
    struct stat st {};
    if (dateiSys.stat(name.c_str(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return "\"" + name + "\" ist ein Verzeichnis und keine Datei des Mandanten.";
    if (!S_ISREG(st.st_mode))
        return "\"" + name + "\" ist keine gewöhnliche Datei und kann nicht als Datei des Mandanten dienen.";
    if (dateiSys.access(name.c_str(), schreiben ? R_OK | W_OK : R_OK) != 0)
        return schreiben ? "Die Datei \"" + name +
                "\" kann nicht zum Lesen und Schreiben geöffnet werden "
                "(schreibgeschützt oder keine Berechtigung)."
                         : "Die Datei \"" + name + "\" kann nicht gelesen werden (keine Berechtigung).";
    if (const std::string befund = DateigroesseBefund(art, int64_t(st.st_size)); !befund.empty())
        return BeschaedigtText(name, befund) + " Der Mandant wird nicht geöffnet.";
    return {};
}

bool existiert(const std::string& name)
{
    struct stat st {};
    return dateiSys.stat(name.c_str(), &st) == 0;
}

// Decides how the client of the names is opened and takes its locks: held
// to work in it, or a reader's (zugriff Lesen, or the user's Yes to the
// window program's offer when another program holds it or its files cannot
// be written). False when it is not to be opened; the reason is shown.
bool zugriffKlaeren(tZugriff zugriff, bool& nurLesen)
{
    nurLesen = zugriff == tZugriff::Lesen;
    if (nurLesen) {
        Mandantsperre.Lesen(ManDateiname);
        return true;
    }
    // A new client is taken by its creation; files that are no client's
    // files are refused by the checks that follow.
    for (const std::string* name : {&ManDateiname, &KtoDateiname, &JouDateiname})
        if (struct stat st{}; (name == &ManDateiname && !existiert(*name)) ||
            (dateiSys.stat(name->c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
            return true;
    std::string grund;
    bool vergeben = false;
    // Whether the files can be written: opened for writing (and closed
    // again), which also finds read-only media and what the rights of
    // root, or an access list, allow.
    const auto schreibbar = [](const std::string& name) {
        const int fd = dateiSys.open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0)
            return false;
        dateiSys.close(fd);
        return true;
    };
    for (const std::string* name : {&ManDateiname, &KtoDateiname, &JouDateiname})
        if (existiert(*name) && !schreibbar(*name)) {
            grund = "Die Datei \"" + *name +
                "\" kann nicht zum Lesen und Schreiben geöffnet werden (schreibgeschützt oder keine Berechtigung).";
            break;
        }
    if (grund.empty()) {
        if (Mandantsperre.Halten(ManDateiname))
            return true;
        grund = Mandantsperre.Meldung;
        vergeben = Mandantsperre.Ergebnis == tDmsSperre::tHalten::Vergeben;
    }
    if (zugriff == tZugriff::Schreiben) {
        Boxen().Fehler(grund);
        return false;
    }
    if (const std::string programm = vergeben ? HalterProgramm(ManDateiname) : std::string(); !programm.empty())
        grund += " (" + programm + ")";
    if (!Boxen().FrageJaNein(grund +
                             "\n\nDen Mandanten nur zum Lesen öffnen? Auswertungen, Export und Prüfen "
                             "sind dann möglich, Buchungen und andere Änderungen nicht."))
        return false;
    nurLesen = true;
    Mandantsperre.Lesen(ManDateiname);
    return true;
}

// Closes what a failed opening left open, unless it succeeded.
struct tOeffnungsabbruch {
    bool geoeffnet = false;
    ~tOeffnungsabbruch()
    {
        if (!geoeffnet)
            alleSchliessen();
    }
};

// Checks the records of the header file or the account file, through the
// open block when one is given, else read only; shows what is wrong.
// False when the file is damaged or cannot be read.
bool saetzeTaugen(tSatzdatei art, const std::string& name, tDmsDatei* offen)
{
    std::string befund;
    const int16_t r = offen ? OffeneSaetzePruefen(art, *offen, befund) : DateiSaetzePruefen(art, name, befund);
    if (r != dmsOk) {
        Boxen().Fehler("Die Datei \"" + name + "\" kann nicht gelesen werden. Der Mandant wird nicht geöffnet.");
        return false;
    }
    if (!befund.empty()) {
        Boxen().Fehler(BeschaedigtText(name, befund) + " Der Mandant wird nicht geöffnet.");
        return false;
    }
    return true;
}

}  // namespace

bool MandantOffen() { return ManDatei.Offen; }

void MandantFensterSetzen(MandantFenster* f) { fenster = f ? f : &ohneFenster; }

std::string MandantDateiname(const std::string& basis, const std::string& endung)
{
    size_t trenner = basis.find_last_of("/\\:");
    size_t anfang = trenner == std::string::npos ? 0 : trenner + 1;
    size_t punkt = basis.rfind('.');
    std::string stamm = basis;
    std::string alt;
    if (punkt != std::string::npos && punkt >= anfang) {
        stamm = basis.substr(0, punkt);
        alt = basis.substr(punkt + 1);
    }
    // "firma.ma" keeps its siblings in lower case too.
    std::string neu = endung;
    if (alt == "ma" || alt == "kt" || alt == "jo")
        for (char& c : neu)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return stamm + "." + neu;
}

void SteuerbloeckeEinrichten()
{
    std::memset(ManPuffer, 0, sizeof ManPuffer);
    std::memset(KtoPuffer, 0, sizeof KtoPuffer);
    std::memset(JouPuffer, 0, sizeof JouPuffer);
    Dms(dmsInit, ManDatei);
    ManDatei.Dateiname = ManDateiname;
    ManDatei.Puffer = ManPuffer;
    ManDatei.Satzlaenge = tMandant::Laenge;
    for (int i = 0; i < 4; ++i) {
        Dms(dmsInit, KtoDatei[i]);
        Dms(dmsInit, JouDatei[i]);
    }
    KtoDatei[KtoHaupt].Dateiname = KtoDateiname;
    KtoDatei[KtoHaupt].Puffer = KtoPuffer[KtoHaupt];
    KtoDatei[KtoHaupt].Satzlaenge = tKonto::Laenge;
    KtoDatei[KtoHaupt].Eindeutig = 1;
    JouDatei[JouHaupt].Dateiname = JouDateiname;
    JouDatei[JouHaupt].Puffer = JouPuffer[JouHaupt];
    JouDatei[JouHaupt].Satzlaenge = tBuchung::Laenge;
    DmsFehler = 0;
}

void SichtenEinrichten()
{
    for (int i = 1; i < 4; ++i) {
        KtoDatei[i] = KtoDatei[KtoHaupt];
        KtoDatei[i].Puffer = KtoPuffer[i];
        JouDatei[i] = JouDatei[JouHaupt];
        JouDatei[i].Puffer = JouPuffer[i];
    }
}

int16_t MandantAnlegen(tMandant& kopf)
{
    alleSchliessen();
    ManDateiname = MandantDateiname(Basisname, "MA");
    KtoDateiname = MandantDateiname(Basisname, "KT");
    JouDateiname = MandantDateiname(Basisname, "JO");
    SteuerbloeckeEinrichten();
    // The new client is this program's: one of that name that another
    // program holds is not emptied.
    if (!Mandantsperre.Halten(ManDateiname, true)) {
        Boxen().Fehler(Mandantsperre.Meldung);
        DmsFehler = dmsAbgelehnt;
        return dmsAbgelehnt;
    }
    const tSperrvorgang anlage(&Mandantsperre.Sperre, true);
    int16_t r = anlage.Ok() ? int16_t(dmsOk) : int16_t(dmsFehlerSchreiben);
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
        if (r == dmsOk)
            r = Dms(dmsNeu, *d);
    sperreZuweisen();
    if (r == dmsOk) {
        kopf.Formatnummer = tMandant::Format;
        r = MandantKopfSchreiben(kopf);
    }
    if (r == dmsOk) {
        tKonto::Sammelkonto().Schreiben(KtoPuffer[KtoHaupt]);
        r = Dms(dmsEinfuegen, KtoDatei[KtoHaupt]);
    }
    // Its change log begins with its first change.
    if (r == dmsOk)
        r = ProtokollAnlegen(protokollMandant());
    if (r != dmsOk) {
        alleSchliessen();
        DmsFehler = r;
        return r;
    }
    SichtenEinrichten();
    Datumsbreite = 8;
    Datumsmuster = "yyyymmdd";
    Dms(dmsErster, ManDatei);
    DmsFehler = dmsOk;
    return dmsOk;
}

bool KopfformatBekannt(const tMandant& m)
{
    return m.Formatnummer == tMandant::Format && m.Kennwort.Verfahren <= kennwortArgon2id;
}

std::string KennwortUnlesbarText(const std::string& datei, const tKennwort& k)
{
    return "Die Datei \"" + datei + "\" ist beschädigt: Ihr Passwort-Hash verlangt " + std::to_string(k.Opslimit) +
        " Durchgänge über " + std::to_string(k.MemlimitKiB) + " KiB Speicher; zulässig sind höchstens " +
        std::to_string(KennwortHoechstDurchgaenge) + " Durchgänge über " +
        std::to_string(KennwortHoechstSpeicherKiB / 1024) + " MiB.";
}

bool PasswortPruefen(const tMandant& m)
{
    const std::string schluessel = Verschluesselungsschluessel();
    if (!KennwortGesetzt(m, schluessel))
        return true;
    for (int versuch = 0; versuch < 3; ++versuch) {
        std::string eingabe;
        if (!fenster->PasswortAbfragen(eingabe))
            return false;
        if (KennwortPruefen(m, eingabe, schluessel))
            return true;
        Boxen().Fehler("Passwort falsch!");
    }
    return false;
}

bool MandantOeffnen(tZugriff zugriff)
{
    // 1. to 3.: close what is open, form the names, set up the blocks.
    alleSchliessen();
    ManDateiname = MandantDateiname(Basisname, "MA");
    KtoDateiname = MandantDateiname(Basisname, "KT");
    JouDateiname = MandantDateiname(Basisname, "JO");
    SteuerbloeckeEinrichten();

    // Who writes: this program holds the client, or it reads only.
    tOeffnungsabbruch abbruch;
    bool nurLesen = false;
    if (!zugriffKlaeren(zugriff, nurLesen))
        return false;
    for (tDmsDatei* d : {&ManDatei, &KtoDatei[KtoHaupt], &JouDatei[JouHaupt]})
        d->NurLesen = nurLesen;
    // Up to the password the opening is one operation for the other
    // programs: the holder puts back what an interrupted change or swap
    // left, a reader checks and reads the files as one state.
    std::optional<tSperrvorgang> oeffnung(std::in_place, &Mandantsperre.Sperre, !nurLesen);
    if (!oeffnung->Ok()) {
        if (!nurLesen) {
            Boxen().Fehler("Der Mandant \"" + ManDateiname + "\" kann nicht für dieses Programm gesperrt werden (" +
                           std::strerror(Mandantsperre.Sperre.Fehlernummer) + ").");
            return false;
        }
        // Where the system locks nothing, a reader reads without locks.
        Mandantsperre.Freigeben();
    }

    // A copy or restore that was cut short while it replaced the files is
    // completed (or, when it had not yet begun to, undone) first; by the
    // holder only, and a reader does not read such a mix.
    if (nurLesen) {
        if (existiert(WechselMarke(ManDateiname))) {
            Boxen().Fehler("Die Dateien des Mandanten \"" + ManDateiname +
                           "\" wurden beim Ersetzen durch eine Kopie unterbrochen; das Programm, das ihn als "
                           "Nächstes zum Arbeiten öffnet, bringt das zu Ende. Der Mandant wird nicht geöffnet.");
            return false;
        }
    } else if (std::string fehler; !WechselNachholen(ManDateiname, fehler)) {
        Boxen().Fehler(fehler + " Der Mandant wird nicht geöffnet.");
        return false;
    }

    // Damaged, foreign or locked files are refused before anything is opened.
    for (auto [name, art] : {std::pair{ManDateiname, tSatzdatei::Kopf}, std::pair{KtoDateiname, tSatzdatei::Konten},
                             std::pair{JouDateiname, tSatzdatei::Journal}}) {
        std::string fehler = dateiPruefen(name, art, !nurLesen);
        if (!fehler.empty()) {
            Boxen().Fehler(fehler);
            return false;
        }
    }
    if (nurLesen) {
        if (!existiert(ManDateiname)) {
            Boxen().Fehler("Die Mandantendatei \"" + ManDateiname + "\" existiert nicht.");
            return false;
        }
        for (const std::string* name : {&KtoDateiname, &JouDateiname})
            if (!existiert(*name)) {
                Boxen().Fehler("Die Datei \"" + *name +
                               "\" fehlt; ein Mandant, der nur zum Lesen geöffnet wird, legt sie nicht an. Der "
                               "Mandant wird nicht geöffnet.");
                return false;
            }
    }

    // The header and the account file are small: every record of them is
    // checked before either is opened for writing, so that a damaged one
    // is refused as it is. One with a rollback file beside it is checked
    // once opening has put the interrupted change back; a reader's through
    // its open files, which read over a rollback file.
    const bool kopfRueck = nurLesen || existiert(DmsRueckdatei(ManDateiname));
    const bool kontenRueck = nurLesen || existiert(DmsRueckdatei(KtoDateiname));
    if (existiert(ManDateiname)) {
        if (!kopfRueck && !saetzeTaugen(tSatzdatei::Kopf, ManDateiname, nullptr))
            return false;
        if (!kontenRueck && !saetzeTaugen(tSatzdatei::Konten, KtoDateiname, nullptr))
            return false;
    }

    // 4. The three files. A client created here had its password typed a
    // moment ago: it is not asked for again.
    bool neuAngelegt = false;
    if (existiert(ManDateiname)) {
        if (Dms(dmsOeffnen, ManDatei) != dmsOk) {
            Boxen().Fehler("Die Datei \"" + ManDateiname + "\" kann nicht geöffnet werden.");
            alleSchliessen();
            return false;
        }
        const bool kontenNeu = !existiert(KtoDateiname);
        for (tDmsDatei* d : {&KtoDatei[KtoHaupt], &JouDatei[JouHaupt]}) {
            Dms(dmsOeffnenFragen, *d);
            if (DmsMelden() != dmsOk) {
                // Declined or failed: no client stays half open.
                alleSchliessen();
                return false;
            }
        }
        sperreZuweisen();
        if ((kopfRueck && !saetzeTaugen(tSatzdatei::Kopf, ManDateiname, &ManDatei)) ||
            (kontenRueck && !kontenNeu && !saetzeTaugen(tSatzdatei::Konten, KtoDateiname, &KtoDatei[KtoHaupt]))) {
            alleSchliessen();
            return false;
        }
        // An account file made afresh holds the collective account, as
        // every client's does.
        if (kontenNeu) {
            tKonto::Sammelkonto().Schreiben(KtoPuffer[KtoHaupt]);
            if (Dms(dmsEinfuegen, KtoDatei[KtoHaupt]) != dmsOk) {
                DmsMelden();
                alleSchliessen();
                return false;
            }
            std::memset(KtoPuffer[KtoHaupt], 0, tKonto::Laenge);
        }
    } else {
        fenster->MandantNeuAnlegen();
        if (!MandantOffen()) {
            alleSchliessen();
            return false;
        }
        neuAngelegt = true;
    }

    // 5. The further views.
    SichtenEinrichten();
    oeffnung.reset();

    // 6. Header check. Every header is checked: one that cannot be read
    // (an empty one was refused above) closes the client.
    if (MandantOffen()) {
        if (Dms(dmsErster, ManDatei) != dmsOk) {
            DmsMelden();
            Dms(dmsSchliessen, ManDatei);
        } else {
            tMandant m = tMandant::Lesen(ManPuffer);
            if (!KopfformatBekannt(m)) {
                Boxen().Fehler(MsgText(4132));
                Dms(dmsSchliessen, ManDatei);
            } else if (!KennwortLesbar(m.Kennwort)) {
                Boxen().Fehler(KennwortUnlesbarText(ManDateiname, m.Kennwort) + " Der Mandant wird nicht geöffnet.");
                Dms(dmsSchliessen, ManDatei);
            } else if (!neuAngelegt && !PasswortPruefen(m)) {
                Dms(dmsSchliessen, ManDatei);
            }
        }
    }

    // 7. Width of the date keys.
    Datumsbreite = 8;
    if (Dms(dmsErster, JouDatei[JouHaupt]) == dmsOk &&
        satz::leseText(JouPuffer[JouHaupt] + feld::buchung::Datum, feld::buchung::DatumLaenge).size() == 6)
        Datumsbreite = 6;
    Datumsmuster = Datumsbreite == 6 ? "yymmdd" : "yyyymmdd";
    JouDatei[JouHaupt].Position = 0;
    DmsFehler = 0;

    // 8.
    if (!MandantOffen()) {
        alleSchliessen();
        return false;
    }
    // The holder takes up the change log and puts right what a kill left
    // in it; a log that disagrees with the files refuses every change,
    // which is said now.
    if (!nurLesen && !neuAngelegt)
        if (const std::string befund = ProtokollOeffnen(protokollMandant()); !befund.empty())
            Boxen().Fehler(ProtokollGestoertText());
    abbruch.geoeffnet = true;
    return true;
}

void MandantSchliessen() { alleSchliessen(); }

bool MandantNurLesen() { return MandantOffen() && ManDatei.NurLesen; }

std::string NurLesenText()
{
    return "Der Mandant \"" + ManDateiname +
        "\" ist nur zum Lesen geöffnet: Buchungen, Stammdaten, Neuberechnung und andere Änderungen sind nicht "
        "möglich.";
}

int16_t NurLesenAbweisen()
{
    if (!MandantNurLesen())
        return dmsOk;
    Boxen().Fehler(NurLesenText());
    DmsFehler = dmsAbgelehnt;
    return dmsAbgelehnt;
}

int16_t MandantKopfSchreiben(tMandant& m)
{
    if (!KennwortErneuern(m, Verschluesselungsschluessel())) {
        DmsFehler = dmsFehlerSchreiben;
        return DmsFehler;
    }
    m.Schreiben(ManPuffer);
    return Dms(dmsKopfSchreiben, ManDatei);
}
