#pragma once
// The program's error record: what a failing step produced. Numbers follow ADO's
// where the program tests them, and VB's run-time numbers for its own failures.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace holdara {

struct ErrorRegistro {
    int32_t Numero = 0;
    std::string Descripcion;
    std::string Fuente;
};

// Numbers the program tests.
namespace CodigoError {
constexpr int32_t ArgumentoInvalido = 5;        // invalid procedure call or argument
constexpr int32_t Desbordamiento = 6;
constexpr int32_t ArchivoNoEncontrado = 53;
constexpr int32_t ErrorEntradaSalida = 57;
constexpr int32_t FinDeArchivo = 62;
constexpr int32_t PermisoDenegado = 70;
constexpr int32_t RutaNoEncontrada = 76;
constexpr int32_t OperacionNoPermitida = 3219;  // operation not allowed in this context
constexpr int32_t ElementoNoEncontrado = 3265;  // item not found in the collection
constexpr int32_t ObjetoCerrado = 3704;         // operation not allowed when the object is closed
constexpr int32_t ObjetoAbierto = 3705;         // operation not allowed when the object is open
constexpr int32_t ConexionInvalida = 3709;      // the connection cannot be used
constexpr int32_t FalloNoEspecificado = -2147467259;   // 80004005
constexpr int32_t IntegridadViolada = -2147217873;     // 80040E2F
constexpr int32_t TablaNoEncontrada = -2147217865;     // 80040E37
constexpr int32_t ErrorEnComando = -2147217900;        // 80040E14
}  // namespace CodigoError

// A failing step throws this; the error convention (Procedimiento) catches it.
class ErrorEjecucion : public std::runtime_error {
public:
    explicit ErrorEjecucion(ErrorRegistro registro)
        : std::runtime_error(registro.Descripcion), Registro(std::move(registro)) {}
    ErrorEjecucion(int32_t numero, std::string descripcion, std::string fuente = "holdara")
        : ErrorEjecucion(ErrorRegistro{numero, std::move(descripcion), std::move(fuente)}) {}
    ErrorRegistro Registro;
};

// Turns whatever a step threw into the error record the dialogs show.
ErrorRegistro RegistroDeExcepcion(const std::exception& e);

}  // namespace holdara
