// Names of databases of the embedded engine ignore letter case, as SQL
// Server's do: a database is found by any spelling of its name, whether the
// connection names it or the session moves to it (default database). One
// body on the native engine and the SQLite ODBC driver; a PostgreSQL server
// keeps the letter case of its database names, and the program names them as
// they were created.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "db/ado/Recordset.h"
#include "util/Utilidades.h"

namespace holdara {
namespace {

using pruebas::FormaDeConexion;

class NombresDeBases : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        if (!GetParam().Sqlite) GTEST_SKIP() << "a server keeps the letter case of its database names";
        std::filesystem::create_directories(datos);
        for (const char* base : {"DEMO_NORTE", "DEMO_SUR"})
            pruebas::CrearBaseSqlite(datos + "/" + base + ".db",
                                     std::string("CREATE TABLE QUIEN (BASE VARCHAR(20)); INSERT INTO QUIEN VALUES ('") +
                                         base + "')");
    }

    std::string Quien(Connection& cn) {
        return Utilidades::NuloATexto(cn.Execute("SELECT BASE FROM QUIEN").Fields(0L).Value());
    }
    std::vector<std::string> Archivos() {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(datos)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

    pruebas::CarpetaPrueba carpeta;
    std::string datos = carpeta.Ruta("datos");
};

TEST_P(NombresDeBases, CualquierEscrituraDelNombre) {
    const auto antes = Archivos();
    for (const std::string nombre : {"Demo_Sur", "demo_sur", "DEMO_SUR"}) {
        SCOPED_TRACE(nombre);
        Connection cn;
        OpcionesConexion o;
        o.CarpetaDatos = datos;
        cn.Opciones(o);
        cn.Open(GetParam().Cadena(datos, "DEMO_NORTE"));
        ASSERT_EQ(Quien(cn), "DEMO_NORTE");
        cn.DefaultDatabase(nombre);
        EXPECT_EQ(Quien(cn), "DEMO_SUR");
        cn.Close();
        // The embedded server named with another spelling.
        cn.Open("PROVIDER=SQLOLEDB;Server=(local);Database =" + nombre + ";");
        EXPECT_EQ(Quien(cn), "DEMO_SUR");
    }
    EXPECT_EQ(Archivos(), antes);  // nothing made beside the databases
}

INSTANTIATE_TEST_SUITE_P(Formas, NombresDeBases, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
}  // namespace holdara
