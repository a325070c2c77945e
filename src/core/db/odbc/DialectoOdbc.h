#pragma once
// What the ODBC engine leaves to the kind of server behind the driver: how the
// connection string is completed, what the session needs once open, how a
// text runs, how values and the catalogue read, how transactions are kept and
// how the driver's records read as SQL Server's errors. The engine stays a
// transport over the ODBC API; one object per connection, chosen from what is
// expected before connecting and from the driver's own name (SQL_DBMS_NAME)
// once connected.

#include <sql.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/ado/Motor.h"
#include "db/ado/ResultadoConsulta.h"
#include "db/odbc/DiagnosticoOdbc.h"

namespace holdara {

class MotorOdbc;

class DialectoOdbc {
public:
    virtual ~DialectoOdbc() = default;

    virtual Dialecto Tipo() const = 0;

    // The object for a server kind: `nombre`, what the driver calls its
    // database system, wins when it names a known one; otherwise `esperado`.
    static std::unique_ptr<DialectoOdbc> Crear(Dialecto esperado, std::string_view nombre = {});
    // Before connecting: the kind the caller expects, unless the string names
    // a driver that says which one it serves.
    static std::unique_ptr<DialectoOdbc> AntesDeConectar(const DescripcionConexion& descripcion);

    // --- Connection
    // Completes the string before it reaches the driver.
    virtual void PrepararCadena(std::string& cadena) const { (void)cadena; }
    // The session's set-up once connected; a failure fails the open.
    virtual void Preparar(MotorOdbc& motor, const DescripcionConexion& descripcion) {
        (void)motor;
        (void)descripcion;
    }
    virtual void TiempoEsperaCambiado(MotorOdbc& motor) { (void)motor; }
    // Whether the command time-out is the session's, kept by the dialect,
    // rather than an attribute of each statement handle (psqlODBC carries that
    // out with a setting sent whenever a handle's time-out differs from the
    // last one sent, as around each of its own catalogue queries).
    virtual bool EsperaDeSesion() const { return false; }
    // Whether the current database is the connection's catalogue attribute.
    virtual bool CatalogoDeLaConexion() const { return false; }
    // The name of the database the description opens, as DefaultDatabase tells it.
    virtual std::string NombreDeBase(const DescripcionConexion& descripcion) const { return descripcion.BaseDatos; }
    // Another database by name: the description to open again, nothing when
    // the name is only recorded.
    virtual std::optional<DescripcionConexion> OtraBase(MotorOdbc& motor, const std::string& nombre) {
        (void)motor;
        (void)nombre;
        return std::nullopt;
    }

    // --- Statements
    virtual ResultadoEjecucion Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                        std::span<const Valor> parametros);
    // A parameter as this server stores it; nothing to bind it as it is.
    virtual std::optional<Valor> Parametro(const Valor& valor) const {
        (void)valor;
        return std::nullopt;
    }
    // Whether a text that gave a result can be run again to read it another way.
    virtual bool Releible(const std::string& sentencia) const {
        (void)sentencia;
        return false;
    }
    // After a text has run, before its outcome is returned or thrown.
    virtual void Ejecutada(MotorOdbc& motor, const std::string& sentencia, ResultadoEjecucion& resultado);
    // What a text did to a transaction begun or ended by statements.
    virtual void SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia);

    // Whether the driver, inside a transaction begun through the ODBC API,
    // runs the text under a savepoint of its own and undoes only it when it
    // fails (see Motor::DeshaceSoloLaSentencia).
    virtual bool DeshaceSoloLaSentencia(const std::string& sentencia) const {
        (void)sentencia;
        return false;
    }

    // --- Transactions. True when the dialect ran it with a statement; false
    // leaves it to the ODBC API (autocommit off, SQLEndTran).
    virtual bool Comenzar(MotorOdbc& motor) {
        (void)motor;
        return false;
    }
    virtual bool Confirmar(MotorOdbc& motor) {
        (void)motor;
        return false;
    }
    virtual bool Deshacer(MotorOdbc& motor) {
        (void)motor;
        return false;
    }
    // A rollback, however it happened, or the connection closed.
    virtual void Deshecha() {}

    // --- Reading results
    // The column's ADO type from the driver's description; false when its type
    // is not known (read by its values).
    virtual bool DescribirColumna(MotorOdbc& motor, ColumnaResultado& col, SQLSMALLINT tipoSql,
                                  const std::string& nombreTipo, int64_t tamano);
    // Whether the driver can position a row of a fetched block to read a value
    // longer than its buffer; if not, only a text that can run again is read in blocks.
    virtual bool PosicionaEnBloque() const { return true; }
    // How a column is bound for block reads when its values come as text to be
    // read by AgregarTexto: nothing for the engine's own binding, an Ancho of 0
    // when it cannot be bound.
    struct Enlace {
        SQLSMALLINT TipoC = 0;
        SQLLEN Ancho = 0;
    };
    virtual std::optional<Enlace> EnlaceTexto(const ColumnaResultado& col, bool conocido) const {
        (void)col;
        (void)conocido;
        return std::nullopt;
    }
    virtual void AgregarTexto(ResultadoConsulta& r, std::string_view texto, const ColumnaResultado& col,
                              bool conocido) const;
    // One value read by SQLGetData; false for the engine's own reading.
    virtual bool LeerValor(MotorOdbc& motor, SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col,
                           bool conocido, ResultadoConsulta& r) {
        (void)motor, (void)st, (void)columna, (void)col, (void)conocido, (void)r;
        return false;
    }
    // The whole result once read: declared types, the types of expressions.
    virtual void AjustarResultado(MotorOdbc& motor, ResultadoConsulta& r, const std::vector<char>& conocido) {
        (void)motor, (void)r, (void)conocido;
    }
    // After a text that may have changed the schema (or failed for a missing
    // table or column): what was read of it is read again when next needed.
    virtual void Olvidar() {}

    // --- Catalogue
    // The schema the catalogue functions look in ("" for the driver's default).
    virtual std::string EsquemaCatalogo() const { return {}; }
    // A table's name as the catalogue keeps it.
    virtual std::string NombreEnCatalogo(const std::string& tabla) const { return tabla; }
    virtual void AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) { (void)motor, (void)tablas; }
    // A column of SQLColumns: its type (and name) from what the server keeps
    // of its declaration; false for the driver's description.
    virtual bool DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla, const std::string& nombreTipo,
                                          ColumnaCatalogo& c) {
        (void)motor, (void)tabla, (void)nombreTipo, (void)c;
        return false;
    }
    // The primary key's columns in key order; nothing to ask SQLPrimaryKeys.
    virtual std::optional<std::vector<std::string>> ClavePrimaria(MotorOdbc& motor, const std::string& tabla) {
        (void)motor, (void)tabla;
        return std::nullopt;
    }
    // The table's indexes when the dialect reads them itself (nullopt: the
    // driver's SQLStatistics).
    virtual std::optional<std::vector<IndiceCatalogo>> Indices(MotorOdbc& motor, const std::string& tabla) {
        (void)motor, (void)tabla;
        return std::nullopt;
    }
    // An index's name as declared (the driver's may carry the table's name before it).
    virtual std::string NombreIndice(const std::string& tabla, std::string indice) const {
        (void)tabla;
        return indice;
    }
    // A key column's name as declared (`tabla` as the catalogue keeps it).
    virtual std::string NombreColumna(MotorOdbc& motor, const std::string& tabla, std::string columna) {
        (void)motor, (void)tabla;
        return columna;
    }
    // The query of the last identity value; nullptr when the server has none.
    virtual const char* ConsultaIdentidad() const { return nullptr; }
    // Whether a failed identity query means "none" rather than an error.
    virtual bool IdentidadPuedeFaltar() const { return false; }

    // --- Errors
    // One record that is not a warning, as ADO's provider for SQL Server reports it.
    virtual ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, std::string_view fuente) const;
    // Whether a record with SQLSTATE 42000 and this native code is a permission denied.
    virtual bool PermisoDenegado(int32_t nativo) const {
        (void)nativo;
        return false;
    }
};

}  // namespace holdara
