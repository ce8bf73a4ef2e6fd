// Posting and recalculation: balances, counts, the VAT part, the collective
// account, created accounts, taking a booking back, and "Neu berechnen".
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <cstdlib>

#include "Kernhilfen.h"
#include "accounting/Buchen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Demo.h"
#include "common/Datum.h"
#include "accounting/Kontentabelle.h"
#include "common/Betrag.h"
#include "records/Kennwort.h"
#include "client/Mandant.h"

namespace {

// The common start of the tests. A positive balance is a debit and a negative one a credit, so
// 1020 starts at 1000 and 2200 at -50. Of the VAT codes, V76 and U76 point to accounts that exist.
// N0 has rate 0 and WEG names account 1199, which is not in the list; both serve the rows of
// bruttoOhneSteueranteil. Tests count on these exact numbers, so a new account or code here also
// changes the record count checked there.
TestKunde kunde()
{
    TestKunde k;
    // Names are given as single bytes, ö as \xf6. A hex escape takes in every hex digit that
    // follows it, which works here because the next letters, s and r, are none; a name with a to f
    // after the umlaut would need a split literal.
    k.konten = {
        {"1020", '1', '1', "BANK", "Bank", "", 1000, 1000, 1000},
        {"1170", '1', '1', "VST", "Vorsteuer", "", 0, 0},
        {"2200", '2', '1', "UST", "Umsatzsteuer", "", -50, -50, -50},
        {"3000", '4', '1', "ERL", "Erl\xf6se", "", 0, 0},
        {"6", '3', 'A', "", "AUFWAND", "", 0, 0},
        {"6000", '3', '1', "BUERO", "B\xfcro", "", 0, 0},
        {"6100", '3', '1', "", "Unterhalt", "", 30, 30},  // opening balance on an expense account
        {"8000", '8', '1', "", "Reserve", "", 0, 0},
    };
    k.mwst = {
        {"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"},
        {"U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"},
        {"N0", 'V', "Ohne Steuer", 0, "1170"},
        {"WEG", 'V', "Konto gelöscht", 7.6, "1199"},
    };
    return k;
}

// Puts one booking into the main journal buffer, where Buchen finds it; nothing is written to the
// journal file here. An empty soll or haben leaves that side to the collective account. Dates are
// taken as given, eight digits or six, and must match the width of the open client.
void buchungSetzen(const std::string& datum, const std::string& soll, const std::string& haben, double betrag,
                   const std::string& mwst = {}, int32_t nummer = 1)
{
    tBuchung b;
    b.Datum = datum;
    b.Nummer = nummer;
    b.Soll = soll;
    b.Haben = haben;
    b.Betrag = betrag;
    b.MwstCode = mwst;
    b.Text = "Test";
    b.Schreiben(JouPuffer[JouHaupt]);
}

// Puts the files back and opens the client again, as after a restart.
void dateienZurueck(const Mandantdateien& d)
{
    QVERIFY(DateienZurueckschreiben(d));
    // The table in memory still holds the balances and positions of the run before, so it is
    // loaded again from the files just put back.
    QCOMPARE(KontenLaden('1'), dmsOk);
}

}  // namespace

// Each test posts through the buffers and then compares the files on disk with numbers worked out
// by hand or with the files of an undisturbed run. QTest calls init and cleanup around every data
// row too, so no row sees the bookings of another. QObject has to stay the first base, because moc
// requires it with multiple inheritance.
class TestBuchen : public QObject, private Testplatz {
    Q_OBJECT

private:
    // Reads the account file anew on each call, so tests see what has reached the disk and not the
    // table in memory. The keys are "1" plus the number for accounts, "0" for the collective
    // account and "M" plus the code for VAT records. Looking up a missing key with [] adds an
    // empty entry to the copy, so whether an account exists is asked with count.
    std::map<std::string, KontoStand> stand() { return KontenLesen(KtoDateiname); }
    double saldo(const std::string& nummer) { return stand()["1" + nummer].saldo; }

private slots:
    void initTestCase() { BetraegeErzeugen(); }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init()
    {
        anlegen();
        QVERIFY(KundeOeffnen(*ordner, kunde()));
        // Buchen works on the table in memory, so it has to be filled after the client is opened
        // and before the first posting.
        KontenLaden('1');
    }
    // A text returned by abbauen, other than an empty one, fails the test that has just run.
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void vorsteuer();
    void umsatzsteuer();
    void bruttoOhneSteueranteil_data();
    void bruttoOhneSteueranteil();
    void sammelbuchung();
    void neuesKonto();
    void buchenUndZuruecknehmen();
    void kategorieUndTyp();
    void kopfdatumSechsstellig();
    void buchenBeiJedemFehler_data();
    void buchenBeiJedemFehler();
    void neuBerechnenWieEinzelnGebucht();
    void neuBerechnenLeeresJournal();
    void neuBerechnenBeiJedemFehler_data();
    void neuBerechnenBeiJedemFehler();
    void betraegeSammeln();
    void demoMandant();
    void demoWieImBetrieb_data();
    void demoWieImBetrieb();
    void demoOrdnerMitEltern();
    void befehlszeile();
};

// Input tax out of a gross amount: 107.60 at 7.6 % is 107.60 / 1.076 = 100.00 net and 7.60 tax.
// The bank pays the gross, 1000 - 107.60 = 892.40, the expense account keeps the net and 1170 gets
// the tax.
void TestBuchen::vorsteuer()
{
    buchungSetzen("19970315", "6000", "1020", 107.60, "V76", 5);
    QCOMPARE(Buchen(+1), dmsOk);
    auto s = stand();
    QCOMPARE(Runden(s["16000"].saldo, 0.01), 100.00);
    QCOMPARE(Runden(s["11020"].saldo, 0.01), 892.40);
    QCOMPARE(Runden(s["11170"].saldo, 0.01), 7.60);
    // The expense account is touched twice, by the gross amount and by the tax taken out again,
    // but counts one booking.
    QCOMPARE(s["16000"].buchungen, 1);
    QCOMPARE(s["11020"].buchungen, 1);
    QCOMPARE(s["11170"].buchungen, 1);
    QCOMPARE(s["12200"].saldo, -50.0);
    // The derived VAT booking.
    tBuchung m = tBuchung::Lesen(JouPuffer[JouMwst]);
    // The tax goes to the debit of the VAT account and the credit of the expense account, which
    // brings 107.60 there down to 100.00. It carries the number of the booking it came from, and
    // its text is the name of the VAT code.
    QCOMPARE(m.Soll, std::string("1170"));
    QCOMPARE(m.Haben, std::string("6000"));
    QCOMPARE(m.Betrag, 7.60);
    QCOMPARE(m.Text, std::string("Vorsteuer 7.6%"));
    QCOMPARE(m.Nummer, 5);
    // The header on disk.
    tMandant kopf = tMandant::Lesen(DateiLesen(ManDateiname).data());
    QCOMPARE(kopf.Buchungsanzahl, 1);
    QCOMPARE(kopf.Buchungsnummer, 5);
    // Dates are day numbers. 729025 is 1 January 1997; 31 days of January, 28 of February and 14
    // more give 15 March.
    QCOMPARE(kopf.Buchungsdatum, 729025.0 + 31 + 28 + 14);
}

void TestBuchen::umsatzsteuer()
{
    buchungSetzen("19970201", "1020", "3000", 107.60, "U76");
    QCOMPARE(Buchen(+1), dmsOk);
    auto s = stand();
    QCOMPARE(Runden(s["11020"].saldo, 0.01), 1107.60);
    QCOMPARE(Runden(s["13000"].saldo, 0.01), -100.00);
    QCOMPARE(Runden(s["12200"].saldo, 0.01), -57.60);
    QCOMPARE(s["12200"].buchungen, 1);
}

void TestBuchen::bruttoOhneSteueranteil_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ohne Code") << "";
    QTest::newRow("unbekannter Code") << "X1";
    QTest::newRow("Satz 0") << "N0";
    QTest::newRow("MWST-Konto gibt es nicht mehr") << "WEG";
}

// In each of these cases the whole 107.60 stays on the expense account and the VAT account is not
// touched, not even its count. The balances are compared without rounding, since no tax is split
// off.
void TestBuchen::bruttoOhneSteueranteil()
{
    QFETCH(QString, code);
    buchungSetzen("19970315", "6000", "1020", 107.60, code.toStdString());
    QCOMPARE(Buchen(+1), dmsOk);
    auto s = stand();
    QCOMPARE(s["16000"].saldo, 107.60);
    QCOMPARE(s["11020"].saldo, 1000 - 107.60);
    QCOMPARE(s["11170"].saldo, 0.0);
    QCOMPARE(s["11170"].buchungen, 0);
    // No account was made for the missing VAT account.
    QVERIFY(!s.count("11199"));
    // One collective account, eight accounts and four VAT records. The count only holds because
    // the lookups above use keys that exist; s["11199"] instead of count would have added a ninth
    // account to the copy.
    QCOMPARE(s.size(), size_t(1 + 8 + 4));
}

// A booking with one side empty is balanced by the collective account, and Sammelrest follows its
// balance: a debit of 500 leaves -500, a credit of 300 brings it to -200 and one of 200 to zero.
// All three count as bookings of the collective account.
void TestBuchen::sammelbuchung()
{
    buchungSetzen("19970315", "6000", "", 500);
    QCOMPARE(Buchen(+1), dmsOk);
    QCOMPARE(Sammelrest, -500.0);
    QVERIFY(!IstNull(Sammelrest));
    buchungSetzen("19970315", "", "1020", 300, {}, 2);
    QCOMPARE(Buchen(+1), dmsOk);
    QCOMPARE(Sammelrest, -200.0);
    buchungSetzen("19970315", "", "1020", 200, {}, 3);
    QCOMPARE(Buchen(+1), dmsOk);
    QVERIFY(IstNull(Sammelrest));
    auto s = stand();
    QVERIFY(IstNull(s["0"].saldo));
    QCOMPARE(s["0"].buchungen, 3);
    QCOMPARE(s["16000"].saldo, 500.0);
    QCOMPARE(s["11020"].saldo, 500.0);
    // Loading the table takes the remainder from the file.
    Sammelrest = 99;
    // The file holds zero at this point, so the 99 put in before would still be there if loading
    // left Sammelrest alone.
    KontenLaden('1');
    QVERIFY(IstNull(Sammelrest));
}

void TestBuchen::neuesKonto()
{
    buchungSetzen("19970315", "4711", "1020", 12.5);
    QCOMPARE(Buchen(+1), dmsOk);
    auto s = stand();
    QVERIFY(s.count("14711"));
    QCOMPARE(s["14711"].name, std::string("??????"));
    QCOMPARE(s["14711"].kategorie, '7');
    QCOMPARE(s["14711"].typ, '1');
    QCOMPARE(s["14711"].saldo, 12.5);
    QCOMPARE(s["14711"].buchungen, 1);
    QCOMPARE(s["11020"].saldo, 987.5);
    QVERIFY(KontoNachNummer("4711") > 0);
    // Both sides new: both made, the positions of the first one moved by the second.
    buchungSetzen("19970316", "9000", "0500", 1);
    // 0500 sorts before the other account numbers, so inserting it shifts the position already
    // found for 9000. That 1020 still holds 987.5 below shows that no amount landed on a
    // neighbour.
    QCOMPARE(Buchen(+1), dmsOk);
    s = stand();
    QCOMPARE(s["19000"].saldo, 1.0);
    QCOMPARE(s["10500"].saldo, -1.0);
    QCOMPARE(s["11020"].saldo, 987.5);
}

// Posts and takes back five kinds of booking, with input tax, output tax, and each side left to
// the collective account. No new accounts are used, so the file must end with the same records.
// Amounts such as 1234567.89 need not cancel to the last bit, which is why balances are compared
// through IstNull and only the counts exactly.
void TestBuchen::buchenUndZuruecknehmen()
{
    const auto vorher = DateiLesen(KtoDateiname);
    const auto kopfVorher = tMandant::Lesen(DateiLesen(ManDateiname).data());
    const struct {
        const char *soll, *haben;
        double betrag;
        const char* mwst;
    } faelle[] = {{"6000", "1020", 107.60, "V76"},
                  {"1020", "3000", 53.25, "U76"},
                  {"6100", "", 0.05, ""},
                  {"", "1020", 1234567.89, ""},
                  {"1170", "6000", 10, "V76"}};
    for (const auto& f : faelle) {
        buchungSetzen("19971231", f.soll, f.haben, f.betrag, f.mwst, 77);
        QCOMPARE(Buchen(+1), dmsOk);
        // The booking is still in the buffer from the posting, so it is not set again before it is
        // taken back.
        QCOMPARE(Buchen(-1), dmsOk);
    }
    auto s = stand();
    // Every balance and count as before (bit for bit where the arithmetic is exact).
    auto alt = [&] {
        // KontenLesen takes a file name, so the bytes kept from before go through a temporary file
        // to be read in the same way as the current state.
        Testordner o;
        DateiSchreiben(o.datei("alt.KT"), vorher);
        return KontenLesen(o.datei("alt.KT"));
    }();
    for (const auto& [schluessel, k] : alt) {
        QVERIFY2(IstNull(s[schluessel].saldo - k.saldo), schluessel.c_str());
        QCOMPARE(s[schluessel].buchungen, k.buchungen);
    }
    tMandant kopf = tMandant::Lesen(DateiLesen(ManDateiname).data());
    QCOMPARE(kopf.Buchungsanzahl, kopfVorher.Buchungsanzahl);
    // Taking a booking back lowers the count of bookings in the header, but neither the highest
    // number nor the latest date goes back.
    QCOMPARE(kopf.Buchungsnummer, 77);             // stays raised
    QCOMPARE(kopf.Buchungsdatum, 729025.0 + 364);  // 31.12.1997
}

// Account 8000 starts with category '8', and posting to it turns this into '7' on disk. The
// categories of the other accounts stay as they were.
void TestBuchen::kategorieUndTyp()
{
    buchungSetzen("19970315", "8000", "1020", 5);
    QCOMPARE(Buchen(+1), dmsOk);
    auto s = stand();
    QCOMPARE(s["18000"].kategorie, '7');
    QCOMPARE(s["11020"].kategorie, '1');
    QCOMPARE(s["16000"].kategorie, '3');
}

void TestBuchen::kopfdatumSechsstellig()
{
    MandantSchliessen();
    TestKunde k = kunde();
    // The one booking with a six-digit date makes the journal a six-digit one, and opening the
    // client sets Datumsbreite from it.
    k.buchungen = {{"970101", "6000", "1020", 1, "", "alt", 1}};
    QVERIFY(KundeOeffnen(*ordner, k, {}, "Sechs"));
    QCOMPARE(Datumsbreite, 6);
    KontenLaden('1');
    buchungSetzen("970315", "6000", "1020", 1, {}, 2);
    QCOMPARE(Buchen(+1), dmsOk);
    QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsdatum, 729025.0 + 31 + 28 + 14);
    buchungSetzen("010102", "6000", "1020", 1, {}, 3);  // 2 January 2001
    QCOMPARE(Buchen(+1), dmsOk);
    // 730485 is 31 December 2000, so two days more are 2 January 2001: the year 01 is read as
    // 2001, while 97 above is read as 1997.
    QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsdatum, 730485.0 + 2);
    buchungSetzen("991399", "6000", "1020", 1, {}, 4);  // no date: the header keeps its date
    QCOMPARE(Buchen(+1), dmsOk);
    QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsdatum, 730485.0 + 2);
}

void TestBuchen::buchenBeiJedemFehler_data()
{
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("haben");
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QString>("mwst");
    QTest::addColumn<int>("vorzeichen");
    QTest::addColumn<Fehlerart>("art");
    const struct {
        const char *name, *soll, *haben;
        double betrag;
        const char* mwst;
        int vorzeichen;
    } faelle[] = {
        {"ohne MWST", "6100", "1020", 99.95, "", +1},
        {"Vorsteuer", "6000", "1020", 107.60, "V76", +1},
        {"Umsatzsteuer", "1020", "3000", 2152.00, "U76", +1},
        {"Sammelkonto", "6000", "", 500, "", +1},
        {"neues Konto mit Vorsteuer", "4711", "1020", 53.80, "V76", +1},
        {"beide Konten neu", "9000", "0500", 12, "", +1},
        {"zurücknehmen mit Umsatzsteuer", "1020", "3000", 107.60, "U76", -1},
    };
    // Every kind of booking is crossed with every kind of fault, because each takes its own path
    // through the files: a new account, for example, inserts records before any balance is
    // written.
    for (const auto& f : faelle)
        for (const auto& a : Fehlerarten)
            QTest::addRow("%s, %s", f.name, a.name) << f.soll << f.haben << f.betrag << f.mwst << f.vorzeichen << a.art;
}

// Checks that a posting is done wholly or not at all. Run n lets the n-th system call of the
// chosen kind fail, and n grows until a run ends with no fault set off. If a posting made 12 such
// calls, runs 1 to 12 would each fail at another one and run 13 would go through. After each run
// the files must equal either the state before or the finished posting.
void TestBuchen::buchenBeiJedemFehler()
{
    QFETCH(QString, soll);
    QFETCH(QString, haben);
    QFETCH(double, betrag);
    QFETCH(QString, mwst);
    QFETCH(int, vorzeichen);
    QFETCH(Fehlerart, art);
    auto setzen = [&] {
        buchungSetzen("19970315", soll.toStdString(), haben.toStdString(), betrag, mwst.toStdString(), 7);
    };
    // Taking back needs the booking posted first.
    if (vorzeichen < 0) {
        setzen();
        QCOMPARE(Buchen(+1), dmsOk);
    }
    // Read after the booking to be taken back has been posted, so in that row the state before
    // already contains it.
    const Mandantdateien vorher = DateienLesen();
    const double sammelrestVorher = Sammelrest;
    // The files as the posting leaves them when nothing fails.
    setzen();
    QCOMPARE(Buchen(vorzeichen), dmsOk);
    const Mandantdateien gebucht = DateienLesen();
    // If the posting changed nothing, the state before and the finished one would be the same and
    // the comparisons in the loop would prove nothing.
    QVERIFY(!Unterschiede(gebucht, vorher).isEmpty());

    bool ohneFehler = false;
    // The limit only keeps the loop from running for ever. The check after the loop makes sure
    // that it ended with an undisturbed run and not at the limit.
    for (int n = 1; !ohneFehler && n < 500; ++n) {
        dateienZurueck(vorher);
        setzen();
        int16_t r;
        {
            // sys lives only around Buchen. The checks below read files themselves, and their
            // calls must neither be counted nor fail.
            Systemaufrufe sys;
            sys.fehlerSetzen(art, n);
            r = Buchen(vorzeichen);
            ohneFehler = !sys.fehlerAusgeloest;
        }
        const QString beiFehler = QStringLiteral("Fehler bei Aufruf %1").arg(n);
        if (ohneFehler)
            QCOMPARE(r, dmsOk);
        if (r == dmsOk) {
            // Without a fault, or one that cost nothing (a read behind
            // the last record, which is where a walk through a file ends).
            QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                     qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), gebucht)));
            continue;
        }
        // Reported, and nothing of the posting is left: the balances still
        // match the journal, which does not hold the booking.
        QVERIFY2(Unterschiede(DateienLesen(), vorher).isEmpty(),
                 qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), vorher)));
        QVERIFY2(r == dmsFehlerLesen || r == dmsFehlerSchreiben, qPrintable(beiFehler + ": " + QString::number(r)));
        QCOMPARE(DmsFehler, r);
        // The header buffer and the collective remainder live in memory, where putting the files
        // back does not reach them; Buchen has to restore them itself when it fails.
        QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsanzahl, tMandant::Lesen(vorher.ma.data()).Buchungsanzahl);
        QCOMPARE(Sammelrest, sammelrestVorher);
        // The table and the header buffer fit the files: posting again
        // without a fault gives the files of an undisturbed posting.
        setzen();
        QCOMPARE(Buchen(vorzeichen), dmsOk);
        QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                 qPrintable(beiFehler + ", danach: " + Unterschiede(DateienLesen(), gebucht)));
    }
    QVERIFY(ohneFehler);
}

// Two ways to the same balances: one client is posted booking by booking, the other gets the same
// journal with wrong balances and counts and is recalculated. The journal covers tax of both
// kinds, the collective account, an unknown account, an unknown code and a booking marked as not
// yet posted.
void TestBuchen::neuBerechnenWieEinzelnGebucht()
{
    const std::vector<TestBuchung> buchungen = {
        {"19970105", "6000", "1020", 107.60, "V76", "Material", 1},
        {"19970110", "1020", "3000", 2152.00, "U76", "Verkauf", 2},
        {"19970111", "6000", "", 500, "", "Sammel", 3},
        {"19970111", "", "1020", 300, "", "Sammel", 4},
        {"19970111", "", "1020", 200, "", "Sammel", 5},
        {"19970112", "4711", "1020", 12.35, "", "neues Konto", 6},
        {"19970113", "6100", "1020", 99.95, "X1", "unbekannter Code", 7},
        {"19970114", "8000", "1020", 1, "", "Reserve", 8},
        {"19970115", "6000", "1020", 1000, "", "vorgemerkt, nicht gebucht", 9, 1},
        {"19970116", "1020", "3000", 0.15, "U76", "klein", 10},
    };
    // One client posted booking by booking ...
    TestKunde einzeln = kunde();
    MandantSchliessen();
    QVERIFY(KundeOeffnen(*ordner, einzeln, {}, "Einzeln"));
    KontenLaden('1');
    for (const auto& b : buchungen) {
        // The marked booking is left out here by hand, and recalculation has to pass over it on
        // its own. That is why the header shows 9 bookings of 10 further down.
        if (b.flag != 0)
            continue;
        buchungSetzen(b.datum, b.soll, b.haben, b.betrag, b.mwst, b.nummer);
        QCOMPARE(Buchen(+1), dmsOk);
    }
    auto erwartet = stand();
    const auto kopfErwartet = tMandant::Lesen(ManPuffer);
    MandantSchliessen();

    // ... and one with the same journal, but balances and counts altered by hand.
    TestKunde verdorben = kunde();
    verdorben.buchungen = buchungen;
    for (auto& k : verdorben.konten) {
        // Recalculation has to start from the opening balances and the journal; anything it took
        // over from the stored balances or counts would show up in the comparison.
        k.saldo += 4711.11;
        k.buchungen = 42;
    }
    verdorben.konten.push_back({"4711", '7', '1', "", "??????", "", 0, 3});
    verdorben.sammelsaldo = 17;
    QVERIFY(KundeOeffnen(*ordner, verdorben, {}, "Verdorben"));
    Protokollanzeige anzeige;
    QCOMPARE(NeuBerechnen(), dmsOk);
    QCOMPARE(anzeige.aufrufe,
             QStringList({"Starten Neu Berechnen 10 0", "Status Konten laden", "Status Konten initialisieren",
                          "Status Journal berechnen", "Fertig Neuberechnung beendet"}));
    QCOMPARE(anzeige.setzen, 9);

    auto ist = stand();
    erwartet.erase("14711");          // made by posting in the one, already there in the other
    // Posting alone adds to the opening 30 and gives 129.95. Recalculation drops the opening
    // balance of an expense account and comes to 0 + 99.95.
    erwartet["16100"].saldo = 99.95;  // an expense account starts the year at 0
    for (const auto& [schluessel, k] : erwartet) {
        // Compared with ==, not through IstNull: both clients add the same amounts in the same
        // order, so even the rounding in the last bits has to agree.
        QVERIFY2(ist[schluessel].saldo == k.saldo, schluessel.c_str());
        QCOMPARE(ist[schluessel].buchungen, k.buchungen);
    }
    QCOMPARE(ist["14711"].saldo, 12.35);
    QCOMPARE(ist["16100"].bestand, 0.0);     // expense account: opening balance dropped
    QCOMPARE(ist["11020"].bestand, 1000.0);  // balance-sheet account keeps it
    tMandant kopf = tMandant::Lesen(DateiLesen(ManDateiname).data());
    QCOMPARE(kopf.Buchungsanzahl, 9);
    QCOMPARE(kopf.Buchungsnummer, 10);
    QCOMPARE(kopf.Buchungsdatum, kopfErwartet.Buchungsdatum);
    // The altered 17 is gone: the remainder is built anew from the three collective bookings, 500
    // - 300 - 200 = 0.
    QVERIFY(IstNull(Sammelrest));
}

void TestBuchen::neuBerechnenLeeresJournal()
{
    MandantSchliessen();
    TestKunde k = kunde();
    for (auto& konto : k.konten) {
        konto.saldo = 123;
        konto.buchungen = 5;
    }
    QVERIFY(KundeOeffnen(*ordner, k, {}, "Leer"));
    QCOMPARE(NeuBerechnen(), dmsOk);
    for (const auto& [schluessel, konto] : stand()) {
        if (schluessel[0] == 'M')
            continue;
        // Compared with the opening balance in the file and not with the one in kunde(), since
        // recalculation sets that of the expense account 6100 from 30 to 0.
        QCOMPARE(konto.saldo, konto.bestand);
        QCOMPARE(konto.buchungen, 0);
    }
    QCOMPARE(stand()["11020"].saldo, 1000.0);
    QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsdatum, 729025.0);
}

void TestBuchen::neuBerechnenBeiJedemFehler_data()
{
    QTest::addColumn<Fehlerart>("art");
    for (const auto& a : Fehlerarten)
        QTest::newRow(a.name) << a.art;
}

// The same scheme as buchenBeiJedemFehler, with a fault at each call in turn, but for the whole
// recalculation. It also checks what the user gets to see: the last step of the progress display
// and the text of the error box.
void TestBuchen::neuBerechnenBeiJedemFehler()
{
    QFETCH(Fehlerart, art);
    // Balances and counts altered by hand, a journal with and without VAT,
    // a collective booking, and an account that recalculation must create.
    MandantSchliessen();
    TestKunde k = kunde();
    for (auto& konto : k.konten) {
        konto.saldo += 4711.11;
        konto.buchungen = 42;
    }
    k.sammelsaldo = 17;
    k.buchungen = {
        {"19970105", "6000", "1020", 107.60, "V76", "Material", 1},
        {"19970110", "1020", "3000", 2152.00, "U76", "Verkauf", 2},
        {"19970111", "6000", "", 500, "", "Sammel", 3},
        {"19970111", "", "1020", 500, "", "Sammel", 4},
        {"19970112", "4711", "1020", 12.35, "", "neues Konto", 5},
        {"19970113", "6100", "1020", 99.95, "", "ohne MWST", 6},
    };
    QVERIFY(KundeOeffnen(*ordner, k, {}, "Fehler"));
    const Mandantdateien vorher = DateienLesen();
    QCOMPARE(NeuBerechnen(), dmsOk);
    const Mandantdateien berechnet = DateienLesen();
    QCOMPARE(KontenLesen(KtoDateiname)["14711"].saldo, 12.35);
    // Five of the six bookings touch 1020; the collective debit does not. With the 12.35 above,
    // this makes sure that the reference itself is right before every run is measured against it.
    QCOMPARE(KontenLesen(KtoDateiname)["11020"].buchungen, 5);

    bool ohneFehler = false;
    for (int n = 1; !ohneFehler && n < 2000; ++n) {
        dateienZurueck(vorher);
        Protokollanzeige anzeige;
        int16_t r;
        {
            Systemaufrufe sys;
            sys.fehlerSetzen(art, n);
            r = NeuBerechnen();
            ohneFehler = !sys.fehlerAusgeloest;
        }
        const QString beiFehler = QStringLiteral("Fehler bei Aufruf %1").arg(n);
        if (ohneFehler)
            QCOMPARE(r, dmsOk);
        if (r == dmsOk) {
            // Without a fault, or one that cost nothing (a read behind
            // the last record).
            QVERIFY2(Unterschiede(DateienLesen(), berechnet).isEmpty(),
                     qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), berechnet)));
            QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Fertig Neuberechnung beendet"));
            continue;
        }
        // It stops with the error, says so, and leaves no wrong balance:
        // the files are as they were. Only a failing read of the table
        // after the new balances are all written finds them written.
        const bool wieVorher = Unterschiede(DateienLesen(), vorher).isEmpty();
        // Writing faults must always leave the old files. A failing read may also find the new
        // ones complete, but a mixture of old and new balances is never accepted.
        const bool fertig = art == Fehlerart::Lesen && Unterschiede(DateienLesen(), berechnet).isEmpty();
        QVERIFY2(wieVorher || fertig, qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), vorher)));
        QVERIFY2(r == dmsFehlerLesen || r == dmsFehlerSchreiben, qPrintable(beiFehler + ": " + QString::number(r)));
        QCOMPARE(DmsFehler, r);
        QCOMPARE(anzeige.aufrufe.last(), QStringLiteral("Schliessen"));
        DmsMelden();
        const QString box = QString::fromStdString(boxen->gezeigt.back());
        if (r == dmsFehlerLesen) {
            QCOMPARE(box,
                     QStringLiteral("Fehler: Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)"));
        } else {
            // The disk is full (the failing write says ENOSPC): said with
            // the file that could not be written.
            QVERIFY2(box.startsWith(QStringLiteral("Fehler: Auf dem Datenträger ist kein Platz mehr: Die Datei \"") +
                                    QString::fromStdString(ordner->datei("Fehler."))),
                     qPrintable(box));
            // The file extension between the two checked parts depends on which file the failing
            // write belonged to, so the start and the end of the text are compared separately.
            QVERIFY2(
                box.endsWith(QStringLiteral("\" konnte nicht geschrieben werden. (DMS: 05, Fehler beim Schreiben)")),
                qPrintable(box));
        }
        // Emptied so that the box of this run cannot be taken for one of the next.
        boxen->gezeigt.clear();
        // What stays in memory fits the files: another run gives the result.
        QCOMPARE(NeuBerechnen(), dmsOk);
        QVERIFY2(Unterschiede(DateienLesen(), berechnet).isEmpty(),
                 qPrintable(beiFehler + ", danach: " + Unterschiede(DateienLesen(), berechnet)));
    }
    QVERIFY(ohneFehler);
}

// Sums three accounts into the global totals, which is why they are cleared first. Debit balances
// add to Soll, and credit balances add to Haben without their sign: 1000 + 30 = 1030 against 50
// gives a Total of 980. Account 6100 has no third amount in kunde(), so cBetrVJ->Soll stays at
// 1000.
void TestBuchen::betraegeSammeln()
{
    BetraegeNullen();
    for (const char* nummer : {"1020", "2200", "6100"}) {
        // KontoLaden puts the account into slot 1, and BetraegeSammeln adds up whatever that slot
        // holds.
        QVERIFY(KontoLaden(1, nummer) > 0);
        BetraegeSammeln(1);
    }
    QCOMPARE(cBetrE->Soll, 1030.0);
    QCOMPARE(cBetrE->Haben, 50.0);
    QCOMPARE(cBetrE->Total, 980.0);
    QCOMPARE(cBetrag->Total, 980.0);
    QCOMPARE(cBetrVJ->Soll, 1000.0);
    QCOMPARE(cBetrVJ->Haben, 50.0);
    QCOMPARE(cBetrB->Total, 0.0);
    BetraegeNullen();
    QCOMPARE(cBetrE->Total, 0.0);
    QCOMPARE(cBetrag->Soll, 0.0);
}

void TestBuchen::demoMandant()
{
    MandantSchliessen();
    tDemoVorgaben v;
    v.buchungen = 600;
    v.konten = 80;
    v.jahr = 2026;
    QCOMPARE(DemoAnlegen(ordner->datei("demo"), v), std::string());
    MandantSchliessen();
    Basisname = ordner->datei("demo/Demo.MA");
    QVERIFY(MandantOeffnen());
    const auto kt = DateiLesen(KtoDateiname);
    const auto jo = DateiLesen(JouDateiname);
    QCOMPARE(jo.size(), size_t(600 * 172));
    KontenLaden('1');
    QVERIFY(Kontentabelle.Anzahl >= 60);
    QCOMPARE(Kontentabelle.MwstListe.size(), size_t(4));
    // The books balance, the collective account is settled, and
    // recalculating changes nothing: every booking was posted.
    double summe = 0;
    int mitMwst = 0;
    // Every amount stands once in debit and once in credit, so all accounts, the collective one
    // included, add up to zero. VAT records carry no balance and are left out.
    for (const auto& [schluessel, k] : stand())
        if (schluessel[0] != 'M')
            summe += k.saldo;
    for (size_t i = 0; i < jo.size(); i += 172)
        if (jo[i + 102] != 0)
            ++mitMwst;
    QVERIFY(IstNull(summe));
    QVERIFY(IstNull(Sammelrest));
    // Between a tenth and two fifths of the 600 bookings carry a VAT code.
    QVERIFY(mitMwst > 60 && mitMwst < 240);
    // The header's counters go on after the numbers the bookings use, so
    // that the first new booking gets unused ones.
    int32_t hoechsteNummer = 0, hoechsterBeleg = 0;
    for (size_t i = 0; i < jo.size(); i += 172) {
        tBuchung b = tBuchung::Lesen(jo.data() + i);
        hoechsteNummer = std::max(hoechsteNummer, b.Nummer);
        hoechsterBeleg = std::max(hoechsterBeleg, int32_t(std::atoi(b.Beleg.c_str())));
    }
    QCOMPARE(hoechsterBeleg, 600);
    const tMandant kopf = tMandant::Lesen(DateiLesen(ManDateiname).data());
    // The two counters differ: Belegnummer holds the next free number, 601 after 600 vouchers,
    // while Buchungsnummer holds the last one used.
    QCOMPARE(kopf.Belegnummer, hoechsterBeleg + 1);
    QCOMPARE(kopf.Buchungsnummer, hoechsteNummer);
    QCOMPARE(NeuBerechnen(), dmsOk);
    QCOMPARE(DateiLesen(KtoDateiname), kt);
    QCOMPARE(tMandant::Lesen(ManPuffer).Buchungsanzahl, 600);
}

// The demo looks like the books of a Swiss firm on the day it is made: the
// VAT rates of its year, a cash account that never runs below zero, names
// that fit their fields, bookings up to today at the latest, each stamped
// as typed on its day; and the same day makes the same files.
void TestBuchen::demoWieImBetrieb_data()
{
    QTest::addColumn<double>("heute");
    QTest::addColumn<int>("jahr");  // 0: the current year
    QTest::addColumn<QList<double>>("saetze");
    QTest::addColumn<double>("letzterTag");  // of the bookings
    // The fraction of a day number is the time of day, so 0.4 added to it is 09:36. A past year is
    // filled up to 31 December, the current one only up to today; on New Year's Day all bookings
    // therefore fall on a single day.
    const double juni = DatumKodieren(2027, 6, 15);
    QTest::newRow("laufendes Jahr") << juni + 0.4 << 0 << QList<double>{8.1, 8.1, 3.8, 2.6} << juni;
    QTest::newRow("Jahr 2020") << juni + 0.4 << 2020 << QList<double>{7.7, 7.7, 3.7, 2.5}
                               << DatumKodieren(2020, 12, 31);
    QTest::newRow("Neujahr") << DatumKodieren(2027, 1, 1) + 0.3 << 0 << QList<double>{8.1, 8.1, 3.8, 2.6}
                             << DatumKodieren(2027, 1, 1);
}

void TestBuchen::demoWieImBetrieb()
{
    QFETCH(double, heute);
    QFETCH(int, jahr);
    QFETCH(QList<double>, saetze);
    QFETCH(double, letzterTag);
    MandantSchliessen();
    HeuteSetzen(heute);
    tDemoVorgaben v;
    v.jahr = jahr;
    QCOMPARE(DemoAnlegen(ordner->datei("a"), v), std::string());
    MandantSchliessen();
    QCOMPARE(DemoAnlegen(ordner->datei("b"), v), std::string());
    MandantSchliessen();
    // Ends the fixed date as soon as both demos are made, before the comparisons below can leave
    // the test.
    HeuteSetzen(0);
    for (const char* e : {"MA", "KT", "JO"})
        QVERIFY2(DateiLesen(ordner->datei(std::string("a/Demo.") + e)) ==
                     DateiLesen(ordner->datei(std::string("b/Demo.") + e)),
                 e);

    const std::vector<uint8_t> kt = DateiLesen(ordner->datei("a/Demo.KT"));
    QList<double> gefunden;
    double kasse = 0;
    // Accounts and VAT records share one file and one record length, and the first byte tells them
    // apart. The fields are read at their offsets, without opening the client.
    for (size_t i = 0; i < kt.size(); i += tKonto::Laenge) {
        const uint8_t* k = kt.data() + i;
        if (k[0] == 'M') {
            gefunden << satz::leseF64(k + feld::mwst::Satz);
            continue;
        }
        // A name line that fills its 25 characters was cut, unless it is
        // broken with "-" and goes on in the second line.
        const std::string name1 = satz::leseText(k + feld::konto::Bezeichnung1, feld::konto::BezeichnungLaenge);
        const std::string name2 = satz::leseText(k + feld::konto::Bezeichnung2, feld::konto::BezeichnungLaenge);
        QVERIFY2(name1.size() < 25 || (name1.back() == '-' && !name2.empty()), name1.c_str());
        QVERIFY2(name2.size() < 25, name2.c_str());
        if (satz::leseText(k + feld::konto::Nummer, feld::konto::NummerLaenge) == "1000")
            kasse = satz::leseF64(k + feld::konto::Bestand);
    }
    // Sorted from high to low, so that the order of the VAT codes in the file does not matter.
    std::sort(gefunden.begin(), gefunden.end(), std::greater<>());
    QCOMPARE(gefunden, saetze);

    const tMandant kopf = tMandant::Lesen(DateiLesen(ordner->datei("a/Demo.MA")).data());
    const std::vector<uint8_t> jo = DateiLesen(ordner->datei("a/Demo.JO"));
    // v.buchungen is not set in this test, so 400 is the default number of bookings.
    QCOMPARE(jo.size(), size_t(400 * tBuchung::Laenge));
    double vorher = 0, letztes = 0;
    for (size_t i = 0; i < jo.size(); i += tBuchung::Laenge) {
        const tBuchung b = tBuchung::Lesen(jo.data() + i);
        const double datum = SchluesselDatum(b.Datum);
        const QString wo = QStringLiteral("Buchung %1 vom %2").arg(b.Nummer).arg(QString::fromStdString(b.Datum));
        QVERIFY2(datum >= kopf.Eroeffnungsdatum && datum <= letzterTag, qPrintable(wo));
        QVERIFY2(std::floor(b.Zeitstempel) == datum, qPrintable(wo));
        // The part of the stamp after the day, times 24, is the hour: .5 would be 12 o'clock. The
        // bookings must be stamped from 8 up to, but not including, 18 o'clock.
        const double stunde = (b.Zeitstempel - datum) * 24;
        QVERIFY2(stunde >= 8 && stunde < 18, qPrintable(wo));
        QVERIFY2(b.Zeitstempel >= vorher, qPrintable(wo));
        vorher = b.Zeitstempel;
        letztes = datum;
        // Starts from the opening balance read above and follows the journal in its own order, so
        // the cash account is checked after each booking and not just at the end.
        kasse += (b.Soll == "1000" ? b.Betrag : 0) - (b.Haben == "1000" ? b.Betrag : 0);
        QVERIFY2(kasse >= 0, qPrintable(wo + QStringLiteral(": Kasse %1").arg(kasse)));
    }
    // The bookings reach their last day.
    QCOMPARE(letztes, letzterTag);
}

void TestBuchen::demoOrdnerMitEltern()
{
    MandantSchliessen();
    tDemoVorgaben v;
    v.buchungen = 20;
    // A fresh account: neither the folder nor the ones above it exist.
    const std::string tief = ordner->datei("heim/.local/share/fibu/Demo");
    QCOMPARE(DemoAnlegen(tief, v), std::string());
    MandantSchliessen();
    QCOMPARE(DateiLesen(tief + "/Demo.JO").size(), size_t(20 * 172));
    // Twenty bookings use the vouchers 1 to 20, and the header names the next one.
    QCOMPARE(tMandant::Lesen(DateiLesen(tief + "/Demo.MA").data()).Belegnummer, 21);
    // A file where a folder must go cannot become one.
    DateiSchreiben(ordner->datei("datei"), {1, 2, 3});
    const std::string versperrt = ordner->datei("datei/Demo");
    QCOMPARE(DemoAnlegen(versperrt, v), "Der Ordner \"" + versperrt + "\" kann nicht angelegt werden.");
    QVERIFY(!MandantOffen());
}

void TestBuchen::befehlszeile()
{
    MandantSchliessen();
    // A client whose balances were altered by hand, with a password.
    TestKunde k = kunde();
    k.buchungen = {{"19970105", "6000", "1020", 107.60, "V76", "Material", 1}};
    for (auto& konto : k.konten)
        konto.saldo = -1;
    // Only builds the files. The client stays closed in this process, because the program started
    // below opens it itself.
    const std::string ma = KundeBauen(*ordner, "Kommando", k);
    KopfAendern(ma, [](tMandant& m) { QVERIFY(KennwortSetzen(m, "geheim")); });
    // Runs the program with the given input and returns its exit code. -99 stands for a run that
    // did not end within a minute and -98 for a crash; both lie apart from the codes 0, 1 and 2
    // expected below.
    auto lauf = [](const QStringList& argumente, const QByteArray& eingabe, QByteArray* fehler = nullptr) {
        QProcess p;
        p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
        p.write(eingabe);
        // Ends the input. A program that asks for more lines than were given then meets the end of
        // its input instead of waiting until the time runs out.
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -99;
        if (fehler)
            *fehler = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -98;
    };
    const QString datei = QString::fromStdString(ma);
    QByteArray fehler;
    QCOMPARE(lauf({"--neu-berechnen", datei}, "falsch\nauch falsch\nimmer noch\n", &fehler), 1);
    QVERIFY2(fehler.contains("Passwort falsch!"), fehler.constData());
    // The altered balance is still there, so three wrong passwords ended the run before anything
    // was recalculated.
    QCOMPARE(KontenLesen(ordner->datei("Kommando.KT"))["11020"].saldo, -1.0);

    QCOMPARE(lauf({"--neu-berechnen", datei}, "geheim\n", &fehler), 0);
    auto s = KontenLesen(ordner->datei("Kommando.KT"));
    QCOMPARE(Runden(s["11020"].saldo, 0.01), 892.40);
    QCOMPARE(Runden(s["16000"].saldo, 0.01), 100.00);
    QCOMPARE(Runden(s["11170"].saldo, 0.01), 7.60);
    QCOMPARE(s["16100"].saldo, 0.0);

    QCOMPARE(lauf({"--neu-berechnen", QString::fromStdString(ordner->datei("Fehlt.MA"))}, "", &fehler), 1);
    QVERIFY2(fehler.contains("existiert nicht"), fehler.constData());
    QCOMPARE(lauf({"--help"}, ""), 0);
    // Mistakes in the command line itself, such as an unknown option or a count that is no number,
    // give 2; a command that was understood but could not be carried out gives 1.
    QCOMPARE(lauf({"--unbekannt"}, "", &fehler), 2);
    QVERIFY(fehler.contains("fibu --help"));
    QCOMPARE(lauf({"--demo", QString::fromStdString(ordner->datei("d")), "--buchungen", "x"}, "", &fehler), 2);
    QCOMPARE(lauf({"--demo", QString::fromStdString(ordner->datei("d")), "--buchungen", "50"}, "", &fehler), 0);
    QCOMPARE(DateiLesen(ordner->datei("d/Demo.JO")).size(), size_t(50 * 172));
    // Into a folder whose parents are missing, as tools/starten.sh asks on
    // a fresh account.
    QCOMPARE(lauf({"--demo", QString::fromStdString(ordner->datei("neu/.local/share/fibu/Demo")), "--buchungen", "5"},
                  "", &fehler),
             0);
    QCOMPARE(DateiLesen(ordner->datei("neu/.local/share/fibu/Demo/Demo.JO")).size(), size_t(5 * 172));
    // Demo.MA is a file made by the demo run above, so no folder can be created beneath it.
    QCOMPARE(lauf({"--demo", QString::fromStdString(ordner->datei("d/Demo.MA/x"))}, "", &fehler), 1);
    QVERIFY2(fehler.contains("kann nicht angelegt werden."), fehler.constData());
}

// Runs without an application object. The tests need no event loop: QProcess is used only with its
// waiting calls.
QTEST_APPLESS_MAIN(TestBuchen)
#include "tst_buchen.moc"
