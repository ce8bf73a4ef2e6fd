#include "shell/Start.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

#include "common/MsgText.h"
#include "shell/Hilfe.h"
#include "shell/Main.h"
#include "shell/Plattform.h"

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
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

TMainForm* FensterErzeugen()
{
    PlattformQt();
    auto* haupt = new TMainForm;
    HilfeFenster();
    QFile tabelle(QStringLiteral(":/texte/meldungen.tsv"));
    if (tabelle.open(QIODevice::ReadOnly))
        MsgTextTabelleSetzen(MsgTextTabelleLesen(tabelle.readAll().toStdString()));
    MsgTextAktivieren(true);
    return haupt;
}

namespace {

void hilfeAusgeben()
{
    std::fputs("Aufruf: fibu [MANDANT.MA]\n"
               "\n"
               "Finanz-Buchhaltung: doppelte Buchhaltung für eine Person oder eine kleine Firma.\n"
               "\n"
               "  MANDANT.MA   die Mandantendatei, die beim Start geöffnet wird\n"
               "  --help       diese Hilfe zeigen\n",
               stdout);
}

}  // namespace

int FibuMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    AnwendungEinrichten(app);
    QStringList argumente = QCoreApplication::arguments().mid(1);
    for (const QString& a : argumente) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            hilfeAusgeben();
            return 0;
        }
        if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "fibu: unbekannte Option \"%s\" (siehe fibu --help)\n", a.toLocal8Bit().constData());
            return 2;
        }
    }
    TMainForm* haupt = FensterErzeugen();
    haupt->Startmandant = StartmandantAus(argumente);
    haupt->show();
    int ergebnis = app.exec();
    delete haupt;
    return ergebnis;
}
