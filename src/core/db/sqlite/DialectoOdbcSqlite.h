#pragma once
// SQLite behind its ODBC driver, made to answer as the native engine does:
// the file is never created, another program's lock is waited for up to the
// command time-out, a text runs statement by statement, values are read back
// by the columns' declared types, VARCHAR(n) is held by the same length
// triggers, transactions take the write lock at the start, and SQLite's
// messages read as SQL Server's errors.

#include <map>
#include <string>
#include <unordered_set>

#include "db/odbc/DialectoOdbc.h"

namespace holdara {

class DialectoOdbcSqlite final : public DialectoOdbc {
public:
    Dialecto Tipo() const override { return Dialecto::Sqlite; }

    void PrepararCadena(std::string& cadena) const override;
    void Preparar(MotorOdbc& motor, const DescripcionConexion& descripcion) override;
    void TiempoEsperaCambiado(MotorOdbc& motor) override { AplicarEspera(motor); }
    // The file's name without its folder and extension, as the native engine
    // names its databases (the string names the file by its path).
    std::string NombreDeBase(const DescripcionConexion& descripcion) const override;
    std::optional<DescripcionConexion> OtraBase(MotorOdbc& motor, const std::string& nombre) override;

    ResultadoEjecucion Ejecutar(MotorOdbc& motor, const std::string& sentencia,
                                std::span<const Valor> parametros) override;
    std::optional<Valor> Parametro(const Valor& valor) const override;
    bool Releible(const std::string& sentencia) const override;
    void Ejecutada(MotorOdbc& motor, const std::string& sentencia, ResultadoEjecucion& resultado) override;

    bool Comenzar(MotorOdbc& motor) override;
    bool Confirmar(MotorOdbc& motor) override;
    bool Deshacer(MotorOdbc& motor) override;
    void Deshecha() override { vigiladas_.clear(); }

    bool DescribirColumna(MotorOdbc& motor, ColumnaResultado& col, SQLSMALLINT tipoSql,
                          const std::string& nombreTipo, int64_t tamano) override;
    bool PosicionaEnBloque() const override { return false; }
    std::optional<Enlace> EnlaceTexto(const ColumnaResultado& col, bool conocido) const override;
    void AgregarTexto(ResultadoConsulta& r, std::string_view texto, const ColumnaResultado& col,
                      bool conocido) const override;
    bool LeerValor(MotorOdbc& motor, SQLHSTMT st, SQLUSMALLINT columna, const ColumnaResultado& col, bool conocido,
                   ResultadoConsulta& r) override;
    void AjustarResultado(MotorOdbc& motor, ResultadoConsulta& r, const std::vector<char>& conocido) override;
    void Olvidar() override { declarados_.clear(); }

    void AjustarTablas(MotorOdbc& motor, std::vector<TablaCatalogo>& tablas) override;
    bool DescribirColumnaCatalogo(MotorOdbc& motor, const std::string& tabla, const std::string& nombreTipo,
                                  ColumnaCatalogo& c) override;
    std::optional<std::vector<std::string>> ClavePrimaria(MotorOdbc& motor, const std::string& tabla) override;
    std::optional<std::vector<IndiceCatalogo>> Indices(MotorOdbc& motor, const std::string& tabla) override;
    const char* ConsultaIdentidad() const override { return "SELECT last_insert_rowid()"; }

    ErrorProveedor Clasificar(const DiagnosticoOdbc& diagnostico, std::string_view fuente) const override;

private:
    // The motor's EjecutarDirecto that waits for another program's lock up to
    // the command time-out.
    ResultadoEjecucion EjecutarEsperando(MotorOdbc& motor, const std::string& sentencia,
                                         std::span<const Valor> parametros);
    void AplicarEspera(MotorOdbc& motor);
    std::string Declarado(MotorOdbc& motor, const std::string& tabla, const std::string& columna);
    void VigilarLongitudes(MotorOdbc& motor, const std::string& sentencia);
    void AsegurarDisparadores(MotorOdbc& motor, const std::string& tabla);
    void QuitarDisparadores(MotorOdbc& motor, const std::string& tabla);

    bool esperaEnCadena_ = false;                // the string's own Timeout= was given
    std::unordered_set<std::string> vigiladas_;  // tables (upper case) with length triggers
    std::map<std::string, std::map<std::string, std::string>> declarados_;  // per call: table -> column -> type
};

}  // namespace holdara
