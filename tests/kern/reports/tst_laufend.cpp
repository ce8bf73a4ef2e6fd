// The running account, its summary, the budget and the budget comparison
// on a small client built by hand: the recorded command lines of each
// report against the expected file beside this test (GOLDEN_NEU=1 writes
// them anew; read the diff before committing it), the figures that matter
// checked line by line, and on a demo client the balance line against the
// income statement's.
#include <QRegularExpression>
#include <QTest>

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
#include "reports/Laufend.h"
#include "Berichtshilfen.h"
#include "Kernhilfen.h"

namespace {

// An account with its balance, budget, previous year and next year's budget.
TestKonto konto(const std::string& nummer, char kategorie, char typ, const std::string& name1, double saldo,
                double budget, double vorjahr, double zukunft, const std::string& name2 = {})
{
    TestKonto k;
    k.nummer = nummer;
    k.kategorie = kategorie;
    k.typ = typ;
    k.name1 = name1;
    k.name2 = name2;
    k.saldo = saldo;
    k.budget = budget;
    k.vorjahr = vorjahr;
    k.budgetZukunft = zukunft;
    return k;
}

// "Muster AG, 3000 Bern", books from 1.1.2025 to 31.12.2025. Income 6,100
// (3000 and 3400) against expense 5,800 (4000, 6000, 6500); the balance
// sheet and auxiliary accounts must stay out. The groups carry stale
// amounts that the reports replace by the sums of their accounts.
TestKunde musterkunde()
{
    TestKunde k;
    k.name = "Muster AG";
    k.eroeffnung = DatumKodieren(2025, 1, 1);
    k.konten = {
        konto("1000", '1', '1', "Kasse", 300, 0, 100, 0),
        konto("29", '4', ' ', "Erfolgsrechnung Muster AG", 0, 0, 0, 0),
        konto("3", '4', 'A', "ERTRAG", 77, 77, 77, 77),
        konto("3000", '4', '1', "Warenerl\xF6se", -5000, 0, -4500, -5200),
        konto("3400", '4', '1', "Zinsertrag", -1100, -1000, -900, -1000, "und Dividenden"),
        konto("4", '3', 'A', "AUFWAND", 0, 0, 0, 0),
        konto("4000", '3', '1', "Warenaufwand", 4600, 4600, 4300, 4800),
        konto("60", '3', 'B', "Betriebsaufwand", 0, 0, 0, 0),
        konto("6000", '3', '1', "Miete", 1200, 1000, 900, 1100),
        konto("6500", '3', '1', "Werbung", 0, 0, 250, 300),
        konto("9100", '7', '1', "Hilfskonto", 50, 50, 50, 50),
    };
    return k;
}

const Dateiaenderung kopfErgaenzen = BernerKopf(DatumKodieren(2025, 12, 31));

// The text of the first recorded line after the line "T;x;w;Saldo" that
// begins with one of the prefixes: "prefix|text".
QString nachSaldo(const QStringList& alle, const QString& saldo, const QStringList& praefixe)
{
    const QStringList zeilen = OhneBewegungen(alle);
    const qsizetype i = zeilen.indexOf(saldo);
    if (i < 0 || i + 1 >= zeilen.size())
        return {};
    for (const QString& p : praefixe)
        if (zeilen[i + 1].startsWith(p))
            return p + "|" + zeilen[i + 1].mid(p.size());
    return zeilen[i + 1];
}

}  // namespace

class TestLaufend : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void init()
    {
        anlegen();
        BerichtsformateFestlegen("31.12.2025");
        QVERIFY2(KundeOeffnen(*ordner, musterkunde(), kopfErgaenzen), qPrintable(boxen->Protokoll()));
    }
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void erwartet_data();
    void erwartet();
    void zeilen_data();
    void zeilen();
    void seite_data();
    void seite();
    void zusammenzugNurGruppenA();
    void seitenwechselMitKoepfen();
    void saldoWieErfolgsrechnung();
};

void TestLaufend::erwartet_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Laufende Rechnung") << "200" << false << "laufend.txt";
    QTest::newRow("Laufende Rechnung quer") << "200" << true << "laufend_quer.txt";
    QTest::newRow("Zusammenzug Laufende Rechnung") << "2Z0" << false << "laufend_zusammenzug.txt";
    QTest::newRow("Voranschlag") << "2V0" << false << "voranschlag.txt";
    QTest::newRow("Budgetvergleich") << "2BV" << false << "budgetvergleich.txt";
    QTest::newRow("Budgetvergleich quer") << "2BV" << true << "budgetvergleich_quer.txt";
}

// The recorded command lines equal the expected file.
void TestLaufend::erwartet()
{
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(QString, datei);
    Berichtsaufbau a(quer);
    ErwartungVergleichen(a.bericht(code.toStdString()), datei);
}

void TestLaufend::zeilen_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<QStringList>("folge");

    QTest::newRow("Aufwand in allen drei Paaren")
        << "200" << false
        << QStringList{"T;15;19;6000", "T;32;38;Miete", "T;90;-19;1,200.00", "T;130;-19;1,000.00", "T;170;-19;900.00"};
    QTest::newRow("Ertrag; Budget null unter Ertrag")
        << "200" << false
        << QStringList{"T;15;19;3000", "T;32;38;Warenerlöse", "T;110;-19;5,000.00", "T;150;-19;0.00",
                       "T;190;-19;4,500.00"};
    QTest::newRow("Aufwandkonto null unter Aufwand")
        << "200" << false
        << QStringList{"T;15;19;6500", "T;32;38;Werbung", "T;90;-19;0.00", "T;130;-19;0.00", "T;170;-19;250.00"};
    QTest::newRow("zweite Namenszeile hoch")
        << "200" << false << QStringList{"T;15;19;3400",       "T;32;38;Zinsertrag", "T;110;-19;1,100.00",
                                         "T;150;-19;1,000.00", "T;190;-19;900.00",   "T;32;38;und Dividenden"};
    QTest::newRow("ganzer Name quer") << "200" << true
                                      << QStringList{"T;15;19;3400",       "T;32;118;Zinsertrag und Dividenden",
                                                     "T;190;-19;1,100.00", "T;230;-19;1,000.00",
                                                     "T;270;-19;900.00",   "T;15;19;4"};
    QTest::newRow("Gruppe mit Aufwand- und Ertragssummen")
        << "200" << false
        << QStringList{"T;15;19;3",      "T;32;38;ERTRAG",     "T;90;-19;0.00",  "T;110;-19;6,100.00",
                       "T;130;-19;0.00", "T;150;-19;1,000.00", "T;170;-19;0.00", "T;190;-19;5,400.00"};
    QTest::newRow("Gruppe B bis zur nächsten A oder B")
        << "200" << false
        << QStringList{"T;15;19;60",         "T;32;38;Betriebsaufwand", "T;90;-19;1,200.00",  "T;110;-19;0.00",
                       "T;130;-19;1,000.00", "T;150;-19;0.00",          "T;170;-19;1,150.00", "T;190;-19;0.00"};
    QTest::newRow("Summen, Saldo, Total")
        << "200" << false
        << QStringList{"L;15;190",           "T;90;-19;5,800.00",  "T;110;-19;6,100.00", "T;130;-19;5,600.00",
                       "T;150;-19;1,000.00", "T;170;-19;5,450.00", "T;190;-19;5,400.00", "T;32;30;Saldo",
                       "T;90;-19;300.00",    "T;150;-19;4,600.00", "T;190;-19;50.00",    "L;15;190",
                       "T;32;38;Total",      "T;90;-19;6,100.00",  "T;110;-19;6,100.00", "T;130;-19;5,600.00",
                       "T;150;-19;5,600.00", "T;170;-19;5,450.00", "T;190;-19;5,450.00", "L;15;190"};
    QTest::newRow("Spaltentitel") << "200" << false << QStringList{"T;95;0;Rechnung 2025",  "T;135;0;Voranschlag 2025",
                                                                   "T;175;0;Rechnung 2024", "T;90;-19;Aufwand",
                                                                   "T;110;-19;Ertrag",      "T;130;-19;Aufwand",
                                                                   "T;150;-19;Ertrag",      "T;170;-19;Aufwand",
                                                                   "T;190;-19;Ertrag"};
    QTest::newRow("Periode") << "200" << false
                             << QStringList{"T;15;90;Laufende Rechnung", "T;190;-80;01.01.2025 - 31.12.2025"};
    QTest::newRow("Voranschlag: Titel mit dem nächsten Jahr")
        << "2V0" << false
        << QStringList{"T;95;0;Voranschlag 2026", "T;135;0;Voranschlag 2025", "T;175;0;Rechnung 2024"};
    QTest::newRow("Voranschlag: Budget des nächsten Jahres vorn")
        << "2V0" << false
        << QStringList{"T;15;19;3000", "T;32;38;Warenerlöse", "T;110;-19;5,200.00", "T;150;-19;0.00",
                       "T;190;-19;4,500.00"};
    QTest::newRow("Voranschlag: Gruppe aus den Budgets des nächsten Jahres")
        << "2V0" << false << QStringList{"T;15;19;4", "T;32;38;AUFWAND", "T;90;-19;6,200.00", "T;110;-19;0.00"};
    QTest::newRow("Voranschlag: Saldo") << "2V0" << false
                                        << QStringList{"T;32;30;Saldo", "T;90;-19;0.00", "T;150;-19;4,600.00",
                                                       "T;190;-19;50.00"};
    QTest::newRow("Budgetvergleich: Ertrag über Budget")
        << "2BV" << false << QStringList{"T;15;20;3400",       "T;35;80;Zinsertrag und Dividenden",
                                         "T;115;-24;1,100.00", "T;140;-24;1,000.00",
                                         "T;165;-24;100.00",   "T;190;-24;10.00%"};
    QTest::newRow("Budgetvergleich: Budget null")
        << "2BV" << false << QStringList{"T;15;20;3000",   "T;35;80;Warenerlöse", "T;115;-24;5,000.00",
                                         "T;140;-24;0.00", "T;165;-24;5,000.00",  "T;190;-24;100.00%"};
    QTest::newRow("Budgetvergleich: wie budgetiert")
        << "2BV" << false << QStringList{"T;15;20;4000",       "T;35;80;Warenaufwand", "T;115;-24;4,600.00",
                                         "T;140;-24;4,600.00", "T;165;-24;0.00",       "T;190;-24;0.00%"};
    QTest::newRow("Budgetvergleich: Aufwand über Budget")
        << "2BV" << false << QStringList{"T;15;20;6000",       "T;35;80;Miete",    "T;115;-24;1,200.00",
                                         "T;140;-24;1,000.00", "T;165;-24;200.00", "T;190;-24;20.00%"};
    QTest::newRow("Budgetvergleich: ohne Betrag und Budget")
        << "2BV" << false << QStringList{"T;15;20;6500",   "T;35;80;Werbung", "T;115;-24;0.00",
                                         "T;140;-24;0.00", "T;165;-24;0.00",  "T;190;-24;0.00%"};
    QTest::newRow("Budgetvergleich: Gruppe netto")
        << "2BV" << false << QStringList{"T;15;20;3",          "T;35;80;ERTRAG",     "T;115;-24;6,100.00",
                                         "T;140;-24;1,000.00", "T;165;-24;5,100.00", "T;190;-24;510.00%"};
    QTest::newRow("Budgetvergleich: Köpfe")
        << "2BV" << false << QStringList{"T;15;20;Konto Nr.", "T;35;80;Bezeichnung",  "T;115;-24;Betrag",
                                         "T;140;-24;Budget",  "T;165;-24;Abweichung", "T;190;-24;Abweich. %"};
    QTest::newRow("Budgetvergleich quer")
        << "2BV" << true << QStringList{"T;15;20;6000",       "T;35;160;Miete",   "T;195;-24;1,200.00",
                                        "T;220;-24;1,000.00", "T;245;-24;200.00", "T;270;-24;20.00%"};
}

// Lines that must stand one after the other in the recording.
void TestLaufend::zeilen()
{
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(QStringList, folge);
    Berichtsaufbau a(quer);
    const QStringList ist = a.bericht(code.toStdString());
    QVERIFY2(FolgeFinden(ist, folge) >= 0, qPrintable(folge.join(" | ") + "\nfehlt in:\n" + ist.join('\n')));
}

void TestLaufend::seite_data()
{
    QTest::addColumn<double>("betrag");
    QTest::addColumn<char>("kategorie");
    QTest::addColumn<bool>("aufwand");
    QTest::newRow("Soll im Ertrag") << 10.0 << '4' << true;
    QTest::newRow("Haben im Aufwand") << -10.0 << '3' << false;
    QTest::newRow("null im Aufwand") << 0.0 << '3' << true;
    QTest::newRow("null im Ertrag") << 0.0 << '4' << false;
    QTest::newRow("null in Aktiv") << 0.0 << '1' << true;
    QTest::newRow("null in Passiv") << 0.0 << '2' << false;
    QTest::newRow("null im Hilfskonto") << 0.0 << '7' << true;
}

// The side of an amount: by its sign, a zero by the category.
void TestLaufend::seite()
{
    QFETCH(double, betrag);
    QFETCH(char, kategorie);
    QFETCH(bool, aufwand);
    QCOMPARE(AufwandSeite(betrag, kategorie), aufwand);
}

// "2Z0" prints the level-A groups only, each followed by its own balance
// line and a blank line; the B group and the accounts stay out, and the
// report ends with the totals of all accounts but no balance line of its
// own.
void TestLaufend::zusammenzugNurGruppenA()
{
    Berichtsaufbau a(false);
    const QStringList ist = OhneBewegungen(a.bericht("2Z0"));
    const QStringList konten = ist.filter(QRegularExpression("^T;15;19;"));
    QCOMPARE(konten, (QStringList{"T;15;19;3", "T;15;19;4"}));
    QCOMPARE(ist.filter(QRegularExpression("^T;32;30;Saldo$")).size(), 2);
    QVERIFY(FolgeFinden(ist,
                        {"T;15;19;3", "T;32;38;ERTRAG", "T;90;-19;0.00", "T;110;-19;6,100.00", "T;130;-19;0.00",
                         "T;150;-19;1,000.00", "T;170;-19;0.00", "T;190;-19;5,400.00", "T;32;30;Saldo",
                         "T;90;-19;6,100.00", "T;130;-19;1,000.00", "T;170;-19;5,400.00", "T;15;19;4"}) >= 0);
    QVERIFY(FolgeFinden(ist,
                        {"T;32;30;Saldo", "T;110;-19;5,800.00", "T;150;-19;5,600.00", "T;190;-19;5,450.00", "L;15;190",
                         "T;32;38;Total", "T;90;-19;6,100.00"}) >= 0);
    // Two line feeds after a group's balance line: the next group follows
    // after a blank line.
    const QStringList roh = a.aufgezeichnet();
    const qsizetype s = roh.indexOf("T;32;30;Saldo"), g = roh.indexOf("T;15;19;4");
    QVERIFY(s > 0 && g > s);
    QCOMPARE(roh.mid(s + 1, g - s - 1).filter(QRegularExpression("^Go;")).size(), 2);
}

// A chart longer than a page: each page begins with the title block and
// the three year titles at the running account's size and ends with its
// footer; the totals come last.
void TestLaufend::seitenwechselMitKoepfen()
{
    TestKunde k = musterkunde();
    for (int i = 0; i < 120; ++i)
        k.konten.push_back(konto(std::to_string(6600 + i), '3', '1', "Aufwand " + std::to_string(i + 1), 1, 0, 0, 0));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Berichtsaufbau a(false, 1200);
    const QStringList ist = a.bericht("200");
    const std::vector<QStringList> seiten = Seiten(ist);
    QVERIFY(seiten.size() >= 3);
    qsizetype konten = 0;
    for (size_t n = 0; n < seiten.size(); ++n) {
        const QStringList& s = seiten[n];
        const QString wo = QStringLiteral("Seite %1").arg(n + 1);
        QVERIFY2(FolgeFinden(s, {"T;15;90;Laufende Rechnung", "T;190;-80;01.01.2025 - 31.12.2025"}) >= 0,
                 qPrintable(wo));
        QVERIFY2(FolgeFinden(s, {"T;95;0;Rechnung 2025", "T;135;0;Voranschlag 2025", "T;175;0;Rechnung 2024"}) >= 0,
                 qPrintable(wo));
        QCOMPARE(s.back(), QStringLiteral("T;190;-90;Seite: %1").arg(n + 1));
        konten += s.filter(QRegularExpression("^T;32;38;Aufwand \\d+$")).size();
    }
    QCOMPARE(konten, qsizetype(120));
    QVERIFY(FolgeFinden(seiten.back(), {"T;32;30;Saldo", "T;90;-19;180.00"}) >= 0);
}

// On the demo client the balance of the current year in the running
// account is the income statement's "Saldo", on the same side: an income
// surplus under "Aufwand" and "Soll", an expense surplus under "Ertrag"
// and "Haben".
void TestLaufend::saldoWieErfolgsrechnung()
{
    tDemoVorgaben v;
    v.buchungen = 300;
    v.jahr = 2025;
    QCOMPARE(QString::fromStdString(DemoAnlegen(ordner->datei("demo"), v)), QString());
    Berichtsaufbau er(false), laufend(false);
    const QString e = nachSaldo(er.bericht("er"), "T;35;80;Saldo", {"T;165;-24;", "T;190;-24;"});
    const QString l = nachSaldo(laufend.bericht("200"), "T;32;30;Saldo", {"T;90;-19;", "T;110;-19;"});
    QVERIFY2(e.contains('|') && l.contains('|'), qPrintable(e + " / " + l));
    const QString betrag = e.section('|', 1);
    QVERIFY(betrag != "0.00");
    QCOMPARE(l.section('|', 1), betrag);
    QCOMPARE(l.section('|', 0, 0) == "T;90;-19;", e.section('|', 0, 0) == "T;165;-24;");
    MandantSchliessen();
}

QTEST_GUILESS_MAIN(TestLaufend)
#include "tst_laufend.moc"
