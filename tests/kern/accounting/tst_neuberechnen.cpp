// "Neu berechnen" gives the account file and the header's counters byte for
// byte as posting the journal booking by booking does, for journals with
// the cases that recalculation must treat as posting does: one account on
// both sides, a VAT account that is also the debit or credit account, an
// account created part-way (the records behind it move), a VAT account that
// appears only later, VAT parts that round to nothing, bookings not to post,
// and a journal longer than one read of the file. A VAT account that a
// booking creates exists from the start of the run, so that a second run
// gives the same bytes as the first.
#include <QTest>

#include <cstring>

#include "Kernhilfen.h"
#include "accounting/Buchen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "records/Satzarten.h"

Q_DECLARE_METATYPE(std::vector<TestBuchung>)

namespace {

// Expense and revenue accounts start at 0: recalculation drops their
// opening balance, posting does not.
TestKunde kunde()
{
    TestKunde k;
    k.konten = {
        {"1020", '1', '1', "BANK", "Bank", "", 1000, 1000},   {"1170", '1', '1', "", "Vorsteuer", "", 0, 0},
        {"2200", '2', '1', "", "Umsatzsteuer", "", -50, -50}, {"3000", '4', '1', "", "Erl\xf6se", "", 0, 0},
        {"6000", '3', '1', "", "B\xfcro", "", 0, 0},          {"6100", '3', '1', "", "Unterhalt", "", 0, 0},
        {"8000", '8', '1', "", "Reserve", "", 0, 0},
    };
    k.mwst = {
        {"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"},  {"U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"},
        {"VB", 'V', "Steuer auf Aufwand", 8, "6000"},  // VAT account = a debit account
        {"UE", 'U', "Steuer auf Ertrag", 8, "3000"},   // VAT account = a credit account
        {"SP", 'V', "Konto kommt noch", 10, "1199"},   // its account is made by a booking
        {"N0", 'V', "Ohne Steuer", 0, "1170"},
    };
    return k;
}

TestBuchung b(const std::string& datum, const std::string& soll, const std::string& haben, double betrag,
              const std::string& mwst = {}, int16_t flag = 0)
{
    static int32_t nummer = 0;
    TestBuchung t;
    t.datum = datum;
    t.soll = soll;
    t.haben = haben;
    t.betrag = betrag;
    t.mwst = mwst;
    t.text = "Test";
    t.nummer = ++nummer;
    t.flag = flag;
    return t;
}

}  // namespace

class TestNeuberechnen : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void initTestCase() { BetraegeErzeugen(); }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init() { anlegen(); }
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void wieEinzelnGebucht_data();
    void wieEinzelnGebucht();
    void zweimalGleich_data() { wieEinzelnGebucht_data(); }
    void zweimalGleich();
    void saldoUeberDerGrenze();
};

void TestNeuberechnen::wieEinzelnGebucht_data()
{
    QTest::addColumn<std::vector<TestBuchung>>("journal");
    // Missing VAT accounts that a booking names: recalculation creates
    // them before it posts, so posting one by one starts with them too.
    QTest::addColumn<std::string>("zuerst");
    QTest::newRow("mit und ohne MWST, Sammelbuchung, vorgemerkt")
        << std::vector<TestBuchung>{b("19970105", "6000", "1020", 107.60, "V76"),
                                    b("19970106", "1020", "3000", 2152.00, "U76"),
                                    b("19970107", "6000", "", 500),
                                    b("19970107", "", "1020", 300),
                                    b("19970108", "6000", "1020", 1000, "", 1),
                                    b("19970108", "", "1020", 200),
                                    b("19970109", "6100", "1020", 99.95, "X1"),
                                    b("19970110", "6000", "1020", 1, "V76", 1)}
        << std::string();
    QTest::newRow("ein Konto auf beiden Seiten")
        << std::vector<TestBuchung>{b("19970105", "1020", "1020", 0.1), b("19970105", "6000", "6000", 107.60, "V76"),
                                    b("19970106", "3000", "3000", 107.60, "U76"), b("19970107", "6000", "1020", 0.3)}
        << std::string();
    QTest::newRow("MWST-Konto als Soll- oder Habenkonto")
        << std::vector<TestBuchung>{b("19970105", "6000", "1020", 108, "VB"), b("19970105", "1020", "6000", 54, "VB"),
                                    b("19970106", "1020", "3000", 216, "UE"), b("19970106", "3000", "1020", 21.6, "UE"),
                                    b("19970107", "6100", "1020", 108, "VB")}
        << std::string();
    QTest::newRow("neue Konten mitten im Journal")
        << std::vector<TestBuchung>{b("19970105", "6000", "1020", 10),         b("19970106", "4711", "1020", 12.35),
                                    b("19970107", "6000", "8000", 20, "V76"),  b("19970108", "1000", "4711", 5),
                                    b("19970109", "8000", "2200", 7.5, "U76"), b("19970110", "4711", "9999", 1)}
        << std::string();
    QTest::newRow("MWST-Konto entsteht erst")
        << std::vector<TestBuchung>{b("19970105", "6000", "1020", 110, "SP"), b("19970106", "1199", "1020", 1),
                                    b("19970107", "6000", "1020", 110, "SP"), b("19970108", "6100", "1020", 55, "SP")}
        << std::string("1199");
    QTest::newRow("Anteil null") << std::vector<TestBuchung>{b("19970105", "1020", "3000", 0.15, "U76"),
                                                             b("19970105", "6000", "1020", 0.2, "V76"),
                                                             b("19970106", "6000", "1020", 50, "N0"),
                                                             b("19970107", "6000", "1020", 0, "V76")}
                                 << std::string();
    std::vector<TestBuchung> lang;
    const char* konten[] = {"1020", "1170", "2200", "3000", "6000", "6100", "8000", ""};
    const char* codes[] = {"", "V76", "", "U76", "", "VB"};
    for (int i = 0; i < 8300; ++i) {
        char datum[9];
        std::snprintf(datum, sizeof datum, "1997%02d%02d", 1 + i / 700, 1 + i % 700 / 25);
        const char* soll = i == 4095 ? "4712" : konten[i % 8];
        lang.push_back(
            b(datum, soll, konten[(i * 3 + 1) % 7], 0.05 * (i % 997) + 0.1, codes[i % 6], int16_t(i % 97 == 5)));
    }
    QTest::newRow("länger als zwei Leseblöcke, neues Konto am Blockende") << lang << std::string();
}

void TestNeuberechnen::wieEinzelnGebucht()
{
    QFETCH(std::vector<TestBuchung>, journal);
    QFETCH(std::string, zuerst);
    // Posted booking by booking, in journal order ...
    QVERIFY(KundeOeffnen(*ordner, kunde(), {}, "Einzeln"));
    QCOMPARE(KontenLaden('1'), dmsOk);
    if (!zuerst.empty())
        QVERIFY(KontoHolen(zuerst) >= 0);
    for (const TestBuchung& t : journal) {
        if (t.flag != 0)
            continue;
        const std::vector<uint8_t> satz = JournalBytes(t);
        std::memcpy(JouPuffer[JouHaupt], satz.data(), satz.size());
        QCOMPARE(Buchen(+1), dmsOk);
    }
    const std::vector<uint8_t> kt = DateiLesen(KtoDateiname);
    const tMandant kopf = tMandant::Lesen(ManPuffer);
    std::vector<uint8_t> mwstBuchung(JouPuffer[JouMwst], JouPuffer[JouMwst] + tBuchung::Laenge);
    MandantSchliessen();

    // ... and recalculated on the same journal, with every balance, count
    // and the collective account's balance wrong.
    TestKunde verdorben = kunde();
    verdorben.buchungen = journal;
    for (TestKonto& k : verdorben.konten) {
        k.saldo += 4711.11;
        k.buchungen = 42;
    }
    verdorben.sammelsaldo = 17;
    QVERIFY(KundeOeffnen(*ordner, verdorben, {}, "Berechnet"));
    QCOMPARE(NeuBerechnen(), dmsOk);
    QCOMPARE(DateiLesen(KtoDateiname), kt);
    const tMandant ist = tMandant::Lesen(DateiLesen(ManDateiname).data());
    QCOMPARE(ist.Buchungsanzahl, kopf.Buchungsanzahl);
    QCOMPARE(ist.Buchungsnummer, kopf.Buchungsnummer);
    QCOMPARE(ist.Buchungsdatum, kopf.Buchungsdatum);
    // The buffers are as posting the last booking leaves them: its VAT
    // booking, and the journal's last record.
    QCOMPARE(std::vector<uint8_t>(JouPuffer[JouMwst], JouPuffer[JouMwst] + tBuchung::Laenge), mwstBuchung);
    const std::vector<uint8_t> letzter = JournalBytes(journal.back());
    QCOMPARE(std::vector<uint8_t>(JouPuffer[JouHaupt], JouPuffer[JouHaupt] + tBuchung::Laenge), letzter);
}

// A run on what a run left changes nothing: every balance, count and the
// header as before.
void TestNeuberechnen::zweimalGleich()
{
    QFETCH(std::vector<TestBuchung>, journal);
    TestKunde k = kunde();
    k.buchungen = journal;
    QVERIFY(KundeOeffnen(*ordner, k, {}, "Zweimal"));
    QCOMPARE(NeuBerechnen(), dmsOk);
    const std::vector<uint8_t> kt = DateiLesen(KtoDateiname), ma = DateiLesen(ManDateiname);
    QCOMPARE(NeuBerechnen(), dmsOk);
    QCOMPARE(DateiLesen(KtoDateiname), kt);
    // Each run is an entry of the change log, which the header names.
    QCOMPARE(OhneProtokollfelder(DateiLesen(ManDateiname)), OhneProtokollfelder(ma));
    QCOMPARE(tMandant::Lesen(DateiLesen(ManDateiname).data()).Protokollnummer,
             tMandant::Lesen(ma.data()).Protokollnummer + 1);
}

// Amounts within the bound whose sum is not: refused before a balance is
// written, the files as they were.
void TestNeuberechnen::saldoUeberDerGrenze()
{
    TestKunde k = kunde();
    k.buchungen = {b("19970105", "6000", "1020", 60'000'000'000), b("19970106", "6000", "1020", 60'000'000'000)};
    QVERIFY(KundeOeffnen(*ordner, k, {}, "Grenze"));
    const Mandantdateien vorher = DateienLesen();
    QCOMPARE(NeuBerechnen(), int16_t(dmsAbgelehnt));
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QCOMPARE(boxen->ProtokollAbholen(),
             QStringLiteral("Fehler: Der Saldo des Kontos \"1020\" läge ausserhalb von ±99'999'999'999.99. Die Saldi "
                            "werden nicht neu berechnet."));
}

QTEST_GUILESS_MAIN(TestNeuberechnen)
#include "tst_neuberechnen.moc"
