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
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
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
#include "shell/Start.h"

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double messen(const std::function<void()>& f)
{
    QElapsedTimer uhr;
    uhr.start();
    f();
    return double(uhr.nsecsElapsed()) / 1e6;
}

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
    const tMandant m = tMandant::Lesen(ManPuffer);
    int j = 0, mo = 0, t = 0;
    DatumDekodieren(m.Eroeffnungsdatum, j, mo, t);
    char datum[16];
    std::snprintf(datum, sizeof datum, "%04d/%02d/%02d", j, mo, t);
    aus << datum << " Eröffnung\n";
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
        aus << d.substr(0, 4) << "/" << d.substr(4, 2) << "/" << d.substr(6, 2) << " " << AnsiNachUtf8(b.Text)
            << "\n    " << name(b.Soll) << "  " << BetragFeld(b.Betrag) << "\n    " << name(b.Haben) << "\n\n";
    }
    return bool(aus);
}

// Wall time of a peer's run (its output discarded), or -1 when it is not
// installed or fails.
double peer(const QString& programm, const QStringList& argumente)
{
    if (QStandardPaths::findExecutable(programm).isEmpty())
        return -1;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer uhr;
    uhr.start();
    p.start(programm, argumente);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return double(uhr.nsecsElapsed()) / 1e6;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    TagesdatumSetzen();
    Dezimaltrenner = '.';
    Tausendertrenner = ",";
    const QStringList argumente = app.arguments();
    const std::string ordner = argumente.size() > 1 ? argumente[1].toStdString() : "/tmp/fibu_bericht_bench";
    tDemoVorgaben v;
    v.buchungen = argumente.size() > 2 ? argumente[2].toInt() : 100000;
    v.konten = argumente.size() > 3 ? argumente[3].toInt() : 5000;
    v.jahr = 2026;
    v.ueberschreiben = true;
    BetraegeErzeugen();

    std::printf("Demo-Mandant: %d Buchungen, %d Konten in %s\n", v.buchungen, v.konten, ordner.c_str());
    std::fflush(stdout);
    const std::string fehler = DemoAnlegen(ordner, v);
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
    QPrinter& drucker = Drucker();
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
                vorschau.push_back(messen([&] { BerichtAusgeben(prn, schrift); }));
                e.seiten = prn.PageCount;
                prn.JournalLoeschen();
            }
            drucker.setOutputFormat(QPrinter::PdfFormat);
            drucker.setOutputFileName(pdf);
            for (int i = 0; i < 3; ++i) {
                Berichtsauswahl = {};
                Berichtsauswahl.Ausgabe = true;
                druck.push_back(messen([&] { BerichtAusgeben(prn, schrift); }));
            }
            drucker.setOutputFileName(QString());
            e.vorschau = median(vorschau);
            e.pdf = median(druck);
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
        bal.push_back(peer("ledger", {"-f", QString::fromStdString(journal), "bal"}));
        bs.push_back(peer("hledger", {"-f", QString::fromStdString(journal), "bs"}));
        balE.push_back(peer("ledger", {"-f", QString::fromStdString(erfolgsjournal), "bal"}));
    }
    const double ledgerBal = median(bal), hledgerBs = median(bs), ledgerBalE = median(balE);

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
