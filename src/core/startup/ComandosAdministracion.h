#pragma once
// Commands an administrator runs instead of a session:
//
//   holdara --encriptar           reads one line from standard input and prints
//                                 its enciphered form (the text stays out of the
//                                 shell history and the process list)
//   holdara --encriptar TEXTO     the same for the arguments joined by blanks
//   holdara --crear-empresa BASE  creates an empty company database BASE on the
//                                 embedded engine and registers it in BASES.TXT
//   holdara --crear-demo          creates what is missing of the demo company group,
//                                 and the links of the companies that have none
//   ... --servidor NOMBRE [--usuario USUARIO] [--clave]
//                                 either creation on a database server, with the
//                                 login given or holdara.ini's UsuarioServidor /
//                                 ClaveServidor; --clave reads the password from
//                                 standard input (never from the command line)
//
// The output is what KX210mv.INI (Usuario, UserPassWord) and holdara.ini
// (ClaveRespaldo, ...) take. The cipher key is the installation's
// (Ajustes::ArchivoClave), created on first use.

#include <iosfwd>
#include <string>
#include <vector>

namespace holdara {

class ComandosAdministracion {
public:
    static constexpr const char* Encriptar = "--encriptar";
    static constexpr const char* CrearEmpresa = "--crear-empresa";
    static constexpr const char* CrearDemo = "--crear-demo";

    // True when the arguments (without the program's own name) ask for a command.
    static bool EsComando(const std::vector<std::string>& argumentos);
    static std::string Uso();

    // Runs the command; returns the process's exit code (0 done, 1 failed, 2 misuse).
    static int Ejecutar(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma,
                        std::istream& entrada, std::ostream& salida, std::ostream& errores);
};

}  // namespace holdara
