// Helpers of the report tests, without a window: a composer on surfaces
// with fixed metrics that records its command lines in memory, the fixed
// formats and the header of the small clients the reports are run on, the
// recorded lines searched and split into pages, and the comparison of a
// recording with its expected file.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printing/Aufbereiter.h"
#include "Kernhilfen.h"
#include "Testflaeche.h"

// A composer on surfaces with fixed metrics, the journal in memory.
struct Berichtsaufbau {
    Testflaeche vorschau, temp;
    Testdrucker drucker;
    tSchrift schrift;
    std::vector<std::string> zeilen;
    std::unique_ptr<TAufbereiter> prn;

    explicit Berichtsaufbau(bool quer, int32_t seitenhoehe = 3300);

    // Runs the report of code through the dispatcher, with an empty
    // selection; the recorded lines in UTF-8.
    QStringList bericht(const std::string& code);
    // Runs the report that Berichtscode and Berichtsauswahl name; the
    // recorded lines in UTF-8.
    QStringList ausgeben();
    // The lines recorded so far, in UTF-8.
    QStringList aufgezeichnet() const;
};

// The formats of the recordings: amounts as "1,000.00", the date and time
// of the footers fixed to datum and "17:45".
void BerichtsformateFestlegen(const std::string& datum);

// For KundeOeffnen: the client's header names "3000 Bern" as its place
// and buchungsdatum as its booking date.
Dateiaenderung BernerKopf(double buchungsdatum);

// The recording without the moves of the pen ("Go").
QStringList OhneBewegungen(const QStringList& alle);

// The index of the first place where folge stands in alle, line after
// line, the moves of the pen left aside; -1 when it does not.
qsizetype FolgeFinden(const QStringList& alle, const QStringList& folge);

// The pages of a recording, split at the page breaks ("ff").
std::vector<QStringList> Seiten(const QStringList& ist);

// The recording ist equals the expected file datei in the folder of the
// expected report recordings (tests/kern/reports/berichte): the first line
// that differs fails the test with its number and both texts. With
// GOLDEN_NEU=1 the file is written anew from ist instead.
void ErwartungVergleichen(const QStringList& ist, const QString& datei);
// The same against the file datei in ordner.
void ErwartungVergleichen(const QStringList& ist, const QString& ordner, const QString& datei);
