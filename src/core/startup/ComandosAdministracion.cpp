/*
 * Runs the administration commands that open no window: --encriptar prints the enciphered form of
 * a text, and --crear-empresa and --crear-demo create databases through CreadorEmpresa. Ejecutar
 * checks the first argument and answers a lone --help with the usage. It then enciphers or hands
 * creation to CrearBases. CrearBases parses the options, builds a scripted UI, an Aplicacion and a
 * ModGlobal for the program folder, picks the target server and its password, and reports each
 * database on standard output. Exit status is 0 on success, 1 when the work or the output fails,
 * and 2 on misuse.
 */
#include "startup/ComandosAdministracion.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

#include "access/CreadorEmpresa.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

namespace holdara {

bool ComandosAdministracion::EsComando(const std::vector<std::string>& argumentos) {
    // Only the first argument decides which command runs; the words after it are read by the
    // command itself.
    return !argumentos.empty() &&
           (argumentos.front() == Encriptar || argumentos.front() == CrearEmpresa || argumentos.front() == CrearDemo);
}

std::string ComandosAdministracion::Uso() {
    return "Uso: holdara --crear-demo          crea lo que falte del grupo de empresas de demostración\n"
           "                                   y los enlaces de las que no tienen\n"
           "     holdara --crear-empresa BASE  crea una base de empresa vacía y la registra en BASES.TXT\n"
           "       con --servidor NOMBRE       ambas crean las bases en ese servidor de base de datos\n"
           "           [--usuario USUARIO]     con ese usuario (si no, UsuarioServidor de holdara.ini)\n"
           "           [--clave]               y la clave leída de la entrada estándar (si no,\n"
           "                                   ClaveServidor de holdara.ini)\n"
           "     holdara --encriptar [TEXTO]   imprime la forma cifrada de un texto (de la entrada estándar\n"
           "                                   cuando no se da), para KX210mv.INI y holdara.ini\n";
}

namespace {

// A line of standard input without its line end, nor the UTF-8 byte-order
// mark an editor may put before it.
void Limpiar(std::string& linea) {
    // The mark is removed only at the very start of the line, and only one carriage return from a
    // Windows line end is dropped.
    if (linea.rfind("\xEF\xBB\xBF", 0) == 0) linea.erase(0, 3);
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
}

// Written to standard error on every misuse of the creation options, with status 2.
constexpr const char* kUsoCrear =
    "Uso: holdara --crear-empresa BASE | holdara --crear-demo  [--servidor NOMBRE [--usuario USUARIO] [--clave]]\n";

// One line of standard input, not echoed when it is a terminal; the prompt
// goes to standard error so that the output stays clean.
std::optional<std::string> LeerClave(std::istream& entrada, std::ostream& errores, const std::string& pregunta) {
    // Echo is turned off only for the process's own standard input when it is a terminal; a piped
    // or test stream is read as it is, with no prompt.
    const bool terminal = &entrada == &std::cin && ::isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        errores << pregunta << std::flush;
        ::tcgetattr(STDIN_FILENO, &antes);
        termios sinEco = antes;
        // Only ECHO is cleared, so line input still ends at Enter.
        sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sinEco);
    }
    std::string clave;
    // The result is kept rather than returned at once, so the terminal settings are restored even
    // when input has ended.
    bool leida = static_cast<bool>(std::getline(entrada, clave));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        errores << '\n';
    }
    // End of input gives nothing; the caller reports it as a misuse.
    if (!leida) return std::nullopt;
    Limpiar(clave);
    return clave;
}

int CrearBases(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma, std::istream& entrada,
               std::ostream& salida, std::ostream& errores) {
    const bool demo = argumentos.front() == ComandosAdministracion::CrearDemo;
    std::optional<std::string> base, servidor, usuario;
    bool pedirClave = false;
    // Each option is accepted once: repeating --servidor, --usuario or --clave is a misuse.
    for (size_t i = 1; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        auto valor = [&](std::optional<std::string>& destino) {
            // Fails when the option was already given, has no next word, or the next word is
            // another option; otherwise it consumes that word by advancing i.
            if (destino || i + 1 >= argumentos.size() || argumentos[i + 1].rfind("--", 0) == 0) return false;
            destino = argumentos[++i];
            return true;
        };
        bool bien = true;
        if (a == "--servidor") bien = valor(servidor);
        else if (a == "--usuario") bien = valor(usuario);
        else if (a == "--clave") {
            bien = !pedirClave;
            pedirClave = true;
        } else if (a.rfind("--clave=", 0) == 0) {
            // A password on the command line would stay in the process list and the shell history.
            errores << "La clave no se da en la línea de comandos: --clave la lee de la entrada estándar\n";
            return 2;
        } else if (!demo && !base && a.rfind("--", 0) != 0) base = a;
        else bien = false;
        if (!bien) {
            errores << kUsoCrear;
            return 2;
        }
    }
    // --crear-empresa needs a base, --usuario and --clave mean nothing without --servidor, and an
    // empty name such as --servidor "" is refused.
    if ((!demo && !base) || (!servidor && (usuario || pedirClave)) || (servidor && servidor->empty())) {
        errores << kUsoCrear;
        return 2;
    }
    try {
        InterfazGuionada sinVentanas;
        Aplicacion app(sinVentanas, carpetaPrograma);
        ModGlobal global(app);
        std::optional<ServidorDestino> destino;
        if (servidor) {
            // A missing --usuario falls back to UsuarioServidor of the settings; the password is
            // filled in below.
            destino = ServidorDestino{*servidor, usuario ? *usuario : global.Config().UsuarioServidor(), {}};
            if (destino->Usuario.empty()) {
                errores << "Falta el usuario del servidor: --usuario USUARIO o UsuarioServidor en holdara.ini\n";
                return 2;
            }
            if (pedirClave) {
                auto clave = LeerClave(entrada, errores, "Clave de " + destino->Usuario + " en " + *servidor + ": ");
                if (!clave) {
                    errores << "No se recibió la clave en la entrada estándar\n";
                    return 2;
                }
                destino->Clave = *clave;
            } else {
                // Without --clave, the settings' ClaveServidor is passed through
                // DesencriptarSiCifrado.
                destino->Clave = global.Util().DesencriptarSiCifrado(global.Config().ClaveServidor());
            }
        }
        // With no --servidor, destino stays empty, and the report names the settings' data folder
        // as the place.
        CreadorEmpresa creador(global, destino);
        if (demo) {
            auto contiene = [](const std::vector<std::string>& lista, const std::string& nombre) {
                return std::find(lista.begin(), lista.end(), nombre) != lista.end();
            };
            std::vector<std::string> bases = creador.CrearGrupoDemo();
            // QL_ESTADISTICAS is reported as well, but only as created or kept: the BASES.TXT and
            // group-link parts are skipped for it.
            bases.emplace_back("QL_ESTADISTICAS");
            const std::vector<std::string> enlazadas = creador.CrearEnlacesDemo();
            const std::string donde = servidor ? "el servidor " + *servidor : global.Config().CarpetaDatos();
            for (const std::string& b : bases) {
                // Each status comes from membership in Creadas, Registradas and the list
                // CrearEnlacesDemo returned. For example, a base in Creadas but not in Registradas
                // prints "creada en ...; ya registrada en BASES.TXT".
                salida << b << ": "
                       << (contiene(creador.Creadas(), b) ? "creada en " + donde : std::string("ya existía, se conserva"));
                if (b != "QL_ESTADISTICAS")
                    salida << (contiene(creador.Registradas(), b) ? "; registrada en BASES.TXT"
                                                                   : "; ya registrada en BASES.TXT");
                if (b != "QL_ESTADISTICAS")
                    salida << (contiene(enlazadas, b) ? "; enlace de grupo grabado"
                                                      : "; su enlace de grupo (claves GRP_) se conserva");
                salida << '\n';
            }
        } else {
            // CrearEstadisticas runs before CrearEmpresa, and its outcome is not reported.
            creador.CrearEstadisticas();
            // The result tells whether a BASES.TXT line was written, which selects the end of the
            // report line.
            const bool registrada = creador.CrearEmpresa(*base);
            salida << "Base de datos " << *base << " creada en "
                   << (servidor ? "el servidor " + *servidor : global.Config().CarpetaDatos())
                   << (registrada ? " y registrada en BASES.TXT\n" : "; BASES.TXT ya tenía su línea\n");
        }
        // A failed write to standard output turns the outcome into status 1.
        return salida ? 0 : 1;
    } catch (const std::exception& e) {
        // Any standard exception from setup or creation, before or after output began, prints its
        // description and gives status 1.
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
    // Asked for, the usage is the answer (never a text to encipher or a base name).
    if (argumentos.size() == 2 && (argumentos[1] == "--help" || argumentos[1] == "-h")) {
        salida << Uso();
        return salida.flush() ? 0 : 1;
    }
    // Both creation commands go to CrearBases; only --encriptar continues here.
    if (argumentos.front() != Encriptar) return CrearBases(argumentos, carpetaPrograma, entrada, salida, errores);
    std::string texto;
    if (argumentos.size() > 1) {
        // Several words are joined by single blanks, so "--encriptar a b" enciphers "a b".
        for (size_t i = 1; i < argumentos.size(); ++i) texto += (i > 1 ? " " : "") + argumentos[i];
    } else if (!std::getline(entrada, texto)) {
        errores << "No se recibió ningún texto para encriptar\n";
        return 2;
    } else {
        Limpiar(texto);
    }
    try {
        Ajustes ajustes(carpetaPrograma);
        InterfazGuionada sinVentanas;  // the cipher shows nothing
        // The cipher uses the key file that Ajustes names for the program folder.
        Utilidades util(sinVentanas, ajustes.ArchivoClave());
        salida << util.Encriptar(texto) << '\n';
        return salida ? 0 : 1;
    } catch (const std::exception& e) {
        errores << RegistroDeExcepcion(e).Descripcion << '\n';
        return 1;
    }
}

}  // namespace holdara
