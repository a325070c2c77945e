// The Transact-SQL analyser and the PostgreSQL writer on any text: every input
// is read or refused (ErrorTsql), never a crash, a hang, another exception or a
// sanitizer report. What is written is not run here (that needs a server); the
// statements' meaning is proved by the table of statements on the test server.
#include <cstddef>
#include <cstdint>

#include "RecorrerLote.h"
#include "db/postgres/EscritorPostgres.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    holdara::fuzz::RecorrerLote(
        datos, tamano,
        [](const holdara::tsql::Sentencia& s, const holdara::ContextoSqlite& c) { holdara::EscritorPostgres::Escribir(s, c); },
        [](const holdara::tsql::Expresion& e, const holdara::ContextoSqlite& c) { holdara::EscritorPostgres::Condicion(e, c); });
    return 0;
}
