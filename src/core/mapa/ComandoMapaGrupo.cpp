/*
 * Runs the group-map console command. Correr reads the options with Leer and prints the usage on
 * bad use or help; otherwise Ejecutar reads every company through an application without windows,
 * writes the map in the chosen format through Escribir, and sends it to standard output or to a
 * file. The exit code is MalUso for bad options; ConFallas when reading fails, the output cannot
 * be written or the map has failures; and SinFallas otherwise.
 */
#include "mapa/ComandoMapaGrupo.h"

#include <ostream>

#include "mapa/DisposicionMapa.h"
#include "mapa/EscritorCsvMapa.h"
#include "mapa/EscritorSvgMapa.h"
#include "mapa/EscritorTextoMapa.h"
#include "mapa/LectorMapaGrupo.h"
#include "mapa/MapaGrupo.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazConsola.h"
#include "util/Archivos.h"
#include "util/LectorOpciones.h"
#include "util/Utilidades.h"

namespace holdara {

std::string ComandoMapaGrupo::Uso() {
    return "Uso: holdara --mapa-grupo [--formato texto|csv|svg] [--salida ARCHIVO]\n"
           "     Lee cada empresa de BASES.TXT y muestra a qué empresa replica, qué tipos y tablas,\n"
           "     y qué haría fallar el enlace. Sale con 0 sin fallas, 1 con alguna, 2 por mal uso.\n";
}

std::optional<OpcionesMapa> ComandoMapaGrupo::Leer(const std::vector<std::string>& argumentos, std::string& error) {
    OpcionesMapa o;
    bool formato = false, salida = false;
    // The first argument is skipped when it is the command's own name.
    LectorOpciones l(argumentos, EsComando(argumentos) ? 1 : 0, error);
    while (l.Siguiente()) {
        const std::string& a = l.Nombre();
        if (a == "--formato") {
            auto v = l.Valor(formato, true);
            if (!v) return std::nullopt;
            // The format words are compared exactly, so "CSV" is refused.
            if (*v == "texto")
                o.Formato = FormatoMapa::Texto;
            else if (*v == "csv")
                o.Formato = FormatoMapa::Csv;
            else if (*v == "svg")
                o.Formato = FormatoMapa::Svg;
            else {
                error = "Formato desconocido: " + *v + " (texto, csv o svg)";
                return std::nullopt;
            }
        } else if (a == "--salida") {
            auto v = l.Valor(salida);
            if (!v) return std::nullopt;
            o.Salida = *v;
        } else if (l.EsMarca("--help") || l.EsMarca("-h")) {
            o.Ayuda = true;
        } else {
            // Any other option ends the parse with Desconocida's result, which is taken to fill
            // `error`.
            return l.Desconocida();
        }
    }
    return o;
}

std::string ComandoMapaGrupo::Escribir(const MapaGrupo& mapa, FormatoMapa formato) {
    switch (formato) {
        case FormatoMapa::Csv: return EscritorCsvMapa::Csv(mapa);
        // Only SVG needs a layout worked out before it is written.
        case FormatoMapa::Svg: return EscritorSvgMapa::Svg(DisposicionMapa::Calcular(mapa));
        // Texto and any other value of the enumeration.
        default: return EscritorTextoMapa::Texto(mapa);
    }
}

int ComandoMapaGrupo::Correr(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma,
                             std::ostream& salida, std::ostream& errores) {
    std::string error;
    auto opciones = Leer(argumentos, error);
    if (!opciones) {
        errores << error << '\n' << Uso();
        return MalUso;
    }
    if (opciones->Ayuda) {
        salida << Uso();
        // Help fails only when the usage text could not be written.
        return salida.flush() ? SinFallas : ConFallas;
    }
    return Ejecutar(*opciones, carpetaPrograma, salida, errores);
}

int ComandoMapaGrupo::Ejecutar(const OpcionesMapa& opciones, const std::string& carpetaPrograma,
                               std::ostream& salida, std::ostream& errores) {
    std::string texto;
    bool fallas = false;
    try {
        // Deciphering the passwords of BASES.TXT shows nothing; a message of
        // the key's would be one line on standard error.
        InterfazConsola sinVentanas(errores);
        // The application and globals live only inside the try, so an exception while building
        // them is reported like a failed read.
        Aplicacion app(sinVentanas, carpetaPrograma);
        ModGlobal global(app);
        const MapaGrupo mapa = LectorMapaGrupo(carpetaPrograma).LeerGrupo(global.Util());
        texto = Escribir(mapa, opciones.Formato);
        fallas = mapa.HayFallas();
    } catch (const std::exception& e) {
        // The description goes through OcultarClaves before it is printed.
        errores << "No se pudo leer el grupo: " << Utilidades::OcultarClaves(RegistroDeExcepcion(e).Descripcion) << '\n';
        return ConFallas;
    }
    if (opciones.Salida.empty()) {
        // Output that did not arrive fails the command; the program says so.
        salida << texto;
        if (!salida.flush()) return ConFallas;
    } else {
        try {
            // Only ErrorEjecucion is caught here; any other exception leaves the method.
            Archivos::Reemplazar(opciones.Salida, texto);
        } catch (const ErrorEjecucion& e) {
            errores << e.Registro.Descripcion << '\n';
            return ConFallas;
        }
    }
    // With the output written, the map's own failures decide the exit code.
    return fallas ? ConFallas : SinFallas;
}

}  // namespace holdara
