#pragma once
// Private stand-ins for two operations of the utility library (Utilidades),
// used by the SQL text rules until the library lands; to be replaced by calls
// to it then.

#include <cstddef>
#include <string_view>

#include "comun/Moneda.h"

namespace holdara::textosql {

// Number of words: runs of characters separated by blanks, tabs or line
// breaks. A bare identifier or call such as LEN(X) is one word.
size_t ContarPalabras(std::string_view texto);

// Text to money with four decimals. Surrounding blanks are ignored; "," or
// "." is the decimal separator, and when both occur the last one is, the
// other grouping thousands. A text that is not a number, or does not fit,
// gives 0. Rounds half to even at the fourth decimal.
Moneda TextoANumero(std::string_view texto);

}  // namespace holdara::textosql
