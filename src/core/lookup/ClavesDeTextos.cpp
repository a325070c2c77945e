/*
 * Keys are appended into one growing buffer: Espacio gives room at the end, the caller writes a
 * key there, and Cerrar records where it ended. Each Espacio must be followed by its Cerrar before
 * the next key. Agregar does both for a ready key.
 */
#include "lookup/ClavesDeTextos.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace holdara {

void ClavesDeTextos::Reservar(size_t claves, size_t bytes) {
    fin_.reserve(claves);
    if (bytes > capacidad_) {
        std::unique_ptr<char[]> nuevos(new char[bytes]);  // not cleared: every byte is written before it is read
        if (largo_ > 0) std::memcpy(nuevos.get(), bytes_.get(), largo_);
        bytes_ = std::move(nuevos);
        capacidad_ = bytes;
    }
}

unsigned char* ClavesDeTextos::Espacio(size_t bytes) {
    // Growth at least doubles: a 12-byte key on a full 64-byte buffer grows it to 128.
    if (largo_ + bytes > capacidad_) Reservar(fin_.size(), std::max(2 * capacidad_, largo_ + bytes));
    return reinterpret_cast<unsigned char*>(bytes_.get() + largo_);
}

void ClavesDeTextos::Cerrar(const unsigned char* fin) {
    const size_t largo = static_cast<size_t>(reinterpret_cast<const char*>(fin) - bytes_.get());
    // Ends are kept as uint32_t offsets, so the whole buffer must fit 32 bits.
    if (largo > UINT32_MAX) throw std::length_error("sort keys beyond 4 GB");
    largo_ = largo;
    fin_.push_back(static_cast<uint32_t>(largo_));
}

void ClavesDeTextos::Agregar(std::string_view clave) {
    unsigned char* p = Espacio(clave.size());
    if (!clave.empty()) std::memcpy(p, clave.data(), clave.size());
    Cerrar(p + clave.size());
}

}  // namespace holdara
