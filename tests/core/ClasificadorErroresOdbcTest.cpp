/*
 * Tests how ClasificadorErroresOdbc turns ODBC diagnostics into ADO-style error records.
 * Clasificar maps one diagnostic by its SQLSTATE and native code, and for SQLite by its message
 * text, according to the dialect. Fallo builds a whole ErrorMotor from a list and gives every
 * record the number chosen for the first real error, or the unspecified failure while connecting.
 * Avisos keeps informational records with no error number, and LimpiarMensaje strips driver
 * prefixes and SQLite's trailing code from descriptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/odbc/ClasificadorErroresOdbc.h"

using namespace holdara;

namespace {

// One row of the table: the input diagnostic and dialect, then the expected ADO number, SQLSTATE,
// native code and cleaned description.
struct Caso {
    // Becomes the test's name, so it holds only letters.
    const char* nombre;
    Dialecto dialecto;
    // Input as the driver gives it: SQLSTATE, native code, and the raw message with its bracketed
    // prefixes.
    DiagnosticoOdbc diagnostico;
    // The expected Number field, taken from CodigoError, CodigoAdo or CodigoErrorOdbc.
    int32_t numero;
    // The expected SQLSTATE; SQLite rows expect a different one from their input.
    const char* sqlState;
    int32_t nativo;
    // The expected description, without the bracketed prefixes or SQLite's "(n)" ending.
    const char* descripcion;
};

// For SQL Server and Oracle the SQLSTATE picks the number, and the state and native code pass
// through. 42000 is split by native code: SQL Server's permission numbers give PermisoDenegado,
// while the same 229 under Oracle stays a command error, and 42501 means denied for any dialect.
// SQLite always reports HY000 with its basic code, so the message chooses a SQL Server state,
// native number and wording, with SQLite's own text kept in parentheses. Unmatched SQLite messages
// keep their text and get native 0.
const Caso kCasos[] = {
    // SQL Server through FreeTDS: SQLSTATE decides, the native code passes through.
    {"ClaveDuplicada", Dialecto::SqlServer,
     {"23000", 2627, "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_T'."},
     CodigoError::IntegridadViolada, "23000", 2627, "Violation of PRIMARY KEY constraint 'PK_T'."},
    {"Restriccion", Dialecto::SqlServer,
     {"23000", 547, "[FreeTDS][SQL Server]The INSERT statement conflicted with the FOREIGN KEY constraint"},
     CodigoError::IntegridadViolada, "23000", 547, "The INSERT statement conflicted with the FOREIGN KEY constraint"},
    {"Truncado", Dialecto::SqlServer,
     {"22001", 8152, "[FreeTDS][SQL Server]String or binary data would be truncated."},
     CodigoAdo::DatosTruncados, "22001", 8152, "String or binary data would be truncated."},
    {"ConexionPerdida", Dialecto::SqlServer, {"08S01", 20004, "[FreeTDS][SQL Server]Read from the server failed"},
     CodigoError::FalloNoEspecificado, "08S01", 20004, "Read from the server failed"},
    {"EnlaceCaido", Dialecto::Oracle, {"08003", 0, "Connection not open"}, CodigoError::FalloNoEspecificado, "08003",
     0, "Connection not open"},
    {"TablaInexistente", Dialecto::SqlServer, {"42S02", 208, "[FreeTDS][SQL Server]Invalid object name 'X'."},
     CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name 'X'."},
    {"Sintaxis", Dialecto::SqlServer, {"42000", 102, "[FreeTDS][SQL Server]Incorrect syntax near 'FRON'."},
     CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax near 'FRON'."},
    {"ColumnaInexistente", Dialecto::SqlServer, {"42S22", 207, "Invalid column name 'z'."},
     CodigoError::ErrorEnComando, "42S22", 207, "Invalid column name 'z'."},
    {"TiempoAgotado", Dialecto::SqlServer, {"HYT00", 0, "[FreeTDS][SQL Server]Query timeout expired"},
     CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired"},
    {"Conversion", Dialecto::SqlServer, {"22007", 241, "Conversion failed when converting date"},
     CodigoErrorOdbc::ConversionFallida, "22007", 241, "Conversion failed when converting date"},
    {"ErrorDelDriver", Dialecto::SqlServer, {"HY010", 0, "[unixODBC][Driver Manager]Function sequence error"},
     CodigoError::FalloNoEspecificado, "HY010", 0, "Function sequence error"},
    {"ErrorDelServidorSinEstadoConocido", Dialecto::SqlServer, {"HY000", 50000, "[FreeTDS][SQL Server]propio"},
     CodigoError::FalloNoEspecificado, "HY000", 50000, "propio"},
    // Permissions denied: SQL Server files them under 42000 with the syntax
    // errors; the native number tells them apart.
    {"PermisoObjeto", Dialecto::SqlServer,
     {"42000", 229, "[FreeTDS][SQL Server]The SELECT permission was denied on the object 'MA_CUENTAS', database 'E', schema 'dbo'."},
     CodigoAdo::PermisoDenegado, "42000", 229,
     "The SELECT permission was denied on the object 'MA_CUENTAS', database 'E', schema 'dbo'."},
    {"PermisoColumna", Dialecto::SqlServer,
     {"42000", 230, "The UPDATE permission was denied on the column 'CUIT' of the object 'MA_CUENTAS'."},
     CodigoAdo::PermisoDenegado, "42000", 230,
     "The UPDATE permission was denied on the column 'CUIT' of the object 'MA_CUENTAS'."},
    {"PermisoEnLaBase", Dialecto::SqlServer, {"42000", 262, "CREATE TABLE permission denied in database 'E'."},
     CodigoAdo::PermisoDenegado, "42000", 262, "CREATE TABLE permission denied in database 'E'."},
    {"SinPermisoParaLaAccion", Dialecto::SqlServer,
     {"42000", 297, "The user does not have permission to perform this action."}, CodigoAdo::PermisoDenegado, "42000",
     297, "The user does not have permission to perform this action."},
    {"PermisoObjetoEnBase", Dialecto::SqlServer,
     {"42000", 300, "VIEW SERVER STATE permission was denied on object 'server', database 'master'."},
     CodigoAdo::PermisoDenegado, "42000", 300,
     "VIEW SERVER STATE permission was denied on object 'server', database 'master'."},
    {"BaseSinAcceso", Dialecto::SqlServer,
     {"08004", 916, "The server principal \"u\" is not able to access the database \"E\" under the current security context."},
     CodigoAdo::PermisoDenegado, "08004", 916,
     "The server principal \"u\" is not able to access the database \"E\" under the current security context."},
    {"NoExisteONoHayPermiso", Dialecto::SqlServer,
     {"42000", 1088, "Cannot find the object \"T\" because it does not exist or you do not have permissions."},
     CodigoAdo::PermisoDenegado, "42000", 1088,
     "Cannot find the object \"T\" because it does not exist or you do not have permissions."},
    {"PermisoIsoCualquierServidor", Dialecto::Oracle, {"42501", 0, "insufficient privilege"},
     CodigoAdo::PermisoDenegado, "42501", 0, "insufficient privilege"},
    {"PermisoOracle", Dialecto::Oracle, {"42000", 1031, "[Oracle][ODBC][Ora]ORA-01031: insufficient privileges"},
     CodigoAdo::PermisoDenegado, "42000", 1031, "ORA-01031: insufficient privileges"},
    // The same numbers from another server mean something else.
    {"NativoDeSqlServerEnOracle", Dialecto::Oracle, {"42000", 229, "ORA-00229: otra cosa"},
     CodigoError::ErrorEnComando, "42000", 229, "ORA-00229: otra cosa"},
    // The SQLite driver: always HY000 and SQLite's basic code; message and code
    // decide, with the native engine's numbers and wording.
    {"SqliteUnico", Dialecto::Sqlite, {"HY000", 19, "[SQLite]UNIQUE constraint failed: T.id (19)"},
     CodigoError::IntegridadViolada, "23000", 2627,
     "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (UNIQUE constraint failed: T.id)."},
    {"SqliteClavePrimaria", Dialecto::Sqlite, {"HY000", 19, "[SQLite]PRIMARY KEY constraint failed: T.id (19)"},
     CodigoError::IntegridadViolada, "23000", 2627,
     "Violation of PRIMARY KEY constraint. Cannot insert duplicate key (PRIMARY KEY constraint failed: T.id)."},
    {"SqliteForanea", Dialecto::Sqlite, {"HY000", 19, "[SQLite]FOREIGN KEY constraint failed (19)"},
     CodigoError::IntegridadViolada, "23000", 547,
     "The statement conflicted with a FOREIGN KEY constraint (FOREIGN KEY constraint failed)."},
    {"SqliteCheck", Dialecto::Sqlite, {"HY000", 19, "[SQLite]CHECK constraint failed: a>0 (19)"},
     CodigoError::IntegridadViolada, "23000", 547,
     "The statement conflicted with a CHECK constraint (CHECK constraint failed: a>0)."},
    {"SqliteNoNulo", Dialecto::Sqlite, {"HY000", 19, "[SQLite]NOT NULL constraint failed: T.n (19)"},
     CodigoError::IntegridadViolada, "23000", 515, "Cannot insert the value NULL into column T.n; column does not allow nulls."},
    {"SqliteOtraRestriccion", Dialecto::Sqlite, {"HY000", 19, "[SQLite]constraint failed (19)"},
     CodigoError::IntegridadViolada, "23000", 547, "constraint failed"},
    {"SqliteLongitud", Dialecto::Sqlite, {"HY000", 19, "[SQLite]String or binary data would be truncated. (19)"},
     CodigoAdo::DatosTruncados, "22001", 8152, "String or binary data would be truncated."},
    {"SqliteSinTabla", Dialecto::Sqlite, {"HY000", 1, "[SQLite]no such table: nosuch (1)"},
     CodigoError::TablaNoEncontrada, "42S02", 208, "Invalid object name 'nosuch'."},
    {"SqliteSinColumna", Dialecto::Sqlite, {"HY000", 1, "[SQLite]no such column: z (1)"},
     CodigoError::ErrorEnComando, "42S22", 207, "Invalid column name 'z'."},
    {"SqliteSintaxis", Dialecto::Sqlite, {"HY000", 1, "[SQLite]near \"selec\": syntax error (1)"},
     CodigoError::ErrorEnComando, "42000", 102, "Incorrect syntax (near \"selec\": syntax error)."},
    {"SqliteBloqueada", Dialecto::Sqlite, {"HY000", 5, "[SQLite]database is locked (5)"},
     CodigoAdo::TiempoAgotado, "HYT00", 1222,
     "Lock request time out period exceeded: another program kept the database locked longer than the command "
     "time-out (database is locked)."},
    {"SqliteInterrumpida", Dialecto::Sqlite, {"HY000", 9, "[SQLite]interrupted (9)"},
     CodigoAdo::TiempoAgotado, "HYT00", 0, "Query timeout expired"},
    {"SqliteSoloLectura", Dialecto::Sqlite, {"HY000", 8, "[SQLite]attempt to write a readonly database (8)"},
     CodigoAdo::PermisoDenegado, "42000", 229,
     "Permission denied: the database file is read-only (attempt to write a readonly database)."},
    // A full disk is no lost connection: the operator is told what to free.
    {"SqliteLlena", Dialecto::Sqlite, {"HY000", 13, "[SQLite]database or disk is full (13)"},
     CodigoError::ErrorEnComando, "HY000", 1105,
     "Could not allocate space for the database: the disk is full, or the database reached its size limit "
     "(database or disk is full)."},
    {"SqliteArchivoRoto", Dialecto::Sqlite, {"HY000", 26, "[SQLite]file is not a database (26)"},
     CodigoError::FalloNoEspecificado, "08S01", 0, "Communication link failure (file is not a database)."},
    {"SqliteOtroErrorDeSentencia", Dialecto::Sqlite, {"HY000", 1, "[SQLite]misuse of aggregate: max() (1)"},
     CodigoError::ErrorEnComando, "42000", 0, "misuse of aggregate: max()"},
    // The same message from a real SQL Server is not read as SQLite's.
    {"MensajeParecidoEnSqlServer", Dialecto::SqlServer, {"42000", 156, "no such table here, syntax error"},
     CodigoError::ErrorEnComando, "42000", 156, "no such table here, syntax error"},
};

// Each row of kCasos runs as one instance of the test below.
class ClasificadorErroresOdbcCasos : public ::testing::TestWithParam<Caso> {};

TEST_P(ClasificadorErroresOdbcCasos, NumeroEstadoNativoYDescripcion) {
    const Caso& c = GetParam();
    // "ODBC x" is an arbitrary source name, and the result must carry it unchanged.
    ErrorProveedor e = ClasificadorErroresOdbc::Clasificar(c.diagnostico, c.dialecto, "ODBC x");
    EXPECT_EQ(e.Number, c.numero);
    // For SQLite rows this shows the state is rewritten rather than copied, e.g. HY000 becomes
    // 23000 or 42S02.
    EXPECT_EQ(e.SQLState, c.sqlState);
    EXPECT_EQ(e.NativeError, c.nativo);
    EXPECT_EQ(e.Description, c.descripcion);
    EXPECT_EQ(e.Source, "ODBC x");
}

// The generator names each instance after its row, so a failure reports e.g. SqliteBloqueada
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Tabla, ClasificadorErroresOdbcCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ClasificadorErroresOdbc, ElFalloLlevaTodosLosRegistrosConElNumeroDelPrimerError) {
    // SQL Server: an informational message may come before the error, and
    // "statement terminated" after it. ADO's list keeps them all with one number.
    std::vector<DiagnosticoOdbc> d = {
        {"01000", 0, "[FreeTDS][SQL Server]aviso previo"},
        {"23000", 2627, "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint"},
        {"01000", 3621, "[FreeTDS][SQL Server]The statement has been terminated."},
    };
    // false means the failure did not happen while connecting, so the number comes from the first
    // record that is an error, the 23000, not from the 01000 notice before it.
    ErrorMotor e = ClasificadorErroresOdbc::Fallo(d, Dialecto::SqlServer, false, "ODBC");
    ASSERT_EQ(e.Errores.size(), 3u);
    // Even the notices before and after take the error's number, so the list reads as one failure.
    for (const auto& x : e.Errores) EXPECT_EQ(x.Number, CodigoError::IntegridadViolada);
    // Descriptions are cleaned in every record, notices included.
    EXPECT_EQ(e.Errores[0].Description, "aviso previo");
    EXPECT_EQ(e.Errores[1].NativeError, 2627);
    EXPECT_EQ(e.Errores[2].NativeError, 3621);
    // The summary record carries the same number as the list.
    EXPECT_EQ(e.Registro.Numero, CodigoError::IntegridadViolada);
}

// A login failure and a failed database open can come back together from one connection attempt.
TEST(ClasificadorErroresOdbc, AlConectarElNumeroEsElFalloNoEspecificado) {
    std::vector<DiagnosticoOdbc> d = {{"28000", 18456, "[FreeTDS][SQL Server]Login failed for user 'ana'."},
                                      {"42000", 4060, "Cannot open database \"X\""}};
    // true marks a failure while connecting: every record then gets FalloNoEspecificado, even the
    // 42000 that would otherwise be a command error.
    ErrorMotor e = ClasificadorErroresOdbc::Fallo(d, Dialecto::SqlServer, true, "ODBC");
    ASSERT_EQ(e.Errores.size(), 2u);
    EXPECT_EQ(e.Errores[0].Number, CodigoError::FalloNoEspecificado);
    EXPECT_EQ(e.Errores[1].Number, CodigoError::FalloNoEspecificado);
    // Native codes still pass through unchanged.
    EXPECT_EQ(e.Errores[1].NativeError, 4060);
}

TEST(ClasificadorErroresOdbc, SinRegistrosQuedaUnaEntrada) {
    // An empty diagnostic list still yields one record, so there is an error to show.
    ErrorMotor e = ClasificadorErroresOdbc::Fallo({}, Dialecto::SqlServer, false, "ODBC");
    ASSERT_EQ(e.Errores.size(), 1u);
    EXPECT_EQ(e.Errores[0].Number, CodigoError::FalloNoEspecificado);
}

TEST(ClasificadorErroresOdbc, LosAvisosNoLlevanNumeroDeError) {
    auto a = ClasificadorErroresOdbc::Avisos({{"01000", 5701, "[FreeTDS][SQL Server]Changed database context"}},
                                             Dialecto::SqlServer, "ODBC");
    ASSERT_EQ(a.size(), 1u);
    // Number 0 marks the record as a notice, while the native code is kept.
    EXPECT_EQ(a[0].Number, 0);
    EXPECT_EQ(a[0].NativeError, 5701);
}

TEST(ClasificadorErroresOdbc, LimpiarMensajeSoloQuitaPrefijosYCodigoFinal) {
    // Any run of leading "[...]" prefixes goes, and so does a final "(19)" with the blank before
    // it.
    EXPECT_EQ(ClasificadorErroresOdbc::LimpiarMensaje("[a][b][c]texto (19)"), "texto");
    // Parentheses holding anything but a number stay.
    EXPECT_EQ(ClasificadorErroresOdbc::LimpiarMensaje("valor (no numerico)"), "valor (no numerico)");
    // Brackets that come after the text has started stay.
    EXPECT_EQ(ClasificadorErroresOdbc::LimpiarMensaje("texto [con] corchetes"), "texto [con] corchetes");
    // An opening bracket with no close is not a prefix and stays.
    EXPECT_EQ(ClasificadorErroresOdbc::LimpiarMensaje("[sin cierre"), "[sin cierre");
}

}  // namespace
