#pragma once
// A table's column names as the catalogue of the shared database object lists
// them, for screens that build statements over "every column but these".

#include <string>

namespace holdara {

class ModGlobal;

// The column names of `Tabla`, in the catalogue's order, joined by commas
// (each written "[name]" when ConCorchetes), leaving out those equal to one of
// the three exclusions (ignoring case; an empty exclusion matches nothing).
// TiposDatos receives the columns' type codes joined the same way. A table the
// catalogue does not list gives empty text. Failures go to GTratamientoErrores
// under "VerificaCampos"; an answer that ends the procedure gives empty text.
std::string VerificaCampos(ModGlobal& global, const std::string& Tabla, const std::string& Excluir1,
                           const std::string& Excluir2, const std::string& Excluir3, bool ConCorchetes,
                           std::string& TiposDatos);

}  // namespace holdara
