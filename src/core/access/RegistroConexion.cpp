/*
 * Registers a connection typed in the access dialog. CmdRegistrar_Click runs two Procedimiento
 * chains. The first builds the "BASE / SERVER" key, looks it up through the model, and normalizes
 * the port and the boxes. It then tries a login whose user and password equal the database name,
 * and falls back to the typed login through DB_Dll's global connection; either success appends the
 * entry with AgregarBase. Unless the first chain ended on an existing entry or a failed typed
 * login, the second chain starts the ODBC program found beside the executable, closes the global
 * connection and reloads the list. EjecutarCmdRegDB runs a command line without a shell and waits
 * for it while the interface handles events.
 */
#include "access/RegistroConexion.h"

#include "access/AccesoDirecto.h"
#include "access/ArchivoBases.h"
#include "access/ModeloAcceso.h"
#include "access/ProcesoHijo.h"
#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/CadenaConexion.h"
#include "db/ado/Connection.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// The single message EjecutarCmdRegDB returns both for an empty line and for a start that fails.
constexpr const char* kErrorEjecutar = "Error al ejecutar el comando";

}  // namespace

RegistroConexion::RegistroConexion(ModGlobal& global) : global_(&global) {}

// Example: " demo " and "sql01:1444" give "DEMO / SQL01". Without a colon, find returns npos and
// the whole server name is kept.
std::string RegistroConexion::ClaveRegistro(const std::string& baseDatos, const std::string& servidor) {
    std::string s = Utilidades::Mayusculas(Utilidades::Recortar(servidor));
    return Utilidades::Mayusculas(Utilidades::Recortar(baseDatos)) + " / " + s.substr(0, s.find(':'));
}

// Errors with these numbers let the first registration chain go on to its next step instead of
// ending it with a message.
bool RegistroConexion::ErrorTolerado(int32_t numero) {
    return numero == CodigoError::ObjetoCerrado || numero == -2147023840 /* 80070420 */ || numero == 1056 ||
           numero == 440 || numero == 20480;
}

// The program folder is searched for "ODBC.exe" and then "ODBC"; the first that exists wins, and
// the result is empty when neither does.
std::string RegistroConexion::ProgramaOdbc() const {
    const std::string carpeta = Utilidades::NormalizarRuta(global_->App().CarpetaPrograma());
    for (const char* nombre : {"ODBC.exe", "ODBC"}) {
        std::string ruta = Archivos::ResolverSinMayusculas(carpeta + nombre);
        if (ExisteArchivo(ruta)) return ruta;
    }
    return {};
}

// The result starts true and the filter turns it false on any failure, then moves on, so the
// closing step still runs after a failed Open.
bool RegistroConexion::ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname,
                                         const std::string& Usuario, const std::string& Password,
                                         const std::string& Proveedor) {
    DB_Dll& db = global_->DB();
    bool resultado = true;
    std::string cadena;
    Procedimiento(Politica::Silenciosa)
        .Filtro([&](const ErrorRegistro&) {
            resultado = false;
            return Accion::Siguiente;
        })
        // An open connection is closed whatever gOpenFlag says (it stays as it
        // is), and one already closed is not a failure: the connection ends
        // closed in every case, and only the trial decides the answer.
        .Paso([&] {
            if (db.gCnn().State() != adStateClosed) db.gCnn().Close();
        })
        .Paso([&] {
            using V = CadenaConexion;
            cadena = "PROVIDER=" + Proveedor + ";" + "Server=" + V::Valor(Servidor) + ";" + "Database =" +
                     V::Valor(Dbname) + ";" + "UId=" + V::Valor(Usuario) + ";" + "Pwd=" + V::Valor(Password) + ";";
        })
        .Paso([&] { db.gCnn().Open(cadena, "", "", -1); })
        .Paso([&] {
            if (db.gCnn().State() != adStateClosed) db.gCnn().Close();
        })
        .Ejecutar();
    return resultado;
}

void RegistroConexion::CmdRegistrar_Click(ModeloAcceso& m) {
    DB_Dll& db = global_->DB();
    const Aplicacion& app = global_->App();
    InterfazUsuario& ui = app.Ui();

    std::string clave;
    std::string servidor;       // the server box as it stood before the trial (step 6)
    bool terminada = false;     // ended before the ODBC program (entry exists, no connection)
    bool convencion = false;    // the convention login connected

    // For an error not in the list, this filter shows the message with OcultarClaves applied and
    // ends the chain. terminada stays false, so the second chain still runs.
    auto tabla = [&](const ErrorRegistro& e) {
        if (ErrorTolerado(e.Numero)) return Accion::Siguiente;
        ui.MsgBox("SQL Server start failed.  " + std::string("\r") + "SQL-DMO error:  " + std::to_string(e.Numero) +
                      " " + Utilidades::OcultarClaves(e.Descripcion),
                  Estilo::SoloAceptar);
        return Accion::Terminar;
    };
    auto agregar = [&] {
        // The database box's text is passed three times and the key is passed first.
        AgregarBase(app, global_->Util(), clave, m.TxtDbName, m.TxtDbName, m.TxtDbName, m.TxtServidor);
    };

    // Steps 1 to 9: any failure outside the table continues with the ODBC program.
    Procedimiento(Politica::Silenciosa)
        .Filtro(tabla)
        .Paso([&] { clave = ClaveRegistro(m.TxtDbName, m.TxtServidor); })
        .Paso([&] {
            // mServidor is cleared so that a non-blank server after DatosBase means the key was
            // found as a display name. The path is set here when llenarlist never ran.
            m.mServidor.clear();
            if (m.mRutaBases.empty()) m.mRutaBases = RutaBases(app.CarpetaPrograma());
            m.DatosBase(clave);
        })
        .Paso([&] {
            if (Utilidades::Recortar(m.mServidor).empty()) return;
            ui.MsgBox("La conexion que intenta registrar ya existe ", Estilo::Informacion, "Atencion");
            terminada = true;
            Procedimiento::Fin();
        })
        .Paso([&] {
            Moneda puerto = Utilidades::TextoANumero(m.TxtPuerto);
            // A port that reads as Moneda() becomes 1433; any other number is written back in
            // ATexto's form.
            m.mPuerto = puerto == Moneda() ? std::string("1433") : puerto.ATexto();
            m.CambiarCaja(CajaAcceso::TxtPuerto, m.mPuerto);
        })
        .Paso([&] {
            // In place, with the change events: an emptied box shows its prompt again.
            for (CajaAcceso c : {CajaAcceso::TxtServidor, CajaAcceso::TxtUserId, CajaAcceso::TxtUserPassword,
                                 CajaAcceso::TxtDbName})
                m.CambiarCaja(c, Utilidades::Recortar(m.Texto(c)));
        })
        .Paso([&] { servidor = m.TxtServidor; })
        .Paso([&] {
            // Example: the box "demo" is tried with the database, user and password all set to
            // DEMO through pSQLOLEDB.
            const std::string base = Utilidades::Mayusculas(m.TxtDbName);
            convencion = ExisteBaseDeDatos(m.TxtServidor, base, base, base, DB_Dll::pSQLOLEDB);
        })
        .Paso([&] {
            if (convencion) agregar();
        })
        // The typed user and password.
        .Paso([&] {
            // On the typed-login path, a global connection that DB_Dll still flags as open is
            // closed before its globals are replaced.
            if (!convencion && db.gOpenFlag) db.gCnn().Close();
        })
        .Paso([&] {
            if (convencion) return;
            // The typed values go into DB_Dll's globals before OpenServerADODB is called. The
            // second chain later reads gDBName for the ODBC argument.
            db.gServidor = m.TxtServidor;
            db.gUsuario = m.TxtUserId;
            db.gUserPassWord = m.TxtUserPassword;
            db.gDBName = m.TxtDbName;
        })
        .Paso([&] {
            if (!convencion) db.OpenServerADODB(false, adUseClient, "", true, true);
        })
        .Paso([&] {
            if (convencion) return;
            // A typed login that opened registers the entry. A failure is reported and the chain
            // ends with terminada set, so the ODBC program is not started.
            if (db.gOpenFlag) {
                agregar();
                return;
            }
            ui.MsgBox("NO SE PUDO CONECTAR AL SERVIDOR " + m.TxtServidor +
                          " VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO",
                      Estilo::Informacion, "AVISO AL OPERADOR");
            terminada = true;
            Procedimiento::Fin();
        })
        .Ejecutar();
    // Reached with terminada set only when the entry already existed or the typed login failed.
    if (terminada) return;

    // Steps 10 to 12. A failure here is shown the same way and the next step
    // runs (going back to the ODBC program would start it again).
    Procedimiento(Politica::Silenciosa)
        .Filtro([&](const ErrorRegistro& e) {
            // The message is shown as in the first chain, but the chain always continues so that
            // the close and the list reload still run.
            tabla(e);
            return Accion::Siguiente;
        })
        .Paso([&] {
            std::string programa = ProgramaOdbc();
            // Without an ODBC program beside the executable this step does nothing. Example
            // argument: server "SQL01" and database "DEMO" give "Server=SQL01;DB=DEMO;".
            if (programa.empty()) return;
            // One argument: the suite's programs read their arguments joined by blanks.
            pid_t pid = ProcesoHijo::Iniciar(programa, {"Server=" + servidor + ";DB=" + db.gDBName + ";"});
            // The dialog does not wait for the ODBC program, and the program's end is still
            // collected.
            ProcesoHijo::NoEsperar(pid);
        })
        .Paso([&] { db.gCnn().Close(); })
        .Paso([&] { m.llenarlist(); })
        .Ejecutar();
}

// Example: `regdb "C:\x y\a.txt" -s` runs regdb, looked up in PATH, with the two arguments. The
// result is true once the program has started; its exit status is not used. ErrDevuelto is written
// only on failure.
bool RegistroConexion::EjecutarCmdRegDB(const std::string& Archivo, std::string& ErrDevuelto) {
    std::vector<std::string> argumentos = ProcesoHijo::DividirLinea(Archivo);
    if (argumentos.empty()) {
        ErrDevuelto = kErrorEjecutar;
        return false;
    }
    pid_t pid = 0;
    try {
        pid = ProcesoHijo::Iniciar(argumentos.front(), {argumentos.begin() + 1, argumentos.end()}, true);
    } catch (const ErrorEjecucion&) {
        ErrDevuelto = kErrorEjecutar;
        return false;
    }
    InterfazUsuario& ui = global_->App().Ui();
    ProcesoHijo::Esperar(pid, [&] { ui.DoEvents(); });
    return true;
}

// Both callbacks hold global by reference, so global must outlive the model. Each registration
// builds a fresh RegistroConexion.
void PrepararAcceso(ModGlobal& global, ModeloAcceso& modelo) {
    modelo.AlRegistrar = [&global](ModeloAcceso& m) { RegistroConexion(global).CmdRegistrar_Click(m); };
    modelo.AlCrearAccesoDirecto = [&global](ModeloAcceso&) { AccesoDirecto::Crear(global.App()); };
}

}  // namespace holdara
