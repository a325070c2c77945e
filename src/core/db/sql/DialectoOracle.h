#pragma once
// Rewriting of Transact-SQL text into the Oracle dialect by fixed textual
// rules, applied by the database object when its connection is to Oracle.

#include <string>
#include <string_view>

#include "db/ado/Motor.h"

namespace holdara {

// The one place that decides whether a connection speaks Oracle: its
// connection string names an Oracle provider (OraOLEDB, MSDAORA), or the open
// driver reports Oracle (`informado`, Connection::DialectoSql). A word inside
// a server, database, user or password name never decides it.
bool EsConexionOracle(std::string_view gConnString, Dialecto informado = Dialecto::SqlServer);

// The text rewritten for Oracle, or Valor unchanged when the connection is not
// Oracle's (EsConexionOracle). Throws ErrorEjecucion 5 (invalid argument) for a
// quoted literal without its closing quote and for a row limit ("top ") with
// no blank after the number; the caller's error handling deals with it.
std::string ORACLE_Dicc(std::string_view Valor, std::string_view gConnString,
                        Dialecto informado = Dialecto::SqlServer);

}  // namespace holdara
