/*
 * Parses a batch of T-SQL into the statement, query and expression trees of Lote, refusing with
 * ErrorTsql anything the layer does not support. Lector tokenizes the whole text first and then
 * walks the token vector with a cursor, using one recursive-descent method per grammar rule.
 * Statements branch on their first word. Queries go LeerConsulta, OperandoConsulta, LeerSeleccion,
 * Fuentes, and expressions descend O, Y, No, Predicado, Aditiva, Multiplicativa, Unaria, Primario.
 * The counters anidado_ and profundidad_ are shared through the guards Nivel and Cadena, which the
 * recursive rules hold while they read. A few rules look ahead or save and restore the cursor to
 * choose between two readings.
 */
#include "db/tsql/Analizador.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>

#include "db/sql/TextoSinCaso.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/PilaTsql.h"
#include "db/tsql/Lexico.h"

namespace holdara::tsql {

namespace {

// Reserved words in upper case. They cannot be bare identifiers, syntax errors quote them in
// capitals, and EsReservada exposes the set.
const std::unordered_set<std::string>& Reservadas() {
    static const std::unordered_set<std::string> r = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
        "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE", "COLLATE",
        "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE",
        "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
        "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
        "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE",
        "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE",
        "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT",
        "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL",
        "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF",
        "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OR",
        "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE",
        "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT",
        "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA",
        "SECURITYAUDIT", "SELECT", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER",
        "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
        "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER", "VALUES",
        "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT"};
    return r;
}

// Table hints dropped: SQLite reads without locks and has no such choices.
const std::unordered_set<std::string>& Sugerencias() {
    // The set also recognises the old form: a "(" right after a table name counts as hints only
    // when its first word is in this set.
    static const std::unordered_set<std::string> s = {
        "NOLOCK",     "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD", "SERIALIZABLE",
        "HOLDLOCK",   "UPDLOCK",         "XLOCK",         "ROWLOCK",           "PAGLOCK",        "TABLOCK",
        "TABLOCKX",   "NOWAIT",          "READPAST",      "INDEX",             "FORCESEEK",      "FORCESCAN",
        "NOEXPAND",   "KEEPIDENTITY",    "KEEPDEFAULTS",  "IGNORE_CONSTRAINTS", "IGNORE_TRIGGERS", "SNAPSHOT",
        "FASTFIRSTROW"};
    return s;
}

// Collations with the meaning of the layer's own text comparison.
bool ColacionEquivalente(std::string_view nombre) {
    // Compared in upper case, so latin1_general_ci_as is accepted. Callers refuse any collation
    // outside this list.
    std::string n = textosql::EnMayusculas(nombre);
    return n == "DATABASE_DEFAULT" || n == "MODERN_SPANISH_CI_AS" || n == "SQL_LATIN1_GENERAL_CP1_CI_AS" ||
           n == "LATIN1_GENERAL_CI_AS" || n == "TRADITIONAL_SPANISH_CI_AS";
}

// One instance reads one batch. It holds the tokens, the cursor i_ and the nesting counters that
// every rule shares.
class Lector {
public:
    // Ver and Tomar never move past the last token, and Fin() checks that token's class.
    explicit Lector(std::string_view texto) : texto_(texto), t_(Lexico::Tokenizar(texto)) {}

    Lote LeerLote() {
        Lote lote;
        while (!Fin()) {
            // Stray semicolons between statements are skipped.
            if (AceptaSimbolo(";")) continue;
            lote.Sentencias.push_back(SentenciaSuelta());
        }
        // Any top-level CREATE VIEW in a batch of two or more statements is refused, whatever its
        // place.
        for (size_t i = 0; i < lote.Sentencias.size(); ++i)
            if (lote.Sentencias[i]->Clase == ClaseSentencia::CrearVista && lote.Sentencias.size() > 1)
                throw ErrorTsql(NativoTsql::PrimeraDelLote, "'CREATE VIEW' must be the first statement in a query batch.");
        return lote;
    }

private:
    // Nesting is read by recursion and the tree is walked by recursion later:
    // a text nested without end must be refused before it exhausts the stack.
    // Parentheses, NOT, signs and subqueries count for kMaxAnidado; those and
    // the links of a chain (a + b + ..., a AND b AND ...) for kMaxProfundidad.
    static constexpr int kMaxAnidado = 128;
    // Example: a flat a + b + ... of about a thousand terms reaches kMaxProfundidad, while 129
    // nested parentheses reach kMaxAnidado first.
    static constexpr int kMaxProfundidad = 1000;
    [[noreturn]] static void DemasiadoAnidado() { throw ErrorTsql::DemasiadoAnidado(); }
    // Counts one level into both anidado_ and profundidad_ on entry and gives both back on exit,
    // including when an exception unwinds.
    class Nivel {
    public:
        explicit Nivel(Lector& l) : l_(l) {
            ComprobarPila();
            ++l_.anidado_;
            ++l_.profundidad_;
            // When the limit is passed, the counts are given back before throwing. A constructor
            // that throws does not get its destructor run, so nothing else would undo them.
            if (l_.anidado_ > kMaxAnidado || l_.profundidad_ > kMaxProfundidad) {
                Soltar();
                DemasiadoAnidado();
            }
        }
        ~Nivel() { Soltar(); }
        Nivel(const Nivel&) = delete;
        Nivel& operator=(const Nivel&) = delete;

    private:
        void Soltar() {
            --l_.anidado_;
            --l_.profundidad_;
        }
        Lector& l_;
    };
    // One more link of a chain; the chain gives its links back when it ends.
    class Cadena {
    public:
        explicit Cadena(Lector& l) : l_(l) {}
        ~Cadena() { l_.profundidad_ -= eslabones_; }
        void Eslabon() {
            ComprobarPila();
            ++eslabones_;
            // eslabones_ grows before the check. If the throw fires, the destructor, which runs
            // during unwinding, still gives back the unit just added.
            if (++l_.profundidad_ > kMaxProfundidad) DemasiadoAnidado();
        }
        Cadena(const Cadena&) = delete;
        Cadena& operator=(const Cadena&) = delete;

    private:
        Lector& l_;
        int eslabones_ = 0;
    };

    // ---- tokens ----
    const Token& Ver(size_t k = 0) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    bool Fin() const { return Ver().Clase == ClaseToken::Fin; }
    Token Tomar() {
        Token t = Ver();
        // The cursor stops at the last token, so repeated Tomar calls at the end keep returning
        // it.
        if (i_ < t_.size() - 1) ++i_;
        return t;
    }
    bool Es(std::string_view p, size_t k = 0) const { return Ver(k).Es(p); }
    bool EsSimbolo(std::string_view s, size_t k = 0) const { return Ver(k).EsSimbolo(s); }
    bool Acepta(std::string_view p) {
        if (!Es(p)) return false;
        Tomar();
        return true;
    }
    bool AceptaSimbolo(std::string_view s) {
        if (!EsSimbolo(s)) return false;
        Tomar();
        return true;
    }
    // Raises a syntax error near the current token. At the end of the text it names the last token
    // read, or nothing when the text was empty.
    [[noreturn]] void FallaAqui() const {
        const Token& t = Ver();
        if (t.Clase == ClaseToken::Fin) {
            // SQL Server names the last thing it read.
            const Token& u = i_ > 0 ? t_[i_ - 1] : t;
            throw ErrorTsql::Sintaxis(u.Clase == ClaseToken::Fin ? std::string() : TextoDe(u));
        }
        // Whether the token is a reserved word is passed to Sintaxis together with its text.
        bool reservada = t.Clase == ClaseToken::Palabra && Reservadas().count(textosql::EnMayusculas(t.Texto));
        throw ErrorTsql::Sintaxis(TextoDe(t), reservada);
    }
    // A string token gives its contents, a reserved word is shown in upper case, and any other
    // word is shown as written.
    static std::string TextoDe(const Token& t) {
        if (t.Clase == ClaseToken::Cadena) return t.Texto;
        if (t.Clase == ClaseToken::Palabra && Reservadas().count(textosql::EnMayusculas(t.Texto))) return textosql::EnMayusculas(t.Texto);
        return t.Texto;
    }
    void Espera(std::string_view p) {
        if (!Acepta(p)) FallaAqui();
    }
    void EsperaSimbolo(std::string_view s) {
        if (!AceptaSimbolo(s)) FallaAqui();
    }
    // Nombre tokens are always identifiers. A Palabra is one only when it is not reserved and does
    // not start with @.
    bool EsIdentificador(size_t k = 0) const {
        const Token& t = Ver(k);
        if (t.Clase == ClaseToken::Nombre) return true;
        return t.Clase == ClaseToken::Palabra && !Reservadas().count(textosql::EnMayusculas(t.Texto)) && t.Texto[0] != '@';
    }
    std::string Identificador() {
        // A variable where a name is expected raises the variable's own error instead of a syntax
        // error.
        if (Ver().Clase == ClaseToken::Palabra && Ver().Texto[0] == '@') Variable();
        if (!EsIdentificador()) FallaAqui();
        return Tomar().Texto;
    }
    [[noreturn]] void Variable() const {
        const std::string& v = Ver().Texto;
        // System variables (@@...) are refused as unsupported. Any other @name is reported as
        // undeclared.
        if (v.rfind("@@", 0) == 0) throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(v));
        throw ErrorTsql(NativoTsql::VariableSinDeclarar, "Must declare the scalar variable \"" + v + "\".");
    }
    // An object name: [[database.]owner.]name. Only dbo (or nothing) is read as owner.
    std::string NombreObjeto() {
        // An empty part records db..name: "db..t" gives the parts {db, "", t}, which is then
        // refused as another database's object.
        std::vector<std::string> partes{Identificador()};
        while (EsSimbolo(".")) {
            Tomar();
            if (EsSimbolo(".")) {
                partes.emplace_back();  // db..name
                continue;
            }
            partes.push_back(Identificador());
        }
        // Only the last part is kept, so dbo.t and t both give "t". Four or more parts, an owner
        // other than dbo, and names starting with ## are refused.
        std::string nombre = partes.back();
        if (partes.size() > 3) throw ErrorTsql::NoAdmitido("An object name of more than three parts");
        if (partes.size() == 3) throw ErrorTsql::NoAdmitido("A name of an object of another database (" + partes[0] + ")");
        if (partes.size() == 2 && !partes[0].empty() && textosql::EnMayusculas(partes[0]) != "DBO")
            throw ErrorTsql::NoAdmitido("An object of the owner " + partes[0]);
        if (nombre.rfind("##", 0) == 0) throw ErrorTsql::NoAdmitido("A global temporary table (" + nombre + ")");
        return nombre;
    }
    int64_t EnteroLiteral() {
        bool negativo = AceptaSimbolo("-");
        if (Ver().Clase != ClaseToken::Numero) FallaAqui();
        std::string t = Tomar().Texto;
        // Only plain digit strings of at most 18 digits are taken, so stoll cannot overflow. A
        // number token like 1.5 is a syntax error here.
        if (t.empty() || !std::all_of(t.begin(), t.end(), ::isdigit) || t.size() > 18) throw ErrorTsql::Sintaxis(t);
        int64_t v = std::stoll(t);
        // The minus sign is a separate token, read before the digits.
        return negativo ? -v : v;
    }

    // ---- statements ----
    PtrSentencia Nueva(ClaseSentencia clase, size_t inicio) {
        auto s = std::make_unique<Sentencia>();
        s->Clase = clase;
        s->Inicio = inicio;
        return s;
    }
    PtrSentencia Cerrar(PtrSentencia s) {
        // Fin is the position of the token after the statement, so Inicio and Fin bracket its
        // text.
        s->Fin = Ver().Posicion;
        return s;
    }

    // Branches on the first word. Each branch consumes its whole statement, and Cerrar stamps
    // where it ended.
    PtrSentencia SentenciaSuelta() {
        Nivel nivel(*this);  // IF and BEGIN ... END nest statements
        // t refers into t_, which does not change while reading.
        const Token& t = Ver();
        size_t inicio = t.Posicion;
        if (t.Clase == ClaseToken::Palabra) {
            std::string p = textosql::EnMayusculas(t.Texto);
            if (p == "SELECT" || p == "WITH") {
                auto s = Nueva(ClaseSentencia::Consulta, inicio);
                s->Consulta = LeerConsulta(true);
                return Cerrar(std::move(s));
            }
            if (p == "INSERT") return Cerrar(Insertar(inicio));
            if (p == "UPDATE") return Cerrar(Actualizar(inicio));
            if (p == "DELETE") return Cerrar(Borrar(inicio));
            if (p == "CREATE") return Cerrar(Crear(inicio));
            if (p == "ALTER") return Cerrar(Alterar(inicio));
            if (p == "DROP") return Cerrar(Quitar(inicio));
            if (p == "TRUNCATE") {
                Tomar();
                Espera("TABLE");
                auto s = Nueva(ClaseSentencia::Vaciar, inicio);
                s->Tabla = NombreObjeto();
                return Cerrar(std::move(s));
            }
            if (p == "BEGIN") return Cerrar(Comenzar(inicio));
            if (p == "COMMIT" || p == "ROLLBACK") {
                Tomar();
                auto s = Nueva(p == "COMMIT" ? ClaseSentencia::Confirmar : ClaseSentencia::Deshacer, inicio);
                // An optional TRAN, TRANSACTION or WORK may follow. A name after it is skipped and
                // not kept, unless it begins the next statement.
                if (Acepta("TRAN") || Acepta("TRANSACTION") || Acepta("WORK")) {
                    if (EsIdentificador() && !EsInicioDeSentencia()) Tomar();
                }
                return Cerrar(std::move(s));
            }
            if (p == "SET") return Cerrar(Opcion(inicio));
            if (p == "USE") {
                Tomar();
                auto s = Nueva(ClaseSentencia::Usar, inicio);
                s->Tabla = Identificador();
                return Cerrar(std::move(s));
            }
            if (p == "IF") return Cerrar(Si(inicio));
            if (p == "SAVE") throw ErrorTsql::NoAdmitido("SAVE TRANSACTION");
            // These statements are refused by name, not reported as syntax errors.
            if (p == "DECLARE" || p == "WHILE" || p == "MERGE" || p == "EXEC" || p == "EXECUTE" || p == "PRINT" ||
                p == "RAISERROR" || p == "GOTO" || p == "RETURN" || p == "GRANT" || p == "REVOKE" ||
                p == "DENY" || p == "BREAK" || p == "CONTINUE" || p == "WAITFOR" || p == "THROW" || p == "OPEN" ||
                p == "FETCH" || p == "CLOSE" || p == "DEALLOCATE" || p == "BACKUP" || p == "RESTORE" || p == "DBCC" ||
                p == "KILL" || p == "CHECKPOINT" || p == "RECONFIGURE" || p == "SHUTDOWN" || p == "BULK" ||
                p == "READTEXT" || p == "WRITETEXT" || p == "UPDATETEXT" || p == "SETUSER" || p == "REVERT" ||
                p == "ENABLE" || p == "DISABLE")
                throw ErrorTsql::NoAdmitido(p);
        }
        // A statement may start with a parenthesised query, as in (SELECT 1) UNION (SELECT 2).
        if (t.EsSimbolo("(") && Es("SELECT", 1)) {
            auto s = Nueva(ClaseSentencia::Consulta, inicio);
            s->Consulta = LeerConsulta(true);
            return Cerrar(std::move(s));
        }
        // Anything else is a syntax error at the first token. FallaAqui does not return.
        FallaAqui();
    }

    // Used to decide whether an optional transaction name follows or the next statement begins.
    bool EsInicioDeSentencia(size_t k = 0) const {
        static const std::array<std::string_view, 14> inicios = {
            "SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP",
            "TRUNCATE", "BEGIN", "COMMIT", "ROLLBACK", "SET", "IF", "WITH"};
        for (auto w : inicios)
            if (Es(w, k)) return true;
        return false;
    }

    PtrSentencia Comenzar(size_t inicio) {
        Tomar();  // BEGIN
        // BEGIN TRAN or BEGIN TRANSACTION with an optional name starts a transaction. WITH MARK,
        // DISTRIBUTED, TRY and DIALOG are refused.
        if (Es("TRAN") || Es("TRANSACTION")) {
            Tomar();
            if (Acepta("WITH")) throw ErrorTsql::NoAdmitido("BEGIN TRANSACTION WITH MARK");
            // An optional transaction name: not a word that begins the next statement.
            if (EsIdentificador() && !EsInicioDeSentencia()) Tomar();
            return Nueva(ClaseSentencia::Comenzar, inicio);
        }
        if (Es("DISTRIBUTED")) throw ErrorTsql::NoAdmitido("BEGIN DISTRIBUTED TRANSACTION");
        if (Es("TRY")) throw ErrorTsql::NoAdmitido("TRY...CATCH");
        if (Es("DIALOG") || Es("CONVERSATION")) throw ErrorTsql::NoAdmitido("BEGIN DIALOG");
        // Otherwise this is a BEGIN ... END block: statements are read into Entonces until END,
        // skipping semicolons.
        auto s = Nueva(ClaseSentencia::Bloque, inicio);
        while (!Es("END")) {
            // Reaching the end of the text before END is a syntax error.
            if (Fin()) FallaAqui();
            if (AceptaSimbolo(";")) continue;
            s->Entonces.push_back(SentenciaSuelta());
        }
        Tomar();  // END
        return s;
    }

    // IF condition statement [ELSE statement]. Each branch holds exactly one statement, which can
    // be a BEGIN ... END block, and semicolons may separate the parts.
    PtrSentencia Si(size_t inicio) {
        Tomar();  // IF
        auto s = Nueva(ClaseSentencia::Si, inicio);
        s->Condicion = Condicion();
        while (AceptaSimbolo(";")) {
        }
        if (Fin()) FallaAqui();
        s->Entonces.push_back(SentenciaSuelta());
        // The cursor is saved before the search for ELSE. Without an ELSE, the semicolons just
        // skipped are given back, so the IF ends, and Cerrar stamps its end, before them.
        size_t guarda = i_;
        while (AceptaSimbolo(";")) {
        }
        if (Acepta("ELSE")) {
            while (AceptaSimbolo(";")) {
            }
            if (Fin()) FallaAqui();
            s->SiNo.push_back(SentenciaSuelta());
        } else {
            i_ = guarda;
        }
        return s;
    }

    // SET reads an option name, accepting a few reserved words, and then its value. TRANSACTION
    // ISOLATION LEVEL collects the level words, IDENTITY_INSERT takes a table and ON or OFF, and
    // the rest take one number, word or string.
    PtrSentencia Opcion(size_t inicio) {
        Tomar();  // SET
        // SET @x = ... is refused through Variable, as undeclared.
        if (Ver().Clase == ClaseToken::Palabra && Ver().Texto[0] == '@') Variable();
        auto s = Nueva(ClaseSentencia::Opcion, inicio);
        if (!EsIdentificador() && !Es("TRANSACTION") && !Es("ROWCOUNT") && !Es("IDENTITY_INSERT") &&
            !Es("STATISTICS") && !Es("TEXTSIZE"))
            FallaAqui();
        s->Opcion = textosql::EnMayusculas(Tomar().Texto);
        if (s->Opcion == "TRANSACTION") {
            Espera("ISOLATION");
            Espera("LEVEL");
            std::string nivel;
            while (EsIdentificador() || Es("READ")) nivel += (nivel.empty() ? "" : " ") + textosql::EnMayusculas(Tomar().Texto);
            s->ValorOpcion = nivel;
            return s;
        }
        if (s->Opcion == "IDENTITY_INSERT") {
            s->Tabla = NombreObjeto();
            // The value is the next token, whatever it is, in upper case.
            s->ValorOpcion = textosql::EnMayusculas(Tomar().Texto);
            return s;
        }
        // Several options may share one value: SET ANSI_NULLS, QUOTED_IDENTIFIER ON.
        while (AceptaSimbolo(",")) s->Opcion += "," + textosql::EnMayusculas(Identificador());
        const Token& v = Ver();
        // A number or minus sign goes through EnteroLiteral, so SET ROWCOUNT -1 stores "-1".
        if (v.Clase == ClaseToken::Numero || v.EsSimbolo("-")) {
            s->ValorOpcion = std::to_string(EnteroLiteral());
        } else if (v.Clase == ClaseToken::Palabra || v.Clase == ClaseToken::Nombre || v.Clase == ClaseToken::Cadena) {
            // A variable as the value is refused, like one as the option.
            if (v.Clase == ClaseToken::Palabra && v.Texto[0] == '@') Variable();
            s->ValorOpcion = textosql::EnMayusculas(Tomar().Texto);
        } else {
            FallaAqui();
        }
        return s;
    }

    void SinSalida() {
        if (Es("OUTPUT")) throw ErrorTsql::NoAdmitido("OUTPUT");
    }

    void TopEnEscritura(const char* sentencia) {
        if (Es("TOP")) throw ErrorTsql::NoAdmitido(std::string(sentencia) + " TOP");
    }

    // INSERT [INTO] table [hints] [(columns)], followed by DEFAULT VALUES, one or more VALUES
    // rows, or a query. OUTPUT, EXEC and TOP are refused.
    PtrSentencia Insertar(size_t inicio) {
        Tomar();  // INSERT
        TopEnEscritura("INSERT");
        auto s = Nueva(ClaseSentencia::Insertar, inicio);
        Acepta("INTO");
        if (Es("OPENQUERY") || Es("OPENROWSET")) throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(Ver().Texto));
        s->Tabla = NombreObjeto();
        SugerenciasDeTabla();
        // A "(" is a column list unless SELECT or WITH follows it. In that case it opens a
        // parenthesised query, as in INSERT t (SELECT ...).
        if (EsSimbolo("(") && !Es("SELECT", 1) && !Es("WITH", 1)) {
            Tomar();
            do {
                s->Columnas.push_back(Identificador());
            } while (AceptaSimbolo(","));
            EsperaSimbolo(")");
        }
        SinSalida();
        if (Acepta("DEFAULT")) {
            Espera("VALUES");
            s->PorDefecto = true;
        } else if (Acepta("VALUES")) {
            // Rows are separated by commas: VALUES (1,2), (3,4) gives two entries in Filas.
            do {
                EsperaSimbolo("(");
                std::vector<PtrExpr> fila;
                do {
                    if (Acepta("DEFAULT")) throw ErrorTsql::NoAdmitido("DEFAULT in a VALUES list");
                    fila.push_back(Valor());
                } while (AceptaSimbolo(","));
                EsperaSimbolo(")");
                s->Filas.push_back(std::move(fila));
            } while (AceptaSimbolo(","));
        } else if (Es("SELECT") || Es("WITH") || (EsSimbolo("(") && Es("SELECT", 1))) {
            s->Consulta = LeerConsulta(true);
        } else if (Es("EXEC") || Es("EXECUTE")) {
            throw ErrorTsql::NoAdmitido("INSERT ... EXEC");
        } else {
            FallaAqui();
        }
        return s;
    }

    PtrSentencia Actualizar(size_t inicio) {
        Tomar();  // UPDATE
        TopEnEscritura("UPDATE");
        auto s = Nueva(ClaseSentencia::Actualizar, inicio);
        if (Es("STATISTICS")) throw ErrorTsql::NoAdmitido("UPDATE STATISTICS");
        s->Tabla = NombreObjeto();
        SugerenciasDeTabla();
        Espera("SET");
        do {
            if (Ver().Clase == ClaseToken::Palabra && Ver().Texto[0] == '@') Variable();
            Asignacion a;
            // The target can be col, t.col or dbo.t.col. With three parts the middle one becomes
            // the qualifier, so dbo.t.col keeps t.
            std::string primero = Identificador();
            if (AceptaSimbolo(".")) {
                a.Calificador = primero;
                a.Columna = Identificador();
                if (AceptaSimbolo(".")) {  // dbo.t.col
                    a.Calificador = a.Columna;
                    a.Columna = Identificador();
                }
            } else {
                a.Columna = primero;
            }
            std::string op;
            // A compound assignment arrives as two tokens, such as "+" then "=". Aditiva refuses
            // "+" followed by "=", so the two are not read as addition.
            if (EsSimbolo("=")) {
                Tomar();
            } else if ((EsSimbolo("+") || EsSimbolo("-") || EsSimbolo("*") || EsSimbolo("/") || EsSimbolo("%")) &&
                       EsSimbolo("=", 1)) {
                op = Tomar().Texto;
                Tomar();
            } else {
                FallaAqui();
            }
            if (Acepta("DEFAULT")) throw ErrorTsql::NoAdmitido("SET column = DEFAULT");
            a.Valor = Valor();
            // col op= v is rewritten as col = col op v: SET n += 1 becomes n = n + 1, and later
            // stages see only plain assignments.
            if (!op.empty()) {
                auto col = std::make_unique<Expresion>();
                col->Clase = ClaseExpr::Columna;
                if (!a.Calificador.empty()) col->Partes.push_back(a.Calificador);
                col->Partes.push_back(a.Columna);
                auto b = std::make_unique<Expresion>();
                b->Clase = ClaseExpr::Binario;
                b->Texto = op;
                b->Hijos.push_back(std::move(col));
                b->Hijos.push_back(std::move(a.Valor));
                a.Valor = std::move(b);
            }
            s->Asignaciones.push_back(std::move(a));
        } while (AceptaSimbolo(","));
        SinSalida();
        // An optional FROM with joined sources, then an optional WHERE. WHERE CURRENT OF and
        // OPTION are refused.
        if (Acepta("FROM")) s->Desde = Fuentes();
        if (Acepta("WHERE")) {
            if (Es("CURRENT") && Es("OF", 1)) throw ErrorTsql::NoAdmitido("WHERE CURRENT OF");
            s->Donde = Condicion();
        }
        if (Es("OPTION")) throw ErrorTsql::NoAdmitido("OPTION");
        return s;
    }

    PtrSentencia Borrar(size_t inicio) {
        Tomar();  // DELETE
        TopEnEscritura("DELETE");
        auto s = Nueva(ClaseSentencia::Borrar, inicio);
        // The first FROM is optional, and a second FROM may bring joined sources, so DELETE t FROM
        // t JOIN u ON ... is read.
        Acepta("FROM");
        s->Tabla = NombreObjeto();
        SugerenciasDeTabla();
        SinSalida();
        if (Acepta("FROM")) s->Desde = Fuentes();
        if (Acepta("WHERE")) {
            if (Es("CURRENT") && Es("OF", 1)) throw ErrorTsql::NoAdmitido("WHERE CURRENT OF");
            s->Donde = Condicion();
        }
        if (Es("OPTION")) throw ErrorTsql::NoAdmitido("OPTION");
        return s;
    }

    PtrSentencia Crear(size_t inicio) {
        Tomar();  // CREATE
        if (Acepta("TABLE")) return CrearTabla(inicio);
        if (Acepta("VIEW")) {
            auto s = Nueva(ClaseSentencia::CrearVista, inicio);
            s->Tabla = NombreObjeto();
            if (EsSimbolo("(")) throw ErrorTsql::NoAdmitido("A column list in CREATE VIEW");
            if (Es("WITH")) throw ErrorTsql::NoAdmitido("CREATE VIEW ... WITH");
            Espera("AS");
            s->Consulta = LeerConsulta(false);
            if (Es("WITH")) throw ErrorTsql::NoAdmitido("WITH CHECK OPTION");
            return s;
        }
        // UNIQUE and CLUSTERED or NONCLUSTERED are taken only before INDEX. Only Unico is kept;
        // CLUSTERED is read and dropped.
        bool unico = Acepta("UNIQUE");
        bool agrupado = Acepta("CLUSTERED");
        if (!agrupado) Acepta("NONCLUSTERED");
        if (Acepta("INDEX")) {
            auto s = Nueva(ClaseSentencia::CrearIndice, inicio);
            s->Unico = unico;
            s->Indice = Identificador();
            Espera("ON");
            s->Tabla = NombreObjeto();
            EsperaSimbolo("(");
            do {
                Orden o;
                auto c = std::make_unique<Expresion>();
                c->Clase = ClaseExpr::Columna;
                // Index keys are plain column names with ASC or DESC. Expressions, INCLUDE,
                // filters and options are refused.
                c->Partes.push_back(Identificador());
                o.Expr = std::move(c);
                if (Acepta("DESC")) o.Descendente = true;
                else Acepta("ASC");
                s->ColumnasIndice.push_back(std::move(o));
            } while (AceptaSimbolo(","));
            EsperaSimbolo(")");
            if (Es("INCLUDE")) throw ErrorTsql::NoAdmitido("INCLUDE in CREATE INDEX");
            if (Es("WHERE")) throw ErrorTsql::NoAdmitido("A filtered index");
            if (Es("WITH")) throw ErrorTsql::NoAdmitido("Index options (WITH ...)");
            if (Es("ON")) throw ErrorTsql::NoAdmitido("A file group");
            return s;
        }
        // UNIQUE or CLUSTERED without INDEX is a syntax error. Any other word after CREATE
        // (PROCEDURE, TRIGGER and so on) is unsupported.
        if (unico || agrupado) FallaAqui();
        if (EsIdentificador() || Ver().Clase == ClaseToken::Palabra)
            throw ErrorTsql::NoAdmitido("CREATE " + textosql::EnMayusculas(Ver().Texto));
        FallaAqui();
    }

    PtrSentencia CrearTabla(size_t inicio) {
        auto s = Nueva(ClaseSentencia::CrearTabla, inicio);
        s->Tabla = NombreObjeto();
        EsperaSimbolo("(");
        do {
            // An item starting with a constraint keyword is a table constraint; any other item is
            // a column definition.
            if (Es("CONSTRAINT") || Es("PRIMARY") || Es("UNIQUE") || Es("CHECK") || Es("FOREIGN"))
                s->Restricciones.push_back(RestriccionDeTabla());
            else
                s->Definiciones.push_back(DefinicionColumna());
        } while (AceptaSimbolo(","));
        EsperaSimbolo(")");
        if (Es("ON") || Es("TEXTIMAGE_ON") || Es("WITH")) throw ErrorTsql::NoAdmitido("Storage options of CREATE TABLE");
        // A list holding only constraints is a syntax error, because a table needs at least one
        // column.
        if (s->Definiciones.empty()) FallaAqui();
        return s;
    }

    RestriccionTabla RestriccionDeTabla() {
        RestriccionTabla r;
        if (Acepta("CONSTRAINT")) r.Nombre = Identificador();
        // Column lists accept ASC or DESC on each name and drop them.
        auto listaColumnas = [&](std::vector<std::string>& cols) {
            EsperaSimbolo("(");
            do {
                cols.push_back(Identificador());
                if (!Acepta("ASC")) Acepta("DESC");
            } while (AceptaSimbolo(","));
            EsperaSimbolo(")");
        };
        if (Acepta("PRIMARY")) {
            Espera("KEY");
            if (!Acepta("CLUSTERED")) Acepta("NONCLUSTERED");
            r.Tipo = RestriccionTabla::Clase::ClavePrimaria;
            listaColumnas(r.Columnas);
        } else if (Acepta("UNIQUE")) {
            if (!Acepta("CLUSTERED")) Acepta("NONCLUSTERED");
            r.Tipo = RestriccionTabla::Clase::Unica;
            listaColumnas(r.Columnas);
        } else if (Acepta("CHECK")) {
            if (Es("NOT")) throw ErrorTsql::NoAdmitido("CHECK NOT FOR REPLICATION");
            r.Tipo = RestriccionTabla::Clase::Comprobacion;
            EsperaSimbolo("(");
            r.Condicion = Condicion();
            EsperaSimbolo(")");
        } else if (Acepta("FOREIGN")) {
            Espera("KEY");
            r.Tipo = RestriccionTabla::Clase::Foranea;
            listaColumnas(r.Columnas);
            Espera("REFERENCES");
            r.TablaReferida = NombreObjeto();
            // The referenced columns are optional. Without them, ColumnasReferidas stays empty.
            if (EsSimbolo("(")) listaColumnas(r.ColumnasReferidas);
            AccionesReferencia();
        } else {
            FallaAqui();
        }
        if (Es("WITH") || Es("ON")) throw ErrorTsql::NoAdmitido("Constraint options");
        return r;
    }

    // Only ON DELETE or ON UPDATE NO ACTION is accepted, and it changes nothing. Any other action,
    // and NOT FOR REPLICATION, is refused.
    void AccionesReferencia() {
        while (Es("ON") && (Es("DELETE", 1) || Es("UPDATE", 1))) {
            Tomar();
            Tomar();
            if (Acepta("NO")) {
                Espera("ACTION");
                continue;
            }
            throw ErrorTsql::NoAdmitido("A referential action (ON DELETE / ON UPDATE " + textosql::EnMayusculas(Ver().Texto) + ")");
        }
        if (Es("NOT")) throw ErrorTsql::NoAdmitido("NOT FOR REPLICATION");
    }

    // Normalises synonyms: DOUBLE PRECISION becomes FLOAT, NATIONAL CHAR[ACTER] [VARYING] becomes
    // NCHAR or NVARCHAR, and CHARACTER [VARYING] becomes CHAR or VARCHAR.
    TipoSql TipoDeDato() {
        if (!EsIdentificador() && !Es("DOUBLE") && !Es("NATIONAL")) FallaAqui();
        std::string nombre = textosql::EnMayusculas(Tomar().Texto);
        if (nombre == "DOUBLE") {
            Espera("PRECISION");
            nombre = "FLOAT";
        }
        if (nombre == "NATIONAL") {
            if (Acepta("CHARACTER") || Acepta("CHAR")) nombre = Acepta("VARYING") ? "NVARCHAR" : "NCHAR";
            else FallaAqui();
        }
        if ((nombre == "CHARACTER" || nombre == "CHAR") && Acepta("VARYING")) nombre = "VARCHAR";
        if (nombre == "CHARACTER") nombre = "CHAR";
        std::vector<int> args;
        bool maximo = false;
        if (AceptaSimbolo("(")) {
            do {
                // MAX sets a flag and adds no argument, so varchar(MAX) passes an empty list with
                // maximo set.
                if (Acepta("MAX")) {
                    maximo = true;
                    continue;
                }
                int64_t n = EnteroLiteral();
                // Arguments outside 0 to 100000 are syntax errors here, before DesdeNombre applies
                // the type's own limits.
                if (n < 0 || n > 100000) throw ErrorTsql::Sintaxis(std::to_string(n));
                args.push_back(static_cast<int>(n));
            } while (AceptaSimbolo(","));
            EsperaSimbolo(")");
        }
        auto tipo = TipoSql::DesdeNombre(nombre, args, maximo);
        // An unknown name is handled in three ways. Server types with no equivalent here are
        // unsupported. A name given a size or MAX gets the size error. Anything else is reported
        // as a type that cannot be found.
        if (!tipo) {
            static const std::unordered_set<std::string> deServidor = {
                "TIME", "DATETIMEOFFSET", "UNIQUEIDENTIFIER", "SQL_VARIANT", "XML", "TIMESTAMP", "ROWVERSION",
                "HIERARCHYID", "GEOGRAPHY", "GEOMETRY", "CURSOR", "TABLE"};
            if (deServidor.count(nombre)) throw ErrorTsql::NoAdmitido("The data type " + nombre);
            if (!args.empty() || maximo) throw ErrorTsql(131, "The size given to the type '" + nombre + "' exceeds the maximum allowed.");
            throw ErrorTsql(2715, "Column, parameter, or variable: cannot find data type " + nombre + ".");
        }
        return *tipo;
    }

    // Column options may come in any order and repeat. The loop ends at the first word that is
    // none of them.
    DefColumna DefinicionColumna() {
        DefColumna d;
        d.Nombre = Identificador();
        if (Es("AS")) throw ErrorTsql::NoAdmitido("A computed column");
        d.Tipo = TipoDeDato();
        // A CONSTRAINT name applies only to the option right after it. It survives one pass
        // through continue and is cleared after any other option, and only DEFAULT keeps it.
        std::string nombreRestriccion;
        while (true) {
            if (Acepta("COLLATE")) {
                std::string c = Identificador();
                if (!ColacionEquivalente(c)) throw ErrorTsql::NoAdmitido("The collation " + c);
            } else if (Acepta("IDENTITY")) {
                d.Identidad = true;
                if (AceptaSimbolo("(")) {
                    d.Semilla = EnteroLiteral();
                    EsperaSimbolo(",");
                    d.Incremento = EnteroLiteral();
                    EsperaSimbolo(")");
                }
                if (Es("NOT") && Es("FOR", 1)) throw ErrorTsql::NoAdmitido("NOT FOR REPLICATION");
            } else if (Acepta("NOT")) {
                Espera("NULL");
                d.AdmiteNulos = DefColumna::Nulos::No;
            } else if (Acepta("NULL")) {
                d.AdmiteNulos = DefColumna::Nulos::Si;
            } else if (Acepta("CONSTRAINT")) {
                nombreRestriccion = Identificador();
                continue;
            } else if (Acepta("PRIMARY")) {
                Espera("KEY");
                if (!Acepta("CLUSTERED")) Acepta("NONCLUSTERED");
                d.ClavePrimaria = true;
            } else if (Acepta("UNIQUE")) {
                if (!Acepta("CLUSTERED")) Acepta("NONCLUSTERED");
                d.Unica = true;
            } else if (Acepta("DEFAULT")) {
                d.Predeterminado = Valor();
                d.NombrePredeterminado = nombreRestriccion;
            } else if (Acepta("CHECK")) {
                EsperaSimbolo("(");
                d.Comprobaciones.push_back(Condicion());
                EsperaSimbolo(")");
            } else if (Acepta("REFERENCES") || (Acepta("FOREIGN") && (Espera("KEY"), Acepta("REFERENCES")))) {
                d.TablaReferida = NombreObjeto();
                if (AceptaSimbolo("(")) {
                    d.ColumnaReferida = Identificador();
                    EsperaSimbolo(")");
                }
                AccionesReferencia();
            } else if (Es("ROWGUIDCOL") || Es("SPARSE") || Es("FILESTREAM")) {
                throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(Ver().Texto));
            } else {
                break;
            }
            nombreRestriccion.clear();
        }
        return d;
    }

    // Only ALTER TABLE ... ADD columns and ALTER TABLE ... DROP COLUMN are read. Every other ALTER
    // is refused with its own word in the message.
    PtrSentencia Alterar(size_t inicio) {
        Tomar();  // ALTER
        if (!Acepta("TABLE")) throw ErrorTsql::NoAdmitido("ALTER " + textosql::EnMayusculas(Ver().Texto));
        std::string tabla = NombreObjeto();
        if (Acepta("ADD")) {
            // Constraints are refused before the first column and again after each comma.
            if (Es("CONSTRAINT") || Es("PRIMARY") || Es("UNIQUE") || Es("CHECK") || Es("FOREIGN") || Es("DEFAULT"))
                throw ErrorTsql::NoAdmitido("ALTER TABLE ... ADD CONSTRAINT");
            auto s = Nueva(ClaseSentencia::AgregarColumnas, inicio);
            s->Tabla = tabla;
            do {
                if (Es("CONSTRAINT") || Es("PRIMARY") || Es("UNIQUE") || Es("CHECK") || Es("FOREIGN"))
                    throw ErrorTsql::NoAdmitido("ALTER TABLE ... ADD CONSTRAINT");
                s->Definiciones.push_back(DefinicionColumna());
            } while (AceptaSimbolo(","));
            return s;
        }
        if (Acepta("DROP")) {
            if (!Acepta("COLUMN")) throw ErrorTsql::NoAdmitido("ALTER TABLE ... DROP " + textosql::EnMayusculas(Ver().Texto));
            auto s = Nueva(ClaseSentencia::QuitarColumnas, inicio);
            s->Tabla = tabla;
            if (Acepta("IF")) {
                Espera("EXISTS");
                throw ErrorTsql::NoAdmitido("DROP COLUMN IF EXISTS");
            }
            do {
                // Each name after a comma may repeat COLUMN, as in DROP COLUMN a, COLUMN b.
                Acepta("COLUMN");
                s->Columnas.push_back(Identificador());
            } while (AceptaSimbolo(","));
            return s;
        }
        throw ErrorTsql::NoAdmitido("ALTER TABLE ... " + textosql::EnMayusculas(Ver().Texto) + (Es("COLUMN", 1) ? " COLUMN" : ""));
    }

    PtrSentencia Quitar(size_t inicio) {
        Tomar();  // DROP
        if (Acepta("TABLE") || Acepta("VIEW")) {
            // Which of the two words was taken is read back from the previous token.
            bool vista = t_[i_ - 1].Es("VIEW");
            auto s = Nueva(vista ? ClaseSentencia::QuitarVista : ClaseSentencia::QuitarTabla, inicio);
            if (Acepta("IF")) {
                Espera("EXISTS");
                s->SiExiste = true;
            }
            do {
                // The names of the tables or views to drop are collected in Columnas.
                s->Columnas.push_back(NombreObjeto());
            } while (AceptaSimbolo(","));
            return s;
        }
        if (Acepta("INDEX")) {
            auto s = Nueva(ClaseSentencia::QuitarIndice, inicio);
            if (Acepta("IF")) {
                Espera("EXISTS");
                s->SiExiste = true;
            }
            // DROP INDEX t.ix  or  DROP INDEX ix ON t
            std::string primero = Identificador();
            if (AceptaSimbolo(".")) {
                s->Tabla = primero;
                s->Indice = Identificador();
                if (AceptaSimbolo(".")) {
                    s->Tabla = s->Indice;
                    s->Indice = Identificador();
                }
            } else {
                s->Indice = primero;
                Espera("ON");
                s->Tabla = NombreObjeto();
            }
            if (EsSimbolo(",")) throw ErrorTsql::NoAdmitido("Several indexes in one DROP INDEX");
            return s;
        }
        throw ErrorTsql::NoAdmitido("DROP " + textosql::EnMayusculas(Ver().Texto));
    }

    // ---- queries ----

    // A whole query: [WITH ...] operands joined by set operators, ORDER BY,
    // OFFSET/FETCH. `ordenLibre`: ORDER BY allowed without TOP (statement level).
    PtrConsulta LeerConsulta(bool ordenLibre) {
        // Each query costs one Nivel, so subqueries, CTEs and derived tables count toward
        // kMaxAnidado.
        Nivel nivel(*this);
        auto c = std::make_unique<Consulta>();
        if (Acepta("WITH")) {
            do {
                Cte cte;
                cte.Nombre = Identificador();
                if (AceptaSimbolo("(")) {
                    do {
                        cte.Columnas.push_back(Identificador());
                    } while (AceptaSimbolo(","));
                    EsperaSimbolo(")");
                }
                Espera("AS");
                EsperaSimbolo("(");
                // Each CTE body is a nested query, read with ordenLibre false, so its ORDER BY
                // needs TOP or OFFSET.
                cte.Cuerpo = LeerConsulta(false);
                EsperaSimbolo(")");
                c->Ctes.push_back(std::move(cte));
            } while (AceptaSimbolo(","));
        }
        c->Partes.push_back(OperandoConsulta());
        // Operands and operators alternate, so Partes always has one more entry than Operadores.
        while (Es("UNION") || Es("EXCEPT") || Es("INTERSECT")) {
            std::string op = textosql::EnMayusculas(Tomar().Texto);
            if (op == "UNION" && Acepta("ALL")) op = "UNION ALL";
            c->Operadores.push_back(op);
            c->Partes.push_back(OperandoConsulta());
        }
        // Any INTERSECT in a query with more than one set operator is refused, A INTERSECT B
        // INTERSECT C included. A single INTERSECT is read.
        bool interseca = std::count(c->Operadores.begin(), c->Operadores.end(), "INTERSECT") > 0;
        if (interseca && c->Operadores.size() > 1)
            throw ErrorTsql::NoAdmitido("INTERSECT together with UNION or EXCEPT");
        // ORDER BY, OFFSET and FETCH belong to the whole query and are read after every operand.
        if (Acepta("ORDER")) {
            Espera("BY");
            do {
                Orden o;
                o.Expr = Valor();
                if (Acepta("DESC")) o.Descendente = true;
                else Acepta("ASC");
                c->Ordenar.push_back(std::move(o));
            } while (AceptaSimbolo(","));
            if (Es("OFFSET")) {
                Tomar();
                c->Desplazar = Valor();
                if (!Acepta("ROWS")) Espera("ROW");
                if (Acepta("FETCH")) {
                    if (!Acepta("NEXT")) Espera("FIRST");
                    c->Tomar = Valor();
                    if (!Acepta("ROWS")) Espera("ROW");
                    Espera("ONLY");
                }
            }
            // TOP lets a nested query have ORDER BY only when the query is a single SELECT.
            bool conTop = c->Partes.size() == 1 && c->Partes[0].Sel && c->Partes[0].Sel->Top;
            // With FOR XML the ORDER BY would be SQL Server's; it is FOR XML that is refused.
            if (Es("FOR")) throw ErrorTsql::NoAdmitido("FOR " + textosql::EnMayusculas(Ver(1).Texto));
            // A nested ORDER BY is refused unless TOP or OFFSET accompanies it.
            if (!ordenLibre && !conTop && !c->Desplazar)
                throw ErrorTsql(NativoTsql::OrdenEnSubconsulta,
                                "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                                "and common table expressions, unless TOP, OFFSET or FOR XML is also specified.");
        }
        if (Es("FOR")) throw ErrorTsql::NoAdmitido("FOR " + textosql::EnMayusculas(Ver(1).Texto));
        if (Es("OPTION")) throw ErrorTsql::NoAdmitido("OPTION");
        if (Es("COMPUTE")) throw ErrorTsql::NoAdmitido("COMPUTE");
        return c;
    }

    Consulta::Operando OperandoConsulta() {
        Consulta::Operando o;
        // A parenthesised operand is a whole query of its own, with its own set operators and
        // ORDER BY.
        if (AceptaSimbolo("(")) {
            o.Parentesis = LeerConsulta(false);
            EsperaSimbolo(")");
            return o;
        }
        o.Sel = LeerSeleccion();
        return o;
    }

    std::unique_ptr<Seleccion> LeerSeleccion() {
        Espera("SELECT");
        auto s = std::make_unique<Seleccion>();
        if (Acepta("DISTINCT")) s->Distinto = true;
        else Acepta("ALL");
        if (Acepta("TOP")) {
            if (AceptaSimbolo("(")) {
                s->Top = Valor();
                EsperaSimbolo(")");
            } else {
                // Without parentheses, TOP takes only a number literal: TOP 5, not TOP @n.
                if (Ver().Clase != ClaseToken::Numero) FallaAqui();
                s->Top = Primario();
            }
            if (Acepta("PERCENT")) s->TopPorcentaje = true;
            if (Es("WITH") && Es("TIES", 1)) throw ErrorTsql::NoAdmitido("TOP ... WITH TIES");
        }
        do {
            s->Columnas.push_back(ColumnaDeSalida());
        } while (AceptaSimbolo(","));
        // SELECT ... INTO keeps the name of the new table.
        if (Acepta("INTO")) s->Into = NombreObjeto();
        if (Acepta("FROM")) s->Desde = Fuentes();
        if (Acepta("WHERE")) s->Donde = Condicion();
        if (Acepta("GROUP")) {
            Espera("BY");
            if (Es("ALL")) throw ErrorTsql::NoAdmitido("GROUP BY ALL");
            do {
                if (Es("ROLLUP") || Es("CUBE") || Es("GROUPING")) throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(Ver().Texto));
                s->Agrupar.push_back(Valor());
            } while (AceptaSimbolo(","));
            if (Es("WITH")) throw ErrorTsql::NoAdmitido("GROUP BY ... WITH " + textosql::EnMayusculas(Ver(1).Texto));
        }
        if (Acepta("HAVING")) s->Teniendo = Condicion();
        return s;
    }

    ColumnaSalida ColumnaDeSalida() {
        ColumnaSalida c;
        // A variable at the start, as in SELECT @x = ..., is refused as undeclared. @@ names fall
        // through to the expression rules.
        if (Ver().Clase == ClaseToken::Palabra && Ver().Texto[0] == '@' && Ver().Texto.rfind("@@", 0) != 0)
            Variable();
        // alias = expression
        if ((EsIdentificador() || Ver().Clase == ClaseToken::Cadena) && EsSimbolo("=", 1)) {
            c.Alias = Tomar().Texto;
            c.ConAlias = true;
            Tomar();
            c.Expr = Valor();
            return c;
        }
        c.Expr = Valor();
        if (Acepta("AS")) {
            if (Ver().Clase == ClaseToken::Cadena) c.Alias = Tomar().Texto;
            else c.Alias = Identificador();
            c.ConAlias = true;
        } else if (EsIdentificador() || Ver().Clase == ClaseToken::Cadena) {
            c.Alias = Tomar().Texto;
            c.ConAlias = true;
        }
        return c;
    }

    void SugerenciasDeTabla() {
        // WITH (NOLOCK, INDEX(x)) or the old (NOLOCK) form.
        size_t abre;
        // Hints start at WITH ( or at a "(" whose first word is a known hint. Otherwise nothing is
        // consumed and the caller decides.
        if (Es("WITH") && EsSimbolo("(", 1)) abre = i_ + 1;
        else if (EsSimbolo("(") && Ver(1).Clase == ClaseToken::Palabra && Sugerencias().count(textosql::EnMayusculas(Ver(1).Texto)))
            abre = i_;
        else
            return;
        i_ = abre + 1;
        int nivel = 1;
        bool alguna = false;
        // Reads to the matching ")", checking each word at the top level against the list. Words
        // nested inside INDEX(...) are not checked.
        while (nivel > 0) {
            if (Fin()) FallaAqui();
            const Token& t = Ver();
            if (t.EsSimbolo("(")) ++nivel;
            else if (t.EsSimbolo(")")) --nivel;
            else if (nivel == 1 && t.Clase == ClaseToken::Palabra) {
                if (!Sugerencias().count(textosql::EnMayusculas(t.Texto))) throw ErrorTsql::NoAdmitido("The table hint " + t.Texto);
                alguna = true;
            }
            Tomar();
        }
        // An empty hint list is a syntax error.
        if (!alguna) FallaAqui();
    }

    // Comma-separated sources, each one with its joins.
    std::vector<PtrFuente> Fuentes() {
        std::vector<PtrFuente> r;
        do {
            r.push_back(FuenteConUniones());
        } while (AceptaSimbolo(","));
        return r;
    }

    // Joins build to the left in a loop, so a JOIN b ON x JOIN c ON y gives ((a JOIN b) JOIN c).
    // APPLY and join hints are refused.
    PtrFuente FuenteConUniones() {
        PtrFuente izq = FuentePrimaria();
        while (true) {
            ClaseUnion clase;
            if (Es("CROSS") && (Es("APPLY", 1))) throw ErrorTsql::NoAdmitido("CROSS APPLY");
            if (Es("OUTER") && (Es("APPLY", 1))) throw ErrorTsql::NoAdmitido("OUTER APPLY");
            if (Acepta("JOIN")) {
                clase = ClaseUnion::Interna;
            } else if (Es("INNER")) {
                Tomar();
                SinPista();
                Espera("JOIN");
                clase = ClaseUnion::Interna;
            } else if (Es("LEFT") || Es("RIGHT") || Es("FULL")) {
                std::string p = textosql::EnMayusculas(Tomar().Texto);
                Acepta("OUTER");
                SinPista();
                Espera("JOIN");
                clase = p == "LEFT" ? ClaseUnion::Izquierda : p == "RIGHT" ? ClaseUnion::Derecha : ClaseUnion::Completa;
            } else if (Es("CROSS")) {
                Tomar();
                Espera("JOIN");
                clase = ClaseUnion::Cruzada;
            } else {
                return izq;
            }
            auto u = std::make_unique<Fuente>();
            u->Clase = ClaseFuente::Union;
            u->Union = clase;
            u->Izquierda = std::move(izq);
            // The right side of a join with ON is itself read with its joins, so a JOIN b JOIN c
            // ON y ON x nests (b JOIN c) under the first join. CROSS JOIN takes only a primary
            // source.
            u->Derecha = clase == ClaseUnion::Cruzada ? FuentePrimaria() : FuenteConUniones();
            if (clase != ClaseUnion::Cruzada) {
                Espera("ON");
                u->Condicion = Condicion();
            }
            izq = std::move(u);
        }
    }

    void SinPista() {
        if (Es("LOOP") || Es("HASH") || Es("MERGE") || Es("REMOTE")) throw ErrorTsql::NoAdmitido("A join hint (" + textosql::EnMayusculas(Ver().Texto) + ")");
    }

    PtrFuente FuentePrimaria() {
        auto f = std::make_unique<Fuente>();
        if (EsSimbolo("(")) {
            // At "(" the cursor is saved. If a query follows, the source is a derived table.
            // Otherwise the cursor is restored and the parenthesis is read as joins, as in (a JOIN
            // b ON x).
            if (Es("SELECT", 1) || Es("WITH", 1) || EsSimbolo("(", 1)) {
                size_t guarda = i_;
                Tomar();
                // A derived table, or joins in parentheses.
                if (Es("SELECT") || Es("WITH") || EsSubconsultaEntreParentesis()) {
                    f->Clase = ClaseFuente::Derivada;
                    f->Sub = LeerConsulta(false);
                    EsperaSimbolo(")");
                    Acepta("AS");
                    // A derived table must have an alias, and a column list after it is refused.
                    if (!EsIdentificador()) {
                        // SQL Server requires the alias of a derived table.
                        FallaAqui();
                    }
                    f->Alias = Tomar().Texto;
                    if (EsSimbolo("(")) throw ErrorTsql::NoAdmitido("A column list for a derived table");
                    return f;
                }
                i_ = guarda;
            }
            // Parenthesised joins give back their inner source, with no node of their own.
            Tomar();
            PtrFuente dentro = FuenteConUniones();
            EsperaSimbolo(")");
            return dentro;
        }
        if (Es("OPENQUERY") || Es("OPENROWSET") || Es("OPENDATASOURCE") || Es("OPENXML") || Es("CONTAINSTABLE") ||
            Es("FREETEXTTABLE"))
            throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(Ver().Texto));
        if (Ver().Clase == ClaseToken::Palabra && Ver().Texto[0] == '@') Variable();
        f->Nombre = NombreObjeto();
        // A "(" after the name is a table-valued function call, unless a known hint follows it,
        // which makes it the old hint form.
        if (EsSimbolo("(") && !(Ver(1).Clase == ClaseToken::Palabra && Sugerencias().count(textosql::EnMayusculas(Ver(1).Texto))))
            throw ErrorTsql::NoAdmitido("A table-valued function (" + f->Nombre + ")");
        // Hints are read both before and after the alias, so t WITH (NOLOCK) x and t x WITH
        // (NOLOCK) are both accepted.
        SugerenciasDeTabla();
        if (Acepta("AS")) f->Alias = Identificador();
        else if (EsIdentificador()) f->Alias = Tomar().Texto;
        SugerenciasDeTabla();
        if (Es("TABLESAMPLE") || Es("PIVOT") || Es("UNPIVOT")) throw ErrorTsql::NoAdmitido(textosql::EnMayusculas(Ver().Texto));
        return f;
    }

    // Skips any run of "(" and looks for SELECT or WITH, so ((SELECT 1)) counts.
    bool EsSubconsultaEntreParentesis() const {
        size_t k = 0;
        while (Ver(k).EsSimbolo("(")) ++k;
        return Ver(k).Es("SELECT") || Ver(k).Es("WITH");
    }

    // At "((SELECT ...) ...": whether the parenthesis holds a query, as in
    // ((SELECT 1)) or ((SELECT 1) UNION (SELECT 2)), and not an expression
    // that starts with a subquery, as in ((SELECT 1) + 4).
    bool SoloConsulta() const {
        size_t abiertos = 0;
        while (Ver(abiertos).EsSimbolo("(")) ++abiertos;
        // Past the query in the innermost parenthesis...
        size_t k = abiertos;
        // Finds the ")" that closes the innermost parenthesis. Reaching the end of the text counts
        // as a query.
        for (int nivel = 1; nivel > 0; ++k) {
            const Token& t = Ver(k);
            if (t.Clase == ClaseToken::Fin) return true;
            if (t.EsSimbolo("(")) ++nivel;
            else if (t.EsSimbolo(")")) --nivel;
        }
        // ...only closing parentheses up to this one, or a set operator.
        for (size_t resto = abiertos;; --resto, ++k) {
            const Token& t = Ver(k);
            if (t.Es("UNION") || t.Es("EXCEPT") || t.Es("INTERSECT") || t.Es("ORDER")) return true;
            if (!t.EsSimbolo(")")) return false;
            if (resto == 1) return true;
        }
    }

    // ---- expressions ----

    PtrExpr Hacer(ClaseExpr clase, size_t pos) {
        auto e = std::make_unique<Expresion>();
        e->Clase = clase;
        e->Posicion = pos;
        return e;
    }

    // Condicion and Valor are the same rule, since boolean and scalar expressions share one
    // grammar here. Callers name which one they expect.
    PtrExpr Condicion() { return O(); }
    PtrExpr Valor() { return O(); }

    // Operands of `siguiente` joined, left to right, by the keyword.
    PtrExpr Enlazar(std::string_view palabra, ClaseExpr clase, PtrExpr (Lector::*siguiente)()) {
        PtrExpr izq = (this->*siguiente)();
        // Links are counted while the chain grows. Each operand's own nesting is counted by its
        // own rule.
        Cadena cadena(*this);
        while (Es(palabra)) {
            cadena.Eslabon();
            auto e = Hacer(clase, Tomar().Posicion);
            e->Hijos.push_back(std::move(izq));
            e->Hijos.push_back((this->*siguiente)());
            izq = std::move(e);
        }
        return izq;
    }
    PtrExpr O() {
        // Each O entry is one Nivel, so every parenthesised or nested expression costs one level
        // of kMaxAnidado.
        Nivel nivel(*this);
        return Enlazar("OR", ClaseExpr::O, &Lector::Y);
    }
    PtrExpr Y() { return Enlazar("AND", ClaseExpr::Y, &Lector::No); }

    // NOT nests by recursion, one Nivel each, as in NOT NOT x.
    PtrExpr No() {
        if (Es("NOT")) {
            Nivel nivel(*this);
            size_t pos = Tomar().Posicion;
            auto e = Hacer(ClaseExpr::No, pos);
            e->Hijos.push_back(No());
            return e;
        }
        return Predicado();
    }

    // EXISTS takes a nested query. Comparisons and the other predicates chain left to right at one
    // level, so a = b = c reads as (a = b) = c.
    PtrExpr Predicado() {
        if (Es("EXISTS")) {
            size_t pos = Tomar().Posicion;
            EsperaSimbolo("(");
            auto e = Hacer(ClaseExpr::Existe, pos);
            e->Sub = LeerConsulta(false);
            EsperaSimbolo(")");
            return e;
        }
        PtrExpr izq = Aditiva();
        while (true) {
            const Token& t = Ver();
            size_t pos = t.Posicion;
            if (t.Clase == ClaseToken::Simbolo &&
                (t.Texto == "=" || t.Texto == "<>" || t.Texto == "!=" || t.Texto == "<" || t.Texto == ">" ||
                 t.Texto == "<=" || t.Texto == ">=" || t.Texto == "!<" || t.Texto == "!>")) {
                std::string op = Tomar().Texto;
                // The ! forms become standard operators: != becomes <>, !< becomes >=, and !>
                // becomes <=.
                if (op == "!=") op = "<>";
                if (op == "!<") op = ">=";
                if (op == "!>") op = "<=";
                // ANY, SOME and ALL after a comparison are refused.
                if (Es("ANY") || Es("SOME") || Es("ALL")) throw ErrorTsql::NoAdmitido("A comparison with " + textosql::EnMayusculas(Ver().Texto));
                auto e = Hacer(ClaseExpr::Comparacion, pos);
                e->Texto = op;
                e->Hijos.push_back(std::move(izq));
                e->Hijos.push_back(Aditiva());
                izq = std::move(e);
                continue;
            }
            bool negado = false;
            // NOT is taken here only right before LIKE, IN or BETWEEN. Any other NOT is left to
            // the No rule.
            if (Es("NOT") && (Es("LIKE", 1) || Es("IN", 1) || Es("BETWEEN", 1))) {
                Tomar();
                negado = true;
            }
            if (Acepta("LIKE")) {
                auto e = Hacer(ClaseExpr::Like, pos);
                e->Negado = negado;
                e->Hijos.push_back(std::move(izq));
                e->Hijos.push_back(Aditiva());
                if (Acepta("ESCAPE")) e->Hijos.push_back(Aditiva());
                izq = std::move(e);
                continue;
            }
            if (Acepta("BETWEEN")) {
                auto e = Hacer(ClaseExpr::Entre, pos);
                e->Negado = negado;
                e->Hijos.push_back(std::move(izq));
                e->Hijos.push_back(Aditiva());
                Espera("AND");
                e->Hijos.push_back(Aditiva());
                izq = std::move(e);
                continue;
            }
            if (Acepta("IN")) {
                EsperaSimbolo("(");
                PtrExpr e;
                // IN (query) and IN (list) are told apart by the first token. In both cases the
                // first child is the value being tested.
                if (Es("SELECT") || Es("WITH") || EsSubconsultaEntreParentesis()) {
                    e = Hacer(ClaseExpr::EnConsulta, pos);
                    e->Hijos.push_back(std::move(izq));
                    e->Sub = LeerConsulta(false);
                } else {
                    e = Hacer(ClaseExpr::EnLista, pos);
                    e->Hijos.push_back(std::move(izq));
                    do {
                        e->Hijos.push_back(Valor());
                    } while (AceptaSimbolo(","));
                }
                EsperaSimbolo(")");
                e->Negado = negado;
                izq = std::move(e);
                continue;
            }
            if (negado) FallaAqui();
            if (Acepta("IS")) {
                auto e = Hacer(ClaseExpr::EsNulo, pos);
                // IS [NOT] NULL: Negado records the NOT.
                e->Negado = Acepta("NOT");
                Espera("NULL");
                e->Hijos.push_back(std::move(izq));
                izq = std::move(e);
                continue;
            }
            return izq;
        }
    }

    // +, -, &, | and ^ share one precedence and associate to the left, so a - b - c is (a - b) -
    // c.
    PtrExpr Aditiva() {
        PtrExpr izq = Multiplicativa();
        Cadena cadena(*this);
        while (EsSimbolo("+") || EsSimbolo("-") || EsSimbolo("&") || EsSimbolo("|") || EsSimbolo("^") ||
               EsSimbolo("||")) {
            // || is not a T-SQL operator and is a syntax error.
            if (EsSimbolo("||")) FallaAqui();
            if (EsSimbolo("=", 1)) FallaAqui();  // +=, -= belong to SET
            cadena.Eslabon();
            const Token t = Tomar();
            auto e = Hacer(ClaseExpr::Binario, t.Posicion);
            e->Texto = t.Texto;
            e->Hijos.push_back(std::move(izq));
            e->Hijos.push_back(Multiplicativa());
            izq = std::move(e);
        }
        return izq;
    }

    PtrExpr Multiplicativa() {
        PtrExpr izq = Unaria();
        Cadena cadena(*this);
        // *, / and % bind tighter than the additive operators and also associate to the left.
        while (EsSimbolo("*") || EsSimbolo("/") || EsSimbolo("%")) {
            if (EsSimbolo("=", 1)) FallaAqui();
            cadena.Eslabon();
            const Token t = Tomar();
            auto e = Hacer(ClaseExpr::Binario, t.Posicion);
            e->Texto = t.Texto;
            e->Hijos.push_back(std::move(izq));
            e->Hijos.push_back(Unaria());
            izq = std::move(e);
        }
        return izq;
    }

    PtrExpr Unaria() {
        // Signs and ~ bind tighter than * and nest as - -x, each costing one Nivel.
        if (EsSimbolo("-") || EsSimbolo("+") || EsSimbolo("~")) {
            Nivel nivel(*this);
            const Token t = Tomar();
            auto e = Hacer(ClaseExpr::Unario, t.Posicion);
            e->Texto = t.Texto;
            e->Hijos.push_back(Unaria());
            return e;
        }
        PtrExpr e = Primario();
        // COLLATE after a primary is checked against the accepted list and dropped; the tree keeps
        // no collation.
        if (Acepta("COLLATE")) {
            std::string c = Identificador();
            if (!ColacionEquivalente(c)) throw ErrorTsql::NoAdmitido("The collation " + c);
        }
        return e;
    }

    PtrExpr Primario() {
        const Token& t = Ver();
        size_t pos = t.Posicion;
        switch (t.Clase) {
            case ClaseToken::Cadena: {
                auto e = Hacer(ClaseExpr::Cadena, pos);
                e->Texto = t.Texto;
                e->Unicode = t.Unicode;
                Tomar();
                return e;
            }
            case ClaseToken::Numero: {
                // A number written 0x... is a binary constant and is refused.
                if (t.Texto.size() > 1 && (t.Texto[1] == 'x' || t.Texto[1] == 'X'))
                    throw ErrorTsql::NoAdmitido("A binary constant (" + t.Texto + ")");
                auto e = Hacer(ClaseExpr::Numero, pos);
                e->Texto = t.Texto;
                Tomar();
                return e;
            }
            case ClaseToken::FechaVB: {
                auto e = Hacer(ClaseExpr::FechaVB, pos);
                e->Texto = t.Texto;
                Tomar();
                return e;
            }
            case ClaseToken::Simbolo:
                if (t.Texto == "(") {
                    Tomar();
                    // (SELECT ...) is a scalar subquery. Deeper parentheses count as one only if
                    // SoloConsulta agrees; otherwise the parenthesis holds an expression.
                    if (Es("SELECT") || Es("WITH") || (EsSubconsultaEntreParentesis() && SoloConsulta())) {
                        auto e = Hacer(ClaseExpr::Subconsulta, pos);
                        e->Sub = LeerConsulta(false);
                        EsperaSimbolo(")");
                        return e;
                    }
                    PtrExpr dentro = Valor();
                    EsperaSimbolo(")");
                    return dentro;
                }
                if (t.Texto == "*") {
                    Tomar();
                    return Hacer(ClaseExpr::Estrella, pos);
                }
                if (t.Texto == "$") throw ErrorTsql::NoAdmitido("A money constant");
                // A "$" money constant is refused, and any other symbol is a syntax error.
                FallaAqui();
            case ClaseToken::Nombre:
                return Nombres();
            case ClaseToken::Palabra:
                break;
            case ClaseToken::Fin:
                FallaAqui();
        }
        std::string p = textosql::EnMayusculas(t.Texto);
        // Only four system variables are read, each as a Sistema node named in upper case.
        if (p.rfind("@@", 0) == 0) {
            static const std::unordered_set<std::string> admitidas = {"@@IDENTITY", "@@ROWCOUNT", "@@TRANCOUNT",
                                                                      "@@ERROR"};
            if (!admitidas.count(p)) throw ErrorTsql::NoAdmitido(p);
            Tomar();
            auto e = Hacer(ClaseExpr::Sistema, pos);
            e->Texto = p;
            return e;
        }
        if (p[0] == '@') Variable();
        if (p == "NULL") {
            Tomar();
            return Hacer(ClaseExpr::Nulo, pos);
        }
        if (p == "CASE") return Caso();
        if (p == "CAST" || p == "CONVERT" || p == "TRY_CAST" || p == "TRY_CONVERT" || p == "PARSE" || p == "TRY_PARSE") {
            if (p != "CAST" && p != "CONVERT") throw ErrorTsql::NoAdmitido(p);
            return Conversion(p == "CONVERT");
        }
        // CURRENT_TIMESTAMP is read as a GETDATE() call with no arguments.
        if (p == "CURRENT_TIMESTAMP") {
            Tomar();
            auto e = Hacer(ClaseExpr::Funcion, pos);
            e->Texto = "GETDATE";
            return e;
        }
        if (p == "CURRENT_USER" || p == "SESSION_USER" || p == "SYSTEM_USER" || p == "USER" ||
            p == "CURRENT_DATE" || p == "CURRENT_TIME")
            throw ErrorTsql::NoAdmitido(p);
        // A word followed by "(" is a function call when it is not reserved. LEFT, RIGHT, COALESCE
        // and NULLIF are reserved but are also read as functions.
        if (EsSimbolo("(", 1) && (p == "LEFT" || p == "RIGHT" || p == "COALESCE" || p == "NULLIF" ||
                                  !Reservadas().count(p)))
            return Funcion();
        // dbo . f ( at offsets 0 to 3 is a user-defined function call, which is refused.
        if (EsSimbolo(".", 1) && EsSimbolo("(", 3) && textosql::EnMayusculas(t.Texto) == "DBO")
            throw ErrorTsql::NoAdmitido("A user-defined function (" + Ver(2).Texto + ")");
        // Any other reserved word is a syntax error, and other words are column names.
        if (Reservadas().count(p)) FallaAqui();
        return Nombres();
    }

    // a, t.a, dbo.t.a, t.*, [x].[y]
    PtrExpr Nombres() {
        size_t pos = Ver().Posicion;
        std::vector<std::string> partes{Identificador()};
        while (EsSimbolo(".")) {
            Tomar();
            if (AceptaSimbolo("*")) {
                auto e = Hacer(ClaseExpr::Estrella, pos);
                // dbo.t.* drops dbo, keeping t.*.
                if (partes.size() == 2 && textosql::EnMayusculas(partes[0]) == "DBO") partes.erase(partes.begin());
                e->Partes = partes;
                return e;
            }
            partes.push_back(Identificador());
        }
        // dbo.t.a becomes t.a, and any other name of three or more parts is refused.
        if (partes.size() == 3 && textosql::EnMayusculas(partes[0]) == "DBO") partes.erase(partes.begin());
        if (partes.size() > 2) throw ErrorTsql::NoAdmitido("A column name of more than two parts");
        auto e = Hacer(ClaseExpr::Columna, pos);
        e->Partes = std::move(partes);
        return e;
    }

    // Hijos holds the optional operand, then the WHEN/THEN pairs, then the optional ELSE, with
    // TieneOperando and TieneOtro telling which ends are present. CASE x WHEN 1 THEN 'a' ELSE 'b'
    // END gives {x, 1, 'a', 'b'}.
    PtrExpr Caso() {
        size_t pos = Tomar().Posicion;  // CASE
        auto e = Hacer(ClaseExpr::Caso, pos);
        if (!Es("WHEN")) {
            e->TieneOperando = true;
            e->Hijos.push_back(Valor());
        }
        // A CASE with no WHEN is a syntax error.
        if (!Es("WHEN")) FallaAqui();
        while (Acepta("WHEN")) {
            e->Hijos.push_back(e->TieneOperando ? Valor() : Condicion());
            Espera("THEN");
            e->Hijos.push_back(Valor());
        }
        if (Acepta("ELSE")) {
            e->TieneOtro = true;
            e->Hijos.push_back(Valor());
        }
        Espera("END");
        return e;
    }

    // CONVERT(type, value[, style]) and CAST(value AS type) both give a Conversion node. The
    // style, when present, is the second child.
    PtrExpr Conversion(bool convert) {
        size_t pos = Tomar().Posicion;
        auto e = Hacer(ClaseExpr::Conversion, pos);
        e->EsConvert = convert;
        EsperaSimbolo("(");
        if (convert) {
            e->Tipo = TipoDeDato();
            EsperaSimbolo(",");
            e->Hijos.push_back(Valor());
            if (AceptaSimbolo(",")) e->Hijos.push_back(Valor());
        } else {
            e->Hijos.push_back(Valor());
            Espera("AS");
            e->Tipo = TipoDeDato();
        }
        EsperaSimbolo(")");
        return e;
    }

    PtrExpr Funcion() {
        const Token nombre = Tomar();
        auto e = Hacer(ClaseExpr::Funcion, nombre.Posicion);
        e->Texto = textosql::EnMayusculas(nombre.Texto);
        EsperaSimbolo("(");
        bool conParte = e->Texto == "DATEADD" || e->Texto == "DATEDIFF" || e->Texto == "DATEPART" ||
                        e->Texto == "DATENAME" || e->Texto == "DATEDIFF_BIG" || e->Texto == "DATETRUNC";
        // The first argument of the date functions is a date part word, normalised by ParteDeFecha
        // into Parte and not read as an expression. DATEADD(dd, 1, x) gives Parte "day" and two
        // children.
        if (conParte) {
            if (!EsIdentificador() || Ver().Clase != ClaseToken::Palabra) FallaAqui();
            std::string parte = Analizador::ParteDeFecha(Ver().Texto);
            if (parte.empty()) {
                std::string dada = Ver().Texto;
                static const std::unordered_set<std::string> otras = {"MICROSECOND", "MCS", "NANOSECOND", "NS",
                                                                      "ISO_WEEK", "ISOWK", "ISOWW", "TZOFFSET", "TZ"};
                // Date parts this layer does not support are refused as unsupported. Any other
                // word is reported as an unrecognized option of the function.
                if (otras.count(textosql::EnMayusculas(dada))) throw ErrorTsql::NoAdmitido("The date part " + dada);
                throw ErrorTsql(155, "'" + dada + "' is not a recognized " + e->Texto + " option.");
            }
            Tomar();
            e->Parte = parte;
            if (!EsSimbolo(")")) {
                EsperaSimbolo(",");
                do {
                    e->Hijos.push_back(Valor());
                } while (AceptaSimbolo(","));
            }
        } else if (AceptaSimbolo("*")) {
            e->Todo = true;
        } else if (!EsSimbolo(")")) {
            // DISTINCT marks aggregates such as COUNT(DISTINCT x), while ALL is accepted and
            // dropped.
            if (Acepta("DISTINCT")) e->Distinto = true;
            else Acepta("ALL");
            do {
                e->Hijos.push_back(Valor());
            } while (AceptaSimbolo(","));
        }
        EsperaSimbolo(")");
        // Window functions and WITHIN GROUP are refused after the closing parenthesis.
        if (Es("OVER")) throw ErrorTsql::NoAdmitido("A window function (OVER)");
        if (Es("WITHIN")) throw ErrorTsql::NoAdmitido("WITHIN GROUP");
        return e;
    }

    std::string_view texto_;
    std::vector<Token> t_;
    // i_ indexes t_. anidado_ and profundidad_ are the counters that Nivel and Cadena raise and
    // lower.
    size_t i_ = 0;
    int anidado_ = 0;
    int profundidad_ = 0;
};

}  // namespace

// A new Lector is made for each call, so no state carries over between batches.
Lote Analizador::Analizar(std::string_view texto) { return Lector(texto).LeerLote(); }

bool Analizador::EsReservada(std::string_view palabra) { return Reservadas().count(textosql::EnMayusculas(palabra)) > 0; }

// Maps each accepted spelling to its canonical lower-case name, so "yyyy" and "YY" both give
// "year". The word is upper-cased first, so matching ignores case, and an empty result means the
// part is unknown.
std::string Analizador::ParteDeFecha(std::string_view palabra) {
    static const std::pair<const char*, const char*> partes[] = {
        {"YEAR", "year"},       {"YY", "year"},          {"YYYY", "year"},    {"QUARTER", "quarter"},
        {"QQ", "quarter"},      {"Q", "quarter"},        {"MONTH", "month"},  {"MM", "month"},
        {"M", "month"},         {"DAYOFYEAR", "dayofyear"}, {"DY", "dayofyear"}, {"Y", "dayofyear"},
        {"DAY", "day"},         {"DD", "day"},           {"D", "day"},        {"WEEK", "week"},
        {"WK", "week"},         {"WW", "week"},          {"WEEKDAY", "weekday"}, {"DW", "weekday"},
        {"W", "weekday"},       {"HOUR", "hour"},        {"HH", "hour"},      {"MINUTE", "minute"},
        {"MI", "minute"},       {"N", "minute"},         {"SECOND", "second"}, {"SS", "second"},
        {"S", "second"},        {"MILLISECOND", "millisecond"}, {"MS", "millisecond"}};
    std::string p = textosql::EnMayusculas(palabra);
    for (const auto& [a, b] : partes)
        if (p == a) return b;
    return {};
}

}  // namespace holdara::tsql
