// The text list editor "Texte anpassen": the user keeps a sorted list of
// standard texts (the booking texts of "Vorgtext.txt") and saves it to its
// file.
//
// The text files live in the user's data folder: the program's own folder
// is not writable for the user. A file beside the program serves as the
// preset until the user has saved a list of their own.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TTextListe final : public QDialog {
    Q_OBJECT
public:
    explicit TTextListe(QWidget* eltern = nullptr);

    // Shows the editor modally with the caption (empty: "Texte anpassen"),
    // the file to save to (a bare name lies in the user's data folder, see
    // Textdateipfad), the longest text allowed and the lines to start with.
    // True on "Speichern" (also when saving failed), with the edited lines
    // in zeilen; false when cancelled, zeilen unchanged.
    bool Bearbeiten(const QString& titel, const QString& datei, int maxLaenge, QStringList& zeilen);

    // The lines of the list, in its order.
    QStringList Zeilen() const;

    // Handlers.
    void FormShow();
    void ListeClick();
    void btEinfuegenClick();
    void btnAendernClick();
    void btDeleteClick();
    void OKBtnClick();
    void CancelBtnClick();

    QGroupBox* GroupBox1;
    QLineEdit* edText;
    QListWidget* Liste;
    QPushButton* btEinfuegen;
    QPushButton* btnAendern;
    QPushButton* btDelete;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Set by the caller.
    QString Titel;
    QString Dateiname;
    int MaxLaenge = 0;
    // The list was changed since it was shown or saved.
    bool Geaendert = false;

public slots:
    // Escape and the close box: as "Abbruch".
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The text of edText as Windows-1252 bytes fit for the file; marks the
    // field when a character has no byte there.
    bool textGueltig();
    void eingabeFertig();
    bool enthaelt(const QString& text) const;
    void hinzufuegen(const QString& text);
    void speichern();
};

// The one text list editor of the program (made on first use).
TTextListe& Textliste();

// The path under which the text file name is saved: in the user's data
// folder, which is made when it is missing.
QString Textdateipfad(const QString& name);
// The path from which the text file name is read: the user's file when
// there is one, else the preset beside the program.
QString TextdateiZumLesen(const QString& name);
// The lines of the text file name (see TextdateiZumLesen).
QStringList TextdateiLaden(const QString& name);
