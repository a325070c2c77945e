// The database catalogue through the object: whether a table
// or a column exists, adding a missing column with its named default, the
// combined check, the column list of VerificaCampos, and their error dialogs.
// The same bodies run on the native engine and through the SQLite ODBC driver.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "startup/VerificaCampos.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;
using holdara::pruebas::SesionPrueba;
using holdara::pruebas::VariableTemporal;

namespace {

// True when texto ends with fin. The size check comes first, so texto.size() - fin.size() never
// wraps around as an unsigned value. For example, "ab" against "abc" is false without any compare,
// and an empty fin is always true.
bool TerminaCon(const std::string& texto, const std::string& fin) {
    return texto.size() >= fin.size() && texto.compare(texto.size() - fin.size(), fin.size(), fin) == 0;
}

// A column as the columns rowset describes it.
struct Columna {
    // Describir returns a Columna built with these defaults when the rowset is empty, so a missing
    // column reads as existe false, tipo 0, nulos false and an empty default.
    bool existe = false;
    int64_t tipo = 0;
    bool nulos = false;
    std::string predeterminado;
};

// Each test gets its own SesionPrueba and runs once for each connection form from
// FormasDeConexion. GetParam() is the form whose Cadena builds the connection string.
class Esquema : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    // A form that reports something missing skips the test instead of failing it. FOTOS holds an
    // int, a varchar and an image column, in the order the VerificaCampos cases expect, and row 1
    // means AddField alters a table that already has data.
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        Conectar(db, "EMPRESA");
        db.gCnn().Execute("CREATE TABLE FOTOS (ID INT NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40) NULL, IMAGEN IMAGE NULL)");
        db.gCnn().Execute("INSERT INTO FOTOS (ID, NOMBRE) VALUES (1, 'uno')");
    }
    // Fills the server, base, user and password on the given instance before OpenServerADODB,
    // because the open reads them. It is shared by the fixture's own instance and the statistics
    // instance, and gOpenFlag confirms the open.
    void Conectar(DB_Dll& d, const std::string& base) {
        d.gServidor = "(local)";
        d.gDBName = base;
        d.gUsuario = "ADMIN";
        d.gUserPassWord = "secreto";
        d.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), base), false, true);
        ASSERT_TRUE(d.gOpenFlag);
    }
    // The first two restrictions are empty, so catalogue and schema are not restricted, and only
    // the first matching row is read. std::get needs DATA_TYPE to come back as int64_t and
    // IS_NULLABLE as bool, or it throws.
    Columna Describir(const std::string& tabla, const std::string& columna) {
        Recordset rs = db.gCnn().OpenSchema(adSchemaColumns, {Vacio{}, Vacio{}, tabla, columna});
        Columna c;
        if (rs.Eof()) return c;
        c.existe = true;
        c.tipo = std::get<int64_t>(rs.Fields("DATA_TYPE").Value());
        c.nulos = std::get<bool>(rs.Fields("IS_NULLABLE").Value());
        c.predeterminado = Utilidades::NuloATexto(rs.Fields("COLUMN_DEFAULT").Value());
        return c;
    }
    // Reads the first field of the first row. A null comes back as the word "NULL", so a test can
    // tell a null column from an empty string.
    std::string Leer(const std::string& sql) {
        Recordset rs;
        rs.Open(sql, db.gCnn(), adOpenForwardOnly, adLockReadOnly);
        return EsNulo(rs.Fields(0L).Value()) ? "NULL" : Utilidades::NuloATexto(rs.Fields(0L).Value());
    }
    // Closes only an open connection. The failure tests call it before each catalogue call, so
    // every call meets a closed connection and goes to the error dialog.
    static void Cerrar(DB_Dll& d) {
        if (d.gCnn().State() == adStateOpen) d.gCnn().Close();
    }
    // Declared before db on purpose: members start in declaration order, and db binds to s.DB() as
    // it starts.
    SesionPrueba s;
    DB_Dll& db = s.DB();
};

TEST_P(Esquema, ExisteTablaDB) {
    struct Caso {
        const char* tabla;
        bool existe;
    } casos[] = {
        {"ta_usuarios", true},
        {"TA_USUARIOS", true},       // another letter case
        {"  Ta_Usuarios  ", true},   // blanks around
        {"VT_CLIENTES", true},       // views count
        {"dbo.ta_usuarios", false},  // an owner prefix never matches
        {"ta_usuarios2", false},
        {"NOEXISTE", false},
        {"", false},
    };
    // SCOPED_TRACE labels any failing expectation with the case's table name, since all cases
    // share one test.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabla);
        EXPECT_EQ(db.ExisteTablaDB(c.tabla), c.existe);
    }
    // Every case, the empty name included, answers without showing a dialog.
    EXPECT_TRUE(s.ui.Historial.empty());
}

// Names are matched like table names: any letter case, with blanks around the column trimmed. A
// missing table answers false rather than raising an error.
TEST_P(Esquema, ExisteCampoDB) {
    struct Caso {
        const char* tabla;
        const char* campo;
        bool existe;
    } casos[] = {
        {"ta_usuarios", "Nombre", true},
        {"TA_USUARIOS", " administrador ", true},
        {"ta_usuarios", "Nombre2", false},
        {"ta_usuarios", "", false},
        {"NOEXISTE", "Nombre", false},
        {"FOTOS", "imagen", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + "." + c.campo);
        EXPECT_EQ(db.ExisteCampoDB(c.tabla, c.campo), c.existe);
    }
    // On Oracle (the shared instance's connection) the catalogue is not asked.
    db.gCnn().SimularDialecto(Dialecto::Oracle);
    // Once the dialect is Oracle, true comes back even for a column and a table that do not exist,
    // because the catalogue is not consulted.
    EXPECT_TRUE(db.ExisteCampoDB("ta_usuarios", "NOEXISTE"));
    EXPECT_TRUE(db.ExisteCampoDB("NOEXISTE", "NOEXISTE"));
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(Esquema, AddFieldAgregaLaColumna) {
    // Nullable with a default: the example of the combined check.
    db.AddField("FOTOS", "ACTIVO", "Bit", true, Valor(int64_t{0}));
    // "Bit" reads back as adBoolean, nullable, with the default 0 stored as the text "0".
    Columna activo = Describir("FOTOS", "ACTIVO");
    ASSERT_TRUE(activo.existe);
    EXPECT_EQ(activo.tipo, adBoolean);
    EXPECT_TRUE(activo.nulos);
    EXPECT_EQ(activo.predeterminado, "0");
    // SQLite keeps the CREATE text, so the named constraint can be read back there: its name is
    // DF_ followed by the table, an underscore and the column.
    if (GetParam().Sqlite)
        EXPECT_NE(Leer("SELECT sql FROM sqlite_master WHERE name = 'FOTOS'").find("CONSTRAINT `DF_FOTOS_ACTIVO` DEFAULT (0)"),
                  std::string::npos);

    // Not null with a default; a text default carries its own quotes.
    db.AddField(" FOTOS ", "CANTIDAD", "Int", false, Valor(int64_t{5}));
    // The default is passed with its quotes, "'A'", and the row later reads plain A.
    db.AddField("FOTOS", "ESTADO", "VARCHAR(1)", true, Valor(std::string("'A'")));
    // Without a default: no constraint, the column reads null.
    db.AddField("FOTOS", "NOTA", "VARCHAR(20)", true);
    // Passing false for the nullable flag gives a NOT NULL column.
    EXPECT_FALSE(Describir("FOTOS", "CANTIDAD").nulos);
    EXPECT_TRUE(Describir("FOTOS", "NOTA").existe);
    EXPECT_EQ(Describir("FOTOS", "NOTA").predeterminado, "");

    // Only ID is given, so each new column takes its default or stays null. The bit default 0 then
    // reads as "False" through NuloATexto.
    db.gCnn().Execute("INSERT INTO FOTOS (ID) VALUES (2)");
    EXPECT_EQ(Leer("SELECT ACTIVO FROM FOTOS WHERE ID = 2"), "False");
    EXPECT_EQ(Leer("SELECT CANTIDAD FROM FOTOS WHERE ID = 2"), "5");
    EXPECT_EQ(Leer("SELECT ESTADO FROM FOTOS WHERE ID = 2"), "A");
    EXPECT_EQ(Leer("SELECT NOTA FROM FOTOS WHERE ID = 2"), "NULL");
    // CANTIDAD is NOT NULL, so an explicit NULL is rejected with ErrorEjecucion.
    EXPECT_THROW(db.gCnn().Execute("INSERT INTO FOTOS (ID, CANTIDAD) VALUES (3, NULL)"), ErrorEjecucion);

    // A rejected statement leaves the table as it was, without a message: the
    // column is there already, the table is not.
    db.AddField("FOTOS", "nombre", "Int", true, Valor(int64_t{0}));
    // The duplicate column is refused by the engine: the error stays in the connection's error
    // list and no dialog is shown.
    EXPECT_GT(db.gCnn().Errors().Count(), 0);
    // NOMBRE keeps its original varchar type, so the rejected statement changed nothing.
    EXPECT_EQ(Describir("FOTOS", "NOMBRE").tipo, adChar);
    db.AddField("NOEXISTE", "A", "Bit", true);
    // AddField on a missing table neither creates it nor shows anything.
    EXPECT_FALSE(db.ExisteTablaDB("NOEXISTE"));
    EXPECT_TRUE(s.ui.Historial.empty());
}

// Each case expects VerCampoDB to return true. Whether the column exists afterwards depends only
// on agregar and on whether the table exists.
TEST_P(Esquema, VerCampoDB) {
    struct Caso {
        const char* nombre;
        const char* tabla;
        const char* campo;
        bool agregar;
        bool agregada;  // the column exists afterwards
    } casos[] = {
        {"agrega", "FOTOS", "VISIBLE", true, true},
        {"sinAgregar", "FOTOS", "OCULTA", false, false},
        {"yaEstaba", "FOTOS", "NOMBRE", true, true},
        {"tablaInexistente", "NOEXISTE", "VISIBLE", true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The same "Bit" nullable column with default 0 is asked for in every case. For "yaEstaba"
        // the existing NOMBRE must stay untouched.
        EXPECT_TRUE(db.VerCampoDB(c.tabla, c.campo, c.agregar, "Bit", true, Valor(int64_t{0})));
        EXPECT_EQ(Describir(c.tabla, c.campo).existe, c.agregada);
    }
    EXPECT_EQ(Describir("FOTOS", "VISIBLE").tipo, adBoolean);
    EXPECT_EQ(Describir("FOTOS", "NOMBRE").tipo, adChar);  // left as it was
    EXPECT_FALSE(db.ExisteTablaDB("NOEXISTE"));
    EXPECT_TRUE(s.ui.Historial.empty());
}

// VerificaCampos returns the column list and, through its last argument, the ADO type codes as
// decimal numbers joined by commas, in the same order as the list.
TEST_P(Esquema, VerificaCamposListaLasColumnas) {
    const std::string varchar = std::to_string(adChar), entero = std::to_string(adInteger),
                      imagen = std::to_string(adBinary);
    struct Caso {
        const char* nombre;
        std::string tabla, excluir1, excluir2, excluir3;
        bool corchetes;
        std::string lista, tipos;
    } casos[] = {
        {"todas", "FOTOS", "", "", "", false, "ID,NOMBRE,IMAGEN", entero + "," + varchar + "," + imagen},
        {"conCorchetes", "fotos", "", "", "", true, "[ID],[NOMBRE],[IMAGEN]", entero + "," + varchar + "," + imagen},
        {"excluidas", "FOTOS", "ID", "IMAGEN", "ID", false, "NOMBRE", varchar},
        {"excluidasConCorchetes", "FOTOS", "id", "imagen", "ID", true, "[NOMBRE]", varchar},
        {"exclusionSinRecortar", "FOTOS", " ID", "IMAGEN ", "", false, "ID,NOMBRE,IMAGEN",
         entero + "," + varchar + "," + imagen},
        {"laPrimeraExcluida", "FOTOS", "", "", "ID", false, "NOMBRE,IMAGEN", varchar + "," + imagen},
        {"tablaInexistente", "NOEXISTE", "", "", "", true, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Starts with leftover text so the test shows the output is overwritten, even when the
        // result is empty.
        std::string tipos = "lo que hubiera";
        EXPECT_EQ(VerificaCampos(s.global, c.tabla, c.excluir1, c.excluir2, c.excluir3, c.corchetes, tipos), c.lista);
        EXPECT_EQ(tipos, c.tipos);
    }
    EXPECT_TRUE(s.ui.Historial.empty());
}

// --- failures ---

TEST_P(Esquema, ErroresDelCatalogoEnElDialogoDeLaInstanciaCompartida) {
    // The statistics instance asks its own closed connection; the dialog and
    // the log are those of the shared instance.
    DB_Dll& otra = s.global.DBEstadisticas();
    // The statistics instance is connected on its own, so closing its connection leaves db's open
    // for Describir.
    Conectar(otra, "EMPRESA");
    // The log path is set on the shared instance; the test later expects the log there and no
    // QLERR.LOG in the folder.
    db.ArchivoErrores(s.carpeta.Ruta("compartida.log"));
    struct Caso {
        const char* nombre;
        std::deque<int> respuestas;
        bool reabrir;  // the operator restores the connection before answering
        bool tabla, campo;
        size_t dialogos;
    } casos[] = {
        {"abortar", {Respuesta::Abortar, Respuesta::Abortar}, false, false, false, 2},
        {"reintentar", {Respuesta::Reintentar, Respuesta::Reintentar}, true, true, true, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = c.respuestas;
        // Runs when a dialog is shown, before its answer is taken. Reopening the connection here
        // is what lets "Reintentar" succeed on the second try.
        s.ui.AlMostrarMensaje = [&](const auto&) {
            if (c.reabrir) otra.gCnn().Open();
        };
        // Closing before each call makes both the table check and the column check hit the
        // closed-connection error, hence two dialogs per case.
        Cerrar(otra);
        EXPECT_EQ(otra.ExisteTablaDB("ta_usuarios"), c.tabla);
        Cerrar(otra);
        EXPECT_EQ(otra.ExisteCampoDB("ta_usuarios", "Nombre"), c.campo);
        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), c.dialogos);
        for (const auto& m : mensajes) {
            EXPECT_EQ(m.Texto.rfind("Ha ocurrido el Siguiente Error (3704) ", 0), 0u) << m.Texto;
            EXPECT_EQ(m.Estilo, 18);
            EXPECT_TRUE(TerminaCon(m.Titulo, " - VerificaCampos Aviso al operador!!! - 5 ")) << m.Titulo;
        }
    }
    // Cleared because the lambda holds references to the loop's case, which no longer exists once
    // the loop ends.
    s.ui.AlMostrarMensaje = nullptr;
    std::string registro = s.carpeta.Leer("compartida.log");
    EXPECT_NE(registro.find(" Rutina: - VerificaCampos Mensaje "), std::string::npos) << registro;
    EXPECT_FALSE(s.carpeta.Existe("QLERR.LOG"));

    // VerCampoDB has no dialog of its own and is true whatever happened.
    s.ui.Historial.clear();
    s.ui.RespuestasMsgBox = {Respuesta::Abortar};
    Cerrar(otra);
    // A single Abortar is queued. VerCampoDB still returns true, exactly one dialog appears, and
    // the column is not added.
    EXPECT_TRUE(otra.VerCampoDB("FOTOS", "VISIBLE", true, "Bit", true, Valor(int64_t{0})));
    EXPECT_EQ(s.ui.Mensajes().size(), 1u);
    EXPECT_FALSE(Describir("FOTOS", "VISIBLE").existe);
}

TEST_P(Esquema, VerificaCamposAnteUnError) {
    std::filesystem::create_directory(s.carpeta.Ruta("temporal"));
    VariableTemporal temp{"temp", "x"}, tmp{"tmp", s.carpeta.Ruta("temporal").c_str()};
    struct Caso {
        const char* nombre;
        std::deque<int> respuestas;
        bool reabrir;
        std::string lista, tipos;
    } casos[] = {
        {"abortar", {Respuesta::Abortar}, false, "", ""},
        {"reintentar", {Respuesta::Reintentar}, true, "[ID],[NOMBRE]", std::to_string(adInteger) + "," +
                                                                         std::to_string(adChar)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = c.respuestas;
        s.ui.AlMostrarMensaje = [&](const auto&) {
            if (c.reabrir) db.gCnn().Open();
        };
        Cerrar(db);
        std::string tipos = "x";
        // IMAGEN is excluded and brackets are asked for, so a retried call yields "[ID],[NOMBRE]"
        // with the matching two type codes.
        EXPECT_EQ(VerificaCampos(s.global, "FOTOS", "IMAGEN", "", "", true, tipos), c.lista);
        EXPECT_EQ(tipos, c.tipos);
        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_TRUE(TerminaCon(mensajes[0].Titulo, " - VerificaCampos Aviso al operador!!! - 2 "))
            << mensajes[0].Titulo;
    }
    s.ui.AlMostrarMensaje = nullptr;
    EXPECT_NE(s.carpeta.Leer("temporal/QLERR.LOG").find(" Rutina: - VerificaCampos Mensaje "), std::string::npos);
}

}  // namespace

// Creates one instance of the suite per connection form, with the form's Nombre as the test-name
// suffix, so results show which engine failed.
INSTANTIATE_TEST_SUITE_P(Motores, Esquema, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
