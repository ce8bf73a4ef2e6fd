// One version everywhere: fibu --version (without windows, and through the
// windowed program) and the about box show the project version of the build.
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "shell/About.h"

class TestVersion : public QObject {
    Q_OBJECT

private slots:
    void versionAufruf_data();
    void versionAufruf();
    void infoFenster();
};

void TestVersion::versionAufruf_data()
{
    QTest::addColumn<QString>("programm");
    QTest::newRow("fibu") << QStringLiteral(FIBU_PROGRAMM);
    QTest::newRow("fibu-fenster") << QStringLiteral(FIBU_PROGRAMM "-fenster");
}

void TestVersion::versionAufruf()
{
    QFETCH(QString, programm);
    QProcess p;
    p.start(programm, {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("fibu (Finanz-Buchhaltung) " FIBU_VERSION "\n"));
    QCOMPARE(p.readAllStandardError(), QByteArray());
}

void TestVersion::infoFenster()
{
    TAboutBox info;
    QCOMPARE(info.Version->text(), QStringLiteral("Finanz-Buchhaltung, Version " FIBU_VERSION));
}

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
