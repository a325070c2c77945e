/*
 * Gives bounds-checked access to the provider error list. An ordinal outside 0 to Count() - 1
 * throws ElementoNoEncontrado; otherwise the stored record is returned by reference.
 */
#include "db/ado/Errors.h"

#include "db/ado/Ado.h"

namespace holdara {

const Error& Errors::Item(long i) const {
    if (i < 0 || i >= Count())
        throw ErrorEjecucion(CodigoError::ElementoNoEncontrado,
                             "Item cannot be found in the collection corresponding to the requested name or ordinal.",
                             "holdara");
    return lista_[static_cast<size_t>(i)];
}

}  // namespace holdara
