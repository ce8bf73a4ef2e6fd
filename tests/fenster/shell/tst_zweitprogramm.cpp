// The window program as the second program on a client that another one
// holds and books in (tests/kern/shell/Buchungshelfer.cpp): it asks whether
// to open the client for reading only; with Yes the commands that change
// the books are off (and refused when reached), while reports, export and
// the check run again and again beside the bookings, each seeing whole
// bookings only and writing nothing. Afterwards every booking the other
// program confirmed is in the journal exactly once.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "Berichtshilfen.h"
#include "Testhilfen.h"
#include "accounting/Buchen.h"
#include "client/Mandant.h"
#include "exchange/Export.h"
#include "plattform/Plattform.h"
#include "shell/Main.h"
#include "shell/Pruefung.h"
#include "shell/Start.h"

namespace {

// A group line whose stored sums are stale (0): a reader that wrote its
// sums back would change it.
TestKunde kunde()
{
    TestKunde k;
    TestKonto gruppe = EinKonto("100", '1', "Umlaufvermoegen", 0, 0);
    gruppe.typ = 'A';
    k.konten = {gruppe, EinKonto("1000", '1', "Kasse", 0, 0), EinKonto("3000", '4', "Ertrag", 0, 0)};
    return k;
}

// The group record's current balance in the account file.
double gruppensaldo(const std::string& kt) { return KontenLesen(kt).at("1100").saldo; }

// The balances of an export summed, debit minus credit, without the group
// line: 0 when it saw whole bookings only.
double exportSumme(const std::string& datei)
{
    const std::vector<uint8_t> b = DateiLesen(datei);
    double summe = 0;
    const QList<QByteArray> zeilen =
        QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).split('\n');
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QList<QByteArray> f = zeilen[i].trimmed().split('\t');
        if (f.size() == 4 && f[0] != "100")
            summe += f[2].toDouble() - f[3].toDouble();
    }
    return summe;
}

}  // namespace

class TestZweitprogramm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AnwendungEinrichten(*qApp);
        FensterErzeugen();
    }
    void liestNebenDemBuchen();
};

void TestZweitprogramm::liestNebenDemBuchen()
{
    Testordner o;
    const std::string ma = KundeBauen(o, "Kunde", kunde());
    const std::string kt = o.datei("Kunde.KT");
    Zweitprogramm buchend(QStringLiteral(FIBU_BUCHUNGSHELFER),
                          {QString::fromStdString(ma), QStringLiteral("300"), QStringLiteral("--halten"),
                           QStringLiteral("--pause"), QStringLiteral("3")});
    QVERIFY(buchend.warten("gehalten"));

    SkriptBoxen boxen;
    boxen.antworten = {true};
    TMainForm f;
    f.Startmandant = QString::fromStdString(ma);
    f.show();
    QTRY_VERIFY(MandantOffen());
    QVERIFY(MandantNurLesen());
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    const QString frage = QString::fromStdString(boxen.gezeigt[0]);
    QVERIFY2(frage.startsWith("JaNein: Der Mandant \"" + QString::fromStdString(ma) + "\" " +
                              QString::fromUtf8(HalterHier())),
             qPrintable(frage));
    QVERIFY2(frage.contains("(fibu_buchungshelfer, Prozess " + QString::number(buchend.p.processId()) + ")"),
             qPrintable(frage));
    QVERIFY2(frage.contains(QStringLiteral("Den Mandanten nur zum Lesen öffnen?")), qPrintable(frage));
    QVERIFY(f.lbMandant->text().endsWith(QStringLiteral("\nNur zum Lesen geöffnet")));
    for (QAction* a : {f.mnBuchen, f.mnMandant, f.mnKtoStamm, f.mnMwst, f.mnKtImp, f.mnKtSal, f.mnVjSal, f.mnNeuBer,
                       f.mnNeuEr, f.mnLoeschen})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!f.SpeedButton2->isEnabled());
    for (QAction* a : {f.mnBil, f.mnExport, f.mnPruefen, f.mnBak, f.mnManKop})
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    // A command reached all the same is refused and opens no window.
    boxen.ProtokollAbholen();
    f.mnBuchenClick();
    QCOMPARE(boxen.ProtokollAbholen(), "Fehler: " + QString::fromStdString(NurLesenText()));
    QVERIFY(f.isVisible());

    // Beside the bookings: the balance sheet, the export, the check.
    int laeufe = 0;
    for (bool fertig = false; !fertig; ++laeufe) {
        fertig = buchend.hat("fertig", 0);
        const QByteArray wo = "Lauf " + QByteArray::number(laeufe);
        Berichtsaufbau a(false);
        QVERIFY2(a.bericht("bil").join('\n').contains(QStringLiteral("Umlaufvermoegen")), wo);
        tExportFelder felder;
        QCOMPARE(KontenExportieren(o.datei("konten.txt"), felder).Fehler, int16_t(0));
        QVERIFY2(std::abs(exportSumme(o.datei("konten.txt"))) < 0.005, wo);
        const tPruefergebnis e = MandantPruefen(ma, false);
        QVERIFY2(e.Code == tPruefergebnis::Stimmt,
                 wo + ": " + QByteArray::fromStdString(e.Befunde.empty() ? "" : e.Befunde[0]));
    }
    QCOMPARE(boxen.ProtokollAbholen(), QString());
    QCOMPARE(buchend.beenden(), 0);
    QCOMPARE(int(buchend.gebucht().size()), 300);
    QCOMPARE(JournalNummern(o.datei("Kunde.JO")), buchend.gebucht());
    // No sum was written back by the reader.
    QCOMPARE(gruppensaldo(kt), 0.0);
    qInfo("%d Läufe von Bilanz, Export und Prüfung neben 300 Buchungen", laeufe);
    f.close();
}

QTEST_MAIN(TestZweitprogramm)
#include "tst_zweitprogramm.moc"
