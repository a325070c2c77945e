#pragma once
// A result set read completely, held compactly: one 8-byte cell and one kind
// byte per value, row after row, and every text in one arena of the result.
// A text costs its bytes and nothing else (no heap block, no string object),
// so a 100,000-row recordset lives in three large blocks instead of hundreds
// of thousands of small ones. A large block is mapped on its own and grows by
// remapping its pages, so a load neither copies its rows as they grow nor
// holds them twice.
//
// Values come out as Valor (a copy), or, for the bulk readers (the lookups),
// as the kind and the text's bytes in place. Texts written over others (edits,
// the lookup's formatted cells) go to the end of the arena; the bytes they
// replace stay unused until the result is dropped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comun/Valor.h"

namespace holdara {

// Column metadata of a result set, as ADO's Field shows it.
struct ColumnaResultado {
    std::string Nombre;
    int Tipo = 200;              // ADO data type code (adVarChar 200, adInteger 3, ...)
    int64_t TamanoDefinido = 0;  // DefinedSize: declared length of text columns, bytes otherwise
    std::string Tabla;           // base table when the engine knows it, else ""
    std::string ColumnaBase;     // base column name when known, else ""
    bool AdmiteNulos = true;
    // A decimal or money column that keeps integers and doubles (SQLite files
    // of earlier versions): a value no double gives back cannot be written to it.
    bool GuardaDobles = false;
};

class ResultadoConsulta {
public:
    // The kind of a value, in the order of Valor's alternatives.
    enum class Clase : uint8_t { Vacio, Nulo, Booleano, Entero, Doble, Moneda, Fecha, Texto };

    // A block (the kinds, the cells, the texts) below this many bytes lives on
    // the heap; from this size on it is a mapping of its own.
    static constexpr size_t kBytesEnMonton = size_t{64} << 10;

    std::vector<ColumnaResultado> Columnas;

    ResultadoConsulta() = default;
    ResultadoConsulta(const ResultadoConsulta& otro);
    ResultadoConsulta& operator=(const ResultadoConsulta& otro);
    ResultadoConsulta(ResultadoConsulta&& otro) noexcept;
    ResultadoConsulta& operator=(ResultadoConsulta&& otro) noexcept;
    ~ResultadoConsulta();

    size_t NumFilas() const { return Columnas.empty() ? 0 : clases_.n / Columnas.size(); }
    size_t NumValores() const { return clases_.n; }

    Valor En(size_t fila, size_t col) const { return EnIndice(Indice(fila, col)); }
    Clase ClaseEn(size_t fila, size_t col) const { return ClaseIndice(Indice(fila, col)); }
    bool EsNuloEn(size_t fila, size_t col) const { return ClaseEn(fila, col) == Clase::Nulo; }
    // The bytes of a text value where they lie; empty for any other kind. Valid
    // until the result next grows.
    std::string_view TextoEn(size_t fila, size_t col) const { return TextoIndice(Indice(fila, col)); }
    // A row's values, as Valor.
    std::vector<Valor> Fila(size_t fila) const;

    // --- filling, value after value, row after row ---
    void Reservar(size_t valores, size_t bytesTexto);
    void Agregar(const Valor& v);
    void AgregarNulo() { Celda(Clase::Nulo, 0); }
    void AgregarBooleano(bool b) { Celda(Clase::Booleano, b ? 1 : 0); }
    void AgregarEntero(int64_t n) { Celda(Clase::Entero, static_cast<uint64_t>(n)); }
    void AgregarDoble(double d);
    void AgregarMoneda(Moneda m) { Celda(Clase::Moneda, static_cast<uint64_t>(m.Diezmilesimos())); }
    void AgregarFecha(const FechaHora& f);
    void AgregarTexto(std::string_view t);
    // Appends a whole row (Columnas.size() values).
    void AgregarFila(std::span<const Valor> fila);

    // --- changing what was read ---
    void Fijar(size_t fila, size_t col, const Valor& v);
    // A text in place of the value. A text that already lies in this result's
    // arena (a part of another of its texts) is referred to, not copied.
    void FijarTexto(size_t fila, size_t col, std::string_view t);
    void FijarFila(size_t fila, std::span<const Valor> valores);
    void QuitarFila(size_t fila);
    // Keeps the first `filas` rows.
    void Truncar(size_t filas);
    void Vaciar();

    // Bytes the result has taken from the allocator for its values and texts.
    size_t BytesReservados() const;

private:
    // A growable block of plain values. A large one is a mapping of its own,
    // grown by remapping its pages (never copied, never twice in memory) and
    // given back to the system as soon as the result is dropped.
    template <class T>
    struct Bloque {
        T* p = nullptr;
        size_t n = 0, cap = 0;
        bool mapeado = false;
        void Reservar(size_t minimo);
        void Crecer(size_t minimo);
        T* Agregar(size_t k) {
            if (n + k > cap) Crecer(n + k);
            T* r = p + n;
            n += k;
            return r;
        }
        void Liberar();
        void CopiarDe(const Bloque& otro);
    };

    size_t Indice(size_t fila, size_t col) const { return fila * Columnas.size() + col; }
    void Celda(Clase c, uint64_t bits) {
        *clases_.Agregar(1) = static_cast<uint8_t>(c);
        *celdas_.Agregar(1) = bits;
    }
    // Encodes a value into kind byte and cell (texts and odd dates go to the arena).
    void Codificar(const Valor& v, uint8_t& clase, uint64_t& celda);
    uint64_t GuardarTexto(std::string_view t);
    Valor EnIndice(size_t i) const;
    Clase ClaseIndice(size_t i) const;
    std::string_view TextoIndice(size_t i) const;

    Bloque<uint8_t> clases_;
    Bloque<uint64_t> celdas_;
    Bloque<char> textos_;
};

}  // namespace holdara
