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

// True when the text holds the "@Admin_" marker (any letter case) anywhere.
// The commands that take SQL from outside refuse it to a user who is not an
// administrator: through them the marker would open the real tables.
bool PideTablaReal(std::string_view texto);

}  // namespace holdara
