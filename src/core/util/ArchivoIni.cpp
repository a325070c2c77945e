/*
 * Reads one key from an INI file. The name is made local, joined to the program folder when
 * relative and resolved ignoring case. The bytes are decoded, then the text is scanned line by
 * line. ClavesDeSeccion does the scan and collects every key of the wanted section, and
 * BuscarEnTexto picks the first key that matches ignoring case. Buscar and LeerValor add the file
 * read and the default.
 */
#include "util/ArchivoIni.h"

#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Trims spaces and tabs only; text that is all blanks gives an empty view.
std::string_view SinBlancos(std::string_view t) {
    size_t ini = t.find_first_not_of(" \t");
    if (ini == std::string_view::npos) return {};
    size_t fin = t.find_last_not_of(" \t");
    return t.substr(ini, fin - ini + 1);
}

}  // namespace

// The folder is made local and normalized once here; RutaArchivo puts it in front of every
// relative name.
ArchivoIni::ArchivoIni(std::string carpetaPrograma)
    : carpeta_(Utilidades::NormalizarRuta(Utilidades::RutaLocal(carpetaPrograma))) {}

std::string ArchivoIni::RutaArchivo(const std::string& archivo) const {
    std::string ruta = Utilidades::RutaLocal(archivo);
    // An empty name stays empty and is not joined to the folder.
    if (ruta.empty()) return ruta;
    if (ruta.front() != '/') ruta = carpeta_ + ruta;
    return Archivos::ResolverSinMayusculas(ruta);
}

std::string ArchivoIni::DecodificarArchivo(std::string_view bytes) {
    // A byte-order mark is dropped and the rest taken as UTF-8 unchanged; any other file is
    // converted from Windows-1252.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    return Cp1252::AUtf8(bytes);
}

std::vector<std::pair<std::string, std::string>> ArchivoIni::ClavesDeSeccion(std::string_view texto,
                                                                            std::string_view seccion) {
    std::vector<std::pair<std::string, std::string>> r;
    seccion = SinBlancos(seccion);
    // A blank section name matches no header, so it has no keys.
    if (seccion.empty()) return r;
    bool enSeccion = false;
    size_t pos = 0;
    while (pos < texto.size()) {
        size_t fin = texto.find_first_of("\r\n", pos);
        if (fin == std::string_view::npos) fin = texto.size();
        std::string_view linea = SinBlancos(texto.substr(pos, fin - pos));
        // Steps past the single ending character; a CR LF pair leaves an empty line next, which is
        // then passed over as blank.
        pos = fin + 1;
        if (linea.empty() || linea.front() == ';' || linea.front() == '#') continue;
        if (linea.front() == '[') {
            size_t cierre = linea.find(']');
            // A broken header still ends the section before it.
            enSeccion = cierre != std::string_view::npos &&
                        Utilidades::IgualesSinMayusculas(SinBlancos(linea.substr(1, cierre - 1)), seccion);
            continue;
        }
        if (!enSeccion) continue;
        size_t igual = linea.find('=');
        if (igual == std::string_view::npos) continue;
        std::string_view valor = SinBlancos(linea.substr(igual + 1));
        // Only a matching pair is removed: "abc" gives abc, while "abc' stays as written.
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
            valor = valor.substr(1, valor.size() - 2);
        // Keys are kept in file order, repeats included; a section header that appears twice adds
        // the keys under both.
        r.emplace_back(std::string(SinBlancos(linea.substr(0, igual))), std::string(valor));
    }
    return r;
}

std::optional<std::string> ArchivoIni::BuscarEnTexto(std::string_view texto, std::string_view seccion,
                                                     std::string_view clave) {
    clave = SinBlancos(clave);
    // A blank key finds nothing, even when a line has nothing before its "=".
    if (clave.empty()) return std::nullopt;
    for (auto& [k, v] : ClavesDeSeccion(texto, seccion))
        if (Utilidades::IgualesSinMayusculas(k, clave)) return std::move(v);
    return std::nullopt;
}

std::optional<std::string> ArchivoIni::Buscar(const std::string& archivo, const std::string& seccion,
                                              const std::string& clave) const {
    auto bytes = Archivos::LeerTodo(RutaArchivo(archivo));
    // A missing or unreadable file gives nothing, just as a missing key does.
    if (!bytes) return std::nullopt;
    return BuscarEnTexto(DecodificarArchivo(*bytes), seccion, clave);
}

std::string ArchivoIni::LeerValor(const std::string& archivo, const std::string& seccion, const std::string& clave,
                                  const std::string& porDefecto) const {
    return Buscar(archivo, seccion, clave).value_or(porDefecto);
}

}  // namespace holdara
