// Composing and showing a long report: 2,000 pages of journal-like lines
// (60 lines of 8 columns a page) recorded for the screen, then page 1 and
// page 2,000 shown from the journal and a page redrawn after a zoom change.
//
//   seiten_bench [RUNDEN]
//
// The composition runs twice a round: measured as a 300 dpi printer when
// none is set up, and with the program's printer service on a QPrinter
// (printing into a PDF file at high resolution), whose measuring surface
// breaks the lines and pages then.
//
// Each round composes with fresh surfaces and a fresh composer, so that no
// round profits from what an earlier one measured. The figures are the
// median of the rounds with their smallest and largest value; the limit of
// the composition is checked against the median. The checksums of the
// journal and of the shown pages tell whether a change to the composer
// altered what it records or draws: they must stay the same.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "printing/Aufbereiter.h"
#include "printing/QtDrucker.h"
#include "printing/QtFlaeche.h"

namespace {

constexpr int Seiten = 2000, Zeilen = 60;
constexpr double GrenzeMs = 500;

struct tRunde {
    double komponieren = 0, seite1 = 0, seiteN = 0, zoom = 0, mitDrucker = 0;
    qint64 groesse = 0;
    size_t listenzeilen = 0;
    int seitenzahl = 0;
    QByteArray journal, bild1, bildN, bildZoom, journalDrucker;
};

QByteArray pruefsumme(const QByteArray& daten)
{
    return QCryptographicHash::hash(daten, QCryptographicHash::Sha1).toHex().left(16);
}

QByteArray bildsumme(const QImage& b)
{
    return pruefsumme(QByteArray(reinterpret_cast<const char*>(b.constBits()), qsizetype(b.sizeInBytes())));
}

double ms(const QElapsedTimer& uhr) { return double(uhr.nsecsElapsed()) / 1e6; }

QByteArray journalsumme(const TAufbereiter& prn, qint64* groesse = nullptr)
{
    QFile datei(QString::fromStdString(prn.JournalName()));
    if (!datei.open(QIODevice::ReadOnly))
        return "(kein Journal)";
    QByteArray inhalt = datei.readAll();
    if (groesse)
        *groesse = inhalt.size();
    return pruefsumme(inhalt);
}

// The report: every page a title, a rule and 60 lines of 8 columns.
void komponieren(TAufbereiter& prn)
{
    prn.BeginOutput(false);
    prn.Command("Rand;6;6;6;6");
    for (int s = 1; s <= Seiten; ++s) {
        if (s > 1)
            prn.FormFeed();
        prn.Text(105, 0, "Journal Seite " + std::to_string(s));
        prn.NewLine();
        prn.Line(0, 190);
        for (int z = 0; z < Zeilen; ++z) {
            prn.PendingLineFeeds = 1;
            prn.Text(0, 15, std::to_string(s * 100 + z));
            prn.Text(16, 20, "01.02.2024");
            prn.Text(37, 15, "1200");
            prn.Text(53, 15, "3400");
            prn.Text(69, 60, "Buchungstext der Zeile " + std::to_string(z));
            prn.Amount(150, -20, 1234.56 * z);
            prn.Amount(170, -20, -98.7 * z);
            prn.Text(172, 18, "V" + std::to_string(z % 10));
        }
    }
    prn.EndOutput();  // ends the recording and shows page 1
}

tAufbereiterUmgebung umgebung(QtFlaeche& vorschau, QtFlaeche& temp, Druckerdienst* drucker)
{
    tAufbereiterUmgebung u;
    u.Vorschau = &vorschau;
    u.TempPrn = &temp;
    u.Drucker = drucker;
    u.NeuesJournal = [] { return std::make_unique<Journaldatei>(); };
    return u;
}

tRunde runde()
{
    tRunde r;
    {
        QTemporaryDir ordner;
        QPrinter drucker(QPrinter::HighResolution);
        drucker.setOutputFormat(QPrinter::PdfFormat);
        drucker.setOutputFileName(ordner.filePath(QStringLiteral("bericht.pdf")));
        QtDruckerdienst dienst(drucker);
        QtFlaeche vorschau(96, 96, 794, 1123);
        QtFlaeche temp(300, 300, 2480, 3508, false);
        TAufbereiter prn(umgebung(vorschau, temp, &dienst));
        prn.Title = "Mero-Daten";
        QElapsedTimer uhr;
        uhr.start();
        komponieren(prn);
        r.mitDrucker = ms(uhr);
        r.journalDrucker = journalsumme(prn);
    }

    // The preview image at 96 dpi (A4), the scratch surface measured as a
    // 300 dpi printer.
    QtFlaeche vorschau(96, 96, 794, 1123);
    QtFlaeche temp(300, 300, 2480, 3508, false);
    TAufbereiter prn(umgebung(vorschau, temp, nullptr));
    prn.Title = "Mero-Daten";

    QElapsedTimer uhr;
    uhr.start();
    komponieren(prn);
    r.komponieren = ms(uhr);
    r.bild1 = bildsumme(vorschau.Bildspeicher());
    r.journal = journalsumme(prn, &r.groesse);

    uhr.restart();
    prn.SeiteZeigen(1);
    r.seite1 = ms(uhr);
    if (bildsumme(vorschau.Bildspeicher()) != r.bild1)
        r.bild1 += " (zweimal verschieden)";
    uhr.restart();
    prn.SeiteZeigen(Seiten);
    r.seiteN = ms(uhr);
    r.bildN = bildsumme(vorschau.Bildspeicher());
    r.listenzeilen = prn.Seitenliste().size();
    r.seitenzahl = prn.PageCount;

    vorschau.GroesseSetzen(794 * 3 / 2, 1123 * 3 / 2);
    uhr.restart();
    prn.ZoomAnwenden(1.5);
    r.zoom = ms(uhr);
    r.bildZoom = bildsumme(vorschau.Bildspeicher());
    return r;
}

struct tWerte {
    double median, kleinster, groesster;
};

tWerte werte(const std::vector<tRunde>& runden, double tRunde::*feld)
{
    std::vector<double> v;
    for (const tRunde& r : runden)
        v.push_back(r.*feld);
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void zeile(const char* was, const tWerte& w)
{
    std::printf("%-26s %9.2f ms  (%.2f bis %.2f)\n", was, w.median, w.kleinster, w.groesster);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int anzahl = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<tRunde> runden;
    for (int i = 0; i < anzahl; ++i)
        runden.push_back(runde());
    const tRunde& erste = runden.front();
    bool gleich = true;
    for (const tRunde& r : runden)
        gleich = gleich && r.journal == erste.journal && r.bild1 == erste.bild1 && r.bildN == erste.bildN &&
            r.bildZoom == erste.bildZoom && r.journalDrucker == erste.journalDrucker;

    std::printf("Seiten: %d (PageCount %d), %d Zeilen zu 8 Spalten je Seite, %d Runden (Median, kleinster bis "
                "größter Wert)\n",
                Seiten, erste.seitenzahl, Zeilen, anzahl);
    const tWerte komponieren = werte(runden, &tRunde::komponieren);
    zeile("Komponieren:", komponieren);
    std::printf("Journal:                   %9.1f MB (%lld Bytes)\n", double(erste.groesse) / 1e6,
                (long long)erste.groesse);
    zeile("Seite 1 zeigen:", werte(runden, &tRunde::seite1));
    char was[64];
    std::snprintf(was, sizeof was, "Seite %d zeigen:", Seiten);
    zeile(was, werte(runden, &tRunde::seiteN));
    std::printf("  (%zu Zeilen in der Seitenliste)\n", erste.listenzeilen);
    zeile("Neu zeichnen nach Zoom:", werte(runden, &tRunde::zoom));
    const tWerte mitDrucker = werte(runden, &tRunde::mitDrucker);
    zeile("Komponieren mit Drucker:", mitDrucker);
    std::printf("Prüfsummen: Journal %s, Seite 1 %s, Seite %d %s, Zoom %s, Journal mit Drucker %s%s\n",
                erste.journal.constData(), erste.bild1.constData(), Seiten, erste.bildN.constData(),
                erste.bildZoom.constData(), erste.journalDrucker.constData(), gleich ? "" : " (Runden verschieden!)");
    auto urteil = [](double median) { return median <= GrenzeMs ? "erreicht" : "NICHT erreicht"; };
    std::printf("Grenze Komponieren: %.0f ms; Median %.1f ms: %s; mit Drucker %.1f ms: %s\n", GrenzeMs,
                komponieren.median, urteil(komponieren.median), mitDrucker.median, urteil(mitDrucker.median));
    return gleich ? 0 : 1;
}
