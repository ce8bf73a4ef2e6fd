// The captions of the program as the user reads them. Every item of every
// menu and every control of every window that carries a caption has a
// letter of its own (Alt and the letter, or the letter in an open menu): a
// letter taken twice does neither, Qt only moves the focus between the two.
// Cancel reads "Abbruch" in every dialog and box of the program's own, and
// no window is narrower than its caption needs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>

#include <functional>
#include <map>

#include "Testhilfen.h"
#include "common/Fortschritt.h"
#include "booking/Buchen1.h"
#include "exchange/Dateiwahlf.h"
#include "masterdata/Kal.h"
#include "masterdata/Kontof1.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Manform1.h"
#include "masterdata/Mwstf.h"
#include "masterdata/Neuform1.h"
#include "masterdata/Textlist.h"
#include "plattform/Gauge.h"
#include "plattform/Hilfe.h"
#include "printing/Prnform2.h"
#include "reports/Bericht.h"
#include "reports/Druckf.h"
#include "shell/About.h"
#include "shell/Main.h"
#include "shell/Passw.h"
#include "shell/Start.h"

namespace {

// What a row finds: the letters by the captions that carry them, and the
// captions (or names) of the controls that have none.
struct Buchstaben {
    std::map<QString, QStringList> vergeben;  // "E" -> {"&Eingabe", "&Ertrag"}
    QStringList ohne;
    void nehmen(const QString& text, const QString& wer)
    {
        const QKeySequence taste = QKeySequence::mnemonic(text);
        if (taste.isEmpty()) {
            ohne << wer;
            return;
        }
        // Alt+E and Alt+Shift+E are one letter; so are Ä and ä.
        vergeben[QKeySequence(taste[0].key()).toString().toUpper()] << text;
    }
    QStringList doppelte() const
    {
        QStringList d;
        for (const auto& [buchstabe, texte] : vergeben)
            if (texte.size() > 1)
                d << buchstabe + QStringLiteral(": ") + texte.join(QStringLiteral(", "));
        return d;
    }
};

QString ohneUnd(QString text) { return text.remove(QLatin1Char('&')); }

// The items of a menu (or of the menu bar) that the user sees.
Buchstaben ausMenue(const QList<QAction*>& eintraege)
{
    Buchstaben b;
    for (QAction* a : eintraege)
        if (a->isVisible() && !a->isSeparator())
            b.nehmen(a->text(), a->text());
    return b;
}

// The controls of a window (not those of a window of its own inside it,
// as the font dialog of the report options) that are not hidden for good.
// A caption needs a letter unless Enter or Escape presses its button
// ("OK", "Abbruch"), the button is no tab stop (the small buttons beside
// the fields take F4, the picture buttons the mouse; each has a key of
// its own) or it is a choice in a group that has a letter (the letter
// leads to the group, the arrows choose).
Buchstaben ausFenster(QWidget* fenster)
{
    Buchstaben b;
    const QList<QWidget*> kinder = fenster->findChildren<QWidget*>();
    for (QWidget* w : kinder) {
        if (w->window() != fenster || !w->isVisibleTo(fenster))
            continue;
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (auto* k = qobject_cast<QAbstractButton*>(w)) {
            const QString text = k->text();
            if (text.trimmed().isEmpty())
                continue;
            const QString rein = ohneUnd(text);
            const bool entUndAus =
                rein == QLatin1String("OK") || rein == QLatin1String("Ok") || rein == QLatin1String("Abbruch");
            auto* gruppe = qobject_cast<QGroupBox*>(k->parentWidget());
            const bool ueberGruppe =
                qobject_cast<QRadioButton*>(k) && gruppe && !QKeySequence::mnemonic(gruppe->title()).isEmpty();
            const bool ohneTab = !(k->focusPolicy() & Qt::TabFocus);
            if (QKeySequence::mnemonic(text).isEmpty() && (entUndAus || ueberGruppe || ohneTab))
                continue;
            b.nehmen(text, name + QStringLiteral(" \"") + text + QLatin1Char('"'));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label names a field (not a text shown beside it, as "Datei:").
            if (l->buddy() && l->buddy()->isVisibleTo(fenster) && (l->buddy()->focusPolicy() & Qt::TabFocus))
                b.nehmen(l->text(), name + QStringLiteral(" \"") + l->text() + QLatin1Char('"'));
        } else if (auto* leiste = qobject_cast<QMenuBar*>(w)) {
            // The menus' letters are the window's: Alt and the letter.
            for (QAction* a : leiste->actions())
                if (a->isVisible() && !a->isSeparator())
                    b.nehmen(a->text(), a->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!QKeySequence::mnemonic(g->title()).isEmpty())
                b.nehmen(g->title(), g->title());
        }
    }
    // Shortcuts of the window with Alt and a letter count as letters too.
    for (QShortcut* s : fenster->findChildren<QShortcut*>()) {
        const QKeyCombination k = s->key().isEmpty() ? QKeyCombination() : s->key()[0];
        if (k.keyboardModifiers() == Qt::AltModifier && k.key() >= Qt::Key_A && k.key() <= Qt::Key_Z) {
            auto* eltern = qobject_cast<QWidget*>(s->parent());
            if (eltern && eltern->window() == fenster)
                b.vergeben[QKeySequence(k.key()).toString().toUpper()]
                    << QStringLiteral("(Taste) ") + s->key().toString();
        }
    }
    return b;
}

}  // namespace

class TestBeschriftungen : public QObject, public Testplatz {
    Q_OBJECT

private:
    TMainForm* haupt = nullptr;
    // Each row's window in the state that shows the most controls.
    std::map<QString, std::function<Buchstaben()>> zeilen;
    QString gesehen;  // the title of the dialog that a command opened

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eigeneBuchstaben_data();
    void eigeneBuchstaben();
    void menuebefehleMitIhremBuchstaben_data();
    void menuebefehleMitIhremBuchstaben();
    void einWortFuerAbbruch_data();
    void einWortFuerAbbruch();
    void titelNieGekuerzt_data();
    void titelNieGekuerzt();
};

void TestBeschriftungen::initTestCase()
{
    AnwendungEinrichten(*qApp);
    haupt = FensterErzeugen();
    auto menue = [this](QMenu* m) { return [m] { return ausMenue(m->actions()); }; };
    auto fenster = [](QWidget* w, std::function<void()> vorher = {}) {
        return [w, vorher] {
            if (vorher)
                vorher();
            return ausFenster(w);
        };
    };
    zeilen = {
        {QStringLiteral("Datei"), menue(haupt->mnDatei)},
        {QStringLiteral("Bearbeiten"), menue(haupt->mnBearbeiten)},
        {QStringLiteral("Stammdaten"), menue(haupt->mnStammdaten)},
        {QStringLiteral("Auswertung"), menue(haupt->mnAuswertung)},
        {QStringLiteral("Bilanz-Auswertung"), menue(haupt->mnBilanzAusw)},
        {QStringLiteral("Erfolgs-Auswertung"), menue(haupt->mnErfolgAusw)},
        {QStringLiteral("Extras"), menue(haupt->mnExtras)},
        {QStringLiteral("Hilfe"), menue(haupt->mnHilfeMenu)},
        {QStringLiteral("Hauptfenster"), fenster(haupt)},
        {QStringLiteral("Buchung"), fenster(haupt->BuchForm)},
        {QStringLiteral("Stammdaten Konto"), fenster(haupt->KontoForm)},
        {QStringLiteral("Stammdaten MWSt"), fenster(haupt->MwstForm)},
        {QStringLiteral("Stammdaten Mandant"), fenster(haupt->ManForm)},
        {QStringLiteral("Neu eröffnen"), fenster(haupt->NeuForm)},
        // The account statement shows every field of the dialog.
        {QStringLiteral("Ausgabe"),
         fenster(haupt->Druckf,
                 [this] {
                     Berichtscode = "Kto";
                     Berichtstitel = BerichtTitelVon("Kto");
                     haupt->Druckf->FormShow();
                 })},
        // The export shows the options besides the two files.
        {QStringLiteral("Dateiwahl"),
         fenster(haupt->Dateiwahlf,
                 [this] {
                     haupt->Dateiwahlf->Code = QStringLiteral("EX");
                     haupt->Dateiwahlf->FormShow();
                 })},
        {QStringLiteral("Passwort"), fenster(haupt->Passwort)},
        {QStringLiteral("Info"), fenster(haupt->AboutBox)},
        {QStringLiteral("Kalender"), fenster(&KalForm())},
        {QStringLiteral("Texte anpassen"), fenster(&Textliste())},
        {QStringLiteral("Kontoauswahl"), fenster(&Ktowahl())},
        {QStringLiteral("Fortschritt"), fenster(&GaugeForm())},
        {QStringLiteral("Hilfe (Fenster)"), fenster(&HilfeFenster())},
        {QStringLiteral("Seitenansicht"), fenster(&Prn())},
        // The print panel, as Ctrl+P opens it.
        {QStringLiteral("Seitenansicht: Druckbereich"), fenster(&Prn(), [] { Prn().drPanel->show(); })},
    };
}

void TestBeschriftungen::cleanupTestCase() { delete haupt; }

void TestBeschriftungen::init()
{
    anlegen();
    TestKunde k;
    k.konten = {EinKonto("1000", '1', "Kasse", 0, 0)};
    QVERIFY(KundeOeffnen(*ordner, k));
}

void TestBeschriftungen::cleanup()
{
    // A menu left open by a failed row closes, and so does a dialog.
    while (QWidget* offen = QApplication::activePopupWidget())
        offen->close();
    while (QWidget* modal = QApplication::activeModalWidget())
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            break;
    haupt->hide();
    abbauen();
}

void TestBeschriftungen::eigeneBuchstaben_data()
{
    QTest::addColumn<QString>("zeile");
    for (const auto& [name, _] : zeilen)
        QTest::newRow(name.toUtf8().constData()) << name;
}

void TestBeschriftungen::eigeneBuchstaben()
{
    QFETCH(QString, zeile);
    const Buchstaben b = zeilen.at(zeile)();
    QCOMPARE(b.doppelte().join(QStringLiteral("; ")), QString());
    QCOMPARE(b.ohne.join(QStringLiteral("; ")), QString());
}

// Alt and the menu's letter, then the item's letter, start the command:
// the items whose letter was taken twice before, among others. Each opens
// its dialog, which is closed again.
void TestBeschriftungen::menuebefehleMitIhremBuchstaben_data()
{
    QTest::addColumn<QString>("eintrag");
    QTest::addColumn<QString>("titel");  // the dialog that the command opens
    QTest::newRow("Export") << "mnExport"
                            << "Export";
    QTest::newRow("Kontensaldo übernehmen") << "mnKtSal"
                                            << "Kontensaldo übernehmen";
    QTest::newRow("Mandant sichern") << "mnBak"
                                     << "Mandant sichern";
    QTest::newRow("Erfolgsrechnung") << "mnEr"
                                     << "Ausgabe: Test AG";
    QTest::newRow("Neu eröffnen") << "mnNeuEr"
                                  << "Buchhaltung neu eröffnen";
}

void TestBeschriftungen::menuebefehleMitIhremBuchstaben()
{
    QFETCH(QString, eintrag);
    QFETCH(QString, titel);
    auto* ziel = haupt->findChild<QAction*>(eintrag);
    QVERIFY(ziel);
    // The way from the menu bar down to the item: each menu's letter.
    QList<QKeySequence> weg;
    for (QAction* a = ziel; a;) {
        weg.prepend(QKeySequence::mnemonic(a->text()));
        // The program's own menus (the menu bar's overflow menu is Qt's).
        QAction* oben = nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction() != a && !m->objectName().isEmpty())
                oben = m->menuAction();
        a = oben;
    }
    QVERIFY(weg.size() >= 2);
    for (const QKeySequence& k : weg)
        QVERIFY2(!k.isEmpty(), qPrintable(ziel->text()));
    gesehen.clear();
    // Wide enough for every menu of the bar.
    haupt->resize(1000, 600);
    haupt->show();
    QVERIFY(QTest::qWaitForWindowActive(haupt));
    // Alt and the menu bar's letter (again, should a busy machine have
    // taken the key while the window was still settling after the row
    // before), then the letters in the open menus.
    for (int versuch = 0; versuch < 3 && !QApplication::activePopupWidget(); ++versuch) {
        QTest::keyClick(haupt, weg.front()[0].key(), Qt::AltModifier);
        if (QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            break;
    }
    for (qsizetype i = 1; i < weg.size(); ++i) {
        QWidget* offen = nullptr;
        QTRY_VERIFY((offen = QApplication::activePopupWidget()) != nullptr);
        // The dialog is awaited only once the last letter goes: a row that
        // fails before leaves nothing waiting for the next row's boxes.
        if (i + 1 == weg.size())
            beimNaechstenDialog<QDialog>([this](QDialog* d) {
                gesehen = d->windowTitle();
                d->reject();
            });
        QTest::keyClick(offen, weg[i][0].key());
    }
    QTRY_COMPARE(gesehen, titel);
}

// Each row: the caption of the cancel button that a window or box shows.
using Abbruchknopf = std::function<QString()>;
Q_DECLARE_METATYPE(Abbruchknopf)

namespace {

QString abbruchIn(QWidget* fenster)
{
    auto* knopf = fenster->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    return knopf ? knopf->text().remove(QLatin1Char('&')) : QStringLiteral("(keiner)");
}

// The text of the cancel button of the next box or input box, which is
// then cancelled.
template <typename Box> QString abbruchDerBox(const std::function<void(QtMeldungen&)>& zeigen)
{
    QString text = QStringLiteral("(keine Box)");
    beimNaechstenDialog<QDialog>([&text](QDialog* d) {
        QAbstractButton* knopf = nullptr;
        if (auto* m = qobject_cast<QMessageBox*>(d))
            knopf = m->button(QMessageBox::Cancel);
        else if (auto* leiste = d->findChild<QDialogButtonBox*>())
            knopf = leiste->button(QDialogButtonBox::Cancel);
        text = knopf ? knopf->text().remove(QLatin1Char('&')) : QStringLiteral("(keiner)");
        d->reject();
    });
    QtMeldungen qt;
    zeigen(qt);
    return text;
}

}  // namespace

void TestBeschriftungen::einWortFuerAbbruch_data()
{
    QTest::addColumn<Abbruchknopf>("knopf");
    for (auto [name, fenster] : std::initializer_list<std::pair<const char*, std::function<QWidget*()>>>{
             {"Buchung", [this] { return static_cast<QWidget*>(haupt->BuchForm); }},
             {"Stammdaten Konto", [this] { return static_cast<QWidget*>(haupt->KontoForm); }},
             {"Stammdaten MWSt", [this] { return static_cast<QWidget*>(haupt->MwstForm); }},
             {"Stammdaten Mandant", [this] { return static_cast<QWidget*>(haupt->ManForm); }},
             {"Neu eröffnen", [this] { return static_cast<QWidget*>(haupt->NeuForm); }},
             {"Ausgabe", [this] { return static_cast<QWidget*>(haupt->Druckf); }},
             {"Dateiwahl", [this] { return static_cast<QWidget*>(haupt->Dateiwahlf); }},
             {"Passwort", [this] { return static_cast<QWidget*>(haupt->Passwort); }},
             {"Kalender", [] { return static_cast<QWidget*>(&KalForm()); }},
             {"Texte anpassen", [] { return static_cast<QWidget*>(&Textliste()); }},
             {"Kontoauswahl", [] { return static_cast<QWidget*>(&Ktowahl()); }},
         })
        QTest::newRow(name) << Abbruchknopf([fenster] { return abbruchIn(fenster()); });
    QTest::newRow("Fortschritt") << Abbruchknopf([] {
        FortschrittStarten("Seiten aufbereiten", 10, true);
        const QString text = GaugeForm().button->text();
        FortschrittSchliessen();
        return text;
    });
    QTest::newRow("Frage OK/Abbruch") << Abbruchknopf([] {
        return abbruchDerBox<QMessageBox>([](QtMeldungen& qt) { qt.FrageOkAbbruch("Datensatz wirklich löschen?"); });
    });
    QTest::newRow("Eingabebox") << Abbruchknopf([] {
        return abbruchDerBox<QInputDialog>(
            [](QtMeldungen& qt) { qt.Eingabe("Test AG", "Mandant wirklich löschen?\n(ja eingeben)", "nein"); });
    });
}

void TestBeschriftungen::einWortFuerAbbruch()
{
    QFETCH(Abbruchknopf, knopf);
    QCOMPARE(knopf(), QStringLiteral("Abbruch"));
}

// A box or dialog is at least as wide as its caption in bold and room for
// the window manager's icon and buttons: a window manager cuts a caption
// that does not fit ("Finanz-B…haltung").
void TestBeschriftungen::titelNieGekuerzt_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("Hinweis") << "Hinweis";
    QTest::newRow("Fehler") << "Fehler";
    QTest::newRow("Frage") << "Frage";
    QTest::newRow("Eingabebox mit langem Titel") << "Eingabe";
    QTest::newRow("Passwort") << "Passwort";
    QTest::newRow("Info") << "Info";
    QTest::newRow("Kalender") << "Kalender";
    QTest::newRow("Texte mit langem Titel") << "Texte";
}

void TestBeschriftungen::titelNieGekuerzt()
{
    QFETCH(QString, art);
    QString titel;
    int breite = 0;
    auto messen = [&titel, &breite](QWidget* w) {
        titel = w->windowTitle();
        breite = w->width();
    };
    QtMeldungen qt;
    if (art == QLatin1String("Hinweis") || art == QLatin1String("Fehler") || art == QLatin1String("Frage") ||
        art == QLatin1String("Eingabe")) {
        beimNaechstenDialog<QDialog>([&messen](QDialog* d) {
            if (!QTest::qWaitForWindowExposed(d))
                qWarning("Die Box wurde nicht gezeigt.");
            messen(d);
            d->reject();
        });
        if (art == QLatin1String("Hinweis"))
            qt.Hinweis("Fertig.");
        else if (art == QLatin1String("Fehler"))
            qt.Fehler("Nein.");
        else if (art == QLatin1String("Frage"))
            qt.FrageJaNein("Ja?");
        else
            qt.Eingabe("Treuhandb\xc3\xbcro Lindenhof-M\xc3\xbcller AG", "Ja?", "nein");
    } else {
        QWidget* w = art == QLatin1String("Passwort") ? static_cast<QWidget*>(haupt->Passwort)
            : art == QLatin1String("Info")            ? static_cast<QWidget*>(haupt->AboutBox)
            : art == QLatin1String("Kalender")        ? static_cast<QWidget*>(&KalForm())
                                                      : static_cast<QWidget*>(&Textliste());
        if (art == QLatin1String("Texte"))
            w->setWindowTitle(QStringLiteral("Vorgabetext erfassen und für alle Buchungen ablegen"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        messen(w);
        w->hide();
    }
    QVERIFY(!titel.isEmpty());
    QFont fett = QApplication::font();
    fett.setBold(true);
    const int noetig = QFontMetrics(fett).horizontalAdvance(titel) + 100;
    QVERIFY2(breite >= noetig, qPrintable(QStringLiteral("%1: %2 statt %3 Pixel").arg(titel).arg(breite).arg(noetig)));
}

QTEST_MAIN(TestBeschriftungen)
#include "tst_beschriftungen.moc"
