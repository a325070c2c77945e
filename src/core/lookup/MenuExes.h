#pragma once
// Starts another program of the suite with the present session on its command
// line, as the suite's menu does:
//
//   <program> ; @server=S; @dbname=D; @usuario=U; @Password=P; @ParametroAdicional=X; mido@ ;
//             @UsuarioLogeado = L; @Caja=C;
//
// The program is started directly, without a shell: its path, then the session
// part as one argument (without the blank that separates it from the path), so
// that a program joining its arguments with single blanks reads the session
// part back unchanged. The suite's programs read their whole session from that
// line, the password included, so the password travels on the command line.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace holdara {

class ModGlobal;

class LanzadorProgramas {
public:
    // The session part of the launch line (starts with " ; @server=").
    static std::string ParteSesion(ModGlobal& g, const std::string& Parametro);

    // The executable's path for a program text: "SHELL:" followed by a path
    // (a "\" or "/" in the text) is that path; otherwise the name, with the
    // "SHELL:" prefix removed when the text contains "SHELL", inside the
    // program folder (the file's name matched ignoring case).
    static std::string RutaPrograma(const std::string& Programa, const std::string& carpetaPrograma);

    // Starts the file with the given arguments (argument 0 is the path) and
    // returns its process id; the process is reaped in the background when it
    // ends. Throws ErrorEjecucion (53 for a missing file, 70 when it cannot be
    // run) when it cannot be started.
    static pid_t Iniciar(const std::string& ruta, const std::vector<std::string>& argumentos);
};

// Starts the program with the session line. Parametro loses everything up to
// its first blank when it has one (the caller sees that); Resultado receives
// the started process's id, 0 when none was started, and then the operator
// sees "Opcion no Implementada!". Failures go to the error dialog labelled
// "MenuExes" (4 retries the step, 5 goes on, anything else ends).
void MenuExes(ModGlobal& g, const std::string& Programa, std::string& Parametro, int32_t& Resultado);

}  // namespace holdara
