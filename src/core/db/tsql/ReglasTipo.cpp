/*
 * Works out the SQL Server type of an expression from the types of its parts: literals,
 * two-operand arithmetic, the branches of CASE, COALESCE or UNION, built-in functions, and the
 * stored size of fixed types. Every rule is a static function without shared state. Aritmetica
 * ranks its operands with TipoSql::Mayor and sends exact numbers through ComoDecimal and Limitado
 * for precision and scale. Funcion calls Comun for COALESCE. A NULL operand usually gives way to
 * the other side, and an unknown operand usually gives the default, unknown TipoSql.
 */
#include "db/tsql/ReglasTipo.h"

#include <algorithm>

#include "db/tsql/ConversionesTsql.h"

namespace holdara::tsql {

namespace {

// A copy of `t` with another length; -1 marks the REPLACE, STUFF and REPLICATE results as max.
TipoSql Con(TipoSql t, int longitud) {
    t.Longitud = longitud;
    return t;
}

// A decimal result as SQL Server caps it at 38 digits, keeping the integral part.
TipoSql Limitado(int p, int s) {
    // Past 38 digits the scale shrinks so the integral digits fit, but never below min(s, 6).
    // p=40, s=10 has 30 integral digits, giving max(min(10,8), 6) = 8 and decimal(38,8); p=45,
    // s=10 has 35, giving decimal(38,6).
    if (p > 38) {
        int enteros = p - s;
        s = enteros < 32 ? std::max(std::min(s, 38 - enteros), std::min(s, 6)) : std::min(s, 6);
        p = 38;
    }
    return TipoSql::Decimal(p, s);
}

// bit counts as an integer here, so Aritmetica keeps it off the decimal path.
bool EsEntero(const TipoSql& t) { return t.Clase == ClaseTipo::Entero || t.Clase == ClaseTipo::Bit; }

}  // namespace

// Leading zeros are dropped, keeping one digit, and the length alone picks the type. "007" is int.
// A 10-digit string is compared as text with the int maximum, which works because both have equal
// length, so "2147483648" becomes decimal(10,0).
TipoSql ReglasTipo::DeNumero(std::string_view n) {
    if (n.find_first_of("eE") != std::string_view::npos) return TipoSql::Flotante();
    size_t punto = n.find('.');
    if (punto == std::string_view::npos) {
        std::string_view d = n;
        while (d.size() > 1 && d.front() == '0') d.remove_prefix(1);
        if (d.size() < 10 || (d.size() == 10 && d <= "2147483647")) return TipoSql::Entero();
        return TipoSql::Decimal(std::min<int>(38, static_cast<int>(d.size())), 0);
    }
    // Digits each side of the point, leading zeros included: "12.345" gives decimal(5,3), "0.5"
    // gives decimal(2,1) and ".5" gives decimal(1,1).
    int enteros = static_cast<int>(punto), decimales = static_cast<int>(n.size() - punto - 1);
    return TipoSql::Decimal(std::max(1, enteros + decimales), decimales);
}

TipoSql ReglasTipo::DeCadena(std::string_view valor, bool unicode) {
    // The length counts characters as ConversionesTsql::Caracteres counts them, and the empty
    // string '' still gets length 1.
    int n = static_cast<int>(ConversionesTsql::Caracteres(valor));
    return TipoSql::Texto(std::max(n, 1), unicode);
}

// Money keeps its precision (19, or 10 for smallmoney) with scale 4. int becomes decimal(10,0) and
// bit decimal(1,0) from their Precision. Float, text and dates come back unchanged.
TipoSql ReglasTipo::ComoDecimal(const TipoSql& t) {
    switch (t.Clase) {
        case ClaseTipo::Decimal: return t;
        case ClaseTipo::Moneda: return TipoSql::Decimal(t.Precision, 4);
        case ClaseTipo::Entero:
        case ClaseTipo::Bit: return TipoSql::Decimal(std::max(1, t.Precision), 0);
        default: return t;
    }
}

TipoSql ReglasTipo::Aritmetica(char op, const TipoSql& a, const TipoSql& b) {
    // NULL + NULL is int. NULL with anything takes the other side's type.
    if (a.Clase == ClaseTipo::Nulo) return b.Clase == ClaseTipo::Nulo ? TipoSql::Entero() : b;
    if (b.Clase == ClaseTipo::Nulo) return a;
    if (!a.Conocido() || !b.Conocido()) return TipoSql{};
    if (op == '+' && a.EsTexto() && b.EsTexto()) {
        // Lengths add up to at most 8000, and a max side keeps the result at max.
        // varchar(10)+nvarchar(5) is nvarchar(15).
        int largo = a.Longitud < 0 || b.Longitud < 0 ? -1 : std::min(8000, a.Longitud + b.Longitud);
        TipoSql t = TipoSql::Texto(largo, a.Unicode || b.Unicode);
        return t;
    }
    if (a.EsFecha() || b.EsFecha()) return a.EsFecha() ? a : b;
    TipoSql mayor = TipoSql::Mayor(a, b);
    // Text wins only against text or binary, and for any operator but + that gives no known type.
    if (mayor.EsTexto()) return TipoSql{};
    if (mayor.Clase == ClaseTipo::Flotante || mayor.Clase == ClaseTipo::Moneda) return mayor;
    if (EsEntero(mayor)) {
        if (mayor.Clase == ClaseTipo::Bit) return TipoSql::Entero();
        // tinyint + tinyint is still int in SQL Server's eyes only when it
        // overflows; the type stays the larger integer.
        return mayor;
    }
    // decimal with decimal, int or money.
    TipoSql x = ComoDecimal(a.EsTexto() ? mayor : a), y = ComoDecimal(b.EsTexto() ? mayor : b);
    int p1 = x.Precision, s1 = x.Escala, p2 = y.Precision, s2 = y.Escala;
    switch (op) {
        case '+':
        case '-': {
            int s = std::max(s1, s2);
            // decimal(5,2)+decimal(7,3): s = 3, p = max(3,4)+3+1 = 8, giving decimal(8,3).
            return Limitado(std::max(p1 - s1, p2 - s2) + s + 1, s);
        }
        // decimal(5,2)*decimal(7,3) gives decimal(13,5).
        case '*': return Limitado(p1 + p2 + 1, s1 + s2);
        case '/': {
            int s = std::max(6, s1 + p2 + 1);
            return Limitado(p1 - s1 + s2 + s, s);
        }
        // Any operator other than + - * / lands here and is typed as a modulo, from the smaller
        // integral part.
        default: {  // %
            int s = std::max(s1, s2);
            return Limitado(std::min(p1 - s1, p2 - s2) + s, s);
        }
    }
}

// NULLs are skipped, and an empty or all-NULL list stays Nulo. One unknown branch makes the whole
// result unknown, but the loop still finishes.
TipoSql ReglasTipo::Comun(const std::vector<TipoSql>& tipos) {
    TipoSql r = TipoSql::Nulo();
    bool desconocido = false;
    for (const auto& t : tipos) {
        if (t.Clase == ClaseTipo::Nulo) continue;
        if (!t.Conocido()) {
            desconocido = true;
            continue;
        }
        if (r.Clase == ClaseTipo::Nulo) {
            r = t;
            continue;
        }
        if (r.EsTexto() && t.EsTexto()) {
            // Texts keep the longer length, or max if either is max, and become Unicode if either
            // is.
            r.Longitud = r.Longitud < 0 || t.Longitud < 0 ? -1 : std::max(r.Longitud, t.Longitud);
            r.Unicode = r.Unicode || t.Unicode;
            continue;
        }
        if (r.Clase == ClaseTipo::Decimal && t.Clase == ClaseTipo::Decimal) {
            int s = std::max(r.Escala, t.Escala);
            // decimal(10,0) with decimal(5,4): s = 4, p = max(10,1)+4 = 14, giving decimal(14,4).
            r = Limitado(std::max(r.Precision - r.Escala, t.Precision - t.Escala) + s, s);
            continue;
        }
        // Any other mix takes the higher precedence. On a tie the earlier branch stays, since
        // Mayor keeps its first argument.
        r = TipoSql::Mayor(r, t);
    }
    if (desconocido) return TipoSql{};
    return r;
}

TipoSql ReglasTipo::Funcion(std::string_view n, const std::vector<TipoSql>& a) {
    // A missing argument counts as unknown.
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : TipoSql{}; };
    auto texto = [&](size_t i) {
        TipoSql t = arg(i);
        if (t.EsTexto()) return t;
        // A known non-text argument reads as varchar(30) and an unknown one as varchar(max), so
        // UPPER of an int is varchar(30).
        return TipoSql::Texto(t.Conocido() ? 30 : -1);
    };
    if (n == "LEN" || n == "CHARINDEX" || n == "DATALENGTH" || n == "DATEDIFF" || n == "DATEPART" || n == "YEAR" ||
        n == "MONTH" || n == "DAY" || n == "ASCII" || n == "UNICODE" || n == "COUNT" || n == "ISDATE" ||
        n == "PATINDEX" || n == "ISNUMERIC")
        return TipoSql::Entero();
    if (n == "QUOTENAME") return *TipoSql::DesdeNombre("nvarchar", {258});
    if (n == "CONCAT") return TipoSql::Texto(-1);
    // Cut or trimmed text is varying whatever the argument: RIGHT of a char(5)
    // is varchar(5), which keeps only the blanks it took.
    auto variable = [&](size_t i) {
        TipoSql t = texto(i);
        // Only the name changes, so the length stays. Texto itself never names char, so only
        // declared char and nchar types are renamed.
        if (t.Nombre == "char") t.Nombre = "varchar";
        else if (t.Nombre == "nchar") t.Nombre = "nvarchar";
        return t;
    };
    if (n == "UPPER" || n == "LOWER") return texto(0);
    if (n == "LTRIM" || n == "RTRIM" || n == "TRIM" || n == "REVERSE") return variable(0);
    if (n == "LEFT" || n == "RIGHT" || n == "SUBSTRING") return variable(0);
    if (n == "REPLACE" || n == "STUFF") return Con(texto(0), -1);
    if (n == "REPLICATE") return Con(texto(0), -1);
    if (n == "SPACE") return TipoSql::Texto(-1);
    if (n == "STR") return TipoSql::Texto(10);
    if (n == "CHAR") return *TipoSql::DesdeNombre("char", {1});
    if (n == "NCHAR") return *TipoSql::DesdeNombre("nchar", {1});
    // The first argument's type unless it is the NULL literal.
    if (n == "ISNULL" || n == "NULLIF") return arg(0).Clase == ClaseTipo::Nulo ? arg(1) : arg(0);
    if (n == "COALESCE") return Comun(a);
    if (n == "ABS" || n == "ROUND" || n == "SIGN" || n == "CEILING" || n == "FLOOR") {
        TipoSql t = arg(0);
        // CEILING and FLOOR drop the scale and keep the precision. A text argument gives float for
        // all five functions.
        if ((n == "CEILING" || n == "FLOOR") && t.Clase == ClaseTipo::Decimal) return TipoSql::Decimal(t.Precision, 0);
        if (t.EsTexto()) return TipoSql::Flotante();
        // ROUND of smallmoney is money: 214748.3647 rounds to 214748.365.
        if (n == "ROUND" && t.Nombre == "smallmoney") return *TipoSql::DesdeNombre("money", {});
        return t;
    }
    if (n == "POWER") {
        TipoSql t = arg(0);
        // Decimal is widened to 38 digits with the same scale. Text gives float, and other types
        // pass through unchanged.
        if (t.Clase == ClaseTipo::Decimal) return TipoSql::Decimal(38, t.Escala);
        if (t.EsTexto()) return TipoSql::Flotante();
        return t;
    }
    if (n == "SQRT" || n == "SQUARE" || n == "EXP" || n == "LOG" || n == "LOG10" || n == "PI" || n == "RAND")
        return TipoSql::Flotante();
    if (n == "GETDATE" || n == "SYSDATETIME" || n == "DATEADD") return TipoSql::FechaHora();
    if (n == "SCOPE_IDENTITY") return TipoSql::Decimal(38, 0);
    if (n == "SUM") {
        TipoSql t = arg(0);
        // Decimal sums are widened to 38 digits. int, smallint and tinyint sum to int, bigint and
        // float keep their type, and bit gives an unknown type.
        if (t.Clase == ClaseTipo::Decimal) return TipoSql::Decimal(38, t.Escala);
        if (t.Clase == ClaseTipo::Entero && t.Nombre != "bigint") return TipoSql::Entero();
        if (t.Clase == ClaseTipo::Bit) return TipoSql{};
        // SUM and AVG of smallmoney are money.
        if (t.Clase == ClaseTipo::Moneda) return *TipoSql::DesdeNombre("money", {});
        return t;
    }
    if (n == "AVG") {
        TipoSql t = arg(0);
        // The scale is at least 6, so AVG of decimal(10,2) is decimal(38,6).
        if (t.Clase == ClaseTipo::Decimal) return TipoSql::Decimal(38, std::max(6, t.Escala));
        if (t.Clase == ClaseTipo::Moneda) return *TipoSql::DesdeNombre("money", {});
        if (t.Clase == ClaseTipo::Entero && t.Nombre != "bigint") return TipoSql::Entero();
        return t;
    }
    if (n == "MIN" || n == "MAX") return arg(0);
    // Names not listed give an unknown type.
    return TipoSql{};
}

int ReglasTipo::BytesFijos(const TipoSql& t) {
    switch (t.Clase) {
        case ClaseTipo::Entero: return t.Nombre == "bigint" ? 8 : t.Nombre == "smallint" ? 2 : t.Nombre == "tinyint" ? 1 : 4;
        case ClaseTipo::Bit: return 1;
        case ClaseTipo::Moneda: return t.Nombre == "smallmoney" ? 4 : 8;
        case ClaseTipo::Flotante: return t.Nombre == "real" ? 4 : 8;
        case ClaseTipo::Fecha: return t.Nombre == "date" ? 3 : t.Nombre == "smalldatetime" ? 4 : 8;
        // Stored size by precision tier: decimal(18,4) takes 9 bytes. Texts, binaries, unknown and
        // NULL give 0.
        case ClaseTipo::Decimal: return t.Precision <= 9 ? 5 : t.Precision <= 19 ? 9 : t.Precision <= 28 ? 13 : 17;
        default: return 0;
    }
}

}  // namespace holdara::tsql
