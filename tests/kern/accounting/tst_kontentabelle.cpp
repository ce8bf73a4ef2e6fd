// The account table: loading in its three modes, the lookups by number,
// synonym and VAT code, and the current entry.
#include <QTest>

#include "Kernhilfen.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"

namespace {

// Tests the account table against a small customer on disk. kunde() describes accounts that differ
// in kind, type, synonym and name, init() opens that customer, and the lookup tests then call
// KontenLaden before they search. Results land in the global Kontentabelle, whose current entry
// outlasts a call, so several tests set it on purpose before a lookup that must change or keep it.
// Expected row numbers follow from load mode 1 and the order of the records in the file; an
// account added here can shift them and the expected byte offsets.
TestKunde kunde()
{
    TestKunde k;
    k.sammelsaldo = -250.5;
    k.konten = {
        {"1", '1', 'A', "", "AKTIVEN", "", 0, 0},
        {"10", '1', ' ', "", "", "", 0, 0},
        {"1000", '1', '1', "KASSE", "Kasse", "", 0, 120},
        {"1020", '1', '1', "BANK", "Bank Konto-", "korrent", 0, 0},
        {"1021", '1', '1', "BANK", "Bank Konto-", " zwei", 0, 0},
        {"1100", '1', '2', "DEB", "Debitoren", "Inland", 0, 0},
        {"20", '2', 'B', "", "Fremdkapital", "", 0, 0},
        {"3000", '4', '1', "ERL", "Erl\xf6se aus Warenverkauf", "und Dienstleistungen", 0, 0},
        {"Bank", '1', '1', "bank", "Kleinbuchstaben", "", 0, 0},
    };
    // The last field is the record kind; the accounts above leave it out and load as kind 1. Kind
    // sorts ahead of number in the file, so 5 (kind 2) comes after Bank but before 900 and 901,
    // although it is added last.
    k.konten.push_back({"900", 'A', '1', "", "Klassierung A", "", 0, 0, 0, 'A'});
    k.konten.push_back({"901", '1', '2', "", "Klassierung B", "", 0, 0, 0, 'B'});
    k.konten.push_back({"5", '3', '1', "", "Art 2", "", 0, 0, 0, '2'});
    k.mwst = {{"1", 'V', "Vorsteuer", 7.6, "1170"}, {"10", 'U', "Umsatzsteuer", 2.4, "2200"}};
    return k;
}

// Collects the number column in row order. Row 0 holds the titles, so the rows run from 1 up to
// and including Anzahl, which is both the row count and the index of the last row. The collective
// account appears as an empty string.
QStringList nummern()
{
    QStringList l;
    for (int32_t z = 1; z <= Kontentabelle.Anzahl; ++z)
        l << QString::fromStdString(Kontentabelle.Zellen[size_t(z)][0]);
    return l;
}

}  // namespace

class TestKontentabelle : public QObject, private Testplatz {
    Q_OBJECT

private:
private slots:
    // QtTest runs this before each data row as well as each plain test, so no row sees the table
    // position or files of the one before. If the customer cannot be opened, QVERIFY fails here
    // and the test body is skipped.
    void init()
    {
        anlegen();
        QVERIFY(KundeOeffnen(*ordner, kunde()));
    }
    // A non-empty text from abbauen() fails the test that has just run.
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void ladenNachModus_data();
    void ladenNachModus();
    void zeilenUndSpalten();
    void bezeichnung_data();
    void bezeichnung();
    void nachNummer_data();
    void nachNummer();
    void nachSynonym_data();
    void nachSynonym();
    void misserfolgLaesstEintrag();
    void mwstNachCode_data();
    void mwstNachCode();
    void kontoLadenInAnsicht();
    void lesefehlerBeimLaden();
};

void TestKontentabelle::ladenNachModus_data()
{
    QTest::addColumn<QString>("modus");
    QTest::addColumn<QStringList>("nummern");
    // Type and kind both count: 1100 is missing for its type 2, and 900 for its kind A although
    // its type is 1. The leading empty number is the collective account.
    QTest::newRow("1: buchbare Konten") << "1" << QStringList({"", "1000", "1020", "1021", "3000", "Bank", "5"});
    QTest::newRow("A: bis Art B, Typ 1 oder 2")
        << "A" << QStringList({"", "1000", "1020", "1021", "1100", "3000", "Bank", "5", "900", "901"});
    QTest::newRow("Z: alles ausser MWST")
        << "Z" << QStringList({"", "1", "10", "1000", "1020", "1021", "1100", "20", "3000", "Bank", "5", "900", "901"});
}

void TestKontentabelle::ladenNachModus()
{
    QFETCH(QString, modus);
    QFETCH(QStringList, nummern);
    // Cleared first, so that the -250.5 checked below can only come from this load.
    Sammelrest = 0;
    QCOMPARE(KontenLaden(modus.at(0).toLatin1()), dmsOk);
    // The :: is needed because the fetched variable of the same name hides the function.
    QCOMPARE(::nummern(), nummern);
    QCOMPARE(Kontentabelle.Anzahl, int32_t(nummern.size()));
    QCOMPARE(Sammelrest, -250.5);
    // VAT codes are never rows, but always in the VAT list.
    QCOMPARE(Kontentabelle.MwstListe,
             (std::vector<std::string>{"1\tV\tVorsteuer\t7.6\t1170", "10\tU\tUmsatzsteuer\t2.4\t2200"}));
    QCOMPARE(MwstCodesAuflisten(), (std::vector<std::string>{"1", "10"}));
    // Loading leaves the primary account block on the first record.
    QCOMPARE(KtoDatei[KtoHaupt].Position, 0);
    QCOMPARE(std::string(reinterpret_cast<const char*>(KtoPuffer[0])), std::string("0"));
}

void TestKontentabelle::zeilenUndSpalten()
{
    KontenLaden('1');
    const auto& z = Kontentabelle.Zellen;
    QCOMPARE(z[0], (tKontentabelle::tZeile{"Nummer", "Synonym", "Bezeichnung", "", "", ""}));
    QCOMPARE(z[1], (tKontentabelle::tZeile{"", "", "Sammelkonto", "0", "071", ""}));
    // The position is the record's byte offset: the fourth record of the file.
    QCOMPARE(z[2], (tKontentabelle::tZeile{"1000", "KASSE", "Kasse", std::to_string(3 * 192), "111", ""}));
    // Column 4 joins kind, category and type. Row 6 is Bank and row 7 is account 5, the last row
    // in mode 1.
    QCOMPARE(z[6][4], std::string("111"));
    QCOMPARE(z[7][4], std::string("231"));  // kind 2, category 3, type 1
    QCOMPARE(tKontentabelle::Spaltenbreiten, (std::array<int, 6>{75, 72, 342, 11, 12, 10}));

    // A table without accounts keeps its title row and one empty row.
    QVERIFY(KundeOeffnen(*ordner, TestKunde{}, OhneKonten, "Leer"));
    Sammelrest = 7;
    KontenLaden('1');
    QCOMPARE(Kontentabelle.Anzahl, 0);
    QCOMPARE(Kontentabelle.Zellen.size(), size_t(2));
    // The empty row left in Zellen also has an empty number, so a search that ran to the size of
    // Zellen instead of Anzahl would find it and return 1.
    QCOMPARE(KontoNachNummer(""), -1);
}

void TestKontentabelle::bezeichnung_data()
{
    QTest::addColumn<QString>("zeile1");
    QTest::addColumn<QString>("zeile2");
    QTest::addColumn<QString>("name");
    QTest::newRow("nur erste Zeile") << "Kasse"
                                     << ""
                                     << "Kasse";
    QTest::newRow("zwei Zeilen") << "Debitoren"
                                 << "Inland"
                                 << "Debitoren Inland";
    QTest::newRow("getrenntes Wort") << "Rechnungsab-"
                                     << "grenzung"
                                     << "Rechnungsabgrenzung";
    // The hyphen is dropped only when the second line continues the word directly. Here that line
    // begins with a blank, so the hyphen stays and the separating blank is added to the line's
    // own, which gives two.
    QTest::newRow("Strich, zweite Zeile mit Leerschlag") << "Bank Konto-"
                                                         << " zwei"
                                                         << "Bank Konto-  zwei";
    // With nothing to join, neither the hyphen is removed nor a blank appended.
    QTest::newRow("Strich ohne zweite Zeile") << "Soll-"
                                              << ""
                                              << "Soll-";
    // The separator depends on the second line alone, so an empty first line still yields a
    // leading blank.
    QTest::newRow("nur zweite Zeile") << ""
                                      << "Rest"
                                      << " Rest";
}

void TestKontentabelle::bezeichnung()
{
    QFETCH(QString, zeile1);
    QFETCH(QString, zeile2);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(KontoBezeichnung(zeile1.toStdString(), zeile2.toStdString())), name);
}

void TestKontentabelle::nachNummer_data()
{
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("name");
    QTest::newRow("vorhanden") << "1020" << 3 << "Bank Kontokorrent";
    QTest::newRow("leer: Sammelkonto") << "" << 1 << "Sammelkonto";
    QTest::newRow("Gross- und Kleinschreibung zählt") << "bank" << -1 << "";
    QTest::newRow("exakt") << "Bank" << 6 << "Kleinbuchstaben";
    QTest::newRow("mit Leerschlag") << "1020 " << -1 << "";
    // Account 1 is in the file but not among the loaded rows, and the lookup does not fall back to
    // the file.
    QTest::newRow("Gruppe nicht im Modus 1") << "1" << -1 << "";
    QTest::newRow("Typ 2 nicht im Modus 1") << "1100" << -1 << "";
    // The joined name is cut after 25 characters: "Erl\xf6se aus Warenverkauf" takes 23, the blank
    // is the 24th and the "u" of "und" the 25th. In Latin-1 the umlaut is one byte, so bytes and
    // characters agree.
    QTest::newRow("Name gekürzt auf 25") << "3000" << 5 << QString::fromLatin1("Erl\xf6se aus Warenverkauf u");
    QTest::newRow("MWST-Code ist kein Konto") << "M1" << -1 << "";
}

void TestKontentabelle::nachNummer()
{
    QFETCH(QString, nummer);
    QFETCH(int, zeile);
    QFETCH(QString, name);
    KontenLaden('1');
    QCOMPARE(KontoNachNummer(nummer.toLatin1().toStdString()), zeile);
    if (zeile > 0) {
        QCOMPARE(Kontentabelle.Zeile, zeile);
        QCOMPARE(Kontentabelle.Auswahl, zeile);
        QCOMPARE(QString::fromLatin1(Kontentabelle.Name.c_str()), name);
        QCOMPARE(Kontentabelle.Nummer, nummer.toLatin1().toStdString());
        // The table keeps the byte offset as text in column 3; the current entry holds the same
        // value as a number.
        QCOMPARE(Kontentabelle.Position, std::stoi(Kontentabelle.Zellen[size_t(zeile)][3]));
        // The same lookup again: found through the current row.
        QCOMPARE(KontoNachNummer(nummer.toLatin1().toStdString()), zeile);
    }
}

void TestKontentabelle::nachSynonym_data()
{
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("nummer");
    QTest::newRow("vorhanden") << "KASSE"
                               << "1000";
    // 1020 and 1021 both carry BANK; row 3 wins over row 4.
    QTest::newRow("doppelt: das erste in Dateifolge") << "BANK"
                                                      << "1020";
    QTest::newRow("Kleinschreibung ist ein anderes Synonym") << "bank"
                                                             << "Bank";
    // The collective account and account 5 have empty synonyms, so a plain comparison would find a
    // row. The "-" marks a miss, since an empty number would mean the collective account.
    QTest::newRow("leer: nie") << ""
                               << "-";
    QTest::newRow("unbekannt") << "XYZ"
                               << "-";
}

void TestKontentabelle::nachSynonym()
{
    QFETCH(QString, synonym);
    QFETCH(QString, nummer);
    KontenLaden('1');
    KontoNachNummer("1021");  // the current row holds the second "BANK"
    // Makes 3000 in row 5 the current entry for the lookup below. Its synonym ERL is not searched
    // for in any data row, so after a miss the number must still be 3000.
    KontoNachNummer("3000");
    int32_t z = KontoNachSynonym(synonym.toStdString());
    if (nummer == "-") {
        QCOMPARE(z, -1);
        QCOMPARE(Kontentabelle.Nummer, std::string("3000"));
    } else {
        QVERIFY(z > 0);
        QCOMPARE(QString::fromStdString(Kontentabelle.Nummer), nummer);
    }
}

void TestKontentabelle::misserfolgLaesstEintrag()
{
    KontenLaden('1');
    QCOMPARE(KontoNachNummer("1000"), 2);
    // A copy of the whole table, taken after a hit so that its fields hold real values. Both kinds
    // of failed lookup run before the comparison.
    const tKontentabelle vorher = Kontentabelle;
    QCOMPARE(KontoNachNummer("4711"), -1);
    QCOMPARE(KontoNachSynonym("NIX"), -1);
    QCOMPARE(Kontentabelle.Zeile, vorher.Zeile);
    QCOMPARE(Kontentabelle.Nummer, vorher.Nummer);
    QCOMPARE(Kontentabelle.Name, vorher.Name);
    QCOMPARE(Kontentabelle.Position, vorher.Position);
}

void TestKontentabelle::mwstNachCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    // The two codes share their first character, so comparing only the length of the code sought
    // would confuse them.
    QTest::newRow("1 findet nicht 10") << "1" << 0;
    QTest::newRow("10") << "10" << 1;
    QTest::newRow("unbekannt") << "2" << -1;
    QTest::newRow("leer") << "" << -1;
}

void TestKontentabelle::mwstNachCode()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    KontenLaden('1');
    // Puts index 1 in place first. A lookup of "1" must then move away from it, and a miss must
    // clear it: unlike the account lookups, a failed VAT lookup does not keep the previous entry.
    MwstNachCode("10");
    QCOMPARE(MwstNachCode(code.toStdString()), int16_t(index));
    QCOMPARE(Kontentabelle.MwstIndex, int16_t(index));
    if (index == 0) {
        QCOMPARE(Kontentabelle.MwstCode, std::string("1"));
        QCOMPARE(Kontentabelle.MwstTyp, 'V');
        QCOMPARE(Kontentabelle.MwstName, std::string("Vorsteuer"));
        QCOMPARE(Kontentabelle.MwstSatz, 7.6);
        QCOMPARE(Kontentabelle.MwstKonto, std::string("1170"));
    } else if (index < 0) {
        QCOMPARE(Kontentabelle.MwstCode, std::string());
        QCOMPARE(Kontentabelle.MwstTyp, char(0));
        QCOMPARE(Kontentabelle.MwstSatz, 0.0);
        QCOMPARE(Kontentabelle.MwstKonto, std::string());
    }
}

void TestKontentabelle::kontoLadenInAnsicht()
{
    KontenLaden('1');
    // Each view has its own file position and buffer, so the record must arrive in the block with
    // the view's index. The buffer begins with the key, kind 1 followed by number 1000, hence
    // "11000" at offset 576.
    for (int ansicht = 0; ansicht < 4; ++ansicht) {
        QCOMPARE(KontoLaden(ansicht, "1000"), 2);
        QCOMPARE(KtoDatei[ansicht].Position, 3 * 192);
        QCOMPARE(std::string(reinterpret_cast<const char*>(KtoPuffer[ansicht])), std::string("11000"));
    }
    QCOMPARE(KontoLaden(2, "4711"), -1);
    // The unknown number leaves view 2 on the record that the loop loaded.
    QCOMPARE(KtoDatei[2].Position, 3 * 192);
}

void TestKontentabelle::lesefehlerBeimLaden()
{
    QCOMPARE(KontenLaden('Z'), dmsOk);
    const QStringList alle = nummern();
    const auto mwst = Kontentabelle.MwstListe;
    const int saetze = int(DateiLesen(KtoDateiname).size() / 192);
    // Mode Z turns each record into either a row or a VAT entry: 13 rows and 2 VAT codes make 15
    // records of 192 bytes.
    QCOMPARE(saetze, alle.size() + int(mwst.size()));
    bool ohneFehler = false;
    // Makes the n-th read fail, with n growing until a load finishes without reaching it. The
    // limit of 100 only keeps the loop finite; running into it fails the QVERIFY behind the loop.
    for (int n = 1; !ohneFehler && n < 100; ++n) {
        int16_t r;
        {
            // The inner block ends the lifetime of sys before the checks and the next pass;
            // fehlerAusgeloest has to be read while it still exists.
            Systemaufrufe sys;
            sys.preadFehlerBei = n;
            r = KontenLaden('Z');
            ohneFehler = !sys.fehlerAusgeloest;
        }
        if (n <= saetze) {
            // Record n - 1 is there and cannot be read: an error, not the
            // end of the file; the rows before it stay.
            QCOMPARE(r, dmsFehlerLesen);
            QCOMPARE(DmsFehler, dmsFehlerLesen);
            // For n = 5 the rows "", 1, 10 and 1000 remain. The VAT records come last in the file,
            // so at n = 15 all 13 rows are there and min() stops the count at 13 instead of 14.
            QCOMPARE(nummern(), alle.mid(0, std::min(n - 1, int(alle.size()))));
            QCOMPARE(Kontentabelle.Anzahl, int32_t(nummern().size()));
        } else if (r == dmsOk) {
            // No fault, or one behind the last record: the whole table.
            QCOMPARE(nummern(), alle);
            QCOMPARE(Kontentabelle.MwstListe, mwst);
        } else {
            // A load that fails on a read after the last record must still report a read error.
            QCOMPARE(r, dmsFehlerLesen);
        }
    }
    QVERIFY(ohneFehler);
    // A load after the failed ones gives the full table again, so nothing of the errors may
    // persist.
    QCOMPARE(KontenLaden('Z'), dmsOk);
    QCOMPARE(nummern(), alle);
}

// Runs without an application object, so the tests cannot depend on an event loop.
QTEST_APPLESS_MAIN(TestKontentabelle)
#include "tst_kontentabelle.moc"
