// The booking window "Buchung": the journal as a scrolling list of twelve
// lines above the edit area of one booking. Every confirmed entry, change
// or deletion is posted to the balances and written to the journal at
// once; a journal write that fails takes its posting back, so balances and
// journal always agree.
#pragma once

#include "booking/Buchung.h"
#include "masterdata/Browser.h"
#include "records/Satzarten.h"

class QComboBox;
class QFrame;
class QHeaderView;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QShortcut;
class QToolButton;

class TBuchForm final : public TBrowserForm {
    Q_OBJECT
public:
    explicit TBuchForm(QWidget* eltern = nullptr);

    QToolButton* SpeedButton6;        // calculator
    QPushButton* btstorno = nullptr;  // "S&tornieren": the reverse of the current booking
    QHeaderView* Header1;
    QScrollBar* BildScroll;
    QLineEdit *edKey, *edBel, *edSKonto, *edHKonto, *edBetrag;
    QComboBox *edMwstC, *edText;
    QLabel *lbMwstC, *lbSKonto, *lbSSaldo, *lbHKonto, *lbHSaldo, *lbSammel, *lbSammelBetr;
    QFrame* Sammelpanel;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5;

    void FormShow() override;
    void AusBildClick() override;
    void btloeClick() override;
    void btstornoClick();
    void btweitersClick() override;
    void OKBtnClick() override;
    void CancelBtnClick() override;
    void BildScrollChange(int wert);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click(QLineEdit* feld);
    void SpeedButton5Click();
    void SpeedButton6Click();

    // The first record shown (record number).
    int32_t Listenanfang() const { return listenanfang; }

protected:
    tDmsDatei& Datei() override;
    int32_t Satzlaenge() const override { return tBuchung::Laenge; }
    QString Ladetext() const override { return QString(); }
    QString Praefix() const override { return QStringLiteral("Buchung: "); }
    int Zugehoerigkeit(const uint8_t*) const override { return 1; }
    QString Zeile(const uint8_t* satz) const override;
    void Anzeigen() override;
    void Speichern(bool neu) override;
    QWidget* Editfeld() const override;
    QWidget* Schluesselfeld() const override;
    void Pflicht(bool pflicht) override;
    void OptionenFreigeben(bool an) override;
    void Leeren() override;
    bool Gespeichert() const override;
    void Vorbereiten() override;
    std::vector<uint8_t>& Suchvorlage() override;
    std::string Weiterfrage() const override { return "Eingabe gebucht.   Weitere Buchung?"; }
    void Suchen(bool weiter) override;
    tSatzart Satzart() const override { return tSatzart::Buchung; }
    int16_t Melden(int16_t code, tVorgang vorgang) override;
    void befehleFreigeben(bool an) override;
    bool eventFilter(QObject* objekt, QEvent* e) override;
    int16_t AendernPruefen() override { return BuchungAenderbar(); }

private:
    int32_t anzahl() const;   // records in the journal
    int32_t aktuell() const;  // record number of the current booking
    void bereichSetzen();     // scroll range
    int16_t listeFuellen();   // 0 or the code of a read that failed
    void synchronisieren();
    void inSicht();  // bring the current booking into view
    void kontoAnzeigen(QLineEdit* feld, QLabel* name, QLabel* saldo);
    void restAnzeigen();
    void listenTaste(int taste);
    void kopfAusrichten();  // header sections over the list's columns
    // F4 while browsing: the standard texts (in the edit state F4 is the
    // key of the field that has the focus).
    QShortcut* textTaste = nullptr;
    tBuchungsEingabe eingabe() const;  // the fields' values
    int32_t listenanfang = 0;
};
