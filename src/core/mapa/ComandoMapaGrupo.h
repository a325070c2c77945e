#pragma once
// The group map from a terminal:
//
//   holdara --mapa-grupo [--formato texto|csv|svg] [--salida ARCHIVO]
//
// Reads every company registered in BASES.TXT, each on a connection of its
// own with its entry's login (LectorMapaGrupo; never a window, a company that
// does not answer within 5 seconds is reported), and writes the map to
// standard output or to ARCHIVO (replaced as one change): a table for people
// (texto), CSV with a header row, or an SVG drawing.
//
// Exit status: 0 when no link carries a failure mark, 1 when one does (or a
// company could not be read, so its link is unknown) or the map could not be
// made or written, 2 for a misuse of the options. A cycle of links is told but
// is not a failure.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace holdara {

class MapaGrupo;

enum class FormatoMapa { Texto, Csv, Svg };

struct OpcionesMapa {
    FormatoMapa Formato = FormatoMapa::Texto;
    std::string Salida;  // empty: standard output
    bool Ayuda = false;
};

class ComandoMapaGrupo {
public:
    static constexpr const char* Opcion = "--mapa-grupo";
    static constexpr int SinFallas = 0, ConFallas = 1, MalUso = 2;

    static bool EsComando(const std::vector<std::string>& argumentos) {
        return !argumentos.empty() && argumentos.front() == Opcion;
    }
    static std::string Uso();

    // The options after "--mapa-grupo" ("--formato X" or "--formato=X", the
    // same for --salida); nothing (and the reason) on a misuse.
    static std::optional<OpcionesMapa> Leer(const std::vector<std::string>& argumentos, std::string& error);

    // The map in a format.
    static std::string Escribir(const MapaGrupo& mapa, FormatoMapa formato);

    // The whole command from its arguments: usage for --help, one line and the
    // usage on standard error for a misuse, else Ejecutar. Returns the exit status.
    static int Correr(const std::vector<std::string>& argumentos, const std::string& carpetaPrograma,
                      std::ostream& salida, std::ostream& errores);

    // Reads the group of the program folder and writes its map. Returns the exit status.
    static int Ejecutar(const OpcionesMapa& opciones, const std::string& carpetaPrograma, std::ostream& salida,
                        std::ostream& errores);
};

}  // namespace holdara
