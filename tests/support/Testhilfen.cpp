#include "Testhilfen.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>

SkriptBoxen::SkriptBoxen() : vorher(BoxenSetzen(this)) {}
SkriptBoxen::~SkriptBoxen() { BoxenSetzen(vorher); }

void SkriptBoxen::Fehler(const std::string& text) { gezeigt.push_back("Fehler: " + text); }
void SkriptBoxen::Hinweis(const std::string& text) { gezeigt.push_back("Hinweis: " + text); }

bool SkriptBoxen::antworte(const std::string& art, const std::string& text)
{
    gezeigt.push_back(art + ": " + text);
    if (antworten.empty()) {
        ++ohneAntwort;
        return false;
    }
    bool a = antworten.front();
    antworten.pop_front();
    return a;
}

bool SkriptBoxen::FrageJaNein(const std::string& text) { return antworte("JaNein", text); }
bool SkriptBoxen::FrageOkAbbruch(const std::string& text) { return antworte("OkAbbruch", text); }

std::string SkriptBoxen::Eingabe(const std::string& titel, const std::string& frage, const std::string& vorgabe)
{
    gezeigt.push_back("Eingabe: " + titel + " | " + frage + " | " + vorgabe);
    if (eingaben.empty()) {
        ++ohneAntwort;
        return vorgabe;
    }
    std::string e = eingaben.front();
    eingaben.pop_front();
    return e;
}

QString SkriptBoxen::Protokoll() const
{
    QStringList l;
    for (const auto& s : gezeigt)
        l << QString::fromStdString(s);
    return l.join(QLatin1Char('\n'));
}

QString SkriptDateiwahl::naechster(const QString& art, const QString& titel, const QString& filter,
                                   const QString& endung)
{
    aufrufe << QStringLiteral("%1: %2 | %3 | %4").arg(art, titel, filter, endung);
    if (namen.empty())
        return {};
    QString n = namen.front();
    namen.pop_front();
    return n;
}

QString SkriptDateiwahl::Oeffnen(QWidget*, const QString& titel, const QString& filter, const QString& endung)
{
    return naechster(QStringLiteral("Oeffnen"), titel, filter, endung);
}

QString SkriptDateiwahl::Speichern(QWidget*, const QString& titel, const QString& filter, const QString& endung)
{
    return naechster(QStringLiteral("Speichern"), titel, filter, endung);
}

Systemaufrufe* Systemaufrufe::aktiv = nullptr;

Systemaufrufe::Systemaufrufe()
{
    aktiv = this;
    dmsSys.pread = [](int fd, void* b, size_t n, off_t s) -> ssize_t {
        Systemaufrufe* a = aktiv;
        ++a->preads;
        if ((a->preadFehlerAb && a->preads >= a->preadFehlerAb) || a->preads == a->preadFehlerBei) {
            a->fehlerAusgeloest = true;
            errno = EIO;
            return -1;
        }
        ssize_t r = DmsSystemStandard().pread(fd, b, n, s);
        if (r > 0)
            a->gelesen += r;
        return r;
    };
    dmsSys.pwrite = [](int fd, const void* b, size_t n, off_t s) -> ssize_t {
        Systemaufrufe* a = aktiv;
        ++a->pwrites;
        // The counter that the failure looks at: every pwrite, or only
        // those to the chosen descriptor.
        const bool gezaehlt = a->pwriteFehlerNurFd < 0 || fd == a->pwriteFehlerNurFd;
        if (a->pwriteFehlerNurFd >= 0 && gezaehlt)
            ++a->pwritesFd;
        const int64_t zaehler = a->pwriteFehlerNurFd < 0 ? a->pwrites : a->pwritesFd;
        if (a->pwriteFehlerBei && gezaehlt && zaehler == a->pwriteFehlerBei) {
            a->fehlerAusgeloest = true;
            if (a->pwriteTeil > 0 && size_t(a->pwriteTeil) < n) {
                // A short write: part of the data lands, then the disk is full.
                DmsSystemStandard().pwrite(fd, b, size_t(a->pwriteTeil), s);
                a->pwriteFehlerBei = zaehler + 1;  // the retry fails
                return a->pwriteTeil;
            }
            errno = ENOSPC;
            return -1;
        }
        ssize_t r = DmsSystemStandard().pwrite(fd, b, n, s);
        if (r > 0)
            a->geschrieben += r;
        return r;
    };
    dmsSys.open = [](const char* pfad, int flags, mode_t modus) {
        if (!aktiv->openVerweigert.empty() && aktiv->openVerweigert == pfad) {
            errno = EACCES;
            return -1;
        }
        return DmsSystemStandard().open(pfad, flags, modus);
    };
    dmsSys.close = [](int fd) {
        int r = DmsSystemStandard().close(fd);
        if (aktiv->closeFehler) {
            errno = EIO;
            return -1;
        }
        return r;
    };
    dmsSys.fstat = [](int fd, struct stat* st) {
        ++aktiv->fstats;
        return DmsSystemStandard().fstat(fd, st);
    };
    dmsSys.ftruncate = [](int fd, off_t l) {
        ++aktiv->truncates;
        return DmsSystemStandard().ftruncate(fd, l);
    };
}

Systemaufrufe::~Systemaufrufe()
{
    dmsSys = DmsSystemStandard();
    aktiv = nullptr;
}

void Systemaufrufe::zuruecksetzen()
{
    preads = pwrites = fstats = truncates = gelesen = geschrieben = 0;
    pwriteFehlerBei = 0;
    pwriteFehlerNurFd = -1;
    pwritesFd = 0;
    pwriteTeil = -1;
    preadFehlerAb = 0;
    preadFehlerBei = 0;
    fehlerAusgeloest = false;
}

Testordner::Testordner() { QVERIFY2(dir.isValid(), "kein temporärer Ordner"); }
QString Testordner::pfad(const QString& name) const { return dir.filePath(name); }
std::string Testordner::datei(const std::string& name) const
{
    return dir.filePath(QString::fromStdString(name)).toStdString();
}

std::vector<uint8_t> DateiLesen(const std::string& pfad)
{
    if (!QFileInfo(QString::fromStdString(pfad)).isFile())
        return {};
    std::ifstream f(pfad, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void DateiSchreiben(const std::string& pfad, const std::vector<uint8_t>& inhalt)
{
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(inhalt.data()), std::streamsize(inhalt.size()));
}

Bytes& Bytes::text(size_t off, const std::string& s)
{
    std::memcpy(b.data() + off, s.data(), s.size());
    return *this;
}

Bytes& Bytes::i16(size_t off, int16_t v)
{
    auto u = uint16_t(v);
    b[off] = uint8_t(u & 0xFF);
    b[off + 1] = uint8_t(u >> 8);
    return *this;
}

Bytes& Bytes::i32(size_t off, int32_t v)
{
    auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b[off + size_t(i)] = uint8_t((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::f64(size_t off, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[off + size_t(i)] = uint8_t((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::byte(size_t off, uint8_t v)
{
    b[off] = v;
    return *this;
}

std::string KundeBauen(const Testordner& o, const std::string& name, const TestKunde& k)
{
    const std::string basis = o.datei(name);
    Bytes kopf(240);
    kopf.i16(2, 3).text(4, k.name).f64(74, k.eroeffnung).f64(90, k.eroeffnung);
    kopf.i32(122, int32_t(k.buchungen.size()));
    int32_t hoechste = 0;
    for (const auto& b : k.buchungen)
        hoechste = std::max(hoechste, b.nummer);
    kopf.i32(114, hoechste);
    DateiSchreiben(basis + ".MA", kopf.b);

    std::map<std::string, std::vector<uint8_t>> saetze;
    Bytes sammel(192);
    sammel.byte(0, '0').i16(13, 3).byte(15, '7').byte(16, '1').text(26, "Sammelkonto").f64(102, k.sammelsaldo);
    saetze["0"] = sammel.b;
    for (const auto& t : k.konten) {
        Bytes r(192);
        r.byte(0, uint8_t(t.art)).text(1, t.nummer).i16(13, 3).byte(15, uint8_t(t.kategorie)).byte(16, uint8_t(t.typ));
        r.text(17, t.synonym).text(26, t.name1).text(52, t.name2);
        r.f64(94, t.bestand).f64(102, t.saldo).f64(110, t.vorjahr).i32(154, t.buchungen);
        saetze[std::string(1, t.art) + t.nummer] = r.b;
    }
    for (const auto& m : k.mwst) {
        Bytes r(192);
        r.byte(0, 'M').text(1, m.code).i16(13, 3).byte(15, uint8_t(m.typ)).byte(16, ' ');
        r.text(26, m.name).text(52, m.konto).f64(94, m.satz);
        saetze["M" + m.code] = r.b;
    }
    std::vector<uint8_t> kt;
    for (const auto& [schluessel, satz] : saetze)
        kt.insert(kt.end(), satz.begin(), satz.end());
    DateiSchreiben(basis + ".KT", kt);

    std::vector<uint8_t> jo;
    for (const auto& b : k.buchungen) {
        Bytes r(172);
        r.text(0, b.datum).i16(12, 3).i16(14, b.flag).i32(16, b.nummer).text(28, b.soll).text(39, b.haben);
        r.f64(59, b.betrag).text(102, b.mwst).text(117, b.text);
        jo.insert(jo.end(), r.b.begin(), r.b.end());
    }
    DateiSchreiben(basis + ".JO", jo);
    return basis + ".MA";
}

std::map<std::string, KontoStand> KontenLesen(const std::string& ktDatei)
{
    std::map<std::string, KontoStand> m;
    auto b = DateiLesen(ktDatei);
    for (size_t i = 0; i + 192 <= b.size(); i += 192) {
        const uint8_t* r = b.data() + i;
        KontoStand k;
        double d;
        std::memcpy(&d, r + 102, 8);
        k.saldo = d;
        std::memcpy(&d, r + 94, 8);
        k.bestand = d;
        std::memcpy(&k.buchungen, r + 154, 4);
        k.kategorie = char(r[15]);
        k.typ = char(r[16]);
        k.name = std::string(reinterpret_cast<const char*>(r + 26));
        m[std::string(reinterpret_cast<const char*>(r))] = k;
    }
    return m;
}

void tippen(QLineEdit* feld, const QString& text)
{
    feld->setFocus();
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Backspace);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(feld, c.toLatin1());
        } else {
            QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(feld, &druck);
        }
    }
}

void klicken(QAbstractButton* b)
{
    const QPoint punkt = qobject_cast<QRadioButton*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, punkt);
}

void zeileKlicken(QListWidget* l, int i)
{
    QListWidgetItem* item = l->item(i);
    l->scrollToItem(item);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(item).center());
}
