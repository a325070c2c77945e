/*
 * Reads a table's or view's columns from the PostgreSQL catalogue the first time the writer asks
 * for it, and caches the answer by lower-cased name, including the answer that the table does not
 * exist. Tabla runs one catalogue query, against the session's temporary schema for a #name or the
 * current schema otherwise. It turns each attribute row into a column. When the column's comment
 * holds "type|name", the name and Transact-SQL type come from there; otherwise they come from the
 * attribute name and TipoDe's reading of format_type's spelling.
 */
#include "db/postgres/EsquemaPostgres.h"

#include "db/ado/Motor.h"

namespace holdara {

namespace {

// Folds only ASCII A–Z, so every other byte, including each byte of a multi-byte UTF-8 character,
// is kept as it is.
std::string Minusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Any value that is not text gives an empty string; a NULL column comment therefore counts as no
// declaration, and TipoDe decides the type.
std::string Texto(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return {};
}

bool EmpiezaCon(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The number in "name(n)" or the two in "name(p,s)".
std::vector<int> Argumentos(std::string_view f) {
    // Digits add up into one number, a comma closes it, and anything else (such as blanks) is
    // skipped. "numeric(18,4)" gives {18, 4}, "character varying(20)" gives {20}, and a spelling
    // with no '(' or with "()" gives {}.
    std::vector<int> r;
    size_t a = f.find('(');
    if (a == std::string_view::npos) return r;
    int n = 0;
    bool hay = false;
    for (size_t i = a + 1; i < f.size() && f[i] != ')'; ++i) {
        if (f[i] >= '0' && f[i] <= '9') {
            n = n * 10 + (f[i] - '0');
            hay = true;
        } else if (f[i] == ',') {
            r.push_back(n);
            n = 0;
            hay = false;
        }
    }
    if (hay) r.push_back(n);
    return r;
}

}  // namespace

tsql::TipoSql EsquemaPostgres::TipoDe(std::string_view f) {
    std::vector<int> a = Argumentos(f);
    // An unknown type name or unusable arguments give a default-constructed TipoSql instead of
    // failing.
    auto de = [&](std::string_view nombre, std::vector<int> args = {}, bool maximo = false) {
        auto t = tsql::TipoSql::DesdeNombre(nombre, args, maximo);
        return t ? *t : tsql::TipoSql{};
    };
    // "character varying" must be tested before "character", because it starts with "character"
    // too. Without a length it becomes varchar(max), and the same holds for text.
    if (EmpiezaCon(f, "character varying")) return a.empty() ? de("varchar", {}, true) : de("varchar", a);
    // A bare "character" is one character long, so it becomes char(1).
    if (EmpiezaCon(f, "character")) return de("char", a.empty() ? std::vector<int>{1} : a);
    if (f == "text") return de("varchar", {}, true);
    if (f == "integer") return de("int");
    if (f == "smallint") return de("smallint");
    if (f == "bigint") return de("bigint");
    // numeric with no precision becomes numeric(38,10).
    if (EmpiezaCon(f, "numeric")) return de("numeric", a.empty() ? std::vector<int>{38, 10} : a);
    if (f == "double precision") return de("float");
    if (f == "real") return de("real");
    if (f == "boolean") return de("bit");
    if (f == "date") return de("date");
    // Prefix tests, so "timestamp(3) without time zone" maps to datetime, and every other
    // timestamp spelling, zoned ones included, maps to datetime2.
    if (EmpiezaCon(f, "timestamp(3)") || EmpiezaCon(f, "timestamp(0)")) return de("datetime");
    if (EmpiezaCon(f, "timestamp")) return de("datetime2");
    if (f == "bytea") return de("varbinary", {}, true);
    if (f == "uuid") return de("uniqueidentifier");
    return tsql::TipoSql{};
}

const tsql::TablaEsquema* EsquemaPostgres::Tabla(std::string_view nombre) {
    std::string clave = Minusculas(nombre);
    // A cached empty optional means this session already looked and found nothing, so it returns
    // null without asking the server again.
    if (auto it = tablas_.find(clave); it != tablas_.end()) return it->second ? &*it->second : nullptr;
    std::vector<Valor> p{Valor(clave)};
    // A #name is a temporary table, in the session's own temporary schema.
    const bool temporal = !clave.empty() && clave[0] == '#';
    // The table name goes as a bound parameter. relkind r, v and p admit ordinary tables, views
    // and partitioned tables. attnum > 0 and NOT attisdropped leave out system and dropped
    // columns, and the rows come in declaration order.
    ResultadoEjecucion r = motor_.Ejecutar(
        std::string("SELECT c.relkind, a.attname, col_description(c.oid, a.attnum), format_type(a.atttypid, a.atttypmod), "
                    "a.attidentity FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                    "JOIN pg_attribute a ON a.attrelid = c.oid WHERE ") +
            (temporal ? "n.oid = pg_my_temp_schema()" : "n.nspname = current_schema()") +
            " AND c.relname = ? AND c.relkind IN ('r', 'v', 'p') "
            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        p);
    std::optional<tsql::TablaEsquema> tabla;
    if (r.Filas && r.Filas->NumFilas() > 0) {
        tabla.emplace();
        tabla->Nombre = clave;
        tabla->Temporal = temporal;
        for (size_t i = 0; i < r.Filas->NumFilas(); ++i) {
            // Each row repeats the relation's relkind, so every iteration sets the same value.
            tabla->Vista = Texto(r.Filas->En(i, 0)) == "v";
            tsql::ColumnaEsquema c;
            c.Nombre = Texto(r.Filas->En(i, 1));
            std::string declarado = Texto(r.Filas->En(i, 2));
            // The comment is split at its first '|'. "varchar(20)|Codigo" gives the declared type
            // "varchar(20)" and the name "Codigo".
            size_t barra = declarado.find('|');
            if (barra != std::string::npos) {
                c.Nombre = declarado.substr(barra + 1);
                declarado.resize(barra);
            }
            c.Tipo = declarado.empty() ? TipoDe(Texto(r.Filas->En(i, 3))) : tsql::TipoSql::Declarado(declarado);
            std::string identidad = Texto(r.Filas->En(i, 4));
            // An empty or blank attidentity marks a column without identity; any other code marks
            // an identity column.
            c.Identidad = !identidad.empty() && identidad != " ";
            tabla->Columnas.push_back(std::move(c));
        }
    }
    // Misses are cached too, so a missing table costs one query until OlvidarAusentes or Olvidar
    // clears the entry.
    auto [pos, nuevo] = tablas_.emplace(clave, std::move(tabla));
    return pos->second ? &*pos->second : nullptr;
}

}  // namespace holdara
