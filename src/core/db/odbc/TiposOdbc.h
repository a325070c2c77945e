#pragma once
// ODBC column types to ADO's data type codes and defined sizes, as ADO's
// providers show the same server types.

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/ado/Ado.h"

namespace holdara {

class TiposOdbc {
public:
    // ADO type of a column the driver describes as `tipoSql` with type name
    // `nombreTipo` (money and smallmoney are told apart from decimal by name)
    // and column size `tamano` (0 for varchar(max) and the like).
    static int TipoAdoDeSql(SQLSMALLINT tipoSql, std::string_view nombreTipo, int64_t tamano);

    // ADO's DefinedSize: the declared length for text and binary columns, the
    // storage size for the others.
    static int64_t TamanoDefinido(int tipoAdo, int64_t tamano);

    // DATA_TYPE of the columns rowset for a field type: the providers report
    // every char/varchar/text as 129, nchar/nvarchar/ntext as 130 and binary
    // kinds as 128; other types as the field does.
    static int TipoEsquema(int tipoAdo);

    static bool EsTexto(int tipoAdo);
    static bool EsBinario(int tipoAdo);
    static bool EsLargo(int tipoAdo);

    // A number as a driver writes it in text (blanks around and a leading "+"
    // allowed); nothing when the whole text is not one.
    static std::optional<int64_t> EnteroDeTexto(std::string_view texto);
    static std::optional<double> RealDeTexto(std::string_view texto);
};

}  // namespace holdara
