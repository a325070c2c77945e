// The Transact-SQL analyser and the SQLite writer on any text: every input is
// read or refused (ErrorTsql), never a crash, a hang, another exception or a
// sanitizer report; and whatever is written is SQL that SQLite can parse (it
// may name tables that do not exist, never carry a syntax error or a broken
// quotation, which is how a value could escape its literal).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RecorrerLote.h"
#include "db/sqlite/EscritorSqlite.h"
#include "db/sqlite/FuncionesSqlite.h"

namespace {

sqlite3* Base() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        holdara::FuncionesSqlite::Registrar(d);
        return d;
    }();
    return db;
}

void Comprobar(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Base(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        // SQLite's own parse errors, not names of ours quoted in a message.
        const std::string m = sqlite3_errmsg(Base());
        auto empieza = [&](const char* p) { return m.rfind(p, 0) == 0; };
        bool sintaxis = (empieza("near \"") && m.size() >= 12 && m.compare(m.size() - 12, 12, "syntax error") == 0) ||
                        empieza("unrecognized token") || m == "incomplete input";
        if (sintaxis) {
            std::fprintf(stderr, "written: %s\nSQLite: %s\n", sql.c_str(), m.c_str());
            std::abort();
        }
    }
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    holdara::fuzz::RecorrerLote(
        datos, tamano,
        [](const holdara::tsql::Sentencia& s, const holdara::ContextoSqlite& c) {
            for (const auto& sql : holdara::EscritorSqlite::Escribir(s, c)) Comprobar(sql);
        },
        [](const holdara::tsql::Expresion& e, const holdara::ContextoSqlite& c) {
            Comprobar(holdara::EscritorSqlite::Condicion(e, c));
        });
    return 0;
}
