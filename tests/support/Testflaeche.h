// Surfaces with fixed metrics for the composer tests: every character is
// breiteJeZeichen device units wide, every text hoehe high. Each drawing
// call is noted as a line of text, so that a test compares what was drawn;
// with zustandNotieren each drawing call carries the font, pen and origin
// it was drawn with, and a printer's sheets are marked.
#pragma once

#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printing/Zeichenflaeche.h"

// Stands in for the drawing surface, the printer and the command journal, keeping what they are
// told in memory as text. Testdrucker owns two surfaces: code under test draws on the one from
// JobFlaeche and measures on the one from Messflaeche, and each keeps its own call list beside the
// printer's list of job calls. The printer also writes into its job surface, passing on the origin
// and the sheet marks. Speicherjournal is independent of both and works on a vector that its
// creator supplies.
class Testflaeche final : public Zeichenflaeche {
public:
    int aufloesungX = 300, aufloesungY = 300;
    int32_t breite = 2480, hoehe = 3508;
    int32_t breiteJeZeichen = 10, texthoehe = 20;
    int32_t x = 0, y = 0;
    QStringList aufrufe;
    std::vector<tRechteck> boxen;  // boxes of TextImRechteck, in order
    tSchrift schrift;
    int ppi = 0;
    tStift stift;
    bool zustandNotieren = false;
    QString ursprung;  // origin of a printer's surface, set by Testdrucker

    static QString r(const tRechteck& b)
    {
        return QStringLiteral("%1,%2,%3,%4").arg(b.Links).arg(b.Oben).arg(b.Rechts).arg(b.Unten);
    }
    static QString q(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

    // A drawing call, with the state it draws with when that is noted.
    void notieren(const QString& aufruf)
    {
        // Without the state, the line is the bare call, so tests that compare only geometry and
        // text do not depend on fonts or pens.
        if (!zustandNotieren) {
            aufrufe << aufruf;
            return;
        }
        // Letters appear in the fixed order B, I, U, D: a bold and underlined font gives "BU", a
        // plain one an empty string between two commas.
        QString stil = QString::fromLatin1(schrift.Fett ? "B" : "") + (schrift.Kursiv ? "I" : "") +
            (schrift.Unterstrichen ? "U" : "") + (schrift.Durchgestrichen ? "D" : "");
        QString z = QStringLiteral("%1 | Schrift %2,%3,%4,%5 @%6 | Stift %7,%8,%9")
                        .arg(aufruf, q(schrift.Name), stil)
                        .arg(schrift.Groesse)
                        .arg(schrift.Farbe)
                        .arg(ppi)
                        .arg(stift.Farbe)
                        .arg(stift.Stil)
                        .arg(stift.Breite);
        // Empty until UrsprungVerschieben has run, so calls before the first shift carry no
        // origin.
        if (!ursprung.isEmpty())
            z += QStringLiteral(" | Ursprung ") + ursprung;
        aufrufe << z;
    }

    int AufloesungX() const override { return aufloesungX; }
    int AufloesungY() const override { return aufloesungY; }
    int32_t Breite() const override { return breite; }
    int32_t Hoehe() const override { return hoehe; }
    void StiftPosition(int32_t& px, int32_t& py) const override
    {
        px = x;
        py = y;
    }
    void BewegeZu(int32_t px, int32_t py) override
    {
        x = px;
        y = py;
    }
    void LinieZu(int32_t px, int32_t py) override
    {
        // Noted before the position moves, because the line starts at the old one: BewegeZu(10,
        // 20) and LinieZu(110, 20) give "Linie 10,20-110,20" and leave the pen at 110,20.
        notieren(QStringLiteral("Linie %1,%2-%3,%4").arg(x).arg(y).arg(px).arg(py));
        x = px;
        y = py;
    }
    void TextAus(int32_t px, int32_t py, const std::string& s) override
    {
        notieren(QStringLiteral("TextAus %1,%2: %3").arg(px).arg(py).arg(q(s)));
        // The position ends behind the text: five characters at x 100 leave x at 150 with the
        // default width. TextImRechteck leaves the position alone.
        x = px + TextBreite(s);
        y = py;
    }
    void TextImRechteck(const tRechteck& b, int32_t px, int32_t py, const std::string& s) override
    {
        notieren(QStringLiteral("Text %1 @%2,%3: %4").arg(r(b)).arg(px).arg(py).arg(q(s)));
        boxen.push_back(b);
    }
    // Counts bytes, which equals characters because the strings hold one byte per character, as
    // q() reads them: "B\xfcro" is 40 wide.
    int32_t TextBreite(const std::string& s) override { return int32_t(s.size()) * breiteJeZeichen; }
    int32_t TextHoehe(const std::string&) override { return texthoehe; }
    void Ellipse(const tRechteck& b) override { notieren("Ellipse " + r(b)); }
    void Rechteck(const tRechteck& b) override { notieren("Rechteck " + r(b)); }
    // Goes straight into the list, so it carries no state even with zustandNotieren.
    void Leeren() override { aufrufe << QStringLiteral("Leeren"); }
    bool Bild(const tRechteck& b, const std::string& datei) override
    {
        // Only this name counts as an existing picture. For others nothing is noted and the caller
        // gets false.
        if (datei != "vorhanden.png")
            return false;
        notieren("Bild " + r(b) + " " + q(datei));
        return true;
    }
    void SchriftSetzen(const tSchrift& s, int p) override
    {
        // A font change leaves no line of its own; it shows only in the state of later drawing
        // calls.
        schrift = s;
        ppi = p;
    }
    void StiftSetzen(const tStift& s) override
    {
        // Compared before the new pen is stored, so setting the same pen twice gives one line at
        // most, and a first pen equal to the default gives none.
        if (s.Farbe != stift.Farbe || s.Stil != stift.Stil || s.Breite != stift.Breite)
            aufrufe << QStringLiteral("Stift %1,%2,%3").arg(s.Farbe).arg(s.Stil).arg(s.Breite);
        stift = s;
    }
};

// A printer with fixed values; notes the job calls.
class Testdrucker final : public Druckerdienst {
public:
    // Independent of the job surface's own values: the page is 2400 by 3300 here, while job
    // reports 2480 by 3508 unless a test changes one of them.
    int aufloesung = 300;
    int32_t breite = 2400, hoehe = 3300;
    bool querformat = false;
    bool beginnenGelingt = true;
    Testflaeche job, messen;
    QStringList aufrufe;

    bool Querformat() override { return querformat; }
    bool Aufloesung(int& x, int& y) override
    {
        x = y = aufloesung;
        return true;
    }
    bool Seitengroesse(int32_t& b, int32_t& h) override
    {
        b = breite;
        h = hoehe;
        return true;
    }
    bool Druckversatz(int32_t& x, int32_t& y) override
    {
        x = y = 50;
        return true;
    }
    void UrsprungVerschieben(int32_t x, int32_t y) override
    {
        aufrufe << QStringLiteral("Ursprung %1,%2").arg(x).arg(y);
        // Replaces the former origin, it does not add to it: two shifts by 50,50 leave "50,50".
        job.ursprung = QStringLiteral("%1,%2").arg(x).arg(y);
    }
    bool JobBeginnen(const std::string& titel) override
    {
        aufrufe << "Beginnen " + QString::fromStdString(titel);
        // The attempt is in the list even when the job is refused.
        return beginnenGelingt;
    }
    Zeichenflaeche* JobFlaeche() override { return &job; }
    bool NeuesBlatt() override
    {
        aufrufe << QStringLiteral("Blatt");
        // The mark stands between the drawing calls of the two sheets, so that one list shows
        // which sheet a call belongs to.
        if (job.zustandNotieren)
            job.aufrufe << QStringLiteral("Blatt");
        return true;
    }
    void JobBeenden() override { aufrufe << QStringLiteral("Ende"); }
    void JobAbbrechen() override { aufrufe << QStringLiteral("Abbruch"); }
    Zeichenflaeche* Messflaeche() override { return &messen; }
};

// A journal in memory (same offsets as the file: every line ends in CR LF).
class Speicherjournal final : public Befehlsjournal {
public:
    // Not owned: the vector must outlive the journal.
    std::vector<std::string>* zeilen;
    explicit Speicherjournal(std::vector<std::string>* z) : zeilen(z) {}
    bool Anlegen() override
    {
        zeilen->clear();
        return true;
    }
    std::string Name() const override { return "speicher"; }
    bool Schreiben(const std::string& z) override
    {
        zeilen->push_back(z);
        // "abc" counts 5 bytes: three characters and the line end, which is not stored in the
        // vector.
        groesse += int64_t(z.size()) + 2;
        return true;
    }
    int64_t Groesse() const override { return groesse; }
    bool LesenAb(int64_t stelle) override
    {
        naechste = 0;
        // Stops at the first line that begins at or after stelle. With "abc" and "de", 0 finds the
        // first line and 5 the second; 6 lies inside the second and leads to the end.
        for (int64_t s = 0; naechste < zeilen->size() && s < stelle; ++naechste)
            s += int64_t((*zeilen)[naechste].size()) + 2;
        return true;
    }
    bool ZeileLesen(std::string& z) override
    {
        if (naechste >= zeilen->size())
            return false;
        // A longer line is cut to 255 characters and its rest is skipped; the offsets still count
        // the full length.
        z = (*zeilen)[naechste++].substr(0, 255);
        return true;
    }
    // Keeps the lines, so a test can still read them after the journal was deleted.
    void Loeschen() override {}

private:
    int64_t groesse = 0;
    std::size_t naechste = 0;
};
