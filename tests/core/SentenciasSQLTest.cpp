/*
 * Checks two SQL text helpers by their outputs. ConvertirTop rewrites a TOP clause and Len only
 * when the connection string's provider is Oracle, and throws when it cannot place the ROWNUM
 * condition. AgregarCampoSQL gathers column, value and quote character into a ListaCamposSQL.
 * ArmarSentenciaSQL turns that list into an INSERT or UPDATE appended to a script. Whether the
 * list is reset afterwards decides what the next AgregarCampoSQL call builds on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "db/sql/SentenciasSQL.h"

using namespace holdara;

namespace {

// Oracle is told from the provider: the last case has "oracle" only in a SQL Server password and
// expects no rewrite.
const std::string kOracle = "Provider=OraOLEDB.Oracle.1;Data Source=EMPRESA";

TEST(ConvertirTop, AdaptaParaOracle) {
    struct {
        const char* nombre;
        std::string conexion, entrada, esperado;
    } casos[] = {
        {"sqlServerIntacto", "PROVIDER=SQLOLEDB;Server=(local)", "select TOP 10 * from T", "select TOP 10 * from T"},
        {"top", kOracle, "select TOP 10 * from T", "select  *  from T WHERE ROWNUM <=  10 "},
        {"len", kOracle, "Len", "LENGTH"},
        {"unaPalabra", kOracle, "T", "T"},
        {"sinTop", kOracle, "select * from T", "select * from T"},
        {"claveOracleEnSqlServer", "PROVIDER=SQLOLEDB;Server=s;Database =E;UId=u;Pwd=oracle1;",
         "select TOP 10 * from T", "select TOP 10 * from T"},
    };
    for (const auto& c : casos) EXPECT_EQ(ConvertirTop(c.entrada, c.conexion), c.esperado) << c.nombre;
}

// With a column list instead of "*" after the count, the call throws ErrorEjecucion with
// ArgumentoInvalido.
TEST(ConvertirTop, SinAsteriscoEsArgumentoInvalido) {
    try {
        ConvertirTop("select top 10 A from T", kOracle);
        ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Registro.Numero, CodigoError::ArgumentoInvalido);
    }
}

TEST(ArmarSentenciaSQL, InsertDelRegistroDeAcceso) {
    ListaCamposSQL campos;
    std::vector<std::string> script;
    std::string maquina = "PC-01", usuario = "O'Brien", condicion;
    // The first field passes true to start the list anew; the next passes false and is appended.
    AgregarCampoSQL(campos, "Maquina", maquina, "'", true);
    AgregarCampoSQL(campos, "Usuario", usuario, "'", false);
    EXPECT_EQ(usuario, "OBrien");  // the caller's variable is cleaned too
    ArmarSentenciaSQL(campos, script, "Control_Acceso", false, condicion, false);
    EXPECT_EQ(script, (std::vector<std::string>{
                          "INSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC-01','OBrien')", ""}));
    EXPECT_EQ(campos, ListaCamposSQL(1));  // reset to one empty record
}

TEST(ArmarSentenciaSQL, Update) {
    struct {
        const char* nombre;
        std::string condicion, esperado, condicionDespues;
    } casos[] = {
        {"sinCondicion", "", "UPDATE T SET A = 'x',B = 12.5,C = Null  WHERE ", " WHERE "},
        {"condicionSinWhere", "ID = 3", "UPDATE T SET A = 'x',B = 12.5,C = Null  WHERE ID = 3", " WHERE ID = 3"},
        {"condicionConWhere", "where ID = 3", "UPDATE T SET A = 'x',B = 12.5,C = Null where ID = 3", "where ID = 3"},
    };
    for (auto& c : casos) {
        ListaCamposSQL campos;
        std::vector<std::string> script{"previa"};
        // "12,5" under the "@" quote is written unquoted as 12.5, and "null" becomes an unquoted
        // Null.
        std::string a = "x", b = "12,5", nulo = "null";
        AgregarCampoSQL(campos, "A", a, "'", true);
        AgregarCampoSQL(campos, "B", b, "@", false);
        AgregarCampoSQL(campos, "C", nulo, "'", false);
        ArmarSentenciaSQL(campos, script, "T", true, c.condicion, true);
        EXPECT_EQ(script, (std::vector<std::string>{"previa", c.esperado, ""})) << c.nombre;
        // The condition is rewritten in place: empty or WHERE-less text gains a leading " WHERE ",
        // while text starting with "where" is kept.
        EXPECT_EQ(c.condicion, c.condicionDespues) << c.nombre;
        EXPECT_EQ(campos.size(), 3u) << c.nombre;  // kept
    }
}

TEST(AgregarCampoSQL, SinReiniciarTrasUnaSentenciaDejaLaColumnaVacia) {
    ListaCamposSQL campos;
    std::vector<std::string> script;
    std::string v = "1", condicion;
    AgregarCampoSQL(campos, "A", v, "'", true);
    ArmarSentenciaSQL(campos, script, "T", false, condicion, false);
    AgregarCampoSQL(campos, "B", v, "'", false);
    ArmarSentenciaSQL(campos, script, "T", false, condicion, false);
    // Without keeping, the first statement left one empty record, so B is added beside it and the
    // second INSERT has an empty column and value.
    EXPECT_EQ(script[2], "INSERT INTO T (,B) VALUES (,'1')");
}

}  // namespace
