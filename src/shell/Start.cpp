/*
 * Starts the program with windows. Command-line uses are tried first and end the process without a
 * QApplication; otherwise the locale and translations are set up, the main window and the shared
 * helper windows are made, and the event loop runs until the windows are closed.
 */
#include "shell/Start.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>


#include "common/Betrag.h"
#include "common/Datum.h"
#include "common/MsgText.h"
#include "masterdata/Kal.h"
#include "masterdata/Ktowahlf.h"
#include "masterdata/Textlist.h"
#include "printing/Prnform2.h"
#include "shell/Befehlszeile.h"
#include "shell/Gauge.h"
#include "shell/Hilfe.h"
#include "shell/Main.h"
#include "shell/Plattform.h"

// Only the first argument counts. One that begins with a slash and has no further slash or dot is
// taken for a switch: "/x" gives no client, while "/KUNDE.MA" and "/daten/KUNDE" are paths.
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

void AnwendungEinrichten(QApplication& app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Finanz-Buchhaltung"));
    QCoreApplication::setApplicationName(QStringLiteral("fibu"));
    QApplication::setApplicationDisplayName(QStringLiteral("Finanz-Buchhaltung"));
    // The user's separators for amounts, from the system's locale.
    QLocale ort = QLocale::system();
    // Dezimaltrenner holds a single char, so a longer or non-ASCII separator is passed over and
    // the value set before stays.
    if (ort.decimalPoint().size() == 1 && ort.decimalPoint().at(0).unicode() < 0x80)
        Dezimaltrenner = char(ort.decimalPoint().at(0).unicode());
    Tausendertrenner = ort.groupSeparator().toStdString();
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

TMainForm* FensterErzeugen()
{
    TagesdatumSetzen();
    PlattformQt();
    auto* haupt = new TMainForm;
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

int FibuMain(int argc, char** argv)
{
    int exitcode = 0;
    if (BefehlszeileAusfuehren(argc, argv, exitcode))
        return exitcode;
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    QStringList argumente = QCoreApplication::arguments().mid(1);
    TMainForm* haupt = FensterErzeugen();
    // Must be set before show(), whose first show event queues the opening of this client.
    haupt->Startmandant = StartmandantAus(argumente);
    haupt->show();
    int ergebnis = app.exec();
    // Widgets must be destroyed while the QApplication still exists, and app goes when this
    // function returns.
    delete haupt;
    return ergebnis;
}
