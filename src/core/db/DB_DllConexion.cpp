// Opening the connection: to a server (SQL Server, Oracle, or the embedded
// engine's "(local)"), to a local database file, and again after it was lost.

#include "access/ModeloAcceso.h"
#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/CadenaConexion.h"
#include "db/ado/Connection.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/DialogoArchivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Used to lay out the connection error text that OpenServerADODB shows the operator.
constexpr const char* CR = "\r";
constexpr const char* CRLF = "\r\n";

// Reads gIgnoraPassWord as a boolean. A bool is read as it is, and a number is true when it is not
// zero. A text is true when, trimmed and in any case, it says TRUE or VERDADERO, or when it is not
// empty and TextoANumero gives something other than a default Moneda. Any other kind, such as a
// null, is false.
bool LeerComoBooleano(const Valor& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (auto n = std::get_if<int64_t>(&v)) return *n != 0;
    if (auto d = std::get_if<double>(&v)) return *d != 0;
    if (auto s = std::get_if<std::string>(&v)) {
        std::string t = Utilidades::Mayusculas(Utilidades::Recortar(*s));
        return t == "TRUE" || t == "VERDADERO" || (!t.empty() && Utilidades::TextoANumero(t) != Moneda());
    }
    return false;
}

}  // namespace

// Builds the server connection string from the g* fields. A "#" in gServidor picks the OraOLEDB
// string, whose Data Source is gDBName and which leaves gConnString as it is and adds no
// gExtended. Any other server gets the SQLOLEDB string with gExtended appended, after gConnString
// is cleared. Callers store the result in gConnString.
std::string DB_Dll::CadenaServidor() {
    // Each value quoted when it needs it, so that a ";" in a password can
    // neither cut it nor add an attribute.
    using V = CadenaConexion;
    if (gServidor.find('#') != std::string::npos)
        return "Provider=OraOLEDB.Oracle.1;Data Source=" + V::Valor(gDBName) + ";User Id=" + V::Valor(gUsuario) +
               ";Password=" + V::Valor(gUserPassWord) + ";";
    gConnString.clear();
    return std::string("PROVIDER=") + Compartida().pSQLOLEDB + ";" + "Server=" + V::Valor(gServidor) + ";" +
           "Database =" + V::Valor(gDBName) + ";" + "UId=" + V::Valor(gUsuario) + ";" + "Pwd=" +
           V::Valor(gUserPassWord) + ";" + gExtended;
}

// Shows the access dialog filled with the current database, server, user and password, after the
// AlPrepararAcceso hook has had its turn. Cancelling leaves gOpenFlag false and returns false.
bool DB_Dll::PedirParametros() {
    ModeloAcceso modelo(global_->App(), global_->Util());
    modelo.Form_Load();
    modelo.CambiarCaja(CajaAcceso::TxtDbName, gDBName);
    modelo.CambiarCaja(CajaAcceso::TxtServidor, gServidor);
    modelo.CambiarCaja(CajaAcceso::TxtUserId, gUsuario);
    modelo.CambiarCaja(CajaAcceso::TxtUserPassword, gUserPassWord);
    // The platform choice starts at 0 each time, so SQL Server is the default unless the hook or
    // the operator changes it.
    modelo.CboPlataformaDB = 0;
    if (global_->AlPrepararAcceso) global_->AlPrepararAcceso(modelo);
    global_->App().Ui().MostrarAcceso(modelo);
    if (!modelo.Aceptar) {
        gOpenFlag = false;
        return false;
    }
    gOpenFlag = true;
    // A box still showing its prompt holds no value.
    gDBName = modelo.ValorCaja(CajaAcceso::TxtDbName);
    gServidor = modelo.ValorCaja(CajaAcceso::TxtServidor);
    gUsuario = modelo.ValorCaja(CajaAcceso::TxtUserId);
    gUserPassWord = modelo.ValorCaja(CajaAcceso::TxtUserPassword);
    // Any platform above 0 means Oracle. The server gets a leading "#" so that CadenaServidor
    // picks the Oracle form; for example "ORA1" becomes "#ORA1", and "#ORA1" stays as it is.
    if (modelo.CboPlataformaDB > 0) {
        gProveedor = "OraOLEDB.Oracle.1";
        if (gServidor.find('#') == std::string::npos) gServidor = "#" + gServidor;
    } else {
        gProveedor = pSQLOLEDB;
    }
    return true;
}

// Opens gCnn in steps: pick or build the string, optionally ask the operator, set the cursor
// location, open, then decide gEsAdmin. The filter `fallo` decides for every failed step whether
// to retry, ask again or stop.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, int32_t lCursor, const std::string& ConnString, bool ValidaAdmin,
                             bool MuestraError) {
    InterfazUsuario& ui = global_->App().Ui();
    // Is 0 until the close-and-retry for error 3705 has run, so that retry happens at most once
    // per call.
    int marcador = 0;

    // Closes the connection for the one retry of "already open" (3705).
    auto cerrarParaReintentar = [&] {
        marcador = 1;
        // A failed Close must not stop the retry, so its error is swallowed.
        try {
            gCnn().Close();
        } catch (const ErrorEjecucion&) {
        }
        return Accion::Reintentar;
    };

    // With MuestraError false nothing is shown, and any failure other than the first 3705 leaves
    // gOpenFlag false.
    auto fallo = [&](const ErrorRegistro& e) -> Accion {
        if (!MuestraError) {
            if (e.Numero == CodigoError::ObjetoAbierto && marcador == 0) return cerrarParaReintentar();
            gOpenFlag = false;
            return Accion::Terminar;
        }
        Errors& errores = gCnn().Errors();
        // With provider errors present the operator sees the first one. Answering yes clears the
        // list, asks for the parameters again and rebuilds the string before retrying. If the
        // dialog is cancelled, PedirParametros has already set gOpenFlag to false.
        if (errores.Count() > 0) {
            const Error& item = errores.Item(0);
            DB_Dll& compartida = Compartida();
            std::string texto = std::string(" Estado de Sql: ") + item.SQLState + CR + "Numero de Error: " +
                                std::to_string(item.Number) + CR + "Descripcion: " +
                                Utilidades::OcultarClaves(item.Description) + CR + "Codigo Nativo: " +
                                std::to_string(item.NativeError) + CR + CRLF + "Nombre de Proceso: " +
                                global_->App().NombreEjecutable() + CR + CRLF + CRLF +
                                "1. Verifique el Usuario, contraseña y base de datos" + CRLF +
                                "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                                "instancia, por ejemplo : " +
                                compartida.gServidor + "\\VELTRA" + CRLF +
                                "3. Verifique si el inicio de sesion para el usuario " + compartida.gUsuario +
                                " existe" + CRLF + CRLF + CRLF + " - Desea Intentarlo Nuevamente??? ";
            if (ui.MsgBox(texto, Estilo::SiNo | Estilo::Critico, " Error de Conexion a Base de Datos") ==
                Respuesta::Si) {
                errores.Clear();
                if (!PedirParametros()) return Accion::Terminar;
                gConnString = CadenaServidor();
                return Accion::Reintentar;
            }
            gOpenFlag = false;
            return Accion::Terminar;
        }
        if (e.Numero == CodigoError::ObjetoAbierto && marcador == 0) return cerrarParaReintentar();
        ui.MsgBox(Utilidades::OcultarClaves(e.Descripcion), Estilo::SoloAceptar);
        // A failure before the connection opened must not leave it regarded as
        // usable; one after it opened (the administrator check) keeps it.
        gOpenFlag = gCnn().State() == adStateOpen;
        return Accion::Terminar;
    };

    Procedimiento(Politica::Silenciosa)
        .Filtro(fallo)
        .Paso([&] {
            // The flag is set before the connection is actually open; each failure path in
            // `fallo`, and a cancelled PedirParametros, sets it again.
            gOpenFlag = true;
            if (gProveedor.empty()) gProveedor = "SQLOLEDB";
        })
        .Paso([&] { gConnString = Utilidades::Recortar(ConnString).empty() ? CadenaServidor() : ConnString; })
        .Paso([&] {
            if (!PideParametrosSQL) return;
            // A cancelled dialog ends the remaining steps, and gOpenFlag stays false.
            if (!PedirParametros()) Procedimiento::Fin();
            gConnString = CadenaServidor();
        })
        .Paso([&] { gCnn().CursorLocation(lCursor); })
        .Paso([&] { gCnn().Open(gConnString, "", "", -1); })
        .Paso([&] {
            // Without ValidaAdmin the user counts as administrator. Fin also skips the
            // default-database step that follows.
            if (ValidaAdmin) return;
            gEsAdmin = true;
            Procedimiento::Fin();
        })
        .Paso([&] {
            // With no database name gEsAdmin keeps whatever value it had before.
            if (Utilidades::Recortar(gDBName).empty()) return;
            gCnn().DefaultDatabase(gDBName);
            // The table is looked up through the shared instance. Without TA_USUARIOS, gEsAdmin is
            // left unchanged.
            if (!Compartida().ExisteTablaDB("TA_USUARIOS")) return;
            if (!MuestraError) {
                gEsAdmin = true;
                return;
            }
            // Looks up the user's trimmed name as text in the Administrador column; a failed
            // lookup shows its own dialog. Only a value reading 1 makes the user an administrator,
            // so "1" gives true while "0" or an empty value gives false.
            Valor admin = DatosTabla("ta_usuarios", gUsuario, "Administrador", "nombre", int64_t{8}, "", true, false);
            gEsAdmin = Utilidades::TextoANumero(Utilidades::NuloATexto(admin)) == Moneda::DesdeEntero(1);
        })
        .Ejecutar();
}

// Opens a local database file. Each pass of the loop rebuilds the string, so `clausula` is
// appended only once. gConnString changes only after an Open succeeds, and gOpenFlag is never
// touched here.
void DB_Dll::OpenLocalADODB(const std::string& ConnString, const std::string& CadenaID,
                            const std::string& CadenaPWD) {
    InterfazUsuario& ui = global_->App().Ui();
    std::string clausula;
    std::string cadena;

    // Lets the operator find the database file; false when cancelled.
    auto buscarArchivo = [&] {
        DialogoArchivos& dlg = CmdDlg();
        dlg.TituloDialogo("Buscar Base de Datos");
        dlg.FiltroDialogo("Base de Datos de Microsoft Access |*.MDB");
        dlg.MostrarAbrir();
        if (dlg.Cancelado()) return false;
        gDBName = dlg.ArchivoElegido();
        return true;
    };

    for (;;) {  // the retry point
        try {
            // An empty gDBName sends the operator to the file dialog, and cancelling it returns
            // without opening anything.
            if (Utilidades::Recortar(gDBName).empty() && !buscarArchivo()) return;
            if (!ConnString.empty())
                cadena = ConnString;
            else
                cadena = "PROVIDER=" + gProveedor + ";" + "Data Source =" + CadenaConexion::Valor(gDBName) + ";" +
                         CadenaID + "=" + CadenaConexion::Valor(gUsuario) + ";" + CadenaPWD + "=" +
                         CadenaConexion::Valor(gUserPassWord) + ";" + gExtended;
            cadena += clausula;
            gCnn().Open(cadena, "", "", -1);
            gConnString = cadena;
            return;
        } catch (const ErrorEjecucion& e) {
            Errors& errores = gCnn().Errors();
            std::string estado = errores.Count() > 0 ? errores.Item(0).SQLState : std::string();
            // SQLState 3024, 3051 or 3044 sends the operator back to the file dialog, then the
            // loop tries again.
            if (errores.Count() > 0 && (estado == "3024" || estado == "3051" || estado == "3044")) {
                if (!buscarArchivo()) return;
                continue;
            }
            // On SQLState 3031 a password clause replaces any earlier one. It uses gUserPassWord
            // when gIgnoraPassWord reads true; otherwise it asks the operator, and does so again
            // on each new 3031.
            if (errores.Count() > 0 && estado == "3031") {
                if (LeerComoBooleano(gIgnoraPassWord))
                    clausula = "Jet OLEDB:Database Password=" + CadenaConexion::Valor(gUserPassWord) + ";";
                else
                    clausula = " Jet OLEDB:Database Password=" +
                               CadenaConexion::Valor(ui.InputBox("ingrese el password:", "Password Access")) + ";";
                continue;
            }
            // Any other failure is shown and ends the attempt.
            ui.MsgBox(std::to_string(e.Registro.Numero) + "  " + Utilidades::OcultarClaves(e.Registro.Descripcion),
                      Estilo::Critico);
            return;
        }
    }
}

// Reopens the lost connection with its own connection string plus the shared instance's user and
// password. gOpenFlag becomes true only in the last step, so any failure along the way leaves it
// false.
void DB_Dll::ReintentaConectar() {
    bool enTransaccion = false;
    Procedimiento(Politica::ReintentarIgnorar,
                  [this](const ErrorRegistro& e) { return TratamientoErrores(e, {}, "AbrirRecordset"); })
        .Filtro([this](const ErrorRegistro& e) {
            // An "object closed" error, as from closing a connection that is already closed, lets
            // the steps go on. An unspecified failure stops with no dialog, and every other error
            // reaches TratamientoErrores.
            if (e.Numero == CodigoError::ObjetoCerrado) return Accion::Siguiente;
            gOpenFlag = false;
            if (e.Numero == CodigoError::FalloNoEspecificado) return Accion::Terminar;
            return Accion::PreguntarDialogo;
        })
        .Paso([&] {
            gOpenFlag = false;
            // The transaction level must be read before Close, because the open transaction is
            // lost with the connection.
            enTransaccion = gCnn().NivelTransaccion() > 0;
        })
        .Paso([&] { gCnn().CommandTimeout(5); })
        .Paso([&] { gCnn().Close(); })
        .Paso([&] {
            DB_Dll& compartida = Compartida();
            gCnn().Open(gCnn().ConnectionString(), compartida.gUsuario, compartida.gUserPassWord, -1);
        })
        .Paso([&] {
            // The transaction open on the lost connection went with it: what
            // its caller still writes must not commit on its own.
            if (enTransaccion) gCnn().SustituirTransaccion();
        })
        .Paso([&] { gOpenFlag = true; })
        .Ejecutar();
}

}  // namespace holdara
