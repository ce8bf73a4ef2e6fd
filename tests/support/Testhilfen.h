// Helpers shared by the tests of the windows: the helpers without a window
// (Kernhilfen.h), and besides them scripted dialogs and platform services,
// input as a user gives it, what a field or the focus shows, and the PDF
// files of a printout read back.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <vector>

#include "Kernhilfen.h"
#include "plattform/Plattform.h"

// Runs aktion on the next modal dialog of type T (other than ausser) as
// soon as it is in front (polling every 10 ms, from the event loop of
// whatever runs then), so that a test can answer a dialog that its code
// under test opens with exec().
template <typename T> void beimNaechstenDialog(std::function<void(T*)> aktion, QWidget* ausser = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, aktion, ausser] {
        QWidget* vorne = QApplication::activeModalWidget();
        auto* d = qobject_cast<T*>(vorne);
        if (!d || vorne == ausser)
            return;
        timer->stop();
        timer->deleteLater();
        aktion(d);
    });
    timer->start();
}

// As beimNaechstenDialog, and stricter: waits until the dialog is active
// (so that its accelerators work); aktion must close the dialog, one left
// open fails the test and is cancelled, so no test waits on it.
template <typename T> void imDialog(std::function<void(T*)> aktion)
{
    beimNaechstenDialog<T>([aktion](T* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        aktion(d);
        if (d->isVisible()) {
            d->reject();
            QFAIL("Der Dialog blieb offen.");
        }
    });
}

// Opens the dialog modally with exec(), as the main window does, and runs
// schritte in it once it is active; a dialog that the steps leave open is
// closed with done(Accepted) afterwards. Returns the dialog's result.
template <typename T> int modalAusfuehren(T* dialog, const std::type_identity_t<std::function<void(T*)>>& schritte)
{
    bool gelaufen = false;
    beimNaechstenDialog<T>([&gelaufen, schritte](T* d) {
        gelaufen = true;
        if (QTest::qWaitForWindowActive(d))
            schritte(d);
        else
            QTest::qFail("Der Dialog wurde nicht aktiv.", __FILE__, __LINE__);
        if (d->isVisible())
            d->done(QDialog::Accepted);
    });
    const int ergebnis = dialog->exec();
    if (!gelaufen)
        QTest::qFail("Der Dialog lief nicht.", __FILE__, __LINE__);
    return ergebnis;
}

// Open and save dialogs that return scripted names; records their calls.
class SkriptDateiwahl final : public Dateiwahl {
public:
    std::deque<QString> namen;  // empty entry or exhausted: cancelled
    // "Oeffnen: titel | filter | endung" (" | vorgabe" when there is one);
    // "OeffnenOderNeu: ..." and "Speichern: ..." alike.
    QStringList aufrufe;
    // The window each dialog was asked for (null: none named).
    std::vector<QPointer<QWidget>> eltern;
    QString Oeffnen(QWidget* eltern, const QString& titel, const QString& filter, const QString& endung) override;
    QString OeffnenOderNeu(QWidget* eltern, const QString& titel, const QString& filter,
                           const QString& endung) override;
    QString Speichern(QWidget* eltern, const QString& titel, const QString& filter, const QString& endung,
                      const QString& vorgabe = QString()) override;

private:
    QString naechster(QWidget* eltern, const QString& art, const QString& titel, const QString& filter,
                      const QString& endung, const QString& vorgabe = QString());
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

class QAbstractButton;
class QLineEdit;
class QListWidget;

// Input as a user gives it: one character typed into a widget (beyond
// ASCII as a key event that carries its text); the field emptied and the
// text typed key by key; a mouse click on a button (on a radio button's
// circle); a click on line i of a list.
void zeichenTippen(QWidget* w, QChar c);
void tippen(QLineEdit* feld, const QString& text);
void klicken(QAbstractButton* b);
void zeileKlicken(QListWidget* l, int i);

// The field that has the focus (a combo box for its own line edit), and
// the text of a line edit or an editable combo box (empty for others).
QWidget* fokusfeld();
QString feldtext(const QWidget* feld);
// A field marked as faulty: its background is red.
bool rot(const QWidget* feld);

// The push buttons after feld in the focus chain, by object name, in order.
QStringList knoepfeNach(QWidget* feld);
// Real Tab presses from von until the focus is on ziel or halt (at most 20);
// the way the focus went, by object name (a button without one by its text).
QStringList tabBis(QWidget* von, QWidget* ziel, QWidget* halt);

// A printout as a PDF file (poppler-utils): its number of pages (-1 when
// pdfinfo cannot run, 0 when it names none); its text (a null string when
// pdftotext cannot run), with -layout when asked for; the text of each
// page, simplified.
int pdfSeiten(const QString& pdf);
QString pdfText(const QString& pdf, bool layout = false);
QStringList pdfTexte(const QString& pdf, bool layout = false);
