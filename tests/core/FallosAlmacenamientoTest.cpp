// Storage faults reach the operator with their cause in plain words, nothing
// crashes or hangs, and what was stored before is still there after: a full
// disk during "Aplicar" and during a script, a database another program keeps
// locked past the command time-out, a file that is not a database, and the
// program on a read-only database and program folder (run by a user the files
// refuse, also when the tests run as root). The program folder's own files on
// a full disk are in the tests of each file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoDemoPrueba.h"
#include "apoyo/LimiteArchivos.h"
#include "apoyo/ProgramaHijoPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/sqlite/ExtensionSqlite.h"
#include "db/sqlite/MotorSqlite.h"
#include "lookup/DefinicionConsulta.h"
#include "lookup/Lib_ClsCons3.h"
#include "startup/ControlAcceso.h"
#include "startup/InicioSistema.h"
#include "ui/InterfazUsuario.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

class FallosAlmacenamiento : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        if (!GetParam().Sqlite) GTEST_SKIP() << "faults of an SQLite file (disk, locks, permissions of the folder)";
    }
    // The database cannot grow any more: its size is its limit, and a table
    // of its own filled the last free space.
    static void Llenar(Connection& cnn) {
        cnn.EjecutarEnMotor("PRAGMA max_page_count = 1");
        for (int i = 0; i < 100000; ++i) {
            try {
                cnn.Execute("INSERT INTO RELLENO VALUES ('" + std::string(1000, 'x') + "')");
            } catch (const ErrorEjecucion& e) {
                EXPECT_NE(e.Registro.Descripcion.find(MotorSqlite::TextoLlena), std::string::npos)
                    << e.Registro.Descripcion;
                return;
            }
        }
        FAIL() << "the database never filled up";
    }
    size_t Filas(const std::string& tabla) { return std::stoul(grupo.Columna("SELECT COUNT(*) FROM " + tabla)[0]); }

    GrupoDemoPrueba grupo;
};

TEST_P(FallosAlmacenamiento, DiscoLlenoDuranteAplicar) {
    // Tables with long names, all in the group Tablas: choice B's table list
    // is bigger than a page, so its key cannot be written on a full disk.
    std::string sql = "CREATE TABLE RELLENO (x TEXT);";
    for (int i = 0; i < 150; ++i) sql += "CREATE TABLE TA_RELLENO_DE_NOMBRE_LARGO_PARA_LLENAR_" + std::to_string(i) + " (x INT);";
    grupo.Ejecutar(sql);
    for (int respuesta : {Respuesta::Abortar, Respuesta::Reintentar}) {
        SCOPED_TRACE(respuesta);
        ProgramaEnGrupo p(grupo, GetParam());
        ASSERT_TRUE(p.Aplicar('A'));
        const std::string antes = grupo.Claves();
        Connection& cnn = p.global.DB().gCnn();
        Llenar(cnn);
        const size_t relleno = Filas("RELLENO");
        p.ui.RespuestasMsgBox = {respuesta};
        p.ui.AlMostrarMensaje = [&](const InterfazGuionada::Mostrado& m) {
            // Retrying after the operator made room.
            if (respuesta == Respuesta::Reintentar && m.Texto.find(MotorSqlite::TextoLlena) != std::string::npos)
                cnn.EjecutarEnMotor("PRAGMA max_page_count = 1073741823");
        };
        EXPECT_EQ(p.Aplicar('B'), respuesta == Respuesta::Reintentar);
        EXPECT_EQ(p.Mostrados("No se pudo grabar la clave GRP_Tablas en la configuración: " +
                              std::string(MotorSqlite::TextoLlena)),
                  1);
        if (respuesta == Respuesta::Abortar) {
            EXPECT_EQ(grupo.Claves(), antes);
        } else {
            const std::string despues = grupo.Claves();
            EXPECT_NE(despues.find("GRP_DESHABILITADO=1|"), std::string::npos) << despues;
            EXPECT_NE(despues.find("TA_RELLENO_DE_NOMBRE_LARGO_PARA_LLENAR_149|"), std::string::npos);
        }
        EXPECT_EQ(Filas("RELLENO"), relleno);
        EXPECT_EQ(cnn.NivelTransaccion(), 0);
        cnn.EjecutarEnMotor("PRAGMA max_page_count = 1073741823");
        cnn.Execute("DELETE FROM RELLENO");
    }
}

TEST_P(FallosAlmacenamiento, DiscoLlenoDuranteUnGuion) {
    grupo.Ejecutar("CREATE TABLE RELLENO (x TEXT);");
    ProgramaEnGrupo p(grupo, GetParam());
    Llenar(p.global.DB().gCnn());
    const size_t relleno = Filas("RELLENO"), menu = Filas("TA_MENU");
    bool hubo = false;
    int32_t nro = 0;
    std::string ejecutada, mensaje;
    ControlAcceso(p.global).GActualizarDatoScript(
        {"INSERT INTO TA_MENU (Clave, Nombre) VALUES ('X1', 'uno')",
         "INSERT INTO RELLENO VALUES ('" + std::string(5000, 'y') + "')"},
        hubo, nro, false, false, ejecutada, mensaje, true);
    EXPECT_TRUE(hubo);
    EXPECT_EQ(nro, 1105);
    ASSERT_EQ(p.ui.Mensajes().size(), 1u);
    EXPECT_EQ(p.ui.Mensajes()[0].Titulo, "Aviso al Operador!");
    EXPECT_NE(p.ui.Mensajes()[0].Texto.find("1105 : " + std::string(MotorSqlite::TextoLlena)), std::string::npos)
        << p.ui.Mensajes()[0].Texto;
    // The script is undone whole; what was there stays.
    EXPECT_EQ(Filas("TA_MENU"), menu);
    EXPECT_EQ(Filas("RELLENO"), relleno);
    EXPECT_EQ(p.global.DB().gCnn().NivelTransaccion(), 0);
}

TEST_P(FallosAlmacenamiento, BaseBloqueadaPorOtroProgramaMasQueLaEspera) {
    for (int respuesta : {Respuesta::Abortar, Respuesta::Reintentar}) {
        SCOPED_TRACE(respuesta);
        ProgramaEnGrupo p(grupo, GetParam());
        ASSERT_TRUE(p.Aplicar('A'));
        const std::string antes = grupo.Claves();
        p.global.DB().gCnn().CommandTimeout(1);
        ProgramaHijoPrueba bloqueo({"bloquear", grupo.Carpeta(), GetParam().Nombre, "DEMO_NORTE", "60"},
                                   grupo.Salida("bloqueo"));
        ASSERT_TRUE(bloqueo.EsperarTexto("bloqueada")) << bloqueo.Salida();
        p.ui.RespuestasMsgBox = {respuesta};
        // The other program lets go before the operator retries.
        p.ui.AlMostrarMensaje = [&](const InterfazGuionada::Mostrado&) { bloqueo.Matar(); };
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_EQ(p.Aplicar('B'), respuesta == Respuesta::Reintentar);
        // The wait is the command time-out, not the other program's hold.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
        EXPECT_EQ(p.Mostrados(MotorSqlite::TextoBloqueada), 1);
        if (respuesta == Respuesta::Abortar) EXPECT_EQ(grupo.Claves(), antes);
        else EXPECT_NE(grupo.Claves().find("GRP_DESHABILITADO=1|"), std::string::npos);
    }
}

TEST_P(FallosAlmacenamiento, UnArchivoQueNoEsUnaBaseSeInformaYQuedaComoEstaba) {
    std::string basura;
    for (int i = 0; i < 200; ++i) basura += "esto no es una base de datos, es un texto cualquiera\r\n";
    grupo.carpeta.Escribir("datos/DEMO_NORTE.db", basura);
    InterfazPrueba ui;
    ui.RespuestasMsgBox = {Respuesta::No};  // do not try again
    Aplicacion app(ui, grupo.Carpeta(), "holdara", LineaDemoNorte);
    ModGlobal global(app);
    std::string cadena = GetParam().Cadena(grupo.Carpeta() + "datos", "DEMO_NORTE");
    EXPECT_THROW(InicioSistema(global).Ejecutar(false, "", cadena, 3), ProgramaTerminado);
    ASSERT_EQ(ui.Mensajes().size(), 1u);
    EXPECT_EQ(ui.Mensajes()[0].Titulo, " Error de Conexion a Base de Datos");
    EXPECT_NE(ui.Mensajes()[0].Texto.find("file is not a database"), std::string::npos) << ui.Mensajes()[0].Texto;
    EXPECT_EQ(grupo.carpeta.Leer("datos/DEMO_NORTE.db"), basura);
}

// Whether a user who is neither owner nor group can read the file: every
// folder on its path open to others, and the file readable by them.
bool AlcanzablePorOtros(const std::filesystem::path& archivo) {
    struct stat st {};
    if (::stat(archivo.c_str(), &st) != 0 || !(st.st_mode & S_IROTH)) return false;
    for (auto carpeta = archivo.parent_path(); !carpeta.empty(); carpeta = carpeta.parent_path()) {
        if (::stat(carpeta.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (carpeta == carpeta.root_path()) break;
    }
    return true;
}

TEST_P(FallosAlmacenamiento, ProgramaEnCarpetaYBaseDeSoloLectura) {
    // The program run by a user the files refuse: when the tests run as root
    // (which file modes do not stop) the helper runs as nobody.
    std::string a, b;
    grupo.Referencias(GetParam(), a, b);
    std::filesystem::copy_file(grupo.Archivo("DEMO_SUR"), grupo.Archivo("DEMO_NUEVA"));
    std::filesystem::remove(grupo.carpeta.Ruta("consultas.qlr"));
    const std::string antes = grupo.carpeta.Leer("datos/DEMO_NORTE.db");
    const std::string bases = grupo.carpeta.Leer("BASES.TXT");
    if (::geteuid() == 0 && ::chown(grupo.carpeta.Ruta("holdara.key").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot hand the key file to nobody";
    // The ODBC driver loads the collations' extension after the helper has
    // become nobody: a build in a folder closed to other users cannot serve.
    if (::geteuid() == 0 && GetParam().Nombre != "Nativa" && !AlcanzablePorOtros(ExtensionSqlite::Ruta()))
        GTEST_SKIP() << ExtensionSqlite::Ruta() << " cannot be read by nobody (a folder on its path is closed)";
    for (const char* ruta : {"", "datos"}) ::chmod(grupo.carpeta.Ruta(ruta).c_str(), 0555);
    for (const char* ruta : {"datos/DEMO_NORTE.db", "datos/DEMO_NUEVA.db", "datos/QL_ESTADISTICAS.db", "BASES.TXT"})
        ::chmod(grupo.carpeta.Ruta(ruta).c_str(), 0444);

    // The start cannot write the lookup definitions (told, then it goes on with
    // 5) nor log the start (told); "Aplicar" cannot begin (told, 3 ends it).
    ProgramaHijoPrueba aplicar({"aplicar", grupo.Carpeta(), GetParam().Nombre, "B", "--respuestas", "5,1,3",
                                "--sin-privilegios"},
                               grupo.Salida("aplicar"));
    int estado = aplicar.Esperar();
    if (estado == 2) GTEST_SKIP() << aplicar.Salida();
    EXPECT_EQ(estado, 1) << aplicar.Salida();
    auto mensajes = aplicar.Mensajes();
    ASSERT_EQ(mensajes.size(), 3u) << aplicar.Salida();
    EXPECT_NE(mensajes[0].find("consultas.qlr: Permission denied"), std::string::npos) << mensajes[0];
    EXPECT_EQ(mensajes[1].rfind("Aviso al Operador!|", 0), 0u) << mensajes[1];
    EXPECT_NE(mensajes[1].find(MotorSqlite::TextoSoloLectura), std::string::npos) << mensajes[1];
    EXPECT_NE(mensajes[2].find(MotorSqlite::TextoSoloLectura), std::string::npos) << mensajes[2];

    // "Registrar" cannot append to BASES.TXT: told, with the file and the cause.
    ProgramaHijoPrueba registrar({"registrar", grupo.Carpeta(), GetParam().Nombre, "DEMO_NUEVA", "--respuestas",
                                  "5,1,1", "--sin-privilegios"},
                                 grupo.Salida("registrar"));
    EXPECT_EQ(registrar.Esperar(), 0) << registrar.Salida();
    mensajes = registrar.Mensajes();
    ASSERT_EQ(mensajes.size(), 3u) << registrar.Salida();
    EXPECT_NE(mensajes[2].find("BASES.TXT: Permission denied"), std::string::npos) << mensajes[2];

    EXPECT_EQ(grupo.carpeta.Leer("datos/DEMO_NORTE.db"), antes);
    EXPECT_EQ(grupo.carpeta.Leer("BASES.TXT"), bases);
    EXPECT_FALSE(grupo.carpeta.Existe("consultas.qlr"));
    EXPECT_EQ(grupo.Claves(), b);
}

INSTANTIATE_TEST_SUITE_P(Motores, FallosAlmacenamiento, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

// --- the lookup definitions written at the start ---

// The dialog's log goes to a folder of the test's own.
struct RegistroAparte {
    CarpetaPrueba carpeta;
    VariableTemporal temp{"temp", "x"}, tmp{"tmp", carpeta.Ruta().c_str()};
};

TEST(DefinicionesDeConsulta, SinPoderEscribirlasSeInformaYElArranqueSigue) {
    RegistroAparte registro;
    GrupoDemoPrueba grupo;
    std::filesystem::remove(grupo.carpeta.Ruta("consultas.qlr"));
    std::filesystem::create_directory(grupo.carpeta.Ruta("consultas.qlr"));
    const size_t accesos = grupo.Columna("SELECT Id FROM Control_Acceso").size();
    ProgramaEnGrupo p(grupo, FormasDeConexion().front());  // the dialog is answered 1: go on
    ASSERT_EQ(p.ui.Mensajes().size(), 1u);
    EXPECT_EQ(p.ui.Mensajes()[0].Titulo, "holdara - DefinirConsultas Aviso al operador!!! - 2 ");
    EXPECT_NE(p.ui.Mensajes()[0].Texto.find("consultas.qlr: Is a directory"), std::string::npos)
        << p.ui.Mensajes()[0].Texto;
    // The rest of the start ran: the configuration and the access log.
    EXPECT_EQ(p.global.gTablaConfiguracion, "ta_configuracion");
    EXPECT_EQ(grupo.Columna("SELECT Id FROM Control_Acceso").size(), accesos + 1);
    EXPECT_TRUE(p.global.DB().gOpenFlag);
}

TEST(DefinicionesDeConsulta, UnDiscoLlenoNoDejaUnArchivoAMedias) {
    RegistroAparte registro;
    CarpetaPrueba carpeta;
    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    for (int respuesta : {Respuesta::Ignorar, Respuesta::Reintentar}) {
        SCOPED_TRACE(respuesta);
        std::optional<LimiteArchivos> lleno;
        lleno.emplace(5000);  // less than the eleven records
        ui.RespuestasMsgBox = {respuesta};
        ui.AlMostrarMensaje = [&](const InterfazGuionada::Mostrado&) { lleno.reset(); };  // room made
        PrepararConsultas(global, carpeta.Ruta());
        lleno.reset();
        EXPECT_NE(ui.Mensajes().back().Texto.find("consultas.qlr: File too large"), std::string::npos)
            << ui.Mensajes().back().Texto;
        std::vector<std::string> archivos;
        for (const auto& e : std::filesystem::directory_iterator(carpeta.Ruta())) archivos.push_back(e.path().filename());
        if (respuesta == Respuesta::Ignorar) {
            // No file with part of the records (the next start writes them all), no leftovers.
            EXPECT_TRUE(archivos.empty()) << archivos.front();
        } else {
            EXPECT_EQ(archivos, std::vector<std::string>{"consultas.qlr"});
            EXPECT_EQ(ArchivoConsultas::Leer(carpeta.Ruta("consultas.qlr")).size(), DefinicionesEstandar().size());
        }
    }
}

}  // namespace
