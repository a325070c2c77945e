#include "startup/AyudaPrograma.h"

#include "lookup/ComandoConsulta.h"
#include "mapa/ComandoMapaGrupo.h"
#include "startup/ComandoSql.h"
#include "startup/ComandosAdministracion.h"

#ifndef HOLDARA_VERSION
#define HOLDARA_VERSION "sin version"
#endif

namespace holdara {

std::string AyudaPrograma::Uso() {
    return "Uso: holdara [LINEA DE PARAMETROS]\n"
           "     Abre la ventana de Holdara con la sesion que pasa el menu de la suite, por ejemplo:\n"
           "       holdara \"@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; "
           "@Caja=1;mido@\"\n"
           "     Claves: @Server, @DbName, @Usuario, @Password, @UsuarioLogeado, @Caja, @Menu, "
           "@ParametroAdicional,\n"
           "     cada una cerrada por \";\". Sin servidor o sin usuario muestra el dialogo \"Control de Acceso\".\n"
           "\n" +
           ComandoConsulta::Uso() +
           "     Muestra la lista de una tabla o sentencia e imprime lo que el operador acepta.\n"
           "\n" +
           ComandoSql::Uso() + "\n" + ComandoMapaGrupo::Uso() + "\n" + ComandosAdministracion::Uso() +
           "\n"
           "     holdara --help                esta ayuda\n"
           "     holdara --version             la version del programa\n";
}

std::string AyudaPrograma::Version() { return std::string("holdara ") + HOLDARA_VERSION; }

}  // namespace holdara
