#include "printing/QtFlaeche.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "common/Ansi.h"
#include "printing/Befehle.h"

namespace {

QString qtext(const std::string& ansi) { return QString::fromStdString(AnsiNachUtf8(ansi)); }

// Positions are kept on the range of the composer (Befehle.h), whatever a
// caller gives: Qt draws with them in 32 bits.
int32_t stelle(int64_t v) { return Geraetestelle(v); }

QRect qrect(const tRechteck& r)
{
    return QRect(QPoint(stelle(r.Links), stelle(r.Oben)),
                 QPoint(stelle(int64_t(r.Rechts) - 1), stelle(int64_t(r.Unten) - 1)));
}

// Qt's font metrics overflow (a negative line height) from about 17,500
// pixels on; a font stays below that, taller than any page.
constexpr double MaxSchriftpixel = 8192;

}  // namespace

QColor FarbeVon(int32_t farbe)
{
    auto f = uint32_t(farbe);
    return QColor(int(f & 0xFF), int((f >> 8) & 0xFF), int((f >> 16) & 0xFF));
}

QtFlaeche::QtFlaeche(int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe, bool bildspeicher)
    : aufloesungX_(aufloesungX), aufloesungY_(aufloesungY), breite_(breite), hoehe_(hoehe), bildspeicher_(bildspeicher)
{
    bild_ = bildspeicher ? QImage(std::max(1, breite), std::max(1, hoehe), QImage::Format_RGB32)
                         : QImage(1, 1, QImage::Format_RGB32);
    bild_.fill(Qt::white);
    malerAnlegen();
}

QtFlaeche::QtFlaeche(QPainter* painter, int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe)
    : maler_(painter), aufloesungX_(aufloesungX), aufloesungY_(aufloesungY), breite_(breite), hoehe_(hoehe)
{
    maler_->setBackground(Qt::white);
}

QtFlaeche::~QtFlaeche() = default;

void QtFlaeche::malerAnlegen()
{
    QPen stift = eigenerMaler_ && eigenerMaler_->isActive() ? eigenerMaler_->pen() : stift_;
    eigenerMaler_.reset();
    eigenerMaler_ = std::make_unique<QPainter>(&bild_);
    maler_ = eigenerMaler_.get();
    maler_->setBackground(Qt::white);
    maler_->setPen(stift);
    maler_->setFont(schrift_);
}

void QtFlaeche::GroesseSetzen(int32_t breite, int32_t hoehe)
{
    breite_ = breite;
    hoehe_ = hoehe;
    if (!bildspeicher_ || !eigenerMaler_)
        return;
    stift_ = eigenerMaler_->pen();
    eigenerMaler_->end();
    bild_ = QImage(std::max(1, breite), std::max(1, hoehe), QImage::Format_RGB32);
    bild_.fill(Qt::white);
    malerAnlegen();
}

void QtFlaeche::StiftPosition(int32_t& x, int32_t& y) const
{
    x = x_;
    y = y_;
}

void QtFlaeche::BewegeZu(int32_t x, int32_t y)
{
    x_ = stelle(x);
    y_ = stelle(y);
}

void QtFlaeche::LinieZu(int32_t x, int32_t y)
{
    x = stelle(x);
    y = stelle(y);
    maler_->drawLine(x_, y_, x, y);
    x_ = x;
    y_ = y;
}

void QtFlaeche::TextAus(int32_t x, int32_t y, const std::string& s)
{
    QString t = qtext(s);
    QFontMetrics fm(schrift_);
    QPen stift = maler_->pen();
    maler_->setPen(schriftfarbe_);
    x = stelle(x);
    y = stelle(y);
    maler_->drawText(x, stelle(int64_t(y) + fm.ascent()), t);
    maler_->setPen(stift);
    x_ = stelle(int64_t(x) + fm.horizontalAdvance(t));
    y_ = y;
}

void QtFlaeche::TextImRechteck(const tRechteck& box, int32_t x, int32_t y, const std::string& s)
{
    QRect r = qrect(box);
    maler_->fillRect(r, Qt::white);
    QFontMetrics fm(schrift_);
    maler_->save();
    maler_->setClipRect(r);
    maler_->setPen(schriftfarbe_);
    maler_->drawText(stelle(x), stelle(int64_t(y) + fm.ascent()), qtext(s));
    maler_->restore();
}

int32_t QtFlaeche::TextBreite(const std::string& s) { return QFontMetrics(schrift_).horizontalAdvance(qtext(s)); }

int32_t QtFlaeche::TextHoehe(const std::string&) { return texthoehe_; }

void QtFlaeche::Ellipse(const tRechteck& r)
{
    maler_->setBrush(Qt::white);
    maler_->drawEllipse(qrect(r));
    maler_->setBrush(Qt::NoBrush);
}

void QtFlaeche::Rechteck(const tRechteck& r)
{
    maler_->setBrush(Qt::white);
    maler_->drawRect(qrect(r));
    maler_->setBrush(Qt::NoBrush);
}

void QtFlaeche::Leeren()
{
    if (eigenerMaler_)
        bild_.fill(Qt::white);
    else
        maler_->fillRect(QRect(0, 0, breite_, hoehe_), Qt::white);
}

bool QtFlaeche::Bild(const tRechteck& r, const std::string& datei)
{
    // Pictures come only from regular files: a pipe or a device would wait
    // or never end. The file is opened without waiting and checked as the
    // file that was opened, so that nothing can be put in its place.
    const QByteArray pfad = QFile::encodeName(qtext(datei));
    const int fd = ::open(pfad.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile quelle(qtext(datei));
    if (!quelle.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QImageReader leser(&quelle, QFileInfo(quelle.fileName()).suffix().toLatin1());
    QImage b = leser.read();
    if (b.isNull())
        return false;
    maler_->drawImage(qrect(r), b);
    return true;
}

void QtFlaeche::SchriftSetzen(const tSchrift& schrift, int ppi)
{
    QFont f(qtext(schrift.Name));
    f.setBold(schrift.Fett);
    f.setItalic(schrift.Kursiv);
    f.setUnderline(schrift.Unterstrichen);
    f.setStrikeOut(schrift.Durchgestrichen);
    f.setPixelSize(int(std::clamp(std::round(double(schrift.Groesse) * ppi / 72.0), 1.0, MaxSchriftpixel)));
    schrift_ = f;
    schriftfarbe_ = FarbeVon(schrift.Farbe);
    texthoehe_ = QFontMetrics(schrift_).height();
    maler_->setFont(schrift_);
}

void QtFlaeche::StiftSetzen(const tStift& stift)
{
    static const Qt::PenStyle stile[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                         Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    QPen p(FarbeVon(stift.Farbe));
    p.setWidth(std::max<int>(0, stift.Breite));
    p.setStyle(stift.Stil >= 0 && stift.Stil <= 6 ? stile[stift.Stil] : Qt::SolidLine);
    maler_->setPen(p);
}

bool Journaldatei::Anlegen()
{
    datei_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/XXXXXX"));
    groesse_ = 0;
    lesen_ = false;
    if (!datei_->open()) {
        datei_.reset();
        return false;
    }
    return true;
}

std::string Journaldatei::Name() const { return datei_ ? datei_->fileName().toStdString() : std::string(); }

bool Journaldatei::Schreiben(const std::string& zeile)
{
    if (!datei_)
        return false;
    if (lesen_) {
        datei_->seek(groesse_);
        lesen_ = false;
    }
    std::string z = zeile;
    z += "\r\n";
    if (datei_->write(z.data(), qint64(z.size())) != qint64(z.size()))
        return false;
    groesse_ += qint64(z.size());
    return true;
}

bool Journaldatei::LesenAb(int64_t stelle)
{
    if (!datei_ || !datei_->flush() || !datei_->seek(stelle))
        return false;
    lesen_ = true;
    return true;
}

bool Journaldatei::ZeileLesen(std::string& zeile)
{
    if (!datei_ || !lesen_)
        return false;
    char puffer[1024];
    qint64 n = datei_->readLine(puffer, sizeof puffer);
    if (n <= 0)
        return false;
    bool ende = puffer[n - 1] == '\n';
    zeile.assign(puffer, std::size_t(n));
    // The rest of a longer line is skipped.
    while (!ende) {
        qint64 m = datei_->readLine(puffer, sizeof puffer);
        if (m <= 0)
            break;
        ende = puffer[m - 1] == '\n';
    }
    while (!zeile.empty() && (zeile.back() == '\n' || zeile.back() == '\r'))
        zeile.pop_back();
    if (zeile.size() > 255)
        zeile.resize(255);
    return true;
}

void Journaldatei::Loeschen()
{
    if (!datei_)
        return;
    datei_->close();
    datei_->remove();
    datei_.reset();
    groesse_ = 0;
}
