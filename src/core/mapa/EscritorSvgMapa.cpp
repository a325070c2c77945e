#include "mapa/EscritorSvgMapa.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "mapa/DisposicionMapa.h"
#include "util/Utf8.h"

namespace holdara {

namespace {

using D = DisposicionMapa;

std::string Atributo(const char* nombre, std::string_view valor) {
    return std::string(" ") + nombre + "=\"" + EscritorSvgMapa::Escapar(valor) + "\"";
}

std::string Atributo(const char* nombre, double valor) {
    return std::string(" ") + nombre + "=\"" + EscritorSvgMapa::Numero(valor) + "\"";
}

std::string Texto(double x, double y, double tamano, const char* color, const std::string& texto,
                  const std::string& extra = {}) {
    return "<text" + Atributo("x", x) + Atributo("y", y) + Atributo("font-size", tamano) + Atributo("fill", color) +
           extra + ">" + EscritorSvgMapa::Escapar(texto) + "</text>\n";
}

std::string Punto(PuntoMapa p) { return EscritorSvgMapa::Numero(p.X) + " " + EscritorSvgMapa::Numero(p.Y); }

const char* EstadoCaja(EstiloCaja e) {
    switch (e) {
        case EstiloCaja::SinAbrir: return "sin-abrir";
        case EstiloCaja::NoRegistrada: return "no-registrada";
        default: return "normal";
    }
}

const char* EstadoFlecha(EstiloFlecha e) {
    switch (e) {
        case EstiloFlecha::Marcada: return "marcada";
        case EstiloFlecha::Deshabilitada: return "deshabilitada";
        default: return "activa";
    }
}

}  // namespace

std::string EscritorSvgMapa::Escapar(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t pos = 0; pos < texto.size();) {
        char32_t c = Utf8::Siguiente(texto, pos);
        // XML 1.0 holds no other control characters, no surrogates and no U+FFFE/U+FFFF.
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) c = Utf8::Invalido;
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&apos;"; break;
            default: Utf8::Agregar(r, c);
        }
    }
    return r;
}

std::string EscritorSvgMapa::Numero(double valor) {
    if (!std::isfinite(valor)) valor = 0;
    double redondeado = std::round(valor * 10) / 10;
    if (redondeado == 0) redondeado = 0;  // no "-0.0"
    char buf[64];
    auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, redondeado, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, fin) : "0.0";
}

std::string EscritorSvgMapa::Svg(const DisposicionMapa& d) {
    const double ancho = d.AnchoConLista, alto = d.AltoConLista;

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" + Atributo("width", ancho) +
         Atributo("height", alto) + " viewBox=\"0 0 " + Numero(ancho) + " " + Numero(alto) + "\"" +
         Atributo("font-family", D::Fuente) + ">\n";
    s += "<title>Mapa del grupo</title>\n";
    s += "<rect class=\"fondo\" x=\"0\" y=\"0\"" + Atributo("width", ancho) + Atributo("height", alto) +
         Atributo("fill", D::ColorFondo) + "/>\n";

    for (const auto& c : d.Cajas) {
        s += "<g class=\"empresa\"" + Atributo("data-nombre", c.Completo) + Atributo("data-estado", EstadoCaja(c.Estilo)) +
             (c.Resaltada ? " data-resaltada=\"si\"" : "") + ">\n";
        s += "<title>" + Escapar(c.Completo) + "</title>\n";
        s += "<rect" + Atributo("x", c.X) + Atributo("y", c.Y) + Atributo("width", c.Ancho) + Atributo("height", c.Alto) +
             " rx=\"6\" ry=\"6\"" + Atributo("fill", c.Relleno) + Atributo("stroke", c.Borde) +
             Atributo("stroke-width", c.GrosorBorde) + (c.Discontinua ? " stroke-dasharray=\"5 3\"" : "") + "/>\n";
        const double x = c.X + c.Ancho / 2;
        s += Texto(x, c.Y + 18, D::LetraNombre, c.ColorNombre, c.Nombre, " text-anchor=\"middle\" font-weight=\"bold\"");
        s += Texto(x, c.Y + 34, D::LetraDetalle, c.ColorDetalle, c.Detalle, " text-anchor=\"middle\"");
        s += "</g>\n";
    }

    for (const auto& f : d.Flechas) {
        s += "<g class=\"enlace\"" + Atributo("data-origen", d.Cajas[static_cast<size_t>(f.Origen)].Completo) +
             Atributo("data-destino", d.Cajas[static_cast<size_t>(f.Destino)].Completo) +
             Atributo("data-estado", EstadoFlecha(f.Estilo)) + (f.Ciclo ? " data-ciclo=\"si\"" : "") + ">\n";
        s += "<path d=\"M " + Punto(f.Inicio) + " C " + Punto(f.Control1) + " " + Punto(f.Control2) + " " +
             Punto(f.Fin) + "\" fill=\"none\"" + Atributo("stroke", f.Color) + Atributo("stroke-width", f.Grosor) +
             (f.Discontinua ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
        s += "<polygon points=\"" + Numero(f.Punta[0].X) + "," + Numero(f.Punta[0].Y) + " " + Numero(f.Punta[1].X) +
             "," + Numero(f.Punta[1].Y) + " " + Numero(f.Punta[2].X) + "," + Numero(f.Punta[2].Y) + "\"" +
             Atributo("fill", f.Color) + "/>\n";
        for (size_t i = 0; i < f.Lineas.size(); ++i)
            s += Texto(f.Etiqueta.X, f.Etiqueta.Y + D::AltoLinea * static_cast<double>(i), D::LetraEtiqueta,
                       f.ColoresLineas[i], f.Lineas[i],
                       " text-anchor=\"middle\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
        s += "</g>\n";
    }

    if (!d.Lista.empty()) {
        s += "<g class=\"marcas\">\n";
        s += Texto(d.TituloLista.X, d.TituloLista.Y, D::LetraNombre, D::ColorTexto, "Marcas", " font-weight=\"bold\"");
        for (const auto& l : d.Lista)
            s += Texto(l.Posicion.X, l.Posicion.Y, D::LetraEtiqueta, l.Color, l.Texto);
        s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
}

}  // namespace holdara
