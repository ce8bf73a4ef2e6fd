#include "plattform/Plattform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <vector>

#include "plattform/Texte.h"

namespace {

Plattform dienste;

// The main windows made and not yet gone, the newest last (tests make
// several; the program makes one).
std::vector<QPointer<QWidget>>& hauptfenster()
{
    static std::vector<QPointer<QWidget>> liste;
    return liste;
}

QString titel() { return QStringLiteral("Finanz-Buchhaltung"); }

class QtDateiwahl final : public Dateiwahl {
public:
    QString Oeffnen(QWidget* eltern, const QString& t, const QString& filter, const QString& endung) override
    {
        QFileDialog d(eltern ? eltern : Besitzerfenster(), t, QString(), filter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        // A name that does not exist yet is allowed: it creates a new client.
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(endung);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        return d.selectedFiles().constFirst();
    }
    QString Speichern(QWidget* eltern, const QString& t, const QString& filter, const QString& endung,
                      const QString& vorgabe) override
    {
        QFileDialog d(eltern ? eltern : Besitzerfenster(), t, QString(), filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(endung);
        // Whoever saves asks before a file is replaced (a second question
        // of the dialog's own would only repeat it).
        d.setOption(QFileDialog::DontConfirmOverwrite);
        if (!vorgabe.isEmpty())
            d.selectFile(vorgabe);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        return d.selectedFiles().constFirst();
    }
};

class QtStarter final : public Programmstarter {
public:
    bool Starten(const QString& programm, const QStringList& argumente) override
    {
        return QProcess::startDetached(programm, argumente);
    }
    QString Finden(const QString& programm) override { return QStandardPaths::findExecutable(programm); }
};

class QtDruckerdialog final : public Druckerdialog {
public:
    bool Einrichten(QWidget* eltern, QPrinter& drucker) override
    {
        QPrintDialog d(&drucker, eltern ? eltern : Besitzerfenster());
        d.setWindowTitle(QStringLiteral("Druckereinrichtung"));
        // The dialog only chooses the printer and its settings; it prints nothing.
        if (auto* knoepfe = d.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = knoepfe->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        return d.exec() == QDialog::Accepted;
    }
};

QtDateiwahl qtDateiwahl;
QtDruckerdialog qtDruckerdialog;
QtStarter qtStarter;
QtMeldungen qtMeldungen;

}  // namespace

Plattform& Dienste() { return dienste; }

void HauptfensterSetzen(QWidget* fenster)
{
    HauptfensterEntfernen(fenster);
    hauptfenster().emplace_back(fenster);
}

void HauptfensterEntfernen(QWidget* fenster)
{
    auto& liste = hauptfenster();
    std::erase_if(liste, [fenster](const QPointer<QWidget>& w) { return !w || w == fenster; });
}

QWidget* Hauptfenster()
{
    auto& liste = hauptfenster();
    std::erase_if(liste, [](const QPointer<QWidget>& w) { return !w; });
    return liste.empty() ? nullptr : liste.back().data();
}

QWidget* Besitzerfenster()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return Hauptfenster();
}

Besitz::Besitz(QWidget* fenster) : fenster_(fenster)
{
    QWidget* besitzer = Besitzerfenster();
    // A window never owns itself, nor a window of its own.
    if (besitzer && (besitzer == fenster || fenster->isAncestorOf(besitzer)))
        besitzer = nullptr;
    if (fenster->parentWidget() != besitzer)
        fenster->setParent(besitzer, fenster->windowFlags());
}

Besitz::~Besitz()
{
    if (fenster_ && fenster_->parentWidget() && !fenster_->isVisible())
        fenster_->setParent(nullptr, fenster_->windowFlags());
}

QPrinter& Drucker()
{
    static QPrinter* drucker = new QPrinter(QPrinter::HighResolution);
    return *drucker;
}

void PlattformQt()
{
    dienste.dateiwahl = &qtDateiwahl;
    dienste.starter = &qtStarter;
    dienste.druckerdialog = &qtDruckerdialog;
    BoxenSetzen(&qtMeldungen);
}

void QtMeldungen::Fehler(const std::string& text)
{
    QMessageBox::critical(Besitzerfenster(), titel(), Q(text), QMessageBox::Ok);
}

void QtMeldungen::Hinweis(const std::string& text)
{
    QMessageBox::information(Besitzerfenster(), titel(), Q(text), QMessageBox::Ok);
}

bool QtMeldungen::FrageJaNein(const std::string& text)
{
    return QMessageBox::question(Besitzerfenster(), titel(), Q(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtMeldungen::FrageOkAbbruch(const std::string& text)
{
    return QMessageBox::question(Besitzerfenster(), titel(), Q(text), QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

std::string QtMeldungen::Eingabe(const std::string& t, const std::string& frage, const std::string& vorgabe)
{
    bool ok = false;
    // A box without a caption of its own is captioned with the program's name.
    const QString kopf = t.empty() ? titel() : Q(t);
    QString antwort = QInputDialog::getText(Besitzerfenster(), kopf, Q(frage), QLineEdit::Normal, Q(vorgabe), &ok);
    return ok ? U(antwort) : vorgabe;
}

QStringList BekannteRechner()
{
    return {QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),
            QStringLiteral("qalculate-gtk"),
            QStringLiteral("qalculate-qt"),
            QStringLiteral("xcalc")};
}

bool RechnerStarten()
{
    Programmstarter* s = Dienste().starter;
    QString programm = qEnvironmentVariable("FIBU_RECHNER");
    if (programm.isEmpty())
        programm = QSettings().value(QStringLiteral("Rechner")).toString();
    if (programm.isEmpty()) {
        for (const QString& name : BekannteRechner()) {
            QString pfad = s->Finden(name);
            if (!pfad.isEmpty()) {
                programm = pfad;
                break;
            }
        }
    }
    if (programm.isEmpty()) {
        Boxen().Fehler("Es wurde kein Taschenrechner gefunden. Installieren Sie zum Beispiel "
                       "\"gnome-calculator\" oder \"galculator\", oder tragen Sie das gewünschte Programm "
                       "in der Umgebungsvariablen FIBU_RECHNER ein.");
        return false;
    }
    if (!s->Starten(programm, {})) {
        Boxen().Fehler("Der Taschenrechner \"" + U(programm) + "\" konnte nicht gestartet werden.");
        return false;
    }
    return true;
}
