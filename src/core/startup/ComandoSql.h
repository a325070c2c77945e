#pragma once
// The statement console, for the people who look after a company database:
//
//   holdara --sql [--parametros LINEA]
//
// It connects as the program does at start-up (the parameter line, else the
// INI fallback, else the access dialog when a display can show it), reads
// standard input and cuts it into batches at lines holding only GO (any case,
// blanks around it allowed). Each batch runs through DB_Dll::EjecutaLoteSQL,
// the way the system's own statements go: confidential synonyms for a user
// who is not an administrator, the Oracle rewriting on Oracle, the SQLite
// rewriting on the embedded engine.
//
// Standard output holds the result sets and nothing else: a line of column
// names, then one line per row, values separated by a TAB; NULL for a null,
// dates as yyyy-mm-dd hh:mm:ss, numbers with "." and no thousands separator
// (money with its four decimals, bits as 0 and 1); a TAB, line end or "\"
// inside a value or name is written \t, \n, \r or \\ so that every row stays
// one line. A blank line separates result sets. Every error goes to standard
// error as "Error <number>: <description>" (SQL Server's number when the
// engine gave one, else the layer's), never with a password; the result sets
// a failed batch returned before and after its failing statements are printed
// too. The console goes on with the next batch. Exit status 0 when every batch ran, 1 when a batch
// failed or no connection opened, 2 for a misuse of the options.
//
// A user who is not an administrator cannot write "@Admin_" in the code of a
// batch, the marker that asks for the real table behind a confidential view:
// such a batch is refused without running. For such a user every batch is
// read as Transact-SQL and its synonyms decided on what was read (any
// spelling of a confidential name reaches its view); a batch that cannot be
// read is refused without running.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comun/Valor.h"

namespace holdara {

class ModGlobal;
class Recordset;

struct OpcionesSql {
    std::string Parametros;  // the session's parameter line; empty: INI fallback or dialog
    bool Ayuda = false;      // --help: print the usage, run nothing
};

class ComandoSql {
public:
    static constexpr const char* Opcion = "--sql";
    static constexpr int Correcto = 0, Fallido = 1, MalUso = 2;

    static bool EsComando(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && argumentos.front() == Opcion;
    }
    static std::string Uso();

    // The options after "--sql"; nothing (and the reason) on a misuse.
    static std::optional<OpcionesSql> Leer(const std::vector<std::string>& argumentos, std::string& error);

    // A line that ends a batch: "GO" in any case, only blanks around it.
    static bool EsSeparador(std::string_view linea);
    // A value as it is printed.
    static std::string TextoValor(const Valor& v);
    // One result set: its header line and its rows, from the current row on.
    static void EscribirResultado(Recordset& rs, std::ostream& salida);

    // Start-up, then every batch of `entrada`. Returns the exit status.
    static int Ejecutar(ModGlobal& g, const OpcionesSql& opciones, std::istream& entrada, std::ostream& salida,
                        std::ostream& errores);
};

}  // namespace holdara
