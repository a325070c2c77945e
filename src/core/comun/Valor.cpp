/*
 * Renders any Valor as text by visiting the alternative it holds: empty and null give empty text,
 * doubles keep up to 15 significant digits, and dates print day first.
 */
#include "comun/Valor.h"

#include <cstdio>
#include <sstream>

namespace holdara {

std::string ValorATexto(const Valor& v) {
    struct Visitante {
        std::string operator()(Vacio) const { return {}; }
        std::string operator()(Nulo) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const {
            char buf[64];
            // With 15 significant digits, 0.1 prints as 0.1 rather than its long binary expansion,
            // and an exponent of 15 or more, as in 1e20, switches to "1e+20".
            std::snprintf(buf, sizeof buf, "%.15g", d);
            return buf;
        }
        std::string operator()(Moneda m) const { return m.ATexto(); }
        std::string operator()(const FechaHora& f) const {
            char buf[32];
            if (f.Hora == 0 && f.Minuto == 0 && f.Segundo == 0)
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", f.Dia, f.Mes, f.Anio);
            else
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", f.Dia, f.Mes, f.Anio, f.Hora,
                              f.Minuto, f.Segundo);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitante{}, v);
}

}  // namespace holdara
