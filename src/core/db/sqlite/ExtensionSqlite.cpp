/*
 * Locates the extension file beside the running program. Otherwise it uses the build path when one
 * is defined, and failing both it returns the path beside the program anyway.
 */
#include "db/sqlite/ExtensionSqlite.h"

#include <filesystem>

namespace holdara {

std::string ExtensionSqlite::CarpetaPrograma() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When `/proc/self/exe` cannot be read, the current directory stands in for the program's
    // folder.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string ExtensionSqlite::Ruta() {
    std::error_code ec;
    std::string junto = CarpetaPrograma() + "/" + NombreArchivo;
    if (std::filesystem::exists(junto, ec)) return junto;
#ifdef HOLDARA_EXTENSION_SQLITE_BUILD
    if (std::filesystem::exists(HOLDARA_EXTENSION_SQLITE_BUILD, ec)) return HOLDARA_EXTENSION_SQLITE_BUILD;
#endif
    return junto;
}

}  // namespace holdara
