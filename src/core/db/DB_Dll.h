#pragma once
// The suite's database object: one connection and everything needed to open,
// describe and reopen it, and every database operation the rest of the
// program uses. The program shares one instance (ModGlobal::DB()); the
// statistics database has a second one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comun/ErrorRegistro.h"
#include "comun/Valor.h"

namespace holdara {

class ConfiguracionEnMemoria;
class Connection;
class Recordset;
class DialogoArchivos;
class ModGlobal;
class ModeloAcceso;

class DB_Dll {
public:
    explicit DB_Dll(ModGlobal& global);
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // --- public fields ---
    DialogoArchivos& CmdDlg();     // created on first use
    bool gOpenFlag = false;        // the connection is regarded as usable
    Valor gIgnoraPassWord;         // read as a boolean; empty or null is false
    Connection& gCnn();            // created on first use
    std::string gProveedor;
    std::string gDsn;
    std::string gServidor;         // a "#" anywhere marks an Oracle server
    std::string gDBName;
    std::string gUsuario;
    bool gEsAdmin = false;
    std::string gUserPassWord;
    std::string gConnString;
    std::string gExtended;         // appended to built SQL Server and Access strings
    std::string gLogErr;           // the error log's path (ArchivoErrores)
    int16_t ParametrosSQL = 0;
    // The texts run are typed by a person (the statement console, the
    // picker): for a user who is not an administrator the synonyms are
    // decided on the statement as read (SinonimosAnalizados), and a text the
    // reader cannot read is refused. The system's own texts keep the textual rule.
    bool TextosTecleados = false;
    int16_t gQLTimeOut = 0;

    // Provider names.
    static constexpr const char* pJETOLEDB40 = "Microsoft.Jet.OLEDB.4.0";
    static constexpr const char* pJETOLEDB35 = "Microsoft.Jet.OLEDB.3.51";
    static constexpr const char* pSQLOLEDB = "SQLOLEDB";

    // --- connections ---
    void OpenServerADODB(bool PideParametrosSQL, int32_t lCursor, const std::string& ConnString, bool ValidaAdmin,
                         bool MuestraError);
    void OpenLocalADODB(const std::string& ConnString, const std::string& CadenaID, const std::string& CadenaPWD);
    void ReintentaConectar();

    // --- statements and recordsets ---
    // On return SentenciaSQL holds the text after the synonym substitution.
    void AbrirRecordset(std::string& SentenciaSQL, Recordset& Lrcs, Connection* Conexionactiva = nullptr,
                        int32_t CursorType = 0, int32_t LockType = 1, int32_t Options = -1, bool ConvOracle = true);
    void CierraRecordset(Recordset& LrcsTemp);
    // A read-only, forward-only recordset on gCnn as AbrirRecordset opens it
    // (the synonyms, the Oracle rewriting), but with no dialog, retry or
    // reconnection: false when it failed, the provider's error list then as it was.
    bool AbrirRecordsetSilencioso(std::string SentenciaSQL, Recordset& Lrcs);
    // Failures are silent; the provider's error list tells what happened.
    void EjecutaConsultaSQL(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs = nullptr);
    // The same, reporting failures in a message box.
    void EjecutaConsultaRSQL(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs = nullptr);
    // A batch typed by a person (the statement console): the text passes the
    // confidential synonyms as every text AbrirRecordset opens does (decided
    // on the statement as read when TextosTecleados is set), then runs
    // on gCnn as EjecutaConsultaSQL runs it. On Oracle a batch is either one
    // query, rewritten by ORACLE_Dicc, or a script run statement by statement;
    // text the script runner would leave out is refused. Each result set goes
    // to `resultado`, open, in order. Nothing is shown and nothing is cleared
    // from the error list: a failure throws ErrorEjecucion (ErrorMotor when it
    // came from the engine) and gCnn's error list holds the engine's entries.
    void EjecutaLoteSQL(std::string& SentenciaSQL, int64_t& RecordsAffected,
                        const std::function<void(Recordset&)>& resultado);
    // Kept for the suite's callers; they do nothing.
    void QConsulta(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, const std::string&) {}
    void QGridConsulta(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&) {}

    // --- text rules of this connection ---
    std::string ORACLE_Dicc(std::string_view Valor);
    std::string SS_TSinonimos(std::string_view texto);

    // --- lookups ---
    bool ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                       Recordset* Lrcs = nullptr, const Valor& Tipodato = Vacio{}, const std::string& Condicion = {},
                       bool SoloLectura = true);
    bool ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                         Recordset* Lrcs = nullptr, const Valor& Tipodato = Vacio{},
                         const std::string& Condicion = {}, bool SoloLectura = true);
    // The text of column CampoDevuelto of the first row found; Vacio when the
    // connection is not usable.
    Valor DatosTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& CampoDevuelto,
                     const std::string& Campo, const Valor& Tipodato = Vacio{}, const std::string& Condicion = {},
                     bool UsaTrim = true, bool IgnoraError = false);
    // Condicion: null, or an optional holding nothing, when not passed; over
    // V_MA_ARTICULOS it receives the filter that leaves out codes beginning
    // with "0". Failures of these three counters reach the caller (throw).
    Valor BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo, const Valor& Tipo = Vacio{},
                      std::optional<std::string>* Condicion = nullptr);
    Valor BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo, const Valor& Tipo = Vacio{},
                      const std::optional<std::string>& Condicion = std::nullopt);
    Valor BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo, const Valor& Tipo,
                            const std::string& Condicion);

    // --- schema ---
    bool ExisteTablaDB(const std::string& Tabla);
    bool ExisteCampoDB(const std::string& Tabla, const std::string& Campo);
    void AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo, bool PermiteNulos,
                  const std::optional<Valor>& ValorDefault = std::nullopt);
    bool VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar, const std::string& Tipo,
                    bool PermiteNulos, const std::optional<Valor>& ValorDefault = std::nullopt);

    // --- error dialog ---
    std::string ArchivoErrores() const { return gLogErr; }
    void ArchivoErrores(const std::string& valor) { gLogErr = valor; }
    int TratamientoErrores(const ErrorRegistro& CodErr, std::optional<int> Botones = std::nullopt,
                           std::optional<std::string> Rutina = std::nullopt);

    // The configuration table as this object's session read it (see
    // AlmacenConfiguracion); created on first use.
    ConfiguracionEnMemoria& ConfiguracionLeida();

    // The program's shared instance (this one for the main object).
    DB_Dll& Compartida() const;
    ModGlobal& Global() const { return *global_; }

private:
    // The connection speaks Oracle (EsConexionOracle over gCnn's string and
    // what its driver reports): the Oracle rewriting and script runner apply.
    bool EsOracle();
    std::string CadenaServidor();
    bool PedirParametros();
    // `resultado`, when given, receives the result sets of each statement.
    std::string EjecutarScriptOracle(std::string& Sentencia, int64_t& RecordsAffected,
                                     const std::function<void(Recordset&)>* resultado = nullptr);
    static std::string FiltrarSentencia(std::string& Sentencia);
    void EjecutarConsulta(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs, bool informar);
    void PrepararOpciones();

    ModGlobal* global_;
    std::unique_ptr<Connection> cnn_;
    std::unique_ptr<DialogoArchivos> dialogo_;
    std::unique_ptr<ConfiguracionEnMemoria> configuracion_;
};

}  // namespace holdara
