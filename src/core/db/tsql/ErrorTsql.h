#pragma once
// A statement the embedded engines will not run, or one SQL Server itself would
// refuse while reading it: the native number SQL Server gives (102 incorrect
// syntax, 156 near a keyword, 105 unclosed quotation, 111 CREATE VIEW not first,
// 137 undeclared variable, 1033 ORDER BY in a subquery...) and a description
// that names the construct. The layer reports it as ADO's -2147217900.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace holdara::tsql {

class ErrorTsql : public std::runtime_error {
public:
    ErrorTsql(int32_t nativo, std::string descripcion)
        : std::runtime_error(descripcion), Nativo(nativo), Descripcion(std::move(descripcion)) {}
    int32_t Nativo;
    std::string Descripcion;

    // "Incorrect syntax near 'x'." (102) or "... near the keyword 'x'." (156).
    static ErrorTsql Sintaxis(const std::string& cerca, bool palabraReservada = false);
    // A construct the layer does not run on the engine in use, embedded or a
    // server (102), named in the text.
    static ErrorTsql NoAdmitido(const std::string& construccion);
    // A statement nested deeper than can be read or written (191).
    static ErrorTsql DemasiadoAnidado();
};

// SQL Server's native numbers this layer raises itself.
namespace NativoTsql {
constexpr int32_t Sintaxis = 102;
constexpr int32_t ComillaSinCerrar = 105;
constexpr int32_t PrimeraDelLote = 111;
constexpr int32_t CercaDePalabra = 156;
constexpr int32_t VariableSinDeclarar = 137;
constexpr int32_t OrdenEnSubconsulta = 1033;
constexpr int32_t NombreVacio = 1038;
constexpr int32_t FuncionDesconocida = 195;
constexpr int32_t ArgumentosFuncion = 174;
constexpr int32_t ConversionFallida = 245;
constexpr int32_t FechaInvalida = 241;
constexpr int32_t FechaFueraDeRango = 242;
constexpr int32_t ConversionNumerica = 8114;
constexpr int32_t Desbordamiento = 8115;
constexpr int32_t DesbordamientoEntero = 248;
constexpr int32_t Moneda = 235;
constexpr int32_t DivisionPorCero = 8134;
constexpr int32_t EstiloInvalido = 281;
constexpr int32_t LongitudInvalida = 536;
constexpr int32_t LongitudSubcadena = 537;
constexpr int32_t IdentidadExplicita = 544;
constexpr int32_t SentenciaTerminada = 3621;
constexpr int32_t AnidadoEnExceso = 191;
}  // namespace NativoTsql

}  // namespace holdara::tsql
