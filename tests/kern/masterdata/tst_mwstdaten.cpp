// The VAT code master's rules, without a window: the run of the VAT codes
// behind the accounts, the list line, the show and store steps, new,
// duplicated and changed codes in the account file byte by byte, codes
// that exist, deletions, and every failing write.
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "Stammhilfen.h"
#include "client/Mandant.h"
#include "masterdata/Mwstdaten.h"
#include "masterdata/Stammdaten.h"
#include "records/Satzarten.h"

// Checks how VAT codes are formatted, read, stored, renamed and deleted as 192-byte records in the
// account file. Before each test a fresh client is opened; a test then usually makes one code
// current with zeigen(), edits the tMwstCode it gets back, and passes it to MwstSchreiben() or
// deletes the record. The result is compared in three places that must agree: the return code, the
// shared record buffer with its position, and the bytes or keys in the file. The codes sit between
// the accounts and a closing record "Z1", so many checks watch that both neighbours stay put.
Q_DECLARE_METATYPE(tMwstCode)

using namespace stammtest;

namespace {

// The client of the VAT code master, with a booking that carries a code:
// deleting the code is allowed all the same.
TestKunde kunde()
{
    TestKunde k = mwstKunde();
    k.buchungen = {{"19970110", "6000", "1000", 107.6, "V76", "Ware", 1}};
    return k;
}

// The arguments have the same order as those of MwstBytes(), so input and expected bytes can be
// read side by side. Status is not set here.
tMwstCode code(const std::string& c, char typ, const std::string& name, double satz, const std::string& konto)
{
    tMwstCode e;
    e.Code = c;
    e.MwstTyp = typ;
    e.Bezeichnung = name;
    e.Satz = satz;
    e.Konto = konto;
    return e;
}

// The VAT code at list line i becomes current.
tMwstCode zeigen(int i)
{
    // i counts within the run of codes, not within the file: 0 is U76, 1 is V24, 2 is V76. Each
    // step is one record of 192 bytes.
    if (StammsatzHolen(konten(), ersteMwst + i * 192) != dmsOk)
        QTest::qFail("Der Satz kann nicht gelesen werden.", __FILE__, __LINE__);
    return MwstAnzeige(konten().Puffer);
}

}  // namespace

class TestMwstdaten : public QObject, private Testplatz {
    Q_OBJECT

private:
    QStringList anfang;  // the keys of kunde()'s account file

    // QVERIFY needs a function that returns void, which is why opening has its own method.
    void oeffnen(const TestKunde& k) { QVERIFY(KundeOeffnen(*ordner, k)); }

private slots:
    // Qt Test runs init() and cleanup() around each test function and again for each data row, so
    // no row sees the changes of another.
    void init()
    {
        anlegen();
        oeffnen(kunde());
        // Taken after opening and before any change. Indexes 0 to 7 are accounts, 8 to 10 the
        // codes U76, V24 and V76, and 11 is Z1; the fixed 8 in later tests comes from this.
        anfang = schluessel();
    }
    // A result other than an empty string fails the test that has just run.
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void listenzeile_data();
    void listenzeile();
    void zugehoerigkeit();
    void liste();
    void anzeige();
    void eintragen_data();
    void eintragen();
    void neuerCode_data();
    void neuerCode();
    void ohneCodes();
    void aendern_data();
    void aendern();
    void duplizieren();
    void vorhanden();
    void loeschen_data();
    void loeschen();
    void letztenLoeschen();
    void schreibenBeiJedemSchreibfehler();
};

void TestMwstdaten::listenzeile_data()
{
    QTest::addColumn<tMwstCode>("c");
    QTest::addColumn<QByteArray>("zeile");
    // The columns are code 6 wide, type and a space, name 25, rate 6 right-aligned with two
    // decimals, two spaces, account 10: 51 characters in all.
    QTest::newRow("Umsatzsteuer") << code("U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200")
                                  << QByteArray("U76   U Umsatzsteuer 7.6%          7.60  2200      ");
    QTest::newRow("Name auf 25 gekürzt") << code("V76", 'V', "Vorsteuer Investitionen 7.6%", 7.6, "1170")
                                         << QByteArray("V76   V Vorsteuer Investitionen 7  7.60  1170      ");
    QTest::newRow("Umlaut, zweistelliger Satz")
        << code("B", 'V', "B\xfcro", 25, "6000")
        << QByteArray("B     V B\xfcro") + QByteArray(22, ' ') + "25.00  6000      ";
    QTest::newRow("Konto auf 10 gekürzt")
        << code("K", 'U', "", 0, "12345678901") << QByteArray("K     U                            0.00  1234567890");
    // A type of zero byte must come out as a space; otherwise it would sit in the middle of the
    // line.
    QTest::newRow("leerer Code") << code("", '\0', "", 0, "")
                                 << QByteArray("                                   0.00            ");
}

void TestMwstdaten::listenzeile()
{
    QFETCH(tMwstCode, c);
    QFETCH(QByteArray, zeile);
    QCOMPARE(QByteArray::fromStdString(MwstListenzeile(c)), zeile);
}

void TestMwstdaten::zugehoerigkeit()
{
    std::vector<uint8_t> s(192, 0);
    // Only the first byte of the key decides. 0xE4 guards the comparison's signedness: read as a
    // signed char it would be negative and count as before "M" instead of behind it.
    const std::map<uint8_t, int> erwartet = {{'0', satzDavor},    {'1', satzDavor},    {'A', satzDavor},
                                             {'L', satzDavor},    {'M', satzDazu},     {'N', satzDahinter},
                                             {'Z', satzDahinter}, {0xE4, satzDahinter}};
    for (const auto& [art, z] : erwartet) {
        s[0] = art;
        QCOMPARE(MwstZugehoerigkeit(s.data()), z);
    }
}

void TestMwstdaten::liste()
{
    QStringList codes;
    // Starts at a value no record can have, so the check below proves that the run has set it.
    int32_t erste = -1;
    QCOMPARE(StammlisteLesen(
                 konten(), "Code laden", MwstZugehoerigkeit,
                 [&](const uint8_t* satz) { codes << QString::fromStdString(MwstListenzeile(tMwstCode::Lesen(satz))); },
                 erste),
             dmsOk);
    QCOMPARE(erste, ersteMwst);
    QCOMPARE(codes.size(), 3);
    QCOMPARE(codes.at(2), QStringLiteral("V76   V Vorsteuer Investitionen 7  7.60  1170      "));
}

void TestMwstdaten::anzeige()
{
    const tMwstCode c = zeigen(1);
    QCOMPARE(c.Code, std::string("V24"));
    QCOMPARE(c.MwstTyp, 'V');
    QCOMPARE(c.Bezeichnung, std::string("Vorsteuer 2.4%"));
    QCOMPARE(c.Satz, 2.4);
    QCOMPARE(c.Konto, std::string("1170"));
    QCOMPARE(zeigen(0).MwstTyp, 'U');
    // Another record and an empty buffer show an empty code of type "V".
    for (int satz : {7, 11}) {
        QCOMPARE(StammsatzHolen(konten(), satz * 192), dmsOk);
        const tMwstCode leer = MwstAnzeige(konten().Puffer);
        // Joined together, the three texts are empty only if each of them is.
        QCOMPARE(leer.Code + leer.Bezeichnung + leer.Konto, std::string());
        QCOMPARE(leer.Satz, 0.0);
        QCOMPARE(leer.MwstTyp, 'V');
    }
    StammpufferLeeren(konten());
    QCOMPARE(MwstAnzeige(konten().Puffer).Code, std::string());
}

void TestMwstdaten::eintragen_data()
{
    QTest::addColumn<tMwstCode>("e");
    QTest::addColumn<QByteArray>("erwartet");
    // QByteArray copies the 192 bytes, so the row stays valid after the temporary vector is gone.
    auto b = [](const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), 192); };
    QTest::newRow("Vorsteuer") << code("V80", 'V', "Vorsteuer 8%", 8, "1170")
                               << b(MwstBytes("V80", 'V', "Vorsteuer 8%", 8, "1170"));
    QTest::newRow("Umsatzsteuer") << code("U1", 'U', "Umsatz", 0.5, "2200")
                                  << b(MwstBytes("U1", 'U', "Umsatz", 0.5, "2200"));
    // Any type but the two known ones must not reach the file: 'x' goes in and 'V' is expected in
    // the record.
    QTest::newRow("anderer Typ wird Vorsteuer") << code("X", 'x', "", 0, "") << b(MwstBytes("X", 'V', "", 0, ""));
    QTest::newRow("Windows-1252") << code("W1", 'V', "Omega 5% \x96 \x80", 5, "1170")
                                  << b(MwstBytes("W1", 'V', "Omega 5% \x96 \x80", 5, "1170"));
}

void TestMwstdaten::eintragen()
{
    QFETCH(tMwstCode, e);
    QFETCH(QByteArray, erwartet);
    // Whatever the buffer held before: every byte of the record is written.
    std::vector<uint8_t> p(192, 0xAA);
    // code() leaves the status alone, so it is fixed here before the whole record is compared.
    e.Status = 0;
    MwstEintragen(p.data(), e);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(p.data()), 192), erwartet);
}

void TestMwstdaten::neuerCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<char>("typ");
    QTest::addColumn<int>("index");
    QTest::newRow("vor allen: Zeile 0") << "A1" << 'V' << 0;
    QTest::newRow("vor allen, Umsatzsteuer") << "0" << 'U' << 0;
    // Keys sort as text: V50 falls behind U76 and V24 but before V76, which gives index 2.
    QTest::newRow("dazwischen") << "V50" << 'U' << 2;
    QTest::newRow("nach allen") << "Z-9" << 'V' << 3;
}

void TestMwstdaten::neuerCode()
{
    QFETCH(QString, code);
    QFETCH(char, typ);
    QFETCH(int, index);
    // Makes the last code current, so the place of the new record has to come from its key and not
    // from the current position.
    zeigen(2);
    const std::string c = code.toStdString();
    // The leading :: is needed because the local QString code hides the helper function of that
    // name.
    QCOMPARE(MwstSchreiben(konten(), ::code(c, typ, "B\xfcrosteuer", 8.1, "2200"), true), dmsOk);
    QCOMPARE(konten().Position, ersteMwst + index * 192);
    QCOMPARE(satzAufPlatte("M" + c), MwstBytes(c, typ, "B\xfcrosteuer", 8.1, "2200"));
    QCOMPARE(puffer(), satzAufPlatte("M" + c));
    QCOMPARE(schluessel().size(), 13);
    // Even "Z-9" stays before Z1, since its stored key is "MZ-9" and "M" sorts before "Z".
    QCOMPARE(schluessel().last(), QStringLiteral("Z1"));
    // An empty rate is 0, an empty account the collective account.
    QCOMPARE(MwstSchreiben(konten(), ::code("A2", 'U', "Zweiter", 0, ""), true), dmsOk);
    QCOMPARE(satzAufPlatte("MA2"), MwstBytes("A2", 'U', "Zweiter", 0, ""));
}

void TestMwstdaten::ohneCodes()
{
    TestKunde k = kunde();
    k.mwst.clear();
    oeffnen(k);
    // Without codes, this position is where Z1 now stands. The false makes the buffer empty
    // instead of loading that foreign record.
    StammsatzAuffrischen(konten(), ersteMwst, false);
    QVERIFY(!StammsatzGespeichert(konten().Puffer));
    // The first code lands before the record of kind "Z".
    QCOMPARE(MwstSchreiben(konten(), code("V80", 'V', "Vorsteuer 8%", 8, "1170"), true), dmsOk);
    QCOMPARE(konten().Position, ersteMwst);
    QCOMPARE(schluessel().mid(8), QStringList({"MV80", "Z1"}));
    QCOMPARE(satzAufPlatte("MV80"), MwstBytes("V80", 'V', "Vorsteuer 8%", 8, "1170"));
}

void TestMwstdaten::aendern_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("codes");  // the keys of the VAT codes afterwards
    QTest::newRow("gleicher Code") << 1 << "V24" << 1 << QStringList({"MU76", "MV24", "MV76"});
    QTest::newRow("Code nach vorne") << 2 << "A76" << 0 << QStringList({"MA76", "MU76", "MV24"});
    // U76 leaves index 0, V24 and V76 move up to 0 and 1, and X1 lands at index 2.
    QTest::newRow("Code nach hinten") << 0 << "X1" << 2 << QStringList({"MV24", "MV76", "MX1"});
}

void TestMwstdaten::aendern()
{
    QFETCH(int, zeile);
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(QStringList, codes);
    tMwstCode e = zeigen(zeile);
    // No locks: code, type, name, rate and account all change.
    e.Code = code.toStdString();
    e.MwstTyp = 'U';
    e.Bezeichnung = "Ge\xe4ndert";
    e.Satz = 8.1;
    e.Konto = "1000";
    QCOMPARE(MwstSchreiben(konten(), e, false), dmsOk);
    QCOMPARE(konten().Position, ersteMwst + index * 192);
    QCOMPARE(schluessel().mid(8, 3), codes);
    // Still 12 records: a changed code must not leave its old record behind.
    QCOMPARE(schluessel().size(), 12);
    QCOMPARE(satzAufPlatte("M" + e.Code), MwstBytes(e.Code, 'U', "Ge\xe4ndert", 8.1, "1000"));
}

void TestMwstdaten::duplizieren()
{
    tMwstCode e = zeigen(0);
    e.Code = "U80";
    e.Satz = 8;
    // The same edited record as for a change, but with true it is added, and U76 must keep its own
    // bytes. U80 sorts right behind it, hence one record further on.
    QCOMPARE(MwstSchreiben(konten(), e, true), dmsOk);
    QCOMPARE(konten().Position, ersteMwst + 192);
    QCOMPARE(satzAufPlatte("MU80"), MwstBytes("U80", 'U', "Umsatzsteuer 7.6%", 8, "2200"));
    QCOMPARE(satzAufPlatte("MU76"), MwstBytes("U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"));
}

void TestMwstdaten::vorhanden()
{
    const std::vector<uint8_t> vorher = DateiLesen(KtoDateiname);
    zeigen(1);
    const std::vector<uint8_t> gezeigt = puffer();
    // A new code that exists, and a code changed into one that exists.
    QCOMPARE(MwstSchreiben(konten(), code("V76", 'U', "Doppelt", 9, "2200"), true), dmsFehlerVorhanden);
    QCOMPARE(puffer(), gezeigt);
    tMwstCode e = MwstAnzeige(konten().Puffer);
    e.Code = "U76";
    // The refusal must come before the buffer, the position or the file is touched; the checks
    // below compare all three with the state before.
    QCOMPARE(MwstSchreiben(konten(), e, false), dmsFehlerVorhanden);
    QCOMPARE(DmsFehler, dmsFehlerVorhanden);
    QCOMPARE(puffer(), gezeigt);
    QCOMPARE(konten().Position, ersteMwst + 192);
    QCOMPARE(DateiLesen(KtoDateiname), vorher);
}

void TestMwstdaten::loeschen_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("danach");  // the code that moved up
    QTest::newRow("erster Code") << 0 << "MV24";
    QTest::newRow("mittlerer Code") << 1 << "MV76";
    // Behind the last code only Z1 can move up, and with false as the second argument it is loaded
    // into the buffer.
    QTest::newRow("Code mit Buchung") << 2 << "Z1";
}

void TestMwstdaten::loeschen()
{
    QFETCH(int, zeile);
    QFETCH(QString, danach);
    zeigen(zeile);
    QCOMPARE(StammLoeschenPruefen(StammsatzGespeichert(konten().Puffer)), dmsOk);
    QCOMPARE(StammsatzLoeschen(konten(), false), dmsOk);
    QStringList erwartet = anfang;
    erwartet.removeAt(8 + zeile);
    QCOMPARE(schluessel(), erwartet);
    QCOMPARE(konten().Position, ersteMwst + zeile * 192);
    // Reads up to the first zero byte, which ends the key at the start of the record.
    QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(konten().Puffer)), danach);
}

void TestMwstdaten::letztenLoeschen()
{
    zeigen(2);
    // Only the record of kind "Z" follows: the buffer is empty, and it can
    // be neither changed nor deleted.
    QCOMPARE(StammsatzLoeschen(konten(), true), dmsOk);
    QCOMPARE(puffer(), std::vector<uint8_t>(192, 0));
    QCOMPARE(StammAendernPruefen(StammsatzGespeichert(konten().Puffer)), dmsFehlerFunktion);
    QCOMPARE(StammLoeschenPruefen(StammsatzGespeichert(konten().Puffer)), dmsFehlerVernichten);
    QCOMPARE(schluessel().mid(8), QStringList({"MU76", "MV24", "Z1"}));
}

void TestMwstdaten::schreibenBeiJedemSchreibfehler()
{
    // U76 changed into X1, which moves it behind V76: the n-th write fails;
    // the result is the error, the buffer is the stored code again, and at
    // that moment every record is in the file at least once.
    int fehler = 0;
    // Each round fails one write later than the round before. The loop ends at the first n that is
    // beyond the number of writes the change needs.
    for (int n = 1; n < 100; ++n) {
        // A failed round may leave the file altered, so each round starts from a new client.
        oeffnen(kunde());
        tMwstCode e = zeigen(0);
        const std::vector<uint8_t> gezeigt = puffer();
        e.Code = "X1";
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.pwriteFehlerBei = n;
            r = MwstSchreiben(konten(), e, false);
            // Has to be read while s still exists; the block keeps the fault away from the checks
            // that follow.
            ausgeloest = s.fehlerAusgeloest;
        }
        const QStringList stand = schluessel();
        for (const QString& k : anfang)
            if (k != QLatin1String("MU76"))
                QVERIFY2(stand.contains(k), qPrintable(k + " fehlt"));
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(stand.mid(8), QStringList({"MV24", "MV76", "MX1", "Z1"}));
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerSchreiben);
        QCOMPARE(puffer(), gezeigt);
        // U76 is left out of the loop above because it is the record being renamed: it may be
        // stored under its old key, its new key or both, but not be missing.
        QVERIFY(stand.contains(QStringLiteral("MU76")) || stand.contains(QStringLiteral("MX1")));
    }
    // Without this the test would also pass if no write had ever been made to fail.
    QVERIFY(fehler > 0);
}

// The tests need no application object. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_APPLESS_MAIN(TestMwstdaten)
#include "tst_mwstdaten.moc"
