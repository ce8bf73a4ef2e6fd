// The report of the change log ("Pro"): a small client whose log holds a
// change of every kind, written entry by entry with fixed times, users and
// versions, so that the recording can be compared with its expected file
// (GOLDEN_NEU=1 writes it anew; read the diff before committing it). The
// times are shown in the local time of Zurich, and the period selects by
// the local day of the change. A damaged log prints what can be read and
// says where it stops; the entries that the program itself writes read as
// the bookkeeper typed them.
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "booking/Buchung.h"
#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "Berichtshilfen.h"
#include "Kernhilfen.h"

namespace {

namespace a = protokollart;

TestKonto konto(const std::string& nummer, char kategorie, const std::string& name, double bestand = 0)
{
    TestKonto k;
    k.nummer = nummer;
    k.kategorie = kategorie;
    k.name1 = name;
    k.bestand = bestand;
    k.saldo = bestand;
    return k;
}

TestBuchung buchung(int32_t nummer, const std::string& datum, double betrag, const std::string& text)
{
    TestBuchung b;
    b.nummer = nummer;
    b.datum = datum;
    b.soll = "6000";
    b.haben = "1020";
    b.betrag = betrag;
    b.mwst = "V76";
    b.text = text;
    b.beleg = "B" + std::to_string(nummer);
    return b;
}

// "Muster AG, 3000 Bern", books from 1.1.2025.
TestKunde musterkunde()
{
    TestKunde k;
    k.name = "Muster AG";
    k.eroeffnung = DatumKodieren(2025, 1, 1);
    k.konten = {konto("1000", '1', "Kasse", 1000), konto("1020", '1', "Bank", 5000), konto("1170", '1', "Vorsteuer"),
                konto("6000", '3', "Miete")};
    k.mwst = {{"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"}};
    return k;
}

std::vector<uint8_t> kopf(const std::string& ort, int16_t mwstPflichtig)
{
    tMandant m;
    m.Name = "Muster AG";
    m.Ort = ort;
    m.Eroeffnungsdatum = DatumKodieren(2025, 1, 1);
    m.Abschlussdatum = DatumKodieren(2025, 12, 31);
    m.Belegnummer = 7;
    m.MwstPflichtig = mwstPflichtig;
    std::vector<uint8_t> b(tMandant::Laenge);
    m.Schreiben(b.data());
    return b;
}

// A log written entry by entry, as the program writes it.
struct Log {
    std::vector<uint8_t> bytes{ProtokollKennung, ProtokollKennung + ProtokollKennungLaenge};
    tKette kette{};
    uint32_t nummer = 0;
    std::vector<int64_t> anfang;  // where each entry begins

    tProtokolleintrag eintrag(uint16_t art, int64_t zeit, std::vector<uint8_t> vorher = {},
                              std::vector<uint8_t> nachher = {}, const std::string& benutzer = "anna")
    {
        tProtokolleintrag e;
        e.Nummer = nummer + 1;
        e.Zeit = zeit;
        e.Benutzer = benutzer;
        e.Version = "1.4.0";
        e.Art = art;
        e.Vorher = std::move(vorher);
        e.Nachher = std::move(nachher);
        return e;
    }
    void schreiben(const tProtokolleintrag& e)
    {
        anfang.push_back(int64_t(bytes.size()));
        EintragKodieren(e, kette, bytes);
        nummer = e.Nummer;
    }
    void neu(uint16_t art, int64_t zeit, std::vector<uint8_t> vorher = {}, std::vector<uint8_t> nachher = {},
             const std::string& benutzer = "anna")
    {
        schreiben(eintrag(art, zeit, std::move(vorher), std::move(nachher), benutzer));
    }
};

// A change of every kind, from 2.1.2025 to 16.4.2025, with the fragment
// of a torn entry that the next opening named, a period lock and a
// reversal.
Log musterlog()
{
    Log l;
    tProtokolleintrag b = l.eintrag(a::Begonnen, UtcSekunden(2025, 1, 2, 8, 0));
    b.Zusatz = StaendeKodieren({tDateistand{240, {}}, tDateistand{960, {}}, tDateistand{0, {}}});
    l.schreiben(b);
    const auto januar = JournalBytes(buchung(1, "20250110", 107.60, "Miete Januar"));
    const auto januarNeu = JournalBytes(buchung(1, "20250110", 117.60, "Miete Januar 2025"));
    l.neu(a::BuchungErfasst, UtcSekunden(2025, 1, 10, 9, 15), {}, januar);
    l.neu(a::BuchungGeaendert, UtcSekunden(2025, 1, 11, 14, 5), januar, januarNeu, "beat");
    l.neu(a::BuchungGeloescht, UtcSekunden(2025, 2, 3, 10, 0),
          JournalBytes(buchung(2, "20250201", 53.80, "Miete Februar")));
    TestKonto kasse = konto("1000", '1', "Kasse", 1000);
    TestKonto hauptkasse = kasse;
    hauptkasse.name1 = "Hauptkasse";
    hauptkasse.bestand = 1200;
    l.neu(a::KontoGeaendert, UtcSekunden(2025, 2, 15, 16, 45), KontoBytes(kasse), KontoBytes(hauptkasse));
    l.neu(a::MwstGeaendert, UtcSekunden(2025, 3, 1, 7, 30), MwstBytes("V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"),
          MwstBytes("V76", 'V', "Vorsteuer 8.1%", 8.1, "1170"));
    // 31.3. in UTC, 1.4. in Zurich.
    l.neu(a::MandantGeaendert, UtcSekunden(2025, 3, 31, 22, 30), kopf("3000 Bern", 0), kopf("3011 Bern", 1));
    l.neu(a::BuchungErfasst, UtcSekunden(2025, 4, 2, 8, 0), {}, JournalBytes(buchung(3, "20250402", 40.00, "Porto")));
    tProtokolleintrag nicht = l.eintrag(a::NichtAusgefuehrt, UtcSekunden(2025, 4, 2, 8, 1));
    nicht.Bezug = l.nummer;
    l.schreiben(nicht);
    tProtokolleintrag neu = l.eintrag(a::Neueroeffnung, UtcSekunden(2025, 4, 15, 12, 0), kopf("3011 Bern", 1));
    neu.Datei = tProtokolldatei::Journal;
    l.schreiben(neu);
    l.neu(a::KontoAngelegt, UtcSekunden(2025, 4, 16, 9, 0), {}, KontoBytes(konto("1500", '1', "Maschinen")));
    // The first 30 bytes of an entry, then the entry that names them.
    {
        tKette k = l.kette;
        std::vector<uint8_t> ganz;
        EintragKodieren(
            l.eintrag(a::KontoGeloescht, UtcSekunden(2025, 4, 16, 9, 5), KontoBytes(konto("1500", '1', "X"))), k, ganz);
        const int64_t stelle = int64_t(l.bytes.size());
        l.bytes.insert(l.bytes.end(), ganz.begin(), ganz.begin() + 30);
        tProtokolleintrag bruch = l.eintrag(a::Bruchstueck, UtcSekunden(2025, 4, 16, 9, 6));
        bruch.Zusatz = BruchstueckKodieren({stelle, 30, KetteVon(ganz.data(), 30)});
        l.schreiben(bruch);
    }
    // The first quarter locked, and a booking of it reversed in April.
    std::vector<uint8_t> abgeschlossen = kopf("3011 Bern", 1);
    tMandant m = tMandant::Lesen(abgeschlossen.data());
    m.Periodenabschluss = DatumKodieren(2025, 3, 31);
    m.Schreiben(abgeschlossen.data());
    l.neu(a::PeriodeAbgeschlossen, UtcSekunden(2025, 4, 16, 10, 0), kopf("3011 Bern", 1), abgeschlossen);
    TestBuchung storno = buchung(4, "20250416", 117.60, "Storno: Miete Januar 2025");
    storno.soll = "1020";
    storno.haben = "6000";
    storno.beleg = "B1";
    l.neu(a::BuchungStorniert, UtcSekunden(2025, 4, 16, 10, 5), {}, JournalBytes(storno));
    return l;
}

QStringList bericht(Berichtsaufbau& a, const QString& von = {}, const QString& bis = {})
{
    Berichtscode = "Pro";
    Berichtstitel = BerichtTitelVon("Pro");
    tBerichtEingaben e;
    e.VonDatum = von.toStdString();
    e.BisDatum = bis.toStdString();
    std::string meldung;
    if (BerichtAuswahlUebernehmen("Pro", e, meldung) != 0)
        return {QStringLiteral("Auswahl abgelehnt: ") + QString::fromStdString(meldung)};
    return a.ausgeben();
}

// The texts of a recording ("T;x;w;text" -> "text").
QStringList texte(const QStringList& zeilen)
{
    QStringList t;
    for (const QString& z : zeilen)
        if (z.startsWith(QStringLiteral("T;")))
            t << z.section(QLatin1Char(';'), 3);
    return t;
}

}  // namespace

class TestProtokollbericht : public QObject, private Testplatz {
    Q_OBJECT

    std::string logDatei() const { return ProtokollName(ManDateiname); }

private slots:
    void initTestCase()
    {
        setenv("TZ", "Europe/Zurich", 1);
        tzset();
    }
    void init()
    {
        anlegen();
        HeuteSetzen(DatumKodieren(2025, 4, 20) + 0.5);
        BerichtsformateFestlegen("20.04.2025");
        QVERIFY(KundeOeffnen(*ordner, musterkunde(), BernerKopf(DatumKodieren(2025, 4, 16))));
    }
    void cleanup()
    {
        HeuteSetzen(0);
        QCOMPARE(abbauen(), QString());
    }

    // Every kind of entry, the whole log and a period that cuts entries
    // out on both sides (the client master's change of 31.3. 22:30 UTC
    // lies on 1.4. in Zurich).
    void erwartet_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("bis");
        QTest::addColumn<bool>("quer");
        QTest::addColumn<QString>("datei");
        QTest::newRow("ganzes Protokoll") << QString() << QString() << false << "protokoll.txt";
        QTest::newRow("Februar und März") << "01.02.2025"
                                          << "31.03.2025" << false << "protokoll_periode.txt";
        QTest::newRow("quer") << "01.02.2025"
                              << "31.03.2025" << true << "protokoll_quer.txt";
    }
    void erwartet()
    {
        QFETCH(QString, von);
        QFETCH(QString, bis);
        QFETCH(bool, quer);
        QFETCH(QString, datei);
        DateiSchreiben(logDatei(), musterlog().bytes);
        Berichtsaufbau a(quer);
        ErwartungVergleichen(bericht(a, von, bis), datei);
    }

    // On short pages every page begins with the title block and both
    // lines of headings, an entry's line stays with its first fields, and
    // every entry is printed once, in the order of the log.
    void seiten()
    {
        DateiSchreiben(logDatei(), musterlog().bytes);
        Berichtsaufbau a(false, 700);
        const std::vector<QStringList> seiten = Seiten(bericht(a));
        QVERIFY(seiten.size() > 3);
        const QStringList koepfe{"T;15;90;Änderungsprotokoll",
                                 "T;190;-80;02.01.2025 - 16.04.2025",
                                 "T;15;175;Muster AG, 3000 Bern",
                                 "T;15;10;Nr.",
                                 "T;25;30;Zeit",
                                 "T;55;25;Benutzer",
                                 "T;80;10;Version",
                                 "T;90;36;Vorgang",
                                 "T;126;64;Satz",
                                 "T;35;28;Feld",
                                 "T;63;62;Vorher",
                                 "T;126;64;Nachher"};
        QStringList nummern;
        for (size_t i = 0; i < seiten.size(); ++i) {
            const QStringList t = OhneBewegungen(seiten[i]).filter(QRegularExpression(QStringLiteral("^T;")));
            QCOMPARE(t.mid(0, koepfe.size()), koepfe);
            QCOMPARE(t.back(), QStringLiteral("T;190;-90;Seite: %1").arg(i + 1));
            for (qsizetype j = koepfe.size(); j < t.size(); ++j) {
                if (!t[j].startsWith(QStringLiteral("T;15;10;")))
                    continue;
                nummern << t[j].section(QLatin1Char(';'), 3);
                // The time, the user, the version and the operation follow
                // on the same page, and a field line when the entry has one.
                QVERIFY2(j + 4 < t.size() && t[j + 4].startsWith(QStringLiteral("T;90;36;")), qPrintable(t[j]));
            }
        }
        QStringList alle;
        for (int i = 1; i <= 14; ++i)
            alle << QString::number(i);
        QCOMPARE(nummern, alle);
    }

    // A log that cannot be read to its end: the entries before the place
    // are printed, then what stops the reading.
    void beschaedigt_data()
    {
        QTest::addColumn<int>("fall");
        QTest::addColumn<int>("eintraege");
        QTest::addColumn<QStringList>("schluss");
        QTest::newRow("ein Byte im Eintrag 5 verändert")
            << 0 << 4
            << QStringList{"Das Protokoll ist nach Eintrag 4 (ab Byte %5) beschädigt oder verändert.",
                           "Was danach steht, kann nicht gelesen werden."};
        QTest::newRow("im letzten Eintrag abgerissen")
            << 1 << 10 << QStringList{"Am Ende steht ein unvollständiger Eintrag (20 Bytes ab Stelle %11)."};
        QTest::newRow("keine Kennung") << 2 << 0
                                       << QStringList{"Das Protokoll beginnt nicht mit seiner Kennung.",
                                                      "Was danach steht, kann nicht gelesen werden."};
        QTest::newRow("ohne Protokoll") << 3 << 0 << QStringList{"Der Mandant hat noch kein Änderungsprotokoll."};
    }
    void beschaedigt()
    {
        QFETCH(int, fall);
        QFETCH(int, eintraege);
        QFETCH(QStringList, schluss);
        Log l = musterlog();
        // The first eleven entries only: the last one to tear is entry 11.
        l.bytes.resize(size_t(l.anfang[11]));
        switch (fall) {
        case 0: l.bytes[size_t(l.anfang[4] + 40)] ^= 1; break;
        case 1: l.bytes.resize(size_t(l.anfang[10] + 20)); break;
        case 2: l.bytes[0] = 'F'; break;
        default: break;
        }
        if (fall != 3)
            DateiSchreiben(logDatei(), l.bytes);
        for (QString& s : schluss)
            s.replace(QStringLiteral("%11"), QString::number(l.anfang[10]))
                .replace(QStringLiteral("%5"), QString::number(l.anfang[4]));
        Berichtsaufbau a(false);
        const QStringList t = texte(bericht(a));
        // The entry numbers stand in the first column of their lines.
        QStringList nummern;
        for (const QString& z : bericht(a))
            if (z.startsWith(QStringLiteral("T;15;10;")) && z != QStringLiteral("T;15;10;Nr."))
                nummern << z.section(QLatin1Char(';'), 3);
        QStringList erwartet;
        for (int i = 1; i <= eintraege; ++i)
            erwartet << QString::number(i);
        QCOMPARE(nummern, erwartet);
        const qsizetype ende = t.indexOf(QStringLiteral("20.04.2025/ 17:45"));
        QVERIFY(ende >= schluss.size());
        QCOMPARE(t.mid(ende - schluss.size(), schluss.size()), schluss);
    }

    // The entries the program writes itself: a booking entered, changed
    // and deleted read with the fields as typed, the change with the
    // field that differs alone.
    void vomProgramm()
    {
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        tBuchungsEingabe e;
        e.Datum = "12.03.2025";
        e.Beleg = "41";
        e.Soll = "1000";
        e.Haben = "1020";
        e.Betrag = "10.00";
        e.Text = "Porto";
        QCOMPARE(BuchungEingeben(e), int16_t(dmsOk));
        e.Betrag = "20.00";
        QCOMPARE(BuchungAendern(e), int16_t(dmsOk));
        QCOMPARE(BuchungLoeschen(), int16_t(dmsOk));
        Berichtsaufbau a(false);
        const QStringList t = texte(bericht(a));
        const QStringList erfasst{"Buchung erfasst",
                                  "Buchung vom 12.03.2025, Beleg 41",
                                  "Nummer",
                                  "1",
                                  "Datum",
                                  "12.03.2025",
                                  "Beleg",
                                  "41",
                                  "Soll",
                                  "1000",
                                  "Haben",
                                  "1020",
                                  "Betrag",
                                  "10.00",
                                  "Text",
                                  "Porto"};
        QVERIFY2(FolgeFinden(t, erfasst) >= 0, qPrintable(t.join(QLatin1Char('|'))));
        const QStringList geaendert{"Buchung geändert", "Buchung vom 12.03.2025, Beleg 41", "Betrag", "10.00", "20.00"};
        const qsizetype g = FolgeFinden(t, geaendert);
        QVERIFY2(g >= 0, qPrintable(t.join(QLatin1Char('|'))));
        const QStringList geloescht{"Buchung gelöscht", "Buchung vom 12.03.2025, Beleg 41", "Nummer", "1", "Datum",
                                    "12.03.2025"};
        QVERIFY(FolgeFinden(t, geloescht) > g);
        QVERIFY(t.contains(QStringLiteral("Protokoll begonnen")));
    }
};

QTEST_GUILESS_MAIN(TestProtokollbericht)
#include "tst_protokollbericht.moc"
