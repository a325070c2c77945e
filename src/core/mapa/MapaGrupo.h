#pragma once
// The group map: every company registered in BASES.TXT, whether its database
// could be read, its link to another company of the group (its GRP_ keys) and
// what would make that link fail. LectorMapaGrupo fills the companies;
// Analizar finds each link's target and its marks.
//
// Marks of an active link (a disabled link is shown as such and not checked):
// - the target is not registered in BASES.TXT, or is the company itself;
// - GRP_Base or GRP_Server name another database than the target's entry;
// - the target cannot be opened;
// - chosen tables the target's database lacks, and those the company's own
//   database lacks (named; tables of the catalogue, not views);
// - the link closes a cycle of active links (A -> B -> A): information only.
// A company that cannot be opened or whose keys cannot be read is marked too:
// its link is unknown. Every mark but the cycle is a failure.

#include <string>
#include <vector>

#include "settings/EnlaceGuardado.h"

namespace holdara {

enum class ClaseMarca {
    EmpresaSinAbrir,
    ConfiguracionIlegible,
    DestinoNoRegistrado,
    DestinoPropio,
    DestinoDistinto,
    DestinoSinAbrir,
    FaltanEnDestino,
    FaltanEnOrigen,
    Ciclo,
};

struct MarcaMapa {
    ClaseMarca Clase = ClaseMarca::EmpresaSinAbrir;
    std::string Texto;                // one line for people
    std::vector<std::string> Tablas;  // the missing tables of the two table marks
    bool EsFalla() const { return Clase != ClaseMarca::Ciclo; }
};

struct EmpresaMapa {
    // --- as read ---
    std::string Nombre;    // display name of BASES.TXT
    std::string Base;
    std::string Servidor;  // as registered (a port after ":" included)
    bool Abierta = false;
    std::string Motivo;    // why it could not be opened, or its keys not read
    std::vector<std::string> Tablas;  // tables of its database, upper case, sorted
    bool ConfiguracionLeida = false;
    EnlaceGuardado Enlace;  // meaningful when ConfiguracionLeida

    // --- from Analizar ---
    int Destino = -1;       // the target's index in Empresas, or -1
    int NoRegistrada = -1;  // the target's index in MapaGrupo::NoRegistradas, or -1
    std::vector<MarcaMapa> Marcas;

    bool HayEnlace() const { return Abierta && ConfiguracionLeida && Enlace.HayEnlace(); }
    bool Activo() const { return HayEnlace() && !Enlace.Deshabilitado; }
    bool TieneFallas() const;
    bool EnCiclo() const;
    // Short names of the checked group boxes, in box order.
    std::vector<std::string> Grupos() const;
    // "activo", "deshabilitado", "sin enlace", "sin abrir" or "claves sin leer".
    std::string Estado() const;
};

// One mark as the lists under the map tell it.
struct LineaMarca {
    int Empresa = -1;
    std::string Texto;  // "COMPANY → TARGET: mark" (without a target: "COMPANY: mark")
    bool Falla = true;
};

class MapaGrupo {
public:
    std::vector<EmpresaMapa> Empresas;
    // Targets named by links and missing from BASES.TXT, in order of first mention.
    std::vector<std::string> NoRegistradas;

    // Resolves every link's target and sets the marks (again, from scratch).
    void Analizar();
    // Some company carries a failure mark.
    bool HayFallas() const;
    // The company of that database and server (port and letter case ignored), or -1.
    int Buscar(const std::string& servidor, const std::string& base) const;
    // The target's display name of a company's link ("" when it has none).
    std::string NombreDestino(const EmpresaMapa& e) const;
    // Every mark, company by company.
    std::vector<LineaMarca> ListaMarcas() const;

    // The server without its ":" and port, trimmed.
    static std::string ServidorSinPuerto(const std::string& servidor);
    // The names one after another with the separator between them.
    static std::string Unir(const std::vector<std::string>& nombres, const char* separador);
};

}  // namespace holdara
