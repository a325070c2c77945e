#pragma once
// Where the group map's pieces go, for every drawing of it (the SVG file and
// the window): the companies as boxes around an ellipse in map order (the
// targets missing from BASES.TXT after them), the links as arrows between
// the boxes' borders, each with its label (kinds and table count, then the
// reasons of a flagged link). Two companies linked both ways get two parallel
// arrows; a link to itself is a loop above its box. The same map always gives
// the same numbers.
//
// Texts are measured by a fixed width per character (the drawing's font is a
// common sans serif); drawings keep them inside the measured room.

#include <array>
#include <string>
#include <vector>

namespace holdara {

class MapaGrupo;

struct PuntoMapa {
    double X = 0, Y = 0;
};

enum class EstiloCaja { Normal, SinAbrir, NoRegistrada };
enum class EstiloFlecha { Activa, Marcada, Deshabilitada };

struct CajaMapa {
    int Empresa = -1;       // index in MapaGrupo::Empresas; -1 for a target missing from BASES.TXT
    std::string Completo;   // the whole name
    std::string Nombre;     // first line, bold (the name, cut when long)
    std::string Detalle;    // second line
    double X = 0, Y = 0, Ancho = 0, Alto = 0;  // top left corner and size
    EstiloCaja Estilo = EstiloCaja::Normal;
    bool Resaltada = false;  // the company in use
    // How it is drawn (colours as "#rrggbb").
    const char* Relleno = nullptr;
    const char* Borde = nullptr;
    double GrosorBorde = 1.2;
    bool Discontinua = false;  // a dashed border
    const char* ColorNombre = nullptr;
    const char* ColorDetalle = nullptr;
};

struct FlechaMapa {
    int Origen = -1;   // index in Cajas (and in MapaGrupo::Empresas)
    int Destino = -1;  // index in Cajas
    EstiloFlecha Estilo = EstiloFlecha::Activa;
    bool Ciclo = false;
    // A cubic curve (a straight one between two boxes), ending at the head's tip.
    PuntoMapa Inicio, Control1, Control2, Fin;
    std::array<PuntoMapa, 3> Punta{};  // the head: tip, then the two back corners
    // The label's lines, centred on X, the first line's baseline at Y.
    PuntoMapa Etiqueta;
    std::vector<std::string> Lineas;
    std::vector<const char*> ColoresLineas;  // one per line
    size_t LineasMarcas = 0;  // the lines after the first that tell failure marks
    bool LineaCiclo = false;  // the very last line tells the cycle
    // How it is drawn.
    const char* Color = nullptr;
    double Grosor = 1.6;
    bool Discontinua = false;  // a dashed line
};

// One line of the list of marks under the drawing.
struct LineaListaMapa {
    std::string Texto;
    bool Falla = true;     // a failure (else information: a cycle)
    PuntoMapa Posicion;    // the baseline's start
    const char* Color = nullptr;
};

class DisposicionMapa {
public:
    static constexpr double LetraNombre = 12, LetraDetalle = 10, LetraEtiqueta = 11;
    static constexpr double AltoLinea = 14;
    static constexpr const char* Fuente = "DejaVu Sans, Verdana, Arial, sans-serif";
    // Colours shared by every drawing.
    static constexpr const char* ColorFondo = "#ffffff";
    static constexpr const char* ColorCaja = "#f5f7fa";
    static constexpr const char* ColorBorde = "#455a64";
    static constexpr const char* ColorTexto = "#263238";
    static constexpr const char* ColorDetalle = "#607d8b";
    static constexpr const char* ColorCajaSinAbrir = "#ffebee";
    static constexpr const char* ColorResaltada = "#e3f2fd";
    static constexpr const char* ColorBordeResaltada = "#1565c0";
    static constexpr const char* ColorActiva = "#2e7d32";
    static constexpr const char* ColorMarcada = "#c62828";
    static constexpr const char* ColorDeshabilitada = "#9e9e9e";
    static constexpr const char* ColorCiclo = "#6a1b9a";

    // `resaltada`: the index in map.Empresas of the company in use, or -1.
    static DisposicionMapa Calcular(const MapaGrupo& mapa, int resaltada = -1);

    double Ancho = 0, Alto = 0;  // the drawing of boxes and arrows
    std::vector<CajaMapa> Cajas;
    std::vector<FlechaMapa> Flechas;
    // Under the drawing, for a picture that stands alone: the title "Marcas"
    // and every mark in full (cut only when very long); the size with it.
    PuntoMapa TituloLista;
    std::vector<LineaListaMapa> Lista;
    double AnchoConLista = 0, AltoConLista = 0;

    // The room a line of text takes at a font size.
    static double AnchoTexto(const std::string& texto, double tamano);
    // The text cut to at most `caracteres` characters, "…" marking a cut.
    static std::string Acortar(const std::string& texto, size_t caracteres);
};

}  // namespace holdara
