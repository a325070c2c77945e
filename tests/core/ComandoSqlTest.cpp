// The statement console's own rules, without a database: its options, the GO
// lines that cut batches, how each value is printed; the terminal's UI door
// that answers boxes without a window and refuses the dialogs; and when a
// window can be tried at all. The console as a program (batches, result sets,
// errors, exit codes) is tested by running it: tests/programa/.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <filesystem>

#include "access/ModeloAcceso.h"
#include "apoyo/CarpetaPrueba.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "startup/ModGlobal.h"
#include "startup/Aplicacion.h"
#include "startup/ComandoSql.h"
#include "ui/InterfazConsola.h"
#include "ui/InterfazGuionada.h"
#include "ui/Pantalla.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;

namespace {

// Each case only parses options. An invalid case must explain itself, and its expected parametros
// and ayuda fields are not used.
TEST(ComandoSql, Opciones) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> argumentos;
        bool valido;
        std::string parametros;
        bool ayuda;
    } casos[] = {
        {"sinOpciones", {"--sql"}, true, "", false},
        {"parametros", {"--sql", "--parametros", "@Server=s; @Usuario=u;"}, true, "@Server=s; @Usuario=u;", false},
        // Only the option's own "=" separates: the line keeps its "=" signs.
        {"parametrosConIgual", {"--sql", "--parametros=@Server=s; @Usuario=u;"}, true, "@Server=s; @Usuario=u;", false},
        {"ayuda", {"--sql", "--help"}, true, "", true},
        {"ayudaConValor", {"--sql", "--help=si"}, false, "", false},
        {"parametrosSinValor", {"--sql", "--parametros"}, false, "", false},
        {"parametrosDosVeces", {"--sql", "--parametros", "a", "--parametros", "b"}, false, "", false},
        {"opcionDesconocida", {"--sql", "--tabla", "T"}, false, "", false},
        {"textoSuelto", {"--sql", "SELECT 1"}, false, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string error;
        auto o = ComandoSql::Leer(c.argumentos, error);
        ASSERT_EQ(o.has_value(), c.valido) << error;
        if (!o) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->Parametros, c.parametros);
        EXPECT_EQ(o->Ayuda, c.ayuda);
    }
}

TEST(ComandoSql, LineasQueSeparanLotes) {
    // A separator is GO alone on its line, in any letter case, with optional spaces, tabs or a
    // trailing carriage return. Anything more, even a count or a comment, makes it an ordinary
    // line.
    for (const char* l : {"GO", "go", "Go", "  GO", "GO  ", "\tgO\t", "GO\r"}) EXPECT_TRUE(ComandoSql::EsSeparador(l)) << l;
    for (const char* l : {"", "   ", "G O", "GO;", "GO 2", "GOTO", "-- GO", "SELECT 1 GO", "GO -- fin", "GOo"})
        EXPECT_FALSE(ComandoSql::EsSeparador(l)) << l;
}

// Worked examples: 0.1 prints as 0.1, 1e20 as 1e+20, and 1234567.25 without thousands separators.
// Moneda keeps four decimals of its ten-thousandths, so 125000 prints 12.5000. Tabs, line breaks
// and backslashes are escaped, so each value stays on one line.
TEST(ComandoSql, ValoresComoSeImprimen) {
    struct Caso {
        const char* nombre;
        Valor valor;
        std::string texto;
    } casos[] = {
        {"nulo", Nulo{}, "NULL"},
        {"bitVerdadero", true, "1"},
        {"bitFalso", false, "0"},
        {"entero", int64_t{-1234567}, "-1234567"},
        {"enteroGrande", int64_t{9000000000}, "9000000000"},
        {"decimal", 2.5, "2.5"},
        {"decimalSinMiles", 1234567.25, "1234567.25"},
        {"decimalPequeno", -0.0001, "-0.0001"},
        {"decimalExacto", 0.1, "0.1"},
        {"decimalEnorme", 1e20, "1e+20"},
        {"moneda", Moneda::DesdeDiezmilesimos(125000), "12.5000"},
        {"monedaNegativaMenorQueUno", Moneda::DesdeDiezmilesimos(-1), "-0.0001"},
        {"monedaMillones", Moneda::DesdeDiezmilesimos(12345678900000), "1234567890.0000"},
        {"fecha", FechaHora{2024, 12, 1, 0, 0, 0}, "2024-12-01 00:00:00"},
        {"fechaYHora", FechaHora{1999, 1, 31, 23, 5, 9}, "1999-01-31 23:05:09"},
        {"texto", std::string("Peña S.A."), "Peña S.A."},
        {"textoVacio", std::string(), ""},
        {"textoConTabYSaltos", std::string("a\tb\r\nc"), "a\\tb\\r\\nc"},
        {"barraInvertida", std::string("C:\\Veltra"), "C:\\\\Veltra"},
    };
    for (const auto& c : casos) EXPECT_EQ(ComandoSql::TextoValor(c.valor), c.texto) << c.nombre;
}

// With no display, each box is answered with the button that does nothing: Aceptar when it is the
// only choice, otherwise Cancelar, Abortar or No.
TEST(InterfazConsola, SinPantallaCadaCajaTieneSuBotonSeguro) {
    struct Caso {
        int estilo;
        int respuesta;
    } casos[] = {
        {Estilo::SoloAceptar | Estilo::Critico, Respuesta::Aceptar},
        {Estilo::AceptarCancelar, Respuesta::Cancelar},
        {Estilo::AbortarReintentarIgnorar | Estilo::Critico, Respuesta::Abortar},
        {Estilo::SiNoCancelar, Respuesta::Cancelar},
        {Estilo::SiNo | Estilo::Critico, Respuesta::No},
        {Estilo::ReintentarCancelar, Respuesta::Cancelar},
    };
    for (const auto& c : casos) {
        std::ostringstream errores;
        // The second argument opens the window door on demand; returning nullptr means there is no
        // display.
        InterfazConsola ui(errores, [] { return nullptr; });
        // The line breaks become single spaces ("\r\n " and "\r" each give one), the title " Aviso
        // " is trimmed to "Aviso", and the Pwd value is masked.
        EXPECT_EQ(ui.MsgBox("Se perdio la conexion\r\n Servidor x\rPwd=secreto;", c.estilo, " Aviso "), c.respuesta)
            << c.estilo;
        // One line, the password hidden.
        EXPECT_EQ(errores.str(), "Aviso: Se perdio la conexion Servidor x Pwd=****;\n");
        // A box is answered rather than refused, so no refused window is recorded.
        EXPECT_TRUE(ui.VentanaNegada().empty());
    }
}

TEST(InterfazConsola, SinPantallaElDialogoDeAccesoSeNiega) {
    std::ostringstream errores;
    int intentos = 0;
    InterfazConsola ui(errores, [&] {
        ++intentos;
        return nullptr;
    });
    // Only the opener's call count is checked here.
    ui.DoEvents();  // pending events never open the display
    EXPECT_EQ(intentos, 0);

    Aplicacion app(ui, "/nada/");
    Utilidades util(ui, "/nada/holdara.key");
    ModeloAcceso modelo(app, util);
    modelo.Aceptar = true;
    // The access dialog cannot be answered from the terminal: it is refused, Aceptar is cleared,
    // and its title becomes the refused window.
    ui.MostrarAcceso(modelo);
    EXPECT_FALSE(modelo.Aceptar);
    EXPECT_NE(ui.VentanaNegada().find("Control de Acceso"), std::string::npos) << ui.VentanaNegada();

    // The input box gives an empty string, and the file picker returns false and leaves the chosen
    // path as it was.
    EXPECT_EQ(ui.InputBox("ingrese el password:", "Password Access", "x"), "");
    std::string elegido = "sin tocar";
    EXPECT_FALSE(ui.MostrarAbrir(OpcionesAbrir{"Buscar Base de Datos", "x|*.MDB", ""}, elegido));
    EXPECT_EQ(elegido, "sin tocar");
    EXPECT_EQ(intentos, 1);  // tried once, remembered
    // The first refusal is the one the command reports.
    EXPECT_NE(ui.VentanaNegada().find("Control de Acceso"), std::string::npos) << ui.VentanaNegada();
    // Refusals are reported through VentanaNegada and are not written to the error stream.
    EXPECT_TRUE(errores.str().empty());
}

TEST(InterfazConsola, ConPantallaTodoVaALaPuertaDeVentanas) {
    std::ostringstream errores;
    InterfazGuionada ventanas("Holdara");
    ventanas.RespuestasMsgBox = {Respuesta::Si};
    ventanas.RespuestasInputBox = {"clave"};
    int intentos = 0;
    // Here the opener returns a scripted window door, so boxes are passed to it and answered from
    // its queued responses.
    InterfazConsola ui(errores, [&]() -> InterfazUsuario* {
        ++intentos;
        return &ventanas;
    });
    EXPECT_EQ(ui.TituloPredeterminado(), "holdara");  // nothing opened yet
    EXPECT_EQ(ui.MsgBox("texto", Estilo::SiNo, "t"), Respuesta::Si);
    EXPECT_EQ(ui.InputBox("p", "t", ""), "clave");
    ui.DoEvents();
    // One opening serves every later call.
    EXPECT_EQ(intentos, 1);
    EXPECT_EQ(ventanas.EventosProcesados, 1);
    // Once the door is open, the title comes from it.
    EXPECT_EQ(ui.TituloPredeterminado(), "Holdara");
    // The message box and the input box are recorded; DoEvents is not.
    ASSERT_EQ(ventanas.Historial.size(), 2u);
    EXPECT_EQ(ventanas.Historial[0].Texto, "texto");
    EXPECT_TRUE(errores.str().empty());
    EXPECT_TRUE(ui.VentanaNegada().empty());
}

TEST(Pantalla, CuandoSePuedeIntentarUnaVentana) {
    struct Caso {
        const char* plataforma;
        const char* display;
        const char* wayland;
        bool falta;
    } casos[] = {
        {nullptr, nullptr, nullptr, true},
        {"", "", "", true},
        {nullptr, ":0", nullptr, false},
        {nullptr, nullptr, "wayland-0", false},
        // A named platform decides by itself; if it fails, that is caught where
        // the windows are opened.
        {"offscreen", nullptr, nullptr, false},
        {"xcb", nullptr, nullptr, false},
    };
    for (const auto& c : casos) {
        // Pantalla::Falta gives the reason a window cannot be tried, or an empty text when it can.
        // With neither the display nor the wayland value set (null or empty), there is a reason;
        // either one set is enough to try.
        std::string falta = Pantalla::Falta(c.plataforma, c.display, c.wayland);
        EXPECT_EQ(!falta.empty(), c.falta) << (c.plataforma ? c.plataforma : "-") << (c.display ? c.display : "-");
        // Whatever the reason says, it fits on one line.
        EXPECT_EQ(falta.find('\n'), std::string::npos);
    }
}

// A user who is not an administrator, confidentiality on: every spelling of a
// confidential table reaches its view, literals stay as typed (the marker in
// one is no marker), and a batch the reader cannot read is refused.
TEST(ComandoSql, VistasConfidencialesParaQuienNoEsAdministrador) {
    CarpetaPrueba carpeta;
    std::filesystem::create_directory(carpeta.Ruta("datos"));
    // Row 2 is marked CONFIDENCIAL, so every case that reads the ledger expects only 1.
    EsquemaEmpresa::CrearBase(carpeta.Ruta("datos/DEMO_NORTE.db"),
                              std::string(EsquemaEmpresa::SqlEmpresa()) + EsquemaEmpresa::SqlDemo(1, "DEMO_NORTE") +
                                  "INSERT INTO MV_ASIENTOS (NUMERO, CONFIDENCIAL) VALUES (1, 0), (2, 1);"
                                  "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('SS_CONFIDENCIALIDAD', 'SI');");
    const OpcionesSql opciones{"@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=x; @Caja=1;"};
    // In valorQueNombraTablas the table names inside the quoted text come back exactly as typed.
    // In marcaEnUnValor the marker inside a string and inside a comment is left alone.
    struct Caso {
        const char* nombre;
        std::string lote, salida;
        bool error;
    } casos[] = {
        {"sinBlancoAlFinal", "SELECT NUMERO FROM MV_ASIENTOS", "NUMERO\n1\n", false},
        {"corchetes", "SELECT NUMERO FROM [MV_ASIENTOS]", "NUMERO\n1\n", false},
        {"propietarioYSalto", "SELECT NUMERO FROM dbo.MV_ASIENTOS\nORDER BY NUMERO", "NUMERO\n1\n", false},
        {"tabuladorYComa", "SELECT A.NUMERO FROM\tmv_asientos A,TA_BANCOS B WHERE 1 = 1 GROUP BY A.NUMERO",
         "NUMERO\n1\n", false},
        {"parentesis", "SELECT COUNT(*) AS N FROM (SELECT NUMERO FROM MV_ASIENTOS)X", "N\n1\n", false},
        {"valorQueNombraTablas",
         "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOTA', 'Saldo según MA_CUENTAS y V_TA_CAJAS ')\n"
         "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'NOTA'",
         "Valor\nSaldo según MA_CUENTAS y V_TA_CAJAS \n", false},
        {"marcaEnUnValor", "SELECT 'soporte@Admin_Sistemas.com' AS Mail -- @Admin_",
         "Mail\nsoporte@Admin_Sistemas.com\n", false},
        {"ilegible", "SELECT NUMERO FROM MV_ASIENTOS WHERE", "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::ostringstream salida, errores;
        // Each case gets a fresh console, application and global with no display; only the
        // database file is shared, and rows inserted by one case stay for the next.
        InterfazConsola ui(errores, [] { return nullptr; });
        Aplicacion app(ui, carpeta.Ruta());
        ModGlobal global(app);
        // A GO line closes the batch so the console runs it.
        std::istringstream entrada(c.lote + "\nGO\n");
        EXPECT_EQ(ComandoSql::Ejecutar(global, opciones, entrada, salida, errores),
                  c.error ? ComandoSql::Fallido : ComandoSql::Correcto)
            << errores.str();
        EXPECT_EQ(salida.str(), c.salida);
        // A refused batch prints nothing to the output and explains itself on standard error; a
        // good batch writes nothing there.
        if (c.error)
            EXPECT_NE(errores.str().find("no se pudo leer"), std::string::npos) << errores.str();
        else
            EXPECT_EQ(errores.str(), "");
    }
}

}  // namespace
