/*
 * Checks how ArchivoIni reads values from INI files in a test folder: matching of file names,
 * sections and keys without regard to case, every kind of line ending, quoted values, missing or
 * broken input, relative and absolute paths, and special files. Each test writes its files through
 * CarpetaPrueba and reads them back through Leer, which passes "<def>" as the default so that an
 * absent value stays distinct from an empty one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "util/ArchivoIni.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

class ArchivoIniTest : public ::testing::Test {
protected:
    CarpetaPrueba carpeta;
    // Declared after carpeta, so the folder is built before ArchivoIni takes its path, since
    // members are built in declaration order.
    ArchivoIni ini{carpeta.Ruta()};
    std::string Leer(const std::string& seccion, const std::string& clave, const std::string& archivo = "KX210mv.INI") {
        return ini.LeerValor(archivo, seccion, clave, "<def>");
    }
};

TEST_F(ArchivoIniTest, NombresSinMayusculasYFinalesDeLineaDeAmbosTipos) {
    // Written by a Windows editor: other case, CR LF, Windows-1252, blanks around.
    carpeta.Escribir("kx210MV.ini",
                     "; comentario\r\n"
                     "[PC07|ZUZARA]\r\n"
                     "  FlatToolbars =  0  \r\n"
                     "[pc07|zuzaraBaseDeDatos]\n"
                     "servidor=SRV01\\SQL\n"
                     "DbName=\"  VENTAS \"\n"
                     "Usuario=Jos\xE9\r\n"
                     "[ZUZARAStyles]\r"
                     "Styles=4\r");
    // The file was written as "kx210MV.ini" but is looked up as "KX210mv.INI", and the section and
    // key are given in another case, so all three lookups ignore case; the blanks around key and
    // value are dropped.
    EXPECT_EQ(Leer("pc07|zuzara", "flattoolbars"), "0");
    EXPECT_EQ(Leer("PC07|ZUZARABaseDeDatos", "Servidor"), "SRV01\\SQL");
    EXPECT_EQ(Leer("PC07|ZUZARABaseDeDatos", "DbName"), "  VENTAS ");  // the quotes keep the blanks
    EXPECT_EQ(Leer("PC07|ZUZARABaseDeDatos", "Usuario"), "José");
    // These lines end in a lone CR, so a CR by itself must also end a line.
    EXPECT_EQ(Leer("ZUZARAStyles", "Styles", "kx210mv.ini"), "4");
    // A key of another section is not seen.
    EXPECT_EQ(Leer("PC07|ZUZARA", "Servidor"), "<def>");
}

TEST_F(ArchivoIniTest, AusenciasDanElValorPorDefecto) {
    EXPECT_EQ(Leer("S", "K"), "<def>");  // no file
    carpeta.Escribir("KX210mv.INI", "[S]\nK=\nOtra=1\n");
    EXPECT_EQ(Leer("S", "K"), "");  // present and empty is not absent
    EXPECT_EQ(Leer("S", "Falta"), "<def>");
    EXPECT_EQ(Leer("Falta", "K"), "<def>");
    EXPECT_EQ(Leer("", "K"), "<def>");
    // Buscar reports an absent key as an empty optional instead of returning a default.
    EXPECT_FALSE(ini.Buscar("KX210mv.INI", "S", "Falta").has_value());
    // A folder with the file's name is no file.
    ::mkdir(carpeta.Ruta("otro.ini").c_str(), 0755);
    EXPECT_EQ(Leer("S", "K", "otro.ini"), "<def>");
}

TEST_F(ArchivoIniTest, LineasBasuraNoEstorban) {
    std::string basura = "[S]\n";
    const char binario[] = "\x00\x01\xFF\xFE garbage without equals\n";
    // sizeof counts the array's terminating null, hence the -1; the length form of the string
    // constructor keeps the inner null bytes.
    basura += std::string(binario, sizeof binario - 1);
    basura += "[sin cierre\nK=de la seccion rota\n";
    basura += "[S]\n=sin clave\nK = primero\nK=segundo\n";
    basura += std::string(100000, 'x') + "\n";
    carpeta.Escribir("KX210mv.INI", basura);
    // The first K of S wins over the later one. The K after the unclosed header is not counted in
    // S either, or it would have come first.
    EXPECT_EQ(Leer("S", "K"), "primero");
    EXPECT_EQ(Leer("sin cierre", "K"), "<def>");
}

TEST_F(ArchivoIniTest, UTF8ConMarcaYRutas) {
    carpeta.Escribir("u.ini", "\xEF\xBB\xBF[S]\nK=año\n");
    EXPECT_EQ(Leer("S", "K", "u.ini"), "año");
    ::mkdir(carpeta.Ruta("Sub").c_str(), 0755);
    carpeta.Escribir("Sub/Otro.INI", "[S]\nK=v\n");
    // A relative name with "\" and another case still finds Sub/Otro.INI; the next line shows an
    // absolute path used as given.
    EXPECT_EQ(Leer("S", "K", "Sub\\otro.ini"), "v");  // relative, "\" separator, other case
    EXPECT_EQ(Leer("S", "K", carpeta.Ruta("Sub/Otro.INI")), "v");
}

TEST_F(ArchivoIniTest, UnaTuberiaConElNombreNoDetieneLaLectura) {
    ASSERT_EQ(::mkfifo(carpeta.Ruta("KX210mv.INI").c_str(), 0600), 0);
    // Nothing writes to the pipe, so this test only ends if the reader gives up on it instead of
    // waiting.
    EXPECT_EQ(Leer("S", "K"), "<def>");
}

}  // namespace
