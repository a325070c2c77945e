// The database object's statements and recordsets: the confidential synonyms
// on the way, the error dialog and its log, closing a row being edited, the
// lost-connection loop, statements and scripts with their error list, the
// message box of EjecutaConsultaRSQL, and the Oracle script runner. The same
// bodies run on the native engine and through the SQLite ODBC driver.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ScriptOracle.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "db/ado/Recordset.h"
#include "startup/Aplicacion.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;
using holdara::pruebas::SesionPrueba;

namespace {

// AbrirRecordset's error dialog titles end with this text, and the source comes before it. Tests
// therefore check only the end of the title.
constexpr const char* kSufijoAbrir = " - AbrirRecordset Aviso al operador!!! - 5 ";

// Opens a read-only, forward-only recordset straight on the connection, not through the database
// object, so no synonym rewrite or dialog touches the check itself.
std::string Primero(Connection& cnn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, cnn, adOpenForwardOnly, adLockReadOnly);
    return Utilidades::NuloATexto(rs.Fields(0L).Value());
}

// True when texto ends with fin. Comparing the sizes first keeps the unsigned subtraction from
// wrapping around.
bool TerminaCon(const std::string& texto, const std::string& fin) {
    return texto.size() >= fin.size() && texto.compare(texto.size() - fin.size(), fin.size(), fin) == 0;
}

// One fixture per connection form, on a fresh session. Each test starts as a non-administrator
// with confidentiality on.
class Sentencias : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ADMIN";
        db.gUserPassWord = "secreto";
        db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "EMPRESA"), false, true);
        // The remaining setup writes through this connection, so a failed open stops the test
        // here.
        ASSERT_TRUE(db.gOpenFlag);
        // A user who is not an administrator, with confidentiality on: the
        // synonyms apply and SS_MV_ASIENTOS hides the confidential entry.
        db.gEsAdmin = false;
        // With confidentiality on and gEsAdmin false, statements naming MV_ASIENTOS are rewritten
        // to SS_MV_ASIENTOS.
        s.global.Valores.gConfidencialidad = true;
        // Entry 1 is not confidential and entry 2 is, so the real table has two rows and the
        // confidential view shows one. V_PRUEBA reads the real table.
        for (const char* sql : {"INSERT INTO MV_ASIENTOS (NUMERO, CONFIDENCIAL) VALUES (1, 0)",
                                "INSERT INTO MV_ASIENTOS (NUMERO, CONFIDENCIAL) VALUES (2, 1)",
                                "CREATE TABLE PRUEBA (ID INT NOT NULL PRIMARY KEY, NOMBRE VARCHAR(10) NULL)",
                                "INSERT INTO PRUEBA (ID, NOMBRE) VALUES (1, 'uno')",
                                "CREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS"})
            db.gCnn().Execute(sql);
    }
    // Converts the COUNT text with stoll, which throws if the text is not a number.
    int64_t Contar(const std::string& tabla) {
        return std::stoll(Primero(db.gCnn(), "SELECT COUNT(*) FROM " + tabla));
    }
    SesionPrueba s;
    // Bound after s is built, because members start in declaration order.
    DB_Dll& db = s.DB();
};

// --- AbrirRecordset and CierraRecordset ---

TEST_P(Sentencias, AbrirRecordsetDevuelveElTextoConLosSinonimos) {
    // "@Admin_" in front of a name asks for the real table: the marker is removed and no synonym
    // is applied. An administrator gets the text unchanged.
    struct Caso {
        const char* nombre;
        bool esAdmin;
        std::string texto, esperado;
        int64_t filas;
    } casos[] = {
        {"confidencial", false, "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO",
         "SELECT NUMERO FROM SS_MV_ASIENTOS ORDER BY NUMERO", 1},
        {"pideLaTablaReal", false, "SELECT NUMERO FROM @Admin_MV_ASIENTOS ORDER BY NUMERO",
         "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO", 2},
        {"administrador", true, "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO",
         "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO", 2},
    };
    Recordset rs;  // one recordset for all: each opening closes it first
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        db.gEsAdmin = c.esAdmin;
        std::string sql = c.texto;
        // The text is passed by reference and comes back rewritten. The recordset's Source holds
        // that same rewritten text.
        db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly);
        EXPECT_EQ(sql, c.esperado);
        ASSERT_EQ(rs.State(), adStateOpen);
        EXPECT_EQ(rs.Source(), c.esperado);
        // One row through the confidential view, two through the real table.
        EXPECT_EQ(static_cast<int64_t>(rs.GetRows().size()), c.filas);
    }
    EXPECT_TRUE(s.ui.Historial.empty());
    // Closing an already closed recordset, on the second call, must not show anything either.
    db.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), adStateClosed);
    db.CierraRecordset(rs);  // closing a closed recordset does nothing
    EXPECT_TRUE(s.ui.Historial.empty());
}

// SOLO_OTRA exists only in OTRA, so reading 42 proves the third argument replaces db's own
// connection.
TEST_P(Sentencias, AbrirRecordsetEnOtraConexion) {
    s.CrearBase("OTRA", "CREATE TABLE SOLO_OTRA (A INT); INSERT INTO SOLO_OTRA VALUES (42);");
    OpcionesConexion opciones;
    opciones.CarpetaDatos = s.CarpetaDatos();
    Connection otra(opciones);
    // A separate Connection built from options that name the session's data folder, opened on the
    // string for the other base.
    otra.Open(GetParam().Cadena(s.CarpetaDatos(), "OTRA"));
    Recordset rs;
    std::string sql = "SELECT A FROM SOLO_OTRA";
    db.AbrirRecordset(sql, rs, &otra);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields("A").Value()), "42");
}

// Each of the four answers is tried once. Only "Reintentar", with the table created inside the
// dialog callback, ends with an open recordset.
TEST_P(Sentencias, ErrorAlAbrirPasaPorElDialogoYSuRegistro) {
    struct Caso {
        int respuesta;
        bool arreglar;  // the operator creates the table before answering
        const char* palabra;
    } casos[] = {
        {Respuesta::Reintentar, true, "Reintentar"},
        {Respuesta::Ignorar, false, "Ignorar"},
        {Respuesta::Abortar, false, "Abortar"},
        {Respuesta::Cancelar, false, "Cancelar"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.palabra);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = {c.respuesta};
        // Runs while the dialog is on screen, so the table exists by the time the retry runs the
        // statement again.
        s.ui.AlMostrarMensaje = [&](const auto&) {
            if (c.arreglar) db.gCnn().Execute("CREATE TABLE NUEVA (A INT)");
        };
        Recordset rs;
        std::string sql = "SELECT A FROM NUEVA";
        db.AbrirRecordset(sql, rs);
        EXPECT_EQ(rs.State(), c.arreglar ? adStateOpen : adStateClosed);

        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), 1u);
        const auto& m = mensajes[0];
        EXPECT_EQ(m.Texto.rfind("Ha ocurrido el Siguiente Error (-2147217865) ", 0), 0u) << m.Texto;
        EXPECT_EQ(m.Estilo, 18);
        EXPECT_TRUE(TerminaCon(m.Titulo, kSufijoAbrir)) << m.Titulo;
        EXPECT_GT(m.Titulo.size(), std::string(kSufijoAbrir).size());  // the source comes first

        // Each answer appends one line to the error log: a 19-character timestamp, then the
        // routine, the shown text and the answer's word.
        auto lineas = s.LineasRegistro();
        ASSERT_FALSE(lineas.empty());
        const std::string& linea = lineas.back();
        EXPECT_TRUE(std::regex_match(linea.substr(0, 19), std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)"))) << linea;
        EXPECT_EQ(linea.substr(19),
                  " Rutina: - AbrirRecordset Mensaje " + m.Texto + " Respondi\xF3 : " + c.palabra);
        // Dropped again so the next case meets the missing table and goes through the dialog as
        // well.
        if (c.arreglar) db.gCnn().Execute("DROP TABLE NUEVA");
    }
    s.ui.AlMostrarMensaje = nullptr;
    // Four cases, one log line each.
    EXPECT_EQ(s.LineasRegistro().size(), 4u);
}

// CierraRecordset on a row added but not saved closes without a dialog, and the row is discarded:
// PRUEBA keeps its single row.
TEST_P(Sentencias, CerrarUnaFilaEnEdicionLaDescarta) {
    Recordset rs;
    std::string sql = "SELECT ID, NOMBRE FROM PRUEBA";
    db.AbrirRecordset(sql, rs, nullptr, adOpenDynamic, adLockOptimistic);
    ASSERT_EQ(rs.State(), adStateOpen);
    rs.AddNew();
    rs.Fields("ID") = Valor(int64_t{9});
    rs.Fields("NOMBRE") = Valor(std::string("nueve"));
    ASSERT_EQ(rs.EditMode(), adEditAdd);
    db.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), adStateClosed);
    EXPECT_TRUE(s.ui.Historial.empty());
    EXPECT_EQ(Contar("PRUEBA"), 1);
}

// --- the lost connection ---

std::string TextoAviso(const std::string& base = "EMPRESA") {
    // The lost-connection notice must match this exactly, line ends included. Only the base name
    // changes, and the server is always (local).
    return "\r\n\r\n\r\nSe perdio la conexion con la base de datos " + base + "\r\n Servidor (local)\r\n\r\n"
           "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n";
}

// The first failing call is the statement itself. Each later failure is a reconnection attempt
// that shows the notice, answered "Si" to try again. So avisos is fallos - 1: with 3 failures, two
// notices come first and then the error dialog.
TEST_P(Sentencias, ConexionPerdidaSeRecuperaYElDialogoSigue) {
    struct Caso {
        const char* nombre;
        int fallos;  // engine calls that fail as a lost connection
        std::deque<int> respuestas;
        size_t avisos;
    } casos[] = {
        {"reconectaEnSeguida", 1, {Respuesta::Reintentar}, 0},
        {"reconectaTrasUnSi", 2, {Respuesta::Si, Respuesta::Reintentar}, 1},
        {"reconectaTrasDosSi", 3, {Respuesta::Si, Respuesta::Si, Respuesta::Reintentar}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = c.respuestas;
        db.gCnn().SimularPerdidaConexion(c.fallos);
        Recordset rs;
        std::string sql = "SELECT COUNT(*) FROM ta_usuarios";
        // The final "Reintentar" in each case answers the statement's error dialog and runs the
        // statement again on the restored connection.
        db.AbrirRecordset(sql, rs);

        ASSERT_EQ(rs.State(), adStateOpen);
        // ta_usuarios holds three rows.
        EXPECT_EQ(Utilidades::NuloATexto(rs.Fields(0L).Value()), "3");
        EXPECT_TRUE(db.gOpenFlag);
        // The reconnected connection keeps a command timeout of 5.
        EXPECT_EQ(db.gCnn().CommandTimeout(), 5);
        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), c.avisos + 1);
        for (size_t i = 0; i < c.avisos; ++i) {
            EXPECT_EQ(mensajes[i].Texto, TextoAviso());
            EXPECT_EQ(mensajes[i].Estilo, 20);
            EXPECT_EQ(mensajes[i].Titulo, "AVISO AL OPERADOR");
        }
        // The error dialog still shows the first error once.
        const auto& dialogo = mensajes.back();
        EXPECT_EQ(dialogo.Texto.rfind("Ha ocurrido el Siguiente Error (-2147467259) ", 0), 0u) << dialogo.Texto;
        EXPECT_TRUE(TerminaCon(dialogo.Titulo, kSufijoAbrir)) << dialogo.Titulo;
        // Every queued answer was used, so no dialog went unseen.
        EXPECT_TRUE(s.ui.RespuestasMsgBox.empty());
    }
}

// The statement ends the program (status 0) after the operator saw only the
// lost-connection notice, `avisos` times.
void TerminaTrasElAviso(SesionPrueba& s, std::string sql, size_t avisos, const std::string& base = "EMPRESA") {
    // The program end arrives as a thrown ProgramaTerminado rather than a real exit, so the test
    // can check the status code and the dialogs.
    Recordset rs;
    try {
        s.DB().AbrirRecordset(sql, rs);
        // Reached only if AbrirRecordset returns normally.
        ADD_FAILURE() << "the program did not end";
    } catch (const ProgramaTerminado& e) {
        EXPECT_EQ(e.Codigo, 0);
    }
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), avisos);
    for (const auto& m : mensajes) {
        EXPECT_EQ(m.Texto, TextoAviso(base));
        EXPECT_EQ(m.Titulo, "AVISO AL OPERADOR");
    }
    EXPECT_TRUE(s.ui.RespuestasMsgBox.empty());
}

TEST_P(Sentencias, ConexionPerdidaYNoTerminaElPrograma) {
    s.ui.RespuestasMsgBox = {Respuesta::No};
    db.gCnn().SimularPerdidaConexion(2);
    // Two failures: the statement and one reconnection. The one notice is answered "No", which
    // ends the program.
    TerminaTrasElAviso(s, "SELECT COUNT(*) FROM ta_usuarios", 1);
}

// The server really ends the session while a recordset is open: the engine
// reconnects and "Reintentar" runs the statement again.
TEST_P(Sentencias, SesionTerminadaPorElServidor) {
    // Runs only for forms that can end a server session.
    if (!GetParam().TerminarSesion) GTEST_SKIP() << "no server session to end";
    Recordset abierto;
    std::string sql = "SELECT COUNT(*) FROM ta_usuarios";
    db.AbrirRecordset(sql, abierto);
    ASSERT_EQ(abierto.State(), adStateOpen);

    // Ends the session under the open connection; the next statement meets the loss.
    GetParam().TerminarSesion(db.gCnn());
    s.ui.RespuestasMsgBox = {Respuesta::Reintentar};
    Recordset rs;
    db.AbrirRecordset(sql, rs);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields(0L).Value()), "3");
    EXPECT_TRUE(db.gOpenFlag);
    // The first recordset was client-side, so its value remains readable after the session ended.
    EXPECT_EQ(Utilidades::NuloATexto(abierto.Fields(0L).Value()), "3");  // the client copy stays

    // No "connection lost" notice (the reconnection worked at once), only the
    // statement's own error dialog, answered "Reintentar".
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].Texto.rfind("Ha ocurrido el Siguiente Error (-2147467259) ", 0), 0u) << mensajes[0].Texto;
    // The error text must not echo the connection string's password key.
    EXPECT_EQ(mensajes[0].Texto.find("PWD"), std::string::npos);
}

// The server ends the session while a recordset is open and takes no new
// one: the operator is told the connection is lost, and "No" ends the
// program. No text shown or logged holds a password.
TEST_P(Sentencias, SesionTerminadaSinVueltaYNoTerminaElPrograma) {
    // Runs only for forms that can close a database on the server.
    if (!GetParam().CerrarBase) GTEST_SKIP() << "no server database to close";
    // A database of the test's own: closing it refuses nobody else's sessions.
    s.CrearBase("SINVUELTA", "CREATE TABLE T (A INT); INSERT INTO T VALUES (7);");
    const std::string cadena = GetParam().Cadena(s.CarpetaDatos(), "SINVUELTA");
    db.gDBName = "SINVUELTA";
    // The instance is reopened on the new base so that closing it affects only this test.
    db.OpenServerADODB(false, adUseClient, cadena, false, true);
    ASSERT_TRUE(db.gOpenFlag);
    Recordset abierto;
    std::string sql = "SELECT A FROM T";
    db.AbrirRecordset(sql, abierto);
    ASSERT_EQ(abierto.State(), adStateOpen);
    {
        // The returned object is kept until the end of the block, so the base stays closed while
        // the statement tries and fails to reconnect.
        auto cerrada = GetParam().CerrarBase(db.gCnn());
        // "Si" tries once more, in vain; "No" ends the program.
        s.ui.RespuestasMsgBox = {Respuesta::Si, Respuesta::No};
        TerminaTrasElAviso(s, sql, 2, "SINVUELTA");
    }
    std::smatch clave;
    // Takes the password value from the connection string, under key PWD or Password in any letter
    // case, up to the next semicolon.
    ASSERT_TRUE(std::regex_search(cadena, clave, std::regex("(?:PWD|Password)=([^;]+)", std::regex::icase)));
    std::vector<std::string> textos = s.LineasRegistro();
    for (const auto& m : s.ui.Historial) textos.insert(textos.end(), {m.Texto, m.Titulo});
    // No log line, dialog text or dialog title may contain that value.
    for (const auto& t : textos) EXPECT_EQ(t.find(clave[1].str()), std::string::npos) << t;
    EXPECT_EQ(Utilidades::NuloATexto(abierto.Fields(0L).Value()), "7");  // the client copy stays
}

// The server restarts between two statements: the next one meets the lost
// session, the engine reconnects, "Reintentar" runs it and finds what the
// first one wrote.
TEST_P(Sentencias, ServidorReiniciadoEntreDosSentencias) {
    if (!GetParam().ServidorPropio) GTEST_SKIP() << "no server to restart";
    // A server of the test's own: a restart ends the sessions of every test running beside it.
    auto servidor = GetParam().ServidorPropio();
    s.CrearBase("REINICIO", "CREATE TABLE T (A INT NOT NULL PRIMARY KEY, B VARCHAR(10) NULL);");
    db.gDBName = "REINICIO";
    db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "REINICIO"), false, true);
    ASSERT_TRUE(db.gOpenFlag);
    std::string sql = "INSERT INTO T (A, B) VALUES (1, 'uno')";
    int64_t afectadas = 0;
    // EjecutaConsultaSQL reports the affected row count through its second argument.
    db.EjecutaConsultaSQL(sql, afectadas);
    ASSERT_EQ(afectadas, 1);

    // The restart drops the session. The next statement fails once and the engine reconnects
    // before the dialog's "Reintentar".
    servidor->Reiniciar();
    s.ui.RespuestasMsgBox = {Respuesta::Reintentar};
    Recordset rs;
    sql = "SELECT A, B FROM T";
    db.AbrirRecordset(sql, rs);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields("B").Value()), "uno");
    // The row written before the restart is still there.
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(db.gOpenFlag);
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);  // the statement's error dialog, no lost-connection notice
    EXPECT_EQ(mensajes[0].Texto.rfind("Ha ocurrido el Siguiente Error (-2147467259) ", 0), 0u) << mensajes[0].Texto;
    EXPECT_TRUE(TerminaCon(mensajes[0].Titulo, kSufijoAbrir)) << mensajes[0].Titulo;

    // The new session writes as the old one did.
    sql = "INSERT INTO T (A, B) VALUES (2, 'dos')";
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(afectadas, 1);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM T"), "2");
}

// --- EjecutaConsultaSQL and EjecutaConsultaRSQL ---

TEST_P(Sentencias, ElTextoPreparadoSeDevuelve) {
    // A view is re-created by a script of two batches, as SQL Server wants
    // CREATE VIEW first in its batch; a text holding both is refused whole (111).
    struct Caso {
        const char* nombre;
        std::string texto, esperado;
        int32_t nativo;      // the error SQL Server gives, 0 for none
        int64_t filasVista;  // V_PRUEBA afterwards
    } casos[] = {
        {"dropYCreatePasanPorLosSinonimos",
         "DROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS ",
         "DROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM SS_MV_ASIENTOS ", 111, 2},
        {"conAdminSoloPierdeLaMarca",
         "DROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM @admin_MV_ASIENTOS ",
         "DROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS ", 111, 2},
        {"conDeleteSinSinonimos",
         "DELETE FROM AUX_ERR\rDROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS ",
         "DELETE FROM AUX_ERR\rDROP VIEW V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS ", 111, 2},
        {"soloElDrop", "DROP VIEW V_PRUEBA\r", "DROP VIEW V_PRUEBA\r", 0, -1},
        {"soloElCreateConSinonimos", "CREATE VIEW V_PRUEBA AS SELECT NUMERO FROM MV_ASIENTOS -- DROP",
         "CREATE VIEW V_PRUEBA AS SELECT NUMERO FROM SS_MV_ASIENTOS -- DROP", 0, 1},
        {"otraVezElDrop", "DROP VIEW V_PRUEBA\r", "DROP VIEW V_PRUEBA\r", 0, -1},
        {"deleteYMarcaEnUnValorNoQuitanLosSinonimos",
         "CREATE VIEW V_PRUEBA AS SELECT NUMERO, 'DELETE @Admin_' AS M FROM MV_ASIENTOS -- DROP",
         "CREATE VIEW V_PRUEBA AS SELECT NUMERO, 'DELETE @Admin_' AS M FROM SS_MV_ASIENTOS -- DROP", 0, 1},
        {"marcaEnUnValorQueda", "UPDATE PRUEBA SET NOMBRE = '@admin_x' WHERE ID = 1",
         "UPDATE PRUEBA SET NOMBRE = '@admin_x' WHERE ID = 1", 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string sql = c.texto;
        int64_t afectadas = 0;
        // The texts use CR line ends. A text holding both DROP VIEW and CREATE VIEW is refused
        // whole with error 111, so V_PRUEBA keeps reading the real table's two rows. A text with
        // DELETE is left without synonyms. A DELETE or an "@Admin_" inside a literal does not stop
        // the rewrite, and a marker inside a value stays.
        db.EjecutaConsultaSQL(sql, afectadas);
        EXPECT_EQ(sql, c.esperado);
        // Errors are left in the connection's error list and not thrown: either none, or exactly
        // one with the expected native code.
        if (c.nativo == 0) {
            EXPECT_EQ(db.gCnn().Errors().Count(), 0);
        } else {
            ASSERT_EQ(db.gCnn().Errors().Count(), 1);
            EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, c.nativo);
        }
        // filasVista -1 skips the count after a case that drops the view.
        if (c.filasVista >= 0) EXPECT_EQ(Contar("V_PRUEBA"), c.filasVista);
    }
    // The literal '@admin_x' was stored as typed.
    EXPECT_EQ(Primero(db.gCnn(), "SELECT NOMBRE FROM PRUEBA WHERE ID = 1"), "@admin_x");
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(Sentencias, FilasAfectadasYRecordsetDevuelto) {
    std::string sql = "UPDATE ta_usuarios SET NombreCompleto = 'x' WHERE Administrador = 0 OR Administrador IS NULL";
    int64_t afectadas = 99;
    // Two users match Administrador 0 or null. The 99 put in first is replaced, not added to.
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(afectadas, 2);

    Recordset rs;
    sql = "SELECT COUNT(*) FROM ta_usuarios WHERE NombreCompleto = 'x'";
    // The optional third argument receives the recordset the statement returns.
    db.EjecutaConsultaSQL(sql, afectadas, &rs);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields(0L).Value()), "2");
}

// A batch of the statement console: the synonyms on every text (the
// confidential entry stays hidden), every result set in order (an empty one
// too), a failure thrown with the error list filled and nothing shown, a
// truncation reported instead of cleared.
TEST_P(Sentencias, LoteDeLaConsola) {
    std::vector<std::vector<std::string>> conjuntos;
    // Collects the first column of every row of each result set it is handed, one vector per set.
    auto guardar = [&](Recordset& rs) {
        std::vector<std::string> filas;
        for (; !rs.Eof(); rs.MoveNext()) filas.push_back(Utilidades::NuloATexto(rs.Fields(0L).Value()));
        conjuntos.push_back(filas);
    };
    std::string sql =
        "UPDATE PRUEBA SET NOMBRE = 'dos' WHERE ID = 1\nSELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO\n"
        "SELECT NOMBRE FROM PRUEBA WHERE ID = 0\nSELECT NOMBRE FROM PRUEBA ";
    int64_t afectadas = 0;
    // The UPDATE gives no result set and counts 1. The SELECTs give {"1"} through the confidential
    // view, an empty set, and {"dos"}.
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    EXPECT_EQ(sql,
              "UPDATE PRUEBA SET NOMBRE = 'dos' WHERE ID = 1\nSELECT NUMERO FROM SS_MV_ASIENTOS ORDER BY NUMERO\n"
              "SELECT NOMBRE FROM PRUEBA WHERE ID = 0\nSELECT NOMBRE FROM PRUEBA ");
    EXPECT_EQ(afectadas, 1);
    EXPECT_EQ(conjuntos, (std::vector<std::vector<std::string>>{{"1"}, {}, {"dos"}}));

    struct Caso {
        const char* nombre;
        std::string texto;
        int32_t nativo;
    } casos[] = {
        {"claveDuplicada", "INSERT INTO PRUEBA (ID) VALUES (1)", 2627},
        {"tablaInexistente", "SELECT * FROM NOEXISTE", 208},
        {"truncado", "INSERT INTO PRUEBA (ID, NOMBRE) VALUES (7, 'demasiado largo')", 8152},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Truncation is checked only on backends that check lengths in plain statements.
        if (c.nativo == 8152 && !GetParam().LongitudEnSentencias) continue;
        conjuntos.clear();
        sql = c.texto;
        // Each failure is thrown with the error list filled and no result set handed over. PRUEBA
        // still has one row afterwards.
        EXPECT_THROW(db.EjecutaLoteSQL(sql, afectadas, guardar), ErrorEjecucion);
        ASSERT_GE(db.gCnn().Errors().Count(), 1);
        EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, c.nativo);
        EXPECT_TRUE(conjuntos.empty());
    }
    EXPECT_EQ(Contar("PRUEBA"), 1);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// What a user who is not an administrator writes inside a literal or a
// comment reaches the engine as typed on every path that rewrites statements:
// the synonyms, the removal of the marker, the console's batches.
TEST_P(Sentencias, LiteralesYComentariosLleganComoSeEscribieron) {
    db.gCnn().Execute("CREATE TABLE NOTAS (ID INT NOT NULL PRIMARY KEY, TEXTO VARCHAR(100) NULL)");
    // Selects which of the object's three rewriting paths the case goes through.
    enum class Via { Abrir, Ejecutar, Lote };
    struct Caso {
        const char* nombre;
        Via via;
        std::string sentencia, valor;
    } casos[] = {
        {"ejecutarValorConLaMarca", Via::Ejecutar,
         "INSERT INTO NOTAS (ID, TEXTO) VALUES (1, 'soporte@Admin_Sistemas.com')",
         "soporte@Admin_Sistemas.com"},
        {"loteValorConTablas", Via::Lote,
         "INSERT INTO NOTAS (ID, TEXTO) VALUES (2, 'Saldo según MA_CUENTAS y V_TA_CAJAS ')",
         "Saldo según MA_CUENTAS y V_TA_CAJAS "},
        {"loteValorYComentario", Via::Lote,
         "INSERT INTO NOTAS (ID, TEXTO) VALUES (3, N' MV_ASIENTOS (MA_CUENTAS. @admin_x') -- MV_ASIENTOS \n",
         " MV_ASIENTOS (MA_CUENTAS. @admin_x"},
        {"abrirLeeElValor", Via::Abrir, "SELECT ' MV_ASIENTOS y O''Brien @Admin_ ' AS TEXTO FROM PRUEBA",
         " MV_ASIENTOS y O'Brien @Admin_ "},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string sql = c.sentencia;
        int64_t afectadas = 0;
        // The Abrir case has no table to insert into: it checks the value read and that the text
        // came back unchanged.
        if (c.via == Via::Abrir) {
            Recordset rs;
            db.AbrirRecordset(sql, rs);
            ASSERT_EQ(rs.State(), adStateOpen);
            EXPECT_EQ(Utilidades::NuloATexto(rs.Fields(0L).Value()), c.valor);
            EXPECT_EQ(sql, c.sentencia);
            continue;
        }
        // Counted only on the write paths, so id matches the row each write case inserted: 1, 2,
        // then 3.
        ++id;
        if (c.via == Via::Ejecutar)
            db.EjecutaConsultaSQL(sql, afectadas);
        else
            db.EjecutaLoteSQL(sql, afectadas, [](Recordset&) {});
        EXPECT_EQ(sql, c.sentencia);
        EXPECT_EQ(afectadas, 1);
        EXPECT_EQ(Primero(db.gCnn(), "SELECT TEXTO FROM NOTAS WHERE ID = " + std::to_string(id)), c.valor);
    }
    EXPECT_TRUE(s.ui.Historial.empty());
}

// A batch typed by a person who is not an administrator (the console, the
// picker) reaches the confidential view whatever the spelling of the name;
// one the reader cannot read is refused before anything of it runs.
TEST_P(Sentencias, LoteTecleadoLlegaALaVistaConfidencialComoSeaQueSeEscriba) {
    // Marks texts as typed, so a non-administrator's batch is read before it runs and each
    // confidential name is found however it is spelled.
    db.TextosTecleados = true;
    std::vector<std::string> filas;
    auto guardar = [&](Recordset& rs) {
        for (; !rs.Eof(); rs.MoveNext()) filas.push_back(Utilidades::NuloATexto(rs.Fields(0L).Value()));
    };
    struct Caso {
        const char* nombre;
        std::string lote;
    } casos[] = {
        {"alFinalDelTexto", "SELECT NUMERO FROM MV_ASIENTOS"},
        {"corchetes", "SELECT NUMERO FROM [MV_ASIENTOS] ORDER BY NUMERO"},
        {"propietario", "SELECT NUMERO FROM dbo.MV_ASIENTOS"},
        {"saltoDeLinea", "SELECT NUMERO FROM MV_ASIENTOS\nORDER BY NUMERO"},
        {"tabuladorYMinusculas", "SELECT NUMERO FROM\tmv_asientos\tWHERE NUMERO > 0"},
        {"comaYNombreCalificado", "SELECT MV_ASIENTOS.NUMERO FROM MV_ASIENTOS,PRUEBA WHERE PRUEBA.ID = 1"},
        {"parentesis", "SELECT COUNT(*) FROM (SELECT NUMERO FROM MV_ASIENTOS) X"},
        {"alias", "SELECT A.NUMERO FROM MV_ASIENTOS A WHERE A.NUMERO IN (SELECT NUMERO FROM[MV_ASIENTOS])"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        filas.clear();
        std::string sql = c.lote;
        int64_t afectadas = 0;
        db.EjecutaLoteSQL(sql, afectadas, guardar);
        // Each spelling returns only entry 1, so the confidential view was used, and the returned
        // text names an SS_ object.
        EXPECT_EQ(filas, std::vector<std::string>{"1"});
        EXPECT_NE(sql.find("SS_"), std::string::npos) << sql;
    }

    // A literal keeps the name as typed.
    filas.clear();
    // The literal keeps MV_ASIENTOS while the FROM clause is rewritten.
    std::string sql = "SELECT 'MV_ASIENTOS' AS T FROM MV_ASIENTOS";
    int64_t afectadas = 0;
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    EXPECT_EQ(filas, std::vector<std::string>{"MV_ASIENTOS"});
    EXPECT_EQ(sql, "SELECT 'MV_ASIENTOS' AS T FROM SS_MV_ASIENTOS");

    // A WHERE with no condition and a statement inside EXEC cannot be read. Each is refused with
    // ErrorEnComando and a "no se pudo leer" description.
    for (std::string ilegible :
         {"UPDATE MV_ASIENTOS SET CONFIDENCIAL = 0 WHERE", "EXEC('UPDATE MV_ASIENTOS SET CONFIDENCIAL = 0')"}) {
        SCOPED_TRACE(ilegible);
        try {
            db.EjecutaLoteSQL(ilegible, afectadas, guardar);
            ADD_FAILURE() << "ran";
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::ErrorEnComando);
            EXPECT_NE(e.Registro.Descripcion.find("no se pudo leer"), std::string::npos) << e.Registro.Descripcion;
        }
    }
    // The confidential entry is still marked, so neither refused batch ran any part of itself.
    EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM MV_ASIENTOS WHERE CONFIDENCIAL = 1"), "1");

    // An administrator's batch is not read first.
    db.gEsAdmin = true;
    filas.clear();
    sql = "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO";
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    EXPECT_EQ(filas, (std::vector<std::string>{"1", "2"}));
}

TEST_P(Sentencias, GuionEnUnaTransaccion) {
    // CR separates the script's lines, and the blank line between BEGIN and the first INSERT is
    // allowed.
    std::string sql = "BEGIN TRANSACTION\r\rINSERT INTO PRUEBA (ID) VALUES (2)\rINSERT INTO PRUEBA (ID) VALUES (3)\r"
                      "COMMIT TRANSACTION";
    int64_t afectadas = 0;
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(Contar("PRUEBA"), 3);

    // A duplicate key ends only its statement, as SQL Server without XACT_ABORT:
    // the script goes on and commits the other insert; the error list tells why.
    sql = "BEGIN TRANSACTION\r\rINSERT INTO PRUEBA (ID) VALUES (4)\rINSERT INTO PRUEBA (ID) VALUES (2)\r"
          "COMMIT TRANSACTION";
    // The duplicate 2 fails alone: 4 is committed. The list holds the key violation, mapped to
    // IntegridadViolada, then 3621.
    db.EjecutaConsultaSQL(sql, afectadas);
    ASSERT_EQ(db.gCnn().Errors().Count(), 2);
    EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, 2627);
    EXPECT_EQ(db.gCnn().Errors().Item(0).Number, CodigoError::IntegridadViolada);
    EXPECT_EQ(db.gCnn().Errors().Item(1).NativeError, 3621);  // "The statement has been terminated."
    EXPECT_EQ(Contar("PRUEBA"), 4);
    EXPECT_TRUE(s.ui.Historial.empty());

    // Nothing is left pending: what runs next is kept after the connection closes.
    sql = "INSERT INTO PRUEBA (ID) VALUES (5)";
    db.EjecutaConsultaSQL(sql, afectadas);
    // Closing and reopening would lose anything left uncommitted, so the fifth row proves the
    // script closed its transaction.
    db.gCnn().Close();
    db.gCnn().Open();
    EXPECT_EQ(Contar("PRUEBA"), 5);
}

// A truncation in a plain statement is cleared from the error list. When the text mentions a
// transaction, the truncation and 3621 stay. Both the plain and the R method behave the same way
// and show nothing.
TEST_P(Sentencias, TruncadoSeCallaSalvoEnTransacciones) {
    if (!GetParam().LongitudEnSentencias) GTEST_SKIP() << "no length check in plain statements on this backend";
    struct Caso {
        const char* nombre;
        std::string texto;
        bool quedaEnLaLista;
    } casos[] = {
        {"sentencia", "INSERT INTO PRUEBA (ID, NOMBRE) VALUES (7, 'demasiado largo')", false},
        {"mencionaTrans",
         "BEGIN TRANSACTION\rINSERT INTO PRUEBA (ID, NOMBRE) VALUES (7, 'demasiado largo')\rCOMMIT TRANSACTION", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (bool informar : {false, true}) {
            std::string sql = c.texto;
            int64_t afectadas = 0;
            if (informar)
                db.EjecutaConsultaRSQL(sql, afectadas);
            else
                db.EjecutaConsultaSQL(sql, afectadas);
            if (c.quedaEnLaLista) {
                ASSERT_EQ(db.gCnn().Errors().Count(), 2);
                EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, 8152);
                EXPECT_EQ(db.gCnn().Errors().Item(1).NativeError, 3621);
            } else {
                EXPECT_EQ(db.gCnn().Errors().Count(), 0);
            }
        }
    }
    // Neither too-long insert added a row.
    EXPECT_EQ(Contar("PRUEBA"), 1);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// Only the Oracle provider or the driver's own report make a connection
// Oracle's: a database, user and password holding the word leave the
// Transact-SQL path alone (TOP stays, the batch is not cut at keywords, the
// catalogue is asked).
TEST_P(Sentencias, OracleEnUnNombreOUnaClaveNoCambiaElDialecto) {
    // Skipped where the backend's connection string already carries its own user and password.
    if (GetParam().LoginPropio) GTEST_SKIP() << "the backend's string carries its own login";
    s.CrearBase("MIGRA_ORACLE",
                "CREATE TABLE T (A INT NOT NULL PRIMARY KEY, B VARCHAR(20) NULL);"
                "INSERT INTO T (A, B) VALUES (1, 'uno'); INSERT INTO T (A, B) VALUES (2, 'dos');");
    db.gCnn().Close();
    db.gDBName = "MIGRA_ORACLE";
    db.gUsuario = "oracle";
    db.gUserPassWord = "Oracle2024";
    // The user and password are appended to the form's connection string, so the word Oracle
    // reaches the open in the base, the user and the password.
    const std::string cadena =
        GetParam().Cadena(s.CarpetaDatos(), "MIGRA_ORACLE") + "User Id=oracle;Password=Oracle2024;";
    db.OpenServerADODB(false, adUseClient, cadena, false, true);
    ASSERT_TRUE(db.gOpenFlag);

    const std::string top = "SELECT TOP 1 B FROM T ORDER BY A DESC";
    // ORACLE_Dicc leaves the text untouched, TOP included, which shows the dialect stayed
    // Transact-SQL.
    EXPECT_EQ(db.ORACLE_Dicc(top), top);

    Recordset rs;
    std::string sql = top;
    db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(rs.Fields("B").Value()), "dos");

    // An INSERT and a SELECT separated by CRLF run as one batch. The affected count comes from the
    // INSERT and the returned recordset from the SELECT.
    sql = "INSERT INTO T (A, B) VALUES (3, 'tres')\r\nSELECT B FROM T WHERE A = 3";
    int64_t afectadas = 0;
    Recordset devuelto;
    db.EjecutaConsultaSQL(sql, afectadas, &devuelto);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(afectadas, 1);
    ASSERT_EQ(devuelto.State(), adStateOpen);
    EXPECT_EQ(Utilidades::NuloATexto(devuelto.Fields("B").Value()), "tres");

    // The catalogue is really consulted: a missing column answers false.
    EXPECT_TRUE(db.ExisteCampoDB("T", "B"));
    EXPECT_FALSE(db.ExisteCampoDB("T", "NOEXISTE"));
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(Sentencias, EjecutaConsultaRSQLSoloMuestraLosErroresQueNoCalla) {
    // Closing the connection makes the statement fail with the closed-object error.
    auto cerrar = [&] { db.gCnn().Close(); };
    struct Caso {
        const char* nombre;
        std::string texto;
        std::function<void()> preparar;
        // The plain method never shows anything. EjecutaConsultaRSQL shows only denied permission,
        // a failed conversion and a closed connection. A closed connection with TRANS in the text
        // stays silent.
        int32_t mostrado;  // the error number shown by EjecutaConsultaRSQL; 0: nothing shown
    } casos[] = {
        {"claveDuplicada", "INSERT INTO PRUEBA (ID) VALUES (1)", {}, 0},
        {"tablaInexistente", "INSERT INTO NOEXISTE (ID) VALUES (1)", {}, 0},
        {"errorDeSintaxis", "INSERT INTO PRUEBA VALUES VALUES", {}, 0},
        {"conexionPerdida", "INSERT INTO PRUEBA (ID) VALUES (8)", [&] { db.gCnn().SimularPerdidaConexion(1); }, 0},
        {"permisoDenegado", "INSERT INTO PRUEBA (ID) VALUES (8)",
         [&] { db.gCnn().EjecutarEnMotor(GetParam().SoloLectura); }, CodigoAdo::PermisoDenegado},
        {"conversionFallida", "INSERT INTO PRUEBA (ID) VALUES ('ocho')", {}, CodigoAdo::ValorNoConvertible},
        {"conexionCerrada", "INSERT INTO PRUEBA (ID) VALUES (8)", cerrar, CodigoError::ObjetoCerrado},
        {"conexionCerradaYTrans", "INSERT INTO PRUEBA (ID) VALUES (8) -- TRANS", cerrar, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (bool informar : {false, true}) {
            s.ui.Historial.clear();
            // Every pass starts on a freshly opened connection, so a case that closed it does not
            // carry over.
            if (db.gCnn().State() == adStateOpen) db.gCnn().Close();
            db.gCnn().Open();
            if (c.preparar) c.preparar();
            std::string sql = c.texto;
            int64_t afectadas = 0;
            if (informar)
                db.EjecutaConsultaRSQL(sql, afectadas);
            else
                db.EjecutaConsultaSQL(sql, afectadas);
            ASSERT_GE(db.gCnn().Errors().Count(), 1);
            const Error& e = db.gCnn().Errors().Item(0);
            auto mensajes = s.ui.Mensajes();
            if (!informar || c.mostrado == 0) {
                EXPECT_TRUE(mensajes.empty()) << mensajes.front().Texto;
                continue;
            }
            EXPECT_EQ(e.Number, c.mostrado);
            ASSERT_EQ(mensajes.size(), 1u);
            // The shown text is the first error's description, with style 16 and a fixed title.
            EXPECT_EQ(mensajes[0].Texto, e.Description);
            EXPECT_EQ(mensajes[0].Estilo, 16);
            EXPECT_EQ(mensajes[0].Titulo, "Aviso al operador!!!");
        }
    }
    // Reopened because the last case leaves the connection closed. PRUEBA still has its one row,
    // so no insert succeeded.
    db.gCnn().Open();
    EXPECT_EQ(Contar("PRUEBA"), 1);
}

// Creates one instance of the suite per connection form, named by the form's Nombre.
INSTANTIATE_TEST_SUITE_P(Motores, Sentencias, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

// --- the Oracle script runner ---

using Clase = PasoScriptOracle::Clase;

// BEGIN/COMMIT/ROLLBACK TRANS[ACTION] become transaction steps, and GO lines and SET NOCOUNT are
// dropped. IF [NOT] EXISTS makes a separate step, and text before the first keyword is dropped. A
// plain SELECT gives no steps, and a keyword inside a word or a literal does not split the text.
TEST(ScriptOracle, PartesDelGuion) {
    struct Caso {
        const char* nombre;
        std::string guion;
        std::vector<PasoScriptOracle> pasos;
    } casos[] = {
        {"tresLineas", "BEGIN TRANSACTION\r\nINSERT INTO T VALUES (1)\r\nCOMMIT TRANSACTION",
         {{Clase::Comenzar, "SET TRANSACTION \n"}, {Clase::Sentencia, "INSERT INTO T VALUES (1) \n"},
          {Clase::Confirmar, "COMMIT"}}},
        {"formasCortasYMinusculas", "begin trans\rupdate T set A = 1\rrollback trans",
         {{Clase::Comenzar, "SET TRANSACTION"}, {Clase::Sentencia, "update T set A = 1"}, {Clase::Deshacer, "ROLLBACK"}}},
        {"rollbackTransaction", "ROLLBACK TRANSACTION", {{Clase::Deshacer, "ROLLBACK"}}},
        {"separadoresGoYNocount",
         "SET NOCOUNT ON\r\nDELETE FROM T\r\nGO\r\nDROP TABLE X GO ALTER TABLE Y ADD Z INT\r\nGO SET NOCOUNT OFF",
         {{Clase::Sentencia, "DELETE FROM T"}, {Clase::Sentencia, "DROP TABLE X"},
          {Clase::Sentencia, "ALTER TABLE Y ADD Z INT"}}},
        {"soloIfNotExists", "IF NOT EXISTS (SELECT 1 FROM T)", {{Clase::Sentencia, "IF NOT EXISTS (SELECT 1 FROM T)"}}},
        {"ifNotExistsSeparaLoQueSigue", "IF NOT EXISTS (SELECT * FROM T) CREATE TABLE T (A INT)",
         {{Clase::Sentencia, "IF NOT EXISTS (SELECT * FROM T)"}, {Clase::Sentencia, "CREATE TABLE T (A INT)"}}},
        {"ifExistsYGrant", "if exists (select 1) grant select on T to u",
         {{Clase::Sentencia, "if exists (select 1)"}, {Clase::Sentencia, "grant select on T to u"}}},
        {"loDeAntesDeLaPrimeraClaveNoCorre", "PRINT 'x' INSERT INTO T VALUES (2)",
         {{Clase::Sentencia, "INSERT INTO T VALUES (2)"}}},
        {"selectNoEsClave", "SELECT * FROM T", {}},
        {"claveDentroDeUnaPalabra", "UPDATE T SET INSERTADO = 1",
         {{Clase::Sentencia, "UPDATE T SET INSERTADO = 1"}}},
        {"claveDentroDeUnTexto", "INSERT INTO T VALUES ('a DROP b')",
         {{Clase::Sentencia, "INSERT INTO T VALUES ('a DROP b')"}}},
        {"vacio", "", {}},
    };
    // TextoNoEjecutadoOracle gives the text before the first keyword, the whole text when there is
    // no keyword, and empty when only blanks come first.
    EXPECT_EQ(TextoNoEjecutadoOracle("SELECT * FROM T"), "SELECT * FROM T");
    EXPECT_EQ(TextoNoEjecutadoOracle("PRINT 'x' INSERT INTO T VALUES (2)"), "PRINT 'x'");
    EXPECT_EQ(TextoNoEjecutadoOracle("\r\n  \tINSERT INTO T VALUES (2)\r\nCOMMIT"), "");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Steps are compared in order by class and by text.
        auto pasos = PartirScriptOracle(c.guion);
        ASSERT_EQ(pasos.size(), c.pasos.size());
        for (size_t i = 0; i < pasos.size(); ++i) {
            EXPECT_EQ(pasos[i].Tipo, c.pasos[i].Tipo) << i;
            EXPECT_EQ(pasos[i].Texto, c.pasos[i].Texto) << i;
        }
    }
}

// A local file whose connection reports Oracle's dialect: the object treats
// it as Oracle's while the engine underneath is the native one.
class GuionOracle : public ::testing::Test {
protected:
    // A local file opened through the JET provider, then given Oracle's dialect. The object takes
    // the Oracle paths while the native engine runs the statements.
    void SetUp() override {
        s.CrearBase("e", "CREATE TABLE T (A INT PRIMARY KEY, B VARCHAR(20) NULL);");
        db.gProveedor = DB_Dll::pJETOLEDB40;
        db.gDBName = s.Archivo("e");
        db.OpenLocalADODB("", "User ID", "Password");
        ASSERT_EQ(db.gCnn().State(), adStateOpen);
        db.gCnn().SimularDialecto(Dialecto::Oracle);
    }
    // Counts T's rows straight on the connection.
    int64_t Contar() { return std::stoll(Primero(db.gCnn(), "SELECT COUNT(*) FROM T")); }
    SesionPrueba s;
    DB_Dll& db = s.DB();
};

TEST_F(GuionOracle, CorreSentenciaPorSentencia) {
    std::string sql = "BEGIN TRANSACTION\r\nINSERT INTO T (A) VALUES (1)\r\nINSERT INTO T (A) VALUES (2)\r\n"
                      "COMMIT TRANSACTION";
    int64_t afectadas = 5;  // accumulated into
    db.EjecutaConsultaSQL(sql, afectadas);
    // The runner adds to the given count: 5 plus the two inserts makes 7.
    EXPECT_EQ(afectadas, 7);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(Contar(), 2);

    // Only a condition: nothing runs.
    sql = "IF NOT EXISTS (SELECT * FROM T WHERE A = 3)";
    // A lone condition yields a step that runs nothing, so the count stays 7 and no error appears.
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(afectadas, 7);

    // The commit closed the transaction: a reopened connection still has the rows.
    db.gCnn().Close();
    db.gCnn().Open();
    EXPECT_EQ(Contar(), 2);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// The runner cuts, normalises, filters and rewrites by the code of the script:
// a value holding a keyword, a line end, "SET NOCOUNT" or a comparison with
// an empty text reaches the table as typed.
TEST_F(GuionOracle, LosValoresLleganComoSeEscribieron) {
    std::string sql = "INSERT INTO T (A, B) VALUES (5, 'IF NOT EXISTS')\r\n"
                      "INSERT INTO T (A, B) VALUES (6, 'a\rDELETE [b]') -- SET NOCOUNT ON\r\n"
                      "INSERT INTO T (A, B) VALUES (7, 'x = '''' top 1')";
    int64_t afectadas = 0;
    // Each value holds something the runner cuts or rewrites on: a keyword, a CR, a comment with
    // SET NOCOUNT, or an empty-text comparison. All three rows are stored as typed.
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(afectadas, 3);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT B FROM T WHERE A = 5"), "IF NOT EXISTS");
    EXPECT_EQ(Primero(db.gCnn(), "SELECT B FROM T WHERE A = 6"), "a\rDELETE [b]");
    EXPECT_EQ(Primero(db.gCnn(), "SELECT B FROM T WHERE A = 7"), "x = '' top 1");
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_F(GuionOracle, UnaSentenciaQueFallaTerminaElGuionConLaTransaccionAbierta) {
    std::string sql = "BEGIN TRANSACTION\r\nINSERT INTO T (A) VALUES (3)\r\nINSERT INTO NOEXISTE (A) VALUES (1)\r\n"
                      "INSERT INTO T (A) VALUES (4)\r\nCOMMIT TRANSACTION";
    int64_t afectadas = 0;
    // The failing insert ends the script. Insert 4 and the COMMIT never run, and one error,
    // TablaNoEncontrada, is listed.
    db.EjecutaConsultaSQL(sql, afectadas);
    ASSERT_EQ(db.gCnn().Errors().Count(), 1);
    EXPECT_EQ(db.gCnn().Errors().Item(0).Number, CodigoError::TablaNoEncontrada);
    EXPECT_EQ(afectadas, 1);
    // The first insert counts 1 and is visible on the same connection while its transaction is
    // still open.
    EXPECT_EQ(Contar(), 1);  // the insert before the failure, still inside the transaction

    sql = "ROLLBACK TRANSACTION";
    // The ROLLBACK script undoes it, leaving T empty.
    db.EjecutaConsultaSQL(sql, afectadas);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(Contar(), 0);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// On Oracle a console batch is a query, rewritten, or a script run statement
// by statement; a query in front of a script would be dropped, so the batch
// is refused before anything runs.
TEST_F(GuionOracle, LoteDeLaConsola) {
    std::vector<std::string> fuentes, valores;
    auto guardar = [&](Recordset& rs) {
        fuentes.push_back(rs.Source());
        valores.push_back(Utilidades::NuloATexto(rs.Fields(0L).Value()));
    };
    std::string sql = "BEGIN TRANSACTION\r\nINSERT INTO T (A, B) VALUES (1, 'abc')\r\nCOMMIT TRANSACTION";
    int64_t afectadas = 0;
    // A script returns no recordset, so guardar is not called.
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    EXPECT_EQ(afectadas, 1);
    EXPECT_TRUE(fuentes.empty());

    sql = "SELECT [B] AS L FROM T";
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    // A lone query is rewritten: the brackets become double quotes in the source that runs.
    EXPECT_EQ(fuentes, std::vector<std::string>{"SELECT \"B\" AS L FROM T"});
    EXPECT_EQ(valores, std::vector<std::string>{"abc"});

    // A query in front of a script is refused with ErrorEnComando. guardar is not called again and
    // the insert does not run.
    sql = "SELECT A FROM T\r\nINSERT INTO T (A) VALUES (2)";
    try {
        db.EjecutaLoteSQL(sql, afectadas, guardar);
        ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Registro.Numero, CodigoError::ErrorEnComando);
    }
    EXPECT_EQ(fuentes.size(), 1u);
    EXPECT_EQ(Contar(), 1);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// On Oracle a typed batch is read as the SQL Server text it is written in,
// its confidential names decided, then rewritten for Oracle.
TEST_F(GuionOracle, LoteTecleadoLeeLaSentenciaAntesDeReescribirla) {
    db.gCnn().Execute("INSERT INTO T (A, B) VALUES (1, 'visible')");
    db.gCnn().Execute("INSERT INTO T (A, B) VALUES (2, 'oculto')");
    // The confidential view shows only row 1, while the plain view shows both.
    db.gCnn().Execute("CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM T WHERE A = 1");
    db.gCnn().Execute("CREATE VIEW V_TA_CAJAS AS SELECT * FROM T");
    db.gEsAdmin = false;
    db.TextosTecleados = true;
    std::vector<std::string> fuentes, valores;
    auto guardar = [&](Recordset& rs) {
        fuentes.push_back(rs.Source());
        for (; !rs.Eof(); rs.MoveNext()) valores.push_back(Utilidades::NuloATexto(rs.Fields(0L).Value()));
    };
    std::string sql = "SELECT [B] FROM\n[V_TA_CAJAS]";
    int64_t afectadas = 0;
    // The typed name is first replaced by its confidential view, then the brackets become double
    // quotes. Only "visible" is returned.
    db.EjecutaLoteSQL(sql, afectadas, guardar);
    EXPECT_EQ(fuentes, std::vector<std::string>{"SELECT \"B\" FROM\n\"SS_V_TA_CAJAS\""});
    EXPECT_EQ(valores, std::vector<std::string>{"visible"});

    sql = "SELECT B FROM V_TA_CAJAS WHERE";
    // A WHERE with no condition cannot be read, so the batch is refused and nothing reaches
    // guardar.
    EXPECT_THROW(db.EjecutaLoteSQL(sql, afectadas, guardar), ErrorEjecucion);
    EXPECT_EQ(fuentes.size(), 1u);
}

TEST_F(GuionOracle, AbrirRecordsetTraduceSoloSiSeLePide) {
    std::string sql = "INSERT INTO T (A, B) VALUES (1, 'abc')";
    int64_t afectadas = 0;
    db.EjecutaConsultaSQL(sql, afectadas);
    struct Caso {
        bool convertir;
        std::string fuente;
    } casos[] = {{true, "SELECT \"B\" AS L FROM T"}, {false, "SELECT [B] AS L FROM T"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.convertir);
        Recordset rs;
        sql = "SELECT [B] AS L FROM T";
        // The last argument turns on the Oracle rewrite for this call. Either way the caller's
        // text is left as written and the native engine reads "abc".
        db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, c.convertir);
        EXPECT_EQ(sql, "SELECT [B] AS L FROM T");
        ASSERT_EQ(rs.State(), adStateOpen);
        EXPECT_EQ(rs.Source(), c.fuente);
        EXPECT_EQ(Utilidades::NuloATexto(rs.Fields("L").Value()), "abc");
    }
    EXPECT_TRUE(s.ui.Historial.empty());
}

}  // namespace
