// The VAT code master "Stammdaten MWSt": the VAT codes at the end of the
// account file.
#pragma once

#include "masterdata/Browser.h"
#include "masterdata/Mwstdaten.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QToolButton;

// Fits the VAT codes into the general browser form. Records reach the fields through Anzeigen and
// leave them through Eintrag, so a new field has to be added in both, and in Leeren.
class TMwstForm final : public TBrowserForm {
    Q_OBJECT
public:
    explicit TMwstForm(QWidget* eltern = nullptr);

    QLineEdit *edKey, *edBez, *edBetra, *edKonto;
    QGroupBox* MwstTyp;
    // Holds the category as a button id, 0 or 1, not as the code stored in the record.
    QButtonGroup* MwstTypWahl;
    QToolButton* SpeedButton3;

    void SpeedButton3Click();

protected:
    // Not const, since callers work on the file through the reference; const members have to cast
    // to reach it.
    tDmsDatei& Datei() override;
    int32_t Satzlaenge() const override;
    QString Ladetext() const override { return QStringLiteral("Code laden"); }
    QString Praefix() const override { return QStringLiteral("Stammdaten MWSt: "); }
    int Zugehoerigkeit(const uint8_t* satz) const override;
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
    std::string Loeschfrage() const override;
    std::string Weiterfrage() const override;
    tSatzart Satzart() const override { return tSatzart::MwstCode; }
    int16_t Schreiben(bool neu) override;
    // Loads the accounts before the codes are listed, because the account field depends on them.
    void VorFuellen() override;

private:
    // What the edit area holds.
    tMwstCode Eintrag() const;
};
