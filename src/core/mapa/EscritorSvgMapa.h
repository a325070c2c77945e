#pragma once
// The group map as an SVG 1.1 file (UTF-8): the layout's boxes and arrows,
// each arrow's label beside it, and the layout's list of marks under them. Texts from files and databases are escaped for XML, characters XML
// cannot hold replaced. Pieces carry classes and data- attributes so that the
// file can be read back: g.empresa (data-nombre, data-estado normal |
// sin-abrir | no-registrada, data-resaltada), g.enlace (data-origen,
// data-destino, data-estado activa | marcada | deshabilitada, data-ciclo),
// g.marcas.

#include <string>
#include <string_view>

namespace holdara {

class DisposicionMapa;

class EscritorSvgMapa {
public:
    static std::string Svg(const DisposicionMapa& disposicion);
    // Text for an XML element or attribute value.
    static std::string Escapar(std::string_view texto);
    // A coordinate with one decimal, "." whatever the locale.
    static std::string Numero(double valor);
};

}  // namespace holdara
