// The progress window: one shared, non-modal window on top of the others
// that shows a title, a status text and a bar while a long run goes on
// (loading lists, recalculation, import, export, composing report pages).
// Its button cancels the run while it is going on and becomes OK when the
// run reports that it has finished.
#pragma once

#include <QDialog>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>

#include "common/Fortschritt.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TGaugeForm final : public QDialog, public FortschrittAnzeige {
    Q_OBJECT
public:
    explicit TGaugeForm(QWidget* eltern = nullptr);

    // Opens the window for a new run: title, bar from 0 to maximum, the
    // Cancel button visible only when abbrechbar. A run that can be
    // cancelled takes the keyboard: the Cancel button has the focus, and
    // Escape, Enter and Space on it stop the run as a click does.
    void FortschrittStarten(const QString& titel, int32_t maximum, bool abbrechbar);
    void FortschrittStatus(const QString& text);
    // Moves the bar; redraws it only when the position has reached a new
    // hundredth of the maximum.
    void FortschrittSetzen(int32_t position);
    // Shows the closing text and a full bar; the window waits for OK.
    void FortschrittFertig(const QString& text);
    void FortschrittSchliessen();
    // Handler of the button: Cancel stops the run, OK just closes.
    void buttonClick();

    // True while the button is a Cancel button (from the start of a run
    // until FortschrittFertig).
    bool IstAbbrechenKnopf() const { return abbrechenKnopf; }
    // How often the bar was moved since the last start.
    int Neuzeichnungen() const { return neuzeichnungen; }

    // The window takes the next report (Faellig) once Takt has passed since
    // it last processed the events: a click on Cancel waits no longer, and
    // a run that could report every few microseconds is not slowed by the
    // window.
    static constexpr std::chrono::milliseconds Takt{40};
    using tUhr = std::function<std::chrono::steady_clock::time_point()>;
    // The clock Faellig reads: the steady clock, or (a test) another one;
    // nullptr puts the steady clock back.
    void UhrSetzen(tUhr uhr);

    // FortschrittAnzeige
    void Starten(const std::string& titel, int32_t maximum, bool abbrechbar) override;
    void Status(const std::string& text) override;
    void Setzen(int32_t position) override;
    void Fertig(const std::string& text) override;
    void Schliessen() override;
    bool Abgebrochen() const override { return abgebrochen; }
    bool Faellig() const override;

    QLabel* lbTitel;
    QLabel* lbStatus;
    QProgressBar* Gauge;
    QPushButton* button;
    QTimer* Timer;

public slots:
    // Escape: the button's action when the button is shown, else nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // During a run, the keys meant for the windows under this one (the
    // caller's dialog, kept modal while the run goes on): Escape is the
    // button's action, or nothing where the run cannot be cancelled; no
    // other key reaches them while Cancel is offered. A held Enter (the
    // one that started the run) does not cancel it.
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    void knopfSetzen(bool abbrechen, bool sichtbar);
    void ueberDemModalenFenster();
    // Processes the waiting events (a click on Cancel among them).
    void ereignisseVerarbeiten();

    bool abgebrochen = false;
    bool abbrechenKnopf = false;
    int32_t faktor = 1;
    int32_t letzterSchritt = 0;
    int neuzeichnungen = 0;
    tUhr uhr;
    std::chrono::steady_clock::time_point verarbeitet{};
    // The modal window when the run began: a box the run opens itself
    // takes its keys as always.
    QPointer<QWidget> unterlage;
};

// The one progress window of the program (made on first use).
TGaugeForm& GaugeForm();
