#include "accounting/Buchen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "accounting/Buchungsregel.h"
#include "accounting/Kontenspeicher.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "accounting/Nachbuchung.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"

using namespace satz;

namespace {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

// Keys of the accounts that KontoHolen has created, in order, so that a
// posting or a recalculation that fails can remove them again.
std::vector<std::string> angelegt;

int16_t kontoLesen(int ansicht, int32_t position)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (Kontenspeicher.Aktiv) {
        if (const uint8_t* satz = Kontenspeicher.Finden(position)) {
            std::memcpy(d.Puffer, satz, tKonto::Laenge);
            d.Position = position;
            return dmsOk;
        }
    }
    d.Position = position;
    int16_t r = Dms(dmsAktuell, d);
    if (r == dmsOk && Kontenspeicher.Aktiv)
        Kontenspeicher.Halten(position, d.Puffer);
    return r;
}

int16_t kontoSchreiben(int ansicht)
{
    tDmsDatei& d = KtoDatei[ansicht];
    if (Kontenspeicher.Aktiv) {
        if (uint8_t* satz = Kontenspeicher.Finden(d.Position)) {
            std::memcpy(satz, d.Puffer, tKonto::Laenge);
            return dmsOk;
        }
        Kontenspeicher.Halten(d.Position, d.Puffer);
        return dmsOk;
    }
    return Dms(dmsZurueckschreiben, d);
}

}  // namespace

void KopfErneuern()
{
    bool alt = ManPuffer[fm::KennwortVerfahren] == kennwortKeines &&
        std::any_of(ManPuffer + fm::Passwortfeld, ManPuffer + fm::Passwortfeld + fm::PasswortfeldLaenge,
                    [](uint8_t b) { return b != 0; });
    if (!alt)
        return;
    tMandant m = tMandant::Lesen(ManPuffer);
    if (KennwortErneuern(m, Verschluesselungsschluessel()))
        m.Schreiben(ManPuffer);
}

namespace {

int16_t kopfSchreiben()
{
    KopfErneuern();
    return Dms(dmsKopfSchreiben, ManDatei);
}

std::string text(const uint8_t* satz, int stelle, size_t laenge) { return leseText(satz + stelle, laenge); }

}  // namespace

size_t AngelegteKonten() { return angelegt.size(); }

void AngelegteVergessen() { angelegt.clear(); }

int16_t AngelegteEntfernen(size_t ab)
{
    if (angelegt.size() <= ab)
        return dmsOk;
    int16_t fehler = dmsOk;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    while (angelegt.size() > ab) {
        const std::string schluessel = angelegt.back();
        angelegt.pop_back();
        std::memset(d.Puffer, 0, tKonto::Laenge);
        std::memcpy(d.Puffer, schluessel.data(), std::min(schluessel.size(), size_t(tKonto::Laenge - 1)));
        int16_t r = Dms(dmsSuchen, d);
        if (r == dmsOk)
            r = Dms(dmsLoeschen, d);
        if (r != dmsOk && fehler == dmsOk)
            fehler = r;
    }
    if (int16_t r = KontenLaden(lademodus::Buchbar); r != dmsOk && fehler == dmsOk)
        fehler = r;
    return fehler;
}

void MwstBuchungBilden()
{
    const uint8_t* b = JouPuffer[JouHaupt];
    MwstBuchungAus(b, MwstRegelSuchen(text(b, fb::MwstCode, fb::MwstCodeLaenge)), JouPuffer[JouMwst]);
}

int32_t KontoHolen(const std::string& nummer)
{
    if (Kontenspeicher.Aktiv) {
        if (KontoNachNummer(nummer) >= 0)
            return Kontentabelle.Position;
    } else if (KontoLaden(KtoHaupt, nummer) >= 0) {
        return KtoDatei[KtoHaupt].Ergebnis == dmsOk ? Kontentabelle.Position : -1;
    }
    const tKontoSatz satz = FehlendesKonto(nummer);
    std::memcpy(KtoPuffer[KtoHaupt], satz.data(), satz.size());
    if (Dms(dmsEinfuegen, KtoDatei[KtoHaupt]) != dmsOk)
        return -1;
    angelegt.push_back(tKonto::Lesen(satz.data()).Schluessel());
    // The records behind the new one have moved on disk; what is held
    // moves with them.
    if (Kontenspeicher.Aktiv)
        Kontenspeicher.Einschieben(KtoDatei[KtoHaupt].Position, satz.data());
    if (KontenLaden(lademodus::Buchbar) != dmsOk)
        return -1;
    if (KontoNachNummer(nummer) < 0) {
        DmsFehler = dmsFehlerNichtGefunden;
        return -1;
    }
    return Kontentabelle.Position;
}

int16_t Buchen(int s)
{
    // A posting is whole or not at all: when a read or a write fails, every
    // record it has written gets its old bytes back (the one whose write
    // failed too, as part of it may have landed), the accounts it created
    // go again, and the header buffer and Sammelrest are as before.
    const size_t angelegtVorher = angelegt.size();
    const double sammelrestVorher = Sammelrest;
    std::array<uint8_t, tMandant::Laenge> kopfVorher;
    std::memcpy(kopfVorher.data(), ManPuffer, kopfVorher.size());
    struct Geschrieben {
        int ansicht;
        int32_t position;
        tKontoSatz vorher;
    };
    std::vector<Geschrieben> geschrieben;
    bool kopfGeschrieben = false;
    auto zuruecknehmen = [&](int16_t fehler) {
        for (auto it = geschrieben.rbegin(); it != geschrieben.rend(); ++it) {
            tDmsDatei& d = KtoDatei[it->ansicht];
            std::memcpy(d.Puffer, it->vorher.data(), tKonto::Laenge);
            d.Position = it->position;
            kontoSchreiben(it->ansicht);
        }
        std::memcpy(ManPuffer, kopfVorher.data(), kopfVorher.size());
        if (kopfGeschrieben)
            Dms(dmsKopfSchreiben, ManDatei);
        // During recalculation the run removes what it created.
        if (!Kontenspeicher.Aktiv)
            AngelegteEntfernen(angelegtVorher);
        Sammelrest = sammelrestVorher;
        DmsFehler = fehler;
        return fehler;
    };
    auto fehlerOder = [](int16_t ersatz) { return DmsFehler != dmsOk ? DmsFehler : ersatz; };

    // 1. The VAT part.
    MwstBuchungBilden();
    const uint8_t* b = JouPuffer[JouHaupt];
    const uint8_t* mb = JouPuffer[JouMwst];
    const double v = leseF64(mb + fb::Betrag);
    const std::string soll = text(b, fb::Soll, fb::KontoLaenge);
    const std::string haben = text(b, fb::Haben, fb::KontoLaenge);

    // 2. Both accounts, created when missing; their positions as the table
    // gives them after both (a new account moves the others).
    int32_t posSoll = KontoHolen(soll);
    if (posSoll < 0)
        return zuruecknehmen(fehlerOder(dmsFehlerSchreiben));
    const size_t nachSoll = angelegt.size();
    const int32_t posHaben = KontoHolen(haben);
    if (posHaben < 0)
        return zuruecknehmen(fehlerOder(dmsFehlerSchreiben));
    if (angelegt.size() != nachSoll) {
        // The credit account was made: the debit account may have moved.
        if (KontoNachNummer(soll) < 0)
            return zuruecknehmen(dmsFehlerNichtGefunden);
        posSoll = Kontentabelle.Position;
    }
    if (int16_t r = kontoLesen(KtoSoll, posSoll))
        return zuruecknehmen(r);
    uint8_t* kSoll = KtoPuffer[KtoSoll];
    // A booking with one account on both sides works on one record.
    const bool gleich = posSoll == posHaben;
    if (!gleich)
        if (int16_t r = kontoLesen(KtoHaben, posHaben))
            return zuruecknehmen(r);
    uint8_t* kHaben = gleich ? kSoll : KtoPuffer[KtoHaben];

    // 3. The VAT account.
    uint8_t* kMwst = KtoPuffer[KtoMwst];
    bool mwstGelesen = false;
    if (v != 0) {
        const std::string konto = Kontentabelle.MwstKonto;
        if (KontoNachNummer(konto) >= 0) {
            if (int16_t r = kontoLesen(KtoMwst, Kontentabelle.Position))
                return zuruecknehmen(r);
            mwstGelesen = true;
        }
    }
    auto vorher = [](int ansicht) {
        Geschrieben g{ansicht, KtoDatei[ansicht].Position, {}};
        std::memcpy(g.vorher.data(), KtoPuffer[ansicht], tKonto::Laenge);
        return g;
    };
    const Geschrieben vorherSoll = vorher(KtoSoll), vorherHaben = vorher(KtoHaben), vorherMwst = vorher(KtoMwst);

    // 4. to 7. and the counters of the header: the posting rule, with the
    // VAT part between the accounts of the derived VAT booking.
    tMwstBewegung bewegung;
    if (v != 0 && mwstGelesen)
        bewegung = {v, mb + fb::Soll, mb + fb::Haben};
    const double tag = SchluesselDatum(text(b, fb::Datum, fb::DatumLaenge));
    const int treffer = BuchungAnwenden(b, tag, s, {kSoll, kHaben, mwstGelesen ? kMwst : nullptr}, bewegung, ManPuffer);

    // The bound of the books (not while a recalculation posts: there only
    // the final balances count).
    if (!Kontenspeicher.Aktiv || Kontenspeicher.Grenze) {
        std::vector<const uint8_t*> konten = {kSoll, kHaben};
        if (treffer > 0)
            konten.push_back(kMwst);
        for (const uint8_t* k : konten)
            if (!BetragImRahmen(leseF64(k + fk::Saldo))) {
                GrenzKonto = text(k, fk::Nummer, fk::NummerLaenge);
                // The buffers as they were read.
                std::memcpy(kSoll, vorherSoll.vorher.data(), tKonto::Laenge);
                if (!gleich)
                    std::memcpy(kHaben, vorherHaben.vorher.data(), tKonto::Laenge);
                if (mwstGelesen)
                    std::memcpy(kMwst, vorherMwst.vorher.data(), tKonto::Laenge);
                return zuruecknehmen(buchenGrenze);
            }
    }

    // 8. Write back: the VAT account only when it took the part.
    geschrieben.push_back(vorherSoll);
    if (int16_t r = kontoSchreiben(KtoSoll))
        return zuruecknehmen(r);
    if (!gleich) {
        geschrieben.push_back(vorherHaben);
        if (int16_t r = kontoSchreiben(KtoHaben))
            return zuruecknehmen(r);
    }
    if (treffer == 2) {
        geschrieben.push_back(vorherMwst);
        if (int16_t r = kontoSchreiben(KtoMwst))
            return zuruecknehmen(r);
    }

    // 9. The header.
    if (!Kontenspeicher.Aktiv) {
        kopfGeschrieben = true;
        if (int16_t r = kopfSchreiben())
            return zuruecknehmen(r);
    }
    DmsFehler = dmsOk;
    return dmsOk;
}

std::string GrenzKonto;

std::string GrenzMeldung(const std::string& konto)
{
    return std::string(konto.empty() ? "Der Saldo des Sammelkontos"
                                     : "Der Saldo des Kontos \"" + AnsiNachUtf8(konto) + "\"") +
        " läge ausserhalb von ±" + BetragGrenzeText + ".";
}
