// Round trips to a database server: once the session is set up (connected,
// and the table looked at once), opening a recordset sends the server one
// statement and nothing else: no catalogue query per recordset, no session
// setting around each statement. Counted by the server itself: PostgreSQL's
// statement log of the session (the test server's log file); SQL Server's
// count of the network reads of the session's connection.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "apoyo/ContadorSentencias.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/odbc/MotorOdbc.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

const char* SqlServer() {
    const char* v = std::getenv("HOLDARA_PRUEBA_SQLSERVER");
    return v && *v ? v : nullptr;
}

int64_t Entero(const Valor& v) {
    if (auto n = std::get_if<int64_t>(&v)) return *n;
    return std::stoll(Utilidades::NuloATexto(v));
}

// How a server counts what a session sends it: a counter is started on the
// open connection, then read after the operation.
struct Servidor {
    std::string Nombre;
    std::function<std::string(SesionPrueba&)> Cadena;  // "" skips the row
    std::function<std::string()> Falta;
    // Starts counting the connection's statements; the returned function
    // gives the statements sent since (their texts where the server logs them).
    std::function<std::function<std::vector<std::string>()>(Connection&)> Contar;
};

std::ostream& operator<<(std::ostream& os, const Servidor& s) { return os << s.Nombre; }

std::vector<Servidor> Servidores() {
    std::vector<Servidor> r;
    for (const auto& f : FormasDeConexion()) {
        if (f.Nombre != "Postgres") continue;
        r.push_back({"Postgres",
                     [f](SesionPrueba& s) { return f.Cadena(s.CarpetaDatos(), "EMPRESA"); },
                     [f] {
                         std::string falta = f.Falta();
                         if (falta.empty() && ContadorSentencias::Registro().empty())
                             falta = "HOLDARA_PRUEBA_POSTGRESQL_CARPETA not set";
                         return falta;
                     },
                     [](Connection& c) {
                         const long pid = static_cast<long>(Entero(c.EjecutarEnMotor("SELECT pg_backend_pid()").Fields(0L).Value()));
                         c.EjecutarEnMotor("SET log_statement = 'all'");
                         auto contador = std::make_shared<ContadorSentencias>(pid);
                         return std::function<std::vector<std::string>()>([contador] { return contador->Sentencias(); });
                     }});
    }
    r.push_back({"SqlServer", [](SesionPrueba&) { return std::string(SqlServer() ? SqlServer() : ""); },
                 [] { return std::string(SqlServer() ? "" : "HOLDARA_PRUEBA_SQLSERVER not set"); },
                 [](Connection& c) {
                     // Each round trip is at least one network read of the
                     // session's connection, counted by the server; read from
                     // a connection of its own (its own reads are not counted).
                     const Valor spid = c.EjecutarEnMotor("SELECT @@SPID").Fields(0L).Value();
                     auto otra = std::make_shared<MotorOdbc>();
                     DescripcionConexion d;
                     d.Tipo = DescripcionConexion::TipoMotor::Odbc;
                     d.DialectoEsperado = Dialecto::SqlServer;
                     d.CadenaOdbc = SqlServer();
                     otra->Abrir(d);
                     auto lecturas = [otra, spid] {
                         ResultadoEjecucion r = otra->Ejecutar(
                             "SELECT num_reads FROM sys.dm_exec_connections WHERE session_id = ?",
                             std::span<const Valor>(&spid, 1));
                         return Entero(r.Filas->En(0, 0));
                     };
                     const int64_t antes = lecturas();
                     return std::function<std::vector<std::string>()>([lecturas, antes] {
                         return std::vector<std::string>(static_cast<size_t>(lecturas() - antes), "(read)");
                     });
                 }});
    return r;
}

class IdasYVueltas : public ::testing::TestWithParam<Servidor> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        s.CrearBase("EMPRESA",
                    "CREATE TABLE T_IDAS (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY, ACTIVO BIT NULL, PRECIO MONEY NULL);"
                    "INSERT INTO T_IDAS VALUES ('A1', 1, 12.5), ('B2', 0, 0.0001), ('C3', NULL, NULL);");
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "x";
        db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s), false, true);
        ASSERT_TRUE(db.gOpenFlag);
    }
    // Opens `sql` as the lookups do, returns its rows' values as text.
    std::vector<std::string> Abrir(const std::string& sql) {
        Recordset rs;
        std::string sentencia = sql;
        DB_Dll& db = s.DB();
        db.AbrirRecordset(sentencia, rs, &db.gCnn(), adOpenForwardOnly, adLockReadOnly, -1, true);
        std::vector<std::string> r;
        for (; !rs.Eof(); rs.MoveNext())
            for (long c = 0; c < rs.Fields().Count(); ++c) {
                const Valor v = rs.Fields(c).Value();
                r.push_back(std::to_string(v.index()) + ":" + Utilidades::NuloATexto(v));
            }
        db.CierraRecordset(rs);
        return r;
    }

    SesionPrueba s;
};

TEST_P(IdasYVueltas, AbrirUnRecordsetEsUnaSentencia) {
    DB_Dll& db = s.DB();
    const std::string sql = "SELECT CODIGO, ACTIVO, PRECIO FROM T_IDAS with(nolock) ORDER BY CODIGO";
    // The session is set up: connected, a time-out given, the table seen once.
    db.gCnn().CommandTimeout(45);
    const std::vector<std::string> primera = Abrir(sql);
    ASSERT_EQ(primera.size(), 9u);

    auto contar = GetParam().Contar(db.gCnn());
    struct Caso {
        const char* nombre;
        std::string sql;
    };
    const Caso casos[] = {
        {"the same statement again", sql},
        {"other columns of the table", "SELECT PRECIO, CODIGO FROM T_IDAS WHERE ACTIVO = 1"},
        {"after the time-out was given again", sql},
    };
    std::vector<std::string> antes;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (&c == &casos[2]) {
            db.gCnn().CommandTimeout(45);
            antes = contar();
        }
        const std::vector<std::string> filas = Abrir(c.sql);
        if (&c == &casos[0]) {
            // Typed as declared (bit as Boolean, money as Currency) from what the session keeps.
            EXPECT_EQ(filas, primera);
        }
        const std::vector<std::string> enviadas = contar();
        std::string lista;
        for (size_t i = antes.size(); i < enviadas.size(); ++i) lista += "\n  " + enviadas[i];
        EXPECT_EQ(enviadas.size() - antes.size(), 1u) << "sent:" << lista;
        antes = enviadas;
    }

    // What the session keeps of the table follows the session's own changes:
    // a column added is read as declared, one dropped is gone.
    db.gCnn().Execute("ALTER TABLE T_IDAS ADD NUEVO BIT NULL");
    db.gCnn().Execute("UPDATE T_IDAS SET NUEVO = 1 WHERE CODIGO = 'A1'");
    EXPECT_EQ(Abrir("SELECT NUEVO FROM T_IDAS WHERE CODIGO = 'A1'"), std::vector<std::string>{"2:True"});
    db.gCnn().Execute("ALTER TABLE T_IDAS DROP COLUMN PRECIO");
    EXPECT_EQ(Abrir("SELECT * FROM T_IDAS WHERE CODIGO = 'B2'").size(), 3u);
}

// An edit needs the table's key and columns: read with the first edit of the
// table in the session, not again for the next recordset edited.
TEST_P(IdasYVueltas, EditarOtraVezNoLeeElCatalogo) {
    Connection& cnn = s.DB().gCnn();
    auto editar = [&](const char* codigo, double precio) {
        Recordset rs;
        rs.Open(std::string("SELECT CODIGO, PRECIO FROM T_IDAS WHERE CODIGO = '") + codigo + "'", cnn, adOpenStatic,
                adLockOptimistic);
        ASSERT_FALSE(rs.Eof());
        rs.Fields("PRECIO").Value(Valor(precio));
        rs.Update();
        rs.Close();
    };
    editar("A1", 1.5);
    auto contar = GetParam().Contar(cnn);
    editar("B2", 2.5);
    const std::vector<std::string> enviadas = contar();
    std::string lista;
    for (const auto& e : enviadas) lista += "\n  " + e;
    // The row read, then written.
    EXPECT_EQ(enviadas.size(), 2u) << "sent:" << lista;
    EXPECT_EQ(Abrir("SELECT PRECIO FROM T_IDAS WHERE CODIGO = 'B2'"), std::vector<std::string>{"5:2.5"});
}

// Inside a transaction a statement still goes alone, with whatever lets it
// fail alone; one that fails leaves the transaction going, whether it went as
// text or with parameters (a row added through a recordset).
TEST_P(IdasYVueltas, EnUnaTransaccionCadaSentenciaVaSola) {
    Connection& cnn = s.DB().gCnn();
    const std::string sql = "SELECT CODIGO, ACTIVO, PRECIO FROM T_IDAS with(nolock) ORDER BY CODIGO";
    ASSERT_EQ(Abrir(sql).size(), 9u);
    auto contar = GetParam().Contar(cnn);
    cnn.BeginTrans();
    const size_t antes = contar().size();
    EXPECT_EQ(Abrir(sql).size(), 9u);
    const std::vector<std::string> enviadas = contar();
    std::string lista;
    for (size_t i = antes; i < enviadas.size(); ++i) lista += "\n  " + enviadas[i];
    EXPECT_EQ(enviadas.size() - antes, 1u) << "sent:" << lista;

    cnn.Execute("INSERT INTO T_IDAS (CODIGO, PRECIO) VALUES ('D4', 4)");
    EXPECT_THROW(cnn.Execute("INSERT INTO T_IDAS (CODIGO) VALUES ('A1')"), ErrorEjecucion);
    Recordset rs;
    rs.Open("SELECT CODIGO, PRECIO FROM T_IDAS WHERE 1 = 0", cnn, adOpenStatic, adLockOptimistic);
    rs.AddNew();
    rs.Fields("CODIGO").Value(Valor(std::string("B2")));
    EXPECT_THROW(rs.Update(), ErrorEjecucion);
    rs.CancelUpdate();
    rs.AddNew();
    rs.Fields("CODIGO").Value(Valor(std::string("E5")));
    rs.Fields("PRECIO").Value(Valor(5.0));
    rs.Update();
    rs.Close();
    cnn.CommitTrans();
    EXPECT_EQ(Abrir("SELECT CODIGO, PRECIO FROM T_IDAS WHERE CODIGO > 'C' ORDER BY CODIGO"),
              (std::vector<std::string>{"7:C3", "1:", "7:D4", "5:4", "7:E5", "5:5"}));
}

INSTANTIATE_TEST_SUITE_P(Servidores, IdasYVueltas, ::testing::ValuesIn(Servidores()),
                         [](const auto& i) { return i.param.Nombre; });

}  // namespace
