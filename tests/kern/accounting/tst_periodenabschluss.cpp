// The period lock: what each command may do before, on and after the lock
// date (a refusal leaves the three files and the change log as they were),
// the reversal dated into the open period, the lock itself (only forward,
// in the header and the change log, its code the chain value of its own
// entry), and the preset of the dialog.
#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Buchungshilfen.h"
#include "Kernhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "accounting/Periodenabschluss.h"
#include "booking/Buchung.h"
#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "exchange/Kontenimport.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Stammdaten.h"
#include "records/Satzarten.h"

using namespace buchungstest;

namespace {

const double abschluss = DatumKodieren(1997, 1, 10);

// One booking on each side of the lock date and one on it, each with an
// account and a VAT code of its own.
TestKunde abschlusskunde(double eroeffnung = DatumKodieren(1997, 1, 1))
{
    TestKunde k;
    k.eroeffnung = eroeffnung;
    k.konten = konten();
    for (const char* n : {"5100", "5200", "5300"})
        k.konten.push_back(EinKonto(n, '3', std::string("Aufwand ") + n, 0, 0));
    k.mwst = {{"V0", 'V', "Vorsteuer", 7.6, "1170"},
              {"V1", 'V', "Vorsteuer", 7.6, "1170"},
              {"V2", 'V', "Vorsteuer", 7.6, "1170"}};
    k.buchungen = {
        {"19970109", "5100", "1020", 100.00, "V0", "vor dem Abschluss", 1, 0, 0, "41"},
        {"19970110", "5200", "1020", 200.00, "V1", "am Abschlusstag", 2, 0, 0, "42"},
        {"19970115", "5300", "1020", 300.00, "V2", "danach", 3, 0, 0, "43"},
    };
    return k;
}

std::vector<tProtokolleintrag> eintraege(const std::string& kopf)
{
    const std::string pfad = ProtokollName(kopf);
    if (!std::filesystem::exists(pfad))
        return {};
    return ProtokollEintraege(DateiLesen(pfad));
}

// The record of the account file with this key becomes current.
void kontosatzHolen(const std::string& schluessel)
{
    tDmsDatei& d = KtoDatei[KtoHaupt];
    const std::vector<uint8_t> b = DateiLesen(KtoDateiname);
    for (size_t i = 0; i + tKonto::Laenge <= b.size(); i += tKonto::Laenge)
        if (satz::leseText(b.data() + i, 12) == schluessel) {
            d.Position = int32_t(i);
            QCOMPARE(Dms(dmsAktuell, d), int16_t(dmsOk));
            return;
        }
    QFAIL(schluessel.c_str());
}

// A field of the current account-file record changed and written.
int16_t kontosatzAendern(const std::string& schluessel, int stelle, double wert)
{
    kontosatzHolen(schluessel);
    tDmsDatei& d = KtoDatei[KtoHaupt];
    const std::vector<uint8_t> vorher(d.Puffer, d.Puffer + tKonto::Laenge);
    satz::schreibeF64(d.Puffer + stelle, wert);
    return StammsatzSchreiben(d, false, vorher.data());
}

std::string tag(int lage) { return DatumText(abschluss + lage); }

}  // namespace

class TestPeriodenabschluss : public QObject, private Testplatz {
    Q_OBJECT

private:
    // The client with the lock date in its header, opened.
    void oeffnen(const TestKunde& k, double bis = abschluss)
    {
        QVERIFY(KundeOeffnen(*ordner, k, [bis](const std::string& basis) { WertSetzen(basis + ".MA", 98, bis); }));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    }

private slots:
    void initTestCase()
    {
        Dezimaltrenner = '.';
        BetraegeErzeugen();
    }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init()
    {
        HeuteSetzen(DatumKodieren(1997, 3, 3));
        anlegen();
    }
    void cleanup()
    {
        MandantSchliessen();
        QCOMPARE(abbauen(), QString());
    }

    void regeln_data();
    void regeln();
    void storno_data();
    void storno();
    void abschliessen_data();
    void abschliessen();
    void quartalsende_data();
    void quartalsende();
};

// lage: the day of the booking, account, VAT code or opening balance the
// command touches, against the lock date (-1 the day before, 0 the lock
// date, 1 the day after).
void TestPeriodenabschluss::regeln_data()
{
    QTest::addColumn<QString>("regel");
    QTest::addColumn<int>("lage");
    QTest::addColumn<bool>("abgelehnt");
    const char* regeln[] = {"Erfassen",          "Ändern",         "Datum ändern",   "Löschen",    "Stornieren",
                            "Eröffnungsbestand", "Mwst-Satz",      "Mwst-Art",       "Mwst-Konto", "Mwst-Code löschen",
                            "Konto löschen",     "Saldoübernahme", "Eröffnungsdatum"};
    const std::pair<int, const char*> lagen[] = {{-1, "vor dem Abschlusstag"}, {0, "am Abschlusstag"}, {1, "danach"}};
    for (const char* regel : regeln)
        for (auto [lage, name] : lagen)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(regel), QString::fromUtf8(name))))
                << QString::fromUtf8(regel) << lage << (QString::fromUtf8(regel) != "Stornieren" && lage <= 0);
}

void TestPeriodenabschluss::regeln()
{
    QFETCH(QString, regel);
    QFETCH(int, lage);
    QFETCH(bool, abgelehnt);
    // The opening day is the one that counts for an opening balance.
    const TestKunde k =
        abschlusskunde(regel == "Eröffnungsbestand" || regel == "Saldoübernahme" || regel == "Eröffnungsdatum"
                           ? abschluss + lage
                           : DatumKodieren(1997, 1, 1));
    oeffnen(k);
    const int index = lage + 1;
    const std::string konto = "15" + std::to_string(index + 1) + "00";
    const std::string code = "MV" + std::to_string(index);
    const Mandantdateien vorher = DateienLesen();
    const size_t protokollVorher = eintraege(Basisname).size();
    const std::string datum = DatumText(SchluesselDatum(k.buchungen[size_t(index)].datum));
    auto eingabe = [&](const std::string& d, const std::string& text) {
        const TestBuchung& b = k.buchungen[size_t(index)];
        return tBuchungsEingabe{d, b.beleg, b.mwst, b.soll, b.haben, "1.00", text};
    };
    int16_t r = -1;
    if (regel == "Erfassen") {
        r = BuchungEingeben({tag(lage), "", "", "6000", "1020", "10.00", "neu"});
    } else if (regel == "Ändern") {
        QCOMPARE(JournalGehe(index), int16_t(dmsOk));
        QCOMPARE(BuchungAenderbar(), abgelehnt ? int16_t(periodeAbgeschlossen) : int16_t(dmsOk));
        r = BuchungAendern(eingabe(datum, "geändert"));
    } else if (regel == "Datum ändern") {
        // The booking after the closed period moved to the day.
        QCOMPARE(JournalGehe(2), int16_t(dmsOk));
        const TestBuchung& b = k.buchungen[2];
        r = BuchungAendern({tag(lage), b.beleg, b.mwst, b.soll, b.haben, "300.00", b.text});
    } else if (regel == "Löschen") {
        QCOMPARE(JournalGehe(index), int16_t(dmsOk));
        QCOMPARE(BuchungLoeschbar(), abgelehnt ? int16_t(periodeAbgeschlossen) : int16_t(dmsOk));
        r = BuchungLoeschen();
    } else if (regel == "Stornieren") {
        QCOMPARE(JournalGehe(index), int16_t(dmsOk));
        r = BuchungStornieren();
    } else if (regel == "Eröffnungsbestand") {
        r = kontosatzAendern("11020", feld::konto::Bestand, 5001.0);
    } else if (regel == "Saldoübernahme") {
        // The balance of the bank account of another client becomes its
        // opening balance.
        TestKunde quelle;
        quelle.konten = {EinKonto("1020", '1', "Bank", 6000, 0)};
        const std::string q = KundeBauen(*ordner, "Quelle", quelle);
        const tAustauschErgebnis e = SaldenUebernehmen(MandantDateiname(q, "KT"), false, "Saldo");
        const QString gezeigt = boxen->ProtokollAbholen();
        r = e.Fehler == 0 ? int16_t(dmsOk) : int16_t(periodeAbgeschlossen);
        if (abgelehnt)
            QCOMPARE(
                gezeigt,
                QStringLiteral("Fehler: %1\nEs wurde nichts geändert.").arg(QString::fromStdString(PeriodeBefund())));
        DmsFehler = r;
    } else if (regel == "Eröffnungsdatum") {
        // A month later, through the client master's store.
        const tMandant m = tMandant::Lesen(ManPuffer);
        tMandantEingabe e;
        e.Name = m.Name;
        e.Ort = m.Ort;
        e.Eroeffnungsdatum = m.Eroeffnungsdatum + 31;
        e.Abschlussdatum = m.Abschlussdatum;
        e.Belegnummer = m.Belegnummer;
        r = MandantStammSpeichern(e);
    } else if (regel == "Mwst-Satz") {
        r = kontosatzAendern(code, feld::mwst::Satz, 8.1);
    } else if (regel == "Mwst-Art" || regel == "Mwst-Konto") {
        kontosatzHolen(code);
        tDmsDatei& d = KtoDatei[KtoHaupt];
        const std::vector<uint8_t> alt(d.Puffer, d.Puffer + tKonto::Laenge);
        if (regel == "Mwst-Art")
            d.Puffer[feld::mwst::MwstTyp] = uint8_t(mwsttyp::Umsatzsteuer);
        else
            satz::schreibeText(d.Puffer + feld::mwst::Konto, feld::mwst::KontoLaenge, "1000");
        r = StammsatzSchreiben(d, false, alt.data());
    } else if (regel == "Mwst-Code löschen" || regel == "Konto löschen") {
        kontosatzHolen(regel == "Konto löschen" ? konto : code);
        QCOMPARE(StammsatzLoeschenPruefen(KtoDatei[KtoHaupt], true),
                 abgelehnt ? int16_t(periodeAbgeschlossen) : int16_t(dmsOk));
        r = StammsatzLoeschen(KtoDatei[KtoHaupt], false);
    }
    if (!abgelehnt) {
        QCOMPARE(r, int16_t(dmsOk));
        QVERIFY(!(DateienLesen() == vorher));
        if (regel != "Saldoübernahme")
            QCOMPARE(eintraege(Basisname).size(), protokollVorher + (protokollVorher == 0 ? 2 : 1));
        return;
    }
    QCOMPARE(r, int16_t(periodeAbgeschlossen));
    QCOMPARE(DmsFehler, int16_t(periodeAbgeschlossen));
    const QString befund = QString::fromStdString(PeriodeBefund());
    QVERIFY2(befund.startsWith(QStringLiteral("Die Periode bis 10.01.1997 ist abgeschlossen; ")), qPrintable(befund));
    QCOMPARE(Unterschiede(DateienLesen(), vorher), QString());
    QCOMPARE(eintraege(Basisname).size(), protokollVorher);
    // The booking commands and the masters say it so.
    QCOMPARE(BuchungsMeldung(r), PeriodeBefund());
    QCOMPARE(StammText(r), PeriodeBefund());
}

// The reversal: debit and credit swapped, the rest as the booking (with a
// VAT part: its own sides and the amount negated), the text with its
// prefix (cut to the field), dated on the booking's day when that is open,
// else on the first open day; posted and logged. Either way the booking's
// account is back at 0.
void TestPeriodenabschluss::storno_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("bis");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<int>("stelle");  // where the reversal lands in the journal
    QTest::addColumn<bool>("mitMwst");
    QTest::newRow("ohne Abschluss") << 0 << 0.0 << "19970109" << 1 << true;
    QTest::newRow("in der abgeschlossenen Periode") << 0 << abschluss << "19970111" << 2 << true;
    QTest::newRow("am Abschlusstag") << 1 << abschluss << "19970111" << 2 << true;
    QTest::newRow("in der offenen Periode") << 2 << abschluss << "19970115" << 3 << true;
    QTest::newRow("ohne Mwst-Code") << 0 << abschluss << "19970111" << 2 << false;
}

void TestPeriodenabschluss::storno()
{
    QFETCH(int, index);
    QFETCH(double, bis);
    QFETCH(QString, datum);
    QFETCH(int, stelle);
    QFETCH(bool, mitMwst);
    TestKunde k = abschlusskunde();
    k.buchungen[0].text = std::string(54, 'x');
    if (!mitMwst)
        k.buchungen[size_t(index)].mwst.clear();
    oeffnen(k, bis);
    // The balances as the journal has them.
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
    QCOMPARE(JournalGehe(index), int16_t(dmsOk));
    QCOMPARE(BuchungStornieren(), int16_t(dmsOk));
    const std::vector<Satz> j = JournalLesen(JouDateiname);
    QCOMPARE(j.size(), size_t(4));
    QCOMPARE(JournalIndex(), stelle);
    const Satz& s = j[size_t(stelle)];
    const TestBuchung& b = k.buchungen[size_t(index)];
    QCOMPARE(QString::fromStdString(s.datum), datum);
    QCOMPARE(s.soll, mitMwst ? b.soll : b.haben);
    QCOMPARE(s.haben, mitMwst ? b.haben : b.soll);
    QCOMPARE(s.betrag, mitMwst ? -b.betrag : b.betrag);
    QCOMPARE(s.mwst, b.mwst);
    QCOMPARE(s.beleg, b.beleg);
    QCOMPARE(s.text, ("Storno: " + b.text).substr(0, 54));
    QCOMPARE(s.nummer, 4);
    QCOMPARE(s.status, int16_t(3));
    // Both bookings stay; the booking's own account is back at 0 with two
    // postings, and the postings are those a recalculation makes.
    QCOMPARE(nummern(j).count(index + 1), 1);
    const auto salden = KontenLesen(KtoDateiname);
    QCOMPARE(Runden(salden.at("1" + b.soll).saldo, 0.01) + 0.0, 0.0);
    QCOMPARE(salden.at("1" + b.soll).buchungen, 2);
    const auto e = eintraege(Basisname);
    QCOMPARE(e.back().Art, uint16_t(protokollart::BuchungStorniert));
    QCOMPARE(e.back().Nachher, SatzVon(DateiLesen(JouDateiname), stelle, tBuchung::Laenge));
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    QCOMPARE(staende(KontenLesen(KtoDateiname)), staende(salden));
}

void TestPeriodenabschluss::abschliessen_data()
{
    QTest::addColumn<double>("bisher");
    QTest::addColumn<double>("bis");
    QTest::addColumn<bool>("abgelehnt");
    QTest::newRow("erster Abschluss") << 0.0 << abschluss << false;
    QTest::newRow("weiter vorwärts") << abschluss << abschluss + 1 << false;
    QTest::newRow("derselbe Tag") << abschluss << abschluss << true;
    QTest::newRow("zurück") << abschluss << abschluss - 1 << true;
    QTest::newRow("kein Datum") << 0.0 << 0.0 << true;
}

void TestPeriodenabschluss::abschliessen()
{
    QFETCH(double, bisher);
    QFETCH(double, bis);
    QFETCH(bool, abgelehnt);
    oeffnen(abschlusskunde(), bisher);
    const Mandantdateien vorher = DateienLesen();
    const size_t protokollVorher = eintraege(Basisname).size();
    const int16_t r = PeriodeAbschliessen(bis);
    if (abgelehnt) {
        QCOMPARE(r, int16_t(periodeAbgeschlossen));
        QCOMPARE(PeriodeAbschliessbar(bis), int16_t(periodeAbgeschlossen));
        QVERIFY(!PeriodeBefund().empty());
        QCOMPARE(DateiLesen(ManDateiname), vorher.ma);
        QCOMPARE(eintraege(Basisname).size(), protokollVorher);
        return;
    }
    QCOMPARE(r, int16_t(dmsOk));
    // The header on disk: the date at 98, behind it the first bytes of the
    // chain value of the lock's own entry, the log's last.
    const std::vector<uint8_t> kopf = DateiLesen(ManDateiname);
    QCOMPARE(satz::leseF64(kopf.data() + 98), bis);
    const auto e = eintraege(Basisname);
    const tProtokolleintrag& letzter = e.back();
    QCOMPARE(letzter.Art, uint16_t(protokollart::PeriodeAbgeschlossen));
    QCOMPARE(satz::leseF64(letzter.Vorher.data() + 98), bisher);
    QCOMPARE(satz::leseF64(letzter.Nachher.data() + 98), bis);
    QCOMPARE(std::vector<uint8_t>(kopf.begin() + 106, kopf.begin() + 114),
             std::vector<uint8_t>(letzter.Kette.begin(), letzter.Kette.begin() + 8));
    char code[40];
    std::snprintf(code, sizeof code, "%02X%02X-%02X%02X-%02X%02X-%02X%02X", kopf[106], kopf[107], kopf[108], kopf[109],
                  kopf[110], kopf[111], kopf[112], kopf[113]);
    QCOMPARE(AbschlussZeile(), "Periode abgeschlossen bis " + DatumText(bis) + ", Code " + code);
    QCOMPARE(Periodenabschluss(), bis);
    // The other two files stay; the log agrees with the files, and a
    // recalculation stays allowed and changes no balance.
    QCOMPARE(DateiLesen(KtoDateiname), vorher.kt);
    QCOMPARE(DateiLesen(JouDateiname), vorher.jo);
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    const std::vector<uint8_t> nachRechnung = DateiLesen(KtoDateiname);
    QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
    QCOMPARE(DateiLesen(KtoDateiname), nachRechnung);
    std::vector<std::string> befunde, angaben;
    bool unlesbar = false;
    ProtokollPruefen({ManDateiname, KtoDateiname, JouDateiname}, befunde, angaben, unlesbar);
    QCOMPARE(QString::fromStdString(befunde.empty() ? std::string() : befunde.front()), QString());
    // Opened again, the lock stands.
    MandantSchliessen();
    QVERIFY(MandantOeffnen());
    QCOMPARE(Periodenabschluss(), bis);
    QCOMPARE(BuchungEingeben({DatumText(bis), "", "", "6000", "1020", "1.00", "zu spät"}),
             int16_t(periodeAbgeschlossen));
}

void TestPeriodenabschluss::quartalsende_data()
{
    QTest::addColumn<double>("heute");
    QTest::addColumn<double>("vorschlag");
    QTest::newRow("Mitte Mai") << DatumKodieren(2027, 5, 15) << DatumKodieren(2027, 3, 31);
    QTest::newRow("erster Tag eines Quartals") << DatumKodieren(2027, 4, 1) << DatumKodieren(2027, 3, 31);
    QTest::newRow("letzter Tag eines Quartals") << DatumKodieren(2027, 6, 30) << DatumKodieren(2027, 3, 31);
    QTest::newRow("Herbst") << DatumKodieren(2027, 11, 2) << DatumKodieren(2027, 9, 30);
    QTest::newRow("im ersten Quartal") << DatumKodieren(2027, 2, 10) << DatumKodieren(2026, 12, 31);
    QTest::newRow("mit Uhrzeit") << DatumKodieren(2027, 8, 1) + 0.75 << DatumKodieren(2027, 6, 30);
}

void TestPeriodenabschluss::quartalsende()
{
    QFETCH(double, heute);
    QFETCH(double, vorschlag);
    QCOMPARE(LetztesQuartalsende(heute), vorschlag);
}

QTEST_GUILESS_MAIN(TestPeriodenabschluss)
#include "tst_periodenabschluss.moc"
