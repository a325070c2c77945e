#pragma once
// The machine and the person running the program.

#include <string>

namespace holdara {

class InfoSistema {
public:
    // Host name.
    static std::string NombreEquipo();
    // Login name of the process owner (the real user id); the LOGNAME or USER
    // variable when the user database has no entry; the id number last.
    static std::string UsuarioWindows();
    // The first non-blank of the variables temp, tmp, TMPDIR, else /tmp;
    // ending in "/".
    static std::string CarpetaTemporal();

    // Folder of the running executable, ending in "/" (empty when the system
    // cannot tell). For commands that run before any window exists.
    static std::string CarpetaEjecutable();

    // An environment variable; as on Windows a name differing only in letter
    // case also matches (the exact name wins). Empty when unset.
    static std::string Entorno(const std::string& nombre);
};

}  // namespace holdara
