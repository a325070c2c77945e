// The ADO-shaped layer against a real database, once per backend of
// FormasDeConexion(): connecting, reading and editing recordsets, scripts in
// one transaction, the error list and its numbers, the catalogue rowsets, text
// keys compared as on SQL Server, and every rewritten statement shape run.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::FormaDeConexion;

namespace {

// The schema every test starts from, written fresh into prueba.db by SetUp. Many assertions count
// on its rows: three articles (A1, A2 and a3, the last with every optional column null), one group
// and one configuration key. The HOLDARA_CI, NOCASE and uncollated text columns feed the text-key
// cases. AUX_ERR has no key, which the keyless editing test needs. The AUTOINCREMENT column of
// Control_Acceso gives Id 1 to the first row added.
const char* kEsquema = R"(
CREATE TABLE TA_CONFIGURACION (Clave VARCHAR(50) COLLATE HOLDARA_CI NOT NULL PRIMARY KEY,
  Valor VARCHAR(255) COLLATE HOLDARA_CI NULL, ValorAux TEXT NULL, Grupo VARCHAR(50) NULL, PoliticaNegocio BIT NULL);
INSERT INTO TA_CONFIGURACION VALUES ('GRP_EMPRESA', 'Empresa 2', 'aux', 'DATOS', 0);
CREATE TABLE TA_TAREAS (USUARIO VARCHAR(50) COLLATE HOLDARA_CI NOT NULL, TAREA VARCHAR(20) NOT NULL);
INSERT INTO TA_TAREAS VALUES ('ana', 'T1');
CREATE TABLE OTRA_HERRAMIENTA (Clave VARCHAR(10) COLLATE NOCASE PRIMARY KEY, Nombre TEXT);
INSERT INTO OTRA_HERRAMIENTA VALUES ('abc', 'x');
CREATE TABLE MA_GRUPOS (Codigo VARCHAR(10) COLLATE HOLDARA_CI PRIMARY KEY, Descripcion VARCHAR(30));
INSERT INTO MA_GRUPOS VALUES ('G1', 'Grupo uno');
CREATE TABLE MA_ARTICULOS (Codigo VARCHAR(15) COLLATE HOLDARA_CI NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(40) COLLATE HOLDARA_CI, Grupo VARCHAR(10) REFERENCES MA_GRUPOS(Codigo), Precio MONEY,
  Alta DATETIME, Stock INT CHECK (Stock >= 0), Activo BIT, Peso FLOAT, Codigo2 VARCHAR(15) UNIQUE);
INSERT INTO MA_ARTICULOS VALUES ('A1', 'Clavo  ', 'G1', 12.5, '2024-01-31', 10, 1, 0.25, 'X1');
INSERT INTO MA_ARTICULOS VALUES ('A2', 'Árbol', 'G1', 0.0001, '2024-02-01 10:30:00', 0, 0, NULL, 'X2');
INSERT INTO MA_ARTICULOS VALUES ('a3', 'tornillo', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
CREATE VIEW V_MA_ARTICULOS AS SELECT Codigo, Descripcion FROM MA_ARTICULOS;
CREATE TABLE AUX_ERR (Proceso VARCHAR(50), Fecha VARCHAR(20), Error INT, Descripcion VARCHAR(250), sql TEXT,
  PC VARCHAR(50), Usuario VARCHAR(50));
CREATE TABLE Control_Acceso (Id INTEGER PRIMARY KEY AUTOINCREMENT, Maquina VARCHAR(50), Usuario VARCHAR(50),
  NombreUsuario VARCHAR(50));
)";

// The error a step raised; a failure of the test when it raised none.
#define ERROR_DE(...)                                          \
    ([&]() -> ErrorRegistro {                                  \
        try {                                                  \
            __VA_ARGS__;                                       \
        } catch (const ErrorEjecucion& e) {                    \
            return e.Registro;                                 \
        }                                                      \
        ADD_FAILURE() << "no error from: " #__VA_ARGS__;       \
        return ErrorRegistro{};                                \
    }())

class BaseDatosAdo : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        // A backend that reports something missing skips the test. GTEST_SKIP returns from SetUp,
        // so no folder or database is made for it.
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        datos_ = carpeta_.Ruta("datos");
        std::filesystem::create_directory(datos_);
        // The database is written before any connection exists, so every test reads the same
        // starting rows.
        pruebas::CrearBaseSqlite(datos_ + "/prueba.db", kEsquema);
        // Options are set before any Open, so Abrir and Open() with no argument both resolve bases
        // inside this test's folder.
        cn.Opciones(Opciones());
    }

    // Only the data folder is set. cn and the second connections from Otra share these options, so
    // both reach the same file.
    OpcionesConexion Opciones() const {
        OpcionesConexion o;
        o.CarpetaDatos = datos_;
        return o;
    }
    // The default base matches the prueba.db written by SetUp. Other tests pass "NOEXISTE" or
    // "larga" to reach a missing or a separate file.
    std::string Cadena(const std::string& base = "prueba") const { return GetParam().Cadena(datos_, base); }
    void Abrir() { cn.Open(Cadena()); }

    // First value of the first row of a query, on `c` (a second connection sees
    // only what was committed).
    Valor Uno(const std::string& sql, Connection* c = nullptr) {
        // With no connection given, the query runs on the fixture's cn; Otra's connection is
        // passed when only committed data should count.
        Recordset rs = (c ? *c : cn).Execute(sql);
        EXPECT_EQ(rs.State(), adStateOpen) << sql;
        // Returns Vacio for a closed recordset or one with no rows, so the caller's comparison
        // fails instead of reading past the end.
        if (rs.State() != adStateOpen || rs.Eof()) return Vacio{};
        // 0L picks the numeric overload of Fields. A plain 0 could also convert to a pointer and
        // match the overload that takes a name.
        return rs.Fields(0L).Value();
    }
    int64_t Contar(const std::string& tabla, Connection* c = nullptr) {
        // tabla may carry a WHERE clause after the name, as several tests pass; the text is
        // appended to the query as given.
        Valor v = Uno("SELECT COUNT(*) FROM " + tabla, c);
        // A count that did not come back as an integer gives -1, so the comparison in the test
        // fails visibly.
        return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : -1;
    }
    // A second, independent connection with the same options and string. Writes on cn show in it
    // only once they are committed.
    std::unique_ptr<Connection> Otra() {
        auto c = std::make_unique<Connection>(Opciones());
        c->Open(Cadena());
        return c;
    }

    CarpetaPrueba carpeta_;
    std::string datos_;
    Connection cn;
};

// ---- connecting ----

TEST_P(BaseDatosAdo, AbreYCierra) {
    // Opening an open connection and closing a closed one each fail with their own number. The
    // Open() with no argument then reuses the string kept from the first Open.
    Abrir();
    EXPECT_EQ(cn.State(), adStateOpen);
    EXPECT_EQ(ERROR_DE(cn.Open(Cadena())).Numero, CodigoError::ObjetoAbierto);
    cn.Close();
    EXPECT_EQ(cn.State(), adStateClosed);
    EXPECT_EQ(ERROR_DE(cn.Close()).Numero, CodigoError::ObjetoCerrado);
    cn.Open();  // the string it kept
    EXPECT_EQ(Contar("MA_ARTICULOS"), 3);
}

TEST_P(BaseDatosAdo, BaseInexistenteFallaSinCrearla) {
    // A base with no file behind it must fail without the engine creating an empty file, which the
    // exists check proves.
    ErrorRegistro e = ERROR_DE(cn.Open(Cadena("NOEXISTE")));
    EXPECT_EQ(e.Numero, CodigoError::FalloNoEspecificado);
    EXPECT_FALSE(e.Descripcion.empty());
    EXPECT_GE(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.State(), adStateClosed);
    EXPECT_FALSE(std::filesystem::exists(datos_ + "/NOEXISTE.db"));
    // The connection string can carry a password, and the description must not echo it back.
    EXPECT_EQ(e.Descripcion.find("secreto"), std::string::npos) << "the password reached the message";
}

TEST_P(BaseDatosAdo, ConexionCerradaNoHaceNada) {
    // Every call on a connection never opened fails with ObjetoCerrado, and one failure leaves
    // exactly one entry in the error list.
    EXPECT_EQ(ERROR_DE(cn.Execute("SELECT 1")).Numero, CodigoError::ObjetoCerrado);
    EXPECT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors().Item(0).Number, CodigoError::ObjetoCerrado);
    EXPECT_EQ(ERROR_DE(cn.BeginTrans()).Numero, CodigoError::ObjetoCerrado);
    EXPECT_EQ(ERROR_DE(cn.OpenSchema(adSchemaTables)).Numero, CodigoError::ObjetoCerrado);
    Recordset rs;
    // A recordset opened on a closed connection gets ConexionInvalida, not ObjetoCerrado; moving a
    // recordset that never opened gets ObjetoCerrado.
    EXPECT_EQ(ERROR_DE(rs.Open("SELECT 1", cn)).Numero, CodigoError::ConexionInvalida);
    EXPECT_EQ(ERROR_DE(rs.MoveNext()).Numero, CodigoError::ObjetoCerrado);
}

// ---- reading ----

TEST_P(BaseDatosAdo, LeeTiposYValores) {
    Abrir();
    Recordset rs;
    // The with(nolock) hint must be accepted on this engine too. The ORDER BY makes A1 the first
    // row.
    rs.Open("SELECT Codigo, Descripcion, Precio, Alta, Stock, Activo, Peso FROM MA_ARTICULOS with(nolock) ORDER BY Codigo",
            cn, adOpenStatic, adLockReadOnly);
    struct Campo {
        const char* nombre;
        int tipo;
        int64_t tamano;
        Valor primero;
    };
    // The names here differ in case from the columns, so Fields lookups ignore case. Money comes
    // back as ten-thousandths: 12.5 is 125000. A bit column reads as adBoolean of size 2, and
    // 'Clavo  ' keeps its trailing blanks.
    const Campo campos[] = {
        {"codigo", adVarChar, 15, std::string("A1")},
        {"DESCRIPCION", adVarChar, 40, std::string("Clavo  ")},
        {"Precio", adCurrency, 8, Moneda::DesdeDiezmilesimos(125000)},
        {"Alta", adDBTimeStamp, 16, FechaHora{2024, 1, 31, 0, 0, 0}},
        {"Stock", adInteger, 4, int64_t{10}},
        {"Activo", adBoolean, 2, true},
        {"Peso", adDouble, 8, 0.25},
    };
    // Seven columns were selected. The loop below looks each one up by name, so a missing column
    // would fail there rather than shift the others.
    ASSERT_EQ(rs.Fields().Count(), 7);
    for (const auto& c : campos) {
        Field& f = rs.Fields(c.nombre);
        EXPECT_EQ(f.Type(), c.tipo) << c.nombre;
        EXPECT_EQ(f.DefinedSize(), c.tamano) << c.nombre;
        EXPECT_EQ(f.Value(), c.primero) << c.nombre;
    }
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("Alta").Value(), (Valor{FechaHora{2024, 2, 1, 10, 30, 0}}));
    // The smallest money step: 0.0001 reads back as a single ten-thousandth, not rounded to zero.
    EXPECT_EQ(rs.Fields("Precio").Value(), Valor{Moneda::DesdeDiezmilesimos(1)});
    rs.MoveNext();
    // Row a3 was inserted with NULL in every optional column, and each must read as null, not zero
    // or empty.
    for (const char* nulo : {"Precio", "Alta", "Stock", "Activo", "Peso"}) EXPECT_TRUE(EsNulo(rs.Fields(nulo).Value())) << nulo;
    EXPECT_EQ(ERROR_DE(rs.Fields("NoEsta")).Numero, CodigoError::ElementoNoEncontrado);
    // Indexes run from 0 to 6 for seven fields, so 7 is one past the end.
    EXPECT_EQ(ERROR_DE(rs.Fields(7L)).Numero, CodigoError::ElementoNoEncontrado);
}

TEST_P(BaseDatosAdo, ValoresSinPerdidaYEdicionesSobreLaCopia) {
    // Only an SQLite file can hold values that break their column's declared type, so server
    // backends skip.
    if (!GetParam().Sqlite) GTEST_SKIP() << "loose values exist only in an SQLite file";
    // Written outside the layer: SQLite keeps a text longer than its column,
    // text in a number column and more bytes than a binary column declares.
    pruebas::CrearBaseSqlite(datos_ + "/prueba.db", R"(
CREATE TABLE TA_MEZCLA (Id INT PRIMARY KEY, Texto VARCHAR(10), Numero INT, Dato VARBINARY(8));
INSERT INTO TA_MEZCLA VALUES (1, '', 5, X'00FF00'), (2, NULL, 'abc', NULL),
  (3, printf('%.*c', 100000, 'x') || 'ñ', 2.7, zeroblob(20)), (4, 'Peña', NULL, X'');)");
    // The mixed table is written into the same prueba.db before Abrir, so the layer reads what
    // SQLite stored as is.
    Abrir();
    const std::string sql = "SELECT Id, Texto, Numero, Dato FROM TA_MEZCLA with(nolock) ORDER BY Id";
    const std::string largo = std::string(100000, 'x') + "ñ";
    const std::string bytes("\0\xff\0", 3);
    Recordset rs;
    rs.Open(sql, cn, adOpenStatic, adLockOptimistic);
    // The expected rows show that nothing is converted on the way in. An empty text stays empty,
    // not null. 'abc' in the INT column stays text. 2.7 in the INT column reads as the integer 3.
    // The three bytes, the twenty zero bytes and the empty blob come back as strings of exactly
    // those bytes.
    EXPECT_EQ(rs.GetRows(), (std::vector<std::vector<Valor>>{
                                {int64_t{1}, std::string(), int64_t{5}, bytes},
                                {int64_t{2}, Nulo{}, std::string("abc"), Nulo{}},
                                {int64_t{3}, largo, int64_t{3}, std::string(20, '\0')},
                                {int64_t{4}, std::string("Peña"), Nulo{}, std::string()},
                            }));
    rs.MoveFirst();
    rs.MoveNext();
    rs.MoveNext();
    // Row 3 holds the long text. ActualSize counts it in bytes, so it equals largo.size() and not
    // the count of characters.
    EXPECT_EQ(rs.Fields("Texto").ActualSize(), static_cast<int64_t>(largo.size()));

    // Edits on the client copy: an empty text replaced, a number where text
    // was, a row added with an empty text, a row dropped.
    rs.MoveFirst();
    // Assigning a field starts the edit on the current row, and Update writes it.
    rs.Fields("Texto") = std::string("uno");
    rs.Update();
    rs.MoveNext();
    rs.Fields("Numero") = int64_t{7};
    rs.Update();
    // AddNew leaves the columns not assigned null; the expected rows show Numero and Dato as Nulo
    // for Id 5.
    rs.AddNew();
    rs.Fields("Id") = int64_t{5};
    rs.Fields("Texto") = std::string();
    rs.Update();
    // First, then two moves forward, lands on Id 3 again, the row that Delete drops.
    rs.MoveFirst();
    rs.MoveNext();
    rs.MoveNext();
    rs.Delete();
    // The added row sits after the rows that were read, and the deleted one is gone from the
    // client copy.
    const std::vector<std::vector<Valor>> despues = {
        {int64_t{1}, std::string("uno"), int64_t{5}, bytes},
        {int64_t{2}, Nulo{}, int64_t{7}, Nulo{}},
        {int64_t{4}, std::string("Peña"), Nulo{}, std::string()},
        {int64_t{5}, std::string(), Nulo{}, Nulo{}},
    };
    rs.MoveFirst();
    // Four rows read, plus one added, minus one deleted, gives 4.
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.GetRows(), despues) << "the client copy";
    Recordset otra;
    // A new read-only recordset on the same connection shows the database. Matching the client
    // copy proves each edit was written through.
    otra.Open(sql, cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(otra.GetRows(), despues) << "the database";
}

TEST_P(BaseDatosAdo, CursorYMarcas) {
    Abrir();
    Recordset rs;
    // ORDER BY Codigo puts a3 after A2, so the order ignores case; a3 is therefore the last row.
    rs.Open("SELECT Codigo FROM MA_ARTICULOS ORDER BY Codigo", cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.BOF());
    EXPECT_FALSE(rs.Eof());
    rs.MoveLast();
    EXPECT_EQ(rs.Fields("Codigo").Value(), Valor{std::string("a3")});
    // Moving past the last row sets Eof. From there, reading a value and moving on again both fail
    // with SinFilaActual.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(ERROR_DE(rs.Fields("Codigo").Value()).Numero, CodigoAdo::SinFilaActual);
    EXPECT_EQ(ERROR_DE(rs.MoveNext()).Numero, CodigoAdo::SinFilaActual);
    rs.MoveFirst();
    // Moving back from the first row sets BOF, and a second move back fails with SinFilaActual.
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(ERROR_DE(rs.MovePrevious()).Numero, CodigoAdo::SinFilaActual);
    rs.Close();

    // Forward-only on the server side: no count, no going back.
    rs.Open("SELECT Codigo FROM MA_ARTICULOS", cn, adOpenForwardOnly, adLockReadOnly);
    // A forward-only cursor on the server side cannot know its count, so it reports -1, and it
    // refuses to move back.
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(ERROR_DE(rs.MovePrevious()).Numero, CodigoAdo::SinRetroceso);
    rs.Close();
    // Client-side cursors are static whatever was asked.
    cn.CursorLocation(adUseClient);
    Recordset cliente;
    cliente.Open("SELECT Codigo FROM MA_ARTICULOS", cn, adOpenForwardOnly, adLockReadOnly);
    EXPECT_EQ(cliente.CursorType(), adOpenStatic);
    EXPECT_EQ(cliente.RecordCount(), 3);
}

TEST_P(BaseDatosAdo, SinFilasBofYEof) {
    Abrir();
    Recordset rs;
    // A query with no rows leaves the cursor at BOF and Eof together. Its fields still describe
    // the nine columns of MA_ARTICULOS.
    rs.Open("SELECT * FROM MA_ARTICULOS WHERE 1 = 0", cn, adOpenStatic, adLockReadOnly);
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.Fields().Count(), 9);
    EXPECT_EQ(ERROR_DE(rs.MoveFirst()).Numero, CodigoAdo::SinFilaActual);
    EXPECT_EQ(ERROR_DE(rs.Fields("Codigo").Value()).Numero, CodigoAdo::SinFilaActual);
}

TEST_P(BaseDatosAdo, TodasLasFilasDeUnaVez) {
    Abrir();
    Recordset rs;
    rs.Open("SELECT Codigo, Stock FROM MA_ARTICULOS ORDER BY Codigo", cn, adOpenStatic, adLockReadOnly);
    // Filas() holds every row read, whatever the cursor position.
    EXPECT_EQ(rs.Filas().NumFilas(), 3u);
    // GetRows(2) takes two rows from the cursor and moves past them, so the GetRows() that follows
    // returns only the third row and leaves the cursor at Eof.
    auto dos = rs.GetRows(2);
    ASSERT_EQ(dos.size(), 2u);
    EXPECT_EQ(dos[1][0], Valor{std::string("A2")});
    auto resto = rs.GetRows();
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0][0], Valor{std::string("a3")});
    EXPECT_TRUE(rs.Eof());

    // Handed over whole, without a copy, which closes the recordset.
    ResultadoConsulta filas = rs.SoltarFilas();
    EXPECT_EQ(rs.State(), adStateClosed);
    ASSERT_EQ(filas.NumFilas(), 3u);
    EXPECT_EQ(filas.TextoEn(2, 0), "a3");
    EXPECT_EQ(filas.Columnas[1].Nombre, "Stock");
    // Not while a row is being edited: the recordset keeps its rows.
    Recordset editado;
    editado.Open("SELECT Codigo, Stock FROM MA_ARTICULOS ORDER BY Codigo", cn, adOpenStatic, adLockOptimistic);
    // Assigning a field puts the current row in edit. While it is in edit, the hand-over is
    // refused and the recordset keeps its rows and its position on A1.
    editado.Fields("Stock") = int64_t{99};
    EXPECT_EQ(ERROR_DE(editado.SoltarFilas()).Numero, CodigoError::OperacionNoPermitida);
    EXPECT_EQ(editado.RecordCount(), 3);
    EXPECT_EQ(editado.Fields("Codigo").Value(), Valor{std::string("A1")});
    // Ends the edit so the recordset is not left with a change pending.
    editado.CancelUpdate();
}

// A query read in blocks (the engines that keep their place: the native one,
// PostgreSQL through libpq) gives the rows, values and columns Execute gives,
// whatever the block's size. Dropping it half-way, closing the connection or
// opening another reading ends it, and the connection goes on as before (on a
// server: no transaction of the reading's is left open to swallow what is
// written next).
TEST_P(BaseDatosAdo, LecturaPorBloquesComoExecute) {
    Abrir();
    const std::string sql =
        "SELECT Codigo, Descripcion, Precio, Alta, Stock, Activo, Peso, Precio * 2 AS Doble FROM MA_ARTICULOS "
        "ORDER BY Codigo";
    // The reference result, read whole through Execute, against which each block is compared.
    const ResultadoConsulta todo = cn.Execute(sql).SoltarFilas();
    ASSERT_EQ(todo.NumFilas(), 3u);
    // A null reading means the engine cannot read in blocks, which only engines whose name
    // contains Odbc may report. The reading opened for this check is destroyed at the end of the
    // if, unread.
    if (!cn.AbrirLectura(sql)) {
        EXPECT_TRUE(GetParam().Nombre.find("Odbc") != std::string::npos) << "only ODBC engines read results whole";
        return;
    }
    // Block sizes smaller than, equal to and larger than the three rows, so a block that ends
    // exactly at the last row and one that is never filled are both covered.
    for (size_t porBloque : {size_t{1}, size_t{2}, size_t{3}, size_t{100}}) {
        SCOPED_TRACE(porBloque);
        auto lectura = cn.AbrirLectura(sql);
        ASSERT_TRUE(lectura);
        size_t fila = 0;
        // Siguiente loads up to porBloque rows into Filas() and returns false once nothing is
        // left.
        while (lectura->Siguiente(porBloque)) {
            const ResultadoConsulta& b = lectura->Filas();
            ASSERT_LE(b.NumFilas(), porBloque);
            ASSERT_EQ(b.Columnas.size(), todo.Columnas.size());
            for (size_t c = 0; c < todo.Columnas.size(); ++c) {
                EXPECT_EQ(b.Columnas[c].Nombre, todo.Columnas[c].Nombre);
                EXPECT_EQ(b.Columnas[c].Tipo, todo.Columnas[c].Tipo) << todo.Columnas[c].Nombre;
            }
            // fila keeps counting across blocks, so each row in a block is compared with the row
            // at the same place in the whole result.
            for (size_t f = 0; f < b.NumFilas(); ++f, ++fila)
                for (size_t c = 0; c < todo.Columnas.size(); ++c)
                    EXPECT_EQ(b.En(f, c), todo.En(fila, c)) << "row " << fila << ", " << todo.Columnas[c].Nombre;
        }
        EXPECT_EQ(fila, 3u);
        // After the end, further calls keep returning false and leave Filas() empty.
        EXPECT_FALSE(lectura->Siguiente(porBloque));
        EXPECT_EQ(lectura->Filas().NumFilas(), 0u);
    }

    // Dropped after its first row: what is written next is committed at once.
    auto otra = Otra();
    {
        // The reading goes out of scope after one row. Level 0 and the count of 2 from the other
        // connection show that the insert committed at once.
        auto lectura = cn.AbrirLectura(sql);
        ASSERT_TRUE(lectura->Siguiente(1));
    }
    EXPECT_EQ(cn.NivelTransaccion(), 0);
    cn.Execute("INSERT INTO MA_GRUPOS VALUES ('G2', 'dos')");
    EXPECT_EQ(Contar("MA_GRUPOS", otra.get()), 2);

    // A second reading ends the first; closing the connection ends any.
    auto primera = cn.AbrirLectura(sql);
    // Opening a second reading ends the first: its next Siguiente fails with ObjetoCerrado.
    // MA_GRUPOS now holds G1 and the G2 inserted above, so the second reading gets two rows.
    auto segunda = cn.AbrirLectura("SELECT Codigo FROM MA_GRUPOS ORDER BY Codigo");
    EXPECT_EQ(ERROR_DE(primera->Siguiente(10)).Numero, CodigoError::ObjetoCerrado);
    ASSERT_TRUE(segunda->Siguiente(10));
    EXPECT_EQ(segunda->Filas().NumFilas(), 2u);
    // Closing the connection ends any reading still open, and no new one can start until the
    // connection opens again.
    cn.Close();
    EXPECT_EQ(ERROR_DE(segunda->Siguiente(10)).Numero, CodigoError::ObjetoCerrado);
    EXPECT_EQ(ERROR_DE(cn.AbrirLectura(sql)).Numero, CodigoError::ObjetoCerrado);

    // A query that fails fails as Execute fails it.
    Abrir();
    const std::string mala = "SELECT Nada FROM MA_ARTICULOS";
    // Both calls must fail with the same number, whatever that number is for this engine.
    EXPECT_EQ(ERROR_DE(cn.AbrirLectura(mala)).Numero, ERROR_DE(cn.Execute(mala)).Numero);
    EXPECT_EQ(ERROR_DE(cn.AbrirLectura("SELECT Codigo FROM NO_EXISTE")).Numero, CodigoError::TablaNoEncontrada);
}

TEST_P(BaseDatosAdo, ExecuteDevuelveFilasOCuentaLasAfectadas) {
    Abrir();
    // 99 is a sentinel that each call must overwrite: -1 for a query that returns rows, and the
    // count of changed rows for a write.
    int64_t afectadas = 99;
    Recordset rs = cn.Execute("SELECT Codigo FROM MA_ARTICULOS", &afectadas);
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(afectadas, -1);
    // A statement that returns no rows gives a closed recordset. All three articles are updated,
    // so 3.
    Recordset nada = cn.Execute("UPDATE MA_ARTICULOS SET Peso = 1", &afectadas);
    EXPECT_EQ(nada.State(), adStateClosed);
    EXPECT_EQ(afectadas, 3);
    cn.Execute("DELETE FROM MA_ARTICULOS WHERE Codigo = 'zz'", &afectadas);
    // A DELETE that matches no row reports 0, not -1.
    EXPECT_EQ(afectadas, 0);
}

// A batch with several queries: the first result set from Execute (or Open),
// each later one from NextRecordset in order, an empty one included; the
// writes in between count their rows.
TEST_P(BaseDatosAdo, CadaConjuntoDeFilasDeUnLote) {
    Abrir();
    const std::string lote =
        "UPDATE MA_ARTICULOS SET Peso = 2\n"
        "SELECT COUNT(*) AS N FROM MA_ARTICULOS\n"
        "DELETE FROM MA_ARTICULOS WHERE Codigo = 'zz'\n"
        "SELECT Codigo FROM MA_ARTICULOS WHERE 1 = 0\n"
        "SELECT Codigo, Peso FROM MA_ARTICULOS ORDER BY Codigo";
    // The statements are separated by newlines only. afectadas gets 3 from the UPDATE that runs
    // before the first result set.
    int64_t afectadas = 0;
    Recordset rs = cn.Execute(lote, &afectadas);
    EXPECT_EQ(afectadas, 3);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(rs.Fields("N").Value(), Valor(int64_t{3}));
    // NextRecordset closes the recordset it is called on and returns the next result. This one is
    // empty but open, with its columns described.
    Recordset vacio = rs.NextRecordset();
    EXPECT_EQ(rs.State(), adStateClosed);
    ASSERT_EQ(vacio.State(), adStateOpen);
    EXPECT_TRUE(vacio.Eof());
    EXPECT_EQ(vacio.Fields(0L).Name(), "Codigo");
    Recordset ultimo = vacio.NextRecordset();
    ASSERT_EQ(ultimo.State(), adStateOpen);
    EXPECT_EQ(ultimo.Fields("Codigo").Value(), Valor(std::string("A1")));
    EXPECT_EQ(ultimo.GetRows().size(), 3u);
    // After the last result set, NextRecordset returns a closed recordset.
    EXPECT_EQ(ultimo.NextRecordset().State(), adStateClosed);

    Recordset abierto;
    // Recordset::Open runs a batch as Execute does and keeps the later result sets for
    // NextRecordset.
    abierto.Open("SELECT 1 AS A\nSELECT 2 AS B", cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(abierto.Fields("A").Value(), Valor(int64_t{1}));
    Recordset segundo = abierto.NextRecordset();
    ASSERT_EQ(segundo.State(), adStateOpen);
    EXPECT_EQ(segundo.Fields("B").Value(), Valor(int64_t{2}));

    // A single statement has no next result, whether or not it returned rows.
    EXPECT_EQ(cn.Execute("SELECT 1").NextRecordset().State(), adStateClosed);
    EXPECT_EQ(cn.Execute("UPDATE MA_ARTICULOS SET Peso = 3").NextRecordset().State(), adStateClosed);
}

// ---- editing ----

// As the configuration store writes a key: open the row by key, add it when
// missing, set the fields (a flag arrives as "False"), save.
void GrabarClave(Connection& cn, const std::string& clave, const std::string& valor, const std::string& aux) {
    Recordset rs;
    // The key is pasted into the SQL text as given. The doubled blank before WHERE is part of the
    // statement shape.
    rs.Open("SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = '" + clave + "'", cn, adOpenDynamic,
            adLockOptimistic);
    // A missing key adds a row; an existing one is edited in place.
    if (rs.Eof()) rs.AddNew();
    else rs.MoveFirst();
    std::string mayusculas = clave;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (auto& ch : mayusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    rs.Fields("Grupo") = std::string("DATOS");
    rs.Fields("Clave") = mayusculas;
    rs.Fields("Valor") = valor;
    // The flag arrives as the text "False" and is stored in the BIT column; the test then reads it
    // back as false.
    rs.Fields("PoliticaNegocio") = std::string("False");
    // An empty aux leaves ValorAux untouched: null on a new row, its old value on an existing one.
    if (!aux.empty()) rs.Fields("ValorAux") = aux;
    rs.Update();
    rs.Close();
}

TEST_P(BaseDatosAdo, AgregaYActualizaComoElAlmacenDeConfiguracion) {
    Abrir();
    // The first call adds GRP_TIPOS. The second finds it through the case-insensitive key and
    // updates it to D. The third finds the seeded GRP_EMPRESA through 'GRP_Empresa'.
    GrabarClave(cn, "GRP_Tipos", "IU", "");
    GrabarClave(cn, "GRP_Tipos", "D", "");
    GrabarClave(cn, "GRP_Empresa", "Empresa 3", "");  // existing row, other case
    auto otra = Otra();
    Recordset rs;
    // Read through another connection, so only committed rows count. Two rows prove that no lookup
    // added a duplicate key. ORDER BY puts GRP_EMPRESA first.
    rs.Open("SELECT * FROM TA_CONFIGURACION ORDER BY Clave", *otra, adOpenStatic, adLockReadOnly);
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Fields("Clave").Value(), Valor{std::string("GRP_EMPRESA")});
    EXPECT_EQ(rs.Fields("Valor").Value(), Valor{std::string("Empresa 3")});
    EXPECT_EQ(rs.Fields("ValorAux").Value(), Valor{std::string("aux")}) << "an untouched column keeps its value";
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("Clave").Value(), Valor{std::string("GRP_TIPOS")});
    EXPECT_EQ(rs.Fields("Valor").Value(), Valor{std::string("D")});
    EXPECT_EQ(rs.Fields("PoliticaNegocio").Value(), Valor{false});
    EXPECT_TRUE(EsNulo(rs.Fields("ValorAux").Value()));
}

TEST_P(BaseDatosAdo, CancelarYCerrarDuranteLaEdicion) {
    Abrir();
    Recordset rs;
    rs.Open("SELECT * FROM MA_ARTICULOS WHERE Codigo = 'A1'", cn, adOpenDynamic, adLockOptimistic);
    rs.Fields("Descripcion") = std::string("cambiada");
    // Assigning a field alone starts the edit, with no explicit Edit call.
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    // Close is refused while an edit is pending, and the recordset stays open.
    EXPECT_EQ(ERROR_DE(rs.Close()).Numero, CodigoError::OperacionNoPermitida);
    EXPECT_EQ(rs.State(), adStateOpen);
    rs.CancelUpdate();
    // CancelUpdate restores the value that was read, trailing blanks included.
    EXPECT_EQ(rs.Fields("Descripcion").Value(), Valor{std::string("Clavo  ")});
    rs.AddNew();
    rs.Fields("Codigo") = std::string("NUEVO");
    rs.CancelUpdate();
    // Cancelling an AddNew puts the cursor back on the row it stood on before, A1.
    EXPECT_EQ(rs.Fields("Codigo").Value(), Valor{std::string("A1")});
    rs.Close();
    // A zero count proves that neither the changed description nor the new code reached the
    // database.
    EXPECT_EQ(Contar("MA_ARTICULOS WHERE Descripcion = 'cambiada' OR Codigo = 'NUEVO'"), 0);
}

TEST_P(BaseDatosAdo, LoQueNoSePuedeEditar) {
    Abrir();
    Recordset soloLectura;
    soloLectura.Open("SELECT * FROM MA_ARTICULOS", cn, adOpenStatic, adLockReadOnly);
    // A read-only recordset refuses an assignment and AddNew with NoActualizable.
    EXPECT_EQ(ERROR_DE(soloLectura.Fields("Stock") = int64_t{1}).Numero, CodigoAdo::NoActualizable);
    EXPECT_EQ(ERROR_DE(soloLectura.AddNew()).Numero, CodigoAdo::NoActualizable);
    Recordset junta;
    junta.Open("SELECT a.Codigo, g.Descripcion FROM MA_ARTICULOS a INNER JOIN MA_GRUPOS g ON a.Grupo = g.Codigo", cn,
               adOpenDynamic, adLockOptimistic);
    // A join of two tables cannot take a new row, even with an optimistic lock.
    EXPECT_EQ(ERROR_DE(junta.AddNew()).Numero, CodigoAdo::NoActualizable);
    Recordset rs;
    rs.Open("SELECT * FROM MA_ARTICULOS", cn, adOpenDynamic, adLockOptimistic);
    // Text that is no number is refused at assignment time, before any Update.
    EXPECT_EQ(ERROR_DE(rs.Fields("Stock") = std::string("muchos")).Numero, CodigoAdo::TipoIncorrecto);
    // Text with a decimal comma goes into a money column: "7,25" is stored as 72500
    // ten-thousandths. The test expects the first row read to be A1.
    rs.Fields("Precio") = std::string("7,25");
    rs.Update();
    EXPECT_EQ(Uno("SELECT Precio FROM MA_ARTICULOS WHERE Codigo = 'A1'"), Valor{Moneda::DesdeDiezmilesimos(72500)});
}

TEST_P(BaseDatosAdo, TablaSinClaveEIdentidad) {
    Abrir();
    for (int i = 0; i < 2; ++i) {
        Recordset rs;
        // The statement shape written to the error table: lower case, TOP 1, extra blanks and the
        // hint. Each pass opens, adds and closes, which leaves two rows identical in every column.
        rs.Open("select  top 1 * from AUX_ERR  with(nolock) ", cn, adOpenDynamic, adLockOptimistic);
        rs.AddNew();
        rs.Fields("Proceso") = std::string("holdara");
        rs.Fields("Error") = int64_t{2627};
        rs.Fields("Descripcion") = std::string("igual");
        // 5000 characters into a TEXT column.
        rs.Fields("sql") = std::string(5000, 'x');
        rs.Update();
        rs.Close();
    }
    // Two identical rows: changing one changes one.
    Recordset rs;
    rs.Open("SELECT * FROM AUX_ERR", cn, adOpenDynamic, adLockOptimistic);
    // Both rows are the same, but only the one the cursor stands on changes: one 'otra' and two
    // rows in total.
    rs.Fields("Descripcion") = std::string("otra");
    rs.Update();
    EXPECT_EQ(Contar("AUX_ERR WHERE Descripcion = 'otra'"), 1);
    EXPECT_EQ(Contar("AUX_ERR"), 2);

    Recordset acceso;
    acceso.Open("SELECT * FROM Control_Acceso", cn, adOpenDynamic, adLockOptimistic);
    acceso.AddNew();
    acceso.Fields("Maquina") = std::string("PC1");
    acceso.Update();
    // After Update on a new row, the value the database generated for the AUTOINCREMENT Id shows
    // in the field. This is the first row of Control_Acceso, so it is 1.
    EXPECT_EQ(acceso.Fields("Id").Value(), Valor{int64_t{1}}) << "the key the database gave shows";
    // The same row edited again; the next query shows it was updated in place, not inserted a
    // second time.
    acceso.Fields("Usuario") = std::string("ANA");
    acceso.Update();
    EXPECT_EQ(Uno("SELECT Usuario FROM Control_Acceso WHERE Id = 1"), Valor{std::string("ANA")});
}

TEST_P(BaseDatosAdo, FilaCambiadaPorOtroYBorrado) {
    Abrir();
    Recordset rs;
    rs.Open("SELECT * FROM MA_GRUPOS", cn, adOpenDynamic, adLockOptimistic);
    auto otra = Otra();
    // Articles refer to the groups, so their references are cleared before the groups are deleted.
    otra->Execute("UPDATE MA_ARTICULOS SET Grupo = NULL");
    otra->Execute("DELETE FROM MA_GRUPOS");
    rs.Fields("Descripcion") = std::string("x");
    // The row under the cursor no longer exists in the database, so Update fails with
    // FilaNoLocalizada.
    EXPECT_EQ(ERROR_DE(rs.Update()).Numero, CodigoAdo::FilaNoLocalizada);
    // Cancelled first, since Close is refused while an edit is pending.
    rs.CancelUpdate();
    rs.Close();

    otra->Execute("INSERT INTO MA_GRUPOS VALUES ('G7', 'siete')");
    rs.Open("SELECT * FROM MA_GRUPOS", cn, adOpenDynamic, adLockOptimistic);
    // Deleting the only row empties the table and leaves the cursor at Eof.
    rs.Delete();
    EXPECT_EQ(Contar("MA_GRUPOS"), 0);
    EXPECT_TRUE(rs.Eof());
}

// The row edited or deleted is the one the cursor stands on, told by its bytes
// (never by the collation, which takes 'a' for 'A' and 'x' for 'x '); when
// no exact identity exists, or the row changed since it was read, nothing is
// touched and ADO's "row cannot be located" comes back.
TEST_P(BaseDatosAdo, LaFilaEditadaEsLaFilaLeida) {
    struct Caso {
        const char* nombre;
        const char* fuente;
        const char* fila;        // the row's Nombre, byte for byte
        const char* otro;        // run by another session after reading, or nullptr
        bool borrar;             // Delete, else N (when shown) or Nombre set to a new value
        const char* tabla;       // the table whose rows are compared afterwards
        int32_t error;           // 0, or the number Update/Delete fails with
        const char* filas;       // that table's rows afterwards, sorted by their bytes
    };
    // The expected contents before each case, in the form contenido builds: text between brackets
    // so trailing blanks show, columns joined by a vertical bar, rows sorted. The keyless table
    // holds two pairs that differ only by case or a trailing blank, and two d rows that differ
    // only in N.
    const std::string sinClave = "[A ]|1 [a]|1 [d]|1 [d]|2 [x ]|2 [x]|2";
    const std::string conClave = "[P1]|[P\xC3\xA9rez] [P2]|[P\xC3\x89REZ]";
    const Caso casos[] = {
        {"edits the upper-case twin", "SELECT * FROM T_SINCLAVE", "A ", nullptr, false, "T_SINCLAVE", 0,
         "[A ]|9 [a]|1 [d]|1 [d]|2 [x ]|2 [x]|2"},
        {"deletes the upper-case twin", "SELECT * FROM T_SINCLAVE", "A ", nullptr, true, "T_SINCLAVE", 0,
         "[a]|1 [d]|1 [d]|2 [x ]|2 [x]|2"},
        {"trailing blanks tell rows apart", "SELECT * FROM T_SINCLAVE", "x", nullptr, false, "T_SINCLAVE", 0,
         "[A ]|1 [a]|1 [d]|1 [d]|2 [x ]|2 [x]|9"},
        {"keyed table read without its key", "SELECT Nombre FROM T_CLAVE", "P\xC3\x89REZ", nullptr, false, "T_CLAVE", 0,
         "[P1]|[P\xC3\xA9rez] [P2]|[G\xC3\xB3mez]"},
        {"keyed table read without its key, deleted", "SELECT Nombre FROM T_CLAVE", "P\xC3\x89REZ", nullptr, true,
         "T_CLAVE", 0, "[P1]|[P\xC3\xA9rez]"},
        {"twins in what is shown cannot be told apart", "SELECT Nombre FROM T_SINCLAVE", "d", nullptr, false,
         "T_SINCLAVE", CodigoAdo::FilaNoLocalizada, nullptr},
        {"twins in what is shown, deleted", "SELECT Nombre FROM T_SINCLAVE", "d", nullptr, true, "T_SINCLAVE",
         CodigoAdo::FilaNoLocalizada, nullptr},
        {"changed by another session, by key", "SELECT * FROM T_CLAVE", "P\xC3\x89REZ",
         "UPDATE T_CLAVE SET Nombre = 'Otro' WHERE Codigo = 'P2'", false, "T_CLAVE", CodigoAdo::FilaNoLocalizada,
         "[P1]|[P\xC3\xA9rez] [P2]|[Otro]"},
        {"changed by another session, no key", "SELECT * FROM T_SINCLAVE", "A ",
         "UPDATE T_SINCLAVE SET N = 5 WHERE Nombre = 'A ' AND N = 1", false, "T_SINCLAVE",
         CodigoAdo::FilaNoLocalizada, nullptr},
        {"deleted by another session", "SELECT * FROM T_CLAVE", "P\xC3\x89REZ", "DELETE FROM T_CLAVE WHERE Codigo = 'P2'",
         true, "T_CLAVE", CodigoAdo::FilaNoLocalizada, "[P1]|[P\xC3\xA9rez]"},
        {"through a view of one table", "SELECT Nombre FROM V_CLAVE", "P\xC3\x89REZ", nullptr, false, "T_CLAVE", 0,
         "[P1]|[P\xC3\xA9rez] [P2]|[G\xC3\xB3mez]"},
        {"a join of two tables is not updatable", "SELECT c.Nombre, s.N FROM T_CLAVE c JOIN T_SINCLAVE s ON s.N = 1",
         "P\xC3\x89REZ", nullptr, false, "T_CLAVE", CodigoAdo::NoActualizable, nullptr},
    };
    Abrir();
    // Renders a table in one fixed order. Sorting the rows by their bytes makes the result the
    // same whatever order the engine returns them in.
    auto contenido = [&](const std::string& tabla) {
        Recordset rs = cn.Execute("SELECT * FROM " + tabla);
        std::vector<std::string> filas;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string f;
            for (long i = 0; i < rs.Fields().Count(); ++i) {
                Valor v = rs.Fields(i).Value();
                std::string t = ValorATexto(v);
                f += (i ? "|" : "") + (std::holds_alternative<std::string>(v) ? "[" + t + "]" : t);
            }
            filas.push_back(f);
        }
        std::sort(filas.begin(), filas.end());
        std::string r;
        for (const auto& f : filas) r += (r.empty() ? "" : " ") + f;
        return r;
    };
    // Created here, after the fixture's schema, on the connection under test.
    cn.Execute("CREATE TABLE T_SINCLAVE (Nombre VARCHAR(10) NULL, N INT NULL)");
    cn.Execute("CREATE TABLE T_CLAVE (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(30) NULL)");
    cn.Execute("CREATE VIEW V_CLAVE AS SELECT Codigo, Nombre FROM T_CLAVE");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from the same six and two rows, whatever the cases before it changed.
        cn.Execute("DELETE FROM T_SINCLAVE");
        cn.Execute("DELETE FROM T_CLAVE");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('a', 1)");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('A ', 1)");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('x ', 2)");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('x', 2)");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('d', 1)");
        cn.Execute("INSERT INTO T_SINCLAVE VALUES ('d', 2)");
        cn.Execute("INSERT INTO T_CLAVE VALUES ('P1', 'P\xC3\xA9rez')");
        cn.Execute("INSERT INTO T_CLAVE VALUES ('P2', 'P\xC3\x89REZ')");
        const std::string antes = contenido(c.tabla);
        // Checks that the reset worked before the case acts.
        ASSERT_EQ(antes, std::string(c.tabla) == "T_CLAVE" ? conClave : sinClave);

        Recordset rs;
        rs.Open(c.fuente, cn, adOpenDynamic, adLockOptimistic);
        while (!rs.Eof() && ValorATexto(rs.Fields("Nombre").Value()) != c.fila) rs.MoveNext();
        ASSERT_FALSE(rs.Eof());
        // The other session changes the row after it was read, on a connection dropped at once.
        if (c.otro) Otra()->Execute(c.otro);
        // Kept so that failing cases with no listed rows can prove nothing beyond the other
        // session's change happened.
        const std::string despuesDeOtro = contenido(c.tabla);
        auto paso = [&] {
            if (c.borrar) {
                rs.Delete();
            } else {
                // When the keyless table shows N, N is set to 9; otherwise Nombre is set to a new
                // text. The join case is listed under T_CLAVE, so it sets Nombre.
                if (std::string(c.tabla) == "T_SINCLAVE" && rs.Fields().Count() > 1) rs.Fields("N") = int64_t{9};
                else rs.Fields("Nombre") = std::string("G\xC3\xB3mez");
                rs.Update();
            }
        };
        if (c.error) {
            EXPECT_EQ(ERROR_DE(paso()).Numero, c.error);
            // A failed Update leaves the edit pending, and Close would refuse it; a failed Delete
            // leaves none.
            if (rs.EditMode() != adEditNone) rs.CancelUpdate();
            EXPECT_EQ(contenido(c.tabla), c.filas ? std::string(c.filas) : despuesDeOtro) << "nothing touched";
        } else {
            paso();
            EXPECT_EQ(contenido(c.tabla), c.filas);
        }
        rs.Close();
    }
}

// Money and decimals in a file written as earlier versions wrote them: doubles,
// some with a binary tail from the arithmetic that made them (0.1 + 0.2), and
// integers. Each value counts as what its column shows, and sums, averages and
// quotients of them are exact (a double sum of 512 rows drifts in the fourth
// decimal).
TEST_P(BaseDatosAdo, MonedasYDecimalesDeUnArchivoViejoSeOperanExactos) {
    // Only an SQLite file can hold doubles in money columns, so server backends skip.
    if (!GetParam().Sqlite) GTEST_SKIP() << "files with doubles in money columns exist only in SQLite";
    pruebas::CrearBaseSqlite(datos_ + "/prueba.db", R"(
CREATE TABLE TA_VIEJA (Id INT, M MONEY, D DECIMAL(18,4));
INSERT INTO TA_VIEJA VALUES (1, 0.1 + 0.2, 0.1 + 0.2), (2, 7, 7), (3, -0.0001, -0.0001),
  (4, 0.3 - 5.551115123125783e-17, 0.3 - 5.551115123125783e-17);
CREATE TABLE TA_SUMA (M MONEY, D DECIMAL(15,4));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 512)
INSERT INTO TA_SUMA SELECT 100000000.0001, 100000000.0001 FROM n;)");
    Abrir();
    const struct {
        const char* sql;
        // Each column counts as its four decimals. 0.1 + 0.2 and the value just under 0.3 both
        // read 0.3. The sum is 0.3 + 7 - 0.0001 + 0.3 = 7.5999. DISTINCT sees 0.3 once, so 7.2999.
        // -0.0001 + 0.0001 is exactly 0. The 512 rows of 100000000.0001 sum to 51200000000.0512
        // and average back to the same value.
        const char* esperado;
    } casos[] = {
        {"SELECT M FROM TA_VIEJA WHERE Id = 1", "0.3"},
        {"SELECT M FROM TA_VIEJA WHERE Id = 4", "0.3"},
        {"SELECT D / 1 FROM TA_VIEJA WHERE Id = 4", "0.3"},
        {"SELECT M / 3 FROM TA_VIEJA WHERE Id = 4", "0.1"},
        {"SELECT D * 3 FROM TA_VIEJA WHERE Id = 1", "0.9"},
        {"SELECT SUM(M) FROM TA_VIEJA", "7.5999"},
        {"SELECT SUM(DISTINCT M) FROM TA_VIEJA", "7.2999"},
        {"SELECT M + 0.0001 FROM TA_VIEJA WHERE Id = 3", "0"},
        {"SELECT SUM(M) FROM TA_SUMA", "51200000000.0512"},
        {"SELECT SUM(D) FROM TA_SUMA", "51200000000.0512"},
        {"SELECT AVG(M) FROM TA_SUMA", "100000000.0001"},
        {"SELECT AVG(D) FROM TA_SUMA", "100000000.0001"},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorATexto(Uno(c.sql)), c.esperado) << c.sql;

    // Those columns keep doubles: a value no double gives back is refused on
    // every way in, never stored rounded.
    for (const char* sql : {"INSERT INTO TA_VIEJA (Id, M) VALUES (9, 98765432109876.5432)",
                            "UPDATE TA_VIEJA SET D = 98765432109876.5432 WHERE Id = 2"})
        EXPECT_EQ(ERROR_DE(cn.Execute(sql)).Numero, CodigoError::ErrorEnComando) << sql;
    Recordset rs;
    // The same refusal on the recordset path; it comes at Update, and CancelUpdate then clears the
    // pending edit.
    rs.Open("SELECT Id, M FROM TA_VIEJA WHERE Id = 2", cn, adOpenKeyset, adLockOptimistic);
    rs.Fields("M") = std::string("98765432109876.5432");
    EXPECT_EQ(ERROR_DE(rs.Update()).Numero, CodigoError::ErrorEnComando);
    rs.CancelUpdate();
    rs.Close();
    // AND binds tighter than OR. A count of 0 means no row 9 exists, and row 2 still holds 7 in
    // both columns.
    EXPECT_EQ(ValorATexto(Uno("SELECT COUNT(*) FROM TA_VIEJA WHERE Id = 9 OR M <> 7 AND Id = 2 OR D <> 7 AND Id = 2")), "0");
}

// Money and decimals keep every digit on every path: a literal stored and read
// back, a value written through a recordset, a value beyond money's range.
TEST_P(BaseDatosAdo, NumerosExactosDeExtremoAExtremo) {
    struct Caso {
        const char* columna;
        const char* literal;  // as written in the statement and as read back
    };
    // The money cases include both ends of its range as a signed 64-bit count of ten-thousandths.
    // SMALLMONEY has its own two ends. NUMERIC(38,4) is given all 38 digits.
    const Caso casos[] = {
        {"M", "922337203685477.5807"},
        {"M", "-922337203685477.5808"},
        {"M", "98765432109876.5432"},
        {"M", "12.3456"},
        {"M", "-0.0001"},
        {"SM", "214748.3647"},
        {"SM", "-214748.3648"},
        {"D", "98765432109876.5432"},
        {"N", "1234567890123456789012345678901234.5678"},
        {"N", "0.1"},
    };
    Abrir();
    cn.Execute("CREATE TABLE T_NUM (Id INT NOT NULL PRIMARY KEY, M MONEY NULL, SM SMALLMONEY NULL, "
               "D DECIMAL(18,4) NULL, N NUMERIC(38,4) NULL)");
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.columna) + " " + c.literal);
        ++id;
        // The literal goes into the statement as text, so the exact digits reach the engine.
        const std::string insertar = "INSERT INTO T_NUM (Id, " + std::string(c.columna) + ") VALUES (" +
                                     std::to_string(id) + ", " + c.literal + ")";
        cn.Execute(insertar);
        Valor v = Uno("SELECT " + std::string(c.columna) + " FROM T_NUM WHERE Id = " + std::to_string(id));
        EXPECT_EQ(ValorATexto(v), c.literal);
        // Money and smallmoney columns, picked by their first letter, must come back as Moneda,
        // not as a double.
        if (c.columna[0] == 'M' || c.columna[0] == 'S') EXPECT_TRUE(std::holds_alternative<Moneda>(v));

        // The same value written through a recordset and read back.
        Recordset rs;
        rs.Open("SELECT * FROM T_NUM WHERE Id = " + std::to_string(id), cn, adOpenDynamic, adLockOptimistic);
        // The value read is written back as it came, and the key is changed to id + 100 in the
        // same Update. Afterwards the rows sit at 101 and up.
        rs.Fields(c.columna) = v;
        rs.Fields("Id") = int64_t{id + 100};
        rs.Update();
        rs.Close();
        EXPECT_EQ(ValorATexto(Uno("SELECT " + std::string(c.columna) + " FROM T_NUM WHERE Id = " +
                                  std::to_string(id + 100))),
                  c.literal);
    }
    {
        // SUM and AVG of money are money (SQL Server), computed without a double.
        EXPECT_EQ(ValorATexto(Uno("SELECT SUM(M) FROM T_NUM WHERE Id IN (101, 102)")), "-0.0001");
        // 98765432109876.5432 + 12.3456 - 0.0001 = 98765432109888.8887.
        EXPECT_EQ(ValorATexto(Uno("SELECT SUM(M) FROM T_NUM WHERE Id IN (103, 104, 105)")), "98765432109888.8887");
        // (98765432109876.5432 + 12.3456) / 2 = 49382716054944.4444, exact to the last digit.
        EXPECT_EQ(ValorATexto(Uno("SELECT AVG(M) FROM T_NUM WHERE Id IN (103, 104)")), "49382716054944.4444");
        EXPECT_EQ(ValorATexto(Uno("SELECT M * 2 FROM T_NUM WHERE Id = 103")), "197530864219753.0864");
        // Only row 103 holds this value in M; row 108 holds it in D.
        EXPECT_EQ(ValorATexto(Uno("SELECT COUNT(*) FROM T_NUM WHERE M = 98765432109876.5432")), "1");
        // Rows 101 (money's top) and 103 are above it, so 2.
        EXPECT_EQ(ValorATexto(Uno("SELECT COUNT(*) FROM T_NUM WHERE M > 98765432109876.5431")), "2");
    }
    // Money through a recordset: every digit of the range, and beyond it an
    // overflow, never a wrapped value.
    Recordset rs;
    rs.Open("SELECT * FROM T_NUM", cn, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    rs.Fields("Id") = int64_t{1000};
    // One step past each end of the range, a double of 1e16 and an integer above the top are all
    // refused at assignment time, not wrapped.
    EXPECT_EQ(ERROR_DE(rs.Fields("M") = std::string("922337203685477.5808")).Numero, CodigoError::ErrorEnComando);
    EXPECT_EQ(ERROR_DE(rs.Fields("M") = std::string("-922337203685477.5809")).Numero, CodigoError::ErrorEnComando);
    EXPECT_EQ(ERROR_DE(rs.Fields("M") = 1e16).Numero, CodigoError::ErrorEnComando);
    EXPECT_EQ(ERROR_DE(rs.Fields("M") = int64_t{922337203685478}).Numero, CodigoError::ErrorEnComando);
    // A valid value then goes through on the same pending row.
    rs.Fields("M") = std::string("98765432109876.5432");
    rs.Update();
    EXPECT_EQ(ValorATexto(Uno("SELECT M FROM T_NUM WHERE Id = 1000")), "98765432109876.5432");
    rs.Close();
}

// ---- scripts and transactions ----

TEST_P(BaseDatosAdo, GuionEnUnaTransaccionConfirmado) {
    Abrir();
    // As the access log runs its statements: lines after CR, no semicolons.
    cn.Execute("BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC1','ANA')"
               "\rINSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC2','LUIS')\r");
    // Opened before the COMMIT, so its count of 2 can only come from the commit.
    auto otra = Otra();
    cn.Execute("COMMIT TRANSACTION");
    EXPECT_EQ(Contar("Control_Acceso", otra.get()), 2);
}

TEST_P(BaseDatosAdo, GuionFallidoSeDeshaceConSuRollback) {
    Abrir();
    ErrorRegistro e = ERROR_DE(cn.Execute("BEGIN TRANSACTION \r\r\rINSERT INTO MA_GRUPOS VALUES ('G2', 'dos')"
                                          "\rINSERT INTO TA_CONFIGURACION (Clave) VALUES ('grp_empresa')\r"));
    EXPECT_EQ(e.Numero, CodigoError::IntegridadViolada);
    ASSERT_GE(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors().Item(0).NativeError, CodigoNativo::ClaveDuplicada);
    // The transaction opened in the script is still open after the failure; rolling it back also
    // drops the G2 insert, leaving one group.
    cn.Execute("ROLLBACK TRANSACTION");  // what the script runner sends next
    EXPECT_EQ(Contar("MA_GRUPOS"), 1);

    // As SQL Server runs it: the duplicate ends only its own statement, the
    // batch goes on and its COMMIT keeps the first insert; nothing stays pending.
    ERROR_DE(cn.Execute("BEGIN TRANSACTION\nINSERT INTO MA_GRUPOS VALUES ('G2', 'dos')\n"
                        "INSERT INTO MA_GRUPOS VALUES ('g1', 'otra vez')\nCOMMIT TRANSACTION"));
    // Were a transaction still open, this insert would stay uncommitted and the other connection
    // would count fewer than 3.
    cn.Execute("INSERT INTO MA_GRUPOS VALUES ('G3', 'tres')");
    auto otra = Otra();
    EXPECT_EQ(Contar("MA_GRUPOS", otra.get()), 3);
    EXPECT_EQ(Contar("MA_GRUPOS WHERE Codigo = 'G2'", otra.get()), 1);
}

TEST_P(BaseDatosAdo, TransaccionesDeLaConexion) {
    Abrir();
    auto otra = Otra();
    // BeginTrans returns the new nesting level.
    EXPECT_EQ(cn.BeginTrans(), 1);
    cn.Execute("INSERT INTO MA_GRUPOS VALUES ('G2', 'dos')");
    EXPECT_EQ(cn.BeginTrans(), 2);
    // Committing the inner level only lowers the level. The rollback at level 1 then undoes the
    // insert, and one group remains.
    cn.CommitTrans();  // inner level: nothing committed yet
    cn.RollbackTrans();
    EXPECT_EQ(Contar("MA_GRUPOS"), 1);
    cn.BeginTrans();
    cn.Execute("INSERT INTO MA_GRUPOS VALUES ('G2', 'dos')");
    cn.CommitTrans();
    EXPECT_EQ(Contar("MA_GRUPOS", otra.get()), 2);
    // With no transaction open, CommitTrans fails with SinTransaccion and the SQL COMMIT fails
    // with ErrorEnComando.
    EXPECT_EQ(ERROR_DE(cn.CommitTrans()).Numero, CodigoAdo::SinTransaccion);
    EXPECT_EQ(ERROR_DE(cn.Execute("COMMIT TRANSACTION")).Numero, CodigoError::ErrorEnComando);
}

// ---- errors ----

TEST_P(BaseDatosAdo, ErroresConNumerosDeSqlServer) {
    Abrir();
    struct Caso {
        const char* sql;
        int32_t numero;
        int32_t nativo;
        bool longitud;  // needs the statement-level length check
    };
    // The cases are: both key forms of A1 ('a1 ' matches through case and trailing blank), a
    // repeated Codigo2, a missing group, a stock below the CHECK, groups still referenced, one
    // character over 15 and over 30, a missing table and a misspelt keyword.
    const Caso casos[] = {
        {"INSERT INTO MA_ARTICULOS (Codigo) VALUES ('A1')", CodigoError::IntegridadViolada, 2627, false},
        {"INSERT INTO MA_ARTICULOS (Codigo) VALUES ('a1 ')", CodigoError::IntegridadViolada, 2627, false},
        {"INSERT INTO MA_ARTICULOS (Codigo, Codigo2) VALUES ('B1', 'X1')", CodigoError::IntegridadViolada, 2627, false},
        {"INSERT INTO MA_ARTICULOS (Codigo, Grupo) VALUES ('B1', 'NADA')", CodigoError::IntegridadViolada, 547, false},
        {"UPDATE MA_ARTICULOS SET Stock = -1 WHERE Codigo = 'A1'", CodigoError::IntegridadViolada, 547, false},
        {"DELETE FROM MA_GRUPOS", CodigoError::IntegridadViolada, 547, false},
        {"INSERT INTO MA_ARTICULOS (Codigo) VALUES ('ABCDEFGHIJKLMNOP')", CodigoAdo::DatosTruncados, 8152, true},
        {"UPDATE MA_GRUPOS SET Descripcion = '1234567890123456789012345678901'", CodigoAdo::DatosTruncados, 8152, true},
        {"SELECT * FROM NO_EXISTE", CodigoError::TablaNoEncontrada, 208, false},
        {"SELEC * FROM MA_ARTICULOS", CodigoError::ErrorEnComando, 102, false},
    };
    for (const auto& c : casos) {
        // The length cases need a backend that checks declared lengths in statements; others skip
        // them.
        if (c.longitud && !GetParam().LongitudEnSentencias) continue;
        SCOPED_TRACE(c.sql);
        ErrorRegistro e = ERROR_DE(cn.Execute(c.sql));
        EXPECT_EQ(e.Numero, c.numero);
        ASSERT_GE(cn.Errors().Count(), 1);
        // The first entry in the error list carries the same number as the exception, plus the
        // native number, a description and an SQLState.
        const Error& primero = cn.Errors().Item(0);
        EXPECT_EQ(primero.Number, c.numero);
        EXPECT_EQ(primero.NativeError, c.nativo);
        EXPECT_FALSE(primero.Description.empty());
        EXPECT_FALSE(primero.SQLState.empty());
    }
    // The test expects no entry at index 5 after the last case.
    EXPECT_EQ(ERROR_DE(cn.Errors().Item(5)).Numero, CodigoError::ElementoNoEncontrado);
    cn.Errors().Clear();
    EXPECT_EQ(cn.Errors().Count(), 0);
    // Trailing blanks beyond the length are dropped, as SQL Server does.
    if (GetParam().LongitudEnSentencias) cn.Execute("UPDATE MA_GRUPOS SET Descripcion = 'corto                                 '");
    // Three articles prove that no insert in the cases landed.
    EXPECT_EQ(Contar("MA_ARTICULOS"), 3);
}

TEST_P(BaseDatosAdo, LongitudDeclaradaAlGrabarUnaFila) {
    Abrir();
    Recordset rs;
    rs.Open("SELECT * FROM MA_ARTICULOS WHERE 1 = 0", cn, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    rs.Fields("Codigo") = std::string("ABCDEFGHIJKLMNOP");  // 16 for 15
    // The recordset path checks the declared length too, with the same truncation number and
    // native code.
    EXPECT_EQ(ERROR_DE(rs.Update()).Numero, CodigoAdo::DatosTruncados);
    EXPECT_EQ(cn.Errors().Item(0).NativeError, CodigoNativo::Truncado);
    // The same pending new row is reused after the failed Update. The length is counted in
    // characters, not bytes, and the trailing blanks are dropped, so it fits.
    rs.Fields("Codigo") = std::string("\xC3\x91") + std::string(14, 'x') + "      ";  // 15 characters, 16 bytes, blanks
    rs.Update();
    EXPECT_EQ(Contar("MA_ARTICULOS"), 4);
    // LEN of 15 shows the row was stored with its blanks dropped.
    EXPECT_EQ(Uno("SELECT LEN(Codigo) FROM MA_ARTICULOS WHERE Codigo LIKE '\xC3\xB1%'"), Valor{int64_t{15}});
}

TEST_P(BaseDatosAdo, ConexionPerdida) {
    Abrir();
    // Puts the connection into a simulated lost state for the calls that follow.
    cn.SimularPerdidaConexion(3);
    ErrorRegistro e = ERROR_DE(cn.Execute("SELECT 1"));
    EXPECT_EQ(e.Numero, CodigoError::FalloNoEspecificado);
    ASSERT_EQ(cn.Errors().Count(), 1);
    // A lost connection reports SQLState 08S01 and a single entry in the error list.
    EXPECT_EQ(cn.Errors().Item(0).SQLState, "08S01");
    Recordset rs;
    EXPECT_EQ(ERROR_DE(rs.Open("SELECT 1", cn)).Numero, CodigoError::FalloNoEspecificado);
    // The failure does not close the connection; reconnecting is left to the caller.
    EXPECT_EQ(cn.State(), adStateOpen);
    // Reconnecting as the lost-connection loop does: close, open, open again.
    cn.Close();
    // The test expects the first reopen after Close to fail and the next to succeed, with the
    // articles still readable.
    EXPECT_EQ(ERROR_DE(cn.Open()).Numero, CodigoError::FalloNoEspecificado);
    EXPECT_GE(cn.Errors().Count(), 1);
    cn.Open();
    EXPECT_EQ(Contar("MA_ARTICULOS"), 3);
}

// ---- catalogue ----

TEST_P(BaseDatosAdo, CatalogoDeTablas) {
    Abrir();
    Recordset rs = cn.OpenSchema(adSchemaTables);
    std::vector<std::pair<std::string, std::string>> vistas;
    // Each catalogue row gives a name and a type, TABLE or VIEW.
    for (; !rs.Eof(); rs.MoveNext())
        vistas.emplace_back(ValorATexto(rs.Fields("TABLE_NAME").Value()), ValorATexto(rs.Fields("TABLE_TYPE").Value()));
    EXPECT_NE(std::find(vistas.begin(), vistas.end(), std::make_pair(std::string("TA_CONFIGURACION"), std::string("TABLE"))),
              vistas.end());
    EXPECT_NE(std::find(vistas.begin(), vistas.end(), std::make_pair(std::string("V_MA_ARTICULOS"), std::string("VIEW"))),
              vistas.end());
    // The restriction list is positional: the third entry filters by table name, here given in
    // lower case.
    Recordset una = cn.OpenSchema(adSchemaTables, {Vacio{}, Vacio{}, std::string("ta_configuracion")});
    EXPECT_EQ(una.RecordCount(), 1);
    // The fourth entry filters by type, and the schema has exactly one view.
    Recordset soloVistas = cn.OpenSchema(adSchemaTables, {Vacio{}, Vacio{}, Vacio{}, std::string("VIEW")});
    EXPECT_EQ(soloVistas.RecordCount(), 1);
    // A schema the layer does not list fails with NoActualizable.
    EXPECT_EQ(ERROR_DE(cn.OpenSchema(27)).Numero, CodigoAdo::NoActualizable);
}

TEST_P(BaseDatosAdo, CatalogoDeColumnas) {
    Abrir();
    // The catalogue and table restrictions are given in lower case and still match.
    Recordset rs = cn.OpenSchema(adSchemaColumns, {std::string("prueba"), Vacio{}, std::string("ma_articulos"), Vacio{}});
    struct Columna {
        const char* nombre;
        int64_t tipo;
        Valor largo;
        bool nulos;
    };
    // Text columns are reported as adChar with their declared length, though a recordset reports
    // them as adVarChar. Other types have a null length. Only Codigo is not nullable.
    const Columna esperadas[] = {
        {"Codigo", adChar, int64_t{15}, false},  {"Descripcion", adChar, int64_t{40}, true},
        {"Grupo", adChar, int64_t{10}, true},    {"Precio", adCurrency, Nulo{}, true},
        {"Alta", adDBTimeStamp, Nulo{}, true},   {"Stock", adInteger, Nulo{}, true},
        {"Activo", adBoolean, Nulo{}, true},     {"Peso", adDouble, Nulo{}, true},
        {"Codigo2", adChar, int64_t{15}, true},
    };
    ASSERT_EQ(rs.RecordCount(), 9);
    int64_t posicion = 1;
    for (const auto& c : esperadas) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(rs.Fields("COLUMN_NAME").Value(), Valor{std::string(c.nombre)});
        EXPECT_EQ(rs.Fields("DATA_TYPE").Value(), Valor{c.tipo});
        EXPECT_EQ(rs.Fields("CHARACTER_MAXIMUM_LENGTH").Value(), c.largo);
        EXPECT_EQ(rs.Fields("IS_NULLABLE").Value(), Valor{c.nulos});
        EXPECT_EQ(rs.Fields("ORDINAL_POSITION").Value(), Valor{posicion++});
        // The name's length, 12, is checked rather than its text, so the letter case the engine
        // keeps does not matter.
        EXPECT_EQ(ValorATexto(rs.Fields("TABLE_NAME").Value()).size(), 12u);
        rs.MoveNext();
    }
    Recordset ninguna = cn.OpenSchema(adSchemaColumns, {Vacio{}, Vacio{}, std::string("NO_EXISTE"), Vacio{}});
    // An unknown table gives an empty rowset, at BOF and Eof together.
    EXPECT_TRUE(ninguna.BOF() && ninguna.Eof());
}

// The primary key's columns in key order (not the table's), the table named
// in any letter case; none for a table without a key or a missing one.
TEST_P(BaseDatosAdo, CatalogoDeClavesPrimarias) {
    Abrir();
    // The columns are declared B then A, while the key is (A, B), so the key's order differs from
    // the table's.
    cn.Execute("CREATE TABLE CLAVES2 (B int NOT NULL, A varchar(5) NOT NULL, C int NULL, "
               "CONSTRAINT PK_CLAVES2 PRIMARY KEY (A, B))");
    cn.Execute("CREATE TABLE SIN_CLAVE (A int NULL)");
    auto clave = [&](const std::string& tabla) {
        std::vector<std::string> r;
        Recordset rs = cn.OpenSchema(adSchemaPrimaryKeys, {Vacio{}, Vacio{}, tabla});
        for (int64_t orden = 1; !rs.Eof(); rs.MoveNext(), ++orden) {
            EXPECT_EQ(rs.Fields("ORDINAL").Value(), Valor{orden});
            // Names are compared ignoring case and upper-cased before comparing, since engines
            // keep different cases.
            EXPECT_TRUE(Utilidades::IgualesSinMayusculas(ValorATexto(rs.Fields("TABLE_NAME").Value()), tabla));
            r.push_back(Utilidades::Mayusculas(ValorATexto(rs.Fields("COLUMN_NAME").Value())));
        }
        return r;
    };
    EXPECT_EQ(clave("claves2"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(clave("SIN_CLAVE"), std::vector<std::string>{});
    EXPECT_EQ(clave("NO_EXISTE"), std::vector<std::string>{});
}

// The indexes of a table, a row per column in index order, unique ones after
// the rest; the index and the table named in any letter case. (The primary
// key's own index is left out of the check: the SQLite engines keep an integer
// key in the row id, with no index.)
TEST_P(BaseDatosAdo, CatalogoDeIndices) {
    Abrir();
    cn.Execute("CREATE TABLE INDICES1 (A int NOT NULL PRIMARY KEY, B varchar(5) NOT NULL, C int NULL, D int NOT NULL)");
    cn.Execute("CREATE UNIQUE INDEX UX_B_D ON INDICES1 (B, D DESC)");
    cn.Execute("CREATE INDEX IX_C ON INDICES1 (C)");
    cn.Execute("CREATE TABLE INDICES2 (E int NOT NULL, CONSTRAINT UQ_E UNIQUE (E))");
    auto indices = [&](const Valor& indice, const std::string& tabla) {
        std::vector<std::string> r;
        Recordset rs = cn.OpenSchema(adSchemaIndexes, {Vacio{}, Vacio{}, indice, Vacio{}, tabla});
        for (; !rs.Eof(); rs.MoveNext()) {
            // Rows of the primary key's own index are skipped; the comment above the test gives
            // why.
            if (rs.Fields("PRIMARY_KEY").Value() == Valor{true}) continue;
            EXPECT_TRUE(Utilidades::IgualesSinMayusculas(ValorATexto(rs.Fields("TABLE_NAME").Value()), tabla));
            // The index from the unique constraint is shown as "-", since each engine names it its
            // own way.
            const std::string nombre = tabla == "indices2" ? std::string("-")
                                                           : Utilidades::Mayusculas(ValorATexto(rs.Fields("INDEX_NAME").Value()));
            r.push_back(nombre + " " + ValorATexto(rs.Fields("UNIQUE").Value()) + " " +
                        ValorATexto(rs.Fields("ORDINAL_POSITION").Value()) + " " +
                        Utilidades::Mayusculas(ValorATexto(rs.Fields("COLUMN_NAME").Value())) + " " +
                        ValorATexto(rs.Fields("COLLATION").Value()));
        }
        return r;
    };
    // Booleans are expected in whatever text ValorATexto gives them, so the check holds on every
    // engine.
    const std::string verdad = ValorATexto(Valor{true}), falso = ValorATexto(Valor{false});
    // The non-unique IX_C comes before the unique one. The DESC column D reports 2 in COLLATION
    // where ascending columns report 1.
    EXPECT_EQ(indices(Vacio{}, "indices1"),
              (std::vector<std::string>{"IX_C " + falso + " 1 C 1", "UX_B_D " + verdad + " 1 B 1",
                                        "UX_B_D " + verdad + " 2 D 2"}));
    // The third restriction picks one index by name, given in lower case.
    EXPECT_EQ(indices(std::string("ux_b_d"), "INDICES1"),
              (std::vector<std::string>{"UX_B_D " + verdad + " 1 B 1", "UX_B_D " + verdad + " 2 D 2"}));
    // A unique constraint's index (named by each engine its own way).
    EXPECT_EQ(indices(Vacio{}, "indices2"), std::vector<std::string>{"- " + verdad + " 1 E 1"});
    EXPECT_EQ(indices(Vacio{}, "NO_EXISTE"), std::vector<std::string>{});
}

// ---- text keys as on SQL Server ----

TEST_P(BaseDatosAdo, ClavesDeTextoComoEnSqlServer) {
    Abrir();
    struct Caso {
        const char* sql;
        int64_t filas;
    };
    // On HOLDARA_CI columns, case and trailing blanks are ignored in comparisons. The NOCASE
    // column and the uncollated one follow the same rule. So does the concatenation, 'abcx'
    // against 'ABCX'. Accents are not ignored: 'arbol' does not find 'Árbol'. 'CLAVO' finds 'Clavo
    // ' despite its blanks. > 'a2' finds only a3, since A2 equals a2.
    const Caso casos[] = {
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'GRP_Empresa'", 1},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'grp_empresa   '", 1},
        {"SELECT COUNT(*) FROM TA_TAREAS WHERE (TA_TAREAS.USUARIO = 'ANA ')", 1},
        {"SELECT COUNT(*) FROM OTRA_HERRAMIENTA WHERE Clave = 'ABC '", 1},  // NOCASE of another tool
        {"SELECT COUNT(*) FROM OTRA_HERRAMIENTA WHERE Nombre = 'X  '", 1},   // no collation at all
        {"SELECT COUNT(*) FROM OTRA_HERRAMIENTA WHERE RTRIM(Clave) + Nombre = 'ABCX'", 1},
        {"SELECT COUNT(*) FROM MA_GRUPOS WHERE Descripcion = 'GRUPO UNO'", 1},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Descripcion = '\xC3\xA1rbol'", 1},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Descripcion = 'arbol'", 0},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Descripcion = 'CLAVO'", 1},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Descripcion LIKE 'clavo%'", 1},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Codigo IN ('a1 ', 'A3')", 2},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Codigo > 'a2'", 1},
    };
    for (const auto& c : casos) EXPECT_EQ(Uno(c.sql), Valor{c.filas}) << c.sql;
    Recordset rs = cn.Execute("SELECT Codigo FROM MA_ARTICULOS ORDER BY Codigo DESC");
    std::string orden;
    for (; !rs.Eof(); rs.MoveNext()) orden += ValorATexto(rs.Fields(0L).Value()) + " ";
    // The descending order ignores case, so a3 comes before A2 and A1.
    EXPECT_EQ(orden, "a3 A2 A1 ");
    // A column of a file made with HOLDARA_CI (code-point order) still sorts as
    // SQL Server does: an accented capital next to its letter.
    rs = cn.Execute("SELECT Descripcion FROM MA_ARTICULOS ORDER BY Descripcion");
    orden.clear();
    for (; !rs.Eof(); rs.MoveNext()) orden += ValorATexto(rs.Fields(0L).Value()) + "|";
    // 'Árbol' sorts first, next to A, ahead of Clavo and tornillo, and MIN picks it too.
    EXPECT_EQ(orden, "\xC3\x81rbol|Clavo  |tornillo|");
    EXPECT_EQ(Uno("SELECT MIN(Descripcion) FROM MA_ARTICULOS"), Valor{std::string("\xC3\x81rbol")});
}

// ---- every rewritten statement shape, run ----

TEST_P(BaseDatosAdo, FormasDeSentenciaReescritasSeEjecutan) {
    // Only SQLite engines take the #m/d/yyyy# date literals used below.
    if (!GetParam().Sqlite) GTEST_SKIP() << "the suite's #m/d/yyyy# dates: a server refuses them, as SQL Server does";
    Abrir();
    // The dbo prefix and the named DEFAULT constraint must be accepted. The test later expects two
    // groups with Activo = 0, so the existing G1 gets the default as well.
    cn.Execute("ALTER TABLE dbo.MA_GRUPOS ADD Activo Bit Null CONSTRAINT DF_MA_GRUPOS_Activo DEFAULT (0)");
    // The batch combines an N'' literal, an UPDATE spread over three lines whose 'g2' finds G2,
    // bracketed names and a date literal that gives a3 the same moment as A2.
    cn.Execute("INSERT INTO MA_GRUPOS (Codigo, Descripcion) VALUES (N'G2', 'dos')\n"
               "UPDATE MA_GRUPOS\nSET Descripcion = 'Dos'\nWHERE Codigo = 'g2'\n"
               "UPDATE [dbo].[MA_ARTICULOS] SET Alta = #02/01/2024 10:30:00 AM# WHERE Codigo = 'a3'");
    struct Caso {
        const char* sql;
        const char* valor;
    };
    // LEN ignores trailing blanks ('Clavo  ' gives 5). SUBSTRING and CHARINDEX count from 1. All
    // three dates fall in the range; A2 and a3 share the exact moment, so 2. Style 103 gives
    // day/month/year. + joins texts.
    const Caso casos[] = {
        {"SELECT TOP 1 Codigo FROM dbo.MA_ARTICULOS with(nolock) ORDER BY Codigo DESC", "a3"},
        {"SELECT [Descripcion] FROM [dbo].[MA_ARTICULOS] WITH (NOLOCK) WHERE Codigo = N'a2'", "\xC3\x81rbol"},
        {"SELECT LEN(Descripcion) FROM MA_ARTICULOS WHERE Codigo = 'A1'", "5"},
        {"SELECT ISNULL(Grupo, 'ninguno') FROM MA_ARTICULOS WHERE Codigo = 'a3'", "ninguno"},
        {"SELECT SUBSTRING(Descripcion, 2, 3) FROM MA_ARTICULOS WHERE Codigo = 'a3'", "orn"},
        {"SELECT CHARINDEX('r', Descripcion) FROM MA_ARTICULOS WHERE Codigo = 'a3'", "3"},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Alta >= #01/31/2024# AND Alta < #02/02/2024#", "3"},
        {"SELECT COUNT(*) FROM (SELECT TOP 100 PERCENT * FROM MA_ARTICULOS ORDER BY Codigo) x", "3"},
        {"SELECT COUNT(*) FROM MA_GRUPOS WHERE Activo = 0", "2"},
        {"SELECT Descripcion FROM MA_GRUPOS WHERE Codigo = 'G2'", "Dos"},
        {"SELECT COUNT(*) FROM MA_ARTICULOS WHERE Alta = #02/01/2024 10:30:00 AM#", "2"},
        {"SELECT CONVERT(NVARCHAR, Alta, 103) FROM MA_ARTICULOS WHERE Codigo = 'A1'", "31/01/2024"},
        {"SELECT CONVERT(INT, '42') + 1", "43"},
        {"SELECT 'Art: ' + Codigo + '.' FROM MA_ARTICULOS WHERE Codigo = 'A2'", "Art: A2."},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorATexto(Uno(c.sql)), c.valor) << c.sql;
}

// ---- cancelling a running statement ----

// A statement that runs for minutes, cancelled from another thread, fails
// with SQL Server's cancel error soon after, and what it was writing is not
// there; the connection goes on working. The cancel is repeated until the
// statement ends, as the waiting window does: one sent before the engine
// began would find nothing to stop.
TEST_P(BaseDatosAdo, CancelDetieneLaSentenciaSinDejarNadaEscrito) {
    // A separate file holds the schema plus 2000 numbers, so the triple cross join below has
    // billions of combinations to work through.
    pruebas::CrearBaseSqlite(datos_ + "/larga.db",
                             std::string(kEsquema) +
                                 "CREATE TABLE NUMEROS (N INT NOT NULL);"
                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                 "INSERT INTO NUMEROS SELECT x FROM c;");
    // Opened directly with the other base's string, not with Abrir.
    cn.Open(Cadena("larga"));
    const std::string sentencias[] = {
        "SELECT COUNT(*) FROM NUMEROS a, NUMEROS b, NUMEROS c WHERE a.N + b.N = c.N",
        "INSERT INTO TA_TAREAS (USUARIO, TAREA) SELECT 'x', 'y' FROM NUMEROS a, NUMEROS b, NUMEROS c",
    };
    for (const std::string& sql : sentencias) {
        SCOPED_TRACE(sql);
        // The worker sets error before terminada. join makes the write visible here before error
        // is read.
        std::atomic<bool> terminada{false};
        std::optional<ErrorRegistro> error;
        std::thread trabajo([&] {
            try {
                cn.Execute(sql);
            } catch (const ErrorEjecucion& e) {
                error = e.Registro;
            }
            terminada = true;
        });
        // The cancel loop starts after a pause and repeats every 20 ms for up to 30 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!terminada && std::chrono::steady_clock::now() < limite) {
            cn.Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!terminada) {
            ADD_FAILURE() << "the statement was not cancelled";
            trabajo.detach();  // the process ends with the failure reported
            return;
        }
        trabajo.join();
        ASSERT_TRUE(error.has_value()) << "the statement ended without an error";
        // A cancelled statement fails with the layer's cancel number and text, and SQLState HY008.
        EXPECT_EQ(error->Numero, CodigoAdo::Cancelada) << error->Descripcion;
        EXPECT_EQ(error->Descripcion, CodigoAdo::TextoCancelada);
        ASSERT_GT(cn.Errors().Count(), 0);
        EXPECT_EQ(cn.Errors().Item(0).SQLState, "HY008");
        // TA_TAREAS still holds only its seeded row, so the cancelled INSERT wrote nothing.
        EXPECT_EQ(Contar("TA_TAREAS"), 1);
    }
    // Idle, a cancel does nothing: the next statement runs.
    cn.Cancel();
    EXPECT_EQ(Contar("NUMEROS"), 2000);
}

// One instance of each test per connection form, with the test name taken from the form's Nombre.
INSTANTIATE_TEST_SUITE_P(Formas, BaseDatosAdo, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
// PostgreSQL through psqlODBC, which MotorPostgreSQL=ODBC keeps available.
INSTANTIATE_TEST_SUITE_P(PsqlOdbc, BaseDatosAdo, ::testing::Values(pruebas::FormaPostgresOdbc()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
