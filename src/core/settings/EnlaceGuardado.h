#pragma once
// A company's link to another company of the group as its GRP_ keys hold it,
// read through Cfg and interpreted the way the group window shows it: the
// target by its display name, "1" as disabled, the kinds and the group boxes
// as digit strings ("111" and "000000" when empty), the tables as the names of
// the auxiliary value of GRP_Tablas.

#include <string>
#include <vector>

namespace holdara {

class AlmacenConfiguracion;

struct EnlaceGuardado {
    std::string Empresa;       // GRP_Empresa, trimmed
    bool Deshabilitado = false;
    std::string Tipos = "111";     // Insert, Update, Delete
    std::string Checks = "000000"; // the six group boxes, index 0 to 5
    std::vector<std::string> Tablas;  // trimmed, upper case, in saved order, no repeats
    std::string Servidor;      // GRP_Server, trimmed (read only with conDestino)
    std::string Base;          // GRP_Base, trimmed (read only with conDestino)

    // Reads the keys the window shows, in its order, through Cfg (a key that
    // cannot be read counts as missing; Cfg has reported it through the UI
    // door); with conDestino also GRP_Server and GRP_Base.
    static EnlaceGuardado Leer(AlmacenConfiguracion& almacen, bool conDestino = false);

    // A saved digit string's value at a position (0 when missing or not a digit).
    static int Digito(const std::string& texto, size_t posicion);
    // The table names of GRP_Tablas' auxiliary value: names between "|",
    // trimmed and upper-cased, blanks and repeats left out.
    static std::vector<std::string> TablasDe(const std::string& valorAux);
    // The index of the first name equal to the saved one (trimmed, ignoring
    // case), then of the first whose first 100 characters are (values saved
    // cut to that length); -1 when none.
    static int BuscarEmpresa(const std::vector<std::string>& nombres, const std::string& guardada);

    // The company has a link: a target, or the link switched off.
    bool HayEnlace() const { return Deshabilitado || !Empresa.empty(); }
    bool Tipo(size_t i) const { return Digito(Tipos, i) != 0; }
    bool Check(size_t i) const { return Digito(Checks, i) != 0; }
    // "I U D" with the letters of the kinds that are on ("" when none).
    std::string LetrasTipos() const;
};

}  // namespace holdara
