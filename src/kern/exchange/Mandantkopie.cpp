#include "exchange/Mandantkopie.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "client/Mandantsperre.h"
#include "client/Satzpruefung.h"
#include "common/Dateien.h"
#include "common/Dateisystem.h"
#include "common/MsgText.h"
#include "exchange/Dateioperation.h"
#include "exchange/Expansion.h"
#include "records/Dms.h"
#include "records/Dmsmeldung.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

namespace {

std::string zitiert(const char* text, const std::string& pfad) { return std::string(text) + " \"" + pfad + "\""; }

// An open file of the copy, closed when it goes.
class tFd {
public:
    explicit tFd(int fd = -1) : fd_(fd) {}
    ~tFd()
    {
        if (fd_ >= 0)
            dateiSys.close(fd_);
    }
    tFd(tFd&& a) noexcept : fd_(a.fd_) { a.fd_ = -1; }
    tFd(const tFd&) = delete;
    tFd& operator=(const tFd&) = delete;
    int fd() const { return fd_; }
    // Closes now; false when the close reports an error.
    bool schliessen()
    {
        const int r = dateiSys.close(fd_);
        fd_ = -1;
        return r == 0;
    }

private:
    int fd_;
};

// A file as a stream of the expansion, read or written from its start on.
class tFdStrom final : public tDatenstrom {
public:
    explicit tFdStrom(int fd) : fd_(fd) {}
    int64_t Lesen(void* puffer, size_t n) override
    {
        const int64_t r = GanzLesen(fd_, puffer, int64_t(n), stelle_);
        if (r > 0)
            stelle_ += r;
        return r;
    }
    bool Schreiben(const void* puffer, size_t n) override
    {
        if (!GanzSchreiben(fd_, puffer, int64_t(n), stelle_)) {
            voll_ = PlatzFehlt(errno);
            return false;
        }
        stelle_ += int64_t(n);
        return true;
    }
    bool Springen(int64_t stelle) override
    {
        if (stelle < 0)
            return false;
        stelle_ = stelle;
        return true;
    }
    int64_t Stelle() const override { return stelle_; }
    // A write failed because the disk is full.
    bool Voll() const { return voll_; }

private:
    int fd_;
    int64_t stelle_ = 0;
    bool voll_ = false;
};

// True when the file is there, false when it is not; a file that cannot be
// looked at ends the copy with fehlertext.
bool vorhanden(const std::string& pfad, struct stat& st, const std::string& fehlertext)
{
    if (dateiSys.stat(pfad.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw tKopierfehler(fehlertext);
}

// Opens a file of the source: a regular file of at most 2 GiB, opened
// without blocking. A missing file ends the copy, unless fehlendErlaubt
// (a companion): then the result is -1.
tFd quelleOeffnen(const std::string& pfad, bool fehlendErlaubt)
{
    tFd q(dateiSys.open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (q.fd() < 0) {
        if (fehlendErlaubt && (errno == ENOENT || errno == ENOTDIR))
            return q;
        throw tKopierfehler(QuelleFehlerText(pfad));
    }
    struct stat st {};
    if (dateiSys.fstat(q.fd(), &st) != 0)
        throw tKopierfehler(QuelleFehlerText(pfad));
    if (const std::string art = KeineGewoehnlicheDatei(st.st_mode); !art.empty())
        throw tKopierfehler(QuelleFehlerText(pfad) + "\nDie Datei \"" + pfad + "\" " + art);
    if (int64_t(st.st_size) > HoechsteDateigroesse)
        throw tKopierfehler(QuelleFehlerText(pfad) + "\n" +
                            BeschaedigtText(pfad, DateigroesseBefund(tSatzdatei::Journal, int64_t(st.st_size))));
    return q;
}

// Copies the open source q (read from its start) into the new file ziel.
void kopieren(int q, const std::string& quelle, const std::string& ziel, const std::string& zielName, mode_t rechte,
              std::optional<gid_t> gruppe)
{
    tFd z(dateiSys.open(ziel.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, rechte));
    if (z.fd() < 0)
        throw tKopierfehler(ZielFehlerText(zielName));
    // The rights asked for, whatever the umask took away; the group of the
    // file replaced, where the system lets the user give it.
    struct stat st {};
    if (dateiSys.fstat(z.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        throw tKopierfehler(ZielFehlerText(zielName));
    if (gruppe && *gruppe != st.st_gid)
        dateiSys.fchown(z.fd(), uid_t(-1), *gruppe);
    if (dateiSys.fchmod(z.fd(), rechte) != 0)
        throw tKopierfehler(ZielFehlerText(zielName));
    tFdStrom ein(q), aus(z.fd());
    // A failure to write: on a full disk, the sentence that says so.
    const auto schreibfehler = [&](bool voll) {
        return tKopierfehler(KopierFehlerText(quelle) + (voll ? "\n" + PlatzMeldung(zielName) : std::string()));
    };

    // The start decides: an SZDD file is expanded, any other copied.
    std::vector<uint8_t> puffer(size_t(1) << 16);
    size_t anfang = 0;
    while (anfang < sizeof SzddKennung) {
        const int64_t r = ein.Lesen(puffer.data() + anfang, sizeof SzddKennung - anfang);
        if (r < 0)
            throw tKopierfehler(KopierFehlerText(quelle));
        if (r == 0)
            break;
        anfang += size_t(r);
    }
    if (IstSzdd(puffer.data(), anfang)) {
        const tExpansion e = SzddExpandieren(ein, aus, HoechsteDateigroesse);
        if (e.Ergebnis == tExpansion::Schreibfehler && aus.Voll())
            throw schreibfehler(true);
        if (e.Ergebnis != tExpansion::Ok)
            throw tKopierfehler(KopierFehlerText(quelle) + "\n" + e.Grund);
    } else {
        if (!aus.Schreiben(puffer.data(), anfang))
            throw schreibfehler(aus.Voll());
        while (true) {
            const int64_t r = ein.Lesen(puffer.data(), puffer.size());
            if (r < 0)
                throw tKopierfehler(KopierFehlerText(quelle));
            if (r == 0)
                break;
            // A file that grows while it is copied stops at the limit.
            if (aus.Stelle() + r > HoechsteDateigroesse)
                throw tKopierfehler(KopierFehlerText(quelle) + "\n" +
                                    BeschaedigtText(quelle, DateigroesseBefund(tSatzdatei::Journal, aus.Stelle() + r)));
            if (!aus.Schreiben(puffer.data(), size_t(r)))
                throw schreibfehler(aus.Voll());
        }
    }
    // Some file systems tell of a full disk only at the flush or the close.
    if (dateiSys.fdatasync(z.fd()) != 0 || !z.schliessen())
        throw schreibfehler(PlatzFehlt(errno));
}

// Checks a new file of the target as an opening checks the client's files
// (its size, its records, for the header the format and the password
// method); a finding ends the copy, naming the source file.
void neueDateiPruefen(const std::string& neu, tSatzdatei art, const std::string& quelle)
{
    tFd d(dateiSys.open(neu.c_str(), O_RDONLY | O_CLOEXEC, 0));
    struct stat st {};
    if (d.fd() < 0 || dateiSys.fstat(d.fd(), &st) != 0)
        throw tKopierfehler(KopierFehlerText(quelle));
    const int32_t laenge = Satzlaenge(art);
    auto lesen = [&d, laenge](int64_t stelle, uint8_t* ziel, int32_t anzahl) -> int32_t {
        return DmsDateiSaetzeLesen(d.fd(), laenge, stelle / laenge, ziel, anzahl);
    };
    std::string befund = DateigroesseBefund(art, int64_t(st.st_size));
    if (befund.empty() && SaetzePruefen(art, int64_t(st.st_size), lesen, befund) != 0)
        throw tKopierfehler(KopierFehlerText(quelle));
    if (befund.empty() && art == tSatzdatei::Kopf) {
        uint8_t satz[tMandant::Laenge];
        if (lesen(0, satz, 1) != 1)
            throw tKopierfehler(KopierFehlerText(quelle));
        const tMandant m = tMandant::Lesen(satz);
        if (!KopfformatBekannt(m))
            throw tKopierfehler(KopierFehlerText(quelle) + "\nDie Datei \"" + quelle + "\": " + MsgText(4132));
        if (!KennwortLesbar(m.Kennwort))
            throw tKopierfehler(KopierFehlerText(quelle) + "\n" + KennwortUnlesbarText(quelle, m.Kennwort));
    }
    if (!befund.empty())
        throw tKopierfehler(KopierFehlerText(quelle) + "\n" + BeschaedigtText(quelle, befund));
}

// True when a file of the open client is one of the target's.
bool zielIstOffen(const std::vector<std::string>& ziel)
{
    if (!MandantOffen())
        return false;
    const std::array<const std::string*, 3> offen = {&ManDateiname, &KtoDateiname, &JouDateiname};
    for (const std::string* o : offen)
        for (const std::string& z : ziel)
            if (*o == z || GleicheDatei(*o, z))
                return true;
    return false;
}

// The new files of a copy beside the target: removed unless they were
// swapped in or are left for the next opening to decide on.
struct tNeueDateien {
    std::vector<std::string> namen;
    bool behalten = false;
    ~tNeueDateien()
    {
        if (behalten || namen.empty())
            return;
        for (const std::string& n : namen)
            dateiSys.unlink(n.c_str());
        OrdnerSichern(namen.front());
    }
};

}  // namespace

std::string QuelleFehlerText(const std::string& quelle) { return zitiert("Fehler beim Öffnen der Quelldatei", quelle); }
std::string ZielFehlerText(const std::string& ziel) { return zitiert("Fehler beim Öffnen der Zieldatei", ziel); }
std::string KopierFehlerText(const std::string& quelle) { return zitiert("Fehler beim Kopieren der Datei", quelle); }

void DateiKopieren(const std::string& quelle, const std::string& ziel, const std::string& zielName, mode_t rechte)
{
    const tFd q = quelleOeffnen(quelle, false);
    kopieren(q.fd(), quelle, ziel, zielName, rechte, std::nullopt);
}

namespace {

// What a restore does beside the copy while it holds the target: before
// the new files are swapped in, and after.
struct tKopieSchritte {
    std::function<void()> VorWechsel, NachWechsel;
};

void kopie(const std::string& quelle, const std::string& ziel, std::span<const tBegleitdatei> begleiter,
           const tKopieSchritte& schritte);

}  // namespace

void MandantKopieren(const std::string& quelle, const std::string& ziel, std::span<const tBegleitdatei> begleiter)
{
    kopie(quelle, ziel, begleiter, {});
}

void MandantZurueckladen(const std::string& quelle, const std::string& ziel)
{
    const std::string pr = MandantDateiname(ziel, "PR");
    tErsetztesProtokoll ersetzt;
    tKopieSchritte schritte;
    schritte.VorWechsel = [&] {
        // Copied, not moved: until the swap is done the client keeps it. A
        // log that cannot be looked at stops the restore.
        struct stat st {};
        if (dateiSys.stat(pr.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return;
            throw tKopierfehler(ZielFehlerText(pr));
        }
        // A name that no file has (an earlier replaced log of the same
        // second keeps its own).
        const std::string zeit = pr + "-" + std::to_string(int64_t(std::time(nullptr)));
        ersetzt.Name = zeit;
        for (int i = 1;; ++i) {
            struct stat da {};
            if (dateiSys.stat(ersetzt.Name.c_str(), &da) != 0) {
                if (errno == ENOENT)
                    break;
                throw tKopierfehler(ZielFehlerText(ersetzt.Name));
            }
            ersetzt.Name = zeit + "-" + std::to_string(i);
        }
        DateiKopieren(pr, ersetzt.Name, ersetzt.Name, st.st_mode & 07777);
        if (!OrdnerSichern(ersetzt.Name))
            throw tKopierfehler(KopierFehlerText(pr));
        // Its last entry, read from the start: the chain checked on the way.
        const tFd fd = quelleOeffnen(ersetzt.Name, false);
        const int roh = fd.fd();
        tProtokollleser leser([roh](int64_t stelle, void* z, int64_t n) { return GanzLesen(roh, z, n, stelle); },
                              int64_t(st.st_size));
        tProtokolleintrag e;
        while (leser.Naechster(e) == tProtokollleser::tStand::Eintrag) {
        }
        ersetzt.Nummer = leser.Nummer;
        ersetzt.Kette = leser.Kette;
    };
    schritte.NachWechsel = [&] {
        tProtokolleintrag e;
        e.Art = protokollart::Wiederherstellung;
        e.Schluessel = MandantDateiname(quelle, "MA");
        e.Zusatz = ErsetztKodieren(ersetzt);
        const int16_t r = ProtokollNachtragen(
            {MandantDateiname(ziel, "MA"), MandantDateiname(ziel, "KT"), MandantDateiname(ziel, "JO")}, e);
        if (r == dmsOk)
            return;
        const std::string wie = r == protokollGestoert ? "Das Änderungsprotokoll \"" + pr +
                "\" der Sicherung ist beschädigt (\"Mandant prüfen\" nennt den Befund)."
                                                       : DmsMeldung(r, pr);
        throw tKopierfehler("Der Mandant wurde zurückgeladen, das Zurückladen aber nicht ins Änderungsprotokoll "
                            "eingetragen.\n" +
                            wie);
    };
    kopie(quelle, ziel, Begleitdateien, schritte);
}

namespace {

void kopie(const std::string& quelle, const std::string& ziel, std::span<const tBegleitdatei> begleiter,
           const tKopieSchritte& schritte)
{
    // The three record files, then the companions.
    std::vector<std::string> endungen(Satzdateiendungen.begin(), Satzdateiendungen.end());
    for (const tBegleitdatei& b : begleiter)
        endungen.push_back(b.Endung);
    const size_t anzahl = endungen.size();
    std::vector<std::string> q(anzahl), z(anzahl);
    for (size_t i = 0; i < anzahl; ++i) {
        q[i] = MandantDateiname(quelle, endungen[i]);
        z[i] = MandantDateiname(ziel, endungen[i]);
    }
    if (zielIstOffen({z[0], z[1], z[2]}))
        MandantSchliessen();
    // The target is this program's from here until its new files are in
    // place: one that another program works in is not touched.
    tMandantsperre zielsperre;
    if (DateiVorhanden(z[0]) && !zielsperre.Halten(z[0]))
        throw tKopierfehler(zielsperre.Meldung);

    // What an interrupted swap left, at either side, is put right first.
    if (std::string fehler; !WechselNachholen(ziel, fehler, begleiter))
        throw tKopierfehler(ZielFehlerText(z[0]) + "\n" + fehler);
    if (std::string fehler; !WechselNachholen(quelle, fehler, begleiter))
        throw tKopierfehler(QuelleFehlerText(q[0]) + "\n" + fehler);

    // The source is read as one state: its holder, if another program has
    // it, waits with its next change until the copy is made.
    const tMandantLesen quelleLesen(q[0]);
    // Every file of the source is open before anything is written.
    std::vector<tFd> quellen;
    for (size_t i = 0; i < anzahl; ++i)
        quellen.push_back(quelleOeffnen(q[i], i >= Satzdateiendungen.size()));

    // The new files, written and checked beside the target's.
    tNeueDateien neu;
    tWechsel w;
    w.Kopf = ziel;
    for (size_t i = 0; i < anzahl; ++i) {
        struct stat alt {};
        const bool altDa = vorhanden(z[i], alt, ZielFehlerText(z[i]));
        if (altDa && !S_ISREG(alt.st_mode))
            throw tKopierfehler(ZielFehlerText(z[i]) + "\nDie Datei \"" + z[i] + "\" " +
                                KeineGewoehnlicheDatei(alt.st_mode));
        if (quellen[i].fd() < 0) {
            if (altDa)
                w.Entfernen.push_back(endungen[i]);
            continue;
        }
        const mode_t rechte = altDa ? ErsatzRechte(alt.st_mode) : NeueDateiRechte(z[i]);
        neu.namen.push_back(WechselNeuName(z[i]));
        kopieren(quellen[i].fd(), q[i], neu.namen.back(), z[i], rechte,
                 altDa ? std::optional<gid_t>(alt.st_gid) : std::nullopt);
        if (i > 0)
            w.Ersetzen.push_back(endungen[i]);
    }
    w.Ersetzen.push_back(endungen[0]);  // the header last
    for (size_t i = 0; i < Satzdateiendungen.size(); ++i) {
        static constexpr tSatzdatei arten[3] = {tSatzdatei::Kopf, tSatzdatei::Konten, tSatzdatei::Journal};
        neueDateiPruefen(WechselNeuName(z[i]), arten[i], q[i]);
    }
    // The new header is held as well before it takes its name, so that
    // the client stays this program's through every rename of the swap.
    tDmsSperre neuerKopf;
    if (neuerKopf.Halten(WechselNeuName(z[0])) != tDmsSperre::tHalten::Ok)
        throw tKopierfehler(ZielFehlerText(z[0]));
    if (!OrdnerSichern(z[0]))
        throw tKopierfehler(KopierFehlerText(q[0]));

    if (schritte.VorWechsel)
        schritte.VorWechsel();
    std::string fehler;
    switch (WechselAusfuehren(w, fehler)) {
    case tWechselErgebnis::Fertig:
        neu.behalten = true;
        if (schritte.NachWechsel)
            schritte.NachWechsel();
        return;
    case tWechselErgebnis::Unveraendert: throw tKopierfehler(KopierFehlerText(q[0]) + "\n" + fehler);
    case tWechselErgebnis::Offen:
        neu.behalten = true;
        throw tKopierfehler(KopierFehlerText(q[0]) + "\n" + fehler +
                            "\nBeim nächsten Öffnen des Mandanten wird die Kopie abgeschlossen oder, wenn sie "
                            "noch nicht begonnen hatte, zurückgenommen.");
    }
}

}  // namespace
