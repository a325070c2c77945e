/*
 * Makes the default order: a function that builds one ClavesOrdenTexto key per text, in index
 * order, and gathers them in one ClavesDeTextos.
 */
#include "lookup/OrdenDeTextos.h"

#include <string>

#include "lookup/ClavesOrdenTexto.h"

namespace holdara {

OrdenDeTextos OrdenTextosPredeterminado() {
    return [](size_t cuantos, const TextoAOrdenar& texto) {
        ClavesDeTextos claves;
        std::string clave;
        for (size_t i = 0; i < cuantos; ++i) {
            clave = ClavesOrdenTexto::De(texto(i));
            claves.Agregar(clave);
        }
        return claves;
    };
}

}  // namespace holdara
