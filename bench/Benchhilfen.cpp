/*
 * Prepares the global settings a benchmark needs and times work in milliseconds, either a call in
 * this process or a whole run of another program. BenchEinrichten only fills in the demo's
 * settings; the caller creates the client from them. The ledger opening date comes from the global
 * ManPuffer, so it needs an open client.
 */
#include "Benchhilfen.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#include "accounting/Betraege.h"
#include "client/Mandant.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "records/Satzarten.h"
#include "shell/Start.h"

void BenchPlattformWaehlen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

tBenchDemo BenchEinrichten(QApplication& app, const std::string& ordner, int buchungen, int konten)
{
    AnwendungEinrichten(app);
    TagesdatumSetzen();
    Dezimaltrenner = '.';
    Tausendertrenner = ",";
    const QStringList argumente = app.arguments();
    tBenchDemo d;
    d.ordner = argumente.size() > 1 ? argumente[1].toStdString() : ordner;
    // toInt gives 0 for an argument that is not a number, not the default.
    d.vorgaben.buchungen = argumente.size() > 2 ? argumente[2].toInt() : buchungen;
    d.vorgaben.konten = argumente.size() > 3 ? argumente[3].toInt() : konten;
    d.vorgaben.jahr = 2026;
    d.vorgaben.ueberschreiben = true;
    BetraegeErzeugen();

    std::printf("Demo-Mandant: %d Buchungen, %d Konten in %s\n", d.vorgaben.buchungen, d.vorgaben.konten,
                d.ordner.c_str());
    std::fflush(stdout);
    return d;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // An even count takes the upper middle: of 1, 2, 3, 4 the result is 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

double Messen(const std::function<void()>& f)
{
    QElapsedTimer uhr;
    uhr.start();
    f();
    return double(uhr.nsecsElapsed()) / 1e6;
}

double Peer(const QString& programm, const QStringList& argumente)
{
    if (QStandardPaths::findExecutable(programm).isEmpty())
        return -1;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer uhr;
    uhr.start();
    p.start(programm, argumente);
    // Waits up to ten minutes; a program that does not start also ends here.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return double(uhr.nsecsElapsed()) / 1e6;
}

std::string LedgerEroeffnungsdatum()
{
    const tMandant m = tMandant::Lesen(ManPuffer);
    int j = 0, mo = 0, t = 0;
    DatumDekodieren(m.Eroeffnungsdatum, j, mo, t);
    char datum[16];
    std::snprintf(datum, sizeof datum, "%04d/%02d/%02d", j, mo, t);
    return datum;
}

std::string LedgerDatum(const std::string& schluessel)
{
    // The key needs at least 6 characters, since substr throws when it starts past the end.
    return schluessel.substr(0, 4) + "/" + schluessel.substr(4, 2) + "/" + schluessel.substr(6, 2);
}
