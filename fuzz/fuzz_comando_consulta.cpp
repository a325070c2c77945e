// The picker command's options on any argument list (the input cut at each NUL
// byte): read without a crash, a hang or a sanitizer report; a refusal always
// says why; accepted options name a valid table or a statement with SELECT;
// the leading --consulta changes nothing; and accepted options written back as
// arguments read back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ApoyoFuzz.h"
#include "lookup/ComandoConsulta.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

std::vector<std::string> Argumentos(const OpcionesConsulta& o, bool tabla) {
    std::vector<std::string> a{tabla ? "--tabla" : "--sentencia", o.Consulta};
    auto par = [&](const char* opcion, const std::string& valor) {
        a.push_back(opcion);
        a.push_back(valor);
    };
    par("--parametros", o.Parametros);
    for (const auto& d : o.Devolver) par("--devolver", d);
    par("--clave", o.Clave);
    par("--where", o.Where);
    par("--campo", o.Campo);
    if (o.Marcas) a.push_back("--marcas");
    if (o.Arbol) a.push_back("--arbol");
    return a;
}

bool Iguales(const OpcionesConsulta& a, const OpcionesConsulta& b) {
    return a.Consulta == b.Consulta && a.Parametros == b.Parametros && a.Devolver == b.Devolver && a.Clave == b.Clave &&
           a.Where == b.Where && a.Campo == b.Campo && a.Marcas == b.Marcas && a.Arbol == b.Arbol;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    std::vector<std::string> argumentos;
    std::string_view resto(reinterpret_cast<const char*>(datos), tamano);
    while (!resto.empty() && argumentos.size() < 64) {
        size_t p = resto.find('\0');
        argumentos.emplace_back(resto.substr(0, p));
        resto.remove_prefix(p == std::string_view::npos ? resto.size() : p + 1);
    }

    std::string error;
    std::optional<OpcionesConsulta> o = ComandoConsulta::Leer(argumentos, error);
    if (!o) {
        if (error.empty()) Fallo("a refusal without a reason");
        return 0;
    }
    const bool tabla = Utilidades::BuscarSinMayusculas(o->Consulta, "SELECT") == std::string::npos;
    if (o->Consulta.empty()) Fallo("accepted without a table or statement");

    std::vector<std::string> conComando{ComandoConsulta::Opcion};
    if (!ComandoConsulta::EsComando(argumentos)) {
        conComando.insert(conComando.end(), argumentos.begin(), argumentos.end());
        std::string e2;
        auto o2 = ComandoConsulta::Leer(conComando, e2);
        if (!o2 || !Iguales(*o, *o2)) Fallo("the leading --consulta changed the reading");
    }

    std::string e3;
    auto o3 = ComandoConsulta::Leer(Argumentos(*o, tabla), e3);
    if (!o3 || !Iguales(*o, *o3)) Fallo("accepted options do not read back");
    return 0;
}
