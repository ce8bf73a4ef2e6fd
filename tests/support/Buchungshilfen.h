// Helpers of the booking tests: the client of the fixtures, the journal,
// the balances and the header read back from their bytes on disk.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "common/Betrag.h"

namespace buchungstest {

// One journal record as its bytes on disk say.
struct Satz {
    std::string datum;
    int16_t status = 0;
    int16_t flag = 0;
    int32_t nummer = 0;
    double zeit = 0;
    std::string soll, haben, beleg;
    double betrag = 0;
    std::string mwst, text;
};

inline std::string textBei(const uint8_t* p, size_t n)
{
    size_t l = 0;
    while (l < n && p[l] != 0)
        ++l;
    return std::string(reinterpret_cast<const char*>(p), l);
}

template <typename T> T wertBei(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Satz SatzAus(const uint8_t* r)
{
    Satz s;
    s.datum = textBei(r, 12);
    s.status = wertBei<int16_t>(r + 12);
    s.flag = wertBei<int16_t>(r + 14);
    s.nummer = wertBei<int32_t>(r + 16);
    s.zeit = wertBei<double>(r + 20);
    s.soll = textBei(r + 28, 11);
    s.haben = textBei(r + 39, 11);
    s.beleg = textBei(r + 50, 9);
    s.betrag = wertBei<double>(r + 59);
    s.mwst = textBei(r + 102, 15);
    s.text = textBei(r + 117, 55);
    return s;
}

inline std::vector<Satz> JournalLesen(const std::string& jo)
{
    std::vector<Satz> saetze;
    const std::vector<uint8_t> b = DateiLesen(jo);
    for (size_t i = 0; i + 172 <= b.size(); i += 172)
        saetze.push_back(SatzAus(b.data() + i));
    return saetze;
}

// The booking numbers of the journal, in file order.
inline QList<int> nummern(const std::vector<Satz>& j)
{
    QList<int> n;
    for (const Satz& s : j)
        n << s.nummer;
    return n;
}

inline QByteArray B(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// The balances and booking counts of a .KT file, one line per record, so
// that a comparison shows what differs.
inline QStringList staende(const std::map<std::string, KontoStand>& m)
{
    QStringList l;
    for (const auto& [schluessel, k] : m)
        l << QStringLiteral("%1 %2 %3")
                 .arg(QString::fromLatin1(schluessel.c_str()))
                 .arg(Runden(k.saldo, 0.01) + 0.0, 0, 'f', 2)
                 .arg(k.buchungen);
    return l;
}

// The balances after the changes: account key, amount, count.
struct Aenderung {
    std::string schluessel;
    double betrag;
    int buchungen;
};
inline QStringList staendeMit(std::map<std::string, KontoStand> m, const std::vector<Aenderung>& aenderungen)
{
    for (const Aenderung& a : aenderungen) {
        m[a.schluessel].saldo += a.betrag;
        m[a.schluessel].buchungen += a.buchungen;
    }
    return staende(m);
}

// "1020 +0.05 0; 3000 -0.05 0" as changes of accounts "1" + number;
// "Sammel" is the collective account.
inline std::vector<Aenderung> aenderungenAus(const QString& text)
{
    std::vector<Aenderung> a;
    for (const QString& teil : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = teil.simplified().split(QLatin1Char(' '));
        a.push_back({w[0] == "Sammel" ? std::string("0") : "1" + w[0].toStdString(), w[1].toDouble(), w[2].toInt()});
    }
    return a;
}

// The counters and the latest booking date of a header file.
struct Kopf {
    int32_t anzahl, nummer, beleg;
    double datum;
};
inline Kopf KopfLesen(const std::string& ma)
{
    const std::vector<uint8_t> b = DateiLesen(ma);
    return {wertBei<int32_t>(b.data() + 122), wertBei<int32_t>(b.data() + 114), wertBei<int32_t>(b.data() + 118),
            wertBei<double>(b.data() + 90)};
}

// Builds the client and opens it, the next automatic document number of
// its header set to belegnummer. True when it is open.
inline bool kundeMitBelegnummer(const Testordner& o, const TestKunde& k, int32_t belegnummer)
{
    return KundeOeffnen(o, k, [belegnummer](const std::string& basis) { WertSetzen(basis + ".MA", 118, belegnummer); });
}

inline std::vector<TestKonto> konten()
{
    return {
        {"1000", '1', '1', "KASSE", "Kasse", "", 500, 500}, {"1020", '1', '1', "BANK", "Bank", "", 5000, 5000},
        {"1170", '1', '1', "VST", "Vorsteuer", "", 0, 0},   {"2000", '2', '1', "", "Kreditoren", "", -300, -300},
        {"3000", '4', '1', "", "Erl\xf6se", "", 0, 0},      {"4000", '3', '1', "", "Warenaufwand", "", 0, 0},
        {"6000", '3', '1', "BUERO", "B\xfcro", "", 0, 0},
    };
}

// Five bookings, two of them on the same day, texts in mixed case.
inline TestKunde kunde()
{
    TestKunde k;
    k.name = "Holz & Co";
    k.konten = konten();
    k.mwst = {{"V1", 'V', "Vorsteuer 7.6%", 7.6, "1170"}};
    k.buchungen = {
        {"19970105", "6000", "1020", 120.00, "", "Miete Januar", 1},
        {"19970110", "1000", "3000", 250.00, "", "Barverkauf an Kunde MEIER", 2},
        {"19970110", "4000", "2000", 80.00, "", "Ware von Lieferant", 3},
        {"19970215", "6000", "1000", 45.50, "", "B\xdcROMATERIAL", 4},
        {"19970301", "1020", "3000", 999.95, "", "Zahlung Kunde Huber", 5},
    };
    return k;
}

// n bookings "Buchung 1" ... on 1, 2, ... January 1997.
inline TestKunde kundeMit(int n)
{
    TestKunde k;
    k.konten = konten();
    for (int i = 0; i < n; ++i) {
        char datum[24];
        std::snprintf(datum, sizeof datum, "199701%02d", i + 1);
        k.buchungen.push_back({datum, "6000", "1020", 10.0 * (i + 1), "", "Buchung " + std::to_string(i + 1), i + 1});
    }
    return k;
}

}  // namespace buchungstest
