#pragma once
// A value written as an SQL literal.

#include <string>
#include <string_view>

#include "comun/Valor.h"

namespace holdara {

// Tipo "@": the value as a number with "." as decimal point (null gives 0);
// throws ErrorEjecucion 6 beyond the money range.
// Tipo "'": the value between single quotes, any quote inside it doubled so
// that it stays one literal (null gives NULL, unquoted).
// Any other Tipo: the value's text unchanged, for callers that pass SQL
// already formed (null gives NULL).
std::string SQLValue(const Valor& Valor, std::string_view Tipo);

// A text from the operator, a file or the command line as one quoted SQL
// literal, quotes doubled: it can neither break nor change the statement.
std::string LiteralSQL(std::string_view texto);

}  // namespace holdara
