/*
 * Maps the type a driver reports for a column to an ADO data type code and a defined size, folds
 * those codes into the schema rowset's text, wide-text and binary families, classifies them, and
 * parses numbers a driver hands back as text. TipoAdoDeSql comes first for a described column, and
 * its code then feeds TamanoDefinido, TipoEsquema and the Es* predicates. The functions keep no
 * state and share only the kLargo bound.
 */
#include "db/odbc/TiposOdbc.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace holdara {

namespace {

// Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string Minusculas(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    return r;
}

// The largest 32-bit signed integer. A length at or above it, or at or below zero, is read as
// unbounded and picks a long type.
constexpr int64_t kLargo = 2147483647;

}  // namespace

int TiposOdbc::TipoAdoDeSql(SQLSMALLINT tipoSql, std::string_view nombreTipo, int64_t tamano) {
    // The name check precedes the switch so that a money column never reaches the decimal case;
    // lower-casing lets "MONEY" match too.
    std::string nombre = Minusculas(nombreTipo);
    if (nombre == "money" || nombre == "smallmoney") return adCurrency;
    switch (tipoSql) {
    case SQL_CHAR: return adChar;
    // For example, varchar(50) reported with tamano 50 gives adVarChar, while a size of 0 or
    // 2147483647 gives adLongVarChar.
    case SQL_VARCHAR: return tamano <= 0 || tamano >= kLargo ? adLongVarChar : adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return tamano <= 0 || tamano >= kLargo ? adLongVarWChar : adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_TINYINT: return adUnsignedTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154: return adDBTime;  // SQL Server's time(n)
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case -155: return adDBTimeStamp;  // datetimeoffset
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return tamano <= 0 || tamano >= kLargo ? adLongVarBinary : adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    // Any SQL type code not listed above is read as variable-length text.
    default: return adVarChar;
    }
}

int64_t TiposOdbc::TamanoDefinido(int tipoAdo, int64_t tamano) {
    switch (tipoAdo) {
    case adBoolean:
    case adSmallInt: return 2;
    case adUnsignedTinyInt:
    case adTinyInt: return 1;
    case adInteger:
    case adSingle: return 4;
    case adBigInt:
    case adDouble:
    case adCurrency:
    case adDate: return 8;
    case adNumeric:
    case adDecimal: return 19;
    case adDBTimeStamp: return 16;
    case adDBDate: return 6;
    case adDBTime: return 6;
    case adGUID: return 16;
    case adLongVarChar:
    case adLongVarWChar:
    case adLongVarBinary: return kLargo;
    // Text and binary types of bounded length keep their declared length; a zero or negative
    // length becomes kLargo, so adVarChar with 0 gives 2147483647.
    default: return tamano > 0 ? tamano : kLargo;
    }
}

int TiposOdbc::TipoEsquema(int t) {
    switch (t) {
    case adChar:
    case adVarChar:
    case adLongVarChar: return adChar;
    case adWChar:
    case adVarWChar:
    case adLongVarWChar: return adWChar;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return adBinary;
    default: return t;
    }
}

bool TiposOdbc::EsTexto(int t) {
    return t == adChar || t == adVarChar || t == adLongVarChar || t == adWChar ||
           t == adVarWChar || t == adLongVarWChar;
}

bool TiposOdbc::EsBinario(int t) {
    return t == adBinary || t == adVarBinary || t == adLongVarBinary;
}

bool TiposOdbc::EsLargo(int t) {
    return t == adLongVarChar || t == adLongVarWChar || t == adLongVarBinary;
}

std::optional<int64_t> TiposOdbc::EnteroDeTexto(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars rejects a leading '+', so one is dropped here. Only spaces are trimmed, not tabs.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Fails on a partial parse ("12x" stops before 'x'), on a value out of int64 range, and on a
    // text that was empty or held only spaces or a '+'.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

std::optional<double> TiposOdbc::RealDeTexto(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    // from_chars ignores the global locale, so the decimal separator is always '.', whatever the
    // process locale is.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return d;
}

}  // namespace holdara
