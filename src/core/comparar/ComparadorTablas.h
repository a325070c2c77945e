#pragma once
// Compares tables of two company databases through the data layer (any
// backend on either side). A table with the same primary key on both sides is
// read from each in key order, a block at a time, and the two streams are
// merged: memory stays that of two blocks whatever the table's size, and each
// side is read once. An engine that keeps its place (the embedded one,
// PostgreSQL's cursor) runs one statement (SELECT ... ORDER BY key) read in
// blocks; the others a page at a time (TOP n ... WHERE key >= last ORDER BY
// key). The merge uses
// the collation's own order (ColacionHoldara::CompararLinguistico, the order
// the layer gives ORDER BY on text); a page that comes back in another order
// fails the table instead of pairing rows wrongly.
//
// A table compared as a multiset (no common key, other columns) is read
// whole and sorted here.
//
// The rows that would bring the target in step (only in the company, only in
// the target, different values) go to an EscritorScript when one is given.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comparar/ComparacionEmpresas.h"
#include "comun/Valor.h"

namespace holdara {

class Connection;
class ResultadoConsulta;

// Where the comparison is, for a progress bar.
struct AvanceComparacion {
    std::string Tabla;
    size_t IndiceTabla = 0, TotalTablas = 0;
    int64_t Filas = 0;       // rows of the company read so far in this table
    int64_t TotalFilas = -1;  // rows of the company's table; -1 unknown
};

// Receives what the target needs, row by row.
class EscritorScript {
public:
    struct Columna {
        std::string Nombre;
        int Tipo = 0;  // ADO type of the company's column
    };
    virtual ~EscritorScript() = default;
    virtual void Tabla(const std::string& tabla, const ComparacionTabla& estado) {}
    // A row of the company the target lacks.
    virtual void Insertar(const std::string& tabla, const std::vector<Columna>& columnas,
                          const std::vector<Valor>& valores) = 0;
    // A row whose values differ: the target's row found by `clave` gets `valores` in `columnas`.
    virtual void Actualizar(const std::string& tabla, const std::vector<Columna>& columnas,
                            const std::vector<Valor>& valores, const std::vector<Columna>& clave,
                            const std::vector<Valor>& valoresClave) = 0;
    // A row of the target the company lacks, found by its key (`conservar`
    // -1); or, in a table compared as a multiset, the rows with all these
    // values of which the company has only `conservar` (0 or more): Transact-SQL
    // cannot delete some of several equal rows, so all go and that many return.
    virtual void Borrar(const std::string& tabla, const std::vector<Columna>& columnas, const std::vector<Valor>& valores,
                        int64_t conservar) = 0;
};

class ComparadorTablas {
public:
    ComparadorTablas(Connection& origen, Connection& destino) : origen_(origen), destino_(destino) {}

    // Texts compared byte for byte instead of by the collation.
    bool Exacto = false;
    // At most this many rows per page or block of a keyed read (the reader
    // picks a page that stays on the heap, and doubles it while pages are
    // slow; a block of about a megabyte, its memory reused by the next).
    int64_t FilasPorPagina = 50000;
    // How long a reading of an SQLite file stays open before it is opened
    // again from the last row read: while open, its read lock keeps another
    // session's writer waiting.
    std::chrono::milliseconds LecturaMaxima{200};
    // Called after every page; returning false stops the comparison (Cancelada).
    std::function<bool(const AvanceComparacion&)> Avance;
    // Also stops the comparison at the next page when set from any thread.
    std::atomic<bool>* Cancelar = nullptr;
    EscritorScript* Script = nullptr;
    // Tables the session's user may see only through a confidential view:
    // reported, never read.
    std::function<bool(const std::string&)> Confidencial;

    // Compares one table. Never throws for a table that cannot be read: it comes
    // back SinLeer with the reason. Throws Cancelacion when stopped.
    ComparacionTabla Comparar(const std::string& tabla, size_t indice = 0, size_t total = 1);

    // Compares every table, in order. `tablas` must hold valid names (NombreValido).
    ComparacionEmpresas CompararTodas(const std::vector<std::string>& tablas);

    // A table name that may go into a statement: letters, digits, "_", "@",
    // "#", "$", at most 128 characters, not beginning with a digit.
    static bool NombreValido(const std::string& tabla);
    // A name between brackets, "]" doubled.
    static std::string Corchetes(const std::string& nombre);
    // A value as a Transact-SQL literal, digit for digit: numbers as written,
    // money with its four decimals, dates as 'yyyymmdd hh:mm:ss' (read the same
    // under any DATEFORMAT), texts as N'...' with quotes doubled. `tipoAdo`
    // tells a decimal carried as text from a text.
    static std::string Literal(const Valor& v, int tipoAdo = 0);
    // A value as a person reads it in an example.
    static std::string TextoEjemplo(const Valor& v);

    // Orders two values as the comparison does (NULL first, numbers by value,
    // dates as dates, texts by the collation); <0, 0, >0.
    static int CompararOrden(const Valor& a, const Valor& b);
    // Equal as SQL Server compares them (texts by the collation, or exactly).
    static bool Iguales(const Valor& a, const Valor& b, bool exacto);

    struct Cancelacion {};

private:
    Connection& origen_;
    Connection& destino_;
};

}  // namespace holdara
