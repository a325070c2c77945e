#pragma once
// The length check behind SQL Server's truncation error 8152 on SQLite: two
// temporary triggers per table that refuse a text longer than its column's
// declared length (trailing blanks not counted). Both SQLite paths — the
// native engine and the SQLite ODBC driver — build them here, so they agree.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class DisparadoresLongitud {
public:
    static constexpr const char* TextoTruncado = "String or binary data would be truncated.";

    struct Columna {
        std::string Nombre;
        std::string TipoDeclarado;  // as pragma_table_info gives it ("VARCHAR(50)")
    };

    // The statements, one each, that replace a table's length triggers; none
    // when no column has a declared length.
    static std::vector<std::string> Crear(const std::string& tabla, const std::vector<Columna>& columnas);
    // The statements, one each, that drop them.
    static std::vector<std::string> Quitar(const std::string& tabla);

    // A name between double quotes, quotes inside doubled.
    static std::string Citar(std::string_view nombre);
};

}  // namespace holdara
