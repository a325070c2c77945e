/*
 * Builds and reads TipoSql values. The factories fill class, lower-case name, precision and scale
 * through Hacer. DesdeNombre turns a SQL Server type name and its numeric arguments into a type
 * and refuses arguments out of range. Declarado splits declared column text into name and
 * arguments, tries DesdeNombre, then falls back to looser names. Sql writes a type back out, and
 * Precedencia with Mayor ranks two types for a mixed operation.
 */
#include "db/tsql/TipoSql.h"

#include <algorithm>
#include <cctype>

namespace holdara::tsql {

namespace {

// Bytes go through std::tolower as unsigned char, so bytes above 127 are valid input.
std::string Minusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Length, Unicode and FechaIso keep their defaults, and callers set them afterwards.
TipoSql Hacer(ClaseTipo clase, std::string nombre, int precision = 0, int escala = 0) {
    TipoSql t;
    t.Clase = clase;
    t.Nombre = std::move(nombre);
    t.Precision = precision;
    t.Escala = escala;
    return t;
}

}  // namespace

TipoSql TipoSql::Entero() { return Hacer(ClaseTipo::Entero, "int", 10); }
// A length of 0 means no length was given, and Sql then writes the bare name.
TipoSql TipoSql::Texto(int longitud, bool unicode) {
    TipoSql t = Hacer(ClaseTipo::Texto, unicode ? "nvarchar" : "varchar");
    t.Longitud = longitud;
    t.Unicode = unicode;
    return t;
}
TipoSql TipoSql::FechaHora() { return Hacer(ClaseTipo::Fecha, "datetime"); }
TipoSql TipoSql::Flotante() { return Hacer(ClaseTipo::Flotante, "float", 53); }
// Out-of-range values are clamped, not refused: Decimal(45, 50) is numeric(38,38) and Decimal(0,
// -1) is numeric(1,0).
TipoSql TipoSql::Decimal(int precision, int escala) {
    precision = std::clamp(precision, 1, 38);
    escala = std::clamp(escala, 0, precision);
    return Hacer(ClaseTipo::Decimal, "numeric", precision, escala);
}
TipoSql TipoSql::DeBits() { return Hacer(ClaseTipo::Bit, "bit", 1); }
TipoSql TipoSql::Nulo() { return Hacer(ClaseTipo::Nulo, ""); }

bool TipoSql::EsNumero() const {
    return Clase == ClaseTipo::Entero || Clase == ClaseTipo::Bit || Clase == ClaseTipo::Moneda ||
           Clase == ClaseTipo::Decimal || Clase == ClaseTipo::Flotante;
}

// Names match in any case, and extra arguments are ignored for types that take none, so int(5) is
// int.
std::optional<TipoSql> TipoSql::DesdeNombre(std::string_view nombreDado, const std::vector<int>& a, bool maximo) {
    std::string n = Minusculas(nombreDado);
    auto arg = [&](size_t i, int defecto) { return i < a.size() ? a[i] : defecto; };
    if (n == "int" || n == "integer") return Entero();
    if (n == "bigint") return Hacer(ClaseTipo::Entero, "bigint", 19);
    if (n == "smallint") return Hacer(ClaseTipo::Entero, "smallint", 5);
    if (n == "tinyint") return Hacer(ClaseTipo::Entero, "tinyint", 3);
    if (n == "bit") return DeBits();
    if (n == "money") return Hacer(ClaseTipo::Moneda, "money", 19, 4);
    if (n == "smallmoney") return Hacer(ClaseTipo::Moneda, "smallmoney", 10, 4);
    if (n == "decimal" || n == "numeric" || n == "dec") {
        // Without arguments decimal is decimal(18,0). The name keeps "decimal" or "numeric" as
        // written, and "dec" becomes "decimal".
        int p = arg(0, 18), s = arg(1, 0);
        if (p < 1 || p > 38 || s < 0 || s > p) return std::nullopt;
        TipoSql t = Decimal(p, s);
        t.Nombre = n == "dec" ? "decimal" : n;
        return t;
    }
    if (n == "float") {
        int bits = arg(0, 53);
        if (bits < 1 || bits > 53) return std::nullopt;
        // float(1) to float(24) is real, and float(25) to float(53) is float.
        return bits <= 24 ? Hacer(ClaseTipo::Flotante, "real", 24) : Flotante();
    }
    if (n == "real") return Hacer(ClaseTipo::Flotante, "real", 24);
    if (n == "datetime") return FechaHora();
    if (n == "smalldatetime") return Hacer(ClaseTipo::Fecha, "smalldatetime");
    if (n == "date" || n == "datetime2") {
        TipoSql t = Hacer(ClaseTipo::Fecha, n);
        t.FechaIso = true;
        return t;
    }
    if (n == "char" || n == "varchar" || n == "nchar" || n == "nvarchar") {
        TipoSql t = Hacer(ClaseTipo::Texto, n);
        t.Unicode = n[0] == 'n';
        // Each check below refuses: max on char or nchar, two or more lengths, or a length outside
        // 1..8000 (1..4000 for nchar and nvarchar). A missing length leaves 0.
        t.Longitud = maximo ? -1 : arg(0, 0);
        if (maximo && (n == "char" || n == "nchar")) return std::nullopt;
        if (!maximo && a.size() > 1) return std::nullopt;
        if (!maximo && !a.empty() && (t.Longitud < 1 || t.Longitud > (t.Unicode ? 4000 : 8000))) return std::nullopt;
        return t;
    }
    if (n == "text" || n == "ntext") {
        TipoSql t = Hacer(ClaseTipo::Texto, n);
        t.Unicode = n == "ntext";
        t.Longitud = -1;
        return t;
    }
    if (n == "binary" || n == "varbinary" || n == "image") {
        TipoSql t = Hacer(ClaseTipo::Binario, n);
        // Binary lengths are not range-checked, and image is always max.
        t.Longitud = maximo || n == "image" ? -1 : arg(0, 0);
        return t;
    }
    return std::nullopt;
}

TipoSql TipoSql::Declarado(std::string_view declarado) {
    // "NUMERIC(18, 4)" / "VARCHAR(MAX)" / "INT IDENTITY" ...: the name, then its arguments.
    size_t i = 0;
    while (i < declarado.size() && std::isspace(static_cast<unsigned char>(declarado[i]))) ++i;
    size_t inicio = i;
    while (i < declarado.size() && (std::isalnum(static_cast<unsigned char>(declarado[i])) || declarado[i] == '_')) ++i;
    // The name is the first run of letters, digits and underscores after the leading blanks, so
    // "INT IDENTITY" reads as int.
    std::string nombre = Minusculas(declarado.substr(inicio, i - inicio));
    if (nombre == "double") nombre = "float";
    if (nombre == "character") nombre = "char";
    std::vector<int> args;
    bool maximo = false;
    size_t abre = declarado.find('(', i);
    if (abre != std::string_view::npos) {
        size_t cierra = declarado.find(')', abre);
        std::string dentro(declarado.substr(abre + 1, cierra == std::string_view::npos ? std::string_view::npos
                                                                                         : cierra - abre - 1));
        size_t p = 0;
        while (p < dentro.size()) {
            size_t coma = dentro.find(',', p);
            std::string parte = dentro.substr(p, coma == std::string::npos ? std::string::npos : coma - p);
            std::string limpio;
            for (char c : parte)
                if (!std::isspace(static_cast<unsigned char>(c))) limpio += c;
            // Each comma piece loses its blanks. "max" sets the max flag. Digit strings under nine
            // characters fit stoi without overflow. Anything else, such as "1e3", is skipped.
            if (Minusculas(limpio) == "max") maximo = true;
            else if (!limpio.empty() && std::all_of(limpio.begin(), limpio.end(), ::isdigit) && limpio.size() < 9)
                args.push_back(std::stoi(limpio));
            if (coma == std::string::npos) break;
            p = coma + 1;
        }
    }
    // A name DesdeNombre refuses still reaches the fallbacks below: "VARCHAR(9000)" becomes
    // varchar(max) through the "char" test, while "decimal(40,2)" matches none and becomes
    // unknown.
    if (auto t = DesdeNombre(nombre, args, maximo)) return *t;
    // What SQLite and other tools declare.
    if (nombre.find("int") != std::string::npos) return Hacer(ClaseTipo::Entero, "bigint", 19);
    if (nombre.find("char") != std::string::npos || nombre.find("clob") != std::string::npos || nombre == "text" ||
        nombre == "string")
        return Texto(-1);
    if (nombre == "real" || nombre == "double" || nombre == "floating") return Flotante();
    if (nombre == "timestamp") return FechaHora();
    if (nombre == "boolean" || nombre == "bool") return DeBits();
    // An empty declaration also ends here as unknown.
    return TipoSql{};
}

std::string TipoSql::Sql() const {
    switch (Clase) {
        case ClaseTipo::Texto:
        case ClaseTipo::Binario:
            if (Nombre == "text" || Nombre == "ntext" || Nombre == "image") return Nombre;
            // -1 is written as "(max)" and 0 as the bare name. Decimal always shows both numbers,
            // as in "numeric(18,4)".
            if (Longitud < 0) return Nombre + "(max)";
            if (Longitud > 0) return Nombre + "(" + std::to_string(Longitud) + ")";
            return Nombre;
        case ClaseTipo::Decimal:
            return Nombre + "(" + std::to_string(Precision) + "," + std::to_string(Escala) + ")";
        default:
            return Nombre;
    }
}

// Only the order of the numbers matters: date above float, above decimal, money, integers, bit,
// nvarchar, varchar and binary. Unknown and NULL rank 0.
int TipoSql::Precedencia() const {
    switch (Clase) {
        case ClaseTipo::Fecha: return 90;
        case ClaseTipo::Flotante: return Nombre == "real" ? 79 : 80;
        case ClaseTipo::Decimal: return 70;
        case ClaseTipo::Moneda: return Nombre == "smallmoney" ? 64 : 65;
        case ClaseTipo::Entero:
            return Nombre == "bigint" ? 58 : Nombre == "smallint" ? 56 : Nombre == "tinyint" ? 55 : 57;
        case ClaseTipo::Bit: return 50;
        case ClaseTipo::Texto: return Unicode ? 41 : 40;
        case ClaseTipo::Binario: return 30;
        default: return 0;
    }
}

// On equal precedence `a` wins.
TipoSql TipoSql::Mayor(const TipoSql& a, const TipoSql& b) { return a.Precedencia() >= b.Precedencia() ? a : b; }

}  // namespace holdara::tsql
