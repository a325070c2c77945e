#pragma once
// The statements a PostgreSQL server receives from one session, read from the
// test server's own log (scripts/servidor-pruebas.sh writes it to
// <HOLDARA_PRUEBA_POSTGRESQL_CARPETA>/servidor.log): the session turns on
// log_statement for itself, and each statement it sends then leaves one line
// "[pid] LOG:  statement: ..." (or "execute ...") there. Counted from a mark,
// so that only what happened since is seen. Header-only: the benchmarks use it
// too.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace holdara::pruebas {

class ContadorSentencias {
public:
    // The server's log file, "" when no test server runs.
    static std::string Registro() {
        const char* c = std::getenv("HOLDARA_PRUEBA_POSTGRESQL_CARPETA");
        return c && *c ? std::string(c) + "/servidor.log" : std::string();
    }

    // Counts the statements of the server process `pid` (every process when 0).
    explicit ContadorSentencias(long pid = 0) : pid_(pid) { Marcar(); }

    void Marcar() {
        std::ifstream f(Registro(), std::ios::binary | std::ios::ate);
        desde_ = f ? static_cast<std::streamoff>(f.tellg()) : 0;
    }

    // The statements logged since the mark, in order, each as sent.
    std::vector<std::string> Sentencias() const {
        std::vector<std::string> r;
        std::ifstream f(Registro(), std::ios::binary);
        if (!f) return r;
        f.seekg(desde_);
        const std::string proceso = pid_ ? "[" + std::to_string(pid_) + "]" : std::string();
        std::string linea;
        while (std::getline(f, linea)) {
            if (!proceso.empty() && linea.find(proceso) == std::string::npos) continue;
            for (const char* marca : {"LOG:  statement: ", "LOG:  execute "}) {
                const size_t p = linea.find(marca);
                if (p != std::string::npos) {
                    r.push_back(linea.substr(p + std::char_traits<char>::length(marca)));
                    break;
                }
            }
        }
        return r;
    }

private:
    long pid_;
    std::streamoff desde_ = 0;
};

}  // namespace holdara::pruebas
