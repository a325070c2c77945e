/*
 * Builds the texts behind holdara --help and holdara --version and spots a "--" word the program
 * does not know. Uso joins the parameter-line usage with the usage each command class gives.
 * Version appends the build's version text. OpcionDesconocida scans the arguments.
 */
#include "startup/AyudaPrograma.h"

#include "comparar/ComandoComparar.h"
#include "lookup/ComandoConsulta.h"
#include "mapa/ComandoMapaGrupo.h"
#include "startup/ComandoSql.h"
#include "startup/ComandosAdministracion.h"

#ifndef HOLDARA_VERSION
// When no version is given at build time, Version returns "holdara sin versión".
#define HOLDARA_VERSION "sin versión"
#endif

namespace holdara {

std::string AyudaPrograma::Uso() {
    return "Uso: holdara [LINEA DE PARAMETROS]\n"
           "     Abre la ventana de Holdara con la sesión que pasa el menú de la suite, por ejemplo:\n"
           "       holdara \"@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; "
           "@Caja=1;mido@\"\n"
           "     Claves: @Server, @DbName, @Usuario, @Password, @UsuarioLogeado, @Caja, @Menu, "
           "@ParametroAdicional,\n"
           "     cada una cerrada por \";\". Sin servidor o sin usuario muestra el diálogo \"Control de Acceso\".\n"
           "\n" +
           ComandoConsulta::Uso() +
           "     Muestra la lista de una tabla o sentencia e imprime lo que el operador acepta\n"
           "     (holdara --consulta --help explica cada opción).\n"
           "\n" +
           ComandoSql::Uso() + "\n" + ComandoMapaGrupo::Uso() + "\n" + ComandoComparar::Uso() + "\n" + ComandosAdministracion::Uso() +
           "\n"
           "     holdara --help                esta ayuda\n"
           "     holdara --version             la versión del programa\n"
           "\n"
           "     Cada orden admite --help. Estado de salida: 0 bien, 1 falló (o el operador canceló),\n"
           "     2 mal uso de las opciones.\n";
}

std::optional<std::string> AyudaPrograma::OpcionDesconocida(const std::vector<std::string>& argumentos) {
    // An empty list, or a first word starting with "@" (the suite's parameter line), never yields
    // an unknown option, so later words of that line are never scanned.
    if (argumentos.empty() || argumentos.front().rfind('@', 0) == 0) return std::nullopt;
    for (const std::string& a : argumentos)
        if (a.rfind("--", 0) == 0) return a;
    return std::nullopt;
}

std::string AyudaPrograma::Version() { return std::string("holdara ") + HOLDARA_VERSION; }

}  // namespace holdara
