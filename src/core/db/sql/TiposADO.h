#pragma once
// Classifiers of ADO data type codes: how a column of that type is written in
// SQL. The code matches as a number or as numeric text ("7" is 7).

#include <string>

#include "comun/Valor.h"

namespace holdara {

bool adodate(const Valor& Qtype);     // 7, 133, 137, 134, 135, 64
bool ADOText(const Valor& Qtype);     // 8, 201, 203, 200, 202, 130, 129
bool ADONumeric(const Valor& Qtype);  // 20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17
bool ADOCurrency(const Valor& Qtype); // 6
bool ADOBoolean(const Valor& Qtype);  // 11
// "'" for date and text codes, empty text otherwise.
std::string ADOComilla(const Valor& Qtype);

}  // namespace holdara
