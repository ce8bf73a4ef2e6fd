/*
 * Runs a report without a window and checks what it records. A Berichtsaufbau hands its own
 * surfaces and line buffer to a composer; the report is dispatched on the globals Berichtscode and
 * Berichtsauswahl, and the lines come back converted from ANSI to UTF-8. The free functions then
 * search, split or compare that list. Fix the formats before a report runs, since they are globals
 * too.
 */
#include "Berichtshilfen.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"

Berichtsaufbau::Berichtsaufbau(bool quer, int32_t seitenhoehe)
{
    drucker.querformat = quer;
    drucker.hoehe = seitenhoehe;
    // The composer keeps pointers to members and a factory that captures this, so the object must
    // stay at its address while prn lives.
    prn = std::make_unique<TAufbereiter>(tAufbereiterUmgebung{
        &vorschau, &temp, &drucker, [this] { return std::make_unique<Speicherjournal>(&zeilen); }});
}

QStringList Berichtsaufbau::bericht(const std::string& code)
{
    Berichtscode = code;
    Berichtstitel = BerichtTitelVon(code);
    // The selection is global; without the reset, one set for an earlier report would narrow this
    // one.
    Berichtsauswahl = {};
    return ausgeben();
}

QStringList Berichtsaufbau::ausgeben()
{
    BerichtAusgeben(*prn, schrift);
    return aufgezeichnet();
}

QStringList Berichtsaufbau::aufgezeichnet() const
{
    QStringList l;
    for (const std::string& z : zeilen)
        l << QString::fromStdString(AnsiNachUtf8(z));
    return l;
}

void BerichtsformateFestlegen(const std::string& datum)
{
    Dezimaltrenner = '.';
    Tausendertrenner = ",";
    KurzesDatum = [datum](auto) { return datum; };
    KurzeZeit = [](auto) { return std::string("17:45"); };
    BetraegeErzeugen();
}

Dateiaenderung BernerKopf(double buchungsdatum)
{
    return [buchungsdatum](const std::string& basis) {
        KopfAendern(basis + ".MA", [buchungsdatum](tMandant& m) {
            m.Ort = "3000 Bern";
            m.Buchungsdatum = buchungsdatum;
        });
    };
}

QStringList OhneBewegungen(const QStringList& alle)
{
    QStringList zeilen;
    for (const QString& z : alle)
        if (!z.startsWith(QLatin1String("Go;")))
            zeilen << z;
    return zeilen;
}

qsizetype FolgeFinden(const QStringList& alle, const QStringList& folge)
{
    // The index returned counts in this filtered list: for "Go;1", "a", "b" the search for "b"
    // gives 1, not 2.
    const QStringList zeilen = OhneBewegungen(alle);
    // An empty folge matches at once and gives 0; one longer than the list never enters the loop.
    for (qsizetype i = 0; i + folge.size() <= zeilen.size(); ++i) {
        qsizetype j = 0;
        while (j < folge.size() && zeilen[i + j] == folge[j])
            ++j;
        if (j == folge.size())
            return i;
    }
    return -1;
}

std::vector<QStringList> Seiten(const QStringList& ist)
{
    // Starting with one page gives one page more than there are "ff" lines, so a break at the end
    // leaves an empty last page.
    std::vector<QStringList> s(1);
    for (const QString& z : ist) {
        if (z == "ff")
            s.emplace_back();
        else
            s.back() << z;
    }
    return s;
}

void ErwartungVergleichen(const QStringList& ist, const QString& datei)
{
    ErwartungVergleichen(ist, QStringLiteral(FIBU_BERICHTE_ERWARTET), datei);
}

void ErwartungVergleichen(const QStringList& ist, const QString& ordner, const QString& datei)
{
    const QString pfad = ordner + "/" + datei;
    if (qEnvironmentVariableIntValue("GOLDEN_NEU") == 1) {
        QDir().mkpath(ordner);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((ist.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        qWarning("%s neu geschrieben", qPrintable(pfad));
        return;
    }
    QFile f(pfad);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(pfad + " fehlt (GOLDEN_NEU=1 schreibt es)"));
    QStringList soll = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The file ends in a newline, so "a\nb\n" splits into "a", "b" and an empty string that is no
    // recorded line.
    if (!soll.isEmpty() && soll.back().isEmpty())
        soll.removeLast();
    // Only the common length is compared here, so a differing line is reported before a mere
    // difference in length.
    for (qsizetype i = 0; i < std::min(ist.size(), soll.size()); ++i)
        if (ist[i] != soll[i])
            QFAIL(qPrintable(
                QStringLiteral("%1, Zeile %2: \"%3\" statt \"%4\"").arg(datei).arg(i + 1).arg(ist[i], soll[i])));
    QCOMPARE(ist.size(), soll.size());
}
