#include "shell/Start.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>

#include <QDateTime>

#include <filesystem>
#include <fstream>

#include "client/Mandantsperre.h"
#include "common/Ansi.h"
#include "common/Betrag.h"
#include "common/Datum.h"
#include "plattform/Felder.h"
#include "common/MsgText.h"
#include "masterdata/Kal.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "printing/Befehle.h"
#include "printing/Prnform2.h"
#include "records/Dms.h"
#include "reports/Bericht.h"
#include "reports/Berichtsrahmen.h"
#include "shell/Befehlszeile.h"
#include "plattform/Gauge.h"
#include "plattform/Hilfe.h"
#include "shell/Main.h"
#include "plattform/Plattform.h"

QString StartmandantAus(const QStringList& argumente)
{
    if (argumente.isEmpty())
        return {};
    const QString& erstes = argumente.constFirst();
    if (erstes.startsWith(QLatin1Char('/'))) {
        QString rest = erstes.mid(1);
        if (rest.isEmpty() || (!rest.contains(QLatin1Char('/')) && !rest.contains(QLatin1Char('.'))))
            return {};
    }
    return erstes;
}

QLocale ProgrammLocale(const QLocale& system)
{
    if (system.language() == QLocale::German)
        return system;
    return QLocale(QLocale::German, QLocale::Switzerland);
}

void AnwendungEinrichten(QApplication& app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Finanz-Buchhaltung"));
    QCoreApplication::setApplicationName(QStringLiteral("fibu"));
    // No display name: Qt would append it to every window title ("Info —
    // Finanz-Buchhaltung"), and each window carries its own full title.
    // The menu entry and icon of the installed program.
    QGuiApplication::setDesktopFileName(QStringLiteral("ch.finanzbuchhaltung.fibu"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ch.finanzbuchhaltung.fibu")));
    // Every window formats with the program's locale from here on.
    QLocale::setDefault(ProgrammLocale(QLocale::system()));
    // The user's separators for amounts.
    const QLocale ort;
    if (ort.decimalPoint().size() == 1 && ort.decimalPoint().at(0).unicode() < 0x80)
        Dezimaltrenner = char(ort.decimalPoint().at(0).unicode());
    Tausendertrenner = ort.groupSeparator().toStdString();
    // The page footers of the reports: the user's short date and time.
    auto kurz = [](std::chrono::system_clock::time_point t, bool datum) {
        const QDateTime dt = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
        const QLocale o;
        const QString text =
            datum ? o.toString(dt.date(), QLocale::ShortFormat) : o.toString(dt.time(), QLocale::ShortFormat);
        return Utf8NachAnsi(text.toStdString()).value_or(std::string());
    };
    KurzesDatum = [kurz](std::chrono::system_clock::time_point t) { return kurz(t, true); };
    KurzeZeit = [kurz](std::chrono::system_clock::time_point t) { return kurz(t, false); };
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    FeldauswahlEinrichten(app);
}

namespace {

// The Qt services of the platform layer, and the help viewer above them.
void DiensteEinrichten()
{
    PlattformQt();
    Dienste().hilfe = &HilfeFenster();
}

}  // namespace

TMainForm* FensterErzeugen()
{
    TagesdatumSetzen();
    DiensteEinrichten();
    auto* haupt = new TMainForm;
    // The program ends when the main window closes, and only then: not
    // when the last visible window goes while the main window is hidden
    // behind a dialog.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(haupt, &TMainForm::Geschlossen, qApp, [] { QCoreApplication::exit(0); });
    HilfeFenster();
    Prn();
    KalForm();
    Textliste();
    Ktowahl();
    FortschrittAnzeigeSetzen(&GaugeForm());
    QFile tabelle(QStringLiteral(":/texte/meldungen.tsv"));
    if (tabelle.open(QIODevice::ReadOnly))
        MsgTextTabelleSetzen(MsgTextTabelleLesen(tabelle.readAll().toStdString()));
    MsgTextAktivieren(true);
    return haupt;
}

namespace {

// fibu --befehle: composes the command lines of the file through the page
// window and shows the preview, or prints them. The lines are read one by
// one as they are composed, each with a length limit, so that neither a
// long file nor one without line ends fills the memory.
int befehlsdateiAusfuehren(QApplication& app, const tBefehlsdateiAufruf& aufruf, std::istream& ein)
{
    if (aufruf.drucken) {
        if (!aufruf.pdf.empty()) {
            // The file named on the command line, without a question.
            Prn().DruckdateiVorgeben(QString::fromStdString(aufruf.pdf));
        } else if (QPrinterInfo::availablePrinters().isEmpty()) {
            return BefehlszeileFehler("Es ist kein Drucker eingerichtet; mit --pdf DATEI wird in eine PDF-Datei "
                                      "gedruckt.",
                                      1);
        }
    }
    TagesdatumSetzen();
    DiensteEinrichten();
    // Without a screen (the offscreen platform) nobody would see the
    // progress window of a printout, and that platform cannot place it.
    const QString plattform = QGuiApplication::platformName();
    if (!aufruf.drucken || (plattform != QLatin1String("offscreen") && plattform != QLatin1String("minimal")))
        FortschrittAnzeigeSetzen(&GaugeForm());
    TPrn& prn = Prn();
    prn.BeginOutput(aufruf.drucken);
    if (aufruf.drucken && !prn.Printing)
        return BefehlszeileFehler("Der Druck konnte nicht begonnen werden.", 1);
    std::string zeile;
    while (BefehlszeileLesen(ein, zeile)) {
        // The file is composed as one output: lines that would start or
        // end another one are left out.
        std::string_view rest;
        const std::string wort = Schluesselwort(zeile, prn.Separator, rest);
        if (wort != "begin" && wort != "end")
            prn.Command(zeile);
    }
    if (ein.bad()) {
        // A read error part-way: a printout is cancelled, nothing is shown.
        prn.Aborted = true;
        prn.EndOutput();
        return BefehlszeileFehler("Die Datei \"" + aufruf.datei + "\" wurde nicht gelesen.", 1);
    }
    prn.EndOutput();
    if (aufruf.drucken)
        return 0;
    return app.exec();
}

// The off-screen platform says of every window it is asked to raise or to
// size that it cannot; to a report composed without windows that is no
// news, and the user's standard error keeps what matters.
QtMessageHandler vorherigeAusgabe = nullptr;
void ohnePlattformhinweise(QtMsgType art, const QMessageLogContext& kontext, const QString& text)
{
    if (art == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (vorherigeAusgabe)
        vorherigeAusgabe(art, kontext, text);
}

// fibu --bericht: the report of the options dialog without the dialog,
// composed by the page window for the printer (a PDF file, the printer) or
// for the screen, whose command journal is then copied out.
int berichtAusfuehren(const tBerichtAufruf& aufruf)
{
    using tZiel = tBerichtAufruf::tZiel;
    if (aufruf.ziel == tZiel::Drucker && QPrinterInfo::availablePrinters().isEmpty())
        return BefehlszeileFehler("Es ist kein Drucker eingerichtet; mit --pdf DATEI wird in eine PDF-Datei gedruckt.",
                                  1);
    if (const int r = BerichtVorbereiten(aufruf); r != 0)
        return r;
    QPrinter& drucker = Drucker();
    if (aufruf.ziel == tZiel::Pdf)
        Prn().DruckdateiVorgeben(QString::fromStdString(aufruf.zieldatei));
    drucker.setPageOrientation(Berichtsauswahl.Quer ? QPageLayout::Landscape : QPageLayout::Portrait);
    TagesdatumSetzen();
    tSchrift schrift;
    if (!aufruf.schriftName.empty()) {
        schrift.Name = aufruf.schriftName;
        schrift.Groesse = aufruf.schriftGroesse;
    }
    TPrn& prn = Prn();
    if (BerichtAusgeben(prn, schrift) != dmsOk) {
        // Refused, and said why.
        prn.JournalLoeschen();
        BerichtBeenden();
        return 2;
    }
    int ergebnis = 0;
    if (aufruf.ziel == tZiel::Befehle) {
        std::error_code f;
        std::filesystem::copy_file(prn.JournalName(), aufruf.zieldatei,
                                   std::filesystem::copy_options::overwrite_existing, f);
        if (f)
            ergebnis = BefehlszeileFehler("Die Datei \"" + aufruf.zieldatei + "\" wurde nicht geschrieben.", 1);
    } else if (aufruf.ziel == tZiel::Pdf && !QFile::exists(QString::fromStdString(aufruf.zieldatei))) {
        ergebnis = BefehlszeileFehler("Der Druck konnte nicht begonnen werden.", 1);
    }
    prn.JournalLoeschen();
    BerichtBeenden();
    return ergebnis;
}

}  // namespace

int FibuMain(int argc, char** argv)
{
    int exitcode = 0;
    {
        tBerichtAufruf bericht;
        switch (BerichtAufrufLesen(argc, argv, bericht)) {
        case tBerichtArt::Fehler: return 2;
        case tBerichtArt::Bericht: {
            // Without windows: the page window composes off-screen, and
            // messages go to standard error.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            AnwendungEinrichten(app);
            if (QGuiApplication::platformName() == QLatin1String("offscreen"))
                vorherigeAusgabe = qInstallMessageHandler(ohnePlattformhinweise);
            return berichtAusfuehren(bericht);
        }
        case tBerichtArt::Keiner: break;
        }
    }
    tBefehlsdateiAufruf aufruf;
    switch (BefehlsdateiAufrufLesen(argc, argv, aufruf)) {
    case tBefehlsdateiArt::Fehler: return 2;
    case tBefehlsdateiArt::Befehlsdatei: {
        // A file that cannot be opened or read (a folder, a FIFO, a
        // device) is refused before anything starts.
        std::string grund;
        const std::unique_ptr<std::istream> datei = BefehlsdateiOeffnen(aufruf.datei, grund);
        if (datei)
            datei->peek();
        if (!datei || datei->bad())
            return BefehlszeileFehler(datei ? "Die Datei \"" + aufruf.datei + "\" wurde nicht gelesen." : grund, 1);
        std::istream& ein = *datei;
        // Printing needs no screen: without one the windows stay off-screen.
        if (aufruf.drucken && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        AnwendungEinrichten(app);
        return befehlsdateiAusfuehren(app, aufruf, ein);
    }
    case tBefehlsdateiArt::Keiner: break;
    }
    if (BefehlszeileAusfuehren(argc, argv, exitcode))
        return exitcode;
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    QStringList argumente = QCoreApplication::arguments().mid(1);
    // The holder's note of a client opened here names the window program.
    ProgrammnameSetzen("Finanz-Buchhaltung (Fenster)");
    TMainForm* haupt = FensterErzeugen();
    haupt->Startmandant = StartmandantAus(argumente);
    haupt->show();
    int ergebnis = app.exec();
    delete haupt;
    return ergebnis;
}
