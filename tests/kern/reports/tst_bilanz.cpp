// The balance sheet, the income statement and the stock accounts on a small
// client built by hand: the recorded command lines of each report against
// the expected file beside this test (GOLDEN_NEU=1 writes them anew;
// read the diff before committing it), and the figures that matter checked
// line by line: the debit and credit columns, the totals, the groups and
// their write-back, landscape, page changes.
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "Berichtshilfen.h"
#include "Kernhilfen.h"

namespace {

TestKonto konto(const std::string& nummer, char kategorie, char typ, const std::string& name1, double bestand,
                double saldo, const std::string& name2 = {})
{
    TestKonto k;
    k.nummer = nummer;
    k.kategorie = kategorie;
    k.typ = typ;
    k.name1 = name1;
    k.name2 = name2;
    k.bestand = bestand;
    k.saldo = saldo;
    return k;
}

// The client of the tests, "Muster AG, 3000 Bern", books from 1.1.2025 to
// 31.12.2025. Group records carry stale amounts that the reports must
// replace by the sums of their accounts.
TestKunde musterkunde()
{
    TestKunde k;
    k.name = "Muster AG";
    k.eroeffnung = DatumKodieren(2025, 1, 1);
    k.konten = {
        konto("09", '1', ' ', "Bilanz der Muster AG", 0, 0),
        konto("1", '1', 'A', "AKTIVEN", 7, 99999),
        konto("10", '1', 'B', "Umlaufsverm\xF6gen", 0, 0),
        konto("1000", '1', '1', "Kasse", 100, 300),
        konto("1020", '1', '1', "Bank", 500, 200),
        konto("14", '1', 'B', "Anlageverm\xF6gen", 0, -5),
        konto("1500", '1', '1', "Maschinen und Ger\xE4te-", 500, 500, "parkplatz"),
        konto("2", '2', 'A', "PASSIVEN", 0, 0),
        konto("2000", '2', '1', "Kreditoren", -550, -250),
        konto("2800", '2', '1', "Eigenkapital", -500, -650),
        konto("2999", '2', ' ', "Ende der Bilanz", 0, 0),
        konto("3", '4', 'A', "ERTRAG", 0, 0),
        konto("3000", '4', '1', "Warenerl\xF6se", 0, -4000),
        konto("4", '3', 'A', "AUFWAND", 0, 0),
        konto("4000", '3', '1', "Warenaufwand", 0, 2500),
        konto("6000", '3', '1', "Miete", 0, 1200, "und Nebenkosten"),
        konto("9100", '7', '1', "Hilfskonto", 0, 50),
    };
    k.mwst = {{"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"}};
    return k;
}

const Dateiaenderung kopfErgaenzen = BernerKopf(DatumKodieren(2025, 12, 31));

// A recorded line "T;x;w;text" or "L;x1;x2" split into its fields.
QStringList felder(const QString& zeile) { return zeile.split(QLatin1Char(';')); }

}  // namespace

class TestBilanz : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void init()
    {
        anlegen();
        BerichtsformateFestlegen("31.12.2025");
        QVERIFY(KundeOeffnen(*ordner, musterkunde(), kopfErgaenzen));
    }
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void erwartet_data();
    void erwartet();
    void zeilen_data();
    void zeilen();
    void gruppenZurueckgeschrieben();
    void querVerschiebtRechteSpalten_data();
    void querVerschiebtRechteSpalten();
    void seitenwechselImLangenKontenplan();
    void abbruchEndetLesen();
    void vorhanden_data();
    void vorhanden();
    void summenWieKontenstamm_data();
    void summenWieKontenstamm();
};

void TestBilanz::erwartet_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Bilanz") << "bil" << false << "bilanz.txt";
    QTest::newRow("Bilanz quer") << "bil" << true << "bilanz_quer.txt";
    QTest::newRow("Erfolgsrechnung") << "er" << false << "erfolgsrechnung.txt";
    QTest::newRow("Bestandesrechnung") << "100" << false << "bestandesrechnung.txt";
    QTest::newRow("Bestandesrechnung quer") << "100" << true << "bestandesrechnung_quer.txt";
    QTest::newRow("Zusammenzug Bestandesrechnung") << "1Z0" << false << "zusammenzug.txt";
}

// The recorded command lines equal the expected file.
void TestBilanz::erwartet()
{
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(QString, datei);
    Berichtsaufbau a(quer);
    ErwartungVergleichen(a.bericht(code.toStdString()), datei);
}

void TestBilanz::zeilen_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<QStringList>("folge");

    QTest::newRow("Bilanz: -250 unter Haben")
        << "bil" << false << QStringList{"T;15;20;2000", "T;35;100;Kreditoren", "T;165;-24;0.00", "T;190;-24;250.00"};
    QTest::newRow("Bilanz quer: -250 unter Haben")
        << "bil" << true << QStringList{"T;15;20;2000", "T;35;180;Kreditoren", "T;245;-24;0.00", "T;270;-24;250.00"};
    QTest::newRow("Bilanz: Summen, Saldo unter Haben, Total")
        << "bil" << false
        << QStringList{"T;165;-24;1,000.00", "T;190;-24;900.00", "T;35;80;Saldo",      "T;190;-24;100.00",
                       "L;15;190",           "T;35;80;Total",    "T;165;-24;1,000.00", "T;190;-24;1,000.00"};
    QTest::newRow("Bilanz: Gruppe A bis zur nächsten A")
        << "bil" << false << QStringList{"T;15;20;1", "T;35;100;AKTIVEN", "T;165;-24;1,000.00", "T;190;-24;0.00"};
    QTest::newRow("Bilanz: Gruppe B bis zur nächsten B")
        << "bil" << false
        << QStringList{"T;15;20;10", "T;35;100;Umlaufsvermögen", "T;165;-24;500.00", "T;190;-24;0.00"};
    QTest::newRow("Bilanz: Gruppe B bis zur nächsten A")
        << "bil" << false << QStringList{"T;15;20;14", "T;35;100;Anlagevermögen", "T;165;-24;500.00", "T;190;-24;0.00"};
    QTest::newRow("Bilanz: Passiven") << "bil" << false
                                      << QStringList{"T;15;20;2", "T;35;100;PASSIVEN", "T;165;-24;0.00",
                                                     "T;190;-24;900.00"};
    QTest::newRow("Bilanz: Name mit Trennstrich zusammengezogen")
        << "bil" << false << QStringList{"T;15;20;1500", "T;35;100;Maschinen und Geräteparkplatz"};
    QTest::newRow("Bilanz: Titelzeilen nur mit Namen")
        << "bil" << false << QStringList{"T;15;100;Bilanz der Muster AG"};
    QTest::newRow("Bilanz: Periode") << "bil" << false << QStringList{"T;15;90;Bilanz", "T;190;-80;per 31.12.2025"};
    QTest::newRow("Erfolgsrechnung: Name mit Leerschlag verbunden")
        << "er" << false
        << QStringList{"T;15;20;6000", "T;35;100;Miete und Nebenkosten", "T;165;-24;1,200.00", "T;190;-24;0.00"};
    QTest::newRow("Erfolgsrechnung: Saldo unter Soll")
        << "er" << false
        << QStringList{"T;165;-24;3,700.00", "T;190;-24;4,000.00", "T;35;80;Saldo",      "T;165;-24;300.00",
                       "L;15;190",           "T;35;80;Total",      "T;165;-24;4,000.00", "T;190;-24;4,000.00"};
    QTest::newRow("Erfolgsrechnung: Periode")
        << "er" << false << QStringList{"T;15;90;Erfolgsrechnung", "T;190;-80;01.01.2025 - 31.12.2025"};
    QTest::newRow("Bestandesrechnung: Passiv-Zuwachs")
        << "100" << false
        << QStringList{"T;15;19;2800", "T;34;66;Eigenkapital", "T;122;-21;500.00", "T;144;-21;650.00",
                       "T;168;-21;150.00"};
    QTest::newRow("Bestandesrechnung: Passiv-Abgang")
        << "100" << false
        << QStringList{"T;15;19;2000", "T;34;66;Kreditoren", "T;122;-21;550.00", "T;144;-21;250.00",
                       "T;190;-21;300.00"};
    QTest::newRow("Bestandesrechnung: Gruppe Passiven")
        << "100" << false
        << QStringList{"T;15;19;2", "T;34;66;PASSIVEN", "T;122;-21;1,050.00", "T;144;-21;900.00", "T;190;-21;150.00"};
    QTest::newRow("Bestandesrechnung: Saldo roh")
        << "100" << false << QStringList{"T;34;50;Saldo", "T;122;-21;50.00", "T;144;-21;100.00", "L;15;190"};
    QTest::newRow("Bestandesrechnung: Köpfe") << "100" << false
                                              << QStringList{"T;100;-49;Bestand per", "T;122;-21;01.01.2025",
                                                             "T;144;-21;31.12.2025", "T;190;-43;V e r ä n d e r u n g"};
    QTest::newRow("Zusammenzug: Saldo mit allen Konten")
        << "1Z0" << false << QStringList{"T;34;50;Saldo", "T;122;-21;50.00", "T;144;-21;100.00", "L;15;190"};
    QTest::newRow("Zusammenzug quer: Gruppe")
        << "1Z0" << true
        << QStringList{"T;15;19;10", "T;34;146;Umlaufsvermögen", "T;202;-21;600.00", "T;224;-21;500.00",
                       "T;270;-21;100.00"};
}

// Lines that must stand one after the other in the recording.
void TestBilanz::zeilen()
{
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(QStringList, folge);
    Berichtsaufbau a(quer);
    const QStringList ist = a.bericht(code.toStdString());
    QVERIFY2(FolgeFinden(ist, folge) >= 0, qPrintable(folge.join(" | ") + "\nfehlt in:\n" + ist.join('\n')));
}

// The group records hold the sums of their accounts afterwards, on file;
// the accounts themselves are unchanged.
void TestBilanz::gruppenZurueckgeschrieben()
{
    const auto vorher = KontenLesen(KtoDateiname);
    Berichtsaufbau a(false);
    a.bericht("bil");
    auto nachher = KontenLesen(KtoDateiname);
    struct Erwartet {
        const char* schluessel;
        double bestand, saldo;
    };
    for (const Erwartet& e : {Erwartet{"11", 1100, 1000}, Erwartet{"110", 600, 500}, Erwartet{"114", 500, 500},
                              Erwartet{"12", -1050, -900}}) {
        QVERIFY2(nachher.count(e.schluessel), e.schluessel);
        QCOMPARE(nachher[e.schluessel].bestand, e.bestand);
        QCOMPARE(nachher[e.schluessel].saldo, e.saldo);
    }
    for (const char* s : {"11000", "11020", "11500", "12000", "12800", "13000"}) {
        QCOMPARE(nachher[s].saldo, vorher.at(s).saldo);
        QCOMPARE(nachher[s].name, vorher.at(s).name);
    }
    // The income statement sums its own groups and leaves the others.
    Berichtsaufbau b(false);
    b.bericht("er");
    nachher = KontenLesen(KtoDateiname);
    QCOMPARE(nachher["13"].saldo, -4000.0);
    QCOMPARE(nachher["14"].saldo, 3700.0);
}

void TestBilanz::querVerschiebtRechteSpalten_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("Bilanz") << "bil";
    QTest::newRow("Erfolgsrechnung") << "er";
    QTest::newRow("Bestandesrechnung") << "100";
    QTest::newRow("Zusammenzug") << "1Z0";
}

// Landscape records the same lines as portrait, except that every
// right-aligned text ends 80 mm further right, every rule is 80 mm longer
// and the names get the 80 mm: the left columns stay where they are.
void TestBilanz::querVerschiebtRechteSpalten()
{
    QFETCH(QString, code);
    Berichtsaufbau hoch(false), quer(true);
    const QStringList h = hoch.bericht(code.toStdString());
    const QStringList q = quer.bericht(code.toStdString());
    QCOMPARE(q.size(), h.size());
    int rechts = 0;
    for (qsizetype i = 0; i < h.size(); ++i) {
        const QStringList fh = felder(h[i]), fq = felder(q[i]);
        const QString ort = QStringLiteral("Zeile %1: %2 / %3").arg(i + 1).arg(h[i], q[i]);
        if (fh[0] == "T" && fh[2].toInt() < 0) {
            QVERIFY2(fq[1].toInt() == fh[1].toInt() + 80 && fq[2] == fh[2] && fq[3] == fh[3], qPrintable(ort));
            ++rechts;
        } else if (fh[0] == "T" && ((fh[1] == "35" && fh[2] == "100") || (fh[1] == "34" && fh[2] == "66"))) {
            QVERIFY2(fq[1] == fh[1] && fq[2].toInt() == fh[2].toInt() + 80 && fq[3] == fh[3], qPrintable(ort));
        } else if (fh[0] == "L") {
            QVERIFY2(fq[1] == fh[1] && fq[2].toInt() == fh[2].toInt() + 80, qPrintable(ort));
        } else {
            QVERIFY2(q[i] == h[i], qPrintable(ort));
        }
    }
    QVERIFY(rechts > 10);
}

// A chart longer than a page: every page begins with the title block and
// the column headings and ends with the footer and its own number, no line
// is lost between the pages, and the totals come last.
void TestBilanz::seitenwechselImLangenKontenplan()
{
    TestKunde k = musterkunde();
    for (int i = 0; i < 120; ++i)
        k.konten.push_back(konto(std::to_string(1100 + i), '1', '1', "Debitor " + std::to_string(i + 1), 0, 1));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Berichtsaufbau a(false, 1200);
    const QStringList ist = a.bericht("bil");

    const std::vector<QStringList> seiten = Seiten(ist);
    QVERIFY(seiten.size() >= 3);
    QCOMPARE(a.prn->PageCount, int32_t(seiten.size()));
    const QStringList kopf{"T;15;90;Bilanz", "T;190;-80;per 31.12.2025"};
    const QStringList spalten{"T;15;20;Konto Nr.", "T;35;80;Bezeichnung", "T;165;-24;Soll", "T;190;-24;Haben"};
    qsizetype debitoren = 0;
    for (size_t n = 0; n < seiten.size(); ++n) {
        const QStringList& s = seiten[n];
        const QString wo = QStringLiteral("Seite %1").arg(n + 1);
        QVERIFY2(FolgeFinden(s, kopf) >= 0, qPrintable(wo));
        QVERIFY2(s.contains("T;15;150;Muster AG, 3000 Bern"), qPrintable(wo));
        QVERIFY2(FolgeFinden(s, spalten) > FolgeFinden(s, kopf), qPrintable(wo));
        QCOMPARE(s.back(), QStringLiteral("T;190;-90;Seite: %1").arg(n + 1));
        QCOMPARE(s.filter(QRegularExpression("^T;190;-90;Seite: ")).size(), 1);
        debitoren += s.filter(QRegularExpression("^T;35;100;Debitor ")).size();
    }
    QCOMPARE(debitoren, qsizetype(120));
    // The totals, on the last page: the debtors add 120.00 to the debit side.
    QVERIFY(FolgeFinden(seiten.back(),
                        {"T;165;-24;1,120.00", "T;190;-24;900.00", "T;35;80;Saldo", "T;190;-24;220.00"}) >= 0);
}

// A cancel during the composition ends the reading of the account file:
// the groups after that point are not summed any more, and the composition
// ends (the progress window closes).
void TestBilanz::abbruchEndetLesen()
{
    TestKunde k = musterkunde();
    for (int i = 0; i < 400; ++i)
        k.konten.push_back(konto(std::to_string(110000 + i), '1', '1', "Debitor " + std::to_string(i + 1), 0, 1));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Protokollanzeige anzeige;
    anzeige.abbrechenNach = 40;
    Berichtsaufbau a(false, 1200);
    const QStringList ist = a.bericht("bil");
    QVERIFY(!a.prn->Recording);
    QCOMPARE(anzeige.aufrufe.back(), QStringLiteral("Schliessen"));
    const auto konten = KontenLesen(KtoDateiname);
    QCOMPARE(konten.at("11").saldo, 1400.0);  // summed before the cancel
    QCOMPARE(konten.at("12").saldo, 0.0);     // not reached
}

void TestBilanz::vorhanden_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("vorhanden");
    QTest::addColumn<QString>("titel");
    QTest::newRow("Bilanz") << "bil" << true << "Bilanz";
    QTest::newRow("Erfolgsrechnung") << "er" << true << "Erfolgsrechnung";
    QTest::newRow("Bestandesrechnung") << "100" << true << "Bestandesrechnung";
    QTest::newRow("Zusammenzug") << "1Z0" << true << "Zusammenzug Bestandesrechnung";
    QTest::newRow("Laufende Rechnung") << "200" << true << "Laufende Rechnung";
    QTest::newRow("Kontenplan: nie") << "KPl" << false << "Kontenplan";
    QTest::newRow("unbekannt") << "bilx" << false << "";
}

// Which codes have a generator, and their titles; a code without one
// composes nothing.
void TestBilanz::vorhanden()
{
    QFETCH(QString, code);
    QFETCH(bool, vorhanden);
    QFETCH(QString, titel);
    QCOMPARE(BerichtVorhanden(code.toStdString()), vorhanden);
    QCOMPARE(QString::fromStdString(BerichtTitelVon(code.toStdString())), titel);
    if (!vorhanden) {
        Berichtsaufbau a(false);
        QVERIFY(a.bericht(code.toStdString()).isEmpty());
        QCOMPARE(a.prn->CurrentPage, 0);
    }
}

void TestBilanz::summenWieKontenstamm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kategorien");
    QTest::newRow("Bilanz") << "bil"
                            << "12";
    QTest::newRow("Erfolgsrechnung") << "er"
                                     << "34";
}

// On the demo client the two totals above "Saldo" are the sums over the
// account master, taken here from the account file's bytes: every debit
// balance of a postable account of the report's categories under "Soll",
// every credit balance under "Haben".
void TestBilanz::summenWieKontenstamm()
{
    QFETCH(QString, code);
    QFETCH(QString, kategorien);
    tDemoVorgaben v;
    v.buchungen = 300;
    v.jahr = 2025;
    QCOMPARE(QString::fromStdString(DemoAnlegen(ordner->datei("demo"), v)), QString());
    const std::vector<uint8_t> kt = DateiLesen(KtoDateiname);
    int64_t soll = 0, haben = 0;  // in cents
    for (size_t i = 0; i + tKonto::Laenge <= kt.size(); i += tKonto::Laenge) {
        const tKonto k = tKonto::Lesen(kt.data() + i);
        if (k.Kontoart != '1' || k.Kontotyp != '1' || !kategorien.contains(QLatin1Char(k.Kategorie)))
            continue;
        const int64_t c = std::llround(k.Saldo * 100);
        (c > 0 ? soll : haben) += c > 0 ? c : -c;
    }
    QVERIFY(soll > 0 && haben > 0);
    Berichtsaufbau aufbau(false);
    const QStringList zeilen = OhneBewegungen(aufbau.bericht(code.toStdString()));
    const qsizetype i = zeilen.indexOf("T;35;80;Saldo");
    QVERIFY(i >= 2);
    auto rappen = [](const QString& zeile, const QString& praefix) {
        if (!zeile.startsWith(praefix))
            return int64_t(-1);
        return int64_t(std::llround(zeile.mid(praefix.size()).remove(QLatin1Char(',')).toDouble() * 100));
    };
    QCOMPARE(rappen(zeilen[i - 2], "T;165;-24;"), soll);
    QCOMPARE(rappen(zeilen[i - 1], "T;190;-24;"), haben);
    MandantSchliessen();
}

QTEST_GUILESS_MAIN(TestBilanz)
#include "tst_bilanz.moc"
