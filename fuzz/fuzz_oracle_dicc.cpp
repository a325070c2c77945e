// ORACLE_Dicc and ConvertirTop on any text: the only failure allowed is the
// invalid-argument error that reaches the caller; no crash, hang or
// sanitizer report. Without an Oracle connection the text comes back intact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comun/ErrorRegistro.h"
#include "db/sql/DialectoOracle.h"
#include "db/sql/SentenciasSQL.h"

namespace {

template <typename F>
void SoloArgumentoInvalido(F&& f) {
    try {
        f();
    } catch (const holdara::ErrorEjecucion& e) {
        if (e.Registro.Numero != holdara::CodigoError::ArgumentoInvalido) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string texto(reinterpret_cast<const char*>(datos), tamano);
    const std::string oracle = "Provider=OraOLEDB.Oracle.1;Data Source=EMPRESA";
    const std::string sqlServer = "PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA";

    SoloArgumentoInvalido([&] { holdara::ORACLE_Dicc(texto, oracle); });
    SoloArgumentoInvalido([&] { holdara::ConvertirTop(texto, oracle); });
    if (holdara::ORACLE_Dicc(texto, sqlServer) != texto) std::abort();
    if (holdara::ConvertirTop(texto, sqlServer) != texto) std::abort();
    return 0;
}
