#pragma once
// PostgreSQL behind psqlODBC: the catalogue is read in the session's schema,
// under the lower-case names the layer's writer gives tables, with each
// column's Transact-SQL declaration (kept by the writer as its comment) giving
// the types and names a result and the catalogue show; PostgreSQL's SQLSTATEs
// read as SQL Server's errors.

#include <map>
#include <string>

#include "db/odbc/DialectoOdbc.h"

namespace holdara {

class DialectoOdbcPostgres final : public DialectoOdbc {
public:
    Dialecto Tipo() const override { return Dialecto::Postgres; }
    // The driver's level of rollback on errors is the statement's: inside a
    // transaction it puts each text under a savepoint of its own and undoes
    // only that text when it fails, as SQL Server does, so no other layer
    // needs one around it.
    void PrepararCadena(std::string& cadena) const override;
    bool DeshaceSoloLaSentencia(const std::string& sentencia) const override;
    void Preparar(MotorOdbc& motor, const DescripcionConexion& descripcion) override;
    // Another database of the server: a session of its own there.
    std::optional<DescripcionConexion> OtraBase(MotorOdbc& motor, const std::string& nombre) override;
    // The command time-out is the session's statement_timeout, sent when it
    // changes (before the next statement) instead of by the driver around
    // statements and its own catalogue queries.
    bool EsperaDeSesion() const override { return true; }
    ResultadoEjecucion Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                std::span<const Valor> parametros) override;
    void SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia) override;
    void Deshecha() override;

    void AjustarResultado(MotorOdbc& motor, ResultadoConsulta& r, const std::vector<char>& conocido) override;
    void Olvidar() override { declarados_.clear(); }

    std::string EsquemaCatalogo() const override { return esquema_; }
    std::string NombreEnCatalogo(const std::string& tabla) const override { return Minusculas(tabla); }
    void AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) override;
    bool DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla, const std::string& nombreTipo,
                                  ColumnaCatalogo& c) override;
    std::string NombreColumna(MotorOdbc& motor, const std::string& tabla, std::string columna) override;
    std::optional<std::vector<IndiceCatalogo>> Indices(MotorOdbc& motor, const std::string& tabla) override;
    const char* ConsultaIdentidad() const override { return "SELECT holdara.identidad()"; }
    // The company's compatibility schema may be missing.
    bool IdentidadPuedeFaltar() const override { return true; }

    ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, std::string_view fuente) const override;

private:
    // Each column's Transact-SQL declaration "type|Name"; "" for a column without one.
    std::string Declarado(MotorOdbc& motor, const std::string& tabla, const std::string& columna);
    static std::string Minusculas(std::string s);

    void AplicarEspera(MotorOdbc& motor);

    std::string esquema_;  // the session's schema, where the catalogue looks
    // The time-out (seconds) the session has, -1 when unknown; whether it was
    // set inside a transaction, whose rollback would take it back.
    int esperaAplicada_ = -1;
    bool esperaEnTransaccion_ = false;
    // table -> column -> declaration, for the session (forgotten after a text
    // that may change the schema, or one that failed)
    std::map<std::string, std::map<std::string, std::string>> declarados_;
};

}  // namespace holdara
