#include "mapa/EscritorCsvMapa.h"

#include <vector>

#include "mapa/MapaGrupo.h"

namespace holdara {

namespace {

std::string Fila(const std::vector<std::string>& campos) {
    std::string r;
    for (size_t i = 0; i < campos.size(); ++i) r += (i ? "," : "") + EscritorCsvMapa::Campo(campos[i]);
    return r + "\r\n";
}

}  // namespace

std::string EscritorCsvMapa::Campo(std::string_view valor) {
    // A spreadsheet runs a cell that begins with one of these as a formula:
    // an apostrophe before it, inside the quotes, keeps it text.
    const bool formula = !valor.empty() && std::string_view("=+-@\t\r").find(valor.front()) != std::string_view::npos;
    if (!formula && valor.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(valor);
    std::string r = formula ? "\"'" : "\"";
    for (char c : valor) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string EscritorCsvMapa::Csv(const MapaGrupo& mapa) {
    std::string r = Fila({"Empresa", "Base", "Servidor", "Destino", "Estado", "Tipos", "Grupos", "Tablas",
                          "TablasElegidas", "Marcas"});
    for (const auto& e : mapa.Empresas) {
        std::vector<std::string> marcas;
        for (const auto& m : e.Marcas) marcas.push_back(m.Texto);
        const bool enlace = e.HayEnlace();
        r += Fila({e.Nombre, e.Base, e.Servidor, mapa.NombreDestino(e), e.Estado(), enlace ? e.Enlace.LetrasTipos() : "",
                   MapaGrupo::Unir(e.Grupos(), "; "), enlace ? std::to_string(e.Enlace.Tablas.size()) : "",
                   enlace ? MapaGrupo::Unir(e.Enlace.Tablas, "|") : "", MapaGrupo::Unir(marcas, "; ")});
    }
    return r;
}

}  // namespace holdara
