// Opening a 100,000-row, five-column recordset through the ADO-shaped layer
// (rewriting, client-side copy, typed values) against reading the same rows
// with sqlite3's own API into plain structs, each load from fresh memory (see
// MedidaBench.h). The layer's benchmarks print their ratio to sqlite3 alone
// (x_sqlite3) and, through ODBC, to the native engine (x_nativa); the memory
// benchmarks print the peak resident bytes of one load per 100,000 rows
// against the raw rows' bytes. Other backends add a row with the same body
// and their connection string.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MedidaBench.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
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

struct Fila {
    std::string codigo, descripcion, alta;
    double precio;
    int stock;
};

// sqlite3 alone: every row into plain structs.
std::vector<Fila> LeerConSqlite3(sqlite3* db) {
    auto texto = [](sqlite3_stmt* st, int c) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
    };
    std::vector<Fila> filas;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kConsultaSqlite, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        filas.push_back({texto(st, 0), texto(st, 1), texto(st, 3), sqlite3_column_double(st, 2),
                         sqlite3_column_int(st, 4)});
    sqlite3_finalize(st);
    return filas;
}

// A connection to the benchmark file and its sqlite3 twin, open for the run.
struct Conexiones {
    OpcionesConexion opciones;
    std::unique_ptr<Connection> nativa, odbc, postgres;
    sqlite3* directa = nullptr;
    std::string faltaOdbc, faltaPostgres = "HOLDARA_PRUEBA_POSTGRESQL not set";
    Conexiones() {
        opciones.CarpetaDatos = LosDatos().carpeta;
        nativa = std::make_unique<Connection>(opciones);
        nativa->Open(CadenaNativa());
        sqlite3_open_v2(LosDatos().Archivo().c_str(), &directa, SQLITE_OPEN_READONLY, nullptr);
        MotorSqlite::RegistrarColacion(directa);
        try {
            odbc = std::make_unique<Connection>(opciones);
            odbc->Open(CadenaOdbc());
        } catch (const std::exception& e) {
            odbc.reset();
            faltaOdbc = std::string("SQLite ODBC driver not usable: ") + e.what();
        }
        if (const char* pg = std::getenv("HOLDARA_PRUEBA_POSTGRESQL"); pg && *pg) {
            try {
                postgres = ConPostgres(pg);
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
        cn->Open(cadena + "ConnSettings={SET search_path TO " + esquema + "};");
        cn->Execute("CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) PRIMARY KEY, Descripcion VARCHAR(60), "
                    "Precio MONEY, Alta DATETIME, Stock INT)");
        cn->EjecutarEnMotor(
            "INSERT INTO ma_articulos SELECT 'ART' || (100000 + i), 'Articulo de prueba numero ' || i, (i % 10000) / 100.0, "
            "make_timestamp(2024, 10 + i % 3, 10 + i % 18, 10, 30, 0), i % 500 FROM generate_series(0, " +
            std::to_string(kFilas - 1) + ") AS i");
        return cn;
    }

    ~Conexiones() {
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

double MsSqlite3() {
    return MedianaMs([] { benchmark::DoNotOptimize(LeerConSqlite3(LasConexiones().directa)); });
}

double MsCapa(Connection& cn) {
    return MedianaMs([&] { benchmark::DoNotOptimize(AbrirRecordset(cn)); });
}

void Sqlite3Directo(benchmark::State& estado) {
    sqlite3* db = LasConexiones().directa;
    Iterar(estado, [&] {
        std::vector<Fila> filas = LeerConSqlite3(db);
        if (filas.size() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(filas.data());
    });
    estado.SetItemsProcessed(estado.iterations() * kFilas);
}

void CapaAdo(benchmark::State& estado, Connection* cn, bool conNativa) {
    const double referencia = MsSqlite3();
    const double nativa = conNativa ? MsCapa(*LasConexiones().nativa) : 0;
    const double ms = Iterar(estado, [&] {
        auto rs = AbrirRecordset(*cn);
        if (rs->RecordCount() != kFilas) estado.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rs->Fields("Precio").Value());
        rs->Close();
    });
    Razon(estado, "x_sqlite3", ms, referencia);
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

// The same rows on the test run's PostgreSQL server, through psqlODBC.
void CapaAdoPostgres(benchmark::State& estado) {
    Conexiones& c = LasConexiones();
    if (!c.postgres) {
        estado.SkipWithError(c.faltaPostgres.c_str());
        return;
    }
    CapaAdo(estado, c.postgres.get(), true);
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

void MemoriaSqlite3Directo(benchmark::State& estado) {
    MedirMemoria(estado, LosDatos().Archivo(), kConsultaSqlite, kFilas,
                 [] { return LeerConSqlite3(LasConexiones().directa); });
}

}  // namespace

BENCHMARK(Sqlite3Directo)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoNativa)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoOdbcSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(CapaAdoPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoriaSqlite3Directo)->Iterations(1);
BENCHMARK(MemoriaNativa)->Iterations(1);
BENCHMARK(MemoriaOdbcSqlite)->Iterations(1);
