// The locale of the program: which one it takes for a session's locale, and
// what the windows and report footers show with it. The program runs under
// several sessions (ctest: LANG=C, de_DE, de_AT); the second half of the
// tests checks what each of them shows.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <chrono>

#include "Testhilfen.h"
#include "common/Betrag.h"
#include "masterdata/Kal.h"
#include "printing/Prnform2.h"
#include "reports/Berichtsrahmen.h"
#include "shell/Start.h"

namespace {

// What a session shows, by the name of its locale.
struct tErwartet {
    const char* sitzung;  // QLocale::system().name()
    const char* programm;
    char dezimal;
    const char* tausender;  // UTF-8
    const char* januar;
};
const tErwartet erwartungen[] = {
    {"C", "de_CH", '.', "\u2019", "Januar"},
    {"de_DE", "de_DE", ',', ".", "Januar"},
    {"de_AT", "de_AT", ',', "\u00a0", "Jänner"},
};

const tErwartet* erwartet()
{
    const QString name = QLocale::system().name();
    for (const tErwartet& e : erwartungen)
        if (name == QLatin1String(e.sitzung))
            return &e;
    return nullptr;
}

std::chrono::system_clock::time_point zeitpunkt(const QDateTime& ortszeit)
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ortszeit.toMSecsSinceEpoch()));
}

}  // namespace

class TestGebietsschema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(erwartet(), qPrintable(QStringLiteral("Sitzung ohne Erwartung: ") + QLocale::system().name()));
        AnwendungEinrichten(*qApp);
    }

    void programmLocale_data();
    void programmLocale();
    void vorgabeUndTrenner();
    void berichtsfuss();
    void seitenansicht();
    void kalender();
};

void TestGebietsschema::programmLocale_data()
{
    QTest::addColumn<QString>("sitzung");
    QTest::addColumn<QString>("programm");
    QTest::newRow("C") << "C"
                       << "de_CH";
    QTest::newRow("Englisch (USA)") << "en_US"
                                    << "de_CH";
    QTest::newRow("Englisch (Grossbritannien)") << "en_GB"
                                                << "de_CH";
    QTest::newRow("Französisch (Schweiz)") << "fr_CH"
                                           << "de_CH";
    QTest::newRow("Italienisch (Schweiz)") << "it_CH"
                                           << "de_CH";
    QTest::newRow("Deutsch (Schweiz)") << "de_CH"
                                       << "de_CH";
    QTest::newRow("Deutsch (Deutschland)") << "de_DE"
                                           << "de_DE";
    QTest::newRow("Deutsch (Österreich)") << "de_AT"
                                          << "de_AT";
    QTest::newRow("Deutsch (Liechtenstein)") << "de_LI"
                                             << "de_LI";
    QTest::newRow("Deutsch ohne Land") << "de"
                                       << "de_DE";
}

void TestGebietsschema::programmLocale()
{
    QFETCH(QString, sitzung);
    QFETCH(QString, programm);
    QCOMPARE(ProgrammLocale(QLocale(sitzung)).name(), programm);
}

// The default of every window and the separators of amounts.
void TestGebietsschema::vorgabeUndTrenner()
{
    const tErwartet& e = *erwartet();
    QCOMPARE(QLocale().name(), QLatin1String(e.programm));
    QCOMPARE(Dezimaltrenner, e.dezimal);
    QCOMPARE(QString::fromStdString(Tausendertrenner), QString::fromUtf8(e.tausender));
    const std::string t = e.tausender;
    QCOMPARE(BetragListe(1234567.5), "1" + t + "234" + t + "567" + e.dezimal + "50");
}

// The footer of a report page: the date and time of the start in German
// short form, in every session.
void TestGebietsschema::berichtsfuss()
{
    const auto t = zeitpunkt(QDateTime(QDate(2026, 12, 22), QTime(9, 5)));
    QCOMPARE(QString::fromStdString(KurzesDatum(t)), QStringLiteral("22.12.26"));
    QCOMPARE(QString::fromStdString(KurzeZeit(t)), QStringLiteral("09:05"));
    const auto s = zeitpunkt(QDateTime(QDate(2027, 1, 3), QTime(17, 45)));
    QCOMPARE(QString::fromStdString(KurzesDatum(s)), QStringLiteral("03.01.27"));
    QCOMPARE(QString::fromStdString(KurzeZeit(s)), QStringLiteral("17:45"));
}

// Today's date in the status line of the page window.
void TestGebietsschema::seitenansicht()
{
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    QCOMPARE(Prn().DatumPanel->text(), heute);
}

// The date picker: month names and the day names of its head.
void TestGebietsschema::kalender()
{
    const tErwartet& e = *erwartet();
    TKalForm& d = KalForm();
    QString titel;
    QStringList kopf;
    beimNaechstenDialog<TKalForm>([&](TKalForm* k) {
        titel = k->Label1->text();
        QAbstractItemModel* m = k->Kal1->findChild<QAbstractItemView*>()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            kopf << m->index(0, c).data().toString();
        QTest::keyClick(k->Kal1, Qt::Key_Escape);
    });
    QCOMPARE(d.Oeffnen(QStringLiteral("15.01.2026")), 0.0);
    QCOMPARE(titel, QString::fromUtf8(e.januar) + QStringLiteral(", 2026"));
    // The week starts on Sunday: Monday is the second column.
    QCOMPARE(kopf.value(1), QStringLiteral("Mo."));
    for (const QString& tag : kopf)
        QVERIFY2(!tag.contains(QRegularExpression(QStringLiteral("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat)"))), qPrintable(tag));
}

QTEST_MAIN(TestGebietsschema)
#include "tst_gebietsschema.moc"
