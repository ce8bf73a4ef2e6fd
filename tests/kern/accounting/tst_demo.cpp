// The demo client: its three files byte for byte for given arguments and
// date, against the expected files beside this test (their sizes and
// SHA-256 sums; GOLDEN_NEU=1 writes them anew). And its creation when the
// disk fails: every system call of it failing in turn, for a new demo
// client and for one that replaces another; what is left in the folder
// each time, and what the next creation makes of it.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "Berichtshilfen.h"
#include "Kernhilfen.h"
#include "accounting/Demo.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/Datum.h"

namespace {

using tInhalt = std::map<QString, std::vector<uint8_t>>;

// The files of a folder, hidden ones too, with their bytes.
tInhalt inhalt(const std::string& ordner)
{
    tInhalt r;
    const QDir d(QString::fromStdString(ordner));
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        r[name] = DateiLesen(d.filePath(name).toStdString());
    return r;
}

// The names of the files that differ between a and b.
QString unterschiede(const tInhalt& a, const tInhalt& b)
{
    QStringList l;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes)
            l << name + QStringLiteral(" (%1 Bytes)").arg(bytes.size());
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            l << name + QStringLiteral(" fehlt");
    return l.join(", ");
}

QString namen(const tInhalt& i)
{
    QStringList l;
    for (const auto& [name, bytes] : i)
        l << name;
    return l.join(' ');
}

tDemoVorgaben vorgaben(uint32_t saat, bool ueberschreiben, int32_t buchungen = 8)
{
    tDemoVorgaben v;
    v.buchungen = buchungen;
    v.jahr = 2026;
    v.saat = saat;
    v.ueberschreiben = ueberschreiben;
    return v;
}

}  // namespace

class TestDemo : public QObject, Testplatz {
    Q_OBJECT
private slots:
    void init()
    {
        anlegen();
        HeuteSetzen(DatumKodieren(2026, 6, 15) + 0.5);
    }
    void cleanup()
    {
        HeuteSetzen(0);
        abbauen();
    }
    void gleicheBytes_data();
    void gleicheBytes();
    void fehlerBeiJedemAufruf_data();
    void fehlerBeiJedemAufruf();
    void ersetztMitProtokoll();
};

void TestDemo::gleicheBytes_data()
{
    QTest::addColumn<QString>("datei");  // the expected file beside the test
    QTest::addColumn<int>("buchungen");
    QTest::addColumn<int>("konten");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<double>("heute");
    const double sommer = DatumKodieren(2026, 6, 15) + 0.5;
    QTest::newRow("Vorgabe, Jahr bis heute") << "vorgabe" << 400 << 0 << 2026 << sommer;
    // Every account file record behind the customers' inserted in the
    // middle of the chart; a journal of several megabytes.
    QTest::newRow("ganzes Jahr, 1500 Konten") << "ganzes-jahr" << 20000 << 1500 << 2025 << sommer;
    QTest::newRow("ohne Buchungen") << "ohne-buchungen" << 0 << 70 << 2026 << sommer;
    QTest::newRow("alle am ersten Tag") << "erster-tag" << 50 << 0 << 2026 << DatumKodieren(2026, 1, 1) + 0.25;
}

// The demo client of the same arguments and date has the same bytes.
void TestDemo::gleicheBytes()
{
    QFETCH(QString, datei);
    QFETCH(int, buchungen);
    QFETCH(int, konten);
    QFETCH(int, jahr);
    QFETCH(double, heute);
    HeuteSetzen(heute);
    tDemoVorgaben v;
    v.buchungen = buchungen;
    v.konten = konten;
    v.jahr = jahr;
    QCOMPARE(DemoAnlegen(ordner->datei("d"), v), std::string());
    MandantSchliessen();
    QStringList ist;
    for (const auto& [name, bytes] : inhalt(ordner->datei("d"))) {
        const QByteArray b(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        ist << name + QStringLiteral(" %1 ").arg(b.size()) +
                QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }
    ErwartungVergleichen(ist, QStringLiteral(FIBU_DEMO_ERWARTET), datei + QStringLiteral(".txt"));
}

void TestDemo::fehlerBeiJedemAufruf_data()
{
    QTest::addColumn<bool>("ersetzen");
    QTest::addColumn<int>("fehler");
    QTest::addColumn<int>("buchungen");
    QTest::newRow("neu") << false << EIO << 8;
    QTest::newRow("neu, Datenträger voll") << false << ENOSPC << 8;
    QTest::newRow("ersetzen") << true << EIO << 8;
    // The journal's batch goes out a megabyte at a time while the bookings
    // are posted.
    QTest::newRow("Journal in Teilen, Datenträger voll") << false << ENOSPC << 7000;
}

// The demo client made with its n-th system call failing, n = 1, 2, ...
// until none fails. A creation that fails says so and leaves the folder
// with the client that was there (all three files as they were, or none)
// and nothing of its own, but for what a removal that failed leaves; once
// the new client is decided (its ready header in place), it stays decided,
// and the next creation puts it in place. A creation that says nothing
// leaves the new client, its three files and nothing else. On a full disk
// the message says so, naming a file of the demo client. After each
// failure the next creation, without one, makes the new client.
void TestDemo::fehlerBeiJedemAufruf()
{
    QFETCH(bool, ersetzen);
    QFETCH(int, fehler);
    QFETCH(int, buchungen);
    const std::string ordnerPfad = ordner->datei("demo");
    // The new client, made once without a failure, and the old one.
    QCOMPARE(DemoAnlegen(ordner->datei("muster"), vorgaben(1997, false, buchungen)), std::string());
    MandantSchliessen();
    const tInhalt neu = inhalt(ordner->datei("muster"));
    QCOMPARE(namen(neu), QStringLiteral("Demo.JO Demo.KT Demo.MA"));
    tInhalt alt;
    auto vorbereiten = [&] {
        QDir(QString::fromStdString(ordnerPfad)).removeRecursively();
        if (ersetzen) {
            QCOMPARE(DemoAnlegen(ordnerPfad, vorgaben(7, false)), std::string());
            MandantSchliessen();
        }
    };
    vorbereiten();
    alt = inhalt(ordnerPfad);
    QVERIFY(alt != neu);
    int fehlschlaege = 0, voll = 0;
    int64_t n = 1;
    for (;; ++n) {
        QVERIFY2(n < 20000, "kein Ende");
        vorbereiten();
        std::string meldung, welcher;
        bool ausgeloest = false;
        {
            Aufruffehler f(n, fehler);
            meldung = DemoAnlegen(ordnerPfad, vorgaben(1997, ersetzen, buchungen));
            ausgeloest = f.ausgeloest;
            welcher = f.welcher;
        }
        MandantSchliessen();
        const tInhalt jetzt = inhalt(ordnerPfad);
        const QByteArray fall = "Aufruf " + QByteArray::number(n) + " (" + QByteArray::fromStdString(welcher) +
            "): " + QByteArray::fromStdString(meldung) + " | " + namen(jetzt).toUtf8();
        if (!ausgeloest) {
            QCOMPARE(QString::fromStdString(meldung), QString());
            QVERIFY2(jetzt == neu, fall);
            break;
        }
        // What a removal that failed leaves, the next creation removes.
        const bool liegenGeblieben = welcher == "unlink";
        const bool entschieden = jetzt.count(".Demo-bereit.MA") > 0;
        if (meldung.empty()) {
            // A failure that the creation could do without.
            tInhalt client = jetzt;
            std::erase_if(client, [](const auto& d) { return !d.first.startsWith("Demo."); });
            QVERIFY2(client == neu, fall + ": " + unterschiede(client, neu).toUtf8());
            if (!liegenGeblieben)
                QVERIFY2(jetzt == neu, fall + ": " + unterschiede(jetzt, neu).toUtf8());
        } else if (QString::fromStdString(meldung).endsWith("wurde angelegt, kann aber nicht geöffnet werden.")) {
            QVERIFY2(jetzt == neu, fall + ": " + unterschiede(jetzt, neu).toUtf8());
        } else {
            ++fehlschlaege;
            if (!entschieden && !liegenGeblieben)
                QVERIFY2(jetzt == alt, fall + ": " + unterschiede(jetzt, alt).toUtf8());
            if (fehler == ENOSPC && welcher == "pwrite") {
                ++voll;
                QVERIFY2(
                    QString::fromStdString(meldung).startsWith("Auf dem Datenträger ist kein Platz mehr: Die Datei \"" +
                                                               QString::fromStdString(ordnerPfad + "/Demo.")),
                    fall);
            }
        }
        // The next creation, without a failure, makes the new client; one
        // that was decided it only puts in place.
        const std::string danach =
            DemoAnlegen(ordnerPfad, vorgaben(1997, !DemoVorhanden(ordnerPfad).empty(), buchungen));
        MandantSchliessen();
        QVERIFY2(danach.empty(), fall + " / " + QByteArray::fromStdString(danach));
        QVERIFY2(inhalt(ordnerPfad) == neu, fall + " / " + namen(inhalt(ordnerPfad)).toUtf8());
    }
    QVERIFY(fehlschlaege >= 10);
    QCOMPARE(voll > 0, fehler == ENOSPC);
}

// A demo client that replaces one with a change log begins a log of its
// own: the old log stays beside it, whole, under a name of its own, and
// the new client takes changes (a log of the old client left as NAME.PR
// would refuse every one).
void TestDemo::ersetztMitProtokoll()
{
    const std::string d = ordner->datei("d");
    QCOMPARE(DemoAnlegen(d, vorgaben(1, false)), std::string());
    MandantSchliessen();
    const std::vector<uint8_t> altesProtokoll = {'a', 'l', 't', '\n', 0, 1, 2, 3};
    DateiSchreiben(d + "/Demo.PR", altesProtokoll);
    QCOMPARE(DemoAnlegen(d, vorgaben(2, true)), std::string());
    QCOMPARE(ProtokollBefund(), std::string());
    MandantSchliessen();
    const tInhalt danach = inhalt(d);
    QVERIFY2(!danach.count(QStringLiteral("Demo.PR")), qPrintable(namen(danach)));
    int beiseite = 0;
    for (const auto& [name, bytes] : danach)
        if (name.startsWith(QStringLiteral("Demo.PR-"))) {
            ++beiseite;
            QVERIFY(bytes == altesProtokoll);
        }
    QCOMPARE(beiseite, 1);
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
