#pragma once
// A company group on the embedded engine for the group map's tests: company
// databases in <program folder>datos/ registered in BASES.TXT as "BASE /
// (LOCAL)", links written as GRP_ keys the way "Aplicar" writes them, tables
// taken away, and entries whose database does not exist.

#include <memory>
#include <string>

#include "apoyo/CarpetaPrueba.h"

namespace holdara {
class Aplicacion;
class ModGlobal;
}  // namespace holdara

namespace holdara::pruebas {

class InterfazPrueba;

class GrupoMapaPrueba {
public:
    explicit GrupoMapaPrueba(const std::string& carpetaPrograma);
    ~GrupoMapaPrueba();

    // The display name the registration gives a database: "BASE / (LOCAL)".
    static std::string Nombre(const std::string& base);

    // A company database with the company schema, registered.
    void Empresa(const std::string& base);
    // The company's link, its keys replaced. `destino` is a display name
    // ("Aplicar" leaves it empty when the link is switched off); "X / (LOCAL)"
    // gives GRP_Base X and GRP_Server (local). `tablas` as GRP_Tablas'
    // auxiliary value (A|B|).
    void Enlace(const std::string& base, const std::string& destino, const std::string& tablas,
                bool deshabilitado = false, const std::string& tipos = "111", const std::string& checks = "000000");
    void QuitarTabla(const std::string& base, const std::string& tabla);
    // Runs SQL on the company's database file directly.
    void Sql(const std::string& base, const std::string& script);
    // A BASES.TXT entry (password enciphered as the registration does).
    void Registrar(const std::string& nombre, const std::string& base, const std::string& servidor);

    std::string Archivo(const std::string& base) const;

private:
    VariableTemporal sinAjustes_;
    std::string carpeta_;
    std::unique_ptr<InterfazPrueba> ui_;
    std::unique_ptr<Aplicacion> app_;
    std::unique_ptr<ModGlobal> global_;
};

}  // namespace holdara::pruebas
