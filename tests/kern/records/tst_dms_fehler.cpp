// The record file manager under failing writes and reads: whatever write
// fails, and however much of it lands, no record is ever missing from the
// file, and a failure is reported as such.
#include <QTest>

#include <algorithm>
#include <cstring>
#include <map>

#include "Testhilfen.h"
#include "records/Dms.h"

namespace {

constexpr int L = 100;

std::vector<uint8_t> satz(int nummer, uint8_t version = 0)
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
        auto s = satz(2 * i);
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
};

void TestDmsFehler::einfuegenBeiJedemSchreibfehler_data()
{
    QTest::addColumn<int>("ziel");       // key number of the new record (odd: between two)
    QTest::addColumn<int>("teil");       // bytes the failing write lands, -1 none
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
    const auto neu = satz(ziel, 1);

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
            QVERIFY2(nachher[s] >= 1, qPrintable(QStringLiteral("Satz fehlt nach Fehler bei Schreibvorgang %1").arg(n)));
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
    const auto alt = satz(2 * von);
    const auto neu = satz(nach, 2);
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
    auto neu = satz(21, 3);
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

QTEST_APPLESS_MAIN(TestDmsFehler)
#include "tst_dms_fehler.moc"
