// BASES.TXT on any bytes: the reader ends (every entry takes at least one
// byte), gives no field with a line end and only valid UTF-8, without a crash,
// a hang or a sanitizer report. And what the registration appends reads back
// as written: two entries built from the input (cut at \x01, refused values
// aside) come back field for field, the password deciphering to what was given.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ApoyoFuzz.h"
#include "access/ArchivoBases.h"
#include "access/LectorBases.h"
#include "comun/ErrorRegistro.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

struct Programa {
    Programa() : carpeta(CarpetaTemporal("bases")), app(ui, carpeta), util(ui, carpeta + "holdara.key") {}
    InterfazGuionada ui;
    std::string carpeta;
    Aplicacion app;
    Utilidades util;
};

std::vector<EntradaBase> LeerTodas(const std::string& ruta) {
    std::vector<EntradaBase> r;
    LectorBases lector(ruta);
    EntradaBase e;
    while (lector.Siguiente(e)) r.push_back(e);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static ArchivoEnMemoria archivo;
    static Programa programa;
    const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);

    auto entradas = LeerTodas(archivo.Escribir(bytes));
    if (entradas.size() > tamano) Fallo("more entries than bytes");
    for (const auto& e : entradas)
        for (const std::string* campo : {&e.Nombre, &e.Base, &e.Usuario, &e.ClaveCifrada, &e.Servidor}) {
            if (campo->find_first_of("\r\n") != std::string::npos) Fallo("a field holds a line end");
            if (!Utf8Valido(*campo)) Fallo("a field is not UTF-8");
        }

    // Written by the registration, read back by the reader.
    auto v = Campos(bytes, '\x01', 5);
    const std::string ruta = RutaBases(programa.carpeta);
    ::unlink(ruta.c_str());
    try {
        AgregarBase(programa.app, programa.util, v[0], v[1], v[2], v[3], v[4]);
        AgregarBase(programa.app, programa.util, v[4], v[3], v[2], v[1], v[0]);
    } catch (const ErrorEjecucion& e) {
        if (e.Registro.Numero != CodigoError::ArgumentoInvalido) Fallo("the registration failed on a writable folder");
        return 0;  // a value BASES.TXT cannot hold is refused, not written
    }
    auto leidas = LeerTodas(ruta);
    if (leidas.size() != 2) Fallo("two entries written, another number read");
    auto igual = [&](const EntradaBase& e, int a, int b, int c, int d, int s) {
        return e.Nombre == Utilidades::Recortar(v[a]) && e.Base == Utilidades::Recortar(v[b]) &&
               e.Usuario == Utilidades::Recortar(v[c]) && programa.util.Desencriptar(e.ClaveCifrada) == v[d] &&
               e.Servidor == Utilidades::Recortar(v[s]);
    };
    if (!igual(leidas[0], 0, 1, 2, 3, 4) || !igual(leidas[1], 4, 3, 2, 1, 0)) Fallo("an entry does not read back");
    return 0;
}
