// The rollback file of the record file manager: what an opening does with
// the rollback file it finds (none, complete, cut short or torn), built byte
// by byte; and the order in which an operation writes and flushes the
// rollback file and the record file, which is what makes it safe against a
// power failure at any moment.
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "Kernhilfen.h"
#include "records/Dms.h"

namespace {

constexpr int L = 8;  // record length: key (up to 6) + zero + tag byte

using Bytefolge = std::vector<uint8_t>;

Bytefolge satzAus(const std::string& key, uint8_t tag = 0)
{
    Bytefolge s(L, 0);
    std::memcpy(s.data(), key.data(), key.size());
    s[L - 1] = tag;
    return s;
}

// Records "key/tag" one after another ("a/1 b/2"); "~" stands for a torn
// record (bytes of two), "0" for a record of zeros.
Bytefolge saetze(const QString& liste)
{
    Bytefolge b;
    for (const QString& s : liste.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Bytefolge r;
        if (s == QLatin1String("~"))
            r = {'d', 0, 0, 0, 'e', 0, 0, 5};
        else if (s == QLatin1String("0"))
            r = Bytefolge(L, 0);
        else
            r = satzAus(s.section(QLatin1Char('/'), 0, 0).toStdString(),
                        uint8_t(s.section(QLatin1Char('/'), 1).toInt()));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// The checksum of a rollback file, computed here on its own: little-endian
// 64-bit words (the last one zero-filled), word i into lane i mod 4, each
// lane from the FNV offset basis xor its number, a = rotl((a ^ w) * prime,
// 31); then lanes 1 to 3 mixed into lane 0 the same way.
uint64_t pruefsumme(const Bytefolge& b)
{
    auto schritt = [](uint64_t h, uint64_t w) {
        h = (h ^ w) * 0x100000001b3ULL;
        return (h << 31) | (h >> 33);
    };
    uint64_t a[4];
    for (int j = 0; j < 4; ++j)
        a[j] = 0xcbf29ce484222325ULL ^ uint64_t(j);
    for (size_t i = 0; i * 8 < b.size(); ++i) {
        uint64_t w = 0;
        for (size_t k = 0; k < 8 && i * 8 + k < b.size(); ++k)
            w |= uint64_t(b[i * 8 + k]) << (8 * k);
        a[i % 4] = schritt(a[i % 4], w);
    }
    return schritt(schritt(schritt(a[0], a[1]), a[2]), a[3]);
}

// A rollback file: header (magic, kind, record length, offset, old size,
// length, checksum), then the bytes.
Bytefolge rueckdatei(int32_t art, int64_t anfang, int64_t groesse, const Bytefolge& daten)
{
    Bytes k(64);
    k.text(0, "FIBURUCK").i32(8, art).i32(12, L);
    for (int i = 0; i < 8; ++i) {
        k.byte(size_t(16 + i), uint8_t(uint64_t(anfang) >> (8 * i)));
        k.byte(size_t(24 + i), uint8_t(uint64_t(groesse) >> (8 * i)));
        k.byte(size_t(32 + i), uint8_t(uint64_t(daten.size()) >> (8 * i)));
    }
    Bytefolge summiert(k.b.begin(), k.b.begin() + 40);
    summiert.insert(summiert.end(), daten.begin(), daten.end());
    const uint64_t s = pruefsumme(summiert);
    for (int i = 0; i < 8; ++i)
        k.byte(size_t(40 + i), uint8_t(s >> (8 * i)));
    Bytefolge r = k.b;
    r.insert(r.end(), daten.begin(), daten.end());
    return r;
}

bool vorhanden(const std::string& pfad)
{
    struct stat st {};
    return ::stat(pfad.c_str(), &st) == 0;
}

struct Block {
    std::vector<uint8_t> puffer;
    tDmsDatei d;
    explicit Block(const std::string& pfad, int laenge = L) : puffer(size_t(laenge), 0)
    {
        Dms(dmsInit, d);
        d.Dateiname = pfad;
        d.Puffer = puffer.data();
        d.Satzlaenge = laenge;
    }
    ~Block() { Dms(dmsSchliessen, d); }
    void setze(const std::string& key, uint8_t tag)
    {
        std::fill(puffer.begin(), puffer.end(), 0);
        std::memcpy(puffer.data(), key.data(), key.size());
        puffer.back() = tag;
    }
};

// One system call of the record file manager, as the protocol sees it.
struct Aufruf {
    std::string was;    // "pwrite", "ftruncate", "fdatasync", "fsync", ...
    std::string datei;  // "J" the record file, "R" the rollback file, "O" a folder
    int64_t stelle = 0;
    std::string inhalt;  // pwrite: "Kopf" (a rollback header), "leer" (a voided one), "Daten"
};

// Records the writing calls (and the folders opened) while it lives.
class Mitschrift {
public:
    Mitschrift(std::string journal)
    {
        aktiv = this;
        pfad = std::move(journal);
        dateiSys.open = [](const char* p, int f, mode_t m) {
            int fd = DateisystemStandard().open(p, f, m);
            if (fd >= 0)
                aktiv->namen[fd] = p == aktiv->pfad ? "J" : p == DmsRueckdatei(aktiv->pfad) ? "R" : "O";
            return fd;
        };
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) {
            const auto* p = static_cast<const uint8_t*>(b);
            std::string inhalt = "Daten";
            if (aktiv->name(fd) == "R" && s == 0)
                inhalt = std::memcmp(p, "FIBURUCK", 8) == 0 ? "Kopf" : "leer";
            aktiv->aufrufe.push_back({"pwrite", aktiv->name(fd), int64_t(s), inhalt});
            return DateisystemStandard().pwrite(fd, b, n, s);
        };
        dateiSys.ftruncate = [](int fd, off_t l) {
            aktiv->aufrufe.push_back({"ftruncate", aktiv->name(fd), int64_t(l), {}});
            return DateisystemStandard().ftruncate(fd, l);
        };
        dateiSys.fdatasync = [](int fd) {
            aktiv->aufrufe.push_back({"fdatasync", aktiv->name(fd), 0, {}});
            return DateisystemStandard().fdatasync(fd);
        };
        dateiSys.fsync = [](int fd) {
            aktiv->aufrufe.push_back({"fsync", aktiv->name(fd), 0, {}});
            return DateisystemStandard().fsync(fd);
        };
        dateiSys.unlink = [](const char* p) {
            aktiv->aufrufe.push_back({"unlink", p == DmsRueckdatei(aktiv->pfad) ? "R" : "J", 0, {}});
            return DateisystemStandard().unlink(p);
        };
    }
    ~Mitschrift()
    {
        dateiSys = DateisystemStandard();
        aktiv = nullptr;
    }
    // The descriptors of files opened before the record began.
    void kennen(int fd, const std::string& name) { namen[fd] = name; }
    std::string name(int fd) const
    {
        auto i = namen.find(fd);
        return i == namen.end() ? "?" : i->second;
    }
    // Index of the first call from ab on that passt matches, or -1.
    template <typename F> int finde(F passt, int ab = 0) const
    {
        for (int i = ab; i < int(aufrufe.size()); ++i)
            if (passt(aufrufe[size_t(i)]))
                return i;
        return -1;
    }
    template <typename F> int letzter(F passt) const
    {
        for (int i = int(aufrufe.size()) - 1; i >= 0; --i)
            if (passt(aufrufe[size_t(i)]))
                return i;
        return -1;
    }
    QString text() const
    {
        QStringList l;
        for (const Aufruf& a : aufrufe)
            l << QString::fromStdString(a.was + " " + a.datei + " " + std::to_string(a.stelle) + " " + a.inhalt);
        return l.join(QLatin1Char('\n'));
    }

    static Mitschrift* aktiv;
    std::string pfad;
    std::map<int, std::string> namen;
    std::vector<Aufruf> aufrufe;
};
Mitschrift* Mitschrift::aktiv = nullptr;

bool aufJournal(const Aufruf& a) { return a.datei == "J" && (a.was == "pwrite" || a.was == "ftruncate"); }

}  // namespace

class TestDmsRueck : public QObject {
    Q_OBJECT

private slots:
    void oeffnenMitRueckdatei_data();
    void oeffnenMitRueckdatei();
    void leserMitRueckdatei_data();
    void leserMitRueckdatei();
    void leserSchreibtNicht();
    void unlesbareRueckdateiHaeltDieDateiZu();
    void neueDateiVerwirftRueckdatei_data();
    void neueDateiVerwirftRueckdatei();
    void keineRueckdateiNachDemSchliessen();
    void reihenfolgeDerSicherung_data();
    void reihenfolgeDerSicherung();
    void anhaengenUeberSeitengrenze();
    void vorOrtUeberSeitengrenze_data();
    void vorOrtUeberSeitengrenze();
    void sichern();
};

void TestDmsRueck::oeffnenMitRueckdatei_data()
{
    QTest::addColumn<QString>("vorgefunden");  // the record file as the crash left it
    QTest::addColumn<QByteArray>("rueck");     // the rollback file ("-": none)
    QTest::addColumn<QString>("nachher");      // the record file after the opening

    auto r = [](int32_t art, int64_t anfang, int64_t groesse, const QString& daten, int kaputt = -1,
                int abschneiden = 0) {
        Bytefolge b = rueckdatei(art, anfang, groesse, saetze(daten));
        if (kaputt >= 0)
            b[size_t(kaputt)] ^= 0x20;
        b.resize(b.size() - size_t(abschneiden));
        return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
    };
    const QByteArray keine("-");
    const QString vier = QStringLiteral("a/1 b/2 d/4 e/5");

    QTest::newRow("keine Rückdatei") << vier << keine << vier;
    QTest::newRow("leere Rückdatei") << vier << QByteArray() << vier;
    // Complete: the kept bytes go back, the file gets its old size.
    QTest::newRow("Einfügen: Datei gewachsen, noch nichts verschoben")
        << "a/1 b/2 d/4 e/5 0" << r(1, 2 * L, 4 * L, "d/4 e/5") << vier;
    QTest::newRow("Einfügen: Block zerrissen") << "a/1 b/2 d/4 ~ e/5" << r(1, 2 * L, 4 * L, "d/4 e/5") << vier;
    QTest::newRow("Einfügen: fertig, Rückdatei noch gültig")
        << "a/1 b/2 c/3 d/4 e/5" << r(1, 2 * L, 4 * L, "d/4 e/5") << vier;
    QTest::newRow("Löschen: halb verschoben") << "a/1 d/4 d/4 e/5" << r(1, L, 4 * L, "b/2 d/4 e/5") << vier;
    QTest::newRow("Löschen: schon abgeschnitten") << "a/1 d/4 e/5" << r(1, L, 4 * L, "b/2 d/4 e/5") << vier;
    QTest::newRow("Schlüssel geändert: zerrissen") << "a/1 d/4 ~ e/5" << r(1, L, 4 * L, "b/2 d/4 e/5") << vier;
    QTest::newRow("Satz an Ort und Stelle zerrissen") << "a/1 b/2 ~ e/5" << r(1, 2 * L, 4 * L, "d/4") << vier;
    QTest::newRow("Satz hinter dem Ende zerrissen") << "a/1 b/2 d/4 e/5 ~" << r(1, 4 * L, 4 * L, "") << vier;
    {
        // Bytes behind the kept ones, left by an earlier, longer operation.
        QByteArray mitRest = r(1, 2 * L, 4 * L, "d/4 e/5") + QByteArray(3 * L, 'x');
        QTest::newRow("mit Resten einer längeren") << "a/1 b/2 d/4 ~ e/5" << mitRest << vier;
    }
    // Not complete: its operation had not begun; the file stays as found.
    QTest::newRow("Kopf nichtig (Nullen)") << vier << QByteArray(64 + 2 * L, '\0') << vier;
    QTest::newRow("Kopf zerrissen") << vier << r(1, 2 * L, 4 * L, "d/4 e/5").left(30) << vier;
    QTest::newRow("Daten kürzer als angegeben") << vier << r(1, 2 * L, 4 * L, "d/4 e/5", -1, 3) << vier;
    QTest::newRow("Prüfsumme falsch: Datenbyte") << vier << r(1, 2 * L, 4 * L, "d/4 e/5", 64 + 9) << vier;
    QTest::newRow("Prüfsumme falsch: Grösse im Kopf") << vier << r(1, 2 * L, 4 * L, "d/4 e/5", 25) << vier;
    QTest::newRow("fremde Kennung") << vier << r(1, 2 * L, 4 * L, "d/4 e/5", 3) << vier;
    QTest::newRow("Bereich hinter der alten Grösse") << vier << r(1, 3 * L, 4 * L, "d/4 e/5") << vier;
    QTest::newRow("unbekannte Art") << vier << r(3, 2 * L, 4 * L, "d/4 e/5") << vier;
    // An append: cut off unless its slot holds the whole new record.
    QTest::newRow("Anhängen: Platz leer") << "a/1 b/2 d/4 e/5 0" << r(2, 4 * L, 4 * L, "f/6") << vier;
    QTest::newRow("Anhängen: Satz zerrissen") << "a/1 b/2 d/4 e/5 ~" << r(2, 4 * L, 4 * L, "f/6") << vier;
    QTest::newRow("Anhängen: Satz ganz") << "a/1 b/2 d/4 e/5 f/6" << r(2, 4 * L, 4 * L, "f/6") << "a/1 b/2 d/4 e/5 f/6";
    QTest::newRow("Anhängen: nicht begonnen") << vier << r(2, 4 * L, 4 * L, "f/6") << vier;
    QTest::newRow("Anhängen: Datei seither anders lang")
        << "a/1 b/2 d/4 e/5 f/6 g/7" << r(2, 4 * L, 4 * L, "x/9") << "a/1 b/2 d/4 e/5 f/6 g/7";
}

void TestDmsRueck::oeffnenMitRueckdatei()
{
    QFETCH(QString, vorgefunden);
    QFETCH(QByteArray, rueck);
    QFETCH(QString, nachher);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const std::string rpfad = o.datei("j.dat-rueck");
    QCOMPARE(DmsRueckdatei(pfad), rpfad);
    DateiSchreiben(pfad, saetze(vorgefunden));
    if (rueck != "-")
        DateiSchreiben(rpfad, Bytefolge(rueck.begin(), rueck.end()));

    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Put right (or left as it was) before anything is read.
    QCOMPARE(DateiLesen(pfad), saetze(nachher));
    QVERIFY2(!vorhanden(rpfad), "Die Rückdatei ist nach dem Öffnen noch da.");
    QCOMPARE(Dms(dmsErster, b.d), dmsOk);
    QCOMPARE(b.puffer, satzAus("a", 1));
    // A second opening finds nothing more to do.
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(DateiLesen(pfad), saetze(nachher));
}

// A reader's block sees the file that the next opening for writing makes
// of what it finds, and changes nothing: neither the record file nor the
// rollback file beside it, which it reads over the record file.
void TestDmsRueck::leserMitRueckdatei_data() { oeffnenMitRueckdatei_data(); }

void TestDmsRueck::leserMitRueckdatei()
{
    QFETCH(QString, vorgefunden);
    QFETCH(QByteArray, rueck);
    QFETCH(QString, nachher);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const std::string rpfad = DmsRueckdatei(pfad);
    DateiSchreiben(pfad, saetze(vorgefunden));
    if (rueck != "-")
        DateiSchreiben(rpfad, Bytefolge(rueck.begin(), rueck.end()));
    const Bytefolge datei = DateiLesen(pfad);
    const bool rueckDa = vorhanden(rpfad);
    const Bytefolge rueckBytes = rueckDa ? DateiLesen(rpfad) : Bytefolge();

    Block b(pfad);
    b.d.NurLesen = true;
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    // Walked record by record, in blocks, by size and from the end.
    Bytefolge gelesen;
    QCOMPARE(Dms(dmsAnfang, b.d), dmsOk);
    while (Dms(dmsLesen, b.d) == dmsOk)
        gelesen.insert(gelesen.end(), b.puffer.begin(), b.puffer.end());
    QVERIFY(DmsDateiende(b.d));
    QCOMPARE(gelesen, saetze(nachher));
    Bytefolge block(saetze(nachher).size() + 4 * L);
    QCOMPARE(DmsSaetzeLesen(b.d, 0, block.data(), int32_t(block.size() / L)), int32_t(gelesen.size() / L));
    block.resize(gelesen.size());
    QCOMPARE(block, gelesen);
    QCOMPARE(Dms(dmsGroesse, b.d), dmsOk);
    QCOMPARE(size_t(b.d.Dateigroesse), gelesen.size());
    QCOMPARE(Dms(dmsLetzter, b.d), dmsOk);
    QCOMPARE(b.puffer, Bytefolge(gelesen.end() - L, gelesen.end()));
    b.setze("d", 0);
    QCOMPARE(Dms(dmsSuchenAb, b.d), dmsOk);
    QCOMPARE(b.puffer, satzAus("d", 4));
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
    // Nothing of either file changed.
    QCOMPARE(DateiLesen(pfad), datei);
    QCOMPARE(vorhanden(rpfad), rueckDa);
    if (rueckDa)
        QCOMPARE(DateiLesen(rpfad), rueckBytes);
    // The holder's opening then makes of it what the reader saw.
    Block h(pfad);
    QCOMPARE(Dms(dmsOeffnen, h.d), dmsOk);
    QCOMPARE(DateiLesen(pfad), gelesen);
}

// A reader's block opens a file that cannot be written (on read-only
// media) and writes nothing: every write is refused, also the creation and
// the erasing, and the file stays as it is.
void TestDmsRueck::leserSchreibtNicht()
{
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const QString vier = QStringLiteral("a/1 b/2 d/4 e/5");
    DateiSchreiben(pfad, saetze(vier));
    Systemaufrufe sys;
    sys.schreibenVerweigert = pfad;
    Block schreiber(pfad);
    QCOMPARE(Dms(dmsOeffnen, schreiber.d), dmsFehlerNichtVorhanden);
    Block b(pfad);
    b.d.NurLesen = true;
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(Dms(dmsErster, b.d), dmsOk);
    sys.zuruecksetzen();
    b.setze("c", 3);
    for (int16_t code : {dmsSchreiben, dmsLoeschen, dmsKopfSchreiben, dmsZurueckschreiben, dmsEinfuegen, dmsUmsortieren,
                         dmsAnhaengen, dmsAendern, dmsLeeren})
        QCOMPARE(Dms(code, b.d), dmsFehlerSchreiben);
    QCOMPARE(Dms(dmsNeu, b.d), dmsFehlerOeffnen);
    QCOMPARE(sys.pwrites + sys.truncates, int64_t(0));
    QCOMPARE(Dms(dmsVernichten, b.d), dmsFehlerVernichten);
    QCOMPARE(DateiLesen(pfad), saetze(vier));
    QVERIFY(!vorhanden(DmsRueckdatei(pfad)));
    Block neu(o.datei("neu.dat"));
    neu.d.NurLesen = true;
    QCOMPARE(Dms(dmsOeffnenFragen, neu.d), dmsFehlerNichtVorhanden);
    QCOMPARE(Dms(dmsNeu, neu.d), dmsFehlerOeffnen);
    QVERIFY(!vorhanden(o.datei("neu.dat")));
}

void TestDmsRueck::unlesbareRueckdateiHaeltDieDateiZu()
{
    // A complete rollback file that cannot be read: the record file is not
    // opened (it would be read torn), and both stay as they are.
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const std::string rpfad = DmsRueckdatei(pfad);
    const Bytefolge zerrissen = saetze("a/1 b/2 d/4 ~ e/5");
    const Bytefolge rueck = rueckdatei(1, 2 * L, 4 * L, saetze("d/4 e/5"));
    DateiSchreiben(pfad, zerrissen);
    DateiSchreiben(rpfad, rueck);
    {
        Systemaufrufe sys;
        sys.openVerweigert = rpfad;
        Block b(pfad);
        QCOMPARE(Dms(dmsOeffnen, b.d), dmsFehlerOeffnen);
        QVERIFY(!b.d.Offen);
        QCOMPARE(Dms(dmsOeffnenFragen, b.d), dmsFehlerOeffnen);
        QVERIFY(!b.d.Offen);
        QCOMPARE(DateiLesen(pfad), zerrissen);
        QCOMPARE(DateiLesen(rpfad), rueck);
    }
    // Readable again: the next opening puts the file right.
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(DateiLesen(pfad), saetze("a/1 b/2 d/4 e/5"));
}

void TestDmsRueck::neueDateiVerwirftRueckdatei_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("dateiDa");  // the record file exists before
    QTest::newRow("dmsNeu, Datei vorhanden") << int(dmsNeu) << true;
    QTest::newRow("dmsNeu, Datei fehlt") << int(dmsNeu) << false;
    QTest::newRow("dmsOeffnenFragen legt an") << int(dmsOeffnenFragen) << false;
}

void TestDmsRueck::neueDateiVerwirftRueckdatei()
{
    // A rollback file beside a file that is made anew belongs to the old
    // contents: it goes, and no later opening writes its bytes back.
    QFETCH(int, code);
    QFETCH(bool, dateiDa);
    Testordner o;
    SkriptBoxen boxen;
    boxen.antworten = {true};
    const std::string pfad = o.datei("j.dat");
    const std::string rpfad = DmsRueckdatei(pfad);
    if (dateiDa)
        DateiSchreiben(pfad, saetze("a/1 b/2 d/4 ~ e/5"));
    DateiSchreiben(rpfad, rueckdatei(1, 2 * L, 4 * L, saetze("d/4 e/5")));
    {
        Block b(pfad);
        QCOMPARE(Dms(int16_t(code), b.d), dmsOk);
        QCOMPARE(DateiLesen(pfad).size(), size_t(0));
        QVERIFY(!vorhanden(rpfad));
    }
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(DateiLesen(pfad).size(), size_t(0));
}

void TestDmsRueck::keineRueckdateiNachDemSchliessen()
{
    // While the file is open, its rollback file stays (void) between the
    // operations; closing removes it, as does destroying the file.
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    const std::string rpfad = DmsRueckdatei(pfad);
    DateiSchreiben(pfad, saetze("a/1 c/3 e/5"));
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    b.setze("b", 2);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    QVERIFY(vorhanden(rpfad));
    const Bytefolge rueck = DateiLesen(rpfad);
    QVERIFY(rueck.size() >= 64);
    QCOMPARE(Bytefolge(rueck.begin(), rueck.begin() + 64), Bytefolge(64, 0));
    b.d.Position = 0;
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    QCOMPARE(DateiLesen(pfad), saetze("b/2 c/3 e/5"));
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
    QVERIFY(!vorhanden(rpfad));

    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    b.setze("a", 1);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    QVERIFY(vorhanden(rpfad));
    QCOMPARE(Dms(dmsVernichten, b.d), dmsOk);
    QVERIFY(!vorhanden(pfad));
    QVERIFY(!vorhanden(rpfad));
}

void TestDmsRueck::reihenfolgeDerSicherung_data()
{
    QTest::addColumn<QString>("vorgang");
    QTest::addColumn<int>("saetze");      // records in the file
    QTest::addColumn<int>("position");    // record the operation works on
    QTest::addColumn<QString>("key");     // key of the new or changed record
    QTest::addColumn<bool>("gesichert");  // under a flushed rollback file

    // 600 records of 8 bytes: more than one page, so that a record at 511
    // (bytes 4088 to 4095) lies in one page, and an append at 512 does too.
    QTest::newRow("Einfügen in der Mitte") << "einfuegen" << 600 << 0 << "1003x" << true;
    QTest::newRow("Einfügen ganz vorne") << "einfuegen" << 600 << 0 << "0" << true;
    QTest::newRow("Löschen in der Mitte") << "loeschen" << 600 << 300 << "" << true;
    QTest::newRow("Löschen des letzten") << "loeschen" << 600 << 599 << "" << false;
    QTest::newRow("Schlüssel nach hinten") << "aendern" << 600 << 10 << "1500x" << true;
    QTest::newRow("Schlüssel nach vorne") << "aendern" << 600 << 500 << "1010x" << true;
    QTest::newRow("Anhängen") << "einfuegen" << 600 << 0 << "9" << false;
    QTest::newRow("Ändern an Ort und Stelle") << "aendern" << 600 << 511 << "1511" << false;
}

void TestDmsRueck::reihenfolgeDerSicherung()
{
    QFETCH(QString, vorgang);
    QFETCH(int, saetze);
    QFETCH(int, position);
    QFETCH(QString, key);
    QFETCH(bool, gesichert);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    Bytefolge inhalt;
    for (int i = 0; i < saetze; ++i) {
        auto s = satzAus(std::to_string(1000 + i), 1);
        inhalt.insert(inhalt.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, inhalt);
    Block b(pfad);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    Mitschrift m(pfad);
    m.kennen(b.d.Datei->fd, "J");
    b.d.Position = position * L;
    int16_t r;
    if (vorgang == QLatin1String("loeschen")) {
        r = Dms(dmsLoeschen, b.d);
    } else {
        b.setze(key.toStdString(), 9);
        r = Dms(vorgang == QLatin1String("aendern") ? dmsAendern : dmsEinfuegen, b.d);
    }
    QCOMPARE(r, dmsOk);
    const QByteArray protokoll = m.text().toUtf8();

    const int ersteAenderung = m.finde(aufJournal);
    const int letzteAenderung = m.letzter(aufJournal);
    QVERIFY2(ersteAenderung >= 0, protokoll);
    if (!gesichert) {
        // One write or cut; nothing is flushed.
        QVERIFY2(m.finde([](const Aufruf& a) { return a.was == "fdatasync" || a.was == "fsync"; }) < 0, protokoll);
        return;
    }
    auto ist = [](const char* was, const char* datei, const char* teil = nullptr) {
        return [=](const Aufruf& a) { return a.was == was && a.datei == datei && (!teil || a.inhalt == teil); };
    };
    // The rollback file, header last, is flushed, and its folder entry,
    // before the first byte of the record file changes ...
    const int kopf = m.finde(ist("pwrite", "R", "Kopf"));
    const int rueckGesichert = m.finde(ist("fdatasync", "R"));
    const int ordner = m.finde(ist("fsync", "O"));
    QVERIFY2(kopf >= 0 && m.letzter(ist("pwrite", "R", "Daten")) < kopf, protokoll);
    QVERIFY2(kopf < rueckGesichert && rueckGesichert < ersteAenderung, protokoll);
    QVERIFY2(ordner >= 0 && ordner < ersteAenderung, protokoll);
    // ... the record file is flushed after its last change, and only then
    // the rollback file voided, and the voiding flushed.
    const int journalGesichert = m.finde(ist("fdatasync", "J"), letzteAenderung);
    const int leer = m.finde(ist("pwrite", "R", "leer"), ersteAenderung);
    QVERIFY2(journalGesichert > letzteAenderung, protokoll);
    QVERIFY2(leer > journalGesichert, protokoll);
    QVERIFY2(m.finde(ist("fdatasync", "R"), leer) > leer, protokoll);
    QVERIFY2(m.finde(ist("unlink", "R")) < 0, protokoll);

    // A second operation uses the same rollback file: its folder entry is
    // on disk already.
    Mitschrift zweite(pfad);
    zweite.kennen(b.d.Datei->fd, "J");
    zweite.kennen(b.d.Datei->RueckFd, "R");
    b.d.Position = 0;
    QCOMPARE(Dms(dmsLoeschen, b.d), dmsOk);
    QVERIFY2(zweite.finde(ist("fsync", "O")) < 0, zweite.text().toUtf8());
    QVERIFY2(zweite.finde(ist("fdatasync", "R")) < zweite.finde(aufJournal), zweite.text().toUtf8());
}

void TestDmsRueck::anhaengenUeberSeitengrenze()
{
    // Records of 100 bytes; the 41st (bytes 4000 to 4099) crosses a page
    // boundary. Its append names the old size and the record in the
    // rollback file first (one write, not flushed), grows the file, writes
    // the record, voids the rollback file. A later write in place flushes
    // that voiding once before it changes the file.
    constexpr int laenge = 100;
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    Bytefolge inhalt;
    for (int i = 0; i < 40; ++i) {
        Bytefolge s(laenge, 0);
        const std::string key = std::to_string(1000 + i);
        std::memcpy(s.data(), key.data(), key.size());
        inhalt.insert(inhalt.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, inhalt);
    Block b(pfad, laenge);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    {
        Mitschrift m(pfad);
        m.kennen(b.d.Datei->fd, "J");
        b.setze("2000", 9);
        QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
        QCOMPARE(b.d.Position, 40 * laenge);
        QCOMPARE(m.text(),
                 QStringLiteral("pwrite R 0 Kopf\n"
                                "ftruncate J 4100 \n"
                                "pwrite J 4000 Daten\n"
                                "pwrite R 0 leer"));
    }
    Bytefolge erwartet = inhalt;
    erwartet.insert(erwartet.end(), b.puffer.begin(), b.puffer.end());
    QCOMPARE(DateiLesen(pfad), erwartet);
    {
        Mitschrift m(pfad);
        m.kennen(b.d.Datei->fd, "J");
        m.kennen(b.d.Datei->RueckFd, "R");
        b.d.Position = 0;
        b.setze("1000", 8);
        QCOMPARE(Dms(dmsZurueckschreiben, b.d), dmsOk);
        QCOMPARE(Dms(dmsZurueckschreiben, b.d), dmsOk);
        QCOMPARE(m.text(),
                 QStringLiteral("fdatasync R 0 \n"
                                "pwrite J 0 Daten\n"
                                "pwrite J 0 Daten"));
    }
}

void TestDmsRueck::vorOrtUeberSeitengrenze_data()
{
    QTest::addColumn<int>("code");       // dmsZurueckschreiben, dmsSchreiben, dmsKopfSchreiben
    QTest::addColumn<int>("laenge");     // record length
    QTest::addColumn<int>("saetze");     // records in the file
    QTest::addColumn<int>("satz");       // the record written
    QTest::addColumn<QString>("folge");  // the writing calls

    // Records of 100 bytes: the 41st (bytes 4000 to 4099) crosses a page
    // boundary, the 40th does not. Its old bytes go to the rollback file
    // (behind its 64-byte header), then the header, then the record is
    // written and the rollback file voided; nothing is flushed.
    const QString geschuetzt = QStringLiteral("pwrite R 64 Daten\npwrite R 0 Kopf\npwrite J %1 Daten\npwrite R 0 leer");
    QTest::newRow("zurückschreiben über eine Seitengrenze")
        << int(dmsZurueckschreiben) << 100 << 50 << 40 << geschuetzt.arg(4000);
    QTest::newRow("zurückschreiben in einer Seite")
        << int(dmsZurueckschreiben) << 100 << 50 << 39 << QStringLiteral("pwrite J 3900 Daten");
    QTest::newRow("schreiben über eine Seitengrenze") << int(dmsSchreiben) << 100 << 50 << 40 << geschuetzt.arg(4000);
    QTest::newRow("Kopf über eine Seitengrenze") << int(dmsKopfSchreiben) << 5000 << 3 << 0 << geschuetzt.arg(0);
    // Behind the end nothing is kept: the rollback file names the old size.
    QTest::newRow("schreiben hinter dem Ende")
        << int(dmsSchreiben) << 100 << 40 << 40
        << QStringLiteral("pwrite R 0 Kopf\npwrite J 4000 Daten\npwrite R 0 leer");
}

void TestDmsRueck::vorOrtUeberSeitengrenze()
{
    // A write in place guards a record that crosses a page boundary with
    // the rollback file, unflushed; dmsSichern flushes the record file and
    // then the voided rollback file.
    QFETCH(int, code);
    QFETCH(int, laenge);
    QFETCH(int, saetze);
    QFETCH(int, satz);
    QFETCH(QString, folge);
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    Bytefolge inhalt;
    for (int i = 0; i < saetze; ++i) {
        Bytefolge s(static_cast<size_t>(laenge), static_cast<uint8_t>(i));
        const std::string key = std::to_string(1000 + i);
        std::memcpy(s.data(), key.data(), key.size() + 1);
        inhalt.insert(inhalt.end(), s.begin(), s.end());
    }
    DateiSchreiben(pfad, inhalt);
    Block b(pfad, laenge);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    Bytefolge neu(static_cast<size_t>(laenge), 0xee);
    std::memcpy(b.puffer.data(), neu.data(), neu.size());
    Mitschrift m(pfad);
    m.kennen(b.d.Datei->fd, "J");
    b.d.Position = satz * laenge;
    if (code == dmsSchreiben)
        QCOMPARE(Dms(dmsPositionieren, b.d), dmsOk);
    QCOMPARE(Dms(int16_t(code), b.d), dmsOk);
    QCOMPARE(m.text(), folge);
    Bytefolge erwartet = inhalt;
    erwartet.resize(std::max(erwartet.size(), size_t(satz + 1) * size_t(laenge)));
    std::copy(neu.begin(), neu.end(), erwartet.begin() + long(satz) * laenge);
    QCOMPARE(DateiLesen(pfad), erwartet);
    const bool geschuetzt = folge.contains(QLatin1String("Kopf"));

    m.aufrufe.clear();
    QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
    QCOMPARE(m.text(),
             geschuetzt ? QStringLiteral("fdatasync J 0 \nfdatasync R 0 ") : QStringLiteral("fdatasync J 0 "));
    // Nothing written since: nothing to flush.
    m.aufrufe.clear();
    QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
    QCOMPARE(m.text(), QString());
    // The voided rollback file finds nothing to put back.
    QCOMPARE(Dms(dmsSchliessen, b.d), dmsOk);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    QCOMPARE(DateiLesen(pfad), erwartet);
}

void TestDmsRueck::sichern()
{
    // dmsSichern of a block without an open file fails as a write; a flush
    // that the system refuses is reported, with its text, and tried again
    // at the next dmsSichern; a moving operation has flushed the file
    // itself, and what an opening has read needs no flush.
    Testordner o;
    const std::string pfad = o.datei("j.dat");
    DateiSchreiben(pfad, saetze("a/1 c/3"));
    Block b(pfad);
    QCOMPARE(Dms(dmsSichern, b.d), dmsFehlerSchreiben);
    QCOMPARE(DmsFehler, dmsFehlerSchreiben);
    QCOMPARE(Dms(dmsOeffnen, b.d), dmsOk);
    int flushes = 0;
    static int* zaehler = nullptr;
    zaehler = &flushes;
    dateiSys.fdatasync = [](int fd) {
        ++*zaehler;
        return DateisystemStandard().fdatasync(fd);
    };
    QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
    QCOMPARE(flushes, 0);
    b.setze("d", 4);
    QCOMPARE(Dms(dmsAnhaengen, b.d), dmsOk);
    dateiSys.fdatasync = [](int) {
        errno = EIO;
        return -1;
    };
    const int16_t r = Dms(dmsSichern, b.d);
    dateiSys.fdatasync = [](int fd) {
        ++*zaehler;
        return DateisystemStandard().fdatasync(fd);
    };
    QCOMPARE(r, dmsFehlerSchreiben);
    QCOMPARE(b.d.Ergebnis, dmsFehlerSchreiben);
    QCOMPARE(DmsText(DmsFehler), std::string("05, Fehler beim Schreiben"));
    QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
    QCOMPARE(flushes, 1);
    b.setze("b", 2);
    QCOMPARE(Dms(dmsEinfuegen, b.d), dmsOk);
    flushes = 0;
    QCOMPARE(Dms(dmsSichern, b.d), dmsOk);
    QCOMPARE(flushes, 0);
    dateiSys = DateisystemStandard();
    QCOMPARE(DateiLesen(pfad), saetze("a/1 b/2 c/3 d/4"));
}

QTEST_APPLESS_MAIN(TestDmsRueck)
#include "tst_dms_rueck.moc"
