/*
 * Appends a database entry to the program's list file, encoding each field in Windows-1252 and
 * quoting it where a reader would misread it. AgregarBase builds the whole line through Campo
 * before opening the file, so a bad field throws without touching the file. It then prepends CR LF
 * when FaltaFinDeLinea finds that the file's last byte is not a line end, and writes the line with
 * a single append.
 */
#include "access/ArchivoBases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "comun/ErrorRegistro.h"
#include "startup/Aplicacion.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

std::string Campo(const std::string& texto, const char* que) {
    std::string t = Utilidades::Recortar(texto);
    // A trimmed field holding a double quote, CR or LF, or a character Windows-1252 cannot
    // represent, is refused before any conversion.
    if (t.find_first_of("\"\r\n") != std::string::npos || !Cp1252::Representable(t))
        throw ErrorEjecucion(CodigoError::ArgumentoInvalido,
                             std::string("El campo ") + que +
                                 " contiene comillas, saltos de linea o caracteres que BASES.TXT no admite");
    std::string bytes = Cp1252::DesdeUtf8(t);
    // Quoted when a reader would cut it (a comma) or drop its start (a tab).
    bool citar = bytes.find(',') != std::string::npos || (!bytes.empty() && bytes.front() == '\t');
    return citar ? "\"" + bytes + "\"" : bytes;
}

// True when the file has content whose last byte is not a line end.
bool FaltaFinDeLinea(const std::string& ruta) {
    int fd = Archivos::AbrirLectura(ruta);
    if (fd < 0) return false;
    struct stat st;
    char ultimo = '\n';
    // An empty file, a failed stat or a failed read all leave ultimo at '\n', so no extra line end
    // is added.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &ultimo, 1, st.st_size - 1) != 1) ultimo = '\n';
    Archivos::Cerrar(fd);
    return ultimo != '\n' && ultimo != '\r';
}

}  // namespace

std::string RutaBases(const std::string& carpetaPrograma) {
    return Archivos::ResolverSinMayusculas(Utilidades::NormalizarRuta(carpetaPrograma) + NombreArchivoBases);
}

void AgregarBase(const Aplicacion& app, Utilidades& util, const std::string& nombre, const std::string& base,
                 const std::string& login, const std::string& clave, const std::string& servidor) {
    std::string linea = Campo(nombre, "nombre") + "," + Campo(base, "base de datos") + "," +
                        Campo(login, "usuario") + ",";
    linea += Campo(util.Encriptar(clave), "clave") + "," + Campo(servidor, "servidor") + "\r\n";

    const std::string ruta = RutaBases(app.CarpetaPrograma());
    int fd = Archivos::AbrirAnexar(ruta);
    if (fd < 0) {
        int e = errno;
        // A missing folder shows up as ENOENT here; it is reported with ENOTDIR's number, while
        // the message keeps the original description.
        throw ErrorEjecucion(Archivos::NumeroError(e == ENOENT ? ENOTDIR : e),
                             "No se puede escribir " + ruta + ": " + std::strerror(e));
    }
    if (FaltaFinDeLinea(ruta)) linea.insert(0, "\r\n");
    bool ok = Archivos::AnexarEntero(fd, linea);
    // errno is saved before Cerrar, which could change it.
    int e = errno;
    Archivos::Cerrar(fd);
    if (!ok) throw ErrorEjecucion(CodigoError::ErrorEntradaSalida, "No se puede escribir " + ruta + ": " + std::strerror(e));
}

}  // namespace holdara
