#include "apoyo/FormaDeConexion.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "apoyo/ServidorPostgres.h"
#include "apoyo/ServidorPostgresPropio.h"
#include "db/ado/Connection.h"
#include "db/odbc/MotorOdbc.h"
#include "db/postgres/InstalacionPostgres.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"
#include "util/Utilidades.h"

namespace holdara::pruebas {

namespace {

// Why the SQLite ODBC row cannot run here ("" when it can): the driver
// registered as SQLite3 and the collation extension must both be there.
std::string FaltaOdbcSqlite() {
    static const std::string falta = [] {
        std::error_code ec;
        if (!std::filesystem::exists(ExtensionSqlite::Ruta(), ec)) return "no " + ExtensionSqlite::Ruta();
        auto archivo = std::filesystem::temp_directory_path(ec) / ("holdara-odbc-" + std::to_string(::getpid()) + ".db");
        std::ofstream(archivo).flush();
        MotorOdbc m;
        DescripcionConexion d;
        d.CadenaOdbc = "DRIVER=SQLite3;Database=" + archivo.string() + ";";
        std::string r;
        try {
            m.Abrir(d);
        } catch (const ErrorMotor& e) {
            r = "SQLite3 ODBC driver unavailable: " + e.Registro.Descripcion;
        }
        m.Cerrar();
        std::filesystem::remove(archivo, ec);
        return r;
    }();
    return falta;
}

std::string Minusculas(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Columna(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// A column's SQLite declaration as the Transact-SQL type it stands for.
std::string TipoTransactSql(std::string declarado, bool autoincremento) {
    std::string m = declarado;
    for (auto& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (autoincremento) return "INT IDENTITY(1,1)";
    if (m.empty()) return "VARCHAR(MAX)";
    if (m == "TEXT") return "VARCHAR(MAX)";
    return declarado;
}

// The tables, rows and views of the SQLite file, on the server database: the
// tables written in Transact-SQL through the layer (so they get the layer's
// collation and key rules), the rows inserted as they are, outside it.
void CopiarAPostgres(const std::string& archivo, const std::string& cadena, const std::string& esquema) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot read " + archivo);
    }
    auto consulta = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& fila) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("copy: ") + sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW) fila(st);
        sqlite3_finalize(st);
    };
    struct Objeto {
        std::string nombre, tipo, sql;
    };
    std::vector<Objeto> objetos;
    consulta("SELECT name, type, sql FROM sqlite_schema WHERE type IN ('table', 'view', 'index') AND name NOT LIKE "
             "'sqlite%' AND sql IS NOT NULL ORDER BY type = 'view', type = 'index', rowid",
             [&](sqlite3_stmt* st) { objetos.push_back({Columna(st, 0), Columna(st, 1), Columna(st, 2)}); });

    OpcionesConexion o;
    Connection cn(o);
    cn.Open(cadena);
    std::vector<std::string> foraneas;  // once every table and row is there
    MotorOdbc directo;
    DescripcionConexion d;
    d.Tipo = DescripcionConexion::TipoMotor::Odbc;
    d.CadenaOdbc = cadena;
    directo.Abrir(d);
    for (const auto& obj : objetos) {
        if (obj.tipo == "index") {
            cn.Execute(obj.sql);
            continue;
        }
        if (obj.tipo == "view") {
            // The view's text as the suite writes it; one the layer refuses stays out.
            try {
                cn.Execute(obj.sql);
            } catch (const ErrorEjecucion&) {
            }
            continue;
        }
        const bool autoinc = obj.sql.find("AUTOINCREMENT") != std::string::npos;
        std::string crear = "CREATE TABLE " + obj.nombre + " (";
        std::vector<std::string> claves, columnas, despues;
        std::string identidad;
        consulta("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + obj.nombre + "') ORDER BY cid",
                 [&](sqlite3_stmt* st) {
                     std::string n = Columna(st, 0);
                     bool pk = sqlite3_column_int(st, 4) > 0;
                     bool esIdentidad = autoinc && pk;
                     if (esIdentidad) identidad = n;
                     crear += (columnas.empty() ? "" : ", ") + n + " " + TipoTransactSql(Columna(st, 1), esIdentidad);
                     if (sqlite3_column_int(st, 2)) crear += " NOT NULL";
                     if (sqlite3_column_type(st, 3) != SQLITE_NULL) crear += " DEFAULT (" + Columna(st, 3) + ")";
                     if (pk) claves.push_back(n);
                     columnas.push_back(n);
                 });
        // UNIQUE written on a column or the table: SQLite's own index for it has no text.
        std::vector<std::string> indices;
        consulta("SELECT name FROM pragma_index_list('" + obj.nombre + "') WHERE \"unique\" AND origin = 'u'",
                 [&](sqlite3_stmt* st) { indices.push_back(Columna(st, 0)); });
        for (const auto& indice : indices) {
            std::string unica;
            consulta("SELECT name FROM pragma_index_info('" + indice + "') ORDER BY seqno",
                     [&](sqlite3_stmt* st) { unica += (unica.empty() ? "" : ", ") + Columna(st, 0); });
            // As SQLite enforces it (several NULLs pass), outside the layer.
            despues.push_back("ALTER TABLE \"" + Minusculas(obj.nombre) + "\" ADD UNIQUE (" + Minusculas(unica) + ")");
        }
        consulta("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list('" + obj.nombre + "')",
                 [&](sqlite3_stmt* st) {
                     std::string a = Columna(st, 2);
                     foraneas.push_back("ALTER TABLE \"" + Minusculas(obj.nombre) + "\" ADD FOREIGN KEY (" +
                                        Minusculas(Columna(st, 1)) + ") REFERENCES \"" + Minusculas(Columna(st, 0)) +
                                        "\"" + (a.empty() ? std::string() : " (" + Minusculas(a) + ")"));
                 });
        // CHECK clauses of the table's text, SQLite's expressions being plain SQL here.
        for (size_t p = Minusculas(obj.sql).find("check"); p != std::string::npos;
             p = Minusculas(obj.sql).find("check", p + 5)) {
            size_t abre = obj.sql.find('(', p);
            if (abre == std::string::npos) break;
            int nivel = 0;
            size_t cierra = abre;
            for (; cierra < obj.sql.size(); ++cierra) {
                if (obj.sql[cierra] == '(') ++nivel;
                if (obj.sql[cierra] == ')' && --nivel == 0) break;
            }
            despues.push_back("ALTER TABLE \"" + Minusculas(obj.nombre) + "\" ADD CHECK " +
                              obj.sql.substr(abre, cierra - abre + 1));
        }
        if (!claves.empty()) {
            crear += ", PRIMARY KEY (";
            for (size_t i = 0; i < claves.size(); ++i) crear += (i ? ", " : "") + claves[i];
            crear += ")";
        }
        cn.Execute(crear + ")");
        for (const auto& x : despues) directo.Ejecutar(x);
        std::string insertar = "INSERT INTO \"" + Minusculas(obj.nombre) + "\" (";
        for (size_t i = 0; i < columnas.size(); ++i) insertar += (i ? ", \"" : "\"") + Minusculas(columnas[i]) + "\"";
        insertar += ") OVERRIDING SYSTEM VALUE VALUES (";
        for (size_t i = 0; i < columnas.size(); ++i) insertar += i ? ", ?" : "?";
        insertar += ")";
        consulta("SELECT * FROM \"" + obj.nombre + "\"", [&](sqlite3_stmt* st) {
            std::vector<Valor> v;
            for (int i = 0; i < static_cast<int>(columnas.size()); ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_NULL: v.emplace_back(Nulo{}); break;
                    case SQLITE_INTEGER: v.emplace_back(int64_t{sqlite3_column_int64(st, i)}); break;
                    case SQLITE_FLOAT: v.emplace_back(sqlite3_column_double(st, i)); break;
                    default: v.emplace_back(Columna(st, i)); break;
                }
            }
            directo.Ejecutar(insertar, v);
        });
        if (!identidad.empty())
            directo.Ejecutar("SELECT setval(pg_get_serial_sequence('\"" + Minusculas(obj.nombre) + "\"', '" +
                             Minusculas(identidad) + "'), COALESCE((SELECT max(\"" + Minusculas(identidad) + "\") FROM \"" +
                             Minusculas(obj.nombre) + "\"), 0) + 1, false)");
    }
    for (const auto& f : foraneas) directo.Ejecutar(f);
    if (!InstalacionPostgres::Instalada(directo)) InstalacionPostgres::Instalar(directo);
    // The role a session takes to lose its right to write.
    directo.Ejecutar("GRANT USAGE ON SCHEMA \"" + esquema + "\", holdara TO holdara_lector");
    directo.Ejecutar("GRANT SELECT ON ALL TABLES IN SCHEMA \"" + esquema + "\" TO holdara_lector");
    directo.Cerrar();
    sqlite3_close(db);
}

// The server database standing for <carpeta>/<base>.db: the database named
// after the file (shared by every test), in a schema of this test's own, made
// on the first request from the file. No file, no database: the server then
// answers as for a database that does not exist.
std::string CadenaServidorPostgresOdbc(const std::string& carpeta, const std::string& base) {
    static std::map<std::string, std::string> hechas;
    uint32_t h = 2166136261u;
    for (char c : carpeta) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char sufijo[16];
    std::snprintf(sufijo, sizeof sufijo, "%08x", h);
    std::string esquema = "p" + std::to_string(::getpid()) + "_" + sufijo;
    std::string nombre = Minusculas(base);
    std::string clave = esquema + "/" + nombre;
    if (auto it = hechas.find(clave); it != hechas.end()) return it->second;
    std::string archivo = carpeta + (carpeta.empty() || carpeta.back() == '/' ? "" : "/") + base + ".db";
    std::error_code ec;
    if (!std::filesystem::exists(archivo, ec)) return CadenaPostgres(nombre + "_" + esquema + "_no_existe");
    std::string cadena = CadenaEsquemaPostgres(nombre, esquema);
    CopiarAPostgres(archivo, cadena, esquema);
    hechas.emplace(clave, cadena);
    return cadena;
}

// The same database through the libpq engine.
std::string CadenaServidorPostgres(const std::string& carpeta, const std::string& base) {
    return CadenaNativa(CadenaServidorPostgresOdbc(carpeta, base));
}

// The connection's own server process ends, killed from a connection of its own.
void TerminarSesionPostgres(Connection& conexion) {
    Recordset pid = conexion.EjecutarEnMotor("SELECT pg_backend_pid()");
    Valor v = pid.Fields(0L).Value();
    MotorOdbc m;
    DescripcionConexion d;
    d.Tipo = DescripcionConexion::TipoMotor::Odbc;
    d.CadenaOdbc = CadenaPostgres("postgres");
    m.Abrir(d);
    m.Ejecutar("SELECT pg_terminate_backend(CAST(? AS integer))", std::span<const Valor>(&v, 1));
    m.Cerrar();
}

// The connection's database refuses new sessions, then its session ends; the
// database takes sessions again when the returned object goes, whatever the
// test did meanwhile.
std::shared_ptr<void> CerrarBasePostgres(Connection& conexion) {
    Recordset rs = conexion.EjecutarEnMotor("SELECT current_database()");
    const std::string base = Utilidades::NuloATexto(rs.Fields(0L).Value());
    EjecutarEnPostgres("postgres", "ALTER DATABASE \"" + base + "\" ALLOW_CONNECTIONS false");
    std::shared_ptr<void> reabrir(nullptr, [base](void*) {
        try {
            EjecutarEnPostgres("postgres", "ALTER DATABASE \"" + base + "\" ALLOW_CONNECTIONS true");
        } catch (const ErrorMotor&) {
            // The server is gone; nothing is left to reopen.
        }
    });
    TerminarSesionPostgres(conexion);
    return reabrir;
}

}  // namespace

const std::vector<FormaDeConexion>& FormasDeConexion() {
    static const std::vector<FormaDeConexion> formas = {
        {"Nativa",
         [](const std::string&, const std::string& base) {
             return "PROVIDER=SQLOLEDB;Server=(local);Database =" + base + ";UId=ana;Pwd=secreto;";
         }},
        // The same file through the SQLite ODBC driver, with the collation loaded
        // as an extension; the ODBC engine keeps the length triggers too.
        {"OdbcSqlite",
         [](const std::string& carpeta, const std::string& base) {
             return "DRIVER=SQLite3;Database=" + carpeta + "/" + base + ".db;LoadExt=" + ExtensionSqlite::Ruta() + ";";
         },
         FaltaOdbcSqlite},
        // The test run's PostgreSQL server, on a database copied from the file,
        // through the libpq engine.
        {"Postgres", CadenaServidorPostgres, FaltaPostgres, true, "SET ROLE holdara_lector", true, "", false,
         TerminarSesionPostgres, CerrarBasePostgres,
         [] { return std::unique_ptr<ServidorReiniciable>(std::make_unique<ServidorPostgresPropio>()); }},
    };
    return formas;
}

const FormaDeConexion& FormaPostgresOdbc() {
    static const FormaDeConexion forma = [] {
        FormaDeConexion f = FormasDeConexion().back();
        f.Nombre = "PostgresOdbc";
        f.Cadena = CadenaServidorPostgresOdbc;
        return f;
    }();
    return forma;
}

void CrearBaseSqlite(const std::string& archivo, const std::string& script) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + archivo);
    }
    MotorSqlite::RegistrarColacion(db);
    char* error = nullptr;
    int rc = sqlite3_exec(db, ("BEGIN;" + script + ";COMMIT;").c_str(), nullptr, nullptr, &error);
    std::string mensaje = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("test schema: " + mensaje);
}

}  // namespace holdara::pruebas
