/*
 * Turns the declared type text of a SQLite column into ADO terms: field type, schema type and
 * defined size, plus length, precision and scale where they apply. Interpretar lowercases the
 * text, takes the name before the first parenthesis, strips the exact-text marker and reads up to
 * two arguments with Argumentos. It then matches the name against SQL Server type names. Any other
 * name falls to substring tests in SQLite's affinity order.
 */
#include "db/sqlite/TiposSqlite.h"

#include <string>

#include "db/ado/Ado.h"

namespace holdara {

namespace {

constexpr int64_t kLargo = 2147483647;       // text, varchar(max), image
constexpr int64_t kLargoUnicode = 1073741823;  // ntext, nvarchar(max)

std::string Minusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// Numbers inside "(a, b)" after the type name.
void Argumentos(std::string_view s, std::optional<int64_t>& a, std::optional<int64_t>& b) {
    // Only the first '(' counts, and reading stops at ')'. Characters other than digits and commas
    // are ignored, a third argument is dropped, and no more digits are added once a number reaches
    // 10^12. "numeric(18, 4)" gives a=18 and b=4; "varchar(max)" sets neither.
    size_t abre = s.find('(');
    if (abre == std::string_view::npos) return;
    int64_t valor = 0;
    bool enNumero = false;
    int indice = 0;
    for (size_t i = abre + 1; i < s.size() && s[i] != ')'; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (valor < 1000000000000LL) valor = valor * 10 + (c - '0');
            enNumero = true;
        } else if (c == ',') {
            // A comma after an empty first argument leaves a unset: "(,4)" sets only b.
            if (enNumero && indice == 0) a = valor;
            ++indice;
            valor = 0;
            enNumero = false;
        }
    }
    if (enNumero) {
        if (indice == 0) a = valor;
        else if (indice == 1) b = valor;
    }
}

}  // namespace

TipoDeclarado TiposSqlite::Interpretar(std::string_view declarado) {
    std::string d = Minusculas(declarado);
    size_t abre = d.find('(');
    std::string base = d.substr(0, abre);
    while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
    while (!base.empty() && (base.front() == ' ' || base.front() == '\t')) base.erase(base.begin());
    // "numeric exacto_text": an exact column, the type its first word names.
    bool exacta = false;
    // The marker must be the last word and must follow a space. "numeric exacto_text" becomes
    // "numeric" with exacta set, while a bare "exacto_text" stays the base name and ends in the
    // text fallback.
    if (auto marca = base.rfind(" exacto_text"); marca != std::string::npos && marca + 12 == base.size()) {
        exacta = true;
        base.resize(marca);
        while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
    }

    std::optional<int64_t> a, b;
    Argumentos(d, a, b);
    // Any "max" after the parenthesis counts, so "varchar(max)" and "nvarchar( MAX )" both take
    // the long types.
    bool max = abre != std::string::npos && d.find("max", abre) != std::string::npos;

    TipoDeclarado t;
    t.GuardaDobles = !exacta && (base == "decimal" || base == "numeric" || base == "money" || base == "smallmoney");
    // fijo writes into t and returns a copy, so fields set before the call (Longitud, Precision,
    // Escala) travel with the result.
    auto fijo = [&](int ado, int esquema, int64_t tamano) {
        t.TipoAdo = ado;
        t.TipoEsquema = esquema;
        t.TamanoDefinido = tamano;
        return t;
    };
    // texto picks the sized type when a length is given and is not max, and otherwise the long
    // type with the fallback size. "varchar(50)" gives adVarChar with size 50, while "varchar" and
    // "varchar(max)" give adLongVarChar with size kLargo.
    auto texto = [&](int ado, int esquema, int largo, int64_t sinLargo) {
        if (a && !max) {
            t.Longitud = a;
            return fijo(ado, esquema, *a);
        }
        t.Longitud = sinLargo;
        return fijo(largo, esquema, sinLargo);
    };
    // No type name at all, as for an expression column or a bare "(5)", is marked unknown so the
    // caller decides by value.
    if (base.empty()) {
        t.Conocido = false;
        return fijo(adVarChar, adChar, 0);
    }
    if (base == "money" || base == "smallmoney" || base == "currency") return fijo(adCurrency, adCurrency, 8);
    if (base == "bit" || base == "boolean" || base == "bool") return fijo(adBoolean, adBoolean, 2);
    if (base == "tinyint") return fijo(adUnsignedTinyInt, adUnsignedTinyInt, 1);
    if (base == "smallint") return fijo(adSmallInt, adSmallInt, 2);
    if (base == "int" || base == "integer" || base == "mediumint") return fijo(adInteger, adInteger, 4);
    if (base == "bigint") return fijo(adBigInt, adBigInt, 8);
    if (base == "real") return fijo(adSingle, adSingle, 4);
    if (base == "float" || base == "double" || base == "double precision") return fijo(adDouble, adDouble, 8);
    // A missing precision or scale defaults to 18 or 0, so a bare "decimal" is read as
    // decimal(18,0).
    if (base == "decimal" || base == "numeric") {
        t.Precision = static_cast<int>(a.value_or(18));
        t.Escala = static_cast<int>(b.value_or(0));
        return fijo(adNumeric, adNumeric, 19);
    }
    if (base == "datetime" || base == "smalldatetime" || base == "datetime2" || base == "timestamp")
        return fijo(adDBTimeStamp, adDBTimeStamp, 16);
    if (base == "date") return fijo(adDBDate, adDBDate, 6);
    if (base == "time") return fijo(adDBTime, adDBTime, 6);
    if (base == "uniqueidentifier") return fijo(adGUID, adGUID, 16);
    if (base == "char" || base == "character") return texto(adChar, adChar, adLongVarChar, kLargo);
    if (base == "nchar" || base == "national character") return texto(adWChar, adWChar, adLongVarWChar, kLargoUnicode);
    if (base == "varchar" || base == "character varying" || base == "varying character")
        return texto(adVarChar, adChar, adLongVarChar, kLargo);
    if (base == "nvarchar" || base == "national varchar") return texto(adVarWChar, adWChar, adLongVarWChar, kLargoUnicode);
    if (base == "text" || base == "clob") { t.Longitud = kLargo; return fijo(adLongVarChar, adChar, kLargo); }
    if (base == "ntext") { t.Longitud = kLargoUnicode; return fijo(adLongVarWChar, adWChar, kLargoUnicode); }
    if (base == "binary") return texto(adBinary, adBinary, adLongVarBinary, kLargo);
    if (base == "varbinary") return texto(adVarBinary, adBinary, adLongVarBinary, kLargo);
    if (base == "image" || base == "blob") { t.Longitud = kLargo; return fijo(adLongVarBinary, adBinary, kLargo); }
    // SQLite's affinity rules for any other name.
    if (d.find("int") != std::string::npos) return fijo(adBigInt, adBigInt, 8);
    if (d.find("char") != std::string::npos || d.find("clob") != std::string::npos || d.find("text") != std::string::npos) {
        t.Longitud = kLargo;
        return fijo(adLongVarChar, adChar, kLargo);
    }
    if (d.find("real") != std::string::npos || d.find("floa") != std::string::npos || d.find("doub") != std::string::npos)
        return fijo(adDouble, adDouble, 8);
    return fijo(adNumeric, adNumeric, 19);
}

}  // namespace holdara
