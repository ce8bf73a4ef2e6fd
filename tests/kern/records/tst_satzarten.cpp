// The byte layouts of the client records, checked against fixtures built
// byte by byte, and the password stored in the header.
#include <QTest>

#include <cstdlib>
#include <cstring>

#include "Testhilfen.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

namespace {
// The length matters: verwuerfelt() wraps its index at 11, and schluesselAusUmgebung() expects a
// key of another length to be replaced by a default.
const std::string testSchluessel = "K3y-Of-Elf!";  // 11 characters

// Builds the old password field without the code under test: the password, cut at 12 bytes or
// padded with zeros, is XORed with the repeated key. The padding is scrambled too, so an empty
// password gives the key bytes and not zeros.
std::array<uint8_t, 12> verwuerfelt(const std::string& passwort)
{
    std::array<uint8_t, 12> f{};
    std::memcpy(f.data(), passwort.data(), std::min<size_t>(12, passwort.size()));
    // The field is one byte longer than the key, so byte 11 is XORed with key character 0 again.
    for (size_t i = 0; i < 12; ++i)
        f[i] ^= uint8_t(testSchluessel[i % 11]);
    return f;
}
}  // namespace

// The slots run in the order declared here, initTestCase() before all of them. They share one
// thing, the key in the process environment, so a slot that changes it has to put it back.
class TestSatzarten : public QObject {
    Q_OBJECT

private slots:
    // The final 1 overwrites a key already set in the caller's environment, so the result does not
    // depend on the machine.
    void initTestCase() { ::setenv("FIBU_PASSWORT_SCHLUESSEL", testSchluessel.c_str(), 1); }
    void mandant();
    void konto();
    void sammelkonto();
    void mwstCode();
    void buchung();
    void texteWerdenGekuerzt();
    void altesPasswort_data();
    void altesPasswort();
    void kennwortHash();
    void kennwortErneuern();
    void schluesselAusUmgebung();
};

// One header goes through four stages: plain fields, password hash, change log, period lock. At
// each stage the fixture gets the same bytes by hand and all 240 are compared, so a new field that
// overlaps an older one shows at once.
void TestSatzarten::mandant()
{
    Bytes f(240);
    f.i16(2, 3)
        .text(4, "Muster Treuhand AG")
        .text(35, "8004 Z\xfcrich")
        .f64(74, 729025.0)
        .f64(82, 729389.0)
        .f64(90, 729100.0)
        .i32(114, 1234)
        .i32(118, 77)
        .i32(122, 1200)
        .f64(126, 0.0)
        .i16(136, 1)
        .i16(140, 1)
        .i16(142, 5);
    tMandant m = tMandant::Lesen(f.b.data());
    QCOMPARE(m.Formatnummer, int16_t(3));
    QCOMPARE(m.Name, std::string("Muster Treuhand AG"));
    // The umlaut remains the single byte 0xFC; reading does not convert the text to UTF-8.
    QCOMPARE(m.Ort, std::string("8004 Z\xfcrich"));
    QCOMPARE(m.Eroeffnungsdatum, 729025.0);
    QCOMPARE(m.Abschlussdatum, 729389.0);
    QCOMPARE(m.Buchungsdatum, 729100.0);
    QCOMPARE(m.Buchungsnummer, 1234);
    QCOMPARE(m.Belegnummer, 77);
    QCOMPARE(m.Buchungsanzahl, 1200);
    QCOMPARE(m.MwstPflichtig, int16_t(1));
    QCOMPARE(m.VorjahrAlsBestand, int16_t(1));
    QCOMPARE(m.Rundung, int16_t(5));
    // The fixture sets nothing at 144, and a zero there means scheme 0, the old scrambled password
    // field.
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(0));
    // Filled with 0xEE so that a byte Schreiben() leaves out, a gap between fields for example,
    // differs from the fixture.
    std::vector<uint8_t> zurueck(240, 0xEE);
    m.Schreiben(zurueck.data());
    QCOMPARE(zurueck, f.b);

    // The password hash area, from offset 144.
    m.Kennwort.Verfahren = 1;
    // Four different byte values, so that a swapped byte order would show.
    m.Kennwort.Opslimit = 0x01020304;
    m.Kennwort.MemlimitKiB = 65536;
    for (int i = 0; i < 16; ++i)
        m.Kennwort.Salz[size_t(i)] = uint8_t(0xA0 + i);
    for (int i = 0; i < 32; ++i)
        m.Kennwort.Hash[size_t(i)] = uint8_t(0x10 + i);
    m.Schreiben(zurueck.data());
    // The area is packed without alignment: scheme at 144, limits at 145 and 149, 16 bytes of salt
    // from 153 to 168, 32 bytes of hash from 169 to 200.
    f.byte(144, 1).i32(145, 0x01020304).i32(149, 65536);
    for (int i = 0; i < 16; ++i)
        f.byte(size_t(153 + i), uint8_t(0xA0 + i));
    for (int i = 0; i < 32; ++i)
        f.byte(size_t(169 + i), uint8_t(0x10 + i));
    QCOMPARE(zurueck, f.b);
    // Byte 200 is the last of the hash. What follows has to be zero as long as the log fields are
    // unset.
    for (size_t i = 201; i < 240; ++i)
        QCOMPARE(zurueck[i], uint8_t(0));
    tMandant m2 = tMandant::Lesen(zurueck.data());
    QCOMPARE(m2.Kennwort.Opslimit, 0x01020304u);
    QCOMPARE(m2.Kennwort.Salz, m.Kennwort.Salz);
    QCOMPARE(m2.Kennwort.Hash, m.Kennwort.Hash);

    // The change log's fields after the password, from offset 201; the
    // last three bytes stay zero.
    m.Protokollnummer = 0x0A0B0C0D;
    // The number takes 201 to 204, the chain 205 to 220, the sum 221 to 236, which leaves 237 to
    // 239. The different start values 0x40 and 0x70 reveal two swapped arrays.
    for (int i = 0; i < 16; ++i) {
        m.Protokollkette[size_t(i)] = uint8_t(0x40 + i);
        m.Journalsumme[size_t(i)] = uint8_t(0x70 + i);
    }
    m.Schreiben(zurueck.data());
    f.i32(201, 0x0A0B0C0D);
    for (int i = 0; i < 16; ++i)
        f.byte(size_t(205 + i), uint8_t(0x40 + i)).byte(size_t(221 + i), uint8_t(0x70 + i));
    QCOMPARE(zurueck, f.b);
    const tMandant m3 = tMandant::Lesen(zurueck.data());
    QCOMPARE(m3.Protokollnummer, 0x0A0B0C0Du);
    QCOMPARE(m3.Protokollkette, m.Protokollkette);
    QCOMPARE(m3.Journalsumme, m.Journalsumme);

    // The period lock in the reserved bytes at 98: its date, then the start
    // of the chain value it sealed.
    QCOMPARE(m3.Periodenabschluss, 0.0);
    m.Periodenabschluss = 729114.0;
    for (int i = 0; i < 8; ++i)
        m.Abschlusskette[size_t(i)] = uint8_t(0xC0 + i);
    m.Schreiben(zurueck.data());
    // The date fills 98 to 105 and the eight chain bytes 106 to 113, right up to the booking
    // number at 114.
    f.f64(98, 729114.0);
    for (int i = 0; i < 8; ++i)
        f.byte(size_t(106 + i), uint8_t(0xC0 + i));
    QCOMPARE(zurueck, f.b);
    const tMandant m4 = tMandant::Lesen(f.b.data());
    QCOMPARE(m4.Periodenabschluss, 729114.0);
    QCOMPARE(m4.Abschlusskette, m.Abschlusskette);
    // The neighbour at 114 is read once more: a chain value written one byte too long would change
    // it.
    QCOMPARE(m4.Buchungsnummer, 1234);
}

// An account record of 192 bytes, read and written back. The kind at 0 and the number from 1 on
// lie next to each other, so they form the record's key without a separate field.
void TestSatzarten::konto()
{
    Bytes f(192);
    f.byte(0, '1')
        .text(1, "1020")
        .i16(13, 3)
        .byte(15, '1')
        .byte(16, '1')
        .text(17, "BANK")
        .text(26, "Bank UBS Kontokorrent")
        .text(52, "Konto 123.456")
        .f64(94, 1500.5)
        .f64(102, -250.25)
        .f64(110, 1500.5)
        .f64(118, 10000)
        .f64(126, 12000)
        .i32(154, 42);
    tKonto k = tKonto::Lesen(f.b.data());
    QCOMPARE(k.Kontoart, '1');
    QCOMPARE(k.Nummer, std::string("1020"));
    // Kind '1' and number "1020" joined.
    QCOMPARE(k.Schluessel(), std::string("11020"));
    QCOMPARE(k.Status, int16_t(3));
    QCOMPARE(k.Kategorie, '1');
    QCOMPARE(k.Kontotyp, '1');
    QCOMPARE(k.Synonym, std::string("BANK"));
    QCOMPARE(k.Bezeichnung1, std::string("Bank UBS Kontokorrent"));
    QCOMPARE(k.Bezeichnung2, std::string("Konto 123.456"));
    QCOMPARE(k.Bestand, 1500.5);
    QCOMPARE(k.Saldo, -250.25);
    QCOMPARE(k.Vorjahr, 1500.5);
    QCOMPARE(k.Budget, 10000.0);
    QCOMPARE(k.BudgetZukunft, 12000.0);
    QCOMPARE(k.Buchungen, 42);
    std::vector<uint8_t> zurueck(192, 0xEE);
    k.Schreiben(zurueck.data());
    QCOMPARE(zurueck, f.b);
    // The key is the zero-terminated text at offset 0: kind, then number.
    QCOMPARE(std::string(reinterpret_cast<const char*>(zurueck.data())), std::string("11020"));
}

// The built-in collective account has an empty number, so its key is the kind '0' alone. Fields
// not named in the fixture have to be written as zeros.
void TestSatzarten::sammelkonto()
{
    Bytes f(192);
    f.byte(0, '0').i16(13, 3).byte(15, '7').byte(16, '1').text(26, "Sammelkonto");
    std::vector<uint8_t> s(192, 0xEE);
    tKonto::Sammelkonto().Schreiben(s.data());
    QCOMPARE(s, f.b);
    QCOMPARE(tKonto::Sammelkonto().Schluessel(), std::string("0"));
}

// VAT codes have the same record size as accounts and share their offsets, but 'M' at offset 0
// gives some fields another meaning: 52 holds an account number instead of a second description,
// 94 the rate instead of a balance.
void TestSatzarten::mwstCode()
{
    Bytes f(192);
    f.byte(0, 'M')
        .text(1, "V1")
        .i16(13, 3)
        .byte(15, 'V')
        .byte(16, ' ')
        .text(26, "Vorsteuer 7.6%")
        .text(52, "1170")
        .f64(94, 7.6);
    tMwstCode c = tMwstCode::Lesen(f.b.data());
    QCOMPARE(c.Code, std::string("V1"));
    QCOMPARE(c.Schluessel(), std::string("MV1"));
    QCOMPARE(c.Status, int16_t(3));
    QCOMPARE(c.MwstTyp, 'V');
    QCOMPARE(c.Bezeichnung, std::string("Vorsteuer 7.6%"));
    QCOMPARE(c.Konto, std::string("1170"));
    QCOMPARE(c.Satz, 7.6);
    std::vector<uint8_t> zurueck(192, 0xEE);
    c.Schreiben(zurueck.data());
    QCOMPARE(zurueck, f.b);
    // Every VAT code sorts after every account.
    QVERIFY(std::string("MV1") > std::string("1999999999"));
    // Strings compare byte by byte, and 'M' (0x4D) is greater than any digit (0x30 to 0x39), so
    // the first character decides.
    QVERIFY(std::string("MV1") > std::string("0"));
}

// A journal record of 172 bytes. The amount lies at the odd offset 59, which the report tests use
// to damage a journal on purpose.
void TestSatzarten::buchung()
{
    Bytes f(172);
    f.text(0, "19970315")
        .i16(12, 3)
        .i16(14, 0)
        .i32(16, 4711)
        .f64(20, 729098.5)
        .text(28, "6000")
        .text(39, "1020")
        .text(50, "B-17")
        .f64(59, 107.6)
        .text(102, "V1")
        .text(117, "B\xfcromaterial M\xe4rz \x80 20");
    tBuchung b = tBuchung::Lesen(f.b.data());
    QCOMPARE(b.Datum, std::string("19970315"));
    QCOMPARE(b.Status, int16_t(3));
    QCOMPARE(b.Buchungsflag, int16_t(0));
    QCOMPARE(b.Nummer, 4711);
    // The fraction .5 shows that the time stamp is kept as a floating-point number and not cut to
    // whole days.
    QCOMPARE(b.Zeitstempel, 729098.5);
    QCOMPARE(b.Soll, std::string("6000"));
    QCOMPARE(b.Haben, std::string("1020"));
    QCOMPARE(b.Beleg, std::string("B-17"));
    QCOMPARE(b.Betrag, 107.6);
    QCOMPARE(b.MwstCode, std::string("V1"));
    // 0xFC, 0xE4 and 0x80 have to come back as the same single bytes.
    QCOMPARE(b.Text, std::string("B\xfcromaterial M\xe4rz \x80 20"));
    std::vector<uint8_t> zurueck(172, 0xEE);
    b.Schreiben(zurueck.data());
    QCOMPARE(zurueck, f.b);
}

// A text field keeps its last byte for the terminating zero, so a field of 11 bytes holds 10
// characters and one of 26 holds 25. Longer text is cut and must not run into the next field.
void TestSatzarten::texteWerdenGekuerzt()
{
    tKonto k;
    k.Nummer = "12345678901234";            // field of 11 bytes
    k.Bezeichnung1 = std::string(40, 'x');  // field of 26 bytes
    std::vector<uint8_t> s(192, 0xEE);
    k.Schreiben(s.data());
    QCOMPARE(tKonto::Lesen(s.data()).Nummer, std::string("1234567890"));
    // The number starts at offset 1, so its ten characters end at 10 and the zero stands at 11.
    QCOMPARE(s[11], uint8_t(0));
    QCOMPARE(tKonto::Lesen(s.data()).Bezeichnung1, std::string(25, 'x'));
    // Likewise 26 + 25 = 51, the byte before the second description at 52.
    QCOMPARE(s[51], uint8_t(0));
    // Bytes after the terminator of a read field do not leak into the text.
    Bytes f(172);
    // "abc" fills 117 to 119 and 120 is the terminator; the 'Z' behind it must not be read.
    f.text(117, "abc").byte(121, 'Z');
    QCOMPARE(tBuchung::Lesen(f.b.data()).Text, std::string("abc"));
}

// The lengths lie around the two limits, the 11 bytes of the key and the 12 bytes of the field.
// With 12 characters there is no zero at the end, so decoding has to stop at the field's length.
void TestSatzarten::altesPasswort_data()
{
    QTest::addColumn<QByteArray>("passwort");
    QTest::newRow("leer") << QByteArray();
    QTest::newRow("kurz") << QByteArray("abc");
    QTest::newRow("11 Zeichen") << QByteArray("Elf-Zeichen");
    QTest::newRow("genau 12 Zeichen, ohne Null") << QByteArray("Geheim-12Chr");
    QTest::newRow("Umlaut") << QByteArray("Gr\xfcn");
}

void TestSatzarten::altesPasswort()
{
    QFETCH(QByteArray, passwort);
    const std::string p = passwort.toStdString();
    // A header of an older writer: the scrambled password, scheme 0.
    Bytes f(240);
    f.i16(2, 3);
    auto feld = verwuerfelt(p);
    // The old field occupies 61 to 72. The scheme byte at 144 is untouched, so the check takes the
    // old path.
    for (size_t i = 0; i < 12; ++i)
        f.byte(61 + i, feld[i]);
    tMandant m = tMandant::Lesen(f.b.data());
    QCOMPARE(PasswortEntschluesseln(m.Passwortfeld, testSchluessel), p);
    QCOMPARE(KennwortGesetzt(m, testSchluessel), !p.empty());
    QVERIFY(KennwortPruefen(m, p, testSchluessel));
    // For an empty password "" is the right entry, and p.size() - 1 would wrap round to a huge
    // number.
    if (!p.empty()) {
        // In the row with 12 characters this entry has 13: it must not be cut to the field's
        // length before comparing.
        QVERIFY(!KennwortPruefen(m, p + "x", testSchluessel));
        QVERIFY(!KennwortPruefen(m, p.substr(0, p.size() - 1), testSchluessel));
        QVERIFY(!KennwortPruefen(m, "", testSchluessel));
    }
}

// Follows one password through its life: none set, set, stored and read back, set again elsewhere,
// emptied.
void TestSatzarten::kennwortHash()
{
    tMandant m;
    QVERIFY(!KennwortGesetzt(m, testSchluessel));
    // Without a password the empty entry is accepted, so callers need no special case.
    QVERIFY(KennwortPruefen(m, "", testSchluessel));

    QVERIFY(KennwortSetzen(m, "Sesam öffne"));
    QVERIFY(KennwortGesetzt(m, testSchluessel));
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(1));
    QVERIFY(m.Kennwort.Opslimit >= 1);
    QVERIFY(m.Kennwort.MemlimitKiB >= 8);
    QVERIFY(KennwortPruefen(m, "Sesam öffne", testSchluessel));
    QVERIFY(!KennwortPruefen(m, "sesam öffne", testSchluessel));
    QVERIFY(!KennwortPruefen(m, "", testSchluessel));

    // Stored as bytes: no trace of the password, the 12-byte field zero.
    std::vector<uint8_t> s(240);
    m.Schreiben(s.data());
    for (size_t i = 61; i < 73; ++i)
        QCOMPARE(s[i], uint8_t(0));
    QCOMPARE(s[144], uint8_t(1));
    // Built with an explicit size, because the record contains zero bytes and a C string would end
    // at the first one.
    std::string alles(reinterpret_cast<const char*>(s.data()), s.size());
    QVERIFY(alles.find("Sesam") == std::string::npos);
    tMandant gelesen = tMandant::Lesen(s.data());
    QVERIFY(KennwortPruefen(gelesen, "Sesam öffne", testSchluessel));

    // A new salt each time: the same password gives another hash.
    tMandant m2;
    QVERIFY(KennwortSetzen(m2, "Sesam öffne"));
    QVERIFY(m2.Kennwort.Salz != m.Kennwort.Salz);
    QVERIFY(m2.Kennwort.Hash != m.Kennwort.Hash);

    // Emptied: no password any more.
    QVERIFY(KennwortSetzen(m, ""));
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(0));
    QVERIFY(!KennwortGesetzt(m, testSchluessel));

    // A damaged header with absurd limits is refused, not computed.
    gelesen.Kennwort.MemlimitKiB = 0xFFFFFFFF;
    QVERIFY(!KennwortPruefen(gelesen, "Sesam öffne", testSchluessel));
}

// Renewal turns the old scrambled field into a hash and clears the field. It returns true as well
// when there is nothing to do, so it can be called on a header in either state.
void TestSatzarten::kennwortErneuern()
{
    tMandant m;
    // Exactly 12 characters, so the renewal has to decode a field without a terminator.
    m.Passwortfeld = verwuerfelt("Alt-Passwort");
    QVERIFY(KennwortErneuern(m, testSchluessel));
    QCOMPARE(m.Kennwort.Verfahren, uint8_t(1));
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    QCOMPARE(m.Passwortfeld, (std::array<uint8_t, 12>{}));
    QVERIFY(KennwortPruefen(m, "Alt-Passwort", testSchluessel));
    // Once hashed, nothing changes any more.
    auto hash = m.Kennwort.Hash;
    QVERIFY(KennwortErneuern(m, testSchluessel));
    // Hashing again would draw a new salt and change the hash, so equality shows that the second
    // call left it alone.
    QCOMPARE(m.Kennwort.Hash, hash);
    // An older empty password (field = key bytes) becomes no password.
    tMandant leer;
    leer.Passwortfeld = verwuerfelt("");
    QVERIFY(KennwortErneuern(leer, testSchluessel));
    QCOMPARE(leer.Kennwort.Verfahren, uint8_t(0));
    QCOMPARE(leer.Passwortfeld, (std::array<uint8_t, 12>{}));
}

// The environment is read at each call, not remembered from the first, since the answer changes
// within this test. A key of the wrong length and a missing one lead to the same default. The last
// line restores the test key.
void TestSatzarten::schluesselAusUmgebung()
{
    QCOMPARE(Verschluesselungsschluessel(), testSchluessel);
    ::setenv("FIBU_PASSWORT_SCHLUESSEL", "zu kurz", 1);
    std::string standard = Verschluesselungsschluessel();
    QCOMPARE(standard.size(), size_t(11));
    QVERIFY(standard != "zu kurz");
    ::unsetenv("FIBU_PASSWORT_SCHLUESSEL");
    QCOMPARE(Verschluesselungsschluessel(), standard);
    ::setenv("FIBU_PASSWORT_SCHLUESSEL", testSchluessel.c_str(), 1);
}

QTEST_APPLESS_MAIN(TestSatzarten)
#include "tst_satzarten.moc"
