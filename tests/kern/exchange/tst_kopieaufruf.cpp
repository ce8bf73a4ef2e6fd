// fibu --kopieren, fibu --export and fibu --befehle as a timer or a script
// calls them: a wrong call, a hostile source (random bytes, a damaged SZDD
// backup, a FIFO, a device) or target, ends with a German message and a
// non-zero exit at once, the clients' files as they were; a right one
// does the work of the dialog.
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Kernhilfen.h"

namespace {

// The default code -1 means that the program did not start or did not end in time, -2 that it
// crashed. No row expects either, so both fail the comparison of the exit code in aufruf().
struct Lauf {
    int code = -1;
    QString ausgabe, fehler;
};

// Runs the program to its end and collects both outputs. On a timeout the early return destroys
// the QProcess, which kills a child that still hangs, so the next row starts without it.
Lauf starten(const QStringList& argumente)
{
    QProcess p;
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    // A child that reads standard input gets end of file at once instead of waiting for a
    // terminal.
    p.closeWriteChannel();
    Lauf l;
    // The limit is 120 seconds. While waiting, QProcess drains both pipes into its buffers, so a
    // child with much output can't block on a full pipe.
    if (!p.waitForFinished(120000))
        return l;
    l.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
    l.fehler = QString::fromUtf8(p.readAllStandardError());
    // exitCode() is valid only after a normal exit, so a crash gets its own value.
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return l;
}

// A client with the single account 1000 and a budget of 12.5. Both 250.5 and 12.5 are exact in
// binary, so the export rows can expect them digit for digit.
TestKunde kunde(const std::string& name, double kasse)
{
    TestKunde k;
    k.name = name;
    TestKonto t = EinKonto("1000", '1', "Kasse", kasse, 0);
    t.budget = 12.5;
    k.konten = {t};
    return k;
}

QByteArray lesen(const std::string& pfad)
{
    const std::vector<uint8_t> b = DateiLesen(pfad);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Changes of the test's folder (its path) before the call.
Dateiaenderung ersetzen(const char* datei, const std::vector<uint8_t>& inhalt)
{
    // The lambda runs in aufruf(), long after aufruf_data() has returned. It therefore holds its
    // own copy of the bytes, but of the file name only the pointer: pass string literals.
    return [=](const std::string& o) { DateiSchreiben(o + "/" + datei, inhalt); };
}
// std::mt19937 yields the same sequence for a seed on every platform, so the damaged files are
// identical in each run and a failure can be repeated.
std::vector<uint8_t> zufall(size_t n, unsigned saat)
{
    std::mt19937 z(saat);
    std::vector<uint8_t> b(n);
    for (uint8_t& c : b)
        c = uint8_t(z());
    return b;
}
Dateiaenderung fifo(const char* datei)
{
    // The old file must go first, as mkfifo fails on an existing name; removing a name that
    // doesn't exist is no error. Nobody opens the other end, so a program that simply opened the
    // FIFO would block until the timeout in starten().
    return [=](const std::string& o) {
        std::filesystem::remove(o + "/" + datei);
        ::mkfifo((o + "/" + datei).c_str(), 0600);
    };
}
Dateiaenderung verweis(const char* datei, const char* auf)
{
    // create_symlink throws if the name exists, hence the removal. A link to /dev/zero never
    // reaches an end of file when read.
    return [=](const std::string& o) {
        std::filesystem::remove(o + "/" + datei);
        std::filesystem::create_symlink(auf, o + "/" + datei);
    };
}

}  // namespace

class TestKopieaufruf : public QObject {
    Q_OBJECT
private slots:
    void aufruf_data();
    void aufruf();
};

// Exit code 2 stands in the rows whose arguments are wrong in themselves, 1 in those that fail on
// what is found on disk. An empty Dateiaenderung leaves the folder as built.
void TestKopieaufruf::aufruf_data()
{
    QTest::addColumn<QStringList>("argumente");  // "@" stands for the test's folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");        // part of the message on standard error
    QTest::addColumn<QByteArray>("ergebnis");    // export: the file; copy: "Kunde" when Ziel is a copy of it
    QTest::addColumn<Dateiaenderung>("vorher");  // a change of the folder before the call

    // An SZDD header announcing an account file of five records, then random data.
    std::vector<uint8_t> szdd = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', '_', 0xC0, 0x03, 0, 0};
    const std::vector<uint8_t> rest = zufall(700, 7);
    szdd.insert(szdd.end(), rest.begin(), rest.end());
    // aufruf() always builds a Ziel, so without --ueberschreiben these rows would already end at
    // the existing target and never test the damaged source.
    const QStringList zurueckladen = {"--kopieren", "@/Kunde.MA", "@/Ziel.MA", "--ueberschreiben"};
    QTest::newRow("zurückladen aus Zufallsbytes") << zurueckladen << 1 << "Die Datei \"@/Kunde.KT\" ist beschädigt"
                                                  << QByteArray() << ersetzen("Kunde.KT", zufall(5 * 192, 5));
    QTest::newRow("zurückladen aus beschädigter SZDD-Sicherung")
        << zurueckladen << 1 << "Fehler beim Kopieren der Datei \"@/Kunde.KT\"" << QByteArray()
        << ersetzen("Kunde.KT", szdd);
    QTest::newRow("zurückladen mit Journal als FIFO")
        << zurueckladen << 1 << "ist eine benannte Pipe (FIFO)." << QByteArray() << fifo("Kunde.JO");
    QTest::newRow("zurückladen mit Journal auf /dev/zero")
        << zurueckladen << 1 << "Die Datei \"@/Kunde.JO\" ist ein Gerät." << QByteArray()
        << verweis("Kunde.JO", "/dev/zero");
    QTest::newRow("kopieren in einen fehlenden Ordner")
        << QStringList{"--kopieren", "@/Kunde.MA", "@/fehlt/Neu.MA"} << 1
        << "Fehler beim Öffnen der Zieldatei \"@/fehlt/Neu.MA\"" << QByteArray() << Dateiaenderung();
    // The empty string is passed as an argument of its own; the row with --trenner as the last
    // argument covers the missing value, which has another message.
    QTest::newRow("export mit leerem Trenner") << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--trenner", ""} << 2
                                               << "Das Trennzeichen ist leer" << QByteArray() << Dateiaenderung();
    QTest::newRow("export mit Zeilenumbruch als Trenner")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--trenner", "\n"} << 2 << "keinen Zeilenumbruch"
        << QByteArray() << Dateiaenderung();
    // With "." between the columns, 250.5 would read as two fields.
    QTest::newRow("export mit Dezimalpunkt als Trenner")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--trenner", "."} << 2 << "Dezimalzeichen \".\""
        << QByteArray() << Dateiaenderung();
    QTest::newRow("export nach /dev/full") << QStringList{"--export", "@/Kunde.MA", "/dev/full"} << 1
                                           << "\"/dev/full\" ist ein Gerät." << QByteArray() << Dateiaenderung();
    QTest::newRow("export in eine FIFO") << QStringList{"--export", "@/Kunde.MA", "@/rohr.txt"} << 1
                                         << "ist eine benannte Pipe (FIFO)." << QByteArray() << fifo("rohr.txt");
    QTest::newRow("befehle aus einer FIFO")
        << QStringList{"--befehle", "@/rohr.txt"} << 1 << "Die Datei \"@/rohr.txt\" ist eine benannte Pipe (FIFO)."
        << QByteArray() << fifo("rohr.txt");
    QTest::newRow("befehle aus /dev/zero")
        << QStringList{"--befehle", "/dev/zero"} << 1 << "Die Datei \"/dev/zero\" ist ein Gerät." << QByteArray()
        << Dateiaenderung();

    QTest::newRow("kopieren ohne Ziel") << QStringList{"--kopieren", "@/Kunde.MA"} << 2
                                        << "verlangt eine Quelle und ein Ziel" << QByteArray() << Dateiaenderung();
    QTest::newRow("kopieren mit fremder Option") << QStringList{"--kopieren", "@/Kunde.MA", "@/Neu.MA", "--leise"} << 2
                                                 << "unbekannte Option \"--leise\"" << QByteArray() << Dateiaenderung();
    QTest::newRow("kopieren auf sich selbst") << QStringList{"--kopieren", "@/Kunde.MA", "@/Kunde.MA"} << 2
                                              << "Quell- und Zieldatei sind gleich" << QByteArray() << Dateiaenderung();
    QTest::newRow("kopieren auf vorhandenes Ziel")
        << QStringList{"--kopieren", "@/Kunde.MA", "@/Ziel.MA"} << 1
        << "ist bereits vorhanden; mit --ueberschreiben wird sie ersetzt" << QByteArray() << Dateiaenderung();
    QTest::newRow("kopieren ohne Quelle")
        << QStringList{"--kopieren", "@/Fehlt.MA", "@/Neu.MA"} << 1
        << "Fehler beim Öffnen der Quelldatei \"@/Fehlt.MA\"" << QByteArray() << Dateiaenderung();
    QTest::newRow("kopieren überschreibt") << QStringList{"--kopieren", "@/Kunde.MA", "@/Ziel.MA", "--ueberschreiben"}
                                           << 0 << "" << QByteArray("Kunde") << Dateiaenderung();
    QTest::newRow("export ohne Datei") << QStringList{"--export", "@/Kunde.MA"} << 2
                                       << "verlangt einen Mandanten und eine Datei" << QByteArray() << Dateiaenderung();
    QTest::newRow("export mit fremdem Feld")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "saldo,gewinn"} << 2
        << "\"--felder\" verlangt eine Liste" << QByteArray() << Dateiaenderung();
    QTest::newRow("export mit doppeltem Feld")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "saldo,saldo"} << 2
        << "\"--felder\" verlangt eine Liste" << QByteArray() << Dateiaenderung();
    QTest::newRow("export mit Trenner ohne Wert")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--trenner"} << 2
        << "\"--trenner\" verlangt ein Trennzeichen" << QByteArray() << Dateiaenderung();
    // The target differs from the named Kunde.MA but is the same client's account file, so it must
    // be refused as well.
    QTest::newRow("export in die Kontendatei")
        << QStringList{"--export", "@/Kunde.MA", "@/Kunde.KT"} << 2 << "Quell- und Zieldatei sind gleich"
        << QByteArray() << Dateiaenderung();
    QTest::newRow("export ohne Mandant") << QStringList{"--export", "@/Fehlt.MA", "@/k.txt"} << 1
                                         << "wurde nicht geöffnet" << QByteArray() << Dateiaenderung();
    // The fields are given as budget,saldo, yet the Betrag columns come first: the order of the
    // option doesn't change that of the columns. The separator may have more than one character.
    QTest::newRow("export mit Feldern und Trenner")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "budget,saldo", "--trenner", "; "} << 0 << ""
        << QByteArray("KtoNr; Bezeichnung; Betrag-S; Betrag-H; Budget-S; Budget-H\r\n; Sammelkonto; 0; 0; 0; 0\r\n"
                      "1000; Kasse; 250.5; 0; 12.5; 0\r\n")
        << Dateiaenderung();
    // Without options the separator is a tab and the budget columns are absent.
    QTest::newRow("export mit Tab") << QStringList{"--export", "@/Kunde.MA", "@/k.txt"} << 0 << ""
                                    << QByteArray("KtoNr\tBezeichnung\tBetrag-S\tBetrag-H\r\n\tSammelkonto\t0\t0\r\n"
                                                  "1000\tKasse\t250.5\t0\r\n")
                                    << Dateiaenderung();
}

void TestKopieaufruf::aufruf()
{
    QFETCH(QStringList, argumente);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    QFETCH(QByteArray, ergebnis);
    QFETCH(Dateiaenderung, vorher);
    Testordner o;
    KundeBauen(o, "Kunde", kunde("Kunde AG", 250.5));
    KundeBauen(o, "Ziel", kunde("Ziel AG", 1));
    // This must come after KundeBauen, which writes the files to be replaced, and before the
    // reading below, so that the damaged state is the one to be preserved.
    if (vorher)
        vorher(o.datei(""));
    QByteArray zielVorher, kundeVorher;
    for (const char* e : {".MA", ".KT", ".JO"}) {
        zielVorher += lesen(o.datei(std::string("Ziel") + e));
        // is_regular_file follows links, so it is false for the FIFO and for the link to
        // /dev/zero. Reading those here would hang the test itself.
        if (std::filesystem::is_regular_file(o.datei(std::string("Kunde") + e)))
            kundeVorher += lesen(o.datei(std::string("Kunde") + e));
    }
    const QString d = o.dir.path();
    for (QString& a : argumente)
        a.replace(QLatin1Char('@'), d);
    meldung.replace(QLatin1Char('@'), d);

    const Lauf l = starten(argumente);
    QCOMPARE(l.code, code);
    // Rows that succeed have an empty message, which every text contains.
    QVERIFY2(l.fehler.contains(meldung), qPrintable(l.fehler));
    QByteArray kundeNachher;
    for (const char* e : {".MA", ".KT", ".JO"})
        if (std::filesystem::is_regular_file(o.datei(std::string("Kunde") + e)))
            kundeNachher += lesen(o.datei(std::string("Kunde") + e));
    // This holds for successful calls too: neither copying nor exporting may change the source.
    QCOMPARE(kundeNachher, kundeVorher);
    // After a failure the target must be unchanged byte for byte, with no partial export and no
    // "-neu" file left beside it.
    if (code != 0) {
        QVERIFY(l.fehler.contains(QLatin1String("fibu: ")));
        QByteArray zielNachher;
        for (const char* e : {".MA", ".KT", ".JO"})
            zielNachher += lesen(o.datei(std::string("Ziel") + e));
        QCOMPARE(zielNachher, zielVorher);
        QVERIFY(!QFile::exists(o.pfad(QStringLiteral("k.txt"))));
        QVERIFY(!QFile::exists(o.pfad(QStringLiteral("Ziel.MA-neu"))));
        QVERIFY(!QFile::exists(o.pfad(QStringLiteral("Ziel.KT-neu"))));
    } else if (argumente[0] == QLatin1String("--kopieren")) {
        // All three files must match, so the former "Ziel AG" is replaced completely, not just its
        // accounts.
        for (const char* e : {".MA", ".KT", ".JO"})
            QCOMPARE(lesen(o.datei(std::string("Ziel") + e)), lesen(o.datei(std::string("Kunde") + e)));
    } else {
        // Compared as bytes, so the line ends \r\n count too.
        QCOMPARE(lesen(o.datei("k.txt")), ergebnis);
    }
}

// Runs with a QCoreApplication, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestKopieaufruf)
#include "tst_kopieaufruf.moc"
