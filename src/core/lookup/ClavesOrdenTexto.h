#pragma once
// The keys of the lookups' default order of texts (see OrdenDeTextos.h), one
// per text, all in one buffer: compared byte by byte, keys order their texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class ClavesOrdenTexto {
public:
    explicit ClavesOrdenTexto(const std::vector<std::string_view>& textos);

    std::string_view Clave(uint32_t i) const { return {texto_.data() + inicio_[i], inicio_[i + 1] - inicio_[i]}; }
    int Comparar(uint32_t a, uint32_t b) const { return Clave(a).compare(Clave(b)); }

    // The key of one text.
    static std::string De(std::string_view texto);

    // A text of plain ASCII has for key each byte's weight, then a 0 byte: it
    // can be compared where it lies, a byte at a time.
    static bool EsAscii(std::string_view texto) {
        for (char ch : texto)
            if (static_cast<unsigned char>(ch) >= 0x80) return false;
        return true;
    }
    static unsigned char PesoAscii(unsigned char c) { return kPesosAscii[c & 0x7F]; }

private:
    static const std::array<unsigned char, 128> kPesosAscii;

    std::string texto_;
    std::vector<uint32_t> inicio_;  // one more entry than texts
};

}  // namespace holdara
