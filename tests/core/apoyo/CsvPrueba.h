#pragma once
// Reads CSV as RFC 4180 has it, for tests that read back what the program
// wrote: rows ended by CR LF (a lone LF too), fields in double quotes holding
// commas, quotes doubled and line ends. A quote inside an unquoted field, or
// text after a closing quote, throws std::runtime_error.

#include <string>
#include <vector>

namespace holdara::pruebas {

std::vector<std::vector<std::string>> LeerCsv(const std::string& texto);

}  // namespace holdara::pruebas
