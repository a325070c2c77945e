/*
 * Builds the session's parameter line and splits it into session and connection fields.
 * PrepararLinea picks the explicit line or the command line, falls back to the INI section named
 * by the machine key, then stores that key and the toolbar flag. LeerClaves then reads each key
 * from the line into SesionGlobal and DatosConexion. Both run their steps through a silent
 * Procedimiento whose filter passes over an invalid-argument failure and stops at any other, so a
 * stop leaves the later fields as they were.
 */
#include "startup/ParametrosSesion.h"

#include <limits>

#include "comun/Procedimiento.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "util/ArchivoIni.h"
#include "util/InfoSistema.h"
#include "util/Utf8.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// A position or length that does not fit the text is passed over; any other
// failure ends the reading without a message.
Accion FiltroLectura(const ErrorRegistro& e) {
    return e.Numero == CodigoError::ArgumentoInvalido ? Accion::Siguiente : Accion::Terminar;
}

// Measured in UTF-8 characters by Utf8::Longitud and cut by Utf8::Izquierda, not in bytes.
constexpr size_t kLargoClaveEquipo = 50;

}  // namespace

ParametrosSesion::Entrada ParametrosSesion::EntradaDe(const Aplicacion& app, bool usarIni,
                                                     std::string lineaParametros) {
    return {usarIni, std::move(lineaParametros), app.LineaComandos(), InfoSistema::NombreEquipo(),
            InfoSistema::UsuarioWindows()};
}

std::string ParametrosSesion::ElegirLinea(const std::string& lineaParametros, const std::string& lineaComandos) {
    // Only an exactly empty parameter line yields to the command line; a line of spaces is kept
    // here and handled by the INI fallback.
    return lineaParametros.empty() ? lineaComandos : lineaParametros;
}

std::string ParametrosSesion::ClaveEquipo(std::string_view nombreEquipo, std::string_view usuario) {
    std::string clave = Utilidades::Mayusculas(nombreEquipo) + "|" + Utilidades::Mayusculas(usuario);
    // The length is checked on the trimmed key but cut from the untrimmed one; for example, host
    // "pc01" and user "ana" give "PC01|ANA", well under 50, so it is kept whole.
    if (Utf8::Longitud(Utilidades::Recortar(clave)) > kLargoClaveEquipo)
        clave = std::string(Utf8::Izquierda(clave, kLargoClaveEquipo));
    return clave;
}

std::string ParametrosSesion::LineaDesdeIni(const ArchivoIni& ini, Utilidades& util, const Ajustes& ajustes,
                                            const std::string& claveEquipo) {
    // For example, key "PC01|ANA" reads section "PC01|ANABaseDeDatos".
    const std::string seccion = claveEquipo + "BaseDeDatos";
    std::string servidor = ini.LeerValor(ArchivoIniSuite, seccion, "Servidor", "");
    std::string base = ini.LeerValor(ArchivoIniSuite, seccion, "DbName", "");
    // The INI holds user and password enciphered. When it has none, the
    // settings give them (plain or enciphered) without touching the cipher
    // key, which the suite's "Encriptar then Desencriptar" of a built-in
    // default comes down to.
    auto secreto = [&](const char* clave, const std::string& respaldo) {
        if (auto v = ini.Buscar(ArchivoIniSuite, seccion, clave)) return util.Desencriptar(*v);
        return util.DesencriptarSiCifrado(respaldo);
    };
    std::string usuario = secreto("Usuario", ajustes.UsuarioRespaldo());
    std::string clave = secreto("UserPassWord", ajustes.ClaveRespaldo());
    for (std::string* v : {&servidor, &base, &usuario, &clave}) *v = Utilidades::QuitarCaracteres(*v, U"|");
    // The line uses the "@key= value;" shape that ValorClave reads back, which drops the "=" and
    // trims the blank after it; @Caja is always 1 here.
    return "@server=" + servidor + "; @dbname= " + base + "; @usuario= " + usuario + "; @Password= " + clave +
           "; @ParametroAdicional=; @Caja=1;mido@";
}

int32_t ParametrosSesion::FlatToolbars(const ArchivoIni& ini, const std::string& claveEquipo) {
    // A missing key reads as "1".
    std::string texto = ini.LeerValor(ArchivoIniSuite, claveEquipo, "FlatToolbars", "1");
    try {
        int64_t n = Utilidades::TextoAEntero(texto);
        // A value outside the 32-bit range, for example 3000000000, gives 0, as does any text for
        // which TextoAEntero throws ErrorEjecucion.
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return 0;
        return static_cast<int32_t>(n);
    } catch (const ErrorEjecucion&) {
        return 0;  // a number too large for any flag is no flag
    }
}

std::string ParametrosSesion::ValorClave(std::string_view linea, std::string_view clave, std::string_view porDefecto) {
    size_t pos = Utilidades::BuscarSinMayusculas(linea, clave);
    // An empty key gives the default even when the search reported a position. For example, with
    // line "@Server=SRV01; @DbName= Ventas" and key "@DbName", no ";" follows, so the value is "=
    // Ventas", which becomes "Ventas".
    if (clave.empty() || pos == std::string_view::npos) return std::string(porDefecto);
    size_t inicio = pos + clave.size();
    size_t fin = linea.find(';', pos);
    // fin falls below inicio only when the key itself holds a ";", since the search starts at the
    // key.
    if (fin == std::string_view::npos || fin < inicio) fin = linea.size();  // no ";": to the end of the line
    // Every "=" anywhere in the value goes, not just the leading one, so "@Password=a=b" gives
    // "ab".
    std::string valor = Utilidades::QuitarCaracteres(linea.substr(inicio, fin - inicio), U"=");
    return Utilidades::Recortar(valor);
}

std::string ParametrosSesion::ExtraerServidor(std::string_view servidor) {
    // Text up to the first "/" is dropped, then everything from the first ":" after that, so
    // "a/b/c:1" gives "b/c".
    size_t barra = servidor.find('/');
    if (barra != std::string_view::npos) servidor = servidor.substr(barra + 1);
    size_t dosPuntos = servidor.find(':');
    if (dosPuntos != std::string_view::npos) servidor = servidor.substr(0, dosPuntos);
    return std::string(servidor);
}

bool ParametrosSesion::PedirParametros(std::string_view servidor, std::string_view usuario) {
    // A value of only blanks counts as empty.
    return Utilidades::Recortar(servidor).empty() || Utilidades::Recortar(usuario).empty();
}

// The steps run in this order: the fallback needs the chosen line, and gFlatToolbars reads the INI
// section named by gClaveEquipo, so the key's step must come before it.
bool ParametrosSesion::PrepararLinea(const Entrada& entrada, const ArchivoIni& ini, Utilidades& util,
                                     const Ajustes& ajustes, SesionGlobal& sesion, std::string& linea) {
    return Procedimiento(Politica::Silenciosa)
        .Filtro(FiltroLectura)
        .Paso([&] { linea = ElegirLinea(entrada.LineaParametros, entrada.LineaComandos); })
        .Paso([&] {
            // The fallback needs both UsarIni and a line that is blank after trimming.
            if (entrada.UsarIni && Utilidades::Recortar(linea).empty())
                linea = LineaDesdeIni(ini, util, ajustes, ClaveEquipo(entrada.NombreEquipo, entrada.UsuarioWindows));
        })
        .Paso([&] { sesion.gClaveEquipo = ClaveEquipo(entrada.NombreEquipo, entrada.UsuarioWindows); })
        .Paso([&] { sesion.gFlatToolbars = FlatToolbars(ini, sesion.gClaveEquipo); })
        .Ejecutar();
}

ParametrosSesion::Resultado ParametrosSesion::LeerClaves(const std::string& linea, bool yaConectado,
                                                        SesionGlobal& sesion, DatosConexion& conexion) {
    Resultado r;
    // Leida stays false and Completo true, and no session or connection field is touched.
    if (yaConectado) return r;  // the session keeps what it has
    r.Leida = true;
    std::string servidor, base, usuario, clave;
    // Completo is Ejecutar's result; when a step ends the reading, fields assigned by earlier
    // steps keep their new values.
    r.Completo = Procedimiento(Politica::Silenciosa)
                     .Filtro(FiltroLectura)
                     .Paso([&] { sesion.gParametroAdicional = ValorClave(linea, "@ParametroAdicional"); })
                     .Paso([&] { sesion.gMenu = ValorClave(linea, "@Menu"); })
                     .Paso([&] { servidor = ValorClave(linea, "@Server"); })
                     .Paso([&] { base = ValorClave(linea, "@DbName"); })
                     .Paso([&] { usuario = ValorClave(linea, "@Usuario"); })
                     .Paso([&] { clave = ValorClave(linea, "@Password"); })
                     .Paso([&] { sesion.gUsuarioLogeado = ValorClave(linea, "@UsuarioLogeado"); })
                     .Paso([&] { sesion.gCaja = ValorClave(linea, "@Caja", "1"); })
                     .Paso([&] { conexion.gUsuario = usuario; })
                     .Paso([&] { conexion.gDBName = base; })
                     .Paso([&] { conexion.gUserPassWord = clave; })
                     .Paso([&] { conexion.gServidor = ExtraerServidor(servidor); })
                     .Paso([&] { r.PedirParametros = PedirParametros(servidor, usuario); })
                     .Ejecutar();
    return r;
}

}  // namespace holdara
