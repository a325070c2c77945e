/*
 * Rewrites a Transact-SQL batch into SQLite statements in three passes. Tokenizar cuts the text
 * into tokens, keeps whitespace and comments, and turns #date# literals into quoted ISO dates.
 * Dividir groups the tokens into statements at top-level semicolons, at GO lines and at statement
 * keywords that open a new line. ReglasDeSentencia drops, replaces or splits whole statements, and
 * one Emisor per statement writes its tokens out, rewriting brackets, dbo prefixes, TOP, table
 * hints and several built-in functions. Token texts are views into the input, so the input must
 * outlive the tokens, as it does within Traducir.
 */
#include "db/sqlite/TraductorSqlite.h"

#include <array>
#include <cstdio>
#include <optional>

namespace holdara {

namespace {

enum class TipoToken { Espacio, Comentario, Cadena, Palabra, Citado, Numero, Fecha, Simbolo };

// texto views the source text. When reemplazado is set, propio is written instead, and tokens
// built by Texto carry only propio.
struct Token {
    TipoToken tipo = TipoToken::Simbolo;
    std::string_view texto;
    bool saltoLinea = false;  // whitespace holding a line break
    bool prefijoN = false;    // N'...'
    std::string propio;       // replacement text (dates, rewritten keywords)
    bool reemplazado = false;
};

bool EsLetraAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool EsDigito(unsigned char c) { return c >= '0' && c <= '9'; }
bool EsBlanco(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// '@' and '#' start words, so variables and temp-table names are single Palabra tokens, and bytes
// from 0x80 up let UTF-8 identifiers through. A '#' before a digit is tried as a date first.
bool EsInicioPalabra(unsigned char c) { return EsLetraAscii(c) || c == '_' || c == '@' || c == '#' || c >= 0x80; }
bool EsParteDePalabra(unsigned char c) { return EsInicioPalabra(c) || EsDigito(c) || c == '$'; }

std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Case-insensitive for ASCII letters only, and only Palabra tokens match, so a quoted [SELECT] or
// a string literal never counts as a keyword.
bool Es(const Token& t, std::string_view palabraMayuscula) {
    if (t.tipo != TipoToken::Palabra || t.texto.size() != palabraMayuscula.size()) return false;
    for (size_t i = 0; i < t.texto.size(); ++i) {
        char c = t.texto[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != palabraMayuscula[i]) return false;
    }
    return true;
}

template <size_t N>
bool EsAlguna(const Token& t, const std::array<std::string_view, N>& lista) {
    for (auto p : lista)
        if (Es(t, p)) return true;
    return false;
}

bool EsSimbolo(const Token& t, std::string_view s) { return t.tipo == TipoToken::Simbolo && t.texto == s; }
bool EsSignificativo(const Token& t) { return t.tipo != TipoToken::Espacio && t.tipo != TipoToken::Comentario; }

// ---- #date# literals as VB writes them: #m/d/yyyy [h:mm[:ss] [AM|PM]]# ----

bool LeerNumero(std::string_view s, size_t& i, int& valor, size_t maxDigitos) {
    // Reads at most maxDigitos digits and reports whether it read any. The caller checks what
    // follows, so "12345" read with a limit of 4 leaves i on the fifth digit, which then fails the
    // next test.
    size_t inicio = i;
    valor = 0;
    while (i < s.size() && EsDigito(static_cast<unsigned char>(s[i])) && i - inicio < maxDigitos)
        valor = valor * 10 + (s[i++] - '0');
    return i > inicio;
}

void SaltarBlancos(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// A first group of exactly four digits means year/month/day, and any other length means
// month/day/year. Both separators must be the same '/' or '-'. "1/5/99" gives '1999-01-05' and
// "2024-3-7" gives '2024-03-07'.
std::optional<std::string> FechaVB(std::string_view s) {
    size_t i = 0;
    SaltarBlancos(s, i);
    int a = 0, b = 0, c = 0;
    size_t inicioA = i;
    if (!LeerNumero(s, i, a, 4)) return std::nullopt;
    bool anioPrimero = i - inicioA == 4;
    if (i >= s.size() || (s[i] != '/' && s[i] != '-')) return std::nullopt;
    char sep = s[i++];
    if (!LeerNumero(s, i, b, 2)) return std::nullopt;
    if (i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    size_t inicioC = i;
    if (!LeerNumero(s, i, c, 4)) return std::nullopt;
    int anio, mes, dia;
    if (anioPrimero) { anio = a; mes = b; dia = c; }
    else {
        mes = a; dia = b; anio = c;
        // Only a year of one or two digits moves into the window: 29 becomes 2029 and 30 becomes
        // 1930.
        if (i - inicioC <= 2) anio += anio < 30 ? 2000 : 1900;  // VB's two-digit year window
    }
    int hora = 0, minuto = 0, segundo = 0;
    SaltarBlancos(s, i);
    if (i < s.size() && EsDigito(static_cast<unsigned char>(s[i]))) {
        if (!LeerNumero(s, i, hora, 2) || i >= s.size() || s[i] != ':') return std::nullopt;
        ++i;
        if (!LeerNumero(s, i, minuto, 2)) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!LeerNumero(s, i, segundo, 2)) return std::nullopt;
        }
        SaltarBlancos(s, i);
        // AM/PM needs an hour from 1 to 12. "3:05 PM" gives 15:05:00, and "12:00 AM" gives
        // 00:00:00, which then prints as a date alone.
        if (i + 1 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm')) {
            char ap = static_cast<char>(s[i] & ~0x20);
            if (ap != 'A' && ap != 'P') return std::nullopt;
            if (hora < 1 || hora > 12) return std::nullopt;
            if (ap == 'A' && hora == 12) hora = 0;
            if (ap == 'P' && hora != 12) hora += 12;
            i += 2;
        }
        SaltarBlancos(s, i);
    }
    if (i != s.size()) return std::nullopt;
    static constexpr int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table allows February 29 days and the leap-year test below narrows that, so "2/29/1900"
    // is refused while "2/29/2000" passes.
    if (anio < 1 || anio > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > dias[mes - 1]) return std::nullopt;
    bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    if (mes == 2 && dia == 29 && !bisiesto) return std::nullopt;
    if (hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    char buf[64];
    // The result carries its quotes, so it stands in the SQL as a string literal.
    if (hora == 0 && minuto == 0 && segundo == 0)
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", anio, mes, dia);
    else
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d'", anio, mes, dia, hora, minuto, segundo);
    return std::string(buf);
}

// ---- lexer ----

std::vector<Token> Tokenizar(std::string_view s) {
    std::vector<Token> tokens;
    const size_t n = s.size();
    size_t i = 0;
    // Appends the text from i to fin as a token and moves i to fin. Every branch must move past at
    // least one character for the loop to end.
    auto agregar = [&](TipoToken tipo, size_t fin) {
        Token t;
        t.tipo = tipo;
        t.texto = s.substr(i, fin - i);
        tokens.push_back(std::move(t));
        i = fin;
    };
    auto finCitado = [&](size_t desde, char cierre) {
        // Closing delimiter, doubled to escape it; unterminated runs to the end.
        size_t j = desde;
        while (j < n) {
            if (s[j] == cierre) {
                if (j + 1 < n && s[j + 1] == cierre) { j += 2; continue; }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        unsigned char sig = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (EsBlanco(c)) {
            size_t j = i;
            bool salto = false;
            while (j < n && EsBlanco(static_cast<unsigned char>(s[j]))) {
                if (s[j] == '\r' || s[j] == '\n') salto = true;
                ++j;
            }
            agregar(TipoToken::Espacio, j);
            tokens.back().saltoLinea = salto;
        } else if (c == '-' && sig == '-') {
            size_t j = i;
            while (j < n && s[j] != '\r' && s[j] != '\n') ++j;
            agregar(TipoToken::Comentario, j);
        } else if (c == '/' && sig == '*') {
            size_t fin = s.find("*/", i + 2);
            fin = fin == std::string_view::npos ? n : fin + 2;
            bool salto = s.substr(i, fin - i).find_first_of("\r\n") != std::string_view::npos;
            agregar(TipoToken::Comentario, fin);
            tokens.back().saltoLinea = salto;
        } else if (c == '\'') {
            agregar(TipoToken::Cadena, finCitado(i + 1, '\''));
        } else if ((c == 'N' || c == 'n') && sig == '\'') {
            agregar(TipoToken::Cadena, finCitado(i + 2, '\''));
            tokens.back().prefijoN = true;
        } else if (c == '[') {
            agregar(TipoToken::Citado, finCitado(i + 1, ']'));
        } else if (c == '"') {
            agregar(TipoToken::Citado, finCitado(i + 1, '"'));
        } else if (c == '`') {
            agregar(TipoToken::Citado, finCitado(i + 1, '`'));
        } else if (c == '#' && EsDigito(sig)) {
            size_t cierre = s.find('#', i + 1);
            std::optional<std::string> fecha;
            // Only a closing '#' within 40 characters is tried. When the enclosed text is no valid
            // date, the '#' alone becomes a symbol and lexing resumes right after it.
            if (cierre != std::string_view::npos && cierre - i <= 40) fecha = FechaVB(s.substr(i + 1, cierre - i - 1));
            if (fecha) {
                agregar(TipoToken::Fecha, cierre + 1);
                tokens.back().propio = std::move(*fecha);
                tokens.back().reemplazado = true;
            } else {
                agregar(TipoToken::Simbolo, i + 1);
            }
        } else if (EsDigito(c) || (c == '.' && EsDigito(sig))) {
            // A number runs on through letters, digits, '.' and '_', so 1.5, 1e5 and 0x1F each
            // stay one token, while 1e-5 stops at the '-'.
            size_t j = i + 1;
            while (j < n && (EsDigito(static_cast<unsigned char>(s[j])) || EsLetraAscii(static_cast<unsigned char>(s[j])) ||
                             s[j] == '.' || s[j] == '_'))
                ++j;
            agregar(TipoToken::Numero, j);
        } else if (EsInicioPalabra(c)) {
            size_t j = i + 1;
            while (j < n && EsParteDePalabra(static_cast<unsigned char>(s[j]))) ++j;
            agregar(TipoToken::Palabra, j);
        } else {
            // Two-character operators are matched first; every other character becomes a
            // one-character symbol.
            static constexpr std::array<std::string_view, 7> dobles = {"<>", "!=", "<=", ">=", "||", "!<", "!>"};
            size_t largo = 1;
            for (auto d : dobles)
                if (s.substr(i, 2) == d) largo = 2;
            agregar(TipoToken::Simbolo, i + largo);
        }
    }
    return tokens;
}

// ---- splitting a batch into statements ----

constexpr std::array<std::string_view, 23> kInicioSentencia = {
    "INSERT", "UPDATE", "DELETE",  "CREATE", "DROP",  "ALTER", "BEGIN",  "COMMIT",
    "ROLLBACK", "SAVE", "SELECT",  "TRUNCATE", "SET", "EXEC",  "EXECUTE", "DECLARE",
    "PRINT",  "IF",     "USE",     "GRANT",  "REVOKE", "WHILE", "RETURN"};

// After these words a statement keyword on a new line continues the statement.
constexpr std::array<std::string_view, 50> kContinua = {
    "AND",    "OR",     "NOT",      "ON",      "FOR",    "AFTER",  "BEFORE",  "OF",     "AS",       "UNION",
    "ALL",    "EXCEPT", "INTERSECT", "THEN",   "ELSE",   "WHEN",   "INTO",    "FROM",   "WHERE",    "BY",
    "SET",    "VALUES", "IN",       "EXISTS",  "IS",     "LIKE",   "BETWEEN", "DISTINCT", "INSTEAD", "TABLE",
    "INDEX",  "VIEW",   "TRIGGER",  "JOIN",    "SELECT", "INSERT", "UPDATE",  "DELETE", "CREATE",   "DROP",
    "ALTER",  "IF",     "WITH",     "CASE",    "HAVING", "TOP",    "ESCAPE",  "UNIQUE", "TEMP",     "TEMPORARY"};

using Sentencia = std::vector<Token>;

std::vector<Sentencia> Dividir(std::vector<Token>& tokens) {
    // Splits at a top-level ';', at a line holding only GO, and before a statement keyword at the
    // start of a line unless continua says the line carries on the open statement. The separators
    // themselves are dropped. Whitespace and comments join whichever statement is open, and a
    // statement with no significant token is discarded.
    std::vector<Sentencia> sentencias;
    Sentencia actual;
    int profundidad = 0;
    int cuerpo = 0;  // BEGIN ... END depth inside a CREATE TRIGGER
    bool huboSalto = false;
    int significativos = 0;
    std::string primera;
    bool esDisparador = false, vioSelectOValues = false, vioSet = false;
    size_t ultima = 0;  // index in `actual` of the last significant token

    // cerrar keeps the open statement only if it holds a significant token, then resets every
    // per-statement flag.
    auto cerrar = [&] {
        if (significativos > 0) sentencias.push_back(std::move(actual));
        actual.clear();
        profundidad = cuerpo = significativos = 0;
        primera.clear();
        esDisparador = vioSelectOValues = vioSet = false;
        ultima = 0;
        huboSalto = false;
    };
    auto siguienteSignificativo = [&](size_t desde) -> const Token* {
        for (size_t k = desde; k < tokens.size(); ++k)
            if (EsSignificativo(tokens[k])) return &tokens[k];
        return nullptr;
    };
    // A line-start keyword continues the statement when the last significant token is a symbol
    // other than ')', or a word such as UNION or FROM after which more must come. INSERT ...
    // SELECT, WITH ... SELECT, UPDATE t SET and ALTER TABLE t DROP COLUMN are also kept together.
    auto continua = [&](const Token& t, size_t idx) {
        const Token& previo = actual[ultima];
        if (previo.tipo == TipoToken::Simbolo && previo.texto != ")") return true;
        if (EsAlguna(previo, kContinua)) return true;
        if (Es(t, "SELECT") && ((primera == "INSERT" && !vioSelectOValues) || primera == "WITH")) return true;
        if (Es(t, "SET") && primera == "UPDATE" && !vioSet) return true;
        if (Es(t, "DROP") || Es(t, "ALTER")) {
            const Token* s = siguienteSignificativo(idx + 1);
            if (s && (Es(*s, "COLUMN") || Es(*s, "CONSTRAINT"))) return true;
        }
        return false;
    };

    for (size_t idx = 0; idx < tokens.size(); ++idx) {
        Token& t = tokens[idx];
        if (!EsSignificativo(t)) {
            if (t.saltoLinea) huboSalto = true;
            actual.push_back(t);
            continue;
        }
        // Nothing splits inside parentheses or a trigger body, so subqueries and the ';' between
        // trigger statements stay in one statement.
        bool nivelSuperior = profundidad <= 0 && cuerpo == 0;
        if (nivelSuperior && EsSimbolo(t, ";")) {
            cerrar();
            continue;
        }
        if (nivelSuperior && Es(t, "GO") && (significativos == 0 || huboSalto)) {
            // A GO line separates batches; "GO" elsewhere is an ordinary name.
            bool restoVacio = true;
            // The scan looks only as far as the line's end, so a comment after GO on the same line
            // still leaves the rest counted as empty.
            for (size_t k = idx + 1; k < tokens.size(); ++k) {
                if (tokens[k].saltoLinea) break;
                if (EsSignificativo(tokens[k])) { restoVacio = false; break; }
            }
            if (restoVacio) {
                cerrar();
                continue;
            }
        }
        // The keyword closes the open statement before it is added, so it becomes the first token,
        // and primera, of the next statement.
        if (nivelSuperior && significativos > 0 && huboSalto && t.tipo == TipoToken::Palabra &&
            EsAlguna(t, kInicioSentencia) && !continua(t, idx))
            cerrar();

        if (EsSimbolo(t, "(")) ++profundidad;
        else if (EsSimbolo(t, ")") && profundidad > 0) --profundidad;
        if (t.tipo == TipoToken::Palabra) {
            if (significativos == 0) primera = Mayusculas(t.texto);
            // TRIGGER is looked for among the first six significant tokens, so CREATE TEMP TRIGGER
            // is seen too.
            if (significativos <= 5 && primera == "CREATE" && Es(t, "TRIGGER")) esDisparador = true;
            if (esDisparador && profundidad == 0) {
                // CASE counts inside a trigger body because its END would otherwise close the
                // BEGIN early.
                if (Es(t, "BEGIN") || (cuerpo > 0 && Es(t, "CASE"))) ++cuerpo;
                else if (cuerpo > 0 && Es(t, "END")) --cuerpo;
            }
            // Once an INSERT shows its SELECT or VALUES, a later SELECT on a new line starts a
            // statement of its own.
            if (profundidad == 0 && primera == "INSERT" && (Es(t, "SELECT") || Es(t, "VALUES"))) vioSelectOValues = true;
            if (profundidad == 0 && primera == "UPDATE" && Es(t, "SET")) vioSet = true;
        }
        actual.push_back(t);
        ultima = actual.size() - 1;
        ++significativos;
        huboSalto = false;
    }
    cerrar();
    return sentencias;
}

// ---- statement-level rules ----

std::vector<size_t> Significativos(const Sentencia& s) {
    // Indexes of the tokens that are neither blank nor comment, so rules can test words by
    // position whatever the spacing.
    std::vector<size_t> r;
    for (size_t i = 0; i < s.size(); ++i)
        if (EsSignificativo(s[i])) r.push_back(i);
    return r;
}

// A single token carrying the whole text as propio, which the Emisor writes out as one word.
Sentencia Texto(std::string texto) {
    Token t;
    t.tipo = TipoToken::Palabra;
    t.propio = std::move(texto);
    t.reemplazado = true;
    return Sentencia{t};
}

// Rewrites or drops whole statements (transactions, session options, batches of
// added columns). Appends the statements to run to `salida`.
void ReglasDeSentencia(Sentencia s, std::vector<Sentencia>& salida) {
    // Each rule returns once it has pushed its result. A dropped statement pushes nothing, and a
    // statement that no rule takes is passed on unchanged.
    auto sig = Significativos(s);
    if (sig.empty()) return;
    const Token& t0 = s[sig[0]];
    auto palabra = [&](size_t k) -> const Token* { return k < sig.size() ? &s[sig[k]] : nullptr; };
    auto es = [&](size_t k, std::string_view p) { return k < sig.size() && Es(s[sig[k]], p); };
    auto esTran = [&](size_t k) { return es(k, "TRAN") || es(k, "TRANSACTION") || es(k, "WORK"); };

    if (Es(t0, "GO") && sig.size() == 1) return;
    if (Es(t0, "SET")) {
        // Session options (NOCOUNT, XACT_ABORT, DATEFORMAT, TRANSACTION ISOLATION ...)
        // mean nothing to SQLite; a variable assignment is left to fail visibly.
        const Token* t1 = palabra(1);
        if (t1 && !(t1->texto.size() > 0 && t1->texto[0] == '@')) return;
    }
    if (Es(t0, "BEGIN")) {
        if (sig.size() == 1) return;  // a bare block marker
        // BEGIN TRAN name and BEGIN DISTRIBUTED TRANSACTION both become a plain BEGIN TRANSACTION,
        // and any name is dropped. Other BEGIN forms fall through and are passed on.
        if (esTran(1) || (es(1, "DISTRIBUTED") && esTran(2))) { salida.push_back(Texto("BEGIN TRANSACTION")); return; }
    }
    if (Es(t0, "END") && sig.size() == 1) return;
    if (Es(t0, "COMMIT") && (sig.size() == 1 || esTran(1))) { salida.push_back(Texto("COMMIT TRANSACTION")); return; }
    // ROLLBACK TRANSACTION TO name is left as written, since that is SQLite's own form for rolling
    // back to a savepoint.
    if (Es(t0, "ROLLBACK") && (sig.size() == 1 || (esTran(1) && !es(2, "TO")))) {
        salida.push_back(Texto("ROLLBACK TRANSACTION"));
        return;
    }
    // Only SAVE TRAN followed by a single name is rewritten. The name token itself is kept, so its
    // brackets are still converted later.
    if (Es(t0, "SAVE") && esTran(1) && sig.size() == 3) {
        Sentencia r = Texto("SAVEPOINT ");
        r.push_back(s[sig[2]]);
        salida.push_back(std::move(r));
        return;
    }
    if (Es(t0, "TRUNCATE") && es(1, "TABLE")) {
        // The two leading tokens are replaced in place, so TRUNCATE TABLE t runs as DELETE FROM t
        // and the rest passes through.
        s[sig[0]].propio = "DELETE";
        s[sig[0]].reemplazado = true;
        s[sig[1]].propio = "FROM";
        s[sig[1]].reemplazado = true;
        salida.push_back(std::move(s));
        return;
    }
    if (Es(t0, "ALTER") && es(1, "TABLE")) {
        // ALTER TABLE t ADD a int, b int: SQLite adds one column per statement.
        size_t k = 2;
        while (k < sig.size() && !Es(s[sig[k]], "ADD")) ++k;
        // ADD must be among the first seven significant tokens. Commas are counted only outside
        // parentheses, so decimal(18,4) stays whole.
        if (k + 1 < sig.size() && k <= 6) {
            const Token& despues = s[sig[k + 1]];
            bool restriccion = Es(despues, "CONSTRAINT") || Es(despues, "PRIMARY") || Es(despues, "UNIQUE") ||
                               Es(despues, "FOREIGN") || Es(despues, "CHECK") || Es(despues, "COLUMN");
            std::vector<size_t> comas;
            int prof = 0;
            for (size_t i = sig[k] + 1; i < s.size(); ++i) {
                if (EsSimbolo(s[i], "(")) ++prof;
                else if (EsSimbolo(s[i], ")") && prof > 0) --prof;
                else if (prof == 0 && EsSimbolo(s[i], ",")) comas.push_back(i);
            }
            if (!restriccion && !comas.empty()) {
                // Each part is the tokens up to and including ADD, then a blank, then one column
                // definition. ALTER TABLE t ADD a int, b char(2) gives ALTER TABLE t ADD a int and
                // ALTER TABLE t ADD b char(2), spacing aside.
                Sentencia prefijo(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(sig[k] + 1));
                size_t desde = sig[k] + 1;
                comas.push_back(s.size());
                for (size_t coma : comas) {
                    Sentencia parte = prefijo;
                    Token blanco;
                    blanco.tipo = TipoToken::Espacio;
                    blanco.texto = " ";
                    parte.push_back(blanco);
                    parte.insert(parte.end(), s.begin() + static_cast<std::ptrdiff_t>(desde),
                                 s.begin() + static_cast<std::ptrdiff_t>(coma));
                    salida.push_back(std::move(parte));
                    desde = coma + 1;
                }
                return;
            }
        }
    }
    salida.push_back(std::move(s));
}

// ---- token-level rewriting of one statement ----

constexpr std::array<std::string_view, 24> kSugerencias = {
    "NOLOCK",   "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD", "SERIALIZABLE",
    "HOLDLOCK", "UPDLOCK",         "XLOCK",         "ROWLOCK",           "PAGLOCK",        "TABLOCK",
    "TABLOCKX", "NOWAIT",          "READPAST",      "INDEX",             "FORCESEEK",      "FORCESCAN",
    "NOEXPAND", "KEEPIDENTITY",    "KEEPDEFAULTS",  "IGNORE_CONSTRAINTS", "IGNORE_TRIGGERS", "SNAPSHOT"};

constexpr size_t kMaxAnidado = 200;

// Writes one statement's tokens into salida_ and keeps a stack of Marco frames, one per open
// parenthesis, with the statement level at the bottom. Handlers may move i_ forward to consume
// tokens. anterior_ remembers the last significant token, which decides the context for the next
// one.
class Emisor {
public:
    explicit Emisor(const Sentencia& t) : t_(t) { marcos_.push_back(Marco{}); }

    std::string Emitir() {
        for (i_ = 0; i_ < t_.size(); ++i_) Paso();
        // What the statement level still owes: LIMIT goes before trailing comments.
        if (!marcos_.front().limite.empty()) {
            std::string limite = " LIMIT " + marcos_.front().limite;
            // "SELECT TOP 5 * FROM t -- note" becomes "SELECT  * FROM t LIMIT 5 -- note", so the
            // comment cannot swallow the LIMIT.
            salida_.insert(finSignificativo_, limite);
        }
        size_t a = 0, b = salida_.size();
        while (a < b && EsBlanco(static_cast<unsigned char>(salida_[a]))) ++a;
        while (b > a && EsBlanco(static_cast<unsigned char>(salida_[b - 1]))) --b;
        return salida_.substr(a, b - a);
    }

private:
    enum class Funcion { Ninguna, Len, CharIndex, Convert };
    struct Marco {
        Funcion funcion = Funcion::Ninguna;
        size_t inicio = 0;            // where the rewritten call starts in the output
        std::vector<size_t> comas;    // commas of this level, as output positions
        std::string limite;           // LIMIT owed by a SELECT TOP of this level
        bool lista = false;           // IN (...) list
        std::vector<bool> asignacion{false};  // inside UPDATE ... SET (CASE nests)
    };

    size_t SiguienteSig(size_t desde) const {
        for (size_t k = desde; k < t_.size(); ++k)
            if (EsSignificativo(t_[k])) return k;
        return t_.size();
    }
    const Token* Sig(size_t desde) const {
        size_t k = SiguienteSig(desde);
        return k < t_.size() ? &t_[k] : nullptr;
    }
    // Blanks and comments are written with significativo false, so they never move the point where
    // a LIMIT is inserted.
    void Escribir(std::string_view s, bool significativo = true) {
        salida_.append(s);
        if (significativo) finSignificativo_ = salida_.size();
    }
    void Anotar(const Token& t) { anterior_ = &t; }

    // A "(NOLOCK, INDEX(x))"-style group of table hints starting at `abre`. Stops at
    // the first token that is not a hint, so ordinary calls cost only a glance.
    bool EsGrupoDeSugerencias(size_t abre, size_t& fin) const {
        // Accepts hint words, commas, INDEX = name and anything after '=', and skips whatever sits
        // in inner parentheses such as INDEX(ix). It succeeds only if the group closes and held at
        // least one hint; fin is then the index just past the ')'.
        int prof = 0;
        bool alguna = false;
        for (size_t k = abre; k < t_.size(); ++k) {
            const Token& t = t_[k];
            if (EsSimbolo(t, "(")) { ++prof; continue; }
            if (EsSimbolo(t, ")")) {
                if (--prof == 0) { fin = k + 1; return alguna; }
                continue;
            }
            if (!EsSignificativo(t) || prof >= 2) continue;
            if (t.tipo == TipoToken::Palabra && EsAlguna(t, kSugerencias)) { alguna = true; continue; }
            if (EsSimbolo(t, ",")) continue;
            if (EsSimbolo(t, "=") && k > abre && Es(*Anterior(k), "INDEX")) continue;
            if (k > abre && EsSimbolo(*Anterior(k), "=")) continue;
            return false;
        }
        return false;
    }
    const Token* Anterior(size_t k) const {
        while (k > 0) {
            --k;
            if (EsSignificativo(t_[k])) return &t_[k];
        }
        // With no earlier significant token, the first token is returned, so callers never get
        // null.
        return &t_[0];
    }

    bool Comparacion(const Token* t) const {
        return t && t->tipo == TipoToken::Simbolo && (t->texto == "=" || t->texto == "<>" || t->texto == "!=");
    }

    void Cadena(const Token& t) {
        std::string_view texto = t.texto;
        // The N prefix is dropped, since SQLite texts need none.
        if (t.prefijoN) texto.remove_prefix(1);
        Marco& m = marcos_.back();
        const Token* siguiente = Sig(i_ + 1);
        // A literal compared with =, <> or != outside an UPDATE's SET, or standing alone as an IN
        // list item, loses its trailing blanks, matching SQL Server's comparison of padded text: c
        // = 'ab  ' becomes c = 'ab'. Values assigned in SET keep their blanks.
        bool comparada = !m.asignacion.back() && (Comparacion(anterior_) || Comparacion(siguiente));
        bool enLista = m.lista && anterior_ && (EsSimbolo(*anterior_, "(") || EsSimbolo(*anterior_, ",")) &&
                       siguiente && (EsSimbolo(*siguiente, ",") || EsSimbolo(*siguiente, ")"));
        bool terminada = texto.size() >= 2 && texto.back() == '\'';
        if ((comparada || enLista) && terminada) {
            // Content ends before the closing quote; an escaped '' never ends in a blank.
            size_t fin = texto.size() - 1;
            while (fin > 1 && texto[fin - 1] == ' ') --fin;
            Escribir(texto.substr(0, fin));
            Escribir("'");
        } else {
            Escribir(texto);
        }
    }

    void Citado(const Token& t) {
        std::string_view texto = t.texto;
        // Double-quoted and backtick names pass unchanged. A bracketed name becomes double-quoted,
        // with ]] turned into ] and each " doubled: [a]]b"c] gives "a]b""c".
        if (texto.front() != '[') { Escribir(texto); return; }
        bool terminado = texto.size() >= 2 && texto.back() == ']';
        std::string_view dentro = texto.substr(1, texto.size() - (terminado ? 2 : 1));
        std::string r = "\"";
        for (size_t k = 0; k < dentro.size(); ++k) {
            if (dentro[k] == ']' && k + 1 < dentro.size() && dentro[k + 1] == ']') { r += ']'; ++k; }
            else if (dentro[k] == '"') r += "\"\"";
            else r += dentro[k];
        }
        if (terminado) r += '"';
        Escribir(r);
    }

    bool EsDbo(const Token& t) const {
        if (Es(t, "DBO")) return true;
        if (t.tipo != TipoToken::Citado || t.texto.size() != 5) return false;
        return Mayusculas(t.texto.substr(1, 3)) == "DBO";
    }

    // SELECT TOP n [PERCENT] [WITH TIES]: true when consumed.
    bool Top() {
        // Takes a literal count, written bare or as (n). A variable or expression count returns
        // false, and TOP stays in the text. The count is owed as a LIMIT by the current frame, so
        // a subquery's limit is written before its ')'. WITH TIES is dropped, and TOP 100 PERCENT
        // leaves no limit.
        size_t k = SiguienteSig(i_ + 1);
        std::string n;
        if (k < t_.size() && t_[k].tipo == TipoToken::Numero) {
            n = t_[k].texto;
        } else if (k < t_.size() && EsSimbolo(t_[k], "(")) {
            size_t a = SiguienteSig(k + 1), b = SiguienteSig(a + 1);
            if (a < t_.size() && b < t_.size() && t_[a].tipo == TipoToken::Numero && EsSimbolo(t_[b], ")")) {
                n = t_[a].texto;
                k = b;
            }
        }
        if (n.empty()) return false;
        size_t fin = k;
        size_t p = SiguienteSig(k + 1);
        bool porcentaje = p < t_.size() && Es(t_[p], "PERCENT");
        if (porcentaje) {
            if (n != "100") return false;  // no LIMIT says "n percent": leave it to fail visibly
            fin = p;
        }
        size_t w = SiguienteSig(fin + 1);
        size_t ties = SiguienteSig(w + 1);
        if (w < t_.size() && ties < t_.size() && Es(t_[w], "WITH") && Es(t_[ties], "TIES")) fin = ties;
        if (!porcentaje && marcos_.back().limite.empty()) marcos_.back().limite = n;
        Escribir(" ", false);
        // i_ lands on the last consumed token, which the Emitir loop then steps past.
        i_ = fin;
        return true;
    }

    void Palabra(const Token& t) {
        const Token* siguiente = Sig(i_ + 1);
        size_t sigIdx = SiguienteSig(i_ + 1);
        bool llamada = siguiente && EsSimbolo(*siguiente, "(");
        Marco& m = marcos_.back();

        // WITH followed by a hint group is removed whole, as in FROM t WITH (NOLOCK). A common
        // table expression's WITH is followed by a name, not '(', so it is kept.
        if (Es(t, "WITH") && llamada) {
            size_t fin;
            if (EsGrupoDeSugerencias(sigIdx, fin)) {
                Escribir(" ", false);
                i_ = fin - 1;
                return;
            }
        }
        // Only a TOP right after SELECT, DISTINCT or ALL is taken as a row limit.
        if (Es(t, "TOP") && anterior_ && (Es(*anterior_, "SELECT") || Es(*anterior_, "DISTINCT") || Es(*anterior_, "ALL")) &&
            Top())
            return;
        if (Es(t, "@@IDENTITY")) { Escribir("last_insert_rowid()"); Anotar(t); return; }
        if (Es(t, "@@ROWCOUNT")) { Escribir("changes()"); Anotar(t); return; }
        if (llamada) {
            size_t cierre = SiguienteSig(sigIdx + 1);
            bool vacia = cierre < t_.size() && EsSimbolo(t_[cierre], ")");
            // Only the empty-argument forms are replaced, with the tokens up to the ')' skipped.
            // GETDATE() becomes the local time as text.
            if ((Es(t, "GETDATE") || Es(t, "SCOPE_IDENTITY")) && vacia) {
                Escribir(Es(t, "GETDATE") ? "datetime('now','localtime')" : "last_insert_rowid()");
                Anotar(t_[cierre]);
                i_ = cierre;
                return;
            }
            // Rebuilding a call copies its arguments; nesting beyond what SQLite
            // accepts anyway is left as written, so no input costs quadratic time.
            if ((Es(t, "LEN") || Es(t, "CHARINDEX") || Es(t, "CONVERT")) && marcos_.size() < kMaxAnidado) {
                // The new frame remembers where the call starts in the output, so the matching ')'
                // can cut back to that point and rebuild the call from the arguments written
                // since.
                Marco nuevo;
                nuevo.funcion = Es(t, "LEN") ? Funcion::Len : Es(t, "CHARINDEX") ? Funcion::CharIndex : Funcion::Convert;
                nuevo.inicio = salida_.size();
                // CHARINDEX( and CONVERT( stay written until their ")" is seen:
                // unbalanced text keeps them.
                Escribir(nuevo.funcion == Funcion::Len         ? "LENGTH(RTRIM("
                         : nuevo.funcion == Funcion::CharIndex ? "CHARINDEX("
                                                               : "CONVERT(");
                marcos_.push_back(std::move(nuevo));
                // The '(' is consumed here and noted as the previous token, so AbreParentesis does
                // not open a second frame for it.
                Anotar(t_[sigIdx]);
                i_ = sigIdx;
                return;
            }
            if (Es(t, "ISNULL")) { Escribir("IFNULL"); Anotar(t); return; }
            if (Es(t, "SUBSTRING")) { Escribir("SUBSTR"); Anotar(t); return; }
            if (Es(t, "DATALENGTH")) { Escribir("LENGTH"); Anotar(t); return; }
        }
        // asignacion is true from an UPDATE's SET to the next WHERE, FROM, WHEN, HAVING or ON.
        // Each CASE pushes its own entry and END pops it, so comparisons inside a CASE still trim
        // their literals.
        if (Es(t, "SET") && marcos_.size() == 1 && primera_ == "UPDATE") m.asignacion.back() = true;
        else if (Es(t, "WHERE") || Es(t, "FROM") || Es(t, "WHEN") || Es(t, "HAVING") || Es(t, "ON")) m.asignacion.back() = false;
        else if (Es(t, "CASE")) m.asignacion.push_back(false);
        else if (Es(t, "END") && m.asignacion.size() > 1) m.asignacion.pop_back();
        Escribir(t.reemplazado ? std::string_view(t.propio) : t.texto);
        Anotar(t);
    }

    void AbreParentesis(const Token& t) {
        size_t fin;
        // After a table name, but not after IN or VALUES, a parenthesised hint group such as t
        // (NOLOCK) is dropped. A call such as COUNT(*) fails the group test at its first token.
        bool trasNombre = anterior_ && (anterior_->tipo == TipoToken::Palabra || anterior_->tipo == TipoToken::Citado) &&
                          !Es(*anterior_, "IN") && !Es(*anterior_, "VALUES");
        if (trasNombre && EsGrupoDeSugerencias(i_, fin)) {
            Escribir(" ", false);
            i_ = fin - 1;
            return;
        }
        Marco nuevo;
        // The frame is an IN list when the word before '(' is IN; Cadena uses this to trim list
        // items.
        nuevo.lista = anterior_ && Es(*anterior_, "IN");
        Escribir("(");
        marcos_.push_back(std::move(nuevo));
        Anotar(t);
    }

    void CierraParentesis(const Token& t) {
        Anotar(t);
        // An unmatched ')' at the statement level is written as it stands.
        if (marcos_.size() == 1) { Escribir(")"); return; }
        Marco m = std::move(marcos_.back());
        marcos_.pop_back();
        // A subquery's owed LIMIT goes before its ')'.
        if (!m.limite.empty()) Escribir(" LIMIT " + m.limite);
        if (m.funcion == Funcion::Len) { Escribir("))"); return; }
        if (m.funcion == Funcion::Ninguna) { Escribir(")"); return; }
        // The arguments are cut from the output already written for this call, between the
        // recorded commas and the current end. The output is then truncated back to where the call
        // started.
        const std::string_view nombre = m.funcion == Funcion::CharIndex ? "CHARINDEX(" : "CONVERT(";
        std::vector<std::string> args;
        size_t desde = m.inicio + nombre.size();
        m.comas.push_back(salida_.size());
        for (size_t c : m.comas) {
            args.push_back(salida_.substr(desde, c - desde));
            desde = c + 1;
        }
        salida_.resize(m.inicio);
        // CHARINDEX(a, b) becomes INSTR(b,a), with the order swapped. With a start position it
        // searches SUBSTR(b, start) and shifts a hit back: CHARINDEX('b','abcb',3) searches 'cb',
        // finds 2 and returns 2+3-1 = 4, while no hit stays 0.
        if (m.funcion == Funcion::CharIndex && args.size() == 2) {
            Escribir("INSTR(" + args[1] + "," + args[0] + ")");
        } else if (m.funcion == Funcion::CharIndex && args.size() == 3) {
            std::string busqueda = "INSTR(SUBSTR(" + args[1] + ",(" + args[2] + ")),(" + args[0] + "))";
            Escribir("(CASE WHEN " + busqueda + ">0 THEN " + busqueda + "+(" + args[2] + ")-1 ELSE 0 END)");
        } else if (m.funcion == Funcion::Convert && (args.size() == 2 || args.size() == 3)) {
            Escribir(Convertir(args));
        } else {
            // Calls with any other argument count are written back unchanged.
            std::string r(nombre);
            for (size_t k = 0; k < args.size(); ++k) r += (k ? "," : "") + args[k];
            Escribir(r + ")");
        }
    }

    // CONVERT(type, x[, style]): a date style becomes strftime with the same
    // pattern; anything else a CAST.
    static std::string Convertir(const std::vector<std::string>& args) {
        // Only a target type naming CHAR with a listed style uses strftime: CONVERT(varchar(10),
        // d, 103) gives strftime('%d/%m/%Y',d). Any other style, or a type without CHAR, gives a
        // CAST and drops the style.
        auto recortar = [](std::string s) {
            size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        std::string tipo = recortar(args[0]);
        std::string valor = recortar(args[1]);
        if (args.size() == 3) {
            static const std::pair<const char*, const char*> estilos[] = {
                {"101", "%m/%d/%Y"}, {"103", "%d/%m/%Y"}, {"104", "%d.%m.%Y"}, {"105", "%d-%m-%Y"},
                {"108", "%H:%M:%S"}, {"112", "%Y%m%d"},   {"120", "%Y-%m-%d %H:%M:%S"}, {"23", "%Y-%m-%d"}};
            std::string estilo = recortar(args[2]);
            std::string base = Mayusculas(tipo.substr(0, tipo.find('(')));
            bool texto = base.find("CHAR") != std::string::npos;
            for (const auto& [numero, patron] : estilos)
                if (texto && estilo == numero) return "strftime('" + std::string(patron) + "'," + valor + ")";
        }
        return "CAST(" + valor + " AS " + tipo + ")";
    }

    void Paso() {
        const Token& t = t_[i_];
        // primera_ holds the statement's first word, after any replacement, so SET can tell it is
        // inside an UPDATE.
        if (primera_.empty() && t.tipo == TipoToken::Palabra) primera_ = Mayusculas(t.reemplazado ? t.propio : t.texto);
        switch (t.tipo) {
            case TipoToken::Espacio:
            case TipoToken::Comentario:
                Escribir(t.reemplazado ? std::string_view(t.propio) : t.texto, false);
                return;
            case TipoToken::Cadena:
                Cadena(t);
                break;
            case TipoToken::Fecha:
                Escribir(t.propio);
                break;
            case TipoToken::Citado:
                // A dbo schema name directly followed by '.' is skipped along with its dot, so
                // dbo.Clientes is written as Clientes.
                if (EsDbo(t) && i_ + 1 < t_.size() && EsSimbolo(t_[i_ + 1], ".")) { ++i_; return; }
                Citado(t);
                break;
            case TipoToken::Palabra:
                if (!t.reemplazado && EsDbo(t) && i_ + 1 < t_.size() && EsSimbolo(t_[i_ + 1], ".")) { ++i_; return; }
                Palabra(t);
                return;
            case TipoToken::Numero:
                Escribir(t.texto);
                break;
            case TipoToken::Simbolo:
                if (EsSimbolo(t, "(")) { AbreParentesis(t); return; }
                if (EsSimbolo(t, ")")) { CierraParentesis(t); return; }
                // A comma inside a frame records the output position where it is about to be
                // written, so CierraParentesis can split the arguments there.
                if (EsSimbolo(t, ",") && marcos_.size() > 1) marcos_.back().comas.push_back(salida_.size());
                // 'Total: ' + nombre becomes 'Total: ' || nombre, while a + between two names with
                // no literal next to it stays +.
                if (EsSimbolo(t, "+") && ((anterior_ && anterior_->tipo == TipoToken::Cadena) ||
                                          (Sig(i_ + 1) && Sig(i_ + 1)->tipo == TipoToken::Cadena))) {
                    // Next to a text literal, + joins texts (SQLite's ||).
                    Escribir("||");
                    break;
                }
                Escribir(t.texto);
                break;
        }
        // Blanks, comments and dbo prefixes return before this line, and words note themselves in
        // Palabra, so anterior_ always points at a significant token.
        Anotar(t);
    }

    // t_ refers to the statement held by the caller, which must outlive the Emisor.
    const Sentencia& t_;
    size_t i_ = 0;
    std::string salida_;
    size_t finSignificativo_ = 0;
    std::vector<Marco> marcos_;
    const Token* anterior_ = nullptr;
    std::string primera_;
};

}  // namespace

// Statements whose emitted text is empty are left out.
std::vector<std::string> TraductorSqlite::Traducir(std::string_view transactSql) {
    std::vector<Token> tokens = Tokenizar(transactSql);
    std::vector<Sentencia> reglas;
    for (auto& s : Dividir(tokens)) ReglasDeSentencia(std::move(s), reglas);
    std::vector<std::string> resultado;
    for (const auto& s : reglas) {
        std::string texto = Emisor(s).Emitir();
        if (!texto.empty()) resultado.push_back(std::move(texto));
    }
    return resultado;
}

// Joins the statements with ";\n"; an empty batch gives an empty string.
std::string TraductorSqlite::TraducirTexto(std::string_view transactSql) {
    std::string r;
    for (const auto& s : Traducir(transactSql)) {
        if (!r.empty()) r += ";\n";
        r += s;
    }
    return r;
}

}  // namespace holdara
