/*
 * Keeps psqlODBC's own log files from piling up. SinBitacora appends CommLog=0;Debug=0; to a
 * connection string that names a PostgreSQL driver and does not already set either key.
 * QuitarAlSalir registers, once per process, an exit handler that deletes this process's log files
 * under /tmp. Archivo builds each file name from a prefix, the executable's name, the login and
 * the process id; the exit handler and both name getters go through it.
 */
#include "db/odbc/BitacoraControlador.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "db/odbc/CadenaOdbc.h"
#include "db/sql/TextoSinCaso.h"
#include "util/InfoSistema.h"

namespace holdara {

namespace {

// The driver names its files after the program (when it can tell it), the
// login and the process id.
std::string Archivo(const char* prefijo, bool conPrograma = true) {
    // When /proc/self/exe cannot be read, ec is set and the returned empty path has an empty
    // filename, so programa becomes just "_".
    std::string programa;
    if (conPrograma) {
        std::error_code ec;
        programa = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string() + "_";
    }
    // For example, prefix "psqlodbc_", program "app" and pid 4321 give "/tmp/psqlodbc_app_"
    // followed by the login and then "4321.log".
    return std::string("/tmp/") + prefijo + programa + InfoSistema::UsuarioWindows() + std::to_string(::getpid()) +
           ".log";
}

// Tries both prefixes, with and without the program part, so four names in all. std::remove on an
// absent file only fails, and its result is ignored.
void Quitar() {
    for (const char* prefijo : {"psqlodbc_", "mylog_"})
        for (bool conPrograma : {true, false}) std::remove(Archivo(prefijo, conPrograma).c_str());
}

}  // namespace

std::string BitacoraControlador::SinBitacora(const std::string& cadena) {
    bool postgres = false, fijada = false;
    for (const auto& [clave, valor] : CadenaOdbc::Analizar(cadena)) {
        if (textosql::IgualesSinCaso(clave, "Driver") && textosql::Contiene(valor, "postgres")) postgres = true;
        if (textosql::IgualesSinCaso(clave, "CommLog") || textosql::IgualesSinCaso(clave, "Debug")) fijada = true;
    }
    // Keys are compared ignoring case. A string for another driver, or one where the caller
    // already set CommLog or Debug, is returned unchanged.
    if (!postgres || fijada) return cadena;
    std::string r = cadena;
    // A separator is added only when the text does not already end in ";". For example,
    // "Driver=postgresql;UID=u" becomes "Driver=postgresql;UID=u;CommLog=0;Debug=0;".
    if (!r.empty() && r.back() != ';') r += ';';
    return r + "CommLog=0;Debug=0;";
}

void BitacoraControlador::QuitarAlSalir() {
    static std::once_flag una;
    // call_once registers the handler a single time however often this is called. atexit handlers
    // run only on normal termination.
    std::call_once(una, [] { std::atexit(Quitar); });
}

// These are the same names that Quitar deletes first, built with the program part.
std::string BitacoraControlador::ArchivoComunicacion() { return Archivo("psqlodbc_"); }
std::string BitacoraControlador::ArchivoDepuracion() { return Archivo("mylog_"); }

}  // namespace holdara
