// The record browser: a modal dialog over the records of one record file of
// the open client, with a bar of commands, a list with one line per record,
// the edit area of the current record, OK and Abbruch, and a status bar.
//
// The dialog is in Browse or in Edit (exactly while the edit fields are
// enabled), with the edit mode of the last Edit: 'E' new, 'A' change,
// 'D' duplicate, 'S' search. The current record is the file's current
// record (Position and buffer of its control block); the edit area always
// shows the buffer. List and file stay in step by position: line i shows
// the record at first position + i x record length. After it has been
// filled, the list is never rebuilt: every write edits the one line.
//
// Keyboard: the tab order runs from the command bar over the list and the
// edit area to OK and Abbruch. In Edit, Enter in a field moves on to the
// next field and in the last field (or on an option button after it)
// confirms as OK does; Enter on a focused OK or Abbruch presses it; Escape
// is Abbruch. A dialog that handles Enter itself (the booking window)
// filters the key before this one sees it.
//
// A dialog derives from TBrowserForm, builds its fields into Eingabe and
// supplies what is its own: which records it lists, their line, the show
// and store steps, the match test of its search, its checks and texts.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "records/Dmsmeldung.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
struct tDmsDatei;

class TBrowserForm : public QDialog {
    Q_OBJECT
public:
    // mitSuche: the dialog has "&Suchen" and "&Weiters.".
    TBrowserForm(QWidget* eltern, bool mitSuche);

    QPushButton *bteing, *btaend, *btdupl, *btloe, *btsuch, *btweiters, *btZurueck;
    QListWidget* AusBild;
    QWidget* Eingabe;  // the edit area
    QPushButton *OKBtn, *CancelBtn;
    QLabel *lbTitel, *lbDatum;
    QLabel* lbHinweis;  // why a field is invalid (Hinweiszeile)

    // Handlers.
    virtual void FormShow();
    virtual void AusBildClick();
    void bteingClick();
    void btaendClick();
    void btduplClick();
    virtual void btloeClick();
    void btsuchClick();
    virtual void btweitersClick();
    void btZurueckClick();
    virtual void OKBtnClick();
    virtual void CancelBtnClick();

    bool ImEdit() const;
    char Modus() const { return modus; }

protected:
    // What the dialog is about.
    virtual tDmsDatei& Datei() = 0;
    virtual int32_t Satzlaenge() const = 0;
    virtual QString Ladetext() const = 0;  // progress title while the list fills
    virtual QString Praefix() const = 0;   // caption before the client's name
    // While filling: where the record stands to the dialog's records
    // (tZugehoerigkeit, masterdata/Stammdaten.h).
    virtual int Zugehoerigkeit(const uint8_t* satz) const = 0;
    // The list line of a record (a QString: the fixed-pitch text).
    virtual QString Zeile(const uint8_t* satz) const = 0;
    // Buffer to edit area, and edit area to buffer (neu: into a cleared
    // buffer, for new, duplicate and search; else into the current buffer).
    virtual void Anzeigen() = 0;
    virtual void Speichern(bool neu) = 0;
    // The field that is enabled exactly in Edit, and the key field.
    virtual QWidget* Editfeld() const = 0;
    virtual QWidget* Schluesselfeld() const = 0;
    // Mandatory fields become optional while searching.
    virtual void Pflicht(bool pflicht) = 0;
    // Option groups and other controls of the edit area that are no fields.
    virtual void OptionenFreigeben(bool an) { (void)an; }
    // Empties the fields for "&Eingabe".
    virtual void Leeren() = 0;
    // The stored record's Status is 3.
    virtual bool Gespeichert() const = 0;
    // OK step 1: what a Tag alone cannot check.
    virtual void Vorbereiten() {}
    // Searching: does the record match the template?
    virtual bool Passt(const uint8_t* satz, const uint8_t* vorlage) const;
    // The template of the last search (lives as long as the program).
    virtual std::vector<uint8_t>& Suchvorlage();
    // The kind of the dialog's records, for its messages.
    virtual tSatzart Satzart() const = 0;
    // Shows the result of what the user asked for in the dialog's words
    // (StammMelden with the dialog's kind, whether it has records and the
    // criteria of the last search); returns the code.
    virtual int16_t Melden(int16_t code, tVorgang vorgang);
    // The criteria of the last search as the user typed them: the texts of
    // the filled fields, in their tab order.
    QString Suchtext;
    QString Feldtexte() const;
    // Texts.
    virtual std::string Loeschfrage() const;
    virtual std::string Weiterfrage() const = 0;
    // The writes and refusals, through the core; each returns its result
    // code, which the dialog shows with StammMelden. OK in mode 'E' and 'D'
    // (neu) or 'A': by default the store step into a cleared or the current
    // buffer, then the record inserted or written over the current one.
    virtual int16_t Schreiben(bool neu);
    // "&Löschen": whether the current record may go (by default a stored
    // record may), and the deletion itself (letzter: it is the dialog's
    // last record, so none of its records follows).
    virtual int16_t LoeschenPruefen();
    virtual int16_t Loeschen(bool letzter);
    // "&Aendern": whether the current record may be changed (by default a
    // stored record may), before Edit begins.
    virtual int16_t AendernPruefen();
    // "&Aendern" has entered Edit: locks of the dialog's own.
    virtual void AendernBeginnt() {}
    // Before and after the list fills, for what the dialog keeps besides.
    virtual void VorFuellen() {}
    virtual void NachFuellen() {}
    // The record was read while filling.
    virtual void Geladen(const uint8_t* satz) { (void)satz; }

    // The list index of the current record, or -1 when it is none of the
    // dialog's records.
    int Index() const;
    int32_t ErstePosition() const { return erstePosition; }
    void ListeFuellen();
    void ZeileWaehlen(int index);
    // Runs the search from the start (or after the current record).
    virtual void Suchen(bool weiter);

    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* objekt, QEvent* e) override;

    // Lays out the edit area after the dialog has put its fields in.
    void Fertigstellen();

    void editBeginnen(char m, QPushButton* knopf);
    void editBeenden();
    virtual void befehleFreigeben(bool an);
    char modus = 0;

private:
    int32_t erstePosition = 0;
    bool mitSuche;
};
