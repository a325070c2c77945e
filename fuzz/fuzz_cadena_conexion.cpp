// The ADO connection string on any text, with any user and password given to
// Open (the input cut at \x01): the parser and the interpretation end without a
// crash, a hang or a sanitizer report, failing only with the layer's own error.
// What they produce keeps every value in its place: an embedded database is a
// file directly inside the data folder; the ODBC string built for a server has
// exactly the attributes the builder writes, with the given values; and an
// OLE DB string for the ODBC bridge passes its attributes on unchanged, none
// added or split.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "ApoyoFuzz.h"
#include "comun/ErrorRegistro.h"
#include "db/ado/CadenaConexion.h"
#include "db/odbc/CadenaOdbc.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

std::string Mayusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::set<std::string> Claves(const std::vector<CadenaOdbc::Atributo>& a) {
    std::set<std::string> r;
    for (const auto& [k, v] : a) r.insert(Mayusculas(k));
    return r;
}

std::string ValorDe(const std::vector<CadenaOdbc::Atributo>& a, const char* clave) {
    for (const auto& [k, v] : a)
        if (Mayusculas(k) == clave) return v;
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    auto v = Campos(std::string_view(reinterpret_cast<const char*>(datos), tamano), '\x01', 3);
    const std::string& cadena = v[0];
    for (const auto& [k, valor] : CadenaConexion::Analizar(cadena))
        if (k.empty()) Fallo("an attribute without a key");

    OpcionesConexion opciones;
    opciones.CarpetaDatos = "/datos";
    DescripcionConexion d;
    try {
        d = CadenaConexion::Interpretar(cadena, v[1], v[2], opciones);
    } catch (const ErrorEjecucion&) {
        return 0;  // refused with the layer's own error
    }
    const std::string proveedor = Mayusculas(CadenaConexion::Proveedor(cadena));
    if (d.Tipo == DescripcionConexion::TipoMotor::Sqlite) {
        if (!d.ArchivoJet && (d.Archivo.rfind("/datos/", 0) != 0 || d.Archivo.find('/', 7) != std::string::npos ||
                              d.Archivo.size() <= 7))
            Fallo("an embedded database outside the data folder");
        return 0;
    }
    auto atributos = CadenaOdbc::Analizar(d.CadenaOdbc);
    if (proveedor.rfind("SQLOLEDB", 0) == 0 || proveedor.rfind("SQLNCLI", 0) == 0 || proveedor.rfind("MSOLEDBSQL", 0) == 0) {
        std::set<std::string> esperadas{"DRIVER", "SERVER", "DATABASE", "UID", "PWD", "TDS_VERSION", "CLIENTCHARSET"};
        std::set<std::string> halladas = Claves(atributos);
        halladas.erase("PORT");  // absent for a named instance
        if (halladas != esperadas || atributos.size() != esperadas.size() + (Claves(atributos).count("PORT") ? 1 : 0))
            Fallo("the SQL Server string has other attributes");
        if (!v[1].empty() && ValorDe(atributos, "UID") != v[1]) Fallo("the given user was not passed");
        if (!v[2].empty() && ValorDe(atributos, "PWD") != v[2]) Fallo("the given password was not passed");
    } else if (proveedor.rfind("ORAOLEDB", 0) == 0 || proveedor.rfind("MSDAORA", 0) == 0) {
        if (Claves(atributos) != std::set<std::string>{"DRIVER", "DBQ", "UID", "PWD"} || atributos.size() != 4)
            Fallo("the Oracle string has other attributes");
        if (!v[1].empty() && ValorDe(atributos, "UID") != v[1]) Fallo("the given user was not passed");
    } else if (proveedor.rfind("MSDASQL", 0) == 0) {
        // The string is read trimmed as a whole first.
        std::string_view recortada = cadena;
        while (!recortada.empty() && std::strchr(" \t\r\n", recortada.front()) && recortada.front()) recortada.remove_prefix(1);
        while (!recortada.empty() && std::strchr(" \t\r\n", recortada.back()) && recortada.back()) recortada.remove_suffix(1);
        std::vector<CadenaOdbc::Atributo> pasados;
        for (const auto& a : CadenaConexion::Analizar(recortada))
            if (Mayusculas(a.first) != "PROVIDER") pasados.push_back(a);
        if (atributos.size() < pasados.size() ||
            !std::equal(pasados.begin(), pasados.end(), atributos.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && a.second == b.second;
            }))
            Fallo("the bridge changed the attributes it passes on");
    }
    return 0;
}
