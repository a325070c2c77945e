/*
 * Checks how table names are swapped for their SS_ counterparts. SS_TSinonimos works on the raw
 * text. It rewrites a name only when the characters around it form an accepted context. It strips
 * an @Admin_ mark in any case, leaves an administrator's names alone, rewrites MV_ASIENTOS only
 * with confidencialidad, and skips groups whose exempt programs include the caller's program.
 * SinonimosAnalizados reads the text as statements instead, so quoting, qualifiers and aliases are
 * honoured and literals and comments are untouched; it throws ErrorTsql on text it cannot read, on
 * dynamic EXEC and on any USE.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/sql/Sinonimos.h"
#include "db/tsql/ErrorTsql.h"

using namespace holdara;

namespace {

// One SS_TSinonimos row: the admin and confidencialidad flags passed in, the text, and the text
// expected back; every row runs as program "holdara".
struct Caso {
    const char* nombre;
    bool admin;
    bool confidencialidad;
    std::string entrada;
    std::string esperado;
};

// Some rows pin down where the text-level rewrite stops. A name at the very end, or followed by a
// comma, parenthesis or line break, is not rewritten. A name repeated with a single blank between
// is rewritten only the first time, while two different names sharing that blank are both
// rewritten.
TEST(SS_TSinonimos, ReescribeSegunUsuarioYConfidencialidad) {
    const Caso casos[] = {
        {"adminSoloPierdeElPrefijo", true, true, "SELECT * FROM @Admin_MA_CUENTAS WHERE A = 1",
         "SELECT * FROM MA_CUENTAS WHERE A = 1"},
        {"adminNoSeReescribe", true, true, "SELECT * FROM MA_CUENTAS WHERE A = 1",
         "SELECT * FROM MA_CUENTAS WHERE A = 1"},
        {"usuarioEntreBlancos", false, false, "SELECT * FROM MA_CUENTAS WHERE A = 1",
         "SELECT * FROM SS_MA_CUENTAS WHERE A = 1"},
        {"usuarioParentesisPunto", false, false, "SELECT (MA_CUENTAS.A) FROM X", "SELECT (SS_MA_CUENTAS.A) FROM X"},
        {"minusculasYAlFinalNoCambia", false, false, "select * from ma_cuentas", "select * from ma_cuentas"},
        {"asientosSinConfidencialidadQuedaEntero", false, false,
         "SELECT * FROM MV_ASIENTOS INNER JOIN MA_CUENTAS ON @Admin_X.A = 1",
         "SELECT * FROM MV_ASIENTOS INNER JOIN MA_CUENTAS ON X.A = 1"},
        {"asientosConConfidencialidad", false, true, "SELECT * FROM MV_ASIENTOS INNER JOIN MA_CUENTAS ON A = 1",
         "SELECT * FROM SS_MV_ASIENTOS INNER JOIN SS_MA_CUENTAS ON A = 1"},
        {"diarioCentroCosto", false, false, "SELECT * FROM (AC_CUENTASDIARIO_CCOSTO INNER JOIN (AC_CUENTASDIARIO ON",
         "SELECT * FROM (SS_AC_CUENTAS_DIARIO_CCOSTO INNER JOIN (SS_AC_CUENTASDIARIO ON"},
        {"prefijoEnMinusculas", false, false, "SELECT * FROM @admin_V_TA_CAJAS WHERE A = 1",
         "SELECT * FROM V_TA_CAJAS WHERE A = 1"},
        {"prefijoAdminPideLaTablaReal", false, false, "SELECT * FROM @Admin_MA_CUENTAS WHERE A = 1",
         "SELECT * FROM MA_CUENTAS WHERE A = 1"},
        {"dosReferenciasConUnBlanco", false, false, "SELECT * FROM MA_CUENTAS MA_CUENTAS WHERE",
         "SELECT * FROM SS_MA_CUENTAS MA_CUENTAS WHERE"},
        {"nombresDistintosCompartenBlanco", false, false, "FROM MA_CUENTAS V_TA_CAJAS WHERE",
         "FROM SS_MA_CUENTAS SS_V_TA_CAJAS WHERE"},
        {"comaParentesisOSaltoNoSonContexto", false, false,
         "FROM V_TA_CAJAS, V_TA_FAMILIAS)\nMV_ASIENTOS\r\nJOIN", "FROM V_TA_CAJAS, V_TA_FAMILIAS)\nMV_ASIENTOS\r\nJOIN"},
        {"llaveSoloParaCuentas", false, false, "{MA_CUENTAS.A {V_TA_CAJAS.B", "{SS_MA_CUENTAS.A {V_TA_CAJAS.B"},
        {"todosLosGrupos", false, true,
         "SELECT ,V_TA_DEPOSITO.A, (MV_ASIENTOS.B FROM V_TA_FAMILIAS (V_TA_CAJAS ,AC_CUENTASDIARIO.C ",
         "SELECT ,SS_V_TA_DEPOSITO.A, (SS_MV_ASIENTOS.B FROM SS_V_TA_FAMILIAS (SS_V_TA_CAJAS ,SS_AC_CUENTASDIARIO.C "},
        {"nombreMasLargoNoCambia", false, false, "FROM MA_CUENTASADIC WHERE", "FROM MA_CUENTASADIC WHERE"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SS_TSinonimos(c.entrada, c.admin, c.confidencialidad, "holdara"), c.esperado) << c.nombre;
}

TEST(SS_TSinonimos, CuentasEnCadaContexto) {
    // Each pair is the character before and after the name; mixed-case input such as
    // "x(Ma_Cuentas.y" comes back as "x(SS_MA_CUENTAS.y", so matching ignores case and the output
    // uses the upper-case name.
    const std::pair<char, char> contextos[] = {{' ', ' '}, {'(', ' '}, {' ', '.'}, {'(', '.'}, {',', '.'}, {'{', '.'}};
    for (auto [antes, despues] : contextos) {
        const std::string entrada = std::string("x") + antes + "Ma_Cuentas" + despues + "y";
        const std::string esperado = std::string("x") + antes + "SS_MA_CUENTAS" + despues + "y";
        EXPECT_EQ(SS_TSinonimos(entrada, false, false, "holdara"), esperado) << entrada;
    }
}

TEST(SS_TSinonimos, ProgramasExentos) {
    const std::string texto = "FROM V_TA_DEPOSITO INNER JOIN V_TA_FAMILIAS ON A";
    ProgramasExentos exentos;
    // Program names match without regard to case: "VENTAS" exempts the deposit group through
    // "Ventas", and "compras" exempts families through "COMPRAS".
    exentos.Deposito = {"OTRO", "Ventas"};
    exentos.Familias = {"COMPRAS", ""};
    struct {
        const char* programa;
        std::string esperado;
    } casos[] = {
        {"VENTAS", "FROM V_TA_DEPOSITO INNER JOIN SS_V_TA_FAMILIAS ON A"},
        {"compras", "FROM SS_V_TA_DEPOSITO INNER JOIN V_TA_FAMILIAS ON A"},
        {"holdara", "FROM SS_V_TA_DEPOSITO INNER JOIN SS_V_TA_FAMILIAS ON A"},
        {"", "FROM SS_V_TA_DEPOSITO INNER JOIN SS_V_TA_FAMILIAS ON A"},  // an empty setting matches nothing
    };
    // The empty program does not match the empty entry in Familias, so both groups are still
    // rewritten.
    for (const auto& c : casos) EXPECT_EQ(SS_TSinonimos(texto, false, false, c.programa, exentos), c.esperado) << c.programa;
    // Without settings every group applies.
    EXPECT_EQ(SS_TSinonimos(texto, false, false, "VENTAS"), casos[2].esperado);
}

// Texts a person types: the names as the reader reads them, whatever their
// spelling; literals, comments and longer names untouched.
TEST(SinonimosAnalizados, CadaNombreQueSeLeeComoTablaConfidencial) {
    // Familias exempts "holdara", the program every row runs as, so V_TA_FAMILIAS stays as written
    // in the programaExento row.
    ProgramasExentos exentos;
    exentos.Familias = {"holdara"};
    const struct {
        const char* nombre;
        bool confidencialidad;
        std::string entrada, esperado;
    } casos[] = {
        {"alFinal", true, "SELECT * FROM MA_CUENTAS", "SELECT * FROM SS_MA_CUENTAS"},
        {"entreComillasYCorchetes", true, "SELECT * FROM \"ma_cuentas\" JOIN [V_TA_CAJAS] ON 1 = 1",
         "SELECT * FROM \"SS_MA_CUENTAS\" JOIN [SS_V_TA_CAJAS] ON 1 = 1"},
        {"propietarioCalificadorYAlias", true,
         "SELECT MV_ASIENTOS.NUMERO,A.X FROM dbo.MV_ASIENTOS,AC_CUENTASDIARIO_CCOSTO A",
         "SELECT SS_MV_ASIENTOS.NUMERO,A.X FROM dbo.SS_MV_ASIENTOS,SS_AC_CUENTAS_DIARIO_CCOSTO A"},
        {"literalesComentariosYNombresMasLargos", true,
         "SELECT 'MA_CUENTAS' FROM MA_CUENTASADIC -- MA_CUENTAS\n/* V_TA_CAJAS */",
         "SELECT 'MA_CUENTAS' FROM MA_CUENTASADIC -- MA_CUENTAS\n/* V_TA_CAJAS */"},
        {"asientosSinConfidencialidadSoloEllos", false, "SELECT * FROM MV_ASIENTOS,MA_CUENTAS",
         "SELECT * FROM MV_ASIENTOS,SS_MA_CUENTAS"},
        {"programaExento", true, "SELECT * FROM V_TA_FAMILIAS", "SELECT * FROM V_TA_FAMILIAS"},
        {"marcaDelSistema", true, "SELECT * FROM @admin_MA_CUENTAS JOIN MA_CUENTAS B ON 1 = 1",
         "SELECT * FROM MA_CUENTAS JOIN SS_MA_CUENTAS B ON 1 = 1"},
    };
    // The marcaDelSistema row shows a mark and a rewrite in one statement: the @admin_ reference
    // becomes the real table, the aliased one its SS_ name.
    for (const auto& c : casos)
        EXPECT_EQ(SinonimosAnalizados(c.entrada, c.confidencialidad, "holdara", exentos), c.esperado) << c.nombre;
    // An unfinished WHERE cannot be parsed, and a name inside an EXEC string is out of the
    // reader's reach, so both are refused rather than returned unchanged.
    EXPECT_THROW(SinonimosAnalizados("SELECT * FROM MA_CUENTAS WHERE", true, "holdara"), tsql::ErrorTsql);
    EXPECT_THROW(SinonimosAnalizados("EXEC('SELECT * FROM MA_CUENTAS')", true, "holdara"), tsql::ErrorTsql);
    // A user who is not an administrator stays in the company the access check let them into.
    for (const char* otraBase : {"USE DEMO_SUR", "SELECT 1 USE DEMO_SUR SELECT * FROM MA_CUENTAS",
                                 "IF 1 = 1 BEGIN USE DEMO_SUR END", "IF 1 = 0 SELECT 1 ELSE USE DEMO_SUR"})
        for (bool confidencialidad : {true, false})
            EXPECT_THROW(SinonimosAnalizados(otraBase, confidencialidad, "holdara"), tsql::ErrorTsql) << otraBase;
}

}  // namespace
