// The record file manager: every operation code, its results and errors.
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "Testhilfen.h"
#include "common/MsgText.h"
#include "records/Dms.h"

namespace {

// Position in tDmsDatei is a byte offset, so record n starts at n * L and the tests write 2 * L
// (16) for the third record. The test data speaks of record numbers in some columns and of byte
// offsets in others; the factor L tells which.
constexpr int L = 8;  // record length of the test files: key (up to 6) + zero + tag byte

// A record: key text, zero, and a tag byte in the last place.
std::vector<uint8_t> satz(const std::string& key, uint8_t tag = 0)
{
    // Filling with zeros first gives a key of up to six bytes a closing zero before the tag byte,
    // and inhalt and pufferText rely on it to read the key as a C string. The copy below takes
    // key.size() bytes unchecked, so a key must not be longer than L.
    std::vector<uint8_t> s(L, 0);
    std::memcpy(s.data(), key.data(), key.size());
    s[L - 1] = tag;
    return s;
}

void anlegen(const std::string& pfad, const std::vector<std::pair<std::string, uint8_t>>& saetze)
{
    // The bytes are put together here and written past Dms, so the starting contents do not depend
    // on the code under test. The records go in as given, unsorted; a test that searches or
    // inserts by key must pass them in key order.
    std::vector<uint8_t> inhalt;
    for (const auto& [k, t] : saetze) {
        auto s = satz(k, t);
        inhalt.insert(inhalt.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, inhalt);
}

// The file as "key/tag" items.
QStringList inhalt(const std::string& pfad)
{
    // Reads from disk and not through a block, so the tests can see what has reached the file
    // while a block still has it open. Only whole records become items; leftover bytes add REST,
    // so a file of 19 bytes gives two items and REST and fails the comparison.
    auto b = DateiLesen(pfad);
    QStringList l;
    for (size_t i = 0; i + L <= b.size(); i += L)
        l << QStringLiteral("%1/%2").arg(QString::fromLatin1(reinterpret_cast<const char*>(&b[i]))).arg(b[i + L - 1]);
    if (b.size() % L)
        l << QStringLiteral("REST");
    return l;
}

// Gives the buffer in the same "key/tag" form as inhalt, so buffer and file can be held against
// the same strings.
QString pufferText(const uint8_t* p)
{
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(reinterpret_cast<const char*>(p))).arg(p[L - 1]);
}

// Ties a control block to its own buffer and closes it at the end of the scope. d.Puffer points
// into the object itself, so a copied Block would still read and write the buffer of the first
// one; kopienTeilenDateizeiger copies the tDmsDatei instead and redirects its pointer.
struct Block {
    uint8_t puffer[L] = {};
    tDmsDatei d;
    explicit Block(const std::string& pfad, bool eindeutig = false)
    {
        // The constructor sets the fields but opens nothing, so a test can look at results on a
        // closed block and choose how the file is opened.
        Dms(dmsInit, d);
        d.Dateiname = pfad;
        d.Puffer = puffer;
        d.Satzlaenge = L;
        d.Eindeutig = eindeutig ? 1 : 0;
    }
    // Runs also for blocks that were not opened or are closed already; dmsSchliessen returns dmsOk
    // on a closed block.
    ~Block() { Dms(dmsSchliessen, d); }
    // Replaces the whole record, so nothing of a longer earlier key stays behind. The buffer is
    // the input of searches and insertions and the output of reads, so a test has to call this
    // again after a read before it searches for the same key.
    void setze(const std::string& key, uint8_t tag = 0)
    {
        auto s = satz(key, tag);
        std::memcpy(puffer, s.data(), L);
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared here and fills a test's table from the slot
// of the same name with _data added. The class has no fields: tests that need a file make their
// own folder and block. DmsFehler and the message table are global, so what one test leaves there
// the next one finds.
class TestDms : public QObject {
    Q_OBJECT

private slots:
    void codesAufGeschlossenemBlock_data();
    void codesAufGeschlossenemBlock();
    void ungueltigeCodes_data();
    void ungueltigeCodes();
    void oeffnenSchliessenVernichten();
    void schreibgeschuetzt_data();
    void schreibgeschuetzt();
    void oeffnenFragen();
    void lesenInAlleRichtungen();
    void suchen();
    void einfuegen_data();
    void einfuegen();
    void einfuegenEindeutig();
    void einfuegenProben();
    void loeschen();
    void loeschenOhneSatz();
    void aendernUndUmsortieren_data();
    void aendernUndUmsortieren();
    void umsortierenEindeutig();
    void schreiben();
    void stapel_data();
    void stapel();
    void stapelNebenAnderen();
    void kopienTeilenDateizeiger();
    void meldenUndTexte();
};

void TestDms::codesAufGeschlossenemBlock_data()
{
    QTest::addColumn<int>("code");
    // The second loop takes 20 to 59 without gaps, including numbers such as 30 that
    // ungueltigeCodes expects to be refused on an open block too. On a closed block they must all
    // give the same answer.
    for (int c : {2, 3, 4, 5})
        QTest::addRow("%d", c) << c;
    for (int c = 20; c <= 59; ++c)
        QTest::addRow("%d", c) << c;
}

void TestDms::codesAufGeschlossenemBlock()
{
    QFETCH(int, code);
    Testordner o;
    Block b(o.datei("a.dat"));
    // Even with a negative Position the answer has to be dmsFehlerFunktion and not a read or
    // positioning error.
    b.d.Position = -5;
    // The result is reported three ways, as return value, in the global DmsFehler and in the
    // block's Ergebnis, and the three must agree.
    QCOMPARE(Dms(int16_t(code), b.d), dmsFehlerFunktion);
    QCOMPARE(DmsFehler, dmsFehlerFunktion);
    QCOMPARE(b.d.Ergebnis, dmsFehlerFunktion);
    // The file was not there before, so this shows that a refused code does not create it on the
    // way.
    QVERIFY(!QFile::exists(o.pfad("a.dat")));
}

void TestDms::ungueltigeCodes_data()
{
    QTest::addColumn<int>("code");
    // The negative numbers make sure the sign counts: -21 must not be carried out as 21.
    QList<int> codes = {1, 8, 9, 10, 16, 17, 18, 19, 20, 29, 30, 50, 61, 99, 1000, -1, -21};
    for (int c = 37; c <= 48; ++c)
        codes << c;
    for (int c = 52; c <= 58; ++c)
        codes << c;
    for (int c : codes)
        QTest::addRow("%d", c) << c;
}

void TestDms::ungueltigeCodes()
{
    QFETCH(int, code);
    Testordner o;
    anlegen(o.datei("a.dat"), {{"b", 1}, {"d", 2}});
    Block b(o.datei("a.dat"));
    // The block has to be open here. On a closed one dmsFehlerFunktion would come back for other
    // codes too, and the test would say nothing about the number itself.
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(Dms(int16_t(code), b.d), dmsFehlerFunktion);
    QCOMPARE(inhalt(o.datei("a.dat")), QStringList({"b/1", "d/2"}));
}

void TestDms::oeffnenSchliessenVernichten()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    Block b(pfad);
    // dmsOeffnen does not create a missing file; dmsNeu and an accepted dmsOeffnenFragen do.
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsFehlerNichtVorhanden);
    // Code 12, passed as a bare number, must fail on a missing file in the same way as dmsOeffnen.
    QCOMPARE(Dms(12, b.d), dmsFehlerNichtVorhanden);
    QVERIFY(!b.d.Offen);

    // dmsNeu creates, and empties an existing file.
    anlegen(pfad, {{"x", 1}});
    QCOMPARE(Dms(dmsNeu, b.d), dmsOk);
    QVERIFY(b.d.Offen);
    QCOMPARE(b.d.Position, 0);
    QCOMPARE(inhalt(pfad), QStringList());
    QCOMPARE(Dms(15, b.d), dmsOk);  // already open: nothing happens
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
    QVERIFY(!b.d.Offen);
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);  // closed already: still fine

    anlegen(pfad, {{"x", 1}});
    // A left-over offset behind the single record; opening has to set it back to 0.
    b.d.Position = 16;
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(b.d.Position, 0);
    // Opening an open block again succeeds, so callers need not look at Offen first.
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Works on the open block: it closes the file and removes it. The second call below then finds
    // nothing to remove and reports dmsFehlerVernichten.
    QCOMPARE(Dms(dmsVernichten, b.d), dmsOk);
    QVERIFY(!b.d.Offen);
    QVERIFY(!QFile::exists(QString::fromStdString(pfad)));
    QCOMPARE(Dms(dmsVernichten, b.d), dmsFehlerVernichten);

    // A directory is no record file.
    QVERIFY(QDir().mkdir(o.pfad("ordner")));
    Block v(o.datei("ordner"));
    // The three ways to open report the same obstacle differently: plain opening says the file is
    // not there, the two that may create a file say it cannot be opened.
    QCOMPARE(Dms(dmsOeffnen, v.d), dmsFehlerNichtVorhanden);
    QCOMPARE(Dms(dmsNeu, v.d), dmsFehlerOeffnen);
    QCOMPARE(Dms(dmsOeffnenFragen, v.d), dmsFehlerOeffnen);
}

void TestDms::schreibgeschuetzt_data()
{
    // The first row takes the write permission away for real, the second lets Systemaufrufe refuse
    // the open call for this path. The second also works for root, where permission bits do not
    // stop a write.
    QTest::addColumn<bool>("ueberRechte");
    QTest::newRow("nur Leserechte") << true;
    QTest::newRow("vom System verweigert") << false;
}

void TestDms::schreibgeschuetzt()
{
    // A file that may not be written is not opened (for writing, the only
    // way the record file manager opens), and stays as it is.
    QFETCH(bool, ueberRechte);
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"x", 1}});
    // Set up in both rows but given a path to refuse in the second only. It has to live until the
    // last Dms call below, hence its place outside the branch.
    Systemaufrufe sys;
    if (ueberRechte) {
        if (::geteuid() == 0)
            QSKIP("Als root ist jede Datei schreibbar; die Zeile \"vom System verweigert\" prüft die Ablehnung.");
        QCOMPARE(::chmod(pfad.c_str(), 0444), 0);
    } else {
        sys.openVerweigert = pfad;
    }
    Block b(pfad);
    // A file that exists but may not be written counts as not present for dmsOeffnen, while
    // dmsOeffnenFragen and dmsNeu report dmsFehlerOeffnen.
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsFehlerNichtVorhanden);
    QVERIFY(!b.d.Offen);
    QCOMPARE(Dms(dmsOeffnenFragen, b.d), dmsFehlerOeffnen);
    QVERIFY(!b.d.Offen);
    QCOMPARE(Dms(dmsNeu, b.d), dmsFehlerOeffnen);
    QVERIFY(!b.d.Offen);
    // dmsNeu empties a file it can open, so the record still being there after that call shows
    // that the refusal came before any truncation.
    QCOMPARE(inhalt(pfad), QStringList({"x/1"}));
}

void TestDms::oeffnenFragen()
{
    Testordner o;
    SkriptBoxen boxen;
    const std::string pfad = o.datei("neu.dat");
    Block b(pfad);

    // The scripted answers stand in for the user. A "no" gives dmsAbgelehnt, leaves the block
    // closed and creates nothing.
    boxen.antworten = {false};
    QCOMPARE(Dms(dmsOeffnenFragen, b.d), dmsAbgelehnt);
    QVERIFY(!b.d.Offen);
    QVERIFY(!QFile::exists(QString::fromStdString(pfad)));
    // The question is text 0 of the message texts with the path in brackets behind it, so
    // rewording that text changes this line too.
    QCOMPARE(boxen.gezeigt.back(), "JaNein: Datei neu eröffnen? (" + pfad + ")");
    boxen.gezeigt.clear();
    QCOMPARE(DmsMelden(), dmsAbgelehnt);  // never shown
    QVERIFY(boxen.gezeigt.empty());

    boxen.antworten = {true};
    QCOMPARE(Dms(dmsOeffnenFragen, b.d), dmsOk);
    QVERIFY(b.d.Offen);
    QCOMPARE(DateiLesen(pfad).size(), size_t(0));
    // Closed before anlegen rewrites the file, so that the next call really opens it instead of
    // finding the block open.
    Dms(dmsSchliessen, b.d);

    // An existing file opens without a question.
    anlegen(pfad, {{"a", 1}});
    boxen.gezeigt.clear();
    QCOMPARE(Dms(dmsOeffnenFragen, b.d), dmsOk);
    QVERIFY(boxen.gezeigt.empty());
    QCOMPARE(inhalt(pfad), QStringList({"a/1"}));
    QCOMPARE(boxen.ohneAntwort, 0);
}

void TestDms::lesenInAlleRichtungen()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {});
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // On an empty file the codes split in two groups: first, last and current record fail with the
    // read error, while next and previous report that the end or the start is reached. A caller
    // looping with dmsNaechster therefore sees its normal end and not a failure.
    QCOMPARE(Dms(dmsErster, b.d), dmsFehlerLesen);
    QCOMPARE(Dms(dmsLetzter, b.d), dmsFehlerLesen);
    QCOMPARE(Dms(dmsNaechster, b.d), dmsFehlerLetzter);
    QCOMPARE(Dms(dmsVoriger, b.d), dmsFehlerErster);
    QCOMPARE(Dms(dmsAktuell, b.d), dmsFehlerLesen);
    QCOMPARE(Dms(dmsGroesse, b.d), dmsOk);
    QCOMPARE(b.d.Dateigroesse, 0);
    Dms(dmsSchliessen, b.d);

    anlegen(pfad, {{"a", 1}, {"b", 2}, {"c", 3}});
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(Dms(dmsGroesse, b.d), dmsOk);
    // Dateigroesse counts bytes, not records: three records give 24.
    QCOMPARE(b.d.Dateigroesse, 3 * L);

    QCOMPARE(Dms(dmsLetzter, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("c/3"));
    QCOMPARE(b.d.Position, 2 * L);
    // On the last record: 7, buffer and position unchanged.
    QCOMPARE(Dms(dmsNaechster, b.d), dmsFehlerLetzter);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("c/3"));
    QCOMPARE(b.d.Position, 2 * L);
    // From offset 16 back to 8; the refused dmsNaechster before must not have moved the starting
    // point.
    QCOMPARE(Dms(dmsVoriger, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("b/2"));
    QCOMPARE(b.d.Position, L);

    QCOMPARE(Dms(dmsErster, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("a/1"));
    QCOMPARE(b.d.Position, 0);
    // The mirror case of dmsNaechster on the last record: the buffer keeps a/1, so a caller goes
    // on working with the record it has.
    QCOMPARE(Dms(dmsVoriger, b.d), dmsFehlerErster);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("a/1"));
    QCOMPARE(Dms(dmsNaechster, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("b/2"));

    // Position set by hand, then dmsAktuell.
    b.d.Position = 2 * L;
    QCOMPARE(Dms(dmsAktuell, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("c/3"));
    // 24 is exactly the end of the file, the first offset with no record behind it. The failed
    // read leaves Position there instead of pulling it back.
    b.d.Position = 3 * L;
    QCOMPARE(Dms(dmsAktuell, b.d), dmsFehlerLesen);
    QCOMPARE(b.d.Position, 3 * L);
    b.d.Position = -L;  // a negative position counts as 0
    QCOMPARE(Dms(dmsAktuell, b.d), dmsOk);
    QCOMPARE(b.d.Position, 0);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("a/1"));

    // dmsAnfang and repeated dmsLesen walk the file until 4.
    QCOMPARE(Dms(dmsAnfang, b.d), dmsOk);
    QStringList gelesen;
    QList<int> positionen;
    // dmsLesen reads at the file pointer, moves it on and sets Position to the start of the record
    // just read, not behind it; hence 0, 8, 16 in the list.
    while (Dms(dmsLesen, b.d) == dmsOk) {
        gelesen << pufferText(b.puffer);
        positionen << b.d.Position;
    }
    // The loop condition drops the result that ended it, so it is taken from DmsFehler. Another
    // Dms call in between would overwrite it.
    QCOMPARE(DmsFehler, dmsFehlerLesen);
    QCOMPARE(gelesen, QStringList({"a/1", "b/2", "c/3"}));
    QCOMPARE(positionen, QList<int>({0, L, 2 * L}));

    // dmsPositionieren, then dmsLesen reads on from the current record.
    b.d.Position = L;
    QCOMPARE(Dms(dmsPositionieren, b.d), dmsOk);
    QCOMPARE(Dms(dmsLesen, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("b/2"));
    QCOMPARE(Dms(dmsLesen, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("c/3"));
    QCOMPARE(b.d.Position, 2 * L);
}

void TestDms::suchen()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    // The keys are in text order, so "3" stands between "20" and "30". The two records with key 20
    // differ in their tag, which shows which of them was found.
    anlegen(pfad, {{"10", 1}, {"20", 2}, {"20", 3}, {"3", 4}, {"30", 5}});
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);

    // A position of -1 marks a miss and is not compared; the loop then expects Position to stay
    // where it was.
    struct Fall {
        const char* key;
        int16_t ab;
        int abPos;
        int16_t genau;
        int genauPos;
        const char* gefunden;
    };
    // key; dmsSuchenAb result, position; dmsSuchen result, position; record found by dmsSuchenAb
    constexpr int16_t ok = dmsOk, fehlt = dmsFehlerNichtGefunden;
    // dmsSuchenAb finds the first record whose key is not smaller than the one sought, dmsSuchen
    // wants the same key. So "2" gives record 1 (20) in the first and nothing in the second. "3"
    // must stop at record 3 and not at 30, "31" lies behind the last key, and the empty key comes
    // before all of them.
    const Fall faelle[] = {
        {"", ok, 0, fehlt, -1, "10/1"}, {"10", ok, 0, ok, 0, "10/1"},          {"15", ok, 1, fehlt, -1, "20/2"},
        {"20", ok, 1, ok, 1, "20/2"},   {"2", ok, 1, fehlt, -1, "20/2"},       {"3", ok, 3, ok, 3, "3/4"},
        {"30", ok, 4, ok, 4, "30/5"},   {"31", fehlt, -1, fehlt, -1, nullptr}, {"4", fehlt, -1, fehlt, -1, nullptr},
    };
    for (const Fall& f : faelle) {
        // No record in the file has tag 99, so the buffer shows whether a record was read into it
        // or the search left it alone.
        b.setze(f.key, 99);
        // Shows two things: a miss leaves Position alone, and a search does not start from it, as
        // "10" is found at 0 although Position says 16.
        b.d.Position = 2 * L;
        QCOMPARE(Dms(dmsSuchenAb, b.d), f.ab);
        if (f.ab == dmsOk) {
            QCOMPARE(b.d.Position, f.abPos * L);
            QCOMPARE(pufferText(b.puffer), QString::fromLatin1(f.gefunden));
        } else {
            QCOMPARE(b.d.Position, 2 * L);
            QCOMPARE(pufferText(b.puffer), QStringLiteral("%1/99").arg(QString::fromLatin1(f.key)));
        }
        // A successful dmsSuchenAb has put the found record into the buffer. Without filling it
        // again, the search for "15" would look for "20" here and succeed.
        b.setze(f.key, 99);
        b.d.Position = 2 * L;
        QCOMPARE(Dms(dmsSuchen, b.d), f.genau);
        QCOMPARE(b.d.Position, f.genau == dmsOk ? f.genauPos * L : 2 * L);
    }

    // dmsSuchenWeiter finds the next record with the same key.
    b.setze("20");
    QCOMPARE(Dms(dmsSuchen, b.d), dmsOk);
    // Goes on from record 1 to record 2, which has the same key. The next call meets "3" in record
    // 3 and reports a miss, leaving buffer and Position on the last match.
    QCOMPARE(Dms(dmsSuchenWeiter, b.d), dmsOk);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("20/3"));
    QCOMPARE(Dms(dmsSuchenWeiter, b.d), dmsFehlerNichtGefunden);
    QCOMPARE(pufferText(b.puffer), QStringLiteral("20/3"));
    QCOMPARE(b.d.Position, 2 * L);
}

void TestDms::einfuegen_data()
{
    QTest::addColumn<QStringList>("vorher");
    QTest::addColumn<QString>("neu");
    // The byte offset in d.Position before the call. It may shorten the search for the place but
    // must not influence the result, so the rows vary it over good, misaligned and far too large
    // values. The column landung is a record number instead.
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("nachher");
    QTest::addColumn<int>("landung");

    const QStringList fuenf = {"b/1", "d/2", "f/3", "h/4", "j/5"};
    QTest::newRow("leere Datei") << QStringList() << "m/9" << 0 << QStringList({"m/9"}) << 0;
    QTest::newRow("ein Satz, davor") << QStringList({"m/1"}) << "a/9" << 0 << QStringList({"a/9", "m/1"}) << 0;
    QTest::newRow("ein Satz, danach") << QStringList({"m/1"}) << "z/9" << 0 << QStringList({"m/1", "z/9"}) << 1;
    QTest::newRow("anhängen") << fuenf << "k/9" << 0 << (fuenf + QStringList({"k/9"})) << 5;
    // An equal key goes behind the existing one, so this takes the last place just as a larger key
    // does.
    QTest::newRow("gleich dem letzten") << fuenf << "j/9" << 0 << (fuenf + QStringList({"j/9"})) << 5;
    QTest::newRow("ganz vorne") << fuenf << "a/9" << 0 << QStringList({"a/9", "b/1", "d/2", "f/3", "h/4", "j/5"}) << 0;
    QTest::newRow("vorne, Position hinten")
        << fuenf << "a/9" << 4 * L << QStringList({"a/9", "b/1", "d/2", "f/3", "h/4", "j/5"}) << 0;
    QTest::newRow("Mitte") << fuenf << "e/9" << 0 << QStringList({"b/1", "d/2", "e/9", "f/3", "h/4", "j/5"}) << 2;
    QTest::newRow("Mitte, Position davor")
        << fuenf << "g/9" << L << QStringList({"b/1", "d/2", "f/3", "g/9", "h/4", "j/5"}) << 3;
    // Offset 3 is inside the first record. Taken as a place to compare from, it would give a key
    // made of shifted bytes.
    QTest::newRow("Mitte, Position ungültig")
        << fuenf << "g/9" << 3 << QStringList({"b/1", "d/2", "f/3", "g/9", "h/4", "j/5"}) << 3;
    // Offset 400 in a file of 40 bytes: there is no record to read there, and the insertion must
    // still find its place.
    QTest::newRow("Mitte, Position hinter dem Ende")
        << fuenf << "c/9" << 50 * L << QStringList({"b/1", "c/9", "d/2", "f/3", "h/4", "j/5"}) << 1;
    // Insertion goes behind the whole run of equal keys: records 1 and 2 have key d, so the new
    // one lands at 3 and equal keys keep the order in which they came.
    QTest::newRow("gleicher Schlüssel kommt nach den vorhandenen")
        << QStringList({"b/1", "d/2", "d/3", "f/4"}) << "d/9" << 0 << QStringList({"b/1", "d/2", "d/3", "d/9", "f/4"})
        << 3;
    QTest::newRow("Präfix sortiert zuerst")
        << QStringList({"ab/1", "b/2"}) << "a/9" << 0 << QStringList({"a/9", "ab/1", "b/2"}) << 0;
    // Compared byte by byte, "11000" comes before "120" at its second character, and "120" before
    // "1200" because it ends first. As numbers the order would be another one.
    QTest::newRow("Text, nicht Zahl: 1000 vor 20")
        << QStringList({"11000/1", "120/2"}) << "1200/9" << 0 << QStringList({"11000/1", "120/2", "1200/9"}) << 2;
    // The byte e4 is 228 without a sign and sorts behind z (122). As a signed char it would be -28
    // and land in front of a.
    QTest::newRow("Bytes ohne Vorzeichen") << QStringList({"a/1", "z/2"}) << QString::fromLatin1("\xe4/9") << 0
                                           << QStringList({"a/1", "z/2", QString::fromLatin1("\xe4/9")}) << 2;
}

void TestDms::einfuegen()
{
    QFETCH(QStringList, vorher);
    QFETCH(QString, neu);
    QFETCH(int, position);
    QFETCH(QStringList, nachher);
    QFETCH(int, landung);

    Testordner o;
    const std::string pfad = o.datei("a.dat");
    std::vector<std::pair<std::string, uint8_t>> saetze;
    for (const QString& s : vorher) {
        auto teile = s.split(QLatin1Char('/'));
        // toLatin1 keeps a character such as e4 as one byte. Going straight to a std::string would
        // encode it as UTF-8 in two bytes, and the record would no longer match the expected item.
        saetze.emplace_back(teile[0].toLatin1().toStdString(), uint8_t(teile[1].toInt()));
    }
    anlegen(pfad, saetze);
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    auto teile = neu.split(QLatin1Char('/'));
    b.setze(teile[0].toLatin1().toStdString(), uint8_t(teile[1].toInt()));
    b.d.Position = position;
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    // After the insertion Position points at the new record, whatever it held before.
    QCOMPARE(b.d.Position, landung * L);
    QCOMPARE(pufferText(b.puffer), neu);  // the buffer is not changed
    QCOMPARE(inhalt(pfad), nachher);
}

void TestDms::einfuegenEindeutig()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"b", 1}, {"d", 2}, {"f", 3}});
    Block b(pfad, true);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // First, middle and last record: a duplicate must be noticed wherever the search for the place
    // ends. Tag 9 would show in the file if the old record were overwritten instead.
    for (const char* key : {"b", "d", "f"}) {
        b.setze(key, 9);
        QCOMPARE(Dms(dmsEinfuegen, b.d), dmsFehlerVorhanden);
        QCOMPARE(inhalt(pfad), QStringList({"b/1", "d/2", "f/3"}));
    }
    b.setze("e", 9);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"b/1", "d/2", "e/9", "f/3"}));
}

void TestDms::stapel_data()
{
    // Steps: "+k/t" inserts, "=i:k/t" writes at record i; the results of
    // the steps (then of Abschliessen); the file after.
    QTest::addColumn<QStringList>("vorher");
    QTest::addColumn<bool>("eindeutig");
    QTest::addColumn<QStringList>("schritte");
    // One result after the other with no separator, the last one from Abschliessen. Three steps
    // that succeed thus give "0000".
    QTest::addColumn<QString>("ergebnisse");
    QTest::addColumn<QStringList>("nachher");
    const QStringList drei = {"b/1", "d/2", "f/3"};
    QTest::newRow("in eine leere Datei") << QStringList() << false << QStringList({"+m/1", "+c/2", "+x/3"}) << "0000"
                                         << QStringList({"c/2", "m/1", "x/3"});
    QTest::newRow("hinten, gleiche Schlüssel in ihrer Folge")
        << drei << false << QStringList({"+f/9", "+g/8", "+g/7", "+z/6"}) << "00000"
        << QStringList({"b/1", "d/2", "f/3", "f/9", "g/8", "g/7", "z/6"});
    // The keys arrive out of order and end up sorted, with equal ones in order of arrival: e/9
    // before e/7, and d/4 behind the d/2 that was in the file.
    QTest::newRow("überall, durcheinander")
        << drei << false << QStringList({"+e/9", "+a/8", "+e/7", "+c/6", "+g/5", "+d/4"}) << "0000000"
        << QStringList({"a/8", "b/1", "c/6", "d/2", "d/4", "e/9", "e/7", "f/3", "g/5"});
    // A duplicate is refused against the file (d) and also against what the batch itself has taken
    // in (the second c and the second z). The 9 is dmsFehlerVorhanden and comes at once, not at
    // the end.
    QTest::newRow("eindeutig: vorhandene und doppelte abgelehnt")
        << drei << true << QStringList({"+d/9", "+c/8", "+c/7", "+a/6", "+z/5", "+z/4"}) << "9090090"
        << QStringList({"a/6", "b/1", "c/8", "d/2", "f/3", "z/5"});
    QTest::newRow("an Ort, der letzte gilt")
        << drei << false << QStringList({"=2:f/9", "=0:b/8", "=2:f/7"}) << "0000" << QStringList({"b/8", "d/2", "f/7"});
    QTest::newRow("an Ort, dann eingefügt")
        << drei << false << QStringList({"=1:d/9", "+c/5"}) << "000" << QStringList({"b/1", "c/5", "d/9", "f/3"});
    // Record 0 in the second step is the a/5 inserted just before, no longer b/1. Positions given
    // to Ersetzen therefore count the insertions already made through the batch.
    QTest::newRow("eingefügt, dann an Ort")
        << drei << false << QStringList({"+a/5", "=0:a/6"}) << "000" << QStringList({"a/6", "b/1", "d/2", "f/3"});
    // Step number 9 makes stapel() pass an offset that is not on a record. The string reads 0, 13,
    // 0: the refused step has a result of two digits and does not spoil the batch.
    QTest::newRow("an Ort: keine Satzgrenze")
        << drei << false << QStringList({"=0:b/8", "=9:x/1"}) << "0130" << QStringList({"b/8", "d/2", "f/3"});
}

// A batch gives the file, and the results, that the same insertions and
// writes one by one give (dmsEinfuegen, dmsZurueckschreiben).
void TestDms::stapel()
{
    QFETCH(QStringList, vorher);
    QFETCH(bool, eindeutig);
    QFETCH(QStringList, schritte);
    QFETCH(QString, ergebnisse);
    QFETCH(QStringList, nachher);
    Testordner o;
    auto saetzeVon = [](const QStringList& l) {
        std::vector<std::pair<std::string, uint8_t>> r;
        for (const QString& s : l)
            r.emplace_back(s.section('/', 0, 0).toStdString(), uint8_t(s.section('/', 1).toInt()));
        return r;
    };
    // Two files with the same start: one is changed through single Dms calls, the other through
    // the batch, and both must end with the same results and contents.
    const std::string einzeln = o.datei("einzeln.dat"), gestapelt = o.datei("stapel.dat");
    anlegen(einzeln, saetzeVon(vorher));
    anlegen(gestapelt, saetzeVon(vorher));
    Block e(einzeln, eindeutig), b(gestapelt, eindeutig);
    QCOMPARE(Dms(dmsOeffnen, e.d), dmsOk);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QString ist, einzelnIst;
    {
        // The inner braces end the batch before the files are compared and while block b still
        // exists.
        tDmsStapel s(b.d);
        for (const QString& schritt : schritte) {
            // Cuts off the instruction: "+c/5" and "=2:f/9" leave "c/5" and "f/9". The key may not
            // contain a slash, as the next line splits there.
            const QString rec = schritt.mid(schritt.indexOf(schritt.startsWith('=') ? ':' : '+') + 1);
            e.setze(rec.section('/', 0, 0).toStdString(), uint8_t(rec.section('/', 1).toInt()));
            const auto neu = satz(rec.section('/', 0, 0).toStdString(), uint8_t(rec.section('/', 1).toInt()));
            int16_t r1, r2;
            if (schritt.startsWith('=')) {
                const int i = schritt.mid(1, schritt.indexOf(':') - 1).toInt();
                e.d.Position = i * L;
                // For a record number behind the end no single call is made; the expected code is
                // put in by hand. The step with number 9 depends on this, since
                // dmsZurueckschreiben is not given a misaligned offset here.
                r1 = i < int(inhalt(einzeln).size()) ? Dms(dmsZurueckschreiben, e.d) : int16_t(dmsFehlerFunktion);
                // Number 9 becomes offset 75 (9 * 8 + 3), which is not a multiple of the record
                // length.
                r2 = s.Ersetzen(int64_t(i) * L + (i == 9 ? 3 : 0), neu.data());
            } else {
                r1 = Dms(dmsEinfuegen, e.d);
                r2 = s.Einfuegen(neu.data());
            }
            einzelnIst += QString::number(r1);
            ist += QString::number(r2);
            // Holds for r2 because the batch call comes last in both branches; the single call
            // before it has set DmsFehler as well.
            QCOMPARE(DmsFehler, r2);
        }
        ist += QString::number(s.Abschliessen());
    }
    QCOMPARE(ist, ergebnisse);
    // Single calls have no closing step, so a zero is added in place of the result of
    // Abschliessen.
    QCOMPARE(einzelnIst + "0", ergebnisse);
    QCOMPARE(inhalt(gestapelt), nachher);
    QCOMPARE(inhalt(einzeln), nachher);
}

// What a batch holds is not read until it is written; another write, the
// flush and the close write it first; a batch dropped unfinished leaves
// the file as it was, also after a part of it went to disk; one batch per
// file, none on a reader's block or a closed one.
void TestDms::stapelNebenAnderen()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"b", 1}, {"d", 2}, {"f", 3}});
    const auto vorher = DateiLesen(pfad);
    {
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
        tDmsStapel s(b.d);
        // Building a second batch on the same block raises no error by itself; the refusal shows
        // at its first use, and the first batch goes on working.
        tDmsStapel zweiter(b.d);
        QCOMPARE(zweiter.Einfuegen(satz("x", 1).data()), dmsFehlerFunktion);
        QCOMPARE(s.Einfuegen(satz("c", 9).data()), dmsOk);
        // The record c is accepted but still held, so the size is that of the three old records.
        QCOMPARE(Dms(dmsGroesse, b.d), dmsOk);
        QCOMPARE(b.d.Dateigroesse, 3 * L);
        QCOMPARE(Dms(dmsErster, b.d), dmsOk);
        b.setze("e", 8);
        // An insertion through the block needs the real file contents to find its place, so the
        // held c is written first; both are in the file afterwards.
        QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
        QCOMPARE(inhalt(pfad), QStringList({"b/1", "c/9", "d/2", "e/8", "f/3"}));
        QCOMPARE(s.Ersetzen(0, satz("b", 7).data()), dmsOk);
        QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
        QCOMPARE(inhalt(pfad), QStringList({"b/7", "c/9", "d/2", "e/8", "f/3"}));
        QCOMPARE(s.Einfuegen(satz("g", 6).data()), dmsOk);
        // Closing writes what is held, here g, without a call of Abschliessen. After that the
        // batch has no open file and refuses further records.
        QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
        QCOMPARE(inhalt(pfad), QStringList({"b/7", "c/9", "d/2", "e/8", "f/3", "g/6"}));
        QCOMPARE(s.Einfuegen(satz("h", 5).data()), dmsFehlerFunktion);
    }
    // Dropped: held, and appended in part (more than a megabyte).
    for (int n : {5, 200000}) {
        DateiSchreiben(pfad, vorher);
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
        {
            tDmsStapel s(b.d);
            char key[16];
            for (int i = 0; i < n; ++i) {
                // Five hex digits hold every number up to 199999 (30d3f), so the keys have six
                // characters, rise steadily and sort behind f: the records are pure appends.
                std::snprintf(key, sizeof key, "g%05x", unsigned(i));
                QCOMPARE(s.Einfuegen(satz(key, 1).data()), dmsOk);
            }
            // For the small count the file must still have its 24 bytes, for the large one it must
            // have grown. Without this the second round might not reach the case it is meant for.
            QCOMPARE(int(DateiLesen(pfad).size()) > 3 * L, n > 100000);
        }
        // Leaving the scope without Abschliessen drops the batch: the comparison is byte for byte,
        // so an already appended part has to be gone again.
        QCOMPARE(DateiLesen(pfad), vorher);
        // A dropped batch frees the block; a new one on it must be accepted and work normally.
        tDmsStapel s(b.d);
        QCOMPARE(s.Einfuegen(satz("a", 1).data()), dmsOk);
        QCOMPARE(s.Abschliessen(), dmsOk);
        QCOMPARE(inhalt(pfad), QStringList({"a/1", "b/1", "d/2", "f/3"}));
    }
    {
        DateiSchreiben(pfad, vorher);
        Block leser(pfad);
        // Has to be set before opening. The batch on such a block reports dmsFehlerSchreiben,
        // whereas a closed block gives dmsFehlerFunktion.
        leser.d.NurLesen = true;
        QCOMPARE(Dms(dmsOeffnen, leser.d), dmsOk);
        tDmsStapel s(leser.d);
        QCOMPARE(s.Einfuegen(satz("c", 1).data()), dmsFehlerSchreiben);
        Block zu(pfad);
        tDmsStapel t(zu.d);
        QCOMPARE(t.Einfuegen(satz("c", 1).data()), dmsFehlerFunktion);
        QCOMPARE(t.Abschliessen(), dmsFehlerFunktion);
    }
    QCOMPARE(DateiLesen(pfad), vorher);
}

void TestDms::einfuegenProben()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    std::vector<std::pair<std::string, uint8_t>> saetze;
    // The keys run from 100000 to 100999, all six digits long, so their text order equals their
    // number order. The tag wraps at 256 and is not compared.
    for (int i = 0; i < 1000; ++i)
        saetze.emplace_back(QStringLiteral("%1").arg(100000 + i).toStdString(), uint8_t(i));
    anlegen(pfad, saetze);
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Counts system calls from here on; each measured insertion calls zuruecksetzen first, so
    // calls made before it do not count.
    Systemaufrufe sys;
    // Appending in key order: one probe of the last record, one write.
    for (int i = 0; i < 10; ++i) {
        sys.zuruecksetzen();
        b.setze(QStringLiteral("%1").arg(101000 + i).toStdString(), 7);
        QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
        // One read is enough because the new key is larger than the last one, which settles the
        // place. More reads here would mean that appending has become slower for growing files.
        QCOMPARE(sys.preads, 1);
        QCOMPARE(sys.pwrites, 1);
        QCOMPARE(b.d.Position, (1000 + i) * L);
    }
    // In the middle: the probes read the last record, the middle one and
    // the one at Position; then the scan and the moves.
    sys.zuruecksetzen();
    b.d.Position = 0;
    // Sorts behind 100500, of which it is a longer form, and before 100501, so it lands at record
    // 501.
    b.setze("100500x", 7);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    QCOMPARE(b.d.Position, 501 * L);
    // Probes, a scan in growing blocks up to the landing, one block moved:
    // the records that move go to the rollback file (one block, then its
    // header), the file grows by one record, the block moves, the new
    // record, the rollback file's header voided.
    QVERIFY2(sys.preads <= 12, QByteArray::number(qint64(sys.preads)));
    // The file has 1010 records by now, and the 509 from place 501 on must move: 4072 bytes,
    // counted here as one block. Another block size, or another order of securing and moving,
    // changes these figures.
    QCOMPARE(sys.pwrites, 5);
    QCOMPARE(sys.truncates, 1);
    QCOMPARE(inhalt(pfad).size(), 1011);
}

void TestDms::loeschen()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);

    b.d.Position = L;
    // The records behind the deleted one move up and Position stays, so a loop that deletes must
    // not step on after a deletion or it would skip a record.
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"a/1", "c/3", "d/4"}));
    QCOMPARE(pufferText(b.puffer), QStringLiteral("c/3"));  // the record that now stands there
    QCOMPARE(b.d.Position, L);

    b.d.Position = 2 * L;  // the last one: the buffer becomes zero bytes
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"a/1", "c/3"}));
    QCOMPARE(std::vector<uint8_t>(b.puffer, b.puffer + L), std::vector<uint8_t>(L, 0));

    b.d.Position = 0;
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    // The same call again takes c, which has moved up to offset 0; with the file then empty, the
    // buffer is zeroed.
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList());
    QCOMPARE(std::vector<uint8_t>(b.puffer, b.puffer + L), std::vector<uint8_t>(L, 0));
}

void TestDms::loeschenOhneSatz()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {});
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsFehlerLesen);  // empty file
    QCOMPARE(DateiLesen(pfad).size(), size_t(0));
    // The file is rewritten from outside next, so the block has to be closed to make the following
    // dmsOeffnen a real one.
    Dms(dmsSchliessen, b.d);

    anlegen(pfad, {{"a", 1}, {"b", 2}});
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // The offsets are 16, 40 and 11. The last is inside record b and must not be rounded down to
    // 8, which would delete b.
    for (int pos : {2 * L, 5 * L, L + 3}) {  // beyond the last record, not on a record
        b.d.Position = pos;
        QCOMPARE(Dms(dmsLoeschen, b.d), dmsFehlerLesen);
        QCOMPARE(inhalt(pfad), QStringList({"a/1", "b/2"}));
    }
}

void TestDms::aendernUndUmsortieren_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<QStringList>("nachher");
    QTest::addColumn<int>("neuePosition");

    // The column is declared as int and Qt Test checks the type of each value put in, so the codes
    // are turned into ints here.
    const int A = dmsAendern, U = dmsUmsortieren;
    QTest::newRow("Ändern, gleicher Schlüssel: an Ort und Stelle")
        << A << 2 << "c/9" << QStringList({"a/1", "b/2", "c/9", "d/4", "e/5"}) << 2;
    // The new place is counted without the record that moves: a, c, d, e remain, and dd goes
    // behind d to place 3.
    QTest::newRow("Ändern, Schlüssel nach hinten")
        << A << 1 << "dd/9" << QStringList({"a/1", "c/3", "d/4", "dd/9", "e/5"}) << 3;
    QTest::newRow("Ändern, Schlüssel nach vorne")
        << A << 3 << "0/9" << QStringList({"0/9", "a/1", "b/2", "c/3", "e/5"}) << 0;
    // Without the old record four are left, so the end is place 4, not 5.
    QTest::newRow("Ändern, Schlüssel ans Ende")
        << A << 0 << "z/9" << QStringList({"b/2", "c/3", "d/4", "e/5", "z/9"}) << 4;
    QTest::newRow("Ändern, neuer Schlüssel, gleicher Platz")
        << A << 2 << "cc/9" << QStringList({"a/1", "b/2", "cc/9", "d/4", "e/5"}) << 2;
    QTest::newRow("Ändern, auf vorhandenen Schlüssel: dahinter")
        << A << 0 << "d/9" << QStringList({"b/2", "c/3", "d/4", "d/9", "e/5"}) << 3;
    QTest::newRow("Umsortieren, gleicher Schlüssel: nach den gleichen")
        << U << 1 << "b/9" << QStringList({"a/1", "b/9", "c/3", "d/4", "e/5"}) << 1;
    QTest::newRow("Umsortieren, nach hinten")
        << U << 0 << "d/9" << QStringList({"b/2", "c/3", "d/4", "d/9", "e/5"}) << 3;
    // Equal keys apply here too: a/9 goes behind a/1 and not to the front, hence place 1.
    QTest::newRow("Umsortieren, letzter nach vorne")
        << U << 4 << "a/9" << QStringList({"a/1", "a/9", "b/2", "c/3", "d/4"}) << 1;
}

void TestDms::aendernUndUmsortieren()
{
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(QString, neu);
    QFETCH(QStringList, nachher);
    QFETCH(int, neuePosition);

    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Names the record to change; the buffer filled below holds its new contents. Both have to be
    // set before the call, and Position afterwards gives the record's new place.
    b.d.Position = position * L;
    auto teile = neu.split(QLatin1Char('/'));
    b.setze(teile[0].toStdString(), uint8_t(teile[1].toInt()));
    QCOMPARE(Dms(int16_t(code), b.d), dmsOk);
    QCOMPARE(inhalt(pfad), nachher);
    QCOMPARE(b.d.Position, neuePosition * L);
}

void TestDms::umsortierenEindeutig()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"a", 1}, {"b", 2}, {"c", 3}});
    Block b(pfad, true);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Moving onto another record's key is refused and changes nothing.
    b.d.Position = 0;
    b.setze("c", 9);
    // The key c belongs to the third record. The refusal must come before the first record is
    // taken out, or a would be lost.
    QCOMPARE(Dms(dmsAendern, b.d), dmsFehlerVorhanden);
    QCOMPARE(inhalt(pfad), QStringList({"a/1", "b/2", "c/3"}));
    // Its own key is no duplicate.
    b.d.Position = L;
    b.setze("b", 9);
    QCOMPARE(Dms(dmsUmsortieren, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"a/1", "b/9", "c/3"}));
    // Beyond the end there is nothing to move.
    b.d.Position = 3 * L;
    QCOMPARE(Dms(dmsAendern, b.d), dmsFehlerLesen);
    QCOMPARE(Dms(dmsUmsortieren, b.d), dmsFehlerLesen);
    QCOMPARE(inhalt(pfad), QStringList({"a/1", "b/9", "c/3"}));
}

void TestDms::schreiben()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    SkriptBoxen boxen;
    Block b(pfad);
    QCOMPARE(Dms(dmsNeu, b.d), dmsOk);
    b.setze("", 1);
    b.d.Position = 3 * L;
    // Writes at the start of the file whatever Position says and leaves Position at 24. The second
    // call below therefore replaces the record instead of adding one.
    QCOMPARE(Dms(dmsKopfSchreiben, b.d), dmsOk);  // extends an empty file
    QCOMPARE(b.d.Position, 3 * L);
    QCOMPARE(inhalt(pfad), QStringList({"/1"}));
    b.setze("", 2);
    QCOMPARE(Dms(dmsKopfSchreiben, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"/2"}));

    b.setze("m", 3);
    QCOMPARE(Dms(dmsAnhaengen, b.d), dmsOk);
    b.setze("a", 4);
    QCOMPARE(Dms(dmsAnhaengen, b.d), dmsOk);  // no key order here
    QCOMPARE(inhalt(pfad), QStringList({"/2", "m/3", "a/4"}));

    b.d.Position = L;
    b.setze("n", 5);
    // Writes at Position without looking at the keys, so n/5 stands before a/4; keeping the order
    // is up to the caller, or to dmsAendern.
    QCOMPARE(Dms(dmsZurueckschreiben, b.d), dmsOk);
    QCOMPARE(b.d.Position, L);
    QCOMPARE(inhalt(pfad), QStringList({"/2", "n/5", "a/4"}));

    // dmsSchreiben writes at the file pointer, behind the record just read.
    QCOMPARE(Dms(dmsAnfang, b.d), dmsOk);
    // After this read the file pointer is at 8 while Position is still 0. The write below must
    // change record 1 and leave Position alone.
    QCOMPARE(Dms(dmsLesen, b.d), dmsOk);
    b.setze("o", 6);
    QCOMPARE(Dms(dmsSchreiben, b.d), dmsOk);
    QCOMPARE(b.d.Position, 0);
    QCOMPARE(inhalt(pfad), QStringList({"/2", "o/6", "a/4"}));

    // dmsLeeren cuts at the file pointer.
    b.d.Position = L;
    // Moves the file pointer to 8, so one record survives the cut; without it the cut would fall
    // wherever the last operation had left the pointer.
    QCOMPARE(Dms(dmsPositionieren, b.d), dmsOk);
    QCOMPARE(Dms(dmsLeeren, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList({"/2"}));
    QCOMPARE(std::vector<uint8_t>(b.puffer, b.puffer + L), std::vector<uint8_t>(L, 0));
    QCOMPARE(Dms(dmsAnfang, b.d), dmsOk);
    QCOMPARE(Dms(dmsLeeren, b.d), dmsOk);
    QCOMPARE(inhalt(pfad), QStringList());
    QVERIFY(boxen.gezeigt.empty());
}

void TestDms::kopienTeilenDateizeiger()
{
    Testordner o;
    const std::string pfad = o.datei("a.dat");
    anlegen(pfad, {{"a", 1}, {"b", 2}, {"c", 3}});
    Block a(pfad);
    QCOMPARE(Dms(dmsOeffnen, a.d), dmsOk);
    uint8_t zweiterPuffer[L] = {};
    // The copy takes over the buffer pointer as well. Without the next line both blocks would read
    // into a.puffer and the comparisons below would prove nothing.
    tDmsDatei kopie = a.d;
    kopie.Puffer = zweiterPuffer;

    // Own buffers and positions ...
    QCOMPARE(Dms(dmsLetzter, kopie), dmsOk);
    QCOMPARE(Dms(dmsErster, a.d), dmsOk);
    QCOMPARE(pufferText(a.puffer), QStringLiteral("a/1"));
    QCOMPARE(pufferText(zweiterPuffer), QStringLiteral("c/3"));
    QCOMPARE(a.d.Position, 0);
    QCOMPARE(kopie.Position, 2 * L);
    // ... but one file pointer: the copy reads on behind the original's read.
    QCOMPARE(Dms(dmsLesen, kopie), dmsOk);
    QCOMPARE(pufferText(zweiterPuffer), QStringLiteral("b/2"));
    QCOMPARE(kopie.Position, L);
    QCOMPARE(Dms(dmsLesen, a.d), dmsOk);
    QCOMPARE(pufferText(a.puffer), QStringLiteral("c/3"));

    // A write through the copy is seen through the original.
    kopie.Position = 0;
    std::memcpy(zweiterPuffer, satz("a", 7).data(), L);
    QCOMPARE(Dms(dmsZurueckschreiben, kopie), dmsOk);
    QCOMPARE(Dms(dmsErster, a.d), dmsOk);
    QCOMPARE(pufferText(a.puffer), QStringLiteral("a/7"));

    // Closing the first block closes the file for every copy.
    QCOMPARE(Dms(dmsSchliessen, a.d), dmsOk);
    // Offen is a plain field of the copy and does not notice the close. The calls on the copy thus
    // get past the check for a closed block and fail with the error of their own operation, not
    // with dmsFehlerFunktion.
    QVERIFY(kopie.Offen);
    QCOMPARE(Dms(dmsErster, kopie), dmsFehlerLesen);
    QCOMPARE(Dms(dmsZurueckschreiben, kopie), dmsFehlerSchreiben);
    QCOMPARE(Dms(dmsEinfuegen, kopie), dmsFehlerSchreiben);
    QCOMPARE(Dms(dmsAnfang, kopie), dmsFehlerPositionieren);
    QCOMPARE(Dms(dmsPositionieren, kopie), dmsFehlerPositionieren);
    QCOMPARE(inhalt(pfad), QStringList({"a/7", "b/2", "c/3"}));

    // A close that the system refuses: 10, and the block counts as closed.
    QCOMPARE(Dms(dmsOeffnen, a.d), dmsOk);
    Systemaufrufe sys;
    sys.closeFehler = true;
    QCOMPARE(Dms(dmsSchliessen, a.d), dmsFehlerSchliessen);
    QVERIFY(!a.d.Offen);
    // Unlike the copy above, this block knows that it is closed, so the code is refused outright.
    QCOMPARE(Dms(dmsErster, a.d), dmsFehlerFunktion);
}

void TestDms::meldenUndTexte()
{
    SkriptBoxen boxen;
    DmsFehler = 0;
    QCOMPARE(DmsMelden(), dmsOk);
    // 27 is the value of dmsAbgelehnt. Like 0 it is handed back without a box, as the user has
    // already given the answer.
    DmsFehler = 27;
    QCOMPARE(DmsMelden(), dmsAbgelehnt);
    QVERIFY(boxen.gezeigt.empty());

    // The index is the result code, so the order must not change. Entry 0 is the question asked by
    // dmsOeffnenFragen and is not reached by the loop below.
    const char* texte[] = {
        "Datei neu eröffnen?",
        "01, Datei nicht vorhanden, soll sie neu eröffnet werden?",
        "02, Datei nicht vorhanden",
        "03, Datei kann nicht geöffnet werden",
        "04, Fehler beim Lesen",
        "05, Fehler beim Schreiben",
        "06, Erster Datensatz erreicht",
        "07, Letzter Datensatz erreicht",
        "08, Datensatz nicht gefunden",
        "09, Datensatz bereits vorhanden",
        "10, Fehler beim schliessen der Datei",
        "11, Fehler beim Positionieren",
        "12, Fehler beim Löschen",
        "13, Ungültige Funktion",
    };
    for (int code = 1; code <= 13; ++code) {
        boxen.gezeigt.clear();
        DmsFehler = int16_t(code);
        QCOMPARE(DmsMelden(), int16_t(code));
        // A sentence, then the code and its text in brackets.
        QCOMPARE(boxen.gezeigt.size(), size_t(1));
        const std::string& box = boxen.gezeigt[0];
        const std::string klammer = std::string(". (DMS: ") + texte[code] + ")";
        // The size is tested first so that the subtraction in the later comparison cannot go below
        // zero. It also demands more than 20 characters before the bracket, of which "Fehler: "
        // takes 8, so a missing sentence fails.
        QVERIFY2(box.size() > 20 + klammer.size() && box.rfind("Fehler: ", 0) == 0 &&
                     box.compare(box.size() - klammer.size(), klammer.size(), klammer) == 0,
                 box.c_str());
    }
    QCOMPARE(DmsText(0), std::string(texte[0]));

    // The string table replaces the built-in texts only once switched on;
    // an empty entry keeps the built-in text.
    MsgTextTabelleSetzen({{205, "05, Platte voll"}, {208, ""}, {200, "Neu anlegen?"}});
    QCOMPARE(DmsText(5), std::string(texte[5]));
    MsgTextAktivieren(true);
    QCOMPARE(DmsText(5), std::string("05, Platte voll"));
    QCOMPARE(DmsText(8), std::string(texte[8]));
    QCOMPARE(DmsText(0), std::string("Neu anlegen?"));
    // The sign of a number is ignored, so -205 finds the entry of 205. For 4132, which has no
    // entry, the text passed along comes back.
    QCOMPARE(MsgText(-205, "x"), std::string("05, Platte voll"));
    QCOMPARE(MsgText(4132, "Falsches Dateiformat!"), std::string("Falsches Dateiformat!"));
    // Switch and table are global, so both are set back here; the last comparison shows that the
    // built-in text applies again.
    MsgTextAktivieren(false);
    MsgTextTabelleSetzen({});
    QCOMPARE(DmsText(5), std::string(texte[5]));
}

// Makes a main without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestDms)
#include "tst_dms.moc"
