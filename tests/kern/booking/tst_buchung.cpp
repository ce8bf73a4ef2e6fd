// The booking commands without a window: entering (also a duplicate),
// changing, deleting and searching a booking, VAT and collective bookings,
// the refusals, the header's counters, the journal view of the booking
// window, and a failed read or write at every step of each command, after
// which the files, the header buffer, Sammelrest and the current booking
// are as before. Every result is checked on disk, byte by byte.
#include <QTest>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "Buchungshilfen.h"
#include "Kernhilfen.h"
#include "accounting/Buchen.h"
#include "accounting/Betraege.h"
#include "accounting/Kontentabelle.h"
#include "booking/Buchung.h"
#include "booking/Buchungsdaten.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"

using namespace buchungstest;

namespace {

constexpr int L = 172;

// A journal record, built byte by byte.
std::vector<uint8_t> satzBytes(const std::string& datum, int32_t nummer, double zeit, const std::string& soll,
                               const std::string& haben, const std::string& beleg, double betrag,
                               const std::string& mwst, const std::string& text, int16_t status = 3)
{
    return JournalBytes({datum, soll, haben, betrag, mwst, text, nummer, 0, zeit, beleg, status});
}

// The journal's bytes with a record inserted before record index, or
// record index removed.
std::vector<uint8_t> mitSatz(std::vector<uint8_t> jo, int index, const std::vector<uint8_t>& satz)
{
    jo.insert(jo.begin() + long(index) * L, satz.begin(), satz.end());
    return jo;
}
std::vector<uint8_t> ohneSatz(std::vector<uint8_t> jo, int index)
{
    jo.erase(jo.begin() + long(index) * L, jo.begin() + long(index + 1) * L);
    return jo;
}
std::vector<uint8_t> satzVon(const std::vector<uint8_t>& jo, int index) { return SatzVon(jo, index, L); }

// The booking numbers of a journal's bytes, in file order.
QList<int> nummernIn(const std::vector<uint8_t>& jo)
{
    QList<int> n;
    for (size_t i = 0; i + L <= jo.size(); i += L)
        n << SatzAus(jo.data() + i).nummer;
    return n;
}

std::vector<uint8_t> puffer() { return std::vector<uint8_t>(JouPuffer[JouHaupt], JouPuffer[JouHaupt] + L); }
std::vector<uint8_t> kopfpuffer() { return std::vector<uint8_t>(ManPuffer, ManPuffer + tMandant::Laenge); }

std::string S(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

// What a command that failed must leave as it was, beside the files.
struct Zustand {
    std::vector<uint8_t> kopf, satz;
    int32_t position;
    double sammelrest;
    bool operator==(const Zustand&) const = default;
};
// The header buffer without the fields of the change log: they name the
// log's last change carried out, and a command that stored a change and
// then took it back by a change of its own has carried out both.
Zustand zustand()
{
    std::vector<uint8_t> kopf = kopfpuffer();
    std::fill(kopf.begin() + feld::mandant::Protokollnummer, kopf.begin() + feld::mandant::ProtokollEnde, 0);
    return {kopf, puffer(), JouDatei[JouHaupt].Position, Sammelrest};
}

// The journal and its rollback file at the moment the injected fault fires
// (after the failing call, as far as it wrote), taken on top of the
// counting calls.
class ImFehler {
public:
    ImFehler()
    {
        aktiv = this;
        pwriteDarunter = dateiSys.pwrite;
        preadDarunter = dateiSys.pread;
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t s) {
            const ssize_t r = pwriteDarunter(fd, b, n, s);
            aktiv->nachsehen();
            return r;
        };
        dateiSys.pread = [](int fd, void* b, size_t n, off_t s) {
            const ssize_t r = preadDarunter(fd, b, n, s);
            aktiv->nachsehen();
            return r;
        };
    }
    ~ImFehler()
    {
        dateiSys.pwrite = pwriteDarunter;
        dateiSys.pread = preadDarunter;
        aktiv = nullptr;
    }
    bool genommen = false;
    std::vector<uint8_t> journal;
    std::optional<std::vector<uint8_t>> rueck;

private:
    void nachsehen()
    {
        if (genommen || !Systemaufrufe::aktiv || !Systemaufrufe::aktiv->fehlerAusgeloest)
            return;
        genommen = true;
        journal = DateiLesen(JouDateiname);
        const std::string r = DmsRueckdatei(JouDateiname);
        if (std::filesystem::exists(r))
            rueck = DateiLesen(r);
    }
    static inline ImFehler* aktiv = nullptr;
    static inline ssize_t (*pwriteDarunter)(int, const void*, size_t, off_t) = nullptr;
    static inline ssize_t (*preadDarunter)(int, void*, size_t, off_t) = nullptr;
};

// The journal as the next opening finds it after a crash at the moment of
// a fault: the journal's bytes then, and its rollback file put back.
std::vector<uint8_t> nachAbsturz(const Testordner& o, const std::vector<uint8_t>& journal,
                                 const std::optional<std::vector<uint8_t>>& rueckdatei)
{
    const int16_t fehler = DmsFehler;
    const std::string pfad = o.datei("Absturz.JO");
    const std::string rueck = DmsRueckdatei(pfad);
    DateiSchreiben(pfad, journal);
    std::filesystem::remove(rueck);
    if (rueckdatei)
        DateiSchreiben(rueck, *rueckdatei);
    uint8_t puffer[L] = {};
    tDmsDatei d;
    d.Dateiname = pfad;
    d.Puffer = puffer;
    d.Satzlaenge = L;
    const int16_t r = Dms(dmsOeffnen, d);
    Dms(dmsSchliessen, d);
    DmsFehler = fehler;
    return r == dmsOk ? DateiLesen(pfad) : std::vector<uint8_t>();
}

// The fixture of the fault tests: the five bookings and one with VAT.
TestKunde kundeMitMwst()
{
    TestKunde k = kunde();
    k.buchungen.push_back({"19970320", "6000", "1020", 107.60, "V1", "Drucker", 6});
    return k;
}

enum class Befehl { Eingeben, Aendern, Loeschen, Suchen };

// The writes and flushes of the record file manager, in order, by file:
// "pwrite JO", "ftruncate KT", "fdatasync MA" ("R" a rollback file). The
// n-th fdatasync from the installation on fails when asked (0: none).
class Sicherungen {
public:
    explicit Sicherungen(int fehlerBei = 0) : bei(fehlerBei)
    {
        aktiv = this;
        darunter = dateiSys;
        dateiSys.pwrite = [](int fd, const void* b, size_t n, off_t st) {
            aktiv->folge.push_back("pwrite " + datei(fd));
            return darunter.pwrite(fd, b, n, st);
        };
        dateiSys.ftruncate = [](int fd, off_t l) {
            aktiv->folge.push_back("ftruncate " + datei(fd));
            return darunter.ftruncate(fd, l);
        };
        dateiSys.fdatasync = [](int fd) {
            aktiv->folge.push_back("fdatasync " + datei(fd));
            if (++aktiv->flushes == aktiv->bei) {
                aktiv->ausgeloest = true;
                errno = EIO;
                return -1;
            }
            return darunter.fdatasync(fd);
        };
    }
    ~Sicherungen()
    {
        dateiSys = darunter;
        aktiv = nullptr;
    }
    Sicherungen(const Sicherungen&) = delete;
    Sicherungen& operator=(const Sicherungen&) = delete;

    // Index of the first (or last) entry equal to eintrag from ab on, -1.
    int erster(const std::string& eintrag, int ab = 0) const
    {
        for (int i = std::max(ab, 0); i < int(folge.size()); ++i)
            if (folge[size_t(i)] == eintrag)
                return i;
        return -1;
    }
    int letzter(const std::string& eintrag) const
    {
        for (int i = int(folge.size()) - 1; i >= 0; --i)
            if (folge[size_t(i)] == eintrag)
                return i;
        return -1;
    }
    // The last write (pwrite or cut) of a file, -1.
    int letzteAenderung(const std::string& d) const
    {
        return std::max(letzter("pwrite " + d), letzter("ftruncate " + d));
    }
    int ersteAenderung(const std::string& d) const
    {
        const int p = erster("pwrite " + d), t = erster("ftruncate " + d);
        return p < 0 ? t : t < 0 ? p : std::min(p, t);
    }
    QByteArray text() const
    {
        QByteArray t;
        for (const std::string& e : folge)
            t += QByteArray::fromStdString(e) + "\n";
        return t;
    }

    std::vector<std::string> folge;
    int flushes = 0;
    bool ausgeloest = false;

private:
    static std::string datei(int fd)
    {
        auto ist = [fd](const tDmsDatei& d) { return d.Datei && d.Datei->fd == fd; };
        return ist(ManDatei) ? "MA" : ist(KtoDatei[KtoHaupt]) ? "KT" : ist(JouDatei[JouHaupt]) ? "JO" : "R";
    }
    const int bei;
    static inline Sicherungen* aktiv = nullptr;
    static inline tDateisystem darunter{};
};

tBuchungsEingabe eingabe(const QStringList& w)
{
    return {S(w.value(0).toLatin1()), S(w.value(1).toLatin1()), S(w.value(2).toLatin1()), S(w.value(3).toLatin1()),
            S(w.value(4).toLatin1()), S(w.value(5).toLatin1()), S(w.value(6).toLatin1())};
}

// Booking 5 of kunde() as its fields show it.
QStringList buchung5() { return {"01.03.1997", "", "", "1020", "3000", "999.95", "Zahlung Kunde Huber"}; }

}  // namespace

Q_DECLARE_METATYPE(Befehl)

class TestBuchungen : public QObject, private Testplatz {
    Q_OBJECT

private:
    std::string ma, kt, jo;
    double jetzt = 0;

    // Builds the client, opens it and prepares the journal as the booking
    // window does.
    void oeffnen(const TestKunde& k, int32_t belegnummer = 100)
    {
        QVERIFY(kundeMitBelegnummer(*ordner, k, belegnummer));
        ma = Basisname;
        kt = ordner->datei("Kunde.KT");
        jo = ordner->datei("Kunde.JO");
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    }
    // The files back as they were, the client opened again.
    void dateienZurueck(const Mandantdateien& d)
    {
        QVERIFY(DateienZurueckschreiben(d));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    }
    QString protokoll() { return boxen->ProtokollAbholen(); }

private slots:
    void initTestCase()
    {
        jetzt = DatumKodieren(2026, 12, 22) + 10.0 / 24;
        Dezimaltrenner = '.';
        BetraegeErzeugen();
    }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init()
    {
        HeuteSetzen(jetzt);
        Dezimaltrenner = '.';
        anlegen();
    }
    void cleanup()
    {
        Dezimaltrenner = '.';
        QCOMPARE(abbauen(), QString());
    }

    void ausEingabe_data();
    void ausEingabe();
    void eingeben_data();
    void eingeben();
    void sammelbuchung_data();
    void sammelbuchung();
    void offenerRest();
    void aendern_data();
    void aendern();
    void datumAendernVerschiebt_data();
    void datumAendernVerschiebt();
    void loeschen_data();
    void loeschen();
    void kontenGleich_data();
    void kontenGleich();
    void betragImRahmen_data();
    void betragImRahmen();
    void nichtGespeichert_data();
    void nichtGespeichert();
    void meldungen_data();
    void meldungen();
    void suchen_data();
    void suchen();
    void belegnummer_data();
    void belegnummer();
    void belegnummerBeimAendern();
    void buchungsnummerAusKopf();
    void beiJedemFehler_data();
    void beiJedemFehler();
    void neuePostingFehltBeimAendern();
    void aufDerPlatteVorDemOk_data();
    void aufDerPlatteVorDemOk();
    void sicherungFehlgeschlagen_data();
    void sicherungFehlgeschlagen();
    void journalOeffnen_data();
    void journalOeffnen();
    void oeffnenBeiJedemLesefehler();
    void journalZeilen();
    void journalGeheUndNeuLesen();
    void kontoAnzeige_data();
    void kontoAnzeige();
};

void TestBuchungen::ausEingabe_data()
{
    QTest::addColumn<QStringList>("felder");
    QTest::addColumn<int>("breite");    // of the journal's date keys
    QTest::addColumn<char>("trenner");  // the user's decimal separator
    QTest::addColumn<QByteArray>("datum");
    QTest::addColumn<double>("betrag");
    QTest::newRow("achtstellig") << QStringList{"10.01.1997", "7", "V1", "6000", "1020", "85.40", "Text"} << 8 << '.'
                                 << QByteArray("19970110") << 85.40;
    QTest::newRow("sechsstellig") << QStringList{"10.01.97", "", "", "6000", "", "3", "Kurz"} << 6 << '.'
                                  << QByteArray("970110") << 3.0;
    QTest::newRow("Komma als Dezimaltrenner")
        << QStringList{"02.03.1997", "", "", "", "1020", "12,5", "Rest"} << 8 << ',' << QByteArray("19970302") << 12.5;
    QTest::newRow("ohne Datum und Betrag (Suche)")
        << QStringList{"", "", "", "", "", "", "kunde"} << 8 << '.' << QByteArray() << 0.0;
}

// The record the fields describe keeps the base's number, Status and flag.
void TestBuchungen::ausEingabe()
{
    QFETCH(QStringList, felder);
    QFETCH(int, breite);
    QFETCH(char, trenner);
    QFETCH(QByteArray, datum);
    QFETCH(double, betrag);
    struct Zurueck {
        ~Zurueck() { Datumsbreite = 8; }
    } zurueck;
    Datumsbreite = breite;
    Dezimaltrenner = trenner;
    tBuchung basis;
    basis.Nummer = 7;
    basis.Status = 3;
    basis.Buchungsflag = 1;
    basis.Zeitstempel = 1.0;
    basis.Text = "alt";
    const tBuchung b = BuchungAusEingabe(basis, eingabe(felder));
    QCOMPARE(B(b.Datum), datum);
    QCOMPARE(b.Nummer, 7);
    QCOMPARE(b.Status, int16_t(3));
    QCOMPARE(b.Buchungsflag, int16_t(1));
    QCOMPARE(b.Zeitstempel, jetzt);
    QCOMPARE(QString::fromStdString(b.Beleg), felder[1]);
    QCOMPARE(QString::fromStdString(b.MwstCode), felder[2]);
    QCOMPARE(QString::fromStdString(b.Soll), felder[3]);
    QCOMPARE(QString::fromStdString(b.Haben), felder[4]);
    QCOMPARE(b.Betrag, betrag);
    QCOMPARE(QString::fromStdString(b.Text), felder[6]);
}

void TestBuchungen::eingeben_data()
{
    QTest::addColumn<QString>("fixture");     // "kunde", "leer", "kurz" (six-digit keys)
    QTest::addColumn<QStringList>("felder");  // date, document, VAT, debit, credit, amount, text
    QTest::addColumn<char>("trenner");
    QTest::addColumn<QByteArray>("schluessel");
    QTest::addColumn<double>("betrag");
    QTest::addColumn<int>("index");  // its record in the journal
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("aenderungen");
    QTest::addColumn<double>("sammelrest");
    QTest::addColumn<int>("belegDanach");
    QTest::addColumn<double>("kopfdatum");
    // The fixture's header holds the opening date as the latest booking date.
    const double d10 = DatumKodieren(1997, 1, 10);
    QTest::newRow("nach den Buchungen desselben Tages")
        << "kunde" << QStringList{"10.01.1997", "100", "", "1000", "3000", "85.40", "Barverkauf M\xfcller"} << '.'
        << QByteArray("19970110") << 85.40 << 3 << 6 << "1000 85.40 1; 3000 -85.40 1" << 0.0 << 101 << d10;
    QTest::newRow("mit Vorsteuer") << "kunde"
                                   << QStringList{"20.03.1997", "", "V1", "6000", "1020", "107.60", "Drucker"} << '.'
                                   << QByteArray("19970320") << 107.60 << 5 << 6
                                   << "6000 100 1; 1020 -107.60 1; 1170 7.60 1" << 0.0 << 100
                                   << DatumKodieren(1997, 3, 20);
    QTest::newRow("Haben leer: Sammelkonto")
        << "kunde" << QStringList{"05.03.1997", "", "", "4000", "", "60", "Offen"} << '.' << QByteArray("19970305")
        << 60.0 << 5 << 6 << "4000 60 1; Sammel -60 1" << -60.0 << 100 << DatumKodieren(1997, 3, 5);
    QTest::newRow("Soll leer, Komma als Dezimaltrenner")
        << "kunde" << QStringList{"02.03.1997", "", "", "", "1020", "12,5", "Rest"} << ',' << QByteArray("19970302")
        << 12.5 << 5 << 6 << "Sammel 12.5 1; 1020 -12.5 1" << 12.5 << 100 << DatumKodieren(1997, 3, 2);
    QTest::newRow("erste im leeren Journal")
        << "leer" << QStringList{"02.01.1997", "", "", "6000", "1000", "12.5", "Erste"} << '.' << QByteArray("19970102")
        << 12.5 << 0 << 1 << "6000 12.5 1; 1000 -12.5 1" << 0.0 << 100 << DatumKodieren(1997, 1, 2);
    QTest::newRow("Duplikat auf einen anderen Tag")
        << "kunde" << QStringList{"15.02.1997", "", "", "1000", "3000", "250.00", "Barverkauf an Kunde MEIER"} << '.'
        << QByteArray("19970215") << 250.0 << 4 << 6 << "1000 250 1; 3000 -250 1" << 0.0 << 100
        << DatumKodieren(1997, 2, 15);
    QTest::newRow("sechsstellige Schlüssel")
        << "kurz" << QStringList{"10.01.97", "", "", "6000", "1000", "3", "Kurz"} << '.' << QByteArray("970110") << 3.0
        << 3 << 6 << "6000 3 1; 1000 -3 1" << 0.0 << 100 << d10;
}

// A new booking: after the bookings of its day, posted, counted in the
// header, current afterwards.
void TestBuchungen::eingeben()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, felder);
    QFETCH(char, trenner);
    QFETCH(QByteArray, schluessel);
    QFETCH(double, betrag);
    QFETCH(int, index);
    QFETCH(int, nummer);
    QFETCH(QString, aenderungen);
    QFETCH(double, sammelrest);
    QFETCH(int, belegDanach);
    QFETCH(double, kopfdatum);
    TestKunde k = fixture == "leer" ? kundeMit(0) : kunde();
    if (fixture == "kurz")
        for (TestBuchung& b : k.buchungen)
            b.datum = b.datum.substr(2);
    oeffnen(k);
    Dezimaltrenner = trenner;
    const auto vorher = KontenLesen(kt);
    const auto jVorher = DateiLesen(jo);
    const Kopf kVorher = KopfLesen(ma);

    QCOMPARE(BuchungEingeben(eingabe(felder)), int16_t(dmsOk));
    QCOMPARE(DmsFehler, int16_t(dmsOk));

    const auto satz = satzBytes(S(schluessel), nummer, jetzt, S(felder[3].toLatin1()), S(felder[4].toLatin1()),
                                S(felder[1].toLatin1()), betrag, S(felder[2].toLatin1()), S(felder[6].toLatin1()));
    QCOMPARE(DateiLesen(jo), mitSatz(jVorher, index, satz));
    QCOMPARE(staende(KontenLesen(kt)), staendeMit(vorher, aenderungenAus(aenderungen)));
    const Kopf kopf = KopfLesen(ma);
    QCOMPARE(kopf.anzahl, kVorher.anzahl + 1);
    QCOMPARE(kopf.nummer, nummer);
    QCOMPARE(kopf.beleg, belegDanach);
    QCOMPARE(kopf.datum, kopfdatum);
    QCOMPARE(kopfpuffer(), DateiLesen(ma));
    // The new booking is current.
    QCOMPARE(JournalIndex(), index);
    QCOMPARE(puffer(), satz);
    QVERIFY(BuchungGespeichert());
    QCOMPARE(Sammelrest, sammelrest);
}

void TestBuchungen::sammelbuchung_data()
{
    // Three bookings: the total of 500, then its parts of 300 and 200; an
    // empty side is the collective account.
    QTest::addColumn<QStringList>("konten");  // debit/credit of each booking
    QTest::addColumn<QStringList>("rest");    // the remainder after the first two
    QTest::addColumn<QString>("aenderungen");
    QTest::newRow("Soll leer, Teile mit leerem Haben")
        << QStringList{"", "1020", "6000", "", "4000", ""} << QStringList{"500.00 S", "200.00 S"}
        << "1020 -500 1; 6000 300 1; 4000 200 1";
    QTest::newRow("Haben leer, Teile mit leerem Soll")
        << QStringList{"1020", "", "", "3000", "", "2000"} << QStringList{"500.00 H", "200.00 H"}
        << "1020 500 1; 3000 -300 1; 2000 -200 1";
}

// The collective account holds the part of the total not yet distributed;
// each entry takes the proposed document number.
void TestBuchungen::sammelbuchung()
{
    QFETCH(QStringList, konten);
    QFETCH(QStringList, rest);
    QFETCH(QString, aenderungen);
    oeffnen(kunde());
    const auto vorher = KontenLesen(kt);
    QVERIFY(IstNull(Sammelrest));
    const QStringList betraege = {"500", "300", "200"};
    for (int i = 0; i < 3; ++i) {
        const std::string beleg = Belegvorschlag();
        QCOMPARE(beleg, std::to_string(100 + i));
        QCOMPARE(BuchungEingeben(eingabe({"01.04.1997", QString::fromStdString(beleg), "", konten[2 * i],
                                          konten[2 * i + 1], betraege[i], "Teil"})),
                 int16_t(dmsOk));
        if (i < 2)
            QCOMPARE(QString::fromStdString(SammelrestText(Sammelrest)), rest[i]);
    }
    QVERIFY(IstNull(Sammelrest));
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(j[5].beleg, std::string("100"));
    QCOMPARE(j[6].beleg, std::string("101"));
    QCOMPARE(j[7].beleg, std::string("102"));
    // The collective account is back at zero and counts the three bookings.
    std::vector<Aenderung> a = aenderungenAus(aenderungen);
    a.push_back({"0", 0, 3});
    QCOMPARE(staende(KontenLesen(kt)), staendeMit(vorher, a));
    QCOMPARE(KopfLesen(ma).beleg, 103);
    // Opened again, the journal has no open remainder.
    QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    QVERIFY(IstNull(Sammelrest));
}

// A collective booking left open is found when the journal is opened; the
// part that closes it brings it to zero.
void TestBuchungen::offenerRest()
{
    TestKunde k = kunde();
    k.sammelsaldo = -42.5;
    oeffnen(k);
    QCOMPARE(Sammelrest, -42.5);
    QCOMPARE(SammelrestText(Sammelrest), std::string("42.50 H"));
    QCOMPARE(BuchungEingeben(eingabe({"02.03.1997", "", "", "", "3000", "42.50", "Rest"})), int16_t(dmsOk));
    QVERIFY(IstNull(Sammelrest));
    QCOMPARE(KontenLesen(kt)["0"].saldo, 0.0);
}

void TestBuchungen::aendern_data()
{
    QTest::addColumn<int>("feld");  // of the fields: 0 date ... 6 text
    QTest::addColumn<QString>("wert");
    QTest::addColumn<QString>("aenderungen");
    // Booking 5: 01.03.1997, 1020 / 3000, 999.95.
    QTest::newRow("Betrag") << 5 << "1000"
                            << "1020 0.05 0; 3000 -0.05 0";
    QTest::newRow("Sollkonto") << 3 << "1000"
                               << "1020 -999.95 -1; 1000 999.95 1";
    QTest::newRow("Habenkonto leer") << 4 << ""
                                     << "3000 999.95 -1; Sammel -999.95 1";
    // 999.95 x 7.6 / 107.6 = 70.62..., rounded to 0.05.
    QTest::newRow("MWSt-Code dazu") << 2 << "V1"
                                    << "1020 -70.65 0; 1170 70.65 1";
    QTest::newRow("Text") << 6 << "Zahlung Huber AG"
                          << "";
}

// A change keeps the booking's number and place; the old values are taken
// back, the new ones posted.
void TestBuchungen::aendern()
{
    QFETCH(int, feld);
    QFETCH(QString, wert);
    QFETCH(QString, aenderungen);
    oeffnen(kunde());
    const auto vorher = KontenLesen(kt);
    const auto jVorher = DateiLesen(jo);
    QCOMPARE(JournalIndex(), 4);
    QStringList felder = buchung5();
    felder[feld] = wert;
    QCOMPARE(BuchungAendern(eingabe(felder)), int16_t(dmsOk));

    const double betrag = feld == 5 ? 1000.0 : 999.95;
    const auto satz = satzBytes("19970301", 5, jetzt, S(felder[3].toLatin1()), S(felder[4].toLatin1()), "", betrag,
                                S(felder[2].toLatin1()), S(felder[6].toLatin1()));
    QCOMPARE(DateiLesen(jo), mitSatz(ohneSatz(jVorher, 4), 4, satz));
    QCOMPARE(staende(KontenLesen(kt)), staendeMit(vorher, aenderungenAus(aenderungen)));
    const Kopf kopf = KopfLesen(ma);
    QCOMPARE(kopf.anzahl, 5);
    QCOMPARE(kopf.nummer, 5);
    QCOMPARE(kopf.beleg, 100);
    QCOMPARE(JournalIndex(), 4);
    QCOMPARE(puffer(), satz);
    QCOMPARE(Sammelrest, feld == 4 ? -999.95 : 0.0);
}

void TestBuchungen::datumAendernVerschiebt_data()
{
    QTest::addColumn<int>("buchung");  // of kundeMit(30), at record buchung - 1
    QTest::addColumn<QString>("datum");
    QTest::addColumn<int>("index");  // its record afterwards
    QTest::newRow("nach vorn") << 30 << "02.01.1997" << 2;
    QTest::newRow("nach hinten") << 1 << "31.01.1997" << 29;
    QTest::newRow("gleicher Tag: hinter die anderen") << 5 << "07.01.1997" << 6;
}

// A new date moves the booking in the journal; it stays current.
void TestBuchungen::datumAendernVerschiebt()
{
    QFETCH(int, buchung);
    QFETCH(QString, datum);
    QFETCH(int, index);
    oeffnen(kundeMit(30));
    const auto vorher = KontenLesen(kt);
    const auto jVorher = DateiLesen(jo);
    QCOMPARE(JournalGehe(buchung - 1), int16_t(dmsOk));
    const QString text = QStringLiteral("Buchung %1").arg(buchung);
    const QString betrag = QString::number(10.0 * buchung, 'f', 2);
    QCOMPARE(BuchungAendern(eingabe({datum, "", "", "6000", "1020", betrag, text})), int16_t(dmsOk));

    const auto satz = satzBytes(DatumWandeln(datum.toStdString(), 8), buchung, jetzt, "6000", "1020", "",
                                10.0 * buchung, "", text.toStdString());
    QCOMPARE(DateiLesen(jo), mitSatz(ohneSatz(jVorher, buchung - 1), index, satz));
    QCOMPARE(staende(KontenLesen(kt)), staende(vorher));
    QCOMPARE(KopfLesen(ma).anzahl, 30);
    QCOMPARE(JournalIndex(), index);
    QCOMPARE(puffer(), satz);
}

void TestBuchungen::loeschen_data()
{
    QTest::addColumn<int>("anzahl");   // bookings of the fixture: 5 kunde(), else kundeMit(anzahl)
    QTest::addColumn<int>("index");    // the booking deleted
    QTest::addColumn<int>("aktuell");  // the record current afterwards, -1: none
    QTest::addColumn<QString>("aenderungen");
    QTest::newRow("mitten: die nachgerückte") << 5 << 1 << 1 << "1000 -250 -1; 3000 250 -1";
    QTest::newRow("die letzte: die jetzt letzte") << 5 << 4 << 3 << "1020 -999.95 -1; 3000 999.95 -1";
    QTest::newRow("die einzige: keine") << 1 << 0 << -1 << "6000 -10 -1; 1020 10 -1";
}

void TestBuchungen::loeschen()
{
    QFETCH(int, anzahl);
    QFETCH(int, index);
    QFETCH(int, aktuell);
    QFETCH(QString, aenderungen);
    oeffnen(anzahl == 5 ? kunde() : kundeMit(anzahl));
    const auto vorher = KontenLesen(kt);
    const auto jVorher = DateiLesen(jo);
    QCOMPARE(JournalGehe(index), int16_t(dmsOk));
    QCOMPARE(BuchungLoeschbar(), int16_t(dmsOk));
    QCOMPARE(BuchungLoeschen(), int16_t(dmsOk));

    const auto jNachher = ohneSatz(jVorher, index);
    QCOMPARE(DateiLesen(jo), jNachher);
    QCOMPARE(staende(KontenLesen(kt)), staendeMit(vorher, aenderungenAus(aenderungen)));
    QCOMPARE(KopfLesen(ma).anzahl, anzahl - 1);
    QCOMPARE(kopfpuffer(), DateiLesen(ma));
    if (aktuell < 0) {
        QCOMPARE(JouDatei[JouHaupt].Position, 0);
        QCOMPARE(puffer(), std::vector<uint8_t>(L, 0));
        // Nothing left to delete.
        const Mandantdateien d = DateienLesen();
        QCOMPARE(BuchungLoeschen(), int16_t(dmsFehlerVernichten));
        QCOMPARE(Unterschiede(DateienLesen(), d), QString());
    } else {
        QCOMPARE(JournalIndex(), aktuell);
        QCOMPARE(puffer(), satzVon(jNachher, aktuell));
    }
}

void TestBuchungen::kontenGleich_data()
{
    QTest::addColumn<bool>("aendern");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("haben");
    QTest::newRow("Eingabe, beide leer") << false << ""
                                         << "";
    QTest::newRow("Eingabe, beide gleich") << false << "6000"
                                           << "6000";
    QTest::newRow("Änderung, beide leer") << true << ""
                                          << "";
    QTest::newRow("Änderung, beide gleich") << true << "1020"
                                            << "1020";
}

// Refused before anything is posted or counted.
void TestBuchungen::kontenGleich()
{
    QFETCH(bool, aendern);
    QFETCH(QString, soll);
    QFETCH(QString, haben);
    oeffnen(kunde());
    const Mandantdateien vorher = DateienLesen();
    const Zustand zVorher = zustand();
    QStringList felder = buchung5();
    felder[1] = "100";  // the proposed document number: not used up
    felder[3] = soll;
    felder[4] = haben;
    const tBuchungsEingabe e = eingabe(felder);
    QCOMPARE(aendern ? BuchungAendern(e) : BuchungEingeben(e), int16_t(buchungKontenGleich));
    QCOMPARE(DmsFehler, int16_t(buchungKontenGleich));
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QVERIFY(zustand() == zVorher);
    QCOMPARE(BuchungMelden(buchungKontenGleich), int16_t(buchungKontenGleich));
    QCOMPARE(protokoll(), QStringLiteral("Fehler: Konto Soll und Haben sind gleich!"));
}

void TestBuchungen::betragImRahmen_data()
{
    QTest::addColumn<bool>("aendern");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");
    const QString keinBetrag = QStringLiteral("Kein gültiger Betrag: Ein Betrag hat höchstens 11 Stellen vor und 2 "
                                              "nach dem Dezimalpunkt (bis ±99'999'999'999.99).");
    const int betrag = int(buchungBetrag), grenze = int(buchenGrenze);
    QTest::newRow("nan") << false << "6000"
                         << "nan" << betrag << keinBetrag;
    QTest::newRow("inf") << false << "6000"
                         << "inf" << betrag << keinBetrag;
    QTest::newRow("1e308") << false << "6000"
                           << "1e308" << betrag << keinBetrag;
    QTest::newRow("400 Stellen") << false << "6000" << QString(400, QLatin1Char('9')) << betrag << keinBetrag;
    QTest::newRow("12 Stellen") << false << "6000"
                                << "100000000000.00" << betrag << keinBetrag;
    QTest::newRow("Änderung auf nan") << true << "6000"
                                      << "nan" << betrag << keinBetrag;
    // At the bound itself, onto the bank account, which has a balance.
    QTest::newRow("Saldo über der Grenze")
        << false << "1020"
        << "99999999999.99" << grenze
        << QStringLiteral("Der Saldo des Kontos \"1020\" läge ausserhalb von ±99'999'999'999.99. Die Buchung wird "
                          "nicht gebucht.");
    QTest::newRow("Änderung: Saldo über der Grenze")
        << true << "1020"
        << "99999999999.99" << grenze
        << QStringLiteral("Der Saldo des Kontos \"1020\" läge ausserhalb von ±99'999'999'999.99. Die Buchung wird "
                          "nicht gebucht.");
    // Onto two new accounts: exactly the bound, taken.
    QTest::newRow("genau die Grenze") << false << "8888"
                                      << "99999999999.99" << 0 << QString();
}

// An amount that is none, or one that would take a balance beyond the
// bound of the books, is refused before anything is written.
void TestBuchungen::betragImRahmen()
{
    QFETCH(bool, aendern);
    QFETCH(QString, soll);
    QFETCH(QString, betrag);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    oeffnen(kunde());
    if (aendern)
        QCOMPARE(JournalGehe(0), int16_t(dmsOk));
    const Mandantdateien vorher = DateienLesen();
    const Zustand zVorher = zustand();
    QStringList felder = buchung5();
    felder[1] = "100";
    felder[3] = soll;
    felder[4] = soll == "8888" ? "8889" : "3000";
    felder[5] = betrag;
    const tBuchungsEingabe e = eingabe(felder);
    const int16_t r = aendern ? BuchungAendern(e) : BuchungEingeben(e);
    QCOMPARE(int(r), code);
    if (code == 0) {
        QVERIFY(IstNull(KontenLesen(kt)["18888"].saldo - 99'999'999'999.99));
        QVERIFY(IstNull(KontenLesen(kt)["18889"].saldo + 99'999'999'999.99));
        return;
    }
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QVERIFY(zustand() == zVorher);
    QCOMPARE(BuchungMelden(r), r);
    QCOMPARE(protokoll(), "Fehler: " + meldung);
}

void TestBuchungen::nichtGespeichert_data()
{
    QTest::addColumn<bool>("leer");
    QTest::newRow("leeres Journal") << true;
    QTest::newRow("Status nicht 3") << false;
}

// A record whose Status is not 3 (or none at all) can be neither changed
// nor deleted; a duplicate of it is a booking of its own.
void TestBuchungen::nichtGespeichert()
{
    QFETCH(bool, leer);
    oeffnen(leer ? kundeMit(0) : kunde());
    if (!leer) {
        MandantSchliessen();
        std::vector<uint8_t> b = DateiLesen(jo);
        b[L * 2 + 12] = 1;
        DateiSchreiben(jo, b);
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(JournalGehe(2), int16_t(dmsOk));
    }
    QVERIFY(!BuchungGespeichert());
    const Mandantdateien vorher = DateienLesen();
    const Zustand zVorher = zustand();
    const tBuchungsEingabe e = eingabe({"10.01.1997", "", "", "4000", "2000", "80", "Ware von Lieferant"});
    QCOMPARE(BuchungAendern(e), int16_t(dmsFehlerFunktion));
    QCOMPARE(BuchungLoeschbar(), int16_t(dmsFehlerVernichten));
    QCOMPARE(BuchungLoeschen(), int16_t(dmsFehlerVernichten));
    QCOMPARE(DmsFehler, int16_t(dmsFehlerVernichten));
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QVERIFY(zustand() == zVorher);
    if (leer) {
        QCOMPARE(BuchungWeitersuchen(), int16_t(dmsFehlerNichtGefunden));
        return;
    }
    QCOMPARE(BuchungEingeben(e), int16_t(dmsOk));
    const auto j = JournalLesen(jo);
    QCOMPARE(nummern(j), QList<int>({1, 2, 3, 6, 4, 5}));
    QCOMPARE(j[3].status, int16_t(3));
    QCOMPARE(j[2].status, int16_t(1));
}

void TestBuchungen::meldungen_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("vorgang");  // tVorgang
    QTest::addColumn<bool>("leer");    // the journal is empty
    QTest::addColumn<QString>("suchtext");
    QTest::addColumn<bool>("voll");  // the failing write said: the disk is full
    QTest::addColumn<QString>("text");
    const int sonst = int(tVorgang::Sonstiges), aendern = int(tVorgang::Aendern), loeschen = int(tVorgang::Loeschen),
              suchen = int(tVorgang::Suchen), weiter = int(tVorgang::Weitersuchen),
              speichern = int(tVorgang::Speichern);
    QTest::newRow("gebucht") << 0 << sonst << false << "" << false << "";
    QTest::newRow("Lesefehler") << int(dmsFehlerLesen) << sonst << false << "" << false
                                << "Die Datei konnte nicht gelesen werden. (DMS: 04, Fehler beim Lesen)";
    QTest::newRow("Schreibfehler beim Speichern")
        << int(dmsFehlerSchreiben) << speichern << false << "" << false
        << QStringLiteral("Die Datei konnte nicht geschrieben werden; vielleicht ist der Datenträger voll. "
                          "(DMS: 05, Fehler beim Schreiben)");
    QTest::newRow("Ändern im leeren Journal")
        << int(dmsFehlerFunktion) << aendern << true << "" << false << "Es gibt noch keine Buchung.";
    QTest::newRow("Ändern ohne gewählte Buchung") << int(dmsFehlerFunktion) << aendern << false << "" << false
                                                  << QStringLiteral("Keine gespeicherte Buchung ausgewählt.");
    QTest::newRow("Löschen im leeren Journal")
        << int(dmsFehlerVernichten) << loeschen << true << "" << false << "Es gibt noch keine Buchung.";
    QTest::newRow("Suchen ohne Treffer") << int(dmsFehlerNichtGefunden) << suchen << false << "Miete" << false
                                         << QStringLiteral("Keine Buchung enthält \u201EMiete\u201C.");
    QTest::newRow("Weitersuchen ohne Treffer")
        << int(dmsFehlerNichtGefunden) << weiter << false << "1000, Miete" << false
        << QStringLiteral("Keine weitere Buchung enthält \u201E1000, Miete\u201C.");
    QTest::newRow("Suchen ohne Angaben") << int(dmsFehlerNichtGefunden) << suchen << false << "" << false
                                         << "Keine Buchung gefunden.";
    // The same codes outside those steps keep their plain sentence.
    QTest::newRow("nicht gefunden") << int(dmsFehlerNichtGefunden) << sonst << false << "" << false
                                    << "Der gesuchte Eintrag wurde nicht gefunden. (DMS: 08, Datensatz nicht gefunden)";
    QTest::newRow("Löschen misslungen")
        << int(dmsFehlerVernichten) << sonst << false << "" << false
        << QStringLiteral("Der Eintrag konnte nicht gelöscht werden. (DMS: 12, Fehler beim Löschen)");
    QTest::newRow("Konten gleich") << int(buchungKontenGleich) << speichern << false << "" << false
                                   << "Konto Soll und Haben sind gleich!";
    QTest::newRow("Schreibfehler, Datenträger voll")
        << int(dmsFehlerSchreiben) << speichern << false << "" << true
        << QStringLiteral("Auf dem Datenträger ist kein Platz mehr: Die Datei \"/daten/Kunde.JO\" konnte nicht "
                          "geschrieben werden. (DMS: 05, Fehler beim Schreiben)");
    QTest::newRow("Anlegen abgelehnt") << int(dmsAbgelehnt) << sonst << false << "" << false << "";
}

void TestBuchungen::meldungen()
{
    QFETCH(int, code);
    QFETCH(int, vorgang);
    QFETCH(bool, leer);
    QFETCH(QString, suchtext);
    QFETCH(bool, voll);
    QFETCH(QString, text);
    const tVorgang v = tVorgang(vorgang);
    DmsGrund = voll ? tDmsGrund{ENOSPC, "/daten/Kunde.JO"} : tDmsGrund{};
    QCOMPARE(QString::fromStdString(BuchungsMeldung(int16_t(code), v, leer, suchtext.toStdString())), text);
    QCOMPARE(BuchungMelden(int16_t(code), v, leer, suchtext.toStdString()), int16_t(code));
    QCOMPARE(protokoll(), text.isEmpty() ? QString() : "Fehler: " + text);
}

void TestBuchungen::suchen_data()
{
    QTest::addColumn<int>("start");  // the record current before
    QTest::addColumn<QStringList>("felder");
    QTest::addColumn<QList<int>>("gefunden");  // booking numbers, in order
    const QList<int> keine;
    auto text = [](const char* t) { return QStringList{"", "", "", "", "", "", QString::fromLatin1(t)}; };
    QTest::newRow("klein, zweimal in der Mitte") << 0 << text("kunde") << QList<int>{2, 5};
    QTest::newRow("klein findet gross am Ende") << 0 << text("meier") << QList<int>{2};
    QTest::newRow("gross findet gemischt am Anfang") << 0 << text("ZAHLUNG") << QList<int>{5};
    QTest::newRow("Umlaut klein findet Umlaut gross") << 0 << text("b\xfcro") << QList<int>{4};
    QTest::newRow("zwei Wörter") << 0 << text("kunde huber") << QList<int>{5};
    QTest::newRow("Text nicht da") << 0 << text("rechnung") << keine;
    QTest::newRow("Tag mit zwei Buchungen") << 4 << QStringList{"10.01.1997"} << QList<int>{2, 3, 4, 5};
    QTest::newRow("Tag ohne Buchung: ab dem nächsten") << 4 << QStringList{"11.01.1997"} << QList<int>{4, 5};
    QTest::newRow("letzter Tag") << 4 << QStringList{"01.03.1997"} << QList<int>{5};
    QTest::newRow("nach dem letzten") << 4 << QStringList{"02.03.1997"} << keine;
    QTest::newRow("Datum und Sollkonto") << 4 << QStringList{"06.01.1997", "", "", "6000"} << QList<int>{4};
    QTest::newRow("Sollkonto") << 4 << QStringList{"", "", "", "6000"} << QList<int>{1, 4};
    QTest::newRow("Habenkonto") << 4 << QStringList{"", "", "", "", "3000"} << QList<int>{2, 5};
    QTest::newRow("Betrag") << 4 << QStringList{"", "", "", "", "", "80"} << QList<int>{3};
}

// The search from the start, then on after the booking found; without a
// match the booking current before stays. Searching writes nothing.
void TestBuchungen::suchen()
{
    QFETCH(int, start);
    QFETCH(QStringList, felder);
    QFETCH(QList<int>, gefunden);
    oeffnen(kunde());
    const Mandantdateien vorher = DateienLesen();
    QCOMPARE(JournalGehe(start), int16_t(dmsOk));
    const std::vector<uint8_t> startSatz = puffer();
    const tBuchungsEingabe k = eingabe(felder);

    QCOMPARE(BuchungSuchen(k), int16_t(gefunden.isEmpty() ? dmsFehlerNichtGefunden : dmsOk));
    // The criteria are the template, for the next "Suchen".
    const Satz vorlage = SatzAus(BuchungsSuchvorlage().data());
    QCOMPARE(BuchungsSuchvorlage().size(), size_t(L));
    QCOMPARE(vorlage.text, k.Text);
    QCOMPARE(vorlage.datum, k.Datum.empty() ? std::string() : DatumWandeln(k.Datum, 8));
    QCOMPARE(vorlage.soll, k.Soll);
    QCOMPARE(vorlage.status, int16_t(0));
    QCOMPARE(vorlage.nummer, 0);
    int letzte = start;
    for (int i = 0; i < gefunden.size(); ++i) {
        if (i > 0)
            QCOMPARE(BuchungWeitersuchen(), int16_t(dmsOk));
        QCOMPARE(JournalIndex(), gefunden[i] - 1);
        QCOMPARE(puffer(), satzVon(vorher.jo, gefunden[i] - 1));
        letzte = gefunden[i] - 1;
    }
    if (!gefunden.isEmpty())
        QCOMPARE(BuchungWeitersuchen(), int16_t(dmsFehlerNichtGefunden));
    QCOMPARE(DmsFehler, int16_t(dmsFehlerNichtGefunden));
    QCOMPARE(JournalIndex(), letzte);
    QCOMPARE(puffer(), gefunden.isEmpty() ? startSatz : satzVon(vorher.jo, letzte));
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QCOMPARE(BuchungSuchenAb(0), gefunden.isEmpty() ? int16_t(dmsFehlerNichtGefunden) : int16_t(dmsOk));
}

void TestBuchungen::belegnummer_data()
{
    QTest::addColumn<int>("zaehler");      // next automatic number before
    QTest::addColumn<QString>("eingabe");  // "=": the proposal
    QTest::addColumn<QString>("beleg");    // stored
    QTest::addColumn<int>("danach");       // next automatic number after
    QTest::newRow("Vorschlag unverändert") << 100 << "="
                                           << "100" << 101;
    QTest::newRow("andere Nummer") << 100 << "77"
                                   << "77" << 100;
    QTest::newRow("Buchstaben") << 100 << "R-100"
                                << "R-100" << 100;
    QTest::newRow("Vorschlag gelöscht") << 100 << ""
                                        << "" << 100;
    QTest::newRow("Vorschlag von Hand nochmals") << 100 << "100"
                                                 << "100" << 101;
    QTest::newRow("mit führender Null") << 100 << "0100"
                                        << "0100" << 101;
    QTest::newRow("ohne Zähler") << 0 << "="
                                 << "" << 0;
}

// The proposed document number is used up, a typed other one is not; a
// change that keeps the stored number leaves the counter.
void TestBuchungen::belegnummer()
{
    QFETCH(int, zaehler);
    QFETCH(QString, eingabe);
    QFETCH(QString, beleg);
    QFETCH(int, danach);
    oeffnen(kunde(), zaehler);
    QCOMPARE(NaechsteBelegnummer(), zaehler);
    QCOMPARE(QString::fromStdString(Belegvorschlag()), zaehler ? QString::number(zaehler) : QString());
    const QString b = eingabe == "=" ? QString::fromStdString(Belegvorschlag()) : eingabe;
    QStringList felder = {"01.03.1997", b, "", "1020", "3000", "5", "Beleg"};
    QCOMPARE(BuchungEingeben(::eingabe(felder)), int16_t(dmsOk));
    QCOMPARE(QString::fromStdString(JournalLesen(jo)[5].beleg), beleg);
    QCOMPARE(KopfLesen(ma).beleg, danach);
    QCOMPARE(NaechsteBelegnummer(), danach);
    QCOMPARE(QString::fromStdString(Belegvorschlag()), danach ? QString::number(danach) : QString());
    felder[5] = "6";
    QCOMPARE(BuchungAendern(::eingabe(felder)), int16_t(dmsOk));
    QCOMPARE(KopfLesen(ma).beleg, danach);
}

// A change whose document number is the next automatic one uses it up too.
void TestBuchungen::belegnummerBeimAendern()
{
    oeffnen(kunde());
    QStringList felder = buchung5();
    felder[1] = QString::fromStdString(Belegvorschlag());
    QCOMPARE(BuchungAendern(eingabe(felder)), int16_t(dmsOk));
    QCOMPARE(JournalLesen(jo)[4].beleg, std::string("100"));
    QCOMPARE(KopfLesen(ma).beleg, 101);
    QCOMPARE(KopfLesen(ma).nummer, 5);
}

// The booking number follows the header's highest number, not the journal's.
void TestBuchungen::buchungsnummerAusKopf()
{
    QVERIFY(KundeOeffnen(*ordner, kunde(), [](const std::string& basis) {
        WertSetzen(basis + ".MA", 114, int32_t(41));  // the highest booking number
    }));
    ma = Basisname;
    jo = ordner->datei("Kunde.JO");
    QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    QCOMPARE(BuchungEingeben(eingabe({"02.03.1997", "", "", "6000", "1020", "1", "Nummer"})), int16_t(dmsOk));
    QCOMPARE(JournalLesen(jo)[5].nummer, 42);
    QCOMPARE(KopfLesen(ma).nummer, 42);
    QCOMPARE(KopfLesen(ma).anzahl, 6);
}

void TestBuchungen::beiJedemFehler_data()
{
    QTest::addColumn<Befehl>("befehl");
    QTest::addColumn<int>("index");  // the booking current before (kundeMitMwst)
    QTest::addColumn<QStringList>("felder");
    QTest::addColumn<Fehlerart>("art");
    const QStringList b5 = buchung5();
    auto mit = [&b5](int feld, const QString& wert) {
        QStringList f = b5;
        f[feld] = wert;
        return f;
    };
    const struct {
        const char* name;
        Befehl befehl;
        int index;
        QStringList felder;
    } faelle[] = {
        {"Eingabe", Befehl::Eingeben, 5, {"10.01.1997", "100", "", "6000", "1020", "50", "Fehlertest"}},
        {"Eingabe mit Vorsteuer", Befehl::Eingeben, 5, {"20.03.1997", "", "V1", "6000", "1020", "107.60", "Drucker"}},
        {"Eingabe auf das Sammelkonto", Befehl::Eingeben, 0, {"05.03.1997", "", "", "4000", "", "60", "Offen"}},
        {"Änderung des Betrags, an Ort und Stelle", Befehl::Aendern, 4, mit(5, "1000")},
        {"Änderung des Kontos", Befehl::Aendern, 4, mit(3, "1000")},
        {"Änderung des Datums, verschoben", Befehl::Aendern, 4, mit(0, "02.01.1997")},
        {"Änderung mit MWSt-Code", Befehl::Aendern, 4, mit(2, "V1")},
        {"Änderung mit der nächsten Belegnummer", Befehl::Aendern, 4, mit(1, "100")},
        {"Löschen mitten", Befehl::Loeschen, 1, {}},
        {"Löschen der letzten, mit Vorsteuer", Befehl::Loeschen, 5, {}},
    };
    for (const auto& f : faelle)
        for (const auto& a : Fehlerarten)
            QTest::addRow("%s, %s", f.name, a.name) << f.befehl << f.index << f.felder << a.art;
    QTest::newRow("Suche, Lesefehler") << Befehl::Suchen << 0 << QStringList{"", "", "", "", "", "", "huber"}
                                       << Fehlerart::Lesen;
}

// Every read and every write of a command fails in turn: the command
// reports it, and the files, the header buffer, Sammelrest and the current
// booking are as before. A crash at the moment of the fault would leave
// every booking in the journal once (after the next opening has put the
// rollback file back). Run again without a fault, the command gives the
// files of an undisturbed run.
void TestBuchungen::beiJedemFehler()
{
    QFETCH(Befehl, befehl);
    QFETCH(int, index);
    QFETCH(QStringList, felder);
    QFETCH(Fehlerart, art);
    const tBuchungsEingabe e = eingabe(felder);
    auto ausfuehren = [&]() -> int16_t {
        switch (befehl) {
        case Befehl::Eingeben: return BuchungEingeben(e);
        case Befehl::Aendern: return BuchungAendern(e);
        case Befehl::Loeschen: return BuchungLoeschen();
        case Befehl::Suchen: return BuchungSuchen(e);
        }
        return -1;
    };
    oeffnen(kundeMitMwst());
    const Mandantdateien vorher = DateienLesen();
    QCOMPARE(JournalGehe(index), int16_t(dmsOk));
    QCOMPARE(ausfuehren(), int16_t(dmsOk));
    const Mandantdateien gebucht = DateienLesen();
    if (befehl != Befehl::Suchen)
        QVERIFY(!Unterschiede(gebucht, vorher).isEmpty());
    // The bookings that are there before and after: at no moment missing;
    // the one entered or deleted there at most once.
    const QList<int> nVorher = nummernIn(vorher.jo), nGebucht = nummernIn(gebucht.jo);
    std::set<int> bleibend, einmal;
    for (int n : nGebucht)
        (nVorher.contains(n) ? bleibend : einmal).insert(n);
    for (int n : nVorher)
        if (!nGebucht.contains(n))
            einmal.insert(n);

    bool ohneFehler = false;
    int fehler = 0;
    for (int n = 1; !ohneFehler && n < 500; ++n) {
        dateienZurueck(vorher);
        QCOMPARE(JournalGehe(index), int16_t(dmsOk));
        const Zustand zVorher = zustand();
        int16_t r;
        std::vector<uint8_t> journal;
        std::optional<std::vector<uint8_t>> rueck;
        {
            Systemaufrufe sys;
            sys.fehlerSetzen(art, n);
            ImFehler imFehler;
            r = ausfuehren();
            ohneFehler = !sys.fehlerAusgeloest;
            QCOMPARE(imFehler.genommen, !ohneFehler);
            journal = imFehler.journal;
            rueck = imFehler.rueck;
        }
        const QList<int> nachCrash = ohneFehler ? QList<int>() : nummernIn(nachAbsturz(*ordner, journal, rueck));
        const QString beiFehler = QStringLiteral("Fehler bei Aufruf %1").arg(n);
        if (!ohneFehler) {
            for (int b : bleibend)
                QVERIFY2(nachCrash.count(b) == 1,
                         qPrintable(beiFehler + QStringLiteral(": Buchung %1 %2-mal").arg(b).arg(nachCrash.count(b))));
            for (int b : einmal)
                QVERIFY2(nachCrash.count(b) <= 1,
                         qPrintable(beiFehler + QStringLiteral(": Buchung %1 doppelt").arg(b)));
            QVERIFY2(nachCrash.size() == nVorher.size() || nachCrash.size() == nGebucht.size(),
                     qPrintable(beiFehler + QStringLiteral(": %1 Buchungen").arg(nachCrash.size())));
        }
        if (ohneFehler)
            QCOMPARE(r, int16_t(dmsOk));
        if (r == dmsOk) {
            // Without a fault, or one that cost nothing.
            QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                     qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), gebucht)));
            continue;
        }
        ++fehler;
        QVERIFY2(r == dmsFehlerLesen || r == dmsFehlerSchreiben, qPrintable(beiFehler + ": " + QString::number(r)));
        QCOMPARE(DmsFehler, r);
        QVERIFY2(Unterschiede(DateienLesen(), vorher).isEmpty(),
                 qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), vorher)));
        QVERIFY2(zustand() == zVorher, qPrintable(beiFehler + ": Kopf, aktuelle Buchung oder Sammelrest verändert"));
        // Again without a fault: the files of an undisturbed run.
        QCOMPARE(ausfuehren(), int16_t(dmsOk));
        QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                 qPrintable(beiFehler + ", danach: " + Unterschiede(DateienLesen(), gebucht)));
    }
    QVERIFY(ohneFehler);
    QVERIFY(fehler > 0);
}

// A change whose new values cannot be posted (the first write to the
// account file after the old values were taken back fails): the old
// posting comes back, the journal is not touched, the error is reported.
// The commands of the fault tests whose flushes are followed: entered at
// the end of the journal or in the middle, changed in place or moved,
// deleted in the middle or at the end.
void befehleMitSicherung()
{
    QTest::addColumn<Befehl>("befehl");
    QTest::addColumn<int>("index");  // the booking current before (kundeMitMwst)
    QTest::addColumn<QStringList>("felder");
    const QStringList b5 = buchung5();
    auto mit = [&b5](int feld, const QString& wert) {
        QStringList f = b5;
        f[feld] = wert;
        return f;
    };
    QTest::newRow("Eingabe am Ende") << Befehl::Eingeben << 5
                                     << QStringList{"25.03.1997", "", "", "6000", "1020", "50", "Ende"};
    QTest::newRow("Eingabe mitten") << Befehl::Eingeben << 5
                                    << QStringList{"10.01.1997", "100", "", "6000", "1020", "50", "Mitte"};
    QTest::newRow("Eingabe mit Vorsteuer")
        << Befehl::Eingeben << 5 << QStringList{"20.03.1997", "", "V1", "6000", "1020", "107.60", "Drucker"};
    QTest::newRow("Änderung an Ort und Stelle") << Befehl::Aendern << 4 << mit(5, "1000");
    QTest::newRow("Änderung des Datums, verschoben") << Befehl::Aendern << 4 << mit(0, "02.01.1997");
    QTest::newRow("Löschen mitten") << Befehl::Loeschen << 1 << QStringList{};
    QTest::newRow("Löschen der letzten") << Befehl::Loeschen << 5 << QStringList{};
}

int16_t befehlAusfuehren(Befehl befehl, const tBuchungsEingabe& e)
{
    switch (befehl) {
    case Befehl::Eingeben: return BuchungEingeben(e);
    case Befehl::Aendern: return BuchungAendern(e);
    case Befehl::Loeschen: return BuchungLoeschen();
    case Befehl::Suchen: return BuchungSuchen(e);
    }
    return -1;
}

void TestBuchungen::aufDerPlatteVorDemOk_data() { befehleMitSicherung(); }

// When a command reports a booking stored, changed or deleted, every file
// it wrote has been flushed after its last write; the account file and
// the header (the counters) are on disk before the journal changes.
void TestBuchungen::aufDerPlatteVorDemOk()
{
    QFETCH(Befehl, befehl);
    QFETCH(int, index);
    QFETCH(QStringList, felder);
    oeffnen(kundeMitMwst());
    QCOMPARE(JournalGehe(index), int16_t(dmsOk));
    Sicherungen s;
    QCOMPARE(befehlAusfuehren(befehl, eingabe(felder)), int16_t(dmsOk));
    const QByteArray folge = s.text();
    for (const char* d : {"MA", "KT", "JO"}) {
        const int geschrieben = s.letzteAenderung(d);
        QVERIFY2(geschrieben >= 0, (QByteArray(d) + " nicht geschrieben:\n" + folge).constData());
        QVERIFY2(s.erster(std::string("fdatasync ") + d, geschrieben) > geschrieben,
                 (QByteArray(d) + " nach dem letzten Schreiben nicht gesichert:\n" + folge).constData());
    }
    const int journal = s.ersteAenderung("JO");
    QVERIFY2(s.letzteAenderung("KT") < journal && s.letzteAenderung("MA") < journal, folge.constData());
    QVERIFY2(s.letzter("fdatasync KT") < journal && s.letzter("fdatasync MA") < journal, folge.constData());
}

void TestBuchungen::sicherungFehlgeschlagen_data() { befehleMitSicherung(); }

// Whichever flush of a command fails, the command reports the error (the
// record file manager's text), and the files, the header buffer, Sammelrest
// and the current booking are as before: a booking is stored only when it
// is on disk. Run again, the command gives the files of an undisturbed run.
void TestBuchungen::sicherungFehlgeschlagen()
{
    QFETCH(Befehl, befehl);
    QFETCH(int, index);
    QFETCH(QStringList, felder);
    const tBuchungsEingabe e = eingabe(felder);
    oeffnen(kundeMitMwst());
    const Mandantdateien vorher = DateienLesen();
    QCOMPARE(JournalGehe(index), int16_t(dmsOk));
    QCOMPARE(befehlAusfuehren(befehl, e), int16_t(dmsOk));
    const Mandantdateien gebucht = DateienLesen();
    bool ohneFehler = false;
    int fehler = 0;
    for (int n = 1; !ohneFehler && n < 50; ++n) {
        dateienZurueck(vorher);
        QCOMPARE(JournalGehe(index), int16_t(dmsOk));
        const Zustand zVorher = zustand();
        int16_t r;
        {
            Sicherungen s(n);
            r = befehlAusfuehren(befehl, e);
            ohneFehler = !s.ausgeloest;
        }
        const QString beiFehler = QStringLiteral("Sicherung %1").arg(n);
        if (ohneFehler) {
            QCOMPARE(r, int16_t(dmsOk));
            QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                     qPrintable(Unterschiede(DateienLesen(), gebucht)));
            break;
        }
        ++fehler;
        QVERIFY2(r == dmsFehlerSchreiben, qPrintable(beiFehler + ": " + QString::number(r)));
        QCOMPARE(DmsFehler, r);
        QCOMPARE(BuchungsMeldung(r),
                 std::string("Die Datei konnte nicht geschrieben werden; vielleicht ist der Datenträger voll. (DMS: "
                             "05, Fehler beim Schreiben)"));
        QVERIFY2(Unterschiede(DateienLesen(), vorher).isEmpty(),
                 qPrintable(beiFehler + ": " + Unterschiede(DateienLesen(), vorher)));
        QVERIFY2(zustand() == zVorher, qPrintable(beiFehler + ": Kopf, aktuelle Buchung oder Sammelrest verändert"));
        QCOMPARE(befehlAusfuehren(befehl, e), int16_t(dmsOk));
        QVERIFY2(Unterschiede(DateienLesen(), gebucht).isEmpty(),
                 qPrintable(beiFehler + ", danach: " + Unterschiede(DateienLesen(), gebucht)));
    }
    QVERIFY(ohneFehler);
    // The account file, the header and the journal: each flush can fail.
    QVERIFY(fehler >= 3);
}

void TestBuchungen::neuePostingFehltBeimAendern()
{
    oeffnen(kunde());
    const Mandantdateien vorher = DateienLesen();
    const Zustand zVorher = zustand();
    QStringList felder = buchung5();
    felder[3] = "1000";
    int16_t r;
    std::vector<uint8_t> journalImFehler;
    {
        Systemaufrufe sys;
        // Taking back writes 1020 and 3000, posting 1000 first.
        sys.pwriteFehlerNurFd = KtoDatei[KtoHaupt].Datei->fd;
        sys.pwriteFehlerBei = 3;
        ImFehler imFehler;
        r = BuchungAendern(eingabe(felder));
        QVERIFY(sys.fehlerAusgeloest);
        journalImFehler = imFehler.journal;
        QVERIFY(!imFehler.rueck);
    }
    QCOMPARE(r, int16_t(dmsFehlerSchreiben));
    QCOMPARE(journalImFehler, vorher.jo);
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QVERIFY(zustand() == zVorher);
    QCOMPARE(BuchungsMeldung(r),
             std::string("Die Datei konnte nicht geschrieben werden; vielleicht ist der Datenträger voll. (DMS: 05, "
                         "Fehler beim Schreiben)"));
}

void TestBuchungen::journalOeffnen_data()
{
    QTest::addColumn<int>("anzahl");  // bookings; 5: kunde()
    QTest::addColumn<double>("sammelsaldo");
    QTest::newRow("leeres Journal") << 0 << 0.0;
    QTest::newRow("fünf Buchungen") << 5 << 0.0;
    QTest::newRow("offene Sammelbuchung") << 5 << -42.5;
}

// Opened, the journal's last booking is current, the open remainder and
// the account table are there.
void TestBuchungen::journalOeffnen()
{
    QFETCH(int, anzahl);
    QFETCH(double, sammelsaldo);
    TestKunde k = anzahl == 5 ? kunde() : kundeMit(anzahl);
    k.sammelsaldo = sammelsaldo;
    Sammelrest = 99;
    oeffnen(k);
    QCOMPARE(JournalAnzahl(), anzahl);
    QCOMPARE(JournalIndex(), std::max(anzahl - 1, 0));
    QCOMPARE(puffer(), anzahl ? satzVon(DateiLesen(jo), anzahl - 1) : std::vector<uint8_t>(L, 0));
    QCOMPARE(Sammelrest, sammelsaldo);
    QCOMPARE(Kontentabelle.Anzahl, 8);  // seven accounts and the collective account
    QCOMPARE(MwstCodesAuflisten(), anzahl == 5 ? std::vector<std::string>{"V1"} : std::vector<std::string>{});
}

// Every read of the opening fails in turn: reported, or harmless.
void TestBuchungen::oeffnenBeiJedemLesefehler()
{
    TestKunde k = kunde();
    k.sammelsaldo = -42.5;
    oeffnen(k);
    struct Bild {
        std::vector<uint8_t> satz;
        int32_t position, konten;
        double rest;
        size_t mwst;
        bool operator==(const Bild&) const = default;
    };
    auto bild = [] {
        return Bild{puffer(), JouDatei[JouHaupt].Position, Kontentabelle.Anzahl, Sammelrest,
                    Kontentabelle.MwstListe.size()};
    };
    const Bild richtig = bild();
    bool ohneFehler = false;
    int gemeldet = 0, tabelleKurz = 0;
    for (int n = 1; !ohneFehler && n < 100; ++n) {
        int16_t r;
        {
            Systemaufrufe sys;
            sys.preadFehlerBei = n;
            r = JournalOeffnen();
            ohneFehler = !sys.fehlerAusgeloest;
        }
        QCOMPARE(DmsFehler, r);
        if (r == dmsOk) {
            // Without a fault, or one that cost nothing (the read at the
            // end of the account file).
            QVERIFY2(bild() == richtig, qPrintable(QStringLiteral("Lesefehler %1 nicht gemeldet").arg(n)));
            continue;
        }
        QCOMPARE(r, int16_t(dmsFehlerLesen));
        ++gemeldet;
        if (Kontentabelle.Anzahl < richtig.konten)
            ++tabelleKurz;
    }
    QVERIFY(ohneFehler);
    QVERIFY(gemeldet > 0);
    // A table that could not be loaded whole is reported.
    QVERIFY(tabelleKurz > 0);
}

// The list lines are read through the list's view: the current booking
// stays where it is.
void TestBuchungen::journalZeilen()
{
    oeffnen(kundeMit(30));
    QCOMPARE(JournalGehe(4), int16_t(dmsOk));
    const std::vector<uint8_t> aktuell = puffer();
    std::vector<std::string> zeilen;
    QCOMPARE(JournalZeilen(18, 12, zeilen), int16_t(dmsOk));
    QCOMPARE(zeilen.size(), size_t(12));
    QCOMPARE(zeilen.front(),
             std::string(" 19     19.01.97        6000      /1020       Buchung 19                       190.00"));
    QVERIFY(zeilen.back().rfind(" 30 ", 0) == 0);
    QCOMPARE(JournalZeilen(25, 12, zeilen), int16_t(dmsOk));
    QCOMPARE(zeilen.size(), size_t(5));
    QCOMPARE(JournalZeilen(30, 12, zeilen), int16_t(dmsOk));
    QCOMPARE(zeilen.size(), size_t(0));
    QCOMPARE(JournalIndex(), 4);
    QCOMPARE(puffer(), aktuell);
    // A booking stored today carries the mark.
    QCOMPARE(BuchungEingeben(eingabe({"31.01.1997", "", "", "6000", "1020", "1", "Neu"})), int16_t(dmsOk));
    QCOMPARE(JournalZeilen(30, 12, zeilen), int16_t(dmsOk));
    QCOMPARE(zeilen.size(), size_t(1));
    QVERIFY(zeilen[0].rfind("*31 ", 0) == 0);
    {
        Systemaufrufe sys;
        sys.preadFehlerBei = 1;
        QCOMPARE(JournalZeilen(0, 12, zeilen), int16_t(dmsFehlerLesen));
    }
    QCOMPARE(zeilen.size(), size_t(0));
}

void TestBuchungen::journalGeheUndNeuLesen()
{
    oeffnen(kunde());
    const auto j = DateiLesen(jo);
    QCOMPARE(JournalGehe(2), int16_t(dmsOk));
    QCOMPARE(JournalIndex(), 2);
    QCOMPARE(puffer(), satzVon(j, 2));
    // Typed over (a search template shown), the booking is read again.
    std::memset(JouPuffer[JouHaupt], 'x', L);
    QCOMPARE(JournalNeuLesen(), int16_t(dmsOk));
    QCOMPARE(puffer(), satzVon(j, 2));
    // Behind the end there is no booking.
    QCOMPARE(JournalGehe(5), int16_t(dmsFehlerLesen));
    QCOMPARE(puffer(), std::vector<uint8_t>(L, 0));
    QCOMPARE(JournalGehe(4), int16_t(dmsOk));
    {
        Systemaufrufe sys;
        sys.preadFehlerBei = 1;
        QCOMPARE(JournalNeuLesen(), int16_t(dmsFehlerLesen));
    }
    QCOMPARE(puffer(), std::vector<uint8_t>(L, 0));
    // An empty journal: an empty buffer, and no error.
    MandantSchliessen();
    oeffnen(kundeMit(0));
    std::memset(JouPuffer[JouHaupt], 'x', L);
    QCOMPARE(JournalNeuLesen(), int16_t(dmsOk));
    QCOMPARE(puffer(), std::vector<uint8_t>(L, 0));
}

void TestBuchungen::kontoAnzeige_data()
{
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<int>("ergebnis");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("saldo");
    QTest::newRow("Soll-Saldo") << "1020" << 0 << "Bank" << 5000.0;
    QTest::newRow("Haben-Saldo") << "2000" << 0 << "Kreditoren" << -300.0;
    QTest::newRow("leer: Sammelkonto") << "" << 0 << "Sammelkonto" << 0.0;
    QTest::newRow("unbekannt") << "9999" << int(dmsFehlerNichtGefunden) << "vorher" << 1.5;
}

void TestBuchungen::kontoAnzeige()
{
    QFETCH(QString, nummer);
    QFETCH(int, ergebnis);
    QFETCH(QString, name);
    QFETCH(double, saldo);
    oeffnen(kunde());
    std::string n = "vorher";
    double s = 1.5;
    QCOMPARE(KontoAnzeige(nummer.toStdString(), n, s), int16_t(ergebnis));
    QCOMPARE(QString::fromStdString(n), name);
    QCOMPARE(s, saldo);
    if (ergebnis != dmsOk)
        return;
    // A record that cannot be read shows nothing.
    n = "vorher";
    {
        Systemaufrufe sys;
        sys.preadFehlerBei = 1;
        QCOMPARE(KontoAnzeige(nummer.toStdString(), n, s), int16_t(dmsFehlerLesen));
    }
    QCOMPARE(n, std::string("vorher"));
}

QTEST_GUILESS_MAIN(TestBuchungen)
#include "tst_buchung.moc"
