#pragma once
// Decimal and money columns of the embedded engine keep their values as the
// text of the exact number ("922337203685477.5807"): SQLite's own numbers are
// 64-bit integers and doubles, which lose digits. Such a column is declared
// with a type that still names the SQL Server type ("NUMERIC EXACTO_TEXT(18,4)",
// read as numeric(18,4); the marker word gives it text affinity, so nothing
// SQLite stores there is turned into a double) and with the collation
// HOLDARA_NUM, which orders those texts as the numbers they are. Comparisons,
// ORDER BY, MIN/MAX, DISTINCT, keys and indexes on the column then follow the
// numbers. Columns declared before (MONEY, DECIMAL(18,4): numeric affinity)
// keep integers and doubles and are read as before.

#include <string>
#include <string_view>

namespace holdara {

class NumeroTextoSqlite {
public:
    static constexpr const char* Colacion = "HOLDARA_NUM";
    static constexpr const char* Marca = "EXACTO_TEXT";

    // <0, 0, >0 by numeric value; "1.50" equals "1.5" and "1.5e0". A text that
    // is no number sorts after every number, by its bytes: a total order.
    static int Comparar(std::string_view a, std::string_view b);
    static int CompararSqlite(void*, int longitudA, const void* a, int longitudB, const void* b);

    // The declared type of such a column: "NUMERIC EXACTO_TEXT(18,4)", "MONEY EXACTO_TEXT".
    static std::string Declaracion(std::string_view nombre, int precision, int escala, bool conArgumentos);
};

}  // namespace holdara
