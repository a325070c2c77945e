#pragma once
// holdara --help and holdara --version: the usage of the program's parameter
// line and of every command, or the program's version, printed without
// opening any window.

#include <optional>
#include <string>
#include <vector>

namespace holdara {

class AyudaPrograma {
public:
    static bool EsAyuda(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && (argumentos.front() == "--help" || argumentos.front() == "-h");
    }
    static bool EsVersion(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && argumentos.front() == "--version";
    }
    // An argument that asks for a command or option the program does not
    // have ("--mapa-grupos"), or none. The suite's parameter line begins with
    // "@" and is read as data, whatever its later words hold; Qt's own
    // options (-style, -stylesheet, -platform ...) take one dash.
    static std::optional<std::string> OpcionDesconocida(const std::vector<std::string>& argumentos);
    static std::string Uso();
    // "holdara <version>".
    static std::string Version();
};

}  // namespace holdara
