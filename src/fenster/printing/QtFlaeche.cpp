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

// Windows-1252 bytes to a QString, character by character: every byte of
// the code page is one UTF-16 unit.
QString qtext(std::string_view ansi)
{
    QString t(qsizetype(ansi.size()), Qt::Uninitialized);
    QChar* z = t.data();
    for (unsigned char b : ansi)
        *z++ = QChar(char16_t(AnsiZeichen(b)));
    return t;
}

// Positions are kept on the range of the composer (Befehle.h), whatever a
// caller gives: Qt draws with them in 32 bits.
int32_t stelle(int64_t v) { return Geraetestelle(v); }

// Right and bottom edges are exclusive, while QRect's corner points are inclusive: Links 10 and
// Rechts 20 cover pixels 10 to 19. The subtraction is done in 64 bits so that the smallest 32-bit
// value cannot overflow.
QRect qrect(const tRechteck& r)
{
    return QRect(QPoint(stelle(r.Links), stelle(r.Oben)),
                 QPoint(stelle(int64_t(r.Rechts) - 1), stelle(int64_t(r.Unten) - 1)));
}

// Qt's font metrics overflow (a negative line height) from about 17,500
// pixels on; a font stays below that, taller than any page.
constexpr double MaxSchriftpixel = 8192;

}  // namespace

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
// The top byte is ignored.
QColor FarbeVon(int32_t farbe)
{
    auto f = uint32_t(farbe);
    return QColor(int(f & 0xFF), int((f >> 8) & 0xFF), int((f >> 16) & 0xFF));
}

QtFlaeche::QtFlaeche(int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe, bool bildspeicher)
    : aufloesungX_(aufloesungX), aufloesungY_(aufloesungY), breite_(breite), hoehe_(hoehe), bildspeicher_(bildspeicher)
{
    // A measuring surface still gets a one-pixel image, because its painter needs a device. Sizes
    // below 1 are raised, since a null QImage cannot be painted on.
    bild_ = bildspeicher ? QImage(std::max(1, breite), std::max(1, hoehe), QImage::Format_RGB32)
                         : QImage(1, 1, QImage::Format_RGB32);
    bild_.fill(Qt::white);
    ohneSchrift_ = std::make_unique<tSchriftmasse>(QFont());
    masse_ = ohneSchrift_.get();
    oberlaenge_ = masse_->metrik.ascent();
    malerAnlegen();
}

// The painter is borrowed: it must outlive this surface, and the caller ends it.
QtFlaeche::QtFlaeche(QPainter* painter, int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe)
    : maler_(painter), aufloesungX_(aufloesungX), aufloesungY_(aufloesungY), breite_(breite), hoehe_(hoehe)
{
    ohneSchrift_ = std::make_unique<tSchriftmasse>(QFont());
    masse_ = ohneSchrift_.get();
    oberlaenge_ = masse_->metrik.ascent();
    maler_->setBackground(Qt::white);
}

QtFlaeche::~QtFlaeche() = default;

// A new painter starts with default settings, so pen and font are carried over. The pen comes from
// the old painter while that is active, otherwise from stift_. masse_ must already be set.
void QtFlaeche::malerAnlegen()
{
    QPen stift = eigenerMaler_ && eigenerMaler_->isActive() ? eigenerMaler_->pen() : stift_;
    eigenerMaler_.reset();
    eigenerMaler_ = std::make_unique<QPainter>(&bild_);
    maler_ = eigenerMaler_.get();
    maler_->setBackground(Qt::white);
    maler_->setPen(stift);
    maler_->setFont(masse_->schrift);
}

void QtFlaeche::GroesseSetzen(int32_t breite, int32_t hoehe)
{
    breite_ = breite;
    hoehe_ = hoehe;
    if (!bildspeicher_ || !eigenerMaler_)
        return;
    // The pen is saved and the painter ended before the image is replaced, as a painter must not
    // stay active on an image that goes away. The old picture is lost; the new one starts white.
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
    if (bildspeicher_)
        maler_->drawLine(x_, y_, x, y);
    // The position moves even when nothing is drawn, so a measuring surface ends at the same place
    // as a drawing one.
    x_ = x;
    y_ = y;
}

// y is the top of the line, but Qt places text by its baseline, so the ascent is added: y 100 with
// ascent 12 draws at 112. Text takes its colour from the pen, which is therefore swapped and put
// back. Afterwards the position stands behind the text, still at its top.
void QtFlaeche::TextAus(int32_t x, int32_t y, const std::string& s)
{
    x = stelle(x);
    y = stelle(y);
    if (bildspeicher_) {
        QPen stift = maler_->pen();
        maler_->setPen(schriftfarbe_);
        maler_->drawText(x, stelle(int64_t(y) + oberlaenge_), qtext(s));
        maler_->setPen(stift);
    }
    x_ = stelle(int64_t(x) + TextBreite(s));
    y_ = y;
}

// Clears the box to white and clips the text to it. Unlike TextAus it leaves the pen position
// alone; save and restore undo the clip and the text colour.
void QtFlaeche::TextImRechteck(const tRechteck& box, int32_t x, int32_t y, const std::string& s)
{
    if (!bildspeicher_)
        return;
    QRect r = qrect(box);
    maler_->fillRect(r, Qt::white);
    maler_->save();
    maler_->setClipRect(r);
    maler_->setPen(schriftfarbe_);
    maler_->drawText(stelle(x), stelle(int64_t(y) + oberlaenge_), qtext(s));
    maler_->restore();
}

// Widths are remembered per font, keyed by the unconverted bytes. A full table is emptied as a
// whole before the new entry goes in.
int32_t QtFlaeche::TextBreite(const std::string& s)
{
    auto& breiten = masse_->breiten;
    if (auto it = breiten.find(s); it != breiten.end())
        return it->second;
    const int32_t b = masse_->metrik.horizontalAdvance(qtext(s));
    if (breiten.size() >= MaxBreiten)
        breiten.clear();
    breiten.emplace(s, b);
    return b;
}

int32_t QtFlaeche::TextHoehe(const std::string&) { return texthoehe_; }

void QtFlaeche::Ellipse(const tRechteck& r)
{
    if (!bildspeicher_)
        return;
    // The white filling covers whatever lies beneath; the brush is then removed so that later
    // shapes are not filled by accident.
    maler_->setBrush(Qt::white);
    maler_->drawEllipse(qrect(r));
    maler_->setBrush(Qt::NoBrush);
}

void QtFlaeche::Rechteck(const tRechteck& r)
{
    if (!bildspeicher_)
        return;
    maler_->setBrush(Qt::white);
    maler_->drawRect(qrect(r));
    maler_->setBrush(Qt::NoBrush);
}

// An own image is filled completely, whereas a borrowed painter clears only the surface's stated
// size, starting at its current origin.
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
    // From here on the QFile owns the descriptor and closes it; on the failure paths it is closed
    // by hand.
    if (!quelle.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QImageReader leser(&quelle, QFileInfo(quelle.fileName()).suffix().toLatin1());
    QImage b = leser.read();
    if (b.isNull())
        return false;
    // Reading happens on a measuring surface too, so an unreadable picture gives false there as
    // well. Drawing stretches the picture to the rectangle.
    if (bildspeicher_)
        maler_->drawImage(qrect(r), b);
    return true;
}

void QtFlaeche::SchriftSetzen(const tSchrift& schrift, int ppi)
{
    // Points become pixels at 72 to the inch: size 12 at 600 ppi gives 100 pixels, at 96 ppi 16.
    // The lower limit of 1 is needed because Qt rejects a pixel size of zero or less.
    const int pixel = int(std::clamp(std::round(double(schrift.Groesse) * ppi / 72.0), 1.0, MaxSchriftpixel));
    // The colour is not part of the key, since it does not affect the metrics; fonts differing
    // only in colour share an entry.
    tSchriftschluessel schluessel{
        schrift.Name, schrift.Fett, schrift.Kursiv, schrift.Unterstrichen, schrift.Durchgestrichen, pixel};
    auto it = schriften_.find(schluessel);
    if (it == schriften_.end()) {
        QFont f(qtext(schrift.Name));
        f.setBold(schrift.Fett);
        f.setItalic(schrift.Kursiv);
        f.setUnderline(schrift.Unterstrichen);
        f.setStrikeOut(schrift.Durchgestrichen);
        f.setPixelSize(pixel);
        if (schriften_.size() >= MaxSchriften)
            schriften_.clear();  // masse_ is replaced below
        it = schriften_.emplace(std::move(schluessel), std::make_unique<tSchriftmasse>(f)).first;
    }
    masse_ = it->second.get();
    schriftfarbe_ = FarbeVon(schrift.Farbe);
    texthoehe_ = masse_->metrik.height();
    oberlaenge_ = masse_->metrik.ascent();
    maler_->setFont(masse_->schrift);
}

void QtFlaeche::StiftSetzen(const tStift& stift)
{
    static const Qt::PenStyle stile[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                         Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    QPen p(FarbeVon(stift.Farbe));
    p.setWidth(std::max<int>(0, stift.Breite));
    p.setStyle(stift.Stil >= 0 && stift.Stil <= 6 ? stile[stift.Stil] : Qt::SolidLine);
    // A painter skips a pen equal to the one it holds, and a painter just
    // begun holds Qt's default pen without having handed it to its device:
    // on a printer the first rule of a page would come out in the device's
    // own hairline, thinner and greyer than every rule after it. Another pen
    // first makes the painter hand this one on.
    if (maler_->pen() == p)
        maler_->setPen(Qt::NoPen);
    maler_->setPen(p);
}

bool Journaldatei::Anlegen()
{
    datei_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/XXXXXX"));
    groesse_ = 0;
    puffer_.clear();
    lesen_ = false;
    if (!datei_->open()) {
        datei_.reset();
        return false;
    }
    return true;
}

std::string Journaldatei::Name() const { return datei_ ? datei_->fileName().toStdString() : std::string(); }

// groesse_ also counts bytes still in the buffer, so it is the offset where the next line will
// start; "AB" adds 4 with its line end. True may mean only that the line was buffered: a write
// error shows up when the buffer is emptied.
bool Journaldatei::Schreiben(const std::string& zeile)
{
    if (!datei_)
        return false;
    if (lesen_) {
        // Reading moved the file position, so writing returns to the end first. The buffer was
        // emptied by LesenAb, hence groesse_ matches the file here.
        datei_->seek(groesse_);
        lesen_ = false;
    }
    if (puffer_.capacity() < Puffergroesse)
        puffer_.reserve(Puffergroesse + MaxBefehlslaenge + 2);
    puffer_ += zeile;
    puffer_ += "\r\n";
    groesse_ += int64_t(zeile.size()) + 2;
    return puffer_.size() < Puffergroesse || leeren();
}

bool Journaldatei::leeren()
{
    if (puffer_.empty())
        return true;
    const qint64 n = datei_->write(puffer_.data(), qint64(puffer_.size()));
    const bool ganz = n == qint64(puffer_.size());
    // The buffer is emptied even after a failed write, so those lines are not tried again.
    puffer_.clear();
    // After a failed write the size is what the file holds.
    if (!ganz)
        groesse_ = datei_->size();
    return ganz;
}

bool Journaldatei::LesenAb(int64_t stelle)
{
    // Buffered lines must reach the file before the seek, or the reader would miss them.
    if (!datei_ || !leeren() || !datei_->flush() || !datei_->seek(stelle))
        return false;
    lesen_ = true;
    return true;
}

// Returns false at the end of the file, on a read error, or without a preceding LesenAb; an empty
// line gives true and an empty string. readLine stores at most 1023 bytes here, so a line of 3000
// bytes takes three reads, of which only the first counts, cut to 255 bytes.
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

// Afterwards writing and reading return false until Anlegen makes a new file. A second call does
// nothing.
void Journaldatei::Loeschen()
{
    if (!datei_)
        return;
    datei_->close();
    datei_->remove();
    datei_.reset();
    puffer_.clear();
    groesse_ = 0;
}
