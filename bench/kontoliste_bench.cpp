// Benchmark of the account master on a demo client of 5,000 accounts and
// 2,000 bookings: the time FormShow takes to fill the list (the median of
// several runs), and the time of one insert, one change and one delete
// through the dialog. Each write must edit its own line only: the list's
// count is printed before and after, and every line is marked before a
// write, so that the lines without the mark afterwards are the new ones (a
// rebuilt list would have only new lines).
//
//   kontoliste_bench [ORDNER] [KONTEN] [BUCHUNGEN] [LAEUFE]
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounting/Demo.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "masterdata/Kontodaten.h"
#include "masterdata/Kontof1.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "client/Mandant.h"
#include "plattform/Texte.h"

namespace {

double jetzt() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Answers every question with Yes and counts the error boxes.
class JaBoxen final : public Meldungen {
public:
    int fehler = 0;
    void Fehler(const std::string& text) override
    {
        ++fehler;
        std::fprintf(stderr, "Fehler: %s\n", text.c_str());
    }
    void Hinweis(const std::string&) override {}
    bool FrageJaNein(const std::string&) override { return false; }  // no further new account
    bool FrageOkAbbruch(const std::string&) override { return true; }
    std::string Eingabe(const std::string&, const std::string&, const std::string& vorgabe) override { return vorgabe; }
};

// Counts how often the list is filled (every filling starts the progress window).
class Zaehler final : public FortschrittAnzeige {
public:
    int gestartet = 0;
    void Starten(const std::string&, int32_t, bool) override { ++gestartet; }
    void Status(const std::string&) override {}
    void Setzen(int32_t) override {}
    void Fertig(const std::string&) override {}
    void Schliessen() override {}
    bool Abgebrochen() const override { return false; }
};

// The list lines of the accounts in the file on disk.
QStringList dateiZeilen()
{
    QStringList l;
    tDmsDatei& d = KtoDatei[KtoHaupt];
    const int32_t merk = d.Position;
    Dms(dmsGroesse, d);
    std::vector<uint8_t> alles(size_t(d.Dateigroesse));
    const int32_t n = DmsSaetzeLesen(d, 0, alles.data(), d.Dateigroesse / tKonto::Laenge);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* s = alles.data() + size_t(i) * tKonto::Laenge;
        if (s[0] < 'C')
            l << AnsiText(KontoListenzeile(tKonto::Lesen(s)));
    }
    d.Position = merk;
    Dms(dmsAktuell, d);
    return l;
}

QStringList listenZeilen(const QListWidget* l)
{
    QStringList z;
    for (int i = 0; i < l->count(); ++i)
        z << l->item(i)->text();
    return z;
}

struct Schritt {
    const char* name;
    double ms;
    int vorher, nachher, neue;
};

constexpr int markeRolle = Qt::UserRole + 7;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TagesdatumSetzen();

    QTemporaryDir temp;
    const std::string ordner = argc > 1 ? argv[1] : temp.path().toStdString();
    tDemoVorgaben vorgaben{.buchungen = 2000, .konten = 5000, .ueberschreiben = true};
    if (argc > 2)
        vorgaben.konten = std::atoi(argv[2]);
    if (argc > 3)
        vorgaben.buchungen = std::atoi(argv[3]);
    const int laeufe = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;

    JaBoxen boxen;
    BoxenSetzen(&boxen);
    Zaehler zaehler;
    FortschrittAnzeigeSetzen(&zaehler);

    const double t0 = jetzt();
    const std::string fehler = DemoAnlegen(ordner, vorgaben);
    if (!fehler.empty()) {
        std::fprintf(stderr, "Demo-Mandant: %s\n", fehler.c_str());
        return 1;
    }
    std::printf("Demo-Mandant mit %d Konten und %d Buchungen angelegt in %.0f ms (%s)\n", vorgaben.konten,
                vorgaben.buchungen, (jetzt() - t0) * 1000, ordner.c_str());

    TKontoForm form;
    form.show();  // the first FormShow, as on opening
    app.processEvents();
    QListWidget* liste = form.AusBild;

    // Opening: FormShow fills the list.
    std::vector<double> zeiten;
    for (int i = 0; i < laeufe; ++i) {
        const double s = jetzt();
        form.FormShow();
        zeiten.push_back((jetzt() - s) * 1000);
        app.processEvents();
    }
    std::vector<double> sortiert = zeiten;
    std::sort(sortiert.begin(), sortiert.end());
    const double median = sortiert[sortiert.size() / 2];
    std::printf("FormShow (Liste fuellen, %d Zeilen): Median %.1f ms, min %.1f ms, max %.1f ms ueber %d Laeufe "
                "(Ziel: unter 1000 ms)\n",
                liste->count(), median, sortiert.front(), sortiert.back(), laeufe);
    const int gefuellt = zaehler.gestartet;

    // The writes. An item far from the written line must survive each of them.
    std::vector<Schritt> schritte;
    auto messen = [&](const char* name, auto&& vorbereiten, auto&& schreiben) {
        vorbereiten();
        for (int i = 0; i < liste->count(); ++i)
            liste->item(i)->setData(markeRolle, true);
        const int vorher = liste->count();
        const double s = jetzt();
        schreiben();
        const double ms = (jetzt() - s) * 1000;
        app.processEvents();
        int neue = 0;
        for (int i = 0; i < liste->count(); ++i)
            neue += liste->item(i)->data(markeRolle).isValid() ? 0 : 1;
        schritte.push_back({name, ms, vorher, liste->count(), neue});
    };
    auto waehlen = [&](int zeile) {
        liste->setCurrentRow(zeile);
        form.AusBildClick();
    };

    // A new account that sorts near the start: almost every record moves.
    messen(
        "Eingabe (Konto 100001, vorne)", [] {},
        [&] {
            form.bteingClick();
            form.edKey->setText(QStringLiteral("100001"));
            form.edBez->setText(QStringLiteral("Neues Konto"));
            form.edBetrVj->setText(QStringLiteral("1000"));
            form.OKBtnClick();
        });
    const int neu = liste->currentRow();
    messen(
        "Aendern (Bezeichnung)", [&] { waehlen(neu); },
        [&] {
            form.btaendClick();
            form.edBez->setText(QStringLiteral("Geaendertes Konto"));
            form.OKBtnClick();
        });
    messen(
        "Aendern (Nummer, wandert ans Ende)", [&] { waehlen(neu); },
        [&] {
            form.btaendClick();
            form.edKey->setText(QStringLiteral("99999999"));
            form.OKBtnClick();
        });
    const int verschoben = liste->currentRow();
    messen(
        "Loeschen", [&] { waehlen(verschoben); }, [&] { form.btloeClick(); });
    // And the delete of the account near the start, the dearest one.
    messen(
        "Eingabe (Konto 100002, vorne)", [] {},
        [&] {
            form.bteingClick();
            form.edKey->setText(QStringLiteral("100002"));
            form.edBez->setText(QStringLiteral("Noch ein Konto"));
            form.OKBtnClick();
        });
    const int vorne = liste->currentRow();
    messen(
        "Loeschen (vorne)", [&] { waehlen(vorne); }, [&] { form.btloeClick(); });

    // An insert and a change make one new line, a delete none.
    bool allesEigen = zaehler.gestartet == gefuellt;
    for (const Schritt& s : schritte) {
        const bool eigen = s.neue == (s.nachher < s.vorher ? 0 : 1);
        std::printf("%-36s %8.2f ms   Zeilen vorher %d, nachher %d, davon neu %d: %s\n", s.name, s.ms, s.vorher,
                    s.nachher, s.neue, eigen ? "nur die eigene Zeile" : "LISTE NEU AUFGEBAUT");
        allesEigen = allesEigen && eigen;
    }
    const bool gleich = listenZeilen(liste) == dateiZeilen();
    std::printf("Liste wie die Datei: %s; Liste neu gefuellt: %d mal (nur durch FormShow); Fehlermeldungen: %d\n",
                gleich ? "ja" : "NEIN", zaehler.gestartet - gefuellt, boxen.fehler);

    form.hide();
    MandantSchliessen();
    FortschrittAnzeigeSetzen(nullptr);
    BoxenSetzen(nullptr);
    return gleich && allesEigen && boxen.fehler == 0 && median < 1000 ? 0 : 1;
}
