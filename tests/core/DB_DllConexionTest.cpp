// The database object's connections: to the embedded engine's "(local)"
// server with a complete session, through the access dialog, with the
// connection error dialog and its retry, the administrator check, the reopening
// after a lost connection, and local database files. The scripted UI answers
// every dialog and records what was shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "access/ModeloAcceso.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;
using holdara::pruebas::SesionPrueba;
using Tipo = InterfazGuionada::Tipo;

namespace {

// The exact string expected when a session built by Sesion opens with the default provider. It is
// compared byte for byte, including the blank before "=" in "Database =" and the closing
// semicolon. It carries the password, which no message text may show.
constexpr const char* kCadenaEmpresa = "PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA;UId=ADMIN;Pwd=secreto;";
// Expected whenever the server name carries a '#' anywhere or platform 1 is chosen in the access
// dialog. The cases show it never takes gExtended: "Connect Timeout=5;" is not appended to it.
constexpr const char* kCadenaOracle = "Provider=OraOLEDB.Oracle.1;Data Source=EMPRESA;User Id=ADMIN;Password=secreto;";
// Both dialog titles are compared exactly, including the leading blank. The suffix below is
// matched only at the end of the title, through TerminaCon.
constexpr const char* kTituloConexion = " Error de Conexion a Base de Datos";
constexpr const char* kSufijoDialogo = " - AbrirRecordset Aviso al operador!!! - 5 ";

// The first column of the first row, read straight from the connection.
std::string Primero(Connection& cnn, const std::string& sql) {
    Recordset rs;
    // A forward-only, read-only cursor is enough for one value. NuloATexto turns the field into
    // text, so a count comes back as "3", not as a number.
    rs.Open(sql, cnn, adOpenForwardOnly, adLockReadOnly);
    return Utilidades::NuloATexto(rs.Fields(0L).Value());
}

bool TerminaCon(const std::string& texto, const std::string& fin) {
    // The size check comes first so the subtraction cannot wrap. For example, texto "ab" with fin
    // "abc" returns false without calling compare.
    return texto.size() >= fin.size() && texto.compare(texto.size() - fin.size(), fin.size(), fin) == 0;
}

// A complete session for the company database on the embedded server.
void Sesion(DB_Dll& db, const std::string& base = "EMPRESA") {
    db.gServidor = "(local)";
    db.gDBName = base;
    db.gUsuario = "ADMIN";
    db.gUserPassWord = "secreto";
}

// The operator accepts the access dialog after `cambiar` has typed into it.
std::function<void(ModeloAcceso&)> Aceptar(std::function<void(ModeloAcceso&)> cambiar = {}) {
    return [cambiar](ModeloAcceso& m) {
        if (cambiar) cambiar(m);
        m.Aceptar = true;
    };
}

// Each test gets a fresh SesionPrueba. `s` is declared before `db`, so the reference is bound only
// after the session that owns the instance exists.
class Conexion : public ::testing::Test {
protected:
    void SetUp() override { Sesion(db); }
    SesionPrueba s;
    DB_Dll& db = s.DB();
};

TEST_F(Conexion, SesionCompletaAbreElServidorIncorporado) {
    // The arguments, as the tests use them: first, show the access dialog; then the cursor
    // location; then the caller's string, where empty or blank means build it from the fields;
    // then run the administrator check; then allow dialogs.
    db.OpenServerADODB(false, adUseClient, "", true, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gConnString, kCadenaEmpresa);
    EXPECT_EQ(db.gProveedor, "SQLOLEDB");
    EXPECT_TRUE(db.gEsAdmin);
    ASSERT_EQ(db.gCnn().State(), adStateOpen);
    EXPECT_EQ(db.gCnn().CursorLocation(), adUseClient);
    // The seeded company database has three rows in ta_usuarios.
    EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM ta_usuarios"), "3");
    // An empty history means no dialog or message of any kind was shown.
    EXPECT_TRUE(s.ui.Historial.empty());
}

// Each case fixes server, provider and extended text and expects the built string and final
// provider. A provider other than SQLOLEDB is kept in gProveedor, while the built string still
// names SQLOLEDB. A '#' server gives kCadenaOracle, but gProveedor stays SQLOLEDB unless it was
// already OraOLEDB.Oracle.1.
TEST(ConexionCadenas, SeConstruyenDesdeLosCampos) {
    struct Caso {
        const char* nombre;
        std::string servidor, proveedor, extendido, cadena, proveedorFinal;
    } casos[] = {
        {"sqlServer", "(local)", "", "", kCadenaEmpresa, "SQLOLEDB"},
        {"proveedorPropioQuedaPeroLaCadenaDiceSQLOLEDB", "(local)", "MSDASQL", "Connect Timeout=5;",
         std::string(kCadenaEmpresa) + "Connect Timeout=5;", "MSDASQL"},
        {"oracleConAlmohadillaDelante", "#ORCL", "", "Connect Timeout=5;", kCadenaOracle, "SQLOLEDB"},
        {"oracleConAlmohadillaDetras", "ORCL#", "", "", kCadenaOracle, "SQLOLEDB"},
        {"oracleConAlmohadillaEnMedio", "OR#CL", "OraOLEDB.Oracle.1", "", kCadenaOracle, "OraOLEDB.Oracle.1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        SesionPrueba s;
        DB_Dll& db = s.DB();
        Sesion(db);
        db.gServidor = c.servidor;
        db.gProveedor = c.proveedor;
        db.gExtended = c.extendido;
        // An all-blank caller string counts as empty, so the string is built from the fields. With
        // dialogs off, failing to reach a '#' server produces no message.
        db.OpenServerADODB(false, adUseClient, "   ", false, false);
        EXPECT_EQ(db.gConnString, c.cadena);
        EXPECT_EQ(db.gProveedor, c.proveedorFinal);
        EXPECT_TRUE(s.ui.Historial.empty());
        // Only "(local)" can really be reached here, so only there is the open flag checked. The
        // other cases check the string alone.
        if (c.servidor == "(local)") {
            EXPECT_TRUE(db.gOpenFlag);
        }
    }
}

TEST_F(Conexion, LaCadenaDelLlamadorSeUsaTalCual) {
    // A second database holding a table the company database lacks. Reading 42 proves the caller's
    // string was used rather than one built from gDBName.
    s.CrearBase("OTRA", "CREATE TABLE SOLO_OTRA (A INT); INSERT INTO SOLO_OTRA VALUES (42);");
    const std::string cadena = "PROVIDER=SQLOLEDB;Server=(local);Database =OTRA;";
    // A string with no user or password is taken unchanged.
    db.OpenServerADODB(false, adUseClient, cadena, false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gConnString, cadena);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM SOLO_OTRA"), "42");
}

TEST_F(Conexion, ElDialogoDeAccesoMuestraLosCamposYDevuelveLosEscritos) {
    s.CrearBase("OTRA", "CREATE TABLE SOLO_OTRA (A INT); INSERT INTO SOLO_OTRA VALUES (42);");
    std::vector<std::string> visto;
    int plataforma = -1;
    // The action first records the four boxes the dialog was filled with, then edits two of them.
    // The database box goes through CambiarCaja and the user through direct assignment; both edits
    // come back.
    s.ui.AccionesAcceso.push_back(Aceptar([&](ModeloAcceso& m) {
        visto = {m.TxtDbName, m.TxtServidor, m.TxtUserId, m.TxtUserPassword};
        plataforma = m.CboPlataformaDB;
        m.CambiarCaja(CajaAcceso::TxtDbName, "OTRA");
        m.TxtUserId = "ana";
    }));
    // Set to a provider that the dialog path replaces with SQLOLEDB, as the check on gProveedor
    // below expects.
    db.gProveedor = "MSDASQL";
    // A caller's string gives way to the one built from the dialog.
    db.OpenServerADODB(true, adUseClient, "DRIVER=SQLite3;Database=/no/existe.db;", false, true);

    // The dialog is pre-filled from the session fields, and platform 0 is selected for a server
    // without '#'.
    EXPECT_EQ(visto, (std::vector<std::string>{"EMPRESA", "(local)", "ADMIN", "secreto"}));
    EXPECT_EQ(plataforma, 0);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gDBName, "OTRA");
    EXPECT_EQ(db.gUsuario, "ana");
    EXPECT_EQ(db.gProveedor, "SQLOLEDB");
    // Built from the dialog's values: the new database and user, with the password left as it was.
    EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=(local);Database =OTRA;UId=ana;Pwd=secreto;");
    EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM SOLO_OTRA"), "42");
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Acceso);
}

// A first opening succeeds. The second shows the dialog, and with no scripted action the dialog is
// cancelled.
TEST_F(Conexion, CancelarElDialogoNoTocaLaConexion) {
    db.OpenServerADODB(false, adUseClient, "", false, true);
    ASSERT_TRUE(db.gOpenFlag);

    db.OpenServerADODB(true, adUseServer, "", false, true);  // no action: the dialog is cancelled
    // Cancelling clears the open flag, yet the earlier connection stays open with the client
    // cursor, not the adUseServer asked for.
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), adStateOpen);
    EXPECT_EQ(db.gCnn().CursorLocation(), adUseClient);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM ta_usuarios"), "3");
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Acceso);
}

// Choosing platform 1 puts '#' in front of a server that has none. A name already holding '#'
// anywhere is kept as it is, so "ORCL" becomes "#ORCL" while "OR#CL" and "ORCL#" stay unchanged.
TEST(ConexionOracle, ElegirOracleMarcaElServidorYElProveedor) {
    struct Caso {
        std::string servidor, esperado;
    } casos[] = {{"ORCL", "#ORCL"}, {"#ORCL", "#ORCL"}, {"OR#CL", "OR#CL"}, {"ORCL#", "ORCL#"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor);
        SesionPrueba s;
        DB_Dll& db = s.DB();
        Sesion(db);
        db.gServidor = c.servidor;
        s.ui.AccionesAcceso.push_back(Aceptar([](ModeloAcceso& m) { m.CboPlataformaDB = 1; }));
        db.OpenServerADODB(true, adUseClient, "", false, false);
        EXPECT_EQ(db.gServidor, c.esperado);
        EXPECT_EQ(db.gProveedor, "OraOLEDB.Oracle.1");
        EXPECT_EQ(db.gConnString, kCadenaOracle);
        // Only the dialog is recorded, because dialogs for errors are off in this call.
        ASSERT_EQ(s.ui.Historial.size(), 1u);  // the dialog; silent about the Oracle server missing here
    }
}

// The connection error dialog's text, built from the provider's first error.
std::string TextoErrorConexion(const Error& e, const std::string& servidor, const std::string& usuario) {
    // Rebuilds the expected text exactly, with its mixed "\r", "\r\r\n" and "\r\n" breaks. Only
    // the first provider error is used. The server and user are parameters because the text takes
    // them from the main instance, as the shared-instance test shows.
    return " Estado de Sql: " + e.SQLState + "\rNumero de Error: " + std::to_string(e.Number) +
           "\rDescripcion: " + e.Description + "\rCodigo Nativo: " + std::to_string(e.NativeError) +
           "\r\r\nNombre de Proceso: holdara\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
           "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, por ejemplo : " +
           servidor + "\\VELTRA\r\n3. Verifique si el inicio de sesion para el usuario " + usuario +
           " existe\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? ";
}

TEST_F(Conexion, BaseInexistenteYRespuestaNoRenuncia) {
    db.gDBName = "NOEXISTE";
    // Answering No ends the attempt without showing the access dialog.
    s.ui.RespuestasMsgBox = {Respuesta::No};
    db.OpenServerADODB(false, adUseClient, "", true, true);

    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    // Exactly one provider error, and the checks below pin its fields.
    ASSERT_EQ(db.gCnn().Errors().Count(), 1);
    const Error& e = db.gCnn().Errors().Item(0);
    EXPECT_EQ(e.SQLState, "42000");
    EXPECT_EQ(e.Number, CodigoError::FalloNoEspecificado);
    EXPECT_EQ(e.NativeError, 4060);
    EXPECT_NE(e.Description.find("NOEXISTE"), std::string::npos);
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    const auto& m = s.ui.Historial[0];
    // The text names the session's server and user and never includes the password.
    EXPECT_EQ(m.Texto, TextoErrorConexion(e, "(local)", "ADMIN"));
    EXPECT_EQ(m.Estilo, 20);
    EXPECT_EQ(m.Titulo, kTituloConexion);
    EXPECT_EQ(m.Texto.find("secreto"), std::string::npos);
}

// A SQL Server that refuses the connection, reached through the real FreeTDS
// driver the default settings name: the connection dialog names the server
// and never shows the password.
TEST_F(Conexion, ServidorQueRechazaPorFreeTdsDaElErrorDeConexion) {
    // Reads the driver list and skips the test when FreeTDS is not registered there.
    std::ifstream ini("/etc/odbcinst.ini");
    std::string drivers((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    if (drivers.find("[FreeTDS]") == std::string::npos) GTEST_SKIP() << "the FreeTDS ODBC driver is not installed";
    // Nothing listens on port 1, so the connection is refused.
    db.gServidor = "127.0.0.1,1";  // nothing listens on port 1
    db.gUserPassWord = "Secreto-99";
    s.ui.RespuestasMsgBox = {Respuesta::No};
    db.OpenServerADODB(false, adUseClient, "", true, true);

    EXPECT_FALSE(db.gOpenFlag);
    // The driver may report more than one error; only the first goes into the text.
    ASSERT_GE(db.gCnn().Errors().Count(), 1);
    const Error& e = db.gCnn().Errors().Item(0);
    EXPECT_EQ(e.Number, CodigoError::FalloNoEspecificado);
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    const auto& m = s.ui.Historial[0];
    EXPECT_EQ(m.Titulo, kTituloConexion);
    EXPECT_EQ(m.Texto, TextoErrorConexion(e, "127.0.0.1,1", "ADMIN"));
    EXPECT_EQ(m.Texto.find("Secreto-99"), std::string::npos);
    // The provider's own description must not carry the password either.
    EXPECT_EQ(e.Description.find("Secreto-99"), std::string::npos);
}

TEST_F(Conexion, SiVuelveAlDialogoYConectaConLaBaseEscrita) {
    db.gDBName = "NOEXISTE";
    // Si reopens the access dialog, pre-filled with the database name that failed.
    s.ui.RespuestasMsgBox = {Respuesta::Si};
    std::string baseVista;
    s.ui.AccionesAcceso.push_back(Aceptar([&](ModeloAcceso& m) {
        baseVista = m.TxtDbName;
        m.CambiarCaja(CajaAcceso::TxtDbName, "EMPRESA");
    }));
    db.OpenServerADODB(false, adUseClient, "", true, true);

    EXPECT_EQ(baseVista, "NOEXISTE");
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gDBName, "EMPRESA");
    EXPECT_EQ(db.gConnString, kCadenaEmpresa);
    // The retry path still runs the administrator check.
    EXPECT_TRUE(db.gEsAdmin);  // the check after the retried opening ran
    // The failed attempt's error is gone once the retried opening succeeds.
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM ta_usuarios"), "3");
    // The order is the message first, then the dialog it led to.
    ASSERT_EQ(s.ui.Historial.size(), 2u);
    EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Mensaje);
    EXPECT_EQ(s.ui.Historial[1].Clase, Tipo::Acceso);
}

// Si with no scripted dialog action: the dialog is cancelled, so the attempt ends closed after two
// entries.
TEST_F(Conexion, SiYLuegoCancelarNoConecta) {
    db.gDBName = "NOEXISTE";
    s.ui.RespuestasMsgBox = {Respuesta::Si};
    db.OpenServerADODB(false, adUseClient, "", true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    EXPECT_EQ(s.ui.Historial.size(), 2u);
}

// The second failure shows the message again, now naming the base typed in the dialog, and No ends
// it.
TEST_F(Conexion, SiYOtraBaseInexistentePreguntaDeNuevo) {
    db.gDBName = "NOEXISTE";
    s.ui.RespuestasMsgBox = {Respuesta::Si, Respuesta::No};
    s.ui.AccionesAcceso.push_back(Aceptar([](ModeloAcceso& m) { m.CambiarCaja(CajaAcceso::TxtDbName, "TAMPOCO"); }));
    db.OpenServerADODB(false, adUseClient, "", true, true);
    EXPECT_FALSE(db.gOpenFlag);
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_NE(mensajes[1].Texto.find("TAMPOCO"), std::string::npos);
}

TEST_F(Conexion, ModoSilenciosoNoMuestraNada) {
    db.gDBName = "NOEXISTE";
    // With dialogs off, the failure needs no scripted answer and leaves no trace in the history.
    db.OpenServerADODB(false, adUseClient, "", true, false);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_F(Conexion, ElMensajeNombraServidorYUsuarioDeLaInstanciaCompartida) {
    // A second DB_Dll owned by the shared instance opens (local) with user "est". The message
    // still names "PRINCIPAL" and "ADMIN", which are the main instance's server and user.
    DB_Dll& estadisticas = s.global.DBEstadisticas();
    Sesion(estadisticas, "NOEXISTE");
    estadisticas.gServidor = "(local)";
    estadisticas.gUsuario = "est";
    db.gServidor = "PRINCIPAL";
    s.ui.RespuestasMsgBox = {Respuesta::No};
    estadisticas.OpenServerADODB(false, adUseClient, "", false, true);
    EXPECT_FALSE(estadisticas.gOpenFlag);
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Texto, TextoErrorConexion(estadisticas.gCnn().Errors().Item(0), "PRINCIPAL", "ADMIN"));
}

// --- on every backend: the caller's connection string ---

class ConexionPorMotor : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        // Falta returns a reason when this backend cannot run here; a non-empty reason skips the
        // test.
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        Sesion(db);
    }
    // The caller's string for this backend, built from the data folder and a base name.
    std::string Cadena(const std::string& base = "EMPRESA") { return GetParam().Cadena(s.CarpetaDatos(), base); }
    SesionPrueba s;
    DB_Dll& db = s.DB();
};

// One session serves every case. The user is matched ignoring case and surrounding blanks
// ("admin", " Admin  "). With no check, the flag comes out true. When ta_usuarios is absent or the
// base name is blank, the flag keeps its earlier value. In silent mode the check gives true for
// any user once the table exists.
TEST_P(ConexionPorMotor, ComprobacionDeAdministrador) {
    s.CrearBase("SINUSUARIOS", "CREATE TABLE OTRA_TABLA (A INT);");
    struct Caso {
        const char* nombre;
        bool validaAdmin, muestraError;
        std::string usuario, archivo, gDBName;
        bool previo, esperado;
    } casos[] = {
        {"sinComprobarEsAdministrador", false, true, "ana", "EMPRESA", "EMPRESA", false, true},
        {"administradorUno", true, true, "ADMIN", "EMPRESA", "EMPRESA", false, true},
        {"administradorEnOtraCaja", true, true, "admin", "EMPRESA", "EMPRESA", false, true},
        {"administradorConBlancos", true, true, " Admin  ", "EMPRESA", "EMPRESA", false, true},
        {"administradorCero", true, true, "ana", "EMPRESA", "EMPRESA", true, false},
        {"administradorNulo", true, true, "nulo", "EMPRESA", "EMPRESA", true, false},
        {"usuarioSinFila", true, true, "nadie", "EMPRESA", "EMPRESA", true, false},
        {"silenciosoBastaLaTabla", true, false, "ana", "EMPRESA", "EMPRESA", false, true},
        {"sinTablaQuedaVerdadero", true, true, "ana", "SINUSUARIOS", "SINUSUARIOS", true, true},
        {"sinTablaQuedaFalso", true, true, "ADMIN", "SINUSUARIOS", "SINUSUARIOS", false, false},
        {"sinNombreDeBaseQuedaElPrevio", true, true, "ADMIN", "EMPRESA", "  ", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Closes the previous case's connection so each opening starts from closed.
        if (db.gCnn().State() == adStateOpen) db.gCnn().Close();
        db.gUsuario = c.usuario;
        db.gDBName = c.gDBName;
        db.gEsAdmin = c.previo;
        db.OpenServerADODB(false, adUseClient, Cadena(c.archivo), c.validaAdmin, c.muestraError);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gEsAdmin, c.esperado);
        // No case shows a message, not even for a user with no row.
        EXPECT_TRUE(s.ui.Historial.empty());
    }
}

TEST_P(ConexionPorMotor, BaseInexistenteMuestraLoQueDiceElProveedor) {
    for (bool muestraError : {false, true}) {
        SCOPED_TRACE(muestraError);
        // Clears what the previous mode recorded and queues one No for the error dialog.
        s.ui.Historial.clear();
        s.ui.RespuestasMsgBox = {Respuesta::No};
        db.OpenServerADODB(false, adUseClient, Cadena("NOEXISTE"), true, muestraError);
        EXPECT_FALSE(db.gOpenFlag);
        EXPECT_EQ(db.gCnn().State(), adStateClosed);
        if (!muestraError) {
            EXPECT_TRUE(s.ui.Historial.empty());
            continue;
        }
        ASSERT_GE(db.gCnn().Errors().Count(), 1);
        ASSERT_EQ(s.ui.Historial.size(), 1u);
        EXPECT_EQ(s.ui.Historial[0].Texto, TextoErrorConexion(db.gCnn().Errors().Item(0), "(local)", "ADMIN"));
        EXPECT_EQ(s.ui.Historial[0].Estilo, 20);
        EXPECT_EQ(s.ui.Historial[0].Titulo, kTituloConexion);
    }
    // The failed attempts must not leave behind a file for the missing base, which a file-based
    // backend could otherwise create.
    EXPECT_FALSE(std::filesystem::exists(s.Archivo("NOEXISTE")));  // never created by trying
}

TEST_P(ConexionPorMotor, AbrirDosVecesCierraYVuelveAAbrir) {
    for (bool muestraError : {false, true}) {
        SCOPED_TRACE(muestraError);
        // Opening an already open connection closes it and opens it again, with no error and no
        // dialog.
        db.OpenServerADODB(false, adUseClient, Cadena(), true, muestraError);
        ASSERT_TRUE(db.gOpenFlag);
        db.OpenServerADODB(false, adUseClient, Cadena(), true, muestraError);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gCnn().State(), adStateOpen);
        EXPECT_EQ(Primero(db.gCnn(), "SELECT COUNT(*) FROM ta_usuarios"), "3");
        EXPECT_TRUE(s.ui.Historial.empty());
        // Closed so the next mode starts from a closed connection.
        db.gCnn().Close();
    }
}

TEST_P(ConexionPorMotor, ReintentaConectarReabreConCincoSegundos) {
    db.OpenServerADODB(false, adUseClient, Cadena(), false, true);
    ASSERT_TRUE(db.gOpenFlag);
    // Clearing the flag by hand lets the test see ReintentaConectar set it again.
    db.gOpenFlag = false;
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().CommandTimeout(), 5);
    ASSERT_EQ(db.gCnn().State(), adStateOpen);
    // Reopens with the same string it was opened with.
    EXPECT_EQ(db.gCnn().ConnectionString(), Cadena());
    // The engine waits 5 seconds for a lock, not the 30 it was opened with.
    const std::string espera = GetParam().EsperaDeBloqueo;
    // Backends with no lock-wait query leave EsperaDeBloqueo empty and skip this check.
    if (!espera.empty())
        EXPECT_EQ(Utilidades::NuloATexto(db.gCnn().EjecutarEnMotor(espera).Fields(0L).Value()), "5000");

    // Already closed (3704) is no failure; the time-out stays.
    db.gCnn().Close();
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    if (!espera.empty())
        EXPECT_EQ(Utilidades::NuloATexto(db.gCnn().EjecutarEnMotor(espera).Fields(0L).Value()), "5000");
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(ConexionPorMotor, ReintentaConectarQueNoLlegaAlServidorCallaElFallo) {
    db.OpenServerADODB(false, adUseClient, Cadena(), false, true);
    ASSERT_TRUE(db.gOpenFlag);
    // After this, the reopening cannot reach the server.
    db.gCnn().SimularPerdidaConexion(1);
    db.ReintentaConectar();
    // The failure is kept quiet: the flag is cleared and the connection closed, with no dialog.
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    EXPECT_TRUE(s.ui.Historial.empty());
}

// One instance per backend, named after each backend's Nombre.
INSTANTIATE_TEST_SUITE_P(Motores, ConexionPorMotor, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

TEST_F(Conexion, ReintentaConectarLlevaOtrosErroresAlDialogo) {
    struct Caso {
        int respuesta;
        bool abierta;
    } casos[] = {{Respuesta::Abortar, false}, {Respuesta::Ignorar, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuesta);
        s.ui.Historial.clear();
        if (db.gCnn().State() == adStateOpen) db.gCnn().Close();
        // A provider that does not exist makes reopening fail with an error other than a lost
        // connection.
        db.gCnn().ConnectionString("PROVIDER=NoHayTal;Data Source=x;");
        s.ui.RespuestasMsgBox = {c.respuesta};
        db.ReintentaConectar();
        // Ignorar goes on with the next step, which regards the connection as usable.
        EXPECT_EQ(db.gOpenFlag, c.abierta);
        auto mensajes = s.ui.Mensajes();
        ASSERT_EQ(mensajes.size(), 1u);
        // The message text begins with the error number, and the title ends with the fixed suffix.
        EXPECT_EQ(mensajes[0].Texto.rfind("Ha ocurrido el Siguiente Error (3706) ", 0), 0u) << mensajes[0].Texto;
        EXPECT_TRUE(TerminaCon(mensajes[0].Titulo, kSufijoDialogo)) << mensajes[0].Titulo;
    }
}

// --- local database files ---

class ConexionLocal : public ::testing::Test {
protected:
    void SetUp() override {
        s.CrearBase("local", "CREATE TABLE T (A INT); INSERT INTO T VALUES (7);");
        // Every test opens a file through this provider constant. The user and password end up in
        // the string under the key names given to OpenLocalADODB.
        db.gProveedor = DB_Dll::pJETOLEDB40;
        db.gUsuario = "ana";
        db.gUserPassWord = "pw";
    }
    std::string Construida(const std::string& archivo) {
        // The expected string for a file. Its "User ID" and "Password" keys are the second and
        // third arguments each test passes.
        return "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + archivo + ";User ID=ana;Password=pw;";
    }
    SesionPrueba s;
    DB_Dll& db = s.DB();
    // Initialised after `s` because members are set up in declaration order, and the path comes
    // from the session's data folder.
    const std::string archivo = s.Archivo("local");
};

TEST_F(ConexionLocal, AbreElArchivoConLaCadenaConstruida) {
    db.gDBName = archivo;
    // Appended after the user and password.
    db.gExtended = "Mode=Share Deny None;";
    db.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(db.gConnString, Construida(archivo) + "Mode=Share Deny None;");
    EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM T"), "7");
    // OpenLocalADODB opens the file but leaves gOpenFlag false.
    EXPECT_FALSE(db.gOpenFlag);  // not this operation's business
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_F(ConexionLocal, LaCadenaDelLlamadorSeUsaTalCual) {
    db.gDBName = "cualquiera";
    const std::string cadena = "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + archivo + ";";
    // gDBName is ignored when the caller supplies a string.
    db.OpenLocalADODB(cadena, "User ID", "Password");
    EXPECT_EQ(db.gConnString, cadena);
    EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM T"), "7");
}

TEST_F(ConexionLocal, SinNombrePideElArchivo) {
    db.gDBName = "";
    // The scripted answer for the open-file dialog that an empty name triggers.
    s.ui.RespuestasAbrir = {archivo};
    db.OpenLocalADODB("", "User ID", "Password");
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Abrir);
    EXPECT_EQ(s.ui.Historial[0].Titulo, "Buscar Base de Datos");
    EXPECT_EQ(s.ui.Historial[0].Texto, "Base de Datos de Microsoft Access |*.MDB");
    // The chosen path is stored back into gDBName before the string is built.
    EXPECT_EQ(db.gDBName, archivo);
    EXPECT_EQ(db.gConnString, Construida(archivo));
    EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM T"), "7");
}

TEST_F(ConexionLocal, CancelarElArchivoTerminaSinAviso) {
    // Blanks count as no name. No answer is scripted, so the open-file dialog is cancelled,
    // nothing opens and gConnString stays empty.
    db.gDBName = "   ";
    db.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    EXPECT_EQ(db.gConnString, "");
    ASSERT_EQ(s.ui.Historial.size(), 1u);
    EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Abrir);
}

// A missing file and a missing folder give different SQLStates. Either way the open-file dialog
// appears instead of an error message.
TEST_F(ConexionLocal, ArchivoQueNoEstaPideOtro) {
    struct Caso {
        const char* nombre;
        std::string archivo, estado;
    } casos[] = {
        {"archivoInexistente", s.CarpetaDatos() + "no.db", "3024"},
        {"carpetaInexistente", s.CarpetaDatos() + "no/no.db", "3044"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Cancelled: the operation ends quietly, the provider's state tells why.
        s.ui.Historial.clear();
        db.gDBName = c.archivo;
        db.OpenLocalADODB("", "User ID", "Password");
        ASSERT_EQ(db.gCnn().Errors().Count(), 1);
        // The provider's state for the failed attempt survives the cancelled dialog.
        EXPECT_EQ(db.gCnn().Errors().Item(0).SQLState, c.estado);
        EXPECT_EQ(db.gCnn().State(), adStateClosed);
        ASSERT_EQ(s.ui.Historial.size(), 1u);
        EXPECT_EQ(s.ui.Historial[0].Clase, Tipo::Abrir);

        // Found: it opens the chosen file.
        s.ui.Historial.clear();
        db.gDBName = c.archivo;
        // This time the dialog answers with the real file, which then opens.
        s.ui.RespuestasAbrir = {archivo};
        db.OpenLocalADODB("", "User ID", "Password");
        EXPECT_EQ(db.gDBName, archivo);
        EXPECT_EQ(db.gConnString, Construida(archivo));
        EXPECT_EQ(Primero(db.gCnn(), "SELECT A FROM T"), "7");
        EXPECT_EQ(s.ui.Historial.size(), 1u);
        // Closed so the next case starts from a closed connection.
        db.gCnn().Close();
    }
}

TEST_F(ConexionLocal, ArchivoQueNoEsUnaBaseMuestraElError) {
    // A file that exists but is not a database reaches the provider and fails there.
    s.carpeta.Escribir("datos/roto.db", "esto no es una base de datos, ni de Access ni de nada");
    db.gDBName = s.Archivo("roto");
    db.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    // The error goes to a message box with style 16, and its text starts with the provider's error
    // number.
    EXPECT_EQ(mensajes[0].Estilo, 16);
    EXPECT_EQ(mensajes[0].Texto.rfind("-2147467259  ", 0), 0u) << mensajes[0].Texto;
    // The only entry is that message: no open-file dialog follows this kind of failure.
    EXPECT_EQ(s.ui.Historial.size(), 1u);
}

}  // namespace
