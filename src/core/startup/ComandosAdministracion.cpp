#include "startup/ComandosAdministracion.h"

#include <istream>
#include <ostream>

#include "access/CreadorEmpresa.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

namespace holdara {

bool ComandosAdministracion::EsComando(const std::vector<std::string>& argumentos) {
    return !argumentos.empty() &&
           (argumentos.front() == Encriptar || argumentos.front() == CrearEmpresa || argumentos.front() == CrearDemo);
}

std::string ComandosAdministracion::Uso() {
    return "Uso: holdara --crear-demo          crea lo que falte del grupo de empresas de demostracion\n"
           "                                   y los enlaces de las que no tienen\n"
           "     holdara --crear-empresa BASE  crea una base de empresa vacia y la registra en BASES.TXT\n"
           "     holdara --encriptar [TEXTO]   imprime la forma cifrada de un texto (de la entrada estandar\n"
           "                                   cuando no se da), para KX210mv.INI y holdara.ini\n";
}

namespace {

int CrearBases(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma, std::ostream& salida,
               std::ostream& errores) {
    const bool demo = argumentos.front() == ComandosAdministracion::CrearDemo;
    if ((demo && argumentos.size() != 1) || (!demo && argumentos.size() != 2)) {
        errores << "Uso: holdara --crear-empresa BASE | holdara --crear-demo\n";
        return 2;
    }
    try {
        InterfazGuionada sinVentanas;
        Aplicacion app(sinVentanas, carpetaPrograma);
        ModGlobal global(app);
        CreadorEmpresa creador(global);
        if (demo) {
            for (const auto& base : creador.CrearGrupoDemo()) salida << base << '\n';
            creador.CrearEnlacesDemo();
        } else {
            creador.CrearEstadisticas();
            creador.CrearEmpresa(argumentos[1]);
            salida << "Base de datos " << argumentos[1] << " creada en " << global.Config().CarpetaDatos()
                   << " y registrada en BASES.TXT\n";
        }
        return salida ? 0 : 1;
    } catch (const std::exception& e) {
        errores << RegistroDeExcepcion(e).Descripcion << '\n';
        return 1;
    }
}

}  // namespace

int ComandosAdministracion::Ejecutar(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma,
                                     std::istream& entrada, std::ostream& salida, std::ostream& errores) {
    if (!EsComando(argumentos)) {
        errores << Uso();
        return 2;
    }
    if (argumentos.front() != Encriptar) return CrearBases(argumentos, carpetaPrograma, salida, errores);
    std::string texto;
    if (argumentos.size() > 1) {
        for (size_t i = 1; i < argumentos.size(); ++i) texto += (i > 1 ? " " : "") + argumentos[i];
    } else if (!std::getline(entrada, texto)) {
        errores << "No se recibio ningun texto para encriptar\n";
        return 2;
    }
    if (!texto.empty() && texto.back() == '\r') texto.pop_back();
    try {
        Ajustes ajustes(carpetaPrograma);
        InterfazGuionada sinVentanas;  // the cipher shows nothing
        Utilidades util(sinVentanas, ajustes.ArchivoClave());
        salida << util.Encriptar(texto) << '\n';
        return salida ? 0 : 1;
    } catch (const std::exception& e) {
        errores << RegistroDeExcepcion(e).Descripcion << '\n';
        return 1;
    }
}

}  // namespace holdara
