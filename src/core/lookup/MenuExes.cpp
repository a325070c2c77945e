/*
 * Builds the session line from the database connection and the logged-in session, finds the
 * program's executable and starts it without waiting for it, all as the ordered steps of one
 * procedure under the retry-or-ignore policy. The steps share the local strings `sesion` and
 * `ruta` and the caller's `Parametro` and `Resultado`, so each step reads what the earlier ones
 * left. A step the operator skips leaves those values as they were.
 */
#include "lookup/MenuExes.h"

#include <sys/stat.h>
#include <unistd.h>


#include "access/ProcesoHijo.h"
#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

using U = Utilidades;

// The connection fields of DB() and the session fields are joined in a fixed order, each value put
// in as it is, so a value holding ";" or "@" stays in the line unchanged.
std::string LanzadorProgramas::ParteSesion(ModGlobal& g, const std::string& Parametro) {
    DB_Dll& db = g.DB();
    return " ; @server=" + db.gServidor + "; @dbname=" + db.gDBName + "; @usuario=" + db.gUsuario +
           "; @Password=" + db.gUserPassWord + "; @ParametroAdicional=" + Parametro +
           "; mido@ ; @UsuarioLogeado = " + g.Sesion.gUsuarioLogeado + "; @Caja=" + g.Sesion.gCaja + ";";
}

std::string LanzadorProgramas::RutaPrograma(const std::string& Programa, const std::string& carpetaPrograma) {
    // A full path: whatever follows the six characters of "SHELL:".
    if (Programa.find('\\') != std::string::npos || Programa.find('/') != std::string::npos)
        return U::RutaLocal(Programa.size() > 6 ? Programa.substr(6) : std::string());
    std::string carpeta = U::NormalizarRuta(carpetaPrograma);
    // Without a separator, "SHELL" found anywhere (case ignored) drops the first six characters:
    // "shell:Ventas" gives "Ventas", and "Ventas" stays as it is.
    std::string nombre = U::BuscarSinMayusculas(Programa, "SHELL") == std::string::npos
                             ? Programa
                             : (Programa.size() > 6 ? Programa.substr(6) : std::string());
    return Archivos::ResolverSinMayusculas(carpeta + nombre);
}

pid_t LanzadorProgramas::Iniciar(const std::string& ruta, const std::vector<std::string>& argumentos) {
    struct stat st {};
    // The operator is told which file was looked for, so that it can be put there.
    if (ruta.empty() || ::stat(ruta.c_str(), &st) != 0)
        throw ErrorEjecucion(CodigoError::ArchivoNoEncontrado,
                             "No se encontró el programa " + (ruta.empty() ? std::string("(sin nombre)") : ruta));
    // A directory or device passes stat but is refused here.
    if (!S_ISREG(st.st_mode))
        throw ErrorEjecucion(CodigoError::PermisoDenegado, "No se puede ejecutar " + ruta + ": no es un archivo");

    // Started directly (no shell) and left to run on its own; the error's
    // text never carries the arguments (the password is among them).
    std::vector<std::string> resto(argumentos.size() > 1 ? argumentos.begin() + 1 : argumentos.end(),
                                   argumentos.end());
    pid_t pid = ProcesoHijo::Iniciar(ruta, resto);
    ProcesoHijo::NoEsperar(pid);
    return pid;
}

void MenuExes(ModGlobal& g, const std::string& Programa, std::string& Parametro, int32_t& Resultado) {
    std::string sesion;
    std::string ruta;
    Resultado = 0;
    Procedimiento(Politica::ReintentarIgnorar, DialogoG(g.App(), "MenuExes"))
        .Paso([&] {
            // "X 123" becomes "123"; a text without a blank is kept whole.
            size_t blanco = Parametro.find(' ');
            if (blanco != std::string::npos) Parametro = Parametro.substr(blanco + 1);
        })
        .Paso([&] { sesion = LanzadorProgramas::ParteSesion(g, Parametro); })
        .Paso([&] { ruta = LanzadorProgramas::RutaPrograma(Programa, g.App().CarpetaPrograma()); })
        .Paso([&] {
            // The blank between a program and its arguments is the separator.
            std::string linea = sesion.size() > 0 && sesion.front() == ' ' ? sesion.substr(1) : sesion;
            Resultado = static_cast<int32_t>(LanzadorProgramas::Iniciar(ruta, {ruta, linea}));
        })
        .Paso([&] {
            // Resultado is still 0 only when the launch step did not set it, for example when the
            // operator chose to go on after it failed.
            if (Resultado == 0)
                g.App().Ui().MsgBox(std::string("Opcion no Implementada!") + "\r" +
                                        "Comuniquese con su proveedor de sistemas",
                                    Estilo::Critico, "Atención");
        })
        .Ejecutar();
}

}  // namespace holdara
