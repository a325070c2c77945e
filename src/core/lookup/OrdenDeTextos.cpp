#include "lookup/OrdenDeTextos.h"

#include <memory>

#include "lookup/ClavesOrdenTexto.h"

namespace holdara {

OrdenDeTextos OrdenTextosPredeterminado() {
    return [](const std::vector<std::string_view>& textos) -> ComparacionTextos {
        auto claves = std::make_shared<ClavesOrdenTexto>(textos);
        return [claves](uint32_t a, uint32_t b) { return claves->Comparar(a, b); };
    };
}

}  // namespace holdara
