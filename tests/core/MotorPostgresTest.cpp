// What only the libpq engine does: "?" markers numbered for the server, values
// read exactly as the server's own text gives them, several result sets of one
// text, the time-out kept by the session, a cancel from another thread.
// Behaviour shared with psqlODBC's way runs in MotorOdbcTest (MotorOdbcPostgres)
// and in the parameterised database suites.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "apoyo/ServidorPostgres.h"
#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/postgres/MotorPostgres.h"

using namespace holdara;

namespace {

TEST(MotorPostgresParametros, NumeraSoloLasMarcasDelCodigo) {
    const struct {
        const char* nombre;
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"simples", "SELECT ? + ?", "SELECT $1 + $2"},
        {"literal", "SELECT '?', ? FROM t WHERE a = 'it''s ?'", "SELECT '?', $1 FROM t WHERE a = 'it''s ?'"},
        {"literalConBarra", "SELECT E'\\'?', ?", "SELECT E'\\'?', $1"},
        {"nombreCitado", "SELECT \"a?\"\"b\" FROM t WHERE x = ?", "SELECT \"a?\"\"b\" FROM t WHERE x = $1"},
        {"comentarioDeLinea", "SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2"},
        {"comentarioAnidado", "SELECT /* a /* ? */ ? */ ?", "SELECT /* a /* ? */ ? */ $1"},
        {"dolar", "SELECT $$?$$, $t$ ? $t$, ?", "SELECT $$?$$, $t$ ? $t$, $1"},
        {"sinCerrar", "SELECT '?", "SELECT '?"},
    };
    for (const auto& c : casos) EXPECT_EQ(MotorPostgres::NumerarParametros(c.sql), c.esperado) << c.nombre;
}

ErrorMotor Fallo(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorMotor& e) {
        return e;
    }
    ADD_FAILURE() << "no ErrorMotor";
    return ErrorMotor(0, "", "");
}

class MotorPostgresServidor : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string falta = pruebas::FaltaPostgres(); !falta.empty()) GTEST_SKIP() << falta;
        static const std::string base = pruebas::CrearBasePostgres("libpq");
        d.Tipo = DescripcionConexion::TipoMotor::Postgres;
        d.DialectoEsperado = Dialecto::Postgres;
        d.CadenaOdbc = pruebas::CadenaPostgres(base);
        d.BaseDatos = base;
        m.Abrir(d);
    }
    DescripcionConexion d;
    MotorPostgres m;
};

// Every value as the server's own text says it is: the oracle is PostgreSQL's
// cast to text of the same expression.
TEST_F(MotorPostgresServidor, ValoresExactosComoLosDaElServidor) {
    ResultadoEjecucion r = m.Ejecutar(
        "SELECT CAST(922337203685477.5807 AS numeric(19,4)), CAST(-922337203685477.5808 AS numeric(19,4)), "
        "CAST(12345678901234567890.123456 AS numeric(38,6)), CAST(0.1 AS numeric(10,2)), CAST(0.1 AS float8), "
        "CAST('2024-02-29 23:59:58.25' AS timestamp), CAST('x\\000y\\377' AS bytea), 'año €', "
        "CAST(9223372036854775807 AS bigint), CAST(NULL AS integer)");
    ASSERT_TRUE(r.Filas);
    const ResultadoConsulta& f = *r.Filas;
    EXPECT_EQ(f.En(0, 0), Valor(Moneda::DesdeDiezmilesimos(9223372036854775807LL)));
    EXPECT_EQ(f.En(0, 1), Valor(Moneda::DesdeDiezmilesimos(INT64_MIN)));
    EXPECT_EQ(f.En(0, 2), Valor(std::string("12345678901234567890.123456")));
    EXPECT_EQ(f.En(0, 3), Valor(0.1));
    EXPECT_EQ(f.En(0, 4), Valor(0.1));
    EXPECT_EQ(f.En(0, 5), Valor(FechaHora{2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(f.En(0, 6), Valor(std::string("x\0y\xff", 4)));
    EXPECT_EQ(f.En(0, 7), Valor(std::string("año €")));
    EXPECT_EQ(f.En(0, 8), Valor(int64_t{9223372036854775807LL}));
    EXPECT_TRUE(f.EsNuloEn(0, 9));

    // The same values sent as parameters come back unchanged.
    const std::vector<Valor> enviados{Moneda::DesdeDiezmilesimos(9223372036854775807LL), 0.1,
                                      FechaHora{1753, 1, 1, 0, 0, 1}, std::string("x\0y\xff", 4),
                                      std::string("año €"), int64_t{-9223372036854775807LL}, Nulo{}};
    ResultadoEjecucion p = m.Ejecutar(
        "SELECT CAST(? AS numeric(19,4)), ?, ?, ?, CAST(? AS text), ?, CAST(? AS integer)", enviados);
    ASSERT_TRUE(p.Filas);
    for (size_t c = 0; c < enviados.size(); ++c) EXPECT_EQ(p.Filas->En(0, c), enviados[c]) << "column " << c;
}

TEST_F(MotorPostgresServidor, CadaResultadoDeUnTextoDeVariasSentencias) {
    m.Ejecutar("DROP TABLE IF EXISTS varias; CREATE TABLE varias (n integer)");
    ResultadoEjecucion r =
        m.Ejecutar("SELECT 1 AS a; INSERT INTO varias VALUES (1), (2); SELECT n FROM varias ORDER BY n; SELECT 'z'");
    ASSERT_TRUE(r.Filas);
    EXPECT_EQ(r.Filas->En(0, 0), Valor(int64_t{1}));
    EXPECT_EQ(r.FilasAfectadas, 2);
    ASSERT_EQ(r.MasFilas.size(), 2u);
    EXPECT_EQ(r.MasFilas[0].NumFilas(), 2u);
    EXPECT_EQ(r.MasFilas[1].En(0, 0), Valor(std::string("z")));

    // A failure keeps the results before it and stops the rest of the text.
    ErrorMotor e = Fallo([&] { m.Ejecutar("SELECT 7; SELECT 1 / 0; INSERT INTO varias VALUES (3)"); });
    EXPECT_EQ(e.Errores[0].NativeError, 8134);
    ASSERT_TRUE(e.Resultados && e.Resultados->Filas);
    EXPECT_EQ(e.Resultados->Filas->En(0, 0), Valor(int64_t{7}));
    EXPECT_EQ(m.Ejecutar("SELECT count(*) FROM varias").Filas->En(0, 0), Valor(int64_t{2}));
}

// The time-out is the session's: a rollback that undoes the SET made inside
// its transaction does not leave the session without it.
TEST_F(MotorPostgresServidor, TiempoEsperaSobreviveAlDeshacer) {
    m.ComenzarTransaccion();
    m.TiempoEsperaComando(1);
    m.Ejecutar("SELECT 1");
    m.DeshacerTransaccion();
    EXPECT_EQ(Fallo([&] { m.Ejecutar("SELECT pg_sleep(3)"); }).Registro.Numero, CodigoAdo::TiempoAgotado);
    m.TiempoEsperaComando(0);
    EXPECT_EQ(m.Ejecutar("SHOW statement_timeout").Filas->En(0, 0), Valor(std::string("0")));
}

TEST_F(MotorPostgresServidor, InterrumpirDetieneLaSentenciaYDeshaceLoEscrito) {
    m.Ejecutar("DROP TABLE IF EXISTS cancelada; CREATE TABLE cancelada (n integer)");
    m.TiempoEsperaComando(0);
    std::thread otro([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m.Interrumpir();
    });
    const auto inicio = std::chrono::steady_clock::now();
    ErrorMotor e = Fallo([&] { m.Ejecutar("INSERT INTO cancelada VALUES (1); SELECT pg_sleep(20)"); });
    otro.join();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    EXPECT_EQ(e.Registro.Numero, CodigoAdo::Cancelada);
    EXPECT_EQ(e.Errores[0].SQLState, "HY008");
    EXPECT_EQ(m.Ejecutar("SELECT count(*) FROM cancelada").Filas->En(0, 0), Valor(int64_t{0}));
    // Idle, nothing happens: the next statement runs.
    m.Interrumpir();
    EXPECT_EQ(m.Ejecutar("SELECT 1").Filas->NumFilas(), 1u);
}

// Inside a transaction a failed statement undoes only itself, as on SQL Server:
// the transaction goes on and keeps what came before.
TEST_F(MotorPostgresServidor, UnaSentenciaFallidaNoPierdeLaTransaccion) {
    m.Ejecutar("DROP TABLE IF EXISTS sigue; CREATE TABLE sigue (n integer PRIMARY KEY)");
    m.ComenzarTransaccion();
    m.Ejecutar("INSERT INTO sigue VALUES (1)");
    const Valor uno = int64_t{1};
    EXPECT_EQ(Fallo([&] { m.Ejecutar("INSERT INTO sigue VALUES (?)", std::span<const Valor>(&uno, 1)); })
                  .Errores[0].NativeError,
              2627);
    EXPECT_EQ(Fallo([&] { m.Ejecutar("INSERT INTO sigue VALUES (2); INSERT INTO sigue VALUES (1)"); })
                  .Errores[0].NativeError,
              2627);
    EXPECT_TRUE(m.EnTransaccion());
    m.Ejecutar("INSERT INTO sigue VALUES (3)");
    m.ConfirmarTransaccion();
    ResultadoEjecucion r = m.Ejecutar("SELECT n FROM sigue ORDER BY n");
    ASSERT_EQ(r.Filas->NumFilas(), 2u);
    EXPECT_EQ(r.Filas->En(0, 0), Valor(int64_t{1}));
    EXPECT_EQ(r.Filas->En(1, 0), Valor(int64_t{3}));

    // A text that ends the transaction itself ends it.
    m.ComenzarTransaccion();
    m.Ejecutar("INSERT INTO sigue VALUES (4); COMMIT");
    EXPECT_FALSE(m.EnTransaccion());
    EXPECT_EQ(m.Ejecutar("SELECT count(*) FROM sigue").Filas->En(0, 0), Valor(int64_t{3}));
}

// A statement with parameters inside a transaction goes with the engine's
// savepoint in one round trip: its rows and counts are those it gives outside
// one, and when it fails or is interrupted the transaction goes on.
TEST_F(MotorPostgresServidor, ConParametrosEnUnaTransaccionComoFuera) {
    m.Ejecutar("DROP TABLE IF EXISTS dentro; CREATE TABLE dentro (n integer PRIMARY KEY, s text);"
               "INSERT INTO dentro SELECT g, 'fila ' || g FROM generate_series(1, 500) g");
    const Valor desde = int64_t{2};
    auto leer = [&] {
        ResultadoEjecucion r = m.Ejecutar("SELECT n, s FROM dentro WHERE n >= ? ORDER BY n", std::span<const Valor>(&desde, 1));
        std::string t;
        for (size_t i = 0; r.Filas && i < r.Filas->NumFilas(); ++i)
            t += ValorATexto(r.Filas->En(i, 0)) + "=" + ValorATexto(r.Filas->En(i, 1)) + ";";
        return t;
    };
    const std::string fuera = leer();
    ASSERT_FALSE(fuera.empty());
    m.ComenzarTransaccion();
    EXPECT_EQ(leer(), fuera);
    const Valor cambio[] = {Valor(std::string("otra")), Valor(int64_t{498})};
    EXPECT_EQ(m.Ejecutar("UPDATE dentro SET s = ? WHERE n > ?", cambio).FilasAfectadas, 2);
    const Valor uno = int64_t{1};
    EXPECT_EQ(Fallo([&] { m.Ejecutar("INSERT INTO dentro (n) VALUES (?)", std::span<const Valor>(&uno, 1)); })
                  .Errores[0].NativeError,
              2627);
    m.TiempoEsperaComando(0);
    std::thread otro([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m.Interrumpir();
    });
    const Valor espera = 20.0;
    ErrorMotor e = Fallo([&] { m.Ejecutar("SELECT pg_sleep(?)", std::span<const Valor>(&espera, 1)); });
    otro.join();
    EXPECT_EQ(e.Registro.Numero, CodigoAdo::Cancelada);
    EXPECT_TRUE(m.EnTransaccion());
    m.ConfirmarTransaccion();
    ResultadoEjecucion r = m.Ejecutar("SELECT count(*), sum(CASE WHEN s = 'otra' THEN 1 ELSE 0 END) FROM dentro");
    EXPECT_EQ(r.Filas->En(0, 0), Valor(int64_t{500}));
    EXPECT_EQ(r.Filas->En(0, 1), Valor(int64_t{2}));
}

// The server's warnings come with the outcome; its notices do not, as SQL
// Server says nothing when DROP TABLE IF EXISTS finds no table.
TEST_F(MotorPostgresServidor, AvisosSiNoticiasNo) {
    EXPECT_TRUE(m.Ejecutar("DROP TABLE IF EXISTS no_hay_tal").Avisos.empty());
    ResultadoEjecucion r = m.Ejecutar("DO $$ BEGIN RAISE WARNING 'cuidado'; END $$");
    ASSERT_EQ(r.Avisos.size(), 1u);
    EXPECT_EQ(r.Avisos[0].Description, "cuidado");
    EXPECT_EQ(r.Avisos[0].Number, 0);
}

TEST_F(MotorPostgresServidor, ConexionRechazadaSinLaClave) {
    MotorPostgres otro;
    DescripcionConexion mala = d;
    mala.CadenaOdbc += "PWD={Zq7malaclave};";
    ErrorMotor e = Fallo([&] { otro.Abrir(mala); });
    EXPECT_EQ(e.Registro.Numero, CodigoError::FalloNoEspecificado);
    EXPECT_EQ(e.Registro.Descripcion.find("Zq7malaclave"), std::string::npos) << e.Registro.Descripcion;
    EXPECT_FALSE(otro.Abierto());
}

}  // namespace
