// What only the ODBC engine does: its own connection failures, diagnostics,
// pattern escaping in the catalogue, long values read in pieces, transactions
// as the driver sees them. Behaviour shared with the native engine runs in the
// parameterised database suites on both backends.
//
// SQLite through its ODBC driver always; the test run's PostgreSQL server
// whenever ./test.sh started it (HOLDARA_PRUEBA_POSTGRESQL); SQL Server and
// Oracle only when HOLDARA_PRUEBA_SQLSERVER / HOLDARA_PRUEBA_ORACLE hold a
// connection string.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apoyo/ServidorPostgres.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/MotorOdbc.h"
#include "db/sqlite/MotorSqlite.h"

#include <sqlite3.h>

using namespace holdara;

namespace {

// A temporary folder for one test, removed with its files at the end.
class CarpetaTemporal {
public:
    // mkdtemp replaces the XXXXXX in place. On failure ruta_ stays empty, so Ruta returns bare
    // relative names and the destructor removes nothing.
    CarpetaTemporal() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-odbc-XXXXXX").string();
        ruta_ = ::mkdtemp(plantilla.data()) ? plantilla + "/" : std::string();
    }
    ~CarpetaTemporal() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!ruta_.empty()) std::filesystem::remove_all(ruta_, ec);
    }
    std::string Ruta(const std::string& nombre) const { return ruta_ + nombre; }

private:
    std::string ruta_;
};

// The expected dialect is set to SqlServer on purpose: tests that read back Sqlite, Postgres or
// Oracle show that the driver's own report overrides it. BaseDatos is the name
// BaseDatosPredeterminada returns until it is changed.
DescripcionConexion Descripcion(const std::string& cadena, int tiempoEspera = 30) {
    DescripcionConexion d;
    d.Tipo = DescripcionConexion::TipoMotor::Odbc;
    d.DialectoEsperado = Dialecto::SqlServer;  // the driver's own name must win
    d.CadenaOdbc = cadena;
    d.BaseDatos = "EMPRESA";
    d.TiempoEsperaComando = tiempoEspera;
    return d;
}

std::string CadenaSqlite(const std::string& archivo, const std::string& extra = {}) {
    // extra goes after the Database key; tests use it for PWD and Timeout.
    return "Driver=SQLite3;Database=" + archivo + ";" + extra;
}

// An empty file is an empty SQLite database.
std::string ArchivoVacio(const std::string& ruta) {
    // The temporary stream creates the file, or truncates it, to zero bytes and closes it at the
    // end of the statement.
    std::ofstream(ruta, std::ios::binary).flush();
    return ruta;
}

// Runs f and returns the ErrorMotor it throws. If nothing is thrown, it records a test failure and
// returns an empty error so the caller can still read fields. Exceptions of any other type
// propagate.
ErrorMotor Fallo(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorMotor& e) {
        return e;
    }
    ADD_FAILURE() << "no ErrorMotor";
    return ErrorMotor(0, "", "");
}

// Each test gets a fresh, empty e.db opened through the SQLite ODBC driver. carpeta is declared
// before motor, so the engine is destroyed before the folder is removed.
class MotorOdbcSqlite : public ::testing::Test {
protected:
    void SetUp() override { motor.Abrir(Descripcion(CadenaSqlite(ArchivoVacio(carpeta.Ruta("e.db"))))); }
    CarpetaTemporal carpeta;
    MotorOdbc motor;
};

TEST(MotorOdbc, ConexionFallidaDaLaListaDelGestorSinLaClave) {
    MotorOdbc m;
    // An unknown driver fails in the driver manager, and the password given in braces must not
    // show up in any of the diagnostics.
    ErrorMotor e = Fallo([&] { m.Abrir(Descripcion("Driver=NoExisteEsteDriver;UID=ana;PWD={Secreto99};")); });
    EXPECT_EQ(e.Registro.Numero, CodigoError::FalloNoEspecificado);
    ASSERT_FALSE(e.Errores.empty());
    for (const auto& x : e.Errores) {
        EXPECT_EQ(x.Number, CodigoError::FalloNoEspecificado);
        EXPECT_EQ(x.SQLState.size(), 5u);
        EXPECT_FALSE(x.Description.empty());
        // The bracketed source prefixes that ODBC messages begin with are stripped from each
        // description.
        EXPECT_NE(x.Description.front(), '[') << x.Description;
        EXPECT_EQ(x.Description.find("Secreto99"), std::string::npos);
    }
    EXPECT_FALSE(m.Abierto());
    // A failed Abrir leaves the engine closed, so a later Ejecutar fails with ObjetoCerrado.
    EXPECT_EQ(Fallo([&] { m.Ejecutar("SELECT 1"); }).Registro.Numero, CodigoError::ObjetoCerrado);
}

TEST(MotorOdbc, LaClaveNoApareceEnLosMensajes) {
    // A message that happens to hold the password (here a table named after it)
    // is shown with the password hidden.
    CarpetaTemporal carpeta;
    MotorOdbc m;
    m.Abrir(Descripcion(CadenaSqlite(ArchivoVacio(carpeta.Ruta("c.db")), "PWD={Zq7clave};")));
    ErrorMotor e = Fallo([&] { m.Ejecutar("SELECT * FROM Zq7clave"); });
    ASSERT_EQ(e.Errores.size(), 1u);
    // The driver's message is given in the engine's own wording, with the password masked as four
    // asterisks, and what() does not hold it either.
    EXPECT_EQ(e.Errores[0].Description, "Invalid object name '****'.");
    EXPECT_EQ(std::string(e.what()).find("Zq7clave"), std::string::npos);
}

TEST(MotorOdbc, ArchivoQueNoExisteNiSeCrea) {
    CarpetaTemporal carpeta;
    // Whether or not the parent folder exists, opening must neither succeed nor leave a new file
    // behind.
    for (std::string archivo : {carpeta.Ruta("falta.db"), carpeta.Ruta("no/existe/x.db")}) {
        MotorOdbc m;
        ErrorMotor e = Fallo([&] { m.Abrir(Descripcion(CadenaSqlite(archivo))); });
        EXPECT_EQ(e.Registro.Numero, CodigoError::FalloNoEspecificado);
        ASSERT_FALSE(e.Errores.empty());
        EXPECT_FALSE(m.Abierto());
        EXPECT_FALSE(std::filesystem::exists(archivo)) << archivo;
    }
}

TEST(MotorOdbc, ArchivoQueNoEsUnaBase) {
    CarpetaTemporal carpeta;
    std::string archivo = carpeta.Ruta("texto.db");
    std::ofstream(archivo) << "esto no es una base de datos, solo texto que ocupa mas de cien bytes para que SQLite "
                              "lea una cabecera entera y la rechace";
    MotorOdbc m;
    ErrorMotor e = Fallo([&] { m.Abrir(Descripcion(CadenaSqlite(archivo))); });
    EXPECT_EQ(e.Registro.Numero, CodigoError::FalloNoEspecificado);
    EXPECT_FALSE(m.Abierto());
}

TEST_F(MotorOdbcSqlite, ElDialectoLoDiceElDriver) {
    // Both the dialect and the DBMS name come from the driver, despite the SqlServer expectation
    // in Descripcion.
    EXPECT_EQ(motor.DialectoSql(), Dialecto::Sqlite);
    EXPECT_EQ(motor.NombreDbms(), "SQLite");
    EXPECT_EQ(motor.BaseDatosPredeterminada(), "EMPRESA");
    // Opening an engine that is already open fails with ObjetoAbierto. Calling Cerrar twice in a
    // row raises nothing.
    EXPECT_EQ(Fallo([&] { motor.Abrir(Descripcion(CadenaSqlite(carpeta.Ruta("e.db")))); }).Registro.Numero,
              CodigoError::ObjetoAbierto);
    motor.Cerrar();
    motor.Cerrar();
    EXPECT_FALSE(motor.Abierto());
}

TEST_F(MotorOdbcSqlite, ErroresDelDriverClasificadosDeExtremoAExtremo) {
    motor.Ejecutar("CREATE TABLE P (id INTEGER PRIMARY KEY)");
    motor.Ejecutar("CREATE TABLE H (id INTEGER PRIMARY KEY, p INTEGER REFERENCES P(id), n INT CHECK (n > 0))");
    motor.Ejecutar("INSERT INTO P VALUES (1)");
    struct {
        const char* sql;
        int32_t numero;
        int32_t nativo;
    } casos[] = {
        {"INSERT INTO P VALUES (1)", CodigoError::IntegridadViolada, 2627},
        {"INSERT INTO H VALUES (1, 99, 1)", CodigoError::IntegridadViolada, 547},  // foreign keys are on
        {"INSERT INTO H VALUES (1, 1, -1)", CodigoError::IntegridadViolada, 547},
        {"SELECT * FROM NoExiste", CodigoError::TablaNoEncontrada, 208},
        {"SELEC 1", CodigoError::ErrorEnComando, 102},
    };
    // Each SQLite failure is mapped to the general number and native number listed in casos, and
    // each produces exactly one error whose Source names the driver.
    for (const auto& c : casos) {
        ErrorMotor e = Fallo([&] { motor.Ejecutar(c.sql); });
        EXPECT_EQ(e.Registro.Numero, c.numero) << c.sql;
        ASSERT_EQ(e.Errores.size(), 1u) << c.sql;
        EXPECT_EQ(e.Errores[0].NativeError, c.nativo) << c.sql;
        EXPECT_EQ(e.Errores[0].Source, "ODBC SQLite");
    }
}

TEST_F(MotorOdbcSqlite, TiposValoresYTextosLargos) {
    motor.Ejecutar(
        "CREATE TABLE T (id INTEGER PRIMARY KEY, nombre VARCHAR(10), importe MONEY, alta DATETIME, activo BIT, "
        "tasa DECIMAL(10,2), nota TEXT, dato BLOB)");
    // Ten thousand bytes plus a two-byte UTF-8 letter, long enough to be read in pieces.
    std::string largo(10000, 'a');
    largo += "Ñ";
    std::string binario("\x00\x01\xff", 3);
    // The BLOB goes in as Nulo, and the UPDATE then sets it with a hex literal to the same three
    // bytes as binario.
    std::vector<Valor> p = {int64_t{1}, std::string("Peña"), Moneda::DesdeDiezmilesimos(123456789),
                            FechaHora{2024, 2, 29, 13, 5, 9}, true, 2.25, largo, Nulo{}};
    motor.Ejecutar("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?)", p);
    motor.Ejecutar("UPDATE T SET dato = X'0001FF'");
    ResultadoEjecucion r = motor.Ejecutar("SELECT * FROM T");
    ASSERT_TRUE(r.Filas);
    const auto& f = *r.Filas;
    ASSERT_EQ(f.NumFilas(), 1u);
    // The column type codes and the declared size follow the SQL types declared in CREATE TABLE.
    EXPECT_EQ(f.Columnas[1].Tipo, 200);
    EXPECT_EQ(f.Columnas[1].TamanoDefinido, 10);
    EXPECT_EQ(f.Columnas[2].Tipo, 6);
    EXPECT_EQ(f.Columnas[3].Tipo, 135);
    EXPECT_EQ(f.Columnas[4].Tipo, 11);
    EXPECT_EQ(f.Columnas[5].Tipo, 131);
    EXPECT_EQ(f.Columnas[6].Tipo, 201);
    EXPECT_EQ(f.Columnas[7].Tipo, 205);
    EXPECT_EQ(f.En(0, 0), Valor(int64_t{1}));
    EXPECT_EQ(f.En(0, 1), Valor(std::string("Peña")));
    EXPECT_EQ(f.En(0, 2), Valor(Moneda::DesdeDiezmilesimos(123456789)));
    EXPECT_EQ(f.En(0, 3), Valor(FechaHora{2024, 2, 29, 13, 5, 9}));
    EXPECT_EQ(f.En(0, 4), Valor(true));
    EXPECT_EQ(f.En(0, 5), Valor(2.25));
    EXPECT_EQ(f.En(0, 6), Valor(largo));
    EXPECT_EQ(f.En(0, 7), Valor(binario));
    // A SELECT reports -1 affected rows.
    EXPECT_EQ(r.FilasAfectadas, -1);

    // Expressions have no declared type: the driver calls them text, the values say otherwise.
    ResultadoEjecucion e = motor.Ejecutar("SELECT COUNT(*), MAX(id), 'x' || nombre, 1.5, NULL FROM T");
    ASSERT_TRUE(e.Filas);
    EXPECT_EQ(e.Filas->En(0, 0), Valor(int64_t{1}));
    EXPECT_EQ(e.Filas->En(0, 1), Valor(int64_t{1}));
    EXPECT_EQ(e.Filas->En(0, 2), Valor(std::string("xPeña")));
    EXPECT_EQ(e.Filas->En(0, 3), Valor(1.5));
    EXPECT_TRUE(EsNulo(e.Filas->En(0, 4)));
    EXPECT_EQ(e.Filas->Columnas[0].Tipo, 3);  // fits 32 bits
    EXPECT_EQ(e.Filas->Columnas[3].Tipo, 5);
    // A stored number is written without leading zeros or blanks: such text stays text.
    ResultadoEjecucion c = motor.Ejecutar("SELECT '0999', 0999, ' 5'");
    EXPECT_EQ(c.Filas->En(0, 0), Valor(std::string("0999")));
    EXPECT_EQ(c.Filas->En(0, 1), Valor(int64_t{999}));
    EXPECT_EQ(c.Filas->En(0, 2), Valor(std::string(" 5")));
}

TEST_F(MotorOdbcSqlite, FilasAfectadasSoloParaCambios) {
    // DDL also reports -1. The UPDATE counts both rows, and a DELETE that matches nothing gives 0
    // rather than -1.
    EXPECT_EQ(motor.Ejecutar("CREATE TABLE T (a INT)").FilasAfectadas, -1);
    EXPECT_EQ(motor.Ejecutar("INSERT INTO T VALUES (1)").FilasAfectadas, 1);
    motor.Ejecutar("INSERT INTO T VALUES (2)");
    EXPECT_EQ(motor.Ejecutar("UPDATE T SET a = a + 1").FilasAfectadas, 2);
    EXPECT_EQ(motor.Ejecutar("DELETE FROM T WHERE a = 99").FilasAfectadas, 0);
    // UltimaIdentidad returns the rowid of the last insert, here 2.
    EXPECT_EQ(motor.UltimaIdentidad(), Valor(int64_t{2}));
}

TEST_F(MotorOdbcSqlite, CatalogoConNombresQueSonPatrones) {
    // "_" is a wildcard for SQLColumns: T_A must not bring TXA's columns.
    motor.Ejecutar("CREATE TABLE T_A (k1 INT NOT NULL, k2 VARCHAR(5) NOT NULL DEFAULT 'x', v MONEY, "
                   "PRIMARY KEY (k2, k1))");
    motor.Ejecutar("CREATE TABLE TXA (b INT)");
    motor.Ejecutar("CREATE VIEW V_A AS SELECT k1 FROM T_A");
    // The lookup ignores letter case, and Tabla echoes the spelling that was asked for.
    auto cols = motor.Columnas("t_a");
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].Tabla, "t_a");
    EXPECT_EQ(cols[0].Nombre, "k1");
    EXPECT_EQ(cols[0].Posicion, 1);
    EXPECT_FALSE(cols[0].AdmiteNulos);
    EXPECT_FALSE(cols[0].ValorPredeterminado);  // the driver writes NULL for "no default"
    EXPECT_EQ(cols[1].Tipo, 129);  // the columns rowset's DATA_TYPE for any char/varchar
    EXPECT_EQ(cols[1].LongitudMaxima, 5);
    EXPECT_TRUE(cols[1].ValorPredeterminado);
    EXPECT_EQ(cols[2].Tipo, 6);
    EXPECT_EQ(cols[2].Posicion, 3);
    // % is taken literally as well, so no table name matches T%.
    EXPECT_TRUE(motor.Columnas("T%").empty());
    // Key columns come back in key order, k2 then k1, not in column order.
    EXPECT_EQ(motor.ClavePrimaria("T_A"), (std::vector<std::string>{"k2", "k1"}));
    EXPECT_TRUE(motor.ClavePrimaria("TXA").empty());
    auto tablas = motor.Tablas();
    // Two tables and the view make three objects, and the view sits at index 2 with type VIEW.
    ASSERT_EQ(tablas.size(), 3u);
    EXPECT_EQ(tablas[2].Nombre, "V_A");
    EXPECT_EQ(tablas[2].Tipo, "VIEW");
}

TEST_F(MotorOdbcSqlite, VariasSentenciasEnUnTexto) {
    // The driver takes one statement per call; the text is split as SQLite
    // splits it and the parameters go to the statements in order.
    std::vector<Valor> p = {int64_t{1}, int64_t{2}, std::string("d?s")};
    // None of these splits the text: a semicolon inside a string literal, the trigger body, or the
    // block comment. A trailing line comment is not a statement. The first parameter goes to the
    // first INSERT and the other two go to the second.
    ResultadoEjecucion r = motor.Ejecutar(
        "CREATE TABLE T (a INT, b VARCHAR(5));\n"
        "INSERT INTO T VALUES (?, 'x;?');\n"
        "CREATE TRIGGER tr AFTER INSERT ON T BEGIN UPDATE T SET b = 'z' WHERE a = NEW.a + 100; END;\n"
        "INSERT INTO T VALUES (?, ?); /* ; */ SELECT a, b FROM T ORDER BY a; -- fin",
        p);
    // The count sums the two inserts, 1 + 1. The trigger's UPDATE matches no row because it looks
    // for a = NEW.a + 100.
    EXPECT_EQ(r.FilasAfectadas, 2);
    ASSERT_TRUE(r.Filas);
    ASSERT_EQ(r.Filas->NumFilas(), 2u);
    EXPECT_EQ(r.Filas->En(0, 1), Valor(std::string("x;?")));
    EXPECT_EQ(r.Filas->En(1, 0), Valor(int64_t{2}));
    EXPECT_EQ(r.Filas->En(1, 1), Valor(std::string("d?s")));
    // A statement followed only by a comment still returns its row.
    EXPECT_EQ(motor.Ejecutar("SELECT 1; -- solo un comentario detras").Filas->En(0, 0), Valor(int64_t{1}));
}

TEST_F(MotorOdbcSqlite, TextoMasLargoQueSuColumnaDa8152) {
    // SQLite keeps any length; the engine holds VARCHAR(n) to n as SQL Server does.
    motor.Ejecutar("CREATE TABLE T (id INT, c VARCHAR(3), libre TEXT)");
    // Asserts that a statement fails with native error 8152 and the truncation code.
    auto truncado = [&](const std::string& sql) {
        ErrorMotor e = Fallo([&] { motor.Ejecutar(sql); });
        EXPECT_EQ(e.Errores[0].NativeError, 8152) << sql;
        EXPECT_EQ(e.Registro.Numero, CodigoAdo::DatosTruncados) << sql;
    };
    truncado("INSERT INTO T (id, c) VALUES (1, 'abcd')");
    // 'abc   ' is accepted in VARCHAR(3), so trailing blanks beyond the limit pass. The TEXT
    // column has no limit.
    EXPECT_EQ(motor.Ejecutar("INSERT INTO \"T\" VALUES (1, 'abc   ', 'largo de verdad')").FilasAfectadas, 1);
    truncado("UPDATE T SET c = 'wxyz'");
    // A rolled-back transaction takes the triggers with it; they come back.
    motor.ComenzarTransaccion();
    motor.Ejecutar("CREATE TABLE U (c CHAR(2))");
    motor.Ejecutar("INSERT INTO U VALUES ('ab')");
    // The rollback drops table U. Creating it again must restore the length check, which also
    // applies when the schema-qualified name main.U is used.
    motor.DeshacerTransaccion();
    motor.Ejecutar("CREATE TABLE U (c CHAR(2))");
    truncado("INSERT INTO main.U VALUES ('abc')");
    // A column added later is held to its length too.
    motor.Ejecutar("ALTER TABLE T ADD d VARCHAR(1) NULL");
    // INSERT OR REPLACE is checked just like a plain INSERT.
    truncado("INSERT OR REPLACE INTO T (id, d) VALUES (2, 'xy')");
}

TEST_F(MotorOdbcSqlite, OtraBaseDeLaMismaCarpeta) {
    motor.Ejecutar("CREATE TABLE T (a INT)");
    MotorOdbc otra;
    otra.Abrir(Descripcion(CadenaSqlite(ArchivoVacio(carpeta.Ruta("OTRA.db")))));
    otra.Ejecutar("CREATE TABLE EnOtra (b INT)");
    otra.Cerrar();
    // Switching the default database opens OTRA.db from the same folder, and the catalogue now
    // lists only that file's table.
    motor.BaseDatosPredeterminada("OTRA");
    EXPECT_EQ(motor.BaseDatosPredeterminada(), "OTRA");
    EXPECT_EQ(motor.Tablas().size(), 1u);
    EXPECT_EQ(motor.Tablas()[0].Nombre, "EnOtra");
    // A missing database fails with native error 911, is not created, and leaves the current
    // connection open.
    ErrorMotor e = Fallo([&] { motor.BaseDatosPredeterminada("NOHAY"); });
    EXPECT_EQ(e.Errores[0].NativeError, 911);
    EXPECT_FALSE(std::filesystem::exists(carpeta.Ruta("NOHAY.db")));
    EXPECT_TRUE(motor.Abierto());
}

TEST_F(MotorOdbcSqlite, TransaccionesDeLaConexionYDeTexto) {
    motor.Ejecutar("CREATE TABLE T (a INT)");
    // Reads COUNT(*) as int64_t, so the value must come back with that alternative of Valor.
    auto cuenta = [&] { return std::get<int64_t>(motor.Ejecutar("SELECT COUNT(*) FROM T").Filas->En(0, 0)); };

    motor.ComenzarTransaccion();
    EXPECT_TRUE(motor.EnTransaccion());
    // A second ComenzarTransaccion while one is pending fails with the engine's own number.
    EXPECT_EQ(Fallo([&] { motor.ComenzarTransaccion(); }).Registro.Numero, -2147168237);
    motor.Ejecutar("INSERT INTO T VALUES (1)");
    motor.DeshacerTransaccion();
    EXPECT_FALSE(motor.EnTransaccion());
    EXPECT_EQ(cuenta(), 0);

    motor.ComenzarTransaccion();
    motor.Ejecutar("INSERT INTO T VALUES (1)");
    motor.ConfirmarTransaccion();
    EXPECT_EQ(cuenta(), 1);
    // Confirming when no transaction is pending fails as well.
    EXPECT_EQ(Fallo([&] { motor.ConfirmarTransaccion(); }).Registro.Numero, -2147168242);

    // A transaction started in SQL text is also tracked by EnTransaccion, and its rollback clears
    // it.
    motor.Ejecutar("BEGIN TRANSACTION");
    EXPECT_TRUE(motor.EnTransaccion());
    motor.Ejecutar("INSERT INTO T VALUES (2)");
    motor.Ejecutar("ROLLBACK TRANSACTION");
    EXPECT_FALSE(motor.EnTransaccion());
    EXPECT_EQ(cuenta(), 1);

    // Closing with the connection's transaction pending rolls it back.
    motor.ComenzarTransaccion();
    motor.Ejecutar("INSERT INTO T VALUES (3)");
    motor.Cerrar();
    // After reopening the same file, row 3, which was never committed, is gone and the count is
    // still 1.
    motor.Abrir(Descripcion(CadenaSqlite(carpeta.Ruta("e.db"))));
    EXPECT_EQ(cuenta(), 1);
}

TEST_F(MotorOdbcSqlite, ArchivoBloqueadoAgotaElTiempoDeTimeout) {
    motor.Ejecutar("CREATE TABLE T (a INT)");
    // BEGIN IMMEDIATE holds the write lock. The second connection, with a short driver Timeout,
    // gives up with TiempoAgotado, and after the COMMIT the same insert succeeds.
    motor.Ejecutar("BEGIN IMMEDIATE");
    MotorOdbc otro;
    otro.Abrir(Descripcion(CadenaSqlite(carpeta.Ruta("e.db"), "Timeout=200;")));
    ErrorMotor e = Fallo([&] { otro.Ejecutar("INSERT INTO T VALUES (1)"); });
    EXPECT_EQ(e.Registro.Numero, CodigoAdo::TiempoAgotado);
    motor.Ejecutar("COMMIT");
    EXPECT_EQ(otro.Ejecutar("INSERT INTO T VALUES (1)").FilasAfectadas, 1);
}

// ---- Servers, when a connection string is given ----

const char* Servidor(const char* variable) {
    const char* v = std::getenv(variable);
    // An empty variable counts as unset, the same as a missing one.
    return v && *v ? v : nullptr;
}

TEST(MotorOdbcSqlServer, DiagnosticosDeCadaResultadoDelLote) {
    const char* cadena = Servidor("HOLDARA_PRUEBA_SQLSERVER");
    if (!cadena) GTEST_SKIP() << "HOLDARA_PRUEBA_SQLSERVER not set";
    MotorOdbc m;
    m.Abrir(Descripcion(cadena));
    EXPECT_EQ(m.DialectoSql(), Dialecto::SqlServer);
    // The temporary table may be left over earlier in this session, so it is dropped first if
    // present.
    m.Ejecutar("IF OBJECT_ID('tempdb..#h3') IS NOT NULL DROP TABLE #h3");
    m.Ejecutar("CREATE TABLE #h3 (id INT PRIMARY KEY, n VARCHAR(3))");

    // Each PRINT arrives as a warning, in order, alongside the row from the SELECT.
    ResultadoEjecucion r = m.Ejecutar("PRINT 'uno'; PRINT 'dos'; SELECT 7 AS x");
    ASSERT_TRUE(r.Filas);
    EXPECT_EQ(r.Filas->En(0, 0), Valor(int64_t{7}));
    ASSERT_GE(r.Avisos.size(), 2u);
    EXPECT_EQ(r.Avisos[0].Description, "uno");
    EXPECT_EQ(r.Avisos[1].Description, "dos");

    // The second statement's error comes only through SQLMoreResults; the third still runs.
    ErrorMotor e = Fallo([&] {
        m.Ejecutar("INSERT INTO #h3 VALUES (1, 'a'); INSERT INTO #h3 VALUES (1, 'b'); INSERT INTO #h3 VALUES (2, 'c')");
    });
    EXPECT_EQ(e.Registro.Numero, CodigoError::IntegridadViolada);
    EXPECT_EQ(e.Errores[0].NativeError, 2627);
    // The count is 2: the first and third inserts stayed even though the batch as a whole threw.
    EXPECT_EQ(std::get<int64_t>(m.Ejecutar("SELECT COUNT(*) FROM #h3").Filas->En(0, 0)), 2);

    // n is VARCHAR(3), so the five-letter value triggers native error 8152.
    ErrorMotor t = Fallo([&] { m.Ejecutar("INSERT INTO #h3 VALUES (3, 'larga')"); });
    EXPECT_EQ(t.Errores[0].NativeError, 8152);

    m.Ejecutar("BEGIN TRANSACTION");
    EXPECT_TRUE(m.EnTransaccion());
    m.Ejecutar("INSERT INTO #h3 VALUES (4, 'd')");
    m.Ejecutar("ROLLBACK TRANSACTION");
    EXPECT_FALSE(m.EnTransaccion());
}

TEST(MotorOdbcSqlServer, RestriccionYTiempoDeEspera) {
    const char* cadena = Servidor("HOLDARA_PRUEBA_SQLSERVER");
    if (!cadena) GTEST_SKIP() << "HOLDARA_PRUEBA_SQLSERVER not set";
    MotorOdbc m;
    m.Abrir(Descripcion(cadena));
    m.Ejecutar("CREATE TABLE #p (id INT PRIMARY KEY)");
    m.Ejecutar("CREATE TABLE #c (a INT CHECK (a > 0))");
    EXPECT_EQ(Fallo([&] { m.Ejecutar("INSERT INTO #c VALUES (-1)"); }).Errores[0].NativeError, 547);
    // A command timeout of 1 against a five-second wait has to end in TiempoAgotado.
    m.TiempoEsperaComando(1);
    EXPECT_EQ(Fallo([&] { m.Ejecutar("WAITFOR DELAY '00:00:05'"); }).Registro.Numero, CodigoAdo::TiempoAgotado);
}

// The real server's failures as SQL Server's numbers, end to end through
// psqlODBC and through libpq (the same description opens either engine).
class MotorOdbcPostgres : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The test skips when no PostgreSQL server is available. The static base is created once
        // per process and shared by both parameter values, and the tables are dropped and
        // recreated for every test.
        if (std::string falta = pruebas::FaltaPostgres(); !falta.empty()) GTEST_SKIP() << falta;
        static const std::string base = pruebas::CrearBasePostgres("motor");
        cadena = pruebas::CadenaPostgres(base);
        m.Abrir(Descripcion(cadena.c_str()));
        m.Ejecutar("DROP TABLE IF EXISTS p, c");
        m.Ejecutar("CREATE TABLE p (id integer PRIMARY KEY, nombre varchar(3))");
        m.Ejecutar("CREATE TABLE c (id integer REFERENCES p (id), n integer CHECK (n > 0))");
        m.Ejecutar("INSERT INTO p VALUES (1, 'uno')");
    }
    // true gives the libpq engine and false the ODBC engine, and both open from the same
    // description.
    std::unique_ptr<Motor> Nuevo() const { return GetParam() ? CrearMotorPostgres() : CrearMotorOdbc(); }
    std::string cadena;
    // The engine is built in the member initializer, before SetUp runs. m refers to it, so m must
    // stay declared after motor.
    std::unique_ptr<Motor> motor = Nuevo();
    Motor& m = *motor;
};

TEST_P(MotorOdbcPostgres, ErroresComoLosDeSqlServer) {
    EXPECT_EQ(m.DialectoSql(), Dialecto::Postgres);
    struct Caso {
        const char* sql;
        int32_t numero, nativo;
    } casos[] = {
        {"INSERT INTO p VALUES (1, 'dos')", CodigoError::IntegridadViolada, 2627},
        {"INSERT INTO c VALUES (9, 1)", CodigoError::IntegridadViolada, 547},
        {"INSERT INTO c VALUES (1, -1)", CodigoError::IntegridadViolada, 547},
        {"INSERT INTO p VALUES (NULL, 'x')", CodigoError::IntegridadViolada, 515},
        {"INSERT INTO p VALUES (2, 'largo')", CodigoAdo::DatosTruncados, 8152},
        {"SELECT 1 / 0", CodigoError::ErrorEnComando, 8134},
        {"SELECT * FROM no_existe", CodigoError::TablaNoEncontrada, 208},
        {"SELECT no_existe FROM p", CodigoError::ErrorEnComando, 207},
        {"SELECT CAST('x' AS integer)", CodigoAdo::ValorNoConvertible, 245},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        ErrorMotor e = Fallo([&] { m.Ejecutar(c.sql); });
        EXPECT_EQ(e.Registro.Numero, c.numero);
        EXPECT_EQ(e.Errores[0].NativeError, c.nativo) << e.Registro.Descripcion;
        // No description may contain the connection string.
        EXPECT_EQ(e.Registro.Descripcion.find(cadena), std::string::npos);
    }
    // The session goes on after each failure.
    EXPECT_EQ(m.Ejecutar("SELECT nombre FROM p").Filas->NumFilas(), 1u);
}

TEST_P(MotorOdbcPostgres, SinPermisoTiempoAgotadoYSesionTerminada) {
    // Creates the role only if it does not exist; an existing role, or one created concurrently,
    // is ignored.
    m.Ejecutar("DO $$ BEGIN CREATE ROLE holdara_lector NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
    m.Ejecutar("SET ROLE holdara_lector");
    ErrorMotor permiso = Fallo([&] { m.Ejecutar("INSERT INTO p VALUES (5, 'x')"); });
    EXPECT_EQ(permiso.Registro.Numero, CodigoAdo::PermisoDenegado);
    // Returns to the login role so the rest of the test keeps its rights.
    m.Ejecutar("RESET ROLE");

    m.TiempoEsperaComando(1);
    ErrorMotor espera = Fallo([&] { m.Ejecutar("SELECT pg_sleep(5)"); });
    EXPECT_EQ(espera.Registro.Numero, CodigoAdo::TiempoAgotado);
    // After a timeout the same session still answers.
    EXPECT_EQ(m.Ejecutar("SELECT 1").Filas->NumFilas(), 1u);  // the session is still good

    // Another session ends this one, as an administrator or a restart would.
    ResultadoEjecucion pid = m.Ejecutar("SELECT pg_backend_pid()");
    std::unique_ptr<Motor> otra = Nuevo();
    otra->Abrir(Descripcion(cadena.c_str()));
    Valor v = pid.Filas->En(0, 0);
    // The pid from the first session is passed as a parameter to a second session that ends the
    // first.
    otra->Ejecutar("SELECT pg_terminate_backend(CAST(? AS integer))", std::span<const Valor>(&v, 1));
    // The next call on the ended session fails with the general number, and its first error
    // carries SQLSTATE 08S01, ODBC's communication-link failure.
    ErrorMotor perdida = Fallo([&] { m.Ejecutar("SELECT 1"); });
    EXPECT_EQ(perdida.Registro.Numero, CodigoError::FalloNoEspecificado);
    EXPECT_EQ(perdida.Errores[0].SQLState, "08S01");
}

// Names the two instances after the engine each one uses.
INSTANTIATE_TEST_SUITE_P(Motores, MotorOdbcPostgres, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Libpq" : "PsqlOdbc"; });

TEST(MotorOdbcOracle, AbreYConsulta) {
    const char* cadena = Servidor("HOLDARA_PRUEBA_ORACLE");
    if (!cadena) GTEST_SKIP() << "HOLDARA_PRUEBA_ORACLE not set";
    MotorOdbc m;
    m.Abrir(Descripcion(cadena));
    // The dialect again comes from the driver, this time Oracle.
    EXPECT_EQ(m.DialectoSql(), Dialecto::Oracle);
    ResultadoEjecucion r = m.Ejecutar("SELECT 1 FROM DUAL");
    ASSERT_TRUE(r.Filas);
    EXPECT_EQ(r.Filas->NumFilas(), 1u);
    EXPECT_EQ(Fallo([&] { m.Ejecutar("SELECT * FROM NO_EXISTE_H3"); }).Registro.Numero, CodigoError::TablaNoEncontrada);
}

}  // namespace

// Rows through bound columns a block at a time, through blocks of seven rows
// (the last one short), and one value at a time (the way for long columns
// and drivers without row arrays): each reads exactly what the native engine
// reads from the same file, values longer than their declared size, bytes,
// text in a number column and expressions included.
TEST_F(MotorOdbcSqlite, LecturaEnBloquesYValorAValorComoElMotorNativo) {
    // The file is written through sqlite3 directly, so the native engine and the ODBC engine read
    // exactly the same bytes.
    const std::string archivo = carpeta.Ruta("e.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(archivo.c_str(), &db), SQLITE_OK);
        // Fifty rows cycle through several cases: NULL, empty text, text of 3000 + i bytes, text
        // in a number column, invalid dates, and 20-byte and 2-byte blobs in a VARBINARY(8)
        // column.
        const char* script = R"SQL(
CREATE TABLE T (id INTEGER PRIMARY KEY, codigo VARCHAR(10), numero INT, importe MONEY, alta DATETIME,
                dato VARBINARY(8), tasa DECIMAL(10,2), activo BIT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO T SELECT i,
  CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN printf('%.*c', 3000 + i, 'x') ELSE 'c' || i || 'ñ' END,
  CASE i % 4 WHEN 0 THEN 'abc' WHEN 1 THEN NULL WHEN 2 THEN i * 1.5 ELSE i END,
  CASE WHEN i % 6 = 0 THEN NULL ELSE i * 100.25 END,
  CASE WHEN i % 7 = 0 THEN 'no es fecha' ELSE '2024-01-' || printf('%02d', i % 28 + 1) || ' 10:00:00' END,
  CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN zeroblob(20) ELSE X'00FF' END,
  i / 4.0,
  i % 2
FROM n;)SQL";
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_close(db);
    }
    // The second statement leaves out the values longer than their buffers,
    // so that every row comes through the blocks themselves.
    const std::string columnas =
        "SELECT id, codigo, numero, importe, alta, dato, tasa, activo, codigo || '!' AS expr, id * 2 AS doble FROM T ";
    const struct {
        std::string sql;
        size_t filas;
    } consultas[] = {
        {columnas + "ORDER BY id", 50},
        {columnas + "WHERE id % 5 <> 2 AND id % 3 <> 1 ORDER BY id", 26},
    };
    MotorSqlite nativo;
    DescripcionConexion d;
    // The native engine opens the file by path instead of by connection string.
    d.Archivo = archivo;
    nativo.Abrir(d);
    for (const auto& q : consultas) {
        ResultadoEjecucion esperado = nativo.Ejecutar(q.sql);
        ASSERT_TRUE(esperado.Filas);
        const ResultadoConsulta& e = *esperado.Filas;
        ASSERT_EQ(e.NumFilas(), q.filas) << q.sql;
        // Three settings, SIZE_MAX, 7 and 0, with 0 reading one value at a time. With blocks of 7,
        // the last block is short: 50 = 7·7 + 1 and 26 = 3·7 + 5.
        for (size_t filas : {SIZE_MAX, size_t{7}, size_t{0}}) {
            SCOPED_TRACE(q.sql + (filas == 0 ? ": one value at a time" : filas == 7 ? ": blocks of 7" : ": blocks"));
            motor.FilasPorBloque(filas);
            ResultadoEjecucion r = motor.Ejecutar(q.sql);
            ASSERT_TRUE(r.Filas);
            const ResultadoConsulta& o = *r.Filas;
            ASSERT_EQ(o.NumFilas(), e.NumFilas());
            ASSERT_EQ(o.Columnas.size(), e.Columnas.size());
            for (size_t c = 0; c < e.Columnas.size(); ++c) {
                // Besides the values, the type and declared size of each column must match what
                // the native engine reports.
                EXPECT_EQ(o.Columnas[c].Tipo, e.Columnas[c].Tipo) << e.Columnas[c].Nombre;
                EXPECT_EQ(o.Columnas[c].TamanoDefinido, e.Columnas[c].TamanoDefinido) << e.Columnas[c].Nombre;
            }
            for (size_t f = 0; f < e.NumFilas(); ++f)
                for (size_t c = 0; c < e.Columnas.size(); ++c)
                    EXPECT_EQ(o.En(f, c), e.En(f, c)) << "row " << f << ", " << e.Columnas[c].Nombre;
        }
    }
    ResultadoEjecucion largo = nativo.Ejecutar(consultas[0].sql);
    // Row 1 is id 2, whose codigo is printf of 3000 + 2 = 3002 'x' characters, far past
    // VARCHAR(10).
    EXPECT_EQ(largo.Filas->TextoEn(1, 1).size(), 3002u);
    // Row 0 is id 1, where 1 % 3 == 1 gives zeroblob(20): twenty bytes in a VARBINARY(8) column.
    EXPECT_EQ(largo.Filas->TextoEn(0, 5).size(), 20u);
}
