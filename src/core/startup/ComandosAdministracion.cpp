#include "startup/ComandosAdministracion.h"

#include <istream>
#include <ostream>

#include "startup/Ajustes.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

namespace holdara {

bool ComandosAdministracion::EsComando(const std::vector<std::string>& argumentos) {
    return !argumentos.empty() && argumentos.front() == Encriptar;
}

int ComandosAdministracion::Ejecutar(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma,
                                     std::istream& entrada, std::ostream& salida, std::ostream& errores) {
    if (!EsComando(argumentos)) {
        errores << "Uso: holdara --encriptar [TEXTO]\n";
        return 2;
    }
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
