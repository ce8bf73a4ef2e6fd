// The command line as files a person can read (tests/kern/shell/aufrufe):
// every case names the clients it runs on, the call and what it reads on
// standard input, and what it gives: the exit code, standard output,
// standard error and the files it writes. A call that fails leaves the
// files of its folder as they were. GOLDEN_NEU=1 writes what the calls
// give into the files instead of comparing (read the diff before taking
// it).
//
// A case file: lines before the first case describe it. A case:
//
//   ### Name of the case
//   mandanten: Kunde Geschuetzt      the clients built in its folder (below)
//   eingabe: geheim                  a line of standard input (one per line)
//   aufruf: fibu --pruefen %O/Kunde.MA
//   ende: 0
//   --- Vorlage NAME                 a file laid into the folder before the call
//   --- Ausgabe                      standard output
//   --- Fehler                       standard error
//   --- Datei NAME                   a file written by the call
//   --- Texte NAME                   the text lines ("T;...") of a file of
//                                    command lines, which do not depend on
//                                    the metrics of the fonts
//
// Placeholders: %O the case's folder, %V the program's version, %HEUTE
// today's date as the page footers and the messages write it, %ZEIT the
// time of a page footer. In the texts, \\ \t \r \xHH stand for a
// backslash, a tab, a carriage return and another control character; a
// line that would begin with "---" or "###" begins with a backslash; a
// last line "\ Kein Zeilenende" says that the text does not end with a line
// end. Files of the books and of command lines are shown from Windows-1252.
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "Berichtshilfen.h"
#include "Kernhilfen.h"
#include "changelog/Protokoll.h"
#include "common/Ansi.h"
#include "common/Datum.h"
#include "records/Kennwort.h"
#include "records/Satzarten.h"

namespace {

const QString keinZeilenende = QStringLiteral("\\ Kein Zeilenende");

struct Abschnitt {
    QString art;   // "Vorlage", "Ausgabe", "Fehler", "Datei", "Texte"
    QString name;  // the file of Vorlage, Datei and Texte
    QStringList zeilen;
};

struct Fall {
    QString titel;
    QStringList kopf;  // the lines before "ende:", as they stand
    QStringList mandanten, eingabe;
    QString aufruf;
    QString ende;  // as it stands: a number, or empty when not yet recorded
    QList<Abschnitt> abschnitte;
};

struct Falldatei {
    QString pfad;
    QStringList vorspann;
    QList<Fall> faelle;
    bool neu = false;  // a case took what its call gave
};

std::vector<Falldatei>& dateien()
{
    static std::vector<Falldatei> d;
    return d;
}

bool kopfzeile(const QString& z) { return z.startsWith(QLatin1String("### ")); }
bool abschnittszeile(const QString& z) { return z.startsWith(QLatin1String("--- ")); }

Falldatei einlesen(const QString& pfad)
{
    Falldatei d;
    d.pfad = pfad;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    QStringList zeilen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!zeilen.isEmpty() && zeilen.back().isEmpty())
        zeilen.removeLast();
    Fall* fall = nullptr;
    Abschnitt* abschnitt = nullptr;
    // The empty line before a case separates it from the one before.
    auto trennerWeg = [&] {
        if (abschnitt && !abschnitt->zeilen.isEmpty() && abschnitt->zeilen.back().isEmpty())
            abschnitt->zeilen.removeLast();
        else if (fall && !abschnitt && !fall->kopf.isEmpty() && fall->kopf.back().isEmpty())
            fall->kopf.removeLast();
    };
    for (const QString& z : zeilen) {
        if (kopfzeile(z)) {
            trennerWeg();
            d.faelle.append(Fall{});
            fall = &d.faelle.back();
            fall->titel = z.mid(4);
            abschnitt = nullptr;
        } else if (!fall) {
            d.vorspann << z;
        } else if (abschnittszeile(z)) {
            const QString kopf = z.mid(4);
            const qsizetype leer = kopf.indexOf(QLatin1Char(' '));
            fall->abschnitte.append(
                {kopf.left(leer < 0 ? kopf.size() : leer), leer < 0 ? QString() : kopf.mid(leer + 1), {}});
            abschnitt = &fall->abschnitte.back();
        } else if (abschnitt) {
            abschnitt->zeilen << z;
        } else if (z.startsWith(QLatin1String("ende:"))) {
            fall->ende = z.mid(5).trimmed();
        } else {
            fall->kopf << z;
            if (z.startsWith(QLatin1String("mandanten:")))
                fall->mandanten = z.mid(10).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            else if (z.startsWith(QLatin1String("eingabe:")))
                fall->eingabe << z.mid(8).trimmed();
            else if (z.startsWith(QLatin1String("aufruf:")))
                fall->aufruf = z.mid(7).trimmed();
        }
    }
    return d;
}

void schreiben(const Falldatei& d)
{
    QStringList z = d.vorspann;
    for (qsizetype i = 0; i < d.faelle.size(); ++i) {
        const Fall& f = d.faelle[i];
        if (i > 0)
            z << QString();
        z << QStringLiteral("### ") + f.titel;
        z << f.kopf;
        z << QStringLiteral("ende: ") + f.ende;
        for (const Abschnitt& a : f.abschnitte) {
            z << QStringLiteral("--- ") + a.art + (a.name.isEmpty() ? QString() : QStringLiteral(" ") + a.name);
            z << a.zeilen;
        }
    }
    QFile f(d.pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((z.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    qWarning("%s neu geschrieben", qPrintable(d.pfad));
}

// A text as the case files show it, line by line.
QStringList zeilenVon(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList zeilen;
    QString zeile;
    auto ende = [&] {
        if (zeile.startsWith(QLatin1String("---")) || zeile.startsWith(QLatin1String("###")))
            zeile.prepend(QLatin1Char('\\'));
        zeilen << zeile;
        zeile.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            ende();
        else if (u == '\\')
            zeile += QStringLiteral("\\\\");
        else if (u == '\t')
            zeile += QStringLiteral("\\t");
        else if (u == '\r')
            zeile += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7f)
            zeile += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            zeile += c;
    }
    if (!text.endsWith(QLatin1Char('\n'))) {
        ende();
        zeilen << keinZeilenende;
    }
    return zeilen;
}

// The lines of a text in the case file as the bytes they stand for (UTF-8).
QByteArray textAus(const QStringList& zeilen)
{
    QString text;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        if (zeilen[i] == keinZeilenende && i + 1 == zeilen.size()) {
            text.chop(1);
            break;
        }
        const QString& z = zeilen[i];
        for (qsizetype j = 0; j < z.size(); ++j) {
            if (z[j] != QLatin1Char('\\') || j + 1 >= z.size()) {
                text += z[j];
                continue;
            }
            const QChar n = z[++j];
            if (n == QLatin1Char('t'))
                text += QLatin1Char('\t');
            else if (n == QLatin1Char('r'))
                text += QLatin1Char('\r');
            else if (n == QLatin1Char('x') && j + 2 < z.size()) {
                text += QChar(z.mid(j + 1, 2).toInt(nullptr, 16));
                j += 2;
            } else
                text += n;
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

// The placeholders in place of what differs from run to run.
QString platzhalter(QString text, const QString& ordner)
{
    text.replace(ordner, QStringLiteral("%O"));
    static const QRegularExpression version(QStringLiteral("(?<![\\d.])") +
                                            QRegularExpression::escape(QStringLiteral(FIBU_VERSION)) +
                                            QStringLiteral("(?![\\d.])"));
    text.replace(version, QStringLiteral("%V"));
    // The call may have begun before midnight.
    const QDate heute = QDate::currentDate();
    for (const QDate& tag : {heute, heute.addDays(-1)})
        for (const QString& form : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy")})
            text.replace(tag.toString(form), QStringLiteral("%HEUTE"));
    static const QRegularExpression zeit(QStringLiteral("%HEUTE/ \\d\\d:\\d\\d"));
    text.replace(zeit, QStringLiteral("%HEUTE/ %ZEIT"));
    return text;
}

// A file of the books or of command lines, from Windows-1252.
QString ansiDatei(const QString& pfad)
{
    const std::vector<uint8_t> b = DateiLesen(pfad.toStdString());
    return QString::fromStdString(AnsiNachUtf8(std::string(b.begin(), b.end())));
}

// The words of a call: blanks separate them; double quotes hold blanks
// and the escapes of the texts (\" a quote).
QStringList woerter(const QString& aufruf)
{
    QStringList w;
    QString wort;
    bool inWort = false, zitat = false;
    for (qsizetype i = 0; i < aufruf.size(); ++i) {
        const QChar c = aufruf[i];
        if (zitat && c == QLatin1Char('\\') && i + 1 < aufruf.size()) {
            const QChar n = aufruf[++i];
            wort += n == QLatin1Char('t') ? QChar(u'\t') : n == QLatin1Char('n') ? QChar(u'\n') : n;
        } else if (c == QLatin1Char('"')) {
            zitat = !zitat;
            inWort = true;
        } else if (c == QLatin1Char(' ') && !zitat) {
            if (inWort)
                w << wort;
            wort.clear();
            inWort = false;
        } else {
            wort += c;
            inWort = true;
        }
    }
    if (inWort)
        w << wort;
    return w;
}

// The clean client of the cases: "Muster AG, 3000 Bern", two bookings of
// 1.1.1997 (one against the collective account), a VAT code whose account
// is there; every balance, count and counter as recalculation gives it.
TestKunde musterKunde()
{
    TestKunde k;
    k.name = "Muster AG";
    k.sammelsaldo = -50;
    k.konten = {EinKonto("1000", '1', "Kasse", 150, 2), EinKonto("1170", '1', "Vorsteuer", 0, 0),
                EinKonto("2000", '2', "Bank", -100, 1)};
    k.mwst = {{"V1", 'V', "Vorsteuer 8%", 8.0, "1170"}};
    k.buchungen = {EineBuchung("1000", "2000", 100, "Einlage", 1), EineBuchung("1000", "", 50, "Sammel", 2)};
    return k;
}

// The change log of "Protokolliert": begun on 2.1.1997, the deposit
// entered, and its text changed on 10.2.1997 at 23:30 UTC (11.2. in
// Zurich, the time zone of the calls).
void protokollSchreiben(const std::string& pr)
{
    std::vector<uint8_t> b(ProtokollKennung, ProtokollKennung + ProtokollKennungLaenge);
    tKette kette{};
    const auto eintrag = [&](uint16_t art, int64_t zeit, std::vector<uint8_t> vorher, std::vector<uint8_t> nachher) {
        tProtokolleintrag e;
        e.Nummer = art == protokollart::Begonnen ? 1 : art == protokollart::BuchungErfasst ? 2 : 3;
        e.Zeit = zeit;
        e.Benutzer = "anna";
        e.Version = "1.4.0";
        e.Art = art;
        e.Vorher = std::move(vorher);
        e.Nachher = std::move(nachher);
        if (art == protokollart::Begonnen)
            e.Zusatz = StaendeKodieren({tDateistand{240, {}}, tDateistand{768, {}}, tDateistand{0, {}}});
        EintragKodieren(e, kette, b);
    };
    TestBuchung einlage = EineBuchung("1000", "2000", 100, "Einlage", 1);
    const std::vector<uint8_t> vorher = JournalBytes(einlage);
    einlage.text = "Einlage bar";
    eintrag(protokollart::Begonnen, UtcSekunden(1997, 1, 2, 8, 0), {}, {});
    eintrag(protokollart::BuchungErfasst, UtcSekunden(1997, 1, 2, 9, 30), {}, vorher);
    eintrag(protokollart::BuchungGeaendert, UtcSekunden(1997, 2, 10, 23, 30), vorher, JournalBytes(einlage));
    DateiSchreiben(pr, b);
}

// The clients a case can name, built into its folder.
bool mandantBauen(const Testordner& o, const QString& name)
{
    TestKunde k = musterKunde();
    if (name == QLatin1String("Abweichend"))
        k.konten[0].saldo = 151;  // the journal gives 150
    else if (name == QLatin1String("Demo"))
        k.name = "Muster Handels AG";
    else if (name != QLatin1String("Kunde") && name != QLatin1String("Geschuetzt") && name != QLatin1String("Ziel") &&
             name != QLatin1String("Protokolliert"))
        return false;
    if (name == QLatin1String("Ziel"))
        k.name = "Ziel AG";
    const std::string n = name.toStdString();
    const std::string ma = KundeBauen(o, n, k);
    // The collective account (record 1 of the account file) has one booking.
    WertSetzen(o.datei(n + ".KT"), 154, int32_t(1));
    BernerKopf(DatumKodieren(1997, 1, 1))(o.datei(n));
    if (name == QLatin1String("Geschuetzt"))
        KopfAendern(ma, [](tMandant& m) { QVERIFY(KennwortSetzen(m, "geheim")); });
    if (name == QLatin1String("Protokolliert"))
        protokollSchreiben(o.datei(n + ".PR"));
    return true;
}

// The files under a folder, with their bytes.
std::map<QString, QByteArray> ordnerInhalt(const QString& ordner)
{
    std::map<QString, QByteArray> inhalt;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        QFile f(pfad);
        inhalt[pfad.mid(ordner.size() + 1)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unlesbar)");
    }
    return inhalt;
}

// The first line where the lines differ, for the message of a failure.
QString unterschied(const QStringList& ist, const QStringList& soll)
{
    for (qsizetype i = 0; i < std::max(ist.size(), soll.size()); ++i) {
        const QString a = i < ist.size() ? ist[i] : QStringLiteral("(nichts)");
        const QString b = i < soll.size() ? soll[i] : QStringLiteral("(nichts)");
        if (a != b)
            return QStringLiteral("Zeile %1: \"%2\" statt \"%3\"").arg(i + 1).arg(a, b);
    }
    return {};
}

}  // namespace

class TestAufrufe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aufruf_data();
    void aufruf();
    void cleanupTestCase();
};

void TestAufrufe::initTestCase()
{
    // The calls and the placeholders of their times in one time zone,
    // whatever the machine's is.
    setenv("TZ", "Europe/Zurich", 1);
    tzset();
    const QDir ordner(QStringLiteral(FIBU_AUFRUFE));
    for (const QString& name : ordner.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        dateien().push_back(einlesen(ordner.filePath(name)));
    QVERIFY(!dateien().empty());
}

void TestAufrufe::aufruf_data()
{
    QTest::addColumn<int>("datei");
    QTest::addColumn<int>("fall");
    for (size_t d = 0; d < dateien().size(); ++d) {
        const Falldatei& f = dateien()[d];
        for (qsizetype i = 0; i < f.faelle.size(); ++i)
            QTest::newRow(qPrintable(QFileInfo(f.pfad).baseName() + QStringLiteral(": ") + f.faelle[i].titel))
                << int(d) << int(i);
    }
}

void TestAufrufe::aufruf()
{
    QFETCH(int, datei);
    QFETCH(int, fall);
    Falldatei& d = dateien()[size_t(datei)];
    Fall& f = d.faelle[fall];
    Testordner o;
    const QString ordner = o.dir.path();
    for (const QString& m : f.mandanten)
        QVERIFY2(mandantBauen(o, m), qPrintable(QStringLiteral("unbekannter Mandant ") + m));
    for (const Abschnitt& a : f.abschnitte) {
        if (a.art != QLatin1String("Vorlage"))
            continue;
        QFile v(ordner + QLatin1Char('/') + a.name);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write(textAus(a.zeilen));
    }
    QStringList w = woerter(f.aufruf);
    QVERIFY2(!w.isEmpty() && w.takeFirst() == QLatin1String("fibu"), qPrintable(f.aufruf));
    for (QString& s : w)
        s.replace(QStringLiteral("%O"), ordner);
    const std::map<QString, QByteArray> vorher = ordnerInhalt(ordner);

    QProcess p;
    p.start(QStringLiteral(FIBU_PROGRAMM), w);
    for (const QString& e : f.eingabe)
        p.write((e + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    QVERIFY2(p.waitForFinished(120000), qPrintable(f.aufruf));
    const QString ende =
        p.exitStatus() == QProcess::NormalExit ? QString::number(p.exitCode()) : QStringLiteral("abgestürzt");

    // What the call gave, section by section, as the file shows it.
    Fall ist = f;
    ist.ende = ende;
    ist.abschnitte.clear();
    auto abschnitt = [&](const QString& art, const QString& name, const QString& text) {
        ist.abschnitte.append({art, name, zeilenVon(platzhalter(text, ordner))});
    };
    for (const Abschnitt& a : f.abschnitte)
        if (a.art == QLatin1String("Vorlage"))
            ist.abschnitte.append(a);
    abschnitt(QStringLiteral("Ausgabe"), {}, QString::fromUtf8(p.readAllStandardOutput()));
    abschnitt(QStringLiteral("Fehler"), {}, QString::fromUtf8(p.readAllStandardError()));
    for (const Abschnitt& a : f.abschnitte) {
        const QString pfad = ordner + QLatin1Char('/') + a.name;
        if (a.art == QLatin1String("Datei")) {
            abschnitt(a.art, a.name, QFile::exists(pfad) ? ansiDatei(pfad) : QStringLiteral("(fehlt)\n"));
        } else if (a.art == QLatin1String("Texte")) {
            QString texte = QStringLiteral("(fehlt)\n");
            if (QFile::exists(pfad)) {
                texte.clear();
                for (const QString& z : ansiDatei(pfad).split(QStringLiteral("\r\n")))
                    if (z.startsWith(QLatin1String("T;")))
                        texte += z + QLatin1Char('\n');
            }
            abschnitt(a.art, a.name, texte);
        }
    }

    if (qEnvironmentVariableIntValue("GOLDEN_NEU") == 1) {
        f = ist;
        d.neu = true;
        return;
    }
    QCOMPARE(ende, f.ende);
    QCOMPARE(ist.abschnitte.size(), f.abschnitte.size());
    for (qsizetype i = 0; i < f.abschnitte.size(); ++i) {
        const Abschnitt& a = ist.abschnitte[i];
        const Abschnitt& s = f.abschnitte[i];
        QCOMPARE(a.art + a.name, s.art + s.name);
        if (a.zeilen != s.zeilen)
            QFAIL(qPrintable(QStringLiteral("%1 %2, %3").arg(a.art, a.name, unterschied(a.zeilen, s.zeilen))));
    }
    // A call that fails writes nothing.
    if (ende != QLatin1String("0")) {
        const std::map<QString, QByteArray> nachher = ordnerInhalt(ordner);
        QStringList anders;
        for (const auto& [name, inhalt] : nachher)
            if (!vorher.count(name) || vorher.at(name) != inhalt)
                anders << name;
        for (const auto& [name, inhalt] : vorher)
            if (!nachher.count(name))
                anders << name + QStringLiteral(" (gelöscht)");
        QCOMPARE(anders.join(QStringLiteral(", ")), QString());
    }
}

void TestAufrufe::cleanupTestCase()
{
    for (const Falldatei& d : dateien())
        if (d.neu)
            schreiben(d);
}

QTEST_GUILESS_MAIN(TestAufrufe)
#include "tst_aufrufe.moc"
