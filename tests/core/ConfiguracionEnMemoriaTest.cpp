// The configuration store answers its single-key reads from the table read
// whole once per session: the answers are those of a read of the key (case
// and trailing blanks of keys ignored, one blank for a missing key), no read
// reaches the database once the table is in memory, and what the program
// writes (through the store or a statement naming the table), a rollback or
// a new session or another database of the session (USE, DefaultDatabase)
// is seen at the next read. Every backend.

#include <gtest/gtest.h>

#include <string>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "db/sql/TextoSinCaso.h"
#include "startup/AlmacenConfiguracion.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;
using holdara::pruebas::SesionPrueba;

namespace {

class ConfiguracionLeida : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ADMIN";
        db.gUserPassWord = "secreto";
        db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "EMPRESA"), false, true);
        ASSERT_TRUE(db.gOpenFlag);
        for (const char* sql :
             {"INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('TituloClientes', 'Clientes', 'aux')",
              "INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('SINVALOR', NULL, NULL)",
              "INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('CONBLANCOS  ', '  dos  ', '')",
              "INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('Theme', '', NULL)",
              "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('PERIODO', '3')"})
            db.gCnn().Execute(sql);
    }
    // A change the program does not make itself (another program's, say).
    void CambiarPorFuera(const std::string& clave, const std::string& valor) {
        db.gCnn().Execute("UPDATE TA_CONFIGURACION SET Valor = '" + valor + "' WHERE Clave = '" + clave + "'");
    }
    SesionPrueba s;
    DB_Dll& db = s.DB();
    AlmacenConfiguracion almacen{s.global};
};

TEST_P(ConfiguracionLeida, LasClavesSeLeenDeMemoriaConLasRespuestasDeLaTabla) {
    struct Caso {
        const char* clave;
        std::string valor, aux;
    } casos[] = {
        {"TituloClientes", "Clientes", "aux"},
        {"TITULOCLIENTES", "Clientes", "aux"},   // keys compare ignoring case
        {"  tituloclientes  ", "Clientes", "aux"},  // the store trims the key
        {"SinValor", "", ""},                    // null reads as empty text
        {"ConBlancos", "  dos  ", ""},           // trailing blanks of the stored key ignored
        {"NoExiste", " ", ""},                   // no row: one blank, the auxiliary value emptied
        {"THEME", "1", ""},                      // a blank theme is the first one
        {"Periodo", "3", ""},
    };
    // The first read brings the table into memory; from then on no read
    // reaches the database, whose next call would fail.
    EXPECT_EQ(almacen.Cfg("Periodo"), "3");
    db.gCnn().SimularPerdidaConexion(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave);
        std::string aux = "previo";
        EXPECT_EQ(almacen.Cfg(c.clave, aux), c.valor);
        EXPECT_EQ(aux, c.aux);
    }
    EXPECT_THROW(db.gCnn().Execute("SELECT 1"), ErrorEjecucion);
    EXPECT_TRUE(s.ui.Mensajes().empty());

    // Another program's change is seen once the table is read again, and on a new session.
    CambiarPorFuera("PERIODO", "4");
    EXPECT_EQ(almacen.Cfg("PERIODO"), "3");
    almacen.Releer();
    EXPECT_EQ(almacen.Cfg("PERIODO"), "4");
    CambiarPorFuera("PERIODO", "5");
    db.ReintentaConectar();
    ASSERT_TRUE(db.gOpenFlag);
    EXPECT_EQ(almacen.Cfg("PERIODO"), "5");
}

TEST_P(ConfiguracionLeida, LoQueElProgramaEscribeSeLeeDeVuelta) {
    EXPECT_EQ(almacen.Cfg("PERIODO"), "3");
    // Through the store: a new key, an existing one, its auxiliary value emptied.
    ASSERT_TRUE(almacen.GrabaDfg("NuevaClave", Valor(std::string("nuevo")), "aux nuevo"));
    ASSERT_TRUE(almacen.GrabaDfg("periodo", Valor(std::string("7"))));
    ASSERT_TRUE(almacen.BorrarValorAux("TituloClientes"));
    std::string aux;
    EXPECT_EQ(almacen.Cfg("NUEVACLAVE", aux), "nuevo");
    EXPECT_EQ(aux, "aux nuevo");
    EXPECT_EQ(almacen.Cfg("PERIODO"), "7");
    EXPECT_EQ(almacen.Cfg("TituloClientes", aux), "Clientes");
    EXPECT_EQ(aux, "");

    // A statement of the program that names the table.
    std::string sql = "UPDATE ta_configuracion SET Valor = '8' WHERE Clave = 'PERIODO'";
    int64_t filas = 0;
    db.EjecutaConsultaSQL(sql, filas);
    EXPECT_EQ(almacen.Cfg("PERIODO"), "8");

    // Written in a transaction that is rolled back: the value before it.
    db.gCnn().BeginTrans();
    ASSERT_TRUE(almacen.GrabaDfg("PERIODO", Valor(std::string("9"))));
    EXPECT_EQ(almacen.Cfg("PERIODO"), "9");
    db.gCnn().RollbackTrans();
    EXPECT_EQ(almacen.Cfg("PERIODO"), "8");
    EXPECT_EQ(almacen.Cfg("NuevaClave"), "nuevo");

    // The statistics connection on the same database, and the other way round.
    DB_Dll& estadisticas = s.global.DBEstadisticas();
    estadisticas.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "EMPRESA"), false, true);
    ASSERT_TRUE(estadisticas.gOpenFlag);
    EXPECT_EQ(almacen.CfgQL("PERIODO", aux), "8");
    ASSERT_TRUE(almacen.GrabaDfg("PERIODO", Valor(std::string("10"))));
    EXPECT_EQ(almacen.CfgQL("PERIODO", aux), "10");
    ASSERT_TRUE(almacen.GrabaCfgQL("PERIODO", Valor(std::string("11"))));
    EXPECT_EQ(almacen.Cfg("PERIODO"), "11");
}

TEST_P(ConfiguracionLeida, OtraBaseDeLaSesionSeLeeEnElla) {
    // Another company, its own value of the key (the server's copy made too).
    EsquemaEmpresa::CrearBase(s.Archivo("OTRA"), std::string(EsquemaEmpresa::SqlEmpresa()) +
                                                    "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('PERIODO', '12');");
    (void)GetParam().Cadena(s.CarpetaDatos(), "OTRA");
    auto lote = [&](std::string sql) {
        int64_t filas = 0;
        db.EjecutaLoteSQL(sql, filas, [](Recordset&) {});
    };
    EXPECT_EQ(almacen.Cfg("PERIODO"), "3");
    // Naming the database the session is in (start-up does, more than once)
    // keeps what was read: no read reaches the database, whose next call fails.
    db.gCnn().DefaultDatabase("empresa");
    db.gCnn().SimularPerdidaConexion(1);
    EXPECT_EQ(almacen.Cfg("PERIODO"), "3");
    EXPECT_THROW(db.gCnn().Execute("SELECT 1"), ErrorEjecucion);

    // USE moves the session: the keys are those of the database it is in now.
    lote("USE otra");
    EXPECT_TRUE(textosql::IgualesSinCaso(db.gCnn().DefaultDatabase(), "OTRA")) << db.gCnn().DefaultDatabase();
    EXPECT_EQ(almacen.Cfg("PERIODO"), "12");
    // Within one batch, with what runs after it there.
    lote("USE EMPRESA; UPDATE TA_CONFIGURACION SET Valor = '4' WHERE Clave = 'PERIODO'");
    EXPECT_EQ(almacen.Cfg("PERIODO"), "4");
    // Another company on the same connection, as the program changes it.
    db.gCnn().DefaultDatabase("OTRA");
    EXPECT_EQ(almacen.Cfg("PERIODO"), "12");
    db.gCnn().DefaultDatabase("EMPRESA");
    EXPECT_EQ(almacen.Cfg("PERIODO"), "4");

    // A database that is not there: SQL Server's 911, the session where it was.
    EXPECT_THROW(lote("USE NO_EXISTE"), ErrorEjecucion);
    ASSERT_GT(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, 911);
    EXPECT_EQ(almacen.Cfg("PERIODO"), "4");
    // Inside a transaction it is refused (the transaction cannot go along).
    db.gCnn().BeginTrans();
    EXPECT_THROW(lote("USE OTRA"), ErrorEjecucion);
    db.gCnn().RollbackTrans();
    EXPECT_EQ(almacen.Cfg("PERIODO"), "4");
    EXPECT_TRUE(textosql::IgualesSinCaso(db.gCnn().DefaultDatabase(), "EMPRESA"));
}

TEST_P(ConfiguracionLeida, SinLaTablaCadaLecturaFallaComoAntes) {
    s.global.gTablaConfiguracion = "TA_NO_EXISTE";
    // Each read reports its failure and answers empty, the table read whole or not.
    EXPECT_EQ(almacen.Cfg("PERIODO"), "");
    const size_t tras1 = s.ui.Mensajes().size();
    EXPECT_GE(tras1, 1u);
    EXPECT_EQ(almacen.Cfg("PERIODO"), "");
    EXPECT_EQ(s.ui.Mensajes().size(), 2 * tras1);
    // Back to the real table: its values.
    s.global.gTablaConfiguracion = "TA_CONFIGURACION";
    EXPECT_EQ(almacen.Cfg("PERIODO"), "3");
}

INSTANTIATE_TEST_SUITE_P(Motores, ConfiguracionLeida, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
INSTANTIATE_TEST_SUITE_P(PsqlOdbc, ConfiguracionLeida, ::testing::Values(holdara::pruebas::FormaPostgresOdbc()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
