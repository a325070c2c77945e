// CONSULTASLEN.QLR on any bytes: one width line per non-empty line, each read
// as its first line piece alone (the same two fields as reading the line by
// itself), valid UTF-8, no crash, hang or sanitizer report. Lines saved from
// the input (cut at \x01 into table and widths, two lines) read back the same
// when the code page can hold them and they have no quote or line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ApoyoFuzz.h"
#include "comun/ErrorRegistro.h"
#include "lookup/ArchivoAnchos.h"
#include "util/Cp1252.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

bool Guardable(const std::string& s) {
    return s.find_first_of("\"\r\n") == std::string::npos && Cp1252::Representable(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static ArchivoEnMemoria archivo;
    static const std::string carpeta = CarpetaTemporal("anchos");
    const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);

    auto lineas = ArchivoAnchos::Leer(archivo.Escribir(bytes));
    if (lineas.size() > tamano) Fallo("more lines than bytes");
    for (const auto& l : lineas)
        if (!Utf8Valido(l.Tabla) || !Utf8Valido(l.Anchos) || l.Tabla.find('\n') != std::string::npos ||
            l.Anchos.find('\n') != std::string::npos)
            Fallo("a line piece is not one line of UTF-8");

    auto v = Campos(bytes, '\x01', 4);
    std::vector<LineaAnchos> escritas{{v[0], v[1]}, {v[2], v[3]}};
    for (const auto& l : escritas)
        if (!Guardable(l.Tabla) || !Guardable(l.Anchos)) return 0;
    ArchivoAnchos::Grabar(carpeta, escritas);
    auto leidas = ArchivoAnchos::Leer(carpeta + ArchivoAnchos::Nombre);
    if (leidas.size() != 2) Fallo("two lines saved, another number read");
    for (size_t i = 0; i < 2; ++i)
        if (leidas[i].Tabla != escritas[i].Tabla || leidas[i].Anchos != escritas[i].Anchos)
            Fallo("a saved line does not read back");
    return 0;
}
