// What only the embedded engine does: its length triggers through schema
// changes and rollbacks, a damaged file seen as a lost connection, the command
// time-out, switching the default database, and the collation offered to other
// SQLite clients as a loadable extension.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "db/sqlite/EscritorSqlite.h"
#include "db/sqlite/EsquemaSqlite.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"
#include "db/tsql/Analizador.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;

namespace {

#define NUMERO_DE(...)                                    \
    ([&]() -> int32_t {                                   \
        try {                                             \
            __VA_ARGS__;                                  \
        } catch (const ErrorEjecucion& e) {               \
            return e.Registro.Numero;                     \
        }                                                 \
        ADD_FAILURE() << "no error from: " #__VA_ARGS__;  \
        return 0;                                         \
    }())

class MotorSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        datos_ = carpeta_.Ruta("datos");
        std::filesystem::create_directory(datos_);
        pruebas::CrearBaseSqlite(datos_ + "/empresa.db",
                                 "CREATE TABLE T (Clave VARCHAR(5) COLLATE HOLDARA_CI PRIMARY KEY, Nombre CHAR(3), "
                                 "Nota TEXT, N INT);"
                                 "INSERT INTO T VALUES ('abc', 'x', 'libre', 1);");
        OpcionesConexion o;
        o.CarpetaDatos = datos_;
        cn.Opciones(o);
        cn.Open("PROVIDER=SQLOLEDB;Server=(local);Database =empresa;");
    }

    CarpetaPrueba carpeta_;
    std::string datos_;
    Connection cn;
};

TEST_F(MotorSqliteTest, LongitudesSiguenAlEsquemaYALasTransacciones) {
    const int32_t truncado = CodigoAdo::DatosTruncados;
    EXPECT_EQ(NUMERO_DE(cn.Execute("INSERT INTO T (Clave) VALUES ('123456')")), truncado);
    EXPECT_EQ(NUMERO_DE(cn.Execute("UPDATE T SET Nombre = 'abcd'")), truncado);
    cn.Execute("UPDATE T SET Nota = '" + std::string(10000, 'n') + "'");  // TEXT has no limit

    // Triggers made inside a transaction that is rolled back come back later.
    cn.BeginTrans();
    cn.Execute("CREATE TABLE U (C VARCHAR(2))");
    cn.Execute("INSERT INTO U VALUES ('ab')");
    cn.RollbackTrans();
    EXPECT_EQ(NUMERO_DE(cn.Execute("INSERT INTO T (Clave, Nombre) VALUES ('k', 'long')")), truncado);

    // Columns added or dropped: the checks follow, and never block the change.
    cn.Execute("ALTER TABLE T ADD Extra VARCHAR(2) NULL");
    EXPECT_EQ(NUMERO_DE(cn.Execute("UPDATE T SET Extra = 'xyz'")), truncado);
    cn.Execute("ALTER TABLE T DROP COLUMN Nombre");
    EXPECT_EQ(NUMERO_DE(cn.Execute("UPDATE T SET Extra = 'xyz'")), truncado);
    cn.Execute("UPDATE T SET Extra = 'xy'");
    // Renames are SQLite's own statements (Transact-SQL renames through
    // sp_rename, which the layer does not run): the engine follows them too.
    auto renombrar = [&](const std::string& sql) { cn.EjecutarEnMotor(sql); };
    renombrar("ALTER TABLE T RENAME COLUMN Extra TO Otra");
    EXPECT_EQ(NUMERO_DE(cn.Execute("UPDATE T SET Otra = 'xyz'")), truncado);
    cn.Execute("UPDATE T SET Otra = 'xy'");
    renombrar("ALTER TABLE T RENAME TO T2");
    EXPECT_EQ(NUMERO_DE(cn.Execute("INSERT INTO T2 (Clave) VALUES ('123456')")), truncado);
    cn.Execute("DROP TABLE T2");
    cn.Execute("CREATE TABLE T2 (C VARCHAR(1))");
    EXPECT_EQ(NUMERO_DE(cn.Execute("INSERT INTO T2 VALUES ('12')")), truncado);

    // Nothing of it is stored in the file: another client sees no trigger.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((datos_ + "/empresa.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(MotorSqliteTest, ArchivoDanadoEsConexionPerdida) {
    {
        // Another process overwrites the file while the connection is open.
        std::fstream f(datos_ + "/empresa.db", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << std::string(4096, '\x5A');
    }
    EXPECT_EQ(NUMERO_DE(cn.Execute("SELECT * FROM T")), CodigoError::FalloNoEspecificado);
    ASSERT_GE(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors().Item(0).SQLState, "08S01");
    // And reopening it fails the same way, without touching the file further.
    cn.Close();
    EXPECT_EQ(NUMERO_DE(cn.Open()), CodigoError::FalloNoEspecificado);
}

TEST_F(MotorSqliteTest, TiempoDeEsperaDelComando) {
    // 1024 rows, then a join of four copies: far more than a second of work.
    cn.Execute("CREATE TABLE N (x INT)");
    cn.Execute("INSERT INTO N VALUES (1)");
    for (int i = 0; i < 10; ++i) cn.Execute("INSERT INTO N SELECT x FROM N");
    cn.CommandTimeout(1);
    const char* eterna = "SELECT COUNT(*) FROM N a, N b, N c, N d";
    EXPECT_EQ(NUMERO_DE(cn.Execute(eterna)), CodigoAdo::TiempoAgotado);
    EXPECT_EQ(cn.Errors().Item(0).SQLState, "HYT00");
    EXPECT_EQ(std::get<int64_t>(cn.Execute("SELECT COUNT(*) FROM T").Fields(0L).Value()), 1);
}

TEST_F(MotorSqliteTest, BaseDeDatosPredeterminada) {
    pruebas::CrearBaseSqlite(datos_ + "/otra.db", "CREATE TABLE O (x INT); INSERT INTO O VALUES (7);");
    EXPECT_EQ(cn.DefaultDatabase(), "empresa");
    cn.DefaultDatabase("EMPRESA");  // the same one: nothing changes
    EXPECT_EQ(NUMERO_DE(cn.DefaultDatabase("no_hay")), CodigoError::ErrorEnComando);
    EXPECT_EQ(NUMERO_DE(cn.DefaultDatabase("../otra")), CodigoError::ErrorEnComando);
    cn.DefaultDatabase("otra");
    EXPECT_EQ(std::get<int64_t>(cn.Execute("SELECT x FROM O").Fields(0L).Value()), 7);
}

TEST(ExtensionSqlite, OtroClienteComparaIgualConLaExtension) {
    CarpetaPrueba carpeta;
    std::string archivo = carpeta.Ruta("e.db");
    pruebas::CrearBaseSqlite(archivo,
                             "CREATE TABLE K (c VARCHAR(9) COLLATE HOLDARA_CI PRIMARY KEY);"
                             "INSERT INTO K VALUES ('GRP_EMPRESA'), ('\xC3\x81rbol');");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.c_str(), &db), SQLITE_OK);
    auto contar = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int n = -1;
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return rc == SQLITE_OK ? n : -rc;
    };
    // Without it the text key cannot be compared at all: a loud failure.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM K WHERE c = 'grp_empresa'"), -SQLITE_ERROR);
    sqlite3_enable_load_extension(db, 1);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_load_extension(db, ExtensionSqlite::Ruta().c_str(), nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " " << ExtensionSqlite::Ruta();
    sqlite3_free(error);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM K WHERE c = 'grp_empresa  '"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM K WHERE c = '\xC3\xA1RBOL'"), 1);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Every key of a company database hands its rows in the order a statement
// asks for (SQL Server's): the writer's ORDER BY is served by the key's index,
// with no sort of its own (a temporary B-tree in SQLite's plan).
TEST(OrdenPorIndice, ClavesDeLaEmpresaSinOrdenamientoPropio) {
    CarpetaPrueba carpeta;
    const std::string archivo = carpeta.Ruta("empresa.db");
    EsquemaEmpresa::CrearBase(archivo, EsquemaEmpresa::SqlEmpresa());
    MotorSqlite motor;
    DescripcionConexion d;
    d.Archivo = archivo;
    motor.Abrir(d);
    EsquemaSqlite esquema(motor);
    ContextoSqlite contexto;
    contexto.Esquema = &esquema;
    auto texto = [](const ResultadoConsulta& r, size_t f, size_t c) { return std::string(r.TextoEn(f, c)); };
    ResultadoEjecucion claves = motor.Ejecutar(
        "SELECT m.name, group_concat(p.name, ', ') FROM sqlite_schema m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' AND p.pk > 0 AND p.type LIKE '%CHAR%' GROUP BY m.name ORDER BY m.name");
    ASSERT_TRUE(claves.Filas);
    ASSERT_GE(claves.Filas->NumFilas(), 10u);
    for (size_t f = 0; f < claves.Filas->NumFilas(); ++f) {
        const std::string tabla = texto(*claves.Filas, f, 0), clave = texto(*claves.Filas, f, 1);
        for (const std::string sentido : {"", " DESC"}) {
            std::string orden = clave + sentido;
            for (size_t coma = orden.find(", "); coma != std::string::npos; coma = orden.find(", ", coma + sentido.size() + 2))
                orden.insert(coma, sentido);
            const std::string tsql = "SELECT " + clave + " FROM dbo." + tabla + " with(nolock) ORDER BY " + orden;
            tsql::Lote lote = tsql::Analizador::Analizar(tsql);
            ASSERT_EQ(lote.Sentencias.size(), 1u);
            const std::vector<std::string> escritas = EscritorSqlite::Escribir(*lote.Sentencias[0], contexto);
            ASSERT_EQ(escritas.size(), 1u) << tsql;
            ResultadoEjecucion plan = motor.Ejecutar("EXPLAIN QUERY PLAN " + escritas[0]);
            ASSERT_TRUE(plan.Filas) << tsql;
            std::string pasos;
            for (size_t p = 0; p < plan.Filas->NumFilas(); ++p) pasos += texto(*plan.Filas, p, 3) + "; ";
            EXPECT_EQ(pasos.find("TEMP B-TREE"), std::string::npos) << tsql << " -> " << escritas[0] << ": " << pasos;
        }
    }
}

// A file whose keys were declared before (code-point order in their index)
// and one declared as companies are now: the same rows come back in SQL
// Server's order (accents beside their letter, a shorter text first, Ñ after
// N), whichever order the index keeps.
TEST(OrdenPorIndice, ArchivoAntiguoYNuevoOrdenanComoSqlServer) {
    for (const char* colacion : {"HOLDARA_CI", "HOLDARA_CI_AS"}) {
        CarpetaPrueba carpeta;
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        pruebas::CrearBaseSqlite(carpeta.Ruta("datos/empresa.db"),
                                 std::string("CREATE TABLE TA_CCOSTO (Codigo VARCHAR(10) COLLATE ") + colacion +
                                     " PRIMARY KEY, Descripcion VARCHAR(60));"
                                     "INSERT INTO TA_CCOSTO VALUES ('z', '6'), ('\xC3\x91u', '5'), ('b', '3'), "
                                     "('nz', '4'), ('a1', '2'), ('\xC3\x81', '1');");
        OpcionesConexion o;
        o.CarpetaDatos = carpeta.Ruta("datos");
        Connection cn(o);
        cn.Open("PROVIDER=SQLOLEDB;Server=(local);Database =empresa;");
        for (const char* sentido : {"", " DESC"}) {
            Recordset rs = cn.Execute(std::string("SELECT Codigo, Descripcion FROM TA_CCOSTO with(nolock) ORDER BY Codigo") +
                                      sentido);
            std::string orden;
            for (; !rs.Eof(); rs.MoveNext()) orden += ValorATexto(rs.Fields("Descripcion").Value());
            EXPECT_EQ(orden, *sentido ? "654321" : "123456") << colacion << sentido;
        }
    }
}

}  // namespace

namespace holdara {
namespace {

// An index on a decimal column keeps serving after the values became exact:
// a range and its ORDER BY are answered from the index (no sort of SQLite's
// own), in the numbers' order, literals of another scale included.
TEST(OrdenPorIndice, ColumnaDecimalExactaUsaSuIndice) {
    CarpetaPrueba carpeta;
    const std::string archivo = carpeta.Ruta("exactos.db");
    pruebas::CrearBaseSqlite(archivo, "");
    MotorSqlite motor;
    DescripcionConexion d;
    d.Archivo = archivo;
    motor.Abrir(d);
    EsquemaSqlite esquema(motor);
    ContextoSqlite contexto;
    contexto.Esquema = &esquema;
    auto escribir = [&](const std::string& tsql) {
        tsql::Lote lote = tsql::Analizador::Analizar(tsql);
        std::vector<std::string> r;
        for (const auto& s : lote.Sentencias)
            for (auto& x : EscritorSqlite::Escribir(*s, contexto)) r.push_back(x);
        return r;
    };
    for (const char* s : {"CREATE TABLE E (k INT NOT NULL PRIMARY KEY, D DECIMAL(38,4) NULL)",
                          "CREATE INDEX IX_E_D ON E (D)",
                          "INSERT INTO E (k, D) VALUES (1, 1234567890123456789012345678901234.5678)",
                          "INSERT INTO E (k, D) VALUES (2, -98765432109876.5432)",
                          "INSERT INTO E (k, D) VALUES (3, 9.5)", "INSERT INTO E (k, D) VALUES (4, 10)"})
        for (const auto& x : escribir(s)) motor.Ejecutar(x);
    esquema.Comprobar();
    const std::vector<std::string> consulta = escribir("SELECT k FROM E WHERE D > -98765432109876.54320 ORDER BY D");
    ASSERT_EQ(consulta.size(), 1u);
    ResultadoEjecucion plan = motor.Ejecutar("EXPLAIN QUERY PLAN " + consulta[0]);
    ASSERT_TRUE(plan.Filas);
    std::string pasos;
    for (size_t p = 0; p < plan.Filas->NumFilas(); ++p) pasos += std::string(plan.Filas->TextoEn(p, 3)) + "; ";
    EXPECT_NE(pasos.find("USING INDEX IX_E_D"), std::string::npos) << consulta[0] << ": " << pasos;
    EXPECT_EQ(pasos.find("TEMP B-TREE"), std::string::npos) << consulta[0] << ": " << pasos;
    ResultadoEjecucion filas = motor.Ejecutar(consulta[0]);
    ASSERT_TRUE(filas.Filas);
    std::string orden;
    for (size_t f = 0; f < filas.Filas->NumFilas(); ++f) orden += ValorATexto(filas.Filas->En(f, 0));
    EXPECT_EQ(orden, "341");
}

}  // namespace
}  // namespace holdara
