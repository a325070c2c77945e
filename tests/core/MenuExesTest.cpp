// Starting another program of the suite with the session on its command line.
// The started programs are small shell scripts written by the test, each
// recording its arguments, one per line, in a file next to it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "lookup/MenuExes.h"
#include "startup/DatosConexion.h"
#include "startup/ParametrosSesion.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// Gives each test a session with a server, database, user, password, logged-in user and Caja. The
// expected command line in Linea is built from these values.
class MenuExesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "clave secreta";
        s.global.Sesion.gUsuarioLogeado = "ana";
        s.global.Sesion.gCaja = "3";
    }

    // A program that writes its arguments (after its own name) to <ruta>.args.
    void Programa(const std::string& ruta) {
        // printf writes each argument on a line of its own to "$0.tmp", then mv renames it to
        // "$0.args". The .args file therefore appears only once it is complete, which is what
        // Argumentos waits for.
        std::string guion = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
        FILE* f = std::fopen(ruta.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(guion.c_str(), f);
        std::fclose(f);
        ::chmod(ruta.c_str(), 0755);
    }

    // The arguments the program received, waiting for it to write them.
    std::vector<std::string> Argumentos(const std::string& ruta) {
        const std::string archivo = ruta + ".args";
        // Polls every 10 ms up to 500 times, about five seconds. If the file never appears, the
        // empty result makes the test's comparison fail.
        for (int i = 0; i < 500 && ::access(archivo.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> r;
        FILE* f = std::fopen(archivo.c_str(), "r");
        if (!f) return r;
        char linea[4096];
        // Reads lines of up to 4095 characters, dropping the trailing newline that printf added.
        while (std::fgets(linea, sizeof linea, f)) {
            std::string l = linea;
            if (!l.empty() && l.back() == '\n') l.pop_back();
            r.push_back(l);
        }
        std::fclose(f);
        return r;
    }

    static std::string Linea(const std::string& parametro) {
        // The one argument the program should get: the session keys in the form ParametrosSesion
        // reads back, with the caller's parameter as @ParametroAdicional.
        return "; @server=(local); @dbname=EMPRESA; @usuario=ana; @Password=clave secreta; @ParametroAdicional=" +
               parametro + "; mido@ ; @UsuarioLogeado = ana; @Caja=3;";
    }

    SesionPrueba s;
};

TEST_F(MenuExesTest, ProgramaDeLaCarpetaConLaSesion) {
    Programa(s.carpeta.Ruta("EDCLI"));
    std::string parametro = "1";
    int32_t resultado = 0;
    MenuExes(s.global, "SHELL:EDCLI", parametro, resultado);
    // A positive result means the program was started.
    EXPECT_GT(resultado, 0);
    // The session part arrives as one argument.
    EXPECT_EQ(Argumentos(s.carpeta.Ruta("EDCLI")), std::vector<std::string>{Linea("1")});
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_F(MenuExesTest, ElProgramaLanzadoLeeLaSesionDeSuLinea) {
    Programa(s.carpeta.Ruta("EDART"));
    std::string parametro;
    int32_t resultado = 0;
    MenuExes(s.global, "SHELL:EDART", parametro, resultado);
    auto args = Argumentos(s.carpeta.Ruta("EDART"));
    ASSERT_EQ(args.size(), 1u);
    SesionGlobal sesion;
    DatosConexion datos;
    // The launched program's line must parse back into the same connection and session, with every
    // key present (Completo).
    ASSERT_TRUE(ParametrosSesion::LeerClaves(args[0], false, sesion, datos).Completo);
    EXPECT_EQ(datos.gServidor, "(local)");
    EXPECT_EQ(datos.gDBName, "EMPRESA");
    EXPECT_EQ(datos.gUsuario, "ana");
    EXPECT_EQ(datos.gUserPassWord, "clave secreta");
    EXPECT_EQ(sesion.gCaja, "3");
    EXPECT_EQ(sesion.gUsuarioLogeado, "ana");
}

TEST_F(MenuExesTest, ParametroConBlancosPierdeSuPrimeraPalabra) {
    Programa(s.carpeta.Ruta("EDTAB"));
    std::string parametro = "TABLA V_TA_RUBROS extra";
    int32_t resultado = 0;
    MenuExes(s.global, "SHELL:EDTAB", parametro, resultado);
    // The parameter is changed in place: its first word, "TABLA", is dropped, and the rest is what
    // the program receives.
    EXPECT_EQ(parametro, "V_TA_RUBROS extra");
    EXPECT_EQ(Argumentos(s.carpeta.Ruta("EDTAB")), std::vector<std::string>{Linea("V_TA_RUBROS extra")});
}

TEST_F(MenuExesTest, NombresYRutas) {
    // A bare name without the prefix, the file's name matched ignoring case.
    Programa(s.carpeta.Ruta("edven"));
    std::string parametro;
    int32_t resultado = 0;
    // The program is asked for in upper case with no "SHELL:" prefix, while the file on disk is
    // "edven".
    MenuExes(s.global, "EDVEN", parametro, resultado);
    EXPECT_EQ(Argumentos(s.carpeta.Ruta("edven")).size(), 1u);

    // "SHELL:" and a full path: that path, whatever the program folder.
    CarpetaPrueba otra;
    Programa(otra.Ruta("editor"));
    MenuExes(s.global, "SHELL:" + otra.Ruta("editor"), parametro, resultado);
    EXPECT_GT(resultado, 0);
    EXPECT_EQ(Argumentos(otra.Ruta("editor")).size(), 1u);

    // A Windows path comes back with forward slashes, and the program folder passed in is not
    // used.
    EXPECT_EQ(LanzadorProgramas::RutaPrograma("SHELL:C:\\Suite\\EDART.exe", "/opt/suite/"), "C:/Suite/EDART.exe");
}

TEST_F(MenuExesTest, ProgramaQueNoEstaMuestraElErrorYOpcionNoImplementada) {
    struct Caso {
        const char* nombre;
        int respuesta;
        bool avisoFinal;
    };
    // The answer given to the error box decides whether MenuExes goes on to show the final notice.
    for (const auto& c : std::vector<Caso>{{"Ignorar sigue hasta el aviso", Respuesta::Ignorar, true},
                                           {"Abortar termina sin aviso", Respuesta::Abortar, false}}) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = {c.respuesta};
        std::string parametro = "1";
        // Starts at 99 to show that a failed start sets the result to 0.
        int32_t resultado = 99;
        MenuExes(s.global, "SHELL:NOESTA", parametro, resultado);
        EXPECT_EQ(resultado, 0);
        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), c.avisoFinal ? 2u : 1u);
        EXPECT_NE(mensajes[0].Titulo.find("MenuExes"), std::string::npos);
        // The error box carries the number 53 and the path that was looked for.
        EXPECT_NE(mensajes[0].Texto.find("(53)"), std::string::npos);
        // The file that was looked for, so that the operator can put it there.
        EXPECT_NE(mensajes[0].Texto.find(s.carpeta.Ruta("NOESTA")), std::string::npos) << mensajes[0].Texto;
        // The password from the session line never appears in the message.
        EXPECT_EQ(mensajes[0].Texto.find("secreta"), std::string::npos);
        if (c.avisoFinal) {
            EXPECT_EQ(mensajes[1].Texto, "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
            EXPECT_EQ(mensajes[1].Estilo, Estilo::Critico);
            EXPECT_EQ(mensajes[1].Titulo, "Atención");
        }
    }
}

TEST_F(MenuExesTest, ArchivoSinPermisoDeEjecucion) {
    // The script exists but is left without execute permission, which gives a different error
    // number from a missing file.
    s.carpeta.Escribir("EDTEC", "#!/bin/sh\nexit 0\n");
    ::chmod(s.carpeta.Ruta("EDTEC").c_str(), 0644);
    s.ui.RespuestasMsgBox = {Respuesta::Ignorar};
    std::string parametro;
    int32_t resultado = 99;
    MenuExes(s.global, "SHELL:EDTEC", parametro, resultado);
    EXPECT_EQ(resultado, 0);
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    // Error 70 here, against 53 for a missing file; with Ignorar, the notice follows.
    EXPECT_NE(mensajes[0].Texto.find("(70)"), std::string::npos);
    EXPECT_EQ(mensajes[1].Titulo, "Atención");
}

}  // namespace
