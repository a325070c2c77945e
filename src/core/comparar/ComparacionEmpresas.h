#pragma once
// What a company's group link would have to carry: its tables compared with
// the same tables of the target company, row by row.
//
// Rows are matched by the primary key (or, without one, a unique index whose
// columns take no NULL), compared as SQL Server compares text
// (case and trailing blanks ignored, accents kept); values are compared as
// SQL Server would (numbers exactly, dates as dates, texts by the collation
// unless an exact comparison asks for the bytes). A table without such a key
// on both sides, or whose columns differ, is compared on the columns both have
// as multisets of rows.

#include <cstdint>
#include <string>
#include <vector>

namespace holdara {

// One row shown as an example: its key (or its values, for a table compared
// as a multiset) and, for a row that differs, the columns that differ.
struct EjemploFila {
    std::string Clave;
    std::vector<std::string> Columnas;
};

struct ComparacionTabla {
    enum class Estado { Igual, Distinta, SinLeer };

    static constexpr size_t MaximoEjemplos = 10;

    std::string Nombre;
    Estado Resultado = Estado::Igual;
    // Why the table could not be read, or what sets it apart besides its rows
    // (missing on one side, no key, other columns), "; " between notes.
    std::string Motivo;
    bool FaltaEnOrigen = false, FaltaEnDestino = false;
    // The key the rows were matched by; empty: compared as multisets.
    std::vector<std::string> Clave;
    // The unique index that gave the key when a side has no primary key.
    std::string IndiceClave;
    // Columns only one side has (left out of the comparison).
    std::vector<std::string> SoloColumnasOrigen, SoloColumnasDestino;
    int64_t SoloOrigen = 0, SoloDestino = 0, Distintas = 0, Iguales = 0;
    std::vector<EjemploFila> EjemplosSoloOrigen, EjemplosSoloDestino, EjemplosDistintas;

    bool PorClave() const { return !Clave.empty(); }
    const char* TextoEstado() const;
};

struct ComparacionEmpresas {
    std::string Origen, Destino;  // display names
    std::string Tipos = "111";    // the kinds of change the script carries (Insert, Update, Delete)
    bool Exacto = false;
    bool Cancelada = false;       // stopped by the operator: later tables are missing
    std::vector<ComparacionTabla> Tablas;

    // Every table compared and equal.
    bool TodoIgual() const;
};

}  // namespace holdara
