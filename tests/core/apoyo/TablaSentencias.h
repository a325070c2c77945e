#pragma once
// Statements with the answer SQL Server gives them for a Spanish login
// (SET LANGUAGE Spanish: DATEFORMAT dmy, DATEFIRST 1) in a database with a
// case-insensitive, accent-sensitive collation, written from SQL Server's
// documented behaviour. Every backend runs the same rows (SentenciasComoSqlServerTest).
//
// Each row runs on a database of its own: its `Preparar` batches first (each
// must succeed), then `Sentencia`, then `Comprobar` when given. Rows only use
// the tables T, U, W, N and F, so a runner on a shared server can drop them
// before and after a row.
//
// Answers: rows as text, values joined by "|": NULL for nulls, numbers without
// trailing zeros ("%.10g"), dates as "yyyy-mm-dd hh:mm:ss", texts as they are
// (trailing blanks kept). `Error` is SQL Server's native number when the
// statement fails; then its rows are those of `FilasConError`.
//
// `Construccion`: what a backend that cannot give this statement SQL Server's
// meaning must name when it refuses it (ADO's -2147217900, native 102).
// `SoloSuite`: a form SQL Server itself refuses (error `Error`) that the
// embedded engine reads as the suite's VB code wrote it (#m/d/yyyy#); the
// embedded engine answers `Filas`.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace holdara::pruebas {

struct CasoSentencia {
    std::string Nombre;
    std::vector<std::string> Preparar;
    std::string Sentencia;
    std::vector<std::string> Filas;
    int32_t Error = 0;
    std::string Comprobar;
    std::vector<std::string> FilasComprobadas;
    std::string Construccion;
    bool SoloSuite = false;
    // With `Error`: the rows of every result set the batch returned together
    // with its error, the sets one after another with "--" between them.
    std::vector<std::string> FilasConError;
    // ADO type codes (Field.Type) of the answer's columns, when the row checks them.
    std::vector<int> Tipos;
    // The answer's column headers, when the row checks them.
    std::vector<std::string> Nombres;
};

const std::vector<CasoSentencia>& TablaSentencias();

// The rows the PostgreSQL server refuses (native 102, naming a construct)
// instead of answering them as SQL Server does, each with what its refusal
// names. Exact: the server refuses every row listed and answers every other.
const std::map<std::string, std::string>& RechazadasEnPostgres();

// The tables the rows create.
const std::vector<std::string>& TablasDeLaTabla();

}  // namespace holdara::pruebas
