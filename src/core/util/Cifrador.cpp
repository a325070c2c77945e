/*
 * Encrypts and decrypts text with a per-installation secret key kept as 64 hex digits in a file.
 * Cifrar loads the key through Cargar, creating it with Crear when the file is missing. It seals
 * the text under a random nonce and returns the prefix plus base64url of nonce and box. Descifrar
 * checks the prefix and the base64 before loading the key, and never creates one. The loaded key
 * stays in clave_, marked by cargada_, and is wiped in the destructor; buffers that held key text
 * are wiped as well.
 */
#include "util/Cifrador.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "util/Archivos.h"

namespace holdara {

static_assert(crypto_secretbox_KEYBYTES == 32);

namespace {

void IniciarSodium() {
    // Through the static, sodium_init runs once per process; its result is still checked on every
    // call.
    static const int r = sodium_init();
    if (r < 0) throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "No se pudo iniciar la biblioteca de cifrado");
}

int NumeroDeErrno(int e) {
    switch (e) {
        case EACCES: case EPERM: case EROFS: return CodigoError::PermisoDenegado;
        case ENOENT: case ENOTDIR: return CodigoError::RutaNoEncontrada;
        default: return CodigoError::ErrorEntradaSalida;
    }
}

[[noreturn]] void FalloClave(const std::string& archivo, const char* que, int e) {
    throw ErrorEjecucion(NumeroDeErrno(e),
                         std::string("No se pudo ") + que + " el archivo de clave " + archivo + ": " + std::strerror(e));
}

bool EscribirTodo(int fd, const char* datos, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, datos, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        datos += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

Cifrador::Cifrador(std::string archivoClave) : archivo_(std::move(archivoClave)) {}

Cifrador::~Cifrador() { sodium_memzero(clave_.data(), clave_.size()); }

Cifrador::Estado Cifrador::Cargar() {
    // Once loaded, the key is not read from the file again.
    if (cargada_) return Estado::Cargada;
    IniciarSodium();
    int fd = Archivos::AbrirLectura(archivo_);
    // Only a missing file counts as NoExiste, which lets Cifrar create one; any other open failure
    // is Ilegible.
    if (fd < 0) return errno == ENOENT ? Estado::NoExiste : Estado::Ilegible;
    char buf[256];
    ssize_t n;
    // One read of up to 256 bytes, retried only when interrupted.
    do n = ::read(fd, buf, sizeof buf); while (n < 0 && errno == EINTR);
    ::close(fd);
    struct Borrar {
        char* b;
        ~Borrar() { sodium_memzero(b, 256); }
    } borrar{buf};
    if (n <= 0) return Estado::Ilegible;
    // 64 hexadecimal digits, blanks and line ends around them allowed.
    std::string_view texto(buf, static_cast<size_t>(n));
    size_t ini = texto.find_first_not_of(" \t\r\n");
    size_t fin = texto.find_last_not_of(" \t\r\n");
    if (ini == std::string_view::npos) return Estado::Ilegible;
    texto = texto.substr(ini, fin - ini + 1);
    size_t largo = 0;
    const char* final = nullptr;
    // Exactly 64 digits must decode to exactly 32 bytes. Anything else, such as 63 digits or a
    // stray letter, wipes whatever was partly decoded into the key.
    if (texto.size() != 64 ||
        sodium_hex2bin(clave_.data(), clave_.size(), texto.data(), texto.size(), nullptr, &largo, &final) != 0 ||
        largo != clave_.size()) {
        sodium_memzero(clave_.data(), clave_.size());
        return Estado::Ilegible;
    }
    cargada_ = true;
    return Estado::Cargada;
}

void Cifrador::Crear() {
    std::array<unsigned char, 32> nueva;
    // The key comes from libsodium's random generator; the binary and hex copies are wiped as soon
    // as the file text is built.
    crypto_secretbox_keygen(nueva.data());
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, nueva.data(), nueva.size());
    std::string contenido = std::string(hex, 64) + "\n";
    sodium_memzero(hex, sizeof hex);
    sodium_memzero(nueva.data(), nueva.size());
    struct Borrar {
        std::string& s;
        ~Borrar() { sodium_memzero(s.data(), s.size()); }
    } borrar{contenido};

    // Written whole under a temporary name, then linked into place: another
    // process starting at the same moment either wins (and we read its key)
    // or finds ours complete. An existing key is never overwritten.
    std::string temporal = archivo_ + ".XXXXXX";
    // mkstemp replaces the six X with a unique suffix and creates the file exclusively.
    int fd = ::mkstemp(temporal.data());  // mode 0600
    if (fd < 0) FalloClave(archivo_, "crear", errno);
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && EscribirTodo(fd, contenido.data(), contenido.size()) &&
              ::fsync(fd) == 0;
    int e = errno;
    ::close(fd);
    // link fails with EEXIST when another process made the key first. That counts as success, and
    // the following Cargar reads the other process's key.
    if (ok && ::link(temporal.c_str(), archivo_.c_str()) != 0) {
        e = errno;
        ok = e == EEXIST;
        if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP) {
            // File systems without hard links: an exclusive create instead.
            int fd2 = ::open(archivo_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd2 < 0) {
                e = errno;
                ok = e == EEXIST;
            } else {
                ok = EscribirTodo(fd2, contenido.data(), contenido.size()) && ::fsync(fd2) == 0;
                e = errno;
                ::close(fd2);
                // A key file left half written here is removed, so a later attempt can create it
                // again.
                if (!ok) ::unlink(archivo_.c_str());
            }
        }
    }
    ::unlink(temporal.c_str());
    // By this point the temporary file is removed on every path, and a failure is thrown with the
    // errno of the step that failed.
    if (!ok) FalloClave(archivo_, "crear", e);
}

std::string Cifrador::Cifrar(std::string_view texto) {
    Estado estado = Cargar();
    // A missing key is created and read back once; if the file still cannot be loaded, the call
    // throws.
    if (estado == Estado::NoExiste) {
        Crear();
        estado = Cargar();
    }
    if (estado != Estado::Cargada)
        throw ErrorEjecucion(CodigoError::PermisoDenegado,
                             "El archivo de clave " + archivo_ + " no se puede leer o no contiene una clave valida");

    // The buffer holds the nonce, then MAC and cipher text; 5 bytes of text give 24 + 16 + 5 = 45
    // bytes.
    std::vector<unsigned char> caja(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + texto.size());
    unsigned char* nonce = caja.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(caja.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), nonce, clave_.data());

    const int variante = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length counts a terminating zero, so the string is cut at strlen afterwards; 45
    // bytes give 60 characters.
    std::string b64(sodium_base64_ENCODED_LEN(caja.size(), variante), '\0');
    sodium_bin2base64(b64.data(), b64.size(), caja.data(), caja.size(), variante);
    b64.resize(std::strlen(b64.c_str()));
    return std::string(Prefijo) + b64;
}

std::optional<std::string> Cifrador::Descifrar(std::string_view cifrado) {
    if (!PareceCifrado(cifrado)) return std::nullopt;
    std::string_view b64 = cifrado.substr(Prefijo.size());
    // Three bytes for every four characters, plus one, is room enough for unpadded input; 60
    // characters give room for 46 bytes.
    std::vector<unsigned char> caja(b64.size() * 3 / 4 + 1);
    size_t largo = 0;
    const char* final = nullptr;
    IniciarSodium();
    // Decoding must reach the very end of the text; stopping early at an invalid character gives
    // nothing.
    if (sodium_base642bin(caja.data(), caja.size(), b64.data(), b64.size(), nullptr, &largo, &final,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        final != b64.data() + b64.size())
        return std::nullopt;
    // Anything shorter than nonce plus MAC cannot be a box, so the key is not even loaded.
    if (largo < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    if (Cargar() != Estado::Cargada) return std::nullopt;
    std::string plano(largo - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // A different key or any altered byte fails the MAC check, and the result is nothing, never
    // partial text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plano.data()),
                                   caja.data() + crypto_secretbox_NONCEBYTES, largo - crypto_secretbox_NONCEBYTES,
                                   caja.data(), clave_.data()) != 0)
        return std::nullopt;
    return plano;
}

}  // namespace holdara
