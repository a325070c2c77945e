/*
 * Stores a result set as two parallel arrays, one kind byte and one 64-bit cell per value, row
 * after row, plus an arena of text bytes. Numbers, booleans and dates that fit go straight into
 * the cell. Texts and out-of-range dates go into the arena, and the cell keeps their offset and
 * length. Each array is a Bloque that grows on the heap while small and moves into an anonymous
 * mapping at kUmbralMapa, after which mremap grows it. Changing or removing values rewrites only
 * cells; arena bytes once written stay until the result is freed or emptied.
 */
#include "db/ado/ResultadoConsulta.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

namespace holdara {

namespace {

// A text cell holds the text's place in the arena (40 bits) and its length (24
// bits); a text of kLargoEnArena bytes or more keeps its length in the arena,
// in 8 bytes in front of it.
constexpr uint64_t kLargoEnArena = 0xFFFFFF;
// The offset has 40 bits, so the arena holds at most 2^40 bytes.
constexpr uint64_t kMaximoInicio = uint64_t{1} << 40;
// Kind byte of a date whose parts do not fit the packed cell (kept whole in the arena).
constexpr uint8_t kFechaEnArena = 8;
// From this size on a block is a mapping of its own. Below it a result is
// small enough that the heap serves it best (a mapping per block would cost
// system calls and map entries for every one-row look-up); the one copy into
// the mapping moves at most this many bytes.
constexpr size_t kUmbralMapa = ResultadoConsulta::kBytesEnMonton;
// A mapping reserves at least this much address space: pages count only once
// written, so a load grows into it without remapping at all.
constexpr size_t kMapaMinimo = size_t{4} << 20;

bool EnRango(int v, int minimo, int maximo) { return v >= minimo && v <= maximo; }

bool FechaCabe(const FechaHora& f) {
    // The parts must fit a signed 16-bit year and one byte each; a year of -40000 or a 300th
    // minute sends the date to the arena.
    return EnRango(f.Anio, -32768, 32767) && EnRango(f.Mes, 0, 255) && EnRango(f.Dia, 0, 255) &&
           EnRango(f.Hora, 0, 255) && EnRango(f.Minuto, 0, 255) && EnRango(f.Segundo, 0, 255);
}

uint64_t EmpacarFecha(const FechaHora& f) {
    // Year in bits 40–55, month 32–39, day 24–31, hour 16–23, minute 8–15, second 0–7.
    return (uint64_t{static_cast<uint16_t>(f.Anio)} << 40) | (uint64_t{static_cast<uint8_t>(f.Mes)} << 32) |
           (uint64_t{static_cast<uint8_t>(f.Dia)} << 24) | (uint64_t{static_cast<uint8_t>(f.Hora)} << 16) |
           (uint64_t{static_cast<uint8_t>(f.Minuto)} << 8) | uint64_t{static_cast<uint8_t>(f.Segundo)};
}

FechaHora DesempacarFecha(uint64_t b) {
    FechaHora f;
    // Read back through int16_t so negative years keep their sign: -1 packs as 0xFFFF and returns
    // -1.
    f.Anio = static_cast<int16_t>(static_cast<uint16_t>(b >> 40));
    f.Mes = static_cast<uint8_t>(b >> 32);
    f.Dia = static_cast<uint8_t>(b >> 24);
    f.Hora = static_cast<uint8_t>(b >> 16);
    f.Minuto = static_cast<uint8_t>(b >> 8);
    f.Segundo = static_cast<uint8_t>(b);
    return f;
}

}  // namespace

// ---------------------------------------------------------------- blocks

template <class T>
void ResultadoConsulta::Bloque<T>::Reservar(size_t minimo) {
    // realloc, memcpy and mremap move raw bytes without constructors, hence the trait.
    static_assert(std::is_trivially_copyable_v<T>);
    if (minimo <= cap) return;
    const size_t bytes = minimo * sizeof(T);
    // Once mapped, a block stays mapped even for a small request.
    if (mapeado || bytes >= kUmbralMapa) {
        const size_t pagina = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Sizes are rounded up to whole pages, and a request under kMapaMinimo still maps
        // kMapaMinimo bytes; cap then counts whole elements of that size.
        const size_t redondo = (std::max(bytes, kMapaMinimo) + pagina - 1) / pagina * pagina;
        void* q = mapeado ? mremap(p, cap * sizeof(T), redondo, MREMAP_MAYMOVE)
                          : mmap(nullptr, redondo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (q == MAP_FAILED) throw std::bad_alloc();
        if (!mapeado) {
            // Moving from the heap to a mapping copies only the n used elements, then frees the
            // heap block.
            if (n) std::memcpy(q, p, n * sizeof(T));
            std::free(p);
            mapeado = true;
        }
        p = static_cast<T*>(q);
        cap = redondo / sizeof(T);
        return;
    }
    void* q = std::realloc(p, bytes);
    if (!q) throw std::bad_alloc();
    p = static_cast<T*>(q);
    // On the heap the capacity is exactly what was asked.
    cap = minimo;
}

template <class T>
void ResultadoConsulta::Bloque<T>::Crecer(size_t minimo) {
    // A mapping doubles its address space (unwritten pages cost nothing); a
    // heap block grows by half, and never less than a few pages.
    Reservar(std::max({minimo, mapeado ? cap * 2 : cap + cap / 2, 16384 / sizeof(T)}));
}

template <class T>
void ResultadoConsulta::Bloque<T>::Liberar() {
    if (mapeado) munmap(p, cap * sizeof(T));
    else std::free(p);
    // Left empty and unmapped, so a second Liberar or a later Reservar starts from nothing.
    p = nullptr;
    n = cap = 0;
    mapeado = false;
}

template <class T>
void ResultadoConsulta::Bloque<T>::CopiarDe(const Bloque& otro) {
    // n is zeroed first so that a move into a mapping copies none of the old contents.
    n = 0;
    Reservar(otro.n);
    if (otro.n) std::memcpy(p, otro.p, otro.n * sizeof(T));
    n = otro.n;
}

// Instantiated for the three element types the arrays use.
template struct ResultadoConsulta::Bloque<uint8_t>;
template struct ResultadoConsulta::Bloque<uint64_t>;
template struct ResultadoConsulta::Bloque<char>;

// ---------------------------------------------------------------- life

ResultadoConsulta::ResultadoConsulta(const ResultadoConsulta& otro) : Columnas(otro.Columnas) {
    clases_.CopiarDe(otro.clases_);
    celdas_.CopiarDe(otro.celdas_);
    textos_.CopiarDe(otro.textos_);
}

ResultadoConsulta& ResultadoConsulta::operator=(const ResultadoConsulta& otro) {
    if (this != &otro) {
        // Copy first, then move: if the copy throws, this result is unchanged.
        ResultadoConsulta copia(otro);
        *this = std::move(copia);
    }
    return *this;
}

ResultadoConsulta::ResultadoConsulta(ResultadoConsulta&& otro) noexcept
    : Columnas(std::move(otro.Columnas)), clases_(otro.clases_), celdas_(otro.celdas_), textos_(otro.textos_) {
    otro.Columnas.clear();
    otro.clases_ = {};
    otro.celdas_ = {};
    otro.textos_ = {};
}

ResultadoConsulta& ResultadoConsulta::operator=(ResultadoConsulta&& otro) noexcept {
    if (this != &otro) {
        // Its own storage is freed before taking the other's.
        clases_.Liberar();
        celdas_.Liberar();
        textos_.Liberar();
        Columnas = std::move(otro.Columnas);
        clases_ = otro.clases_;
        celdas_ = otro.celdas_;
        textos_ = otro.textos_;
        otro.Columnas.clear();
        otro.clases_ = {};
        otro.celdas_ = {};
        otro.textos_ = {};
    }
    return *this;
}

ResultadoConsulta::~ResultadoConsulta() {
    clases_.Liberar();
    celdas_.Liberar();
    textos_.Liberar();
}

void ResultadoConsulta::Vaciar() {
    // Only the counts reset; capacity and Columnas stay, so a reload reuses the memory.
    clases_.n = celdas_.n = textos_.n = 0;
}

size_t ResultadoConsulta::BytesReservados() const {
    // Counts capacity, not what is used.
    return clases_.cap * sizeof(uint8_t) + celdas_.cap * sizeof(uint64_t) + textos_.cap;
}

void ResultadoConsulta::Reservar(size_t valores, size_t bytesTexto) {
    clases_.Reservar(clases_.n + valores);
    celdas_.Reservar(celdas_.n + valores);
    textos_.Reservar(textos_.n + bytesTexto);
}

// ---------------------------------------------------------------- encoding

uint64_t ResultadoConsulta::GuardarTexto(std::string_view t) {
    // An empty text writes nothing and gets cell 0, which TextoIndice reads back as empty.
    if (t.empty()) return 0;
    const uint64_t inicio = textos_.n;
    // Example: a 100-byte text at offset 5000 gets (5000 << 24) | 100; a text of 0xFFFFFF bytes or
    // more gets that mark as length and an 8-byte length in front.
    const bool largo = t.size() >= kLargoEnArena;
    const size_t total = t.size() + (largo ? sizeof(uint64_t) : 0);
    if (inicio + total >= kMaximoInicio) throw std::length_error("result set texts beyond 1 TiB");
    // A text taken from this arena is found again after the arena grows.
    const bool propio = textos_.p && t.data() >= textos_.p && t.data() < textos_.p + textos_.n;
    const size_t desdePropio = propio ? static_cast<size_t>(t.data() - textos_.p) : 0;
    char* destino = textos_.Agregar(total);
    const char* fuente = propio ? textos_.p + desdePropio : t.data();
    if (largo) {
        const uint64_t n = t.size();
        std::memcpy(destino, &n, sizeof n);
        destino += sizeof n;
    }
    std::memcpy(destino, fuente, t.size());
    return (inicio << 24) | (largo ? kLargoEnArena : t.size());
}

void ResultadoConsulta::Codificar(const Valor& v, uint8_t& clase, uint64_t& celda) {
    // The kind byte is the alternative's index in Valor; Vacio and Nulo keep cell 0.
    clase = static_cast<uint8_t>(v.index());
    celda = 0;
    if (const auto* b = std::get_if<bool>(&v)) celda = *b ? 1 : 0;
    else if (const auto* n = std::get_if<int64_t>(&v)) celda = static_cast<uint64_t>(*n);
    else if (const auto* d = std::get_if<double>(&v)) celda = std::bit_cast<uint64_t>(*d);
    else if (const auto* m = std::get_if<Moneda>(&v)) celda = static_cast<uint64_t>(m->Diezmilesimos());
    else if (const auto* f = std::get_if<FechaHora>(&v)) {
        if (FechaCabe(*f)) {
            celda = EmpacarFecha(*f);
        } else {
            // Six int32 parts (24 bytes) go into the arena as text bytes under kind kFechaEnArena.
            const int32_t partes[6] = {f->Anio, f->Mes, f->Dia, f->Hora, f->Minuto, f->Segundo};
            clase = kFechaEnArena;
            celda = GuardarTexto(std::string_view(reinterpret_cast<const char*>(partes), sizeof partes));
        }
    } else if (const auto* s = std::get_if<std::string>(&v)) {
        celda = GuardarTexto(*s);
    }
}

void ResultadoConsulta::Agregar(const Valor& v) {
    uint8_t clase;
    uint64_t celda;
    Codificar(v, clase, celda);
    *clases_.Agregar(1) = clase;
    *celdas_.Agregar(1) = celda;
}

// These shortcuts skip building a Valor; a date that does not fit falls back to Agregar.
void ResultadoConsulta::AgregarDoble(double d) { Celda(Clase::Doble, std::bit_cast<uint64_t>(d)); }

void ResultadoConsulta::AgregarFecha(const FechaHora& f) {
    if (FechaCabe(f)) Celda(Clase::Fecha, EmpacarFecha(f));
    else Agregar(Valor(f));
}

void ResultadoConsulta::AgregarTexto(std::string_view t) {
    const uint64_t celda = GuardarTexto(t);
    Celda(Clase::Texto, celda);
}

void ResultadoConsulta::AgregarFila(std::span<const Valor> fila) {
    // Appends in order; the count is not checked against Columnas.
    for (const Valor& v : fila) Agregar(v);
}

// ---------------------------------------------------------------- reading

ResultadoConsulta::Clase ResultadoConsulta::ClaseIndice(size_t i) const {
    const uint8_t c = clases_.p[i];
    // The arena date kind is folded into Fecha, so readers see one date kind.
    return c == kFechaEnArena ? Clase::Fecha : static_cast<Clase>(c);
}

std::string_view ResultadoConsulta::TextoIndice(size_t i) const {
    // Non-text cells give an empty view.
    if (clases_.p[i] != static_cast<uint8_t>(Clase::Texto)) return {};
    const uint64_t celda = celdas_.p[i];
    const uint64_t largo = celda & kLargoEnArena;
    const char* inicio = textos_.p + (celda >> 24);
    if (largo == 0) return {};
    // The view points into the arena and holds until the arena next grows or is freed.
    if (largo != kLargoEnArena) return {inicio, static_cast<size_t>(largo)};
    uint64_t n = 0;
    std::memcpy(&n, inicio, sizeof n);
    return {inicio + sizeof n, static_cast<size_t>(n)};
}

Valor ResultadoConsulta::EnIndice(size_t i) const {
    const uint64_t b = celdas_.p[i];
    switch (clases_.p[i]) {
        case static_cast<uint8_t>(Clase::Vacio): return Vacio{};
        case static_cast<uint8_t>(Clase::Nulo): return Nulo{};
        case static_cast<uint8_t>(Clase::Booleano): return b != 0;
        case static_cast<uint8_t>(Clase::Entero): return static_cast<int64_t>(b);
        case static_cast<uint8_t>(Clase::Doble): return std::bit_cast<double>(b);
        case static_cast<uint8_t>(Clase::Moneda): return Moneda::DesdeDiezmilesimos(static_cast<int64_t>(b));
        case static_cast<uint8_t>(Clase::Fecha): return DesempacarFecha(b);
        case kFechaEnArena: {
            int32_t partes[6];
            // Copied out because an arena offset need not be aligned for int32_t.
            std::memcpy(partes, textos_.p + (b >> 24), sizeof partes);
            return FechaHora{partes[0], partes[1], partes[2], partes[3], partes[4], partes[5]};
        }
        default: return std::string(TextoIndice(i));
    }
}

std::vector<Valor> ResultadoConsulta::Fila(size_t fila) const {
    std::vector<Valor> r;
    r.reserve(Columnas.size());
    // Each value is decoded into a new Valor.
    for (size_t c = 0; c < Columnas.size(); ++c) r.push_back(En(fila, c));
    return r;
}

// ---------------------------------------------------------------- changing

void ResultadoConsulta::Fijar(size_t fila, size_t col, const Valor& v) {
    // Overwriting a text leaves its old bytes in the arena; a new text is appended.
    const size_t i = Indice(fila, col);
    uint8_t clase;
    uint64_t celda;
    Codificar(v, clase, celda);
    clases_.p[i] = clase;
    celdas_.p[i] = celda;
}

void ResultadoConsulta::FijarTexto(size_t fila, size_t col, std::string_view t) {
    const size_t i = Indice(fila, col);
    uint64_t celda = 0;
    // A view already inside the arena, such as another cell's text, is referenced in place without
    // copying. Long texts still go through GuardarTexto, which writes the length in front that
    // their cell needs.
    const bool enArena = !t.empty() && textos_.p && t.data() >= textos_.p && t.data() + t.size() <= textos_.p + textos_.n;
    if (enArena && t.size() < kLargoEnArena) celda = (static_cast<uint64_t>(t.data() - textos_.p) << 24) | t.size();
    else celda = GuardarTexto(t);
    clases_.p[i] = static_cast<uint8_t>(Clase::Texto);
    celdas_.p[i] = celda;
}

void ResultadoConsulta::FijarFila(size_t fila, std::span<const Valor> valores) {
    for (size_t c = 0; c < valores.size() && c < Columnas.size(); ++c) Fijar(fila, c, valores[c]);
}

void ResultadoConsulta::QuitarFila(size_t fila) {
    const size_t m = Columnas.size();
    // Example: 3 columns and 4 rows, removing row 1: desde 3, resto 12-3-3 = 6 values shift down.
    // The arena is untouched.
    const size_t desde = fila * m, resto = clases_.n - desde - m;
    std::memmove(clases_.p + desde, clases_.p + desde + m, resto * sizeof(uint8_t));
    std::memmove(celdas_.p + desde, celdas_.p + desde + m, resto * sizeof(uint64_t));
    clases_.n -= m;
    celdas_.n -= m;
}

void ResultadoConsulta::Truncar(size_t filas) {
    const size_t n = filas * Columnas.size();
    // Only shrinks: a count at or above the rows held is ignored, and the arena is kept.
    if (n < clases_.n) clases_.n = celdas_.n = n;
}

}  // namespace holdara
