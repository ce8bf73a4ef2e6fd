// The date picker "Kalender": a month grid opened from the small calendar
// buttons beside the date fields. The title names month and year; buttons
// and keys step by month and year, "Heute" goes to today, OK or a
// double-click on a day takes the day.
#pragma once

#include <QDialog>
#include <QString>

class QCalendarWidget;
class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TKalForm final : public QDialog {
    Q_OBJECT
public:
    explicit TKalForm(QWidget* eltern = nullptr);

    // Shows the picker modally, starting on the date of datumText (today
    // when it is empty; where it was when it is no date). Returns the day
    // count of the picked day on OK, else 0.
    double Oeffnen(const QString& datumText);

    // Handlers.
    void FormShow();
    void btPriorPgClick();
    void btPriorClick();
    void btNextClick();
    void btNextPgClick();
    void HeuteBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void Kal1DblClick();

    QLabel* Label1;
    QToolButton* btPriorPg;
    QToolButton* btPrior;
    QToolButton* btNext;
    QToolButton* btNextPg;
    QCalendarWidget* Kal1;
    QPushButton* OKBtn;
    QPushButton* HeuteBtn;
    QPushButton* CancelBtn;

    // The picked date, kept after OK.
    double Datum = 0;   // day count
    QString DatumLang;  // "dd.mm.yyyy"
    QString DatumKurz;  // "dd.mm.yy"
    int Jahr = 0, Monat = 0, Tag = 0;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void showEvent(QShowEvent* e) override;

private:
    // The title: long month name, ", ", year ("Januar, 1997").
    void titelSetzen();
    void gehe(const QDate& datum);
    bool tasteNehmen(int taste, Qt::KeyboardModifiers mods);
};

// The one date picker of the program (made on first use).
TKalForm& KalForm();

// Opens the picker on a field's date text; the picked day count or 0.
double KalenderOeffnen(const QString& datumText);

// The click on a date field's calendar button: opens the picker on the
// field's text; a picked day goes into the field as "dd.mm.yyyy" when the
// field is enabled, and the field is checked at once (FeldNeuPruefen).
void DatumsknopfKlick(QLineEdit* feld);
