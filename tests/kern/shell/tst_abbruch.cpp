// The program killed in the middle of its headless commands. "fibu
// --neu-berechnen" on a demo client of a few thousand bookings, killed with
// SIGKILL at random moments: the journal is never touched, the change log
// only grows, the next run opens the client and finishes, and its files
// are then those of a run that was never interrupted (but for the log's
// fields of the header), with nothing for "--pruefen" to find. "fibu
// --demo", killed the same way: the folder holds either no client under
// the final names or a whole one, never a half one, and the next "--demo"
// finds nothing in its way and leaves the client whole and nothing else.
#include <QDir>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "Kernhilfen.h"

namespace {

constexpr int buchungen = 3000, konten = 1500;
constexpr size_t journalSatz = 172;

struct Lauf {
    int code = -1;  // exit code; -1: killed or not finished
    QByteArray ausgabe;
};

// Runs the program to its end.
Lauf laufen(const QStringList& argumente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    p.closeWriteChannel();
    Lauf l;
    if (!p.waitForFinished(120000))
        return l;
    l.ausgabe = p.readAll();
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return l;
}

// Starts the program and kills it after the given time (unless it ended
// before). True when the kill cut it short.
bool abbrechen(const QStringList& argumente, std::chrono::microseconds nach)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    if (!p.waitForStarted(30000))
        return false;
    std::this_thread::sleep_for(nach);
    const bool lief = p.state() == QProcess::Running && ::kill(pid_t(p.processId()), SIGKILL) == 0;
    p.waitForFinished(30000);
    return lief && p.exitStatus() == QProcess::CrashExit;
}

// A moment to kill a run that takes zeit uninterrupted: anywhere in it,
// or, every other time, near its end, where the files are written and
// flushed and the demo's files take their names.
class Momente {
public:
    explicit Momente(std::chrono::microseconds zeit, unsigned saat) : z(saat), t(zeit.count()) {}
    std::chrono::microseconds naechster()
    {
        const bool amEnde = (n++ % 2) == 1;
        std::uniform_int_distribution<int64_t> v(amEnde ? t * 6 / 10 : 0, t);
        return std::chrono::microseconds(v(z));
    }

private:
    std::mt19937 z;
    int64_t t;
    int n = 0;
};

// The shortest of three runs: on a busy machine one run can take many
// times as long as the next, and kills timed by a slow one would mostly
// come after the end.
std::chrono::microseconds dauer(const std::function<void()>& f)
{
    std::chrono::microseconds kuerzeste = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        kuerzeste = std::min(
            kuerzeste, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0));
    }
    return kuerzeste;
}

// The files of a folder (hidden ones too), by name.
QStringList dateien(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct Dateien {
    std::vector<uint8_t> ma, kt, jo;
    bool operator==(const Dateien&) const = default;
};
// The books, without the change log's fields of the header (each run is
// an entry of the log, and a run killed one or two more).
Dateien lesen(const std::string& basis)
{
    return {OhneProtokollfelder(DateiLesen(basis + ".MA")), DateiLesen(basis + ".KT"), DateiLesen(basis + ".JO")};
}

QByteArray text(const Lauf& l) { return "Ende " + QByteArray::number(l.code) + ": " + l.ausgabe; }

}  // namespace

class TestAbbruch : public QObject {
    Q_OBJECT

private slots:
    void neuBerechnenAbgebrochen();
    void demoAbgebrochen_data();
    void demoAbgebrochen();
    void demoNachAbbruch_data();
    void demoNachAbbruch();
};

void TestAbbruch::neuBerechnenAbgebrochen()
{
    Testordner o;
    const QString ordner = o.pfad(QStringLiteral("kunde"));
    const QString ma = ordner + QStringLiteral("/Demo.MA");
    const std::string basis = ordner.toStdString() + "/Demo";
    const QStringList neuBerechnen = {QStringLiteral("--neu-berechnen"), ma};
    Lauf l = laufen({QStringLiteral("--demo"), ordner, QStringLiteral("--buchungen"), QString::number(buchungen),
                     QStringLiteral("--konten"), QString::number(konten)});
    QVERIFY2(l.code == 0, text(l).constData());
    // The files of an uninterrupted run, and its time.
    const auto zeit = dauer([&] { l = laufen(neuBerechnen); });
    QVERIFY2(l.code == 0, text(l).constData());
    const Dateien ungestoert = lesen(basis);
    QCOMPARE(ungestoert.jo.size(), buchungen * journalSatz);
    const QStringList sonst = dateien(ordner);

    Momente moment(zeit, 20261226);
    const auto beginn = std::chrono::steady_clock::now();
    int zyklen = 0, abgebrochen = 0;
    for (int zyklus = 0; zyklus < 40; ++zyklus) {
        if (zyklus >= 24 && std::chrono::steady_clock::now() - beginn > std::chrono::seconds(10))
            break;
        zyklen = zyklus + 1;
        const QByteArray wo = "Zyklus " + QByteArray::number(zyklus);
        const std::vector<uint8_t> protokoll = DateiLesen(basis + ".PR");
        abgebrochen += abbrechen(neuBerechnen, moment.naechster());
        // The journal is only read; the change log only grows.
        QVERIFY2(DateiLesen(basis + ".JO") == ungestoert.jo, wo + ": Journal verändert");
        const std::vector<uint8_t> danach = DateiLesen(basis + ".PR");
        QVERIFY2(danach.size() >= protokoll.size() && std::equal(protokoll.begin(), protokoll.end(), danach.begin()),
                 wo + ": Änderungsprotokoll überschrieben");
        // Every other kill lands on the files another kill has left.
        if (zyklus % 2 == 0)
            continue;
        l = laufen(neuBerechnen);
        QVERIFY2(l.code == 0, wo + ": " + text(l));
        l = laufen({QStringLiteral("--pruefen"), ma});
        QVERIFY2(l.code == 0, wo + ": " + text(l));
        QVERIFY2(lesen(basis) == ungestoert, wo + ": andere Dateien als nach einem ungestörten Lauf");
        QCOMPARE(dateien(ordner), sonst);
    }
    qInfo("%d Läufe, %d davon mitten im Lauf getötet (ungestört %.0f ms)", zyklen, abgebrochen,
          double(zeit.count()) / 1000);
    // Enough of the kills came in the middle of a run for the test to mean
    // something (the machine's load moves the others past the end).
    QVERIFY2(abgebrochen >= zyklen / 3, qPrintable(QString::number(abgebrochen)));
}

void TestAbbruch::demoAbgebrochen_data()
{
    QTest::addColumn<int>("anzahl");  // bookings of the demo client
    QTest::newRow("Journal in einem Teil") << buchungen;
    // The journal's batch goes to disk a megabyte at a time while the
    // bookings are posted.
    QTest::newRow("Journal in Teilen") << 30000;
}

void TestAbbruch::demoAbgebrochen()
{
    QFETCH(int, anzahl);
    Testordner o;
    const QString ordner = o.pfad(QStringLiteral("demo"));
    const QString ma = ordner + QStringLiteral("/Demo.MA");
    const QStringList demo = {QStringLiteral("--demo"), ordner, QStringLiteral("--buchungen"), QString::number(anzahl)};
    const QStringList ganz = {QStringLiteral("Demo.JO"), QStringLiteral("Demo.KT"), QStringLiteral("Demo.MA")};
    auto leeren = [&] {
        for (const QString& n : dateien(ordner))
            QFile::remove(ordner + QLatin1Char('/') + n);
    };
    // A whole client: the three files and nothing else, all its bookings,
    // and nothing for the check to find.
    auto istGanz = [&](const QByteArray& wo) {
        const QStringList da = dateien(ordner);
        QVERIFY2(da == ganz, wo + ": " + da.join(QLatin1Char(' ')).toUtf8());
        QVERIFY2(QFileInfo(ordner + QStringLiteral("/Demo.JO")).size() == qint64(anzahl * journalSatz), wo);
        const Lauf p = laufen({QStringLiteral("--pruefen"), ma});
        QVERIFY2(p.code == 0, wo + ": " + text(p));
    };
    Lauf l;
    const auto zeit = dauer([&] {
        leeren();
        l = laufen(demo);
    });
    QVERIFY2(l.code == 0, text(l).constData());
    istGanz("ungestört");

    Momente moment(zeit, 4711);
    const auto beginn = std::chrono::steady_clock::now();
    int zyklen = 0, abgebrochen = 0, ohneMandant = 0;
    for (int zyklus = 0; zyklus < 40; ++zyklus) {
        if (zyklus >= 24 && std::chrono::steady_clock::now() - beginn > std::chrono::seconds(10))
            break;
        zyklen = zyklus + 1;
        const QByteArray wo = "Zyklus " + QByteArray::number(zyklus);
        // Into an empty folder, or over the client there.
        const bool ueber = zyklus % 2 == 1;
        if (!ueber)
            leeren();
        QStringList argumente = demo;
        if (ueber)
            argumente << QStringLiteral("--ueberschreiben");
        abgebrochen += abbrechen(argumente, moment.naechster());

        // A client under the final names is whole (the old one or the new).
        if (QFile::exists(ma)) {
            const Lauf p = laufen({QStringLiteral("--pruefen"), ma});
            QVERIFY2(p.code == 0, wo + ": " + text(p));
            QVERIFY2(QFileInfo(ordner + QStringLiteral("/Demo.JO")).size() == qint64(anzahl * journalSatz), wo);
        } else {
            ++ohneMandant;
        }
        // Nothing left stands in the way of the next creation, which
        // leaves a whole client and nothing else.
        l = laufen(argumente);
        const bool abgewiesen = !ueber && l.ausgabe.contains("existiert bereits");
        QVERIFY2(l.code == 0 || abgewiesen, wo + ": " + text(l));
        // A creation opens its new client at the end: a kill there leaves
        // the holder's note (Demo.SP, or Demo.SP-neu while it was being
        // written), which the next holder writes over. A creation that is
        // refused holds nothing, so the note of the killed one is still
        // there; nothing else may be.
        if (abgewiesen)
            for (const char* vermerk : {"/Demo.SP", "/Demo.SP-neu"})
                QFile::remove(ordner + QLatin1String(vermerk));
        istGanz(wo);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d Läufe, %d davon mitten im Lauf getötet, %d ohne Mandanten hinterlassen (ungestört %.0f ms)", zyklen,
          abgebrochen, ohneMandant, double(zeit.count()) / 1000);
    // Enough of the kills came in the middle of a run for the test to mean
    // something (the machine's load moves the others past the end).
    QVERIFY2(abgebrochen >= zyklen / 3, qPrintable(QString::number(abgebrochen)));
}

void TestAbbruch::demoNachAbbruch_data()
{
    // The names a creation killed at a given moment leaves: the built
    // client under ".Demo-im-Aufbau", its header renamed ".Demo-bereit.MA"
    // once it is whole, then the files moved to "Demo", the header last.
    QTest::addColumn<QStringList>("namen");  // for Demo.MA, Demo.KT, Demo.JO
    QTest::addColumn<bool>("fertig");        // the killed creation counts as done
    QTest::newRow("im Aufbau") << QStringList{".Demo-im-Aufbau.MA", ".Demo-im-Aufbau.KT", ".Demo-im-Aufbau.JO"}
                               << false;
    QTest::newRow("bereit") << QStringList{".Demo-bereit.MA", ".Demo-im-Aufbau.KT", ".Demo-im-Aufbau.JO"} << true;
    QTest::newRow("Kontodatei verschoben") << QStringList{".Demo-bereit.MA", "Demo.KT", ".Demo-im-Aufbau.JO"} << true;
    QTest::newRow("Journal verschoben") << QStringList{".Demo-bereit.MA", "Demo.KT", "Demo.JO"} << true;
}

// What a kill leaves at each step of a creation: the next "--demo" finishes
// a creation that was whole (that client, byte for byte, in place; the new
// one is refused, as over any client) and removes one that was not (and
// creates its own). Either way a whole client and nothing else is left.
void TestAbbruch::demoNachAbbruch()
{
    QFETCH(QStringList, namen);
    QFETCH(bool, fertig);
    Testordner o;
    const QString ordner = o.pfad(QStringLiteral("demo"));
    const QStringList demo = {QStringLiteral("--demo"), ordner, QStringLiteral("--buchungen"), QStringLiteral("50")};
    Lauf l = laufen(demo);
    QVERIFY2(l.code == 0, text(l).constData());
    const std::string basis = ordner.toStdString() + "/Demo";
    const Dateien gebaut = lesen(basis);
    const QStringList endungen = {QStringLiteral("MA"), QStringLiteral("KT"), QStringLiteral("JO")};
    for (int i = 0; i < 3; ++i) {
        const QString von = ordner + QStringLiteral("/Demo.") + endungen[i];
        const QString nach = ordner + QLatin1Char('/') + namen[i];
        QVERIFY(von == nach || QFile::rename(von, nach));
    }
    if (!fertig)
        DateiSchreiben(ordner.toStdString() + "/.Demo-im-Aufbau.JO-rueck", std::vector<uint8_t>(100, 0x55));

    l = laufen(demo);
    if (fertig) {
        QVERIFY2(l.code == 1 && l.ausgabe.contains("existiert bereits"), text(l).constData());
        QVERIFY(lesen(basis) == gebaut);
    } else {
        QVERIFY2(l.code == 0, text(l).constData());
    }
    QCOMPARE(dateien(ordner), QStringList({"Demo.JO", "Demo.KT", "Demo.MA"}));
    QCOMPARE(DateiLesen(basis + ".JO").size(), 50 * journalSatz);
    l = laufen({QStringLiteral("--pruefen"), ordner + QStringLiteral("/Demo.MA")});
    QVERIFY2(l.code == 0, text(l).constData());
}

QTEST_APPLESS_MAIN(TestAbbruch)
#include "tst_abbruch.moc"
