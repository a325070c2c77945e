/*
 * Tests Ajustes, which reads settings from an ini file in the folder it is given and falls back to
 * defaults for anything missing. Each test writes the file it needs into a fresh test folder
 * before building Ajustes. The tests pin down these rules: the file name, section and key names
 * are matched without regard to case; an empty value counts for some keys but not for others;
 * relative paths are resolved against the folder; only the Holdara section is read, apart from
 * Servidores; and HOLDARA_AJUSTES can name a different file.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "startup/Ajustes.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

class AjustesTest : public ::testing::Test {
protected:
    CarpetaPrueba carpeta;
    // Keeps HOLDARA_AJUSTES unset while each test runs, so a value in the environment cannot
    // redirect Ajustes to another file; the last test sets it again in its own scope.
    pruebas::VariableTemporal sinVariable{"HOLDARA_AJUSTES", nullptr};
};

TEST_F(AjustesTest, SinArchivoValenLosPorDefecto) {
    Ajustes a(carpeta.Ruta());
    EXPECT_EQ(a.Archivo(), carpeta.Ruta("holdara.ini"));
    EXPECT_EQ(a.UsuarioRespaldo(), "KavRune");
    EXPECT_EQ(a.ClaveRespaldo(), "tolmeca");
    EXPECT_EQ(a.UsuarioEstadisticas(), "QL_ESTADISTICAS");
    EXPECT_EQ(a.ClaveEstadisticas(), "QL_ESTADISTICAS");
    // Folder values come back as absolute paths with a trailing slash.
    EXPECT_EQ(a.CarpetaDatos(), carpeta.Ruta("datos/"));
    EXPECT_EQ(a.ControladorSqlServer(), "FreeTDS");
    EXPECT_EQ(a.ControladorOracle(), "Oracle");
    EXPECT_EQ(a.ArchivoClave(), carpeta.Ruta("holdara.key"));
    // A key that is not in the file, and has no default, reads as an empty string.
    EXPECT_EQ(a.Valor("NoExiste"), "");
}

TEST_F(AjustesTest, ElArchivoCambiaLosValores) {
    // The file is written under an upper-case name, in a lower-case section, with CRLF line ends;
    // the test expects it to be found and read all the same.
    carpeta.Escribir("HOLDARA.INI",
                     "[holdara]\r\n"
                     "usuariorespaldo=admin\r\n"
                     "ClaveRespaldo=\r\n"           // an empty password is a value
                     "ControladorSqlServer=\r\n"    // an empty driver is not
                     "CarpetaDatos=bases\\empresa\r\n"
                     "ArchivoClave=/etc/holdara/clave\r\n"
                     "[Otra]\r\nControladorOracle=NoEsDeAqui\r\n");
    Ajustes a(carpeta.Ruta());
    EXPECT_EQ(a.UsuarioRespaldo(), "admin");
    EXPECT_EQ(a.ClaveRespaldo(), "");
    // The empty ControladorSqlServer falls back to its default, whereas the empty ClaveRespaldo
    // above is kept as an empty string.
    EXPECT_EQ(a.ControladorSqlServer(), "FreeTDS");
    // The backslash becomes a slash, and the relative path is joined to the folder with a trailing
    // slash added: bases\empresa gives <folder>/bases/empresa/.
    EXPECT_EQ(a.CarpetaDatos(), carpeta.Ruta("bases/empresa/"));
    EXPECT_EQ(a.ArchivoClave(), "/etc/holdara/clave");
    // ControladorOracle is set only under [Otra], so it keeps its default.
    EXPECT_EQ(a.ControladorOracle(), "Oracle");
    EXPECT_EQ(a.Valor("usuarioRESPALDO"), "admin");
}

TEST_F(AjustesTest, ServidoresPostgres) {
    carpeta.Escribir("holdara.ini",
                     "[Holdara]\r\nCarpetaDatos=datos\r\n"
                     "[Servidores]\r\n"
                     "pg01 = PostgreSQL\r\n"
                     "Otro.Pg=postgresql, 5433\r\n"
                     "sqlviejo=SqlServer\r\n"   // named but not PostgreSQL: stays SQL Server
                     "; comentado=PostgreSQL\r\n");
    Ajustes a(carpeta.Ruta());
    // Names are upper-cased and spaces around '=' and after the comma are trimmed. "postgresql,
    // 5433" matches without regard to case and gives port "5433"; a bare value gives an empty
    // port. Lines starting with ';' and non-PostgreSQL values are skipped.
    EXPECT_EQ(a.ServidoresPostgres(), (std::map<std::string, std::string>{{"PG01", ""}, {"OTRO.PG", "5433"}}));
    // A folder with no settings file gives no servers.
    EXPECT_TRUE(Ajustes(carpeta.Ruta("no/")).ServidoresPostgres().empty());
    // libpq unless the settings ask for psqlODBC.
    EXPECT_FALSE(a.PostgresPorOdbc());
    carpeta.Escribir("holdara.ini", "[Holdara]\r\nMotorPostgreSQL = odbc\r\n");
    EXPECT_TRUE(Ajustes(carpeta.Ruta()).PostgresPorOdbc());
}

TEST_F(AjustesTest, LaVariableDeEntornoNombraOtroArchivo) {
    carpeta.Escribir("holdara.ini", "[Holdara]\nUsuarioRespaldo=local\n");
    carpeta.Escribir("otro.ini", "[Holdara]\nUsuarioRespaldo=deOtro\n");
    pruebas::VariableTemporal v("HOLDARA_AJUSTES", carpeta.Ruta("otro.ini").c_str());
    Ajustes a(carpeta.Ruta());
    EXPECT_EQ(a.Archivo(), carpeta.Ruta("otro.ini"));
    EXPECT_EQ(a.UsuarioRespaldo(), "deOtro");
    // HOLDARA_AJUSTES only changes which file is read; relative folders still resolve against the
    // folder passed to the constructor.
    EXPECT_EQ(a.CarpetaDatos(), carpeta.Ruta("datos/"));  // still relative to the program folder
}

}  // namespace
