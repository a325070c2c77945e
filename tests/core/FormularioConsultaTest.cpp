// The list lookup form's model on a company database: columns and their
// widths, rows and stock colours, finding as the operator types, F5
// narrowing in both search modes, the list's keys (quantities included), the
// shortage report, what each button returns, sorting, the width file and
// "N&uevo".

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/LimiteArchivos.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "lookup/ArchivoAnchos.h"
#include "lookup/Lib_FrmCons3.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// The seeded articles vary stock and reorder point, and include an apostrophe, an initial Ñ and
// one suspended row, which the SUSPENDIDO = 0 statement below must leave out.
constexpr const char* kArticulos = R"SQL(
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) VALUES
  ('MART-500', 'Martillo carpintero', 8950, 42, 10, 0),
  ('CAJA-R', 'Caja roja grande', 1200, 5, 0, 0),
  ('CAJA-A', 'Caja azul', 1100, 0, 0, 0),
  ('CJR-01', 'Cajon rojo', 3000, 1, 2, 0),
  ('OBR-1', 'Llave O''Brien', 700, 3, 1, 0),
  ('NIN-1', 'Ñandú de adorno', 450, 7, 0, 0),
  ('SUSP-1', 'Caja suspendida', 100, 1, 0, 1);
)SQL";

// The F5 tests expect a narrowing condition spliced between this statement's WHERE and its ORDER
// BY, and SqlInicial gives it back with one trailing space.
const std::string kSentenciaArticulos =
    "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
    "DESCRIPCION";

// Each test opens a session on database EMPRESA with the first connection form, seeds the articles
// and records, in order, every box text the view is told to show.
class FormularioConsultaTest : public ::testing::Test {
protected:
    void SetUp() override {
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "x";
        // Success is checked through gOpenFlag just after; seeding and every later statement need
        // the connection open.
        db.OpenServerADODB(false, adUseClient, FormasDeConexion().front().Cadena(s.CarpetaDatos(), "EMPRESA"), false,
                           true);
        ASSERT_TRUE(db.gOpenFlag);
        Ejecutar(kArticulos);
        // The callback reads frm.Cajas when it runs, so each entry is the box text as it stood at
        // that moment; the begins-with F5 test relies on this to see the text before the box is
        // emptied.
        frm.Vista.CajaCambiada = [this](int caja) { cajasMostradas.emplace_back(caja, frm.Cajas[caja].Texto); };
    }
    void Ejecutar(const std::string& sql) { s.DB().gCnn().Execute(sql); }
    // Reads a statement's rows directly as text through NuloATexto, bypassing the form, to give
    // expected values; a statement that leaves the recordset closed yields no rows.
    std::vector<std::vector<std::string>> Filas(const std::string& sql) {
        Recordset rs = s.DB().gCnn().Execute(sql);
        std::vector<std::vector<std::string>> r;
        for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
            std::vector<std::string> fila;
            for (long i = 0; i < rs.Fields().Count(); ++i) fila.push_back(Utilidades::NuloATexto(rs.Fields(i).Value()));
            r.push_back(fila);
        }
        return r;
    }
    // Form_Load reads frm.sql, so the statement must be set first; a later bare Form_Load reuses
    // the last one.
    void Cargar(const std::string& sql) {
        frm.sql = sql;
        frm.Form_Load();
    }
    std::vector<std::string> Columna(size_t c) const {
        std::vector<std::string> r;
        for (size_t p = 0; p < frm.NumFilas(); ++p) r.emplace_back(frm.Texto(p, c));
        return r;
    }
    // A marker text stands for no selection so that case can be compared like any row.
    std::string Seleccionado(size_t c = 0) const {
        return frm.Seleccion() < 0 ? "<ninguna>" : std::string(frm.Texto(static_cast<size_t>(frm.Seleccion()), c));
    }

    SesionPrueba s;
    // frm is built from s.global, and members are constructed in declaration order, so s must stay
    // declared before frm.
    Lib_FrmCons3 frm{s.global};
    std::vector<std::pair<int, std::string>> cajasMostradas;
};

// ------------------------------------------------------------ columns and rows

TEST_F(FormularioConsultaTest, AnchosDeColumnaEnLetrasX) {
    // Each column type meets a different width rule: VARCHAR(200) and VARCHAR(60) both give 60 X,
    // money and numeric give 12, VARCHAR(5) its own 5.
    Ejecutar("CREATE TABLE TA_PRUEBA (LARGO VARCHAR(200), MEDIO VARCHAR(60), IMPORTE MONEY, CANT NUMERIC(18,4), "
             "CORTO VARCHAR(5)); INSERT INTO TA_PRUEBA VALUES ('a', 'b', 1, 2, 'c')");
    struct Caso {
        const char* nombre;
        std::string sql, valoresDefault;
        std::vector<int> equis;
    };
    const std::vector<Caso> casos = {
        {"texto largo a 60, dinero y numerico a 12", "SELECT * FROM TA_PRUEBA", "", {60, 60, 12, 12, 5}},
        {"@10 suma diez fuera de articulos", "SELECT * FROM TA_PRUEBA", "@10", {70, 70, 22, 22, 15}},
        // The literal is a varchar(14), as SQL Server describes it.
        {"@10 no cambia nada en articulos", "SELECT *, 'V_MA_ARTICULOS' AS ORIGEN FROM TA_PRUEBA", "@10",
         {60, 60, 12, 12, 5, 14}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Widths are a count of X times AnchoCaracter: with 100 per X, 60 X is 6000.
        frm.AnchoCaracter = 100;
        // ValoresDefault is set for each case because "@10" adds ten X to every column, 60
        // becoming 70, except when the statement mentions V_MA_ARTICULOS, here only inside a
        // literal.
        frm.ValoresDefault = c.valoresDefault;
        Cargar(c.sql);
        ASSERT_EQ(frm.NumColumnas(), c.equis.size());
        for (size_t i = 0; i < c.equis.size(); ++i) EXPECT_EQ(frm.Columnas()[i].Ancho, c.equis[i] * 100.0) << i;
    }
}

TEST_F(FormularioConsultaTest, CajasDeBusquedaYTitulosDePrecios) {
    // A column aliased PRECIO1 takes its title from the NOM_PCLASE1 row of TA_CONFIGURACION.
    Ejecutar("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOM_PCLASE1', 'Lista mayorista')");
    Cargar("SELECT IDARTICULO, DESCRIPCION, PRECIO AS PRECIO1, PRECIO AS Precio2 FROM V_MA_ARTICULOS");
    // There is one search box per field, in field order, each holding its field name and a tab
    // index equal to its position.
    ASSERT_EQ(frm.Cajas.size(), 4u);
    EXPECT_EQ(frm.Cajas[1].Campo, "DESCRIPCION");
    EXPECT_EQ(frm.Cajas[3].TabIndex, 3);
    EXPECT_EQ(frm.Columnas()[2].Titulo, "Lista mayorista");
    // A key without a row reads as one blank.
    EXPECT_EQ(frm.Columnas()[3].Titulo, " ");
    // IndiceColumna trims and ignores case and counts from 1, so DESCRIPCION is 2; 0 means not
    // found.
    EXPECT_EQ(frm.IndiceColumna("  descripcion "), 2);
    EXPECT_EQ(frm.IndiceColumna("NO_ESTA"), 0);

    // A reload with fewer fields keeps the surplus boxes as they were.
    frm.sql = "SELECT IDARTICULO FROM V_MA_ARTICULOS";
    // Boxes beyond the new field count are not removed, so Cajas.size() can exceed NumColumnas().
    frm.Form_Load();
    ASSERT_EQ(frm.Cajas.size(), 4u);
    EXPECT_EQ(frm.Cajas[3].Campo, "Precio2");
    EXPECT_EQ(frm.NumColumnas(), 1u);
}

TEST_F(FormularioConsultaTest, ColoresDeStock) {
    Ejecutar("CREATE TABLE STK_ARTICULOS_PRUEBA (IDARTICULO VARCHAR(10), PUNTOPEDIDO NUMERIC(18,4), "
             "Stock NUMERIC(18,4))");
    struct Caso {
        int punto, stock;
        int32_t color;
    };
    // Expected colour by reorder point and stock: no point with stock gives level 1, stock above
    // the point 2, below it 3, and stock equal to the point, zero stock or a negative point 4.
    const std::vector<Caso> casos = {{0, 5, 1}, {10, 15, 2}, {10, 5, 3}, {10, 10, 4}, {0, 0, 4}, {-1, 3, 4}};
    for (size_t i = 0; i < casos.size(); ++i)
        Ejecutar("INSERT INTO STK_ARTICULOS_PRUEBA VALUES ('A" + std::to_string(i) + "', " +
                 std::to_string(casos[i].punto) + ", " + std::to_string(casos[i].stock) + ")");
    frm.MuestraStock = "si";
    frm.StkNivel1 = int64_t{1};
    // The levels are Valor variants; the text "2" counts as a colour just as the numbers do.
    frm.StkNivel2 = std::string("2");
    frm.StkNivel3 = int64_t{3};
    frm.StkNivel4 = int64_t{4};
    Cargar("SELECT IDARTICULO, PUNTOPEDIDO, Stock FROM STK_ARTICULOS_PRUEBA");
    // The list must count as an articles list for any colour to apply; the assert stops the test
    // if it does not.
    ASSERT_TRUE(frm.EsArticulos());
    ASSERT_EQ(frm.NumFilas(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(frm.ColorFila(i), casos[i].color) << i;

    // A colour that is not a number leaves the row plain; so does a list
    // without colouring, and a row set of one field.
    frm.StkNivel1 = std::string(" ");
    frm.Form_Load();
    EXPECT_EQ(frm.ColorFila(0), -1);
    EXPECT_EQ(frm.ColorFila(1), 2);
    frm.MuestraStock = "NO";
    frm.Form_Load();
    EXPECT_EQ(frm.ColorFila(1), -1);
    frm.MuestraStock = "SI";
    Cargar("SELECT IDARTICULO FROM STK_ARTICULOS_PRUEBA");
    EXPECT_EQ(frm.ColorFila(1), -1);
}

TEST_F(FormularioConsultaTest, TextoDeCadaClaseDeValor) {
    // One row per kind of value, chosen to stress text conversion: a padded string, negative and
    // many-decimal money, a tiny negative numeric, date-only and timed datetimes, a very large
    // float, zero.
    Ejecutar("CREATE TABLE TA_TIPOS (T VARCHAR(10), M MONEY, N NUMERIC(18,4), D DATETIME, F FLOAT, I INT); "
             "INSERT INTO TA_TIPOS VALUES ('  x  ', -0.5, 12.34, '20240305', 0.1, -7), "
             "('y', 1234567.0001, 0, '20240305 10:30:00', 1e20, 0), ('z', 10, -0.0001, '19991231 00:00:01', 2.5, 42)");
    const std::string sql = "SELECT T, M, N, D, F, I FROM TA_TIPOS";
    Cargar(sql);
    // Every cell reads as the value's own text (the first trimmed).
    auto esperadas = Filas(sql);
    ASSERT_EQ(frm.NumFilas(), esperadas.size());
    for (size_t f = 0; f < esperadas.size(); ++f) {
        EXPECT_EQ(frm.Texto(f, 0), Utilidades::Recortar(esperadas[f][0]));
        for (size_t c = 1; c < esperadas[f].size(); ++c) EXPECT_EQ(frm.Texto(f, c), esperadas[f][c]) << f << "," << c;
    }
    EXPECT_EQ(frm.Texto(0, 1), "-0.5");
    EXPECT_EQ(frm.Texto(1, 1), "1234567.0001");
    // Datetimes show day first; a midnight time is left out, while 10:30 is shown with its
    // seconds.
    EXPECT_EQ(frm.Texto(1, 3), "05/03/2024 10:30:00");
    EXPECT_EQ(frm.Texto(0, 3), "05/03/2024");
}

TEST_F(FormularioConsultaTest, ValorNuloPasaPorElDialogo) {
    Ejecutar("CREATE TABLE TA_NULOS (CODIGO VARCHAR(5), NOMBRE VARCHAR(20), NOTA VARCHAR(20)); INSERT INTO TA_NULOS "
             "VALUES ('A', 'uno', 'nota a'), ('B', NULL, 'nota b'), ('C', 'tres', 'nota c')");
    // The NULL in row B raises a dialog during loading; Ignorar lets reading go on and the cell
    // stays empty.
    s.ui.RespuestasMsgBox = {Respuesta::Ignorar};
    Cargar("SELECT CODIGO, NOMBRE, NOTA FROM TA_NULOS ORDER BY CODIGO");
    EXPECT_EQ(Columna(1), (std::vector<std::string>{"uno", "", "tres"}));
    EXPECT_EQ(Columna(2), (std::vector<std::string>{"nota a", "nota b", "nota c"}));
    // Exactly one dialog, for the one NULL, and its title names FORM_LOAD.
    ASSERT_EQ(s.ui.Mensajes().size(), 1u);
    EXPECT_NE(s.ui.Mensajes()[0].Titulo.find("FORM_LOAD"), std::string::npos);

    // Any other answer ends the reading with the rows read so far; the row
    // left half-way keeps nothing after the failed cell.
    s.ui.RespuestasMsgBox = {Respuesta::Abortar};
    frm.Form_Load();
    EXPECT_EQ(Columna(0), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Columna(2), (std::vector<std::string>{"nota a", ""}));
    // CantidadLeida counts row B although its reading stopped partway.
    EXPECT_EQ(frm.CantidadLeida(), 2);
}

TEST_F(FormularioConsultaTest, ValoresDefaultMarcanFilas) {
    // Ticks need CheckBoxes; ValoresDefault lists CampoDevuelto values, matched here without
    // regard to case, whose rows start ticked.
    frm.CheckBoxes = true;
    frm.CampoDevuelto = "IDARTICULO";
    frm.ValoresDefault = "caja-r,mart-500";
    Cargar("SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS ORDER BY IDARTICULO");
    std::vector<std::string> marcadas;
    for (size_t p = 0; p < frm.NumFilas(); ++p)
        if (frm.Marcada(p)) marcadas.emplace_back(frm.Texto(p, 1));
    EXPECT_EQ(marcadas, (std::vector<std::string>{"CAJA-R", "MART-500"}));
}

// ------------------------------------------------------------ finding and narrowing

TEST_F(FormularioConsultaTest, BusquedaAlEscribir) {
    Cargar(kSentenciaArticulos);
    struct Caso {
        const char* texto;
        long antes;  // the row selected before the text changes (-1: none)
        std::string elegido;
    };
    // The cases run in order on the same form, each setting the prior selection and then the box
    // text. Matching ignores case, including Ñ, and leading spaces, and picks the first row that
    // begins with the text; an empty text picks the first row.
    const std::vector<Caso> casos = {
        {"caja", -1, "Caja azul"},
        {"  CAJA R", 4, "Caja roja grande"},
        {"cajo", -1, "Cajon rojo"},
        {"ñan", 0, "Ñandú de adorno"},
        {"", 3, "Caja azul"},
        {"zzz", 4, "Martillo carpintero"},  // no match: the selection stays where it was
        {"zzz", -1, "<ninguna>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Seleccionar(-1) clears the selection.
        frm.Seleccionar(c.antes);
        frm.CambioCaja(0, c.texto);
        EXPECT_EQ(Seleccionado(), c.elegido);
    }
    // A second column's box searches that column.
    frm.CambioCaja(1, "mart");
    EXPECT_EQ(Seleccionado(), "Martillo carpintero");
    // Busqueda returns a row number counted from 1, here OBR-1 as the fourth row; a column index
    // past the list gives 0.
    EXPECT_EQ(frm.Busqueda(1, "obr"), 4);
    EXPECT_EQ(frm.Busqueda(7, "obr"), 0);
}

TEST_F(FormularioConsultaTest, F5ConBusquedaQueContiene) {
    // CfgUsaConsultaLIKE selects the contains mode: each space becomes % and the pattern is
    // wrapped in % at both ends.
    frm.CfgUsaConsultaLIKE = true;
    Cargar(kSentenciaArticulos);
    frm.FocoCaja(0);
    frm.FijarTextoCaja(0, "caja roja");
    // F5 rebuilds frm.sql with the condition joined by "and" before ORDER BY, reloads the list and
    // empties the box.
    EXPECT_TRUE(frm.TeclaCaja(0, Tecla::F5, 0));
    EXPECT_EQ(frm.sql,
              "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0  and "
              "DESCRIPCION like '%caja%roja%' ORDER BY DESCRIPCION  ");
    EXPECT_EQ(Columna(0), std::vector<std::string>{"Caja roja grande"});
    EXPECT_EQ(frm.Cajas[0].Texto, "");
    // The emptied box selects the first row of the narrowed list.
    EXPECT_EQ(Seleccionado(), "Caja roja grande");
    // SqlInicial keeps the statement from before any narrowing, plus one space.
    EXPECT_EQ(frm.SqlInicial(), kSentenciaArticulos + " ");

    // The next narrowing adds to the first; an apostrophe stays inside the literal.
    frm.sql = frm.SqlInicial();
    frm.Form_Load();
    frm.FijarTextoCaja(0, "o'b");
    frm.TeclaCaja(0, Tecla::F5, 0);
    EXPECT_EQ(Columna(0), std::vector<std::string>{"Llave O'Brien"});
    EXPECT_NE(frm.sql.find("like '%o''b%'"), std::string::npos);

    // cmdNuevaBusqueda_Click goes back to the full list: the six articles not suspended.
    frm.cmdNuevaBusqueda_Click();
    EXPECT_EQ(frm.NumFilas(), 6u);
}

TEST_F(FormularioConsultaTest, F5ConBusquedaQueEmpieza) {
    // Without CfgUsaConsultaLIKE the search is begins-with: * becomes %, one % is appended, and
    // with no WHERE in the statement the condition is joined by "where".
    Cargar("SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS");
    frm.FijarTextoCaja(1, "caj*r");
    cajasMostradas.clear();
    frm.TeclaCaja(1, Tecla::F5, 0);
    // The box showed the replaced text before it was emptied.
    ASSERT_GE(cajasMostradas.size(), 2u);
    // The first text shown is the pattern with * already turned into %, before the box is emptied.
    EXPECT_EQ(cajasMostradas[0], (std::pair<int, std::string>{1, "caj%r"}));
    // Every rebuilt statement ends with two spaces.
    EXPECT_EQ(frm.sql, "SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS  where IDARTICULO like 'caj%r%'  ");
    EXPECT_EQ(Columna(1), std::vector<std::string>{"CAJA-R"});

    // The second narrowing joins with "and"; an empty box keeps every non-null row.
    frm.FijarTextoCaja(0, "");
    frm.TeclaCaja(0, Tecla::F5, 0);
    EXPECT_NE(frm.sql.find("'caj%r%'   and DESCRIPCION like '%'"), std::string::npos);
    EXPECT_EQ(frm.NumFilas(), 1u);
}

TEST_F(FormularioConsultaTest, F5ConservaGroupByYOrderBy) {
    // The condition goes before GROUP BY, so it filters rows rather than groups.
    Cargar("SELECT IdFamilia, COUNT(*) AS N FROM V_MA_ARTICULOS GROUP BY IdFamilia ORDER BY IdFamilia");
    frm.FijarTextoCaja(0, "01");
    frm.TeclaCaja(0, Tecla::F5, 0);
    EXPECT_EQ(frm.sql,
              "SELECT IdFamilia, COUNT(*) AS N FROM V_MA_ARTICULOS  where IdFamilia like '01%' GROUP BY IdFamilia "
              "ORDER BY IdFamilia  ");
}

// The statement is cut at its own ORDER BY and joined with "where" by its own
// code: the same words inside a literal or a comment are not the query's.
TEST_F(FormularioConsultaTest, F5NoCortaDentroDeUnLiteralNiDeUnComentario) {
    // Here "where order by" sits in a literal and "group by" in a comment; only the final ORDER BY
    // is the cut point, and with no real WHERE the join word is "where".
    Cargar("SELECT DESCRIPCION, 'where order by' AS NOTA FROM V_MA_ARTICULOS /* group by */ ORDER BY DESCRIPCION");
    frm.FijarTextoCaja(0, "caja r");
    frm.TeclaCaja(0, Tecla::F5, 0);
    EXPECT_EQ(frm.sql,
              "SELECT DESCRIPCION, 'where order by' AS NOTA FROM V_MA_ARTICULOS /* group by */  where DESCRIPCION "
              "like 'caja r%' ORDER BY DESCRIPCION  ");
    EXPECT_EQ(Columna(0), std::vector<std::string>{"Caja roja grande"});
}

// ------------------------------------------------------------ keys

TEST_F(FormularioConsultaTest, TeclasDeLaLista) {
    // EnfocarCaja records which box the list hands focus to when the operator types in it.
    int enfocada = -1;
    frm.Vista.EnfocarCaja = [&](int c) { enfocada = c; };
    Cargar(kSentenciaArticulos);
    frm.FocoCaja(0);
    // Letters and space typed in the list go to the focused box, upper case here, and drive the
    // same find-as-you-type as typing in the box.
    for (int tecla : {int{'C'}, int{'A'}, int{'J'}, int{'A'}, Tecla::Espacio, int{'R'}}) EXPECT_TRUE(frm.TeclaLista(tecla, 0));
    EXPECT_EQ(frm.Cajas[0].Texto, "CAJA R");
    EXPECT_EQ(enfocada, 0);
    EXPECT_EQ(Seleccionado(), "Caja roja grande");
    // Backspace in the list removes the box's last character.
    EXPECT_TRUE(frm.TeclaLista(Tecla::Retroceso, 0));
    EXPECT_EQ(frm.Cajas[0].Texto, "CAJA ");
    // Arrow keys return false, leaving them to the list to move its selection.
    EXPECT_FALSE(frm.TeclaLista(Tecla::Abajo, 0));

    // Enter accepts; with ticks, space is left to the list.
    frm.CmpsDevueltos = std::vector<std::string>{"IDARTICULO"};
    // Enter accepts: the form hides and Valores gets one value per returned field.
    EXPECT_TRUE(frm.TeclaLista(Tecla::Enter, 0));
    EXPECT_TRUE(frm.Oculto);
    ASSERT_TRUE(frm.Valores.has_value());
    EXPECT_EQ(frm.Valores->size(), 1u);
    frm.ListaConMarcas = true;
    EXPECT_FALSE(frm.TeclaLista(Tecla::Espacio, 0));
}

TEST_F(FormularioConsultaTest, TeclasDeCantidad) {
    // UsaCantidades lets Insert, Shift+Insert and Delete edit the Cantidad column of the selected
    // row.
    frm.UsaCantidades = true;
    Cargar("SELECT IDARTICULO, DESCRIPCION, '1' AS Cantidad FROM V_MA_ARTICULOS ORDER BY IDARTICULO");
    frm.Seleccionar(0);
    // Insert adds one, so 1 becomes 2.0, written with one decimal, and the row is ticked.
    EXPECT_TRUE(frm.TeclaLista(Tecla::Insertar, 0));
    EXPECT_EQ(frm.Texto(0, 2), "2.0");
    EXPECT_TRUE(frm.Marcada(0));

    // Shift+Insert answered with nothing: 0 with two decimals, ticked.
    frm.Seleccionar(1);
    s.ui.RespuestasInputBox = {""};
    // Shift+Insert asks for the quantity; an empty answer reads as 0 and is written with two
    // decimals.
    frm.TeclaLista(Tecla::Insertar, MascaraShift);
    EXPECT_EQ(frm.Texto(1, 2), "0.00");
    EXPECT_TRUE(frm.Marcada(1));
    ASSERT_FALSE(s.ui.Historial.empty());
    EXPECT_EQ(s.ui.Historial.back().Texto, "Ingrese la Cantidad del Articulo...");
    EXPECT_EQ(s.ui.Historial.back().Titulo, "Carga de Datos");
    s.ui.RespuestasInputBox = {"2.5"};
    frm.TeclaLista(Tecla::Insertar, MascaraShift);
    EXPECT_EQ(frm.Texto(1, 2), "2.50");

    // Delete on a quantity of 1 unticks the row and writes 0.00.
    frm.Seleccionar(2);
    frm.Marcar(2, true);
    frm.TeclaLista(Tecla::Suprimir, 0);
    EXPECT_EQ(frm.Texto(2, 2), "0.00");
    EXPECT_FALSE(frm.Marcada(2));
    frm.Seleccionar(0);
    // On 2.0, Delete subtracts one, leaving 1.0, and the tick stays.
    frm.TeclaLista(Tecla::Suprimir, 0);
    EXPECT_EQ(frm.Texto(0, 2), "1.0");
    EXPECT_TRUE(frm.Marcada(0));

    // Without UsaCantidades the keys do nothing to the cell.
    frm.UsaCantidades = false;
    frm.TeclaLista(Tecla::Insertar, 0);
    EXPECT_EQ(frm.Texto(0, 2), "1.0");
}

TEST_F(FormularioConsultaTest, F12InformaUnFaltante) {
    Cargar("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY IDARTICULO");
    // Busqueda counts rows from 1 and Seleccionar from 0, hence the minus one.
    frm.Seleccionar(static_cast<long>(frm.Busqueda(0, "OBR-1") - 1));
    // The first F12 is answered No and writes nothing; the second is answered Si and records the
    // shortage.
    s.ui.RespuestasMsgBox = {Respuesta::No, Respuesta::Si};
    EXPECT_TRUE(frm.TeclaFormulario(Tecla::F12, 0));
    EXPECT_TRUE(Filas("SELECT * FROM V_MV_FALTANTES").empty());
    EXPECT_TRUE(frm.TeclaFormulario(Tecla::F12, 0));
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].Texto, "Desea informar el articulo OBR-1 Llave O'Brien\r\ncomo un faltante de stock?");
    EXPECT_EQ(mensajes[0].Estilo, Estilo::SiNo | Estilo::Pregunta);
    EXPECT_EQ(mensajes[0].Titulo, "Atención!");
    auto filas = Filas("SELECT IdArticulo, Descripcion, Usuario, FechaHora FROM V_MV_FALTANTES");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][0], "OBR-1");
    EXPECT_EQ(filas[0][1], "Llave O'Brien");
    EXPECT_EQ(filas[0][2], "ana");
    // Only the length of FechaHora is checked, since it holds the moment the row was written.
    EXPECT_EQ(filas[0][3].size(), 19u);

    // Not an articles list: the key is not the form's.
    Ejecutar("CREATE TABLE TA_OTRA (CODIGO VARCHAR(5)); INSERT INTO TA_OTRA VALUES ('x')");
    Cargar("SELECT CODIGO FROM TA_OTRA");
    frm.Seleccionar(0);
    EXPECT_FALSE(frm.TeclaFormulario(Tecla::F12, 0));
    // No dialog was added, so F12 did nothing on this list.
    EXPECT_EQ(s.ui.Mensajes().size(), 2u);
}

// ------------------------------------------------------------ buttons

TEST_F(FormularioConsultaTest, AceptarSinMarcas) {
    // Two clients ordered by code, so row 1 is C2.
    Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, TIPO) VALUES ('C1', 'Uno S.A.', 'C'), ('C2', 'Dos', 'C')");
    Cargar("SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES ORDER BY CODIGO");

    // Without a selected row nothing comes back and ValorDevuelto stays.
    frm.ValorDevuelto = std::string("antes");
    frm.CmpsDevueltos = std::vector<std::string>{"CODIGO"};
    // With no row selected, Valores is set but empty.
    frm.cmdAceptar_Click();
    EXPECT_EQ(frm.ValorDevuelto, Valor(std::string("antes")));
    ASSERT_TRUE(frm.Valores.has_value());
    EXPECT_TRUE(frm.Valores->empty());

    struct Caso {
        const char* nombre;
        std::vector<std::string> campos;
        std::string campoDevuelto;
        std::vector<std::string> valores;
        std::string valorDevuelto;
    };
    // Each title in CmpsDevueltos takes that column's value in the selected row. A title not found
    // repeats the previous value, empty when it comes first. ValorDevuelto is CampoDevuelto's
    // column when found, else the last value taken.
    const std::vector<Caso> casos = {
        {"el ultimo valor tomado", {"CODIGO", "RAZON_SOCIAL"}, "", {"C2", "Dos"}, "Dos"},
        {"un titulo que no esta repite el anterior", {"NO_ESTA", "CODIGO", "OTRO"}, "", {"", "C2", "C2"}, "C2"},
        {"CampoDevuelto manda sobre el ultimo", {"CODIGO"}, " razon_social ", {"C2"}, "Dos"},
        {"CampoDevuelto que no esta: el ultimo", {"CODIGO"}, "NO_ESTA", {"C2"}, "C2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case reloads and selects row 1 again, so no case depends on the one before.
        frm.Form_Load();
        frm.Seleccionar(1);
        frm.CmpsDevueltos = c.campos;
        frm.CampoDevuelto = c.campoDevuelto;
        frm.cmdAceptar_Click();
        std::vector<std::string> valores;
        for (const auto& v : *frm.Valores) valores.push_back(ValorATexto(v));
        EXPECT_EQ(valores, c.valores);
        EXPECT_EQ(ValorATexto(frm.ValorDevuelto), c.valorDevuelto);
    }
}

TEST_F(FormularioConsultaTest, AceptarConMarcasYMarcar) {
    frm.CheckBoxes = true;
    Cargar("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY IDARTICULO");
    frm.Marcar(0, true);
    // Ticking row 0 and inverting leaves every row but 0 ticked; row 1 is then unticked, so the
    // values returned skip CAJA-A and CAJA-R.
    frm.cmdMarcar_Click();  // every tick inverted
    frm.Marcar(1, false);
    frm.cmdAceptar_Click();
    std::vector<std::string> valores;
    for (const auto& v : *frm.Valores) valores.push_back(ValorATexto(v));
    EXPECT_EQ(valores, (std::vector<std::string>{"CJR-01", "MART-500", "NIN-1", "OBR-1", "SUSP-1"}));
    // After accepting with ticks, CampoDevuelto holds the first column's title.
    EXPECT_EQ(frm.CampoDevuelto, "IDARTICULO");

    // Another column by its title; a title that is not there gives empty values.
    frm.Form_Load();
    // Row 2 in code order is CJR-01, whose description is Cajon rojo.
    frm.Marcar(2, true);
    frm.CampoDevuelto = "DESCRIPCION";
    frm.cmdAceptar_Click();
    ASSERT_EQ(frm.Valores->size(), 1u);
    EXPECT_EQ(ValorATexto(frm.Valores->at(0)), "Cajon rojo");
    frm.Form_Load();
    frm.Marcar(2, true);
    frm.CampoDevuelto = "OTRA";
    frm.cmdAceptar_Click();
    EXPECT_EQ(ValorATexto(frm.Valores->at(0)), "");
}

// Numbers get their text only when a row is shown or a column is sorted;
// sorting a long numeric column (its texts made while the sort gathers them)
// gives every row its text, in text order, each row's cells still together.
TEST_F(FormularioConsultaTest, OrdenarColumnaNumericaLarga) {
    // 2400 rows, inserted in three statements of 800.
    constexpr int kFilas = 2400;
    std::map<std::string, std::string> stockDe;
    for (int lote = 0; lote < kFilas; lote += 800) {
        std::string sql = "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) VALUES ";
        for (int i = lote; i < lote + 800; ++i) {
            const std::string codigo = "N" + std::to_string(100000 + i);
            // 7919 shares no factor with 2400, so i * 7919 mod 2400 meets every remainder once:
            // the stocks are distinct, from -50 to 2349, and their sorted order is unique.
            const int stock = (i * 7919) % kFilas - 50;
            stockDe[codigo] = std::to_string(stock);
            sql += (i > lote ? ", ('" : "('") + codigo + "', 'Articulo', 1, " + std::to_string(stock) + ", 0, 0)";
        }
        Ejecutar(sql);
    }
    // The CAST makes the column numeric, the kind whose texts are made only when shown or sorted.
    Cargar("SELECT IDARTICULO, CAST(STOCK AS INT) AS STOCK FROM V_MA_ARTICULOS with(nolock) WHERE IDARTICULO LIKE 'N1%'");
    ASSERT_EQ(frm.NumFilas(), static_cast<size_t>(kFilas));
    // The sort compares texts, so minus-led stocks group together by characters rather than by
    // value; whether the first click is descending is read from Descendente.
    frm.ColumnClick(1);
    std::vector<std::string> esperada;
    for (const auto& [codigo, stock] : stockDe) esperada.push_back(stock);
    // Text order of the digits and the minus sign ('-' before digits).
    std::sort(esperada.begin(), esperada.end());
    if (frm.Descendente) std::reverse(esperada.begin(), esperada.end());
    EXPECT_EQ(Columna(1), esperada);
    // Each row's stock must still match its own code, so whole rows moved together.
    for (size_t p = 0; p < frm.NumFilas(); ++p)
        ASSERT_EQ(frm.Texto(p, 1), stockDe[std::string(frm.Texto(p, 0))]) << p;
}

TEST_F(FormularioConsultaTest, OrdenarPorEncabezado) {
    Cargar(kSentenciaArticulos);
    // Typing selects Martillo before the sort, and the selection follows that row through it.
    frm.CambioCaja(0, "mart");
    frm.ColumnClick(1);  // descending by code
    EXPECT_EQ(Columna(1), (std::vector<std::string>{"OBR-1", "NIN-1", "MART-500", "CJR-01", "CAJA-R", "CAJA-A"}));
    EXPECT_EQ(Seleccionado(), "Martillo carpintero");
    frm.ColumnClick(1);  // ascending again
    EXPECT_EQ(Columna(1), (std::vector<std::string>{"CAJA-A", "CAJA-R", "CJR-01", "MART-500", "NIN-1", "OBR-1"}));
    // Finding follows the order shown.
    EXPECT_EQ(frm.Busqueda(1, "c"), 1);
    frm.ColumnClick(0);  // the flip goes on whatever the column
    EXPECT_TRUE(frm.Descendente);
    EXPECT_EQ(frm.Texto(0, 0), "Ñandú de adorno");
    // A reload keeps the list sorted as it was.
    frm.Form_Load();
    EXPECT_EQ(frm.Texto(0, 0), "Ñandú de adorno");
}

TEST_F(FormularioConsultaTest, OrdenarComoTextoEnElIdiomaDelOperador) {
    Ejecutar("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) VALUES "
             "('ZAP-1', 'Zapato', 1, 1, 0, 0), ('ARB-1', 'Árbol de navidad', 1, 1, 0, 0)");
    Cargar(kSentenciaArticulos);
    frm.ColumnClick(0);  // descending
    frm.ColumnClick(0);  // ascending: Ñ after N, Á beside A
    EXPECT_EQ(Columna(0), (std::vector<std::string>{"Árbol de navidad", "Caja azul", "Caja roja grande", "Cajon rojo",
                                                    "Llave O'Brien", "Martillo carpintero", "Ñandú de adorno",
                                                    "Zapato"}));
    // The order the program hands in is the one used: here, by length (keys
    // of four bytes, high first). Rows of equal length keep their present
    // order either way.
    std::vector<size_t> llamadas;
    // OrdenTexto receives the row count and a text accessor and returns one key per row. Here each
    // key is the text's byte length as four bytes, high first, so comparing keys by bytes compares
    // lengths.
    frm.OrdenTexto = [&](size_t cuantos, const TextoAOrdenar& texto) {
        llamadas.push_back(cuantos);
        ClavesDeTextos claves;
        for (size_t i = 0; i < cuantos; ++i) {
            std::string clave;
            for (int k = 3; k >= 0; --k) clave += static_cast<char>(texto(i).size() >> (8 * k));
            claves.Agregar(clave);
        }
        return claves;
    };
    frm.ColumnClick(0);  // descending
    // Lengths are bytes, so Á, Ñ and ú count two each: Árbol and Ñandú both measure 17 and keep
    // their earlier order, below the 19 of Martillo.
    EXPECT_EQ(Columna(0), (std::vector<std::string>{"Martillo carpintero", "Árbol de navidad", "Ñandú de adorno",
                                                    "Caja roja grande", "Llave O'Brien", "Cajon rojo", "Caja azul",
                                                    "Zapato"}));
    // Ascending by length from Zapato's 6; the tie of 17 still has Árbol before Ñandú.
    frm.ColumnClick(0);
    EXPECT_EQ(Columna(0), (std::vector<std::string>{"Zapato", "Caja azul", "Cajon rojo", "Llave O'Brien",
                                                    "Caja roja grande", "Árbol de navidad", "Ñandú de adorno",
                                                    "Martillo carpintero"}));
    EXPECT_EQ(llamadas, (std::vector<size_t>{8, 8}));  // made once per sort, with every row
    // Keys that do not cover the rows leave them as they are.
    frm.OrdenTexto = [](size_t, const TextoAOrdenar&) { return ClavesDeTextos{}; };
    frm.ColumnClick(0);
    EXPECT_EQ(frm.Texto(0, 0), "Zapato");
    frm.OrdenTexto = nullptr;

    // Plain and accented texts sharing their beginning, ties ignoring case kept.
    Lib_FrmCons3 lista{s.global};
    lista.AgregarColumna("TEXTO", 1000);
    for (const char* t : {"cajón", "cajon", "Cajones", "CAJON", "cajá", "caja"}) lista.AgregarFila(t);
    auto columna = [&] {
        std::vector<std::string> r;
        for (size_t p = 0; p < lista.NumFilas(); ++p) r.emplace_back(lista.Texto(p, 0));
        return r;
    };
    lista.ColumnClick(0);
    // Descending: the accented letter ranks after its plain one, cajón above cajon, the longer
    // Cajones above both, and cajon and CAJON, equal ignoring case, keep their insertion order.
    EXPECT_EQ(columna(), (std::vector<std::string>{"Cajones", "cajón", "cajon", "CAJON", "cajá", "caja"}));
    lista.ColumnClick(0);
    EXPECT_EQ(columna(), (std::vector<std::string>{"caja", "cajá", "cajon", "CAJON", "cajón", "Cajones"}));
}

TEST_F(FormularioConsultaTest, OrdenSinDistinguirMayusculasYEstable) {
    // Texts that tie ignoring case keep the order they had; texts that share
    // a long beginning, or that begin other texts, are told apart by the rest.
    const struct {
        std::vector<std::string> filas, descendente, ascendente;
    } casos[] = {
        {{"Caja roja numero 10", "caja roja numero 1", "Caja roja numero 1", "Caja roja numero 100",
          "Caja roja numero 2", "Caja", "CAJA", "", "caja roja numero 1 bis"},
         {"Caja roja numero 2", "Caja roja numero 100", "Caja roja numero 10", "caja roja numero 1 bis",
          "caja roja numero 1", "Caja roja numero 1", "Caja", "CAJA", ""},
         {"", "Caja", "CAJA", "caja roja numero 1", "Caja roja numero 1", "caja roja numero 1 bis",
          "Caja roja numero 10", "Caja roja numero 100", "Caja roja numero 2"}},
        {{"Articulo de prueba numero 9", "ARTICULO DE PRUEBA NUMERO 10", "articulo de prueba numero 1",
          "Articulo de prueba numero 10 a", "Articulo de prueba numero 1", "Articulo de prueba numero 123456789",
          "Articulo de prueba numero 12345678"},
         {"Articulo de prueba numero 9", "Articulo de prueba numero 123456789", "Articulo de prueba numero 12345678",
          "Articulo de prueba numero 10 a", "ARTICULO DE PRUEBA NUMERO 10", "articulo de prueba numero 1",
          "Articulo de prueba numero 1"},
         {"articulo de prueba numero 1", "Articulo de prueba numero 1", "ARTICULO DE PRUEBA NUMERO 10",
          "Articulo de prueba numero 10 a", "Articulo de prueba numero 12345678", "Articulo de prueba numero 123456789",
          "Articulo de prueba numero 9"}},
    };
    // Digits are compared as characters, so 100 and 10 come after 1 and before 2; a text that
    // begins another comes first when ascending, and the empty text lowest.
    for (const auto& c : casos) {
        Lib_FrmCons3 lista{s.global};
        lista.AgregarColumna("TEXTO", 1000);
        for (const auto& f : c.filas) lista.AgregarFila(f);
        auto columna = [&] {
            std::vector<std::string> r;
            for (size_t p = 0; p < lista.NumFilas(); ++p) r.emplace_back(lista.Texto(p, 0));
            return r;
        };
        lista.ColumnClick(0);
        EXPECT_EQ(columna(), c.descendente);
        lista.ColumnClick(0);
        EXPECT_EQ(columna(), c.ascendente);
    }
}

TEST_F(FormularioConsultaTest, NuevoAbreElEditorDeLaTabla) {
    // EDCLI writes its arguments one per line to a .tmp file and renames it to EDCLI.args, so the
    // file appears only once complete.
    const std::string programa = s.carpeta.Ruta("EDCLI");
    s.carpeta.Escribir("EDCLI", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(programa.c_str(), 0755);
    Cargar("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  ORDER BY RAZON_SOCIAL");
    // TablaConsulta is the table after FROM, which picks the editor program cmdNuevo_Click starts.
    EXPECT_EQ(frm.TablaConsulta(), "VT_CLIENTES");
    frm.cmdNuevo_Click();
    // The editor is started without waiting, so the test polls for the file up to 500 times, 10 ms
    // apart.
    for (int i = 0; i < 500 && !s.carpeta.Existe("EDCLI.args"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A single argument carries the connection details set in SetUp.
    EXPECT_EQ(s.carpeta.Leer("EDCLI.args"),
              "; @server=(local); @dbname=EMPRESA; @usuario=ana; @Password=x; @ParametroAdicional=1; mido@ ; "
              "@UsuarioLogeado = ; @Caja=;\n");

    // A table without an editor of its own goes to EDTAB, which is missing here.
    s.ui.RespuestasMsgBox = {Respuesta::Ignorar};
    // Ignorar answers the failure dialog; two dialogs show in all, the second with the
    // not-implemented text.
    Cargar("SELECT * FROM TA_BANCOS");
    frm.cmdNuevo_Click();
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].Texto, "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
}

// ------------------------------------------------------------ layout and the width file

TEST_F(FormularioConsultaTest, CalcularAnchoColocaLasCajas) {
    // AnchoPantalla is wide enough for the window to fit the whole list.
    frm.AnchoCaracter = 100;
    frm.AnchoPantalla = 20000;
    Cargar("SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS");
    // 60 and 25 "X": boxes over their columns, 50 twips narrower.
    EXPECT_EQ(frm.Cajas[0].Izquierda, 0);
    // Each box is 50 narrower than its column: 6000 - 50 = 5950.
    EXPECT_EQ(frm.Cajas[0].Ancho, 5950);
    EXPECT_EQ(frm.Cajas[1].Izquierda, 6000);
    EXPECT_EQ(frm.Cajas[1].Ancho, 2450);
    // The window is the columns' 6000 + 2500 plus 360 and 280.
    EXPECT_EQ(frm.Geo.AnchoVentana, 8500 + 360 + 280);
    EXPECT_EQ(frm.Geo.MaximoBarra, 5604);  // (8860 + 480) * 0.6
    // A list wider than the screen: the window is the screen less 480.
    frm.AnchoPantalla = 9000;
    frm.Form_Load();
    // The window is held to 9000 - 480 = 8520, and the list is 140 narrower.
    EXPECT_EQ(frm.Geo.AnchoVentana, 8520);
    EXPECT_EQ(frm.Geo.Lista.Ancho, 8520 - 140);
}

TEST_F(FormularioConsultaTest, BotonesDeLosSelectores) {
    frm.NuevaBusquedaVisible = false;
    // Cancelar sits at its full width of 1695, 150 from the right edge.
    frm.Form_Resize(9000, 6000);
    EXPECT_EQ(frm.Geo.Cancelar.Izquierda, 9000 - (1695 + 150));
    frm.Form_Resize(2400, 6000);  // too narrow for both buttons: halved
    // At 2400 both buttons get half of 1695.
    EXPECT_EQ(frm.Geo.Aceptar.Ancho, 847.5);
    EXPECT_EQ(frm.Geo.Cancelar.Ancho, 847.5);
    EXPECT_EQ(frm.Geo.Cancelar.Izquierda, 2400 - (847.5 + 150));
}

TEST_F(FormularioConsultaTest, AnchosGuardadosYLeidos) {
    // Each line of the width file is a quoted table name and a quoted list of widths each ended by
    // |, lines ended by CR LF.
    s.carpeta.Escribir(ArchivoAnchos::Nombre,
                       "\"VT_PROVEEDORES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"9|9|9|\"\r\n\"MA_CUENTAS\",\"3|\"\r\n");
    Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, CONTACTO, CUIT, TIPO) VALUES ('C1', 'Uno', 'Ana', "
             "'20-1', 'C')");
    // Three widths on a four-column list set the first three columns.
    frm.AnchoCaracter = 100;
    Cargar("SELECT RAZON_SOCIAL, CODIGO, CONTACTO, CUIT FROM VT_CLIENTES");
    // Saved widths are used as given, not multiplied by AnchoCaracter; the fourth column, with no
    // saved width, keeps its computed 1300.
    EXPECT_EQ(frm.Columnas()[0].Ancho, 9);
    EXPECT_EQ(frm.Columnas()[2].Ancho, 9);
    EXPECT_EQ(frm.Columnas()[3].Ancho, 1300);

    // Saved at unload: other tables kept in order, this one once, at the end.
    frm.ColumnaRedimensionada(0, 2400);
    frm.ColumnaRedimensionada(1, 1234.5);
    frm.GrabarCfg = true;
    frm.Form_Unload();
    // The file is rewritten: other tables' lines in their order, this table's old line dropped and
    // its new one added at the end.
    EXPECT_EQ(s.carpeta.Leer(ArchivoAnchos::Nombre),
              "\"VT_PROVEEDORES\",\"1|2|\"\r\n\"MA_CUENTAS\",\"3|\"\r\n\"VT_CLIENTES\",\"2400|1234.5|9|1300|\"\r\n");
    // The auxiliary file used while writing is gone afterwards.
    EXPECT_FALSE(s.carpeta.Existe(ArchivoAnchos::NombreAuxiliar));
    EXPECT_FALSE(frm.UsarUDBC);

    // Read again at every load, the later line winning.
    s.carpeta.Escribir(ArchivoAnchos::Nombre, "\"vt_clientes\",\"1|1|1|1|\"\r\n\"VT_CLIENTES\",\"5|6|7|8|\"\r\n");
    // Table names match without regard to case, and the second line overrides the first.
    frm.Form_Load();
    EXPECT_EQ(frm.Columnas()[1].Ancho, 6);
    // Box positions follow the loaded widths: the second box starts at the first column's 5.
    EXPECT_EQ(frm.Cajas[1].Izquierda, 5);
}

TEST_F(FormularioConsultaTest, AnchosQueNoSePuedenGrabarSeInformanYElArchivoQuedaEntero) {
    const std::string antes = "\"VT_PROVEEDORES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"9|9|9|9|\"\r\n";
    Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, CONTACTO, CUIT, TIPO) VALUES ('C1', 'Uno', 'Ana', "
             "'20-1', 'C')");
    struct Caso {
        const char* nombre;
        // Each case returns an optional LimiteArchivos; holding it inside the inner block keeps it
        // alive only for Form_Unload.
        std::function<std::unique_ptr<pruebas::LimiteArchivos>()> preparar;
        std::string causa;
    };
    const std::vector<Caso> casos = {
        {"el archivo auxiliar no se puede crear",
         [&] {
             ::mkdir(s.carpeta.Ruta(ArchivoAnchos::NombreAuxiliar).c_str(), 0755);
             return nullptr;
         },
         "CONSULTASLEN.AUX: Is a directory"},
        {"disco lleno", [] { return std::make_unique<pruebas::LimiteArchivos>(10); }, "CONSULTASLEN.AUX: File too large"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.carpeta.Escribir(ArchivoAnchos::Nombre, antes);
        Cargar("SELECT RAZON_SOCIAL, CODIGO, CONTACTO, CUIT FROM VT_CLIENTES");
        frm.ColumnaRedimensionada(0, 2400);
        frm.GrabarCfg = true;
        const size_t mostrados = s.ui.Mensajes().size();
        {
            auto limite = c.preparar();
            frm.Form_Unload();
        }
        // Exactly one new dialog reports the failure, naming the auxiliary file and the system's
        // cause.
        ASSERT_EQ(s.ui.Mensajes().size(), mostrados + 1);
        const auto m = s.ui.Mensajes().back();
        EXPECT_EQ(m.Titulo, "Aviso al Operador");
        EXPECT_EQ(m.Estilo, Estilo::Critico);
        EXPECT_NE(m.Texto.find(c.causa), std::string::npos) << m.Texto;
        // The width file keeps its earlier content when the auxiliary write fails.
        EXPECT_EQ(s.carpeta.Leer(ArchivoAnchos::Nombre), antes);
        // The auxiliary path, file or directory, is removed so the next case starts clean.
        std::filesystem::remove_all(s.carpeta.Ruta(ArchivoAnchos::NombreAuxiliar));
    }
}

// A width file copied from Windows keeps its name: its widths are read, and
// saving replaces it under that name with the other tables' lines kept.
TEST_F(FormularioConsultaTest, ArchivoDeAnchosConOtrasMayusculas) {
    Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, CONTACTO, CUIT, TIPO) VALUES ('C1', 'Uno', 'Ana', "
             "'20-1', 'C')");
    frm.AnchoCaracter = 100;
    // Each spelling is found and rewritten under that same name, and no file named
    // ArchivoAnchos::Nombre appears.
    for (const char* nombre : {"consultaslen.qlr", "ConsultasLen.Qlr"}) {
        SCOPED_TRACE(nombre);
        s.carpeta.Escribir(nombre, "\"VT_PROVEEDORES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"9|9|9|\"\r\n");
        Cargar("SELECT RAZON_SOCIAL, CODIGO, CONTACTO, CUIT FROM VT_CLIENTES");
        EXPECT_EQ(frm.Columnas()[0].Ancho, 9);
        frm.ColumnaRedimensionada(0, 2400);
        frm.GrabarCfg = true;
        frm.Form_Unload();
        // The column without a saved width is written with its computed 1300.
        EXPECT_EQ(s.carpeta.Leer(nombre), "\"VT_PROVEEDORES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"2400|9|9|1300|\"\r\n");
        EXPECT_FALSE(s.carpeta.Existe(ArchivoAnchos::Nombre));
        // Removed so the next spelling is the only width file present.
        std::filesystem::remove(s.carpeta.Ruta(nombre));
    }
}

TEST_F(FormularioConsultaTest, AnchosDeStkMaArticulosSonLosDeVtMaArticulos) {
    // Lists on the view Stk_ma_articulos report VT_MA_ARTICULOS as their table and read the widths
    // saved under that name.
    Ejecutar("CREATE VIEW Stk_ma_articulos AS SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS");
    s.carpeta.Escribir(ArchivoAnchos::Nombre, "\"VT_MA_ARTICULOS\",\"700|800|\"\r\n");
    Cargar("SELECT IDARTICULO, DESCRIPCION FROM Stk_ma_articulos");
    EXPECT_EQ(frm.TablaConsulta(), "VT_MA_ARTICULOS");
    EXPECT_EQ(frm.Columnas()[1].Ancho, 800);
}

}  // namespace
