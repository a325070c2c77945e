/*
 * Tests for the list of bases and its reading and appending. LectorBases turns raw bytes into
 * entries of five fields, and ExisteArchivo tells whether a path is a regular file that can be
 * read. AgregarBase appends one entry, and RutaBases finds the list in a folder. Every appending
 * test reads the result back through LectorBases, so a line is judged by what the reader recovers
 * from it and not by its bytes alone. Each test works in its own CarpetaPrueba, so no list or key
 * file is shared between tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "access/ArchivoBases.h"
#include "access/LectorBases.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/LimiteArchivos.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazGuionada.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

// Flattens each entry into its fields in the order Nombre, Base, Usuario, ClaveCifrada, Servidor,
// so that a whole file compares as one nested vector against the expected cases.
std::vector<std::vector<std::string>> LeerEntradas(const std::string& ruta) {
    LectorBases lector(ruta);
    std::vector<std::vector<std::string>> r;
    EntradaBase e;
    while (lector.Siguiente(e)) r.push_back({e.Nombre, e.Base, e.Usuario, e.ClaveCifrada, e.Servidor});
    return r;
}

using Entradas = std::vector<std::vector<std::string>>;

// One reading case: the raw bytes of the file, and the entries in file order with every field as a
// UTF-8 string.
struct CasoLectura {
    const char* nombre;
    std::string bytes;
    Entradas esperadas;
};

class LecturaCasos : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(LecturaCasos, CincoCamposPorEntrada) {
    CarpetaPrueba carpeta;
    carpeta.Escribir("BASES.TXT", GetParam().bytes);
    EXPECT_EQ(LeerEntradas(carpeta.Ruta("BASES.TXT")), GetParam().esperadas);
}

// Fields are taken five at a time across line ends, blank lines are skipped, and a short last
// entry is padded with empty fields. For example, "a,b,c\r\nd,e,f,g,h" gives {a,b,c,d,e} and then
// {f,g,h,"",""}. Windows-1252 bytes come back as UTF-8, so 0xD1 reads as Ñ and 0xFF as ÿ. The
// binary case passes its length of 14 so that the embedded NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    Reglas, LecturaCasos,
    ::testing::Values(
        CasoLectura{"vacio", "", {}},
        CasoLectura{"dosLineasCRLF", "A / S,A,A,hq1.x,s:1500\r\nB / T,B,B,hq1.y,t\r\n",
                    {{"A / S", "A", "A", "hq1.x", "s:1500"}, {"B / T", "B", "B", "hq1.y", "t"}}},
        CasoLectura{"finalesLFyCRySinFinal", "a,b,c,d,e\nf,g,h,i,j\rk,l,m,n,o",
                    {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}, {"k", "l", "m", "n", "o"}}},
        CasoLectura{"blancosDelanteSeSaltanDetrasNo", "  a ,\t b,c,d,e  \r\n", {{"a ", "b", "c", "d", "e  "}}},
        CasoLectura{"comillasGuardanComas", "\"Empresa, S.A. / S\",\"B\" basura ,c,d,e\r\n",
                    {{"Empresa, S.A. / S", "B", "c", "d", "e"}}},
        // A quote never closed ends with its line; the next line is still an entry.
        CasoLectura{"comillaSinCerrar", "\"abierta,b,c\r\nx,y,z,w,v\r\n",
                    {{"abierta,b,c", "x", "y", "z", "w"}, {"v", "", "", "", ""}}},
        // Fewer fields: the entries after it shift, as the suite's readers always did.
        CasoLectura{"menosCamposDesplaza", "a,b,c\r\nd,e,f,g,h\r\n",
                    {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "", ""}}},
        CasoLectura{"masCamposDesplaza", "a,b,c,d,e,f\r\ng,h,i,j,k\r\n",
                    {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}, {"k", "", "", "", ""}}},
        CasoLectura{"lineasVaciasEntreEntradas", "\r\n  \r\na,b,c,d,e\r\n\r\n\r\nf,g,h,i,j\r\n\r\n   ",
                    {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}}},
        CasoLectura{"nombreEnBlancoSigueSiendoEntrada", ",b,c,d,e\r\n", {{"", "b", "c", "d", "e"}}},
        CasoLectura{"windows1252", "SUCURSAL A\xD1O / SRV,A\xD1O,x,y,z\r\n", {{"SUCURSAL AÑO / SRV", "AÑO", "x", "y", "z"}}},
        CasoLectura{"bytesBinarios", std::string("a\0\x01\xFF,b,c,d,e\r\n", 14),
                    {{std::string("a\0\x01", 3) + "ÿ", "b", "c", "d", "e"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// One million and one entries are read in one pass. The last line has a quote that never closes
// and no line end, and it still counts as an entry named ULTIMA, so the end of the file closes
// both the quote and the entry.
TEST(LectorBases, UnMillonDeLineasEnUnaPasada) {
    CarpetaPrueba carpeta;
    {
        std::ofstream f(carpeta.Ruta("BASES.TXT"), std::ios::binary);
        std::string linea;
        for (int i = 0; i < 1000000; ++i) {
            linea = "EMPRESA" + std::to_string(i) + " / SRV,EMPRESA,EMPRESA,hq1.abcdefghij,srv:1433\r\n";
            f << linea;
        }
        // A last line with an unterminated quote and no line end.
        f << "\"ULTIMA";
    }
    LectorBases lector(carpeta.Ruta("BASES.TXT"));
    EntradaBase e;
    size_t n = 0;
    std::string ultima;
    while (lector.Siguiente(e)) {
        ++n;
        ultima = e.Nombre;
    }
    EXPECT_EQ(n, 1000001u);
    EXPECT_EQ(ultima, "ULTIMA");
}

// The 20-million-byte line is a single field, so the next line fills the rest of entry 0 with a,
// b, c and d. Its last field, e, then starts entry 1.
TEST(LectorBases, UnaLineaEnormeSinComasTampocoDetieneNada) {
    CarpetaPrueba carpeta;
    carpeta.Escribir("BASES.TXT", std::string(20'000'000, 'x') + "\r\na,b,c,d,e\r\n");
    auto entradas = LeerEntradas(carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(entradas.size(), 2u);  // a one-field line shifts the next entry
    EXPECT_EQ(entradas[0][0].size(), 20'000'000u);
    EXPECT_EQ(entradas[0][1], "a");
    EXPECT_EQ(entradas[1][0], "e");
}

// A missing list raises ArchivoNoEncontrado. A folder that has the list's name also raises
// ErrorEjecucion, and the test checks no code for that case.
TEST(LectorBases, ArchivoQueNoSePuedeAbrir) {
    CarpetaPrueba carpeta;
    try {
        LectorBases lector(carpeta.Ruta("BASES.TXT"));
        ADD_FAILURE();
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Registro.Numero, CodigoError::ArchivoNoEncontrado);
    }
    ::mkdir(carpeta.Ruta("BASES.TXT").c_str(), 0755);
    EXPECT_THROW(LectorBases lector(carpeta.Ruta("BASES.TXT")), ErrorEjecucion);
}

// --- ExisteArchivo ---

TEST(ExisteArchivo, SoloArchivosQueSePuedenLeer) {
    // The path is accepted inside double quotes, but an empty path, a folder, a FIFO and a file
    // with no read permission all count as absent. The check on a FIFO must also return without
    // waiting for a writer.
    CarpetaPrueba carpeta;
    carpeta.Escribir("consultas.qlr", "x");
    EXPECT_TRUE(ExisteArchivo(carpeta.Ruta("consultas.qlr")));
    EXPECT_TRUE(ExisteArchivo("\"" + carpeta.Ruta("consultas.qlr") + "\""));
    EXPECT_FALSE(ExisteArchivo(carpeta.Ruta("falta.qlr")));
    EXPECT_FALSE(ExisteArchivo(""));
    EXPECT_FALSE(ExisteArchivo(carpeta.Ruta()));  // a folder
    ASSERT_EQ(::mkfifo(carpeta.Ruta("tuberia").c_str(), 0600), 0);
    EXPECT_FALSE(ExisteArchivo(carpeta.Ruta("tuberia")));  // and no wait for a writer
    // Root can read a file whatever its mode bits are, so the case of a file with mode 0 means
    // something only for another user.
    if (::geteuid() != 0) {
        carpeta.Escribir("cerrado", "x");
        ::chmod(carpeta.Ruta("cerrado").c_str(), 0);
        EXPECT_FALSE(ExisteArchivo(carpeta.Ruta("cerrado")));
    }
}

// --- AgregarBase ---

class AgregarBaseTest : public ::testing::Test {
protected:
    // The Aplicacion and the Utilidades both work in the test folder, and Utilidades enciphers
    // with the holdara.key file kept there.
    CarpetaPrueba carpeta;
    InterfazGuionada ui;
    Aplicacion app{ui, carpeta.Ruta()};
    Utilidades util{ui, carpeta.Ruta("holdara.key")};
};

TEST_F(AgregarBaseTest, AnadeUnaLineaQueSeLeeIgual) {
    // Blanks around the name, base and server are trimmed, but the password is not. A name that
    // holds a comma is written between quotes. Ñ is written as byte 0xD1, and each line ends in
    // CRLF.
    AgregarBase(app, util, " SUCURSAL1 / SRV01\\SQL ", " sucursal1 ", "sucursal1", " clave ", " srv01\\SQL:1500 ");
    AgregarBase(app, util, "AÑO, S.A. / X", "AÑO", "u", "p", "x");
    std::string bytes = carpeta.Leer("BASES.TXT");
    // The first 46 bytes are the trimmed name (21 bytes), ",sucursal1" twice (10 bytes each) and
    // ",hq1." (5 bytes), which is where the enciphered password begins.
    EXPECT_EQ(bytes.substr(0, 46), "SUCURSAL1 / SRV01\\SQL,sucursal1,sucursal1,hq1.");
    EXPECT_NE(bytes.find("\r\n\"A\xD1O, S.A. / X\",A\xD1O,u,hq1."), std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 4), ",x\r\n");

    auto entradas = LeerEntradas(carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0][0], "SUCURSAL1 / SRV01\\SQL");
    EXPECT_EQ(entradas[0][4], "srv01\\SQL:1500");
    EXPECT_EQ(util.Desencriptar(entradas[0][3]), " clave ");  // the password is enciphered as typed
    EXPECT_EQ(entradas[1][0], "AÑO, S.A. / X");
    EXPECT_EQ(util.Desencriptar(entradas[1][3]), "p");
}

TEST_F(AgregarBaseTest, UnaUltimaLineaSinFinNoSeJuntaConLaNueva) {
    // The existing last line has no line end, so the append must put one in first, or "S" and "B /
    // T" would become one field.
    carpeta.Escribir("BASES.TXT", "A / S,A,A,hq1.x,S");
    AgregarBase(app, util, "B / T", "B", "B", "p", "T");
    auto entradas = LeerEntradas(carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0][4], "S");
    EXPECT_EQ(entradas[1][0], "B / T");
}

// A list copied from Windows keeps the name it had there: it is the list, and
// a new entry goes to its end instead of into a second file.
TEST_F(AgregarBaseTest, ElArchivoSeEncuentraSinMirarMayusculas) {
    for (const char* nombre : {"Bases.txt", "bases.TXT"}) {
        SCOPED_TRACE(nombre);
        carpeta.Escribir(nombre, "A / S,A,A,hq1.x,S\r\n");
        // RutaBases finds the list whatever the case of its name. Once both files are removed, it
        // falls back to BASES.TXT.
        EXPECT_EQ(RutaBases(carpeta.Ruta()), carpeta.Ruta(nombre));
        AgregarBase(app, util, "B / T", "B", "B", "p", "T");
        EXPECT_FALSE(carpeta.Existe("BASES.TXT"));
        auto entradas = LeerEntradas(carpeta.Ruta(nombre));
        ASSERT_EQ(entradas.size(), 2u);
        EXPECT_EQ(entradas[1][0], "B / T");
        std::filesystem::remove(carpeta.Ruta(nombre));
    }
    EXPECT_EQ(RutaBases(carpeta.Ruta()), carpeta.Ruta("BASES.TXT"));
}

TEST_F(AgregarBaseTest, LoQueNoSePodriaLeerIgualSeRechazaSinTocarElArchivo) {
    carpeta.Escribir("BASES.TXT", "A / S,A,A,hq1.x,S\r\n");
    // The cases are a quote inside a field, a line break in the server, and characters that
    // Windows-1252 cannot hold. Each is rejected with ArgumentoInvalido, and the file stays byte
    // for byte the same.
    for (auto [nombre, servidor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"con \"comillas\"", "s"}, {"n", "linea\r\notra"}, {"数据", "s"}}) {
        try {
            AgregarBase(app, util, nombre, "b", "u", "p", servidor);
            ADD_FAILURE() << nombre;
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::ArgumentoInvalido);
        }
    }
    EXPECT_EQ(carpeta.Leer("BASES.TXT"), "A / S,A,A,hq1.x,S\r\n");
}

// Neither write can succeed, because "archivo/sub" goes through a regular file and "dir/BASES.TXT"
// is a folder. Both raise errors to the caller.
TEST_F(AgregarBaseTest, CarpetaSinEscrituraEsErrorParaElLlamador) {
    carpeta.Escribir("archivo", "");
    Aplicacion imposible{ui, carpeta.Ruta("archivo/sub")};
    EXPECT_THROW(AgregarBase(imposible, util, "a", "b", "c", "d", "e"), ErrorEjecucion);
    ::mkdir(carpeta.Ruta("dir").c_str(), 0755);
    ::mkdir(carpeta.Ruta("dir/BASES.TXT").c_str(), 0755);
    Aplicacion conCarpeta{ui, carpeta.Ruta("dir")};
    EXPECT_THROW(AgregarBase(conCarpeta, util, "a", "b", "c", "d", "e"), ErrorEjecucion);
}

TEST_F(AgregarBaseTest, UnDiscoLlenoNoDejaMediaLinea) {
    const std::string antes = "A / S,A,A,hq1.x,S\r\n";
    carpeta.Escribir("BASES.TXT", antes);
    util.Encriptar("x");  // the key file exists before the disk fills
    try {
        // The limit allows only 10 bytes beyond the existing content, which is fewer than a whole
        // new entry. It lasts until the end of the try block, so the second AgregarBase runs
        // without it.
        pruebas::LimiteArchivos lleno(antes.size() + 10);
        AgregarBase(app, util, "NUEVA / SRV", "NUEVA", "NUEVA", "clave", "srv");
        ADD_FAILURE() << "appended on a full disk";
    } catch (const ErrorEjecucion& e) {
        EXPECT_NE(e.Registro.Descripcion.find("BASES.TXT: File too large"), std::string::npos) << e.Registro.Descripcion;
    }
    // Not a byte of the broken line stays: the next entry starts a line of its own.
    EXPECT_EQ(carpeta.Leer("BASES.TXT"), antes);
    // The same entry appended once the limit is gone becomes the second entry, which shows that
    // nothing was left behind to merge with it.
    AgregarBase(app, util, "NUEVA / SRV", "NUEVA", "NUEVA", "clave", "srv");
    auto entradas = LeerEntradas(carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[1][0], "NUEVA / SRV");
}

TEST_F(AgregarBaseTest, UnCampoQueEmpiezaConTabuladorSeLeeEntero) {
    // Elsewhere the reader skips leading blanks and tabs in a field, so these fields come back
    // whole only if the form AgregarBase writes keeps the tab.
    AgregarBase(app, util, "\tN", "B", "U", "p", "\tS");
    auto entradas = LeerEntradas(carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0][0], "\tN");
    EXPECT_EQ(entradas[0][4], "\tS");
}

}  // namespace
