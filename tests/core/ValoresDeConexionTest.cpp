// A value of a connection (password, server) holding ";", braces, "=",
// quotes or blanks around it reaches the driver whole, or the connection is
// refused before it is tried: never cut, never read as another attribute.
// One body on every backend: the native engine and PostgreSQL through the
// database object's own fields (the path of the parameter line and
// BASES.TXT), the SQLite ODBC driver through a DRIVER= string and Open's
// user and password (the only way the program reaches that driver).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "access/ConexionEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/ServidorPostgres.h"
#include "db/DB_Dll.h"
#include "db/ado/CadenaConexion.h"
#include "db/ado/Connection.h"
#include "db/ado/Motor.h"
#include "db/ado/Recordset.h"
#include "db/odbc/CadenaOdbc.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {
namespace {

using pruebas::CarpetaPrueba;
using pruebas::FormaDeConexion;
using pruebas::VariableTemporal;

std::string Texto(Recordset rs) { return Utilidades::NuloATexto(rs.Fields(0L).Value()); }

std::string Comillas(const std::string& v) {
    std::string r;
    for (char c : v) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r;
}

enum class Campo { Clave, Servidor };

struct Caso {
    const char* nombre;
    Campo campo;
    std::string valor;
    // Opens wherever the driver has a way to quote (not the SQLite driver,
    // which reads no quoting at all).
    bool abreConComillas;
};

const Caso kCasos[] = {
    {"puntoYComaConOtroAtributo", Campo::Clave, "W;Database=DEMO_SUR", true},
    {"llavesDentro", Campo::Clave, "a{b}}c", true},
    {"llaveAlPrincipio", Campo::Clave, "{x}", true},
    {"igual", Campo::Clave, "x=y", true},
    {"blancosAlrededor", Campo::Clave, " lead trail ", true},
    {"comillas", Campo::Clave, "\"q'", true},
    {"servidorConOtroAtributo", Campo::Servidor, ";Database=DEMO_SUR", false},
};

class ValoresDeConexion : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        std::filesystem::create_directories(carpeta.Ruta("datos"));
        for (const char* base : {"EMPRESA", "DEMO_SUR"})
            pruebas::CrearBaseSqlite(carpeta.Ruta("datos/") + base + ".db",
                                     std::string("CREATE TABLE QUIEN (BASE VARCHAR(20)); INSERT INTO QUIEN VALUES ('") +
                                         base + "')");
        postgres = GetParam().Nombre == "Postgres";
        odbcSqlite = GetParam().Nombre == "OdbcSqlite";
        if (postgres) {
            const char* puerto = std::getenv("HOLDARA_PRUEBA_POSTGRESQL_PUERTO");
            if (!puerto) GTEST_SKIP() << "HOLDARA_PRUEBA_POSTGRESQL_PUERTO not set";
            carpeta.Escribir("holdara.ini", std::string("[Servidores]\n127.0.0.1=PostgreSQL,") + puerto + "\n");
            rol = "valores_" + std::to_string(::getpid());
            pruebas::EjecutarEnPostgres("postgres", "DROP ROLE IF EXISTS " + rol);
        }
    }
    void TearDown() override {
        if (!rol.empty()) pruebas::EjecutarEnPostgres("postgres", "DROP ROLE IF EXISTS " + rol);
    }

    // The server's login whose password is `clave` (nothing on a file).
    void Login(const std::string& clave) {
        if (postgres)
            pruebas::EjecutarEnPostgres("postgres", "DROP ROLE IF EXISTS " + rol + "; CREATE ROLE " + rol +
                                                        " LOGIN PASSWORD '" + Comillas(clave) + "'");
    }

    // Opens with the server and password given; "" when it opened on the
    // expected database as the expected login, else why not.
    std::string Abrir(const std::string& servidor, const std::string& clave) {
        if (odbcSqlite) {
            Connection cn;
            try {
                cn.Open(GetParam().Cadena(carpeta.Ruta("datos"), "EMPRESA"), "ana", clave);
            } catch (const std::exception& e) {
                return std::string("refused: ") + e.what();
            }
            // The driver splits its string at every ";" and reads no quoting:
            // what it would take for PWD is the whole password.
            const std::string odbc =
                CadenaConexion::Interpretar(GetParam().Cadena(carpeta.Ruta("datos"), "EMPRESA"), "ana", clave, {})
                    .CadenaOdbc;
            for (size_t i = 0; i < odbc.size();) {
                size_t fin = odbc.find(';', i);
                if (fin == std::string::npos) fin = odbc.size();
                const std::string par = odbc.substr(i, fin - i);
                if (par.rfind("PWD=", 0) == 0 && par.substr(4) != clave) return "password cut to [" + par.substr(4) + "]";
                i = fin + 1;
            }
            return Texto(cn.Execute("SELECT BASE FROM QUIEN")) == "EMPRESA" ? "" : "wrong database";
        }
        ConexionEmpresa conexion(carpeta.Ruta());
        const std::string base = postgres ? "postgres" : "EMPRESA";
        if (!conexion.Abrir(servidor, base, postgres ? rol : "ana", clave)) return "refused: " + conexion.Motivo();
        DB_Dll& db = conexion.Global().DB();
        // The string the object built reads back with the password whole.
        for (const auto& [k, v] : CadenaConexion::Analizar(db.gConnString))
            if (Utilidades::IgualesSinMayusculas(k, "Pwd") && v != clave) return "password cut to [" + v + "]";
        if (postgres)
            return Texto(db.gCnn().EjecutarEnMotor("SELECT current_user || '/' || current_database()")) ==
                           rol + "/postgres"
                       ? ""
                       : "wrong login or database";
        return Texto(db.gCnn().Execute("SELECT BASE FROM QUIEN")) == "EMPRESA" ? "" : "wrong database";
    }

    VariableTemporal sinAjustes{"HOLDARA_AJUSTES", nullptr};
    CarpetaPrueba carpeta;
    bool postgres = false, odbcSqlite = false;
    std::string rol;
};

TEST_P(ValoresDeConexion, LleganEnterosONoSeConecta) {
    const std::string servidor = postgres ? "127.0.0.1" : "(local)";
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        const bool enClave = c.campo == Campo::Clave;
        const std::string clave = enClave ? c.valor : "secreto";
        Login(clave);
        const std::string resultado = Abrir(enClave ? servidor : servidor + c.valor, clave);
        if (c.abreConComillas && !odbcSqlite) {
            EXPECT_EQ(resultado, "");
        } else {
            // Refused, or opened on the right database with the whole value:
            // never on DEMO_SUR, never with a cut value.
            EXPECT_TRUE(resultado.empty() || resultado.rfind("refused: ", 0) == 0) << resultado;
        }
        // A refusal never shows the password.
        if (enClave && c.valor.size() >= 3) EXPECT_EQ(resultado.find(c.valor), std::string::npos) << resultado;
        // The server checks the password: the value cut at its ";" is not it.
        if (postgres && enClave && c.valor.find(';') != std::string::npos)
            EXPECT_NE(Abrir(servidor, c.valor.substr(0, c.valor.find(';'))), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Formas, ValoresDeConexion, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

// Where a connection string is read: a braced ODBC value is one value, a
// quoted OLE DB value is one value, and a password is hidden whole.
TEST(LecturaDeCadenas, UnValorQuedaEntero) {
    struct CasoLectura {
        const char* nombre;
        std::string cadena;
        const char* clave;
        std::string esperado;
    } casos[] = {
        {"odbcLlavesNoSonProveedor", "DRIVER=SQLite3;PWD={x;Provider=SQLOLEDB;Server=(local)};Database=/a.db;",
         "PROVIDER", ""},
        {"odbcBaseTrasLlaves", "DRIVER=SQLite3;PWD={x;Database=/b.db};Database=/a.db;", "DATABASE", "/a.db"},
        {"oledbComillas", "PROVIDER=SQLOLEDB;Server=s;Pwd=\"W;Database=X\";Database =D;", "PWD", "W;Database=X"},
        // A provider named after a DSN makes it an OLE DB string for the bridge: its quotes are OLE DB's.
        {"puenteTrasDsn", "DSN=ventas;Provider=MSDASQL;Pwd=\"a;b\";Database =D;", "PWD", "a;b"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string valor;
        for (const auto& [k, v] : CadenaConexion::Leer(c.cadena))
            if (Utilidades::IgualesSinMayusculas(k, c.clave)) {
                valor = v;
                break;
            }
        EXPECT_EQ(valor, c.esperado);
    }
    for (const std::string& oculta :
         {std::string("Server=s;Pwd=\"W;Database=X\";Database =D;"), std::string("UID=u;PWD={W;Database=X};")}) {
        SCOPED_TRACE(oculta);
        std::string texto = Utilidades::OcultarClaves(oculta);
        EXPECT_EQ(texto.find("Database=X"), std::string::npos) << texto;
        EXPECT_NE(texto.find("****"), std::string::npos) << texto;
    }
    // Every value the object builds reads back whole.
    for (const std::string v : {"W;Database=DEMO_SUR", " a ", "\"q\"", "'q", "x=y", "a{b}"})
        EXPECT_EQ(CadenaConexion::Analizar("Pwd=" + CadenaConexion::Valor(v) + ";Database =D;").front().second, v);
}

}  // namespace
}  // namespace holdara
