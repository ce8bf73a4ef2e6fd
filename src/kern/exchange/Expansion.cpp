/*
 * Expands an SZDD file by lending libmspack a set of file functions that work on the caller's two
 * streams instead of on real files. SzddExpandieren wraps each stream in a tMsDatei, passes its
 * address where the library expects a file name, and lets the library call back for reading,
 * seeking and writing. The callbacks can only answer with -1, so they also set flags in the
 * tMsDatei, from which the result and its message are chosen at the end.
 */
#include "exchange/Expansion.h"

#include <mspack.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One file of libmspack's: libmspack names files by text; the text handed
// to it is the address of one of these.
struct tMsDatei {
    tDatenstrom* strom = nullptr;
    int64_t grenze = -1;  // writes beyond it are refused (-1: none)
    // Counts the bytes accepted, including those still waiting in block.
    int64_t geschrieben = 0;
    bool lesefehler = false, schreibfehler = false, zuLang = false;
    // What was written and not yet handed to the stream: the decoder
    // writes one byte at a time.
    std::vector<uint8_t> block;

    // Hands the collected bytes to the stream. A write failure is permanent: later calls return
    // false without trying the stream again.
    bool leeren()
    {
        if (block.empty() || schreibfehler)
            return !schreibfehler;
        if (!strom->Schreiben(block.data(), block.size()))
            schreibfehler = true;
        block.clear();
        return !schreibfehler;
    }
};

constexpr size_t blockGroesse = size_t(1) << 16;

tMsDatei* datei(mspack_file* f) { return reinterpret_cast<tMsDatei*>(f); }

mspack_file* msOeffnen(mspack_system*, const char* name, int)
{
    // The name is the address of a tMsDatei and comes back as the file handle; the open mode is
    // ignored. Nothing is allocated, so closing has nothing to do.
    return reinterpret_cast<mspack_file*>(const_cast<char*>(name));
}

void msSchliessen(mspack_file*) {}

int msLesen(mspack_file* f, void* puffer, int n)
{
    const int64_t r = datei(f)->strom->Lesen(puffer, size_t(n));
    // Remembered because the library's own result may not tell an unreadable source from a damaged
    // one.
    if (r < 0)
        datei(f)->lesefehler = true;
    return int(r);
}

int msSchreiben(mspack_file* f, void* puffer, int n)
{
    tMsDatei* d = datei(f);
    // Checked before anything is stored: with a limit of 100 and 98 bytes written, a block of 3 is
    // refused whole.
    if (d->grenze >= 0 && d->geschrieben + n > d->grenze) {
        d->zuLang = true;
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(puffer);
    d->block.insert(d->block.end(), p, p + n);
    if (d->block.size() >= blockGroesse && !d->leeren())
        return -1;
    d->geschrieben += n;
    return n;
}

int msSpringen(mspack_file* f, off_t stelle, int art)
{
    tDatenstrom* s = datei(f)->strom;
    if (art == MSPACK_SYS_SEEK_CUR)
        stelle += s->Stelle();
    else if (art != MSPACK_SYS_SEEK_START)
        return -1;
    return s->Springen(stelle) ? 0 : -1;
}

off_t msStelle(mspack_file* f) { return off_t(datei(f)->strom->Stelle()); }

void msMeldung(mspack_file*, const char*, ...) {}
void* msHolen(mspack_system*, size_t n) { return std::malloc(n); }
void msFreigeben(void* p) { std::free(p); }
// The library passes the source first, the reverse of memmove.
void msKopieren(void* von, void* nach, size_t n) { std::memmove(nach, von, n); }

mspack_system msSystem = {msOeffnen, msSchliessen, msLesen,     msSchreiben, msSpringen, msStelle,
                          msMeldung, msHolen,      msFreigeben, msKopieren,  nullptr};

}  // namespace

bool IstSzdd(const uint8_t* anfang, size_t n)
{
    // The length is tested first, so a file shorter than the mark is never read past its end.
    return n >= sizeof SzddKennung && std::memcmp(anfang, SzddKennung, sizeof SzddKennung) == 0;
}

tExpansion SzddExpandieren(tDatenstrom& quelle, tDatenstrom& ziel, int64_t hoechstens)
{
    tExpansion e;
    tMsDatei ein, aus;
    ein.strom = &quelle;
    aus.strom = &ziel;
    if (!quelle.Springen(0)) {
        e.Ergebnis = tExpansion::Lesefehler;
        e.Grund = "Die Datei kann nicht gelesen werden.";
        return e;
    }
    msszdd_decompressor* d = mspack_create_szdd_decompressor(&msSystem);
    if (!d) {
        e.Ergebnis = tExpansion::Lesefehler;
        e.Grund = "Die komprimierte Datei kann nicht entpackt werden (kein Speicher).";
        return e;
    }
    msszddd_header* kopf = d->open(d, reinterpret_cast<const char*>(&ein));
    if (!kopf) {
        // The library gives no header in either case; the flag decides whether reading failed or
        // the content is bad.
        e.Ergebnis = ein.lesefehler ? tExpansion::Lesefehler : tExpansion::Beschaedigt;
        e.Grund = ein.lesefehler ? "Die Datei kann nicht gelesen werden."
                                 : "Die komprimierte Datei ist beschädigt: Ihr Kopf ist unvollständig oder "
                                   "nennt eine unbekannte Kompression.";
        mspack_destroy_szdd_decompressor(d);
        return e;
    }
    const int64_t laenge = int64_t(kopf->length);
    if (laenge > hoechstens) {
        e.Ergebnis = tExpansion::Beschaedigt;
        e.Grund = "Die komprimierte Datei ist beschädigt: Ihr Kopf nennt " + std::to_string(laenge) +
            " Bytes, mehr als die " + std::to_string(hoechstens) + " Bytes, die sie haben kann.";
        // The header belongs to the decompressor and must be closed before that is destroyed.
        d->close(d, kopf);
        mspack_destroy_szdd_decompressor(d);
        return e;
    }
    // From here msSchreiben refuses any byte beyond the announced length; an announced 0 allows
    // none.
    aus.grenze = laenge;
    aus.block.reserve(blockGroesse);
    int r = d->extract(d, kopf, reinterpret_cast<const char*>(&aus));
    // The last partial block is still in memory, so it is flushed even after a failed extraction.
    // An earlier error code is kept.
    if (!aus.leeren() && r == MSPACK_ERR_OK)
        r = MSPACK_ERR_WRITE;
    d->close(d, kopf);
    mspack_destroy_szdd_decompressor(d);
    e.Laenge = aus.geschrieben;
    // The order matters: a refused write and a failed one both reach the library as -1, so the
    // flags are asked before its general error code.
    if (ein.lesefehler || (r != MSPACK_ERR_OK && r == MSPACK_ERR_READ)) {
        e.Ergebnis = tExpansion::Lesefehler;
        e.Grund = "Die Datei kann nicht gelesen werden.";
    } else if (aus.schreibfehler) {
        e.Ergebnis = tExpansion::Schreibfehler;
        e.Grund = "Die Zieldatei kann nicht geschrieben werden.";
    } else if (aus.zuLang || r != MSPACK_ERR_OK) {
        e.Ergebnis = tExpansion::Beschaedigt;
        e.Grund = "Die komprimierte Datei ist beschädigt: Sie enthält mehr Daten als ihr Kopf angibt (" +
            std::to_string(laenge) + " Bytes).";
    } else if (aus.geschrieben != laenge) {
        // The decoder ended without an error but too early, for instance 640 bytes where the
        // header announced 1000.
        e.Ergebnis = tExpansion::Unvollstaendig;
        e.Grund = "Die komprimierte Datei ist unvollständig: Sie ergibt " + std::to_string(aus.geschrieben) +
            " statt " + std::to_string(laenge) + " Bytes.";
    }
    return e;
}
