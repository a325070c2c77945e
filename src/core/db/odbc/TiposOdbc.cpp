#include "db/odbc/TiposOdbc.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace holdara {

namespace {

std::string Minusculas(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    return r;
}

constexpr int64_t kLargo = 2147483647;

}  // namespace

int TiposOdbc::TipoAdoDeSql(SQLSMALLINT tipoSql, std::string_view nombreTipo, int64_t tamano) {
    std::string nombre = Minusculas(nombreTipo);
    if (nombre == "money" || nombre == "smallmoney") return TipoAdo::Currency;
    switch (tipoSql) {
    case SQL_CHAR: return TipoAdo::Char;
    case SQL_VARCHAR: return tamano <= 0 || tamano >= kLargo ? TipoAdo::LongVarChar : TipoAdo::VarChar;
    case SQL_LONGVARCHAR: return TipoAdo::LongVarChar;
    case SQL_WCHAR: return TipoAdo::WChar;
    case SQL_WVARCHAR: return tamano <= 0 || tamano >= kLargo ? TipoAdo::LongVarWChar : TipoAdo::VarWChar;
    case SQL_WLONGVARCHAR: return TipoAdo::LongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return TipoAdo::Numeric;
    case SQL_SMALLINT: return TipoAdo::SmallInt;
    case SQL_INTEGER: return TipoAdo::Integer;
    case SQL_TINYINT: return TipoAdo::UnsignedTinyInt;
    case SQL_BIGINT: return TipoAdo::BigInt;
    case SQL_REAL: return TipoAdo::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE: return TipoAdo::Double;
    case SQL_BIT: return TipoAdo::Boolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return TipoAdo::DBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154: return TipoAdo::DBTime;  // SQL Server's time(n)
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case -155: return TipoAdo::DBTimeStamp;  // datetimeoffset
    case SQL_BINARY: return TipoAdo::Binary;
    case SQL_VARBINARY: return tamano <= 0 || tamano >= kLargo ? TipoAdo::LongVarBinary : TipoAdo::VarBinary;
    case SQL_LONGVARBINARY: return TipoAdo::LongVarBinary;
    case SQL_GUID: return TipoAdo::Guid;
    default: return TipoAdo::VarChar;
    }
}

int64_t TiposOdbc::TamanoDefinido(int tipoAdo, int64_t tamano) {
    switch (tipoAdo) {
    case TipoAdo::Boolean:
    case TipoAdo::SmallInt: return 2;
    case TipoAdo::UnsignedTinyInt:
    case TipoAdo::TinyInt: return 1;
    case TipoAdo::Integer:
    case TipoAdo::Single: return 4;
    case TipoAdo::BigInt:
    case TipoAdo::Double:
    case TipoAdo::Currency:
    case TipoAdo::Date: return 8;
    case TipoAdo::Numeric:
    case TipoAdo::Decimal: return 19;
    case TipoAdo::DBTimeStamp: return 16;
    case TipoAdo::DBDate: return 6;
    case TipoAdo::DBTime: return 6;
    case TipoAdo::Guid: return 16;
    case TipoAdo::LongVarChar:
    case TipoAdo::LongVarWChar:
    case TipoAdo::LongVarBinary: return kLargo;
    default: return tamano > 0 ? tamano : kLargo;
    }
}

int TiposOdbc::TipoEsquema(int t) {
    switch (t) {
    case TipoAdo::Char:
    case TipoAdo::VarChar:
    case TipoAdo::LongVarChar: return TipoAdo::Char;
    case TipoAdo::WChar:
    case TipoAdo::VarWChar:
    case TipoAdo::LongVarWChar: return TipoAdo::WChar;
    case TipoAdo::Binary:
    case TipoAdo::VarBinary:
    case TipoAdo::LongVarBinary: return TipoAdo::Binary;
    default: return t;
    }
}

bool TiposOdbc::EsTexto(int t) {
    return t == TipoAdo::Char || t == TipoAdo::VarChar || t == TipoAdo::LongVarChar || t == TipoAdo::WChar ||
           t == TipoAdo::VarWChar || t == TipoAdo::LongVarWChar;
}

bool TiposOdbc::EsBinario(int t) {
    return t == TipoAdo::Binary || t == TipoAdo::VarBinary || t == TipoAdo::LongVarBinary;
}

bool TiposOdbc::EsLargo(int t) {
    return t == TipoAdo::LongVarChar || t == TipoAdo::LongVarWChar || t == TipoAdo::LongVarBinary;
}

}  // namespace holdara
