// The account master "Stammdaten Konto".
#pragma once

#include "masterdata/Browser.h"
#include "masterdata/Kontodaten.h"

// These classes are only declared here: the header uses them through pointers, so their Qt headers
// are not needed to include it.
class QButtonGroup;
class QGroupBox;
class QLineEdit;

// Relies on the base class for browsing and editing. The overrides supply what is particular to
// accounts: the file, the record length and kind, the list line, and the steps for showing,
// checking, writing and deleting.
class TKontoForm final : public TBrowserForm {
    Q_OBJECT
public:
    explicit TKontoForm(QWidget* eltern = nullptr);

    // The widget pointers have no initial value, so they must not be touched before the
    // constructor has set them.
    QLineEdit *edKey, *edSynonym, *edBez, *edBez2, *edBetrVj, *edBetrb, *edBetrbz;
    QGroupBox *KtoKat, *KtoArt;
    QButtonGroup *KtoKatWahl, *KtoArtWahl;
    QLabel* lbBilSal;

    // The sum of the opening balances of all normal balance-sheet accounts.
    double Anfangsbestand() const { return summe; }

protected:
    tDmsDatei& Datei() override;
    int32_t Satzlaenge() const override;
    QString Ladetext() const override { return QStringLiteral("Konten laden"); }
    QString Praefix() const override { return QStringLiteral("Stammdaten Konto: "); }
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
    bool Passt(const uint8_t* satz, const uint8_t* vorlage) const override;
    // Returns a reference, so a caller that changes the template changes the one held by the form,
    // not a copy.
    std::vector<uint8_t>& Suchvorlage() override;
    std::string Weiterfrage() const override;
    tSatzart Satzart() const override { return tSatzart::Konto; }
    int16_t Schreiben(bool neu) override;
    int16_t LoeschenPruefen() override;
    int16_t Loeschen(bool letzter) override;
    void AendernBeginnt() override;
    // Clears the total behind Anfangsbestand, so that filling the list again does not add to the
    // previous sum.
    void VorFuellen() override { summe = 0; }
    void NachFuellen() override { SummeAnzeigen(); }
    void Geladen(const uint8_t* satz) override;

private:
    // What the edit area holds, with the key prefix of Vorbereiten.
    tKontoEingabe Eintrag() const;
    void SummeAnzeigen();
    // Zero from construction on, so Anfangsbestand has a defined result before a list is filled.
    double summe = 0;
    // All three start with a valid code, a normal account on the asset side, so none is read
    // uninitialised.
    char art = kontoart::Konto, kat = kategorie::Aktiv, typ = kontotyp::Normal;
};
