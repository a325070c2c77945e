// One-row lookups of the database object: the existence tests and their
// texts, the caller's recordset, the shared connection of ExisteEnTablaST,
// DatosTabla, the code counters with the article-code restart, and the
// lookups' own message box. The same bodies run on the native engine and
// through the SQLite ODBC driver.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "db/ado/Recordset.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;
using holdara::pruebas::SesionPrueba;

namespace {

constexpr int kEstiloAviso = 18;  // abort / retry / ignore, critical icon
constexpr const char* kTituloAviso = "Aviso al Operador";
// BuscaMaximo appends this text for article codes to leave out codes whose first trimmed character
// is '0'. Tests compare it exactly, leading blank included.
constexpr const char* kFiltroArticulos = " substring(ltrim(idarticulo),1,1)<>'0'";

// Opens a forward-only, read-only recordset and returns the first column of the first row as text;
// the query must return a row.
std::string Primero(Connection& cnn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, cnn, adOpenForwardOnly, adLockReadOnly);
    return Utilidades::NuloATexto(rs.Fields(0L).Value());
}

// Each test connects to EMPRESA as ADMIN and seeds data the lookups rely on: an account with a
// quote (C1), one with a padded name (C2), one with a null name (P1), and legajos 7 and 12.
class Busquedas : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running.
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        Conectar(db, "EMPRESA");
        for (const char* sql : {
                 "INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, TIPO) VALUES ('C1', 'O''Brien', 'C')",
                 "INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, TIPO) VALUES ('C2', '  Juan  ', 'C')",
                 "INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, TIPO) VALUES ('P1', NULL, 'P')",
                 "INSERT INTO P_MA_LEGAJOS (LEGAJO, NOMBRE, FECHA_INGRESO) VALUES (7, 'Siete', '20200315')",
                 "INSERT INTO P_MA_LEGAJOS (LEGAJO, NOMBRE, FECHA_INGRESO) VALUES (12, 'Doce', '20210102')",
             })
            db.gCnn().Execute(sql);
    }
    // Takes any DB_Dll, so a second object such as the statistics one can be opened on another
    // base.
    void Conectar(DB_Dll& d, const std::string& base) {
        d.gServidor = "(local)";
        d.gDBName = base;
        d.gUsuario = "ADMIN";
        d.gUserPassWord = "secreto";
        d.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), base), false, true);
        ASSERT_TRUE(d.gOpenFlag);
    }
    // The message boxes shown, each checked to be the lookups' own box.
    std::vector<std::string> Avisos() {
        // A wrong style or title is reported, but its text is still collected so counts stay
        // meaningful.
        std::vector<std::string> textos;
        for (const auto& m : s.ui.Mensajes()) {
            EXPECT_EQ(m.Estilo, kEstiloAviso);
            EXPECT_EQ(m.Titulo, kTituloAviso);
            textos.push_back(m.Texto);
        }
        return textos;
    }
    SesionPrueba s;
    // db binds to the session object and depends on s being declared first.
    DB_Dll& db = s.DB();
};

// --- ExisteEnTabla and ExisteEnTablaST ---

TEST_P(Busquedas, ExisteEnTablaYSuGemelaComponenYBuscan) {
    // Each case gives the arguments and the exact SQL each method builds, with what each finds.
    // ExisteEnTabla adds "TOP 1" and, for kind 8, trims both sides; the twin compares as given.
    // Both double quotes. Kinds 3, 4 and 5 use the leading number (" 7kg" gives 7, "0012" gives
    // 12, "abc" gives 0). The kind may be an integer, a double or text such as " 4 ".
    struct Caso {
        const char* nombre;
        std::string tabla, valor, campo;
        Valor tipo;
        std::string condicion;
        std::string texto;    // ExisteEnTabla
        bool existe;
        std::string textoST;  // ExisteEnTablaST
        bool existeST;
    } casos[] = {
        // Kind 8: ExisteEnTabla trims the stored and the searched value; the
        // twin compares them as they are (UNegocio holds "   1").
        {"textoRecortado", "ta_usuarios", " 1  ", "UNegocio", int64_t{8}, "",
         "SELECT TOP 1  * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(UNegocio)) ='1'", true,
         "SELECT * FROM ta_usuarios with(nolock)   WHERE UNegocio =' 1  '", false},
        {"textoExacto", "ta_usuarios", "   1", "UNegocio", std::string("8"), "",
         "SELECT TOP 1  * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(UNegocio)) ='1'", true,
         "SELECT * FROM ta_usuarios with(nolock)   WHERE UNegocio ='   1'", true},
        {"comillaEncontrada", "MA_CUENTAS", "O'Brien", "RAZON_SOCIAL", int64_t{8}, "",
         "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(RAZON_SOCIAL)) ='O''Brien'", true,
         "SELECT * FROM MA_CUENTAS with(nolock)   WHERE RAZON_SOCIAL ='O''Brien'", true},
        {"comillaNoCambiaLaSentencia", "MA_CUENTAS", "x' OR 'a'='a", "RAZON_SOCIAL", int64_t{8}, "",
         "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(RAZON_SOCIAL)) ='x'' OR ''a''=''a'", false,
         "SELECT * FROM MA_CUENTAS with(nolock)   WHERE RAZON_SOCIAL ='x'' OR ''a''=''a'", false},
        {"fecha", "P_MA_LEGAJOS", " #03/15/2020# ", "FECHA_INGRESO", int64_t{7}, "",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE FECHA_INGRESO = #03/15/2020# ", true,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE FECHA_INGRESO = #03/15/2020# ", true},
        {"numeroInicial", "P_MA_LEGAJOS", " 7kg", "LEGAJO", int64_t{3}, "",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE LEGAJO = 7", true,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO = 7", true},
        {"numeroConCeros", "P_MA_LEGAJOS", "0012", "LEGAJO", 5.0, "",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE LEGAJO = 12", true,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO = 12", true},
        {"sinNumeroEsCero", "P_MA_LEGAJOS", "abc", "LEGAJO", std::string(" 4 "), "",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE LEGAJO = 0", false,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO = 0", false},
        {"sinClaseTalCual", "P_MA_LEGAJOS", "7 ", "LEGAJO", Vacio{}, "",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE LEGAJO = 7 ", true,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO = 7 ", true},
        // A condition replaces the key; one that holds " WHERE " gets no second one.
        {"condicion", "P_MA_LEGAJOS", "no se usa", "NOSEUSA", int64_t{8}, "LEGAJO > 10",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)  WHERE LEGAJO > 10", true,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO > 10", true},
        {"condicionConWhere", "P_MA_LEGAJOS", "", "", Vacio{}, " WHERE LEGAJO > 12",
         "SELECT TOP 1 * FROM P_MA_LEGAJOS with(nolock)   WHERE LEGAJO > 12", false,
         "SELECT * FROM P_MA_LEGAJOS with(nolock)    WHERE LEGAJO > 12", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The suite's #m/d/yyyy# dates: a server refuses them, as SQL Server does.
        if (!GetParam().Sqlite && c.valor.find('#') != std::string::npos) continue;
        Recordset rs;
        // Passing a recordset leaves it open with its Source set. The nullptr call checks that the
        // result does not depend on having one.
        EXPECT_EQ(db.ExisteEnTabla(c.tabla, c.valor, c.campo, &rs, c.tipo, c.condicion), c.existe);
        ASSERT_EQ(rs.State(), adStateOpen);  // left open for the caller
        EXPECT_EQ(rs.Source(), c.texto);
        // The call without a recordset must give the same answer.
        EXPECT_EQ(db.ExisteEnTabla(c.tabla, c.valor, c.campo, nullptr, c.tipo, c.condicion), c.existe);

        Recordset rsST;
        EXPECT_EQ(db.ExisteEnTablaST(c.tabla, c.valor, c.campo, &rsST, c.tipo, c.condicion), c.existeST);
        ASSERT_EQ(rsST.State(), adStateOpen);
        EXPECT_EQ(rsST.Source(), c.textoST);
        EXPECT_EQ(db.ExisteEnTablaST(c.tabla, c.valor, c.campo, nullptr, c.tipo, c.condicion), c.existeST);
    }
    // No case showed any UI, so none of these lookups raised an error box.
    EXPECT_TRUE(s.ui.Historial.empty());
}

// Kind-8 lookups (LTRIM(RTRIM(campo)) = 'valor') find their row whatever the
// letter case: a key of the shipped schema, a column declared without the
// collation, a column added at run time with AddField; accents still count.
TEST_P(Busquedas, BusquedasDeTextoEnCualquierCaja) {
    // APODO is added at run time, so it carries whatever collation AddField gives it rather than
    // the schema's.
    db.AddField("MA_CUENTAS", "APODO", "VARCHAR(20)", true);
    db.gCnn().Execute("UPDATE MA_CUENTAS SET APODO = 'Juancho', LOCALIDAD = 'Córdoba' WHERE CODIGO = 'C2'");
    struct Caso {
        const char* nombre;
        std::string tabla, valor, campo, devuelto;
        // When this field is empty, ExisteEnTabla must return false and DatosTabla the empty text.
        std::string esperado;  // "" when no row matches
    } casos[] = {
        {"claveDelEsquema", "ta_usuarios", "admin", "Nombre", "Administrador", "1"},
        {"columnaSinColacion", "MA_CUENTAS", "  CÓRDOBA ", "LOCALIDAD", "CODIGO", "C2"},
        {"columnaAgregada", "MA_CUENTAS", "JUANCHO", "APODO", "CODIGO", "C2"},
        {"losAcentosCuentan", "MA_CUENTAS", "cordoba", "LOCALIDAD", "CODIGO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(db.ExisteEnTabla(c.tabla, c.valor, c.campo, nullptr, int64_t{8}), !c.esperado.empty());
        EXPECT_EQ(db.DatosTabla(c.tabla, c.valor, c.devuelto, c.campo, int64_t{8}), Valor{c.esperado});
    }
    EXPECT_TRUE(Avisos().empty());
}

TEST_P(Busquedas, ElRecordsetDelLlamadorQuedaEnLaFilaHallada) {
    Recordset rs;
    // An open recordset is closed first.
    rs.Open("SELECT * FROM MA_CUENTAS", db.gCnn(), adOpenStatic, adLockOptimistic);
    ASSERT_TRUE(db.ExisteEnTabla("ta_usuarios", "ana", "Nombre", &rs, int64_t{8}));
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields("NombreCompleto").Value()), "Ana");
    // After the lookup it is reopened read-only and positioned on the row found.
    EXPECT_EQ(rs.LockType(), adLockReadOnly);

    // For editing: the cursor and lock the recordset holds are kept, and the
    // row found can be changed.
    Recordset edicion;
    // The lock is set before the call; with the last argument false it survives, and Update writes
    // the row found.
    edicion.LockType(adLockOptimistic);
    ASSERT_TRUE(db.ExisteEnTablaST("ta_usuarios", "ana", "Nombre", &edicion, int64_t{8}, "", false));
    EXPECT_EQ(edicion.LockType(), adLockOptimistic);
    edicion.Fields("NombreCompleto") = Valor(std::string("Ana Maria"));
    edicion.Update();
    // A separate query reads the row back to prove the change reached the table.
    EXPECT_EQ(Primero(db.gCnn(), "SELECT NombreCompleto FROM ta_usuarios WHERE Nombre = 'ana'"), "Ana Maria");
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(Busquedas, SinonimosSoloEnExisteEnTabla) {
    // With gEsAdmin false, ExisteEnTabla reads MA_CUENTAS through SS_MA_CUENTAS, while the
    // "@Admin_" prefix reaches the real table; the twin keeps names unchanged.
    db.gEsAdmin = false;  // the confidential views apply
    Recordset rs;
    EXPECT_TRUE(db.ExisteEnTabla("MA_CUENTAS", "C1", "CODIGO", &rs, int64_t{8}));
    EXPECT_EQ(rs.Source(), "SELECT TOP 1  * FROM SS_MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='C1'");
    EXPECT_TRUE(db.ExisteEnTabla("@Admin_MA_CUENTAS", "C1", "CODIGO", &rs, int64_t{8}));
    EXPECT_EQ(rs.Source(), "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='C1'");
    EXPECT_TRUE(db.ExisteEnTabla("@Admin_MA_CUENTAS", "C1", "CODIGO", nullptr, int64_t{8}));
    EXPECT_TRUE(db.ExisteEnTablaST("MA_CUENTAS", "C1", "CODIGO", &rs, int64_t{8}));
    EXPECT_EQ(rs.Source(), "SELECT * FROM MA_CUENTAS with(nolock)   WHERE CODIGO ='C1'");
    EXPECT_TRUE(s.ui.Historial.empty());

    // The twin sends the prefix as it is: no such table.
    s.ui.RespuestasMsgBox = {Respuesta::Abortar};
    // The queued Abortar answer closes the error box; the lookup returns false and the box names
    // the prefixed table.
    EXPECT_FALSE(db.ExisteEnTablaST("@Admin_MA_CUENTAS", "C1", "CODIGO", nullptr, int64_t{8}));
    auto avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find("@Admin_MA_CUENTAS"), std::string::npos) << avisos[0];
}

TEST_P(Busquedas, LaGemelaUsaLaConexionCompartida) {
    // CrearBase makes a second base, OTRA, holding only SOLO_OTRA.
    s.CrearBase("OTRA", "CREATE TABLE SOLO_OTRA (A INT); INSERT INTO SOLO_OTRA VALUES (42);");
    DB_Dll& otra = s.global.DBEstadisticas();
    Conectar(otra, "OTRA");
    // ExisteEnTabla queries this object's own connection to OTRA, while the twin finds ta_usuarios
    // through the connection it shares.
    EXPECT_TRUE(otra.ExisteEnTabla("SOLO_OTRA", "42", "A", nullptr, int64_t{3}));
    EXPECT_TRUE(otra.ExisteEnTablaST("ta_usuarios", "ana", "Nombre", nullptr, int64_t{8}));
    EXPECT_TRUE(s.ui.Historial.empty());

    // One Abortar is queued for each lookup sent to the wrong base.
    s.ui.RespuestasMsgBox = {Respuesta::Abortar, Respuesta::Abortar};
    EXPECT_FALSE(otra.ExisteEnTabla("ta_usuarios", "ana", "Nombre", nullptr, int64_t{8}));
    EXPECT_FALSE(otra.ExisteEnTablaST("SOLO_OTRA", "42", "A", nullptr, int64_t{3}));
    EXPECT_EQ(Avisos().size(), 2u);
}

TEST_P(Busquedas, ErroresDeLaBusquedaEnSuPropioAviso) {
    struct Caso {
        const char* nombre;
        // Answers are consumed in order, one per box shown.
        std::deque<int> respuestas;
        bool crear;  // the operator creates the table before answering
        bool existe;
        size_t avisos;
    } casos[] = {
        {"reintentar", {Respuesta::Reintentar}, true, true, 1},
        {"abortar", {Respuesta::Abortar}, false, false, 1},
        {"reintentarYAbortar", {Respuesta::Reintentar, Respuesta::Abortar}, false, false, 2},
        // Ignoring the failed opening goes on to read a recordset that is not
        // open, which fails in turn.
        {"ignorar", {Respuesta::Ignorar, Respuesta::Abortar}, false, false, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = c.respuestas;
        // The hook runs while the box is shown, so with crear the table exists before the
        // Reintentar answer retries and the retry succeeds after one box.
        s.ui.AlMostrarMensaje = [&](const auto&) {
            if (c.crear) db.gCnn().Execute("CREATE TABLE NUEVA (A INT); INSERT INTO NUEVA VALUES (1)");
        };
        EXPECT_EQ(db.ExisteEnTabla("NUEVA", "1", "A", nullptr, int64_t{3}), c.existe);
        auto avisos = Avisos();
        ASSERT_EQ(avisos.size(), c.avisos);
        EXPECT_NE(avisos[0].find("NUEVA"), std::string::npos) << avisos[0];
        // The table is dropped so the next case starts without it.
        if (c.crear) db.gCnn().Execute("DROP TABLE NUEVA");
    }
    // The hook is cleared so later lookups create nothing.
    s.ui.AlMostrarMensaje = nullptr;

    // A condition written without the blank before WHERE gets a second WHERE.
    s.ui.Historial.clear();
    s.ui.RespuestasMsgBox = {Respuesta::Abortar};
    // The built text holds two WHERE words and fails; the Abortar answer gives false after one
    // box.
    EXPECT_FALSE(db.ExisteEnTabla("P_MA_LEGAJOS", "", "", nullptr, Vacio{}, "WHERE LEGAJO = 7"));
    EXPECT_EQ(Avisos().size(), 1u);

    // Nothing is logged.
    EXPECT_FALSE(s.carpeta.Existe("QLERR.LOG"));
}

// --- DatosTabla ---

TEST_P(Busquedas, DatosTablaDevuelveElTextoDeLaColumna) {
    struct Caso {
        const char* nombre;
        std::string tabla, valor, devuelto, campo;
        Valor tipo;
        std::string condicion;
        bool usaTrim;
        // The arguments run table, value, column returned, column searched, kind, condition,
        // usaTrim. Without trimming, "  Juan" finds C2 but "Juan" does not. A null column or a
        // missing row gives empty text. A condition narrows the match, a blank one is ignored, and
        // "7.0" with kind "3" finds legajo 7.
        Valor esperado;
    } casos[] = {
        {"texto", "ta_usuarios", " ana ", "NombreCompleto", "Nombre", int64_t{8}, "", true, std::string("Ana")},
        {"columnaRecortada", "MA_CUENTAS", "Juan", "CODIGO", "RAZON_SOCIAL", int64_t{8}, "", true,
         std::string("C2")},
        {"sinRecortarNoHalla", "MA_CUENTAS", "Juan", "CODIGO", "RAZON_SOCIAL", int64_t{8}, "", false,
         std::string()},
        {"sinRecortarExacto", "MA_CUENTAS", "  Juan", "CODIGO", "RAZON_SOCIAL", int64_t{8}, "", false,
         std::string("C2")},
        {"comilla", "MA_CUENTAS", "O'Brien", "CODIGO", "RAZON_SOCIAL", int64_t{8}, "", true, std::string("C1")},
        {"comillaNoCambiaLaSentencia", "MA_CUENTAS", "x' OR 'a'='a", "CODIGO", "RAZON_SOCIAL", int64_t{8}, "",
         true, std::string()},
        {"columnaNula", "MA_CUENTAS", "P1", "RAZON_SOCIAL", "CODIGO", int64_t{8}, "", true, std::string()},
        {"sinFila", "ta_usuarios", "nadie", "NombreCompleto", "Nombre", int64_t{8}, "", true, std::string()},
        {"condicionAcota", "ta_usuarios", "1", "Nombre", "UNegocio", int64_t{8}, " Administrador = 0 ", true,
         std::string("ana")},
        {"condicionDeBlancos", "ta_usuarios", "ADMIN", "Administrador", "Nombre", int64_t{8}, "   ", true,
         std::string("1")},
        {"fechaEntreAlmohadillas", "P_MA_LEGAJOS", " 01/02/2021 ", "NOMBRE", "FECHA_INGRESO", int64_t{7}, "", true,
         std::string("Doce")},
        {"numero", "P_MA_LEGAJOS", "7.0", "NOMBRE", "LEGAJO", std::string("3"), "", true, std::string("Siete")},
        {"numeroYCondicion", "P_MA_LEGAJOS", "7", "NOMBRE", "LEGAJO", int64_t{4}, "NOMBRE = 'Otro'", true,
         std::string()},
        {"tablaRealConPrefijo", "@Admin_MA_CUENTAS", "C1", "RAZON_SOCIAL", "CODIGO", int64_t{8}, "", true,
         std::string("O'Brien")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (!GetParam().Sqlite && c.tipo == Valor(int64_t{7})) continue;  // a date: written as #m/d/yyyy#
        // Each case passes its own condition and usaTrim; the remaining arguments keep their
        // defaults.
        EXPECT_EQ(db.DatosTabla(c.tabla, c.valor, c.devuelto, c.campo, c.tipo, c.condicion, c.usaTrim), c.esperado);
    }
    EXPECT_TRUE(s.ui.Historial.empty());

    // A connection not regarded as usable gives an empty value, not text.
    db.gOpenFlag = false;
    // A connection whose flag is false gives Vacio, which tells "not connected" apart from the
    // empty text of "not found".
    EXPECT_EQ(db.DatosTabla("ta_usuarios", "ana", "NombreCompleto", "Nombre", int64_t{8}), Valor(Vacio{}));
}

TEST_P(Busquedas, DatosTablaAnteUnError) {
    // A column that is not there: the error is DatosTabla's own.
    struct Caso {
        const char* nombre;
        bool ignoraError;
        std::deque<int> respuestas;
        Valor esperado;
        size_t avisos;
    } casos[] = {
        {"ignoraError", true, {}, std::string(), 0},
        {"abortar", false, {Respuesta::Abortar}, Vacio{}, 1},
        {"reintentarYAbortar", false, {Respuesta::Reintentar, Respuesta::Abortar}, Vacio{}, 2},
        {"ignorar", false, {Respuesta::Ignorar}, Vacio{}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = c.respuestas;
        EXPECT_EQ(db.DatosTabla("ta_usuarios", "ana", "NOEXISTE", "Nombre", int64_t{8}, "", true, c.ignoraError),
                  c.esperado);
        EXPECT_EQ(Avisos().size(), c.avisos);
    }
    // No error log file is written on any of these paths.
    EXPECT_FALSE(s.carpeta.Existe("QLERR.LOG"));
}

// --- the code counters ---

TEST_P(Busquedas, BuscaMaximoDejaFueraLosCodigosConCero) {
    // ' 500' sorts below '0999' as text because of its leading blank, which makes the two rows
    // tell the filter apart.
    db.gCnn().Execute("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('0999', '0abc'), (' 500', "
                      "'0-ring')");
    // The first query finds 0999 (a blank sorts before the digits); the
    // second, with the filter, finds " 500".
    std::optional<std::string> condicion;
    // With the kind empty, the result is the leading number of the text found, here 500. The out
    // condition, passed empty, receives the filter alone.
    EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "IDARTICULO", Vacio{}, &condicion), Valor(500.0));
    EXPECT_EQ(condicion, std::optional<std::string>(kFiltroArticulos));

    condicion = "SUSPENDIDO = 0";
    // An existing condition gets " and" plus the filter, and the lower-case table name is still
    // filtered. Kind 7 returns the raw text " 500".
    EXPECT_EQ(db.BuscaMaximo("v_ma_articulos", "IDARTICULO", int64_t{7}, &condicion), Valor(std::string(" 500")));
    EXPECT_EQ(condicion, std::optional<std::string>(std::string("SUSPENDIDO = 0 and") + kFiltroArticulos));

    // Without an out condition the filter still applies.
    EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "IDARTICULO"), Valor(500.0));

    // Another table is not filtered.
    db.gCnn().Execute("INSERT INTO V_MA_INSUMOS (IDINSUMO) VALUES ('0999'), (' 500')");
    // Only article codes are filtered, so '0999' wins here and gives 999.
    EXPECT_EQ(db.BuscaMaximo("V_MA_INSUMOS", "IDINSUMO"), Valor(999.0));

    // A column the filter cannot help: one restart, then the value found.
    condicion.reset();
    // The filter drops the '0999' row, so the maximum description is '0-ring' from ' 500', even
    // though it starts with '0'.
    EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "DESCRIPCION", int64_t{7}, &condicion),
              Valor(std::string("0-ring")));
    EXPECT_EQ(condicion, std::optional<std::string>(kFiltroArticulos));
}

TEST_P(Busquedas, ContadoresDeCodigos) {
    // As text, 'A12' is the highest, since letters sort after digits, and its leading number is 0.
    db.gCnn().Execute("INSERT INTO V_MA_INSUMOS (IDINSUMO, UNIDAD) VALUES ('A12', 'kg'), ('9', 'kg'), ('30', 'u')");
    // Without Tipo the leading number of the highest text: A12 gives 0.
    EXPECT_EQ(db.BuscaMaximo("V_MA_INSUMOS", "IDINSUMO"), Valor(0.0));
    EXPECT_EQ(db.BuscaMaximo("V_MA_INSUMOS", "IDINSUMO", int64_t{7}), Valor(std::string("A12")));
    // A non-article condition is used as given and returned unchanged, blanks included; the
    // maximum under it is '30'.
    std::optional<std::string> condicion = "  UNIDAD = 'u'  ";
    EXPECT_EQ(db.BuscaMaximo("V_MA_INSUMOS", "IDINSUMO", Vacio{}, &condicion), Valor(30.0));
    EXPECT_EQ(condicion, std::optional<std::string>("  UNIDAD = 'u'  "));

    // BuscaMinimo and BuscaUltimoCodigo take the condition as text; a blank one counts as none, so
    // 12 is the last code.
    EXPECT_EQ(db.BuscaMinimo("P_MA_LEGAJOS", "LEGAJO"), Valor(7.0));
    EXPECT_EQ(db.BuscaMinimo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, " LEGAJO > 7 "), Valor(12.0));
    EXPECT_EQ(db.BuscaUltimoCodigo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, "LEGAJO < 12"), Valor(7.0));
    EXPECT_EQ(db.BuscaUltimoCodigo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, "   "), Valor(12.0));

    // Empty tables: the aggregate is null, the result 0.
    EXPECT_EQ(db.BuscaMaximo("TA_BANCOS", "CODIGO"), Valor(0.0));
    EXPECT_EQ(db.BuscaMaximo("TA_BANCOS", "CODIGO", int64_t{7}), Valor(std::string()));
    EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "IDARTICULO"), Valor(0.0));
    EXPECT_EQ(db.BuscaMinimo("TA_BANCOS", "CODIGO"), Valor(0.0));
    EXPECT_EQ(db.BuscaUltimoCodigo("TA_BANCOS", "CODIGO", Vacio{}, ""), Valor(0.0));
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(Busquedas, LosContadoresPasanSusErroresAlLlamador) {
    // An optional that is set but empty still gets a WHERE with nothing after it, which the engine
    // rejects.
    std::optional<std::string> vacia = "";  // passed but empty: a bare WHERE
    // Counter errors propagate as ErrorEjecucion and never open a box, unlike the existence
    // lookups.
    EXPECT_THROW(db.BuscaMaximo("NOEXISTE", "A"), ErrorEjecucion);
    EXPECT_THROW(db.BuscaMaximo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, &vacia), ErrorEjecucion);
    EXPECT_THROW(db.BuscaMinimo("P_MA_LEGAJOS", "NOEXISTE"), ErrorEjecucion);
    // An empty text condition in BuscaMinimo also fails, while BuscaUltimoCodigo accepts "".
    EXPECT_THROW(db.BuscaMinimo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, std::string()), ErrorEjecucion);
    EXPECT_THROW(db.BuscaUltimoCodigo("NOEXISTE", "A", Vacio{}, ""), ErrorEjecucion);
    db.gCnn().Close();
    // A closed connection fails the same way.
    EXPECT_THROW(db.BuscaUltimoCodigo("P_MA_LEGAJOS", "LEGAJO", Vacio{}, ""), ErrorEjecucion);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// A local file whose connection reports Oracle's dialect: the object treats
// it as Oracle's while the native engine runs the text. The Oracle row limit
// (ROWNUM) then shows which texts were rewritten.
TEST(BusquedasOracle, SoloExisteEnTablaSinRecordsetTraduce) {
    // The test builds its own session outside the fixture, so it runs once, independent of the
    // connection forms.
    SesionPrueba s;
    DB_Dll& db = s.DB();
    s.CrearBase("e", "CREATE TABLE T (A INT PRIMARY KEY); INSERT INTO T VALUES (1);");
    // The pJETOLEDB40 provider makes OpenLocalADODB open the local file "e".
    db.gProveedor = DB_Dll::pJETOLEDB40;
    db.gDBName = s.Archivo("e");
    db.OpenLocalADODB("", "User ID", "Password");
    ASSERT_EQ(db.gCnn().State(), adStateOpen);
    // The connection now reports Dialecto::Oracle while the native engine still runs every text.
    db.gCnn().SimularDialecto(Dialecto::Oracle);

    Recordset rs;
    EXPECT_TRUE(db.ExisteEnTabla("T", "1", "A", &rs, int64_t{3}));
    // With a recordset the text stays untranslated (TOP 1, with(nolock)), and both methods
    // succeed.
    EXPECT_EQ(rs.Source(), "SELECT TOP 1 * FROM T with(nolock)  WHERE A = 1");
    EXPECT_TRUE(db.ExisteEnTablaST("T", "1", "A", nullptr, int64_t{3}));
    EXPECT_TRUE(s.ui.Historial.empty());

    s.ui.RespuestasMsgBox = {Respuesta::Abortar};
    // Without a recordset ExisteEnTabla rewrites the text with ROWNUM, which the native engine
    // rejects. The one box shown quotes that text, checked regardless of letter case.
    EXPECT_FALSE(db.ExisteEnTabla("T", "1", "A", nullptr, int64_t{3}));
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_NE(Utilidades::Mayusculas(mensajes[0].Texto).find("ROWNUM"), std::string::npos) << mensajes[0].Texto;
}

}  // namespace

// The suite is instantiated outside the anonymous namespace, once per connection form, named by
// Nombre.
INSTANTIATE_TEST_SUITE_P(Motores, Busquedas, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
