// The report options dialog "Ausgabe": output device, orientation and font
// of a report and, for the journal, account statement and VAT reports, the
// selection of dates, accounts, category and text. The menu sets the report
// code and title (reports/Bericht.h) and shows the dialog; its OK takes the
// fields over and composes the report on the page window.
#pragma once

#include <QDialog>

#include "printing/Zeichenflaeche.h"

class QButtonGroup;
class QComboBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TDruckf final : public QDialog {
    Q_OBJECT
public:
    explicit TDruckf(QWidget* eltern = nullptr);

    // The report font; it stays chosen for later reports.
    tSchrift Berichtsschrift;

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void btVonClick();
    void BtBisClick();
    void AusgBildClick();
    void DruckbildClick();
    void btnFontClick();
    void btnDruckerClick();
    void AusgSelekt();
    void plausifeld(QWidget* feld);
    void ZeitraumZeigen();

    QLabel* lbDruckListe;
    // The period of the date fields, stated under the title (reports with
    // the selection panel only).
    QLabel* lbZeitraum;
    QLabel* Image1;
    QGroupBox* Panel1;
    QLabel *lbVonDat, *lbBisDat, *lbVonKonto, *lbBisKonto, *lbKat, *lbNurText;
    QLineEdit *edvonDat, *edbisdat;
    QToolButton *btVon, *BtBis;
    QLineEdit *edVonKonto, *edBisKonto;
    QComboBox* edKat;
    QLineEdit* ednurtext;
    QGroupBox* Ausgabe;
    QRadioButton *rbBildschirm, *rbDrucker;
    QButtonGroup* AusgabeGruppe;
    QToolButton* AusgBild;
    QGroupBox* DruckFormat;
    QRadioButton *rbHoch, *rbQuer;
    QButtonGroup* DruckFormatGruppe;
    QToolButton* Druckbild;
    QPushButton *btnFont, *btnDrucker;
    QPushButton *OKBtn, *CancelBtn;
    QFontDialog* FontDialog1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    // The orientation choice as the printer stands.
    void formatVomDrucker();
    // Set by the first click of OK once the entries passed: the next
    // click runs the report.
    bool bestaetigt = false;
};
