// Benchmark of the booking window on a demo client of 100,000 bookings and
// 300 accounts: showing the window, scrolling to the start and back, paging
// through the list, entering 1,000 bookings at random dates through the
// window's OK path, and a search through all bookings that finds nothing,
// set against reading the journal once. The flushes (fdatasync of the
// record files and their rollback files, fsync of the folder) are counted
// and timed through the core's system calls, so that the
// cost of making each booking durable shows beside the booking's time.
//
//   buchen_bench [ORDNER] [BUCHUNGEN] [KONTEN] [EINGABEN]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Testhilfen.h"
#include "accounting/Betraege.h"
#include "accounting/Demo.h"
#include "accounting/Kontentabelle.h"
#include "booking/Buchen1.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "client/Mandant.h"
#include "shell/Start.h"

namespace {

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The median of n runs of f, in seconds.
double median(int n, const std::function<void()>& f)
{
    // n must be at least 1, or there is no middle element to return. The odd counts used here have
    // a true middle: 21 runs give index 10.
    std::vector<double> zeiten;
    for (int i = 0; i < n; ++i) {
        const double t0 = jetzt();
        f();
        zeiten.push_back(jetzt() - t0);
    }
    std::sort(zeiten.begin(), zeiten.end());
    return zeiten[zeiten.size() / 2];
}

// Reads the whole file with one read; the bytes read.
int64_t einmalLesen(const std::string& pfad, std::vector<char>& puffer)
{
    const int fd = ::open(pfad.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st {};
    ::fstat(fd, &st);
    // The buffer belongs to the caller and keeps its size, so repeated reads of the same file do
    // not pay for the allocation again.
    puffer.resize(size_t(st.st_size));
    const ssize_t r = ::read(fd, puffer.data(), puffer.size());
    ::close(fd);
    return r;
}

// sendEvent delivers at once and not through the event queue, so the widget has handled both
// events when this returns and a timer around it covers that work.
void taste(QWidget* w, int k)
{
    QKeyEvent druck(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &druck);
    QKeyEvent los(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &los);
}

// The flushes of the record file manager since the last reset.
struct Flushes {
    long anzahl = 0;
    double zeit = 0;  // seconds
} flushes;

// Puts counting wrappers in place of the two flush calls; they go on to the real ones through
// DateisystemStandard(), not through dateiSys, which would call the wrapper again. Both add to the
// same counter, so the figure printed as fdatasync includes the folder's fsync. The wrappers stay
// in place until the program ends.
void flushesZaehlen()
{
    dateiSys.fdatasync = [](int fd) {
        const double t = jetzt();
        const int r = DateisystemStandard().fdatasync(fd);
        flushes.zeit += jetzt() - t;
        ++flushes.anzahl;
        return r;
    };
    dateiSys.fsync = [](int fd) {
        const double t = jetzt();
        const int r = DateisystemStandard().fsync(fd);
        flushes.zeit += jetzt() - t;
        ++flushes.anzahl;
        return r;
    };
}

int journalSaetze()
{
    // Asks for the size first, so that Dateigroesse counts the records added since the last call.
    Dms(dmsGroesse, JouDatei[JouHaupt]);
    return JouDatei[JouHaupt].Dateigroesse / tBuchung::Laenge;
}

}  // namespace

// The order of the measurements matters: opening, showing, scrolling, searching and the plain read
// all run on the untouched demo journal, and the entries come last because they lengthen it. The
// exit code is 0 only when the goals are met.
int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which picks its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    TagesdatumSetzen();
    const QStringList argumente = app.arguments();
    const std::string ordner = argumente.size() > 1 ? argumente[1].toStdString() : "/tmp/fibu_buchen_bench";
    tDemoVorgaben v;
    v.buchungen = argumente.size() > 2 ? argumente[2].toInt() : 100000;
    v.konten = argumente.size() > 3 ? argumente[3].toInt() : 300;
    v.jahr = 2026;
    v.ueberschreiben = true;  // the measuring client is made afresh at each run
    const int eingaben = argumente.size() > 4 ? argumente[4].toInt() : 1000;
    // The amounts typed into the fields below are written with a point, such as "0.01".
    Dezimaltrenner = '.';
    BetraegeErzeugen();
    SkriptBoxen boxen;

    std::printf("Demo-Mandant: %d Buchungen, %d Konten in %s\n", v.buchungen, v.konten, ordner.c_str());
    double t0 = jetzt();
    const std::string fehler = DemoAnlegen(ordner, v);
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        return 1;
    }
    std::printf("  angelegt in %.1f s\n", jetzt() - t0);
    // Closed and opened again so that opening is timed apart from creating. MandantOeffnen takes
    // no path; it needs Basisname set beforehand.
    MandantSchliessen();
    Basisname = ordner + "/Demo.MA";
    t0 = jetzt();
    if (!MandantOeffnen()) {
        std::fprintf(stderr, "Mandant nicht geöffnet\n");
        return 1;
    }
    const double oeffnen = jetzt() - t0;
    const std::string jo = JouDateiname;
    const int anzahl = journalSaetze();

    TBuchForm form;
    t0 = jetzt();
    form.show();  // FormShow the first time
    const double ersteAnzeige = jetzt() - t0;
    const double anzeigen = median(21, [&] { form.FormShow(); });

    // Scrolling to the start and back to the end.
    const int maximum = form.BildScroll->maximum();
    std::vector<double> zumAnfang, zumEnde;
    // setValue does nothing when the value stays the same, so the two ends alternate to make the
    // timed calls really move the list.
    for (int i = 0; i < 51; ++i) {
        t0 = jetzt();
        form.BildScroll->setValue(0);
        zumAnfang.push_back(jetzt() - t0);
        t0 = jetzt();
        form.BildScroll->setValue(maximum);
        zumEnde.push_back(jetzt() - t0);
    }
    std::sort(zumAnfang.begin(), zumAnfang.end());
    std::sort(zumEnde.begin(), zumEnde.end());

    // Page Down from the start, 2,000 steps.
    form.BildScroll->setValue(0);
    // A small journal gets fewer steps: a maximum of 6,000 gives 500, and one below 12 gives none,
    // for which the division below uses at least 1.
    const int schritte = std::min(2000, maximum / 12);
    t0 = jetzt();
    for (int i = 0; i < schritte; ++i)
        taste(form.AusBild, Qt::Key_PageDown);
    const double blaettern = (jetzt() - t0) / std::max(schritte, 1);
    const int nachBlaettern = form.Listenanfang();

    // A search through all bookings that finds nothing, from "&Suchen".
    auto suchen = [&](const QString& text, const QString& betrag) {
        // Every other field is emptied, so that only the given text or amount narrows the search.
        form.btsuch->click();
        for (QLineEdit* e : {form.edKey, form.edBel, form.edSKonto, form.edHKonto, form.edBetrag})
            e->clear();
        form.edMwstC->setEditText(QString());
        form.edText->setEditText(text);
        form.edBetrag->setText(betrag);
        form.OKBtn->click();
    };
    const size_t boxenVorher = boxen.gezeigt.size();
    const double sucheText = median(7, [&] { suchen(QStringLiteral("gibt es nicht"), QString()); });
    const double sucheBetrag = median(7, [&] { suchen(QString(), QStringLiteral("0.01")); });
    // Each search without a hit is expected to show one box, so 7 + 7 runs must add 14. Any other
    // number marks the result as invalid.
    const bool nichtsGefunden = boxen.gezeigt.size() == boxenVorher + 14;
    std::vector<char> puffer;
    int64_t gelesen = 0;
    // This untimed read also brings the buffer to its full size, so the timed ones measure reading
    // alone.
    einmalLesen(jo, puffer);  // warm the cache
    const double lesen = median(7, [&] { gelesen = einmalLesen(jo, puffer); });

    // 1,000 bookings at random dates through the fields and OK.
    KontenLaden('1');
    std::vector<QString> konten;
    // Rows count from 1 up to and including Anzahl; column 0 holds the account number, and rows
    // without one are skipped.
    for (int32_t r = 1; r <= Kontentabelle.Anzahl; ++r)
        if (!Kontentabelle.Zellen[size_t(r)][0].empty())
            konten.push_back(QString::fromLatin1(Kontentabelle.Zellen[size_t(r)][0].c_str()));
    // The fixed seed makes runs with the same arguments enter the same bookings.
    std::mt19937 zufall(4711);
    // Days after 1 January: 364 is 31 December, as 2026 has 365 days, so each date stays within
    // the client's year.
    std::uniform_int_distribution<int> tag(0, 364);
    std::uniform_int_distribution<size_t> konto(0, konten.size() - 1);
    // In cents, so 1.00 to 5,000.00; 12345 is typed as "123.45".
    std::uniform_int_distribution<int> cent(100, 500000);
    const double eroeffnung = DatumKodieren(v.jahr, 1, 1);
    const size_t fehlerVorher = boxen.gezeigt.size();
    std::vector<double> zeiten;
    // Installed only now and then reset, so the flushes of creating the demo are not counted.
    flushesZaehlen();
    flushes = {};
    for (int i = 0; i < eingaben; ++i) {
        const size_t s = konto(zufall);
        size_t h = konto(zufall);
        // Draws again until debit and credit differ, which needs at least two accounts in the
        // table.
        while (h == s)
            h = konto(zufall);
        const QString datum = QString::fromStdString(DatumText(eroeffnung + tag(zufall), true));
        const QString betrag = QString::number(cent(zufall) / 100.0, 'f', 2);
        // The random values are ready before the clock starts; the time covers opening the entry,
        // filling the fields and OK.
        t0 = jetzt();
        form.bteing->click();
        form.edKey->setText(datum);
        form.edSKonto->setText(konten[s]);
        form.edHKonto->setText(konten[h]);
        form.edBetrag->setText(betrag);
        form.edText->setEditText(QStringLiteral("Bench %1").arg(i + 1));
        // Set anew for each booking, so that no answer is left over from the one before.
        boxen.antworten = {false};
        form.OKBtn->click();
        zeiten.push_back(jetzt() - t0);
    }
    int fehlerboxen = 0;
    // rfind from position 0 matches only at the start, so only boxes whose text begins with
    // "Fehler" count.
    for (size_t i = fehlerVorher; i < boxen.gezeigt.size(); ++i)
        fehlerboxen += boxen.gezeigt[i].rfind("Fehler", 0) == 0;
    // Counted from the journal's size, independently of what the window reports, so a booking that
    // was not written shows.
    const int neu = journalSaetze() - anzahl;
    double summe = 0;
    for (double z : zeiten)
        summe += z;
    // Sorted for the median, and so that back() is the slowest entry.
    std::sort(zeiten.begin(), zeiten.end());

    std::printf("  Journal: %d Buchungen, %.1f MB\n\n", anzahl, double(gelesen) / 1e6);
    std::printf("Mandant öffnen                       %9.2f ms\n", oeffnen * 1e3);
    std::printf("Fenster zeigen (erstes Mal)          %9.2f ms\n", ersteAnzeige * 1e3);
    std::printf("Fenster zeigen (FormShow, Median)    %9.2f ms\n", anzeigen * 1e3);
    std::printf("Rollen an den Anfang (BildScroll 0)  %9.3f ms\n", zumAnfang[zumAnfang.size() / 2] * 1e3);
    std::printf("Rollen zurück ans Ende               %9.3f ms\n", zumEnde[zumEnde.size() / 2] * 1e3);
    std::printf("Bild ab, je Schritt (%d Schritte)  %9.3f ms  (Listenanfang danach %d)\n", schritte, blaettern * 1e3,
                nachBlaettern);
    std::printf("Eingabe über OK, je Buchung          %9.2f ms  (Median %.2f ms, max %.2f ms; %d gebucht, "
                "%d Fehler)\n",
                summe / std::max(eingaben, 1) * 1e3, zeiten.empty() ? 0 : zeiten[zeiten.size() / 2] * 1e3,
                zeiten.empty() ? 0 : zeiten.back() * 1e3, neu, fehlerboxen);
    // This time is part of the time per booking above, not in addition to it.
    std::printf("  davon Sichern (fdatasync), je Buchung %9.2f ms  (%.2f Aufrufe je Buchung)\n",
                flushes.zeit / std::max(eingaben, 1) * 1e3, double(flushes.anzahl) / std::max(eingaben, 1));
    std::printf("Suche nach Text ohne Treffer         %9.2f ms\n", sucheText * 1e3);
    std::printf("Suche nach Betrag ohne Treffer       %9.2f ms\n", sucheBetrag * 1e3);
    std::printf("Journal einmal lesen                 %9.2f ms\n", lesen * 1e3);
    const double faktor = sucheText / lesen;
    std::printf("\nSuche / Lesen: %.1fx (Ziel <= 3)%s\n", faktor, nichtsGefunden ? "" : "  (Suche fand etwas!)");
    // The speed goal counts only with correct results: 30 ms of searching against 12 ms of reading
    // gives 2.5 and passes, but not if one booking is missing or an error box appeared. The entry
    // time itself has no limit.
    const bool erreicht = faktor <= 3 && nichtsGefunden && neu == eingaben && fehlerboxen == 0;
    std::printf("Ziele %s.\n", erreicht ? "erreicht" : "NICHT erreicht");
    form.hide();
    MandantSchliessen();
    BetraegeFreigeben();
    return erreicht ? 0 : 1;
}
