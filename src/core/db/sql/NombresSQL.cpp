/*
 * Small helpers for SQL object names and file paths: adding or removing square brackets, and
 * dropping an owner prefix, a "->" connection suffix or a file name. StripOwner and stSTF take the
 * name by reference, and StripOwner rewrites it.
 */
#include "db/sql/NombresSQL.h"

#include "db/sql/ArgumentoInvalido.h"

namespace holdara {

std::string AddBrackets(std::string_view rObjName) {
    if (rObjName.find(' ') != std::string_view::npos && !rObjName.starts_with('['))
        return "[" + std::string(rObjName) + "]";
    return std::string(rObjName);
}

std::string StripBrackets(std::string_view rsObjName) {
    if (!rsObjName.starts_with('[')) return std::string(rsObjName);
    // A lone "[" has nothing left once its first and last characters go.
    if (rsObjName.size() < 2) return {};
    // Drops the first and last characters, so "[My Table]" gives "My Table".
    return std::string(rsObjName.substr(1, rsObjName.size() - 2));
}

std::string StripOwner(std::string& rsTblName) {
    const size_t punto = rsTblName.find('.');
    if (punto != std::string::npos) rsTblName = rsTblName.substr(punto + 1);
    return rsTblName;
}

std::string StripConnect(std::string_view rsTblName) {
    const size_t flecha = rsTblName.find("->");
    if (flecha == std::string_view::npos) return std::string(rsTblName);
    if (flecha == 0) textosql::LanzarArgumentoInvalido();
    // Also drops the character just before "->": "T1 ->cn" gives "T1".
    return std::string(rsTblName.substr(0, flecha - 1));
}

std::string StripFileName(std::string_view rsFileName) {
    const size_t separador = rsFileName.find_last_of("\\/");
    if (separador == std::string_view::npos) return {};
    return std::string(rsFileName.substr(0, separador));
}

std::string stSTF(std::string& rsName, bool rnPart) {
    const size_t punto = rsName.find('.');
    const bool dosPuntos = punto != std::string::npos && rsName.find('.', punto + 1) != std::string::npos;
    // With two or more dots, the name loses its first part in place: "o.t.c" becomes "t.c".
    if (dosPuntos) return StripOwner(rsName);
    // With one dot, "o.t" gives "t" when rnPart is set and "o" otherwise; a name with no dot is
    // accepted only when rnPart is set.
    if (rnPart) return punto == std::string::npos ? rsName : rsName.substr(punto + 1);
    if (punto == std::string::npos) textosql::LanzarArgumentoInvalido();
    return rsName.substr(0, punto);
}

}  // namespace holdara
