// Opening and closing a client: the three files, the header check, the
// password, the width of the date keys, and the refusal of damaged files.
#include <QDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "Kernhilfen.h"
#include "Mandanthilfen.h"
#include "records/Kennwort.h"
#include "client/Mandant.h"

namespace {

// Set as the environment's key in initTestCase and passed to Verwuerfelt in
// altesPasswortWirdBeimSchreibenGehasht. Both must use the same value, or the old password field
// built there could not be matched.
const std::string schluessel = "Ab3-Cd4-Ef5";

// Holds only if the header and both main files are closed, so one file left open after a refused
// opening fails the test. The views 1 to 3 are not looked at.
bool allesZu() { return !ManDatei.Offen && !KtoDatei[KtoHaupt].Offen && !JouDatei[JouHaupt].Offen; }

}  // namespace

// The code under test works on globals: a test writes a client's files into its own folder, puts
// the header's path in Basisname, calls MandantOeffnen and then looks at ManPuffer, KtoDatei,
// JouDatei and Datumsbreite. Windows and message boxes are played by scripted objects that count
// or record what was asked.
class TestMandant : public QObject {
    Q_OBJECT

private:
    SkriptMandantfenster* fenster = nullptr;

private slots:
    // Runs once, before all tests. The last argument 1 replaces a key already set in the caller's
    // environment, so the result does not depend on the machine.
    void initTestCase() { ::setenv("FIBU_PASSWORT_SCHLUESSEL", schluessel.c_str(), 1); }
    // Qt Test calls this before each test function and again for each data row, so passwoerter,
    // abfragen and neuAngelegt start fresh every time.
    void init() { fenster = new SkriptMandantfenster; }
    // Also runs after a failed check, which leaves the test function early. A client still open is
    // closed here, so that it cannot leak into the next test, and this happens while the window
    // still exists.
    void cleanup()
    {
        MandantSchliessen();
        delete fenster;
    }

    void dateinamen_data();
    void dateinamen();
    void oeffnenOhnePasswort();
    void datumsbreite_data();
    void datumsbreite();
    void falschesFormat();
    void passwortHash_data();
    void passwortHash();
    void altesPasswortWirdBeimSchreibenGehasht();
    void fehlendesJournal();
    void fehlendeKontodatei();
    void fehlenderKopf();
    void beschaedigteDateien_data();
    void beschaedigteDateien();
    void gesperrterKopf();
    void langerPfad();
    void sichtenUndSchliessen();
    void anderenMandantOeffnen();
};

void TestMandant::dateinamen_data()
{
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("ma");
    QTest::addColumn<QString>("kt");
    QTest::addColumn<QString>("jo");
    QTest::newRow("mit Endung") << "/d/Firma.MA"
                                << "/d/Firma.MA"
                                << "/d/Firma.KT"
                                << "/d/Firma.JO";
    QTest::newRow("ohne Endung") << "/d/Firma"
                                 << "/d/Firma.MA"
                                 << "/d/Firma.KT"
                                 << "/d/Firma.JO";
    // The last dot belongs to the folder. Cutting there without regard to the slash would give
    // "/d.MA" instead of "/d.1/Firma.MA".
    QTest::newRow("Punkt im Ordner") << "/d.1/Firma"
                                     << "/d.1/Firma.MA"
                                     << "/d.1/Firma.KT"
                                     << "/d.1/Firma.JO";
    // A foreign extension is replaced, not kept with a second one behind it.
    QTest::newRow("andere Endung") << "/d/Firma.txt"
                                   << "/d/Firma.MA"
                                   << "/d/Firma.KT"
                                   << "/d/Firma.JO";
    // Only the part after the last dot is exchanged; "2024" stays in the name.
    QTest::newRow("zwei Punkte") << "/d/Firma.2024.MA"
                                 << "/d/Firma.2024.MA"
                                 << "/d/Firma.2024.KT"
                                 << "/d/Firma.2024.JO";
    // A wholly lower-case extension carries over to the sister files, which matters where file
    // names are case-sensitive.
    QTest::newRow("klein geschrieben") << "/d/firma.ma"
                                       << "/d/firma.ma"
                                       << "/d/firma.kt"
                                       << "/d/firma.jo";
    // "Ma" does not count as lower case: all three names get upper-case extensions, the header
    // included, while "firma" itself is left alone.
    QTest::newRow("gemischt") << "/d/firma.Ma"
                              << "/d/firma.MA"
                              << "/d/firma.KT"
                              << "/d/firma.JO";
    QTest::newRow("Laufwerk") << "C:Firma"
                              << "C:Firma.MA"
                              << "C:Firma.KT"
                              << "C:Firma.JO";
    // The backslash separates folders just as the slash does, so the dot in "a.b" is no extension.
    QTest::newRow("Rückstrich") << "a.b\\Firma"
                                << "a.b\\Firma.MA"
                                << "a.b\\Firma.KT"
                                << "a.b\\Firma.JO";
}

void TestMandant::dateinamen()
{
    QFETCH(QString, basis);
    QFETCH(QString, ma);
    QFETCH(QString, kt);
    QFETCH(QString, jo);
    QCOMPARE(QString::fromStdString(MandantDateiname(basis.toStdString(), "MA")), ma);
    QCOMPARE(QString::fromStdString(MandantDateiname(basis.toStdString(), "KT")), kt);
    QCOMPARE(QString::fromStdString(MandantDateiname(basis.toStdString(), "JO")), jo);
}

void TestMandant::oeffnenOhnePasswort()
{
    Testordner o;
    SkriptBoxen boxen;
    Basisname = MusterkundeBauen(o, "Kunde");
    QVERIFY(MandantOeffnen());
    QVERIFY(MandantOffen());
    QVERIFY(KtoDatei[KtoHaupt].Offen);
    QVERIFY(JouDatei[JouHaupt].Offen);
    // The account file carries 1 here; sichtenUndSchliessen checks that its views carry 1 too and
    // the journal's views 0.
    QCOMPARE(KtoDatei[KtoHaupt].Eindeutig, int16_t(1));
    // The sample client has no password unless a test sets one, so opening must not ask for any.
    QCOMPARE(fenster->abfragen, 0);
    QCOMPARE(boxen.Protokoll(), QString());
    QCOMPARE(tMandant::Lesen(ManPuffer).Name, std::string("Muster AG"));
    QCOMPARE(Datumsbreite, 8);
    QCOMPARE(DmsFehler, dmsOk);
    MandantSchliessen();
    QVERIFY(allesZu());
}

// The width comes from the first journal key: six characters give 6, and everything else tried
// here gives 8, including an empty journal and a key of five characters.
void TestMandant::datumsbreite_data()
{
    QTest::addColumn<QStringList>("schluessel");
    QTest::addColumn<int>("breite");
    QTest::newRow("leeres Journal") << QStringList() << 8;
    QTest::newRow("sechsstellig") << QStringList({"970315", "970401"}) << 6;
    QTest::newRow("achtstellig") << QStringList({"19970315"}) << 8;
    // A second key of another length changes nothing. "19970315" is first both in the list and in
    // text order, since '1' sorts before '9'.
    QTest::newRow("nur der erste zählt") << QStringList({"19970315", "970401"}) << 8;
    QTest::newRow("fünfstellig") << QStringList({"97031"}) << 8;
}

void TestMandant::datumsbreite()
{
    // This local list of journal keys hides the password key of the same name at the top of the
    // file.
    QFETCH(QStringList, schluessel);
    QFETCH(int, breite);
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    for (const QString& s : schluessel)
        k.journalSchluessel.push_back(s.toStdString());
    Basisname = MusterkundeBauen(o, "Kunde", k);
    QVERIFY(MandantOeffnen());
    QCOMPARE(Datumsbreite, breite);
    QCOMPARE(Datumsmuster, std::string(breite == 6 ? "yymmdd" : "yyyymmdd"));
}

void TestMandant::falschesFormat()
{
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    // Format 2 is refused here and format 1 in anderenMandantOeffnen, whereas the header
    // langerPfad writes by hand, with 3 at offset 2, opens.
    k.format = 2;
    Basisname = MusterkundeBauen(o, "Kunde", k);
    QVERIFY(!MandantOeffnen());
    QVERIFY(allesZu());
    QCOMPARE(boxen.Protokoll(), QStringLiteral("Fehler: Falsches Dateiformat!"));
}

void TestMandant::passwortHash_data()
{
    QTest::addColumn<QStringList>("eingaben");
    QTest::addColumn<bool>("offen");
    QTest::addColumn<int>("falsch");  // "Passwort falsch!" boxes
    QTest::newRow("richtig") << QStringList({"Geheim"}) << true << 0;
    // "geheim" counts as wrong because upper and lower case differ. The third try is still
    // accepted.
    QTest::newRow("zweimal falsch, dann richtig") << QStringList({"geheim", "x", "Geheim"}) << true << 2;
    // The right password stands fourth and must never be asked for: after three wrong ones the
    // opening fails.
    QTest::newRow("dreimal falsch") << QStringList({"a", "b", "c", "Geheim"}) << false << 3;
    // Cancelling ends the opening at once and shows no box, as it is not a wrong password.
    QTest::newRow("Abbruch") << QStringList({"<abbruch>"}) << false << 0;
    QTest::newRow("falsch, dann Abbruch") << QStringList({"a", "<abbruch>"}) << false << 1;
}

void TestMandant::passwortHash()
{
    QFETCH(QStringList, eingaben);
    QFETCH(bool, offen);
    QFETCH(int, falsch);
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    k.hashPasswort = "Geheim";
    Basisname = MusterkundeBauen(o, "Kunde", k);
    for (const QString& e : eingaben)
        fenster->passwoerter.push_back(e.toStdString());
    QCOMPARE(MandantOeffnen(), offen);
    QCOMPARE(MandantOffen(), offen);
    if (!offen)
        QVERIFY(allesZu());
    int boxenFalsch = 0;
    // Every box shown must be this one, so an unexpected further message fails the test instead of
    // being counted.
    for (const auto& b : boxen.gezeigt) {
        QCOMPARE(b, std::string("Fehler: Passwort falsch!"));
        ++boxenFalsch;
    }
    QCOMPARE(boxenFalsch, falsch);
    // A cancelled prompt counts as well: "a" and then a cancel make 2. The row with four entries
    // stops at 3.
    QCOMPARE(fenster->abfragen, std::min(3, int(eingaben.size())));
}

void TestMandant::altesPasswortWirdBeimSchreibenGehasht()
{
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    k.passwortfeld = Verwuerfelt("Zwoelf-Chars", schluessel);  // 12 characters: no zero byte
    k.journalSchluessel = {"970315"};
    Basisname = MusterkundeBauen(o, "Alt", k);
    // The first entry lacks only the last character, so a comparison that stopped at the end of
    // the shorter text would wrongly accept it.
    fenster->passwoerter = {"Zwoelf-Char", "Zwoelf-Chars"};
    QVERIFY(MandantOeffnen());
    QCOMPARE(boxen.Protokoll(), QStringLiteral("Fehler: Passwort falsch!"));

    // The next header write stores the hash; the field at 61 becomes zero.
    tMandant m = tMandant::Lesen(ManPuffer);
    // A changed number shows that the write stores the caller's record and does not merely convert
    // the password.
    m.Buchungsnummer = 5;
    QCOMPARE(MandantKopfSchreiben(m), dmsOk);
    MandantSchliessen();
    auto kopf = DateiLesen(ManDateiname);
    QCOMPARE(kopf.size(), size_t(240));
    // Bytes 61 to 72 are the twelve of the old field. The password filled all of them, so each
    // zero found here was put there by the write.
    for (size_t i = 61; i < 73; ++i)
        QCOMPARE(kopf[i], uint8_t(0));
    QCOMPARE(kopf[144], uint8_t(1));
    QCOMPARE(tMandant::Lesen(kopf.data()).Buchungsnummer, 5);

    // The same password must open the client again, now that the old field is empty and only the
    // hash can confirm it.
    fenster->passwoerter = {"Zwoelf-Chars"};
    QVERIFY(MandantOeffnen());
    // The count runs on over both openings: two prompts in the first and one in the second.
    QCOMPARE(fenster->abfragen, 3);
}

// An account file made afresh at opening holds the collective account, so
// that the next opening takes it.
void TestMandant::fehlendeKontodatei()
{
    Testordner o;
    Musterkunde k;
    k.ohneKonten = true;
    Basisname = MusterkundeBauen(o, "Kunde", k);
    SkriptBoxen boxen;
    boxen.antworten = {true};
    QVERIFY(MandantOeffnen());
    QCOMPARE(boxen.Protokoll(),
             QStringLiteral("JaNein: Datei neu eröffnen? (%1)").arg(QString::fromStdString(KtoDateiname)));
    QVERIFY(DateiLesen(KtoDateiname) == SammelkontoBytes());
    MandantSchliessen();
    QVERIFY(MandantOeffnen());
    // Still the one box from the first opening: the second found the account file and asked
    // nothing.
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
}

void TestMandant::fehlendesJournal()
{
    Testordner o;
    Musterkunde k;
    k.ohneJournal = true;
    Basisname = MusterkundeBauen(o, "Kunde", k);
    {
        // Each block has its own boxes, so the second starts with an empty record and its own
        // answer.
        SkriptBoxen boxen;
        boxen.antworten = {false};
        QVERIFY(!MandantOeffnen());
        QVERIFY(allesZu());
        QCOMPARE(boxen.Protokoll(),
                 QStringLiteral("JaNein: Datei neu eröffnen? (%1)").arg(QString::fromStdString(JouDateiname)));
        // After a No the missing journal must not have been created.
        QVERIFY(!QFile::exists(QString::fromStdString(JouDateiname)));
    }
    {
        SkriptBoxen boxen;
        boxen.antworten = {true};
        QVERIFY(MandantOeffnen());
        QCOMPARE(Datumsbreite, 8);
        // Unlike a new account file, which begins with the collective account, a new journal is
        // empty; its date width is therefore 8.
        QCOMPARE(DateiLesen(JouDateiname).size(), size_t(0));
        QCOMPARE(boxen.gezeigt.size(), size_t(1));
    }
}

void TestMandant::fehlenderKopf()
{
    Testordner o;
    SkriptBoxen boxen;
    // Only a path is formed here; no file exists in the folder.
    Basisname = o.datei("Neu.MA");
    QVERIFY(!MandantOeffnen());
    // With a window set, a missing header leads to its offer to create a client. The scripted
    // window creates none, so opening still fails.
    QCOMPARE(fenster->neuAngelegt, 1);
    QVERIFY(allesZu());
    QVERIFY(QDir(o.dir.path()).entryList(QDir::Files).isEmpty());

    // Without windows the user is told, and nothing is created either.
    MandantFensterSetzen(nullptr);
    QVERIFY(!MandantOeffnen());
    // The record covers both attempts, so one box also proves that the first attempt, with a
    // window, showed none.
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY(boxen.gezeigt[0].find("existiert nicht") != std::string::npos);
    QVERIFY(boxen.gezeigt[0].find(o.datei("Neu.MA")) != std::string::npos);
    QVERIFY(QDir(o.dir.path()).entryList(QDir::Files).isEmpty());
    MandantFensterSetzen(fenster);
}

void TestMandant::beschaedigteDateien_data()
{
    QTest::addColumn<QString>("datei");  // the file damaged: MA, KT or JO
    QTest::addColumn<int>("groesse");    // its new size; -1: a directory
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Kopf zu kurz") << "MA" << 100 << "kein Vielfaches";
    QTest::newRow("Kopf zu lang") << "MA" << 241 << "kein Vielfaches";
    QTest::newRow("Kopf ist Verzeichnis") << "MA" << -1 << "ist ein Verzeichnis";
    QTest::newRow("Kontodatei angeschnitten") << "KT" << 191 << "kein Vielfaches";
    // 349 bytes: two whole records of 172 and five bytes of a third. The three keys given in
    // beschaedigteDateien make the journal long enough to be cut there.
    QTest::newRow("Journal angeschnitten") << "JO" << 172 * 2 + 5 << "kein Vielfaches";
    QTest::newRow("Journal ist Verzeichnis") << "JO" << -1 << "ist ein Verzeichnis";
}

void TestMandant::beschaedigteDateien()
{
    QFETCH(QString, datei);
    QFETCH(int, groesse);
    QFETCH(QString, meldung);
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    k.journalSchluessel = {"19970101", "19970102", "19970103"};
    Basisname = MusterkundeBauen(o, "Kunde", k);
    const std::string pfad = o.datei("Kunde." + datei.toStdString());
    if (groesse < 0) {
        // The file has to go first, since a directory cannot be made under a name already taken.
        QFile::remove(QString::fromStdString(pfad));
        QVERIFY(QDir().mkdir(QString::fromStdString(pfad)));
    } else {
        auto inhalt = DateiLesen(pfad);
        // The fill byte is used only where the file grows, as when the header goes from 240 to 241
        // bytes; otherwise this cuts the end off.
        inhalt.resize(size_t(groesse), 0x41);
        DateiSchreiben(pfad, inhalt);
    }
    // Taken after the damage, so the comparison at the end shows that the refused opening neither
    // repaired nor extended a file.
    std::vector<std::vector<uint8_t>> vorher;
    for (const char* e : {"MA", "KT", "JO"})
        vorher.push_back(DateiLesen(o.datei(std::string("Kunde.") + e)));

    QVERIFY(!MandantOeffnen());
    QVERIFY(allesZu());
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY2(boxen.gezeigt[0].find(meldung.toStdString()) != std::string::npos, boxen.gezeigt[0].c_str());
    QVERIFY2(boxen.gezeigt[0].find(pfad) != std::string::npos, boxen.gezeigt[0].c_str());
    QCOMPARE(boxen.ohneAntwort, 0);
    // Nothing was written to any of the files.
    int i = 0;
    for (const char* e : {"MA", "KT", "JO"})
        QCOMPARE(DateiLesen(o.datei(std::string("Kunde.") + e)), vorher[size_t(i++)]);
}

void TestMandant::gesperrterKopf()
{
    Testordner o;
    SkriptBoxen boxen;
    Basisname = MusterkundeBauen(o, "Kunde");
    Systemaufrufe sys;
    // While sys lives, opening this one path is refused, which imitates missing rights without
    // changing the file's mode.
    sys.openVerweigert = o.datei("Kunde.MA");
    QVERIFY(!MandantOeffnen());
    QVERIFY(allesZu());
    QCOMPARE(boxen.gezeigt.size(), size_t(1));
    QVERIFY(boxen.gezeigt[0].find(o.datei("Kunde.MA")) != std::string::npos);

    // A locked account file: found before anything is opened, when the
    // files are tried for writing, and named.
    boxen.gezeigt.clear();
    sys.openVerweigert = o.datei("Kunde.KT");
    QVERIFY(!MandantOeffnen());
    QVERIFY(allesZu());
    QCOMPARE(boxen.Protokoll(),
             QString::fromStdString("Fehler: Die Datei \"" + o.datei("Kunde.KT") +
                                    "\" kann nicht zum Lesen und Schreiben geöffnet werden "
                                    "(schreibgeschützt oder keine Berechtigung)."));
}

void TestMandant::langerPfad()
{
    Testordner o;
    SkriptBoxen boxen;
    QString ordner = o.dir.path();
    // Each part adds 51 characters, slash included, so six make 306 and pass the 300 checked below
    // whatever the temporary folder is called.
    for (int i = 0; i < 6; ++i)
        ordner += QStringLiteral("/ein-recht-langer-ordnername-fuer-die-buchhaltung-%1").arg(i);
    QVERIFY(QDir().mkpath(ordner));
    QVERIFY(ordner.size() > 300);
    Testordner dummy;
    QString basis = ordner + QStringLiteral("/Kunde");
    Bytes kopf(240);
    // The smallest header that opens: 3 at offset 2 and the name at offset 4, all else as Bytes
    // leaves it.
    kopf.i16(2, 3).text(4, "Lang");
    DateiSchreiben((basis + ".MA").toStdString(), kopf.b);
    DateiSchreiben((basis + ".KT").toStdString(), SammelkontoBytes());
    DateiSchreiben((basis + ".JO").toStdString(), {});
    Basisname = (basis + ".MA").toStdString();
    QVERIFY(MandantOeffnen());
    // The full name must come back, so a buffer of fixed length that cut the path would show here.
    QCOMPARE(QString::fromStdString(ManDateiname), basis + ".MA");
    QCOMPARE(tMandant::Lesen(ManPuffer).Name, std::string("Lang"));
}

void TestMandant::sichtenUndSchliessen()
{
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde k;
    k.journalSchluessel = {"19970101", "19970202"};
    Basisname = MusterkundeBauen(o, "Kunde", k);
    QVERIFY(MandantOeffnen());
    // The views 1 to 3 share the main channel's open file, but each has its own buffer and, as the
    // moves below show, its own position.
    for (int i = 1; i < 4; ++i) {
        QVERIFY(KtoDatei[i].Offen);
        QVERIFY(JouDatei[i].Offen);
        QCOMPARE(KtoDatei[i].Puffer, KtoPuffer[i]);
        QCOMPARE(JouDatei[i].Puffer, JouPuffer[i]);
        QCOMPARE(KtoDatei[i].Datei, KtoDatei[KtoHaupt].Datei);
        QCOMPARE(JouDatei[i].Eindeutig, int16_t(0));
        QCOMPARE(KtoDatei[i].Eindeutig, int16_t(1));
    }
    QCOMPARE(Dms(dmsLetzter, JouDatei[JouListe]), dmsOk);
    QCOMPARE(satz::leseText(JouPuffer[JouListe], 12), std::string("19970202"));
    QCOMPARE(Dms(dmsErster, JouDatei[JouMwst]), dmsOk);
    QCOMPARE(satz::leseText(JouPuffer[JouMwst], 12), std::string("19970101"));
    // Moving the other view to the first record must leave this one's buffer on the last.
    QCOMPARE(satz::leseText(JouPuffer[JouListe], 12), std::string("19970202"));

    MandantSchliessen();
    QVERIFY(allesZu());
    QCOMPARE(Dms(dmsErster, JouDatei[JouListe]), dmsFehlerLesen);  // the views are dead with the file
    MandantSchliessen();                                           // closing twice does no harm
    QVERIFY(allesZu());
}

void TestMandant::anderenMandantOeffnen()
{
    Testordner o;
    SkriptBoxen boxen;
    Musterkunde a;
    // A six-digit key sets the width to 6, so that the 8 expected for C below proves nothing of A
    // is left over.
    a.journalSchluessel = {"970101"};
    Basisname = MusterkundeBauen(o, "A", a);
    QVERIFY(MandantOeffnen());
    QCOMPARE(Datumsbreite, 6);
    Musterkunde b;
    b.format = 1;
    Basisname = MusterkundeBauen(o, "B", b);
    QVERIFY(!MandantOeffnen());  // A is closed first, B refused
    QVERIFY(allesZu());
    Basisname = MusterkundeBauen(o, "C");
    QVERIFY(MandantOeffnen());
    QCOMPARE(Datumsbreite, 8);
    QCOMPARE(QString::fromStdString(KtoDateiname), QString::fromStdString(o.datei("C.KT")));
}

// Runs the tests without an application object, which suffices because no real window is opened.
QTEST_APPLESS_MAIN(TestMandant)
#include "tst_mandant.moc"
