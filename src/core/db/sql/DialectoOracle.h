#pragma once
// Rewriting of Transact-SQL text into the Oracle dialect by fixed textual
// rules, applied by the database object when its connection is to Oracle.

#include <string>
#include <string_view>

namespace holdara {

// True when the connection string names Oracle ("ORACLE" anywhere, any case).
bool EsConexionOracle(std::string_view gConnString);

// The text rewritten for Oracle, or Valor unchanged when gConnString does not
// name Oracle. Throws ErrorEjecucion 5 (invalid argument) for a quoted literal
// without its closing quote and for a row limit ("top ") with no blank after
// the number; the caller's error handling deals with it.
std::string ORACLE_Dicc(std::string_view Valor, std::string_view gConnString);

}  // namespace holdara
