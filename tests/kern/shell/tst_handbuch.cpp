// The manual page (man/fibu.1) against the tables the program reads: the
// reports that fibu --bericht takes, each with its title, for each option
// of a report's fields the reports that show it, and every command with
// its options (there and in fibu --help).
#include <QFile>
#include <QTest>

#include "common/Ansi.h"
#include "reports/Bericht.h"
#include "shell/Befehlszeile.h"

namespace {

QStringList handbuch()
{
    QFile f(QStringLiteral(FIBU_HANDBUCH));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// A name as the manual page writes it: "\\-\\-konto\\-von".
QString roff(const QString& text)
{
    QString r = text;
    return r.replace(QLatin1Char('-'), QStringLiteral("\\-"));
}

QString titel(const tBericht& b) { return QString::fromStdString(AnsiNachUtf8(BerichtTitelVon(b.Code))); }

// The paragraph of the manual that begins with the line anfang, up to the
// next paragraph, as one line.
QString absatz(const QStringList& zeilen, const QString& anfang)
{
    const qsizetype i = zeilen.indexOf(anfang);
    if (i < 0)
        return {};
    QStringList a;
    for (qsizetype j = i + 1; j < zeilen.size() && !zeilen[j].startsWith(QLatin1String(".TP")) &&
         !zeilen[j].startsWith(QLatin1String(".RE"));
         ++j)
        a << zeilen[j];
    return a.join(QLatin1Char(' '));
}

}  // namespace

class TestHandbuch : public QObject {
    Q_OBJECT
private slots:
    void berichte();
    void felder_data();
    void felder();
    void befehle();
};

// The codes of --bericht, in the order of the menu, each with its title:
// ".B bil" and "Bilanz," line after line, the last one ending in ".".
void TestHandbuch::berichte()
{
    const QStringList zeilen = handbuch();
    QVERIFY(!zeilen.isEmpty());
    qsizetype i = zeilen.indexOf(QStringLiteral("nennt die Auswertung:"));
    QVERIFY(i >= 0);
    QStringList imHandbuch;
    for (++i; i + 1 < zeilen.size() && zeilen[i].startsWith(QLatin1String(".B ")); i += 2) {
        QString t = zeilen[i + 1];
        const bool letzter = t.endsWith(QLatin1Char('.'));
        t.chop(1);
        imHandbuch << zeilen[i].mid(3) + QLatin1Char(' ') + t;
        if (letzter)
            break;
    }
    QStringList inDerTabelle;
    for (const tBericht& b : Berichte)
        if (b.Generator)
            inDerTabelle << QString::fromLatin1(b.Code) + QLatin1Char(' ') + titel(b);
    QCOMPARE(imHandbuch.join(QStringLiteral(", ")), inDerTabelle.join(QStringLiteral(", ")));
}

void TestHandbuch::felder_data()
{
    QTest::addColumn<QString>("anfang");  // the line that names the option
    QTest::addColumn<unsigned>("feld");
    QTest::newRow("--von, --bis") << R"(.BI \-\-von " DATUM" "\fR, \fP\-\-bis " DATUM)" << unsigned(bfZeitraum);
    QTest::newRow("--konto-von, --konto-bis")
        << R"(.BI \-\-konto\-von " NR" "\fR, \fP\-\-konto\-bis " NR)" << unsigned(bfKonten);
    QTest::newRow("--kategorie") << R"(.BI \-\-kategorie " 0\-3")" << unsigned(bfKonten);
    QTest::newRow("--text") << R"(.BI \-\-text " TEXT")" << unsigned(bfText);
}

// An option of a report's fields names the reports that take it:
// "(Journal, Kontoauszug)".
void TestHandbuch::felder()
{
    QFETCH(QString, anfang);
    QFETCH(unsigned, feld);
    QStringList mit;
    for (const tBericht& b : Berichte)
        if (b.Generator && (b.Felder & feld))
            mit << titel(b);
    const QString text = absatz(handbuch(), anfang);
    QVERIFY2(!text.isEmpty(), qPrintable(anfang));
    const QString erwartet = QLatin1Char('(') + mit.join(QStringLiteral(", ")) + QLatin1Char(')');
    QVERIFY2(text.contains(erwartet), qPrintable(text + " nennt nicht " + erwartet));
}

// Every command and every option of it stands in the synopsis of the
// manual page and in the help.
void TestHandbuch::befehle()
{
    const QString handbuchtext = handbuch().join(QLatin1Char('\n'));
    const QString hilfe = QString::fromStdString(Hilfetext());
    QStringList fehlt;
    for (const tBefehlsform& f : Befehlsformen()) {
        QStringList namen{QString::fromLatin1(f.Name)};
        for (const tOption& o : f.Optionen)
            namen << QStringLiteral("--") + QString::fromLatin1(o.Name);
        for (const QString& n : namen) {
            if (!handbuchtext.contains(roff(n)))
                fehlt << n + QStringLiteral(" im Handbuch");
            if (!hilfe.contains(n))
                fehlt << n + QStringLiteral(" in der Hilfe");
        }
    }
    QCOMPARE(fehlt.join(QStringLiteral(", ")), QString());
}

QTEST_APPLESS_MAIN(TestHandbuch)
#include "tst_handbuch.moc"
