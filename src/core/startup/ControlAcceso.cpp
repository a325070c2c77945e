/*
 * Writes one Control_Acceso row for each start and runs lists of statements as one transaction on
 * the shared connection. VerificaAcceso finds the user's menu task for the program, builds the
 * row's statement with ArmarSentenciaSQL and passes it to GActualizarDatoScript. That method joins
 * the non-blank lines and runs them after BEGIN TRANSACTION. It then reads the connection's error
 * list and commits or rolls back. On a failure it records the text through GrabarAuxErr and shows
 * the text from MensajeDeErrores. The connection's error list is the only signal of a script's
 * failure, and it is cleared once read.
 */
#include "startup/ControlAcceso.h"

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/sql/SentenciasSQL.h"
#include "db/sql/ValorSQL.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;
// The lines of a script are joined with a bare carriage return, not CR LF.
constexpr const char* CR = "\r";
constexpr const char* CRLF = "\r\n";

// Gives the local time of the moment in the pattern; each pattern used here fits the 32-byte
// buffer.
std::string Formato(std::time_t momento, const char* patron) {
    std::tm tm{};
    localtime_r(&momento, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, patron, &tm);
    return buf;
}

}  // namespace

std::string ControlAcceso::FormatoFechaHora(std::time_t momento) { return Formato(momento, "%d/%m/%y %H:%M"); }
std::string ControlAcceso::FormatoFecha(std::time_t momento) { return Formato(momento, "%d/%m/%y"); }
std::string ControlAcceso::FormatoHora(std::time_t momento) { return Formato(momento, "%H:%M"); }

void ControlAcceso::VerificaAcceso(const std::string& Programa) {
    ModGlobal& g = *g_;
    DB_Dll& db = g.DB();
    const std::string ejecutable = g.App().NombreEjecutable();
    std::string programa;
    std::string tarea;
    std::string sql;
    Recordset rs;
    std::vector<std::string> script;
    bool hayFila = false;

    Procedimiento(Politica::Silenciosa)
        .Paso([&] { programa = Programa.empty() ? ejecutable : Programa; })
        .Paso([&] { g.Sesion.gUsuarioLogeado = db.gUsuario; })
        // This program's own rights are not held under another process name:
        // the suite's program name table has no entry for it.
        .Paso([&] {
            // The trailing blank inside the user's literal is the suite's own;
            // trailing blanks do not count when names are compared.
            std::string usuario = LiteralSQL(g.Sesion.gUsuarioLogeado);
            // Puts the blank before the literal's last character, its closing quote, so the
            // literal 'ANA' becomes 'ANA '.
            usuario.insert(usuario.size() - 1, " ");
            // Any Proceso that contains the program name matches, so several rows can come back;
            // only the first is used.
            std::string patron = LiteralSQL("%" + programa + "%");
            sql = "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ";
            sql += " FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ";
            sql += " WHERE (TA_TAREAS.USUARIO = " + usuario + ") AND (TA_MENU.Proceso LIKE " + patron + ")";
        })
        .Paso([&] { db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true); })
        .Paso([&] {
            // On a freshly opened forward-only recordset, BOF means there is no row.
            if (rs.BOF()) return;
            hayFila = true;
            tarea = U::NuloATexto(rs.Fields("Nombre").Value());
        })
        .Paso([&] {
            if (hayFila) return;
            // With no menu row the task falls back in this order: the main menu for KX210MV, then
            // the executable's name when the database name equals the user name or for one fixed
            // user, otherwise empty.
            if (U::IgualesSinMayusculas(ejecutable, "KX210MV"))
                tarea = "Menu Principal";
            else if (U::IgualesSinMayusculas(db.gDBName, db.gUsuario) ||
                     U::IgualesSinMayusculas(db.gUsuario, "PVQAOOWQCS AHKQJGH FS"))
                tarea = ejecutable;
            else
                tarea.clear();
        })
        .Paso([&] { db.CierraRecordset(rs); })
        .Paso([&] {
            ListaCamposSQL campos;
            auto campo = [&](const char* nombre, std::string valor, bool primero) {
                AgregarCampoSQL(campos, nombre, valor, "'", primero);
            };
            const std::string usuario = g.Sesion.gUsuarioLogeado;
            // Machine, user, program and task are stored trimmed and upper-cased; NombreUsuario
            // keeps the user exactly as logged in.
            campo("Maquina", U::Mayusculas(U::Recortar(InfoSistema::NombreEquipo())), true);
            campo("Usuario", U::Mayusculas(U::Recortar(usuario)), false);
            campo("Formulario", U::Mayusculas(U::Recortar(programa)), false);
            campo("Tarea", U::Mayusculas(U::Recortar(tarea)), false);
            // Ingreso is day/month/two-digit year, a blank, then hours:minutes.
            campo("Ingreso", FormatoFecha() + " " + FormatoHora(), false);
            campo("NombreUsuario", usuario, false);
            std::string condicion;
            ArmarSentenciaSQL(campos, script, "Control_Acceso", false, condicion, false);
        })
        .Paso([&] {
            bool hubo = false;
            int32_t nro = 0;
            std::string ejecutada, mensaje;
            // No error number is controlled, and a failure is shown to the operator.
            GActualizarDatoScript(script, hubo, nro, false, false, ejecutada, mensaje, true);
        })
        .Ejecutar();
}

std::string ControlAcceso::MensajeDeErrores(const Errors& errores, bool Controla2627, bool Controla547,
                                            std::string& MensajeError) {
    std::string mensaje;
    const long n = errores.Count();
    // An empty list returns an empty message and leaves MensajeError as it was.
    if (n == 0) return mensaje;
    auto linea = [&](long i) {
        const Error& e = errores.Item(i);
        return std::to_string(e.NativeError) + " : " + U::OcultarClaves(e.Description) + CRLF;
    };
    if (n == 1) {
        mensaje += linea(0);
        MensajeError = mensaje;
    } else {
        // The last entry (the server's "statement terminated") is not reported.
        for (long i = 0; i < n - 1; ++i) {
            mensaje += linea(i);
            MensajeError = mensaje;
        }
    }
    const int32_t nativo = errores.Item(0).NativeError;
    // Only the first entry's number is checked. A controlled number empties the returned message,
    // so the caller shows nothing, and MensajeError then holds only that entry's description.
    if ((Controla2627 && nativo == 2627) || (Controla547 && nativo == 547)) {
        MensajeError = U::OcultarClaves(errores.Item(0).Description);
        mensaje.clear();
    }
    return mensaje;
}

void ControlAcceso::GActualizarDatoScript(const std::vector<std::string>& Script, bool& HuboError, int32_t& NroError,
                                          bool Controla2627, bool Controla547, std::string& SentenciaEjecutada,
                                          std::string& MensajeError, bool MostrarMensaje) {
    ModGlobal& g = *g_;
    DB_Dll& db = g.DB();
    std::string texto;
    std::string mensaje;
    int32_t numero = 0;

    Procedimiento(Politica::ReintentarIgnorar, DialogoG(g.App(), "GActualizarDatoScript"))
        .Paso([&] { HuboError = false; })
        .Paso([&] {
            for (const auto& l : Script)
                if (!U::Recortar(l).empty()) texto += CR + l;
            // When every line is blank, nothing is sent and no transaction is opened.
            if (texto.empty()) Procedimiento::Fin();
        })
        .Paso([&] { texto = std::string("BEGIN TRANSACTION ") + CR + CR + texto + CR; })
        .Paso([&] {
            // A failing script is not an error here: its error list says what happened.
            try {
                // Set before running, so the caller sees the text even when the script fails.
                SentenciaEjecutada = texto;
                int64_t filas = 0;
                db.EjecutaConsultaSQL(texto, filas);
            } catch (const ErrorEjecucion&) {
            }
        })
        .Paso([&] {
            // Failure is judged by the shared connection's error list, not by an exception.
            Errors& errores = db.gCnn().Errors();
            if (errores.Count() == 0) return;
            numero = errores.Item(0).NativeError;
            HuboError = true;
            mensaje = MensajeDeErrores(errores, Controla2627, Controla547, MensajeError);
            // Cleared so the next script on the connection does not inherit these errors.
            errores.Clear();
        })
        .Paso([&] {
            if (!HuboError) {
                std::string fin = "COMMIT TRANSACTION";
                int64_t filas = 0;
                db.EjecutaConsultaSQL(fin, filas);
                return;
            }
            // A failing rollback is ignored so that the script is still recorded.
            try {
                std::string deshacer = "ROLLBACK TRANSACTION";
                int64_t filas = 0;
                db.EjecutaConsultaSQL(deshacer, filas);
            } catch (const ErrorEjecucion&) {
            }
            // The recorded text includes the BEGIN TRANSACTION prefix.
            GrabarAuxErr(texto, numero, mensaje);
            // A controlled number leaves the message empty, so no box appears.
            if (!U::Recortar(mensaje).empty() && MostrarMensaje)
                g.App().Ui().MsgBox(mensaje, Estilo::Critico, "Aviso al Operador!");
        })
        .Paso([&] { NroError = numero; })
        .Ejecutar();
}

void ControlAcceso::GrabarAuxErr(const std::string& Sentencia, int32_t NroError, const std::string& Descripcion) {
    ModGlobal& g = *g_;
    DB_Dll& db = g.DB();
    Recordset rs;
    // One row is read only to get an updatable recordset on AUX_ERR for AddNew.
    std::string sql = "select  top 1 * from AUX_ERR  with(nolock) ";
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { db.AbrirRecordset(sql, rs, nullptr, adOpenDynamic, adLockOptimistic, -1, true); })
        .Paso([&] { rs.AddNew(); })
        .Paso([&] { rs.Fields("Proceso") = Valor(g.App().NombreEjecutable()); })
        .Paso([&] { rs.Fields("Fecha") = Valor(FormatoFechaHora()); })
        .Paso([&] { rs.Fields("Error") = Valor(int64_t{NroError}); })
        .Paso([&] { rs.Fields("Descripcion") = Valor(U::AjustarLargo(Descripcion, 250)); })
        .Paso([&] { rs.Fields("sql") = Valor(Sentencia); })
        .Paso([&] { rs.Fields("PC") = Valor(InfoSistema::NombreEquipo()); })
        .Paso([&] { rs.Fields("Usuario") = Valor(db.gUsuario); })
        .Paso([&] { rs.Update(); })
        .Paso([&] { db.CierraRecordset(rs); })
        .Ejecutar();
    // Placed after the procedure, so it runs even when a step failed.
    rs.Descartar();
}

}  // namespace holdara
