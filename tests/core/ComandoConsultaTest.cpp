// holdara --consulta: its options, and a whole run on a demo company through
// the normal start-up with the operator scripted: what is printed and the
// exit status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/DB_Dll.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "lookup/ComandoConsulta.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"

// Declared here so posix_spawn below can pass it on: the spawned program runs with the same
// environment as the test process.
extern char** environ;

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// The connection line every run gets through --parametros. It names the demo database the fixture
// creates under datos/ and logs in as the company's own user, who is not an administrator; the
// confidentiality cases depend on that.
const std::string kParametros = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=x; @Caja=1;";

// Only parsing is checked here. A valid case must give options and leave the error empty, and an
// invalid one must give nothing and say why. Exactly one of --tabla and --sentencia is required, a
// table must be a bare name (even one that merely begins with SELECT is refused), and a statement
// must be a SELECT.
TEST(ComandoConsultaOpciones, LecturaYMalUso) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> args;
        bool valido;
    };
    const std::vector<Caso> casos = {
        {"tabla sola", {"--consulta", "--tabla", "VT_CLIENTES"}, true},
        {"sentencia con todo",
         {"--consulta", "--sentencia", "SELECT CODIGO FROM MA_CUENTAS", "--devolver", "CODIGO", "--devolver", "X",
          "--clave", "C1", "--where", "TIPO='C'", "--campo", "CODIGO", "--marcas", "--parametros", kParametros},
         true},
        {"ni tabla ni sentencia", {"--consulta", "--clave", "x"}, false},
        {"tabla y sentencia", {"--consulta", "--tabla", "A", "--sentencia", "SELECT 1"}, false},
        {"tabla que no es un nombre", {"--consulta", "--tabla", "MA_CUENTAS; DROP TABLE X"}, false},
        {"tabla que parece sentencia", {"--consulta", "--tabla", "SELECTOS"}, false},
        {"sentencia sin SELECT", {"--consulta", "--sentencia", "DELETE FROM MA_CUENTAS"}, false},
        {"opcion sin valor", {"--consulta", "--tabla", "A", "--devolver"}, false},
        {"opcion desconocida", {"--consulta", "--tabla", "A", "--otra"}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string error;
        auto o = ComandoConsulta::Leer(c.args, error);
        EXPECT_EQ(o.has_value(), c.valido) << error;
        EXPECT_EQ(error.empty(), c.valido);
    }
    // The fully loaded case is read again to see each option land in its own field: repeated
    // --devolver values pile up in the order given, --marcas takes no value, and the --parametros
    // line is kept exactly as written.
    std::string error;
    auto o = ComandoConsulta::Leer(casos[1].args, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Consulta, "SELECT CODIGO FROM MA_CUENTAS");
    EXPECT_EQ(o->Devolver, (std::vector<std::string>{"CODIGO", "X"}));
    EXPECT_EQ(o->Clave, "C1");
    EXPECT_EQ(o->Where, "TIPO='C'");
    EXPECT_EQ(o->Campo, "CODIGO");
    EXPECT_TRUE(o->Marcas);
    EXPECT_EQ(o->Parametros, kParametros);
}

class ComandoConsultaTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the order matters. The folder comes before app,
    // which needs its path; selector wraps guion; app is built on selector, and global on app. The
    // body then writes a fresh demo company database under datos/.
    ComandoConsultaTest() : selector(guion), app(selector, carpeta.Ruta()), global(app) {
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        EsquemaEmpresa::CrearBase(carpeta.Ruta("datos/DEMO_NORTE.db"),
                                  std::string(EsquemaEmpresa::SqlEmpresa()) + EsquemaEmpresa::SqlDemo(1, "DEMO_NORTE"));
    }
    // Turns the test's options into a full command line, with --consulta first and the shared
    // --parametros last. The arguments are expected to parse. The run's exit code is returned, the
    // chosen values land in salida and any message in errores.
    int Ejecutar(std::vector<std::string> args) {
        args.insert(args.begin(), "--consulta");
        args.push_back("--parametros");
        args.push_back(kParametros);
        std::string error;
        auto o = ComandoConsulta::Leer(args, error);
        EXPECT_TRUE(o) << error;
        return ComandoConsulta::Ejecutar(global, *o, salida, errores);
    }

    CarpetaPrueba carpeta;
    // HOLDARA_AJUSTES has no value while the fixture lives, so settings from the machine running
    // the tests cannot reach the start-up.
    VariableTemporal sinAjustes{"HOLDARA_AJUSTES", nullptr};
    // The scripted UI. Each queued action runs when a lookup window opens, and Historial records
    // every window and message shown.
    InterfazGuionada guion;
    InterfazSelector selector;
    Aplicacion app;
    ModGlobal global;
    std::ostringstream salida, errores;
};

TEST_F(ComandoConsultaTest, AceptadaImprimeLasColumnasPedidas) {
    // Filters by "dist" in the first search box and accepts the row that is left.
    guion.AccionesConsulta.push_back([](Lib_FrmCons3& f) {
        f.CambioCaja(0, "dist");
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(Ejecutar({"--tabla", "VT_CLIENTES", "--devolver", "CODIGO", "--devolver", "RAZON_SOCIAL"}),
              ComandoConsulta::Aceptada);
    // Each --devolver column of the accepted row is printed on its own line, in the order the
    // options were given.
    EXPECT_EQ(salida.str(), "C1002\nDistribuidora del Litoral S.A.\n");
    // The start-up wrote the definitions next to the program.
    EXPECT_TRUE(carpeta.Existe("consultas.qlr"));
}

TEST_F(ComandoConsultaTest, F5YAceptarImprimeLaFilaQueQueda) {
    // The same filter, but the text is placed in the box and F5 pressed on it before accepting;
    // the row that remains is the one printed.
    guion.AccionesConsulta.push_back([](Lib_FrmCons3& f) {
        f.FocoCaja(0);
        f.FijarTextoCaja(0, "dist");
        f.TeclaCaja(0, Tecla::F5, 0);
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(Ejecutar({"--tabla", "VT_CLIENTES", "--devolver", "CODIGO"}), ComandoConsulta::Aceptada);
    EXPECT_EQ(salida.str(), "C1002\n");
}

TEST_F(ComandoConsultaTest, SinColumnasDevuelveLaPrimera) {
    // With no --devolver, the value of the row's first column is printed, here the article
    // description found through the second box.
    guion.AccionesConsulta.push_back([](Lib_FrmCons3& f) {
        f.CambioCaja(1, "dest");
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(Ejecutar({"--tabla", "V_MA_ARTICULOS"}), ComandoConsulta::Aceptada);
    EXPECT_EQ(salida.str(), "Destornillador Phillips PH2\n");
}

TEST_F(ComandoConsultaTest, MarcasConClaveYCondicion) {
    std::string sentencia;
    guion.AccionesConsulta.push_back([&](Lib_FrmCons3& f) {
        // The statement the window actually runs is captured, so the rewriting of the table name
        // and of --where can be checked.
        sentencia = f.sql;
        // Every row is marked; with --marcas each marked row gives one printed line.
        for (size_t p = 0; p < f.NumFilas(); ++p) f.Marcar(p, true);
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(Ejecutar({"--sentencia", "SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS", "--where",
                        "LEN(IdFamilia) = 2", "--marcas", "--devolver", "Descripcion"}),
              ComandoConsulta::Aceptada);
    // The company's user is not an administrator: the families come from their confidential view.
    EXPECT_EQ(sentencia, "SELECT IdFamilia, Descripcion FROM SS_V_TA_FAMILIAS WHERE  (LEN(IdFamilia) = 2)  ");
    // The condition keeps only two-character family ids, so the two marked rows print 01 and 02.
    EXPECT_EQ(salida.str(), "01\n02\n");
}

// The marker that asks for the real table behind a confidential view is
// refused to a user who is not an administrator, before any window, in every
// option that reaches the statement; an administrator may use it.
TEST_F(ComandoConsultaTest, MarcaDeTablaRealSoloParaAdministradores) {
    // The marker is tried in several letter cases and in every option that ends up in the
    // statement: --tabla, --sentencia, --where and --campo.
    const std::vector<std::vector<std::string>> casos = {
        {"--tabla", "@Admin_MA_CUENTAS"},
        {"--tabla", "@ADMIN_MA_CUENTAS"},
        {"--sentencia", "SELECT CODIGO FROM @admin_MA_CUENTAS"},
        {"--tabla", "VT_CLIENTES", "--where", "CODIGO IN (SELECT CODIGO FROM @Admin_MA_CUENTAS )"},
        {"--tabla", "VT_CLIENTES", "--campo", "(SELECT MAX(CUIT) FROM @Admin_MA_CUENTAS )"},
    };
    for (const auto& c : casos) {
        // The trace names the first option's value and, when the case has a second option, that
        // option's value too.
        SCOPED_TRACE(c[1] + (c.size() > 2 ? " " + c[3] : ""));
        // Output, errors and window history are cleared, because all the cases share one fixture.
        salida.str("");
        errores.str("");
        guion.Historial.clear();
        EXPECT_EQ(Ejecutar(c), ComandoConsulta::MalUso);
        EXPECT_EQ(salida.str(), "");
        EXPECT_NE(errores.str().find("@Admin_"), std::string::npos) << errores.str();
        // The refusal is a single line: its only newline is the last character.
        EXPECT_EQ(errores.str().find('\n'), errores.str().size() - 1) << errores.str();
        // A refused case never opens a lookup window.
        for (const auto& m : guion.Historial) EXPECT_NE(m.Clase, InterfazGuionada::Tipo::Consulta);
    }
}

TEST_F(ComandoConsultaTest, ElAdministradorPuedePedirLaTablaReal) {
    std::string sentencia;
    guion.AccionesConsulta.push_back([&](Lib_FrmCons3& f) {
        sentencia = f.sql;
        f.CambioCaja(0, "C1002");
        f.cmdAceptar_Click();
    });
    // The login is ADMIN instead of the company user, so the marker is accepted.
    std::vector<std::string> args = {"--consulta", "--sentencia", "SELECT CODIGO, RAZON_SOCIAL FROM @Admin_MA_CUENTAS ",
                                     "--parametros", "@Server=(local); @DbName=DEMO_NORTE; @Usuario=ADMIN; @Password=x;"};
    std::string error;
    auto o = ComandoConsulta::Leer(args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(ComandoConsulta::Ejecutar(global, *o, salida, errores), ComandoConsulta::Aceptada);
    // For an administrator the marker is simply stripped and the real table is read; no view is
    // put in its place.
    EXPECT_EQ(sentencia, "SELECT CODIGO, RAZON_SOCIAL FROM MA_CUENTAS  ");
    EXPECT_EQ(salida.str(), "C1002\n");
    EXPECT_EQ(errores.str(), "");
}

// A user who is not an administrator, confidentiality on: whatever option
// carries the name and however it is spelled, the lookup reads the
// confidential view; an option the reader cannot read is refused as a misuse
// before any window.
TEST_F(ComandoConsultaTest, VistasConfidencialesEnCadaOpcion) {
    // Adds two ledger rows, the second with 1 in its last column, and turns confidentiality on.
    // The cases expect only number 1, so the view the lookup reads leaves row 2 out.
    CrearBaseSqlite(carpeta.Ruta("datos/DEMO_NORTE.db"),
                    "INSERT INTO MV_ASIENTOS VALUES (1, '2024-01-02', 'C1001', 10, 0, 0), "
                    "(2, '2024-01-03', 'C1002', 0, 10, 1);"
                    "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('SS_CONFIDENCIALIDAD', 'SI')");
    // Two worked cases. In "condicion" no row is expected: 2 is the hidden row, so the subquery
    // over the view does not contain it. In "campo", MAX over the view is 1.
    struct Caso {
        const char* nombre;
        std::vector<std::string> args;
        std::vector<std::string> numeros;  // the first column of the rows shown
        const char* error;                 // said on standard error, a misuse; nullptr: none
    } casos[] = {
        {"tablaEntreCorchetes", {"--tabla", "[MV_ASIENTOS]", "--campo", "NUMERO"}, {"1"}, nullptr},
        {"tablaConPropietario", {"--tabla", "dbo.MV_ASIENTOS", "--campo", "NUMERO"}, {"1"}, nullptr},
        {"sentenciaQueTerminaEnLaTabla", {"--sentencia", "SELECT NUMERO FROM MV_ASIENTOS"}, {"1"}, nullptr},
        {"sentenciaConTabuladorYSalto", {"--sentencia", "SELECT NUMERO FROM\tmv_asientos\nWHERE NUMERO > 0"}, {"1"},
         nullptr},
        {"condicion", {"--sentencia", "SELECT NUMERO FROM SS_MV_ASIENTOS", "--where",
                       "2 IN (SELECT NUMERO FROM MV_ASIENTOS)"}, {}, nullptr},
        {"campo", {"--sentencia", "SELECT NUMERO FROM SS_MV_ASIENTOS", "--campo",
                   "(SELECT MAX(NUMERO) FROM MV_ASIENTOS)"}, {"1"}, nullptr},
        {"sentenciaIlegible", {"--sentencia", "SELECT NUMERO FROM MV_ASIENTOS WHERE"}, {},
         "No se pudo leer --sentencia"},
        {"condicionIlegible", {"--sentencia", "SELECT NUMERO FROM SS_MV_ASIENTOS", "--where", "1 = 1) OR (SELECT"}, {},
         "No se pudo leer --where"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        salida.str("");
        errores.str("");
        guion.Historial.clear();
        std::vector<std::string> numeros;
        std::string sentencia;
        // Each case queues its own action. It finds the NUMERO column by its title, collects that
        // column from every row shown and cancels, so a case that is not refused ends as
        // Cancelada.
        guion.AccionesConsulta.push_back([&](Lib_FrmCons3& f) {
            sentencia = f.sql;
            // If no column is titled NUMERO, column 0 is read.
            size_t columna = 0;
            for (size_t i = 0; i < f.NumColumnas(); ++i)
                if (f.Columnas()[i].Titulo == "NUMERO") columna = i;
            for (size_t p = 0; p < f.NumFilas(); ++p) numeros.emplace_back(f.Texto(p, columna));
            f.cmdCancelar_Click();
        });
        // A queued answer in case a message box appears; the checks below expect none to.
        guion.RespuestasMsgBox = {Respuesta::Cancelar};
        EXPECT_EQ(Ejecutar(c.args), c.error ? ComandoConsulta::MalUso : ComandoConsulta::Cancelada);
        // Cleared because a refused case never opens the window and would otherwise leave its
        // action queued for the next case.
        guion.AccionesConsulta.clear();
        EXPECT_EQ(numeros, c.numeros) << sentencia;
        // An expected error must be the first thing on standard error.
        EXPECT_EQ(errores.str().find(c.error ? c.error : "\x01"), c.error ? 0 : std::string::npos) << errores.str();
        // No error dialog, and with a misuse no window at all.
        for (const auto& m : guion.Historial) {
            EXPECT_NE(m.Clase, InterfazGuionada::Tipo::Mensaje) << m.Texto;
            if (c.error) {
                EXPECT_NE(m.Clase, InterfazGuionada::Tipo::Consulta);
            }
        }
    }
}

TEST_F(ComandoConsultaTest, CanceladaNoImprimeNada) {
    // Cancelling the window prints nothing and gives Cancelada.
    guion.AccionesConsulta.push_back([](Lib_FrmCons3& f) { f.cmdCancelar_Click(); });
    EXPECT_EQ(Ejecutar({"--tabla", "VT_PROVEEDORES"}), ComandoConsulta::Cancelada);
    EXPECT_EQ(salida.str(), "");
}

// The program itself, when it was built next to this test: a misuse is
// refused before any window, with the usage on standard error.
TEST(ComandoConsultaPrograma, MalUsoTerminaConDos) {
    char propio[4096];
    // readlink adds no terminator, hence the size minus one and the explicit '\0' below.
    ssize_t n = ::readlink("/proc/self/exe", propio, sizeof propio - 1);
    ASSERT_GT(n, 0);
    propio[n] = '\0';
    // The program is looked for in the same folder as the test binary.
    const std::string programa = std::filesystem::path(propio).parent_path() / "holdara";
    if (::access(programa.c_str(), X_OK) != 0) GTEST_SKIP() << "holdara not built here";
    CarpetaPrueba carpeta;
    const std::string errores = carpeta.Ruta("errores.txt");
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The child's standard error (descriptor 2) goes to a file in the temporary folder, so the
    // usage text can be read once it has exited.
    posix_spawn_file_actions_addopen(&acciones, 2, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both --tabla and --sentencia are given: the same misuse the parser refuses in
    // LecturaYMalUso.
    std::vector<std::string> args = {programa, "--consulta", "--tabla", "VT_CLIENTES", "--sentencia", "SELECT 1"};
    std::vector<char*> argv;
    // posix_spawn takes a null-terminated array of non-const char*, so the array points into the
    // strings in args, which must outlive the call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&acciones);
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    // The status means something only if the child exited normally rather than by a signal.
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), ComandoConsulta::MalUso);
    EXPECT_NE(carpeta.Leer("errores.txt").find("Uso: holdara --consulta"), std::string::npos);
}

}  // namespace
