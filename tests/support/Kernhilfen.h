// Helpers shared by the tests that need no window (the tests of the core
// link these alone): scripted boxes, the progress window of a test, counted
// and failing system calls of the record file manager, files, records and
// clients built byte by byte, and the open client's files read back.
//
// The builders write the record layouts themselves, offset by offset, so
// that a fixture never depends on the record codecs under test.
#pragma once

#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "changelog/Protokoll.h"
#include "common/Fortschritt.h"
#include "common/Meldungen.h"
#include "records/Dms.h"

// Boxes that answer from a script. Every box shown is recorded as
// "Art: Text" (Art: Fehler, Hinweis, JaNein, OkAbbruch, Eingabe). A question
// with no scripted answer is answered No / Cancel / the preset and counted
// in ohneAntwort, so a test never waits on a box.
class SkriptBoxen final : public Meldungen {
public:
    SkriptBoxen();
    ~SkriptBoxen() override;
    SkriptBoxen(const SkriptBoxen&) = delete;
    SkriptBoxen& operator=(const SkriptBoxen&) = delete;

    std::deque<bool> antworten;        // for FrageJaNein and FrageOkAbbruch
    std::deque<std::string> eingaben;  // for Eingabe
    std::vector<std::string> gezeigt;  // every box, in order
    int ohneAntwort = 0;

    void Fehler(const std::string& text) override;
    void Hinweis(const std::string& text) override;
    bool FrageJaNein(const std::string& text) override;
    bool FrageOkAbbruch(const std::string& text) override;
    std::string Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe) override;

    // All boxes shown, one per line (for failure messages).
    QString Protokoll() const;
    // The same, and the record starts afresh: the boxes of one step.
    QString ProtokollAbholen();

private:
    bool antworte(const std::string& art, const std::string& text);
    Meldungen* vorher;
};

// The progress window of a test, installed while it lives (the one before
// it is installed again afterwards). Every call is noted as a line:
// "Starten Konten laden 2304 0", "Status ...", "Fertig ...", "Schliessen",
// and "Setzen 12" only when the positions are asked for; setzen counts the
// positions set. Cancel counts as pressed from the abbrechenNach-th question
// on (0: never).
class Protokollanzeige final : public FortschrittAnzeige {
public:
    explicit Protokollanzeige(bool positionenNotieren = false);
    ~Protokollanzeige() override;
    Protokollanzeige(const Protokollanzeige&) = delete;
    Protokollanzeige& operator=(const Protokollanzeige&) = delete;

    QStringList aufrufe;
    int setzen = 0;
    int abbrechenNach = 0;
    mutable int fragen = 0;

    void Starten(const std::string& titel, int32_t maximum, bool abbrechbar) override;
    void Status(const std::string& text) override;
    void Setzen(int32_t position) override;
    void Fertig(const std::string& text) override;
    void Schliessen() override;
    bool Abgebrochen() const override;

private:
    bool positionenNotieren;
    FortschrittAnzeige* vorher;
};

// How a fault test fails a system call: the n-th write (nothing of it
// landing, or part of it), or the n-th read.
enum class Fehlerart { Schreiben, KurzSchreiben, Lesen };
Q_DECLARE_METATYPE(Fehlerart)
// Each kind with its name, for the rows of a test's table.
struct BenannteFehlerart {
    const char* name;
    Fehlerart art;
};
inline constexpr BenannteFehlerart Fehlerarten[] = {{"Schreibfehler", Fehlerart::Schreiben},
                                                    {"halb geschrieben", Fehlerart::KurzSchreiben},
                                                    {"Lesefehler", Fehlerart::Lesen}};

// Counts the core's system calls (common/Dateisystem.h) and fails chosen ones.
// Installed on construction, the real calls restored on destruction.
class Systemaufrufe {
public:
    Systemaufrufe();
    ~Systemaufrufe();
    Systemaufrufe(const Systemaufrufe&) = delete;
    Systemaufrufe& operator=(const Systemaufrufe&) = delete;

    static Systemaufrufe* aktiv;

    int64_t preads = 0, pwrites = 0, fstats = 0, truncates = 0;
    int64_t gelesen = 0, geschrieben = 0;  // bytes
    // The n-th pwrite from now on (1 = the next) fails; 0: none.
    int64_t pwriteFehlerBei = 0;
    // When not -1, only the pwrites to this file descriptor count towards
    // pwriteFehlerBei (and pwriteTeil), so that a test can fail the n-th
    // write to one file, e.g. the journal's (JouDatei[JouHaupt].Datei->fd).
    int pwriteFehlerNurFd = -1;
    int64_t pwritesFd = 0;  // pwrites to that descriptor
    // When the failing pwrite writes this many bytes before failing
    // (a short write); -1: it writes nothing.
    int64_t pwriteTeil = -1;
    // Every pread from the n-th on fails; 0: none.
    int64_t preadFehlerAb = 0;
    // Only the n-th pread from now on (1 = the next) fails; 0: none.
    int64_t preadFehlerBei = 0;
    bool fehlerAusgeloest = false;
    // close reports an error (after closing the file).
    bool closeFehler = false;
    // Opening this path fails with EACCES (a locked or write-protected file).
    std::string openVerweigert;
    // Opening a path that begins with this for writing fails with EROFS (a
    // file on read-only media); reading it works.
    std::string schreibenVerweigert;

    void zuruecksetzen();
    // The n-th call of the kind fails: a write that lands nothing, a write
    // that lands 100 bytes and then finds the disk full, or a read.
    void fehlerSetzen(Fehlerart art, int n);
};

// Fails the n-th call (1 = the next) of the core's system calls from
// construction on with the error fehler (an errno; ENOSPC for a full
// disk), or none with n = 0, and counts the calls; installed on
// construction, the real calls restored on destruction. A failing close
// closes the file all the same. Only the calls that zaehlt lets through
// count and can fail (none set: all of them), so that a test can aim at
// the calls of one file: it gets the call's name ("open", "pwrite", ...),
// its descriptor (-1 for the calls on a name) and its path (empty for the
// calls on a descriptor, the pattern for mkostemp and mkdtemp). A fault
// loop runs an operation for n = 1, 2, ... until ausgeloest stays false,
// and checks the files after each run.
class Aufruffehler {
public:
    explicit Aufruffehler(int64_t n, int fehler = EIO);
    ~Aufruffehler();
    Aufruffehler(const Aufruffehler&) = delete;
    Aufruffehler& operator=(const Aufruffehler&) = delete;

    static Aufruffehler* aktiv;

    std::function<bool(const char* name, int fd, const std::string& pfad)> zaehlt;
    const int64_t bei;
    const int fehler;
    int64_t aufrufe = 0;  // the calls counted
    bool ausgeloest = false;
    std::string welcher;      // the name of the call that failed
    std::string welcherPfad;  // and its path (for a descriptor, the file it is open on)

    // Counts a call and says whether it fails (errno set).
    bool faellt(const char* name, int fd, const std::string& pfad);
    // The path of the file that the descriptor is open on (with " (deleted)"
    // behind it once its name is gone), empty when there is none.
    static std::string PfadVon(int fd);
};

// A temporary folder with helpers for files built byte by byte.
class Testordner {
public:
    Testordner();
    QString pfad(const QString& name) const;
    std::string datei(const std::string& name) const;
    QTemporaryDir dir;
};

// The folder and the scripted boxes of a test, made afresh for every test
// function: the test class derives from it and calls anlegen() in init and
// abbauen() in cleanup, which closes the client, removes the boxes and the
// folder, and returns the boxes shown, for the test to check.
class Testplatz {
protected:
    Testordner* ordner = nullptr;
    SkriptBoxen* boxen = nullptr;
    void anlegen();
    QString abbauen();
};

std::vector<uint8_t> DateiLesen(const std::string& pfad);
void DateiSchreiben(const std::string& pfad, const std::vector<uint8_t>& inhalt);
// A header file's bytes without the change log's fields, which every
// logged change moves on: for comparing the books of two runs.
std::vector<uint8_t> OhneProtokollfelder(std::vector<uint8_t> ma);
// The entries of a change log's bytes, read as the check reads them, up
// to the first that cannot be read.
std::vector<tProtokolleintrag> ProtokollEintraege(const std::vector<uint8_t>& bytes);
// Seconds since 1970 of a moment in UTC (the time of a log entry).
int64_t UtcSekunden(int jahr, int monat, int tag, int stunde, int minute);

// Writes a value over the bytes at stelle of a file (as the layouts store
// it: little-endian), e.g. a counter or a date of the header.
template <typename T> void WertSetzen(const std::string& pfad, size_t stelle, T wert)
{
    std::vector<uint8_t> b = DateiLesen(pfad);
    std::memcpy(b.data() + stelle, &wert, sizeof wert);
    DateiSchreiben(pfad, b);
}

// The records of a file's contents (of length laenge), record i by itself.
std::vector<std::vector<uint8_t>> Saetze(const std::vector<uint8_t>& datei, size_t laenge);
std::vector<uint8_t> SatzVon(const std::vector<uint8_t>& datei, int i, int laenge);

// Byte-level builders for fixtures (little-endian, zero padded).
struct Bytes {
    std::vector<uint8_t> b;
    explicit Bytes(size_t n) : b(n, 0) {}
    Bytes& text(size_t off, const std::string& s);
    Bytes& i16(size_t off, int16_t v);
    Bytes& i32(size_t off, int32_t v);
    Bytes& f64(size_t off, double v);
    Bytes& byte(size_t off, uint8_t v);
};

// The records of a client's files, as the fixtures give them.
struct TestKonto {
    std::string nummer;
    char kategorie = '1';
    char typ = '1';
    std::string synonym, name1, name2;
    double bestand = 0, saldo = 0, vorjahr = 0;
    char art = '1';
    int32_t buchungen = 0;
    double budget = 0, budgetZukunft = 0;
};
struct TestMwst {
    std::string code;
    char typ = 'V';
    std::string name;
    double satz = 0;
    std::string konto;
};
struct TestBuchung {
    std::string datum, soll, haben;
    double betrag = 0;
    std::string mwst, text;
    int32_t nummer = 0;
    int16_t flag = 0;
    double zeit = 0;
    std::string beleg = {};
    int16_t status = 3;
};

// Short forms: an account of kind 1 and type 1 with a name, its balance
// and its bookings; a booking of 1.1.1997 without VAT.
TestKonto EinKonto(const std::string& nummer, char kategorie, const std::string& name, double saldo, int32_t buchungen);
TestBuchung EineBuchung(const std::string& soll, const std::string& haben, double betrag, const std::string& text,
                        int32_t nummer);

// One record, byte by byte to its layout: an account (192 bytes, stored),
// the collective account, a VAT code, a journal record (172 bytes).
std::vector<uint8_t> KontoBytes(const TestKonto& k);
std::vector<uint8_t> SammelkontoBytes(double saldo = 0);
std::vector<uint8_t> MwstBytes(const std::string& code, char typ, const std::string& name, double satz,
                               const std::string& konto);
std::vector<uint8_t> JournalBytes(const TestBuchung& b);
// A journal file of these records, in the order given.
std::vector<uint8_t> JournalBytes(const std::vector<TestBuchung>& buchungen);

// A client of three files, built byte by byte to the record layouts.
struct TestKunde {
    std::string name = "Test AG";
    double eroeffnung = 729025.0;  // 1.1.1997
    double sammelsaldo = 0;
    std::vector<TestKonto> konten;  // sorted by key when written
    std::vector<TestMwst> mwst;
    std::vector<TestBuchung> buchungen;  // written in the order given
};
// Writes NAME.MA, NAME.KT, NAME.JO into the folder; returns the header's path.
std::string KundeBauen(const Testordner& o, const std::string& name, const TestKunde& k);
// A change of a client's files between building and opening them; it gets
// their path without the extension. Also a column of a test's table.
using Dateiaenderung = std::function<void(const std::string& basis)>;
Q_DECLARE_METATYPE(Dateiaenderung)
// Closes the open client, builds k as NAME in the folder and opens it as
// the client of the program, its files changed by vorher first when given.
// True when the client is open.
bool KundeOeffnen(const Testordner& o, const TestKunde& k, const Dateiaenderung& vorher = {},
                  const std::string& name = "Kunde");
// For vorher: an account file without any record, not even the collective
// account (emptied once the client is open, since opening refuses it).
void OhneKonten(const std::string& basis);

// Changes fields of the header record of a client file on disk.
struct tMandant;
void KopfAendern(const std::string& ma, const std::function<void(tMandant&)>& aenderung);

// A password as older writers stored it in the header (12 bytes from
// offset 61): zero padded and scrambled with the key.
std::vector<uint8_t> Verwuerfelt(const std::string& passwort, const std::string& schluessel);

// The smallest client, "Muster AG": a header of format format, the
// collective account, journal records of the given date keys, a password
// in the scrambled field of older writers or as a hash; without the
// account file or the journal when asked for.
struct Musterkunde {
    int16_t format = 3;
    std::vector<uint8_t> passwortfeld = {};  // 12 scrambled bytes, or empty
    std::string hashPasswort = {};           // set through KennwortSetzen
    std::vector<std::string> journalSchluessel = {};
    bool ohneJournal = false;
    bool ohneKonten = false;
};
// Writes its files as NAME.MA, NAME.KT, NAME.JO; returns the header's path.
std::string MusterkundeBauen(const Testordner& o, const std::string& name, const Musterkunde& k = {});

// The account records of a .KT file by key ("1" + number, "0", "M" + code).
struct KontoStand {
    double saldo = 0, bestand = 0;
    int32_t buchungen = 0;
    char kategorie = 0, typ = 0;
    std::string name;
};
std::map<std::string, KontoStand> KontenLesen(const std::string& ktDatei);

// The three files of the open client, as bytes.
struct Mandantdateien {
    std::vector<uint8_t> ma, kt, jo;
    // The change log beside them, when there is one. It is put back with
    // the three, but not compared: it keeps every change tried, also one
    // that was taken back.
    std::optional<std::vector<uint8_t>> pr;
    bool operator==(const Mandantdateien& o) const { return ma == o.ma && kt == o.kt && jo == o.jo; }
};
Mandantdateien DateienLesen();
// Which files differ, and where first ("KT: Satz 3 verschieden", "JO: 5
// statt 4 Sätze"); empty when they are the same. The header's fields of
// the change log are left out (the log's own tests hold them).
QString Unterschiede(const Mandantdateien& ist, const Mandantdateien& soll);
// Puts the files back and opens the client again, as after a restart. True
// when it is open.
bool DateienZurueckschreiben(const Mandantdateien& d);

// A second program beside the test (tests/kern/shell/Buchungshelfer.cpp:
// it holds a client and books), with the lines it has printed so far.
class Zweitprogramm {
public:
    Zweitprogramm(const QString& programm, const QStringList& argumente);
    ~Zweitprogramm();
    Zweitprogramm(const Zweitprogramm&) = delete;
    Zweitprogramm& operator=(const Zweitprogramm&) = delete;
    // Reads what has come (waiting up to ms for more); true when zeile is
    // among the lines.
    bool hat(const QByteArray& zeile, int ms = 20);
    // Waits until zeile has come or the program has ended.
    bool warten(const QByteArray& zeile);
    // The booking numbers of its lines "gebucht NUMMER".
    std::multiset<int> gebucht() const;
    // Closes its input (it lets the client go) and waits for its end: the
    // exit code, -1 when it crashed or did not end.
    int beenden();
    QProcess p;
    QList<QByteArray> zeilen;

private:
    QByteArray rest;
};

// The booking numbers of a journal file, in file order.
std::multiset<int> JournalNummern(const std::string& jo);

// The part of the sentence that refuses a client held by a program of
// this machine's user here: "ist von BENUTZER auf RECHNER seit ".
QByteArray HalterHier();
