// The reports over the journal: the journal, the day journal, the account
// statements and the VAT statement, on a small client built by hand with
// bookings around the bounds of the period. The recorded command lines are
// compared with the expected files beside this test (GOLDEN_NEU=1 writes
// them anew; read the diff before committing it); the figures that matter
// are checked line by line; the statements of all accounts at once must
// give the same pages as each account's statement alone.
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounting/Buchen.h"
#include "accounting/Demo.h"
#include "client/Mandant.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/Fortschritt.h"
#include "records/Satzarten.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "reports/Kontoauszug.h"
#include "Berichtshilfen.h"
#include "Kernhilfen.h"

namespace {

// The sign of bestand gives the side: positive stands in debit, negative in credit, so Kreditoren
// with -2000 shows as 2,000.00 in the credit column. saldo starts equal to the opening balance; no
// booking is applied here. typ 'A' makes a group such as AKTIVEN, which gets no statement.
TestKonto konto(const std::string& nummer, char kategorie, const std::string& name, double bestand = 0, char typ = '1')
{
    TestKonto k;
    k.nummer = nummer;
    k.kategorie = kategorie;
    k.typ = typ;
    k.name1 = name;
    k.bestand = bestand;
    k.saldo = bestand;
    return k;
}

// Entered on 1.4.2025, long before "today" of the tests.
const double Erfasst = DatumKodieren(2025, 4, 1) + 0.25;

// datum is written as year, month, day without separators, while the selections use 01.02.2025. An
// empty soll or haben makes a one-sided booking. The receipt follows from the number (booking 5
// has "B5"), and zeit is the storing time that the day journal goes by, quite apart from datum.
TestBuchung buchung(int32_t nummer, const std::string& datum, const std::string& soll, const std::string& haben,
                    double betrag, const std::string& mwst, const std::string& text)
{
    TestBuchung b;
    b.nummer = nummer;
    b.datum = datum;
    b.soll = soll;
    b.haben = haben;
    b.betrag = betrag;
    b.mwst = mwst;
    b.text = text;
    b.beleg = "B" + std::to_string(nummer);
    b.zeit = Erfasst;
    return b;
}

// "Muster AG, 3000 Bern", books from 1.1.2025, latest booking 20.4.2025.
TestKunde musterkunde()
{
    TestKunde k;
    k.name = "Muster AG";
    k.eroeffnung = DatumKodieren(2025, 1, 1);
    // The accounts stand sorted by number as text, so 300 comes between 2200 and 3000. The
    // statements are expected in this same order; a new account has to be put in at its place.
    k.konten = {
        konto("1", '1', "AKTIVEN", 0, 'A'),    konto("1000", '1', "Kasse", 1000),
        konto("1020", '1', "Bank", 5000),      konto("1170", '1', "Vorsteuer"),
        konto("1500", '1', "Maschinen"),       konto("2000", '2', "Kreditoren", -2000),
        konto("2200", '2', "Umsatzsteuer"),    konto("300", '4', "Zinsertrag"),
        konto("3000", '4', "Warenertrag"),     konto("6000", '3', "Miete"),
        konto("6500", '3', "B\xFCromaterial"), konto("9100", '7', "Hilfskonto"),
    };
    // Rates are contained in the booked amount: 107.60 at 7.6 % holds 107.60 * 7.6 / 107.6 = 7.60.
    // V80 names account 1199, which is missing from the accounts above, so that the reports can be
    // checked with a tax account that does not exist.
    k.mwst = {
        {"U76", 'U', "Umsatzsteuer 7.6%", 7.6, "2200"},
        {"V75", 'V', "Vorsteuer 7.5%", 7.5, "1170"},
        {"V76", 'V', "Vorsteuer 7.6%", 7.6, "1170"},
        {"V80", 'V', "Vorsteuer alt", 8.0, "1199"},  // its account is gone
    };
    // Bookings stand in date order, and tests that add some insert them at index 3, between 15.2.
    // and 1.3., to keep it. Tests also rely on positions: index 1 is booking 2, index 6 is booking
    // 7. Bookings 2 and 7 lie exactly on the bounds 1.2. and 31.3.; 9 and 10 have one side each.
    k.buchungen = {
        buchung(1, "20250110", "6000", "1020", 107.60, "V76", "Miete Januar"),
        buchung(2, "20250201", "6000", "1020", 53.80, "V76", "Miete Februar"),
        buchung(3, "20250215", "6500", "1020", 100.00, "V75", "B\xFCromaterial"),
        buchung(4, "20250301", "1020", "300", 250.00, "", "Zins Bank"),
        buchung(5, "20250315", "2000", "1020", 500.00, "", "Zahlung Lieferant"),
        buchung(6, "20250320", "6500", "2000", 200.00, "V80", "Beratung"),
        buchung(7, "20250331", "1020", "3000", 538.00, "U76", "Verkauf Waren"),
        buchung(8, "20250415", "1500", "2000", 1000.00, "", "Maschine"),
        buchung(9, "20250420", "1020", "", 80.00, "", "Zahlung Kunde"),
        buchung(10, "20250420", "", "3000", 80.00, "", "Verkauf bar"),
    };
    return k;
}

// The date is that of bookings 9 and 10, the last of the client. With the Bis-Datum left empty the
// tests expect the printed period to end on this day.
const Dateiaenderung kopfErgaenzen = BernerKopf(DatumKodieren(2025, 4, 20));

// What the options dialog would hold.
struct Auswahl {
    // Dates are written as 01.02.2025, and an empty text sets no bound. The account bounds are
    // compared as text, not as numbers. kategorie 0 takes every category, 1 the balance sheet
    // accounts, 2 income and expense, 3 the auxiliary accounts.
    QString von, bis, kontoVon, kontoBis, text;
    int kategorie = 0;
    // The defaults let a data row name just the leading values, as in {"01.02.2025",
    // "31.03.2025"}; to reach the text filter the four before it are given as "". They also
    // provide the default constructor that Q_DECLARE_METATYPE needs.
    Auswahl(QString v = {}, QString b = {}, QString kv = {}, QString kb = {}, QString t = {}, int k = 0)
        : von(std::move(v)), bis(std::move(b)), kontoVon(std::move(kv)), kontoBis(std::move(kb)), text(std::move(t)),
          kategorie(k)
    {
    }
};

// The composer of the tests, the report run with the selection as the
// options dialog takes it over.
struct Aufbau : Berichtsaufbau {
    using Berichtsaufbau::Berichtsaufbau;

    // The recorded lines in UTF-8, or the message of a refused selection.
    QStringList bericht(const std::string& code, const Auswahl& a = {})
    {
        // Code and title are members of the composer, so they are set anew on each call, before
        // the selection is taken over and the report runs.
        Berichtscode = code;
        Berichtstitel = BerichtTitelVon(code);
        tBerichtEingaben e;
        e.VonDatum = a.von.toStdString();
        e.BisDatum = a.bis.toStdString();
        e.VonKonto = a.kontoVon.toStdString();
        e.BisKonto = a.kontoBis.toStdString();
        // The filter is converted to ANSI, the encoding of the booking texts ("B\xFCromaterial").
        // A text that cannot be converted becomes an empty filter.
        e.NurText = Utf8NachAnsi(a.text.toStdString()).value_or("");
        e.Kategorie = a.kategorie;
        // The orientation comes from the composer's own printer, so the selection and the page
        // cannot disagree about it.
        e.Quer = drucker.querformat;
        std::string meldung;
        // A refusal comes back as a single line in place of the recording. Comparisons then fail
        // with the message in view, and fehlendeZeilen catches it by its check for more than 20
        // lines.
        if (BerichtAuswahlUebernehmen(code, e, meldung) != 0)
            return {QStringLiteral("Auswahl abgelehnt: ") + QString::fromStdString(meldung)};
        return ausgeben();
    }
};

// A progress window that takes Cancel once it has been shown the page a
// second time (the first is the start), noting how many lines the
// composition had recorded then.
class ZweiterStatusBricht final : public FortschrittAnzeige {
public:
    // Installing the window hands back the one installed before, which the destructor puts back.
    // The window keeps a reference to the composer, so it has to be declared after it and go
    // before it.
    explicit ZweiterStatusBricht(const Berichtsaufbau& a) : aufbau(a), vorher(FortschrittAnzeigeSetzen(this)) {}
    ~ZweiterStatusBricht() override { FortschrittAnzeigeSetzen(vorher); }
    // A copy would put the earlier window back a second time, and perhaps while the original is
    // still in use.
    ZweiterStatusBricht(const ZweiterStatusBricht&) = delete;
    ZweiterStatusBricht& operator=(const ZweiterStatusBricht&) = delete;

    // Stays -1 as long as no second status has come; the test takes that as a failure, since then
    // nothing was cancelled.
    qsizetype zeilenBeimAbbruch = -1;

    void Starten(const std::string&, int32_t, bool) override {}
    void Status(const std::string&) override
    {
        // The count is taken at exactly the second status, so later ones do not overwrite it and
        // lines recorded after the cancel show up as a difference.
        if (++status == 2)
            zeilenBeimAbbruch = qsizetype(aufbau.zeilen.size());
    }
    void Setzen(int32_t) override {}
    void Fertig(const std::string&) override {}
    void Schliessen() override {}
    // Once true it stays true, like a Cancel button that has been pressed, however often the
    // report asks.
    bool Abgebrochen() const override { return status >= 2; }

private:
    const Berichtsaufbau& aufbau;
    FortschrittAnzeige* vorher;
    int status = 0;
};

}  // namespace

// The macro has to stand outside every namespace, after the complete type and before the first
// addColumn or QFETCH that uses Auswahl.
Q_DECLARE_METATYPE(Auswahl)

class TestJournal : public QObject, private Testplatz {
    Q_OBJECT

private slots:
    // Qt runs this before every data row, so each row starts with a newly opened client. Tests
    // that need other bookings change a copy of musterkunde and open that in its place.
    void init()
    {
        anlegen();
        // Noon of 20.4.2025. Bookings made by buchung() were stored on 1.4., so the day journal
        // finds none of them unless a test changes zeit.
        HeuteSetzen(DatumKodieren(2025, 4, 20) + 0.5);
        BerichtsformateFestlegen("20.04.2025");
        QVERIFY(KundeOeffnen(*ordner, musterkunde(), kopfErgaenzen));
    }
    // Runs after each row even if the row failed. As QVERIFY and QCOMPARE leave the test method at
    // once, the fixed day is taken back here and not at the end of the tests.
    void cleanup()
    {
        HeuteSetzen(0);
        QCOMPARE(abbauen(), QString());
    }

    // Qt pairs a slot with the slot of the same name ending in _data and calls it once per row
    // made there.
    void erwartet_data();
    void erwartet();
    void zeilen_data();
    void zeilen();
    void fehlendeZeilen_data();
    void fehlendeZeilen();
    void auszugKoepfe_data();
    void auszugKoepfe();
    void auszugVorzeichen_data();
    void auszugVorzeichen();
    void alleKontenWieEinzeln_data();
    void alleKontenWieEinzeln();
    void ablageFehlerBeiJedemAufruf_data();
    void ablageFehlerBeiJedemAufruf();
    void uebertragAmSeitenende();
    void tagesjournalNurHeute();
    void mwstMehrAls201Codes();
    void demoStimmtMitStammUndJournal();
    void abbruchBeimLesenOhneZeilen_data();
    void abbruchBeimLesenOhneZeilen();
    void vorhanden();
};

// Each row names a whole recording to compare with its file. Any change to the client's accounts
// or bookings can therefore change several of these files at once.
void TestJournal::erwartet_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<Auswahl>("auswahl");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Journal Februar bis März")
        << "Jou" << false << Auswahl{"01.02.2025", "31.03.2025"} << "journal_periode.txt";
    QTest::newRow("Journal quer") << "Jou" << true << Auswahl{} << "journal_quer.txt";
    QTest::newRow("Tagesjournal ohne Buchungen von heute") << "JTg" << false << Auswahl{} << "tagesjournal_leer.txt";
    QTest::newRow("Kontoauszug Grenzen 100 bis 2")
        << "Kto" << false << Auswahl{"01.02.2025", "", "100", "2"} << "kontoauszug_grenzen.txt";
    QTest::newRow("Kontoauszug Textfilter")
        << "Kto" << false << Auswahl{"", "", "1020", "1020", "zahlung"} << "kontoauszug_text.txt";
    QTest::newRow("Kontoauszug quer, Passivkonto")
        << "Kto" << true << Auswahl{"", "", "2000", "2000"} << "kontoauszug_quer.txt";
    QTest::newRow("MWST-Auszug") << "Mws" << false << Auswahl{} << "mwst.txt";
    QTest::newRow("MWST-Auszug Februar bis 30. März")
        << "Mws" << false << Auswahl{"01.02.2025", "30.03.2025"} << "mwst_periode.txt";
}

// The recorded command lines equal the expected file.
void TestJournal::erwartet()
{
    // The column names and types have to match those in the _data slot exactly, or QFETCH stops
    // the test.
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(Auswahl, auswahl);
    QFETCH(QString, datei);
    Aufbau a(quer);
    ErwartungVergleichen(a.bericht(code.toStdString(), auswahl), datei);
}

// A text line reads T;position;width;text, a rule L;from;to. With a negative width the position is
// the right edge: in the journal the text column ends at 104 + 61 = 165, and the amount T;190;-24
// fills 166 to 190. Each row gives a run of neighbouring lines, so it also proves that nothing
// stands between them.
void TestJournal::zeilen_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("quer");
    QTest::addColumn<Auswahl>("auswahl");
    QTest::addColumn<QStringList>("folge");

    // Booking 1 debits 6000 with the gross 107.60. The tax line then moves 7.60 from 6000 to 1170,
    // which leaves the net 100.00 on the expense account.
    QTest::newRow("Journal: 107.60 mit Vorsteuerzeile 7.60 von 6000 auf 1170") << "Jou" << false << Auswahl{}
                                                                               << QStringList{"T;15;10;1",
                                                                                              "T;27;15;10.01.25",
                                                                                              "T;42;14;B1",
                                                                                              "T;57;18;6000",
                                                                                              "T;76;2;/",
                                                                                              "T;78;18;1020",
                                                                                              "T;96;8;V76",
                                                                                              "T;104;61;Miete Januar",
                                                                                              "T;190;-24;107.60",
                                                                                              "T;57;18;1170",
                                                                                              "T;76;2;/",
                                                                                              "T;78;18;6000",
                                                                                              "T;104;61;Vorsteuer 7.6%",
                                                                                              "T;190;-24;7.60"};
    // For sales tax the direction is the other way: 538.00 * 7.6 / 107.6 = 38.00 is debited to
    // 3000 and credited to 2200.
    QTest::newRow("Journal: Umsatzsteuer von 3000 auf 2200")
        << "Jou" << false << Auswahl{}
        << QStringList{"T;190;-24;538.00",           "T;57;18;3000",   "T;76;2;/", "T;78;18;2200",
                       "T;104;61;Umsatzsteuer 7.6%", "T;190;-24;38.00"};
    // Booking 6 carries V80, whose account is missing. Booking 7 has to follow directly after the
    // amount, which shows that no tax line was printed between them.
    QTest::newRow("Journal: fehlendes MWST-Konto, keine Steuerzeile")
        << "Jou" << false << Auswahl{} << QStringList{"T;104;61;Beratung", "T;190;-24;200.00", "T;15;10;7"};
    // Only the start is given; the heading still shows a full period, with the end filled in as
    // 20.04.2025.
    QTest::newRow("Journal: Von-Datum liest weiter")
        << "Jou" << false << Auswahl{"01.02.2025", ""}
        << QStringList{"T;190;-80;01.02.2025 - 20.04.2025", "T;15;175;Muster AG, 3000 Bern"};
    // 100.00 * 7.5 / 107.5 is 6.977, rounded to the nearest 0.05 as 7.00. The filter differs from
    // the stored text in the case of the umlaut too, and the closing rule right after the tax line
    // shows that no further booking was found.
    QTest::newRow("Journal: Textfilter ohne Gross und Klein")
        << "Jou" << false << Auswahl{"", "", "", "", "bÜro"}
        << QStringList{"T;104;61;Büromaterial", "T;190;-24;100.00",        "T;57;18;1170",   "T;76;2;/",
                       "T;78;18;6500",          "T;104;61;Vorsteuer 7.5%", "T;190;-24;7.00", "L;15;190"};
    // The balance is printed on the opposite side so that both columns add up: debit 1,000.00,
    // credit 0.00 plus Saldo 1,000.00, and Total 1,000.00 on both sides.
    QTest::newRow("Kontoauszug: Bestand 1,000.00 ohne Buchungen")
        << "Kto" << false << Auswahl{"", "", "1000", "1000"}
        << QStringList{"L;15;190",           "T;83;30;Bestand", "T;165;-24;1,000.00", "L;15;190",
                       "T;165;-24;1,000.00", "T;190;-24;0.00",  "T;83;30;Saldo",      "T;190;-24;1,000.00",
                       "L;15;190",           "T;83;30;Total",   "T;165;-24;1,000.00", "T;190;-24;1,000.00"};
    // Booking 1 of 10.1. lies before the period and goes into the opening with both of its lines:
    // 107.60 - 7.60 = 100.00. The debit column then gives 100.00 + 53.80 = 153.80, the credit
    // column 3.80, and the balance is 150.00.
    QTest::newRow("Kontoauszug: Buchung vor dem Von-Datum im Bestand")
        << "Kto" << false << Auswahl{"01.02.2025", "", "6000", "6000"}
        << QStringList{"L;15;190",        "T;83;30;Bestand",  "T;165;-24;100.00",
                       "T;15;10;2",       "T;27;15;01.02.25", "T;42;14;B2",
                       "T;75;8;V76",      "T;57;18;1020",     "T;83;57;Miete Februar",
                       "T;165;-24;53.80", "T;57;18;1170",     "T;83;57;Vorsteuer 7.6%",
                       "T;190;-24;3.80",  "L;15;190",         "T;165;-24;153.80",
                       "T;190;-24;3.80",  "T;83;30;Saldo",    "T;190;-24;150.00",
                       "L;15;190",        "T;83;30;Total",    "T;165;-24;153.80",
                       "T;190;-24;153.80"};
    // The filter fits booking 1 as well, so its 107.60 less 7.60 tax makes the opening of 100.00
    // although it lies before the Von-Datum.
    QTest::newRow("Kontoauszug: Textfilter zählt frühere passende Buchungen in den Bestand")
        << "Kto" << false << Auswahl{"01.02.2025", "", "6000", "6000", "MIETE"}
        << QStringList{"T;83;30;Bestand", "T;165;-24;100.00", "T;15;10;2"};
    // The opening balance of 5,000.00 is left out, as it belongs to no matching booking. From
    // bookings 5 and 9 follows 80.00 - 500.00 = -420.00, a credit balance, printed in the debit
    // column. Booking 9 has no counter account and therefore no line at position 57.
    QTest::newRow("Kontoauszug: Textfilter beginnt bei 0, ohne Bestand")
        << "Kto" << false << Auswahl{"", "", "1020", "1020", "zahlung"}
        << QStringList{"L;15;190",
                       "T;15;10;5",
                       "T;27;15;15.03.25",
                       "T;42;14;B5",
                       "T;57;18;2000",
                       "T;83;57;Zahlung Lieferant",
                       "T;190;-24;500.00",
                       "T;15;10;9",
                       "T;27;15;20.04.25",
                       "T;42;14;B9",
                       "T;83;57;Zahlung Kunde",
                       "T;165;-24;80.00",
                       "L;15;190",
                       "T;165;-24;80.00",
                       "T;190;-24;500.00",
                       "T;83;30;Saldo",
                       "T;165;-24;420.00"};
    // Account 1170 is named in no booking itself and is reached through the tax codes. The counter
    // account shown is the one the tax was taken from, here 6000.
    QTest::newRow("Kontoauszug: Vorsteuerkonto zeigt nur die Steuerzeilen")
        << "Kto" << false << Auswahl{"", "", "1170", "1170"}
        << QStringList{"L;15;190",   "T;15;10;1",    "T;27;15;10.01.25",       "T;42;14;B1",
                       "T;75;8;V76", "T;57;18;6000", "T;83;57;Vorsteuer 7.6%", "T;165;-24;7.60",
                       "T;15;10;2"};
    // The stored balance -2,000.00 is printed as 2,000.00. Booking 5 debits 500.00, giving
    // 1,500.00; booking 6 credits 200.00, giving 1,700.00. Debit, credit and running balance stand
    // at 220, 245 and 270.
    QTest::newRow("Kontoauszug quer: Saldo laufend, Passivkonto mit umgekehrtem Vorzeichen")
        << "Kto" << true << Auswahl{"", "", "2000", "2000"}
        << QStringList{"T;83;30;Bestand",  "T;245;-24;2,000.00", "T;270;-24;2,000.00", "T;15;10;5",
                       "T;27;15;15.03.25", "T;42;14;B5",         "T;57;18;1020",       "T;83;112;Zahlung Lieferant",
                       "T;220;-24;500.00", "T;270;-24;1,500.00", "T;15;10;6",          "T;27;15;20.03.25",
                       "T;42;14;B6",       "T;75;8;V80",         "T;57;18;6500",       "T;83;112;Beratung",
                       "T;245;-24;200.00", "T;270;-24;1,700.00"};
    QTest::newRow("Kontoauszug quer: Spaltenköpfe")
        << "Kto" << true << Auswahl{"", "", "2000", "2000"}
        << QStringList{"T;15;190;Konto:  2000, Kreditoren", "T;270;-65;01.01.2025 - 20.04.2025"};
    // 5,000.00 less the 107.60 of booking 1 gives 4,892.40, in the debit column and, with its sign
    // kept, as the running balance.
    QTest::newRow("Kontoauszug: Aktivkonto quer ohne Umkehr")
        << "Kto" << true << Auswahl{"01.02.2025", "", "1020", "1020"}
        << QStringList{"T;83;30;Bestand", "T;220;-24;4,892.40", "T;270;-24;4,892.40"};
    // V76 is on bookings 1 and 2: gross 107.60 + 53.80 = 161.40, tax 7.60 + 3.80 = 11.40.
    QTest::newRow("MWST: 107.60 + 53.80 zu 7.6 % ergeben 161.40 und 11.40")
        << "Mws" << false << Auswahl{}
        << QStringList{"T;15;10;V76",    "T;25;10;V",        "T;35;44;Vorsteuer 7.6%", "T;80;20;1170",
                       "T;115;-15;7.6%", "T;140;-24;161.40", "T;165;-24;11.40"};
    QTest::newRow("MWST: 100.00 zu 7.5 % ergeben 7.00")
        << "Mws" << false << Auswahl{}
        << QStringList{"T;15;10;V75",    "T;25;10;V",        "T;35;44;Vorsteuer 7.5%", "T;80;20;1170",
                       "T;115;-15;7.5%", "T;140;-24;100.00", "T;165;-24;7.00"};
    // Sales tax goes to the column at 190, input tax to the one at 165; the gross amount is at 140
    // for both.
    QTest::newRow("MWST: Umsatzsteuer unter Steuer")
        << "Mws" << false << Auswahl{} << QStringList{"T;15;10;U76",    "T;25;10;U",      "T;35;44;Umsatzsteuer 7.6%",
                                                      "T;80;20;2200",   "T;115;-15;7.6%", "T;140;-24;538.00",
                                                      "T;190;-24;38.00"};
    // In place of amounts the row of V80 shows the notice. The totals are 11.40 + 7.00 = 18.40
    // input tax and 38.00 sales tax; the 200.00 of booking 6 adds nothing to them.
    QTest::newRow("MWST: fehlendes Konto, nicht in den Totalen")
        << "Mws" << false << Auswahl{} << QStringList{"T;15;10;V80",
                                                      "T;25;10;V",
                                                      "T;35;44;Vorsteuer alt",
                                                      "T;80;20;1199",
                                                      "T;190;-90;*** Konto fehlt! ***",
                                                      "L;15;190",
                                                      "T;35;45;Total",
                                                      "T;165;-24;18.40",
                                                      "T;190;-24;38.00"};
    // Of the two V76 bookings the one of 10.1. drops out, which leaves 53.80 and 3.80.
    QTest::newRow("MWST: ausserhalb der Periode nicht gezählt")
        << "Mws" << false << Auswahl{"01.02.2025", "30.03.2025"} << QStringList{"T;140;-24;53.80", "T;165;-24;3.80"};
    // Booking 7 is dated 31.3., one day after the end. Its code still gets a row, with zeros.
    QTest::newRow("MWST: nach dem Bis-Datum nicht gezählt")
        << "Mws" << false << Auswahl{"01.02.2025", "30.03.2025"}
        << QStringList{"T;15;10;U76",    "T;25;10;U",     "T;35;44;Umsatzsteuer 7.6%", "T;80;20;2200", "T;115;-15;7.6%",
                       "T;140;-24;0.00", "T;190;-24;0.00"};
    // Against portrait the columns from the rate on move by 80: 115 to 195, 140 to 220, 165 to
    // 245. The left columns stay where they are.
    QTest::newRow("MWST quer: rechte Spalten verschoben")
        << "Mws" << true << Auswahl{}
        << QStringList{"T;15;10;V75",    "T;25;10;V",        "T;35;44;Vorsteuer 7.5%", "T;80;20;1170",
                       "T;195;-15;7.5%", "T;220;-24;100.00", "T;245;-24;7.00"};
}

// Lines that must stand one after the other in the recording.
void TestJournal::zeilen()
{
    QFETCH(QString, code);
    QFETCH(bool, quer);
    QFETCH(Auswahl, auswahl);
    QFETCH(QStringList, folge);
    Aufbau a(quer);
    const QStringList ist = a.bericht(code.toStdString(), auswahl);
    // FolgeFinden gives the place of the run, or a negative number if it is not there. The message
    // shows the recording without the movement commands, to keep it readable.
    QVERIFY2(FolgeFinden(ist, folge) >= 0,
             qPrintable(folge.join(" | ") + "\nfehlt in:\n" + OhneBewegungen(ist).join('\n')));
}

// Each pattern describes lines that would appear if the selection were ignored; the client has a
// booking or account behind each one, so that an empty result says something.
void TestJournal::fehlendeZeilen_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Auswahl>("auswahl");
    QTest::addColumn<QString>("muster");
    QTest::newRow("Journal: Von-Datum überspringt frühere")
        << "Jou" << Auswahl{"01.02.2025", ""} << "^T;104;61;Miete Januar$";
    // The pattern names the bookings after 31.3. by their number: 8 of 15.4., 9 and 10 of 20.4.
    QTest::newRow("Journal: Bis-Datum hält an der ersten späteren")
        << "Jou" << Auswahl{"", "31.03.2025"} << "^T;15;10;(8|9|10)$";
    // M lets Miete through and V the Vorsteuer lines that belong to it. Texts such as Zins Bank,
    // Beratung or Zahlung Kunde would match and fail the test.
    QTest::newRow("Journal: Textfilter") << "Jou" << Auswahl{"", "", "", "", "miete"} << "^T;104;61;[^MTV]";
    QTest::newRow("Kontoauszug: Textfilter ohne frühere Treffer, kein Bestand")
        << "Kto" << Auswahl{"", "", "1020", "1020", "zahlung"} << "Bestand";
    // Booking 8 credits 2000 on 15.4., after the end of the period, so its text must not appear.
    QTest::newRow("Kontoauszug: Bis-Datum") << "Kto" << Auswahl{"", "31.03.2025", "2000", "2000"} << "Maschine";
    QTest::newRow("Kontoauszug: Gruppen nie") << "Kto" << Auswahl{} << "AKTIVEN";
    // Each code whose account exists has at least one booking. If the filter were applied, V75 and
    // U76 would fall to a gross amount of 0.00, and that is what the pattern looks for.
    QTest::newRow("MWST: kein Textfilter im Auszug") << "Mws" << Auswahl{"", "", "", "", "Miete"} << "^T;140;-24;0.00";
}

// Lines that must not be in the recording.
void TestJournal::fehlendeZeilen()
{
    QFETCH(QString, code);
    QFETCH(Auswahl, auswahl);
    QFETCH(QString, muster);
    Aufbau a(false);
    const QStringList ist = a.bericht(code.toStdString(), auswahl);
    // An empty recording or a refused selection contains no forbidden line either; this check
    // keeps such a run from passing.
    QVERIFY(ist.size() > 20);
    const QStringList treffer = ist.filter(QRegularExpression(muster));
    QVERIFY2(treffer.isEmpty(), qPrintable(treffer.join('\n')));
}

void TestJournal::auszugKoepfe_data()
{
    QTest::addColumn<Auswahl>("auswahl");
    QTest::addColumn<QStringList>("konten");
    // As text "1500" is below "2", while "2000" and "300" are above it. By number 300 would lie
    // outside just as well, but 1000 would too, as it is greater than 2.
    QTest::newRow("Grenzen 100 und 2 als Text: 1500 drin, 300 nicht")
        << Auswahl{"", "", "100", "2"} << QStringList{"1000", "1020", "1170", "1500"};
    // The empty entry is the collective account, whose heading has no number before the comma. The
    // group AKTIVEN is missing from the list, as groups get no statement.
    QTest::newRow("ohne Grenzen: alle buchbaren, das Sammelkonto zuerst")
        << Auswahl{}
        << QStringList{"", "1000", "1020", "1170", "1500", "2000", "2200", "300", "3000", "6000", "6500", "9100"};
    // Category 1 covers the accounts with the codes '1' and '2', category 2 those with '3' and
    // '4'. The collective account appears in neither.
    QTest::newRow("Bilanzkonten") << Auswahl{"", "", "", "", "", 1}
                                  << QStringList{"1000", "1020", "1170", "1500", "2000", "2200"};
    QTest::newRow("Erfolgskonten") << Auswahl{"", "", "", "", "", 2} << QStringList{"300", "3000", "6000", "6500"};
    // The lower bound and the category work together; 9100 with the code '7' meets both.
    QTest::newRow("Hilfskonten") << Auswahl{"", "", "3", "", "", 3} << QStringList{"9100"};
    // No number lies between "7" and "8" as text, since 9100 is above "8". This gives the case of
    // a report without any statement.
    QTest::newRow("keines") << Auswahl{"", "", "7", "8"} << QStringList{};
}

// The statements in table order, each from its own page 1 on a page of its
// own, each ending with its footer.
void TestJournal::auszugKoepfe()
{
    QFETCH(Auswahl, auswahl);
    QFETCH(QStringList, konten);
    Aufbau a(false);
    const QStringList ist = a.bericht("Kto", auswahl);
    QStringList koepfe;
    // The prefix "T;15;110;Konto:  " is 17 characters long. From "T;15;110;Konto:  2000,
    // Kreditoren" the cut leaves "2000, Kreditoren", and the part before the comma is the number.
    for (const QString& z : ist.filter(QRegularExpression("^T;15;110;Konto:  ")))
        koepfe << z.mid(17).section(QLatin1Char(','), 0, 0);
    QCOMPARE(koepfe, konten);
    const auto s = Seiten(ist);
    // Without accounts neither a text nor a rule may be recorded. The checks by page below would
    // have nothing to look at, so the test ends here.
    if (konten.isEmpty()) {
        QVERIFY(OhneBewegungen(ist).filter(QRegularExpression("^(T|L);")).isEmpty());
        return;
    }
    // Every statement of the small client fits on one page, so the number of pages has to equal
    // the number of accounts, with page number 1 and exactly one Total on each.
    QCOMPARE(s.size(), size_t(konten.size()));
    for (const QStringList& seite : s) {
        QCOMPARE(seite.back(), QStringLiteral("T;190;-90;Seite: 1"));
        QCOMPARE(seite.filter(QRegularExpression("^T;83;30;Total$")).size(), 1);
    }
}

// All rows use the same debit balance of 1,250.00 and differ in the category alone, so a changed
// sign can come from nothing else.
void TestJournal::auszugVorzeichen_data()
{
    QTest::addColumn<char>("kategorie");
    QTest::addColumn<QString>("laufend");
    QTest::newRow("1 Aktiv") << '1' << "1,250.00";
    QTest::newRow("2 Passiv: umgekehrt") << '2' << "-1,250.00";
    QTest::newRow("3 Aufwand") << '3' << "1,250.00";
    QTest::newRow("4 Ertrag: umgekehrt") << '4' << "-1,250.00";
    QTest::newRow("5 Inv.Ausg.") << '5' << "1,250.00";
    QTest::newRow("6 Inv.Ein.: umgekehrt") << '6' << "-1,250.00";
    QTest::newRow("7 Hilfskonto") << '7' << "1,250.00";
    QTest::newRow("8 Reserve: umgekehrt") << '8' << "-1,250.00";
}

// In landscape the running balance of an account of a category with an
// even code (Passiv, Ertrag, Inv.Ein., Reserve) stands with the sign
// reversed; the opening balance stays in its debit column.
void TestJournal::auszugVorzeichen()
{
    QFETCH(char, kategorie);
    QFETCH(QString, laufend);
    TestKunde k = musterkunde();
    // Put in before the last account, 9100, to keep the accounts sorted by number.
    k.konten.insert(k.konten.end() - 1, konto("8000", kategorie, "Konto", 1250));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen, "Kategorie"));
    Aufbau a(true);
    const QStringList ist = a.bericht("Kto", Auswahl{"", "", "8000", "8000"});
    // The opening stands unchanged in the debit column at 220, and the running balance at 270
    // carries the sign of the category, for example -1,250.00 for '4'.
    const QStringList folge{"T;83;30;Bestand", "T;220;-24;1,250.00", "T;270;-24;" + laufend};
    QVERIFY2(FolgeFinden(ist, folge) >= 0,
             qPrintable(folge.join(" | ") + "\nfehlt in:\n" + OhneBewegungen(ist).join('\n')));
}

// The page height decides how often a statement breaks. 560 and 600 force many page changes, where
// sums carried from one account into the next would show up.
void TestJournal::alleKontenWieEinzeln_data()
{
    QTest::addColumn<bool>("quer");
    QTest::addColumn<Auswahl>("auswahl");
    QTest::addColumn<int32_t>("seitenhoehe");
    QTest::newRow("hoch") << false << Auswahl{} << 3300;
    QTest::newRow("kurze Seiten") << false << Auswahl{} << 560;
    QTest::newRow("quer, kurze Seiten, Von-Datum") << true << Auswahl{"01.02.2025", "31.03.2025"} << 600;
    QTest::newRow("Textfilter") << false << Auswahl{"", "", "", "", "a"} << 560;
}

// The statements of all accounts composed at once give, account by
// account, the pages of each account's statement composed alone.
void TestJournal::alleKontenWieEinzeln()
{
    QFETCH(bool, quer);
    QFETCH(Auswahl, auswahl);
    QFETCH(int32_t, seitenhoehe);
    // The 100 bookings added below fall on 16.2., between bookings 3 and 4. Every third one, 34 in
    // all, debits 2000 and the other 66 debit 1000; every fourth carries V76. As each goes in
    // before the previous one, their numbers run downwards in the journal.
    TestKunde k = musterkunde();
    // More bookings on a few accounts, so that statements run over pages.
    for (int i = 0; i < 100; ++i)
        k.buchungen.insert(k.buchungen.begin() + 3,
                           buchung(100 + i, "20250216", i % 3 ? "1000" : "2000", "1020", 10.0 + i, i % 4 ? "" : "V76",
                                   "Kasse " + std::to_string(i)));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    // All accounts but the collective one, which no bounds take alone.
    Auswahl mehrere = auswahl;
    // The collective account's number is empty, which as text is below "1", so these bounds leave
    // it out. The single runs below could not select it either.
    mehrere.kontoVon = "1";
    mehrere.kontoBis = "9999";
    Aufbau alle(quer, seitenhoehe);
    const QStringList zeilen = alle.bericht("Kto", mehrere);
    const auto gesamt = Seiten(zeilen);
    // Eleven accounts, each starting on a new page, give at least eleven pages.
    QVERIFY(gesamt.size() >= 11);
    // The same when the kept bookings go to the scratch file after every
    // one of them.
    const size_t grenze = KontoauszugPuffergrenze;
    // The bound is a global variable. It is set back right after the run and before the
    // comparison, because a failing QCOMPARE would leave the method and pass the small bound on to
    // the tests that follow.
    KontoauszugPuffergrenze = 1;
    Aufbau ausgelagert(quer, seitenhoehe);
    const QStringList ausDatei = ausgelagert.bericht("Kto", mehrere);
    KontoauszugPuffergrenze = grenze;
    QCOMPARE(ausDatei, zeilen);
    // The order has to be that of the account table, because s runs once through the pages of the
    // combined report while the accounts are taken one by one.
    const QStringList konten{"1000", "1020", "1170", "1500", "2000", "2200", "300", "3000", "6000", "6500", "9100"};
    size_t s = 0;
    for (const QString& nummer : konten) {
        // Dates and text filter stay as in the combined run; only the account bounds are narrowed
        // to a single number.
        Auswahl einzeln = auswahl;
        einzeln.kontoVon = einzeln.kontoBis = nummer;
        Aufbau a(quer, seitenhoehe);
        const auto eigene = Seiten(a.bericht("Kto", einzeln));
        // s goes on across the accounts and i counts the pages within one. A statement with a page
        // too many shifts everything after it and fails at the next comparison.
        for (size_t i = 0; i < eigene.size(); ++i, ++s) {
            QVERIFY2(s < gesamt.size(), qPrintable(nummer));
            // A page begins with the font the page before it left;
            // from the statement heading on they must be the same.
            const auto abKopf = [](const QStringList& seite) { return seite.mid(seite.indexOf("FontSize;9")); };
            // The joined text is built for a difference alone, so that the failure message shows
            // both pages in full.
            if (abKopf(gesamt[s]) != abKopf(eigene[i]))
                QCOMPARE(abKopf(gesamt[s]).join('\n'), abKopf(eigene[i]).join('\n'));
        }
    }
    // Pages left over in the combined report would have no counterpart in any single statement.
    QCOMPARE(s, gesamt.size());
}

void TestJournal::ablageFehlerBeiJedemAufruf_data()
{
    QTest::addColumn<bool>("ohneTmpfile");
    QTest::newRow("Datei ohne Namen") << false;
    // A file system that cannot make a file without a name: the scratch
    // file gets one, which goes again at once.
    QTest::newRow("Datei mit Namen") << true;
}

// Opening files without a name (O_TMPFILE) refused, on top of the calls
// installed before.
struct OhneTmpfile {
    // Static, because the replacement is a plain function pointer and its lambda can therefore
    // capture nothing.
    static inline int (*darunter)(const char*, int, mode_t) = nullptr;
    OhneTmpfile()
    {
        // The call in place is kept before it is replaced; the other way round the lambda would
        // call itself without end.
        darunter = dateiSys.open;
        dateiSys.open = [](const char* p, int f, mode_t m) {
            // O_TMPFILE consists of several bits and includes O_DIRECTORY. Comparing with the full
            // mask lets an ordinary opening of a folder pass, which a test for any common bit
            // would refuse.
            if ((f & O_TMPFILE) == O_TMPFILE) {
                errno = EOPNOTSUPP;
                return -1;
            }
            return darunter(p, f, m);
        };
    }
};

// The statements of all accounts with their entries in the scratch file
// and the n-th call on that file failing, n = 1, 2, ... until none fails:
// the pages are those of the run without a failure (the statements read
// the journal themselves from where the scratch file failed), and nothing
// is left in the folder of temporary files.
void TestJournal::ablageFehlerBeiJedemAufruf()
{
    QFETCH(bool, ohneTmpfile);
    TestKunde k = musterkunde();
    for (int i = 0; i < 30; ++i)
        k.buchungen.insert(k.buchungen.begin() + 3,
                           buchung(100 + i, "20250216", i % 3 ? "1000" : "2000", "1020", 10.0 + i, i % 4 ? "" : "V76",
                                   "Kasse " + std::to_string(i)));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    const Auswahl alle{"", "", "1", "9999"};
    // The reference run, made before the folder and the memory bound are changed and with no call
    // failing.
    const QStringList zeilen = Aufbau(false, 560).bericht("Kto", alle);
    // A folder apart from the client's, so that the calls on the scratch file can be told by their
    // path and anything left behind is seen at once.
    Testordner tmp;
    const std::string tmpOrdner = tmp.datei("");
    // The folder of temporary files and the bound of the memory, as they
    // were once the test ends.
    struct Zurueck {
        // The initialisers read both values when the object is made, so it has to stand before the
        // changes below. Its destructor also runs when QVERIFY or QFAIL leaves the method early. A
        // null value means that TMPDIR was not set, which differs from being set to an empty text.
        QByteArray tmp = qgetenv("TMPDIR");
        size_t grenze = KontoauszugPuffergrenze;
        ~Zurueck()
        {
            KontoauszugPuffergrenze = grenze;
            if (tmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmp);
        }
    } zurueck;
    qputenv("TMPDIR", QByteArray::fromStdString(tmpOrdner));
    // With the usual bound these few bookings might stay in memory, and there would be no call on
    // the file to fail.
    KontoauszugPuffergrenze = 1;
    int64_t n = 1;
    for (;; ++n) {
        // Ends the test with a message should the runs go on meeting a failing call without limit.
        QVERIFY2(n < 5000, "kein Ende");
        Aufbau a(false, 560);
        QStringList ist;
        // Result and name of the call are copied out of the block, since f is gone at its end.
        bool ausgeloest = false;
        std::string welcher;
        {
            // The block limits the failure to this one report; the comparison and the look into
            // the folder below run after f has gone.
            Aufruffehler f(n);
            // Some calls bring a path and others just a descriptor, whose path is looked up. rfind
            // with position 0 tests whether the path begins with the folder, so calls on the
            // client's own files are not counted.
            f.zaehlt = [&tmpOrdner](const char*, int fd, const std::string& pfad) {
                return (pfad.empty() ? Aufruffehler::PfadVon(fd) : pfad).rfind(tmpOrdner, 0) == 0;
            };
            // Made after f, so that the openings it lets through go on to the call that was in
            // place by then, and destroyed before f.
            std::optional<OhneTmpfile> ohne;
            if (ohneTmpfile)
                ohne.emplace();
            ist = a.bericht("Kto", alle);
            ausgeloest = f.ausgeloest;
            welcher = f.welcher;
        }
        const QString fall = QStringLiteral("Aufruf %1 (%2)").arg(n).arg(QString::fromStdString(welcher));
        // Looks for the first line that differs and reports that one with the call that failed,
        // rather than two whole recordings. "(Ende)" stands for the recording that stops first.
        if (ist != zeilen) {
            qsizetype i = 0;
            while (i < ist.size() && i < zeilen.size() && ist[i] == zeilen[i])
                ++i;
            QFAIL(qPrintable(fall +
                             QStringLiteral(": Zeile %1: %2 statt %3")
                                 .arg(i)
                                 .arg(ist.value(i, QStringLiteral("(Ende)")))
                                 .arg(zeilen.value(i, QStringLiteral("(Ende)")))));
        }
        // Checked after each run, so a file left behind is blamed on the call that caused it and
        // not on a later one.
        QVERIFY2(QDir(QString::fromStdString(tmpOrdner)).isEmpty(), qPrintable(fall));
        // A run in which the n-th call was not reached has had no failure at all, so each call
        // before it has had its turn. Its pages were compared above as well.
        if (!ausgeloest)
            break;
    }
    // If no call had been counted, the loop would have ended at n = 1 without testing anything.
    QVERIFY(n > 10);
}

// On short pages the statement carries its sums and balance over: the
// page ends with "Uebertrag" and the footer with the account's own page
// number, the next begins with the heading and "Uebertrag" again; the
// sums at the end are those of all lines.
void TestJournal::uebertragAmSeitenende()
{
    // Thirty bookings of 10.00 from 1020 to 1000 on 16.2. make both statements run over several
    // pages at the height of 800 used below.
    TestKunde k = musterkunde();
    for (int i = 0; i < 30; ++i)
        k.buchungen.insert(k.buchungen.begin() + 3,
                           buchung(100 + i, "20250216", "1000", "1020", 10.0, "", "Kasse " + std::to_string(i)));
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Aufbau a(false, 800);
    const QStringList ist = a.bericht("Kto", Auswahl{"", "", "1000", "1020"});
    const auto s = Seiten(ist);
    QVERIFY(s.size() >= 4);
    // The page number expected within the current account, counted here apart from the report.
    int32_t erwartet = 0;
    bool zweitesKonto = false;
    int fortgesetzt = 0;
    // The texts in the text column below the headings.
    const auto texte = [&](size_t n) {
        // "Haben" is the last column heading, so what follows it is the body of the page. Position
        // 83 holds the booking texts as well as Bestand, Uebertrag, Saldo and Total.
        const QStringList z = OhneBewegungen(s[n]);
        return z.mid(z.indexOf("T;190;-24;Haben") + 1).filter(QRegularExpression("^T;83;"));
    };
    for (size_t n = 0; n < s.size(); ++n) {
        const QStringList z = OhneBewegungen(s[n]);
        // The heading is repeated on each page of an account. The flag makes the count start again
        // at the first page of 1020 alone.
        if (z.contains("T;15;110;Konto:  1020, Bank") && !zweitesKonto) {
            zweitesKonto = true;
            erwartet = 0;
        }
        ++erwartet;
        const QString wo = QStringLiteral("Seite %1\n").arg(n + 1) + z.join('\n');
        QCOMPARE(z.back(), QStringLiteral("T;190;-90;Seite: %1").arg(erwartet));
        QVERIFY2(!texte(n).isEmpty(), qPrintable(wo));
        if (erwartet == 1)
            continue;
        // A page goes on with the carry-forward, or holds the totals alone
        // (the page change before them carries nothing forward).
        const QString erste = texte(n).front();
        // A page starting with Saldo follows a page change just before the totals, where there is
        // nothing left to carry.
        QVERIFY2(erste == "T;83;30;Uebertrag" || erste == "T;83;30;Saldo", qPrintable(wo));
        if (erste == "T;83;30;Uebertrag") {
            ++fortgesetzt;
            // Both halves of a carry-forward belong together: the last text of the page before has
            // to be Uebertrag too. n - 1 is valid here, as the first page of an account was passed
            // over above.
            QVERIFY2(texte(n - 1).back() == "T;83;30;Uebertrag", qPrintable(wo));
        }
    }
    // At least two real continuations are asked for, so that the test cannot pass on pages that
    // merely hold totals.
    QVERIFY(fortgesetzt >= 2);
    QVERIFY(zweitesKonto);
    // Account 1000: opening 1,000.00 plus 30 x 10.00 on the debit side.
    QVERIFY(FolgeFinden(ist, {"T;165;-24;1,300.00", "T;190;-24;0.00", "T;83;30;Saldo", "T;190;-24;1,300.00"}) >= 0);
}

// The day journal takes the bookings stored today, whatever their date.
void TestJournal::tagesjournalNurHeute()
{
    TestKunde k = musterkunde();
    // Booking 2 is dated 1.2. and booking 7 below 31.3.; with only their storing time changed, the
    // result shows which of the two times the report goes by.
    k.buchungen[1].zeit = DatumKodieren(2025, 4, 20) + 0.1;   // early this morning
    k.buchungen[6].zeit = DatumKodieren(2025, 4, 19) + 0.99;  // late yesterday
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Aufbau a(false);
    const QStringList z = OhneBewegungen(a.bericht("JTg"));
    // The digit after the prefix picks the lines with a booking number and leaves out the column
    // heading at the same position.
    QCOMPARE(z.filter(QRegularExpression("^T;15;10;\\d")), QStringList{"T;15;10;2"});
    QVERIFY(z.contains("T;15;90;Tagesjournal"));
}

// The VAT statement counts and prints every code, also beyond the 201st.
void TestJournal::mwstMehrAls201Codes()
{
    TestKunde k = musterkunde();
    k.mwst.clear();
    for (int i = 0; i < 230; ++i) {
        // Room for three digits and the closing zero; the highest code is 229.
        char code[4];
        std::snprintf(code, sizeof code, "%03d", i);
        k.mwst.push_back({code, 'V', std::string("Code ") + code, 7.6, "1170"});
    }
    // One booking uses a code far beyond the 201st and one an early code, so a table that is too
    // short would lose the first and keep the second.
    k.buchungen = {buchung(1, "20250110", "6000", "1020", 107.60, "225", "Miete"),
                   buchung(2, "20250111", "6000", "1020", 53.80, "001", "Miete")};
    QVERIFY(KundeOeffnen(*ordner, k, kopfErgaenzen));
    Aufbau a(false);
    const QStringList ist = a.bericht("Mws");
    // Codes without a booking are listed as well, hence 230 rows for two bookings.
    QCOMPARE(ist.filter(QRegularExpression("^T;15;10;\\d{3}$")).size(), 230);
    QVERIFY(FolgeFinden(ist,
                        {"T;15;10;225", "T;25;10;V", "T;35;44;Code 225", "T;80;20;1170", "T;115;-15;7.6%",
                         "T;140;-24;107.60", "T;165;-24;7.60"}) >= 0);
    // Both bookings count in the total: 7.60 + 3.80 = 11.40. All codes are of type 'V', so the
    // sales tax stays at 0.00.
    QVERIFY(FolgeFinden(ist, {"T;35;45;Total", "T;165;-24;11.40", "T;190;-24;0.00"}) >= 0);
}

// On a demo client: the VAT statement's totals are the sums over the
// journal worked out here from the records; every account statement's
// "Saldo" is the balance in the account master.
void TestJournal::abbruchBeimLesenOhneZeilen_data()
{
    // The rows choose reports that go through many bookings without drawing: a first pass before
    // the statements, a text that fits nothing, a period at the very end of the year, and the
    // adding up of the VAT.
    QTest::addColumn<QString>("code");
    QTest::addColumn<Auswahl>("auswahl");
    QTest::newRow("Kontoauszug aller Konten: das Lesen vor dem ersten Auszug") << "Kto" << Auswahl{};
    QTest::newRow("Journal: ein Text, den keine Buchung hat") << "Jou" << Auswahl{"", "", "", "", "nirgends"};
    QTest::newRow("Journal: der letzte Tag") << "Jou" << Auswahl{"31.12.2025", "31.12.2025"};
    QTest::newRow("MWST-Auszug: das Zusammenzählen") << "Mws" << Auswahl{};
}

// A report that reads many bookings before it draws a line still lets the
// progress window see a click on Cancel, and stops there: not a line is
// recorded after it.
void TestJournal::abbruchBeimLesenOhneZeilen()
{
    QFETCH(QString, code);
    QFETCH(Auswahl, auswahl);
    tDemoVorgaben v;
    // Enough bookings for a second status to come while the report is still reading; with too few
    // the window would not get to cancel and the check below would fail.
    v.buchungen = 2000;
    v.jahr = 2025;
    // DemoAnlegen answers with a message, and an empty one means that the client was made.
    QCOMPARE(DemoAnlegen(ordner->datei("demo"), v), std::string());
    Aufbau a(false);
    ZweiterStatusBricht anzeige(a);
    const QStringList zeilen = a.bericht(code.toStdString(), auswahl);
    // First that Cancel was really taken, as otherwise the comparison below would say nothing
    // about stopping.
    QVERIFY(anzeige.zeilenBeimAbbruch >= 0);
    QCOMPARE(zeilen.size(), anzeige.zeilenBeimAbbruch);
}

// Both checks work from the records in the files and not from values of the report, so an error in
// the report's own sums cannot hide on both sides. The VAT totals are added up again from the
// journal, the balances are looked up in the account master.
void TestJournal::demoStimmtMitStammUndJournal()
{
    tDemoVorgaben v;
    v.buchungen = 1500;
    v.jahr = 2025;
    QCOMPARE(DemoAnlegen(ordner->datei("demo"), v), std::string());

    // The VAT codes and the journal, read from the files.
    std::map<std::string, std::pair<char, double>> codes;
    // Accounts and VAT codes share one file and one record length. The loop leaves out record 0,
    // reads each record as an account to see its Kontoart, and reads those with 'M' a second time
    // from the same bytes as a VAT code.
    const auto kt = Saetze(DateiLesen(KtoDateiname), tKonto::Laenge);
    for (size_t i = 1; i < kt.size(); ++i) {
        const tKonto k = tKonto::Lesen(kt[i].data());
        if (k.Kontoart != 'M')
            continue;
        const tMwstCode c = tMwstCode::Lesen(kt[i].data());
        codes[c.Code] = {c.MwstTyp, c.Satz};
    }
    QVERIFY(!codes.empty());
    double vorsteuer = 0, steuer = 0;
    // The tax is rounded to 0.05 for each booking before it is added: 100.00 at 7.5 % gives 6.977,
    // times 20 is 139.53, rounded 140, divided by 20 is 7.00. Rounding the finished sum instead
    // could give another total. Bookings with no code or an unknown one are passed over.
    for (const auto& s : Saetze(DateiLesen(JouDateiname), tBuchung::Laenge)) {
        const tBuchung b = tBuchung::Lesen(s.data());
        const auto c = codes.find(b.MwstCode);
        if (b.MwstCode.empty() || c == codes.end())
            continue;
        const double teil = std::nearbyint(b.Betrag * c->second.second / (100 + c->second.second) * 20) / 20;
        (c->second.first == 'V' ? vorsteuer : steuer) += teil;
    }
    // Both kinds of tax have to occur in the demo data, or the totals would merely compare zero
    // with zero.
    QVERIFY(vorsteuer > 0 && steuer > 0);
    Aufbau m(false);
    const QStringList mws = OhneBewegungen(m.bericht("Mws"));
    const qsizetype total = mws.indexOf("T;35;45;Total");
    QVERIFY(total > 0);
    // The two lines after "Total" are the input tax at 165 and the sales tax at 190, in this
    // order.
    QCOMPARE(mws[total + 1], "T;165;-24;" + QString::fromStdString(BetragListe(vorsteuer)));
    QCOMPARE(mws[total + 2], "T;190;-24;" + QString::fromStdString(BetragListe(steuer)));

    Aufbau a(false);
    const QStringList kto = OhneBewegungen(a.bericht("Kto"));
    const auto stamm = KontenLesen(KtoDateiname);
    int geprueft = 0;
    QString nummer;
    // The loop stops one line early because the amount is read from the line after "Saldo".
    for (qsizetype i = 0; i + 1 < kto.size(); ++i) {
        // Remembers the account of the latest heading; a statement over several pages repeats it,
        // which changes nothing.
        if (kto[i].startsWith("T;15;110;Konto:  "))
            nummer = kto[i].mid(17).section(',', 0, 0);
        if (kto[i] != "T;83;30;Saldo")
            continue;
        // Key of the account master: "0" for the collective account with its empty number,
        // otherwise "1" before the number, so 1020 is found under "11020".
        const std::string schluessel = nummer.isEmpty() ? "0" : "1" + nummer.toStdString();
        QVERIFY2(stamm.count(schluessel), qPrintable(nummer));
        const double saldo = stamm.at(schluessel).saldo;
        // The balance stands on the side that evens out the columns: a credit balance of -420.00
        // is expected as 420.00 at 165, a debit balance or zero at 190.
        const QString seite = saldo < 0 ? "165" : "190";
        QCOMPARE(kto[i + 1], "T;" + seite + ";-24;" + QString::fromStdString(BetragListe(std::fabs(saldo))));
        ++geprueft;
    }
    // Makes sure that the loop really met statements; without any "Saldo" line it would pass
    // unnoticed.
    QVERIFY(geprueft > 30);
}

// The four reports have their generators and titles.
void TestJournal::vorhanden()
{
    for (const char* code : {"Jou", "JTg", "Kto", "Mws"})
        QVERIFY2(BerichtVorhanden(code), code);
    QCOMPARE(BerichtTitelVon("Mws"), std::string("MWST-Auszug"));
    // The counterpart to the loop above: a code without a generator has to be reported as missing,
    // so BerichtVorhanden cannot simply agree to everything.
    QVERIFY(!BerichtVorhanden("Kxx"));
    QVERIFY(!BerichtVorhanden("KPl"));
}

// The reports are recorded as text and need no window, so an application without a GUI is enough.
// The class with Q_OBJECT is declared in this source file, which is why its moc file is included
// after it.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
