/*
 * Wraps POSIX calls for the program's file formats. AbrirRegular opens without blocking and
 * refuses anything but a regular file, and every read and append goes through it. LeerTodo and
 * Escribir loop over partial transfers and EINTR, and AnexarEntero adds a rollback of a partial
 * append. Reemplazar writes a temporary file and renames it over the target. ResolverSinMayusculas
 * finds a folder entry ignoring case, and NumeroError turns errno into VB run-time numbers.
 */
#include "util/Archivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Opens without blocking on a FIFO or a device (O_NONBLOCK), refuses anything
// but a regular file, then blocks again for the reads and writes.
int AbrirRegular(const std::string& ruta, int flags) {
    // An empty path fails like a missing file instead of reaching open.
    if (ruta.empty()) {
        errno = ENOENT;
        return -1;
    }
    int fd = ::open(ruta.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Every non-regular file, FIFOs and devices included, reports EISDIR, not only folders.
        errno = EISDIR;
        return -1;
    }
    int f = ::fcntl(fd, F_GETFL);
    // Blocking is restored so that later reads and writes wait normally; if F_GETFL fails, the
    // descriptor stays non-blocking.
    if (f >= 0) ::fcntl(fd, F_SETFL, f & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int Archivos::AbrirLectura(const std::string& ruta) { return AbrirRegular(ruta, O_RDONLY); }

std::optional<std::string> Archivos::LeerTodo(const std::string& ruta) {
    int fd = AbrirLectura(ruta);
    if (fd < 0) return std::nullopt;
    std::string datos;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // An interrupted read is retried; any other error closes the descriptor and gives
            // nothing, dropping what was already read.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        datos.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return datos;
}

int Archivos::AbrirAnexar(const std::string& ruta) { return AbrirRegular(ruta, O_WRONLY | O_APPEND | O_CREAT); }

bool Archivos::Escribir(int fd, std::string_view bytes) {
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write moves past the part written and writes the rest.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool Archivos::AnexarEntero(int fd, std::string_view bytes) {
    struct stat antes;
    if (fd < 0 || ::fstat(fd, &antes) != 0) return false;
    if (Escribir(fd, bytes)) return true;
    const int e = errno;
    struct stat despues;
    // Only our own piece: what another program appended meanwhile stays.
    if (::fstat(fd, &despues) == 0 && despues.st_size > antes.st_size &&
        despues.st_size - antes.st_size < static_cast<off_t>(bytes.size())) {
        // Truncates only when the file grew by less than the whole piece. For example, with 100
        // bytes before and 40 of 60 written, it goes back to 100; a growth of 60 or more is left
        // alone.
        int r = ::ftruncate(fd, antes.st_size);
        (void)r;  // a file that cannot even shrink keeps the piece
    }
    // The failure's errno is put back, since fstat and ftruncate may have changed it.
    errno = e;
    return false;
}

void Archivos::Cerrar(int& fd) {
    if (fd >= 0) ::close(fd);
    // Reset to -1 so that a second Cerrar on the same variable does nothing.
    fd = -1;
}

void Archivos::Reemplazar(const std::string& ruta, std::string_view bytes) {
    auto fallo = [&](int e) {
        throw ErrorEjecucion(NumeroError(e), "No se pudo escribir " + ruta + ": " + std::strerror(e));
    };
    if (ruta.empty()) fallo(ENOENT);
    struct stat st;
    const bool existe = ::stat(ruta.c_str(), &st) == 0;
    if (existe && S_ISDIR(st.st_mode)) fallo(EISDIR);
    // An existing non-regular target, such as a terminal or pipe, is written in place, since a
    // rename would replace it with a plain file.
    if (existe && !S_ISREG(st.st_mode)) {
        int fd = ::open(ruta.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) fallo(errno);
        const bool bien = Escribir(fd, bytes);
        const int e = errno;
        Cerrar(fd);
        if (!bien) fallo(e);
        return;
    }
    // The temporary name sits beside the target, so the rename stays on one file system. The
    // process id keeps two processes apart, and O_EXCL refuses a leftover file of that name.
    const std::string temporal = ruta + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existe ? (st.st_mode & 07777) : 0666);
    if (fd < 0) fallo(errno);
    auto abandonar = [&](int e) {
        Cerrar(fd);
        ::unlink(temporal.c_str());
        fallo(e);
    };
    // Set again because the mode given to open is reduced by the umask.
    if (existe) ::fchmod(fd, st.st_mode & 07777);
    // Syncing before the rename puts the new bytes on disk before the name switches; any failure
    // removes the temporary file and throws.
    if (!Escribir(fd, bytes) || ::fsync(fd) != 0) abandonar(errno ? errno : EIO);
    const int cerrado = ::close(fd);
    fd = -1;
    if (cerrado != 0) abandonar(errno);
    // rename replaces the old file in one step, so a reader sees either the old content or the
    // new.
    if (::rename(temporal.c_str(), ruta.c_str()) != 0) abandonar(errno);
}

std::string Archivos::ResolverSinMayusculas(const std::string& ruta) {
    struct stat st;
    // An existing path, or an empty one, is returned without listing any folder.
    if (ruta.empty() || ::stat(ruta.c_str(), &st) == 0) return ruta;
    size_t barra = ruta.find_last_of('/');
    // A path with no slash is looked up in the current folder; for "/x" the folder is "/" itself.
    std::string carpeta = barra == std::string::npos ? "." : ruta.substr(0, barra == 0 ? 1 : barra);
    std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
    if (nombre.empty()) return ruta;
    DIR* d = ::opendir(carpeta.c_str());
    if (!d) return ruta;
    std::vector<std::string> candidatos;
    while (dirent* e = ::readdir(d))
        if (Utilidades::IgualesSinMayusculas(e->d_name, nombre)) candidatos.emplace_back(e->d_name);
    ::closedir(d);
    if (candidatos.empty()) return ruta;
    // Sorting makes the choice stable when several entries differ only in case: "Datos.ini" sorts
    // before "datos.ini".
    std::sort(candidatos.begin(), candidatos.end());
    return ruta.substr(0, barra == std::string::npos ? 0 : barra + 1) + candidatos.front();
}

int Archivos::NumeroError(int e) {
    switch (e) {
        case ENOENT: return CodigoError::ArchivoNoEncontrado;
        case ENOTDIR: return CodigoError::RutaNoEncontrada;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return CodigoError::PermisoDenegado;
        default: return CodigoError::ErrorEntradaSalida;
    }
}

bool ExisteArchivo(std::string Archivo) {
    // Every double quote is removed, not only the outer ones.
    Archivo.erase(std::remove(Archivo.begin(), Archivo.end(), '"'), Archivo.end());
    int fd = Archivos::AbrirLectura(Archivo);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace holdara
