// Helpers of the master data tests, without a window: the clients of the
// fixtures that a rule's core test and its window test share, and the
// open client's account file read back from its bytes on disk.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Kernhilfen.h"
#include "accounting/Kontentabelle.h"
#include "client/Mandant.h"
#include "records/Satzarten.h"

namespace stammtest {

// The client of the account master. In file order (record index, which is
// also the line of the master's list, in brackets): [0] collective account,
// [1] group, [2] title, [3] 1000 with postings, [4] 1010 empty, [5] 1020
// Bank, [6] 1090 balance without postings, [7] 2000 Passiv, [8] 3000 Ertrag,
// [9] 4000 Aufwand, [10] 9000 Reserve; then the VAT code [11]. The opening
// balances add up to 0.
inline TestKunde kontenKunde()
{
    TestKunde k;
    k.name = "Holz & Co";
    k.konten = {
        {"1", '1', 'A', "", "AKTIVEN", "", 0, 0},
        {"10", '1', ' ', "", "Umlaufverm\xf6gen", "", 0, 0, 50},
        {"1000", '1', '1', "KASSE", "Kasse", "", 100, 120, 100, '1', 2},
        {"1010", '1', '1', "POST", "Postkonto", "", 0, 0},
        {"1020", '1', '1', "BANK", "Bank Konto-", "korrent", 250, 250, 250},
        {"1090", '1', '1', "", "Transit", "", 0, 40},
        {"2000", '2', '1', "KRED", "Kreditoren", "", -350, -350, -350},
        {"3000", '4', '1', "ERL", "Erl\xf6se", "", 0, -500, 0, '1', 1},
        {"4000", '3', '1', "", "Warenaufwand", "", 0, 500, 0, '1', 1},
        {"9000", '8', '1', "", "Steuerreserve", "", 0, 0},
    };
    k.mwst = {{"V1", 'V', "Vorsteuer", 7.6, "1170"}};
    return k;
}
// The keys of its account file, in file order.
inline const QStringList kontenKundeSchluessel = {"0",     "11",    "110",   "11000", "11010", "11020",
                                                  "11090", "12000", "13000", "14000", "19000", "MV1"};
// The same with budgets: 10 on 1000, -400 and 450 for the next year on 2000.
inline TestKunde kontenKundeMitBudget()
{
    TestKunde k = kontenKunde();
    k.konten[2].budget = 10;
    k.konten[6].budget = -400;
    k.konten[6].budgetZukunft = 450;
    return k;
}

// The record of a new account as it is stored, byte by byte: 1500
// "Büromaterial-" / "lager", category Passiv, synonym "BÜRO", entered with a
// previous-year balance of 1234567.89 and budgets of 0.5 and -3 (stored
// with the sign of the Passiv side).
inline std::vector<uint8_t> neuesKontoBytes()
{
    TestKonto k{"1500", '2', '1', "B\xdcRO", "B\xfcromaterial-", "lager", -1234567.89, -1234567.89, -1234567.89};
    k.budget = -0.5;
    k.budgetZukunft = 3;
    return KontoBytes(k);
}

// The client of the VAT code master. Records in file order: the collective
// account, six accounts, a classification record of kind "A" (index 0 to
// 7), then the three VAT codes (index 8 to 10, list lines 0 to 2) and a
// record of kind "Z" after them.
inline TestKunde mwstKunde()
{
    TestKunde k;
    k.name = "Holz & Co";
    k.konten = {
        {"1", '1', 'A', "", "AKTIVEN", "", 0, 0},         {"1000", '1', '1', "KASSE", "Kasse", "", 0, 0},
        {"1170", '1', '1', "VST", "Vorsteuer", "", 0, 0}, {"2200", '2', '1', "UST", "Umsatzsteuer", "", 0, 0},
        {"3000", '4', '1', "ERL", "Erl\xf6se", "", 0, 0}, {"6000", '3', '1', "", "B\xfcro", "", 0, 0},
    };
    k.konten.push_back({"900", '1', '1', "", "Klassierung", "", 0, 0, 0, 'A'});
    k.konten.push_back({"1", '7', '1', "", "Nach den Codes", "", 0, 0, 0, 'Z'});
    k.mwst = {
        {"U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"},
        {"V24", 'V', "Vorsteuer 2.4%", 2.4, "1170"},
        {"V76", 'V', "Vorsteuer Investitionen 7", 7.6, "1170"},  // 25 characters: the field is full
    };
    return k;
}
constexpr int ersteMwst = 8 * 192;  // the position of mwstKunde()'s first VAT code

// The client of the client master and the re-opening of the books. Accounts
// in file order after the collective account (record index in brackets):
// [1] 1000 Aktiv, [2] 2000 Passiv, [3] group, [4] 4000 Aufwand, [5] title,
// [6] 9000 Hilfskonto; [7] the VAT code. Two bookings.
inline TestKunde jahresKunde()
{
    TestKunde k;
    k.name = "Alt & Co";
    k.konten = {
        {"1000", '1', '1', "KASSE", "Kasse", "", 200, 500, 150},
        {"2000", '2', '1', "", "Kreditoren", "", -100, -700, -90},
        {"4", '3', 'A', "", "AUFWAND", "", 0, 0},
        {"4000", '3', '1', "", "Warenaufwand", "", 0, 300, 280},
        {"5", '3', ' ', "", "", "", 0, 0},
        {"9000", '7', '1', "", "Hilfskonto", "", 0, -100, 0},
    };
    k.mwst = {{"V1", 'V', "Vorsteuer", 7.6, "1000"}};
    k.buchungen = {{"19970110", "4000", "1000", 300, "", "Ware", 1},
                   {"19970111", "1000", "2000", 600, "", "Kredit", 2}};
    return k;
}

// Opens the client of the special checks of dates, accounts and VAT codes:
// opened on 1.1.1997 and closed on abschluss (0: not closed), with three
// accounts and two VAT codes, its account table loaded. True when it is.
inline bool pruefKundeOeffnen(const Testordner& o, double abschluss)
{
    TestKunde k;
    k.konten = {
        {"1020", '1', '1', "BANK", "Bank", ""},
        {"6", '3', 'A', "", "AUFWAND", ""},
        {"6000", '3', '1', "BUERO", "B\xfcro", ""},
    };
    k.mwst = {
        {"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"},
        {"U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"},
    };
    const bool offen = KundeOeffnen(o, k, [abschluss](const std::string& basis) {
        if (abschluss != 0)
            WertSetzen(basis + ".MA", 82, abschluss);  // the closing date of the header
    });
    return offen && KontenLaden('1') == dmsOk;
}

// The open client's account file: its primary block and its buffer.
inline tDmsDatei& konten() { return KtoDatei[KtoHaupt]; }
inline std::vector<uint8_t> puffer() { return std::vector<uint8_t>(konten().Puffer, konten().Puffer + 192); }

// The account file as it is on disk: its records' keys in file order, one
// record by key (empty when there is none), and that record decoded.
inline QStringList schluessel()
{
    QStringList l;
    for (const std::vector<uint8_t>& s : Saetze(DateiLesen(KtoDateiname), 192))
        l << QString::fromLatin1(reinterpret_cast<const char*>(s.data()));
    return l;
}

inline std::vector<uint8_t> satzAufPlatte(const std::string& schl)
{
    for (const std::vector<uint8_t>& s : Saetze(DateiLesen(KtoDateiname), 192))
        if (std::string(reinterpret_cast<const char*>(s.data())) == schl)
            return s;
    return {};
}

inline tKonto kontoAufPlatte(const std::string& schl)
{
    const std::vector<uint8_t> s = satzAufPlatte(schl);
    return s.empty() ? tKonto{} : tKonto::Lesen(s.data());
}

}  // namespace stammtest
