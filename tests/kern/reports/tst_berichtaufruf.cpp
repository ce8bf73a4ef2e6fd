// fibu --bericht: wrong calls are refused with a German message and leave
// everything as it was; a balance sheet of two pages printed into a PDF
// carries its figures; the command lines written out compose the same
// pages through fibu --befehle.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "shell/Befehlszeile.h"
#include "Berichtshilfen.h"
#include "Kernhilfen.h"

namespace {

// A code of -1 means that the program did not start or did not finish in time, -2 that it crashed;
// other values are its own exit code.
struct Lauf {
    int code = -1;
    QString fehler;
};

// Runs the real program as a child process, so that exit code, error output and files are tested
// as a user meets them.
Lauf starten(const QStringList& argumente)
{
    QProcess p;
    p.start(QStringLiteral(FIBU_PROGRAMM), argumente);
    // Closes the child's standard input, so a read from it ends at once instead of waiting.
    p.closeWriteChannel();
    Lauf l;
    // Also false if the program cannot be started. The result then keeps -1 and an empty text, and
    // leaving the function destroys p, which kills a child still running.
    if (!p.waitForFinished(120000))
        return l;
    l.fehler = QString::fromUtf8(p.readAllStandardError());
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return l;
}

// An account of type typ with its balance, budget and previous year.
TestKonto konto(const std::string& nummer, char kategorie, char typ, const std::string& name, double saldo,
                double budget = 0, double vorjahr = 0)
{
    // EinKonto() takes no type, budget or previous year, so they are set afterwards.
    TestKonto t = EinKonto(nummer, kategorie, name, saldo, 0);
    t.typ = typ;
    t.budget = budget;
    t.vorjahr = vorjahr;
    return t;
}

// "Muster AG, 3000 Bern", books from 1.1.2025 to 30.6.2025: Aktiven with n
// debtors of 10.00, 20.00, ... and a bank account, Passiven with the
// capital, so that the sheet balances.
TestKunde kunde(int debitoren)
{
    TestKunde k;
    k.name = "Muster AG";
    k.eroeffnung = DatumKodieren(2025, 1, 1);
    k.konten.push_back(konto("1", '1', 'A', "AKTIVEN", 0));
    k.konten.push_back(konto("1020", '1', '1', "Bank", 1234.5));
    // Sums up what goes to the asset side. With 3 debtors it is 1234.50 + 10 + 20 + 30 = 1294.50.
    double summe = 1234.5;
    for (int i = 1; i <= debitoren; ++i) {
        k.konten.push_back(konto(std::to_string(11000 + i), '1', '1', "Debitor " + std::to_string(i), 10.0 * i));
        summe += 10.0 * i;
    }
    k.konten.push_back(konto("2", '2', 'A', "PASSIVEN", 0));
    // Credit balances are negative, so the capital is entered with a minus and the accounts add up
    // to zero.
    k.konten.push_back(konto("2800", '2', '1', "Eigenkapital", -summe));
    return k;
}

// A change to apply to a client's files, called with their path without extension after
// KundeBauen() has written them. It supplies the town and the closing date that the reports print.
const Dateiaenderung kopf = BernerKopf(DatumKodieren(2025, 6, 30));

// Returns the text of the PDF, or an empty string if pdftotext is missing, fails or takes over a
// minute. Callers have to rule out the empty case, or a missing tool looks like a wrong report.
QString pdfText(const QString& pdf)
{
    QProcess p;
    // "-layout" keeps the columns of a row on one text line, which the line patterns below rely
    // on; "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What f writes to standard error.
QString fehlerausgabe(const std::string& datei, const std::function<void()>& f)
{
    // Text still buffered from earlier must go to the old target, not into the file.
    std::fflush(stderr);
    // Keeps the real standard error under a second descriptor, from which it is restored after f()
    // has run.
    const int alt = ::dup(STDERR_FILENO);
    const int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    f();
    // Flushed before the descriptor is put back; otherwise buffered output of f() would reach the
    // real standard error and be missing from the file.
    std::fflush(stderr);
    ::dup2(alt, STDERR_FILENO);
    ::close(alt);
    ::close(fd);
    const auto b = DateiLesen(datei);
    return QString::fromUtf8(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

}  // namespace

// init() and cleanup() run around each data row, not once per slot, so a row finds its own folder
// and leaves nothing for the next. QObject has to stay the first base class, as moc requires.
class TestBerichtaufruf : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    void init()
    {
        anlegen();
        BetraegeErzeugen();
    }
    // abbauen() reports as text what went wrong, and an empty text means success; comparing
    // instead of testing puts that text into the test log.
    void cleanup() { QCOMPARE(abbauen(), QString()); }

    void falscheAufrufe_data();
    void falscheAufrufe();
    void eingabenGeprueft_data();
    void eingabenGeprueft();
    void journalberichte_data();
    void journalberichte();
    void beschaedigtesJournal_data();
    void beschaedigtesJournal();
    void pdfZweiSeiten();
    void erfolgsberichte_data();
    void erfolgsberichte();
    void befehleAusWiederAufbereitet();
};

// Code 2 stands for a call that is wrong in itself, code 1 for a proper call whose client cannot
// be opened. The message is a part of the expected output, not the whole.
void TestBerichtaufruf::falscheAufrufe_data()
{
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");
    // K stands for the client's header file, Z for the output file.
    QTest::newRow("ohne Mandant") << QStringList{"bil"} << 2 << "verlangt einen Bericht und einen Mandanten";
    QTest::newRow("unbekannter Bericht") << QStringList{"bix", "K", "--pdf", "Z"} << 2 << "unbekannter Bericht \"bix\"";
    QTest::newRow("Datum zur Laufenden Rechnung") << QStringList{"200", "K", "--von", "01.01.2025", "--pdf", "Z"} << 2
                                                  << "der Bericht \"200\" kennt \"--von\" nicht";
    QTest::newRow("Konto zum Budgetvergleich")
        << QStringList{"2BV", "K", "--konto-von", "6000", "--pdf", "Z"} << 2 << "kennt \"--konto-von\" nicht";
    QTest::newRow("Kontenplan") << QStringList{"KPl", "K", "--pdf", "Z"} << 2 << "unbekannter Bericht \"KPl\"";
    QTest::newRow("ohne Ausgabe") << QStringList{"bil", "K"} << 2 << "genau eine Ausgabe";
    // The second output has its own name, so the test can see that neither of the two was created.
    QTest::newRow("zwei Ausgaben") << QStringList{"bil", "K", "--pdf", "Z", "--befehle-aus", "Z2"} << 2
                                   << "genau eine Ausgabe";
    QTest::newRow("Datum zur Bilanz") << QStringList{"bil", "K", "--von", "01.01.2025", "--pdf", "Z"} << 2
                                      << "der Bericht \"bil\" kennt \"--von\" nicht";
    QTest::newRow("Kategorie zur Bestandesrechnung")
        << QStringList{"100", "K", "--kategorie", "1", "--pdf", "Z"} << 2 << "kennt \"--kategorie\" nicht";
    QTest::newRow("Text zur Erfolgsrechnung")
        << QStringList{"er", "K", "--text", "Miete", "--pdf", "Z"} << 2 << "kennt \"--text\" nicht";
    QTest::newRow("Text zum MWST-Auszug") << QStringList{"Mws", "K", "--text", "Miete", "--pdf", "Z"} << 2
                                          << "der Bericht \"Mws\" kennt \"--text\" nicht";
    QTest::newRow("Konto zum Journal") << QStringList{"Jou", "K", "--konto-von", "1000", "--pdf", "Z"} << 2
                                       << "der Bericht \"Jou\" kennt \"--konto-von\" nicht";
    // The option itself is allowed for this report; its value is just above the range 0 to 3.
    QTest::newRow("Kategorie 4 zum Kontoauszug")
        << QStringList{"Kto", "K", "--kategorie", "4", "--pdf", "Z"} << 2 << "\"--kategorie\" verlangt 0, 1, 2 oder 3";
    QTest::newRow("Schrift ohne Grösse") << QStringList{"bil", "K", "--schrift", "Arial", "--pdf", "Z"} << 2
                                         << "\"--schrift\" verlangt NAME,GRÖSSE";
    // Size 0 has the right form but is refused with the same message as a missing size.
    QTest::newRow("Schrift Grösse 0") << QStringList{"bil", "K", "--schrift", "Arial,0", "--pdf", "Z"} << 2
                                      << "\"--schrift\" verlangt NAME,GRÖSSE";
    QTest::newRow("Option doppelt") << QStringList{"bil", "K", "--quer", "--quer", "--pdf", "Z"} << 2
                                    << "\"--quer\" ist doppelt angegeben";
    QTest::newRow("unbekannte Option") << QStringList{"bil", "K", "--farbig", "--pdf", "Z"} << 2
                                       << "unbekannte Option \"--farbig\"";
    // Here the option stands last, with nothing after it to take as a file name.
    QTest::newRow("PDF ohne Datei") << QStringList{"bil", "K", "--pdf"} << 2 << "\"--pdf\" verlangt eine Datei";
    // The folder "fehlt" does not exist in the test folder, and the program is not expected to
    // create it.
    QTest::newRow("PDF in fehlendem Ordner")
        << QStringList{"bil", "K", "--pdf", "fehlt/Z"} << 2 << "kann nicht angelegt werden";
    // The one row with code 1. Its file name is not a placeholder and reaches the program
    // unchanged.
    QTest::newRow("Mandant fehlt") << QStringList{"bil", "nicht-da.MA", "--pdf", "Z"} << 1
                                   << "Der Mandant \"nicht-da.MA\" wurde nicht geöffnet.";
}

// A wrong call: the message, the exit code, no output file, the client's
// files untouched.
void TestBerichtaufruf::falscheAufrufe()
{
    QFETCH(QStringList, argumente);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    const std::string ma = KundeBauen(*ordner, "Kunde", kunde(3));
    kopf(ordner->datei("Kunde"));
    // The copies are taken after kopf() has run, so they show the files as the program finds them.
    const auto kt = DateiLesen(ordner->datei("Kunde.KT"));
    const auto maVorher = DateiLesen(ma);
    QStringList a{"--bericht"};
    // K becomes the header's path, the three output names become paths in the test folder, and the
    // rest passes through unchanged.
    for (const QString& s : argumente)
        a << (s == "K" ? QString::fromStdString(ma) : s == "Z" || s == "Z2" || s == "fehlt/Z" ? ordner->pfad(s) : s);
    const Lauf l = starten(a);
    QCOMPARE(l.code, code);
    QVERIFY2(l.fehler.contains(meldung), qPrintable(l.fehler));
    // Checked in all rows, so a refusal that comes late must not leave a started file behind
    // either.
    QVERIFY(!QFile::exists(ordner->pfad("Z")));
    QVERIFY(!QFile::exists(ordner->pfad("Z2")));
    QVERIFY(DateiLesen(ordner->datei("Kunde.KT")) == kt);
    QVERIFY(DateiLesen(ma) == maVorher);
}

// An empty entry is a valid one and stands for a date not given. Each date is checked for itself,
// then the two against each other; an empty message means that no error is expected.
void TestBerichtaufruf::eingabenGeprueft_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("gültig") << "01.01.2025"
                            << "30.06.2025" << 0 << "";
    QTest::newRow("nur Von-Datum") << "01.02.2025"
                                   << "" << 0 << "";
    QTest::newRow("Von-Datum ungültig") << "32.01.2025"
                                        << "" << 2 << "Ungültige Eingabe bei --von: \"32.01.2025\"";
    // Day 1 of month 13: the day is fine, the month is not.
    QTest::newRow("Bis-Datum ungültig") << ""
                                        << "1.13.2025" << 2 << "Ungültige Eingabe bei --bis: \"1.13.2025\"";
    QTest::newRow("Von nach Bis") << "01.07.2025"
                                  << "30.06.2025" << 2 << "Von-Datum ist grösser als Bis-Datum";
}

// The entries go through the checks of the options dialog once the client
// is open; a wrong one closes it again. (A code with dates, as the journal
// will have.)
void TestBerichtaufruf::eingabenGeprueft()
{
    // Calls BerichtVorbereiten() in this process instead of starting the program, because the test
    // looks at the global state it leaves behind: the open client, the report's code and title,
    // and the selection.
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    tBerichtAufruf a;
    a.code = "Jou";
    a.datei = KundeBauen(*ordner, "Kunde", kunde(3));
    a.eingaben.VonDatum = von.toStdString();
    a.eingaben.BisDatum = bis.toStdString();
    int ergebnis = -1;
    const QString fehler = fehlerausgabe(ordner->datei("fehler.txt"), [&] { ergebnis = BerichtVorbereiten(a); });
    QCOMPARE(ergebnis, code);
    // Compares the whole output, unlike falscheAufrufe(): one message with the program's prefix,
    // or nothing at all for valid entries.
    QCOMPARE(fehler.trimmed(), meldung.isEmpty() ? QString() : "fibu: " + meldung);
    // Preparing leaves the client open on success alone; after an error there is nothing for the
    // caller to close.
    QCOMPARE(MandantOffen(), code == 0);
    if (code == 0) {
        QCOMPARE(Berichtscode, std::string("Jou"));
        QCOMPARE(Berichtstitel, std::string("Journal"));
        // The date typed with ten characters, "01.01.2025", is kept in a form of eight.
        QCOMPARE(QString::fromStdString(Berichtsauswahl.VonDatum).size(), von.isEmpty() ? 0 : 8);
        // A successful preparation has to be paired with this call, which closes the client.
        BerichtBeenden();
    }
    QVERIFY(!MandantOffen());
}

// The first argument is the report's code, the rest are its options; the test puts the client's
// path between them. The texts are searched for one by one, in no order.
void TestBerichtaufruf::journalberichte_data()
{
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QStringList>("texte");
    // 107.60 includes the tax, so the VAT at 7.6% is 107.60 * 7.6 / 107.6 = 7.60.
    QTest::newRow("Journal") << QStringList{"Jou", "--von", "01.01.2025", "--bis", "30.06.2025"}
                             << QStringList{"Journal", "01.01.2025 - 30.06.2025", "Miete Januar", "107.60", "7.60"};
    // Called without dates; the title and the page number are what is expected, not the booking.
    QTest::newRow("Tagesjournal") << QStringList{"JTg"} << QStringList{"Tagesjournal", "Seite: 1"};
    // The filter is written "miete" and the booking "Miete Januar", so the search has to ignore
    // case.
    QTest::newRow("Kontoauszug") << QStringList{"Kto",         "--konto-von", "1020",   "--konto-bis", "1020",
                                                "--kategorie", "1",           "--text", "miete"}
                                 << QStringList{"1020, Bank", "Miete Januar", "Saldo", "107.60"};
    // The end date lies after the booking of 10 January, so the booking is included although no
    // start date is given.
    QTest::newRow("MWST-Auszug quer") << QStringList{"Mws", "--quer", "--bis", "31.01.2025"}
                                      << QStringList{"MWST-Auszug", "Vorsteuer 7.6%", "107.60", "7.60", "Total"};
}

// The reports over the journal from the command line, into a PDF.
void TestBerichtaufruf::journalberichte()
{
    QFETCH(QStringList, argumente);
    QFETCH(QStringList, texte);
    TestKunde k = kunde(3);
    // The account that the VAT code below refers to.
    k.konten.push_back(EinKonto("1170", '1', "Vorsteuer", 0, 0));
    k.konten.push_back(EinKonto("6000", '3', "Miete", 0, 0));
    k.mwst = {{"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"}};
    // A single booking on 6000 and 1020, gross 107.60. Its date, set in the next line, lies within
    // the ranges of all rows.
    TestBuchung b = EineBuchung("6000", "1020", 107.60, "Miete Januar", 1);
    b.datum = "20250110";
    b.mwst = "V76";
    k.buchungen = {b};
    const std::string ma = KundeBauen(*ordner, "Kunde", k);
    kopf(ordner->datei("Kunde"));
    const QString pdf = ordner->pfad("bericht.pdf");
    QStringList a{"--bericht", argumente[0], QString::fromStdString(ma)};
    // Gives for example: --bericht Kto, the client's path, --konto-von 1020 and so on, --pdf and
    // the output path.
    a << argumente.mid(1) << "--pdf" << pdf;
    const Lauf l = starten(a);
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    const QString text = pdfText(pdf);
    // A failed text extraction is noticed here too, since an empty text contains none of the
    // expected words.
    for (const QString& t : texte)
        QVERIFY2(text.contains(t), qPrintable(t + "\n" + text));
}

// Two kinds of damage with different findings: NaN is no number at all, while 1e300 is a valid
// double but beyond the permitted amount. Each of the four journal reports meets one of them.
void TestBerichtaufruf::beschaedigtesJournal_data()
{
    QTest::addColumn<QString>("bericht");
    QTest::addColumn<double>("betrag");  // of the second booking
    QTest::addColumn<QString>("befund");
    const QString keineZahl = QStringLiteral("Satz 2 ist unlesbar (der Betrag ist keine gültige Zahl).");
    const QString zuGross = QStringLiteral("Satz 2 hat einen Betrag ausserhalb von ±99'999'999'999.99.");
    QTest::newRow("Journal, NaN") << "Jou" << std::nan("") << keineZahl;
    QTest::newRow("Tagesjournal, 1e300") << "JTg" << 1e300 << zuGross;
    QTest::newRow("Kontoauszug, NaN") << "Kto" << std::nan("") << keineZahl;
    QTest::newRow("MWST-Auszug, 1e300") << "Mws" << 1e300 << zuGross;
}

// A report over a journal that the record rules call damaged is refused
// as recalculation and the check refuse it: nothing is printed ("0.00"
// for NaN, a number of 300 digits), the finding is named, the exit code 2.
void TestBerichtaufruf::beschaedigtesJournal()
{
    QFETCH(QString, bericht);
    QFETCH(double, betrag);
    QFETCH(QString, befund);
    TestKunde k = kunde(3);
    k.konten.push_back(EinKonto("6000", '3', "Miete", 0, 0));
    // Both bookings start out valid, so the client can be built normally; the first stays intact
    // and the finding has to name record 2.
    k.buchungen = {EineBuchung("6000", "1020", 100, "Miete Januar", 1), EineBuchung("6000", "1020", 1, "Februar", 2)};
    k.buchungen[0].datum = "20250110";
    k.buchungen[1].datum = "20250210";
    const std::string ma = KundeBauen(*ordner, "Kunde", k);
    kopf(ordner->datei("Kunde"));
    // Skips the whole first record and overwrites the amount at offset 59 of the second. With
    // records of 172 bytes that is file position 231.
    WertSetzen(ordner->datei("Kunde.JO"), size_t(tBuchung::Laenge) + 59, betrag);
    // Reads the three files anew at each call, so the same lambda gives the state before and
    // after.
    auto dateien = [this] {
        return std::vector{DateiLesen(ordner->datei("Kunde.MA")), DateiLesen(ordner->datei("Kunde.KT")),
                           DateiLesen(ordner->datei("Kunde.JO"))};
    };
    const auto vorher = dateien();
    const QString pdf = ordner->pfad("bericht.pdf");
    const Lauf l = starten({"--bericht", bericht, QString::fromStdString(ma), "--pdf", pdf});
    QCOMPARE(l.code, 2);
    // The message joins the file, the finding and the refusal. Expected as one piece, it also
    // fixes their order.
    QVERIFY2(l.fehler.contains(QStringLiteral("Kunde.JO\" ist beschädigt: ") + befund +
                               QStringLiteral(" Die Auswertung wird nicht erstellt.")),
             qPrintable(l.fehler));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(dateien() == vorher);
}

// Two pages of a balance sheet in a PDF: every account with its figure,
// the totals, the page numbers.
void TestBerichtaufruf::pdfZweiSeiten()
{
    // With 70 debtors the sheet no longer fits on one page.
    const std::string ma = KundeBauen(*ordner, "Kunde", kunde(70));
    kopf(ordner->datei("Kunde"));
    const QString pdf = ordner->pfad("bilanz.pdf");
    const Lauf l = starten({"--bericht", "bil", QString::fromStdString(ma), "--pdf", pdf});
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) fehlt oder liest die Datei nicht");
    // pdftotext ends each page with a form feed, the last one included; without SkipEmptyParts
    // there would be a third, empty page.
    const QStringList seiten = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(seiten.size(), 2);
    // Without the multiline option "$" stands for the end of the page's text, so the page number
    // has to be the last thing on it.
    QVERIFY(seiten[0].contains(QRegularExpression("Seite: 1\\s*$")));
    QVERIFY(seiten[1].contains(QRegularExpression("Seite: 2\\s*$")));
    for (const QString& s : seiten) {
        QVERIFY(s.contains(QStringLiteral("Bilanz")));
        QVERIFY(s.contains(QStringLiteral("per 30.06.2025")));
        QVERIFY(s.contains(QStringLiteral("Muster AG, 3000 Bern")));
    }
    // Matches a complete row: number, name, debit and credit, with any spacing between the
    // columns. The number has to start the line, so "1" does not match inside 11001, and the
    // values are escaped because a bare "." would match any character.
    const auto zeile = [&](const QString& nummer, const QString& name, const QString& soll, const QString& haben) {
        return QRegularExpression("(^|\\n)" + QRegularExpression::escape(nummer) + "\\s+" +
                                  QRegularExpression::escape(name) + "\\s+" + QRegularExpression::escape(soll) +
                                  "\\s+" + QRegularExpression::escape(haben) + "\\s*\\n");
    };
    for (int i = 1; i <= 70; ++i) {
        const QString betrag = QString::number(10 * i) + QStringLiteral(".00");
        // A session that is not German (the tests' C) formats as in Switzerland.
        const QString b = betrag.size() > 6 ? betrag.left(betrag.size() - 6) + "’" + betrag.right(6) : betrag;
        QVERIFY2(text.contains(zeile(QString::number(11000 + i), "Debitor " + QString::number(i), b, "0.00")),
                 qPrintable(b));
    }
    // 1234.50 + 10.00 * (1 + ... + 70) = 26084.50 on each side.
    QVERIFY(text.contains(zeile("1", "AKTIVEN", "26’084.50", "0.00")));
    // The capital is stored as -26084.50 but appears without a sign in the credit column.
    QVERIFY(text.contains(zeile("2800", "Eigenkapital", "0.00", "26’084.50")));
    // The difference of the two sides is zero because kunde() sets the capital to the negative sum
    // of the assets.
    QVERIFY(seiten[1].contains(QRegularExpression("Saldo\\s+0.00\\s*\\n")));
    QVERIFY(seiten[1].contains(QRegularExpression("Total\\s+26’084.50\\s+26’084.50\\s*\\n")));
}

// The line is a pattern for the figures of the accounts set up in the test. mitKonten tells
// whether the report lists single accounts or just the groups.
void TestBerichtaufruf::erfolgsberichte_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<bool>("mitKonten");
    // The 6000 account with its balance, budget and previous year, in this order.
    QTest::newRow("Laufende Rechnung") << "200"
                                       << "Laufende Rechnung"
                                       << "6000\\s+Miete\\s+800.00\\s+700.00\\s+600.00" << true;
    // The group's line takes over 800.00 and the budget of 700.00 from its one account, 6000,
    // which itself must not appear.
    QTest::newRow("Zusammenzug") << "2Z0"
                                 << "Zusammenzug Laufende Rechnung"
                                 << "4\\s+AUFWAND\\s+800.00\\s+0.00\\s+700.00" << false;
    // The years follow from the books of 2025: the year ahead, the current one and the one before.
    QTest::newRow("Voranschlag") << "2V0"
                                 << "Voranschlag"
                                 << "Voranschlag 2026\\s+Voranschlag 2025\\s+Rechnung 2024" << true;
    // The deviation is 800 - 700 = 100, and 100 / 700 = 14.2857 percent, rounded to 14.29.
    QTest::newRow("Budgetvergleich") << "2BV"
                                     << "Budgetvergleich"
                                     << "6000\\s+Miete\\s+800.00\\s+700.00\\s+100.00\\s+14.29%" << true;
}

// The reports on the expense and income accounts from the command line:
// the title, the period and a line with its figures in the PDF.
void TestBerichtaufruf::erfolgsberichte()
{
    QFETCH(QString, code);
    QFETCH(QString, titel);
    QFETCH(QString, zeile);
    QFETCH(bool, mitKonten);
    // No debtors: the sheet accounts are just there to complete the client, while the figures
    // tested come from the four accounts added below.
    TestKunde k = kunde(0);
    k.konten.push_back(konto("3", '4', 'A', "ERTRAG", 0, 0, 0));
    // Income is a credit and therefore negative. The name holds the umlaut as a single byte; the
    // escape ends before "s", which is not a hexadecimal digit.
    k.konten.push_back(konto("3000", '4', '1', "Erl\xF6se", -900, -950, -800));
    k.konten.push_back(konto("4", '3', 'A', "AUFWAND", 0, 0, 0));
    // The number does not begin with 4, yet the account counts towards the heading "4", as the row
    // for the summary expects.
    k.konten.push_back(konto("6000", '3', '1', "Miete", 800, 700, 600));
    const std::string ma = KundeBauen(*ordner, "Kunde", k);
    kopf(ordner->datei("Kunde"));
    const QString pdf = ordner->pfad("bericht.pdf");
    const Lauf l = starten({"--bericht", code, QString::fromStdString(ma), "--pdf", pdf});
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) fehlt oder liest die Datei nicht");
    // The multiline option lets "^" and "$" match at each line, so title and period have to stand
    // alone on one line.
    QVERIFY2(text.contains(QRegularExpression("^\\s*" + titel + "\\s+01.01.2025 - 30.06.2025\\s*$",
                                              QRegularExpression::MultilineOption)),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(zeile)), qPrintable(text));
    // Works in both directions: the account's name has to be there in the detailed reports and
    // must be missing in the summary.
    QCOMPARE(text.contains(QStringLiteral("Miete")), mitKonten);
}

// The command lines of a report, composed again by fibu --befehle, give
// the same pages as the report printed at once.
void TestBerichtaufruf::befehleAusWiederAufbereitet()
{
    const std::string ma = KundeBauen(*ordner, "Kunde", kunde(70));
    kopf(ordner->datei("Kunde"));
    const QString befehle = ordner->pfad("bilanz.txt");
    // The command file is the one output of this run, so no PDF is named.
    Lauf l = starten({"--bericht", "100", QString::fromStdString(ma), "--befehle-aus", befehle});
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    QFile f(befehle);
    // Opened without text mode, which would turn "\r\n" into "\n" and make the checks below fail.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray zeilen = f.readAll();
    QVERIFY(zeilen.startsWith("Go;0;0\r\n"));
    // The line break in front makes sure that the command starts its line.
    QVERIFY(zeilen.contains("\r\nT;15;90;Bestandesrechnung\r\n"));
    QVERIFY(zeilen.contains("\r\nff\r\n"));

    const QString wieder = ordner->pfad("wieder.pdf"), direkt = ordner->pfad("direkt.pdf");
    l = starten({"--befehle", befehle, "--pdf", wieder});
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    // The same report printed directly, to compare with the pages that went through the command
    // file.
    l = starten({"--bericht", "100", QString::fromStdString(ma), "--pdf", direkt});
    QVERIFY2(l.code == 0, qPrintable(l.fehler));
    // The footers hold the time of each run: compare without them.
    auto ohneZeit = [](QString t) { return t.remove(QRegularExpression("[^\\n]*/ [^\\n]*Seite: ")); };
    const QString a = ohneZeit(pdfText(wieder)), b = ohneZeit(pdfText(direkt));
    // Without this check two failed extractions would compare as equal empty texts.
    QVERIFY(a.contains(QStringLiteral("Debitor 70")));
    QCOMPARE(a, b);
}

// Creates a QCoreApplication without a graphical interface, so the tests also run where there is
// no display.
QTEST_GUILESS_MAIN(TestBerichtaufruf)
#include "tst_berichtaufruf.moc"
