/*
 * Checks the access log that ControlAcceso::VerificaAcceso writes. Each parameterized test opens
 * the session's database through one connection form, calls VerificaAcceso, and reads the
 * Control_Acceso rows back through Filas. It then compares the machine, the upper-cased user, the
 * form, the task, the timestamp and the user name. Other tests cover a failing insert, which must
 * be rolled back, stored in AUX_ERR and shown to the operator, and GActualizarDatoScript running
 * statement lists inside one transaction. Plain tests pin down the MensajeDeErrores text and the
 * date and time formats.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "startup/ControlAcceso.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// Runs sql and returns every row as a vector of texts, with nulls turned into text by NuloATexto.
// The State check comes first, so a statement that leaves no open recordset gives an empty vector
// and Eof is never read on a closed one.
std::vector<std::vector<std::string>> Filas(Connection& cnn, const std::string& sql) {
    Recordset rs = cnn.Execute(sql);
    std::vector<std::vector<std::string>> r;
    for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
        std::vector<std::string> fila;
        // Columns keep the SELECT order, so callers index a row by position: index 0 is the first
        // selected column.
        for (long i = 0; i < rs.Fields().Count(); ++i) fila.push_back(Utilidades::NuloATexto(rs.Fields(i).Value()));
        r.push_back(fila);
    }
    return r;
}

// Each test instance gets its own SesionPrueba. db is a reference into it and is initialized after
// s only because s is declared first; swapping the two members would bind db to an unconstructed
// session.
class RegistroAcceso : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void Conectar(const std::string& usuario, const std::string& base = "EMPRESA") {
        // Falta returns text naming what this connection form lacks; any non-empty text turns the
        // test into a skip carrying that text.
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        db.gServidor = "(local)";
        db.gDBName = base;
        db.gUsuario = usuario;
        db.gUserPassWord = "x";
        // The connection string comes from the parameter, built from the session's data folder and
        // the base name, so one test body runs on every engine FormasDeConexion lists.
        db.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), base), false, true);
        ASSERT_TRUE(db.gOpenFlag);
    }
    // Reads the logged columns in a fixed order that the tests index: 0 Maquina, 1 Usuario, 2
    // Formulario, 3 Tarea, 4 Ingreso, 5 NombreUsuario.
    std::vector<std::vector<std::string>> Registro() {
        return Filas(db.gCnn(), "SELECT Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario FROM Control_Acceso");
    }
    SesionPrueba s;
    DB_Dll& db = s.DB();
};

TEST_P(RegistroAcceso, ElInicioQuedaConLaTareaDelMenu) {
    Conectar("ana");
    // The task row must exist before VerificaAcceso runs, because the task column is looked up
    // from the user's row in TA_TAREAS at logging time.
    db.gCnn().Execute("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ana', '0501')");
    ControlAcceso(s.global).VerificaAcceso("");
    auto filas = Registro();
    ASSERT_EQ(filas.size(), 1u);
    // The machine is stored upper-cased and the user too ("ana" becomes "ANA"), while column 5
    // keeps the name as typed.
    EXPECT_EQ(filas[0][0], Utilidades::Mayusculas(InfoSistema::NombreEquipo()));
    EXPECT_EQ(filas[0][1], "ANA");
    EXPECT_EQ(filas[0][2], "HOLDARA");
    EXPECT_EQ(filas[0][3], "EMPRESAS DEL GRUPO");
    // Ingreso is the date text, one blank, then the time text, both in the ControlAcceso formats
    // checked at the end of this file.
    EXPECT_EQ(filas[0][4], ControlAcceso::FormatoFecha() + " " + ControlAcceso::FormatoHora());
    EXPECT_EQ(filas[0][5], "ana");
    EXPECT_EQ(s.global.Sesion.gUsuarioLogeado, "ana");
    // An empty UI history means a successful log shows no message box.
    EXPECT_TRUE(s.ui.Historial.empty());
}

TEST_P(RegistroAcceso, SinTareaElRegistroQuedaSinNombreDeTarea) {
    Conectar("ana");
    // With no TA_TAREAS row for the user, the log row is still written and only the task column is
    // empty.
    ControlAcceso(s.global).VerificaAcceso("");
    auto filas = Registro();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][3], "");
}

TEST_P(RegistroAcceso, UsuarioLlamadoComoLaBaseQuedaConElNombreDelPrograma) {
    // The user "empresa" matches the base "EMPRESA" apart from letter case, and the task then
    // holds the program name "HOLDARA" instead of a task from TA_TAREAS.
    Conectar("empresa");
    ControlAcceso(s.global).VerificaAcceso("");
    ASSERT_EQ(Registro().size(), 1u);
    EXPECT_EQ(Registro()[0][3], "HOLDARA");
}

TEST_P(RegistroAcceso, ElProgramaDeMenuSinTareaEsMenuPrincipal) {
    // A second application named "KX210MV" shares the session's UI and folder but has its own
    // ModGlobal and DB_Dll. The Formulario column then carries that name, and without a task the
    // log says "MENU PRINCIPAL".
    Aplicacion menu(s.ui, s.carpeta.Ruta(), "KX210MV");
    ModGlobal global(menu);
    DB_Dll& dbMenu = global.DB();
    // The skip check comes after the objects are built but before any connection is opened.
    if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
    dbMenu.gServidor = "(local)";
    dbMenu.gDBName = "EMPRESA";
    dbMenu.gUsuario = "ana";
    dbMenu.OpenServerADODB(false, adUseClient, GetParam().Cadena(s.CarpetaDatos(), "EMPRESA"), false, true);
    ControlAcceso(global).VerificaAcceso("");
    auto filas = Filas(dbMenu.gCnn(), "SELECT Formulario, Tarea FROM Control_Acceso");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][0], "KX210MV");
    EXPECT_EQ(filas[0][1], "MENU PRINCIPAL");
}

TEST_P(RegistroAcceso, UnUsuarioConComillaQuedaRegistradoSinElla) {
    Conectar("o'hara");
    // The literal doubles the quote as SQL requires, so the stored user is o'hara.
    db.gCnn().Execute("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('o''hara', '0501')");
    ControlAcceso(s.global).VerificaAcceso("");
    auto filas = Registro();
    ASSERT_EQ(filas.size(), 1u);
    // The quote is dropped from both logged names: "o'hara" is stored as "OHARA" in Usuario and
    // "ohara" in NombreUsuario.
    EXPECT_EQ(filas[0][1], "OHARA");
    EXPECT_EQ(filas[0][5], "ohara");
    // The quote did not break the rights lookup: the task was found.
    EXPECT_EQ(filas[0][3], "EMPRESAS DEL GRUPO");
}

TEST_P(RegistroAcceso, UnaInsercionQueFallaSeDeshaceQuedaEnAuxErrYSeAvisa) {
    Conectar("ana");
    db.gCnn().Execute("DROP TABLE Control_Acceso");
    // The CHECK accepts only 'nadie' in Maquina, so inserting the real machine name fails. The
    // test expects native error 547 from it, an empty log, and exactly one AUX_ERR row.
    db.gCnn().Execute("CREATE TABLE Control_Acceso (Id INT IDENTITY(1,1) PRIMARY KEY, Maquina VARCHAR(50) NOT NULL CHECK (Maquina = 'nadie'), "
                      "Usuario VARCHAR(50), Formulario VARCHAR(100), Tarea VARCHAR(100), Ingreso VARCHAR(20), NombreUsuario VARCHAR(50))");
    ControlAcceso(s.global).VerificaAcceso("");
    EXPECT_TRUE(Registro().empty());
    auto aux = Filas(db.gCnn(), "SELECT Proceso, Error, Descripcion, sql, Usuario FROM AUX_ERR");
    ASSERT_EQ(aux.size(), 1u);
    // The AUX_ERR columns read are Proceso "holdara", Error "547", a description holding "547 : ",
    // the executed sql, and the user "ana".
    EXPECT_EQ(aux[0][0], "holdara");
    EXPECT_EQ(aux[0][1], "547");
    EXPECT_NE(aux[0][2].find("547 : "), std::string::npos);
    // rfind with position 0 is a starts-with test: the stored sql begins with "BEGIN TRANSACTION
    // ", three carriage returns, then the insert.
    EXPECT_EQ(aux[0][3].rfind("BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso ", 0), 0u);
    EXPECT_EQ(aux[0][4], "ana");
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].Titulo, "Aviso al Operador!");
    EXPECT_EQ(mensajes[0].Estilo, 16);
    // The operator sees exactly the description stored in AUX_ERR, in one box with title "Aviso al
    // Operador!" and style 16.
    EXPECT_EQ(mensajes[0].Texto, aux[0][2]);
    // Nothing is left pending: a later statement commits on its own.
    db.gCnn().Execute("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ana', '0001')");
    // This test inserted no other TA_TAREAS row for ana, so a count of 1 is the row from the line
    // above.
    EXPECT_EQ(Filas(db.gCnn(), "SELECT COUNT(*) FROM TA_TAREAS WHERE USUARIO = 'ana'")[0][0], "1");
}

TEST_P(RegistroAcceso, GuionConClaveDuplicadaControladaYGuionCorrecto) {
    Conectar("ana");
    ControlAcceso control(s.global);
    bool hubo = true;
    int32_t nro = -1;
    std::string ejecutada, mensaje;
    // The blank entry "  " is skipped. ejecutada holds "BEGIN TRANSACTION ", three "\r", then each
    // remaining statement followed by "\r".
    control.GActualizarDatoScript({"INSERT INTO TA_MENU (Clave, Nombre) VALUES ('9001', 'A')", "  ",
                                   "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('9002', 'B')"},
                                  hubo, nro, false, false, ejecutada, mensaje, true);
    // hubo started true and nro started -1; a clean run resets them to false and 0.
    EXPECT_FALSE(hubo);
    EXPECT_EQ(nro, 0);
    EXPECT_EQ(ejecutada, "BEGIN TRANSACTION \r\r\rINSERT INTO TA_MENU (Clave, Nombre) VALUES ('9001', 'A')"
                         "\rINSERT INTO TA_MENU (Clave, Nombre) VALUES ('9002', 'B')\r");
    // Both keys were committed, giving a count of 2 for Clave LIKE '900%'.
    EXPECT_EQ(Filas(db.gCnn(), "SELECT COUNT(*) FROM TA_MENU WHERE Clave LIKE '900%'")[0][0], "2");

    // The second insert repeats a key: both are undone, no message, the
    // description comes back in MensajeError and AUX_ERR keeps an empty one.
    control.GActualizarDatoScript({"INSERT INTO TA_MENU (Clave, Nombre) VALUES ('9003', 'C')",
                                   "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('9001', 'D')"},
                                  hubo, nro, true, false, ejecutada, mensaje, true);
    EXPECT_TRUE(hubo);
    // 2627 is the native error raised by the repeated key 9001.
    EXPECT_EQ(nro, 2627);
    EXPECT_FALSE(mensaje.empty());
    // mensaje holds the description without the "number : " prefix that MensajeDeErrores puts on
    // each line.
    EXPECT_EQ(mensaje.find("2627 : "), std::string::npos);
    EXPECT_TRUE(s.ui.Mensajes().empty());
    // 9003 was inserted before the failing statement and is gone, which proves the whole script
    // was rolled back together.
    EXPECT_EQ(Filas(db.gCnn(), "SELECT COUNT(*) FROM TA_MENU WHERE Clave = '9003'")[0][0], "0");
    auto aux = Filas(db.gCnn(), "SELECT Error, Descripcion FROM AUX_ERR");
    ASSERT_EQ(aux.size(), 1u);
    EXPECT_EQ(aux[0][0], "2627");
    // There is only one AUX_ERR row because the first, clean script wrote none.
    EXPECT_EQ(aux[0][1], "");

    // Blank lines only: nothing runs and NroError keeps its value.
    nro = 77;
    // hubo was true from the previous call and is set back to false even though no statement runs.
    control.GActualizarDatoScript({" ", ""}, hubo, nro, false, false, ejecutada, mensaje, true);
    EXPECT_FALSE(hubo);
    EXPECT_EQ(nro, 77);
}

// One instance per FormasDeConexion entry, named by the entry's Nombre, so those names must be
// unique and valid as gtest name suffixes.
INSTANTIATE_TEST_SUITE_P(Motores, RegistroAcceso, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

TEST(MensajeDeErrores, InformaTodosMenosElUltimoYCallaLosControlados) {
    // Builds an Errors collection whose entries differ only in native number and description
    // ("error n"). HRESULT, SQL state "23000" and source "p" are shared.
    auto lista = [](std::vector<int32_t> nativos) {
        Errors e;
        std::vector<Error> v;
        for (int32_t n : nativos) v.push_back(Error{-2147217873, "23000", n, "error " + std::to_string(n), "p"});
        e.Reemplazar(v);
        return e;
    };
    std::string me;
    // With both flags false, every error except the last gives a line "n : description\r\n": from
    // 2627, 3621, 9999 only the first two appear. A single error such as 547 is still reported.
    EXPECT_EQ(ControlAcceso::MensajeDeErrores(lista({2627, 3621, 9999}), false, false, me),
              "2627 : error 2627\r\n3621 : error 3621\r\n");
    // The fourth argument receives the same text that is returned.
    EXPECT_EQ(me, "2627 : error 2627\r\n3621 : error 3621\r\n");
    EXPECT_EQ(ControlAcceso::MensajeDeErrores(lista({547}), false, false, me), "547 : error 547\r\n");
    // With the third argument true the return is empty and the fourth argument holds only the
    // first error's bare description, "error 547".
    EXPECT_EQ(ControlAcceso::MensajeDeErrores(lista({547, 3621}), false, true, me), "");
    EXPECT_EQ(me, "error 547");
    // With the second argument true, 547 is reported and the trailing 3621 is left out.
    EXPECT_EQ(ControlAcceso::MensajeDeErrores(lista({547, 3621}), true, false, me), "547 : error 547\r\n");
}

TEST(FormatosDeFecha, PatronesDiaMesAnioHoraMinuto) {
    // tm_mon counts from zero and tm_year from 1900. tm_isdst -1 lets mktime choose daylight
    // saving, so the local hour stays 9. The expected texts read day 07, month 03, two-digit year
    // 26, and 24-hour 09:05.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    EXPECT_EQ(ControlAcceso::FormatoFechaHora(t), "07/03/26 09:05");
    EXPECT_EQ(ControlAcceso::FormatoFecha(t), "07/03/26");
    EXPECT_EQ(ControlAcceso::FormatoHora(t), "09:05");
}

}  // namespace
