// Reading Transact-SQL: what SQL Server itself refuses (with its own number),
// what the embedded engine refuses by name, and how a batch without
// separators splits into statements.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "db/postgres/EscritorPostgres.h"
#include "db/sqlite/EscritorSqlite.h"
#include "db/sqlite/FuncionesSqlite.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"

using holdara::tsql::Analizador;
using holdara::tsql::ClaseSentencia;
using holdara::tsql::ErrorTsql;

namespace {

// Each text must throw ErrorTsql with the given native number, and its description must contain
// the given text. If the text is read without any error, the test records a failure; any other
// exception type escapes and fails the test.
TEST(AnalizadorTsql, RechazosConElNumeroDeSqlServerOElNombreDeLaConstruccion) {
    struct Caso {
        const char* texto;
        int32_t nativo;
        // The text is searched for with find, so it is case-sensitive and may appear anywhere in
        // the description.
        const char* nombra;  // text the description holds
    } casos[] = {
        {"SELECT 'abc", 105, "abc"},
        {"SELECT * FROM T /* sin cerrar", 113, "*/"},
        {"SELECT FROM T", 156, "FROM"},
        {"SELECT * FROM T WHERE", 102, "WHERE"},
        {"SELECT @x", 137, "@x"},
        {"UPDATE T SET @x = 1", 137, "@x"},
        {"DROP TABLE T\nCREATE VIEW V AS SELECT 1 AS a", 111, "CREATE VIEW"},
        {"SELECT a FROM (SELECT a FROM T ORDER BY a) x", 1033, "ORDER BY"},
        {"SELECT (SELECT a FROM T ORDER BY a FOR XML PATH('')) AS x", 102, "FOR XML is not supported"},
        {"SELECT CAST(a AS NOTYPE) FROM T", 2715, "NOTYPE"},
        {"SELECT DATEADD(fortnight, 1, a) FROM T", 155, "fortnight"},
        {"DECLARE @n INT", 102, "DECLARE"},
        {"WHILE 1 = 1 BREAK", 102, "WHILE"},
        {"MERGE T USING U ON 1 = 1 WHEN MATCHED THEN DELETE;", 102, "MERGE"},
        {"EXECUTE sp_who", 102, "EXECUTE"},
        {"INSERT INTO T (a) OUTPUT inserted.a VALUES (1)", 102, "OUTPUT"},
        {"DELETE TOP (1) FROM T", 102, "DELETE TOP"},
        {"SELECT * FROM T CROSS APPLY (SELECT 1 AS b) x", 102, "CROSS APPLY"},
        {"SELECT * FROM T OUTER APPLY (SELECT 1 AS b) x", 102, "OUTER APPLY"},
        {"SELECT TOP 5 WITH TIES a FROM T ORDER BY a", 102, "WITH TIES"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY a) FROM T", 102, "OVER"},
        {"BEGIN TRY SELECT 1 END TRY BEGIN CATCH END CATCH", 102, "TRY"},
        {"SELECT * FROM otro.T", 102, "owner otro"},
        {"SELECT * FROM Base.dbo.T", 102, "another database"},
        {"SELECT * FROM ##global", 102, "global temporary"},
        {"SELECT a COLLATE Latin1_General_CS_AS FROM T", 102, "Latin1_General_CS_AS"},
        {"CREATE TABLE T (a INT, b AS a + 1)", 102, "computed column"},
        {"ALTER TABLE T ALTER COLUMN a BIGINT", 102, "ALTER COLUMN"},
        {"SELECT 0x1F", 102, "binary constant"},
        {"SELECT * FROM T WITH (NOLOCK, FOO)", 102, "FOO"},
        {"SELECT a FROM T UNION SELECT a FROM U INTERSECT SELECT a FROM V", 102, "INTERSECT"},
        {"SAVE TRANSACTION punto", 102, "SAVE TRANSACTION"},
    };
    // SCOPED_TRACE adds the failing text to every failure message inside the loop.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        try {
            Analizador::Analizar(c.texto);
            ADD_FAILURE() << "read without error";
        } catch (const ErrorTsql& e) {
            EXPECT_EQ(e.Nativo, c.nativo) << e.Descripcion;
            EXPECT_NE(e.Descripcion.find(c.nombra), std::string::npos) << e.Descripcion;
        }
    }
}

// Reads each batch and compares the classes of its statements, in order, with the expected list.
// This shows where the reader ends one statement and starts the next when there are no semicolons
// or GO.
TEST(AnalizadorTsql, UnLoteSinSeparadoresSeParteEnSusSentencias) {
    struct Caso {
        const char* texto;
        // Expected classes in order. An IF with BEGIN...END and ELSE is a single Si, and a text
        // that holds only comments and blanks gives an empty list.
        std::vector<ClaseSentencia> clases;
    } casos[] = {
        // The access log's script: CR only, no semicolons.
        {"BEGIN TRANSACTION \r\r\rINSERT INTO T (a) VALUES ('x')\rINSERT INTO T (a) VALUES ('y')\r",
         {ClaseSentencia::Comenzar, ClaseSentencia::Insertar, ClaseSentencia::Insertar}},
        {"BEGIN TRAN t1 UPDATE T SET a = 1 COMMIT TRAN t1; ROLLBACK",
         {ClaseSentencia::Comenzar, ClaseSentencia::Actualizar, ClaseSentencia::Confirmar, ClaseSentencia::Deshacer}},
        // An INSERT's SELECT and an UPDATE's SET on the next line belong to them.
        {"INSERT INTO T (a)\nSELECT a FROM U\nUNION ALL\nSELECT a FROM V\nUPDATE T\nSET a = 1\nWHERE b IN\n(SELECT b FROM U)",
         {ClaseSentencia::Insertar, ClaseSentencia::Actualizar}},
        // GO after a select is a column alias, as SQL Server reads it.
        {"SELECT 1 GO", {ClaseSentencia::Consulta}},
        {"IF NOT EXISTS (SELECT * FROM T) BEGIN INSERT INTO T VALUES (1) INSERT INTO T VALUES (2) END ELSE DELETE FROM T",
         {ClaseSentencia::Si}},
        {"SET NOCOUNT ON SET DATEFORMAT dmy TRUNCATE TABLE dbo.T",
         {ClaseSentencia::Opcion, ClaseSentencia::Opcion, ClaseSentencia::Vaciar}},
        {"ALTER TABLE dbo.T ADD c Bit Null CONSTRAINT DF_T_c DEFAULT (0), d INT NULL ALTER TABLE T DROP COLUMN e",
         {ClaseSentencia::AgregarColumnas, ClaseSentencia::QuitarColumnas}},
        {"  -- nada\n /* aqui */ ", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        holdara::tsql::Lote l = Analizador::Analizar(c.texto);
        std::vector<ClaseSentencia> clases;
        for (const auto& s : l.Sentencias) clases.push_back(s->Clase);
        EXPECT_EQ(clases, c.clases);
    }
}

// Whatever a text literal holds comes back from the engine unchanged: quotes,
// backticks, brackets and comment marks cannot leave the literal.
TEST(EscritorSqlite, LosLiteralesLleganIntactosAlMotor) {
    // This in-memory database gets FuncionesSqlite registered, so the written SQL is prepared on
    // the same functions the program adds.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    holdara::FuncionesSqlite::Registrar(db);
    // Covers quotes, doubled quotes, other quoting marks, comment openers, LIKE wildcards,
    // non-ASCII text, a text that closes the literal and appends a statement, and 300 single
    // quotes.
    const std::vector<std::string> textos = {"O'Brien", "a''b", "`x`", "[y]", "\"z\"", "--", "/*", "%_[]",
                                             "ñandú Ñ €", "'); DROP TABLE T; --", std::string(300, '\'')};
    for (const auto& t : textos) {
        SCOPED_TRACE(t);
        std::string literal = "'";
        // Builds a T-SQL literal by doubling each quote: O'Brien becomes 'O''Brien', and the 300
        // quotes become 600 between the outer pair.
        for (char c : t) literal += c == '\'' ? std::string("''") : std::string(1, c);
        literal += "'";
        // The UPPER column makes the writer also handle the literal as a function argument; only
        // column 0 is compared.
        holdara::tsql::Lote l = Analizador::Analizar("SELECT " + literal + " AS v, UPPER(" + literal + ") AS u");
        // Uses a default ContextoSqlite, and each SELECT is expected to turn into exactly one SQL
        // statement.
        std::vector<std::string> sql = holdara::EscritorSqlite::Escribir(*l.Sentencias[0], holdara::ContextoSqlite{});
        ASSERT_EQ(sql.size(), 1u);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql[0].c_str(), -1, &st, nullptr), SQLITE_OK) << sql[0];
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The value must come back byte for byte, so the written SQL must neither split the
        // literal nor change its contents.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), t);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// Deeply nested or very long input must be refused with ErrorTsql 191, not by running out of stack
// in the reader.
TEST(AnalizadorTsql, UnTextoAnidadoSinFinSeRechazaSinAgotarLaPila) {
    auto repetir = [](const std::string& t, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += t;
        return r;
    };
    // 20000 levels is far past any limit. The first six cases nest in different ways (parentheses,
    // NOT, unary minus, subqueries, IF, BEGIN blocks). The last three are flat chains, so the
    // length of an operator chain counts against the limit too.
    const int n = 20000;
    const std::string casos[] = {
        "SELECT " + repetir("(", n) + "1" + repetir(")", n),
        "SELECT 1 WHERE " + repetir("NOT ", n) + "1 = 1",
        "SELECT " + repetir("- ", n) + "1",
        "SELECT " + repetir("(SELECT ", n) + "1" + repetir(")", n),
        repetir("IF 1 = 1 ", n) + "SELECT 1",
        repetir("BEGIN ", n) + "SELECT 1" + repetir(" END", n),
        "SELECT 1" + repetir(" + 1", n),
        "SELECT 1 WHERE 1 = 1" + repetir(" AND 1 = 1", n),
        "SELECT 1" + repetir(" * 1", n),
    };
    for (const auto& texto : casos) {
        SCOPED_TRACE(texto.substr(0, 40));
        try {
            Analizador::Analizar(texto);
            ADD_FAILURE() << "read without error";
        } catch (const ErrorTsql& e) {
            EXPECT_EQ(e.Nativo, 191) << e.Descripcion;
        }
    }
    // What a person or a program writes stays well inside the limits.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    holdara::FuncionesSqlite::Registrar(db);
    // A moderate statement must still read and run: 10 parentheses around 1 plus twelve "+ 1" give
    // 13, and ten NOT NOT pairs cancel out, leaving 1 = 1.
    holdara::tsql::Lote l = Analizador::Analizar("SELECT " + repetir("(", 10) + "1" + repetir(" + 1", 12) +
                                                 repetir(")", 10) + " AS v WHERE " + repetir("NOT NOT ", 10) + "1 = 1");
    std::vector<std::string> sql = holdara::EscritorSqlite::Escribir(*l.Sentencias[0], holdara::ContextoSqlite{});
    ASSERT_EQ(sql.size(), 1u);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql[0].c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The single row must hold 13 in its first column.
    EXPECT_EQ(sqlite3_column_int(st, 0), 13);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The limits of the reader hold on the program's threads; a thread with a
// smaller stack (or a build with larger frames) must refuse, not crash, when a
// statement inside those limits is read or written.
TEST(AnalizadorTsql, UnaPilaPequenaRechazaEnLugarDeCaer) {
    // 990 "| 1" links make a chain of 991 operands; condicion likewise joins 991 comparisons with
    // OR.
    std::string cadena = "SELECT 1";
    for (int i = 0; i < 990; ++i) cadena += " | 1";
    std::string condicion = "SELECT 1 WHERE 1 = 1";
    for (int i = 0; i < 990; ++i) condicion += " OR 1 = 1";
    using Escribir = std::function<void(const holdara::tsql::Sentencia&)>;
    const Escribir escritores[] = {
        [](const holdara::tsql::Sentencia& s) { holdara::EscritorSqlite::Escribir(s, holdara::ContextoSqlite{}); },
        [](const holdara::tsql::Sentencia& s) { holdara::EscritorPostgres::Escribir(s, holdara::ContextoSqlite{}); },
    };
    // Carries the inputs into the thread and the outcome back out; the thread fills nativo or
    // otroError.
    struct Trabajo {
        const std::string* texto;
        const Escribir* escribir;
        int nativo = 0;
        bool otroError = false;
    };
    for (const std::string* texto : {&cadena, &condicion}) {
        for (const Escribir& escribir : escritores) {
            Trabajo t{texto, &escribir};
            pthread_attr_t atributos;
            pthread_attr_init(&atributos);
            // Gives the thread a 640 * 1024 byte stack. Both reading and writing must then end in
            // ErrorTsql rather than a crash.
            pthread_attr_setstacksize(&atributos, 640 * 1024);
            pthread_t hilo;
            // A lambda without captures converts to the function pointer pthread_create needs.
            // Every exception is caught inside, because an exception cannot leave the thread
            // function.
            auto cuerpo = [](void* p) -> void* {
                auto& t = *static_cast<Trabajo*>(p);
                try {
                    holdara::tsql::Lote l = Analizador::Analizar(*t.texto);
                    (*t.escribir)(*l.Sentencias[0]);
                } catch (const ErrorTsql& e) {
                    t.nativo = e.Nativo;
                } catch (...) {
                    t.otroError = true;
                }
                return nullptr;
            };
            ASSERT_EQ(pthread_create(&hilo, &atributos, cuerpo, &t), 0);
            // Join before reading t: the thread writes into t, which lives on this stack.
            pthread_join(hilo, nullptr);
            pthread_attr_destroy(&atributos);
            EXPECT_FALSE(t.otroError);
            // nativo stays 0 if nothing throws, so the expectation fails unless the statement is
            // refused with 191.
            EXPECT_EQ(t.nativo, 191) << texto->substr(0, 30);
        }
    }
}

}  // namespace

// Every operand is written once per use: a writer that wrote one again (for a
// type check, a NULL guard, an overflow check) grows exponentially with the
// depth of a chain. The written SQL stays within a constant times the input.
TEST(EscritorSqlite, UnaCadenaDeOperadoresSeEscribeEnTamanoLineal) {
    using Escribir = std::function<std::vector<std::string>(const holdara::tsql::Sentencia&)>;
    // Both writers must keep their output linear in the input size.
    const std::pair<const char*, Escribir> escritores[] = {
        {"SQLite", [](const holdara::tsql::Sentencia& s) { return holdara::EscritorSqlite::Escribir(s, holdara::ContextoSqlite{}); }},
        {"PostgreSQL", [](const holdara::tsql::Sentencia& s) { return holdara::EscritorPostgres::Escribir(s, holdara::ContextoSqlite{}); }},
    };
    // Every case builds a chain of one of these binary operators.
    const char* operadores[] = {"^", "|", "&", "+", "-", "*", "/", "%"};
    for (const auto& [nombre, escribir] : escritores) {
        for (const char* op : operadores) {
            // Lengths double from 8 to 64 links. With " * 3" repeated 64 times the text is 8 + 64
            // * 4 = 264 characters, so the output may not exceed 10560 bytes; exponential growth
            // would break this well before 64 links.
            for (int eslabones : {8, 16, 32, 64}) {
                std::string texto = "SELECT 7";
                for (int i = 0; i < eslabones; ++i) texto += std::string(" ") + op + " 3";
                SCOPED_TRACE(std::string(nombre) + ": " + texto.substr(0, 24));
                holdara::tsql::Lote l = Analizador::Analizar(texto);
                try {
                    size_t escrito = 0;
                    for (const auto& sql : escribir(*l.Sentencias[0])) escrito += sql.size();
                    EXPECT_LE(escrito, 40 * texto.size());
                } catch (const ErrorTsql& e) {
                    EXPECT_NE(e.Descripcion.find("is not supported"), std::string::npos) << e.Descripcion;
                }
            }
        }
    }
    // Functions nested in one another.
    for (const auto& [nombre, escribir] : escritores) {
        // Twelve calls of the same function nested around -2.
        for (const char* funcion : {"SIGN(", "SQUARE(", "ABS("}) {
            std::string texto = "SELECT ";
            for (int i = 0; i < 12; ++i) texto += funcion;
            texto += "-2" + std::string(12, ')');
            SCOPED_TRACE(std::string(nombre) + ": " + texto.substr(0, 24));
            holdara::tsql::Lote l = Analizador::Analizar(texto);
            try {
                size_t escrito = 0;
                for (const auto& sql : escribir(*l.Sentencias[0])) escrito += sql.size();
                EXPECT_LE(escrito, 40 * texto.size());
            } catch (const ErrorTsql& e) {
                EXPECT_NE(e.Descripcion.find("is not supported"), std::string::npos) << e.Descripcion;
            }
        }
    }
    // The fuzzer's input that took seconds: refused with SQL Server's 191 or written, in linear size.
    const char* fuentes = std::getenv("HOLDARA_FUENTES");  // set by ctest; by hand, run from the sources
    // The path is relative to HOLDARA_FUENTES, or to the working directory when it is unset; the
    // file is read as raw bytes.
    std::ifstream archivo(std::filesystem::path(fuentes ? fuentes : ".") /
                              "fuzz/semillas/fuzz_traductor_sqlite/escritor-lento.sql",
                          std::ios::binary);
    // A missing input file stops the test here instead of passing with an empty text.
    ASSERT_TRUE(archivo);
    const std::string lento((std::istreambuf_iterator<char>(archivo)), std::istreambuf_iterator<char>());
    // Only the SQLite writer is used here. Each statement's output is measured against the size of
    // the whole input, and a refusal with any nonzero native number is also accepted.
    try {
        for (const auto& s : Analizador::Analizar(lento).Sentencias) {
            size_t escrito = 0;
            for (const auto& sql : holdara::EscritorSqlite::Escribir(*s, holdara::ContextoSqlite{})) escrito += sql.size();
            EXPECT_LE(escrito, 40 * lento.size());
        }
    } catch (const ErrorTsql& e) {
        EXPECT_NE(e.Nativo, 0) << e.Descripcion;
    }
}
