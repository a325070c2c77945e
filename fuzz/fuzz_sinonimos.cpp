// SS_TSinonimos on any text, for every combination of its inputs. Besides
// no crash, hang or sanitizer report: when nothing is to be rewritten (an
// administrator, or MV_ASIENTOS named in the statement's code without
// confidentiality) the text can only lose characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/sql/SegmentosSql.h"
#include "db/sql/Sinonimos.h"
#include "db/sql/TextoSinCaso.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    if (tamano == 0) return 0;
    const uint8_t opciones = datos[0];
    const std::string texto(reinterpret_cast<const char*>(datos + 1), tamano - 1);
    const bool admin = opciones & 1, confidencialidad = opciones & 2;
    static const holdara::ProgramasExentos exentos{{"VENTAS", "ventas2"}, {"COMPRAS", ""}};
    static const char* programas[] = {"holdara", "ventas", "COMPRAS", ""};
    const char* programa = programas[(opciones >> 2) & 3];

    const std::string resultado = holdara::SS_TSinonimos(texto, admin, confidencialidad, programa, exentos);
    const bool intacto = admin || (!confidencialidad && holdara::textosql::ContieneEnCodigo(texto, "MV_ASIENTOS"));
    if (intacto && resultado.size() > texto.size()) std::abort();
    return 0;
}
