/*
 * Tests the encryption in Utilidades and the administrator's --encriptar command. It covers the
 * round trip, the text form of the ciphertext, when and with which mode the key file is created,
 * how tampered or foreign input is treated, and how key problems are reported. Each Utilidades
 * takes an interface and a key file path; the tests build new instances over the same path to
 * stand for later runs of the program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "startup/ComandosAdministracion.h"
#include "ui/InterfazGuionada.h"
#include "util/Cifrador.h"
#include "util/Utilidades.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

class CifradorTest : public ::testing::Test {
protected:
    CarpetaPrueba carpeta;
    InterfazGuionada ui;
    // Initialized after carpeta because of declaration order, so the folder's path is ready.
    std::string archivoClave = carpeta.Ruta("holdara.key");
};

TEST_F(CifradorTest, IdaYVueltaConTextoSeguroParaLosArchivos) {
    Utilidades util(ui, archivoClave);
    // Cases include empty text, commas, quotes, "|", CR LF, non-ASCII text, an inner null byte
    // kept by the length constructor, and a long value.
    for (const std::string& plano : std::vector<std::string>{"", "tolmeca", "con, coma \"comillas\" | barra y blancos\r\n", "contraseña€",
                              std::string("nulo\0medio", 10), std::string(5000, 'x')}) {
        std::string c = util.Encriptar(plano);
        // Ciphertext starts with "hq1." and uses only letters, digits, "-", "_" and ".", so it can
        // sit in a line of a settings file without quoting.
        EXPECT_TRUE(c.rfind("hq1.", 0) == 0) << c;
        EXPECT_EQ(c.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos)
            << c;
        EXPECT_EQ(util.Desencriptar(c), plano);
    }
}

TEST_F(CifradorTest, LaClaveSeCreaUnaVezSoloParaSuDueno) {
    EXPECT_FALSE(carpeta.Existe("holdara.key"));
    std::string c1, c2;
    {
        Utilidades util(ui, archivoClave);
        // Deciphering with no key file yields "" instead of an error.
        EXPECT_EQ(util.Desencriptar("hq1.AAAA"), "");
        EXPECT_FALSE(carpeta.Existe("holdara.key"));  // deciphering never creates a key
        c1 = util.Encriptar("KavRune");
        c2 = util.Encriptar("KavRune");
    }
    struct stat st;
    ASSERT_EQ(::stat(archivoClave.c_str(), &st), 0);
    // The key file is readable and writable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(c1, c2);  // a fresh nonce each time
    std::string clave = carpeta.Leer("holdara.key");
    Utilidades otra(ui, archivoClave);  // another run of the program
    EXPECT_EQ(otra.Desencriptar(c1), "KavRune");
    otra.Encriptar("x");
    EXPECT_EQ(carpeta.Leer("holdara.key"), clave);  // never rewritten
}

TEST_F(CifradorTest, LoQueNoDescifraDaTextoVacio) {
    Utilidades util(ui, archivoClave);
    std::string c = util.Encriptar("secreto");
    std::string alterado = c;
    // Index 10 lies past the four-character prefix, so the body changes; swapping between 'A' and
    // 'B' makes sure the character differs.
    alterado[10] = alterado[10] == 'A' ? 'B' : 'A';
    CarpetaPrueba otraInstalacion;
    Utilidades ajena(ui, otraInstalacion.Ruta("holdara.key"));
    ajena.Encriptar("crea su propia clave");
    // Tampered, truncated, plain, prefix-only, bad-character, lengthened and padding-only inputs
    // all give "" instead of throwing.
    for (const std::string& t : {alterado, c.substr(0, c.size() - 3), std::string("secreto"), std::string("hq1."),
                                 std::string("hq1.!!!!"), c + "A", std::string("hq1.") + std::string(200, '=')})
        EXPECT_EQ(util.Desencriptar(t), "") << t;
    // The key of a second installation cannot open this installation's ciphertext.
    EXPECT_EQ(ajena.Desencriptar(c), "");
}

TEST_F(CifradorTest, ClaveDanadaOCarpetaImposibleSonErroresClaros) {
    carpeta.Escribir("holdara.key", "no es una clave\n");
    Utilidades util(ui, archivoClave);
    // A key file that cannot be used stops encryption with an ErrorEjecucion instead of being
    // replaced.
    EXPECT_THROW(util.Encriptar("x"), ErrorEjecucion);
    EXPECT_EQ(carpeta.Leer("holdara.key"), "no es una clave\n");  // left for the administrator
    EXPECT_EQ(util.Desencriptar("hq1.AAAA"), "");

    carpeta.Escribir("archivo", "");
    // The key's folder is a regular file, so no key can be created there, and the message must
    // name the path.
    Utilidades sinCarpeta(ui, carpeta.Ruta("archivo/holdara.key"));
    try {
        sinCarpeta.Encriptar("x");
        ADD_FAILURE();
    } catch (const ErrorEjecucion& e) {
        EXPECT_NE(e.Registro.Descripcion.find("archivo/holdara.key"), std::string::npos) << e.Registro.Descripcion;
    }
}

TEST_F(CifradorTest, DesencriptarSiCifrado) {
    Utilidades util(ui, archivoClave);
    // Text without the cipher form is returned as it is.
    EXPECT_EQ(util.DesencriptarSiCifrado("tolmeca"), "tolmeca");
    EXPECT_EQ(util.DesencriptarSiCifrado(util.Encriptar("tolmeca")), "tolmeca");
}

TEST_F(CifradorTest, ElComandoDelAdministradorImprimeLoQueElProgramaDescifra) {
    // The key path is relative and is resolved against the folder passed to Ejecutar.
    carpeta.Escribir("holdara.ini", "[Holdara]\r\nArchivoClave=claves/inst.key\r\n");
    ::mkdir(carpeta.Ruta("claves").c_str(), 0700);
    pruebas::VariableTemporal sinOtroArchivo("HOLDARA_AJUSTES", nullptr);
    // The text comes once from input, where the CR LF must be dropped, and once from arguments
    // joined with one blank; both must give "mi clave".
    for (bool desdeEntrada : {true, false}) {
        std::istringstream entrada("mi clave\r\n");
        std::ostringstream salida, errores;
        std::vector<std::string> args{"--encriptar"};
        if (!desdeEntrada) args.insert(args.end(), {"mi", "clave"});
        ASSERT_TRUE(ComandosAdministracion::EsComando(args));
        EXPECT_EQ(ComandosAdministracion::Ejecutar(args, carpeta.Ruta(), entrada, salida, errores), 0) << errores.str();
        std::string cifrado = salida.str();
        ASSERT_FALSE(cifrado.empty());
        // The ciphertext is printed as one line ending in "\n".
        EXPECT_EQ(cifrado.back(), '\n');
        cifrado.pop_back();
        Utilidades util(ui, carpeta.Ruta("claves/inst.key"));
        EXPECT_EQ(util.Desencriptar(cifrado), "mi clave");
    }
    // Other arguments, and no arguments at all, are not this command.
    EXPECT_FALSE(ComandosAdministracion::EsComando({" ; @server=x;"}));
    EXPECT_FALSE(ComandosAdministracion::EsComando({}));
}

TEST_F(CifradorTest, ElComandoSinClavePosibleFallaConMensaje) {
    carpeta.Escribir("holdara.ini", "[Holdara]\nArchivoClave=/nonexistent/dir/k\n");
    pruebas::VariableTemporal sinOtroArchivo("HOLDARA_AJUSTES", nullptr);
    std::istringstream entrada;
    std::ostringstream salida, errores;
    // An unusable key path gives exit code 1, nothing on standard output, and the path in the
    // error text.
    EXPECT_EQ(ComandosAdministracion::Ejecutar({"--encriptar", "x"}, carpeta.Ruta(), entrada, salida, errores), 1);
    EXPECT_EQ(salida.str(), "");
    EXPECT_NE(errores.str().find("/nonexistent/dir/k"), std::string::npos);
    // With no text in the arguments and an empty input, the exit code is 2.
    EXPECT_EQ(ComandosAdministracion::Ejecutar({"--encriptar"}, carpeta.Ruta(), entrada, salida, errores), 2);
}

}  // namespace
