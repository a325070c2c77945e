#pragma once
// The tests' helper program (tests/core/hijo/ProgramaHijo.cpp) started as a
// real process: its output goes to a file of the test's folder, it can be
// waited for or killed, and several can be held at a start line and let go at
// the same moment.

#include <sys/types.h>

#include <string>
#include <vector>

namespace holdara::pruebas {

class ProgramaHijoPrueba {
public:
    // Starts the helper with the arguments; standard output and error go to
    // `salida` (created or emptied). `entorno` ("NAME=value") is added to this
    // process's environment: what must not show in a process list goes there.
    ProgramaHijoPrueba(const std::vector<std::string>& argumentos, std::string salida,
                       const std::vector<std::string>& entorno = {});
    ~ProgramaHijoPrueba();  // kills and collects a child still running
    ProgramaHijoPrueba(const ProgramaHijoPrueba&) = delete;
    ProgramaHijoPrueba& operator=(const ProgramaHijoPrueba&) = delete;

    // Waits until the output holds the text (true) or the child ended or the
    // seconds passed (false).
    bool EsperarTexto(const std::string& texto, double segundos = 60);
    // Waits for the end; the exit status, or 128 + the signal that ended it;
    // -1 when it did not end within the seconds (it is then killed).
    int Esperar(double segundos = 120);
    void Matar();  // SIGKILL, then collects it
    std::string Salida() const;
    // The "mensaje|title|text" lines of the output, without "mensaje|".
    std::vector<std::string> Mensajes() const;

    static std::string Ruta();

private:
    pid_t pid_ = -1;
    int estado_ = -1;
    std::string salida_;
};

// A start line: programs given --esperar Archivo() start once Soltar() runs.
class LineaDeSalida {
public:
    explicit LineaDeSalida(std::string archivo) : archivo_(std::move(archivo)) {}
    const std::string& Archivo() const { return archivo_; }
    void Soltar() const;

private:
    std::string archivo_;
};

}  // namespace holdara::pruebas
