// Helpers shared by the tests: scripted boxes and dialogs, counted and
// failing system calls of the record file manager, files made byte by byte.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/Meldungen.h"
#include "records/Dms.h"
#include "plattform/Plattform.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

// Runs aktion on the next modal dialog of type T as soon as it is shown
// (polling every 10 ms), so that a test can answer a dialog that its code
// under test opens with exec().
template <typename T>
void beimNaechstenDialog(std::function<void(T*)> aktion)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, aktion] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            aktion(d);
        }
    });
    timer->start();
}

// As beimNaechstenDialog, and stricter: waits until the dialog is active
// (so that its accelerators work); aktion must close the dialog, one left
// open fails the test and is cancelled, so no test waits on it.
template <typename T>
void imDialog(std::function<void(T*)> aktion)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, aktion] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QVERIFY(QTest::qWaitForWindowActive(d));
            aktion(d);
            if (d->isVisible()) {
                d->reject();
                QFAIL("Der Dialog blieb offen.");
            }
        }
    });
    timer->start();
}

// Boxes that answer from a script. Every box shown is recorded as
// "Art: Text" (Art: Fehler, Hinweis, JaNein, OkAbbruch, Eingabe). A question
// with no scripted answer is answered No / Cancel / the preset and counted
// in ohneAntwort, so a test never waits on a box.
class SkriptBoxen final : public Meldungen {
public:
    SkriptBoxen();
    ~SkriptBoxen() override;

    std::deque<bool> antworten;          // for FrageJaNein and FrageOkAbbruch
    std::deque<std::string> eingaben;    // for Eingabe
    std::vector<std::string> gezeigt;    // every box, in order
    int ohneAntwort = 0;

    void Fehler(const std::string& text) override;
    void Hinweis(const std::string& text) override;
    bool FrageJaNein(const std::string& text) override;
    bool FrageOkAbbruch(const std::string& text) override;
    std::string Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe) override;

    // All boxes shown, one per line (for failure messages).
    QString Protokoll() const;

private:
    bool antworte(const std::string& art, const std::string& text);
    Meldungen* vorher;
};

// Open and save dialogs that return scripted names; records their calls.
class SkriptDateiwahl final : public Dateiwahl {
public:
    std::deque<QString> namen;  // empty entry or exhausted: cancelled
    QStringList aufrufe;        // "Oeffnen: titel | filter | endung"
    QString Oeffnen(QWidget*, const QString& titel, const QString& filter, const QString& endung) override;
    QString Speichern(QWidget*, const QString& titel, const QString& filter, const QString& endung) override;

private:
    QString naechster(const QString& art, const QString& titel, const QString& filter, const QString& endung);
};

class SkriptHilfe final : public Hilfe {
public:
    std::vector<int> themen;
    bool geschlossen = false;
    void Thema(int nummer) override { themen.push_back(nummer); }
    void Schliessen() override { geschlossen = true; }
};

class SkriptStarter final : public Programmstarter {
public:
    QStringList vorhanden;  // programs "found on PATH"
    bool startErfolg = true;
    QStringList gestartet;
    bool Starten(const QString& programm, const QStringList&) override
    {
        gestartet << programm;
        return startErfolg;
    }
    QString Finden(const QString& programm) override
    {
        return vorhanden.contains(programm) ? QStringLiteral("/usr/bin/") + programm : QString();
    }
};

class SkriptDruckerdialog final : public Druckerdialog {
public:
    int aufrufe = 0;
    QPrinter* drucker = nullptr;
    bool Einrichten(QWidget*, QPrinter& d) override
    {
        ++aufrufe;
        drucker = &d;
        return true;
    }
};

// Counts the record file manager's system calls and fails chosen ones.
// Installed on construction, the real calls restored on destruction.
class Systemaufrufe {
public:
    Systemaufrufe();
    ~Systemaufrufe();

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

    void zuruecksetzen();
};

// A temporary folder with helpers for files built byte by byte.
class Testordner {
public:
    Testordner();
    QString pfad(const QString& name) const;
    std::string datei(const std::string& name) const;
    QTemporaryDir dir;
};

std::vector<uint8_t> DateiLesen(const std::string& pfad);
void DateiSchreiben(const std::string& pfad, const std::vector<uint8_t>& inhalt);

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

class QAbstractButton;
class QLineEdit;
class QListWidget;

// Input as a user gives it: the field emptied and the text typed key by
// key (characters beyond ASCII as key events that carry their text); a
// mouse click on a button (on a radio button's circle); a click on line i
// of a list.
void tippen(QLineEdit* feld, const QString& text);
void klicken(QAbstractButton* b);
void zeileKlicken(QListWidget* l, int i);

// A client of three files, built byte by byte to the record layouts.
struct TestKonto {
    std::string nummer;
    char kategorie = '1';
    char typ = '1';
    std::string synonym, name1, name2;
    double bestand = 0, saldo = 0, vorjahr = 0;
    char art = '1';
    int32_t buchungen = 0;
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
};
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

// The account records of a .KT file by key ("1" + number, "0", "M" + code).
struct KontoStand {
    double saldo = 0, bestand = 0;
    int32_t buchungen = 0;
    char kategorie = 0, typ = 0;
    std::string name;
};
std::map<std::string, KontoStand> KontenLesen(const std::string& ktDatei);
