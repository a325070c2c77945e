/*
 * Lookup definitions are stored as fixed-length records of four fields in Windows-1252, each
 * space-padded to its width, ending in CR LF. Leer splits a file into whole records and decodes
 * each one. Anexar writes one record at the last whole-record boundary. AnexarTodas appends to an
 * existing file, or builds a missing one in a temporary file and links it into place.
 * DefinicionesEstandar is a fixed list of built-in definitions.
 */
#include "lookup/DefinicionConsulta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "comun/ErrorRegistro.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Cut after conversion, so the limit counts bytes on disk. Shorter fields are padded with spaces
// to exactly largo.
void AgregarCampo(std::string& registro, std::string_view texto, size_t largo) {
    std::string bytes = Cp1252::DesdeUtf8(texto);
    if (bytes.size() > largo) bytes.resize(largo);
    bytes.resize(largo, ' ');
    registro += bytes;
}

}  // namespace

std::string DefinicionConsulta::Codificar() const {
    std::string r;
    r.reserve(LargoRegistro);
    AgregarCampo(r, Titulo, LargoTitulo);
    AgregarCampo(r, Tabla, LargoTabla);
    AgregarCampo(r, Columnas, LargoColumnas);
    AgregarCampo(r, Filtro, LargoFiltro);
    r += "\r\n";
    return r;
}

// Fields are taken at fixed offsets with padding kept; Limpiar strips it. Leer passes only whole
// records.
DefinicionConsulta DefinicionConsulta::Decodificar(std::string_view registro) {
    DefinicionConsulta d;
    size_t p = 0;
    auto campo = [&](size_t largo) {
        std::string r = Cp1252::AUtf8(registro.substr(p, largo));
        p += largo;
        return r;
    };
    d.Titulo = campo(LargoTitulo);
    d.Tabla = campo(LargoTabla);
    d.Columnas = campo(LargoColumnas);
    d.Filtro = campo(LargoFiltro);
    return d;
}

std::string DefinicionConsulta::Limpiar(std::string_view campo) {
    // Removes U+0000 and U+00FF characters, then trims the result.
    return Utilidades::Recortar(Utilidades::QuitarCaracteres(campo, std::u32string_view(U"\0\u00FF", 2)));
}

std::vector<DefinicionConsulta> ArchivoConsultas::Leer(const std::string& ruta) {
    std::vector<DefinicionConsulta> r;
    auto datos = Archivos::LeerTodo(ruta);
    if (!datos) return r;
    std::string_view todo(*datos);
    // A trailing partial record is ignored: a file of 2 records plus 10 bytes gives 2 definitions.
    for (size_t p = 0; p + DefinicionConsulta::LargoRegistro <= todo.size(); p += DefinicionConsulta::LargoRegistro)
        r.push_back(DefinicionConsulta::Decodificar(todo.substr(p, DefinicionConsulta::LargoRegistro)));
    return r;
}

void ArchivoConsultas::Anexar(const std::string& ruta, const DefinicionConsulta& definicion) {
    // With O_NONBLOCK the open does not wait on a special file, which the next check then refuses.
    int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat st {};
    // Anything but a regular file, such as a directory, is reported with EISDIR.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        int e = errno;
        throw ErrorEjecucion(Archivos::NumeroError(e), "No se pudo abrir " + ruta + ": " + std::strerror(e));
    }
    const std::string bytes = definicion.Codificar();
    // The size is rounded down to whole records. With 2 records plus 10 stray bytes, the new
    // record is written at 2 records' length over the stray tail.
    const off_t posicion =
        static_cast<off_t>(st.st_size / DefinicionConsulta::LargoRegistro * DefinicionConsulta::LargoRegistro);
    size_t escrito = 0;
    while (escrito < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + escrito, bytes.size() - escrito, posicion + static_cast<off_t>(escrito));
        // Interrupted writes are retried. A zero-byte write counts as a failure so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = errno;
            ::close(fd);
            throw ErrorEjecucion(Archivos::NumeroError(e), "No se pudo escribir " + ruta + ": " + std::strerror(e));
        }
        escrito += static_cast<size_t>(n);
    }
    ::close(fd);
}

void ArchivoConsultas::AnexarTodas(const std::string& ruta, const std::vector<DefinicionConsulta>& definiciones) {
    struct stat st;
    // An existing file is appended to record by record; only a missing one is built whole.
    if (::stat(ruta.c_str(), &st) == 0) {
        for (const auto& d : definiciones) Anexar(ruta, d);
        return;
    }
    std::string bytes;
    for (const auto& d : definiciones) bytes += d.Codificar();
    // The temporary file sits beside the target, so link and rename stay within one file system.
    std::string temporal = ruta + ".XXXXXX";
    int fd = ::mkstemp(temporal.data());
    auto fallo = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporal.c_str());
        return ErrorEjecucion(Archivos::NumeroError(e), "No se pudo escribir " + ruta + ": " + std::strerror(e));
    };
    if (fd < 0) {
        int e = errno;
        throw ErrorEjecucion(Archivos::NumeroError(e), "No se pudo escribir " + ruta + ": " + std::strerror(e));
    }
    // fsync runs before linking, so the name never points at a file without its data.
    if (!Archivos::Escribir(fd, bytes) || ::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) throw fallo(errno);
    ::close(fd);
    fd = -1;
    // link() never replaces: a file another program made meanwhile wins.
    if (::link(temporal.c_str(), ruta.c_str()) != 0 && errno != EEXIST) {
        // Only file systems without hard links fall back to rename, which can replace a file made
        // meanwhile. On EEXIST the existing file is kept and the temporary removed.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) throw fallo(errno);
        if (::rename(temporal.c_str(), ruta.c_str()) != 0) throw fallo(errno);  // a file system without links
    }
    ::unlink(temporal.c_str());
}

// Built once on first call. Every built-in definition has an empty filter.
const std::vector<DefinicionConsulta>& DefinicionesEstandar() {
    static const std::vector<DefinicionConsulta> kDefiniciones = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", ""},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", ""},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", ""},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", ""},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", ""},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", ""},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|", ""},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|", ""},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|", ""},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|", ""},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|", ""},
    };
    return kDefiniciones;
}

}  // namespace holdara
