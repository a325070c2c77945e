#include "db/sqlite/EsquemaSqlite.h"

#include <cstdlib>
#include <vector>

#include "comun/Numeros.h"
#include "db/ado/Motor.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

// Gives an engine value as text so it can be compared with catalogue strings. A double goes
// through EnteroTruncado's integer when there is one, otherwise through `std::to_string`'s
// six-decimal form; any other alternative gives "".
std::string Texto(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto e = std::get_if<int64_t>(&v)) return std::to_string(*e);
    if (auto d = std::get_if<double>(&v)) {
        if (auto n = EnteroTruncado(*d)) return std::to_string(*n);
        return std::to_string(*d);
    }
    return {};
}

// Tokens of SQLite DDL: names (unquoted), punctuation, literals skipped.
std::vector<std::string> Tokens(std::string_view s) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // Whitespace only separates tokens and never becomes one.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // An unterminated block comment swallows the rest of the text.
            size_t f = s.find("*/", i + 2);
            i = f == std::string_view::npos ? s.size() : f + 2;
        } else if (c == '"' || c == '`' || c == '[' || c == '\'') {
            // Inside quotes, backticks and string literals a doubled closing character is one
            // escaped character; inside brackets nothing is escaped.
            char cierre = c == '[' ? ']' : c;
            std::string t;
            size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == cierre) {
                    if (cierre != ']' && j + 1 < s.size() && s[j + 1] == cierre) {
                        t += cierre;
                        j += 2;
                        continue;
                    }
                    break;
                }
                t += s[j++];
            }
            // Skips the closing character; an unterminated quote leaves `i` past the end, which
            // ends the loop.
            i = j + 1;
            // A quoted name keeps its unquoted text (`[Nombre Cliente]` gives "Nombre Cliente"). A
            // string literal's contents are dropped, so a word such as COLLATE inside a DEFAULT
            // string is never read as a keyword.
            r.push_back(c == '\'' ? "'" : t);  // a literal counts as one token
        } else if (c == '(' || c == ')' || c == ',') {
            r.emplace_back(1, c);
            ++i;
        } else {
            // A bare word ends at whitespace, punctuation or the start of a quote.
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r' && s[j] != '\n' && s[j] != '(' &&
                   s[j] != ')' && s[j] != ',' && s[j] != '\'' && s[j] != '"' && s[j] != '`' && s[j] != '[')
                ++j;
            r.emplace_back(s.substr(i, j - i));
            i = j;
        }
    }
    return r;
}

}  // namespace

// Rows arrive sorted by index name and then key position, so the rows of one index are
// consecutive. `entero` accepts integers, booleans and numeric text.
std::vector<IndiceCatalogo> EsquemaSqlite::Indices(const std::vector<std::vector<Valor>>& filas) {
    auto entero = [](const Valor& v) -> int64_t {
        if (auto n = std::get_if<int64_t>(&v)) return *n;
        if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
        if (auto s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
        return 0;
    };
    auto texto = [](const Valor& v) {
        auto s = std::get_if<std::string>(&v);
        return s ? *s : std::string();
    };
    std::vector<IndiceCatalogo> r;
    std::string descartado;
    for (const auto& f : filas) {
        if (f.size() < 7) continue;
        const std::string nombre = texto(f[0]);
        // Once an index has been dropped, its remaining rows are skipped by name.
        if (nombre == descartado) continue;
        // A change of name starts a new index from that row's unique and primary-key flags.
        if (r.empty() || r.back().Nombre != nombre) {
            r.push_back({nombre, entero(f[1]) != 0, entero(f[2]) != 0, {}, {}});
            // Partial indexes are dropped.
            if (entero(f[3]) != 0) {
                r.pop_back();
                descartado = nombre;
                continue;
            }
        }
        // One expression key (cid < 0) or unnamed column drops the whole index, columns already
        // gathered included. For an index on (a, lower(b)), row a is pushed and row lower(b) pops
        // it.
        if (entero(f[4]) < 0 || texto(f[5]).empty()) {
            r.pop_back();
            descartado = nombre;
            continue;
        }
        r.back().Columnas.push_back(texto(f[5]));
        r.back().Descendente.push_back(entero(f[6]) != 0);
    }
    return r;
}

std::map<std::string, std::string> EsquemaSqlite::Colaciones(std::string_view sql, bool& autoincremento) {
    std::map<std::string, std::string> r;
    autoincremento = false;
    std::vector<std::string> t = Tokens(sql);
    size_t i = 0;
    while (i < t.size() && t[i] != "(") ++i;
    ++i;
    // One column definition or table constraint per top-level comma.
    while (i < t.size()) {
        size_t inicio = i;
        int nivel = 0;
        // Collects one definition up to a comma or ")" at depth 0. `nivel` keeps the commas in
        // DECIMAL(10,2) or CHECK(...) inside the definition.
        while (i < t.size() && !(nivel == 0 && (t[i] == "," || t[i] == ")"))) {
            if (t[i] == "(") ++nivel;
            else if (t[i] == ")") --nivel;
            ++i;
        }
        if (inicio < i) {
            std::string primero = textosql::EnMayusculas(t[inicio]);
            // A table constraint's COLLATE names no column of its own, so it is not recorded;
            // AUTOINCREMENT anywhere still sets the flag.
            bool restriccion = primero == "CONSTRAINT" || primero == "PRIMARY" || primero == "UNIQUE" ||
                               primero == "CHECK" || primero == "FOREIGN";
            for (size_t k = inicio; k < i; ++k) {
                std::string w = textosql::EnMayusculas(t[k]);
                if (w == "AUTOINCREMENT") autoincremento = true;
                // The key is the definition's first token, the column name already unquoted, and
                // the value is the word after COLLATE. For example, "`Codigo` TEXT COLLATE
                // holdara_ci" gives CODIGO → HOLDARA_CI.
                if (!restriccion && w == "COLLATE" && k + 1 < i) r[textosql::EnMayusculas(t[inicio])] = textosql::EnMayusculas(t[k + 1]);
            }
        }
        // The list's closing ")" ends the scan; any trailing clauses are not read.
        if (i >= t.size() || t[i] == ")") break;
        ++i;
    }
    return r;
}

void EsquemaSqlite::Comprobar() {
    // The database name is part of the key, so moving to another database clears the cache even
    // when the versions match.
    std::string version = motor_.BaseDatosPredeterminada() + "/";
    ResultadoEjecucion r = motor_.Ejecutar(
        "SELECT (SELECT schema_version FROM main.pragma_schema_version), "
        "(SELECT schema_version FROM temp.pragma_schema_version)");
    // When the query gives no single row, the key is the database name followed by "/" alone.
    if (r.Filas && r.Filas->NumFilas() == 1) version += Texto(r.Filas->En(0, 0)) + "/" + Texto(r.Filas->En(0, 1));
    if (version != version_) {
        tablas_.clear();
        version_ = version;
    }
}

namespace {
constexpr std::string_view kMarcaTipos = "/* holdara tipos: ";
}

std::string EsquemaSqlite::ComentarioTipos(const std::string& tipos) {
    return std::string(kMarcaTipos) + tipos + " */";
}

std::vector<std::string> EsquemaSqlite::TiposDeVista(std::string_view crearVista) {
    std::vector<std::string> r;
    size_t ini = crearVista.find(kMarcaTipos);
    // Without the marker the result is empty, and every computed column stays of unknown type.
    if (ini == std::string_view::npos) return r;
    ini += kMarcaTipos.size();
    size_t fin = crearVista.find(" */", ini);
    if (fin == std::string_view::npos) return r;
    std::string_view lista = crearVista.substr(ini, fin - ini);
    // Splits on '|'. A trailing '|' yields a final empty entry, so "datetime|int|" gives
    // "datetime", "int", "". An empty list gives one "".
    for (size_t p = 0;;) {
        size_t barra = lista.find('|', p);
        r.emplace_back(lista.substr(p, barra == std::string_view::npos ? std::string_view::npos : barra - p));
        if (barra == std::string_view::npos) break;
        p = barra + 1;
    }
    return r;
}

const tsql::TablaEsquema* EsquemaSqlite::Tabla(std::string_view nombre) {
    std::string clave = textosql::EnMayusculas(nombre);
    auto it = tablas_.find(clave);
    // A cached miss answers nullptr without querying again.
    if (it != tablas_.end()) return it->second ? &*it->second : nullptr;
    std::optional<tsql::TablaEsquema> tabla;
    Valor n = std::string(nombre);
    // Temp rows come before main rows and only the first row is read, so a temp table hides a main
    // one of the same name; names match without regard to case.
    ResultadoEjecucion r = motor_.Ejecutar(
        "SELECT 'temp', name, type, sql FROM temp.sqlite_schema WHERE type IN ('table','view') AND name = ? "
        "COLLATE NOCASE UNION ALL SELECT 'main', name, type, sql FROM main.sqlite_schema WHERE type IN "
        "('table','view') AND name = ? COLLATE NOCASE",
        std::vector<Valor>{n, n});
    if (r.Filas && r.Filas->NumFilas() > 0) {
        tsql::TablaEsquema t;
        std::string esquema = Texto(r.Filas->En(0, 0));
        t.Nombre = Texto(r.Filas->En(0, 1));
        t.Temporal = esquema == "temp";
        t.Vista = Texto(r.Filas->En(0, 2)) == "view";
        bool autoincremento = false;
        std::map<std::string, std::string> colaciones;
        if (!t.Vista) colaciones = Colaciones(Texto(r.Filas->En(0, 3)), autoincremento);
        const std::vector<std::string> tiposVista = t.Vista ? TiposDeVista(Texto(r.Filas->En(0, 3)))
                                                            : std::vector<std::string>{};
        std::vector<Valor> args{Valor(t.Nombre), Valor(esquema)};
        // The schema argument keeps the columns on the schema chosen above. Ordering by cid lines
        // each column up with its entry in `tiposVista`.
        ResultadoEjecucion c = motor_.Ejecutar("SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?, ?) ORDER BY cid", args);
        // The identity is only recognised when the primary key has exactly one column.
        int claves = 0;
        for (size_t i = 0; c.Filas && i < c.Filas->NumFilas(); ++i)
            if (Texto(c.Filas->En(i, 2)) != "0") ++claves;
        for (size_t i = 0; c.Filas && i < c.Filas->NumFilas(); ++i) {
            tsql::ColumnaEsquema col;
            col.Nombre = Texto(c.Filas->En(i, 0));
            std::string declarado = Texto(c.Filas->En(i, 1));
            col.Tipo = tsql::TipoSql::Declarado(declarado);
            // SQLite's AUTOINCREMENT rowid is what SQL Server calls the identity.
            col.Identidad = autoincremento && claves == 1 && Texto(c.Filas->En(i, 2)) == "1" &&
                            textosql::EnMayusculas(declarado) == "INTEGER";
            // An identity column takes TipoSql::Entero(), whatever its declared INTEGER would map
            // to.
            if (col.Identidad) col.Tipo = tsql::TipoSql::Entero();
            // The view's noted type is used only where the declared type maps to no known type and
            // the note is not empty.
            if (!col.Tipo.Conocido() && i < tiposVista.size() && !tiposVista[i].empty())
                col.Tipo = tsql::TipoSql::Declarado(tiposVista[i]);
            // A column admits nulls only when it is neither NOT NULL nor part of the primary key.
            col.AdmiteNulos = Texto(c.Filas->En(i, 3)) == "0" && Texto(c.Filas->En(i, 2)) == "0";
            auto k = colaciones.find(textosql::EnMayusculas(col.Nombre));
            if (k != colaciones.end()) col.Colacion = k->second;
            t.Columnas.push_back(std::move(col));
        }
        tabla = std::move(t);
    }
    // The entry is stored even when empty. The returned pointer into the map stays valid until
    // Comprobar or Olvidar clears it.
    auto [pos, nuevo] = tablas_.emplace(clave, std::move(tabla));
    return pos->second ? &*pos->second : nullptr;
}

}  // namespace holdara
