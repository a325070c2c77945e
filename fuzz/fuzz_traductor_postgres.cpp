// The Transact-SQL analyser and the PostgreSQL writer on any text: every input
// is read or refused (ErrorTsql), never a crash, a hang, another exception or a
// sanitizer report. With the test server up (HOLDARA_PRUEBA_POSTGRESQL, as
// test.sh and scripts/servidor-pruebas.sh give it), each statement written is
// also parsed by that server, and one it answers with a syntax error is a
// fault: what the writer emits must at least be PostgreSQL. Nothing is run;
// names the fuzzer made up fail later, at analysis, and are no fault. The
// statements' meaning is proved by the table of statements.
#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RecorrerLote.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/postgres/EscritorPostgres.h"
#include "db/postgres/MotorPostgres.h"
#include "util/Utilidades.h"

namespace {

// The test server's connection, opened at the first input; nullptr without one.
PGconn* Servidor() {
    static PGconn* conexion = [] () -> PGconn* {
        const char* cadena = std::getenv("HOLDARA_PRUEBA_POSTGRESQL");
        if (!cadena || !*cadena) return nullptr;
        std::string host, puerto, base, usuario, clave;
        for (const auto& [k, v] : holdara::CadenaOdbc::Analizar(cadena)) {
            const std::string clave_ = holdara::Utilidades::Mayusculas(k);
            if (clave_ == "SERVERNAME" || clave_ == "SERVER") host = v;
            else if (clave_ == "PORT") puerto = v;
            else if (clave_ == "DATABASE") base = v;
            else if (clave_ == "UID") usuario = v;
            else if (clave_ == "PWD") clave = v;
        }
        const char* claves[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* valores[] = {host.c_str(), puerto.c_str(), base.c_str(), usuario.c_str(), clave.c_str(), nullptr};
        PGconn* c = PQconnectdbParams(claves, valores, 0);
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "fuzz_traductor_postgres: the test server did not answer: %s", PQerrorMessage(c));
            std::abort();
        }
        std::fprintf(stderr, "fuzz_traductor_postgres: statements parsed on the test server\n");
        return c;
    }();
    return conexion;
}

void Parsear(const std::string& sentencia) {
    PGconn* c = Servidor();
    if (!c) return;
    // The engine numbers the writer's "?" markers before sending, so does this.
    const std::string texto = holdara::MotorPostgres::NumerarParametros(sentencia);
    PGresult* r = PQprepare(c, "", texto.c_str(), 0, nullptr);
    const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && estado && std::strcmp(estado, "42601") == 0) {
        std::fprintf(stderr, "The server refused the syntax of what the writer wrote:\n%s\n%s", texto.c_str(),
                     PQresultErrorMessage(r));
        std::abort();
    }
    PQclear(r);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "fuzz_traductor_postgres: the test server closed the connection: %s", PQerrorMessage(c));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    holdara::fuzz::RecorrerLote(
        datos, tamano,
        [](const holdara::tsql::Sentencia& s, const holdara::ContextoSqlite& c) {
            for (const auto& sql : holdara::EscritorPostgres::Escribir(s, c)) Parsear(sql);
        },
        [](const holdara::tsql::Expresion& e, const holdara::ContextoSqlite& c) {
            Parsear(holdara::EscritorPostgres::Condicion(e, c));
        });
    return 0;
}
