#include "exchange/Export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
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
constexpr tSpalte spalten[4] = {{&tExportFelder::Saldo, 1, "Betrag"},
                                {&tExportFelder::Vorjahr, 2, "BetragVJ"},
                                {&tExportFelder::Budget, 3, "Budget"},
                                {&tExportFelder::Zukunft, 4, "Budget-Zukunft"}};

std::string dmsMeldung(int16_t code, const std::string& datei) { return DmsMeldung(code, datei); }

// The text file, written in blocks through the copy's system calls.
class tTextdatei {
public:
    ~tTextdatei()
    {
        if (fd_ >= 0)
            kopierSys.close(fd_);
    }
    bool Anlegen(const std::string& pfad)
    {
        fd_ = kopierSys.open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }
    bool Zeile(const std::string& zeile)
    {
        puffer_ += zeile;
        puffer_ += "\r\n";
        return puffer_.size() < (size_t(1) << 16) || leeren();
    }
    // Writes what is left, flushes and closes.
    bool Schliessen()
    {
        const bool ok = leeren() && kopierSys.fdatasync(fd_) == 0;
        const int fd = fd_;
        fd_ = -1;
        return kopierSys.close(fd) == 0 && ok;
    }

private:
    bool leeren()
    {
        const char* p = puffer_.data();
        size_t n = puffer_.size();
        while (n > 0) {
            const ssize_t r = kopierSys.write(fd_, p, n);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        puffer_.clear();
        return true;
    }
    int fd_ = -1;
    std::string puffer_;
};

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

int16_t KlassierungenSummieren()
{
    const tKontentabelle& t = Kontentabelle;
    tDmsDatei& sicht = KtoDatei[KtoSoll];
    std::vector<uint8_t> konto(L);
    for (int32_t z = 1; z <= t.Anzahl; ++z) {
        const std::string& klasse = t.Zellen[size_t(z)][4];
        const unsigned char art = klasse.empty() ? 0 : uint8_t(klasse[0]);
        if (art > 'B')
            break;
        if (art != 'A' && art != 'B')
            continue;
        const int32_t stelle = t.Positionen[size_t(z)];
        if (DmsSaetzeLesen(sicht, stelle, sicht.Puffer, 1) != 1)
            return DmsFehler != dmsOk ? DmsFehler : int16_t(dmsFehlerLesen);
        double summe[5] = {0, 0, 0, 0, 0};
        const std::string muster = "." + t.Zellen[size_t(z)][0];
        for (int32_t m = 1; m <= t.Anzahl; ++m) {
            const std::string& c = t.Zellen[size_t(m)][4];
            if (c.size() < 3 || (c[0] != '2' && c[0] != '3') || c[2] != '1')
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
    tDmsDatei& d = KtoDatei[KtoHaupt];
    auto dmsFehlschlag = [&](int16_t r) {
        Dms(dmsSichern, d);
        FortschrittSchliessen();
        e.Fehler = r;
        e.Meldung = dmsMeldung(r, d.Dateiname);
        Boxen().Fehler(e.Meldung);
        DmsFehler = dmsOk;
        return e;
    };
    if (int16_t r = Dms(dmsGroesse, d))
        return dmsFehlschlag(r);
    FortschrittStarten("Exportieren", d.Dateigroesse, false);
    FortschrittStatus("Konten laden");
    if (int16_t r = KontenLaden('A'))
        return dmsFehlschlag(r);
    FortschrittStatus("Berechnen");
    if (int16_t r = KlassierungenSummieren())
        return dmsFehlschlag(r);

    tTextdatei text;
    auto textFehlschlag = [&](const std::string& meldung) {
        Dms(dmsSichern, d);
        DmsFehler = dmsOk;
        FortschrittSchliessen();
        e.Fehler = -1;
        e.Meldung = meldung;
        return e;
    };
    if (!text.Anlegen(ziel))
        return textFehlschlag("Die Datei \"" + ziel + "\" kann nicht angelegt werden.");
    const std::string schreibfehler = "Fehler beim Schreiben der Datei \"" + ziel + "\"";
    FortschrittStatus("Schreiben");
    if (!text.Zeile(ExportKopf(f)))
        return textFehlschlag(schreibfehler);

    tKontenleser leser;
    tKonto konto;
    int32_t stelle = 0;
    while (leser.Naechster(konto, stelle)) {
        if (uint8_t(konto.Kontoart) >= 'C')
            break;
        tExportBetraege b;
        if (IstGruppe(konto.Kontotyp)) {
            GruppensummenBilden(konto, stelle);
            const tBetrType* summen[5] = {cBetrE, cBetrag, cBetrVJ, cBetrB, cBetrBZ};
            for (int i = 0; i < 5; ++i) {
                b.Soll[i] = summen[i]->Soll;
                b.Haben[i] = summen[i]->Haben;
            }
        } else {
            const double betraege[5] = {konto.Bestand, konto.Saldo, konto.Vorjahr, konto.Budget, konto.BudgetZukunft};
            for (int i = 0; i < 5; ++i) {
                tBetrType t;
                t.Addieren(betraege[i]);
                b.Soll[i] = t.Soll;
                b.Haben[i] = t.Haben;
            }
        }
        if (!text.Zeile(ExportZeile(f, konto.Nummer, KontoBezeichnung(konto.Bezeichnung1, konto.Bezeichnung2), b)))
            return textFehlschlag(schreibfehler);
        ++e.Zeilen;
        FortschrittSetzen(stelle);
    }
    leser.Beenden();
    if (!text.Schliessen())
        return textFehlschlag(schreibfehler);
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
