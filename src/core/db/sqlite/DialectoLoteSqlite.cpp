#include "db/sqlite/DialectoLoteSqlite.h"

#include "db/postgres/DialectoLotePostgres.h"
#include "db/sqlite/FuncionesSqlite.h"

namespace holdara {

std::unique_ptr<DialectoLote> DialectoLote::Para(Motor& motor) {
    switch (motor.DialectoSql()) {
        case Dialecto::Sqlite: return std::make_unique<DialectoLoteSqlite>(motor);
        case Dialecto::Postgres: return std::make_unique<DialectoLotePostgres>(motor);
        default: return nullptr;
    }
}

std::vector<std::string> DialectoLoteSqlite::Escribir(const tsql::Sentencia& s, const ContextoSqlite& c) {
    return EscritorSqlite::Escribir(s, c);
}

std::string DialectoLoteSqlite::Condicion(const tsql::Expresion& e, const ContextoSqlite& c) {
    return EscritorSqlite::Condicion(e, c);
}

std::optional<std::vector<std::string>> DialectoLoteSqlite::Aislamiento(const std::string& nivel) const {
    // One writer at a time, and a transaction holds the write lock from its
    // BEGIN: every transaction runs as if alone, which is all SERIALIZABLE and
    // the weaker levels promise (READ UNCOMMITTED reads committed rows, as
    // the NOLOCK hint does). SNAPSHOT promises readers that never wait for a
    // writer, which SQLite cannot give.
    if (nivel == "SNAPSHOT") return std::nullopt;
    return std::vector<std::string>{};
}

std::optional<DialectoLote::Traduccion> DialectoLoteSqlite::Traducir(const ErrorProveedor& x) {
    const std::string& m = x.Description;
    int32_t n = 0;
    std::string d;
    if (FuncionesSqlite::LeerError(m, n, d)) return Traduccion{n, d, true};
    if (x.Number == 0) return std::nullopt;
    auto tras = [&](std::string_view prefijo) { return m.substr(prefijo.size()); };
    if (m.find("do not have the same number of result columns") != std::string::npos)
        return Traduccion{205, "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
                               "equal number of expressions in their target lists."};
    if (m.find("Cannot add a NOT NULL column with default value NULL") != std::string::npos)
        return Traduccion{4901, "ALTER TABLE only allows columns to be added that can contain nulls, or have a "
                                "DEFAULT definition specified."};
    if (m.rfind("ambiguous column name: ", 0) == 0)
        return Traduccion{209, "Ambiguous column name '" + tras("ambiguous column name: ") + "'."};
    if ((m.rfind("table ", 0) == 0 || m.rfind("view ", 0) == 0) && m.size() > 15 &&
        m.compare(m.size() - 15, 15, " already exists") == 0) {
        size_t ini = m.find(' ') + 1;
        std::string nombre = m.substr(ini, m.size() - 15 - ini);
        return Traduccion{2714, "There is already an object named '" + nombre + "' in the database."};
    }
    return std::nullopt;
}

}  // namespace holdara
