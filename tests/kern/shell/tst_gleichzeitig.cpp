// Two programs at once on one client. A second program
// (fibu_buchungshelfer) holds the client and books, printing every booking
// it has stored; meanwhile the real program runs its commands on the same
// client again and again. A reader (report, export, check) ends with 0 and
// sees the books whole at every moment; a writer (recalculation, copy or
// demo client over it, a second booking program) is refused with the
// holder's name and changes nothing. Afterwards every confirmed booking is
// in the journal exactly once, and the check finds nothing. Two
// recalculations at once on a journal that names missing accounts lose no
// record; a holder killed with SIGKILL leaves no lock behind.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "Kernhilfen.h"

namespace {

// Bookings with a short pause between them, so that the readers come
// again and again in the middle of the bookings: a few seconds per pair.
constexpr int buchungen = 400;
constexpr int pauseMs = 3;
constexpr size_t kontoSatz = 192;

struct Lauf {
    int code = -1;  // exit code; -1: killed or not finished
    QByteArray aus, fehler;
    QByteArray text() const { return "Ende " + QByteArray::number(code) + ": " + aus + fehler; }
};

Lauf laufen(const QString& programm, const QStringList& argumente)
{
    QProcess p;
    p.start(programm, argumente);
    p.closeWriteChannel();
    Lauf l;
    if (!p.waitForFinished(120000))
        return l;
    l.aus = p.readAllStandardOutput();
    l.fehler = p.readAllStandardError();
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return l;
}
Lauf fibu(const QStringList& argumente) { return laufen(QStringLiteral(FIBU_PROGRAMM), argumente); }

// An export's balance columns: the sum of debit minus credit over every
// account. Without group lines each booking adds to one account what it
// takes from another: 0 whenever the export saw whole bookings only.
double exportSumme(const QString& datei)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return NAN;
    double summe = 0;
    const QList<QByteArray> zeilen = f.readAll().split('\n');
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QList<QByteArray> felder = zeilen[i].trimmed().split('\t');
        if (felder.size() == 4)
            summe += felder[2].toDouble() - felder[3].toDouble();
    }
    return summe;
}

TestKunde kunde()
{
    TestKunde k;
    k.konten = {EinKonto("1000", '1', "Kasse", 0, 0), EinKonto("3000", '4', "Ertrag", 0, 0)};
    return k;
}

enum class Art { Schreiber, Bericht, Export, Pruefen };

}  // namespace

Q_DECLARE_METATYPE(Art)

class TestGleichzeitig : public QObject {
    Q_OBJECT

private slots:
    void neben_data();
    void neben();
    void zweiNeuberechnungen();
    void sperreNachKill();
};

void TestGleichzeitig::neben_data()
{
    QTest::addColumn<QStringList>("argumente");  // %M: the client's header, %O: its folder, %Q: another client
    QTest::addColumn<Art>("art");
    QTest::addColumn<bool>("helfer");  // the second side is another booking program
    const QString m = QStringLiteral("%M");
    QTest::newRow("Buchen und Bilanz") << QStringList{"--bericht", "bil", m, "--befehle-aus", "%O/bil.txt"}
                                       << Art::Bericht << false;
    QTest::newRow("Buchen und Export") << QStringList{"--export", m, "%O/konten.txt"} << Art::Export << false;
    QTest::newRow("Buchen und Prüfen") << QStringList{"--pruefen", m} << Art::Pruefen << false;
    QTest::newRow("Buchen und Neu berechnen") << QStringList{"--neu-berechnen", m} << Art::Schreiber << false;
    QTest::newRow("Buchen und Kopie auf den Mandanten")
        << QStringList{"--kopieren", "%Q", m, "--ueberschreiben"} << Art::Schreiber << false;
    QTest::newRow("Buchen und Demo-Mandant ersetzen")
        << QStringList{"--demo", "%O", "--buchungen", "10", "--ueberschreiben"} << Art::Schreiber << false;
    QTest::newRow("zweimal Buchen") << QStringList{m, "5"} << Art::Schreiber << true;
}

void TestGleichzeitig::neben()
{
    QFETCH(QStringList, argumente);
    QFETCH(Art, art);
    QFETCH(bool, helfer);
    Testordner o;
    const std::string ma = KundeBauen(o, "Demo", kunde());
    const std::string quelle = KundeBauen(o, "Quelle", kunde());
    const std::string ordner = o.dir.path().toStdString();
    for (QString& a : argumente)
        a.replace(QStringLiteral("%M"), QString::fromStdString(ma))
            .replace(QStringLiteral("%O"), QString::fromStdString(ordner))
            .replace(QStringLiteral("%Q"), QString::fromStdString(quelle));

    Zweitprogramm h(QStringLiteral(FIBU_BUCHUNGSHELFER),
                    {QString::fromStdString(ma), QString::number(buchungen), QStringLiteral("--halten"),
                     QStringLiteral("--pause"), QString::number(pauseMs)});
    QVERIFY2(h.warten("gehalten"), h.p.readAllStandardError().constData());
    // The other side, again and again while the bookings go on, and once
    // more while the helper still holds the client.
    int laeufe = 0;
    for (bool fertig = false; !fertig;) {
        fertig = h.hat("fertig", 0);
        const Lauf l = helfer ? laufen(QStringLiteral(FIBU_BUCHUNGSHELFER), argumente) : fibu(argumente);
        ++laeufe;
        const QByteArray wo = "Lauf " + QByteArray::number(laeufe) + ": " + l.text();
        switch (art) {
        case Art::Schreiber:
            QVERIFY2(l.code == 1, wo);
            QVERIFY2(l.fehler.contains(HalterHier()), wo);
            break;
        case Art::Bericht: QVERIFY2(l.code == 0, wo); break;
        case Art::Export:
            QVERIFY2(l.code == 0, wo);
            QVERIFY2(std::abs(exportSumme(o.pfad(QStringLiteral("konten.txt")))) < 0.005, wo);
            break;
        case Art::Pruefen:
            QVERIFY2(l.code == 0, wo);
            QVERIFY2(l.aus.contains("Keine Abweichungen gefunden"), wo);
            break;
        }
    }
    QCOMPARE(h.beenden(), 0);
    const std::multiset<int> gebucht = h.gebucht();
    QCOMPARE(int(gebucht.size()), buchungen);
    QCOMPARE(JournalNummern(ordner + "/Demo.JO"), gebucht);
    const Lauf p = fibu({QStringLiteral("--pruefen"), QString::fromStdString(ma)});
    QVERIFY2(p.code == 0, p.text().constData());
    qInfo("%d Läufe neben %d Buchungen", laeufe, buchungen);
}

// Finding of two recalculations at once: on a journal that names accounts
// the account file lacks, both created them and one lost records of the
// other. Now the second waits for nothing and is refused while the first
// holds the client; every account and VAT code record stays.
void TestGleichzeitig::zweiNeuberechnungen()
{
    Testordner o;
    TestKunde k = kunde();
    k.mwst = {{"V1", 'V', "Vorsteuer", 8.1, "1170"}};
    k.konten.push_back(EinKonto("1170", '1', "Vorsteuer", 0, 0));
    for (int i = 0; i < 3000; ++i)
        k.buchungen.push_back(
            EineBuchung(std::to_string(5000 + i % 40), i % 3 == 0 ? "" : "1000", 10 + i, "fehlt", i + 1));
    const std::string ma = KundeBauen(o, "Kunde", k);
    const std::string kt = o.datei("Kunde.KT");
    const QStringList neu = {QStringLiteral("--neu-berechnen"), QString::fromStdString(ma)};
    // The records after one recalculation alone.
    const Lauf erster = fibu(neu);
    QVERIFY2(erster.code == 0, erster.text().constData());
    const size_t saetze = DateiLesen(kt).size() / kontoSatz;
    QCOMPARE(saetze, size_t(1 + 3 + 40 + 1));  // collective account, three accounts, the created, one VAT code

    int abgewiesen = 0;
    for (int runde = 0; runde < 6; ++runde) {
        const QByteArray wo = "Runde " + QByteArray::number(runde);
        // The accounts the journal names go again, so that both runs create them.
        std::vector<uint8_t> ohne;
        const std::vector<uint8_t> alle = DateiLesen(kt);
        for (size_t i = 0; i < alle.size(); i += kontoSatz)
            if (!(alle[i] == '1' && alle[i + 1] == '5'))
                ohne.insert(ohne.end(), alle.begin() + long(i), alle.begin() + long(i + kontoSatz));
        DateiSchreiben(kt, ohne);
        QProcess a, b;
        a.start(QStringLiteral(FIBU_PROGRAMM), neu);
        b.start(QStringLiteral(FIBU_PROGRAMM), neu);
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        for (QProcess* p : {&a, &b}) {
            const QByteArray fehler = p->readAllStandardError();
            QVERIFY2(p->exitCode() == 0 || fehler.contains(HalterHier()), wo + ": " + fehler);
            abgewiesen += p->exitCode() != 0;
        }
        QVERIFY2(a.exitCode() == 0 || b.exitCode() == 0, wo);
        QCOMPARE(DateiLesen(kt).size() / kontoSatz, saetze);
        const Lauf p = fibu({QStringLiteral("--pruefen"), QString::fromStdString(ma)});
        QVERIFY2(p.code == 0, wo + ": " + p.text());
    }
    qInfo("%d von 12 Neuberechnungen abgewiesen, weil die andere den Mandanten hielt", abgewiesen);
}

// The lock goes with its holder: killed, it leaves no lock behind, and the
// next writer takes the client at once.
void TestGleichzeitig::sperreNachKill()
{
    Testordner o;
    const std::string ma = KundeBauen(o, "Kunde", kunde());
    const QStringList neu = {QStringLiteral("--neu-berechnen"), QString::fromStdString(ma)};
    Zweitprogramm h(QStringLiteral(FIBU_BUCHUNGSHELFER),
                    {QString::fromStdString(ma), QStringLiteral("3"), QStringLiteral("--halten")});
    QVERIFY(h.warten("fertig"));
    Lauf l = fibu(neu);
    QVERIFY2(l.code == 1 && l.fehler.contains(HalterHier()), l.text().constData());
    QCOMPARE(::kill(pid_t(h.p.processId()), SIGKILL), 0);
    QVERIFY(h.p.waitForFinished(10000));
    QCOMPARE(h.p.exitStatus(), QProcess::CrashExit);
    // Its note stays behind, but counts for nothing without the lock.
    QVERIFY(QFile::exists(o.pfad(QStringLiteral("Kunde.SP"))));
    l = fibu(neu);
    QVERIFY2(l.code == 0, l.text().constData());
    QVERIFY(l.aus.contains("3 Buchungen"));
    QVERIFY(!QFile::exists(o.pfad(QStringLiteral("Kunde.SP"))));
}

QTEST_GUILESS_MAIN(TestGleichzeitig)
#include "tst_gleichzeitig.moc"
