// The text list editor and its file: the file in Windows-1252 with CR LF,
// inserting, changing and deleting lines, saving, Abbruch with and without
// changes, a file that cannot be written, and the user's data folder.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include "Testhilfen.h"
#include "masterdata/Textdatei.h"
#include "masterdata/Textlist.h"
#include "plattform/Felder.h"
#include "plattform/Texte.h"

namespace {

// Each char becomes one byte unchanged, so a literal with Windows-1252 escapes can be compared
// with what DateiLesen returns: "\xfc" gives 0xFC, not the two bytes of UTF-8.
std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Types a text into the edit field and presses a button, as the user does
// (tippen: key by key, characters beyond ASCII such as "ü" and "€" too).
void eingeben(TTextListe* d, const QString& text, QPushButton* knopf)
{
    // Choosing a line or a refused text leaves the field filled; without clearing, the typed keys
    // would be added to that text.
    d->edText->clear();
    tippen(d->edText, text);
    QTest::mouseClick(knopf, Qt::LeftButton);
}

// Chooses a line by a real mouse click, so the dialog reacts as it does for the user. The text
// must match exactly one line. A failed check leaves only this helper; the calling lambda goes on.
void waehlen(TTextListe* d, const QString& zeile)
{
    const QList<QListWidgetItem*> treffer = d->Liste->findItems(zeile, Qt::MatchExactly);
    QVERIFY2(treffer.size() == 1, qPrintable(zeile));
    // visualItemRect counts in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget itself.
    QTest::mouseClick(d->Liste->viewport(), Qt::LeftButton, Qt::NoModifier,
                      d->Liste->visualItemRect(treffer.constFirst()).center());
}

// Already in the list's sort order: the rows that expect "nothing changed" compare the dialog's
// lines directly with it. Each test passes a copy, because Bearbeiten writes its result into the
// list it is given.
const QStringList vorgabe = {"Miete", "Porto", "Zinsen"};

}  // namespace

// The dialog tests share one pattern: imDialog registers a lambda first, then Bearbeiten opens the
// modal dialog and blocks while the lambda works in it. The lambda therefore has to close the
// dialog on its way out, and it copies what it saw into locals that are compared after Bearbeiten
// has returned.
class TestTextliste : public QObject, private Testplatz {
    Q_OBJECT

private:
    // Lives for the whole run, unlike the folder behind ordner, which init sets up for each test.
    // Deleting the object removes the directory with its contents.
    QTemporaryDir* heim = nullptr;

    // An absolute path, so the dialog writes exactly there; benutzerordner passes a bare name
    // instead and ends up in the user's data folder.
    QString dateiImOrdner() const { return ordner->pfad(QStringLiteral("Vorgtext.txt")); }

private slots:
    void initTestCase()
    {
        // The user's folders of this run lie in a folder of its own.
        heim = new QTemporaryDir;
        // An invalid temporary directory has an empty path, and startsWith accepts an empty prefix
        // for any string, so the location check below would then prove nothing.
        QVERIFY(heim->isValid());
        // HOME alone is not enough on Linux, where XDG_DATA_HOME takes precedence over it; test
        // mode ignores that variable and builds the path from the home directory.
        qputenv("HOME", QFile::encodeName(heim->path()));
        QStandardPaths::setTestModeEnabled(true);
        // benutzerordner deletes this location recursively. If it lay outside the temporary home,
        // the test would wipe the real data of whoever runs it, so the run stops here.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(heim->path()));
        Textliste();
    }
    void cleanupTestCase() { delete heim; }
    void init() { anlegen(); }
    void cleanup() { abbauen(); }

    void dateiSchreiben();
    void dateiLesen_data();
    void dateiLesen();
    void aufbau();
    void einfuegen_data();
    void einfuegen();
    void zeichenOhneAnsiByte();
    void listeKlick();
    void aendern_data();
    void aendern();
    void loeschen();
    void speichern();
    void abbruch_data();
    void abbruch();
    void nichtSchreibbar();
    void benutzerordner();
};

void TestTextliste::dateiSchreiben()
{
    // The literals below are split after \xdf because a hex escape takes every hex digit that
    // follows: "\xdfe" would be read as one number too large for a char.
    const std::string pfad = ordner->datei("Vorgtext.txt");
    QVERIFY(TextdateiSchreiben(pfad,
                               {"Gr\xfc\xdf"
                                "e",
                                "\x80 5 Porto", ""}));
    // Every line is closed by CR LF, the last one too, and an empty line is nothing but its CR LF:
    // 5 + 2, 9 + 2 and 0 + 2 bytes make 20.
    QCOMPARE(DateiLesen(pfad),
             bytes("Gr\xfc\xdf"
                   "e\r\n\x80 5 Porto\r\n\r\n"));
    // The empty last line survives the round trip, since the reader takes a final CR LF as the end
    // of a line and not as the start of another.
    QCOMPARE(TextdateiLesen(pfad),
             (std::vector<std::string>{"Gr\xfc\xdf"
                                       "e",
                                       "\x80 5 Porto", ""}));
    // Writing replaces the file; no lines: an empty file.
    QVERIFY(TextdateiSchreiben(pfad, {}));
    QCOMPARE(DateiLesen(pfad), std::vector<uint8_t>());
    // The folder "fehlt" does not exist, and writing to a path inside it reports failure.
    QVERIFY(!TextdateiSchreiben(ordner->datei("fehlt/Vorgtext.txt"), {"x"}));
}

void TestTextliste::dateiLesen_data()
{
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QStringList>("zeilen");
    QTest::newRow("CR LF") << QByteArray("Miete\r\nPorto\r\n") << QStringList({"Miete", "Porto"});
    // What follows the last LF still counts as a line; after a closing LF nothing follows, so no
    // empty line is added.
    QTest::newRow("letzte Zeile ohne Ende") << QByteArray("Miete\r\nPorto") << QStringList({"Miete", "Porto"});
    QTest::newRow("nur LF") << QByteArray("Miete\nPorto\n") << QStringList({"Miete", "Porto"});
    QTest::newRow("leere Zeile dazwischen")
        << QByteArray("Miete\r\n\r\nPorto\r\n") << QStringList({"Miete", "", "Porto"});
    // Only a CR directly before the LF belongs to the line end.
    QTest::newRow("CR mitten in der Zeile bleibt") << QByteArray("a\rb\r\n") << QStringList({"a\rb"});
    // No bytes mean no lines, not one empty line.
    QTest::newRow("leere Datei") << QByteArray() << QStringList();
}

void TestTextliste::dateiLesen()
{
    QFETCH(QByteArray, inhalt);
    QFETCH(QStringList, zeilen);
    const std::string pfad = ordner->datei("t.txt");
    DateiSchreiben(pfad, std::vector<uint8_t>(inhalt.begin(), inhalt.end()));
    QStringList gelesen;
    // fromStdString decodes UTF-8, which is enough here because the rows hold only ASCII;
    // speichern needs AnsiText for its umlauts.
    for (const std::string& z : TextdateiLesen(pfad))
        gelesen << QString::fromStdString(z);
    QCOMPARE(gelesen, zeilen);
    // A missing file reads like an empty one, without an error.
    QVERIFY(TextdateiLesen(ordner->datei("fehlt.txt")).empty());
}

void TestTextliste::aufbau()
{
    TTextListe& d = Textliste();
    QCOMPARE(d.GroupBox1->title(), QStringLiteral("Text eingeben:"));
    QCOMPARE(d.btEinfuegen->text(), QStringLiteral("&Einfügen"));
    QCOMPARE(d.btnAendern->text(), QStringLiteral("&Aendern"));
    QCOMPARE(d.btDelete->text(), QStringLiteral("&Löschen"));
    QCOMPARE(d.OKBtn->text(), QStringLiteral("&Speichern"));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("Abbruch"));
    // The default button is what Enter in the edit field presses; einfuegen relies on it for its
    // Enter rows.
    QVERIFY(d.btEinfuegen->isDefault());
    QVERIFY(d.Liste->isSortingEnabled());

    // Caption, maximum length and focus come from the caller on show.
    QString titel;
    int laenge = 0;
    bool fokus = false;
    QString getippt;
    imDialog<TTextListe>([&](TTextListe* t) {
        titel = t->windowTitle();
        laenge = Tipplaenge(t->edText);
        fokus = QApplication::focusWidget() == t->edText;
        // The keys go to whatever widget has the focus, which shows that the user can type without
        // clicking first. Of the 50 characters 42 arrive, the length given to Bearbeiten.
        QTest::keyClicks(QApplication::focusWidget(), QString(50, QLatin1Char('x')));
        getippt = t->edText->text();
        t->CancelBtn->click();
    });
    QStringList zeilen = vorgabe;
    QVERIFY(!d.Bearbeiten(QStringLiteral("Vorgabetext erfassen"), dateiImOrdner(), 42, zeilen));
    QCOMPARE(titel, QStringLiteral("Vorgabetext erfassen"));
    QCOMPARE(laenge, 42);
    QVERIFY(fokus);
    QCOMPARE(getippt, QString(42, QLatin1Char('x')));
    QCOMPARE(zeilen, vorgabe);
}

void TestTextliste::einfuegen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mitEnter");
    QTest::addColumn<QStringList>("danach");
    QTest::addColumn<bool>("geaendert");
    QTest::newRow("neuer Text, sortiert")
        << "Bank" << false << QStringList({"Bank", "Miete", "Porto", "Zinsen"}) << true;
    QTest::newRow("Enter fügt ein") << "Reise" << true << QStringList({"Miete", "Porto", "Reise", "Zinsen"}) << true;
    // By code point "Ü" (U+00DC) would come after "Zinsen"; the list has to compare by language
    // rules, which place it with the U.
    QTest::newRow("Umlaut beim Grundbuchstaben")
        << "Überweisung" << false << QStringList({"Miete", "Porto", "Überweisung", "Zinsen"}) << true;
    // Likewise "n" has a higher code than "Z", so a plain comparison would put this line last.
    QTest::newRow("Kleinschreibung zwischen den anderen")
        << "nebenkosten" << false << QStringList({"Miete", "nebenkosten", "Porto", "Zinsen"}) << true;
    // A duplicate is dropped without a message: the list and Geaendert stay as they are, but the
    // field is emptied all the same.
    QTest::newRow("schon vorhanden: nichts") << "Porto" << false << vorgabe << false;
    QTest::newRow("leer: nichts") << "" << true << vorgabe << false;
}

void TestTextliste::einfuegen()
{
    QFETCH(QString, text);
    QFETCH(bool, mitEnter);
    QFETCH(QStringList, danach);
    QFETCH(bool, geaendert);
    // A start value the dialog never produces: if the lambda did not run, the comparison with the
    // empty string would fail instead of passing by accident.
    QString feld = QStringLiteral("?");
    bool fokus = false, markiert = false;
    QStringList liste;
    imDialog<TTextListe>([&](TTextListe* d) {
        tippen(d->edText, text);
        if (mitEnter)
            QTest::keyClick(d->edText, Qt::Key_Return);
        else
            QTest::mouseClick(d->btEinfuegen, Qt::LeftButton);
        feld = d->edText->text();
        fokus = QApplication::focusWidget() == d->edText;
        markiert = d->Geaendert;
        liste = d->Zeilen();
        // Escape takes the same way out as Abbruch. No answer is queued for the question after a
        // change, and the test expects the outcome of a No: Bearbeiten returns false.
        QTest::keyClick(d->edText, Qt::Key_Escape);
    });
    QStringList zeilen = vorgabe;
    QVERIFY(!Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(liste, danach);
    QCOMPARE(feld, QString());
    QVERIFY(fokus);
    QCOMPARE(markiert, geaendert);
    QCOMPARE(boxen->Protokoll(),
             geaendert ? QStringLiteral("JaNein: Aenderung noch nicht gespeichert!\nJetzt speichern?") : QString());
}

void TestTextliste::zeichenOhneAnsiByte()
{
    QStringList liste;
    QString feld;
    QColor farbe, farbeDanach;
    imDialog<TTextListe>([&](TTextListe* d) {
        // "→" has no byte in Windows-1252: the field turns red and keeps it.
        eingeben(d, QStringLiteral("Porto → Bank"), d->btEinfuegen);
        liste = d->Zeilen();
        feld = d->edText->text();
        farbe = d->edText->palette().color(QPalette::Base);
        // Backspace removes only the "k"; the arrow is still in the text. The red therefore goes
        // with the next edit, not only once the text can be saved.
        QTest::keyClick(d->edText, Qt::Key_Backspace);
        farbeDanach = d->edText->palette().color(QPalette::Base);
        d->CancelBtn->click();
    });
    QStringList zeilen = vorgabe;
    QVERIFY(!Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(liste, vorgabe);
    QCOMPARE(feld, QStringLiteral("Porto → Bank"));
    QCOMPARE(farbe, QColor(255, 0, 0));
    QVERIFY(farbeDanach != QColor(255, 0, 0));
    // A refused text left in the field is no change to the list, so Abbruch closes without asking.
    QCOMPARE(boxen->Protokoll(), QString());
}

void TestTextliste::listeKlick()
{
    QStringList felder;
    imDialog<TTextListe>([&](TTextListe* d) {
        waehlen(d, QStringLiteral("Porto"));
        felder << d->edText->text();
        // The arrow keys choose a line as well.
        QTest::keyClick(d->Liste, Qt::Key_Down);
        // In sorted order "Zinsen" follows "Porto"; the field follows the current line, however it
        // was reached.
        felder << d->edText->text();
        d->CancelBtn->click();
    });
    QStringList zeilen = vorgabe;
    QVERIFY(!Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(felder, QStringList({"Porto", "Zinsen"}));
}

void TestTextliste::aendern_data()
{
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<QStringList>("danach");
    QTest::addColumn<bool>("geaendert");
    // The chosen line is replaced, not kept beside the new one: "Miete" goes and "Zinsen Bank"
    // moves behind "Zinsen".
    QTest::newRow("geändert, neu einsortiert")
        << "Miete"
        << "Zinsen Bank" << QStringList({"Porto", "Zinsen", "Zinsen Bank"}) << true;
    // The chosen line goes and the text that already exists stays once, so three lines become two.
    QTest::newRow("in einen vorhandenen Text: einmal") << "Miete"
                                                       << "Porto" << QStringList({"Porto", "Zinsen"}) << true;
    // An empty zeile makes the test skip the choice; with no line to replace, Aendern works like
    // an insert.
    QTest::newRow("keine Zeile gewählt: nur hinzu")
        << ""
        << "Bank" << QStringList({"Bank", "Miete", "Porto", "Zinsen"}) << true;
    QTest::newRow("leerer Text: nichts") << "Porto"
                                         << "" << vorgabe << false;
}

void TestTextliste::aendern()
{
    QFETCH(QString, zeile);
    QFETCH(QString, neu);
    QFETCH(QStringList, danach);
    QFETCH(bool, geaendert);
    QStringList liste;
    QString feld = QStringLiteral("?");
    bool markiert = false;
    imDialog<TTextListe>([&](TTextListe* d) {
        if (!zeile.isEmpty())
            waehlen(d, zeile);
        // Choosing a line has copied it into the field, so it must be emptied before the new text
        // is typed.
        d->edText->clear();
        tippen(d->edText, neu);
        // The accelerator presses the button, which clicks a moment later.
        QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
        QVERIFY(d->btnAendern->isDown());
        // The list changes only when the delayed click arrives, so reading it earlier would show
        // the old lines. The wait runs the event loop that delivers the click.
        QTRY_VERIFY(!d->btnAendern->isDown());
        liste = d->Zeilen();
        feld = d->edText->text();
        markiert = d->Geaendert;
        QTest::keyClick(d->edText, Qt::Key_Escape);
    });
    QStringList zeilen = vorgabe;
    QVERIFY(!Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(liste, danach);
    QCOMPARE(feld, QString());
    QCOMPARE(markiert, geaendert);
}

void TestTextliste::loeschen()
{
    QStringList nachLoeschen, ohneWahl;
    QString feld;
    imDialog<TTextListe>([&](TTextListe* d) {
        waehlen(d, QStringLiteral("Porto"));
        QCOMPARE(d->edText->text(), QStringLiteral("Porto"));
        QTest::mouseClick(d->btDelete, Qt::LeftButton);
        nachLoeschen = d->Zeilen();
        feld = d->edText->text();
        // Nothing chosen any more: a second click deletes nothing.
        QTest::mouseClick(d->btDelete, Qt::LeftButton);
        ohneWahl = d->Zeilen();
        d->OKBtn->click();
    });
    QStringList zeilen = vorgabe;
    QVERIFY(Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(nachLoeschen, QStringList({"Miete", "Zinsen"}));
    QCOMPARE(feld, QString());
    QCOMPARE(ohneWahl, nachLoeschen);
    // What the caller gets back is the list as shown at the end, without "Porto".
    QCOMPARE(zeilen, nachLoeschen);
}

void TestTextliste::speichern()
{
    imDialog<TTextListe>([&](TTextListe* d) {
        eingeben(d, QStringLiteral("Grüße"), d->btEinfuegen);
        eingeben(d, QStringLiteral("€-Umstellung"), d->btEinfuegen);
        eingeben(d, QStringLiteral("Abschluss"), d->btEinfuegen);
        QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);
        // Alt+S also presses the button with a delay, so the lambda waits until saving has closed
        // the dialog before it looks at Geaendert.
        QTRY_VERIFY(!d->isVisible());
        QVERIFY(!d->Geaendert);
    });
    QStringList zeilen = vorgabe;
    QVERIFY(Textliste().Bearbeiten(QStringLiteral("Vorgabetext erfassen"), dateiImOrdner(), 42, zeilen));
    // The three texts were typed in another order; the list sorts them, with the euro sign ahead
    // of the letters.
    const QStringList erwartet = {"€-Umstellung", "Abschluss", "Grüße", "Miete", "Porto", "Zinsen"};
    QCOMPARE(zeilen, erwartet);
    // Windows-1252, CR LF, in the list's order.
    QCOMPARE(DateiLesen(ordner->datei("Vorgtext.txt")),
             bytes("\x80-Umstellung\r\nAbschluss\r\nGr\xfc\xdf"
                   "e\r\nMiete\r\nPorto\r\nZinsen\r\n"));
    QCOMPARE(boxen->Protokoll(), QString());

    // Read back, the file gives the same list.
    QStringList gelesen;
    // The file holds Windows-1252 bytes; AnsiText turns them back into Unicode, where a UTF-8
    // decoder would spoil "\xfc" and "\x80".
    for (const std::string& z : TextdateiLesen(ordner->datei("Vorgtext.txt")))
        gelesen << AnsiText(z);
    QCOMPARE(gelesen, erwartet);

    // Without a file name "Speichern" writes nothing but still takes the lines.
    imDialog<TTextListe>([&](TTextListe* d) {
        eingeben(d, QStringLiteral("Bank"), d->btEinfuegen);
        d->OKBtn->click();
    });
    QVERIFY(Textliste().Bearbeiten(QString(), QString(), 42, zeilen));
    QCOMPARE(zeilen.first(), QStringLiteral("€-Umstellung"));
    QVERIFY(zeilen.contains(QStringLiteral("Bank")));
    // zeilen now has seven entries, while the file still has the six saved before.
    QCOMPARE(gelesen.size(), int(TextdateiLesen(ordner->datei("Vorgtext.txt")).size()));
}

void TestTextliste::abbruch_data()
{
    QTest::addColumn<bool>("aendern");
    QTest::addColumn<QString>("weg");
    QTest::addColumn<int>("antwort");  // -1: no question expected
    // Stands for three things at once: the result of Bearbeiten, whether the caller's list
    // changes, and whether the file exists afterwards.
    QTest::addColumn<bool>("ok");
    QTest::newRow("nichts geändert") << false << "knopf" << -1 << false;
    QTest::newRow("nichts geändert, Escape") << false << "escape" << -1 << false;
    QTest::newRow("geändert, Ja: gespeichert") << true << "knopf" << 1 << true;
    QTest::newRow("geändert, Nein: verworfen") << true << "knopf" << 0 << false;
    QTest::newRow("geändert, Escape, Ja") << true << "escape" << 1 << true;
    QTest::newRow("geändert, Escape, Nein") << true << "escape" << 0 << false;
}

void TestTextliste::abbruch()
{
    QFETCH(bool, aendern);
    QFETCH(QString, weg);
    QFETCH(int, antwort);
    QFETCH(bool, ok);
    // An answer is queued only where a question is expected, and before the dialog opens, since
    // the question comes up while Bearbeiten is still running.
    if (antwort >= 0)
        boxen->antworten.push_back(antwort == 1);
    imDialog<TTextListe>([&](TTextListe* d) {
        if (aendern)
            eingeben(d, QStringLiteral("Bank"), d->btEinfuegen);
        if (weg == QLatin1String("knopf"))
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QStringList zeilen = vorgabe;
    QCOMPARE(Textliste().Bearbeiten(QStringLiteral("Vorgabetext erfassen"), dateiImOrdner(), 42, zeilen), ok);
    QCOMPARE(boxen->Protokoll(),
             antwort >= 0 ? QStringLiteral("JaNein: Aenderung noch nicht gespeichert!\nJetzt speichern?") : QString());
    // A question that found no queued answer would be counted here.
    QCOMPARE(boxen->ohneAntwort, 0);
    const QStringList neu = {"Bank", "Miete", "Porto", "Zinsen"};
    // After a No the caller's list is untouched, although the dialog had already shown "Bank".
    QCOMPARE(zeilen, ok ? neu : vorgabe);
    QCOMPARE(QFile::exists(dateiImOrdner()), ok);
    if (ok)
        QCOMPARE(DateiLesen(ordner->datei("Vorgtext.txt")), bytes("Bank\r\nMiete\r\nPorto\r\nZinsen\r\n"));
}

void TestTextliste::nichtSchreibbar()
{
    // A folder where the file should be: it cannot be written (by anyone).
    QVERIFY(QDir().mkpath(dateiImOrdner()));
    imDialog<TTextListe>([&](TTextListe* d) {
        eingeben(d, QStringLiteral("Bank"), d->btEinfuegen);
        d->OKBtn->click();
    });
    QStringList zeilen = vorgabe;
    // The result is true even though writing failed: the caller takes the new lines, and only the
    // message tells the user that the file was not saved.
    QVERIFY(Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(boxen->Protokoll(), QStringLiteral("Fehler: Datei kann nicht gesichert werden!"));
    QCOMPARE(zeilen, QStringList({"Bank", "Miete", "Porto", "Zinsen"}));

    // The same through Abbruch and Yes.
    boxen->gezeigt.clear();
    boxen->antworten.push_back(true);
    imDialog<TTextListe>([&](TTextListe* d) {
        eingeben(d, QStringLiteral("Reise"), d->btEinfuegen);
        d->CancelBtn->click();
    });
    // zeilen still holds the four lines from the first pass, so "Reise" is added to them; the
    // question comes first, then the error.
    QVERIFY(Textliste().Bearbeiten(QString(), dateiImOrdner(), 42, zeilen));
    QCOMPARE(boxen->Protokoll(),
             QStringLiteral("JaNein: Aenderung noch nicht gespeichert!\nJetzt speichern?\n"
                            "Fehler: Datei kann nicht gesichert werden!"));
    QVERIFY(zeilen.contains(QStringLiteral("Reise")));
}

void TestTextliste::benutzerordner()
{
    // This file is created beside the test program, outside the folder of the test, so it is
    // removed by hand at the start and at the end.
    const QString name = QStringLiteral("tst_textliste_Vorgabe.txt");
    const QString ordnerDesBenutzers = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString beimProgramm = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // Removing the whole folder, not just the file, makes the save below show that the folder is
    // created when needed.
    QDir(ordnerDesBenutzers).removeRecursively();
    QFile::remove(beimProgramm);

    // Neither file: the one beside the program would be read, nothing is there.
    QCOMPARE(TextdateiZumLesen(name), beimProgramm);
    QCOMPARE(TextdateiLaden(name), QStringList());

    // The preset beside the program, until the user has a file of their own.
    QVERIFY(TextdateiSchreiben(QFile::encodeName(beimProgramm).toStdString(), {"Miete", "Porto", "", "Zinsen"}));
    // The preset was written with an empty third line; TextdateiLaden leaves empty lines out,
    // while TextdateiLesen keeps them.
    QCOMPARE(TextdateiLaden(name), vorgabe);

    imDialog<TTextListe>([&](TTextListe* d) {
        eingeben(d, QStringLiteral("Bank"), d->btEinfuegen);
        d->OKBtn->click();
    });
    QStringList zeilen = TextdateiLaden(name);
    // A bare name is looked up again for saving: the lines came from the preset beside the
    // program, but they are written to the user's folder.
    QVERIFY(Textliste().Bearbeiten(QStringLiteral("Vorgabetext erfassen"), name, 42, zeilen));
    QCOMPARE(boxen->Protokoll(), QString());

    // Saved in the user's folder (made for it); the preset is untouched.
    const QString eigene = QDir(ordnerDesBenutzers).filePath(name);
    QCOMPARE(Textdateipfad(name), eigene);
    QCOMPARE(DateiLesen(QFile::encodeName(eigene).toStdString()), bytes("Bank\r\nMiete\r\nPorto\r\nZinsen\r\n"));
    QCOMPARE(DateiLesen(QFile::encodeName(beimProgramm).toStdString()), bytes("Miete\r\nPorto\r\n\r\nZinsen\r\n"));
    // From now on the user's own file wins over the preset, which still exists beside the program.
    QCOMPARE(TextdateiZumLesen(name), eigene);
    QCOMPARE(TextdateiLaden(name), QStringList({"Bank", "Miete", "Porto", "Zinsen"}));
    QFile::remove(beimProgramm);
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestTextliste)
#include "tst_textliste.moc"
