// The record browser's work on the account file, without a window: the
// runs of the account and VAT code masters, the current record after show
// and Abbruch, the refusals of "&Aendern" and "&Löschen", the search with
// a template and "&Weiters.", the reports of the results, and read errors
// in the middle of the file told apart from its end.
#include <QTest>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "Stammhilfen.h"
#include "client/Mandant.h"
#include "masterdata/Kontodaten.h"
#include "masterdata/Mwstdaten.h"
#include "masterdata/Stammdaten.h"
#include "records/Satzarten.h"

Q_DECLARE_METATYPE(tKontoEingabe)

using namespace stammtest;

namespace {

// The accounts of kontenKunde(), in file order, without the VAT code.
const QStringList alleKonten = kontenKundeSchluessel.mid(0, 11);

QString schluessel(const uint8_t* satz) { return QString::fromLatin1(reinterpret_cast<const char*>(satz)); }

// The current record: its key and its record index.
QString aktuell() { return schluessel(konten().Puffer) + "@" + QString::number(konten().Position / 192); }

// A search template as the account master stores it from its edit area.
std::vector<uint8_t> vorlage(const tKontoEingabe& e)
{
    std::vector<uint8_t> v(tKonto::Laenge, 0);
    KontoEintragen(v.data(), e, false);
    return v;
}

}  // namespace

class TestStammdaten : public QObject, private Testplatz {
    Q_OBJECT

private:
    // leer: an account file without any record, not even the collective account.
    void oeffnen(const TestKunde& k, bool leer = false)
    {
        QVERIFY(KundeOeffnen(*ordner, k, [leer](const std::string& basis) {
            if (leer)
                OhneKonten(basis);
        }));
    }

    // The run of a master: its keys, in order.
    int16_t lesen(bool mwst, QStringList& gelesen, int32_t& erste)
    {
        return StammlisteLesen(
            konten(), mwst ? "Code laden" : "Konten laden", mwst ? MwstZugehoerigkeit : KontoZugehoerigkeit,
            [&](const uint8_t* satz) { gelesen << schluessel(satz); }, erste);
    }

private slots:
    void init()
    {
        anlegen();
        oeffnen(kontenKunde());
    }
    void cleanup() { abbauen(); }

    void listeLesen_data();
    void listeLesen();
    void listeBeiJedemLesefehler();
    void auffrischen_data();
    void auffrischen();
    void holen();
    void pruefen();
    void melden_data();
    void melden();
    void suchen_data();
    void suchen();
    void suchenBeiJedemLesefehler();
    void weiterOhneAktuellenSatz();
    void aufDerPlatte_data();
    void aufDerPlatte();
};

void TestStammdaten::listeLesen_data()
{
    QTest::addColumn<QString>("kunde");  // "Kunde", "ohne Codes", "leer"
    QTest::addColumn<bool>("mwst");
    QTest::addColumn<QStringList>("erwartet");
    QTest::addColumn<int>("erste");  // record index of the run's start
    QTest::newRow("Konten: bis vor die Codes") << "Kunde" << false << alleKonten << 0;
    QTest::newRow("MWSt-Codes: hinter den Konten") << "Kunde" << true << QStringList({"MV1"}) << 11;
    QTest::newRow("keine Codes: hinter dem letzten Konto") << "ohne Codes" << true << QStringList() << 11;
    QTest::newRow("leere Datei: Konten") << "leer" << false << QStringList() << 0;
    QTest::newRow("leere Datei: Codes") << "leer" << true << QStringList() << 0;
}

void TestStammdaten::listeLesen()
{
    QFETCH(QString, kunde);
    QFETCH(bool, mwst);
    QFETCH(QStringList, erwartet);
    QFETCH(int, erste);
    TestKunde k = kontenKunde();
    if (kunde != QLatin1String("Kunde"))
        k.mwst.clear();
    oeffnen(k, kunde == QLatin1String("leer"));
    Protokollanzeige fortschritt;
    QStringList gelesen;
    int32_t erstePosition = -1;
    const int16_t r = lesen(mwst, gelesen, erstePosition);
    QCOMPARE(r, dmsOk);
    QCOMPARE(DmsFehler, dmsOk);
    QCOMPARE(gelesen, erwartet);
    QCOMPARE(erstePosition, erste * 192);
    const int groesse = kunde == QLatin1String("leer") ? 0 : (kunde == QLatin1String("Kunde") ? 12 : 11) * 192;
    const QString titel = mwst ? QStringLiteral("Code laden") : QStringLiteral("Konten laden");
    QCOMPARE(fortschritt.aufrufe,
             QStringList({QStringLiteral("Starten %1 %2 0").arg(titel).arg(groesse), "Schliessen"}));
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestStammdaten::listeBeiJedemLesefehler()
{
    // The n-th read fails: the records before it are passed, the error is
    // the result, and the progress window closes. Reading is all it does:
    // the file stays as it was at every moment.
    const std::vector<uint8_t> datei = DateiLesen(KtoDateiname);
    Protokollanzeige fortschritt;
    int fehler = 0;
    for (int n = 1; n < 50; ++n) {
        fortschritt.aufrufe.clear();
        QStringList gelesen;
        int32_t erste = -1;
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.preadFehlerBei = n;
            r = lesen(false, gelesen, erste);
            ausgeloest = s.fehlerAusgeloest;
        }
        QCOMPARE(DateiLesen(KtoDateiname), datei);
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(gelesen, alleKonten);
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerLesen);
        QCOMPARE(DmsFehler, dmsFehlerLesen);
        QCOMPARE(gelesen, alleKonten.mid(0, n - 1));
        QCOMPARE(fortschritt.aufrufe.last(), QStringLiteral("Schliessen"));
    }
    // Eleven accounts and the VAT code that ends the run.
    QCOMPARE(fehler, 12);
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestStammdaten::auffrischen_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("vorhanden");
    QTest::addColumn<QString>("erwartet");  // the key in the buffer; empty: zero bytes
    QTest::newRow("Satz des Dialogs") << 5 * 192 << true << "11020";
    QTest::newRow("kein Satz des Dialogs") << 5 * 192 << false << "";
    QTest::newRow("hinter dem Dateiende") << 12 * 192 << true << "";
    QTest::newRow("erster Satz") << 0 << true << "0";
}

void TestStammdaten::auffrischen()
{
    QFETCH(int, position);
    QFETCH(bool, vorhanden);
    QFETCH(QString, erwartet);
    std::memset(konten().Puffer, 'x', 192);
    DmsFehler = dmsFehlerSchreiben;
    StammsatzAuffrischen(konten(), position, vorhanden);
    QCOMPARE(DmsFehler, dmsOk);
    QCOMPARE(konten().Position, position);
    if (erwartet.isEmpty())
        QCOMPARE(std::vector<uint8_t>(konten().Puffer, konten().Puffer + 192), std::vector<uint8_t>(192, 0));
    else
        QCOMPARE(schluessel(konten().Puffer), erwartet);
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestStammdaten::holen()
{
    QCOMPARE(StammsatzHolen(konten(), 7 * 192), dmsOk);
    QCOMPARE(aktuell(), QStringLiteral("12000@7"));
    QVERIFY(StammsatzGespeichert(konten().Puffer));
    // A record that cannot be read: its code, for the window to report.
    Systemaufrufe s;
    s.preadFehlerBei = 1;
    QCOMPARE(StammsatzHolen(konten(), 3 * 192), dmsFehlerLesen);
    QCOMPARE(DmsFehler, dmsFehlerLesen);
}

void TestStammdaten::pruefen()
{
    QCOMPARE(StammAendernPruefen(true), dmsOk);
    QCOMPARE(StammLoeschenPruefen(true), dmsOk);
    QCOMPARE(StammAendernPruefen(false), dmsFehlerFunktion);
    QCOMPARE(DmsFehler, dmsFehlerFunktion);
    QCOMPARE(StammLoeschenPruefen(false), dmsFehlerVernichten);
    QCOMPARE(DmsFehler, dmsFehlerVernichten);
    // An empty buffer and a VAT code's status.
    StammpufferLeeren(konten());
    QVERIFY(!StammsatzGespeichert(konten().Puffer));
    QCOMPARE(StammsatzHolen(konten(), 11 * 192), dmsOk);
    QVERIFY(StammsatzGespeichert(konten().Puffer));
}

void TestStammdaten::melden_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("gezeigt");
    QTest::addColumn<int>("dmsFehler");  // afterwards; it was 0
    QTest::newRow("kein Fehler") << 0 << "" << 0;
    QTest::newRow("nicht gefunden")
        << int(dmsFehlerNichtGefunden)
        << "Fehler: Der gesuchte Eintrag wurde nicht gefunden. (DMS: 08, Datensatz nicht gefunden)" << 8;
    QTest::newRow("vorhanden") << int(dmsFehlerVorhanden)
                               << "Fehler: Diesen Eintrag gibt es bereits. (DMS: 09, Datensatz bereits vorhanden)" << 9;
    QTest::newRow("abgelehnt: nichts") << int(dmsAbgelehnt) << "" << 27;
    QTest::newRow("nicht löschbar") << int(stammNichtLoeschbar) << "Fehler: Datensatz kann nicht gelöscht werden!" << 0;
    QTest::newRow("Passwort") << int(stammKennwortFehler)
                              << "Fehler: Das Passwort kann nicht gespeichert werden (zu wenig Speicher)." << 0;
}

void TestStammdaten::melden()
{
    QFETCH(int, code);
    QFETCH(QString, gezeigt);
    QFETCH(int, dmsFehler);
    DmsFehler = dmsOk;
    QCOMPARE(int(StammMelden(int16_t(code))), code);
    QCOMPARE(boxen->Protokoll(), gezeigt);
    QCOMPARE(int(DmsFehler), dmsFehler);
}

void TestStammdaten::suchen_data()
{
    QTest::addColumn<tKontoEingabe>("e");
    // The current record after the search and after each "&Weiters.":
    // "key@record index", with the code when nothing was found.
    QTest::addColumn<QStringList>("schritte");

    auto mit = [](auto setzen, char kategorie = '1') {
        tKontoEingabe e;
        e.Kategorie = kategorie;
        setzen(e);
        return e;
    };
    QTest::newRow("Nummer") << mit([](tKontoEingabe& e) { e.Nummer = "2000"; })
                            << QStringList({"12000@7", "12000@7 (8)"});
    QTest::newRow("Synonym") << mit([](tKontoEingabe& e) { e.Synonym = "BANK"; })
                             << QStringList({"11020@5", "11020@5 (8)"});
    QTest::newRow("Namensteil") << mit([](tKontoEingabe& e) { e.Bezeichnung1 = "onto"; })
                                << QStringList({"0@0", "11010@4", "11020@5", "11020@5 (8)"});
    QTest::newRow("Namensteil mit Gross/klein")
        << mit([](tKontoEingabe& e) { e.Bezeichnung1 = "kasse"; }) << QStringList({"110@2 (8)", "110@2 (8)"});
    QTest::newRow("Namensteil mit Umlaut")
        << mit([](tKontoEingabe& e) { e.Bezeichnung1 = "Erl\xf6"; }) << QStringList({"13000@8", "13000@8 (8)"});
    QTest::newRow("zweite Namenszeile") << mit([](tKontoEingabe& e) { e.Bezeichnung2 = "korr"; })
                                        << QStringList({"11020@5"});
    QTest::newRow("Vorjahres-Saldo Aktiv")
        << mit([](tKontoEingabe& e) { e.Vorjahr = 250; }) << QStringList({"11020@5", "11020@5 (8)"});
    QTest::newRow("Vorjahres-Saldo Passiv")
        << mit([](tKontoEingabe& e) { e.Vorjahr = 350; }, '2') << QStringList({"12000@7", "12000@7 (8)"});
    QTest::newRow("Vorjahr mit falschem Vorzeichen")
        << mit([](tKontoEingabe& e) { e.Vorjahr = 350; }) << QStringList({"110@2 (8)"});
    QTest::newRow("leere Vorlage: jeder Datensatz")
        << mit([](tKontoEingabe&) {}) << QStringList({"0@0", "11@1", "110@2"});
    QTest::newRow("Treffer auf MWSt-Code")
        << mit([](tKontoEingabe& e) { e.Bezeichnung1 = "euer"; }) << QStringList({"19000@10", "MV1@11", "MV1@11 (8)"});
}

void TestStammdaten::suchen()
{
    QFETCH(tKontoEingabe, e);
    QFETCH(QStringList, schritte);
    const std::vector<uint8_t> datei = DateiLesen(KtoDateiname);
    const std::vector<uint8_t> v = vorlage(e);
    QCOMPARE(StammsatzHolen(konten(), 2 * 192), dmsOk);
    QStringList gefunden;
    for (int i = 0; i < schritte.size(); ++i) {
        const int16_t r = StammSuchen(konten(), v.data(), i > 0, KontoPasst);
        QCOMPARE(DmsFehler, r);
        gefunden << aktuell() + (r ? QStringLiteral(" (%1)").arg(r) : QString());
    }
    QCOMPARE(gefunden, schritte);
    QCOMPARE(DateiLesen(KtoDateiname), datei);
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestStammdaten::suchenBeiJedemLesefehler()
{
    // "Steuerreserve" (record 10) searched from record 2: the n-th read
    // fails; the search ends with the error and record 2 is current again.
    tKontoEingabe e;
    e.Bezeichnung1 = "Steuer";
    const std::vector<uint8_t> v = vorlage(e);
    int fehler = 0;
    for (int n = 1; n < 50; ++n) {
        QCOMPARE(StammsatzHolen(konten(), 2 * 192), dmsOk);
        int16_t r;
        bool ausgeloest;
        {
            Systemaufrufe s;
            s.preadFehlerBei = n;
            r = StammSuchen(konten(), v.data(), false, KontoPasst);
            ausgeloest = s.fehlerAusgeloest;
        }
        if (!ausgeloest) {
            QCOMPARE(r, dmsOk);
            QCOMPARE(aktuell(), QStringLiteral("19000@10"));
            break;
        }
        ++fehler;
        QCOMPARE(r, dmsFehlerLesen);
        QCOMPARE(DmsFehler, dmsFehlerLesen);
        QCOMPARE(aktuell(), QStringLiteral("110@2"));
    }
    QCOMPARE(fehler, 11);
}

void TestStammdaten::weiterOhneAktuellenSatz()
{
    // "&Weiters." when the current record cannot be read: from the first.
    tKontoEingabe e;
    e.Bezeichnung1 = "onto";
    const std::vector<uint8_t> v = vorlage(e);
    QCOMPARE(StammsatzHolen(konten(), 5 * 192), dmsOk);
    Systemaufrufe s;
    s.preadFehlerBei = 1;
    QCOMPARE(StammSuchen(konten(), v.data(), true, KontoPasst), dmsOk);
    QVERIFY(s.fehlerAusgeloest);
    QCOMPARE(aktuell(), QStringLiteral("0@0"));
    // In an empty file nothing is found.
    QCOMPARE(Dms(dmsAnfang, konten()), dmsOk);
    QCOMPARE(Dms(dmsLeeren, konten()), dmsOk);
    QCOMPARE(StammSuchen(konten(), v.data(), true, KontoPasst), dmsFehlerNichtGefunden);
}

void TestStammdaten::aufDerPlatte_data()
{
    QTest::addColumn<QString>("vorgang");  // neu, aendern, loeschen
    QTest::addColumn<int>("index");        // the record changed or deleted
    QTest::addColumn<QString>("nummer");   // the account number written
    QTest::newRow("neues Konto") << "neu" << 3 << "1055";
    QTest::newRow("Name geändert") << "aendern" << 7 << "2000";
    QTest::newRow("Nummer geändert") << "aendern" << 7 << "1050";
    QTest::newRow("gelöscht") << "loeschen" << 7 << "";
}

// A stored, changed or deleted master record is on disk when the command
// returns 0: the account file is flushed after its last write. When a
// flush fails, the command returns 5, and the file and the buffer are as
// before (a new record removed, the old bytes back, a deleted one back).
void TestStammdaten::aufDerPlatte()
{
    QFETCH(QString, vorgang);
    QFETCH(int, index);
    QFETCH(QString, nummer);
    const std::string kt = ordner->datei("Kunde.KT");
    const auto vorher = DateiLesen(kt);
    auto ausfuehren = [&]() -> int16_t {
        if (vorgang == QLatin1String("loeschen"))
            return StammsatzLoeschen(konten(), false);
        const std::vector<uint8_t> alt = puffer();
        tKontoEingabe e = KontoAnzeige(konten().Puffer);
        e.Nummer = nummer.toStdString();
        e.Bezeichnung1 = "Gesichert";
        KontoEintragen(konten().Puffer, e, vorgang == QLatin1String("aendern"));
        return StammsatzSchreiben(konten(), vorgang == QLatin1String("neu"), alt.data());
    };
    static int flushes = 0, fehlerBei = 0;
    static int letzteSicherung = 0, letzteAenderung = 0, aufrufe = 0;
    std::vector<uint8_t> nachher;
    int fehler = 0;
    for (int n = 0;; ++n) {
        DateiSchreiben(kt, vorher);
        QVERIFY(KundeOeffnen(*ordner, kontenKunde()));
        QCOMPARE(StammsatzHolen(konten(), index * 192), dmsOk);
        const std::vector<uint8_t> pufferVorher = puffer();
        flushes = aufrufe = letzteSicherung = letzteAenderung = 0;
        fehlerBei = n;
        dateiSys.pwrite = [](int fd, const void* b, size_t l, off_t st) {
            if (fd == konten().Datei->fd)
                letzteAenderung = ++aufrufe;
            return DateisystemStandard().pwrite(fd, b, l, st);
        };
        dateiSys.ftruncate = [](int fd, off_t l) {
            if (fd == konten().Datei->fd)
                letzteAenderung = ++aufrufe;
            return DateisystemStandard().ftruncate(fd, l);
        };
        dateiSys.fdatasync = [](int fd) {
            if (++flushes == fehlerBei) {
                errno = EIO;
                return -1;
            }
            if (fd == konten().Datei->fd)
                letzteSicherung = ++aufrufe;
            return DateisystemStandard().fdatasync(fd);
        };
        const int16_t r = ausfuehren();
        dateiSys = DateisystemStandard();
        const QByteArray fall = "Sicherung " + QByteArray::number(n);
        if (n == 0 || flushes < n) {
            // No fault: on disk before the command returned.
            QVERIFY2(r == dmsOk, fall);
            QVERIFY2(letzteAenderung > 0 && letzteSicherung > letzteAenderung, fall);
            if (n == 0)
                nachher = DateiLesen(kt);
            QVERIFY2(DateiLesen(kt) == nachher, fall);
            if (n > 0)
                break;
            continue;
        }
        ++fehler;
        QVERIFY2(r == dmsFehlerSchreiben, fall + ": " + QByteArray::number(r));
        QCOMPARE(DmsFehler, dmsFehlerSchreiben);
        QVERIFY2(DateiLesen(kt) == vorher, fall);
        QVERIFY2(puffer() == pufferVorher, fall);
        QCOMPARE(boxen->ProtokollAbholen(), QString());
    }
    QVERIFY(nachher != vorher);
    QVERIFY(fehler > 0);
}

QTEST_APPLESS_MAIN(TestStammdaten)
#include "tst_stammdaten.moc"
