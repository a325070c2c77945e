/*
 * Checks the error dialog and its log. GTratamientoErrores builds a message and a title from an
 * ErrorRegistro, shows them through the scripted InterfazGuionada, and returns the scripted
 * button. It then appends one CR LF line of Windows-1252 bytes to QLERR.LOG in the folder chosen
 * from the temp and tmp variables. TratamientoErroresBaseDatos is its twin: it logs in the program
 * folder, or in a path it is given. The fixture sets the variables before it builds Aplicacion.
 * The last test wraps both functions as dialogs for Procedimiento, which retries, skips or stops
 * steps by the answer.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/LimiteArchivos.h"
#include "comun/TratamientoErrores.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazGuionada.h"

using namespace holdara;
using pruebas::CarpetaPrueba;
using pruebas::VariableTemporal;

namespace {

// Each test logs into a folder of its own: temp set, tmp naming the folder.
class TratamientoErroresTest : public ::testing::Test {
protected:
    // programa is handed to Aplicacion as the program folder, which the database twin logs into.
    // temporal is where tmp points.
    CarpetaPrueba programa, temporal;
    // Declared after the folders so that temporal.Ruta() already exists. temp only has to be
    // present, so any value will do.
    VariableTemporal temp{"temp", "x"}, tmp{"tmp", temporal.Ruta().c_str()};
    // TEMP and TMP are unset so that only the lowercase pair decides the log folder.
    VariableTemporal TEMP{"TEMP", nullptr}, TMP{"TMP", nullptr};
    // RespuestasMsgBox scripts each message box's answer in order, and Mensajes() records text,
    // title and style.
    InterfazGuionada ui;
    // Built last because members are initialized in declaration order, and it needs ui and the
    // folders.
    Aplicacion app{ui, programa.Ruta()};
    // The description has blanks on both sides; the message and the log are expected to show it
    // trimmed.
    const ErrorRegistro error3704{3704, "  Operation is not allowed when the object is closed.  ", "ADODB.Recordset"};

    std::string Registro() const { return temporal.Leer("QLERR.LOG"); }
};

// Date and time, 10 and 8 characters, then "Rutina: "; the timestamp plus its two blanks is 20
// characters.
const std::regex kInicioLinea(R"(^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d Rutina: )");

TEST_F(TratamientoErroresTest, MensajeTituloEstiloYLineaDelRegistro) {
    ui.RespuestasMsgBox = {4};
    // With no style given, the box gets style 18. Answer 4 is Reintentar, as PalabraRespuesta's
    // table shows.
    EXPECT_EQ(GTratamientoErrores(app, error3704, std::nullopt, "Cfg"), 4);
    ASSERT_EQ(ui.Mensajes().size(), 1u);
    const auto m = ui.Mensajes()[0];
    EXPECT_EQ(m.Texto, "Ha ocurrido el Siguiente Error (3704) Operation is not allowed when the object is closed.");
    EXPECT_EQ(m.Titulo, "ADODB.Recordset - Cfg Aviso al operador!!! - 2 ");
    EXPECT_EQ(m.Estilo, 18);

    // Windows-1252 bytes, CR LF, one line.
    std::string log = Registro();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    std::string linea = log.substr(0, log.size() - 2);
    EXPECT_TRUE(std::regex_search(linea, kInicioLinea)) << linea;
    // substr(20) skips the 20-character timestamp prefix, e.g. "12-31-2025 10:00:00 ". The routine
    // follows after "Rutina: - ", and the answer is written as its word, with ó as byte F3.
    EXPECT_EQ(linea.substr(20),
              "Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3704) Operation is not allowed when the object "
              "is closed. Respondi\xF3 : Reintentar");
}

// Without a routine, the title loses its " - routine" part and the log line has "Rutina:  Mensaje"
// with two blanks. The style 4+32 reaches the box as 36, and answer 6 is logged as Sí (byte ED).
TEST_F(TratamientoErroresTest, SinRutinaNegativoYBotonesPropios) {
    ui.RespuestasMsgBox = {6};
    ErrorRegistro e{-2147467259, "Unspecified error", "Microsoft OLE DB Provider"};
    EXPECT_EQ(GTratamientoErrores(app, e, 4 + 32), 6);
    const auto m = ui.Mensajes()[0];
    EXPECT_EQ(m.Texto, "Ha ocurrido el Siguiente Error (-2147467259) Unspecified error");
    EXPECT_EQ(m.Titulo, "Microsoft OLE DB Provider Aviso al operador!!! - 2 ");
    EXPECT_EQ(m.Estilo, 36);
    EXPECT_NE(Registro().find(" Rutina:  Mensaje Ha ocurrido"), std::string::npos) << Registro();
    EXPECT_NE(Registro().find("Respondi\xF3 : S\xED\r\n"), std::string::npos);
}

TEST(TratamientoErrores, PalabrasDeCadaRespuesta) {
    // Nine entries for answers 0 through 8. Only 2 to 7 have words; 1 is OK, which has none.
    const char* esperadas[] = {"", "", "Cancelar", "Abortar", "Reintentar", "Ignorar", "Sí", "No", ""};
    for (int r = 0; r <= 8; ++r) EXPECT_EQ(PalabraRespuesta(r), esperadas[r]) << r;
}

// Error 0 shows nothing and returns 0. GTratamientoErrores still creates an empty log in temporal,
// while the database twin creates no file in the program folder.
TEST_F(TratamientoErroresTest, ErrorCeroNoMuestraNiEscribePeroDejaElArchivo) {
    EXPECT_EQ(GTratamientoErrores(app, ErrorRegistro{0, "x", "y"}, std::nullopt, "Cfg"), 0);
    EXPECT_TRUE(ui.Historial.empty());
    EXPECT_TRUE(temporal.Existe("QLERR.LOG"));
    EXPECT_EQ(Registro(), "");

    EXPECT_EQ(TratamientoErroresBaseDatos(ui, programa.Ruta(), "", ErrorRegistro{0, "x", "y"}), 0);
    EXPECT_TRUE(ui.Historial.empty());
    EXPECT_FALSE(programa.Existe("QLERR.LOG"));
}

TEST_F(TratamientoErroresTest, VariosDialogosAnadenLineas) {
    ui.RespuestasMsgBox = {3, 5, 1};
    GTratamientoErrores(app, error3704);
    GTratamientoErrores(app, error3704, std::nullopt, "MenuExes");
    GTratamientoErrores(app, error3704);
    std::string log = Registro();
    EXPECT_NE(log.find(": Abortar\r\n"), std::string::npos);
    EXPECT_NE(log.find("Rutina: - MenuExes Mensaje"), std::string::npos);
    // "Respondi\xF3 : \r\n" is 14 bytes: 9 for the word, 3 for " : " and 2 for CR LF. The third
    // answer, 1, writes an empty word.
    EXPECT_EQ(log.substr(log.size() - 14), "Respondi\xF3 : \r\n");  // OK has no word
    size_t lineas = 0;
    // Counts CR LF pairs, stepping 2 past each one, so three dialogs must give exactly three
    // lines.
    for (size_t p = 0; (p = log.find("\r\n", p)) != std::string::npos; p += 2) ++lineas;
    EXPECT_EQ(lineas, 3u);
}

TEST_F(TratamientoErroresTest, UnaDescripcionDeVariasLineasQuedaEnUnaYSinClaves) {
    ui.RespuestasMsgBox = {5};
    ErrorRegistro e{-2147217843, "Login failed.\r\n[odbc] DSN=x;UID=sa;PWD=s3cr3t;\n", "ODBC"};
    GTratamientoErrores(app, e, std::nullopt, "OpenServerADODB");
    EXPECT_EQ(ui.Mensajes()[0].Texto.find("s3cr3t"), std::string::npos);
    std::string log = Registro();
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    // CR and LF each turn into a blank ("\r\n" gives two), the trailing break disappears, and the
    // password value becomes ****.
    EXPECT_NE(log.find("Login failed.  [odbc] DSN=x;UID=sa;PWD=****; Respondi"), std::string::npos) << log;
}

// tmp decides when it is not blank. A blank tmp falls back to the system folder, tried as temp,
// then TMPDIR. A path without a final '/' gets one.
TEST_F(TratamientoErroresTest, CarpetaDelRegistro) {
    EXPECT_EQ(CarpetaRegistroG(), temporal.Ruta());
    {
        // temp is only tested: its value is not the folder.
        VariableTemporal otroTemp("temp", programa.Ruta("no-es-esta").c_str());
        EXPECT_EQ(CarpetaRegistroG(), temporal.Ruta());
    }
    {
        // A blank tmp: the temporary folder of the system (temp first).
        VariableTemporal blancos("tmp", "   "), otroTemp("temp", programa.Ruta().c_str());
        EXPECT_EQ(CarpetaRegistroG(), programa.Ruta());
    }
    {
        VariableTemporal sinTemp("temp", nullptr), sinTmp("tmp", nullptr), dir("TMPDIR", programa.Ruta().c_str());
        EXPECT_EQ(CarpetaRegistroG(), programa.Ruta());
    }
    VariableTemporal sinBarra("tmp", (temporal.Ruta() + "sub").c_str());
    EXPECT_EQ(CarpetaRegistroG(), temporal.Ruta() + "sub/");
}

TEST_F(TratamientoErroresTest, SinPoderEscribirElDialogoSigue) {
    temporal.Escribir("archivo", "");
    // tmp names a folder under a regular file, so the log cannot be created. Both functions must
    // still show the box and return its answer.
    VariableTemporal imposible("tmp", temporal.Ruta("archivo/sub").c_str());
    ui.RespuestasMsgBox = {5, 4};
    EXPECT_EQ(GTratamientoErrores(app, error3704), 5);
    EXPECT_EQ(TratamientoErroresBaseDatos(ui, programa.Ruta(), temporal.Ruta("archivo/QLERR.LOG"), error3704), 4);
    EXPECT_EQ(ui.Mensajes().size(), 2u);
}

TEST_F(TratamientoErroresTest, UnDiscoLlenoNoDejaMediaLineaEnElRegistro) {
    // The two twins, each on its own log: the line goes in whole or not at all.
    const std::string antes = "12-31-2025 10:00:00 Rutina: - Cfg Mensaje x Respondi\xF3 : Ignorar\r\n";
    temporal.Escribir("QLERR.LOG", antes);
    programa.Escribir("QLERR.LOG", antes);
    ui.RespuestasMsgBox = {5, 4};
    {
        // Caps file size at 20 bytes past the existing line, which is too small for a new line.
        // Both logs must keep their old bytes exactly.
        pruebas::LimiteArchivos lleno(antes.size() + 20);
        EXPECT_EQ(GTratamientoErrores(app, error3704, std::nullopt, "Cfg"), 5);
        EXPECT_EQ(TratamientoErroresBaseDatos(ui, programa.Ruta(), "", error3704, std::nullopt, "AbrirRecordset"), 4);
    }
    EXPECT_EQ(Registro(), antes);
    EXPECT_EQ(programa.Leer("QLERR.LOG"), antes);
    // With room again the next line starts on a line of its own.
    ui.RespuestasMsgBox = {3};
    GTratamientoErrores(app, error3704, std::nullopt, "Cfg");
    // rfind(antes, 0) == 0 means the log still starts with the old line.
    EXPECT_EQ(Registro().rfind(antes, 0), 0u);
    // What follows the old line must start with a timestamp, so no fragment of the failed write
    // was left behind.
    EXPECT_TRUE(std::regex_search(Registro().substr(antes.size()), kInicioLinea));
}

TEST_F(TratamientoErroresTest, ElGemeloDeLaBaseDeDatos) {
    ui.RespuestasMsgBox = {5, 4};
    EXPECT_EQ(TratamientoErroresBaseDatos(ui, programa.Ruta(), "", error3704, std::nullopt, "AbrirRecordset"), 5);
    EXPECT_EQ(ui.Mensajes()[0].Titulo, "ADODB.Recordset - AbrirRecordset Aviso al operador!!! - 5 ");
    EXPECT_EQ(ui.Mensajes()[0].Estilo, 18);
    EXPECT_NE(programa.Leer("QLERR.LOG").find("Rutina: - AbrirRecordset Mensaje"), std::string::npos);

    // ArchivoErrores takes the whole path; the program folder is left alone.
    std::string otro = temporal.Ruta("errores.txt");
    // With ArchivoErrores set, the line goes only to that path, and answer 4 is logged as
    // Reintentar.
    EXPECT_EQ(TratamientoErroresBaseDatos(ui, programa.Ruta(), otro, error3704), 4);
    EXPECT_NE(temporal.Leer("errores.txt").find("Respondi\xF3 : Reintentar\r\n"), std::string::npos);
    EXPECT_EQ(programa.Leer("QLERR.LOG").find("Reintentar"), std::string::npos);
    EXPECT_FALSE(temporal.Existe("QLERR.LOG"));  // GTratamientoErrores' log not touched
}

// The program folder's log copied from Windows as "qlerr.log" is the log.
TEST_F(TratamientoErroresTest, ElRegistroDelProgramaSeEncuentraSinMirarMayusculas) {
    programa.Escribir("qlerr.log", "anterior\r\n");
    // The existing lowercase file gets the line appended, and no uppercase twin is created.
    TratamientoErroresBaseDatos(ui, programa.Ruta(), "", error3704, std::nullopt, "AbrirRecordset");
    EXPECT_FALSE(programa.Existe("QLERR.LOG"));
    const std::string bytes = programa.Leer("qlerr.log");
    EXPECT_EQ(bytes.rfind("anterior\r\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("Rutina: - AbrirRecordset Mensaje"), std::string::npos) << bytes;
}

TEST_F(TratamientoErroresTest, DialogosDeProcedimiento) {
    ui.RespuestasMsgBox = {4, 5, 3};
    std::string hechos;
    int fallos = 1;
    // Answers 4, 5, 3 in turn. Step 1 fails once and is retried (4), then adds "1". Step 2 fails
    // and is ignored (5). Step 3 adds "3". Step 4 fails and is aborted (3), so step 5 never runs
    // and Ejecutar returns false.
    bool completo = Procedimiento(Politica::ReintentarIgnorar, DialogoG(app, "Cfg"))
                        .Paso([&] { if (fallos-- > 0) throw ErrorEjecucion(3704, "cerrado", "ADODB"); hechos += "1"; })
                        .Paso([&] { throw ErrorEjecucion(3219, "no permitido", "ADODB"); })
                        .Paso([&] { hechos += "3"; })
                        .Paso([&] { throw ErrorEjecucion(57, "E/S", "holdara"); })
                        .Paso([&] { hechos += "5"; })
                        .Ejecutar();
    EXPECT_FALSE(completo);
    EXPECT_EQ(hechos, "13");
    ASSERT_EQ(ui.Mensajes().size(), 3u);
    EXPECT_EQ(ui.Mensajes()[2].Titulo, "holdara - Cfg Aviso al operador!!! - 2 ");

    std::string archivoErrores;
    auto dialogo = DialogoBaseDatos(ui, programa.Ruta(), archivoErrores, "CierraRecordset");
    // Assigned after the dialog is built; the failure below still logs to db.log, because the path
    // is read when the error happens.
    archivoErrores = temporal.Ruta("db.log");  // read at each failure
    ui.RespuestasMsgBox = {5};
    EXPECT_EQ(dialogo(ErrorRegistro{3704, "x", "ADODB"}), 5);
    EXPECT_NE(temporal.Leer("db.log").find("- CierraRecordset"), std::string::npos);
}

}  // namespace
