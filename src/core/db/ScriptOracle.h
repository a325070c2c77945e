#pragma once
// How the database object takes a Transact-SQL script apart to run it on
// Oracle, one statement at a time: the script is normalised (batch separators
// and SET NOCOUNT gone, line ends made blanks, the transaction statements in
// Oracle's words), then cut at every occurrence of a keyword. The runner
// (DB_Dll's EjecutarScriptOracle) rewrites and executes each piece.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

struct PasoScriptOracle {
    enum class Clase { Comenzar, Confirmar, Deshacer, Sentencia };
    Clase Tipo = Clase::Sentencia;
    // The piece of the script, blanks trimmed (line feeds stay).
    std::string Texto;
    friend bool operator==(const PasoScriptOracle&, const PasoScriptOracle&) = default;
};

// The script after the runner's replacements, each of every occurrence,
// ignoring case, in the runner's order.
std::string NormalizarScriptOracle(std::string_view script);

// The pieces of the normalised script in order. A piece starts at an
// occurrence of a keyword ("INSERT ", "DELETE ", "UPDATE ", "CREATE ", "DROP ",
// "ALTER ", "SET TRANSACTION", "COMMIT", "ROLLBACK", "IF NOT EXIST",
// "IF EXIST", "GRANT ", ignoring case) and runs to the next one; text before
// the first keyword is not run. A piece that begins with SET TRANSACTION,
// COMMIT or ROLLBACK is that transaction step; any other is a statement.
std::vector<PasoScriptOracle> PartirScriptOracle(std::string_view script);

// What the runner leaves out: the normalised script before its first keyword,
// trimmed (the whole of it when it holds no keyword).
std::string TextoNoEjecutadoOracle(std::string_view script);

}  // namespace holdara
