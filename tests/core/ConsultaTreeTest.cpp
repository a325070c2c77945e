// The tree lookup form's model on a company database, on every backend: the
// family tree from its fixed statement, trees from any statement (the parent
// found by the longest key prefix), repeated codes through the error dialog,
// the search box, F5 with the typed text quoted, ticks six levels down, what
// "&Aceptar" returns for each return column with and without ticks,
// "&Cancelar", and the engine's TreeView path.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

using Nodo = Lib_FrmCons3Tree::Nodo;

// Two levels of families (01, 02 and their four children). T_ARBOL starts empty and each test
// fills it through Codigos. Positions, cost centres and the account C7 are what the accept tests
// resolve a selected code against.
constexpr const char* kDatos = R"SQL(
INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES
  ('01', 'Herramientas'), ('0101', 'Herramientas manuales'), ('0102', 'Herramientas electricas'),
  ('02', 'Pinturas'), ('0201', 'Latex'), ('0202', 'Esmaltes');
CREATE TABLE T_ARBOL (CODIGO VARCHAR(20) NULL, DESCRIPCION VARCHAR(40) NULL, ORDEN INTEGER NULL);
CREATE TABLE MA_POSICIONES (IDPOSICION VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(40) NULL, NIVEL INTEGER NULL);
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION, NIVEL) VALUES ('1', 'Activo', 1), ('11', 'Caja', 2), ('2', 'Pasivo', 1);
CREATE TABLE TA_CCOSTO (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(40) NULL);
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('CC1', 'Administracion'), ('CC11', 'Compras');
INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, DESCRIPCION, TIPO) VALUES ('C7', 'Cuenta siete', 'Siete', 'C');
)SQL";

// ORDEN fixes the row order, and rows are hung in that order, so the list given to Codigos decides
// which codes exist when each row is placed.
const std::string kArbol = "SELECT CODIGO, DESCRIPCION FROM T_ARBOL ORDER BY ORDEN";

// Runs once per connection form. A form that reports something missing skips the test. Otherwise
// SetUp opens EMPRESA with it and loads kDatos. The same frm is reused by every case inside a
// test, and Cargar rebuilds its nodes each time.
class ConsultaTree : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "x";
        db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "EMPRESA"), false, true);
        ASSERT_TRUE(db.gOpenFlag);
        Ejecutar(kDatos);
    }
    void Ejecutar(const std::string& sql) { s.DB().gCnn().Execute(sql); }
    // Rows of T_ARBOL in the given order.
    void Codigos(const std::vector<std::string>& codigos) {
        int orden = 0;
        for (const auto& c : codigos)
            Ejecutar("INSERT INTO T_ARBOL (CODIGO, DESCRIPCION, ORDEN) VALUES ('" + c + "', 'Desc " + c + "', " +
                     std::to_string(++orden) + ")");
    }
    // Setting sql before Form_Load is what makes the load build from this statement. The family
    // tree replaces it with its own statement anyway.
    void Cargar(const std::string& sql) {
        frm.sql = sql;
        frm.Form_Load();
    }
    // Node keys are the code with an "A" in front, and the root's key is "A" alone. Buscar gives
    // Ninguno when no node has the key.
    Nodo N(const std::string& codigo) const { return frm.Buscar("A" + codigo); }
    // Code of each node's parent ("" for the root's children), by code.
    std::map<std::string, std::string> Padres() const {
        std::map<std::string, std::string> r;
        for (Nodo n = 1; n < frm.NumNodos(); ++n)
            r[std::string(frm.Clave(n).substr(1))] = std::string(frm.Clave(frm.Padre(n)).substr(1));
        return r;
    }
    std::vector<std::string> Hijos(Nodo n) const {
        std::vector<std::string> r;
        for (size_t i = 0; i < frm.NumHijos(n); ++i) r.emplace_back(frm.Clave(frm.Hijo(n, i)).substr(1));
        return r;
    }
    std::vector<std::string> ValoresTexto() const {
        std::vector<std::string> r;
        if (frm.Valores)
            for (const auto& v : *frm.Valores) r.push_back(ValorATexto(v));
        return r;
    }

    SesionPrueba s;
    Lib_FrmCons3Tree frm{s.global};
};

// Whatever sql held, loading installs the fixed family statement. That gives 7 nodes, the root
// plus six families, with text "code - description". FilaEnPadre counts from zero, so 0102, the
// second child of 01, is row 1.
TEST_P(ConsultaTree, FamiliasDesdeSuSentenciaFija) {
    Cargar("select * from v_ta_familias");  // what sql held does not matter
    EXPECT_EQ(frm.sql, Lib_FrmCons3Tree::SentenciaFamilias());
    ASSERT_EQ(frm.NumNodos(), 7u);
    EXPECT_EQ(frm.Clave(Lib_FrmCons3Tree::Raiz), "A");
    EXPECT_EQ(frm.Texto(Lib_FrmCons3Tree::Raiz), "Consulta...");
    EXPECT_EQ(Hijos(Lib_FrmCons3Tree::Raiz), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(Hijos(N("01")), (std::vector<std::string>{"0101", "0102"}));
    EXPECT_EQ(Hijos(N("02")), (std::vector<std::string>{"0201", "0202"}));
    EXPECT_EQ(frm.Texto(N("01")), "01 - Herramientas");
    EXPECT_EQ(frm.FilaEnPadre(N("0102")), 1u);
    EXPECT_TRUE(s.ui.Mensajes().empty());
}

TEST_P(ConsultaTree, FamiliaSinSuCodigoEnvolvente) {
    // 0305 has no 03: it hangs from the nearest shorter code sorting before it
    // (02); 0001 has no shorter code before it and hangs from the root; 010101
    // hangs from 0101, not from 01.
    Ejecutar("INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('0305', 'Sueltos'), ('0001', 'Primero'), "
             "('010101', 'Martillos')");
    // Plain "V_TA_FAMILIAS" also selects the family tree, the same as the select statement in the
    // previous test.
    Cargar("V_TA_FAMILIAS");
    auto p = Padres();
    EXPECT_EQ(p["0305"], "02");
    EXPECT_EQ(p["0001"], "");
    EXPECT_EQ(p["010101"], "0101");
    EXPECT_EQ(p["0201"], "02");
}

// For any other statement a row hangs under the longest earlier code that is a prefix of it,
// ignoring case, or under the root when there is none. A code that comes later never becomes a
// parent, so 1 stays at the root even though 11 begins with it.
TEST_P(ConsultaTree, CualquierSentenciaCuelgaDelPrefijoMasLargo) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> codigos;  // in row order
        std::map<std::string, std::string> padres;
    };
    const Caso casos[] = {
        {"1, 11, 2", {"1", "11", "2"}, {{"1", ""}, {"11", "1"}, {"2", ""}}},
        {"longest prefix wins", {"1", "12", "123", "13"}, {{"1", ""}, {"12", "1"}, {"123", "12"}, {"13", "1"}}},
        {"a gap in the codes", {"1", "1234"}, {{"1", ""}, {"1234", "1"}}},
        {"case ignored", {"ab", "ABC", "aBcD"}, {{"ab", ""}, {"ABC", "ab"}, {"aBcD", "ABC"}}},
        {"enclosing code comes later", {"11", "1", "111"}, {{"11", ""}, {"1", ""}, {"111", "11"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ejecutar("DELETE FROM T_ARBOL");
        Codigos(c.codigos);
        Cargar(kArbol);
        EXPECT_EQ(frm.NumNodos(), c.codigos.size() + 1);
        EXPECT_EQ(Padres(), c.padres);
    }
    // Hundreds of keys: each code hangs from itself less its last digit.
    Ejecutar("DELETE FROM T_ARBOL");
    std::vector<std::string> muchos;
    std::map<std::string, std::string> padres;
    // With 1..400 in order, each code's prefix one digit shorter is already present: 10 hangs from
    // 1 and 399 from 39. Single digits hang from the root ("").
    for (int i = 1; i <= 400; ++i) {
        const std::string c = std::to_string(i);
        muchos.push_back(c);
        padres[c] = c.substr(0, c.size() - 1);
    }
    Codigos(muchos);
    Cargar(kArbol);
    EXPECT_EQ(frm.NumNodos(), 401u);
    EXPECT_EQ(Padres(), padres);
    // Key lookup ignores case: "a399" finds the same node as "A399". 401 was never inserted, so it
    // is not found.
    EXPECT_EQ(N("399"), frm.Buscar("a399"));
    EXPECT_EQ(N("401"), Lib_FrmCons3Tree::Ninguno);
    EXPECT_TRUE(s.ui.Mensajes().empty());
}

// With no rows the tree is just the root, and the root is what ends up selected.
TEST_P(ConsultaTree, SentenciaSinFilasDejaSoloLaRaiz) {
    Cargar(kArbol);
    EXPECT_EQ(frm.NumNodos(), 1u);
    EXPECT_EQ(frm.Seleccion(), Lib_FrmCons3Tree::Raiz);
}

// A repeated code raises the error dialog once, and the scripted answer decides what happens. The
// dialog's title names the building routine and its text carries the error number checked below.
// The history is cleared per case so the message count covers that build only.
TEST_P(ConsultaTree, CodigoRepetidoVaAlDialogoDeErrores) {
    struct Caso {
        int respuesta;
        std::vector<std::string> quedan;
    };
    // Ignorar skips the repeated row; any other answer ends the build there.
    for (const auto& c : {Caso{Respuesta::Ignorar, {"1", "2"}}, Caso{Respuesta::Cancelar, {"1"}}}) {
        SCOPED_TRACE(c.respuesta);
        Ejecutar("DELETE FROM T_ARBOL");
        Codigos({"1", "1", "2"});
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = {c.respuesta};
        Cargar(kArbol);
        std::vector<std::string> quedan;
        for (Nodo n = 1; n < frm.NumNodos(); ++n) quedan.emplace_back(frm.Clave(n).substr(1));
        EXPECT_EQ(quedan, c.quedan);
        auto m = s.ui.Mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NE(m[0].Titulo.find("ArmarTreeVAutomatico"), std::string::npos) << m[0].Titulo;
        EXPECT_NE(m[0].Texto.find("35602"), std::string::npos) << m[0].Texto;
    }
}

// The box selects the first node, in node order, whose description or code begins with the text,
// ignoring case. The root matches "Con" through its text "Consulta...". Empty text selects the
// root, and no match keeps the current selection, even when that is none.
TEST_P(ConsultaTree, LaCajaBuscaPorCodigoODescripcion) {
    Cargar("V_TA_FAMILIAS");
    struct Caso {
        const char* texto;
        const char* antes;  // key of the node selected before ("": none)
        const char* clave;  // selected node's key afterwards ("": none)
    };
    const Caso casos[] = {
        {"Con", "A0201", "A"},  // the root, "Consulta..."
        {"herr", "", "A01"},    // first node in order whose description begins so
        {"Herramientas e", "A", "A0102"},
        {"0201", "A", "A0201"},  // by code
        {"esm", "", "A0202"},
        {"", "A0202", "A"},
        {"zzz", "A0102", "A0102"},  // nothing found: the selection stays where it was
        {"zzz", "", ""},
    };
    auto clave = [&](Nodo n) { return n == Lib_FrmCons3Tree::Ninguno ? std::string() : std::string(frm.Clave(n)); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        frm.Seleccionar(*c.antes ? frm.Buscar(c.antes) : Lib_FrmCons3Tree::Ninguno);
        ASSERT_EQ(clave(frm.Seleccion()), c.antes);
        frm.CambioCaja(c.texto);
        EXPECT_EQ(clave(frm.Seleccion()), c.clave);
    }
    int enfoques = 0;
    // The four movement keys are handled by sending focus to the tree through Vista.EnfocarArbol.
    // Any other key is not handled.
    frm.Vista.EnfocarArbol = [&] { ++enfoques; };
    for (int t : {Tecla::Abajo, Tecla::Arriba, Tecla::AvPag, Tecla::RePag}) EXPECT_TRUE(frm.TeclaCaja(t));
    EXPECT_FALSE(frm.TeclaCaja('A'));
    EXPECT_EQ(enfoques, 4);
}

// F5 adds "where Descripcion like '%text%'" before ORDER BY, doubling any single quote. The
// narrowed statement becomes the base, the box is cleared and the tree is rebuilt. Only the
// O'Brien row remains.
TEST_P(ConsultaTree, F5EstrechaConElTextoCitado) {
    Ejecutar("INSERT INTO T_ARBOL (CODIGO, DESCRIPCION, ORDEN) VALUES ('1', 'Llave O''Brien', 1), "
             "('2', 'Martillo', 2), ('3', 'Llave inglesa', 3)");
    Cargar(kArbol);
    ASSERT_EQ(frm.NumNodos(), 4u);
    frm.CambioCaja("O'Brien");
    EXPECT_TRUE(frm.TeclaCaja(Tecla::F5));
    EXPECT_EQ(frm.sql, "SELECT CODIGO, DESCRIPCION FROM T_ARBOL  where Descripcion like '%O''Brien%' ORDER BY ORDEN");
    EXPECT_EQ(frm.SqlBase(), frm.sql);
    EXPECT_EQ(frm.CampoCaja, "Descripcion");
    EXPECT_EQ(frm.TextoCaja, "");
    EXPECT_EQ(frm.NumNodos(), 2u);
    EXPECT_EQ(frm.Clave(1), "A1");

    // A second narrowing joins with " and "; a quote cannot end the literal.
    Cargar(kArbol);
    frm.CambioCaja("Llave");
    frm.TeclaCaja(Tecla::F5);
    EXPECT_EQ(frm.NumNodos(), 3u);
    // After "Llave" left two rows, the second condition joins with " and ". Its quote is doubled,
    // so the text stays inside the literal, matches no row, and leaves only the root.
    frm.CambioCaja("x' OR 1=1 --");
    frm.TeclaCaja(Tecla::F5);
    EXPECT_NE(frm.sql.find(" and Descripcion like '%x'' OR 1=1 --%' ORDER BY ORDEN"), std::string::npos) << frm.sql;
    EXPECT_EQ(frm.NumNodos(), 1u);
    EXPECT_TRUE(s.ui.Mensajes().empty());

    // On the family tree F5 reloads the whole tree from its own statement.
    Cargar("V_TA_FAMILIAS");
    frm.CambioCaja("Latex");
    frm.TeclaCaja(Tecla::F5);
    EXPECT_EQ(frm.sql, Lib_FrmCons3Tree::SentenciaFamilias());
    EXPECT_EQ(frm.NumNodos(), 7u);
}

// Ticking a node ticks it and the six levels below it but never its ancestors. From 1 that reaches
// 1234567, while 12345678, seven levels down, is not touched.
TEST_P(ConsultaTree, LaMarcaBajaSeisNiveles) {
    // 1 > 12 > 123 > ... > 12345678: eight levels under the root.
    Codigos({"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "2"});
    frm.CheckBoxes = true;
    Cargar(kArbol);
    ASSERT_TRUE(frm.ArbolConMarcas);
    frm.Marcar(N("1"), true);
    for (const char* c : {"1", "12", "123", "1234", "12345", "123456", "1234567"})
        EXPECT_TRUE(frm.Marcado(N(c))) << c;
    EXPECT_FALSE(frm.Marcado(N("12345678")));  // seven levels below: keeps its tick
    EXPECT_FALSE(frm.Marcado(N("2")));
    EXPECT_FALSE(frm.Marcado(Lib_FrmCons3Tree::Raiz));

    // Unticking from a lower node reaches the deepest one, keeps the ones above.
    frm.Marcar(N("12345678"), true);
    // Unticking from 123 goes down to 12345678, which is within six levels, and leaves 12 above it
    // ticked.
    frm.Marcar(N("123"), false);
    for (const char* c : {"123", "1234", "12345", "123456", "1234567", "12345678"})
        EXPECT_FALSE(frm.Marcado(N(c))) << c;
    EXPECT_TRUE(frm.Marcado(N("12")));
}

TEST_P(ConsultaTree, LaMarcaSeAvisaPorTramosDeHermanos) {
    Codigos({"1", "11", "12", "13", "2", "21"});
    frm.CheckBoxes = true;
    Cargar(kArbol);
    // Each notice: the parent's code ("-" for none, "" for the root) and the
    // first and last child rows of the run.
    using Aviso = std::tuple<std::string, size_t, size_t>;
    std::vector<Aviso> avisos;
    frm.Vista.MarcasCambiadas = [&](Nodo padre, size_t desde, size_t hasta) {
        avisos.emplace_back(padre == Lib_FrmCons3Tree::Ninguno ? "-" : std::string(frm.Clave(padre).substr(1)), desde,
                            hasta);
    };
    frm.Marcar(Lib_FrmCons3Tree::Raiz, true);
    EXPECT_EQ(avisos, (std::vector<Aviso>{{"-", 0, 0}, {"", 0, 1}, {"1", 0, 2}, {"2", 0, 0}}));
    for (Nodo n = 0; n < frm.NumNodos(); ++n) EXPECT_TRUE(frm.Marcado(n)) << frm.Clave(n);
    avisos.clear();
    // Node 2 is row 1 under the root, so unticking it reports that single row, then its one child
    // 21 at row 0.
    frm.Marcar(N("2"), false);
    EXPECT_EQ(avisos, (std::vector<Aviso>{{"", 1, 1}, {"2", 0, 0}}));
    avisos.clear();
    frm.Marcar(N("12"), false);  // a leaf: itself only
    EXPECT_EQ(avisos, (std::vector<Aviso>{{"1", 1, 1}}));
}

// Without ticks, accepting hides the form and resolves the selected code by return column, whose
// name is matched ignoring case. A family code is returned only if it is a family, and IDPOSICION
// only if it is in MA_POSICIONES. CODIGO tries cost centres, then accounts. Any other column, or
// none, leaves ValorDevuelto as it was.
TEST_P(ConsultaTree, AceptarSinMarcasPorCampoDevuelto) {
    struct Caso {
        const char* campo;
        std::string sentencia;
        const char* codigo;
        std::string esperado;  // "<sin cambio>": left as it was
    };
    const std::string posiciones = "SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION";
    Ejecutar("INSERT INTO T_ARBOL (CODIGO, DESCRIPCION, ORDEN) VALUES ('CC11', 'Compras', 1), ('C7', 'Siete', 2), "
             "('ZZ', 'Ninguna', 3), ('0101', 'Manuales', 4), ('09', 'Sin familia', 5)");
    const Caso casos[] = {
        {"IDFAMILIA", "V_TA_FAMILIAS", "0101", "0101"},
        {"idFamilia", kArbol, "09", ""},           // not a family: empty text
        {"IDPOSICION", posiciones, "11", "11"},
        {"IDPOSICION", kArbol, "ZZ", ""},
        {"CODIGO", kArbol, "CC11", "CC11"},       // cost centre
        {"CODIGO", kArbol, "C7", "C7"},           // not a cost centre: the account
        {"CODIGO", kArbol, "ZZ", ""},             // neither
        {"DESCRIPCION", kArbol, "C7", "<sin cambio>"},
        {"", kArbol, "C7", "<sin cambio>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        frm.CampoDevuelto = c.campo;
        Cargar(c.sentencia);
        // Set after loading, so the sentinel shows exactly when accepting leaves the value
        // untouched.
        frm.ValorDevuelto = std::string("<sin cambio>");
        Nodo n = N(c.codigo);
        ASSERT_NE(n, Lib_FrmCons3Tree::Ninguno);
        frm.Seleccionar(n);
        frm.cmdAceptar_Click();
        EXPECT_TRUE(frm.Oculto);
        EXPECT_EQ(ValorATexto(frm.ValorDevuelto), c.esperado);
        EXPECT_EQ(ValoresTexto(), std::vector<std::string>{});
    }
    EXPECT_TRUE(s.ui.Mensajes().empty());
}

// With ticks, Valores lists the ticked codes in node order, not in ticking order, and a ticked
// node's children come with it. An empty or unknown return column still gives a present but empty
// list.
TEST_P(ConsultaTree, AceptarConMarcasDevuelveLosMarcadosEnOrden) {
    struct Caso {
        const char* campo;
        std::string sentencia;
        std::vector<std::string> marcar;
        std::vector<std::string> esperado;
    };
    const std::string posiciones = "SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION";
    const Caso casos[] = {
        // Node order, not the order of ticking; 01 brings its children.
        {"IDFAMILIA", "V_TA_FAMILIAS", {"0202", "01"}, {"01", "0101", "0102", "0202"}},
        {"CODIGO", posiciones, {"2"}, {"2"}},
        {"IDPOSICION", posiciones, {"1"}, {"1", "11"}},
        {"", "V_TA_FAMILIAS", {"01"}, {}},
        {"OTRO", "V_TA_FAMILIAS", {"01"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        frm.CampoDevuelto = c.campo;
        frm.CheckBoxes = true;
        Cargar(c.sentencia);
        for (const auto& m : c.marcar) frm.Marcar(N(m), true);
        frm.cmdAceptar_Click();
        EXPECT_TRUE(frm.Oculto);
        ASSERT_TRUE(frm.Valores.has_value());
        EXPECT_EQ(ValoresTexto(), c.esperado);
    }
    // The ticked root gives its empty code.
    frm.CampoDevuelto = "IDFAMILIA";
    Cargar("V_TA_FAMILIAS");
    frm.Marcar(N("02"), true);
    // Unticking the root clears every tick below it, and ticking it again ticks every node. The
    // root then contributes its empty code first.
    frm.Marcar(Lib_FrmCons3Tree::Raiz, false);
    frm.Marcar(Lib_FrmCons3Tree::Raiz, true);
    frm.cmdAceptar_Click();
    EXPECT_EQ(ValoresTexto(), (std::vector<std::string>{"", "01", "0101", "0102", "02", "0201", "0202"}));
}

// Cancelling hides the form, empties ValorDevuelto even though it held "01", leaves Valores absent
// and clears CmpsDevueltos.
TEST_P(ConsultaTree, CancelarYNuevaBusqueda) {
    frm.CampoDevuelto = "IDFAMILIA";
    frm.CmpsDevueltos = std::vector<std::string>{"IDFAMILIA"};
    Cargar("V_TA_FAMILIAS");
    frm.ValorDevuelto = std::string("01");
    frm.cmdCancelar_Click();
    EXPECT_TRUE(frm.Oculto);
    EXPECT_EQ(ValorATexto(frm.ValorDevuelto), "");
    EXPECT_FALSE(frm.Valores.has_value());
    EXPECT_FALSE(frm.CmpsDevueltos.has_value());

    // "&Nueva Busqueda" rebuilds the nodes (new rows appear), nothing else.
    Ejecutar("INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('03', 'Nueva')");
    // The new search rebuilds from the same statement, so the inserted family 03 appears and the
    // node count goes from 7 to 8, while Valores stays absent.
    frm.cmdNuevaBusqueda_Click();
    EXPECT_EQ(frm.NumNodos(), 8u);
    EXPECT_FALSE(frm.Valores.has_value());
}

// The last argument true makes the engine show the tree form, recorded once as a tree lookup
// titled "Consulta...". With the engine's default empty return column, accepting gives an empty
// but present list and empty text, and the caller's field list is still cleared.
TEST_P(ConsultaTree, ElMotorMuestraElArbol) {
    Lib_ClsCons3& motor = s.global.Consultas();
    std::optional<std::vector<std::string>> cmps = std::vector<std::string>{"IDFAMILIA"};
    std::string campo, where;
    // With the engine's empty return column an accepted tree returns nothing.
    s.ui.AccionesConsultaArbol.push_back([&](Lib_FrmCons3Tree& f) {
        EXPECT_EQ(f.NumNodos(), 7u);
        f.Seleccionar(f.Buscar("A0101"));
        f.cmdAceptar_Click();
    });
    motor.ConsultaSearch("select IdFamilia, Descripcion from V_TA_FAMILIAS", cmps, "", campo, where, "", true);
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Clase, InterfazGuionada::Tipo::ConsultaArbol);
    EXPECT_EQ(s.ui.Historial[0].Titulo, "Consulta...");
    ASSERT_TRUE(motor.Valores.has_value());
    EXPECT_TRUE(motor.Valores->empty());
    EXPECT_EQ(ValorATexto(motor.ValorDevuelto), "");
    EXPECT_FALSE(cmps.has_value());

    // A named return column and ticks.
    motor.CampoDevueltoArbol("IDFAMILIA");
    motor.Checks = true;
    cmps = std::vector<std::string>{};
    s.ui.AccionesConsultaArbol.push_back([&](Lib_FrmCons3Tree& f) {
        EXPECT_TRUE(f.ArbolConMarcas);
        f.Marcar(f.Buscar("A02"), true);
        f.cmdAceptar_Click();
    });
    motor.ConsultaSearch("select IdFamilia, Descripcion from V_TA_FAMILIAS", cmps, "", campo, where, "", true);
    ASSERT_TRUE(motor.Valores.has_value());
    std::vector<std::string> v;
    for (const auto& x : *motor.Valores) v.push_back(ValorATexto(x));
    EXPECT_EQ(v, (std::vector<std::string>{"02", "0201", "0202"}));
    EXPECT_FALSE(motor.Checks);

    // Closing the window is "&Cancelar": no list.
    motor.ConsultaSearch("select IdFamilia, Descripcion from V_TA_FAMILIAS", cmps, "", campo, where, "", true);
    EXPECT_FALSE(motor.Valores.has_value());
}

// One instance per connection form, each named by the form's Nombre.
INSTANTIATE_TEST_SUITE_P(Backends, ConsultaTree, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
