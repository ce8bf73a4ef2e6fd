// Fields keep what they hold: every field of every window that shows a
// stored value is filled with the longest value its record holds (account
// numbers of 10 characters as an import brings them, a 32-bit document
// counter, amounts up to the bound of 99'999'999'999.99, booking texts of
// 54 characters, a text list line longer than may be typed), the window's
// OK runs without a change, and the record is written back byte for byte.
// Typing into these fields is limited as before (tst_felder).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "Buchungshilfen.h"
#include "Stammhilfen.h"
#include "Testhilfen.h"
#include "accounting/Kontentabelle.h"
#include "booking/Buchen1.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "masterdata/Kontof1.h"
#include "masterdata/Manform1.h"
#include "masterdata/Mwstf.h"
#include "masterdata/Neuform1.h"
#include "masterdata/Textlist.h"
#include "plattform/Felder.h"
#include "plattform/Texte.h"

namespace {

// The longest values: every text fills its field up to the terminating zero.
const std::string aktivNummer = "1000000001";                            // 10 characters, as imported
const std::string passivNummer = "2000000002";                           // the account number's field holds 11 bytes
const std::string synonym = "SYNONYM8";                                  // 8 of the synonym's 9 bytes
const std::string name1 = "Fl\xfcssige Mittel und Werte";                // 25 of 26 bytes
const std::string name2 = "Wertschriften \xe0 court ter";                // 25
const std::string mwstCode = "MWST-CODE1";                               // 10 of 11 bytes
const std::string mwstName = "Vorsteuer Material/Dienst";                // 25
const std::string beleg = "BELEG-08";                                    // 8 of 9 bytes
const std::string buchungstext(54, 'T');                                 // 54 of 55 bytes
const std::string mandantName = "M\xfcller Holzbau & S\xf6hne Aktieng";  // 30 of 31
const std::string mandantOrt = "3600 Thun-Gwatt / BE (CH)";              // 25 of 26
constexpr double grenze = 99999999999.99;                                // the largest amount a record holds
constexpr int32_t zaehler = 2147483647;                                  // the largest 32-bit counter
constexpr double abschluss = 729389.0;                                   // 31.12.1997

// A client with every field at its longest.
TestKunde langerKunde()
{
    TestKunde k;
    k.name = mandantName;
    TestKonto aktiv{aktivNummer, '1', '1', synonym, name1, name2, -grenze, -grenze, -grenze};
    aktiv.budget = grenze;
    aktiv.budgetZukunft = -grenze;
    // Positive on a Passiv account: shown with a minus, 15 characters.
    TestKonto passiv{passivNummer, '2', '1', "PASSIV-8", name2, name1, grenze, grenze, grenze};
    passiv.budget = -grenze;
    passiv.budgetZukunft = grenze;
    // The booking's accounts stand as after posting it on empty ones, so
    // that taking it back and posting it again stays within the bound.
    TestKonto soll{"3000000003", '3', '1', "", "Aufwand", "", 0, grenze};
    TestKonto haben{"4000000004", '4', '1', "", "Ertrag", "", 0, 0};
    TestKonto mwstKonto{"1000000005", '2', '1', "", "Umsatzsteuer", "", 0, 0};
    k.konten = {aktiv, passiv, soll, haben, mwstKonto};
    k.mwst = {{mwstCode, 'U', mwstName, 123.45, mwstKonto.nummer}};
    TestBuchung b{"19970105", soll.nummer, haben.nummer, grenze, mwstCode, buchungstext, 1};
    b.beleg = beleg;
    k.buchungen = {b};
    return k;
}

// The header fields beyond those of the fixture: the town, the closing
// date, the counters and flags, written byte by byte.
void kopfFuellen(const std::string& basis)
{
    const std::string ma = basis + ".MA";
    std::vector<uint8_t> b = DateiLesen(ma);
    std::memset(b.data() + 35, 0, 26);
    std::memcpy(b.data() + 35, mandantOrt.data(), mandantOrt.size());
    std::memcpy(b.data() + 82, &abschluss, 8);
    std::memcpy(b.data() + 118, &zaehler, 4);
    const int16_t eins = 1, rundung = 32767;
    std::memcpy(b.data() + 136, &eins, 2);
    std::memcpy(b.data() + 140, &eins, 2);
    std::memcpy(b.data() + 142, &rundung, 2);
    DateiSchreiben(ma, b);
}

// One record of a file on disk, or nothing.
std::vector<uint8_t> satzBei(const std::string& datei, size_t laenge, const std::string& schluessel)
{
    for (const std::vector<uint8_t>& s : Saetze(DateiLesen(datei), laenge))
        if (std::string(reinterpret_cast<const char*>(s.data())) == schluessel)
            return s;
    return {};
}

// The line of the list that begins with the text.
int zeileMit(const QListWidget* l, const QString& anfang)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().startsWith(anfang))
            return i;
    return -1;
}

QByteArray bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), v.size());
}

}  // namespace

class TestFeldinhalte : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HeuteSetzen(DatumKodieren(2026, 12, 22));
        TagesdatumSetzen();
        Dezimaltrenner = '.';
        Tausendertrenner = "\u2019";
        FeldauswahlEinrichten(*qApp);
    }
    void init()
    {
        anlegen();
        QVERIFY2(KundeOeffnen(*ordner, langerKunde(), kopfFuellen), qPrintable(boxen->Protokoll()));
    }
    void cleanup() { QCOMPARE(abbauen(), erwarteteBoxen); }

    void okSchreibtDasGleiche_data();
    void okSchreibtDasGleiche();

private:
    QString erwarteteBoxen;
};

void TestFeldinhalte::okSchreibtDasGleiche_data()
{
    QTest::addColumn<QString>("fenster");
    QTest::newRow("Kontostamm, Aktivkonto") << "Kontostamm " + QString::fromStdString(aktivNummer);
    QTest::newRow("Kontostamm, Passivkonto") << "Kontostamm " + QString::fromStdString(passivNummer);
    QTest::newRow("MWSt-Code") << "MWSt-Code";
    QTest::newRow("Mandantenstamm") << "Mandantenstamm";
    QTest::newRow("Neueroeffnung") << "Neueroeffnung";
    QTest::newRow("Buchung") << "Buchung";
    QTest::newRow("Textliste") << "Textliste";
}

void TestFeldinhalte::okSchreibtDasGleiche()
{
    QFETCH(QString, fenster);
    erwarteteBoxen.clear();
    const std::string kt = KtoDateiname, jo = JouDateiname, ma = ManDateiname;

    if (fenster.startsWith(QLatin1String("Kontostamm"))) {
        const std::string nummer = fenster.section(QLatin1Char(' '), 1).toStdString();
        const std::vector<uint8_t> vorher = satzBei(kt, 192, "1" + nummer);
        QVERIFY(!vorher.empty());
        TKontoForm form;
        modalAusfuehren(&form, [&](TKontoForm* d) {
            const int zeile = zeileMit(d->AusBild, QString::fromStdString(nummer));
            QVERIFY(zeile >= 0);
            zeileKlicken(d->AusBild, zeile);
            QCOMPARE(d->edKey->text(), QString::fromStdString(nummer));
            klicken(d->btaend);
            QVERIFY(d->edKey->isEnabled());
            klicken(d->OKBtn);
            QVERIFY2(!d->ImEdit(), qPrintable(d->lbHinweis->text()));
            d->done(QDialog::Rejected);
        });
        QCOMPARE(bytes(satzBei(kt, 192, "1" + nummer)), bytes(vorher));
    } else if (fenster == QLatin1String("MWSt-Code")) {
        const std::vector<uint8_t> vorher = satzBei(kt, 192, "M" + mwstCode);
        QVERIFY(!vorher.empty());
        TMwstForm form;
        modalAusfuehren(&form, [&](TMwstForm* d) {
            QCOMPARE(d->edKey->text(), QString::fromStdString(mwstCode));
            QCOMPARE(d->edBetra->text(), QStringLiteral("123.45"));
            klicken(d->btaend);
            klicken(d->OKBtn);
            QVERIFY2(!d->ImEdit(), qPrintable(d->lbHinweis->text()));
            d->done(QDialog::Rejected);
        });
        QCOMPARE(bytes(satzBei(kt, 192, "M" + mwstCode)), bytes(vorher));
    } else if (fenster == QLatin1String("Mandantenstamm")) {
        const std::vector<uint8_t> vorher = DateiLesen(ma);
        boxen->antworten = {true};
        erwarteteBoxen = QStringLiteral("JaNein: Alle Angaben korrekt?");
        TManForm form;
        QCOMPARE(modalAusfuehren(&form,
                                 [&](TManForm* d) {
                                     QCOMPARE(d->edName->text(), AnsiText(mandantName));
                                     QCOMPARE(d->edBeleg->text(), QString::number(zaehler));
                                     d->OKBtn->click();
                                 }),
                 int(QDialog::Accepted));
        QCOMPARE(bytes(DateiLesen(ma)), bytes(vorher));
    } else if (fenster == QLatin1String("Neueroeffnung")) {
        boxen->eingaben = {"ja"};
        erwarteteBoxen = "Eingabe: " + AnsiText(mandantName) +
            " | Buchhaltung wirklich neu eröffnen?\n(ja eingeben) | nein\nHinweis: Neueröffnung durchgeführt!";
        TNeuForm form;
        QCOMPARE(modalAusfuehren(&form,
                                 [&](TNeuForm* d) {
                                     QCOMPARE(d->edBeleg->text(), QString::number(zaehler));
                                     d->OKBtn->click();
                                 }),
                 int(QDialog::Accepted));
        int32_t danach = 0;
        std::memcpy(&danach, DateiLesen(ma).data() + 118, 4);
        QCOMPARE(danach, zaehler);
    } else if (fenster == QLatin1String("Buchung")) {
        std::vector<uint8_t> vorher = DateiLesen(jo);
        QCOMPARE(vorher.size(), size_t(172));
        TBuchForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.edText->currentText(), AnsiText(buchungstext));
        QCOMPARE(form.edBetrag->text(), QStringLiteral("99999999999.99"));
        klicken(form.btaend);
        klicken(form.OKBtn);
        QVERIFY2(!form.ImEdit(), qPrintable(form.lbHinweis->text()));
        std::vector<uint8_t> nachher = DateiLesen(jo);
        QCOMPARE(nachher.size(), size_t(172));
        // The time stamp is the change's.
        std::memset(vorher.data() + 20, 0, 8);
        std::memset(nachher.data() + 20, 0, 8);
        QCOMPARE(bytes(nachher), bytes(vorher));
    } else if (fenster == QLatin1String("Textliste")) {
        const QString lang = QString(60, QLatin1Char('L'));
        const QStringList vorher = {lang, QStringLiteral("Miete")};
        QStringList zeilen = vorher;
        imDialog<TTextListe>([&](TTextListe* t) {
            zeileKlicken(t->Liste, t->Liste->row(t->Liste->findItems(lang, Qt::MatchExactly).constFirst()));
            QCOMPARE(t->edText->text(), lang);
            klicken(t->btnAendern);
            klicken(t->OKBtn);
        });
        QVERIFY(Textliste().Bearbeiten(QString(), ordner->pfad(QStringLiteral("Vorgtext.txt")), 42, zeilen));
        QCOMPARE(zeilen, vorher);
    } else {
        QFAIL("unbekanntes Fenster");
    }
}

QTEST_MAIN(TestFeldinhalte)
#include "tst_feldinhalte.moc"
