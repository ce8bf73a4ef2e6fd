// The client master's rules and the re-opening of the books, without a
// window: a new client made from the master data (its three files byte by
// byte), the header of an open client with its password kept, removed or
// replaced, the answer that confirms, "Buchhaltung löschen", and a new
// year opened, also under every failing read and write.
#include <QFile>
#include <QTest>

#include <cstring>
#include <functional>

#include "Kernhilfen.h"
#include "Stammhilfen.h"
#include "client/Mandant.h"
#include "common/Datum.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Neueroeffnung.h"
#include "masterdata/Stammdaten.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

using namespace stammtest;

namespace {

tMandantEingabe eingabe()
{
    tMandantEingabe e;
    e.Name = "M\xfcller Holzbau GmbH";
    e.Ort = "3600 Thun";
    e.Eroeffnungsdatum = DatumKodieren(1997, 1, 1);
    e.Belegnummer = 100;
    return e;
}

double f64(const std::vector<uint8_t>& b, size_t off)
{
    double d;
    std::memcpy(&d, b.data() + off, 8);
    return d;
}

}  // namespace

class TestMandantdaten : public QObject, private Testplatz {
    Q_OBJECT

private:
    // The client of jahresKunde(), opened; budgets to be moved on account 1000.
    std::string oeffnen()
    {
        TestKunde k = jahresKunde();
        k.konten[0].budget = 1000;
        k.konten[0].budgetZukunft = 1200;
        if (!KundeOeffnen(*ordner, k, {}, "Jahr"))
            QTest::qFail("Der Mandant lässt sich nicht öffnen.", __FILE__, __LINE__);
        return Basisname;
    }

    bool eroeffnen()
    {
        return BuchhaltungNeuEroeffnen(DatumKodieren(1998, 1, 1), DatumKodieren(1998, 12, 31), 1) == dmsOk;
    }

private slots:
    void init() { anlegen(); }
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void neuerMandant();
    void neuerMandantMitKennwort();
    void neuerMandantOhneDatei();
    void stammdatenBearbeiten_data();
    void stammdatenBearbeiten();
    void kopfBeimSchreibfehler();
    void kennwortWiederholt_data();
    void kennwortWiederholt();
    void jaEingegeben_data();
    void jaEingegeben();
    void mandantLoeschen();
    void mandantLoeschenOhneKontodatei();
    void vorschlagNeueroeffnung_data();
    void vorschlagNeueroeffnung();
    void neuEroeffnen();
    void neuEroeffnenBeiJedemLesefehler();
    void neuEroeffnenBeiJedemSchreibfehler();
};

void TestMandantdaten::neuerMandant()
{
    Basisname = ordner->datei("Neu.MA");
    QCOMPARE(MandantStammSpeichern(eingabe()), dmsOk);
    QVERIFY(MandantOffen());
    QVERIFY(KtoDatei[KtoHaupt].Offen && JouDatei[JouHaupt].Offen);
    // The files, byte by byte: the collective account, an empty journal,
    // the header with the latest-booking date equal to the opening date.
    QCOMPARE(DateiLesen(ordner->datei("Neu.KT")), SammelkontoBytes());
    QCOMPARE(DateiLesen(ordner->datei("Neu.JO")).size(), size_t(0));
    Bytes kopf(240);
    kopf.i16(2, 3).text(4, "M\xfcller Holzbau GmbH").text(35, "3600 Thun").f64(74, 729025.0).f64(90, 729025.0);
    kopf.i32(118, 100);
    QCOMPARE(DateiLesen(ordner->datei("Neu.MA")), kopf.b);
}

void TestMandantdaten::neuerMandantMitKennwort()
{
    // A new client always takes the password, hashed; and the hidden fields.
    Basisname = ordner->datei("Neu.MA");
    tMandantEingabe e = eingabe();
    e.Kennwort = "Sesam";
    e.Eroeffnungsdatum = DatumKodieren(1997, 4, 1);
    e.Abschlussdatum = DatumKodieren(1998, 3, 31);
    e.Rundung = 5;
    e.MwstPflichtig = true;
    e.VorjahrAlsBestand = true;
    QCOMPARE(MandantStammSpeichern(e), dmsOk);
    const tMandant m = tMandant::Lesen(DateiLesen(ordner->datei("Neu.MA")).data());
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(1));
    QVERIFY(KennwortPruefen(m, "Sesam", Verschluesselungsschluessel()));
    QVERIFY(!KennwortPruefen(m, "sesam", Verschluesselungsschluessel()));
    QCOMPARE(m.Passwortfeld, (std::array<uint8_t, 12>{}));
    QCOMPARE(m.Eroeffnungsdatum, DatumKodieren(1997, 4, 1));
    QCOMPARE(m.Buchungsdatum, DatumKodieren(1997, 4, 1));
    QCOMPARE(m.Abschlussdatum, DatumKodieren(1998, 3, 31));
    QCOMPARE(m.Rundung, int16_t(5));
    QCOMPARE(m.MwstPflichtig, int16_t(1));
    QCOMPARE(m.VorjahrAlsBestand, int16_t(1));
}

void TestMandantdaten::neuerMandantOhneDatei()
{
    // The account file cannot be made: the record file manager's code, and
    // no client is open.
    Basisname = ordner->datei("Neu.MA");
    Systemaufrufe s;
    s.openVerweigert = ordner->datei("Neu.KT");
    const int16_t r = MandantStammSpeichern(eingabe());
    QVERIFY2(r != dmsOk && r < stammNichtLoeschbar, qPrintable(QString::number(r)));
    QCOMPARE(DmsFehler, r);
    QVERIFY(!MandantOffen());
    QVERIFY(!KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen);
    QVERIFY(!QFile::exists(QString::fromStdString(ordner->datei("Neu.KT"))));
}

void TestMandantdaten::stammdatenBearbeiten_data()
{
    QTest::addColumn<bool>("geaendert");  // the password field was changed
    QTest::addColumn<QString>("passwort");
    QTest::addColumn<QString>("gilt");  // the password afterwards, "-" for none
    QTest::newRow("unverändert") << false << ""
                                 << "alt";
    QTest::newRow("geleert") << true << ""
                             << "-";
    QTest::newRow("neu") << true << "Neu123"
                         << "Neu123";
}

void TestMandantdaten::stammdatenBearbeiten()
{
    QFETCH(bool, geaendert);
    QFETCH(QString, passwort);
    QFETCH(QString, gilt);
    MandantSchliessen();
    const std::string ma = KundeBauen(*ordner, "Stamm", jahresKunde());
    KopfAendern(ma, [](tMandant& m) {
        KennwortSetzen(m, "alt");
        m.Belegnummer = 17;
        m.Buchungsdatum = DatumKodieren(1997, 1, 11);
    });
    const tMandant vorher = tMandant::Lesen(DateiLesen(ma).data());
    Basisname = ma;
    // The password of an open client is checked on opening.
    struct : MandantFenster {
        bool PasswortAbfragen(std::string& eingabe) override
        {
            eingabe = "alt";
            return true;
        }
        void MandantNeuAnlegen() override {}
    } fenster;
    MandantFensterSetzen(&fenster);
    const bool offen = MandantOeffnen();
    MandantFensterSetzen(nullptr);
    QVERIFY(offen);

    tMandantEingabe e;
    e.Name = "Alt & Co";
    e.Ort = "8000 Z\xfcrich";
    e.KennwortGeaendert = geaendert;
    e.Kennwort = passwort.toStdString();
    e.Eroeffnungsdatum = vorher.Eroeffnungsdatum;
    e.Abschlussdatum = DatumKodieren(1997, 12, 31);
    e.Belegnummer = 18;
    e.Rundung = 5;
    e.MwstPflichtig = true;
    QCOMPARE(MandantStammSpeichern(e), dmsOk);

    const tMandant m = tMandant::Lesen(DateiLesen(ma).data());
    QCOMPARE(m.Ort, std::string("8000 Z\xfcrich"));
    QCOMPARE(m.Eroeffnungsdatum, 729025.0);
    QCOMPARE(m.Abschlussdatum, DatumKodieren(1997, 12, 31));
    QCOMPARE(m.Belegnummer, 18);
    QCOMPARE(m.Rundung, int16_t(5));
    QCOMPARE(m.MwstPflichtig, int16_t(1));
    QCOMPARE(m.VorjahrAlsBestand, int16_t(0));
    // The counters of posting stay as they are.
    QCOMPARE(m.Buchungsanzahl, 2);
    QCOMPARE(m.Buchungsnummer, vorher.Buchungsnummer);
    QCOMPARE(m.Buchungsdatum, DatumKodieren(1997, 1, 11));
    const std::string schluessel = Verschluesselungsschluessel();
    if (gilt == QLatin1String("-")) {
        QVERIFY(!KennwortGesetzt(m, schluessel));
    } else {
        QVERIFY(KennwortPruefen(m, gilt.toStdString(), schluessel));
        if (!geaendert)
            QCOMPARE(m.Kennwort.Hash, vorher.Kennwort.Hash);  // the very same hash
    }
    // The other two files are untouched.
    QCOMPARE(DateiLesen(ordner->datei("Stamm.JO")).size(), size_t(2 * 172));
}

void TestMandantdaten::kopfBeimSchreibfehler()
{
    const std::string ma = oeffnen();
    const std::vector<uint8_t> vorher = DateiLesen(ma);
    tMandantEingabe e = eingabe();
    Systemaufrufe s;
    s.pwriteFehlerBei = 1;
    QCOMPARE(MandantStammSpeichern(e), dmsFehlerSchreiben);
    QVERIFY(s.fehlerAusgeloest);
    QCOMPARE(DateiLesen(ma), vorher);
    QVERIFY(MandantOffen());
}

// Where a password is set it is typed twice, and the two must agree; a
// password that stays as it was needs no repetition.
void TestMandantdaten::kennwortWiederholt_data()
{
    QTest::addColumn<bool>("offen");      // a client is open (else: a new one)
    QTest::addColumn<bool>("geaendert");  // the password field was changed
    QTest::addColumn<QString>("kennwort");
    QTest::addColumn<QString>("wiederholung");
    QTest::addColumn<bool>("abgelehnt");
    QTest::newRow("neu, gleich") << false << false << "Sesam"
                                 << "Sesam" << false;
    QTest::newRow("neu, verschieden") << false << false << "Sesam"
                                      << "sesam" << true;
    QTest::newRow("neu, zweites Feld leer") << false << false << "Sesam"
                                            << "" << true;
    QTest::newRow("neu, ohne Passwort") << false << false << ""
                                        << "" << false;
    QTest::newRow("geändert, gleich") << true << true << "Neu"
                                      << "Neu" << false;
    QTest::newRow("geändert, verschieden") << true << true << "Neu"
                                           << "Neu " << true;
    QTest::newRow("geleert, zweites nicht") << true << true << ""
                                            << "alt" << true;
    QTest::newRow("unverändert") << true << false << "alt"
                                 << "" << false;
}

void TestMandantdaten::kennwortWiederholt()
{
    QFETCH(bool, offen);
    QFETCH(bool, geaendert);
    QFETCH(QString, kennwort);
    QFETCH(QString, wiederholung);
    QFETCH(bool, abgelehnt);
    if (offen)
        oeffnen();
    tMandantEingabe e = eingabe();
    e.KennwortGeaendert = geaendert;
    e.Kennwort = kennwort.toStdString();
    e.KennwortWiederholung = wiederholung.toStdString();
    QCOMPARE(KennwortWiederholungFehler(e).empty(), !abgelehnt);
}

void TestMandantdaten::jaEingegeben_data()
{
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<bool>("ja");
    QTest::newRow("ja") << "ja" << true;
    QTest::newRow("JA") << "JA" << true;
    QTest::newRow("Ja") << "Ja" << true;
    QTest::newRow("jA") << "jA" << true;
    QTest::newRow("ja mit Leerschlag") << "ja " << false;
    QTest::newRow("Leerschlag vor ja") << " ja" << false;
    QTest::newRow("nein (die Vorgabe, auch bei Abbruch)") << "nein" << false;
    QTest::newRow("jaa") << "jaa" << false;
    QTest::newRow("j") << "j" << false;
    QTest::newRow("leer") << "" << false;
    QTest::newRow("mit Zeilenende") << "ja\n" << false;
}

void TestMandantdaten::jaEingegeben()
{
    QFETCH(QString, antwort);
    QFETCH(bool, ja);
    QCOMPARE(JaEingegeben(antwort.toStdString()), ja);
}

void TestMandantdaten::mandantLoeschen()
{
    oeffnen();
    DmsFehler = dmsFehlerLesen;
    QCOMPARE(MandantLoeschen(), dmsOk);
    QCOMPARE(DmsFehler, dmsOk);
    QVERIFY(!MandantOffen());
    for (const char* e : {"Jahr.MA", "Jahr.KT", "Jahr.JO"})
        QVERIFY2(!QFile::exists(ordner->pfad(QString::fromLatin1(e))), e);
}

void TestMandantdaten::mandantLoeschenOhneKontodatei()
{
    // A file that is already gone: the others are erased all the same, and
    // nothing is left for the user to see.
    oeffnen();
    QVERIFY(QFile::remove(ordner->pfad(QStringLiteral("Jahr.KT"))));
    QCOMPARE(MandantLoeschen(), dmsFehlerVernichten);
    QCOMPARE(DmsFehler, dmsOk);
    QVERIFY(!MandantOffen());
    for (const char* e : {"Jahr.MA", "Jahr.KT", "Jahr.JO"})
        QVERIFY2(!QFile::exists(ordner->pfad(QString::fromLatin1(e))), e);
}

void TestMandantdaten::vorschlagNeueroeffnung_data()
{
    QTest::addColumn<double>("eroeffnung");
    QTest::addColumn<double>("vorschlag");
    QTest::newRow("1. Januar") << DatumKodieren(1997, 1, 1) << DatumKodieren(1998, 1, 1);
    QTest::newRow("30. Juni") << DatumKodieren(1997, 6, 30) << DatumKodieren(1998, 1, 1);
    QTest::newRow("31. Dezember 2025") << DatumKodieren(2025, 12, 31) << DatumKodieren(2026, 1, 1);
    QTest::newRow("kein Datum") << 0.0 << 0.0;
}

void TestMandantdaten::vorschlagNeueroeffnung()
{
    QFETCH(double, eroeffnung);
    QFETCH(double, vorschlag);
    QCOMPARE(NeuesEroeffnungsdatum(eroeffnung), vorschlag);
}

void TestMandantdaten::neuEroeffnen()
{
    const std::string ma = oeffnen();
    const auto ktVorher = DateiLesen(ordner->datei("Jahr.KT"));
    QVERIFY(eroeffnen());
    QCOMPARE(DmsFehler, dmsOk);
    QCOMPARE(DateiLesen(ordner->datei("Jahr.JO")).size(), size_t(0));
    const tMandant m = tMandant::Lesen(DateiLesen(ma).data());
    QCOMPARE(m.Formatnummer, int16_t(3));
    QCOMPARE(m.Name, std::string("Alt & Co"));
    QCOMPARE(m.Eroeffnungsdatum, DatumKodieren(1998, 1, 1));
    QCOMPARE(m.Abschlussdatum, DatumKodieren(1998, 12, 31));
    QCOMPARE(m.Buchungsdatum, DatumKodieren(1998, 1, 1));
    QCOMPARE(m.Buchungsnummer, 0);
    QCOMPARE(m.Buchungsanzahl, 0);
    QCOMPARE(m.Belegnummer, 1);
    QCOMPARE(m.Reserve126, 0.0);

    auto s = KontenLesen(ordner->datei("Jahr.KT"));
    // Aktiv 500: previous year 500, opening 500, current 500.
    QCOMPARE(s["11000"].saldo, 500.0);
    QCOMPARE(s["11000"].bestand, 500.0);
    QCOMPARE(s["11000"].buchungen, 0);
    // Passiv keeps its balance too; Aufwand and Hilfskonto start at 0.
    QCOMPARE(s["12000"].bestand, -700.0);
    QCOMPARE(s["12000"].saldo, -700.0);
    QCOMPARE(s["14000"].saldo, 0.0);
    QCOMPARE(s["14000"].bestand, 0.0);
    QCOMPARE(s["19000"].saldo, 0.0);
    const auto kt = DateiLesen(ordner->datei("Jahr.KT"));
    const size_t kasse = 1 * 192, aufwand = 4 * 192;
    QCOMPARE(f64(kt, kasse + 110), 500.0);   // previous-year balance
    QCOMPARE(f64(kt, kasse + 118), 1200.0);  // budget := next-year budget
    QCOMPARE(f64(kt, kasse + 126), 1200.0);
    QCOMPARE(f64(kt, aufwand + 110), 300.0);
    // Every other byte of the accounts stays; the VAT code is untouched.
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> a = SatzVon(kt, i, 192), b = SatzVon(ktVorher, i, 192);
        for (size_t off : {94, 102, 110, 118})
            std::memset(a.data() + off, 0, 8), std::memset(b.data() + off, 0, 8);
        std::memset(a.data() + 154, 0, 4);
        std::memset(b.data() + 154, 0, 4);
        QCOMPARE(a, b);
    }
    QCOMPARE(SatzVon(kt, 7, 192), SatzVon(ktVorher, 7, 192));
}

void TestMandantdaten::neuEroeffnenBeiJedemLesefehler()
{
    // The accounts as they are after a re-opening without faults.
    const std::string ma = oeffnen();
    const auto vorher = DateiLesen(ordner->datei("Jahr.KT"));
    QVERIFY(eroeffnen());
    const auto nachher = DateiLesen(ordner->datei("Jahr.KT"));
    // The n-th read of an account fails: the run stops with the error; the
    // header and the emptied journal are written, the accounts before it
    // are carried over, it and those after it are as they were. A read of
    // the writing of the accounts that fails (it keeps their old bytes
    // first) leaves them all as they were.
    int fehler = 0;
    for (int n = 1; n < 50; ++n) {
        oeffnen();
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.preadFehlerBei = n;
            r = BuchhaltungNeuEroeffnen(DatumKodieren(1998, 1, 1), DatumKodieren(1998, 12, 31), 1);
            ausgeloest = s.fehlerAusgeloest;
        }
        const auto kt = DateiLesen(ordner->datei("Jahr.KT"));
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(kt, nachher);
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerLesen);
        QCOMPARE(DmsFehler, dmsFehlerLesen);
        QCOMPARE(tMandant::Lesen(DateiLesen(ma).data()).Eroeffnungsdatum, DatumKodieren(1998, 1, 1));
        QCOMPARE(DateiLesen(ordner->datei("Jahr.JO")).size(), size_t(0));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(SatzVon(kt, i, 192), SatzVon(i < n - 1 && n <= 8 ? nachher : vorher, i, 192));
    }
    // The collective account, six accounts, the VAT code that ends the run,
    // and the reads of the writing.
    QVERIFY(fehler > 8);
}

void TestMandantdaten::neuEroeffnenBeiJedemSchreibfehler()
{
    const std::string ma = oeffnen();
    const auto maVorher = DateiLesen(ma);
    const auto vorher = DateiLesen(ordner->datei("Jahr.KT"));
    QVERIFY(eroeffnen());
    const auto nachher = DateiLesen(ordner->datei("Jahr.KT"));
    // The n-th write fails: the run stops with the error. At that moment
    // the header is either old (and nothing else has changed) or new; the
    // accounts carried over so far come first, each one either as it was
    // or carried over whole.
    int fehler = 0;
    for (int n = 1; n < 50; ++n) {
        oeffnen();
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.pwriteFehlerBei = n;
            r = BuchhaltungNeuEroeffnen(DatumKodieren(1998, 1, 1), DatumKodieren(1998, 12, 31), 1);
            ausgeloest = s.fehlerAusgeloest;
        }
        const auto kt = DateiLesen(ordner->datei("Jahr.KT"));
        QCOMPARE(kt.size(), vorher.size());
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(kt, nachher);
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerSchreiben);
        const bool kopfNeu = DateiLesen(ma) != maVorher;
        if (!kopfNeu)
            QCOMPARE(DateiLesen(ordner->datei("Jahr.JO")).size(), size_t(2 * 172));
        // Records that the re-opening leaves as they are (the VAT code, a
        // title without amounts) tell nothing.
        bool altGesehen = false;
        for (int i = 0; i < 8; ++i) {
            if (SatzVon(nachher, i, 192) == SatzVon(vorher, i, 192))
                continue;
            const bool neu = SatzVon(kt, i, 192) == SatzVon(nachher, i, 192);
            const bool alt = SatzVon(kt, i, 192) == SatzVon(vorher, i, 192);
            QVERIFY2(neu || alt, qPrintable(QStringLiteral("Satz %1 halb geschrieben").arg(i)));
            if (neu)
                QVERIFY2(kopfNeu && !altGesehen, qPrintable(QStringLiteral("Satz %1 zu früh").arg(i)));
            altGesehen = altGesehen || alt;
        }
    }
    // The header, then the accounts as one batch: the rollback file's kept
    // bytes and its header, the accounts in one write, the voiding.
    QVERIFY(fehler >= 5);
}

QTEST_APPLESS_MAIN(TestMandantdaten)
#include "tst_mandantdaten.moc"
