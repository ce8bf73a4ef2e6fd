// Windows-1252 at the edges: bytes to text and back, and the characters
// that the code page cannot hold.
#include <QTest>

#include "common/Ansi.h"
#include "plattform/Texte.h"

// Each table row pairs Windows-1252 bytes with their text, and umwandeln sends the pair through
// all four functions, so the QString functions and the UTF-8 functions must agree. The two
// encoders report a text they cannot hold with an empty optional.
class TestAnsi : public QObject {
    Q_OBJECT

private slots:
    void umwandeln_data();
    void umwandeln();
    void nichtDarstellbar_data();
    void nichtDarstellbar();
    void jedesByteUeberlebt();
};

void TestAnsi::umwandeln_data()
{
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Konto 1020") << QStringLiteral("Konto 1020");
    QTest::newRow("Umlaute") << QByteArray("Z\xfcrich, \xc4pfel, \xdf") << QStringLiteral("Zürich, Äpfel, ß");
    QTest::newRow("Euro") << QByteArray("\x80 100") << QStringLiteral("€ 100");
    QTest::newRow("Auslassung und Gedankenstrich") << QByteArray("a\x85 b \x96 c") << QStringLiteral("a… b – c");
    QTest::newRow("Anführungszeichen") << QByteArray("\x84Test\x93") << QStringLiteral("„Test“");
    QTest::newRow("Akzente") << QByteArray("caf\xe9 \xe0 Gen\xe8ve") << QStringLiteral("café à Genève");
    // Empty input counts as a success: the encoders must return an optional that holds an empty
    // string, not an empty optional.
    QTest::newRow("leer") << QByteArray() << QString();
}

void TestAnsi::umwandeln()
{
    QFETCH(QByteArray, ansi);
    QFETCH(QString, text);
    QCOMPARE(AnsiText(ansi.toStdString()), text);
    QCOMPARE(AnsiBytes(text), std::optional<std::string>(ansi.toStdString()));
    QCOMPARE(QString::fromStdString(AnsiNachUtf8(ansi.toStdString())), text);
    QCOMPARE(Utf8NachAnsi(text.toStdString()), std::optional<std::string>(ansi.toStdString()));
}

void TestAnsi::nichtDarstellbar_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("polnisch") << QStringLiteral("Łódź");
    QTest::newRow("Pfeil") << QStringLiteral("a → b");
    QTest::newRow("Emoji") << QStringLiteral("Kaffee ☕");
    QTest::newRow("Smiley ausserhalb der Grundebene") << QString::fromUcs4(U"\U0001F600");
    // This is a text of length one whose character has code 0, not an empty text. Both encoders
    // must refuse it.
    QTest::newRow("Nullzeichen") << QString(QChar(0));
}

void TestAnsi::nichtDarstellbar()
{
    QFETCH(QString, text);
    QVERIFY(!AnsiBytes(text).has_value());
    QVERIFY(!Utf8NachAnsi(text.toStdString()).has_value());
}

void TestAnsi::jedesByteUeberlebt()
{
    std::string alle;
    // The loop starts at 1 because code 0 is refused. The range includes bytes such as 0x81, to
    // which Windows-1252 assigns no character; they must survive the round trip as well.
    for (int b = 1; b < 256; ++b)
        alle += char(b);
    QCOMPARE(AnsiBytes(AnsiText(alle)), std::optional<std::string>(alle));
    QCOMPARE(Utf8NachAnsi(AnsiNachUtf8(alle)), std::optional<std::string>(alle));
    // 0xC3 opens a two-byte UTF-8 sequence, so on its own it is malformed input.
    QVERIFY(!Utf8NachAnsi("\xc3").has_value());  // cut UTF-8
}

QTEST_APPLESS_MAIN(TestAnsi)
#include "tst_ansi.moc"
