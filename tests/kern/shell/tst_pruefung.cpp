// The integrity check of a client: every planted fault found with its
// text, the demo client clean, unreadable files, and the files never
// written, through the core function and through "fibu --pruefen".
#include <QDir>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "Berichtshilfen.h"
#include "Kernhilfen.h"
#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Neuberechnung.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "shell/Pruefung.h"

namespace {

// A clean client: two bookings, one of them against the collective
// account, a VAT code whose account is there; every balance, count and
// header counter as recalculation gives it.
TestKunde sauber()
{
    // Debits add and credits subtract: account 1000 is debited 100 and 50, giving 150 with 2
    // bookings, and 2000 is credited 100, giving -100 with 1. The second booking names no credit
    // account, so its 50 falls on the collective account as -50. These figures have to be worked
    // out again whenever a booking here changes.
    TestKunde k;
    k.sammelsaldo = -50;
    k.konten = {EinKonto("1000", '1', "Kasse", 150, 2), EinKonto("1170", '1', "Vorsteuer", 0, 0),
                EinKonto("2000", '2', "Bank", -100, 1)};
    k.mwst = {{"V1", 'V', "Vorsteuer 8%", 8.0, "1170"}};
    k.buchungen = {EineBuchung("1000", "2000", 100, "Einlage", 1), EineBuchung("1000", "", 50, "Sammel", 2)};
    return k;
}

// Returns the path of the header file, which the tests hand to MandantPruefen and to the program.
// sauber() sets the balance of the collective account but not its booking count, so the count is
// patched in once the files exist.
std::string kundeBauen(const Testordner& o)
{
    const std::string ma = KundeBauen(o, "Kunde", sauber());
    // The collective account (record 1 of the account file) has one booking.
    WertSetzen(o.datei("Kunde.KT"), 154, int32_t(1));
    return ma;
}

// The files of a folder, with their bytes.
std::map<QString, std::vector<uint8_t>> ordnerInhalt(const Testordner& o)
{
    std::map<QString, std::vector<uint8_t>> inhalt;
    // Hidden files are listed too, so a leftover one shows up as an extra key. Two of these maps
    // are equal only if no file was added, removed or altered by a single byte; subfolders are not
    // looked into.
    for (const QString& name : QDir(o.dir.path()).entryList(QDir::Files | QDir::Hidden))
        inhalt[name] = DateiLesen(o.datei(name.toStdString()));
    return inhalt;
}

// The exit code of a run and its joined output. programm() sets negative codes itself: -99 when
// the run did not start or did not finish within 60 seconds, -98 when it crashed, so neither is
// mistaken for the 0, 1 or 2 the tests expect.
struct tLauf {
    int code = -1;
    QString ausgabe;
};
tLauf programm(const QStringList& argumente, const QByteArray& eingabe = {})
{
    QProcess p;
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    p.write(eingabe);
    // Closing the channel gives the program the end of its input; without it, a program that reads
    // on past the given lines would wait until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {-99, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

QString befunde(const tPruefergebnis& e)
{
    QStringList l;
    for (const std::string& b : e.Befunde)
        l << QString::fromStdString(b);
    return l.join(QLatin1Char('\n'));
}

// Changes the bytes of one record of a file through f.
void satzAendern(const std::string& pfad, int satz, int laenge, const std::function<void(uint8_t*)>& f)
{
    // satz counts from 0 while the findings count from 1: a change to record 1 is reported as
    // "Satz 2". The record must exist and f must stay within its laenge bytes, since the pointer
    // goes straight into the bytes of the whole file.
    std::vector<uint8_t> b = DateiLesen(pfad);
    f(b.data() + size_t(satz) * size_t(laenge));
    DateiSchreiben(pfad, b);
}

}  // namespace

class TestPruefung : public QObject {
    Q_OBJECT
private slots:
    // The figures as the program prints them in a session that is not
    // German (as the tests run): Swiss German.
    void initTestCase() { Tausendertrenner = "\u2019"; }
    void cleanup() { MandantSchliessen(); }
    void sauberGeprueft();
    void fehlerGefunden_data();
    void fehlerGefunden();
    void keinFehler_data();
    void keinFehler();
    void demoSauber();
    void nachAuswertungenSauber();
    void unlesbar_data();
    void unlesbar();
    void keineGewoehnlicheDatei_data();
    void keineGewoehnlicheDatei();
    void wieNeuberechnung_data();
    void wieNeuberechnung();
    void grosseDateiWenigSpeicher();
    void passwortFalsch();
    void offenerMandantBleibt();
    void seitenImBerichtsrahmen();
    void fehlerBeiJedemAufruf_data();
    void fehlerBeiJedemAufruf();
};

void TestPruefung::sauberGeprueft()
{
    Testordner o;
    const std::string ma = kundeBauen(o);
    const tPruefergebnis e = MandantPruefen(ma, false);
    QVERIFY2(e.Befunde.empty(), qPrintable(befunde(e)));
    QCOMPARE(e.Code, 0);
    // The 5 records are the collective account, three accounts and one VAT code; the collective
    // account counts among the 4 accounts. The whole list is compared, so the order of the lines
    // is fixed here as well.
    const std::vector<std::string> angaben = {
        "Mandant: Test AG", "Kontendatei \"" + o.datei("Kunde.KT") + "\": 5 Sätze, 4 Konten, 1 Mwst-Codes",
        "Journal \"" + o.datei("Kunde.JO") + "\": 2 Buchungen", "Datumsschlüssel des Journals: 8 Stellen (yyyymmdd)",
        "Saldi verglichen: 4 Konten"};
    QCOMPARE(e.Angaben, angaben);
}

void TestPruefung::fehlerGefunden_data()
{
    QTest::addColumn<Dateiaenderung>("pflanzen");
    QTest::addColumn<QString>("text");
    constexpr int K = tKonto::Laenge, J = tBuchung::Laenge;
    // The account file: "0", "11000", "11170", "12000", "MV1".
    QTest::newRow("Satz ausser Reihenfolge") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> kt = DateiLesen(b + ".KT");
        std::swap_ranges(kt.begin() + 2 * K, kt.begin() + 3 * K, kt.begin() + 3 * K);
        DateiSchreiben(b + ".KT", kt);
    }) << "ist beschädigt: Satz 4 steht nicht in der Reihenfolge der Schlüssel (\"11170\" nach \"12000\").";
    QTest::newRow("doppelter Schlüssel") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> kt = DateiLesen(b + ".KT");
        kt.insert(kt.begin() + 2 * K, kt.begin() + K, kt.begin() + 2 * K);
        DateiSchreiben(b + ".KT", kt);
    }) << "ist beschädigt: Satz 3 hat denselben Schlüssel \"11000\" wie Satz 2.";
    QTest::newRow("abgerissener Satz") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> jo = DateiLesen(b + ".JO");
        jo.insert(jo.end(), jo.begin(), jo.begin() + 100);
        DateiSchreiben(b + ".JO", jo);
    }) << "ist beschädigt: Sie endet mit einem unvollständigen Satz (100 Bytes).";
    QTest::newRow("Satz aus zwei Buchungen") << Dateiaenderung([](const std::string& b) {
        // The start of the next booking over the end of this one.
        satzAendern(b + ".JO", 1, J, [](uint8_t* s) { std::memset(s, '9', 20); });
    }) << "ist beschädigt: Satz 2 ist unlesbar (ein Text reicht über sein Feld hinaus).";
    QTest::newRow("Betrag keine Zahl") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".KT", 1, K, [](uint8_t* s) { std::memset(s + 102, 0xFF, 8); });
    }) << "ist beschädigt: Satz 2 ist unlesbar (ein Betrag ist keine gültige Zahl).";
    QTest::newRow("Name im Kopf ohne Nullbyte") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".MA", 0, tMandant::Laenge, [](uint8_t* s) { std::memset(s + 4, 'N', 31); });
    }) << "Kunde.MA\" ist beschädigt: Satz 1 ist unlesbar (ein Text reicht über sein Feld hinaus).";
    QTest::newRow("Sammelkonto fehlt") << Dateiaenderung([](const std::string& b) {
        std::vector<uint8_t> kt = DateiLesen(b + ".KT");
        DateiSchreiben(b + ".KT", std::vector<uint8_t>(kt.begin() + K, kt.end()));
    }) << "Kunde.KT\" ist beschädigt: Das Sammelkonto fehlt: Satz 1 hat den Schlüssel \"11000\".";
    QTest::newRow("falscher Status") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".KT", 1, K, [](uint8_t* s) { s[13] = 0; });
    }) << "ist beschädigt: Satz 2 hat den Status 0 statt 3.";
    QTest::newRow("Saldo von Hand geändert")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".KT", size_t(K) + 102, 160.0); })
        << "Konto \"1000\" Kasse: gespeicherter Saldo 160.00 S, aus dem Journal 150.00 S.";
    QTest::newRow("Saldo mit Tausendern, null ohne Seite")
        << Dateiaenderung([](const std::string& b) {
               WertSetzen(b + ".KT", size_t(K) + 102, 1234567.5);
               WertSetzen(b + ".KT", size_t(2 * K) + 102, 5.0);
           })
        << "Konto \"1000\" Kasse: gespeicherter Saldo 1\u2019234\u2019567.50 S, aus dem Journal 150.00 S.\n"
           "Konto \"1170\" Vorsteuer: gespeicherter Saldo 5.00 S, aus dem Journal 0.00.";
    QTest::newRow("Buchungszähler eines Kontos")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".KT", size_t(3 * K) + 154, int32_t(7)); })
        << "Konto \"2000\" Bank: 7 Buchungen gespeichert, aus dem Journal 1.";
    QTest::newRow("Kopf: Anzahl der Buchungen")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".MA", 122, int32_t(3)); })
        << "Kopf: Anzahl der Buchungen 3, aus dem Journal 2.";
    QTest::newRow("Kopf: höchste Buchungsnummer")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".MA", 114, int32_t(1)); })
        << "Kopf: höchste Buchungsnummer 1, aus dem Journal 2.";
    QTest::newRow("Kopf: Datum der letzten Buchung")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".MA", 90, SchluesselDatum("19961231")); })
        << "Kopf: Datum der letzten Buchung 31.12.1996, aus dem Journal 01.01.1997.";
    QTest::newRow("Mwst-Konto fehlt") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".KT", 4, K, [](uint8_t* s) { s[55] = '1'; });  // "1170" -> "1171"
    }) << "Das Mwst-Konto \"1171\" des Mwst-Codes \"V1\" fehlt.";
    QTest::newRow("Buchung auf fehlendem Konto") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".JO", 0, J, [](uint8_t* s) { s[42] = '1'; });  // credit "2000" -> "2001"
    }) << "Buchung Nr. 1 vom 01.01.1997 (Satz 1 des Journals): Das Habenkonto \"2001\" fehlt.";
    QTest::newRow("Mwst-Code der Buchung fehlt")
        << Dateiaenderung([](const std::string& b) {
               satzAendern(b + ".JO", 1, J, [](uint8_t* s) { std::memcpy(s + 102, "X9", 3); });
           })
        << "Buchung Nr. 2 vom 01.01.1997 (Satz 2 des Journals): Der Mwst-Code \"X9\" fehlt; die Buchung ist "
           "ohne Mwst-Anteil gebucht.";
    QTest::newRow("Datumsschlüssel gemischt") << Dateiaenderung([](const std::string& b) {
        satzAendern(b + ".JO", 1, J, [](uint8_t* s) { std::memcpy(s, "970101\0\0", 8); });
    }) << "ist beschädigt: Satz 2 hat einen Datumsschlüssel mit 6 Stellen, das Journal 8 Stellen.";
    QTest::newRow("Rücksicherung liegt daneben") << Dateiaenderung([](const std::string& b) {
        DateiSchreiben(b + ".JO-rueck", {'F', 'I', 'B', 'U', 'R', 'U', 'C', 'K', 1, 2, 3});
    }) << "liegt die Rücksicherung";
}

void TestPruefung::fehlerGefunden()
{
    QFETCH(Dateiaenderung, pflanzen);
    QFETCH(QString, text);
    Testordner o;
    const std::string ma = kundeBauen(o);
    pflanzen(o.datei("Kunde"));
    // Taken after the planting: the check has to leave the damaged files exactly as it found them,
    // without repairing anything.
    const auto vorher = ordnerInhalt(o);

    const tPruefergebnis e = MandantPruefen(ma, false);
    QVERIFY2(befunde(e).contains(text), qPrintable(befunde(e)));
    QCOMPARE(e.Code, 1);
    QVERIFY(ordnerInhalt(o) == vorher);

    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QVERIFY2(lauf.ausgabe.contains(text), qPrintable(lauf.ausgabe));
    QCOMPARE(lauf.code, 1);
    QVERIFY(ordnerInhalt(o) == vorher);
}

// What the program itself leaves behind is no fault: a group record with
// the totals of the last report, and header counters that stay raised when
// the newest booking was deleted.
void TestPruefung::keinFehler_data()
{
    QTest::addColumn<Dateiaenderung>("pflanzen");
    constexpr int K = tKonto::Laenge;
    QTest::newRow("Gruppe mit der Summe einer Auswertung") << Dateiaenderung([](const std::string& b) {
        // A group "1" AKTIVEN (key "11", before "11000") as a report wrote it.
        std::vector<uint8_t> kt = DateiLesen(b + ".KT");
        std::vector<uint8_t> gruppe(kt.begin() + K, kt.begin() + 2 * K);
        std::memset(gruppe.data() + 1, 0, 11);
        gruppe[1] = '1';
        gruppe[16] = 'A';
        std::memset(gruppe.data() + 26, 0, 60);
        std::memcpy(gruppe.data() + 26, "AKTIVEN", 7);
        satz::schreibeF64(gruppe.data() + 102, 210942.35);
        satz::schreibeI32(gruppe.data() + 154, 0);
        kt.insert(kt.begin() + K, gruppe.begin(), gruppe.end());
        DateiSchreiben(b + ".KT", kt);
    });
    QTest::newRow("höchste Buchungsnummer über dem Journal")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".MA", 114, int32_t(3)); });
    QTest::newRow("letzte Buchung gelöscht: Datum bleibt")
        << Dateiaenderung([](const std::string& b) { WertSetzen(b + ".MA", 90, SchluesselDatum("19970301")); });
}

void TestPruefung::keinFehler()
{
    QFETCH(Dateiaenderung, pflanzen);
    Testordner o;
    const std::string ma = kundeBauen(o);
    pflanzen(o.datei("Kunde"));
    const auto vorher = ordnerInhalt(o);
    const tPruefergebnis e = MandantPruefen(ma, false);
    QVERIFY2(e.Befunde.empty(), qPrintable(befunde(e)));
    QCOMPARE(e.Code, 0);
    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QVERIFY2(lauf.ausgabe.contains("Keine Abweichungen gefunden."), qPrintable(lauf.ausgabe));
    QCOMPARE(lauf.code, 0);
    QVERIFY(ordnerInhalt(o) == vorher);
}

void TestPruefung::demoSauber()
{
    Testordner o;
    QCOMPARE(DemoAnlegen(o.datei("demo"), {}), std::string());
    MandantSchliessen();
    const std::string ma = o.datei("demo/Demo.MA");
    const std::vector<uint8_t> kt = DateiLesen(o.datei("demo/Demo.KT")), jo = DateiLesen(o.datei("demo/Demo.JO"));
    const tPruefergebnis e = MandantPruefen(ma, false);
    QVERIFY2(e.Befunde.empty(), qPrintable(befunde(e)));
    QCOMPARE(e.Code, 0);
    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QCOMPARE(lauf.code, 0);
    QVERIFY2(lauf.ausgabe.contains("Keine Abweichungen gefunden."), qPrintable(lauf.ausgabe));
    QVERIFY(DateiLesen(o.datei("demo/Demo.KT")) == kt);
    QVERIFY(DateiLesen(o.datei("demo/Demo.JO")) == jo);
}

// Every report writes its group totals into the group records; the check
// that follows each finds nothing.
void TestPruefung::nachAuswertungenSauber()
{
    Testordner o;
    QCOMPARE(DemoAnlegen(o.datei("demo"), {}), std::string());
    MandantSchliessen();
    const QString ma = QString::fromStdString(o.datei("demo/Demo.MA"));
    const QString befehle = QString::fromStdString(o.datei("befehle.txt"));
    for (const char* code : {"bil", "er", "100", "1Z0", "200", "2Z0", "2V0", "2BV"}) {
        const tLauf bericht = programm({"--bericht", QString::fromLatin1(code), ma, "--befehle-aus", befehle});
        QVERIFY2(bericht.code == 0, qPrintable(QString::fromLatin1(code) + ": " + bericht.ausgabe));
        const tLauf lauf = programm({"--pruefen", ma});
        QVERIFY2(lauf.code == 0, qPrintable(QString::fromLatin1(code) + ": " + lauf.ausgabe));
    }
}

void TestPruefung::unlesbar_data()
{
    QTest::addColumn<Dateiaenderung>("pflanzen");
    QTest::addColumn<QString>("text");
    QTest::newRow("Journal fehlt") << Dateiaenderung([](const std::string& b) {
        QFile::remove(QString::fromStdString(b + ".JO"));
    }) << "Die Datei \"%1.JO\" kann nicht gelesen werden (sie fehlt).";
    QTest::newRow("Kopf ist ein Ordner") << Dateiaenderung([](const std::string& b) {
        QFile::remove(QString::fromStdString(b + ".MA"));
        QDir().mkdir(QString::fromStdString(b + ".MA"));
    }) << "Die Datei \"%1.MA\" kann nicht gelesen werden (sie ist keine gewöhnliche Datei).";
}

void TestPruefung::unlesbar()
{
    QFETCH(Dateiaenderung, pflanzen);
    QFETCH(QString, text);
    Testordner o;
    const std::string ma = kundeBauen(o);
    pflanzen(o.datei("Kunde"));
    const QString erwartet = text.arg(QString::fromStdString(o.datei("Kunde")));
    const tPruefergebnis e = MandantPruefen(ma, false);
    QCOMPARE(e.Code, 2);
    QCOMPARE(befunde(e), erwartet);
    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QCOMPARE(lauf.code, 2);
    QVERIFY2(lauf.ausgabe.contains(erwartet), qPrintable(lauf.ausgabe));
}

// Under the name of a client file or of a rollback file something that is
// no file of records: the check says so and never waits on it.
void TestPruefung::keineGewoehnlicheDatei_data()
{
    QTest::addColumn<QString>("name");  // the extension that is replaced
    QTest::addColumn<bool>("fifo");     // a FIFO, else a link to /dev/zero
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("Journal als FIFO") << "JO" << true << 2
                                      << "Die Datei \"%1.JO\" kann nicht gelesen werden (sie ist keine gewöhnliche "
                                         "Datei).";
    QTest::newRow("Kontodatei verweist auf /dev/zero")
        << "KT" << false << 2 << "Die Datei \"%1.KT\" kann nicht gelesen werden (sie ist keine gewöhnliche Datei).";
    QTest::newRow("Rücksicherung als FIFO") << "JO-rueck" << true << 1
                                            << "Neben der Datei \"%1.JO\" liegt unter dem Namen der Rücksicherung "
                                               "\"%1.JO-rueck\" keine gewöhnliche Datei.";
}

void TestPruefung::keineGewoehnlicheDatei()
{
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    QFETCH(int, code);
    QFETCH(QString, text);
    Testordner o;
    const std::string ma = kundeBauen(o);
    const std::string pfad = o.datei("Kunde." + name.toStdString());
    ::unlink(pfad.c_str());
    QCOMPARE(fifo ? ::mkfifo(pfad.c_str(), 0600) : ::symlink("/dev/zero", pfad.c_str()), 0);
    const QString erwartet = text.arg(QString::fromStdString(o.datei("Kunde")));
    const tPruefergebnis e = MandantPruefen(ma, false);
    QCOMPARE(e.Code, code);
    QVERIFY2(befunde(e).contains(erwartet), qPrintable(befunde(e)));
    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QCOMPARE(lauf.code, code);
    QVERIFY2(lauf.ausgabe.contains(erwartet), qPrintable(lauf.ausgabe));
}

// Bookings that recalculation posts in ways of their own: one account on
// both sides, a VAT account that is one of the booking's accounts, an
// account it creates, a missing VAT account that a later booking names
// (created before the first booking, so that the earlier ones carry their
// VAT part). Recalculated first, and the created accounts removed again,
// the client has no balance that the check finds different: it finds only
// what is missing.
void TestPruefung::wieNeuberechnung_data()
{
    QTest::addColumn<QStringList>("buchungen");  // debit;credit;amount;VAT code
    QTest::addColumn<QString>("mwstKonto");      // the account of VAT code V1 (8 %)
    QTest::addColumn<QString>("entfernt");       // the key of an account removed after recalculation
    QTest::addColumn<QString>("text");
    const QString nr = "Buchung Nr. %1 vom 01.01.1997 (Satz %1 des Journals): ";
    QTest::newRow("ein Konto auf beiden Seiten")
        << QStringList{"1000;1000;108;V1", "1000;2000;100;", "2000;2000;54;"} << "1170"
        << ""
        << "";
    QTest::newRow("Mwst-Konto als Soll- und als Habenkonto")
        << QStringList{"1170;2000;54;V1", "2000;1170;108;V1", "1170;1170;27;V1"} << "1170"
        << ""
        << "";
    QTest::newRow("Konto angelegt") << QStringList{"4711;2000;10;", "1000;4711;5;V1"} << "1170"
                                    << "14711"
                                    << nr.arg(1) + "Das Sollkonto \"4711\" fehlt.\n" + nr.arg(2) +
            "Das Habenkonto \"4711\" fehlt.";
    QTest::newRow("Mwst-Konto vor der ersten Buchung angelegt")
        << QStringList{"1000;2000;108;V1", "1000;2000;54;V1", "1171;2000;1;"} << "1171"
        << "11171"
        << "Das Mwst-Konto \"1171\" des Mwst-Codes \"V1\" fehlt.\n" + nr.arg(3) + "Das Sollkonto \"1171\" fehlt.";
}

void TestPruefung::wieNeuberechnung()
{
    QFETCH(QStringList, buchungen);
    QFETCH(QString, mwstKonto);
    QFETCH(QString, entfernt);
    QFETCH(QString, text);
    Testordner o;
    TestKunde k = sauber();
    k.mwst[0].konto = mwstKonto.toStdString();
    k.buchungen.clear();
    for (const QString& zeile : buchungen) {
        const QStringList f = zeile.split(';');
        TestBuchung b = EineBuchung(f[0].toStdString(), f[1].toStdString(), f[2].toDouble(), "Test",
                                    int32_t(k.buchungen.size() + 1));
        b.mwst = f[3].toStdString();
        k.buchungen.push_back(b);
    }
    Basisname = KundeBauen(o, "Kunde", k);
    QVERIFY(MandantOeffnen());
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    MandantSchliessen();
    std::vector<uint8_t> kt = DateiLesen(o.datei("Kunde.KT")), bleibt;
    for (size_t i = 0; i < kt.size(); i += tKonto::Laenge)
        if (satz::leseText(kt.data() + i, tKonto::Laenge) != entfernt.toStdString())
            bleibt.insert(bleibt.end(), kt.begin() + long(i), kt.begin() + long(i + tKonto::Laenge));
    QCOMPARE(bleibt.size() + (entfernt.isEmpty() ? 0 : tKonto::Laenge), kt.size());
    DateiSchreiben(o.datei("Kunde.KT"), bleibt);

    const tPruefergebnis e = MandantPruefen(Basisname, false);
    QCOMPARE(befunde(e), text);
    QCOMPARE(e.Code, text.isEmpty() ? 0 : 1);
    QVERIFY(std::find_if(e.Angaben.begin(), e.Angaben.end(), [](const std::string& a) {
                return a.rfind("Saldi verglichen: ", 0) == 0;
            }) != e.Angaben.end());
}

// A journal of 600 MB of zero bytes (a sparse file): every record damaged,
// the first thousand findings listed, the rest counted, and the check's
// memory small all the while.
void TestPruefung::grosseDateiWenigSpeicher()
{
    Testordner o;
    const std::string ma = kundeBauen(o);
    const off_t groesse = off_t(3'500'000) * tBuchung::Laenge;
    QCOMPARE(::truncate(o.datei("Kunde.JO").c_str(), 0), 0);
    QCOMPARE(::truncate(o.datei("Kunde.JO").c_str(), groesse), 0);
    const tLauf lauf = programm({"--pruefen", QString::fromStdString(ma)});
    QCOMPARE(lauf.code, 1);
    // Each record, and the balances that cannot be recalculated.
    QVERIFY2(lauf.ausgabe.contains("3500001 Abweichungen:"), qPrintable(lauf.ausgabe.left(2000)));
    QVERIFY2(lauf.ausgabe.contains("Satz 1000 ist unlesbar"), qPrintable(lauf.ausgabe.left(2000)));
    QVERIFY2(!lauf.ausgabe.contains("Satz 1001 ist unlesbar"), qPrintable(lauf.ausgabe.right(2000)));
    QVERIFY2(lauf.ausgabe.contains("... und 3499001 weitere, die hier nicht aufgeführt sind."),
             qPrintable(lauf.ausgabe.right(2000)));
    struct rusage r {};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &r), 0);
#if !defined(__SANITIZE_ADDRESS__)
    // In kilobytes; the sanitizers' shadow memory would count too.
    QVERIFY2(r.ru_maxrss < 64 * 1024, qPrintable(QString::number(r.ru_maxrss)));
#endif
}

void TestPruefung::passwortFalsch()
{
    Testordner o;
    Musterkunde m;
    m.hashPasswort = "geheim";
    const std::string ma = MusterkundeBauen(o, "Muster", m);
    const auto vorher = ordnerInhalt(o);
    // None of the three lines is the password and the input ends after them, so the run must give
    // up by itself with code 2.
    const tLauf falsch = programm({"--pruefen", QString::fromStdString(ma)}, "a\nb\nc\n");
    QCOMPARE(falsch.code, 2);
    QVERIFY2(falsch.ausgabe.contains("Passwort falsch!"), qPrintable(falsch.ausgabe));
    QVERIFY2(falsch.ausgabe.contains("Das Passwort wurde nicht bestätigt."), qPrintable(falsch.ausgabe));
    const tLauf richtig = programm({"--pruefen", QString::fromStdString(ma)}, "geheim\n");
    // Reaching the comparison of balances proves that the password was taken. The exit code is
    // left open, so this client need not be free of findings.
    QVERIFY2(richtig.ausgabe.contains("Saldi verglichen"), qPrintable(richtig.ausgabe));
    QVERIFY(ordnerInhalt(o) == vorher);

    // A hash that demands more than is accepted is damage: no password is
    // asked for, the check ends without reading further.
    std::vector<uint8_t> kopf = DateiLesen(ma);
    tMandant t = tMandant::Lesen(kopf.data());
    t.Kennwort.Opslimit = 64;
    t.Schreiben(kopf.data());
    DateiSchreiben(ma, kopf);
    const auto gross = ordnerInhalt(o);
    const tLauf teuer = programm({"--pruefen", QString::fromStdString(ma)}, "geheim\n");
    QCOMPARE(teuer.code, 2);
    QVERIFY2(teuer.ausgabe.contains("ist beschädigt: Ihr Passwort-Hash verlangt 64 Durchgänge"),
             qPrintable(teuer.ausgabe));
    QVERIFY2(!teuer.ausgabe.contains("Passwort falsch!"), qPrintable(teuer.ausgabe));
    QVERIFY(ordnerInhalt(o) == gross);
}

// The check of the open client leaves it open as it was: its blocks, its
// buffers and its account table.
void TestPruefung::offenerMandantBleibt()
{
    Testordner o;
    Basisname = kundeBauen(o);
    QVERIFY(MandantOeffnen());
    const std::string kto = KtoDatei[KtoHaupt].Dateiname;
    QVERIFY(KontenLaden('1') == dmsOk);
    const int32_t anzahl = Kontentabelle.Anzahl;
    QCOMPARE(MandantPruefen(Basisname, false).Code, 0);
    QVERIFY(MandantOffen());
    QCOMPARE(KtoDatei[KtoHaupt].Dateiname, kto);
    QCOMPARE(Kontentabelle.Anzahl, anzahl);
    QVERIFY(KontoNachNummer("1000") >= 0);
    // Reading the first records again shows that both files are still open and that the journal
    // record still lands in its buffer; "Einlage" is the text of the first booking.
    QCOMPARE(Dms(dmsErster, KtoDatei[KtoHaupt]), int16_t(dmsOk));
    QCOMPARE(Dms(dmsErster, JouDatei[JouHaupt]), int16_t(dmsOk));
    QCOMPARE(satz::leseText(JouPuffer[JouHaupt] + feld::buchung::Text, feld::buchung::TextLaenge),
             std::string("Einlage"));
}

void TestPruefung::fehlerBeiJedemAufruf_data()
{
    QTest::addColumn<int>("fehler");
    QTest::newRow("Ein-/Ausgabefehler") << EIO;
    QTest::newRow("Datenträger voll") << ENOSPC;
}

// The check of a clean client with its n-th system call failing, n = 1,
// 2, ... until none fails: the client's files stay as they were, nothing
// is left beside them or in the folder of temporary files, no call of the
// check makes, writes, moves or removes a file, and the check either finds
// what it finds without the failure or says that it failed.
void TestPruefung::fehlerBeiJedemAufruf()
{
    QFETCH(int, fehler);
    Testordner o, tmp;
    const std::string ma = kundeBauen(o);
    const tPruefergebnis sauber = MandantPruefen(ma, false);
    QCOMPARE(sauber.Code, 0);
    const auto vorher = ordnerInhalt(o);
    struct Zurueck {
        QByteArray tmp = qgetenv("TMPDIR");
        ~Zurueck()
        {
            if (tmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmp);
        }
    } zurueck;
    qputenv("TMPDIR", tmp.dir.path().toUtf8());
    int fehlschlaege = 0;
    int64_t n = 1;
    for (;; ++n) {
        QVERIFY2(n < 5000, "kein Ende");
        tPruefergebnis e;
        bool ausgeloest = false;
        std::string welcher, pfad;
        {
            Aufruffehler f(n, fehler);
            e = MandantPruefen(ma, false);
            ausgeloest = f.ausgeloest;
            welcher = f.welcher;
            pfad = f.welcherPfad;
        }
        const QByteArray fall = "Aufruf " + QByteArray::number(n) + " (" + QByteArray::fromStdString(welcher) + " " +
            QByteArray::fromStdString(pfad) + "): " + befunde(e).toUtf8();
        QVERIFY2(ordnerInhalt(o) == vorher, fall);
        for (const char* schreibend : {"pwrite", "ftruncate", "unlink", "rename", "mkdir", "rmdir", "mkdtemp",
                                       "mkostemp", "fdatasync", "fchmod", "fchown"})
            QVERIFY2(welcher != schreibend, fall);
        QDir rest(tmp.dir.path());
        QVERIFY2(rest.isEmpty(),
                 fall + " " + rest.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toUtf8());
        rest.removeRecursively();
        QDir().mkpath(tmp.dir.path());
        if (!ausgeloest) {
            QCOMPARE(e.Code, 0);
            QCOMPARE(e.Angaben, sauber.Angaben);
            break;
        }
        if (e.Code == 0) {
            // A failure that the check could do without.
            QVERIFY2(e.Befunde.empty() && e.Angaben == sauber.Angaben, fall);
            continue;
        }
        ++fehlschlaege;
        QVERIFY2(!e.Befunde.empty(), fall);
    }
    QVERIFY(fehlschlaege >= 10);
}

// The check's pages have the frame of every report: the title block with
// the client, margins, the footer with its page number on every page; long
// findings are broken at blanks to the page width.
void TestPruefung::seitenImBerichtsrahmen()
{
    Testordner o;
    TestKunde k = sauber();
    k.name = "Muster AG";
    QVERIFY(KundeOeffnen(o, k, BernerKopf(SchluesselDatum("19971231"))));
    BerichtsformateFestlegen("31.12.1997");
    tPruefergebnis e;
    e.Code = tPruefergebnis::Abweichung;
    e.Mandant = "/daten/Kunde.MA";
    e.Angaben = {"Mandant: Muster AG", "Journal \"/daten/Kunde.JO\": 2 Buchungen"};
    e.Befunde = {"Neben der Datei \"/daten/Kunde.JO\" liegt die Rücksicherung \"/daten/Kunde.JO-rueck\" einer "
                 "unterbrochenen Änderung; das nächste Öffnen spielt sie zurück oder entfernt sie."};
    for (int i = 1; i <= 40; ++i)
        e.Befunde.push_back("Konto \"" + std::to_string(1000 + i) + "\": 1 Buchungen gespeichert, aus dem Journal 2.");
    Berichtsaufbau a(false, 1200);
    PruefberichtAusgeben(*a.prn, e);
    const QStringList ist = a.aufgezeichnet();
    ErwartungVergleichen(ist, QStringLiteral("pruefung.txt"));
    const std::vector<QStringList> seiten = Seiten(ist);
    QVERIFY(seiten.size() >= 2);
    for (size_t i = 0; i < seiten.size(); ++i) {
        QVERIFY2(seiten[i].contains(QStringLiteral("T;15;90;Mandant prüfen")), qPrintable(seiten[i].join('\n')));
        QVERIFY(seiten[i].contains(QStringLiteral("T;15;150;Muster AG, 3000 Bern")));
        QVERIFY(seiten[i].contains(QStringLiteral("T;190;-90;Seite: %1").arg(i + 1)));
    }
    QCOMPARE(a.prn->PageCount, int32_t(seiten.size()));
}

QTEST_GUILESS_MAIN(TestPruefung)
#include "tst_pruefung.moc"
