/*
 * Tests ORACLE_Dicc, which rewrites SQL Server style SQL text into Oracle syntax, and
 * EsConexionOracle, which decides from the connection string and the reported dialect whether that
 * rewrite applies. A case table checks each rule by comparing the whole output text, spacing
 * included. Further tests cover a large input, text passed through untouched on non-Oracle
 * connections, the detection rules, and malformed input, which is rejected with ErrorEjecucion
 * carrying ArgumentoInvalido.
 */
#include <gtest/gtest.h>

#include <string>

#include "comun/ErrorRegistro.h"
#include "db/sql/DialectoOracle.h"

using namespace holdara;

namespace {

// The OraOLEDB provider marks kOracle as Oracle. kSqlServer names the SQLOLEDB provider, so
// ORACLE_Dicc returns any text unchanged for it.
const std::string kOracle = "Provider=OraOLEDB.Oracle.1;Data Source=EMPRESA;User Id=u;Password=p";
const std::string kSqlServer = "PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA;UID=u;PWD=p";

// The name is streamed into each failure message so that a mismatch identifies its row of the
// table.
struct Caso {
    const char* nombre;
    std::string entrada;
    std::string esperado;
};

// Expected strings keep every blank that the rewrite leaves behind, for example where TOP n was
// removed and the ROWNUM condition was added. A change in spacing therefore fails these cases even
// when the SQL means the same.
TEST(ORACLE_Dicc, TraduceCadaRegla) {
    const Caso casos[] = {
        // Single words.
        {"lenSolo", "len", "LENGTH"},
        {"llamadaSinBlancosEsUnaPalabra", "LEN(X)", "LEN(X)"},
        {"identificador", "MA_CUENTAS", "MA_CUENTAS"},
        {"vacio", "", ""},
        // Rule 1, row limit.
        {"top", "SELECT TOP 10 * FROM T", "SELECT  * FROM T  WHERE ROWNUM <= 10  "},
        {"topConWhereYOrden", "select top 5 a from t where b = '' order by a",
         "select  a from t where b  IS NULL     AND ROWNUM <= 5  order by a"},
        {"topConGroupBy", "SELECT TOP 3 A, COUNT(*) FROM T WHERE X = 1 GROUP BY A ORDER BY A",
         "SELECT  A, COUNT(*) FROM T WHERE X = 1    AND ROWNUM <= 3  GROUP BY A ORDER BY A "},
        {"topDentroDeOtraPalabra", "SELECT TOPE, X FROM T WHERE Y = a top b",
         "SELECT  X FROM T WHERE Y = a top b  AND ROWNUM <= E,  "},
        {"topSinBlancoNoEsLimite", "SELECT A FROM T ORDER BY TOP", "SELECT A FROM T ORDER BY TOP"},
        // Rule 2.
        {"len", "SELECT LEN(A), len (B), Len    (C) FROM T", "SELECT LENGTH(A), LENGTH(B), LENGTH(C) FROM T"},
        {"lenConCincoBlancosQueda", "SELECT LEN     (D) FROM T", "SELECT LEN     (D) FROM T"},
        {"lenSinBlancoDelanteQueda", "SELECT (LEN(A)), ALEN(B) FROM T", "SELECT (LEN(A)), ALEN(B) FROM T"},
        // Rule 3.
        {"corchetes", "SELECT [Nombre] FROM [Mi Tabla]", "SELECT \"Nombre\" FROM \"Mi Tabla\""},
        // Rule 4.
        {"fecha", "SELECT * FROM T WHERE F = '31/12/2024'",
         "SELECT * FROM T WHERE F = TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"fechaYaEnToDate", "SELECT * FROM T WHERE F = TO_DATE('31/12/2024','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"fechaRepetida", "SELECT * FROM T WHERE F BETWEEN '01/01/2024' AND '01/01/2024'",
         "SELECT * FROM T WHERE F BETWEEN TO_DATE('01/01/2024','DD/MM/YYYY') AND "
         "TO_DATE('01/01/2024','DD/MM/YYYY')"},
        {"fechaNormalizada", "SELECT * FROM T WHERE F > '1/2/24' AND G < '2024-12-31'",
         "SELECT * FROM T WHERE F > TO_DATE('01/02/2024','DD/MM/YYYY') AND G < TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"textoNoEsFecha", "SELECT * FROM T WHERE A = 'ABC' AND B = '31/02/2024'",
         "SELECT * FROM T WHERE A = 'ABC' AND B = '31/02/2024'"},
        {"comillasDobladas", "SELECT * FROM T WHERE A = 'O''Brien'", "SELECT * FROM T WHERE A = 'O''Brien'"},
        // Rules 5 and 6.
        {"charindex", "SELECT CHARINDEX('a', B) FROM T", "SELECT InStr('a', B) FROM T"},
        {"convertInt", "SELECT convert(int,A) FROM T", "SELECT TO_NUMBER(A) FROM T"},
        {"convertConBlancoQueda", "SELECT CONVERT (INT,A) FROM T", "SELECT CONVERT (INT,A) FROM T"},
        // Rule 7.
        {"vaciosSoloTrasWhere", "SELECT A='' FROM T WHERE B='' AND C = ''",
         "SELECT A='' FROM T WHERE B IS NULL  AND C  IS NULL "},
        // Rule 8.
        {"estilo103", "SELECT CONVERT(NVARCHAR,FECHA,103) FROM T", "SELECT TO_CHAR(FECHA,'DD/MM/YYYY') FROM T"},
        {"103FueraDeToChar", "SELECT SUM(A) + 103 FROM T", "SELECT SUM(A) + 103 FROM T"},
        {"103SinParentesis", "SELECT A FROM T WHERE B = 103", "SELECT A FROM T WHERE B = 103"},
        {"103CercaDelPrincipio", "(103 X", "(103 X"},
        // Rules 9 and 10.
        {"substringIsnull", "select substring(a,1,2), IsNull(b,0) from t", "select SUBSTR(a,1,2), NVL(b,0) from t"},
    };
    // This call passes only the text and the connection string, so the Oracle decision here rests
    // on the string alone.
    for (const auto& c : casos) EXPECT_EQ(ORACLE_Dicc(c.entrada, kOracle), c.esperado) << c.nombre;
}

TEST(ORACLE_Dicc, FechaMuyRepetidaQuedaEnUnSoloToDate) {
    // Every repetition of a literal used to wrap all of them once more before
    // the unwrapping; hundreds of them took seconds.
    std::string entrada = "SELECT * FROM T WHERE F IN (", esperado = entrada;
    // Each pass adds two spellings of one date, 600 literals in all. '1/1/00' normalizes to
    // 01/01/2000, the same form 'fechaNormalizada' shows ('1/2/24' becomes 01/02/2024), so every
    // literal is expected as the same single TO_DATE.
    for (int i = 0; i < 300; ++i) {
        entrada += "'01/01/2000' , '1/1/00' , ";
        esperado += "TO_DATE('01/01/2000','DD/MM/YYYY') , TO_DATE('01/01/2000','DD/MM/YYYY') , ";
    }
    entrada += "NULL)";
    esperado += "NULL)";
    EXPECT_EQ(ORACLE_Dicc(entrada, kOracle), esperado);
}

// Both the SQL Server string and the empty string count as not Oracle. Even inputs that throw
// under Oracle (see the malformed-text test) come back as they are.
TEST(ORACLE_Dicc, SinOracleDevuelveElTextoIntacto) {
    // Malformed texts too: nothing is examined.
    for (std::string texto : {"SELECT TOP 10 * FROM [T] WHERE F = '31/12/2024'", "len", "SELECT 'sin cierre",
                              "SELECT TOP 10"}) {
        EXPECT_EQ(ORACLE_Dicc(texto, kSqlServer), texto);
        EXPECT_EQ(ORACLE_Dicc(texto, ""), texto);
    }
}

// Oracle is decided only by a provider value of OraOLEDB or MSDAORA in any letter case, or by a
// reported dialect of Oracle. The word appearing in a password, user, database, folder or ODBC
// driver name does not count, nor does a provider name given as the value of another key.
TEST(EsConexionOracle, ElProveedorOElDriverDecidenNuncaUnNombreOUnaClave) {
    struct CasoConexion {
        const char* nombre;
        std::string cadena;
        Dialecto informado;
        bool oracle;
    } casos[] = {
        {"proveedorOracle", kOracle, Dialecto::SqlServer, true},
        {"proveedorOracleMinusculas", "provider = oraoledb.oracle;Data Source=X;", Dialecto::SqlServer, true},
        {"proveedorMicrosoftParaOracle", "Provider=MSDAORA.1;Data Source=X;User ID=u;", Dialecto::SqlServer, true},
        {"driverQueInformaOracle", "DRIVER={Cualquiera};DBQ=X;UID=u;PWD=p;", Dialecto::Oracle, true},
        {"claveOracle", "PROVIDER=SQLOLEDB;Server=(local);Database =E;UId=u;Pwd=Oracle2024;", Dialecto::Sqlite, false},
        {"usuarioOracle", "PROVIDER=SQLOLEDB;Server=srv;Database =E;UId=oracle;Pwd=p;", Dialecto::SqlServer, false},
        {"baseOracle", "PROVIDER=SQLOLEDB;Server=srv;Database =MIGRA_ORACLE;UId=u;Pwd=p;", Dialecto::SqlServer, false},
        {"carpetaOracle", "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/datos/oracle/e.db;", Dialecto::Sqlite, false},
        {"driverOdbcLlamadoOracle", "DRIVER={Oracle ODBC};DBQ=X;", Dialecto::SqlServer, false},
        {"proveedorDentroDeOtroValor", "PROVIDER=SQLOLEDB;Server=OraOLEDB;Database =E;", Dialecto::SqlServer, false},
        {"vacia", "", Dialecto::SqlServer, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EsConexionOracle(c.cadena, c.informado), c.oracle) << c.nombre;
        const std::string texto = "SELECT TOP 5 [A] FROM T";
        // The text contains TOP and brackets, which the Oracle rewrite always changes. So "output
        // differs from input" is equivalent to "treated as Oracle", tying the rewrite to the same
        // decision as EsConexionOracle.
        EXPECT_EQ(ORACLE_Dicc(texto, c.cadena, c.informado) != texto, c.oracle) << c.nombre;
    }
}

// Only the exception matters in these cases, so esperado is left empty.
TEST(ORACLE_Dicc, TextoMalFormadoLlegaAlLlamadorComoArgumentoInvalido) {
    const Caso casos[] = {
        {"comillaSinCierre", "SELECT * FROM T WHERE A = 'abc", ""},
        {"topSinBlancoTrasElNumero", "SELECT A FROM T WHERE TOP 10", ""},
        {"topAlFinal", "SELECT A FROM TOP ", ""},
    };
    for (const auto& c : casos) {
        try {
            ORACLE_Dicc(c.entrada, kOracle);
            // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would
            // return from the test.
            ADD_FAILURE() << c.nombre << ": no error";
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::ArgumentoInvalido) << c.nombre;
        }
    }
}

}  // namespace
