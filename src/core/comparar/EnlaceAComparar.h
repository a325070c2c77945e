#pragma once
// The group link of the session's company made ready to compare: the recorded
// kinds and tables, the target found in BASES.TXT (by GRP_Empresa's display
// name, else by GRP_Base and GRP_Server, or the company named instead), and
// the target opened on a connection of its own with its entry's login.

#include <memory>
#include <string>
#include <vector>

namespace holdara {

class ModGlobal;
class Connection;
class ConexionEmpresa;
struct EmpresaRegistrada;

class EnlaceAComparar {
public:
    EnlaceAComparar();
    ~EnlaceAComparar();
    // Finds the target of the session's company (`destino` overrides the
    // recorded one) and, with `abrir`, opens it (else AbrirDestino does, on
    // any thread). False with the reason in `error` when it cannot.
    bool Preparar(ModGlobal& g, const std::string& destino, std::string& error, bool abrir = true);
    bool AbrirDestino(std::string& error);

    std::string Origen, Destino;     // display names
    std::string Tipos = "111";       // GRP_Tipos
    std::vector<std::string> Tablas; // GRP_Tablas
    Connection& CnnDestino();

private:
    std::unique_ptr<ConexionEmpresa> destino_;
    std::unique_ptr<EmpresaRegistrada> entrada_;
    std::string carpeta_;
};

}  // namespace holdara
