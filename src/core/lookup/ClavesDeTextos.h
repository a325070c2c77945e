#pragma once
// Sort keys of some texts, one per text, all in one buffer. Compared byte by
// byte as unsigned bytes, a key that begins a longer one before it, they order
// their texts as the order that made them does; equal keys mean texts that
// order holds equal. A million of them are a few tens of megabytes, taken
// afresh for every sort: the buffer is not cleared before it is written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace holdara {

class ClavesDeTextos {
public:
    // Room for `claves` keys of about `bytes` bytes in all.
    void Reservar(size_t claves, size_t bytes);
    // Room for `bytes` more bytes after the keys so far: where to write the next key.
    unsigned char* Espacio(size_t bytes);
    // The next key ends at `fin` (inside the room Espacio gave).
    void Cerrar(const unsigned char* fin);
    // Appends a whole key.
    void Agregar(std::string_view clave);

    size_t Cuantas() const { return fin_.size(); }
    std::string_view Clave(size_t i) const {
        const size_t desde = i == 0 ? 0 : fin_[i - 1];
        return {bytes_.get() + desde, fin_[i] - desde};
    }
    int Comparar(size_t a, size_t b) const { return Clave(a).compare(Clave(b)); }

private:
    std::unique_ptr<char[]> bytes_;
    size_t capacidad_ = 0, largo_ = 0;
    std::vector<uint32_t> fin_;  // where each key ends; the next one begins there
};

}  // namespace holdara
