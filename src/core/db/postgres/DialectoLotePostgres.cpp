#include "db/postgres/DialectoLotePostgres.h"

#include <cctype>

#include "db/postgres/EscritorPostgres.h"
#include "db/postgres/InstalacionPostgres.h"

namespace holdara {

void DialectoLotePostgres::Preparar(Motor& motor) {
    if (!InstalacionPostgres::Instalada(motor)) InstalacionPostgres::Instalar(motor);
    // Dates as SQL Server's Spanish login reads them when PostgreSQL itself parses one.
    motor.Ejecutar("SET datestyle = 'ISO, DMY'");
}

std::vector<std::string> DialectoLotePostgres::Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) {
    return EscritorPostgres::Escribir(s, c);
}

std::string DialectoLotePostgres::Condicion(const tsql::Expresion& e, const ContextoSqlite& c) {
    return EscritorPostgres::Condicion(e, c);
}

std::optional<std::vector<std::string>> DialectoLotePostgres::Aislamiento(const std::string& nivel) const {
    // PostgreSQL's REPEATABLE READ is snapshot isolation: it gives SQL Server's
    // SNAPSHOT, and REPEATABLE READ's promise (rows read stay as read); its
    // READ UNCOMMITTED reads committed rows, as the NOLOCK hint does here.
    // (set_config, not SET: the ODBC engine reads a SET text that names a
    // transaction as the start of one.)
    std::string propio = nivel == "SNAPSHOT" ? "REPEATABLE READ" : nivel;
    for (auto& c : propio) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::vector<std::string>{"SELECT set_config('default_transaction_isolation', '" + propio + "', false)"};
}

std::optional<DialectoLote::Traduccion> DialectoLotePostgres::Traducir(const ErrorProveedor& x) {
    int nativo = 0;
    std::string texto;
    if (InstalacionPostgres::LeerError(x.Description, nativo, texto)) return Traduccion{nativo, texto, true};
    if (x.SQLState == "428C9")
        return Traduccion{544, "Cannot insert explicit value for identity column when IDENTITY_INSERT is set to OFF."};
    return std::nullopt;
}

}  // namespace holdara
