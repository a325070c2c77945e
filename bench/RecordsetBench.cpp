// Opening a 100,000-row, five-column recordset through the ADO-shaped layer
// (rewriting, client-side copy, typed values) against the floor of the same
// load, each load from fresh memory (see MedidaBench.h): sqlite3 into one
// compact store for the embedded engine, raw ODBC block fetches into bound
// columns for the ODBC rows, libpq's single-row mode into the same store for
// PostgreSQL through libpq, printed as x_piso; through ODBC also the ratio to
// the native engine (x_nativa). The memory benchmarks print the peak resident
// bytes of one load per 100,000 rows against the raw rows' bytes and against
// the floor's peak. Other backends add a row with the same body and their
// connection string.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MedidaBench.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"

using namespace holdara;
using namespace holdara::banco;

namespace {

constexpr int kFilas = 100000;
const char* kConsulta = "SELECT Codigo, Descripcion, Precio, Alta, Stock FROM MA_ARTICULOS with(nolock)";
const char* kConsultaSqlite = "SELECT Codigo, Descripcion, Precio, Alta, Stock FROM MA_ARTICULOS";

// One data folder with the table, made once per run and removed at exit.
struct Datos {
    std::string carpeta;
    Datos() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        carpeta = plantilla;
        sqlite3* db = nullptr;
        sqlite3_open((carpeta + "/bench.db").c_str(), &db);
        MotorSqlite::RegistrarColacion(db);
        sqlite3_exec(db,
                     "CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) COLLATE HOLDARA_CI PRIMARY KEY, "
                     "Descripcion VARCHAR(60), Precio MONEY, Alta DATETIME, Stock INT);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO MA_ARTICULOS VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
        for (int i = 0; i < kFilas; ++i) {
            std::string codigo = "ART" + std::to_string(100000 + i);
            std::string descripcion = "Articulo de prueba numero " + std::to_string(i);
            std::string alta = "2024-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) + " 10:30:00";
            sqlite3_bind_text(st, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, descripcion.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, (i % 10000) / 100.0);
            sqlite3_bind_text(st, 4, alta.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, i % 500);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Datos() {
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
    std::string Archivo() const { return carpeta + "/bench.db"; }
};

Datos& LosDatos() {
    static Datos d;
    return d;
}

const std::string& CadenaNativa() {
    static const std::string c = "PROVIDER=SQLOLEDB;Server=(local);Database =bench;";
    return c;
}

const std::string& CadenaOdbc() {
    static const std::string c =
        "DRIVER=SQLite3;Database=" + LosDatos().Archivo() + ";LoadExt=" + ExtensionSqlite::Ruta() + ";";
    return c;
}

// Raw ODBC, the least work for the same rows: the statement run, every column
// bound (texts with room for their declared characters in UTF-8, as the layer
// binds them), 256 rows a fetch, each row copied into one compact store.
AlmacenCompacto LeerConOdbc(SQLHDBC dbc, const char* sql) {
    constexpr SQLULEN kBloque = 256;
    AlmacenCompacto a;
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st))) return a;
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
    SQLSMALLINT nc = 0;
    SQLNumResultCols(st, &nc);
    a.columnas = static_cast<size_t>(nc);
    struct Columna {
        SQLSMALLINT tipoC;
        SQLLEN ancho;
        std::vector<char> datos;
        std::vector<SQLLEN> ind;
    };
    std::vector<Columna> cols(static_cast<size_t>(nc));
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBloque), 0);
    SQLULEN obtenidas = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &obtenidas, 0);
    for (SQLSMALLINT c = 0; c < nc; ++c) {
        SQLSMALLINT tipo = 0, decimales = 0, nulos = 0, largoNombre = 0;
        SQLULEN tamano = 0;
        SQLCHAR nombre[128];
        SQLDescribeCol(st, static_cast<SQLUSMALLINT>(c + 1), nombre, sizeof nombre, &largoNombre, &tipo, &tamano,
                       &decimales, &nulos);
        Columna& k = cols[static_cast<size_t>(c)];
        switch (tipo) {
            case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT:
                k.tipoC = SQL_C_SBIGINT, k.ancho = sizeof(SQLBIGINT); break;
            case SQL_DOUBLE: case SQL_FLOAT: case SQL_REAL: k.tipoC = SQL_C_DOUBLE, k.ancho = sizeof(double); break;
            case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
                k.tipoC = SQL_C_TYPE_TIMESTAMP, k.ancho = sizeof(SQL_TIMESTAMP_STRUCT); break;
            case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
                k.tipoC = SQL_C_CHAR, k.ancho = static_cast<SQLLEN>(tamano * 4 + 1); break;
            default: k.tipoC = SQL_C_CHAR, k.ancho = 64;  // decimals and money as exact text
        }
        k.datos.resize(static_cast<size_t>(k.ancho) * kBloque);
        k.ind.resize(kBloque);
        SQLBindCol(st, static_cast<SQLUSMALLINT>(c + 1), k.tipoC, k.datos.data(), k.ancho, k.ind.data());
    }
    while (SQL_SUCCEEDED(SQLFetchScroll(st, SQL_FETCH_NEXT, 0)))
        for (SQLULEN i = 0; i < obtenidas; ++i)
            for (const Columna& k : cols) {
                const char* p = k.datos.data() + static_cast<size_t>(k.ancho) * i;
                if (k.ind[i] == SQL_NULL_DATA) a.Numero(SQLITE_NULL, 0);
                else if (k.tipoC == SQL_C_CHAR) a.Texto(std::string_view(p, static_cast<size_t>(k.ind[i])));
                else if (k.tipoC == SQL_C_TYPE_TIMESTAMP) {
                    SQL_TIMESTAMP_STRUCT t;
                    std::memcpy(&t, p, sizeof t);
                    a.Numero(SQLITE_TEXT + 1, (uint64_t(uint16_t(t.year)) << 40) | (uint64_t(t.month) << 32) |
                                                  (uint64_t(t.day) << 24) | (uint64_t(t.hour) << 16) |
                                                  (uint64_t(t.minute) << 8) | t.second);
                } else {
                    uint64_t b;
                    std::memcpy(&b, p, sizeof b);
                    a.Numero(k.tipoC == SQL_C_DOUBLE ? SQLITE_FLOAT : SQLITE_INTEGER, b);
                }
            }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return a;
}

// libpq, the least work for the same rows: the text sent, single-row mode,
// every value copied into one compact store as the server's text gives it
// (integers and dates read, decimals kept as their exact text).
AlmacenCompacto LeerConLibpq(PGconn* cn, const char* sql) {
    AlmacenCompacto a;
    if (!PQsendQuery(cn, sql)) return a;
    PQsetSingleRowMode(cn);
    std::vector<Oid> tipos;
    while (PGresult* r = PQgetResult(cn)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            if (tipos.empty()) {
                a.columnas = static_cast<size_t>(PQnfields(r));
                for (int c = 0; c < PQnfields(r); ++c) tipos.push_back(PQftype(r, c));
            }
            for (int c = 0; c < static_cast<int>(tipos.size()); ++c) {
                if (PQgetisnull(r, 0, c)) {
                    a.Numero(SQLITE_NULL, 0);
                    continue;
                }
                const char* v = PQgetvalue(r, 0, c);
                const size_t n = static_cast<size_t>(PQgetlength(r, 0, c));
                switch (tipos[static_cast<size_t>(c)]) {
                    case 20: case 21: case 23: {  // integers
                        int64_t x = 0;
                        std::from_chars(v, v + n, x);
                        a.Numero(SQLITE_INTEGER, static_cast<uint64_t>(x));
                        break;
                    }
                    case 1114: {  // timestamp, "YYYY-MM-DD HH:MM:SS"
                        auto d = [&](size_t i, size_t k) {
                            uint64_t x = 0;
                            for (size_t j = i; j < i + k && j < n; ++j) x = x * 10 + static_cast<uint64_t>(v[j] - '0');
                            return x;
                        };
                        a.Numero(SQLITE_TEXT + 1, (d(0, 4) << 40) | (d(5, 2) << 32) | (d(8, 2) << 24) |
                                                      (d(11, 2) << 16) | (d(14, 2) << 8) | d(17, 2));
                        break;
                    }
                    default: a.Texto(std::string_view(v, n));
                }
            }
        }
        PQclear(r);
    }
    return a;
}

// The program's PostgreSQL string of an ODBC one of the test server's
// ("Provider=PostgreSQL;Server=...;Search Path=...;"), for the libpq engine.
std::string CadenaLibpq(const std::string& odbc, const std::string& esquema) {
    std::string r = "Provider=PostgreSQL;";
    for (const auto& [k, v] : CadenaOdbc::Analizar(odbc)) {
        if (k == "Servername") r += "Server=" + v + ";";
        else if (k == "Port") r += "Port=" + v + ";";
        else if (k == "Database") r += "Database=" + v + ";";
        else if (k == "UID") r += "User ID=" + v + ";";
        else if (k == "PWD") r += "Password=" + v + ";";
    }
    return r + "Search Path=" + esquema + ";";
}

// A connection to the benchmark file and its sqlite3 twin, open for the run.
struct Conexiones {
    OpcionesConexion opciones;
    std::unique_ptr<Connection> nativa, odbc, postgres, libpq;
    PGconn* libpqDirecta = nullptr;
    sqlite3* directa = nullptr;
    SQLHENV entornoOdbc = SQL_NULL_HENV;
    SQLHDBC odbcDirecta = SQL_NULL_HDBC, postgresDirecta = SQL_NULL_HDBC;
    std::string cadenaPostgres;
    std::string faltaOdbc, faltaPostgres = "HOLDARA_PRUEBA_POSTGRESQL not set";
    Conexiones() {
        opciones.CarpetaDatos = LosDatos().carpeta;
        nativa = std::make_unique<Connection>(opciones);
        nativa->Open(CadenaNativa());
        directa = AbrirComoMotor(LosDatos().Archivo());
        try {
            odbc = std::make_unique<Connection>(opciones);
            odbc->Open(CadenaOdbc());
            odbcDirecta = ConectarOdbc(CadenaOdbc());
        } catch (const std::exception& e) {
            odbc.reset();
            faltaOdbc = std::string("SQLite ODBC driver not usable: ") + e.what();
        }
        if (const char* pg = std::getenv("HOLDARA_PRUEBA_POSTGRESQL"); pg && *pg) {
            try {
                postgres = ConPostgres(pg);
                postgresDirecta = ConectarOdbc(cadenaPostgres);
                const std::string esquema = "bench_" + std::to_string(::getpid());
                libpq = std::make_unique<Connection>(opciones);
                libpq->Open(CadenaLibpq(pg, esquema));
                libpqDirecta = ConectarLibpq(pg, esquema);
                faltaPostgres.clear();
            } catch (const std::exception& e) {
                postgres.reset();
                faltaPostgres = std::string("PostgreSQL server not usable: ") + e.what();
            }
        }
    }

    // The same rows on the PostgreSQL server (loopback), in a schema of this
    // run's own: the table written by the layer, the rows by the server.
    std::unique_ptr<Connection> ConPostgres(const std::string& cadena) {
        const std::string esquema = "bench_" + std::to_string(::getpid());
        auto cn = std::make_unique<Connection>(opciones);
        cn->Open(cadena);
        cn->EjecutarEnMotor("DROP SCHEMA IF EXISTS " + esquema + " CASCADE");
        cn->EjecutarEnMotor("CREATE SCHEMA " + esquema);
        cn->Close();
        cadenaPostgres = cadena + "ConnSettings={SET search_path TO " + esquema + "};";
        cn->Open(cadenaPostgres);
        cn->Execute("CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) PRIMARY KEY, Descripcion VARCHAR(60), "
                    "Precio MONEY, Alta DATETIME, Stock INT)");
        cn->EjecutarEnMotor(
            "INSERT INTO ma_articulos SELECT 'ART' || (100000 + i), 'Articulo de prueba numero ' || i, (i % 10000) / 100.0, "
            "make_timestamp(2024, 10 + i % 3, 10 + i % 18, 10, 30, 0), i % 500 FROM generate_series(0, " +
            std::to_string(kFilas - 1) + ") AS i");
        return cn;
    }

    // A raw ODBC connection for the floor, open for the run as the layer's is.
    SQLHDBC ConectarOdbc(const std::string& cadena) {
        if (!entornoOdbc) {
            SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &entornoOdbc);
            SQLSetEnvAttr(entornoOdbc, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        }
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLAllocHandle(SQL_HANDLE_DBC, entornoOdbc, &dbc);
        std::string c = cadena;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS, nullptr, 0,
                                            nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("raw ODBC connection failed");
        return dbc;
    }

    // A raw libpq session in the run's schema, for the floor.
    static PGconn* ConectarLibpq(const std::string& odbc, const std::string& esquema) {
        std::string host, puerto, base, usuario, clave;
        for (const auto& [k, v] : CadenaOdbc::Analizar(odbc)) {
            if (k == "Servername") host = v;
            else if (k == "Port") puerto = v;
            else if (k == "Database") base = v;
            else if (k == "UID") usuario = v;
            else if (k == "PWD") clave = v;
        }
        const std::string opciones = "-c search_path=" + esquema + " -c DateStyle=ISO -c extra_float_digits=3";
        const char* claves[] = {"host", "port", "dbname", "user", "password", "options", "client_encoding", nullptr};
        const char* valores[] = {host.c_str(), puerto.c_str(), base.c_str(), usuario.c_str(), clave.c_str(),
                                 opciones.c_str(), "UTF8", nullptr};
        PGconn* cn = PQconnectdbParams(claves, valores, 0);
        if (PQstatus(cn) != CONNECTION_OK) {
            PQfinish(cn);
            throw std::runtime_error("raw libpq connection failed");
        }
        return cn;
    }

    ~Conexiones() {
        if (libpqDirecta) PQfinish(libpqDirecta);
        if (!postgres) return;
        try {
            postgres->EjecutarEnMotor("DROP SCHEMA IF EXISTS bench_" + std::to_string(::getpid()) + " CASCADE");
        } catch (const std::exception&) {
        }
    }
};

Conexiones& LasConexiones() {
    static Conexiones c;
    return c;
}

std::unique_ptr<Recordset> AbrirRecordset(Connection& cn) {
    auto rs = std::make_unique<Recordset>();
    rs->Open(kConsulta, cn, adOpenStatic, adLockReadOnly);
    return rs;
}

// The floor's median for the rows of a connection of the layer.
double MsPiso(Connection* cn) {
    Conexiones& c = LasConexiones();
    if (cn == c.nativa.get()) return MedianaMs([&] { benchmark::DoNotOptimize(LeerCompacto(c.directa, kConsultaSqlite)); });
    if (cn == c.libpq.get())
        return MedianaMs([&] { benchmark::DoNotOptimize(LeerConLibpq(c.libpqDirecta, kConsultaSqlite)); });
    SQLHDBC dbc = cn == c.odbc.get() ? c.odbcDirecta : c.postgresDirecta;
    return MedianaMs([&] { benchmark::DoNotOptimize(LeerConOdbc(dbc, kConsultaSqlite)); });
}

double MsCapa(Connection& cn) {
    return MedianaMs([&] { benchmark::DoNotOptimize(AbrirRecordset(cn)); });
}

void PisoSqlite3(benchmark::State& estado) {
    sqlite3* db = LasConexiones().directa;
    Iterar(estado, [&] {
        AlmacenCompacto a = LeerCompacto(db, kConsultaSqlite);
        if (a.NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(a.celdas.Datos());
    });
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

void PisoOdbcSqlite(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.odbc) {
        estado.SkipWithError(c.faltaOdbc.c_str());
        return;
    }
    Iterar(estado, [&] {
        AlmacenCompacto a = LeerConOdbc(c.odbcDirecta, kConsultaSqlite);
        if (a.NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(a.celdas.Datos());
    });
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

void CapaAdo(benchmark::State& estado, Connection* cn, bool conNativa) {
    const double piso = MsPiso(cn);
    const double nativa = conNativa ? MsCapa(*LasConexiones().nativa) : 0;
    const double ms = Iterar(estado, [&] {
        auto rs = AbrirRecordset(*cn);
        if (rs->RecordCount() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rs->Fields("Precio").Value());
        rs->Close();
    });
    Razon(estado, "x_piso", ms, piso);
    if (conNativa) Razon(estado, "x_nativa", ms, nativa);
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

void CapaAdoNativa(benchmark::State& estado) { CapaAdo(estado, LasConexiones().nativa.get(), false); }

// The same file through the SQLite ODBC driver and the ODBC engine.
void CapaAdoOdbcSqlite(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.odbc) {
        estado.SkipWithError(c.faltaOdbc.c_str());
        return;
    }
    CapaAdo(estado, c.odbc.get(), true);
}

// The same rows on the test run's PostgreSQL server, through psqlODBC
// (MotorPostgreSQL=ODBC).
void CapaAdoPostgres(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.postgres) {
        estado.SkipWithError(c.faltaPostgres.c_str());
        return;
    }
    CapaAdo(estado, c.postgres.get(), true);
}

// The same rows through the libpq engine, against libpq's single-row floor.
void CapaAdoLibpq(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.libpq) {
        estado.SkipWithError(c.faltaPostgres.c_str());
        return;
    }
    CapaAdo(estado, c.libpq.get(), false);
}

void PisoLibpq(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.libpq) {
        estado.SkipWithError(c.faltaPostgres.c_str());
        return;
    }
    Iterar(estado, [&] {
        AlmacenCompacto a = LeerConLibpq(c.libpqDirecta, kConsultaSqlite);
        if (a.NumFilas() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(a.celdas.Datos());
    });
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

// Peak memory of one load, against the raw rows' bytes.
void Memoria(benchmark::State& estado, Connection* cn) {
    MedirMemoria(estado, LosDatos().Archivo(), kConsultaSqlite, kFilas, [&] { return AbrirRecordset(*cn); });
}

void MemoriaNativa(benchmark::State& estado) { Memoria(estado, LasConexiones().nativa.get()); }

void MemoriaOdbcSqlite(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.odbc) {
        estado.SkipWithError(c.faltaOdbc.c_str());
        return;
    }
    Memoria(estado, c.odbc.get());
}

void MemoriaPisoSqlite3(benchmark::State& estado) {
    MedirMemoria(estado, LosDatos().Archivo(), kConsultaSqlite, kFilas,
                 [] { return LeerCompacto(LasConexiones().directa, kConsultaSqlite); });
}

}  // namespace

BENCHMARK(PisoSqlite3)->Unit(benchmark::kMillisecond);
BENCHMARK(PisoOdbcSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoNativa)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoOdbcSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(PisoLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoriaPisoSqlite3)->Iterations(1);
BENCHMARK(MemoriaNativa)->Iterations(1);
BENCHMARK(MemoriaOdbcSqlite)->Iterations(1);
