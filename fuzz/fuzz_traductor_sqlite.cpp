// The Transact-SQL to SQLite rewriting on any text: it answers every input
// without an exception, crash, hang or sanitizer report, and its two forms
// agree (the text form is the statements joined by ";\n").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/sqlite/TraductorSqlite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string texto(reinterpret_cast<const char*>(datos), tamano);
    const std::vector<std::string> sentencias = holdara::TraductorSqlite::Traducir(texto);
    std::string unidas;
    for (size_t i = 0; i < sentencias.size(); ++i) {
        if (i) unidas += ";\n";
        unidas += sentencias[i];
    }
    if (holdara::TraductorSqlite::TraducirTexto(texto) != unidas) std::abort();
    return 0;
}
