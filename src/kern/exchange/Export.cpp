#include "exchange/Export.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "accounting/Betraege.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "common/Betrag.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "exchange/Mandantkopie.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"
#include "records/Satzarten.h"
#include "reports/Kontenliste.h"

namespace k = feld::konto;

namespace {

constexpr int32_t L = tKonto::Laenge;
// The five amounts of an account record, in the order of the accumulators.
constexpr int betragsfelder[5] = {k::Bestand, k::Saldo, k::Vorjahr, k::Budget, k::BudgetZukunft};

// The exported amount pairs: the index of the amount, the column names.
struct tSpalte {
    bool tExportFelder::*gewaehlt;
    int betrag;
    const char* name;
};
// ExportKopf and ExportZeile both walk this table, so names and amounts stay in step. Index 0, the
// opening balance, has no column.
constexpr tSpalte spalten[4] = {{&tExportFelder::Saldo, 1, "Betrag"},
                                {&tExportFelder::Vorjahr, 2, "BetragVJ"},
                                {&tExportFelder::Budget, 3, "Budget"},
                                {&tExportFelder::Zukunft, 4, "Budget-Zukunft"}};

std::string dmsMeldung(int16_t code, const std::string& datei) { return DmsMeldung(code, datei); }

// The text file: written in blocks into a new file beside the target
// ("NAME-neu"), which replaces the target only when it is complete and on
// disk. A target that is a symbolic link is replaced where the link
// points.
class tTextdatei {
public:
    ~tTextdatei()
    {
        if (fd_ >= 0)
            dateiSys.close(fd_);
        if (!neu_.empty())
            dateiSys.unlink(neu_.c_str());
    }
    // Makes the new file; false with the message when the target is no
    // regular file or nothing can be made beside it.
    bool Anlegen(const std::string& pfad, std::string& meldung)
    {
        ziel_ = pfad;
        char echt[PATH_MAX];
        struct stat st {};
        if (dateiSys.lstat(pfad.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && dateiSys.realpath(pfad.c_str(), echt))
            ziel_ = echt;
        mode_t rechte = NeueDateiRechte(ziel_);
        std::optional<gid_t> gruppe;
        if (dateiSys.stat(ziel_.c_str(), &st) == 0) {
            if (const std::string art = KeineGewoehnlicheDatei(st.st_mode); !art.empty()) {
                meldung = "Die Datei \"" + pfad + "\" " + art + " Der Export schreibt nur in gewöhnliche Dateien.";
                return false;
            }
            rechte = ErsatzRechte(st.st_mode);
            gruppe = st.st_gid;
        }
        const std::string neu = ziel_ + "-neu";
        fd_ = dateiSys.open(neu.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, rechte);
        struct stat n {};
        if (fd_ >= 0)
            neu_ = neu;
        if (fd_ < 0 || dateiSys.fstat(fd_, &n) != 0 || !S_ISREG(n.st_mode)) {
            meldung = "Die Datei \"" + pfad + "\" kann nicht angelegt werden.";
            return false;
        }
        if (gruppe && *gruppe != n.st_gid)
            dateiSys.fchown(fd_, uid_t(-1), *gruppe);
        dateiSys.fchmod(fd_, rechte);  // should it fail, the umask's tighter rights stay
        return true;
    }
    bool Zeile(const std::string& zeile)
    {
        puffer_ += zeile;
        puffer_ += "\r\n";
        return puffer_.size() < (size_t(1) << 16) || leeren();
    }
    // Writes what is left, flushes, closes and puts the file in the
    // target's place.
    bool Uebernehmen()
    {
        // Some file systems tell of a full disk only at the flush or the
        // close.
        bool ok = leeren() && (dateiSys.fdatasync(fd_) == 0 || gescheitert());
        const int fd = fd_;
        fd_ = -1;
        ok = (dateiSys.close(fd) == 0 || gescheitert()) && ok;
        if (!ok || dateiSys.rename(neu_.c_str(), ziel_.c_str()) != 0)
            return false;
        neu_.clear();
        OrdnerSichern(ziel_);  // should it fail, only the name waits in the system's cache
        return true;
    }
    // A write failed because the disk is full.
    bool Voll() const { return voll_; }

private:
    bool leeren()
    {
        if (!GanzSchreiben(fd_, puffer_.data(), int64_t(puffer_.size()), stelle_))
            return gescheitert();
        stelle_ += int64_t(puffer_.size());
        puffer_.clear();
        return true;
    }
    bool gescheitert()
    {
        voll_ = voll_ || PlatzFehlt(errno);
        return false;
    }
    int fd_ = -1;
    int64_t stelle_ = 0;
    bool voll_ = false;
    std::string ziel_, neu_;
    std::string puffer_;
};

// A character that cannot be seen: the controls of Windows-1252 and the
// soft hyphen.
bool unsichtbar(uint8_t c) { return c < 0x20 || c == 0x7F || c == 0xAD; }

}  // namespace

std::string ExportZahl(double wert)
{
    // To the cent first: a balance that sums to zero in binary may leave a
    // residue of 1e-13, which is no amount.
    wert = Runden(wert, 0.01);
    if (wert == 0)
        return "0";
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::general, 15);
    std::string t(puffer, r.ptr);
    if (Dezimaltrenner != '.')
        for (char& c : t)
            if (c == '.')
                c = Dezimaltrenner;
    return t;
}

std::string ExportTrennerFehler(const tExportFelder& f)
{
    if (f.Tab)
        return {};
    const std::string& t = f.Trenner;
    if (t.empty())
        return "Das Trennzeichen ist leer: Es muss aus einem oder mehreren sichtbaren Zeichen bestehen.";
    bool sichtbar = false;
    for (char c : t) {
        const auto b = uint8_t(c);
        if (unsichtbar(b))
            return "Das Trennzeichen darf keinen Zeilenumbruch, keinen Tabulator und kein anderes unsichtbares "
                   "Zeichen enthalten (einen Tabulator gibt die Wahl \"Tab\").";
        if (c == Dezimaltrenner)
            return "Das Trennzeichen darf das Dezimalzeichen \"" + std::string(1, Dezimaltrenner) +
                "\" nicht enthalten: Es trennte die Beträge.";
        sichtbar = sichtbar || (b != ' ' && b != 0xA0);
    }
    if (!sichtbar)
        return "Das Trennzeichen darf nicht nur aus Leerzeichen bestehen: Es muss sichtbar sein.";
    return {};
}

std::string ExportKopf(const tExportFelder& f)
{
    const std::string t = f.Trennzeichen();
    std::string zeile = "KtoNr" + t + "Bezeichnung";
    for (const tSpalte& s : spalten)
        if (f.*s.gewaehlt)
            zeile += t + s.name + "-S" + t + s.name + "-H";
    return zeile;
}

std::string ExportZeile(const tExportFelder& f, const std::string& nummer, const std::string& bezeichnung,
                        const tExportBetraege& b)
{
    const std::string t = f.Trennzeichen();
    std::string zeile = nummer + t + bezeichnung;
    for (const tSpalte& s : spalten)
        if (f.*s.gewaehlt)
            zeile += t + ExportZahl(b.Soll[s.betrag]) + t + ExportZahl(b.Haben[s.betrag]);
    return zeile;
}

int16_t KlassierungenSummieren(tKlassensummen& summen)
{
    summen.clear();
    const tKontentabelle& t = Kontentabelle;
    tDmsDatei& sicht = KtoDatei[KtoSoll];
    std::vector<uint8_t> konto(L);
    for (int32_t z = 1; z <= t.Anzahl; ++z) {
        const std::string& klasse = t.Zellen[size_t(z)][4];
        const unsigned char art = klasse.empty() ? 0 : uint8_t(klasse[0]);
        if (art > kontoart::KlasseB)
            break;
        if (art != kontoart::KlasseA && art != kontoart::KlasseB)
            continue;
        const int32_t stelle = t.Positionen[size_t(z)];
        if (DmsSaetzeLesen(sicht, stelle, sicht.Puffer, 1) != 1)
            return DmsFehler != dmsOk ? DmsFehler : int16_t(dmsFehlerLesen);
        double summe[5] = {0, 0, 0, 0, 0};
        const std::string muster = "." + t.Zellen[size_t(z)][0];
        for (int32_t m = 1; m <= t.Anzahl; ++m) {
            const std::string& c = t.Zellen[size_t(m)][4];
            if (c.size() < 3 || (c[0] != kontoart::Konto2 && c[0] != kontoart::Konto3) || c[2] != kontotyp::Normal)
                continue;
            const size_t p = t.Zellen[size_t(m)][0].find(muster);
            if (p == std::string::npos || p < 3)
                continue;
            if (DmsSaetzeLesen(sicht, t.Positionen[size_t(m)], konto.data(), 1) != 1)
                return DmsFehler != dmsOk ? DmsFehler : int16_t(dmsFehlerLesen);
            for (int i = 0; i < 5; ++i)
                summe[i] += satz::leseF64(konto.data() + betragsfelder[i]);
        }
        for (int i = 0; i < 5; ++i)
            summen[stelle][size_t(i)] = summe[i];
        if (sicht.NurLesen)
            continue;
        for (int i = 0; i < 5; ++i)
            satz::schreibeF64(sicht.Puffer + betragsfelder[i], summe[i]);
        sicht.Position = stelle;
        if (int16_t r = Dms(dmsZurueckschreiben, sicht))
            return r;
    }
    return dmsOk;
}

tExportErgebnis KontenExportieren(const std::string& ziel, const tExportFelder& f)
{
    tExportErgebnis e;
    if (!MandantOffen()) {
        e.Fehler = -1;
        e.Meldung = "Kein Mandant geöffnet.";
        return e;
    }
    if (std::string t = ExportTrennerFehler(f); !t.empty()) {
        e.Fehler = -1;
        e.Meldung = t;
        return e;
    }
    // For the holder of the client one read: the figures of one moment.
    const tMandantVorgang lesen(false);
    tDmsDatei& d = KtoDatei[KtoHaupt];
    // zeigen: the message is not shown yet.
    auto dmsFehlschlag = [&](int16_t r, bool zeigen = true) {
        Dms(dmsSichern, d);
        FortschrittSchliessen();
        e.Fehler = r;
        e.Meldung = dmsMeldung(r, d.Dateiname);
        if (zeigen)
            Boxen().Fehler(e.Meldung);
        DmsFehler = dmsOk;
        return e;
    };
    if (int16_t r = Dms(dmsGroesse, d))
        return dmsFehlschlag(r);
    FortschrittStarten("Exportieren", d.Dateigroesse, false);
    // The text file is made before anything is computed: a target that
    // cannot be written is refused before a group record is written back.
    tTextdatei text;
    auto textFehlschlag = [&](const std::string& meldung) {
        Dms(dmsSichern, d);
        DmsFehler = dmsOk;
        FortschrittSchliessen();
        e.Fehler = -1;
        e.Meldung = meldung;
        return e;
    };
    if (std::string meldung; !text.Anlegen(ziel, meldung))
        return textFehlschlag(meldung);
    FortschrittStatus("Konten laden");
    if (int16_t r = KontenLaden(lademodus::MitKlassen))
        return dmsFehlschlag(r);
    FortschrittStatus("Berechnen");
    tKlassensummen klassen;
    if (int16_t r = KlassierungenSummieren(klassen))
        return dmsFehlschlag(r);

    const auto schreibfehler = [&] {
        return text.Voll() ? PlatzMeldung(ziel) : "Fehler beim Schreiben der Datei \"" + ziel + "\"";
    };
    FortschrittStatus("Schreiben");
    if (!text.Zeile(ExportKopf(f)))
        return textFehlschlag(schreibfehler());

    tKontenleser leser;
    tKonto konto;
    int32_t stelle = 0;
    while (leser.Naechster(konto, stelle)) {
        if (uint8_t(konto.Kontoart) > kontoart::KlasseB)
            break;
        tExportBetraege b;
        if (IstGruppe(konto.Kontotyp)) {
            // A member that cannot be read is shown there: the export is
            // not whole.
            if (GruppensummenBilden(konto, stelle) == dmsFehlerLesen)
                return dmsFehlschlag(dmsFehlerLesen, false);
            const tBetrType* summen[5] = {cBetrE, cBetrag, cBetrVJ, cBetrB, cBetrBZ};
            for (int i = 0; i < 5; ++i) {
                b.Soll[i] = summen[i]->Soll;
                b.Haben[i] = summen[i]->Haben;
            }
        } else {
            double betraege[5] = {konto.Bestand, konto.Saldo, konto.Vorjahr, konto.Budget, konto.BudgetZukunft};
            if (const auto k = klassen.find(stelle); k != klassen.end())
                for (int i = 0; i < 5; ++i)
                    betraege[i] = k->second[size_t(i)];
            for (int i = 0; i < 5; ++i) {
                tBetrType t;
                t.Addieren(betraege[i]);
                b.Soll[i] = t.Soll;
                b.Haben[i] = t.Haben;
            }
        }
        if (!text.Zeile(ExportZeile(f, konto.Nummer, KontoBezeichnung(konto.Bezeichnung1, konto.Bezeichnung2), b)))
            return textFehlschlag(schreibfehler());
        ++e.Zeilen;
        FortschrittSetzen(stelle);
    }
    // A record that cannot be read ends the walk: the export is not whole.
    if (leser.Fehler())
        return dmsFehlschlag(dmsFehlerLesen);
    leser.Beenden();
    if (!text.Uebernehmen())
        return textFehlschlag(schreibfehler());
    // The group and classification records written back.
    if (int16_t r = Dms(dmsSichern, d)) {
        Boxen().Fehler(dmsMeldung(r, d.Dateiname));
        e.Fehler = r;
    }
    DmsFehler = dmsOk;
    e.Meldung = "Export beendet";
    FortschrittFertig(e.Meldung);
    return e;
}
