// The posting rule and the VAT rule on account records built byte by byte:
// the VAT part of a gross amount at the Swiss rates, also where the part
// lies exactly between two 5-rappen steps (gross amounts ending on half a
// rappen), and the way it moves for input and output tax; a booking posted
// and taken back; a VAT account that is one of the booking's own accounts;
// what a posting does to category, type, the collective account and the
// header.
#include <QTest>

#include <array>
#include <cstring>

#include "accounting/Buchungsregel.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "common/Betrag.h"
#include "records/Satzarten.h"

namespace {

namespace fk = feld::konto;
namespace fb = feld::buchung;
namespace fm = feld::mandant;

using tKontoBytes = std::array<uint8_t, 192>;
using tBuchungBytes = std::array<uint8_t, 172>;
using tKopfBytes = std::array<uint8_t, 240>;

// An account record of kind '1', status 3, type '1'.
tKontoBytes konto(const char* nummer, char kategorie = '3', double saldo = 0)
{
    tKontoBytes k{};
    k[0] = '1';
    std::memcpy(k.data() + 1, nummer, std::strlen(nummer));
    k[13] = 3;
    k[15] = uint8_t(kategorie);
    k[16] = '1';
    satz::schreibeF64(k.data() + 102, saldo);
    return k;
}

tKontoBytes sammelkonto(double saldo)
{
    tKontoBytes k = konto("", '7', saldo);
    k[0] = '0';
    return k;
}

tBuchungBytes buchung(const char* soll, const char* haben, double betrag, int32_t nummer = 7)
{
    tBuchungBytes b{};
    std::memcpy(b.data(), "20240315", 8);
    b[12] = 3;
    satz::schreibeI32(b.data() + 16, nummer);
    std::memcpy(b.data() + 28, soll, std::strlen(soll));
    std::memcpy(b.data() + 39, haben, std::strlen(haben));
    satz::schreibeF64(b.data() + 59, betrag);
    return b;
}

// An account number as a booking's account field holds it.
std::array<uint8_t, 11> kontofeld(const char* nummer)
{
    std::array<uint8_t, 11> f{};
    std::memcpy(f.data(), nummer, std::strlen(nummer));
    return f;
}

double saldo(const tKontoBytes& k) { return satz::leseF64(k.data() + 102); }
int32_t gezaehlt(const tKontoBytes& k) { return satz::leseI32(k.data() + 154); }

// The VAT part of booking b under a code of type typ, rate satz and VAT
// account konto, as the VAT rule moves it; it points into b and konto.
tMwstBewegung bewegung(char typ, double satz, const tBuchungBytes& b, const std::array<uint8_t, 11>& konto)
{
    const tMwstSeiten<const uint8_t*> seiten =
        MwstSeiten<const uint8_t*>(typ, b.data() + 28, b.data() + 39, konto.data());
    return {MwstAnteil(satz::leseF64(b.data() + 59), satz), seiten.Soll, seiten.Haben};
}

}  // namespace

class TestBuchungsregel : public QObject {
    Q_OBJECT

private slots:
    void init() { Sammelrest = 0; }

    void mwstRegel_data();
    void mwstRegel();
    void mwstKontoAlsBuchungskonto_data();
    void mwstKontoAlsBuchungskonto();
    void kategorieTypUndKopf();
    void sammelrest();
    void mwstAnteilRundetWieRunden();
};

void TestBuchungsregel::mwstRegel_data()
{
    QTest::addColumn<char>("typ");
    QTest::addColumn<double>("satz");
    QTest::addColumn<double>("brutto");
    QTest::addColumn<double>("anteil");
    // Input tax: expense 6000 to bank 1020, the part from 6000 to 1170.
    // Output tax: bank 1020 to revenue 3200, the part from 2200 to 3200.
    QTest::newRow("Vorsteuer 8.1 % von 108.10") << 'V' << 8.1 << 108.10 << 8.10;
    QTest::newRow("Umsatzsteuer 8.1 % von 1000.00") << 'U' << 8.1 << 1000.00 << 74.95;
    QTest::newRow("Vorsteuer 8.1 % von 27.025: 2.025 auf 2.00") << 'V' << 8.1 << 27.025 << 2.00;
    QTest::newRow("Umsatzsteuer 8.1 % von 81.075: 6.075 auf 6.10") << 'U' << 8.1 << 81.075 << 6.10;
    QTest::newRow("Umsatzsteuer 2.6 % von 102.60") << 'U' << 2.6 << 102.60 << 2.60;
    QTest::newRow("Vorsteuer 2.6 % von 12.825: 0.325 auf 0.30") << 'V' << 2.6 << 12.825 << 0.30;
    QTest::newRow("Umsatzsteuer 2.6 % von 38.475: 0.975 auf 1.00") << 'U' << 2.6 << 38.475 << 1.00;
    QTest::newRow("Vorsteuer 3.8 % von 103.80") << 'V' << 3.8 << 103.80 << 3.80;
    QTest::newRow("Umsatzsteuer 3.8 % von 12.975: 0.475 auf 0.50") << 'U' << 3.8 << 12.975 << 0.50;
    QTest::newRow("Vorsteuer 3.8 % von 38.925: 1.425 auf 1.40") << 'V' << 3.8 << 38.925 << 1.40;
    QTest::newRow("Vorsteuer 7.7 % von 107.70") << 'V' << 7.7 << 107.70 << 7.70;
    QTest::newRow("Umsatzsteuer 7.7 % von 26.925: 1.925 auf 1.90") << 'U' << 7.7 << 26.925 << 1.90;
    QTest::newRow("Vorsteuer 7.7 % von 80.775: 5.775 auf 5.80") << 'V' << 7.7 << 80.775 << 5.80;
    QTest::newRow("Vorsteuer 0 %") << 'V' << 0.0 << 100.00 << 0.0;
    QTest::newRow("Umsatzsteuer 0 % von 27.025") << 'U' << 0.0 << 27.025 << 0.0;
    QTest::newRow("Vorsteuer 8.1 % von -27.025: -2.025 auf -2.00") << 'V' << 8.1 << -27.025 << -2.00;
    QTest::newRow("Umsatzsteuer 7.7 % von -80.775: -5.775 auf -5.80") << 'U' << 7.7 << -80.775 << -5.80;
}

// The part, rounded to 5 rappen with ties to the even step, moves from the
// expense account to the VAT account (input tax) or from the VAT account to
// the revenue account (output tax); taken back, every balance and count is
// as before.
void TestBuchungsregel::mwstRegel()
{
    QFETCH(char, typ);
    QFETCH(double, satz);
    QFETCH(double, brutto);
    QFETCH(double, anteil);
    QCOMPARE(MwstAnteil(brutto, satz), anteil);
    const bool vorsteuer = typ == 'V';
    QCOMPARE(MwstRichtung(typ), vorsteuer ? tMwstRichtung::Vorsteuer : tMwstRichtung::Umsatzsteuer);

    tKontoBytes soll = vorsteuer ? konto("6000") : konto("1020", '1');
    tKontoBytes haben = vorsteuer ? konto("1020", '1') : konto("3200", '4');
    tKontoBytes mwst = vorsteuer ? konto("1170", '1') : konto("2200", '2');
    const auto mwstKonto = kontofeld(vorsteuer ? "1170" : "2200");
    const tBuchungBytes b = vorsteuer ? buchung("6000", "1020", brutto) : buchung("1020", "3200", brutto);
    tKopfBytes kopf{};
    const tMwstBewegung m = bewegung(typ, satz, b, mwstKonto);
    QCOMPARE(m.Anteil, anteil);

    const int treffer = BuchungAnwenden(b.data(), 0, +1, {soll.data(), haben.data(), mwst.data()}, m, kopf.data());
    QCOMPARE(treffer, anteil != 0 ? 2 : 0);
    if (vorsteuer) {
        QCOMPARE(saldo(soll), brutto - anteil);
        QCOMPARE(saldo(haben), -brutto);
        QCOMPARE(saldo(mwst), anteil);
    } else {
        QCOMPARE(saldo(soll), brutto);
        QCOMPARE(saldo(haben), -brutto + anteil);
        QCOMPARE(saldo(mwst), -anteil);
    }
    QCOMPARE(gezaehlt(soll), 1);
    QCOMPARE(gezaehlt(haben), 1);
    QCOMPARE(gezaehlt(mwst), anteil != 0 ? 1 : 0);
    QCOMPARE(satz::leseI32(kopf.data() + fm::Buchungsanzahl), 1);

    QCOMPARE(BuchungAnwenden(b.data(), 0, -1, {soll.data(), haben.data(), mwst.data()}, m, kopf.data()), treffer);
    for (const tKontoBytes* k : {&soll, &haben, &mwst}) {
        QCOMPARE(Runden(saldo(*k), 0.01), 0.0);
        QCOMPARE(gezaehlt(*k), 0);
    }
    QCOMPARE(satz::leseI32(kopf.data() + fm::Buchungsanzahl), 0);
}

void TestBuchungsregel::mwstKontoAlsBuchungskonto_data()
{
    QTest::addColumn<char>("typ");
    QTest::addColumn<QString>("sollNr");
    QTest::addColumn<QString>("habenNr");
    QTest::addColumn<QString>("mwstNr");
    QTest::addColumn<int>("treffer");
    QTest::addColumn<double>("sollSaldo");
    QTest::addColumn<double>("habenSaldo");
    // 108.00 at 8 %: a part of 8.00.
    QTest::newRow("Vorsteuer auf das Sollkonto: brutto gebucht") << 'V' << "6000"
                                                                 << "1020"
                                                                 << "6000" << 4 << 108.0 << -108.0;
    QTest::newRow("Vorsteuer auf das Habenkonto") << 'V' << "6000"
                                                  << "1020"
                                                  << "1020" << 3 << 100.0 << -100.0;
    QTest::newRow("Umsatzsteuer auf das Habenkonto: brutto gebucht") << 'U' << "1020"
                                                                     << "3000"
                                                                     << "3000" << 4 << 108.0 << -108.0;
    QTest::newRow("ein Konto auf beiden Seiten") << 'V' << "6000"
                                                 << "6000"
                                                 << "1170" << 2 << -8.0 << -8.0;
}

// Where the VAT account is one of the booking's accounts, its record comes
// twice (the VAT account's own copy is not taken); the part moves only to
// what the derived VAT booking names, and the VAT account counts the
// booking only on two hits.
void TestBuchungsregel::mwstKontoAlsBuchungskonto()
{
    QFETCH(char, typ);
    QFETCH(QString, sollNr);
    QFETCH(QString, habenNr);
    QFETCH(QString, mwstNr);
    QFETCH(int, treffer);
    QFETCH(double, sollSaldo);
    QFETCH(double, habenSaldo);
    const QByteArray s = sollNr.toLatin1(), h = habenNr.toLatin1(), v = mwstNr.toLatin1();
    const bool gleich = sollNr == habenNr;
    tKontoBytes soll = konto(s.constData()), haben = konto(h.constData()), mwst = konto(v.constData());
    const tBuchungBytes b = buchung(s.constData(), h.constData(), 108.0);
    tKopfBytes kopf{};
    const auto mwstKonto = kontofeld(v.constData());
    const tMwstBewegung m = bewegung(typ, 8, b, mwstKonto);
    QCOMPARE(m.Anteil, 8.0);
    QCOMPARE(BuchungAnwenden(b.data(), 0, +1, {soll.data(), gleich ? soll.data() : haben.data(), mwst.data()}, m,
                             kopf.data()),
             treffer);
    QCOMPARE(saldo(soll), sollSaldo);
    if (!gleich)
        QCOMPARE(saldo(haben), habenSaldo);
    QCOMPARE(gezaehlt(soll), gleich ? 2 : 1);
    QCOMPARE(gezaehlt(mwst), treffer == 2 ? 1 : 0);
}

// A posting lowers a category above Hilfskonto to it and makes the type
// normal; the header counts the booking and takes its number and date when
// they are higher than its own.
void TestBuchungsregel::kategorieTypUndKopf()
{
    tKontoBytes soll = konto("8000", '8'), haben = konto("4000", '4');
    soll[16] = 'A';
    haben[16] = ' ';
    const tBuchungBytes b = buchung("8000", "4000", 10, 12);
    tKopfBytes kopf{};
    satz::schreibeI32(kopf.data() + fm::Buchungsnummer, 10);
    satz::schreibeF64(kopf.data() + fm::Buchungsdatum, 739000);
    BuchungAnwenden(b.data(), 739100, +1, {soll.data(), haben.data(), nullptr}, {}, kopf.data());
    QCOMPARE(char(soll[15]), '7');
    QCOMPARE(char(soll[16]), '1');
    QCOMPARE(char(haben[15]), '4');
    QCOMPARE(char(haben[16]), '1');
    QCOMPARE(satz::leseI32(kopf.data() + fm::Buchungsnummer), 12);
    QCOMPARE(satz::leseF64(kopf.data() + fm::Buchungsdatum), 739100.0);

    // A lower number and a date that is no date leave the header's.
    const tBuchungBytes frueher = buchung("8000", "4000", 10, 3);
    BuchungAnwenden(frueher.data(), 0, +1, {soll.data(), haben.data(), nullptr}, {}, kopf.data());
    QCOMPARE(satz::leseI32(kopf.data() + fm::Buchungsnummer), 12);
    QCOMPARE(satz::leseF64(kopf.data() + fm::Buchungsdatum), 739100.0);
    QCOMPARE(satz::leseI32(kopf.data() + fm::Buchungsanzahl), 2);
}

// Sammelrest follows the collective account on either side of a booking,
// and as the VAT account only when that took the part.
void TestBuchungsregel::sammelrest()
{
    tKontoBytes sammel = sammelkonto(50), bank = konto("1020", '1');
    const tBuchungBytes b = buchung("1020", "", 20);
    tKopfBytes kopf{};
    BuchungAnwenden(b.data(), 0, +1, {bank.data(), sammel.data(), nullptr}, {}, kopf.data());
    QCOMPARE(Sammelrest, 30.0);
    const tBuchungBytes zurueck = buchung("", "1020", 5);
    BuchungAnwenden(zurueck.data(), 0, +1, {sammel.data(), bank.data(), nullptr}, {}, kopf.data());
    QCOMPARE(Sammelrest, 35.0);

    // Output tax with the collective account as VAT account.
    tKontoBytes ertrag = konto("3000", '4');
    const tBuchungBytes mitMwst = buchung("1020", "3000", 108);
    const auto sammelfeld = kontofeld("");
    const tMwstBewegung m = bewegung('U', 8, mitMwst, sammelfeld);
    QCOMPARE(BuchungAnwenden(mitMwst.data(), 0, +1, {bank.data(), ertrag.data(), sammel.data()}, m, kopf.data()), 2);
    QCOMPARE(Sammelrest, 27.0);
    QCOMPARE(saldo(ertrag), -100.0);
}

// The VAT part is rounded inline, for speed, as Runden rounds to 0.05:
// every gross amount from 0.01 to 3000.00 and a few large ones, at every
// rate the books have had, gives the bytes Runden gives.
void TestBuchungsregel::mwstAnteilRundetWieRunden()
{
    const double saetze[] = {8.1, 2.6, 3.8, 7.7, 2.5, 3.7, 8.0, 7.6, 2.4, 3.6, 0.0, 100.0};
    int abweichungen = 0;
    for (double satz : saetze) {
        auto vergleichen = [&](double betrag) {
            const double inline_ = MwstAnteil(betrag, satz);
            const double runden = Runden(betrag * satz / (100.0 + satz), 0.05);
            if (std::memcmp(&inline_, &runden, sizeof(double)) != 0 && ++abweichungen <= 5)
                qWarning("%.2f zu %.1f %%: %.17g statt %.17g", betrag, satz, inline_, runden);
        };
        for (int rappen = 1; rappen <= 300000; ++rappen) {
            vergleichen(rappen / 100.0);
            vergleichen(-rappen / 100.0);
        }
        for (double gross : {99999999999.99, 12345678901.23, 1e9 + 0.05})
            vergleichen(gross);
    }
    QCOMPARE(abweichungen, 0);
}

QTEST_GUILESS_MAIN(TestBuchungsregel)
#include "tst_buchungsregel.moc"
