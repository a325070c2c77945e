/*
 * Holds the database object's lazily created pieces (configuration, file dialog, connection) and
 * routes its error dialog, its Oracle checks and its synonym rewriting through the global state
 * reached from ModGlobal. The connection takes its options from the settings only when gCnn first
 * creates it.
 */
#include "db/DB_Dll.h"

#include "comun/TratamientoErrores.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "db/sql/DialectoOracle.h"
#include "db/sql/Sinonimos.h"
#include "db/tsql/ErrorTsql.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "startup/ConfiguracionEnMemoria.h"
#include "startup/ModGlobal.h"
#include "util/DialogoArchivos.h"

namespace holdara {

DB_Dll::DB_Dll(ModGlobal& global) : global_(&global) {}
DB_Dll::~DB_Dll() = default;

ConfiguracionEnMemoria& DB_Dll::ConfiguracionLeida() {
    if (!configuracion_) configuracion_ = std::make_unique<ConfiguracionEnMemoria>();
    return *configuracion_;
}

DialogoArchivos& DB_Dll::CmdDlg() {
    if (!dialogo_) dialogo_ = std::make_unique<DialogoArchivos>(global_->App().Ui());
    return *dialogo_;
}

Connection& DB_Dll::gCnn() {
    if (!cnn_) {
        cnn_ = std::make_unique<Connection>();
        // Options are applied right after creation and before the reference is returned, so no
        // caller ever gets the connection without them.
        PrepararOpciones();
    }
    return *cnn_;
}

void DB_Dll::PrepararOpciones() {
    // Where the embedded databases live and which ODBC drivers serve the servers.
    const Ajustes& ajustes = global_->Config();
    OpcionesConexion opciones;
    opciones.CarpetaDatos = ajustes.CarpetaDatos();
    opciones.Odbc.DriverSqlServer = ajustes.ControladorSqlServer();
    opciones.Odbc.DriverOracle = ajustes.ControladorOracle();
    opciones.Odbc.ServidoresPostgres = ajustes.ServidoresPostgres();
    opciones.Odbc.PostgresPorOdbc = ajustes.PostgresPorOdbc();
    cnn_->Opciones(opciones);
}

DB_Dll& DB_Dll::Compartida() const { return global_->DB(); }

int DB_Dll::TratamientoErrores(const ErrorRegistro& CodErr, std::optional<int> Botones,
                               std::optional<std::string> Rutina) {
    // gLogErr is passed as it stands at this call; when it is empty, the log goes to the program
    // folder.
    return TratamientoErroresBaseDatos(global_->App().Ui(), global_->App().CarpetaPrograma(), gLogErr, CodErr,
                                       Botones, std::move(Rutina));
}

// Both the connection string and the dialect come from gCnn, which creates the connection on its
// first call.
bool DB_Dll::EsOracle() { return EsConexionOracle(gCnn().ConnectionString(), gCnn().DialectoSql()); }

std::string DB_Dll::ORACLE_Dicc(std::string_view Valor) {
    return holdara::ORACLE_Dicc(Valor, gCnn().ConnectionString(), gCnn().DialectoSql());
}

std::string DB_Dll::SS_TSinonimos(std::string_view texto) {
    const Ajustes& ajustes = global_->Config();
    ProgramasExentos exentos{ajustes.ProgramasExentosDeposito(), ajustes.ProgramasExentosFamilias()};
    // When gEsAdmin is set or TextosTecleados is false, the plain SS_TSinonimos path runs;
    // otherwise the statement is parsed, and a parse failure refuses the statement.
    if (gEsAdmin || !TextosTecleados)
        return holdara::SS_TSinonimos(texto, gEsAdmin, global_->Valores.gConfidencialidad,
                                      global_->App().NombreEjecutable(), exentos);
    try {
        return holdara::SinonimosAnalizados(texto, global_->Valores.gConfidencialidad,
                                            global_->App().NombreEjecutable(), exentos);
    } catch (const tsql::ErrorTsql& e) {
        // The parser's own description goes inside the message, so the dialog shows why the
        // statement could not be read.
        throw ErrorEjecucion(CodigoError::ErrorEnComando,
                             "La sentencia no se pudo leer (" + e.Descripcion +
                                 "): sin leerla no se sabe que tablas nombra, y para un usuario que no es "
                                 "administrador no se ejecuta");
    }
}

}  // namespace holdara
