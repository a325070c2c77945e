/*
 * Renders the group map as aligned plain text. It builds a header row and then one seven-cell row
 * per company, with "-" in cells that have nothing to show, and replaces control characters in
 * every company cell. It then pads each column to its widest cell, measured in UTF-8 characters,
 * and appends a line of counts. An empty company list returns a single message line instead.
 */
#include "mapa/EscritorTextoMapa.h"

#include <array>
#include <vector>

#include "mapa/MapaGrupo.h"
#include "util/Utf8.h"

namespace holdara {

namespace {

constexpr size_t kColumnas = 7;

// Values come from files and databases: a control character would break the
// line or the alignment.
std::string UnaLinea(const std::string& texto) {
    std::string r = texto;
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return r;
}

}  // namespace

std::string EscritorTextoMapa::Texto(const MapaGrupo& mapa) {
    if (mapa.Empresas.empty()) return "No hay empresas registradas en BASES.TXT\n";

    std::vector<std::array<std::string, kColumnas>> filas;
    filas.push_back({"EMPRESA", "DESTINO", "ESTADO", "TIPOS", "GRUPOS", "TABLAS", "MARCAS"});
    size_t activos = 0, deshabilitados = 0, conFallas = 0;
    for (const auto& e : mapa.Empresas) {
        std::array<std::string, kColumnas> f;
        f[0] = e.Nombre;
        f[2] = e.Estado();
        if (e.HayEnlace()) {
            const std::string destino = mapa.NombreDestino(e);
            f[1] = destino.empty() ? "-" : destino;
            const std::string tipos = e.Enlace.LetrasTipos();
            f[3] = tipos.empty() ? "-" : tipos;
            const auto grupos = e.Grupos();
            f[4] = grupos.empty() ? "-" : MapaGrupo::Unir(grupos, ", ");
            f[5] = std::to_string(e.Enlace.Tablas.size());
            (e.Enlace.Deshabilitado ? deshabilitados : activos)++;
        } else {
            // Without a link only name, state and marks are filled, and the company counts as
            // neither active nor disabled in the closing line.
            f[1] = f[3] = f[4] = f[5] = "-";
        }
        std::vector<std::string> marcas;
        for (const auto& m : e.Marcas) marcas.push_back(m.Texto);
        f[6] = marcas.empty() ? "-" : MapaGrupo::Unir(marcas, "; ");
        if (e.TieneFallas()) ++conFallas;
        // Sanitizing comes after the "-" defaults, so the widths below are measured on the exact
        // text that gets printed.
        for (auto& v : f) v = UnaLinea(v);
        filas.push_back(std::move(f));
    }

    // Widths count characters, not bytes, so "→" or an accented letter takes one column:
    // "Compañía" is 8 wide although 9 bytes long.
    std::array<size_t, kColumnas> ancho{};
    for (const auto& f : filas)
        for (size_t c = 0; c < kColumnas; ++c) ancho[c] = std::max(ancho[c], Utf8::Longitud(f[c]));
    std::string r;
    for (const auto& f : filas) {
        std::string linea;
        for (size_t c = 0; c < kColumnas; ++c) {
            linea += f[c];
            // Two spaces separate columns and the last column is never padded, so lines carry no
            // trailing blanks; a column 7 wide holding "ACME" gets 7 - 4 + 2 = 5 spaces.
            if (c + 1 < kColumnas) linea += std::string(ancho[c] - Utf8::Longitud(f[c]) + 2, ' ');
        }
        r += linea + "\n";
    }
    r += "Empresas: " + std::to_string(mapa.Empresas.size()) + ". Enlaces activos: " + std::to_string(activos) +
         ", deshabilitados: " + std::to_string(deshabilitados) + ". Con fallas: " + std::to_string(conFallas) + ".\n";
    return r;
}

}  // namespace holdara
