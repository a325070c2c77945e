/*
 * Builds the most common ErrorTsql values with SQL Server's message texts: incorrect syntax (102),
 * the same near a keyword (156), a construct not run on the engine in use (reported as 102), and
 * nesting too deep (191).
 */
#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

ErrorTsql ErrorTsql::Sintaxis(const std::string& cerca, bool palabraReservada) {
    // Only the native number and the wording change; in both messages the text near the error is
    // quoted as given, with no escaping.
    if (palabraReservada)
        return ErrorTsql(NativoTsql::CercaDePalabra, "Incorrect syntax near the keyword '" + cerca + "'.");
    return ErrorTsql(NativoTsql::Sintaxis, "Incorrect syntax near '" + cerca + "'.");
}

ErrorTsql ErrorTsql::NoAdmitido(const std::string& construccion) {
    return ErrorTsql(NativoTsql::Sintaxis,
                     construccion + " is not supported on this database; the statement was not run.");
}

ErrorTsql ErrorTsql::DemasiadoAnidado() {
    return ErrorTsql(NativoTsql::AnidadoEnExceso,
                     "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
                     "smaller queries.");
}

}  // namespace holdara::tsql
