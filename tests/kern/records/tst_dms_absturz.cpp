// The record file manager killed at random moments. A child process makes
// random insertions, key changes and deletions on a journal of a few
// thousand bookings and reports each operation before it begins and when it
// is done; the test kills it with SIGKILL, hundreds of times, and after each
// kill opens the journal as the program does (which puts back a rollback
// file it finds). Then every booking of every finished operation is there
// exactly once, the operation under way is there wholly or not at all, the
// file is a whole number of records in key order, and no record is torn:
// each carries a check number over its bytes in its text.
//
// The same for a batch (tDmsStapel) of appends past a megabyte, of
// insertions all over the journal and of writes in place: after each kill
// the journal holds the batch wholly or not at all.
//
// The same for the writes in place (dmsZurueckschreiben, dmsSchreiben,
// dmsKopfSchreiben) of long records that cross page boundaries: after each
// kill every record is whole, the finished writes are there, and the one
// under way is there wholly or not at all.
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "Kernhilfen.h"
#include "records/Dms.h"
#include "records/Satzarten.h"

namespace {

constexpr int L = tBuchung::Laenge;

struct Buchung {
    std::string datum;  // the key, "yyyymmdd"
    int32_t fassung = 1;
    bool operator==(const Buchung&) const = default;
};
using Journal = std::map<int32_t, Buchung>;  // by booking number

// FNV-1a over the bytes of a record before its text.
uint64_t pruefziffer(const uint8_t* p)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < feld::buchung::Text; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

std::string pruefText(int32_t nummer, int32_t fassung, uint64_t ziffer)
{
    char t[64];
    std::snprintf(t, sizeof t, "Nr %d F %d P %016llx", int(nummer), int(fassung),
                  static_cast<unsigned long long>(ziffer));
    return t;
}

// A booking record, byte by byte: date key, Status 3, number, amount, text
// with the number, the version and the check number.
std::vector<uint8_t> buchungssatz(int32_t nummer, const Buchung& b)
{
    Bytes s(L);
    s.text(feld::buchung::Datum, b.datum).i16(feld::buchung::Status, 3).i32(feld::buchung::Nummer, nummer);
    s.text(feld::buchung::Soll, "1000").text(feld::buchung::Haben, "3000").f64(feld::buchung::Betrag, 10.0 * nummer);
    s.text(feld::buchung::Beleg, std::to_string(b.fassung));
    s.text(feld::buchung::Text, pruefText(nummer, b.fassung, pruefziffer(s.b.data())));
    return s.b;
}

int32_t lies32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads a journal back; an empty optional and a reason when it is not a
// whole number of sound records in key order with unique numbers.
std::optional<Journal> journalLesen(const std::vector<uint8_t>& datei, std::string& grund)
{
    if (datei.size() % L != 0) {
        grund = "Grösse " + std::to_string(datei.size()) + " ist kein Vielfaches der Satzlänge";
        return {};
    }
    Journal j;
    for (size_t i = 0; i < datei.size(); i += L) {
        const uint8_t* p = datei.data() + i;
        const int32_t nummer = lies32(p + feld::buchung::Nummer);
        const int32_t fassung = std::atoi(reinterpret_cast<const char*>(p + feld::buchung::Beleg));
        const std::string text(reinterpret_cast<const char*>(p + feld::buchung::Text));
        if (text != pruefText(nummer, fassung, pruefziffer(p))) {
            grund = "Satz " + std::to_string(i / L) + " ist zerrissen";
            return {};
        }
        if (i > 0 && DmsSchluesselVergleich(p - L, p, L) > 0) {
            grund = "Satz " + std::to_string(i / L) + " steht nicht in Schlüsselfolge";
            return {};
        }
        if (!j.emplace(nummer, Buchung{std::string(reinterpret_cast<const char*>(p)), fassung}).second) {
            grund = "Buchung " + std::to_string(nummer) + " steht doppelt da";
            return {};
        }
    }
    return j;
}

std::string zufallsdatum(std::mt19937& z)
{
    char d[16];
    std::snprintf(d, sizeof d, "%04u%02u%02u", unsigned(1997 + z() % 4), unsigned(1 + z() % 12),
                  unsigned(1 + z() % 28));
    return d;
}

// One operation of the child as it reports it: "E nummer fassung datum"
// (insertion), "A nummer fassung datum" (key change), "L nummer" (deletion).
struct Vorgang {
    char art = 0;
    int32_t nummer = 0;
    Buchung neu;
};

Vorgang vorgangLesen(const std::string& zeile)
{
    Vorgang v;
    char datum[16] = {};
    int nummer = 0, fassung = 0;
    std::sscanf(zeile.c_str(), "%c %d %d %15s", &v.art, &nummer, &fassung, datum);
    v.nummer = nummer;
    v.neu = {datum, fassung};
    return v;
}

void anwenden(Journal& j, const Vorgang& v)
{
    if (v.art == 'L')
        j.erase(v.nummer);
    else
        j[v.nummer] = v.neu;
}

void melden(int fd, const std::string& zeile)
{
    if (::write(fd, zeile.data(), zeile.size()) != ssize_t(zeile.size()))
        ::_exit(2);
}

// The child: opens the journal, reports "bereit", then works until killed.
// Without flushes (ohneFlush), its operations take a fraction of the time,
// and most kills land in a move.
[[noreturn]] void kind(const std::string& pfad, int fd, unsigned saat, int32_t ersteNummer, bool ohneFlush)
{
    if (ohneFlush) {
        dateiSys.fdatasync = [](int) { return 0; };
        dateiSys.fsync = [](int) { return 0; };
        dateiSys.sync_file_range = [](int, off_t, off_t, unsigned int) { return 0; };
    }
    uint8_t puffer[L];
    tDmsDatei d;
    Dms(dmsInit, d);
    d.Dateiname = pfad;
    d.Puffer = puffer;
    d.Satzlaenge = L;
    if (Dms(dmsOeffnen, d) != dmsOk)
        ::_exit(3);
    melden(fd, "bereit\n");
    std::mt19937 z(saat);
    for (int32_t k = 0; k < 1000000; ++k) {
        if (Dms(dmsGroesse, d) != dmsOk)
            ::_exit(4);
        const int32_t anzahl = d.Dateigroesse / L;
        const unsigned wahl = z() % 10;
        std::string zeile;
        int16_t code;
        if (anzahl < 100 || wahl < 4) {
            const Buchung b{zufallsdatum(z), 1};
            zeile = "E " + std::to_string(ersteNummer + k) + " 1 " + b.datum;
            std::memcpy(puffer, buchungssatz(ersteNummer + k, b).data(), L);
            code = dmsEinfuegen;
        } else {
            d.Position = int32_t(z() % unsigned(anzahl)) * L;
            if (Dms(dmsAktuell, d) != dmsOk)
                ::_exit(5);
            const int32_t nummer = lies32(puffer + feld::buchung::Nummer);
            if (wahl < 7) {
                const Buchung b{zufallsdatum(z),
                                std::atoi(reinterpret_cast<const char*>(puffer + feld::buchung::Beleg)) + 1};
                zeile = "A " + std::to_string(nummer) + " " + std::to_string(b.fassung) + " " + b.datum;
                std::memcpy(puffer, buchungssatz(nummer, b).data(), L);
                code = dmsAendern;
            } else {
                zeile = "L " + std::to_string(nummer);
                code = dmsLoeschen;
            }
        }
        melden(fd, "V " + zeile + "\n");
        if (Dms(code, d) != dmsOk)
            ::_exit(6);
        melden(fd, "F\n");
    }
    ::_exit(0);
}

// Reads from fd until the end, or until the text holds bis.
bool lesenBis(int fd, std::string& text, const char* bis)
{
    char b[4096];
    while (!bis || text.find(bis) == std::string::npos) {
        ssize_t n = ::read(fd, b, sizeof b);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bis == nullptr;
        text.append(b, size_t(n));
    }
    return true;
}

// Records of the in-place test: 15 pages and a bit long, so that each
// crosses many page boundaries and a write of one takes long enough to be
// cut short by a kill. Record i of version f: its key, f at 12 and at the
// end, and every byte between them derived from i and f.
constexpr int LL = 15 * 4096 + 100;
constexpr int vorOrtSaetze = 40;

std::vector<uint8_t> langerSatz(int i, int32_t f)
{
    std::vector<uint8_t> s(LL, 0);
    std::snprintf(reinterpret_cast<char*>(s.data()), 12, "K%05d", i);
    std::memcpy(s.data() + 12, &f, 4);
    for (int k = 16; k < LL - 4; k = (k / 4096 + 1) * 4096)
        std::memset(s.data() + k, uint8_t(i * 131 + f * 7 + k / 4096),
                    size_t(std::min(LL - 4, (k / 4096 + 1) * 4096) - k));
    std::memcpy(s.data() + LL - 4, &f, 4);
    return s;
}

// The child of the in-place test: rewrites random records with their next
// version, by each of the three writes in place, and reports "V i f"
// before and "F" after each.
[[noreturn]] void vorOrtKind(const std::string& pfad, int fd, unsigned saat, std::vector<int32_t> fassungen)
{
    std::vector<uint8_t> puffer(LL);
    tDmsDatei d;
    Dms(dmsInit, d);
    d.Dateiname = pfad;
    d.Puffer = puffer.data();
    d.Satzlaenge = LL;
    if (Dms(dmsOeffnen, d) != dmsOk)
        ::_exit(3);
    melden(fd, "bereit\n");
    std::mt19937 z(saat);
    for (int k = 0; k < 1000000; ++k) {
        const unsigned wahl = z() % 3;
        const int i = wahl == 2 ? 0 : int(z() % unsigned(vorOrtSaetze));
        const int32_t f = ++fassungen[size_t(i)];
        std::memcpy(puffer.data(), langerSatz(i, f).data(), LL);
        melden(fd, "V " + std::to_string(i) + " " + std::to_string(f) + "\n");
        int16_t r;
        if (wahl == 0) {
            d.Position = i * LL;
            r = Dms(dmsZurueckschreiben, d);
        } else if (wahl == 1) {
            d.Position = i * LL;
            r = Dms(dmsPositionieren, d);
            if (r == dmsOk)
                r = Dms(dmsSchreiben, d);
        } else {
            r = Dms(dmsKopfSchreiben, d);
        }
        if (r != dmsOk)
            ::_exit(6);
        melden(fd, "F\n");
    }
    ::_exit(0);
}

// The batch of a cycle of the batch test on the journal grund (records in
// file order): art 0 appends 7,000 bookings dated 2001 (more than a
// megabyte: written in parts), art 1 inserts 400 at random dates, art 2
// gives every third booking its next version in place. Offsets -1 for the
// insertions.
std::vector<std::pair<int64_t, std::vector<uint8_t>>> stapelVon(int art, unsigned saat,
                                                                const std::vector<std::vector<uint8_t>>& grund)
{
    std::mt19937 z(saat);
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> r;
    if (art == 0) {
        for (int i = 0; i < 7000; ++i) {
            char d[16];
            std::snprintf(d, sizeof d, "2001%02d%02d", 1 + i * 12 / 7000, 1 + i % 28);
            r.emplace_back(-1, buchungssatz(100000 + i, {d, 1}));
        }
        std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
            return DmsSchluesselVergleich(a.second.data(), b.second.data(), L) < 0;
        });
    } else if (art == 1) {
        for (int i = 0; i < 400; ++i)
            r.emplace_back(-1, buchungssatz(200000 + i, {zufallsdatum(z), 1}));
    } else {
        for (size_t i = 0; i < grund.size(); i += 3) {
            const uint8_t* p = grund[i].data();
            const Buchung b{reinterpret_cast<const char*>(p),
                            std::atoi(reinterpret_cast<const char*>(p + feld::buchung::Beleg)) + 1};
            r.emplace_back(int64_t(i) * L, buchungssatz(lies32(p + feld::buchung::Nummer), b));
        }
    }
    return r;
}

// The child of the batch test: reports "bereit", writes the batch, reports
// "F" with the microseconds it took, and waits to be killed.
[[noreturn]] void stapelKind(const std::string& pfad, int fd, int art, unsigned saat,
                             const std::vector<std::vector<uint8_t>>& grund, bool ohneFlush)
{
    if (ohneFlush) {
        dateiSys.fdatasync = [](int) { return 0; };
        dateiSys.fsync = [](int) { return 0; };
        dateiSys.sync_file_range = [](int, off_t, off_t, unsigned int) { return 0; };
    }
    const auto saetze = stapelVon(art, saat, grund);
    uint8_t puffer[L];
    tDmsDatei d;
    Dms(dmsInit, d);
    d.Dateiname = pfad;
    d.Puffer = puffer;
    d.Satzlaenge = L;
    if (Dms(dmsOeffnen, d) != dmsOk)
        ::_exit(3);
    melden(fd, "bereit\n");
    const auto beginn = std::chrono::steady_clock::now();
    tDmsStapel stapel(d);
    for (const auto& [stelle, satz] : saetze)
        if ((stelle >= 0 ? stapel.Ersetzen(stelle, satz.data()) : stapel.Einfuegen(satz.data())) != dmsOk)
            ::_exit(6);
    if (stapel.Abschliessen() != dmsOk)
        ::_exit(7);
    const auto dauer = std::chrono::steady_clock::now() - beginn;
    melden(fd, "F " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(dauer).count()) + "\n");
    for (;;)
        ::pause();
}

// Opens the journal as the program opens it (which puts back what a
// rollback file kept) and closes it again; false when it cannot be opened.
bool oeffnenUndSchliessen(const std::string& pfad)
{
    uint8_t puffer[L];
    tDmsDatei d;
    Dms(dmsInit, d);
    d.Dateiname = pfad;
    d.Puffer = puffer;
    d.Satzlaenge = L;
    if (Dms(dmsOeffnen, d) != dmsOk)
        return false;
    return Dms(dmsSchliessen, d) == dmsOk;
}

}  // namespace

class TestDmsAbsturz : public QObject {
    Q_OBJECT

private slots:
    void getoetetVerliertNichts();
    void getoetetStapelGanzOderNicht();
    void getoetetZerreisstVorOrtNichts();
};

void TestDmsAbsturz::getoetetZerreisstVorOrtNichts()
{
    Testordner o;
    const std::string pfad = o.datei("KUNDE.KT");
    std::vector<int32_t> fassungen(vorOrtSaetze, 1);
    std::vector<uint8_t> datei;
    for (int i = 0; i < vorOrtSaetze; ++i) {
        const auto s = langerSatz(i, 1);
        datei.insert(datei.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, datei);
    std::mt19937 z(4711);

    // 200 kills, or at least 60 on a busy machine.
    constexpr int zyklenHoechstens = 200, zyklenMindestens = 60;
    const auto beginn = std::chrono::steady_clock::now();
    int zyklen = 0, fertig = 0, wiederhergestellt = 0;
    for (int zyklus = 0; zyklus < zyklenHoechstens; ++zyklus) {
        if (zyklus >= zyklenMindestens && std::chrono::steady_clock::now() - beginn > std::chrono::seconds(10))
            break;
        zyklen = zyklus + 1;
        int rohr[2];
        QCOMPARE(::pipe(rohr), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(rohr[0]);
            vorOrtKind(pfad, rohr[1], unsigned(zyklus) * 7919u + 3u, fassungen);
        }
        ::close(rohr[1]);
        std::string bericht;
        const bool bereit = lesenBis(rohr[0], bericht, "bereit\n");
        if (bereit)
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(z)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        lesenBis(rohr[0], bericht, nullptr);
        ::close(rohr[0]);
        const QByteArray wo = "Zyklus " + QByteArray::number(zyklus);
        QVERIFY2(bereit, wo + ": das Kind hat die Datei nicht geöffnet");
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, wo + ": das Kind endete von selbst");

        // The finished writes, and the one under way.
        int offen = -1;
        int32_t offenFassung = 0;
        size_t anfang = bericht.find("bereit\n") + 7;
        for (size_t ende; (ende = bericht.find('\n', anfang)) != std::string::npos; anfang = ende + 1) {
            const std::string zeile = bericht.substr(anfang, ende - anfang);
            if (zeile.rfind("V ", 0) == 0) {
                QVERIFY2(offen < 0, wo + ": zwei Vorgänge zugleich");
                int i = 0, f = 0;
                std::sscanf(zeile.c_str() + 2, "%d %d", &i, &f);
                offen = i;
                offenFassung = f;
            } else if (zeile == "F") {
                QVERIFY2(offen >= 0, wo + ": fertig ohne Vorgang");
                fassungen[size_t(offen)] = offenFassung;
                offen = -1;
                ++fertig;
            }
        }

        const auto vorgefunden = DateiLesen(pfad);
        {
            std::vector<uint8_t> puffer(LL);
            tDmsDatei d;
            Dms(dmsInit, d);
            d.Dateiname = pfad;
            d.Puffer = puffer.data();
            d.Satzlaenge = LL;
            QVERIFY2(Dms(dmsOeffnen, d) == dmsOk, wo + ": öffnen");
            QCOMPARE(Dms(dmsSchliessen, d), dmsOk);
        }
        const auto geoeffnet = DateiLesen(pfad);
        if (geoeffnet != vorgefunden)
            ++wiederhergestellt;
        QCOMPARE(geoeffnet.size(), size_t(vorOrtSaetze) * LL);
        for (int i = 0; i < vorOrtSaetze; ++i) {
            const std::vector<uint8_t> satz = SatzVon(geoeffnet, i, LL);
            const QByteArray welcher = wo + ", Satz " + QByteArray::number(i);
            if (satz == langerSatz(i, fassungen[size_t(i)]))
                continue;
            QVERIFY2(i == offen && satz == langerSatz(i, offenFassung),
                     welcher + (i == offen ? ": zerrissen" : ": verändert"));
            fassungen[size_t(i)] = offenFassung;
        }
        QVERIFY2(!QFile::exists(QString::fromStdString(DmsRueckdatei(pfad))), wo + ": Rückdatei geblieben");
    }
    qInfo("%d Tötungen, %d fertige Schreibvorgänge, %d Dateien beim Öffnen wiederhergestellt", zyklen, fertig,
          wiederhergestellt);
    QVERIFY(wiederhergestellt > 0);
    QVERIFY(fertig > zyklen);
}

void TestDmsAbsturz::getoetetVerliertNichts()
{
    Testordner o;
    const std::string pfad = o.datei("KUNDE.JO");
    std::mt19937 z(20240611);

    // 3,000 bookings in date order.
    Journal journal;
    std::vector<std::pair<std::string, int32_t>> folge;
    for (int32_t n = 1; n <= 3000; ++n) {
        journal[n] = {zufallsdatum(z), 1};
        folge.emplace_back(journal[n].datum, n);
    }
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> datei;
    for (const auto& [datum, n] : folge) {
        auto s = buchungssatz(n, journal[n]);
        datei.insert(datei.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, datei);

    // 300 kills, or at least 100 when a busy machine (a parallel build,
    // the sanitizers) makes each flush slow: the run stays within seconds.
    constexpr int zyklenHoechstens = 300, zyklenMindestens = 100;
    const auto beginn = std::chrono::steady_clock::now();
    int zyklen = 0;
    int fertigeVorgaenge = 0, wiederhergestellt = 0, unterbrochenVorher = 0, unterbrochenNachher = 0;
    for (int zyklus = 0; zyklus < zyklenHoechstens; ++zyklus) {
        if (zyklus >= zyklenMindestens && std::chrono::steady_clock::now() - beginn > std::chrono::seconds(20))
            break;
        zyklen = zyklus + 1;
        const bool ohneFlush = zyklus % 2 == 1;
        int rohr[2];
        QCOMPARE(::pipe(rohr), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(rohr[0]);
            kind(pfad, rohr[1], unsigned(zyklus) * 7919u + 1u, 10000 + zyklus * 1000000, ohneFlush);
        }
        ::close(rohr[1]);
        std::string bericht;
        const bool bereit = lesenBis(rohr[0], bericht, "bereit\n");
        if (bereit) {
            // The moment of the kill: a random time into the child's work.
            std::uniform_int_distribution<int> spanne(0, ohneFlush ? 3000 : 15000);
            std::this_thread::sleep_for(std::chrono::microseconds(spanne(z)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        lesenBis(rohr[0], bericht, nullptr);
        ::close(rohr[0]);
        const QByteArray wo = "Zyklus " + QByteArray::number(zyklus);
        QVERIFY2(bereit, wo + ": das Kind hat das Journal nicht geöffnet");
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, wo + ": das Kind endete von selbst");

        // The finished operations, and the one under way (reported, not done).
        std::optional<Vorgang> offen;
        size_t anfang = bericht.find("bereit\n") + 7;
        for (size_t ende; (ende = bericht.find('\n', anfang)) != std::string::npos; anfang = ende + 1) {
            const std::string zeile = bericht.substr(anfang, ende - anfang);
            if (zeile.rfind("V ", 0) == 0) {
                QVERIFY2(!offen, wo + ": zwei Vorgänge zugleich");
                offen = vorgangLesen(zeile.substr(2));
            } else if (zeile == "F") {
                QVERIFY2(offen.has_value(), wo + ": fertig ohne Vorgang");
                anwenden(journal, *offen);
                offen.reset();
                ++fertigeVorgaenge;
            }
        }
        Journal mitOffenem = journal;
        if (offen)
            anwenden(mitOffenem, *offen);

        // Opened as the program opens it.
        const auto vorgefunden = DateiLesen(pfad);
        QVERIFY2(oeffnenUndSchliessen(pfad), wo + ": öffnen");
        const auto geoeffnet = DateiLesen(pfad);
        if (geoeffnet != vorgefunden)
            ++wiederhergestellt;
        std::string grund;
        const auto gelesen = journalLesen(geoeffnet, grund);
        QVERIFY2(gelesen.has_value(), wo + ": " + grund.c_str());
        if (*gelesen == journal) {
            unterbrochenVorher += offen ? 1 : 0;
        } else {
            QVERIFY2(offen && *gelesen == mitOffenem,
                     wo + ": Buchungen verloren, doppelt oder verändert (" +
                         QByteArray::number(qint64(gelesen->size())) + " statt " +
                         QByteArray::number(qint64(journal.size())) + ")");
            journal = mitOffenem;
            ++unterbrochenNachher;
        }
        QVERIFY2(!QFile::exists(QString::fromStdString(DmsRueckdatei(pfad))), wo + ": Rückdatei geblieben");
    }
    qInfo("%d Tötungen, %d fertige Vorgänge, %d Dateien beim Öffnen wiederhergestellt, unterbrochene Vorgänge: %d "
          "ungeschehen, %d ganz",
          zyklen, fertigeVorgaenge, wiederhergestellt, unterbrochenVorher, unterbrochenNachher);
    // The kills did land in the middle of moves, and the child got work done.
    QVERIFY(wiederhergestellt > 0);
    QVERIFY(fertigeVorgaenge > zyklen / 3);
}

void TestDmsAbsturz::getoetetStapelGanzOderNicht()
{
    Testordner o;
    const std::string pfad = o.datei("KUNDE.JO");
    std::mt19937 z(19970601);

    // 2,000 bookings in date order.
    std::vector<std::vector<uint8_t>> grund;
    for (int32_t n = 1; n <= 2000; ++n)
        grund.push_back(buchungssatz(n, {zufallsdatum(z), 1}));
    std::stable_sort(grund.begin(), grund.end(),
                     [](const auto& a, const auto& b) { return DmsSchluesselVergleich(a.data(), b.data(), L) < 0; });
    std::vector<uint8_t> vorher;
    for (const auto& s : grund)
        vorher.insert(vorher.end(), s.begin(), s.end());

    // 150 kills, or at least 60 on a busy machine; each at a random moment
    // within the time that the last batch of its kind took.
    constexpr int zyklenHoechstens = 150, zyklenMindestens = 60;
    const auto beginn = std::chrono::steady_clock::now();
    int64_t dauer[3] = {5000, 5000, 5000};
    int zyklen = 0, ganz = 0, ungeschehen = 0, wiederhergestellt = 0;
    for (int zyklus = 0; zyklus < zyklenHoechstens; ++zyklus) {
        if (zyklus >= zyklenMindestens && std::chrono::steady_clock::now() - beginn > std::chrono::seconds(15))
            break;
        zyklen = zyklus + 1;
        const int art = zyklus % 3;
        const bool ohneFlush = (zyklus / 3) % 2 == 1;
        const unsigned saat = unsigned(zyklus) * 7919u + 5u;
        DateiSchreiben(pfad, vorher);
        ::unlink(DmsRueckdatei(pfad).c_str());
        int rohr[2];
        QCOMPARE(::pipe(rohr), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(rohr[0]);
            stapelKind(pfad, rohr[1], art, saat, grund, ohneFlush);
        }
        ::close(rohr[1]);
        std::string bericht;
        const bool bereit = lesenBis(rohr[0], bericht, "bereit\n");
        if (bereit) {
            std::uniform_int_distribution<int64_t> spanne(0, dauer[art] * 13 / 10);
            std::this_thread::sleep_for(std::chrono::microseconds(spanne(z)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        lesenBis(rohr[0], bericht, nullptr);
        ::close(rohr[0]);
        const QByteArray wo = "Zyklus " + QByteArray::number(zyklus) + " (Art " + QByteArray::number(art) + ")";
        QVERIFY2(bereit, wo + ": das Kind hat das Journal nicht geöffnet");
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, wo + ": das Kind endete von selbst");
        const size_t f = bericht.find("\nF ");
        const bool fertig = f != std::string::npos;
        if (fertig)
            dauer[art] = std::max<int64_t>(100, std::atoll(bericht.c_str() + f + 3));

        // The journal after the whole batch.
        std::vector<std::vector<uint8_t>> saetze = grund;
        for (const auto& [stelle, satz] : stapelVon(art, saat, grund)) {
            if (stelle >= 0) {
                saetze[size_t(stelle / L)] = satz;
                continue;
            }
            saetze.insert(std::upper_bound(saetze.begin(), saetze.end(), satz,
                                           [](const auto& a, const auto& b) {
                                               return DmsSchluesselVergleich(a.data(), b.data(), L) < 0;
                                           }),
                          satz);
        }
        std::vector<uint8_t> nachher;
        for (const auto& s : saetze)
            nachher.insert(nachher.end(), s.begin(), s.end());

        // Opened as the program opens it.
        const auto vorgefunden = DateiLesen(pfad);
        QVERIFY2(oeffnenUndSchliessen(pfad), wo + ": öffnen");
        const auto geoeffnet = DateiLesen(pfad);
        if (geoeffnet != vorgefunden)
            ++wiederhergestellt;
        if (geoeffnet == nachher) {
            ++ganz;
        } else {
            QVERIFY2(!fertig, wo + ": ein fertiger Stapel ist nicht ganz da");
            QVERIFY2(geoeffnet == vorher,
                     wo + ": das Journal ist weder vor noch nach dem Stapel (" +
                         QByteArray::number(qint64(geoeffnet.size() / L)) + " Sätze)");
            ++ungeschehen;
        }
        QVERIFY2(!QFile::exists(QString::fromStdString(DmsRueckdatei(pfad))), wo + ": Rückdatei geblieben");
    }
    qInfo("%d Tötungen, %d Stapel ganz, %d ungeschehen, %d Dateien beim Öffnen wiederhergestellt", zyklen, ganz,
          ungeschehen, wiederhergestellt);
    QVERIFY(wiederhergestellt > 0);
    QVERIFY(ganz > 0);
    QVERIFY(ungeschehen > 0);
}

QTEST_APPLESS_MAIN(TestDmsAbsturz)
#include "tst_dms_absturz.moc"
