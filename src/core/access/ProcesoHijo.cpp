/*
 * Starts other programs with posix_spawn and an explicit argument vector, and splits a command
 * line into such a vector. Iniciar builds argv from the program and its arguments, closes
 * inherited descriptors above the standard three where glibc supports that, and gives the child
 * default handling for all signals with none blocked. After a start, the caller hands the pid
 * either to NoEsperar, whose detached thread collects the child's end, or to Esperar, which polls
 * with WNOHANG so that the interface keeps running.
 */
#include "access/ProcesoHijo.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "comun/ErrorRegistro.h"
#include "util/Archivos.h"

// Declared so that the child receives this process's environment.
extern char** environ;

namespace holdara {

// Example: `run "C:\a b\x.exe" "" "say ""hi"""` gives run, C:\a b\x.exe, an empty argument, and
// say "hi".
std::vector<std::string> ProcesoHijo::DividirLinea(std::string_view linea) {
    std::vector<std::string> argumentos;
    std::string actual;
    bool enArgumento = false;
    bool entreComillas = false;
    for (size_t i = 0; i < linea.size(); ++i) {
        char c = linea[i];
        if (entreComillas) {
            if (c != '"') {
                actual += c;
            } else if (i + 1 < linea.size() && linea[i + 1] == '"') {
                actual += '"';
                ++i;
            } else {
                entreComillas = false;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (enArgumento) argumentos.push_back(std::move(actual));
            actual.clear();
            enArgumento = false;
            continue;
        }
        // A quote also marks an argument as started, which is why `""` on its own yields an empty
        // argument.
        enArgumento = true;
        if (c == '"')
            entreComillas = true;
        else
            actual += c;
    }
    if (enArgumento) argumentos.push_back(std::move(actual));
    return argumentos;
}

// A name holding a NUL byte is refused, because c_str would cut it at that byte.
pid_t ProcesoHijo::Iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                           bool buscarEnPath) {
    if (programa.empty() || programa.find('\0') != std::string::npos)
        throw ErrorEjecucion(CodigoError::ArgumentoInvalido, "No se indico el programa a ejecutar");
    std::vector<std::string> textos;
    textos.reserve(argumentos.size() + 1);
    textos.push_back(programa);
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    // argv points into textos, so textos must not change until the spawn call has returned.
    for (std::string& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The child does not keep the database files, the key file or the
    // window system's sockets that this program has open.
    posix_spawn_file_actions_addclosefrom_np(&acciones, 3);
#endif
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    // SETSIGDEF with the full set returns every caught or ignored signal to its default in the
    // child, and SETSIGMASK with the empty set unblocks all of them.
    sigset_t todas, ninguna;
    sigfillset(&todas);
    sigemptyset(&ninguna);
    posix_spawnattr_setsigdefault(&atributos, &todas);
    posix_spawnattr_setsigmask(&atributos, &ninguna);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // glibc reports a failed exec (missing file, no permission) as the result.
    int r = buscarEnPath && programa.find('/') == std::string::npos
                ? posix_spawnp(&pid, programa.c_str(), &acciones, &atributos, argv.data(), environ)
                : posix_spawn(&pid, programa.c_str(), &acciones, &atributos, argv.data(), environ);
    posix_spawnattr_destroy(&atributos);
    posix_spawn_file_actions_destroy(&acciones);
    // posix_spawn returns its error number instead of setting errno, so r is what gets converted
    // and described.
    if (r != 0)
        throw ErrorEjecucion(Archivos::NumeroError(r), "No se pudo ejecutar " + programa + ": " + std::strerror(r));
    return pid;
}

// Each call creates one detached thread that blocks in waitpid until that child ends, retrying
// only when a signal interrupts the wait.
void ProcesoHijo::NoEsperar(pid_t pid) {
    if (pid <= 0) return;
    std::thread([pid] {
        int estado;
        while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The status returned is raw; read it with WIFEXITED and the related macros. A poll result of 0
// means the child is still running, so the callback runs and a 20 ms pause follows. Any other wait
// error, for example a child already collected, gives -1.
int ProcesoHijo::Esperar(pid_t pid, const std::function<void()>& alEsperar) {
    if (pid <= 0) return -1;
    for (;;) {
        int estado = 0;
        pid_t r = ::waitpid(pid, &estado, WNOHANG);
        if (r == pid) return estado;
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (alEsperar) alEsperar();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace holdara
