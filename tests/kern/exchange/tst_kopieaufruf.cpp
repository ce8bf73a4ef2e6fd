// fibu --kopieren and fibu --export as a timer or a script calls them: a
// wrong call ends with a German message and a non-zero exit, a right one
// does the work of the dialog.
#include <QProcess>
#include <QTest>

#include <string>
#include <vector>

#include "Kernhilfen.h"

namespace {

// Runs the program as a child process, once for each row of a table, and judges the call by its
// exit code, its standard error and the files it leaves. Each row gets its own folder with two
// clients, Kunde and Ziel, and "@" in the row becomes that folder's path before the process
// starts. The state of Ziel is read before the run, because a failed call must leave its account
// file as it was.
struct Lauf {
    // Stays -1 when the process doesn't start or finish in time, and becomes -2 after a crash; the
    // rows expect 0 to 2, so neither can pass for a result.
    int code = -1;
    QString ausgabe, fehler;
};

Lauf starten(const QStringList& argumente)
{
    QProcess p;
    // The arguments go over as a list without a shell, so a separator such as "; " arrives as one
    // argument.
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    // Gives the child end of file on standard input, so a read there ends at once instead of
    // waiting for the timeout.
    p.closeWriteChannel();
    Lauf l;
    if (!p.waitForFinished(120000))
        return l;
    l.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
    l.fehler = QString::fromUtf8(p.readAllStandardError());
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return l;
}

TestKunde kunde(const std::string& name, double kasse)
{
    TestKunde k;
    k.name = name;
    TestKonto t = EinKonto("1000", '1', "Kasse", kasse, 0);
    t.budget = 12.5;
    k.konten = {t};
    return k;
}

// The size is passed along, so zero bytes inside a file don't cut the comparison short.
QByteArray lesen(const std::string& pfad)
{
    const std::vector<uint8_t> b = DateiLesen(pfad);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

}  // namespace

class TestKopieaufruf : public QObject {
    Q_OBJECT
private slots:
    void aufruf_data();
    void aufruf();
};

void TestKopieaufruf::aufruf_data()
{
    QTest::addColumn<QStringList>("argumente");  // "@" stands for the test's folder
    // 2 when the call itself is wrong, 1 when it is well formed but the files stand in its way, 0
    // on success.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");      // part of the message on standard error
    QTest::addColumn<QByteArray>("ergebnis");  // export: the file; copy: "Kunde" when Ziel is a copy of it

    QTest::newRow("kopieren ohne Ziel") << QStringList{"--kopieren", "@/Kunde.MA"} << 2
                                        << "verlangt eine Quelle und ein Ziel" << QByteArray();
    QTest::newRow("kopieren mit fremder Option") << QStringList{"--kopieren", "@/Kunde.MA", "@/Neu.MA", "--leise"} << 2
                                                 << "unbekannte Option \"--leise\"" << QByteArray();
    QTest::newRow("kopieren auf sich selbst") << QStringList{"--kopieren", "@/Kunde.MA", "@/Kunde.MA"} << 2
                                              << "Quell- und Zieldatei sind gleich" << QByteArray();
    QTest::newRow("kopieren auf vorhandenes Ziel")
        << QStringList{"--kopieren", "@/Kunde.MA", "@/Ziel.MA"} << 1
        << "ist bereits vorhanden; mit --ueberschreiben wird sie ersetzt" << QByteArray();
    QTest::newRow("kopieren ohne Quelle") << QStringList{"--kopieren", "@/Fehlt.MA", "@/Neu.MA"} << 1
                                          << "Fehler beim Öffnen der Quelldatei \"@/Fehlt.MA\"" << QByteArray();
    // An empty message is contained in every text, so the rows that succeed set no condition on
    // standard error.
    QTest::newRow("kopieren überschreibt")
        << QStringList{"--kopieren", "@/Kunde.MA", "@/Ziel.MA", "--ueberschreiben"} << 0 << "" << QByteArray("Kunde");
    QTest::newRow("export ohne Datei") << QStringList{"--export", "@/Kunde.MA"} << 2
                                       << "verlangt einen Mandanten und eine Datei" << QByteArray();
    QTest::newRow("export mit fremdem Feld")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "saldo,gewinn"} << 2
        << "\"--felder\" verlangt eine Liste" << QByteArray();
    QTest::newRow("export mit doppeltem Feld")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "saldo,saldo"} << 2
        << "\"--felder\" verlangt eine Liste" << QByteArray();
    QTest::newRow("export mit Trenner ohne Wert") << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--trenner"} << 2
                                                  << "\"--trenner\" verlangt einen Wert" << QByteArray();
    // The target is the client's .KT file, not the .MA named in the call, and still counts as the
    // source.
    QTest::newRow("export in die Kontendatei") << QStringList{"--export", "@/Kunde.MA", "@/Kunde.KT"} << 2
                                               << "Quell- und Zieldatei sind gleich" << QByteArray();
    QTest::newRow("export ohne Mandant") << QStringList{"--export", "@/Fehlt.MA", "@/k.txt"} << 1
                                         << "wurde nicht geöffnet" << QByteArray();
    // The columns keep their own order: "budget,saldo" still gives Betrag before Budget. The 12.5
    // is the budget set in kunde().
    QTest::newRow("export mit Feldern und Trenner")
        << QStringList{"--export", "@/Kunde.MA", "@/k.txt", "--felder", "budget,saldo", "--trenner", "; "} << 0 << ""
        << QByteArray("KtoNr; Bezeichnung; Betrag-S; Betrag-H; Budget-S; Budget-H\r\n; Sammelkonto; 0; 0; 0; 0\r\n"
                      "1000; Kasse; 250.5; 0; 12.5; 0\r\n");
    // Without options the separator is a tab and the budget columns are left out.
    QTest::newRow("export mit Tab") << QStringList{"--export", "@/Kunde.MA", "@/k.txt"} << 0 << ""
                                    << QByteArray("KtoNr\tBezeichnung\tBetrag-S\tBetrag-H\r\n\tSammelkonto\t0\t0\r\n"
                                                  "1000\tKasse\t250.5\t0\r\n");
}

void TestKopieaufruf::aufruf()
{
    QFETCH(QStringList, argumente);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    QFETCH(QByteArray, ergebnis);
    Testordner o;
    KundeBauen(o, "Kunde", kunde("Kunde AG", 250.5));
    // Name and balance differ from Kunde (1 against 250.5), so a copy that did nothing would show.
    KundeBauen(o, "Ziel", kunde("Ziel AG", 1));
    const QByteArray zielVorher = lesen(o.datei("Ziel.KT"));
    const QString d = o.dir.path();
    for (QString& a : argumente)
        a.replace(QLatin1Char('@'), d);
    // Error texts name the full path, so the expected message needs the same replacement as the
    // arguments.
    meldung.replace(QLatin1Char('@'), d);

    const Lauf l = starten(argumente);
    QCOMPARE(l.code, code);
    QVERIFY2(l.fehler.contains(meldung), qPrintable(l.fehler));
    if (code != 0) {
        QVERIFY(l.fehler.contains(QLatin1String("fibu: ")));
        QCOMPARE(lesen(o.datei("Ziel.KT")), zielVorher);
        // A refused export must not leave even an empty file behind.
        QVERIFY(!QFile::exists(o.pfad(QStringLiteral("k.txt"))));
    } else if (argumente[0] == QLatin1String("--kopieren")) {
        for (const char* e : {".MA", ".KT", ".JO"})
            QCOMPARE(lesen(o.datei(std::string("Ziel") + e)), lesen(o.datei(std::string("Kunde") + e)));
    } else {
        QCOMPARE(lesen(o.datei("k.txt")), ergebnis);
    }
}

QTEST_GUILESS_MAIN(TestKopieaufruf)
#include "tst_kopieaufruf.moc"
