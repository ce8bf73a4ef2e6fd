#include "plattform/Plattform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "client/Mandant.h"
#include "client/Startordner.h"
#include "plattform/Texte.h"

namespace {

// All pointers are null at first; PlattformQt fills three of them and leaves hilfe alone.
Plattform dienste;

// The main windows made and not yet gone, the newest last (tests make
// several; the program makes one).
std::vector<QPointer<QWidget>>& hauptfenster()
{
    // A QPointer turns null when its window is destroyed, which is how the functions below
    // recognise windows that have gone.
    static std::vector<QPointer<QWidget>> liste;
    return liste;
}

// The windows set with NebenfensterSetzen.
std::vector<QPointer<QWidget>>& nebenfenster()
{
    static std::vector<QPointer<QWidget>> liste;
    return liste;
}

QString titel() { return QStringLiteral("Finanz-Buchhaltung"); }

// Where the keyboard goes when a box or dialog closes. Every window that
// gets the keyboard, or is asked to take it (FensterAktivieren), is noted
// with a running number; a dialog notes which window had the keyboard when
// it appeared. When the dialog goes, the keyboard goes to the window that
// got it last after the dialog had it last (a report's page window, shown
// from the options dialog), else back to the window that opened the
// dialog, else to the main window; unless the user has it in a third
// window meanwhile. The window system may yet hand the keyboard to the
// dialog after it went (a box answered before it was ever active): then it
// goes on to the same window. The page window is handled as a dialog: when
// it closes, the keyboard goes back to the main window. And a window shown
// while no window of the program has the keyboard gets it (the main window
// at start-up, where no window manager hands it over).
class Rueckkehr final : public QObject {
public:
    void Gewuenscht(QWidget* fenster) { notieren(fenster); }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        const QEvent::Type art = ereignis->type();
        if ((art != QEvent::Show && art != QEvent::Hide && art != QEvent::WindowActivate) || !objekt->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(objekt);
        if (!w->isWindow() || !gewoehnlich(w))
            return false;
        if (art == QEvent::WindowActivate) {
            if (w->isVisible())
                notieren(w);
            else
                weiter(w);
        } else if (art == QEvent::Show && !ereignis->spontaneous()) {
            QWidget* vorne = QApplication::activeWindow();
            if (istDialog(w)) {
                if (!vorne || vorne == w)
                    vorne = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                std::erase_if(dialoge_, [w](const tDialog& d) { return !d.dialog || d.dialog == w; });
                dialoge_.push_back({w, vorne, nullptr});
            } else if (!vorne && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
                aktivieren(w);
            }
            notieren(w);
        } else if (art == QEvent::Hide && !ereignis->spontaneous() && istDialog(w)) {
            zurueck(w);
        }
        return false;
    }

private:
    // A dialog: the window that had the keyboard when it appeared, and,
    // once it is gone, where the keyboard went.
    struct tDialog {
        QPointer<QWidget> dialog, oeffner, ziel;
    };
    struct tStand {
        QPointer<QWidget> fenster;
        uint64_t nummer = 0;
    };

    // Windows and dialogs of the program; not menus, tool tips and the like.
    static bool gewoehnlich(const QWidget* w)
    {
        const Qt::WindowType typ = w->windowType();
        return typ == Qt::Window || typ == Qt::Dialog || typ == Qt::Sheet;
    }
    static bool istDialog(const QWidget* w)
    {
        if (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet)
            return true;
        const auto& neben = nebenfenster();
        return std::any_of(neben.begin(), neben.end(), [w](const QPointer<QWidget>& n) { return n == w; });
    }

    void notieren(QWidget* w)
    {
        std::erase_if(staende_, [w](const tStand& s) { return !s.fenster || s.fenster == w; });
        staende_.push_back({w, ++zaehler_});
    }
    uint64_t nummerVon(const QWidget* w) const
    {
        for (const tStand& s : staende_)
            if (s.fenster == w)
                return s.nummer;
        return 0;
    }
    tDialog* dialogVon(const QWidget* w)
    {
        std::erase_if(dialoge_, [](const tDialog& d) { return !d.dialog; });
        for (tDialog& d : dialoge_)
            if (d.dialog == w)
                return &d;
        return nullptr;
    }

    void zurueck(QWidget* dialog)
    {
        tDialog* d = dialogVon(dialog);
        if (!d)
            return;
        // The window that got the keyboard last after the dialog had it.
        const uint64_t zuletzt = nummerVon(dialog);
        QPointer<QWidget> ziel;
        uint64_t hoechste = zuletzt;
        for (const tStand& s : staende_)
            if (s.fenster && s.fenster != dialog && s.nummer > hoechste && s.fenster->isVisible()) {
                hoechste = s.nummer;
                ziel = s.fenster;
            }
        if (!ziel)
            ziel = d->oeffner && d->oeffner != dialog && d->oeffner->isVisible() ? d->oeffner.data() : Hauptfenster();
        d->ziel = ziel;
        QWidget* aktiv = QApplication::activeWindow();
        if (aktiv && aktiv != dialog && aktiv != ziel && aktiv->isVisible())
            return;
        aktivieren(ziel);
    }

    // The window system gave the keyboard to a dialog that is gone.
    void weiter(QWidget* dialog)
    {
        if (tDialog* d = dialogVon(dialog); d && d->ziel)
            aktivieren(d->ziel);
    }

    // Once the dialog is gone, and unless a window asked for the keyboard
    // meanwhile (the page window of a report just composed): the dialog's
    // own caller may yet close the window it would go back to (the dialog
    // of a file operation after its box), and then the keyboard goes on
    // from there.
    void aktivieren(QPointer<QWidget> ziel)
    {
        const uint64_t stand = zaehler_;
        QTimer::singleShot(0, this, [this, ziel, stand] {
            for (const tStand& s : staende_)
                if (s.nummer > stand && s.fenster && s.fenster != ziel && s.fenster->isVisible())
                    return;
            // Gone meanwhile itself: the main window.
            QWidget* fenster = ziel && ziel->isVisible() ? ziel.data() : Hauptfenster();
            if (fenster && fenster->isVisible() && QApplication::activeWindow() != fenster) {
                notieren(fenster);
                fenster->raise();
                fenster->activateWindow();
            }
        });
    }

    std::vector<tDialog> dialoge_;
    std::vector<tStand> staende_;
    uint64_t zaehler_ = 0;
};

Rueckkehr& rueckkehr()
{
    static Rueckkehr* r = new Rueckkehr;
    return *r;
}

class QtDateiwahl final : public Dateiwahl {
public:
    QString Oeffnen(QWidget* eltern, const QString& t, const QString& filter, const QString& endung) override
    {
        return oeffnen(eltern, t, filter, endung, endung.toUpper(), QFileDialog::ExistingFile);
    }
    QString OeffnenOderNeu(QWidget* eltern, const QString& t, const QString& filter, const QString& endung) override
    {
        // A name that does not exist yet is allowed: it creates a new client.
        return oeffnen(eltern, t, filter, endung, QStringLiteral("Mandant"), QFileDialog::AnyFile);
    }
    QString Speichern(QWidget* eltern, const QString& t, const QString& filter, const QString& endung,
                      const QString& vorgabe) override
    {
        const QString art = endung.toUpper();
        QFileDialog d(eltern ? eltern : Besitzerfenster(), t, startordner(art), filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(endung);
        // Whoever saves asks before a file is replaced (a second question
        // of the dialog's own would only repeat it).
        d.setOption(QFileDialog::DontConfirmOverwrite);
        if (!vorgabe.isEmpty())
            d.selectFile(vorgabe);
        return gewaehlt(d, art);
    }

private:
    QString oeffnen(QWidget* eltern, const QString& t, const QString& filter, const QString& endung, const QString& art,
                    QFileDialog::FileMode modus)
    {
        QFileDialog d(eltern ? eltern : Besitzerfenster(), t, startordner(art), filter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(modus);
        d.setDefaultSuffix(endung);
        return gewaehlt(d, art);
    }
    // The folders are kept in the settings, under "Dateiwahl/" and the kind.
    static QString schluessel(const QString& art) { return QStringLiteral("Dateiwahl/") + art; }
    static QString startordner(const QString& art)
    {
        const std::string zuletzt = U(QSettings().value(schluessel(art)).toString());
        return Q(Startordner(zuletzt, MandantOffen() ? ManDateiname : Basisname, U(QDir::homePath())));
    }
    // Runs the dialog; the folder of a chosen file is the kind's from now on.
    static QString gewaehlt(QFileDialog& d, const QString& art)
    {
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        const QString datei = d.selectedFiles().constFirst();
        QSettings().setValue(schluessel(art), QFileInfo(datei).absolutePath());
        return datei;
    }
};

class QtStarter final : public Programmstarter {
public:
    bool Starten(const QString& programm, const QStringList& argumente) override
    {
        // The started program is independent and goes on running when this one ends. The result
        // only tells whether it could be started.
        return QProcess::startDetached(programm, argumente);
    }
    QString Finden(const QString& programm) override { return QStandardPaths::findExecutable(programm); }
};

class QtDruckerdialog final : public Druckerdialog {
public:
    bool Einrichten(QWidget* eltern, QPrinter& drucker) override
    {
        // The dialog works on the caller's printer object itself, so nothing has to be copied back
        // after OK.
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

// No window manager cuts the caption of a box or dialog ("Finanz-B…haltung"):
// each is at least as wide as its caption in bold, a little larger than
// the program's font as window managers draw it, and the manager's icon and
// buttons beside it. The width comes from an empty item in the dialog's
// layout, so that it holds for a box, which sizes itself when shown, and
// for a dialog of fixed size as well.
class Titelbreite final : public QObject {
protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        const QEvent::Type art = ereignis->type();
        if ((art == QEvent::Show || art == QEvent::WindowTitleChange) && objekt->isWidgetType()) {
            auto* w = static_cast<QWidget*>(objekt);
            if (w->isWindow() && qobject_cast<QDialog*>(w))
                anpassen(w);
        }
        return false;
    }

private:
    static int noetig(const QString& titel)
    {
        QFont fett = QApplication::font();
        fett.setBold(true);
        return QFontMetrics(fett).horizontalAdvance(titel) * 6 / 5 + 120;
    }
    void anpassen(QWidget* w)
    {
        const int breite = noetig(w->windowTitle());
        QLayout* l = w->layout();
        if (!l) {
            w->setMinimumWidth(std::max(w->minimumWidth(), breite));
            return;
        }
        const QMargins rand = l->contentsMargins();
        const int innen = std::max(0, breite - rand.left() - rand.right());
        if (QSpacerItem* platz = platzIn(l)) {
            platz->changeSize(innen, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
            l->invalidate();
            return;
        }
        if (l->totalMinimumSize().width() >= breite)
            return;
        auto* neu = new QSpacerItem(innen, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        if (auto* raster = qobject_cast<QGridLayout*>(l))
            raster->addItem(neu, raster->rowCount(), 0, 1, std::max(1, raster->columnCount()));
        else
            l->addItem(neu);
        l->setProperty(merkmal, QVariant::fromValue(static_cast<void*>(neu)));
    }
    // The item added to a layout before, while the layout still holds it.
    static QSpacerItem* platzIn(QLayout* l)
    {
        void* gemerkt = l->property(merkmal).value<void*>();
        if (!gemerkt)
            return nullptr;
        for (int i = 0; i < l->count(); ++i)
            if (l->itemAt(i) == gemerkt)
                return static_cast<QSpacerItem*>(l->itemAt(i));
        return nullptr;
    }
    static constexpr const char* merkmal = "fibuTitelbreite";
};

Titelbreite titelbreite;

}  // namespace

Plattform& Dienste() { return dienste; }

void HauptfensterSetzen(QWidget* fenster)
{
    // Removing it first avoids a duplicate and makes a window that is set again the newest: A, B
    // becomes B, A.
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
    // When the newest window has gone, the one made before it is the main window again.
    return liste.empty() ? nullptr : liste.back().data();
}

void NebenfensterSetzen(QWidget* fenster)
{
    auto& liste = nebenfenster();
    std::erase_if(liste, [fenster](const QPointer<QWidget>& w) { return !w || w == fenster; });
    liste.emplace_back(fenster);
}

QWidget* Besitzerfenster()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A dialog belongs to the window that asks for it, the one in front;
    // while that one prints (disabled), to the main window.
    if (QWidget* aktiv = QApplication::activeWindow(); aktiv && aktiv->isVisible() && aktiv->isEnabled()) {
        const auto gleich = [aktiv](const QPointer<QWidget>& w) { return w == aktiv; };
        if (std::any_of(hauptfenster().begin(), hauptfenster().end(), gleich) ||
            std::any_of(nebenfenster().begin(), nebenfenster().end(), gleich))
            return aktiv;
    }
    return Hauptfenster();
}

void FensterAktivieren(QWidget* fenster)
{
    if (!fenster)
        return;
    rueckkehr().Gewuenscht(fenster);
    fenster->raise();
    fenster->activateWindow();
}

void RueckkehrEinrichten()
{
    static bool eingerichtet = false;
    if (eingerichtet || !qApp)
        return;
    eingerichtet = true;
    qApp->installEventFilter(&rueckkehr());
}

// Gives the window its present owner; it has to exist, as it is used unchecked. setParent() hides
// a window, so the object is made before the window is shown. Passing the old flags keeps it a
// window: without them it would be embedded in its owner.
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
    // The window may have been destroyed along with its owner, hence the QPointer. One that is
    // still visible keeps its owner, because setParent() would hide it.
    if (fenster_ && fenster_->parentWidget() && !fenster_->isVisible())
        fenster_->setParent(nullptr, fenster_->windowFlags());
}

QPrinter& Drucker()
{
    // Made on first use, since a QPrinter needs the application object, and never deleted, so its
    // destructor cannot run after that object has gone.
    static QPrinter* drucker = new QPrinter(QPrinter::HighResolution);
    return *drucker;
}

void PlattformQt()
{
    dienste.dateiwahl = &qtDateiwahl;
    dienste.starter = &qtStarter;
    dienste.druckerdialog = &qtDruckerdialog;
    BoxenSetzen(&qtMeldungen);
    RueckkehrEinrichten();
    qApp->installEventFilter(&titelbreite);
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
    // Enter answers yes; Esc or closing the box counts as No.
    return QMessageBox::question(Besitzerfenster(), titel(), Q(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtMeldungen::FrageOkAbbruch(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, titel(), Q(text), QMessageBox::Ok | QMessageBox::Cancel, Besitzerfenster());
    box.setDefaultButton(QMessageBox::Ok);
    // Cancel is "Abbruch" in every window of the program.
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbruch"));
    return box.exec() == QMessageBox::Ok;
}

std::string QtMeldungen::Eingabe(const std::string& t, const std::string& frage, const std::string& vorgabe)
{
    // A box without a caption of its own is captioned with the program's name.
    const QString kopf = t.empty() ? titel() : Q(t);
    QInputDialog box(Besitzerfenster());
    box.setWindowTitle(kopf);
    box.setLabelText(Q(frage));
    box.setTextValue(Q(vorgabe));
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Abbruch"));
    return box.exec() == QDialog::Accepted ? U(box.textValue()) : vorgabe;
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
    // The environment variable wins over the setting, and the list is searched only when both are
    // empty.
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
    // The configured value is passed whole as the program, with no arguments; options written
    // behind the name are not split off.
    if (!s->Starten(programm, {})) {
        Boxen().Fehler("Der Taschenrechner \"" + U(programm) + "\" konnte nicht gestartet werden.");
        return false;
    }
    return true;
}
