#pragma once
// Reading a date written by hand in the day/month/year order of the suite's
// regional settings, as the platform's date test does for literals in SQL.

#include <optional>
#include <string_view>

#include "comun/Valor.h"

namespace holdara {

// Accepts d/m/yyyy and d/m/yy (one or two digits for day and month; "/", "-"
// or "." as separator, the same twice) and yyyy-m-d or yyyy/m/d. A two-digit
// year means 2000 to 2029 for 00 to 29 and 1930 to 1999 for 30 to 99. The
// date must exist (29 February only in leap years); years 100 to 9999. No
// blanks, no time part. Anything else gives no value.
std::optional<FechaHora> InterpretarFechaDMA(std::string_view texto);

// The date as two-digit day, "/", two-digit month, "/", four-digit year.
std::string FechaDDMMYYYY(const FechaHora& fecha);

}  // namespace holdara
