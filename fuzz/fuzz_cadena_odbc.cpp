// The ODBC string builder and parser on any values (the input cut at \x01 into
// server, database, user, password and driver): what the builder writes parses
// back to exactly its attributes with the given values (the server trimmed and,
// for FreeTDS, its ",port" given apart), so that no value adds an attribute;
// a value it cannot carry is refused with the layer's error. Hiding the
// password keeps every other attribute and never shows the password. The
// parser alone ends on any text without a crash, a hang or a sanitizer report.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ApoyoFuzz.h"
#include "comun/ErrorRegistro.h"
#include "db/odbc/CadenaOdbc.h"

using namespace holdara;
using namespace holdara::fuzz;

namespace {

using Lista = std::vector<CadenaOdbc::Atributo>;

std::string Recortar(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

bool Digitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

void Igual(const Lista& hallada, const Lista& esperada, const char* que) {
    if (hallada != esperada) Fallo(que);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string_view entrada(reinterpret_cast<const char*>(datos), tamano);
    (void)CadenaOdbc::Analizar(entrada);
    (void)CadenaOdbc::Ocultar(entrada);

    auto v = Campos(entrada, '\x01', 5);
    const std::string &servidor = v[0], &base = v[1], &usuario = v[2], &clave = v[3];
    for (const std::string& driver : {std::string("FreeTDS"), v[4].empty() ? std::string("ODBC Driver 18") : v[4]}) {
        AjustesOdbc ajustes;
        ajustes.DriverSqlServer = driver;
        std::string minusculas;
        for (char c : driver) minusculas += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool freeTds = minusculas.find("freetds") != std::string::npos || minusculas.find("tdsodbc") != std::string::npos;
        std::string cadena;
        try {
            cadena = CadenaOdbc::ParaSqlServer(servidor, base, usuario, clave, ajustes);
        } catch (const ErrorEjecucion& e) {
            if (e.Registro.Numero != CodigoError::FalloNoEspecificado) Fallo("refused with another error");
            continue;
        }
        std::string host = Recortar(servidor);
        Lista esperada{{"Driver", ajustes.DriverSqlServer}};
        if (freeTds) {
            std::string puerto = "1433";
            size_t coma = host.rfind(',');
            if (coma != std::string::npos && Digitos(Recortar(std::string_view(host).substr(coma + 1)))) {
                puerto = Recortar(std::string_view(host).substr(coma + 1));
                host = Recortar(std::string_view(host).substr(0, coma));
            }
            esperada.push_back({"Server", host});
            if (host.find('\\') == std::string::npos) esperada.push_back({"Port", puerto});
        } else {
            esperada.push_back({"Server", host});
        }
        esperada.insert(esperada.end(), {{"Database", base}, {"UID", usuario}, {"PWD", clave}});
        if (freeTds) esperada.insert(esperada.end(), {{"TDS_Version", "7.4"}, {"ClientCharset", "UTF-8"}});
        Igual(CadenaOdbc::Analizar(cadena), esperada, "the SQL Server string does not parse back");

        // Hidden: the same attributes, the password as ****.
        Lista oculta = esperada;
        for (auto& [k, valor] : oculta)
            if (k == "PWD") valor = "****";
        Igual(CadenaOdbc::Analizar(CadenaOdbc::Ocultar(cadena)), oculta, "hiding changed other attributes");
    }

    // PostgreSQL: bare values (psqlODBC keeps braces), so any value that would
    // need them must have been refused; what is built parses back whole.
    try {
        AjustesOdbc ajustes;
        std::string cadena = CadenaOdbc::ParaPostgres(servidor, v[4], base, usuario, clave, ajustes);
        const std::string puerto = Digitos(Recortar(v[4])) ? Recortar(v[4]) : "5432";
        Igual(CadenaOdbc::Analizar(cadena),
              {{"Driver", ajustes.DriverPostgres}, {"Servername", Recortar(servidor)}, {"Port", puerto},
               {"Database", base}, {"UID", usuario}, {"PWD", clave}},
              "the PostgreSQL string does not parse back");
    } catch (const ErrorEjecucion& e) {
        if (e.Registro.Numero != CodigoError::FalloNoEspecificado) Fallo("refused with another error");
    }

    try {
        std::string cadena = CadenaOdbc::ParaOracle(servidor, usuario, clave);
        Igual(CadenaOdbc::Analizar(cadena), {{"Driver", "Oracle"}, {"DBQ", Recortar(servidor)}, {"UID", usuario}, {"PWD", clave}},
              "the Oracle string does not parse back");
    } catch (const ErrorEjecucion& e) {
        if (e.Registro.Numero != CodigoError::FalloNoEspecificado) Fallo("refused with another error");
    }
    return 0;
}
