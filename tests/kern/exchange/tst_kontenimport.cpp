// Importing a chart of accounts and taking over balances, without a window:
// the account file of the open client byte by byte after a run from a
// current-layout file, twice, from a DOS file, and from damaged sources
// (which change nothing); the take-over rule per kind of account; the
// counts in the closing text; the flush before the run reports that it is
// done; failing reads and writes at every step; a source that is only read
// (write-protected) or is no file at all (a FIFO, a folder), told as it is.
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "changelog/Protokollfuehrung.h"
#include "Stammhilfen.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "exchange/Kontenimport.h"
#include "records/Dms.h"

Q_DECLARE_METATYPE(TestKonto)

using namespace stammtest;

namespace {

QByteArray qb(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), v.size()); }
std::vector<uint8_t> vb(const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

// The account file of a client built from k.
QByteArray kontendatei(const TestKunde& k)
{
    Testordner o;
    KundeBauen(o, "K", k);
    return qb(DateiLesen(o.datei("K.KT")));
}

TestKonto ohneBetraege(TestKonto t)
{
    t.bestand = t.saldo = t.vorjahr = t.budget = t.budgetZukunft = 0;
    t.buchungen = 0;
    return t;
}

// kontenKunde()'s accounts and VAT code as the import stores them: every
// amount 0, behind the new client's collective account.
QByteArray importiert()
{
    QByteArray r = qb(SammelkontoBytes());
    for (const TestKonto& t : kontenKunde().konten)
        r += qb(KontoBytes(ohneBetraege(t)));
    for (const TestMwst& m : kontenKunde().mwst)
        r += qb(MwstBytes(m.code, m.typ, m.name, m.satz, m.konto));
    return r;
}

// The source of the import tests: kontenKunde() with balances, budgets and
// a collective remainder that must not travel.
QByteArray quelleAktuell()
{
    TestKunde k = kontenKundeMitBudget();
    k.sammelsaldo = 77;
    return kontendatei(k);
}

// A record of the DOS program, byte by byte (132 bytes).
QByteArray dosSatz(const std::string& schluessel, uint8_t byte11, char kategorie, char typ, const std::string& name1,
                   const std::string& name2)
{
    Bytes r(132);
    r.text(0, schluessel).byte(11, byte11).byte(12, 7).byte(13, uint8_t(kategorie)).byte(14, uint8_t(typ));
    r.text(32, name1).text(58, name2);
    return qb(r.b);
}
// The record the import makes of it: byte 11 at 12, the type recoded, the
// names in Windows-1252.
QByteArray ausDos(const std::string& schluessel, uint8_t byte12, char kategorie, char typ, const std::string& name1,
                  const std::string& name2)
{
    Bytes r(192);
    r.text(0, schluessel).byte(12, byte12).i16(13, 3).byte(15, uint8_t(kategorie)).byte(16, uint8_t(typ));
    r.text(26, name1).text(52, name2);
    return qb(r.b);
}

QByteArray kopfBytes()
{
    Bytes r(240);
    r.i16(2, 3).text(4, "Alte AG").f64(74, 729025.0);
    return qb(r.b);
}

double betrag(const std::vector<uint8_t>& datei, size_t satz, int feld)
{
    double d = 0;
    std::memcpy(&d, datei.data() + satz * 192 + size_t(feld), 8);
    return d;
}

// Where a record with the key is in an account file (-1: nowhere).
int satzVon(const std::vector<uint8_t>& datei, const std::string& schluessel)
{
    for (size_t i = 0; i * 192 < datei.size(); ++i)
        if (std::string(reinterpret_cast<const char*>(datei.data() + i * 192)) == schluessel)
            return int(i);
    return -1;
}

}  // namespace

class TestKontenimport : public QObject, private Testplatz {
    Q_OBJECT

private:
    // Opens a new client (the collective account only), its account file
    // replaced by kt when given; returns the source's path after writing
    // quelle there (unless it is null).
    std::string vorbereiten(const QByteArray& kt, const QByteArray& quelle)
    {
        const std::string pfad = ordner->datei("Quelle.KT");
        if (!quelle.isNull())
            DateiSchreiben(pfad, vb(quelle));
        Dateiaenderung aendern;
        if (!kt.isNull())
            aendern = [kt](const std::string& basis) { DateiSchreiben(basis + ".KT", vb(kt)); };
        if (!KundeOeffnen(*ordner, TestKunde{}, aendern))
            QTest::qFail("Der Mandant öffnet nicht.", __FILE__, __LINE__);
        return pfad;
    }

private slots:
    void init() { anlegen(); }
    void cleanup() { abbauen(); }

    void dosZeichen_data();
    void dosZeichen();
    void importieren_data();
    void importieren();
    void uebernahmeUeberDerGrenze();
    void uebernehmen_data();
    void uebernehmen();
    void uebernahmeLauf();
    void dosSaldenAbgelehnt();
    void gesichertVorFertig_data();
    void gesichertVorFertig();
    void fehlerBeiJedemAufruf_data();
    void fehlerBeiJedemAufruf();
    void quelleNurZumLesen_data();
    void quelleNurZumLesen();
};

void TestKontenimport::dosZeichen_data()
{
    QTest::addColumn<QByteArray>("dos");
    QTest::addColumn<QByteArray>("ansi");
    QTest::newRow("die neun Buchstaben") << QByteArray("\x8e\x99\x9a\x84\x94\x81\x85\x82\x8a")
                                         << QByteArray("\xc4\xd6\xdc\xe4\xf6\xfc\xe0\xe9\xe8");
    QTest::newRow("ß") << QByteArray("Stra\xe1"
                                     "e")
                       << QByteArray("Stra\xdf"
                                     "e");
    QTest::newRow("ASCII bleibt") << QByteArray("Konto 1020 / Kasse") << QByteArray("Konto 1020 / Kasse");
    QTest::newRow("weitere Buchstaben") << QByteArray("\x87\xa4\xa5\x90\xb7\xe0\x9c\xf5")
                                        << QByteArray("\xe7\xf1\xd1\xc9\xc0\xd3\xa3\xa7");
    QTest::newRow("Rahmen und i ohne Punkt") << QByteArray("\xc4\xcd\xb3\xdb\xd5\xf2") << QByteArray("??????");
    QTest::newRow("Florin und festes Leerzeichen") << QByteArray("\x9f\xff") << QByteArray("\x83\xa0");
}

void TestKontenimport::dosZeichen()
{
    QFETCH(QByteArray, dos);
    QFETCH(QByteArray, ansi);
    QCOMPARE(QByteArray::fromStdString(DosNachAnsi(dos.toStdString())), ansi);
}

void TestKontenimport::importieren_data()
{
    QTest::addColumn<QByteArray>("ziel");      // the client's account file before (null: a new client's)
    QTest::addColumn<QByteArray>("quelle");    // null: there is no source file
    QTest::addColumn<QByteArray>("erwartet");  // the client's account file after
    QTest::addColumn<int>("eingefuegt");
    QTest::addColumn<int>("vorhanden");
    QTest::addColumn<QStringList>("protokoll");  // of the progress window
    QTest::addColumn<QString>("box");            // %1: the source's path

    const QByteArray neu = qb(SammelkontoBytes());
    const QByteArray aktuell = quelleAktuell();
    auto lauf = [](const QByteArray& q, bool dos, const QString& fertig) {
        QStringList p{QStringLiteral("Starten Konten importieren %1 0").arg(q.size()), "Status Konten einfügen"};
        if (dos)
            p << "Status Konten von Dos konvertieren";
        return p << "Fertig " + fertig;
    };
    QTest::newRow("in einen neuen Mandanten")
        << QByteArray() << aktuell << importiert() << 11 << 1
        << lauf(aktuell, false,
                "Konten eingefügt: 11 Datensätze eingefügt, 1 Datensatz übersprungen (bereits vorhanden).")
        << QString();
    QTest::newRow("zum zweiten Mal")
        << importiert() << aktuell << importiert() << 0 << 12
        << lauf(aktuell, false,
                "Konten eingefügt: 0 Datensätze eingefügt, 12 Datensätze übersprungen (bereits vorhanden).")
        << QString();

    // A DOS file, its records not in key order.
    const QByteArray dos = dosSatz("11020", 0x2a, '1', '2',
                                   "Stra\xe1"
                                   "e \x8e\x99\x9a",
                                   "\x84\x94\x81 \x85\x82\x8a") +
        dosSatz("11000", 0, '1', '1', "Kasse", "") + dosSatz("13000", 0, '3', '3', "Aufw\x84nde \xc4\xcd", "") +
        dosSatz("14000", 0, '4', '4', "\x9c Ertr\x84ge", "Zeile zwei") + dosSatz("A1", 0, '1', '5', "Gruppe C", "") +
        dosSatz("15000", 0, '7', 'X', "Typ X", "")
        // 25 characters of the name and a stray byte behind them in the field.
        + dosSatz("16000", 0, '7', '1', "1234567890123456789012345\x99", "");
    const QByteArray ausDosErwartet = neu + ausDos("11000", 0, '1', '1', "Kasse", "") +
        ausDos("11020", 0x2a, '1', ' ',
               "Stra\xdf"
               "e \xc4\xd6\xdc",
               "\xe4\xf6\xfc \xe0\xe9\xe8") +
        ausDos("13000", 0, '3', 'A', "Aufw\xe4nde ??", "") +
        ausDos("14000", 0, '4', 'B', "\xa3 Ertr\xe4ge", "Zeile zwei") + ausDos("15000", 0, '7', 'X', "Typ X", "") +
        ausDos("16000", 0, '7', '1', "1234567890123456789012345", "") + ausDos("A1", 0, '1', 'C', "Gruppe C", "");
    QTest::newRow("DOS-Datei")
        << QByteArray() << dos << ausDosErwartet << 7 << 0
        << lauf(dos, true, "Konten eingefügt: 7 Datensätze eingefügt, 0 Datensätze übersprungen (bereits vorhanden).")
        << QString();
    QTest::newRow("ein DOS-Satz allein")
        << QByteArray() << dosSatz("11000", 0, '1', '1', "Kasse", "") << neu + ausDos("11000", 0, '1', '1', "Kasse", "")
        << 1 << 0
        << lauf(dosSatz("11000", 0, '1', '1', "Kasse", ""), true,
                "Konten eingefügt: 1 Datensatz eingefügt, 0 Datensätze übersprungen (bereits vorhanden).")
        << QString();

    // Damaged sources: nothing changes.
    const QString nichts = QStringLiteral("\nEs wurde nichts geändert.");
    QTest::newRow("abgeschnitten") << QByteArray() << aktuell.left(aktuell.size() - 10) << neu << 0 << 0
                                   << QStringList()
                                   << "Fehler: Die Datei \"%1\" ist beschädigt: Ihre Grösse (2294 Bytes) ist kein "
                                      "Vielfaches der Satzlänge von 192 Bytes." +
            nichts;
    QTest::newRow("DOS-Datei abgeschnitten")
        << QByteArray() << dos + QByteArray(50, 'x') << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Ihre Grösse (974 Bytes) ist "
           "kein Vielfaches der Satzlänge von 132 Bytes." +
            nichts;
    QByteArray ohneStatus = aktuell;
    ohneStatus[5 * 192 + 13] = 0;
    QTest::newRow("ein Satz ohne Status")
        << QByteArray() << ohneStatus << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Satz 6 hat den Status 0 statt 3." + nichts;
    QByteArray ohneSchluessel = aktuell;
    ohneSchluessel[11 * 192] = 0;
    QTest::newRow("ein Satz ohne Schlüssel")
        << QByteArray() << ohneSchluessel << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Satz 12 ist unlesbar (unbekannte Satzart)." + nichts;
    QByteArray keineZahl = aktuell;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(keineZahl.data() + 3 * 192 + 102, &nan, 8);
    QTest::newRow("ein Saldo, der keine Zahl ist")
        << QByteArray() << keineZahl << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Satz 4 ist unlesbar (ein Betrag ist keine gültige Zahl)." + nichts;
    QTest::newRow("DOS-Satz zwischen Konten")
        << QByteArray() << aktuell.left(192) + dosSatz("11000", 0, '1', '1', "Kasse", "") + QByteArray(60, 0) << neu
        << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Satz 2 hat den Status 12593 statt 3." + nichts;
    // DOS records are checked as they would be stored: the first character
    // of the key becomes the record's kind.
    const QByteArray dosSammel =
        dosSatz("11000", 0, '1', '1', "Kasse", "") + dosSatz("05510", 0, '1', '1', "Zweites", "");
    QTest::newRow("DOS-Satz als zweites Sammelkonto")
        << QByteArray() << dosSammel << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Ihr Satz 2 (ab Byte 132) ist kein gültiges Sammelkonto (es "
           "trägt die Nummer \"5510\")." +
            nichts;
    const QByteArray dosUnbekannt =
        dosSatz("11000", 0, '1', '1', "Kasse", "") + dosSatz("#1000", 0, '1', '1', "Raute", "");
    QTest::newRow("DOS-Satz unbekannter Art")
        << QByteArray() << dosUnbekannt << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist beschädigt: Ihr Satz 2 (ab Byte 132) ist unlesbar (unbekannte Satzart)." +
            nichts;
    QTest::newRow("Mandantenstamm") << QByteArray() << kopfBytes() << neu << 0 << 0 << QStringList()
                                    << "Fehler: Die Datei \"%1\" ist keine Kontendatei: Ihr erster Satz ist weder ein "
                                       "Konto noch ein MWST-Code. Sie ist ein Mandantenstamm (.MA)." +
            nichts;
    const QByteArray journal =
        qb(JournalBytes({EineBuchung("1000", "3000", 10, "Bar", 1), EineBuchung("1000", "3000", 20, "Bar", 2)}));
    QTest::newRow("Journal") << QByteArray() << journal << neu << 0 << 0 << QStringList()
                             << "Fehler: Die Datei \"%1\" ist keine Kontendatei: Ihr erster Satz ist weder ein Konto "
                                "noch ein MWST-Code. Sie ist ein Journal (.JO)." +
            nichts;
    QTest::newRow("leer") << QByteArray() << QByteArray("") << neu << 0 << 0 << QStringList()
                          << "Fehler: Die Datei \"%1\" ist leer und enthält keine Konten." + nichts;
    QTest::newRow("nicht vorhanden")
        << QByteArray() << QByteArray() << neu << 0 << 0 << QStringList()
        << "Fehler: Die Datei \"%1\" ist nicht vorhanden. (DMS: 02, Datei nicht vorhanden)" + nichts;
}

void TestKontenimport::importieren()
{
    QFETCH(QByteArray, ziel);
    QFETCH(QByteArray, quelle);
    QFETCH(QByteArray, erwartet);
    QFETCH(int, eingefuegt);
    QFETCH(int, vorhanden);
    QFETCH(QStringList, protokoll);
    QFETCH(QString, box);

    const std::string pfad = vorbereiten(ziel, quelle);
    Protokollanzeige anzeige;
    const tAustauschErgebnis e = KontenImportieren(pfad, "Konten importieren");
    QCOMPARE(boxen->ProtokollAbholen(), box.isEmpty() ? box : box.arg(QString::fromStdString(pfad)));
    QCOMPARE(anzeige.aufrufe, protokoll);
    QCOMPARE(e.Eingefuegt, eingefuegt);
    QCOMPARE(e.Vorhanden, vorhanden);
    QCOMPARE(e.Fehler == 0, box.isEmpty());
    QCOMPARE(qb(DateiLesen(KtoDateiname)).toHex(' '), erwartet.toHex(' '));
    if (!quelle.isNull())
        QCOMPARE(qb(DateiLesen(pfad)), quelle);
}

void TestKontenimport::uebernehmen_data()
{
    QTest::addColumn<bool>("vorjahr");      // "KV", else "KS"
    QTest::addColumn<TestKonto>("konto");   // of the open client
    QTest::addColumn<TestKonto>("quelle");  // the source's account with its key
    QTest::addColumn<double>("bestand");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("vj");

    // Fields: number, category, type, synonym, names, opening, current and
    // previous-year balance, kind, bookings.
    const TestKonto kasse{"1000", '1', '1', "KASSE", "Kasse", "", 0, 40, 0, '1', 1};
    TestKonto quelleKasse{"1000", '1', '1', "", "Kasse alt", "", 500, 1000, 300};
    QTest::newRow("KS Aktiv 0/40 aus 1000") << false << kasse << quelleKasse << 1000.0 << 1040.0 << 1000.0;
    QTest::newRow("KV Aktiv") << true << TestKonto{"1000", '1', '1', "", "Kasse", "", 100, 120, 90, '1', 2}
                              << quelleKasse << 300.0 << 320.0 << 300.0;
    QTest::newRow("KS Passiv") << false << TestKonto{"2000", '2', '1', "", "Kreditoren", "", -350, -400, -350}
                               << TestKonto{"2000", '2', '1', "", "", "", 0, -1200, 0} << -1200.0 << -1250.0 << -1200.0;
    QTest::newRow("KV Aufwand") << true << TestKonto{"4000", '3', '1', "", "Waren", "", 0, 500, 7, '1', 1}
                                << TestKonto{"4000", '3', '1', "", "", "", 0, 999, 321} << 0.0 << 500.0 << 321.0;
    QTest::newRow("KS Ertrag") << false << TestKonto{"3000", '4', '1', "", "Erl\xf6se", "", 0, -500, 0}
                               << TestKonto{"3000", '4', '1', "", "", "", 0, -800, 0} << 0.0 << -500.0 << -800.0;
    QTest::newRow("KS Aktiv, Titel") << false << TestKonto{"10", '1', ' ', "", "Umlauf", "", 0, 0, 0}
                                     << TestKonto{"10", '1', '1', "", "", "", 0, 50, 0} << 0.0 << 0.0 << 50.0;
    QTest::newRow("KS Aktiv, Gruppe") << false << TestKonto{"1", '1', 'A', "", "AKTIVEN", "", 0, 0, 0}
                                      << TestKonto{"1", '1', 'A', "", "", "", 0, 60, 0} << 0.0 << 0.0 << 60.0;
    // The category of the client's account decides, not the source's.
    QTest::newRow("KS Hilfskonto, in der Quelle Aktiv")
        << false << TestKonto{"9000", '7', '1', "", "Hilf", "", 0, 15, 0}
        << TestKonto{"9000", '1', '1', "", "", "", 0, 70, 0} << 0.0 << 15.0 << 70.0;
}

void TestKontenimport::uebernehmen()
{
    QFETCH(bool, vorjahr);
    QFETCH(TestKonto, konto);
    QFETCH(TestKonto, quelle);
    QFETCH(double, bestand);
    QFETCH(double, saldo);
    QFETCH(double, vj);

    TestKunde k;
    k.konten = {konto};
    TestKunde q;
    q.konten = {quelle};
    const std::string pfad = vorbereiten(kontendatei(k), kontendatei(q));
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    const tAustauschErgebnis e = SaldenUebernehmen(pfad, vorjahr, "Saldo");
    QCOMPARE(e.Fehler, int16_t(0));
    QCOMPARE(e.Geaendert, 2);  // the collective account and the account
    const std::vector<uint8_t> nachher = DateiLesen(KtoDateiname);
    QCOMPARE(nachher.size(), vorher.size());
    QCOMPARE(betrag(nachher, 1, 94), bestand);
    QCOMPARE(betrag(nachher, 1, 102), saldo);
    QCOMPARE(betrag(nachher, 1, 110), vj);
    // Nothing else of the record changes.
    for (size_t i = 192; i < 384; ++i)
        if (i < 192 + 94 || i >= 192 + 118)
            QCOMPARE(nachher[i], vorher[i]);
}

// A take-over whose balance would leave the bound of the books changes
// nothing: the second account is the one, and the first is not written
// either.
void TestKontenimport::uebernahmeUeberDerGrenze()
{
    TestKunde k;
    k.konten = {TestKonto{"1000", '1', '1', "", "Kasse", "", 0, 10, 0},
                TestKonto{"1020", '1', '1', "", "Bank", "", 0, 50'000'000'000, 0}};
    TestKunde q;
    q.konten = {TestKonto{"1000", '1', '1', "", "", "", 0, 5, 0},
                TestKonto{"1020", '1', '1', "", "", "", 0, 60'000'000'000, 0}};
    const std::string pfad = vorbereiten(kontendatei(k), kontendatei(q));
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    const tAustauschErgebnis e = SaldenUebernehmen(pfad, false, "Saldo");
    QCOMPARE(e.Fehler, int16_t(-1));
    QCOMPARE(e.Geaendert, 0);
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
    QCOMPARE(boxen->ProtokollAbholen(),
             QStringLiteral("Fehler: Der Saldo des Kontos \"1020\" läge ausserhalb von ±99'999'999'999.99.\n"
                            "Es wurde nichts geändert."));
}

void TestKontenimport::uebernahmeLauf()
{
    TestKunde k = kontenKunde();
    k.sammelsaldo = 3;
    TestKunde q;
    q.sammelsaldo = 5;
    q.konten = {{"1000", '1', '1', "", "Kasse", "", 0, 111, 0},
                {"1020", '1', '1', "", "Bank", "", 0, 222, 0},
                {"7777", '3', '1', "", "Fehlt", "", 0, 333, 0}};
    q.mwst = {{"V1", 'V', "Andere", 8.1, "1171"}, {"ZZ", 'U', "Neu", 2.5, "2200"}};
    const std::string pfad = vorbereiten(kontendatei(k), kontendatei(q));
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    Protokollanzeige anzeige;
    const tAustauschErgebnis e = SaldenUebernehmen(pfad, false, "Kontensaldo übernehmen");
    QCOMPARE(boxen->ProtokollAbholen(), QString());
    QCOMPARE(anzeige.aufrufe,
             QStringList({
                 QStringLiteral("Starten Kontensaldo übernehmen %1 0").arg(6 * 192),
                 "Status Konten bearbeiten",
                 "Fertig Betrag aktualisiert: 3 Konten geändert, 1 Konto übersprungen (im Mandanten nicht "
                 "vorhanden).",
             }));
    QCOMPARE(e.Geaendert, 3);
    QCOMPARE(e.Fehlend, 1);
    // The collective account, 1000 and 1020 changed; every other record,
    // the VAT code among them, as it was.
    const std::vector<uint8_t> nachher = DateiLesen(KtoDateiname);
    QCOMPARE(nachher.size(), vorher.size());
    QCOMPARE(betrag(nachher, 0, 110), 5.0);
    QCOMPARE(betrag(nachher, 0, 102), 3.0);
    const int kasse = satzVon(nachher, "11000"), bank = satzVon(nachher, "11020");
    QCOMPARE(betrag(nachher, size_t(kasse), 110), 111.0);
    QCOMPARE(betrag(nachher, size_t(kasse), 102), 120.0 - 100.0 + 111.0);
    QCOMPARE(betrag(nachher, size_t(bank), 94), 222.0);
    for (size_t s = 0; s * 192 < nachher.size(); ++s)
        if (s != 0 && int(s) != kasse && int(s) != bank)
            QCOMPARE(SatzVon(nachher, int(s), 192), SatzVon(vorher, int(s), 192));
    QCOMPARE(qb(DateiLesen(pfad)), kontendatei(q));
}

void TestKontenimport::dosSaldenAbgelehnt()
{
    const std::string pfad = vorbereiten(kontendatei(kontenKunde()), dosSatz("11000", 0, '1', '1', "Kasse", ""));
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    Protokollanzeige anzeige;
    const tAustauschErgebnis e = SaldenUebernehmen(pfad, true, "Vorjahressaldo übertragen");
    QCOMPARE(boxen->ProtokollAbholen(),
             "Fehler: Die Datei \"" + QString::fromStdString(pfad) +
                 "\" ist eine Kontendatei des DOS-Programms und enthält keine Salden.\nEs "
                 "wurde nichts geändert.");
    QVERIFY(e.Fehler != 0);
    QCOMPARE(anzeige.aufrufe, QStringList());
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

namespace {

// What happens to one file, in order: its writes and flushes, and the
// progress window's closing text.
std::vector<std::string> ereignisse;
int beobachtet = -1;

class Fertigmelder final : public FortschrittAnzeige {
public:
    FortschrittAnzeige* vorher = FortschrittAnzeigeSetzen(this);
    ~Fertigmelder() override { FortschrittAnzeigeSetzen(vorher); }
    void Starten(const std::string&, int32_t, bool) override {}
    void Status(const std::string&) override {}
    void Setzen(int32_t) override {}
    void Fertig(const std::string&) override { ereignisse.push_back("Fertig"); }
    void Schliessen() override {}
    bool Abgebrochen() const override { return false; }
};

}  // namespace

void TestKontenimport::gesichertVorFertig_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("KI") << "KI";
    QTest::newRow("KS") << "KS";
}

// The last thing done to the client's account file before the run says it
// is done is the flush of its data.
void TestKontenimport::gesichertVorFertig()
{
    QFETCH(QString, code);
    TestKunde k = kontenKunde();
    k.konten.resize(3);  // the import inserts the others
    const std::string pfad = vorbereiten(kontendatei(k), quelleAktuell());
    ereignisse.clear();
    beobachtet = KtoDatei[KtoHaupt].Datei->fd;
    const tDateisystem alt = dateiSys;
    dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
        if (fd == beobachtet)
            ereignisse.push_back("pwrite");
        return DateisystemStandard().pwrite(fd, b, n, s);
    };
    dateiSys.fdatasync = [](int fd) {
        if (fd == beobachtet)
            ereignisse.push_back("fdatasync");
        return DateisystemStandard().fdatasync(fd);
    };
    {
        Fertigmelder melder;
        const tAustauschErgebnis e =
            code == "KI" ? KontenImportieren(pfad, "Konten importieren") : SaldenUebernehmen(pfad, false, "S");
        QCOMPARE(e.Fehler, int16_t(0));
    }
    dateiSys = alt;
    QVERIFY(ereignisse.size() >= 3);
    QCOMPARE(ereignisse.back(), std::string("Fertig"));
    QCOMPARE(ereignisse[ereignisse.size() - 2], std::string("fdatasync"));
}

void TestKontenimport::fehlerBeiJedemAufruf_data()
{
    QTest::addColumn<Fehlerart>("art");
    QTest::addColumn<bool>("import");
    for (const BenannteFehlerart& f : Fehlerarten) {
        QTest::addRow("Import, %s", f.name) << f.art << true;
        QTest::addRow("Übernahme, %s", f.name) << f.art << false;
    }
}

// The n-th read or write fails, for n = 1, 2, ... until none fails: the run
// ends with an error box naming a file and what was done up to then, the
// account file holds what was done before the fault and nothing torn; the
// progress window is closed, not finished.
void TestKontenimport::fehlerBeiJedemAufruf()
{
    QFETCH(Fehlerart, art);
    QFETCH(bool, import);
    const QByteArray quelle = quelleAktuell();
    const QByteArray voll = importiert();
    // The whole run without a fault.
    const tAustauschErgebnis ganz = [&] {
        const std::string pfad = vorbereiten(import ? QByteArray() : voll, quelle);
        return import ? KontenImportieren(pfad, "I") : SaldenUebernehmen(pfad, false, "S");
    }();
    const QByteArray ganzKt = qb(DateiLesen(KtoDateiname));
    boxen->ProtokollAbholen();
    bool ausgeloest = true;
    int fehler = 0;
    for (int n = 1; ausgeloest; ++n) {
        QVERIFY2(n < 2000, "Der Fehler löst immer wieder aus.");
        MandantSchliessen();
        const std::string pfad = vorbereiten(import ? QByteArray() : voll, quelle);
        Protokollanzeige anzeige;
        tAustauschErgebnis e;
        {
            Systemaufrufe aufrufe;
            aufrufe.fehlerSetzen(art, n);
            e = import ? KontenImportieren(pfad, "I") : SaldenUebernehmen(pfad, false, "S");
            ausgeloest = aufrufe.fehlerAusgeloest;
        }
        const QString box = boxen->ProtokollAbholen();
        const QByteArray kt = qb(DateiLesen(KtoDateiname));
        if (!ausgeloest || box.isEmpty()) {
            // No fault, or one that the run rightly took for the end of
            // the source (the read behind its last record): all of it done.
            QCOMPARE(e.Fehler, int16_t(0));
            QCOMPARE(box, QString());
            QCOMPARE(kt.toHex(' '), ganzKt.toHex(' '));
            QCOMPARE(e.Eingefuegt, ganz.Eingefuegt);
            QCOMPARE(e.Geaendert, ganz.Geaendert);
            continue;
        }
        ++fehler;
        const QString info = QStringLiteral("n = %1: %2").arg(n).arg(box);
        // The sentence names the file, the code follows in brackets.
        // A write that the full disk refused says so first.
        const QString satz = box.startsWith(QStringLiteral("Fehler: Auf dem Datenträger ist kein Platz mehr: "))
            ? QStringLiteral("Fehler: Auf dem Datenträger ist kein Platz mehr: ")
            : QStringLiteral("Fehler: ");
        // The run's entry in the change log is written before the
        // account file.
        QVERIFY2(
            box.startsWith(satz + "Die Datei \"" + QString::fromStdString(pfad) + "\" konnte nicht ") ||
                box.startsWith(satz + "Die Datei \"" + QString::fromStdString(KtoDateiname) + "\" konnte nicht ") ||
                box.startsWith(satz + "Die Datei \"" + QString::fromStdString(ProtokollName(ManDateiname)) +
                               "\" konnte nicht "),
            qPrintable(info));
        QVERIFY2(box.contains(QRegularExpression(" \\(DMS: 0[45], [^)]*\\)\n")), qPrintable(info));
        QVERIFY2(!anzeige.aufrufe.join('\n').contains("Fertig"), qPrintable(info));
        QVERIFY2(e.Fehler != 0, qPrintable(info));
        if (import) {
            // The records inserted before the fault, in key order: the
            // first ones of the whole import.
            QVERIFY2(box.contains(QStringLiteral(" %1 Datens").arg(e.Eingefuegt)) ||
                         box.contains(QStringLiteral("nichts geändert")),
                     qPrintable(info));
            QCOMPARE(kt.toHex(' '), voll.left((1 + e.Eingefuegt) * 192).toHex(' '));
        } else {
            // Every account as it was, or taken over whole.
            QCOMPARE(kt.size(), voll.size());
            for (qsizetype i = 0; i < kt.size(); i += 192)
                QVERIFY2(kt.mid(i, 192) == voll.mid(i, 192) || kt.mid(i, 192) == ganzKt.mid(i, 192),
                         qPrintable(info + QStringLiteral(", Satz %1").arg(i / 192)));
        }
    }
    // Reading the source alone takes several calls of each kind.
    QVERIFY2(fehler >= 3, qPrintable(QString::number(fehler)));
}

void TestKontenimport::quelleNurZumLesen_data()
{
    QTest::addColumn<QString>("art");    // "schreibgeschützt", "FIFO", "Ordner"
    QTest::addColumn<QString>("grund");  // part of the error; empty: imported

    QTest::newRow("schreibgeschützt") << "schreibgeschützt"
                                      << "";
    QTest::newRow("FIFO") << "FIFO"
                          << "ist eine benannte Pipe (FIFO).";
    QTest::newRow("Ordner") << "Ordner"
                            << "ist ein Ordner.";
}

// The source of an import is only read: a write-protected file serves, and
// one that cannot serve is refused for what it is, never as "nicht
// vorhanden", with the client's accounts as they were.
void TestKontenimport::quelleNurZumLesen()
{
    QFETCH(QString, art);
    QFETCH(QString, grund);
    const std::string pfad = vorbereiten(QByteArray(), QByteArray());
    if (art == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(pfad.c_str(), 0600), 0);
    } else if (art == QLatin1String("Ordner")) {
        std::filesystem::create_directory(pfad);
    } else {
        DateiSchreiben(pfad, vb(quelleAktuell()));
        QCOMPARE(::chmod(pfad.c_str(), 0444), 0);
    }
    const QByteArray vorher = qb(DateiLesen(KtoDateiname));
    const tAustauschErgebnis e = KontenImportieren(pfad, "Konten importieren");
    const QString box = boxen->ProtokollAbholen();
    if (grund.isEmpty()) {
        QCOMPARE(box, QString());
        QCOMPARE(e.Fehler, int16_t(0));
        QCOMPARE(qb(DateiLesen(KtoDateiname)), importiert());
        return;
    }
    QVERIFY2(box.contains(QStringLiteral("Die Datei \"%1\" %2").arg(QString::fromStdString(pfad), grund)),
             qPrintable(box));
    QVERIFY2(!box.contains(QLatin1String("nicht vorhanden")), qPrintable(box));
    QVERIFY(e.Fehler != 0);
    QCOMPARE(qb(DateiLesen(KtoDateiname)), vorher);
}

QTEST_GUILESS_MAIN(TestKontenimport)
#include "tst_kontenimport.moc"
