#pragma once
// Composing statements for a script: the pending column list and the INSERT
// or UPDATE built from it, and the adaptation of a simple TOP query to Oracle.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

// One pending column: its name and its value already written as SQL.
struct CampoSQL {
    std::string Campo;
    std::string Valor;
    friend bool operator==(const CampoSQL&, const CampoSQL&) = default;
};
using ListaCamposSQL = std::vector<CampoSQL>;  // the shape of gCamposSQL

// For an Oracle connection (EsConexionOracle), "select TOP n * from ..."
// becomes "select * from ... WHERE ROWNUM <= n"; otherwise unchanged. Throws
// ErrorEjecucion 5 when no "*" follows the "top".
std::string ConvertirTop(std::string_view Sentencia, std::string_view gConnString);

// Adds one column to the list (Reiniciar: the list restarts with it). Single
// quotes are removed from Valor, and the caller's variable gets the cleaned
// text; the value is stored as SQLValue(cleaned, Tipo), or "Null" when the
// cleaned text is NULL in any case.
void AgregarCampoSQL(ListaCamposSQL& gCamposSQL, const std::string& Campo, std::string& Valor,
                     std::string_view Tipo, bool Reiniciar);

// Appends the INSERT (EsUpdate false) or UPDATE built from the column list to
// Sentencias, then one empty entry. An UPDATE's Condicion without "WHERE"
// becomes " WHERE " + Condicion, written back. Unless Conservar, the column
// list is reset to one empty record.
void ArmarSentenciaSQL(ListaCamposSQL& Campos, std::vector<std::string>& Sentencias, std::string_view Tabla,
                       bool EsUpdate, std::string& Condicion, bool Conservar);

}  // namespace holdara
