/*
 * Runs the start-up steps in order inside one procedure: the parameter line, the main connection
 * and its settings, the statistics connection, the default database, the lookup set-up, the
 * configuration and the access log. Two flags set partway through gate the rest. An already open
 * connection skips every step from reading the keys to the isolation level. An empty database name
 * skips the DSN, folder, lookup and configuration steps. ConectarEstadisticas sets the session
 * time-out that the main connection then takes. ElegirSkin works on its own and reads the user's
 * skin from kx210mv.ini.
 */
#include "startup/InicioSistema.h"

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Motor.h"
#include "startup/Ajustes.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/ControlAcceso.h"
#include "startup/Aplicacion.h"
#include "startup/DatosConexion.h"
#include "startup/ModGlobal.h"
#include "startup/ParametrosSesion.h"
#include "util/ArchivoIni.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

namespace holdara {

void InicioSistema::Ejecutar(bool UsarIni, const std::string& LineaParametros, std::string& ConnString,
                             int32_t lCursor) {
    ModGlobal& g = *g_;
    Aplicacion& app = g.App();
    std::string carpeta;
    std::string linea;
    ParametrosSesion::Resultado leido;
    bool saltarConexion = false;
    bool saltarBase = false;

    // An invalid argument (a position outside a text) is passed over; any
    // other failure ends the start-up here, without a message.
    auto filtro = [](const ErrorRegistro& e) {
        return e.Numero == CodigoError::ArgumentoInvalido ? Accion::Siguiente : Accion::Terminar;
    };
    auto conectado = [&] { return saltarConexion; };
    auto sinBase = [&] { return saltarBase; };

    Procedimiento(Politica::Silenciosa)
        .Filtro(filtro)
        .Paso([&] { carpeta = Utilidades::NormalizarRuta(app.CarpetaPrograma()); })
        .Paso([&] { g.ArchivoAyuda = carpeta + "htmlhelp/veltra.chm"; })
        .Paso([&] {
            // Sets black text on a white background as the defaults.
            g.Valores.gColorLetra = 0;
            g.Valores.gColorFondo = 0xFFFFFF;
        })
        .Paso([&] {
            ParametrosSesion::Entrada entrada{UsarIni, LineaParametros, app.LineaComandos(),
                                              InfoSistema::NombreEquipo(), InfoSistema::UsuarioWindows()};
            ArchivoIni ini(carpeta);
            // A line that cannot be prepared throws, and the filter then ends the start-up.
            if (!ParametrosSesion::PrepararLinea(entrada, ini, g.Util(), g.Config(), g.Sesion, linea))
                throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "parameter line");
        })
        .Paso([&] { saltarConexion = g.DB().gOpenFlag; })
        .Paso([&] {
            // The flag was taken once before connecting, so the later steps still see the starting
            // state after OpenServerADODB sets gOpenFlag.
            if (conectado()) return;
            DatosConexion datos;
            // Missing keys end the start-up through the filter; otherwise the four fields are
            // copied to the database object.
            leido = ParametrosSesion::LeerClaves(linea, false, g.Sesion, datos);
            if (!leido.Completo) throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "parameter line");
            DB_Dll& db = g.DB();
            db.gUsuario = datos.gUsuario;
            db.gDBName = datos.gDBName;
            db.gUserPassWord = datos.gUserPassWord;
            db.gServidor = datos.gServidor;
        })
        .Paso([&] {
            if (conectado()) return;
            // Passes the line's PedirParametros and the caller's cursor location and connection
            // string to the open.
            g.DB().OpenServerADODB(leido.PedirParametros, lCursor, ConnString, true, true);
        })
        .Paso([&] {
            if (conectado()) return;
            // The program did not run: status 1, as for any command that failed.
            if (!g.DB().gOpenFlag) app.TerminarPrograma(1);
        })
        .Paso([&] {
            // Runs only on a new connection; it sets the time-out that the following steps apply.
            if (!conectado()) ConectarEstadisticas();
        })
        .Paso([&] {
            if (!conectado()) g.Sesion.gUsuarioLogeado = g.DB().gUsuario;
        })
        .Paso([&] {
            if (!conectado()) g.DB().gCnn().CommandTimeout(g.Sesion.gTimeOut);
        })
        .Paso([&] {
            // Reads on this connection do not wait for other sessions' locks.
            if (!conectado()) g.DB().gCnn().IsolationLevel(adXactReadUncommitted);
        })
        .Paso([&] { saltarBase = g.DB().gDBName.empty(); })
        .Paso([&] {
            // An empty database name skips every step from here on except the access log.
            if (sinBase()) return;
            DB_Dll& db = g.DB();
            // Braced where the ODBC rules need it; a value no quoting carries leaves it empty.
            try {
                // The database name is used as the DSN name.
                g.Sesion.gCadenaDSN = "DSN=" + CadenaOdbc::Valor(db.gDBName) + "; UID=" + CadenaOdbc::Valor(db.gUsuario) +
                                      "; PWD=" + CadenaOdbc::Valor(db.gUserPassWord);
            } catch (const ErrorMotor&) {
                g.Sesion.gCadenaDSN.clear();
            }
        })
        .Paso([&] {
            if (!sinBase()) g.Aux().FijarCarpetaAplicacion(carpeta);
        })
        .Paso([&] {
            if (!sinBase()) g.DB().gCnn().DefaultDatabase(g.DB().gDBName);
        })
        .Paso([&] {
            // The lookup engine's set-up and its definition file.
            if (!sinBase() && g.AlPrepararConsultas) g.AlPrepararConsultas(carpeta);
        })
        .Paso([&] {
            // Set again after the lookup set-up, so the configuration is read against the
            // session's database whatever that set-up selected.
            if (!sinBase()) g.DB().gCnn().DefaultDatabase(g.DB().gDBName);
        })
        .Paso([&] {
            if (!sinBase()) AlmacenConfiguracion(g).CargarConfiguracion(carpeta);
        })
        .Paso([&] { ControlAcceso(g).VerificaAcceso(""); })
        .Ejecutar();
}

void InicioSistema::ConectarEstadisticas() {
    ModGlobal& g = *g_;
    DB_Dll& est = g.DBEstadisticas();
    AlmacenConfiguracion almacen(g);
    // The time-out is set to 360 first, so that value stays when any later step fails.
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { g.Sesion.gTimeOut = 360; })
        .Paso([&] {
            // Any earlier statistics connection is closed before its fields are replaced.
            if (est.gOpenFlag) est.gCnn().Close();
        })
        .Paso([&] {
            // Uses the main connection's server, a fixed database, and the login from the
            // configuration, deciphering the password when it is stored enciphered.
            est.gProveedor = DB_Dll::pSQLOLEDB;
            est.gServidor = g.DB().gServidor;
            est.gDBName = "QL_ESTADISTICAS";
            est.gUsuario = g.Config().UsuarioEstadisticas();
            est.gUserPassWord = g.Util().DesencriptarSiCifrado(g.Config().ClaveEstadisticas());
        })
        .Paso([&] { est.OpenServerADODB(false, adUseClient, "", true, false); })
        .Paso([&] {
            // When the connection did not open, the time-out stays 360.
            if (!est.gOpenFlag) return;
            est.gCnn().DefaultDatabase("QL_ESTADISTICAS");
            std::string aux;
            // TimeOut comes from the shared configuration, rounded to an integer; for example,
            // 120.6 gives 121.
            int64_t n = Utilidades::TextoANumero(almacen.CfgQL("TimeOut", aux)).RedondearEntero();
            // A value outside the 16-bit range does not convert: this step is
            // passed over, the time-out stays 360 and the shared row is kept.
            if (n < -32768 || n > 32767)
                throw ErrorEjecucion(CodigoError::Desbordamiento, "Overflow");
            g.Sesion.gTimeOut = static_cast<int16_t>(n);
            // A stored zero is written back under BaseDeDatos, and the next step then gives the
            // session 360.
            if (g.Sesion.gTimeOut == 0)
                almacen.GrabaCfgQL("TimeOut", Valor(int64_t{g.Sesion.gTimeOut}), "", false, "BaseDeDatos", true);
        })
        .Paso([&] {
            if (g.Sesion.gTimeOut == 0) g.Sesion.gTimeOut = 360;
        })
        .Ejecutar();
}

SkinElegido InicioSistema::ElegirSkin() const {
    std::string carpeta = Utilidades::NormalizarRuta(g_->App().CarpetaPrograma());
    ArchivoIni ini(carpeta);
    // The section depends on the Windows user: user ana reads section ANAStyles.
    std::string seccion = Utilidades::Mayusculas(InfoSistema::UsuarioWindows()) + "Styles";
    SkinElegido s;
    // A missing value counts as 1, the Vista sheet.
    int64_t n = Utilidades::TextoANumero(ini.LeerValor("kx210mv.ini", seccion, "Styles", "1")).RedondearEntero();
    // A number outside 16 bits becomes 0, which the switch sends to the default Office2007 sheet,
    // as it does 5 or any other unlisted number.
    s.Numero = (n < -32768 || n > 32767) ? 0 : static_cast<int16_t>(n);
    // The suite's skin files, shipped here as Qt style sheets of the same names.
    switch (s.Numero) {
        case 1: s.Archivo = carpeta + "Styles/Vista.qss"; break;
        case 2: s.Archivo = carpeta + "Styles/WinXP.Luna.qss"; break;
        case 3: s.Archivo = carpeta + "Styles/WinXP.Royale.qss"; break;
        case 4:
            // Only skin 4 names an INI file alongside its sheet.
            s.Archivo = carpeta + "Styles/iTunes/Normalitunes.qss";
            s.ArchivoIni = "Normalitunes.ini";
            break;
        default: s.Archivo = carpeta + "Styles/Office2007.qss"; break;
    }
    return s;
}

}  // namespace holdara
