#pragma once
// The text collation of the embedded engine: equal texts as SQL Server's default
// collation sees them. Letter case is ignored (ASCII and the Latin-1 / Windows-1252
// letters, in UTF-8), accents are not, and trailing blanks are ignored.
//
// It has a name of its own instead of replacing NOCASE: a file whose indexes were
// built with another NOCASE would silently return wrong rows, while an unknown
// collation name fails loudly in a tool that lacks it. The same comparison is
// built into the loadable extension (holdara_sqlite_ext) for the ODBC driver.

#include <string_view>

namespace holdara {

class ColacionHoldara {
public:
    static constexpr const char* Nombre = "HOLDARA_CI";

    // <0, 0, >0 as memcmp. A total order: equal means same folded text.
    static int Comparar(std::string_view a, std::string_view b);

    // The callback shape sqlite3_create_collation expects.
    static int CompararSqlite(void*, int longitudA, const void* a, int longitudB, const void* b);
};

}  // namespace holdara
