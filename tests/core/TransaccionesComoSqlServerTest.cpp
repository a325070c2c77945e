// Transactions end as SQL Server ends them, with one body on every backend
// (the native engine, the SQLite ODBC driver, the test run's PostgreSQL
// server): two sessions that update two rows in opposite orders deadlock
// where the engine lets them, and the victim (1205) loses its whole
// transaction, begun in Transact-SQL or through the connection; a session at
// REPEATABLE READ or SERIALIZABLE reads a row again as it read it first while
// another session changes it. Expected answers are SQL Server's documented ones
// ("SET TRANSACTION ISOLATION LEVEL", "Deadlocking", error 3902).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;

namespace {

constexpr const char* kBase = "transacciones";

// What a statement answered: its first value, or its error.
struct Respuesta {
    bool fallo = false;
    int32_t numero = 0, nativo = 0;
    std::string valor;
    std::string descripcion;
};

std::ostream& operator<<(std::ostream& os, const Respuesta& r) {
    return os << (r.fallo ? "error " + std::to_string(r.nativo) + ": " + r.descripcion : r.valor);
}

Respuesta Ejecutar(Connection& cn, const std::string& sql) {
    Respuesta r;
    try {
        Recordset rs = cn.Execute(sql);
        if (rs.State() == adStateOpen && !rs.Eof()) r.valor = ValorATexto(rs.Fields(0L).Value());
    } catch (const ErrorEjecucion& e) {
        r.fallo = true;
        r.numero = e.Registro.Numero;
        r.descripcion = e.Registro.Descripcion;
        if (cn.Errors().Count() > 0) r.nativo = cn.Errors().Item(0).NativeError;
    }
    return r;
}

// How a session begins and ends its transaction.
struct FormaTransaccion {
    const char* nombre;
    std::function<Respuesta(Connection&)> comenzar, confirmar;
    // What committing answers once the engine ended the transaction.
    int32_t nativoSinTransaccion, numeroSinTransaccion;
    // The update that deadlocks is a recordset's (the layer's own statement).
    bool porRecordset = false;
};

Respuesta PorLlamada(Connection& cn, const std::function<void()>& f) {
    Respuesta r;
    try {
        f();
    } catch (const ErrorEjecucion& e) {
        r.fallo = true;
        r.numero = e.Registro.Numero;
        r.descripcion = e.Registro.Descripcion;
        if (cn.Errors().Count() > 0) r.nativo = cn.Errors().Item(0).NativeError;
    }
    return r;
}

const std::vector<FormaTransaccion>& FormasTransaccion() {
    static const std::vector<FormaTransaccion> f = {
        {"TransactSql", [](Connection& cn) { return Ejecutar(cn, "BEGIN TRANSACTION"); },
         [](Connection& cn) { return Ejecutar(cn, "COMMIT TRANSACTION"); }, 3902, CodigoError::ErrorEnComando},
        {"Conexion", [](Connection& cn) { return PorLlamada(cn, [&] { cn.BeginTrans(); }); },
         [](Connection& cn) { return PorLlamada(cn, [&] { cn.CommitTrans(); }); }, 0, CodigoAdo::SinTransaccion},
        {"ConexionYRecordset", [](Connection& cn) { return PorLlamada(cn, [&] { cn.BeginTrans(); }); },
         [](Connection& cn) { return PorLlamada(cn, [&] { cn.CommitTrans(); }); }, 0, CodigoAdo::SinTransaccion, true},
    };
    return f;
}

// Row k gets value v, by a statement or by a recordset's edit.
Respuesta Actualizar(Connection& cn, int k, int v, bool porRecordset) {
    if (!porRecordset) return Ejecutar(cn, "UPDATE D SET v = " + std::to_string(v) + " WHERE k = " + std::to_string(k));
    return PorLlamada(cn, [&] {
        Recordset rs;
        rs.Open("SELECT k, v FROM D WHERE k = " + std::to_string(k), cn, adOpenDynamic, adLockOptimistic);
        rs.Fields("v").Value(int64_t{v});
        try {
            rs.Update();
        } catch (...) {
            try {
                rs.CancelUpdate();
            } catch (...) {
            }
            throw;
        }
    });
}

// One session's way through the deadlock.
struct Recorrido {
    Respuesta segunda;      // its update of the row the other session holds
    std::string nivel;      // @@TRANCOUNT after it
    long nivelConexion = -1;
    Respuesta confirmar;
};

class TransaccionesComoSqlServer : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        pruebas::CrearBaseSqlite(carpeta.Ruta("datos/") + kBase + ".db",
                                 "CREATE TABLE D (k INT NOT NULL PRIMARY KEY, v INT NULL);"
                                 "INSERT INTO D (k, v) VALUES (1, 0), (2, 0)");
    }

    std::unique_ptr<Connection> Conectar() {
        OpcionesConexion o;
        o.CarpetaDatos = carpeta.Ruta("datos");
        auto cn = std::make_unique<Connection>(o);
        cn->Open(GetParam().Cadena(carpeta.Ruta("datos"), kBase));
        return cn;
    }

    std::string Filas(Connection& cn) {
        std::string r;
        Recordset rs = cn.Execute("SELECT k, v FROM D ORDER BY k");
        for (const auto& f : rs.GetRows()) r += ValorATexto(f[0]) + "=" + ValorATexto(f[1]) + " ";
        return r;
    }

    pruebas::CarpetaPrueba carpeta;
};

TEST_P(TransaccionesComoSqlServer, LaVictimaDeUnInterbloqueoPierdeTodaSuTransaccion) {
    auto a = Conectar(), b = Conectar();
    for (const FormaTransaccion& forma : FormasTransaccion()) {
        SCOPED_TRACE(forma.nombre);
        a->Execute("UPDATE D SET v = 0");
        // Each session updates its first row, then the other's: A row 1 then 2,
        // B row 2 then 1, each writing its own mark.
        auto recorrer = [&](Connection& cn, int marca, int primera, int segunda,
                            const std::function<void()>& trasLaPrimera) {
            Recorrido r;
            EXPECT_FALSE(forma.comenzar(cn).fallo);
            const std::string m = std::to_string(marca);
            EXPECT_FALSE(Ejecutar(cn, "UPDATE D SET v = " + m + " WHERE k = " + std::to_string(primera)).fallo);
            trasLaPrimera();
            r.segunda = Actualizar(cn, segunda, marca, forma.porRecordset);
            r.nivel = Ejecutar(cn, "SELECT @@TRANCOUNT").valor;
            r.nivelConexion = cn.NivelTransaccion();
            r.confirmar = forma.confirmar(cn);
            return r;
        };
        ASSERT_FALSE(forma.comenzar(*a).fallo);
        ASSERT_FALSE(Ejecutar(*a, "UPDATE D SET v = 1 WHERE k = 1").fallo);
        std::promise<void> bTieneSuFila;
        auto segundaSesion = std::async(std::launch::async, [&] {
            return recorrer(*b, 2, 2, 1, [&] { bTieneSuFila.set_value(); });
        });
        // Where one writer locks the whole database, B waits at its first step
        // and the sessions follow one another.
        bTieneSuFila.get_future().wait_for(std::chrono::seconds(3));
        Recorrido ra;
        ra.segunda = Actualizar(*a, 2, 1, forma.porRecordset);
        ra.nivel = Ejecutar(*a, "SELECT @@TRANCOUNT").valor;
        ra.nivelConexion = a->NivelTransaccion();
        ra.confirmar = forma.confirmar(*a);
        Recorrido rb = segundaSesion.get();

        int victimas = 0;
        std::string superviviente;
        for (auto [nombre, r, marca] : {std::tuple{"A", &ra, "1"}, std::tuple{"B", &rb, "2"}}) {
            SCOPED_TRACE(nombre);
            if (!r->segunda.fallo) {
                EXPECT_EQ(r->nivel, "1");
                EXPECT_FALSE(r->confirmar.fallo) << r->confirmar.nativo;
                superviviente = marca;
                continue;
            }
            // The victim: its transaction is gone, and with it its first update.
            ++victimas;
            EXPECT_EQ(r->segunda.nativo, 1205);
            EXPECT_EQ(r->nivel, "0");
            EXPECT_EQ(r->nivelConexion, 0);
            EXPECT_TRUE(r->confirmar.fallo);
            EXPECT_EQ(r->confirmar.numero, forma.numeroSinTransaccion);
            if (forma.nativoSinTransaccion) {
                EXPECT_EQ(r->confirmar.nativo, forma.nativoSinTransaccion);
            }
        }
        EXPECT_LE(victimas, 1);
        if (victimas == 1)
            EXPECT_EQ(Filas(*a), "1=" + superviviente + " 2=" + superviviente + " ");
        else  // one after the other: the later one's marks on both rows
            EXPECT_TRUE(Filas(*a) == "1=1 2=1 " || Filas(*a) == "1=2 2=2 ") << Filas(*a);
        EXPECT_EQ(a->NivelTransaccion(), 0);
        EXPECT_EQ(b->NivelTransaccion(), 0);
    }
}

// REPEATABLE READ and SERIALIZABLE: rows the transaction read cannot change
// under it until it ends (SQL Server makes the writer wait, PostgreSQL keeps
// the transaction's snapshot); READ COMMITTED, set again, lets the next
// transaction see the change.
TEST_P(TransaccionesComoSqlServer, ElNivelDeAislamientoSeRespeta) {
    auto a = Conectar(), b = Conectar();
    int marca = 10;
    for (const char* nivel : {"REPEATABLE READ", "SERIALIZABLE"}) {
        SCOPED_TRACE(nivel);
        ++marca;
        ASSERT_FALSE(Ejecutar(*a, std::string("SET TRANSACTION ISOLATION LEVEL ") + nivel).fallo);
        ASSERT_FALSE(Ejecutar(*a, "BEGIN TRANSACTION").fallo);
        const std::string antes = Ejecutar(*a, "SELECT v FROM D WHERE k = 1").valor;
        auto cambio = std::async(std::launch::async, [&] {
            return Ejecutar(*b, "UPDATE D SET v = " + std::to_string(marca) + " WHERE k = 1");
        });
        cambio.wait_for(std::chrono::seconds(1));
        EXPECT_EQ(Ejecutar(*a, "SELECT v FROM D WHERE k = 1").valor, antes);
        EXPECT_FALSE(Ejecutar(*a, "COMMIT TRANSACTION").fallo);
        EXPECT_FALSE(cambio.get().fallo);
        Respuesta volver = Ejecutar(*a, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        ASSERT_FALSE(volver.fallo) << volver;
        EXPECT_EQ(Ejecutar(*a, "SELECT v FROM D WHERE k = 1").valor, std::to_string(marca));
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, TransaccionesComoSqlServer, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
// psqlODBC, whose own savepoints alone keep a failed statement from ending the transaction.
INSTANTIATE_TEST_SUITE_P(PsqlOdbc, TransaccionesComoSqlServer, ::testing::Values(pruebas::FormaPostgresOdbc()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
