#include "lookup/ArchivoAnchos.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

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
    r = Utilidades::Recortar(linea.substr(pos, coma - pos));
    pos = coma < linea.size() ? coma + 1 : coma;
    return r;
}

}  // namespace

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
    if (!datos) return r;
    const std::string texto = Cp1252::AUtf8(*datos);
    std::string_view todo(texto);
    while (!todo.empty()) {
        size_t fin = todo.find('\n');
        std::string_view linea = todo.substr(0, fin);
        todo.remove_prefix(fin == std::string_view::npos ? todo.size() : fin + 1);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        if (linea.empty()) continue;
        r.push_back(LeerLinea(linea));
    }
    return r;
}

void ArchivoAnchos::Grabar(const std::string& carpeta, const std::vector<LineaAnchos>& lineas) {
    const std::string carpetaFinal = Utilidades::NormalizarRuta(carpeta);
    const std::string auxiliar = carpetaFinal + NombreAuxiliar;
    const std::string destino = Archivos::ResolverSinMayusculas(carpetaFinal + Nombre);
    std::string bytes;
    for (const auto& l : lineas) bytes += Cp1252::DesdeUtf8("\"" + l.Tabla + "\",\"" + l.Anchos + "\"") + "\r\n";
    std::FILE* f = std::fopen(auxiliar.c_str(), "wb");
    if (!f) throw ErrorEjecucion(Archivos::NumeroError(errno), "No se pudo escribir " + auxiliar);
    bool bien = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    bien = std::fclose(f) == 0 && bien;
    if (!bien) {
        ::unlink(auxiliar.c_str());
        throw ErrorEjecucion(CodigoError::ErrorEntradaSalida, "No se pudo escribir " + auxiliar);
    }
    if (std::rename(auxiliar.c_str(), destino.c_str()) != 0)
        throw ErrorEjecucion(Archivos::NumeroError(errno), "No se pudo reemplazar " + destino);
}

std::string ArchivoAnchos::TextoAncho(double ancho, char separador) {
    char buf[64];
    auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, ancho);
    std::string r = ec == std::errc() ? std::string(buf, fin) : std::to_string(ancho);
    for (char& c : r)
        if (c == '.') c = separador;
    return r;
}

}  // namespace holdara
