#pragma once
// What the two writer fuzz targets share: every input read as a Transact-SQL
// batch, and each statement of it (inside IF and BEGIN ... END too) handed to
// the writer under test; a refusal (ErrorTsql) is an answer, anything else
// escapes to libFuzzer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite/EscritorSqlite.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"

namespace holdara::fuzz {

// escribir(const tsql::Sentencia&, const ContextoSqlite&); condicion(const tsql::Expresion&, const ContextoSqlite&).
template <typename Escribir, typename Condicion>
void RecorrerSentencias(const std::vector<tsql::PtrSentencia>& sentencias, const ContextoSqlite& c, Escribir escribir,
                        Condicion condicion) {
    using tsql::ClaseSentencia;
    for (const auto& s : sentencias) {
        try {
            switch (s->Clase) {
                case ClaseSentencia::Comenzar:
                case ClaseSentencia::Confirmar:
                case ClaseSentencia::Deshacer:
                case ClaseSentencia::Opcion: break;
                case ClaseSentencia::Si:
                    condicion(*s->Condicion, c);
                    RecorrerSentencias(s->Entonces, c, escribir, condicion);
                    RecorrerSentencias(s->SiNo, c, escribir, condicion);
                    break;
                case ClaseSentencia::Bloque: RecorrerSentencias(s->Entonces, c, escribir, condicion); break;
                default: escribir(*s, c);
            }
        } catch (const tsql::ErrorTsql&) {
        }
    }
}

template <typename Escribir, typename Condicion>
void RecorrerLote(const uint8_t* datos, size_t tamano, Escribir escribir, Condicion condicion) {
    const std::string texto(reinterpret_cast<const char*>(datos), tamano);
    try {
        tsql::Lote lote = tsql::Analizador::Analizar(texto);
        ContextoSqlite c;
        c.Identidad = 7;
        RecorrerSentencias(lote.Sentencias, c, escribir, condicion);
    } catch (const tsql::ErrorTsql&) {
    }
}

}  // namespace holdara::fuzz
