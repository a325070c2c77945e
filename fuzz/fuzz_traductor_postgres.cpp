// The Transact-SQL analyser and the PostgreSQL writer on any text: every input
// is read or refused (ErrorTsql), never a crash, a hang, another exception or a
// sanitizer report. What is written is not run here (that needs a server); the
// statements' meaning is proved by the table of statements on the test server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/postgres/EscritorPostgres.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"

namespace {

void Escribir(const std::vector<holdara::tsql::PtrSentencia>& sentencias, const holdara::ContextoSqlite& c) {
    using holdara::tsql::ClaseSentencia;
    for (const auto& s : sentencias) {
        try {
            switch (s->Clase) {
                case ClaseSentencia::Comenzar:
                case ClaseSentencia::Confirmar:
                case ClaseSentencia::Deshacer:
                case ClaseSentencia::Opcion: break;
                case ClaseSentencia::Si:
                    holdara::EscritorPostgres::Condicion(*s->Condicion, c);
                    Escribir(s->Entonces, c);
                    Escribir(s->SiNo, c);
                    break;
                case ClaseSentencia::Bloque: Escribir(s->Entonces, c); break;
                default: holdara::EscritorPostgres::Escribir(*s, c);
            }
        } catch (const holdara::tsql::ErrorTsql&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string texto(reinterpret_cast<const char*>(datos), tamano);
    try {
        holdara::tsql::Lote lote = holdara::tsql::Analizador::Analizar(texto);
        holdara::ContextoSqlite c;
        c.Identidad = 7;
        Escribir(lote.Sentencias, c);
    } catch (const holdara::tsql::ErrorTsql&) {
    }
    return 0;
}
