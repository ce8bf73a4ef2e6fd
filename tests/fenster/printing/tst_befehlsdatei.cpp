// fibu --befehle DATEI [--drucken] [--pdf DATEI]: a file of command lines
// composed by the program itself and printed into a PDF file without a
// word on standard error, and the messages and exit codes of wrong calls.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include "Testhilfen.h"

// Starts the real program as a child process and judges it by its exit code, its output and the
// PDF it leaves. All runs go through lauf(). initTestCase, which Qt Test calls once before the
// others, writes the command file that the two print tests share; the remaining tests bring their
// own files or need none. The PDF is read back with pdfSeiten and pdfText, which depend on the
// poppler tools.
class TestBefehlsdatei : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void druckInPdf();
    void druckOhneMeldungen_data();
    void druckOhneMeldungen();
    void falscheAufrufe_data();
    void falscheAufrufe();
    void hilfeNenntDieOption();
    void zeileOhneEndeInBegrenztemSpeicher();
    void bildAusEinerFifo();

private:
    // Runs the program; its standard error goes to fehler.
    int lauf(const QStringList& argumente, QByteArray* fehler = nullptr, QByteArray* ausgabe = nullptr,
             const QProcessEnvironment& umgebung = QProcessEnvironment::systemEnvironment());
    // Holds the command files and most of the PDFs; QTemporaryDir removes it with its contents
    // when the test object goes.
    QTemporaryDir ordner_;
    QString befehle_;
};

// Returns the program's exit code, or a negative value that it does not use itself: -99 if it did
// not start or finish within a minute, -98 if it crashed. After -99 the output arguments keep what
// they held.
int TestBefehlsdatei::lauf(const QStringList& argumente, QByteArray* fehler, QByteArray* ausgabe,
                           const QProcessEnvironment& umgebung)
{
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    // On a timeout p is destroyed on return, and QProcess then kills the child, so a hanging
    // program does not outlive the test.
    if (!p.waitForFinished(60000))
        return -99;
    if (fehler)
        *fehler = p.readAllStandardError();
    if (ausgabe)
        *ausgabe = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98;
}

void TestBefehlsdatei::initTestCase()
{
    befehle_ = ordner_.filePath(QStringLiteral("bericht.txt"));
    // The destructor closes and flushes the file at the end of this method, before a child reads
    // it. The text below is split after \x9F because a hex escape takes in all hex digits that
    // follow, and the e of the word would be one.
    QFile f(befehle_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // UTF-8 and CR LF, a "begin" and an "end" that the call itself supplies.
    f.write("Begin;0\r\n"
            "Rand;6;6;6;6\r\n"
            "Font;Arial;B;14\r\n"
            "T;10;120;Bilanz per 31.12.1997 \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
            "e\r\n"
            "ff\r\n"
            "T;10;120;Erfolgsrechnung\r\n"
            "ff\r\n"
            "T;10;120;Dritte Seite\r\n"
            "End\r\n");
}

void TestBefehlsdatei::druckInPdf()
{
    const QString pdf = ordner_.filePath(QStringLiteral("bericht.pdf"));
    QByteArray fehler;
    QCOMPARE(lauf({QStringLiteral("--befehle"), befehle_, QStringLiteral("--pdf"), pdf}, &fehler), 0);
    QVERIFY2(QFile::exists(pdf), fehler.constData());
    const int seiten = pdfSeiten(pdf);
    // A negative count stands for a missing pdfinfo; the exit code and the file have been checked
    // by then, and only the content is skipped.
    if (seiten < 0)
        QSKIP("pdfinfo fehlt (Paket poppler-utils)");
    // Two ff lines separate three pages. The file's own Begin and End must not add another.
    QCOMPARE(seiten, 3);
    const QString inhalt = pdfText(pdf);
    // A null string means that the tool is missing, an empty one would be a PDF without text, so
    // the two give different messages.
    QVERIFY2(!inhalt.isNull(), "pdftotext fehlt (Paket poppler-utils)");
    // The dash and the letters with umlaut and sharp s stand in the command file as UTF-8 bytes;
    // finding them here shows that they were not read as a one-byte character set.
    QVERIFY2(inhalt.contains(QStringLiteral("Bilanz per 31.12.1997 \u2013 Gr\u00f6\u00dfe")), qPrintable(inhalt));
    QVERIFY2(inhalt.contains(QLatin1String("Erfolgsrechnung")), qPrintable(inhalt));
    QVERIFY2(inhalt.contains(QLatin1String("Dritte Seite")), qPrintable(inhalt));
}

void TestBefehlsdatei::druckOhneMeldungen_data()
{
    QTest::addColumn<QString>("plattform");  // QT_QPA_PLATFORM, empty: not set
    // Without the variable and without a display the program has to choose a platform that needs
    // no screen; the second row names one explicitly.
    QTest::newRow("ohne Bildschirm") << QString();
    QTest::newRow("offscreen") << QStringLiteral("offscreen");
}

void TestBefehlsdatei::druckOhneMeldungen()
{
    // A user's session of its own: home, settings, data and runtime folder;
    // no display, so the program draws off-screen.
    QFETCH(QString, plattform);
    QTemporaryDir sitzung;
    QVERIFY(sitzung.isValid());
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // Removed from the copy of the tester's own environment, so that neither a display nor a
    // chosen platform reaches the child. The runtime folder is set again below, to one inside
    // sitzung.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        umgebung.remove(QLatin1String(name));
    const char* ordner[][2] = {{"HOME", "heim"},
                               {"XDG_CONFIG_HOME", "heim/.config"},
                               {"XDG_DATA_HOME", "heim/.local/share"},
                               {"XDG_CACHE_HOME", "heim/.cache"},
                               {"XDG_RUNTIME_DIR", "laufzeit"}};
    for (const auto& [name, pfad] : ordner) {
        // mkpath creates the parents as well, so heim/.local/share needs no step of its own.
        QVERIFY(QDir().mkpath(sitzung.filePath(QLatin1String(pfad))));
        umgebung.insert(QLatin1String(name), sitzung.filePath(QLatin1String(pfad)));
    }
    // The runtime folder must be open to its owner alone: Qt warns on standard error about other
    // permissions, and this test allows no output there.
    QVERIFY(QFile::setPermissions(sitzung.filePath(QStringLiteral("laufzeit")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!plattform.isEmpty())
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), plattform);

    const QString pdf = sitzung.filePath(QStringLiteral("bericht.pdf"));
    QByteArray fehler, ausgabe;
    QCOMPARE(lauf({QStringLiteral("--befehle"), befehle_, QStringLiteral("--drucken"), QStringLiteral("--pdf"), pdf},
                  &fehler, &ausgabe, umgebung),
             0);
    // Compared as text instead of tested for being empty, so that a failure prints the message
    // that was written.
    QCOMPARE(QString::fromUtf8(fehler), QString());
    QCOMPARE(QString::fromUtf8(ausgabe), QString());
    // A missing file has size 0 too, so this also covers a PDF that was not written.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestBefehlsdatei::falscheAufrufe_data()
{
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");
    // Exit code 2 marks a call that is wrong in itself, 1 a proper call whose file cannot be used.
    QTest::newRow("ohne Datei") << QStringList{"--befehle"} << 2 << "\"--befehle\" verlangt eine Datei";
    // An option in the place of the file name is not taken as one: --drucken counts as a missing
    // file here.
    QTest::newRow("Option statt Datei") << QStringList{"--befehle", "--drucken"} << 2
                                        << "\"--befehle\" verlangt eine Datei";
    QTest::newRow("unbekannte Option") << QStringList{"--befehle", "x.txt", "--farbig"} << 2
                                       << "unbekannte Option \"--farbig\"";
    QTest::newRow("--pdf ohne Datei") << QStringList{"--befehle", "x.txt", "--pdf"} << 2
                                      << "\"--pdf\" verlangt eine Datei";
    QTest::newRow("Datei fehlt") << QStringList{"--befehle", "/gibt/es/nicht.txt", "--pdf", "/tmp/nie.pdf"} << 1
                                 << "Die Datei \"/gibt/es/nicht.txt\" ist nicht vorhanden.";
    // A folder exists, so it needs a message other than the one for a missing file.
    QTest::newRow("Ordner statt Datei") << QStringList{"--befehle", "/", "--pdf", "/tmp/nie.pdf"} << 1
                                        << "Die Datei \"/\" ist ein Ordner.";
}

void TestBefehlsdatei::falscheAufrufe()
{
    QFETCH(QStringList, argumente);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    QByteArray fehler;
    QCOMPARE(lauf(argumente, &fehler), code);
    // The message only has to occur somewhere, so further lines on standard error do no harm.
    QVERIFY2(QString::fromUtf8(fehler).contains(QStringLiteral("fibu: ") + meldung), fehler.constData());
}

void TestBefehlsdatei::hilfeNenntDieOption()
{
    QByteArray ausgabe;
    // Help that was asked for is no error: it goes to standard output and the exit code is 0.
    QCOMPARE(lauf({QStringLiteral("--help")}, nullptr, &ausgabe), 0);
    QVERIFY2(ausgabe.contains("fibu --befehle DATEI [--drucken] [--pdf DATEI]"), ausgabe.constData());
}

namespace {

// Highest resident memory of the program's children so far, in KiB.
long hoechsterSpeicherDerKinder()
{
    rusage r{};
    // Counts only children that have ended and been waited for, which lauf() has done on a normal
    // return. The figure is that of the largest child, not a sum, so it can stay the same or rise
    // but not fall.
    getrusage(RUSAGE_CHILDREN, &r);
    return r.ru_maxrss;
}

}  // namespace

void TestBefehlsdatei::zeileOhneEndeInBegrenztemSpeicher()
{
    // 256 MiB of zero bytes without a line end (as from /dev/zero; the file
    // is sparse) between two lines: read in bounded memory, and the line
    // behind them is still composed.
    const QByteArray davor = "T;10;120;Davor\r\n";
    // Starts with a line end because the zeros before it have none; without it this command would
    // belong to their line.
    const QByteArray danach = "\r\nT;10;120;Danach\r\n";
    const QString klein = ordner_.filePath(QStringLiteral("klein.txt"));
    const QString gross = ordner_.filePath(QStringLiteral("nullen.txt"));
    QFile k(klein);
    QVERIFY(k.open(QIODevice::WriteOnly));
    k.write(davor + danach);
    k.close();
    QFile g(gross);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(davor);
    // Resizing lengthens the file without writing the zeros: 16 bytes of davor plus 256 << 20 =
    // 268435456 bytes. The cast keeps the size in 64 bits.
    QVERIFY(g.resize(davor.size() + (qint64(256) << 20)));
    // resize() leaves the position right behind davor, so without this seek danach would land at
    // the start of the gap.
    QVERIFY(g.seek(g.size()));
    g.write(danach);
    g.close();

    const QString pdf = ordner_.filePath(QStringLiteral("nullen.pdf"));
    // The small file runs first and sets the mark, together with all the runs before it; only what
    // the large file needs beyond that shows up in mehr.
    QCOMPARE(lauf({QStringLiteral("--befehle"), klein, QStringLiteral("--pdf"), pdf}), 0);
    const long vorher = hoechsterSpeicherDerKinder();
    QByteArray fehler;
    QCOMPARE(lauf({QStringLiteral("--befehle"), gross, QStringLiteral("--pdf"), pdf}, &fehler), 0);
    const long mehr = hoechsterSpeicherDerKinder() - vorher;
    // The limit is 64 MiB in KiB, a quarter of the long line. A program that held the whole line
    // would need at least 256 MiB for it alone.
    QVERIFY2(mehr < 64 * 1024, qPrintable(QStringLiteral("%1 KiB mehr als bei der kleinen Datei").arg(mehr)));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isNull(), "pdftotext fehlt (Paket poppler-utils)");
    // Danach shows that reading went on behind the zeros, Davor that the line ahead of them was
    // not lost.
    QVERIFY2(text.contains(QLatin1String("Davor")) && text.contains(QLatin1String("Danach")),
             qPrintable(text + QString::fromUtf8(fehler)));
}

void TestBefehlsdatei::bildAusEinerFifo()
{
    // A picture from a pipe would wait for a writer for ever: it is not
    // read, and the lines behind it are composed (a program that hangs
    // ends the run after a minute: -99).
    const QString rohr = ordner_.filePath(QStringLiteral("rohr.png"));
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does so
    // here.
    QCOMPARE(::mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);
    const QString datei = ordner_.filePath(QStringLiteral("bild.txt"));
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has no Begin and End, which the call supplies. The text line behind the picture is
    // the proof that the program got past it.
    f.write("bild;0;0;9;9;" + QFile::encodeName(rohr) + "\r\nT;10;120;Nach dem Bild\r\n");
    f.close();
    const QString pdf = ordner_.filePath(QStringLiteral("bild.pdf"));
    QByteArray fehler;
    // A picture that is not read does not make the run fail: the exit code stays 0.
    QCOMPARE(lauf({QStringLiteral("--befehle"), datei, QStringLiteral("--pdf"), pdf}, &fehler), 0);
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isNull(), "pdftotext fehlt (Paket poppler-utils)");
    QVERIFY2(text.contains(QLatin1String("Nach dem Bild")), fehler.constData());
}

QTEST_MAIN(TestBefehlsdatei)
#include "tst_befehlsdatei.moc"
