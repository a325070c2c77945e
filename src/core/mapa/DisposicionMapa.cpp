#include "mapa/DisposicionMapa.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapa/MapaGrupo.h"
#include "util/Utf8.h"

namespace holdara {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMargen = 24;
constexpr double kAltoCaja = 44;
constexpr double kAnchoMinimo = 150;
constexpr double kSeparacion = 7;   // between the two arrows of a pair linked both ways
constexpr double kHueco = 3;        // between an arrow's ends and the boxes' borders
constexpr double kLargoPunta = 10, kMedioAnchoPunta = 4.5;
constexpr size_t kCaracteresNombre = 40, kCaracteresMarca = 48, kCaracteresLista = 160;

PuntoMapa operator+(PuntoMapa a, PuntoMapa b) { return {a.X + b.X, a.Y + b.Y}; }
PuntoMapa operator-(PuntoMapa a, PuntoMapa b) { return {a.X - b.X, a.Y - b.Y}; }
PuntoMapa operator*(PuntoMapa a, double k) { return {a.X * k, a.Y * k}; }

PuntoMapa Unitario(PuntoMapa v) {
    const double largo = std::hypot(v.X, v.Y);
    return largo < 1e-9 ? PuntoMapa{1, 0} : v * (1 / largo);
}

PuntoMapa Centro(const CajaMapa& c) { return {c.X + c.Ancho / 2, c.Y + c.Alto / 2}; }

// Where a ray from p (inside the box) along u leaves the box.
PuntoMapa Salida(const CajaMapa& c, PuntoMapa p, PuntoMapa u) {
    double t = std::numeric_limits<double>::infinity();
    if (u.X > 1e-12) t = std::min(t, (c.X + c.Ancho - p.X) / u.X);
    if (u.X < -1e-12) t = std::min(t, (c.X - p.X) / u.X);
    if (u.Y > 1e-12) t = std::min(t, (c.Y + c.Alto - p.Y) / u.Y);
    if (u.Y < -1e-12) t = std::min(t, (c.Y - p.Y) / u.Y);
    if (!std::isfinite(t) || t < 0) t = 0;
    return p + u * t;
}

std::string Tablas(size_t n) { return std::to_string(n) + (n == 1 ? " tabla" : " tablas"); }

struct Rectangulo {
    double X0, Y0, X1, Y1;
};

}  // namespace

double DisposicionMapa::AnchoTexto(const std::string& texto, double tamano) {
    // Wide enough for capitals and bold, the common case of company names.
    return static_cast<double>(Utf8::Longitud(texto)) * tamano * 0.68;
}

std::string DisposicionMapa::Acortar(const std::string& texto, size_t caracteres) {
    if (Utf8::Longitud(texto) <= caracteres || caracteres == 0) return texto;
    return std::string(Utf8::Izquierda(texto, caracteres - 1)) + "…";
}

DisposicionMapa DisposicionMapa::Calcular(const MapaGrupo& mapa, int resaltada) {
    DisposicionMapa d;

    // --- boxes ---
    for (size_t i = 0; i < mapa.Empresas.size(); ++i) {
        const EmpresaMapa& e = mapa.Empresas[i];
        CajaMapa c;
        c.Empresa = static_cast<int>(i);
        c.Completo = e.Nombre;
        c.Nombre = Acortar(e.Nombre, kCaracteresNombre);
        if (!e.Abierta) {
            c.Estilo = EstiloCaja::SinAbrir;
            c.Detalle = "no se pudo abrir";
        } else if (!e.ConfiguracionLeida) {
            c.Estilo = EstiloCaja::SinAbrir;
            c.Detalle = "claves GRP_ sin leer";
        } else {
            // A link switched off without a target has no arrow to tell it.
            const bool apagado = e.HayEnlace() && e.Enlace.Deshabilitado && e.Destino < 0 && e.NoRegistrada < 0;
            c.Detalle = Acortar(e.Base + " en " + MapaGrupo::ServidorSinPuerto(e.Servidor), kCaracteresNombre) +
                        (apagado ? " · enlace deshabilitado" : "");
        }
        c.Resaltada = static_cast<int>(i) == resaltada;
        d.Cajas.push_back(std::move(c));
    }
    for (const auto& nombre : mapa.NoRegistradas) {
        CajaMapa c;
        c.Completo = nombre;
        c.Nombre = Acortar(nombre, kCaracteresNombre);
        c.Detalle = "no registrada en BASES.TXT";
        c.Estilo = EstiloCaja::NoRegistrada;
        d.Cajas.push_back(std::move(c));
    }
    double anchoMayor = kAnchoMinimo;
    for (auto& c : d.Cajas) {
        c.Ancho = std::max({kAnchoMinimo, AnchoTexto(c.Nombre, LetraNombre) + 24, AnchoTexto(c.Detalle, LetraDetalle) + 24});
        c.Alto = kAltoCaja;
        anchoMayor = std::max(anchoMayor, c.Ancho);
        const bool problema = c.Estilo != EstiloCaja::Normal;
        c.Relleno = c.Resaltada                          ? ColorResaltada
                    : c.Estilo == EstiloCaja::SinAbrir     ? ColorCajaSinAbrir
                    : c.Estilo == EstiloCaja::NoRegistrada ? ColorFondo
                                                           : ColorCaja;
        c.Borde = c.Resaltada ? ColorBordeResaltada : problema ? ColorMarcada : ColorBorde;
        c.GrosorBorde = c.Resaltada ? 2.5 : 1.2;
        c.Discontinua = problema;
        c.ColorNombre = ColorTexto;
        c.ColorDetalle = problema ? ColorMarcada : ColorDetalle;
    }

    // --- arrows ---
    for (size_t i = 0; i < mapa.Empresas.size(); ++i) {
        const EmpresaMapa& e = mapa.Empresas[i];
        if (!e.HayEnlace()) continue;
        int destino = e.Destino;
        if (destino < 0 && e.NoRegistrada >= 0) destino = static_cast<int>(mapa.Empresas.size()) + e.NoRegistrada;
        if (destino < 0) continue;  // switched off without a target
        FlechaMapa f;
        f.Origen = static_cast<int>(i);
        f.Destino = destino;
        if (e.Enlace.Deshabilitado) {
            f.Estilo = EstiloFlecha::Deshabilitada;
            f.Lineas.push_back("deshabilitado");
        } else {
            const std::string tipos = e.Enlace.LetrasTipos();
            f.Lineas.push_back((tipos.empty() ? std::string("sin tipos") : tipos) + " · " + Tablas(e.Enlace.Tablas.size()));
            for (const auto& m : e.Marcas) {
                if (!m.EsFalla()) continue;
                f.Lineas.push_back(Acortar(m.Texto, kCaracteresMarca));
                ++f.LineasMarcas;
            }
            f.Estilo = f.LineasMarcas ? EstiloFlecha::Marcada : EstiloFlecha::Activa;
            if (e.EnCiclo()) {
                f.Ciclo = f.LineaCiclo = true;
                f.Lineas.push_back("ciclo");
            }
        }
        f.Color = f.Estilo == EstiloFlecha::Marcada        ? ColorMarcada
                  : f.Estilo == EstiloFlecha::Deshabilitada ? ColorDeshabilitada
                                                            : ColorActiva;
        f.Discontinua = f.Estilo == EstiloFlecha::Deshabilitada;
        f.ColoresLineas.push_back(f.Estilo == EstiloFlecha::Deshabilitada ? ColorDeshabilitada : ColorTexto);
        for (size_t k = 0; k < f.LineasMarcas; ++k) f.ColoresLineas.push_back(ColorMarcada);
        if (f.LineaCiclo) f.ColoresLineas.push_back(ColorCiclo);
        d.Flechas.push_back(std::move(f));
    }

    // Around an ellipse, clockwise from the top (from the left for two), far
    // enough apart for neighbours not to touch and, in small groups, for the
    // labels between them.
    const size_t n = d.Cajas.size();
    if (n > 1) {
        double etiquetaMayor = 0;
        for (const auto& f : d.Flechas)
            for (const auto& l : f.Lineas) etiquetaMayor = std::max(etiquetaMayor, AnchoTexto(l, LetraEtiqueta));
        const double cuerda = anchoMayor + (n <= 8 ? std::min(etiquetaMayor, 380.0) + 60 : 50);
        const double seno = 2 * std::sin(kPi / static_cast<double>(n));
        const double radio = std::max(160.0, cuerda / seno);
        // Flatter than a circle, as screens and pages are, yet with room
        // between neighbours on the sides.
        const double radioVertical = std::max({120.0, radio * 0.55, (kAltoCaja + 40) / seno});
        const double inicio = n == 2 ? kPi : -kPi / 2;
        for (size_t i = 0; i < n; ++i) {
            const double angulo = inicio + 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
            CajaMapa& c = d.Cajas[i];
            c.X = radio * std::cos(angulo) - c.Ancho / 2;
            c.Y = radioVertical * std::sin(angulo) - c.Alto / 2;
        }
    } else if (n == 1) {
        d.Cajas[0].X = -d.Cajas[0].Ancho / 2;
        d.Cajas[0].Y = -d.Cajas[0].Alto / 2;
    }

    std::vector<Rectangulo> ocupado;
    for (const auto& c : d.Cajas) ocupado.push_back({c.X, c.Y, c.X + c.Ancho, c.Y + c.Alto});
    // The label's room (width, height), and placing it around a centre.
    auto medida = [&](const FlechaMapa& f) {
        double ancho = 0;
        for (const auto& l : f.Lineas) ancho = std::max(ancho, AnchoTexto(l, LetraEtiqueta));
        return PuntoMapa{ancho, AltoLinea * static_cast<double>(f.Lineas.size())};
    };
    auto colocar = [&](FlechaMapa& f, PuntoMapa centro, PuntoMapa m) {
        f.Etiqueta = {centro.X, centro.Y - m.Y / 2 + AltoLinea - 3.5};
        ocupado.push_back({centro.X - m.X / 2, centro.Y - m.Y / 2, centro.X + m.X / 2, centro.Y + m.Y / 2});
    };

    for (auto& f : d.Flechas) {
        const CajaMapa& a = d.Cajas[static_cast<size_t>(f.Origen)];
        const CajaMapa& b = d.Cajas[static_cast<size_t>(f.Destino)];
        PuntoMapa direccion;
        if (f.Origen == f.Destino) {
            // A loop above the box.
            f.Inicio = {a.X + a.Ancho * 0.62, a.Y - kHueco};
            f.Control1 = {f.Inicio.X + 28, a.Y - 58};
            f.Fin = {a.X + a.Ancho * 0.38, a.Y - kHueco};
            f.Control2 = {f.Fin.X - 28, a.Y - 58};
            direccion = Unitario(f.Fin - f.Control2);
            const PuntoMapa m = medida(f);
            colocar(f, {a.X + a.Ancho / 2, a.Y - 50 - m.Y / 2}, m);
        } else {
            const bool ambos = std::any_of(d.Flechas.begin(), d.Flechas.end(), [&](const FlechaMapa& g) {
                return g.Origen == f.Destino && g.Destino == f.Origen;
            });
            const PuntoMapa ca = Centro(a), cb = Centro(b);
            direccion = Unitario(cb - ca);
            const PuntoMapa normal{-direccion.Y, direccion.X};
            const PuntoMapa desvio = normal * (ambos ? kSeparacion : 0);
            f.Inicio = Salida(a, ca + desvio, direccion) + direccion * kHueco;
            f.Fin = Salida(b, cb + desvio, direccion * -1) - direccion * kHueco;
            const PuntoMapa tramo = f.Fin - f.Inicio;
            f.Control1 = f.Inicio + tramo * (1.0 / 3);
            f.Control2 = f.Inicio + tramo * (2.0 / 3);
            // Beside the arrow, on its right-hand side: a pair's labels part.
            const PuntoMapa m = medida(f);
            const double fuera = std::fabs(normal.X) * m.X / 2 + std::fabs(normal.Y) * m.Y / 2;
            colocar(f, (f.Inicio + f.Fin) * 0.5 + normal * (6 + fuera), m);
        }
        const PuntoMapa base = f.Fin - direccion * kLargoPunta;
        const PuntoMapa lado{-direccion.Y * kMedioAnchoPunta, direccion.X * kMedioAnchoPunta};
        f.Punta = {f.Fin, base + lado, base - lado};
        for (PuntoMapa p : {f.Inicio, f.Control1, f.Control2, f.Fin}) ocupado.push_back({p.X, p.Y, p.X, p.Y});
    }

    // Everything moved into view with a margin.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!ocupado.empty()) {
        x0 = y0 = std::numeric_limits<double>::infinity();
        x1 = y1 = -std::numeric_limits<double>::infinity();
        for (const auto& r : ocupado) {
            x0 = std::min(x0, r.X0), y0 = std::min(y0, r.Y0);
            x1 = std::max(x1, r.X1), y1 = std::max(y1, r.Y1);
        }
    }
    const PuntoMapa mover{kMargen - x0, kMargen - y0};
    for (auto& c : d.Cajas) c.X += mover.X, c.Y += mover.Y;
    for (auto& f : d.Flechas) {
        for (PuntoMapa* p : {&f.Inicio, &f.Control1, &f.Control2, &f.Fin, &f.Etiqueta}) *p = *p + mover;
        for (auto& p : f.Punta) p = p + mover;
    }
    d.Ancho = x1 - x0 + 2 * kMargen;
    d.Alto = y1 - y0 + 2 * kMargen;

    d.AnchoConLista = d.Ancho;
    d.AltoConLista = d.Alto;
    const auto marcas = mapa.ListaMarcas();
    if (!marcas.empty()) {
        double y = d.Alto + AltoLinea;
        d.TituloLista = {kMargen, y};
        for (const auto& m : marcas) {
            y += AltoLinea;
            LineaListaMapa l{Acortar(m.Texto, kCaracteresLista), m.Falla, {kMargen, y}, m.Falla ? ColorMarcada : ColorCiclo};
            d.AnchoConLista = std::max(d.AnchoConLista, AnchoTexto(l.Texto, LetraEtiqueta) + 2 * kMargen);
            d.Lista.push_back(std::move(l));
        }
        d.AltoConLista = y + kMargen;
    }
    return d;
}

}  // namespace holdara
