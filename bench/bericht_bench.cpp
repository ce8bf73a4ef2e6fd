// The balance sheet, the stock accounts, the running account with its
// summary, the budget and the budget comparison of a large client: a demo
// client of 5,000 accounts and 100,000 bookings, each report composed for
// the preview (up to page 1 shown) and printed into a PDF file; in the
// same run the same books as a ledger file, balanced by `ledger bal` and
// `hledger bs`.
//
//   bericht_bench [ORDNER [BUCHUNGEN [KONTEN]]]
//
// Goals: composing for the preview at least 20 times faster than
// `ledger bal`; the first page shown within 100 ms of OK.
#include <QApplication>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "plattform/Plattform.h"
#include "printing/Prnform2.h"
#include "records/Dms.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "Benchhilfen.h"

namespace {

// The books as a ledger journal: an opening entry with every opening
// balance, then every booking, gross, from the credit to the debit account.
// Accounts are named by their category, as both peers know them.
bool ledgerDatei(const std::string& pfad)
{
    std::map<std::string, std::string> namen;  // account number -> ledger name
    std::ofstream aus(pfad);
    std::vector<uint8_t> satz(tKonto::Laenge);
    tDmsDatei& kt = KtoDatei[KtoHaupt];
    std::vector<std::pair<std::string, double>> eroeffnung;
    for (int64_t stelle = 0; DmsSaetzeLesen(kt, stelle, satz.data(), 1) == 1; stelle += tKonto::Laenge) {
        const tKonto k = tKonto::Lesen(satz.data());
        if (k.Kontoart > '9' || k.Kontotyp != '1')
            continue;
        const char* art = k.Kategorie == '1' ? "assets"
            : k.Kategorie == '2'             ? "liabilities"
            : k.Kategorie == '3'             ? "expenses"
            : k.Kategorie == '4'             ? "revenues"
                                             : "equity";
        const std::string name = std::string(art) + ":" + (k.Nummer.empty() ? "Sammelkonto" : k.Nummer);
        namen[k.Nummer] = name;
        if (!IstNull(k.Bestand))
            eroeffnung.emplace_back(name, k.Bestand);
    }
    aus << LedgerEroeffnungsdatum() << " Eröffnung\n";
    for (const auto& [name, betrag] : eroeffnung)
        aus << "    " << name << "  " << BetragFeld(betrag) << "\n";
    aus << "    equity:Eröffnung\n\n";
    auto name = [&](const std::string& nummer) {
        auto i = namen.find(nummer);
        return i != namen.end() ? i->second : "equity:" + nummer;
    };
    std::vector<uint8_t> buchung(tBuchung::Laenge);
    for (int64_t stelle = 0; DmsSaetzeLesen(JouDatei[JouHaupt], stelle, buchung.data(), 1) == 1;
         stelle += tBuchung::Laenge) {
        const tBuchung b = tBuchung::Lesen(buchung.data());
        if (IstNull(b.Betrag))
            continue;
        const std::string d = b.Datum;
        if (d.size() != 8)
            return false;
        aus << LedgerDatum(d) << " " << AnsiNachUtf8(b.Text) << "\n    " << name(b.Soll) << "  " << BetragFeld(b.Betrag)
            << "\n    " << name(b.Haben) << "\n\n";
    }
    return bool(aus);
}

// Makes the demo's extra accounts (the debtors "11nnnn") expense
// accounts, each record rewritten in place through the record file
// manager. False when a record cannot be read or written.
bool aufwandskontenMachen()
{
    tDmsDatei& kt = KtoDatei[KtoHaupt];
    std::vector<uint8_t> satz(tKonto::Laenge);
    for (int64_t stelle = 0; DmsSaetzeLesen(kt, stelle, satz.data(), 1) == 1; stelle += tKonto::Laenge) {
        tKonto k = tKonto::Lesen(satz.data());
        if (k.Kontoart != '1' || k.Kontotyp != '1' || k.Nummer.size() != 6 || k.Nummer.compare(0, 2, "11") != 0)
            continue;
        k.Kategorie = '3';
        k.Schreiben(kt.Puffer);
        kt.Position = int32_t(stelle);
        if (Dms(dmsZurueckschreiben, kt) != dmsOk)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    BenchPlattformWaehlen();
    QApplication app(argc, argv);
    const tBenchDemo demo = BenchEinrichten(app, "/tmp/fibu_bericht_bench", 100000, 5000);
    const std::string& ordner = demo.ordner;
    const std::string fehler = DemoAnlegen(ordner, demo.vorgaben);
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        return 1;
    }
    const std::string journal = ordner + "/demo.ledger";
    if (!ledgerDatei(journal)) {
        std::fprintf(stderr, "Die Ledger-Datei %s wurde nicht geschrieben.\n", journal.c_str());
        return 1;
    }

    TPrn& prn = Prn();
    tSchrift schrift;
    const QString pdf = QString::fromStdString(ordner + "/bericht.pdf");
    struct Ergebnis {
        std::string code;
        double vorschau = 0, pdf = 0;
        int seiten = 0;
    };
    std::vector<Ergebnis> ergebnisse;
    const auto berichteMessen = [&](std::initializer_list<const char*> codes, const std::string& zusatz) {
        for (const char* code : codes) {
            Berichtscode = code;
            Berichtstitel = BerichtTitelVon(code);
            Ergebnis e{code + zusatz};
            std::vector<double> vorschau, druck;
            for (int i = 0; i < 7; ++i) {
                Berichtsauswahl = {};
                // From OK to page 1 shown: the whole composition, the
                // preview opened on its first page.
                vorschau.push_back(Messen([&] { BerichtAusgeben(prn, schrift); }));
                e.seiten = prn.PageCount;
                prn.JournalLoeschen();
            }
            prn.DruckdateiVorgeben(pdf);
            for (int i = 0; i < 3; ++i) {
                Berichtsauswahl = {};
                Berichtsauswahl.Ausgabe = true;
                druck.push_back(Messen([&] { BerichtAusgeben(prn, schrift); }));
            }
            prn.DruckdateiVorgeben(QString());
            e.vorschau = Median(vorschau);
            e.pdf = Median(druck);
            ergebnisse.push_back(e);
        }
    };
    berichteMessen({"bil", "100", "200", "2Z0", "2V0", "2BV"}, "");
    // The demo's extra accounts are debtors, so the reports on the expense
    // and income accounts hold one page. With those accounts made expense
    // accounts (marked "E") the same four list all of them.
    const std::string erfolgsjournal = ordner + "/demo_erfolg.ledger";
    if (!aufwandskontenMachen() || !ledgerDatei(erfolgsjournal)) {
        std::fprintf(stderr, "Die Debitoren wurden nicht zu Aufwandkonten.\n");
        return 1;
    }
    berichteMessen({"200", "2Z0", "2V0", "2BV"}, " E");
    MandantSchliessen();

    std::vector<double> bal, bs, balE;
    for (int i = 0; i < 3; ++i) {
        bal.push_back(Peer("ledger", {"-f", QString::fromStdString(journal), "bal"}));
        bs.push_back(Peer("hledger", {"-f", QString::fromStdString(journal), "bs"}));
        balE.push_back(Peer("ledger", {"-f", QString::fromStdString(erfolgsjournal), "bal"}));
    }
    const double ledgerBal = Median(bal), hledgerBs = Median(bs), ledgerBalE = Median(balE);

    std::printf("\n%-6s %8s %16s %12s\n", "Code", "Seiten", "Vorschau (ms)", "PDF (ms)");
    for (const Ergebnis& e : ergebnisse)
        std::printf("%-6s %8d %16.1f %12.1f\n", e.code.c_str(), e.seiten, e.vorschau, e.pdf);
    std::printf("\nledger -f F bal:  %s\n",
                ledgerBal < 0 ? "nicht verfügbar" : (std::to_string(ledgerBal) + " ms").c_str());
    std::printf("hledger -f F bs:  %s\n",
                hledgerBs < 0 ? "nicht verfügbar" : (std::to_string(hledgerBs) + " ms").c_str());
    std::printf("ledger -f F bal (E):  %s\n",
                ledgerBalE < 0 ? "nicht verfügbar" : (std::to_string(ledgerBalE) + " ms").c_str());
    const double bilanz = ergebnisse[0].vorschau;
    if (ledgerBal > 0)
        std::printf("Vorschau der Bilanz %.1f-mal schneller als ledger bal (Ziel >= 20): %s\n", ledgerBal / bilanz,
                    ledgerBal / bilanz >= 20 ? "erreicht" : "NICHT erreicht");
    // The running account, its summary, the budget and the budget
    // comparison, each against ledger on its own books.
    for (const Ergebnis& e : ergebnisse) {
        const double peerZeit = e.code.size() > 3 && e.code.back() == 'E' ? ledgerBalE : ledgerBal;
        if (peerZeit <= 0 || e.code[0] != '2')
            continue;
        std::printf("Vorschau %s %.1f-mal schneller als ledger bal (Ziel >= 20): %s\n", e.code.c_str(),
                    peerZeit / e.vorschau, peerZeit / e.vorschau >= 20 ? "erreicht" : "NICHT erreicht");
    }
    double langsamste = 0;
    for (const Ergebnis& e : ergebnisse)
        langsamste = std::max(langsamste, e.vorschau);
    std::printf("Erste Seite nach OK: %.1f ms (Ziel <= 100 ms): %s\n", langsamste,
                langsamste <= 100 ? "erreicht" : "NICHT erreicht");
    return 0;
}
