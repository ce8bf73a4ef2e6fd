// The platform of the composer for fuzzing, without Qt: a surface with
// fixed text metrics that notes what it draws and checks what it is given,
// a printer with fixed values, and a command journal in memory.
//
// The surface holds the composer to its range: every position and edge it
// receives lies within MaxGeraetestelle of the origin (Befehle.h), as the
// surfaces of the program rely on. Texts are as wide and high as a font of
// their size would be, in whole device units, grown as the Qt surface lets
// a font grow (at most 8192 pixels).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "printing/Befehle.h"
#include "printing/Zeichenflaeche.h"

class Fuzzflaeche final : public Zeichenflaeche {
public:
    Fuzzflaeche(const char* name, int aufloesung, int32_t breite, int32_t hoehe)
        : name_(name), aufloesung_(aufloesung), breite_(breite), hoehe_(hoehe)
    {
    }

    // Every drawing call, as a line, while notieren is set.
    bool notieren = false;
    std::vector<std::string> aufrufe;

    int AufloesungX() const override { return aufloesung_; }
    int AufloesungY() const override { return aufloesung_; }
    int32_t Breite() const override { return breite_; }
    int32_t Hoehe() const override { return hoehe_; }

    void StiftPosition(int32_t& px, int32_t& py) const override
    {
        px = x_;
        py = y_;
    }
    void BewegeZu(int32_t px, int32_t py) override
    {
        stelle("BewegeZu", px, py);
        x_ = px;
        y_ = py;
    }
    void LinieZu(int32_t px, int32_t py) override
    {
        stelle("LinieZu", px, py);
        notiere("Linie " + zahlen({x_, y_, px, py}));
        x_ = px;
        y_ = py;
    }
    void TextAus(int32_t px, int32_t py, const std::string& s) override
    {
        stelle("TextAus", px, py);
        notiere("TextAus " + zahlen({px, py}) + ": " + s);
        // As the Qt surface: the pen moves to the end, kept on the range.
        x_ = Geraetestelle(int64_t(px) + TextBreite(s));
        y_ = py;
    }
    void TextImRechteck(const tRechteck& box, int32_t px, int32_t py, const std::string& s) override
    {
        rechteck("TextImRechteck", box);
        stelle("TextImRechteck", px, py);
        notiere("Text " + zahlen({box.Links, box.Oben, box.Rechts, box.Unten, px, py}) + ": " + s);
    }
    int32_t TextBreite(const std::string& s) override { return int32_t(s.size()) * zeichenbreite_; }
    int32_t TextHoehe(const std::string&) override { return texthoehe_; }
    void Ellipse(const tRechteck& r) override
    {
        rechteck("Ellipse", r);
        notiere("Ellipse " + zahlen({r.Links, r.Oben, r.Rechts, r.Unten}));
    }
    void Rechteck(const tRechteck& r) override
    {
        rechteck("Rechteck", r);
        notiere("Rechteck " + zahlen({r.Links, r.Oben, r.Rechts, r.Unten}));
    }
    void Leeren() override { notiere("Leeren"); }
    bool Bild(const tRechteck& r, const std::string& datei) override
    {
        rechteck("Bild", r);
        // No file is read: one name stands for a picture that exists.
        if (datei != "vorhanden.png")
            return false;
        notiere("Bild " + zahlen({r.Links, r.Oben, r.Rechts, r.Unten}));
        return true;
    }
    void SchriftSetzen(const tSchrift& s, int ppi) override
    {
        const double pixel = std::clamp(std::round(double(s.Groesse) * ppi / 72.0), 1.0, 8192.0);
        texthoehe_ = int32_t(pixel + pixel / 8);
        zeichenbreite_ = std::max(1, int32_t(pixel / 2));
        notiere("Schrift " + s.Name + " " +
                zahlen({s.Groesse, ppi, s.Farbe, s.Fett, s.Kursiv, s.Unterstrichen, s.Durchgestrichen}));
    }
    void StiftSetzen(const tStift& s) override { notiere("Stift " + zahlen({s.Farbe, s.Stil, s.Breite})); }

private:
    void notiere(const std::string& z)
    {
        if (notieren)
            aufrufe.push_back(z);
    }
    static std::string zahlen(std::initializer_list<int64_t> werte)
    {
        std::string s;
        for (int64_t w : werte)
            s += (s.empty() ? "" : ",") + std::to_string(w);
        return s;
    }
    void stelle(const char* aufruf, int64_t px, int64_t py) const
    {
        if (std::llabs(px) > MaxGeraetestelle || std::llabs(py) > MaxGeraetestelle) {
            std::fprintf(stderr, "%s: %s(%lld, %lld) außerhalb von ±%d\n", name_, aufruf, (long long)px, (long long)py,
                         MaxGeraetestelle);
            std::abort();
        }
    }
    void rechteck(const char* aufruf, const tRechteck& r) const
    {
        stelle(aufruf, r.Links, r.Oben);
        stelle(aufruf, r.Rechts, r.Unten);
    }

    const char* name_;
    int aufloesung_;
    int32_t breite_, hoehe_;
    int32_t x_ = 0, y_ = 0;
    int32_t texthoehe_ = 20, zeichenbreite_ = 10;
};

// An A4 printer at 300 dpi; every job starts.
class Fuzzdrucker final : public Druckerdienst {
public:
    Fuzzflaeche job{"Druckauftrag", 300, 2400, 3300};
    Fuzzflaeche messen{"Messfläche", 300, 2400, 3300};
    int blaetter = 0;

    bool Querformat() override { return false; }
    bool Aufloesung(int& x, int& y) override
    {
        x = y = 300;
        return true;
    }
    bool Seitengroesse(int32_t& b, int32_t& h) override
    {
        b = 2400;
        h = 3300;
        return true;
    }
    bool Druckversatz(int32_t& x, int32_t& y) override
    {
        x = y = 50;
        return true;
    }
    void UrsprungVerschieben(int32_t x, int32_t y) override
    {
        if (std::llabs(int64_t(x)) > MaxGeraetestelle || std::llabs(int64_t(y)) > MaxGeraetestelle) {
            std::fprintf(stderr, "Drucker: Ursprung (%d, %d) außerhalb von ±%d\n", x, y, MaxGeraetestelle);
            std::abort();
        }
    }
    bool JobBeginnen(const std::string&) override { return true; }
    Zeichenflaeche* JobFlaeche() override { return &job; }
    bool NeuesBlatt() override
    {
        ++blaetter;
        return true;
    }
    void JobBeenden() override {}
    void JobAbbrechen() override {}
    Zeichenflaeche* Messflaeche() override { return &messen; }
};

// The command journal in memory, with the offsets of the file (every line
// ends in CR LF) and its lines read back cut to 255 characters.
class Fuzzjournal final : public Befehlsjournal {
public:
    bool Anlegen() override
    {
        zeilen_.clear();
        stellen_.clear();
        groesse_ = 0;
        return true;
    }
    std::string Name() const override { return "speicher"; }
    bool Schreiben(const std::string& z) override
    {
        stellen_.push_back(groesse_);
        zeilen_.push_back(z);
        groesse_ += int64_t(z.size()) + 2;
        return true;
    }
    int64_t Groesse() const override { return groesse_; }
    bool LesenAb(int64_t stelle) override
    {
        naechste_ = size_t(std::lower_bound(stellen_.begin(), stellen_.end(), stelle) - stellen_.begin());
        return true;
    }
    bool ZeileLesen(std::string& z) override
    {
        if (naechste_ >= zeilen_.size())
            return false;
        z = zeilen_[naechste_++].substr(0, MaxBefehlslaenge);
        return true;
    }
    void Loeschen() override { Anlegen(); }

private:
    std::vector<std::string> zeilen_;
    std::vector<int64_t> stellen_;
    int64_t groesse_ = 0;
    size_t naechste_ = 0;
};
