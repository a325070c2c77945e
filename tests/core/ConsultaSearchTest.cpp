// The lookup engine on a company database: its set-up at start-up, its
// configuration, ConsultaSearch from the caller's side (what comes back after
// accepting, ticking, cancelling) and the three option pickers. The operator's
// part is scripted through the UI door.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "lookup/DefinicionConsulta.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/InicioSistema.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// Four accounts: C003 is the only one with Dada_De_Baja = 1 and P001 the only one with TIPO 'P'.
// The client lookups below list just C001 and C002. A lookup straight on MA_CUENTAS lists all four
// rows.
constexpr const char* kDatos = R"SQL(
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, RAZON_SOCIAL, CONTACTO, TIPO, Dada_De_Baja) VALUES
  ('C001', 'Ferreteria', 'Ferreteria San Martin', 'Jorge', 'C', 0),
  ('C002', 'Distribuidora', 'Distribuidora del Litoral', 'Marta', 'C', 0),
  ('C003', 'Corralon', 'Corralon El Puente', 'Luis', 'C', 1),
  ('P001', 'Aceros', 'Aceros Parana', 'Ana', 'P', 0);
)SQL";

// An absent list and an empty list both come out as an empty vector, so the tests that care about
// the difference check has_value() on their own.
std::vector<std::string> Textos(const std::optional<std::vector<Valor>>& valores) {
    std::vector<std::string> r;
    if (valores)
        for (const auto& v : *valores) r.push_back(ValorATexto(v));
    return r;
}

// Each test gets a fresh SesionPrueba. SetUp opens EMPRESA through the first entry of
// FormasDeConexion() only, unlike the tree tests, which run on every backend. It then loads
// kDatos. If the open fails, the ASSERT stops the test before any rows are inserted.
class ConsultaSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ADMIN";
        db.gUserPassWord = "x";
        db.OpenServerADODB(false, adUseClient, FormasDeConexion().front().Cadena(s.CarpetaDatos(), "EMPRESA"), false,
                           true);
        ASSERT_TRUE(db.gOpenFlag);
        db.gCnn().Execute(kDatos);
    }
    void Ejecutar(const std::string& sql) { s.DB().gCnn().Execute(sql); }
    // Preparing the lookups before handing out the engine writes consultas.qlr in the session
    // folder if it is missing. A test that needs its own definitions file must write it before
    // calling this, because an existing file is left alone.
    Lib_ClsCons3& Motor() {
        s.global.AlPrepararConsultas(s.carpeta.Ruta());
        return s.global.Consultas();
    }
    // What the operator does in the next lookup.
    void Operador(std::function<void(Lib_FrmCons3&)> accion) { s.ui.AccionesConsulta.push_back(std::move(accion)); }
    // Keeps only the lookup windows from the UI history, so a test can count how many lookups were
    // actually shown.
    std::vector<InterfazGuionada::Mostrado> Consultas() const {
        std::vector<InterfazGuionada::Mostrado> r;
        for (const auto& m : s.ui.Historial)
            if (m.Clase == InterfazGuionada::Tipo::Consulta) r.push_back(m);
        return r;
    }

    SesionPrueba s;
};

// Starting with a connection string switches the engine to the masks file, points it at
// consultas.qlr in the session folder and copies the DB connection string. It also writes the
// eleven standard definitions in their standard order, compared by cleaned table name.
TEST_F(ConsultaSearchTest, ElInicioPreparaElMotorYEscribeLasDefinicionesUnaVez) {
    std::string cadena;
    InicioSistema(s.global).Ejecutar(false, "@Server=(local); @DbName=EMPRESA; @Usuario=ADMIN; @Password=x;", cadena,
                                     adUseClient);
    const std::string ruta = s.carpeta.Ruta("consultas.qlr");
    Lib_ClsCons3& motor = s.global.Consultas();
    EXPECT_TRUE(motor.gUsarMascarasConsultas);
    EXPECT_EQ(motor.gRutaMascaraConsultas, ruta);
    EXPECT_EQ(motor.gConnString, s.DB().gConnString);
    auto definiciones = ArchivoConsultas::Leer(ruta);
    ASSERT_EQ(definiciones.size(), 11u);
    for (size_t i = 0; i < definiciones.size(); ++i)
        EXPECT_EQ(DefinicionConsulta::Limpiar(definiciones[i].Tabla), DefinicionesEstandar()[i].Tabla);

    // An existing file, whatever it holds, is left alone by the next start.
    s.carpeta.Escribir("consultas.qlr", DefinicionesEstandar()[3].Codificar());
    // Preparing again finds the file present and does not rewrite it: reading it back yields the
    // one definition just written, not eleven.
    s.global.AlPrepararConsultas(s.carpeta.Ruta());
    EXPECT_EQ(ArchivoConsultas::Leer(ruta).size(), 1u);
}

// The configuration rows are inserted before the engine is first obtained, so creating it is what
// reads them. The empty Stk_Nivel2 becomes the integer 0, and the lowercase 'si' still turns
// UsaConsultaLike on. A new engine also starts with Valores present but empty.
TEST_F(ConsultaSearchTest, LaCreacionLeeLaConfiguracion) {
    Ejecutar("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('MostrarStockenConsultas', 'SI'), "
             "('Stk_Nivel1', '255'), ('Stk_Nivel2', ''), ('UsaConsultaLike', 'si')");
    Lib_ClsCons3& motor = s.global.Consultas();
    EXPECT_EQ(motor.MuestraStock, "SI");
    EXPECT_EQ(ValorATexto(motor.StkNivel1), "255");
    EXPECT_EQ(motor.StkNivel2, Valor(int64_t{0}));
    // A missing key reads as one blank, which is not empty text.
    EXPECT_EQ(ValorATexto(motor.StkNivel3), " ");
    EXPECT_TRUE(motor.UsaConsultaLike());
    ASSERT_TRUE(motor.Valores.has_value());
    EXPECT_TRUE(motor.Valores->empty());
}

// The returned values follow the caller's field order (CODIGO, RAZON_SOCIAL), not the statement's
// column order (RAZON_SOCIAL, CODIGO, CONTACTO). The order-by column replaces whatever campo held,
// and ValorDevuelto holds that column's value.
TEST_F(ConsultaSearchTest, AceptarConCamposDevueltos) {
    Lib_ClsCons3& motor = Motor();
    std::string sentencia;
    Operador([&](Lib_FrmCons3& f) {
        sentencia = f.sql;
        // Typing "dist" in the first box brings the selection to Distribuidora del Litoral, and
        // that row is what accepting returns.
        f.CambioCaja(0, "dist");
        f.cmdAceptar_Click();
    });
    std::optional<std::vector<std::string>> campos = std::vector<std::string>{"CODIGO", "RAZON_SOCIAL"};
    std::string campo, where;
    motor.ConsultaSearch("VT_CLIENTES", campos, "", campo, where);
    EXPECT_EQ(sentencia,
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 "
              "ORDER BY RAZON_SOCIAL ");
    EXPECT_EQ(campo, "RAZON_SOCIAL");
    EXPECT_EQ(Textos(motor.Valores), (std::vector<std::string>{"C002", "Distribuidora del Litoral"}));
    EXPECT_EQ(ValorATexto(motor.ValorDevuelto), "Distribuidora del Litoral");
    ASSERT_TRUE(motor.Cantidades.has_value());
    EXPECT_TRUE(motor.Cantidades->empty());
    // The caller's field list is emptied by the call, so it has to be set again before each
    // lookup.
    EXPECT_FALSE(campos.has_value());
    EXPECT_EQ(Consultas().size(), 1u);
}

// An initial key moves the selection without narrowing the list: both client rows stay and the
// selection lands on the one whose text begins with FERR, so accepting returns C001.
TEST_F(ConsultaSearchTest, ClaveInicialPosicionaSinFiltrar) {
    Lib_ClsCons3& motor = Motor();
    size_t filas = 0;
    Operador([&](Lib_FrmCons3& f) {
        filas = f.NumFilas();
        f.cmdAceptar_Click();
    });
    std::optional<std::vector<std::string>> campos = std::vector<std::string>{"CODIGO"};
    std::string campo, where;
    motor.ConsultaSearch("VT_CLIENTES", campos, "FERR", campo, where);
    EXPECT_EQ(filas, 2u);
    EXPECT_EQ(Textos(motor.Valores), std::vector<std::string>{"C001"});
}

// Cancelling replaces the earlier "anterior" with empty text, leaves Valores absent and Cantidades
// present but empty, and still clears the caller's field list.
TEST_F(ConsultaSearchTest, CancelarNoDevuelveLista) {
    Lib_ClsCons3& motor = Motor();
    motor.ValorDevuelto = std::string("anterior");
    Operador([](Lib_FrmCons3& f) {
        f.CambioCaja(0, "a");
        f.cmdCancelar_Click();
    });
    std::optional<std::vector<std::string>> campos = std::vector<std::string>{"CODIGO"};
    std::string campo, where;
    motor.ConsultaSearch("VT_PROVEEDORES", campos, "", campo, where);
    EXPECT_EQ(motor.ValorDevuelto, Valor(std::string()));
    EXPECT_FALSE(motor.Valores.has_value());
    ASSERT_TRUE(motor.Cantidades.has_value());
    EXPECT_TRUE(motor.Cantidades->empty());
    EXPECT_FALSE(campos.has_value());

    // Closing the window without a button is the same for the caller.
    std::optional<std::vector<std::string>> otros = std::vector<std::string>{"CODIGO"};
    // No operator action is queued here, so the scripted window closes without a button.
    motor.ConsultaSearch("VT_PROVEEDORES", otros, "", campo, where);
    EXPECT_EQ(motor.ValorDevuelto, Valor(std::string()));
    EXPECT_FALSE(motor.Valores.has_value());
}

// The "C001" default would normally tick a row, yet every row starts unticked. The operator ticks
// all four rows and accepting returns the first shown column of each, in list order.
TEST_F(ConsultaSearchTest, ConMarcasDevuelveCadaFilaMarcada) {
    Lib_ClsCons3& motor = Motor();
    motor.Checks = true;
    std::vector<bool> marcasIniciales;
    Operador([&](Lib_FrmCons3& f) {
        for (size_t p = 0; p < f.NumFilas(); ++p) marcasIniciales.push_back(f.Marcada(p));
        for (size_t p = 0; p < f.NumFilas(); ++p) f.Marcar(p, true);
        f.cmdAceptar_Click();
    });
    std::optional<std::vector<std::string>> campos = std::vector<std::string>{"CODIGO"};
    std::string campo, where;
    // ValoresDefault would tick rows, but a lookup with ticks starts with none.
    motor.ConsultaSearch("MA_CUENTAS", campos, "", campo, where, "", false, "C001");
    EXPECT_EQ(marcasIniciales, std::vector<bool>(4, false));
    // The first column of every ticked row, in list order; CmpsDevueltos plays no part.
    EXPECT_EQ(Textos(motor.Valores),
              (std::vector<std::string>{"Aceros", "Corralon", "Distribuidora", "Ferreteria"}));
    // The lookup turns Checks off, so each lookup with ticks must set it again.
    EXPECT_FALSE(motor.Checks);
}

TEST_F(ConsultaSearchTest, TablaSinConfigurarTerminaConAviso) {
    // Written before Motor() so preparation keeps this one-entry file, whose last field is empty.
    // The engine then shows one information notice instead of a lookup window and leaves the
    // caller's field list untouched.
    s.carpeta.Escribir("consultas.qlr",
                       DefinicionConsulta{"MONEDAS", "TA_MONEDAS", "|DESCRIPCION|", ""}.Codificar());
    Lib_ClsCons3& motor = Motor();
    motor.Checks = true;
    std::optional<std::vector<std::string>> campos = std::vector<std::string>{"CODIGO"};
    std::string campo, where;
    motor.ConsultaSearch("TA_MONEDAS", campos, "", campo, where);
    ASSERT_EQ(s.ui.Mensajes().size(), 1u);
    EXPECT_EQ(s.ui.Mensajes()[0].Texto, "Debe configurar la consulta para esta tabla");
    EXPECT_EQ(s.ui.Mensajes()[0].Titulo, "Aviso al operador");
    EXPECT_EQ(s.ui.Mensajes()[0].Estilo, Estilo::Informacion);
    EXPECT_TRUE(Consultas().empty());
    ASSERT_TRUE(campos.has_value());
    EXPECT_EQ(*campos, std::vector<std::string>{"CODIGO"});
}

// MA_PRECIOS has no entry in the definitions file, so the statement is built from the table
// itself. The expected text lists the columns other than ID in reverse table order and orders by
// NOMBRE, which also replaces CODIGO in campo.
TEST_F(ConsultaSearchTest, DefinicionAutomaticaDesdeLaBase) {
    Ejecutar("CREATE TABLE MA_PRECIOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(10), NOMBRE VARCHAR(40), "
             "PRECIO NUMERIC(18,4)); INSERT INTO MA_PRECIOS VALUES (1, 'A1', 'Tornillo', 10), (2, 'B2', 'Arandela', 2)");
    Lib_ClsCons3& motor = Motor();
    std::string campo = "CODIGO", where;
    EXPECT_EQ(motor.ArmarSentencia("MA_PRECIOS", campo, where).Sentencia,
              "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM MA_PRECIOS  ORDER BY NOMBRE");
    EXPECT_EQ(campo, "NOMBRE");

    std::vector<std::string> primeraFila;
    Operador([&](Lib_FrmCons3& f) {
        for (size_t c = 0; c < f.NumColumnas(); ++c) primeraFila.emplace_back(f.Texto(0, c));
        f.cmdCancelar_Click();
    });
    std::optional<std::vector<std::string>> campos;
    std::string otro, w2;
    motor.ConsultaSearch("MA_PRECIOS", campos, "", otro, w2);
    // Ordered by NOMBRE, Arandela comes before Tornillo, so the first row shows PRECIO 2, NOMBRE
    // Arandela and CODIGO B2.
    EXPECT_EQ(primeraFila, (std::vector<std::string>{"2", "Arandela", "B2"}));
}

// The engine is taken without preparation and pointed at a file that does not exist. The statement
// then is only the table name plus a space, the list shows no rows, and accepting still yields a
// present, empty Valores.
TEST_F(ConsultaSearchTest, SinArchivoDeDefinicionesLaListaQuedaVacia) {
    Lib_ClsCons3& motor = s.global.Consultas();
    motor.gUsarMascarasConsultas = true;
    motor.gRutaMascaraConsultas = s.carpeta.Ruta("no-esta.qlr");
    std::string sentencia;
    size_t filas = 99;
    Operador([&](Lib_FrmCons3& f) {
        sentencia = f.sql;
        filas = f.NumFilas();
        f.cmdAceptar_Click();
    });
    std::optional<std::vector<std::string>> campos;
    std::string campo, where;
    motor.ConsultaSearch("V_MA_ARTICULOS", campos, "", campo, where);
    EXPECT_EQ(sentencia, "V_MA_ARTICULOS ");
    EXPECT_EQ(filas, 0u);
    ASSERT_TRUE(motor.Valores.has_value());
    EXPECT_TRUE(motor.Valores->empty());
}

// A statement with no ORDER BY makes the form sort the list itself (OrdenarPorLwv). By default the
// rows come out ascending by first column.
TEST_F(ConsultaSearchTest, SentenciaSinOrdenSeOrdenaSola) {
    Lib_ClsCons3& motor = Motor();
    std::vector<std::string> codigos;
    bool ordenada = false;
    Operador([&](Lib_FrmCons3& f) {
        ordenada = f.OrdenarPorLwv;
        for (size_t p = 0; p < f.NumFilas(); ++p) codigos.emplace_back(f.Texto(p, 0));
        f.cmdCancelar_Click();
    });
    std::optional<std::vector<std::string>> campos;
    std::string campo, where;
    motor.ConsultaSearch("SELECT RAZON_SOCIAL, CODIGO FROM MA_CUENTAS", campos, "", campo, where);
    EXPECT_TRUE(ordenada);
    EXPECT_EQ(codigos, (std::vector<std::string>{"Aceros Parana", "Corralon El Puente", "Distribuidora del Litoral",
                                                 "Ferreteria San Martin"}));

    // The list sorts in the order of texts the program's interface gives:
    // here by the first letter, from Z to A.
    s.ui.Medidas.OrdenTexto = [](size_t cuantos, const TextoAOrdenar& texto) {
        // Each key is one byte, 0xFF minus the first character, so later letters get smaller keys.
        // For example 'F' gives 0xB9 and 'A' gives 0xBE, so Ferreteria sorts before Aceros. Empty
        // text gets 0xFF and sorts last.
        ClavesDeTextos claves;
        for (size_t i = 0; i < cuantos; ++i) {
            const std::string_view t = texto(i);
            claves.Agregar(std::string(1, static_cast<char>(t.empty() ? 0xFF : 0xFF - t[0])));
        }
        return claves;
    };
    codigos.clear();
    Operador([&](Lib_FrmCons3& f) {
        for (size_t p = 0; p < f.NumFilas(); ++p) codigos.emplace_back(f.Texto(p, 0));
        f.cmdCancelar_Click();
    });
    motor.ConsultaSearch("SELECT RAZON_SOCIAL, CODIGO FROM MA_CUENTAS", campos, "", campo, where);
    EXPECT_EQ(codigos, (std::vector<std::string>{"Ferreteria San Martin", "Distribuidora del Litoral",
                                                 "Corralon El Puente", "Aceros Parana"}));
}

// ------------------------------------------------------------ option pickers

TEST_F(ConsultaSearchTest, MenuOpciones) {
    // The title becomes both the window caption and the single column's heading, and the
    // new-search button is hidden. Selecting row 1 of Pesos, Dolares, Euros and accepting returns
    // "Dolares".
    Lib_ClsCons3& motor = Motor();
    std::vector<std::string> filas;
    std::string caption, titulo;
    bool nuevaBusqueda = true;
    Operador([&](Lib_FrmCons3& f) {
        caption = f.Caption;
        nuevaBusqueda = f.NuevaBusquedaVisible;
        titulo = f.Columnas().at(0).Titulo;
        for (size_t p = 0; p < f.NumFilas(); ++p) filas.emplace_back(f.Texto(p, 0));
        f.Seleccionar(1);
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(motor.MenuOpciones("Moneda", {"Pesos", "Dolares", "Euros"}), "Dolares");
    EXPECT_EQ(caption, "Moneda");
    EXPECT_EQ(titulo, "Moneda");
    EXPECT_FALSE(nuevaBusqueda);
    // The options keep the order they were given.
    EXPECT_EQ(filas, (std::vector<std::string>{"Pesos", "Dolares", "Euros"}));

    // A single option shows an empty list.
    size_t unaSola = 99;
    Operador([&](Lib_FrmCons3& f) {
        unaSola = f.NumFilas();
        f.cmdAceptar_Click();
    });
    // With one option the list is empty, so accepting has nothing selected and returns empty text.
    EXPECT_EQ(motor.MenuOpciones("Moneda", {"Pesos"}), "");
    EXPECT_EQ(unaSola, 0u);
    // Cancelling gives empty text.
    EXPECT_EQ(motor.MenuOpciones("Moneda", {"Pesos", "Dolares"}), "");
}

// Each option's leading '1' or '0' sets its starting tick and is stripped from the shown text.
// After ticking row 2, the call returns empty text while Valores holds the ticked texts in list
// order.
TEST_F(ConsultaSearchTest, CheckOpciones) {
    Lib_ClsCons3& motor = Motor();
    std::vector<std::pair<std::string, bool>> filas;
    Operador([&](Lib_FrmCons3& f) {
        for (size_t p = 0; p < f.NumFilas(); ++p) filas.emplace_back(std::string(f.Texto(p, 0)), f.Marcada(p));
        f.Marcar(2, true);
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(motor.CheckOpciones("Tipos", std::nullopt, {"1Insert", "0Update", "0Delete"}), "");
    EXPECT_EQ(filas, (std::vector<std::pair<std::string, bool>>{{"Insert", true}, {"Update", false}, {"Delete", false}}));
    EXPECT_EQ(Textos(motor.Valores), (std::vector<std::string>{"Insert", "Delete"}));
}

// The file mixes CRLF and LF endings and holds a one-byte accented letter. Each line shows without
// its ending and with the accented text the expected value spells out, and typing "seg" selects
// Segunda.
TEST_F(ConsultaSearchTest, ConsultaDesdeArchivo) {
    Lib_ClsCons3& motor = Motor();
    s.carpeta.Escribir("lineas.txt", "Primera l\xEDnea\r\nSegunda\r\nTercera\n");
    std::vector<std::string> filas;
    Operador([&](Lib_FrmCons3& f) {
        for (size_t p = 0; p < f.NumFilas(); ++p) filas.emplace_back(f.Texto(p, 0));
        f.CambioCaja(0, "seg");
        f.cmdAceptar_Click();
    });
    EXPECT_EQ(motor.ConsultaDesdeArchivo("Archivo", s.carpeta.Ruta("lineas.txt"), ","), "Segunda");
    EXPECT_EQ(filas, (std::vector<std::string>{"Primera línea", "Segunda", "Tercera"}));

    const std::string falta = s.carpeta.Ruta("no-esta.txt");
    // A missing file returns empty text and gives a single OK-only notice naming the path. The
    // earlier successful read added no notice.
    EXPECT_EQ(motor.ConsultaDesdeArchivo("Archivo", falta, ","), "");
    ASSERT_EQ(s.ui.Mensajes().size(), 1u);
    EXPECT_EQ(s.ui.Mensajes()[0].Texto, "No existe el archivo " + falta + " que desea consultar consulta ");
    EXPECT_EQ(s.ui.Mensajes()[0].Estilo, Estilo::SoloAceptar);
}

}  // namespace
