#pragma once
// The program's own settings: one INI file, "holdara.ini" in the program
// folder (or the file named by the environment variable HOLDARA_AJUSTES),
// section [Holdara], read once with the program's INI reader. A missing file
// or key gives the default. Credentials the suite used to build in live here,
// with the same values as defaults; they may be written enciphered
// (holdara --encriptar) and are then deciphered by DesencriptarSiCifrado.
//
// To add a setting: one row in the table of Ajustes.cpp and one accessor.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class Ajustes {
public:
    static constexpr std::string_view NombreArchivo = "holdara.ini";
    static constexpr std::string_view Seccion = "Holdara";
    static constexpr std::string_view VariableEntorno = "HOLDARA_AJUSTES";

    // Reads the settings file that belongs to the program folder.
    explicit Ajustes(std::string carpetaPrograma);
    // Reads the given file instead (tests, tools).
    Ajustes(std::string carpetaPrograma, std::string archivo);

    // The file the settings come from (it need not exist).
    const std::string& Archivo() const { return archivo_; }

    // Any setting by name (letter case ignored); empty text for an unknown name.
    std::string Valor(std::string_view nombre) const;
    // Names of every setting, in the table's order.
    static std::vector<std::string> Nombres();

    // User and password of the INI fallback of the parameter line.
    std::string UsuarioRespaldo() const { return Valor("UsuarioRespaldo"); }
    std::string ClaveRespaldo() const { return Valor("ClaveRespaldo"); }
    // Login of the statistics database.
    std::string UsuarioEstadisticas() const { return Valor("UsuarioEstadisticas"); }
    std::string ClaveEstadisticas() const { return Valor("ClaveEstadisticas"); }
    // Login of holdara --crear-empresa / --crear-demo on a database server.
    std::string UsuarioServidor() const { return Valor("UsuarioServidor"); }
    std::string ClaveServidor() const { return Valor("ClaveServidor"); }
    // Folder of the embedded databases, ending in "/".
    std::string CarpetaDatos() const { return Valor("CarpetaDatos"); }
    // ODBC drivers for SQL Server and Oracle servers.
    std::string ControladorSqlServer() const { return Valor("ControladorSqlServer"); }
    std::string ControladorOracle() const { return Valor("ControladorOracle"); }
    // Whether PostgreSQL servers are reached through psqlODBC instead of libpq
    // (MotorPostgreSQL=ODBC).
    bool PostgresPorOdbc() const;
    // The installation's cipher key file.
    std::string ArchivoClave() const { return Valor("ArchivoClave"); }
    // Programs exempted from two groups of the confidential views.
    std::vector<std::string> ProgramasExentosDeposito() const { return Lista("ProgramasExentosDeposito"); }
    std::vector<std::string> ProgramasExentosFamilias() const { return Lista("ProgramasExentosFamilias"); }

    // [Servidores]: servers that are PostgreSQL, as "NAME=PostgreSQL" or
    // "NAME=PostgreSQL,port" (upper-case name -> port, "" for the default).
    // A server not listed is SQL Server.
    const std::map<std::string, std::string>& ServidoresPostgres() const { return servidoresPostgres_; }

    // A setting holding names separated by ",", blanks trimmed, empty names left out.
    std::vector<std::string> Lista(std::string_view nombre) const;

private:
    void Leer();

    std::string carpeta_;
    std::string archivo_;
    std::map<std::string, std::string> valores_;  // by upper-case name
    std::map<std::string, std::string> servidoresPostgres_;
};

}  // namespace holdara
