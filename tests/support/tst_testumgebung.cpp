// Every test program runs in a home of its own: HOME and the XDG folders in
// a fresh folder, the settings and standard texts of the caller's home and
// the program's variables of the caller's environment out of reach, the
// same environment for the programs that a test starts.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Testumgebung.h"
#include "shell/Start.h"

class TestTestumgebung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AnwendungEinrichten(*qApp); }
    void eigeneUmgebung();
    void umgebungDesAufrufersBleibtDraussen();
};

void TestTestumgebung::eigeneUmgebung()
{
    const QString ordner = QFile::decodeName(TestumgebungOrdner().c_str());
    QVERIFY(!ordner.isEmpty());
    QVERIFY(QFileInfo(ordner).isDir());
    const QString heim = ordner + QStringLiteral("/heim");
    QCOMPARE(qEnvironmentVariable("HOME"), heim);
    QCOMPARE(qEnvironmentVariable("XDG_CONFIG_HOME"), heim + QStringLiteral("/.config"));
    QCOMPARE(qEnvironmentVariable("XDG_DATA_HOME"), heim + QStringLiteral("/.local/share"));
    QCOMPARE(qEnvironmentVariable("XDG_CACHE_HOME"), heim + QStringLiteral("/.cache"));
    QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), ordner + QStringLiteral("/laufzeit"));
    struct stat st {};
    QCOMPARE(::stat(qgetenv("XDG_RUNTIME_DIR").constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QCOMPARE(st.st_uid, ::geteuid());

    // Not the home of the account the test runs under.
    if (const passwd* konto = ::getpwuid(::geteuid()))
        QVERIFY(QDir(heim) != QDir(QFile::decodeName(konto->pw_dir)));

    // Where the program keeps its settings (the calculator) and its
    // standard texts ("Vorgtext.txt"), and everything else it finds there.
    for (auto ort : {QStandardPaths::HomeLocation, QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation,
                     QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                     QStandardPaths::CacheLocation, QStandardPaths::RuntimeLocation}) {
        const QString pfad = QStandardPaths::writableLocation(ort);
        QVERIFY2(pfad.startsWith(ordner + QLatin1Char('/')), qPrintable(pfad));
    }
    QVERIFY2(QSettings().fileName().startsWith(ordner + QLatin1Char('/')), qPrintable(QSettings().fileName()));
    QVERIFY(!QSettings().contains(QStringLiteral("Rechner")));
    QVERIFY(!QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/Vorgtext.txt")));

    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        QVERIFY2(!name.startsWith(QLatin1String("FIBU_")), qPrintable(name));

    // A program that a test starts has the same home.
    QProcess kind;
    kind.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$HOME\"")});
    QVERIFY(kind.waitForFinished(30000));
    QCOMPARE(QString::fromLocal8Bit(kind.readAllStandardOutput()), heim);
}

void TestTestumgebung::umgebungDesAufrufersBleibtDraussen()
{
    // A caller whose home has settings and standard texts of its own and
    // whose environment names a calculator and a password key: the program
    // started from it checks its own environment as above and finds none
    // of that.
    QTemporaryDir aufrufer;
    QVERIFY(aufrufer.isValid());
    const QString heim = aufrufer.filePath(QStringLiteral("heim"));
    const QString texte = heim + QStringLiteral("/.local/share/Finanz-Buchhaltung/fibu");
    QVERIFY(QDir().mkpath(texte));
    QFile vorgabe(texte + QStringLiteral("/Vorgtext.txt"));
    QVERIFY(vorgabe.open(QIODevice::WriteOnly));
    vorgabe.write("Aus dem Heim des Benutzers\r\n");
    vorgabe.close();
    QVERIFY(QDir().mkpath(heim + QStringLiteral("/.config/Finanz-Buchhaltung")));
    QFile einstellungen(heim + QStringLiteral("/.config/Finanz-Buchhaltung/fibu.conf"));
    QVERIFY(einstellungen.open(QIODevice::WriteOnly));
    einstellungen.write("[General]\nRechner=/usr/bin/rechner-des-benutzers\n");
    einstellungen.close();

    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("HOME"), heim);
    umgebung.insert(QStringLiteral("XDG_CONFIG_HOME"), heim + QStringLiteral("/.config"));
    umgebung.insert(QStringLiteral("XDG_DATA_HOME"), heim + QStringLiteral("/.local/share"));
    umgebung.insert(QStringLiteral("FIBU_RECHNER"), QStringLiteral("/usr/bin/rechner-der-umgebung"));
    umgebung.insert(QStringLiteral("FIBU_PASSWORT_SCHLUESSEL"), QStringLiteral("12345678901"));

    QProcess kind;
    kind.setProcessEnvironment(umgebung);
    kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("eigeneUmgebung")});
    QVERIFY(kind.waitForFinished(60000));
    const QByteArray ausgabe = kind.readAllStandardOutput() + kind.readAllStandardError();
    QVERIFY2(kind.exitStatus() == QProcess::NormalExit && kind.exitCode() == 0, ausgabe.constData());
    // Its home was fresh and went with it; the caller's is untouched.
    QVERIFY(QFile::exists(vorgabe.fileName()));
    QVERIFY(QFile::exists(einstellungen.fileName()));
}

QTEST_MAIN(TestTestumgebung)
#include "tst_testumgebung.moc"
