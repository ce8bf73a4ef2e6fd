// The rules of the file operation dialog, without a window: its caption,
// which operations need a client, the presets per operation code, and the
// checks of OK in their order, with the same file under other names.
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include "Kernhilfen.h"
#include "exchange/Dateioperation.h"

// Feeds operation codes and file names to the functions behind the dialog and compares titles,
// presets and check results with tables. Titles and presets are worked out from strings alone, so
// their paths need not exist. The checks of OK need real files: each row builds its own folder
// with symbolic and hard links, makes it the working folder for the call and then goes back to the
// previous one.
class TestDateioperation : public QObject {
    Q_OBJECT

private slots:
    void titel_data();
    void titel();
    void vorgaben_data();
    void vorgaben();
    void pruefen_data();
    void pruefen();
};

// The caption is the menu text without the "&" of the shortcut and without the dots at the end.
// KI, KS, KV, MB and EX need an open client, MK and MR do not.
void TestDateioperation::titel_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("mandant");  // needs an open client
    QTest::newRow("KI") << "&Konten importieren..."
                        << "Konten importieren"
                        << "KI" << true;
    // The "&" may stand inside a word; removing it must join the two halves again.
    QTest::newRow("KS") << "Kontens&aldo übernehmen..."
                        << "Kontensaldo übernehmen"
                        << "KS" << true;
    QTest::newRow("KV") << "&Vorjahressaldo übertragen..."
                        << "Vorjahressaldo übertragen"
                        << "KV" << true;
    QTest::newRow("MK") << "&Mandant kopieren..."
                        << "Mandant kopieren"
                        << "MK" << false;
    QTest::newRow("MB") << "Mandant &sichern..."
                        << "Mandant sichern"
                        << "MB" << true;
    QTest::newRow("MR") << "Mandant &zurückladen..."
                        << "Mandant zurückladen"
                        << "MR" << false;
    // A menu text without dots at the end loses the "&" only.
    QTest::newRow("EX") << "E&xport"
                        << "Export"
                        << "EX" << true;
}

void TestDateioperation::titel()
{
    QFETCH(QString, menu);
    QFETCH(QString, titel);
    QFETCH(QString, code);
    QFETCH(bool, mandant);
    // The strings go over as UTF-8, so umlauts take two bytes and must come through the removal
    // unharmed.
    QCOMPARE(QString::fromStdString(DateiwahlTitel(menu.toStdString())), titel);
    QCOMPARE(DateioperationBrauchtMandant(code.toStdString()), mandant);
}

// Each code runs with a client open; MK and MR, which can do without one, also run with none.
void TestDateioperation::vorgaben_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("mandant");  // the client's header file
    QTest::addColumn<QString>("quelle");
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<QString>("waehlbar");  // source and target changeable: "QZ", "Q", "Z"
    QTest::addColumn<bool>("felder");       // the export options shown
    QTest::addColumn<QString>("dialoge");   // filter index and extension of the open and the save dialog
    const QString ma = QStringLiteral("/b/Firma.MA"), kt = QStringLiteral("/b/Firma.KT");
    // The accounts go into the open client, so the target is its accounts file and cannot be
    // changed. The source starts empty and must be chosen.
    QTest::newRow("KI") << "KI" << ma << "" << kt << "Q" << false << "2 KT, 2 KT";
    QTest::newRow("KS") << "KS" << ma << "" << kt << "Q" << false << "2 KT, 2 KT";
    QTest::newRow("KV") << "KV" << ma << "" << kt << "Q" << false << "2 KT, 2 KT";
    // The open client is only a suggestion for the source here; another one may be chosen.
    QTest::newRow("MK") << "MK" << ma << ma << ""
                        << "QZ" << false << "1 MA, 1 MA";
    // With no client open there is nothing to suggest, so both names start empty.
    QTest::newRow("MK ohne Mandant") << "MK"
                                     << ""
                                     << ""
                                     << ""
                                     << "QZ" << false << "1 MA, 1 MA";
    // Unlike MK, the source is fixed to the open client and only the target can be chosen.
    QTest::newRow("MB") << "MB" << ma << ma << ""
                        << "Z" << false << "1 MA, 1 MA";
    // The reverse of a backup: the open client is suggested as the target, and both names can be
    // changed.
    QTest::newRow("MR") << "MR" << ma << "" << ma << "QZ" << false << "1 MA, 1 MA";
    QTest::newRow("MR ohne Mandant") << "MR"
                                     << ""
                                     << ""
                                     << ""
                                     << "QZ" << false << "1 MA, 1 MA";
    // The only code with export options, and the only one whose two dialogs differ: accounts files
    // for opening, text files for saving.
    QTest::newRow("EX") << "EX" << ma << kt << ""
                        << "Z" << true << "2 KT, 4 TXT";
}

void TestDateioperation::vorgaben()
{
    QFETCH(QString, code);
    QFETCH(QString, mandant);
    QFETCH(QString, quelle);
    QFETCH(QString, ziel);
    QFETCH(QString, waehlbar);
    QFETCH(bool, felder);
    QFETCH(QString, dialoge);
    // The accounts file belongs to the client, so its name is empty too when no client is open.
    const std::string kt = mandant.isEmpty() ? std::string() : "/b/Firma.KT";
    const tDateiwahlVorgaben v = DateiwahlVorgaben(code.toStdString(), mandant.toStdString(), kt);
    QCOMPARE(QString::fromStdString(v.Quelle), quelle);
    QCOMPARE(QString::fromStdString(v.Ziel), ziel);
    // Joins the two flags into one text, source first, so that a failed row shows both at once.
    QCOMPARE(QString(v.QuelleWaehlbar ? "Q" : "") + (v.ZielWaehlbar ? "Z" : ""), waehlbar);
    QCOMPARE(v.Exportfelder, felder);
    QCOMPARE(QStringLiteral("%1 %2, %3 %4")
                 .arg(v.OeffnenFilter)
                 .arg(QString::fromStdString(v.OeffnenEndung))
                 .arg(v.SpeichernFilter)
                 .arg(QString::fromStdString(v.SpeichernEndung)),
             dialoge);
    // The filter index counts from 1, the table from 0. An index of 0 would read in front of the
    // table, so each preset must be at least 1.
    QCOMPARE(QString::fromLatin1(DateiwahlFilter[v.OeffnenFilter - 1].Endung), QString::fromStdString(v.OeffnenEndung));
}

void TestDateioperation::pruefen_data()
{
    // Names are in the test's folder, which is the working folder too; a
    // name beginning with "./" stays relative.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quelle");
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<QString>("ergebnis");  // "Ok", or "Fehler: ..." / "Frage: ..."; %1 the source path

    const QString gleich = QStringLiteral("Fehler: Quell- und Zieldatei sind gleich");
    // An empty name is reported before any file is looked at.
    QTest::newRow("keine Quelle") << "KI"
                                  << ""
                                  << "b.KT"
                                  << "Fehler: Keine Quelldatei ausgewählt";
    QTest::newRow("kein Ziel") << "KI"
                               << "a.KT"
                               << ""
                               << "Fehler: Keine Zieldatei ausgewählt";
    // With both names missing the source is reported, as it is checked first.
    QTest::newRow("beides fehlt") << "MK"
                                  << ""
                                  << ""
                                  << "Fehler: Keine Quelldatei ausgewählt";
    QTest::newRow("gleicher Name") << "KS"
                                   << "a.KT"
                                   << "a.KT" << gleich;
    // The comparison of the names comes before the search for the source: the missing file is
    // reported as the same file, not as missing.
    QTest::newRow("gleicher Name, die Datei fehlt") << "KI"
                                                    << "fehlt.KT"
                                                    << "fehlt.KT" << gleich;
    // The names differ, but the link leads to the target, so it must be followed before comparing.
    QTest::newRow("symbolischer Link") << "KI"
                                       << "link.KT"
                                       << "a.KT" << gleich;
    // A hard link is a name of its own with nothing to follow. Comparing resolved paths would miss
    // it; only the identity of the file shows that both are one.
    QTest::newRow("harter Link") << "KV"
                                 << "hart.KT"
                                 << "a.KT" << gleich;
    // The source stays relative and the target is absolute, so the two match only after the
    // working folder is taken into account.
    QTest::newRow("relativer Pfad") << "KI"
                                    << "./a.KT"
                                    << "a.KT" << gleich;
    QTest::newRow("Umweg über den Ordner") << "KI"
                                           << "sub/../a.KT"
                                           << "a.KT" << gleich;
    // The target is the link this time, so both sides must be resolved and not the source alone.
    QTest::newRow("Export in die Kontendatei") << "EX"
                                               << "a.KT"
                                               << "link.KT" << gleich;
    // A client is a group of files with one base name. "kunde.txt" stands for the same group as
    // "kunde.MA", although no file of that name exists.
    QTest::newRow("Mandant auf sich selbst, andere Endung") << "MK"
                                                            << "kunde.MA"
                                                            << "kunde.txt" << gleich;
    // The two header files differ, but zwilling.KT is a link to kunde.KT. One shared file of the
    // group is enough for the error.
    QTest::newRow("Mandant: Kontendatei als Link") << "MK"
                                                   << "kunde.MA"
                                                   << "zwilling.MA" << gleich;
    // Here only the journal is shared, by a hard link, so each file of the group has to be
    // compared by identity.
    QTest::newRow("Mandant: Journal als harter Link") << "MB"
                                                      << "kunde.MA"
                                                      << "drilling.MA" << gleich;
    // The same base name in another folder is another client. It exists already, so the answer is
    // the question and not the error.
    QTest::newRow("Mandant: gleicher Name im Unterordner") << "MB"
                                                           << "kunde.MA"
                                                           << "sub/kunde.MA"
                                                           << "Frage: Ziel-Datei bereits vorhanden, überschreiben?";
    // Names that differ in case are different files. The row needs a file system that keeps b.KT
    // and B.KT apart.
    QTest::newRow("Gross und klein, Konten") << "KI"
                                             << "b.KT"
                                             << "B.KT"
                                             << "Ok";
    // KUNDE.MA does not exist, so there is neither an error nor a question about overwriting.
    QTest::newRow("Gross und klein, Mandant") << "MK"
                                              << "kunde.MA"
                                              << "KUNDE.MA"
                                              << "Ok";
    // The %1 is replaced by the full path of the source, since the folder is a new one for each
    // row.
    QTest::newRow("Quelle fehlt, Konten") << "KS"
                                          << "fehlt.KT"
                                          << "a.KT"
                                          << "Fehler: Datei %1 nicht vorhanden";
    // For this client operation a missing source is not reported by the check, unlike for the
    // accounts above.
    QTest::newRow("Quelle fehlt, Mandant") << "MR"
                                           << "fehlt.MA"
                                           << "neu.MA"
                                           << "Ok";
    // No question here: for KI an existing target is the normal case, as the client's accounts
    // file is preset.
    QTest::newRow("Ziel vorhanden, Konten") << "KI"
                                            << "b.KT"
                                            << "a.KT"
                                            << "Ok";
    // A client operation would replace the existing client, so the user is asked first.
    QTest::newRow("Ziel vorhanden, Mandant") << "MK"
                                             << "kunde.MA"
                                             << "alt.MA"
                                             << "Frage: Ziel-Datei bereits vorhanden, überschreiben?";
    // Export asks like the client operations, although its source is an accounts file.
    QTest::newRow("Ziel vorhanden, Export") << "EX"
                                            << "a.KT"
                                            << "liste.TXT"
                                            << "Frage: Ziel-Datei bereits vorhanden, überschreiben?";
    QTest::newRow("Ziel neu, Export") << "EX"
                                      << "a.KT"
                                      << "neu.TXT"
                                      << "Ok";
    QTest::newRow("Ziel neu, Mandant") << "MK"
                                       << "kunde.MA"
                                       << "neu.MA"
                                       << "Ok";
}

// Builds the files, runs the check in their folder and turns the result into one text to compare.
void TestDateioperation::pruefen()
{
    QFETCH(QString, code);
    QFETCH(QString, quelle);
    QFETCH(QString, ziel);
    QFETCH(QString, ergebnis);

    Testordner o;
    // The names of the links are left out on purpose: creating a link fails if its name already
    // exists.
    for (const char* name : {"a.KT", "b.KT", "B.KT", "kunde.MA", "kunde.KT", "kunde.JO", "alt.MA", "liste.TXT",
                             "zwilling.MA", "zwilling.JO", "drilling.MA", "drilling.KT", "sub/kunde.MA"}) {
        // The subfolder must exist before its file is written. Repeating the call does no harm, as
        // mkpath succeeds for an existing folder.
        QDir().mkpath(o.pfad(QStringLiteral("sub")));
        DateiSchreiben(o.datei(name), {uint8_t(name[0])});
    }
    // The first name is the existing file, the second the link to create; ::link below has the
    // same order.
    QVERIFY(QFile::link(o.pfad("a.KT"), o.pfad("link.KT")));
    // Returns 0 on success. A hard link needs its file to exist, so it comes after the loop.
    QCOMPARE(::link(o.datei("a.KT").c_str(), o.datei("hart.KT").c_str()), 0);
    QVERIFY(QFile::link(o.pfad("kunde.KT"), o.pfad("zwilling.KT")));
    QCOMPARE(::link(o.datei("kunde.JO").c_str(), o.datei("drilling.JO").c_str()), 0);
    const QString vorher = QDir::currentPath();
    // From here on relative names mean the files of this row. The working folder belongs to the
    // whole process, hence the saved path.
    QVERIFY(QDir::setCurrent(o.dir.path()));

    // Empty names must stay empty, or a missing choice would turn into the path of the folder.
    // Names with "./" stay relative for the row that tests just that.
    auto pfad = [&o](const QString& n) {
        return n.isEmpty() || n.startsWith(QLatin1String("./")) ? n.toStdString() : o.datei(n.toStdString());
    };
    const std::string q = pfad(quelle);
    const tDateiwahlPruefung p = DateiwahlPruefen(code.toStdString(), q, pfad(ziel));
    // Goes back before the comparison, because a failing QCOMPARE leaves the method at once and
    // the next row would start in the wrong folder.
    QDir::setCurrent(vorher);
    // Anything other than Ok and Fehler is shown as a question. The text is added for Ok too, so
    // it must be empty there.
    const QString art = p.Ergebnis == tDateiwahlPruefung::Ok ? QStringLiteral("Ok")
        : p.Ergebnis == tDateiwahlPruefung::Fehler           ? QStringLiteral("Fehler: ")
                                                             : QStringLiteral("Frage: ");
    // Rows without %1 keep their text; Qt then merely prints a warning about the missing place
    // marker.
    QCOMPARE(art + QString::fromStdString(p.Text), ergebnis.arg(QString::fromStdString(q)));
}

// Creates a core application without a display, so the test also runs where no window system is
// available.
QTEST_GUILESS_MAIN(TestDateioperation)
#include "tst_dateioperation.moc"
