/*
 * A plain aggregate with no methods. Each flag starts false, each text empty, each number zero
 * apart from gColorFondo, and the two Moneda members as Moneda's own default. Code that reads a
 * value before the configuration is loaded sees these defaults.
 */
#pragma once
// The session values CargarConfiguracion loads from the company's
// configuration table, once per session. Nothing in them is written back.

#include <cstdint>
#include <string>

#include "comun/Moneda.h"

namespace holdara {

// Copying it copies every value, so a copy taken before loading keeps the defaults whatever is
// loaded later.
struct ValoresConfiguracion {
    bool gMostrarStockEnConsultas = false;
    std::string gTituloClientes;
    std::string gTituloProveedores;
    std::string gArchivoDocTareas;
    bool gExigeClaveConsultaLike = false;
    bool gUsaConsultaLike = false;
    std::string gCantidadDecimales;
    bool gConfidencialidad = false;
    bool gUsaMultiplesMonedas = false;
    bool gUsaFacturaProforma = false;
    bool gUsaCCosto = false;
    bool gUsaStockUdKg = false;
    std::string gUnidadNegocio;
    std::string gUnidadM3;
    std::string gUnidadBL;
    std::string gUnidadKG;
    int16_t gPeriodo = 0;
    bool gRazonSocialPorUneg = false;
    bool gValidaCodigoBarra = false;
    // Before the configuration is loaded the start-up sets white and black.
    int32_t gColorFondo = 0xFFFFFF;
    int32_t gColorLetra = 0;
    bool gModuloOrdenDeTrabajo = false;
    bool gVentasModificaCPrecio = false;
    bool gComprasModificaCPrecio = false;
    bool gMaderera = false;
    std::string gMadTiras;
    std::string gMadP2;
    std::string gMadML;
    std::string gMadM2;
    std::string gMadHojas;
    std::string gMadMLP2;
    std::string gMadM2P2;
    std::string gMadMLM2;
    std::string gCuentaCtroDist;
    // Initialised by Moneda's default constructor, not here.
    Moneda gMaxDto;
    Moneda gMaxDtoProforma;
    bool gPideClaveStockNeg = false;
    bool gPideClaveMarkUpBase = false;
    bool gPideClaveLimiteCredito = false;
    bool gBloqueoActivo = false;
    bool gUtilizarFechaDia = false;
    bool gAsignaLoteIng = false;
    bool gAsignaLoteIngOP = false;
    int16_t gCondIvaEmpresa = 0;
    std::string gTopDefault;
};

}  // namespace holdara
