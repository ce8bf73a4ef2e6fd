// Helpers of the benchmark programs: the program set up on a demo client
// named by the command line, the wall time of a call and of a peer's run,
// the median of repeated runs, and the dates of a ledger journal.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "accounting/Demo.h"

// Before the QApplication: the offscreen platform, unless QT_QPA_PLATFORM
// names one.
void BenchPlattformWaehlen();

// Where the demo client of a benchmark goes, and how large it is.
struct tBenchDemo {
    std::string ordner;
    tDemoVorgaben vorgaben;
};

// The program set up as at its start, amounts as "1,000.00"; the demo
// client from the command line "PROGRAMM [ORDNER [BUCHUNGEN [KONTEN]]]"
// (the defaults given here), of the year 2026, replacing one there. Prints
// the line "Demo-Mandant: ..." before the client is created.
tBenchDemo BenchEinrichten(QApplication& app, const std::string& ordner, int buchungen, int konten);

// The median of the runs (0 when there are none).
double Median(std::vector<double> v);

// Wall time of f in ms.
double Messen(const std::function<void()>& f);

// Wall time of a peer's run in ms (its output discarded), or -1 when it is
// not installed or fails.
double Peer(const QString& programm, const QStringList& argumente);

// The open client's opening date as a ledger date "2026/01/01".
std::string LedgerEroeffnungsdatum();

// A date key "20260315" as a ledger date "2026/03/15".
std::string LedgerDatum(const std::string& schluessel);
