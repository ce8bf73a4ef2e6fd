// Drawing surfaces and the printer service on Qt: a QPainter on a QImage
// (the preview image, the scratch surface) or on a QPrinter, and the
// command journal in a QTemporaryFile.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "printing/Zeichenflaeche.h"

class QPrinter;

// A QPainter surface. Resolution and page size are given by the owner, so
// that a small scratch image can stand for a printer page; texts are
// measured with the font at the given pixels per inch, whatever the device.
//
// Every font set keeps its metrics (height, ascent) and the widths of the
// texts measured with it, so that a font set again and a text measured
// again cost a lookup: a long report measures the same dates, account
// numbers and amounts thousands of times.
class QtFlaeche : public Zeichenflaeche {
public:
    // Draws on an image of its own of breite x hoehe pixels; without
    // bildspeicher the image is a single pixel (a scratch surface that only
    // measures: what is drawn there is never shown).
    QtFlaeche(int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe, bool bildspeicher = true);
    // Draws on a device owned by the caller (a printer job); begin() has
    // been called on painter by the caller.
    QtFlaeche(QPainter* painter, int aufloesungX, int aufloesungY, int32_t breite, int32_t hoehe);
    ~QtFlaeche() override;

    // New size of the own image (a zoom change of the preview).
    void GroesseSetzen(int32_t breite, int32_t hoehe);
    const QImage& Bildspeicher() const { return bild_; }

    // A scratch surface only measures: it draws nothing.
    bool Zeichnet() const override { return bildspeicher_; }

    int AufloesungX() const override { return aufloesungX_; }
    int AufloesungY() const override { return aufloesungY_; }
    int32_t Breite() const override { return breite_; }
    int32_t Hoehe() const override { return hoehe_; }
    void StiftPosition(int32_t& x, int32_t& y) const override;
    void BewegeZu(int32_t x, int32_t y) override;
    void LinieZu(int32_t x, int32_t y) override;
    void TextAus(int32_t x, int32_t y, const std::string& s) override;
    void TextImRechteck(const tRechteck& box, int32_t x, int32_t y, const std::string& s) override;
    int32_t TextBreite(const std::string& s) override;
    int32_t TextHoehe(const std::string& s) override;
    void Ellipse(const tRechteck& r) override;
    void Rechteck(const tRechteck& r) override;
    void Leeren() override;
    bool Bild(const tRechteck& r, const std::string& datei) override;
    void SchriftSetzen(const tSchrift& schrift, int ppi) override;
    void StiftSetzen(const tStift& stift) override;

private:
    void malerAnlegen();

    // A font as SchriftSetzen makes it, with what is measured of it.
    struct tSchriftmasse {
        explicit tSchriftmasse(const QFont& f) : schrift(f), metrik(f) {}
        QFont schrift;
        QFontMetrics metrik;
        std::unordered_map<std::string, int32_t> breiten;  // Windows-1252 text -> width
    };
    // Name, bold, italic, underlined, struck out, pixel size.
    using tSchriftschluessel = std::tuple<std::string, bool, bool, bool, bool, int>;
    // Fonts kept, and texts kept per font, before the store starts afresh.
    static constexpr std::size_t MaxSchriften = 64, MaxBreiten = 1 << 16;

    QImage bild_;
    std::unique_ptr<QPainter> eigenerMaler_;
    QPainter* maler_ = nullptr;
    int aufloesungX_, aufloesungY_;
    int32_t breite_, hoehe_;
    int32_t x_ = 0, y_ = 0;
    std::map<tSchriftschluessel, std::unique_ptr<tSchriftmasse>> schriften_;
    std::unique_ptr<tSchriftmasse> ohneSchrift_;  // Qt's default font, before any SchriftSetzen
    tSchriftmasse* masse_ = nullptr;              // the font in use
    int oberlaenge_ = 0;
    QPen stift_{Qt::black};
    QColor schriftfarbe_ = Qt::black;
    int texthoehe_ = 0;
    bool bildspeicher_ = true;
};

// The command journal in a QTemporaryFile of the system's temporary folder.
// Lines reach the file in blocks, and all of them before it is read
// (LesenAb), as at the end of every composition.
class Journaldatei final : public Befehlsjournal {
public:
    bool Anlegen() override;
    std::string Name() const override;
    bool Schreiben(const std::string& zeile) override;
    int64_t Groesse() const override { return groesse_; }
    bool LesenAb(int64_t stelle) override;
    bool ZeileLesen(std::string& zeile) override;
    void Loeschen() override;

private:
    bool leeren();

    std::unique_ptr<QTemporaryFile> datei_;
    // Lines not yet written to the file: they go out in large blocks, and
    // before the file is read.
    std::string puffer_;
    static constexpr std::size_t Puffergroesse = 1 << 16;
    int64_t groesse_ = 0;
    bool lesen_ = false;
};

// Windows colour (red in the lowest byte) to QColor.
QColor FarbeVon(int32_t farbe);
