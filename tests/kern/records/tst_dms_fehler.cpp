// The record file manager under failing writes and reads: whatever write
// fails, and however much of it lands, no record is ever missing from the
// file, and a failure is reported as such. And whatever system call fails
// (a write or flush of the rollback file, opening it, the record file's
// own calls), the operation is refused and the file is as it was, at once
// and after the next opening; when the disk fails for good, the next
// operation or opening puts the file right.
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "Kernhilfen.h"
#include "Testhilfen.h"
#include "records/Dms.h"

namespace {

constexpr int L = 100;

std::vector<uint8_t> datensatz(int nummer, uint8_t version = 0)
{
    std::vector<uint8_t> s(L, 0);
    std::string key = std::to_string(100000 + nummer);
    std::memcpy(s.data(), key.data(), key.size());
    s[50] = version;
    std::memset(s.data() + 60, 'x', 30);
    return s;
}

// How often each record (its whole bytes) is in the file.
std::map<std::vector<uint8_t>, int> zaehlen(const std::string& pfad)
{
    auto b = DateiLesen(pfad);
    std::map<std::vector<uint8_t>, int> m;
    for (size_t i = 0; i + L <= b.size(); i += L)
        ++m[std::vector<uint8_t>(b.begin() + long(i), b.begin() + long(i + L))];
    return m;
}

void anlegen(const std::string& pfad, int n, int luecke = -1)
{
    std::vector<uint8_t> inhalt;
    for (int i = 0; i < n; ++i) {
        if (i == luecke)
            continue;
        auto s = datensatz(2 * i);
        inhalt.insert(inhalt.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, inhalt);
}

struct Block {
    uint8_t puffer[L] = {};
    tDmsDatei d;
    explicit Block(const std::string& pfad)
    {
        d.Dateiname = pfad;
        d.Puffer = puffer;
        d.Satzlaenge = L;
    }
    ~Block() { Dms(dmsSchliessen, d); }
};

// Records in the files below: enough for more than one block of moves.
constexpr int anzahl = 24000;

// Fails the n-th system call of the record file manager from its
// installation on, of whatever kind (dauerhaft: that one and every later
// one), and names the calls made.
class Ausfall {
public:
    Ausfall(int64_t nummer, bool fuerImmer) : bei(nummer), dauerhaft(fuerImmer)
    {
        aktiv = this;
        dateiSys.open = [](const char* p, int f, mode_t m) {
            return aktiv->faellt("open") ? fehler(EIO) : DateisystemStandard().open(p, f, m);
        };
        dateiSys.close = [](int fd) {
            int r = DateisystemStandard().close(fd);
            return aktiv->faellt("close") ? fehler(EIO) : r;
        };
        dateiSys.pread = [](int fd, void* b, size_t n, off_t s) -> ssize_t {
            return aktiv->faellt("pread") ? fehler(EIO) : DateisystemStandard().pread(fd, b, n, s);
        };
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
            return aktiv->faellt("pwrite") ? fehler(ENOSPC) : DateisystemStandard().pwrite(fd, b, n, s);
        };
        dateiSys.ftruncate = [](int fd, off_t l) {
            return aktiv->faellt("ftruncate") ? fehler(EIO) : DateisystemStandard().ftruncate(fd, l);
        };
        dateiSys.fstat = [](int fd, struct stat* st) {
            return aktiv->faellt("fstat") ? fehler(EIO) : DateisystemStandard().fstat(fd, st);
        };
        dateiSys.unlink = [](const char* p) {
            return aktiv->faellt("unlink") ? fehler(EIO) : DateisystemStandard().unlink(p);
        };
        dateiSys.stat = [](const char* p, struct stat* st) {
            return aktiv->faellt("stat") ? fehler(EIO) : DateisystemStandard().stat(p, st);
        };
        dateiSys.fdatasync = [](int fd) {
            return aktiv->faellt("fdatasync") ? fehler(EIO) : DateisystemStandard().fdatasync(fd);
        };
        dateiSys.fsync = [](int fd) { return aktiv->faellt("fsync") ? fehler(EIO) : DateisystemStandard().fsync(fd); };
        dateiSys.sync_file_range = [](int fd, off_t s, off_t n, unsigned int a) {
            return aktiv->faellt("sync_file_range") ? fehler(EIO) : DateisystemStandard().sync_file_range(fd, s, n, a);
        };
    }
    ~Ausfall()
    {
        dateiSys = DateisystemStandard();
        aktiv = nullptr;
    }
    Ausfall(const Ausfall&) = delete;
    Ausfall& operator=(const Ausfall&) = delete;

    static Ausfall* aktiv;
    int64_t aufrufe = 0;
    const int64_t bei;
    const bool dauerhaft;
    bool ausgeloest = false;
    std::string welcher;  // the call that failed first

private:
    static int fehler(int e)
    {
        errno = e;
        return -1;
    }
    bool faellt(const char* name)
    {
        ++aufrufe;
        if (aufrufe != bei && !(dauerhaft && aufrufe > bei))
            return false;
        if (!ausgeloest)
            welcher = name;
        ausgeloest = true;
        return true;
    }
};
Ausfall* Ausfall::aktiv = nullptr;

bool vorhanden(const std::string& pfad)
{
    struct stat st {};
    return ::stat(pfad.c_str(), &st) == 0;
}

// The file after an operation of the kind given on a file of n records
// datensatz(2 * i): the record at an index removed, or one inserted, or changed.
std::vector<uint8_t> nachVorgang(int n, const std::string& vorgang, int index, const std::vector<uint8_t>& neu)
{
    std::vector<std::vector<uint8_t>> saetze;
    for (int i = 0; i < n; ++i)
        saetze.push_back(datensatz(2 * i));
    if (vorgang == "zurueckschreiben") {
        saetze[size_t(index)] = neu;
    } else {
        if (vorgang == "loeschen" || vorgang == "aendern")
            saetze.erase(saetze.begin() + index);
    }
    if (vorgang != "loeschen" && vorgang != "zurueckschreiben") {
        auto stelle = std::upper_bound(saetze.begin(), saetze.end(), neu, [](const auto& a, const auto& b) {
            return DmsSchluesselVergleich(a.data(), b.data(), L) < 0;
        });
        saetze.insert(stelle, neu);
    }
    std::vector<uint8_t> b;
    for (const auto& s : saetze)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

// What a batch of the kind given takes on a file of n records
// datensatz(2 * i), in the order taken: for "stapel-anhaengen" 11,000
// records behind the last (more than a megabyte: written in two parts),
// for "stapel-einfuegen" 300 spread over the file from the back to the
// front with one key that is there already, for "stapel-ersetzen" every
// seventh record in a new version and the one across the page boundary
// at byte 4000 (offset, record; -1 for an insertion).
std::vector<std::pair<int64_t, std::vector<uint8_t>>> stapelSaetze(const std::string& vorgang, int n)
{
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> r;
    if (vorgang == "stapel-anhaengen") {
        for (int i = 0; i < 11000; ++i)
            r.emplace_back(-1, datensatz(2 * n + 2 * i + 1, 7));
    } else if (vorgang == "stapel-einfuegen") {
        for (int i = 299; i >= 0; --i)
            r.emplace_back(-1, datensatz(2 * (i * n / 300) + 1, 7));
        r.emplace_back(-1, datensatz(2 * (n / 2), 7));
    } else {
        for (int i = 0; i < n; i += 7)
            r.emplace_back(int64_t(i) * L, datensatz(2 * i, 7));
        r.emplace_back(40 * L, datensatz(80, 8));
    }
    return r;
}

// The file after that batch: each record inserted where dmsEinfuegen puts
// it, or written in place.
std::vector<uint8_t> nachStapel(int n, const std::string& vorgang)
{
    std::vector<std::vector<uint8_t>> saetze;
    for (int i = 0; i < n; ++i)
        saetze.push_back(datensatz(2 * i));
    for (const auto& [stelle, neu] : stapelSaetze(vorgang, n)) {
        if (stelle >= 0) {
            saetze[size_t(stelle / L)] = neu;
            continue;
        }
        auto wo = std::upper_bound(saetze.begin(), saetze.end(), neu, [](const auto& a, const auto& b) {
            return DmsSchluesselVergleich(a.data(), b.data(), L) < 0;
        });
        saetze.insert(wo, neu);
    }
    std::vector<uint8_t> b;
    for (const auto& s : saetze)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

}  // namespace

class TestDmsFehler : public QObject {
    Q_OBJECT

private slots:
    void einfuegenBeiJedemSchreibfehler_data();
    void einfuegenBeiJedemSchreibfehler();
    void loeschenBeiJedemSchreibfehler();
    void umsortierenBeiJedemSchreibfehler_data();
    void umsortierenBeiJedemSchreibfehler();
    void lesefehlerSchreibtNichts();
    void lesefehlerIstKeinDateiende_data();
    void lesefehlerIstKeinDateiende();
    void jederSystemaufrufDarfFehlschlagen_data();
    void jederSystemaufrufDarfFehlschlagen();
};

void TestDmsFehler::einfuegenBeiJedemSchreibfehler_data()
{
    QTest::addColumn<int>("ziel");  // key number of the new record (odd: between two)
    QTest::addColumn<int>("teil");  // bytes the failing write lands, -1 none
    for (int teil : {-1, 150})
        for (int ziel : {-1, 1, 2 * anzahl / 3 + 1, 2 * anzahl - 3, 2 * anzahl + 1})
            QTest::addRow("Ziel %d, Teil %d", ziel, teil) << ziel << teil;
}

void TestDmsFehler::einfuegenBeiJedemSchreibfehler()
{
    QFETCH(int, ziel);
    QFETCH(int, teil);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    anlegen(pfad, anzahl);
    const auto vorher = zaehlen(pfad);
    const auto original = DateiLesen(pfad);
    const auto neu = datensatz(ziel, 1);

    bool ohneFehler = false;
    for (int n = 1; !ohneFehler && n < 100; ++n) {
        anlegen(pfad, anzahl);
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
        std::memcpy(b.puffer, neu.data(), L);
        Systemaufrufe sys;
        sys.pwriteFehlerBei = n;
        sys.pwriteTeil = teil;
        int16_t r = Dms(dmsEinfuegen, b.d);
        ohneFehler = !sys.fehlerAusgeloest;
        if (ohneFehler) {
            QCOMPARE(r, dmsOk);
        } else {
            // A failed insertion is undone: the file is as it was.
            QCOMPARE(r, dmsFehlerSchreiben);
            QVERIFY2(DateiLesen(pfad) == original, qPrintable(QStringLiteral("Datei verändert nach Fehler %1").arg(n)));
        }
        // Every record that was there is there still.
        auto nachher = zaehlen(pfad);
        for (const auto& [s, k] : vorher)
            QVERIFY2(nachher[s] >= 1,
                     qPrintable(QStringLiteral("Satz fehlt nach Fehler bei Schreibvorgang %1").arg(n)));
        if (ohneFehler) {
            QCOMPARE(int(DateiLesen(pfad).size()), (anzahl + 1) * L);
            QCOMPARE(nachher[neu], 1);
            // Sorted, and the new record where a sorted insertion puts it.
            auto b2 = DateiLesen(pfad);
            for (size_t i = L; i < b2.size(); i += L)
                QVERIFY(DmsSchluesselVergleich(&b2[i - L], &b2[i], L) <= 0);
            QCOMPARE(std::memcmp(&b2[size_t(b.d.Position)], neu.data(), L), 0);
        }
    }
    QVERIFY(ohneFehler);
}

void TestDmsFehler::loeschenBeiJedemSchreibfehler()
{
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    for (int teil : {-1, 150}) {
        for (int opfer : {0, anzahl / 2, anzahl - 1}) {
            anlegen(pfad, anzahl, opfer);
            auto bleibend = zaehlen(pfad);
            bool ohneFehler = false;
            for (int n = 1; !ohneFehler && n < 100; ++n) {
                anlegen(pfad, anzahl);
                const auto original = DateiLesen(pfad);
                Block b(pfad);
                QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
                b.d.Position = opfer * L;
                Systemaufrufe sys;
                sys.pwriteFehlerBei = n;
                sys.pwriteTeil = teil;
                int16_t r = Dms(dmsLoeschen, b.d);
                ohneFehler = !sys.fehlerAusgeloest;
                QCOMPARE(r, ohneFehler ? dmsOk : dmsFehlerSchreiben);
                auto nachher = zaehlen(pfad);
                for (const auto& [s, k] : bleibend)
                    QVERIFY2(nachher[s] >= 1, qPrintable(QStringLiteral("Satz fehlt nach Fehler %1").arg(n)));
                if (ohneFehler) {
                    QCOMPARE(nachher, bleibend);
                } else {
                    // A failed deletion is undone: the file is as it was.
                    QVERIFY2(DateiLesen(pfad) == original,
                             qPrintable(QStringLiteral("Datei verändert nach Fehler %1").arg(n)));
                }
            }
            QVERIFY(ohneFehler);
        }
    }
}

void TestDmsFehler::umsortierenBeiJedemSchreibfehler_data()
{
    QTest::addColumn<int>("von");   // index of the record changed
    QTest::addColumn<int>("nach");  // its new key number
    QTest::newRow("nach hinten") << 10 << 2 * anzahl - 5;
    QTest::newRow("nach vorne") << anzahl - 10 << 3;
    QTest::newRow("wenig") << anzahl / 2 << anzahl + 5;
}

void TestDmsFehler::umsortierenBeiJedemSchreibfehler()
{
    QFETCH(int, von);
    QFETCH(int, nach);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    anlegen(pfad, anzahl, von);
    const auto andere = zaehlen(pfad);
    const auto alt = datensatz(2 * von);
    const auto neu = datensatz(nach, 2);
    bool ohneFehler = false;
    for (int n = 1; !ohneFehler && n < 100; ++n) {
        anlegen(pfad, anzahl);
        const auto original = DateiLesen(pfad);
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
        b.d.Position = von * L;
        std::memcpy(b.puffer, neu.data(), L);
        Systemaufrufe sys;
        sys.pwriteFehlerBei = n;
        int16_t r = Dms(dmsAendern, b.d);
        ohneFehler = !sys.fehlerAusgeloest;
        QCOMPARE(r, ohneFehler ? dmsOk : dmsFehlerSchreiben);
        auto nachher = zaehlen(pfad);
        for (const auto& [s, k] : andere)
            QVERIFY(nachher[s] >= 1);
        // The changed record is on disk in its old or its new form.
        QVERIFY2(nachher[alt] + nachher[neu] >= 1, qPrintable(QStringLiteral("Buchung verloren bei Fehler %1").arg(n)));
        if (!ohneFehler) {
            // A failed move is undone: the old version stays, alone.
            QVERIFY2(DateiLesen(pfad) == original, qPrintable(QStringLiteral("Datei verändert nach Fehler %1").arg(n)));
        }
        if (ohneFehler) {
            QCOMPARE(nachher[alt], 0);
            QCOMPARE(nachher[neu], 1);
            QCOMPARE(int(DateiLesen(pfad).size()), anzahl * L);
        }
    }
    QVERIFY(ohneFehler);
}

void TestDmsFehler::lesefehlerSchreibtNichts()
{
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    anlegen(pfad, 50);
    const auto vorher = DateiLesen(pfad);
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    Systemaufrufe sys;
    sys.preadFehlerAb = 1;
    auto neu = datensatz(21, 3);
    std::memcpy(b.puffer, neu.data(), L);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsFehlerLesen);
    QCOMPARE(Dms(dmsErster, b.d), dmsFehlerLesen);
    QCOMPARE(sys.pwrites, 0);
    QCOMPARE(DateiLesen(pfad), vorher);
}

void TestDmsFehler::lesefehlerIstKeinDateiende_data()
{
    QTest::addColumn<int>("saetze");   // records in the file
    QTest::addColumn<int>("fehler");   // the read that fails (1 = the first), 0 none
    QTest::addColumn<int>("gelesen");  // records read before dmsLesen stops
    QTest::addColumn<bool>("ende");    // DmsDateiende then
    QTest::newRow("ohne Fehler") << 10 << 0 << 10 << true;
    QTest::newRow("erster Satz") << 10 << 1 << 0 << false;
    QTest::newRow("Satz mitten") << 10 << 6 << 5 << false;
    QTest::newRow("letzter Satz") << 10 << 10 << 9 << false;
    QTest::newRow("hinter dem letzten Satz") << 10 << 11 << 10 << true;
    QTest::newRow("leere Datei") << 0 << 0 << 0 << true;
    QTest::newRow("leere Datei mit Fehler") << 0 << 1 << 0 << true;
}

void TestDmsFehler::lesefehlerIstKeinDateiende()
{
    QFETCH(int, saetze);
    QFETCH(int, fehler);
    QFETCH(int, gelesen);
    QFETCH(bool, ende);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    anlegen(pfad, saetze);
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(Dms(dmsAnfang, b.d), dmsOk);
    Systemaufrufe sys;
    sys.preadFehlerBei = fehler;
    int n = 0;
    while (Dms(dmsLesen, b.d) == dmsOk)
        ++n;
    QCOMPARE(DmsFehler, dmsFehlerLesen);
    QCOMPARE(n, gelesen);
    QCOMPARE(DmsDateiende(b.d), ende);
    QCOMPARE(DmsFehler, dmsFehlerLesen);
}

void TestDmsFehler::jederSystemaufrufDarfFehlschlagen_data()
{
    QTest::addColumn<QString>("vorgang");  // einfuegen, loeschen, aendern, zurueckschreiben
    QTest::addColumn<int>("saetze");       // records in the file
    QTest::addColumn<int>("index");        // the record deleted or changed
    QTest::addColumn<int>("ziel");         // key number of the new version (odd: between two)
    QTest::addColumn<bool>("dauerhaft");   // every call from the failing one on fails

    // 12,000 records of 100 bytes: the moves take two blocks. 40 records:
    // an append at byte 4000 crosses a page boundary, as does the record
    // at index 40 (bytes 4000 to 4099).
    constexpr int n = 12000;
    for (bool dauerhaft : {false, true}) {
        const char* art = dauerhaft ? "Platte fällt aus" : "ein Aufruf";
        auto zeile = [&](const char* was, const char* vorgang, int saetze, int index, int ziel) {
            QTest::addRow("%s, %s", was, art) << vorgang << saetze << index << ziel << dauerhaft;
        };
        zeile("Einfügen in der Mitte", "einfuegen", n, 0, n + 1);
        zeile("Einfügen vorne", "einfuegen", n, 0, -1);
        zeile("Anhängen über eine Seitengrenze", "einfuegen", 40, 0, 81);
        zeile("Löschen vorne", "loeschen", n, 0, 0);
        zeile("Löschen in der Mitte", "loeschen", n, n / 2, 0);
        zeile("Schlüssel nach hinten", "aendern", n, 10, 2 * n - 5);
        zeile("Schlüssel nach vorne", "aendern", n, n - 10, 3);
        zeile("Ändern über eine Seitengrenze", "aendern", 50, 40, 80);
        zeile("Zurückschreiben über eine Seitengrenze", "zurueckschreiben", 50, 40, 80);
        zeile("Stapel hinten angehängt", "stapel-anhaengen", n, 0, 0);
        zeile("Stapel überall eingefügt", "stapel-einfuegen", n, 0, 0);
        zeile("Stapel an Ort geschrieben", "stapel-ersetzen", n, 0, 0);
    }
}

void TestDmsFehler::jederSystemaufrufDarfFehlschlagen()
{
    QFETCH(QString, vorgang);
    QFETCH(int, saetze);
    QFETCH(int, index);
    QFETCH(int, ziel);
    QFETCH(bool, dauerhaft);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const std::string rueck = DmsRueckdatei(pfad);
    anlegen(pfad, saetze);
    const auto original = DateiLesen(pfad);
    // The changed record keeps its key ("Ändern über eine Seitengrenze")
    // or gets a new one; version 7 marks the new contents.
    const auto neu = datensatz(ziel, 7);
    const bool stapel = vorgang.startsWith(QLatin1String("stapel"));
    const auto erwartet =
        stapel ? nachStapel(saetze, vorgang.toStdString()) : nachVorgang(saetze, vorgang.toStdString(), index, neu);
    const auto stapelInhalt = stapelSaetze(vorgang.toStdString(), saetze);

    bool ohneFehler = false;
    for (int64_t n = 1; !ohneFehler; ++n) {
        QVERIFY2(n < 300, "Der Vorgang hört nicht auf, Systemaufrufe zu machen.");
        DateiSchreiben(pfad, original);
        int16_t r;
        std::string welcher;
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), int16_t(0));
        b.d.Position = index * L;
        std::memcpy(b.puffer, neu.data(), L);
        {
            Ausfall ausfall(n, dauerhaft);
            if (stapel) {
                // The batch ends within the failure: what it does when it
                // is dropped after one counts as well.
                tDmsStapel s(b.d);
                r = dmsOk;
                for (size_t i = 0; r == dmsOk && i < stapelInhalt.size(); ++i)
                    r = stapelInhalt[i].first >= 0 ? s.Ersetzen(stapelInhalt[i].first, stapelInhalt[i].second.data())
                                                   : s.Einfuegen(stapelInhalt[i].second.data());
                if (r == dmsOk)
                    r = s.Abschliessen();
            } else if (vorgang == QLatin1String("einfuegen"))
                r = Dms(dmsEinfuegen, b.d);
            else if (vorgang == QLatin1String("loeschen"))
                r = Dms(dmsLoeschen, b.d);
            else if (vorgang == QLatin1String("zurueckschreiben"))
                r = Dms(dmsZurueckschreiben, b.d);
            else
                r = Dms(dmsAendern, b.d);
            ohneFehler = !ausfall.ausgeloest;
            welcher = ausfall.welcher;
        }
        const QByteArray fall = QByteArray("Aufruf ") + QByteArray::number(qint64(n)) + " (" + welcher.c_str() + ")";
        const auto jetzt = DateiLesen(pfad);
        std::vector<uint8_t> gilt;  // what the file holds from now on
        if (ohneFehler || r == dmsOk) {
            // Done (a failed hint or the removal of a void rollback file
            // does not stop an operation).
            QVERIFY2(ohneFehler || welcher == "sync_file_range" || welcher == "close" || welcher == "fstat" ||
                         welcher == "unlink",
                     fall);
            QVERIFY2(jetzt == erwartet, fall);
            gilt = erwartet;
        } else if (!dauerhaft) {
            // Refused, and the file as it was at once.
            QVERIFY2(r == dmsFehlerSchreiben || r == dmsFehlerLesen, fall);
            QVERIFY2(jetzt == original, fall);
            gilt = original;
        } else {
            // Refused, the disk gone: the next operation on the file puts
            // it right first (before or after the operation, never torn).
            QVERIFY2(r == dmsFehlerSchreiben || r == dmsFehlerLesen, fall);
            QVERIFY2(Dms(dmsErster, b.d) == dmsOk, fall);
            gilt = DateiLesen(pfad);
            QVERIFY2(gilt == original || gilt == erwartet, fall);
        }
        QCOMPARE(Dms(dmsSchliessen, b.d), int16_t(0));
        QVERIFY2(!vorhanden(rueck), fall);
        // The next opening finds nothing to put back.
        QCOMPARE(Dms(dmsOeffnen, b.d), int16_t(0));
        QVERIFY2(DateiLesen(pfad) == gilt, fall);
    }
}

QTEST_APPLESS_MAIN(TestDmsFehler)
#include "tst_dms_fehler.moc"
