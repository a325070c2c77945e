#include "ui/OrdenColacion.h"

#include <memory>

#include "ui/ClavesColacion.h"

namespace holdara {

OrdenDeTextos OrdenColacion(const QLocale& idioma) {
    QLocale usado = idioma.language() == QLocale::C ? QLocale(QLocale::Spanish, QLocale::Spain) : idioma;
    auto claves = std::make_shared<const ClavesColacion>(usado);
    // Without ICU's rules for the language the suite's own order serves.
    if (!claves->Abierta()) return OrdenTextosPredeterminado();
    return [claves](size_t cuantos, const TextoAOrdenar& texto) { return claves->De(cuantos, texto); };
}

}  // namespace holdara
