/*
 * Default behaviour shared by every ODBC dialect, and the choice of which dialect serves a
 * connection. Crear picks the subclass from the driver's database system name, falling back to the
 * expected kind. AntesDeConectar first looks at the Driver key, so that SQLite strings always get
 * their dialect. The defaults run text straight through MotorOdbc, track transactions begun or
 * ended by statements, type columns through TiposOdbc and classify errors by SQLSTATE.
 */
#include "db/odbc/DialectoOdbc.h"

#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/DialectoOdbcOracle.h"
#include "db/odbc/DialectoOdbcSqlServer.h"
#include "db/odbc/LectorSentencia.h"
#include "db/odbc/MotorOdbc.h"
#include "db/odbc/TiposOdbc.h"
#include "db/postgres/DialectoOdbcPostgres.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/DialectoOdbcSqlite.h"

namespace holdara {

std::unique_ptr<DialectoOdbc> DialectoOdbc::Crear(Dialecto esperado, std::string_view nombre) {
    Dialecto d = esperado;
    // The names are checked in this order, so the first match wins; any other name keeps esperado.
    if (textosql::Contiene(nombre, "SQLite")) d = Dialecto::Sqlite;
    else if (textosql::Contiene(nombre, "SQL Server")) d = Dialecto::SqlServer;
    else if (textosql::Contiene(nombre, "Oracle")) d = Dialecto::Oracle;
    else if (textosql::Contiene(nombre, "PostgreSQL")) d = Dialecto::Postgres;
    switch (d) {
    case Dialecto::Sqlite: return std::make_unique<DialectoOdbcSqlite>();
    case Dialecto::Postgres: return std::make_unique<DialectoOdbcPostgres>();
    case Dialecto::Oracle: return std::make_unique<DialectoOdbcOracle>();
    // SqlServer, like any value not listed, ends at the SQL Server dialect.
    case Dialecto::SqlServer: break;
    }
    return std::make_unique<DialectoOdbcSqlServer>();
}

std::unique_ptr<DialectoOdbc> DialectoOdbc::AntesDeConectar(const DescripcionConexion& descripcion) {
    // SQLite's driver serves files, which only the string names: its string
    // needs completing whatever the caller expected.
    for (const auto& [k, v] : CadenaOdbc::Analizar(descripcion.CadenaOdbc))
        if (textosql::IgualesSinCaso(k, "Driver") && textosql::Contiene(v, "sqlite"))
            return std::make_unique<DialectoOdbcSqlite>();
    // When no Driver key names sqlite, the expected kind decides, with no driver name yet.
    return Crear(descripcion.DialectoEsperado);
}

ResultadoEjecucion DialectoOdbc::Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                          std::span<const Valor> parametros) {
    return motor.EjecutarDirecto(sentencia, parametros);
}

void DialectoOdbc::Ejecutada(MotorOdbc& motor, const std::string& sentencia, ResultadoEjecucion& resultado) {
    (void)motor, (void)sentencia, (void)resultado;
}

void DialectoOdbc::SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia) {
    // The first word decides. BEGIN, or SET in a text that mentions TRANSACTION, marks a
    // transaction opened by text; COMMIT or END closes it.
    std::string p = LectorSentencia::PrimeraPalabra(sentencia);
    if (p == "BEGIN" || (p == "SET" && textosql::Contiene(sentencia, "TRANSACTION"))) {
        motor.TransaccionDeTexto(true);
    } else if (p == "COMMIT" || p == "END") {
        motor.TransaccionDeTexto(false);
    } else if (p == "ROLLBACK" && !textosql::Contiene(sentencia, " TO ")) {
        motor.TransaccionDeTexto(false);
        Deshecha();
    }
}

bool DialectoOdbc::DescribirColumna(MotorOdbc& motor, ColumnaResultado& col, SQLSMALLINT tipoSql,
                                    const std::string& nombreTipo, int64_t tamano) {
    (void)motor;
    // This always returns true, so the default treats every column's type as known.
    col.Tipo = TiposOdbc::TipoAdoDeSql(tipoSql, nombreTipo, tamano);
    col.TamanoDefinido = TiposOdbc::TamanoDefinido(col.Tipo, tamano);
    return true;
}

void DialectoOdbc::AgregarTexto(ResultadoConsulta& r, std::string_view texto, const ColumnaResultado& col,
                                bool conocido) const {
    (void)col, (void)conocido;
    // The default ignores the column and whether its type is known, and adds the text unchanged.
    r.AgregarTexto(texto);
}

ErrorProveedor DialectoOdbc::Clasificar(const DiagnosticoOdbc& d, std::string_view fuente) const {
    ErrorProveedor e = ClasificadorErroresOdbc::Registro(d, fuente);
    // The ISO state 42501 is a permission denied on any server.
    e.Number = d.EstadoSql == "42501" || PermisoDenegado(d.ErrorNativo)
                   ? CodigoAdo::PermisoDenegado
                   : ClasificadorErroresOdbc::NumeroPorSqlState(d.EstadoSql, d.ErrorNativo);
    return e;
}

}  // namespace holdara
