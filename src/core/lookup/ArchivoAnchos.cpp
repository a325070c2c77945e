/*
 * Reads and writes a file of (table, widths) pairs, one line per pair as two comma-separated
 * fields, stored in Windows-1252 and held as UTF-8 in memory. Leer treats an absent or unreadable
 * file as empty. LeerParaGrabar throws when the file exists but cannot be opened, so a save does
 * not overwrite widths it failed to read. Grabar writes every line to the auxiliary file, flushes
 * it to disk and renames it over the target.
 */
#include "lookup/ArchivoAnchos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "comun/ErrorRegistro.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// One field from `pos`: a quoted text up to its closing quote, or the text up
// to the next comma, trimmed; `pos` ends after the comma that follows it.
std::string Campo(std::string_view linea, size_t& pos) {
    while (pos < linea.size() && (linea[pos] == ' ' || linea[pos] == '\t')) ++pos;
    std::string r;
    // A quoted field ends at the next quote. Text after it up to the comma is dropped, and an
    // unclosed quote takes the rest of the line.
    if (pos < linea.size() && linea[pos] == '"') {
        size_t fin = linea.find('"', pos + 1);
        if (fin == std::string_view::npos) fin = linea.size();
        r = std::string(linea.substr(pos + 1, fin - pos - 1));
        pos = fin < linea.size() ? fin + 1 : fin;
        size_t coma = linea.find(',', pos);
        pos = coma == std::string_view::npos ? linea.size() : coma + 1;
        return r;
    }
    size_t coma = linea.find(',', pos);
    if (coma == std::string_view::npos) coma = linea.size();
    // For `"Clientes", 10;20` the first call returns Clientes and this branch then returns
    // "10;20".
    r = Utilidades::Recortar(linea.substr(pos, coma - pos));
    pos = coma < linea.size() ? coma + 1 : coma;
    return r;
}

}  // namespace

// Fields past the second are ignored, and missing ones stay empty.
LineaAnchos ArchivoAnchos::LeerLinea(std::string_view linea) {
    size_t pos = 0;
    LineaAnchos l;
    l.Tabla = Campo(linea, pos);
    l.Anchos = Campo(linea, pos);
    return l;
}

std::vector<LineaAnchos> ArchivoAnchos::Leer(const std::string& ruta) {
    std::vector<LineaAnchos> r;
    auto datos = Archivos::LeerTodo(Archivos::ResolverSinMayusculas(ruta));
    // A file that cannot be read gives the same empty list as an absent one.
    if (!datos) return r;
    const std::string texto = Cp1252::AUtf8(*datos);
    std::string_view todo(texto);
    while (!todo.empty()) {
        size_t fin = todo.find('\n');
        std::string_view linea = todo.substr(0, fin);
        // Without a newline the remaining text is the last line.
        todo.remove_prefix(fin == std::string_view::npos ? todo.size() : fin + 1);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        if (linea.empty()) continue;
        r.push_back(LeerLinea(linea));
    }
    return r;
}

std::vector<LineaAnchos> ArchivoAnchos::LeerParaGrabar(const std::string& ruta) {
    const std::string real = Archivos::ResolverSinMayusculas(ruta);
    struct stat st;
    // Only a missing file counts as "no widths yet". Any other lstat failure still tries to open
    // the file.
    if (::lstat(real.c_str(), &st) != 0 && errno == ENOENT) return {};
    int fd = Archivos::AbrirLectura(real);
    if (fd < 0) {
        int e = errno;
        throw ErrorEjecucion(Archivos::NumeroError(e), "No se puede leer " + real + ": " + std::strerror(e));
    }
    Archivos::Cerrar(fd);
    return Leer(real);
}

void ArchivoAnchos::Grabar(const std::string& carpeta, const std::vector<LineaAnchos>& lineas) {
    const std::string carpetaFinal = Utilidades::NormalizarRuta(carpeta);
    const std::string auxiliar = carpetaFinal + NombreAuxiliar;
    const std::string destino = Archivos::ResolverSinMayusculas(carpetaFinal + Nombre);
    std::string bytes;
    // Each field is quoted and each line ends in CRLF, the layout LeerLinea reads back.
    for (const auto& l : lineas) bytes += Cp1252::DesdeUtf8("\"" + l.Tabla + "\",\"" + l.Anchos + "\"") + "\r\n";
    auto fallo = [](const std::string& que, const std::string& ruta, int e) {
        return ErrorEjecucion(Archivos::NumeroError(e), que + ruta + ": " + std::strerror(e));
    };
    // O_TRUNC discards a leftover auxiliary file, and O_NOFOLLOW refuses one that is a symbolic
    // link.
    int fd = ::open(auxiliar.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw fallo("No se pudo escribir ", auxiliar, errno);
    // Written and on disk before it takes the old file's place: a full disk
    // or a crash leaves the old widths whole.
    if (!Archivos::Escribir(fd, bytes) || ::fsync(fd) != 0) {
        // errno is saved before close and unlink can change it.
        int e = errno;
        ::close(fd);
        ::unlink(auxiliar.c_str());
        throw fallo("No se pudo escribir ", auxiliar, e);
    }
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(auxiliar.c_str());
        throw fallo("No se pudo escribir ", auxiliar, e);
    }
    // rename swaps the finished file in one step, and on failure the auxiliary file is removed.
    if (std::rename(auxiliar.c_str(), destino.c_str()) != 0) {
        int e = errno;
        ::unlink(auxiliar.c_str());
        throw fallo("No se pudo reemplazar ", destino, e);
    }
}

std::string ArchivoAnchos::TextoAncho(double ancho, char separador) {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same double, so 12.5 with ','
    // becomes "12,5".
    auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, ancho);
    std::string r = ec == std::errc() ? std::string(buf, fin) : std::to_string(ancho);
    for (char& c : r)
        if (c == '.') c = separador;
    return r;
}

}  // namespace holdara
