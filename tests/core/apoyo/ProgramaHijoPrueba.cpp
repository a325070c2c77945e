#include "apoyo/ProgramaHijoPrueba.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace holdara::pruebas {

namespace {

int Estado(int w) {
    if (WIFEXITED(w)) return WEXITSTATUS(w);
    if (WIFSIGNALED(w)) return 128 + WTERMSIG(w);
    return -1;
}

}  // namespace

std::string ProgramaHijoPrueba::Ruta() { return HOLDARA_HIJO_PRUEBAS; }

ProgramaHijoPrueba::ProgramaHijoPrueba(const std::vector<std::string>& argumentos, std::string salida,
                                       const std::vector<std::string>& entorno)
    : salida_(std::move(salida)) {
    std::vector<std::string> todos{Ruta()};
    todos.insert(todos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> variables = entorno;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool sustituida = false;
        for (const auto& n : entorno) sustituida = sustituida || v.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!sustituida) variables.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    int r = posix_spawn(&pid_, todos[0].c_str(), &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (r != 0) throw std::runtime_error("no se pudo iniciar " + todos[0]);
}

ProgramaHijoPrueba::~ProgramaHijoPrueba() {
    if (pid_ > 0) Matar();
}

bool ProgramaHijoPrueba::EsperarTexto(const std::string& texto, double segundos) {
    auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (std::chrono::steady_clock::now() < limite) {
        if (Salida().find(texto) != std::string::npos) return true;
        if (pid_ > 0) {
            int w = 0;
            if (::waitpid(pid_, &w, WNOHANG) == pid_) {
                estado_ = Estado(w);
                pid_ = -1;
                return Salida().find(texto) != std::string::npos;
            }
        } else {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

int ProgramaHijoPrueba::Esperar(double segundos) {
    auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (pid_ > 0) {
        int w = 0;
        if (::waitpid(pid_, &w, WNOHANG) == pid_) {
            estado_ = Estado(w);
            pid_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= limite) {
            Matar();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return estado_;
}

void ProgramaHijoPrueba::Matar() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int w = 0;
    ::waitpid(pid_, &w, 0);
    estado_ = Estado(w);
    pid_ = -1;
}

std::string ProgramaHijoPrueba::Salida() const {
    std::ifstream f(salida_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> ProgramaHijoPrueba::Mensajes() const {
    std::vector<std::string> r;
    std::string todo = Salida();
    for (size_t p = 0; p < todo.size();) {
        size_t fin = todo.find('\n', p);
        if (fin == std::string::npos) fin = todo.size();
        std::string linea = todo.substr(p, fin - p);
        if (linea.rfind("mensaje|", 0) == 0) r.push_back(linea.substr(8));
        p = fin + 1;
    }
    return r;
}

void LineaDeSalida::Soltar() const {
    std::ofstream(archivo_).flush();
}

}  // namespace holdara::pruebas
