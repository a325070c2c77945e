#include "apoyo/ServidorPostgresPropio.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace holdara::pruebas {

namespace {

// Runs `orden` in bash with the script's functions loaded ($1, $2... are the
// arguments); its standard output, and whether it succeeded. What it prints
// may hold a password: it comes through a pipe, never a file or a command line.
bool EnScript(const std::string& orden, const std::vector<std::string>& argumentos, std::string& salida) {
    // The script is sourced with $0 other than its own path, or it would run
    // its arguments as a command.
    std::vector<std::string> todos{"bash", "-c", "s=$1 && shift && . \"$s\" && " + orden, "bash",
                                   HOLDARA_SCRIPT_SERVIDOR};
    todos.insert(todos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);
    int tubo[2];
    if (::pipe(tubo) != 0) return false;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);
    pid_t pid = -1;
    int r = posix_spawnp(&pid, "bash", &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    if (r == 0) {
        char bloque[512];
        for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) != 0;) {
            if (n < 0) break;
            salida.append(bloque, static_cast<size_t>(n));
        }
    }
    ::close(tubo[0]);
    if (r != 0) return false;
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

}  // namespace

ServidorPostgresPropio::ServidorPostgresPropio() {
    const char* madre = std::getenv("HOLDARA_PRUEBA_POSTGRESQL_CARPETA");
    std::string salida;
    if (!EnScript("IniciarServidorPruebas \"$1\" >/dev/null && "
                  "printf '%s\\n%s\\n' \"$SERVIDOR_PRUEBAS_CARPETA\" \"$HOLDARA_PRUEBA_POSTGRESQL\"",
                  {madre ? madre : "/tmp"}, salida))
        throw std::runtime_error("the test's own PostgreSQL server did not start");
    size_t fin = salida.find('\n');
    carpeta_ = salida.substr(0, fin);
    std::string cadena = fin == std::string::npos ? "" : salida.substr(fin + 1);
    if (!cadena.empty() && cadena.back() == '\n') cadena.pop_back();
    cadena_ = std::make_unique<VariableTemporal>("HOLDARA_PRUEBA_POSTGRESQL", cadena.c_str());
}

ServidorPostgresPropio::~ServidorPostgresPropio() {
    cadena_.reset();
    std::string salida;
    EnScript("SERVIDOR_PRUEBAS_CARPETA=\"$1\" && DetenerServidorPruebas", {carpeta_}, salida);
}

void ServidorPostgresPropio::Reiniciar() {
    std::string salida;
    if (!EnScript("ReiniciarServidorPruebas \"$1\"", {carpeta_}, salida))
        throw std::runtime_error("the test's own PostgreSQL server did not restart");
}

}  // namespace holdara::pruebas
