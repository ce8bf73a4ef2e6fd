// The reports over the journal on a large client: a demo client of 300
// accounts and 100,000 bookings; the journal, the account statements of
// all accounts and of one, and the VAT statement composed for the preview;
// paging to the journal's last page; one plain read of the journal; in the
// same run the same books as a ledger file, run through `ledger reg` and
// `ledger reg ACCOUNT`.
//
//   journal_bench [ORDNER [BUCHUNGEN [KONTEN]]]
//
// Goals: the journal and the statements of all accounts each at least 20
// times faster than `ledger reg`; one account's statement at least 20
// times faster than `ledger reg ACCOUNT`; the VAT statement within 3 times
// one read of the journal; the last page of the journal shown within
// 150 ms; the memory of a report not growing with the journal (only the
// command journal file does).
//
// Every report runs five times (the VAT statement fifteen, each after a
// read of the journal, so that the pair meets the machine in the same
// state); the figures are medians, with the fastest and slowest run.
// JOURNAL_BENCH_VORHANDEN=1 takes the demo client already in ORDNER,
// JOURNAL_BENCH_OHNE_LEDGER=1 leaves the peers out, JOURNAL_BENCH_NUR=NAME
// runs only the reports whose name starts with NAME (for a profiler).
#include <QApplication>
#include <QFileInfo>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "accounting/Kontentabelle.h"
#include "accounting/Mwstrechnung.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "plattform/Plattform.h"
#include "printing/Prnform2.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Journal.h"
#include "Benchhilfen.h"

namespace {

// Resident and peak memory of the process in kB (/proc/self/status).
long speicher(const char* feld)
{
    std::ifstream f("/proc/self/status");
    std::string zeile;
    while (std::getline(f, zeile))
        if (zeile.rfind(feld, 0) == 0)
            return std::stol(zeile.substr(std::string(feld).size()));
    return -1;
}

// The books as a ledger journal: an opening entry with every opening
// balance, then every booking, gross, from the credit to the debit
// account, with its VAT part as a third posting where it has one.
bool ledgerDatei(const std::string& pfad)
{
    std::ofstream aus(pfad);
    std::vector<uint8_t> satz(tKonto::Laenge);
    std::vector<std::pair<std::string, double>> eroeffnung;
    for (int64_t stelle = 0; DmsSaetzeLesen(KtoDatei[KtoHaupt], stelle, satz.data(), 1) == 1;
         stelle += tKonto::Laenge) {
        const tKonto k = tKonto::Lesen(satz.data());
        if (k.Kontoart <= '9' && k.Kontotyp == '1' && !IstNull(k.Bestand))
            eroeffnung.emplace_back(k.Nummer, k.Bestand);
    }
    auto name = [](const std::string& nummer) { return "K:" + (nummer.empty() ? std::string("Sammel") : nummer); };
    aus << LedgerEroeffnungsdatum() << " Eroeffnung\n";
    for (const auto& [nummer, betrag] : eroeffnung)
        aus << "    " << name(nummer) << "  " << BetragFeld(betrag) << "\n";
    aus << "    Eigen:Eroeffnung\n\n";
    std::vector<uint8_t> b(tBuchung::Laenge), v(tBuchung::Laenge);
    for (int64_t stelle = 0; DmsSaetzeLesen(JouDatei[JouHaupt], stelle, b.data(), 1) == 1; stelle += tBuchung::Laenge) {
        const tBuchung x = tBuchung::Lesen(b.data());
        if (IstNull(x.Betrag) || x.Datum.size() != 8)
            continue;
        MwstBuchungAus(b.data(), MwstRegelSuchen(x.MwstCode), v.data());
        const tBuchung y = tBuchung::Lesen(v.data());
        aus << LedgerDatum(x.Datum) << " " << AnsiNachUtf8(x.Text) << "\n    " << name(x.Soll) << "  "
            << BetragFeld(x.Betrag) << "\n    " << name(x.Haben) << "  " << BetragFeld(-x.Betrag) << "\n";
        if (!IstNull(y.Betrag))
            aus << "    " << name(y.Soll) << "  " << BetragFeld(y.Betrag) << "\n    " << name(y.Haben) << "  "
                << BetragFeld(-y.Betrag) << "\n";
        aus << "\n";
    }
    return bool(aus);
}

void ziel(const char* was, double faktor, double soll, bool mehr)
{
    const bool ok = mehr ? faktor >= soll : faktor <= soll;
    std::printf("%-58s %7.1f (Ziel %s %.0f): %s\n", was, faktor, mehr ? ">=" : "<=", soll,
                ok ? "erreicht" : "NICHT erreicht");
}

}  // namespace

int main(int argc, char** argv)
{
    BenchPlattformWaehlen();
    QApplication app(argc, argv);
    const tBenchDemo demo = BenchEinrichten(app, "/tmp/fibu_journal_bench", 100000, 300);
    const std::string& ordner = demo.ordner;
    // JOURNAL_BENCH_VORHANDEN=1 takes the demo client already in ORDNER.
    std::string fehler;
    if (qEnvironmentVariableIntValue("JOURNAL_BENCH_VORHANDEN") == 1) {
        Basisname = ordner + "/Demo.MA";
        if (!MandantOeffnen())
            fehler = "Der Demo-Mandant in " + ordner + " wurde nicht geöffnet.";
    } else {
        fehler = DemoAnlegen(ordner, demo.vorgaben);
    }
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        return 1;
    }
    KontenLaden('1');
    const std::string journal = ordner + "/demo.ledger";
    if (!ledgerDatei(journal)) {
        std::fprintf(stderr, "Die Ledger-Datei %s wurde nicht geschrieben.\n", journal.c_str());
        return 1;
    }
    const std::string einKonto = "1020";

    // One plain read of the journal, every record handed out.
    const auto journalLesen = [] {
        return Messen([] {
            tJournalleser l;
            uint64_t summe = 0;
            while (const uint8_t* s = l.Naechster())
                summe += s[0];
            if (summe == 1)
                std::printf(" ");
        });
    };
    std::vector<double> lesen;
    for (int i = 0; i < 7; ++i)
        lesen.push_back(journalLesen());
    // The VAT statement against a read made just before each of its runs,
    // so that both meet the machine in the same state.
    std::vector<double> mwstVerhaeltnis;

    TPrn& prn = Prn();
    tSchrift schrift;
    struct Lauf {
        const char* name;
        std::string code, von, bis;
        double ms = 0, schnellster = 0, langsamster = 0;
        int32_t seiten = 0;
        long rssNachher = 0;
        qint64 befehle = 0;
    };
    std::vector<Lauf> laeufe = {{"Journal", "Jou", "", ""},
                                {"Kontoauszug aller Konten", "Kto", "", ""},
                                {"Kontoauszug 1020", "Kto", einKonto, einKonto},
                                {"MWST-Auszug", "Mws", "", ""}};
    const long rssVorher = speicher("VmRSS:");
    double letzteSeite = -1;
    // JOURNAL_BENCH_NUR=NAME runs only the reports whose name starts with
    // NAME (for a profiler).
    const QString nur = qEnvironmentVariable("JOURNAL_BENCH_NUR");
    for (Lauf& l : laeufe) {
        if (!nur.isEmpty() && !QString::fromUtf8(l.name).startsWith(nur))
            continue;
        Berichtscode = l.code;
        Berichtstitel = BerichtTitelVon(l.code);
        std::vector<double> zeiten;
        const bool mwst = l.code == "Mws";
        for (int i = 0; i < (mwst ? 15 : 5); ++i) {
            Berichtsauswahl = {};
            Berichtsauswahl.VonKonto = l.von;
            Berichtsauswahl.BisKonto = l.bis;
            const double vorher = mwst ? journalLesen() : 0;
            zeiten.push_back(Messen([&] { BerichtAusgeben(prn, schrift); }));
            if (mwst) {
                lesen.push_back(vorher);
                mwstVerhaeltnis.push_back(zeiten.back() / vorher);
            }
            l.seiten = prn.PageCount;
            l.befehle = QFileInfo(QString::fromStdString(prn.JournalName())).size();
            if (l.code == "Jou" && i == 4) {
                std::vector<double> blaettern;
                for (int k = 0; k < 3; ++k) {
                    prn.btFirst->click();
                    blaettern.push_back(Messen([&] {
                        prn.btLast->click();
                        QApplication::processEvents();
                    }));
                }
                letzteSeite = Median(blaettern);
            }
            prn.JournalLoeschen();
        }
        l.ms = Median(zeiten);
        l.schnellster = *std::min_element(zeiten.begin(), zeiten.end());
        l.langsamster = *std::max_element(zeiten.begin(), zeiten.end());
        l.rssNachher = speicher("VmRSS:");
    }
    const long spitze = speicher("VmHWM:");
    // The median of every read: those at the start and those beside the
    // VAT statement.
    const double einmalLesen = Median(lesen);
    MandantSchliessen();

    std::vector<double> reg, regKonto;
    // JOURNAL_BENCH_OHNE_LEDGER=1 leaves the peers out.
    for (int i = 0; i < (qEnvironmentVariableIntValue("JOURNAL_BENCH_OHNE_LEDGER") == 1 ? 0 : 3); ++i) {
        reg.push_back(Peer("ledger", {"-f", QString::fromStdString(journal), "reg"}));
        regKonto.push_back(Peer(
            "ledger", {"-f", QString::fromStdString(journal), "reg", "^K:" + QString::fromStdString(einKonto) + "$"}));
    }
    const double ledgerReg = reg.empty() ? -1 : Median(reg), ledgerRegKonto = regKonto.empty() ? -1 : Median(regKonto);

    std::printf("\n%-28s %8s %12s %17s %16s %14s\n", "Bericht", "Seiten", "Vorschau ms", "(min - max)",
                "Befehlsjournal", "RSS danach kB");
    for (const Lauf& l : laeufe)
        std::printf("%-28s %8d %12.1f %8.1f - %6.1f %13.1f MB %14ld\n", l.name, l.seiten, l.ms, l.schnellster,
                    l.langsamster, double(l.befehle) / 1e6, l.rssNachher);
    std::printf("\nJournal einmal lesen:          %8.1f ms (%.1f - %.1f, %zu Mal)\n", einmalLesen,
                *std::min_element(lesen.begin(), lesen.end()), *std::max_element(lesen.begin(), lesen.end()),
                lesen.size());
    std::printf("Letzte Seite des Journals:     %8.1f ms\n", letzteSeite);
    std::printf("ledger -f F reg:               %8.1f ms\n", ledgerReg);
    std::printf("ledger -f F reg ^K:%s$:      %8.1f ms\n", einKonto.c_str(), ledgerRegKonto);
    std::printf("RSS vor den Berichten %ld kB, Spitze %ld kB\n\n", rssVorher, spitze);
    if (ledgerReg > 0) {
        ziel("Journal: mal schneller als ledger reg", ledgerReg / laeufe[0].ms, 20, true);
        ziel("Kontoauszug aller Konten: mal schneller als ledger reg", ledgerReg / laeufe[1].ms, 20, true);
    }
    if (ledgerRegKonto > 0)
        ziel("Kontoauszug 1020: mal schneller als ledger reg ^K:1020$", ledgerRegKonto / laeufe[2].ms, 20, true);
    ziel("MWST-Auszug: Vielfaches eines Journal-Lesens", laeufe[3].ms / einmalLesen, 3, false);
    if (!mwstVerhaeltnis.empty())
        ziel("MWST-Auszug: Vielfaches des Lesens direkt davor (Median)", Median(mwstVerhaeltnis), 3, false);
    ziel("Letzte Seite des Journals (ms)", letzteSeite, 150, false);
    return 0;
}
