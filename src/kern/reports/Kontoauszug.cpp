// The statements are printed one account after the other, each as if the
// journal were read for it alone: before every record the page is tested,
// a booking of the account before the from date moves only the balance,
// one in the period prints its lines. Reading the whole journal once per
// account would cost the journal times the chart of accounts; so the
// journal is read once, and every booking that matters to a selected
// account is put into that account's compartment (in memory up to a bound,
// beyond it in a scratch file). The statement of an account then reads
// its compartment only. Each entry
// carries the booking's place in the journal, so that the page tests of
// the records between two entries are made as well (they can only fire
// once: nothing is printed between them), and the pages come out as a
// statement that reads the whole journal would make them.
//
// A booking matters to an account when it names the account on a side
// that moves its balance, and for the first booking of the period that
// touches it at all (it prints the pending opening line). When the scratch
// file cannot be made or written, or only one account is selected, every
// statement reads the journal itself.
#include "reports/Kontoauszug.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Dateisystem.h"
#include "printing/Aufbereiter.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Journal.h"

namespace fb = feld::buchung;
using namespace satz;

size_t KontoauszugPuffergrenze = size_t(16) << 20;

namespace {

// An account of the selection: its row in the account table.
struct tGewaehlt {
    int32_t zeile = 0;
    std::string nummer;
};

// The entries of the selected accounts, one compartment per account. An
// entry is the booking's index in the journal and the fields a statement
// reads (number, amount, and the texts up to their ends), so that most
// entries take a third of a record. A compartment keeps its entries in
// blocks, a few per account within the bound, so that the memory is what
// the entries take plus at most one partly filled block per account. The
// blocks stay in memory up to KontoauszugPuffergrenze bytes in all; when
// that is reached, every compartment's entries so far go to a scratch file
// as its next chunk (chained on disk) and memory starts empty again.
class tAblage {
public:
    explicit tAblage(size_t faecher)
        : faecher_(faecher),
          block_(std::clamp<size_t>(KontoauszugPuffergrenze / std::max<size_t>(faecher, 1) / 4, MaxEintrag, 16384))
    {
    }
    ~tAblage()
    {
        if (fd_ >= 0)
            dateiSys.close(fd_);
        if (!name_.empty())
            dateiSys.unlink(name_.c_str());
    }
    tAblage(const tAblage&) = delete;
    tAblage& operator=(const tAblage&) = delete;

    bool Fehler() const { return fehler_; }

    void Anhaengen(size_t fach, int64_t index, const uint8_t* satz)
    {
        if (fehler_)
            return;
        tFach& fa = faecher_[fach];
        if (fa.bloecke.empty() || block_ - fa.bloecke.back().belegt < MaxEintrag) {
            if (imSpeicher_ + block_ > KontoauszugPuffergrenze && imSpeicher_ > 0) {
                auslagern();
                if (fehler_)
                    return;
            }
            fa.bloecke.push_back({std::make_unique<uint8_t[]>(block_), 0});
            imSpeicher_ += block_;
        }
        tBlock& b = fa.bloecke.back();
        uint8_t* e = b.daten.get() + b.belegt;
        const uint32_t i = uint32_t(index);
        std::memcpy(e, &i, 4);
        std::memcpy(e + 4, satz + fb::Nummer, 4);
        std::memcpy(e + 8, satz + fb::Betrag, 8);
        e += 16;
        for (const tTextfeld& f : Textfelder) {
            const uint8_t n = uint8_t(Feldtext(satz + f.stelle, f.laenge).size());
            *e++ = n;
            std::memcpy(e, satz + f.stelle, n);
            e += n;
        }
        b.belegt = size_t(e - b.daten.get());
    }

    // Hands the entries of a compartment to f(index, satz) in the order
    // they came, the record rebuilt with the fields a statement reads,
    // until f returns false. False when the file cannot be read.
    template <class F> bool Lesen(size_t fach, F f)
    {
        const tFach& fa = faecher_[fach];
        uint8_t satz[tBuchung::Laenge];
        std::vector<uint8_t> stueck;
        for (tStueck st = fa.erstes; st.groesse > 0;) {
            stueck.resize(Kopf + st.groesse);
            if (!lesen(stueck.data(), stueck.size(), st.stelle))
                return false;
            if (!eintraegeGeben(stueck.data() + Kopf, stueck.data() + stueck.size(), satz, f))
                return true;
            std::memcpy(&st, stueck.data(), Kopf);
        }
        for (const tBlock& b : fa.bloecke)
            if (!eintraegeGeben(b.daten.get(), b.daten.get() + b.belegt, satz, f))
                return true;
        return true;
    }

private:
    struct tTextfeld {
        int stelle, laenge;
    };
    static constexpr tTextfeld Textfelder[] = {{fb::Datum, fb::DatumLaenge},       {fb::Soll, fb::KontoLaenge},
                                               {fb::Haben, fb::KontoLaenge},       {fb::Beleg, fb::BelegLaenge},
                                               {fb::MwstCode, fb::MwstCodeLaenge}, {fb::Text, fb::TextLaenge}};
    // A chunk on disk: its place and the bytes of its entries. Every chunk
    // starts with the link to the next one (Kopf bytes, size 0 at the end).
    struct tStueck {
        int64_t stelle = 0;
        int64_t groesse = 0;
    };
    static constexpr size_t Kopf = sizeof(tStueck);
    // The largest entry: the fixed part and every text field full.
    static constexpr size_t MaxEintrag =
        16 + 6 + fb::DatumLaenge + 2 * fb::KontoLaenge + fb::BelegLaenge + fb::MwstCodeLaenge + fb::TextLaenge;
    struct tBlock {
        std::unique_ptr<uint8_t[]> daten;
        size_t belegt = 0;
    };
    struct tFach {
        tStueck erstes;
        int64_t letztes = -1;  // place of the last chunk, whose link is set later
        std::vector<tBlock> bloecke;
    };
    std::vector<tFach> faecher_;
    const size_t block_;
    size_t imSpeicher_ = 0;
    int fd_ = -1;
    std::string name_;  // the scratch file's name, when it could not be removed at once
    int64_t ende_ = 0;
    bool fehler_ = false;

    template <class F> static bool eintraegeGeben(const uint8_t* e, const uint8_t* ende, uint8_t* satz, F& f)
    {
        while (e < ende) {
            std::memset(satz, 0, tBuchung::Laenge);
            uint32_t index;
            std::memcpy(&index, e, 4);
            std::memcpy(satz + fb::Nummer, e + 4, 4);
            std::memcpy(satz + fb::Betrag, e + 8, 8);
            e += 16;
            for (const tTextfeld& t : Textfelder) {
                const uint8_t n = *e++;
                std::memcpy(satz + t.stelle, e, n);
                e += n;
            }
            if (!f(int64_t(index), static_cast<const uint8_t*>(satz)))
                return false;
        }
        return true;
    }

    // A file without a name in the folder of temporary files: it is gone
    // when it is closed, whatever happens. Where the file system cannot
    // make one, a file with a name whose name goes at once (or, should
    // that fail, when the statements are done).
    int kratzdatei()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string ordner = tmp && *tmp ? tmp : "/tmp";
        int fd = dateiSys.open(ordner.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        std::string muster = ordner + "/fibu-auszug-XXXXXX";
        fd = dateiSys.mkostemp(muster.data(), O_CLOEXEC);
        if (fd >= 0 && dateiSys.unlink(muster.c_str()) != 0)
            name_ = muster;
        return fd;
    }

    bool schreiben(const void* q, size_t n, int64_t stelle) { return GanzSchreiben(fd_, q, int64_t(n), stelle); }

    bool lesen(uint8_t* p, size_t n, int64_t stelle) { return GanzLesen(fd_, p, int64_t(n), stelle) == int64_t(n); }

    // Every compartment's entries in memory become its next chunk.
    void auslagern()
    {
        if (fd_ < 0)
            fd_ = kratzdatei();
        if (fd_ < 0) {
            fehler_ = true;
            return;
        }
        for (tFach& f : faecher_) {
            if (f.bloecke.empty())
                continue;
            const tStueck kein{};
            if (!schreiben(&kein, Kopf, ende_)) {
                fehler_ = true;
                return;
            }
            tStueck neu{ende_, 0};
            for (const tBlock& b : f.bloecke) {
                if (!schreiben(b.daten.get(), b.belegt, ende_ + int64_t(Kopf) + neu.groesse)) {
                    fehler_ = true;
                    return;
                }
                neu.groesse += int64_t(b.belegt);
            }
            if (f.letztes >= 0 && !schreiben(&neu, Kopf, f.letztes)) {
                fehler_ = true;
                return;
            }
            if (f.letztes < 0)
                f.erstes = neu;
            f.letztes = ende_;
            ende_ += int64_t(Kopf) + neu.groesse;
            f.bloecke.clear();
        }
        imSpeicher_ = 0;
    }
};

// One statement being printed.
class tAuszug {
public:
    tAuszug(tBerichtsrahmen& r, const tGewaehlt& g, tMwstRegeln& mwstRegeln)
        : rahmen(r), prn(r.prn), regeln(mwstRegeln), nummer(g.nummer)
    {
        const tKontentabelle& t = Kontentabelle;
        tDmsDatei& kt = KtoDatei[KtoHaupt];
        kt.Position = t.Positionen[size_t(g.zeile)];
        tKonto k;
        if (Dms(dmsAktuell, kt) == dmsOk)
            k = tKonto::Lesen(KtoPuffer[KtoHaupt]);
        name = KontoBezeichnung(k.Bezeichnung1, k.Bezeichnung2);
        gerade = VorzeichenUmgekehrt(k.Kategorie);
        saldo = Berichtsauswahl.NurText.empty() ? k.Bestand : 0;
        von = Berichtsauswahl.VonDatum;
    }

    int32_t seite = 0;

    // The statement heading of every page.
    void Kopf()
    {
        const tMandant mandant = tMandant::Lesen(ManPuffer);
        prn.SetFont(rahmen.schrift);
        prn.SetFontSize(9);
        prn.PendingLineFeeds = 2;
        rahmen.Linie();
        prn.NewLine();
        prn.SetFontSize(12);
        ++seite;
        prn.Text(15, 110 + QuerVersatz, "Konto:  " + nummer + ", " + name);
        rahmen.RechtsText(190, 65, Periodentext);
        prn.PendingLineFeeds = 1;
        prn.Text(15, 150, mandant.Name + ", " + mandant.Ort);
        prn.NewLine();
        prn.SetFontSize(9);
        rahmen.Linie();
        prn.NewLine();
        prn.Text(15, 10, "Nr.");
        prn.Text(27, 15, "Datum");
        prn.Text(42, 15, "Beleg");
        prn.Text(57, 18, "G.Kto.");
        prn.Text(82, -10, "Mwst");
        prn.Text(83, 57, "Text");
        prn.Text(165 + AuszugVersatz, -24, "Soll");
        prn.Text(190 + AuszugVersatz, -24, "Haben");
        if (prn.Landscape)
            rahmen.RechtsText(190, 24, "Saldo");
        prn.PendingLineFeeds = 1;
        rahmen.Linie();
        prn.PendingLineFeeds = 1;
    }

    bool Beendet() const { return beendet; }

    // A record of the journal, at index, that concerns the account.
    void Buchung(int64_t index, const uint8_t* satz)
    {
        lesenBis(index);
        if (beendet)
            return;
        b.Lesen(satz);
        const tMwstRegel& regel = regeln.Regel(satz);
        uint8_t mwst[tBuchung::Laenge];
        MwstBuchungAus(satz, regel, mwst);
        m.Lesen(mwst);
        if (von > b.Datum) {
            for (const tBuchungsfelder* f : {&b, &m}) {
                if (nummer == f->Soll)
                    saldo += f->Betrag;
                if (nummer == f->Haben)
                    saldo -= f->Betrag;
            }
            return;
        }
        if (bestandOffen)
            bestand();
        bool erste = true;
        for (const tBuchungsfelder* f : {&b, &m}) {
            const bool imSoll = nummer == f->Soll, imHaben = nummer == f->Haben;
            if (IstNull(f->Betrag) || (!imSoll && !imHaben))
                continue;
            if (imSoll) {
                sollSumme += f->Betrag;
                saldo += f->Betrag;
            }
            if (imHaben) {
                habenSumme += f->Betrag;
                saldo -= f->Betrag;
            }
            if (erste) {
                prn.Text(15, 10, std::to_string(leseI32(satz + fb::Nummer)));
                prn.Text(27, 15, datum.Text(satz));
                prn.Text(42, 14, leseText(satz + fb::Beleg, fb::BelegLaenge));
                prn.Text(75, 8, leseText(satz + fb::MwstCode, fb::MwstCodeLaenge));
                erste = false;
            }
            prn.Text(57, 18, imSoll ? f->Haben : f->Soll);
            prn.Text(83, 57 + AuszugVersatz, f->Text);
            prn.Amount((imHaben ? 190 : 165) + AuszugVersatz, -24, f->Betrag);
            saldospalte();
            rahmen.Zeilenende();
        }
    }

    // The reading ended after gelesen records: the records after the last
    // entry are tested, then the end of the statement.
    void Ende(int64_t gelesen)
    {
        lesenBis(gelesen - 1);
        if (bestandOffen)
            bestand();
        rahmen.SeitenwechselBei(10);
        rahmen.Linie();
        rahmen.Zeilenende();
        prn.Amount(165 + AuszugVersatz, -24, sollSumme);
        prn.Amount(190 + AuszugVersatz, -24, habenSumme);
        rahmen.Zeilenende();
        prn.Text(83, 30, "Saldo");
        if (saldo < 0)
            prn.Amount(165 + AuszugVersatz, -24, -saldo);
        else
            prn.Amount(190 + AuszugVersatz, -24, saldo);
        rahmen.Zeilenende();
        rahmen.Linie();
        rahmen.Zeilenende();
        prn.Text(83, 30, "Total");
        const double total = std::max(sollSumme, habenSumme);
        prn.Amount(165 + AuszugVersatz, -24, total);
        prn.Amount(190 + AuszugVersatz, -24, total);
        rahmen.Zeilenende();
        rahmen.Doppellinie();
        rahmen.Seitenfuss();
    }

private:
    tBerichtsrahmen& rahmen;
    TAufbereiter& prn;
    tMwstRegeln& regeln;
    std::string nummer, name, von;
    bool gerade = false;
    double sollSumme = 0, habenSumme = 0, saldo = 0;
    bool bestandOffen = true;
    bool beendet = false;
    int64_t letzter = -1;  // index of the last record tested
    tBuchungsfelder b, m;
    tKurzdatum datum;

    // The test before each record up to index: stop, or a page change with
    // the carry-forward when fewer than 8 lines are left. Once a test finds
    // room, the records after it up to index find it too.
    void lesenBis(int64_t index)
    {
        while (!beendet && letzter < index) {
            if (BerichtAbbrechen(prn)) {
                beendet = true;
                return;
            }
            ++letzter;
            if (prn.LinesLeft() < 8) {
                uebertrag();
                rahmen.Seitenwechsel();
                uebertrag();
            } else {
                letzter = index;
            }
        }
    }

    void saldospalte()
    {
        if (prn.Landscape)
            rahmen.RechtsBetrag(190, 24, gerade ? -saldo : saldo);
    }

    void summen()
    {
        if (!IstNull(sollSumme))
            prn.Amount(165 + AuszugVersatz, -24, sollSumme);
        if (!IstNull(habenSumme))
            prn.Amount(190 + AuszugVersatz, -24, habenSumme);
        saldospalte();
        rahmen.Zeilenende();
    }

    void bestand()
    {
        bestandOffen = false;
        if (IstNull(saldo))
            return;
        if (saldo >= 0)
            sollSumme = saldo;
        else
            habenSumme = -saldo;
        prn.Text(83, 30, "Bestand");
        summen();
    }

    void uebertrag()
    {
        if (IstNull(sollSumme) && IstNull(habenSumme) && IstNull(saldo))
            return;
        prn.Text(83, 30, "Uebertrag");
        summen();
    }
};

// Whether the account of a row is selected: postable, inside the bounds
// (compared as text), of the chosen category.
bool gewaehlt(const tKontentabelle::tZeile& z)
{
    const std::string& klasse = z[4];
    if (klasse.size() < 3 || klasse[2] != kontotyp::Normal)
        return false;
    const std::string& nummer = z[0];
    const tBerichtAuswahl& a = Berichtsauswahl;
    if (!a.VonKonto.empty() && nummer < a.VonKonto)
        return false;
    if (!a.BisKonto.empty() && nummer > a.BisKonto)
        return false;
    const char k = klasse[1];
    switch (a.Kategorie) {
    case 1: return IstBilanzkategorie(k);
    case 2: return IstErfolgskategorie(k);
    case 3: return k == kategorie::Hilfskonto;
    default: return true;
    }
}

}  // namespace

void KontoauszugAusgeben(tBerichtsrahmen& rahmen, const std::string&)
{
    TAufbereiter& prn = rahmen.prn;
    JournalperiodeSetzen();
    const tKontentabelle& t = Kontentabelle;
    std::vector<tGewaehlt> konten;
    for (int32_t z = 1; z <= t.Anzahl && size_t(z) < t.Zellen.size(); ++z)
        if (gewaehlt(t.Zellen[size_t(z)]))
            konten.push_back({z, t.Zellen[size_t(z)][0]});
    if (konten.empty()) {
        prn.EndOutput();
        return;
    }

    const std::string von = Berichtsauswahl.VonDatum;
    const std::string bis = Berichtsauswahl.BisDatum;
    const tTextfilter filter(Berichtsauswahl.NurText);
    tMwstRegeln regeln;
    uint8_t mwst[tBuchung::Laenge];
    // The accounts a booking names: its own two, then the two of its VAT
    // line (empty when its code has no valid rule); and the VAT line's
    // amount. Valid until the next booking.
    struct tKonten {
        std::string_view nummer[4];
        double mwstBetrag = 0;
    } k;
    auto kontenLesen = [&](const uint8_t* satz) {
        k.nummer[0] = Feldtext(satz + fb::Soll, fb::KontoLaenge);
        k.nummer[1] = Feldtext(satz + fb::Haben, fb::KontoLaenge);
        const tMwstRegel& regel = regeln.Regel(satz);
        if (regel.Gueltig) {
            MwstBuchungAus(satz, regel, mwst);
            k.nummer[2] = Feldtext(mwst + fb::Soll, fb::KontoLaenge);
            k.nummer[3] = Feldtext(mwst + fb::Haben, fb::KontoLaenge);
            k.mwstBetrag = leseF64(mwst + fb::Betrag);
        } else {
            k.nummer[2] = k.nummer[3] = {};
            k.mwstBetrag = 0;
        }
    };
    // Reading ends at the first booking after the to date.
    tPeriodenfilter nachBis("", bis);

    // One read of the journal for all accounts.
    std::unique_ptr<tAblage> ablage;
    int64_t gelesen = 0;
    if (konten.size() > 1) {
        ablage = std::make_unique<tAblage>(konten.size());
        // The keys point into konten, which stays as it is.
        std::unordered_map<std::string_view, std::vector<size_t>> nachNummer;
        for (size_t i = 0; i < konten.size(); ++i)
            nachNummer[konten[i].nummer].push_back(i);
        std::vector<char> imZeitraum(konten.size(), 0);
        tPeriodenfilter vorVon(von, "");
        tJournalleser leser;
        while (!ablage->Fehler() && !BerichtAbbrechen(prn)) {
            const uint8_t* satz = leser.Naechster();
            if (!satz)
                break;
            prn.Zwischenstand();
            if (!filter.Passt(satz))
                continue;
            if (nachBis.Lage(satz) == tPeriodenfilter::Danach)
                break;
            const bool vorher = vorVon.Lage(satz) == tPeriodenfilter::Vorher;
            kontenLesen(satz);
            for (int n = 0; n < 4; ++n) {
                if (std::find(k.nummer, k.nummer + n, k.nummer[n]) != k.nummer + n)
                    continue;
                const auto konto = nachNummer.find(k.nummer[n]);
                if (konto == nachNummer.end())
                    continue;
                // The VAT line moves a balance only with an amount.
                const bool bewegt = n < 2 || k.mwstBetrag != 0;
                for (size_t i : konto->second) {
                    const bool ersteImZeitraum = !vorher && !imZeitraum[i];
                    if (!vorher)
                        imZeitraum[i] = 1;
                    if (bewegt || ersteImZeitraum)
                        ablage->Anhaengen(i, leser.Gelesen() - 1, satz);
                }
            }
        }
        gelesen = leser.Gelesen();
        leser.Beenden();
        if (ablage->Fehler())
            ablage.reset();
    }

    tAuszug* aktuell = nullptr;
    rahmen.EigenerKopf = [&] { aktuell->Kopf(); };
    rahmen.Seitennummer = [&] { return aktuell->seite; };
    for (size_t i = 0; i < konten.size() && !BerichtAbbrechen(prn); ++i) {
        tAuszug auszug(rahmen, konten[i], regeln);
        aktuell = &auszug;
        if (i > 0)
            prn.FormFeed();
        auszug.Kopf();
        // The index of the last entry the statement took from the scratch
        // file.
        int64_t bisher = -1;
        if (ablage && !ablage->Lesen(i, [&](int64_t index, const uint8_t* satz) {
                bisher = index;
                auszug.Buchung(index, satz);
                return !auszug.Beendet();
            }))
            // The scratch file failed while reading: this statement goes on
            // from the journal after its last entry, the others read the
            // journal themselves.
            ablage.reset();
        if (!ablage) {
            tJournalleser leser;
            const std::string& nummer = konten[i].nummer;
            while (!auszug.Beendet() && !BerichtAbbrechen(prn)) {
                const uint8_t* satz = leser.Naechster();
                if (!satz)
                    break;
                prn.Zwischenstand();
                if (leser.Gelesen() - 1 <= bisher || !filter.Passt(satz))
                    continue;
                if (nachBis.Lage(satz) == tPeriodenfilter::Danach)
                    break;
                kontenLesen(satz);
                if (std::find(k.nummer, k.nummer + 4, nummer) != k.nummer + 4)
                    auszug.Buchung(leser.Gelesen() - 1, satz);
            }
            gelesen = leser.Gelesen();
            leser.Beenden();
        }
        auszug.Ende(gelesen);
    }
    rahmen.EigenerKopf = nullptr;
    rahmen.Seitennummer = nullptr;
    prn.EndOutput();
}
