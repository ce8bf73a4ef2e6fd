// Composing and showing a long report: 2,000 pages of journal-like lines
// (60 lines of 8 columns a page) recorded for the screen, then page 1 and
// page 2,000 shown from the journal and a page redrawn after a zoom change.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "printing/Aufbereiter.h"
#include "printing/QtFlaeche.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const int seiten = 2000, zeilen = 60;
    // The preview image at 96 dpi (A4), the scratch surface measured as a
    // 300 dpi printer.
    QtFlaeche vorschau(96, 96, 794, 1123);
    QtFlaeche temp(300, 300, 2480, 3508, false);
    tAufbereiterUmgebung u;
    u.Vorschau = &vorschau;
    u.TempPrn = &temp;
    u.NeuesJournal = [] { return std::make_unique<Journaldatei>(); };
    TAufbereiter prn(u);
    prn.Title = "Mero-Daten";

    QElapsedTimer uhr;
    uhr.start();
    prn.BeginOutput(false);
    prn.Command("Rand;6;6;6;6");
    for (int s = 1; s <= seiten; ++s) {
        if (s > 1)
            prn.FormFeed();
        prn.Text(105, 0, "Journal Seite " + std::to_string(s));
        prn.NewLine();
        prn.Line(0, 190);
        for (int z = 0; z < zeilen; ++z) {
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
    double komponieren = double(uhr.nsecsElapsed()) / 1e6;
    qint64 groesse = QFileInfo(QString::fromStdString(prn.JournalName())).size();

    uhr.restart();
    prn.SeiteZeigen(1);
    double seite1 = double(uhr.nsecsElapsed()) / 1e6;
    uhr.restart();
    prn.SeiteZeigen(seiten);
    double seiteN = double(uhr.nsecsElapsed()) / 1e6;
    size_t listenzeilen = prn.Seitenliste().size();

    vorschau.GroesseSetzen(794 * 3 / 2, 1123 * 3 / 2);
    uhr.restart();
    prn.ZoomAnwenden(1.5);
    double zoom = double(uhr.nsecsElapsed()) / 1e6;

    std::printf("Seiten: %d (PageCount %d), %d Zeilen zu 8 Spalten je Seite\n", seiten, int(prn.PageCount), zeilen);
    std::printf("Komponieren:              %9.1f ms\n", komponieren);
    std::printf("Journal:                  %9.1f MB (%lld Bytes)\n", double(groesse) / 1e6, (long long)groesse);
    std::printf("Seite 1 zeigen:           %9.2f ms\n", seite1);
    std::printf("Seite %d zeigen:        %9.2f ms (%zu Zeilen in der Seitenliste)\n", seiten, seiteN, listenzeilen);
    std::printf("Neu zeichnen nach Zoom:   %9.2f ms\n", zoom);
    return 0;
}
