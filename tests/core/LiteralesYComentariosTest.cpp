// Literals and comments reach the database as typed: no textual rule applied
// to whole statements (confidential synonyms, the "@Admin_" marker, the Oracle
// rewriting and script cutting, the row limit for Oracle, the lookup's view
// swap) looks inside them, while the code around them is rewritten as before.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/ScriptOracle.h"
#include "db/sql/DialectoOracle.h"
#include "db/sql/SentenciasSQL.h"
#include "db/sql/Sinonimos.h"
#include "lookup/SentenciaConsulta.h"

using namespace holdara;

namespace {

// Passed to the Oracle rewriting and to the row limit as the connection they work for; the Oracle
// cases below expect rewriting with it, e.g. ISNULL(A,0) becomes NVL(A,0) outside the comment.
const std::string kOracle = "Provider=OraOLEDB.Oracle.1;Data Source=EMPRESA;User Id=u;Password=p";

using Regla = std::function<std::string(const std::string&)>;

// The three synonym rules differ only in the two flags. With Usuario, a table name in code gains
// the SS_ prefix (MA_CUENTAS becomes SS_MA_CUENTAS), while the same name inside a literal, comment
// or bracketed name is left as typed.
std::string Usuario(const std::string& t) { return SS_TSinonimos(t, false, true, "holdara"); }
std::string UsuarioSinConfidencialidad(const std::string& t) { return SS_TSinonimos(t, false, false, "holdara"); }
std::string Administrador(const std::string& t) { return SS_TSinonimos(t, true, true, "holdara"); }
std::string Oracle(const std::string& t) { return ORACLE_Dicc(t, kOracle); }
std::string Top(const std::string& t) { return ConvertirTop(t, kOracle); }
// Turns the yes/no answer into "si" or "no" so that it fits the Regla signature and sits in the
// same table as the text rules.
std::string PideReal(const std::string& t) { return PideTablaReal(t) ? "si" : "no"; }
// The statement pieces, '|' between them.
std::string Piezas(const std::string& t) {
    std::string r;
    // The '|' goes only between pieces, so a script that is not cut comes back unchanged. The GO
    // case gives "INSERT ...|DELETE FROM T": the GO line that separates the statements appears in
    // neither piece, while the GO inside the literal stays.
    for (const PasoScriptOracle& p : PartirScriptOracle(t)) r += (r.empty() ? "" : "|") + p.Texto;
    return r;
}
// Only the statement is set and the second argument is empty, so any change in the result comes
// from the lookup's own rewriting, e.g. V_MA_ARTICULOS in code becoming VT_MA_ARTICULOS.
std::string Consulta(const std::string& t) {
    PeticionConsulta p;
    p.sql = t;
    return ArmarSentenciaConsulta(p, {}).Sentencia;
}
// A lookup's statement with an extra condition.
std::string ConCondicion(const std::string& condicion) {
    PeticionConsulta p;
    p.sql = "SELECT CODIGO FROM T";
    // The condition is added to a statement that has no WHERE. The expected result wraps it in
    // parentheses after " WHERE  ", e.g. "NOTA <> 'where'" gives "SELECT CODIGO FROM T WHERE
    // (NOTA <> 'where') ", so the word inside the value is not taken as an existing WHERE.
    p.Where = condicion;
    return ArmarSentenciaConsulta(p, {}).Sentencia;
}
// An UPDATE built for a script, with its condition.
std::string Actualizacion(const std::string& condicion) {
    ListaCamposSQL campos;
    std::string valor = "x";
    // A single field A with the value x; the expected UPDATE shows the value written bare ("A =
    // x").
    AgregarCampoSQL(campos, "A", valor, "", true);
    std::vector<std::string> sentencias;
    std::string c = condicion;
    ArmarSentenciaSQL(campos, sentencias, "T", true, c, false);
    // Relies on ArmarSentenciaSQL adding at least one statement, because front on an empty vector
    // is undefined; the first one is taken as the statement under test.
    return sentencias.front();
}

TEST(LiteralesYComentarios, NingunaReescrituraLosToca) {
    // Each case pairs a rule with an input and the exact text expected back, trailing spaces
    // included, so a change anywhere in the output fails the case.
    const struct Caso {
        const char* nombre;
        Regla regla;
        std::string entrada, esperado;
    } casos[] = {
        // Confidential synonyms.
        {"valorQueNombraTablas", Usuario, "INSERT INTO NOTAS VALUES ('901', 'Saldo según MA_CUENTAS y V_TA_CAJAS ')",
         "INSERT INTO NOTAS VALUES ('901', 'Saldo según MA_CUENTAS y V_TA_CAJAS ')"},
        {"valorConComillasDobladasYUnicode", Usuario,
         "SELECT N'O''Brien (MV_ASIENTOS.', A FROM MA_CUENTAS WHERE B = ''' MA_CUENTAS '",
         "SELECT N'O''Brien (MV_ASIENTOS.', A FROM SS_MA_CUENTAS WHERE B = ''' MA_CUENTAS '"},
        {"comentarioDeLinea", Usuario, "SELECT * FROM MA_CUENTAS -- y de MV_ASIENTOS .\nWHERE A = 1",
         "SELECT * FROM SS_MA_CUENTAS -- y de MV_ASIENTOS .\nWHERE A = 1"},
        {"comentarioDeBloqueAnidado", Usuario, "SELECT * FROM /* a /* V_TA_CAJAS */ (MA_CUENTAS. */ MA_CUENTAS WHERE",
         "SELECT * FROM /* a /* V_TA_CAJAS */ (MA_CUENTAS. */ SS_MA_CUENTAS WHERE"},
        {"comillaDentroDeUnNombreEntreCorchetes", Usuario, "SELECT [O'Brien] FROM MA_CUENTAS WHERE A = ' MA_CUENTAS '",
         "SELECT [O'Brien] FROM SS_MA_CUENTAS WHERE A = ' MA_CUENTAS '"},
        {"literalSinCierre", Usuario, "SELECT * FROM MA_CUENTAS WHERE A = 'abc MA_CUENTAS ",
         "SELECT * FROM SS_MA_CUENTAS WHERE A = 'abc MA_CUENTAS "},
        {"asientosEnUnValorNoDejaElTextoEntero", UsuarioSinConfidencialidad,
         "SELECT * FROM MA_CUENTAS WHERE X <> ' MV_ASIENTOS '",
         "SELECT * FROM SS_MA_CUENTAS WHERE X <> ' MV_ASIENTOS '"},
        // The marker that asks for the real table.
        {"marcaEnUnValorDeUsuario", Usuario, "UPDATE @Admin_MA_CUENTAS SET MAIL = 'soporte@Admin_Sistemas.com' ",
         "UPDATE MA_CUENTAS SET MAIL = 'soporte@Admin_Sistemas.com' "},
        {"marcaEnUnValorDeAdministrador", Administrador,
         "INSERT INTO T VALUES ('soporte@Admin_Sistemas.com') -- @admin_\n",
         "INSERT INTO T VALUES ('soporte@Admin_Sistemas.com') -- @admin_\n"},
        {"marcaEnUnValorNoPideLaTablaReal", PideReal, "SELECT 'soporte@Admin_Sistemas.com' /* @Admin_ */", "no"},
        {"marcaEnElCodigoPideLaTablaReal", PideReal, "SELECT 'x' FROM @admin_MA_CUENTAS", "si"},
        // The Oracle rewriting.
        {"oracleNadaDentroDelLiteral", Oracle,
         "SELECT A FROM T WHERE B = 'x [1] LEN( ISNULL( SUBSTRING( Charindex CONVERT(INT, top 5'",
         "SELECT A FROM T WHERE B = 'x [1] LEN( ISNULL( SUBSTRING( Charindex CONVERT(INT, top 5'"},
        {"oracleNadaDentroDelComentario", Oracle, "SELECT ISNULL(A,0) FROM T -- ISNULL( [x] '31/12/2024'\n",
         "SELECT NVL(A,0) FROM T -- ISNULL( [x] '31/12/2024'\n"},
        {"oracleOrdenDentroDeUnValor", Oracle, "SELECT TOP 5 A FROM T WHERE B = 'ORDER BY x'",
         "SELECT  A FROM T WHERE B = 'ORDER BY x'  AND ROWNUM <= 5  "},
        {"oracleVacioDentroDeUnValor", Oracle, "SELECT A FROM T WHERE B = 'C = ''' AND D = ''",
         "SELECT A FROM T WHERE B = 'C = ''' AND D  IS NULL "},
        {"oracleEstiloDentroDeUnValor", Oracle, "SELECT TO_CHAR(A, '103') FROM T",
         "SELECT TO_CHAR(A, '103') FROM T"},
        {"oracleFechaUnicode", Oracle, "SELECT A FROM T WHERE F = N'31/12/2024'",
         "SELECT A FROM T WHERE F = TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"oracleGuionNoSeCortaEnUnValor", Piezas, "INSERT INTO T VALUES ('DELETE ME\r\nGO ya')\r\nGO\r\nDELETE FROM T",
         "INSERT INTO T VALUES ('DELETE ME\r\nGO ya')|DELETE FROM T"},
        {"oracleGuionNoSeCortaEnUnComentario", Piezas, "UPDATE T SET A = 1 /* DROP luego */ WHERE B = 2",
         "UPDATE T SET A = 1 /* DROP luego */ WHERE B = 2"},
        {"limiteOracleSoloEnElCodigo", Top, "select A from T where B = 'stop *'",
         "select A from T where B = 'stop *'"},
        // The lookup's swap of the articles view.
        {"vistaDeArticulosSoloEnElCodigo", Consulta,
         "SELECT CODIGO FROM V_MA_ARTICULOS WHERE DESCRIPCION <> 'V_MA_ARTICULOS'",
         "SELECT CODIGO FROM VT_MA_ARTICULOS WHERE DESCRIPCION <> 'V_MA_ARTICULOS'"},
        // Where a statement is completed with WHERE.
        {"condicionDeConsultaConWhereEnUnValor", ConCondicion, "NOTA <> 'where'",
         "SELECT CODIGO FROM T WHERE  (NOTA <> 'where') "},
        {"condicionDeActualizacionConWhereEnUnComentario", Actualizacion, "B = 1 -- where\n",
         "UPDATE T SET A = x  WHERE B = 1 -- where\n"},
    };
    // EXPECT_EQ lets every case run after one has failed, and streaming the case name shows which
    // rows differ.
    for (const auto& c : casos) EXPECT_EQ(c.regla(c.entrada), c.esperado) << c.nombre;
}

}  // namespace
