#include "Kernhilfen.h"

#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fcntl.h>

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <fstream>

#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

// The previous boxes are kept and put back by the destructor, so nested instances must end in
// reverse order.
SkriptBoxen::SkriptBoxen() : vorher(BoxenSetzen(this)) {}
SkriptBoxen::~SkriptBoxen() { BoxenSetzen(vorher); }

void SkriptBoxen::Fehler(const std::string& text) { gezeigt.push_back("Fehler: " + text); }
void SkriptBoxen::Hinweis(const std::string& text) { gezeigt.push_back("Hinweis: " + text); }

// The question is logged before an answer is sought, so unanswered ones appear too. Answers are
// used up in order; with none left the reply is no and ohneAntwort counts it, which lets a test
// notice a question it did not expect.
bool SkriptBoxen::antworte(const std::string& art, const std::string& text)
{
    gezeigt.push_back(art + ": " + text);
    if (antworten.empty()) {
        ++ohneAntwort;
        return false;
    }
    bool a = antworten.front();
    antworten.pop_front();
    return a;
}

bool SkriptBoxen::FrageJaNein(const std::string& text) { return antworte("JaNein", text); }
bool SkriptBoxen::FrageOkAbbruch(const std::string& text) { return antworte("OkAbbruch", text); }

std::string SkriptBoxen::Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe)
{
    gezeigt.push_back("Eingabe: " + titel + " | " + frage + " | " + vorgabe);
    // Without a prepared input the default is returned, as if the user had confirmed it unchanged,
    // and ohneAntwort counts the call.
    if (eingaben.empty()) {
        ++ohneAntwort;
        return vorgabe;
    }
    std::string e = eingaben.front();
    eingaben.pop_front();
    return e;
}

QString SkriptBoxen::Protokoll() const
{
    QStringList l;
    for (const auto& s : gezeigt)
        l << QString::fromStdString(s);
    return l.join(QLatin1Char('\n'));
}

// Emptying the log means the next call returns only what was shown since this one. Unused answers
// and inputs stay queued.
QString SkriptBoxen::ProtokollAbholen()
{
    const QString p = Protokoll();
    gezeigt.clear();
    return p;
}

Protokollanzeige::Protokollanzeige(bool positionen)
    : positionenNotieren(positionen), vorher(FortschrittAnzeigeSetzen(this))
{
}
Protokollanzeige::~Protokollanzeige() { FortschrittAnzeigeSetzen(vorher); }

void Protokollanzeige::Starten(const std::string& titel, int32_t maximum, bool abbrechbar)
{
    aufrufe << QStringLiteral("Starten %1 %2 %3").arg(QString::fromStdString(titel)).arg(maximum).arg(abbrechbar);
}
void Protokollanzeige::Status(const std::string& text) { aufrufe << "Status " + QString::fromStdString(text); }
void Protokollanzeige::Setzen(int32_t position)
{
    // The counter runs in any case; the single positions enter the list only on request, since
    // they would swamp the other calls.
    ++setzen;
    if (positionenNotieren)
        aufrufe << QStringLiteral("Setzen %1").arg(position);
}
void Protokollanzeige::Fertig(const std::string& text) { aufrufe << "Fertig " + QString::fromStdString(text); }
void Protokollanzeige::Schliessen() { aufrufe << QStringLiteral("Schliessen"); }
// The count advances only when abbrechenNach is positive. With 3, the first two queries give
// false, the third and all later ones true.
bool Protokollanzeige::Abgebrochen() const { return abbrechenNach > 0 && ++fragen >= abbrechenNach; }

Aufruffehler* Aufruffehler::aktiv = nullptr;

// The replacements capture nothing and find their object through the static aktiv, so only one
// instance can be in force at a time. Each asks faellt first; on a hit the real call is skipped
// and the failure value returned with errno set.
Aufruffehler::Aufruffehler(int64_t nummer, int art) : bei(nummer), fehler(art)
{
    aktiv = this;
    dateiSys.open = [](const char* p, int f, mode_t m) {
        return aktiv->faellt("open", -1, p) ? -1 : DateisystemStandard().open(p, f, m);
    };
    dateiSys.close = [](int fd) {
        // The real close comes first, so the descriptor is released even when the caller is told
        // that closing failed. errno is set afterwards and survives the real call.
        const int r = DateisystemStandard().close(fd);
        return aktiv->faellt("close", fd, {}) ? -1 : r;
    };
    dateiSys.pread = [](int fd, void* b, size_t n, off_t o) {
        return aktiv->faellt("pread", fd, {}) ? ssize_t(-1) : DateisystemStandard().pread(fd, b, n, o);
    };
    dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t o) {
        return aktiv->faellt("pwrite", fd, {}) ? ssize_t(-1) : DateisystemStandard().pwrite(fd, b, n, o);
    };
    dateiSys.ftruncate = [](int fd, off_t l) {
        return aktiv->faellt("ftruncate", fd, {}) ? -1 : DateisystemStandard().ftruncate(fd, l);
    };
    dateiSys.fstat = [](int fd, struct stat* st) {
        return aktiv->faellt("fstat", fd, {}) ? -1 : DateisystemStandard().fstat(fd, st);
    };
    dateiSys.stat = [](const char* p, struct stat* st) {
        return aktiv->faellt("stat", -1, p) ? -1 : DateisystemStandard().stat(p, st);
    };
    dateiSys.lstat = [](const char* p, struct stat* st) {
        return aktiv->faellt("lstat", -1, p) ? -1 : DateisystemStandard().lstat(p, st);
    };
    dateiSys.access = [](const char* p, int a) {
        return aktiv->faellt("access", -1, p) ? -1 : DateisystemStandard().access(p, a);
    };
    dateiSys.unlink = [](const char* p) {
        return aktiv->faellt("unlink", -1, p) ? -1 : DateisystemStandard().unlink(p);
    };
    // A failing rename is reported under its old name; the new name does not reach the filter.
    dateiSys.rename = [](const char* a, const char* b) {
        return aktiv->faellt("rename", -1, a) ? -1 : DateisystemStandard().rename(a, b);
    };
    dateiSys.mkdir = [](const char* p, mode_t m) {
        return aktiv->faellt("mkdir", -1, p) ? -1 : DateisystemStandard().mkdir(p, m);
    };
    dateiSys.rmdir = [](const char* p) { return aktiv->faellt("rmdir", -1, p) ? -1 : DateisystemStandard().rmdir(p); };
    // Calls that return a pointer signal failure with nullptr instead of -1, here and in realpath.
    dateiSys.mkdtemp = [](char* muster) -> char* {
        return aktiv->faellt("mkdtemp", -1, muster) ? nullptr : DateisystemStandard().mkdtemp(muster);
    };
    dateiSys.mkostemp = [](char* muster, int f) {
        return aktiv->faellt("mkostemp", -1, muster) ? -1 : DateisystemStandard().mkostemp(muster, f);
    };
    dateiSys.realpath = [](const char* p, char* ziel) -> char* {
        return aktiv->faellt("realpath", -1, p) ? nullptr : DateisystemStandard().realpath(p, ziel);
    };
    dateiSys.fdatasync = [](int fd) {
        return aktiv->faellt("fdatasync", fd, {}) ? -1 : DateisystemStandard().fdatasync(fd);
    };
    dateiSys.fsync = [](int fd) { return aktiv->faellt("fsync", fd, {}) ? -1 : DateisystemStandard().fsync(fd); };
    dateiSys.sync_file_range = [](int fd, off_t o, off_t n, unsigned int a) {
        return aktiv->faellt("sync_file_range", fd, {}) ? -1 : DateisystemStandard().sync_file_range(fd, o, n, a);
    };
    dateiSys.fchmod = [](int fd, mode_t m) {
        return aktiv->faellt("fchmod", fd, {}) ? -1 : DateisystemStandard().fchmod(fd, m);
    };
    dateiSys.fchown = [](int fd, uid_t u, gid_t g) {
        return aktiv->faellt("fchown", fd, {}) ? -1 : DateisystemStandard().fchown(fd, u, g);
    };
    // Both forms of fcntl are counted under the same name, so a filter on "fcntl" sees locks and
    // flag calls alike.
    dateiSys.fcntl = [](int fd, int b, struct flock* l) {
        return aktiv->faellt("fcntl", fd, {}) ? -1 : DateisystemStandard().fcntl(fd, b, l);
    };
    dateiSys.fcntlFlags = [](int fd, int b, int f) {
        return aktiv->faellt("fcntl", fd, {}) ? -1 : DateisystemStandard().fcntlFlags(fd, b, f);
    };
}

Aufruffehler::~Aufruffehler()
{
    // This puts back the standard calls, not the set found on construction, so an instance must
    // not live inside another one or inside a Systemaufrufe.
    dateiSys = DateisystemStandard();
    aktiv = nullptr;
}

// Decides for each intercepted call whether it is the one to fail. With bei 3 only the third
// counted call fails and later ones go through again. With bei 0 none fails, and aufrufe then
// holds the number of calls a run makes, which a test can use to fail each in turn.
bool Aufruffehler::faellt(const char* name, int fd, const std::string& pfad)
{
    // Calls the filter rejects do not advance the counter, so bei refers to the filtered sequence
    // only.
    if (zaehlt && !zaehlt(name, fd, pfad))
        return false;
    if (++aufrufe != bei)
        return false;
    ausgeloest = true;
    welcher = name;
    welcherPfad = pfad.empty() ? PfadVon(fd) : pfad;
    // errno is set last because the readlink in PfadVon can change it.
    errno = fehler;
    return true;
}

// Finds the path behind a descriptor through its link under /proc. Gives an empty string for a
// negative descriptor or an unreadable link.
std::string Aufruffehler::PfadVon(int fd)
{
    if (fd < 0)
        return {};
    char ziel[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), ziel, sizeof ziel - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    return n > 0 ? std::string(ziel, size_t(n)) : std::string();
}

Systemaufrufe* Systemaufrufe::aktiv = nullptr;

// Like Aufruffehler, this reaches its object through a static pointer, so one instance at a time.
// It counts reads, writes and bytes, and fails chosen calls by their number or by path.
Systemaufrufe::Systemaufrufe()
{
    aktiv = this;
    dateiSys.pread = [](int fd, void* b, size_t n, off_t s) -> ssize_t {
        Systemaufrufe* a = aktiv;
        ++a->preads;
        // preadFehlerAb fails that call and all after it, preadFehlerBei exactly one. The counter
        // is at least 1 here, so 0 switches either off.
        if ((a->preadFehlerAb && a->preads >= a->preadFehlerAb) || a->preads == a->preadFehlerBei) {
            a->fehlerAusgeloest = true;
            errno = EIO;
            return -1;
        }
        ssize_t r = DateisystemStandard().pread(fd, b, n, s);
        // Only bytes really transferred are added; an error of -1 must not lower the sum.
        if (r > 0)
            a->gelesen += r;
        return r;
    };
    dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
        Systemaufrufe* a = aktiv;
        ++a->pwrites;
        // The counter that the failure looks at: every pwrite, or only
        // those to the chosen descriptor.
        const bool gezaehlt = a->pwriteFehlerNurFd < 0 || fd == a->pwriteFehlerNurFd;
        if (a->pwriteFehlerNurFd >= 0 && gezaehlt)
            ++a->pwritesFd;
        // With pwriteFehlerNurFd 7 and pwriteFehlerBei 2, writes to descriptor 5 leave pwritesFd
        // alone and the second write to 7 fails. Without a chosen descriptor the total of all
        // writes decides.
        const int64_t zaehler = a->pwriteFehlerNurFd < 0 ? a->pwrites : a->pwritesFd;
        if (a->pwriteFehlerBei && gezaehlt && zaehler == a->pwriteFehlerBei) {
            a->fehlerAusgeloest = true;
            // With a part of 100 and a record of 172 bytes, 100 are written and reported. A caller
            // that goes on with the other 72 then gets ENOSPC, because 72 is no longer more than
            // the part.
            if (a->pwriteTeil > 0 && size_t(a->pwriteTeil) < n) {
                // A short write: part of the data lands, then the disk is full.
                DateisystemStandard().pwrite(fd, b, size_t(a->pwriteTeil), s);
                a->pwriteFehlerBei = zaehler + 1;  // the retry fails
                return a->pwriteTeil;
            }
            errno = ENOSPC;
            return -1;
        }
        ssize_t r = DateisystemStandard().pwrite(fd, b, n, s);
        if (r > 0)
            a->geschrieben += r;
        return r;
    };
    dateiSys.open = [](const char* pfad, int flags, mode_t modus) {
        // This path must match exactly, and the file is refused for reading as well.
        if (!aktiv->openVerweigert.empty() && aktiv->openVerweigert == pfad) {
            errno = EACCES;
            return -1;
        }
        // Here the text is a prefix, so a folder name covers everything below it. Opening for
        // reading still works, as on a file system mounted read-only.
        if (!aktiv->schreibenVerweigert.empty() && std::string(pfad).rfind(aktiv->schreibenVerweigert, 0) == 0 &&
            (flags & O_ACCMODE) != O_RDONLY) {
            errno = EROFS;
            return -1;
        }
        return DateisystemStandard().open(pfad, flags, modus);
    };
    dateiSys.close = [](int fd) {
        // The descriptor is really closed before the error is reported, so a test of failing
        // closes leaks none.
        int r = DateisystemStandard().close(fd);
        if (aktiv->closeFehler) {
            errno = EIO;
            return -1;
        }
        return r;
    };
    dateiSys.fstat = [](int fd, struct stat* st) {
        ++aktiv->fstats;
        return DateisystemStandard().fstat(fd, st);
    };
    dateiSys.ftruncate = [](int fd, off_t l) {
        ++aktiv->truncates;
        return DateisystemStandard().ftruncate(fd, l);
    };
}

Systemaufrufe::~Systemaufrufe()
{
    dateiSys = DateisystemStandard();
    aktiv = nullptr;
}

// Starts a new measurement: the counters return to zero and planned read and write failures are
// dropped, where 0 or -1 means off. The refused paths and closeFehler keep their values.
void Systemaufrufe::zuruecksetzen()
{
    preads = pwrites = fstats = truncates = gelesen = geschrieben = 0;
    pwriteFehlerBei = 0;
    pwriteFehlerNurFd = -1;
    pwritesFd = 0;
    pwriteTeil = -1;
    preadFehlerAb = 0;
    preadFehlerBei = 0;
    fehlerAusgeloest = false;
}

// n is compared with the running counters, so it counts from the last zuruecksetzen: after two
// reads, n = 3 hits the next one. A failure already planned for the other direction stays in
// place.
void Systemaufrufe::fehlerSetzen(Fehlerart art, int n)
{
    if (art == Fehlerart::Lesen) {
        preadFehlerBei = n;
    } else {
        pwriteFehlerBei = n;
        pwriteTeil = art == Fehlerart::KurzSchreiben ? 100 : -1;
    }
}

Testordner::Testordner() { QVERIFY2(dir.isValid(), "kein temporärer Ordner"); }
QString Testordner::pfad(const QString& name) const { return dir.filePath(name); }
std::string Testordner::datei(const std::string& name) const
{
    return dir.filePath(QString::fromStdString(name)).toStdString();
}

void Testplatz::anlegen()
{
    ordner = new Testordner;
    boxen = new SkriptBoxen;
}

// Closes the client first, while its folder still exists and the boxes can still record what
// closing shows. The log is copied before the boxes go. Resetting the pointers makes a second call
// harmless to them.
QString Testplatz::abbauen()
{
    MandantSchliessen();
    const QString gezeigt = boxen ? boxen->Protokoll() : QString();
    delete boxen;
    boxen = nullptr;
    delete ordner;
    ordner = nullptr;
    return gezeigt;
}

std::vector<uint8_t> OhneProtokollfelder(std::vector<uint8_t> ma)
{
    namespace fm = feld::mandant;
    // The log fields differ from run to run, so they are zeroed before headers are compared. A
    // header too short to hold them is returned unchanged.
    if (ma.size() >= size_t(fm::ProtokollEnde))
        std::memset(ma.data() + fm::Protokollnummer, 0, size_t(fm::ProtokollEnde - fm::Protokollnummer));
    return ma;
}

std::vector<tProtokolleintrag> ProtokollEintraege(const std::vector<uint8_t>& b)
{
    tProtokollleser leser(
        [&b](int64_t stelle, void* ziel, int64_t n) {
            // Limits a read to what is left: at position 90 of 100 bytes a request for 20 gives
            // 10, and one past the end gives 0.
            const int64_t k = std::max<int64_t>(0, std::min<int64_t>(n, int64_t(b.size()) - stelle));
            std::memcpy(ziel, b.data() + stelle, size_t(k));
            return k;
        },
        int64_t(b.size()));
    std::vector<tProtokolleintrag> v;
    tProtokolleintrag e;
    // Any state other than Eintrag ends the loop, so the result holds the entries up to that
    // point.
    while (leser.Naechster(e) == tProtokollleser::tStand::Eintrag)
        v.push_back(e);
    return v;
}

int64_t UtcSekunden(int jahr, int monat, int tag, int stunde, int minute)
{
    std::tm tm{};
    tm.tm_year = jahr - 1900;
    tm.tm_mon = monat - 1;
    tm.tm_mday = tag;
    tm.tm_hour = stunde;
    tm.tm_min = minute;
    // timegm takes the fields as UTC, so the result does not depend on the machine's time zone. 2
    // January 1970, 00:00, gives 86400.
    return int64_t(timegm(&tm));
}

std::vector<uint8_t> DateiLesen(const std::string& pfad)
{
    // Read in one go with pread: the record file tests read big files often.
    std::vector<uint8_t> b;
    // The system is called directly, not through dateiSys, so reading a file for a check neither
    // counts nor trips a planned failure. A file that cannot be opened gives an empty vector, the
    // same as an empty file.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return b;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        b.resize(size_t(st.st_size));
        size_t gelesen = 0;
        // pread may deliver less than asked, so the loop continues where it stopped. It ends early
        // at an error or when the file has shrunk, and the vector is then cut to what arrived.
        for (ssize_t n;
             gelesen < b.size() && (n = ::pread(fd, b.data() + gelesen, b.size() - gelesen, off_t(gelesen))) > 0;)
            gelesen += size_t(n);
        b.resize(gelesen);
    }
    ::close(fd);
    return b;
}

// Replaces the whole content or creates the file, again without dateiSys.
void DateiSchreiben(const std::string& pfad, const std::vector<uint8_t>& inhalt)
{
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(inhalt.data()), std::streamsize(inhalt.size()));
}

std::vector<std::vector<uint8_t>> Saetze(const std::vector<uint8_t>& datei, size_t laenge)
{
    std::vector<std::vector<uint8_t>> s;
    // An incomplete record at the end is left out: 500 bytes at length 192 give two records and
    // 116 ignored bytes. laenge must be greater than 0, or the loop would not advance.
    for (size_t i = 0; i + laenge <= datei.size(); i += laenge)
        s.emplace_back(datei.begin() + long(i), datei.begin() + long(i + laenge));
    return s;
}

std::vector<uint8_t> SatzVon(const std::vector<uint8_t>& datei, int i, int laenge)
{
    // The file must hold at least i + 1 records, counted from 0: record 2 at length 172 spans
    // bytes 344 to 515.
    return std::vector<uint8_t>(datei.begin() + long(i) * laenge, datei.begin() + long(i + 1) * laenge);
}

// Copies the characters without a terminator and without a length check. The text must fit its
// field, as a longer one runs into the next. Like the other setters it returns the object, so that
// calls can be chained.
Bytes& Bytes::text(size_t off, const std::string& s)
{
    std::memcpy(b.data() + off, s.data(), s.size());
    return *this;
}

Bytes& Bytes::i16(size_t off, int16_t v)
{
    // The low byte goes first: 0x1234 is stored as 34 12. The unsigned copy keeps the shift well
    // defined for negative values.
    auto u = uint16_t(v);
    b[off] = uint8_t(u & 0xFF);
    b[off + 1] = uint8_t(u >> 8);
    return *this;
}

Bytes& Bytes::i32(size_t off, int32_t v)
{
    auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b[off + size_t(i)] = uint8_t((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::f64(size_t off, double v)
{
    uint64_t u;
    // Copies the bit pattern of the double; a cast would convert the number instead.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[off + size_t(i)] = uint8_t((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::byte(size_t off, uint8_t v)
{
    b[off] = v;
    return *this;
}

// Fields without a parameter keep the defaults of TestKonto.
TestKonto EinKonto(const std::string& nummer, char kategorie, const std::string& name, double saldo, int32_t buchungen)
{
    TestKonto k;
    k.nummer = nummer;
    k.kategorie = kategorie;
    k.name1 = name;
    k.saldo = saldo;
    k.buchungen = buchungen;
    return k;
}

TestBuchung EineBuchung(const std::string& soll, const std::string& haben, double betrag, const std::string& text,
                        int32_t nummer)
{
    TestBuchung b;
    b.datum = "19970101";
    b.soll = soll;
    b.haben = haben;
    b.betrag = betrag;
    b.text = text;
    b.nummer = nummer;
    return b;
}

// Lays out an account record of 192 bytes. The key is the kind followed by the number, so kind '1'
// and number "1000" give "11000". KontenLesen reads the same offsets back, so a change of layout
// has to be made in both.
std::vector<uint8_t> KontoBytes(const TestKonto& t)
{
    Bytes r(192);
    r.byte(0, uint8_t(t.art)).text(1, t.nummer).i16(13, 3).byte(15, uint8_t(t.kategorie)).byte(16, uint8_t(t.typ));
    r.text(17, t.synonym).text(26, t.name1).text(52, t.name2);
    r.f64(94, t.bestand).f64(102, t.saldo).f64(110, t.vorjahr).f64(118, t.budget).f64(126, t.budgetZukunft);
    r.i32(154, t.buchungen);
    return r.b;
}

// The collective account has the key "0" alone, without a number. MandantOeffnen refuses an
// account file that lacks it.
std::vector<uint8_t> SammelkontoBytes(double saldo)
{
    Bytes r(192);
    r.byte(0, '0').i16(13, 3).byte(15, '7').byte(16, '1').text(26, "Sammelkonto").f64(102, saldo);
    return r.b;
}

// A VAT code shares the file and the record length with the accounts but uses some fields
// differently: its account number stands at 52, where an account has its second name, and its rate
// at 94, where an account has its bestand.
std::vector<uint8_t> MwstBytes(const std::string& code, char typ, const std::string& name, double satz,
                               const std::string& konto)
{
    Bytes r(192);
    r.byte(0, 'M').text(1, code).i16(13, 3).byte(15, uint8_t(typ)).byte(16, ' ');
    r.text(26, name).text(52, konto).f64(94, satz);
    return r.b;
}

// Lays out a journal record of 172 bytes. JournalNummern and the SatzAus of the booking tests rely
// on these offsets.
std::vector<uint8_t> JournalBytes(const TestBuchung& b)
{
    Bytes r(172);
    r.text(0, b.datum).i16(12, b.status).i16(14, b.flag).i32(16, b.nummer).f64(20, b.zeit);
    r.text(28, b.soll).text(39, b.haben).text(50, b.beleg);
    r.f64(59, b.betrag).text(102, b.mwst).text(117, b.text);
    return r.b;
}

std::vector<uint8_t> JournalBytes(const std::vector<TestBuchung>& buchungen)
{
    std::vector<uint8_t> jo;
    for (const auto& b : buchungen) {
        const std::vector<uint8_t> r = JournalBytes(b);
        jo.insert(jo.end(), r.begin(), r.end());
    }
    return jo;
}

// Writes header, accounts and journal of a client and returns the path of the header. The header's
// counters are derived from the bookings, so that the three files agree.
std::string KundeBauen(const Testordner& o, const std::string& name, const TestKunde& k)
{
    const std::string basis = o.datei(name);
    Bytes kopf(240);
    kopf.i16(2, 3).text(4, k.name).f64(74, k.eroeffnung).f64(90, k.eroeffnung);
    kopf.i32(122, int32_t(k.buchungen.size()));
    // The highest number is not the count: bookings 1, 2 and 7 store 3 at 122 and 7 at 114.
    // Without bookings both are 0.
    int32_t hoechste = 0;
    for (const auto& b : k.buchungen)
        hoechste = std::max(hoechste, b.nummer);
    kopf.i32(114, hoechste);
    DateiSchreiben(basis + ".MA", kopf.b);

    // The map puts the records in ascending key order whatever the order in k: "0" first, then for
    // example "11000", then the codes under "M". Of two entries with the same key the later one
    // wins.
    std::map<std::string, std::vector<uint8_t>> saetze;
    saetze["0"] = SammelkontoBytes(k.sammelsaldo);
    for (const auto& t : k.konten)
        saetze[std::string(1, t.art) + t.nummer] = KontoBytes(t);
    for (const auto& m : k.mwst)
        saetze["M" + m.code] = MwstBytes(m.code, m.typ, m.name, m.satz, m.konto);
    std::vector<uint8_t> kt;
    for (const auto& [schluessel, satz] : saetze)
        kt.insert(kt.end(), satz.begin(), satz.end());
    DateiSchreiben(basis + ".KT", kt);

    DateiSchreiben(basis + ".JO", JournalBytes(k.buchungen));
    return basis + ".MA";
}

// Builds and opens a client. The client still open is closed before Basisname changes, and vorher
// runs between writing and opening, the one moment when the files can be altered unnoticed by the
// program.
bool KundeOeffnen(const Testordner& o, const TestKunde& k, const Dateiaenderung& vorher, const std::string& name)
{
    MandantSchliessen();
    Basisname = KundeBauen(o, name, k);
    if (vorher)
        vorher(o.datei(name));
    // Opening refuses an account file without the collective account as
    // damaged: one left empty is emptied once the client is open.
    const std::string kt = o.datei(name) + ".KT";
    // Only a file that exists with size 0 counts as empty. One that vorher removed is not
    // replaced, so opening meets the gap itself.
    const bool leer =
        QFileInfo(QString::fromStdString(kt)).size() == 0 && QFileInfo::exists(QString::fromStdString(kt));
    if (leer)
        DateiSchreiben(kt, SammelkontoBytes());
    if (!MandantOeffnen())
        return false;
    // The placeholder record is removed through the open file, so the program's own view of it is
    // emptied as well.
    return !leer || Dms(dmsLeeren, KtoDatei[KtoHaupt]) == dmsOk;
}

// Changes a header on disk through the program's own reading and writing of it. The file must
// exist and hold a full header, and the client should not be open, as it would not learn of the
// change.
void KopfAendern(const std::string& ma, const std::function<void(tMandant&)>& aenderung)
{
    std::vector<uint8_t> b = DateiLesen(ma);
    tMandant m = tMandant::Lesen(b.data());
    aenderung(m);
    m.Schreiben(b.data());
    DateiSchreiben(ma, b);
}

// Leaves the file in place with no bytes, the state KundeOeffnen looks for after its callback.
void OhneKonten(const std::string& basis) { DateiSchreiben(basis + ".KT", {}); }

// Pads the password with zeros to 12 bytes, or cuts it there, and combines it by XOR with the
// repeated key. Padding shows the key itself: password "AB" with key "xyz" gives 'z' at index 2
// and 'x' at index 3. The key must not be empty because of the modulo.
std::vector<uint8_t> Verwuerfelt(const std::string& passwort, const std::string& schluessel)
{
    std::vector<uint8_t> f(12, 0);
    std::memcpy(f.data(), passwort.data(), std::min<size_t>(12, passwort.size()));
    for (size_t i = 0; i < 12; ++i)
        f[i] ^= uint8_t(schluessel[i % schluessel.size()]);
    return f;
}

// Builds a client with variations of format, password and missing files. The result is only
// written, not opened.
std::string MusterkundeBauen(const Testordner& o, const std::string& name, const Musterkunde& k)
{
    const std::string basis = o.datei(name);
    Bytes kopf(240);
    kopf.i16(2, k.format).text(4, "Muster AG").text(35, "3000 Bern");
    // These bytes enter the header as given, so a test can supply the field in any state.
    for (size_t i = 0; i < k.passwortfeld.size(); ++i)
        kopf.byte(61 + i, k.passwortfeld[i]);
    if (!k.hashPasswort.empty()) {
        // The hashed password is set by the program's own function, after the raw field, on a
        // header already filled in.
        tMandant m = tMandant::Lesen(kopf.b.data());
        KennwortSetzen(m, k.hashPasswort);
        m.Schreiben(kopf.b.data());
    }
    DateiSchreiben(basis + ".MA", kopf.b);
    // Here the file is not created at all, whereas OhneKonten leaves an empty one.
    if (!k.ohneKonten)
        DateiSchreiben(basis + ".KT", SammelkontoBytes());
    // With no keys the journal exists but is empty, which differs from ohneJournal.
    if (!k.ohneJournal) {
        std::vector<TestBuchung> buchungen;
        for (const auto& s : k.journalSchluessel) {
            TestBuchung b;
            b.datum = s;
            b.text = "Buchung";
            buchungen.push_back(b);
        }
        DateiSchreiben(basis + ".JO", JournalBytes(buchungen));
    }
    return basis + ".MA";
}

std::map<std::string, KontoStand> KontenLesen(const std::string& ktDatei)
{
    std::map<std::string, KontoStand> m;
    auto b = DateiLesen(ktDatei);
    // Walks over whole records only and files each under its key, which ends at the first zero
    // byte. A repeated key keeps the last record.
    for (size_t i = 0; i + 192 <= b.size(); i += 192) {
        const uint8_t* r = b.data() + i;
        KontoStand k;
        double d;
        std::memcpy(&d, r + 102, 8);
        k.saldo = d;
        std::memcpy(&d, r + 94, 8);
        k.bestand = d;
        std::memcpy(&k.buchungen, r + 154, 4);
        k.kategorie = char(r[15]);
        k.typ = char(r[16]);
        k.name = std::string(reinterpret_cast<const char*>(r + 26));
        m[std::string(reinterpret_cast<const char*>(r))] = k;
    }
    return m;
}

// Takes a snapshot of the open client from disk. pr stays without a value when there is no change
// log, so that an absent log can be told from an empty one.
Mandantdateien DateienLesen()
{
    Mandantdateien d{DateiLesen(ManDateiname), DateiLesen(KtoDateiname), DateiLesen(JouDateiname), std::nullopt};
    if (const std::string pr = ProtokollName(ManDateiname); DateiVorhanden(pr))
        d.pr = DateiLesen(pr);
    return d;
}

// Describes where two snapshots differ, at most one remark per file; an empty string means that
// all three agree. The change log pr is not compared.
QString Unterschiede(const Mandantdateien& ist, const Mandantdateien& soll)
{
    QStringList u;
    auto vergleichen = [&u](const char* name, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t l) {
        if (a == b)
            return;
        // Different lengths are reported as record counts: 344 against 516 bytes at 172 gives 2
        // and 3. The contents are then not compared.
        if (a.size() != b.size()) {
            u << QStringLiteral("%1: %2 statt %3 Sätze").arg(QLatin1String(name)).arg(a.size() / l).arg(b.size() / l);
            return;
        }
        // Names the first differing record, counted from 0. The sizes must be whole multiples of
        // l, since each step compares a full record.
        for (size_t i = 0; i < a.size(); i += l)
            if (!std::equal(a.begin() + long(i), a.begin() + long(i + l), b.begin() + long(i))) {
                u << QStringLiteral("%1: Satz %2 verschieden").arg(QLatin1String(name)).arg(i / l);
                return;
            }
    };
    // The header's fields of the change log name the log's last entry,
    // which every attempt moves on (also one taken back); whether they
    // agree with the log is the log's own check.
    auto ohneProtokoll = [](std::vector<uint8_t> ma) {
        if (ma.size() >= size_t(feld::mandant::ProtokollEnde))
            std::fill(ma.begin() + feld::mandant::Protokollnummer, ma.begin() + feld::mandant::ProtokollEnde, 0);
        return ma;
    };
    vergleichen("MA", ohneProtokoll(ist.ma), ohneProtokoll(soll.ma), 240);
    vergleichen("KT", ist.kt, soll.kt, 192);
    vergleichen("JO", ist.jo, soll.jo, 172);
    return u.join(QStringLiteral(", "));
}

// Returns the client to a snapshot and opens it again. It is closed first, so that the program
// holds none of the files while they are replaced.
bool DateienZurueckschreiben(const Mandantdateien& d)
{
    MandantSchliessen();
    DateiSchreiben(ManDateiname, d.ma);
    DateiSchreiben(KtoDateiname, d.kt);
    DateiSchreiben(JouDateiname, d.jo);
    const std::string pr = ProtokollName(ManDateiname);
    if (d.pr)
        DateiSchreiben(pr, *d.pr);
    else
        dateiSys.unlink(pr.c_str());
    return MandantOeffnen();
}

// Starting does not wait for the program; warten finds out when it has reached a given line.
Zweitprogramm::Zweitprogramm(const QString& programm, const QStringList& argumente) { p.start(programm, argumente); }

Zweitprogramm::~Zweitprogramm()
{
    // A test that ends early would otherwise leave the program running; the wait collects it after
    // the kill.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(10000);
    }
}

// Takes in new output and says whether the line has appeared at any time so far, as zeilen is
// never emptied here. An unfinished line waits in rest: "geb" and later "ucht 5\n" become one line
// "gebucht 5".
bool Zweitprogramm::hat(const QByteArray& zeile, int ms)
{
    p.waitForReadyRead(ms);
    rest += p.readAllStandardOutput();
    for (qsizetype n; (n = rest.indexOf('\n')) >= 0; rest.remove(0, n + 1))
        zeilen << rest.left(n);
    return zeilen.contains(zeile);
}

bool Zweitprogramm::warten(const QByteArray& zeile)
{
    for (int i = 0; i < 3000 && p.state() != QProcess::NotRunning; ++i)
        if (hat(zeile))
            return true;
    // The program may have written the line just before it ended, so what is left in the pipe is
    // looked at once more.
    return hat(zeile, 0);
}

// Collects the numbers the program reported, "gebucht 17" giving 17. The multiset keeps
// duplicates, so a number given twice shows when compared with JournalNummern.
std::multiset<int> Zweitprogramm::gebucht() const
{
    std::multiset<int> n;
    for (const QByteArray& z : zeilen)
        if (z.startsWith("gebucht "))
            n.insert(z.mid(8).toInt());
    return n;
}

// Closing its input tells the program to finish. The result is its exit code, or -1 if it crashed
// or did not end within a minute.
int Zweitprogramm::beenden()
{
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return -1;
    // Fetches the last output, so that gebucht is complete after this call.
    hat({}, 0);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::multiset<int> JournalNummern(const std::string& jo)
{
    const std::vector<uint8_t> b = DateiLesen(jo);
    std::multiset<int> n;
    // A record cut off at the end is not counted.
    for (size_t i = 0; i + 172 <= b.size(); i += 172) {
        int32_t nummer;
        std::memcpy(&nummer, b.data() + i + 16, 4);  // the booking number
        n.insert(nummer);
    }
    return n;
}

// Builds the start of the message about who holds a client, as this process would appear in it. It
// stops before the time, which a test cannot know beforehand.
QByteArray HalterHier()
{
    std::string benutzer = "?";
    // The effective user decides; "?" stays when the system has no entry for it.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        benutzer = pw->pw_name;
    char rechner[256] = {};
    ::gethostname(rechner, sizeof rechner - 1);
    return QByteArray("ist von ") + benutzer.c_str() + " auf " + rechner + " seit ";
}
