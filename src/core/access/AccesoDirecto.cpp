/*
 * Builds a freedesktop launcher for the running program and writes it into the user's desktop
 * folder. CarpetaEscritorio finds the folder from HOME (or the user database), XDG_CONFIG_HOME and
 * user-dirs.dirs. Contenido assembles the entry text, passing the program path through CitarExec
 * and the icon path through EscaparValor. Escribir stores it through a hidden temporary file that
 * is renamed into place. Crear runs these steps in that order and turns any exception into an
 * operator message box instead of letting it escape.
 */
#include "access/AccesoDirecto.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "comun/ErrorRegistro.h"
#include "startup/Aplicacion.h"
#include "ui/InterfazUsuario.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// An unset variable and one set to empty both come back as an empty string, so callers cannot tell
// them apart.
std::string Variable(const char* nombre) {
    const char* v = std::getenv(nombre);
    return v ? std::string(v) : std::string();
}

std::string CarpetaPersonal() {
    std::string home = Variable("HOME");
    if (!home.empty()) return home;
    // Reached only when HOME is unset or empty; with no passwd entry either, the root folder is
    // used.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// Strips every trailing "/" but keeps a lone "/", so "/home/u//" gives "/home/u" and "/" stays
// "/".
std::string SinBarraFinal(std::string ruta) {
    while (ruta.size() > 1 && ruta.back() == '/') ruta.pop_back();
    return ruta;
}

// XDG_DESKTOP_DIR of user-dirs.dirs, read as GLib reads it; empty when the
// file or the line is missing or the value is neither "$HOME..." nor absolute.
std::string EscritorioDeUserDirs(const std::string& archivo, const std::string& home) {
    auto bytes = Archivos::LeerTodo(archivo);
    if (!bytes) return {};
    // Each matching line overwrites this, so the last valid XDG_DESKTOP_DIR line in the file wins;
    // a malformed line is skipped and leaves the earlier value in place.
    std::string hallado;
    std::string_view resto(*bytes);
    while (!resto.empty()) {
        size_t fin = resto.find('\n');
        std::string_view linea = resto.substr(0, fin);
        // The last line may lack a newline; then resto becomes empty and the loop ends after that
        // line.
        resto = fin == std::string_view::npos ? std::string_view() : resto.substr(fin + 1);

        size_t p = 0;
        auto saltarBlancos = [&] {
            while (p < linea.size() && (linea[p] == ' ' || linea[p] == '\t')) ++p;
        };
        saltarBlancos();
        constexpr std::string_view clave = "XDG_DESKTOP_DIR";
        if (linea.substr(p, clave.size()) != clave) continue;
        p += clave.size();
        saltarBlancos();
        if (p >= linea.size() || linea[p] != '=') continue;
        ++p;
        saltarBlancos();
        if (p >= linea.size() || linea[p] != '"') continue;
        ++p;
        bool relativo = false;
        if (linea.substr(p, 5) == "$HOME") {
            p += 5;
            relativo = true;
        } else if (p >= linea.size() || linea[p] != '/') {
            continue;
        }
        std::string valor;
        for (; p < linea.size() && linea[p] != '"'; ++p) {
            // A backslash makes the next character literal, so \" inside the value does not end
            // it; a backslash that is the line's last character is kept as is.
            if (linea[p] == '\\' && p + 1 < linea.size()) ++p;
            valor += linea[p];
        }
        if (relativo) {
            // Joined as g_build_filename joins: one "/" between the parts.
            size_t desde = valor.find_first_not_of('/');
            std::string resto = desde == std::string::npos ? std::string() : valor.substr(desde);
            std::string base = SinBarraFinal(home);
            // Example: with home "/home/u" and the value "$HOME/Escritorio", valor is
            // "/Escritorio" and resto is "Escritorio", giving "/home/u/Escritorio". A bare "$HOME"
            // gives "/home/u", and home "/" gives "/Escritorio".
            valor = resto.empty() ? base : (base == "/" ? "/" : base + "/") + resto;
        }
        hallado = SinBarraFinal(valor);
    }
    return hallado;
}

// Characters that make an Exec argument need quotes.
bool Reservado(char c) {
    return std::strchr(" \t\n\r\"'\\><~|&;$*?#()`", c) != nullptr;
}

[[noreturn]] void Fallo(const std::string& que, int e) {
    // The code comes from the errno value through NumeroError, and the message joins the caller's
    // text with the system's description of that value.
    throw ErrorEjecucion(Archivos::NumeroError(e), que + ": " + std::strerror(e));
}

}  // namespace

std::string AccesoDirecto::CarpetaEscritorio() {
    const std::string home = CarpetaPersonal();
    std::string config = Variable("XDG_CONFIG_HOME");
    // The base directory rules ignore a relative value.
    if (config.empty() || config.front() != '/') config = SinBarraFinal(home) + "/.config";
    std::string escritorio = EscritorioDeUserDirs(SinBarraFinal(config) + "/user-dirs.dirs", home);
    if (!escritorio.empty()) return escritorio;
    std::string base = SinBarraFinal(home);
    // Without a usable entry, home "/home/u" gives "/home/u/Desktop", and home "/" gives
    // "/Desktop" rather than "//Desktop".
    return (base == "/" ? "" : base) + "/Desktop";
}

std::string AccesoDirecto::EscaparValor(const std::string& valor) {
    std::string r;
    for (size_t i = 0; i < valor.size(); ++i) {
        char c = valor[i];
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            // Leading blanks would be taken as part of the "=" separator.
            case ' ': r += i == 0 ? "\\s" : " "; break;
            default: r += c;
        }
    }
    return r;
}

std::string AccesoDirecto::CitarExec(const std::string& argumento) {
    bool citar = argumento.empty();
    // An empty argument is always quoted, so it is written as two double quotes and is not lost.
    for (char c : argumento) citar = citar || Reservado(c);
    std::string exec;
    if (citar) exec += '"';
    for (char c : argumento) {
        // Inside quotes these four characters take a backslash. EscaparValor then doubles that
        // backslash, so a "$" in a quoted path is written as \\$ in the file.
        if (citar && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
        exec += c;
        if (c == '%') exec += '%';  // "%" alone would be a field code
    }
    if (citar) exec += '"';
    // Example: "/opt/mi prog/holdara" has a blank, so it is wrapped in double quotes; "50%" has no
    // reserved character, so it becomes 50%% without quotes.
    return EscaparValor(exec);
}

std::string AccesoDirecto::Contenido(const std::string& programa, const std::string& icono) {
    // Only Exec and Icon come from the caller; the other keys are fixed.
    return "[Desktop Entry]\n"
           "Version=1.0\n"
           "Type=Application\n"
           "Name=Holdara\n"
           "Exec=" + CitarExec(programa) + "\n"
           "Icon=" + EscaparValor(icono) + "\n"
           "Terminal=false\n";
}

std::string AccesoDirecto::Escribir(const std::string& carpeta, const std::string& contenido) {
    std::error_code ec;
    // create_directories reports no error for a folder that already exists, so an existing desktop
    // folder passes this check.
    std::filesystem::create_directories(carpeta, ec);
    if (ec) Fallo("No se pudo crear la carpeta " + carpeta, ec.value());
    const std::string destino = SinBarraFinal(carpeta) + "/" + NombreArchivo;
    // Hidden while it is written, so that the desktop never shows half a launcher.
    std::string temporal = SinBarraFinal(carpeta) + "/." + NombreArchivo + ".XXXXXX";
    // mkostemp replaces the six X characters in place inside temporal, so the buffer then names
    // the real file for unlink and rename. O_CLOEXEC closes the descriptor in any program this
    // process executes.
    int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
    if (fd < 0) Fallo("No se pudo escribir en " + carpeta, errno);
    // Every failure after the temporary file exists goes through here: it closes the descriptor if
    // it is still open, removes the temporary file and throws, so no hidden file stays behind.
    auto abandonar = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporal.c_str());
        Fallo("No se pudo escribir " + destino, e);
    };
    // A failed write may leave errno at 0; EIO is reported in that case.
    if (!Archivos::Escribir(fd, contenido)) abandonar(errno ? errno : EIO);
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) abandonar(errno);
    int cerrado = ::close(fd);
    // The descriptor is marked closed before the check, so abandonar does not close it a second
    // time.
    fd = -1;
    if (cerrado != 0) abandonar(errno);
    // rename replaces an existing Cronotas.desktop in one step within the same folder.
    if (::rename(temporal.c_str(), destino.c_str()) != 0) abandonar(errno);
    return destino;
}

bool AccesoDirecto::Crear(const Aplicacion& app) {
    const std::string carpetaPrograma = Utilidades::NormalizarRuta(app.CarpetaPrograma());
    // Declared outside the try so the message can name the folder; it stays empty when finding the
    // folder itself failed.
    std::string carpeta;
    try {
        carpeta = CarpetaEscritorio();
        // The program folder is joined directly to the executable and icon names, with no
        // separator added here.
        Escribir(carpeta, Contenido(carpetaPrograma + app.NombreEjecutable(), carpetaPrograma + NombreIcono));
        return true;
    } catch (const std::exception& e) {
        // The exception is turned into a log record, and its description is shown after the fixed
        // text.
        ErrorRegistro error = RegistroDeExcepcion(e);
        app.Ui().MsgBox("No se pudo crear el acceso directo en el escritorio (" + carpeta + ")." + "\r" +
                            error.Descripcion,
                        Estilo::SoloAceptar | Estilo::Exclamacion, "AVISO AL OPERADOR");
        return false;
    }
}

}  // namespace holdara
