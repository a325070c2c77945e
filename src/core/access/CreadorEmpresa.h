#pragma once
// Creating company databases, on the embedded engine or on a database server:
// a new empty company, registered in BASES.TXT the way the registration of the
// access dialog registers one, and the demo company group the program is first
// started on. On the embedded engine the login is named like the database; on
// a server it is the one given.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class ConexionEmpresa;
class ModGlobal;

// A database server that new companies go to (PostgreSQL when holdara.ini's
// [Servidores] names it so, otherwise SQL Server).
struct ServidorDestino {
    std::string Nombre;  // as BASES.TXT and the access dialog name it
    std::string Usuario;
    std::string Clave;
};

class CreadorEmpresa {
public:
    explicit CreadorEmpresa(ModGlobal& global, std::optional<ServidorDestino> servidor = {})
        : g_(&global), servidor_(std::move(servidor)) {}

    // Creates the company database <Base> with the company schema (on the
    // embedded engine <data folder>/<Base>.db) and appends its BASES.TXT line
    // "<BASE> / <SERVER>". Throws ErrorEjecucion (with a message for the
    // operator) when the name is not a plain database name, the database
    // already exists (names of databases ignore letter case, as on SQL
    // Server) or cannot be made; a database half made is removed. False when
    // BASES.TXT already held the line, so that nothing was written to it.
    bool CrearEmpresa(const std::string& Base);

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

    // What this object made: the databases created and the BASES.TXT lines
    // added, in order (what existed before is in neither).
    const std::vector<std::string>& Creadas() const { return creadas_; }
    const std::vector<std::string>& Registradas() const { return registradas_; }

private:
    std::string ArchivoBase(const std::string& Base) const;
    std::string Servidor() const;
    std::string NombreRegistrado(const std::string& Base) const;
    // False when the line was there already.
    bool Registrar(const std::string& Base);
    bool Registrada(const std::string& Base) const;
    // A connection to the database (the login of BASES.TXT's line); throws
    // ErrorEjecucion with the reason when it does not open.
    std::unique_ptr<ConexionEmpresa> Abrir(const std::string& Base) const;
    // The name of the database that exists under Base, letter case aside (a
    // file, or a database of the server); "" when there is none.
    std::string Existente(const std::string& Base) const;
    bool Existe(const std::string& Base) const { return !Existente(Base).empty(); }
    // Makes the database with the script; nothing is left when it fails.
    void Crear(const std::string& Base, std::string_view script);
    void CrearEnServidor(const std::string& Base, std::string_view script);

    ModGlobal* g_;
    std::optional<ServidorDestino> servidor_;
    std::vector<std::string> creadas_, registradas_;
};

}  // namespace holdara
