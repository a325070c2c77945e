// consultas.qlr on any bytes: as many records as whole 1202-byte pieces, each
// field valid UTF-8, no crash, hang or sanitizer report. A definition built
// from the input (cut at \x01) encodes to one record of 1202 bytes ending in
// CR LF that decodes to its fields as the code page and the widths keep them;
// appended to a file holding the input, it lands after the last whole record
// (over a partial one) and leaves the records before it as they were.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ApoyoFuzz.h"
#include "lookup/DefinicionConsulta.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

constexpr size_t L = DefinicionConsulta::LargoRegistro;

// What a field becomes on disk and back: code page, cut to its width, padded.
std::string Guardado(const std::string& texto, size_t ancho) {
    std::string bytes = Cp1252::DesdeUtf8(texto);
    bytes.resize(ancho, ' ');
    return Cp1252::AUtf8(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static ArchivoEnMemoria archivo;
    static ArchivoEnMemoria destino;
    const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);

    auto registros = ArchivoConsultas::Leer(archivo.Escribir(bytes));
    if (registros.size() != tamano / L) Fallo("records are not the whole pieces of the file");
    for (const auto& r : registros)
        for (const std::string* c : {&r.Titulo, &r.Tabla, &r.Columnas, &r.Filtro})
            if (!Utf8Valido(*c) || !Utf8Valido(DefinicionConsulta::Limpiar(*c))) Fallo("a field is not UTF-8");

    auto v = Campos(bytes, '\x01', 4);
    DefinicionConsulta d{v[0], v[1], v[2], v[3]};
    const std::string registro = d.Codificar();
    if (registro.size() != L || registro.substr(L - 2) != "\r\n") Fallo("a record is not 1202 bytes ending in CR LF");
    DefinicionConsulta leida = DefinicionConsulta::Decodificar(registro);
    if (leida.Titulo != Guardado(v[0], DefinicionConsulta::LargoTitulo) ||
        leida.Tabla != Guardado(v[1], DefinicionConsulta::LargoTabla) ||
        leida.Columnas != Guardado(v[2], DefinicionConsulta::LargoColumnas) ||
        leida.Filtro != Guardado(v[3], DefinicionConsulta::LargoFiltro))
        Fallo("a record does not decode to its fields");

    // Appended to a file that holds the input.
    const std::string ruta = destino.Escribir(bytes);
    ArchivoConsultas::Anexar(ruta, d);
    auto todo = Archivos::LeerTodo(ruta);
    const size_t enteros = tamano / L * L;
    if (!todo || todo->size() != enteros + L) Fallo("the append did not land after the whole records");
    if (todo->compare(0, enteros, bytes.substr(0, enteros)) != 0) Fallo("the append changed earlier records");
    if (todo->compare(enteros, L, registro) != 0) Fallo("the appended record is not the encoded one");
    return 0;
}
