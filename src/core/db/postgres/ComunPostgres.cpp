/*
 * Turns PostgreSQL failures into SQL Server–shaped errors and reads the catalogue rows and column
 * declarations that the layer keeps. ClasificarError maps a SQLSTATE through checks taken in
 * order. The declaration helpers split the "type|Name" text kept in a comment, interpret its type
 * through TiposSqlite, and then either fill a catalogue column or retype a result column already
 * read. Indices folds ConsultaIndices' one-row-per-key-column output into one entry per index.
 * CadenaEnBase and DeTransaccion serve reopening on another database and transaction tracking;
 * every function is static.
 */
#include "db/postgres/ComunPostgres.h"

#include <cctype>

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/TiposSqlite.h"

namespace holdara {

namespace {

// substr clamps to the string, so a prefix longer than `s` never matches.
bool Empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// The object a PostgreSQL message names in double quotes ("relation \"x\" does not exist").
std::string Citado(std::string_view m) {
    // Returns the text between the first two double quotes: 'relation "x" does not exist' gives x.
    // With only an opening quote it returns everything after it; with no quote, the whole message.
    size_t a = m.find('"');
    if (a == std::string_view::npos) return std::string(m);
    size_t b = m.find('"', a + 1);
    return std::string(m.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
}

}  // namespace

// So that the suite's handlers (duplicate key 2627, conflict 547, too long
// 8152, the lost-connection loop, time-outs, permission denied) work unchanged.
ErrorProveedor ComunPostgres::ClasificarError(std::string_view estado, const std::string& m, int32_t nativo,
                                               std::string_view fuente) {
    const std::string s(estado);
    // The lambda's own `nativo` shadows the argument, so each mapped case passes SQL Server's
    // number; the caller's native code is used only by the final fallback.
    auto e = [&](int32_t numero, const char* st, int32_t nativo, std::string texto) {
        return ErrorProveedor{numero, st, nativo, std::move(texto), std::string(fuente)};
    };
    if (s == "23505") {
        // PostgreSQL names a primary key constraint with a "_pkey" suffix by default, so a quoted
        // name ending that way reads as PRIMARY KEY.
        bool primaria = textosql::Contiene(m, "_pkey\"");
        return e(CodigoError::IntegridadViolada, "23000", 2627,
                 std::string("Violation of ") + (primaria ? "PRIMARY KEY" : "UNIQUE KEY") +
                     " constraint. Cannot insert duplicate key (" + m + ").");
    }
    if (s == "23503")
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a FOREIGN KEY constraint (" + m + ").");
    if (s == "23514")
        return e(CodigoError::IntegridadViolada, "23000", 547,
                 "The statement conflicted with a CHECK constraint (" + m + ").");
    if (s == "23502")
        return e(CodigoError::IntegridadViolada, "23000", 515,
                 "Cannot insert the value NULL into column '" + Citado(m) + "'; column does not allow nulls.");
    // Comes after the specific 23xxx states, so any other integrity violation falls to 547 with
    // the server's own message.
    if (Empieza(s, "23")) return e(CodigoError::IntegridadViolada, "23000", 547, m);
    if (s == "22001") return e(CodigoAdo::DatosTruncados, "22001", 8152, "String or binary data would be truncated.");
    if (s == "22012") return e(CodigoError::ErrorEnComando, "22012", 8134, "Divide by zero error encountered.");
    if (s == "21000")
        return e(CodigoError::ErrorEnComando, "21000", 512,
                 "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , >, "
                 ">= or when the subquery is used as an expression.");
    if (s == "22003") return e(CodigoAdo::ValorNoConvertible, "22003", 8115, "Arithmetic overflow error (" + m + ").");
    // Must precede the generic 22P02/22018 case below, or the 8114 wording for numeric targets
    // would never be reached.
    if ((s == "22P02" || s == "22018") && textosql::Contiene(m, "type numeric"))
        return e(CodigoAdo::ValorNoConvertible, "22018", 8114, "Error converting data type varchar to numeric.");
    if (s == "22P02" || s == "22018")
        return e(CodigoAdo::ValorNoConvertible, "22018", 245, "Conversion failed (" + m + ").");
    if (s == "22007" || s == "22008")
        return e(CodigoAdo::ValorNoConvertible, "22007", 241,
                 "Conversion failed when converting date and/or time from character string (" + m + ").");
    if (s == "42501") return e(CodigoAdo::PermisoDenegado, "42000", 229, "Permission denied: " + m);
    if (s == "57014") return e(CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired");
    if (s == "55P03") return e(CodigoAdo::TiempoAgotado, "HYT00", 1222, "Lock request time out period exceeded (" + m + ").");
    // A serialization failure ends the transaction as a deadlock victim's does.
    if (s == "40P01" || s == "40001")
        return e(CodigoError::FalloNoEspecificado, "40001", 1205,
                 "Transaction was deadlocked on lock resources with another process and has been chosen as the "
                 "deadlock victim (" + m + ").");
    // An ended session (administrator, shutdown, crash) or a broken link: the
    // lost-connection path, as SQL Server's dropped link.
    if (Empieza(s, "08") || Empieza(s, "57P") || s == "HYT01")
        return e(CodigoError::FalloNoEspecificado, "08S01", 0, "Communication link failure (" + m + ").");
    if (s == "42P01") return e(CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name '" + Citado(m) + "'.");
    if (s == "42703") return e(CodigoError::ErrorEnComando, "42S22", 207, "Invalid column name '" + Citado(m) + "'.");
    if (s == "42P07") return e(CodigoError::ErrorEnComando, "42S01", 2714,
                               "There is already an object named '" + Citado(m) + "' in the database.");
    if (s == "42601") return e(CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax (" + m + ").");
    if (s == "42702") return e(CodigoError::ErrorEnComando, "42000", 209, "Ambiguous column name '" + Citado(m) + "'.");
    if (s == "42803")
        return e(CodigoError::ErrorEnComando, "42000", 8120,
                 "Column is invalid in the select list because it is not contained in either an aggregate function "
                 "or the GROUP BY clause (" + m + ").");
    // A state not listed keeps its own SQLSTATE and message, takes an ADO number from
    // NumeroPorSqlState (given the client's native code), and gets native 0.
    return e(ClasificadorErroresOdbc::NumeroPorSqlState(s, nativo), s.c_str(), 0, m);
}

std::string ComunPostgres::Minusculas(std::string s) {
    // ASCII letters only; other bytes pass through unchanged whatever the locale.
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ComunPostgres::NombreDeclarado(const std::string& nombre, const std::string& comentario) {
    // A table "clientes" commented "Clientes" is shown as "Clientes"; a comment that lowers to
    // some other name is ignored.
    if (!comentario.empty() && Minusculas(comentario) == nombre) return comentario;
    return nombre;
}

bool ComunPostgres::DescribirDeclarada(const std::string& d, ColumnaCatalogo& c) {
    if (d.empty()) return false;
    // The type is the text before the first '|': "varchar(20)|Nombre" gives "varchar(20)". With no
    // '|', the whole text is the type.
    TipoDeclarado t = TiposSqlite::Interpretar(d.substr(0, d.find('|')));
    if (!t.Conocido) return false;
    // The name is changed only once the type is known, so on a false return `c` is left as it
    // came.
    c.Nombre = NombreDeDeclaracion(d, c.Nombre);
    c.Tipo = t.TipoEsquema;
    c.LongitudMaxima = t.Longitud;
    c.Precision = t.Precision;
    c.Escala = t.Escala;
    return true;
}

void ComunPostgres::AplicarDeclaracion(ResultadoConsulta& r, size_t c, const std::string& declarado) {
    std::string tipo = declarado.substr(0, declarado.find('|'));
    if (tipo.empty()) return;
    TipoDeclarado td = TiposSqlite::Interpretar(tipo);
    if (!td.Conocido) return;
    auto& col = r.Columnas[c];
    col.Tipo = td.TipoAdo;
    col.TamanoDefinido = td.TamanoDefinido;
    // Only Boolean and Currency columns need their values rewritten; for other types the metadata
    // change is enough.
    if (col.Tipo != adBoolean && col.Tipo != adCurrency) return;
    for (size_t f = 0; f < r.NumFilas(); ++f) {
        const ResultadoConsulta::Clase k = r.ClaseEn(f, c);
        // Read as the declared type already.
        if (k == ResultadoConsulta::Clase::Nulo ||
            k == (col.Tipo == adBoolean ? ResultadoConsulta::Clase::Booleano : ResultadoConsulta::Clase::Moneda))
            continue;
        const Valor v = r.En(f, c);
        if (col.Tipo == adBoolean) {
            // Integers become true or false by nonzero; any other kind of value in a bit column is
            // left as read.
            if (auto n = std::get_if<int64_t>(&v)) r.Fijar(f, c, Valor(*n != 0));
        } else if (std::holds_alternative<Moneda>(v) || EsNulo(v)) {
            // exact already
        } else {
            // A double here gave back every digit of the server's text (the
            // engine keeps the text otherwise): its exact value is the number.
            r.Fijar(f, c, ConversionValor::ATipo(v, adCurrency, col.Nombre));
        }
    }
}

bool ComunPostgres::DeclaradoMoneda(const std::string& declarado) {
    std::string tipo = declarado.substr(0, declarado.find('|'));
    if (tipo.empty()) return false;
    TipoDeclarado td = TiposSqlite::Interpretar(tipo);
    return td.Conocido && td.TipoAdo == adCurrency;
}

std::string ComunPostgres::NombreDeDeclaracion(const std::string& d, std::string columna) {
    // No '|' keeps `columna`; "int|" yields an empty name.
    if (size_t barra = d.find('|'); barra != std::string::npos) columna = d.substr(barra + 1);
    return columna;
}

std::string ComunPostgres::NombreIndice(const std::string& tabla, std::string indice) {
    // For table "Pedidos", index "pedidos$fecha" becomes "fecha". An index named exactly
    // "pedidos$" is kept, since the name must be longer than the prefix.
    const std::string prefijo = Minusculas(tabla) + "$";
    if (indice.size() > prefijo.size() && indice.compare(0, prefijo.size(), prefijo) == 0) indice.erase(0, prefijo.size());
    return indice;
}

std::vector<IndiceCatalogo> ComunPostgres::Indices(const std::string& tabla, const ResultadoConsulta& filas,
                                                   const std::function<std::string(const std::string&)>& declarado) {
    // Accepts a bool, a nonzero integer, or the texts "t", "1" and "true", since the same
    // catalogue column can arrive in any of these forms.
    auto verdad = [](const Valor& v) {
        if (auto b = std::get_if<bool>(&v)) return *b;
        if (auto n = std::get_if<int64_t>(&v)) return *n != 0;
        if (auto s = std::get_if<std::string>(&v)) return *s == "t" || *s == "1" || *s == "true";
        return false;
    };
    auto texto = [](const Valor& v) {
        auto s = std::get_if<std::string>(&v);
        return s ? *s : std::string();
    };
    std::vector<IndiceCatalogo> r;
    // Name of the last index dropped, so that its remaining key-column rows are skipped. This
    // relies on the query's ORDER BY keeping an index's rows together.
    std::string descartado;
    for (size_t i = 0; i < filas.NumFilas(); ++i) {
        const std::string nombre = texto(filas.En(i, 0));
        if (nombre == descartado) continue;
        // A new name starts an index, unless the partial flag (column 3) drops it before it is
        // added.
        if (r.empty() || r.back().Nombre != nombre) {
            if (verdad(filas.En(i, 3))) {
                descartado = nombre;
                continue;
            }
            r.push_back({nombre, verdad(filas.En(i, 1)), verdad(filas.En(i, 2)), {}, {}});
        }
        const std::string columna = texto(filas.En(i, 4));
        // A NULL column marks an expression key, so the whole index is removed even when its
        // earlier columns were plain.
        if (columna.empty()) {
            r.pop_back();
            descartado = nombre;
            continue;
        }
        r.back().Columnas.push_back(declarado(columna));
        r.back().Descendente.push_back(verdad(filas.En(i, 5)));
    }
    // The table prefix is stripped only after grouping, so that grouping compares the full
    // catalogue names.
    for (auto& x : r) x.Nombre = NombreIndice(tabla, x.Nombre);
    return r;
}

std::string ComunPostgres::CadenaEnBase(const std::string& cadena, const std::string& base) {
    // Rebuilt as ParaPostgres writes it: psqlODBC keeps braces as part of
    // every value but these three.
    CadenaOdbc c;
    // The first Database key is replaced in place by `base`, later duplicates are dropped, and one
    // is appended when none was present.
    bool puesta = false;
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena)) {
        if (textosql::IgualesSinCaso(k, "Database")) {
            if (!puesta) c.AgregarSinLlaves("Database", base);
            puesta = true;
        } else if (textosql::IgualesSinCaso(k, "Driver") || textosql::IgualesSinCaso(k, "PWD") ||
                   textosql::IgualesSinCaso(k, "Password") || textosql::IgualesSinCaso(k, "ConnSettings")) {
            // These keys go through Agregar; every other key through AgregarSinLlaves.
            c.Agregar(k, v);
        } else {
            c.AgregarSinLlaves(k, v);
        }
    }
    if (!puesta) c.AgregarSinLlaves("Database", base);
    return c.Texto();
}

ErrorMotor ComunPostgres::BaseInexistente(const std::string& nombre, std::string_view fuente) {
    return ErrorMotor(CodigoError::ErrorEnComando,
                      "Database '" + nombre + "' does not exist. Make sure that the name is entered correctly.",
                      std::string(fuente), "42000", 911);
}

bool ComunPostgres::DeTransaccion(const std::string& sentencia) {
    // Leading blanks and opening parentheses are skipped; a text made only of them counts as a
    // transaction statement.
    size_t i = sentencia.find_first_not_of(" \t\r\n(");
    if (i == std::string::npos) return true;
    size_t fin = i;
    while (fin < sentencia.size() && std::isalpha(static_cast<unsigned char>(sentencia[fin]))) ++fin;
    std::string p = sentencia.substr(i, fin - i);
    for (auto& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "SET TRANSACTION ISOLATION LEVEL ..." counts as a transaction statement, while "SET
    // datestyle = ..." does not.
    if (p == "SET") return textosql::Contiene(sentencia, "TRANSACTION");
    // A text of several statements that ends the transaction itself.
    if (textosql::Contiene(sentencia, "COMMIT") || textosql::Contiene(sentencia, "ROLLBACK")) return true;
    // Words that open (BEGIN, START), close (COMMIT, END, ROLLBACK, ABORT) or mark (SAVEPOINT,
    // RELEASE) a transaction, plus PREPARE.
    return p == "BEGIN" || p == "START" || p == "COMMIT" || p == "END" || p == "ROLLBACK" || p == "ABORT" ||
           p == "SAVEPOINT" || p == "RELEASE" || p == "PREPARE";
}

}  // namespace holdara
