// The open and save dialogs of the program: where they start (the folder
// last used for the kind of file, else the open client's, never the
// folder the program was started from), what they accept (a source must
// exist; only the dialog that opens a client takes a new name), and that
// they remember the folder of a file chosen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "Testhilfen.h"
#include "client/Mandant.h"
#include "plattform/Plattform.h"
#include "shell/Start.h"

namespace {

struct Gesehen {
    QString ordner;
    int modus = -1;           // QFileDialog::FileMode
    int annahme = -1;         // QFileDialog::AcceptMode
    bool verweigert = false;  // the dialog refused the name with a box
};

// Opens the dialog by aufruf and answers it: with the file datei when
// given (the dialog accepts it as a user's choice would), else cancels.
QString dialog(const QString& aufruf, const QString& endung, Gesehen& gesehen, const QString& datei = QString())
{
    beimNaechstenDialog<QFileDialog>([&gesehen, datei](QFileDialog* d) {
        gesehen.ordner = QDir(d->directory()).absolutePath();
        gesehen.modus = int(d->fileMode());
        gesehen.annahme = int(d->acceptMode());
        if (datei.isEmpty()) {
            d->reject();
            return;
        }
        // As typed by the user: the whole name into the dialog's name field.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(datei);
        // A name the dialog refuses is answered by its own box; then the
        // dialog is still open, and cancelled.
        QTimer wache;
        wache.setInterval(10);
        QObject::connect(&wache, &QTimer::timeout, [&gesehen] {
            if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                gesehen.verweigert = true;
                m->reject();
            }
        });
        wache.start();
        static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
        wache.stop();
        if (d->isVisible())
            d->reject();
    });
    Dateiwahl& wahl = *Dienste().dateiwahl;
    const QString filter = QStringLiteral("Datei (*.%1)").arg(endung);
    if (aufruf == QLatin1String("Oeffnen"))
        return wahl.Oeffnen(nullptr, QStringLiteral("Quell-Datei"), filter, endung);
    if (aufruf == QLatin1String("OeffnenOderNeu"))
        return wahl.OeffnenOderNeu(nullptr, QStringLiteral("Mandant öffnen"), filter, endung);
    return wahl.Speichern(nullptr, QStringLiteral("Ziel-Datei"), filter, endung);
}

void dateiAnlegen(const QString& datei)
{
    QDir().mkpath(QFileInfo(datei).absolutePath());
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

class TestDateidialoge : public QObject, public Testplatz {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        PlattformQt();
    }
    void init()
    {
        anlegen();
        QSettings().remove(QStringLiteral("Dateiwahl"));
        Basisname.clear();
        QVERIFY(QDir(ordner->pfad(QStringLiteral("Mandant"))).mkpath(QStringLiteral(".")));
    }
    void cleanup()
    {
        MandantSchliessen();
        Basisname.clear();
        abbauen();
    }

    void startordner_data();
    void startordner();
    void gewaehlterOrdnerGemerkt();
    void quelleMussVorhandenSein_data();
    void quelleMussVorhandenSein();
};

void TestDateidialoge::startordner_data()
{
    QTest::addColumn<QString>("aufruf");
    QTest::addColumn<QString>("endung");
    QTest::addColumn<QString>("mandant");   // "offen", "zuletzt" (closed, the one last chosen), "keiner"
    QTest::addColumn<QString>("zuvor");     // a file chosen before: "aufruf endung Ordner/Datei", or empty
    QTest::addColumn<bool>("zuvorWeg");     // its folder is gone since
    QTest::addColumn<QString>("erwartet");  // "Mandant", "Heim" or a folder in the test's folder
    QTest::addColumn<int>("modus");

    const int vorhanden = QFileDialog::ExistingFile, jede = QFileDialog::AnyFile;
    QTest::newRow("Quelle eines Imports: Ordner des Mandanten") << "Oeffnen"
                                                                << "KT"
                                                                << "offen"
                                                                << "" << false << "Mandant" << vorhanden;
    QTest::newRow("Ziel des Exports: Ordner des Mandanten") << "Speichern"
                                                            << "TXT"
                                                            << "offen"
                                                            << "" << false << "Mandant" << jede;
    QTest::newRow("Mandant öffnen: Ordner des Mandanten, neuer Name erlaubt") << "OeffnenOderNeu"
                                                                              << "MA"
                                                                              << "offen"
                                                                              << "" << false << "Mandant" << jede;
    QTest::newRow("kein Mandant offen: Ordner des zuletzt gewählten") << "Oeffnen"
                                                                      << "MA"
                                                                      << "zuletzt"
                                                                      << "" << false << "Mandant" << vorhanden;
    QTest::newRow("nie ein Mandant: Heimordner") << "OeffnenOderNeu"
                                                 << "MA"
                                                 << "keiner"
                                                 << "" << false << "Heim" << jede;
    QTest::newRow("zuletzt gewählt, dieselbe Art") << "Oeffnen"
                                                   << "KT"
                                                   << "offen"
                                                   << "Oeffnen KT Andere/Alt.KT" << false << "Andere" << vorhanden;
    QTest::newRow("zuletzt gewählt, gespeichert und geöffnet eine Art")
        << "Oeffnen"
        << "MA"
        << "offen"
        << "Speichern MA Sicherung/Kopie.MA" << false << "Sicherung" << vorhanden;
    QTest::newRow("zuletzt gewählt, andere Art") << "Speichern"
                                                 << "TXT"
                                                 << "offen"
                                                 << "Oeffnen KT Andere/Alt.KT" << false << "Mandant" << jede;
    QTest::newRow("Mandant öffnen: nicht der Ordner der Sicherungen")
        << "OeffnenOderNeu"
        << "MA"
        << "offen"
        << "Speichern MA Sicherung/Kopie.MA" << false << "Mandant" << jede;
    QTest::newRow("zuletzt gewählter Ordner seither gelöscht")
        << "Oeffnen"
        << "KT"
        << "offen"
        << "Oeffnen KT Andere/Alt.KT" << true << "Mandant" << vorhanden;
    QTest::newRow("zuletzt gewählt, ohne Mandanten") << "Speichern"
                                                     << "TXT"
                                                     << "keiner"
                                                     << "Speichern TXT Export/Konten.TXT" << false << "Export" << jede;
}

void TestDateidialoge::startordner()
{
    QFETCH(QString, aufruf);
    QFETCH(QString, endung);
    QFETCH(QString, mandant);
    QFETCH(QString, zuvor);
    QFETCH(bool, zuvorWeg);
    QFETCH(QString, erwartet);
    QFETCH(int, modus);
    TestKunde k;
    if (mandant == QLatin1String("offen")) {
        QVERIFY(KundeOeffnen(*ordner, k, {}, "Mandant/Kunde"));
    } else if (mandant == QLatin1String("zuletzt")) {
        QVERIFY(KundeOeffnen(*ordner, k, {}, "Mandant/Kunde"));
        MandantSchliessen();
        QVERIFY(!Basisname.empty());
    }
    if (!zuvor.isEmpty()) {
        const QStringList teile = zuvor.split(QLatin1Char(' '));
        const QString datei = ordner->pfad(teile[2]);
        dateiAnlegen(datei);
        Gesehen vorher;
        QCOMPARE(dialog(teile[0], teile[1], vorher, datei), datei);
        if (zuvorWeg)
            QVERIFY(QDir(QFileInfo(datei).absolutePath()).removeRecursively());
    }
    Gesehen g;
    QCOMPARE(dialog(aufruf, endung, g), QString());
    const QString soll = erwartet == QLatin1String("Heim") ? QDir::homePath() : ordner->pfad(erwartet);
    QCOMPARE(g.ordner, QDir(soll).absolutePath());
    QCOMPARE(g.modus, modus);
    QCOMPARE(g.annahme, int(aufruf == QLatin1String("Speichern") ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen));
}

// The folder of a file chosen is kept in the settings: the next dialog of
// its kind starts there after a restart of the program too.
void TestDateidialoge::gewaehlterOrdnerGemerkt()
{
    const QString datei = ordner->pfad(QStringLiteral("Ablage/Konten.TXT"));
    dateiAnlegen(datei);
    Gesehen g;
    QCOMPARE(dialog(QStringLiteral("Speichern"), QStringLiteral("TXT"), g, datei), datei);
    QSettings().sync();
    QSettings neu;
    QCOMPARE(QDir(neu.value(QStringLiteral("Dateiwahl/TXT")).toString()).absolutePath(),
             QDir(ordner->pfad(QStringLiteral("Ablage"))).absolutePath());
    // Cancelled, a dialog leaves the folder as it was.
    QCOMPARE(dialog(QStringLiteral("Speichern"), QStringLiteral("TXT"), g), QString());
    QCOMPARE(g.ordner, QDir(ordner->pfad(QStringLiteral("Ablage"))).absolutePath());
}

// A source that does not exist is not taken (the dialog stays open and is
// cancelled here); the dialog that opens a client takes a new name.
void TestDateidialoge::quelleMussVorhandenSein_data()
{
    QTest::addColumn<QString>("aufruf");
    QTest::addColumn<bool>("genommen");
    QTest::newRow("Quelle") << "Oeffnen" << false;
    QTest::newRow("Mandant öffnen oder anlegen") << "OeffnenOderNeu" << true;
}

void TestDateidialoge::quelleMussVorhandenSein()
{
    QFETCH(QString, aufruf);
    QFETCH(bool, genommen);
    const QString neu = ordner->pfad(QStringLiteral("Mandant/Neu.MA"));
    Gesehen g;
    QCOMPARE(dialog(aufruf, QStringLiteral("MA"), g, neu), genommen ? neu : QString());
    QCOMPARE(g.verweigert, !genommen);
}

QTEST_MAIN(TestDateidialoge)
#include "tst_dateidialoge.moc"
