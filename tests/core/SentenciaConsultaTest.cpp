// The statement a lookup runs, from a table name or a whole statement: the
// definition file's record, the automatic definition from the table's fields,
// and the caller's statement, with the caller's Where and CampoBusqueda as
// the engine hands them back.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "lookup/DefinicionConsulta.h"
#include "lookup/SentenciaConsulta.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// Tables the automatic definition can read, by name; any other has no fields.
CamposDeTabla Tablas(std::map<std::string, std::vector<std::string>> tablas, std::vector<std::string>* leidas = nullptr) {
    // The lambda owns the map, so the returned reader stays valid after Tablas returns, but only
    // the pointer to leidas is captured, so that vector must outlive every call. Each name asked
    // for is pushed in order, so a test can tell whether the automatic definition read a table and
    // which one.
    return [tablas = std::move(tablas), leidas](const std::string& t) {
        if (leidas) leidas->push_back(t);
        auto it = tablas.find(t);
        return it == tablas.end() ? std::vector<std::string>{} : it->second;
    };
}

class SentenciaConsultaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts with the standard records already in the file. A definition a test
        // appends lands after them, as BANCOS does below.
        for (const auto& d : DefinicionesEstandar()) ArchivoConsultas::Anexar(Ruta(), d);
    }
    std::string Ruta() const { return carpeta.Ruta("consultas.qlr"); }
    // The definition file is switched on and points at the fixture's file, so the default path
    // reads it. Tests that need the automatic definition or a missing file set UsarMascaras or
    // RutaMascaras afterwards.
    PeticionConsulta Peticion(std::string sql, std::string where = {}, std::string campo = {}) const {
        PeticionConsulta p;
        p.sql = std::move(sql);
        p.Where = std::move(where);
        p.CampoBusqueda = std::move(campo);
        p.UsarMascaras = true;
        p.RutaMascaras = Ruta();
        return p;
    }
    CarpetaPrueba carpeta;
};

// The reader is always empty here, so every statement comes from the file's record. The name is
// trimmed and upper-cased before the lookup: " vt_proveedores " finds VT_PROVEEDORES.
// v_ma_articulos is turned into VT_MA_ARTICULOS.
TEST_F(SentenciaConsultaTest, TablasDefinidas) {
    struct Caso {
        const char* nombre;
        std::string sql, where, campo;
        int64_t top;
        std::string sentencia, campoDevuelto, whereDevuelto;
    };
    const std::vector<Caso> casos = {
        {"articulos: vista de stock y suspendidos fuera", "v_ma_articulos", "", "", 1000,
         "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
         "DESCRIPCION",
         "DESCRIPCION", ""},
        {"clientes con Where: el Where entre parentesis y sin el filtro por defecto", "VT_CLIENTES",
         "TIPO = 'C'", "", 1000,
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE  (TIPO = 'C')  ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", " (TIPO = 'C') "},
        {"proveedores sin Where: dados de baja fuera", " vt_proveedores ", "", "", 250,
         "SELECT TOP 250 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", ""},
        {"Where de un caracter sin parentesis", "MA_CUENTAS", "x", "", 1000,
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE x ORDER BY DESCRIPCION",
         "DESCRIPCION", "x"},
        {"Where ya entre parentesis queda como esta", "MA_CUENTAS", "(TIPO='P')", "", 1000,
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE (TIPO='P') ORDER BY DESCRIPCION",
         "DESCRIPCION", "(TIPO='P')"},
        {"el campo de busqueda del llamador ordena", "MA_CUENTAS", "", "CODIGO", 1000,
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "CODIGO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        PeticionConsulta p = Peticion(c.sql, c.where, c.campo);
        // Top feeds the TOP clause directly: 250 gives "SELECT TOP 250".
        p.Top = c.top;
        SentenciaConsulta r = ArmarSentenciaConsulta(p, Tablas({}));
        EXPECT_FALSE(r.SinConfigurar);
        EXPECT_EQ(r.Sentencia, c.sentencia);
        // ArmarSentenciaConsulta changes the request it is given. CampoBusqueda comes back as the
        // first listed column unless the caller named one. A Where longer than one character that
        // does not start with "(" comes back wrapped: "TIPO = 'C'" becomes " (TIPO = 'C') ".
        EXPECT_EQ(p.CampoBusqueda, c.campoDevuelto);
        EXPECT_EQ(p.Where, c.whereDevuelto);
    }
}

TEST_F(SentenciaConsultaTest, FiltroDelArchivoGanaAlWhereDelLlamador) {
    // The record carries its own filter in the fourth field.
    DefinicionConsulta d{"BANCOS", "TA_BANCOS", "|DESCRIPCION|CODIGO|", "CODIGO <> '000'"};
    ArchivoConsultas::Anexar(Ruta(), d);
    PeticionConsulta p = Peticion("TA_BANCOS", "DESCRIPCION LIKE 'B%'");
    // Only the file's filter reaches the statement; the caller's Where is dropped from it.
    EXPECT_EQ(ArmarSentenciaConsulta(p, Tablas({})).Sentencia,
              "SELECT TOP 1000 DESCRIPCION,CODIGO FROM TA_BANCOS  with(nolock)  WHERE CODIGO <> '000' ORDER BY "
              "DESCRIPCION");
    // The caller's Where is still wrapped and handed back, even though the statement does not use
    // it.
    EXPECT_EQ(p.Where, " (DESCRIPCION LIKE 'B%') ");
}

TEST_F(SentenciaConsultaTest, UnaSolaColumnaSinCampoDeBusquedaPideConfigurar) {
    ArchivoConsultas::Anexar(Ruta(), {"MONEDAS", "TA_MONEDAS", "|DESCRIPCION|", ""});
    PeticionConsulta p = Peticion("TA_MONEDAS");
    // A record with one column gives no separate column to search by, so without a CampoBusqueda
    // the request is reported as unconfigured.
    EXPECT_TRUE(ArmarSentenciaConsulta(p, Tablas({})).SinConfigurar);

    // With a search column given the single column is enough.
    PeticionConsulta q = Peticion("TA_MONEDAS", "", "DESCRIPCION");
    SentenciaConsulta r = ArmarSentenciaConsulta(q, Tablas({}));
    EXPECT_FALSE(r.SinConfigurar);
    // The record's filter is empty, so no WHERE appears; "with(nolock)" and the doubled spaces
    // around it stay.
    EXPECT_EQ(r.Sentencia, "SELECT TOP 1000 DESCRIPCION FROM TA_MONEDAS  with(nolock)  ORDER BY DESCRIPCION");
}

// When sql is a whole statement, no TOP is added and the view name is replaced only as a whole
// word, so V_MA_ARTICULOS2 is kept.
TEST_F(SentenciaConsultaTest, SentenciaCompleta) {
    struct Caso {
        const char* nombre;
        std::string sql, where, sentencia, whereDevuelto;
    };
    const std::vector<Caso> casos = {
        {"la vista de articulos pasa a la de stock, sin TOP",
         "select IDARTICULO, DESCRIPCION from v_ma_articulos where SUSPENDIDO = 0", "",
         "select IDARTICULO, DESCRIPCION from VT_MA_ARTICULOS where SUSPENDIDO = 0", ""},
        {"un nombre mas largo no se toca", "SELECT * FROM V_MA_ARTICULOS2", "",
         "SELECT * FROM V_MA_ARTICULOS2", ""},
        {"el Where se agrega con WHERE", "SELECT CODIGO FROM MA_CUENTAS", "TIPO = 'C'",
         "SELECT CODIGO FROM MA_CUENTAS WHERE  (TIPO = 'C') ", " WHERE  (TIPO = 'C') "},
        {"un Where que ya dice WHERE se agrega tal cual", "SELECT CODIGO FROM MA_CUENTAS", "where TIPO = 'C'",
         "SELECT CODIGO FROM MA_CUENTAS (where TIPO = 'C') ", " (where TIPO = 'C') "},
    };
    // A Where already starting with "where" is appended in parentheses without a second WHERE. Any
    // other Where gets " WHERE " in front of its wrapped form, and that whole text is what comes
    // back in p.Where.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<std::string> leidas;
        PeticionConsulta p = Peticion(c.sql, c.where);
        SentenciaConsulta r = ArmarSentenciaConsulta(p, Tablas({}, &leidas));
        EXPECT_EQ(r.Sentencia, c.sentencia);
        EXPECT_EQ(p.Where, c.whereDevuelto);
        // The field reader is never called when the statement is given whole.
        EXPECT_TRUE(leidas.empty());
    }
}

// The automatic definition lists the fields in reverse and drops ID. For MA_PRECIOS,
// ID,CODIGO,NOMBRE,PRECIO gives PRECIO,NOMBRE,CODIGO ordered by NOMBRE. For v_mv_mutuales the ID
// is kept. For TA_OBRAS, FECHAHORA_MODIFICACION is dropped too and DETALLE is the ordering field.
// v_ta_deposito gets a fixed list even though the reader has no entry for it.
TEST_F(SentenciaConsultaTest, DefinicionAutomatica) {
    const auto tablas = Tablas({
        {"MA_PRECIOS", {"ID", "CODIGO", "NOMBRE", "PRECIO"}},
        {"v_mv_mutuales", {"ID", "CODIGO", "FECHAHORA_GRABACION"}},
        {"TA_OBRAS", {"ID", "FECHAHORA_MODIFICACION", "LEGAJO", "DETALLE", "IMPORTE"}},
    });
    struct Caso {
        const char* nombre;
        std::string sql, where, campo, opcional;
        std::string sentencia, campoDevuelto;
    };
    const std::vector<Caso> casos = {
        {"lista al reves, ID fuera, ordena por el nombre", "MA_PRECIOS", "", "", "",
         "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM MA_PRECIOS  ORDER BY NOMBRE", "NOMBRE"},
        {"el campo del llamador se pisa cuando un campo califica", "MA_PRECIOS", "PRECIO > 0", "CODIGO", "",
         "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM MA_PRECIOS WHERE   (PRECIO > 0)  ORDER BY NOMBRE", "NOMBRE"},
        {"mutuales muestra sus identificadores", "v_mv_mutuales", "", "", "",
         "SELECT TOP 1000 FECHAHORA_GRABACION,CODIGO,ID FROM v_mv_mutuales  ORDER BY FECHAHORA_GRABACION",
         "FECHAHORA_GRABACION"},
        {"sin nombre descriptivo ordena por el primero y DETALLE gana", "TA_OBRAS", "", "", "",
         "SELECT TOP 1000 IMPORTE,DETALLE,LEGAJO FROM TA_OBRAS  ORDER BY DETALLE", "DETALLE"},
        {"depositos tienen su lista fija", "v_ta_deposito", "", "", "",
         "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM v_ta_deposito  ORDER BY IDDEPOSITO",
         "IDDEPOSITO"},
        {"tabla ilegible: todas las columnas y el campo del llamador", "NO_EXISTE", "", "CODIGO", "",
         "SELECT TOP 1000  *  FROM NO_EXISTE  ORDER BY CODIGO", "CODIGO"},
        {"la sentencia opcional se usa sin cambios", "MA_PRECIOS", "x", "", "SELECT 1 AS UNO",
         "SELECT 1 AS UNO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        PeticionConsulta p = Peticion(c.sql, c.where, c.campo);
        // With the definition file off, the reader is the only source of columns.
        p.UsarMascaras = false;
        p.SentenciaOpcional = c.opcional;
        // Statements built from fields never carry "with(nolock)", unlike those built from file
        // records. An unreadable table falls back to " * " ordered by the caller's field. A
        // non-empty SentenciaOpcional is returned unchanged and ignores the Where.
        EXPECT_EQ(ArmarSentenciaConsulta(p, tablas).Sentencia, c.sentencia);
        EXPECT_EQ(p.CampoBusqueda, c.campoDevuelto);
    }
}

TEST_F(SentenciaConsultaTest, SinArchivoOConMascarasApagadas) {
    const auto tablas = Tablas({{"V_MA_ARTICULOS", {"IDARTICULO", "DESCRIPCION"}}});
    // Definition file switched off: the automatic definition even for a defined table.
    PeticionConsulta p = Peticion("V_MA_ARTICULOS");
    p.UsarMascaras = false;
    // V_MA_ARTICULOS has a standard record, but with the file off it is built from its two fields.
    // The name is kept as typed, not mapped to VT_MA_ARTICULOS.
    EXPECT_EQ(ArmarSentenciaConsulta(p, tablas).Sentencia,
              "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM V_MA_ARTICULOS  ORDER BY DESCRIPCION");

    // No file on disk: the bare name is the statement.
    PeticionConsulta q = Peticion("V_MA_ARTICULOS");
    // The file is on but absent. The result is neither the automatic definition nor an error: the
    // bare name is passed through as the statement.
    q.RutaMascaras = carpeta.Ruta("no-esta.qlr");
    EXPECT_EQ(ArmarSentenciaConsulta(q, tablas).Sentencia, "V_MA_ARTICULOS");
}

TEST_F(SentenciaConsultaTest, TopDesdeLaConfiguracion) {
    struct Caso {
        std::string valor;
        int64_t top;
    };
    // Blank, empty, zero and non-numeric values all fall back to 1000. A fraction is rounded:
    // "75.6" gives 76.
    for (const auto& c : std::vector<Caso>{{" ", 1000}, {"", 1000}, {"0", 1000}, {"250", 250}, {"75.6", 76},
                                           {"abc", 1000}}) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(TopConsultas(c.valor), c.top);
    }
}

// ------------------------------------------------------------ the definition file

TEST(ArchivoConsultasTest, DefinicionesEstandarEnRegistrosFijos) {
    CarpetaPrueba carpeta;
    const std::string ruta = carpeta.Ruta("consultas.qlr");
    for (const auto& d : DefinicionesEstandar()) ArchivoConsultas::Anexar(ruta, d);
    const std::string bytes = carpeta.Leer("consultas.qlr");
    // Each record has a fixed length of 1202 bytes. Fields are 100, 100, 500 and 500 bytes,
    // space-padded, followed by CRLF. The standard set holds 11 records.
    ASSERT_EQ(bytes.size(), 11u * 1202u);
    // Record 4 (contacts), field by field at their offsets.
    const std::string r4 = bytes.substr(3 * 1202, 1202);
    EXPECT_EQ(r4.substr(0, 100), "CONTACTOS" + std::string(91, ' '));
    EXPECT_EQ(r4.substr(100, 100), "MA_CONTACTOS" + std::string(88, ' '));
    EXPECT_EQ(r4.substr(200, 500), "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|" + std::string(452, ' '));
    EXPECT_EQ(r4.substr(700, 500), std::string(500, ' '));
    EXPECT_EQ(r4.substr(1200), "\r\n");

    // Leer returns the padded fields, so each comparison goes through Limpiar.
    auto leidas = ArchivoConsultas::Leer(ruta);
    ASSERT_EQ(leidas.size(), 11u);
    EXPECT_EQ(DefinicionConsulta::Limpiar(leidas[0].Tabla), "V_MA_ARTICULOS");
    EXPECT_EQ(DefinicionConsulta::Limpiar(leidas[10].Columnas), "|Descripcion|IdDeposito|");
    EXPECT_EQ(DefinicionConsulta::Limpiar(leidas[9].Titulo), "UnidadNegocio");
}

TEST(ArchivoConsultasTest, TextoEnWindows1252YCamposLargosCortados) {
    CarpetaPrueba carpeta;
    const std::string ruta = carpeta.Ruta("consultas.qlr");
    DefinicionConsulta d{"AÑOS", "TA_AÑOS", "|AÑO|" + std::string(600, 'X'), "DESCRIPCION = 'Ñandú'"};
    ArchivoConsultas::Anexar(ruta, d);
    const std::string bytes = carpeta.Leer("consultas.qlr");
    // The text is written in Windows-1252, one byte per character. The 605-character column list
    // is cut to its 500-byte field, so the record is still exactly 1202 bytes.
    ASSERT_EQ(bytes.size(), 1202u);
    EXPECT_EQ(bytes.substr(0, 4), "A\xD1OS");
    auto leida = ArchivoConsultas::Leer(ruta).at(0);
    EXPECT_EQ(DefinicionConsulta::Limpiar(leida.Tabla), "TA_AÑOS");
    EXPECT_EQ(leida.Columnas.size(), 500u + 1u);  // "Ñ" is two bytes in memory
    EXPECT_EQ(DefinicionConsulta::Limpiar(leida.Filtro), "DESCRIPCION = 'Ñandú'");
}

TEST(ArchivoConsultasTest, ArchivoCortoODanadoSeLeeHastaDondeEstaEntero) {
    CarpetaPrueba carpeta;
    const std::string ruta = carpeta.Ruta("consultas.qlr");
    // Codificar gives a definition's full on-disk record, which is used here to build files by
    // hand.
    std::string dos = DefinicionesEstandar()[0].Codificar() + DefinicionesEstandar()[7].Codificar();
    // A third record cut short, its table being the one looked for.
    std::string cortado = DefinicionConsulta{"X", "MA_CONTACTOS", "|Nombre_y_Apellido|Telefono|", ""}.Codificar();
    // Two whole records plus the first 700 bytes of a third. Only whole records are read.
    carpeta.Escribir("consultas.qlr", dos + cortado.substr(0, 700));
    EXPECT_EQ(ArchivoConsultas::Leer(ruta).size(), 2u);

    // The cut record is not used: the table falls to the automatic definition.
    PeticionConsulta p;
    p.sql = "MA_CONTACTOS";
    p.RutaMascaras = ruta;
    std::vector<std::string> leidas;
    // The cut record names MA_CONTACTOS, yet the table goes to the automatic definition. leidas
    // shows it was read exactly once.
    auto r = ArmarSentenciaConsulta(p, Tablas({{"MA_CONTACTOS", {"ID", "Nombre_y_Apellido", "Telefono"}}}, &leidas));
    EXPECT_EQ(r.Sentencia, "SELECT TOP 1000 Telefono,Nombre_y_Apellido FROM MA_CONTACTOS  ORDER BY Nombre_y_Apellido");
    EXPECT_EQ(leidas, std::vector<std::string>{"MA_CONTACTOS"});

    // Bytes 0 and 255 around a name do not hide it; a file shorter than one
    // record has none.
    DefinicionConsulta sucia{"CUENTAS", std::string("\0MA_CUENTAS", 11) + "\xC3\xBF", "|DESCRIPCION|CODIGO|", ""};
    carpeta.Escribir("consultas.qlr", sucia.Codificar());
    PeticionConsulta q;
    q.sql = "ma_cuentas";
    q.RutaMascaras = ruta;
    EXPECT_EQ(ArmarSentenciaConsulta(q, Tablas({})).Sentencia,
              "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION");
    // 1201 bytes is one short of a record, so nothing is read.
    carpeta.Escribir("consultas.qlr", std::string(1201, ' '));
    EXPECT_TRUE(ArchivoConsultas::Leer(ruta).empty());
}

TEST(ArchivoConsultasTest, AnexarSobreescribeUnRegistroIncompletoAlFinal) {
    CarpetaPrueba carpeta;
    const std::string ruta = carpeta.Ruta("consultas.qlr");
    // One whole record followed by six stray bytes.
    carpeta.Escribir("consultas.qlr", DefinicionesEstandar()[0].Codificar() + "basura");
    ArchivoConsultas::Anexar(ruta, DefinicionesEstandar()[1]);
    auto leidas = ArchivoConsultas::Leer(ruta);
    ASSERT_EQ(leidas.size(), 2u);
    // The append starts at the last whole record's end. The stray bytes are overwritten rather
    // than left between the two records.
    EXPECT_EQ(carpeta.Leer("consultas.qlr").size(), 2u * 1202u);
    EXPECT_EQ(DefinicionConsulta::Limpiar(leidas[1].Tabla), "VT_CLIENTES");
}

}  // namespace
