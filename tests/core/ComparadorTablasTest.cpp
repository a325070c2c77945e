// Comparing a company's tables with its target's: rows matched by key as SQL
// Server compares it, values compared as SQL Server would, tables without a
// common key or with other columns compared as multisets, read in pages of
// any size with the same answer; the script that brings the target in step,
// run on the target through the layer, leaves no difference of its kinds. One
// body on every backend, and from the embedded engine to PostgreSQL.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/CsvPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "comparar/ComandoComparar.h"
#include "comparar/ComparadorTablas.h"
#include "comparar/EscritorComparacion.h"
#include "comparar/EscritorScriptSql.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/OpcionesConexion.h"
#include "startup/ComandoSql.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::FormaDeConexion;
using holdara::pruebas::FormasDeConexion;

namespace {

// ---- values, literals and names, without a database ----

TEST(ComparadorTablas, ValoresComoLosComparaSqlServer) {
    // Builds a FechaHora with minutes and seconds at zero and the hour defaulting to 0, so cases
    // that differ only by day or hour fit on one line.
    auto fecha = [](int a, int m, int d, int h = 0) {
        FechaHora f;
        f.Anio = a, f.Mes = m, f.Dia = d, f.Hora = h, f.Minuto = 0, f.Segundo = 0;
        return f;
    };
    // Each case is checked three ways: a loose comparison, an exact one (third argument true), and
    // the sign of the ordering. For example, "mayusculas" is equal when loose, unequal when exact,
    // and sorts as 0.
    struct Caso {
        const char* nombre;
        Valor a, b;
        bool iguales, igualesExactos;
        int orden;  // sign of CompararOrden(a, b)
    } casos[] = {
        {"mayusculas", std::string("Ana"), std::string("ANA"), true, false, 0},
        {"blancosFinales", std::string("Ana"), std::string("Ana  "), true, false, 0},
        {"acentos", std::string("Ana"), std::string("Aná"), false, false, -1},
        {"enieDespuesDeN", std::string("ñandú"), std::string("nz"), false, false, 1},
        {"acentoJuntoASuLetra", std::string("ábaco"), std::string("b"), false, false, -1},
        {"monedaUltimoDigito", Moneda::DesdeDiezmilesimos(100001), Moneda::DesdeDiezmilesimos(100002), false, false, -1},
        {"monedaYEntero", Moneda::DesdeEntero(10), int64_t{10}, true, true, 0},
        {"decimalEnTextoYMoneda", std::string("10.000100"), Moneda::DesdeDiezmilesimos(100001), true, true, 0},
        {"dobleNoRedondeado", 0.1 + 0.2, 0.3, false, false, 1},
        {"bitYEntero", true, int64_t{1}, true, true, 0},
        {"fechas", fecha(2024, 1, 2), fecha(2024, 1, 1, 23), false, false, 1},
        {"fechaEnTexto", fecha(2024, 3, 5, 10), std::string("2024-03-05 10:00:00"), true, true, 0},
        {"nulos", Nulo{}, Nulo{}, true, true, 0},
        {"nuloPrimero", Nulo{}, int64_t{0}, false, false, -1},
        {"nuloYTextoVacio", Nulo{}, std::string(""), false, false, -1},
    };
    // Signs are reduced to -1, 0 or 1 because CompararOrden may return any magnitude. Swapping the
    // arguments must flip the sign, so a Nulo sorts first in both directions: 0 and the empty
    // string both land after it.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ComparadorTablas::Iguales(c.a, c.b, false), c.iguales);
        // Exact comparison still treats a currency and an integer of the same value as equal, and
        // a date and its text as equal; only letter case and trailing blanks change the answer.
        EXPECT_EQ(ComparadorTablas::Iguales(c.a, c.b, true), c.igualesExactos);
        const int o = ComparadorTablas::CompararOrden(c.a, c.b);
        EXPECT_EQ(o < 0 ? -1 : o > 0 ? 1 : 0, c.orden);
        const int inverso = ComparadorTablas::CompararOrden(c.b, c.a);
        EXPECT_EQ(inverso < 0 ? -1 : inverso > 0 ? 1 : 0, -c.orden);
    }
}

// Literal renders a Valor as SQL text according to its ADO type constant. Strings become N'...'
// with doubled quotes. Line breaks are pulled out as NCHAR(10) joins, so no raw newline reaches
// the script and "GO" never stands on a line of its own. Currency is written from ten-thousandths:
// -123456789 gives -12345.6789, and 5 gives 0.0005. Numeric text that is not a number falls back
// to a quoted string.
TEST(ComparadorTablas, LiteralesYNombres) {
    FechaHora f;
    f.Anio = 2024, f.Mes = 12, f.Dia = 1, f.Hora = 8, f.Minuto = 5, f.Segundo = 9;
    struct Caso {
        Valor v;
        int tipo;
        const char* literal;
    } casos[] = {
        {Nulo{}, adVarChar, "NULL"},
        {std::string("O'Brien"), adVarChar, "N'O''Brien'"},
        {std::string("línea\nGO\n"), adVarChar, "N'línea' + NCHAR(10) + N'GO' + NCHAR(10) + N''"},
        {Moneda::DesdeDiezmilesimos(-123456789), adCurrency, "-12345.6789"},
        {Moneda::DesdeDiezmilesimos(5), adCurrency, "0.0005"},
        {std::string("12345678901234.123456"), adNumeric, "12345678901234.123456"},
        {std::string("1; DROP TABLE X"), adNumeric, "N'1; DROP TABLE X'"},
        {int64_t{-42}, adInteger, "-42"},
        {true, adBoolean, "1"},
        {0.1, adDouble, "0.1"},
        {f, adDBTimeStamp, "'20241201 08:05:09'"},
    };
    for (const auto& c : casos) EXPECT_EQ(EscritorScriptSql::Literal(c.v, c.tipo), c.literal);

    // The rejected names cover empty, a bracket, a leading digit, a space, a dot and a quote.
    // Corchetes doubles each closing bracket: "a]b" becomes "[a]]b]".
    for (const char* bueno : {"MA_CUENTAS", "TA_$1", "V_MA_ARTICULOS"}) EXPECT_TRUE(ComparadorTablas::NombreValido(bueno));
    for (const char* malo : {"", "MA_CUENTAS]; DROP TABLE X--", "1TABLA", "A B", "dbo.MA_CUENTAS", "T'"})
        EXPECT_FALSE(ComparadorTablas::NombreValido(malo)) << malo;
    EXPECT_EQ(ComparadorTablas::Corchetes("a]b"), "[a]]b]");
}

TEST(ComandoComparar, Opciones) {
    std::string error;
    // The table list is trimmed, uppercased and deduplicated in first-seen order, and the empty
    // piece after the trailing comma is dropped, so " ma_cuentas, TA_BANCOS,ma_cuentas ," yields
    // MA_CUENTAS, TA_BANCOS. Both "--formato=json" and the separate-value form are accepted.
    auto o = ComandoComparar::Leer({"--comparar", "--tablas", " ma_cuentas, TA_BANCOS,ma_cuentas ,", "--formato=json",
                                    "--destino", "DEMO_SUR", "--script", "s.sql", "--exacto"},
                                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Tablas, (std::vector<std::string>{"MA_CUENTAS", "TA_BANCOS"}));
    EXPECT_EQ(o->Formato, FormatoComparacion::Json);
    EXPECT_EQ(o->Destino, "DEMO_SUR");
    EXPECT_EQ(o->Script, "s.sql");
    EXPECT_TRUE(o->Exacto);

    // Each list must be rejected with a message containing the given phrase. A lone "," leaves no
    // table, so it reports a missing value rather than an empty list.
    struct MalUso {
        std::vector<std::string> argumentos;
        const char* dice;
    } casos[] = {
        {{"--comparar", "--tablas", "MA_CUENTAS]; DROP TABLE X--"}, "no válido"},
        {{"--comparar", "--tablas", ","}, "Falta el valor"},
        {{"--comparar", "--formato", "svg"}, "Formato desconocido"},
        {{"--comparar", "--destino"}, "Falta el valor"},
        {{"--comparar", "--exacto", "--exacto"}, "una sola vez"},
        {{"--comparar", "--salida", "a", "--script", "a"}, "distintos"},
        {{"--comparar", "extra"}, "desconocida"},
    };
    for (const auto& c : casos) {
        // Cleared on every pass, so the search below sees only this call's message.
        error.clear();
        EXPECT_FALSE(ComandoComparar::Leer(c.argumentos, error)) << c.argumentos.back();
        EXPECT_NE(error.find(c.dice), std::string::npos) << error;
    }
}

// ---- two databases ----

struct Lados {
    // These point into the container that FormasDeConexion() returns by reference, so that
    // container must stay alive and unchanged while the tests run.
    const FormaDeConexion* Origen;
    const FormaDeConexion* Destino;
    std::string Nombre;
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const Lados& l, std::ostream* os) { *os << l.Nombre; }

// Every form is paired with itself. If a form named "Postgres" exists, the first form is also
// paired with it in both directions. With forms {X, Postgres} the result is X, Postgres,
// XAPostgres, PostgresAX.
std::vector<Lados> CombinacionesDeMotores() {
    std::vector<Lados> r;
    const auto& formas = FormasDeConexion();
    for (const auto& f : formas) r.push_back({&f, &f, f.Nombre});
    // From the embedded engine to a server, and back.
    for (const auto& f : formas)
        if (f.Nombre == "Postgres") {
            r.push_back({&formas.front(), &f, formas.front().Nombre + "APostgres"});
            r.push_back({&f, &formas.front(), "PostgresA" + formas.front().Nombre});
        }
    return r;
}

// CUENTAS has a one-column key, SUCURSALES a two-column key, and NOTAS none. PRECIOS has a key,
// but the target gains an extra column later.
const char* kTablas = R"(
CREATE TABLE CUENTAS (CODIGO varchar(10) NOT NULL PRIMARY KEY, NOMBRE varchar(40) NULL, SALDO money NULL,
                      ALTA datetime NULL, TASA decimal(18, 6) NULL, ACTIVA bit NOT NULL DEFAULT 1);
CREATE TABLE SUCURSALES (CODIGO varchar(10) NOT NULL, NUMERO int NOT NULL, CALLE varchar(40) NULL,
                         CONSTRAINT PK_SUCURSALES PRIMARY KEY (CODIGO, NUMERO));
CREATE TABLE NOTAS (TEXTO varchar(40) NULL, NUMERO int NULL);
CREATE TABLE PRECIOS (ID int NOT NULL PRIMARY KEY, PRECIO money NULL);
)";

// The company's rows.
const char* kOrigen = R"(
INSERT INTO CUENTAS VALUES ('A1', 'Ana', 10.0001, '20240101', 1.000001, 1);
INSERT INTO CUENTAS VALUES ('b2', 'Bruno', 5, '20240101 10:30:00', 2.5, 1);
INSERT INTO CUENTAS VALUES ('Ábaco', 'Acento', 0, NULL, NULL, 0);
INSERT INTO CUENTAS VALUES ('ñu', 'Eñe', 1, NULL, NULL, 1);
INSERT INTO CUENTAS VALUES ('N9', 'Ene', 1, NULL, NULL, 1);
INSERT INTO CUENTAS VALUES ('solo1', 'O''Brien', 7.5, '20231231', 0.000001, 1);
INSERT INTO CUENTAS VALUES ('Z1', 'Igual', 100, '20240201', 3, 1);
INSERT INTO CUENTAS VALUES ('Z2', 'Mayúsculas', 100, '20240201', 3, 1);
INSERT INTO SUCURSALES VALUES ('A1', 1, 'Mitre 1');
INSERT INTO SUCURSALES VALUES ('A1', 2, 'Mitre 2');
INSERT INTO SUCURSALES VALUES ('B2', 1, 'Sarmiento');
INSERT INTO NOTAS VALUES ('x', 1);
INSERT INTO NOTAS VALUES ('x', 1);
INSERT INTO NOTAS VALUES ('y', NULL);
INSERT INTO PRECIOS VALUES (1, 10);
)";

// The target's: A1 differs in its money's last digit, b2 (as B2) in its date,
// Z2 only in letter case and a trailing blank, Ábaco in its bit, solo1 is
// missing, solo2 is extra; a branch is extra; one of the duplicated notes is
// missing and another is extra; PRECIOS has a column more.
const char* kDestino = R"(
INSERT INTO CUENTAS VALUES ('a1', 'Ana', 10.0002, '20240101', 1.000001, 1);
INSERT INTO CUENTAS VALUES ('B2 ', 'Bruno', 5, '20240101 10:31:00', 2.5, 1);
INSERT INTO CUENTAS VALUES ('Ábaco', 'Acento', 0, NULL, NULL, 1);
INSERT INTO CUENTAS VALUES ('ñu', 'Eñe', 1, NULL, NULL, 1);
INSERT INTO CUENTAS VALUES ('N9', 'Ene', 1, NULL, NULL, 1);
INSERT INTO CUENTAS VALUES ('solo2', 'Extra', 1, NULL, 1.5, 1);
INSERT INTO CUENTAS VALUES ('Z1', 'Igual', 100.0000, '20240201', 3.000000, 1);
INSERT INTO CUENTAS VALUES ('Z2', 'MAYÚSCULAS ', 100, '20240201', 3, 1);
INSERT INTO SUCURSALES VALUES ('A1', 1, 'Mitre 1');
INSERT INTO SUCURSALES VALUES ('A1', 2, 'Mitre 2');
INSERT INTO SUCURSALES VALUES ('B2', 1, 'Sarmiento');
INSERT INTO SUCURSALES VALUES ('B2', 2, 'Otra');
INSERT INTO NOTAS VALUES ('X ', 1);
INSERT INTO NOTAS VALUES ('z', 2);
INSERT INTO PRECIOS VALUES (1, 10);
)";

class Comparacion : public ::testing::TestWithParam<Lados> {
protected:
    // Either side may skip the test. Both databases get the same schema; only the origin gets
    // SOLO_EMPRESA and kOrigen's rows, and only the target gets kDestino's rows and PRECIOS.OTRO.
    void SetUp() override {
        for (const FormaDeConexion* f : {GetParam().Origen, GetParam().Destino})
            if (std::string falta = f->Falta(); !falta.empty()) GTEST_SKIP() << falta;
        opciones.CarpetaDatos = carpeta.Ruta();
        // Each database file is created in the test folder with a no-op statement, so the name
        // later given to Cadena has a file behind it.
        pruebas::CrearBaseSqlite(carpeta.Ruta("EMPRESA.db"), "SELECT 1");
        pruebas::CrearBaseSqlite(carpeta.Ruta("DESTINO.db"), "SELECT 1");
        // Options are set before Open so both connections use the test folder.
        origen.Opciones(opciones);
        destino.Opciones(opciones);
        origen.Open(GetParam().Origen->Cadena(carpeta.Ruta(), "EMPRESA"));
        destino.Open(GetParam().Destino->Cadena(carpeta.Ruta(), "DESTINO"));
        origen.Execute(std::string(kTablas) + "CREATE TABLE SOLO_EMPRESA (ID int NOT NULL PRIMARY KEY);" + kOrigen);
        destino.Execute(kTablas);
        destino.Execute(kDestino);
        // The column is added after the inserts, because kDestino's two-value INSERT into PRECIOS
        // would not match three columns.
        destino.Execute("ALTER TABLE PRECIOS ADD OTRO int NULL");
    }

    // Defaults are 50000 rows per page, loose comparison, no script and 200 ms of reading. The
    // table order is fixed and the tests index results by it. NINGUNA exists on neither side.
    ComparacionEmpresas Comparar(int64_t porPagina = 50000, bool exacto = false, EscritorScript* script = nullptr,
                                 std::chrono::milliseconds lecturaMaxima = std::chrono::milliseconds(200)) {
        // Each call builds a fresh comparator over the same two open connections, so earlier
        // settings never carry over.
        ComparadorTablas c(origen, destino);
        c.FilasPorPagina = porPagina;
        c.LecturaMaxima = lecturaMaxima;
        c.Exacto = exacto;
        c.Script = script;
        return c.CompararTodas({"CUENTAS", "SUCURSALES", "NOTAS", "PRECIOS", "SOLO_EMPRESA", "NINGUNA"});
    }

    CarpetaPrueba carpeta;
    OpcionesConexion opciones;
    Connection origen, destino;
};

// Produces the key, plus the part of TextoEjemplo after the key and one separator when columns
// differ. Example: key "A1" with column SALDO gives "A1 (SALDO)".
std::vector<std::string> Claves(const std::vector<EjemploFila>& v) {
    std::vector<std::string> r;
    for (const auto& e : v) r.push_back(e.Clave + (e.Columnas.empty() ? "" : " " + EscritorComparacion::TextoEjemplo(e).substr(e.Clave.size() + 1)));
    return r;
}

// Blocks or pages of any size give the same answer, also when an embedded
// file's reading is opened again from the last row read after every block.
TEST_P(Comparacion, CadaClaseDeDiferenciaEnPaginasDeCualquierTamano) {
    using E = ComparacionTabla::Estado;
    // Page sizes 1 and 2 put a boundary between nearly every row. A size of 50000 reads each table
    // in a single page.
    struct Lectura {
        int64_t porPagina;
        std::chrono::milliseconds maxima;
    } lecturas[] = {{1, std::chrono::milliseconds(200)}, {2, std::chrono::milliseconds(200)},
                    {50000, std::chrono::milliseconds(200)}, {1, std::chrono::milliseconds(0)},
                    {2, std::chrono::milliseconds(0)}};
    for (const auto& [porPagina, maxima] : lecturas) {
        SCOPED_TRACE(std::to_string(porPagina) + " " + std::to_string(maxima.count()));
        const ComparacionEmpresas r = Comparar(porPagina, false, nullptr, maxima);
        // One result per requested name, NINGUNA included, in request order.
        ASSERT_EQ(r.Tablas.size(), 6u);
        EXPECT_FALSE(r.TodoIgual());

        // Keys pair ignoring case and trailing blanks: A1/a1, b2/'B2 ', Ábaco, ñu, N9, Z1 and Z2
        // give 7 pairs. Three pairs differ: SALDO 10.0001 vs 10.0002, ALTA 10:30 vs 10:31, and
        // ACTIVA 0 vs 1. Z1's 100.0000 and 3.000000 match 100 and 3. The examples use the origin's
        // spelling of each key.
        const ComparacionTabla& cuentas = r.Tablas[0];
        ASSERT_EQ(cuentas.Resultado, E::Distinta) << cuentas.Motivo;
        EXPECT_EQ(cuentas.Clave, std::vector<std::string>{"CODIGO"});
        EXPECT_EQ(cuentas.SoloOrigen, 1);
        EXPECT_EQ(cuentas.SoloDestino, 1);
        EXPECT_EQ(cuentas.Distintas, 3);
        EXPECT_EQ(cuentas.Iguales, 4);  // Z2 differs only in case and a trailing blank
        EXPECT_EQ(Claves(cuentas.EjemplosSoloOrigen), std::vector<std::string>{"solo1"});
        EXPECT_EQ(Claves(cuentas.EjemplosSoloDestino), std::vector<std::string>{"solo2"});
        // In the collation's order: accented letters beside their base letter.
        EXPECT_EQ(Claves(cuentas.EjemplosDistintas),
                  (std::vector<std::string>{"A1 (SALDO)", "Ábaco (ACTIVA)", "b2 (ALTA)"}));

        // A composite key is shown with its values joined by ", ".
        const ComparacionTabla& sucursales = r.Tablas[1];
        EXPECT_EQ(sucursales.Clave, (std::vector<std::string>{"CODIGO", "NUMERO"}));
        EXPECT_EQ(sucursales.SoloDestino, 1);
        EXPECT_EQ(sucursales.Iguales, 3);
        EXPECT_EQ(Claves(sucursales.EjemplosSoloDestino), std::vector<std::string>{"B2, 2"});

        // Without a key, each target row pairs with at most one origin row, so the duplicated
        // ('x', 1) is matched only once.
        const ComparacionTabla& notas = r.Tablas[2];
        EXPECT_FALSE(notas.PorClave());
        EXPECT_EQ(notas.Resultado, E::Distinta);
        EXPECT_EQ(notas.Iguales, 1);      // ('x', 1) and ('X ', 1)
        EXPECT_EQ(notas.SoloOrigen, 2);   // the other ('x', 1), ('y', NULL)
        EXPECT_EQ(notas.SoloDestino, 1);  // ('z', 2)
        EXPECT_NE(notas.Motivo.find("sin clave primaria"), std::string::npos) << notas.Motivo;

        // Both sides have a primary key, yet the extra target column rules out key pairing. The
        // table is Distinta only because of OTRO; its one row matches on the shared columns.
        const ComparacionTabla& precios = r.Tablas[3];
        EXPECT_EQ(precios.Resultado, E::Distinta);
        EXPECT_FALSE(precios.PorClave());
        EXPECT_EQ(precios.SoloColumnasDestino, std::vector<std::string>{"OTRO"});
        EXPECT_EQ(precios.Iguales, 1);
        EXPECT_EQ(precios.SoloOrigen + precios.SoloDestino, 0);

        // A table missing on the target is flagged as such, and its rows are not counted as
        // missing rows.
        const ComparacionTabla& soloEmpresa = r.Tablas[4];
        EXPECT_EQ(soloEmpresa.Resultado, E::Distinta);
        EXPECT_TRUE(soloEmpresa.FaltaEnDestino);
        EXPECT_EQ(soloEmpresa.SoloOrigen, 0);

        EXPECT_EQ(r.Tablas[5].Resultado, E::SinLeer);
        EXPECT_NE(r.Tablas[5].Motivo.find("no existe"), std::string::npos);
    }

    // Byte for byte, Z2's case and the note's case count too.
    const ComparacionEmpresas exacta = Comparar(2, true);
    EXPECT_EQ(exacta.Tablas[0].Distintas, 4);
    EXPECT_EQ(exacta.Tablas[0].Iguales, 3);
    EXPECT_EQ(exacta.Tablas[2].Iguales, 0);
}

TEST_P(Comparacion, ElScriptDejaAlDestinoIgualEnLosTiposDelEnlace) {
    // As the checks show, "010" leaves CUENTAS with solo1 missing and solo2 extra but no differing
    // rows. "101" then clears missing rows (NOTAS) and extra rows (SUCURSALES, NOTAS). The cases
    // run in order on the same target, so the second builds on the first.
    struct Caso {
        const char* tipos;
        int64_t soloOrigen, soloDestino, distintas;  // of CUENTAS afterwards
    } casos[] = {
        {"010", 1, 1, 0},
        {"101", 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipos);
        std::ostringstream texto;
        // Empezar must come before the comparison that feeds the writer, and Terminar after it.
        // The finished text is then run on the target through the same connection layer.
        EscritorScriptSql script(texto, c.tipos);
        script.Empezar("EMPRESA", "DESTINO");
        Comparar(2, false, &script);
        script.Terminar();
        destino.Execute(texto.str());
        const ComparacionEmpresas despues = Comparar(2);
        const ComparacionTabla& cuentas = despues.Tablas[0];
        EXPECT_EQ(cuentas.SoloOrigen, c.soloOrigen) << texto.str();
        EXPECT_EQ(cuentas.SoloDestino, c.soloDestino);
        EXPECT_EQ(cuentas.Distintas, c.distintas);
        if (c.tipos[0] == '1') EXPECT_EQ(despues.Tablas[2].SoloOrigen, 0);
        if (c.tipos[2] == '1') {
            EXPECT_EQ(despues.Tablas[1].SoloDestino, 0);
            EXPECT_EQ(despues.Tablas[2].SoloDestino, 0);
        }
    }
    // Everything carried: only what no script can carry is left.
    const ComparacionEmpresas r = Comparar(2);
    EXPECT_EQ(r.Tablas[0].Resultado, ComparacionTabla::Estado::Igual);
    EXPECT_EQ(r.Tablas[1].Resultado, ComparacionTabla::Estado::Igual);
    EXPECT_EQ(r.Tablas[2].Resultado, ComparacionTabla::Estado::Igual);
    EXPECT_EQ(r.Tablas[3].Resultado, ComparacionTabla::Estado::Distinta);  // other columns
    // The money kept its last digit and the date its minute.
    Recordset rs = destino.Execute("SELECT SALDO, ALTA FROM CUENTAS WHERE CODIGO = 'A1'");
    EXPECT_EQ(ComandoSql::TextoValor(rs.Fields(0L).Value()), "10.0001");
    rs = destino.Execute("SELECT ALTA FROM CUENTAS WHERE CODIGO = 'b2'");
    EXPECT_EQ(ComandoSql::TextoValor(rs.Fields(0L).Value()), "2024-01-01 10:30:00");
}

TEST_P(Comparacion, SalidasYCancelacion) {
    const ComparacionEmpresas r = Comparar();
    // The CSV holds a header plus one row per table, 7 in all. Examples of each kind are joined
    // with "; ".
    const auto filas = pruebas::LeerCsv(EscritorComparacion::Csv(r));
    ASSERT_EQ(filas.size(), 7u);
    EXPECT_EQ(filas[1], (std::vector<std::string>{"CUENTAS", "distinta", "CODIGO", "1", "1", "3", "4", "", "solo1",
                                                  "solo2", "A1 (SALDO); Ábaco (ACTIVA); b2 (ALTA)"}));
    // The last row is NINGUNA, which could not be read, so its key field is empty.
    EXPECT_EQ(filas[6][1], "no se pudo comparar");
    EXPECT_EQ(filas[6][3], "");
    const std::string json = EscritorComparacion::Json(r);
    EXPECT_NE(json.find("{\"clave\": \"A1\", \"columnas\": [\"SALDO\"]}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"coinciden\": false"), std::string::npos);
    const std::string texto = EscritorComparacion::Texto(r);
    // The text report puts each example on its own line, indented six spaces.
    EXPECT_NE(texto.find("      b2 (ALTA)\n"), std::string::npos) << texto;

    // Stopped at the second table's first page: the first is complete, no more.
    ComparadorTablas c(origen, destino);
    // The callback returns false at the first report whose IndiceTabla is 1, which stops the run.
    // Only CUENTAS, already finished, is kept, with its full count of 4 equal rows.
    c.Avance = [](const AvanceComparacion& a) { return a.IndiceTabla < 1; };
    const ComparacionEmpresas parada = c.CompararTodas({"CUENTAS", "SUCURSALES", "NOTAS"});
    EXPECT_TRUE(parada.Cancelada);
    ASSERT_EQ(parada.Tablas.size(), 1u);
    EXPECT_EQ(parada.Tablas[0].Iguales, 4);
    EXPECT_FALSE(parada.TodoIgual());
}

// Without a primary key the rows are paired by a unique index none of whose
// columns takes NULL: the one of fewest columns, then by name; a side's
// primary key pairs with the other's unique index on the same columns; a
// unique index over a column that takes NULL pairs nothing.
TEST_P(Comparacion, SinClavePrimariaEmparejaPorUnIndiceUnico) {
    // U1 has three unique indexes on NOT NULL columns. The fewest-columns rule drops AA_U1, and
    // between the one-column UX_U1 and ZZ_U1 the name decides, choosing UX_U1. U3's only unique
    // index is on a nullable column.
    const char* tablas = R"(
CREATE TABLE U1 (CODIGO varchar(10) NOT NULL, NOMBRE varchar(20) NULL, OTRO int NOT NULL);
CREATE UNIQUE INDEX AA_U1 ON U1 (CODIGO, OTRO);
CREATE UNIQUE INDEX ZZ_U1 ON U1 (OTRO);
CREATE UNIQUE INDEX UX_U1 ON U1 (CODIGO);
CREATE TABLE U3 (K int NULL, V int NULL);
CREATE UNIQUE INDEX UX_U3 ON U3 (K);
)";
    // U2 pairs the origin's primary key with the target's unique index on ID.
    origen.Execute(std::string(tablas) + R"(
CREATE TABLE U2 (ID int NOT NULL PRIMARY KEY, V int NULL);
INSERT INTO U1 VALUES ('a1', 'Ana', 1);
INSERT INTO U1 VALUES ('b2', 'Bruno', 2);
INSERT INTO U1 VALUES ('c3', 'x', 3);
INSERT INTO U2 VALUES (1, 10);
INSERT INTO U2 VALUES (2, 20);
INSERT INTO U3 VALUES (NULL, 1);
INSERT INTO U3 VALUES (1, 1);
)");
    destino.Execute(std::string(tablas) + R"(
CREATE TABLE U2 (ID int NOT NULL, V int NULL);
CREATE UNIQUE INDEX UX_U2 ON U2 (ID);
INSERT INTO U1 VALUES ('A1 ', 'Ana', 1);
INSERT INTO U1 VALUES ('b2', 'Otro', 2);
INSERT INTO U1 VALUES ('d4', 'y', 4);
INSERT INTO U2 VALUES (1, 10);
INSERT INTO U2 VALUES (2, 21);
INSERT INTO U3 VALUES (NULL, 2);
INSERT INTO U3 VALUES (1, 1);
)");
    using E = ComparacionTabla::Estado;
    for (int64_t porPagina : {int64_t{1}, int64_t{50000}}) {
        SCOPED_TRACE(porPagina);
        ComparadorTablas c(origen, destino);
        c.FilasPorPagina = porPagina;
        const ComparacionEmpresas r = c.CompararTodas({"U1", "U2", "U3"});
        ASSERT_EQ(r.Tablas.size(), 3u);

        // a1/'A1 ' match, b2 differs in NOMBRE, c3 is only in the origin and d4 only in the
        // target. The index name is compared ignoring case.
        const ComparacionTabla& u1 = r.Tablas[0];
        ASSERT_EQ(u1.Clave, std::vector<std::string>{"CODIGO"}) << u1.Motivo;
        EXPECT_TRUE(Utilidades::IgualesSinMayusculas(u1.IndiceClave, "UX_U1")) << u1.IndiceClave;
        EXPECT_EQ(u1.Resultado, E::Distinta);
        EXPECT_EQ(u1.Iguales, 1);  // a1 and 'A1 '
        EXPECT_EQ(u1.Distintas, 1);
        EXPECT_EQ(u1.SoloOrigen, 1);
        EXPECT_EQ(u1.SoloDestino, 1);
        EXPECT_EQ(Claves(u1.EjemplosDistintas), std::vector<std::string>{"b2 (NOMBRE)"});
        EXPECT_EQ(Claves(u1.EjemplosSoloOrigen), std::vector<std::string>{"c3"});
        EXPECT_EQ(Claves(u1.EjemplosSoloDestino), std::vector<std::string>{"d4"});
        EXPECT_NE(u1.Motivo.find("sin clave primaria"), std::string::npos) << u1.Motivo;

        const ComparacionTabla& u2 = r.Tablas[1];
        ASSERT_EQ(u2.Clave, std::vector<std::string>{"ID"}) << u2.Motivo;
        EXPECT_EQ(u2.Resultado, E::Distinta);
        EXPECT_EQ(u2.Iguales, 1);
        EXPECT_EQ(Claves(u2.EjemplosDistintas), std::vector<std::string>{"2 (V)"});
        EXPECT_NE(u2.Motivo.find("sin clave primaria en el destino"), std::string::npos) << u2.Motivo;

        // U3 is compared as a multiset: (1, 1) matches, and the NULL-keyed rows (NULL, 1) and
        // (NULL, 2) each stay on their own side.
        const ComparacionTabla& u3 = r.Tablas[2];
        EXPECT_FALSE(u3.PorClave());
        EXPECT_EQ(u3.Iguales, 1);
        EXPECT_EQ(u3.SoloOrigen, 1);
        EXPECT_EQ(u3.SoloDestino, 1);
    }
}

// A file made by another tool keeps keys that differ only in letter case
// ('a' and 'A' under a binary collation): the comparison cannot pair such rows
// as SQL Server would, so it says so instead of pairing them wrongly, whether
// the equal keys meet inside a block or page or across its boundary (the
// native engine reads in blocks, the SQLite ODBC driver in pages).
TEST(ComparadorTablas, ClavesQueLaColacionNoDistingueNoSeEmparejan) {
    CarpetaPrueba carpeta;
    // A TEXT primary key in SQLite compares binary by default, so 'A' and 'a' coexist in the
    // target. Page sizes 1, 2 and 100 put that pair either in one read or split across a boundary.
    pruebas::CrearBaseSqlite(carpeta.Ruta("EMPRESA.db"), "CREATE TABLE T (K TEXT PRIMARY KEY, V INT);"
                                                         "INSERT INTO T VALUES ('a', 1), ('b', 2);");
    pruebas::CrearBaseSqlite(carpeta.Ruta("DESTINO.db"), "CREATE TABLE T (K TEXT PRIMARY KEY, V INT);"
                                                         "INSERT INTO T VALUES ('0', 0), ('A', 1), ('a', 1), ('b', 2);");
    OpcionesConexion o;
    o.CarpetaDatos = carpeta.Ruta();
    for (const FormaDeConexion& f : FormasDeConexion()) {
        // Only SQLite forms with nothing missing can open these files.
        if (!f.Sqlite || !f.Falta().empty()) continue;
        SCOPED_TRACE(f.Nombre);
        Connection origen(o), destino(o);
        origen.Open(f.Cadena(carpeta.Ruta(), "EMPRESA"));
        destino.Open(f.Cadena(carpeta.Ruta(), "DESTINO"));
        for (int64_t porPagina : {int64_t{1}, int64_t{2}, int64_t{100}})
            for (int maxima : {200, 0}) {
                // 0: the native reading opened again after every block, as pages are.
                ComparadorTablas c(origen, destino);
                c.FilasPorPagina = porPagina;
                c.LecturaMaxima = std::chrono::milliseconds(maxima);
                // A single table is compared. The ambiguous keys make the result SinLeer, and the
                // reason names the key order instead of a wrong pairing.
                const ComparacionTabla t = c.Comparar("T");
                EXPECT_EQ(t.Resultado, ComparacionTabla::Estado::SinLeer) << porPagina << " " << maxima;
                EXPECT_NE(t.Motivo.find("orden de la clave"), std::string::npos) << t.Motivo;
            }
    }
}

// Each instance is named after its Lados, for example a form's own name or "…APostgres".
INSTANTIATE_TEST_SUITE_P(Motores, Comparacion, ::testing::ValuesIn(CombinacionesDeMotores()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
