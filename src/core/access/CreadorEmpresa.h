#pragma once
// Creating company databases on the embedded engine: a new empty company,
// registered in BASES.TXT the way the registration of the access dialog
// registers one (login and password named like the database), and the demo
// company group the program is first started on.

#include <string>
#include <vector>

namespace holdara {

class ModGlobal;

class CreadorEmpresa {
public:
    explicit CreadorEmpresa(ModGlobal& global) : g_(&global) {}

    // Creates <data folder>/<Base>.db with the company schema and appends its
    // BASES.TXT line "<BASE> / (LOCAL)". Throws ErrorEjecucion (with a
    // message for the operator) when the name is not a plain database name or
    // the database already exists.
    void CrearEmpresa(const std::string& Base);

    // Creates what is missing of the demo group (three companies with a few
    // rows each, the statistics database, their BASES.TXT lines); what exists
    // is left as it is. Returns the names of the companies.
    std::vector<std::string> CrearGrupoDemo();

    // Links between the demo companies, as "Aplicar" records them: DEMO_NORTE
    // keeps DEMO_CENTRO up to date with its customers and articles, DEMO_CENTRO
    // keeps DEMO_SUR with general tables, one of which (TA_PERCEPCIONES, made
    // here in DEMO_CENTRO) DEMO_SUR lacks, and DEMO_SUR's link is switched
    // off. Only companies without any GRP_ key get theirs; returns the names
    // of those that got one. Throws ErrorEjecucion when a company cannot be
    // opened or written.
    std::vector<std::string> CrearEnlacesDemo();

    // The statistics database, when missing.
    void CrearEstadisticas();

    static bool NombreValido(const std::string& Base);

private:
    std::string ArchivoBase(const std::string& Base) const;
    void Registrar(const std::string& Base);
    bool Registrada(const std::string& Base) const;

    ModGlobal* g_;
};

}  // namespace holdara
