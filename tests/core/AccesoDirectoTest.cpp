// "Crear Acceso Directo": the Cronotas.desktop launcher in the user's desktop
// folder (found as the desktop environments find it), its Exec and Icon
// values, the replacement of an existing one, and a folder that cannot be
// written reported to the operator. HOME and XDG_CONFIG_HOME point into a
// temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "access/AccesoDirecto.h"
#include "access/ModeloAcceso.h"
#include "apoyo/CarpetaPrueba.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

using namespace holdara;
using pruebas::CarpetaPrueba;
using pruebas::VariableTemporal;

namespace {

class Lanzador : public ::testing::Test {
protected:
    Lanzador() {
        std::filesystem::create_directories(carpeta.Ruta("casa/.config"));
    }

    void UserDirs(const std::string& contenido) { carpeta.Escribir("casa/.config/user-dirs.dirs", contenido); }

    std::vector<std::string> Lineas(const std::string& archivo) {
        std::vector<std::string> lineas;
        std::string texto = carpeta.Leer(archivo);
        for (size_t desde = 0; desde < texto.size();) {
            size_t fin = texto.find('\n', desde);
            lineas.push_back(texto.substr(desde, fin - desde));
            desde = fin == std::string::npos ? texto.size() : fin + 1;
        }
        return lineas;
    }

    CarpetaPrueba carpeta;
    VariableTemporal home{"HOME", (carpeta.Ruta() + "casa").c_str()};
    VariableTemporal config{"XDG_CONFIG_HOME", nullptr};
    InterfazGuionada ui;
    // A program folder whose path needs quoting in Exec.
    Aplicacion app{ui, carpeta.Ruta("mi programa"), "holdara"};
};

TEST_F(Lanzador, ApuntaAlProgramaYSuIconoEnElEscritorioXdg) {
    UserDirs("# written by xdg-user-dirs-update\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
             "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");

    ASSERT_TRUE(AccesoDirecto::Crear(app));

    // The folder did not exist: it is made.
    const std::string archivo = "casa/Escritorio/Cronotas.desktop";
    ASSERT_TRUE(carpeta.Existe(archivo));
    EXPECT_EQ(Lineas(archivo), (std::vector<std::string>{
                                   "[Desktop Entry]",
                                   "Version=1.0",
                                   "Type=Application",
                                   "Name=Holdara",
                                   "Exec=\"" + carpeta.Ruta("mi programa/holdara") + "\"",
                                   "Icon=" + carpeta.Ruta("mi programa/holdara.png"),
                                   "Terminal=false",
                               }));
    struct stat st {};
    ASSERT_EQ(::stat(carpeta.Ruta(archivo).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Nothing else left in the folder (no temporary file).
    int entradas = 0;
    for (const auto& e : std::filesystem::directory_iterator(carpeta.Ruta("casa/Escritorio"))) {
        (void)e;
        ++entradas;
    }
    EXPECT_EQ(entradas, 1);
    EXPECT_TRUE(ui.Historial.empty());
}

TEST_F(Lanzador, CarpetaDelEscritorio) {
    const std::string casa = carpeta.Ruta() + "casa";
    struct Caso {
        const char* nombre;
        std::string userDirs;  // empty: no file
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"sin archivo", "", casa + "/Desktop"},
        {"relativa al hogar", "XDG_DESKTOP_DIR=\"$HOME/Escritorio/\"\n", casa + "/Escritorio"},
        {"absoluta, con blancos", "  XDG_DESKTOP_DIR = \"/srv/mi escritorio\"\n", "/srv/mi escritorio"},
        {"comillas escapadas", "XDG_DESKTOP_DIR=\"$HOME/Mi \\\"Escritorio\\\"\"\n", casa + "/Mi \"Escritorio\""},
        {"el hogar mismo", "XDG_DESKTOP_DIR=\"$HOME/\"\n", casa},
        {"relativa sin $HOME: no vale", "XDG_DESKTOP_DIR=\"Escritorio\"\n", casa + "/Desktop"},
        {"comentada", "#XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", casa + "/Desktop"},
        {"otra carpeta", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n", casa + "/Desktop"},
        {"la ultima manda", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", casa + "/B"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::filesystem::remove(carpeta.Ruta("casa/.config/user-dirs.dirs"));
        if (!c.userDirs.empty()) UserDirs(c.userDirs);
        EXPECT_EQ(AccesoDirecto::CarpetaEscritorio(), c.esperado);
    }

    // XDG_CONFIG_HOME moves the file; a relative value is ignored.
    UserDirs("XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");
    std::filesystem::create_directories(carpeta.Ruta("otra"));
    carpeta.Escribir("otra/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Otro\"\n");
    {
        VariableTemporal otra{"XDG_CONFIG_HOME", carpeta.Ruta("otra").c_str()};
        EXPECT_EQ(AccesoDirecto::CarpetaEscritorio(), casa + "/Otro");
    }
    {
        VariableTemporal relativa{"XDG_CONFIG_HOME", "otra"};
        EXPECT_EQ(AccesoDirecto::CarpetaEscritorio(), casa + "/Escritorio");
    }
}

TEST(CitarExec, ComoLoLeeUnEscritorio) {
    // Written value -> what a desktop reads back as the argument: the string
    // escapes are undone first, then the quoting.
    struct Caso {
        std::string ruta;
        std::string exec;
    };
    const std::vector<Caso> casos = {
        {"/opt/holdara/holdara", "/opt/holdara/holdara"},
        {"/opt/mi programa/holdara", "\"/opt/mi programa/holdara\""},
        {"/opt/a$b/x", R"("/opt/a\\$b/x")"},
        {"/opt/a\\b/x", R"("/opt/a\\\\b/x")"},
        {"/opt/a\"b/x", R"("/opt/a\\"b/x")"},
        {"/opt/a`b/x", R"("/opt/a\\`b/x")"},
        {"/opt/a'b;c/x", "\"/opt/a'b;c/x\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/100% y/x", "\"/opt/100%% y/x\""},
        {"/opt/a\nb/x", R"("/opt/a\nb/x")"},
    };
    for (const Caso& c : casos) EXPECT_EQ(AccesoDirecto::CitarExec(c.ruta), c.exec) << c.ruta;
    EXPECT_EQ(AccesoDirecto::EscaparValor(" /a\\b\t"), R"(\s/a\\b\t)");
}

TEST_F(Lanzador, UnLanzadorExistenteSeReemplaza) {
    std::filesystem::create_directories(carpeta.Ruta("casa/Desktop"));
    carpeta.Escribir("casa/Desktop/Cronotas.desktop", "[Desktop Entry]\nType=Application\nExec=/viejo\n");
    ::chmod(carpeta.Ruta("casa/Desktop/Cronotas.desktop").c_str(), 0400);

    ASSERT_TRUE(AccesoDirecto::Crear(app));

    auto lineas = Lineas("casa/Desktop/Cronotas.desktop");
    EXPECT_EQ(lineas.size(), 7u);
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(), "Exec=/viejo"), 0);
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(), "Exec=\"" + carpeta.Ruta("mi programa/holdara") + "\""), 1);
    struct stat st {};
    ASSERT_EQ(::stat(carpeta.Ruta("casa/Desktop/Cronotas.desktop").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(Lanzador, UnaCarpetaQueNoSePuedeEscribirSeInformaYElDialogoSigue) {
    // The desktop folder lies under a plain file: it can be neither made nor
    // written, whoever runs the test.
    carpeta.Escribir("archivo", "no soy una carpeta");
    const std::string escritorio = carpeta.Ruta("archivo/Escritorio");
    UserDirs("XDG_DESKTOP_DIR=\"" + escritorio + "\"\n");

    // Through the dialog's button, as ModGlobal prepares every access dialog.
    Utilidades util{ui, carpeta.Ruta("holdara.key")};
    ModGlobal global(app);
    ModeloAcceso modelo(app, util);
    ASSERT_TRUE(global.AlPrepararAcceso);
    global.AlPrepararAcceso(modelo);
    modelo.TxtDbName = "SUCURSAL1";
    modelo.CmdLineaComando_Click();

    auto mensajes = ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_NE(mensajes[0].Texto.find("No se pudo crear el acceso directo"), std::string::npos);
    EXPECT_NE(mensajes[0].Texto.find(escritorio), std::string::npos) << mensajes[0].Texto;
    EXPECT_EQ(mensajes[0].Estilo, Estilo::Exclamacion);
    EXPECT_EQ(mensajes[0].Titulo, "AVISO AL OPERADOR");
    // The dialog is as it was, and can go on.
    EXPECT_EQ(modelo.TxtDbName, "SUCURSAL1");
    EXPECT_FALSE(modelo.Aceptar);
    EXPECT_FALSE(carpeta.Existe("archivo/Escritorio"));

    // Once the folder can be written, the same button works.
    UserDirs("XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");
    modelo.CmdLineaComando_Click();
    EXPECT_EQ(ui.Mensajes().size(), 1u);
    EXPECT_TRUE(carpeta.Existe("casa/Escritorio/Cronotas.desktop"));
}

}  // namespace
