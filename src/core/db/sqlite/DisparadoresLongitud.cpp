/*
 * Builds the SQLite statements that install or remove a table's pair of temporary BEFORE INSERT
 * and BEFORE UPDATE triggers. The triggers abort with the truncation text when a text value,
 * trailing blanks trimmed, is longer than its column's declared length. Crear puts Quitar's drops
 * first, so the pair is replaced, not duplicated.
 */
#include "db/sqlite/DisparadoresLongitud.h"

#include "db/ado/ConversionValor.h"
#include "db/sqlite/TiposSqlite.h"

namespace holdara {

namespace {
constexpr const char* kPrefijo = "holdara_8152_";

// The name joins the shared prefix, the kind ("ins_" or "upd_") and the table, so Crear and Quitar
// reach the same pair of triggers for a table by name alone.
std::string NombreDisparador(const char* tipo, const std::string& tabla) {
    return kPrefijo + std::string(tipo) + tabla;
}
}  // namespace

std::string DisparadoresLongitud::Citar(std::string_view nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::vector<std::string> DisparadoresLongitud::Quitar(const std::string& tabla) {
    return {"DROP TRIGGER IF EXISTS temp." + Citar(NombreDisparador("ins_", tabla)),
            "DROP TRIGGER IF EXISTS temp." + Citar(NombreDisparador("upd_", tabla))};
}

std::vector<std::string> DisparadoresLongitud::Crear(const std::string& tabla, const std::vector<Columna>& columnas) {
    std::string condicion, vigiladas;
    for (const auto& c : columnas) {
        TipoDeclarado t = TiposSqlite::Interpretar(c.TipoDeclarado);
        if (!ConversionValor::EsTextoConLongitud(t.TipoAdo) || !t.Longitud) continue;
        if (!condicion.empty()) {
            condicion += " OR ";
            vigiladas += ",";
        }
        // For a column Nombre whose declared length is 10 this adds length(rtrim(NEW."Nombre",'
        // '))>10. Several such tests join with OR, so any one column too long fires the trigger.
        condicion += "length(rtrim(NEW." + Citar(c.Nombre) + ",' '))>" + std::to_string(*t.Longitud);
        vigiladas += Citar(c.Nombre);
    }
    if (condicion.empty()) return {};
    std::string cuerpo = " WHEN " + condicion + " BEGIN SELECT RAISE(ABORT,'" + TextoTruncado + "'); END";
    std::vector<std::string> r = Quitar(tabla);
    r.push_back("CREATE TEMP TRIGGER " + Citar(NombreDisparador("ins_", tabla)) + " BEFORE INSERT ON main." +
                Citar(tabla) + cuerpo);
    r.push_back("CREATE TEMP TRIGGER " + Citar(NombreDisparador("upd_", tabla)) + " BEFORE UPDATE OF " + vigiladas +
                " ON main." + Citar(tabla) + cuerpo);
    return r;
}

}  // namespace holdara
