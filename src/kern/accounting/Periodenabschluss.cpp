/*
 * Answers whether a change would touch the closed period, and moves the lock date forward. The
 * rules read that date afresh from the header in ManPuffer, so a new lock counts as soon as the
 * buffer holds it. A rule ends in erlaubt or abgelehnt, which set DmsFehler, and a refusal also
 * leaves its text in befund. The account and VAT code rules may have to walk the closed bookings
 * through gesperrteBuchung, while the others decide from the records and the header alone.
 * PeriodeAbschliessen enters the change in the log, writes and flushes the header, and then
 * settles the log entry.
 */
#include "accounting/Periodenabschluss.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Dms.h"
#include "records/Satzarten.h"

using namespace satz;

namespace {

// Set by a refusal and not cleared by erlaubt, so it is meaningful only right after a rule has
// returned periodeAbgeschlossen. PeriodeBefund hands out a reference to it, so the next refusal
// changes the text a caller still holds.
std::string befund;

int16_t abgelehnt(std::string text)
{
    befund = std::move(text);
    DmsFehler = periodeAbgeschlossen;
    return periodeAbgeschlossen;
}

// Resets DmsFehler as well, so that a code from an earlier call does not look like the result of
// this check.
int16_t erlaubt()
{
    DmsFehler = dmsOk;
    return dmsOk;
}

// "Die Periode bis 31.03.2027 ist abgeschlossen; " and what it forbids.
std::string gesperrt(const std::string& was)
{
    return "Die Periode bis " + DatumText(Periodenabschluss()) + " ist abgeschlossen; " + was;
}

std::string zitat(const std::string& ansi) { return AnsiNachUtf8(ansi); }

double buchungstag(const uint8_t* b)
{
    return SchluesselDatum(leseText(b + feld::buchung::Datum, feld::buchung::DatumLaenge));
}

// Walks the bookings of the closed period (the journal is in date order:
// with four-digit years the walk ends at the first open day) until passt
// finds one. 1: found, 0: none, -1: the journal could not be read.
int gesperrteBuchung(const std::function<bool(const uint8_t*)>& passt)
{
    constexpr int32_t block = 1024;
    constexpr int32_t L = tBuchung::Laenge;
    std::vector<uint8_t> saetze(size_t(block) * L);
    // stelle is a byte offset into the journal while n counts records, hence the step of n * L at
    // the end of the loop.
    for (int64_t stelle = 0;;) {
        const int32_t n = DmsSaetzeLesen(JouDatei[JouHaupt], stelle, saetze.data(), block);
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* b = saetze.data() + size_t(i) * L;
            if (!PeriodeGesperrt(buchungstag(b))) {
                // With shorter dates one open booking does not prove that the later ones are open
                // too, so it is only skipped and the walk goes on to the journal's end.
                if (Datumsbreite == 8)
                    return 0;
                continue;
            }
            if (passt(b))
                return 1;
        }
        stelle += int64_t(n) * L;
    }
}

// A journal that cannot be read must not pass for one without closed bookings: the rule fails with
// the read error, and befund stays untouched.
int16_t lesefehler()
{
    DmsFehler = dmsFehlerLesen;
    return dmsFehlerLesen;
}

}  // namespace

double Periodenabschluss()
{
    // Without an open client there is no lock, so PeriodeGesperrt is false for any day.
    if (!MandantOffen())
        return 0;
    return leseF64(ManPuffer + feld::mandant::Periodenabschluss);
}

bool PeriodeGesperrt(double tag)
{
    const double bis = Periodenabschluss();
    // Both sides lose their time of day, so the lock day is closed to its end: with a lock at 100,
    // 100.75 is closed and 101.0 is open. The test for bis > 0 keeps days of 0 or below open when
    // there is no lock.
    return bis > 0 && std::floor(tag) <= std::floor(bis);
}

double ErsterOffenerTag()
{
    const double bis = Periodenabschluss();
    return bis > 0 ? std::floor(bis) + 1 : 0;
}

const std::string& PeriodeBefund() { return befund; }

int16_t BuchungPeriodePruefen(const uint8_t* alt, const uint8_t* neu)
{
    // Both dates count, because a change can move a booking out of the closed period as well as
    // into it.
    if ((alt && PeriodeGesperrt(buchungstag(alt))) || (neu && PeriodeGesperrt(buchungstag(neu))))
        return abgelehnt(gesperrt("Buchungen bis zu diesem Tag können nicht mehr erfasst, geändert oder gelöscht "
                                  "werden. Eine Buchung darin wird mit „Stornieren“ in der offenen Periode "
                                  "berichtigt."));
    return erlaubt();
}

std::string StornoSchluessel(const std::string& schluessel, int breite)
{
    // An open booking's key is returned as it is; breite matters only for the key built from the
    // first open day.
    if (!PeriodeGesperrt(SchluesselDatum(schluessel)))
        return schluessel;
    return Schluesseldatum(ErsterOffenerTag(), breite);
}

int16_t BestandPeriodePruefen(const uint8_t* alt, const uint8_t* neu)
{
    // The new record decides the kind, and the old one does so only for a deletion.
    const uint8_t* satz = neu ? neu : alt;
    if (!satz || satz[feld::konto::Kontoart] > kontoart::KontoBis)
        return erlaubt();
    // A missing side counts as balance 0. Creating or deleting an account with an opening balance
    // of 0 therefore passes, while creating one with 500 is refused once the opening day is
    // closed.
    const double vorher = alt ? leseF64(alt + feld::konto::Bestand) : 0.0;
    const double nachher = neu ? leseF64(neu + feld::konto::Bestand) : 0.0;
    if (IstNull(vorher - nachher) || !PeriodeGesperrt(tMandant::Lesen(ManPuffer).Eroeffnungsdatum))
        return erlaubt();
    return abgelehnt(gesperrt("der Eröffnungsbestand des Kontos " +
                              zitat(leseText(satz + feld::konto::Nummer, feld::konto::NummerLaenge)) +
                              " kann nicht mehr geändert werden."));
}

int16_t EroeffnungPeriodePruefen(double alt, double neu)
{
    // Only whole days are compared, so a change in the time of day alone passes even inside the
    // closed period.
    if (std::floor(alt) == std::floor(neu) || (!PeriodeGesperrt(alt) && !PeriodeGesperrt(neu)))
        return erlaubt();
    return abgelehnt(gesperrt("das Eröffnungsdatum kann nicht in die Periode oder aus ihr heraus verschoben "
                              "werden."));
}

int16_t KontoPeriodePruefen(const uint8_t* alt, const uint8_t* neu)
{
    if (!alt || alt[feld::konto::Kontoart] > kontoart::KontoBis || Periodenabschluss() <= 0)
        return erlaubt();
    namespace k = feld::konto;
    namespace b = feld::buchung;
    const std::string nummer = leseText(alt + k::Nummer, k::NummerLaenge);
    // The comparison runs from the start of the record to the end of the number, so the bytes
    // ahead of the number count too. If they agree, the journal need not be read.
    if (neu && leseText(neu, k::Nummer + k::NummerLaenge) == leseText(alt, k::Nummer + k::NummerLaenge))
        return erlaubt();
    const int r = gesperrteBuchung([&nummer](const uint8_t* s) {
        return leseText(s + b::Soll, b::KontoLaenge) == nummer || leseText(s + b::Haben, b::KontoLaenge) == nummer;
    });
    if (r < 0)
        return lesefehler();
    if (r == 0)
        return erlaubt();
    return abgelehnt(gesperrt("das Konto " + zitat(nummer) + " hat Buchungen darin und kann weder gelöscht werden " +
                              "noch eine andere Nummer bekommen."));
}

int16_t MwstPeriodePruefen(const uint8_t* alt, const uint8_t* neu)
{
    if (!alt || alt[feld::mwst::Kontoart] != kontoart::MwstCode || Periodenabschluss() <= 0)
        return erlaubt();
    const tMwstCode vorher = tMwstCode::Lesen(alt);
    if (neu) {
        const tMwstCode nachher = tMwstCode::Lesen(neu);
        // A change to any other field passes here without a walk through the journal.
        if (nachher.Code == vorher.Code && nachher.MwstTyp == vorher.MwstTyp && nachher.Konto == vorher.Konto &&
            nachher.Satz == vorher.Satz)
            return erlaubt();
    }
    namespace b = feld::buchung;
    // The search uses the old code, since that is the one the existing bookings carry.
    const int r = gesperrteBuchung(
        [&vorher](const uint8_t* s) { return leseText(s + b::MwstCode, b::MwstCodeLaenge) == vorher.Code; });
    if (r < 0)
        return lesefehler();
    if (r == 0)
        return erlaubt();
    return abgelehnt(gesperrt("der Mwst-Code " + zitat(vorher.Code) +
                              " wird von Buchungen darin verwendet: Er bleibt mit Satz, Art und Konto, wie er "
                              "ist. Ein neuer Satz braucht einen neuen Code."));
}

int16_t StammsatzPeriodePruefen(const uint8_t* alt, const uint8_t* neu)
{
    const uint8_t* satz = neu ? neu : alt;
    if (!satz)
        return erlaubt();
    if (satz[feld::konto::Kontoart] == kontoart::MwstCode)
        return MwstPeriodePruefen(alt, neu);
    // The balance rule comes first because it needs no journal, whereas the account rule may read
    // the whole closed period.
    if (int16_t r = BestandPeriodePruefen(alt, neu))
        return r;
    return KontoPeriodePruefen(alt, neu);
}

double LetztesQuartalsende(double heute)
{
    int jahr = 0, monat = 0, tag = 0;
    if (!DatumDekodieren(heute, jahr, monat, tag))
        return 0;
    // Integer division gives the last month of the quarter before: May gives 4 / 3 * 3 = 3, so
    // 31.03. January to March give 0, which means 31.12. of the year before. On 31.03. itself the
    // result is still 31.12., as that quarter has not ended before the day.
    const int letzterMonat = (monat - 1) / 3 * 3;
    if (letzterMonat == 0)
        return jahr > 1 ? DatumKodieren(jahr - 1, 12, 31) : 0;
    return DatumKodieren(jahr, letzterMonat, Monatstage(jahr, letzterMonat));
}

int16_t PeriodeAbschliessbar(double bis)
{
    int jahr = 0, monat = 0, tag = 0;
    if (!DatumDekodieren(bis, jahr, monat, tag))
        return abgelehnt("Das Datum des Abschlusses ist kein gültiges Datum.");
    // The present lock date itself is refused too, so a lock cannot be repeated for the same day.
    if (Periodenabschluss() > 0 && std::floor(bis) <= std::floor(Periodenabschluss()))
        return abgelehnt("Die Periode bis " + DatumText(Periodenabschluss()) +
                         " ist schon abgeschlossen; ein Abschluss geht nur vorwärts, über diesen Tag hinaus.");
    return erlaubt();
}

int16_t PeriodeAbschliessen(double bis)
{
    if (int16_t r = NurLesenAbweisen())
        return r;
    const tMandantVorgang schreiben(true);
    if (!schreiben.Ok())
        return DmsFehler;
    if (int16_t r = PeriodeAbschliessbar(bis))
        return r;
    bis = std::floor(bis);
    tMandant m = tMandant::Lesen(ManPuffer);
    m.Periodenabschluss = bis;
    tProtokolleintrag e;
    e.Art = protokollart::PeriodeAbgeschlossen;
    e.Datei = tProtokolldatei::Kopf;
    e.Stelle = 0;
    e.Vorher.assign(ManPuffer, ManPuffer + tMandant::Laenge);
    e.Nachher.resize(tMandant::Laenge);
    // The logged image after the change has the new date but still the earlier Abschlusskette,
    // because the chain value that belongs there exists only once this entry has been written.
    m.Schreiben(e.Nachher.data());
    // The header is still unchanged here, so a failure needs nothing undone.
    if (int16_t r = ProtokollEintragen(std::move(e)))
        return r;
    // The header as the log left it (a repair after a kill may have
    // brought its fields up).
    const std::vector<uint8_t> alt(ManPuffer, ManPuffer + tMandant::Laenge);
    m = tMandant::Lesen(ManPuffer);
    m.Periodenabschluss = bis;
    // The lock's own entry is the log's last now: its chain value seals
    // every change up to the lock and the lock itself.
    const tKette kette = ProtokollKette();
    std::memcpy(m.Abschlusskette.data(), kette.data(), m.Abschlusskette.size());
    int16_t r = MandantKopfSchreiben(m);
    // The flush belongs to the step: a header that was written but could not be flushed is taken
    // back as well.
    if (r == dmsOk)
        r = Dms(dmsSichern, ManDatei);
    if (r != dmsOk) {
        // The buffer is restored before the header is written back from it. The first error is
        // kept in r and put into DmsFehler last, since the calls in between may set their own
        // code.
        std::memcpy(ManPuffer, alt.data(), alt.size());
        Dms(dmsKopfSchreiben, ManDatei);
        ProtokollNichtAusgefuehrt();
        DmsFehler = r;
        return r;
    }
    ProtokollAusgefuehrt();
    DmsFehler = dmsOk;
    return dmsOk;
}

std::string AbschlussCode(const std::array<uint8_t, 8>& kette)
{
    std::string code;
    char ziffern[3];
    for (size_t i = 0; i < kette.size(); ++i) {
        // A hyphen goes before bytes 2, 4 and 6, so there is none at either end. Each byte gives
        // two digits, 10 becoming "0A", which keeps the code at a fixed length.
        if (i > 0 && i % 2 == 0)
            code += '-';
        std::snprintf(ziffern, sizeof ziffern, "%02X", kette[i]);
        code += ziffern;
    }
    return code;
}

std::string AbschlussZeile()
{
    if (Periodenabschluss() <= 0)
        return {};
    return "Periode abgeschlossen bis " + DatumText(Periodenabschluss()) + ", Code " +
        AbschlussCode(tMandant::Lesen(ManPuffer).Abschlusskette);
}
