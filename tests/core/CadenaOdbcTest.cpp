/*
 * Tests CadenaOdbc, which builds and parses ODBC connection strings. Values are quoted in braces
 * with the closing brace doubled, parsed back the way the standard reads them, refused when no
 * quoting can carry them, and masked when the string is shown. Hostile values go through
 * ParaSqlServer and back through Analizar, so building and parsing are checked against each other.
 * The last test hands such a string to the ODBC driver manager with an SQLite driver.
 */
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/ado/Motor.h"
#include "db/odbc/CadenaOdbc.h"

using namespace holdara;

namespace {

// A temporary folder for one test, removed with its files at the end.
class CarpetaTemporal {
public:
    CarpetaTemporal() {
        // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer that data() gives.
        std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-odbc-XXXXXX").string();
        // On failure ruta_ stays empty and Ruta then returns bare names.
        ruta_ = ::mkdtemp(plantilla.data()) ? plantilla + "/" : std::string();
    }
    ~CarpetaTemporal() {
        std::error_code ec;
        // The error_code overload keeps remove_all from throwing out of a destructor.
        if (!ruta_.empty()) std::filesystem::remove_all(ruta_, ec);
    }
    std::string Ruta(const std::string& nombre) const { return ruta_ + nombre; }

private:
    std::string ruta_;
};

using Atributos = std::vector<CadenaOdbc::Atributo>;

// Values an operator could type that would add attributes if they went unquoted.
struct Hostil {
    const char* nombre;
    std::string valor;
};

// Each value below would cut or add attributes if written unquoted; "vacio" checks that an empty
// value still makes the round trip.
const Hostil kHostiles[] = {
    {"punto_y_coma", "a;Database=otra"},
    {"llave_de_cierre", "a}Database=otra;"},
    {"llaves_dobles", "}}"},
    {"llave_de_apertura", "{a"},
    {"llave_al_final", "abc}"},
    {"blancos", "  a b  "},
    {"igual", "x=y;UID=sa"},
    {"vacio", ""},
};

class CadenaOdbcHostil : public ::testing::TestWithParam<Hostil> {};

TEST_P(CadenaOdbcHostil, ElValorVuelveEnteroYNoAgregaAtributos) {
    const std::string& v = GetParam().valor;
    // The same hostile value goes into the server, the user and the password at once.
    std::string cadena = CadenaOdbc::ParaSqlServer(v, "db", v, v);
    Atributos esperados = {{"Driver", "FreeTDS"}, {"Server", v},       {"Port", "1433"},
                           {"Database", "db"},    {"UID", v},          {"PWD", v},
                           {"TDS_Version", "7.4"}, {"ClientCharset", "UTF-8"}};
    // The server value is trimmed: SQL Server names carry no outer blanks.
    std::string recortado = v;
    // Example: "  a b  " trims to "a b", and an all-blank value trims to "".
    recortado.erase(0, recortado.find_first_not_of(' '));
    recortado.erase(recortado.find_last_not_of(' ') + 1);
    esperados[1].second = v.find_first_not_of(' ') == std::string::npos ? "" : recortado;
    // Comparing the whole vector also proves that no extra attribute appeared.
    EXPECT_EQ(CadenaOdbc::Analizar(cadena), esperados) << cadena;
}

INSTANTIATE_TEST_SUITE_P(Valores, CadenaOdbcHostil, ::testing::ValuesIn(kHostiles),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(CadenaOdbc, CitaDoblandoLaLlaveDeCierre) {
    // Only "}" is doubled: "{" and ";" need nothing inside the braces, and an empty value still
    // gets its braces.
    EXPECT_EQ(CadenaOdbc::Citar("a}b"), "{a}}b}");
    EXPECT_EQ(CadenaOdbc::Citar("a;b{c"), "{a;b{c}");
    EXPECT_EQ(CadenaOdbc::Citar(""), "{}");
}

TEST(CadenaOdbc, RechazaLoQueNingunaComillaProtegeSinMostrarElValor) {
    // FreeTDS ends a braced value at the first "};" even when the "}" is doubled.
    for (std::string valor : {std::string("x};UID=sa"), std::string("secreto\0x", 9)}) {
        try {
            // The second value is built with its length, so its null byte and the "x" after it
            // stay in it; both values must be refused.
            CadenaOdbc().Agregar("PWD", valor);
            ADD_FAILURE() << "accepted";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::FalloNoEspecificado);
            // The message names the attribute but shows none of the value.
            EXPECT_NE(e.Registro.Descripcion.find("PWD"), std::string::npos);
            EXPECT_EQ(e.Registro.Descripcion.find("secreto"), std::string::npos);
            EXPECT_EQ(e.Registro.Descripcion.find("UID=sa"), std::string::npos);
        }
    }
}

TEST(CadenaOdbc, SqlServerConFreeTds) {
    EXPECT_EQ(CadenaOdbc::ParaSqlServer("srv", "EMPRESA", "ana", "pw"),
              "Driver={FreeTDS};Server={srv};Port=1433;Database={EMPRESA};UID={ana};PWD={pw};TDS_Version=7.4;"
              "ClientCharset=UTF-8;");
    // A named instance is looked up by name: no port, which would override it.
    EXPECT_EQ(CadenaOdbc::Analizar(CadenaOdbc::ParaSqlServer("srv\\VELTRA", "d", "u", "p"))[2],
              (CadenaOdbc::Atributo{"Database", "d"}));
    // SQL Server's "host,port" form.
    auto a = CadenaOdbc::Analizar(CadenaOdbc::ParaSqlServer("srv , 1444", "d", "u", "p"));
    // Blanks around the host and port are dropped when "host,port" is split.
    EXPECT_EQ(a[1], (CadenaOdbc::Atributo{"Server", "srv"}));
    EXPECT_EQ(a[2], (CadenaOdbc::Atributo{"Port", "1444"}));
}

TEST(CadenaOdbc, SqlServerConOtroDriverYOracle) {
    AjustesOdbc ajustes;
    ajustes.DriverSqlServer = "Driver 18 for SQL Server";
    ajustes.DriverOracle = "Oracle 21 ODBC driver";
    // With another driver, the "host,port" form passes whole, and neither Port, TDS_Version nor
    // ClientCharset is added.
    EXPECT_EQ(CadenaOdbc::ParaSqlServer("srv,1444", "d", "u", "p", ajustes),
              "Driver={Driver 18 for SQL Server};Server={srv,1444};Database={d};UID={u};PWD={p};");
    // DBQ is trimmed like the SQL Server host, and the ";" in the password stays inside braces.
    EXPECT_EQ(CadenaOdbc::ParaOracle(" ORCL ", "u", "p;q", ajustes),
              "Driver={Oracle 21 ODBC driver};DBQ={ORCL};UID={u};PWD={p;q};");
}

TEST(CadenaOdbc, AnalizaComoElEstandar) {
    // Blanks around keys and unbraced values go. Empty segments and segments without "=" are
    // dropped. A braced value ends only at an undoubled "}", and "{}" gives an empty value.
    EXPECT_EQ(CadenaOdbc::Analizar(" DRIVER = SQLite3 ;Database=/tmp/a b.db;;sin_igual;PWD={a}}b;c};X={}"),
              (Atributos{{"DRIVER", "SQLite3"}, {"Database", "/tmp/a b.db"}, {"PWD", "a}b;c"}, {"X", ""}}));
}

TEST(CadenaOdbc, OcultaLaClaveEntera) {
    std::string cadena = CadenaOdbc().Agregar("Server", "s;1").Agregar("PWD", "se;cre}to").Texto() +
                         "Password=otra;UID=u;";
    std::string oculta = CadenaOdbc::Ocultar(cadena);
    // Both PWD and Password are masked whatever their length or quoting, while the other
    // attributes stay as written.
    EXPECT_EQ(oculta, "Server={s;1};PWD=****;Password=****;UID=u;");
}

// The driver manager reads our quoting as Analizar does: a password holding
// ";DRIVER=..." must not choose the driver that is loaded.
TEST(CadenaOdbc, ElGestorDeDriversNoVeAtributosDentroDeLaClave) {
    CarpetaTemporal carpeta;
    // The password and user try to add DRIVER and DSN through ";" and "}"; only the DRIVER
    // appended after them names a driver that exists.
    std::string cadena = CadenaOdbc()
                             .Agregar("PWD", "x;DRIVER=NoExiste;y}DRIVER=NoExiste;")
                             .Agregar("UID", "}}DSN=NoExiste")
                             .Texto() +
                         "DRIVER=SQLite3;Database=" + carpeta.Ruta("q.db") + ";";
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    // ODBC needs the version set on the environment before a connection handle is taken from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    // SQL_DRIVER_NOPROMPT keeps the driver manager from asking for missing values, so the string
    // alone decides the connection.
    SQLRETURN r = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cadena.data()), SQL_NTS, nullptr, 0,
                                   nullptr, SQL_DRIVER_NOPROMPT);
    // Success means SQLite3 was loaded from the trailing attribute and not from the fake ones
    // inside the quoted values.
    EXPECT_TRUE(SQL_SUCCEEDED(r)) << cadena;
    if (SQL_SUCCEEDED(r)) SQLDisconnect(dbc);
    // The connection handle is freed before the environment that owns it.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

}  // namespace
