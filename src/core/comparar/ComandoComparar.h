#pragma once
// The comparison of a company with the target of its group link, from a terminal:
//
//   holdara --comparar [--parametros LINEA] [--destino EMPRESA] [--tablas T1,T2...]
//                      [--formato texto|csv|json] [--salida ARCHIVO] [--script ARCHIVO] [--exacto]
//
// It connects as the program does at start-up (the parameter line, else the
// INI fallback, else the access dialog when a display can show it). The target
// is the company recorded in GRP_Empresa, or the registered company --destino
// names (display name or database, case ignored); the tables are those of
// GRP_Tablas, or --tablas. It only reads: the script (--script) holds the
// statements that would bring the target in step for the kinds of GRP_Tipos,
// and the program never runs it.
//
// Exit status: 0 when every table agrees, 1 when some table differs or could
// not be read (or nothing could be compared, or an output not written), 2 for
// a misuse of the options.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "comparar/ComparadorTablas.h"
#include "comparar/EscritorComparacion.h"

namespace holdara {

class ModGlobal;
class Connection;

struct OpcionesComparar {
    std::string Parametros;
    std::string Destino;              // empty: GRP_Empresa
    std::vector<std::string> Tablas;  // empty: GRP_Tablas
    bool TablasIndicadas = false;
    FormatoComparacion Formato = FormatoComparacion::Texto;
    std::string Salida;  // empty: standard output
    std::string Script;  // empty: no script
    bool Exacto = false;
    bool Ayuda = false;
};

class ComandoComparar {
public:
    static constexpr const char* Opcion = "--comparar";
    static constexpr int Coinciden = 0, Difieren = 1, MalUso = 2;

    static bool EsComando(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && argumentos.front() == Opcion;
    }
    static std::string Uso();

    // The options after "--comparar"; nothing (and the reason) on a misuse.
    static std::optional<OpcionesComparar> Leer(const std::vector<std::string>& argumentos, std::string& error);

    // Start-up, the comparison, its outputs. `avance` sees every page read.
    static int Ejecutar(ModGlobal& g, const OpcionesComparar& opciones, std::ostream& salida, std::ostream& errores,
                        std::function<bool(const AvanceComparacion&)> avance = {});
};

}  // namespace holdara
