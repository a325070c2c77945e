#pragma once
// The lookup engine every screen asks when the operator must pick a record:
// the caller names a table or view (or gives a whole statement), the engine
// works out the statement, shows the list lookup form through the UI door,
// waits for the operator and hands back the chosen values. Three pickers reuse
// the list: one text of several, several ticked texts, one line of a file.
//
// One instance lives in ModGlobal (Consultas()), set up by the start-up
// (PrepararConsultas), which also writes the standard definitions when the
// definition file is missing (DefinirConsultas).
//
// Every method passes failing steps over silently: a lookup whose statement
// fails still shows its (empty) list and returns empty results.

#include <optional>
#include <string>
#include <vector>

#include "comun/Valor.h"
#include "lookup/SentenciaConsulta.h"

namespace holdara {

class Lib_FrmCons3;
class ModGlobal;

class Lib_ClsCons3 {
public:
    // Reads its configuration keys (Cfg): MostrarStockenConsultas,
    // Stk_Nivel1..4 (empty text becomes 0) and UsaConsultaLike.
    explicit Lib_ClsCons3(ModGlobal& global);
    ~Lib_ClsCons3();
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    Valor StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    std::string MuestraStock;
    std::optional<std::vector<std::string>> CmpsDevueltos{std::in_place};
    // Outputs. No list (nullopt) after a cancelled lookup.
    std::optional<std::vector<Valor>> Valores{std::in_place};
    std::optional<std::vector<Valor>> Cantidades{std::in_place};
    // Input: the next ConsultaSearch shows ticks and returns every ticked row.
    bool Checks = false;
    Valor ValorDevuelto;
    std::string gConnString;
    std::string gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;

    // The return-column name handed to the tree form; empty text unless a
    // caller (the picker command) names one.
    void CampoDevueltoArbol(std::string campo) { campoDevuelto_ = std::move(campo); }

    // The contains-search switch (UsaConsultaLike = "SI").
    bool UsaConsultaLike() const { return usaLike_; }

    // Looks a record up. sql: a table or view name, or a statement containing
    // SELECT. CmpsDevueltos: titles of the columns whose values the accepted
    // row leaves in Valores; emptied and released on return. Clave: initial
    // text of the first search box. CampoBusqueda: column to order by (chosen
    // and handed back when empty). Where: an extra condition, bracketed in
    // place. SentenciaOpcional: used for a table without a definition.
    // TreeView: the tree form instead of the list (its CampoDevuelto is the
    // engine's return-column name, CampoDevueltoArbol).
    void ConsultaSearch(const std::string& sql, std::optional<std::vector<std::string>>& CmpsDevueltos,
                        const std::string& Clave, std::string& CampoBusqueda, std::string& Where,
                        const std::string& SentenciaOpcional = {}, bool TreeView = false,
                        const std::string& ValoresDefault = {});

    // The statement ConsultaSearch would run for these arguments (its steps 1
    // to 4), with CampoBusqueda and Where updated as it updates them.
    SentenciaConsulta ArmarSentencia(const std::string& sql, std::string& CampoBusqueda, std::string& Where,
                                     const std::string& SentenciaOpcional = {});

    // One text of the options (needs at least two), or empty text.
    std::string MenuOpciones(const std::string& Titulo, const std::vector<std::string>& Opc);
    // Options whose first character is the initial tick ("1") and the rest the
    // text; the ticked texts are left in Valores; returns empty text.
    std::string CheckOpciones(const std::string& Titulo, const std::optional<std::vector<std::string>>& CmpsDevueltos,
                              const std::vector<std::string>& Opc);
    // One line of a text file (Windows-1252), or empty text.
    std::string ConsultaDesdeArchivo(const std::string& Titulo, const std::string& QueArchivo,
                                     const std::string& Separador = {});

private:
    enum class Picker { Menu, Checks, Archivo };
    std::string Opciones(Picker clase, const std::string& Titulo, const std::vector<std::string>& filas);
    void Medir(Lib_FrmCons3& frm) const;

    ModGlobal& g_;
    bool usaLike_ = false;
    std::string campoDevuelto_;
};

// The standard definitions appended to the engine's definition file.
void DefinirConsultas(ModGlobal& g);

// The start-up's set-up of the engine, given the program folder (ending in
// "/"): connection text, definition file on, its path, and the standard
// definitions when the file is missing.
void PrepararConsultas(ModGlobal& g, const std::string& carpetaPrograma);

}  // namespace holdara
