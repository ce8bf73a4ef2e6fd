#include "reports/Protokollbericht.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "changelog/Protokoll.h"
#include "changelog/Protokollfelder.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Dateisystem.h"
#include "common/Datum.h"
#include "printing/Aufbereiter.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

namespace {

std::string ansi(const std::string& utf8) { return Utf8NachAnsi(utf8).value_or(utf8); }

// The log file, closed with the last reader of it.
struct tLogdatei {
    int fd = -1;
    ~tLogdatei()
    {
        if (fd >= 0)
            dateiSys.close(fd);
    }
};

std::tm ortszeit(int64_t zeit)
{
    const std::time_t t = std::time_t(zeit);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The time of a change in local time, "dd.mm.yyyy hh:mm:ss".
std::string zeitText(int64_t zeit)
{
    const std::tm tm = ortszeit(zeit);
    char puffer[32];
    return std::string(puffer, std::strftime(puffer, sizeof puffer, "%d.%m.%Y %H:%M:%S", &tm));
}

// The day of a change in local time, as a day count.
double tagVon(int64_t zeit)
{
    const std::tm tm = ortszeit(zeit);
    return DatumKodieren(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The first second of the local day tag (a day count), UTC.
int64_t tagesbeginn(double tag)
{
    int jahr = 0, monat = 0, t = 0;
    DatumDekodieren(tag, jahr, monat, t);
    std::tm tm{};
    tm.tm_year = jahr - 1900;
    tm.tm_mon = monat - 1;
    tm.tm_mday = t;
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

}  // namespace

void ProtokollberichtAusgeben(tBerichtsrahmen& rahmen, const std::string&)
{
    TAufbereiter& prn = rahmen.prn;
    const int32_t halb = QuerVersatz / 2;
    rahmen.Mandantbreite = 175;
    rahmen.Spaltenkoepfe = [&] {
        prn.Text(15, 10, "Nr.");
        prn.Text(25, 30, "Zeit");
        prn.Text(55, 25, "Benutzer");
        prn.Text(80, 10, "Version");
        prn.Text(90, 36, "Vorgang");
        prn.Text(126, 64 + QuerVersatz, "Satz");
        rahmen.Zeilenende();
        prn.Text(35, 28, "Feld");
        prn.Text(63, 62 + halb, "Vorher");
        prn.Text(126 + halb, 64 + halb, "Nachher");
    };

    const std::string pfad = ProtokollName(ManDateiname);
    auto datei = std::make_shared<tLogdatei>();
    datei->fd = dateiSys.open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    const int fehler = datei->fd < 0 ? errno : 0;
    struct stat st {};
    const bool gewoehnlich = datei->fd >= 0 && dateiSys.fstat(datei->fd, &st) == 0 && S_ISREG(st.st_mode);
    const int64_t groesse = gewoehnlich ? int64_t(st.st_size) : 0;
    const tProtokollquelle quelle = [datei](int64_t stelle, void* ziel, int64_t n) {
        return GanzLesen(datei->fd, ziel, n, stelle);
    };

    // The period, by the local days of the changes: an empty from date
    // begins with the log, an empty to date ends with its last entry (or
    // today).
    const std::string von = Berichtsauswahl.VonDatum, bis = Berichtsauswahl.BisDatum;
    const int64_t ab = von.empty() ? INT64_MIN : tagesbeginn(SchluesselDatum(von));
    const int64_t vor = bis.empty() ? INT64_MAX : tagesbeginn(SchluesselDatum(bis) + 1);
    if (!von.empty() || !bis.empty() || gewoehnlich) {
        std::string vonText, bisText;
        if (!von.empty())
            vonText = DatumText(SchluesselDatum(von));
        else if (tProtokolleintrag erster;
                 gewoehnlich && tProtokollleser(quelle, groesse).Naechster(erster) == tProtokollleser::tStand::Eintrag)
            vonText = DatumText(tagVon(erster.Zeit));
        if (!bis.empty())
            bisText = DatumText(SchluesselDatum(bis));
        else if (tProtokolleintrag letzter; gewoehnlich && LetzterEintrag(quelle, groesse, letzter) == 1)
            bisText = DatumText(tagVon(letzter.Zeit));
        else
            bisText = DatumText(Heute());
        Periodentext = vonText + " - " + bisText;
    }
    rahmen.Titelblock();

    // A line of its own across the page: what keeps the report from the
    // entries or where the reading stopped.
    // An empty field draws nothing.
    const auto feld = [&](int32_t x, int32_t breite, const std::string& text) {
        if (!text.empty())
            prn.Text(x, breite, text);
    };
    const auto hinweis = [&](const std::string& utf8) {
        rahmen.SeitenwechselBei(4);
        prn.Text(15, 175 + QuerVersatz, ansi(utf8));
        rahmen.Zeilenende();
    };

    if (!gewoehnlich) {
        if (datei->fd < 0 && fehler == ENOENT)
            hinweis("Der Mandant hat noch kein Änderungsprotokoll.");
        else if (datei->fd < 0)
            hinweis("Das Änderungsprotokoll \"" + pfad + "\" kann nicht gelesen werden.");
        else
            hinweis("Das Änderungsprotokoll \"" + pfad + "\" ist keine gewöhnliche Datei.");
    } else {
        tProtokollleser leser(quelle, groesse);
        tProtokolleintrag e;
        tProtokollleser::tStand stand = tProtokollleser::tStand::Ende;
        while (!BerichtAbbrechen(prn)) {
            stand = leser.Naechster(e);
            if (stand != tProtokollleser::tStand::Eintrag)
                break;
            // The entries outside the period draw nothing; the clock may
            // have been set back, so the reading goes on to the end.
            prn.Zwischenstand();
            if (e.Zeit < ab || e.Zeit >= vor)
                continue;
            const std::vector<tProtokollfeld> felder = ProtokollFelder(e);
            // The entry's line and its first fields stay on one page.
            rahmen.SeitenwechselBei(4 + int(std::min<size_t>(felder.size(), 3)));
            prn.Text(15, 10, std::to_string(e.Nummer));
            prn.Text(25, 30, zeitText(e.Zeit));
            feld(55, 25, e.Benutzer);
            feld(80, 10, e.Version);
            prn.Text(90, 36, ansi(ProtokollartName(e.Art)));
            feld(126, 64 + QuerVersatz, ProtokollSatzText(e));
            rahmen.Zeilenende();
            for (const tProtokollfeld& f : felder) {
                rahmen.SeitenwechselBei(4);
                prn.Text(35, 28, f.Name);
                feld(63, 62 + halb, f.Vorher);
                feld(126 + halb, 64 + halb, f.Nachher);
                rahmen.Zeilenende();
            }
        }
        if (!BerichtAbbrechen(prn)) {
            const std::string stelle = std::to_string(leser.Stelle);
            switch (stand) {
            case tProtokollleser::tStand::Rest:
                hinweis("Am Ende steht ein unvollständiger Eintrag (" + std::to_string(leser.Rest) +
                        " Bytes ab Stelle " + stelle + ").");
                break;
            case tProtokollleser::tStand::Beschaedigt:
                hinweis(leser.Befund);
                hinweis("Was danach steht, kann nicht gelesen werden.");
                break;
            case tProtokollleser::tStand::Unlesbar:
                hinweis("Das Protokoll kann ab Stelle " + stelle + " nicht gelesen werden.");
                break;
            case tProtokollleser::tStand::Eintrag:
            case tProtokollleser::tStand::Ende: break;
            }
        }
    }

    if (prn.LinesLeft() > 8)
        rahmen.Linie();
    rahmen.Zeilenende();
    rahmen.Berichtsende();
}
