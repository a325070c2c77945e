#pragma once
// What the file-reader fuzz targets share: the input as a file the readers can
// open by path, the input cut into fields, and a UTF-8 check for what the
// readers hand to the rest of the program.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace holdara::fuzz {

// One in-memory file, rewritten with every input and opened by its path.
class ArchivoEnMemoria {
public:
    ArchivoEnMemoria() : fd_(::memfd_create("holdara-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
    }
    ~ArchivoEnMemoria() { ::close(fd_); }
    ArchivoEnMemoria(const ArchivoEnMemoria&) = delete;
    ArchivoEnMemoria& operator=(const ArchivoEnMemoria&) = delete;

    // Replaces the content and returns a path that opens it.
    std::string Escribir(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        size_t hecho = 0;
        while (hecho < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + hecho, bytes.size() - hecho, static_cast<off_t>(hecho));
            if (n <= 0) std::abort();
            hecho += static_cast<size_t>(n);
        }
        return "/proc/self/fd/" + std::to_string(fd_);
    }

private:
    int fd_;
};

// A folder of its own for a target's files, ending in "/"; in memory when
// the machine has /dev/shm, so that the disk does not set the pace.
inline std::string CarpetaTemporal(const char* nombre) {
    for (const char* base : {"/dev/shm/", "/tmp/"}) {
        std::string plantilla = std::string(base) + "holdara-fuzz-" + nombre + "-XXXXXX";
        if (::mkdtemp(plantilla.data())) return plantilla + "/";
    }
    std::abort();
}

// The input cut at every byte `separador` (the last field takes the rest).
inline std::vector<std::string> Campos(std::string_view datos, char separador, size_t cuantos) {
    std::vector<std::string> r;
    while (r.size() + 1 < cuantos) {
        size_t p = datos.find(separador);
        if (p == std::string_view::npos) break;
        r.emplace_back(datos.substr(0, p));
        datos.remove_prefix(p + 1);
    }
    r.emplace_back(datos);
    r.resize(cuantos);
    return r;
}

inline bool Utf8Valido(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Aborts with a note on standard error, so the finding names the property.
[[noreturn]] inline void Fallo(const char* propiedad) {
    std::fprintf(stderr, "property broken: %s\n", propiedad);
    std::abort();
}

}  // namespace holdara::fuzz
