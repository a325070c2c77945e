#pragma once
// Confidential synonyms: for a user who is not an administrator, references
// to some tables and views become references to their "SS_" twins; the
// "@Admin_" prefix asks for the real object and never reaches the database.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

// Programs of the suite that keep the plain view of one group. Settings,
// empty by default; an empty name never matches.
struct ProgramasExentos {
    std::vector<std::string> Deposito;  // keep V_TA_DEPOSITO
    std::vector<std::string> Familias;  // keep V_TA_FAMILIAS
};

// gEsAdmin: the connected user is an administrator. gConfidencialidad: the
// configuration key SS_CONFIDENCIALIDAD is SI. Programa: the running
// executable's name, compared ignoring case with the exempted names.
std::string SS_TSinonimos(std::string_view texto, bool gEsAdmin, bool gConfidencialidad,
                          std::string_view Programa, const ProgramasExentos& exentos = {});

// Every "@Admin_" (any letter case) in the code of the text removed; literals
// and comments keep theirs.
std::string QuitarPrefijoAdmin(std::string_view texto);

// The synonyms of a user who is not an administrator decided on the statement
// as the Transact-SQL reader reads it, for texts a person types (the statement
// console, the picker): every name that reads as one of the listed tables or
// views, whatever its spelling ([x], "x", dbo.x, any letter case, followed by
// anything), becomes its "SS_" name; literals and comments stay as typed.
// MV_ASIENTOS stays itself while gConfidencialidad is false; a name with the
// "@Admin_" marker (the system's own statements; the commands refuse it in
// what a person types) is the real table under its plain name. A text the
// reader cannot read throws tsql::ErrorTsql: nothing of it may run unprotected.
std::string SinonimosAnalizados(std::string_view texto, bool gConfidencialidad, std::string_view Programa,
                                const ProgramasExentos& exentos = {});

// True when the code of the text (not a literal or comment) holds the
// "@Admin_" marker, in any letter case.
// The commands that take SQL from outside refuse it to a user who is not an
// administrator: through them the marker would open the real tables.
bool PideTablaReal(std::string_view texto);

}  // namespace holdara
