// The INI reader (KX210mv.INI and the program's holdara.ini) on any file: no
// crash, hang or sanitizer report, and the Windows rules hold whatever the
// bytes: the file read by path gives what its text gives, section and key
// names match ignoring letter case, CR LF, LF and CR end lines alike, a value
// never holds a line end, and Windows-1252 bytes come out as valid UTF-8. The
// settings read from the same file keep their shapes (a folder ends in "/",
// list items are trimmed and not empty).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ApoyoFuzz.h"
#include "startup/Ajustes.h"
#include "util/ArchivoIni.h"
#include "util/Utilidades.h"

using holdara::ArchivoIni;
using namespace holdara::fuzz;

namespace {

std::string CambiarCaso(std::string s) {
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isupper(u)) c = static_cast<char>(std::tolower(u));
        else if (std::islower(u)) c = static_cast<char>(std::toupper(u));
    }
    return s;
}

std::string SoloLf(std::string_view s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            r += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The first section name and the first key after it, as a reader would find them.
void Nombres(std::string_view texto, std::string& seccion, std::string& clave) {
    size_t a = texto.find('[');
    if (a == std::string_view::npos) return;
    size_t b = texto.find(']', a);
    if (b == std::string_view::npos) return;
    seccion = std::string(texto.substr(a + 1, b - a - 1));
    size_t linea = texto.find_first_of("\r\n", b);
    if (linea == std::string_view::npos) return;
    size_t igual = texto.find('=', linea);
    if (igual == std::string_view::npos) return;
    size_t inicio = texto.find_last_of("\r\n", igual);
    clave = std::string(texto.substr(inicio + 1, igual - inicio - 1));
}

void Consultar(const ArchivoIni& ini, const std::string& ruta, const std::string& texto, bool utf8,
               const std::string& seccion, const std::string& clave) {
    std::optional<std::string> v = ini.Buscar(ruta, seccion, clave);
    if (v != ArchivoIni::BuscarEnTexto(texto, seccion, clave)) Fallo("file and text disagree");
    if (v != ArchivoIni::BuscarEnTexto(texto, CambiarCaso(seccion), CambiarCaso(clave))) Fallo("letter case counts");
    if (v != ArchivoIni::BuscarEnTexto(SoloLf(texto), seccion, clave)) Fallo("line ends count");
    if (v && v->find_first_of("\r\n") != std::string::npos) Fallo("a value holds a line end");
    if (v && utf8 && !Utf8Valido(*v)) Fallo("invalid UTF-8 out of Windows-1252 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    static ArchivoEnMemoria archivo;
    const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);
    const std::string ruta = archivo.Escribir(bytes);
    const std::string texto = ArchivoIni::DecodificarArchivo(bytes);
    const bool conMarca = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (!conMarca && !Utf8Valido(texto)) Fallo("Windows-1252 bytes did not give UTF-8");

    ArchivoIni ini("/tmp/");
    std::string seccion = "Holdara", clave = "CarpetaDatos";
    Consultar(ini, ruta, texto, !conMarca, seccion, clave);
    Consultar(ini, ruta, texto, !conMarca, "MAQUINA|USUARIOBaseDeDatos", "Servidor");
    Nombres(texto, seccion, clave);
    Consultar(ini, ruta, texto, !conMarca, seccion, clave);

    holdara::Ajustes ajustes("/opt/holdara", ruta);
    if (ajustes.CarpetaDatos().empty() || ajustes.CarpetaDatos().back() != '/') Fallo("data folder without /");
    if (ajustes.ArchivoClave().empty()) Fallo("no key file");
    for (const auto& nombre : holdara::Ajustes::Nombres()) (void)ajustes.Valor(nombre);
    for (const auto& programa : ajustes.ProgramasExentosDeposito())
        if (programa.empty() || programa != holdara::Utilidades::Recortar(programa)) Fallo("list item not trimmed");
    return 0;
}
