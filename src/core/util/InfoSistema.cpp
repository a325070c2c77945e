/*
 * Answers questions about the host, the process owner, the executable's folder and the
 * environment, each through a direct system call or environment lookup. Each lookup has a fallback
 * instead of throwing. CarpetaTemporal builds on Entorno, so its variables match in any letter
 * case, and Utilidades trims the result and adds the final "/".
 */
#include "util/InfoSistema.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "util/Utilidades.h"

// Declared so Entorno can scan every variable when the exact-name getenv misses.
extern char** environ;

namespace holdara {

std::string InfoSistema::NombreEquipo() {
    char buf[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminator even if a long name is cut
    // short.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string InfoSistema::UsuarioWindows() {
    uid_t uid = ::getuid();
    long tam = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; 16384 bytes are used then.
    std::vector<char> buf(tam > 0 ? static_cast<size_t>(tam) : 16384);
    passwd pw{};
    passwd* r = nullptr;
    // Needs a successful call, a found entry (r non-null) and a non-empty name; anything else
    // falls through to the variables.
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &r) == 0 && r && r->pw_name && *r->pw_name)
        return r->pw_name;
    for (const char* v : {"LOGNAME", "USER"})
        if (const char* s = std::getenv(v); s && *s) return s;
    // For example uid 1000 gives "1000".
    return std::to_string(uid);
}

std::string InfoSistema::CarpetaEjecutable() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    std::string ruta(buf.data(), static_cast<size_t>(n));
    size_t barra = ruta.find_last_of('/');
    // The slash is kept: "/opt/app/bin/prog" gives "/opt/app/bin/".
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

std::string InfoSistema::Entorno(const std::string& nombre) {
    if (const char* v = std::getenv(nombre.c_str())) return v;
    for (char** e = environ; e && *e; ++e) {
        std::string_view par(*e);
        size_t igual = par.find('=');
        // The first variable in environ order whose name matches ignoring case wins.
        if (igual != std::string_view::npos && Utilidades::IgualesSinMayusculas(par.substr(0, igual), nombre))
            return std::string(par.substr(igual + 1));
    }
    return {};
}

std::string InfoSistema::CarpetaTemporal() {
    // Recortar strips only spaces, so a variable set to spaces is skipped and the next one is
    // tried.
    for (const char* v : {"temp", "tmp", "TMPDIR"}) {
        std::string c = Utilidades::Recortar(Entorno(v));
        if (!c.empty()) return Utilidades::NormalizarRuta(c);
    }
    return "/tmp/";
}

}  // namespace holdara
