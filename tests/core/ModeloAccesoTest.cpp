/*
 * Tests the access model, which reads a comma-separated list of database entries from the
 * application folder, fills a pick list, and copies the chosen entry into the connection boxes and
 * into login fields that are kept but not shown. The fixture builds a scratch folder, a scripted
 * UI that records message boxes, the application and a utility whose key file lives in that
 * folder, and the model on top of them. Tests call llenarlist first, because it records the list
 * file's path that DatosBase later relies on. They then drive selection through SeleccionarBase
 * followed by lstBases_Click. A subclass points the list file at a path that opens but cannot be
 * read, so the error dialogs and the error log can be checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "access/ModeloAcceso.h"
#include "apoyo/CarpetaPrueba.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

// Members are constructed in declaration order, so the folder exists before the application and
// utility take paths inside it. The model is built from the application and the utility, so it
// must stay declared after both.
class ModeloAccesoTest : public ::testing::Test {
protected:
    CarpetaPrueba carpeta;
    InterfazGuionada ui;
    Aplicacion app{ui, carpeta.Ruta()};
    // The utility encrypts with the key file kept in this test's folder, so every password written
    // by Linea belongs to this fixture's key.
    Utilidades util{ui, carpeta.Ruta("holdara.key")};
    ModeloAcceso modelo{app, util};

    std::string Linea(const std::string& nombre, const std::string& base, const std::string& clave,
                      const std::string& servidor) {
        // Builds one CRLF-terminated line of the list file: the display name, the base name in
        // both the second and third fields, the password encrypted with the fixture key, and the
        // server with an optional :port. For example, Linea("A / S","A","a","s:1") yields "A /
        // S,A,A,<cipher>,s:1\r\n".
        return nombre + "," + base + "," + base + "," + util.Encriptar(clave) + "," + servidor + "\r\n";
    }
};

TEST_F(ModeloAccesoTest, EstadoInicialDeLasCajas) {
    // The user box starts as a single blank while the password box starts empty, and no entry is
    // selected at first.
    EXPECT_EQ(modelo.TxtUserId, " ");
    EXPECT_EQ(modelo.TxtUserPassword, "");
    EXPECT_EQ(modelo.TxtPuerto, "1433");
    EXPECT_EQ(modelo.CboPlataformaDB, 0);
    EXPECT_FALSE(modelo.Aceptar);
    EXPECT_EQ(modelo.lstBasesIndice, -1);
}

TEST_F(ModeloAccesoTest, LlenarListaSeleccionaYMuestraLaPrimera) {
    // This file has three entries, and the middle one has a blank display name, so the list is
    // expected to hold only two.
    carpeta.Escribir("BASES.TXT", Linea("SUCURSAL1 / SRV01", "SUCURSAL1", "s1", "srv01:1500") +
                                      Linea("  ", "OCULTA", "x", "nadie") +
                                      Linea("CENTRAL / SRV02", "CENTRAL", "c", "srv02"));
    int avisos = 0;
    // The callback counts change notifications, and filling the list has to raise at least one of
    // them.
    modelo.AlCambiar = [&] { ++avisos; };
    modelo.TxtUserId = "tecleado";
    modelo.TxtUserPassword = "tecleada";
    modelo.llenarlist();
    EXPECT_EQ(modelo.mRutaBases, carpeta.Ruta("BASES.TXT"));
    ASSERT_EQ(modelo.lstBases, (std::vector<std::string>{"SUCURSAL1 / SRV01", "CENTRAL / SRV02"}));
    EXPECT_EQ(modelo.lstBasesIndice, 0);
    // The first entry shown: port split off, server in upper case, login boxes emptied.
    EXPECT_EQ(modelo.TxtServidor, "SRV01");
    EXPECT_EQ(modelo.TxtDbName, "SUCURSAL1");
    EXPECT_EQ(modelo.TxtPuerto, "1500");
    EXPECT_EQ(modelo.TxtUserId, "");
    EXPECT_EQ(modelo.TxtUserPassword, "");
    // The entry's login and password are kept, never shown.
    EXPECT_EQ(modelo.mUsuario, "SUCURSAL1");
    EXPECT_EQ(modelo.mClave, "s1");
    EXPECT_GT(avisos, 0);

    // An entry without port: server exactly as stored, the port box keeps what it showed.
    modelo.SeleccionarBase(1);
    modelo.lstBases_Click();
    EXPECT_EQ(modelo.TxtServidor, "srv02");
    EXPECT_EQ(modelo.TxtDbName, "CENTRAL");
    EXPECT_EQ(modelo.TxtPuerto, "1500");
    // An empty Historial means no message box was shown at any step.
    EXPECT_TRUE(ui.Historial.empty());
}

TEST_F(ModeloAccesoTest, ElegirUnaEntradaCorreLosEventosDeLasCajas) {
    // The program's writing of a box is a change of it: an entry without
    // server or database leaves those boxes showing their prompts.
    carpeta.Escribir("BASES.TXT", Linea("CENTRAL / SRV02", "CENTRAL", "c", "srv02") + Linea("A MEDIAS", "", "x", ""));
    modelo.llenarlist();
    ASSERT_EQ(modelo.lstBases.size(), 2u);
    modelo.SeleccionarBase(1);
    modelo.lstBases_Click();
    EXPECT_EQ(modelo.TxtServidor, "ingrese el nombre del servidor e instancia");
    EXPECT_EQ(modelo.TxtDbName, "ingrese el nombre de la base de datos");
    EXPECT_TRUE(modelo.MuestraPrompt(CajaAcceso::TxtServidor));
    // Returning to a complete entry replaces both prompts with real values again.
    modelo.SeleccionarBase(0);
    modelo.lstBases_Click();
    EXPECT_EQ(modelo.TxtServidor, "srv02");
    EXPECT_EQ(modelo.TxtDbName, "CENTRAL");
}

// The list file is found whatever the letter case of its name, and mRutaBases keeps the name as it
// is spelled on disk.
TEST_F(ModeloAccesoTest, ListaDeUnArchivoConOtrasMayusculas) {
    carpeta.Escribir("Bases.txt", Linea("CENTRAL / SRV02", "CENTRAL", "c", "srv02"));
    modelo.llenarlist();
    EXPECT_EQ(modelo.mRutaBases, carpeta.Ruta("Bases.txt"));
    EXPECT_EQ(modelo.lstBases, std::vector<std::string>{"CENTRAL / SRV02"});
    EXPECT_EQ(modelo.TxtDbName, "CENTRAL");
}

TEST_F(ModeloAccesoTest, SinArchivoOVacioLaListaQuedaVacia) {
    // When there is no file, llenarlist empties an old list and clears the selection, but it
    // leaves the boxes exactly as the caller set them.
    modelo.lstBases = {"vieja"};
    modelo.TxtServidor = "del llamador";
    modelo.llenarlist();
    EXPECT_TRUE(modelo.lstBases.empty());
    EXPECT_EQ(modelo.lstBasesIndice, -1);
    EXPECT_EQ(modelo.TxtServidor, "del llamador");
    // A file holding only an empty line produces no entries either.
    carpeta.Escribir("BASES.TXT", "\r\n");
    modelo.llenarlist();
    EXPECT_TRUE(modelo.lstBases.empty());
    EXPECT_EQ(modelo.TxtServidor, "del llamador");
    ::mkdir(carpeta.Ruta("otra").c_str(), 0755);
    ::mkdir(carpeta.Ruta("otra/BASES.TXT").c_str(), 0755);  // not a file
    // A directory called BASES.TXT counts as having no list, and it raises no message box.
    Aplicacion otra{ui, carpeta.Ruta("otra")};
    ModeloAcceso m2{otra, util};
    m2.llenarlist();
    EXPECT_TRUE(m2.lstBases.empty());
    EXPECT_TRUE(ui.Historial.empty());
}

TEST_F(ModeloAccesoTest, DatosBaseComparaExactoYTomaLaPrimera) {
    carpeta.Escribir("BASES.TXT", Linea("SUCURSAL1 / SRV01", "PRIMERA", "p1", "srv01") +
                                      Linea("SUCURSAL1 / SRV01", "SEGUNDA", "p2", "srv09") +
                                      Linea(" ", "EN BLANCO", "b", "blanco"));
    modelo.llenarlist();
    modelo.mServidor = "antes";
    modelo.mBaseDatos = "antes";
    modelo.DatosBase("sucursal1 / srv01");  // letter case counts
    EXPECT_EQ(modelo.mServidor, "antes");
    EXPECT_EQ(modelo.mBaseDatos, "antes");
    // Blanks around the requested name are trimmed. Of the two entries sharing that name, the
    // first one wins, so the result is PRIMERA on srv01 and not SEGUNDA on srv09.
    modelo.DatosBase("  SUCURSAL1 / SRV01 ");
    EXPECT_EQ(modelo.mServidor, "srv01");
    EXPECT_EQ(modelo.mBaseDatos, "PRIMERA");
    EXPECT_EQ(modelo.mClave, "p1");
    // No selection: a blank name, which no listed entry has.
    modelo.SeleccionarBase(-1);
    modelo.AsignarDatosBase();
    EXPECT_EQ(modelo.mBaseDatos, "PRIMERA");
    EXPECT_TRUE(ui.Historial.empty());
}

TEST_F(ModeloAccesoTest, DatosBaseSinLlenarListaNoHaceNada) {
    carpeta.Escribir("BASES.TXT", Linea("A / S", "A", "a", "s"));
    modelo.DatosBase("A / S");  // the path is kept by llenarlist
    // mRutaBases is still empty, so no file is read and the fields stay untouched.
    EXPECT_EQ(modelo.mBaseDatos, "");
}

// Neither password decrypts with this fixture's key: one is ciphertext from another key and the
// other is plain text. Each leaves mClave empty instead of raising an error.
TEST_F(ModeloAccesoTest, ClaveDeOtraInstalacionQuedaVacia) {
    carpeta.Escribir("BASES.TXT", "A / S,A,A,hq1.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA,s\r\n"
                                  "B / T,B,B,texto plano,t:1\r\n");
    modelo.llenarlist();
    EXPECT_EQ(modelo.mClave, "");
    modelo.SeleccionarBase(1);
    modelo.lstBases_Click();
    EXPECT_EQ(modelo.mClave, "");
    // The stored server t:1 splits into the port 1 and the server T in upper case.
    EXPECT_EQ(modelo.TxtServidor, "T");
    EXPECT_EQ(modelo.TxtPuerto, "1");
}

TEST_F(ModeloAccesoTest, ArchivoMalFormadoNoRompeLaLista) {
    std::string bytes = Linea("A / S", "A", "a", "s:1");
    bytes += "\"sin cerrar,x\r\n";                                   // unterminated quote
    // The explicit length of 18 keeps the leading NUL byte, which a plain C-string constructor
    // would stop at.
    bytes += std::string("\x00\xFF\x81 raro,b,c,d,e\r\n", 18);       // binary bytes
    bytes += "solo,dos\r\n";                                         // fewer fields
    carpeta.Escribir("BASES.TXT", bytes);
    modelo.llenarlist();
    ASSERT_GE(modelo.lstBases.size(), 2u);
    EXPECT_EQ(modelo.lstBases[0], "A / S");
    // The unterminated quote takes the rest of the line, comma included, as one field, which
    // becomes the display name.
    EXPECT_EQ(modelo.lstBases[1], "sin cerrar,x");
    EXPECT_TRUE(ui.Historial.empty());
}

// /proc/self/mem opens as a regular file whose first read fails: a file
// that exists but cannot be read.
class ModeloAccesoIlegibleTest : public ModeloAccesoTest {
protected:
    // The error log goes to the test's folder.
    pruebas::VariableTemporal temp{"temp", "x"}, tmp{"tmp", carpeta.Ruta().c_str()};
    // The test is skipped where /proc is missing. Otherwise BASES.TXT is made a symlink to
    // /proc/self/mem, so the model sees an existing file that fails on read.
    void SetUp() override {
        struct stat st;
        if (::stat("/proc/self/mem", &st) != 0) GTEST_SKIP() << "sin /proc";
        ASSERT_EQ(::symlink("/proc/self/mem", carpeta.Ruta("BASES.TXT").c_str()), 0);
    }
};

TEST_F(ModeloAccesoIlegibleTest, LlenarListaPreguntaConFormLoad) {
    ui.RespuestasMsgBox = {4, 5};  // retry once, then ignore
    // The read failure goes through a dialog: the first answer retries and shows it again, and the
    // second ignores it. That makes exactly two messages, leaves the list empty, and appends the
    // error to QLERR.LOG in the temp folder.
    modelo.llenarlist();
    auto m = ui.Mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Texto.rfind("Ha ocurrido el Siguiente Error (57) ", 0), 0u) << m[0].Texto;
    EXPECT_NE(m[0].Titulo.find(" - FormLoad Aviso al operador!!! - 2 "), std::string::npos) << m[0].Titulo;
    EXPECT_TRUE(modelo.lstBases.empty());
    EXPECT_NE(carpeta.Leer("QLERR.LOG").find("Rutina: - FormLoad Mensaje"), std::string::npos);
}

TEST_F(ModeloAccesoIlegibleTest, DatosBaseMuestraElErrorDeLaBibliotecaYTermina) {
    ui.RespuestasMsgBox = {5};  // ignoring still ends it
    // The path is set by hand because llenarlist is not called in this test.
    modelo.mRutaBases = carpeta.Ruta("BASES.TXT");
    modelo.mServidor = "antes";
    // DatosBase shows the library's error text in its own dialog style and stops even when the
    // answer is ignore, leaving mServidor as it was.
    modelo.DatosBase("A / S");
    auto m = ui.Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Texto.rfind("Error 57\r\n", 0), 0u) << m[0].Texto;
    EXPECT_EQ(m[0].Estilo, 18);
    EXPECT_EQ(modelo.mServidor, "antes");
}

}  // namespace
