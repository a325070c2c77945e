#pragma once
// How the lookup engine turns what a caller asked for (a table or view name,
// or a whole statement) into the statement its list runs: the definition
// file's record for the table, else a definition made from the table's own
// fields, else the caller's statement as it is. Kept apart from the engine so
// that every case can be checked without a form or a database.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace holdara {

struct PeticionConsulta {
    std::string sql;                // a table or view name, or a statement containing SELECT
    std::string CampoBusqueda;      // in and out: the column to order by ("" lets the engine choose)
    std::string Where;              // in and out: an extra condition, bracketed in place
    std::string SentenciaOpcional;  // used unchanged for a table the file does not define
    bool UsarMascaras = true;       // gUsarMascarasConsultas
    std::string RutaMascaras;       // gRutaMascaraConsultas
    int64_t Top = 1000;             // row limit of generated statements
};

struct SentenciaConsulta {
    std::string Sentencia;
    // A defined table with a single column and no CampoBusqueda: the lookup
    // ends with "Debe configurar la consulta para esta tabla".
    bool SinConfigurar = false;
};

// The field names of a table in order (the automatic definition reads
// "select top 1 * from <table>"); an empty list when it cannot be read.
using CamposDeTabla = std::function<std::vector<std::string>(const std::string& tabla)>;

// The row limit from the text of "TopConsArt": its leading number as a whole
// number, 1000 when that is 0.
int64_t TopConsultas(const std::string& valorTopConsArt);

// Brackets the condition in place (" (" & Where & ") ") when, trimmed, it is
// longer than one character and does not begin with "(".
void EncerrarWhere(std::string& Where);

// Builds the statement, updating CampoBusqueda and Where as the engine hands
// them back to its caller.
SentenciaConsulta ArmarSentenciaConsulta(PeticionConsulta& p, const CamposDeTabla& campos);

// The automatic definition alone: the select list in reverse field order,
// identifiers and audit dates left out (except for the two tables that show
// them), descriptive names taken as the search column.
SentenciaConsulta DefinicionAutomatica(PeticionConsulta& p, const CamposDeTabla& campos);

}  // namespace holdara
