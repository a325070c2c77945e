#pragma once
// The keys of the lookups' default order of texts (see OrdenDeTextos.h), one
// per text, all in one buffer: compared byte by byte, keys order their texts.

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

private:
    std::string texto_;
    std::vector<uint32_t> inicio_;  // one more entry than texts
};

}  // namespace holdara
