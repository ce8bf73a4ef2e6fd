// The change log and what it guards: a client's books changed outside the
// program are found by the check with their German finding; a client
// without a log begins it with its first booking; a booking cut short by a
// failed system call or a kill leaves log and files agreeing once the
// client is opened again; the log only ever grows. A finding accepted with
// "Abweichung anerkennen" is an entry of the log, and the check passes
// after it.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <random>
#include <thread>

#include "Kernhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Neuberechnung.h"
#include "booking/Buchung.h"
#include "changelog/Protokoll.h"
#include "changelog/Protokollfuehrung.h"
#include "common/Datum.h"
#include "exchange/Kontenimport.h"
#include "exchange/Mandantkopie.h"
#include "masterdata/Abweichung.h"
#include "masterdata/Mandantdaten.h"
#include "masterdata/Neueroeffnung.h"
#include "masterdata/Stammdaten.h"
#include "client/Mandant.h"
#include "common/Dateisystem.h"
#include "records/Satzarten.h"
#include "shell/Pruefung.h"

namespace {

constexpr int L = 172;

std::vector<uint8_t> protokollBytes(const std::string& kopf) { return DateiLesen(ProtokollName(kopf)); }

// The entries of a log file, read as the check reads them.
std::vector<tProtokolleintrag> eintraege(const std::vector<uint8_t>& b) { return ProtokollEintraege(b); }

// The findings of the log alone for the client of the header file kopf.
QStringList protokollBefunde(const std::string& kopf)
{
    std::vector<std::string> befunde, angaben;
    bool unlesbar = false;
    ProtokollPruefen({kopf, MandantDateiname(kopf, "KT"), MandantDateiname(kopf, "JO")}, befunde, angaben, unlesbar);
    QStringList l;
    for (const std::string& b : befunde)
        l << QString::fromStdString(b);
    if (unlesbar)
        l << QStringLiteral("unlesbar");
    return l;
}

tBuchungsEingabe eingabe(int i, const std::string& datum = "12.03.1997")
{
    tBuchungsEingabe e;
    e.Datum = datum;
    e.Beleg = std::to_string(40 + i);
    e.Soll = "1000";
    e.Haben = "3000";
    e.Betrag = std::to_string(10 * i) + ".00";
    e.Text = "Miete " + std::to_string(i);
    return e;
}

TestKunde aelterKunde()
{
    TestKunde k;
    k.konten = {EinKonto("1000", '1', "Kasse", 0, 0), EinKonto("3000", '3', "Miete", 0, 0)};
    return k;
}

}  // namespace

class TestProtokoll : public QObject, Testplatz {
    Q_OBJECT

    // A client of an older program (no log), opened and given n bookings
    // of 12.03.1997 with the documents 41, 42, ...; closed again. Returns
    // its header file.
    std::string gebucht(int n)
    {
        if (!KundeOeffnen(*ordner, aelterKunde()))
            return {};
        if (JournalOeffnen() != dmsOk)
            return {};
        for (int i = 1; i <= n; ++i)
            if (BuchungEingeben(eingabe(i)) != dmsOk)
                return {};
        const std::string kopf = ManDateiname;
        MandantSchliessen();
        return kopf;
    }

private slots:
    void initTestCase() { BetraegeErzeugen(); }
    void cleanupTestCase() { BetraegeFreigeben(); }
    void init() { anlegen(); }
    void cleanup() { abbauen(); }

    // An existing client without a log: it passes the check as before; its
    // first booking begins the log with the state of its three files, and
    // from then on the header names the log's last entry.
    void aufruesten()
    {
        TestKunde k = aelterKunde();
        k.buchungen = {EineBuchung("1000", "3000", 5, "Alt", 1)};
        k.konten[0].saldo = 5;
        k.konten[0].buchungen = 1;
        k.konten[1].saldo = -5;
        k.konten[1].buchungen = 1;
        const std::string kopf = KundeBauen(*ordner, "Kunde", k);
        const std::vector<uint8_t> ma = DateiLesen(kopf), kt = DateiLesen(MandantDateiname(kopf, "KT")),
                                   jo = DateiLesen(MandantDateiname(kopf, "JO"));
        QCOMPARE(MandantPruefen(kopf, false).Code, int(tPruefergebnis::Stimmt));
        QVERIFY(!DateiVorhanden(ProtokollName(kopf)));

        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        // Opening alone writes nothing.
        QVERIFY(!DateiVorhanden(ProtokollName(kopf)));
        QCOMPARE(DateiLesen(kopf), ma);
        QCOMPARE(BuchungEingeben(eingabe(1)), int16_t(dmsOk));
        MandantSchliessen();

        const auto e = eintraege(protokollBytes(kopf));
        QCOMPARE(e.size(), size_t(2));
        QCOMPARE(e[0].Art, uint16_t(protokollart::Begonnen));
        std::array<tDateistand, 3> s;
        QVERIFY(StaendeLesen(e[0].Zusatz, s));
        QCOMPARE(s[0].Groesse, int64_t(ma.size()));
        QCOMPARE(s[1], (tDateistand{int64_t(kt.size()), KetteVon(kt.data(), kt.size())}));
        QCOMPARE(s[2], (tDateistand{int64_t(jo.size()), KetteVon(jo.data(), jo.size())}));
        QCOMPARE(e[1].Art, uint16_t(protokollart::BuchungErfasst));
        QCOMPARE(e[1].Nummer, 2u);
        QCOMPARE(e[1].Stelle, int64_t(-1));
        QVERIFY(e[1].Vorher.empty());
        const std::vector<uint8_t> jetzt = DateiLesen(MandantDateiname(kopf, "JO"));
        QCOMPARE(e[1].Nachher, SatzVon(jetzt, 1, L));
        QCOMPARE(QString::fromStdString(e[1].Version), QStringLiteral(FIBU_VERSION));
        QVERIFY(!e[1].Benutzer.empty());

        const tMandant m = tMandant::Lesen(DateiLesen(kopf).data());
        QCOMPARE(m.Protokollnummer, 2u);
        QVERIFY(std::equal(m.Protokollkette.begin(), m.Protokollkette.end(), e[1].Kette.begin()));
        const tPruefergebnis p = MandantPruefen(kopf, false);
        QCOMPARE(QStringList(), [&] {
            QStringList l;
            for (const auto& b : p.Befunde)
                l << QString::fromStdString(b);
            return l;
        }());
        QCOMPARE(p.Code, int(tPruefergebnis::Stimmt));
    }

    // Changes of the files outside the program, each found by the check
    // with its German finding.
    void manipulationen_data()
    {
        QTest::addColumn<Dateiaenderung>("aenderung");
        QTest::addColumn<QStringList>("befunde");
        // Whether the holder sees it before its next change: everything but
        // an entry edited within the log, which only the check reads whole
        // (a change appended behind it hides nothing).
        QTest::addColumn<bool>("gesperrt");
        const auto journal = [](const std::string& b) { return b + ".JO"; };
        const auto satzweise = [journal](std::function<void(std::vector<std::vector<uint8_t>>&)> f) {
            return Dateiaenderung([=](const std::string& b) {
                auto s = Saetze(DateiLesen(journal(b)), L);
                f(s);
                std::vector<uint8_t> neu;
                for (const auto& x : s)
                    neu.insert(neu.end(), x.begin(), x.end());
                DateiSchreiben(journal(b), neu);
            });
        };
        const QString summe = QStringLiteral("Das Journal stimmt nicht mit seiner Prüfsumme");
        QTest::newRow("unverändert") << Dateiaenderung([](const std::string&) {}) << QStringList() << false;
        QTest::newRow("ein Byte einer Buchung")
            << satzweise([](auto& s) { s[1][117] ^= 0x20; })
            << QStringList{summe,
                           QStringLiteral("Buchung vom 12.03.1997, Beleg 42: im Journal anders als im Protokoll.")}
            << true;
        QTest::newRow("Buchung hinzugefügt")
            << satzweise([](auto& s) {
                   auto x = s.back();
                   x[16] = 99;
                   std::memcpy(x.data() + 50, "99\0", 3);
                   s.push_back(x);
               })
            << QStringList{summe,
                           QStringLiteral("Buchung vom 12.03.1997, Beleg 99: im Journal, aber nicht im Protokoll.")}
            << true;
        QTest::newRow("Buchung entfernt")
            << satzweise([](auto& s) { s.erase(s.begin() + 2); })
            << QStringList{summe,
                           QStringLiteral("Buchung vom 12.03.1997, Beleg 43: im Protokoll, aber nicht im Journal.")}
            << true;
        QTest::newRow("zwei Buchungen vertauscht")
            << satzweise([](auto& s) { std::swap(s[1], s[2]); })
            << QStringList{summe,
                           QStringLiteral("Buchung vom 12.03.1997, Beleg 42 und Buchung vom 12.03.1997, Beleg 43: "
                                          "im Journal vertauscht.")}
            << true;
        QTest::newRow("Protokoll um einen Eintrag gekürzt")
            << Dateiaenderung([](const std::string& b) {
                   auto p = DateiLesen(b + ".PR");
                   uint32_t letzter = 0;
                   std::memcpy(&letzter, p.data() + p.size() - 4, 4);
                   p.resize(p.size() - letzter);
                   DateiSchreiben(b + ".PR", p);
               })
            << QStringList{QStringLiteral("Das Änderungsprotokoll endet mit Eintrag 4, der Kopf des Mandanten nennt "
                                          "Eintrag 5: Das Protokoll wurde gekürzt.")}
            << true;
        QTest::newRow("Protokoll mitten im Eintrag gekürzt") << Dateiaenderung([](const std::string& b) {
            auto p = DateiLesen(b + ".PR");
            p.resize(p.size() - 7);
            DateiSchreiben(b + ".PR", p);
        }) << QStringList{QStringLiteral("Das Protokoll wurde gekürzt.")}
                                                             << true;
        QTest::newRow("Eintrag verändert") << Dateiaenderung([](const std::string& b) {
            auto p = DateiLesen(b + ".PR");
            p[p.size() / 2] ^= 1;
            DateiSchreiben(b + ".PR", p);
        }) << QStringList{QStringLiteral("ist beschädigt: Das Protokoll ist nach Eintrag")}
                                           << false;
        QTest::newRow("Protokoll gelöscht")
            << Dateiaenderung([](const std::string& b) { QFile::remove(QString::fromStdString(b + ".PR")); })
            << QStringList{QStringLiteral("fehlt, obwohl der Kopf des Mandanten seinen Eintrag 5 nennt.")} << true;
        QTest::newRow("Felder des Protokolls im Kopf genullt") << Dateiaenderung([](const std::string& b) {
            auto m = DateiLesen(b + ".MA");
            std::fill(m.begin() + 201, m.begin() + 237, 0);
            DateiSchreiben(b + ".MA", m);
        }) << QStringList{QStringLiteral("Der Kopf des Mandanten nennt kein Änderungsprotokoll")}
                                                               << true;
        QTest::newRow("Kettenwert im Kopf") << Dateiaenderung([](const std::string& b) {
            auto m = DateiLesen(b + ".MA");
            m[210] ^= 1;
            DateiSchreiben(b + ".MA", m);
        }) << QStringList{QStringLiteral("Der Eintrag 5 des Änderungsprotokolls ist nicht der, den der Kopf")}
                                            << true;
        QTest::newRow("Prüfsumme im Kopf") << Dateiaenderung([](const std::string& b) {
            auto m = DateiLesen(b + ".MA");
            m[230] ^= 1;
            DateiSchreiben(b + ".MA", m);
        }) << QStringList{summe} << true;
    }
    void manipulationen()
    {
        QFETCH(Dateiaenderung, aenderung);
        QFETCH(QStringList, befunde);
        QFETCH(bool, gesperrt);
        const std::string kopf = gebucht(4);
        QVERIFY(!kopf.empty());
        aenderung(kopf.substr(0, kopf.size() - 3));
        const tPruefergebnis p = MandantPruefen(kopf, false);
        QStringList gefunden;
        for (const auto& b : p.Befunde)
            gefunden << QString::fromStdString(b);
        for (const QString& b : befunde)
            QVERIFY2(std::any_of(gefunden.begin(), gefunden.end(), [&](const QString& g) { return g.contains(b); }),
                     qPrintable(b + QStringLiteral(" fehlt in: ") + gefunden.join(QStringLiteral(" | "))));
        QCOMPARE(p.Code, int(befunde.isEmpty() ? tPruefergebnis::Stimmt : tPruefergebnis::Abweichung));
        if (befunde.isEmpty())
            return;
        const std::vector<uint8_t> pr =
            DateiVorhanden(ProtokollName(kopf)) ? protokollBytes(kopf) : std::vector<uint8_t>{};
        const std::vector<uint8_t> jo = DateiLesen(MandantDateiname(kopf, "JO")), ma = DateiLesen(kopf);
        if (gesperrt) {
            // The holder refuses every change with the finding, and writes
            // nothing.
            Basisname = kopf;
            QVERIFY(MandantOeffnen());
            QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
            QCOMPARE(BuchungEingeben(eingabe(9)), int16_t(protokollGestoert));
            const QString text = QString::fromStdString(BuchungsMeldung(protokollGestoert));
            QVERIFY2(std::any_of(befunde.begin(), befunde.end(), [&](const QString& b) { return text.contains(b); }),
                     qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Änderungen sind gesperrt")));
            QCOMPARE(NeuBerechnen(), int16_t(dmsAbgelehnt));
            MandantSchliessen();
            QCOMPARE(DateiLesen(MandantDateiname(kopf, "JO")), jo);
            QCOMPARE(DateiLesen(kopf), ma);
            if (!pr.empty())
                QCOMPARE(protokollBytes(kopf), pr);
        }

        // "Abweichung anerkennen": an entry that names the finding and the
        // files as they are; the check passes afterwards (the balances
        // recalculated) and the books go on. Nothing of the log is lost: it goes on, or a log that cannot
        // be read to its end lies beside the client whole.
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        const QString befund = QString::fromStdString(AbweichungBefund());
        QVERIFY2(befund.contains(befunde.front()), qPrintable(befund));
        QCOMPARE(AbweichungAnerkennen(), int16_t(dmsOk));
        QCOMPARE(QString::fromStdString(AbweichungBefund()), QString());
        // The balances follow the journal as it was accepted.
        QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(9)), int16_t(dmsOk));
        MandantSchliessen();
        QCOMPARE(protokollBefunde(kopf), QStringList());
        const tPruefergebnis danach = MandantPruefen(kopf, false);
        QStringList rest;
        for (const auto& b : danach.Befunde)
            rest << QString::fromStdString(b);
        QVERIFY2(danach.Code == int(tPruefergebnis::Stimmt), qPrintable(rest.join(QStringLiteral(" | "))));
        const std::vector<uint8_t> jetzt = protokollBytes(kopf);
        const auto e = eintraege(jetzt);
        const auto anerkannt = std::find_if(
            e.begin(), e.end(), [](const tProtokolleintrag& x) { return x.Art == protokollart::AbweichungAnerkannt; });
        QVERIFY(anerkannt != e.end());
        std::array<tDateistand, 3> staende;
        std::string text;
        QVERIFY(AnerkennungLesen(anerkannt->Zusatz, staende, text));
        QVERIFY2(QString::fromStdString(text).contains(befunde.front()), text.c_str());
        QCOMPARE(staende[2], (tDateistand{int64_t(jo.size()), KetteVon(jo.data(), jo.size())}));
        if (!pr.empty() && !(jetzt.size() >= pr.size() && std::equal(pr.begin(), pr.end(), jetzt.begin()))) {
            const QString pfad = QString::fromStdString(ProtokollName(kopf));
            const QFileInfo info(pfad);
            const QStringList beiseite =
                info.dir().entryList({info.fileName() + QStringLiteral("-*")}, QDir::Files, QDir::Name);
            QVERIFY(std::any_of(beiseite.begin(), beiseite.end(), [&](const QString& n) {
                return DateiLesen(info.dir().filePath(n).toStdString()) == pr;
            }));
        }
    }

    // A recalculation is one entry of the log, with the state it leaves
    // the balances in, and the header names it. A journal changed outside
    // the program is not recalculated: refused with the finding, nothing
    // written.
    void neuberechnung()
    {
        const std::string kopf = gebucht(3);
        QVERIFY(!kopf.empty());
        const std::string kt = MandantDateiname(kopf, "KT"), jo = MandantDateiname(kopf, "JO");
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
        MandantSchliessen();
        const auto e = eintraege(protokollBytes(kopf));
        QCOMPARE(e.back().Art, uint16_t(protokollart::Neuberechnung));
        tDateistand stand;
        QVERIFY(StandLesen(e.back().Zusatz, stand));
        QCOMPARE(stand.Groesse, int64_t(DateiLesen(kt).size()) + tMandant::Laenge);
        QCOMPARE(tMandant::Lesen(DateiLesen(kopf).data()).Protokollnummer, e.back().Nummer);
        QCOMPARE(protokollBefunde(kopf), QStringList());
        boxen->ProtokollAbholen();

        auto b = DateiLesen(jo);
        b[L + 117] ^= 1;
        DateiSchreiben(jo, b);
        const std::vector<uint8_t> ma = DateiLesen(kopf), konten = DateiLesen(kt), pr = protokollBytes(kopf);
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(NeuBerechnen(), int16_t(dmsAbgelehnt));
        MandantSchliessen();
        const QString box = boxen->ProtokollAbholen();
        QVERIFY2(box.contains(QStringLiteral("Das Journal stimmt nicht mit seiner Prüfsumme")) &&
                     box.contains(QStringLiteral("Die Saldi werden nicht neu berechnet.")),
                 qPrintable(box));
        QCOMPARE(DateiLesen(kopf), ma);
        QCOMPARE(DateiLesen(kt), konten);
        QCOMPARE(DateiLesen(jo), b);
        QCOMPARE(protokollBytes(kopf), pr);
    }

    // A recalculation, import or take-over cut short after its entry: when
    // the accounts did not reach the state it foresaw (none of its records
    // is there as it wrote it), the next opening marks it as not carried
    // out; when they did and only the header's log fields lag behind, it
    // stands, and the header is brought up to it. The log agrees with the
    // files either way.
    void neuberechnungAbgebrochen_data()
    {
        QTest::addColumn<int>("vorgang");  // 0 recalculation, 1 import, 2 take-over
        QTest::addColumn<bool>("kontenNeu");
        QTest::newRow("Neuberechnung, Konten nicht geschrieben") << 0 << false;
        QTest::newRow("Neuberechnung, Konten geschrieben, Kopf nicht") << 0 << true;
        QTest::newRow("Import, Konten nicht geschrieben") << 1 << false;
        QTest::newRow("Import, Konten geschrieben, Kopf nicht") << 1 << true;
        QTest::newRow("Übernahme, Konten nicht geschrieben") << 2 << false;
        QTest::newRow("Übernahme, Konten geschrieben, Kopf nicht") << 2 << true;
    }
    void neuberechnungAbgebrochen()
    {
        QFETCH(int, vorgang);
        QFETCH(bool, kontenNeu);
        const std::string kopf = gebucht(3);
        QVERIFY(!kopf.empty());
        const std::string kt = MandantDateiname(kopf, "KT");
        // A balance that the recalculation puts right.
        WertSetzen(kt, size_t(tKonto::Laenge) + feld::konto::Saldo, 12345.0);
        Testordner anderer;
        TestKunde q = aelterKunde();
        q.konten.push_back(EinKonto("2000", '2', "Kreditoren", 700, 0));
        q.konten[0].saldo = 50;
        const std::string quelle = MandantDateiname(KundeBauen(anderer, "Quelle", q), "KT");
        const std::vector<uint8_t> ma = DateiLesen(kopf), konten = DateiLesen(kt);
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        if (vorgang == 0)
            QCOMPARE(NeuBerechnen(), int16_t(dmsOk));
        else if (vorgang == 1)
            QCOMPARE(KontenImportieren(quelle, "I").Fehler, int16_t(0));
        else
            QCOMPARE(SaldenUebernehmen(quelle, false, "S").Fehler, int16_t(0));
        MandantSchliessen();
        QVERIFY(DateiLesen(kt) != konten);
        const uint32_t eintrag = eintraege(protokollBytes(kopf)).back().Nummer;
        // As a kill before the header's write leaves the files.
        DateiSchreiben(kopf, ma);
        if (!kontenNeu)
            DateiSchreiben(kt, konten);
        QCOMPARE(protokollBefunde(kopf), QStringList());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        MandantSchliessen();
        const auto e = eintraege(protokollBytes(kopf));
        const bool genannt = std::any_of(e.begin(), e.end(), [&](const tProtokolleintrag& x) {
            return x.Art == protokollart::NichtAusgefuehrt && x.Bezug == eintrag;
        });
        QCOMPARE(genannt, !kontenNeu);
        QCOMPARE(tMandant::Lesen(DateiLesen(kopf).data()).Protokollnummer, e.back().Nummer);
        QCOMPARE(protokollBefunde(kopf), QStringList());
    }

    // Account import and balance take-over are one entry each, with the
    // records they write (the take-over's with those they replace) and a
    // hash over them; the books pass the check after them.
    void kontenimport()
    {
        const std::string kopf = gebucht(1);
        QVERIFY(!kopf.empty());
        Testordner anderer;
        TestKunde q = aelterKunde();
        q.konten.push_back(EinKonto("2000", '2', "Kreditoren", 700, 0));
        q.konten[0].saldo = 50;
        const std::string quelle = MandantDateiname(KundeBauen(anderer, "Quelle", q), "KT");
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        const tAustauschErgebnis importiert = KontenImportieren(quelle, "I");
        QCOMPARE(importiert.Fehler, int16_t(0));
        QCOMPARE(importiert.Eingefuegt, 1);
        const tAustauschErgebnis uebernommen = SaldenUebernehmen(quelle, false, "S");
        QCOMPARE(uebernommen.Fehler, int16_t(0));
        MandantSchliessen();
        const auto e = eintraege(protokollBytes(kopf));
        QVERIFY(e.size() >= 2);
        const tProtokolleintrag& i = e[e.size() - 2];
        const tProtokolleintrag& s = e.back();
        QCOMPARE(i.Art, uint16_t(protokollart::Kontenimport));
        QCOMPARE(i.Datei, tProtokolldatei::Konten);
        QCOMPARE(i.Schluessel, quelle);
        QCOMPARE(i.Nachher.size(), DateiLesen(quelle).size());
        tDateistand hash;
        QVERIFY(StandLesen(i.Zusatz, hash));
        QCOMPARE(hash, (tDateistand{int64_t(i.Nachher.size()), KetteVon(i.Nachher.data(), i.Nachher.size())}));
        QCOMPARE(s.Art, uint16_t(protokollart::Saldouebernahme));
        QCOMPARE(s.Vorher.size(), size_t(uebernommen.Geaendert) * tKonto::Laenge);
        QCOMPARE(s.Nachher.size(), s.Vorher.size());
        QVERIFY(s.Vorher != s.Nachher);
        QCOMPARE(protokollBefunde(kopf), QStringList());
        QCOMPARE(MandantPruefen(kopf, false).Code, int(tPruefergebnis::Stimmt));
    }

    // A restore keeps the log it replaces beside the client, whole, and
    // continues the restored log with an entry that names the replaced
    // log's end; a backup without a log begins one. The client passes the
    // check and books on.
    void zurueckladen()
    {
        const std::string kopf = gebucht(2);
        QVERIFY(!kopf.empty());
        Testordner anderer;
        const std::string sicherung = anderer.datei("Sicherung.MA");
        MandantKopieren(kopf, sicherung);
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(3)), int16_t(dmsOk));
        MandantSchliessen();
        const std::vector<uint8_t> alt = protokollBytes(kopf), gesichert = protokollBytes(sicherung);
        const tProtokolleintrag altEnde = eintraege(alt).back();

        MandantZurueckladen(sicherung, kopf);
        const std::vector<uint8_t> jetzt = protokollBytes(kopf);
        QVERIFY(jetzt.size() > gesichert.size() && std::equal(gesichert.begin(), gesichert.end(), jetzt.begin()));
        const tProtokolleintrag w = eintraege(jetzt).back();
        QCOMPARE(w.Art, uint16_t(protokollart::Wiederherstellung));
        tErsetztesProtokoll ersetzt;
        QVERIFY(ErsetztLesen(w.Zusatz, ersetzt));
        QCOMPARE(ersetzt.Nummer, altEnde.Nummer);
        QCOMPARE(ersetzt.Kette, altEnde.Kette);
        QVERIFY(ersetzt.Name.starts_with(ProtokollName(kopf) + "-"));
        QCOMPARE(DateiLesen(ersetzt.Name), alt);
        QCOMPARE(protokollBefunde(kopf), QStringList());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(4)), int16_t(dmsOk));
        MandantSchliessen();
        QCOMPARE(MandantPruefen(kopf, false).Code, int(tPruefergebnis::Stimmt));

        // A backup of an older program, without a log.
        QFile::remove(QString::fromStdString(ProtokollName(sicherung)));
        KopfAendern(sicherung, [](tMandant& m) {
            m.Protokollnummer = 0;
            m.Protokollkette = {};
            m.Journalsumme = {};
        });
        const std::vector<uint8_t> vorher = protokollBytes(kopf);
        MandantZurueckladen(sicherung, kopf);
        const auto neu = eintraege(protokollBytes(kopf));
        QCOMPARE(neu.size(), size_t(2));
        QCOMPARE(neu[0].Art, uint16_t(protokollart::Begonnen));
        QCOMPARE(neu[1].Art, uint16_t(protokollart::Wiederherstellung));
        QVERIFY(ErsetztLesen(neu[1].Zusatz, ersetzt));
        QCOMPARE(DateiLesen(ersetzt.Name), vorher);
        QCOMPARE(protokollBefunde(kopf), QStringList());
        QCOMPARE(MandantPruefen(kopf, false).Code, int(tPruefergebnis::Stimmt));
    }

    // The masters: an account created, changed and deleted, the client
    // master changed, each an entry with the record before and after; a
    // master stored unchanged is none. The books keep passing the check.
    void stammdaten()
    {
        const std::string kopf = gebucht(1);
        QVERIFY(!kopf.empty());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        tDmsDatei& kt = KtoDatei[KtoHaupt];
        const auto kontoAn = [&](const std::string& nummer) {
            std::vector<uint8_t> schluessel(192, 0);
            schluessel[0] = '1';
            std::memcpy(schluessel.data() + 1, nummer.data(), nummer.size());
            std::memcpy(kt.Puffer, schluessel.data(), schluessel.size());
            return Dms(dmsSuchen, kt) == dmsOk;
        };
        QVERIFY(kontoAn("1000"));
        std::vector<uint8_t> vorher(kt.Puffer, kt.Puffer + 192);
        std::vector<uint8_t> neu = vorher;
        std::memcpy(neu.data() + 26, "Hauptkasse", 11);
        std::memcpy(kt.Puffer, neu.data(), neu.size());
        QCOMPARE(StammsatzSchreiben(kt, false, vorher.data()), int16_t(dmsOk));
        std::vector<uint8_t> konto = KontoBytes(EinKonto("2000", '2', "Kreditoren", 0, 0));
        std::memcpy(kt.Puffer, konto.data(), konto.size());
        QCOMPARE(StammsatzSchreiben(kt, true, vorher.data()), int16_t(dmsOk));
        QVERIFY(kontoAn("2000"));
        QCOMPARE(StammsatzLoeschen(kt, false), int16_t(dmsOk));
        QVERIFY(kontoAn("1000"));
        const std::vector<uint8_t> gleich(kt.Puffer, kt.Puffer + 192);
        QCOMPARE(StammsatzSchreiben(kt, false, gleich.data()), int16_t(dmsOk));
        tMandantEingabe m;
        const tMandant k = tMandant::Lesen(ManPuffer);
        m.Name = k.Name;
        m.Ort = "3011 Bern";
        m.Eroeffnungsdatum = k.Eroeffnungsdatum;
        m.Abschlussdatum = k.Abschlussdatum;
        m.Belegnummer = k.Belegnummer;
        QCOMPARE(MandantStammSpeichern(m), int16_t(dmsOk));
        QCOMPARE(MandantStammSpeichern(m), int16_t(dmsOk));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(2)), int16_t(dmsOk));
        MandantSchliessen();

        const auto e = eintraege(protokollBytes(kopf));
        QCOMPARE(e.size(), size_t(7));
        namespace a = protokollart;
        QCOMPARE(e[2].Art, uint16_t(a::KontoGeaendert));
        QCOMPARE(e[2].Datei, tProtokolldatei::Konten);
        QCOMPARE(e[2].Vorher, vorher);
        QCOMPARE(e[2].Nachher, neu);
        QCOMPARE(QString::fromStdString(e[2].Schluessel), QStringLiteral("11000"));
        QCOMPARE(e[3].Art, uint16_t(a::KontoAngelegt));
        QCOMPARE(e[3].Nachher, konto);
        QVERIFY(e[3].Vorher.empty());
        QCOMPARE(e[4].Art, uint16_t(a::KontoGeloescht));
        QCOMPARE(e[4].Vorher, konto);
        QCOMPARE(e[5].Art, uint16_t(a::MandantGeaendert));
        QCOMPARE(tMandant::Lesen(e[5].Nachher.data()).Ort, std::string("3011 Bern"));
        QCOMPARE(e[6].Art, uint16_t(a::BuchungErfasst));
        QCOMPARE(protokollBefunde(kopf), QStringList());
        QCOMPARE(MandantPruefen(kopf, false).Code, int(tPruefergebnis::Stimmt));
    }

    // A journal changed by another program while this one holds the
    // client: the next booking compares the journal again and is refused.
    void waehrendOffen()
    {
        const std::string kopf = gebucht(2);
        QVERIFY(!kopf.empty());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(3)), int16_t(dmsOk));
        const std::string jo = MandantDateiname(kopf, "JO");
        auto b = DateiLesen(jo);
        b[L + 117] ^= 1;
        DateiSchreiben(jo, b);
        QCOMPARE(BuchungEingeben(eingabe(4)), int16_t(protokollGestoert));
        MandantSchliessen();
        QCOMPARE(DateiLesen(jo), b);
    }

    // A copy (a backup, a restore) carries the log with the three files:
    // the copy passes the check, and a copy over a client with a log of
    // its own leaves the source's log there.
    void kopie()
    {
        const std::string kopf = gebucht(2);
        QVERIFY(!kopf.empty());
        Testordner anderer;
        const std::string ziel = anderer.datei("Sicherung.MA");
        MandantKopieren(kopf, ziel);
        QCOMPARE(protokollBytes(ziel), protokollBytes(kopf));
        QCOMPARE(protokollBefunde(ziel), QStringList());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(3)), int16_t(dmsOk));
        MandantSchliessen();
        MandantKopieren(kopf, ziel);
        QCOMPARE(protokollBytes(ziel), protokollBytes(kopf));
        QCOMPARE(protokollBefunde(ziel), QStringList());
    }

    // The re-opening empties the journal as a logged change: the check
    // finds nothing, and the new year books on. A journal changed outside
    // the program is not emptied.
    void neueroeffnung()
    {
        const std::string kopf = gebucht(3);
        QVERIFY(!kopf.empty());
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(BuchhaltungNeuEroeffnen(DatumKodieren(1998, 1, 1), DatumKodieren(1998, 12, 31), 1), int16_t(dmsOk));
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(5, "05.01.1998")), int16_t(dmsOk));
        MandantSchliessen();
        const auto e = eintraege(protokollBytes(kopf));
        QCOMPARE(e.size(), size_t(6));
        QCOMPARE(e[4].Art, uint16_t(protokollart::Neueroeffnung));
        QCOMPARE(protokollBefunde(kopf), QStringList());

        const std::string jo = MandantDateiname(kopf, "JO");
        auto b = DateiLesen(jo);
        b[117] ^= 1;
        DateiSchreiben(jo, b);
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(BuchhaltungNeuEroeffnen(DatumKodieren(1999, 1, 1), DatumKodieren(1999, 12, 31), 1),
                 int16_t(protokollGestoert));
        MandantSchliessen();
        QCOMPARE(DateiLesen(jo), b);
        QCOMPARE(tMandant::Lesen(DateiLesen(kopf).data()).Eroeffnungsdatum, DatumKodieren(1998, 1, 1));
    }

    // A restore while the n-th system call fails, for n = 1, 2, ... until
    // none fails: the log it replaces is never lost (it is in place, or
    // whole beside the client), and once the client is opened again its
    // log agrees with its files.
    void zurueckladenFehler()
    {
        const std::string kopf = gebucht(2);
        QVERIFY(!kopf.empty());
        Testordner anderer;
        const std::string sicherung = anderer.datei("Sicherung.MA");
        MandantKopieren(kopf, sicherung);
        Basisname = kopf;
        QVERIFY(MandantOeffnen());
        QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
        QCOMPARE(BuchungEingeben(eingabe(3)), int16_t(dmsOk));
        MandantSchliessen();
        const std::string basis = kopf.substr(0, kopf.size() - 3);
        const QDir dir = QFileInfo(QString::fromStdString(kopf)).dir();
        std::map<std::string, std::vector<uint8_t>> vorher;
        for (const char* e : {".MA", ".KT", ".JO", ".PR"})
            vorher[e] = DateiLesen(basis + e);
        const std::vector<uint8_t>& alt = vorher[".PR"];
        bool ausgeloest = true;
        std::string welcher;
        for (int64_t n = 1; ausgeloest; ++n) {
            QVERIFY(n < 5000);
            for (const QString& name : dir.entryList(QDir::Files))
                QFile::remove(dir.filePath(name));
            for (const auto& [e, b] : vorher)
                DateiSchreiben(basis + e, b);
            {
                Aufruffehler f(n);
                try {
                    MandantZurueckladen(sicherung, kopf);
                } catch (const tKopierfehler&) {
                }
                ausgeloest = f.ausgeloest;
                welcher = f.welcher + " " + f.welcherPfad;
            }
            const QByteArray fall = "Aufruf " + QByteArray::number(n) + " (" + QByteArray::fromStdString(welcher) + ")";
            const std::vector<uint8_t> pr = protokollBytes(kopf);
            bool erhalten = pr.size() >= alt.size() && std::equal(alt.begin(), alt.end(), pr.begin());
            for (const QString& name : dir.entryList({QStringLiteral("*.PR-*")}, QDir::Files))
                erhalten = erhalten || DateiLesen(dir.filePath(name).toStdString()) == alt;
            QVERIFY2(erhalten, fall + ": das ersetzte Protokoll ist verloren");
            Basisname = kopf;
            QVERIFY(MandantOeffnen());
            MandantSchliessen();
            const QStringList befunde = protokollBefunde(kopf);
            QVERIFY2(befunde.isEmpty(), fall + ": " + befunde.join(" | ").toUtf8());
            if (!ausgeloest)
                QCOMPARE(eintraege(protokollBytes(kopf)).back().Art, uint16_t(protokollart::Wiederherstellung));
        }
    }

    // A booking entered, changed or deleted while the n-th system call
    // fails, for n = 1, 2, ... until none fails: whatever it did, the log
    // has only grown, and once the client is opened again the log, the
    // header and the journal agree.
    void fehler_data()
    {
        QTest::addColumn<int>("vorgang");
        QTest::newRow("erfassen") << 0;
        QTest::newRow("ändern, anderer Tag") << 1;
        QTest::newRow("ändern, gleicher Tag") << 2;
        QTest::newRow("löschen") << 3;
        QTest::newRow("neu eröffnen") << 4;
        QTest::newRow("Konto ändern") << 5;
        QTest::newRow("neu berechnen") << 6;
        QTest::newRow("Konten importieren") << 7;
        QTest::newRow("Saldo übernehmen") << 8;
        QTest::newRow("Abweichung anerkennen") << 9;
    }
    void fehler()
    {
        QFETCH(int, vorgang);
        const std::string kopf = gebucht(3);
        QVERIFY(!kopf.empty());
        const std::string basis = kopf.substr(0, kopf.size() - 3);
        std::map<std::string, std::vector<uint8_t>> vorher;
        for (const char* e : {".MA", ".KT", ".JO", ".PR"})
            vorher[e] = DateiLesen(basis + e);
        // The source of an import: one account more, other balances.
        Testordner anderer;
        TestKunde q = aelterKunde();
        q.konten.push_back(EinKonto("2000", '2', "Kreditoren", 700, 0));
        q.konten[0].saldo = 50;
        const std::string quelle = MandantDateiname(KundeBauen(anderer, "Quelle", q), "KT");
        bool ausgeloest = true;
        for (int64_t n = 1; ausgeloest; ++n) {
            for (const auto& [e, b] : vorher) {
                DateiSchreiben(basis + e, b);
                QFile::remove(QString::fromStdString(basis + e + "-rueck"));
            }
            if (vorgang == 9) {
                // A journal changed outside the program, to be accepted.
                auto jo = vorher[".JO"];
                jo[L + 117] ^= 0x20;
                DateiSchreiben(basis + ".JO", jo);
            }
            Basisname = kopf;
            QVERIFY(MandantOeffnen());
            QCOMPARE(JournalOeffnen(), int16_t(dmsOk));
            QCOMPARE(JournalGehe(1), int16_t(dmsOk));
            {
                Aufruffehler f(n);
                switch (vorgang) {
                case 0: BuchungEingeben(eingabe(7, "11.03.1997")); break;
                case 1: BuchungAendern(eingabe(8, "20.03.1997")); break;
                case 2: BuchungAendern(eingabe(8)); break;
                case 3: BuchungLoeschen(); break;
                case 4: BuchhaltungNeuEroeffnen(DatumKodieren(1998, 1, 1), DatumKodieren(1998, 12, 31), 1); break;
                case 6: NeuBerechnen(); break;
                case 7: KontenImportieren(quelle, "I"); break;
                case 8: SaldenUebernehmen(quelle, false, "S"); break;
                case 9: AbweichungAnerkennen(); break;
                default: {
                    tDmsDatei& kt = KtoDatei[KtoHaupt];
                    kt.Position = tKonto::Laenge;
                    if (Dms(dmsAktuell, kt) == dmsOk) {
                        const std::vector<uint8_t> alt(kt.Puffer, kt.Puffer + tKonto::Laenge);
                        kt.Puffer[26] ^= 1;
                        StammsatzSchreiben(kt, false, alt.data());
                    }
                    break;
                }
                }
                ausgeloest = f.ausgeloest;
            }
            MandantSchliessen();
            const std::vector<uint8_t> pr = DateiLesen(basis + ".PR");
            const auto& alt = vorher[".PR"];
            QVERIFY2(pr.size() >= alt.size() && std::equal(alt.begin(), alt.end(), pr.begin()),
                     qPrintable(QStringLiteral("Aufruf %1: Das Protokoll wurde überschrieben").arg(n)));
            Basisname = kopf;
            QVERIFY(MandantOeffnen());
            MandantSchliessen();
            const QStringList befunde = protokollBefunde(kopf);
            // An acceptance that is in the log holds; one that is not
            // leaves the finding.
            const auto e = eintraege(protokollBytes(kopf));
            const bool offen = vorgang == 9 && std::none_of(e.begin(), e.end(), [](const tProtokolleintrag& x) {
                                   return x.Art == protokollart::AbweichungAnerkannt;
                               });
            QVERIFY2(befunde.isEmpty() != offen,
                     qPrintable(QStringLiteral("Aufruf %1: ").arg(n) + befunde.join(" | ")));
        }
    }

    // The booking helper killed at random moments while it enters,
    // changes and deletes bookings: once the client is opened again, log,
    // header and journal agree, and the log has only grown.
    void abbruch()
    {
        const std::string kopf = gebucht(2);
        QVERIFY(!kopf.empty());
        std::mt19937 zufall(29);
        int abgebrochen = 0;
        for (int lauf = 0; lauf < 200; ++lauf) {
            const std::vector<uint8_t> alt = protokollBytes(kopf);
            QProcess p;
            p.start(QStringLiteral(FIBU_BUCHUNGSHELFER),
                    {QString::fromStdString(kopf), QStringLiteral("100000"), QStringLiteral("--wechseln")});
            QVERIFY(p.waitForStarted(30000));
            QVERIFY(p.waitForReadyRead(30000));
            std::this_thread::sleep_for(std::chrono::microseconds(zufall() % 30000));
            if (p.state() == QProcess::Running && ::kill(pid_t(p.processId()), SIGKILL) == 0)
                ++abgebrochen;
            p.waitForFinished(30000);
            const std::vector<uint8_t> pr = protokollBytes(kopf);
            QVERIFY(pr.size() >= alt.size() && std::equal(alt.begin(), alt.end(), pr.begin()));
            Basisname = kopf;
            QVERIFY(MandantOeffnen());
            MandantSchliessen();
            const QStringList befunde = protokollBefunde(kopf);
            QVERIFY2(befunde.isEmpty(), qPrintable(QStringLiteral("Lauf %1: ").arg(lauf) + befunde.join(" | ")));
        }
        QVERIFY(abgebrochen > 100);
        // What the kills left is told in the log, never cut off.
        const auto e = eintraege(protokollBytes(kopf));
        QVERIFY(std::any_of(e.begin(), e.end(), [](const tProtokolleintrag& x) {
            return x.Art == protokollart::NichtAusgefuehrt || x.Art == protokollart::Bruchstueck;
        }));
    }
};

QTEST_GUILESS_MAIN(TestProtokoll)
#include "tst_protokoll.moc"
