// What the composer needs of the platform: a drawing surface, the printer
// service and the command journal's file. The Qt implementations are in
// QtFlaeche.h and Journaldatei.h; the tests plug in surfaces with fixed
// metrics.
//
// Texts are Windows-1252 bytes; positions and sizes are device units.
#pragma once

#include <cstdint>
#include <string>

struct tSchrift {
    std::string Name = "Arial";
    bool Fett = false;
    bool Kursiv = false;
    bool Unterstrichen = false;
    bool Durchgestrichen = false;
    int16_t Groesse = 10;  // points
    int32_t Farbe = 0;     // red in the lowest byte, then green, then blue
};

// Pen styles of the "pens" command.
enum tStiftstil : int16_t {
    StiftDurchgezogen = 0,
    StiftStrich = 1,
    StiftPunkt = 2,
    StiftStrichPunkt = 3,
    StiftStrichPunktPunkt = 4,
    StiftKeiner = 5,
    StiftInnen = 6,
};

struct tStift {
    int32_t Farbe = 0;
    int16_t Stil = StiftDurchgezogen;
    int16_t Breite = 1;  // device units
};

struct tRechteck {
    int32_t Links = 0, Oben = 0, Rechts = 0, Unten = 0;
    bool operator==(const tRechteck&) const = default;
};

class Zeichenflaeche {
public:
    virtual ~Zeichenflaeche() = default;

    // Dots per inch; width and height of the page (device units).
    virtual int AufloesungX() const = 0;
    virtual int AufloesungY() const = 0;
    virtual int32_t Breite() const = 0;
    virtual int32_t Hoehe() const = 0;

    virtual void StiftPosition(int32_t& x, int32_t& y) const = 0;
    virtual void BewegeZu(int32_t x, int32_t y) = 0;
    // Line from the pen to (x, y); the pen moves there.
    virtual void LinieZu(int32_t x, int32_t y) = 0;
    // Text with its top left corner at (x, y); the pen moves to its end.
    virtual void TextAus(int32_t x, int32_t y, const std::string& s) = 0;
    // Fills box with the background, then draws s at (x, y) clipped to box.
    virtual void TextImRechteck(const tRechteck& box, int32_t x, int32_t y, const std::string& s) = 0;
    virtual int32_t TextBreite(const std::string& s) = 0;
    virtual int32_t TextHoehe(const std::string& s) = 0;
    // Outlined with the pen, filled with the background.
    virtual void Ellipse(const tRechteck& r) = 0;
    virtual void Rechteck(const tRechteck& r) = 0;
    // The whole page in the background colour.
    virtual void Leeren() = 0;
    // The picture of the file stretched into r; false when it cannot be read.
    virtual bool Bild(const tRechteck& r, const std::string& datei) = 0;

    // False for a surface that only measures (the scratch surface of a
    // screen composition): nothing drawn on it is ever shown, so it draws
    // nothing, and the composer leaves out what only drawing needs.
    virtual bool Zeichnet() const { return true; }

    // Font of s points drawn with s * ppi / 72 device units.
    virtual void SchriftSetzen(const tSchrift& schrift, int ppi) = 0;
    virtual void StiftSetzen(const tStift& stift) = 0;
};

// The printer set up by the user. A printer that cannot be asked answers
// false (or 0 for the resolution).
class Druckerdienst {
public:
    virtual ~Druckerdienst() = default;
    virtual bool Querformat() = 0;
    virtual bool Aufloesung(int& x, int& y) = 0;
    // Printable area, device units.
    virtual bool Seitengroesse(int32_t& breite, int32_t& hoehe) = 0;
    // Distance of the printable area from the paper's top left corner.
    virtual bool Druckversatz(int32_t& x, int32_t& y) = 0;
    // Shifts the origin of the printer's surfaces (job and measuring).
    virtual void UrsprungVerschieben(int32_t x, int32_t y) = 0;
    // A printout: the jobs of one print command (the copies printed from
    // the preview, or the one job of a report printed at once). A printer
    // that prints into a file asks for the file here, once per printout,
    // and the copies follow one another in it; false: the user cancelled,
    // nothing is printed. dokument names what is printed (Windows-1252).
    virtual bool AusdruckBeginnen(const std::string& /*dokument*/) { return true; }
    virtual void AusdruckBeenden() {}
    virtual bool JobBeginnen(const std::string& titel) = 0;
    virtual Zeichenflaeche* JobFlaeche() = 0;
    virtual bool NeuesBlatt() = 0;
    virtual void JobBeenden() = 0;
    virtual void JobAbbrechen() = 0;
    // The printer's surface outside a job, for measuring texts; may be null.
    virtual Zeichenflaeche* Messflaeche() = 0;
};

// The file of the command journal: one line per command, ended by CR LF.
class Befehlsjournal {
public:
    virtual ~Befehlsjournal() = default;
    // A new, empty file with a unique name, open for writing.
    virtual bool Anlegen() = 0;
    virtual std::string Name() const = 0;
    virtual bool Schreiben(const std::string& zeile) = 0;
    // Bytes written so far (the offset of the next line).
    virtual int64_t Groesse() const = 0;
    // Reading from offset stelle on.
    virtual bool LesenAb(int64_t stelle) = 0;
    // The next line without its line end, cut to 255 characters; false at
    // the end of the file.
    virtual bool ZeileLesen(std::string& zeile) = 0;
    // Closes and deletes the file.
    virtual void Loeschen() = 0;
};
